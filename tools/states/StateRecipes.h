// The plug-in states we ship: the embedded default state (resources/states/default.tizzo, the
// start-up's fallback) and the factory presets installed beside the program, each a kit of twelve
// factory patterns with the reverb, room and mix that suit it.
#pragma once

#include "ProcessorState.h"

#include <juce_core/juce_core.h>

#include <cstdint>
#include <vector>

namespace StateRecipes
{
    // The embedded default state keeps the version code it was first shipped with.
    constexpr uint32_t defaultStateVersion = 0x00010000;
    constexpr float defaultOutputVolume = 0.61553335f;

    // The start-up default: reverb "Medium", the first room, no preset identity, the four other global
    // parameters at their defaults and the twelve default slots of the pattern recipes.
    ProcessorState::Contents makeDefaultState();

    // A state for measuring and for the reference renders: the default slots, each playing one of the
    // eight instruments in turn (slot s plays instrument s mod 8), every slot shuffled, no humanize (its
    // draws would differ between runs), reverb and room at half level.
    ProcessorState::Contents makeBusyState();

    // The encoded state; throws std::runtime_error when the state reader would refuse it.
    juce::MemoryBlock encode (const ProcessorState::Contents& contents);

    // One preset of the factory tree: <root>/<folderName>/<fileName>, the file holding a preset
    // header and `state`. The names carry ordering prefixes ("01_Factory Presets",
    // "01_Default.tizzopreset") so that the catalogue lists them in this order under their titles.
    struct FactoryPreset
    {
        juce::String categoryTitle;
        juce::String title;
        juce::String folderName;
        juce::String fileName;
        juce::MemoryBlock state;
    };

    // The factory tree: "Factory Presets" / "Default" holding `defaultState` unchanged, then the kits.
    // Kits take their patterns from the embedded factory patterns, so a preset's slot is exactly what
    // choosing that pattern in the editor loads (only the slot's pan may differ). Throws
    // std::runtime_error when a kit names a pattern that does not exist or a state would be refused.
    std::vector<FactoryPreset> makeFactoryPresets (const juce::MemoryBlock& defaultState);

    // For reviewing: every kit slot as "C  Motown 1 Tamb (3, 0) pan 0.40".
    juce::String describeFactoryPresets();
}
