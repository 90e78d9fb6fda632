// Data the build generates (the instrument sound set): a build that generates it (every CI build)
// runs its tests with TIZZO_EXPECT_GENERATED_DATA=1, and there a missing file fails the test. Only a
// build that generates no data skips such a test, and says why.
#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>

namespace tizzo_test
{
// Whether the environment variable `name` is set to 1 (how the build promises what its tests find).
inline bool environmentSaysYes (const char* name)
{
    const char* v = std::getenv (name);
    return v != nullptr && std::strcmp (v, "1") == 0;
}

inline bool generatedDataExpected() { return environmentSaysYes ("TIZZO_EXPECT_GENERATED_DATA"); }
}

// Use at the top of a test body; `what` names the missing data.
#define TIZZO_REQUIRE_GENERATED_DATA(present, what)                                                           \
    if (! (present))                                                                                          \
    {                                                                                                         \
        if (tizzo_test::generatedDataExpected())                                                              \
            FAIL() << what << " is missing, though this build generates it";                                  \
        else                                                                                                  \
            GTEST_SKIP() << what << " is missing; skipped because this build generates no data "              \
                            "(TIZZO_EXPECT_GENERATED_DATA is not 1)";                                         \
    }
