/*
 * Tests the LED level meter. update turns a linear peak into a level in dB that rises at once and
 * falls one dB per tick to a -100 dB floor. It lights the LEDs whose thresholds the level passes
 * and returns whether the lit set changed, so the caller repaints only then. thresholdOf gives
 * each LED's threshold, takePeak hands over and clears a shared peak, and drawing is checked with
 * solid-colour pictures.
 */
#include "Meters.h"

#include "ImageHelpers.h"

#include <gtest/gtest.h>

#include <cmath>

namespace
{
    // The window's meters: 30 LEDs of 2 pixels, bottom to top.
    void setUpAsInWindow (Meters& m, int height = 110)
    {
        m.ledCount = 30;
        m.ledSize = 2.0f;
        m.horizontal = false;
        // The default height of 110 pixels is the height the window gives its meters in the
        // desktop design.
        m.setSize (2, height);
    }

    int highestLit (const Meters& m)
    {
        int highest = -1;
        // Walks every drawn LED; a dark LED below a lit one fails the check, and -1 comes back
        // when none is lit.
        for (int i = 0; i < m.drawnLedCount(); ++i)
            if (m.isLit (i))
            {
                EXPECT_EQ (highest, i - 1) << "lit LEDs are contiguous from the bottom";
                highest = i;
            }
        return highest;
    }

    // Converts dB to a linear peak: 0 dB gives 1.0, -20 dB gives 0.1.
    float peakForDb (float db) { return std::pow (10.0f, db / 20.0f); }
}

TEST (Meters, PeakToLitLeds)
{
    struct Case { const char* what; float peak; int highestLit; };
    // Full scale is 0 dB and lights up to index 26, 27 LEDs. 0.00001 is exactly -100 dB, equal to
    // LED 0's threshold, and still leaves every LED off, so a level must pass a threshold, not
    // just reach it.
    const Case cases[] = {
        { "silence", 0.0f, -1 },
        { "at the silence threshold", 0.00001f, -1 },
        { "full scale lights up to the first red LED", 1.0f, 26 },
        { "+1.5 dB does not reach LED 27", peakForDb (1.5f), 26 },
        { "+1.7 dB reaches LED 27", peakForDb (1.7f), 27 },
        { "+5.2 dB does not reach LED 29", peakForDb (5.2f), 28 },
        { "+5.3 dB reaches LED 29", peakForDb (5.3f), 29 },
        { "-40 dB", peakForDb (-40.0f), 9 },
    };

    for (const auto& c : cases)
    {
        Meters m;
        setUpAsInWindow (m);
        m.update (c.peak);
        EXPECT_EQ (highestLit (m), c.highestLit) << c.what << " (level " << m.level << " dB)";
    }
}

TEST (Meters, SilenceFallsOneDbPerTickToTheFloorWithEveryLedOff)
{
    Meters m;
    setUpAsInWindow (m);
    EXPECT_EQ (m.level, -100.0f) << "a new meter starts silent";

    m.update (1.0f);
    EXPECT_FLOAT_EQ (m.level, 0.0f);

    for (int tick = 1; tick <= 100; ++tick)
    {
        m.update (0.0f);
        // From 0 dB each silent tick lowers the level by exactly 1 dB, so tick n reads -n and tick
        // 100 lands on the floor.
        ASSERT_FLOAT_EQ (m.level, -(float) tick);
    }

    m.update (0.0f);
    EXPECT_EQ (m.level, -100.0f) << "stays at the floor";
    EXPECT_EQ (highestLit (m), -1);

    // A quieter peak than the falling level does not pull it down; a louder one raises it at once.
    m.update (1.0f);
    // After 1.0 sets 0 dB, a -20 dB peak is below the level falling to -1 dB, so the fall simply
    // continues.
    m.update (peakForDb (-20.0f));
    EXPECT_FLOAT_EQ (m.level, -1.0f);
    m.update (peakForDb (3.0f));
    EXPECT_NEAR (m.level, 3.0f, 1e-4f);
}

TEST (Meters, ColoursByThreshold)
{
    // Green up to -13 dB, yellow to -3 dB, red above.
    for (int i = 0; i < 30; ++i)
    {
        // With 30 LEDs these bounds make indices 0 to 20 green, 21 to 25 yellow and 26 to 29 red.
        const float t = Meters::thresholdOf (i, 30);
        if (i <= 20) EXPECT_LE (t, -13.0f) << i;
        else if (i <= 25) { EXPECT_GT (t, -13.0f) << i; EXPECT_LE (t, -3.0f) << i; }
        else EXPECT_GT (t, -3.0f) << i;
    }
    EXPECT_EQ (Meters::thresholdOf (0, 30), -100.0f);
    EXPECT_NEAR (Meters::thresholdOf (29, 30), 3.235f, 0.01f);
}

// The meter draws nothing new while its lit LEDs stay the same: none at rest, one repaint per LED
// going out during a fall, none under a steady level.
TEST (Meters, RepaintsOnlyWhenTheLitLedsChange)
{
    Meters m;
    setUpAsInWindow (m);

    int repaints = 0;
    // Silence on a meter already at the floor never changes the lit set, so every one of these
    // updates returns false.
    for (int tick = 0; tick < 1000; ++tick)
        repaints += m.update (0.0f) ? 1 : 0;
    EXPECT_EQ (repaints, 0) << "at rest";

    EXPECT_TRUE (m.update (1.0f));
    EXPECT_EQ (m.litCount(), 27);
    // 150 silent ticks take the level from 0 dB past the -100 dB floor, so all 27 lit LEDs go out
    // one by one.
    for (int tick = 0; tick < 150; ++tick)
    {
        const int before = m.litCount();
        const bool repainted = m.update (0.0f);
        EXPECT_EQ (repainted, m.litCount() != before) << tick;
        repaints += repainted ? 1 : 0;
    }
    EXPECT_EQ (m.litCount(), 0);
    EXPECT_EQ (repaints, 27) << "one per LED going out";

    // The jump to -20 dB changes the lit set once; the same peak again holds the level at -20 dB,
    // so nothing changes after.
    EXPECT_TRUE (m.update (peakForDb (-20.0f)));
    for (int tick = 0; tick < 100; ++tick)
        EXPECT_FALSE (m.update (peakForDb (-20.0f))) << "a steady level, tick " << tick;
}

TEST (Meters, TakingAPeakResetsIt)
{
    std::atomic<float> peak { 0.75f };
    // takePeak returns the stored peak and leaves zero behind, so a second take gets 0.
    EXPECT_EQ (Meters::takePeak (peak), 0.75f);
    EXPECT_EQ (peak.load(), 0.0f);
    EXPECT_EQ (Meters::takePeak (peak), 0.0f);
}

TEST (Meters, DrawsLedsFromTheBottomAndSurvivesDegenerateCounts)
{
    // Paint with solid pictures so the probe sees exactly where each LED lands.
    auto solid = [] (juce::Colour c) { juce::Image im (juce::Image::ARGB, 2, 2, true); im.clear (im.getBounds(), c); return im; };

    struct Case { int ledCount; int expectedDrawn; };
    // A count of zero or below still draws one LED, as the expected counts show.
    for (const auto c : { Case { 30, 30 }, Case { 2, 2 }, Case { 1, 1 }, Case { 0, 1 }, Case { -3, 1 } })
    {
        Meters m;
        setUpAsInWindow (m);
        m.ledCount = c.ledCount;
        // Every lit LED paints lime whatever its colour band and every unlit one blue, so a probed
        // pixel reads plainly as on or off.
        m.ledGreen = m.ledYellow = m.ledRed = solid (juce::Colours::lime);
        m.ledOff = solid (juce::Colours::blue);
        m.update (1.0f);

        ASSERT_EQ (m.drawnLedCount(), c.expectedDrawn);
        auto image = m.createComponentSnapshot (m.getLocalBounds(), true, 1.0f);

        // LED 0 (lit) always sits at the very bottom.
        EXPECT_EQ (image.getPixelAt (0, 109), juce::Colours::lime) << c.ledCount;
        // LED 0 is 2 pixels square, so rows 108 and 109 of the 110-high meter both belong to it.
        EXPECT_EQ (image.getPixelAt (1, 108), juce::Colours::lime) << c.ledCount;

        if (c.expectedDrawn > 1)
            EXPECT_EQ (image.getPixelAt (0, 0), m.isLit (c.expectedDrawn - 1) ? juce::Colours::lime : juce::Colours::blue)
                << "the last LED touches the top";
        else
            EXPECT_EQ (image.getPixelAt (0, 0).getAlpha(), 0) << "a single LED leaves the rest empty";
    }
}

TEST (Meters, IgnoresTheMouse)
{
    Meters m;
    bool self = true, children = true;
    m.getInterceptsMouseClicks (self, children);
    EXPECT_FALSE (self);
    EXPECT_FALSE (children);
}
