/*
 * Defines the painters for the named pictures and builds the picture table from them. Each painter
 * factory returns a closure that draws one widget state into (w, h) logical units, with colours
 * from Pal and glyphs from the glyph helpers. buildPainters maps picture names to an Entry holding
 * the painter, whether it belongs to the editor or the preset module, and the colour the contact
 * sheet puts behind it. table() builds the rows once, taking names and sizes from
 * Artwork::editorPictures and Artwork::modulePictures, and throws if a listed name has no painter
 * of that target or a painter is left with no listed name.
 */
#include "Table.h"

#include "Draw.h"
#include "Glyphs.h"

#include <map>
#include <stdexcept>
#include <string>

namespace Art
{
namespace
{
constexpr float pi = juce::MathConstants<float>::pi;
using juce::Colour;
using juce::Graphics;
using R = juce::Rectangle<float>;

//==============================================================================
// Widget painters. Each returns a Painter closed over its parameters.

// A matte knob cap, radially symmetric apart from its pointer, which points straight up.
Painter knobCap (float capDiameter, Colour pointer, float pointerWidth)
{
    // Radial gradient from slightly brighter at the centre to darker at the rim, then a faint
    // 1-unit white ring inset half a unit, and the pointer from 30% to 85% of the radius above the
    // centre. The cap is centred in (w, h), so the picture can be larger than capDiameter.
    return [=] (Graphics& g, float w, float h)
    {
        const float cx = w * 0.5f, cy = h * 0.5f, r = capDiameter * 0.5f;
        juce::ColourGradient fall (Pal::raised.brighter (0.12f), cx, cy, Pal::raised.darker (0.18f), cx + r, cy, true);
        g.setGradientFill (fall);
        g.fillEllipse (cx - r, cy - r, 2.0f * r, 2.0f * r);
        g.setColour (juce::Colours::white.withAlpha (0.08f));
        g.drawEllipse (cx - r + 0.5f, cy - r + 0.5f, 2.0f * r - 1.0f, 2.0f * r - 1.0f, 1.0f);
        juce::Path p;
        p.startNewSubPath (cx, cy - r * 0.30f);
        p.lineTo (cx, cy - r * 0.85f);
        strokeIcon (g, p, pointerWidth, pointer);
    };
}

// A fader handle: a matte body with a top highlight and a grip line across the middle.
Painter handle (R body, bool horizontalGrip, Colour fill, Colour grip, float radius = 3.0f)
{
    // Ignores the picture size and draws only inside body. The highlight and the dark bottom line
    // are clipped to the rounded body so they follow its corners; fills brighter than 0.5 get a
    // stronger highlight. The grip is floored to a whole unit and inset 4 from each end;
    // horizontalGrip true gives a horizontal line, which is what the vertical pattern faders use.
    return [=] (Graphics& g, float, float)
    {
        g.setColour (fill);
        g.fillRoundedRectangle (body, radius);
        {
            Graphics::ScopedSaveState s (g);
            juce::Path p;
            p.addRoundedRectangle (body, radius);
            g.reduceClipRegion (p);
            g.setColour (juce::Colours::white.withAlpha (fill.getBrightness() > 0.5f ? 0.35f : 0.10f));
            g.fillRect (body.withHeight (1.0f));
            g.setColour (juce::Colours::black.withAlpha (0.25f));
            g.fillRect (body.withTop (body.getBottom() - 1.0f));
        }
        g.setColour (grip);
        if (horizontalGrip)
            g.fillRect (R (body.getX() + 4.0f, std::floor (body.getCentreY()), body.getWidth() - 8.0f, 1.0f));
        else
            g.fillRect (R (std::floor (body.getCentreX()), body.getY() + 4.0f, 1.0f, body.getHeight() - 8.0f));
    };
}

Painter icon (Glyph glyph, Colour c, float boxX = 0.0f, float boxY = 0.0f, float box = 24.0f)
{
    // The glyph box (boxX, boxY, box) is fixed and ignores w and h.
    return [=] (Graphics& g, float, float) { drawGlyph (g, glyph, boxX, boxY, box, c); };
}

Painter solid (Colour c)
{
    return [=] (Graphics& g, float w, float h) { g.setColour (c); g.fillRect (R (0, 0, w, h)); };
}

Painter led (Colour c)
{
    return [=] (Graphics& g, float w, float h)
    {
        g.setColour (c);
        g.fillRect (R (0, 0, w, h));
        // currentScale is set by renderPicture; at 1x the LED is a plain square.
        if (currentScale() > 1.0f)
        {
            // At 2x there is room for a 1-device-pixel darker rim.
            const float px = 1.0f / currentScale();
            g.setColour (c.darker (0.6f));
            g.fillRect (R (0, 0, w, px));
            g.fillRect (R (0, h - px, w, px));
            g.fillRect (R (0, px, px, h - 2 * px));
            g.fillRect (R (w - px, px, px, h - 2 * px));
        }
    };
}

Painter eventCap (Colour c)
{
    // A corner radius of half the height makes both ends round.
    return [=] (Graphics& g, float w, float h) { g.setColour (c); g.fillRoundedRectangle (R (0, 0, w, h), h * 0.5f); };
}

Painter deleteNote (Colour disc)
{
    return [=] (Graphics& g, float w, float h)
    {
        g.setColour (disc);
        g.fillEllipse (R (0, 0, w, h).reduced (0.25f));
        juce::Path x;
        // Two diagonals, inset 2.6 from the corners, form the cross.
        x.startNewSubPath (2.6f, 2.6f); x.lineTo (w - 2.6f, h - 2.6f);
        x.startNewSubPath (w - 2.6f, 2.6f); x.lineTo (2.6f, h - 2.6f);
        strokeIcon (g, x, 1.1f, juce::Colours::white);
    };
}

// One segment of a pill-shaped group: position 0 first, 1 middle, 2 last.
enum class SegState { normal, hover, selected };

// Only outer corners are rounded: position 0 rounds its left corners, 2 its right corners, 1 none.
// Later segments get a 1-unit ink line along their left edge as the divider.
void segmentBase (Graphics& g, float w, float h, int position, SegState st)
{
    const Colour fill = st == SegState::selected ? Pal::accent : st == SegState::hover ? Pal::raised : Pal::card;
    const float r = 4.0f;
    juce::Path p;
    p.addRoundedRectangle (0.0f, 0.0f, w, h, r, r, position == 0, position == 2, position == 0, position == 2);
    g.setColour (fill);
    g.fillPath (p);
    if (position > 0)
    {
        g.setColour (Pal::ink);
        g.fillRect (R (0, 0, 1, h));
    }
}

Colour segmentInk (SegState st)
{
    return st == SegState::selected ? Pal::ink : st == SegState::hover ? Pal::text2 : Pal::caption;
}

Painter syncSegment (int position, Sym sym, SegState st)
{
    return [=] (Graphics& g, float w, float h)
    {
        segmentBase (g, w, h, position, st);
        // The glyph moves half a unit right after a divider so it centres in the area to the right
        // of the line.
        drawGlyph (g, symbolGlyph (sym), (w - 20.0f) * 0.5f + (position > 0 ? 0.5f : 0.0f), (h - 20.0f) * 0.5f, 20.0f,
                   segmentInk (st), 1.5f);
    };
}

Painter shuffleSegment (int position, const char* label, SegState st)
{
    return [=] (Graphics& g, float w, float h)
    {
        segmentBase (g, w, h, position, st);
        // Baseline at h/2 + 4 centres the 11-point label vertically, with the same half-unit shift
        // after a divider.
        text (g, label, font (Face::overpassSemiBold, 11.0f), w * 0.5f + (position > 0 ? 0.5f : 0.0f), h * 0.5f + 4.0f,
              Align::centre, segmentInk (st));
    };
}

enum class SwitchState { off, on, pressed, hover };

Painter switchButton (Sym sym, SwitchState st)
{
    return [=] (Graphics& g, float w, float h)
    {
        // Off draws only the glyph in the caption colour; on and pressed add a rounded plate inset
        // 1 at the sides and 2 at top and bottom.
        Colour glyph = Pal::caption;
        if (st == SwitchState::on || st == SwitchState::pressed)
        {
            g.setColour (st == SwitchState::on ? Pal::raised : Pal::pressed);
            g.fillRoundedRectangle (R (1, 2, w - 2, h - 4), 4.0f);
            glyph = st == SwitchState::on ? Pal::accent : juce::Colours::white;
        }
        else if (st == SwitchState::hover)
            glyph = Pal::text2;
        drawGlyph (g, symbolGlyph (sym), 2.0f, 2.0f, 20.0f, glyph);
    };
}

enum class TabState { normal, active, hover };

Painter tab (const char* label, int mode, TabState st)
{
    return [=] (Graphics& g, float w, float h)
    {
        // Dot, gap and label are centred as a group and rounded to whole units: with w 80 and a
        // 40-wide label, left = round((80 - 51) / 2) = 15. The dot's centre sits 3.5 above the
        // baseline.
        const auto f = font (Face::rubikMedium, 10.0f, 0.8f);
        const float dotSize = 5.0f, gap = 6.0f;
        const float tw = textWidth (label, f);
        const float left = std::round ((w - (dotSize + gap + tw)) * 0.5f);
        const float base = std::round (h * 0.5f + 3.5f);

        // Active and hover tabs get a tab shape from y 6 with only its top corners rounded; the
        // hover one at 55% alpha.
        if (st != TabState::normal)
        {
            juce::Path p;
            p.addRoundedRectangle (2.0f, 6.0f, w - 4.0f, h - 6.0f, 4.0f, 4.0f, true, true, false, false);
            g.setColour (st == TabState::active ? Pal::raised : Pal::raised.withAlpha (0.55f));
            g.fillPath (p);
        }
        // The active tab has a 2-unit underline in the mode's colour along its bottom edge.
        if (st == TabState::active)
        {
            g.setColour (Pal::mode[mode]);
            g.fillRect (R (2.0f, h - 2.0f, w - 4.0f, 2.0f));
        }
        g.setColour (Pal::mode[mode]);
        g.fillEllipse (left, base - 3.5f - dotSize * 0.5f, dotSize, dotSize);
        const Colour c = st == TabState::active ? juce::Colours::white : st == TabState::hover ? Pal::text2 : Pal::caption;
        text (g, label, f, left + dotSize + gap, base, Align::left, c);
    };
}

Painter secondaryMarker (int mode)
{
    return [=] (Graphics& g, float w, float h)
    {
        g.setColour (Pal::mode[mode]);
        // Ring inset by 1 and 1.5 wide, plus a 3-unit dot at the centre.
        g.drawEllipse (R (0, 0, w, h).reduced (0.75f + 0.25f), 1.5f);
        g.fillEllipse (w * 0.5f - 1.5f, h * 0.5f - 1.5f, 3.0f, 3.0f);
    };
}

// Factory chooser buttons on cool paper: a 20-px icon over a 7-px caption.
Painter factoryButton (Sym sym, const char* label, bool hover)
{
    return [=] (Graphics& g, float w, float)
    {
        // Hover uses opaque black and normal the ink colour at 78% alpha; the 20-unit icon is
        // centred horizontally and the caption's baseline sits at 32.
        const Colour c = hover ? juce::Colour (0xff000000) : Pal::ink.withAlpha (0.78f);
        drawGlyph (g, symbolGlyph (sym), (w - 20.0f) * 0.5f, 3.0f, 20.0f, c, 1.5f);
        text (g, label, font (Face::rubikMedium, 7.0f, 0.4f), w * 0.5f, 32.0f, Align::centre, c);
    };
}

Painter presetArrow (Sym sym, Colour c)
{
    // 24-unit glyph centred in the picture.
    return [=] (Graphics& g, float w, float h) { drawGlyph (g, symbolGlyph (sym), (w - 24.0f) * 0.5f, (h - 24.0f) * 0.5f, 24.0f, c, 1.75f); };
}

// Note labels: the note on a faint rounded square, sharps written small and raised.
Painter noteLabel (const char* letter, bool sharp)
{
    // The letter and, for sharps, a smaller "#" are centred together; the "#" sits 0.5 right of
    // the letter and 7 above its baseline.
    return [=] (Graphics& g, float w, float h)
    {
        g.setColour (juce::Colours::white.withAlpha (0.06f));
        g.fillRoundedRectangle (R (2, 2, w - 4, h - 4), 8.0f);
        const auto big = font (Face::overpassBold, 22.0f);
        const auto small = font (Face::overpassBold, 13.0f);
        const float lw = textWidth (letter, big);
        const float sw = sharp ? textWidth ("#", small) + 0.5f : 0.0f;
        const float left = (w - lw - sw) * 0.5f;
        const float base = h * 0.5f + 8.0f;
        text (g, letter, big, left, base, Align::left, Pal::text1);
        if (sharp)
            text (g, "#", small, left + lw + 0.5f, base - 7.0f, Align::left, Pal::text1);
    };
}

Painter tooltip (const char* label, float tipX, float bubbleLeft)
{
    return [=] (Graphics& g, float w, float)
    {
        const float bubbleH = 22.0f;
        juce::Path p;
        // The bubble spans from bubbleLeft to the right edge, 22 tall, with half-unit insets so
        // the 1-unit outline lands on pixel centres; the tip is a triangle under tipX reaching 5.5
        // below the bubble.
        const R bubble (bubbleLeft + 0.5f, 0.5f, w - bubbleLeft - 1.0f, bubbleH - 1.0f);
        p.addRoundedRectangle (bubble, 4.0f);
        juce::Path tip;
        tip.addTriangle (tipX - 5.0f, bubbleH - 1.0f, tipX + 5.0f, bubbleH - 1.0f, tipX, bubbleH + 5.5f);
        g.setColour (Pal::header);
        g.fillPath (p);
        g.fillPath (tip);
        // The outline goes round the bubble from the tip's right base to its left base, skipping
        // the stretch between them, then down to the tip's point, so one stroke wraps bubble and
        // tip together.
        juce::Path outline;
        outline.startNewSubPath (tipX + 5.0f, bubble.getBottom());
        outline.lineTo (bubble.getRight() - 4.0f, bubble.getBottom());
        outline.quadraticTo (bubble.getRight(), bubble.getBottom(), bubble.getRight(), bubble.getBottom() - 4.0f);
        outline.lineTo (bubble.getRight(), bubble.getY() + 4.0f);
        outline.quadraticTo (bubble.getRight(), bubble.getY(), bubble.getRight() - 4.0f, bubble.getY());
        outline.lineTo (bubble.getX() + 4.0f, bubble.getY());
        outline.quadraticTo (bubble.getX(), bubble.getY(), bubble.getX(), bubble.getY() + 4.0f);
        outline.lineTo (bubble.getX(), bubble.getBottom() - 4.0f);
        outline.quadraticTo (bubble.getX(), bubble.getBottom(), bubble.getX() + 4.0f, bubble.getBottom());
        outline.lineTo (tipX - 5.0f, bubble.getBottom());
        outline.lineTo (tipX, bubbleH + 5.0f);
        outline.closeSubPath();
        g.setColour (juce::Colours::white.withAlpha (0.25f));
        g.strokePath (outline, juce::PathStrokeType (1.0f, juce::PathStrokeType::mitered));
        // Label centred over the bubble's width at baseline 15.
        text (g, label, font (Face::overpassSemiBold, 11.0f), bubbleLeft + (w - bubbleLeft) * 0.5f, 15.0f, Align::centre, Pal::text1);
    };
}

// Popup shadow pieces: black, 0.22 at the edge touching the card down to 0 outside, smooth.
// Corners are quarter discs centred on the card's corner; inner edge points by (ix, iy).
Painter shadowPiece (int ix, int iy)
{
    // alphaAt is a smoothstep: 0.22 at d 0 falling to 0 at d 1.
    return [=] (Graphics& g, float w, float h)
    {
        auto alphaAt = [] (float d) // d: 0 at the card edge, 1 at the outer edge
        {
            const float t = juce::jlimit (0.0f, 1.0f, 1.0f - d);
            return 0.22f * t * t * (3.0f - 2.0f * t);
        };
        // Twenty bands from outer to inner, each taking its alpha at its middle: the outermost (d
        // 0.95 to 1) gets about 0.0004 and the innermost (0 to 0.05) about 0.2196.
        const int steps = 20;
        for (int k = steps; k >= 1; --k)
        {
            // Bands from the outside in; each band is drawn in its own alpha (no stacking).
            const float d1 = (float) k / steps, d0 = (float) (k - 1) / steps;
            const float a = alphaAt ((d0 + d1) * 0.5f);
            juce::Path band;
            if (ix != 0 && iy != 0)
            {
                // Corner pieces centre the ring on the corner where the card touches the piece
                // (the right or bottom corner when ix or iy is positive), and only the quarter
                // inside the picture shows. Radii follow w alone, so the quarter fills a square
                // picture.
                const float cx = ix > 0 ? w : 0.0f, cy = iy > 0 ? h : 0.0f;
                const float r1 = d1 * w, r0 = d0 * w;
                juce::Path outer, inner;
                // The inner proportion r0/r1 makes each band a ring, so bands do not overlap; for
                // k = 1, r0 is 0 and the band is a full disc.
                band.addPieSegment (cx - r1, cy - r1, 2 * r1, 2 * r1, 0.0f, 2.0f * pi, r1 > 0 ? r0 / r1 : 0.0f);
            }
            else if (iy != 0)
            {
                // Edge pieces: iy > 0 puts the inner edge at the bottom, so band k runs from h -
                // d1*h for (d1 - d0)*h.
                const float y0 = iy > 0 ? h - d1 * h : d0 * h;
                band.addRectangle (0.0f, y0, w, (d1 - d0) * h);
            }
            else
            {
                const float x0 = ix > 0 ? w - d1 * w : d0 * w;
                band.addRectangle (x0, 0.0f, (d1 - d0) * w, h);
            }
            g.setColour (juce::Colours::black.withAlpha (a));
            g.fillPath (band);
        }
    };
}

Painter instrumentIcon (int instrument, Colour c, float boxX, float boxY, float box)
{
    return icon (instrumentGlyph (instrument), c, boxX, boxY, box);
}

Painter appIcon()
{
    return [] (Graphics& g, float w, float h)
    {
        // The coordinates here are fixed: radius 56, a glyph box at (44, 28) of size 168, and
        // marks ending at y 224. None of them follow w and h.
        g.setColour (Pal::ground);
        g.fillRoundedRectangle (R (0, 0, w, h), 56.0f);
        g.setColour (Pal::hairline);
        g.drawRoundedRectangle (R (0, 0, w, h).reduced (1.0f), 55.0f, 2.0f);
        drawGlyph (g, instrumentGlyph (0), 44.0f, 28.0f, 168.0f, Pal::accent, 10.0f);
        // Three pattern marks under the egg, in the canvas's style.
        g.setColour (Pal::text2);
        const float xs[3] { 84.0f, 124.0f, 164.0f }, hs[3] { 22.0f, 14.0f, 18.0f };
        for (int k = 0; k < 3; ++k)
            g.fillRoundedRectangle (R (xs[k], 224.0f - hs[k], 8.0f, hs[k]), 3.0f);
    };
}

//==============================================================================
// Preset module pictures, drawn at their drawn size (the pixels are twice that).

Painter plate (const char* label, Colour role, Sym glyph, bool withGlyph, int state /*0 normal, 1 pressed, 2 disabled*/)
{
    return [=] (Graphics& g, float w, float h)
    {
        // The half-unit inset puts the 1-unit border on pixel centres. State 2 ignores role and
        // uses fixed greys; otherwise the fill is role at 22% alpha, or 40% when pressed, with a
        // border at 45%.
        const R r = R (0, 0, w, h).reduced (0.5f);
        const auto f = font (Face::overpassSemiBold, 11.0f);
        Colour labelColour = juce::Colours::white, glyphColour = role, fill, border;
        if (state == 2)
        {
            fill = Colour (0xff3a3b40); border = Colour (0xff3a3b40).brighter (0.15f);
            labelColour = glyphColour = Colour (0xff6e7076);
        }
        else
        {
            fill = role.withAlpha (state == 1 ? 0.40f : 0.22f);
            border = role.withAlpha (0.45f);
        }
        g.setColour (fill);
        g.fillRoundedRectangle (r, 4.0f);
        g.setColour (border);
        g.drawRoundedRectangle (r, 4.0f, 1.0f);

        const float gw = withGlyph ? 14.0f : 0.0f, gap = withGlyph ? 3.0f : 0.0f;
        // The label keeps at least 5 px of plate on each side; long words are set a little smaller.
        const float room = w - 10.0f - gw - gap;
        const float natural = textWidth (label, f);
        const auto fitted = natural > room ? font (Face::overpassSemiBold, juce::jmax (9.0f, 11.0f * room / natural)) : f;
        const float tw = textWidth (label, fitted);
        // Glyph and label are centred as one group and rounded to a whole unit; the glyph's
        // 14-unit box is centred vertically.
        const float left = std::round ((w - gw - gap - tw) * 0.5f);
        if (withGlyph)
            drawGlyph (g, symbolGlyph (glyph), left, (h - gw) * 0.5f, gw, glyphColour, 1.5f);
        text (g, label, fitted, left + gw + gap, h * 0.5f + 4.0f, Align::left, labelColour);
    };
}

Painter moduleCaption (const char* label)
{
    return [=] (Graphics& g, float w, float h)
    {
        // Capitals as tall as the 7-px picture allows, narrowed to its width.
        float em = 9.6f;
        // If the natural width at 9.6 exceeds w - 0.5, the size shrinks in proportion and the
        // font's third argument shrinks with it; the baseline sits at h - 0.25.
        const float natural = textWidth (label, font (Face::rubikMedium, em, 0.3f));
        if (natural > w - 0.5f)
            em *= (w - 0.5f) / natural;
        text (g, label, font (Face::rubikMedium, em, 0.3f * em / 9.6f), 0.0f, h - 0.25f, Align::left, Pal::caption);
    };
}

// Frame pieces: a canvas panel with radius 6 whose edge lies 6 px in from the outside, a faint top
// rim and a soft outer shadow. (sx, sy) say which sides of the piece are outer sides: -1 left/top,
// +1 right/bottom, 0 none.
Painter framePiece (int sx, int sy)
{
    return [=] (Graphics& g, float w, float h)
    {
        // The panel reaches 1000 beyond every side that is not outer, so its rounded corners and
        // shadow appear only on outer sides, whose panel edge lies m = 6 in from the piece's edge.
        // The centre piece (0, 0) is plain canvas.
        const float m = 6.0f, r = 6.0f;
        // The panel as it would be in a large frame, seen through this piece.
        const float big = 1000.0f;
        R panelRect (sx < 0 ? m : (sx > 0 ? -big : -big), sy < 0 ? m : -big, 0, 0);
        panelRect.setRight (sx > 0 ? w - m : big);
        panelRect.setBottom (sy > 0 ? h - m : big);
        if (sx == 0 && sy == 0)
        {
            g.setColour (Pal::canvas);
            g.fillRect (R (0, 0, w, h));
            return;
        }
        // Shadow first, so the panel fill covers its inner part.
        softShadow (g, panelRect, r, { 0.0f, 1.0f }, 6.0f, 0.45f);
        g.setColour (Pal::canvas);
        g.fillRoundedRectangle (panelRect, r);
        // Top pieces add a faint 1-unit rim at y 6, clipped to the rounded panel.
        if (sy < 0)
        {
            Graphics::ScopedSaveState s (g);
            juce::Path p;
            p.addRoundedRectangle (panelRect, r);
            g.reduceClipRegion (p);
            g.setColour (juce::Colours::white.withAlpha (0.06f));
            g.fillRect (R (panelRect.getX(), m, panelRect.getWidth(), 1.0f));
        }
    };
}

Painter trash (Colour c)
{
    // 16-unit glyph centred.
    return [=] (Graphics& g, float w, float h) { drawGlyph (g, symbolGlyph (Sym::trash), (w - 16.0f) * 0.5f, (h - 16.0f) * 0.5f, 16.0f, c, 1.4f); };
}

//==============================================================================

Painter page (std::function<void (Graphics&)> f)
{
    // For whole pages: the page painter draws in its own coordinates and ignores w and h.
    return [f] (Graphics& g, float, float) { f (g); };
}

// target decides which picture list must name the entry; sheet is the background the contact sheet
// paints behind it.
struct Entry
{
    Target target;
    Painter paint;
    Colour sheet;
};

std::map<std::string, Entry> buildPainters()
{
    std::map<std::string, Entry> m;
    // m[name] = assigns, so registering a name twice keeps the later painter.
    auto ed = [&] (const std::string& name, Painter p, Colour sheet) { m[name] = { Target::editor, std::move (p), sheet }; };
    auto pm = [&] (const std::string& name, Painter p, Colour sheet) { m[name] = { Target::module, std::move (p), sheet }; };

    // Pages and washes.
    ed ("slots_main_desktop", page ([] (Graphics& g) { paintMainPage (g, true); }), Pal::ground);
    ed ("slots_main_ipad", page ([] (Graphics& g) { paintMainPage (g, false); }), Pal::ground);
    ed ("bg_pattern_canvas_desktop", page ([] (Graphics& g) { paintPatternCanvasDesktop (g); }), Pal::ground);
    ed ("bg_pattern_controls_desktop", page ([] (Graphics& g) { paintPatternControlsDesktop (g); }), Pal::ground);
    ed ("bg_pattern_ipad", page ([] (Graphics& g) { paintPatternCompact (g); }), Pal::ground);
    // Index i goes both to paintInstrumentWash and to instrumentGlyph; each instrument gets a
    // wash, a light icon with a 4-unit margin and a dark icon filling its 24-unit box.
    const char* instruments[8] { "egg", "shaker", "caxixi", "tambourine", "oneshot", "ghungroos", "calabash", "seeds" };
    for (int i = 0; i < 8; ++i)
    {
        ed (std::string ("bg_gradient_") + instruments[i], page ([i] (Graphics& g) { paintInstrumentWash (g, i); }), Pal::panel);
        ed (std::string ("icon_") + instruments[i], instrumentIcon (i, Pal::text1, 4.0f, 4.0f, 24.0f), Pal::card);
        ed (std::string ("icon_") + instruments[i] + "_dark", instrumentIcon (i, Pal::ink, 0.0f, 0.0f, 24.0f), Pal::paper);
    }

    // Knob caps.
    for (auto* n : { "knob_master_reverb_level_front", "knob_master_rever_decay_front", "knob_master_room_level_front", "knob_hishelf_front" })
        ed (n, knobCap (40.0f, Pal::accent, 2.5f), Pal::ground);
    // Pattern knobs use warm white pointers, on 40-unit caps here and 26-unit caps below.
    for (auto* n : { "knob_pattern_humanize_front", "knob_pattern_shuffle_front", "knob_pattern_filter_front" })
        ed (n, knobCap (40.0f, Pal::warmWhite, 2.5f), Pal::panel);
    for (auto* n : { "knob_pattern_pitch_front", "knob_pattern_duration_front", "knob_pattern_pan_front" })
        ed (n, knobCap (26.0f, Pal::warmWhite, 2.0f), Pal::panel);
    ed ("knob_front_xxs", knobCap (20.0f, Pal::warmWhite, 1.75f), Pal::card);

    // Fader handles.
    for (auto* n : { "fader_pattern_fadein_front", "fader_pattern_fadeout_front", "fader_pattern_reverb_front", "fader_pattern_gain_front" })
        ed (n, handle (R (2, 1, 34, 13), true, Pal::raised, Pal::warmWhite), Pal::panel);
    // The delay fader is horizontal, so its handle body is tall and its grip vertical
    // (horizontalGrip false).
    ed ("fader_pattern_delay_front", handle (R (1, 2, 13 - 0.0f, 34), false, Pal::raised, Pal::warmWhite), Pal::panel);
    ed ("fader_handle_vertical_light", handle (R (1, 2, 34, 14), true, Pal::text2, Pal::caption), Pal::ground);
    ed ("fader_handle_vertical_dark", handle (R (1, 2, 34, 14), true, Pal::card, Pal::warmWhite), Pal::ground);
    ed ("fader_handle_horizontal_dark", handle (R (2, 7, 14, 24), false, Pal::card, Pal::warmWhite), Pal::paper);
    ed ("fader_handle_horizontal_light", handle (R (2, 7, 14, 24), false, Pal::text2, Pal::caption), Pal::paper);

    // Edit-mode tabs.
    const char* modes[4] { "velocity", "duration", "pitch", "gain" };
    const char* modeLabels[4] { "VELOCITY", "DURATION", "PITCH", "GAIN" };
    // For each mode: three tab states, the secondary marker, a solid swatch and an event cap, all
    // in Pal::mode[i].
    for (int i = 0; i < 4; ++i)
    {
        const std::string base = std::string ("button_editmode_") + modes[i];
        ed (base + "_default", tab (modeLabels[i], i, TabState::normal), Pal::header);
        ed (base + "_active", tab (modeLabels[i], i, TabState::active), Pal::header);
        ed (base + "_hover", tab (modeLabels[i], i, TabState::hover), Pal::header);
        ed (base + "_secondary", secondaryMarker (i), Pal::raised);
        ed (std::string ("color_editmode_") + modes[i], solid (Pal::mode[i]), Pal::canvas);
        ed (std::string ("indicator_event_") + modes[i], eventCap (Pal::mode[i]), Pal::canvas);
    }
    ed ("indicator_multiple_notes", [] (Graphics& g, float w, float h) { g.setColour (Pal::danger); g.fillEllipse (0, 0, w, h); }, Pal::canvas);

    // Icon buttons.
    auto twin = [&] (const std::string& base, Sym sym, Colour sheet)
    {
        // Each twin registers a _default picture in text2 and a _hover picture in text1 for one
        // symbol.
        ed (base + "_default", icon (symbolGlyph (sym), Pal::text2), sheet);
        ed (base + "_hover", icon (symbolGlyph (sym), Pal::text1), sheet);
    };
    twin ("button_pattern_close", Sym::close, Pal::header);
    twin ("button_pattern_humanize_edit", Sym::humanizeEdit, Pal::panel);
    twin ("button_pattern_length_left", Sym::lengthLeft, Pal::sunken);
    twin ("button_pattern_length_right", Sym::lengthRight, Pal::sunken);
    twin ("button_patterns", Sym::patterns, Pal::card);
    ed ("button_dropdown_arrow", icon (symbolGlyph (Sym::dropdown), Pal::text2), Pal::panel);

    ed ("button_pattern_deletenote_default", deleteNote (Pal::danger), Pal::ground);
    ed ("button_pattern_deletenote_hover", deleteNote (Pal::danger.brighter (0.15f)), Pal::ground);
    ed ("button_pattern_deletenote_active", deleteNote (Colour (0xffff8a80)), Pal::ground);

    // Switches.
    const std::pair<const char*, Sym> switches[3] { { "leftright", Sym::leftRight }, { "magnet", Sym::magnet }, { "updown", Sym::upDown } };
    // Four states per switch symbol: off as _default, on as _selected, pressed as _active, and
    // hover.
    for (auto& [n, sym] : switches)
    {
        const std::string base = std::string ("buttongroup_editmode_") + n;
        ed (base + "_default", switchButton (sym, SwitchState::off), Pal::sunken);
        ed (base + "_selected", switchButton (sym, SwitchState::on), Pal::sunken);
        ed (base + "_active", switchButton (sym, SwitchState::pressed), Pal::sunken);
        ed (base + "_hover", switchButton (sym, SwitchState::hover), Pal::sunken);
    }

    // Segmented groups.
    const std::pair<const char*, Sym> syncs[3] { { "none", Sym::syncNone }, { "beat", Sym::syncBeat }, { "timeline", Sym::syncTimeline } };
    // Position i makes none, beat and timeline the left, middle and right segments.
    for (int i = 0; i < 3; ++i)
    {
        const std::string base = std::string ("buttongroup_syncmode_") + syncs[i].first;
        ed (base + "_default", syncSegment (i, syncs[i].second, SegState::normal), Pal::card);
        ed (base + "_hover", syncSegment (i, syncs[i].second, SegState::hover), Pal::card);
        ed (base + "_selected", syncSegment (i, syncs[i].second, SegState::selected), Pal::card);
    }
    const std::pair<const char*, const char*> shuffles[2] { { "18", "1/8" }, { "116", "1/16" } };
    for (int i = 0; i < 2; ++i)
    {
        const std::string base = std::string ("buttongroup_shufflemode_") + shuffles[i].first;
        // The shuffle group has two segments only, so they take positions 0 and 2 and each gets
        // one rounded outer side.
        const int position = i == 0 ? 0 : 2;
        ed (base + "_default", shuffleSegment (position, shuffles[i].second, SegState::normal), Pal::panel);
        ed (base + "_hover", shuffleSegment (position, shuffles[i].second, SegState::hover), Pal::panel);
        ed (base + "_selected", shuffleSegment (position, shuffles[i].second, SegState::selected), Pal::panel);
    }

    // Factory chooser buttons.
    ed ("button_import_default", factoryButton (Sym::load, "LOAD", false), Pal::coolPaper);
    ed ("button_import_hover", factoryButton (Sym::load, "LOAD", true), Pal::coolPaper);
    ed ("button_export_default", factoryButton (Sym::save, "SAVE", false), Pal::coolPaper);
    ed ("button_export_hover", factoryButton (Sym::save, "SAVE", true), Pal::coolPaper);
    ed ("button_new_default", factoryButton (Sym::newPage, "NEW", false), Pal::coolPaper);
    ed ("button_new_hover", factoryButton (Sym::newPage, "NEW", true), Pal::coolPaper);

    // Preset arrows (on the preset well and on the paper title button).
    ed ("button_preset_arrow_left", presetArrow (Sym::arrowLeft, Pal::text2), Pal::sunken);
    ed ("button_preset_arrow_right", presetArrow (Sym::arrowRight, Pal::text2), Pal::sunken);
    ed ("button_preset_arrow_left_disabled", presetArrow (Sym::arrowLeft, Pal::caption.withAlpha (0.45f)), Pal::sunken);
    ed ("button_preset_arrow_right_disabled", presetArrow (Sym::arrowRight, Pal::caption.withAlpha (0.45f)), Pal::sunken);

    // Note labels, by slot.
    const std::pair<const char*, const char*> notes[12] { { "c", "C" }, { "cc", "C" }, { "d", "D" }, { "dd", "D" }, { "e", "E" }, { "f", "F" },
                                                          { "ff", "F" }, { "g", "G" }, { "gg", "G" }, { "a", "A" }, { "aa", "A" }, { "b", "B" } };
    // A two-letter suffix marks a sharp: "cc" draws C with a raised "#".
    for (auto& [suffix, letter] : notes)
        ed (std::string ("label_pattern_selectednote_") + suffix, noteLabel (letter, std::string (suffix).size() == 2), Pal::panel);

    // LEDs.
    ed ("led_green", led (Pal::ok), Pal::sunken);
    ed ("led_yellow", led (Pal::accent), Pal::sunken);
    ed ("led_red", led (Pal::danger), Pal::sunken);
    ed ("led_off", led (Pal::ledOff), Pal::sunken);

    // Popup shadows: the inner edge faces the card.
    ed ("popupshadow_N", shadowPiece (0, 1), Pal::paper);
    ed ("popupshadow_S", shadowPiece (0, -1), Pal::paper);
    ed ("popupshadow_W", shadowPiece (1, 0), Pal::paper);
    ed ("popupshadow_E", shadowPiece (-1, 0), Pal::paper);
    // Corner pieces take both signs; NW (1, 1) centres its ring on its bottom-right corner.
    ed ("popupshadow_NW", shadowPiece (1, 1), Pal::paper);
    ed ("popupshadow_NE", shadowPiece (-1, 1), Pal::paper);
    ed ("popupshadow_SW", shadowPiece (1, -1), Pal::paper);
    ed ("popupshadow_SE", shadowPiece (-1, -1), Pal::paper);

    // Sync tooltips: the tip under the hovered button's centre (the "none" one is placed 7 px right).
    ed ("tooltip_slots_none", tooltip ("No sync", 22.0f, 3.0f), Pal::card);
    ed ("tooltip_slots_beat", tooltip ("Beat sync", 34.0f, 0.0f), Pal::card);
    ed ("tooltip_slots_timeline", tooltip ("Timeline sync", 43.5f, 0.0f), Pal::card);

    ed ("tizzo_icon", appIcon(), Pal::sunken);

    // The preset module.
    const Colour moduleSheet (0xff333333);
    // Module plates take role colour, glyph, whether to draw it, and state 0, 1 or 2; pressed ones
    // darken the role by 0.25. Delete and Cancel pass a glyph but withGlyph false, so they draw
    // text only.
    pm ("pmDeleteNormal", plate ("Delete", Pal::ok, Sym::tick, false, 0), moduleSheet);
    pm ("pmDeletePressed", plate ("Delete", Pal::ok.darker (0.25f), Sym::tick, false, 1), moduleSheet);
    pm ("pmCancelNormal", plate ("Cancel", Pal::danger, Sym::tick, false, 0), moduleSheet);
    pm ("pmCancelPressed", plate ("Cancel", Pal::danger.darker (0.25f), Sym::tick, false, 1), moduleSheet);
    pm ("pmSaveAsNormal", plate ("Save as...", Pal::ok, Sym::plus, true, 0), Colour (0xff141414));
    pm ("pmSaveAsPressed", plate ("Save as...", Pal::ok.darker (0.25f), Sym::plus, true, 1), Colour (0xff141414));
    pm ("pmSaveNormal", plate ("Save", Pal::ok, Sym::tick, true, 0), Colour (0xff141414));
    pm ("pmSavePressed", plate ("Save", Pal::ok.darker (0.25f), Sym::tick, true, 1), Colour (0xff141414));
    pm ("pmSaveDisabled", plate ("Save", Pal::ok, Sym::tick, true, 2), Colour (0xff141414));
    pm ("pmLoadNormal", plate ("Load...", Pal::info, Sym::boxArrowIn, true, 0), Colour (0xff141414));
    pm ("pmLoadPressed", plate ("Load...", Pal::info.darker (0.25f), Sym::boxArrowIn, true, 1), Colour (0xff141414));
    pm ("pmExportNormal", plate ("Export...", Pal::danger, Sym::boxArrowOut, true, 0), Colour (0xff141414));
    pm ("pmExportPressed", plate ("Export...", Pal::danger.darker (0.25f), Sym::boxArrowOut, true, 1), Colour (0xff141414));
    pm ("pmSheetSaveNormal", plate ("Save", Pal::ok, Sym::tick, false, 0), moduleSheet);
    pm ("pmSheetSavePressed", plate ("Save", Pal::ok.darker (0.25f), Sym::tick, false, 1), moduleSheet);
    pm ("pmSheetSaveDisabled", plate ("Save", Pal::ok, Sym::tick, false, 2), moduleSheet);
    pm ("pmOverwriteNormal", plate ("Overwrite", Pal::warn, Sym::tick, false, 0), moduleSheet);
    pm ("pmOverwritePressed", plate ("Overwrite", Pal::warn.darker (0.25f), Sym::tick, false, 1), moduleSheet);
    pm ("pmCaptionPresetName", moduleCaption ("PRESET NAME"), moduleSheet);
    pm ("pmCaptionCategory", moduleCaption ("CATEGORY"), Pal::canvas);
    pm ("pmCaptionPreset", moduleCaption ("PRESET"), Pal::canvas);
    // Frame pieces take the signs of their outer sides, from top-left (-1, -1) to bottom-right (1,
    // 1); the centre (0, 0) is canvas only.
    pm ("pmFrameTopLeft", framePiece (-1, -1), Pal::ground);
    pm ("pmFrameTop", framePiece (0, -1), Pal::ground);
    pm ("pmFrameTopRight", framePiece (1, -1), Pal::ground);
    pm ("pmFrameLeft", framePiece (-1, 0), Pal::ground);
    pm ("pmFrameCentre", framePiece (0, 0), Pal::ground);
    pm ("pmFrameRight", framePiece (1, 0), Pal::ground);
    pm ("pmFrameBottomLeft", framePiece (-1, 1), Pal::ground);
    pm ("pmFrameBottom", framePiece (0, 1), Pal::ground);
    pm ("pmFrameBottomRight", framePiece (1, 1), Pal::ground);
    pm ("pmTrashNormal", trash (Pal::danger.withAlpha (0.55f)), Colour (0xff2b2b2b));
    pm ("pmTrashPressed", trash (Pal::danger), Colour (0xff2b2b2b));
    return m;
}
}

const std::vector<Row>& table()
{
    // Built on the first call; a function-local static is initialised once, and if this lambda
    // throws the static stays uninitialised and the next call tries again.
    static const std::vector<Row> rows = []
    {
        auto painters = buildPainters();
        std::vector<Row> out;
        auto take = [&] (const char* name, int w, int h, Artwork::Forms forms, Target target)
        {
            // A missing name, or a painter registered for the other target, throws. Erasing each
            // painter once taken means a name listed twice also throws on its second use.
            auto it = painters.find (name);
            if (it == painters.end() || it->second.target != target)
                throw std::runtime_error (std::string ("no painter for ") + name);
            out.push_back ({ name, w, h, forms, target, it->second.paint, it->second.sheet });
            painters.erase (it);
        };
        for (auto& p : Artwork::editorPictures)
            take (p.name, p.w, p.h, p.forms, Target::editor);
        for (auto& p : Artwork::modulePictures)
            take (p.name, p.pixelW / 2, p.pixelH / 2, Artwork::Forms::TwoXOnly, Target::module);
        // A painter still left over has no listed picture; the error names the first of them in
        // map order.
        if (! painters.empty())
            throw std::runtime_error ("painter for a picture the window does not name: " + painters.begin()->first);
        return out;
    }();
    return rows;
}
}
