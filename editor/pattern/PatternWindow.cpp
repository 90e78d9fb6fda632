/*
 * Implements the slot's pattern editor window and its play bar. The constructor ties the canvas,
 * the header and the play bar to one sequencer, makes this window the header's delegate, then
 * pulls the stored view state into the header and canvas through syncValuesWithDSP. Each toolbar
 * callback clamps its value, updates the canvas copy and writes the sequencer's view state. File
 * and preset requests go straight to the editor callbacks, keyed by the slot number. tick applies
 * the held keys first, then moves the play bar from the engine's beat position, set back by the
 * look-ahead.
 */
#include "pattern/PatternWindow.h"

#include "Gestures.h"
#include "LayoutTables.h"
#include "PaintColours.h"
#include "ZQParameters.h"

#include <cmath>

namespace
{
constexpr juce::uint32 playBarColour = PaintColours::accent;

juce::Rectangle<int> toJuce (const Layout::Rect& r) noexcept
{
    return { r.x, r.y, r.w, r.h };
}

// The instrument goes through clampInstrument before it indexes the note table, so the toolbar and
// stored state share one mapping.
int noteOfInstrument (int instrument) noexcept
{
    return instrumentMidiNotes[CanvasGeometry::clampInstrument (instrument)];
}
} // namespace

//==============================================================================
SEQPlayhead::~SEQPlayhead() = default;

// changed is true when the play state flips, or when the position differs while playing. A stopped
// bar that the engine moves stays unchanged, since paint draws nothing then. Both fields are
// stored either way.
bool SEQPlayhead::follow (bool playing, float newPosition)
{
    // A stopped bar draws nothing wherever the engine stands.
    const bool changed = playing != isPlaying || (playing && newPosition != position);
    isPlaying = playing;
    position = newPosition;

    if (changed)
        repaint();
    return changed;
}

void SEQPlayhead::paint (juce::Graphics& g)
{
    if (! isPlaying)
        return;
    // The bar starts at the left inset and grows in proportion to position. With width 1000, inset
    // 10 and position 0.25 it is (1000 - 20) * 0.25 = 245 wide from x 10. jlimit keeps it within
    // the insets.
    const float inset = (float) Layout::PatternWindow::playBarInset;
    g.setColour (juce::Colour (playBarColour));
    g.fillRect (inset, 0.0f, ((float) getWidth() - 2.0f * inset) * juce::jlimit (0.0f, 1.0f, position), (float) getHeight());
}

//==============================================================================
Sequencer::Sequencer (ZQSequencer& seq, int slot, SequencerCallbacks* editorCallbacks, juce::Component* view)
{
    // Canvas press and hold flags start cleared, so no gesture is taken as already under way.
    pattern.loadImages();
    pattern.mouseState = 0;
    pattern.isHoldingEvent = pattern.deleteArmed = pattern.altModeActive = pattern.deleteOnRelease = false;
    pattern.sequencer = &seq;
    // A press is judged by the keys held at it, which the tick may not have read yet.
    pattern.onPressKeys = [this] (const juce::ModifierKeys& keys) { applyHeldKeys (keys); };

    playhead.isPlaying = false;
    playhead.sequencer = &seq;

    callbacks = editorCallbacks;
    slotIndex = slot;
    hostView = view;
    cmdDown = shiftDown = false;
    sequencer = &seq;

    // The header needs the host page for its popups and this window as delegate before
    // syncValuesWithDSP sets its controls.
    header.setUp (view, this);

    addAndMakeVisible (header);
    addAndMakeVisible (pattern);
    addAndMakeVisible (playhead);

    syncValuesWithDSP();
}

Sequencer::~Sequencer() = default;

void Sequencer::resized()
{
    // All three children take their rectangles from the layout tables for the current size, so
    // desktop and compact designs differ only there.
    const int w = getWidth(), h = getHeight();
    header.setBounds (toJuce (Layout::PatternWindow::toolbar (w, h)));
    playhead.setBounds (toJuce (Layout::PatternWindow::playBar (w, h)));
    pattern.setBounds (toJuce (Layout::PatternWindow::canvas (w, h)));
}

void Sequencer::syncValuesWithDSP()
{
    auto& view = sequencer->viewState;
    const int length = sequencer->getLength();
    // Stored values are clamped before use, so a preset or project with an out-of-range mode or
    // snap index still gives valid tab and list indices.
    const int editMode = CanvasGeometry::clampMode (view.editMode.load());
    const int editModeAlt = CanvasGeometry::clampMode (view.editModeAlt.load());
    const int snapIndex = CanvasGeometry::clampSnapIndex (view.snapIndex.load());
    const bool snapOn = view.snapOn.load() != 0;
    const bool horiz = view.dragModeHoriz.load() != 0;
    const bool vert = view.dragModeVert.load() != 0;

    // The stepper index is the length minus one: 4 beats selects index 3.
    header.lengthStepper.setIndex (length - 1);
    header.tabs.setActiveTab (editMode);
    header.tabs.setSecondaryTab (editModeAlt);
    header.snapList.setItemIndex (snapIndex);

    // The switch states are assigned as fields, so each switch is repainted by the loop below.
    header.magnetSwitch.state = snapOn;
    header.leftRightSwitch.state = horiz;
    header.upDownSwitch.state = vert;
    for (auto* s : { &header.magnetSwitch, &header.leftRightSwitch, &header.upDownSwitch })
        s->repaint();

    pattern.length = length;
    pattern.snapIndex = snapIndex;
    pattern.editMode = editMode;
    pattern.editModeAlt = editModeAlt;
    pattern.instrumentNote = noteOfInstrument (view.instrument.load());
    pattern.snapOn = snapOn;
    // snapActive starts equal to snapOn; only a held snap-off key separates them.
    pattern.snapActive = snapOn;
    pattern.dragModeHoriz = horiz;
    pattern.dragModeVert = vert;

    // A snap-off key still held is applied again by the next tick.
    shiftDown = false;
}

//==============================================================================
void Sequencer::instrumentChange (int instrument)
{
    // Every event in the slot is moved to the new instrument's note first; the view state and the
    // canvas copy then take the same instrument and note.
    const int i = CanvasGeometry::clampInstrument (instrument);
    const int note = noteOfInstrument (i);
    sequencer->setMidiNoteForAllEvents (note);
    sequencer->viewState.instrument = i;
    pattern.instrumentNote = note;
}

void Sequencer::snapChange (int index)
{
    const int i = CanvasGeometry::clampSnapIndex (index);
    pattern.snapIndex = i;
    pattern.repaint();
    sequencer->viewState.snapIndex = i;
}

void Sequencer::lengthChange (int beats)
{
    // Unlike the other changes, the length is written to the sequencer itself rather than its view
    // state.
    const int n = CanvasGeometry::clampLength (beats);
    pattern.length = n;
    sequencer->length = n;
    pattern.repaint();
}

void Sequencer::editModeChange (int mode)
{
    const int m = CanvasGeometry::clampMode (mode);
    pattern.editMode = m;
    pattern.repaint();
    sequencer->viewState.editMode = m;
}

void Sequencer::editModeAltChange (int mode)
{
    const int m = CanvasGeometry::clampMode (mode);
    pattern.editModeAlt = m;
    pattern.repaint();
    sequencer->viewState.editModeAlt = m;
}

void Sequencer::dragModeHorizChanged (bool on)
{
    pattern.dragModeHoriz = on;
    sequencer->viewState.dragModeHoriz = on ? 1 : 0;
}

void Sequencer::dragModeVertChanged (bool on)
{
    pattern.dragModeVert = on;
    sequencer->viewState.dragModeVert = on ? 1 : 0;
}

void Sequencer::snapModeChanged (bool on)
{
    // Both flags follow the switch. applyHeldKeys suspends snapping only while snapOn is true.
    pattern.snapActive = on;
    pattern.snapOn = on;
    sequencer->viewState.snapOn = on ? 1 : 0;
}

void Sequencer::closeButtonClick()
{
    // Requests that leave the window go to the editor keyed by slotIndex; without callbacks they
    // are dropped.
    if (callbacks != nullptr)
        callbacks->closeEditor (slotIndex);
}

void Sequencer::categoryAndPresetChange (int category, int index)
{
    if (callbacks != nullptr)
        callbacks->slotPresetChangeFromSequencer (slotIndex, category, index);
}

void Sequencer::loadSlot()
{
    if (callbacks != nullptr)
        callbacks->loadSlotFromSequencer (slotIndex);
}

void Sequencer::saveSlot()
{
    if (callbacks != nullptr)
        callbacks->saveSlotFromSequencer (slotIndex);
}

void Sequencer::newDocument()
{
    if (callbacks != nullptr)
        callbacks->newDocumentFromSequencer (slotIndex);
}

//==============================================================================
float Sequencer::playPosition (double beatPosition, int length, double bpm) noexcept
{
    // Adding len before fmod keeps small set-backs from going negative. At 120 bpm the bar is set
    // back 2 * 0.1837 = 0.367 beats, so beat 0.2 of a 4-beat pattern gives fmod (3.833, 4) =
    // 3.833, a fraction of about 0.958.
    const double len = (double) CanvasGeometry::clampLength (length);
    double p = std::fmod (beatPosition + len - bpm / 60.0 * lookAheadSeconds, len);
    // A non-finite position or tempo puts the bar at the start.
    if (! std::isfinite (p))
        return 0.0f;
    // At tempi where the look-ahead exceeds the pattern the remainder is negative.
    if (p < 0.0)
        p += len;
    const float f = (float) (p / len);
    // The float cast can round a value just under 1 up to exactly 1, which is sent to 0.
    return f >= 0.0f && f < 1.0f ? f : 0.0f;
}

void Sequencer::tick (bool readHeldKeys)
{
    // Without readHeldKeys an empty key set is applied, which ends alternate mode and any snap
    // suspension.
    applyHeldKeys (readHeldKeys ? Gestures::heldKeySource().heldKeys() : juce::ModifierKeys());
    followEngine();
}

void Sequencer::applyHeldKeys (const juce::ModifierKeys& keys)
{
    // Canvas and header repaint only when alternate mode flips, not on every tick.
    const bool alternate = Gestures::isAlternateMode (keys);
    if (alternate != cmdDown)
    {
        cmdDown = alternate;
        pattern.altModeActive = alternate;
        pattern.repaint();
        header.repaint();
    }

    const bool snapOff = Gestures::isSnapSuspended (keys);
    // The snap-off key acts only while snap is switched on. While it is held, the magnet switch
    // shows snapping suspended. With snap switched off, both snapActive and the switch are left
    // alone.
    if (snapOff != shiftDown && pattern.snapOn)
    {
        shiftDown = snapOff;
        pattern.snapActive = ! snapOff;
        header.magnetSwitch.state = ! snapOff;
        header.magnetSwitch.repaint();
        pattern.repaint();
    }
}

void Sequencer::followEngine()
{
    // Reads the engine's state and lets the play bar decide whether to repaint.
    playhead.follow (sequencer->isPlaying.load() != 0,
                     playPosition (sequencer->beatPosition.load(), sequencer->getLength(), (double) sequencer->bpm.load()));
}
