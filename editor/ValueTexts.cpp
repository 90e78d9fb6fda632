/*
 * Formats parameter values, all normalised 0 to 1, as the text a user reads. forParameter formats
 * the first five ids itself and sends every other id to slotText by its position within a slot.
 * Gains in both paths go through decibels.
 */
#include "ValueTexts.h"

#include "ZQParameters.h"

#include <cmath>

// The arithmetic below is done in float where the texts are defined in float: the build forbids
// contraction into fused multiply-adds, which would move values such as Reverb Decay 0.3 off by one
// millisecond.

namespace ValueTexts
{
    namespace
    {
        juce::String fixed (float v, int decimals) { return juce::String ((double) v, decimals); }

        // Slot parameter k, as ordered in ZQ_PARAMS.
        enum SlotParameter { pan, gain, filter, reverb, fadeIn, fadeOut, pitch, duration, delay, humanize, shuffle };

        juce::String slotText (int k, float v)
        {
            switch (k)
            {
                case pan:
                {
                    const auto p = (float) (((double) v - 0.5) * 2.0);

                    // Truncation toward zero makes any |p| below 0.001 read as CENTER; v = 0.25
                    // gives p = -0.5 and "L 50.0%".
                    if ((int) (p * 1000.0f) == 0)
                        return "CENTER";

                    if (p < 0.0f)
                        return "L " + fixed (-100.0f * p, 1) + "%";

                    return "R " + fixed (100.0f * p, 1) + "%";
                }

                case gain:
                case reverb:
                    return decibels (v, 6.0f);

                case filter:
                {
                    // Quadratic sweep: v = 0 gives "500 Hz", v = 1 gives 22000 Hz shown as "22.0
                    // kHz".
                    const float f = 21500.0f * (v * v) + 500.0f;

                    if (f >= 10000.0f)
                        return fixed (f / 1000.0f, 1) + " kHz";

                    if (f >= 1000.0f)
                        return fixed (f / 1000.0f, 2) + " kHz";

                    return juce::String ((long long) std::lround (f)) + " Hz";
                }

                case fadeIn:
                case fadeOut:
                    return juce::String ((int) (1000.0f * v)) + " ms";

                case pitch:
                    return fixed ((v - 0.5f) * 100.0f, 2) + " %";

                case duration:
                case humanize:
                case shuffle:
                    return fixed (100.0f * v, 1) + " %";

                case delay:
                {
                    // Spans -50 ms at v = 0 to +50 ms at v = 1, rounded to whole milliseconds.
                    const auto ms = (float) (((double) v - 0.5) * 2.0 * (double) 0.05f * 1000.0);
                    return juce::String ((long long) std::lround (ms)) + " ms";
                }

                default:
                    return {};
            }
        }
    }

    juce::String decibels (float x, float cap)
    {
        // Gains at or below 0.00001 become -100, which the check below turns into "-inf dB". With
        // cap 6, x = 4 gives about 12.04 dB, capped to "6.00 dB".
        float d = x > 0.00001f ? 20.0f * std::log10 (x) : -100.0f;
        d = std::min (d, cap);

        if (d < -99.99f)
            return "-inf dB";

        // Exactly -10 dB takes one decimal, "-10.0 dB"; x = 1 gives "0.00 dB".
        return fixed (d, d > -10.0f ? 2 : 1) + " dB";
    }

    juce::String forParameter (int id, float v)
    {
        if (id < 0 || id >= ZQ_NUM_PARAMS)
            return {};

        switch (id)
        {
            case 0: // Room Level
            case 1: // Reverb Level
                return decibels (2.0f * v, 6.0f);

            case 2: // Reverb Decay
                // Truncated, not rounded: v = 0 gives 200 ms, v = 1 gives 5000 ms.
                return juce::String ((int) ((4.8f * v + 0.2f) * 1000.0f)) + " ms";

            case 3: // Hi Shelf
            {
                float x = 4.0f * (v * v) + 0.01f;

                // Snaps the middle of the range to unity: v = 0.5 gives 1.01, shifted to 1.00 and
                // shown as "0.00 dB".
                if (x > 0.95f && x < 1.05f)
                    x = x - 0.01f;

                return decibels (x, 12.0f);
            }

            case 4: // Output Volume
                return decibels (2.0f * (v * v), 6.0f);

            default:
                // Slot ids follow the globals in blocks of ZQ_NUM_SLOT_PARAMS, so the modulo picks
                // the slot parameter whichever slot the id belongs to.
                return slotText ((id - ZQ_NUM_GLOBAL_PARAMS) % ZQ_NUM_SLOT_PARAMS, v);
        }
    }
}
