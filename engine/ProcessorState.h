// The whole plug-in state as one little-endian blob: magic, version, settings (reverb type, room, the
// slots' factory-pattern selections, the selected preset's identity), the 137 parameter values and the
// twelve slot patterns, each preceded by its size. Shared by host projects, preset files and the
// start-up default. This unit only encodes, validates and decodes; the processor applies.
#pragma once

#include "ZQParameters.h"

#include <juce_core/juce_core.h>

#include <array>
#include <cstdint>

namespace ProcessorState
{
    constexpr uint32_t currentVersion = 0x00010004;
    constexpr std::size_t magicSize = 32;
    constexpr std::size_t settingsOffset = 36;
    constexpr std::size_t settingsSize = 256;
    constexpr std::size_t parametersOffset = settingsOffset + settingsSize;           // 292
    constexpr std::size_t patternsOffset = parametersOffset + 4 * ZQ_NUM_PARAMS;       // 840
    constexpr std::size_t minPatternSize = 60;
    constexpr std::size_t minStateSize = patternsOffset + ZQ_NUM_SLOTS * (4 + minPatternSize); // 1608
    // Twelve patterns at the sequencer's event cap with room to spare; anything larger is not ours.
    constexpr std::size_t maxStateSize = 8 * 1024 * 1024;

    struct Settings
    {
        int32_t reverbType = 0;
        int32_t roomType = 0;
        std::array<int32_t, ZQ_NUM_SLOTS> slotPresetCategory {};
        std::array<int32_t, ZQ_NUM_SLOTS> slotPresetIndex {};
        int32_t presetCategoryHash = 0;
        int32_t presetTitleHash = 0;
    };

    struct Contents
    {
        uint32_t version = currentVersion;
        Settings settings;
        std::array<float, ZQ_NUM_PARAMS> parameterValues {};
        std::array<juce::MemoryBlock, ZQ_NUM_SLOTS> patterns;
    };

    // Appends a complete state to the block.
    void write (juce::MemoryBlock& block, const Contents& contents);

    // Checks the whole blob first (sizes in 64-bit, every pattern inside the blob and valid as a
    // saved pattern) and decodes it only when everything holds; on false `out` is untouched.
    // Values are decoded as stored: range rules for the processor's fields are the caller's.
    bool read (const void* data, std::size_t size, Contents& out);
}
