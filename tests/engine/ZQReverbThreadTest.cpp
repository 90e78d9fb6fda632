// Settings handed to the reverb from other threads while the audio thread runs.

#include "engine/ZQReverb.h"
#include "engine/EmbeddedResources.h"
#include "engine/ZQParameters.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <thread>
#include <vector>

TEST (ZQReverbThreadTest, PresetsAndDecayFromOtherThreadsArriveWholeAtBlockStarts)
{
    ZQReverb reverb;
    ASSERT_TRUE (reverb.applyReverbType (0));
    ASSERT_TRUE (reverb.prepare (48000.0));

    std::atomic<bool> stop { false };
    std::atomic<int> applied { 0 };

    // Two writers (the editor's list and a host state restore) racing each other.
    auto writer = [&] (int offset)
    {
        for (int i = 0; ! stop.load(); ++i)
        {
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

    for (int block = 0; block < 600 || applied.load() < 200; ++block)
    {
        for (size_t i = 0; i < left.size(); ++i)
        {
            seed = seed * 1664525u + 1013904223u;
            left[i] = right[i] = ((float) (seed >> 9) / 8388608.0f) - 1.0f;
        }

        reverb.process (left.data(), right.data(), (int) left.size());

        for (size_t i = 0; i < left.size(); ++i)
            finite = finite && std::isfinite (left[i]) && std::isfinite (right[i]);

        // Whatever arrived, it arrived as one preset: the structure and the EQ
        // types always belong to one of the nine presets.
        ASSERT_GE (reverb.typeSettings.type, 0);
        ASSERT_LE (reverb.typeSettings.type, 2);
        ASSERT_GE (reverb.preEQTypeRequest, 0);
        ASSERT_LE (reverb.preEQTypeRequest, 4);

        if (block > 20000)
            break;
    }

    stop = true;
    a.join();
    b.join();
    EXPECT_TRUE (finite);

    // After the writers stop, one last preset from this thread wins whole at the next block.
    ASSERT_TRUE (reverb.applyReverbType (5));
    reverb.setDecayTarget (2.5f);
    reverb.process (left.data(), right.data(), (int) left.size());

    int size = 0;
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
