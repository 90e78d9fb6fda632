// The window's two full-size pages, each drawing one background artwork centred in the window:
// the main page behind the pads and the master section, and the slot page behind the open slot's
// pattern editor and control panel.
#pragma once

#include "LayoutTables.h"

#include <juce_gui_basics/juce_gui_basics.h>

class ArtworkPage : public juce::Component
{
public:
    void paint (juce::Graphics&) override;
    void resized() override {}

    // Where the artwork lies in a page of this size (fractional when the size is odd).
    static juce::Rectangle<float> artworkBounds (int width, int height, float desktopArtHeight);

    juce::Image desktopImage, compactImage;

protected:
    ArtworkPage (const char* desktopName, const char* compactName, float desktopArtHeight);

private:
    float desktopArtHeight;
};

class GeneralView : public ArtworkPage
{
public:
    GeneralView() : ArtworkPage ("slots_main_desktop", "slots_main_ipad", (float) Layout::desktopArtworkHeight) {}

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (GeneralView)
};

class EditorView : public ArtworkPage
{
public:
    EditorView() : ArtworkPage ("bg_pattern_canvas_desktop", "bg_pattern_ipad", (float) Layout::PatternWindow::desktopSize.h) {}

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (EditorView)
};
