// Where a value the user thinks in (dB, ms, L/R) lies on a control's 0..1 travel: the inverses of the
// value texts the change overlay shows, so that the scale marks printed on the backgrounds sit where
// the overlay reads the same number. Header-only and free of JUCE, for the window and the artwork
// generator alike.
#pragma once

#include <cmath>

namespace FaderScales
{
// Gain of a decibel value; minus infinity (or anything at -100 dB or below) is 0.
inline double gainForDb (double db) noexcept
{
    return db <= -100.0 ? 0.0 : std::pow (10.0, db / 20.0);
}

// Output volume: gain = 2 v^2.
inline double outputVolumeForDb (double db) noexcept
{
    const auto v = std::sqrt (gainForDb (db) / 2.0);
    return v > 1.0 ? 1.0 : v;
}

// Room and reverb level on the main page: gain = 2 v.
inline double masterLevelForDb (double db) noexcept
{
    const auto v = gainForDb (db) / 2.0;
    return v > 1.0 ? 1.0 : v;
}

// A slot's gain and reverb send: gain = v.
inline double slotGainForDb (double db) noexcept
{
    const auto v = gainForDb (db);
    return v > 1.0 ? 1.0 : v;
}

// Hi shelf: gain = 4 v^2 + 0.01, read as exactly 0 dB in the window around the middle.
inline double hiShelfForDb (double db) noexcept
{
    if (db == 0.0)
        return 0.5;

    const auto x = gainForDb (db) - 0.01;
    const auto v = x <= 0.0 ? 0.0 : std::sqrt (x / 4.0);
    return v > 1.0 ? 1.0 : v;
}

// Reverb decay: ms = (4.8 v + 0.2) * 1000.
inline double reverbDecayForMs (double ms) noexcept { return (ms / 1000.0 - 0.2) / 4.8; }

// A slot's fade in and fade out: ms = 1000 v.
inline double fadeForMs (double ms) noexcept { return ms / 1000.0; }

// A slot's delay: ms = (v - 0.5) * 2 * 0.05 * 1000, -50 .. +50.
inline double delayForMs (double ms) noexcept { return ms / 100.0 + 0.5; }

// A slot's filter: Hz = 21500 v^2 + 500.
inline double filterForHz (double hz) noexcept
{
    const auto x = (hz - 500.0) / 21500.0;
    return x <= 0.0 ? 0.0 : std::sqrt (x);
}

// Knob angle in radians (clockwise from straight up) of a 0..1 value: 270 degrees, gap at the bottom.
inline double knobAngle (double v) noexcept
{
    return v * 1.5 * 3.14159265358979323846 - 0.75 * 3.14159265358979323846;
}
}
