/*
 * Implements the drawing primitives declared in Draw.h, all in logical units. On the first font
 * call, the typefaces are loaded from the ArtFonts data into a function-local list and kept until
 * releaseFonts clears it; a later font call loads them again. scaleNow is state shared by the
 * whole file: a caller sets it with setCurrentScale before painting a picture, and snap rounds to
 * device pixels at that scale. Through snap, text, caption and heading place their strings on that
 * pixel grid. The larger shapes reuse the smaller ones: card draws softShadow, faderSlot draws a
 * well, and knobSurround combines roundShadow with sweepPoint.
 */
#include "Draw.h"

#include "ArtFonts.h"
#include "FaderScales.h"

#include <cmath>
#include <vector>

namespace Art
{
namespace
{
    // Starts at 1, so snap rounds to whole logical pixels until a scale is set.
    float scaleNow = 1.0f;

    juce::Typeface::Ptr load (const char* data, int size)
    {
        auto t = juce::Typeface::createSystemTypefaceFor (data, (size_t) size);
        // The font data is checked only in debug builds.
        jassert (t != nullptr);
        return t;
    }

    std::vector<juce::Typeface::Ptr>& faces()
    {
        static std::vector<juce::Typeface::Ptr> loaded;
        return loaded;
    }

    juce::Typeface::Ptr typeface (Face f)
    {
        // Loaded once from the committed files and kept until releaseFonts().
        auto& all = faces();
        // The list is built in one go and indexed by Face, so its order must match the
        // enumerators, overpassRegular first through rubikSemiBold last.
        if (all.empty())
            all = { load (ArtFonts::overpassregular_otf, ArtFonts::overpassregular_otfSize),
                    load (ArtFonts::OverpassSemiBold_ttf, ArtFonts::OverpassSemiBold_ttfSize),
                    load (ArtFonts::OverpassBold_ttf, ArtFonts::OverpassBold_ttfSize),
                    load (ArtFonts::RubikRegular_ttf, ArtFonts::RubikRegular_ttfSize),
                    load (ArtFonts::RubikMedium_ttf, ArtFonts::RubikMedium_ttfSize),
                    load (ArtFonts::RubikSemiBold_ttf, ArtFonts::RubikSemiBold_ttfSize) };
        return all[(size_t) f];
    }
}

juce::Font font (Face face, float emPx, float trackingPx)
{
    juce::Font f (typeface (face));
    f = f.withPointHeight (emPx);
    // The kerning factor is a fraction of font height, so pixels are divided by the height: 0.6 px
    // on a font 12 px high gives 0.05. Zero tracking leaves the font's spacing untouched.
    if (trackingPx != 0.0f)
        f.setExtraKerningFactor (trackingPx / f.getHeight());
    return f;
}

void releaseFonts() { faces().clear(); }

void setCurrentScale (float s) { scaleNow = s; }
float currentScale() { return scaleNow; }
// Rounds in device pixels and converts back: at scale 2, 10.3 becomes round (20.6) / 2 = 10.5, and
// at scale 1 it becomes 10.
float snap (float v) { return std::round (v * scaleNow) / scaleNow; }

float textWidth (const juce::String& s, const juce::Font& f)
{
    juce::GlyphArrangement ga;
    // Measures the right edge of the line laid out from x 0, so the result includes the first
    // glyph's offset from its origin, matching how text places glyphs.
    ga.addLineOfText (f, s, 0.0f, 0.0f);
    return ga.getBoundingBox (0, -1, false).getRight();
}

void text (juce::Graphics& g, const juce::String& s, const juce::Font& f, float x, float baselineY,
           Align align, juce::Colour colour)
{
    const auto w = textWidth (s, f);
    // Centre puts half the width on each side: a 40 px string at x 100 starts at 80 when centred,
    // and at 60 when right-aligned.
    auto left = align == Align::left ? x : align == Align::right ? x - w : x - w * 0.5f;
    juce::GlyphArrangement ga;
    // Only the start and the baseline are snapped; glyph positions within the line stay as the
    // font lays them out.
    ga.addLineOfText (f, s, snap (left), snap (baselineY));
    g.setColour (colour);
    ga.draw (g);
}

void caption (juce::Graphics& g, const juce::String& s, float x, float baselineY, Align align, float emPx,
              juce::Colour colour)
{
    // Captions are upper-cased and tracked 0.6 px. Headings use a fixed 10 px em, 0.8 px tracking
    // and the text2 colour.
    text (g, s.toUpperCase(), font (Face::rubikMedium, emPx, 0.6f), x, baselineY, align, colour);
}

void heading (juce::Graphics& g, const juce::String& s, float x, float baselineY, Align align)
{
    text (g, s.toUpperCase(), font (Face::rubikMedium, 10.0f, 0.8f), x, baselineY, align, Pal::text2);
}

void hline (juce::Graphics& g, float x0, float x1, float y, juce::Colour c)
{
    g.setColour (c);
    g.fillRect (juce::Rectangle<float> (x0, y, x1 - x0, 1.0f));
}

void vline (juce::Graphics& g, float x, float y0, float y1, juce::Colour c)
{
    g.setColour (c);
    g.fillRect (juce::Rectangle<float> (x, y0, 1.0f, y1 - y0));
}

void well (juce::Graphics& g, juce::Rectangle<float> r, float radius, juce::Colour fill)
{
    juce::Path p;
    p.addRoundedRectangle (r, radius);
    g.setColour (fill);
    g.fillPath (p);

    juce::Graphics::ScopedSaveState save (g);
    // Clipping to the rounded shape keeps the 1 px top shadow and bottom highlight from spilling
    // past the corners; the saved state restores the clip when the function returns.
    g.reduceClipRegion (p);
    g.setColour (juce::Colours::black.withAlpha (0.4f));
    g.fillRect (r.withHeight (1.0f));
    g.setColour (juce::Colours::white.withAlpha (0.05f));
    g.fillRect (r.withTop (r.getBottom() - 1.0f));
}

void softShadow (juce::Graphics& g, juce::Rectangle<float> r, float radius, juce::Point<float> offset,
                 float blur, float alpha)
{
    // Layers of growing rounded rectangles, each faint, so the falloff is smooth and drawn natively at
    // every scale (no blurred bitmap).
    const int steps = juce::jmax (4, (int) std::ceil (blur * 2.0f));
    // Each layer's alpha is chosen so that all the layers stacked give the requested alpha. With
    // blur 6, steps is 12, and alpha 0.35 gives about 0.035 per layer; where every layer overlaps,
    // 1 - 0.965^12 comes to about 0.35.
    const float layerAlpha = 1.0f - std::pow (1.0f - alpha, 1.0f / (float) steps);
    g.setColour (juce::Colours::black.withAlpha (layerAlpha));
    for (int k = steps; k >= 1; --k)
    {
        // The expansion runs from about +blur/2 down to -blur/2, largest first. With blur 6 and 12
        // steps, the layers range from 2.75 units outside the rectangle to 2.75 inside, and the
        // corner radius is clamped at zero when shrinking.
        const float e = blur * ((float) k - 0.5f) / (float) steps - blur * 0.5f;
        g.fillRoundedRectangle (r.translated (offset.x, offset.y).expanded (e), juce::jmax (0.0f, radius + e));
    }
}

void roundShadow (juce::Graphics& g, juce::Point<float> c, float radius, float blur, float alpha, float dy)
{
    const int steps = juce::jmax (4, (int) std::ceil (blur * 2.0f));
    const float layerAlpha = 1.0f - std::pow (1.0f - alpha, 1.0f / (float) steps);
    g.setColour (juce::Colours::black.withAlpha (layerAlpha));
    for (int k = steps; k >= 1; --k)
    {
        // Biased outward: with blur 5 and 10 steps, r goes from radius - 1.75 to radius + 2.75, so
        // the shadow spreads further out than it tucks under the cap; dy moves it down.
        const float r = radius + blur * ((float) k - 0.5f) / (float) steps - blur * 0.4f;
        g.fillEllipse (c.x - r, c.y + dy - r, 2.0f * r, 2.0f * r);
    }
}

void card (juce::Graphics& g, juce::Rectangle<float> r, float radius, juce::Colour fill)
{
    // A fixed shadow, 2 units down with blur 6 and peak alpha 0.35, drawn before the fill so the
    // card covers its inner part.
    softShadow (g, r, radius, { 0.0f, 2.0f }, 6.0f, 0.35f);
    juce::Path p;
    p.addRoundedRectangle (r, radius);
    g.setColour (fill);
    g.fillPath (p);

    juce::Graphics::ScopedSaveState save (g);
    g.reduceClipRegion (p);
    g.setColour (juce::Colours::white.withAlpha (0.04f));
    g.fillRect (r.withHeight (1.0f));
}

juce::Point<float> sweepPoint (juce::Point<float> centre, float r, double v)
{
    const auto a = (float) FaderScales::knobAngle (v);
    // Angles are clockwise from straight up, hence sin for x and minus cos for y on a y-down
    // canvas. addCentredArc measures angles the same way, so the ticks land on the track.
    return { centre.x + r * std::sin (a), centre.y - r * std::cos (a) };
}

void knobSurround (juce::Graphics& g, juce::Point<float> c, const Surround& s)
{
    const float rCap = s.capDiameter * 0.5f;
    // The track runs 3 units outside the cap, and the ticks start 2.5 units beyond the track.
    const float rTrack = rCap + 3.0f;

    roundShadow (g, c, rCap, rCap > 15.0f ? 5.0f : 3.5f, 0.5f, 1.5f);

    juce::Path arc;
    arc.addCentredArc (c.x, c.y, rTrack, rTrack, 0.0f, (float) FaderScales::knobAngle (0.0),
                       (float) FaderScales::knobAngle (1.0), true);
    g.setColour (Pal::hairline);
    g.strokePath (arc, juce::PathStrokeType (2.0f, juce::PathStrokeType::curved, juce::PathStrokeType::rounded));

    // Caps wider than 30 units get longer ticks, and above they also get a wider shadow blur.
    const float t0 = rTrack + 2.5f, t1 = rTrack + (rCap > 15.0f ? 5.5f : 4.5f);
    auto tick = [&] (double v, juce::Colour colour, float w)
    {
        juce::Path p;
        p.startNewSubPath (sweepPoint (c, t0, v));
        p.lineTo (sweepPoint (c, t1, v));
        g.setColour (colour);
        g.strokePath (p, juce::PathStrokeType (w, juce::PathStrokeType::curved, juce::PathStrokeType::rounded));
    };

    // Draws only the inner scale ticks: ticks 5 gives values 0.25, 0.5 and 0.75, and ticks of 2 or
    // less gives none. The stronger end ticks follow, and the bipolar centre tick comes last so it
    // covers any scale tick at 0.5.
    for (int i = 1; i + 1 < s.ticks; ++i)
        tick ((double) i / (double) (s.ticks - 1), Pal::hairline.brighter (0.25f), 1.0f);
    tick (0.0, Pal::caption, 1.25f);
    tick (1.0, Pal::caption, 1.25f);
    if (s.bipolar)
        tick (0.5, Pal::text2, 1.5f);
}

void faderSlot (juce::Graphics& g, float x0, float y0, float x1, float y1)
{
    // The two points may come in either order. Expanding by 2 on every side turns a vertical run,
    // with x0 equal to x1, into a slot 4 units wide.
    const auto r = juce::Rectangle<float> (juce::Point<float> (x0, y0), juce::Point<float> (x1, y1)).expanded (2.0f);
    well (g, r, 2.0f);
}

void strokeIcon (juce::Graphics& g, const juce::Path& p, float width, juce::Colour c)
{
    g.setColour (c);
    g.strokePath (p, juce::PathStrokeType (width, juce::PathStrokeType::curved, juce::PathStrokeType::rounded));
}

juce::Path chevron (float cx, float cy, float w)
{
    juce::Path p;
    // An open V of height w/2, meant for stroking: at (10, 10) with w 8 it runs through (6, 9),
    // (10, 12) and (14, 9).
    p.startNewSubPath (cx - w * 0.5f, cy - w * 0.25f);
    p.lineTo (cx, cy + w * 0.25f);
    p.lineTo (cx + w * 0.5f, cy - w * 0.25f);
    return p;
}
}
