// A slot synthesiser with tiny synthetic samples, a recorder of the hits its slots start, and
// helpers to write patterns and drive blocks, for the synthesiser, voice and timing tests.
#pragma once

#include "InstrumentRegistry.h"
#include "ShakerSynth.h"
#include "ShakerVoice.h"
#include "ZQArchiveWriter.h"

#include <juce_audio_basics/juce_audio_basics.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace slot_fixtures
{
// One sample pair of the fixture archive.
struct SampleDef
{
    std::string name;
    std::vector<int32_t> values;  // mono, 16-bit
    uint32_t onset = 0;
    int note = 1;
    int velocityLow = 1;
    int velocityHigh = 127;
};

// A constant-valued mono sample: its first output sample is the value itself (onset 0).
inline std::vector<int32_t> flat (int frames, int32_t value = 16000)
{
    return std::vector<int32_t> ((size_t) frames, value);
}

// Points every slot sampler at a registry of the caller's own, which must outlive the synthesiser:
// the samples of free-form names, notes and velocities the tests need, where the processor plays
// the installed instruments through a shared sound set (ShakerSynth::useSoundSet).
inline void playFrom (ShakerSynth& synth, const InstrumentRegistry& registry)
{
    for (auto& s : synth.slotSamplers)
        s.setRegistry (&registry);
}

class HitRecorder : public ShakerSynth::HitListener
{
public:
    HitRecorder() { hits.reserve (1 << 16); }

    void slotHitStarted (const ShakerSynth::HitInfo& hit) noexcept override { hits.push_back (hit); }

    std::vector<ShakerSynth::HitInfo> forSlot (int slot) const
    {
        std::vector<ShakerSynth::HitInfo> r;
        for (const auto& h : hits)
            if (h.slot == slot)
                r.push_back (h);
        return r;
    }

    std::vector<ShakerSynth::HitInfo> hits;
};

struct Rig
{
    explicit Rig (double rate = 48000.0, const std::vector<SampleDef>& samples = { { "Flat", flat (64), 0 } })
        : synth (std::make_unique<ShakerSynth>())
    {
        ZQArchiveWriter::ArchiveBuilder builder;
        for (const auto& s : samples)
        {
            const auto frames = (uint32_t) s.values.size();
            builder.add (s.name + ".qpk", ZQArchiveWriter::encodePackedSample (s.values.data(), frames, 1, 64, 16));
            builder.add (s.name + ".qpm", ZQArchiveWriter::makeMetadataEntry (s.onset, frames));
        }

        const auto bytes = builder.build();
        loaded = archive.loadFromMemory (bytes.data(), bytes.size());

        for (const auto& s : samples)
            registered += registry.addSample (s.name + ".qpk", s.name + ".qpm", s.note, s.velocityLow, s.velocityHigh,
                                              archive) == ZQUnarchiver::SampleCheck::ok ? 1 : 0;

        playFrom (*synth, registry);
        synth->setSequentialVariationChoice();
        synth->registerSoundAndVoices();
        synth->prepare (rate);
        synth->setHitListener (&recorder);

        for (int s = 0; s < ShakerSynth::numSlots; ++s)
        {
            auto& q = synth->slotSequencers[(size_t) s];
            q.humanizeAmounts[0].store (0.0f);
            q.slotHumanize.store (0.0f);
            q.slotShuffle.store (0.0f);
        }
    }

    ~Rig() { synth->setHitListener (nullptr); }

    ShakerSynth& operator*() { return *synth; }
    ShakerSynth* operator->() { return synth.get(); }

    ShakerVoice& voice (int slot) { return *synth->getSlotVoice (slot); }
    ZQSequencer& sequencer (int slot) { return synth->slotSequencers[(size_t) slot]; }
    ZQSampler& sampler (int slot) { return synth->slotSamplers[(size_t) slot]; }

    // Replaces the slot's pattern: one event per position (beats), note 1, velocity 100, the
    // event's index + 1 over 4096 as its gain, so that every hit tells which event it came from.
    void setPattern (int slot, int length, int syncMode, const std::vector<double>& positions, int note = 1)
    {
        auto& q = sequencer (slot);
        auto lock = q.lockForEditing();
        for (int b = 0; b < ZQSequencer::numBeats; ++b)
            while (! q.beats[b].events.empty())
                q.removeEvent (b, q.beats[b].events.front()->id);

        q.length.store (length);
        q.syncMode.store (syncMode);

        for (size_t i = 0; i < positions.size(); ++i)
        {
            const int beat = (int) positions[i];
            ZQSequencer::EventData d;
            d.note = note;
            d.velocity = 100.0f;
            d.pitch = 1.0f;
            d.duration = 1.0f;
            d.gain = gainOf ((int) i);
            q.insertEvent (beat, d, (float) (positions[i] - beat));
        }
    }

    static float gainOf (int eventIndex) { return (float) (eventIndex + 1) / 4096.0f; }
    static int eventOf (const ShakerSynth::HitInfo& h) { return (int) std::lround (h.event.gain * 4096.0f) - 1; }

    static juce::MidiMessage noteOn (int note, int channel = 1) { return juce::MidiMessage::noteOn (channel, note, (juce::uint8) 100); }
    static juce::MidiMessage noteOff (int note, int channel = 1) { return juce::MidiMessage::noteOff (channel, note); }

    // Renders one host block of n samples into `out` (cleared first) with the given MIDI.
    void block (int n, const juce::MidiBuffer& midi = {}, double ppq = 0.0, double bpm = 120.0, bool playing = false)
    {
        out.setSize (2, n, false, false, true);
        out.clear();
        sendL.assign ((size_t) n, 0.0f);
        sendR.assign ((size_t) n, 0.0f);
        synth->setHostPosition (ppq, bpm, playing);
        synth->renderBlock (out, 0, n, midi, sendL.data(), sendR.data());
    }

    // Renders n samples with the host stopped at position 0, in blocks of at most blockSize.
    void run (int n, int blockSize = 512, double bpm = 120.0)
    {
        while (n > 0)
        {
            const int b = std::min (n, blockSize);
            block (b, {}, 0.0, bpm, false);
            n -= b;
        }
    }

    // The samples point into the archive and the samplers into the registry: both outlive the synthesiser.
    ZQUnarchiver archive;
    InstrumentRegistry registry;
    std::unique_ptr<ShakerSynth> synth;
    HitRecorder recorder;
    juce::AudioBuffer<float> out;
    std::vector<float> sendL, sendR;
    bool loaded = false;
    int registered = 0;
};
} // namespace slot_fixtures
