// Helpers for the processor tests: temporary product folders with the built instrument archives and
// a factory preset tree, a steerable play head, and block-by-block rendering with MIDI placed at
// absolute samples. Alerts are recorded with support/ScopedAlerts.h.
#pragma once

#include "EmbeddedResources.h"
#include "Platform.h"
#include "PluginProcessor.h"
#include "PresetFile.h"
#include "support/ScopedAlerts.h"
#include "support/TempFolder.h"

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <thread>
#include <vector>

namespace proctest
{

// The archives the build made (the tests' environment names the folder).
inline juce::File builtSoundsFolder()
{
    const auto dir = juce::SystemStats::getEnvironmentVariable ("TIZZO_SOUNDS_DIR", {});
    if (dir.isNotEmpty())
        return juce::File (dir);

    const auto shared = juce::SystemStats::getEnvironmentVariable (tizzo::platform::sharedDataDirVariable, {});
    return shared.isNotEmpty() ? juce::File (shared).getChildFile ("appdata").getChildFile ("sounds") : juce::File();
}

// A per-user and a machine-wide product folder under a fresh temporary root, removed afterwards.
class TempProductFolders
{
public:
    TempProductFolders()
    {
        root = TestSupport::newTempFolder ("tizzo-processor-test");
        root.createDirectory();
        user = root.getChildFile ("user");
        shared = root.getChildFile ("shared");
        user.createDirectory();
        shared.createDirectory();
    }

    ~TempProductFolders() { root.deleteRecursively(); }

    tizzo::platform::DataFolders folders() const { return { user, shared }; }

    // Links the built archives into shared/appdata/sounds, all but the ones named.
    int installSounds (const juce::StringArray& leaveOut = {}) const
    {
        const auto sounds = shared.getChildFile ("appdata").getChildFile ("sounds");
        sounds.createDirectory();

        int linked = 0;
        for (const auto& entry : juce::RangedDirectoryIterator (builtSoundsFolder(), false, "*.qga"))
        {
            const auto source = entry.getFile();
            if (leaveOut.contains (source.getFileName()))
                continue;
            if (source.createSymbolicLink (sounds.getChildFile (source.getFileName()), true))
                ++linked;
        }
        return linked;
    }

    // A factory category folder ("NN_Title"), created on demand.
    juce::File factoryCategory (const juce::String& folderName) const
    {
        auto dir = shared.getChildFile ("Factory Presets").getChildFile (folderName);
        dir.createDirectory();
        return dir;
    }

    static bool writePreset (const juce::File& file, const juce::MemoryBlock& state)
    {
        return PresetFile::writeFile (file, state.getData(), state.getSize(), PresetFile::defaultHeaderWord);
    }

    juce::File root, user, shared;
};

// A host transport the test moves by hand.
struct TestPlayHead final : public juce::AudioPlayHead
{
    double ppq = 0.0;
    double bpm = 120.0;
    bool playing = true;
    juce::int64 timeInSamples = 0;

    juce::Optional<PositionInfo> getPosition() const override
    {
        PositionInfo info;
        info.setPpqPosition (ppq);
        info.setBpm (bpm);
        info.setIsPlaying (playing);
        info.setTimeInSamples (timeInSamples);
        return info;
    }
};

inline bool allRoomsLoaded (const TizzoAudioProcessor& p)
{
    for (const auto& room : p.rooms)
        if (room.getPreparedResponse().getNumSamples() <= 1)
            return false;
    return true;
}

// prepareToPlay, repeated until all four rooms have their responses, so that two processors render
// the same rooms from their first block on.
inline void prepare (TizzoAudioProcessor& p, double rate, int maxBlock)
{
    p.setPlayConfigDetails (0, 2, rate, maxBlock);
    p.prepareToPlay (rate, maxBlock);

    for (int attempt = 0; attempt < 500 && ! allRoomsLoaded (p); ++attempt)
    {
        std::this_thread::sleep_for (std::chrono::milliseconds (10));
        p.prepareToPlay (rate, maxBlock);
    }
}

inline juce::AudioParameterFloat& param (TizzoAudioProcessor& p, int index)
{
    return *p.getParameterByIndex (index);
}

inline void setParam (TizzoAudioProcessor& p, int index, float value)
{
    param (p, index).setValueNotifyingHost (value);
}

inline void setSlotParam (TizzoAudioProcessor& p, int slot, int k, float value)
{
    setParam (p, zqSlotParamIndex (slot, k), value);
}

struct TimedMidi
{
    juce::int64 sample;
    juce::MidiMessage message;
};

// The note-on of every slot at the given sample (C4 upwards, channel 1).
inline std::vector<TimedMidi> allNotesOn (juce::int64 at = 0, int velocity = 100)
{
    std::vector<TimedMidi> events;
    for (int s = 0; s < ZQ_NUM_SLOTS; ++s)
        events.push_back ({ at, juce::MidiMessage::noteOn (1, 60 + s, (juce::uint8) velocity) });
    return events;
}

// Renders `total` samples in blocks whose sizes nextBlock gives (called with the block's start), the
// MIDI events at their absolute samples, the transport (if any) advancing with the audio.
inline juce::AudioBuffer<float> render (TizzoAudioProcessor& p, TestPlayHead* head, int total,
                                        const std::function<int (int)>& nextBlock,
                                        const std::vector<TimedMidi>& events = {})
{
    juce::AudioBuffer<float> out (2, total);
    out.clear();
    p.setPlayHead (head);

    const double rate = p.getSampleRate() > 0.0 ? p.getSampleRate() : 44100.0;
    const double startPpq = head != nullptr ? head->ppq : 0.0;
    const juce::int64 startTime = head != nullptr ? head->timeInSamples : 0;

    juce::AudioBuffer<float> block;
    juce::MidiBuffer midi;

    for (int start = 0; start < total;)
    {
        const int n = juce::jlimit (1, total - start, nextBlock (start));
        block.setSize (2, n, false, false, true);
        midi.clear();

        for (const auto& e : events)
            if (e.sample >= start && e.sample < start + n)
                midi.addEvent (e.message, (int) (e.sample - start));

        if (head != nullptr && head->playing)
        {
            head->ppq = startPpq + (double) start * head->bpm / 60.0 / rate;
            head->timeInSamples = startTime + start;
        }

        p.processBlock (block, midi);

        for (int ch = 0; ch < 2; ++ch)
            out.copyFrom (ch, start, block, ch, 0, n);

        start += n;
    }

    if (head != nullptr && head->playing)
    {
        head->ppq = startPpq + (double) total * head->bpm / 60.0 / rate;
        head->timeInSamples = startTime + total;
    }

    p.setPlayHead (nullptr);
    return out;
}

inline float peakOf (const juce::AudioBuffer<float>& b)
{
    float peak = 0.0f;
    for (int ch = 0; ch < b.getNumChannels(); ++ch)
        peak = std::max (peak, b.getMagnitude (ch, 0, b.getNumSamples()));
    return peak;
}

inline bool allFinite (const juce::AudioBuffer<float>& b)
{
    for (int ch = 0; ch < b.getNumChannels(); ++ch)
        for (int i = 0; i < b.getNumSamples(); ++i)
            if (! std::isfinite (b.getSample (ch, i)))
                return false;
    return true;
}

inline float maxDifference (const juce::AudioBuffer<float>& a, const juce::AudioBuffer<float>& b)
{
    float diff = 0.0f;
    for (int ch = 0; ch < std::min (a.getNumChannels(), b.getNumChannels()); ++ch)
        for (int i = 0; i < std::min (a.getNumSamples(), b.getNumSamples()); ++i)
            diff = std::max (diff, std::abs (a.getSample (ch, i) - b.getSample (ch, i)));
    return diff;
}

inline juce::MemoryBlock stateOf (TizzoAudioProcessor& p, bool isPreset = false)
{
    juce::MemoryBlock block;
    p.getStateInformation (block, isPreset);
    return block;
}

inline bool sameBytes (const juce::MemoryBlock& a, const juce::MemoryBlock& b)
{
    return a.getSize() == b.getSize() && (a.getSize() == 0 || std::memcmp (a.getData(), b.getData(), a.getSize()) == 0);
}

inline bool hasEmbeddedDefaultState()
{
    int size = 0;
    return BinaryData::getNamedResource ("default_tizzo", size) != nullptr && size > 0;
}

} // namespace proctest
