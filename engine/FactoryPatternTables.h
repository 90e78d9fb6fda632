// The factory slot patterns: ten categories of embedded patterns, named by the pair (category, index).
// The chooser lists the titles; a choice loads the embedded pattern named by the same pair. A pair is
// only ever turned into a title or a resource name through getFactoryPattern, which checks both
// bounds, since stored states and callers can carry any pair (-1, -1 meaning "none").
#pragma once

#include <cstdint>

constexpr int SLOT_PRESET_NUM_CATEGORIES = 10;
constexpr int SLOT_PRESET_TOTAL = 170;

extern const char* const SLOT_PRESET_CATEGORIES[SLOT_PRESET_NUM_CATEGORIES];
extern const int32_t SLOT_PRESET_COUNTS[SLOT_PRESET_NUM_CATEGORIES];

// Pattern titles as the chooser shows them, one array per category.
extern const char* const STY_T_1[18];
extern const char* const STY_T_2[18];
extern const char* const STY_T_3[20];
extern const char* const STY_T_4[22];
extern const char* const STY_T_5[18];
extern const char* const STY_T_6[14];
extern const char* const STY_T_7[18];
extern const char* const STY_T_8[14];
extern const char* const STY_T_9[12];
extern const char* const STY_T_10[16];

// Names of the embedded patterns, parallel to the titles.
extern const char* const STY_FN_1[18];
extern const char* const STY_FN_2[18];
extern const char* const STY_FN_3[20];
extern const char* const STY_FN_4[22];
extern const char* const STY_FN_5[18];
extern const char* const STY_FN_6[14];
extern const char* const STY_FN_7[18];
extern const char* const STY_FN_8[14];
extern const char* const STY_FN_9[12];
extern const char* const STY_FN_10[16];

struct FactoryPatternRef
{
    const char* title = nullptr;        // null when the pair names no pattern
    const char* resourceName = nullptr; // ends in "_tizzoslot"

    bool isValid() const noexcept { return title != nullptr && resourceName != nullptr; }
};

// The pattern at (category, index), or an invalid reference when the pair lies outside the tables.
FactoryPatternRef getFactoryPattern (int category, int index) noexcept;
