/*
 * Defines the engine's constant tables: the 137 host parameters, the 26 reverb preset fields with
 * their real-unit ranges, option titles, reverb-type and room resource names, instruments and
 * early-reflection gains. Rows are built by macros that fix each row's type and pick the matching
 * union member, so minAsFloat and its siblings read the right field. Paired tables share an index,
 * and ZQReverb looks several of them up by that index.
 */
#include "ZQParameters.h"

// Every host parameter is a float from 0 to 1; its unit is "%" and its label repeats its name.
#define ZQ_FLOAT_ROW(id, name, def) { id, ZQParameterTypeFloat, { 0.0f }, { 1.0f }, { def }, name, "%", name, nullptr }

// The id equals the array index, and the order must match zqSlotParamIndex: rows 0 to 4 are the
// global parameters, then 11 rows per slot in ZQSlotParam order. For example, slot 3 (D#) with k =
// 1 (Gain) gives 5 + 33 + 1 = 39, which is "Note D# Gain"; the last slot ends at 5 + 121 + 10 =
// 136.
const ZQParameterInfo ZQ_PARAMS[ZQ_NUM_PARAMS] = {
    ZQ_FLOAT_ROW (0, "Room Level", 0.5f),
    ZQ_FLOAT_ROW (1, "Reverb Level", 0.5f),
    ZQ_FLOAT_ROW (2, "Reverb Decay", 0.3f),
    ZQ_FLOAT_ROW (3, "Hi Shelf", 0.5f),
    ZQ_FLOAT_ROW (4, "Output Volume", 0.7072f),
    ZQ_FLOAT_ROW (5, "Note C Pan", 0.5f),
    ZQ_FLOAT_ROW (6, "Note C Gain", 0.707946f),
    ZQ_FLOAT_ROW (7, "Note C Filter", 1.0f),
    ZQ_FLOAT_ROW (8, "Note C Reverb", 0.2f),
    ZQ_FLOAT_ROW (9, "Note C Fade In", 0.01f),
    ZQ_FLOAT_ROW (10, "Note C Fade Out", 0.05f),
    ZQ_FLOAT_ROW (11, "Note C Pitch", 0.5f),
    ZQ_FLOAT_ROW (12, "Note C Duration", 1.0f),
    ZQ_FLOAT_ROW (13, "Note C Delay", 0.5f),
    ZQ_FLOAT_ROW (14, "Note C Humanize", 0.0f),
    ZQ_FLOAT_ROW (15, "Note C Shuffle", 0.0f),
    ZQ_FLOAT_ROW (16, "Note C# Pan", 0.5f),
    ZQ_FLOAT_ROW (17, "Note C# Gain", 0.707946f),
    ZQ_FLOAT_ROW (18, "Note C# Filter", 1.0f),
    ZQ_FLOAT_ROW (19, "Note C# Reverb", 0.2f),
    ZQ_FLOAT_ROW (20, "Note C# Fade In", 0.01f),
    ZQ_FLOAT_ROW (21, "Note C# Fade Out", 0.05f),
    ZQ_FLOAT_ROW (22, "Note C# Pitch", 0.5f),
    ZQ_FLOAT_ROW (23, "Note C# Duration", 1.0f),
    ZQ_FLOAT_ROW (24, "Note C# Delay", 0.5f),
    ZQ_FLOAT_ROW (25, "Note C# Humanize", 0.0f),
    ZQ_FLOAT_ROW (26, "Note C# Shuffle", 0.0f),
    ZQ_FLOAT_ROW (27, "Note D Pan", 0.5f),
    ZQ_FLOAT_ROW (28, "Note D Gain", 0.707946f),
    ZQ_FLOAT_ROW (29, "Note D Filter", 1.0f),
    ZQ_FLOAT_ROW (30, "Note D Reverb", 0.2f),
    ZQ_FLOAT_ROW (31, "Note D Fade In", 0.01f),
    ZQ_FLOAT_ROW (32, "Note D Fade Out", 0.05f),
    ZQ_FLOAT_ROW (33, "Note D Pitch", 0.5f),
    ZQ_FLOAT_ROW (34, "Note D Duration", 1.0f),
    ZQ_FLOAT_ROW (35, "Note D Delay", 0.5f),
    ZQ_FLOAT_ROW (36, "Note D Humanize", 0.0f),
    ZQ_FLOAT_ROW (37, "Note D Shuffle", 0.0f),
    ZQ_FLOAT_ROW (38, "Note D# Pan", 0.5f),
    ZQ_FLOAT_ROW (39, "Note D# Gain", 0.707946f),
    ZQ_FLOAT_ROW (40, "Note D# Filter", 1.0f),
    ZQ_FLOAT_ROW (41, "Note D# Reverb", 0.2f),
    ZQ_FLOAT_ROW (42, "Note D# Fade In", 0.01f),
    ZQ_FLOAT_ROW (43, "Note D# Fade Out", 0.05f),
    ZQ_FLOAT_ROW (44, "Note D# Pitch", 0.5f),
    ZQ_FLOAT_ROW (45, "Note D# Duration", 1.0f),
    ZQ_FLOAT_ROW (46, "Note D# Delay", 0.5f),
    ZQ_FLOAT_ROW (47, "Note D# Humanize", 0.0f),
    ZQ_FLOAT_ROW (48, "Note D# Shuffle", 0.0f),
    ZQ_FLOAT_ROW (49, "Note E Pan", 0.5f),
    ZQ_FLOAT_ROW (50, "Note E Gain", 0.707946f),
    ZQ_FLOAT_ROW (51, "Note E Filter", 1.0f),
    ZQ_FLOAT_ROW (52, "Note E Reverb", 0.2f),
    ZQ_FLOAT_ROW (53, "Note E Fade In", 0.01f),
    ZQ_FLOAT_ROW (54, "Note E Fade Out", 0.05f),
    ZQ_FLOAT_ROW (55, "Note E Pitch", 0.5f),
    ZQ_FLOAT_ROW (56, "Note E Duration", 1.0f),
    ZQ_FLOAT_ROW (57, "Note E Delay", 0.5f),
    ZQ_FLOAT_ROW (58, "Note E Humanize", 0.0f),
    ZQ_FLOAT_ROW (59, "Note E Shuffle", 0.0f),
    ZQ_FLOAT_ROW (60, "Note F Pan", 0.5f),
    ZQ_FLOAT_ROW (61, "Note F Gain", 0.707946f),
    ZQ_FLOAT_ROW (62, "Note F Filter", 1.0f),
    ZQ_FLOAT_ROW (63, "Note F Reverb", 0.2f),
    ZQ_FLOAT_ROW (64, "Note F Fade In", 0.01f),
    ZQ_FLOAT_ROW (65, "Note F Fade Out", 0.05f),
    ZQ_FLOAT_ROW (66, "Note F Pitch", 0.5f),
    ZQ_FLOAT_ROW (67, "Note F Duration", 1.0f),
    ZQ_FLOAT_ROW (68, "Note F Delay", 0.5f),
    ZQ_FLOAT_ROW (69, "Note F Humanize", 0.0f),
    ZQ_FLOAT_ROW (70, "Note F Shuffle", 0.0f),
    ZQ_FLOAT_ROW (71, "Note F# Pan", 0.5f),
    ZQ_FLOAT_ROW (72, "Note F# Gain", 0.707946f),
    ZQ_FLOAT_ROW (73, "Note F# Filter", 1.0f),
    ZQ_FLOAT_ROW (74, "Note F# Reverb", 0.2f),
    ZQ_FLOAT_ROW (75, "Note F# Fade In", 0.01f),
    ZQ_FLOAT_ROW (76, "Note F# Fade Out", 0.05f),
    ZQ_FLOAT_ROW (77, "Note F# Pitch", 0.5f),
    ZQ_FLOAT_ROW (78, "Note F# Duration", 1.0f),
    ZQ_FLOAT_ROW (79, "Note F# Delay", 0.5f),
    ZQ_FLOAT_ROW (80, "Note F# Humanize", 0.0f),
    ZQ_FLOAT_ROW (81, "Note F# Shuffle", 0.0f),
    ZQ_FLOAT_ROW (82, "Note G Pan", 0.5f),
    ZQ_FLOAT_ROW (83, "Note G Gain", 0.707946f),
    ZQ_FLOAT_ROW (84, "Note G Filter", 1.0f),
    ZQ_FLOAT_ROW (85, "Note G Reverb", 0.2f),
    ZQ_FLOAT_ROW (86, "Note G Fade In", 0.01f),
    ZQ_FLOAT_ROW (87, "Note G Fade Out", 0.05f),
    ZQ_FLOAT_ROW (88, "Note G Pitch", 0.5f),
    ZQ_FLOAT_ROW (89, "Note G Duration", 1.0f),
    ZQ_FLOAT_ROW (90, "Note G Delay", 0.5f),
    ZQ_FLOAT_ROW (91, "Note G Humanize", 0.0f),
    ZQ_FLOAT_ROW (92, "Note G Shuffle", 0.0f),
    ZQ_FLOAT_ROW (93, "Note G# Pan", 0.5f),
    ZQ_FLOAT_ROW (94, "Note G# Gain", 0.707946f),
    ZQ_FLOAT_ROW (95, "Note G# Filter", 1.0f),
    ZQ_FLOAT_ROW (96, "Note G# Reverb", 0.2f),
    ZQ_FLOAT_ROW (97, "Note G# Fade In", 0.01f),
    ZQ_FLOAT_ROW (98, "Note G# Fade Out", 0.05f),
    ZQ_FLOAT_ROW (99, "Note G# Pitch", 0.5f),
    ZQ_FLOAT_ROW (100, "Note G# Duration", 1.0f),
    ZQ_FLOAT_ROW (101, "Note G# Delay", 0.5f),
    ZQ_FLOAT_ROW (102, "Note G# Humanize", 0.0f),
    ZQ_FLOAT_ROW (103, "Note G# Shuffle", 0.0f),
    ZQ_FLOAT_ROW (104, "Note A Pan", 0.5f),
    ZQ_FLOAT_ROW (105, "Note A Gain", 0.707946f),
    ZQ_FLOAT_ROW (106, "Note A Filter", 1.0f),
    ZQ_FLOAT_ROW (107, "Note A Reverb", 0.2f),
    ZQ_FLOAT_ROW (108, "Note A Fade In", 0.01f),
    ZQ_FLOAT_ROW (109, "Note A Fade Out", 0.05f),
    ZQ_FLOAT_ROW (110, "Note A Pitch", 0.5f),
    ZQ_FLOAT_ROW (111, "Note A Duration", 1.0f),
    ZQ_FLOAT_ROW (112, "Note A Delay", 0.5f),
    ZQ_FLOAT_ROW (113, "Note A Humanize", 0.0f),
    ZQ_FLOAT_ROW (114, "Note A Shuffle", 0.0f),
    ZQ_FLOAT_ROW (115, "Note A# Pan", 0.5f),
    ZQ_FLOAT_ROW (116, "Note A# Gain", 0.707946f),
    ZQ_FLOAT_ROW (117, "Note A# Filter", 1.0f),
    ZQ_FLOAT_ROW (118, "Note A# Reverb", 0.2f),
    ZQ_FLOAT_ROW (119, "Note A# Fade In", 0.01f),
    ZQ_FLOAT_ROW (120, "Note A# Fade Out", 0.05f),
    ZQ_FLOAT_ROW (121, "Note A# Pitch", 0.5f),
    ZQ_FLOAT_ROW (122, "Note A# Duration", 1.0f),
    ZQ_FLOAT_ROW (123, "Note A# Delay", 0.5f),
    ZQ_FLOAT_ROW (124, "Note A# Humanize", 0.0f),
    ZQ_FLOAT_ROW (125, "Note A# Shuffle", 0.0f),
    ZQ_FLOAT_ROW (126, "Note B Pan", 0.5f),
    ZQ_FLOAT_ROW (127, "Note B Gain", 0.707946f),
    ZQ_FLOAT_ROW (128, "Note B Filter", 1.0f),
    ZQ_FLOAT_ROW (129, "Note B Reverb", 0.2f),
    ZQ_FLOAT_ROW (130, "Note B Fade In", 0.01f),
    ZQ_FLOAT_ROW (131, "Note B Fade Out", 0.05f),
    ZQ_FLOAT_ROW (132, "Note B Pitch", 0.5f),
    ZQ_FLOAT_ROW (133, "Note B Duration", 1.0f),
    ZQ_FLOAT_ROW (134, "Note B Delay", 0.5f),
    ZQ_FLOAT_ROW (135, "Note B Humanize", 0.0f),
    ZQ_FLOAT_ROW (136, "Note B Shuffle", 0.0f),
};
#undef ZQ_FLOAT_ROW

// Titles are indexed by a bool row's integer value. decodePreset treats a raw value above 0.5 as
// bypass on, so value 0 (bypass off) is the one titled "Enabled".
const char* const ZQ_REVERB_BYPASS_TITLES[2] = { "Enabled", "Disabled" };
// decodePreset rounds the scaled type and clamps it to 0 to 4, so every decoded EQ type has a
// title here. The default 2 of rows 2 and 7 is "PEAK".
const char* const ZQ_REVERB_EQ_TYPE_TITLES[5] = { "HIGH_PASS", "LOW SHELF", "PEAK", "HIGH SHELF", "LOW PASS" };
// Row 17 is scaled to 0 to 2 and then truncated, not rounded, before the clamp. A raw 0.5 gives
// 1.0, which is type 1; any raw below 0.5 gives type 0.
const char* const ZQ_REVERB_REVERB_TYPE_TITLES[3] = { "Type One", "Type Two", "Type Three" };
// Titles for row 25's two integer values.
const char* const ZQ_REVERB_DEF_BOOL_TITLES[2] = { "Off", "On" };

// Each bound is cast to float, so the float constructor of ZQParameterValue is chosen.
// decodePreset maps a stored fraction r in [0, 1] to r * (hi - lo) + lo: a raw 0.5 on Pre-Delay
// gives 150 ms, and a raw 0.25 on Pre EQ Gain gives -16 + 8 = -8 dB.
#define ZQ_F(id, name, lo, hi, def, unit, label) { id, ZQParameterTypeFloat, { (float) (lo) }, { (float) (hi) }, { (float) (def) }, name, unit, label, nullptr }
// The int32_t casts select the integer constructor; the as-float accessors convert these values
// back when a float range is needed. Choice and bool rows carry an empty unit.
#define ZQ_C(id, type, name, lo, hi, def, label, titles) { id, type, { (int32_t) lo }, { (int32_t) hi }, { (int32_t) def }, name, "", label, titles }

// Row i describes the i-th little-endian float of a preset blob, read from bytes 4i to 4i + 3 and
// clamped to [0, 1] before scaling by this row's range. Diffusion (13), spread (14), mod depth
// (16) and ER/LR mix (18) are kept as the raw fraction, not in the units listed here.
const ZQParameterInfo ZQ_REVERB_PARAMS[ZQ_NUM_REVERB_PARAMS] = {
    ZQ_F (0, "Pre-Delay", 0, 300, 19.976595, "ms", "Pre-Delay time"),
    ZQ_C (1, ZQParameterTypeBool, "Pre EQ Bypass On/Off", 0, 1, 0, "Pre EQ Bypass", ZQ_REVERB_BYPASS_TITLES),
    ZQ_C (2, ZQParameterTypeChoice, "Pre EQ Type", 0, 4, 2, "", ZQ_REVERB_EQ_TYPE_TITLES),
    ZQ_F (3, "Pre EQ Freq", 20, 20000, 234.39494, "Hz", ""),
    ZQ_F (4, "Pre EQ Q Factor", 0.1, 5, 0.414103, "", ""),
    ZQ_F (5, "Pre EQ Gain", -16, 16, -3.035925, "dB", ""),
    ZQ_C (6, ZQParameterTypeBool, "Post EQ Bypass On/Off", 0, 1, 0, "Post EQ Bypass", ZQ_REVERB_BYPASS_TITLES),
    ZQ_C (7, ZQParameterTypeChoice, "Post EQ Type", 0, 4, 2, "", ZQ_REVERB_EQ_TYPE_TITLES),
    ZQ_F (8, "Post EQ Freq", 20, 20000, 5009.8164, "Hz", ""),
    ZQ_F (9, "Post EQ Q Factor", 0.1, 5, 0.225641, "", ""),
    ZQ_F (10, "Post EQ Gain", -16, 16, 2.871815, "dB", ""),
    ZQ_F (11, "Decay", 0, 25, 1.799198, "s", "Decay time"),
    ZQ_F (12, "Damping", 20, 20000, 13825.726, "Hz", "Damping"),
    ZQ_F (13, "Diffusion", 0, 100, 80.03124, "%", "Diffusion amount"),
    ZQ_F (14, "Spread", 0, 100, 71.08744, "%", "Spread amount"),
    ZQ_F (15, "Mod Rate", 0.05, 1, 0.080875, "Hz", "Modulation rate"),
    ZQ_F (16, "Mod Depth", 0, 100, 12.037494, "%", "Modulation depth"),
    ZQ_C (17, ZQParameterTypeChoice, "Reverb Type", 0, 2, 1, "", ZQ_REVERB_REVERB_TYPE_TITLES),
    ZQ_F (18, "ER/LR Mix", 0, 100, 62.04377, "%", "Early/Late reflections mix"),
    ZQ_F (19, "Dry", 0, 100, 89.999985, "%", "Dry mix"),
    ZQ_F (20, "Wet", 0, 100, 72.00002, "%", "Wet mix"),
    ZQ_C (21, ZQParameterTypeBool, "Ducker On/Off", 0, 1, 0, "Ducker On/Off", ZQ_REVERB_BYPASS_TITLES),
    ZQ_F (22, "Ducker Threshold", -96, 0, -17.512512, "dB", "Ducker threshold"),
    ZQ_F (23, "Ducker Attack", 0.1, 200, 2.385792, "ms", "Ducker attack"),
    ZQ_F (24, "Ducker Release", 1, 800, 15.527211, "ms", "Ducker release"),
    ZQ_C (25, ZQParameterTypeBool, "Bypass On/Off", 0, 1, 0, "Bypass on/off", ZQ_REVERB_DEF_BOOL_TITLES),
};

#undef ZQ_F
#undef ZQ_C

// Indexed like REVERB_TYPE_FILENAMES. presetResourceName clamps the requested type to 0 to 8
// before the lookup, so an index outside that range still yields a valid name.
const char* const REVERB_TYPE_TITLES[ZQ_NUM_REVERB_TYPES] = {
    "Small", "Medium", "Large", "Bright Small", "Bright Medium", "Bright Large", "Dark Small", "Dark Medium", "Dark Large"
};

// Names of embedded resources fetched by applyReverbType. If the lookup yields null data or fewer
// than presetMinimumSize bytes, decodePreset refuses it, and applyReverbType returns false without
// changing any settings.
const char* const REVERB_TYPE_FILENAMES[ZQ_NUM_REVERB_TYPES] = {
    "standard_small_drp", "standard_medium_drp", "standard_large_drp",
    "bright_small_drp", "bright_medium_drp", "bright_large_drp",
    "dark_small_drp", "dark_medium_drp", "dark_large_drp"
};

// Paired by index with ROOM_IMPULSE_RESPONSES, and both hold ZQ_NUM_ROOM_TYPES entries.
const char* const ROOM_TYPE_TITLES[ZQ_NUM_ROOM_TYPES] = { "Natural Room", "Bright Room", "Natural Booth", "Small Booth" };
// Resource names for each room, in ROOM_TYPE_TITLES order.
const char* const ROOM_IMPULSE_RESPONSES[ZQ_NUM_ROOM_TYPES] = { "bright_room_wav", "large_room_wav", "studio_wav", "small_booth_wav" };

// Display names paired by index with instrumentMidiNotes, so "Egg" maps to note 1 and "Seeds" to
// note 8.
const char* const instrumentItems[ZQ_NUM_INSTRUMENTS] = {
    "Egg", "Shaker", "Caxixi", "Tambourine", "Single Shot", "Ghungroos", "Calabash", "Seeds"
};
const int32_t instrumentMidiNotes[ZQ_NUM_INSTRUMENTS] = { 1, 2, 3, 4, 5, 6, 7, 8 };

// The table is padded to 20 so that build can read five full rows of four (gainTable + 4 * k for k
// below 5). The two trailing zeros fall on the lanes where earlyDelaysLarge's last row also holds
// zero delay.
const float ZQ_REVERB_ER_19_TAP_GAINS[20] = {
    0.741f, 0.704f, 0.491f, 0.379f, 0.38f, 0.346f, 0.289f, 0.272f, 0.192f, 0.193f,
    0.217f, 0.181f, 0.18f, 0.181f, 0.176f, 0.142f, 0.167f, 0.134f, 0.0f, 0.0f
};
// Padded to eight entries for the small type's two rows of four. The zero gains line up with the
// zero delays in earlyDelaysSmall's second row.
const float ZQ_REVERB_ER_7_TAP_GAINS[8] = { 1.02f, 0.818f, 0.635f, 0.719f, 0.267f, 0.242f, 0.0f, 0.0f };

// Slot order for the per-slot parameters: slot s's rows are named "Note " plus this entry. For
// example, slot 1 ("C#") owns rows 16 to 26.
const char* const ZQ_SLOT_NOTE_NAMES[ZQ_NUM_SLOTS] = { "C", "C#", "D", "D#", "E", "F", "F#", "G", "G#", "A", "A#", "B" };
