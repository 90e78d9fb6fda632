// "Latin" and "World". The clave patterns sit exactly where the claves do (two bars of 4/4 on the
// eighth-note pulse); the cascara, catá, bell and güira patterns are the usual ones of their styles;
// the Arabic rhythms keep dum (low) and tek (high) apart by pitch.
#include "Recipes.h"

namespace PatternRecipes
{
    void addLatinRecipes (Registry& r)
    {
        // The catá stick pattern, 3-2: x.x.xx.x | .xx.x.x.
        r.add (PatternBuilder ("latin_01_cata_caxixi", Caxixi, 8, Eighths)
                   .steps ("8.6.77.6 | .77.6.7.").humanize (0.15f));

        // The same catá strokes on the sixteenth grid, with caxixi ghosts on the "a"s between them.
        r.add (PatternBuilder ("latin_01_caxixi_cata", Caxixi, 8, Sixteenths)
                   .steps ("8..3 7..3 7.73 ..7. | 3.73 7..3 7..3 7.3.").humanize (0.15f));

        // Shekere on a calabash: the bottom of the gourd (low) on 1 and 3, slaps on the off-beats,
        // bead shakes between.
        r.add (PatternBuilder ("latin_02_fake_shekere", Calabash, 4, Sixteenths)
                   .steps ("8... .... 8... ....", low (0.7f))
                   .steps ("..7. ..7. ..7. .7..")
                   .steps (".3.3 3..3 .3.3 3.3.", tight())
                   .humanize (0.2f));

        // Bolero maracas: the "2 & a" figure gives the lilt.
        r.add (PatternBuilder ("latin_03_bolero_shaker", Shaker, 4, Sixteenths)
                   .steps ("7.5. 6.56 7.5. 6.5.").reverb (0.3f).humanize (0.2f));

        // Joropo maracas in two bars of 3/4: the first accented as 6/8 (1 and 2&), the second as 3/4.
        r.add (PatternBuilder ("latin_04_joropo", Shaker, 6, Eighths)
                   .steps ("845845 | 848484").humanize (0.15f));

        // A bar of 3/4 rolling up into the next downbeat.
        r.add (PatternBuilder ("latin_05_joropo_fill", Shaker, 3, Sixteenths)
                   .steps ("2345 4567 6788").humanize (0.15f));

        // Cascara on the shell of the timbale, 3-2: x.x.xx.x | x.xx.x.x.
        r.add (PatternBuilder ("latin_06_belly_cascara", SingleShot, 8, Eighths)
                   .steps ("8.6.76.7 | 7.67.6.7", Touch().p (0.85f).d (0.8f)).humanize (0.15f));

        r.add (PatternBuilder ("latin_07_salsa_maraca", Shaker, 4, Sixteenths)
                   .steps ("7.5. 6.5. 7.5. 6.54").humanize (0.15f));

        // Ganzá sixteenths: the fourth sixteenth of each beat pushes into the next.
        r.add (PatternBuilder ("latin_08_samba_shaker", Shaker, 4, Sixteenths)
                   .steps ("6347 5347").humanize (0.15f));

        // Maracatu: unbroken sixteenths leaning on the "e" and the "a".
        r.add (PatternBuilder ("latin_09_maracatu_shaker", Shaker, 4, Sixteenths)
                   .steps ("3646 4646 3646 4647").humanize (0.15f));

        // Guaguancó with the 2-3 rumba clave (beats 2, 3 | 1, 2&, 4&): the low bottom stroke of the
        // gourd doubles the clave, slaps sit on the other off-beats, beads fill in.
        r.add (PatternBuilder ("latin_10_guaguanco_shekere", Calabash, 8, Sixteenths)
                   .steps (".... 8... 8... .... | 8... ..8. .... ..8.", low (0.72f))
                   .steps ("..6. ..6. ..6. ..6. | ..6. .... ..6. ....")
                   .steps ("5..3 ...3 ...3 .3.3 | ...3 .3.3 ...3 .3.3", tight())
                   .humanize (0.2f));

        // Tamborim teleco-teco over two bars of 2/4.
        r.add (PatternBuilder ("latin_11_samba_compasso", Tambourine, 4, Sixteenths)
                   .steps ("8.77 .7.7 .77. 7.8.", tight()).humanize (0.15f));

        // Bongo bell: 1, 2, 3, 3&, 4 | 1, 1&, 2, 3, 4.
        r.add (PatternBuilder ("latin_12_bongo_bell_caxixi", Caxixi, 8, Eighths)
                   .steps ("8.6.766. | 866.7.6.").humanize (0.15f));

        // Güira gallop: a long scrape on the beat, two short ones on "&" and "a".
        r.add (PatternBuilder ("latin_13_merengue_guira", Shaker, 4, Sixteenths)
                   .steps ("8... 6... 7... 6...", open())
                   .steps ("..45 ..45 ..45 ..45", Touch().d (2.0f))
                   .humanize (0.15f));

        // Claves: two bars of 4/4 counted in eighths. Son 3-2: 1, 2&, 4 | 2, 3.
        const Touch clave = Touch().p (1.15f).d (1.0f);
        r.add (PatternBuilder ("latin_14_3_2_son_clave", SingleShot, 8, Eighths)
                   .steps ("8..8..8. | ..8.8...", clave).humanize (0.05f));
        // Son 2-3: 2, 3 | 1, 2&, 4.
        r.add (PatternBuilder ("latin_15_2_3_son_clave", SingleShot, 8, Eighths)
                   .steps ("..8.8... | 8..8..8.", clave).humanize (0.05f));
        // Rumba 2-3: 2, 3 | 1, 2&, 4&.
        r.add (PatternBuilder ("latin_16_2_3_rhumba_clave", SingleShot, 8, Eighths)
                   .steps ("..8.8... | 8..8...8", clave).humanize (0.05f));

        // Plena güiro: a long scrape, then short strokes on 2, 2& and 2a.
        r.add (PatternBuilder ("latin_17_plena_guicharo", Shaker, 4, Sixteenths)
                   .steps ("7... ....", open())
                   .steps (".... 5.45", Touch().d (2.0f))
                   .humanize (0.15f));
    }

    void addWorldRecipes (Registry& r)
    {
        // Malfuf, 2/4, 3+3+2 sixteenths: dum on 1, tek on 1a and 2&, ka ghosts between.
        r.add (PatternBuilder ("traditional_01_malfuf", Calabash, 4, Sixteenths)
                   .steps ("8... ....", low (0.7f))
                   .steps ("...7 ..7.", high (1.15f))
                   .steps ("..3. .3.3", tight())
                   .humanize (0.15f));

        // Maqsoum on a riq: dum tek - tek dum - tek -.
        r.add (PatternBuilder ("traditional_02_maqsoum", Tambourine, 4, Sixteenths)
                   .steps ("8... .... 8... ....", low (0.8f))
                   .steps ("..7. ..7. .... 7...", tight())
                   .steps (".... 3... ..3. ..33", tight())
                   .humanize (0.15f));

        // Polska in 3/4: a short first beat and a long second, the lopsided three the dance steps to.
        // The bar is warped piece by piece, so the sixteenths stay even within each beat.
        {
            PatternBuilder b ("traditional_03_polska", Shaker, 3, Sixteenths);
            b.feel ([] (double position, int)
            {
                static const double beatStarts[4] = { 0.0, 0.85, 2.0, 3.0 };
                const int beat = (int) position;
                const double warped = beatStarts[beat] + (position - beat) * (beatStarts[beat + 1] - beatStarts[beat]);
                return warped - position;
            });
            b.steps ("7353 6343 6354").freeTiming().humanize (0.15f);
            r.add (b);
        }

        // 6/8 güiro, each beat a dotted quarter: a long scrape, a short stroke on the third pulse.
        r.add (PatternBuilder ("traditional_04_afro_guiro", Shaker, 4, Triplets)
                   .steps ("7.. 6.. 7.. 6..", open())
                   .steps ("..4", Touch().d (2.0f))
                   .humanize (0.15f));

        // Cascara 2-3: x.xx.x.x | x.x.xx.x.
        r.add (PatternBuilder ("traditional_05_pachanga_cascara", SingleShot, 8, Eighths)
                   .steps ("8.77.7.7 | 8.7.77.7", Touch().p (0.9f).d (0.8f)).humanize (0.15f));

        r.add (PatternBuilder ("traditional_06_songo_guiro", Shaker, 4, Sixteenths)
                   .steps ("7... .... 7... ....", open())
                   .steps ("..4. 4.5. ..4. 4.54", Touch().d (2.0f))
                   .humanize (0.15f));

        r.add (PatternBuilder ("traditional_07_jaleo_guira", Shaker, 4, Sixteenths)
                   .steps ("6474 6474 6474 6475", Touch().d (1.5f)).humanize (0.15f));

        r.add (PatternBuilder ("traditional_08_pambiche_guira", Shaker, 2, Sixteenths)
                   .steps ("5... 5...", open())
                   .steps ("..67 ..68", Touch().d (2.0f))
                   .humanize (0.15f));

        // Slängpolska: even sixteenths in 3/4.
        r.add (PatternBuilder ("traditional_09_slangpolska", Egg, 3, Sixteenths)
                   .steps ("7353 6353 6354").humanize (0.15f));

        // Waltz: ONE two three, with a lift on the "&" of three.
        r.add (PatternBuilder ("traditional_10_waltz", Tambourine, 3, Eighths)
                   .steps ("8.5.53").reverb (0.3f).humanize (0.15f));

        // Zills: a gallop on each half bar.
        r.add (PatternBuilder ("traditional_11_finger_cymbals", Ghungroos, 4, Sixteenths)
                   .steps ("7.57 ..5. 7.57 ..5.").reverb (0.3f).humanize (0.15f));

        // 3+3+2 twice over the bar.
        r.add (PatternBuilder ("traditional_12_marimba_spiritual", Seeds, 4, Sixteenths)
                   .steps ("8.47.474 | 7.47.474").humanize (0.15f));

        // The standard 12/8 bell (x.x.xx.x.x.x) high on the gourd, the low bottom stroke on 1 and on
        // the third beat, mid tones between.
        r.add (PatternBuilder ("traditional_13_african_calabash_rhythm", Calabash, 4, Triplets)
                   .steps ("8.. ... 8.. ...", low (0.65f))
                   .steps ("..7 .77 .7. 7.7", high (1.1f))
                   .steps ("... 4.. ..4 .4.")
                   .humanize (0.15f));

        // Dotted eighths: 3+3+3+3+4 sixteenths over the bar.
        r.add (PatternBuilder ("traditional_14_dotted_eights", Egg, 4, Sixteenths)
                   .steps ("8..6 ..6. .6.. 7.4.").humanize (0.15f));
    }
}
