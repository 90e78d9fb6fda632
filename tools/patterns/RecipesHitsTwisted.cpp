// "Single Hits": sparse hits on the beats the titles name, counted 1 to 4 ("to 2" lands on beat 2 out of
// a short pickup). "Twisted": odd ideas, some of them drawn rather than played.
#include "Recipes.h"

#include <cmath>

namespace PatternRecipes
{
    void addSingleHitRecipes (Registry& r)
    {
        auto bar = [&r] (const char* stem, Instrument instrument, const char* steps, float reverb = 0.2f)
        {
            r.add (PatternBuilder (stem, instrument, 4, Sixteenths).steps (steps).reverb (reverb).humanize (0.1f));
        };

        bar ("hits_01_seeds_4ths", Seeds, "8... 6... 7... 6...");
        bar ("hits_02_seeds_24", Seeds, ".... 8... .... 8...");
        bar ("hits_03_seeds_on_3", Seeds, ".... .... 8... ....");
        bar ("hits_04_ballad_seeds", Seeds, "..23 7... ..23 7...", 0.45f);
        bar ("hits_05_seeds_to_four", Seeds, ".... .... 2345 8...");        // a swell through beat 3 into 4
        bar ("hits_06_tamb_to_2", Tambourine, "..34 9... .... ....");
        bar ("hits_07_tamb_to_4", Tambourine, ".... .... ..34 9...");
        bar ("hits_08_ballad_tamb_2", Tambourine, "...2 7... .... ....", 0.45f);
        bar ("hits_09_ballad_tamb_4", Tambourine, ".... .... ...2 7...", 0.45f);
        bar ("hits_10_bells_to_2", Ghungroos, "..24 9... .... ....");
        bar ("hits_11_bells_to_4", Ghungroos, ".... .... ..24 9...");
        bar ("hits_12_seeds_to_2", Seeds, "..34 8... .... ....");
        bar ("hits_13_seeds_to_4", Seeds, ".... .... ..34 8...");            // a short pickup into 4

        r.add (PatternBuilder ("hits_14_simple_shekere", Calabash, 4, Sixteenths)
                   .steps ("8... .... 8... ....", low (0.72f))
                   .steps (".... 6... .... 6...")
                   .humanize (0.1f));

        bar ("hits_15_egg_to_1", Egg, "8... .... .... ..34");
        bar ("hits_16_shaker_to_1", Shaker, "8... .... .... .234");
        bar ("hits_17_tambourine_to_1", Tambourine, "9... .... .... ..35");
        bar ("hits_18_caxixi_to_1", Caxixi, "9... .... .... .345");
    }

    void addTwistedRecipes (Registry& r)
    {
        r.add (PatternBuilder ("twisted_01_offshake", Shaker, 4, Sixteenths)
                   .steps ("..7. .4.7 ..7. 4.7.").humanize (0.2f));

        // "Ka-chi-chi": triplet figures that drop a stroke now and then.
        r.add (PatternBuilder ("twisted_02_kachichi", Caxixi, 4, Triplets)
                   .steps ("744 .44 744 7.4").humanize (0.15f));

        // Tiny, dry, high clicks on a 3+3+2 figure.
        r.add (PatternBuilder ("twisted_03_matchsticks", SingleShot, 4, Sixteenths)
                   .steps ("6..6 ..6. 6..6 .6..", Touch().p (1.6f).d (4.0f)).humanize (0.1f));

        // Slow crunching steps in deep snow: a footfall and its drag, every two beats.
        r.add (PatternBuilder ("twisted_04_snow_shoes", Seeds, 8, Sixteenths)
                   .steps ("7.4. .... 6.3. ....", low (0.6f))
                   .reverb (0.35f).humanize (0.3f));

        // Septuplets, bouncing between very high and very low.
        r.add (PatternBuilder ("twisted_05_alien_hockey", SingleShot, 4, Septuplets)
                   .steps ("6...... ..6.... 6...... ....6..", Touch().p (1.7f).d (2.0f))
                   .steps ("...8... ......8 ...8... 8......", low (0.45f))
                   .steps (".....4. ....4.. .....4. ..4....", high (1.2f))
                   .humanize (0.1f));

        // Ever faster and louder, eighths, triplets, sixteenths, landing on beat 4.
        {
            PatternBuilder b ("twisted_06_rise_to_4", Shaker, 4, Sixteenths);
            const double positions[] = { 0.0, 0.5, 1.0, 1.0 + 1.0 / 3.0, 1.0 + 2.0 / 3.0, 2.0, 2.25, 2.5, 2.75 };
            for (double p : positions)
            {
                const double x = p / 3.0; // 0 at the start, 1 at beat 4
                b.hitWithGain (p, levelFor (0.1 + 0.7 * x), (float) (0.3 + 0.5 * x),
                               Touch().p ((float) (0.85 + 0.25 * x)));
            }
            b.hitWithGain (3.0, 8, 0.95f, Touch().p (1.1f));
            b.freeTiming().humanize (0.1f);
            r.add (b);
        }

        // Dotted eighth and sixteenth, march accents on 1 and 3.
        r.add (PatternBuilder ("twisted_07_skippy_march", Tambourine, 4, Sixteenths)
                   .steps ("8..4 6..4 8..4 6.44").humanize (0.1f));

        // Chugging sixteenths, choked.
        r.add (PatternBuilder ("twisted_08_groove_train", Shaker, 4, Sixteenths)
                   .steps ("7453 6453 7453 6454", Touch().d (2.0f)).humanize (0.1f));

        // The express at full speed: triplet wheel clatter.
        r.add (PatternBuilder ("twisted_09_orient_express", Caxixi, 4, Triplets)
                   .steps ("844 744 844 766").humanize (0.1f));

        // High, choked, clanky.
        r.add (PatternBuilder ("twisted_10_metal", Tambourine, 4, Sixteenths)
                   .steps ("9.4. 6.4. 9.46 6.4.", Touch().p (1.5f).d (5.0f)).humanize (0.1f));

        // Tick (high) and tock (low), dead on time.
        r.add (PatternBuilder ("twisted_11_clock", SingleShot, 4, Sixteenths)
                   .steps ("7... .... 7... ....", Touch().p (1.5f).d (6.0f))
                   .steps (".... 6... .... 6...", Touch().p (1.1f).d (6.0f))
                   .humanize (0.0f));

        // The tune's rhythm: jin-gle bells, jin-gle bells, jin-gle all the way.
        r.add (PatternBuilder ("twisted_12_jingle_bells", Ghungroos, 8, Eighths)
                   .steps ("768. 768. | 7667 8...").humanize (0.1f));

        // Hop-hop, pause.
        r.add (PatternBuilder ("twisted_13_rabbit_tambourine", Tambourine, 4, Sixteenths)
                   .steps ("96.. .96. 96.. ..96").humanize (0.1f));

        r.add (PatternBuilder ("twisted_14_shakershuffle", Shaker, 4, Sixteenths)
                   .steps ("6474 6474 6474 6475").shuffle (0.6f, 1).humanize (0.2f));
    }
}
