// "Uneven": odd meters and tuplet grids (5/8, 7/8, 5/4, 7/4, quintuplets, groups of four over
// triplets). "SFX": textures drawn by code: swells, risers, crowds, crackle.
#include "Recipes.h"

#include <cmath>
#include <set>

namespace PatternRecipes
{
    namespace
    {
        constexpr double pi = 3.14159265358979323846;

        // Puts n hits at distinct random steps of a grid over the whole pattern; the caller styles each.
        template <typename Styler>
        void scatter (PatternBuilder& b, int grid, int n, Styler&& style)
        {
            std::set<int> used;
            const int total = b.getBeats() * grid;
            while ((int) used.size() < n)
            {
                const int step = b.rng().between (0, total - 1);
                if (used.insert (step).second)
                    style ((double) step / grid);
            }
        }
    }

    void addUnevenRecipes (Registry& r)
    {
        // Two bars of 5/8, grouped 3+2.
        r.add (PatternBuilder ("uneven_01_fiveeight_shake", Shaker, 5, Eighths)
                   .steps ("84474 | 84474").humanize (0.15f));

        // Groups of four on the triplet grid: three groups to the bar, four against three.
        r.add (PatternBuilder ("uneven_02_foureight_in_three", Egg, 4, Triplets)
                   .steps ("8444 7444 7444").humanize (0.15f));

        // 3/4 with a cricket's chirps on 1 and 3.
        r.add (PatternBuilder ("uneven_03_threefour_cricket", Seeds, 3, ThirtySeconds)
                   .steps ("7.6.5... ........ 6.5.4...", Touch().p (1.6f).d (2.0f)).humanize (0.1f));

        // Two bars of 7/8, grouped 2+2+3.
        r.add (PatternBuilder ("uneven_04_seveneight_marblechew", Calabash, 7, Eighths)
                   .steps ("8474744 | 8474744").humanize (0.15f));

        // Quintuplet sixteenths accented in fours: the accent walks across the beats.
        r.add (PatternBuilder ("uneven_05_quintuplet_fours", Shaker, 4, Quintuplets)
                   .steps ("8444 7444 7444 7444 7444").humanize (0.1f));

        // Sixteenths in groups of seven (2+2+3): four groups fill seven beats.
        r.add (PatternBuilder ("uneven_06_seven_in_16ths", Egg, 7, Sixteenths)
                   .steps ("8.5.5.. 7.5.5.. 7.5.5.. 7.5.5..").humanize (0.1f));

        // Sixteenths in 5/4, phrased 3+2 beats.
        r.add (PatternBuilder ("uneven_07_Sixteen_on_Five", Shaker, 5, Sixteenths)
                   .steps ("8353 5353 5353 7353 5354").humanize (0.15f));

        // Quintuplets on the caxixi: strokes on 1, 3 and 5 of every five.
        r.add (PatternBuilder ("uneven_08_Five_Caxixi", Caxixi, 4, Quintuplets)
                   .steps ("8.5.4 6.5.4 7.5.4 6.5.5").humanize (0.1f));

        // Swung 5/4, 3+2: accents on 1 and 4.
        r.add (PatternBuilder ("uneven_09_take_five_shaker", Shaker, 5, Triplets)
                   .steps ("8.. 5.4 6.4 7.. 5.4").humanize (0.15f));

        r.add (PatternBuilder ("uneven_10_take_five_tambourine", Tambourine, 5, Triplets)
                   .steps ("9.. ..6 6.. 9.. 5.4").humanize (0.15f));

        // 7/4 in eighths, grouped 2+2+3 beats: off-beats accented, then the beats.
        r.add (PatternBuilder ("uneven_11_seven_offbeat", Shaker, 7, Eighths)
                   .steps ("48 47 48 47 48 47 47").humanize (0.15f));

        r.add (PatternBuilder ("uneven_12_seven_onbeat", Shaker, 7, Eighths)
                   .steps ("84 74 84 74 84 74 74").humanize (0.15f));
    }

    void addSfxRecipes (Registry& r)
    {
        // A swell over two bars: sixteenths growing from nothing to full and falling away again.
        {
            PatternBuilder b ("sfx_01_wave", Shaker, 8, Sixteenths);
            for (int i = 0; i < 32; ++i)
            {
                const double p = i / 4.0;
                const double s = std::sin (pi * p / 8.0);
                const double a = s * s;
                b.hitWithGain (p, levelFor (a), (float) (0.1 + 0.85 * a));
            }
            r.add (b.editModes (3, 1).reverb (0.35f).humanize (0.1f));
        }
        // The other way round: loud at the ends, a hush in the middle.
        {
            PatternBuilder b ("sfx_02_inv_wave", Shaker, 8, Sixteenths);
            for (int i = 0; i < 32; ++i)
            {
                const double p = i / 4.0;
                const double c = std::cos (pi * p / 8.0);
                const double a = c * c;
                b.hitWithGain (p, levelFor (a), (float) (0.1 + 0.85 * a));
            }
            r.add (b.editModes (3, 1).reverb (0.35f).humanize (0.1f));
        }
        // Septuplets whose gain ramps up through every beat, the pitch stepping up beat by beat.
        {
            PatternBuilder b ("sfx_03_machine_wave", Egg, 4, Septuplets);
            for (int beat = 0; beat < 4; ++beat)
                for (int k = 0; k < 7; ++k)
                {
                    const double x = k / 6.0;
                    b.hitWithGain (beat + k / 7.0, levelFor (0.2 + 0.7 * x), (float) (0.2 + 0.7 * x),
                                   Touch().p ((float) (0.8 + 0.1 * beat)).d (3.0f));
                }
            r.add (b.editModes (3, 1).humanize (0.0f));
        }
        // Huge slow footfalls and a low growl rising in between.
        {
            PatternBuilder b ("sfx_04_dinosaur_park", Calabash, 8, ThirtySeconds);
            for (double p : { 0.0, 2.0, 4.0, 6.0 })
                b.hitWithGain (p, 8, 0.95f, Touch().p (0.2f));
            for (double start : { 3.0, 7.0 })
                for (int k = 0; k < 8; ++k)
                {
                    const double x = k / 7.0;
                    b.hitWithGain (start + k / 8.0, levelFor (0.2 + 0.5 * x), (float) (0.25 + 0.4 * x),
                                   Touch().p ((float) (0.14 + 0.12 * x)).d (1.0f));
                }
            r.add (b.reverb (0.6f).humanize (0.15f));
        }
        // Two bars that speed up (eighths, triplets, sixteenths, sextuplets, 32nds), grow louder and
        // rise in pitch.
        {
            PatternBuilder b ("sfx_05_two_bar_riser", Shaker, 8, ThirtySeconds);
            struct Section { int fromBeat, toBeat, perBeat; };
            for (const Section s : { Section { 0, 2, 2 }, Section { 2, 4, 3 }, Section { 4, 6, 4 }, Section { 6, 7, 6 }, Section { 7, 8, 8 } })
                for (int beat = s.fromBeat; beat < s.toBeat; ++beat)
                    for (int k = 0; k < s.perBeat; ++k)
                    {
                        const double p = beat + (double) k / s.perBeat;
                        const double x = p / 8.0;
                        b.hitWithGain (p, levelFor (0.05 + 0.95 * x), (float) (0.15 + 0.8 * x),
                                       Touch().p ((float) (0.9 + 0.3 * x)));
                    }
            r.add (b.freeTiming().reverb (0.3f).humanize (0.1f));
        }
        // One bar: eighths, triplets, sixteenths, 32nds.
        {
            PatternBuilder b ("sfx_06_one_bar_riser", Shaker, 4, ThirtySeconds);
            const int perBeat[4] = { 2, 3, 4, 8 };
            for (int beat = 0; beat < 4; ++beat)
                for (int k = 0; k < perBeat[beat]; ++k)
                {
                    const double p = beat + (double) k / perBeat[beat];
                    const double x = p / 4.0;
                    b.hitWithGain (p, levelFor (0.05 + 0.95 * x), (float) (0.15 + 0.8 * x),
                                   Touch().p ((float) (0.9 + 0.3 * x)));
                }
            r.add (b.freeTiming().reverb (0.3f).humanize (0.1f));
        }
        // Scattered low knocks in a big wet room.
        {
            PatternBuilder b ("sfx_07_cave_chaos", Calabash, 8, ThirtySeconds);
            scatter (b, ThirtySeconds, 24, [&b] (double p)
            {
                b.hitWithGain (p, b.rng().between (2, 7), (float) b.rng().range (0.3, 0.8),
                               Touch().p ((float) b.rng().range (0.3, 0.8)));
            });
            r.add (b.reverb (0.75f).humanize (0.3f));
        }
        // Crackle: many faint, tiny, high grains off the grid.
        {
            PatternBuilder b ("sfx_08_static", Seeds, 4, ThirtySeconds);
            for (int i = 0; i < 64; ++i)
            {
                const double p = (i + b.rng().range (0.0, 0.9)) / 16.0;
                b.hitWithGain (p, b.rng().between (1, 3), (float) b.rng().range (0.1, 0.4),
                               Touch().p ((float) b.rng().range (1.4, 1.8)).d ((float) b.rng().range (4.0, 8.0)));
            }
            r.add (b.freeTiming().filter (0.9f).humanize (0.4f));
        }
        // Rattles of chain: short bursts that die away.
        {
            PatternBuilder b ("sfx_09_chains", Ghungroos, 8, ThirtySeconds);
            for (double start : { 0.0, 2.5, 4.0, 6.75 })
                for (int k = 0; k < 6; ++k)
                {
                    const double x = k / 5.0;
                    b.hitWithGain (start + k / 8.0, levelFor (0.8 - 0.6 * x), (float) (0.9 - 0.6 * x),
                                   Touch().p ((float) (0.7 - 0.05 * x)).d (1.5f));
                }
            r.add (b.reverb (0.3f).humanize (0.3f));
        }
        // A crowd clapping, each clap its own time, strength and pitch.
        {
            PatternBuilder b ("sfx_10_applause", SingleShot, 4, ThirtySeconds);
            for (int i = 0; i < 88; ++i)
            {
                const double p = (i + b.rng().range (0.0, 0.95)) / 22.0;
                b.hitWithGain (p, b.rng().between (2, 6), (float) b.rng().range (0.3, 0.8),
                               Touch().p ((float) b.rng().range (0.85, 1.25)).d (1.5f));
            }
            r.add (b.freeTiming().reverb (0.4f).humanize (0.5f));
        }
        // A helicopter passing: low rotor thumps on the 16th-triplet grid, growing as it comes, the pitch
        // dropping as it passes, fading as it goes.
        {
            PatternBuilder b ("sfx_11_get_to_the_choppa", Calabash, 8, Sextuplets);
            for (int i = 0; i < 48; ++i)
            {
                const double p = i / 6.0;
                const double x = p / 8.0;
                const double near = x < 0.7 ? x / 0.7 : 1.0 - (x - 0.7) / 0.3 * 0.85;
                const double thump = (i % 2 == 0) ? 1.0 : 0.6;
                b.hitWithGain (p, levelFor (near * thump), (float) (0.1 + 0.85 * near * thump),
                               Touch().p ((float) (x < 0.7 ? 0.55 : 0.45)).d (2.0f));
            }
            r.add (b.editModes (3, 1).reverb (0.25f).humanize (0.05f));
        }
        // Seeds poured into a jar: a trickle, a rush, a trickle; the pitch rises as the jar fills.
        {
            PatternBuilder b ("sfx_12_pour", Seeds, 8, ThirtySeconds);
            double p = 0.0;
            while (p < 7.9)
            {
                const double x = p / 8.0;
                const double flow = std::sin (pi * x);
                b.hitWithGain (p, levelFor (0.2 + 0.5 * flow), (float) (0.2 + 0.6 * flow),
                               Touch().p ((float) (0.9 + 0.6 * x)).d (2.0f));
                p += 0.5 - 0.4 * flow + b.rng().range (0.0, 0.04);
            }
            r.add (b.freeTiming().humanize (0.3f));
        }
        // Chewing: a crunch on every beat, each bite a little different.
        {
            PatternBuilder b ("sfx_13_chewing", Calabash, 4, ThirtySeconds);
            for (int beat = 0; beat < 4; ++beat)
                for (double offset : { 0.0, 0.125, 0.375 })
                    b.hitWithGain (beat + offset + b.rng().range (0.0, 0.03), b.rng().between (4, 6),
                                   (float) b.rng().range (0.45, 0.8),
                                   Touch().p ((float) b.rng().range (0.75, 0.95)).d (2.5f));
            r.add (b.freeTiming().filter (0.7f).humanize (0.2f));
        }
        // A pane shattering on 1: a dense, high burst dying away, then stray shards tinkling.
        {
            PatternBuilder b ("sfx_14_broken_glass_loop", Tambourine, 4, ThirtySeconds);
            for (int k = 0; k < 16; ++k)
            {
                const double x = k / 15.0;
                b.hitWithGain (k / 32.0 + b.rng().range (0.0, 0.02), levelFor (0.95 - 0.7 * x), (float) (0.95 - 0.6 * x),
                               Touch().p ((float) b.rng().range (1.6, 1.8)).d (3.0f));
            }
            for (int k = 0; k < 8; ++k)
                b.hitWithGain (0.75 + k * 0.4 + b.rng().range (0.0, 0.1), b.rng().between (2, 4),
                               (float) b.rng().range (0.15, 0.35),
                               Touch().p ((float) b.rng().range (1.6, 1.82)).d (2.0f));
            r.add (b.freeTiming().reverb (0.4f).humanize (0.1f));
        }
        // One random figure, then its variations: shifted up, played backwards, doubled.
        {
            PatternBuilder b ("sfx_15_organized_chaos", Egg, 4, ThirtySeconds);
            std::set<int> figure;
            while (figure.size() < 4)
                figure.insert (b.rng().between (0, 7));
            figure.insert (0);
            for (int step : figure)
            {
                const int level = step == 0 ? 7 : 4;
                b.hit (step / 8.0, level);
                b.hit (1.0 + step / 8.0, level, Touch().p (1.25f));
                b.hit (2.0 + (7 - step) / 8.0, level, Touch().p (0.85f));
            }
            for (int step : figure)
                if (step % 2 == 0)
                {
                    b.hit (3.0 + step / 16.0, 5, Touch().d (2.0f));
                    b.hit (3.5 + step / 16.0, 6, Touch().d (2.0f));
                }
            r.add (b.humanize (0.1f));
        }
        // Brushes: soft sweeps on every triplet pulse, taps on 2 and 4 with the swung pickup.
        r.add (PatternBuilder ("sfx_16_brushes", Shaker, 4, Triplets)
                   .steps ("323 724 323 724").reverb (0.3f).humanize (0.25f));
    }
}
