// The slot synthesiser: turns note-on and note-off into starts, resumes and fade-outs of the twelve
// pattern slots, and owns what the slots play with (twelve samplers reading one shared sound set,
// twelve sequencers, per-slot parameter copies, the host position and per-slot peaks).
//
// Per host block the processor, on the audio thread:
//   1. setSlotParameters (and the samplers' and sequencers' own live fields) for every slot;
//   2. setHostPosition (ppq at the block's first sample, tempo, playing) exactly once; a processor
//      that cuts the host block into chunks may instead treat every chunk as a block of its own,
//      with the host position advanced to the chunk's first sample;
//   3. renderBlock once for the whole block, or once per sub-block with increasing offsets that
//      cover the block; dry is added to the given dry buffers, sends to the given send buffers
//      (the samplers' own send buffers then need no summing).
// Every render call covers exactly its own samples: a pattern event starts one hit, at its sample,
// however the blocks are cut and wherever MIDI splits them.
// Nothing here takes a mutex on the audio thread: the framework's synthesiser lock is not used by
// renderBlock, noteOn or noteOff. The message thread reaches the audio thread only through atomics
// (parameter copies, host fields, peaks) and the silence mailbox.
#pragma once

#include "InstrumentRegistry.h"
#include "ZQParameters.h"
#include "ZQSampler.h"
#include "ZQSequencer.h"

#include <juce_audio_basics/juce_audio_basics.h>

#include <array>
#include <atomic>
#include <cstdint>
#include <memory>

class ShakerVoice;

// The one sound of the synthesiser: it applies to every note on every channel.
class ShakerSound final : public juce::SynthesiserSound
{
public:
    bool appliesToNote (int) override { return true; }
    bool appliesToChannel (int) override { return true; }
};

class ShakerSynth : public juce::Synthesiser
{
public:
    static constexpr int numSlots = ZQ_NUM_SLOTS;

    // Host tempi outside this range are held to it; a tempo that is not positive or not finite is
    // ignored and the last valid one kept.
    static constexpr double minBpm = 1.0;
    static constexpr double maxBpm = 1000.0;

    // Largest absolute output value of a slot since the editor last took it.
    struct SlotPeak
    {
        std::atomic<float> left { 0.0f };
        std::atomic<float> right { 0.0f };
    };

    // One hit handed to a slot sampler, reported at the moment it is started.
    struct HitInfo
    {
        int slot = 0;
        juce::int64 sample = 0;        // absolute sample at which the hit begins (see renderedSamples)
        int offset = 0;                // from the first sample of the render call; negative: started that far in
        int note = 0;
        int velocity = 0;
        float pitch = 1.0f;
        float duration = 1.0f;
        float gain = 0.0f;
        const ZQSample* variation = nullptr;
        ZQSequencer::EventData event;  // the extracted pattern event the hit comes from
    };

    // Observes every hit the slots start (audio thread; must not block or allocate).
    class HitListener
    {
    public:
        virtual ~HitListener() = default;
        virtual void slotHitStarted (const HitInfo&) noexcept = 0;
    };

    // Where a render call's samples go and when they are, for the voices.
    struct RenderContext
    {
        juce::int64 viewStartSample = 0;   // absolute sample of the view's sample 0
        int viewBlockOffset = 0;           // the view's sample 0 within the host block
        float* sendLeft = nullptr;         // indexed like the view; null: sends stay in the samplers
        float* sendRight = nullptr;
    };

    // The host position of the current block after validation.
    struct HostSnapshot
    {
        double ppq = 0.0;
        bool ppqValid = true;
        double bpm = 120.0;
        bool playing = false;
    };

    ShakerSynth();
    ~ShakerSynth() override;

    //==============================================================================
    // Start-up (before audio runs).

    // The instruments' sampler notes (1 to 8) choose their variations in sequence in every slot.
    void setSequentialVariationChoice() noexcept;

    // Plays from a shared sound set (loaded once per process), which the synthesiser then keeps
    // alive. Until a set is given, and after null, the samplers have no registry and every slot is
    // silent. Stops every sample playing. Not while rendering.
    void useSoundSet (std::shared_ptr<const InstrumentSoundSet> set);

    // Parameter copies back to their defaults and peaks to zero.
    void resetSlotParameters() noexcept;

    // Exactly one ShakerSound and the twelve slot voices 0..11.
    void registerSoundAndVoices();

    // prepareToPlay's share for the slots: sampler rates (every playback voice freed), the
    // synthesiser's rate (a change fades every running slot), sequencer rates and tempo fields.
    void prepare (double sampleRate);

    //==============================================================================
    // Audio thread, per block.

    // Host position at the first sample of the coming block. Marks the start of a new block.
    void setHostPosition (double ppqPosition, double bpm, bool isPlaying) noexcept;

    void setSlotParameters (int slot, float fadeIn, float fadeOut, float pitch, float duration, float delay) noexcept
    {
        if (slot < 0 || slot >= numSlots)
            return;

        const auto s = (size_t) slot;
        slotFadeIn[s].store (fadeIn, std::memory_order_relaxed);
        slotFadeOut[s].store (fadeOut, std::memory_order_relaxed);
        slotPitch[s].store (pitch, std::memory_order_relaxed);
        slotDuration[s].store (duration, std::memory_order_relaxed);
        slotDelay[s].store (delay, std::memory_order_relaxed);
    }

    // Renders numSamples samples that start blockOffset samples into the current host block.
    // dryLeft/dryRight (required) and sendLeft/sendRight (optional) point at the call's first
    // sample; the slots add into them. MIDI events of `midi` are positioned in the host block:
    // those in [blockOffset, blockOffset + numSamples) are dispatched at their exact sample; later
    // ones are dispatched after the last sample when lastOfBlock is set, else left for later calls;
    // earlier ones (a host may place events before the block) at the first sample of the call at
    // blockOffset 0. Only note-on and note-off act, so the host's buffer can be handed in as it is.
    void renderBlock (float* dryLeft, float* dryRight, float* sendLeft, float* sendRight,
                      int blockOffset, int numSamples, const juce::MidiBuffer& midi, bool lastOfBlock = true) noexcept;

    // The same over channels 0 and 1 of a block buffer; the send buffers are indexed like the buffer.
    void renderBlock (juce::AudioBuffer<float>& output, int startSample, int numSamples, const juce::MidiBuffer& midi,
                      float* sendLeft = nullptr, float* sendRight = nullptr) noexcept;

    //==============================================================================
    // Any thread.

    // Stops every sample of the slot at the start of the next render call; a running slot goes on
    // with its pattern from there (the slot loader's request after replacing a pattern).
    void requestSlotSilence (int slot) noexcept;

    // The slot's peak since the last call, which resets it.
    ZQSampleFrame takeSlotPeak (int slot) noexcept;

    bool isSlotRunning (int slot) const noexcept;

    // Absolute sample count at the start of the current host block.
    juce::int64 getBlockStartSample() const noexcept { return blockStartSample.load (std::memory_order_relaxed); }

    void setHitListener (HitListener* listener) noexcept { hitListener.store (listener, std::memory_order_release); }

    //==============================================================================
    // juce::Synthesiser
    void noteOn (int midiChannel, int midiNoteNumber, float velocity) override;
    void noteOff (int midiChannel, int midiNoteNumber, float velocity, bool allowTailOff) override;
    void handlePitchWheel (int, int) override {}
    void handleController (int, int, int) override {}
    void handleAftertouch (int, int, int) override {}
    void handleChannelPressure (int, int) override {}
    void handleSustainPedal (int, bool) override {}
    void handleSostenutoPedal (int, bool) override {}
    void handleSoftPedal (int, bool) override {}
    void handleProgramChange (int, int) override {}
    void setCurrentPlaybackSampleRate (double sampleRate) override;

    // The voice of a slot (registration order search), or null.
    ShakerVoice* getSlotVoice (int slot) const noexcept;

    // For the voices, during a render call.
    const RenderContext& getRenderContext() const noexcept { return context; }
    const HostSnapshot& getHostSnapshot() const noexcept { return host; }
    void reportHit (const HitInfo& hit) const noexcept;

    //==============================================================================
    // Members. The sound set comes before the samplers so that everything a playing sample points
    // into outlives them.
    std::shared_ptr<const InstrumentSoundSet> soundSet;
    std::array<ZQSampler, numSlots> slotSamplers;
    std::array<ZQSequencer, numSlots> slotSequencers;

    std::atomic<double> hostPpqPosition { 0.0 };
    std::atomic<double> hostBpm { 120.0 };
    std::array<std::atomic<float>, numSlots> slotFadeIn;
    std::array<std::atomic<float>, numSlots> slotFadeOut;
    std::array<std::atomic<float>, numSlots> slotPitch;
    std::array<std::atomic<float>, numSlots> slotDuration;
    std::array<std::atomic<float>, numSlots> slotDelay;
    std::array<SlotPeak, numSlots> slotPeaks;
    std::atomic<std::uint8_t> hostIsPlaying { 0 };

    static constexpr float defaultFadeIn = 0.01f;
    static constexpr float defaultFadeOut = 0.05f;
    static constexpr float defaultPitch = 0.5f;
    static constexpr float defaultDuration = 1.0f;
    static constexpr float defaultDelay = 0.5f;

protected:
    void renderVoices (juce::AudioBuffer<float>& buffer, int startSample, int numSamples) override;
    using juce::Synthesiser::renderVoices;

private:
    void beginCall (int blockOffset, int numSamples) noexcept;
    void takeHostSnapshot() noexcept;
    void applySilenceRequests() noexcept;
    void dispatchMidi (const juce::uint8* data, int numBytes) noexcept;
    void renderStretch (juce::AudioBuffer<float>& view, int start, int numSamples);

    RenderContext context;
    HostSnapshot host;
    double lastValidBpm = 120.0;
    bool insideRenderBlock = false;
    bool newBlockPending = true;
    std::atomic<juce::int64> blockStartSample { 0 };
    int blockExtent = 0;

    std::atomic<std::uint32_t> silenceRequests { 0 };
    std::atomic<HitListener*> hitListener { nullptr };

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ShakerSynth)
};
