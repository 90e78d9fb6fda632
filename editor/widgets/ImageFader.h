// The kit's fader: a handle picture moved along the width or height by the value. The track
// belongs to the background art behind it.
#pragma once

#include "widgets/ParameterWidget.h"

class ZQSlider : public EComponent
{
public:
    ZQSlider();

    void setValue (float v) override;
    void setValue (float v, bool repaint) override;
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

    juce::Point<int> lastMousePosition;
    juce::Image handleImage;
    bool horizontal = false;
    float handleHeight = 13.0f;
    float handleWidth = 36.0f;
    bool centreLine = false;
};

using ImageFader = ZQSlider;
