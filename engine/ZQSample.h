// One registered sampled variation of an instrument, and the format of its packed frames.
// A ZQSample points into the bytes of a loaded instrument archive; it is made once, at start-up, by
// the instrument registration after the entry has been checked, and is shared by all twelve samplers.
#pragma once

#include <cstdint>
#include <cstring>

// Layout of a packed sample entry (".qpk") inside an instrument archive, little-endian:
//   0  8 bytes  not read by the player (our writer puts a tag and the sample rate there)
//   8  u32      frame count F
//  12  u16      frames per block B (widths are sent before every B-th frame)
//  14  u8       channel count C (the player takes 1 or 2)
//  15  u8       bit depth D of the sampled values (full scale is 2^(D-1) - 1)
//  16  ...      bit stream
// Stream bit k is bit (k mod 8), counting from the least significant, of byte (k div 8). Before every
// frame whose index is a multiple of B come C five-bit widths; each frame then holds, per channel,
// `width` magnitude bits and one sign bit (1 = negative). Multi-bit fields are read most significant
// bit first.
namespace ZQPackedFormat
{
    constexpr uint32_t headerSize = 16;
    constexpr uint32_t frameCountOffset = 8;
    constexpr uint32_t framesPerBlockOffset = 12;
    constexpr uint32_t channelCountOffset = 14;
    constexpr uint32_t bitDepthOffset = 15;

    constexpr uint32_t widthBits = 5;
    constexpr uint32_t maxWidth = 31;
    constexpr uint32_t minBitDepth = 2;  // full scale at least 1
    constexpr uint32_t maxBitDepth = 32; // widths are at most 31 bits anyway
    constexpr uint32_t maxChannels = 2;
    constexpr uint32_t maxFrames = 1u << 30;

    // The decoder reads the stream eight bytes at a time: whoever owns the bytes of an entry keeps at
    // least this many readable bytes after the last byte of its stream.
    constexpr uint32_t readPadding = 8;

    // Metadata entry (".qpm"): the u32 at offset 4 is the onset in frames at 44.1 kHz.
    constexpr uint32_t metadataOnsetOffset = 4;
    constexpr uint32_t metadataMinSize = 8;

    // The rate every packed sample and onset is stored at.
    constexpr double nativeSampleRate = 44100.0;

    // Eight stream bytes from p as a little-endian word (see readPadding).
    inline uint64_t load64 (const uint8_t* p) noexcept
    {
        uint64_t v;
        std::memcpy (&v, p, sizeof (v));
#if defined(__BYTE_ORDER__) && __BYTE_ORDER__ == __ORDER_BIG_ENDIAN__
        v = __builtin_bswap64 (v);
#endif
        return v;
    }

    // The stream from bit `position` on: bit 0 of the result is the next bit to read. At least 57
    // bits are valid, enough for a 31-bit magnitude and its sign.
    inline uint64_t bitsAt (const uint8_t* stream, uint64_t position) noexcept
    {
        return load64 (stream + (position >> 3)) >> (position & 7);
    }

    constexpr uint32_t reverseBits32 (uint32_t v) noexcept
    {
        v = ((v >> 1) & 0x55555555u) | ((v & 0x55555555u) << 1);
        v = ((v >> 2) & 0x33333333u) | ((v & 0x33333333u) << 2);
        v = ((v >> 4) & 0x0F0F0F0Fu) | ((v & 0x0F0F0F0Fu) << 4);
        v = ((v >> 8) & 0x00FF00FFu) | ((v & 0x00FF00FFu) << 8);
        return (v >> 16) | (v << 16);
    }

    // Fields are stored most significant bit first while the stream runs from the least significant
    // bit of each byte, so the low `count` bits of the word hold the field in reverse order.
    inline uint32_t takeMsbFirst (uint64_t bits, uint32_t count) noexcept
    {
        if (count == 0)
            return 0;
        return reverseBits32 ((uint32_t) (bits & ((uint64_t { 1 } << count) - 1))) >> (32 - count);
    }
}

struct ZQSample
{
    const uint8_t* entry = nullptr; // the packed entry's header; the archive owns the bytes
    int32_t frames = 0;             // F, 3 to 2^30
    uint32_t channels = 0;          // 1 or 2
    uint32_t onset = 0;             // frames from the start to the attack, below frames - 2

    // Copied from the header when the entry was checked, so a trigger reads no header bytes.
    uint32_t framesPerBlock = 0;    // B, at least 1
    uint32_t bitDepth = 0;          // D, 2 to 32

    const uint8_t* stream() const noexcept { return entry + ZQPackedFormat::headerSize; }
};
