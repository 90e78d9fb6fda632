/*
 * Packs interleaved integer samples into a block format and bundles named byte entries into one
 * archive file. encodePackedSample finds, for each block and channel, the bit width of the largest
 * magnitude and hands those widths to encodePackedSampleWithWidths, which builds the header and
 * then, per block, writes the channel widths followed by every sample as magnitude bits plus one
 * sign bit. BitWriter is built on the header's vector and grows it as bits arrive. ArchiveBuilder
 * gathers entries with add; build lays out the header, name table, offset table and data; writeTo
 * writes that image through a temporary file that replaces the target only after every check
 * passes.
 */
#include "ZQArchiveWriter.h"

#include "LittleEndian.h"
#include "ZQSample.h"
#include "ZQUnarchiver.h"

#include <juce_core/juce_core.h>

#include <algorithm>
#include <cstdlib>

namespace ZQArchiveWriter
{
namespace
{
void putU32 (std::vector<uint8_t>& out, size_t at, uint32_t v)
{
    LittleEndian::writeU32 (out.data() + at, v);
}

// Count of significant bits: 0 gives 0, 5 (binary 101) gives 3, and any negative-derived magnitude
// up to 2147483648 gives at most 32.
uint32_t bitLength (uint32_t magnitude)
{
    uint32_t bits = 0;
    while (magnitude != 0)
    {
        ++bits;
        magnitude >>= 1;
    }
    return bits;
}

// Negation goes through int64 so INT32_MIN yields 2147483648 instead of overflowing.
uint32_t magnitudeOf (int32_t v) { return v < 0 ? (uint32_t) (-(int64_t) v) : (uint32_t) v; }

// framesPerBlock stops at 65535 because makeHeader stores it in two bytes.
bool argumentsValid (uint32_t frames, int channels, int framesPerBlock, int bitDepth)
{
    return frames > 0 && channels >= 1 && channels <= (int) ZQPackedFormat::maxChannels && framesPerBlock >= 1
        && framesPerBlock <= 65535 && bitDepth >= (int) ZQPackedFormat::minBitDepth
        && bitDepth <= (int) ZQPackedFormat::maxBitDepth;
}

// Header fields not set here stay zero from the vector's initialisation.
std::vector<uint8_t> makeHeader (uint32_t frames, int channels, int framesPerBlock, int bitDepth)
{
    std::vector<uint8_t> out (ZQPackedFormat::headerSize, 0);
    out[0] = 'z';
    out[1] = 'q';
    out[2] = 'p';
    out[3] = 'k';
    putU32 (out, 4, (uint32_t) ZQPackedFormat::nativeSampleRate);
    putU32 (out, ZQPackedFormat::frameCountOffset, frames);
    out[ZQPackedFormat::framesPerBlockOffset] = (uint8_t) framesPerBlock;
    out[ZQPackedFormat::framesPerBlockOffset + 1] = (uint8_t) (framesPerBlock >> 8);
    out[ZQPackedFormat::channelCountOffset] = (uint8_t) channels;
    out[ZQPackedFormat::bitDepthOffset] = (uint8_t) bitDepth;
    return out;
}
} // namespace

void BitWriter::write (uint32_t value, uint32_t count)
{
    if (count == 0)
        return;

    // Bit 0 of `bits` is the first stream bit: the field's most significant bit.
    uint32_t bits = ZQPackedFormat::takeMsbFirst (value, count);
    // The vector is grown zero-filled before the loop, since each byte is OR-ed into; e.g.
    // bitCount 5 and count 10 give end 15, so two bytes past startByte must exist.
    const uint64_t end = bitCount + count;
    const auto needed = (size_t) (startByte + (end + 7) / 8);
    if (out.size() < needed)
        out.resize (needed, 0);

    // Each pass fills what is left of the current byte: with bitCount 5 and count 10, 3 bits land
    // in bits 5..7 of one byte and the remaining 7 in the next.
    while (count > 0)
    {
        const auto shift = (uint32_t) (bitCount & 7);
        const uint32_t take = std::min (8 - shift, count);
        out[(size_t) (startByte + (bitCount >> 3))] |= (uint8_t) ((bits & ((1u << take) - 1)) << shift);
        bits = take < 32 ? bits >> take : 0;
        bitCount += take;
        count -= take;
    }
}

std::vector<uint8_t> encodePackedSampleWithWidths (const int32_t* interleaved, uint32_t frames, int channels,
                                                   int framesPerBlock, int bitDepth,
                                                   const std::vector<uint8_t>& widths)
{
    if (interleaved == nullptr || ! argumentsValid (frames, channels, framesPerBlock, bitDepth))
        return {};

    // Ceiling division: 1000 frames at 256 per block give 4 blocks, the last holding 232 frames.
    const uint64_t numBlocks = (frames + (uint64_t) framesPerBlock - 1) / (uint64_t) framesPerBlock;
    // One width per block and channel, block-major, exactly as encodePackedSample builds them.
    if (widths.size() != numBlocks * (uint64_t) channels)
        return {};

    const uint32_t widthLimit = std::min ((uint32_t) bitDepth, ZQPackedFormat::maxWidth);

    auto out = makeHeader (frames, channels, framesPerBlock, bitDepth);
    BitWriter bits (out);

    for (uint64_t block = 0; block < numBlocks; ++block)
    {
        const uint8_t* blockWidths = widths.data() + block * (uint64_t) channels;

        // All of a block's widths are checked before any is written, and one bad width rejects the
        // whole encode with an empty result.
        for (int c = 0; c < channels; ++c)
            if (blockWidths[c] > widthLimit)
                return {};

        for (int c = 0; c < channels; ++c)
            bits.write (blockWidths[c], ZQPackedFormat::widthBits);

        const uint64_t first = block * (uint64_t) framesPerBlock;
        const uint64_t last = std::min<uint64_t> (first + (uint64_t) framesPerBlock, frames);

        for (uint64_t f = first; f < last; ++f)
        {
            for (int c = 0; c < channels; ++c)
            {
                const int32_t v = interleaved[f * (uint64_t) channels + (uint64_t) c];
                const uint32_t m = magnitudeOf (v);

                // A sample wider than its block's width empties the result; a width of 0 admits
                // only zeros, which then cost just the sign bit.
                if (bitLength (m) > blockWidths[c])
                    return {};

                bits.write (m, blockWidths[c]);
                bits.write (v < 0 ? 1u : 0u, 1);
            }
        }
    }

    return out;
}

std::vector<uint8_t> encodePackedSample (const int32_t* interleaved, uint32_t frames, int channels,
                                         int framesPerBlock, int bitDepth)
{
    if (interleaved == nullptr || ! argumentsValid (frames, channels, framesPerBlock, bitDepth))
        return {};

    const uint64_t numBlocks = (frames + (uint64_t) framesPerBlock - 1) / (uint64_t) framesPerBlock;
    // Widths start at 0 and only grow to the largest bit length seen; the cap at 255 only keeps
    // the value in a byte, and widths over the limit are then refused by the call below.
    std::vector<uint8_t> widths ((size_t) (numBlocks * (uint64_t) channels), 0);

    for (uint64_t f = 0; f < frames; ++f)
    {
        const uint64_t block = f / (uint64_t) framesPerBlock;

        for (int c = 0; c < channels; ++c)
        {
            const auto w = bitLength (magnitudeOf (interleaved[f * (uint64_t) channels + (uint64_t) c]));
            auto& slot = widths[(size_t) (block * (uint64_t) channels + (uint64_t) c)];
            if (w > slot)
                slot = (uint8_t) std::min<uint32_t> (w, 255);
        }
    }

    return encodePackedSampleWithWidths (interleaved, frames, channels, framesPerBlock, bitDepth, widths);
}

std::vector<uint8_t> makeMetadataEntry (uint32_t onsetFrames, uint32_t frames)
{
    std::vector<uint8_t> out (16, 0);
    out[0] = 'z';
    out[1] = 'q';
    out[2] = 'p';
    out[3] = 'm';
    putU32 (out, ZQPackedFormat::metadataOnsetOffset, onsetFrames);
    putU32 (out, 8, frames);
    putU32 (out, 12, (uint32_t) ZQPackedFormat::nativeSampleRate);
    return out;
}

//==============================================================================
bool ArchiveBuilder::add (const std::string& name, std::vector<uint8_t> bytes)
{
    // The name must leave room for a terminator in its fixed field, and an embedded NUL would cut
    // it short when read back.
    if (name.empty() || name.size() >= ZQUnarchiver::nameFieldSize || name.find ('\0') != std::string::npos)
        return false;

    entries.push_back ({ name, std::move (bytes) });
    return true;
}

std::vector<uint8_t> ArchiveBuilder::build() const
{
    const uint64_t n = entries.size();
    // Layout: archive header, n name fields, n offset fields, then every entry's bytes back to
    // back in the order they were added.
    uint64_t total = ZQUnarchiver::archiveHeaderSize + n * (ZQUnarchiver::nameFieldSize + ZQUnarchiver::offsetFieldSize);
    for (const auto& e : entries)
        total += e.bytes.size();

    // An empty result signals failure, which writeTo relies on.
    if (total > ZQUnarchiver::maxArchiveSize)
        return {};

    std::vector<uint8_t> out ((size_t) total, 0);
    putU32 (out, 0, ZQUnarchiver::magic);
    putU32 (out, 4, (uint32_t) n);

    size_t dataOffset = (size_t) (ZQUnarchiver::archiveHeaderSize + n * (ZQUnarchiver::nameFieldSize + ZQUnarchiver::offsetFieldSize));

    for (size_t i = 0; i < entries.size(); ++i)
    {
        const auto& e = entries[i];
        // Names are copied without a terminator; the rest of the field stays zero from the
        // vector's initialisation.
        std::copy (e.name.begin(), e.name.end(), out.begin() + (ptrdiff_t) (ZQUnarchiver::archiveHeaderSize + i * ZQUnarchiver::nameFieldSize));
        putU32 (out, (size_t) (ZQUnarchiver::archiveHeaderSize + n * ZQUnarchiver::nameFieldSize + i * ZQUnarchiver::offsetFieldSize),
                (uint32_t) dataOffset);
        std::copy (e.bytes.begin(), e.bytes.end(), out.begin() + (ptrdiff_t) dataOffset);
        dataOffset += e.bytes.size();
    }

    return out;
}

bool ArchiveBuilder::writeTo (const juce::File& target) const
{
    const auto bytes = build();
    if (bytes.empty())
        return false;

    if (! target.getParentDirectory().createDirectory())
        return false;

    // The target is left untouched until overwriteTargetFileWithTemporary; the inner scope closes
    // the stream before its size is checked.
    juce::TemporaryFile temp (target);
    {
        juce::FileOutputStream stream (temp.getFile());
        if (! stream.openedOk())
            return false;

        if (! stream.write (bytes.data(), bytes.size()))
            return false;

        stream.flush();
        if (stream.getStatus().failed())
            return false;
    }

    // Re-reads the size on disk so a short write is caught before the target is replaced.
    if (temp.getFile().getSize() != (juce::int64) bytes.size())
        return false;

    return temp.overwriteTargetFileWithTemporary();
}
} // namespace ZQArchiveWriter
