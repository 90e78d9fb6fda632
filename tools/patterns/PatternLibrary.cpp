/*
 * Assembles the factory pattern list and the twelve default-state slots from the recipes.
 * makeRegistry builds every recipe once into a Registry keyed by stem. makeFactoryPatterns then
 * walks the factory tables category by category, turns each resource name into a stem and takes
 * that recipe's pattern, so the result follows table order. makeDefaultStateSlots reuses that list
 * for ten slots, builds its own patterns for slots 7 and 8, then stores each slot's parameters and
 * serialised sequencer state.
 */
#include "PatternLibrary.h"
#include "Recipes.h"

#include "FactoryPatternTables.h"

#include <stdexcept>

namespace PatternRecipes
{
    void Registry::add (const PatternBuilder& recipe)
    {
        // build runs here, so a broken recipe throws as soon as it is registered. A repeated stem
        // is refused, because emplace keeps the first entry and reports the clash.
        if (! patterns.emplace (recipe.getStem(), recipe.build()).second)
            throw std::runtime_error (recipe.getStem() + ": two recipes of this name");
    }

    namespace
    {
        const std::string resourceSuffix = "_tizzoslot";

        // Strips the suffix, so "x_tizzoslot" gives "x". A name that lacks the suffix, or is only
        // the suffix, throws.
        std::string stemOf (const char* resourceName)
        {
            const std::string name (resourceName);
            if (name.size() <= resourceSuffix.size() || name.compare (name.size() - resourceSuffix.size(), resourceSuffix.size(), resourceSuffix) != 0)
                throw std::runtime_error (name + ": not a slot pattern resource name");
            return name.substr (0, name.size() - resourceSuffix.size());
        }

        Registry makeRegistry()
        {
            Registry r;
            addBasicRecipes (r);
            addHiphopRecipes (r);
            addSoulRecipes (r);
            addLatinRecipes (r);
            addWorldRecipes (r);
            addSingleHitRecipes (r);
            addTwistedRecipes (r);
            addUnevenRecipes (r);
            addSfxRecipes (r);
            return r;
        }
    }

    std::vector<NamedPattern> makeFactoryPatterns()
    {
        const Registry registry = makeRegistry();
        std::vector<NamedPattern> result;

        for (int c = 0; c < SLOT_PRESET_NUM_CATEGORIES; ++c)
        {
            for (int i = 0; i < SLOT_PRESET_COUNTS[c]; ++i)
            {
                const FactoryPatternRef ref = getFactoryPattern (c, i);
                const std::string stem = stemOf (ref.resourceName);
                const auto found = registry.all().find (stem);
                if (found == registry.all().end())
                    throw std::runtime_error (stem + ": no recipe");

                result.push_back ({ stem, c, i, found->second });
            }
        }

        // Every table entry has already found its recipe; this fails when the number of table
        // entries differs from the number of recipes.
        if (result.size() != registry.all().size())
            throw std::runtime_error ("a recipe is not named by the factory tables");

        return result;
    }

    SlotPattern makeEmptyPattern()
    {
        // Every field at its default: the parameter defaults, snap on at 1/16, velocity editing with
        // duration as the alternate mode, Egg, 4 beats, 1/16 shuffle, beat sync, no events.
        return SlotPattern();
    }

    namespace
    {
        // Slot 7 of the default state: shaker sixteenths with a 32nd pickup into the next bar (17 hits).
        SlotPattern defaultSlot7()
        {
            // The 16 lane hits plus the level-3 pickup at 3.875, the last 32nd of beat 3, give the
            // 17 hits checkDefaultSlots requires.
            return PatternBuilder ("default_slot_7", Shaker, 4, Sixteenths)
                .steps ("7353 6353 7353 6354")
                .hit (3.875, 3)
                .humanize (0.2f)
                .build();
        }

        // Slot 8: two bars of calabash sixteenths, every one played, low bottom strokes on a
        // clave-like figure (32 hits).
        SlotPattern defaultSlot8()
        {
            // Each lane has 32 cells for 8 beats of 4 steps, so neither repeats. The 5 low strokes
            // fall exactly on the 5 rests of the second lane, so together the lanes fill all 32
            // steps without colliding.
            return PatternBuilder ("default_slot_8", Calabash, 8, Sixteenths)
                .steps ("8... .... ..8. .... | 8... .... ..8. ..8.", low (0.7f))
                .steps (".343 7343 63.3 7344 | .343 7343 63.3 73.5", tight())
                .humanize (0.2f)
                .build();
        }
    }

    std::array<DefaultStateSlot, 12> makeDefaultStateSlots()
    {
        // Each pair is the category and index of the factory pattern that slot records.
        static const int selections[12][2] = {
            { 0, 10 }, { 0, 17 }, { 4, 10 }, { 4, 15 }, { 2, 11 }, { 1, 10 },
            { 5, 13 }, { 3, 9 }, { 3, 11 }, { 2, 12 }, { 5, 10 }, { 6, 14 }
        };

        const auto factory = makeFactoryPatterns();
        std::array<DefaultStateSlot, 12> slots;

        for (int s = 0; s < 12; ++s)
        {
            auto& slot = slots[(size_t) s];
            slot.category = selections[s][0];
            slot.index = selections[s][1];

            // Slots 7 and 8 keep their recorded category and index but take their own patterns.
            if (s == 7)
                slot.pattern = defaultSlot7();
            else if (s == 8)
                slot.pattern = defaultSlot8();
            else
            {
                // If no factory entry matches, the slot keeps a default, empty SlotPattern;
                // checkDefaultSlots reports that case.
                for (const auto& f : factory)
                    if (f.category == slot.category && f.index == slot.index)
                        slot.pattern = f.pattern;
            }

            // Both values are taken from the final pattern; the state is appended to the slot's
            // fresh, empty block.
            slot.parameters = slot.pattern.parameters;
            slot.pattern.appendSequencerState (slot.sequencerState);
        }

        return slots;
    }
}
