// Shared drawing vocabulary of the artwork generator: the palette, the fonts (loaded from the
// committed files, never from the system), and the few primitives every painter is made of (wells,
// cards, hairlines, captions, knob surrounds, fader slots). Everything is drawn in 1x units; the
// caller has already applied the picture's scale.
#pragma once

#include "PaintColours.h"

#include <juce_graphics/juce_graphics.h>

namespace Art
{
// The palette; where the window paints a colour itself, the token takes it from the window's table.
namespace Pal
{
    const juce::Colour ground    { 0xff1b1c20 };
    const juce::Colour sunken    { 0xff141416 };
    const juce::Colour canvas    { 0xff1d1e23 };
    const juce::Colour panel     { 0xff232429 };
    const juce::Colour header    { PaintColours::overlayBox };   // the overlay box and the tooltips
    const juce::Colour card      { 0xff2b2c31 };
    const juce::Colour raised    { 0xff34353b };
    const juce::Colour pressed   { 0xff3e3f46 };
    const juce::Colour hairline  { 0xff3a3b41 };
    const juce::Colour caption   { 0xff8a8c93 };
    const juce::Colour text2     { PaintColours::versionText };
    const juce::Colour text1     { PaintColours::dropDownTitle };
    const juce::Colour paper     { PaintColours::paper };
    const juce::Colour coolPaper { PaintColours::coolPaper };
    const juce::Colour ink       { PaintColours::ink };
    const juce::Colour accent    { PaintColours::accent };
    const juce::Colour ok        { 0xff5bd17a };
    const juce::Colour info      { 0xff5aa9ff };
    const juce::Colour warn      { 0xffffb547 };
    const juce::Colour danger    { 0xffff5a4f };
    const juce::Colour ledOff    { 0xff2f3036 };
    const juce::Colour warmWhite { 0xfff0ebe6 };

    // Edit modes: velocity, duration, pitch, gain.
    const juce::Colour mode[4] { juce::Colour (0xfff0ebe6), juce::Colour (0xffff8f8f),
                                 juce::Colour (0xff9aa5ff), juce::Colour (0xff79ddb0) };

    // Instruments in list order: egg, shaker, caxixi, tambourine, single shot, ghungroos, calabash, seeds.
    const juce::Colour instrument[8] { juce::Colour (0xffffb347), juce::Colour (0xff4ecdc4),
                                       juce::Colour (0xffd8b46a), juce::Colour (0xffff6b81),
                                       juce::Colour (0xff6fa8ff), juce::Colour (0xffb28dff),
                                       juce::Colour (0xffc9774a), juce::Colour (0xff7bd389) };
}

enum class Face
{
    overpassRegular,
    overpassSemiBold,
    overpassBold,
    rubikRegular,
    rubikMedium,
    rubikSemiBold
};

// A font of the committed files at an em size in logical pixels, with optional tracking in pixels.
juce::Font font (Face face, float emPx, float trackingPx = 0.0f);
// Drops the loaded typefaces (before the framework shuts down).
void releaseFonts();

// The scale the current picture is being drawn at (1 or 2); painters use it to snap to device pixels.
void setCurrentScale (float s);
float currentScale();

// Snaps a logical coordinate to the nearest device-pixel edge at the current scale.
float snap (float v);

// Text drawn with its left (or right, or centre) at x and its baseline at y.
enum class Align { left, centre, right };
void text (juce::Graphics& g, const juce::String& s, const juce::Font& f, float x, float baselineY,
           Align align, juce::Colour colour);
float textWidth (const juce::String& s, const juce::Font& f);

// A caption: small caps in Rubik Medium, tracked, in the caption colour (baseline y).
void caption (juce::Graphics& g, const juce::String& s, float x, float baselineY, Align align,
              float emPx = 9.0f, juce::Colour colour = Pal::caption);
// A section heading: Rubik Medium caps, text-2.
void heading (juce::Graphics& g, const juce::String& s, float x, float baselineY, Align align = Align::left);

void hline (juce::Graphics& g, float x0, float x1, float y, juce::Colour c);
void vline (juce::Graphics& g, float x, float y0, float y1, juce::Colour c);

// Recessed well: sunken fill, a dark inner top line and a faint bottom highlight.
void well (juce::Graphics& g, juce::Rectangle<float> r, float radius, juce::Colour fill = Pal::sunken);
// Raised card with its soft shadow and top highlight.
void card (juce::Graphics& g, juce::Rectangle<float> r, float radius, juce::Colour fill = Pal::card);
// A soft shadow under a rounded rectangle: offset, blur radius and peak alpha.
void softShadow (juce::Graphics& g, juce::Rectangle<float> r, float radius, juce::Point<float> offset,
                 float blur, float alpha);
// A soft round shadow (under knob caps).
void roundShadow (juce::Graphics& g, juce::Point<float> c, float radius, float blur, float alpha, float dy);

// The surround a knob sits in: 270-degree track, end ticks, optional centre tick and scale ticks.
struct Surround
{
    float capDiameter = 40.0f;
    bool bipolar = false;
    int ticks = 0;   // scale ticks over the sweep, ends included (0 for end ticks only)
};
void knobSurround (juce::Graphics& g, juce::Point<float> centre, const Surround& s);
// A point on the knob's sweep at value v (0..1), at distance r from the centre.
juce::Point<float> sweepPoint (juce::Point<float> centre, float r, double v);

// A 4-pixel sunken slot along a fader's handle travel, from (x0, y0) to (x1, y1).
void faderSlot (juce::Graphics& g, float x0, float y0, float x1, float y1);

// A stroke in the icon style: round caps and joins.
void strokeIcon (juce::Graphics& g, const juce::Path& p, float width, juce::Colour c);

// A small downward chevron centred at (cx, cy), w wide.
juce::Path chevron (float cx, float cy, float w);
}
