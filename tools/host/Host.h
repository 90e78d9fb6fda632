// A minimal offline plug-in host: loads a VST3 or LV2 binary through JUCE's hosting code, checks it the
// way a DAW relies on, renders held MIDI notes under a steady transport, and times rendering.
#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include <utility>
#include <vector>

namespace tizzohost
{
    std::unique_ptr<juce::AudioPluginInstance> loadPlugin (const juce::String& path, double sampleRate,
                                                           int blockSize, juce::String& error);

    // Prints one line per check; returns true when everything holds.
    // With a reference (the VST3 of the same build), an LV2 is also rendered under a sparse transport
    // and its hit times are compared with the reference's under a full one.
    bool checkPlugin (const juce::String& path, const juce::String& referencePath = {});

    // How the host reports its transport to the plug-in.
    enum class Transport
    {
        full,              // beat position, sample time, tempo and playing flag in every block
        sparse,            // the same, only in the first block and where the tempo changes (an LV2 host)
        sparseWithoutBeat, // sample time, tempo and playing flag, only then
        ardour,            // sample time, tempo and playing flag every block, no beat position, after a
                           // block reported with the transport stopped a little way on (Ardour's LV2
                           // messages in a bounce); that block is rendered before the first sample
    };

    // "full", "sparse", "sparse-no-beat", "ardour"; false for anything else.
    bool parseTransport (const juce::String& name, Transport& transport);
    juce::String transportName (Transport transport);

    struct RenderSettings
    {
        double sampleRate = 48000.0;
        int blockSize = 256;
        int announcedBlockSize = 0;   // the largest block announced in prepareToPlay (0: blockSize)
        std::vector<int> blockPattern; // timeRendering: block sizes sent in turn, over and over (empty: blockSize)
        double bpm = 120.0;
        double seconds = 16.0;
        int firstNote = 60;   // notes firstNote .. firstNote + numNotes - 1 are held from the start
        int numNotes = 12;
        int velocity = 100;
        bool playing = true;
        Transport transport = Transport::full;
        double startSeconds = 0.0;        // host time of the first sample
        double tempoChangeSeconds = -1.0; // render time at which the tempo becomes bpmAfterChange (< 0: never)
        double bpmAfterChange = 120.0;
        double releaseSeconds = -1.0;     // render time at which the held notes are released (< 0: never)
        double timedFromSeconds = 0.0;    // timeRendering: only the blocks from here on are timed
        std::vector<std::pair<int, float>> parameters; // (index, normalised value) set before rendering
        std::vector<std::pair<int, float>> tableParameters; // (row of the parameter table, value), by name
    };

    // The block size announced to prepareToPlay: at least every block that is sent.
    int announcedBlockSize (const RenderSettings& settings);

    // Blocks of about `blockSize` split at deterministic points, as a host splits its blocks where
    // parameters are automated: one to three pieces each, over 64 host blocks.
    std::vector<int> splitBlockPattern (int blockSize);

    // Renders into a stereo buffer of settings.seconds length.
    bool render (juce::AudioPluginInstance& plugin, const RenderSettings& settings, juce::AudioBuffer<float>& out);

    // Sample positions where a hit begins: a rise of the short-time energy well above what came just
    // before it. Meant for renders of dry percussion (no reverb or room).
    std::vector<juce::int64> detectOnsets (const juce::AudioBuffer<float>& audio);

    bool writeWav (const juce::File& file, const juce::AudioBuffer<float>& audio, double sampleRate);
    bool readWav (const juce::File& file, juce::AudioBuffer<float>& audio, double& sampleRate);

    // Renders settings.seconds on every plug-in, block by block in turn on this one thread (the held
    // notes of the settings, or steady noise as input for effects), and returns the seconds the
    // plug-ins spent in processBlock (this thread's CPU time) from settings.timedFromSeconds on: the
    // render's time less that of the same render without the plug-ins.
    double timeRendering (const std::vector<juce::AudioPluginInstance*>& plugins, const RenderSettings& settings,
                          bool noiseInput);

    // An LV2 plug-in installed on this machine, by its URI (e.g. "urn:dragonfly:room"), as a stereo effect.
    std::unique_ptr<juce::AudioPluginInstance> loadLv2ByUri (const juce::String& uri, double sampleRate, int blockSize,
                                                             juce::String& error);

    // Applies a saved state (a .tizzo file) as a host's restore does.
    bool applyStateFile (juce::AudioPluginInstance& plugin, const juce::File& file, juce::String& error);

    struct WindowLoadSettings
    {
        double seconds = 10.0;        // length of one measured span
        int repeats = 3;              // spans measured one after the other
        double warmupSeconds = 2.0;   // after the window opened, before the first span
        bool playing = false;         // processBlock in real time with the notes held, transport playing
        RenderSettings render;        // rate, block size, tempo and notes of the playing case
    };

    // Opens the plug-in's editor in a window on the current DISPLAY, runs the message loop and
    // prints, for each span, the CPU time this process (and the display's X server, where it is a
    // local Xvfb or Xorg) used as a share of one core. Returns 0 when it could measure.
    int measureWindowLoad (juce::AudioPluginInstance& plugin, const WindowLoadSettings& settings);

    // Resident memory of this process in bytes, or -1 where it cannot be read.
    juce::int64 residentBytes();
}
