// Counts the framework's keyboard-focus notifications for its lifetime: a window whose components
// pass the focus back and forth never falls quiet.
#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace TestSupport
{
    struct FocusChanges final : juce::FocusChangeListener
    {
        FocusChanges() { juce::Desktop::getInstance().addFocusChangeListener (this); }
        ~FocusChanges() override { juce::Desktop::getInstance().removeFocusChangeListener (this); }
        void globalFocusChanged (juce::Component*) override { ++count; }
        int count = 0;
    };
}
