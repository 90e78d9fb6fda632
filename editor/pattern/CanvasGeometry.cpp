/*
 * Turns pointer positions into pattern places and property values, and values back into heights
 * for painting. Horizontal positions become places in beats, snapped when snapping is in force and
 * kept below the pattern end by endInset. Heights become values through each mode's min, max and
 * curve tables, and velocities can be rounded to levels, where 127 exists only for instruments
 * whose mask bit is set. The member functions read grid, length, snapIndex and snapActive as the
 * owner last set them, and every stored number is clamped to its table before indexing. The hit
 * test walks each beat's event list and keeps the nearest event.
 */
#include "pattern/CanvasGeometry.h"

#include <algorithm>
#include <cmath>

namespace
{
float clampf (float v, float lo, float hi) noexcept
{
    // A NaN v fails the comparison inside std::max, so it comes out as lo.
    return std::min (hi, std::max (lo, v));
}
} // namespace

juce::Rectangle<float> CanvasGeometry::gridForSize (int width, int height) noexcept
{
    // The strip above the grid holds the delete buttons, the one below the coincidence marks.
    const auto r = Layout::PatternWindow::grid (width, height);
    return { (float) r.x, (float) r.y, (float) r.w, (float) r.h };
}

int CanvasGeometry::clampMode (int mode) noexcept { return juce::jlimit (0, numEditModes - 1, mode); }
int CanvasGeometry::clampSnapIndex (int index) noexcept { return juce::jlimit (0, numSnapIndices - 1, index); }
int CanvasGeometry::clampInstrument (int instrument) noexcept { return juce::jlimit (0, 7, instrument); }
int CanvasGeometry::clampLength (int len) noexcept { return juce::jlimit (1, ZQSequencer::numBeats, len); }

bool CanvasGeometry::hasTopVelocityLevel (int instrument) noexcept
{
    // Bit n of the mask belongs to instrument n; clamping to 0..7 keeps the shift inside the mask.
    return ((topVelocityInstrumentMask >> clampInstrument (instrument)) & 1u) != 0;
}

int CanvasGeometry::numVelocityLevelsFor (int instrument) noexcept
{
    // Nine levels with the top level, otherwise eight, which stop at 119.
    return hasTopVelocityLevel (instrument) ? numVelocityLevels : numVelocityLevels - 1;
}

float CanvasGeometry::snapDivisions() const noexcept
{
    const int index = clampSnapIndex (snapIndex);
    // Index 3 with snapping on gives 4 divisions per beat; snapping off gives 0 for any index.
    return snapActive && index != 0 ? snapValues[index] : 0.0f;
}

float CanvasGeometry::eventX (int beat, float position) const noexcept
{
    const float bw = beatWidth();
    // With grid x 10, width 400 and length 4, beatWidth is 100, so beat 2 at position 0.5 lies at
    // 10 + 200 + 50 = 260.
    return grid.getX() + (float) beat * bw + position * bw;
}

double CanvasGeometry::placeFromX (float x) const noexcept
{
    const int len = clampLength (length);
    const float gridW = grid.getWidth();
    // x is held to the grid before scaling, so a pointer left of the grid gives 0 and one right of
    // it gives len; a zero-width grid gives 0.
    const float t = gridW > 0.0f ? (float) len * std::min (gridW, std::max (0.0f, x - grid.getX())) / gridW : 0.0f;
    const float b = std::floor (t);
    float f = std::fmod (t, 1.0f);

    // Only the fraction is snapped: grid x 0, width 400, length 4 and x 130 give t 1.3, and 4
    // divisions round 0.3 to 0.25, so the place is 1.25. A fraction of 0.9 rounds up to 1.0, which
    // carries into the next whole beat.
    if (const float s = snapDivisions(); s > 0.0f)
        f = std::round (f * s) / s;

    const double place = (double) b + (double) f;
    // Both x at the right edge and a fraction rounded up in the last beat reach len, which is
    // pulled back to len - endInset.
    return place >= (double) len ? (double) len - endInset : place;
}

double CanvasGeometry::placeFromHeld (float heldPosition) const noexcept
{
    const int len = clampLength (length);
    // The accumulated position may be anything a long drag produced; a non-number goes to 0.
    float p = heldPosition > 0.0f ? heldPosition : 0.0f;
    // Negative values and NaN both fail the test above and become 0; anything at or past len
    // becomes len - endInset before snapping.
    double place = p < (float) len ? (double) p : (double) len - endInset;

    if (const float s = snapDivisions(); s > 0.0f)
    {
        p = (float) place;
        // Snapping can round the clamped place back up to len: length 4, held 3.95 and 4 divisions
        // give 3 + round(3.8)/4 = 4.0, which the check below turns into 3.9999.
        place = (double) std::floor (p) + (double) (std::round (std::fmod (p, 1.0f) * s) / s);
    }

    return place >= (double) len ? (double) len - endInset : place;
}

void CanvasGeometry::splitPlace (double place, int& beat, float& position) noexcept
{
    const double b = std::floor (place);
    // The beat is clamped to the sequencer's beats, so a place past them still splits into a valid
    // beat.
    beat = juce::jlimit (0, ZQSequencer::numBeats - 1, (int) b);
    position = (float) std::fmod (place, 1.0);
    // A place a rounding hair below a whole beat can come out as 1.0f once stored as float.
    if (! (position < 1.0f) || position < 0.0f)
        position = 0.0f;
}

// Snapped, the tolerance is just over half a snap cell: width 400, length 4 and 4 divisions give
// 25-pixel cells and 12.75 pixels.
float CanvasGeometry::tolerance() const noexcept
{
    if (const float s = snapDivisions(); s > 0.0f)
        return grid.getWidth() / ((float) clampLength (length) * s) * 0.51f;
    return unsnappedTolerance;
}

float CanvasGeometry::valueFromY (float y, int mode) const noexcept
{
    const int m = clampMode (mode);
    // u is 1 at the grid top and 0 at its bottom, and 1 when the grid has no height.
    const float u = grid.getHeight() > 0.0f ? 1.0f - (y - grid.getY()) / grid.getHeight() : 1.0f;
    float v = clampf (u, 0.0f, 1.0f);
    // Duration is flipped, so a short duration stands tall.
    if (m == editModeDuration)
        v = 1.0f - v;
    // The curve exponent squares duration: a pointer halfway up gives v 0.5, then 0.25, then 0.2 +
    // 7.8 * 0.25 = 2.15; velocity stays linear, so halfway gives 64.
    v = std::pow (v, EDIT_MODES_CURVE[m]);
    return clampf (EDIT_MODES_MIN[m] + (EDIT_MODES_MAX[m] - EDIT_MODES_MIN[m]) * v, EDIT_MODES_MIN[m], EDIT_MODES_MAX[m]);
}

float CanvasGeometry::editValueFromY (float y, int mode, int instrument) const noexcept
{
    const float v = valueFromY (y, mode);
    return clampMode (mode) == editModeVelocity ? velocityLevel (v, instrument) : v;
}

float CanvasGeometry::topForValue (float value, int mode) const noexcept
{
    const int m = clampMode (mode);
    // Inverts valueFromY with the reciprocal exponent: duration 2.15 gives 0.25, whose square root
    // 0.5 is flipped to a bar half the grid high.
    const float n = std::pow ((clampf (value, EDIT_MODES_MIN[m], EDIT_MODES_MAX[m]) - EDIT_MODES_MIN[m])
                                  / (EDIT_MODES_MAX[m] - EDIT_MODES_MIN[m]),
                              1.0f / EDIT_MODES_CURVE[m]);
    const float h = (m == editModeDuration ? 1.0f - n : n) * grid.getHeight();
    return grid.getY() + grid.getHeight() - h;
}

float CanvasGeometry::dotY (float value, int mode) const noexcept
{
    float n = 0.0f;
    // Each case writes out its mode's range from the tables; duration's square root undoes its
    // squared curve.
    switch (clampMode (mode))
    {
        case editModeVelocity: n = (clampf (value, 1.0f, 127.0f) - 1.0f) / 126.0f; break;
        case editModeDuration: n = 1.0f - std::sqrt ((clampf (value, 0.2f, 8.0f) - 0.2f) / 7.8f); break;
        case editModePitch:    n = (clampf (value, 0.1f, 1.9999f) - 0.1f) / 1.8999f; break;
        default:               n = clampf (value, 0.0f, 1.0f); break;
    }
    return grid.getY() + grid.getHeight() - n * grid.getHeight();
}

float CanvasGeometry::velocityLevel (float value, int instrument) noexcept
{
    const bool top = hasTopVelocityLevel (instrument);
    // Without the top level, 127 falls through to 119.
    if (top && value > 119.0f)
        return 127.0f;

    const int n = numVelocityLevelsFor (instrument);
    // The first level more than 7 above the value wins, so level L takes values from L - 9 up to,
    // but not including, L + 7: 29.9 gives 23 and 30 gives 39.
    for (int i = 0; i < n; ++i)
        if (instrumentVelocitySnapValues[i] + 7.0f > value)
            return instrumentVelocitySnapValues[i];
    return instrumentVelocitySnapValues[n - 1];
}

float CanvasGeometry::wheelStep (float value, int mode, float deltaY, bool fine, int instrument) noexcept
{
    // A fine step is a tenth of a coarse one, in the normalized range of the mode.
    const float step = deltaY * (fine ? 0.02f : 0.2f);

    switch (clampMode (mode))
    {
        case editModeVelocity:
        {
            // A whole level per notch whatever the wheel's speed.
            float n = (clampf (value, 1.0f, 127.0f) - 1.0f) / 126.0f;
            // From 103 the step up lands on 117.9, which rounds to level 119; the step down lands
            // on 88.1, which rounds to 87.
            n += deltaY > 0.0f ? 0.11811024f : -0.11811024f;
            n = clampf (n, 0.0f, 1.0f);
            return velocityLevel (clampf (1.0f + 126.0f * n, 1.0f, 127.0f), instrument);
        }
        case editModeDuration:
        {
            // Scrolling up shortens, as the bar of a short duration stands tall.
            float u = 1.0f - std::sqrt ((clampf (value, 0.2f, 8.0f) - 0.2f) / 7.8f) + step;
            u = clampf (u, 0.0f, 1.0f);
            return clampf (0.2f + 7.8f * (1.0f - u) * (1.0f - u), 0.2f, 8.0f);
        }
        case editModePitch:
        {
            float n = (clampf (value, 0.1f, 1.9999f) - 0.1f) / 1.8999f + step;
            n = clampf (n, 0.0f, 1.0f);
            return clampf (0.1f + 1.8999f * n, 0.1f, 1.9999f);
        }
        default:
            return clampf (clampf (value, 0.0f, 1.0f) + step, 0.0f, 1.0f);
    }
}

float CanvasGeometry::getValue (const ZQSequencer::EventData& data, int mode) noexcept
{
    // Modes past the table are clamped to gain, the last mode.
    switch (clampMode (mode))
    {
        case editModeVelocity: return data.velocity;
        case editModeDuration: return data.duration;
        case editModePitch:    return data.pitch;
        default:               return data.gain;
    }
}

void CanvasGeometry::setValue (ZQSequencer::EventData& data, int mode, float value) noexcept
{
    // The mode is clamped exactly as in getValue, so a value written here is read back from the
    // same field.
    switch (clampMode (mode))
    {
        case editModeVelocity: data.velocity = value; break;
        case editModeDuration: data.duration = value; break;
        case editModePitch:    data.pitch = value; break;
        default:               data.gain = value; break;
    }
}

CanvasGeometry::Hit CanvasGeometry::nearestEvent (const ZQSequencer& sequencer, float x, float tol) const noexcept
{
    Hit hit;
    const int len = clampLength (length);
    // Only beats inside the pattern length are searched; events in later beats are never hit.
    for (int b = 0; b < len; ++b)
        for (const auto* node = sequencer.beats[b].head; node != nullptr; node = node->next)
        {
            const float d = std::abs (eventX (b, node->time) - x);
            // A strict comparison keeps the first of equally near events.
            if (d < hit.distance)
            {
                hit.any = true;
                hit.beat = b;
                hit.id = node->id;
                hit.distance = d;
            }
        }
    // Any is true once any event lies closer than the starting distance of 10000, even when it is
    // beyond the tolerance.
    hit.found = hit.any && hit.distance <= tol;
    return hit;
}
