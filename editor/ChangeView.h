// The small dark box that floats above a control while it is being changed and shows the parameter's
// value in its unit. The window places it, sets its text and fades it on its 16 ms tick.
#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

class ZQChangeView : public juce::Component
{
public:
    ZQChangeView();

    void paint (juce::Graphics&) override;
    void resized() override {}

    // One step of the tick's fade: towards full opacity while showing, towards none otherwise.
    void fadeStep();

    // Sets the component's alpha from opacity (which repaints only when the visible alpha changes).
    void applyOpacity();

    static constexpr float opacityStep = 0.08f;
    static constexpr int width = 50, height = 18;

    bool showing = false;
    juce::String valueText;
    float opacity = 0.0f;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ZQChangeView)
};
