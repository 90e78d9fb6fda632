// The engine's fixed vocabularies: the 137 host parameters, the reverb's internal parameters, the
// reverb-type, room and instrument tables and the reverb's early-reflection gains. Read-only data,
// shared by the processor, the reverb, the state reader and the editor.
#pragma once

#include <cstdint>

enum ZQParameterType : int32_t
{
    ZQParameterTypeFloat = 0,
    ZQParameterTypeChoice = 1,
    ZQParameterTypeBool = 2
};

// Float rows keep their value fields as f32, choice and bool rows as i32.
union ZQParameterValue
{
    constexpr ZQParameterValue (float v) noexcept : f (v) {}
    constexpr ZQParameterValue (int32_t v) noexcept : i (v) {}

    float f;
    int32_t i;
};

struct ZQParameterInfo
{
    int32_t id;
    int32_t type; // ZQParameterType
    ZQParameterValue minValue;
    ZQParameterValue maxValue;
    ZQParameterValue defaultValue;
    const char* name;
    const char* unit;
    const char* label;
    const char* const* optionTitles;

    // The range in float units whatever the row's type.
    float minAsFloat() const noexcept     { return type == ZQParameterTypeFloat ? minValue.f : (float) minValue.i; }
    float maxAsFloat() const noexcept     { return type == ZQParameterTypeFloat ? maxValue.f : (float) maxValue.i; }
    float defaultAsFloat() const noexcept { return type == ZQParameterTypeFloat ? defaultValue.f : (float) defaultValue.i; }
};

constexpr int ZQ_NUM_PARAMS = 137;
constexpr int ZQ_NUM_GLOBAL_PARAMS = 5;
constexpr int ZQ_NUM_SLOTS = 12;
constexpr int ZQ_NUM_SLOT_PARAMS = 11;
constexpr int ZQ_NUM_REVERB_PARAMS = 26;
constexpr int ZQ_NUM_REVERB_TYPES = 9;
constexpr int ZQ_NUM_ROOM_TYPES = 4;
constexpr int ZQ_NUM_INSTRUMENTS = 8;

// Global parameter indices.
enum ZQGlobalParam : int
{
    ZQParamRoomLevel = 0,
    ZQParamReverbLevel = 1,
    ZQParamReverbDecay = 2,
    ZQParamHiShelf = 3,
    ZQParamOutputVolume = 4
};

// Per-slot parameter k, at index 5 + 11 * slot + k.
enum ZQSlotParam : int
{
    ZQSlotParamPan = 0,
    ZQSlotParamGain,
    ZQSlotParamFilter,
    ZQSlotParamReverb,
    ZQSlotParamFadeIn,
    ZQSlotParamFadeOut,
    ZQSlotParamPitch,
    ZQSlotParamDuration,
    ZQSlotParamDelay,
    ZQSlotParamHumanize,
    ZQSlotParamShuffle
};

constexpr int zqSlotParamIndex (int slot, int k) noexcept { return ZQ_NUM_GLOBAL_PARAMS + ZQ_NUM_SLOT_PARAMS * slot + k; }

extern const ZQParameterInfo ZQ_PARAMS[ZQ_NUM_PARAMS];
extern const ZQParameterInfo ZQ_REVERB_PARAMS[ZQ_NUM_REVERB_PARAMS];

extern const char* const ZQ_REVERB_BYPASS_TITLES[2];
extern const char* const ZQ_REVERB_EQ_TYPE_TITLES[5];
extern const char* const ZQ_REVERB_REVERB_TYPE_TITLES[3];
extern const char* const ZQ_REVERB_DEF_BOOL_TITLES[2];

extern const char* const REVERB_TYPE_TITLES[ZQ_NUM_REVERB_TYPES];
extern const char* const REVERB_TYPE_FILENAMES[ZQ_NUM_REVERB_TYPES];
extern const char* const ROOM_TYPE_TITLES[ZQ_NUM_ROOM_TYPES];
extern const char* const ROOM_IMPULSE_RESPONSES[ZQ_NUM_ROOM_TYPES];

extern const char* const instrumentItems[ZQ_NUM_INSTRUMENTS];
extern const int32_t instrumentMidiNotes[ZQ_NUM_INSTRUMENTS];

extern const float ZQ_REVERB_ER_19_TAP_GAINS[20];
extern const float ZQ_REVERB_ER_7_TAP_GAINS[8];

extern const char* const ZQ_SLOT_NOTE_NAMES[ZQ_NUM_SLOTS];
