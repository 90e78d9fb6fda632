// One room: a stereo impulse response (an embedded WAV) run on the dry sum by two zero-latency
// convolutions. The response is brought to the host's rate and normalised exactly as the
// framework's own convolution does it, so a room sounds the same whichever engine runs it.
#pragma once

#include "RoomConvolver.h"

#include <juce_audio_basics/juce_audio_basics.h>

#include <array>

class ConvolutionRoom
{
public:
    // Decodes a WAV (or any basic format) of one or two channels; false when it cannot be read,
    // and the room is then silent.
    bool loadImpulseResponse (const void* data, size_t size);

    // Outside the audio thread: the response at this rate. Calls may then be of any size.
    void prepare (double sampleRate);

    // Back to silence.
    void reset() noexcept;

    // Audio thread: replaces the two channels with the room's response to them. The cost follows
    // the calls' sizes: it does not grow with the largest block a host announced.
    void process (float* left, float* right, int n) noexcept;

    // For an idle room: what processing n samples of silence does, without touching any samples.
    void skipSilence (int n) noexcept
    {
        for (auto& c : channels)
            c.skipSilence (n);
    }

    // Whether both channels' state is exactly zero and their input was silent: a silent call costs
    // nothing then.
    bool isIdle() const noexcept { return channels[0].isIdle() && channels[1].isIdle(); }

    void setSkipsSilence (bool shouldSkip) noexcept;

    // The response at the rate last prepared (one or two channels; empty before prepare).
    const juce::AudioBuffer<float>& getPreparedResponse() const noexcept { return preparedResponse; }

    // The framework's conversion of a decoded response to a rate and its normalisation (a
    // loudness of 0.125 for the loudest channel's energy).
    static juce::AudioBuffer<float> resample (const juce::AudioBuffer<float>& response, double fromRate, double toRate);
    static void normalise (juce::AudioBuffer<float>& response);

private:
    juce::AudioBuffer<float> originalResponse, preparedResponse;
    double originalRate = 0.0;
    std::array<RoomConvolver, 2> channels;
};
