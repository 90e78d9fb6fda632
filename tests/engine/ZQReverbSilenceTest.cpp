#include "engine/ZQReverb.h"
#include "engine/EmbeddedResources.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <memory>
#include <vector>

// A reverb that rests when silent against one that never does (restWhenSilent = false), fed the
// same input in the same blocks.
namespace
{
    struct Pair
    {
        std::unique_ptr<ZQReverb> resting = std::make_unique<ZQReverb>();
        std::unique_ptr<ZQReverb> reference = std::make_unique<ZQReverb>();
        float largestDifference = 0.0f;
        float referencePeak = 0.0f;
        bool identical = true;

        Pair (int type, double rate, float decaySeconds)
        {
            reference->restWhenSilent = false;
            for (auto* r : { resting.get(), reference.get() })
            {
                r->applyReverbType (type);
                r->setDecayTarget (decaySeconds);
                EXPECT_TRUE (r->prepare (rate));
            }
        }

        /** Runs `samples` of input (zero except for `impulseAt`, if it lies inside) in blocks of
            `block`, comparing the two outputs; returns the resting reverb's peak. */
        float run (int samples, int block, int impulseAt = -1, float impulse = 0.0f)
        {
            std::vector<float> l ((size_t) block), r ((size_t) block), l2 ((size_t) block), r2 ((size_t) block);
            float peak = 0.0f;

            for (int pos = 0; pos < samples; pos += block)
            {
                const int n = std::min (block, samples - pos);
                std::fill (l.begin(), l.end(), 0.0f);
                std::fill (r.begin(), r.end(), 0.0f);
                if (impulseAt >= pos && impulseAt < pos + n)
                    l[(size_t) (impulseAt - pos)] = impulse;
                l2 = l;
                r2 = r;
                resting->process (l.data(), r.data(), n);
                reference->process (l2.data(), r2.data(), n);

                for (int i = 0; i < n; ++i)
                {
                    const auto k = (size_t) i;
                    identical = identical && l[k] == l2[k] && r[k] == r2[k];
                    largestDifference = std::max ({ largestDifference, std::abs (l[k] - l2[k]), std::abs (r[k] - r2[k]) });
                    peak = std::max ({ peak, std::abs (l[k]), std::abs (r[k]) });
                    referencePeak = std::max ({ referencePeak, std::abs (l2[k]), std::abs (r2[k]) });
                }
            }

            return peak;
        }

        void runNoise (int samples, int block)
        {
            std::vector<float> l ((size_t) samples), r ((size_t) samples);
            uint32_t s = 77u;
            for (size_t i = 0; i < l.size(); ++i)
            {
                s = s * 1664525u + 1013904223u;
                l[i] = ((float) (s >> 8) / 16777216.0f - 0.5f) * 0.6f;
                r[i] = -0.5f * l[i];
            }
            auto l2 = l, r2 = r;

            for (int pos = 0; pos < samples; pos += block)
            {
                const int n = std::min (block, samples - pos);
                resting->process (l.data() + pos, r.data() + pos, n);
                reference->process (l2.data() + pos, r2.data() + pos, n);
            }

            identical = identical && l == l2 && r == r2;
        }

        /** Silence in blocks until the resting reverb rests; the samples it took (-1: never). */
        int silenceUntilIdle (int limit, int block)
        {
            for (int pos = 0; pos < limit; pos += block)
            {
                run (block, block);
                if (resting->isIdle())
                    return pos + block;
            }
            return -1;
        }

        bool lfoPhasesEqual() const
        {
            for (int lane = 0; lane < 4; ++lane)
                if (resting->modCombLeft.lfoPhase.get (lane) != reference->modCombLeft.lfoPhase.get (lane)
                    || resting->modCombRight.lfoPhase.get (lane) != reference->modCombRight.lfoPhase.get (lane))
                    return false;
            return true;
        }
    };

    struct Case { int type; double rate; };

    std::vector<Case> everyTypeAndSomeRates()
    {
        std::vector<Case> cases;
        for (int type = 0; type < 9; ++type)
            cases.push_back ({ type, 48000.0 });
        for (double rate : { 44100.0, 96000.0 })
            cases.push_back ({ 2, rate });
        return cases;
    }
}

// After a burst the tail plays on through the silence exactly as in a reverb that never rests; once
// it has fallen below -140 dB the reverb rests and stays silent; a single sample after a long rest
// is heard from its own sample on, within -120 dB of the never-resting reverb, and the LFOs have
// moved on exactly as in time.
TEST (ZQReverbSilenceTest, TailPlaysOnThenRestsAndALoneSampleWakesItAtItsSample)
{
    for (const auto& c : everyTypeAndSomeRates())
    {
        SCOPED_TRACE (::testing::Message() << "type " << c.type << " at " << c.rate);
        Pair p (c.type, c.rate, 0.3f);
        const int second = (int) c.rate;

        p.runNoise (second / 10, 256);
        EXPECT_TRUE (p.identical);

        // The input has stopped but the tail has not.
        EXPECT_GT (p.run (second / 5, 256), 1.0e-4f);
        EXPECT_FALSE (p.resting->isIdle());

        const int untilIdle = p.silenceUntilIdle (6 * second, 256);
        ASSERT_GT (untilIdle, 0);
        EXPECT_TRUE (p.identical) << "the outputs part before the reverb rests";

        // Resting: silence, while the never-resting reverb's remainder is far below -120 dB.
        p.referencePeak = 0.0f;
        EXPECT_EQ (p.run (second / 2 + 123, 256), 0.0f);
        EXPECT_TRUE (p.resting->isIdle());
        EXPECT_LT (p.referencePeak, 1.0e-6f);
        EXPECT_TRUE (p.lfoPhasesEqual());

        // One sample, in the middle of a block.
        const float peak = p.run (second / 4, 256, 77, 0.8f);
        EXPECT_FALSE (p.resting->isIdle());
        EXPECT_GT (peak, 1.0e-3f);
        EXPECT_LT (p.largestDifference, 1.0e-6f);
        EXPECT_TRUE (p.lfoPhasesEqual());
    }
}

// From a tank that is exactly zero (just prepared, ramps of the preset still running) the reverb
// rests at once, and whatever the blocks (from one sample to a thousand), a sample after the rest
// gives the very bits of a reverb that never rested.
TEST (ZQReverbSilenceTest, FromAnExactlyZeroTankTheWakingIsBitIdentical)
{
    const int blocks[] = { 1, 64, 256, 1000 };
    int caseIndex = 0;

    for (const auto& c : everyTypeAndSomeRates())
    {
        const int block = blocks[caseIndex++ % 4];
        SCOPED_TRACE (::testing::Message() << "type " << c.type << " at " << c.rate << ", blocks of " << block);
        Pair p (c.type, c.rate, 0.5f);

        p.run (block, block);
        EXPECT_TRUE (p.resting->isIdle());

        // Through the preset's ramps and the pre-delay's crossfade, and beyond.
        const int impulseAt = 5003;
        const float peak = p.run (impulseAt + (int) c.rate / 8, block, impulseAt, 0.5f);
        EXPECT_GT (peak, 1.0e-3f);
        EXPECT_TRUE (p.identical);
        EXPECT_TRUE (p.lfoPhasesEqual());
    }
}

// Settings that arrive while the reverb rests act as in time: a structure change clears the lines
// (silent meanwhile, as ever) and a decay change ramps; the sample after them sounds as in a
// reverb that never rested.
TEST (ZQReverbSilenceTest, TypeAndDecayChangesWhileRestingActAsInTime)
{
    for (const int type : { 0, 4, 8 })
    {
        SCOPED_TRACE (type);
        Pair p (type, 48000.0, 0.5f);
        p.run (4800, 256);
        ASSERT_TRUE (p.resting->isIdle());

        for (auto* r : { p.resting.get(), p.reference.get() })
        {
            r->applyReverbType ((type + 3) % 9);
            r->setDecayTarget (1.2f);
        }

        p.run (2 * 4800 + 17, 256);
        EXPECT_EQ (p.resting->typeSettings.type, p.reference->typeSettings.type);
        EXPECT_GT (p.run (24000, 256, 3001, 0.5f), 1.0e-3f);
        EXPECT_TRUE (p.identical);

        // And once more after a real tail has died away.
        ASSERT_GT (p.silenceUntilIdle (20 * 48000, 256), 0);
        for (auto* r : { p.resting.get(), p.reference.get() })
            r->applyReverbType (type);
        p.run (48000, 256);
        EXPECT_GT (p.run (24000, 256, 100, 0.5f), 1.0e-3f);
        EXPECT_LT (p.largestDifference, 1.0e-6f);
        EXPECT_TRUE (p.lfoPhasesEqual());
    }
}

// Without pre-delay the line's taps are not read, so their last entries stand still from the end of
// the crossfade into 0 ms (here while noise plays): the reverb still comes to rest once the tail has
// died, and wakes as before.
TEST (ZQReverbSilenceTest, WithoutPreDelayTheReverbStillRests)
{
    int size = 0;
    const char* data = BinaryData::getNamedResource (ZQReverb::presetResourceName (2), size);
    ASSERT_NE (data, nullptr);
    std::vector<char> preset (data, data + size);
    std::fill (preset.begin(), preset.begin() + 4, 0);  // the pre-delay's normalised value: 0.0f, 0 ms

    Pair p (2, 48000.0, 0.3f);
    for (auto* r : { p.resting.get(), p.reference.get() })
        ASSERT_TRUE (r->applyPreset (preset.data(), (int) preset.size()));

    p.runNoise (24000, 256);
    ASSERT_TRUE (p.resting->preDelay.isZero);
    ASSERT_EQ (p.resting->preDelay.crossfadeCountdown, 0);

    EXPECT_GT (p.silenceUntilIdle (6 * 48000, 256), 0);
    EXPECT_TRUE (p.identical);
    EXPECT_GT (p.run (24000, 256, 77, 0.8f), 1.0e-3f);
    EXPECT_LT (p.largestDifference, 1.0e-6f);
}
