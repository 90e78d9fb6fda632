// The processor's output against reference renders recorded from an earlier build: the default state
// and the busy state (all eight instruments, shuffle), every slot held for two seconds and one second
// of tails after the note-offs, at 48 kHz in blocks of 256. Faster code must play the same: each 60 ms
// window's peak, RMS and a signed random projection of its samples per channel are kept in
// tests/engine/data/reference_renders.txt and must agree within the tolerances below.
//
// Rewriting the references (only when the sound is meant to change):
//   TIZZO_WRITE_REFERENCE_RENDERS=1 ProcessorReferenceRenderTest
#include "support/GeneratedData.h"
#include "ProcessorFixtures.h"

#include <cmath>
#include <cstdio>
#include <fstream>
#include <map>
#include <sstream>
#include <string>

namespace
{
    using namespace proctest;

    constexpr double rate = 48000.0;
    constexpr int blockSize = 256;
    constexpr int heldSamples = 2 * 48000;
    constexpr int totalSamples = 3 * 48000;
    constexpr int windowSize = 2880;

    // Per-sample rounding of a different but equivalent computation (another FFT, another order of
    // summing independent voices) stays far inside these; a hit moved by a sample, a lost hit or a
    // changed filter does not.
    constexpr double peakTolerance = 1.0e-5;
    constexpr double rmsTolerance = 1.0e-5;
    constexpr double projectionTolerance = 1.0e-4;

    struct WindowSummary
    {
        double peak[2] {}, rms[2] {}, projection[2] {};
    };

    // Peak, RMS and sum of +-x / sqrt(n) with fixed pseudo-random signs, per channel and window.
    std::vector<WindowSummary> summarise (const juce::AudioBuffer<float>& audio)
    {
        std::vector<WindowSummary> windows;
        for (int start = 0; start + windowSize <= audio.getNumSamples(); start += windowSize)
        {
            WindowSummary w;
            for (int ch = 0; ch < 2; ++ch)
            {
                uint32_t signs = 0x2545F491u + (uint32_t) (start + ch);
                double squares = 0.0, projection = 0.0, peak = 0.0;
                for (int i = start; i < start + windowSize; ++i)
                {
                    const double x = audio.getSample (ch, i);
                    signs = signs * 1664525u + 1013904223u;
                    peak = std::max (peak, std::abs (x));
                    squares += x * x;
                    projection += (signs & 0x80000000u) != 0 ? -x : x;
                }
                w.peak[ch] = peak;
                w.rms[ch] = std::sqrt (squares / windowSize);
                w.projection[ch] = projection / std::sqrt ((double) windowSize);
            }
            windows.push_back (w);
        }
        return windows;
    }

    std::vector<TimedMidi> heldThenReleased()
    {
        auto events = allNotesOn (0);
        for (int s = 0; s < ZQ_NUM_SLOTS; ++s)
            events.push_back ({ heldSamples, juce::MidiMessage::noteOff (1, 60 + s) });
        return events;
    }

    juce::AudioBuffer<float> renderCase (const std::string& name, const TempProductFolders& folders)
    {
        TizzoAudioProcessor p (folders.folders());

        if (name == "busy")
        {
            juce::MemoryBlock state;
            EXPECT_TRUE (juce::File (TIZZO_BUSY_STATE_FILE).loadFileAsData (state)) << TIZZO_BUSY_STATE_FILE;
            EXPECT_TRUE (p.setStateInformation (state.getData(), (int) state.getSize(), false));
        }
        else
        {
            // Humanize draws would make every run different.
            for (int s = 0; s < ZQ_NUM_SLOTS; ++s)
                setSlotParam (p, s, ZQSlotParamHumanize, 0.0f);
        }

        prepare (p, rate, blockSize);
        TestPlayHead head;
        return render (p, &head, totalSamples, [] (int) { return blockSize; }, heldThenReleased());
    }

    const char* const cases[] = { "default", "busy" };

    // "<case> <window> peakL peakR rmsL rmsR projL projR" per line.
    std::map<std::string, std::vector<WindowSummary>> readReferences (const std::string& path)
    {
        std::map<std::string, std::vector<WindowSummary>> references;
        std::ifstream in (path);
        std::string line;
        while (std::getline (in, line))
        {
            if (line.empty() || line[0] == '#')
                continue;
            std::istringstream fields (line);
            std::string name;
            size_t index = 0;
            WindowSummary w;
            if (fields >> name >> index >> w.peak[0] >> w.peak[1] >> w.rms[0] >> w.rms[1] >> w.projection[0] >> w.projection[1])
            {
                auto& list = references[name];
                if (index == list.size())
                    list.push_back (w);
            }
        }
        return references;
    }
}

TEST (ProcessorReferenceRender, DefaultAndBusyStatesPlayAsRecorded)
{
    TempProductFolders folders;
    TIZZO_REQUIRE_GENERATED_DATA (folders.installSounds() == ZQ_NUM_INSTRUMENTS, "the instrument archives");

    const std::string path = TIZZO_REFERENCE_RENDERS_FILE;
    const bool rewrite = juce::SystemStats::getEnvironmentVariable ("TIZZO_WRITE_REFERENCE_RENDERS", {}) == "1";

    std::map<std::string, std::vector<WindowSummary>> rendered;
    for (const auto* name : cases)
    {
        const auto audio = renderCase (name, folders);
        ASSERT_TRUE (allFinite (audio));
        // Both states play loudly while held, and their tails are still heard after the note-offs.
        EXPECT_GT (peakOf (audio), 0.1f) << name;
        rendered[name] = summarise (audio);
    }

    if (rewrite)
    {
        std::ofstream out (path);
        out << "# window summaries of the reference renders (ProcessorReferenceRenderTest): case, window,\n"
               "# peak L R, RMS L R, projection L R\n";
        char line[256];
        for (const auto* name : cases)
            for (size_t i = 0; i < rendered[name].size(); ++i)
            {
                const auto& w = rendered[name][i];
                std::snprintf (line, sizeof (line), "%s %zu %.9g %.9g %.9g %.9g %.9g %.9g\n", name, i, w.peak[0], w.peak[1],
                               w.rms[0], w.rms[1], w.projection[0], w.projection[1]);
                out << line;
            }
        ASSERT_TRUE (out.good()) << "cannot write " << path;
        std::printf ("wrote %s\n", path.c_str());
        return;
    }

    const auto references = readReferences (path);
    for (const auto* name : cases)
    {
        const auto found = references.find (name);
        ASSERT_TRUE (found != references.end()) << "no reference for " << name << " in " << path;
        const auto& expected = found->second;
        const auto& actual = rendered[name];
        ASSERT_EQ (expected.size(), actual.size()) << name;

        int reported = 0;
        for (size_t i = 0; i < actual.size(); ++i)
            for (int ch = 0; ch < 2; ++ch)
            {
                const bool same = std::abs (actual[i].peak[ch] - expected[i].peak[ch]) <= peakTolerance
                                  && std::abs (actual[i].rms[ch] - expected[i].rms[ch]) <= rmsTolerance
                                  && std::abs (actual[i].projection[ch] - expected[i].projection[ch]) <= projectionTolerance;
                if (! same && reported++ < 10)
                    ADD_FAILURE() << name << " window " << i << " (" << (double) (i * windowSize) / rate << " s) channel " << ch
                                  << ": peak " << actual[i].peak[ch] << " vs " << expected[i].peak[ch] << ", RMS "
                                  << actual[i].rms[ch] << " vs " << expected[i].rms[ch] << ", projection "
                                  << actual[i].projection[ch] << " vs " << expected[i].projection[ch];
            }
    }
}
