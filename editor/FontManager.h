// The two text fonts every open window shares: created by the first window, freed by the last.
#pragma once

#include <juce_graphics/juce_graphics.h>

class FontManager
{
public:
    // The embedded Overpass Regular: lists, drop-downs, stepper, overlay, name lists.
    juce::Font mainFont;
    // The embedded Rubik Regular: the version label.
    juce::Font labelFont;

    // Every window calls retain once when built and release once when destroyed (message thread).
    static void retain();
    static void release();

    // The live holder, null while no window is open.
    static FontManager* instance() noexcept;

    // The embedded typefaces themselves (shared, made once from memory).
    static juce::Typeface::Ptr overpassRegular();
    static juce::Typeface::Ptr rubikRegular();

private:
    FontManager();

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (FontManager)
};

// The holder's count of live windows and the holder itself; plain variables, message thread only.
extern int __fmgr2_retain_count;
extern FontManager* __fmgr2_instance;
