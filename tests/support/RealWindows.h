// Tests of real windows on an X server. A suite run on a display of its own (scripts/test.sh runs
// the Debug and the AddressSanitizer suites under Xvfb) sets TIZZO_EXPECT_DISPLAY=1: there a window
// test that finds no window fails instead of skipping, as a test of generated data does.
//
// Such tests map windows at fixed places and move the pointer, so they must not share the display
// with one another: every test file that includes this header runs under the ctest resource lock
// "display" (cmake/Tests.cmake), which also sets TIZZO_DISPLAY_LOCK=1 for it. Where a display was
// promised, a window test without that lock fails (the build was configured before the file
// included this header: re-run cmake).
#pragma once

#include "support/GeneratedData.h"
#include "support/WindowManagerAtoms.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <gtest/gtest.h>

#include <string>

namespace TestSupport
{
    inline bool displayExpected() { return tizzo_test::environmentSaysYes ("TIZZO_EXPECT_DISPLAY"); }

    // Why no real window can be opened here, or an empty string when one can.
    inline std::string whyNoRealWindow()
    {
        if (auto reason = whyNoWindow(); ! reason.empty())
            return reason;
        if (juce::Desktop::getInstance().getDisplays().displays.isEmpty())
            return "the framework finds no screen on the display";
        return {};
    }
}

// Use at the top of a test body or a fixture's SetUp.
#define TIZZO_REQUIRE_REAL_WINDOW()                                                                           \
    if (const auto whyNoRealWindow = TestSupport::whyNoRealWindow(); ! whyNoRealWindow.empty())               \
    {                                                                                                         \
        if (TestSupport::displayExpected())                                                                   \
            FAIL() << "no real window can be opened (" << whyNoRealWindow                                     \
                   << "), though this suite runs on a display of its own";                                    \
        else                                                                                                  \
            GTEST_SKIP() << whyNoRealWindow << "; skipped because no display was promised "                   \
                            "(TIZZO_EXPECT_DISPLAY is not 1)";                                                \
    }                                                                                                         \
    else if (TestSupport::displayExpected() && ! tizzo_test::environmentSaysYes ("TIZZO_DISPLAY_LOCK"))      \
        FAIL() << "this test maps windows on a display that other tests share, without the resource lock "   \
                  "that keeps them apart (TIZZO_DISPLAY_LOCK is not 1; re-run cmake)"
