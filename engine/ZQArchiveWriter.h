// Our own writer of instrument archives: encodes integer sample frames into packed sample entries,
// makes metadata entries, and lays entries out as a ".qga" archive (see ZQUnarchiver.h and
// ZQSample.h for the formats). Used by the sound-set generator and by the tests; never by the
// plug-in at run time.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace juce
{
class File;
}

namespace ZQArchiveWriter
{
// Encodes `frames` interleaved frames of `channels` signed values (each |value| < 2^bitDepth and
// below 2^31) into a packed sample entry: header and bit stream. Each block of framesPerBlock
// frames gets, per channel, the smallest width that holds the block's largest magnitude.
// Returns an empty vector when the arguments cannot be encoded (channels outside 1..2,
// framesPerBlock outside 1..65535, bitDepth outside 2..32, a magnitude too wide for the bit depth).
std::vector<uint8_t> encodePackedSample (const int32_t* interleaved, uint32_t frames, int channels,
                                         int framesPerBlock, int bitDepth);

// As above, but the widths are given per block and channel (blocks x channels, in block order)
// instead of being computed; each must hold the magnitudes of its block. Lets tests write any width.
std::vector<uint8_t> encodePackedSampleWithWidths (const int32_t* interleaved, uint32_t frames, int channels,
                                                   int framesPerBlock, int bitDepth,
                                                   const std::vector<uint8_t>& widths);

// A metadata entry with the onset in frames at 44.1 kHz.
std::vector<uint8_t> makeMetadataEntry (uint32_t onsetFrames, uint32_t frames);

// Collects named entries and writes them as an archive.
class ArchiveBuilder
{
public:
    // Names must be 1..63 bytes.
    bool add (const std::string& name, std::vector<uint8_t> bytes);

    size_t getNumEntries() const noexcept { return entries.size(); }

    // The whole archive; entries are laid out in the order they were added.
    std::vector<uint8_t> build() const;

    // Writes the archive to a temporary file beside `target` and renames it over the target.
    bool writeTo (const juce::File& target) const;

private:
    struct Entry
    {
        std::string name;
        std::vector<uint8_t> bytes;
    };
    std::vector<Entry> entries;
};

// Appends to a byte vector as a little-endian bit stream whose fields are written most significant
// bit first (the order of the packed sample stream).
class BitWriter
{
public:
    // Appends from the current end of target on.
    explicit BitWriter (std::vector<uint8_t>& target) : out (target), startByte (target.size()) {}

    void write (uint32_t value, uint32_t count);
    uint64_t getBitCount() const noexcept { return bitCount; }

private:
    std::vector<uint8_t>& out;
    size_t startByte = 0;
    uint64_t bitCount = 0;
};
} // namespace ZQArchiveWriter
