// The musical content of the factory patterns: the instrument a title names, claves where the claves
// are, meters in their number of beats, grids and accents of the basic patterns, single hits on the
// beats their titles name, backbeats on 2 and 4, risers that rise and waves that swell.
#include "SlotPattern.h"
#include "FactoryPatternTables.h"
#include "EmbeddedResources.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <set>
#include <string>
#include <vector>

namespace
{
    // The enumerators take the values 0 to 7 in this order and are compared directly with
    // SlotPattern::instrument. The instrument checks pass only if this order matches the numbering
    // stored in the pattern data.
    enum { Egg, Shaker, Caxixi, Tambourine, SingleShot, Ghungroos, Calabash, Seeds };

    // Appends "_tizzoslot" to the stem to form the embedded resource name, then parses its bytes.
    // A missing resource or a failed parse is recorded as a non-fatal failure, and the pattern is
    // still returned in whatever state it is in, so the caller's own checks also run and report.
    SlotPattern load (const std::string& stem)
    {
        const std::string name = stem + "_tizzoslot";
        int size = 0;
        const char* data = BinaryData::getNamedResource (name.c_str(), size);
        SlotPattern p;
        EXPECT_NE (data, nullptr) << name;
        if (data != nullptr)
        {
            EXPECT_TRUE (p.readFrom (data, (size_t) size)) << name;
        }
        return p;
    }

    // Gives the absolute onset in beats. For example, beat 5 with time 0.5 gives 5.5.
    double position (const SlotPattern::Event& e) { return e.beat + (double) e.time; }

    // Works on a copy so the loaded pattern is untouched. The stable sort keeps events that share
    // a position in their stored order, so comparisons of pitch-filtered lists stay deterministic.
    std::vector<SlotPattern::Event> sortedEvents (const SlotPattern& p)
    {
        auto events = p.events;
        std::stable_sort (events.begin(), events.end(), [] (const auto& a, const auto& b) { return position (a) < position (b); });
        return events;
    }

    // The result is compared with exact equality, so expected lists use values that floats hold
    // exactly, such as 1.5 or 5.5.
    std::vector<double> positions (const SlotPattern& p)
    {
        std::vector<double> out;
        for (const auto& e : sortedEvents (p))
            out.push_back (position (e));
        return out;
    }

    // Starts at 0, so an empty pattern gives 0.
    float maxVelocity (const SlotPattern& p)
    {
        float m = 0.0f;
        for (const auto& e : p.events)
            m = std::max (m, e.velocity);
        return m;
    }

    // The beats (0-based) whose downbeat carries the loudest hits; -1 marks a loudest hit off the beat.
    std::set<int> loudestBeats (const SlotPattern& p)
    {
        std::set<int> beats;
        // Hits are matched with exact float equality against the maximum, so every tie at the top
        // velocity counts. All loud off-beat hits collapse into the single -1 entry of the set.
        const float m = maxVelocity (p);
        for (const auto& e : p.events)
            if (e.velocity == m)
                beats.insert (e.time == 0.0f ? e.beat : -1);
        return beats;
    }

    // Scales the position to grid steps and accepts it if it is within 1e-4 steps of an integer.
    // For example, 2.75 at 4 steps per beat gives 11.0, which is on the grid; at 3 steps per beat
    // it gives 8.25, which is off.
    bool onGrid (double pos, int stepsPerBeat)
    {
        const double steps = pos * stepsPerBeat;
        return std::abs (steps - std::round (steps)) < 1.0e-4;
    }
}

// Walks every pattern in every category. Each whole word of the title found in the table must
// match the pattern's instrument. A title can match several words, and each match counts.
TEST (FactoryPatternContent, TitlesThatNameAnInstrumentPlayIt)
{
    struct Word { const char* word; int instrument; };
    const Word words[] = {
        { "Shaker", Shaker }, { "Shake", Shaker }, { "Maraca", Shaker }, { "Tamb", Tambourine },
        { "Tambourine", Tambourine }, { "Caxixi", Caxixi }, { "Calabash", Calabash }, { "Seeds", Seeds },
        { "Egg", Egg }, { "Singleshot", SingleShot }, { "Bells", Ghungroos }, { "Shekere", Calabash },
    };

    int checked = 0;
    for (int c = 0; c < SLOT_PRESET_NUM_CATEGORIES; ++c)
    {
        for (int i = 0; i < SLOT_PRESET_COUNTS[c]; ++i)
        {
            const auto ref = getFactoryPattern (c, i);
            // Padding with spaces makes every search match whole words only. " Tamb " is not found
            // in " Tambourine Loop ", for example.
            const std::string title = std::string (" ") + ref.title + " ";
            const std::string name (ref.resourceName);
            // Drops the 10 characters of "_tizzoslot" so that load can append them again.
            const auto p = load (name.substr (0, name.size() - 10));

            // The two-word spelling is searched separately because the table holds single words;
            // "Singleshot" covers the joined spelling.
            if (title.find (" Single Shot ") != std::string::npos)
            {
                EXPECT_EQ (p.instrument, SingleShot) << title;
                ++checked;
            }

            for (const auto& w : words)
            {
                if (title.find (std::string (" ") + w.word + " ") != std::string::npos)
                {
                    EXPECT_EQ (p.instrument, w.instrument) << title;
                    ++checked;
                }
            }
        }
    }
    // Guards against a vacuous pass, for instance if the titles stopped containing any of the
    // words.
    EXPECT_GT (checked, 100);
}

// Positions are compared exactly, and the length of 8 beats is two bars. The 3-2 and 2-3 son
// claves differ in which bar holds three hits. The rhumba clave differs from the 2-3 son only in
// its last hit, at 7.5 instead of 7.0.
TEST (FactoryPatternContent, ClavesSitWhereTheClavesAre)
{
    // Two bars of 4/4 counted in beats from 0.
    struct Case { const char* stem; std::vector<double> at; };
    const Case cases[] = {
        { "latin_14_3_2_son_clave", { 0.0, 1.5, 3.0, 5.0, 6.0 } },
        { "latin_15_2_3_son_clave", { 1.0, 2.0, 4.0, 5.5, 7.0 } },
        { "latin_16_2_3_rhumba_clave", { 1.0, 2.0, 4.0, 5.5, 7.5 } },
    };

    for (const auto& c : cases)
    {
        const auto p = load (c.stem);
        EXPECT_EQ (p.length, 8) << c.stem;
        EXPECT_EQ (positions (p), c.at) << c.stem;
    }

    // The guaguancó shekere doubles the 2-3 rumba clave with its low strokes.
    const auto shekere = load ("latin_10_guaguanco_shekere");
    // Strokes with pitch below 1.0 are taken as the low strokes. They must land on exactly the
    // rhumba clave positions listed above.
    std::vector<double> low;
    for (const auto& e : sortedEvents (shekere))
        if (e.pitch < 1.0f)
            low.push_back (position (e));
    EXPECT_EQ (low, (std::vector<double> { 1.0, 2.0, 4.0, 5.5, 7.5 }));
}

// A pattern's length in beats must equal its meter. The joropo has 6 beats because it spans two
// bars of three.
TEST (FactoryPatternContent, MetersHaveTheirNumberOfBeats)
{
    struct Case { const char* stem; int beats; };
    const Case cases[] = {
        { "traditional_10_waltz", 3 }, { "traditional_03_polska", 3 }, { "traditional_09_slangpolska", 3 },
        { "uneven_03_threefour_cricket", 3 }, { "latin_05_joropo_fill", 3 }, { "latin_04_joropo", 6 },
        { "uneven_01_fiveeight_shake", 5 }, { "uneven_07_Sixteen_on_Five", 5 }, { "uneven_09_take_five_shaker", 5 },
        { "uneven_10_take_five_tambourine", 5 }, { "uneven_04_seveneight_marblechew", 7 },
        { "uneven_06_seven_in_16ths", 7 }, { "uneven_11_seven_offbeat", 7 }, { "uneven_12_seven_onbeat", 7 },
    };

    for (const auto& c : cases)
        EXPECT_EQ (load (c.stem).length, c.beats) << c.stem;

    // The waltz: ONE two three.
    const auto waltz = load ("traditional_10_waltz");
    // A set of exactly {0} means every loudest hit sits on the downbeat of the first beat, with no
    // -1 entry for an off-beat one.
    EXPECT_EQ (loudestBeats (waltz), (std::set<int> { 0 }));
    // Each of the three beats must also have some hit exactly on its downbeat.
    for (int beat : { 0, 1, 2 })
        EXPECT_TRUE (std::any_of (waltz.events.begin(), waltz.events.end(),
                                  [beat] (const auto& e) { return e.beat == beat && e.time == 0.0f; }));

    // Joropo: the first bar accented as 6/8, the second as 3/4.
    std::vector<double> accents;
    // Accents at 0, 1.5 and 3.0 are dotted-quarter spacing across the first three-beat bar.
    // Accents at 3, 4 and 5 are quarter spacing in the second bar.
    const auto joropo = load ("latin_04_joropo");
    for (const auto& e : sortedEvents (joropo))
        if (e.velocity == maxVelocity (joropo))
            accents.push_back (position (e));
    EXPECT_EQ (accents, (std::vector<double> { 0.0, 1.5, 3.0, 4.0, 5.0 }));
}

// Only the first two categories hold the basic patterns. The grid size comes from the title:
// "16th" gives 4 steps per beat, "12th" gives 3, and anything else gives 2.
TEST (FactoryPatternContent, BasicPatternsKeepTheirGridAndAccents)
{
    for (int c = 0; c < 2; ++c)
    {
        for (int i = 0; i < SLOT_PRESET_COUNTS[c]; ++i)
        {
            const auto ref = getFactoryPattern (c, i);
            const std::string title (ref.title);
            const std::string name (ref.resourceName);
            SCOPED_TRACE (title);
            const auto p = load (name.substr (0, name.size() - 10));

            const int grid = title.find ("16th") != std::string::npos ? 4 : title.find ("12th") != std::string::npos ? 3 : 2;
            // A failed ASSERT here returns from the whole test, so the remaining patterns are not
            // checked.
            ASSERT_EQ (p.events.size(), (size_t) (p.length * grid)); // every step of the grid played
            for (const auto& e : p.events)
                EXPECT_TRUE (onGrid (position (e), grid));

            // The minimums start at 200, so any velocity below 200 replaces them on the first
            // event of each kind.
            float onBeatMax = 0, onBeatMin = 200, offBeatMax = 0, offBeatMin = 200;
            for (const auto& e : p.events)
            {
                auto& mx = e.time == 0.0f ? onBeatMax : offBeatMax;
                auto& mn = e.time == 0.0f ? onBeatMin : offBeatMin;
                mx = std::max (mx, e.velocity);
                mn = std::min (mn, e.velocity);
            }

            // An "Offbeat" title needs the loudest off-beat hit louder than the loudest on-beat
            // hit. An "Onbeat" title needs even the quietest on-beat hit louder than every
            // off-beat hit. Any other title needs all velocities equal.
            if (title.find ("Offbeat") != std::string::npos)
                EXPECT_LT (onBeatMax, offBeatMax);
            else if (title.find ("Onbeat") != std::string::npos)
                EXPECT_GT (onBeatMin, offBeatMax);
            else
                EXPECT_TRUE (onBeatMin == onBeatMax && offBeatMin == offBeatMax && onBeatMax == offBeatMax);
        }
    }
}

// A title such as "seeds_24" names beats 2 and 4, which is the set {1, 3}. Every loudest hit must
// sit exactly on a downbeat, or a -1 would enter the set.
TEST (FactoryPatternContent, SingleHitsLandOnTheBeatsTheirTitlesName)
{
    // Beats counted from 0: "to 2" lands on beat 1.
    struct Case { const char* stem; std::set<int> beats; };
    const Case cases[] = {
        { "hits_02_seeds_24", { 1, 3 } },          { "hits_03_seeds_on_3", { 2 } },
        { "hits_04_ballad_seeds", { 1, 3 } },      { "hits_05_seeds_to_four", { 3 } },
        { "hits_06_tamb_to_2", { 1 } },            { "hits_07_tamb_to_4", { 3 } },
        { "hits_08_ballad_tamb_2", { 1 } },        { "hits_09_ballad_tamb_4", { 3 } },
        { "hits_10_bells_to_2", { 1 } },           { "hits_11_bells_to_4", { 3 } },
        { "hits_12_seeds_to_2", { 1 } },           { "hits_13_seeds_to_4", { 3 } },
        { "hits_15_egg_to_1", { 0 } },             { "hits_16_shaker_to_1", { 0 } },
        { "hits_17_tambourine_to_1", { 0 } },      { "hits_18_caxixi_to_1", { 0 } },
        { "hiphop_04_calabash_to_2", { 1 } },      { "twisted_06_rise_to_4", { 3 } },
    };

    for (const auto& c : cases)
    {
        const auto p = load (c.stem);
        EXPECT_EQ (loudestBeats (p), c.beats) << c.stem;
    }

    // The quarter notes: one hit on every beat and nothing else.
    EXPECT_EQ (positions (load ("hits_01_seeds_4ths")), (std::vector<double> { 0.0, 1.0, 2.0, 3.0 }));
}

// The expected backbeats come from each pattern's own length. The odd 0-based beats are used, so a
// length of 8 gives {1, 3, 5, 7}. Every backbeat must carry a loudest hit, and no loudest hit may
// fall anywhere else.
TEST (FactoryPatternContent, SoulTambourinesSmackTwoAndFour)
{
    const char* stems[] = {
        "motown_01_tovikson1_tamb", "motown_02_tovikson2_tamb", "motown_03_tovikson3_tamb", "motown_19_euphoria_tamb",
        "motown_04_melvra1_tamb", "motown_05_melvra2_tamb", "motown_06_melvra3_tamb", "motown_07_melvra4_tamb",
        "motown_08_melvra6_tamb", "motown_09_melvra7_tamb", "motown_13_tovik1_tamb", "motown_14_tovik2_tamb",
        "motown_15_tovik3_tamb", "motown_16_tovik4_tamb", "motown_17_tovik5_tamb", "hiphop_05_tamb_beat",
        "hiphop_06_tamb_beat_2", "hiphop_13_never_tambourine", "hiphop_14_continue_tambourine",
    };

    for (const char* stem : stems)
    {
        const auto p = load (stem);
        std::set<int> backbeats;
        for (int b = 1; b < p.length; b += 2)
            backbeats.insert (b);
        EXPECT_EQ (p.instrument, Tambourine) << stem;
        EXPECT_EQ (loudestBeats (p), backbeats) << stem;
    }
}

// In onset order, velocity and pitch never fall and gain strictly rises. Each gap to the next hit
// is no longer than the gap before it, with 1e-6 slack, so the hits hold their pace or speed up.
TEST (FactoryPatternContent, RisersRiseAndWavesSwell)
{
    for (const char* stem : { "sfx_05_two_bar_riser", "sfx_06_one_bar_riser", "twisted_06_rise_to_4" })
    {
        SCOPED_TRACE (stem);
        const auto events = sortedEvents (load (stem));
        // At least eight events keep the trend checks meaningful. A failure returns from the whole
        // test, so the wave checks are skipped too.
        ASSERT_GE (events.size(), 8u);
        for (size_t k = 1; k < events.size(); ++k)
        {
            EXPECT_GE (events[k].velocity, events[k - 1].velocity);
            EXPECT_GT (events[k].gain, events[k - 1].gain);
            EXPECT_GE (events[k].pitch, events[k - 1].pitch);
            if (k + 1 < events.size())
            {
                EXPECT_LE (position (events[k + 1]) - position (events[k]), position (events[k]) - position (events[k - 1]) + 1.0e-6);
            }
        }
    }

    // Normalizes each onset by the pattern length. The range [0.25, 0.75) counts as the middle and
    // the rest as the ends, and gain is averaged over each group. With length 4, an onset at 1.0
    // gives x = 0.25, which is middle; one at 3.0 gives 0.75, which is an end.
    auto middleAndEnds = [] (const SlotPattern& p, double& middle, double& ends)
    {
        int nm = 0, ne = 0;
        middle = ends = 0;
        for (const auto& e : p.events)
        {
            const double x = position (e) / p.length;
            if (x >= 0.25 && x < 0.75) { middle += e.gain; ++nm; }
            else { ends += e.gain; ++ne; }
        }
        middle /= nm;
        ends /= ne;
    };

    double middle, ends;
    middleAndEnds (load ("sfx_01_wave"), middle, ends);
    // The wave's middle must average more than 0.3 gain above its ends. The inverted wave must
    // show the reverse.
    EXPECT_GT (middle, ends + 0.3);
    middleAndEnds (load ("sfx_02_inv_wave"), middle, ends);
    EXPECT_LT (middle + 0.3, ends);
}

TEST (FactoryPatternContent, FeelsGridsAndTuplets)
{
    // Samba: every sixteenth played, the fourth of each beat pushing.
    const auto samba = load ("latin_08_samba_shaker");
    // The count and grid checks together require sixteen hits on the sixteenth grid. Hits at time
    // 0.75, the fourth sixteenth of a beat, must carry the top velocity.
    ASSERT_EQ (samba.events.size(), 16u);
    for (const auto& e : samba.events)
        EXPECT_TRUE (onGrid (position (e), 4));
    for (const auto& e : samba.events)
        if (std::abs (e.time - 0.75f) < 1.0e-6f)
        {
            EXPECT_EQ (e.velocity, maxVelocity (samba));
        }

    // Shuffled sixteenths on the 16th-triplet grid: long-short pairs.
    for (const auto& e : load ("hiphop_19_shuffle_egg16h_triplets").events)
    {
        // Allowed offsets are 0, 1/3, 1/2 and 5/6. Each half beat therefore splits into a long 1/3
        // followed by a short 1/6.
        const double t = e.time;
        EXPECT_TRUE (std::abs (t) < 1e-6 || std::abs (t - 1.0 / 3.0) < 1e-6 || std::abs (t - 0.5) < 1e-6 || std::abs (t - 5.0 / 6.0) < 1e-6) << t;
    }

    // Both shuffle patterns use shuffleMode 1. parameters[10] is strictly between 0 and 0.5 for
    // the "alomst" pattern and at least 0.5 for the full shuffle.
    const auto almost = load ("hiphop_20_alomst_shuffle_shaker");
    EXPECT_EQ (almost.shuffleMode, 1);
    EXPECT_GT (almost.parameters[10], 0.0f);
    EXPECT_LT (almost.parameters[10], 0.5f);
    const auto shuffle = load ("twisted_14_shakershuffle");
    EXPECT_EQ (shuffle.shuffleMode, 1);
    EXPECT_GE (shuffle.parameters[10], 0.5f);

    // Quintuplets and septuplets.
    for (const char* stem : { "uneven_05_quintuplet_fours", "uneven_08_Five_Caxixi" })
        for (const auto& e : load (stem).events)
            EXPECT_TRUE (onGrid (position (e), 5)) << stem;
    // Every onset must land on a grid of 7 steps per beat.
    for (const auto& e : load ("twisted_05_alien_hockey").events)
        EXPECT_TRUE (onGrid (position (e), 7));

    // Four against three: accents every fourth pulse of the triplet grid.
    std::vector<double> accents;
    // Velocity 103 or more marks an accent. There must be exactly three, with the second and third
    // four triplet pulses apart, at 4/3 and 8/3 beats. The first accent's position is not checked.
    const auto fourInThree = load ("uneven_02_foureight_in_three");
    for (const auto& e : sortedEvents (fourInThree))
        if (e.velocity >= 103.0f)
            accents.push_back (position (e));
    ASSERT_EQ (accents.size(), 3u);
    EXPECT_NEAR (accents[1], 4.0 / 3.0, 1e-6);
    EXPECT_NEAR (accents[2], 8.0 / 3.0, 1e-6);

    // Dotted eighths: 3+3+3+3+4 sixteenths.
    std::vector<double> dotted;
    // Hits of velocity 87 or more must step by 0.75 beats, which is three sixteenths each.
    const auto eights = load ("traditional_14_dotted_eights");
    for (const auto& e : sortedEvents (eights))
        if (e.velocity >= 87.0f)
            dotted.push_back (position (e));
    EXPECT_EQ (dotted, (std::vector<double> { 0.0, 0.75, 1.5, 2.25, 3.0 }));

    // The 12/8 bell: x.x.xx.x.x.x on the high gourd, the low stroke on the first pulse.
    std::set<int> bell, bass;
    for (const auto& e : load ("traditional_13_african_calabash_rhythm").events)
    {
        // Multiplying by 3 and rounding gives eighth-note triplet pulses. Beat 1 at time 2/3
        // becomes pulse 5. Events with pitch exactly 1.0 join neither set.
        const int pulse = (int) std::lround (position (e) * 3.0);
        if (e.pitch > 1.0f) bell.insert (pulse);
        if (e.pitch < 1.0f) bass.insert (pulse);
    }
    EXPECT_EQ (bell, (std::set<int> { 2, 4, 5, 7, 9, 11 }));
    // The bell set must match exactly, while the low strokes only need one on pulse 0.
    EXPECT_TRUE (bass.count (0) == 1);

    // The drunk patterns lag off the grid but keep their downbeats.
    for (const char* stem : { "hiphop_01_drunk_shaker", "hiphop_02_drunk_caxixi", "hiphop_03_drunk_single_shot" })
    {
        // Each drunk pattern needs snapOn of 0 and at least one onset off the sixteenth grid. It
        // still needs some hit exactly at beat 0, time 0.
        const auto p = load (stem);
        EXPECT_EQ (p.snapOn, 0) << stem;
        int offGrid = 0;
        for (const auto& e : p.events)
            offGrid += onGrid (position (e), 4) ? 0 : 1;
        EXPECT_GT (offGrid, 0) << stem;
        EXPECT_TRUE (std::any_of (p.events.begin(), p.events.end(), [] (const auto& e) { return e.beat == 0 && e.time == 0.0f; })) << stem;
    }
}
