/*
 * Maps a (category, index) pair to a pattern's display title and its embedded resource name, using
 * ten pairs of parallel string arrays. Two arrays of row pointers index those arrays by category.
 * getFactoryPattern reads them only after checking the pair against SLOT_PRESET_NUM_CATEGORIES and
 * SLOT_PRESET_COUNTS. Any out-of-range pair, including the stored "none" of (-1, -1), yields an
 * empty reference instead of an out-of-bounds read. The tables are constant and hold only string
 * literals, so lookups need no locking and allocate nothing.
 */
#include "FactoryPatternTables.h"

// The position of a name here is its category number: "Basic 1" is category 0 and "SFX" is
// category 9. Both row tables below must follow the same order.
const char* const SLOT_PRESET_CATEGORIES[SLOT_PRESET_NUM_CATEGORIES] = {
    "Basic 1", "Basic 2", "Hiphop / RnB", "Soul", "Latin", "World", "Single Hits", "Twisted", "Uneven", "SFX"
};

// getFactoryPattern trusts these counts as the upper bound for index, so each must equal the
// length of that category's arrays. Counts: 18, 18, 20, 22, 18, 14, 18, 14, 12, 16. They add up to
// 18+18+20+22+18+14+18+14+12+16 = 170, which is SLOT_PRESET_TOTAL. A count larger than its array
// would let a valid-looking index read past the end.
const int32_t SLOT_PRESET_COUNTS[SLOT_PRESET_NUM_CATEGORIES] = { 18, 18, 20, 22, 18, 14, 18, 14, 12, 16 };

// Entry i of a title array and entry i of the matching file-name array describe the same pattern.
// Reordering, inserting or removing an entry in one array without the same change in the other
// would pair a title with another pattern's data.
const char* const STY_T_1[18] = {
    "Shaker 8th", "Tambourine 8th", "Shaker 12th", "Tambourine 12th", "Shaker 16th", "Tambourine 16th",
    "Shaker Offbeat 8th", "Tambourine Offbeat 8th", "Shaker Offbeat 12th", "Tambourine Offbeat 12th",
    "Shaker Offbeat 16th", "Tambourine Offbeat 16th", "Shaker Onbeat 8th", "Tambourine Onbeat 8th",
    "Shaker Onbeat 12th", "Tambourine Onbeat 12th", "Shaker Onbeat 16th", "Tambourine Onbeat 16th"
};

// These names go through to FactoryPatternRef::resourceName unchanged. The embedded catalogue
// matches names exactly, byte for byte, so spelling and case here must equal the catalogue entry's
// name.
const char* const STY_FN_1[18] = {
    "b01_basic_shaker_8th_tizzoslot", "b02_basic_tambourine_8th_tizzoslot",
    "b03_basic_shaker_12th_tizzoslot", "b04_basic_tambourine_12th_tizzoslot",
    "b05_basic_shaker_16th_tizzoslot", "b06_basic_tambourine_16th_tizzoslot",
    "b07_basic_shaker_offbeat_8th_tizzoslot", "b08_basic_tambourine_offbeat_8th_tizzoslot",
    "b09_basic_shaker_offbeat_12th_tizzoslot", "b10_basic_tambourine_offbeat_12th_tizzoslot",
    "b11_basic_shaker_offbeat_16th_tizzoslot", "b12_basic_tambourine_offbeat_16th_tizzoslot",
    "b13_basic_shaker_onbeat_8th_tizzoslot", "b14_basic_tambourine_onbeat_8th_tizzoslot",
    "b15_basic_shaker_onbeat_12th_tizzoslot", "b16_basic_tambourine_onbeat_12th_tizzoslot",
    "b17_basic_shaker_onbeat_16th_tizzoslot", "b18_basic_tambourine_onbeat_16th_tizzoslot"
};

const char* const STY_T_2[18] = {
    "Egg 8th", "Singleshot 8th", "Egg 12th", "Singleshot 12th", "Egg 16th", "Singleshot 16th",
    "Egg Offbeat 8th", "Singleshot Offbeat 8th", "Egg Offbeat 12th", "Singleshot Offbeat 12th",
    "Egg Offbeat 16th", "Singleshot Offbeat 16th", "Egg Onbeat 8th", "Singleshot Onbeat 8th",
    "Egg Onbeat 12th", "Singleshot Onbeat 12th", "Egg Onbeat 16th", "Singleshot Onbeat 16th"
};

const char* const STY_FN_2[18] = {
    "b01_basic_egg_8th_tizzoslot", "b02_basic_singleshot_8th_tizzoslot",
    "b03_basic_egg_12th_tizzoslot", "b04_basic_singleshot_12th_tizzoslot",
    "b05_basic_egg_16th_tizzoslot", "b06_basic_singleshot_16th_tizzoslot",
    "b07_basic_egg_offbeat_8th_tizzoslot", "b08_basic_singleshot_offbeat_8th_tizzoslot",
    "b09_basic_egg_offbeat_12th_tizzoslot", "b10_basic_singleshot_offbeat_12th_tizzoslot",
    "b11_basic_egg_offbeat_16th_tizzoslot", "b12_basic_singleshot_offbeat_16th_tizzoslot",
    "b13_basic_egg_onbeat_8th_tizzoslot", "b14_basic_singleshot_onbeat_8th_tizzoslot",
    "b15_basic_egg_onbeat_12th_tizzoslot", "b16_basic_singleshot_onbeat_12th_tizzoslot",
    "b17_basic_egg_onbeat_16th_tizzoslot", "b18_basic_singleshot_onbeat_16th_tizzoslot"
};

// Titles are written for the chooser and need not echo the resource name; only the shared index
// ties a title to its resource.
const char* const STY_T_3[20] = {
    "Drunk Shaker", "Drunk Caxixi", "Drunk Single Shot", "Calabash to 2", "Tamb Beat 1", "Tamb Beat 2",
    "Broken Shaker", "Sad Tambourine", "Tired Calabash", "Angsty Seeds", "Caxixi Hihat", "Adiafora",
    "Never Tambourine", "Continue Tambourine", "Buried Dog", "Whatwhat Bells", "Cellar Seeds", "32nd Hat",
    "Shuffle Egg 16th", "Alomst Shuffle Shaker"
};

const char* const STY_FN_3[20] = {
    "hiphop_01_drunk_shaker_tizzoslot", "hiphop_02_drunk_caxixi_tizzoslot",
    "hiphop_03_drunk_single_shot_tizzoslot", "hiphop_04_calabash_to_2_tizzoslot",
    "hiphop_05_tamb_beat_tizzoslot", "hiphop_06_tamb_beat_2_tizzoslot",
    "hiphop_07_broken_shaker_tizzoslot", "hiphop_08_sad_tambourine_tizzoslot",
    "hiphop_09_tired_calabash_tizzoslot", "hiphop_10_angsty_seeds_tizzoslot",
    "hiphop_11_caxixi_hihat_tizzoslot", "hiphop_12_adiafora_tizzoslot",
    "hiphop_13_never_tambourine_tizzoslot", "hiphop_14_continue_tambourine_tizzoslot",
    "hiphop_15_buried_dog_tizzoslot", "hiphop_16_whatwhat_bells_tizzoslot",
    "hiphop_17_cellar_seeds_tizzoslot", "hiphop_18_32nd_hat_tizzoslot",
    "hiphop_19_shuffle_egg16h_triplets_tizzoslot", "hiphop_20_alomst_shuffle_shaker_tizzoslot"
};

// Positions are what count, not the numbers inside the names. Index 3 of this category is
// "Euphoria Tamb", whose name carries the number 19, and the later entries are not in numeric
// order either.
const char* const STY_T_4[22] = {
    "Motown 1 Tamb", "Motown 2 Tamb", "Motown 3 Tamb", "Euphoria Tamb", "Melvra 1 Tamb", "Melvra 2 Tamb",
    "Melvra 3 Tamb", "Melvra 4 Tamb", "Melvra 5 Tamb", "Melvra 6 Tamb", "Shake On", "Shake Off",
    "Sloppy Maraca", "Tovik 1 Tamb", "Tovik 2 Tamb", "Tovik 3 Tamb", "Tovik 4 Tamb", "Tovik 5 Tamb",
    "Caxixi", "Blue Collar Maraca", "Hard Work Maraca", "Open Closed Shaker"
};

const char* const STY_FN_4[22] = {
    "motown_01_tovikson1_tamb_tizzoslot", "motown_02_tovikson2_tamb_tizzoslot",
    "motown_03_tovikson3_tamb_tizzoslot", "motown_19_euphoria_tamb_tizzoslot",
    "motown_04_melvra1_tamb_tizzoslot", "motown_05_melvra2_tamb_tizzoslot",
    "motown_06_melvra3_tamb_tizzoslot", "motown_07_melvra4_tamb_tizzoslot",
    "motown_08_melvra6_tamb_tizzoslot", "motown_09_melvra7_tamb_tizzoslot",
    "motown_10_shake_on_tizzoslot", "motown_11_shake_off_tizzoslot",
    "motown_12_sloppy_maraca_tizzoslot", "motown_13_tovik1_tamb_tizzoslot",
    "motown_14_tovik2_tamb_tizzoslot", "motown_15_tovik3_tamb_tizzoslot",
    "motown_16_tovik4_tamb_tizzoslot", "motown_17_tovik5_tamb_tizzoslot",
    "motown_18_caxixi_tizzoslot", "motown_20_blue_collar_maraca_tizzoslot",
    "motown_21_hard_work_maraca_tizzoslot", "motown_22_open_closed_shaker_tizzoslot"
};

const char* const STY_T_5[18] = {
    "Cata Caxixi", "Caxixi Cata", "Fake Shekere", "Bolero Shaker", "Joropot", "Joropo Fill",
    "Belly Cascara", "Salsa Maraca", "Samba Shaker", "Maracatu Shaker", "Guaguanco Shekere", "Samba Compasso",
    "Bongo Bell Caxixi", "Merengue Guira", "3 2 Son Clave", "2 3 Son Clave", "2 3 Rhumba Clave", "Plena Guicharo"
};

// Two entries here start with the same "latin_01_" prefix. The numeric part of a name is therefore
// not unique and cannot be used to find a pattern; only the full name is.
const char* const STY_FN_5[18] = {
    "latin_01_cata_caxixi_tizzoslot", "latin_01_caxixi_cata_tizzoslot",
    "latin_02_fake_shekere_tizzoslot", "latin_03_bolero_shaker_tizzoslot",
    "latin_04_joropo_tizzoslot", "latin_05_joropo_fill_tizzoslot",
    "latin_06_belly_cascara_tizzoslot", "latin_07_salsa_maraca_tizzoslot",
    "latin_08_samba_shaker_tizzoslot", "latin_09_maracatu_shaker_tizzoslot",
    "latin_10_guaguanco_shekere_tizzoslot", "latin_11_samba_compasso_tizzoslot",
    "latin_12_bongo_bell_caxixi_tizzoslot", "latin_13_merengue_guira_tizzoslot",
    "latin_14_3_2_son_clave_tizzoslot", "latin_15_2_3_son_clave_tizzoslot",
    "latin_16_2_3_rhumba_clave_tizzoslot", "latin_17_plena_guicharo_tizzoslot"
};

const char* const STY_T_6[14] = {
    "Malfuf", "Maqsoum", "Polska", "Afro Guiro", "Pachanga Cascara", "Songo Guiro", "Jaleo Guira",
    "Pambiche Guira", "Slangpolska", "Waltz", "Finger Cymbals", "Marimba Spiritual", "Complex Calabash",
    "Dotted Eights"
};

const char* const STY_FN_6[14] = {
    "traditional_01_malfuf_tizzoslot", "traditional_02_maqsoum_tizzoslot",
    "traditional_03_polska_tizzoslot", "traditional_04_afro_guiro_tizzoslot",
    "traditional_05_pachanga_cascara_tizzoslot", "traditional_06_songo_guiro_tizzoslot",
    "traditional_07_jaleo_guira_tizzoslot", "traditional_08_pambiche_guira_tizzoslot",
    "traditional_09_slangpolska_tizzoslot", "traditional_10_waltz_tizzoslot",
    "traditional_11_finger_cymbals_tizzoslot", "traditional_12_marimba_spiritual_tizzoslot",
    "traditional_13_african_calabash_rhythm_tizzoslot", "traditional_14_dotted_eights_tizzoslot"
};

// Titles can repeat within a category. "Seeds to 4" sits at both index 4 and index 12, each with
// its own resource name, so a stored state should keep the pair rather than the title.
const char* const STY_T_7[18] = {
    "Seeds 4ths", "Seeds 24", "Seeds on 3", "Ballad Seeds", "Seeds to 4", "Tamb to 2", "Tamb to 4",
    "Ballad Tamb 2", "Ballad Tamb 4", "Bells to 2", "Bells to 4", "Seeds to 2", "Seeds to 4",
    "Simple Shekere", "Egg to 1", "Shaker to 1", "Tambourine to 1", "Caxixi to 1"
};

const char* const STY_FN_7[18] = {
    "hits_01_seeds_4ths_tizzoslot", "hits_02_seeds_24_tizzoslot", "hits_03_seeds_on_3_tizzoslot",
    "hits_04_ballad_seeds_tizzoslot", "hits_05_seeds_to_four_tizzoslot", "hits_06_tamb_to_2_tizzoslot",
    "hits_07_tamb_to_4_tizzoslot", "hits_08_ballad_tamb_2_tizzoslot", "hits_09_ballad_tamb_4_tizzoslot",
    "hits_10_bells_to_2_tizzoslot", "hits_11_bells_to_4_tizzoslot", "hits_12_seeds_to_2_tizzoslot",
    "hits_13_seeds_to_4_tizzoslot", "hits_14_simple_shekere_tizzoslot", "hits_15_egg_to_1_tizzoslot",
    "hits_16_shaker_to_1_tizzoslot", "hits_17_tambourine_to_1_tizzoslot", "hits_18_caxixi_to_1_tizzoslot"
};

const char* const STY_T_8[14] = {
    "Offshake", "Kachichi", "Matchsticks", "Snow Shoes", "Alien Hockey", "Rise to 4", "Skippy March",
    "Groove Train", "Orient Express", "Metal", "Clock", "Jingle Bells", "Rabbit Tambourine", "Shakershuffle"
};

const char* const STY_FN_8[14] = {
    "twisted_01_offshake_tizzoslot", "twisted_02_kachichi_tizzoslot", "twisted_03_matchsticks_tizzoslot",
    "twisted_04_snow_shoes_tizzoslot", "twisted_05_alien_hockey_tizzoslot", "twisted_06_rise_to_4_tizzoslot",
    "twisted_07_skippy_march_tizzoslot", "twisted_08_groove_train_tizzoslot",
    "twisted_09_orient_express_tizzoslot", "twisted_10_metal_tizzoslot", "twisted_11_clock_tizzoslot",
    "twisted_12_jingle_bells_tizzoslot", "twisted_13_rabbit_tambourine_tizzoslot",
    "twisted_14_shakershuffle_tizzoslot"
};

const char* const STY_T_9[12] = {
    "Fiveeight Shake", "Foureight in Three", "Threefour Cricket", "Seveneight Marblechew", "Quintuplet Fours",
    "Seven in 16ths", "Sixteen on Five", "Five Caxixi", "Take Five Shaker", "Take Five Tamb", "Seven Offbeat",
    "Seven Onbeat"
};

// Some names here contain upper-case letters. A lookup that changed the case of these strings
// would no longer match them exactly.
const char* const STY_FN_9[12] = {
    "uneven_01_fiveeight_shake_tizzoslot", "uneven_02_foureight_in_three_tizzoslot",
    "uneven_03_threefour_cricket_tizzoslot", "uneven_04_seveneight_marblechew_tizzoslot",
    "uneven_05_quintuplet_fours_tizzoslot", "uneven_06_seven_in_16ths_tizzoslot",
    "uneven_07_Sixteen_on_Five_tizzoslot", "uneven_08_Five_Caxixi_tizzoslot",
    "uneven_09_take_five_shaker_tizzoslot", "uneven_10_take_five_tambourine_tizzoslot",
    "uneven_11_seven_offbeat_tizzoslot", "uneven_12_seven_onbeat_tizzoslot"
};

const char* const STY_T_10[16] = {
    "Wave", "Inv Wave", "Machine Wave", "Dinosaur Park", "Two Bar Riser", "One Bar Riser", "Cave Chaos",
    "Static", "Chains", "Applause", "Get to the Choppa", "Pour", "Chewing", "Broken Glass Loop",
    "Organized Chaos", "Brushes"
};

const char* const STY_FN_10[16] = {
    "sfx_01_wave_tizzoslot", "sfx_02_inv_wave_tizzoslot", "sfx_03_machine_wave_tizzoslot",
    "sfx_04_dinosaur_park_tizzoslot", "sfx_05_two_bar_riser_tizzoslot", "sfx_06_one_bar_riser_tizzoslot",
    "sfx_07_cave_chaos_tizzoslot", "sfx_08_static_tizzoslot", "sfx_09_chains_tizzoslot",
    "sfx_10_applause_tizzoslot", "sfx_11_get_to_the_choppa_tizzoslot", "sfx_12_pour_tizzoslot",
    "sfx_13_chewing_tizzoslot", "sfx_14_broken_glass_loop_tizzoslot", "sfx_15_organized_chaos_tizzoslot",
    "sfx_16_brushes_tizzoslot"
};

namespace
{
    // Row c points at the title array of category c, so slotPresetTitles[c][i] is the title at the
    // pair (c, i). The array decays to a pointer here, so its length is known only through
    // SLOT_PRESET_COUNTS[c].
    const char* const* const slotPresetTitles[SLOT_PRESET_NUM_CATEGORIES] = {
        STY_T_1, STY_T_2, STY_T_3, STY_T_4, STY_T_5, STY_T_6, STY_T_7, STY_T_8, STY_T_9, STY_T_10
    };

    // This table follows the same row order as slotPresetTitles, which keeps the two lookups in
    // getFactoryPattern parallel.
    const char* const* const slotPresetFileNames[SLOT_PRESET_NUM_CATEGORIES] = {
        STY_FN_1, STY_FN_2, STY_FN_3, STY_FN_4, STY_FN_5, STY_FN_6, STY_FN_7, STY_FN_8, STY_FN_9, STY_FN_10
    };
}

// Returns both strings of a pattern, or a default FactoryPatternRef whose isValid() is false.
// Callers can pass pairs straight from stored state without checking them first.
FactoryPatternRef getFactoryPattern (int category, int index) noexcept
{
    // Checks category first, because the count check on the next test indexes SLOT_PRESET_COUNTS
    // by it. With category 10 or -1, that read would fall outside the array.
    if (category < 0 || category >= SLOT_PRESET_NUM_CATEGORIES)
        return {};

    // Index must lie in 0 .. count - 1. For category 2 the count is 20, so index 19 is accepted
    // and index 20 returns the empty reference.
    if (index < 0 || index >= SLOT_PRESET_COUNTS[category])
        return {};

    // Example: (2, 19) returns the title "Alomst Shuffle Shaker" with the resource name
    // "hiphop_20_alomst_shuffle_shaker_tizzoslot". The returned pointers refer to static literals
    // and stay valid for the life of the program.
    return { slotPresetTitles[category][index], slotPresetFileNames[category][index] };
}
