// A preset on disk: a 16-byte header ("rovQ", "mweR", a word of the writer, the total length) and
// the plug-in state written as a preset. Also the one rule that decides whether bytes are a preset,
// shared by the folder scan, loading, importing and the start-up.
#pragma once

#include <juce_core/juce_core.h>

#include <cstdint>

// Little-endian on disk; read and written field by field, never by casting.
struct PresetFileHeader
{
    static constexpr size_t size = 16;

    char magic[4];        // "rovQ"
    char magic2[4];       // "mweR"
    uint32_t headerWord;  // the writer's word; never examined by readers
    uint32_t totalLength; // file length in bytes, header included
};

static_assert (sizeof (PresetFileHeader) == PresetFileHeader::size);

namespace PresetFile
{
    inline constexpr size_t headerSize = PresetFileHeader::size;
    inline constexpr uint32_t defaultHeaderWord = 0x01000000;

    // No preset comes near this (a state with twelve busy patterns is well under a megabyte); the
    // cap only keeps a stray huge file from being read into memory.
    inline constexpr juce::int64 maxFileBytes = 32 * 1024 * 1024;

    // expectedRawSize value that accepts a headerless state of any size.
    inline constexpr int anyRawSize = -1;

    // True when the bytes begin with "rovQ", which claims a header.
    bool claimsHeader (const void* data, size_t size) noexcept;

    // The acceptance rule, decided from the total size and the first bytes alone: `head` holds the
    // first min(totalSize, 16) bytes (more are ignored).
    //  - fewer than 4 bytes: refused;
    //  - beginning with "rovQ": accepted only with at least 17 bytes, "mweR" in bytes 4 to 7 and the
    //    total size in the length field (the word at offset 8 is not looked at); never retried as
    //    headerless;
    //  - otherwise a headerless state: accepted when expectedRawSize is -1 or equals the size.
    bool isAcceptable (const void* head, size_t headSize, juce::int64 totalSize, int expectedRawSize) noexcept;

    bool isAcceptable (const juce::MemoryBlock& bytes, int expectedRawSize) noexcept;

    // Applies the acceptance rule; when the block passes with a header, the header is removed, so
    // the block holds the state alone. A refused block is left unchanged.
    bool checkAndStripHeader (juce::MemoryBlock& bytes, int expectedRawSize);

    // The bytes of a preset file for `state`: header then state. False (and `out` empty) when the
    // result would not fit the 32-bit length field.
    bool makeFileData (const void* state, size_t stateSize, uint32_t headerWord, juce::MemoryBlock& out);

    // Writes header and state to `target` through a temporary file renamed over it, so a failed
    // write keeps whatever was there. The folder must exist. True only after a complete write.
    bool writeFile (const juce::File& target, const void* state, size_t stateSize, uint32_t headerWord);
}
