// The pattern canvas over a real slot sequencer: mouse scripts with their keys and switch states
// checked against the events they leave, a state load in the middle of a gesture, and pixel probes
// of the painted grid and events.
#include "pattern/PatternCanvas.h"
#include "PatternTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>
#include <vector>

using namespace PatternTest;

namespace
{
// Desktop canvas: grid (15, 18, 994, 239); four beats of 248.5 px.
constexpr float gridX = 15.0f, gridY = 18.0f, gridW = 994.0f, gridH = 239.0f;

float xAt (double place, int length = 4) { return gridX + (float) (place / length) * gridW; }
// Maps a height u, where 0 is the grid bottom and 1 its top, to a y; u 0.5 gives 18 + 0.5 * 239 =
// 137.5.
float yAt (float u) { return gridY + (1.0f - u) * gridH; }
// The value a pointer at u gives on a linear mode, after the pointer lands on a whole pixel row.
float linearAt (float u) { return 1.0f - (std::round (yAt (u)) - gridY) / gridH; }

// One event of a row: its place in beats, where the whole part is the beat and the fraction is the
// time within it, and its value in the row's edit mode. It serves both for seeding and for the
// expected result.
struct Seed
{
    double place;
    float value;   // of the row's edit mode
};

// The canvas settings a row starts from. The defaults edit velocity with vertical dragging on,
// horizontal dragging off, snap index 0 with snapping active, and instrument 0.
struct Switches
{
    int mode = editModeVelocity;
    bool vert = true;
    bool horiz = false;
    int snapIndex = 0;
    bool snapActive = true;
    // Also sets the canvas's instrumentNote to this plus one, so instrument 5 creates note 6.
    int instrument = 0;
};

// A canvas wired to its own sequencer. seq is declared first, so it is built before the canvas
// that points at it and destroyed after it.
struct Canvas
{
    ZQSequencer seq;
    SEQPattern canvas;

    // Uses the desktop size, whose grid rectangle is the one the constants above describe.
    explicit Canvas (const Switches& s = {})
    {
        canvas.sequencer = &seq;
        canvas.setSize (1024, 272);
        apply (s);
    }

    // Copies the switches into the view state and the canvas. snapActive feeds both snapOn and
    // snapActive, and the length stays at 4 beats to match xAt.
    void apply (const Switches& s)
    {
        seq.viewState.instrument = s.instrument;
        canvas.instrumentNote = s.instrument + 1;
        canvas.length = 4;
        canvas.editMode = s.mode;
        canvas.dragModeVert = s.vert;
        canvas.dragModeHoriz = s.horiz;
        canvas.snapIndex = s.snapIndex;
        canvas.snapOn = s.snapActive;
        canvas.snapActive = s.snapActive;
    }

    // Inserts one event and returns what insertEvent yields, dereferenced. The fields not under
    // test start at fixed values (velocity 103, gain 0.75 and the rest), and only the field of
    // mode is overwritten with value. Place 1.25 splits into beat 1, time 0.25.
    std::uint64_t seed (double place, int mode, float value)
    {
        ZQSequencer::EventData d;
        d.note = 1;
        d.velocity = 103.0f;
        d.duration = 0.2f;
        d.pitch = 1.0f;
        d.gain = 0.75f;
        CanvasGeometry::setValue (d, mode, value);
        const int beat = (int) std::floor (place);
        return *seq.insertEvent (beat, d, (float) (place - beat));
    }
};

// Compares the sequencer's events, in the order eventsOf returns them, with the expected list. The
// counts must match first; a mismatch ends the check for that row, so the indices never run past
// either list. After that, each place must lie within 1e-4 beats and each value of mode within
// 1e-3.
void expectEvents (const ZQSequencer& seq, int mode, const std::vector<Seed>& expected, const std::string& what)
{
    const auto events = eventsOf (seq);
    ASSERT_EQ (events.size(), expected.size()) << what;
    for (size_t i = 0; i < expected.size(); ++i)
    {
        // Rebuilds the place as beat plus time, the inverse of the split in seed.
        const double place = events[i].beat + (double) events[i].time;
        EXPECT_NEAR (place, expected[i].place, 1.0e-4) << what << ", event " << i;
        EXPECT_NEAR (CanvasGeometry::getValue (events[i].data, mode), expected[i].value, 1.0e-3f) << what << ", event " << i;
    }
}

// Sends a double click as two press and release pairs. The second pair carries click count 2, with
// mouseDoubleClick between its press and its release.
void doubleClick (juce::Component& c, float x, float y, juce::ModifierKeys mods)
{
    const juce::Point<float> p (x, y);
    c.mouseDown (mouse (c, p, mods, p, 1));
    c.mouseUp (mouse (c, p, mods, p, 1));
    c.mouseDown (mouse (c, p, mods, p, 2));
    c.mouseDoubleClick (mouse (c, p, mods, p, 2));
    c.mouseUp (mouse (c, p, mods, p, 2));
}

// Sends one wheel event at (x, y); every other wheel detail stays zero.
void wheel (juce::Component& c, float x, float y, float dx, float dy, juce::ModifierKeys mods = {})
{
    juce::MouseWheelDetails w {};
    w.deltaX = dx;
    w.deltaY = dy;
    const juce::Point<float> p (x, y);
    c.mouseWheelMove (mouse (c, p, mods, p), w);
}
} // namespace

// Each row builds a fresh canvas from its switches, seeds its events, runs its mouse script and
// compares every event left behind.
TEST (PatternCanvasGestures, ScriptsAgainstTheResultingEvents)
{
    struct Row
    {
        std::string what;
        Switches setup;
        std::vector<Seed> seeds;
        std::function<void (SEQPattern&)> script;
        std::vector<Seed> expected;
    };

    // Event of beat 1 at position 0 lies at x 263.5; presses land on whole pixels as real ones do.
    const float e1 = 264.0f;
    // Variants of the default switches: gain mode for the sweep, horizontal-only moving with and
    // without snap index 1, vertical editing off, snap index 3 (1/16), and that 1/16 setup on
    // instrument 2, whose rows expect the top velocity level 127.
    Switches sweep;
    sweep.mode = editModeGain;
    Switches move;
    move.vert = false;
    move.horiz = true;
    Switches snappedMove = move;
    snappedMove.snapIndex = 1;
    Switches vertOff;
    vertOff.vert = false;
    Switches snap16;
    snap16.snapIndex = 3;
    Switches topLevel = snap16;
    topLevel.instrument = 2;

    const std::vector<Row> rows = {
        { "create on an empty place with snap 1/16, hold it, and drag its value from the previous step's height",
          snap16, {},
          [] (SEQPattern& c) {
              // Pressing at 1.3 beats creates the event on the 1/16 point 1.25. Each drag then
              // writes the height of the step before it.
              Gesture g (c, xAt (1.3), yAt (0.5f), left());   // u 0.5: 64, level 71
              g.drag (xAt (1.3), yAt (0.9f));                 // writes the press height's 71
              g.drag (xAt (1.3), yAt (0.2f));                 // writes u 0.9: 114.4, level 119
              g.release (xAt (1.3), yAt (0.2f));
          },
          { { 1.25, 119.0f } } },
        { "a press on an event holds it without changing its value",
          {}, { { 1.0, 40.0f } },
          [=] (SEQPattern& c) { Gesture g (c, e1, yAt (0.9f), left()); g.release(); },
          { { 1.0, 40.0f } } },
        { "a press in the top strip over no event creates the top value",
          snap16, {},
          [] (SEQPattern& c) { Gesture g (c, xAt (2.5), 5.0f, left()); g.release(); },
          { { 2.5, 119.0f } } },
        { "the same with the top velocity level",
          topLevel, {},
          [] (SEQPattern& c) { Gesture g (c, xAt (2.5), 5.0f, left()); g.release(); },
          { { 2.5, 127.0f } } },
        { "a sweep gives each of four events the height the pointer passed it at; a far one is untouched",
          sweep, { { 0.5, 0.5f }, { 1.5, 0.5f }, { 2.5, 0.5f }, { 3.5, 0.5f }, { 3.95, 0.5f } },
          [] (SEQPattern& c) {
              // The press starts at the first event's x, at height 0.1. Each pair of drags then
              // crosses one event, from one pixel left of it to one pixel right, at that event's
              // height, so the pointer passes it at exactly that height.
              Gesture g (c, std::round (xAt (0.5)), yAt (0.1f), left());
              const float heights[] = { 0.2f, 0.4f, 0.6f, 0.8f };
              for (int k = 0; k < 4; ++k)
              {
                  g.drag (std::round (xAt (k + 0.5)) - 1.0f, yAt (heights[k]));
                  g.drag (std::round (xAt (k + 0.5)) + 1.0f, yAt (heights[k]));
              }
              // The release lands just right of the last swept event. The event at 3.95 (x 996.6)
              // is never reached, so it keeps 0.5.
              g.release (std::round (xAt (3.5)) + 1.0f, yAt (0.8f));
          },
          { { 0.5, linearAt (0.2f) }, { 1.5, linearAt (0.4f) }, { 2.5, linearAt (0.6f) }, { 3.5, linearAt (0.8f) }, { 3.95, 0.5f } } },
        { "with both switches off a drag changes nothing",
          { editModeVelocity, false, false }, { { 1.0, 40.0f } },
          [=] (SEQPattern& c) { Gesture g (c, e1, 100, left()); g.drag (e1 + 80, 20); g.drag (e1 + 90, 20); g.release (e1 + 90, 20); },
          { { 1.0, 40.0f } } },
        { "a move of 2 px stays in the dead zone",
          move, { { 1.0, 40.0f } },
          [=] (SEQPattern& c) { Gesture g (c, e1, 100, left()); g.drag (e1 + 2, 100); g.release (e1 + 2, 100); },
          { { 1.0, 40.0f } } },
        { "outside the dead zone an event moves by the distance from the previous step",
          move, { { 1.0, 40.0f } },
          [=] (SEQPattern& c) { Gesture g (c, e1, 100, left()); g.drag (e1 + 2, 100); g.drag (e1 + 50, 100); g.release (e1 + 50, 100); },
          { { 1.0 + 48.0 / 248.5, 40.0f } } },
        { "with the fine key a move goes a tenth as far",
          move, { { 1.0, 40.0f } },
          [=] (SEQPattern& c) { Gesture g (c, e1, 100, fine()); g.drag (e1 + 2, 100); g.drag (e1 + 50, 100); g.release (e1 + 50, 100); },
          { { 1.0 + 4.8 / 248.5, 40.0f } } },
        { "a snapped move jumps between snap points and stops before the end",
          snappedMove, { { 1.0, 40.0f } },
          [=] (SEQPattern& c) {
              // The drag offsets count from the press: 3 px is 3 / 248.5 = 0.012 beats and 130 px
              // is 0.523 beats. With snap index 1 the event only lands on snap points, and it is
              // held back just short of the 4-beat end.
              Gesture g (c, e1, 100, left());
              g.drag (e1 + 3, 100);     // 1.012: stays on 1.0
              g.drag (e1 + 130, 100);   // 1.523: 1.5
              g.drag (5000, 100);       // far past the end
              g.release (5000, 100);
          },
          { { 4.0 - 0.0001, 40.0f } } },
        { "right press and release on an event deletes it",
          {}, { { 1.0, 40.0f }, { 2.0, 40.0f } },
          [=] (SEQPattern& c) { Gesture g (c, e1, 100, right()); g.drag (e1 + 1, 50); g.release (e1, 100); },
          { { 2.0, 40.0f } } },
        { "right press on an event, release elsewhere: kept",
          {}, { { 1.0, 40.0f }, { 2.0, 40.0f } },
          [=] (SEQPattern& c) { Gesture g (c, e1, 100, right()); g.release (xAt (2.0), 100); },
          { { 1.0, 40.0f }, { 2.0, 40.0f } } },
        { "right press on an empty place creates like a left press",
          snap16, {},
          [] (SEQPattern& c) { Gesture g (c, xAt (0.5), yAt (0.5f), right()); g.release(); },
          { { 0.5, 71.0f } } },
        { "press and release in the top strip over an event deletes it",
          {}, { { 1.0, 40.0f } },
          [=] (SEQPattern& c) { Gesture g (c, e1, 5, left()); g.release (e1, 6); },
          {} },
        { "press in the top strip, release inside the grid: kept",
          {}, { { 1.0, 40.0f } },
          [=] (SEQPattern& c) { Gesture g (c, e1, 5, left()); g.release (e1, 100); },
          { { 1.0, 40.0f } } },
        { "dragging a held event more than a tenth of the grid below it deletes on release",
          {}, { { 1.0, 40.0f } },
          [=] (SEQPattern& c) { Gesture g (c, e1, 100, left()); g.drag (e1, 300); g.drag (e1, 310); g.release (e1, 310); },
          {} },
        { "a sweep that leaves the event after taking it below the grid still deletes it on release",
          {}, { { 1.0, 40.0f } },
          [=] (SEQPattern& c) { Gesture g (c, e1, 100, left()); g.drag (e1, 300); g.drag (e1, 310); g.drag (600, 310); g.release (600, 310); },
          {} },
        { "the fine key keeps it",
          { editModeGain }, { { 1.0, 0.5f } },
          [=] (SEQPattern& c) { Gesture g (c, e1, 100, fine()); g.drag (e1, 300); g.drag (e1, 310); g.release (e1, 310); },
          { { 1.0, 0.5f - 0.1f * 210.0f / gridH } } },
        { "coming back above the line before the release keeps it",
          {}, { { 1.0, 40.0f } },
          [=] (SEQPattern& c) {
              // The event is taken below the deletion line and brought back to height 0.5 before
              // the release. It is kept, with that height's velocity, 71.
              Gesture g (c, e1, 100, left());
              g.drag (e1, 310); g.drag (e1, 310); g.drag (e1, yAt (0.5f)); g.drag (e1, yAt (0.5f));
              g.release (e1, yAt (0.5f));
          },
          { { 1.0, 71.0f } } },
        { "the reset role on an event writes the default",
          {}, { { 1.0, 40.0f } },
          [=] (SEQPattern& c) { Gesture g (c, e1, 200, reset()); g.release(); },
          { { 1.0, 103.0f } } },
        { "the reset role with vertical editing off holds instead",
          vertOff, { { 1.0, 40.0f } },
          [=] (SEQPattern& c) { Gesture g (c, e1, 200, reset()); g.release(); },
          { { 1.0, 40.0f } } },
        { "a reset drag sweeps the default across the events it passes",
          {}, { { 1.0, 40.0f }, { 2.0, 40.0f }, { 3.0, 40.0f } },
          [=] (SEQPattern& c) { Gesture g (c, e1, 200, reset()); g.drag (std::round (xAt (2.0)), 30); g.release(); },
          { { 1.0, 103.0f }, { 2.0, 103.0f }, { 3.0, 40.0f } } },
        { "a double click on an empty place creates and resets",
          snap16, {},
          [] (SEQPattern& c) { doubleClick (c, xAt (0.5), yAt (0.5f), left()); },
          { { 0.5, 103.0f } } },
        { "a double click resets whatever the switches",
          { editModePitch, false, false }, { { 1.0, 1.7f } },
          [=] (SEQPattern& c) { doubleClick (c, e1, 100, left()); },
          { { 1.0, 1.0f } } },
        { "a right-button double click resets nothing",
          {}, { { 1.0, 40.0f } },
          [=] (SEQPattern& c) {
              // Only the double-click callback is sent, with the right button and click count 2,
              // and no press before it.
              const juce::Point<float> p (e1, 100);
              c.mouseDoubleClick (mouse (c, p, right(), p, 2));
          },
          { { 1.0, 40.0f } } },
        { "wheel down on velocity 7 stays 7",
          {}, { { 1.0, 7.0f } },
          [=] (SEQPattern& c) { wheel (c, e1, 100, 0, -0.5f); },
          { { 1.0, 7.0f } } },
        { "wheel up on 119 without the top level stays 119",
          {}, { { 1.0, 119.0f } },
          [=] (SEQPattern& c) { wheel (c, e1, 100, 0, 0.5f); },
          { { 1.0, 119.0f } } },
        { "wheel up on 119 with the top level gives 127",
          topLevel, { { 1.0, 119.0f } },
          [=] (SEQPattern& c) { wheel (c, e1, 100, 0, 0.5f); },
          { { 1.0, 127.0f } } },
        { "a sideways wheel movement changes nothing",
          {}, { { 1.0, 55.0f } },
          [=] (SEQPattern& c) { wheel (c, e1, 100, 0.5f, 0.0f); },
          { { 1.0, 55.0f } } },
        { "the wheel away from every event changes nothing",
          {}, { { 1.0, 55.0f } },
          [=] (SEQPattern& c) { wheel (c, e1 + 40, 100, 0, 0.5f); },
          { { 1.0, 55.0f } } },
    };

    // Every row gets its own canvas, so nothing carries over between rows. The seeds are written
    // in the row's mode, so their values read the same way as the expected ones.
    for (const auto& row : rows)
    {
        Canvas c (row.setup);
        for (const auto& s : row.seeds)
            c.seed (s.place, row.setup.mode, s.value);
        row.script (c.canvas);
        expectEvents (c.seq, row.setup.mode, row.expected, row.what);
        // Whatever the script did, a finished gesture must leave no event held and no deletion
        // armed.
        EXPECT_FALSE (c.canvas.isHoldingEvent) << row.what;
        EXPECT_FALSE (c.canvas.deleteArmed) << row.what;
    }
}

// A press at the grid bottom in duration mode on instrument 5 creates one event. Every field is
// checked, not only the edited one.
TEST (PatternCanvasGestures, CreatedEventsTakeTheInstrumentNoteAndDefaults)
{
    Switches s;
    s.mode = editModeDuration;
    s.instrument = 5;
    Canvas c (s);
    Gesture g (c.canvas, xAt (0.5), yAt (0.0f), left());
    g.release();

    const auto events = eventsOf (c.seq);
    ASSERT_EQ (events.size(), 1u);
    // apply sets instrumentNote to instrument + 1, which gives 6 here.
    EXPECT_EQ (events[0].data.note, 6);
    EXPECT_EQ (events[0].data.velocity, 103.0f);
    EXPECT_EQ (events[0].data.duration, 8.0f);
    EXPECT_EQ (events[0].data.pitch, 1.0f);
    EXPECT_EQ (events[0].data.gain, 0.75f);
    EXPECT_EQ (events[0].data.sampleOffset, 0);
}

// While altModeActive is set, a reset press edits editModeAlt (gain) rather than editMode
// (velocity).
TEST (PatternCanvasGestures, TheAlternateModeIsEditedWhileActive)
{
    Canvas c;
    c.canvas.editMode = editModeVelocity;
    c.canvas.editModeAlt = editModeGain;
    c.canvas.altModeActive = true;
    c.seed (1.0, editModeGain, 0.2f);
    // x 264 is the beat-1 event's x of 263.5, landed on a whole pixel.
    Gesture g (c.canvas, 264, 200, reset());
    g.release();
    // The gain returns to its 0.75 default, while the velocity keeps the 103 that seed gave it.
    expectEvents (c.seq, editModeGain, { { 1.0, 0.75f } }, "gain reset");
    expectEvents (c.seq, editModeVelocity, { { 1.0, 103.0f } }, "velocity untouched");
}

// Ids start again at 0 in a replaced pattern: a gesture that went on after a state load would edit,
// move or delete whatever event of the new pattern carries its old id.
TEST (PatternCanvasGestures, AStateLoadDuringAGestureLeavesTheNewPatternUntouched)
{
    struct Row
    {
        const char* what;
        Switches setup;
        juce::ModifierKeys mods;
        float pressY;
        std::function<void (Gesture&)> after;
    };
    // Turns horizontal dragging on; vertical dragging is on by default, so both are on.
    Switches both;
    both.horiz = true;
    const std::vector<Row> rows = {
        { "value and move drag, then a release below the grid", both, left(), 100.0f,
          [] (Gesture& g) { g.drag (300, 300); g.drag (320, 320); g.drag (330, 330); g.release (330, 330); } },
        { "armed by the right button", {}, right(), 100.0f, [] (Gesture& g) { g.release (264, 100); } },
        { "armed in the top strip", {}, left(), 5.0f, [] (Gesture& g) { g.release (264, 5); } },
        { "reset sweep", {}, reset(), 100.0f, [] (Gesture& g) { g.drag (264, 30); g.drag (xAt (2.0), 30); g.release(); } },
        { "value sweep", { editModeGain }, left(), 100.0f, [] (Gesture& g) { g.drag (264, 30); g.drag (265, 40); g.release(); } },
    };

    // Each row presses on the seeded event with its own modifiers and press height, replaces the
    // whole pattern partway through the gesture, then finishes the gesture.
    for (const auto& row : rows)
    {
        Canvas c (row.setup);
        c.seed (1.0, editModeVelocity, 40.0f);   // beat 1, id 0

        // The new pattern also has an event with id 0 in beat 1, at the same place.
        ZQSequencer other;
        // Loads two events at time 0 of beats 1 and 2. Their values differ from the seeded
        // event's, so any edit of the loaded pattern would show in its state.
        for (double place : { 1.0, 2.0 })
        {
            ZQSequencer::EventData d;
            d.note = 3;
            d.velocity = 87.0f;
            d.gain = 0.3f;
            other.insertEvent ((int) place, d, 0.0f);
        }
        other.length = 4;
        // This state is taken before the gesture starts, so the byte comparison afterwards catches
        // any change the gesture made after the load.
        const auto loaded = other.getState();

        Gesture g (c.canvas, 264, row.pressY, row.mods);
        g.drag (264, row.pressY);   // keeps an armed event armed; a first step for the others
        // The load falls between the first step and the rest of the gesture, so every later step
        // and the release run against the new pattern.
        ASSERT_TRUE (c.seq.setState (loaded)) << row.what;
        row.after (g);

        // The rest of the gesture must leave the loaded pattern exactly as it was loaded, and must
        // drop the held event.
        EXPECT_EQ (c.seq.getState(), loaded) << row.what;
        EXPECT_FALSE (c.canvas.isHoldingEvent) << row.what;

        // The next gesture works on the new pattern.
        Gesture next (c.canvas, 264, 200, reset());
        next.release();
        const auto events = eventsOf (c.seq);
        ASSERT_EQ (events.size(), 2u) << row.what;
        EXPECT_EQ (CanvasGeometry::getValue (events[0].data, row.setup.mode), EDIT_MODES_DEFAULT[row.setup.mode]) << row.what;
    }
}

//==============================================================================
namespace
{
// A canvas whose images are flat colours: one per edit mode, and one each for the mark of
// coinciding events and for the delete button. A pixel probe can then tell which image was drawn.
struct Painted : Canvas
{
    const juce::Colour velocityColour { 0xffffffff }, durationColour { 0xffff0000 };
    const juce::Colour pitchColour { 0xff0000ff }, gainColour { 0xff00ff00 };
    const juce::Colour markColour { 0xffff00ff }, deleteColour { 0xff00ffff };

    explicit Painted (const Switches& s) : Canvas (s)
    {
        canvas.editModeColourImages[0] = solid (velocityColour);
        canvas.editModeColourImages[1] = solid (durationColour);
        canvas.editModeColourImages[2] = solid (pitchColour);
        canvas.editModeColourImages[3] = solid (gainColour);
        for (int m = 0; m < 4; ++m)
            canvas.eventIndicatorImages[m] = solid (juce::Colours::yellow, 12, 3);
        canvas.multipleNotesImage = solid (markColour);
        canvas.deleteNoteImage = solid (deleteColour, 8, 8);
    }

    // Paints the whole canvas into a new image at scale 1. The image is cleared first, so any
    // pixel nothing painted has alpha 0.
    juce::Image render() { return canvas.createComponentSnapshot (canvas.getLocalBounds(), true, 1.0f); }
};
} // namespace

// Dash counts follow the snap index. Index 2 (1/12 on 4 beats) gives 3 steps a beat, so 2 dashes
// in each of 4 beats make 8. Index 3 gives 4 steps, so 3 a beat make 12. Index 0 draws none, and
// clearing snapActive does not hide them.
TEST (PatternCanvasPaint, SubdivisionsFollowTheSnapIndexOnly)
{
    struct Case { const char* what; int snapIndex; bool active; int dashRuns; };
    const Case cases[] = {
        { "1/12 on 4 beats: 8 dashed lines", 2, true, 8 },
        { "1/12 shown while snapping is suspended", 2, false, 8 },
        { "1/16: 12", 3, true, 12 },
        { "Off: none", 0, true, 0 },
    };
    for (const auto& c : cases)
    {
        Switches s;
        s.mode = editModeGain;
        s.snapIndex = c.snapIndex;
        s.snapActive = c.active;
        Painted p (s);
        const auto image = p.render();
        // Four beat lines and the right edge in every row; the dashes only in a dash's rows.
        EXPECT_EQ (runsAlongRow (image, 19, 0, 1024), 5 + c.dashRuns) << c.what;
        EXPECT_EQ (runsAlongRow (image, 22, 0, 1024), 5) << c.what;
        // Colour probes of a beat line, of the right edge, and of the bottom edge at y 257 = 18 +
        // 239.
        EXPECT_EQ (image.getPixelAt (15, 100), juce::Colour (0xff595959)) << c.what;
        EXPECT_EQ (image.getPixelAt (1009, 100), juce::Colour (0xff4c4c4c)) << c.what;
        EXPECT_EQ (image.getPixelAt (500, 257), juce::Colour (0xff4c4c4c)) << c.what;
    }
}

// In velocity mode the level lines are counted down column 16. Instrument 3 has the top level and
// instrument 0 does not.
TEST (PatternCanvasPaint, VelocityLevelLines)
{
    struct Case { const char* what; int instrument; int lines; bool subdivisionsFromTop; };
    const Case cases[] = {
        { "without the top level: 8, subdivisions from the 119 line", 0, 8, false },
        { "with the top level: 9, the ninth along the grid top", 3, 9, true },
    };
    for (const auto& c : cases)
    {
        Switches s;
        s.instrument = c.instrument;
        Painted p (s);
        const auto image = p.render();
        EXPECT_EQ (runsAlongColumn (image, 16, 0, 257), c.lines) << c.what;

        // Subdivisions: with 1/8 a dash begins at the top, or at the 119 line (y 33.06).
        p.canvas.snapIndex = 1;
        const auto withSnap = p.render();
        // Half a beat into the first beat: 15 + 124.25, truncated to 139.
        const int x = (int) (gridX + 248.5f / 2.0f);
        // The 119 line lies at 18 + 239 * 8 / 127 = 33.06. So y 19 is dashed only when the dashes
        // start at the grid top, and y 34 lies just under the 119 line.
        EXPECT_EQ (withSnap.getPixelAt (x, 19).getAlpha() > 0, c.subdivisionsFromTop) << c.what;
        EXPECT_GT (withSnap.getPixelAt (x, c.subdivisionsFromTop ? 19 : 34).getAlpha(), 0) << c.what;
    }

    // Gain mode draws no level lines.
    Switches gain;
    gain.mode = editModeGain;
    Painted p (gain);
    EXPECT_EQ (runsAlongColumn (p.render(), 16, 0, 257), 0);
}

TEST (PatternCanvasPaint, PitchBarsStartAtTheNormalPitchLine)
{
    Switches s;
    s.mode = editModePitch;
    Painted p (s);
    p.seed (1.5, editModePitch, 1.0f);   // x 387.75
    p.seed (2.5, editModePitch, 1.5f);   // x 636.25
    const auto image = p.render();

    const int line = (int) (gridY + gridH * normalPitchFactor);   // 143
    // Pitch 1.0 sits on the normal-pitch line, so it is drawn as a dot rather than a bar, and rows
    // 6 px above and below it stay empty.
    const auto dot = image.getPixelAt (387, line);
    EXPECT_GT (dot.getBlue(), 150) << "the 3 x 3 dot of pitch 1.0";
    EXPECT_LT (dot.getRed(), 120);
    EXPECT_EQ (image.getPixelAt (388, line - 6).getAlpha(), 0) << "no bar above the dot";
    EXPECT_EQ (image.getPixelAt (388, line + 6).getAlpha(), 0) << "no bar below the dot";

    // Pitch 1.5 draws a bar upward from the line: y 110, above row 143, lies inside it, while 10
    // px below the line is empty.
    EXPECT_GT (image.getPixelAt (636, 110).getBlue(), 150) << "the bar of pitch 1.5 rises from the line";
    EXPECT_EQ (image.getPixelAt (636, line + 10).getAlpha(), 0);
    // At x 500, away from every event, row 143 shows the normal-pitch line itself, half
    // transparent.
    const auto pitchLine = image.getPixelAt (500, line);
    EXPECT_EQ (pitchLine.getAlpha(), 0x80) << "the normal-pitch line";
    EXPECT_NEAR (pitchLine.getRed(), 0x59, 3);
}

// Two events at the same place get the mark at y 266, below the grid bottom at 257; a lone event
// gets none.
TEST (PatternCanvasPaint, CoincidingEventsCarryAMarkBelowTheGrid)
{
    Painted p ({});
    p.seed (0.25, editModeVelocity, 103.0f);   // x 77.125
    p.seed (0.25, editModeVelocity, 71.0f);
    p.seed (2.0, editModeVelocity, 71.0f);     // alone, x 512
    const auto image = p.render();
    EXPECT_EQ (image.getPixelAt (77, 266), p.markColour);
    EXPECT_EQ (image.getPixelAt (512, 266).getAlpha(), 0);
}

// Each case acts on the first of two velocity-127 events and probes the alpha of both bars. 204 is
// 0.8 * 255 and 77 is 0.3 * 255 rounded; the tolerance of 3 absorbs blending. Row 8, in the top
// strip above the first event, shows whether its delete button is drawn.
TEST (PatternCanvasPaint, HeldHoveredAndArmedEventsOpacity)
{
    // Velocity bars of events at x 387.75 and 636.25; column 388 and 636 lie fully inside them.
    struct Case
    {
        const char* what;
        std::function<void (SEQPattern&)> act;
        int heldAlpha;
        int otherAlpha;
        bool deleteButton;
    };
    const Case cases[] = {
        { "at rest both at 0.8", [] (SEQPattern&) {}, 204, 204, false },
        { "hovered: 1.0 with its delete button",
          [] (SEQPattern& c) { c.mouseMove (mouse (c, { 388, 150 }, {}, { 388, 150 })); }, 255, 204, true },
        { "armed by a right press: 0.3, its delete button still shown",
          [] (SEQPattern& c) {
              c.mouseMove (mouse (c, { 388, 150 }, {}, { 388, 150 }));
              // The right press arms the hovered event for deletion. No release follows, so it is
              // still armed when painted.
              c.mouseDown (mouse (c, { 388, 150 }, right(), { 388, 150 }));
          }, 77, 204, true },
        { "held: 1.0, no delete button",
          [] (SEQPattern& c) { c.mouseDown (mouse (c, { 388, 150 }, left(), { 388, 150 })); }, 255, 204, false },
        { "held and dragged below the grid: 0.3",
          [] (SEQPattern& c) {
              // Two drags to y 300, more than a tenth of the grid below its bottom, take the held
              // event below the deletion line. No release follows.
              Gesture g (c, 388, 150, left());
              g.drag (388, 300);
              g.drag (388, 300);
          }, 77, 204, false },
    };
    for (const auto& c : cases)
    {
        Painted p ({});
        p.seed (1.5, editModeVelocity, 127.0f);
        p.seed (2.5, editModeVelocity, 127.0f);
        // The act runs on a freshly seeded canvas, so cases cannot affect each other.
        c.act (p.canvas);
        const auto image = p.render();
        const int barY = 252;   // inside every bar, including one dragged down to velocity 7
        EXPECT_NEAR (image.getPixelAt (388, barY).getAlpha(), c.heldAlpha, 3) << c.what;
        EXPECT_NEAR (image.getPixelAt (636, barY).getAlpha(), c.otherAlpha, 3) << c.what;
        // An exact deleteColour pixel at (388, 8) means the delete button was drawn above the
        // first event.
        EXPECT_EQ (image.getPixelAt (388, 8) == p.deleteColour, c.deleteButton) << c.what;
    }
}
