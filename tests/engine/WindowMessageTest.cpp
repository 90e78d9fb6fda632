// A message about a window shows inside that window: whole and centred at every size the window can
// take, following its resizes, above everything in it, closed by OK, Return or Escape, gone with the
// window. The system notifier puts a window's message there when it arrives (a window closed before
// that: WindowMessagesTest).
#include "Platform.h"
#include "WindowMessage.h"

#include "support/AlertProbe.h"
#include "support/EditorEvents.h"
#include "support/MessagePump.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>
#include <memory>
#include <vector>

using tizzo::platform::WindowMessage;
using TestSupport::clickAt;
using TestSupport::mouseAt;

namespace
{
    // A path long enough to need several lines, with no space to break at.
    juce::String longPath()
    {
        juce::String path;
        for (int i = 0; i < 12; ++i)
            path << "/a-rather-long-folder-name-" << i;
        return path;
    }

    juce::String longText()
    {
        return "The slot could not be saved to \"" + longPath() + "/Groove.tizzoslot\"."
               " The file is write-protected. Any file already there was left as it was.";
    }

    // The box lies inside the window with the margin kept, centred, with OK inside it.
    void expectPlacedInside (const WindowMessage& m, const juce::Component& window)
    {
        const auto box = m.getBoxBounds();
        const auto inner = window.getLocalBounds().reduced (WindowMessage::margin);
        SCOPED_TRACE ("window " + window.getLocalBounds().toString().toStdString() + ", box " + box.toString().toStdString());

        EXPECT_EQ (m.getBounds(), window.getLocalBounds()) << "the plate covers the window";
        EXPECT_FALSE (box.isEmpty());
        EXPECT_TRUE (inner.contains (box));
        EXPECT_LE (std::abs (box.getCentreX() - window.getWidth() / 2), 1);
        EXPECT_LE (std::abs (box.getCentreY() - window.getHeight() / 2), 1);
        EXPECT_TRUE (box.contains (m.getOkBounds()));
    }
}

TEST (WindowMessage, StaysWholeAndCentredInsideTheWindowThroughEveryResize)
{
    const juce::Point<int> sizes[] = { { 1024, 488 }, { 1024, 335 }, { 1600, 900 }, { 3840, 2400 },
                                       { 1024, 2400 }, { 3840, 335 }, { 1024, 488 } };

    for (const auto& text : { juce::String ("The preset \"Mine\" could not be saved. The file is write-protected."), longText() })
    {
        juce::Component window;
        window.setSize (1024, 488);
        auto& m = WindowMessage::show (window, "Save Slot", text);

        for (const auto& size : sizes)
        {
            window.setSize (size.x, size.y);
            expectPlacedInside (m, window);
        }

        // Under the whole height at the smallest size: the long text is fitted, not cut by the window.
        window.setSize (1024, 335);
        EXPECT_LE (m.getBoxBounds().getHeight(), 335 - 2 * WindowMessage::margin);
    }
}

TEST (WindowMessage, LiesAboveEverythingInTheWindowAndTakesItsClicks)
{
    juce::Component window, page, laterSheet;
    window.setSize (1024, 488);
    window.setVisible (true);
    window.addAndMakeVisible (page);
    page.setBounds (window.getLocalBounds());

    auto& m = WindowMessage::show (window, "Export Preset", "The preset could not be written.");
    // A sheet or popup opened after the message still lies under it.
    window.addAndMakeVisible (laterSheet);
    laterSheet.setBounds (window.getLocalBounds());

    EXPECT_EQ (window.getChildren().getLast(), &m);
    EXPECT_EQ (window.getComponentAt (5, 5), &m);
    EXPECT_EQ (window.getComponentAt (m.getBoxBounds().getCentre()), &m);
}

TEST (WindowMessage, ClosesWithOKReturnOrEscapeAndOnlyThose)
{
    struct Way
    {
        const char* name;
        std::function<void (WindowMessage&)> act;
        bool closes;
    };

    const Way ways[] = {
        { "OK clicked", [] (WindowMessage& m) { clickAt (*m.getParentComponent(), m.getOkBounds().getCentre()); }, true },
        { "Return", [] (WindowMessage& m) { m.keyPressed (juce::KeyPress (juce::KeyPress::returnKey)); }, true },
        { "Escape", [] (WindowMessage& m) { m.keyPressed (juce::KeyPress (juce::KeyPress::escapeKey)); }, true },
        { "plate clicked", [] (WindowMessage& m) { clickAt (*m.getParentComponent(), { 3, 3 }); }, false },
        { "box clicked beside OK", [] (WindowMessage& m) { clickAt (*m.getParentComponent(), m.getBoxBounds().getTopLeft() + juce::Point<int> (4, 4)); }, false },
        { "pressed on OK, released outside",
          [] (WindowMessage& m)
          {
              m.mouseDown (mouseAt (m, m.getOkBounds().getCentre().toFloat()));
              m.mouseUp (mouseAt (m, { 3.0f, 3.0f }));
          },
          false },
        { "another key", [] (WindowMessage& m) { m.keyPressed (juce::KeyPress ('a')); }, false },
    };

    for (const auto& way : ways)
    {
        SCOPED_TRACE (way.name);
        juce::Component window;
        window.setSize (1024, 488);
        window.setVisible (true);
        auto& m = WindowMessage::show (window, "Load Slot", "\"x.tizzoslot\" is not a valid slot pattern.");

        way.act (m);

        EXPECT_EQ (WindowMessage::findIn (window).size(), way.closes ? 0 : 1);
    }
}

// Boxes laid exactly over one another would hide all but one, and one OK would seem to do nothing:
// a window shows one message at a time, the next when the one before is closed, however it is
// closed. A message waiting its turn takes no clicks and still follows the window's resizes. A
// message the window already holds, word for word, is not added again.
TEST (WindowMessage, ShowsOneMessageAtATimeEachInItsTurn)
{
    struct Way
    {
        const char* name;
        std::function<void (WindowMessage&)> close;
    };

    const Way ways[] = {
        { "OK clicked", [] (WindowMessage& m) { clickAt (*m.getParentComponent(), m.getOkBounds().getCentre()); } },
        { "Return", [] (WindowMessage& m) { m.keyPressed (juce::KeyPress (juce::KeyPress::returnKey)); } },
        { "Escape", [] (WindowMessage& m) { m.keyPressed (juce::KeyPress (juce::KeyPress::escapeKey)); } },
    };

    for (const auto& way : ways)
    {
        SCOPED_TRACE (way.name);
        juce::Component window;
        window.setSize (1024, 488);
        window.setVisible (true);

        auto& first = WindowMessage::show (window, "Save Preset", "First.");
        auto& second = WindowMessage::show (window, "Save Preset", "Second.");
        WindowMessage::show (window, "Save Slot", longText());
        EXPECT_EQ (&WindowMessage::show (window, "Save Preset", "First."), &first) << "the one shown, again";
        EXPECT_EQ (&WindowMessage::show (window, "Save Preset", "Second."), &second) << "one waiting, again";
        EXPECT_NE (&WindowMessage::show (window, "Export Preset", "Second."), &second) << "another title is another message";

        const juce::StringArray expected { "First.", "Second.", longText(), "Second." };

        for (int i = 0; i < expected.size(); ++i)
        {
            SCOPED_TRACE (i);
            const auto held = WindowMessage::findIn (window);
            ASSERT_EQ (held.size(), expected.size() - i);
            auto& shown = *held[0];
            EXPECT_EQ (shown.getMessageText(), expected[i]);
            EXPECT_FALSE (shown.isWaiting());
            EXPECT_TRUE (shown.isVisible());

            for (int k = 1; k < held.size(); ++k)
            {
                EXPECT_TRUE (held[k]->isWaiting());
                EXPECT_FALSE (held[k]->isVisible());
            }

            // Whatever lies where, the one shown takes it.
            for (const auto p : { juce::Point<int> (3, 3), shown.getBoxBounds().getCentre(), shown.getOkBounds().getCentre() })
                EXPECT_EQ (window.getComponentAt (p), &shown);

            expectPlacedInside (shown, window);
            // A resize while messages wait: each is placed for the window's size when its turn comes.
            window.setSize (1024 + 100 * (i % 2), 335 + 200 * i);
            way.close (shown);
        }

        EXPECT_TRUE (WindowMessage::findIn (window).isEmpty());
    }
}

TEST (WindowMessage, GoesWithItsWindow)
{
    auto window = std::make_unique<juce::Component>();
    window->setSize (1024, 488);
    WindowMessage::show (*window, "Save Preset", "First.");
    WindowMessage::show (*window, "Save Preset", "Second.");

    const auto shown = WindowMessage::findIn (*window);
    ASSERT_EQ (shown.size(), 2);
    EXPECT_EQ (shown[0]->getMessageText(), "First.");
    EXPECT_EQ (shown[1]->getMessageText(), "Second.");

    // The leak detector reports a message left behind, the one waiting too.
    window.reset();
}

//==============================================================================
TEST (AlertNotifier, AWindowsMessageArrivesInsideThatWindow)
{
    TestSupport::AlertProbe probe;
    juce::Component window, other;
    window.setSize (1600, 900);
    other.setSize (1024, 488);

    probe.notifier->notify ("Save Preset", "The preset \"Mine\" could not be saved.", &window);
    EXPECT_TRUE (WindowMessage::findIn (window).isEmpty()) << "it arrives later, not from inside notify";

    TestSupport::pumpMessages();

    const auto shown = WindowMessage::findIn (window);
    ASSERT_EQ (shown.size(), 1);
    EXPECT_EQ (shown[0]->getTitleText(), "Save Preset");
    EXPECT_EQ (shown[0]->getMessageText(), "The preset \"Mine\" could not be saved.");
    expectPlacedInside (*shown[0], window);
    EXPECT_TRUE (WindowMessage::findIn (other).isEmpty());
    EXPECT_TRUE (probe.boxes.empty()) << "no box of its own on the desktop";
    EXPECT_TRUE (probe.err.str().empty());
}
