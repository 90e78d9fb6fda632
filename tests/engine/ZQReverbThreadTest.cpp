// Settings handed to the reverb from other threads while the audio thread runs.

#include "ZQReverb.h"
#include "EmbeddedResources.h"
#include "ZQParameters.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <thread>
#include <vector>

namespace
{
    // Decodes the embedded preset of every reverb type through the same resource lookup and
    // decoder the reverb uses. A type whose resource fails to decode is skipped, so the size check
    // in the test catches it rather than this helper.
    std::vector<ZQReverb::PresetSettings> decodedEmbeddedPresets()
    {
        std::vector<ZQReverb::PresetSettings> presets;
        for (int t = 0; t < ZQ_NUM_REVERB_TYPES; ++t)
        {
            int size = 0;
            const char* data = BinaryData::getNamedResource (ZQReverb::presetResourceName (t), size);
            ZQReverb::PresetSettings s;
            if (ZQReverb::decodePreset (data, size, s))
                presets.push_back (s);
        }
        return presets;
    }

    // Compares every stored field exactly, with no tolerance, because the test needs to tell
    // presets apart rather than judge how close they are.
    bool sameSettings (const ZQReverb::PresetSettings& a, const ZQReverb::PresetSettings& b)
    {
        return a.preDelayMs == b.preDelayMs && a.preEQBypass == b.preEQBypass && a.preEQType == b.preEQType
            && a.preEQFrequency == b.preEQFrequency && a.preEQQ == b.preEQQ && a.preEQGainDb == b.preEQGainDb
            && a.postEQBypass == b.postEQBypass && a.postEQType == b.postEQType
            && a.postEQFrequency == b.postEQFrequency && a.postEQQ == b.postEQQ && a.postEQGainDb == b.postEQGainDb
            && a.dampingHz == b.dampingHz && a.diffusion == b.diffusion && a.spread == b.spread
            && a.modRate == b.modRate && a.modDepth == b.modDepth && a.algorithmType == b.algorithmType
            && a.erLrMix == b.erLrMix;
    }

    // Every field the audio thread took from the mailbox, compared with one decoded preset.
    bool appliedFieldsAre (const ZQReverb& r, const ZQReverb::PresetSettings& s)
    {
        // Smoothed parameters are checked through their target rather than their current value,
        // and the algorithm through typeRequest, so a preset counts as applied as soon as the
        // audio thread takes it from the mailbox.
        return r.preEQFrequency == s.preEQFrequency && r.preEQQ == s.preEQQ && r.preEQGainDb == s.preEQGainDb
            && r.preEQTypeRequest == s.preEQType && r.preEQBypass == s.preEQBypass
            && r.preDelayMs.target == s.preDelayMs && r.diffusion.target == s.diffusion
            && r.spread.target == s.spread && r.dampingHz.target == s.dampingHz
            && r.modRate.target == s.modRate && r.modDepth.target == s.modDepth
            && r.postEQFrequency == s.postEQFrequency && r.postEQQ == s.postEQQ && r.postEQGainDb == s.postEQGainDb
            && r.postEQTypeRequest == s.postEQType && r.postEQBypass == s.postEQBypass
            && r.erLrMix.target == s.erLrMix && r.typeRequest == s.algorithmType;
    }
}

TEST (ZQReverbThreadTest, PresetsAndDecayFromOtherThreadsArriveWholeAtBlockStarts)
{
    const auto presets = decodedEmbeddedPresets();
    // Every type must decode, or the pairwise check and the match count below would run over fewer
    // presets.
    ASSERT_EQ ((int) presets.size(), ZQ_NUM_REVERB_TYPES);

    // The nine differ pairwise, so a mix of two would match none of them.
    for (size_t a = 0; a < presets.size(); ++a)
        for (size_t b = a + 1; b < presets.size(); ++b)
            ASSERT_FALSE (sameSettings (presets[a], presets[b])) << a << " and " << b;

    ZQReverb reverb;
    // A preset is applied before prepare, so the very first block already has one whole preset to
    // match.
    ASSERT_TRUE (reverb.applyReverbType (0));
    ASSERT_TRUE (reverb.prepare (48000.0));

    std::atomic<bool> stop { false };
    // Counts writer calls, so that the render loop keeps going until at least 200 settings have
    // been posted, however the threads are scheduled.
    std::atomic<int> applied { 0 };

    // Two writers (the editor's list and a host state restore) racing each other.
    auto writer = [&] (int offset)
    {
        for (int i = 0; ! stop.load(); ++i)
        {
            // Offsets 0 and 4 start the two writers on different types. Decay follows its own
            // cycle of 40 values from 0.2 to 4.1. For example, i = 3 with offset 4 gives type 7
            // and decay 0.9.
            reverb.applyReverbType ((i + offset) % 9);
            reverb.setDecayTarget (0.2f + 0.1f * (float) ((i + offset) % 40));
            applied.fetch_add (1);
            std::this_thread::yield();
        }
    };

    std::thread a (writer, 0);
    std::thread b (writer, 4);

    std::vector<float> left (128), right (128);
    bool finite = true;
    uint32_t seed = 1;

    // Runs at least 600 blocks and continues until 200 writes have been posted; the break below
    // caps the loop, so a stalled writer cannot hang the test.
    for (int block = 0; block < 600 || applied.load() < 200; ++block)
    {
        for (size_t i = 0; i < left.size(); ++i)
        {
            // A linear congruential step. The top 23 bits, scaled by 2^-23 and shifted by one,
            // give noise in [-1, 0), the same on both channels.
            seed = seed * 1664525u + 1013904223u;
            left[i] = right[i] = ((float) (seed >> 9) / 8388608.0f) - 1.0f;
        }

        reverb.process (left.data(), right.data(), (int) left.size());

        for (size_t i = 0; i < left.size(); ++i)
            finite = finite && std::isfinite (left[i]) && std::isfinite (right[i]);

        // Whatever arrived, it arrived as one preset: every applied field belongs to the same one
        // of the nine, and the structure in use is that preset's.
        int matching = 0;
        for (const auto& preset : presets)
            matching += appliedFieldsAre (reverb, preset) ? 1 : 0;
        // Zero matches would mean fields from two presets mixed within one block. More than one
        // cannot happen, because the presets differ pairwise on exactly these fields.
        ASSERT_EQ (matching, 1) << "block " << block;
        ASSERT_EQ (reverb.typeSettings.type, reverb.typeRequest);

        if (block > 20000)
            break;
    }

    stop = true;
    a.join();
    b.join();
    EXPECT_TRUE (finite);

    // After the writers stop, one last preset from this thread wins whole at the next block.
    ASSERT_TRUE (reverb.applyReverbType (5));
    // Decay is posted separately from the preset, so this value must be applied alongside type 5's
    // fields at the same block.
    reverb.setDecayTarget (2.5f);
    reverb.process (left.data(), right.data(), (int) left.size());

    int size = 0;
    // The expected values are decoded straight from the named resource, independently of
    // presetResourceName, and compared with what one process call applied.
    const char* data = BinaryData::getNamedResource ("bright_large_drp", size);
    ZQReverb::PresetSettings want;
    ASSERT_TRUE (ZQReverb::decodePreset (data, size, want));

    EXPECT_EQ (reverb.typeSettings.type, want.algorithmType);
    EXPECT_EQ (reverb.preEQTypeRequest, want.preEQType);
    EXPECT_EQ (reverb.postEQTypeRequest, want.postEQType);
    EXPECT_EQ (reverb.preEQFrequency, want.preEQFrequency);
    EXPECT_EQ (reverb.postEQGainDb, want.postEQGainDb);
    EXPECT_EQ (reverb.dampingHz.target, want.dampingHz);
    EXPECT_EQ (reverb.spread.target, want.spread);
    EXPECT_EQ (reverb.erLrMix.target, want.erLrMix);
    EXPECT_EQ (reverb.preDelayMs.target, want.preDelayMs);
    EXPECT_EQ (reverb.decaySeconds.target, 2.5f);
}
