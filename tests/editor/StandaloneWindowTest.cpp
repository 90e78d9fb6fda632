// The Standalone's window on a real X display (Xvfb; skipped where none can be had or was promised): every size
// asked of it, by a program or as a window manager's resize arrives, ends within the editor's limits
// plus the window's title bar and frame, the second request of a size as well as the first.
#include <gtest/gtest.h>

#include <juce_gui_basics/juce_gui_basics.h>

#include "PluginEditor.h"
#include "StandaloneWindow.h"
#include "support/MessagePump.h"
#include "support/RealWindows.h"
#include "support/TestProcessor.h"
#include "support/WindowOnServer.h"

namespace
{
    using Ed = TizzoAudioProcessorEditor;
}

TEST (StandaloneWindow, KeepsTheEditorsLimitsHoweverTheSizeIsAsked)
{
    TIZZO_REQUIRE_REAL_WINDOW();

    TestSupport::MissingSoundSetAlerts whileItBuildsItsProcessor;
    TizzoStandaloneWindow window ("Tizzo", juce::Colours::darkgrey, nullptr, false);
    whileItBuildsItsProcessor.end();
    window.setTopLeftPosition (20, 20);
    window.setVisible (true);
    ASSERT_TRUE (TestSupport::pumpUntil ([&] { return TestSupport::isViewable (window); })) << "the server never showed it";

    auto* editor = window.getAudioProcessor()->getActiveEditor();
    ASSERT_NE (dynamic_cast<Ed*> (editor), nullptr);
    ASSERT_NE (window.getPeer(), nullptr);

    // The window around the editor: its title bar and frame.
    const auto frame = window.getContentComponentBorder();
    const auto around = [&] (int w, int h) { return juce::Point<int> (w + frame.getLeftAndRight(), h + frame.getTopAndBottom()); };
    const auto smallest = around (Ed::minimumWidth, Ed::minimumHeight);
    const auto largest = around (Ed::maximumWidth, Ed::maximumHeight);
    EXPECT_EQ (window.allowedBounds ({ 20, 20, 1, 1 }).getBottomRight() - juce::Point<int> (20, 20), smallest);
    EXPECT_EQ (window.allowedBounds ({ 20, 20, 1 << 20, 1 << 20 }).getBottomRight() - juce::Point<int> (20, 20), largest);

    const std::function<void (juce::Rectangle<int>)> ways[] = {
        [&] (juce::Rectangle<int> r) { window.setBounds (r); },
        // What a window manager's resize (or xdotool's) turns into: the native window changes first
        // and the framework then hands the new size to the window.
        [&] (juce::Rectangle<int> r) { window.getPeer()->setBounds (r, false); },
    };
    const char* wayNames[] = { "the window's setBounds", "the native window's resize" };

    // The window and its native window have that size, the editor fills the window's content, and
    // the X server has the native window at the size it was last given (so that its answer, which
    // the framework takes for a resize of its own, is on its way).
    const auto settledAt = [&] (juce::Point<int> size)
    {
        const auto* peer = window.getPeer();
        const auto content = frame.subtractedFrom (window.getLocalBounds());
        const auto onServer = TestSupport::windowOnServer (window);
        const auto scale = peer->getPlatformScaleFactor();
        return window.getWidth() == size.x && window.getHeight() == size.y
            && peer->getBounds().getWidth() == size.x && peer->getBounds().getHeight() == size.y
            && content.getWidth() == editor->getWidth() && content.getHeight() == editor->getHeight()
            && onServer.width == juce::roundToInt (size.x * scale) && onServer.height == juce::roundToInt (size.y * scale);
    };

    const struct { int w, h; juce::Point<int> expected; } sizes[] = {
        { 900, 300, smallest },
        { 4008, 2634, largest },
        { 1300, 700, { 1300, 700 } },
        { 900, 2634, { smallest.x, largest.y } },
        { 4008, 300, { largest.x, smallest.y } },
    };

    for (int way = 0; way < 2; ++way)
    {
        for (const auto& size : sizes)
        {
            for (int attempt = 1; attempt <= 2; ++attempt)
            {
                SCOPED_TRACE (juce::String (wayNames[way]) + ", " + juce::String (size.w) + " x " + juce::String (size.h)
                              + ", request " + juce::String (attempt));
                ways[way] ({ window.getX(), window.getY(), size.w, size.h });
                // Until the size has settled, on the server too, and then the server's answer; a
                // size that never settles is reported below.
                TestSupport::pumpUntil ([&] { return settledAt (size.expected); });
                TestSupport::pumpMessages();

                EXPECT_EQ (window.getWidth(), size.expected.x);
                EXPECT_EQ (window.getHeight(), size.expected.y);
                EXPECT_EQ (window.getPeer()->getBounds().getWidth(), size.expected.x);
                EXPECT_EQ (window.getPeer()->getBounds().getHeight(), size.expected.y);
                // The editor fills the window's content: no artwork cut off, no band beside it.
                EXPECT_EQ (frame.subtractedFrom (window.getLocalBounds()).getWidth(), editor->getWidth());
                EXPECT_EQ (frame.subtractedFrom (window.getLocalBounds()).getHeight(), editor->getHeight());
            }

            // Back to the default size between sizes, so that each size is asked from the same start.
            const auto atDefault = around (Ed::defaultWidth, Ed::defaultHeight);
            window.setBounds (window.getBounds().withSize (atDefault.x, atDefault.y));
            ASSERT_TRUE (TestSupport::pumpUntil ([&] { return settledAt (atDefault); }));
        }
    }

    // A window manager that insists on its size (a tiling one answers every request with the size
    // it keeps) is asked a few times, not without end; the editor inside keeps its limits.
    struct Counter : juce::ComponentListener
    {
        void componentMovedOrResized (juce::Component&, bool, bool wasResized) override { resizes += wasResized ? 1 : 0; }
        int resizes = 0;
    } counter;
    window.addComponentListener (&counter);
    const juce::Rectangle<int> insisted { window.getX(), window.getY(), 900, 300 };
    for (int answer = 0; answer < 20; ++answer)
        window.getPeer()->setBounds (insisted, false);
    window.removeComponentListener (&counter);

    EXPECT_EQ (window.getBounds(), insisted);
    EXPECT_EQ (editor->getWidth(), Ed::minimumWidth);
    EXPECT_EQ (editor->getHeight(), Ed::minimumHeight);
    // Each put-back is two resizes (the manager's size, then the allowed one); the framework's own
    // put-back, when the editor changes size, may come once on top.
    EXPECT_LE (counter.resizes, 2 * (TizzoStandaloneWindow::maximumPutBacksInARow + 1) + 1);

    window.setVisible (false);
}
