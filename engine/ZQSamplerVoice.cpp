#include "ZQSamplerVoice.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <iterator>

#if defined(__x86_64__) && (defined(__GNUC__) || defined(__clang__))
 #include <immintrin.h>
#endif

#if defined(__GNUC__) || defined(__clang__)
 #define ZQ_ALWAYS_INLINE inline __attribute__ ((always_inline))
#else
 #define ZQ_ALWAYS_INLINE __forceinline
#endif

namespace
{
using ZQPackedFormat::bitsAt;
using ZQPackedFormat::takeMsbFirst;

// The low 12 bits of an index in reverse order: most magnitudes are at most 12 bits wide, and one
// look-up reverses them faster than the general bit shuffle.
struct ReversedTwelveBits
{
    uint16_t table[4096] {};

    constexpr ReversedTwelveBits() noexcept
    {
        for (uint32_t i = 0; i < 4096; ++i)
            table[i] = (uint16_t) (ZQPackedFormat::reverseBits32 (i) >> 20);
    }
};

constexpr ReversedTwelveBits reversedTwelveBits;

ZQ_ALWAYS_INLINE uint32_t magnitudeField (uint64_t bits, uint32_t width) noexcept
{
    if (width <= 12)
        return (uint32_t) reversedTwelveBits.table[bits & 0xFFF] >> (12 - width);
    return takeMsbFirst (bits, width);
}

ZQ_ALWAYS_INLINE void readWidths (ZQSampleDecoder& d) noexcept
{
    for (int c = 0; c < d.channels; ++c)
    {
        d.widths[c] = takeMsbFirst (bitsAt (d.stream, d.bitPosition), ZQPackedFormat::widthBits);
        d.bitPosition += ZQPackedFormat::widthBits;
    }
}

// Decodes the next frame into the ring, divided by the full scale. `channels` is the sample's
// channel count when known at compile time, 0 when it is taken from the decoder.
template <int channels = 0>
ZQ_ALWAYS_INLINE void decode (ZQSampleDecoder& d) noexcept
{
    const int count = channels > 0 ? channels : d.channels;

    if (d.framesLeftInBlock == 0)
    {
        readWidths (d);
        d.framesLeftInBlock = d.framesPerBlock;
    }
    --d.framesLeftInBlock;

    float* out = d.ring + d.ringIndex * count;

    for (int c = 0; c < count; ++c)
    {
        const uint32_t w = d.widths[c];
        const uint64_t bits = bitsAt (d.stream, d.bitPosition);
        const auto magnitude = (int32_t) magnitudeField (bits, w); // widths are at most 31 bits
        const bool negative = ((bits >> w) & 1) != 0;
        d.bitPosition += w + 1;
        out[c] = (float) (negative ? -magnitude : magnitude) / d.fullScale;
    }

    if (++d.blockCounter == d.frameCount)
    {
        d.bitPosition = 0;
        d.blockCounter = 0;
        d.framesLeftInBlock = 0;
    }

    d.ringIndex = (d.ringIndex + 1) & 3;
    ++d.decodedFrames;
}

#if defined(__x86_64__) && (defined(__GNUC__) || defined(__clang__))
 #define ZQ_AVX2_DECODER 1

// Checked once at load time; the wide decoder runs only where the processor has AVX2.
const bool processorHasAvx2 = []
{
    __builtin_cpu_init();
    return __builtin_cpu_supports ("avx2") != 0;
}();

// Decodes frames t .. t + run - 1 (run at least 4) of one block, four at a time, each frame read
// whole from one 64-bit word (frameBits at most 57), starting at bitPosition. The lanes compute what
// the scalar decoder does: the word is bit-reversed once, so that each channel's most-significant-
// first field becomes a plain shift, and the sign bit is applied in integers before the same
// int-to-float conversion and division. When run is not a multiple of four, the last four frames
// end on the run's last one and decode a few frames again, to the same values: no frame outside the
// run is read, and no scalar loop with a varying count follows.
template <int channels>
__attribute__ ((target ("avx2"))) void decodeFourAtATime (const uint8_t* stream, uint64_t bitPosition,
                                                          uint64_t frameBits, const uint32_t* w, float fullScale,
                                                          float* const* out, int t, int run) noexcept
{
    const __m256i nibbleReversed = _mm256_setr_epi8 (0x0, 0x8, 0x4, 0xC, 0x2, 0xA, 0x6, 0xE, 0x1, 0x9, 0x5, 0xD, 0x3, 0xB, 0x7, 0xF,
                                                     0x0, 0x8, 0x4, 0xC, 0x2, 0xA, 0x6, 0xE, 0x1, 0x9, 0x5, 0xD, 0x3, 0xB, 0x7, 0xF);
    const __m256i bytesReversed = _mm256_setr_epi8 (7, 6, 5, 4, 3, 2, 1, 0, 15, 14, 13, 12, 11, 10, 9, 8,
                                                    7, 6, 5, 4, 3, 2, 1, 0, 15, 14, 13, 12, 11, 10, 9, 8);
    const __m256i lowNibbles = _mm256_set1_epi8 (0x0F);
    const __m256i seven = _mm256_set1_epi64x (7);
    const __m256i one = _mm256_set1_epi64x (1);
    const __m256i lowDwords = _mm256_setr_epi32 (0, 2, 4, 6, 0, 0, 0, 0);
    const __m128 scale = _mm_set1_ps (fullScale);
    const auto fb = (long long) frameBits;
    const __m256i frameOffsets = _mm256_setr_epi64x (0, fb, 2 * fb, 3 * fb);

    __m256i fieldStart[(size_t) channels], fieldDrop[(size_t) channels], signAt[(size_t) channels];
    uint32_t offset = 0;
    for (int c = 0; c < channels; ++c)
    {
        fieldStart[c] = _mm256_set1_epi64x (offset);
        fieldDrop[c] = _mm256_set1_epi64x (64 - w[c]); // 64 for an empty field: the shift gives 0
        signAt[c] = _mm256_set1_epi64x (offset + w[c]);
        offset += w[c] + 1;
    }

    for (int f = 0; f < run; f += 4)
    {
        const int first = std::min (f, run - 4);

        // Four plain loads rather than a gather, which some processors run slowly.
        const uint64_t at = bitPosition + (uint64_t) first * frameBits;
        __m256i bits = _mm256_setr_epi64x ((long long) ZQPackedFormat::load64 (stream + (at >> 3)),
                                           (long long) ZQPackedFormat::load64 (stream + ((at + frameBits) >> 3)),
                                           (long long) ZQPackedFormat::load64 (stream + ((at + 2 * frameBits) >> 3)),
                                           (long long) ZQPackedFormat::load64 (stream + ((at + 3 * frameBits) >> 3)));
        bits = _mm256_srlv_epi64 (bits, _mm256_and_si256 (_mm256_add_epi64 (_mm256_set1_epi64x ((long long) at), frameOffsets), seven));

        const __m256i low = _mm256_and_si256 (bits, lowNibbles);
        const __m256i high = _mm256_and_si256 (_mm256_srli_epi16 (bits, 4), lowNibbles);
        __m256i reversed = _mm256_or_si256 (_mm256_slli_epi16 (_mm256_shuffle_epi8 (nibbleReversed, low), 4),
                                            _mm256_shuffle_epi8 (nibbleReversed, high));
        reversed = _mm256_shuffle_epi8 (reversed, bytesReversed);

        for (int c = 0; c < channels; ++c)
        {
            const __m256i magnitude = _mm256_srlv_epi64 (_mm256_sllv_epi64 (reversed, fieldStart[c]), fieldDrop[c]);
            const __m256i negative = _mm256_sub_epi64 (_mm256_setzero_si256(), _mm256_and_si256 (_mm256_srlv_epi64 (bits, signAt[c]), one));
            const __m256i value = _mm256_sub_epi64 (_mm256_xor_si256 (magnitude, negative), negative);
            const __m128i packed = _mm256_castsi256_si128 (_mm256_permutevar8x32_epi32 (value, lowDwords));
            _mm_storeu_ps (out[c] + t + first, _mm_div_ps (_mm_cvtepi32_ps (packed), scale));
        }
    }
}
#endif

// Decodes `count` frames into out[c][0 .. count - 1], divided by the full scale. Within a block the
// widths, and so the size of a frame, stay the same: the frames of a block are decoded in one run
// without the per-frame checks, and when a whole frame fits the bits of one read, one read serves
// all of its channels. The ring is not touched.
template <int channels>
ZQ_ALWAYS_INLINE void decodeRun (ZQSampleDecoder& d, float* const* out, int count) noexcept
{
    const uint8_t* const stream = d.stream;
    uint64_t bitPosition = d.bitPosition;
    int32_t blockCounter = d.blockCounter;
    int32_t left = d.framesLeftInBlock;
    const float fullScale = d.fullScale;
    int t = 0;

    while (t < count)
    {
        if (left == 0)
        {
            d.bitPosition = bitPosition;
            readWidths (d);
            bitPosition = d.bitPosition;
            left = d.framesPerBlock;
        }

        // The stream starts over when the frame counter reaches F (only then: a counter already
        // past it, which no render reaches, never wraps).
        const int32_t untilWrap = blockCounter < d.frameCount ? d.frameCount - blockCounter : left;
        const int run = std::min ({ count - t, (int) left, (int) untilWrap });

        uint32_t w[(size_t) channels];
        uint64_t frameBits = 0;
        for (int c = 0; c < channels; ++c)
        {
            w[c] = d.widths[c];
            frameBits += w[c] + 1;
        }

        if (frameBits <= 57)
        {
            int f = 0;
#if ZQ_AVX2_DECODER
            if (processorHasAvx2 && run >= 4)
            {
                decodeFourAtATime<channels> (stream, bitPosition, frameBits, w, fullScale, out, t, run);
                f = run;
                bitPosition += (uint64_t) run * frameBits;
            }
#endif
            for (; f < run; ++f)
            {
                uint64_t bits = bitsAt (stream, bitPosition);
                for (int c = 0; c < channels; ++c)
                {
                    const auto magnitude = (int32_t) magnitudeField (bits, w[c]);
                    const bool negative = ((bits >> w[c]) & 1) != 0;
                    bits >>= w[c] + 1;
                    out[c][t + f] = (float) (negative ? -magnitude : magnitude) / fullScale;
                }
                bitPosition += frameBits;
            }
        }
        else
        {
            for (int f = 0; f < run; ++f)
            {
                for (int c = 0; c < channels; ++c)
                {
                    const uint64_t bits = bitsAt (stream, bitPosition);
                    const auto magnitude = (int32_t) magnitudeField (bits, w[c]);
                    const bool negative = ((bits >> w[c]) & 1) != 0;
                    bitPosition += w[c] + 1;
                    out[c][t + f] = (float) (negative ? -magnitude : magnitude) / fullScale;
                }
            }
        }

        t += run;
        left -= run;
        blockCounter += run;

        if (blockCounter == d.frameCount)
        {
            bitPosition = 0;
            blockCounter = 0;
            left = 0;
        }
    }

    d.bitPosition = bitPosition;
    d.blockCounter = blockCounter;
    d.framesLeftInBlock = left;
}

//==============================================================================
// base^exponent as 2^(exponent log2 base), with polynomials that the compiler can run on several
// samples at once. Relative error a few parts in ten million for the exponents a hit uses.

inline float bitsToFloat (uint32_t b) noexcept
{
    float f;
    std::memcpy (&f, &b, sizeof (f));
    return f;
}

inline uint32_t floatToBits (float f) noexcept
{
    uint32_t b;
    std::memcpy (&b, &f, sizeof (b));
    return b;
}

// Choices are made with bit masks rather than comparisons of floats: the compiler may not run
// float comparisons on several samples at once while floating-point exceptions are kept exact.
inline uint32_t maskIf (bool condition) noexcept { return (uint32_t) -(int32_t) condition; }

inline float select (uint32_t mask, float ifSet, float ifClear) noexcept
{
    return bitsToFloat ((floatToBits (ifSet) & mask) | (floatToBits (ifClear) & ~mask));
}

// All ones for a negative number (or -0).
inline uint32_t signMask (float x) noexcept { return (uint32_t) ((int32_t) floatToBits (x) >> 31); }

// log2 of a positive normal float.
inline float log2Positive (float x) noexcept
{
    const uint32_t bits = floatToBits (x);
    uint32_t mantissa = (bits & 0x007FFFFFu) | 0x3F800000u; // 1 <= m < 2

    // Centre the mantissa on 1 (halve it above the square root of 2) so that the series converges fast.
    const uint32_t high = maskIf (mantissa > 0x3FB504F3u);
    mantissa -= high & 0x00800000u;
    const auto exponent = (float) ((int32_t) ((bits >> 23) & 0xFF) - 127 + (int32_t) (high & 1u));
    const float m = bitsToFloat (mantissa);

    // log2 m = 2 / ln 2 x atanh s, s = (m - 1) / (m + 1), |s| < 0.172.
    const float s = (m - 1.0f) / (m + 1.0f);
    const float s2 = s * s;
    const float series = 2.8853900817779268f
                         + s2 * (0.9617966939259756f + s2 * (0.5770780163555854f + s2 * 0.41219858311113244f));
    return exponent + s * series;
}

// 2^y for -7000 < y <= 0; 0 below the normal range.
inline float exp2NonPositive (float y) noexcept
{
    const int32_t n = -(int32_t) (0.5f - y); // nearest integer
    const float f = y - (float) n;           // -0.5 .. 0.5
    const float p = 1.0f + f * (0.6931471805599453f + f * (0.2402265069591007f + f * (0.05550410866482158f
                        + f * (0.009618129107628477f + f * (0.0013333558146428443f + f * 0.00015403530393381608f)))));
    const int32_t limited = std::max (n, (int32_t) -126);
    const float result = p * bitsToFloat ((uint32_t) (limited + 127) << 23);
    return bitsToFloat (floatToBits (result) & ~maskIf (n < -126));
}

// base^exponent for 0 <= base <= 1 and 0 <= exponent <= 64; atZero is the value at base 0
// (1 for exponent 0, else 0).
inline float powerOfUnit (float base, float exponent, float atZero) noexcept
{
    const uint32_t bits = floatToBits (base);
    const float safe = select (maskIf (bits < 0x0DA24260u), 1.0e-30f, base); // integer compare of non-negative floats
    const float raised = exp2NonPositive (exponent * log2Positive (safe));
    return select (maskIf (bits == 0), atZero, raised);
}

constexpr int chunkSize = 64;

// What the first, sequential pass of a chunk leaves for the second: per output sample the read
// position and the two newest frames of each channel.
struct Chunk
{
    float older[2][chunkSize];
    float newer[2][chunkSize];
    double positions[chunkSize];
};

// Advances the read position sample by sample, decoding frames as it goes, until `limit` samples are
// walked or the hit reaches its end (then `ended` is set and the last sample is included).
template <int channels>
int walkFrameByFrame (ZQSampleDecoder& d, double& position, double step, double endPosition, int limit, Chunk& out,
          bool& ended) noexcept
{
    int count = 0;
    const float* newest = d.ring + ((d.ringIndex + 3) & 3) * channels;
    const float* previous = d.ring + ((d.ringIndex + 2) & 3) * channels;

    while (count < limit)
    {
        position += step;
        const auto k = (int64_t) (float) position; // positions are positive: truncation is the floor

        if (d.decodedFrames <= k)
        {
            do
                decode<channels> (d);
            while (d.decodedFrames <= k);

            newest = d.ring + ((d.ringIndex + 3) & 3) * channels;
            previous = d.ring + ((d.ringIndex + 2) & 3) * channels;
        }

        for (int c = 0; c < channels; ++c)
        {
            out.older[c][count] = previous[c];
            out.newer[c][count] = newest[c];
        }
        out.positions[count] = position;
        ++count;

        if (position >= endPosition)
        {
            ended = true;
            break;
        }
    }

    return count;
}

// Frames one chunk may decode in a batch: a chunk advances at most chunkSize x the largest step,
// plus what single-precision rounding of very late positions adds.
constexpr int batchCapacity = 1024;

// The same walk in three loops: the read positions first (the only chain from one sample to the
// next), then every frame they reach decoded in one batch, then each sample's two frames looked up.
// After sample j the newest decoded frame is frame max (k_j, first - 1), where k_j is the sample's
// frame and `first` the first frame of the batch (positions only grow), and the frame before it
// is its predecessor, or the ring's older value at the batch start.
template <int channels>
int walk (ZQSampleDecoder& d, double& position, double step, double endPosition, int limit, Chunk& out,
          bool& ended) noexcept
{
    int64_t frameOf[chunkSize];
    double p = position;
    int count = 0;
    bool reachedEnd = false;

    while (count < limit)
    {
        p += step;
        frameOf[count] = (int64_t) (float) p; // positions are positive: truncation is the floor
        out.positions[count] = p;
        ++count;

        if (p >= endPosition)
        {
            reachedEnd = true;
            break;
        }
    }

    const int64_t first = d.decodedFrames;
    const int64_t needed = std::max<int64_t> (frameOf[count - 1] + 1 - first, 0);

    if (needed > batchCapacity)
        return walkFrameByFrame<channels> (d, position, step, endPosition, limit, out, ended);

    // frames[c][0] and [1] are the ring's two newest frames; decoded frame first + t goes to t + 2.
    float frames[(size_t) channels][(size_t) batchCapacity + 2];
    float* targets[(size_t) channels];
    const float* const newest = d.ring + ((d.ringIndex + 3) & 3) * channels;
    const float* const previous = d.ring + ((d.ringIndex + 2) & 3) * channels;
    for (int c = 0; c < channels; ++c)
    {
        frames[c][0] = previous[c];
        frames[c][1] = newest[c];
        targets[c] = frames[c] + 2;
    }

    if (needed > 0)
    {
        const auto n = (int) needed;
        decodeRun<channels> (d, targets, n);

        // Of the ring only the two newest frames are read again, by the next walk of either kind:
        // the two older slots are left as they are.
        float* const newestSlot = d.ring + ((d.ringIndex + n - 1) & 3) * channels;
        float* const previousSlot = d.ring + ((d.ringIndex + n - 2) & 3) * channels;
        for (int c = 0; c < channels; ++c)
        {
            previousSlot[c] = frames[c][n];
            newestSlot[c] = frames[c][n + 1];
        }

        d.ringIndex = (d.ringIndex + n) & 3;
        d.decodedFrames += n;
    }

    for (int j = 0; j < count; ++j)
    {
        const auto r = (int) (std::max (frameOf[j] - first, (int64_t) -1) + 2);
        for (int c = 0; c < channels; ++c)
        {
            out.older[c][j] = frames[c][r - 1];
            out.newer[c][j] = frames[c][r];
        }
    }

    position = p;
    ended = reachedEnd;
    return count;
}

// On x86-64 Linux the second pass is also built for AVX2 and AVX-512 and the widest one is taken
// where the processor has it (the operations and their order are the same, so are the results).
// (Not under ThreadSanitizer, whose runtime is not ready when the choice is made at load time.)
#if defined(__has_feature)
 #if __has_feature(thread_sanitizer)
  #define ZQ_THREAD_SANITIZER 1
 #endif
#endif
#if defined(__SANITIZE_THREAD__)
 #define ZQ_THREAD_SANITIZER 1
#endif

#if defined(__x86_64__) && defined(__linux__) && (defined(__GNUC__) || defined(__clang__)) \
    && ! defined(ZQ_THREAD_SANITIZER)
 #define ZQ_VECTOR_CLONES __attribute__ ((target_clones ("avx512f", "avx2", "default")))
#else
 #define ZQ_VECTOR_CLONES
#endif

// The second pass: interpolate the walked frames, shape them with the envelope and add them,
// panned, into the mix and the sends. The buffers never overlap the chunk or each other, so the
// loops need no run-time overlap checks; they stay apart, which the AVX-512 build runs faster than
// one loop doing all of it.
ZQ_VECTOR_CLONES
void shapeAndMix (const Chunk& __restrict chunk, int count, bool stereo, const ZQSamplerVoice& voice, float panLeft,
                  float panRight, ZQSampleFrame* __restrict mix, float* __restrict sendLeft,
                  float* __restrict sendRight) noexcept
{
    // Copies, so that the stores into the buffers cannot be taken to change them.
    const auto onset = (double) voice.sample->onset;
    const float invOnset = voice.invOnset, invTail = voice.invTail, exponent = voice.exponent;
    const float gain = voice.gain, send = voice.send;

    float values[2][chunkSize];
    float positions[chunkSize];
    float fractions[chunkSize];
    float fromOnset[chunkSize];
    float env[chunkSize];

    // Read positions are positive, so truncation is the floor of the single-precision position.
    for (int j = 0; j < count; ++j)
    {
        const double p = chunk.positions[j];
        const auto fp = (float) p;
        positions[j] = fp;
        fractions[j] = (float) (p - (double) (int32_t) fp);
        fromOnset[j] = (float) (p - onset);
    }

    for (int c = 0; c < (stereo ? 2 : 1); ++c)
        for (int j = 0; j < count; ++j)
        {
            const float f = fractions[j];
            values[c][j] = chunk.older[c][j] * (1.0f - f) + chunk.newer[c][j] * f;
        }

    // A mono sample feeds both sides.
    const float* right = stereo ? values[1] : values[0];

    for (int j = 0; j < count; ++j)
    {
        const float x = fromOnset[j];
        const float base = select (signMask (x), positions[j] * invOnset, 1.0f - x * invTail);
        env[j] = bitsToFloat (floatToBits (base) & ~signMask (base)); // negative: 0
    }

    if (exponent != 1.0f)
    {
        const float atZero = exponent > 0.0f ? 0.0f : 1.0f;
        for (int j = 0; j < count; ++j)
            env[j] = powerOfUnit (env[j], exponent, atZero);
    }

    for (int j = 0; j < count; ++j)
    {
        const float l = panLeft * (values[0][j] * env[j]) * gain;
        const float r = panRight * (right[j] * env[j]) * gain;
        mix[j].left += l;
        mix[j].right += r;
        sendLeft[j] += send * l;
        sendRight[j] += send * r;
    }
}
} // namespace

//==============================================================================
void ZQSampleDecoder::reset (const ZQSample& sample) noexcept
{
    stream = sample.stream();
    bitPosition = 0;
    blockCounter = 0;
    framesLeftInBlock = 0;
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
    decode (*this);
}

void ZQSampleDecoder::decodeFrames (int count, float* const* out) noexcept
{
    if (count <= 0)
        return;

    if (channels == 2)
        decodeRun<2> (*this, out, count);
    else
        decodeRun<1> (*this, out, count);

    // The ring keeps the newest frames, as if each had passed through it.
    const int kept = std::min (count, 4);
    for (int t = count - kept; t < count; ++t)
    {
        float* slot = ring + ((ringIndex + t) & 3) * channels;
        for (int c = 0; c < channels; ++c)
            slot[c] = out[c][t];
    }

    ringIndex = (ringIndex + count) & 3;
    decodedFrames += count;
}

void ZQSampleDecoder::skipFrames (uint32_t k) noexcept
{
    // Within a block every frame has the same size, so whole runs of frames are stepped over at once.
    uint64_t remaining = k;

    while (remaining > 0)
    {
        const int32_t phase = blockCounter % framesPerBlock;

        if (phase == 0)
            readWidths (*this);

        uint64_t bitsPerFrame = 0;
        for (int c = 0; c < channels; ++c)
            bitsPerFrame += widths[c] + 1;

        const uint64_t run = std::min<uint64_t> (remaining, (uint64_t) (framesPerBlock - phase));
        bitPosition += run * bitsPerFrame;
        blockCounter += (int32_t) run;
        remaining -= run;
    }

    framesLeftInBlock = (framesPerBlock - blockCounter % framesPerBlock) % framesPerBlock;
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
    invOnset = s.onset > 0 ? 1.0f / (float) s.onset : 0.0f;
    invTail = 1.0f / (float) (s.frames - (int32_t) s.onset);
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

float ZQSamplerVoice::power (float base, float exp) noexcept
{
    return powerOfUnit (base, exp, exp > 0.0f ? 0.0f : 1.0f);
}

float ZQSamplerVoice::envelope (double pos, uint32_t onset, int32_t frames, float exp) noexcept
{
    const auto x = (float) (pos - (double) onset);
    const float invOnset = onset > 0 ? 1.0f / (float) onset : 0.0f;
    const float invTail = 1.0f / (float) (frames - (int32_t) onset);

    // Past the end of the sample (only at steps of 2 or more) the fall would turn negative.
    const float base = std::max (x < 0.0f ? (float) pos * invOnset : 1.0f - x * invTail, 0.0f);
    return exp == 1.0f ? base : power (base, exp);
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
    const double stepD = (double) step;

    // Per chunk: first walk the sample (the decoder is sequential), then interpolate, shape and mix
    // the chunk in loops without dependencies from one sample to the next.
    Chunk chunk;

    while (i < numSamples)
    {
        const int limit = std::min (chunkSize, numSamples - i);
        bool ended = false;
        const int count = stereo ? walk<2> (decoder, position, stepD, endPosition, limit, chunk, ended)
                                 : walk<1> (decoder, position, stepD, endPosition, limit, chunk, ended);

        shapeAndMix (chunk, count, stereo, *this, panLeft, panRight, mix + i, sendLeft + i, sendRight + i);
        i += count;

        if (ended)
        {
            stop();
            return;
        }
    }
}
