// The kit's rotary control: a front picture turned by the value over 270 degrees, the gap at the
// bottom. Operated like the fader, with a slower vertical drag.
#pragma once

#include "widgets/ParameterWidget.h"

class ZQImageKnob : public EComponent
{
public:
    ZQImageKnob() = default;

    void setValue (float v) override;
    void setValue (float v, bool repaint) override;
    float getValue() override;
    void setValueForParamId (int id, float v) override;

    void resized() override;
    void paint (juce::Graphics& g) override;

    void mouseEnter (const juce::MouseEvent& e) override;
    void mouseExit (const juce::MouseEvent& e) override;
    void mouseDown (const juce::MouseEvent& e) override;
    void mouseDrag (const juce::MouseEvent& e) override;
    void mouseUp (const juce::MouseEvent& e) override;
    void mouseDoubleClick (const juce::MouseEvent& e) override;
    void mouseWheelMove (const juce::MouseEvent& e, const juce::MouseWheelDetails& wheel) override;

    // The front picture's turn for a value, radians clockwise from straight up.
    static float angleForValue (float v) noexcept;

    const char* label = nullptr;
    bool naturalSize = false;
    bool inactive = false;
    juce::Image backgroundImage;
    bool drawBackground = false;
    juce::Image frontImage;
    juce::Point<int> lastMousePosition;
};

using ImageKnob = ZQImageKnob;
