// "Hiphop / RnB" and "Soul". Hip-hop patterns lean on the backbeat and on feel: the "drunk" ones are
// played deliberately late on the off-beat sixteenths, as a drummer plays them against the grid. The
// soul patterns are mostly tambourine: the smack on 2 and 4 with shakes around it.
#include "Recipes.h"

namespace PatternRecipes
{
    namespace
    {
        // The off-beat sixteenths lag the grid (the "e" most, the "a" a little less), with a small
        // unsteady wobble on top; the beat itself stays put.
        PatternBuilder::Feel drunkFeel (PatternBuilder& b)
        {
            return [&b] (double, int step)
            {
                static const double lag[4] = { 0.0, 0.055, 0.03, 0.065 };
                return step % 4 == 0 ? 0.0 : lag[step % 4] + b.rng().range (-0.015, 0.015);
            };
        }
    }

    void addHiphopRecipes (Registry& r)
    {
        {
            PatternBuilder b ("hiphop_01_drunk_shaker", Shaker, 4, Sixteenths);
            b.feel (drunkFeel (b)).steps ("7.53 6.5. 7.53 6354").freeTiming().humanize (0.3f);
            r.add (b);
        }
        {
            // Caxixi leaning on 2 and 4 like a snare, ghosted around them.
            PatternBuilder b ("hiphop_02_drunk_caxixi", Caxixi, 4, Sixteenths);
            b.feel (drunkFeel (b)).steps ("5.3. 8..4 .5.3 8.4.").freeTiming().humanize (0.3f);
            r.add (b);
        }
        {
            PatternBuilder b ("hiphop_03_drunk_single_shot", SingleShot, 4, Sixteenths);
            b.feel (drunkFeel (b)).steps ("7..5 ..6. 4.7. ..5.").freeTiming().humanize (0.3f);
            r.add (b);
        }

        // A two-sixteenth pickup that lands on beat 2, and a ghost on the "&" of 3.
        r.add (PatternBuilder ("hiphop_04_calabash_to_2", Calabash, 4, Sixteenths)
                   .steps ("..24 8... ..3. ....").humanize (0.2f));

        r.add (PatternBuilder ("hiphop_05_tamb_beat", Tambourine, 4, Sixteenths)
                   .steps ("3.3. 9.3. 3.3. 9.33").humanize (0.2f));

        r.add (PatternBuilder ("hiphop_06_tamb_beat_2", Tambourine, 4, Sixteenths)
                   .steps ("3.43 9.43 3.43 9.34").shuffle (0.25f, 1).humanize (0.2f));

        r.add (PatternBuilder ("hiphop_07_broken_shaker", Shaker, 4, Sixteenths)
                   .steps ("7.45 .6.4 7..5 .64.").humanize (0.2f));

        // Two bars, soft backbeats played behind the beat, a long room.
        r.add (PatternBuilder ("hiphop_08_sad_tambourine", Tambourine, 8, Sixteenths)
                   .steps (".... 6... .... 6..3 | .... 6... .... 6.3.", Touch().late (0.03))
                   .freeTiming().reverb (0.45f).filter (0.8f).humanize (0.2f));

        // Laid back: every hit a little late.
        r.add (PatternBuilder ("hiphop_09_tired_calabash", Calabash, 4, Sixteenths)
                   .steps ("5.4. 7.4. 5.4. 7.43", Touch().late (0.035))
                   .freeTiming().filter (0.8f).humanize (0.25f));

        // Nervous 32nd bursts that fade out within the beat.
        r.add (PatternBuilder ("hiphop_10_angsty_seeds", Seeds, 4, ThirtySeconds)
                   .steps ("7.4.6543 ..6...4. 7.4.6543 6.4.6.4.", tight()).humanize (0.2f));

        // A closed hat with one open hat on the "&" of 4.
        r.add (PatternBuilder ("hiphop_11_caxixi_hihat", Caxixi, 4, Sixteenths)
                   .steps ("7.5. 7.54 7.5. 7...", Touch().d (2.5f))
                   .steps (".... .... .... ..6.", open())
                   .humanize (0.15f));

        // Even, unbothered sixteenths with the lightest lilt.
        r.add (PatternBuilder ("hiphop_12_adiafora", Egg, 4, Sixteenths)
                   .steps ("6353 6353 6353 6354").shuffle (0.15f, 1).humanize (0.2f));

        r.add (PatternBuilder ("hiphop_13_never_tambourine", Tambourine, 8, Sixteenths)
                   .steps ("3... 9..3 .... 9... | 3... 9..3 ..4. 9.6.").humanize (0.2f));

        r.add (PatternBuilder ("hiphop_14_continue_tambourine", Tambourine, 4, Sixteenths)
                   .steps ("2323 9323 2323 9343").humanize (0.2f));

        // Low, muffled and heavy.
        r.add (PatternBuilder ("hiphop_15_buried_dog", Calabash, 4, Sixteenths)
                   .steps ("8..5 ..6. .8.. 5.4.", low (0.55f))
                   .filter (0.35f).reverb (0.35f).humanize (0.2f));

        // "What what": two quick hits on 1 and its "&", an answer later in the bar.
        r.add (PatternBuilder ("hiphop_16_whatwhat_bells", Ghungroos, 8, Sixteenths)
                   .steps ("9.9. .... ..5. .... | 9.9. .... ..5. 4.6.").humanize (0.15f));

        r.add (PatternBuilder ("hiphop_17_cellar_seeds", Seeds, 4, Sixteenths)
                   .steps ("6.35 .4.6 .35. 6.4.").filter (0.45f).reverb (0.5f).humanize (0.2f));

        // Trap hat: closed 16ths, a 32nd stutter on 2 and a rising 32nd roll into the next bar.
        r.add (PatternBuilder ("hiphop_18_32nd_hat", Shaker, 4, ThirtySeconds)
                   .steps ("6.4.5.4. 6.4.4444 6.4.5.4. 6.4.5678", closed()).humanize (0.1f));

        // Shuffled sixteenths written on the 16th-triplet grid: long-short pairs.
        r.add (PatternBuilder ("hiphop_19_shuffle_egg16h_triplets", Egg, 4, Sextuplets)
                   .steps ("6.35.3 6.37.4 6.35.3 6.37.5").humanize (0.2f));

        // Straight sixteenths pulled a third of the way towards a shuffle.
        r.add (PatternBuilder ("hiphop_20_alomst_shuffle_shaker", Shaker, 4, Sixteenths)
                   .steps ("7353 6353 7354 6353").shuffle (0.35f, 1).humanize (0.2f));
    }

    void addSoulRecipes (Registry& r)
    {
        // Tambourine smack on 2 and 4, soft taps on 1 and 3.
        r.add (PatternBuilder ("motown_01_tovikson1_tamb", Tambourine, 4, Eighths)
                   .steps ("3.9.3.9.").humanize (0.2f));

        r.add (PatternBuilder ("motown_02_tovikson2_tamb", Tambourine, 4, Eighths)
                   .steps ("44 94 44 94").humanize (0.2f));

        r.add (PatternBuilder ("motown_03_tovikson3_tamb", Tambourine, 4, Sixteenths)
                   .steps ("4.34 9.34 4.34 9.43").humanize (0.2f));

        // Every beat smacked, shakes between: the ecstatic four-on-the-floor of a soul stomper.
        r.add (PatternBuilder ("motown_19_euphoria_tamb", Tambourine, 4, Sixteenths)
                   .steps ("8.54 9.54 8.54 9.55").humanize (0.2f));

        // Triplet shuffle with the backbeat.
        r.add (PatternBuilder ("motown_04_melvra1_tamb", Tambourine, 4, Triplets)
                   .steps ("5.4 9.4 5.4 9.4").humanize (0.2f));

        r.add (PatternBuilder ("motown_05_melvra2_tamb", Tambourine, 4, Sixteenths)
                   .steps ("4... 9... 4..4 9...").humanize (0.2f));

        r.add (PatternBuilder ("motown_06_melvra3_tamb", Tambourine, 4, Eighths)
                   .steps ("37 97 37 97").humanize (0.2f));

        r.add (PatternBuilder ("motown_07_melvra4_tamb", Tambourine, 4, Sixteenths)
                   .steps ("4..5 9..4 .5.4 9.5.").humanize (0.2f));

        // Two bars; the second ends with a pickup into the next phrase.
        r.add (PatternBuilder ("motown_08_melvra6_tamb", Tambourine, 8, Sixteenths)
                   .steps ("4.4. 9.4. 4.4. 9.4. | 4.4. 9.4. 4.44 9.66").humanize (0.2f));

        r.add (PatternBuilder ("motown_09_melvra7_tamb", Tambourine, 8, Triplets)
                   .steps ("5.3 9.4 5.3 9.4 | 5.3 9.4 5.4 955").humanize (0.2f));

        // Shaker sixteenths leaning on the beat, and the same leaning on the off-beats.
        r.add (PatternBuilder ("motown_10_shake_on", Shaker, 4, Sixteenths)
                   .steps ("7343 6343 7343 6344").shuffle (0.2f, 1).humanize (0.25f));

        r.add (PatternBuilder ("motown_11_shake_off", Shaker, 4, Sixteenths)
                   .steps ("3474 3474 3474 3475").shuffle (0.2f, 1).humanize (0.25f));

        // Loose hands: a lot of time humanize.
        r.add (PatternBuilder ("motown_12_sloppy_maraca", Shaker, 4, Sixteenths)
                   .steps ("6.46 6.45 6.46 6.54")
                   .humanize (0.6f).humanizeAmounts (1.0f, 0.4f, 0.3f, 0.0f, 0.1f, 0.0f));

        r.add (PatternBuilder ("motown_13_tovik1_tamb", Tambourine, 4, Eighths)
                   .steps ("7.9.7.9.").humanize (0.2f));

        r.add (PatternBuilder ("motown_14_tovik2_tamb", Tambourine, 4, Triplets)
                   .steps ("344 944 344 944").humanize (0.2f));

        r.add (PatternBuilder ("motown_15_tovik3_tamb", Tambourine, 4, Sixteenths)
                   .steps ("5.4. 9.4. .4.5 9.4.").humanize (0.2f));

        r.add (PatternBuilder ("motown_16_tovik4_tamb", Tambourine, 8, Eighths)
                   .steps ("34943494 | 34943496").humanize (0.2f));

        r.add (PatternBuilder ("motown_17_tovik5_tamb", Tambourine, 4, Sixteenths)
                   .steps ("7454 9454 7454 9455").humanize (0.2f));

        r.add (PatternBuilder ("motown_18_caxixi", Caxixi, 4, Sixteenths)
                   .steps ("7.35 8.35 7.35 8.53").humanize (0.2f));

        // Steady eighths, and driving sixteenths.
        r.add (PatternBuilder ("motown_20_blue_collar_maraca", Shaker, 4, Eighths)
                   .steps ("65656565").humanize (0.2f));

        r.add (PatternBuilder ("motown_21_hard_work_maraca", Shaker, 4, Sixteenths)
                   .steps ("7464 7464 7464 7465").humanize (0.2f));

        // Closed (choked) strokes on the beat, "e" and "a"; an open stroke on every "&".
        r.add (PatternBuilder ("motown_22_open_closed_shaker", Shaker, 4, Sixteenths)
                   .steps ("64.4 64.4 64.4 64.4", closed())
                   .steps ("..7. ..7. ..7. ..7.", open())
                   .humanize (0.2f));
    }
}
