/*
 * Checks the stereo EQ's biquad coefficients against double-precision designs for five filter
 * types, both coefficient by coefficient and through the magnitude response. It also checks the
 * parameter ramps, bypass and reset. setUp places the ramps at fixed values, sets type and
 * appliedType together and calls updateFilter, so each test starts from settled coefficients.
 * updateIfNeeded recomputes only while needsUpdate is true. That holds during a ramp or while
 * appliedType differs from type, as the construction and bypass tests show.
 */
#include "engine/ZQEQStereo.h"

#include <gtest/gtest.h>

#include <cmath>
#include <complex>

using Vexmar::v4f;

namespace
{
    struct Biquad
    {
        // The coefficients are normalised so that a0 = 1; magnitudeDb adds a1 and a2 in the
        // denominator.
        double b0, b1, b2, a1, a2;
    };

    // Double-precision references: the audio-EQ cookbook designs and the
    // bilinear Butterworth high- and low-pass.
    Biquad reference (int type, double sr, double f, double q, double gainDb)
    {
        const double pi = 3.14159265358979323846;
        // A is the square root of the linear gain, e.g. 6 dB gives A of about 1.413.
        const double A = std::pow (10.0, gainDb / 40.0);
        const double w = 2.0 * pi * f / sr;
        const double c = std::cos (w), s = std::sin (w);

        // Judged by the formulas, type 0 is a Butterworth high-pass, 4 a low-pass, 2 a peak, 1 a
        // low shelf, and any other value a high shelf.
        switch (type)
        {
            case 0:
            {
                // K = tan(pi f / sr) is the prewarped cutoff, n normalises a0 to 1, and sqrt(2)
                // sets the Butterworth damping.
                const double K = std::tan (pi * f / sr);
                const double n = 1.0 / (std::sqrt (2.0) * K + 1.0 + K * K);
                return { n, -2.0 * n, n, 2.0 * (K * K - 1.0) * n, (1.0 - std::sqrt (2.0) * K + K * K) * n };
            }
            case 4:
            {
                // The low-pass uses C = 1/K in the same form, with the sign of b1 and a1 mirrored.
                const double C = 1.0 / std::tan (pi * f / sr);
                const double n = 1.0 / (std::sqrt (2.0) * C + 1.0 + C * C);
                return { n, 2.0 * n, n, 2.0 * (1.0 - C * C) * n, (1.0 - std::sqrt (2.0) * C + C * C) * n };
            }
            case 2:
            {
                // At 0 dB, A is 1, so numerator and denominator become equal; the flat-peak test
                // relies on this.
                const double alpha = s / (2.0 * q);
                const double a0 = 1.0 + alpha / A;
                return { (1.0 + alpha * A) / a0, -2.0 * c / a0, (1.0 - alpha * A) / a0, -2.0 * c / a0, (1.0 - alpha / A) / a0 };
            }
            case 1:
            {
                // beta equals 2 sqrt(A) alpha, because sin(w)/q is 2 alpha.
                const double beta = std::sqrt (A) * s / q;
                const double a0 = (A + 1) + (A - 1) * c + beta;
                return { A * ((A + 1) - (A - 1) * c + beta) / a0, 2 * A * ((A - 1) - (A + 1) * c) / a0,
                         A * ((A + 1) - (A - 1) * c - beta) / a0, -2 * ((A - 1) + (A + 1) * c) / a0,
                         ((A + 1) + (A - 1) * c - beta) / a0 };
            }
            default:
            {
                const double beta = std::sqrt (A) * s / q;
                const double a0 = (A + 1) - (A - 1) * c + beta;
                return { A * ((A + 1) + (A - 1) * c + beta) / a0, -2 * A * ((A - 1) + (A + 1) * c) / a0,
                         A * ((A + 1) + (A - 1) * c - beta) / a0, 2 * ((A - 1) - (A + 1) * c) / a0,
                         ((A + 1) - (A - 1) * c - beta) / a0 };
            }
        }
    }

    double magnitudeDb (const Biquad& c, double f, double sr)
    {
        // z1 = e^(-jw) evaluates the transfer function on the unit circle at f.
        const std::complex<double> z1 = std::polar (1.0, -2.0 * 3.14159265358979323846 * f / sr);
        const std::complex<double> z2 = z1 * z1;
        const auto h = (c.b0 + c.b1 * z1 + c.b2 * z2) / (1.0 + c.a1 * z1 + c.a2 * z2);
        return 20.0 * std::log10 (std::abs (h));
    }

    // The float coefficients of one lane are widened to double.
    Biquad active (const ZQEQStereo& eq, int lane)
    {
        return { eq.b0.get (lane), eq.b1.get (lane), eq.b2.get (lane), eq.a1.get (lane), eq.a2.get (lane) };
    }

    /** An EQ whose ramps stand at the given values, with the coefficients for them. */
    void setUp (ZQEQStereo& eq, int type, float sr, float f, float q, float gainDb)
    {
        eq.sampleRate = v4f (sr);
        eq.frequency.reset (v4f (f));
        eq.q.reset (v4f (q));
        // The gain ramp holds a linear value: -6 dB is about 0.501.
        eq.gain.reset (v4f (std::pow (10.0f, gainDb / 20.0f)));
        eq.type = (uint32_t) type;
        eq.appliedType = type; // as the reverb does on a type change
        eq.updateFilter();
    }
}

TEST (ZQEQStereoTest, FiveDesignsMatchDoublePrecisionReference)
{
    struct Case { int type; float sr, f, q, gainDb; };
    const Case cases[] = {
        { 0, 44100.0f, 1000.0f, 0.7f, 0.0f },
        { 0, 48000.0f, 234.39494f, 0.414103f, -3.0f },
        { 0, 192000.0f, 20.0f, 0.1f, 0.0f },
        { 4, 44100.0f, 5000.0f, 0.7f, 0.0f },
        { 4, 96000.0f, 15000.0f, 1.0f, 0.0f },
        { 4, 44100.0f, 20000.0f, 1.0f, 0.0f },
        { 2, 44100.0f, 1000.0f, 0.707f, 6.0f },
        { 2, 48000.0f, 234.39494f, 0.414103f, -3.035925f },
        { 2, 176400.0f, 12000.0f, 5.0f, 16.0f },
        { 1, 44100.0f, 200.0f, 0.7f, 10.0f },
        { 1, 192000.0f, 5168.0f, 0.2256f, -0.8205f },
        { 1, 88200.0f, 60.0f, 2.0f, -16.0f },
        { 3, 44100.0f, 5602.0f, 0.4141f, -6.564f },
        { 3, 88200.0f, 9000.0f, 1.0f, 12.0f },
        { 3, 48000.0f, 20000.0f, 0.1f, -16.0f },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (testing::Message() << "type " << c.type << " sr " << c.sr << " f " << c.f << " q " << c.q << " dB " << c.gainDb);
        ZQEQStereo eq;
        setUp (eq, c.type, c.sr, c.f, c.q, c.gainDb);

        const Biquad want = reference (c.type, c.sr, c.f, c.q, c.gainDb);
        // The tolerance is scaled by max(1, |coefficient|): it is relative for large values such
        // as a1 near -2 and absolute for small ones.
        const double tol = 2.0e-5;

        for (int lane = 0; lane < 4; ++lane)
        {
            const Biquad got = active (eq, lane);
            EXPECT_NEAR (got.b0, want.b0, tol * std::max (1.0, std::abs (want.b0)));
            EXPECT_NEAR (got.b1, want.b1, tol * std::max (1.0, std::abs (want.b1)));
            EXPECT_NEAR (got.b2, want.b2, tol * std::max (1.0, std::abs (want.b2)));
            EXPECT_NEAR (got.a1, want.a1, tol * std::max (1.0, std::abs (want.a1)));
            EXPECT_NEAR (got.a2, want.a2, tol * std::max (1.0, std::abs (want.a2)));
        }

        // And the response the coefficients give, across the band.
        const Biquad got = active (eq, 2);
        // The frequency steps by 1.5x from 40 Hz up to 0.45 sr; at 44100 Hz that gives 16 points.
        // Only lane 2 is used, since the loop above already showed all lanes equal.
        for (double f = 40.0; f < c.sr * 0.45; f *= 1.5)
            EXPECT_NEAR (magnitudeDb (got, f, c.sr), magnitudeDb (want, f, c.sr), 0.05) << f << " Hz";
    }
}

TEST (ZQEQStereoTest, PeakAtZeroDecibelsIsExactlyFlat)
{
    ZQEQStereo eq;
    setUp (eq, 2, 44100.0f, 3210.0f, 0.9f, 0.0f);
    // Exact equality holds because a gain of exactly 1 makes the peak's numerator equal its
    // denominator.
    EXPECT_EQ (eq.b0.get (0), 1.0f);
    EXPECT_EQ (eq.b1.get (0), eq.a1.get (0));
    EXPECT_EQ (eq.b2.get (0), eq.a2.get (0));
}

TEST (ZQEQStereoTest, HighShelfAtSmallPresetSettingShelvesTheTop)
{
    ZQEQStereo eq;
    setUp (eq, 3, 44100.0f, 5602.0f, 0.4141f, -6.564f);

    const Biquad c = active (eq, 0);
    // A high shelf leaves low frequencies unchanged and reaches the shelf gain near Nyquist.
    EXPECT_NEAR (magnitudeDb (c, 20.0, 44100.0), 0.0, 0.02);
    EXPECT_NEAR (magnitudeDb (c, 22049.0, 44100.0), -6.564, 0.02);

    // The running filter gives the same: unity at DC.
    v4f y;
    // A constant input of 1 for 20000 samples lets the output settle to the DC gain.
    for (int i = 0; i < 20000; ++i)
        y = eq.process (v4f (1.0f));
    EXPECT_NEAR (y.get (0), 1.0f, 1.0e-4);
    EXPECT_NEAR (y.get (3), 1.0f, 1.0e-4);
}

TEST (ZQEQStereoTest, ConstructionLeavesFlatPeakAndForcesFirstRecomputation)
{
    ZQEQStereo eq;
    EXPECT_EQ (eq.type, 2u);
    // appliedType differs from type, so needsUpdate is true until the first updateIfNeeded, and
    // the coefficients start flat.
    EXPECT_EQ (eq.appliedType, 4);
    EXPECT_TRUE (eq.coefficientsSet);
    EXPECT_EQ (eq.b0.get (0), 1.0f);
    EXPECT_FALSE (eq.frequency.isRamping() || eq.q.isRamping() || eq.gain.isRamping());
    EXPECT_TRUE (eq.needsUpdate());
    eq.updateIfNeeded();
    EXPECT_FALSE (eq.needsUpdate());
    EXPECT_EQ (eq.sampleRate.get (0), 44100.0f);
}

TEST (ZQEQStereoTest, FrequencyChangeRecomputesForExactly256Samples)
{
    ZQEQStereo eq;
    setUp (eq, 3, 48000.0f, 1000.0f, 0.7f, -6.0f);

    eq.frequency.setTarget (v4f (4000.0f));
    int updates = 0;

    // The ramp takes 256 updateIfNeeded calls; the remaining 744 calls must not recompute.
    for (int i = 0; i < 1000; ++i)
    {
        if (eq.needsUpdate())
            ++updates;
        eq.updateIfNeeded();
    }

    EXPECT_EQ (updates, 256);
    const Biquad want = reference (3, 48000.0, 4000.0, 0.7, -6.0);
    // After the ramp, the coefficients equal the 4000 Hz design.
    EXPECT_NEAR (eq.b0.get (1), want.b0, 2.0e-5);
    EXPECT_NEAR (eq.a1.get (1), want.a1, 2.0e-5);
}

TEST (ZQEQStereoTest, UnusedRampsFinishInHighPassLowPassAndBypass)
{
    // A high-pass ignores Q and gain; a pending Q or gain ramp must still end
    // instead of keeping the recomputation running on every sample.
    for (int type : { 0, 4 })
    {
        ZQEQStereo eq;
        setUp (eq, type, 44100.0f, 500.0f, 0.7f, 0.0f);
        // These types ignore Q and gain, but the targets still start ramps that must run out.
        eq.q.setTarget (v4f (2.0f));
        eq.gain.setTarget (v4f (0.5f));

        for (int i = 0; i < 256; ++i)
            eq.updateIfNeeded();

        EXPECT_FALSE (eq.needsUpdate()) << type;
    }

    ZQEQStereo eq;
    setUp (eq, 2, 44100.0f, 500.0f, 0.7f, 6.0f);
    eq.setBypass (true);
    eq.gain.setTarget (v4f (0.25f)); // not used while bypassed

    for (int i = 0; i < 256; ++i)
        eq.updateIfNeeded();

    EXPECT_FALSE (eq.needsUpdate());
}

TEST (ZQEQStereoTest, BypassOnSwitchesToPeakWithTheGainThenFadesFlat)
{
    ZQEQStereo eq;
    const float gainDb = -9.0f;
    setUp (eq, 0, 44100.0f, 800.0f, 1.2f, gainDb);

    // Bypass switches the design to a peak at the EQ's current gain, then ramps that gain towards
    // unity.
    eq.setBypass (true);
    ASSERT_TRUE (eq.needsUpdate());
    eq.updateIfNeeded();

    // First recomputation: a peak at the EQ's gain, one ramp step towards flat.
    const double start = std::pow (10.0, gainDb / 20.0);
    // For -9 dB, start is about 0.3548, and one step of 1/256 of the distance to 1 gives about
    // 0.3573.
    const double firstGain = start + (1.0 - start) / 256.0;
    const Biquad want = reference (2, 44100.0, 800.0, 1.2, 20.0 * std::log10 (firstGain));
    const Biquad got = active (eq, 0);
    EXPECT_NEAR (got.b0, want.b0, 2.0e-5);
    EXPECT_NEAR (got.b2, want.b2, 2.0e-5);
    EXPECT_NEAR (got.a2, want.a2, 2.0e-5);

    // 255 more calls make 256, which ends the ramp with the coefficients flat.
    for (int i = 1; i < 256; ++i)
        eq.updateIfNeeded();

    EXPECT_FALSE (eq.needsUpdate());
    const Biquad flat = active (eq, 3);
    EXPECT_NEAR (flat.b0, 1.0, 1.0e-6);
    EXPECT_NEAR (flat.b1, flat.a1, 1.0e-6);
    EXPECT_NEAR (flat.b2, flat.a2, 1.0e-6);

    // Off again: the high-pass returns at once.
    eq.setBypass (false);
    EXPECT_FALSE (eq.bypassMix.isRamping());
    // -1 matches no type, so the next updateIfNeeded recomputes the high-pass design.
    eq.appliedType = -1;
    eq.updateIfNeeded();
    const Biquad hp = reference (0, 44100.0, 800.0, 1.2, 0.0);
    EXPECT_NEAR (eq.b0.get (0), hp.b0, 2.0e-5);
    EXPECT_NEAR (eq.a1.get (0), hp.a1, 2.0e-5);
}

TEST (ZQEQStereoTest, TypeOutsideRangeKeepsTheLastCoefficients)
{
    ZQEQStereo eq;
    setUp (eq, 1, 44100.0f, 300.0f, 0.7f, 4.0f);
    const Biquad before = active (eq, 0);

    // Type 7 selects no design: the coefficients stay as they are, yet the frequency ramp must
    // still finish within 300 calls.
    eq.type = 7;
    eq.frequency.setTarget (v4f (900.0f));

    for (int i = 0; i < 300; ++i)
        eq.updateIfNeeded();

    const Biquad after = active (eq, 0);
    EXPECT_EQ (before.b0, after.b0);
    EXPECT_EQ (before.a2, after.a2);
    EXPECT_FALSE (eq.needsUpdate());
}

TEST (ZQEQStereoTest, LanesAreIndependentAndStateResets)
{
    ZQEQStereo eq;
    setUp (eq, 4, 44100.0f, 1000.0f, 0.7f, 0.0f);

    v4f y;
    // Lanes 1 and 3 stay exactly 0. Lane 2 mirrors lane 0 because the filter is linear and all
    // lanes share coefficients.
    for (int i = 0; i < 64; ++i)
        y = eq.process (v4f (1.0f, 0.0f, -1.0f, 0.0f));

    EXPECT_GT (y.get (0), 0.0f);
    EXPECT_EQ (y.get (1), 0.0f);
    EXPECT_EQ (y.get (2), -y.get (0));
    EXPECT_EQ (y.get (3), 0.0f);

    eq.frequency.setTarget (v4f (2000.0f));
    // resetState ends the pending ramp and clears the filter memory, so zero input gives zero
    // output at once.
    eq.resetState();
    EXPECT_FALSE (eq.frequency.isRamping());
    EXPECT_EQ (eq.process (v4f()).get (0), 0.0f);
}
