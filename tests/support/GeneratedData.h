// Data the build generates (the instrument sound set): a build that generates it (every CI build)
// runs its tests with TIZZO_EXPECT_GENERATED_DATA=1, and there a missing file fails the test. Only a
// build that generates no data skips such a test, and says why.
#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>

namespace tizzo_test
{
inline bool generatedDataExpected()
{
    const char* v = std::getenv ("TIZZO_EXPECT_GENERATED_DATA");
    return v != nullptr && std::strcmp (v, "1") == 0;
}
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
