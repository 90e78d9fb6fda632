/*
 * Holds one impulse response decoded from memory at its own rate and turns it into a per-channel
 * convolution at the playback rate. loadImpulseResponse stores the raw response. prepare resamples
 * and normalises a copy and hands its channels to the two channel processors, so it has to run
 * again after each load or rate change. process then runs the processors in place on left and
 * right.
 */
#include "ConvolutionRoom.h"

#include <juce_audio_formats/juce_audio_formats.h>

#include <limits>
#include <numeric>

bool ConvolutionRoom::loadImpulseResponse (const void* data, size_t size)
{
    // Cleared first, so any failure below leaves no response, which prepare then turns into
    // channels prepared with no data.
    originalResponse.setSize (0, 0);
    originalRate = 0.0;

    if (data == nullptr || size == 0)
        return false;

    juce::AudioFormatManager manager;
    manager.registerBasicFormats();
    std::unique_ptr<juce::AudioFormatReader> reader (
        manager.createReaderFor (std::make_unique<juce::MemoryInputStream> (data, size, false)));

    // The length must fit an int because the buffer is sized in ints.
    if (reader == nullptr || reader->lengthInSamples <= 0 || reader->sampleRate <= 0.0
        || reader->lengthInSamples > std::numeric_limits<int>::max())
        return false;

    // The channel count is clamped to one or two, so only the first two channels of a wider file
    // are read.
    const int numChannels = juce::jlimit (1, 2, (int) reader->numChannels);
    const int length = (int) reader->lengthInSamples;

    originalResponse.setSize (numChannels, length);
    if (! reader->read (originalResponse.getArrayOfWritePointers(), numChannels, 0, length))
    {
        originalResponse.setSize (0, 0);
        return false;
    }

    originalRate = reader->sampleRate;
    return true;
}

juce::AudioBuffer<float> ConvolutionRoom::resample (const juce::AudioBuffer<float>& response, double fromRate, double toRate)
{
    if (fromRate == toRate)
        return response;

    const auto factorReading = fromRate / toRate;

    juce::AudioBuffer<float> original = response;
    juce::MemoryAudioSource memorySource (original, false);
    juce::ResamplingAudioSource resamplingSource (&memorySource, false, response.getNumChannels());

    // The reading ratio maps lengths: 1000 samples going from 48000 to 96000 give a ratio of 0.5
    // and 2000 output samples. At least one sample is always kept.
    const auto finalSize = juce::roundToInt (juce::jmax (1.0, response.getNumSamples() / factorReading));
    resamplingSource.setResamplingRatio (factorReading);
    resamplingSource.prepareToPlay (finalSize, fromRate);

    juce::AudioBuffer<float> result (response.getNumChannels(), finalSize);
    resamplingSource.getNextAudioBlock ({ &result, 0, result.getNumSamples() });

    return result;
}

void ConvolutionRoom::normalise (juce::AudioBuffer<float>& response)
{
    const auto numChannels = response.getNumChannels();
    const auto numSamples = response.getNumSamples();
    const auto channelPtrs = response.getArrayOfWritePointers();

    // Summed in sample order in single precision, as the framework does, for the same factor.
    const auto maxSumSquaredMag = std::accumulate (channelPtrs, channelPtrs + numChannels, 0.0f, [numSamples] (auto max, auto* channel)
    {
        return juce::jmax (max, std::accumulate (channel, channel + numSamples, 0.0f, [] (auto sum, auto samp)
        {
            return sum + (samp * samp);
        }));
    });

    // A single sample of 1.0 gives a factor of 0.125. Near-silent responses are left unscaled
    // rather than divided by almost zero.
    const float factor = maxSumSquaredMag < 1e-8f ? 1.0f : 0.125f / std::sqrt (maxSumSquaredMag);

    for (int ch = 0; ch < numChannels; ++ch)
        juce::FloatVectorOperations::multiply (channelPtrs[ch], factor, numSamples);
}

void ConvolutionRoom::prepare (double sampleRate)
{
    if (originalResponse.getNumChannels() == 0 || originalResponse.getNumSamples() == 0)
    {
        preparedResponse.setSize (0, 0);
        for (auto& c : channels)
            c.prepare (nullptr, 0);
        return;
    }

    preparedResponse = resample (originalResponse, originalRate, sampleRate);
    normalise (preparedResponse);

    // A mono response serves both channels.
    for (int ch = 0; ch < 2; ++ch)
    {
        // A mono response gives source 0 for both channels, while stereo maps 0 to 0 and 1 to 1.
        const int source = juce::jmin (preparedResponse.getNumChannels() - 1, ch);
        channels[(size_t) ch].prepare (preparedResponse.getReadPointer (source), preparedResponse.getNumSamples());
    }
}

void ConvolutionRoom::reset() noexcept
{
    for (auto& c : channels)
        c.reset();
}

void ConvolutionRoom::process (float* left, float* right, int n) noexcept
{
    channels[0].process (left, left, n);
    channels[1].process (right, right, n);
}

void ConvolutionRoom::setSkipsSilence (bool shouldSkip) noexcept
{
    for (auto& c : channels)
        c.setSkipsSilence (shouldSkip);
}
