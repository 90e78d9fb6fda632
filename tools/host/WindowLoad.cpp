#include "Host.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <sys/resource.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <iostream>
#include <thread>

namespace tizzohost
{
namespace
{
    double seconds (const timeval& t) { return (double) t.tv_sec + (double) t.tv_usec * 1.0e-6; }

    // User plus system time of every thread of this process so far.
    double processCpuSeconds()
    {
        rusage usage {};
        getrusage (RUSAGE_SELF, &usage);
        return seconds (usage.ru_utime) + seconds (usage.ru_stime);
    }

    double threadCpuSeconds()
    {
        timespec t {};
        clock_gettime (CLOCK_THREAD_CPUTIME_ID, &t);
        return (double) t.tv_sec + (double) t.tv_nsec * 1.0e-9;
    }

    // Files under /proc report a size of 0, so they are read to their end rather than by size.
    std::string readProcFile (const juce::File& file)
    {
        std::ifstream in (file.getFullPathName().toStdString(), std::ios::binary);
        return std::string (std::istreambuf_iterator<char> (in), std::istreambuf_iterator<char>());
    }

    // The display number of DISPLAY (":93.0" -> ":93"); empty when unset.
    juce::String displayName()
    {
        const char* display = std::getenv ("DISPLAY");
        if (display == nullptr)
            return {};
        const juce::String name (display);
        return name.fromFirstOccurrenceOf (":", true, false).upToFirstOccurrenceOf (".", false, false);
    }

    // The X server serving `display`: a process named Xvfb, Xorg or X with the display among its
    // arguments. 0 when none is found (a remote display, or a server of another user's namespace).
    int findXServer (const juce::String& display)
    {
        if (display.isEmpty())
            return 0;

        for (const auto& entry : juce::RangedDirectoryIterator (juce::File ("/proc"), false, "*", juce::File::findDirectories))
        {
            const int pid = entry.getFile().getFileName().getIntValue();
            if (pid <= 0)
                continue;

            // The arguments, each ended by a zero byte.
            juce::StringArray args;
            std::istringstream raw (readProcFile (entry.getFile().getChildFile ("cmdline")));
            for (std::string arg; std::getline (raw, arg, '\0');)
                args.add (juce::String::fromUTF8 (arg.data(), (int) arg.size()));
            if (args.isEmpty())
                continue;

            const auto program = args[0].fromLastOccurrenceOf ("/", false, false);
            if ((program == "Xvfb" || program == "Xorg" || program == "X") && args.contains (display))
                return pid;
        }
        return 0;
    }

    // User plus system time of another process so far, from /proc; negative when unreadable.
    double otherProcessCpuSeconds (int pid)
    {
        if (pid <= 0)
            return -1.0;

        const juce::String stat (readProcFile (juce::File ("/proc/" + juce::String (pid) + "/stat")));
        // The fields after the command name, which is in parentheses and may hold blanks.
        juce::StringArray fields;
        fields.addTokens (stat.fromLastOccurrenceOf (")", false, false).trim(), " ", {});
        if (fields.size() < 13)
            return -1.0;

        const double ticks = (double) sysconf (_SC_CLK_TCK);
        return (fields[11].getDoubleValue() + fields[12].getDoubleValue()) / ticks;
    }

    // A host transport that plays on at a steady tempo.
    class PlayingPlayHead final : public juce::AudioPlayHead
    {
    public:
        PlayingPlayHead (double rate, double tempo) : sampleRate (rate), bpm (tempo) {}

        void moveTo (juce::int64 sample) { position = sample; }

        juce::Optional<PositionInfo> getPosition() const override
        {
            PositionInfo info;
            info.setBpm (bpm);
            info.setIsPlaying (true);
            info.setTimeInSamples (position);
            info.setTimeInSeconds ((double) position / sampleRate);
            info.setPpqPosition ((double) position / sampleRate * bpm / 60.0);
            info.setTimeSignature (juce::AudioPlayHead::TimeSignature { 4, 4 });
            return info;
        }

    private:
        const double sampleRate, bpm;
        juce::int64 position = 0;
    };

    // Calls processBlock in real time, as an audio device would, with the settings' notes held
    // and the transport playing. Keeps the CPU time it spends itself apart.
    class AudioCalls final : public juce::Thread
    {
    public:
        AudioCalls (juce::AudioPluginInstance& p, const RenderSettings& s)
            : juce::Thread ("tizzo-host audio"), plugin (p), settings (s), playHead (s.sampleRate, s.bpm)
        {
        }

        ~AudioCalls() override { stopThread (2000); }

        double cpuSeconds() const { return cpu.load(); }

        void run() override
        {
            plugin.setPlayHead (&playHead);
            juce::AudioBuffer<float> buffer (juce::jmax (2, plugin.getTotalNumOutputChannels()), settings.blockSize);
            juce::MidiBuffer midi;
            const auto period = std::chrono::duration<double> ((double) settings.blockSize / settings.sampleRate);
            auto due = std::chrono::steady_clock::now();
            juce::int64 at = 0;

            while (! threadShouldExit())
            {
                midi.clear();
                if (at == 0)
                    for (int n = 0; n < settings.numNotes; ++n)
                        midi.addEvent (juce::MidiMessage::noteOn (1, settings.firstNote + n, (juce::uint8) settings.velocity), 0);

                buffer.clear();
                playHead.moveTo (at);
                plugin.processBlock (buffer, midi);
                at += settings.blockSize;
                cpu.store (threadCpuSeconds());

                due += std::chrono::duration_cast<std::chrono::steady_clock::duration> (period);
                std::this_thread::sleep_until (due);
            }

            plugin.setPlayHead (nullptr);
        }

    private:
        juce::AudioPluginInstance& plugin;
        const RenderSettings settings;
        PlayingPlayHead playHead;
        std::atomic<double> cpu { 0.0 };
    };

    struct Sample
    {
        double wall = 0.0, process = 0.0, audio = 0.0, server = -1.0;
    };

    // Runs the message loop: the warm-up, then `runs` spans of `span` seconds, a sample at each
    // boundary; stops the loop after the last. It wakes only at the boundaries, so that the
    // process measured runs no timer beyond those of the plug-in and of JUCE's hosting code.
    class Sampler final : private juce::Timer
    {
    public:
        Sampler (double warmup, double span, int runs, int serverPid, const AudioCalls* audio)
            : warmupSeconds (warmup), spanSeconds (span), count (runs), xServer (serverPid), audioCalls (audio)
        {
            start = std::chrono::steady_clock::now();
            waitForNextBoundary();
        }

        std::vector<Sample> samples;

    private:
        double elapsedSeconds() const
        {
            return std::chrono::duration<double> (std::chrono::steady_clock::now() - start).count();
        }

        double nextBoundary() const { return warmupSeconds + spanSeconds * (double) samples.size(); }

        void waitForNextBoundary()
        {
            const double left = nextBoundary() - elapsedSeconds();
            startTimer (juce::jmax (1, (int) std::ceil (left * 1000.0)));
        }

        void timerCallback() override
        {
            // The sample holds the time it was taken, so a late timer changes no share.
            const double elapsed = elapsedSeconds();
            if (elapsed < nextBoundary())
            {
                waitForNextBoundary();
                return;
            }

            samples.push_back ({ elapsed, processCpuSeconds(), audioCalls != nullptr ? audioCalls->cpuSeconds() : 0.0,
                                 otherProcessCpuSeconds (xServer) });

            if ((int) samples.size() > count)
            {
                stopTimer();
                juce::MessageManager::getInstance()->stopDispatchLoop();
                return;
            }

            waitForNextBoundary();
        }

        const double warmupSeconds, spanSeconds;
        const int count, xServer;
        const AudioCalls* audioCalls;
        std::chrono::steady_clock::time_point start;
    };

    double median (std::vector<double> v)
    {
        if (v.empty())
            return 0.0;
        std::sort (v.begin(), v.end());
        const size_t n = v.size();
        return n % 2 == 1 ? v[n / 2] : 0.5 * (v[n / 2 - 1] + v[n / 2]);
    }

    juce::String percent (double share) { return juce::String (share * 100.0, 2) + " %"; }
}

int measureWindowLoad (juce::AudioPluginInstance& plugin, const WindowLoadSettings& s)
{
    const auto display = displayName();
    if (display.isEmpty())
    {
        std::cerr << "DISPLAY is not set: the window needs an X server (e.g. Xvfb :93 & DISPLAY=:93)\n";
        return 1;
    }

    plugin.setRateAndBufferSizeDetails (s.render.sampleRate, s.render.blockSize);
    plugin.prepareToPlay (s.render.sampleRate, s.render.blockSize);

    std::unique_ptr<juce::AudioProcessorEditor> editor (plugin.createEditorIfNeeded());
    if (editor == nullptr)
    {
        std::cerr << "the plug-in made no editor\n";
        return 1;
    }

    // A plain top-level window, as a host's plug-in window is; no title bar of ours to draw.
    editor->setTopLeftPosition (20, 20);
    editor->addToDesktop (0);
    editor->setVisible (true);

    std::unique_ptr<AudioCalls> audio;
    if (s.playing)
    {
        audio = std::make_unique<AudioCalls> (plugin, s.render);
        audio->startThread (juce::Thread::Priority::highest);
    }

    const int server = findXServer (display);
    Sampler sampler (s.warmupSeconds, s.seconds, s.repeats, server, audio.get());
    juce::MessageManager::getInstance()->runDispatchLoop();

    audio.reset();
    // Deleted while still on the desktop: a hosted plug-in's window takes its embedded client
    // away first, then its own window.
    editor.reset();
    plugin.releaseResources();

    std::cout << "window open on " << display << " ("
              << (s.playing ? juce::String (s.render.numNotes) + " notes held, transport playing, processBlock in real time"
                            : juce::String ("nothing playing, no processBlock calls"))
              << "); X server " << (server > 0 ? "pid " + juce::String (server) : juce::String ("not found")) << "\n";

    std::vector<double> processShares, windowShares, serverShares, totalShares;
    for (size_t i = 1; i < sampler.samples.size(); ++i)
    {
        const auto& a = sampler.samples[i - 1];
        const auto& b = sampler.samples[i];
        const double wall = b.wall - a.wall;
        const double process = (b.process - a.process) / wall;
        const double withoutAudio = process - (b.audio - a.audio) / wall;
        const double serverShare = (a.server >= 0.0 && b.server >= 0.0) ? (b.server - a.server) / wall : -1.0;

        processShares.push_back (process);
        windowShares.push_back (withoutAudio);
        serverShares.push_back (serverShare);
        totalShares.push_back (process + juce::jmax (0.0, serverShare));

        std::cout << "run " << i << " (" << juce::String (wall, 2) << " s): plug-in process " << percent (process);
        if (s.playing)
            std::cout << " (without the audio thread " << percent (withoutAudio) << ")";
        if (serverShare >= 0.0)
            std::cout << ", X server " << percent (serverShare) << ", together " << percent (process + serverShare);
        std::cout << " of one core\n";
    }

    std::cout << "median of " << processShares.size() << ": plug-in process " << percent (median (processShares));
    if (s.playing)
        std::cout << " (without the audio thread " << percent (median (windowShares)) << ")";
    if (server > 0)
        std::cout << ", X server " << percent (median (serverShares)) << ", together " << percent (median (totalShares));
    std::cout << " of one core\n";
    return 0;
}
}
