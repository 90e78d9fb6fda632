// One playback voice of a sampler: the lazy decoder of a packed sample, the ring of the newest decoded
// frames with the linear interpolation between them, the amplitude envelope around the sample's
// onset, and the mix into a sampler's scratch buffers. Audio thread only; nothing here allocates.
#pragma once

#include "ZQSample.h"

#include <cstdint>

// Stereo frame of the samplers' scratch buffers and of the slots' peak records.
struct ZQSampleFrame
{
    float left = 0.0f;
    float right = 0.0f;
};

// Walks the bit stream of one packed sample. Decoding is bit-exact: a value is the signed magnitude
// divided by the full scale, in single precision. After F frames the stream starts over from its
// first bit, so a checked entry is never read past the bits of its last frame.
struct ZQSampleDecoder
{
    const uint8_t* stream = nullptr;
    uint64_t bitPosition = 0;
    int32_t blockCounter = 0;      // frames walked since the stream start (wraps at F when decoding)
    int32_t framesLeftInBlock = 0; // frames before the next set of widths (blockCounter's distance to the next multiple of B)
    int32_t frameCount = 0;        // F
    int32_t framesPerBlock = 1;    // B
    int32_t channels = 1;          // C
    int32_t bitDepth = 16;         // D
    uint32_t widths[ZQPackedFormat::maxChannels] {};
    float fullScale = 1.0f;
    float ring[4 * ZQPackedFormat::maxChannels] {}; // index = slot * C + channel
    int32_t ringIndex = 0;         // the slot the next decoded frame goes to
    int64_t decodedFrames = 0;     // index of the next frame to decode

    // Points the decoder at the sample's first frame with an empty ring.
    void reset (const ZQSample& sample) noexcept;

    // Decodes the next frame into ring slot ringIndex and moves on.
    void decodeFrame() noexcept;

    // Decodes the next `count` frames into out[c][0 .. count - 1] for each channel c, with the same
    // values and leaving the decoder (ring included) where decoding them one by one would.
    void decodeFrames (int count, float* const* out) noexcept;

    // Walks k frames without producing values (k at most F; no wrap), as decoding them would.
    void skipFrames (uint32_t k) noexcept;

    // The value of channel c in the ring slot that is `age` frames old (0 = newest).
    float ringValue (int age, int c) const noexcept { return ring[((ringIndex + 3 - age) & 3) * channels + c]; }
};

// ZQSampler::PlaybackVoice.
struct ZQSamplerVoice
{
    const ZQSample* sample = nullptr;
    bool active = false;
    int32_t startDelay = 0;     // samples to wait before the voice begins
    double position = 0.0;      // read position in frames
    float step = 1.0f;          // frames advanced per output sample
    float gain = 0.0f;
    float send = 0.0f;
    float exponent = 1.0f;      // exponent of the amplitude envelope
    float invOnset = 0.0f;      // 1 / the sample's onset (0 for an onset at 0), set when the hit starts
    float invTail = 1.0f;       // 1 / the sample's frames after the onset, set when the hit starts
    ZQSamplerVoice* next = nullptr;
    bool inList = false;        // linked into the sampler's list of voices in use
    ZQSampleDecoder decoder;    // of its ring only the two newest frames are kept up to date

    // Sets the voice up for a hit of `s` that begins `sampleOffset` samples into the next render
    // (negative: the hit began -sampleOffset samples ago and starts at once, that far into its sample).
    // Leaves `active` false; the sampler sets it when the voice is linked.
    void start (const ZQSample& s, int sampleOffset, float stepToUse, float gainToUse, float sendToUse,
                float exponentToUse) noexcept;

    // Silences the voice at once.
    void stop() noexcept;

    // Adds numSamples output frames of this voice, scaled by the pan gains, into the buffers from
    // index 0. A voice that ends on the way becomes inactive; the value of the sample on which it ends
    // is still mixed.
    void render (ZQSampleFrame* mix, float* sendLeft, float* sendRight, int numSamples,
                 float panLeft, float panRight) noexcept;

    // The envelope of a read position: a swell as (position / onset)^exponent up to the onset and a
    // fall as (1 - distance past the onset / frames after it)^exponent to the end. The power is a
    // polynomial approximation within a few parts in ten million of the exact one.
    static float envelope (double position, uint32_t onset, int32_t frames, float exponent) noexcept;

    // base^exponent for base in 0..1 and exponent >= 0, by the same approximation.
    static float power (float base, float exponent) noexcept;
};
