// The window's border colour over room its host gives beyond the window: a host's wrapper that is
// larger than the window (an LV2 host's socket past the largest size, the Standalone while its frame
// is being set back within the limits) would otherwise show its own black or grey there.
#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

class HostBackdrop : private juce::ComponentListener
{
public:
    // Follows window from then on, in whatever component holds it: two bands of colour, right of the
    // window and below it, of no size while the window fills its holder. They are added after the
    // window and never overlap it, so the window stays its holder's first child (wrappers that take
    // their holder's first child for the editor are not misled) and is painted as it would be alone.
    HostBackdrop (juce::Component& window, juce::Colour colour);
    ~HostBackdrop() override;

    // The room the bands cover now, in the holder's coordinates (empty without a holder).
    juce::Rectangle<int> rightBand() const { return right.getBounds(); }
    juce::Rectangle<int> bandBelow() const { return below.getBounds(); }

private:
    struct Band final : public juce::Component
    {
        explicit Band (juce::Colour);
        void paint (juce::Graphics&) override;
        const juce::Colour colour;
    };

    void componentParentHierarchyChanged (juce::Component&) override;
    void componentMovedOrResized (juce::Component&, bool wasMoved, bool wasResized) override;
    void componentBeingDeleted (juce::Component&) override;

    void moveTo (juce::Component* newHolder);
    void cover();

    juce::Component& window;
    Band right, below;
    juce::Component* holder = nullptr;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (HostBackdrop)
};
