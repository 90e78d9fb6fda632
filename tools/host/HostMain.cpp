// tizzo-host check <plugin> [--reference <plugin>]
//                                            checks a built VST3 or LV2 as a host would; with a
//                                            reference (the VST3 of the same build) it also renders
//                                            the plug-in under a sparse transport, as LV2 hosts
//                                            report it, and compares its hit times with the
//                                            reference's under a full transport
// tizzo-host render <plugin> <out.wav> [--seconds S] [--bpm B] [--rate R] [--block N] [--notes N]
//               [--first-note N] [--transport full|sparse|sparse-no-beat] [--start S]
//               [--tempo-change S=B] [--onsets]
//                                            renders N held notes from C4 (or the first note) up and
//                                            writes a WAV; the transport is reported every block
//                                            (full) or only in the first block and at the tempo
//                                            change, with or without a beat position; the host time
//                                            starts at S seconds; --onsets lists the detected hits
// tizzo-host bench <plugin> [--seconds S] [--rate R] [--block N] [--notes N] [--param I=V ...]
//                                            reports the plug-in's load time and resident memory and
//                                            the real-time multiple of rendering; --param sets
//                                            parameter I to the normalised value V first
// tizzo-host construct [--count N]           constructs the processor of this build N times in this
//                                            process: construction time, resident memory of one
#include "Host.h"
#include "PluginProcessor.h"

#include <juce_events/juce_events.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <chrono>
#include <iostream>

namespace
{
    double numberAfter (const juce::StringArray& args, const char* flag, double fallback)
    {
        const int i = args.indexOf (flag);
        return (i >= 0 && i + 1 < args.size()) ? args[i + 1].getDoubleValue() : fallback;
    }

    tizzohost::RenderSettings settingsFrom (const juce::StringArray& args)
    {
        tizzohost::RenderSettings s;
        s.seconds = numberAfter (args, "--seconds", s.seconds);
        s.bpm = numberAfter (args, "--bpm", s.bpm);
        s.sampleRate = numberAfter (args, "--rate", s.sampleRate);
        s.blockSize = juce::jmax (1, (int) numberAfter (args, "--block", s.blockSize));
        s.numNotes = juce::jlimit (0, 12, (int) numberAfter (args, "--notes", s.numNotes));
        s.firstNote = juce::jlimit (0, 127 - s.numNotes, (int) numberAfter (args, "--first-note", s.firstNote));
        s.startSeconds = numberAfter (args, "--start", s.startSeconds);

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

    int usage()
    {
        std::cerr << "usage: tizzo-host check <plugin> [--reference <plugin>] | render <plugin> <out.wav> [options] | bench <plugin> [options]"
                     " | construct [--count N]\n";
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

    if (command == "render" || command == "bench")
    {
        const auto settings = settingsFrom (args);
        juce::String error;
        const auto residentBefore = tizzohost::residentBytes();
        const auto loadStart = std::chrono::steady_clock::now();
        auto plugin = tizzohost::loadPlugin (pluginPath, settings.sampleRate, settings.blockSize, error);
        const std::chrono::duration<double> loadTime = std::chrono::steady_clock::now() - loadStart;
        const auto residentAfter = tizzohost::residentBytes();
        if (plugin == nullptr)
        {
            std::cerr << "cannot load " << pluginPath << ": " << error << "\n";
            return 1;
        }

        juce::AudioBuffer<float> audio;
        const auto start = std::chrono::steady_clock::now();
        tizzohost::render (*plugin, settings, audio);
        const std::chrono::duration<double> elapsed = std::chrono::steady_clock::now() - start;

        const float peak = juce::jmax (audio.getMagnitude (0, 0, audio.getNumSamples()),
                                       audio.getMagnitude (1, 0, audio.getNumSamples()));

        if (command == "bench")
        {
            std::cout << "loaded in " << loadTime.count() << " s (module, scan and instance), resident memory grew by "
                      << (double) (residentAfter - residentBefore) / (1024.0 * 1024.0) << " MiB\n";
            std::cout << "rendered " << settings.seconds << " s at " << settings.sampleRate << " Hz in blocks of "
                      << settings.blockSize << ": " << elapsed.count() << " s, real-time multiple "
                      << settings.seconds / elapsed.count() << "\n";
            return 0;
        }

        if (args.size() < 3)
            return usage();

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
                  << " s, peak " << juce::Decibels::gainToDecibels (peak, -150.0f) << " dBFS (" << peak << ")\n";
        return 0;
    }

    return usage();
}
