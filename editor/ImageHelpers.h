// Loading and drawing the window's embedded pictures. Every picture is embedded twice, as
// "<base>_png" (1x) and "<base>2x_png" (twice the pixel size); callers name the base only and get
// the form that suits the main display.
#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

struct ZQGraphics
{
    // The picture under this base name in the form for the main display's scale (the 2x form for any
    // scale above 1), decoded once and shared through the image cache. A name with no embedded
    // picture gives an invalid image, which draws nothing.
    static juce::Image GetImage (const char* name);

    // Draws the image at its 1x size centred on (x, y), rotated by angle (radians, clockwise) about its
    // own centre, with the given opacity (left set on g afterwards).
    static void DrawImageCenteredAt (juce::Graphics& g, juce::Image& image, float x, float y,
                                     float opacity, float angle);

    // The main display's scale factor, 1 when there is no main display. Every picture decision reads
    // it through here.
    static double displayScale();

    // Tests pin the scale; a value of 0 or below returns to the real display.
    static void setDisplayScaleOverride (double scale);
};
