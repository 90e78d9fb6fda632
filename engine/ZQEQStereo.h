#pragma once

// Four-lane second-order EQ (high-pass, low shelf, peak, high shelf, low-pass)
// with ramped frequency, Q and gain and a bypass that fades the response to
// flat. The reverb runs one before and one after its tank, lanes {L, L, R, R}.
// Audio thread only; the owner writes type, bypass, ramp targets and rate.

#include "Vexmar.h"
#include "ZQSmoothedValue.h"

#include <cstdint>

/** Second-order Butterworth high- and low-pass designs (bilinear transform). */
struct ZQIIRCoefficientsSIMD
{
    struct Set
    {
        Vexmar::v4f b0, b1, b2, a1, a2;
    };

    static Set makeHighPass (const Vexmar::v4f& sampleRate, const Vexmar::v4f& frequency) noexcept;
    static Set makeLowPass (const Vexmar::v4f& sampleRate, const Vexmar::v4f& frequency) noexcept;
};

class ZQEQStereo
{
public:
    using Ramp = ZQSmoothedValue4;

    enum Type : uint32_t
    {
        highPass = 0,
        lowShelf = 1,
        peak = 2,
        highShelf = 3,
        lowPass = 4
    };

    Vexmar::v4f b0, b1, b2, a1, a2;
    Vexmar::v4f z1, z2;
    bool coefficientsSet = false;
    Vexmar::v4f newB0, newB1, newB2, newA1, newA2;
    Vexmar::v4f sampleRate { 44100.0f };
    Ramp frequency { 1000.0f };
    Ramp q { 0.1f };
    Ramp gain { 1.0f };
    Ramp bypassMix { 1.0f };
    uint32_t type = peak;
    int32_t appliedType = 4;
    bool bypass = false;

    ZQEQStereo() noexcept;

    /** Takes the next ramp values and computes the coefficients for the type
        (or the fading peak while bypassed). A type outside 0..4 keeps the last
        computed set. Every ramp advances, also the ones the current design
        ignores, so an unused pending ramp cannot keep the recomputation going. */
    void updateFilter() noexcept;

    /** True when a ramp runs or the type changed since the last computation. */
    bool needsUpdate() const noexcept
    {
        return frequency.isRamping() || q.isRamping() || gain.isRamping() || bypassMix.isRamping()
               || appliedType != (int32_t) type;
    }

    /** Recomputes when needsUpdate(): the reverb calls this once per sample. */
    void updateIfNeeded() noexcept
    {
        if (needsUpdate())
        {
            appliedType = (int32_t) type;
            updateFilter();
        }
    }

    /** Transposed direct form II, lane-wise. */
    Vexmar::v4f process (const Vexmar::v4f& x) noexcept
    {
        const Vexmar::v4f y = b0 * x + z1;
        z1 = (b1 * x - a1 * y) + z2;
        z2 = b2 * x - a2 * y;
        return y;
    }

    /** Turns bypass on (fading from the gain target to flat over the ramp) or off (at once). */
    void setBypass (bool shouldBypass) noexcept;

    /** Zeroes the filter state and ends every ramp at its target. */
    void resetState() noexcept;

private:
    void computePeak (const Vexmar::v4f& f, const Vexmar::v4f& qv, const Vexmar::v4f& g) noexcept;
};
