// An output level meter: a row or column of LED pictures lit up to the level, which rises at once
// and falls by 1 dB per tick.
#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <atomic>

class Meters : public juce::Component
{
public:
    Meters();

    void paint (juce::Graphics&) override;
    void resized() override {}

    // One tick with the peak (linear) the output reached since the last tick. Repaints only when
    // the number of lit LEDs changed (the picture depends on nothing else); true when it did.
    bool update (float peak);

    // Reads a peak the audio thread raises and resets it in one step, so that a peak raised between
    // the read and the reset is never lost.
    static float takePeak (std::atomic<float>& peak) noexcept { return peak.exchange (0.0f, std::memory_order_relaxed); }

    // The level (dB) above which LED i of n lights, with 2 dB of headroom: 105 sqrt(i / n) - 100.
    static float thresholdOf (int led, int count);
    // Whether LED i shows its colour at the current level.
    bool isLit (int led) const;
    // How many LEDs are lit: the lit ones are always the lowest.
    int litCount() const;
    // The LEDs actually drawn: ledCount, or one for a meter with fewer than two.
    int drawnLedCount() const noexcept { return std::max (ledCount, 1); }

    static constexpr float silence = -100.0f;

    float ledSize = 4.0f;
    bool horizontal = true;
    int ledCount = 30;
    float level = silence;

    juce::Image ledGreen, ledYellow, ledRed, ledOff;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (Meters)
};
