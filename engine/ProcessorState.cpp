/*
 * Serialises and parses the plug-in state blob. write appends magic, version, a fixed 256-byte
 * settings area, the parameter floats and each pattern with an int32 size prefix, all
 * little-endian. read first walks and validates every pattern span and only then decodes from the
 * fixed offsets into a local Contents. It moves that Contents into `out` only on success.
 */
#include "ProcessorState.h"

#include "LittleEndian.h"
#include "ZQSequencer.h"

#include <cstring>

namespace
{
    // Written verbatim as the first magicSize bytes; read skips over it without comparing.
    const char stateMagic[ProcessorState::magicSize] = {
        'T', 'I', 'Z', 'Z', 'O', 0,
        ' ', ' ', ' ', ' ', ' ', ' ', ' ', ' ', ' ', ' ', ' ', ' ', ' ', ' ', ' ', ' ', ' ', ' ', ' ', ' ', ' ', ' ', ' ', ' ', ' ',
        0
    };

    // JUCE's writeInt stores little-endian, matching the LittleEndian readers below.
    void putU32 (juce::MemoryOutputStream& out, uint32_t v) { out.writeInt ((int) v); }
    void putI32 (juce::MemoryOutputStream& out, int32_t v)  { out.writeInt (v); }
    void putZeros (juce::MemoryOutputStream& out, std::size_t n) { out.writeRepeatedByte (0, n); }

    uint32_t getU32 (const uint8_t* p) noexcept { return LittleEndian::readU32 (p); }
    int32_t getI32 (const uint8_t* p) noexcept { return LittleEndian::readI32 (p); }
    float getF32 (const uint8_t* p) noexcept { return LittleEndian::readF32 (p); }
}

void ProcessorState::write (juce::MemoryBlock& block, const Contents& c)
{
    // The true flag appends after whatever the block already holds.
    juce::MemoryOutputStream out (block, true);

    out.write (stateMagic, magicSize);
    putU32 (out, c.version);

    putI32 (out, c.settings.reverbType);
    putI32 (out, c.settings.roomType);
    for (int s = 0; s < ZQ_NUM_SLOTS; ++s)
    {
        putI32 (out, c.settings.slotPresetCategory[(size_t) s]);
        putI32 (out, c.settings.slotPresetIndex[(size_t) s]);
    }
    // Pads 8 + 96 = 104 up to 116, where read expects presetCategoryHash.
    putZeros (out, 12);
    putI32 (out, c.settings.presetCategoryHash);
    putI32 (out, c.settings.presetTitleHash);
    // Fills 124 + 132 = 256 bytes, so parameters start at parametersOffset.
    putZeros (out, 132);

    for (float v : c.parameterValues)
        out.writeFloat (v);

    for (const auto& pattern : c.patterns)
    {
        putI32 (out, (int32_t) pattern.getSize());
        out.write (pattern.getData(), pattern.getSize());
    }
}

bool ProcessorState::read (const void* data, std::size_t size, Contents& out)
{
    // Passing the minimum guarantees the fixed-offset reads below stay inside the blob.
    if (data == nullptr || size < minStateSize || size > maxStateSize)
        return false;

    const auto* bytes = static_cast<const uint8_t*> (data);

    // Walk the twelve patterns and check each before anything is decoded.
    std::array<std::pair<uint64_t, uint64_t>, ZQ_NUM_SLOTS> spans {};
    uint64_t pos = patternsOffset;
    for (auto& span : spans)
    {
        if (pos + 4 > size)
            return false;

        const int32_t patternSize = getI32 (bytes + pos);
        pos += 4;

        // A negative size fails the minimum test; comparing against size - pos cannot overflow,
        // since pos never exceeds size here.
        if (patternSize < (int32_t) minPatternSize || (uint64_t) patternSize > size - pos)
            return false;

        if (! ZQSequencer::validateState (bytes + pos, (std::size_t) patternSize))
            return false;

        span = { pos, (uint64_t) patternSize };
        pos += (uint64_t) patternSize;
    }

    // Bytes after the twelfth pattern are ignored, as they always were.
    Contents c;
    // Stored as is; the version is not checked against currentVersion.
    c.version = getU32 (bytes + magicSize);

    const auto* settings = bytes + settingsOffset;
    c.settings.reverbType = getI32 (settings);
    c.settings.roomType = getI32 (settings + 4);
    for (int s = 0; s < ZQ_NUM_SLOTS; ++s)
    {
        c.settings.slotPresetCategory[(size_t) s] = getI32 (settings + 8 + 8 * s);
        c.settings.slotPresetIndex[(size_t) s] = getI32 (settings + 12 + 8 * s);
    }
    c.settings.presetCategoryHash = getI32 (settings + 116);
    c.settings.presetTitleHash = getI32 (settings + 120);

    for (int i = 0; i < ZQ_NUM_PARAMS; ++i)
        c.parameterValues[(size_t) i] = getF32 (bytes + parametersOffset + 4 * (size_t) i);

    // Copies only after every span has passed validation.
    for (int s = 0; s < ZQ_NUM_SLOTS; ++s)
        c.patterns[(size_t) s].replaceAll (bytes + spans[(size_t) s].first, (std::size_t) spans[(size_t) s].second);

    out = std::move (c);
    return true;
}
