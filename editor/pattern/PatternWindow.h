// A slot's pattern editor window: the toolbar, the canvas and the play bar over one slot's
// sequencer. It answers the toolbar by storing the slot's view state (which travels with presets,
// projects and slot files) and the canvas's copies, passes pattern file and factory pattern requests
// to the editor, brings toolbar and canvas in line with the stored view state, and on every editor
// tick reads the held keys (alternate mode, snap off) and the slot's play position.
//
// The editor builds twelve, one per slot:
//   - construct each with its slot's sequencer, the slot number, the editor as SequencerCallbacks and
//     the editor's slot page (which hosts the popups and is where the window is shown);
//   - give every window the same bounds (1024 x 320 desktop, 743 x 319 compact, at the artwork
//     origin), shown or not;
//   - call tick() for all twelve from the 16 ms timer, syncValuesWithDSP() after a state pull or a
//     slot pattern load, and instrumentChange() when the slot's instrument is chosen elsewhere.
#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include "pattern/PatternCanvas.h"
#include "pattern/PatternHeader.h"
#include "ZQSequencer.h"

// What the window asks of the editor that owns it.
struct SequencerCallbacks
{
    virtual ~SequencerCallbacks() = default;
    virtual void sequencerIsClosed (int slot) = 0;
    virtual void closeEditor (int slot) = 0;
    virtual void slotPresetChangeFromSequencer (int slot, int category, int index) = 0;
    virtual void loadSlotFromSequencer (int slot) = 0;
    virtual void saveSlotFromSequencer (int slot) = 0;
    virtual void newDocumentFromSequencer (int slot) = 0;
};

// The play position as a bar growing from the grid's left edge while the slot plays.
class SEQPlayhead : public juce::Component
{
public:
    SEQPlayhead() = default;
    ~SEQPlayhead() override;

    void paint (juce::Graphics&) override;
    void resized() override {}

    // Takes the engine's state; repaints only when the bar moved, appeared or went (true then).
    bool follow (bool playing, float newPosition);

    float position = 0.0f;   // fraction of the pattern, 0 <= position < 1
    bool isPlaying = false;
    ZQSequencer* sequencer = nullptr;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (SEQPlayhead)
};

class Sequencer : public juce::Component, public SEQHeader::Delegate
{
public:
    // The engine runs this far (seconds) ahead of what is heard; the bar is set back by as much.
    static constexpr double lookAheadSeconds = (double) 0.1837f;

    Sequencer (ZQSequencer& sequencer, int slotIndex, SequencerCallbacks* callbacks, juce::Component* hostView);
    ~Sequencer() override;

    void paint (juce::Graphics&) override {}
    void resized() override;

    // SEQHeader::Delegate
    void instrumentChange (int instrument) override;
    void snapChange (int snapIndex) override;
    void lengthChange (int beats) override;
    void editModeChange (int mode) override;
    void editModeAltChange (int mode) override;
    void dragModeHorizChanged (bool on) override;
    void dragModeVertChanged (bool on) override;
    void snapModeChanged (bool on) override;
    void closeButtonClick() override;
    void categoryAndPresetChange (int category, int index) override;
    void loadSlot() override;
    void saveSlot() override;
    void newDocument() override;

    // Every 16 ms: held keys and play position. Without readHeldKeys no key counts as held (on
    // X11 each read of the keys is a round trip to the server).
    void tick (bool readHeldKeys);
    // The alternate mode and the snap-off key from the keys held now (a tick's read, or a press's).
    void applyHeldKeys (const juce::ModifierKeys& keys);
    // The play position alone, for a window about to show.
    void followEngine();
    // Toolbar and canvas from the slot's stored view state (the caller repaints).
    void syncValuesWithDSP();

    // The play bar's fraction for a position, length and tempo, wrapped into 0..1.
    static float playPosition (double beatPosition, int length, double bpm) noexcept;

    SequencerCallbacks* callbacks = nullptr;
    int slotIndex = 0;
    juce::Component* hostView = nullptr;
    bool cmdDown = false;
    bool shiftDown = false;
    ZQSequencer* sequencer = nullptr;
    SEQHeader header;
    SEQPattern pattern;
    SEQPlayhead playhead;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (Sequencer)
};
