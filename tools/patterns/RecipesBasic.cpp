// "Basic 1" (shaker, tambourine) and "Basic 2" (egg, single shot): straight 8ths, 8th-note triplets
// and 16ths, each played evenly, with the accent on the off-beats, and with the accent on the beats.
#include "Recipes.h"

namespace PatternRecipes
{
    namespace
    {
        enum class Accent { Even, Offbeat, Onbeat };

        // One beat of steps. Off-beat accents fall on every step that is not the beat (for 16ths on
        // the "&", the strongest of them); on-beat accents fall on the beat itself.
        std::string beatCell (int grid, Accent accent, char strong)
        {
            const std::string a (1, strong);
            switch (grid)
            {
                case Eighths:
                    return accent == Accent::Even ? "66" : accent == Accent::Offbeat ? "4" + a : a + "4";
                case Triplets:
                    return accent == Accent::Even ? "666" : accent == Accent::Offbeat ? "4" + a + a : a + "44";
                default:
                    return accent == Accent::Even ? "6666" : accent == Accent::Offbeat ? "43" + a + "3" : a + "343";
            }
        }

        void addBasic (Registry& r, const std::string& stem, Instrument instrument, int grid, Accent accent)
        {
            // The tambourine's smack sits one level above the shakers' accent.
            const char strong = instrument == Tambourine ? '8' : '7';
            const std::string cell = beatCell (grid, accent, strong);

            r.add (PatternBuilder (stem, instrument, 4, grid)
                       .steps (cell + "|" + cell + "|" + cell + "|" + cell)
                       .humanize (0.15f));
        }

        void addBasicSet (Registry& r, const std::string& first, Instrument i1, const std::string& second, Instrument i2)
        {
            struct Row { int number; int grid; Accent accent; const char* words; };
            const Row rows[] = {
                { 1, Eighths, Accent::Even, "8th" },                 { 3, Triplets, Accent::Even, "12th" },
                { 5, Sixteenths, Accent::Even, "16th" },             { 7, Eighths, Accent::Offbeat, "offbeat_8th" },
                { 9, Triplets, Accent::Offbeat, "offbeat_12th" },    { 11, Sixteenths, Accent::Offbeat, "offbeat_16th" },
                { 13, Eighths, Accent::Onbeat, "onbeat_8th" },       { 15, Triplets, Accent::Onbeat, "onbeat_12th" },
                { 17, Sixteenths, Accent::Onbeat, "onbeat_16th" },
            };

            auto number = [] (int n) { return std::string (n < 10 ? "b0" : "b") + std::to_string (n); };

            for (const auto& row : rows)
            {
                addBasic (r, number (row.number) + "_basic_" + first + "_" + row.words, i1, row.grid, row.accent);
                addBasic (r, number (row.number + 1) + "_basic_" + second + "_" + row.words, i2, row.grid, row.accent);
            }
        }
    }

    void addBasicRecipes (Registry& r)
    {
        addBasicSet (r, "shaker", Shaker, "tambourine", Tambourine);
        addBasicSet (r, "egg", Egg, "singleshot", SingleShot);
    }
}
