#include "ShakerSynth.h"

#include "ShakerVoice.h"

#include <algorithm>
#include <cmath>
#include <typeinfo>

namespace
{
constexpr auto relaxed = std::memory_order_relaxed;

bool isValidSlot (int slot) noexcept { return slot >= 0 && slot < ShakerSynth::numSlots; }

// dynamic_cast<ShakerVoice*>, with the slot voices themselves recognised by their exact type, which
// costs a comparison rather than a walk of the class hierarchy on every render call.
ShakerVoice* asSlotVoice (juce::SynthesiserVoice* v) noexcept
{
    if (v != nullptr && typeid (*v) == typeid (ShakerVoice))
        return static_cast<ShakerVoice*> (v);
    return dynamic_cast<ShakerVoice*> (v);
}
} // namespace

ShakerSynth::ShakerSynth()
{
    // Each slot humanizes from its own place in the generator's sequence: slots started together
    // must not sound like one player.
    for (int s = 0; s < numSlots; ++s)
        slotSequencers[(size_t) s].humanizeRandom = ZQUtilitiesFastRandomStateForSlot (s);

    // Note-on picks its voice by slot, never by stealing; MIDI splits the framework's own render
    // path (renderNextBlock) at the exact sample, like renderBlock does.
    setNoteStealingEnabled (false);
    setMinimumRenderingSubdivisionSize (1, true);

    resetSlotParameters();
}

ShakerSynth::~ShakerSynth()
{
    // The voices refer to the samplers and sequencers; they go first.
    clearVoices();
    clearSounds();
}

void ShakerSynth::useSoundSet (std::shared_ptr<const InstrumentSoundSet> set)
{
    soundSet = std::move (set);
    const InstrumentRegistry* table = soundSet != nullptr ? &soundSet->getRegistry() : nullptr;

    for (auto& s : slotSamplers)
    {
        s.stopAllVoices();
        s.setRegistry (table);
    }
}

void ShakerSynth::setSequentialVariationChoice() noexcept
{
    for (auto& s : slotSamplers)
        for (int i = 0; i < ZQ_NUM_INSTRUMENTS; ++i)
            s.setChoiceMode (instrumentMidiNotes[i], ZQSampler::choiceSequence);
}

void ShakerSynth::resetSlotParameters() noexcept
{
    for (int s = 0; s < numSlots; ++s)
    {
        slotFadeIn[(size_t) s].store (defaultFadeIn, relaxed);
        slotFadeOut[(size_t) s].store (defaultFadeOut, relaxed);
        slotPitch[(size_t) s].store (defaultPitch, relaxed);
        slotDuration[(size_t) s].store (defaultDuration, relaxed);
        slotDelay[(size_t) s].store (defaultDelay, relaxed);
        slotPeaks[(size_t) s].left.store (0.0f, relaxed);
        slotPeaks[(size_t) s].right.store (0.0f, relaxed);
    }
}

void ShakerSynth::registerSoundAndVoices()
{
    clearSounds();
    addSound (new ShakerSound());
    clearVoices();

    for (int i = 0; i < numSlots; ++i)
        addVoice (new ShakerVoice (this, i));
}

void ShakerSynth::prepare (double newRate)
{
    if (! (std::isfinite (newRate) && newRate > 0.0))
        return;

    for (auto& s : slotSamplers)
    {
        s.setSampleRate ((float) newRate);
        s.stopAllVoices();
    }

    setCurrentPlaybackSampleRate (newRate);

    for (auto& q : slotSequencers)
    {
        const float rate = (float) newRate;
        q.isPlaying.store (0, relaxed);
        q.sampleRate.store (rate, relaxed);

        const double beatsPerSecond = (double) q.bpm.load (relaxed) / 60.0;
        if (std::isfinite (beatsPerSecond) && beatsPerSecond > 0.0)
        {
            q.beatsPerSample.store (beatsPerSecond / (double) rate, relaxed);
            q.samplesPerBeat.store ((double) rate / beatsPerSecond, relaxed);
        }
    }
}

//==============================================================================
void ShakerSynth::setHostPosition (double ppqPosition, double bpm, bool isPlaying) noexcept
{
    hostPpqPosition.store (ppqPosition, relaxed);
    hostBpm.store (bpm, relaxed);
    hostIsPlaying.store (isPlaying ? 1 : 0, relaxed);
    newBlockPending = true;
}

void ShakerSynth::takeHostSnapshot() noexcept
{
    const double ppq = hostPpqPosition.load (relaxed);
    const double bpm = hostBpm.load (relaxed);

    host.ppqValid = std::isfinite (ppq);
    host.ppq = host.ppqValid ? ppq : 0.0;

    if (std::isfinite (bpm) && bpm > 0.0)
        lastValidBpm = std::clamp (bpm, minBpm, maxBpm);

    host.bpm = lastValidBpm;
    host.playing = hostIsPlaying.load (relaxed) != 0;
}

void ShakerSynth::beginCall (int blockOffset, int numSamples) noexcept
{
    // A call that starts before the end of what the current block already rendered belongs to a
    // new block even when the host position was written directly rather than through
    // setHostPosition.
    if (newBlockPending || blockOffset < blockExtent)
    {
        blockStartSample.store (blockStartSample.load (relaxed) + blockExtent, relaxed);
        blockExtent = 0;
        newBlockPending = false;
        takeHostSnapshot();
    }

    blockExtent = std::max (blockExtent, blockOffset + numSamples);
    applySilenceRequests();
}

void ShakerSynth::applySilenceRequests() noexcept
{
    auto requests = silenceRequests.exchange (0, std::memory_order_acquire);
    if (requests == 0)
        return;

    for (int s = 0; s < numSlots; ++s)
    {
        if ((requests & (1u << s)) == 0)
            continue;

        if (auto* v = getSlotVoice (s))
            v->silence();
        else
            slotSamplers[(size_t) s].stopAllVoices();
    }
}

void ShakerSynth::requestSlotSilence (int slot) noexcept
{
    if (isValidSlot (slot))
        silenceRequests.fetch_or (1u << slot, std::memory_order_release);
}

ZQSampleFrame ShakerSynth::takeSlotPeak (int slot) noexcept
{
    if (! isValidSlot (slot))
        return {};

    auto& p = slotPeaks[(size_t) slot];
    return { p.left.exchange (0.0f, relaxed), p.right.exchange (0.0f, relaxed) };
}

bool ShakerSynth::isSlotRunning (int slot) const noexcept
{
    const auto* v = getSlotVoice (slot);
    return v != nullptr && v->isSlotRunning();
}

ShakerVoice* ShakerSynth::getSlotVoice (int slot) const noexcept
{
    for (auto* v : voices)
        if (auto* sv = asSlotVoice (v))
            if (sv->getIndex() == slot)
                return sv;

    return nullptr;
}

void ShakerSynth::reportHit (const HitInfo& hit) const noexcept
{
    if (auto* l = hitListener.load (std::memory_order_acquire))
        l->slotHitStarted (hit);
}

//==============================================================================
void ShakerSynth::renderBlock (float* dryLeft, float* dryRight, float* sendLeft, float* sendRight,
                               int blockOffset, int numSamples, const juce::MidiBuffer& midi, bool lastOfBlock) noexcept
{
    if (dryLeft == nullptr || dryRight == nullptr || numSamples < 0 || blockOffset < 0)
        return;

    beginCall (blockOffset, numSamples);

    // A view over the caller's memory: two channels fit the buffer's own pointer space, so making
    // it allocates nothing.
    float* channels[2] = { dryLeft, dryRight };
    juce::AudioBuffer<float> view (channels, 2, numSamples);

    context.viewStartSample = blockStartSample.load (relaxed) + blockOffset;
    context.viewBlockOffset = blockOffset;
    context.sendLeft = sendLeft;
    context.sendRight = sendRight;
    insideRenderBlock = true;

    int position = 0;

    for (auto it = blockOffset == 0 ? midi.cbegin() : midi.findNextSamplePosition (blockOffset); it != midi.cend(); ++it)
    {
        const auto meta = *it;
        int at = std::max (0, meta.samplePosition - blockOffset);

        if (at >= numSamples)
        {
            if (! lastOfBlock)
                break;
            at = numSamples;
        }

        if (at > position)
        {
            renderStretch (view, position, at - position);
            position = at;
        }

        dispatchMidi (meta.data, meta.numBytes);
    }

    if (position < numSamples)
        renderStretch (view, position, numSamples - position);

    insideRenderBlock = false;
    context = {};
}

void ShakerSynth::renderBlock (juce::AudioBuffer<float>& output, int startSample, int numSamples, const juce::MidiBuffer& midi,
                               float* sendLeft, float* sendRight) noexcept
{
    if (output.getNumChannels() < 2 || startSample < 0 || numSamples <= 0
        || startSample > output.getNumSamples() - numSamples)
        return;

    renderBlock (output.getWritePointer (0, startSample), output.getWritePointer (1, startSample),
                 sendLeft != nullptr ? sendLeft + startSample : nullptr,
                 sendRight != nullptr ? sendRight + startSample : nullptr,
                 startSample, numSamples, midi, startSample + numSamples >= output.getNumSamples());
}

void ShakerSynth::renderStretch (juce::AudioBuffer<float>& view, int start, int numSamples)
{
    if (numSamples <= 0)
        return;

    // The slot voices render side by side (see ShakerVoice::renderTogether); a voice of another
    // kind leaves it to the framework's one-by-one render.
    std::array<ShakerVoice*, numSlots> slotVoices {};
    int count = 0;

    for (auto* v : voices)
    {
        auto* sv = asSlotVoice (v);
        if (sv == nullptr || count == numSlots)
        {
            juce::Synthesiser::renderVoices (view, start, numSamples);
            return;
        }
        slotVoices[(size_t) count++] = sv;
    }

    ShakerVoice::renderTogether (slotVoices.data(), count, view, start, numSamples);
}

void ShakerSynth::renderVoices (juce::AudioBuffer<float>& buffer, int startSample, int numSamples)
{
    if (insideRenderBlock)
    {
        renderStretch (buffer, startSample, numSamples);
        return;
    }

    // The framework's own render path: the buffer is the host block, sends stay in the samplers.
    beginCall (startSample, numSamples);
    context.viewStartSample = blockStartSample.load (relaxed);
    context.viewBlockOffset = 0;
    context.sendLeft = nullptr;
    context.sendRight = nullptr;
    renderStretch (buffer, startSample, numSamples);
}

void ShakerSynth::dispatchMidi (const juce::uint8* data, int numBytes) noexcept
{
    // Only note-on and note-off act; everything else (controllers included) changes nothing.
    if (data == nullptr || numBytes < 3)
        return;

    const int status = data[0];
    const int type = status & 0xF0;
    const int channel = (status & 0x0F) + 1;
    const int note = data[1] & 0x7F;
    const int velocity = data[2] & 0x7F;

    if (type == 0x90 && velocity > 0)
        noteOn (channel, note, (float) velocity / 127.0f);
    else if (type == 0x80 || type == 0x90)
        noteOff (channel, note, (float) velocity / 127.0f, true);
}

//==============================================================================
void ShakerSynth::noteOn (int midiChannel, int midiNoteNumber, float velocity)
{
    // The channel indexes the framework's per-channel tables; a direct call may pass anything.
    const int channel = juce::jlimit (1, 16, midiChannel);

    for (auto* sound : sounds)
    {
        if (! (sound->appliesToNote (midiNoteNumber) && sound->appliesToChannel (channel)))
            continue;

        // Remainder of truncating division: negative notes name no slot.
        auto* voice = getSlotVoice (midiNoteNumber % 12);
        if (voice == nullptr)
            continue;

        // Stops a running or fading slot first (the voice then resumes it) and records note,
        // channel and sound as the framework does.
        startVoice (voice, sound, channel, midiNoteNumber, velocity);
        return;
    }
}

void ShakerSynth::noteOff (int midiChannel, int midiNoteNumber, float velocity, bool allowTailOff)
{
    for (auto* voice : voices)
    {
        if (voice->getCurrentlyPlayingNote() != midiNoteNumber || ! voice->isPlayingChannel (midiChannel))
            continue;

        if (auto sound = voice->getCurrentlyPlayingSound())
        {
            if (sound->appliesToNote (midiNoteNumber) && sound->appliesToChannel (midiChannel))
            {
                voice->setKeyDown (false);

                // The slot always tails off (its fade-out), so the voice is stopped directly: the
                // framework's stopVoice insists that a voice stopped without tail is cleared at once.
                if (! (voice->isSustainPedalDown() || voice->isSostenutoPedalDown()))
                    voice->stopNote (velocity, allowTailOff);
            }
        }
    }
}

void ShakerSynth::setCurrentPlaybackSampleRate (double newRate)
{
    if (std::isfinite (newRate) && newRate > 0.0)
        juce::Synthesiser::setCurrentPlaybackSampleRate (newRate);
}
