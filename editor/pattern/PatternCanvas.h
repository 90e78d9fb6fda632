// The editing canvas of a slot's pattern editor: the events of the slot's sequencer as bars over a
// beat grid, one property at a time (the edit mode), edited in place with the mouse.
//
// Gestures (the keys and buttons behind each role are in Gestures.h): a press on an empty place
// creates an event and holds it, a press on an event holds it; a drag edits the held event's value
// (vertical editing on), moves it in time (horizontal dragging on) or, with vertical editing on and
// horizontal dragging off, sweeps the pointer's value across the events it passes; the reset role
// and a double click write the default; the wheel steps the value; the right button, a click in the
// strip above the grid, or a drag more than a tenth of the grid height below it deletes.
//
// Safety against a state load (host restore, preset, slot file) during a gesture: a held event is
// named by beat and full 64-bit id, and the gesture remembers the sequencer's replacement count from
// its press. Ids start again at 0 in a replaced pattern, so once the count has moved the gesture is
// dropped and touches nothing until the next press. Every walk of the event lists (painting, hit
// tests, gestures) holds the sequencer's edit mutex, which a state load also takes, and every change
// goes through the sequencer's own operations.
#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <cstdint>
#include <functional>

#include "pattern/CanvasGeometry.h"
#include "ZQSequencer.h"

class SEQPattern : public juce::Component
{
public:
    SEQPattern();
    ~SEQPattern() override;

    void mouseMove (const juce::MouseEvent&) override;
    void mouseExit (const juce::MouseEvent&) override;
    void mouseDown (const juce::MouseEvent&) override;
    void mouseDrag (const juce::MouseEvent&) override;
    void mouseUp (const juce::MouseEvent&) override;
    void mouseDoubleClick (const juce::MouseEvent&) override;
    void mouseWheelMove (const juce::MouseEvent&, const juce::MouseWheelDetails&) override;
    void paint (juce::Graphics&) override;
    void resized() override;

    // The event nearest to x (beats below the length only); true when it lies within the tolerance.
    bool getNearestEvent (float x, std::uint64_t& eventId, int& beat, float tolerance) const;

    // Fetches the canvas pictures by name (the window calls it once it is built).
    void loadImages();

    // The copies below as one geometry, and the edit mode in force now.
    CanvasGeometry geometry() const noexcept;
    int effectiveEditMode() const noexcept;

    //==========================================================================
    // Gesture state.
    int mouseState = 0;                 // 0 pointer left, 1 moved over the canvas, 2 dragging
    std::uint64_t heldEventId = 0;      // with heldBeat, the held or armed event
    int heldBeat = -1;
    float heldPosition = 0.0f;          // beats from the pattern start; moves accumulate unbounded
    bool isHoldingEvent = false;
    bool deleteArmed = false;
    bool deleteOnRelease = false;
    juce::Point<float> mousePosition;

    // Copies the window keeps in step with the slot's view state; the canvas never writes them.
    bool dragModeHoriz = false;
    bool dragModeVert = true;
    bool snapActive = true;             // snapOn and the snap-off key not held
    bool snapOn = true;
    bool altModeActive = false;         // the alternate-mode key is held
    int length = 4;
    int snapIndex = 3;
    int editMode = editModeVelocity;
    int editModeAlt = editModeDuration;
    int instrumentNote = 1;

    juce::Image eventIndicatorImages[numEditModes];
    juce::Image editModeColourImages[numEditModes];
    juce::Image multipleNotesImage;
    juce::Image deleteNoteImage;

    ZQSequencer* sequencer = nullptr;   // the slot's; not owned
    juce::Rectangle<float> gridBounds;

    // Told the keys held at each press before the press acts, so that the window's copies above
    // follow them even where the tick has not seen them yet.
    std::function<void (const juce::ModifierKeys&)> onPressKeys;

private:
    int instrumentIndex() const noexcept;
    CanvasGeometry::Hit nearest (float x) const noexcept;

    // Starts a gesture on a press; false (and the gesture dropped) once the pattern was replaced.
    void beginGesture() noexcept;
    bool gestureIsCurrent() noexcept;

    bool resetEvent (int beat, std::uint64_t id);
    void hold (int beat, std::uint64_t id, float position);
    void arm (int beat, std::uint64_t id);

    std::uint64_t gestureReplacementCount = 0;
    bool gestureDropped = true;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (SEQPattern)
};
