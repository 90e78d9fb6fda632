#include "Host.h"

#include "ZQParameters.h"

#include <juce_audio_formats/juce_audio_formats.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <ctime>
#include <limits>
#include <map>
#include <set>
#include <iostream>

namespace tizzohost
{
namespace
{
    // The host's transport: a tempo, maybe one tempo change, the position advanced block by block.
    // Depending on the settings it is reported every block, or only where an LV2 host would send a
    // time position: in the first block and where the tempo changes (nothing in between). Ardour
    // reports every block without a beat position, and before a bounce it runs a cycle with the
    // transport stopped where its engine stood, a little way on from the bounce's start.
    class ScriptedPlayHead final : public juce::AudioPlayHead
    {
    public:
        explicit ScriptedPlayHead (const RenderSettings& s)
            : settings (s),
              startTime ((juce::int64) std::llround (s.startSeconds * s.sampleRate)),
              changeAt (s.tempoChangeSeconds >= 0.0 ? (juce::int64) std::llround (s.tempoChangeSeconds * s.sampleRate) : -1)
        {
        }

        // The block about to be rendered starts at render sample `at`.
        void moveTo (juce::int64 at) { blockStart = at; }

        // Before the render: the transport stands still, stoppedAhead samples on from its start.
        void standAhead (bool standing) { standingAhead = standing; }
        static constexpr juce::int64 stoppedAhead = 272;

        // The render sample where the tempo changes, or -1.
        juce::int64 tempoChangeSample() const { return changeAt; }

        juce::Optional<PositionInfo> getPosition() const override
        {
            const bool changed = changeAt >= 0 && blockStart >= changeAt;
            const bool reports = settings.transport == Transport::full || settings.transport == Transport::ardour
                                 || blockStart == 0 || blockStart == changeAt;
            if (! reports)
                return {};

            if (standingAhead)
            {
                PositionInfo info;
                info.setBpm (settings.bpm);
                info.setIsPlaying (false);
                info.setTimeInSamples (startTime + stoppedAhead);
                info.setTimeInSeconds ((double) (startTime + stoppedAhead) / settings.sampleRate);
                info.setTimeSignature (juce::AudioPlayHead::TimeSignature { 4, 4 });
                return info;
            }

            // A stopped transport stays where it is.
            const juce::int64 moved = settings.playing ? blockStart : 0;
            const double rate = settings.sampleRate;
            const double startPpq = (double) startTime / rate * settings.bpm / 60.0;
            double ppq;
            if (! changed || ! settings.playing)
                ppq = startPpq + (double) moved / rate * settings.bpm / 60.0;
            else
                ppq = startPpq + (double) changeAt / rate * settings.bpm / 60.0
                      + (double) (blockStart - changeAt) / rate * settings.bpmAfterChange / 60.0;

            PositionInfo info;
            info.setBpm (changed ? settings.bpmAfterChange : settings.bpm);
            info.setIsPlaying (settings.playing);
            info.setTimeInSamples (startTime + moved);
            info.setTimeInSeconds ((double) (startTime + moved) / rate);
            if (settings.transport == Transport::full || settings.transport == Transport::sparse)
                info.setPpqPosition (ppq);
            info.setTimeSignature (juce::AudioPlayHead::TimeSignature { 4, 4 });
            return info;
        }

    private:
        const RenderSettings& settings;
        const juce::int64 startTime, changeAt;
        juce::int64 blockStart = 0;
        bool standingAhead = false;
    };

    bool allFinite (const juce::AudioBuffer<float>& audio)
    {
        for (int ch = 0; ch < audio.getNumChannels(); ++ch)
            for (int i = 0; i < audio.getNumSamples(); ++i)
                if (! std::isfinite (audio.getSample (ch, i)))
                    return false;
        return true;
    }

    struct Checker
    {
        bool ok = true;

        void expect (bool condition, const juce::String& what)
        {
            std::cout << (condition ? "ok    " : "FAIL  ") << what << std::endl;
            ok = ok && condition;
        }
    };

    // Slot E's pattern (note 64) for four bars at 120 bpm, turning to 90 bpm half-way, dry and without
    // humanize so that two renders hit at the same samples.
    RenderSettings timingSettings (int blockSize, Transport transport)
    {
        RenderSettings s;
        s.seconds = 8.0;
        s.blockSize = blockSize;
        s.bpm = 120.0;
        s.tempoChangeSeconds = 4.0;
        s.bpmAfterChange = 90.0;
        s.firstNote = 64;
        s.numNotes = 1;
        s.transport = transport;
        for (int slot = 0; slot < ZQ_NUM_SLOTS; ++slot)
            s.tableParameters.push_back ({ zqSlotParamIndex (slot, ZQSlotParamHumanize), 0.0f });
        s.tableParameters.push_back ({ ZQParamRoomLevel, 0.0f });
        s.tableParameters.push_back ({ ZQParamReverbLevel, 0.0f });
        return s;
    }

    bool renderFresh (const juce::String& path, const RenderSettings& s, juce::AudioBuffer<float>& out)
    {
        juce::String error;
        auto plugin = loadPlugin (path, s.sampleRate, s.blockSize, error);
        return plugin != nullptr && render (*plugin, s, out);
    }

    // How many of `of` lie within `tolerance` samples of one of `in`, and the largest such distance.
    std::pair<int, juce::int64> countMatches (const std::vector<juce::int64>& of, const std::vector<juce::int64>& in,
                                              juce::int64 tolerance)
    {
        int matched = 0;
        juce::int64 worst = 0;
        for (auto x : of)
        {
            juce::int64 nearest = std::numeric_limits<juce::int64>::max();
            const auto it = std::lower_bound (in.begin(), in.end(), x);
            if (it != in.end())
                nearest = *it - x;
            if (it != in.begin())
                nearest = std::min (nearest, x - *std::prev (it));
            if (nearest <= tolerance)
            {
                ++matched;
                worst = std::max (worst, nearest);
            }
        }
        return { matched, worst };
    }

    // How many hits of `found` in `audio` sound like their partner in `expected` in `reference` (the
    // nearest within `tolerance`): the first 10 ms after the two onsets, aligned to within a few
    // samples, differ by less than a tenth of the partner's energy. Another recorded variation, or
    // the same one at another level, differs by far more.
    int countSameSounds (const juce::AudioBuffer<float>& audio, const std::vector<juce::int64>& found,
                         const juce::AudioBuffer<float>& reference, const std::vector<juce::int64>& expected,
                         juce::int64 tolerance, double rate)
    {
        const int length = (int) (0.010 * rate), slack = 4;
        auto sampleAt = [] (const juce::AudioBuffer<float>& b, int ch, juce::int64 i)
        {
            return i >= 0 && i < b.getNumSamples() ? (double) b.getSample (ch, (int) i) : 0.0;
        };

        int same = 0;
        for (auto x : found)
        {
            const auto it = std::lower_bound (expected.begin(), expected.end(), x);
            juce::int64 y = -1;
            if (it != expected.end() && *it - x <= tolerance)
                y = *it;
            if (it != expected.begin() && x - *std::prev (it) <= tolerance && (y < 0 || x - *std::prev (it) < y - x))
                y = *std::prev (it);
            if (y < 0)
                continue;

            double energy = 0.0;
            for (int ch = 0; ch < 2; ++ch)
                for (int i = 0; i < length; ++i)
                    energy += sampleAt (reference, ch, y + i) * sampleAt (reference, ch, y + i);

            double best = std::numeric_limits<double>::max();
            for (int lag = -slack; lag <= slack; ++lag)
            {
                double difference = 0.0;
                for (int ch = 0; ch < 2; ++ch)
                    for (int i = 0; i < length; ++i)
                    {
                        const double d = sampleAt (audio, ch, x + lag + i) - sampleAt (reference, ch, y + i);
                        difference += d * d;
                    }
                best = std::min (best, difference);
            }

            if (energy > 0.0 && best <= 0.1 * energy)
                ++same;
        }
        return same;
    }

    // The plug-in under an LV2 host's sparse transport hits where the reference does under a full one.
    void checkSparseTransport (Checker& c, const juce::String& path, const juce::String& referencePath)
    {
        const double rate = 48000.0;
        const auto tolerance = (juce::int64) (0.003 * rate);

        for (int blockSize : { 1024, 8192 })
        {
            juce::AudioBuffer<float> reference;
            const bool rendered = renderFresh (referencePath, timingSettings (blockSize, Transport::full), reference);
            c.expect (rendered && allFinite (reference), "reference " + referencePath + " renders in blocks of " + juce::String (blockSize));
            if (! rendered)
                return;

            const auto expected = detectOnsets (reference);
            // Four bars of a pattern: many hits, spread over the whole render.
            c.expect (expected.size() >= 16 && expected.back() > (juce::int64) (6.0 * rate),
                      "reference hits found (" + juce::String ((int) expected.size()) + ")");

            for (auto transport : { Transport::sparse, Transport::sparseWithoutBeat, Transport::ardour })
            {
                juce::AudioBuffer<float> audio;
                const auto what = "blocks of " + juce::String (blockSize) + ", " + transportName (transport) + " transport";
                if (! renderFresh (path, timingSettings (blockSize, transport), audio))
                {
                    c.expect (false, "renders with " + what);
                    continue;
                }

                const auto found = detectOnsets (audio);
                const auto [foundMatched, worstFound] = countMatches (found, expected, tolerance);
                const auto [expectedMatched, worstExpected] = countMatches (expected, found, tolerance);
                const auto worstMs = 1000.0 * (double) std::max (worstFound, worstExpected) / rate;

                // Nearly every hit on both sides has its partner within 3 ms: one hit per block, or a
                // pattern restarted every block, matches only by chance.
                const bool same = allFinite (audio) && ! found.empty() && ! expected.empty()
                                  && foundMatched >= (int) std::ceil (0.95 * (double) found.size())
                                  && expectedMatched >= (int) std::ceil (0.95 * (double) expected.size());
                c.expect (same, what + ": " + juce::String ((int) found.size()) + " hits, " + juce::String (foundMatched)
                                    + " within 3 ms of the reference's " + juce::String ((int) expected.size()) + " ("
                                    + juce::String (expectedMatched) + " matched), largest offset "
                                    + juce::String (worstMs, 2) + " ms" + (allFinite (audio) ? "" : ", output not finite"));

                // Each of those hits plays the recorded variation the reference's partner plays: a
                // sequence one step off sounds every hit with the other variation.
                const int sameSound = countSameSounds (audio, found, reference, expected, tolerance, rate);
                c.expect (same && sameSound == foundMatched,
                          what + ": " + juce::String (sameSound) + " of the " + juce::String (foundMatched)
                              + " matched hits sound as the reference's (same variation)");
            }
        }
    }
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

namespace
{
    // CPU time of the calling thread, where the system gives it; else the steady clock.
    double threadCpuSeconds() noexcept
    {
       #if JUCE_LINUX || JUCE_MAC
        timespec t {};
        if (clock_gettime (CLOCK_THREAD_CPUTIME_ID, &t) == 0)
            return (double) t.tv_sec + 1.0e-9 * (double) t.tv_nsec;
       #endif
        return std::chrono::duration<double> (std::chrono::steady_clock::now().time_since_epoch()).count();
    }

    // Parameters and rate as the settings say, then prepareToPlay.
    void startRendering (juce::AudioPluginInstance& plugin, const RenderSettings& settings)
    {
        const auto& params = plugin.getParameters();
        for (const auto& [index, value] : settings.parameters)
            if (juce::isPositiveAndBelow (index, params.size()))
                params[index]->setValueNotifyingHost (value);

        // Table rows are found by name: an LV2 host lists the parameters in its own order.
        for (const auto& [row, value] : settings.tableParameters)
            if (juce::isPositiveAndBelow (row, ZQ_NUM_PARAMS))
                for (auto* p : params)
                    if (p->getName (128) == ZQ_PARAMS[row].name)
                        p->setValueNotifyingHost (value);

        plugin.setRateAndBufferSizeDetails (settings.sampleRate, announcedBlockSize (settings));
        plugin.prepareToPlay (settings.sampleRate, announcedBlockSize (settings));
    }

    // The held notes, at the first sample of the first block.
    void addNoteOns (juce::MidiBuffer& midi, const RenderSettings& settings)
    {
        for (int i = 0; i < settings.numNotes; ++i)
            midi.addEvent (juce::MidiMessage::noteOn (1, settings.firstNote + i, (juce::uint8) settings.velocity), 0);
    }

    // The sample at which the held notes are released, or -1.
    juce::int64 releaseSample (const RenderSettings& settings)
    {
        return settings.releaseSeconds < 0.0 ? -1 : (juce::int64) std::llround (settings.releaseSeconds * settings.sampleRate);
    }

    void addNoteOffs (juce::MidiBuffer& midi, const RenderSettings& settings, int sample)
    {
        for (int i = 0; i < settings.numNotes; ++i)
            midi.addEvent (juce::MidiMessage::noteOff (1, settings.firstNote + i), sample);
    }
}

int announcedBlockSize (const RenderSettings& settings)
{
    int largest = juce::jmax (settings.blockSize, settings.announcedBlockSize);
    for (const int n : settings.blockPattern)
        largest = juce::jmax (largest, n);
    return largest;
}

std::vector<int> splitBlockPattern (int blockSize)
{
    std::vector<int> pattern;
    juce::Random random (7);
    for (int b = 0; b < 64; ++b)
    {
        int left = juce::jmax (1, blockSize);
        const int pieces = 1 + random.nextInt (3);
        for (int p = 1; p < pieces && left > 1; ++p)
        {
            const int n = 1 + random.nextInt (left - 1);
            pattern.push_back (n);
            left -= n;
        }
        pattern.push_back (left);
    }
    return pattern;
}

bool render (juce::AudioPluginInstance& plugin, const RenderSettings& settings, juce::AudioBuffer<float>& out)
{
    ScriptedPlayHead playHead (settings);
    plugin.setPlayHead (&playHead);
    startRendering (plugin, settings);

    const auto total = (int) std::llround (settings.seconds * settings.sampleRate);
    const auto releaseAt = releaseSample (settings);
    const int channels = juce::jmax (2, plugin.getTotalNumOutputChannels());
    out.setSize (2, total);
    out.clear();

    juce::AudioBuffer<float> block (channels, settings.blockSize);
    juce::MidiBuffer midi;

    // Ardour's stopped cycle before the bounce: nothing plays, and nothing of it is kept.
    if (settings.transport == Transport::ardour)
    {
        block.clear();
        playHead.standAhead (true);
        plugin.processBlock (block, midi);
        playHead.standAhead (false);
    }

    for (int pos = 0; pos < total;)
    {
        // A block ends where the tempo changes, so the change is reported at its own sample.
        int n = juce::jmin (settings.blockSize, total - pos);
        if (const auto change = playHead.tempoChangeSample(); change > pos && change < pos + n)
            n = (int) (change - pos);

        block.setSize (channels, n, false, false, true);
        block.clear();
        midi.clear();

        if (pos == 0)
            addNoteOns (midi, settings);
        if (pos <= releaseAt && releaseAt < pos + n)
            addNoteOffs (midi, settings, (int) (releaseAt - pos));

        playHead.moveTo (pos);
        plugin.processBlock (block, midi);

        for (int ch = 0; ch < 2; ++ch)
            out.copyFrom (ch, pos, block, ch, 0, n);

        pos += n;
    }

    plugin.releaseResources();
    plugin.setPlayHead (nullptr);
    return true;
}

double timeRendering (const std::vector<juce::AudioPluginInstance*>& plugins, const RenderSettings& settings,
                      bool noiseInput)
{
    ScriptedPlayHead playHead (settings);
    for (auto* plugin : plugins)
    {
        plugin->setPlayHead (&playHead);
        startRendering (*plugin, settings);
    }

    const auto total = (juce::int64) std::llround (settings.seconds * settings.sampleRate);
    const auto releaseAt = releaseSample (settings);
    const auto timedFrom = (juce::int64) std::llround (juce::jmax (0.0, settings.timedFromSeconds) * settings.sampleRate);
    int channels = 2;
    for (auto* plugin : plugins)
        channels = juce::jmax (channels, plugin->getTotalNumInputChannels(), plugin->getTotalNumOutputChannels());

    // The effects' input: steady noise at -20 dBFS, made before the clock starts.
    const int largestBlock = announcedBlockSize (settings);
    juce::AudioBuffer<float> noise (2, largestBlock);
    juce::Random random (1);
    for (int ch = 0; ch < 2; ++ch)
        for (int i = 0; i < largestBlock; ++i)
            noise.setSample (ch, i, 0.1f * (2.0f * random.nextFloat() - 1.0f));

    std::vector<juce::AudioBuffer<float>> blocks (plugins.size(), juce::AudioBuffer<float> (channels, largestBlock));
    std::vector<juce::MidiBuffer> midi (plugins.size());
    for (auto& m : midi)
        m.ensureSize (4096);

    // One pass over the whole render: the blocks' inputs are made as a host makes them, and with
    // callPlugins the plug-ins process them. Returns the thread's CPU time from the first timed block on.
    // The clock is read only at the ends of the timed stretch: reading the thread's CPU clock is a system
    // call (about a microsecond here), which around every block of 32 would weigh on small blocks alone.
    const auto pass = [&] (bool callPlugins)
    {
        size_t patternIndex = 0;
        double start = 0.0;
        bool timing = false;
        for (juce::int64 pos = 0, n = 0; pos < total; pos += n)
        {
            if (! timing && pos >= timedFrom)
            {
                timing = true;
                start = threadCpuSeconds();
            }

            int sent = settings.blockSize;
            if (! settings.blockPattern.empty())
            {
                sent = juce::jmax (1, settings.blockPattern[patternIndex]);
                patternIndex = (patternIndex + 1) % settings.blockPattern.size();
            }
            n = juce::jmin ((juce::int64) sent, total - pos);
            playHead.moveTo (pos);

            for (size_t k = 0; k < plugins.size(); ++k)
            {
                auto& block = blocks[k];
                block.setSize (channels, (int) n, false, false, true);
                block.clear();
                if (noiseInput)
                    for (int ch = 0; ch < 2; ++ch)
                        block.copyFrom (ch, 0, noise, ch, 0, (int) n);

                midi[k].clear();
                if (pos == 0)
                    addNoteOns (midi[k], settings);
                if (pos <= releaseAt && releaseAt < pos + n)
                    addNoteOffs (midi[k], settings, (int) (releaseAt - pos));
            }

            if (callPlugins)
                for (size_t k = 0; k < plugins.size(); ++k)
                    plugins[k]->processBlock (blocks[k], midi[k]);
        }
        return timing ? threadCpuSeconds() - start : 0.0;
    };

    // Only the plug-ins' own work counts: the same pass without them, the harness's share, is taken off.
    // CPU time of this thread, so on a busy machine the time it waits for a core does not count.
    const double withPlugins = pass (true);
    const double harnessOnly = pass (false);
    const double elapsed = juce::jmax (withPlugins - harnessOnly, 1.0e-9);

    for (auto* plugin : plugins)
    {
        plugin->releaseResources();
        plugin->setPlayHead (nullptr);
    }

    return elapsed;
}

std::unique_ptr<juce::AudioPluginInstance> loadLv2ByUri (const juce::String& uri, double sampleRate, int blockSize,
                                                         juce::String& error)
{
   #if JUCE_PLUGINHOST_LV2
    juce::LV2PluginFormat format;
    juce::OwnedArray<juce::PluginDescription> types;
    format.findAllTypesForFile (types, uri);

    if (types.isEmpty())
    {
        error = uri + " not found";
        return {};
    }

    auto instance = format.createInstanceFromDescription (*types[0], sampleRate, blockSize, error);
    if (instance != nullptr)
        instance->setPlayConfigDetails (2, 2, sampleRate, blockSize);
    return instance;
   #else
    juce::ignoreUnused (sampleRate, blockSize);
    error = "built without LV2 hosting (looking for " + uri + ")";
    return {};
   #endif
}

bool applyStateFile (juce::AudioPluginInstance& plugin, const juce::File& file, juce::String& error)
{
    juce::MemoryBlock bytes;
    // A state is a few hundred kilobytes at most; anything far larger is not one.
    if (! file.existsAsFile() || file.getSize() > 64 * 1024 * 1024 || ! file.loadFileAsData (bytes) || bytes.isEmpty())
    {
        error = "cannot read the state " + file.getFullPathName();
        return false;
    }

    // JUCE's VST3 hosting takes the component's state wrapped as its own saves are.
    if (plugin.getPluginDescription().pluginFormatName == "VST3")
    {
        juce::XmlElement wrapped ("VST3PluginState");
        wrapped.createNewChildElement ("IComponent")->addTextElement (bytes.toBase64Encoding());
        bytes.reset();
        juce::AudioProcessor::copyXmlToBinary (wrapped, bytes);
    }

    plugin.setStateInformation (bytes.getData(), (int) bytes.getSize());
    return true;
}

bool readWav (const juce::File& file, juce::AudioBuffer<float>& audio, double& sampleRate)
{
    juce::WavAudioFormat wav;
    auto stream = file.createInputStream();
    if (stream == nullptr)
        return false;

    std::unique_ptr<juce::AudioFormatReader> reader (wav.createReaderFor (stream.release(), true));
    if (reader == nullptr || reader->lengthInSamples > std::numeric_limits<int>::max())
        return false;

    audio.setSize ((int) reader->numChannels, (int) reader->lengthInSamples);
    sampleRate = reader->sampleRate;
    return reader->read (&audio, 0, (int) reader->lengthInSamples, 0, true, true);
}

bool parseTransport (const juce::String& name, Transport& transport)
{
    for (auto t : { Transport::full, Transport::sparse, Transport::sparseWithoutBeat, Transport::ardour })
    {
        if (name == transportName (t))
        {
            transport = t;
            return true;
        }
    }
    return false;
}

juce::String transportName (Transport transport)
{
    switch (transport)
    {
        case Transport::sparse: return "sparse";
        case Transport::sparseWithoutBeat: return "sparse-no-beat";
        case Transport::ardour: return "ardour";
        case Transport::full: break;
    }
    return "full";
}

std::vector<juce::int64> detectOnsets (const juce::AudioBuffer<float>& audio)
{
    // Energy of overlapping windows, one per hop; a hit begins where a window's energy is many times
    // that of every window in the stretch before it and clearly above the render's noise. Two hits
    // closer than the refractory time count as one.
    constexpr int hop = 32, window = 64, lookBack = 16, refractory = 24; // hops: 10.7 ms back, 16 ms apart at 48 kHz
    constexpr double rise = 8.0, floorBelowPeak = 1.0e-4;

    const int n = audio.getNumSamples();
    const int frames = n / hop;
    std::vector<double> energy ((size_t) juce::jmax (0, frames));
    double peak = 0.0;
    for (int k = 0; k < frames; ++k)
    {
        double e = 0.0;
        for (int i = k * hop; i < juce::jmin (n, k * hop + window); ++i)
            for (int ch = 0; ch < audio.getNumChannels(); ++ch)
                e += (double) audio.getSample (ch, i) * (double) audio.getSample (ch, i);
        energy[(size_t) k] = e;
        peak = juce::jmax (peak, e);
    }

    std::vector<juce::int64> onsets;
    int last = -refractory;
    for (int k = 0; k < frames; ++k)
    {
        double before = 0.0;
        for (int j = juce::jmax (0, k - lookBack); j < k; ++j)
            before = juce::jmax (before, energy[(size_t) j]);

        if (energy[(size_t) k] > peak * floorBelowPeak && energy[(size_t) k] > rise * before && k - last >= refractory)
        {
            // The hit's first audible sample within the window.
            juce::int64 at = (juce::int64) k * hop;
            const double threshold = 1.0e-3 * std::sqrt (peak / window);
            for (int i = k * hop; i < juce::jmin (n, k * hop + window); ++i)
            {
                if (std::abs (audio.getSample (0, i)) + std::abs (audio.getSample (audio.getNumChannels() - 1, i)) > threshold)
                {
                    at = i;
                    break;
                }
            }
            onsets.push_back (at);
            last = k;
        }
    }
    return onsets;
}

bool writeWav (const juce::File& file, const juce::AudioBuffer<float>& audio, double sampleRate)
{
    // 32-bit float: a render that peaks above full scale keeps its peaks. Written beside the target
    // and renamed over it, so a failed write leaves no half file.
    juce::TemporaryFile temp (file);
    {
        auto stream = std::unique_ptr<juce::OutputStream> (temp.getFile().createOutputStream());
        if (stream == nullptr)
            return false;

        juce::WavAudioFormat wav;
        std::unique_ptr<juce::AudioFormatWriter> writer (wav.createWriterFor (stream.get(), sampleRate, 2, 32, {}, 0));
        if (writer == nullptr)
            return false;

        stream.release(); // the writer owns the stream now
        if (! writer->writeFromAudioSampleBuffer (audio, 0, audio.getNumSamples()) || ! writer->flush())
            return false;
    }
    return temp.overwriteTargetFileWithTemporary();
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

bool checkPlugin (const juce::String& path, const juce::String& referencePath)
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
    c.expect (allFinite (audio), "rendered audio is finite");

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

    if (referencePath.isNotEmpty())
        checkSparseTransport (c, path, referencePath);

    std::cout << (c.ok ? "PASS" : "FAILED") << std::endl;
    return c.ok;
}
}
