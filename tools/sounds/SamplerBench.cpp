// Measures the playback cost of the samplers on the generated sound set (run by hand, in a Release
// build; never a test):
//
//   tizzo-sampler-bench <sounds folder> [seconds [block size]]
//   tizzo-sampler-bench <sounds folder> --demo <out.wav>
//
// Reports the load and registration time of the eight archives, the memory they take, the CPU time
// of one playing voice per second of audio at 48 kHz, and the worst case of the design: twelve slots
// with all 64 voices sounding, rendered in blocks of 256 samples unless told otherwise (small blocks
// show the fixed cost of every render call). --demo instead plays two bars of sixteenths on every instrument, each
// hit started early by its onset so that the transients fall on the grid, for listening.
#include "InstrumentRegistry.h"
#include "ZQSampler.h"
#include "ZQUnarchiver.h"

#include <juce_audio_formats/juce_audio_formats.h>
#include <juce_core/juce_core.h>

#include <algorithm>
#include <chrono>
#include <ctime>
#include <cstdio>
#include <memory>
#include <vector>

namespace
{
using Clock = std::chrono::steady_clock;

// CPU time of this thread: other processes on a busy machine do not count.
double threadSeconds()
{
    timespec t {};
    clock_gettime (CLOCK_THREAD_CPUTIME_ID, &t);
    return (double) t.tv_sec + (double) t.tv_nsec * 1.0e-9;
}

constexpr float rate = 48000.0f;
int blockSize = 256;

struct Lcg
{
    uint32_t state = 12345;
    uint32_t next() { return state = state * 1664525u + 1013904223u; }
    float unit() { return (float) (next() >> 8) / 16777216.0f; }
};

// Keeps `voices` hits sounding in each sampler: whenever hits end, new ones start on the next block,
// on every instrument in turn, at random velocities, pitches and envelope exponents.
double run (std::vector<std::unique_ptr<ZQSampler>>& samplers, int voices, double seconds, int64_t& voiceSamples)
{
    Lcg rng;
    const auto blocks = (int64_t) (seconds * rate / blockSize);
    voiceSamples = 0;
    double elapsed = 0.0;
    int note = 1;

    for (int64_t b = 0; b < blocks; ++b)
    {
        for (auto& s : samplers)
            while (s->getNumVoicesInUse() < voices)
            {
                note = note % 8 + 1;
                const auto n = (size_t) note;
                s->notePitch[n] = 0.5f + rng.unit();
                s->noteDuration[n] = 0.2f + 7.8f * rng.unit() * rng.unit();
                s->noteGain[n] = 0.7f;
                s->trig (note, 1 + (int) (rng.next() % 127), (int) (rng.next() % (uint32_t) blockSize));
            }

        const double start = threadSeconds();
        for (auto& s : samplers)
            s->render (blockSize);
        elapsed += threadSeconds() - start;

        for (auto& s : samplers)
            voiceSamples += (int64_t) s->getNumVoicesInUse() * blockSize;
    }

    return elapsed;
}
} // namespace

int writeDemo (const InstrumentRegistry& registry, const juce::File& target)
{
    ZQSampler sampler (&registry);
    sampler.setSampleRate (rate);
    const double beat = 60.0 / 110.0 * rate;
    const int sixteenths = 32;
    const auto length = (int) (beat / 4.0 * sixteenths * 8 + rate);

    juce::AudioBuffer<float> out (2, length);
    out.clear();

    struct Hit
    {
        int time;
        int note;
        int velocity;
    };
    std::vector<Hit> hits;
    for (int instrument = 0; instrument < 8; ++instrument)
        for (int k = 0; k < sixteenths; ++k)
        {
            const int velocity = k % 4 == 0 ? (k % 8 == 0 ? 127 : 100) : (k % 2 == 0 ? 70 : 35);
            hits.push_back ({ (int) ((instrument * sixteenths + k) * beat / 4.0) + (int) (0.2 * rate), instrument + 1,
                              velocity });
        }

    for (int note = 1; note <= 8; ++note)
        sampler.setChoiceMode (note, ZQSampler::choiceSequence);

    size_t next = 0;
    for (int start = 0; start < length; start += blockSize)
    {
        const int n = std::min (blockSize, length - start);
        // Hits are handed over one look-ahead early, like the slot voice does.
        const int lookAhead = (int) (0.1837 * rate);
        while (next < hits.size() && hits[next].time - lookAhead < start + n)
        {
            const auto& h = hits[next++];
            const ZQSample* s = sampler.chooseVariation (h.note, h.velocity);
            if (s == nullptr)
                continue;
            sampler.noteGain[(size_t) h.note] = 0.8f;
            const int offset = h.time - start - (int) ((double) s->onset * rate / 44100.0);
            sampler.trig (h.note, h.velocity, offset, s);
        }

        sampler.render (n);
        for (int i = 0; i < n; ++i)
        {
            out.setSample (0, start + i, sampler.getMixBuffer()[i].left);
            out.setSample (1, start + i, sampler.getMixBuffer()[i].right);
        }
    }

    target.deleteFile();
    auto stream = target.createOutputStream();
    if (stream == nullptr)
        return 1;
    juce::WavAudioFormat wav;
    std::unique_ptr<juce::AudioFormatWriter> writer (wav.createWriterFor (stream.get(), rate, 2, 24, {}, 0));
    if (writer == nullptr)
        return 1;
    stream.release();
    return writer->writeFromAudioSampleBuffer (out, 0, length) ? 0 : 1;
}

int main (int argc, char** argv)
{
    if (argc < 2)
    {
        std::fprintf (stderr, "usage: tizzo-sampler-bench <sounds folder> [seconds [block size]]\n");
        return 2;
    }

    const bool demo = argc > 3 && juce::String (argv[2]) == "--demo";
    const double seconds = argc > 2 && ! demo ? std::atof (argv[2]) : 20.0;
    if (argc > 3 && ! demo)
        blockSize = std::clamp (std::atoi (argv[3]), 1, ZQSampler::maxBlockSize);

    std::array<ZQUnarchiver, numInstrumentArchives> archives;
    InstrumentRegistry registry;

    const auto loadStart = Clock::now();
    const auto result = loadInstrumentArchivesFromFolder (juce::File::getCurrentWorkingDirectory().getChildFile (argv[1]), archives);
    const auto loadEnd = Clock::now();
    const int registered = registry.addInstalledInstruments (archives);
    const auto registerEnd = Clock::now();

    if (! result.allLoaded())
    {
        std::fprintf (stderr, "%d archives failed to load\n", result.numFailed);
        return 1;
    }

    uint64_t bytes = 0;
    for (const auto& a : archives)
        bytes += a.getSize();

    if (demo)
        return writeDemo (registry, juce::File::getCurrentWorkingDirectory().getChildFile (argv[3]));

    std::printf ("archives: %.1f MB in memory, loaded in %.1f ms; %d samples registered in %.1f ms\n",
                 (double) bytes / 1048576.0, std::chrono::duration<double, std::milli> (loadEnd - loadStart).count(),
                 registered, std::chrono::duration<double, std::milli> (registerEnd - loadEnd).count());
    std::printf ("per sampler: %.1f KB of voices, choice tables and scratch buffers\n",
                 (double) sizeof (ZQSampler) / 1024.0 + 4.0 * ZQSampler::maxBlockSize * sizeof (float) / 1024.0);

    std::vector<std::unique_ptr<ZQSampler>> samplers;
    for (int s = 0; s < 12; ++s)
    {
        samplers.push_back (std::make_unique<ZQSampler> (&registry));
        samplers.back()->setSampleRate (rate);
        for (int note = 1; note <= 8; ++note)
            samplers.back()->setChoiceMode (note, ZQSampler::choiceSequence);
    }

    std::vector<std::unique_ptr<ZQSampler>> one;
    one.push_back (std::move (samplers.back()));
    samplers.pop_back();

    int64_t voiceSamples = 0;
    const double singleTime = run (one, 1, seconds, voiceSamples);
    const double perVoiceSecond = singleTime / ((double) voiceSamples / rate);
    std::printf ("one voice: %.1f us of CPU per second of audio at 48 kHz (%.2f%% of a core); %.0f voices per core\n",
                 perVoiceSecond * 1.0e6, perVoiceSecond * 100.0, 1.0 / perVoiceSecond);

    samplers.push_back (std::move (one.back()));
    const double fullTime = run (samplers, 64, seconds, voiceSamples);
    const double audioSeconds = seconds;
    const double average = (double) voiceSamples / rate / audioSeconds;
    std::printf ("12 slots x 64 voices: %.0f voices on average, %.1f%% of a core (%.2f us per voice-second); "
                 "%.0f voices per core\n",
                 average, fullTime / audioSeconds * 100.0, fullTime / ((double) voiceSamples / rate) * 1.0e6,
                 (double) voiceSamples / rate / fullTime);
    return 0;
}
