// Small archives for the archive, registry and sampler tests: packed entries made with our writer,
// a plain bit-by-bit reference reading of the packed stream, and whole instruments of tiny samples.
#pragma once

#include "InstrumentRegistry.h"
#include "ZQArchiveWriter.h"
#include "ZQUnarchiver.h"

#include <cmath>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

namespace archive_fixtures
{
struct Rng
{
    uint64_t state;
    explicit Rng (uint64_t seed) : state (seed * 0x9E3779B97F4A7C15ull + 1) {}

    uint32_t next()
    {
        state ^= state << 13;
        state ^= state >> 7;
        state ^= state << 17;
        return (uint32_t) (state >> 11);
    }

    // Uniform in [0, n).
    uint32_t below (uint32_t n) { return n == 0 ? 0 : next() % n; }
};

inline void putU32 (std::vector<uint8_t>& bytes, size_t at, uint32_t v)
{
    for (int i = 0; i < 4; ++i)
        bytes[at + (size_t) i] = (uint8_t) (v >> (8 * i));
}

inline uint32_t getU32 (const std::vector<uint8_t>& bytes, size_t at)
{
    uint32_t v = 0;
    for (int i = 0; i < 4; ++i)
        v |= (uint32_t) bytes[at + (size_t) i] << (8 * i);
    return v;
}

// Values for a mono or stereo entry: a decaying wobble, so widths vary from block to block.
inline std::vector<int32_t> makeWave (uint32_t frames, int channels, int32_t peak, uint64_t seed = 1)
{
    Rng rng (seed);
    std::vector<int32_t> v ((size_t) frames * (size_t) channels);
    for (uint32_t f = 0; f < frames; ++f)
        for (int c = 0; c < channels; ++c)
        {
            const double decay = std::exp (-4.0 * f / (double) frames);
            const double s = std::sin (0.05 * f * (c + 1)) * 0.7 + ((double) rng.below (2001) / 1000.0 - 1.0) * 0.3;
            v[(size_t) f * (size_t) channels + (size_t) c] = (int32_t) std::lround (s * decay * peak);
        }
    return v;
}

inline std::vector<uint8_t> makeEntry (const std::vector<int32_t>& values, int channels, int framesPerBlock = 64,
                                       int bitDepth = 16)
{
    return ZQArchiveWriter::encodePackedSample (values.data(), (uint32_t) (values.size() / (size_t) channels), channels,
                                                framesPerBlock, bitDepth);
}

// The stream read one bit at a time, exactly as the format describes it, for comparison.
struct ReferenceReader
{
    const uint8_t* stream;
    uint64_t position = 0;

    uint32_t bit()
    {
        const uint32_t b = ((uint32_t) stream[position >> 3] >> (position & 7)) & 1u;
        ++position;
        return b;
    }

    uint32_t field (uint32_t count)
    {
        uint32_t v = 0;
        for (uint32_t i = 0; i < count; ++i)
            v = (v << 1) | bit();
        return v;
    }
};

// Every frame of a packed entry as signed integers (interleaved), read by the reference reader.
inline std::vector<int64_t> referenceDecode (const std::vector<uint8_t>& entry)
{
    const uint32_t frames = getU32 (entry, 8);
    const uint32_t block = (uint32_t) entry[12] | ((uint32_t) entry[13] << 8);
    const uint32_t channels = entry[14];
    ReferenceReader reader { entry.data() + 16 };
    uint32_t widths[2] {};
    std::vector<int64_t> out;

    for (uint32_t f = 0; f < frames; ++f)
    {
        if (f % block == 0)
            for (uint32_t c = 0; c < channels; ++c)
                widths[c] = reader.field (5);

        for (uint32_t c = 0; c < channels; ++c)
        {
            const int64_t m = reader.field (widths[c]);
            out.push_back (reader.bit() != 0 ? -m : m);
        }
    }
    return out;
}

inline float toValue (int64_t v, int bitDepth)
{
    const float fullScale = (float) std::ldexp (1.0, bitDepth - 1) - 1.0f;
    return (float) v / fullScale;
}

inline bool sameBits (float a, float b)
{
    uint32_t x, y;
    std::memcpy (&x, &a, 4);
    std::memcpy (&y, &b, 4);
    return x == y;
}

// A tiny playable sample pair (".qpk" and ".qpm") under a base name.
inline void addTinySample (ZQArchiveWriter::ArchiveBuilder& builder, const std::string& base, uint32_t frames = 8,
                           uint32_t onset = 2, int channels = 1, uint64_t seed = 1)
{
    builder.add (base + ".qpk", makeEntry (makeWave (frames, channels, 1000, seed), channels, 4));
    builder.add (base + ".qpm", ZQArchiveWriter::makeMetadataEntry (onset, frames));
}

// Every entry pair one installed instrument asks for, as tiny samples; `skip` names a base whose
// entries are left out ("" for none).
inline ZQArchiveWriter::ArchiveBuilder makeInstrumentBuilder (const InstrumentArchiveInfo& info)
{
    ZQArchiveWriter::ArchiveBuilder builder;
    uint64_t seed = 1;
    if (info.hasDX)
        for (int j = 1; j <= info.dxCount; ++j)
            addTinySample (builder, InstrumentRegistry::entryBaseName (info.prefix, 0, j), 8, 2, 1, seed++);
    for (int d = 8; d >= 1; --d)
        for (int j = 1; j <= info.variations; ++j)
            addTinySample (builder, InstrumentRegistry::entryBaseName (info.prefix, d, j), 8, 2, 1, seed++);
    return builder;
}

inline bool loadBytes (ZQUnarchiver& archive, const std::vector<uint8_t>& bytes)
{
    return archive.loadFromMemory (bytes.data(), bytes.size());
}
} // namespace archive_fixtures
