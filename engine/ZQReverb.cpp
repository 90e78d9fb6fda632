#include "ZQReverb.h"

#include "LittleEndian.h"
#include "EmbeddedResources.h"
#include "ZQParameters.h"

#include <juce_audio_basics/juce_audio_basics.h>

#include <algorithm>
#include <cmath>
#include <cstring>

using Vexmar::v4f;

namespace
{
    //==============================================================================
    // Tables in seconds (delays) and plain factors, one v4f row per line of four lanes.

    const float earlyDelaysLarge[5][4] = {
        { 0.0043f, 0.0215f, 0.0225f, 0.0268f },
        { 0.027f, 0.0298f, 0.0458f, 0.0485f },
        { 0.0572f, 0.0587f, 0.0595f, 0.0612f },
        { 0.0707f, 0.0708f, 0.0726f, 0.0741f },
        { 0.0753f, 0.0797f, 0.0f, 0.0f },
    };

    const float earlyDelaysSmall[2][4] = {
        { 0.0199f, 0.0354f, 0.0389f, 0.0414f },
        { 0.0699f, 0.0796f, 0.0f, 0.0f },
    };

    // Decibel offsets per early tap for the spread control: magnitudes rising
    // linearly across the taps, alternating sign.
    const float spreadOffsetsType0[20] = {
        -2.9f, 2.9368422f, -2.9736843f, 3.0105264f, -3.0473685f, 3.0842106f, -3.1210527f, 3.1578948f,
        -3.194737f, 3.231579f, -3.2684212f, 3.305263f, -3.3421054f, 3.3789473f, -3.4157894f, 3.4526315f,
        -3.4894736f, 3.5263157f, -3.5631578f, 3.6f
    };
    const float spreadOffsetsType1[20] = {
        -2.8f, 2.8263156f, -2.8526316f, 2.8789473f, -2.9052632f, 2.9315789f, -2.9578948f, 2.9842105f,
        -3.0105262f, 3.036842f, -3.0631578f, 3.0894737f, -3.1157894f, 3.142105f, -3.168421f, 3.1947367f,
        -3.2210526f, 3.2473683f, -3.2736843f, 3.3f
    };
    const float spreadOffsetsType2[8] = {
        -2.9f, 2.9285715f, -2.9571428f, 2.9857142f, -3.0142858f, 3.0428572f, -3.0714285f, 3.1f
    };

    const float diffuserDelaysLarge[4] = { 0.0126f, 0.0373333f, 0.0126f, 0.0373333f };
    const float diffuserGainsLarge[4]  = { -0.707f, 0.707f, -0.707f, 0.707f };
    const float diffuserDelaysSmall[4] = { 0.0077f, 0.0051f, 0.0077f, 0.0051f };
    const float diffuserGainsSmall[4]  = { 0.707f, -0.707f, 0.707f, -0.707f };

    const float combsType0Left[5][4] = {
        { 0.051043f, 0.055144f, 0.061655f, 0.069611f },
        { 0.076848f, 0.084396f, 0.091315f, 0.099634f },
        { 0.107052f, 0.114781f, 0.122834f, 0.13065399f },
        { 0.138118f, 0.146074f, 0.154036f, 0.16212799f },
        { 0.170726f, 0.17899899f, 0.186689f, 0.196006f },
    };
    const float combsType0Right[5][4] = {
        { 0.051516f, 0.054671f, 0.062128f, 0.069138f },
        { 0.077321f, 0.083923f, 0.091788f, 0.099161f },
        { 0.107525f, 0.114308f, 0.123307f, 0.130181f },
        { 0.13859099f, 0.145601f, 0.154509f, 0.161655f },
        { 0.171199f, 0.178526f, 0.187162f, 0.195533f },
    };
    const float combsSharedLeft[5][4] = {
        { 0.051043f, 0.054671f, 0.061655f, 0.069138f },
        { 0.076848f, 0.083923f, 0.091315f, 0.099161f },
        { 0.107052f, 0.114308f, 0.122834f, 0.130181f },
        { 0.138118f, 0.145601f, 0.154036f, 0.161655f },
        { 0.170726f, 0.178526f, 0.186689f, 0.195533f },
    };
    const float combsRightOffsetType1 = 0.00043f;
    const float combsRightOffsetType2 = 0.00032249998f;

    const float modCombDelays[4] = { 0.0223f, 0.0227f, 0.0229f, 0.0233f };

    const float modRateOffsetsLeft[4]   = { -0.02f, -0.01f, 0.0f, 0.01f };
    const float modRateOffsetsRight[4]  = { 0.01f, 0.0f, -0.01f, -0.02f };
    const float modDepthOffsetsLeft[4]  = { -0.05f, -0.03f, 0.0f, -0.02f };
    const float modDepthOffsetsRight[4] = { -0.02f, 0.0f, -0.03f, -0.05f };

    const float outputDiffuserDelays[4] = { 0.00938f, 0.011f, 0.00938f, 0.011f };
    const float outputDiffuserGains[4]  = { -0.6f, 0.6f, -0.6f, 0.6f };

    // Line lengths in seconds; each line is made at least long enough for the
    // longest delay it is ever given at the rate (see lineSize).
    constexpr float preDelaySeconds = 0.31f;
    constexpr float earlySeconds = 0.08f;
    constexpr float diffuserSeconds = 0.1f;
    constexpr float combSeconds = 0.196f;
    constexpr float modCombSeconds = 0.5f;
    constexpr float outputDiffuserSeconds = 0.1f;
    constexpr float maxPreDelayMs = 300.0f;
    constexpr float modDepthSecondsAtFull = 0.015f;

    const v4f matrixFac { 1.0f, -1.0f, 1.0f, -1.0f };

    /** True when every lane's magnitude lies below `level` (a NaN lane never does). */
    bool allBelow (const v4f& v, float level) noexcept
    {
        const v4f m = Vexmar::vabs (v);
        return m.get (0) < level && m.get (1) < level && m.get (2) < level && m.get (3) < level;
    }

    inline v4f row (const float* values) noexcept { return { values[0], values[1], values[2], values[3] }; }
    inline v4f rowTimes (const float* seconds, float sr) noexcept { return row (seconds) * v4f (sr); }

    float maxLane (const v4f& v) noexcept
    {
        return std::max (std::max (v.get (0), v.get (1)), std::max (v.get (2), v.get (3)));
    }

    /** ceil(sr * seconds) in single precision, grown when needed so that a delay
        of `longestDelay` samples (plus `extra` entries of reach) lies inside. */
    uint32_t lineSize (float sr, float seconds, float longestDelay, int extra = 0) noexcept
    {
        const double nominal = std::ceil (sr * seconds);
        const double needed = std::floor ((double) longestDelay) + 1.0 + extra;
        return (uint32_t) std::max (nominal, needed);
    }

    float maxLaneOf (const ZQReverbTypeSettings& ts, ZQReverbTypeSettings::StageIndex s) noexcept
    {
        float m = 0.0f;
        for (int t = 0; t < 3; ++t)
        {
            const auto& st = ts.stage (t, s);
            for (int r = 0; r < st.rows; ++r)
                m = std::max (m, maxLane (st.delays[r]));
        }
        return m;
    }
}

//==============================================================================
void ZQReverbTypeSettings::build (float sr) noexcept
{
    destroy();

    for (int t = 2; t >= 0; --t)
    {
        // Early reflections: the same delays and gains for both sides (rows h..2h-1
        // repeat rows 0..h-1); the spread offsets act on the left side.
        {
            auto& st = stages[t][earlyReflections];
            const bool small = t == 2;
            const int h = small ? 2 : 5;
            const float* gainTable = small ? ZQ_REVERB_ER_7_TAP_GAINS : ZQ_REVERB_ER_19_TAP_GAINS;
            const float* offsets = t == 0 ? spreadOffsetsType0 : (t == 1 ? spreadOffsetsType1 : spreadOffsetsType2);
            st.rows = 2 * h;

            for (int k = 0; k < h; ++k)
            {
                const v4f d = rowTimes (small ? earlyDelaysSmall[k] : earlyDelaysLarge[k], sr);
                st.delays[k] = st.delays[h + k] = d;
                st.gains[k] = st.gains[h + k] = row (gainTable + 4 * k);
                st.spreadOffsets[k] = st.spreadOffsets[h + k] = row (offsets + 4 * k);
            }

            st.laneGain = v4f (1.0f);
        }

        {
            auto& st = stages[t][diffuser];
            st.rows = 1;
            st.delays[0] = rowTimes (t == 2 ? diffuserDelaysSmall : diffuserDelaysLarge, sr);
            st.gains[0] = row (t == 2 ? diffuserGainsSmall : diffuserGainsLarge);
            st.spreadOffsets[0] = v4f();
            st.laneGain = v4f (1.0f);
        }

        {
            auto& st = stages[t][combs];
            const int r = t == 2 ? 4 : 5;
            st.rows = 2 * r;

            for (int k = 0; k < r; ++k)
            {
                if (t == 0)
                {
                    st.delays[k] = rowTimes (combsType0Left[k], sr);
                    st.delays[r + k] = rowTimes (combsType0Right[k], sr);
                }
                else
                {
                    const v4f left = rowTimes (combsSharedLeft[k], sr);
                    st.delays[k] = left;
                    st.delays[r + k] = left + v4f (sr * (t == 1 ? combsRightOffsetType1 : combsRightOffsetType2));
                }

                st.gains[k] = st.gains[r + k] = v4f (1.0f);
                st.spreadOffsets[k] = st.spreadOffsets[r + k] = v4f();
            }

            st.laneGain = v4f (t == 2 ? 0.125f : 0.1f);
        }

        {
            auto& st = stages[t][modulatedCombs];
            st.rows = 1;
            st.delays[0] = rowTimes (modCombDelays, sr);
            st.gains[0] = v4f (1.0f);
            st.spreadOffsets[0] = v4f();
            st.laneGain = v4f (1.0f);
        }
    }

    built = true;
}

void ZQReverbTypeSettings::destroy() noexcept
{
    if (! built)
        return;

    built = false;

    for (auto& perType : stages)
        for (auto& st : perType)
            st = Stage();
}

//==============================================================================
ZQReverb::ZQReverb()
{
    preDelay.crossfadeStep = v4f (1.0f / 4096.0f);
}

ZQReverb::~ZQReverb() = default;

//==============================================================================
bool ZQReverb::decodePreset (const void* data, int size, PresetSettings& out) noexcept
{
    if (data == nullptr || size < presetMinimumSize)
        return false;

    const auto* bytes = static_cast<const unsigned char*> (data);
    float raw[presetValueCount];
    float value[presetValueCount];

    for (int i = 0; i < presetValueCount; ++i)
    {
        float r = LittleEndian::readF32 (bytes + 4 * i);

        if (! std::isfinite (r))
            r = 0.0f;

        r = std::min (1.0f, std::max (0.0f, r));
        raw[i] = r;

        const auto& info = ZQ_REVERB_PARAMS[i];
        const float lo = info.minAsFloat();
        const float hi = info.maxAsFloat();
        value[i] = r * (hi - lo) + lo;
    }

    PresetSettings s;
    s.preEQFrequency = value[3];
    s.preEQQ = value[4];
    s.preEQGainDb = value[5];
    s.preEQType = (int32_t) std::nearbyint (value[2]);
    s.preEQBypass = raw[1] > 0.5f;
    s.preDelayMs = value[0];
    s.diffusion = raw[13];
    s.spread = raw[14];
    s.dampingHz = value[12];
    s.modRate = value[15];
    s.modDepth = raw[16];
    s.postEQFrequency = value[8];
    s.postEQQ = value[9];
    s.postEQGainDb = value[10];
    s.postEQType = (int32_t) std::nearbyint (value[7]);
    s.postEQBypass = raw[6] > 0.5f;
    s.erLrMix = raw[18];
    s.algorithmType = std::min (2, std::max (0, (int32_t) value[17]));
    s.preEQType = std::min (4, std::max (0, s.preEQType));
    s.postEQType = std::min (4, std::max (0, s.postEQType));
    out = s;
    return true;
}

bool ZQReverb::applyPreset (const void* data, int size)
{
    PresetSettings s;

    if (! decodePreset (data, size, s))
        return false;

    const std::lock_guard<std::mutex> lock (writerMutex);
    slots[writerSlot] = s;
    const int previous = sharedSlot.exchange (writerSlot | freshBit, std::memory_order_acq_rel);
    writerSlot = previous & 3;
    return true;
}

const char* ZQReverb::presetResourceName (int reverbType) noexcept
{
    return REVERB_TYPE_FILENAMES[std::min (ZQ_NUM_REVERB_TYPES - 1, std::max (0, reverbType))];
}

bool ZQReverb::applyReverbType (int reverbType)
{
    int size = 0;
    const char* data = BinaryData::getNamedResource (presetResourceName (reverbType), size);
    return applyPreset (data, size);
}

void ZQReverb::setDecayTarget (float seconds) noexcept
{
    if (std::isfinite (seconds))
        decayRequest.store (seconds, std::memory_order_relaxed);
}

void ZQReverb::applyPendingSettings() noexcept
{
    if ((sharedSlot.load (std::memory_order_acquire) & freshBit) != 0)
    {
        const int previous = sharedSlot.exchange (readerSlot, std::memory_order_acq_rel);
        readerSlot = previous & 3;
        applySettings (slots[readerSlot]);
    }

    decaySeconds.setTarget (decayRequest.load (std::memory_order_relaxed));
}

void ZQReverb::applySettings (const PresetSettings& s) noexcept
{
    preEQFrequency = s.preEQFrequency;
    preEQQ = s.preEQQ;
    preEQGainDb = s.preEQGainDb;
    preEQTypeRequest = s.preEQType;
    preEQBypass = s.preEQBypass;
    preDelayMs.setTarget (s.preDelayMs);
    diffusion.setTarget (s.diffusion);
    spread.setTarget (s.spread);
    dampingHz.setTarget (s.dampingHz);
    modRate.setTarget (s.modRate);
    modDepth.setTarget (s.modDepth);
    postEQFrequency = s.postEQFrequency;
    postEQQ = s.postEQQ;
    postEQGainDb = s.postEQGainDb;
    postEQTypeRequest = s.postEQType;
    postEQBypass = s.postEQBypass;
    erLrMix.setTarget (s.erLrMix);
    typeRequest = s.algorithmType;
}

//==============================================================================
bool ZQReverb::prepare (double rate)
{
    applyPendingSettings();

    // Off the audio thread a pending structure change is taken at once, lines cleared in full.
    const bool typeChanged = typeRequest != typeSeen;
    if (typeChanged)
    {
        typeSeen = typeRequest;
        typeSettings.type = std::min (2, std::max (0, typeRequest));
    }

    double r = std::isfinite (rate) ? rate : 44100.0;
    // The reverb runs at the host's rate, also below 44.1 kHz, so that its times stay true.
    r = std::min (768000.0, std::max (8000.0, r));
    const float sr = (float) r;

    if (sr != sampleRate || ! ready)
        redimension (sr);
    else if (typeChanged || isClearingLines())
        updateType (typeSettings.type, true);

    return ready;
}

void ZQReverb::redimension (float sr) noexcept
{
    ready = false;
    sampleRate = sr;
    sampleRateLanes = v4f (sr);

    typeSettings.destroy();
    typeSettings.build (sr);

    bool ok = true;

    // Pre-delay: two taps at the requested delay, the active one fully open.
    {
        const float longest = maxPreDelayMs / 1000.0f * sr;
        ok &= preDelay.line.setSize (lineSize (sr, preDelaySeconds, longest));
        const v4f d = v4f (preDelayMs.target / 1000.0f * sr);
        preDelay.isZero = d.allEqual (v4f());
        preDelay.tapDelays[0] = preDelay.tapDelays[1] = d;
        preDelay.tapGains[preDelay.activeTap] = v4f (1.0f);
        preDelay.tapGains[1 - preDelay.activeTap] = v4f();
        resetPreDelayTaps();
    }

    const float longestEarly = maxLaneOf (typeSettings, ZQReverbTypeSettings::earlyReflections);
    ok &= earlyLeft.line.setSize (lineSize (sr, earlySeconds, longestEarly));
    ok &= earlyRight.line.setSize (lineSize (sr, earlySeconds, longestEarly));
    ok &= diffuser.line.setSize (lineSize (sr, diffuserSeconds, maxLaneOf (typeSettings, ZQReverbTypeSettings::diffuser)));

    const float longestComb = maxLaneOf (typeSettings, ZQReverbTypeSettings::combs);
    for (int k = 0; k < 5; ++k)
    {
        ok &= combsLeft[k].setSize (lineSize (sr, combSeconds, longestComb));
        combsLeft[k].sampleRate = sampleRateLanes;
        ok &= combsRight[k].setSize (lineSize (sr, combSeconds, longestComb));
        combsRight[k].sampleRate = sampleRateLanes;
    }

    // The modulated tap reaches up to the full depth beyond the comb's delay.
    const float longestModComb = maxLaneOf (typeSettings, ZQReverbTypeSettings::modulatedCombs) + sr * modDepthSecondsAtFull;
    for (auto* mc : { &modCombLeft, &modCombRight })
    {
        ok &= mc->setSize (lineSize (sr, modCombSeconds, longestModComb, 1));
        mc->sampleRate = sampleRateLanes;
    }
    modCombLeft.depth = v4f (sr * modDepthSecondsAtFull) + row (modDepthOffsetsLeft);
    modCombRight.depth = v4f (sr * modDepthSecondsAtFull) + row (modDepthOffsetsRight);
    updateModulationRate (modRate.getNextValue());

    {
        const v4f d = rowTimes (outputDiffuserDelays, sr);
        ok &= outputDiffuser.line.setSize (lineSize (sr, outputDiffuserSeconds, maxLane (d)));
        outputDiffuser.line.setDelay (v4f (sr) * row (outputDiffuserDelays));
        outputDiffuser.gain = row (outputDiffuserGains);
    }

    preEQ.sampleRate = sampleRateLanes;
    postEQ.sampleRate = sampleRateLanes;

    ready = ok;
    idle = false;

    if (! ready)
        return;

    longestLine = 0;
    for (int k = 0; k < numTankLines; ++k)
        longestLine = std::max (longestLine, tankLine (k).size);

    updateType (typeSettings.type, true);
    updateForNewState();
}

//==============================================================================
void ZQReverb::updateType (int t, bool clearAtOnce) noexcept
{
    t = std::min (2, std::max (0, t));
    typeSettings.type = t;

    if (! typeSettings.built)
        return;

    const auto& E = typeSettings.stage (t, ZQReverbTypeSettings::earlyReflections);
    const auto& D = typeSettings.stage (t, ZQReverbTypeSettings::diffuser);
    const auto& C = typeSettings.stage (t, ZQReverbTypeSettings::combs);
    const auto& M = typeSettings.stage (t, ZQReverbTypeSettings::modulatedCombs);

    const int h = E.rows / 2;
    earlyLeft.rows = earlyRight.rows = h;

    for (int k = 0; k < h; ++k)
    {
        earlyLeft.tapDelays[k] = E.delays[k];
        earlyLeft.tapGains[k] = E.gains[k];
        earlyRight.tapDelays[k] = E.delays[k];
        earlyRight.tapGains[k] = E.gains[h + k];
    }

    recomputeSpreadGains (spread.current);

    diffuser.line.setDelay (D.delays[0]);
    diffuser.gain = D.gains[0];

    const int r = C.rows / 2;
    combRows = r;

    for (int k = 0; k < r; ++k)
    {
        combsLeft[k].setDelay (C.delays[k]);
        combsRight[k].setDelay (C.delays[r + k]);
    }

    combGain = C.laneGain;
    modCombLeft.setDelay (M.delays[0]);
    modCombRight.setDelay (M.delays[0]);

    updateDecay (v4f (decaySeconds.getCurrentValue()));

    // Silence the tail: every line, damping state and allpass output. The LFO
    // phases carry on.
    diffuser.output = v4f();
    outputDiffuser.output = v4f();

    for (int k = 0; k < 5; ++k)
    {
        combsLeft[k].state = v4f();
        combsRight[k].state = v4f();
    }

    modCombLeft.state = v4f();
    modCombRight.state = v4f();

    preEQ.resetState();
    postEQ.resetState();

    if (clearAtOnce)
    {
        for (int k = 0; k < numTankLines; ++k)
            tankLine (k).clearAndRewind();

        clearLine = numTankLines;
        resetPreDelayTaps();
        resetEarlyTaps();
        markTankClear();
    }
    else if (! isClearingLines())
    {
        // Several megabytes at high rates: too much for one block. Nothing is written while the
        // clearing runs, so a further change during it needs no new start.
        clearLine = 0;
        clearEntry = 0;
    }
}

ZQDelayLine& ZQReverb::tankLine (int index) noexcept
{
    switch (index)
    {
        case 0:  return preDelay.line;
        case 1:  return earlyLeft.line;
        case 2:  return earlyRight.line;
        case 3:  return diffuser.line;
        case 14: return modCombLeft;
        case 15: return modCombRight;
        case 16: return outputDiffuser.line;
        default: break;
    }

    return index < 9 ? combsLeft[index - 4] : combsRight[index - 9];
}

void ZQReverb::clearSomeLines (int numSamples) noexcept
{
    uint32_t budget = clearEntriesPerSample * (uint32_t) numSamples;

    while (budget > 0 && isClearingLines())
    {
        auto& line = tankLine (clearLine);
        const uint32_t n = line.clearEntries (clearEntry, budget);
        budget -= n;
        clearEntry += n;
        entriesClearedLastBlock += n;

        if (clearEntry >= line.numEntries())
        {
            ++clearLine;
            clearEntry = 0;
        }
    }

    if (! isClearingLines())
        finishClearingLines();
}

void ZQReverb::finishClearingLines() noexcept
{
    for (int k = 0; k < numTankLines; ++k)
        tankLine (k).rewind();

    resetPreDelayTaps();
    resetEarlyTaps();
    markTankClear();
}

void ZQReverb::markTankClear() noexcept
{
    // Every line and state is zero: as quiet as a tank can be.
    linesHoldZerosOnly = true;
    restClearLine = numTankLines;
    quietSamples = longestLine;
}

void ZQReverb::recomputeSpreadGains (float s) noexcept
{
    const auto& E = typeSettings.stage (typeSettings.type, ZQReverbTypeSettings::earlyReflections);
    const int h = earlyLeft.rows;
    const v4f sv (s);

    for (int k = 0; k < h; ++k)
    {
        const v4f db = (E.spreadOffsets[h + k] * sv + v4f (1.0f)) - sv;
        earlyLeft.tapGains[k] = E.gains[h + k] * Vexmar::vexp (v4f (0.115129255f) * db);
    }
}

void ZQReverb::updateForNewState() noexcept
{
    startPreDelayCrossfade (preDelayMs.target);
    updateDecay (v4f (decaySeconds.getNextValue()));
    updateDamping (v4f (dampingHz.getNextValue()));
    updateModulationRate (modRate.getNextValue());
    updateModulationDepth (modDepth.getNextValue());
}

void ZQReverb::updateDecay (const v4f& seconds) noexcept
{
    const v4f t = Vexmar::vmax (seconds, v4f (0.001f));

    for (int k = 0; k < 5; ++k)
    {
        combsLeft[k].setDecay (t);
        combsRight[k].setDecay (t);
    }

    modCombLeft.setDecay (t);
    modCombRight.setDecay (t);
}

void ZQReverb::updateDamping (const v4f& hertz) noexcept
{
    // Every line runs at the reverb's rate, so one design serves them all.
    v4f a, b;
    ZQCombDelayLine::computeDamping (hertz, sampleRateLanes, a, b);

    for (int k = 0; k < 5; ++k)
    {
        combsLeft[k].dampingA = a;  combsLeft[k].dampingB = b;
        combsRight[k].dampingA = a; combsRight[k].dampingB = b;
    }

    modCombLeft.dampingA = a;  modCombLeft.dampingB = b;
    modCombRight.dampingA = a; modCombRight.dampingB = b;
}

void ZQReverb::updateModulationRate (float hertz) noexcept
{
    const v4f r (hertz);
    modCombLeft.lfoIncrement = ((r + row (modRateOffsetsLeft)) * v4f (65536.0f)) / modCombLeft.sampleRate;
    modCombRight.lfoIncrement = ((r + row (modRateOffsetsRight)) * v4f (65536.0f)) / modCombRight.sampleRate;
}

void ZQReverb::updateModulationDepth (float depth) noexcept
{
    const v4f m = v4f (depth) * v4f (sampleRate * modDepthSecondsAtFull);
    modCombLeft.depth = m + row (modDepthOffsetsLeft);
    modCombRight.depth = m + row (modDepthOffsetsRight);
}

void ZQReverb::startPreDelayCrossfade (float targetMs) noexcept
{
    v4f d (targetMs / 1000.0f * sampleRate);

    // The taps are read without the line's own clamp; keep them inside it.
    if (preDelay.line.size > 0)
        d = Vexmar::vmin (Vexmar::vmax (d, v4f()), v4f ((float) preDelay.line.size - 1.0f));

    preDelay.isZero = d.allEqual (v4f());
    preDelay.activeTap = 1 - preDelay.activeTap;
    preDelay.tapDelays[preDelay.activeTap] = d;
    preDelay.tapGains[preDelay.activeTap] = v4f();
    preDelay.crossfadeCountdown = crossfadeLength;

    // The inactive tap may have stood still while the line was bypassed.
    resetPreDelayTaps();
}

void ZQReverb::setEQBypass (ZQEQStereo& eq, bool bypass) noexcept
{
    if (bypass != eq.bypass)
        eq.setBypass (bypass);
}

//==============================================================================
void ZQReverb::blockControlStep() noexcept
{
    if (typeRequest != typeSeen)
    {
        typeSeen = typeRequest;
        updateType (typeRequest);
    }

    if (preDelayMs.isRamping() && preDelay.crossfadeCountdown <= 0)
    {
        preDelayMs.endRamp();
        startPreDelayCrossfade (preDelayMs.target);
    }

    if (preEQTypeRequest != preEQTypeSeen)
    {
        preEQTypeSeen = preEQTypeRequest;
        preEQ.type = (uint32_t) preEQTypeRequest;
        preEQ.updateFilter();
    }

    if (postEQTypeRequest != postEQTypeSeen)
    {
        postEQTypeSeen = postEQTypeRequest;
        postEQ.type = (uint32_t) postEQTypeRequest;
        postEQ.updateFilter();
    }

    setEQBypass (preEQ, preEQBypass);
    setEQBypass (postEQ, postEQBypass);
}

void ZQReverb::applyEQRequests() noexcept
{
    auto follow = [] (float request, float& seen, ZQEQStereo::Ramp& ramp, bool decibels)
    {
        if (request == seen)
            return;

        seen = request;
        const v4f value = decibels ? Vexmar::vexp (v4f (0.115129255f) * v4f (request)) : v4f (request);
        ramp.setTarget (value);
    };

    follow (preEQFrequency, preEQFrequencySeen, preEQ.frequency, false);
    follow (preEQQ, preEQQSeen, preEQ.q, false);
    follow (preEQGainDb, preEQGainDbSeen, preEQ.gain, true);
    follow (postEQFrequency, postEQFrequencySeen, postEQ.frequency, false);
    follow (postEQQ, postEQQSeen, postEQ.q, false);
    follow (postEQGainDb, postEQGainDbSeen, postEQ.gain, true);
}

void ZQReverb::resetPreDelayTaps() noexcept
{
    preDelay.taps[0].set (preDelay.line, preDelay.tapDelays[0]);
    preDelay.taps[1].set (preDelay.line, preDelay.tapDelays[1]);
}

void ZQReverb::resetEarlyTaps() noexcept
{
    for (auto* st : { &earlyLeft, &earlyRight })
        for (int k = 0; k < st->rows; ++k)
            st->taps[k].set (st->line, st->tapDelays[k]);
}

//==============================================================================
ZQReverb::SampleControls ZQReverb::nextSampleControls() noexcept
{
    SampleControls c;

    const bool spreadRamping = spread.isRamping();
    c.spread = spread.getNextValue();
    if (spreadRamping)
        recomputeSpreadGains (c.spread);

    c.erLrMix = erLrMix.getNextValue();
    c.diffusion = diffusion.getNextValue();

    if (decaySeconds.isRamping())
        updateDecay (v4f (decaySeconds.getNextValue()));

    if (dampingHz.isRamping())
        updateDamping (v4f (dampingHz.getNextValue()));

    if (modRate.isRamping())
        updateModulationRate (modRate.getNextValue());

    if (modDepth.isRamping())
        updateModulationDepth (modDepth.getNextValue());

    return c;
}

bool ZQReverb::stepPreDelayCrossfade() noexcept
{
    auto& pd = preDelay;

    if (pd.crossfadeCountdown <= 0)
        return false;

    const int c = --pd.crossfadeCountdown;
    const v4f fade = v4f ((float) c) * pd.crossfadeStep;
    pd.tapGains[1 - pd.activeTap] = fade;
    pd.tapGains[pd.activeTap] = v4f (1.0f) - fade;
    return true;
}

void ZQReverb::advanceMutedSample() noexcept
{
    nextSampleControls();
    stepPreDelayCrossfade();
    preEQ.updateIfNeeded();
    postEQ.updateIfNeeded();
    modCombLeft.nextLfo();
    modCombRight.nextLfo();
}


bool ZQReverb::controlsRamping() const noexcept
{
    return spread.isRamping() || erLrMix.isRamping() || diffusion.isRamping() || decaySeconds.isRamping()
           || dampingHz.isRamping() || modRate.isRamping() || modDepth.isRamping();
}

void ZQReverb::process (float* left, float* right, int numSamples) noexcept
{
    if (left == nullptr || right == nullptr || numSamples <= 0)
        return;

    if (! ready)
    {
        std::fill (left, left + numSamples, 0.0f);
        std::fill (right, right + numSamples, 0.0f);
        return;
    }

    const juce::ScopedNoDenormals noDenormals;

    applyPendingSettings();
    blockControlStep();
    applyEQRequests();

    entriesClearedLastBlock = 0;

    if (isClearingLines())
    {
        // Silent while the lines are cleared a share per block; the controls move on as in time.
        clearSomeLines (numSamples);
        advanceControls (numSamples);
        std::fill (left, left + numSamples, 0.0f);
        std::fill (right, right + numSamples, 0.0f);
        return;
    }

    const int start = idle ? restUntilInput (left, right, numSamples) : 0;

    if (start == numSamples)
        return;

    const bool silentInput = start == 0 && firstNonZeroSample (left, right, numSamples) == numSamples;
    writeLevel = v4f();
    runSignal (left + start, right + start, numSamples - start);
    followQuiet (silentInput, numSamples);
}

int ZQReverb::restUntilInput (float* left, float* right, int numSamples) noexcept
{
    const int start = firstNonZeroSample (left, right, numSamples);
    advanceControls (start);
    clearRestingLines (start);
    std::fill (left, left + start, 0.0f);
    std::fill (right, right + start, 0.0f);

    if (start < numSamples)
    {
        // Lines still being zeroed hold only what lay below silenceLevel.
        idle = false;
        restClearLine = numTankLines;
    }

    return start;
}

void ZQReverb::followQuiet (bool silentInput, int numSamples) noexcept
{
    linesHoldZerosOnly = linesHoldZerosOnly && silentInput && writeLevel.allEqual (v4f());

    if (silentInput && allBelow (writeLevel, silenceLevel))
        quietSamples = std::min (longestLine, quietSamples + (uint32_t) numSamples);
    else
        quietSamples = 0;

    // Every line now holds only what was written in the last longestLine samples.
    if (restWhenSilent && quietSamples >= longestLine && stateBelow (silenceLevel))
        rest();
}

void ZQReverb::runSignal (float* left, float* right, int numSamples) noexcept
{
    int done = 0;

    while (done < numSamples)
    {
        if (controlsRamping())
        {
            // Per-sample controls: one sample at a time until every ramp has arrived.
            processChunk (left + done, right + done, 1, nextSampleControls());
            ++done;
            continue;
        }

        const int n = std::min (chunkLength, numSamples - done);
        processChunk (left + done, right + done, n, { spread.target, erLrMix.target, diffusion.target });
        done += n;
    }
}

void ZQReverb::processChunk (float* left, float* right, int n, const SampleControls& c) noexcept
{
    runPreDelay (left, right, n);
    runPreEQ (n);
    runEarlyReflections (n);
    runDiffuser (n, c.diffusion);
    runCombBanks (n);
    runOutputStage (left, right, n, c.erLrMix, c.spread);
}

//==============================================================================
namespace
{
    // A delay line's planes and write position held in locals for a stage's loop, so that the
    // compiler need not assume its stores change the stage's coefficients or state.
    struct LineCursor
    {
        float* buffer;
        size_t stride;
        int32_t size;
        int32_t writeIndex;

        explicit LineCursor (const ZQDelayLine& line) noexcept
            : buffer (line.buffer), stride (line.stride), size ((int32_t) line.size), writeIndex (line.writeIndex)
        {
            // Taps walk a whole chunk from where they start without wrapping (see guardLength).
            jassert (line.size >= ZQDelayLine::guardLength);
        }

        // Where the sample written `whole` samples ago (0 <= whole <= size) lies in plane p; the
        // k-th sample after it is k floats further on, for up to guardLength samples.
        const float* tapStart (int p, int32_t whole) const noexcept
        {
            int32_t i = writeIndex - whole;
            i = i < 0 ? i + size : i;
            return buffer + (size_t) p * stride + i;
        }

        // One sample into each of the first `planes` planes (lane 0, 1, 2, 3 of `lanes`, or lane 0 and 2
        // for two planes, or lane 0 for one).
        template <int planes>
        void write (const float* lanes) noexcept
        {
            float* s = buffer + writeIndex;
            for (int p = 0; p < planes; ++p)
                s[(size_t) p * stride] = lanes[(4 / planes) * p];

            if ((uint32_t) writeIndex < ZQDelayLine::guardLength)
                for (int p = 0; p < planes; ++p)
                    s[(size_t) p * stride + (size_t) size] = lanes[(4 / planes) * p];

            if (++writeIndex >= size)
                writeIndex = 0;
        }

        void write (v4f x) noexcept
        {
            alignas (16) float lanes[4];
            x.store (lanes);
            write<4> (lanes);
        }

        void storeTo (ZQDelayLine& line) const noexcept { line.writeIndex = writeIndex; }
    };

    // The four lanes of a tap at fixed whole delays through a chunk: sample i of the chunk reads
    // lane k at start[k][i].
    struct TapWalk
    {
        const float* start[4];

        TapWalk (const LineCursor& cursor, const ZQDelayLine& line, const Vexmar::v4i& whole) noexcept
        {
            for (int k = 0; k < 4; ++k)
                start[k] = cursor.tapStart (line.planeOf (k), whole.i[k]);
        }

        v4f at (int i) const noexcept { return { start[0][i], start[1][i], start[2][i], start[3][i] }; }
    };

    // An allpass stage over a chunk, its line and coefficients in locals; the stage gets its state
    // back from finish().
    template <typename Stage>
    struct AllpassRun
    {
        LineCursor line;
        const TapWalk tap;
        const v4f frac, oneMinusFrac, gain, passThrough;
        v4f previous, level, output;
        int sample = 0;

        explicit AllpassRun (const Stage& ap) noexcept
            : line (ap.line), tap (line, ap.line, ap.line.laneWhole), frac (ap.line.frac), oneMinusFrac (ap.line.oneMinusFrac),
              gain (ap.gain), passThrough (Vexmar::cmpLessEqual (ap.line.delay, v4f())), previous (ap.line.previous),
              output (ap.output) {}

        // The chunk's next sample through the allpass (a line without delay passes its input straight
        // to the tap).
        v4f step (const v4f& in) noexcept
        {
            const v4f e = tap.at (sample++);
            const v4f tapped = frac * previous + oneMinusFrac * e;
            previous = e;
            const v4f t = Vexmar::select (passThrough, in, tapped);
            const v4f v = gain * t + in;
            line.write (v);
            level = Vexmar::vmax (level, Vexmar::vabs (v));
            output = t - gain * v;
            return output;
        }

        // Hands the state back to the stage and the loudest written value to writeLevel.
        void finish (Stage& ap, v4f& writeLevel) const noexcept
        {
            ap.line.previous = previous;
            ap.output = output;
            line.storeTo (ap.line);
            writeLevel = Vexmar::vmax (writeLevel, level);
        }
    };
}

// Two taps crossfading after a change of the pre-delay; at 0 ms (once the fade is over) the input
// passes straight through. Input {L, L, R, R} -> chunkSignal.
void ZQReverb::runPreDelay (const float* left, const float* right, int n) noexcept
{
    auto& pd = preDelay;
    int i = 0;

    // Through a crossfade the gains move every sample.
    for (; i < n && pd.crossfadeCountdown > 0; ++i)
    {
        const v4f u (left[i], left[i], right[i], right[i]);
        stepPreDelayCrossfade();
        const v4f P = pd.taps[0].readWithInput (pd.line, u) * pd.tapGains[0] + pd.taps[1].readWithInput (pd.line, u) * pd.tapGains[1];
        pd.output = P;
        pd.line.write (u);
        chunkSignal[i] = P;
    }

    if (i == n)
        return;

    // The line holds {L, R} (lanes 0 and 1 of a tap read L, lanes 2 and 3 read R).
    LineCursor line (pd.line);
    const v4f g0 = pd.tapGains[0], g1 = pd.tapGains[1];
    v4f P = pd.output;

    if (pd.isZero)
    {
        for (; i < n; ++i)
        {
            const v4f u (left[i], left[i], right[i], right[i]);
            P = u * g1 + u * g0;
            const float lr[4] = { left[i], 0.0f, right[i], 0.0f };
            line.write<2> (lr);
            chunkSignal[i] = P;
        }
    }
    else
    {
        auto& t0 = pd.taps[0];
        auto& t1 = pd.taps[1];
        const TapWalk w0 (line, pd.line, t0.whole), w1 (line, pd.line, t1.whole);
        const v4f z0 = t0.wholeIsZero, z1 = t1.wholeIsZero;
        const v4f f0 = t0.frac, f1 = t1.frac, m0 = t0.oneMinusFrac, m1 = t1.oneMinusFrac;
        v4f p0 = t0.previous, p1 = t1.previous;

        for (int j = 0; i < n; ++i, ++j)
        {
            const v4f u (left[i], left[i], right[i], right[i]);
            const v4f e0 = Vexmar::select (z0, u, w0.at (j));
            const v4f a = m0 * e0 + f0 * p0;
            p0 = e0;
            const v4f e1 = Vexmar::select (z1, u, w1.at (j));
            const v4f b = m1 * e1 + f1 * p1;
            p1 = e1;
            P = a * g0 + b * g1;
            const float lr[4] = { left[i], 0.0f, right[i], 0.0f };
            line.write<2> (lr);
            chunkSignal[i] = P;
        }

        t0.previous = p0;
        t1.previous = p1;
    }

    pd.output = P;
    line.storeTo (pd.line);
}

// chunkSignal through the pre EQ, in place.
void ZQReverb::runPreEQ (int n) noexcept
{
    int i = 0;

    for (; i < n && preEQ.needsUpdate(); ++i)
    {
        preEQ.updateIfNeeded();
        chunkSignal[i] = preEQ.process (chunkSignal[i]);
    }

    const v4f b0 = preEQ.b0, b1 = preEQ.b1, b2 = preEQ.b2, a1 = preEQ.a1, a2 = preEQ.a2;
    v4f z1 = preEQ.z1, z2 = preEQ.z2;

    for (; i < n; ++i)
    {
        const v4f x = chunkSignal[i];
        const v4f y = b0 * x + z1;
        z1 = (b1 * x - a1 * y) + z2;
        z2 = b2 * x - a2 * y;
        chunkSignal[i] = y;
    }

    preEQ.z1 = z1;
    preEQ.z2 = z2;
}

// One tapped line per side, fed by the pre EQ's left or right lane: chunkSignal -> chunkEarly.
void ZQReverb::runEarlyReflections (int n) noexcept
{
    float sums[2][chunkLength];
    EarlyStage* stages[2] = { &earlyLeft, &earlyRight };

    for (int side = 0; side < 2; ++side)
    {
        auto& st = *stages[side];
        const int rows = st.rows;
        const int feedLane = 2 * side;
        LineCursor line (st.line);

        // The line holds one signal: every lane of every tap walks the same plane.
        const float* walks[5][4];
        v4f previous[5], frac[5], oneMinusFrac[5], gains[5];

        for (int k = 0; k < rows; ++k)
        {
            for (int lane = 0; lane < 4; ++lane)
                walks[k][lane] = line.tapStart (0, st.taps[k].whole.i[lane]);
            previous[k] = st.taps[k].previous;
            frac[k] = st.taps[k].frac;
            oneMinusFrac[k] = st.taps[k].oneMinusFrac;
            gains[k] = st.tapGains[k];
        }

        v4f acc = st.output;
        v4f level;

        for (int i = 0; i < n; ++i)
        {
            acc = v4f();

            for (int k = 0; k < rows; ++k)
            {
                const v4f e (walks[k][0][i], walks[k][1][i], walks[k][2][i], walks[k][3][i]);
                const v4f value = oneMinusFrac[k] * e + frac[k] * previous[k];
                previous[k] = e;
                acc += value * gains[k];
            }

            const float f = chunkSignal[i].get (feedLane);
            const v4f feed (f);
            line.write<1> (&f);
            level = Vexmar::vmax (level, Vexmar::vabs (feed));
            sums[side][i] = Vexmar::sumLanes (acc);
        }

        for (int k = 0; k < rows; ++k)
            st.taps[k].previous = previous[k];

        st.output = acc;
        line.storeTo (st.line);
        writeLevel = Vexmar::vmax (writeLevel, level);
    }

    for (int i = 0; i < n; ++i)
        chunkEarly[i] = v4f (sums[0][i], sums[0][i], sums[1][i], sums[1][i]);
}

// The early sums through the allpass diffuser, blended with the pre EQ's output into the combs'
// inputs: chunkEarly, chunkSignal -> chunkCombInLeft/Right.
void ZQReverb::runDiffuser (int n, float delta) noexcept
{
    AllpassRun<AllpassStage> ap (diffuser);
    const float oneMinusDelta = 1.0f - delta;

    for (int i = 0; i < n; ++i)
    {
        const v4f Y = ap.step (chunkEarly[i]);
        const v4f Q = chunkSignal[i];
        chunkCombInLeft[i] = Q.get (0) * oneMinusDelta + Y.get (0) * delta;
        chunkCombInRight[i] = Q.get (2) * oneMinusDelta + Y.get (2) * delta;
    }

    ap.finish (diffuser, writeLevel);
}

namespace
{
    // The weight of a comb's lanes in the late sum: (x * combGain) * matrixFac. The matrix only
    // flips signs, which is exact, so the product equals x * (combGain * matrixFac) to the bit.
    v4f laneWeights (const v4f& combGain) noexcept { return combGain * matrixFac; }

    // One damped comb over a chunk: the damped tap is the comb's output, added to `sum` with its
    // lanes' weights; gain * (tap + input) goes back into the line.
    void runComb (ZQCombDelayLine& c, const float* input, v4f* sum, int n, const v4f& weights, v4f& levelOut) noexcept
    {
        v4f level;
        LineCursor line (c);
        const TapWalk tap (line, c, c.laneWhole);
        const v4f frac = c.frac, oneMinusFrac = c.oneMinusFrac;
        const v4f a = c.dampingA, b = c.dampingB, gain = c.gain;
        v4f previous = c.previous, state = c.state;

        for (int i = 0; i < n; ++i)
        {
            const v4f e = tap.at (i);
            const v4f t = frac * previous + oneMinusFrac * e;
            previous = e;
            state = b * t - a * state;
            const v4f w = gain * state + gain * v4f (input[i]);
            line.write (w);
            level = Vexmar::vmax (level, Vexmar::vabs (w));
            sum[i] += state * weights;
        }

        c.previous = previous;
        c.state = state;
        line.storeTo (c);
        levelOut = Vexmar::vmax (levelOut, level);
    }

    // The comb with the swept output tap over a chunk: the damped tap feeds the line back, and the
    // output is read at the comb's whole delay plus the LFO's modulation, interpolated (the line is
    // sized for the full depth, so the reads stay inside it). The LFO does not depend on the signal,
    // so the sweep's read offsets and fractions for the chunk are worked out first, in a loop of
    // their own.
    void runModComb (ZQModCombDelayLine& c, const float* input, v4f* sum, int n, const v4f& weights, v4f& levelOut) noexcept
    {
        using namespace Vexmar;

        const v4i whole = c.laneWhole;
        const int32_t size = (int32_t) c.size, writeStart = c.writeIndex;
        alignas (16) float sweepFraction[4 * ZQReverb::chunkLength];    // no zeroing: written before read
        v4i sweepPosition[ZQReverb::chunkLength];

        {
            const v4f depth = c.depth, depthScale = c.depthScale;
            const v4f increment = c.lfoIncrement, tableSize = c.lfoTableSize;
            const float* table = c.lfoTable;
            const bool modulationOn = c.modulationOn;
            v4f phase = c.lfoPhase, lfoFrac = c.lfoFrac;

            for (int i = 0; i < n; ++i)
            {
                const v4f lambda = ZQModCombDelayLine::lfoValueAt (table, phase, lfoFrac);
                phase = ZQModCombDelayLine::lfoPhaseAfter (phase, increment, tableSize);

                const v4f m = (modulationOn ? lambda * depth * depthScale : v4f());
                const v4f kf = vtrunc (m);
                (m - kf).store (sweepFraction + 4 * i);
                const v4i ki = toInt (kf);

                // Where lane k's swept read lies in its plane at sample i: the sample written
                // whole + ki samples before it, kept at 1 or more so that its older neighbour is
                // one float below it (the plane's copies behind the line cover the rest of the chunk).
                for (int k = 0; k < 4; ++k)
                {
                    const int32_t p = writeStart + i - (whole.i[k] + ki.i[k]);
                    sweepPosition[i].i[k] = p <= 0 ? p + size : p;
                }
            }

            c.lfoPhase = phase;
            c.lfoFrac = lfoFrac;
        }

        LineCursor line (c);
        const TapWalk tap (line, c, whole);
        const float* planes[4] = { c.plane (0), c.plane (1), c.plane (2), c.plane (3) };
        const v4f frac = c.frac, oneMinusFrac = c.oneMinusFrac;
        const v4f a = c.dampingA, b = c.dampingB, gain = c.gain;
        v4f previous = c.previous, state = c.state, level;

        for (int i = 0; i < n; ++i)
        {
            const v4f e = tap.at (i);
            const v4f t = frac * previous + oneMinusFrac * e;
            previous = e;

            const v4f phi = v4f::load (sweepFraction + 4 * i);
            const int32_t* q = sweepPosition[i].i;
            const v4f A (planes[0][q[0]], planes[1][q[1]], planes[2][q[2]], planes[3][q[3]]);
            const v4f B (planes[0][q[0] - 1], planes[1][q[1] - 1], planes[2][q[2] - 1], planes[3][q[3] - 1]);

            state = b * t - a * state;
            const v4f w = state * gain + v4f (input[i]);
            line.write (w);
            level = vmax (level, vabs (w));

            sum[i] += (A * (v4f (1.0f) - phi) + B * phi) * weights;
        }

        c.previous = previous;
        c.state = state;
        line.storeTo (c);
        levelOut = vmax (levelOut, level);
    }
}

// Both banks of damped combs and the modulated comb per side: chunkCombIn -> chunkLate (the
// combs' weighted lanes, summed in bank order).
void ZQReverb::runCombBanks (int n) noexcept
{
    const v4f weights = laneWeights (combGain);

    for (int i = 0; i < n; ++i)
        chunkLateLeft[i] = chunkLateRight[i] = v4f();

    for (int k = 0; k < combRows; ++k)
    {
        runComb (combsLeft[k], chunkCombInLeft, chunkLateLeft, n, weights, writeLevel);
        runComb (combsRight[k], chunkCombInRight, chunkLateRight, n, weights, writeLevel);
    }

    runModComb (modCombLeft, chunkCombInLeft, chunkLateLeft, n, weights, writeLevel);
    runModComb (modCombRight, chunkCombInRight, chunkLateRight, n, weights, writeLevel);
}

// The late sums through the output allpass and the post EQ, mixed with the early sums and
// spread across the stereo image: chunkLate, chunkEarly -> left/right.
void ZQReverb::runOutputStage (float* left, float* right, int n, float x, float s) noexcept
{
    AllpassRun<AllpassStage> ap (outputDiffuser);

    const float oneMinusX = 1.0f - x;
    const float oneMinusS = 1.0f - s;
    const float v0707 = ZQChannelLayout::ZQChannelLayoutStatics::v0707.lane0();

    // The post EQ's coefficients move only while it ramps; then they are held in locals too.
    const bool eqSteady = ! postEQ.needsUpdate();
    const v4f b0 = postEQ.b0, b1 = postEQ.b1, b2 = postEQ.b2, a1 = postEQ.a1, a2 = postEQ.a2;
    v4f z1 = postEQ.z1, z2 = postEQ.z2;

    for (int i = 0; i < n; ++i)
    {
        const float lateL = Vexmar::sumLanes (chunkLateLeft[i]);
        const float lateR = Vexmar::sumLanes (chunkLateRight[i]);
        const v4f Yo = ap.step (v4f (lateL, lateL, lateR, lateR));

        const v4f eqIn (Yo.get (0), Yo.get (0), Yo.get (2), Yo.get (2));
        v4f R;

        if (eqSteady)
        {
            R = b0 * eqIn + z1;
            z1 = (b1 * eqIn - a1 * R) + z2;
            z2 = b2 * eqIn - a2 * R;
        }
        else
        {
            postEQ.updateIfNeeded();
            R = postEQ.process (eqIn);
        }

        const float EL = chunkEarly[i].get (0);
        const float ER = chunkEarly[i].get (2);
        const float OL = (R.get (0) * x + (EL * 0.707f) * oneMinusX) * 1.1f;
        const float OR = (R.get (2) * x + (ER * 0.707f) * oneMinusX) * 1.1f;
        const float M = ((OL + OR) * v0707) * oneMinusS;
        left[i] = OL * s + M;
        right[i] = OR * s + M;
    }

    ap.finish (outputDiffuser, writeLevel);

    if (eqSteady)
    {
        postEQ.z1 = z1;
        postEQ.z2 = z2;
    }
}

//==============================================================================
int ZQReverb::firstNonZeroSample (const float* left, const float* right, int n) noexcept
{
    int i = 0;

    // Eight samples at a time: any bit but the sign's marks a sample that is not zero.
    for (; i + 8 <= n; i += 8)
    {
        uint32_t bits[16];
        std::memcpy (bits, left + i, 32);
        std::memcpy (bits + 8, right + i, 32);
        uint32_t any = 0;
        for (auto b : bits)
            any |= b;

        if ((any & 0x7fffffffu) != 0)
            break;
    }

    for (; i < n; ++i)
        if (left[i] != 0.0f || right[i] != 0.0f)
            return i;

    return n;
}

void ZQReverb::advanceControls (int numSamples) noexcept
{
    int i = 0;

    for (; i < numSamples && (controlsRamping() || preDelay.crossfadeCountdown > 0 || preEQ.needsUpdate() || postEQ.needsUpdate()); ++i)
        advanceMutedSample();

    // With nothing ramping only the LFOs move.
    if (i < numSamples)
    {
        modCombLeft.skipLfo ((uint32_t) (numSamples - i));
        modCombRight.skipLfo ((uint32_t) (numSamples - i));
    }
}

// The state the tank carries from one sample to the next besides its lines: the taps' and lines'
// previous entries, the comb filters and the EQs.
bool ZQReverb::stateBelow (float level) const noexcept
{
    // Without pre-delay the taps are not read; their last entries stand still until the next change
    // of delay sets them again.
    if (! preDelay.isZero || preDelay.crossfadeCountdown > 0)
        for (const auto& tap : preDelay.taps)
            if (! allBelow (tap.previous, level))
                return false;

    for (const auto* st : { &earlyLeft, &earlyRight })
        for (int k = 0; k < st->rows; ++k)
            if (! allBelow (st->taps[k].previous, level))
                return false;

    for (int k = 0; k < 5; ++k)
        for (const auto* c : { &combsLeft[k], &combsRight[k] })
            if (! (allBelow (c->previous, level) && allBelow (c->state, level)))
                return false;

    for (const auto* c : { &modCombLeft, &modCombRight })
        if (! (allBelow (c->previous, level) && allBelow (c->state, level)))
            return false;

    for (const auto* ap : { &diffuser, &outputDiffuser })
        if (! allBelow (ap->line.previous, level))
            return false;

    for (const auto* eq : { &preEQ, &postEQ })
        if (! (allBelow (eq->z1, level) && allBelow (eq->z2, level)))
            return false;

    return true;
}

void ZQReverb::rest() noexcept
{
    for (auto& tap : preDelay.taps)
        tap.previous = v4f();

    for (auto* st : { &earlyLeft, &earlyRight })
    {
        for (auto& tap : st->taps)
            tap.previous = v4f();
        st->output = v4f();
    }

    for (int k = 0; k < 5; ++k)
        for (auto* c : { &combsLeft[k], &combsRight[k] })
            c->previous = c->state = v4f();

    for (auto* c : { &modCombLeft, &modCombRight })
        c->previous = c->state = v4f();

    for (auto* ap : { &diffuser, &outputDiffuser })
        ap->line.previous = ap->output = v4f();

    preEQ.z1 = preEQ.z2 = postEQ.z1 = postEQ.z2 = v4f();
    preDelay.output = v4f();
    idle = true;

    // What is left in the lines lies below silenceLevel; it is zeroed a share per resting block.
    if (! linesHoldZerosOnly)
    {
        restClearLine = 0;
        restClearEntry = 0;
    }
}

void ZQReverb::clearRestingLines (int numSamples) noexcept
{
    uint32_t budget = clearEntriesPerSample * (uint32_t) numSamples;

    while (budget > 0 && restClearLine < numTankLines)
    {
        auto& line = tankLine (restClearLine);
        const uint32_t n = line.clearEntries (restClearEntry, budget);
        budget -= n;
        restClearEntry += n;

        if (restClearEntry >= line.numEntries())
        {
            ++restClearLine;
            restClearEntry = 0;

            if (restClearLine == numTankLines)
                linesHoldZerosOnly = true;
        }
    }
}
