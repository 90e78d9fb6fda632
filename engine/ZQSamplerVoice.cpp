#include "ZQSamplerVoice.h"

#include <algorithm>
#include <cmath>
#include <iterator>

using ZQPackedFormat::bitsAt;
using ZQPackedFormat::takeMsbFirst;

//==============================================================================
void ZQSampleDecoder::reset (const ZQSample& sample) noexcept
{
    stream = sample.stream();
    bitPosition = 0;
    blockCounter = 0;
    frameCount = sample.frames;
    framesPerBlock = (int32_t) sample.framesPerBlock;
    channels = (int32_t) sample.channels;
    bitDepth = (int32_t) sample.bitDepth;
    widths[0] = widths[1] = 0;
    fullScale = (float) std::ldexp (1.0, bitDepth - 1) - 1.0f;
    std::fill (std::begin (ring), std::end (ring), 0.0f);
    ringIndex = 0;
    decodedFrames = 0;
}

void ZQSampleDecoder::decodeFrame() noexcept
{
    if (blockCounter % framesPerBlock == 0)
    {
        for (int c = 0; c < channels; ++c)
        {
            widths[c] = takeMsbFirst (bitsAt (stream, bitPosition), ZQPackedFormat::widthBits);
            bitPosition += ZQPackedFormat::widthBits;
        }
    }

    float* out = ring + ringIndex * channels;

    for (int c = 0; c < channels; ++c)
    {
        const uint32_t w = widths[c];
        const uint64_t bits = bitsAt (stream, bitPosition);
        const int64_t magnitude = takeMsbFirst (bits, w);
        const bool negative = ((bits >> w) & 1) != 0;
        bitPosition += w + 1;
        out[c] = (float) (negative ? -magnitude : magnitude) / fullScale;
    }

    if (++blockCounter == frameCount)
    {
        bitPosition = 0;
        blockCounter = 0;
    }

    ringIndex = (ringIndex + 1) & 3;
    ++decodedFrames;
}

void ZQSampleDecoder::skipFrames (uint32_t k) noexcept
{
    // Within a block every frame has the same size, so whole runs of frames are stepped over at once.
    uint64_t remaining = k;

    while (remaining > 0)
    {
        const int32_t phase = blockCounter % framesPerBlock;

        if (phase == 0)
        {
            for (int c = 0; c < channels; ++c)
            {
                widths[c] = takeMsbFirst (bitsAt (stream, bitPosition), ZQPackedFormat::widthBits);
                bitPosition += ZQPackedFormat::widthBits;
            }
        }

        uint64_t bitsPerFrame = 0;
        for (int c = 0; c < channels; ++c)
            bitsPerFrame += widths[c] + 1;

        const uint64_t run = std::min<uint64_t> (remaining, (uint64_t) (framesPerBlock - phase));
        bitPosition += run * bitsPerFrame;
        blockCounter += (int32_t) run;
        remaining -= run;
    }
}

//==============================================================================
void ZQSamplerVoice::start (const ZQSample& s, int sampleOffset, float stepToUse, float gainToUse,
                            float sendToUse, float exponentToUse) noexcept
{
    sample = &s;
    active = false;
    step = stepToUse;
    gain = gainToUse;
    send = sendToUse;
    exponent = exponentToUse;
    position = 0.0;
    decoder.reset (s);

    if (sampleOffset < 0)
    {
        const auto k = (uint32_t) std::min<int64_t> (-(int64_t) sampleOffset, (int64_t) s.frames);
        decoder.skipFrames (k);
        position = (double) k;
        decoder.decodedFrames = k;
        startDelay = 0;
    }
    else
    {
        startDelay = sampleOffset;
    }
}

void ZQSamplerVoice::stop() noexcept
{
    active = false;
    position = 0.0;
    decoder.decodedFrames = 0;
}

float ZQSamplerVoice::envelope (double pos, uint32_t onset, int32_t frames, float exp) noexcept
{
    const auto x = (float) (pos - (double) onset);
    float base;

    if (x < 0.0f)
        base = (float) pos / (float) onset;
    else
        base = 1.0f - x / (float) (frames - (int32_t) onset);

    // Past the end of the sample (only at steps of 2 or more) the fall would turn negative.
    base = std::max (base, 0.0f);

    if (exp == 1.0f)
        return base;

    return std::pow (base, exp);
}

void ZQSamplerVoice::render (ZQSampleFrame* mix, float* sendLeft, float* sendRight, int numSamples,
                             float panLeft, float panRight) noexcept
{
    if (! active || sample == nullptr)
        return;

    int i = 0;

    if (startDelay > 0)
    {
        const int wait = std::min (startDelay, numSamples);
        startDelay -= wait;
        i = wait;

        if (i >= numSamples)
            return;
    }

    const ZQSample& s = *sample;
    const auto endPosition = (double) (s.frames - 2);

    if (position >= endPosition)
    {
        stop();
        return;
    }

    const bool stereo = decoder.channels == 2;

    for (; i < numSamples; ++i)
    {
        position += (double) step;
        const auto k = (int64_t) std::floor ((float) position);

        while (decoder.decodedFrames <= k)
            decoder.decodeFrame();

        const float env = envelope (position, s.onset, s.frames, exponent);
        const auto f = (float) (position - (double) k);

        const float left = (decoder.ringValue (1, 0) * (1.0f - f) + decoder.ringValue (0, 0) * f) * env;
        const float right = stereo ? (decoder.ringValue (1, 1) * (1.0f - f) + decoder.ringValue (0, 1) * f) * env
                                   : left;

        const float l = panLeft * left * gain;
        const float r = panRight * right * gain;
        mix[i].left += l;
        mix[i].right += r;
        sendLeft[i] += send * l;
        sendRight[i] += send * r;

        if (position >= endPosition)
        {
            stop();
            return;
        }
    }
}
