/*
 * Builds the instrument and interface icons as vector paths on a 24-unit square and draws them at
 * any size. Each Glyph carries two paths: shapes added to stroke are outlined, shapes added to
 * fill are painted solid, and one icon may use both, as the egg's grains and the beat note's head
 * do. instrumentGlyph and symbolGlyph choose the shapes case by case, from small helpers for
 * lines, dots, teardrops and open arrowheads; an instrument index outside 0..7 yields an empty
 * glyph. drawGlyph maps the square onto the requested size and paints both paths in one colour.
 */
#include "Glyphs.h"

#include <cmath>

namespace Art
{
namespace
{
    constexpr float pi = juce::MathConstants<float>::pi;

    // An open two-point subpath, for stroking.
    juce::Path line (float x0, float y0, float x1, float y1)
    {
        juce::Path p;
        p.startNewSubPath (x0, y0);
        p.lineTo (x1, y1);
        return p;
    }

    void add (juce::Path& into, const juce::Path& p) { into.addPath (p); }

    // A dot goes into whichever path is passed; the callers here pass fill, so the dots paint as
    // solid discs.
    void dot (juce::Path& into, float cx, float cy, float r) { into.addEllipse (cx - r, cy - r, 2 * r, 2 * r); }

    juce::Path teardrop (float cx, float cy, float len, float w, float angle)
    {
        // Point up, round end down, then turned about its centre.
        juce::Path p;
        // The shape spans len from the tip at -len/2 to the bottom of the round end at +len/2, the
        // round end's centre sitting r above that bottom; it is w wide at the round end and
        // narrows to the tip.
        const float r = w * 0.5f;
        p.startNewSubPath (0.0f, -len * 0.5f);
        p.cubicTo (r * 0.4f, -len * 0.2f, r, len * 0.5f - 2.0f * r, r, len * 0.5f - r);
        // The arc runs clockwise from 3 o'clock through 6 to 9 o'clock and joins the curve before
        // it, so the outline stays one closed piece.
        p.addCentredArc (0.0f, len * 0.5f - r, r, r, 0.0f, pi * 0.5f, pi * 1.5f, false);
        p.cubicTo (-r, len * 0.5f - 2.0f * r, -r * 0.4f, -len * 0.2f, 0.0f, -len * 0.5f);
        p.closeSubPath();
        // Rotation comes before translation so the shape turns about its own centre; an angle of
        // pi turns it over, round end on top.
        p.applyTransform (juce::AffineTransform::rotation (angle).translated (cx, cy));
        return p;
    }

    juce::Path arrowHead (float tipX, float tipY, float angle, float len)
    {
        juce::Path p;
        // A V with 45-degree arms pointing along +x, its tip at the origin. Because y grows
        // downward, angle 0 points right, pi left, pi/2 down and -pi/2 up.
        p.startNewSubPath (-len, -len);
        p.lineTo (0.0f, 0.0f);
        p.lineTo (-len, len);
        p.applyTransform (juce::AffineTransform::rotation (angle).translated (tipX, tipY));
        return p;
    }
}

Glyph instrumentGlyph (int instrument)
{
    Glyph gl;
    auto& s = gl.stroke;
    auto& f = gl.fill;

    switch (instrument)
    {
        case 0: // egg, tilted 15 degrees, two grains inside
        {
            // An egg 12.4 wide and 16 tall, centred on the origin and narrower at the top, then
            // rotated 15 degrees clockwise and moved to the middle of the square.
            juce::Path egg;
            egg.startNewSubPath (0.0f, -8.0f);
            egg.cubicTo (4.2f, -8.0f, 6.2f, -1.0f, 6.2f, 2.2f);
            egg.cubicTo (6.2f, 5.9f, 3.5f, 8.0f, 0.0f, 8.0f);
            egg.cubicTo (-3.5f, 8.0f, -6.2f, 5.9f, -6.2f, 2.2f);
            egg.cubicTo (-6.2f, -1.0f, -4.2f, -8.0f, 0.0f, -8.0f);
            egg.closeSubPath();
            egg.applyTransform (juce::AffineTransform::rotation (pi / 12.0f).translated (12.0f, 12.0f));
            add (s, egg);
            // The grains go into fill, so they paint solid inside the stroked shell.
            dot (f, 10.6f, 14.2f, 1.15f);
            dot (f, 13.6f, 11.4f, 1.15f);
            break;
        }
        case 1: // shaker: a capsule at 30 degrees with end caps, three motion ticks
        {
            // A negative rotation turns counter-clockwise on screen, tilting the capsule up to the
            // right. Body and cap lines share this transform, so the caps stay inside the capsule.
            const auto t = juce::AffineTransform::rotation (-pi / 6.0f).translated (11.0f, 13.0f);
            juce::Path body;
            // A corner radius of half the 7-unit height makes the ends fully round.
            body.addRoundedRectangle (-7.5f, -3.5f, 15.0f, 7.0f, 3.5f);
            juce::Path caps;
            caps.addPath (line (-4.0f, -3.5f, -4.0f, 3.5f));
            caps.addPath (line (4.0f, -3.5f, 4.0f, 3.5f));
            body.applyTransform (t);
            caps.applyTransform (t);
            add (s, body);
            add (s, caps);
            // The motion ticks are placed in square coordinates, untouched by the capsule's
            // rotation.
            add (s, line (17.0f, 3.5f, 18.5f, 2.0f));
            add (s, line (19.0f, 6.5f, 21.0f, 5.5f));
            add (s, line (20.0f, 9.8f, 21.8f, 9.8f));
            break;
        }
        case 2: // caxixi: a woven bell basket with a loop handle
        {
            juce::Path bell;
            // The bell's top edge spans x 9.5 to 14.5 at y 8 and flares to a flat base from x 5 to
            // 19 at y 19.
            bell.startNewSubPath (9.5f, 8.0f);
            bell.cubicTo (9.0f, 12.0f, 5.0f, 15.0f, 5.0f, 19.0f);
            bell.lineTo (19.0f, 19.0f);
            bell.cubicTo (19.0f, 15.0f, 15.0f, 12.0f, 14.5f, 8.0f);
            bell.closeSubPath();
            add (s, bell);
            juce::Path loop;
            // Swept through 12 o'clock from -0.62 pi to 0.62 pi, the loop stays open at the
            // bottom, where its ends come down to about y 7.7, just above the bell's top edge.
            loop.addCentredArc (12.0f, 6.5f, 2.6f, 3.2f, 0.0f, -pi * 0.62f, pi * 0.62f, true);
            add (s, loop);
            // Weave: two lines each way.
            add (s, line (8.3f, 13.0f, 12.0f, 19.0f));
            add (s, line (11.0f, 9.0f, 16.2f, 19.0f));
            add (s, line (15.7f, 13.0f, 12.0f, 19.0f));
            add (s, line (13.0f, 9.0f, 7.8f, 19.0f));
            break;
        }
        case 3: // tambourine: a ring frame with four pairs of jingles
        {
            s.addEllipse (4.5f, 4.5f, 15.0f, 15.0f);
            for (int k = 0; k < 4; ++k)
            {
                // The jingle slots sit at 45, 135, 225 and 315 degrees clockwise from the top of
                // the ring of radius 7.5 around (12, 12).
                const float a = pi * 0.25f + (float) k * pi * 0.5f;
                const float cx = 12.0f + 7.5f * std::sin (a), cy = 12.0f - 7.5f * std::cos (a);
                // (tx, ty) is the ring's tangent there, so the two discs sit 2 units either side
                // along the frame. For k 0 the slot is at about (17.3, 6.7) and the discs at
                // (15.9, 5.3) and (18.7, 8.1); they are outlines because they go into the stroke
                // path.
                const float tx = std::cos (a), ty = std::sin (a);
                // Two jingle discs sitting in a slot of the frame.
                s.addEllipse (cx - tx * 2.0f - 1.5f, cy - ty * 2.0f - 1.5f, 3.0f, 3.0f);
                s.addEllipse (cx + tx * 2.0f - 1.5f, cy + ty * 2.0f - 1.5f, 3.0f, 3.0f);
            }
            break;
        }
        case 4: // single shot: one pellet with a short impact burst
        {
            dot (f, 9.5f, 14.5f, 3.2f);
            const float bx = 15.0f, by = 9.0f;
            // Five rays 45 degrees apart fan over 180 degrees around a direction pointing right
            // and up, away from the pellet; each runs from 2.2 to 5 units out of (15, 9).
            for (int k = 0; k < 5; ++k)
            {
                const float a = -pi * 0.15f + (float) k * pi * 0.25f - pi * 0.5f;
                const float ca = std::cos (a), sa = std::sin (a);
                add (s, line (bx + ca * 2.2f, by + sa * 2.2f, bx + ca * 5.0f, by + sa * 5.0f));
            }
            break;
        }
        case 5: // ghungroos: a curved cord with three round bells, each with a slit
        {
            juce::Path cord;
            cord.startNewSubPath (3.0f, 6.0f);
            // The control point pulls the cord down to y 9 at its middle, between ends at y 6.
            cord.quadraticTo (12.0f, 12.0f, 21.0f, 6.0f);
            add (s, cord);
            // The middle bell hangs lowest, following the sag of the cord.
            const float bx[3] { 6.5f, 12.0f, 17.5f }, by[3] { 13.0f, 16.0f, 13.0f };
            for (int k = 0; k < 3; ++k)
            {
                s.addEllipse (bx[k] - 2.6f, by[k] - 2.6f, 5.2f, 5.2f);
                // Each slit is a 2-unit line one unit below its bell's centre.
                add (s, line (bx[k] - 1.0f, by[k] + 1.0f, bx[k] + 1.0f, by[k] + 1.0f));
            }
            break;
        }
        case 6: // calabash: a gourd body and neck with a sound hole
        {
            juce::Path g;
            // The outline is mirror-symmetric about x 12: a neck 2.8 wide from y 3.5 widens into a
            // body from x 4 to 20, with its bottom at y 21.
            g.startNewSubPath (10.6f, 3.5f);
            g.lineTo (13.4f, 3.5f);
            g.cubicTo (13.4f, 7.0f, 14.0f, 8.0f, 15.6f, 9.3f);
            g.cubicTo (18.5f, 10.8f, 20.0f, 13.0f, 20.0f, 15.0f);
            g.cubicTo (20.0f, 18.8f, 16.5f, 21.0f, 12.0f, 21.0f);
            g.cubicTo (7.5f, 21.0f, 4.0f, 18.8f, 4.0f, 15.0f);
            g.cubicTo (4.0f, 13.0f, 5.5f, 10.8f, 8.4f, 9.3f);
            g.cubicTo (10.0f, 8.0f, 10.6f, 7.0f, 10.6f, 3.5f);
            g.closeSubPath();
            add (s, g);
            // The sound hole is a circle of radius 2 centred at (12, 15.2).
            s.addEllipse (10.0f, 13.2f, 4.0f, 4.0f);
            break;
        }
        case 7: // seeds: a cluster of three teardrops
        {
            // Two seeds lean 0.45 rad outward either way, and the third, turned by pi, points down
            // below them.
            add (s, teardrop (8.5f, 10.0f, 9.0f, 5.6f, -0.45f));
            add (s, teardrop (15.5f, 10.0f, 9.0f, 5.6f, 0.45f));
            add (s, teardrop (12.0f, 16.6f, 8.0f, 5.2f, pi));
            break;
        }
        default: break;
    }

    return gl;
}

Glyph symbolGlyph (Sym sym)
{
    Glyph gl;
    auto& s = gl.stroke;
    auto& f = gl.fill;

    switch (sym)
    {
        case Sym::close:
            // A circle of radius 8 in the middle, with a 6-unit cross.
            s.addEllipse (4.0f, 4.0f, 16.0f, 16.0f);
            add (s, line (9.0f, 9.0f, 15.0f, 15.0f));
            add (s, line (15.0f, 9.0f, 9.0f, 15.0f));
            break;
        case Sym::humanizeEdit:
            for (int k = 0; k < 3; ++k)
            {
                // Three slider rows at y 7, 12 and 17, each with a solid knob at a different place
                // along it.
                const float y = 7.0f + 5.0f * (float) k;
                const float kx[3] { 15.0f, 8.5f, 12.5f };
                add (s, line (4.0f, y, 20.0f, y));
                dot (f, kx[k], y, 2.2f);
            }
            break;
        case Sym::patterns:
            // A 2 by 2 grid: outlined squares top-left and bottom-right, solid ones in the other
            // two corners.
            s.addRoundedRectangle (4.5f, 4.5f, 6.5f, 6.5f, 1.5f);
            f.addRoundedRectangle (13.0f, 4.5f, 6.5f, 6.5f, 1.5f);
            f.addRoundedRectangle (4.5f, 13.0f, 6.5f, 6.5f, 1.5f);
            s.addRoundedRectangle (13.0f, 13.0f, 6.5f, 6.5f, 1.5f);
            break;
        case Sym::lengthLeft:
            // Solid triangles pointing left and right, mirror images of each other about x 12.
            f.addTriangle (9.0f, 12.0f, 14.5f, 7.5f, 14.5f, 16.5f);
            break;
        case Sym::lengthRight:
            f.addTriangle (15.0f, 12.0f, 9.5f, 7.5f, 9.5f, 16.5f);
            break;
        case Sym::dropdown:
            s.startNewSubPath (8.0f, 10.0f);
            s.lineTo (12.0f, 14.0f);
            s.lineTo (16.0f, 10.0f);
            break;
        case Sym::syncNone:
            // A circle of radius 6 crossed by a slash from lower left to upper right.
            s.addEllipse (6.0f, 6.0f, 12.0f, 12.0f);
            add (s, line (7.8f, 16.2f, 16.2f, 7.8f));
            break;
        case Sym::syncBeat:
        {
            juce::Path head;
            // A tilted solid note head, with its stem rising from the head's right side to y 5.5.
            head.addEllipse (-3.0f, -2.1f, 6.0f, 4.2f);
            head.applyTransform (juce::AffineTransform::rotation (-0.45f).translated (10.0f, 16.5f));
            f.addPath (head);
            add (s, line (12.6f, 15.5f, 12.6f, 5.5f));
            break;
        }
        case Sym::syncTimeline:
            add (s, line (4.5f, 15.0f, 19.5f, 15.0f));
            for (int k = 0; k < 4; ++k)
            {
                const float x = 5.0f + 4.6f * (float) k;
                // Even ticks reach down to 18.5 and odd ones to 17, so long and short ticks
                // alternate. The solid triangle and line drawn after them form a playhead meeting
                // the ruler at x 13.
                add (s, line (x, 15.0f, x, k % 2 == 0 ? 18.5f : 17.0f));
            }
            f.addTriangle (10.0f, 6.0f, 16.0f, 6.0f, 13.0f, 10.5f);
            add (s, line (13.0f, 10.5f, 13.0f, 15.0f));
            break;
        case Sym::leftRight:
            add (s, line (4.5f, 12.0f, 19.5f, 12.0f));
            add (s, arrowHead (4.5f, 12.0f, pi, 3.2f));
            add (s, arrowHead (19.5f, 12.0f, 0.0f, 3.2f));
            break;
        case Sym::upDown:
            add (s, line (12.0f, 4.5f, 12.0f, 19.5f));
            add (s, arrowHead (12.0f, 4.5f, -pi * 0.5f, 3.2f));
            add (s, arrowHead (12.0f, 19.5f, pi * 0.5f, 3.2f));
            break;
        case Sym::magnet:
        {
            // A horseshoe opening upwards, its pole ends marked.
            juce::Path u;
            // The outer U has radius 6 and the inner one 2.4, both centred at (12, 12.5). Each arc
            // goes from 1.5 pi to 0.5 pi, so it runs anticlockwise through the bottom and joins
            // the straight sides, leaving each pole 3.6 units thick.
            u.startNewSubPath (6.0f, 5.0f);
            u.lineTo (6.0f, 12.5f);
            u.addCentredArc (12.0f, 12.5f, 6.0f, 6.0f, 0.0f, pi * 1.5f, pi * 0.5f, false);
            u.lineTo (18.0f, 5.0f);
            add (s, u);
            juce::Path inner;
            inner.startNewSubPath (9.6f, 5.0f);
            inner.lineTo (9.6f, 12.5f);
            inner.addCentredArc (12.0f, 12.5f, 2.4f, 2.4f, 0.0f, pi * 1.5f, pi * 0.5f, false);
            inner.lineTo (14.4f, 5.0f);
            add (s, inner);
            // The crossbars at y 8.2 mark off the pole ends.
            add (s, line (6.0f, 8.2f, 9.6f, 8.2f));
            add (s, line (14.4f, 8.2f, 18.0f, 8.2f));
            break;
        }
        case Sym::load:      // a tray with an arrow coming in
        case Sym::save:      // a tray with an arrow going out
        {
            juce::Path tray;
            tray.startNewSubPath (4.5f, 13.5f);
            tray.lineTo (4.5f, 19.0f);
            tray.lineTo (19.5f, 19.0f);
            tray.lineTo (19.5f, 13.5f);
            add (s, tray);
            add (s, line (12.0f, 4.0f, 12.0f, 15.0f));
            // Load puts the arrowhead at the bottom, pointing down into the tray; save puts it at
            // the top, pointing up out of it.
            if (sym == Sym::load)
                add (s, arrowHead (12.0f, 15.0f, pi * 0.5f, 3.5f));
            else
                add (s, arrowHead (12.0f, 4.0f, -pi * 0.5f, 3.5f));
            break;
        }
        case Sym::newPage:
        {
            juce::Path page;
            // The corner from (14, 3.5) to (18, 7.5) is cut diagonally, like a folded page, and
            // the plus sits inside.
            page.startNewSubPath (6.0f, 3.5f);
            page.lineTo (14.0f, 3.5f);
            page.lineTo (18.0f, 7.5f);
            page.lineTo (18.0f, 20.5f);
            page.lineTo (6.0f, 20.5f);
            page.closeSubPath();
            add (s, page);
            add (s, line (12.0f, 10.0f, 12.0f, 17.0f));
            add (s, line (8.5f, 13.5f, 15.5f, 13.5f));
            break;
        }
        case Sym::arrowLeft:
            s.startNewSubPath (14.0f, 7.0f);
            s.lineTo (9.0f, 12.0f);
            s.lineTo (14.0f, 17.0f);
            break;
        case Sym::arrowRight:
            s.startNewSubPath (10.0f, 7.0f);
            s.lineTo (15.0f, 12.0f);
            s.lineTo (10.0f, 17.0f);
            break;
        case Sym::trash:
        {
            // A lid bar across the top with a handle on it, a bin narrowing by one unit on each
            // side, and two slots inside.
            add (s, line (5.0f, 6.5f, 19.0f, 6.5f));
            juce::Path lid;
            lid.startNewSubPath (9.5f, 6.5f);
            lid.lineTo (9.5f, 4.0f);
            lid.lineTo (14.5f, 4.0f);
            lid.lineTo (14.5f, 6.5f);
            add (s, lid);
            juce::Path bin;
            bin.startNewSubPath (6.5f, 6.5f);
            bin.lineTo (7.5f, 20.0f);
            bin.lineTo (16.5f, 20.0f);
            bin.lineTo (17.5f, 6.5f);
            add (s, bin);
            add (s, line (10.3f, 10.0f, 10.5f, 16.5f));
            add (s, line (13.7f, 10.0f, 13.5f, 16.5f));
            break;
        }
        case Sym::tick:
            s.startNewSubPath (5.5f, 12.5f);
            s.lineTo (10.0f, 17.0f);
            s.lineTo (18.5f, 7.0f);
            break;
        case Sym::plus:
            add (s, line (12.0f, 5.5f, 12.0f, 18.5f));
            add (s, line (5.5f, 12.0f, 18.5f, 12.0f));
            break;
        case Sym::boxArrowIn:
        case Sym::boxArrowOut:
        {
            juce::Path box;
            // The box's top edge stops at x 8 and resumes at 16, leaving a gap for the arrow shaft
            // at x 12.
            box.startNewSubPath (8.0f, 9.0f);
            box.lineTo (5.0f, 9.0f);
            box.lineTo (5.0f, 19.5f);
            box.lineTo (19.0f, 19.5f);
            box.lineTo (19.0f, 9.0f);
            box.lineTo (16.0f, 9.0f);
            add (s, box);
            add (s, line (12.0f, 3.5f, 12.0f, 14.5f));
            if (sym == Sym::boxArrowIn)
                add (s, arrowHead (12.0f, 14.5f, pi * 0.5f, 3.2f));
            else
                add (s, arrowHead (12.0f, 3.5f, -pi * 0.5f, 3.2f));
            break;
        }
    }

    return gl;
}

void drawGlyph (juce::Graphics& g, const Glyph& glyph, float x, float y, float size, juce::Colour c,
                float strokeWidth)
{
    // Scale first, then translate: a glyph unit u maps to x + u * size / 24, so at size 16 and
    // (100, 50) the centre (12, 12) lands on (108, 58).
    const auto t = juce::AffineTransform::scale (size / 24.0f).translated (x, y);
    g.setColour (c);
    // The fill is painted before the stroke, both in the same colour, and an empty path is
    // skipped.
    if (! glyph.fill.isEmpty())
        g.fillPath (glyph.fill, t);
    if (! glyph.stroke.isEmpty())
    {
        // The stroke path is transformed before stroking rather than stroked through the
        // transform, so strokeWidth is in output units and does not grow with size.
        juce::Path p (glyph.stroke);
        p.applyTransform (t);
        g.strokePath (p, juce::PathStrokeType (strokeWidth, juce::PathStrokeType::curved,
                                               juce::PathStrokeType::rounded));
    }
}
}
