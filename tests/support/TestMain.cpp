// Entry point of every test executable: one JUCE GUI initialiser for the whole process, so that
// message-thread objects, timers and images work the way they do in a host.
#include "Platform.h"
#include "support/WindowManagerAtoms.h"

#include <gtest/gtest.h>
#include <juce_events/juce_events.h>
#include <juce_gui_basics/juce_gui_basics.h>

namespace
{
    // An alert is part of what a test checks: a test that can raise one installs a recorder for a
    // scope (support/ScopedAlerts.h) and looks at what it took. Any other alert, from whatever
    // thread, fails the running test, and never reaches the real notifier, which on a display posts
    // a message box (a window on a display that window tests share) and elsewhere writes a line to
    // the error stream that nobody reads.
    class UnexpectedAlerts final : public tizzo::platform::AlertNotifier,
                                   public ::testing::EmptyTestEventListener
    {
    public:
        using tizzo::platform::AlertNotifier::notify;

        void notify (const juce::String& title, const juce::String& message, juce::Component*) override
        {
            ADD_FAILURE() << "an alert no test expected: \"" << title << "\": \"" << message
                          << "\" (a test that expects one installs a recorder and checks it)";
        }

        void install() { tizzo::platform::setAlertNotifier (this); }

    private:
        // A test's own notifier puts back the one it replaced, so this one is installed again when
        // the test ends; anything else would take the alerts of the tests after it (the real
        // notifier, or one that may have gone with the test).
        void OnTestEnd (const ::testing::TestInfo&) override
        {
            // Only compared, never called.
            if (&tizzo::platform::getAlertNotifier() != this)
                ADD_FAILURE() << "the test did not put back the run's alert guard: a notifier of its own, "
                                 "or the real one, is installed";
            install();
        }
    };
}

int main (int argc, char** argv)
{
    ::testing::InitGoogleTest (&argc, argv);

    // Before anything of the framework asks the X server for its atoms (a bare Xvfb has none); does
    // nothing without a display.
    TestSupport::internWindowManagerAtoms();

    UnexpectedAlerts alerts;
    auto& listeners = ::testing::UnitTest::GetInstance()->listeners();
    listeners.Append (&alerts);
    alerts.install();

    int result = 0;
    {
        juce::ScopedJuceInitialiser_GUI juce;
        result = RUN_ALL_TESTS();
    }

    listeners.Release (&alerts);
    tizzo::platform::setAlertNotifier (nullptr);

    // The leak detector reports when the statics above are torn down; its text fails the test.
    return result;
}
