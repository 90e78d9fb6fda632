// The pattern editor window over a real slot sequencer: synchronising from a stored view state,
// toolbar actions stored into the view state, held keys read by the tick through an injected
// source, the play bar, the editor callbacks, and edits reaching the audio thread's next block.
#include "pattern/PatternWindow.h"
#include "PatternTestSupport.h"

#include "Gestures.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>
#include <string>
#include <vector>

using namespace PatternTest;

namespace
{
// Registers itself as the held-key source that Gestures reads on construction and clears it on
// destruction, so a test sets `held` to choose what the window's next tick sees. The latest Keys
// to be built is the source, and destroying any one of them sets the source back to null.
struct Keys final : Gestures::HeldKeySource
{
    juce::ModifierKeys held;
    Keys() { Gestures::setHeldKeySource (this); }
    ~Keys() override { Gestures::setHeldKeySource (nullptr); }
    juce::ModifierKeys heldKeys() override { return held; }
};

// Records each callback as text carrying its slot argument, so a test can compare the whole
// ordered list of calls in one check.
struct Editor : SequencerCallbacks
{
    std::vector<std::string> calls;
    void note (std::string s) { calls.push_back (std::move (s)); }
    void sequencerIsClosed (int s) override { note ("closed " + std::to_string (s)); }
    void closeEditor (int s) override { note ("closeEditor " + std::to_string (s)); }
    void slotPresetChangeFromSequencer (int s, int c, int i) override
    {
        note ("factory " + std::to_string (s) + " " + std::to_string (c) + " " + std::to_string (i));
    }
    void loadSlotFromSequencer (int s) override { note ("load " + std::to_string (s)); }
    void saveSlotFromSequencer (int s) override { note ("save " + std::to_string (s)); }
    void newDocumentFromSequencer (int s) override { note ("new " + std::to_string (s)); }
};

// Members are destroyed in reverse order, so the Sequencer window goes first, before the key
// source, page, editor and sequencer it was built over.
struct Window
{
    ZQSequencer seq;
    Editor editor;
    juce::Component slotPage;
    Keys keys;
    std::unique_ptr<Sequencer> window;

    // A desktop page is 488 tall and a compact one 335; build() chooses the window size from that
    // height.
    explicit Window (bool desktop = true)
    {
        slotPage.setSize (1024, desktop ? 488 : 335);
        build();
    }

    void build()
    {
        // Slot 4 is what every editor callback reports back, as in "closeEditor 4".
        window = std::make_unique<Sequencer> (seq, 4, &editor, &slotPage);
        // A page of 488 or more gives a 1024×320 window; the 335 compact page gives 743×319.
        window->setBounds (0, 0, slotPage.getHeight() >= 488 ? 1024 : 743, slotPage.getHeight() >= 488 ? 320 : 319);
    }

    // Press and release at the centre with the same keys and no drag between them, which counts as
    // a plain click.
    static void click (juce::Component& c, juce::ModifierKeys mods = left())
    {
        const auto p = c.getLocalBounds().toFloat().getCentre();
        c.mouseDown (mouse (c, p, mods, p));
        c.mouseUp (mouse (c, p, mods, p));
    }

    // Index of the first of the four mode tabs flagged active, or -1 when none is.
    int activeTab() const
    {
        for (int i = 0; i < 4; ++i)
            if (window->header.tabs.modeTabs[i].active)
                return i;
        return -1;
    }
    int secondaryTab() const
    {
        for (int i = 0; i < 4; ++i)
            if (window->header.tabs.modeTabs[i].secondary)
                return i;
        return -1;
    }
};

// Builds a throwaway sequencer, sets the view-state fields and length, and returns its serialised
// state for setState. The arguments follow the field order: snapOn, editMode, editModeAlt,
// instrument, snapIndex, horiz, vert, length.
juce::MemoryBlock storedState (std::uint8_t snapOn, int editMode, int editModeAlt, int instrument, int snapIndex,
                               std::uint8_t horiz, std::uint8_t vert, int length)
{
    ZQSequencer s;
    s.viewState.snapOn = snapOn;
    s.viewState.editMode = editMode;
    s.viewState.editModeAlt = editModeAlt;
    s.viewState.instrument = instrument;
    s.viewState.snapIndex = snapIndex;
    s.viewState.dragModeHoriz = horiz;
    s.viewState.dragModeVert = vert;
    s.length = length;
    return s.getState();
}
} // namespace

TEST (PatternWindow, LayoutOfBothSizes)
{
    Window desktop (true);
    EXPECT_EQ (desktop.window->header.getBounds(), juce::Rectangle<int> (0, 0, 1024, 48));
    EXPECT_EQ (desktop.window->pattern.getBounds(), juce::Rectangle<int> (0, 48, 1024, 272));
    EXPECT_EQ (desktop.window->playhead.getBounds(), juce::Rectangle<int> (0, 305, 1024, 2));
    // The grid is 994 wide from x 15, so one beat of a 4-beat pattern is 248.5 wide; the gesture
    // tests below place presses with that width.
    EXPECT_EQ (desktop.window->pattern.gridBounds, juce::Rectangle<float> (15, 18, 994, 239));

    Window compact (false);
    EXPECT_EQ (compact.window->pattern.getBounds(), juce::Rectangle<int> (0, 48, 743, 271));
    EXPECT_EQ (compact.window->playhead.getBounds(), juce::Rectangle<int> (0, 304, 743, 2));
    EXPECT_FALSE (compact.window->header.closeButton.isVisible());

    // Toolbar first, play bar above the canvas.
    ASSERT_EQ (desktop.window->getNumChildComponents(), 3);
    EXPECT_EQ (desktop.window->getChildComponent (0), &desktop.window->header);
    EXPECT_EQ (desktop.window->getChildComponent (2), &desktop.window->playhead);
}

TEST (PatternWindow, SyncFromAStoredViewState)
{
    struct Case
    {
        const char* what;
        std::function<void (ZQSequencer&)> store;
        int stepperIndex; juce::String stepperText;
        int tab, secondary, snapItem;
        bool magnet, leftRight, upDown;
        int note;
    };
    // Each case stores a state, syncs, and lists the expected widgets. Stored length 6 shows
    // stepper index 5 with text "6", and stored instrument 3 shows note 4.
    const Case cases[] = {
        { "a loaded state", [] (ZQSequencer& s) { ASSERT_TRUE (s.setState (storedState (0, 2, 3, 3, 5, 1, 0, 6))); },
          5, "6", 2, 3, 5, false, true, false, 4 },
        { "a fresh slot", [] (ZQSequencer&) {}, 3, "4", 0, 1, 3, true, false, true, 1 },
        { "a stored length above 8 shows its number", [] (ZQSequencer& s) { ASSERT_TRUE (s.setState (storedState (1, 0, 1, 0, 3, 0, 1, 12))); },
          11, "12", 0, 1, 3, true, false, true, 1 },
        { "values beyond the tables are held to them",
          [] (ZQSequencer& s) {
              // Out-of-range values are held to the table ends: edit mode 9 gives tab 3, alternate
              // -4 gives 0, snap 40 gives item 7, instrument 1000 gives note 8, and length 99
              // gives 16.
              s.viewState.editMode = 9;
              s.viewState.editModeAlt = -4;
              s.viewState.snapIndex = 40;
              s.viewState.instrument = 1000;
              s.length = 99;
          },
          15, "16", 3, 0, 7, true, false, true, 8 },
    };

    for (const auto& c : cases)
    {
        Window w;
        c.store (w.seq);
        w.window->syncValuesWithDSP();
        auto& h = w.window->header;
        auto& p = w.window->pattern;

        EXPECT_EQ (h.lengthStepper.index, c.stepperIndex) << c.what;
        EXPECT_EQ (h.lengthStepper.shownText(), c.stepperText) << c.what;
        EXPECT_EQ (w.activeTab(), c.tab) << c.what;
        EXPECT_EQ (w.secondaryTab(), c.secondary) << c.what;
        EXPECT_EQ (h.snapList.selectedIndex, c.snapItem) << c.what;
        EXPECT_EQ (h.magnetSwitch.state, c.magnet) << c.what;
        EXPECT_EQ (h.leftRightSwitch.state, c.leftRight) << c.what;
        EXPECT_EQ (h.upDownSwitch.state, c.upDown) << c.what;

        // The canvas length is one more than the stepper index, so index 3 means 4 beats.
        EXPECT_EQ (p.length, c.stepperIndex + 1) << c.what;
        EXPECT_EQ (p.snapIndex, c.snapItem) << c.what;
        EXPECT_EQ (p.editMode, c.tab) << c.what;
        EXPECT_EQ (p.editModeAlt, c.secondary) << c.what;
        // The note is the stored instrument plus one: instrument 0 gives note 1 and instrument 3
        // gives note 4.
        EXPECT_EQ (p.instrumentNote, c.note) << c.what;
        EXPECT_EQ (p.snapOn, c.magnet) << c.what;
        // With no key held, active snapping simply follows the stored magnet setting.
        EXPECT_EQ (p.snapActive, c.magnet) << c.what;
        EXPECT_EQ (p.dragModeHoriz, c.leftRight) << c.what;
        EXPECT_EQ (p.dragModeVert, c.upDown) << c.what;
    }

    // The constructor synchronises too.
    Window w;
    // The state is stored before build() replaces the window, so only the new window's constructor
    // reads it. Instrument 5 gives note 6 and length 2 gives stepper index 1.
    ASSERT_TRUE (w.seq.setState (storedState (0, 3, 2, 5, 1, 1, 1, 2)));
    w.build();
    EXPECT_EQ (w.window->pattern.editMode, 3);
    EXPECT_EQ (w.window->header.lengthStepper.index, 1);
    EXPECT_EQ (w.window->pattern.instrumentNote, 6);
}

TEST (PatternWindow, ToolbarActionsStoreTheViewState)
{
    struct Row
    {
        const char* what;
        std::function<void (Window&)> act;
        std::function<void (Window&, const char*)> check;
    };
    // Each row acts on a fresh window and checks both the sequencer's stored view state and the
    // canvas copy of it.
    const std::vector<Row> rows = {
        { "edit-mode tab", [] (Window& w) { Window::click (w.window->header.tabs.modeTabs[2]); },
          [] (Window& w, const char* what) {
              EXPECT_EQ (w.seq.viewState.editMode.load(), 2) << what;
              EXPECT_EQ (w.window->pattern.editMode, 2) << what;
          } },
        { "alternate tab", [] (Window& w) { Window::click (w.window->header.tabs.modeTabs[3], alternateModeKey().withFlags (juce::ModifierKeys::leftButtonModifier)); },
          [] (Window& w, const char* what) {
              EXPECT_EQ (w.seq.viewState.editModeAlt.load(), 3) << what;
              EXPECT_EQ (w.window->pattern.editModeAlt, 3) << what;
              EXPECT_EQ (w.seq.viewState.editMode.load(), 0) << what;
          } },
        { "snap item", [] (Window& w) { w.window->header.listItemChanged (SEQHeader::snapListId, 6); },
          [] (Window& w, const char* what) {
              EXPECT_EQ (w.seq.viewState.snapIndex.load(), 6) << what;
              EXPECT_EQ (w.window->pattern.snapIndex, 6) << what;
          } },
        { "length up", [] (Window& w) { Window::click (w.window->header.lengthStepper.rightButton); },
          [] (Window& w, const char* what) {
              EXPECT_EQ (w.seq.length.load(), 5) << what;
              EXPECT_EQ (w.window->pattern.length, 5) << what;
          } },
        { "leftright switch", [] (Window& w) { Window::click (w.window->header.leftRightSwitch); },
          [] (Window& w, const char* what) {
              EXPECT_EQ (w.seq.viewState.dragModeHoriz.load(), 1) << what;
              EXPECT_TRUE (w.window->pattern.dragModeHoriz) << what;
          } },
        { "updown switch", [] (Window& w) { Window::click (w.window->header.upDownSwitch); },
          [] (Window& w, const char* what) {
              EXPECT_EQ (w.seq.viewState.dragModeVert.load(), 0) << what;
              EXPECT_FALSE (w.window->pattern.dragModeVert) << what;
          } },
        { "magnet switch", [] (Window& w) { Window::click (w.window->header.magnetSwitch); },
          [] (Window& w, const char* what) {
              EXPECT_EQ (w.seq.viewState.snapOn.load(), 0) << what;
              EXPECT_FALSE (w.window->pattern.snapOn) << what;
              EXPECT_FALSE (w.window->pattern.snapActive) << what;
          } },
    };
    for (const auto& row : rows)
    {
        Window w;
        row.act (w);
        row.check (w, row.what);

        // What was stored comes back in a saved pattern and through a fresh window.
        const auto saved = w.seq.getState();
        Window again;
        ASSERT_TRUE (again.seq.setState (saved)) << row.what;
        again.window->syncValuesWithDSP();
        row.check (again, row.what);
    }
}

TEST (PatternWindow, HeldKeysActWithinOneTick)
{
    Window w;
    auto& p = w.window->pattern;
    // The modes are set on the canvas directly, so only the tick's key reading is under test.
    p.editMode = editModeVelocity;
    p.editModeAlt = editModePitch;

    w.keys.held = alternateModeKey();
    w.window->tick (true);
    EXPECT_TRUE (p.altModeActive);
    EXPECT_EQ (p.effectiveEditMode(), editModePitch);
    w.keys.held = {};
    w.window->tick (true);
    EXPECT_FALSE (p.altModeActive);
    EXPECT_EQ (p.effectiveEditMode(), editModeVelocity);

    // The snap-off key suspends snapping while held and the magnet shows off.
    ASSERT_TRUE (p.snapOn);
    w.keys.held = snapOffKey();
    w.window->tick (true);
    EXPECT_FALSE (p.snapActive);
    EXPECT_FALSE (w.window->header.magnetSwitch.state);
    // The hit tolerance follows active snapping: about 31.68 while snapping and 5.1 while it is
    // suspended.
    EXPECT_NEAR (p.geometry().tolerance(), 5.1f, 1.0e-6f);
    w.keys.held = {};
    w.window->tick (true);
    EXPECT_TRUE (p.snapActive);
    EXPECT_TRUE (w.window->header.magnetSwitch.state);
    EXPECT_NEAR (p.geometry().tolerance(), 31.68f, 0.01f);

    // With snapping switched off the key changes nothing.
    Window::click (w.window->header.magnetSwitch);
    ASSERT_FALSE (p.snapOn);
    w.keys.held = snapOffKey();
    w.window->tick (true);
    EXPECT_FALSE (p.snapActive);
    EXPECT_FALSE (w.window->header.magnetSwitch.state);
    EXPECT_FALSE (w.window->shiftDown);

    // A state pull while the key is held: the next tick suspends snapping again.
    Window held;
    held.keys.held = snapOffKey();
    held.window->tick (true);
    // A sync resets active snapping from the stored magnet even though the key is still held; only
    // the next tick applies the key again.
    held.window->syncValuesWithDSP();
    EXPECT_TRUE (held.window->pattern.snapActive);
    held.window->tick (true);
    EXPECT_FALSE (held.window->pattern.snapActive);
    EXPECT_FALSE (held.window->header.magnetSwitch.state);
}

TEST (PatternWindow, PlayPositionWrapsIntoTheBar)
{
    // Each case gives the beat position, the length in beats, the tempo, and the expected fraction
    // of the bar. An expected value of -1 means only the [0, 1) range is checked.
    const double nan = std::numeric_limits<double>::quiet_NaN();
    struct Case { const char* what; double beatPosition; int length; double bpm; float position; };
    const Case cases[] = {
        { "120 bpm, position 0.2 of 4 beats", 0.2, 4, 120.0, 0.958f },
        { "the lag wraps over the pattern start", 0.0, 4, 120.0, (4.0f - 0.3674f) / 4.0f },
        { "a lag longer than a 1-beat pattern stays in range", 0.1, 1, 1000.0, 0.0383f },
        { "a huge tempo stays in range", 0.3, 2, 1.0e6, -1.0f },
        { "a tempo that is not a number shows the start", 0.5, 4, nan, 0.0f },
        { "a stored length beyond the pattern is held to 16", 20.0, 99, 0.0, 0.25f },
    };
    for (const auto& c : cases)
    {
        const float p = Sequencer::playPosition (c.beatPosition, c.length, c.bpm);
        EXPECT_GE (p, 0.0f) << c.what;
        EXPECT_LT (p, 1.0f) << c.what;
        if (c.position >= 0.0f)
        {
            EXPECT_NEAR (p, c.position, 1.0e-3f) << c.what;
        }
    }
}

TEST (PatternWindow, PlayBarFollowsTheEngine)
{
    Window w;
    auto& bar = w.window->playhead;
    auto render = [&] { return bar.createComponentSnapshot (bar.getLocalBounds(), true, 1.0f); };

    w.seq.beatPosition = 0.2;
    w.seq.bpm = 120.0f;
    // While stopped, the bar draws nothing, whatever position the engine reports.
    w.seq.isPlaying = 0;
    w.window->tick (true);
    EXPECT_FALSE (bar.isPlaying);
    EXPECT_EQ (render().getPixelAt (100, 0).getAlpha(), 0) << "stopped: empty";

    w.seq.isPlaying = 1;
    w.window->tick (true);
    EXPECT_NEAR (bar.position, 0.958f, 1.0e-3f);
    const auto image = render();
    // The bar runs from the grid's left edge at 15 across the played fraction: 15 + 994 × 0.958 =
    // 967.2, truncated to 967. The probes at ±2 stay clear of the edge pixels.
    const int end = 15 + (int) (994.0f * 0.958f);   // 967
    EXPECT_EQ (image.getPixelAt (14, 1).getAlpha(), 0);
    EXPECT_EQ (image.getPixelAt (15, 1), juce::Colour (0xfffdf167));
    EXPECT_EQ (image.getPixelAt (end - 2, 1), juce::Colour (0xfffdf167));
    EXPECT_EQ (image.getPixelAt (end + 2, 1).getAlpha(), 0);

    // A tempo at which the look-ahead passes the pattern start.
    w.seq.length = 1;
    w.seq.bpm = 900.0f;
    w.seq.beatPosition = 0.05;
    w.window->tick (true);
    EXPECT_GE (bar.position, 0.0f);
    EXPECT_LT (bar.position, 1.0f);
}

// The play bar repaints while it moves and when it appears or goes; a stopped slot's bar does not,
// wherever the engine stands.
TEST (PatternWindow, PlayBarRepaintsOnlyWhenItChanges)
{
    // follow() returns whether the bar needs a repaint. It does when the play state flips, or when
    // the position moves while playing.
    SEQPlayhead bar;
    struct Step { const char* what; bool playing; float position; bool repaints; };
    const Step steps[] = {
        { "stopped", false, 0.0f, false },
        { "stopped, the engine moved", false, 0.3f, false },
        { "starts", true, 0.3f, true },
        { "moves", true, 0.31f, true },
        { "stands", true, 0.31f, false },
        { "stops", false, 0.31f, true },
        { "stopped again", false, 0.5f, false },
    };
    for (const auto& s : steps)
        EXPECT_EQ (bar.follow (s.playing, s.position), s.repaints) << s.what;
}

TEST (PatternWindow, EditorCallbacksCarryTheSlot)
{
    Window w;
    // The close button reaches closeEditor, not sequencerIsClosed, and every call carries the
    // window's slot 4.
    Window::click (w.window->header.closeButton);
    w.window->categoryAndPresetChange (3, 7);
    w.window->loadSlot();
    w.window->saveSlot();
    w.window->newDocument();
    EXPECT_EQ (w.editor.calls, (std::vector<std::string> { "closeEditor 4", "factory 4 3 7", "load 4", "save 4", "new 4" }));
}

TEST (PatternWindow, InstrumentChangeRewritesEveryNote)
{
    Window w;
    ZQSequencer::EventData d;
    d.note = 1;
    w.seq.insertEvent (0, d, 0.5f);
    // Beat 12 lies past the default length of 4, yet it is still rewritten.
    w.seq.insertEvent (12, d, 0.5f);   // beyond the length

    struct Case { int instrument; int note; };
    // Instrument 5 gives note 6, 99 is held to note 8, and -3 is held to note 1. The stored
    // instrument is always the note less one.
    for (const auto& c : { Case { 5, 6 }, Case { 99, 8 }, Case { -3, 1 } })
    {
        w.window->instrumentChange (c.instrument);
        for (const auto& e : eventsOf (w.seq))
            EXPECT_EQ (e.data.note, c.note) << c.instrument;
        EXPECT_EQ (w.window->pattern.instrumentNote, c.note) << c.instrument;
        EXPECT_EQ (w.seq.viewState.instrument.load(), c.note - 1) << c.instrument;
    }
}

TEST (PatternWindow, AnEditPlaysFromTheNextBlock)
{
    Window w;
    auto& canvas = w.window->pattern;
    // Beat 2 at position 0.5 of a 4-beat pattern (snap 1/16 in force).
    const float x = 15.0f + 2.5f * 248.5f;
    Gesture g (canvas, x, 100.0f, left());
    g.release();

    ZQSequencer::EventData out[8];
    // The span from beat 2 to 3 holds exactly the one new event. Its note is 1, the fresh slot's
    // instrument.
    EXPECT_EQ (w.seq.fillEventBuffer (2.0, 3.0, out, 8), 1);
    EXPECT_EQ (out[0].note, 1);
}

// A press is judged by the keys held at it, which come with the press even where no tick read them
// yet (a host that forwards no keys tells the window of none until the pointer moves).
TEST (PatternWindow, APressIsJudgedByTheKeysHeldAtIt)
{
    struct Case { const char* name; juce::ModifierKeys keys; bool snapActive; bool altMode; };
    for (const auto& c : { Case { "Shift", snapOffKey(), false, false },
                           Case { "the alternate-mode key", alternateModeKey(), true, true },
                           Case { "none", {}, true, false } })
    {
        SCOPED_TRACE (c.name);
        Window w;
        auto& p = w.window->pattern;
        // After this tick the window has read no key, so any change at the press below comes only
        // from the press's own modifiers.
        w.window->tick (true);   // the tick read no key
        ASSERT_TRUE (p.snapActive);

        // 2.3 beats lies off the 1/16 grid, so the press's tolerance shows whether it snapped.
        const float x = 15.0f + 2.3f * 248.5f;
        Gesture g (p, x, 100.0f, juce::ModifierKeys (left().getRawFlags() | c.keys.getRawFlags()));
        EXPECT_EQ (p.snapActive, c.snapActive);
        EXPECT_EQ (w.window->header.magnetSwitch.state, c.snapActive) << "the indicator follows the press";
        EXPECT_EQ (p.altModeActive, c.altMode);
        EXPECT_NEAR (p.geometry().tolerance(), c.snapActive ? 31.68f : 5.1f, 0.01f) << "the press snaps by them";
        g.release();
    }
}
