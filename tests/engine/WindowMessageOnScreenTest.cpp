// Messages inside a real window on an X server: the keys go to the message shown and to no message
// waiting its turn; Return or Escape closes that one and the next takes the keys at once; focus
// that moves back into the window returns to the message shown, once, never passed back and forth.
#include "WindowMessage.h"

#include "support/FocusChanges.h"
#include "support/MessagePump.h"
#include "support/RealWindows.h"

#include <gtest/gtest.h>

#include <chrono>
#include <functional>

using tizzo::platform::WindowMessage;
using TestSupport::pumpUntil;

namespace
{
    using TestSupport::FocusChanges;

    int pumpDry() { return TestSupport::pumpMessages(); }

    // Something in the window that takes the keys, as a text field does.
    struct Field final : juce::Component
    {
        Field() { setWantsKeyboardFocus (true); }
        bool keyPressed (const juce::KeyPress&) override { ++keys; return true; }
        int keys = 0;
    };
}

class WindowMessageOnScreen : public ::testing::Test
{
protected:
    void SetUp() override { TIZZO_REQUIRE_REAL_WINDOW(); }
};

TEST_F (WindowMessageOnScreen, OnlyTheMessageShownTakesTheKeysAndTheNextTakesThemInItsTurn)
{
    FocusChanges changes;   // from the start: a focus passed back and forth ends the test at once
    juce::Component window;
    Field field;
    window.addAndMakeVisible (field);
    field.setBounds (20, 20, 200, 24);
    window.setBounds (0, 0, 1024, 488);
    window.addToDesktop (0);
    window.setVisible (true);
    ASSERT_NE (window.getPeer(), nullptr);
    auto& peer = *window.getPeer();

    ASSERT_TRUE (pumpUntil ([&]
    {
        if (window.isShowing() && ! field.hasKeyboardFocus (false))
            field.grabKeyboardFocus();
        return field.hasKeyboardFocus (false);
    })) << "the window never took the keyboard";

    WindowMessage::show (window, "Save Preset", "First.");
    WindowMessage::show (window, "Save Slot", "Second.");
    auto held = WindowMessage::findIn (window);
    ASSERT_EQ (held.size(), 2);
    EXPECT_TRUE (held[0]->hasKeyboardFocus (false)) << "the message shown takes the keys when it opens";

    // The focus comes back into the window (a click on it, a host handing the keyboard back): the
    // message shown takes it again, once; the one waiting never does.
    field.grabKeyboardFocus();
    ASSERT_TRUE (pumpUntil ([&] { return held[0]->hasKeyboardFocus (false); }));
    pumpDry();
    const int settled = changes.count;
    EXPECT_LT (pumpDry(), TestSupport::maxMessagesPerPump) << "the focus is handed back and forth";
    EXPECT_EQ (changes.count, settled);
    EXPECT_TRUE (held[0]->hasKeyboardFocus (false));
    EXPECT_FALSE (held[1]->hasKeyboardFocus (false));

    // A key other than Return or Escape closes nothing and reaches nothing under the message.
    peer.handleKeyPress (juce::KeyPress ('a'));
    EXPECT_EQ (WindowMessage::findIn (window).size(), 2);
    EXPECT_EQ (field.keys, 0);

    // Return closes the first; the second shows and has the keys straight away.
    peer.handleKeyPress (juce::KeyPress (juce::KeyPress::returnKey));
    held = WindowMessage::findIn (window);
    ASSERT_EQ (held.size(), 1);
    EXPECT_EQ (held[0]->getMessageText(), "Second.");
    EXPECT_TRUE (held[0]->isVisible());
    EXPECT_TRUE (held[0]->hasKeyboardFocus (false));
    EXPECT_LT (pumpDry(), TestSupport::maxMessagesPerPump);
    EXPECT_TRUE (held[0]->hasKeyboardFocus (false));

    peer.handleKeyPress (juce::KeyPress (juce::KeyPress::escapeKey));
    EXPECT_TRUE (WindowMessage::findIn (window).isEmpty());
    EXPECT_EQ (field.keys, 0);

    // With no message left, the keys are the window's again.
    field.grabKeyboardFocus();
    peer.handleKeyPress (juce::KeyPress ('a'));
    EXPECT_EQ (field.keys, 1);

    window.removeFromDesktop();
}
