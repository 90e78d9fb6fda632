// Real-time multiple of the reverb at 48 kHz in 64- and 256-sample blocks,
// measured beside juce::Reverb and, when Debian's dragonfly-reverb-lv2 is
// installed, its Room reverb hosted through JUCE's LV2 support, all on the
// same stereo noise. The "realtime" counter is seconds of audio processed per
// CPU second.

#include "ZQReverb.h"

#include <juce_audio_basics/juce_audio_basics.h>
#include <juce_audio_processors/juce_audio_processors.h>
#include <juce_events/juce_events.h>

#include <benchmark/benchmark.h>

#include <cstring>
#include <vector>

namespace
{
    constexpr double sampleRate = 48000.0;
    constexpr int inputLength = 48000;

    const std::vector<float>& noise (int channel)
    {
        static const std::vector<float> channels[2] = { [] {
            std::vector<float> v (inputLength);
            uint32_t s = 12345u;
            for (auto& x : v) { s = s * 1664525u + 1013904223u; x = ((float) (s >> 8) / 16777216.0f - 0.5f) * 0.5f; }
            return v; }(), [] {
            std::vector<float> v (inputLength);
            uint32_t s = 67890u;
            for (auto& x : v) { s = s * 1664525u + 1013904223u; x = ((float) (s >> 8) / 16777216.0f - 0.5f) * 0.5f; }
            return v; }() };
        return channels[channel];
    }

    template <typename Process>
    void runBlocks (benchmark::State& state, int block, Process&& process)
    {
        std::vector<float> left ((size_t) block), right ((size_t) block);
        int position = 0;
        int64_t samples = 0;

        for (auto _ : state)
        {
            if (position + block > inputLength)
                position = 0;

            std::memcpy (left.data(), noise (0).data() + position, sizeof (float) * (size_t) block);
            std::memcpy (right.data(), noise (1).data() + position, sizeof (float) * (size_t) block);
            process (left.data(), right.data(), block);
            benchmark::DoNotOptimize (left.data());
            benchmark::DoNotOptimize (right.data());
            benchmark::ClobberMemory();
            position += block;
            samples += block;
        }

        state.counters["realtime"] = benchmark::Counter ((double) samples / sampleRate, benchmark::Counter::kIsRate);
    }

    // Args: block size, reverb type (0 "Small", 1 "Medium", 2 "Large").
    void ZQReverbBlocks (benchmark::State& state)
    {
        const int block = (int) state.range (0);
        ZQReverb reverb;
        reverb.applyReverbType ((int) state.range (1));
        reverb.setDecayTarget (1.64f);
        reverb.prepare (sampleRate);

        // Past every ramp and crossfade, so the steady state is measured.
        std::vector<float> l (8192, 0.0f), r (8192, 0.0f);
        reverb.process (l.data(), r.data(), (int) l.size());

        runBlocks (state, block, [&] (float* left, float* right, int n) { reverb.process (left, right, n); });
    }

    void JuceReverbBlocks (benchmark::State& state)
    {
        const int block = (int) state.range (0);
        juce::Reverb reverb;
        reverb.setSampleRate (sampleRate);
        juce::Reverb::Parameters p;
        p.roomSize = 0.8f;
        p.wetLevel = 1.0f;
        p.dryLevel = 0.0f;
        reverb.setParameters (p);

        runBlocks (state, block, [&] (float* left, float* right, int n) { reverb.processStereo (left, right, n); });
    }
}

namespace
{
    std::unique_ptr<juce::AudioPluginInstance> loadDragonflyRoom (int block, juce::String& error)
    {
       #if JUCE_PLUGINHOST_LV2
        juce::LV2PluginFormat format;
        juce::OwnedArray<juce::PluginDescription> types;
        format.findAllTypesForFile (types, "urn:dragonfly:room");

        if (types.isEmpty())
        {
            error = "urn:dragonfly:room not found (apt-get install dragonfly-reverb-lv2)";
            return {};
        }

        auto instance = format.createInstanceFromDescription (*types[0], sampleRate, block, error);

        if (instance != nullptr)
        {
            instance->setPlayConfigDetails (2, 2, sampleRate, block);
            instance->prepareToPlay (sampleRate, block);
        }

        return instance;
       #else
        juce::ignoreUnused (block);
        error = "built without LV2 hosting";
        return {};
       #endif
    }

    void DragonflyRoomBlocks (benchmark::State& state)
    {
        const int block = (int) state.range (0);
        juce::String error;
        auto room = loadDragonflyRoom (block, error);

        if (room == nullptr)
        {
            state.SkipWithError (error.toRawUTF8());
            return;
        }

        juce::AudioBuffer<float> buffer (juce::jmax (2, room->getTotalNumOutputChannels()), block);
        juce::MidiBuffer midi;

        runBlocks (state, block, [&] (float* left, float* right, int n)
        {
            buffer.copyFrom (0, 0, left, n);
            buffer.copyFrom (1, 0, right, n);
            room->processBlock (buffer, midi);
            std::memcpy (left, buffer.getReadPointer (0), sizeof (float) * (size_t) n);
            std::memcpy (right, buffer.getReadPointer (1), sizeof (float) * (size_t) n);
        });

        room->releaseResources();
    }
}

BENCHMARK (ZQReverbBlocks)->ArgNames ({ "block", "type" })->ArgsProduct ({ { 64, 256 }, { 0, 1, 2 } });
BENCHMARK (JuceReverbBlocks)->ArgName ("block")->Arg (64)->Arg (256);
BENCHMARK (DragonflyRoomBlocks)->ArgName ("block")->Arg (64)->Arg (256);

int main (int argc, char** argv)
{
    const juce::ScopedJuceInitialiser_GUI juceInitialiser;
    benchmark::Initialize (&argc, argv);

    if (benchmark::ReportUnrecognizedArguments (argc, argv))
        return 1;

    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
