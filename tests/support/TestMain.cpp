// Entry point of every test executable: one JUCE GUI initialiser for the whole process, so that
// message-thread objects, timers and images work the way they do in a host.
#include "support/WindowManagerAtoms.h"

#include <gtest/gtest.h>
#include <juce_events/juce_events.h>
#include <juce_gui_basics/juce_gui_basics.h>

int main (int argc, char** argv)
{
    ::testing::InitGoogleTest (&argc, argv);

    // Before anything of the framework asks the X server for its atoms (a bare Xvfb has none); does
    // nothing without a display.
    TestSupport::internWindowManagerAtoms();

    int result = 0;
    {
        juce::ScopedJuceInitialiser_GUI juce;
        result = RUN_ALL_TESTS();
    }

    // The leak detector reports when the statics above are torn down; its text fails the test.
    return result;
}
