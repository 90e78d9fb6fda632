// The held keys the window's tick reads, with the number of reads (each one a round trip to the X
// server for the real keyboard).
#pragma once

#include "Gestures.h"

namespace TestSupport
{
    struct CountedKeys final : Gestures::HeldKeySource
    {
        juce::ModifierKeys held { juce::ModifierKeys::shiftModifier };
        int reads = 0;
        CountedKeys() { Gestures::setHeldKeySource (this); }
        ~CountedKeys() override { Gestures::setHeldKeySource (nullptr); }
        juce::ModifierKeys heldKeys() override { ++reads; return held; }
    };
}
