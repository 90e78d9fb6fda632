// The slot voice: plays one pattern slot. It keeps the slot clock, takes the pattern events of
// each render call's window from the slot's sequencer, schedules them as hits of the slot's
// sampler a fixed look-ahead in advance (so that a hit can be moved earlier by its onset, by
// humanize or by the slot's Delay and still start on time), filters and fades the slot's signal
// and raises its peak.
//
// The clock and its promise: every pattern event starts exactly one hit, at its sample.
// - `heard` is the pattern position heard at the next call's first sample and `windowEnd` the
//   position up to which events are scheduled; each call extracts exactly [windowEnd, newEnd), so
//   consecutive windows join without gap or overlap whatever the call sizes are.
// - Synced to a playing host, `heard` follows the host position; a tempo change only stretches the
//   next window, so the events of the look-ahead are neither dropped nor repeated. A real jump
//   (loop, relocation, start of playback away from the slot's position) cancels the hits not yet
//   started and schedules anew from the host position.
// - Scheduled hits wait in the voice until the render call that contains their first sample; only
//   then do they reach the sampler. That is what makes a jump cancellable.
// All of it runs on the audio thread; the atomics are for readers on other threads.
#pragma once

#include "ShakerSynth.h"

#include <array>
#include <atomic>
#include <cstdint>
#include <limits>
#include <memory>

// The voice base of the pattern players; adds nothing of its own.
class SequencerVoice : public juce::SynthesiserVoice
{
};

class ShakerVoice : public SequencerVoice
{
public:
    static constexpr double lookAheadSeconds = 0.18369999527931213;

    // A host position further than this from where the slot expects to be is a jump.
    static constexpr double jumpToleranceBeats = 1.0 / 64.0;

    // Room for every event of a pattern in one extraction, and for the hits of the look-ahead.
    static constexpr int extractionCapacity = ZQSequencer::maxEvents;
    static constexpr int pendingCapacity = 2048;

    ShakerVoice (ShakerSynth* owner, int voiceIndex);
    ~ShakerVoice() override;

    //==============================================================================
    bool canPlaySound (juce::SynthesiserSound*) override;
    void startNote (int midiNoteNumber, float velocity, juce::SynthesiserSound*, int pitchWheel) override;
    void stopNote (float velocity, bool allowTailOff) override;
    void pitchWheelMoved (int) override {}
    void controllerMoved (int, int) override {}
    void renderNextBlock (juce::AudioBuffer<float>& outputBuffer, int startSample, int numSamples) override;
    using SequencerVoice::renderNextBlock;
    void setCurrentPlaybackSampleRate (double newRate) override;

    // What renderNextBlock does for each voice in turn, with the slot filters of the voices run side
    // by side: every output and send sample receives the voices' values in the same order and with
    // the same arithmetic as rendering the voices one after the other.
    static void renderTogether (ShakerVoice* const* voices, int count, juce::AudioBuffer<float>& outputBuffer,
                                int startSample, int numSamples);

    int getIndex() const noexcept { return index; }

    // Schedules the hits of events[0..count-1], whose sample offsets count from the start of the
    // extraction window; lookAhead is the window start's distance in samples from the first sample
    // of the current render call (0 at a fresh start, the look-ahead in steady playback).
    void pushToSampler (const ZQSequencer::EventData* events, int count, int lookAhead) noexcept;

    // Stops the slot's samples and drops the hits not yet started; a running slot schedules its
    // pattern again from the position heard now. Audio thread.
    void silence() noexcept;

    //==============================================================================
    // The pattern position (0 .. length) that a slot takes from the host position p for its sync
    // mode. Mode 1 aligns the pattern's beat 0 with the whole host beat nearest to alignmentPpq
    // (the position at the slot's start); mode 0 gives 0; any other mode follows the timeline.
    static double slotStartPosition (double p, int length, int syncMode, double alignmentPpq) noexcept;

    // The two steps of slotStartPosition: the whole beat of the pattern (0 .. n-1) that sync mode 1
    // aligns with beat 0, and the position for the pattern length n and that beat.
    static double alignmentBeat (double alignmentPpq, double n) noexcept;
    static double positionInPattern (double p, double n, int syncMode, double alignment) noexcept;

    // trunc(rate x look-ahead).
    static int lookAheadSamples (double rate) noexcept;

    // The slot's low-pass: one biquad of the four (dry left and right, send left and right).
    struct Biquad
    {
        float b0 = 0.0f, b1 = 0.0f, b2 = 0.0f, a1 = 0.0f, a2 = 0.0f;
        float s1 = 0.0f, s2 = 0.0f;
        bool active = false;

        void clear() noexcept { s1 = s2 = 0.0f; }
        float process (float x) noexcept;
    };

    // Coefficients of the slot filter for Filter value f (0..1) at the rate.
    static Biquad makeLowPass (float filter, double rate) noexcept;

    //==============================================================================
    // State, readable from any thread.
    bool isSlotRunning() const noexcept { return isRunning.load (std::memory_order_relaxed) != 0; }
    int getFadeState() const noexcept { return fadeState.load (std::memory_order_relaxed); }
    double getFadeLevel() const noexcept { return fadeLevel.load (std::memory_order_relaxed); }
    int getNumPendingHits() const noexcept { return numPendingPublished.load (std::memory_order_relaxed); }

    std::array<Biquad, 4> filters;
    ShakerSynth* const synth;
    std::atomic<std::uint8_t> isRunning { 0 };
    std::atomic<std::int32_t> slot { 0 };
    const std::int32_t index;
    std::atomic<double> startPpqPosition { 0.0 };
    std::atomic<double> fadeInTime { 0.0 };
    std::atomic<double> fadeOutTime { 0.0 };
    std::atomic<double> fadeLevel { 0.0 };
    std::atomic<double> sampleRate { 44100.0 };
    std::atomic<std::int32_t> fadeState { 0 };   // 0 idle, 1 fading in or holding, 2 fading out

private:
    struct PendingHit
    {
        juce::int64 due = 0;
        const ZQSample* variation = nullptr;
        int note = 0;
        int velocity = 0;
        float pitch = 1.0f;
        float duration = 1.0f;
        float gain = 0.0f;
        ZQSequencer::EventData event;
        int counterBefore = 0;      // the note's variation choice state before this hit's choice
        int lastChoiceBefore = 0;
    };

    // A chunk (at most the sampler's block size) is rendered in three steps: beginChunk schedules
    // and renders the sampler, works out the fade and lays out the filter inputs; runFilters runs
    // the four biquads of one or more voices; finishChunk adds the result to the outputs, raises
    // the peaks and ends a slot whose fade-out finished.
    void beginChunk (juce::AudioBuffer<float>& out, int start, int numSamples);
    static void runFilters (ShakerVoice* const* voices, int count, int numSamples) noexcept;
    void finishChunk() noexcept;
    void advanceFade (int numSamples) noexcept;
    void layOutFilterInputs() noexcept;
    bool filtersAtRest() const noexcept;
    void advanceClock (int numSamples, int positionInBlock);
    // The steps of advanceClock: where a newly started slot begins, how a running one follows the
    // host (tempo, length changes, sync and jumps), and the extraction of the next window.
    void startAtNote (int positionInBlock, int length) noexcept;
    void followHost (int positionInBlock, int length) noexcept;
    void scheduleAhead (int numSamples, int length);
    void extractWindow (double from, double to);
    void dispatchDueHits (int numSamples) noexcept;
    void startHit (const PendingHit& hit, juce::int64 offset) noexcept;
    void restartWindowAt (double position) noexcept;
    void cancelPendingHits() noexcept;
    int lastSampleOfFadeOut (int numSamples) const noexcept;
    void alignVariationSequence (double startPosition) noexcept;
    void setTempo (double bpm) noexcept;
    void stopSlot() noexcept;

    ZQSequencer& sequencer() const noexcept;
    ZQSampler& sampler() const noexcept;

    // Audio-thread clock state.
    bool pendingStart = false;
    bool windowContinues = false;
    int lastLength = 0;
    int lookAhead = 8101;
    double heard = 0.0;
    double windowEnd = 0.0;
    double beatsPerSample = 0.0;
    double samplesPerBeat = 0.0;
    juce::int64 callStart = 0;

    // What the last tempo, alignment and filter design were made from, and the results: each is
    // worked out anew only when what it depends on changed.
    struct Tempo
    {
        float bpm = std::numeric_limits<float>::quiet_NaN();
        float rate = std::numeric_limits<float>::quiet_NaN();
        double beatsPerSample = 0.0;
        double samplesPerBeat = 0.0;
    };
    Tempo tempo;

    struct Alignment
    {
        double ppq = std::numeric_limits<double>::quiet_NaN();
        int length = 0;
        double beat = 0.0;
    };
    Alignment alignment;

    struct LowPassDesign
    {
        float filter = std::numeric_limits<float>::quiet_NaN();
        double rate = std::numeric_limits<double>::quiet_NaN();
        Biquad design;
    };
    LowPassDesign lowPass;

    std::array<ZQSequencer::EventData, extractionCapacity> extracted {};
    std::array<PendingHit, pendingCapacity> pending {};
    int numPending = 0;
    juce::int64 earliestDue = std::numeric_limits<juce::int64>::max();   // of the pending hits
    std::atomic<int> numPendingPublished { 0 };

    // The chunk between beginChunk and finishChunk.
    struct Chunk
    {
        float* outL = nullptr;
        float* outR = nullptr;
        float* targetL = nullptr;
        float* targetR = nullptr;
        int length = 0;       // samples rendered: up to and including the one a fade-out ends on
        bool ended = false;
        bool silent = false;  // no sampler voice and filters at rest: the slot adds nothing
        float gain = 0.0f;
        double level = 0.0;   // fade level and state after the chunk
        int state = 0;
    };
    Chunk chunk;

    // Per sample of the chunk: the fade weight (level squared), and the four filter lanes (dry
    // left, dry right, send left, send right; 16-byte aligned), inputs before runFilters and
    // outputs after it. Written before they are read, so left uninitialised.
    std::unique_ptr<float[]> weights;
    std::unique_ptr<float[]> laneStorage;
    float* lanes = nullptr;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ShakerVoice)
};
