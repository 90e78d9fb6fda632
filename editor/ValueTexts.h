// The texts the change overlay shows for a parameter value, in the unit the user thinks in
// (decibels, milliseconds, kilohertz, percent, left/right). The artwork's scale marks come from the
// same functions, so a mark sits where the overlay names its value.
#pragma once

#include <juce_core/juce_core.h>

namespace ValueTexts
{
    // Gain x as decibels, capped at cap: "-inf dB" at silence, 2 decimals above -10 dB, 1 below.
    juce::String decibels (float x, float cap);

    // The text of parameter id (0 to 136) at value (the parameter's own range, which is 0 to 1 for
    // all of them). Any other id gives an empty text.
    juce::String forParameter (int id, float value);
}
