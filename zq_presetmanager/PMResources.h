// The preset module's own pictures and fonts. They are embedded with the module (not with the
// program that hosts it), so the module can be used by any product; this is the one place that
// knows where they come from.
#pragma once

#include <juce_graphics/juce_graphics.h>

namespace PMResources
{
    // A module picture by base name ("pmDeleteNormal"), decoded once through the image cache. The
    // pictures are stored at twice their drawn size. An unknown name gives an invalid image, which
    // every widget of the module skips when painting.
    juce::Image image (const char* name);

    // Overpass Regular and SemiBold; null only if a face failed to load.
    juce::Typeface::Ptr regularTypeface();
    juce::Typeface::Ptr semiBoldTypeface();

    // Fonts made from those typefaces at the given height, or the default font when one is missing.
    juce::Font regularFont (float height);
    juce::Font semiBoldFont (float height);
}
