// The pattern canvas's shared arithmetic: grid, tolerance, places with and without snapping, the
// hit test and its ties, the vertical mapping with velocity levels, and the wheel steps.
#include "pattern/CanvasGeometry.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

namespace
{
// The desktop canvas: 1024 x 272 gives a 994 x 239 grid at (15, 18).
CanvasGeometry desktop (int length, int snapIndex, bool snapActive)
{
    // Only the grid comes from the window size; length, snap index and whether snapping is active
    // are set directly for each case.
    CanvasGeometry g;
    g.grid = CanvasGeometry::gridForSize (1024, 272);
    g.length = length;
    g.snapIndex = snapIndex;
    g.snapActive = snapActive;
    return g;
}

// Every inserted event shares this payload; the tests below vary only beat and position.
ZQSequencer::EventData data()
{
    ZQSequencer::EventData d;
    d.note = 1;
    d.velocity = 103.0f;
    return d;
}
} // namespace

// The grid keeps 15 px at the left and right, 18 px at the top and 15 px at the bottom. At 1024 x
// 272 that gives 994 x 239, and at 743 x 271 the same margins give 713 x 238.
TEST (CanvasGeometry, GridOfBothWindowSizes)
{
    EXPECT_EQ (CanvasGeometry::gridForSize (1024, 272), juce::Rectangle<float> (15.0f, 18.0f, 994.0f, 239.0f));
    EXPECT_EQ (CanvasGeometry::gridForSize (743, 271), juce::Rectangle<float> (15.0f, 18.0f, 713.0f, 238.0f));
}

// With snapping active and a snap index above 0, the tolerance is 0.51 of one snap cell: 994 / 4
// beats / 4 cells = 62.125, times 0.51 = 31.68. Index 0 or a suspended snap falls back to a fixed
// 5.1 px. Index 1 is eighths (two cells a beat), and 99 is held to 32nds, which is 994 / 32 on 4
// beats.
TEST (CanvasGeometry, ToleranceTable)
{
    struct Case { const char* what; int length; int snapIndex; bool active; float tolerance; };
    const Case cases[] = {
        { "1/16 on 4 beats: a little over half of a 62.125 px cell", 4, 3, true, 62.125f * 0.51f },
        { "snap Off", 4, 0, true, 5.1f },
        { "1/16 with the snap-off key held", 4, 3, false, 5.1f },
        { "1/8 on 1 beat", 1, 1, true, 994.0f / 2.0f * 0.51f },
        { "a stored index beyond the table is held to 1/32", 4, 99, true, 994.0f / 32.0f * 0.51f },
    };
    for (const auto& c : cases)
    {
        const auto g = desktop (c.length, c.snapIndex, c.active);
        EXPECT_NEAR (g.tolerance(), c.tolerance, 1.0e-3f) << c.what;
    }
    EXPECT_NEAR (desktop (4, 3, true).tolerance(), 31.68f, 0.01f);
}

// Snap Off gives the 5.1 px tolerance. An event's x is 15 + (beat + position) x 248.5; for
// example, beat 1 at 0.5 gives 15 + 372.75 = 387.75.
TEST (CanvasGeometry, HitTestDistanceAndTies)
{
    ZQSequencer seq;
    const auto g = desktop (4, 0, true);   // beat width 248.5
    const auto a = *seq.insertEvent (1, data(), 0.5f);           // x 387.75
    const auto far0 = *seq.insertEvent (0, data(), 0.5f);        // x 139.25
    const auto same1 = *seq.insertEvent (2, data(), 0.25f);      // x 574.125, inserted first
    const auto same2 = *seq.insertEvent (2, data(), 0.25f);      // same place, newer: first in time order
    seq.insertEvent (6, data(), 0.0f);                            // beyond the length: never found

    const auto lock = seq.lockForEditing();
    // beat and id are compared even in the miss case, because a miss still names the nearest event
    // just outside the tolerance. 263.5 lies exactly between 139.25 and 387.75, so that tie goes
    // to the lower beat. At 1009, the grid's right end, the beat-6 event lies past length 4 and is
    // skipped, which leaves the beat-2 pair nearest.
    struct Case { const char* what; float x; float tolerance; bool found; int beat; std::uint64_t id; };
    const Case cases[] = {
        { "5 px away is a hit", 387.75f + 5.0f, g.tolerance(), true, 1, a },
        { "5 px to the left is a hit", 387.75f - 5.0f, g.tolerance(), true, 1, a },
        { "5.5 px away is not", 387.75f + 5.5f, g.tolerance(), false, 1, a },
        { "halfway between beats 0 and 1: the lower beat", 263.5f, 1000.0f, true, 0, far0 },
        { "two events on one place: the earlier in time order", 574.125f, 1.0f, true, 2, same2 },
        { "the right end finds the last event of the length", 1009.0f, 1000.0f, true, 2, same2 },
    };
    for (const auto& c : cases)
    {
        const auto hit = g.nearestEvent (seq, c.x, c.tolerance);
        EXPECT_EQ (hit.found, c.found) << c.what;
        EXPECT_EQ (hit.beat, c.beat) << c.what;
        EXPECT_EQ (hit.id, c.id) << c.what;
    }
    (void) same1;

    // Growing the length brings the event of beat 6 back.
    auto longer = desktop (8, 0, true);
    // With length 8 each beat is 124.25 px, so beat 6 sits at 15 + 745.5 = 760.5 and is found
    // within the 5.1 px tolerance.
    const auto hit = longer.nearestEvent (seq, longer.eventX (6, 0.0f), longer.tolerance());
    EXPECT_TRUE (hit.found);
    EXPECT_EQ (hit.beat, 6);
}

// placeFromX turns x into beats as (x - 15) / 248.5, clamps the result to [0, length - 0.0001],
// and rounds to the nearest cell when snapping. A rounding that reaches the length is held just
// below it. 1/12 cells are thirds, so 0.3 goes to 1/3.
TEST (CanvasGeometry, PlacesStayInsideThePattern)
{
    struct Case { const char* what; int snapIndex; bool active; float x; double place; };
    const float bw = 994.0f / 4.0f;
    const Case cases[] = {
        { "unsnapped middle of beat 1", 0, true, 15.0f + 1.5f * bw, 1.5 },
        { "left of the grid", 0, true, 2.0f, 0.0 },
        { "the right edge", 0, true, 15.0f + 994.0f, 4.0 - 0.0001 },
        { "beyond the right edge", 3, true, 3000.0f, 4.0 - 0.0001 },
        { "1/8: 0.8 in beat 2 rounds up to beat 3 at 0", 1, true, 15.0f + 2.8f * bw, 3.0 },
        { "1/8: 0.8 in the last beat stays inside", 1, true, 15.0f + 3.8f * bw, 4.0 - 0.0001 },
        { "1/8: 0.2 in beat 2 rounds down", 1, true, 15.0f + 2.2f * bw, 2.0 },
        { "1/8 suspended: no rounding", 1, false, 15.0f + 2.8f * bw, 2.8 },
        { "1/12: a third", 2, true, 15.0f + 0.3f * bw, 1.0 / 3.0 },
    };
    for (const auto& c : cases)
    {
        const auto g = desktop (4, c.snapIndex, c.active);
        EXPECT_NEAR (g.placeFromX (c.x), c.place, 2.0e-5) << c.what;
    }

    // splitPlace separates whole beats from the fraction: 3.0 gives beat 3 at position 0, and
    // 3.9999 stays in beat 3 with a position below 1, so no event spills past the last beat.
    int beat = -1;
    float position = -1.0f;
    CanvasGeometry::splitPlace (desktop (4, 1, true).placeFromX (15.0f + 2.8f * bw), beat, position);
    EXPECT_EQ (beat, 3);
    EXPECT_EQ (position, 0.0f);
    CanvasGeometry::splitPlace (4.0 - 0.0001, beat, position);
    EXPECT_EQ (beat, 3);
    EXPECT_NEAR (position, 0.9999f, 1.0e-5f);
    EXPECT_LT (position, 1.0f);
}

// placeFromHeld clamps first, treating NaN as 0, and snaps afterwards. A snapped 3.8 reaches 4 and
// is held at 3.9999 like an overshoot; with 1/16, 1.3 goes to the nearest quarter, 1.25.
TEST (CanvasGeometry, HeldPlacesAreClampedThenSnapped)
{
    struct Case { const char* what; int snapIndex; float held; double place; };
    const Case cases[] = {
        { "below the start", 0, -3.0f, 0.0 },
        { "not a number", 0, std::nanf (""), 0.0 },
        { "past the end", 0, 11.0f, 4.0 - 0.0001 },
        { "1/8: 2.8 goes to 3", 1, 2.8f, 3.0 },
        { "1/8: 3.8 stays before the end", 1, 3.8f, 4.0 - 0.0001 },
        { "1/16: 1.3 goes to 1.25", 3, 1.3f, 1.25 },
    };
    for (const auto& c : cases)
        EXPECT_NEAR (desktop (4, c.snapIndex, true).placeFromHeld (c.held), c.place, 2.0e-5) << c.what;
}

// The levels seen here are 7, 23, 55, 71 and 119, sixteen apart, plus 127 for instruments with a
// top level. The border between 7 and 23 lies at 14 rather than the midpoint 15, and 110 already
// goes to 119. With the top level, 119.44 goes to 127 while 119 stays.
TEST (CanvasGeometry, VelocityLevelsWithAndWithoutTheTopLevel)
{
    // Shaker (1) has no top level, Caxixi (2) has.
    struct Case { float value; float plain; float top; };
    const Case cases[] = {
        { 119.44f, 119.0f, 127.0f },
        { 126.5f, 119.0f, 127.0f },
        { 119.0f, 119.0f, 119.0f },
        { 13.9f, 7.0f, 7.0f },
        { 14.0f, 23.0f, 23.0f },
        { 110.0f, 119.0f, 119.0f },
        { 1.0f, 7.0f, 7.0f },
    };
    for (const auto& c : cases)
    {
        EXPECT_EQ (CanvasGeometry::velocityLevel (c.value, 1), c.plain) << c.value;
        EXPECT_EQ (CanvasGeometry::velocityLevel (c.value, 2), c.top) << c.value;
    }

    for (int i = 0; i < 8; ++i)
        EXPECT_EQ (CanvasGeometry::hasTopVelocityLevel (i), i == 2 || i == 3 || i == 5) << i;
    EXPECT_FALSE (CanvasGeometry::hasTopVelocityLevel (99));   // held to the table: Seeds

    // u = 0.94 from a pointer height.
    const auto g = desktop (4, 3, true);
    // Velocity maps the grid's height onto 1 to 127, so 1 + 126 x 0.94 = 119.44. editValueFromY
    // then snaps to a level, and reaches 127 only for instrument 3, which has the top level.
    const float y = 18.0f + (1.0f - 0.94f) * 239.0f;
    EXPECT_NEAR (g.valueFromY (y, editModeVelocity), 119.44f, 1.0e-3f);
    EXPECT_EQ (g.editValueFromY (y, editModeVelocity, 0), 119.0f);
    EXPECT_EQ (g.editValueFromY (y, editModeVelocity, 3), 127.0f);
}

// Duration grows with the square of the distance down the grid: 0.2 + 7.8 x 0.5 x 0.5 = 2.15 in
// the middle and 8 at the bottom. Pitch tops out just below 2, and values outside the grid are
// clamped to the ends of the range.
TEST (CanvasGeometry, VerticalMappingPerMode)
{
    const auto g = desktop (4, 3, true);
    struct Case { const char* what; int mode; float y; float value; };
    const Case cases[] = {
        { "duration at the top", editModeDuration, 18.0f, 0.2f },
        { "duration in the middle", editModeDuration, 18.0f + 239.0f / 2.0f, 2.15f },
        { "duration at the bottom", editModeDuration, 18.0f + 239.0f, 8.0f },
        { "duration below the grid", editModeDuration, 400.0f, 8.0f },
        { "pitch at the top", editModePitch, 18.0f, 1.9999f },
        { "gain above the grid", editModeGain, -20.0f, 1.0f },
        { "gain at the bottom", editModeGain, 18.0f + 239.0f, 0.0f },
    };
    for (const auto& c : cases)
        EXPECT_NEAR (g.valueFromY (c.y, c.mode), c.value, 1.0e-4f) << c.what;

    // Painting maps the value back to the same height.
    EXPECT_NEAR (g.topForValue (2.15f, editModeDuration), 18.0f + 239.0f / 2.0f, 1.0e-3f);
    EXPECT_NEAR (g.topForValue (1.0f, editModePitch), 18.0f + 239.0f * normalPitchFactor, 1.0e-3f);
    EXPECT_NEAR (g.topForValue (127.0f, editModeVelocity), 18.0f, 1.0e-3f);
}

// A coarse notch moves gain by 0.2 and a fine notch by 0.02. Duration up from 8 moves a fifth up
// the grid: 0.2 + 7.8 x 0.8 x 0.8 = 5.192. Pitch down takes a fifth of its span of 1.8999.
// Velocity moves one level whatever the delta, holding at 7 at the bottom and at 119 or 127 at the
// top.
TEST (CanvasGeometry, WheelStepsPerMode)
{
    struct Case { const char* what; int mode; float value; float deltaY; bool fine; int instrument; float result; };
    const Case cases[] = {
        { "velocity 7 down stays 7", editModeVelocity, 7.0f, -0.1f, false, 0, 7.0f },
        { "velocity 119 up without the top level", editModeVelocity, 119.0f, 0.1f, false, 0, 119.0f },
        { "velocity 119 up with the top level", editModeVelocity, 119.0f, 0.1f, false, 2, 127.0f },
        { "velocity 55 up one level whatever the size", editModeVelocity, 55.0f, 0.01f, true, 0, 71.0f },
        { "gain up a fifth", editModeGain, 0.5f, 1.0f, false, 0, 0.7f },
        { "gain fine up", editModeGain, 0.5f, 1.0f, true, 0, 0.52f },
        { "gain clamps", editModeGain, 0.9f, 1.0f, false, 0, 1.0f },
        { "duration up shortens", editModeDuration, 8.0f, 1.0f, false, 0, 0.2f + 7.8f * 0.64f },
        { "pitch down", editModePitch, 1.0f, -1.0f, false, 0, 1.0f - 0.2f * 1.8999f },
    };
    for (const auto& c : cases)
        EXPECT_NEAR (CanvasGeometry::wheelStep (c.value, c.mode, c.deltaY, c.fine, c.instrument), c.result, 1.0e-4f) << c.what;
}
