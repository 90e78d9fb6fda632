/*
 * Tests ZQReverb: how presets are decoded and held in range, how delay lines are sized at each
 * rate, which structure each type selects, and how it sounds. Its behaviour is checked through
 * spread, mix, decay, pre-delay, modulation, denormals, block sizes and low rates, and its output
 * against recorded fingerprints. Local helpers turn value arrays into preset bytes and back, read
 * the embedded presets, feed deterministic noise through the reverb in blocks, and settle a
 * reverb's ramps before measuring. Many checks read public members such as typeSettings, combsLeft
 * and preDelay after process() calls, because structure and setting changes requested by the
 * preset and type calls only take effect at block starts.
 */
#include "engine/ZQReverb.h"
#include "engine/EmbeddedResources.h"
#include "engine/ZQParameters.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <limits>
#include <memory>
#include <vector>

using Vexmar::v4f;

namespace
{
    using Values = std::array<float, ZQReverb::presetValueCount>;

    // Each float is stored as four little-endian bytes: for bytes b = 0 to 3 it writes (u >> 8b).
    // The buffer is presetSize long and starts zeroed, so any bytes after the values stay zero.
    std::vector<unsigned char> bytesOf (const Values& v)
    {
        std::vector<unsigned char> bytes (ZQReverb::presetSize, 0);
        for (int i = 0; i < ZQReverb::presetValueCount; ++i)
        {
            uint32_t u;
            std::memcpy (&u, &v[(size_t) i], 4);
            for (int b = 0; b < 4; ++b)
                bytes[(size_t) (4 * i + b)] = (unsigned char) (u >> (8 * b));
        }
        return bytes;
    }

    // Returns an empty vector when the resource is absent, so callers that check the size fail an
    // assertion instead of reading nothing.
    std::vector<unsigned char> embeddedBytes (int reverbType)
    {
        int size = 0;
        const char* data = BinaryData::getNamedResource (REVERB_TYPE_FILENAMES[reverbType], size);
        if (data == nullptr)
            return {};
        return std::vector<unsigned char> (data, data + size);
    }

    // The inverse of bytesOf for an embedded preset. When fewer than 104 bytes are present every
    // value stays zero.
    Values embeddedValues (int reverbType)
    {
        const auto bytes = embeddedBytes (reverbType);
        Values v {};
        if (bytes.size() >= 104)
            for (size_t i = 0; i < v.size(); ++i)
            {
                // Reassembles the little-endian word before reinterpreting its bits as a float
                // with memcpy.
                const uint32_t u = (uint32_t) bytes[4 * i] | ((uint32_t) bytes[4 * i + 1] << 8)
                                   | ((uint32_t) bytes[4 * i + 2] << 16) | ((uint32_t) bytes[4 * i + 3] << 24);
                std::memcpy (&v[i], &u, 4);
            }
        return v;
    }

    bool applyValues (ZQReverb& reverb, const Values& v)
    {
        const auto bytes = bytesOf (v);
        return reverb.applyPreset (bytes.data(), (int) bytes.size());
    }

    // Deterministic uniform noise in [-1, 1). The top 24 bits of each step divided by 2^24 give
    // [0, 1), which is then scaled and shifted. The seed is mixed first so that neighbouring seeds
    // give unrelated sequences, while the same seed always gives the same vector for the
    // comparison tests.
    std::vector<float> noise (size_t n, uint32_t seed)
    {
        std::vector<float> out (n);
        uint32_t s = seed * 2654435761u + 1u;
        for (auto& x : out)
        {
            s = s * 1664525u + 1013904223u;
            x = ((float) (s >> 8) / 16777216.0f) * 2.0f - 1.0f;
        }
        return out;
    }

    /** Runs left/right through the reverb in place, in blocks of `block` samples. */
    void run (ZQReverb& reverb, std::vector<float>& left, std::vector<float>& right, int block = 256)
    {
        // The last block may be shorter. For example, 1000 samples in blocks of 256 run as 256,
        // 256, 256 and 232.
        for (size_t pos = 0; pos < left.size(); pos += (size_t) block)
        {
            const int n = (int) std::min ((size_t) block, left.size() - pos);
            reverb.process (left.data() + pos, right.data() + pos, n);
        }
    }

    void runSilence (ZQReverb& reverb, int samples)
    {
        std::vector<float> l ((size_t) samples, 0.0f), r ((size_t) samples, 0.0f);
        run (reverb, l, r);
    }

    bool allFinite (const std::vector<float>& v)
    {
        for (float x : v)
            if (! std::isfinite (x))
                return false;
        return true;
    }

    // Scans the range [from, min(to, size)). An empty range gives 0.
    float peak (const std::vector<float>& v, size_t from = 0, size_t to = std::numeric_limits<size_t>::max())
    {
        float p = 0.0f;
        for (size_t i = from; i < std::min (to, v.size()); ++i)
            p = std::max (p, std::abs (v[i]));
        return p;
    }

    /** A prepared reverb running `values`, with every ramp and crossfade settled. */
    std::unique_ptr<ZQReverb> settledReverb (const Values& values, float sampleRate = 44100.0f)
    {
        auto reverb = std::make_unique<ZQReverb>();
        // Applying the preset before prepare() is allowed. The settings wait and take effect at
        // the first block.
        EXPECT_TRUE (applyValues (*reverb, values));
        EXPECT_TRUE (reverb->prepare (sampleRate));
        // 10000 silent samples are more than the 4096-sample pre-delay crossfade tested below, so
        // ramps begun by the preset are finished before any measurement.
        runSilence (*reverb, 10000);
        return reverb;
    }

    // Indices into the preset's value array. The EQ test also writes index 7 and expects
    // postEQType to follow it.
    constexpr int idPreDelay = 0, idPreEQType = 2, idDecay = 11, idDiffusion = 13, idSpread = 14,
                  idModDepth = 16, idReverbType = 17, idMix = 18;
}

//==============================================================================
TEST (ZQReverbTest, SmallPresetGivesItsWorkedValues)
{
    const auto bytes = embeddedBytes (0);
    // The embedded presets hold 108 bytes. The test below shows that the first 104 of them are
    // enough to apply one.
    ASSERT_EQ (bytes.size(), 108u);

    ZQReverb::PresetSettings s;
    ASSERT_TRUE (ZQReverb::decodePreset (bytes.data(), (int) bytes.size(), s));

    EXPECT_NEAR (s.preDelayMs, 5.333f, 0.001f);
    EXPECT_EQ (s.preEQType, 3);
    EXPECT_NEAR (s.preEQFrequency, 5602.0f, 0.5f);
    EXPECT_NEAR (s.preEQQ, 0.4141f, 0.0001f);
    EXPECT_NEAR (s.preEQGainDb, -6.564f, 0.001f);
    EXPECT_FALSE (s.preEQBypass);
    EXPECT_EQ (s.postEQType, 3);
    EXPECT_NEAR (s.postEQFrequency, 5168.0f, 0.5f);
    EXPECT_NEAR (s.postEQQ, 0.2256f, 0.0001f);
    EXPECT_NEAR (s.postEQGainDb, -0.8205f, 0.0001f);
    EXPECT_FALSE (s.postEQBypass);
    EXPECT_NEAR (s.dampingHz, 10021.0f, 0.5f);
    EXPECT_EQ (s.algorithmType, 2);
    EXPECT_FLOAT_EQ (s.spread, 0.81f);
    EXPECT_FLOAT_EQ (s.diffusion, 0.07750004f);
    EXPECT_FLOAT_EQ (s.modDepth, 0.9753751f);
    // The rate maps the raw value onto 0.05 plus 0.95 times raw. Here 0.65125006 gives 0.05 +
    // 0.6186876 ≈ 0.6687.
    EXPECT_NEAR (s.modRate, 0.05f + 0.65125006f * 0.95f, 1.0e-6f);
    EXPECT_FLOAT_EQ (s.erLrMix, 0.7749998f);
}

TEST (ZQReverbTest, NineEmbeddedPresetsSelectTheirStructuresAndEQTypes)
{
    // The structures run 2, 1, 0 in turn over the nine types, so type t has structure 2 - t % 3.
    const int algorithm[9] = { 2, 1, 0, 2, 1, 0, 2, 1, 0 };
    const int preEQ[9] = { 3, 2, 3, 3, 3, 3, 3, 3, 3 };
    const int postEQ[9] = { 3, 2, 3, 1, 1, 1, 3, 3, 3 };

    for (int t = 0; t < 9; ++t)
    {
        const auto bytes = embeddedBytes (t);
        ASSERT_EQ (bytes.size(), 108u) << REVERB_TYPE_FILENAMES[t];
        ZQReverb::PresetSettings s;
        ASSERT_TRUE (ZQReverb::decodePreset (bytes.data(), (int) bytes.size(), s));
        EXPECT_EQ (s.algorithmType, algorithm[t]) << t;
        EXPECT_EQ (s.preEQType, preEQ[t]) << t;
        EXPECT_EQ (s.postEQType, postEQ[t]) << t;
    }

    // Indices outside 0 to 8 are held to the ends: -1 gives the first name and 9 gives the last.
    EXPECT_STREQ (ZQReverb::presetResourceName (-1), "standard_small_drp");
    EXPECT_STREQ (ZQReverb::presetResourceName (4), "bright_medium_drp");
    EXPECT_STREQ (ZQReverb::presetResourceName (9), "dark_large_drp");

    ZQReverb reverb;
    // An index far out of range is still accepted by applyReverbType.
    EXPECT_TRUE (reverb.applyReverbType (42));
}

TEST (ZQReverbTest, EQTypeRoundsHalvesToEven)
{
    // The raw value times 4 is rounded, with halves going to the even neighbour: 0.625 gives 2.5
    // and then 2, 0.375 gives 1.5 and then 2, 0.125 gives 0.5 and then 0, 0.875 gives 3.5 and then
    // 4.
    const std::pair<float, int> cases[] = { { 0.75f, 3 }, { 0.5f, 2 }, { 0.625f, 2 }, { 0.375f, 2 }, { 0.125f, 0 }, { 0.875f, 4 }, { 1.0f, 4 } };

    for (const auto& [raw, want] : cases)
    {
        Values v = embeddedValues (0);
        v[idPreEQType] = raw;
        v[7] = raw;
        const auto bytes = bytesOf (v);
        ZQReverb::PresetSettings s;
        ASSERT_TRUE (ZQReverb::decodePreset (bytes.data(), (int) bytes.size(), s));
        EXPECT_EQ (s.preEQType, want) << raw;
        EXPECT_EQ (s.postEQType, want) << raw;
    }
}

TEST (ZQReverbTest, TruncatedOrNullPresetsAreRefusedWithoutReadingPastTheirEnd)
{
    const auto full = embeddedBytes (0);

    // Every size below the 104 bytes of values is refused, including sizes that end part-way
    // through a float.
    for (int size : { 0, 1, 3, 4, 52, 103 })
    {
        // An allocation of exactly `size` bytes, so a read beyond it is caught by the sanitizer.
        std::unique_ptr<unsigned char[]> data (new unsigned char[(size_t) std::max (size, 1)]);
        std::memcpy (data.get(), full.data(), (size_t) size);

        ZQReverb::PresetSettings s;
        // A sentinel that must survive the refusal, which shows decodePreset leaves the settings
        // untouched when it fails.
        s.preDelayMs = 123.0f;
        EXPECT_FALSE (ZQReverb::decodePreset (data.get(), size, s)) << size;
        EXPECT_EQ (s.preDelayMs, 123.0f) << size;

        ZQReverb reverb;
        EXPECT_FALSE (reverb.applyPreset (data.get(), size)) << size;
    }

    ZQReverb reverb;
    // A null pointer and a negative size are each refused before anything is read.
    EXPECT_FALSE (reverb.applyPreset (nullptr, 108));
    EXPECT_FALSE (reverb.applyPreset (full.data(), -5));

    // The values alone (no trailing flag) are enough.
    std::unique_ptr<unsigned char[]> values (new unsigned char[104]);
    std::memcpy (values.get(), full.data(), 104);
    EXPECT_TRUE (reverb.applyPreset (values.get(), 104));
}

TEST (ZQReverbTest, OutOfRangeAndNonFiniteValuesAreHeldInRange)
{
    struct Case { float raw; int algorithm; };
    // The expected structure for each raw value: NaN, infinity and -3 give 0, 7 gives 2, and 0.999
    // gives 1. The same raw value is also put into the EQ type and the pre-delay, which must end
    // up within 0 to 4 and 0 to 300 ms.
    const Case cases[] = { { std::numeric_limits<float>::quiet_NaN(), 0 }, { std::numeric_limits<float>::infinity(), 0 },
                           { -3.0f, 0 }, { 7.0f, 2 }, { 0.999f, 1 } };

    for (const auto& c : cases)
    {
        Values v = embeddedValues (0);
        v[idReverbType] = c.raw;
        v[idPreEQType] = c.raw;
        v[idPreDelay] = c.raw;
        const auto bytes = bytesOf (v);
        ZQReverb::PresetSettings s;
        ASSERT_TRUE (ZQReverb::decodePreset (bytes.data(), (int) bytes.size(), s));
        EXPECT_EQ (s.algorithmType, c.algorithm) << c.raw;
        EXPECT_GE (s.preEQType, 0);
        EXPECT_LE (s.preEQType, 4);
        EXPECT_GE (s.preDelayMs, 0.0f);
        EXPECT_LE (s.preDelayMs, 300.0f);
    }
}

//==============================================================================
TEST (ZQReverbTest, LineSizesAt44100)
{
    ZQReverb reverb;
    ASSERT_TRUE (reverb.prepare (44100.0));

    for (int k = 0; k < 5; ++k)
    {
        // 0.196006 s at 44100 Hz is 8643.86 samples, and its ceiling is 8644.
        EXPECT_EQ (reverb.combsLeft[k].size, 8644u);
        EXPECT_EQ (reverb.combsRight[k].size, 8644u);
    }

    // 13671 entries is about 0.31 s, more than the 300 ms that pre-delay is held to.
    EXPECT_EQ (reverb.preDelay.line.size, 13671u);
    EXPECT_EQ (reverb.earlyLeft.line.size, 3528u);
    EXPECT_EQ (reverb.earlyRight.line.size, 3528u);
    // The modulated combs hold 22050 entries, half a second. The early lines hold 3528 entries
    // (0.08 s) and the diffusers 4410 (0.1 s).
    EXPECT_EQ (reverb.modCombLeft.size, 22050u);
    EXPECT_EQ (reverb.modCombRight.size, 22050u);
    EXPECT_EQ (reverb.diffuser.line.size, 4410u);
    EXPECT_EQ (reverb.outputDiffuser.line.size, 4410u);
}

TEST (ZQReverbTest, EveryLineHoldsItsLongestDelayAtEveryRate)
{
    // The longest comb (0.196006 s) is longer than 0.196 s: at 48, 96 and 192 kHz
    // a line of ceil(0.196 * rate) entries would be read before its start.
    for (float sr : { 44100.0f, 48000.0f, 88200.0f, 96000.0f, 176400.0f, 192000.0f })
    {
        ZQReverb reverb;
        ASSERT_TRUE (reverb.prepare (sr));

        for (int t = 0; t < 3; ++t)
        {
            // Every delay of every row and lane of each of the three structures, in samples at
            // this rate, must be below the line size so that it is never read before the line's
            // start.
            const auto& C = reverb.typeSettings.stage (t, ZQReverbTypeSettings::combs);
            for (int r = 0; r < C.rows; ++r)
                for (int lane = 0; lane < 4; ++lane)
                    EXPECT_LT (C.delays[r].get (lane), (float) reverb.combsLeft[0].size) << sr << " type " << t;

            const auto& E = reverb.typeSettings.stage (t, ZQReverbTypeSettings::earlyReflections);
            for (int r = 0; r < E.rows; ++r)
                for (int lane = 0; lane < 4; ++lane)
                    EXPECT_LT (E.delays[r].get (lane), (float) reverb.earlyLeft.line.size) << sr;
        }

        // The comb delays handed to the lines are the table's, unclamped.
        reverb.updateType (0);
        EXPECT_FLOAT_EQ (reverb.combsLeft[4].delay.get (3), 0.196006f * sr) << sr;
        // The line is at least ceil(0.196 * rate) entries long, the bound that the longest comb
        // exceeds at some rates.
        EXPECT_GE (reverb.combsLeft[0].size, (uint32_t) std::ceil (0.196f * sr));
        EXPECT_GT ((float) reverb.preDelay.line.size, 0.3f * sr);
        EXPECT_GT ((float) reverb.modCombLeft.size, (0.0233f + 0.015f) * sr + 2.0f);
    }
}

TEST (ZQReverbTest, StructureTwoUsesFourCombRowsAndTwoEarlyRows)
{
    // Preset 0 selects structure 2.
    auto reverb = settledReverb (embeddedValues (0));
    EXPECT_EQ (reverb->typeSettings.type, 2);
    EXPECT_EQ (reverb->combRows, 4);
    EXPECT_EQ (reverb->earlyLeft.rows, 2);
    EXPECT_EQ (reverb->earlyRight.rows, 2);
    // The expected comb gains are 1/8 here with four rows and 1/10 below with five, one over twice
    // the row count in both cases.
    EXPECT_FLOAT_EQ (reverb->combGain.get (0), 0.125f);

    int nonZeroTaps = 0;
    for (int k = 0; k < reverb->earlyRight.rows; ++k)
        for (int lane = 0; lane < 4; ++lane)
            nonZeroTaps += reverb->earlyRight.tapGains[k].get (lane) != 0.0f ? 1 : 0;
    // Only six of the eight right-channel early taps of structure 2 are non-zero.
    EXPECT_EQ (nonZeroTaps, 6);

    auto large = settledReverb (embeddedValues (2));
    EXPECT_EQ (large->typeSettings.type, 0);
    EXPECT_EQ (large->combRows, 5);
    EXPECT_EQ (large->earlyLeft.rows, 5);
    EXPECT_FLOAT_EQ (large->combGain.get (3), 0.1f);

    // Two presets applied before the first block: the later one wins whole.
    ZQReverb both;
    ASSERT_TRUE (both.applyReverbType (0));
    ASSERT_TRUE (both.applyReverbType (8));
    ASSERT_TRUE (both.prepare (44100.0));
    runSilence (both, 16);
    // Type 8 selects structure 0, and its pre-EQ type and damping replace every value of type 0.
    EXPECT_EQ (both.typeSettings.type, 0);
    EXPECT_EQ (both.preEQTypeRequest, 3);
    // The damping maps raw values onto 20 to 20000 Hz: 0.890665 * 19980 + 20 ≈ 17815.5 Hz.
    EXPECT_NEAR (both.dampingHz.target, 0.890665f * 19980.0f + 20.0f, 0.01f);
}

//==============================================================================
TEST (ZQReverbTest, AllTypesAtAllRatesGiveFiniteOutputWithATail)
{
    for (float sr : { 44100.0f, 48000.0f, 88200.0f, 96000.0f, 176400.0f, 192000.0f })
    {
        for (int type = 0; type < 9; ++type)
        {
            ZQReverb reverb;
            ASSERT_TRUE (reverb.applyReverbType (type));
            reverb.setDecayTarget (1.64f);
            ASSERT_TRUE (reverb.prepare (sr));

            const size_t n = (size_t) (0.12f * sr);
            auto left = noise (n, (uint32_t) type);
            auto right = noise (n, (uint32_t) type + 100);
            // Only the first half carries noise. A peak in the silent second half can only be
            // tail.
            for (size_t i = n / 2; i < n; ++i)
                left[i] = right[i] = 0.0f;

            run (reverb, left, right, 512);

            EXPECT_TRUE (allFinite (left) && allFinite (right)) << sr << " type " << type;
            EXPECT_GT (peak (left, n / 2), 1.0e-4f) << sr << " type " << type;
            EXPECT_GT (peak (right, n / 2), 1.0e-4f) << sr << " type " << type;
            // An upper bound well above the input level, so any build-up in the tank shows.
            EXPECT_LT (peak (left), 20.0f) << sr << " type " << type;
        }
    }
}

TEST (ZQReverbTest, BeforePrepareOrAfterFailedAllocationTheOutputIsSilence)
{
    {
        ZQReverb reverb;
        auto left = noise (1000, 1), right = noise (1000, 2);
        // Before prepare() the reverb has no lines, and process() writes silence over the buffer.
        reverb.process (left.data(), right.data(), (int) left.size());
        EXPECT_EQ (peak (left), 0.0f);
        EXPECT_EQ (peak (right), 0.0f);
    }

    ZQReverb reverb;
    ZQDelayMemory::failAllocationsForTesting = true;
    const bool prepared = reverb.prepare (48000.0);
    // The flag is global, so it is cleared straight after the failing call to let later
    // allocations succeed.
    ZQDelayMemory::failAllocationsForTesting = false;

    EXPECT_FALSE (prepared);
    EXPECT_FALSE (reverb.isReady());

    auto left = noise (2000, 3), right = noise (2000, 4);
    run (reverb, left, right);
    EXPECT_EQ (peak (left), 0.0f);
    EXPECT_EQ (peak (right), 0.0f);

    // A later prepare at the same rate tries again.
    EXPECT_TRUE (reverb.prepare (48000.0));
    left = noise (4000, 5);
    right = noise (4000, 6);
    run (reverb, left, right);
    EXPECT_GT (peak (left), 0.0f);
}

TEST (ZQReverbTest, SampleRateBelow44100RunsAtTheHostRateAndSameRateKeepsState)
{
    ZQReverb reverb;
    ASSERT_TRUE (reverb.prepare (22050.0));
    // Below 44.1 kHz the reverb is not resampled; it runs at the host's rate.
    EXPECT_EQ (reverb.sampleRate, 22050.0f);

    auto left = noise (5000, 7), right = noise (5000, 8);
    run (reverb, left, right);

    const v4f before = reverb.combsLeft[0].entry (100);
    ASSERT_TRUE (reverb.prepare (22050.0));
    // Preparing again at the same rate keeps the lines' contents.
    EXPECT_TRUE (reverb.combsLeft[0].entry (100).allEqual (before));

    // A new rate rebuilds everything and clears every line.
    ASSERT_TRUE (reverb.prepare (48000.0));
    // At 48 kHz: ceil(0.196006 * 48000) = ceil(9408.29) = 9409.
    EXPECT_EQ (reverb.combsLeft[0].size, 9409u);
    for (uint32_t i = 0; i < reverb.combsLeft[0].size; ++i)
        ASSERT_TRUE (reverb.combsLeft[0].entry (i).allEqual (v4f())) << i;
}

//==============================================================================
TEST (ZQReverbTest, FullSpreadKeepsALeftImpulseLeftAndZeroSpreadMakesMono)
{
    for (int type : { 0, 1, 2 })
    {
        Values v = embeddedValues (type);
        v[idSpread] = 1.0f;
        auto reverb = settledReverb (v);

        std::vector<float> left (20000, 0.0f), right (20000, 0.0f);
        left[0] = 1.0f;
        run (*reverb, left, right);

        EXPECT_GT (peak (left), 1.0e-3f) << type;
        // Full spread sends a left-only impulse to the left output alone, with exactly zero on the
        // right.
        EXPECT_EQ (peak (right), 0.0f) << type;

        v[idSpread] = 0.0f;
        reverb = settledReverb (v);
        std::fill (left.begin(), left.end(), 0.0f);
        std::fill (right.begin(), right.end(), 0.0f);
        left[0] = 1.0f;
        run (*reverb, left, right);

        EXPECT_GT (peak (left), 1.0e-3f) << type;
        // Zero spread gives identical channels, sample for sample.
        for (size_t i = 0; i < left.size(); ++i)
            ASSERT_EQ (left[i], right[i]) << type << " at " << i;
    }
}

TEST (ZQReverbTest, EarlyLateMixAtItsEnds)
{
    Values v = embeddedValues (2); // structure 0: first early tap at 4.3 ms
    v[idPreDelay] = 0.0f;
    v[idDiffusion] = 0.0f;

    // Mix 1: only the late part, which cannot arrive before the shortest
    // modulated comb (22.3 ms, 983 samples at 44.1 kHz).
    v[idMix] = 1.0f;
    {
        auto reverb = settledReverb (v);
        std::vector<float> left (8000, 0.0f), right (8000, 0.0f);
        left[0] = right[0] = 1.0f;
        run (*reverb, left, right);
        // With mix 1 nothing comes out before sample 950, which is earlier than the 983 samples of
        // the shortest modulated comb.
        EXPECT_EQ (peak (left, 0, 950), 0.0f);
        EXPECT_EQ (peak (right, 0, 950), 0.0f);
        EXPECT_GT (peak (left, 950), 1.0e-4f);
    }

    // Mix 0: only the early reflections, so the tank's decay changes nothing.
    v[idMix] = 0.0f;
    std::vector<float> outputs[2];
    for (float decay : { 0.3f, 4.0f })
    {
        auto reverb = std::make_unique<ZQReverb>();
        ASSERT_TRUE (applyValues (*reverb, v));
        reverb->setDecayTarget (decay);
        ASSERT_TRUE (reverb->prepare (44100.0));
        runSilence (*reverb, 10000);

        std::vector<float> left (8000, 0.0f), right (8000, 0.0f);
        left[0] = right[0] = 1.0f;
        run (*reverb, left, right);
        // The early part is audible between samples 150 and 950. The first tap at 4.3 ms is about
        // 190 samples.
        EXPECT_GT (peak (left, 150, 950), 1.0e-3f);
        outputs[decay < 1.0f ? 0 : 1] = left;
    }

    // The two decays give bit-identical outputs, so nothing from the tank reaches the output at
    // mix 0.
    EXPECT_EQ (outputs[0], outputs[1]);
}

TEST (ZQReverbTest, TypeSwitchClearsTheTailAtTheNextBlockAndSamePresetChangesNothing)
{
    auto a = settledReverb (embeddedValues (0));
    auto b = settledReverb (embeddedValues (0));

    auto left = noise (20000, 9), right = noise (20000, 10);
    auto left2 = left, right2 = right;
    run (*a, left, right);
    run (*b, left2, right2);
    // Two reverbs built the same way and fed the same noise give the same bits, so later
    // differences come only from the calls under test.
    ASSERT_EQ (left, left2);

    // Same preset again: nothing audible changes.
    ASSERT_TRUE (b->applyReverbType (0));
    {
        std::vector<float> la (4000, 0.0f), ra (4000, 0.0f), lb (4000, 0.0f), rb (4000, 0.0f);
        run (*a, la, ra);
        run (*b, lb, rb);
        EXPECT_EQ (la, lb);
        EXPECT_EQ (ra, rb);
        EXPECT_GT (peak (la), 1.0e-4f);
    }

    // "Large": structure 0 from the next block on, with the tail cleared.
    ASSERT_TRUE (b->applyReverbType (2));
    EXPECT_EQ (b->typeSettings.type, 2);
    const float lfoPhase = b->modCombLeft.lfoPhase.get (1);

    std::vector<float> l (512, 0.0f), r (512, 0.0f);
    b->process (l.data(), r.data(), (int) l.size());
    EXPECT_EQ (b->typeSettings.type, 0);
    // The first block after the switch is silent, and every comb's state is zero.
    EXPECT_EQ (peak (l), 0.0f);
    EXPECT_EQ (peak (r), 0.0f);
    for (int k = 0; k < 5; ++k)
        EXPECT_TRUE (b->combsLeft[k].state.allEqual (v4f()));

    // The LFOs carry on through the switch.
    EXPECT_NE (b->modCombLeft.lfoPhase.get (1), 0.0f);
    // The LFO phase has neither been reset to 0 nor frozen across the switch.
    EXPECT_NE (b->modCombLeft.lfoPhase.get (1), lfoPhase);
}

namespace
{
    // Every delay line of the reverb, including all five comb rows on each side.
    std::vector<const ZQDelayLine*> tankLines (const ZQReverb& r)
    {
        std::vector<const ZQDelayLine*> lines { &r.preDelay.line, &r.earlyLeft.line, &r.earlyRight.line,
                                                &r.diffuser.line, &r.modCombLeft, &r.modCombRight,
                                                &r.outputDiffuser.line };
        for (int k = 0; k < 5; ++k)
        {
            lines.push_back (&r.combsLeft[k]);
            lines.push_back (&r.combsRight[k]);
        }
        return lines;
    }

    // Counts entries whose four lanes are all zero, so fill and clearing can be measured across
    // every line.
    size_t zeroEntries (const ZQReverb& r)
    {
        size_t n = 0;
        for (const auto* line : tankLines (r))
            for (uint32_t i = 0; i < line->numEntries(); ++i)
                n += line->entry (i).allEqual (v4f()) ? 1u : 0u;
        return n;
    }

    size_t allEntries (const ZQReverb& r)
    {
        size_t n = 0;
        for (const auto* line : tankLines (r))
            n += line->numEntries();
        return n;
    }
}

// A structure change on the audio thread clears megabytes of lines (more at high rates). No block
// clears more than its share; the reverb is silent meanwhile, and once the lines are clear it plays
// exactly as a reverb whose lines were cleared at once.
TEST (ZQReverbTest, TypeSwitchClearsTheLinesAShareABlockWhileSilent)
{
    for (const float rate : { 44100.0f, 192000.0f })
    {
        SCOPED_TRACE (rate);
        auto a = settledReverb (embeddedValues (0), rate);
        auto b = settledReverb (embeddedValues (0), rate);

        // Long enough to fill the longest line (half a second). Structure 2 leaves its fifth comb
        // rows idle, so their lines stay clear.
        const auto fill = (size_t) (rate * 0.6f);
        auto left = noise (fill, 3), right = noise (fill, 4);
        auto left2 = left, right2 = right;
        run (*a, left, right);
        run (*b, left2, right2);
        const size_t zerosBefore = zeroEntries (*a);
        // Fewer than a fifth of the entries are zero before the switch, so the clearing has real
        // work to do.
        ASSERT_LT (zerosBefore, allEntries (*a) / 5);

        // "Large": structure 0. The reverb a switches on the audio thread, the reverb b in prepare().
        ASSERT_TRUE (a->applyReverbType (2));
        ASSERT_TRUE (b->applyReverbType (2));
        // Here the switch happens inside prepare(), which clears at once, so b is not clearing
        // lines afterwards.
        ASSERT_TRUE (b->prepare (rate));
        EXPECT_FALSE (b->isClearingLines());

        constexpr int block = 256;
        auto inL = noise ((size_t) block, 5), inR = noise ((size_t) block, 6);
        a->process (inL.data(), inR.data(), block);
        EXPECT_EQ (a->typeSettings.type, 0);
        // The input is noise, yet the output is silent while clearing.
        EXPECT_EQ (peak (inL), 0.0f);
        EXPECT_EQ (peak (inR), 0.0f);
        EXPECT_GT (a->entriesClearedLastBlock, 0u);
        // No block clears more than clearEntriesPerSample entries per sample of the block, here
        // 256 samples.
        EXPECT_LE (a->entriesClearedLastBlock, ZQReverb::clearEntriesPerSample * (uint32_t) block);
        // The count of zero entries confirms that limit independently of the reverb's own counter.
        EXPECT_LE (zeroEntries (*a) - zerosBefore, (size_t) ZQReverb::clearEntriesPerSample * block);

        std::vector<float> zl ((size_t) block, 0.0f), zr ((size_t) block, 0.0f);
        b->process (zl.data(), zr.data(), block);

        // Silent until every line is clear, which takes well under a fifth of a second.
        int blocks = 1;
        // The limit of 10000 blocks ends the loop if the clearing never finishes.
        while (a->isClearingLines() && blocks < 10000)
        {
            inL = noise ((size_t) block, (uint32_t) (7 + blocks));
            inR = noise ((size_t) block, (uint32_t) (8 + blocks));
            a->process (inL.data(), inR.data(), block);
            EXPECT_EQ (peak (inL), 0.0f);
            EXPECT_EQ (peak (inR), 0.0f);
            EXPECT_LE (a->entriesClearedLastBlock, ZQReverb::clearEntriesPerSample * (uint32_t) block);

            std::fill (zl.begin(), zl.end(), 0.0f);
            std::fill (zr.begin(), zr.end(), 0.0f);
            b->process (zl.data(), zr.data(), block);
            ++blocks;
        }

        // The time taken is the number of blocks times 256 samples, divided by the rate.
        EXPECT_LT ((double) blocks * block / rate, 0.2);
        // Every entry of every line is zero once the clearing reports done.
        EXPECT_EQ (zeroEntries (*a), allEntries (*a));

        // From here on the two play alike, sample for sample.
        auto outA = noise (20000, 11), outAR = noise (20000, 12);
        auto outB = outA, outBR = outAR;
        run (*a, outA, outAR);
        run (*b, outB, outBR);
        EXPECT_GT (peak (outA), 1.0e-3f);
        // After the clearing, a is bit-identical to b, whose lines were cleared in prepare().
        EXPECT_EQ (outA, outB);
        EXPECT_EQ (outAR, outBR);
    }
}

TEST (ZQReverbTest, PreDelayChangeCrossfadesOver4096SamplesAndLaterChangesWait)
{
    Values v = embeddedValues (0);
    // The normalised value maps 0 to 1 onto 0 to 300 ms, so 0.1 gives 30 ms, which is 1323 samples
    // at 44.1 kHz.
    v[idPreDelay] = 0.1f; // 30 ms
    auto reverb = settledReverb (v);
    auto& pd = reverb->preDelay;
    ASSERT_EQ (pd.crossfadeCountdown, 0);
    const int tapBefore = pd.activeTap;
    EXPECT_FLOAT_EQ (pd.tapDelays[tapBefore].get (0), 0.03f * 44100.0f);

    // To 0 ms while a signal starts: the new tap fades in the undelayed input.
    v[idPreDelay] = 0.0f;
    ASSERT_TRUE (applyValues (*reverb, v));

    std::vector<float> l (1, 1.0f), r (1, 1.0f);
    reverb->process (l.data(), r.data(), 1);
    EXPECT_NE (pd.activeTap, tapBefore);
    EXPECT_TRUE (pd.isZero);
    // The crossfade lasts 4096 samples and has one step done after the first sample.
    EXPECT_EQ (pd.crossfadeCountdown, 4095);
    EXPECT_FLOAT_EQ (pd.tapGains[pd.activeTap].get (0), 1.0f / 4096.0f);
    // With input 1 through the zero-delay tap fading in, the output is 1/4096 after the first
    // sample.
    EXPECT_FLOAT_EQ (pd.output.get (0), 1.0f / 4096.0f);

    std::vector<float> ones (999, 1.0f), ones2 (999, 1.0f);
    run (*reverb, ones, ones2);
    // After 1000 samples the countdown stands at 3096, and the output equals the new tap's gain,
    // 1000/4096.
    EXPECT_EQ (pd.crossfadeCountdown, 4096 - 1000);
    EXPECT_FLOAT_EQ (pd.output.get (2), 1000.0f / 4096.0f);

    // A change during the crossfade waits for its end.
    v[idPreDelay] = 0.2f;
    // 0.2 gives 60 ms, which cannot start while the crossfade is still running.
    ASSERT_TRUE (applyValues (*reverb, v));
    runSilence (*reverb, 1000);
    EXPECT_EQ (pd.crossfadeCountdown, 4096 - 2000);
    EXPECT_TRUE (pd.isZero);
    // The pending pre-delay is still reported as ramping while it waits.
    EXPECT_TRUE (reverb->preDelayMs.isRamping());

    // 1000 + 1000 + 2096 = 4096 samples, so the crossfade ends exactly here with the gains at 1
    // and 0.
    runSilence (*reverb, 2096);
    EXPECT_EQ (pd.crossfadeCountdown, 0);
    EXPECT_FLOAT_EQ (pd.tapGains[pd.activeTap].get (0), 1.0f);
    EXPECT_FLOAT_EQ (pd.tapGains[1 - pd.activeTap].get (0), 0.0f);

    // The waiting change starts at the next block.
    runSilence (*reverb, 1);
    // The waiting change starts a new 4096-sample crossfade towards 0.06 * 44100 = 2646 samples.
    EXPECT_EQ (pd.crossfadeCountdown, 4095);
    EXPECT_FALSE (pd.isZero);
    EXPECT_FLOAT_EQ (pd.tapDelays[pd.activeTap].get (0), 0.06f * 44100.0f);
}

TEST (ZQReverbTest, DecayChangeRecomputesCombGainsFor256SamplesThenStops)
{
    auto reverb = settledReverb (embeddedValues (1), 48000.0f);
    reverb->setDecayTarget (3.0f);

    runSilence (*reverb, 100);
    // The decay ramp lasts 256 samples: after 100 of them, 156 remain.
    EXPECT_EQ (reverb->decaySeconds.countdown, 156);
    runSilence (*reverb, 156);
    EXPECT_FALSE (reverb->decaySeconds.isRamping());

    // Gains now give -60 dB after 3 s of circulation.
    for (int k = 0; k < reverb->combRows; ++k)
        for (int lane = 0; lane < 4; ++lane)
        {
            const double delaySeconds = reverb->combsLeft[k].delay.get (lane) / 48000.0;
            // A 60 dB drop is a factor of 10^-3 after T seconds. A comb of d seconds passes T/d
            // times in that time, so its gain is 10^(-3d/T).
            const double want = std::pow (10.0, -3.0 * delaySeconds / 3.0);
            EXPECT_NEAR (reverb->combsLeft[k].gain.get (lane), want, want * 2.0e-6);
        }

    // Non-finite requests are ignored.
    reverb->setDecayTarget (std::numeric_limits<float>::quiet_NaN());
    runSilence (*reverb, 10);
    EXPECT_FALSE (reverb->decaySeconds.isRamping());
    // The NaN request leaves both the target and the finished ramp as they were.
    EXPECT_EQ (reverb->decaySeconds.target, 3.0f);
}

TEST (ZQReverbTest, ModulationDepthZeroLeavesOnlyTheOffsets)
{
    Values v = embeddedValues (0);
    v[idModDepth] = 0.0f;
    auto reverb = settledReverb (v);

    for (int lane = 0; lane < 4; ++lane)
    {
        // With zero depth, each lane's depth stays within 0.05 of zero, plus a small rounding
        // allowance.
        EXPECT_LE (std::abs (reverb->modCombLeft.depth.get (lane)), 0.05f + 1.0e-6f);
        EXPECT_LE (std::abs (reverb->modCombRight.depth.get (lane)), 0.05f + 1.0e-6f);
    }

    auto left = noise (5000, 11), right = noise (5000, 12);
    run (*reverb, left, right);
    EXPECT_TRUE (allFinite (left) && allFinite (right));
}

TEST (ZQReverbTest, TailDecaysBelowMinus60DbNearTheDecayTime)
{
    const float sr = 48000.0f;

    for (float decay : { 0.5f, 1.5f })
    {
        ZQReverb reverb;
        Values v = embeddedValues (2);
        // Full diffusion and mix 1 feed only the late tank to the output, whose decay is what is
        // measured here.
        v[idDiffusion] = 1.0f;
        v[idMix] = 1.0f;
        ASSERT_TRUE (applyValues (reverb, v));
        reverb.setDecayTarget (decay);
        ASSERT_TRUE (reverb.prepare (sr));
        runSilence (reverb, 10000);

        const size_t noiseLength = (size_t) (0.5f * sr);
        // The noise lasts 0.5 s, followed by three decay times of silence, long enough to reach
        // -60 dB.
        const size_t total = noiseLength + (size_t) (3.0f * decay * sr);
        auto left = noise (total, 13), right = noise (total, 14);
        for (size_t i = noiseLength; i < total; ++i)
            left[i] = right[i] = 0.0f;

        run (reverb, left, right);
        ASSERT_TRUE (allFinite (left) && allFinite (right));

        // Level in 10 ms windows, relative to the window just after the input stops.
        const size_t window = (size_t) (0.01f * sr);
        auto rms = [&] (size_t from)
        {
            double e = 0.0;
            for (size_t i = from; i < from + window; ++i)
                e += (double) left[i] * left[i] + (double) right[i] * right[i];
            // RMS over both channels of one 10 ms window, which is 480 samples at 48 kHz.
            return std::sqrt (e / (2.0 * (double) window));
        };

        const double reference = rms (noiseLength);
        ASSERT_GT (reference, 1.0e-3);
        double reached = -1.0;

        for (size_t from = noiseLength; from + window <= total; from += window)
            if (rms (from) < reference * 1.0e-3)
            {
                reached = (double) (from - noiseLength) / sr;
                break;
            }

        // The tank still holds up to its longest comb (about 0.2 s) of input
        // when the input stops, so -60 dB comes that much after the decay time at most.
        EXPECT_GT (reached, 0.7 * decay) << decay;
        EXPECT_LT (reached, decay + 0.2) << decay;

    }
}

TEST (ZQReverbTest, TailFadesToZeroWithoutPassingThroughDenormals)
{
    // With the shortest decay the tail falls through the whole denormal range
    // (about -760 to -900 dB) within five seconds; every output sample and the
    // comb contents must go straight from normal values to zero.
    ZQReverb reverb;
    ASSERT_TRUE (reverb.applyReverbType (2));
    reverb.setDecayTarget (0.2f);
    ASSERT_TRUE (reverb.prepare (44100.0));

    auto left = noise (22050, 17), right = noise (22050, 18);
    run (reverb, left, right);

    int zeros = 0;
    // 5 * 44100 / 512 is 430 blocks after integer division, just under five seconds.
    for (int block = 0; block < 5 * 44100 / 512; ++block)
    {
        std::vector<float> l (512, 0.0f), r (512, 0.0f);
        run (reverb, l, r, 512);

        for (size_t i = 0; i < l.size(); ++i)
        {
            ASSERT_NE (std::fpclassify (l[i]), FP_SUBNORMAL) << block;
            ASSERT_NE (std::fpclassify (r[i]), FP_SUBNORMAL) << block;
            ASSERT_TRUE (std::isfinite (l[i]) && std::isfinite (r[i]));
            zeros += l[i] == 0.0f ? 1 : 0;
        }

        for (int k = 0; k < reverb.combRows; ++k)
            for (uint32_t i = 0; i < reverb.combsLeft[k].size; i += 61)
                ASSERT_NE (std::fpclassify (reverb.combsLeft[k].entry (i).get (k & 3)), FP_SUBNORMAL) << block;

        ASSERT_NE (std::fpclassify (reverb.combsRight[0].state.get (1)), FP_SUBNORMAL) << block;
    }

    // More than a second's worth of left samples are exactly zero, so the tail really reached
    // zero.
    EXPECT_GT (zeros, 44100) << peak (left);
}

TEST (ZQReverbTest, LongBlocksAndOddBlockSizesAreHandled)
{
    auto a = settledReverb (embeddedValues (4), 96000.0f);
    auto b = settledReverb (embeddedValues (4), 96000.0f);

    auto left = noise (40000, 15), right = noise (40000, 16);
    auto left2 = left, right2 = right;

    // A single block of 40000 samples, longer than any of the irregular block sizes below.
    a->process (left.data(), right.data(), (int) left.size());

    // The same audio in irregular blocks gives the same result, since settings
    // only change at block starts and none are pending.
    size_t pos = 0;
    int sizes[] = { 1, 7, 64, 333, 4096, 15999 };
    for (int i = 0; pos < left2.size(); ++i)
    {
        const int n = (int) std::min ((size_t) sizes[i % 6], left2.size() - pos);
        b->process (left2.data() + pos, right2.data() + pos, n);
        pos += (size_t) n;
    }

    EXPECT_EQ (left, left2);
    EXPECT_EQ (right, right2);
    // A zero-length block and null buffers are only called here; nothing about their output is
    // checked.
    b->process (left2.data(), right2.data(), 0);
    b->process (nullptr, nullptr, 10);
}

// Below 44.1 kHz the reverb runs at the host's rate: its first reflection arrives at the same time,
// not at the same sample, and every type stays finite with its EQs designed below Nyquist.
TEST (ZQReverbLowRates, TimesStayTrueAndOutputFinite)
{
    // Returns the time in seconds of the first sample above 1e-3 on either channel, or -1 if none
    // appears within a second.
    auto firstAudibleSecond = [] (double rate, int type)
    {
        ZQReverb r;
        r.applyReverbType (type);
        EXPECT_TRUE (r.prepare (rate));

        const int n = (int) rate;
        std::vector<float> left ((size_t) n, 0.0f), right ((size_t) n, 0.0f);
        left[0] = right[0] = 1.0f;
        r.process (left.data(), right.data(), n);

        for (int i = 0; i < n; ++i)
        {
            EXPECT_TRUE (std::isfinite (left[(size_t) i]) && std::isfinite (right[(size_t) i])) << rate << " " << type;
            if (std::abs (left[(size_t) i]) > 1.0e-3f || std::abs (right[(size_t) i]) > 1.0e-3f)
                return (double) i / rate;
        }
        return -1.0;
    };

    const double at44 = firstAudibleSecond (44100.0, 0);
    const double at22 = firstAudibleSecond (22050.0, 0);
    ASSERT_GT (at44, 0.0);
    // The first reflection at 22050 Hz arrives within three samples of its time at 44100 Hz.
    EXPECT_NEAR (at22, at44, 3.0 / 22050.0);

    for (int type = 0; type < 9; ++type)
        for (double rate : { 8000.0, 16000.0, 22050.0, 32000.0 })
            EXPECT_GE (firstAudibleSecond (rate, type), 0.0) << rate << " " << type;
}

//==============================================================================
// Fingerprints of the output for every type at three rates over a scene that moves every control:
// noise bursts, silences, a lone impulse, a decay ramp, a preset of another structure arriving
// mid-tail (line clearing, EQ and pre-delay changes) and irregular blocks. The figures were taken
// from the straightforward per-sample implementation; a faster one must give the same bits.
namespace
{
    struct Fingerprint
    {
        uint64_t hash;
        float peak;
    };

    Fingerprint fingerprintScene (int type, double rate)
    {
        ZQReverb reverb;
        reverb.applyReverbType (type);
        reverb.setDecayTarget (1.5f);
        reverb.prepare (rate);

        // Converts seconds to samples, truncating.
        const auto seconds = [rate] (double s) { return (size_t) (s * rate); };
        const size_t total = seconds (1.2);
        std::vector<float> left (total, 0.0f), right (total, 0.0f);
        const auto burst = [&] (size_t from, size_t length, uint32_t seed)
        {
            const auto l = noise (length, seed), r = noise (length, seed + 1);
            for (size_t i = 0; i < length && from + i < total; ++i)
            {
                left[from + i] = 0.5f * l[i];
                right[from + i] = 0.25f * r[i];
            }
        };

        // The scene: a noise burst from 0 to 0.15 s, a left impulse at 0.4 s, a second burst from
        // 0.75 to 0.85 s, and a negative right impulse at 1.0 s.
        burst (0, seconds (0.15), 21);
        left[seconds (0.4)] = 0.9f;
        burst (seconds (0.75), seconds (0.1), 23);
        right[seconds (1.0)] = -0.7f;

        const int sizes[] = { 256, 17, 64, 1, 333, 1000 };
        uint64_t hash = 1469598103934665603ull;
        float p = 0.0f;
        size_t pos = 0;

        for (int b = 0; pos < total; ++b)
        {
            // No block is longer than 1000 samples, so at least one block starts inside each
            // 1000-sample window and the change is always requested.
            if (pos >= seconds (0.3) && pos < seconds (0.3) + 1000)
                reverb.setDecayTarget (0.8f);
            // (type + 4) % 9 has the same remainder mod 3 as type + 1, so the new type always has
            // a different structure, which triggers line clearing.
            if (pos >= seconds (0.6) && pos < seconds (0.6) + 1000)
                reverb.applyReverbType ((type + 4) % 9);

            const int n = (int) std::min ((size_t) sizes[b % 6], total - pos);
            reverb.process (left.data() + pos, right.data() + pos, n);

            for (int i = 0; i < n; ++i)
                for (float x : { left[pos + (size_t) i], right[pos + (size_t) i] })
                {
                    const float positiveZero = x + 0.0f;  // -0 and +0 count alike
                    uint32_t bits;
                    std::memcpy (&bits, &positiveZero, 4);
                    // Folds each sample's 32 bits into the hash with an exclusive or, then a
                    // multiply, so any changed bit or changed order gives a different hash.
                    hash = (hash ^ bits) * 1099511628211ull;
                    p = std::max (p, std::abs (x));
                }

            pos += (size_t) n;
        }

        return { hash, p };
    }
}

TEST (ZQReverbTest, OutputKeepsItsRecordedFingerprints)
{
    const double rates[] = { 44100.0, 48000.0, 96000.0 };
    const Fingerprint expected[9][3] = {
        { { 0xe29825c5b766fbcbull, 0.252851605f }, { 0xedab85a1be6214d1ull, 0.256654561f },
          { 0xdb28c3c109eb44b4ull, 0.226352692f } },
        { { 0xb28b431018b60a35ull, 0.18888399f }, { 0x38eaee99090dc53full, 0.240292683f },
          { 0x42e57a5d3d858551ull, 0.181952417f } },
        { { 0x800b1e5db24e4b6aull, 0.190780178f }, { 0x241d474fd42944a9ull, 0.172532067f },
          { 0x41ef9997133ce587ull, 0.125284269f } },
        { { 0xc1d626fcdb3a5f84ull, 0.248867288f }, { 0xac6871d19808f91bull, 0.253875494f },
          { 0xb15b964a0b9be398ull, 0.229386151f } },
        { { 0xccd4da0feba143b0ull, 0.147957996f }, { 0x31a44ddf101dea94ull, 0.150853232f },
          { 0x20c5db3c05ec9f47ull, 0.140790209f } },
        { { 0x99e010e58847165cull, 0.190291837f }, { 0xd1660471db9bd3d2ull, 0.215511322f },
          { 0x4e00b901aecc7f3aull, 0.169408873f } },
        { { 0x1ad9df7c498460f5ull, 0.189402699f }, { 0x093dc2e800cef48aull, 0.167955726f },
          { 0xfa09266fa8ee9269ull, 0.174363568f } },
        { { 0xf72149bf8388c5f2ull, 0.126717359f }, { 0x9f63608ad16e05c0ull, 0.112938955f },
          { 0xd97783f708dbf67aull, 0.083336018f } },
        { { 0x3e914dd06d0b6e6eull, 0.235067651f }, { 0x5814831ce0108c64ull, 0.216611147f },
          { 0xc8f928687256eb50ull, 0.169171765f } },
    };

    for (int type = 0; type < 9; ++type)
        for (int r = 0; r < 3; ++r)
        {
            const auto f = fingerprintScene (type, rates[r]);
            // Exact equality: both the hash and the peak must match to the bit.
            EXPECT_EQ (f.hash, expected[type][r].hash) << "type " << type << " at " << rates[r];
            EXPECT_EQ (f.peak, expected[type][r].peak) << "type " << type << " at " << rates[r];
        }
}
