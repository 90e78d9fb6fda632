// A pad's small picture of its slot's pattern: one two-pixel mark per event, placed by time and as
// bright as the event is loud, a yellow playhead while the slot plays and a yellow outline under
// the pointer. A click opens the slot's pattern editor (through the delegate).
#pragma once

#include "PaintColours.h"

#include <juce_gui_basics/juce_gui_basics.h>

class ZQSequencer;

class SeqRep : public juce::Component
{
public:
    struct Delegate
    {
        virtual ~Delegate() = default;
        virtual void seqRepClick() = 0;
    };

    // Marks kept at most; a pattern with more events shows its first ones in beat order.
    static constexpr int maxMarks = 1024;

    // Seconds by which the engine's published position runs ahead of what is heard.
    static constexpr double engineLookAheadSeconds = 0.1837;

    SeqRep();

    // Rebuilds the marks from the slot's events, holding the slot's edit mutex so that a state
    // restore on another thread cannot free the events underneath. Events of beats at or beyond
    // the length are not shown; a length below 1 shows none. Repaints.
    void rebuild (const ZQSequencer& sequencer);

    // Follows the engine's play position (16 ms tick). Returns true when it asked for a repaint:
    // while playing when the playhead moved to another pixel column, once when playing starts or
    // stops.
    bool followPlayhead (const ZQSequencer& sequencer);

    // The column the playhead is drawn in, -1 when none is drawn.
    int playheadColumn() const noexcept;

    // The playhead's place, 0 to 1 of the pattern, for the engine values given. The published
    // position runs ahead of what is heard; the difference is taken back and wrapped into the
    // pattern, whatever the tempo.
    static float playheadPlace (double beatPosition, float bpm, int length) noexcept;

    // The opacity of a mark for a velocity (1..127 gives 0.2..1).
    static float markOpacity (float velocity) noexcept;

    void paint (juce::Graphics&) override;
    void mouseEnter (const juce::MouseEvent&) override;
    void mouseExit (const juce::MouseEvent&) override;
    void mouseDown (const juce::MouseEvent&) override;
    void mouseUp (const juce::MouseEvent&) override;

    Delegate* delegate = nullptr;

    float eventPositions[maxMarks] {};   // fraction 0..1 of the pattern length
    float eventOpacities[maxMarks] {};   // 0.2..1
    float playPosition = 0.0f;           // fraction of the pattern length, 0..1
    bool playing = false;
    bool hover = false;
    float playStep = 0.0f;               // last observed advance per tick; never negative
    int eventCount = 0;
    int drawnColumn = -1;                // playheadColumn() at the last repaint it asked for

    static constexpr juce::uint32 playheadColour = PaintColours::accent;
    static constexpr juce::uint32 hoverColour = PaintColours::thumbnailHover;
    static constexpr juce::uint32 markColour = PaintColours::thumbnailMark;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (SeqRep)
};
