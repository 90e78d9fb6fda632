// A small language for writing slot patterns as readable recipes.
//
// A recipe names its instrument, its length in beats and its grid (steps per beat), then lays down
// lanes of steps. One character per grid step:
//
//     '1' .. '9'  a hit on velocity level 1 .. 9 of the pattern editor:
//                 1 = 7, 2 = 23, 3 = 39, 4 = 55, 5 = 71, 6 = 87, 7 = 103, 8 = 119, 9 = 127
//                 (level 9 exists only for Caxixi, Tambourine and Ghungroos)
//     '.'         no hit
//     ' ' '|'     ignored; used to group the steps by beat and by bar
//
// A lane shorter than the pattern is repeated to fill it. Each lane can carry a Touch: the pitch,
// duration (envelope exponent: 0.2 lets the sample ring, larger values choke it), a gain offset and a
// timing nudge of its hits. The hit's gain follows its level gently (level 7 = 0.75, the editor's
// default), so ghost notes are softer in amplitude as well as in the sample chosen.
//
// Everything is deterministic: "random" feels come from a generator seeded by the pattern's name, and
// every value that is not on a grid is rounded, so the bytes do not depend on the maths library.
#pragma once

#include "SlotPattern.h"

#include <cstdint>
#include <functional>
#include <string>

namespace PatternRecipes
{
    enum Instrument : int
    {
        Egg = 0,
        Shaker = 1,
        Caxixi = 2,
        Tambourine = 3,
        SingleShot = 4,
        Ghungroos = 5,
        Calabash = 6,
        Seeds = 7
    };

    // Grids: steps per beat, as the pattern editor's snap list offers them.
    enum Grid : int
    {
        Eighths = 2,       // "1/8"
        Triplets = 3,      // "1/12"
        Sixteenths = 4,    // "1/16"
        Quintuplets = 5,   // "1/20"
        Sextuplets = 6,    // "1/24"
        Septuplets = 7,    // "1/28"
        ThirtySeconds = 8  // "1/32"
    };

    // The editor's velocity for level 1..9.
    float velocityForLevel (int level);
    // The level (1..8) nearest to x in 0..1, for shapes computed by code.
    int levelFor (double x);

    struct Touch
    {
        float pitch = 1.0f;
        float duration = 0.2f;
        float gainOffset = 0.0f;
        double nudge = 0.0; // beats; positive = late

        Touch& p (float v)      { pitch = v; return *this; }
        Touch& d (float v)      { duration = v; return *this; }
        Touch& g (float v)      { gainOffset = v; return *this; }
        Touch& late (double v)  { nudge = v; return *this; }
        Touch& early (double v) { nudge = -v; return *this; }
    };

    // Common touches.
    Touch open();                 // let the sample ring
    Touch closed();               // choked, short
    Touch tight();                // a little shorter than natural
    Touch low (float pitch = 0.75f);
    Touch high (float pitch = 1.3f);

    // Deterministic generator for feels and textures (xorshift32).
    struct Rng
    {
        explicit Rng (uint32_t seed) : state (seed != 0 ? seed : 0x9e3779b9u) {}
        uint32_t next();
        double uniform();                          // [0, 1)
        double range (double lo, double hi);       // [lo, hi)
        int between (int lo, int hiInclusive);

        uint32_t state;
    };

    class PatternBuilder
    {
    public:
        // stem: the file name without ".tizzoslot" (the resource name without "_tizzoslot").
        PatternBuilder (std::string stem, Instrument instrument, int beats, int grid);

        // Timing feel applied to every hit laid down after it: an offset in beats for a hit at a given
        // position (beats from the pattern start) and step index inside its beat.
        using Feel = std::function<double (double position, int stepInBeat)>;
        PatternBuilder& feel (Feel f);

        PatternBuilder& steps (const std::string& lane, Touch touch = {});
        PatternBuilder& stepsOnGrid (int grid, const std::string& lane, Touch touch = {});
        PatternBuilder& hit (double position, int level, Touch touch = {});
        PatternBuilder& hitWithGain (double position, int level, float gain, Touch touch = {});

        // Slot parameters (normalised 0..1); unset ones keep their defaults.
        PatternBuilder& pan (float v)        { return param (0, v); }
        PatternBuilder& slotGain (float v)   { return param (1, v); }
        PatternBuilder& filter (float v)     { return param (2, v); }
        PatternBuilder& reverb (float v)     { return param (3, v); }
        PatternBuilder& fadeIn (float v)     { return param (4, v); }
        PatternBuilder& fadeOut (float v)    { return param (5, v); }
        PatternBuilder& slotPitch (float v)  { return param (6, v); }
        PatternBuilder& slotDuration (float v) { return param (7, v); }
        PatternBuilder& delay (float v)      { return param (8, v); }
        PatternBuilder& humanize (float v)   { return param (9, v); }
        PatternBuilder& shuffle (float amount, int mode);

        PatternBuilder& humanizeAmounts (float time, float velocity, float gain, float pitch, float duration, float smartness);
        PatternBuilder& freeTiming();                 // snapping off: the hits sit between grid lines
        PatternBuilder& snapTo (int grid);            // the snap the editor opens with
        PatternBuilder& editModes (int mode, int alt);

        const std::string& getStem() const noexcept { return stem; }
        int getBeats() const noexcept { return pattern.length; }
        Rng& rng() noexcept { return random; }

        // The finished pattern, its events sorted by time. Throws std::runtime_error naming the pattern
        // when a recipe breaks the rules of a factory pattern.
        SlotPattern build() const;

    private:
        PatternBuilder& param (int k, float v);
        void addEvent (double position, int level, float gain, const Touch& touch, bool applyFeel, int stepInBeat);
        [[noreturn]] void fail (const std::string& what) const;

        std::string stem;
        int grid;
        SlotPattern pattern;
        Feel currentFeel;
        Rng random;
    };

    // Checks the rules every factory pattern keeps (length 1..8, 1..97 events, at most 69 per beat,
    // velocities on the editor's levels, values inside the factory bounds, beat sync, ...). Returns an
    // empty string when it passes, else what is wrong.
    std::string checkFactoryRules (const SlotPattern& pattern);
}
