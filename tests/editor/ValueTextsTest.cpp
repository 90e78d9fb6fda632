#include "ValueTexts.h"

#include "ZQParameters.h"

#include <gtest/gtest.h>

namespace
{
    constexpr int slotId (int slot, int k) { return zqSlotParamIndex (slot, k); }

    struct Case { int id; float value; const char* text; };

    // Slot parameters appear with several slots: the text depends only on the parameter within the slot.
    const Case cases[] = {
        // Room Level and Reverb Level: 2v in dB, capped at +6.
        { 0, 0.0f, "-inf dB" }, { 0, 0.1f, "-14.0 dB" }, { 0, 0.5f, "0.00 dB" }, { 0, 1.0f, "6.00 dB" },
        { 1, 0.0f, "-inf dB" }, { 1, 0.1f, "-14.0 dB" }, { 1, 0.5f, "0.00 dB" }, { 1, 1.0f, "6.00 dB" },
        // Reverb Decay.
        { 2, 0.0f, "200 ms" }, { 2, 0.3f, "1640 ms" }, { 2, 1.0f, "5000 ms" },
        // Hi Shelf, with the flat window around 0 dB and the +12 dB cap.
        { 3, 0.0f, "-40.0 dB" }, { 3, 0.48f, "-0.62 dB" }, { 3, 0.5f, "0.00 dB" }, { 3, 0.52f, "0.76 dB" }, { 3, 1.0f, "12.00 dB" },
        // Output Volume.
        { 4, 0.1f, "-34.0 dB" }, { 4, 0.5f, "-6.02 dB" }, { 4, 0.7072f, "0.00 dB" }, { 4, 1.0f, "6.00 dB" },
        // Gain and Reverb send.
        { slotId (0, 1), 0.5f, "-6.02 dB" }, { slotId (3, 1), 0.707946f, "-3.00 dB" }, { slotId (11, 1), 1.0f, "0.00 dB" }, { slotId (5, 1), 0.0f, "-inf dB" },
        { slotId (2, 3), 0.5f, "-6.02 dB" }, { slotId (2, 3), 0.707946f, "-3.00 dB" }, { slotId (2, 3), 1.0f, "0.00 dB" }, { slotId (2, 3), 0.0f, "-inf dB" },
        // Pan.
        { slotId (0, 0), 0.5f, "CENTER" }, { slotId (0, 0), 0.5004f, "CENTER" }, { slotId (7, 0), 0.5005f, "R 0.1%" },
        { slotId (0, 0), 0.25f, "L 50.0%" }, { slotId (0, 0), 0.0f, "L 100.0%" }, { slotId (11, 0), 1.0f, "R 100.0%" },
        // Filter.
        { slotId (0, 2), 0.0f, "500 Hz" }, { slotId (0, 2), 0.1f, "715 Hz" }, { slotId (1, 2), 0.2f, "1.36 kHz" },
        { slotId (1, 2), 0.5f, "5.88 kHz" }, { slotId (4, 2), 1.0f, "22.0 kHz" },
        // Fade In, Fade Out.
        { slotId (0, 4), 0.01f, "10 ms" }, { slotId (0, 5), 0.05f, "50 ms" }, { slotId (6, 4), 1.0f, "1000 ms" }, { slotId (6, 5), 1.0f, "1000 ms" },
        // Delay.
        { slotId (0, 8), 0.0f, "-50 ms" }, { slotId (0, 8), 0.25f, "-25 ms" }, { slotId (0, 8), 0.5f, "0 ms" },
        { slotId (9, 8), 0.7f, "20 ms" }, { slotId (9, 8), 1.0f, "50 ms" },
        // Pitch, Duration, Humanize, Shuffle.
        { slotId (0, 6), 0.25f, "-25.00 %" }, { slotId (0, 6), 0.5f, "0.00 %" }, { slotId (10, 7), 1.0f, "100.0 %" },
        { slotId (0, 9), 0.0f, "0.0 %" }, { slotId (0, 10), 0.0f, "0.0 %" },
        // Ids outside the parameter list have no text.
        { -1, 0.5f, "" }, { ZQ_NUM_PARAMS, 0.5f, "" }, { 1000, 0.5f, "" },
    };
}

TEST (ValueTexts, EveryExampleOfTheOverlay)
{
    for (const auto& c : cases)
        EXPECT_EQ (ValueTexts::forParameter (c.id, c.value), juce::String (c.text))
            << "id " << c.id << " (" << (c.id >= 0 && c.id < ZQ_NUM_PARAMS ? ZQ_PARAMS[c.id].name : "none")
            << ") at " << c.value;
}

TEST (ValueTexts, DecibelFormatSwitchesDecimalsAtMinusTenAndShowsSilenceAsInfinity)
{
    EXPECT_EQ (ValueTexts::decibels (0.00001f, 6.0f), "-inf dB");
    EXPECT_EQ (ValueTexts::decibels (0.3f, 6.0f), "-10.5 dB");
    EXPECT_EQ (ValueTexts::decibels (0.32f, 6.0f), "-9.90 dB");
    EXPECT_EQ (ValueTexts::decibels (8.0f, 12.0f), "12.00 dB");
}
