// One instrument archive held in memory: an owned copy of the ".qga" file and the checked view of
// its name and offset tables. Loading checks the header and the tables; every entry is checked again
// when a sample is made from it, so nothing is ever read outside the file's bytes.
//
// File layout, little-endian: u32 magic "zqar" (bytes "raqz"), u32 entry count N, 24 reserved
// bytes, N name fields of 64 bytes (a name of at most 63 bytes and a zero), N u32 entry offsets
// from the start of the file, then the entry data. No entry size is stored.
#pragma once

#include "ZQSample.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string_view>

namespace juce
{
class File;
}

class ZQUnarchiver
{
public:
    static constexpr uint32_t magic = 0x7a716172u; // 'zqar'
    static constexpr uint32_t archiveHeaderSize = 32;
    static constexpr uint32_t nameFieldSize = 64;
    static constexpr uint32_t offsetFieldSize = 4;
    // Archives are read whole into memory; anything larger than this is not one of ours.
    static constexpr uint64_t maxArchiveSize = 512u * 1024u * 1024u;

    // Why an entry pair could not be made into a playable sample.
    enum class SampleCheck
    {
        ok,
        missingEntry,     // no archive, or no entry of that exact name
        entryOutside,     // the entry's header (or the metadata's 8 bytes) does not lie inside the file
        badFormat,        // channel count, block size or bit depth the player cannot take
        badFrameCount,    // fewer than 3 frames, or more than 2^30 (over six hours)
        badOnset,         // the onset does not lie below the frame count minus 2
        badStream         // the bits of the frames run past the end of the file, or a width exceeds the bit depth
    };

    ZQUnarchiver() = default;
    ~ZQUnarchiver() = default;

    // Checks the bytes and keeps a copy. On a bad archive the record is left empty and false returned.
    bool loadFromMemory (const void* data, size_t numBytes);

    // Reads a regular file of at most maxArchiveSize bytes whole and loads it as above. When the file
    // is missing or cannot be read the record is untouched; when its content is bad it is left empty.
    bool loadFromFile (const juce::File& file);

    // Releases the copy; the record is empty afterwards.
    void reset() noexcept;

    bool isLoaded() const noexcept { return buffer != nullptr; }
    uint32_t getSize() const noexcept { return size; }
    uint32_t getNumEntries() const noexcept { return entryCount; }
    const uint8_t* getData() const noexcept { return buffer.get(); }

    // The name of entry i; empty when its field holds no terminating zero (such an entry is never found).
    std::string_view getEntryName (uint32_t index) const noexcept;

    // The stored offset of entry i (not checked against the file).
    uint32_t getEntryOffset (uint32_t index) const noexcept;

    // Index of the first entry whose name equals `name` exactly (case-sensitive), or -1.
    int64_t findEntry (std::string_view name) const noexcept;

    // Looks both entries up and checks everything playback relies on; fills `out` only when the
    // result is ok. The sample points into this archive's copy, which must outlive it.
    SampleCheck makeSample (std::string_view sampleName, std::string_view metadataName, ZQSample& out) const noexcept;

private:
    bool adopt (std::unique_ptr<uint8_t[]> bytes, uint64_t numBytes);
    SampleCheck checkEntry (uint32_t entryIndex, uint32_t metadataIndex, ZQSample& out) const noexcept;

    // The copy of the file, followed by ZQPackedFormat::readPadding zero bytes for the decoder.
    std::unique_ptr<uint8_t[]> buffer;
    uint32_t size = 0;
    uint32_t entryCount = 0;
    const uint8_t* names = nullptr;
    const uint8_t* offsets = nullptr;

    ZQUnarchiver (const ZQUnarchiver&) = delete;
    ZQUnarchiver& operator= (const ZQUnarchiver&) = delete;
};
