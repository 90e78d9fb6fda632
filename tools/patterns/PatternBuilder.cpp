/*
 * Turns recipe calls into a SlotPattern whose every value is reproducible. A PatternBuilder holds
 * the pattern being assembled, the current feel and an Rng seeded from a hash of its stem. steps,
 * stepsOnGrid, hit and hitWithGain all go through addEvent, which adds nudge and feel, rounds the
 * position to 1/6720 beat, wraps it into the pattern length and rejects a second hit at the same
 * spot. The setters for parameters, shuffle, humanize amounts, snapping and edit modes validate
 * what they store. build sorts a copy of the events and runs checkFactoryRules, a free function
 * that can check any SlotPattern.
 */
#include "PatternBuilder.h"

#include <algorithm>
#include <cmath>
#include <stdexcept>

namespace PatternRecipes
{
    namespace
    {
        // These are the editor velocities for levels 1..9: 16 apart from 7 up to 119, then 127.
        // checkFactoryRules compares each event velocity against these exact floats.
        constexpr float levelVelocities[9] = { 7.0f, 23.0f, 39.0f, 55.0f, 71.0f, 87.0f, 103.0f, 119.0f, 127.0f };

        // Caxixi, Tambourine and Ghungroos have the editor's top velocity level.
        bool hasTopLevel (int instrument) { return ((0x2C >> instrument) & 1) != 0; }

        // Rounds to a whole number of 1/stepsPerUnit. Dividing by the exact integer (rather than
        // multiplying by an inexact 1/n) keeps every k/n exactly where the grid puts it.
        double roundTo (double v, double stepsPerUnit) { return std::floor (v * stepsPerUnit + 0.5) / stepsPerUnit; }

        // Seeds each builder's Rng from its stem, so a given pattern name always yields the same
        // seed and the same sequence of draws on every run.
        uint32_t hashName (const std::string& s)
        {
            uint32_t h = 2166136261u; // FNV-1a
            for (char c : s)
            {
                h ^= (uint32_t) (uint8_t) c;
                h *= 16777619u;
            }
            return h;
        }

        // Maps steps per beat to the editor's snap index, which is grid minus one for grids 2..8.
        // Any other grid gives -1, which every caller turns into a failure.
        int snapIndexForGrid (int grid)
        {
            switch (grid)
            {
                case 2: return 1;
                case 3: return 2;
                case 4: return 3;
                case 5: return 4;
                case 6: return 5;
                case 7: return 6;
                case 8: return 7;
                default: return -1;
            }
        }

        // Every position is kept to 1/6720 beat: a multiple of every grid step (1/2 .. 1/8), so grid
        // positions stay exact, and far below anything audible for the ones in between.
        constexpr double timeSteps = 6720.0;
    }

    // Throws for levels outside 1..9; for example, level 5 gives 71.
    float velocityForLevel (int level)
    {
        if (level < 1 || level > 9)
            throw std::runtime_error ("velocity level out of range: " + std::to_string (level));
        return levelVelocities[level - 1];
    }

    // Maps 0..1 onto levels 1..8 by rounding, clamping out-of-range input first. For example, 0
    // gives 1, 0.5 gives 1 + floor (3.5 + 0.5) = 5, and 1 gives 8. Level 9 is never produced.
    int levelFor (double x)
    {
        const int l = 1 + (int) std::floor (std::clamp (x, 0.0, 1.0) * 7.0 + 0.5);
        return std::clamp (l, 1, 8);
    }

    // Each touch changes only one field from the Touch defaults of pitch 1, duration 0.2, and no
    // gain offset or nudge.
    Touch open()                { return Touch().d (0.2f); }
    Touch closed()              { return Touch().d (3.0f); }
    Touch tight()               { return Touch().d (1.0f); }
    Touch low (float pitch)     { return Touch().p (pitch); }
    Touch high (float pitch)    { return Touch().p (pitch); }

    // This is one xorshift32 step. A non-zero state never becomes zero, and the constructor never
    // starts at zero.
    uint32_t Rng::next()
    {
        state ^= state << 13;
        state ^= state >> 17;
        state ^= state << 5;
        return state;
    }

    // Divides the top 24 bits of the next value by 2^24, so every result is a multiple of
    // 1/16777216 in [0, 1).
    double Rng::uniform() { return (double) (next() >> 8) / 16777216.0; }
    double Rng::range (double lo, double hi) { return lo + (hi - lo) * uniform(); }
    // Takes the next value modulo the span; for example, between (1, 3) returns 1 + next % 3.
    int Rng::between (int lo, int hiInclusive) { return lo + (int) (next() % (uint32_t) (hiInclusive - lo + 1)); }

    // Sets the editor defaults a recipe starts from: beat sync, 1/16 shuffle mode, snapping on at
    // the given grid, and fixed edit and drag modes. The grid is checked before the length, so a
    // recipe with both wrong reports the grid.
    PatternBuilder::PatternBuilder (std::string stemName, Instrument instrument, int beats, int gridSteps)
        : stem (std::move (stemName)), grid (gridSteps), random (hashName (stem))
    {
        pattern.instrument = instrument;
        pattern.length = beats;
        pattern.shuffleMode = 1;
        pattern.syncMode = 1;
        pattern.snapOn = 1;
        pattern.editMode = 0;
        pattern.editModeAlt = 1;
        pattern.dragModeHoriz = 0;
        pattern.dragModeVert = 1;

        const int snap = snapIndexForGrid (grid);
        if (snap < 0)
            fail ("unknown grid " + std::to_string (grid));
        pattern.snapIndex = snap;

        if (beats < 1 || beats > 8)
            fail ("length must be 1 to 8 beats");
    }

    // Every builder error begins with the stem and a colon, so a failing recipe in a long list can
    // be found by name.
    void PatternBuilder::fail (const std::string& what) const
    {
        throw std::runtime_error (stem + ": " + what);
    }

    // The feel stays in effect for every later lane until it is replaced. It does not move hits
    // already added, and it is never applied to hit or hitWithGain.
    PatternBuilder& PatternBuilder::feel (Feel f)
    {
        currentFeel = std::move (f);
        return *this;
    }

    PatternBuilder& PatternBuilder::steps (const std::string& lane, Touch touch)
    {
        return stepsOnGrid (grid, lane, touch);
    }

    // Lays a lane on its own grid, which may differ from the builder's grid and from the snap.
    // Spaces and bars are dropped first; then the cell count must divide the pattern's step count.
    // With 4 beats of sixteenths (16 steps), a 4-cell lane repeats four times while a 3-cell lane
    // fails.
    PatternBuilder& PatternBuilder::stepsOnGrid (int laneGrid, const std::string& lane, Touch touch)
    {
        std::string cells;
        for (char c : lane)
        {
            if (c == ' ' || c == '|')
                continue;
            if (c != '.' && (c < '1' || c > '9'))
                fail (std::string ("unknown step character '") + c + "'");
            cells += c;
        }

        const int total = pattern.length * laneGrid;
        if (cells.empty() || total % (int) cells.size() != 0)
            fail ("a lane of " + std::to_string (cells.size()) + " steps does not tile " + std::to_string (total) + " steps");

        for (int i = 0; i < total; ++i)
        {
            const char c = cells[(size_t) (i % (int) cells.size())];
            if (c == '.')
                continue;

            const int level = c - '0';
            // For example, step 6 on a 4-step grid lands at 1.5 beats and passes stepInBeat 2 to
            // the feel.
            const double position = (double) i / (double) laneGrid;
            // Gain moves 0.05 per level around 0.75 at level 7, so level 1 gives 0.45 and level 9
            // gives 0.85.
            addEvent (position, level, 0.75f + 0.05f * (float) (level - 7), touch, true, i % laneGrid);
        }
        return *this;
    }

    // Places a hit at an exact position; only the touch's nudge moves it, never the feel.
    PatternBuilder& PatternBuilder::hit (double position, int level, Touch touch)
    {
        addEvent (position, level, 0.75f + 0.05f * (float) (level - 7), touch, false, 0);
        return *this;
    }

    PatternBuilder& PatternBuilder::hitWithGain (double position, int level, float gain, Touch touch)
    {
        addEvent (position, level, gain, touch, false, 0);
        return *this;
    }

    // Nudge and feel are added to the unrounded position, the sum is rounded to the 1/6720 grid,
    // and only then is it wrapped. So a hit pushed past the end reappears at the start: in 4
    // beats, 3.9 nudged late by 0.2 becomes 0.1 on beat 0.
    void PatternBuilder::addEvent (double position, int level, float gain, const Touch& touch, bool applyFeel, int stepInBeat)
    {
        if (level == 9 && ! hasTopLevel (pattern.instrument))
            fail ("level 9 exists only for Caxixi, Tambourine and Ghungroos");

        double p = position + touch.nudge;
        if (applyFeel && currentFeel)
            p += currentFeel (position, stepInBeat);

        p = roundTo (p, timeSteps);

        const double len = (double) pattern.length;
        // fmod keeps the sign, so an early hit at -0.05 becomes 3.95 on beat 3 once the length is
        // added.
        p = std::fmod (p, len);
        if (p < 0.0)
            p += len;

        int beat = (int) std::floor (p);
        double t = p - (double) beat;
        // Adding the length to a tiny negative remainder can round to exactly the length; such a
        // hit is placed at the very start.
        if (beat >= pattern.length)
        {
            beat = 0;
            t = 0.0;
        }

        SlotPattern::Event e;
        e.beat = beat;
        // Time must stay below 1 for checkFactoryRules, so any fraction above 0.9999 is held
        // there.
        e.time = std::min ((float) t, 0.9999f);
        e.note = pattern.instrument + 1;
        e.velocity = velocityForLevel (level);
        e.sampleOffset = 0;
        // Pitch is rounded to thousandths, duration to hundredths, and gain (with the touch's
        // offset added) to 1/200 and then clamped to 0..1. This keeps the stored floats
        // independent of how they were computed.
        e.pitch = (float) roundTo (touch.pitch, 1000.0);
        e.duration = (float) roundTo (touch.duration, 100.0);
        e.gain = (float) std::clamp (roundTo ((double) gain + touch.gainOffset, 200.0), 0.0, 1.0);

        // The comparison is exact after rounding, so two lanes with a hit on the same step make
        // the recipe fail rather than stack.
        for (const auto& other : pattern.events)
            if (other.beat == e.beat && other.time == e.time)
                fail ("two hits at beat " + std::to_string (e.beat) + " + " + std::to_string (e.time));

        pattern.events.push_back (e);
    }

    // The negated test also rejects NaN, because every comparison with NaN is false.
    PatternBuilder& PatternBuilder::param (int k, float v)
    {
        if (! (v >= 0.0f && v <= 1.0f))
            fail ("parameter out of range");
        pattern.parameters[(size_t) k] = v;
        return *this;
    }

    PatternBuilder& PatternBuilder::shuffle (float amount, int mode)
    {
        if (mode != 0 && mode != 1)
            fail ("shuffle mode must be 0 (1/8) or 1 (1/16)");
        pattern.shuffleMode = mode;
        return param (10, amount);
    }

    // Stores all six amounts first, then fails on the first one outside 0..1.
    PatternBuilder& PatternBuilder::humanizeAmounts (float time, float velocity, float gain, float pitch, float duration, float smartness)
    {
        pattern.humanizeAmounts = { time, velocity, gain, pitch, duration, smartness };
        for (float a : pattern.humanizeAmounts)
            if (! (a >= 0.0f && a <= 1.0f))
                fail ("humanize amount out of range");
        return *this;
    }

    PatternBuilder& PatternBuilder::freeTiming()
    {
        pattern.snapOn = 0;
        return *this;
    }

    PatternBuilder& PatternBuilder::snapTo (int g)
    {
        const int snap = snapIndexForGrid (g);
        if (snap < 0)
            fail ("unknown grid");
        pattern.snapIndex = snap;
        return *this;
    }

    PatternBuilder& PatternBuilder::editModes (int mode, int alt)
    {
        pattern.editMode = mode;
        pattern.editModeAlt = alt;
        return *this;
    }

    // Works on a copy, so the builder is left unchanged and build can be called again. The stable
    // sort orders events by beat, then by time within the beat.
    SlotPattern PatternBuilder::build() const
    {
        SlotPattern p = pattern;
        std::stable_sort (p.events.begin(), p.events.end(), [] (const SlotPattern::Event& a, const SlotPattern::Event& b)
        {
            return a.beat != b.beat ? a.beat < b.beat : a.time < b.time;
        });

        const std::string problem = checkFactoryRules (p);
        if (! problem.empty())
            fail (problem);

        return p;
    }

    // Returns at the first broken rule, checking the pattern settings before any event. The
    // factory bounds here are narrower than the types allow; for example, sync mode must be 1 and
    // the vertical drag mode must be 1.
    std::string checkFactoryRules (const SlotPattern& p)
    {
        for (float v : p.parameters)
            if (! (v >= 0.0f && v <= 1.0f))
                return "parameter outside 0..1";

        if (p.length < 1 || p.length > 8)
            return "length outside 1..8";
        if (p.syncMode != 1)
            return "sync mode is not beat";
        if (p.shuffleMode != 0 && p.shuffleMode != 1)
            return "shuffle mode outside 0..1";
        if (p.snapOn > 1 || p.snapIndex < 0 || p.snapIndex > 7)
            return "snap settings out of range";
        if (p.editMode < 0 || p.editMode > 3 || p.editModeAlt < 1 || p.editModeAlt > 3)
            return "edit modes out of range";
        if (p.instrument < 0 || p.instrument > 7)
            return "instrument out of range";
        if (p.dragModeVert != 1 || p.dragModeHoriz > 1)
            return "drag switches out of range";
        for (float a : p.humanizeAmounts)
            if (! (a >= 0.0f && a <= 1.0f))
                return "humanize amount outside 0..1";

        if (p.events.empty() || p.events.size() > 97)
            return "needs 1 to 97 events, has " + std::to_string (p.events.size());

        // The array is larger than the longest length allowed, and the length is checked above
        // before any event indexes it.
        int perBeat[16] = {};
        for (const auto& e : p.events)
        {
            if (e.beat < 0 || e.beat >= p.length)
                return "event beyond the length";
            if (++perBeat[e.beat] > 69)
                return "more than 69 events in one beat";
            if (! (e.time >= 0.0f && e.time <= 0.9999f))
                return "event time outside 0..0.9999";
            if (e.note != p.instrument + 1)
                return "event note is not the instrument's";

            bool onLevel = false;
            // Level 9 counts only for instruments that have the top level; for any other
            // instrument a velocity of 127 fails.
            for (int l = 1; l <= (hasTopLevel (p.instrument) ? 9 : 8); ++l)
                onLevel = onLevel || e.velocity == levelVelocities[l - 1];
            if (! onLevel)
                return "velocity " + std::to_string (e.velocity) + " is not one of the editor's levels";

            if (! (e.pitch >= 0.14f && e.pitch <= 1.82f))
                return "pitch outside 0.14..1.82";
            if (! (e.duration >= 0.2f && e.duration <= 8.0f))
                return "duration outside 0.2..8";
            if (! (e.gain >= 0.0f && e.gain <= 1.0f))
                return "gain outside 0..1";
        }

        return {};
    }
}
