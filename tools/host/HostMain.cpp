// tizzo-host check <plugin> [--reference <plugin>]
//                                            checks a built VST3 or LV2 as a host would; with a
//                                            reference (the VST3 of the same build) it also renders
//                                            the plug-in under a sparse transport, as LV2 hosts
//                                            report it, and compares its hit times with the
//                                            reference's under a full transport
// tizzo-host render <plugin> <out.wav> [--seconds S] [--bpm B] [--rate R] [--block N] [--notes N]
//               [--first-note N] [--transport full|sparse|sparse-no-beat|ardour] [--start S]
//               [--tempo-change S=B] [--release S] [--state F] [--onsets]
//                                            renders N held notes from C4 (or the first note) up and
//                                            writes a 32-bit float WAV and its peak; the transport is
//                                            reported every block (full) or only in the first block
//                                            and at the tempo change, with or without a beat
//                                            position, or as Ardour does (every block without a beat
//                                            position, after a stopped cycle a little way on); the host time
//                                            starts at S seconds; --state applies a saved state
//                                            first; --release releases the notes at S seconds;
//                                            --onsets lists the detected hits
// tizzo-host bench <plugin> [--seconds S] [--rate R] [--block N] [--notes N] [--state F]
//                  [--instances K] [--repeat R] [--against-dragonfly] [--param I=V ...]
//                  [--release S] [--timed-from T] [--announce N] [--block-pattern N,N,... | --varying]
//                  [--beside-one]
//                                            reports the load time and resident memory of K instances
//                                            and the real-time multiple of rendering all of them in
//                                            turn on one thread (the best of R runs); with
//                                            --against-dragonfly, Dragonfly Room (Debian's
//                                            dragonfly-reverb-lv2) is timed in the same runs on noise at
//                                            the same block size, and the ratio printed; --param sets
//                                            parameter I to the normalised value V first; with
//                                            --release and --timed-from, the notes end at S seconds
//                                            and only the rendering from T seconds on is timed (the
//                                            idle cost once the tails have died); --announce
//                                            announces N as the largest block while blocks of the
//                                            --block size are sent; --block-pattern sends the listed
//                                            sizes in turn, --varying the --block size blocks split
//                                            at fixed pseudo-random points (as at automation points);
//                                            with --beside-one and K > 1, the first instance alone is
//                                            timed too, in runs alternating with those of all K, and
//                                            the speed of each of the K given as a share of the lone one's
// tizzo-host compare <a.wav> <b.wav> [--tolerance T]
//                                            the largest sample difference of two renders; with a
//                                            tolerance, exits 1 when it is larger
// tizzo-host window <plugin> [--seconds S] [--repeat R] [--warmup W] [--play] [--notes N] [--bpm B]
//                                            opens the plug-in's window on the current DISPLAY and
//                                            reports the CPU share of one core this process and the
//                                            display's X server used over R spans of S seconds
//                                            (CPU time from getrusage and /proc, so other load on the
//                                            machine does not count); --play calls processBlock in
//                                            real time with N notes held under a playing transport
// tizzo-host construct [--count N]           constructs the processor of this build N times in this
//                                            process: construction time, resident memory of one
#include "Host.h"
#include "PluginProcessor.h"
#include "support/WindowManagerAtoms.h"

#include <juce_events/juce_events.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <numeric>
#include <iostream>

namespace
{
    double numberAfter (const juce::StringArray& args, const char* flag, double fallback)
    {
        const int i = args.indexOf (flag);
        return (i >= 0 && i + 1 < args.size()) ? args[i + 1].getDoubleValue() : fallback;
    }

    // "peak +0.78 dBFS (1.094 linear), above full scale": the level with its sign, and the words that
    // say so when the render (a float WAV keeps it) went over 1.0, which a fixed-point file would clip.
    juce::String describePeak (float peak)
    {
        if (! std::isfinite (peak))
            return "peak not finite (the render holds NaN or infinite samples)";
        if (peak <= 0.0f)
            return "peak -inf dBFS (silent)";

        // The sign comes from the level itself, so that a peak just under 1.0 reads "-0.00".
        const float db = juce::Decibels::gainToDecibels (peak, -300.0f);
        auto text = juce::String ("peak ") + (db >= 0.0f ? "+" : "-") + juce::String (std::abs (db), 2)
                  + " dBFS (" + juce::String (peak, 3) + " linear)";
        if (peak > 1.0f)
            text << ", above full scale";
        return text;
    }

    tizzohost::RenderSettings settingsFrom (const juce::StringArray& args)
    {
        tizzohost::RenderSettings s;
        s.seconds = numberAfter (args, "--seconds", s.seconds);
        s.bpm = numberAfter (args, "--bpm", s.bpm);
        s.sampleRate = numberAfter (args, "--rate", s.sampleRate);
        s.blockSize = juce::jmax (1, (int) numberAfter (args, "--block", s.blockSize));
        s.announcedBlockSize = juce::jlimit (0, 65536, (int) numberAfter (args, "--announce", 0));
        if (const int i = args.indexOf ("--block-pattern"); i >= 0 && i + 1 < args.size())
            for (const auto& size : juce::StringArray::fromTokens (args[i + 1], ",", ""))
                if (size.getIntValue() > 0)
                    s.blockPattern.push_back (juce::jlimit (1, 65536, size.getIntValue()));
        if (args.contains ("--varying"))
            s.blockPattern = tizzohost::splitBlockPattern (s.blockSize);
        s.numNotes = juce::jlimit (0, 12, (int) numberAfter (args, "--notes", s.numNotes));
        s.firstNote = juce::jlimit (0, 127 - s.numNotes, (int) numberAfter (args, "--first-note", s.firstNote));
        s.startSeconds = numberAfter (args, "--start", s.startSeconds);
        s.releaseSeconds = numberAfter (args, "--release", s.releaseSeconds);
        s.timedFromSeconds = juce::jlimit (0.0, s.seconds, numberAfter (args, "--timed-from", s.timedFromSeconds));

        if (const int i = args.indexOf ("--transport"); i >= 0 && i + 1 < args.size())
            if (! tizzohost::parseTransport (args[i + 1], s.transport))
                std::cerr << "unknown transport '" << args[i + 1] << "', using full\n";

        if (const int i = args.indexOf ("--tempo-change"); i >= 0 && i + 1 < args.size() && args[i + 1].containsChar ('='))
        {
            s.tempoChangeSeconds = args[i + 1].upToFirstOccurrenceOf ("=", false, false).getDoubleValue();
            s.bpmAfterChange = args[i + 1].fromFirstOccurrenceOf ("=", false, false).getDoubleValue();
        }

        for (int i = 0; i + 1 < args.size(); ++i)
            if (args[i] == "--param" && args[i + 1].containsChar ('='))
                s.parameters.push_back ({ args[i + 1].upToFirstOccurrenceOf ("=", false, false).getIntValue(),
                                          args[i + 1].fromFirstOccurrenceOf ("=", false, false).getFloatValue() });
        return s;
    }

    int compareRenders (const juce::StringArray& args)
    {
        juce::AudioBuffer<float> a, b;
        double rateA = 0.0, rateB = 0.0;
        const auto fileA = juce::File::getCurrentWorkingDirectory().getChildFile (args[1]);
        const auto fileB = juce::File::getCurrentWorkingDirectory().getChildFile (args[2]);
        if (! tizzohost::readWav (fileA, a, rateA) || ! tizzohost::readWav (fileB, b, rateB))
        {
            std::cerr << "cannot read both WAV files\n";
            return 2;
        }

        if (a.getNumChannels() != b.getNumChannels() || a.getNumSamples() != b.getNumSamples() || rateA != rateB)
        {
            std::cout << "the renders differ in length, channels or rate\n";
            return 1;
        }

        float largest = 0.0f;
        int where = 0, channel = 0;
        for (int ch = 0; ch < a.getNumChannels(); ++ch)
            for (int i = 0; i < a.getNumSamples(); ++i)
                if (const float d = std::abs (a.getSample (ch, i) - b.getSample (ch, i)); d > largest)
                {
                    largest = d;
                    where = i;
                    channel = ch;
                }

        std::cout << "largest difference " << largest << " (" << juce::Decibels::gainToDecibels (largest, -300.0f)
                  << " dBFS) at " << (double) where / rateA << " s, channel " << channel << "\n";

        const double tolerance = numberAfter (args, "--tolerance", -1.0);
        return tolerance >= 0.0 && (double) largest > tolerance ? 1 : 0;
    }

    // Loads K instances of the plug-in and times them, with Dragonfly Room beside them if asked.
    int bench (const juce::String& pluginPath, const tizzohost::RenderSettings& settings, const juce::File& stateFile,
               const juce::StringArray& args)
    {
        const int count = juce::jlimit (1, 64, (int) numberAfter (args, "--instances", 1));
        const int repeats = juce::jlimit (1, 20, (int) numberAfter (args, "--repeat", 1));

        std::vector<std::unique_ptr<juce::AudioPluginInstance>> instances;
        const auto residentBefore = tizzohost::residentBytes();
        const auto loadStart = std::chrono::steady_clock::now();
        for (int k = 0; k < count; ++k)
        {
            juce::String error;
            auto plugin = tizzohost::loadPlugin (pluginPath, settings.sampleRate, tizzohost::announcedBlockSize (settings), error);
            if (plugin == nullptr || (stateFile != juce::File() && ! tizzohost::applyStateFile (*plugin, stateFile, error)))
            {
                std::cerr << "cannot load " << pluginPath << ": " << error << "\n";
                return 1;
            }
            instances.push_back (std::move (plugin));
        }
        const std::chrono::duration<double> loadTime = std::chrono::steady_clock::now() - loadStart;

        std::vector<juce::AudioPluginInstance*> plugins;
        for (auto& p : instances)
            plugins.push_back (p.get());

        // Prepared once before measuring, so that the resident memory includes every buffer.
        for (auto* p : plugins)
        {
            p->setRateAndBufferSizeDetails (settings.sampleRate, tizzohost::announcedBlockSize (settings));
            p->prepareToPlay (settings.sampleRate, tizzohost::announcedBlockSize (settings));
        }
        const auto residentAfter = tizzohost::residentBytes();

        std::unique_ptr<juce::AudioPluginInstance> dragonfly;
        if (args.contains ("--against-dragonfly"))
        {
            juce::String error;
            dragonfly = tizzohost::loadLv2ByUri ("urn:dragonfly:room", settings.sampleRate, tizzohost::announcedBlockSize (settings), error);
            if (dragonfly == nullptr)
            {
                std::cerr << "cannot load Dragonfly Room (apt-get install dragonfly-reverb-lv2): " << error << "\n";
                return 1;
            }
        }

        // Alternating runs, the best of each: both see the same machine, and a busy moment of the
        // machine counts against neither.
        const double timedSeconds = settings.seconds - settings.timedFromSeconds;
        const bool besideOne = count > 1 && args.contains ("--beside-one");
        double best = 0.0, bestDragonfly = 0.0, bestAlone = 0.0;
        for (int r = 0; r < repeats; ++r)
        {
            best = juce::jmax (best, timedSeconds / tizzohost::timeRendering (plugins, settings, false));
            if (besideOne)
                bestAlone = juce::jmax (bestAlone, timedSeconds / tizzohost::timeRendering ({ plugins.front() }, settings, false));
            if (dragonfly != nullptr)
                bestDragonfly = juce::jmax (bestDragonfly, timedSeconds / tizzohost::timeRendering ({ dragonfly.get() }, settings, true));
        }

        juce::String blocksSent = "blocks of " + juce::String (settings.blockSize);
        if (! settings.blockPattern.empty())
        {
            const auto sum = std::accumulate (settings.blockPattern.begin(), settings.blockPattern.end(), 0.0);
            blocksSent = "a pattern of " + juce::String (settings.blockPattern.size()) + " block sizes (mean "
                         + juce::String (sum / (double) settings.blockPattern.size(), 1) + ", "
                         + juce::String (*std::min_element (settings.blockPattern.begin(), settings.blockPattern.end())) + " to "
                         + juce::String (*std::max_element (settings.blockPattern.begin(), settings.blockPattern.end())) + ")";
        }

        std::cout << "loaded " << count << (count == 1 ? " instance" : " instances") << " in " << loadTime.count()
                  << " s (module, scan and instance), resident memory grew by "
                  << (double) (residentAfter - residentBefore) / (1024.0 * 1024.0) << " MiB\n";
        if (settings.releaseSeconds >= 0.0)
            std::cout << "notes released at " << settings.releaseSeconds << " s; ";
        std::cout << "timed " << timedSeconds << " s (from " << settings.timedFromSeconds << " s) of " << settings.seconds
                  << " s at " << settings.sampleRate << " Hz in " << blocksSent << ", " << tizzohost::announcedBlockSize (settings)
                  << " announced (best of " << repeats << "): real-time multiple " << best;
        if (count > 1)
            std::cout << " for all " << count << " together, " << best * count << " per instance";
        std::cout << "\n";

        if (besideOne)
            std::cout << "one instance alone in the same runs: real-time multiple " << bestAlone << "; each of " << count
                      << " runs at " << best * count / bestAlone << " of its speed\n";

        if (dragonfly != nullptr)
            std::cout << "Dragonfly Room in the same runs: real-time multiple " << bestDragonfly << "; Tizzo / Dragonfly Room = "
                      << best / bestDragonfly << "\n";
        return 0;
    }

    int usage()
    {
        std::cerr << "usage: tizzo-host check <plugin> [--reference <plugin>] | render <plugin> <out.wav> [options] | bench <plugin> [options]"
                     " | window <plugin> [--seconds S] [--repeat R] [--play]"
                     " | compare <a.wav> <b.wav> [--tolerance T] | construct [--count N]\n";
        return 2;
    }
}

int main (int argc, char** argv)
{
    juce::ScopedJuceInitialiser_GUI juceInit;
    juce::StringArray args;
    for (int i = 1; i < argc; ++i)
        args.add (argv[i]);

    if (args.size() >= 1 && args[0] == "construct")
    {
        const int count = juce::jmax (1, (int) numberAfter (args, "--count", 5));

        // Memory first, in a process that has not yet allocated and freed other instances.
        const auto before = tizzohost::residentBytes();
        auto kept = std::make_unique<TizzoAudioProcessor>();
        kept->setRateAndBufferSizeDetails (48000.0, 256);
        kept->prepareToPlay (48000.0, 256);
        const auto after = tizzohost::residentBytes();
        if (! kept->allArchivesLoaded())
            std::cout << "warning: not every instrument archive was found\n";
        kept.reset();

        double total = 0.0, slowest = 0.0;
        for (int i = 0; i < count; ++i)
        {
            const auto start = std::chrono::steady_clock::now();
            TizzoAudioProcessor processor;
            const std::chrono::duration<double> took = std::chrono::steady_clock::now() - start;
            total += took.count();
            slowest = juce::jmax (slowest, took.count());
        }

        std::cout << "resident memory of one prepared instance: " << (double) (after - before) / (1024.0 * 1024.0) << " MiB\n"
                  << "constructed " << count << " times: mean " << total / count << " s, slowest " << slowest << " s\n";
        return 0;
    }

    if (args.size() < 2)
        return usage();

    const auto command = args[0];
    const auto pluginPath = juce::File::getCurrentWorkingDirectory().getChildFile (args[1]).getFullPathName();

    if (command == "check")
    {
        juce::String reference;
        if (const int i = args.indexOf ("--reference"); i >= 0 && i + 1 < args.size())
            reference = juce::File::getCurrentWorkingDirectory().getChildFile (args[i + 1]).getFullPathName();
        return tizzohost::checkPlugin (pluginPath, reference) ? 0 : 1;
    }

    if (command == "compare")
    {
        if (args.size() < 3)
            return usage();
        return compareRenders (args);
    }

    const auto settings = settingsFrom (args);
    juce::File stateFile;
    if (const int i = args.indexOf ("--state"); i >= 0 && i + 1 < args.size())
        stateFile = juce::File::getCurrentWorkingDirectory().getChildFile (args[i + 1]);

    if (command == "bench")
        return bench (pluginPath, settings, stateFile, args);

    if (command == "window")
    {
        tizzohost::WindowLoadSettings load;
        load.seconds = juce::jmax (0.5, numberAfter (args, "--seconds", load.seconds));
        load.repeats = juce::jlimit (1, 100, (int) numberAfter (args, "--repeat", load.repeats));
        load.warmupSeconds = juce::jmax (0.0, numberAfter (args, "--warmup", load.warmupSeconds));
        load.playing = args.contains ("--play");
        load.render = settings;

        // A bare Xvfb has no window manager that would have made these, and the plug-in looks them
        // up once, when it is loaded.
        TestSupport::internWindowManagerAtoms();

        juce::String error;
        auto plugin = tizzohost::loadPlugin (pluginPath, settings.sampleRate, settings.blockSize, error);
        if (plugin == nullptr || (stateFile != juce::File() && ! tizzohost::applyStateFile (*plugin, stateFile, error)))
        {
            std::cerr << "cannot load " << pluginPath << ": " << error << "\n";
            return 1;
        }
        return tizzohost::measureWindowLoad (*plugin, load);
    }

    if (command == "render")
    {
        if (args.size() < 3)
            return usage();

        juce::String error;
        auto plugin = tizzohost::loadPlugin (pluginPath, settings.sampleRate, settings.blockSize, error);
        if (plugin == nullptr || (stateFile != juce::File() && ! tizzohost::applyStateFile (*plugin, stateFile, error)))
        {
            std::cerr << "cannot load " << pluginPath << ": " << error << "\n";
            return 1;
        }

        juce::AudioBuffer<float> audio;
        tizzohost::render (*plugin, settings, audio);

        const float peak = juce::jmax (audio.getMagnitude (0, 0, audio.getNumSamples()),
                                       audio.getMagnitude (1, 0, audio.getNumSamples()));

        const auto outFile = juce::File::getCurrentWorkingDirectory().getChildFile (args[2]);
        if (! tizzohost::writeWav (outFile, audio, settings.sampleRate))
        {
            std::cerr << "cannot write " << outFile.getFullPathName() << "\n";
            return 1;
        }

        if (args.contains ("--onsets"))
        {
            std::cout << "onsets (s):";
            for (auto at : tizzohost::detectOnsets (audio))
                std::cout << " " << juce::String ((double) at / settings.sampleRate, 4);
            std::cout << "\n";
        }

        std::cout << "wrote " << outFile.getFullPathName() << ": " << (double) audio.getNumSamples() / settings.sampleRate
                  << " s, " << describePeak (peak) << "\n";
        return 0;
    }

    return usage();
}
