// The names and 1x sizes of every picture the window and the preset module draw. The window's
// widgets ask for pictures by these base names; the artwork generator draws exactly these rows; the
// tests walk this table against the embedded data. A picture is embedded as "<base>.png" (1x) and
// "<base>2x.png" (twice the pixel size) unless its forms say otherwise.
#pragma once

namespace Artwork
{
// Which of a picture's two sizes exist in the embedded data, and so which file names the widgets
// and the tests may expect for its base name. With Both, a base name such as "led_green" comes as
// "led_green.png" at 2 by 2 and "led_green2x.png" at 4 by 4. The default two-file case needs no
// special handling; the other two values name the exceptions.
enum class Forms
{
    // Used by every row except three. Both the 1x and the 2x file exist, and the 2x file is
    // exactly double w and h.
    Both,
    // Only "<base>.png" exists, at the row's own size. For tizzo_icon that is a single 256 by 256
    // image, with no 512 by 512 form alongside it.
    OneXOnly,   // "tizzo_icon"
    // Only "<base>2x.png" exists. The row still gives the 1x logical size, so a 32 by 32 entry
    // here means a 64 by 64 file drawn into a 32 by 32 area.
    TwoXOnly    // the disabled preset arrows, taken by the preset display in their 2x form directly
};

// One row of the editor table: a base name, its logical size and which of the two files exist.
// Every field is a compile-time constant, so the table can be walked in constant expressions as
// well as at run time.
struct Picture
{
    // Base name with no extension or size suffix. A file name is formed by appending ".png" or
    // "2x.png", as the row's forms allow. The names are string literals that last for the whole
    // program, so rows can hold plain pointers to them.
    const char* name;
    // Logical size at 1x, given whichever files exist. A 2x file must be double in both
    // directions, so bg_pattern_canvas_desktop at 1024 by 320 implies a 2048 by 640 file.
    int w, h;   // 1x size, in logical pixels
    // Decides which of the two files to look for; the enum above lists what each value rules out.
    Forms forms;
};

// The window's pictures (the editor catalogue, resources/images).
inline constexpr Picture editorPictures[] = {
    { "bg_gradient_calabash", 304, 168, Forms::Both },
    { "bg_gradient_caxixi", 304, 168, Forms::Both },
    { "bg_gradient_egg", 304, 168, Forms::Both },
    { "bg_gradient_ghungroos", 304, 168, Forms::Both },
    { "bg_gradient_oneshot", 304, 168, Forms::Both },
    { "bg_gradient_seeds", 304, 168, Forms::Both },
    { "bg_gradient_shaker", 304, 168, Forms::Both },
    { "bg_gradient_tambourine", 304, 168, Forms::Both },
    { "bg_pattern_canvas_desktop", 1024, 320, Forms::Both },
    { "bg_pattern_controls_desktop", 1024, 168, Forms::Both },
    { "bg_pattern_ipad", 1024, 335, Forms::Both },
    { "button_dropdown_arrow", 24, 24, Forms::Both },
    { "button_editmode_duration_active", 80, 48, Forms::Both },
    { "button_editmode_duration_default", 80, 48, Forms::Both },
    { "button_editmode_duration_hover", 80, 48, Forms::Both },
    { "button_editmode_duration_secondary", 10, 10, Forms::Both },
    { "button_editmode_gain_active", 64, 48, Forms::Both },
    { "button_editmode_gain_default", 64, 48, Forms::Both },
    { "button_editmode_gain_hover", 64, 48, Forms::Both },
    { "button_editmode_gain_secondary", 10, 10, Forms::Both },
    { "button_editmode_pitch_active", 64, 48, Forms::Both },
    { "button_editmode_pitch_default", 64, 48, Forms::Both },
    { "button_editmode_pitch_hover", 64, 48, Forms::Both },
    { "button_editmode_pitch_secondary", 10, 10, Forms::Both },
    { "button_editmode_velocity_active", 80, 48, Forms::Both },
    { "button_editmode_velocity_default", 80, 48, Forms::Both },
    { "button_editmode_velocity_hover", 80, 48, Forms::Both },
    { "button_editmode_velocity_secondary", 10, 10, Forms::Both },
    { "button_export_default", 28, 36, Forms::Both },
    { "button_export_hover", 28, 36, Forms::Both },
    { "button_import_default", 28, 36, Forms::Both },
    { "button_import_hover", 28, 36, Forms::Both },
    { "button_new_default", 28, 36, Forms::Both },
    { "button_new_hover", 28, 36, Forms::Both },
    { "button_pattern_close_default", 24, 24, Forms::Both },
    { "button_pattern_close_hover", 24, 24, Forms::Both },
    { "button_pattern_deletenote_active", 8, 8, Forms::Both },
    { "button_pattern_deletenote_default", 8, 8, Forms::Both },
    { "button_pattern_deletenote_hover", 8, 8, Forms::Both },
    { "button_pattern_humanize_edit_default", 24, 24, Forms::Both },
    { "button_pattern_humanize_edit_hover", 24, 24, Forms::Both },
    { "button_pattern_length_left_default", 24, 24, Forms::Both },
    { "button_pattern_length_left_hover", 24, 24, Forms::Both },
    { "button_pattern_length_right_default", 24, 24, Forms::Both },
    { "button_pattern_length_right_hover", 24, 24, Forms::Both },
    { "button_patterns_default", 24, 24, Forms::Both },
    { "button_patterns_hover", 24, 24, Forms::Both },
    { "button_preset_arrow_left", 32, 32, Forms::Both },
    { "button_preset_arrow_left_disabled", 32, 32, Forms::TwoXOnly },
    { "button_preset_arrow_right", 32, 32, Forms::Both },
    { "button_preset_arrow_right_disabled", 32, 32, Forms::TwoXOnly },
    { "buttongroup_editmode_leftright_active", 24, 24, Forms::Both },
    { "buttongroup_editmode_leftright_default", 24, 24, Forms::Both },
    { "buttongroup_editmode_leftright_hover", 24, 24, Forms::Both },
    { "buttongroup_editmode_leftright_selected", 24, 24, Forms::Both },
    { "buttongroup_editmode_magnet_active", 24, 24, Forms::Both },
    { "buttongroup_editmode_magnet_default", 24, 24, Forms::Both },
    { "buttongroup_editmode_magnet_hover", 24, 24, Forms::Both },
    { "buttongroup_editmode_magnet_selected", 24, 24, Forms::Both },
    { "buttongroup_editmode_updown_active", 24, 24, Forms::Both },
    { "buttongroup_editmode_updown_default", 24, 24, Forms::Both },
    { "buttongroup_editmode_updown_hover", 24, 24, Forms::Both },
    { "buttongroup_editmode_updown_selected", 24, 24, Forms::Both },
    { "buttongroup_shufflemode_116_default", 32, 24, Forms::Both },
    { "buttongroup_shufflemode_116_hover", 32, 24, Forms::Both },
    { "buttongroup_shufflemode_116_selected", 32, 24, Forms::Both },
    { "buttongroup_shufflemode_18_default", 32, 24, Forms::Both },
    { "buttongroup_shufflemode_18_hover", 32, 24, Forms::Both },
    { "buttongroup_shufflemode_18_selected", 32, 24, Forms::Both },
    { "buttongroup_syncmode_beat_default", 24, 24, Forms::Both },
    { "buttongroup_syncmode_beat_hover", 24, 24, Forms::Both },
    { "buttongroup_syncmode_beat_selected", 24, 24, Forms::Both },
    { "buttongroup_syncmode_none_default", 24, 24, Forms::Both },
    { "buttongroup_syncmode_none_hover", 24, 24, Forms::Both },
    { "buttongroup_syncmode_none_selected", 24, 24, Forms::Both },
    { "buttongroup_syncmode_timeline_default", 24, 24, Forms::Both },
    { "buttongroup_syncmode_timeline_hover", 24, 24, Forms::Both },
    { "buttongroup_syncmode_timeline_selected", 24, 24, Forms::Both },
    { "color_editmode_duration", 4, 4, Forms::Both },
    { "color_editmode_gain", 4, 4, Forms::Both },
    { "color_editmode_pitch", 4, 4, Forms::Both },
    { "color_editmode_velocity", 4, 4, Forms::Both },
    { "fader_handle_horizontal_dark", 18, 38, Forms::Both },
    { "fader_handle_horizontal_light", 18, 38, Forms::Both },
    { "fader_handle_vertical_dark", 38, 18, Forms::Both },
    { "fader_handle_vertical_light", 38, 18, Forms::Both },
    { "fader_pattern_delay_front", 14, 38, Forms::Both },
    { "fader_pattern_fadein_front", 38, 15, Forms::Both },
    { "fader_pattern_fadeout_front", 38, 15, Forms::Both },
    { "fader_pattern_gain_front", 38, 15, Forms::Both },
    { "fader_pattern_reverb_front", 38, 15, Forms::Both },
    { "icon_calabash", 32, 32, Forms::Both },
    { "icon_calabash_dark", 24, 24, Forms::Both },
    { "icon_caxixi", 32, 32, Forms::Both },
    { "icon_caxixi_dark", 24, 24, Forms::Both },
    { "icon_egg", 32, 32, Forms::Both },
    { "icon_egg_dark", 24, 24, Forms::Both },
    { "icon_ghungroos", 32, 32, Forms::Both },
    { "icon_ghungroos_dark", 24, 24, Forms::Both },
    { "icon_oneshot", 32, 32, Forms::Both },
    { "icon_oneshot_dark", 24, 24, Forms::Both },
    { "icon_seeds", 32, 32, Forms::Both },
    { "icon_seeds_dark", 24, 24, Forms::Both },
    { "icon_shaker", 32, 32, Forms::Both },
    { "icon_shaker_dark", 24, 24, Forms::Both },
    { "icon_tambourine", 32, 32, Forms::Both },
    { "icon_tambourine_dark", 24, 24, Forms::Both },
    { "indicator_event_duration", 12, 3, Forms::Both },
    { "indicator_event_gain", 12, 3, Forms::Both },
    { "indicator_event_pitch", 12, 3, Forms::Both },
    { "indicator_event_velocity", 12, 3, Forms::Both },
    { "indicator_multiple_notes", 4, 4, Forms::Both },
    { "knob_front_xxs", 24, 24, Forms::Both },
    { "knob_hishelf_front", 48, 48, Forms::Both },
    { "knob_master_rever_decay_front", 48, 48, Forms::Both },
    { "knob_master_reverb_level_front", 48, 48, Forms::Both },
    { "knob_master_room_level_front", 48, 48, Forms::Both },
    { "knob_pattern_duration_front", 32, 32, Forms::Both },
    { "knob_pattern_filter_front", 48, 48, Forms::Both },
    { "knob_pattern_humanize_front", 48, 48, Forms::Both },
    { "knob_pattern_pan_front", 32, 32, Forms::Both },
    { "knob_pattern_pitch_front", 32, 32, Forms::Both },
    { "knob_pattern_shuffle_front", 48, 48, Forms::Both },
    { "label_pattern_selectednote_a", 48, 48, Forms::Both },
    { "label_pattern_selectednote_aa", 48, 48, Forms::Both },
    { "label_pattern_selectednote_b", 48, 48, Forms::Both },
    { "label_pattern_selectednote_c", 48, 48, Forms::Both },
    { "label_pattern_selectednote_cc", 48, 48, Forms::Both },
    { "label_pattern_selectednote_d", 48, 48, Forms::Both },
    { "label_pattern_selectednote_dd", 48, 48, Forms::Both },
    { "label_pattern_selectednote_e", 48, 48, Forms::Both },
    { "label_pattern_selectednote_f", 48, 48, Forms::Both },
    { "label_pattern_selectednote_ff", 48, 48, Forms::Both },
    { "label_pattern_selectednote_g", 48, 48, Forms::Both },
    { "label_pattern_selectednote_gg", 48, 48, Forms::Both },
    { "led_green", 2, 2, Forms::Both },
    { "led_off", 2, 2, Forms::Both },
    { "led_red", 2, 2, Forms::Both },
    { "led_yellow", 2, 2, Forms::Both },
    { "popupshadow_E", 10, 10, Forms::Both },
    { "popupshadow_N", 10, 10, Forms::Both },
    { "popupshadow_NE", 10, 10, Forms::Both },
    { "popupshadow_NW", 10, 10, Forms::Both },
    { "popupshadow_S", 10, 10, Forms::Both },
    { "popupshadow_SE", 10, 10, Forms::Both },
    { "popupshadow_SW", 10, 10, Forms::Both },
    { "popupshadow_W", 10, 10, Forms::Both },
    { "slots_main_desktop", 1024, 488, Forms::Both },
    { "slots_main_ipad", 1024, 335, Forms::Both },
    { "tizzo_icon", 256, 256, Forms::OneXOnly },
    { "tooltip_slots_beat", 68, 28, Forms::Both },
    { "tooltip_slots_none", 58, 28, Forms::Both },
    { "tooltip_slots_timeline", 87, 28, Forms::Both },};

// Counted from the array's own size at compile time, so adding or removing a row needs no edit
// here. sizeof yields a size_t, hence the cast to int.
inline constexpr int numEditorPictures = (int) (sizeof (editorPictures) / sizeof (editorPictures[0]));

// The preset module's own pictures (zq_presetmanager/resources), stored only at twice the size they
// are drawn at; sizes here are the stored pixel sizes.
struct ModulePicture
{
    // The module picture's stored name, used as it stands. Unlike an editor row it has no Forms
    // field, because each of these pictures exists in one stored form only.
    const char* name;
    // The actual stored pixel size, which is double the drawn size. For example, pmSaveAsNormal at
    // 144 by 48 is drawn at 72 by 24 logical pixels, and pmCaptionCategory at 82 by 14 is drawn at
    // 41 by 7.
    int pixelW, pixelH;
};

// Rows are grouped by control. Each button has a Normal and a Pressed state, and the two save
// buttons also have a Disabled state. The nine pmFrame pieces, one for each corner, each edge and
// the centre, are stored at 32 by 32 and so drawn at 16 by 16.
inline constexpr ModulePicture modulePictures[] = {
    { "pmDeleteNormal", 96, 48 },       { "pmDeletePressed", 96, 48 },
    { "pmCancelNormal", 96, 48 },       { "pmCancelPressed", 96, 48 },
    { "pmSaveAsNormal", 144, 48 },      { "pmSaveAsPressed", 144, 48 },
    { "pmSaveNormal", 106, 48 },        { "pmSavePressed", 106, 48 },       { "pmSaveDisabled", 106, 48 },
    { "pmLoadNormal", 120, 48 },        { "pmLoadPressed", 120, 48 },
    { "pmExportNormal", 136, 48 },      { "pmExportPressed", 136, 48 },
    { "pmSheetSaveNormal", 112, 48 },   { "pmSheetSavePressed", 112, 48 },  { "pmSheetSaveDisabled", 112, 48 },
    { "pmOverwriteNormal", 112, 48 },   { "pmOverwritePressed", 112, 48 },
    { "pmCaptionPresetName", 106, 14 }, { "pmCaptionCategory", 82, 14 },    { "pmCaptionPreset", 60, 14 },
    { "pmFrameTopLeft", 32, 32 },       { "pmFrameTop", 32, 32 },           { "pmFrameTopRight", 32, 32 },
    { "pmFrameLeft", 32, 32 },          { "pmFrameCentre", 32, 32 },        { "pmFrameRight", 32, 32 },
    { "pmFrameBottomLeft", 32, 32 },    { "pmFrameBottom", 32, 32 },        { "pmFrameBottomRight", 32, 32 },
    { "pmTrashNormal", 36, 36 },        { "pmTrashPressed", 36, 36 },
};

// Counted the same way as numEditorPictures, from the array's size at compile time, so the count
// follows the table without manual edits.
inline constexpr int numModulePictures = (int) (sizeof (modulePictures) / sizeof (modulePictures[0]));

// A name that no picture has: the fader's default handle, which the owners always replace.
inline constexpr const char* missingFaderHandle = "fader_handle";
}
