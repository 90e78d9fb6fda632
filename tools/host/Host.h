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
    bool checkPlugin (const juce::String& path);

    struct RenderSettings
    {
        double sampleRate = 48000.0;
        int blockSize = 256;
        double bpm = 120.0;
        double seconds = 16.0;
        int firstNote = 60;   // notes firstNote .. firstNote + numNotes - 1 are held from the start
        int numNotes = 12;
        int velocity = 100;
        bool playing = true;
        std::vector<std::pair<int, float>> parameters; // (index, normalised value) set before rendering
    };

    // Renders into a stereo buffer of settings.seconds length.
    bool render (juce::AudioPluginInstance& plugin, const RenderSettings& settings, juce::AudioBuffer<float>& out);

    bool writeWav (const juce::File& file, const juce::AudioBuffer<float>& audio, double sampleRate);

    // Resident memory of this process in bytes, or -1 where it cannot be read.
    juce::int64 residentBytes();
}
