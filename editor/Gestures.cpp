/*
 * Returns the held-key source: the one injected by a test if set, otherwise a static object that
 * asks the platform for the keys held now.
 */
#include "Gestures.h"

#include "HostKeyboardFocus.h"

namespace
{
    struct RealKeys final : Gestures::HeldKeySource
    {
        juce::ModifierKeys heldKeys() override { return tizzo::platform::keysHeldNow(); }
    };

    RealKeys realKeys;
    Gestures::HeldKeySource* injected = nullptr;
}

Gestures::HeldKeySource& Gestures::heldKeySource()
{
    return injected != nullptr ? *injected : realKeys;
}

void Gestures::setHeldKeySource (HeldKeySource* source)
{
    injected = source;
}
