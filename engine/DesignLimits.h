// The one limit every filter design of the engine puts on its design frequency: the slot low-pass,
// the output high shelf and the reverb's EQ all hold it to at most maxDesignFraction of the rate.
//
// Why there is a limit: a bilinear-transform design placed at Nyquist has its poles on the unit
// circle (and its frequency warping goes to infinity), and one placed just below has them so close
// to the circle that the single-precision coefficients the filters run with can round them onto it
// or past it. A host may run the engine at any rate, also below 44.1 kHz, where the tops of the
// slot low-pass (22 kHz) and of the EQ's range (20 kHz) can lie above Nyquist.
//
// Why 0.499: the highest frequency any of the designs is asked for is the slot low-pass's 22 kHz,
// which at 44.1 kHz lies at 22000 / 44100 = 0.49887 of the rate. Any fraction above that passes
// every frequency the engine designs (the low-pass's 500 Hz .. 22 kHz, the shelf's 9.5 kHz, the
// EQ's 20 Hz .. 20 kHz) unchanged at 44.1 kHz and every higher rate, so the limit never alters what
// is heard there. 0.499 is the nearest round figure above it, as far from Nyquist as that allows:
// held there, all three designs keep the poles of their float coefficients inside the unit circle
// for every gain, Q and rate (DesignLimitsTest), while at 0.4999 some of the EQ's single-precision
// designs already have a pole on or outside it. Below 44.1 kHz the frequencies near the top of a
// range are held to 0.499 of the rate.
#pragma once

#include "Vexmar.h"

#include <algorithm>

inline constexpr double maxDesignFraction = 0.499;

// The frequency a filter is designed at for a wanted frequency at the rate (both in Hz).
inline double limitDesignFrequency (double hz, double rate) noexcept
{
    return std::min (hz, maxDesignFraction * rate);
}

// The same per lane, in single precision, for the four-lane designs.
inline Vexmar::v4f limitDesignFrequency (const Vexmar::v4f& hz, const Vexmar::v4f& rate) noexcept
{
    return Vexmar::vmin (hz, rate * Vexmar::v4f ((float) maxDesignFraction));
}
