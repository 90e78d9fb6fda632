// The sample player of one pattern slot: chooses a variation of a hit by its note and velocity and
// plays the hits on 64 voices into a stereo scratch buffer and two reverb-send buffers.
// The variations themselves live in the one InstrumentRegistry that all twelve samplers share; a
// sampler keeps only its own choice counters, voices, live parameters and buffers. Everything but
// construction and registry hook-up runs on the audio thread and never allocates.
#pragma once

#include "ZQSamplerVoice.h"

#include <array>
#include <cstdint>
#include <memory>

class InstrumentRegistry;

// Something MIDI can play.
class ZQInstrument
{
public:
    virtual ~ZQInstrument() = default;
    virtual void midiIn (unsigned char status, unsigned char data1, unsigned char data2, int sampleOffset) = 0;
    virtual void trig (int note, int velocity, int sampleOffset) = 0;
};

class ZQSampler final : public ZQInstrument
{
public:
    static constexpr int numNotes = 128;
    static constexpr int numVelocities = 128;
    static constexpr int numVoices = 64;
    static constexpr int maxBlockSize = 16384;

    // Variation choice modes of a note.
    static constexpr int choiceCycleFromLast = 0; // the one after the last pick of that velocity
    static constexpr int choiceRandom = 1;        // random, never the last pick twice (any other value too)
    static constexpr int choiceSequence = 2;      // one running counter shared by all velocities of the note

    using SampleFrame = ZQSampleFrame;
    using PlaybackVoice = ZQSamplerVoice;

    // The per-sampler part of a note's variation table.
    struct NoteState
    {
        int32_t sequenceCounter = 0;
        int32_t choiceMode = choiceRandom;
        std::array<int32_t, numVelocities> lastChoice {};
    };

    explicit ZQSampler (const InstrumentRegistry* registry = nullptr);
    ~ZQSampler() override;

    // The shared variation tables. Set before audio starts; the registry must outlive the sampler.
    void setRegistry (const InstrumentRegistry* r) noexcept { registry = r; }
    const InstrumentRegistry* getRegistry() const noexcept { return registry; }

    //==============================================================================
    // ZQInstrument: a note-on with non-zero velocity triggers a hit; everything else is ignored.
    void midiIn (unsigned char status, unsigned char data1, unsigned char data2, int sampleOffset) override;

    // Chooses a variation for (note, velocity) and plays it.
    void trig (int note, int velocity, int sampleOffset) override;

    // Plays `sample` for the note (with the note's next-hit values); a null sample is chosen as above.
    // sampleOffset > 0 delays the start by that many samples from the first sample of the next render;
    // sampleOffset < 0 starts at once, -sampleOffset frames into the sample. Notes and velocities
    // outside 0..127 are ignored. A 65th simultaneous hit takes over a sounding voice.
    void trig (int note, int velocity, int sampleOffset, const ZQSample* sample);

    // Picks the next variation for (note, velocity) by the note's choice mode and advances the
    // choice counters; null when none is registered (or note or velocity lie outside 0..127).
    const ZQSample* chooseVariation (int note, int velocity) noexcept;

    //==============================================================================
    // Clears the three scratch buffers for numSamples (at most maxBlockSize) and adds every voice in
    // use into them; voices that end are taken out of the list. With no voice in use, buffers that
    // still hold the zeros of an earlier render are left as they are.
    void render (int numSamples) noexcept;

    // Silences every voice at once and restarts the voice search (the slot stopped).
    void stopAllVoices() noexcept;

    // The output rate; a hit advances 44100 / rate x pitch frames per output sample.
    void setSampleRate (float rate) noexcept;
    float getSampleRate() const noexcept { return sampleRate; }

    // True while at least one voice sounds or waits to sound.
    bool hasVoicesInUse() const noexcept { return firstActiveVoice != nullptr; }
    int getNumVoicesInUse() const noexcept;

    // Whoever takes a writable pointer may change the buffers: the next render clears them again.
    const SampleFrame* getMixBuffer() const noexcept { return mixBuffer.get(); }
    SampleFrame* getMixBuffer() noexcept { clearedExtent = 0; return mixBuffer.get(); }
    float* getSendLeft() noexcept { clearedExtent = 0; return sendLeft.get(); }
    float* getSendRight() noexcept { clearedExtent = 0; return sendRight.get(); }
    const float* getSendLeft() const noexcept { return sendLeft.get(); }
    const float* getSendRight() const noexcept { return sendRight.get(); }

    // Per-note choice state; note must lie in 0..127.
    NoteState& getNoteState (int note) noexcept { return noteStates[(size_t) note]; }
    const NoteState& getNoteState (int note) const noexcept { return noteStates[(size_t) note]; }
    void setChoiceMode (int note, int mode) noexcept;

    const PlaybackVoice& getVoice (int index) const noexcept { return voices[(size_t) index]; }
    const PlaybackVoice* getFirstVoiceInUse() const noexcept { return firstActiveVoice; }
    const PlaybackVoice* getLastVoiceInUse() const noexcept { return lastActiveVoice; }
    int getNextVoiceIndex() const noexcept { return nextVoiceIndex; }

    // Seeds the generator of the random choice mode (each sampler has its own; the C library's
    // generator may lock).
    void setRandomSeed (uint32_t seed) noexcept { randomState = seed != 0 ? seed : 0x9E3779B9u; }

    //==============================================================================
    // Live slot values, written by the block render on the audio thread before the synthesiser runs.
    float gain = 0.7f;                                 // slot Gain (normalised)
    float filter = 1.0f;                               // slot Filter (normalised)
    std::array<SampleFrame, numNotes> notePanGains {}; // only entry 0 is used, for every note
    std::array<float, numNotes> noteReverbSend {};     // only entry 0 is used, latched at each trigger

    // Values of the next hit of each note, written by the slot voice right before it triggers.
    std::array<float, numNotes> noteGain {};
    std::array<float, numNotes> notePitch {};
    std::array<float, numNotes> noteDuration {};

private:
    int takeVoice() noexcept;
    void unlinkVoice (PlaybackVoice& v) noexcept;
    void appendVoice (PlaybackVoice& v) noexcept;
    uint32_t nextRandom() noexcept;

    const InstrumentRegistry* registry = nullptr;
    std::array<NoteState, numNotes> noteStates {};
    std::array<PlaybackVoice, numVoices> voices {};
    PlaybackVoice* firstActiveVoice = nullptr;
    PlaybackVoice* lastActiveVoice = nullptr;
    int nextVoiceIndex = 0;
    float sampleRate = 44100.0f;
    uint32_t randomState = 0x9E3779B9u;

    std::unique_ptr<SampleFrame[]> mixBuffer;
    std::unique_ptr<float[]> sendLeft;
    std::unique_ptr<float[]> sendRight;
    int clearedExtent = maxBlockSize; // leading samples of all three buffers known to hold zeros

    ZQSampler (const ZQSampler&) = delete;
    ZQSampler& operator= (const ZQSampler&) = delete;
};
