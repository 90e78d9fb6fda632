// The line glyphs of the window's icons, each designed in a 24 x 24 box with an 18-pixel live area:
// the eight instruments and the small symbols of buttons, switches and segments.
#pragma once

#include <juce_graphics/juce_graphics.h>

namespace Art
{
struct Glyph
{
    juce::Path stroke;   // drawn with the icon stroke (1.5 px, round caps and joins)
    juce::Path fill;     // solid parts
};

enum class Sym
{
    close, humanizeEdit, patterns, lengthLeft, lengthRight, dropdown,
    syncNone, syncBeat, syncTimeline,
    leftRight, magnet, upDown,
    load, save, newPage,
    arrowLeft, arrowRight,
    trash, tick, plus, boxArrowIn, boxArrowOut
};

// Instruments in list order: egg, shaker, caxixi, tambourine, single shot, ghungroos, calabash, seeds.
Glyph instrumentGlyph (int instrument);
Glyph symbolGlyph (Sym s);

// Draws a glyph designed in the 24-box into the box (x, y, size, size).
void drawGlyph (juce::Graphics& g, const Glyph& glyph, float x, float y, float size, juce::Colour c,
                float strokeWidth = 1.5f);
}
