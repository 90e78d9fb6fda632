// The recipe collection: each category's recipes add their finished patterns to a registry, keyed by
// the pattern's file stem.
#pragma once

#include "PatternBuilder.h"

#include <map>
#include <string>

namespace PatternRecipes
{
    class Registry
    {
    public:
        // Builds the recipe and keeps the pattern; a stem used twice is an error.
        void add (const PatternBuilder& recipe);

        const std::map<std::string, SlotPattern>& all() const noexcept { return patterns; }

    private:
        std::map<std::string, SlotPattern> patterns;
    };

    void addBasicRecipes (Registry&);        // "Basic 1", "Basic 2"
    void addHiphopRecipes (Registry&);       // "Hiphop / RnB"
    void addSoulRecipes (Registry&);         // "Soul"
    void addLatinRecipes (Registry&);        // "Latin"
    void addWorldRecipes (Registry&);        // "World"
    void addSingleHitRecipes (Registry&);    // "Single Hits"
    void addTwistedRecipes (Registry&);      // "Twisted"
    void addUnevenRecipes (Registry&);       // "Uneven"
    void addSfxRecipes (Registry&);          // "SFX"
}
