// The window's border colour behind the window, over whatever room its host gives beyond it: a host's
// wrapper that is larger than the window (an LV2 host's socket past the largest size, the Standalone
// while its frame is being set back within the limits) would otherwise show its own black or grey.
#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

class HostBackdrop : public juce::Component,
                     private juce::ComponentListener
{
public:
    // Follows window from then on: placed behind it in whatever component holds it, covering that
    // component while it is larger than the window, and of no size while the window fills it.
    HostBackdrop (juce::Component& window, juce::Colour colour);
    ~HostBackdrop() override;

    void paint (juce::Graphics&) override;

private:
    void componentParentHierarchyChanged (juce::Component&) override;
    void componentMovedOrResized (juce::Component&, bool wasMoved, bool wasResized) override;
    void componentBeingDeleted (juce::Component&) override;

    void moveTo (juce::Component* newHolder);
    void cover();

    juce::Component& window;
    const juce::Colour colour;
    juce::Component* holder = nullptr;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (HostBackdrop)
};
