/*
 * Checks the FaderScales conversions from display units (dB, milliseconds, hertz) to normalized
 * control values, and the knob angle mapping. Each conversion case pairs a computed value with an
 * expected value and a tolerance in one table, so a single loop reports every mismatch under its
 * own label.
 */
#include "FaderScales.h"

#include <gtest/gtest.h>

#include <cmath>

// The scale marks must sit where the change overlay reads the same number: each mapping is checked
// against the overlay's own worked examples (value -> text), read backwards.
TEST (FaderScales, MarksLandWhereTheOverlayReadsTheSameValue)
{
    // A tolerance of 0.0 demands an exact result. Among the slot gain rows, -3 dB gives 10^(-3/20)
    // ≈ 0.707946, and -6.0206 dB gives 10^(-6.0206/20) ≈ 0.5.
    const struct { const char* what; double got, expected, tolerance; } cases[] {
        { "output 0 dB", FaderScales::outputVolumeForDb (0.0), 0.7072, 1e-3 },
        { "output -6.02 dB", FaderScales::outputVolumeForDb (-6.0206), 0.5, 1e-4 },
        { "output -34 dB", FaderScales::outputVolumeForDb (-33.98), 0.1, 1e-3 },
        { "output +6 dB", FaderScales::outputVolumeForDb (6.0), 0.9988, 1e-3 },
        { "output -inf", FaderScales::outputVolumeForDb (-1000.0), 0.0, 0.0 },
        { "room -14 dB", FaderScales::masterLevelForDb (-13.98), 0.1, 1e-3 },
        { "slot gain -3 dB", FaderScales::slotGainForDb (-3.0), 0.707946, 1e-5 },
        { "slot gain -6.02 dB", FaderScales::slotGainForDb (-6.0206), 0.5, 1e-4 },
        { "slot gain 0 dB", FaderScales::slotGainForDb (0.0), 1.0, 0.0 },
        { "hi shelf -40 dB", FaderScales::hiShelfForDb (-40.0), 0.0, 1e-9 },
        { "hi shelf 0 dB", FaderScales::hiShelfForDb (0.0), 0.5, 0.0 },
        { "hi shelf 0.76 dB", FaderScales::hiShelfForDb (0.7612), 0.52, 1e-4 },
        { "hi shelf +12 dB", FaderScales::hiShelfForDb (12.0), 0.996377, 1e-5 },
        { "decay 1640 ms", FaderScales::reverbDecayForMs (1640.0), 0.3, 1e-9 },
        { "decay 200 ms", FaderScales::reverbDecayForMs (200.0), 0.0, 1e-9 },
        { "fade 500 ms", FaderScales::fadeForMs (500.0), 0.5, 0.0 },
        { "delay -25 ms", FaderScales::delayForMs (-25.0), 0.25, 1e-12 },
        { "delay +20 ms", FaderScales::delayForMs (20.0), 0.7, 1e-12 },
        { "filter 5875 Hz", FaderScales::filterForHz (5875.0), 0.5, 1e-9 },
        { "filter 500 Hz", FaderScales::filterForHz (500.0), 0.0, 0.0 },
    };
    // Every case is a non-fatal EXPECT, so one wrong mapping does not hide the others.
    for (auto& c : cases)
        EXPECT_NEAR (c.got, c.expected, c.tolerance) << c.what;
}

// Angles are in radians: 0 maps to -0.75π, 0.5 to 0, and 1 to +0.75π. That is a total sweep of
// 1.5π, or 270 degrees, centred on zero.
TEST (FaderScales, KnobAngleSweeps270DegreesWithTheGapAtTheBottom)
{
    const double pi = 3.14159265358979323846;
    EXPECT_NEAR (FaderScales::knobAngle (0.0), -0.75 * pi, 1e-12);
    EXPECT_NEAR (FaderScales::knobAngle (0.5), 0.0, 1e-12);
    EXPECT_NEAR (FaderScales::knobAngle (1.0), 0.75 * pi, 1e-12);
}
