// One slot's eleven parameter values and its pattern as bytes: the ".tizzoslot" files the user saves
// and loads, and the embedded factory and empty patterns. Little-endian, no magic, no version:
//
//   0    11 x f32   Pan, Gain, Filter, Reverb, Fade In, Fade Out, Pitch, Duration, Delay, Humanize,
//                   Shuffle (normalised 0..1)
//   44   60 bytes   the sequencer header (view state, length, shuffle mode, humanize amounts, sync mode)
//   104  32 x n     the events, beat by beat, each beat in its insertion order
//
// Bytes 44 to the end are exactly the sequencer's own state block, checked by the sequencer's own
// rule. The reader checks the whole file before it takes anything from it and refuses a bad file
// whole; the writer writes field by field, so the layout does not depend on the compiler's record
// layout.
#pragma once

#include <juce_core/juce_core.h>

#include <array>
#include <cstddef>
#include <cstdint>
#include <vector>

struct SlotPattern
{
    static constexpr int numParameters = 11;
    static constexpr int numHumanizeAmounts = 6;
    static constexpr int maxBeats = 16;

    static constexpr size_t parameterBytes = 44;
    static constexpr size_t sequencerHeaderBytes = 60;
    static constexpr size_t headerBytes = parameterBytes + sequencerHeaderBytes; // 104
    static constexpr size_t eventBytes = 32;

    // The sequencer's own cap (its editing never grows a pattern past it), so whatever a slot holds
    // can be saved and loaded again; a file with more events is refused.
    static constexpr size_t maxEvents = 2048;
    // Bytes after the last whole record are ignored, as the sequencer does, so up to 31 may follow.
    static constexpr size_t maxBytes = headerBytes + eventBytes * maxEvents + (eventBytes - 1);

    static constexpr size_t sizeForEvents (size_t numEvents) noexcept { return headerBytes + eventBytes * numEvents; }

    // Ranges the format gives the stored values: the editor and the factory patterns keep to them.
    // The reader accepts what the sequencer's reader accepts (ZQSequencer::validateState), which is
    // wider, so that whatever a slot holds (a host may have restored it) saves and loads again.
    static constexpr int32_t minNote = 1, maxNote = 8;
    static constexpr float minVelocity = 1.0f, maxVelocity = 127.0f;
    static constexpr float minPitch = 0.1f, maxPitch = 1.9999f;
    static constexpr float minDuration = 0.2f, maxDuration = 8.0f;
    static constexpr float minGain = 0.0f, maxGain = 1.0f;

    struct Event
    {
        int32_t beat = 0;         // 0..15
        float time = 0.0f;        // position inside the beat, 0 <= time < 1
        int32_t note = 1;         // sampler note of the instrument: instrument + 1
        float velocity = 103.0f;  // 1..127
        int32_t sampleOffset = 0; // means nothing in a stored pattern; kept only so bytes round-trip
        float pitch = 1.0f;       // playback rate 0.1..1.9999
        float duration = 0.2f;    // envelope exponent 0.2..8
        float gain = 0.75f;       // 0..1

        bool operator== (const Event& o) const noexcept;
        bool operator!= (const Event& o) const noexcept { return ! (*this == o); }
    };

    // The slot parameter defaults; the empty pattern carries them.
    static const std::array<float, numParameters> defaultParameters;
    static const std::array<float, numHumanizeAmounts> defaultHumanizeAmounts;

    std::array<float, numParameters> parameters = defaultParameters;

    // View state of the pattern editor.
    uint8_t snapOn = 1;
    int32_t editMode = 0;    // 0 velocity, 1 duration, 2 pitch, 3 gain
    int32_t editModeAlt = 1; // 0..3
    int32_t instrument = 0;  // 0..7
    int32_t snapIndex = 3;   // 0..7
    uint8_t dragModeHoriz = 0;
    uint8_t dragModeVert = 1;

    int32_t length = 4;      // beats, 1..16
    int32_t shuffleMode = 1; // 0 = 1/8, 1 = 1/16
    std::array<float, numHumanizeAmounts> humanizeAmounts = defaultHumanizeAmounts;
    int32_t syncMode = 1;    // 0 none, 1 beat, 2 timeline

    // Written beat by beat in this order; events in beats at or beyond length are not written.
    std::vector<Event> events;

    // True when the bytes are a complete slot pattern: eleven parameters within 0..1 and a sequencer
    // state the sequencer accepts. Never reads outside [data, data + size).
    static bool isValid (const void* data, size_t size) noexcept;

    // The same checks for a sequencer state block alone (the bytes from offset 44 of a slot pattern).
    static bool isValidSequencerState (const void* data, size_t size) noexcept;

    // Replaces this pattern by the one in the bytes. A bad file is refused whole: false, nothing changed.
    bool readFrom (const void* data, size_t size);

    // The whole file: parameters, header and the events of the beats below length.
    juce::MemoryBlock toMemoryBlock() const;

    // Appends the sequencer state (header and events, the bytes from offset 44) to the block.
    void appendSequencerState (juce::MemoryBlock& destination) const;

    // Number of events the writer writes (those in beats below length).
    size_t numWrittenEvents() const noexcept;

    bool operator== (const SlotPattern& o) const noexcept;
    bool operator!= (const SlotPattern& o) const noexcept { return ! (*this == o); }
};
