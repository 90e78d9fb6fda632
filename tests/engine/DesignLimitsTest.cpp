// The design-frequency limit shared by the slot low-pass, the output high shelf and the reverb's
// EQ: every design it lets through is stable at every rate a host may use, and from 44.1 kHz up it
// never moves a frequency any of the three is asked for.
#include "engine/DesignLimits.h"
#include "engine/EmbeddedResources.h"
#include "engine/ShakerVoice.h"
#include "engine/ZQEQStereo.h"
#include "engine/ZQParameters.h"
#include "engine/ZQReverb.h"

#include <gtest/gtest.h>

#include <cmath>
#include <complex>
#include <vector>

using Vexmar::v4f;

namespace
{
constexpr double pi = 3.14159265358979323846;

const double allRates[] = { 8000.0,  11025.0, 16000.0,  22050.0,  24000.0,  32000.0,  44100.0,
                            48000.0, 88200.0, 96000.0, 176400.0, 192000.0, 352800.0, 384000.0 };
const double musicRates[] = { 44100.0, 48000.0, 88200.0, 96000.0, 176400.0, 192000.0, 352800.0, 384000.0 };

// The highest frequencies the designs are asked for: the slot low-pass at Filter 1
// (500 + 21500 Hz), the output shelf, and the top of the reverb EQ's frequency range.
constexpr double slotLowPassTop = 22000.0;
constexpr double hiShelfFrequency = 9500.0;

// Wanted frequencies for a rate: the EQ's start, the shelf, the highest preset EQ frequency, the
// tops of the ranges, and the region around and beyond Nyquist that only low rates reach. (The far
// low end, tens of hertz at rates far above 44.1 kHz, is a matter of single precision that no
// design meets: the presets' EQs lie between 1.1 and 12.2 kHz.)
std::vector<double> wantedFrequencies (double rate)
{
    return { 1000.0, hiShelfFrequency, 12194.5, 20000.0, slotLowPassTop, 0.45 * rate, 0.49 * rate, 0.4999 * rate,
             0.5 * rate, 0.75 * rate, rate, 1.0e6 };
}

struct Coefficients
{
    double b0, b1, b2, a1, a2;
};

bool finite (const Coefficients& c)
{
    return std::isfinite (c.b0) && std::isfinite (c.b1) && std::isfinite (c.b2) && std::isfinite (c.a1)
           && std::isfinite (c.a2);
}

// Largest pole radius of 1 + a1 z^-1 + a2 z^-2, for the failure message.
double poleRadius (const Coefficients& c)
{
    const auto d = std::sqrt (std::complex<double> (c.a1 * c.a1 - 4.0 * c.a2, 0.0));
    return std::max (std::abs ((-c.a1 + d) * 0.5), std::abs ((-c.a1 - d) * 0.5));
}

// Both poles strictly inside the unit circle (the stability triangle, exact for float coefficients
// evaluated in double).
bool polesInside (const Coefficients& c)
{
    return std::abs (c.a2) < 1.0 && std::abs (c.a1) < 1.0 + c.a2;
}

void expectStable (const Coefficients& c)
{
    ASSERT_TRUE (finite (c));
    EXPECT_TRUE (polesInside (c)) << "pole radius " << poleRadius (c) << " a1 " << c.a1 << " a2 " << c.a2;
}

Coefficients of (const ShakerVoice::Biquad& b) { return { b.b0, b.b1, b.b2, b.a1, b.a2 }; }

Coefficients of (const juce::IIRCoefficients& c)
{
    return { c.coefficients[0], c.coefficients[1], c.coefficients[2], c.coefficients[3], c.coefficients[4] };
}

Coefficients lane (const ZQEQStereo& eq, int i)
{
    return { eq.b0.get (i), eq.b1.get (i), eq.b2.get (i), eq.a1.get (i), eq.a2.get (i) };
}

double magnitude (const Coefficients& c, double hz, double rate)
{
    const std::complex<double> z1 = std::polar (1.0, -2.0 * pi * hz / rate);
    const std::complex<double> z2 = z1 * z1;
    return std::abs ((c.b0 + c.b1 * z1 + c.b2 * z2) / (1.0 + c.a1 * z1 + c.a2 * z2));
}

// Every EQ frequency the nine reverb presets ask for.
std::vector<float> presetEQFrequencies()
{
    std::vector<float> r;
    for (int type = 0; type < ZQ_NUM_REVERB_TYPES; ++type)
    {
        int size = 0;
        const char* data = BinaryData::getNamedResource (ZQReverb::presetResourceName (type), size);
        ZQReverb::PresetSettings s;
        EXPECT_TRUE (ZQReverb::decodePreset (data, size, s)) << type;
        r.push_back (s.preEQFrequency);
        r.push_back (s.postEQFrequency);
    }
    return r;
}
} // namespace

TEST (DesignLimits, EveryDesignFrequencyLiesBelowNyquistAndOnlyTheTopIsHeld)
{
    for (double rate : allRates)
        for (double hz : wantedFrequencies (rate))
        {
            SCOPED_TRACE (testing::Message() << rate << " Hz rate, " << hz << " Hz");
            // Below Nyquist, never raised, and a frequency well inside the band is left alone;
            // one beyond it is held close to Nyquist rather than far below.
            const double held = limitDesignFrequency (hz, rate);
            ASSERT_TRUE (std::isfinite (held));
            EXPECT_LT (held, 0.5 * rate);
            EXPECT_LE (held, hz);
            if (hz < 0.49 * rate)
                EXPECT_EQ (held, hz);
            else
                EXPECT_GE (held, 0.49 * rate);

            const v4f heldLanes = limitDesignFrequency (v4f ((float) hz), v4f ((float) rate));
            for (int i = 0; i < 4; ++i)
            {
                EXPECT_LT (heldLanes.get (i), 0.5f * (float) rate);
                EXPECT_LE (heldLanes.get (i), (float) hz);
            }
        }
}

TEST (DesignLimits, TheSlotLowPassIsStableAtEveryRateAndFilterSetting)
{
    for (double rate : allRates)
        for (int step = 0; step <= 128; ++step)
        {
            SCOPED_TRACE (testing::Message() << rate << " Hz rate, Filter " << step << "/128");
            expectStable (of (ShakerVoice::makeLowPass ((float) step / 128.0f, rate)));
        }
}

TEST (DesignLimits, TheHighShelfIsStableAtEveryRateFrequencyAndGain)
{
    // The processor's shelf: Q 0.7, gain factor 2 x Hi Shelf + 0.01.
    for (double rate : allRates)
        for (double hz : wantedFrequencies (rate))
            for (float gain : { 0.01f, 0.5f, 1.0f, 1.5f, 2.01f })
            {
                SCOPED_TRACE (testing::Message() << rate << " Hz rate, " << hz << " Hz, gain " << gain);
                expectStable (of (juce::IIRCoefficients::makeHighShelf (rate, limitDesignFrequency (hz, rate), 0.7, gain)));
            }
}

TEST (DesignLimits, EveryReverbEQDesignIsStableAtEveryRateFrequencyQAndGain)
{
    // Every type, the bypass fade's peak too, over the ranges of Q (0.1 .. 5) and gain (-16 .. 16 dB).
    for (double rate : allRates)
        for (double hz : wantedFrequencies (rate))
            for (int type = 0; type <= 4; ++type)
                for (bool bypass : { false, true })
                    for (float q : { 0.1f, 0.707f, 5.0f })
                        for (float gainDb : { -16.0f, 0.0f, 16.0f })
                        {
                            SCOPED_TRACE (testing::Message() << rate << " Hz rate, " << hz << " Hz, type " << type
                                                             << (bypass ? " bypassed" : "") << ", Q " << q << ", "
                                                             << gainDb << " dB");
                            ZQEQStereo eq;
                            eq.sampleRate = v4f ((float) rate);
                            eq.frequency.reset (v4f ((float) hz));
                            eq.q.reset (v4f (q));
                            eq.gain.reset (v4f (std::pow (10.0f, gainDb / 20.0f)));
                            eq.bypassMix.reset (v4f (std::pow (10.0f, gainDb / 20.0f)));
                            eq.bypass = bypass;
                            eq.type = (uint32_t) type;
                            eq.updateFilter();

                            for (int i = 0; i < 4; ++i)
                                expectStable (lane (eq, i));
                        }
}

TEST (DesignLimits, FromFortyFourPointOneKilohertzUpNoReachableFrequencyIsMoved)
{
    const auto eqFrequencies = presetEQFrequencies();
    ASSERT_EQ (eqFrequencies.size(), (size_t) (2 * ZQ_NUM_REVERB_TYPES));

    for (double rate : musicRates)
    {
        SCOPED_TRACE (testing::Message() << rate << " Hz rate");

        // The slot low-pass over its whole range, the output shelf.
        EXPECT_EQ (limitDesignFrequency (slotLowPassTop, rate), slotLowPassTop);
        EXPECT_EQ (limitDesignFrequency (hiShelfFrequency, rate), hiShelfFrequency);

        // The reverb EQ, in its own single precision: every preset's frequencies, the whole range
        // a preset can give, and the frequency an EQ starts at.
        const v4f r ((float) rate);
        std::vector<float> eq = eqFrequencies;
        eq.push_back (ZQ_REVERB_PARAMS[3].maxAsFloat());
        eq.push_back (ZQ_REVERB_PARAMS[8].maxAsFloat());
        eq.push_back (ZQEQStereo().frequency.target.get (0));
        for (float hz : eq)
            EXPECT_EQ (limitDesignFrequency (v4f (hz), r).get (0), hz) << hz << " Hz";

        // The low-pass at Filter 1 is designed at 22 kHz itself: there its response is the
        // design's Q of 0.7 (held at 0.49 of 44.1 kHz it would be about 0.01).
        EXPECT_NEAR (magnitude (of (ShakerVoice::makeLowPass (1.0f, rate)), slotLowPassTop, rate), 0.7, 0.01);
    }
}
