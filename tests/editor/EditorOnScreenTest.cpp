// The window on a real X server: mapped, with the pointer moved over it by a second connection.
#include "PluginEditor.h"

#include "PluginProcessor.h"
#include "support/CountedKeys.h"
#include "support/MessagePump.h"
#include "support/OpenWindow.h"
#include "support/PointerWarp.h"
#include "support/RealWindows.h"
#include "support/TestProcessor.h"
#include "support/WindowOnServer.h"

#include <memory>

#include <gtest/gtest.h>

namespace
{
    using TestSupport::CountedKeys;
    using TestSupport::openWindow;
}

//==============================================================================
// Real windows on an X server; skipped where none can be opened and none was promised.
class PluginEditorOnScreen : public ::testing::Test
{
protected:
    void SetUp() override { TIZZO_REQUIRE_REAL_WINDOW(); }
};

TEST_F (PluginEditorOnScreen, OpensAndClosesARealWindow)
{
    TestSupport::Processor p;
    auto editor = openWindow (p);
    editor->addToDesktop (0);
    editor->setVisible (true);
    ASSERT_NE (editor->getPeer(), nullptr);

    EXPECT_TRUE (TestSupport::pumpUntil ([&] { return TestSupport::isViewable (*editor); })) << "the server never showed it";
    EXPECT_TRUE (editor->isShowing());
    editor->removeFromDesktop();
    editor.reset();
}

// On a real window: the tick reads the held keys while the pointer is over the window, and stops
// (the keys count as released) once it has left.
TEST_F (PluginEditorOnScreen, TheTickReadsTheKeysWhileThePointerIsOverTheWindow)
{
    TestSupport::Processor p;
    auto editor = openWindow (p);
    editor->stopTimer();
    editor->setTopLeftPosition (0, 0);
    editor->addToDesktop (0);
    editor->setVisible (true);
    ASSERT_NE (editor->getPeer(), nullptr);
    CountedKeys keys;
    editor->showEditor (5);
    auto& window = *editor->sequencerWindows[5];

    // Until the framework has the crossing the server reports.
    const auto moveThePointerTo = [&] (juce::Point<int> where, bool over)
    {
        ASSERT_TRUE (TestSupport::warpPointer (where.x, where.y));
        ASSERT_TRUE (TestSupport::pumpUntil ([&] { return editor->isMouseOverOrDragging (true) == over; }))
            << "the pointer at " << where.toString() << " was never seen " << (over ? "over" : "away from") << " the window";
    };

    // From outside in, after the window is mapped: the server reports crossings, not places.
    ASSERT_TRUE (TestSupport::pumpUntil ([&] { return TestSupport::isViewable (*editor); })) << "the server never showed it";
    const auto away = editor->getScreenBounds().getBottomRight() + juce::Point<int> (40, 40);
    moveThePointerTo (away, false);
    moveThePointerTo (editor->getScreenBounds().getCentre(), true);

    editor->timerCallback();
    EXPECT_EQ (keys.reads, 1);
    EXPECT_FALSE (window.pattern.snapActive) << "the snap-off key held over the window suspends snapping";
    EXPECT_FALSE (window.header.magnetSwitch.state);

    moveThePointerTo (away, false);
    editor->timerCallback();
    editor->timerCallback();
    EXPECT_EQ (keys.reads, 1) << "no reads with the pointer away";
    EXPECT_TRUE (window.pattern.snapActive) << "the keys count as released";
    EXPECT_TRUE (window.header.magnetSwitch.state);

    editor->closeEditor (5);
    editor->removeFromDesktop();
    editor.reset();
}
