#pragma once

// One pattern slot: up to 16 beats of time-sorted events, the slot's pattern
// settings, the pattern editor's view state, the clock fields the slot voice
// keeps up to date, and the extraction of the events of a window of beats.
//
// Threads
// - Audio thread: fillEventBuffer, countEventsBefore, humanize, nextRandom,
//   resetWindowContinuity. It takes only the spin lock `lock`, never allocates
//   and never frees.
// - Every other thread (editor, state writer and reader, slot files) holds the
//   slot's non-real-time edit mutex (editMutex / lockForEditing) whenever it
//   reads or writes the event lists. The editing operations below take it
//   themselves; it is recursive, so a caller may hold it around several of
//   them (for example while painting and hit testing, or around a walk of
//   `beats`). Structural changes also take the spin lock, only for the pointer
//   changes; nodes are allocated and freed outside the spin lock.
// - Settings, clock fields and the view state are relaxed-order atomics.
//
// Saved form (getState / setState), little-endian, no magic, no version:
//   60-byte header
//     0  u8   snapOn           1 3 reserved (zero)
//     4  i32  editMode         8  i32 editModeAlt
//     12 i32  instrument       16 i32 snapIndex
//     20 u8   dragModeHoriz    21 u8  dragModeVert   22 2 reserved (zero)
//     24 i32  length           28 i32 shuffleMode
//     32 6xf32 humanizeAmounts (Time, Velocity, Gain, Pitch, Duration, Smartness)
//     56 i32  syncMode
//   then one 32-byte record per event:
//     0 i32 beat, 4 f32 time, 8 i32 note, 12 f32 velocity, 16 i32 sampleOffset,
//     20 f32 pitch, 24 f32 duration, 28 f32 gain
// Records come beat by beat (0 .. length-1), each beat in insertion order.
// A trailing partial record is ignored.
//
// Accepted by the reader (anything else refuses the whole block and leaves the
// sequencer untouched). validateState is the one rule: slot pattern files use it
// too, so every pattern the engine accepts can be saved as a slot and loaded back.
//   size >= 60, at most maxEvents (2048) whole records,
//   snapOn, dragModeHoriz, dragModeVert 0 or 1; editMode, editModeAlt 0..3;
//   instrument 0..7; snapIndex 0..7; length 1..16; the six humanize amounts
//   finite; every record's beat 0..15, note 0..127, time, velocity, pitch,
//   duration and gain finite. shuffleMode and syncMode are taken as they are
//   (unknown shuffle modes mean no shuffle, unknown sync modes act as timeline).
// The cap of 2048 events is 16 beats x 128 and equals the pad thumbnail's
// scratch capacity, so a whole pattern always fits the thumbnail; the editing
// operations refuse to grow a pattern past it, so the writer never produces a
// block that the reader would refuse.

#include <juce_core/juce_core.h>

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <vector>

#include "ZQUtilitiesFastRandomf.h"

struct SequencerViewState
{
    std::atomic<std::uint8_t> snapOn { 1 };
    std::atomic<std::int32_t> editMode { 0 };     // 0 velocity, 1 duration, 2 pitch, 3 gain
    std::atomic<std::int32_t> editModeAlt { 1 };  // edit mode while the modifier key is held
    std::atomic<std::int32_t> instrument { 0 };   // 0..7
    std::atomic<std::int32_t> snapIndex { 3 };    // 0..7, index into the editor's snap divisions
    std::atomic<std::uint8_t> dragModeHoriz { 0 };
    std::atomic<std::uint8_t> dragModeVert { 1 };
};

class ZQSequencer
{
public:
    static constexpr int numBeats = 16;
    static constexpr int eventBufferSize = 256;
    static constexpr int thumbnailCapacity = 2048;
    static constexpr int maxEvents = 2048;             // per pattern, all 16 beats together
    static constexpr std::size_t stateHeaderSize = 60;
    static constexpr std::size_t stateEventSize = 32;

    // Selection tolerance below a window start that does not continue the
    // previous window: the single-precision 0.0001 widened.
    static constexpr double selectionTolerance = static_cast<double> (0.0001f);

    struct EventData
    {
        std::int32_t note = 1;            // sampler note: instrument index + 1
        float velocity = 100.0f;          // 1..127
        std::int32_t sampleOffset = 0;    // meaningful only in extracted copies
        float pitch = 1.0f;               // playback-rate factor 0.1..1.9999
        float duration = 0.2f;            // 0.2..8
        float gain = 1.0f;                // 0..1
    };
    static_assert (sizeof (EventData) == 24, "EventData is stored as 24 bytes");

    struct EventNode
    {
        float time = 0.0f;                // 0 <= time < 1 within its beat
        EventData data;
        std::uint64_t id = 0;             // unique within its beat until the beat is cleared
        EventNode* next = nullptr;
        EventNode* prev = nullptr;
    };

    struct Beat
    {
        Beat() = default;
        ~Beat();
        Beat (const Beat&) = delete;
        Beat& operator= (const Beat&) = delete;

        // Adds an event and links it into the time-sorted list (before every
        // event of equal time). Takes `lock` for the linking only. The caller
        // must hold the sequencer's edit mutex if other threads may edit; the
        // pattern cap is not checked here (ZQSequencer::insertEvent does).
        EventNode* insert (EventData data, float time, juce::SpinLock& lock);

        // Caller holds the edit mutex.
        EventNode* findById (std::uint64_t id) const noexcept;

        std::vector<EventNode*> events;   // insertion order; owns the nodes
        std::uint64_t nextId = 0;
        EventNode* head = nullptr;        // time-sorted list
        std::uint64_t changes = 0;        // counts the changes of the list (under `lock`)

    private:
        friend class ZQSequencer;
        void link (EventNode* node) noexcept;     // no locking
        void unlink (EventNode* node) noexcept;   // no locking
        void freeAll() noexcept;                  // no locking; frees every node
    };

    struct ShuffleWindow
    {
        float center = 0.0f;    // time in the beat where the shift is largest
        float maxShift = 0.0f;  // shift in beats at full shuffle
        float amount = 0.0f;    // the slot's Shuffle value, copied in by extraction
        float width = 0.0f;     // covers center +- width / 2

        // Moves t later inside the window; returns t when outside or when the
        // shifted time would leave the beat.
        float apply (float t) const noexcept;
    };

    struct HumanizedEvent
    {
        float pitch = 1.0f;
        int velocity = 1;
        float duration = 0.2f;
        float gain = 0.0f;
    };

    ZQSequencer();
    ~ZQSequencer();
    ZQSequencer (const ZQSequencer&) = delete;
    ZQSequencer& operator= (const ZQSequencer&) = delete;

    //==========================================================================
    // Editing (message thread / host thread). Each takes the edit mutex.

    // Returns the new event's id, or nothing when the beat is outside 0..15,
    // the time or a value is not finite, the note is outside 0..127, or the
    // pattern already holds maxEvents events.
    std::optional<std::uint64_t> insertEvent (int beat, const EventData& data, float time);

    // Removes and frees the event; false when the beat has no such id.
    bool removeEvent (int beat, std::uint64_t id);

    // Moves an event to another place in one step (the audio thread never sees
    // it twice or not at all); the event gets a new id in its new beat.
    std::optional<std::uint64_t> moveEvent (int beat, std::uint64_t id, int newBeat, float newTime);

    // Replaces the values of one event (value drags and value resets). The
    // stored sampleOffset is kept as given. Same value checks as insertEvent.
    bool setEventData (int beat, std::uint64_t id, const EventData& data);

    bool getEvent (int beat, std::uint64_t id, EventData& data, float& time) const;

    // Sets the note of every event of all 16 beats; notes outside 0..127 are
    // refused.
    bool setMidiNoteForAllEvents (int note);

    // Events in all 16 beats.
    int getNumEvents() const;

    std::recursive_mutex& editMutex() const noexcept { return editMutex_; }
    using EditLock = std::unique_lock<std::recursive_mutex>;
    EditLock lockForEditing() const { return EditLock (editMutex_); }

    //==========================================================================
    // Saved form (any non-audio thread). See the format at the top of the file.

    juce::MemoryBlock getState() const;
    static bool validateState (const void* data, std::size_t size) noexcept;
    bool setState (const void* data, std::size_t size);
    bool setState (const juce::MemoryBlock& block) { return setState (block.getData(), block.getSize()); }

    // How many times the whole pattern has been replaced (every accepted state
    // read). Event ids start again at 0 in a replaced pattern, so an editor
    // gesture that names an event by id compares this count to know that its
    // event is gone. Changes only under the edit mutex.
    std::uint64_t getReplacementCount() const noexcept { return replacements.load (std::memory_order_relaxed); }

    //==========================================================================
    // Audio thread.

    // Fills eventBuffer with the events of the window [from, to) (positions in
    // beats from the pattern start, not wrapped; beat b of the window is pattern
    // beat b modulo length) and returns their number, at most eventBufferSize.
    //
    // A window that continues the previous one - it starts where that one
    // ended (modulo the length, give or take selectionTolerance) or inside it -
    // selects from exactly the previous end, so consecutive blocks never hand
    // out an event twice and never drop one in between. Any other window (a
    // fresh start, a jump of the host position) also takes the events up to
    // selectionTolerance before `from`. When the buffer is full the walk stops;
    // later events of that window are dropped.
    int fillEventBuffer (double from, double to) noexcept;

    // The same into a caller-provided buffer; never writes more than capacity.
    int fillEventBuffer (double from, double to, EventData* out, int capacity) noexcept;

    // Forgets the previous window, so that the next one is treated as a fresh
    // start (the slot voice calls it when it starts a slot anew).
    void resetWindowContinuity() noexcept;

    // Number of events of beats 0 .. length-1, in time order, that lie before
    // `position`, stopping at the first one at or after it; 0 when none lies
    // at or after it.
    int countEventsBefore (double position) noexcept;

    // Draws four values from this slot's generator and computes the played
    // values of an extracted event.
    HumanizedEvent humanize (const EventData& entry, float slotPitch, float slotDuration) noexcept;

    float nextRandom() noexcept { return ZQUtilitiesFastRandomf (humanizeRandom); }

    // The humanize formulas with the four generator values given.
    static HumanizedEvent computeHumanized (const EventData& entry, float slotHumanizeValue,
                                            const float amounts[6], float slotPitch, float slotDuration,
                                            float u1, float u2, float u3, float u4) noexcept;

    // The pattern length held within 1..16 whatever was stored.
    int getLength() const noexcept { return juce::jlimit (1, numBeats, static_cast<int> (length.load (std::memory_order_relaxed))); }

    //==========================================================================
    SequencerViewState viewState;
    juce::SpinLock lock;
    Beat beats[numBeats];

    std::atomic<float> bpm { 120.0f };
    std::atomic<float> sampleRate { 44100.0f };
    std::atomic<std::int32_t> length { 4 };
    std::atomic<double> beatPosition { 0.0 };
    std::atomic<double> beatsPerSample { 2.0 / 44100.0 };
    std::atomic<double> samplesPerBeat { 22050.0 };
    std::atomic<double> lastBeatsPerSample { 0.0 };
    std::atomic<double> windowStart { 0.0 };
    std::atomic<double> windowEnd { 0.0 };

    // Pad thumbnail scratch (editor only).
    std::unique_ptr<float[]> thumbnailPositions;
    std::unique_ptr<float[]> thumbnailVelocities;

    EventData eventBuffer[eventBufferSize] {};    // audio thread only
    ShuffleWindow shuffleWindows[3];              // audio thread only (amount)

    std::atomic<std::uint8_t> isPlaying { 0 };
    std::atomic<std::int32_t> syncMode { 1 };     // 0 none, 1 beat, 2 timeline
    std::atomic<std::int32_t> shuffleMode { 1 };  // 0 = 1/8, 1 = 1/16
    std::atomic<float> slotShuffle { 0.0f };
    std::atomic<float> slotHumanize { 0.0f };
    // Time, Velocity, Gain, Pitch, Duration, Smartness
    std::atomic<float> humanizeAmounts[6] { { 0.8f }, { 0.3f }, { 0.2f }, { 0.0f }, { 0.1f }, { 0.0f } };

    // The slot's humanize generator; stepped on the audio thread only.
    ZQUtilitiesFastRandomState humanizeRandom;

private:
    int getNumEventsLocked() const noexcept;
    static bool isPlayableData (const EventData& data) noexcept;

    mutable std::recursive_mutex editMutex_;
    std::atomic<std::uint64_t> replacements { 0 };

    // Where a window's selection starts (position and first beat to walk) and the window recorded
    // as the previous one (audio thread, under the spin lock).
    struct SelectionStart
    {
        double lo;
        std::int64_t firstBeat;
    };
    SelectionStart selectionStart (double from, double to, std::int64_t b0, int len) noexcept;

    // Previous extraction window (audio thread, under the spin lock).
    bool hasPreviousWindow = false;
    double previousWindowFrom = 0.0;
    double previousWindowTo = 0.0;

    // What the last walk of a window within one beat learned about that beat (audio thread, under
    // the spin lock). Until the list changes, a later window in the beat that starts at or after
    // walkedTo and ends at or before nextAt holds no event: it only draws once per event, which
    // needs no walk. Short render calls make many such windows between two events.
    struct QuietBeat
    {
        bool valid = false;
        std::int64_t beat = 0;            // unwrapped beat number
        int length = 0;
        const EventNode* head = nullptr;
        std::uint64_t changes = 0;
        int count = 0;                    // events in the beat
        double walkedTo = 0.0;            // windows up to here are accounted for
        double nextAt = 0.0;              // the first event position at or after walkedTo
    };
    QuietBeat quiet;
};
