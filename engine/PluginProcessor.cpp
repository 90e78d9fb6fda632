#include "PluginProcessor.h"

#include "AtomicPeak.h"
#include "DesignLimits.h"
#include "EmbeddedResources.h"
#include "FactoryPatternTables.h"
#include "ProcessorState.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <mutex>
#include <set>
#include <string>

namespace
{
    juce::String parameterIdFor (int index)
    {
        return juce::String (index) + ZQ_PARAMS[index].name;
    }

    constexpr const char* missingFilesTitle = "Tizzo: Missing files";
    constexpr const char* missingFilesText =
        "Tizzo couldn't locate necessary external files. Please reinstall Tizzo and restart the software.";

    // The notice cannot say where the archives go; a line on standard error does, for whoever reads
    // a host's output: the sounds folder of the install folder (where the maker folder is missing,
    // the folder looked in once it exists, not the one looked in now) and the variable that names
    // another data folder. Once per folder in the process, however many instances a host makes.
    void reportMissingArchives (const tizzo::platform::DataFolders& folders, int numLoaded)
    {
        static std::mutex mutex;
        static std::set<std::string> reported;

        const auto& install = folders.sharedInstallFolder == juce::File() ? folders.sharedDataFolder
                                                                          : folders.sharedInstallFolder;
        const auto sounds = install.getChildFile ("appdata").getChildFile ("sounds").getFullPathName();
        {
            const std::lock_guard<std::mutex> lock (mutex);
            if (! reported.insert (sounds.toStdString()).second)
                return;
        }

        const auto* variable = tizzo::platform::sharedDataDirVariable;
        const auto* value = std::getenv (variable);
        const auto setting = value != nullptr && *value != 0 ? "set to " + std::string (value) : std::string ("not set");
        std::fprintf (stderr, "Tizzo: instrument archives missing in %s (%d of %d loaded); %s names the data folder"
                              " that holds appdata/sounds (%s)\n",
                      sounds.toRawUTF8(), numLoaded, (int) numInstrumentArchives, variable, setting.c_str());
    }

    constexpr double hiShelfCutoff = 9500.0;
    constexpr float hiShelfQ = 0.7f;

    // Square law of "Output Volume" and "Hi Shelf", linear law of the two levels.
    float squareLaw (float v) noexcept { return 2.0f * v * v; }
    float linearLaw (float v) noexcept { return 2.0f * v; }

    // "Reverb Decay": 0.2 s at 0 to 5 s at 1, linearly.
    constexpr float shortestReverbDecaySeconds = 0.2f;
    constexpr float reverbDecayRangeSeconds = 4.8f;
    float reverbDecaySeconds (float v) noexcept { return reverbDecayRangeSeconds * v + shortestReverbDecaySeconds; }

    bool isSilent (const float* x, int n) noexcept
    {
        // Or-ing the bit patterns without their signs (rather than comparing) keeps the loop free
        // of early exits, so that it vectorises; -0 is silence too.
        uint32_t bits = 0;
        for (int i = 0; i < n; ++i)
        {
            uint32_t b;
            std::memcpy (&b, x + i, sizeof (b));
            bits |= b << 1;
        }
        return bits == 0;
    }

    // What n calls of getNextValue would leave behind.
    void advance (ZQSmoothedValue& v, int n) noexcept
    {
        for (; n > 0 && v.isRamping(); --n)
            v.getNextValue();
    }

    // The largest |x[i]|, NaNs passed over, as a running std::max would give it; kept in four
    // running maxima so that the loop vectorises.
    float absolutePeak (const float* x, int n) noexcept
    {
        float lanes[4] = { 0.0f, 0.0f, 0.0f, 0.0f };
        int i = 0;
        for (; i + 4 <= n; i += 4)
            for (int l = 0; l < 4; ++l)
            {
                const float a = std::abs (x[i + l]);
                lanes[l] = lanes[l] < a ? a : lanes[l];
            }

        float peak = 0.0f;
        for (; i < n; ++i)
            peak = std::max (peak, std::abs (x[i]));
        for (float l : lanes)
            peak = std::max (peak, l);
        return peak;
    }

    // out = (out + reverb * r2 + room * m2) * g, in the order the ramping path uses.
    void mixChannel (float* __restrict out, const float* __restrict reverb, const float* __restrict room,
                     float r2, float m2, float g, int n) noexcept
    {
        for (int i = 0; i < n; ++i)
            out[i] = (out[i] + reverb[i] * r2 + room[i] * m2) * g;
    }

    void mixChannel (float* __restrict out, const float* __restrict reverb, float r2, float g, int n) noexcept
    {
        for (int i = 0; i < n; ++i)
            out[i] = (out[i] + reverb[i] * r2) * g;
    }

    // Left and right gains of a slot's pan value.
    void panGains (float v, float& left, float& right) noexcept
    {
        left = v < 0.5f ? 1.0f : 2.0f - 2.0f * v;
        right = v < 0.5f ? 2.0f * v : 1.0f;
    }

    // A parameter that also keeps the value the engine uses in a slot of the processor's own array:
    // the audio thread reads every parameter every block, and from the array those reads share a
    // few cache lines, where the framework's parameter objects each sit in lines of their own. A
    // host may hand a parameter anything; the array only ever holds 0..1, and the engine's default
    // in place of a value that is not a number. Every value set is also counted into the
    // processor's shared change count, after it is stored (see parameterChangeCount); the count is
    // lock-free.
    class MirroredParameter final : public juce::AudioParameterFloat
    {
    public:
        MirroredParameter (std::atomic<float>& mirrorToUse, std::atomic<uint32_t>& changeCount, float engineDefault,
                           const juce::ParameterID& id, const juce::String& parameterName, float defaultValue)
            : juce::AudioParameterFloat (id, parameterName, juce::NormalisableRange<float> (0.0f, 1.0f), defaultValue,
                                         juce::AudioParameterFloatAttributes().withLabel (juce::String())),
              mirror (mirrorToUse), changes (changeCount), fallback (engineDefault)
        {
            mirror.store (engineValue (get()), std::memory_order_relaxed);
        }

    private:
        float engineValue (float v) const noexcept { return std::isfinite (v) ? juce::jlimit (0.0f, 1.0f, v) : fallback; }

        // Called by every setValue, on whichever thread sets it, with the value get() now gives.
        void valueChanged (float newValue) override
        {
            mirror.store (engineValue (newValue), std::memory_order_relaxed);
            changes.fetch_add (1, std::memory_order_release);
        }

        std::atomic<float>& mirror;
        std::atomic<uint32_t>& changes;
        const float fallback;
    };
}

//==============================================================================
TizzoAudioProcessor::TizzoAudioProcessor()
    : TizzoAudioProcessor (tizzo::platform::getDataFolders ("Tizzo"))
{
}

TizzoAudioProcessor::TizzoAudioProcessor (const tizzo::platform::DataFolders& folders)
    : juce::AudioProcessor (BusesProperties().withOutput ("Output", juce::AudioChannelSet::stereo(), true)),
      presetModel (PresetManagerModel::Settings(), folders)
{
    for (auto& p : outputPeak)
        p.store (0.0f, std::memory_order_relaxed);

    loadInstrumentArchives (folders);

    for (int i = 0; i < ZQ_NUM_PARAMS; ++i)
    {
        const auto& row = ZQ_PARAMS[i];
        const float lo = row.minAsFloat();
        const float hi = row.maxAsFloat();
        const float def = (row.defaultAsFloat() - lo) / (hi - lo);

        auto param = std::make_unique<MirroredParameter> (parameterValues[(size_t) i], parameterChanges, row.defaultValue.f,
                                                          juce::ParameterID { parameterIdFor (i), 1 }, row.name, def);
        parameterList[(size_t) i] = param.get();
        addParameter (param.release());
    }

    reverbBufferLeft.reset (new float[maxChunkSize]());
    reverbBufferRight.reset (new float[maxChunkSize]());
    roomBufferLeft.reset (new float[maxChunkSize]());
    roomBufferRight.reset (new float[maxChunkSize]());

    roomType = 0;
    reverbType = 0;
    reverb.applyReverbType (0);
    reverb.setDecayTarget (2.0f);

    for (int i = 0; i < ZQ_NUM_ROOM_TYPES; ++i)
    {
        int size = 0;
        if (const char* data = BinaryData::getNamedResource (ROOM_IMPULSE_RESPONSES[i], size))
            rooms[(size_t) i].loadImpulseResponse (data, (size_t) size);
    }

    // The instruments were registered with the sound set when it was loaded.
    synth.setSequentialVariationChoice();

    // Every slot starts with four sixteenths of the first instrument in each of four beats, at 110 bpm.
    for (auto& seq : synth.slotSequencers)
    {
        seq.isPlaying = 0;
        seq.bpm = 110.0f;
        seq.sampleRate = 44100.0f;
        seq.beatsPerSample = (110.0 / 60.0) / 44100.0;
        seq.samplesPerBeat = 44100.0 / (110.0 / 60.0);
        for (int beat = 0; beat < 4; ++beat)
            for (int k = 0; k < 4; ++k)
            {
                ZQSequencer::EventData e;
                e.note = instrumentMidiNotes[0];
                e.velocity = 5.0f;
                e.sampleOffset = 0;
                e.pitch = 1.0f;
                e.duration = 0.2f;
                e.gain = 0.75f;
                seq.insertEvent (beat, e, 0.25f * (float) k);
            }
    }

    synth.resetSlotParameters();
    synth.registerSoundAndVoices();

    for (int s = 0; s < ZQ_NUM_SLOTS; ++s)
    {
        setSlotFactorySelection (s, 0, 0);
    }

    applyStartupState();
}

TizzoAudioProcessor::~TizzoAudioProcessor() = default;

void TizzoAudioProcessor::loadInstrumentArchives (const tizzo::platform::DataFolders& folders)
{
    // Every archive is attempted even after a failure; instruments without one stay silent. A set
    // in which every archive loaded is shared by all instances of the process, so that a second
    // instance costs neither load time nor memory.
    auto sounds = InstrumentSoundSet::acquire (folders.sharedDataFolder);
    archivesLoaded = sounds->getLoadResult().allLoaded();
    const int numLoaded = numInstrumentArchives - sounds->getLoadResult().numFailed;
    synth.useSoundSet (std::move (sounds));

    // Never a modal box: hosts construct plug-ins while scanning, often without a window system.
    if (! archivesLoaded)
    {
        tizzo::platform::getAlertNotifier().notify (missingFilesTitle, missingFilesText);
        reportMissingArchives (folders, numLoaded);
    }
}

void TizzoAudioProcessor::applyStartupState()
{
    // The preset's selection and its state as one, like every other preset load.
    const auto wholeState = lockWholeState();

    if (presetModel.selectByTitles ("Factory Presets", "Default"))
    {
        const auto selected = presetModel.getSelectedPreset();
        if (auto state = presetModel.loadPresetState (selected.categoryIndex, selected.presetIndex))
            if (setStateInformation (state->getData(), (int) state->getSize(), true))
                return;
    }

    int size = 0;
    if (const char* data = BinaryData::getNamedResource ("default_tizzo", size))
        setStateInformation (data, size, false);
}

//==============================================================================
const juce::String TizzoAudioProcessor::getName() const { return "Tizzo"; }

void TizzoAudioProcessor::prepareToPlay (double newSampleRate, int samplesPerBlock)
{
    // The engine runs at the host's rate: running faster than the host would play too fast and high.
    const double sr = newSampleRate > 0.0 && std::isfinite (newSampleRate) ? newSampleRate : 44100.0;
    sampleRate = (float) sr;
    outputPeak[0] = 0.0f;
    outputPeak[1] = 0.0f;

    chunkSize = juce::jlimit (1, maxChunkSize, samplesPerBlock > 0 ? samplesPerBlock : maxChunkSize);

    reverb.prepare (sr);

    for (auto& room : rooms)
        room.prepare (sr);
    lastRoomType = -1;

    hiShelf.reset();

    hiShelfGain.reset (squareLaw (parameterValue (ZQParamHiShelf)));
    designedHiShelfGain = std::numeric_limits<float>::quiet_NaN();

    synth.prepare (sr);
    hostTransport.prepare (sr);

    outputGain.reset (squareLaw (parameterValue (ZQParamOutputVolume)));
    reverbLevel.reset (linearLaw (parameterValue (ZQParamReverbLevel)));
    roomLevel.reset (linearLaw (parameterValue (ZQParamRoomLevel)));

    preparedRate = sr;
}

void TizzoAudioProcessor::releaseResources() {}

float TizzoAudioProcessor::parameterValue (int index) const noexcept
{
    // Already within 0..1 (see MirroredParameter).
    return parameterValues[(size_t) index].load (std::memory_order_relaxed);
}

void TizzoAudioProcessor::updateHiShelfCoefficients (float gain) noexcept
{
    // Keep the design frequency below Nyquist at low host rates.
    const double sr = (double) sampleRate.load (std::memory_order_relaxed);
    const double cutoff = limitDesignFrequency (hiShelfCutoff, sr);
    const auto c = juce::IIRCoefficients::makeHighShelf (sr, cutoff, (double) hiShelfQ, (float) (2.0 * (double) gain + 0.01));

    hiShelf.setCoefficients (c);
    designedHiShelfGain = gain;
}

void TizzoAudioProcessor::HiShelfBank::setCoefficients (const juce::IIRCoefficients& c) noexcept
{
    b0 = Vexmar::v4f (c.coefficients[0]);
    b1 = Vexmar::v4f (c.coefficients[1]);
    b2 = Vexmar::v4f (c.coefficients[2]);
    a1 = Vexmar::v4f (c.coefficients[3]);
    a2 = Vexmar::v4f (c.coefficients[4]);
}

bool TizzoAudioProcessor::HiShelfBank::isSilent() const noexcept
{
    const Vexmar::v4f zero;
    return v1.allEqual (zero) && v2.allEqual (zero);
}

Vexmar::v4f TizzoAudioProcessor::HiShelfBank::processSample (Vexmar::v4f in) noexcept
{
    auto out = b0 * in + v1;

   #if JUCE_INTEL
    // The framework's snap to zero (on the platforms where it snaps): anything within 1e-8 of zero,
    // and NaN, becomes zero.
    const Vexmar::v4f limit (1.0e-8f);
    out = Vexmar::select (Vexmar::cmpLess (limit, out), out,
                          Vexmar::select (Vexmar::cmpLess (out, -limit), out, Vexmar::v4f()));
   #endif

    v1 = b1 * in - a1 * out + v2;
    v2 = b2 * in - a2 * out;
    return out;
}

void TizzoAudioProcessor::processBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi)
{
    const int n = buffer.getNumSamples();
    if (n <= 0)
        return;

    juce::ScopedNoDenormals noDenormals;

    if (buffer.getNumChannels() < 2 || preparedRate <= 0.0)
    {
        buffer.clear();
        return;
    }

    // Globals: one-block ramps for the output stage, the reverb's own ramp for its decay.
    for (auto* v : { &outputGain, &reverbLevel, &roomLevel, &hiShelfGain })
        v->rampLength = n;

    outputGain.setTarget (squareLaw (parameterValue (ZQParamOutputVolume)));
    reverbLevel.setTarget (linearLaw (parameterValue (ZQParamReverbLevel)));
    roomLevel.setTarget (linearLaw (parameterValue (ZQParamRoomLevel)));
    hiShelfGain.setTarget (squareLaw (parameterValue (ZQParamHiShelf)));
    reverb.setDecayTarget (reverbDecaySeconds (parameterValue (ZQParamReverbDecay)));

    for (int ch = 0; ch < buffer.getNumChannels(); ++ch)
        buffer.clear (ch, 0, n);

    for (int s = 0; s < ZQ_NUM_SLOTS; ++s)
    {
        float v[ZQ_NUM_SLOT_PARAMS];
        for (int k = 0; k < ZQ_NUM_SLOT_PARAMS; ++k)
            v[k] = parameterValue (zqSlotParamIndex (s, k));

        auto& sampler = synth.slotSamplers[(size_t) s];
        panGains (v[ZQSlotParamPan], sampler.notePanGains[0].left, sampler.notePanGains[0].right);
        sampler.gain = v[ZQSlotParamGain];
        sampler.filter = v[ZQSlotParamFilter];
        sampler.noteReverbSend[0] = v[ZQSlotParamReverb];
        synth.setSlotParameters (s, v[ZQSlotParamFadeIn], v[ZQSlotParamFadeOut], v[ZQSlotParamPitch],
                                 v[ZQSlotParamDuration], v[ZQSlotParamDelay]);

        auto& seq = synth.slotSequencers[(size_t) s];
        // Relaxed: a plain assignment to an atomic is a full fence, twice per slot and block.
        seq.slotHumanize.store (v[ZQSlotParamHumanize], std::memory_order_relaxed);
        seq.slotShuffle.store (v[ZQSlotParamShuffle], std::memory_order_relaxed);
    }

    // Hosts that report their transport only now and then (LV2) get their position carried on
    // between reports; where the host says nothing, tempo and playing state stay as they were.
    juce::Optional<juce::AudioPlayHead::PositionInfo> position;
    if (auto* head = getPlayHead())
        position = head->getPosition();

    const auto transport = hostTransport.next (position, n, synth.hostBpm.load (std::memory_order_relaxed),
                                               synth.hostIsPlaying.load (std::memory_order_relaxed) != 0);

    // One host block for the slots, rendered in chunks no longer than the internal buffers: the
    // slots place every chunk within the block themselves, so their timing and the MIDI do not
    // depend on where the chunks fall.
    synth.setHostPosition (transport.ppq, transport.bpm, transport.playing);

    for (int start = 0; start < n; start += chunkSize)
        renderChunk (buffer, midi, start, juce::jmin (chunkSize, n - start), start + chunkSize >= n);
}

void TizzoAudioProcessor::renderChunk (juce::AudioBuffer<float>& buffer, const juce::MidiBuffer& midi, int start, int n,
                                       bool lastOfBlock)
{
    float* outL = buffer.getWritePointer (0, start);
    float* outR = buffer.getWritePointer (1, start);

    // The slots add their dry signal into the output and their sends into the reverb input, each at
    // the sample it belongs to.
    std::fill (reverbBufferLeft.get(), reverbBufferLeft.get() + n, 0.0f);
    std::fill (reverbBufferRight.get(), reverbBufferRight.get() + n, 0.0f);
    // The host's MIDI as it is, however many events it holds: the synthesiser acts on note-ons and
    // note-offs only and places events outside the block at its nearest edge, so no note-off is lost.
    synth.renderBlock (outL, outR, reverbBufferLeft.get(), reverbBufferRight.get(), start, n, midi, lastOfBlock);

    reverb.process (reverbBufferLeft.get(), reverbBufferRight.get(), n);

    float* revL = reverbBufferLeft.get();
    float* revR = reverbBufferRight.get();
    float* roomL = roomBufferLeft.get();
    float* roomR = roomBufferRight.get();

    // A room that is not heard in this chunk (its level is 0 and stays there) is not run; it starts
    // from silence when it is heard again, as a newly selected room does, rather than with the tail
    // it had when it was last used.
    const bool roomHeard = roomLevel.isRamping() || roomLevel.getCurrentValue() != 0.0f;

    // Exact silence from the slots and the reverb, into shelves whose state is zero, stays exact
    // silence: the shelves' work is skipped (their gain still moves on; coefficients are designed
    // when sound returns, from the gain of that moment, as they would have been).
    const bool dryIsSilent = skipsSilence && isSilent (outL, n) && isSilent (outR, n);
    const bool sendsAreSilent = dryIsSilent && isSilent (revL, n) && isSilent (revR, n);
    const bool shelvesSkipped = sendsAreSilent && hiShelf.isSilent();

    // Dry left and right and reverb left and right through the shelf's four lanes.
    const auto shelveSample = [&] (int i) noexcept
    {
        const auto y = hiShelf.processSample (Vexmar::v4f (outL[i], outR[i], revL[i], revR[i]));
        alignas (16) float lanes[4];
        y.store (lanes);
        outL[i] = lanes[0];
        outR[i] = lanes[1];
        revL[i] = lanes[2];
        revR[i] = lanes[3];
    };

    if (shelvesSkipped)
    {
        advance (hiShelfGain, n);
    }
    else if (! hiShelfGain.isRamping() && hiShelfGain.getCurrentValue() == designedHiShelfGain)
    {
        for (int i = 0; i < n; ++i)
            shelveSample (i);
    }
    else
    {
        // The coefficients are designed anew whenever the smoothed gain has moved, i.e. while it ramps.
        for (int i = 0; i < n; ++i)
        {
            const float h = hiShelfGain.getNextValue();
            if (h != designedHiShelfGain)
                updateHiShelfCoefficients (h);

            shelveSample (i);
        }
    }

    // The room runs on the shelved dry sum. A silent dry sum into a room whose state is already
    // zero only moves the room's clock on.
    bool roomIsSilent = true;
    if (roomHeard)
    {
        const int room = juce::jlimit (0, ZQ_NUM_ROOM_TYPES - 1, (int) roomType.load (std::memory_order_relaxed));
        auto& selected = rooms[(size_t) room];
        if (room != lastRoomType)
        {
            selected.reset();
            lastRoomType = room;
        }

        if (shelvesSkipped && selected.isIdle())
        {
            selected.skipSilence (n);
        }
        else
        {
            std::copy (outL, outL + n, roomL);
            std::copy (outR, outR + n, roomR);
            selected.process (roomL, roomR, n);
            roomIsSilent = false;
        }
    }
    else
    {
        lastRoomType = -1;
    }

    float peakL = 0.0f, peakR = 0.0f;

    if (shelvesSkipped && roomIsSilent)
    {
        // Dry, reverb and room are all exact zeros, and so is their mix: the output is the
        // silence the slots left in the buffer.
        advance (outputGain, n);
        advance (reverbLevel, n);
        advance (roomLevel, n);
    }
    else if (outputGain.isRamping() || reverbLevel.isRamping() || roomLevel.isRamping())
    {
        for (int i = 0; i < n; ++i)
        {
            const float g = outputGain.getNextValue();
            const float r = reverbLevel.getNextValue();
            const float m = roomLevel.getNextValue();

            // An unheard room's share (a level of exactly 0) adds nothing.
            const float roomShareL = roomHeard ? roomL[i] * (m + m) : 0.0f;
            const float roomShareR = roomHeard ? roomR[i] * (m + m) : 0.0f;
            outL[i] = (outL[i] + revL[i] * (r + r) + roomShareL) * g;
            outR[i] = (outR[i] + revR[i] * (r + r) + roomShareR) * g;
        }
        peakL = absolutePeak (outL, n);
        peakR = absolutePeak (outR, n);
    }
    else
    {
        const float g = outputGain.getCurrentValue();
        const float r = reverbLevel.getCurrentValue();
        const float m = roomLevel.getCurrentValue();
        const float r2 = r + r, m2 = m + m;

        if (roomHeard)
        {
            mixChannel (outL, revL, roomL, r2, m2, g, n);
            mixChannel (outR, revR, roomR, r2, m2, g, n);
        }
        else
        {
            // The unheard room's share is the dry sum times zero: nothing to add.
            mixChannel (outL, revL, r2, g, n);
            mixChannel (outR, revR, r2, g, n);
        }
        peakL = absolutePeak (outL, n);
        peakR = absolutePeak (outR, n);
    }

    // The editor resets the peaks while we render: only raise them, so a reset is never undone by
    // an older value.
    raisePeak (outputPeak[0], peakL);
    raisePeak (outputPeak[1], peakR);
}

bool TizzoAudioProcessor::isRoomIdle() const noexcept
{
    const int room = juce::jlimit (0, ZQ_NUM_ROOM_TYPES - 1, (int) roomType.load (std::memory_order_relaxed));
    return rooms[(size_t) room].isIdle();
}

void TizzoAudioProcessor::setSkipsSilence (bool shouldSkip) noexcept
{
    skipsSilence = shouldSkip;
    for (auto& room : rooms)
        room.setSkipsSilence (shouldSkip);
}

//==============================================================================
double TizzoAudioProcessor::getTailLengthSeconds() const { return 0.0; }
bool TizzoAudioProcessor::acceptsMidi() const { return true; }
bool TizzoAudioProcessor::producesMidi() const { return false; }
bool TizzoAudioProcessor::isMidiEffect() const { return false; }

// createEditor is defined beside the window (editor/EditorFactory.cpp): the engine builds without it.
bool TizzoAudioProcessor::hasEditor() const { return true; }

int TizzoAudioProcessor::getNumPrograms() { return 1; }
int TizzoAudioProcessor::getCurrentProgram() { return 0; }
void TizzoAudioProcessor::setCurrentProgram (int) {}
// Hosts list the one program by this name (a VST3 host's program list, an LV2 host's preset menu):
// the preset the user chose, or "Default" before any.
const juce::String TizzoAudioProcessor::getProgramName (int)
{
    const auto selected = presetModel.getSelectedPreset();
    return selected.valid && selected.title.isNotEmpty() ? selected.title : juce::String ("Default");
}
void TizzoAudioProcessor::changeProgramName (int, const juce::String&) {}

bool TizzoAudioProcessor::setReverbState (const void* data, int size)
{
    return reverb.applyPreset (data, size);
}

//==============================================================================
void TizzoAudioProcessor::getStateInformation (juce::MemoryBlock& destData)
{
    getStateInformation (destData, false);
}

TizzoAudioProcessor::WholeStateLock TizzoAudioProcessor::lockWholeState()
{
    wholeStateMutex.lock();
    ++wholeStateDepth;
    return WholeStateLock (*this);
}

TizzoAudioProcessor::WholeStateLock TizzoAudioProcessor::tryLockWholeState()
{
    if (! wholeStateMutex.try_lock())
        return {};

    ++wholeStateDepth;
    return WholeStateLock (*this);
}

void TizzoAudioProcessor::releaseWholeState()
{
    const bool outermost = --wholeStateDepth == 0;
    const bool restored = outermost && std::exchange (restoreToAnnounce, false);
    const auto single = outermost ? std::exchange (parametersToAnnounce, {}) : decltype (parametersToAnnounce) {};
    wholeStateMutex.unlock();

    if (restored)
    {
        announceRestoredState();
        return;
    }

    for (int i = 0; i < ZQ_NUM_PARAMS; ++i)
    {
        if (single[(size_t) i])
        {
            juce::AudioProcessorParameter* parameter = parameterList[(size_t) i];
            parameter->sendValueChangedMessageToListeners (parameter->getValue());
        }
    }
}

// Every parameter is announced, also when its value did not change; with its value as it is now,
// which a later restore may already have replaced.
void TizzoAudioProcessor::announceRestoredState()
{
    for (juce::AudioProcessorParameter* parameter : parameterList)
        parameter->sendValueChangedMessageToListeners (parameter->getValue());

    sendChangeMessage();
}

TizzoAudioProcessor::WholeStateLock& TizzoAudioProcessor::WholeStateLock::operator= (WholeStateLock&& other) noexcept
{
    if (this != &other)
    {
        unlock();
        owner = std::exchange (other.owner, nullptr);
    }

    return *this;
}

void TizzoAudioProcessor::WholeStateLock::announceParameterOnRelease (int index)
{
    jassert (owner != nullptr);

    if (owner != nullptr && juce::isPositiveAndBelow (index, ZQ_NUM_PARAMS))
        owner->parametersToAnnounce.set ((size_t) index);
}

void TizzoAudioProcessor::WholeStateLock::unlock()
{
    if (auto* p = std::exchange (owner, nullptr))
        p->releaseWholeState();
}

uint32_t TizzoAudioProcessor::WholeStateLock::stateGeneration() const noexcept
{
    return owner != nullptr ? owner->stateGeneration.load() : 0;
}

void TizzoAudioProcessor::getStateInformation (juce::MemoryBlock& destData, bool isPreset)
{
    ProcessorState::Contents c;
    const auto wholeState = lockWholeState();
    c.settings.reverbType = reverbType.load (std::memory_order_relaxed);
    c.settings.roomType = roomType.load (std::memory_order_relaxed);
    for (int s = 0; s < ZQ_NUM_SLOTS; ++s)
    {
        const auto selection = getSlotFactorySelection (s);
        c.settings.slotPresetCategory[(size_t) s] = selection.category;
        c.settings.slotPresetIndex[(size_t) s] = selection.index;
    }

    if (! isPreset)
    {
        const auto hashes = presetModel.getSelectionHashes();
        c.settings.presetCategoryHash = hashes.categoryHash;
        c.settings.presetTitleHash = hashes.titleHash;
    }

    for (int i = 0; i < ZQ_NUM_PARAMS; ++i)
        c.parameterValues[(size_t) i] = static_cast<juce::AudioProcessorParameter*> (parameterList[(size_t) i])->getValue();

    for (int s = 0; s < ZQ_NUM_SLOTS; ++s)
        c.patterns[(size_t) s] = synth.slotSequencers[(size_t) s].getState();

    ProcessorState::write (destData, c);
}

void TizzoAudioProcessor::setStateInformation (const void* data, int sizeInBytes)
{
    setStateInformation (data, sizeInBytes, false);
}

bool TizzoAudioProcessor::setStateInformation (const void* data, int sizeInBytes, bool isPresetLoad)
{
    if (data == nullptr || sizeInBytes <= 0)
        return false;

    ProcessorState::Contents c;
    if (! ProcessorState::read (data, (size_t) sizeInBytes, c))
        return false;

    // Checked and decoded outside the lock; applied as one.
    auto wholeState = lockWholeState();

    const int newReverbType = juce::isPositiveAndBelow (c.settings.reverbType, ZQ_NUM_REVERB_TYPES) ? c.settings.reverbType : 0;
    reverbType = newReverbType;
    int presetSize = 0;
    if (const char* preset = BinaryData::getNamedResource (REVERB_TYPE_FILENAMES[newReverbType], presetSize))
        setReverbState (preset, presetSize);

    roomType = juce::isPositiveAndBelow (c.settings.roomType, ZQ_NUM_ROOM_TYPES) ? c.settings.roomType : 0;

    // Selections outside the factory tables would index past them in the editor.
    for (int s = 0; s < ZQ_NUM_SLOTS; ++s)
        setSlotFactorySelection (s, c.settings.slotPresetCategory[(size_t) s], c.settings.slotPresetIndex[(size_t) s]);

    if (! isPresetLoad)
    {
        // Both hashes 0 record that no preset was selected.
        if (c.settings.presetCategoryHash == 0 && c.settings.presetTitleHash == 0)
            presetModel.invalidateSelection();
        else
            presetModel.selectByTitleHashes (c.settings.presetCategoryHash, c.settings.presetTitleHash);
    }

    // The values now, the announcements once the lock is released (by the outermost hold, when
    // this restore is part of a larger operation): telling the host runs the host's own code, which
    // may take its own locks, and none of that may happen under ours.
    for (int i = 0; i < ZQ_NUM_PARAMS; ++i)
    {
        const float v = c.parameterValues[(size_t) i];
        static_cast<juce::AudioProcessorParameter*> (parameterList[(size_t) i])
            ->setValue (std::isfinite (v) ? juce::jlimit (0.0f, 1.0f, v) : ZQ_PARAMS[i].defaultValue.f);
    }

    for (int s = 0; s < ZQ_NUM_SLOTS; ++s)
    {
        const auto& pattern = c.patterns[(size_t) s];
        synth.slotSequencers[(size_t) s].setState (pattern.getData(), pattern.getSize());
    }

    restoreToAnnounce = true;
    ++stateGeneration;
    wholeState.unlock();
    return true;
}

bool TizzoAudioProcessor::isBusesLayoutSupported (const BusesLayout& layouts) const
{
    return layouts.getMainOutputChannelSet() == juce::AudioChannelSet::stereo();
}

TizzoAudioProcessor::FactorySelection TizzoAudioProcessor::getSlotFactorySelection (int slot) const noexcept
{
    if (! juce::isPositiveAndBelow (slot, ZQ_NUM_SLOTS))
        return {};

    const uint64_t word = slotFactorySelections[(size_t) slot].load (std::memory_order_relaxed);
    return { (int32_t) (uint32_t) (word >> 32), (int32_t) (uint32_t) word };
}

void TizzoAudioProcessor::setSlotFactorySelection (int slot, int category, int index) noexcept
{
    if (! juce::isPositiveAndBelow (slot, ZQ_NUM_SLOTS))
        return;

    if (! getFactoryPattern (category, index).isValid())
        category = index = -1;

    const uint64_t word = ((uint64_t) (uint32_t) category << 32) | (uint64_t) (uint32_t) index;
    slotFactorySelections[(size_t) slot].store (word, std::memory_order_relaxed);
}

juce::AudioParameterFloat* TizzoAudioProcessor::getParameterByIndex (int index) const noexcept
{
    return juce::isPositiveAndBelow (index, ZQ_NUM_PARAMS) ? parameterList[(size_t) index] : nullptr;
}

juce::AudioProcessor* JUCE_CALLTYPE createPluginFilter()
{
    return new TizzoAudioProcessor();
}
