#include "Host.h"

#include "ZQParameters.h"

#include <juce_audio_formats/juce_audio_formats.h>

#include <cmath>
#include <map>
#include <set>
#include <iostream>

namespace tizzohost
{
namespace
{
    // A steady transport: tempo fixed, position advanced block by block.
    class SteadyPlayHead final : public juce::AudioPlayHead
    {
    public:
        double bpm = 120.0, sampleRate = 48000.0;
        bool playing = true;
        juce::int64 samplePosition = 0;

        juce::Optional<PositionInfo> getPosition() const override
        {
            PositionInfo info;
            info.setBpm (bpm);
            info.setIsPlaying (playing);
            info.setTimeInSamples (samplePosition);
            info.setTimeInSeconds ((double) samplePosition / sampleRate);
            info.setPpqPosition ((double) samplePosition / sampleRate * bpm / 60.0);
            info.setTimeSignature (juce::AudioPlayHead::TimeSignature { 4, 4 });
            return info;
        }
    };

    struct Checker
    {
        bool ok = true;

        void expect (bool condition, const juce::String& what)
        {
            std::cout << (condition ? "ok    " : "FAIL  ") << what << std::endl;
            ok = ok && condition;
        }
    };
}

std::unique_ptr<juce::AudioPluginInstance> loadPlugin (const juce::String& path, double sampleRate,
                                                       int blockSize, juce::String& error)
{
    juce::AudioPluginFormatManager formats;
    formats.addDefaultFormats();

    for (auto* format : formats.getFormats())
    {
        // LV2 plug-ins are named by URI: load the bundle's folder and take the plug-in found there.
        if (path.endsWithIgnoreCase (".lv2") && format->getName() == "LV2")
        {
            const juce::File bundle (path);
            for (const auto& uri : format->searchPathsForPlugins (juce::FileSearchPath (bundle.getParentDirectory().getFullPathName()), false, false))
            {
                juce::OwnedArray<juce::PluginDescription> types;
                format->findAllTypesForFile (types, uri);
                if (! types.isEmpty() && types[0]->name == "Tizzo")
                    return format->createInstanceFromDescription (*types[0], sampleRate, blockSize, error);
            }
            continue;
        }

        if (! format->fileMightContainThisPluginType (path))
            continue;

        juce::OwnedArray<juce::PluginDescription> types;
        format->findAllTypesForFile (types, path);

        if (types.isEmpty())
            continue;

        return format->createInstanceFromDescription (*types[0], sampleRate, blockSize, error);
    }

    error = "no plug-in found in " + path;
    return nullptr;
}

bool render (juce::AudioPluginInstance& plugin, const RenderSettings& settings, juce::AudioBuffer<float>& out)
{
    SteadyPlayHead playHead;
    playHead.bpm = settings.bpm;
    playHead.sampleRate = settings.sampleRate;
    playHead.playing = settings.playing;

    plugin.setPlayHead (&playHead);

    const auto& params = plugin.getParameters();
    for (const auto& [index, value] : settings.parameters)
        if (juce::isPositiveAndBelow (index, params.size()))
            params[index]->setValueNotifyingHost (value);

    plugin.setRateAndBufferSizeDetails (settings.sampleRate, settings.blockSize);
    plugin.prepareToPlay (settings.sampleRate, settings.blockSize);

    const auto total = (int) std::llround (settings.seconds * settings.sampleRate);
    const int channels = juce::jmax (2, plugin.getTotalNumOutputChannels());
    out.setSize (2, total);
    out.clear();

    juce::AudioBuffer<float> block (channels, settings.blockSize);
    juce::MidiBuffer midi;

    for (int pos = 0; pos < total; pos += settings.blockSize)
    {
        const int n = juce::jmin (settings.blockSize, total - pos);
        block.setSize (channels, n, false, false, true);
        block.clear();
        midi.clear();

        if (pos == 0)
            for (int i = 0; i < settings.numNotes; ++i)
                midi.addEvent (juce::MidiMessage::noteOn (1, settings.firstNote + i, (juce::uint8) settings.velocity), 0);

        playHead.samplePosition = pos;
        plugin.processBlock (block, midi);

        for (int ch = 0; ch < 2; ++ch)
            out.copyFrom (ch, pos, block, ch, 0, n);
    }

    plugin.releaseResources();
    plugin.setPlayHead (nullptr);
    return true;
}

bool writeWav (const juce::File& file, const juce::AudioBuffer<float>& audio, double sampleRate)
{
    file.deleteFile();
    auto stream = std::unique_ptr<juce::OutputStream> (file.createOutputStream());
    if (stream == nullptr)
        return false;

    juce::WavAudioFormat wav;
    std::unique_ptr<juce::AudioFormatWriter> writer (wav.createWriterFor (stream.get(), sampleRate, 2, 24, {}, 0));
    if (writer == nullptr)
        return false;

    stream.release(); // the writer owns the stream now
    return writer->writeFromAudioSampleBuffer (audio, 0, audio.getNumSamples());
}

juce::int64 residentBytes()
{
   #if JUCE_LINUX
    // "VmRSS:   12345 kB"
    for (const auto& line : juce::StringArray::fromLines (juce::File ("/proc/self/status").loadFileAsString()))
        if (line.startsWith ("VmRSS:"))
            return line.fromFirstOccurrenceOf (":", false, false).trim().getLargeIntValue() * 1024;
   #endif
    return -1;
}

bool checkPlugin (const juce::String& path)
{
    Checker c;
    juce::String error;
    auto plugin = loadPlugin (path, 48000.0, 512, error);
    c.expect (plugin != nullptr, "loads " + path + (error.isNotEmpty() ? " (" + error + ")" : juce::String()));
    if (plugin == nullptr)
        return false;

    c.expect (plugin->getName() == "Tizzo", "name is Tizzo (got " + plugin->getName() + ")");
    c.expect (plugin->acceptsMidi(), "accepts MIDI");
    c.expect (! plugin->producesMidi(), "produces no MIDI");
    c.expect (plugin->getTailLengthSeconds() == 0.0, "no tail");
    // A single program is not published as a program list through VST3, so the host sees none there.
    const int expectedPrograms = path.endsWithIgnoreCase (".vst3") ? 0 : 1;
    c.expect (plugin->getNumPrograms() == expectedPrograms,
              "one program (host sees " + juce::String (plugin->getNumPrograms()) + ")");

    c.expect (plugin->getBusCount (false) == 1, "one output bus");
    if (auto* bus = plugin->getBus (false, 0))
    {
        c.expect (bus->getName() == "Output", "output bus is named Output (got " + bus->getName() + ")");
        c.expect (bus->getCurrentLayout() == juce::AudioChannelSet::stereo(), "output bus is stereo");
    }
    c.expect (plugin->getTotalNumInputChannels() == 0, "no audio input");

    // Hosts may add a bypass parameter of their own, and LV2 hosts list parameters in URI order, so
    // parameters are matched to table rows by name (names are unique in the table).
    const auto& params = plugin->getParameters();
    std::map<juce::String, int> rowByName;
    for (int i = 0; i < ZQ_NUM_PARAMS; ++i)
        rowByName[ZQ_PARAMS[i].name] = i;

    std::set<int> seen;
    int mismatches = 0, extras = 0;
    for (auto* p : params)
    {
        const auto name = p->getName (128);
        const auto found = rowByName.find (name);
        if (found == rowByName.end())
        {
            ++extras;
            std::cout << "      host-added parameter '" << name << "'" << std::endl;
            continue;
        }

        const int i = found->second;
        seen.insert (i);
        juce::String id;
        if (auto* hosted = dynamic_cast<juce::HostedAudioProcessorParameter*> (p))
            id = hosted->getParameterID();

        const bool defaultOk = std::abs (p->getDefaultValue() - ZQ_PARAMS[i].defaultValue.f) < 1.0e-6f;
        // The start-up state sets the values; they only have to be in range.
        const bool valueOk = p->getValue() >= 0.0f && p->getValue() <= 1.0f;
        // LV2 carries the id, escaped for its URI rules (a leading digit becomes '_'); VST3 carries
        // only a numeric hash of it.
        const auto escaped = juce::URL::addEscapeChars (juce::String (i) + ZQ_PARAMS[i].name, true).replace ("%", "_");
        const bool idOk = ! path.endsWithIgnoreCase (".lv2") || id.endsWith (":_" + escaped.substring (1));
        const bool orderOk = path.endsWithIgnoreCase (".lv2") || p->getParameterIndex() == i;

        if (! (defaultOk && valueOk && idOk && orderOk) && ++mismatches <= 5)
            std::cout << "      parameter " << i << ": name '" << name << "' id '" << id << "' index "
                      << p->getParameterIndex() << " default " << p->getDefaultValue() << " value " << p->getValue() << std::endl;
    }
    c.expect ((int) seen.size() == ZQ_NUM_PARAMS && extras <= 1,
              "137 parameters by name (" + juce::String ((int) seen.size()) + " found, " + juce::String (extras) + " added by the host)");
    c.expect (mismatches == 0, "parameter ids, order and defaults match the table");

    RenderSettings settings;
    settings.seconds = 1.0;
    settings.blockSize = 512;
    juce::AudioBuffer<float> audio;
    render (*plugin, settings, audio);
    bool finite = true;
    for (int ch = 0; ch < audio.getNumChannels(); ++ch)
        for (int i = 0; i < audio.getNumSamples(); ++i)
            finite = finite && std::isfinite (audio.getSample (ch, i));
    c.expect (finite, "rendered audio is finite");

    juce::MemoryBlock first, second;
    plugin->getStateInformation (first);
    auto fresh = loadPlugin (path, 48000.0, 512, error);
    c.expect (fresh != nullptr, "a second instance loads");
    if (fresh != nullptr)
    {
        fresh->setStateInformation (first.getData(), (int) first.getSize());
        fresh->getStateInformation (second);
        c.expect (first.getSize() > 0 && first == second,
                  "state saved, restored on a fresh instance and saved again is identical ("
                      + juce::String ((juce::int64) first.getSize()) + " bytes)");
    }

    std::cout << (c.ok ? "PASS" : "FAILED") << std::endl;
    return c.ok;
}
}
