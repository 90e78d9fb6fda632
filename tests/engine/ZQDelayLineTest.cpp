#include "engine/ZQDelayLine.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <vector>

using Vexmar::v4f;

namespace
{
    float signal (int n) { return std::sin (0.37f * (float) n) + 0.01f * (float) n; }

    /** Linear interpolation of `history` (index = time) at `delay` samples before `now`. */
    float expected (int now, float delay)
    {
        const int t = (int) delay;
        const float f = delay - (float) t;
        const auto at = [] (int n) { return n < 0 ? 0.0f : signal (n); };
        return (1.0f - f) * at (now - t) + f * at (now - t - 1);
    }
}

TEST (ZQDelayLineTest, EveryReadGivesTheInterpolatedPastAcrossManyWraps)
{
    // Each lane its own delay, up to just below the line's length.
    const uint32_t size = 37;
    const v4f delays (1.0f, 5.25f, 17.5f, 36.9f);

    ZQDelayLine line;
    ASSERT_TRUE (line.setSize (size));
    line.setDelay (delays);

    ZQDelayLine::Tap tap;
    tap.set (line, delays);

    for (int n = 0; n < 500; ++n)
    {
        const v4f generic = line.read (delays);
        const v4f own = line.readAdvancing();
        const v4f tapped = tap.read (line);

        for (int lane = 0; lane < 4; ++lane)
        {
            const float want = expected (n, delays.get (lane));
            ASSERT_NEAR (generic.get (lane), want, 1.0e-5f) << n << " lane " << lane;
            ASSERT_EQ (own.get (lane), generic.get (lane)) << n << " lane " << lane;
            ASSERT_EQ (tapped.get (lane), generic.get (lane)) << n << " lane " << lane;
        }

        line.write (v4f (signal (n)));
    }
}

// Lines whose lanes share planes keep one signal per plane: lanes 0 and 1 (and 2 and 3) of a two-plane
// line, every lane of a one-plane line. A wrap through the copies behind the line and a clear a share
// at a time leave every read what a line of four planes gives.
TEST (ZQDelayLineTest, SharedPlanesReadAsFourAfterWrapsAndPartialClears)
{
    const uint32_t size = 300;    // more than the copies behind it
    const v4f delays (0.0f, 7.5f, 150.25f, 299.0f);

    for (const int planes : { 1, 2 })
    {
        SCOPED_TRACE (planes);
        ZQDelayLine shared (planes), full;
        ASSERT_TRUE (shared.setSize (size));
        ASSERT_TRUE (full.setSize (size));
        EXPECT_EQ (shared.numPlanes, planes);

        ZQDelayLine::Tap sharedTap, fullTap;
        sharedTap.set (shared, delays);
        fullTap.set (full, delays);

        for (int n = 0; n < 1000; ++n)
        {
            if (n == 700)
            {
                // Zero the line in two shares (the second crosses the copies' end), as owners do.
                for (auto* line : { &shared, &full })
                {
                    uint32_t from = 0;
                    from += line->clearEntries (from, 100);
                    from += line->clearEntries (from, 1000);
                    EXPECT_EQ (from, size);
                }
            }

            const v4f a = sharedTap.read (shared), b = fullTap.read (full);
            for (int lane = 0; lane < 4; ++lane)
                ASSERT_EQ (a.get (lane), b.get (lane)) << n << " lane " << lane;

            const float l = signal (n), r = -signal (n + 11);
            const v4f x = planes == 1 ? v4f (l) : v4f (l, l, r, r);
            shared.write (x);
            full.write (x);
        }

        for (uint32_t i = 0; i < size; ++i)
            ASSERT_TRUE (shared.entry (i).allEqual (full.entry (i))) << i;
    }
}

TEST (ZQDelayLineTest, DelaysAreHeldInsideTheLine)
{
    ZQDelayLine line;
    ASSERT_TRUE (line.setSize (10));
    line.setDelay (v4f (-3.0f, 9.5f, 10.0f, std::nanf ("")));
    EXPECT_EQ (line.delay.get (0), 0.0f);
    EXPECT_EQ (line.delay.get (1), 9.5f);
    EXPECT_EQ (line.delay.get (2), 9.0f);
    EXPECT_EQ (line.delay.get (3), 0.0f);

    for (int lane = 0; lane < 4; ++lane)
    {
        EXPECT_GE (line.readPosition (lane), 0);
        EXPECT_LT (line.readPosition (lane), 10);
    }

    EXPECT_EQ (line.readPosition (1), 1); // 0 - 9 + 10
}

TEST (ZQDelayLineTest, ResizeClearsAndRewindsAndSameSizeOnlyClears)
{
    ZQDelayLine line;
    ASSERT_TRUE (line.setSize (16));
    line.setDelay (v4f (3.0f));

    for (int n = 0; n < 20; ++n)
        line.write (v4f (1.0f));

    ASSERT_TRUE (line.setSize (16));
    EXPECT_EQ (line.writeIndex, 0);
    for (uint32_t i = 0; i < line.size; ++i)
        EXPECT_TRUE (line.entry (i).allEqual (v4f())) << i;
    EXPECT_EQ (line.readAdvancing().get (2), 0.0f);

    ZQDelayMemory::failAllocationsForTesting = true;
    EXPECT_FALSE (line.setSize (32));
    ZQDelayMemory::failAllocationsForTesting = false;
    EXPECT_FALSE (line.hasBuffer());
    EXPECT_EQ (line.size, 0u);
}

TEST (ZQDelayLineTest, CombFallsBySixtyDecibelsInItsDecayTime)
{
    const float rate = 48000.0f;
    ZQCombDelayLine comb;
    ASSERT_TRUE (comb.setSize (1000));
    comb.sampleRate = v4f (rate);
    comb.setDelay (v4f (480.0f)); // 10 ms
    comb.setDecay (v4f (0.5f));
    ZQCombDelayLine::computeDamping (v4f (20000.0f), comb.sampleRate, comb.dampingA, comb.dampingB);

    // 0.5 s is 50 round trips; each must scale by 10^(-3 * 0.01 / 0.5).
    EXPECT_NEAR (comb.gain.get (0), std::pow (10.0, -3.0 * 0.01 / 0.5), 1.0e-6);
    EXPECT_NEAR (comb.dampingA.get (0) + 1.0f, comb.dampingB.get (0), 1.0e-7f);
    EXPECT_LT (comb.dampingA.get (0), 0.0f);
}

// Skipping the LFO lands on the very phase that stepping it sample by sample reaches: across
// binade edges, wraps at the table's end, increments too small to move the phase, increments that
// round to a tie, and negative increments.
TEST (ZQDelayLineTest, LfoSkipMatchesStepByStepToTheBit)
{
    const float size = (float) ZQModCombDelayLine::lfoTableLength;
    const float halfUlpAt1024 = std::ldexp (1.0f, -14);     // ulp of [1024, 2048) is 2^-13

    struct Case { float phase, increment; uint32_t steps; };
    const Case cases[] = {
        { 0.0f, 1.3653333f, 70000 },            // from zero, through every binade and a wrap
        { 65535.5f, 0.6826667f, 1000 },         // wraps at once
        { 32767.9f, 0.011f, 5000 },             // crosses 2^15
        { 1024.0f, halfUlpAt1024, 300 },        // a tie: rounds to even, step by step
        { 1024.0f, 3.0f * halfUlpAt1024, 300 }, // another tie
        { 40000.0f, 0.001f, 256 },              // below half an ulp: the phase stands
        { 0.25f, 1.0e-5f, 100000 },
        { 100.0f, -0.3f, 1000 },                // negative, through zero and the wrap below it
        { 12345.678f, 7.4473f, 9999 },
        { 3.0e-39f, 0.5f, 10 },                 // a subnormal start
    };

    for (const auto& c : cases)
        for (const uint32_t steps : { 0u, 1u, 2u, 255u, c.steps })
        {
            float stepped = c.phase;
            for (uint32_t k = 0; k < steps; ++k)
                stepped = ZQModCombDelayLine::lfoPhaseAfter (v4f (stepped), v4f (c.increment), v4f (size)).get (0);

            const float skipped = ZQModCombDelayLine::lfoPhaseAfterSteps (c.phase, c.increment, size, steps);
            EXPECT_EQ (std::memcmp (&stepped, &skipped, 4), 0)
                << c.phase << " + " << steps << " x " << c.increment << ": " << stepped << " vs " << skipped;
        }

    // The whole LFO: skipping equals as many nextLfo() calls, lane by lane.
    ZQModCombDelayLine a, b;
    a.lfoPhase = b.lfoPhase = v4f (0.0f, 100.5f, 40000.0f, 65535.0f);
    a.lfoIncrement = b.lfoIncrement = v4f (1.3653333f, 0.02f, 2.5f, 0.6826667f);

    for (const uint32_t n : { 1u, 7u, 256u, 48000u })
    {
        for (uint32_t k = 0; k < n; ++k)
            a.nextLfo();
        b.skipLfo (n);

        for (int lane = 0; lane < 4; ++lane)
        {
            EXPECT_EQ (a.lfoPhase.get (lane), b.lfoPhase.get (lane)) << n << " " << lane;
            EXPECT_EQ (a.lfoFrac.get (lane), b.lfoFrac.get (lane)) << n << " " << lane;
        }
    }
}
