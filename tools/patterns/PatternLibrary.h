// The factory slot patterns, the empty pattern and the slots of the default state, made from the
// recipes in this folder. Linked by the pattern generator and by the default-state writer.
#pragma once

#include "SlotPattern.h"

#include <array>
#include <string>
#include <vector>

namespace PatternRecipes
{
    struct NamedPattern
    {
        std::string fileStem; // resources/patterns/<fileStem>.tizzoslot, entry "<fileStem>_tizzoslot"
        int category = -1;
        int index = -1;
        SlotPattern pattern;
    };

    // The 170 factory patterns in the order of the factory tables (category by category). Throws
    // std::runtime_error when a recipe is missing or breaks the factory rules.
    std::vector<NamedPattern> makeFactoryPatterns();

    // The pattern the editor's New button loads: parameter defaults, sequencer defaults, no events.
    SlotPattern makeEmptyPattern();

    // One slot of the embedded default state: the factory selection it records, its eleven parameter
    // values and its pattern as the sequencer's state block (the bytes a slot pattern holds from offset
    // 44 on).
    struct DefaultStateSlot
    {
        int category = -1;
        int index = -1;
        std::array<float, SlotPattern::numParameters> parameters {};
        SlotPattern pattern;
        juce::MemoryBlock sequencerState;
    };

    // Slots 0 to 11 of the default state. Slots 0 to 6 and 9 to 11 hold exactly the factory pattern they
    // record; slots 7 and 8 record a factory pattern but hold patterns of their own.
    std::array<DefaultStateSlot, 12> makeDefaultStateSlots();
}
