// A room against the framework's convolution, which loads, resamples and normalises the same
// embedded responses: the response a room runs at the host's rate is the framework's, and the rooms
// sound the same within the rounding of two different transforms.
#include "ConvolutionRoom.h"
#include "EmbeddedResources.h"
#include "ZQParameters.h"

#include <juce_dsp/juce_dsp.h>

#include <gtest/gtest.h>

#include <random>
#include <vector>

namespace
{
    void loadFrameworkRoom (juce::dsp::Convolution& c, const char* data, int size, double rate, int block)
    {
        c.loadImpulseResponse (data, (size_t) size, juce::dsp::Convolution::Stereo::yes, juce::dsp::Convolution::Trim::no, 0,
                               juce::dsp::Convolution::Normalise::yes);
        c.prepare ({ rate, (juce::uint32) block, 2 }); // runs the pending load on this thread
        c.reset();
    }

    // Runs `in` through the framework's convolution in blocks.
    juce::AudioBuffer<float> runFramework (juce::dsp::Convolution& c, const juce::AudioBuffer<float>& in, int block)
    {
        auto out = in;
        for (int start = 0; start < out.getNumSamples(); start += block)
        {
            const int n = juce::jmin (block, out.getNumSamples() - start);
            juce::dsp::AudioBlock<float> b (out.getArrayOfWritePointers(), 2, (size_t) start, (size_t) n);
            c.process (juce::dsp::ProcessContextReplacing<float> (b));
        }
        return out;
    }

    // Runs `in` through the room in calls of the sizes given in turn.
    juce::AudioBuffer<float> runRoom (ConvolutionRoom& room, const juce::AudioBuffer<float>& in, const std::vector<int>& sizes)
    {
        auto out = in;
        size_t call = 0;
        for (int start = 0; start < out.getNumSamples();)
        {
            const int n = juce::jmin (sizes[call++ % sizes.size()], out.getNumSamples() - start);
            room.process (out.getWritePointer (0, start), out.getWritePointer (1, start), n);
            start += n;
        }
        return out;
    }
}

TEST (ConvolutionRoom, RunsTheFrameworksResponseAtTheHostRate)
{
    // The framework runs in blocks of `block`; the room in calls of `roomCalls` in turn: calls
    // smaller than its head partition, larger than all its partitions, and sizes that vary.
    struct Case
    {
        double rate;
        int block;
        std::vector<int> roomCalls;
    };
    const Case cases[] = { { 44100.0, 256, { 256 } },
                           { 48000.0, 256, { 16, 1, 31, 4096, 256, 100 } },
                           { 96000.0, 64, { 64 } },
                           { 22050.0, 1000, { 1000 } } };

    for (int r = 0; r < ZQ_NUM_ROOM_TYPES; ++r)
        for (const auto& c : cases)
        {
            SCOPED_TRACE (juce::String (ROOM_IMPULSE_RESPONSES[r]) + " at " + juce::String (c.rate) + " Hz, blocks of "
                          + juce::String (c.block));
            int size = 0;
            const char* data = BinaryData::getNamedResource (ROOM_IMPULSE_RESPONSES[r], size);
            ASSERT_NE (data, nullptr);

            ConvolutionRoom room;
            ASSERT_TRUE (room.loadImpulseResponse (data, (size_t) size));
            room.prepare (c.rate);

            juce::dsp::Convolution framework;
            loadFrameworkRoom (framework, data, size, c.rate, c.block);
            const auto& response = room.getPreparedResponse();
            ASSERT_EQ (response.getNumSamples(), framework.getCurrentIRSize());

            // An impulse: the framework's output is its response (through its transform's rounding).
            const int length = response.getNumSamples();
            juce::AudioBuffer<float> impulse (2, length + c.block);
            impulse.clear();
            impulse.setSample (0, 0, 1.0f);
            impulse.setSample (1, 0, 1.0f);
            const auto heard = runFramework (framework, impulse, c.block);

            float peak = 0.0f, worst = 0.0f;
            for (int ch = 0; ch < 2; ++ch)
                for (int i = 0; i < length; ++i)
                {
                    const float v = response.getSample (juce::jmin (ch, response.getNumChannels() - 1), i);
                    peak = juce::jmax (peak, std::abs (v));
                    worst = juce::jmax (worst, std::abs (v - heard.getSample (ch, i)));
                }
            ASSERT_GT (peak, 1.0e-3f);
            EXPECT_LT (worst, 1.0e-6f * peak);

            // Noise through both: the same room, to far below -100 dB of its level.
            juce::AudioBuffer<float> noise (2, 3 * length);
            std::mt19937 random (5);
            std::uniform_real_distribution<float> uniform (-0.5f, 0.5f);
            for (int ch = 0; ch < 2; ++ch)
                for (int i = 0; i < noise.getNumSamples(); ++i)
                    noise.setSample (ch, i, uniform (random));

            framework.reset();
            room.reset();
            const auto expected = runFramework (framework, noise, c.block);
            const auto actual = runRoom (room, noise, c.roomCalls);

            float outPeak = 0.0f, outWorst = 0.0f;
            for (int ch = 0; ch < 2; ++ch)
                for (int i = 0; i < noise.getNumSamples(); ++i)
                {
                    outPeak = juce::jmax (outPeak, std::abs (expected.getSample (ch, i)));
                    outWorst = juce::jmax (outWorst, std::abs (expected.getSample (ch, i) - actual.getSample (ch, i)));
                }
            ASSERT_GT (outPeak, 1.0e-2f);
            EXPECT_LT (outWorst, 1.0e-5f * outPeak);
        }
}

TEST (ConvolutionRoom, AnUnreadableResponseLeavesASilentRoom)
{
    const char junk[] = "not a wave file at all";
    ConvolutionRoom room;
    EXPECT_FALSE (room.loadImpulseResponse (junk, sizeof (junk)));
    room.prepare (48000.0);

    std::vector<float> left (128, 0.5f), right (128, -0.5f);
    room.process (left.data(), right.data(), 128);
    for (int i = 0; i < 128; ++i)
    {
        ASSERT_EQ (left[(size_t) i], 0.0f);
        ASSERT_EQ (right[(size_t) i], 0.0f);
    }
}
