// Real-time multiple of the reverb at 48 kHz in 64- and 256-sample blocks,
// measured beside juce::Reverb and, when Debian's dragonfly-reverb-lv2 is
// installed, its Room reverb hosted through JUCE's LV2 support, all on the
// same stereo noise. The "realtime" counter is seconds of audio processed per
// CPU second. Also the reverb at rest on silent input, and its slowest block
// around a structure change.

#include "Host.h"
#include "ZQReverb.h"

#include <juce_audio_basics/juce_audio_basics.h>
#include <juce_audio_processors/juce_audio_processors.h>
#include <juce_events/juce_events.h>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <ctime>
#include <cstring>
#include <vector>

namespace
{
    constexpr double sampleRate = 48000.0;
    // One second of noise at 48 kHz. runBlocks starts over from 0 when the next block would run
    // past the end. 64-sample blocks divide 48000 exactly (750 blocks), while 256-sample blocks
    // stop after 187 blocks, leaving the last 128 samples unused.
    constexpr int inputLength = 48000;

    // Two channels with different fixed seeds, built once on the first call (a function-local
    // static). Every benchmark and every run therefore feeds identical input.
    const std::vector<float>& noise (int channel)
    {
        static const std::vector<float> channels[2] = { [] {
            std::vector<float> v (inputLength);
            uint32_t s = 12345u;
            // A linear congruential step. The top 24 bits of the state, divided by 2^24, give a
            // value in [0, 1); subtracting 0.5 and halving gives samples in [-0.25, 0.25).
            for (auto& x : v) { s = s * 1664525u + 1013904223u; x = ((float) (s >> 8) / 16777216.0f - 0.5f) * 0.5f; }
            return v; }(), [] {
            std::vector<float> v (inputLength);
            uint32_t s = 67890u;
            for (auto& x : v) { s = s * 1664525u + 1013904223u; x = ((float) (s >> 8) / 16777216.0f - 0.5f) * 0.5f; }
            return v; }() };
        return channels[channel];
    }

    // Calls process on a block of noise each iteration and reports the seconds of audio it covered
    // as a rate.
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

            // The processors work in place, so each iteration copies fresh input over the previous
            // output instead of feeding the reverb its own result.
            std::memcpy (left.data(), noise (0).data() + position, sizeof (float) * (size_t) block);
            std::memcpy (right.data(), noise (1).data() + position, sizeof (float) * (size_t) block);
            process (left.data(), right.data(), block);
            // These keep the compiler from treating the processed buffers as unused and dropping
            // the work.
            benchmark::DoNotOptimize (left.data());
            benchmark::DoNotOptimize (right.data());
            benchmark::ClobberMemory();
            position += block;
            samples += block;
        }

        // kIsRate divides by the benchmark's CPU time. For example, 48000 samples in 0.01 CPU
        // seconds gives 1 s / 0.01 s = 100 times real time.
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

    // Silent input after the tail has died away: the reverb rests (it only moves its controls on).
    // Args: block size.
    void ZQReverbRestingBlocks (benchmark::State& state)
    {
        const int block = (int) state.range (0);
        ZQReverb reverb;
        reverb.applyReverbType (0);
        reverb.setDecayTarget (1.64f);
        reverb.prepare (sampleRate);

        // A single block of noise starts a tail; silence then follows until the reverb reports
        // isIdle.
        std::vector<float> left ((size_t) block), right ((size_t) block);
        std::memcpy (left.data(), noise (0).data(), sizeof (float) * (size_t) block);
        std::memcpy (right.data(), noise (1).data(), sizeof (float) * (size_t) block);
        reverb.process (left.data(), right.data(), block);

        // The cap is 10000 blocks: 640000 samples (about 13 s) at block 64, and 2.56 million
        // (about 53 s) at block 256.
        for (int b = 0; b < 10000 && ! reverb.isIdle(); ++b)
        {
            std::fill (left.begin(), left.end(), 0.0f);
            std::fill (right.begin(), right.end(), 0.0f);
            reverb.process (left.data(), right.data(), block);
        }

        // If the reverb has not come to rest within the cap, the benchmark is reported as an error
        // rather than timing a reverb that is still ringing.
        if (! reverb.isIdle())
        {
            state.SkipWithError ("the reverb did not come to rest");
            return;
        }

        // The buffers are zeroed only here. Each timed block then processes whatever the previous
        // call left in them.
        std::fill (left.begin(), left.end(), 0.0f);
        std::fill (right.begin(), right.end(), 0.0f);
        int64_t samples = 0;

        for (auto _ : state)
        {
            reverb.process (left.data(), right.data(), block);
            benchmark::DoNotOptimize (left.data());
            benchmark::ClobberMemory();
            samples += block;
        }

        state.counters["realtime"] = benchmark::Counter ((double) samples / sampleRate, benchmark::Counter::kIsRate);
    }

    // The POSIX CPU-time clock of the calling thread, as seconds in a double.
    double threadSeconds()
    {
        timespec t {};
        clock_gettime (CLOCK_THREAD_CPUTIME_ID, &t);
        return (double) t.tv_sec + 1.0e-9 * (double) t.tv_nsec;
    }

    // The worst block around a change of the reverb's structure (a preset load), which has to clear
    // every delay line. Each iteration switches between "Small" and "Large" (structures 2 and 0) and
    // runs 300 ms of 256-sample blocks at the given rate; the iteration's time is its slowest block.
    // Args: sample rate.
    void ZQReverbTypeSwitchWorstBlock (benchmark::State& state)
    {
        const double rate = (double) state.range (0);
        constexpr int block = 256;
        ZQReverb reverb;
        reverb.applyReverbType (0);
        reverb.prepare (rate);

        std::vector<float> left ((size_t) block), right ((size_t) block);
        // For example, 0.3 × 44100 / 256 = 51.7, which truncates to 51 blocks; at 192000 it is 225
        // blocks.
        const int blocksPerIteration = (int) (0.3 * rate / block);
        double steadySeconds = 0.0;
        int64_t steadyBlocks = 0;
        // The reverb was set to type 0 before prepare, so the first switch goes to 2. After that,
        // 2 - nextType alternates 2, 0, 2, …
        int nextType = 2;

        for (auto _ : state)
        {
            reverb.applyReverbType (nextType);
            nextType = 2 - nextType;
            double worst = 0.0;

            for (int b = 0; b < blocksPerIteration; ++b)
            {
                // The modulus is 48000 - 256 = 47744, so a read never passes the end of the noise.
                // At 192 kHz, the 225 × 256 = 57600 samples wrap back to the start.
                const int position = (b * block) % (inputLength - block);
                std::memcpy (left.data(), noise (0).data() + position, sizeof (float) * (size_t) block);
                std::memcpy (right.data(), noise (1).data() + position, sizeof (float) * (size_t) block);

                // The thread's CPU time, so that being descheduled on a busy machine does not count.
                const double start = threadSeconds();
                reverb.process (left.data(), right.data(), block);
                const double seconds = threadSeconds() - start;
                benchmark::DoNotOptimize (left.data());
                benchmark::ClobberMemory();

                worst = std::max (worst, seconds);
                // Only the second half of each iteration, furthest from the switch, counts toward
                // the steady-state average.
                if (b >= blocksPerIteration / 2)
                {
                    steadySeconds += seconds;
                    ++steadyBlocks;
                }
            }

            // With UseManualTime, this value replaces the measured time, so the reported time is
            // the mean over iterations of each one's slowest block.
            state.SetIterationTime (worst);
        }

        // The mean CPU time of one steady-state block, in microseconds.
        state.counters["steadyBlockUs"] = steadyBlocks > 0 ? 1.0e6 * steadySeconds / (double) steadyBlocks : 0.0;
    }

    void JuceReverbBlocks (benchmark::State& state)
    {
        const int block = (int) state.range (0);
        // Fully wet with no dry signal, so the output is reverb only, as with the other
        // processors.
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
    // On success the instance is prepared for the same rate and block size. On failure an install
    // hint is appended to the loader's error text.
    std::unique_ptr<juce::AudioPluginInstance> loadDragonflyRoom (int block, juce::String& error)
    {
        auto instance = tizzohost::loadLv2ByUri ("urn:dragonfly:room", sampleRate, block, error);
        if (instance != nullptr)
            instance->prepareToPlay (sampleRate, block);
        else
            error += " (apt-get install dragonfly-reverb-lv2)";
        return instance;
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

        // At least two channels, because the lambda writes and reads channels 0 and 1 even if the
        // plug-in reports fewer outputs.
        juce::AudioBuffer<float> buffer (juce::jmax (2, room->getTotalNumOutputChannels()), block);
        juce::MidiBuffer midi;

        // The copies into and out of the AudioBuffer are timed along with processBlock, which adds
        // work that the other two reverbs do not have.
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

// ArgsProduct gives six runs: each block size with each of the three types.
BENCHMARK (ZQReverbBlocks)->ArgNames ({ "block", "type" })->ArgsProduct ({ { 64, 256 }, { 0, 1, 2 } });
BENCHMARK (ZQReverbRestingBlocks)->ArgName ("block")->Arg (64)->Arg (256);
// UseManualTime is required for SetIterationTime's values to be used.
BENCHMARK (ZQReverbTypeSwitchWorstBlock)->ArgName ("rate")->Arg (44100)->Arg (192000)
    ->UseManualTime()->Unit (benchmark::kMicrosecond);
BENCHMARK (JuceReverbBlocks)->ArgName ("block")->Arg (64)->Arg (256);
BENCHMARK (DragonflyRoomBlocks)->ArgName ("block")->Arg (64)->Arg (256);

int main (int argc, char** argv)
{
    // JUCE stays initialised for the whole run, including the LV2 hosting.
    const juce::ScopedJuceInitialiser_GUI juceInitialiser;
    benchmark::Initialize (&argc, argv);

    // Unknown arguments end the program with status 1 before any benchmark runs.
    if (benchmark::ReportUnrecognizedArguments (argc, argv))
        return 1;

    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
