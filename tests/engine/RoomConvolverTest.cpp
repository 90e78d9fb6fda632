// The rooms' partitioned convolution: against a direct convolution in double precision for
// responses and call sizes that exercise one and several levels of partitions (calls smaller than
// the head partition, larger than every partition, and of varying sizes), and its silence: a
// silent input with a live tail goes on sounding, a dead tail costs nothing, and a sound after a
// long silence comes out at its sample exactly as from a convolution that never skipped.
#include "RoomConvolver.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <random>
#include <vector>

namespace
{
    std::vector<float> randomSignal (int length, unsigned seed, float scale = 1.0f)
    {
        std::mt19937 random (seed);
        std::uniform_real_distribution<float> uniform (-scale, scale);
        std::vector<float> x ((size_t) length);
        for (auto& v : x)
            v = uniform (random);
        return x;
    }

    // A decaying noise response, as a room's tail is.
    std::vector<float> decayingResponse (int length, unsigned seed)
    {
        auto h = randomSignal (length, seed);
        for (int i = 0; i < length; ++i)
            h[(size_t) i] *= (float) std::exp (-4.0 * i / std::max (1, length));
        return h;
    }

    std::vector<double> directConvolution (const std::vector<float>& x, const std::vector<float>& h)
    {
        std::vector<double> y (x.size(), 0.0);
        for (size_t n = 0; n < x.size(); ++n)
        {
            if (x[n] == 0.0f)
                continue;
            for (size_t k = 0; k < h.size() && n + k < y.size(); ++k)
                y[n + k] += (double) x[n] * (double) h[k];
        }
        return y;
    }

    // Runs x through c in calls whose sizes `sizes` gives in turn, in place when asked to.
    std::vector<float> run (RoomConvolver& c, const std::vector<float>& x, const std::vector<int>& sizes, bool inPlace)
    {
        std::vector<float> y (x.size());
        std::vector<float> scratch;
        size_t call = 0;
        for (size_t start = 0; start < x.size();)
        {
            const int n = (int) std::min<size_t> ((size_t) sizes[call++ % sizes.size()], x.size() - start);
            if (inPlace)
            {
                std::copy (x.begin() + (long) start, x.begin() + (long) start + n, y.begin() + (long) start);
                c.process (y.data() + start, y.data() + start, n);
            }
            else
            {
                c.process (x.data() + start, y.data() + start, n);
            }
            start += (size_t) n;
        }
        return y;
    }
}

TEST (RoomConvolver, MatchesADirectConvolution)
{
    struct Case
    {
        const char* what;
        int responseLength;
        std::vector<int> callSizes;
        int minLevels;
        bool inPlace;
    };

    const Case cases[] = {
        { "a single-sample response", 1, { 64 }, 1, false },
        { "a response shorter than the head partition", 20, { 256 }, 1, true },
        { "a response shorter than a block", 50, { 256 }, 1, true },
        { "full blocks, several levels", 9000, { 64 }, 2, false },
        { "ragged calls", 9000, { 256, 1, 77, 256, 13, 200 }, 2, true },
        { "calls smaller than the head partition", 9000, { 5, 16, 3, 31, 1 }, 2, false },
        { "a block that is not a power of two", 12000, { 1000, 999, 1 }, 2, false },
        { "one-sample calls", 2000, { 1 }, 2, false },
        { "calls larger than every partition", 12000, { 16384, 9000, 8193 }, 3, true },
        { "a long response for a large block", 40000, { 1000 }, 3, true },
        { "sizes as a host splits blocks", 12000, { 4096, 17, 239, 1024, 1, 4000, 8192 }, 3, false },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        const auto h = decayingResponse (c.responseLength, 7u + (unsigned) c.responseLength);
        const auto x = randomSignal (std::min (c.responseLength, 10000) + 4000, 99u);

        RoomConvolver conv;
        conv.prepare (h.data(), (int) h.size());
        EXPECT_GE (conv.getNumLevels(), c.minLevels);
        EXPECT_EQ (conv.getPartitionSize (0), RoomConvolver::headPartitionSize);

        const auto y = run (conv, x, c.callSizes, c.inPlace);
        const auto expected = directConvolution (x, h);

        double peak = 0.0, worst = 0.0;
        for (size_t i = 0; i < y.size(); ++i)
        {
            peak = std::max (peak, std::abs (expected[i]));
            worst = std::max (worst, std::abs ((double) y[i] - expected[i]));
        }
        ASSERT_GT (peak, 0.1);
        // Single-precision transforms: rounding far below -100 dB of the signal.
        EXPECT_LT (worst, 1.0e-5 * peak);
    }
}

TEST (RoomConvolver, SilenceIsSkippedWithoutChangingTheOutput)
{
    constexpr int length = 9000, block = 128;
    const auto h = decayingResponse (length, 3u);

    struct Case
    {
        const char* what;
        int soundSamples;  // random input first
        int silentSamples; // then exact zeros
        int clickAt;       // then one non-zero sample at this offset into the following call (-1: none)
        bool idleBeforeClick;
    };

    const Case cases[] = {
        { "silent input, tail still alive", 3000, 4000, -1, false },
        { "silent input, tail dead", 3000, 60000, -1, true },
        { "one sample after a long silence", 3000, 60000, 37, true },
        { "one sample on a partition boundary", 3000, 60488, 0, true },
        { "one sample after silence from the start", 0, 50000, 101, true },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);

        RoomConvolver skipping, reference;
        skipping.prepare (h.data(), length);
        reference.prepare (h.data(), length);
        reference.setSkipsSilence (false);
        ASSERT_GT (skipping.getNumLevels(), 1);

        auto x = randomSignal (c.soundSamples, 5u);
        x.resize ((size_t) (c.soundSamples + c.silentSamples), 0.0f);

        const auto a = run (skipping, x, { block, 50, 78 }, false);
        const auto b = run (reference, x, { block, 50, 78 }, false);
        ASSERT_EQ (a, b);
        EXPECT_EQ (skipping.isIdle(), c.idleBeforeClick);

        if (! c.idleBeforeClick && c.soundSamples > 0)
        {
            // The tail was still sounding at the end.
            float tailPeak = 0.0f;
            for (size_t i = a.size() - 500; i < a.size(); ++i)
                tailPeak = std::max (tailPeak, std::abs (a[i]));
            EXPECT_GT (tailPeak, 1.0e-6f);
        }

        if (c.clickAt < 0)
            continue;

        std::vector<float> click ((size_t) length + 2000, 0.0f);
        click[(size_t) c.clickAt] = 0.5f;
        const auto ca = run (skipping, click, { block, 50, 78 }, false);
        const auto cb = run (reference, click, { block, 50, 78 }, false);
        EXPECT_EQ (ca, cb);

        // Heard at its own sample: nothing before it (but the rounding of the transform that
        // carries it, a few float epsilons of the click), the response scaled after it.
        for (int i = 0; i < c.clickAt; ++i)
            ASSERT_LT (std::abs (ca[(size_t) i]), 2.5e-7f) << i;
        double worst = 0.0;
        for (int k = 0; k < length; ++k)
            worst = std::max (worst, std::abs ((double) ca[(size_t) (c.clickAt + k)] - 0.5 * (double) h[(size_t) k]));
        EXPECT_LT (worst, 1.0e-6);
        EXPECT_FALSE (skipping.isIdle());
    }
}

TEST (RoomConvolver, SkippedSilenceKeepsThePartitionPhase)
{
    // Skipping a stretch of silence by count leaves the same convolution as processing its zeros.
    constexpr int length = 5000, block = 64;
    const auto h = decayingResponse (length, 11u);
    RoomConvolver counted, processed;
    counted.prepare (h.data(), length);
    processed.prepare (h.data(), length);
    processed.setSkipsSilence (false);

    std::vector<float> zeros (block, 0.0f), out (block);
    for (int i = 0; i < 100; ++i)
    {
        counted.skipSilence (i % 2 == 0 ? 37 : block);
        processed.process (zeros.data(), out.data(), i % 2 == 0 ? 37 : block);
    }
    ASSERT_TRUE (counted.isIdle());

    const auto x = randomSignal (length * 2, 4u);
    EXPECT_EQ (run (counted, x, { block, 5 }, true), run (processed, x, { block, 5 }, true));
}

TEST (RoomConvolver, ResetReturnsToSilence)
{
    constexpr int length = 4000, block = 256;
    const auto h = decayingResponse (length, 2u);
    RoomConvolver c;
    c.prepare (h.data(), length);

    const auto x = randomSignal (3000, 8u);
    run (c, x, { block }, false);
    EXPECT_FALSE (c.isIdle());

    c.reset();
    EXPECT_TRUE (c.isIdle());
    std::vector<float> zeros (block, 0.0f), out (block, 1.0f);
    c.process (zeros.data(), out.data(), block);
    for (float v : out)
        ASSERT_EQ (v, 0.0f);
}
