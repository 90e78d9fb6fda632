// The clock the popups time their opening by, in a test's hands: it stands still until the test
// moves it on, so that a press "within the double-click time" never depends on how fast the test runs.
#pragma once

#include "widgets/Buttons.h"

namespace TestSupport
{
    class ManualPopupClock
    {
    public:
        ManualPopupClock()
        {
            if (users()++ == 0)
                now() = 100000;
            ZQWidgets::setPopupClock (&read);
        }

        ~ManualPopupClock()
        {
            if (--users() == 0)
                ZQWidgets::setPopupClock (nullptr);
        }

        void advance (int milliseconds) { now() += (juce::uint32) milliseconds; }
        // The user takes the double-click time or longer before the next press.
        void letDoubleClickTimePass() { advance (juce::MouseEvent::getDoubleClickTimeout()); }

    private:
        static juce::uint32& now() { static juce::uint32 t = 0; return t; }
        static int& users() { static int n = 0; return n; }
        static juce::uint32 read() { return now(); }

        JUCE_DECLARE_NON_COPYABLE (ManualPopupClock)
    };
}
