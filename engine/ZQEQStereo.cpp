/*
 * Designs the biquad coefficients for the four-lane EQ and drives their ramped recomputation.
 * updateFilter takes one step from each of the frequency, Q, gain and bypass-mix ramps. It builds
 * a peak, shelf or Butterworth high- or low-pass set from them and installs it in b0..a2, which
 * process() then uses. While bypassed it builds a peak whose gain is the bypass mix instead.
 * setBypass starts that mix ramp, and resetState clears the filter memory while leaving the
 * coefficients as they are.
 */
#include "ZQEQStereo.h"

#include "DesignLimits.h"

using Vexmar::v4f;

namespace
{
    // sqrt(2) as the single-precision square root of 2, the Butterworth factor.
    inline v4f butterworthFactor() noexcept { return Vexmar::vsqrt (v4f (2.0f)); }

    // Every set is already divided by a0, so a0 itself is not kept; a1 and a2 carry the signs that
    // process() subtracts.
    struct Coefficients
    {
        v4f b0, b1, b2, a1, a2;
    };

    // With g = 1, A = 1 and b0, b1, b2 equal 1, a1, a2 term for term, so the section passes the
    // signal unchanged; the bypass fade ends on exactly this as its mix reaches 1.
    Coefficients peakDesign (const v4f& rate, const v4f& f, const v4f& qv, const v4f& g) noexcept
    {
        const v4f A = Vexmar::vsqrt (g);
        const v4f w = (v4f (6.2831855f) * f) / rate;
        v4f s, c;
        Vexmar::vsincos (w, s, c);
        const v4f alpha = (s * v4f (0.5f)) / qv;
        const v4f a0 = v4f (1.0f) + alpha / A;
        const v4f minusTwoCos = v4f (-2.0f) * c;
        return { (v4f (1.0f) + alpha * A) / a0,
                 minusTwoCos / a0,
                 (v4f (1.0f) - alpha * A) / a0,
                 minusTwoCos / a0,
                 (v4f (1.0f) - alpha / A) / a0 };
    }

    Coefficients shelfDesign (bool high, const v4f& rate, const v4f& f, const v4f& qv, const v4f& g) noexcept
    {
        const v4f one (1.0f);
        const v4f A = Vexmar::vsqrt (g);
        const v4f w = (v4f (6.2831855f) * f) / rate;
        v4f s, c;
        Vexmar::vsincos (w, s, c);
        // beta is sqrt(A) times sin w over Q; the low and high shelf below differ only in the
        // signs of their cos terms.
        const v4f beta = (Vexmar::vsqrt (A) * s) / qv;
        const v4f Ap1 = A + one;
        const v4f Am1 = A - one;
        const v4f twoA = v4f (2.0f) * A;

        if (! high)
        {
            const v4f a0 = (Ap1 + Am1 * c) + beta;
            return { (A * ((Ap1 - Am1 * c) + beta)) / a0,
                     (twoA * (Am1 - Ap1 * c)) / a0,
                     (A * ((Ap1 - Am1 * c) - beta)) / a0,
                     (v4f (-2.0f) * (Am1 + Ap1 * c)) / a0,
                     ((Ap1 + Am1 * c) - beta) / a0 };
        }

        const v4f a0 = (Ap1 - Am1 * c) + beta;
        return { (A * ((Ap1 + Am1 * c) + beta)) / a0,
                 (-twoA * (Am1 + Ap1 * c)) / a0,
                 (A * ((Ap1 + Am1 * c) - beta)) / a0,
                 (v4f (2.0f) * (Am1 - Ap1 * c)) / a0,
                 ((Ap1 - Am1 * c) - beta) / a0 };
    }
}

// K = tan(pi f / rate) prewarps the cutoff. Example: f = rate / 4 gives K = 1, n = 1 / (2 + sqrt
// 2) ≈ 0.293, b = n, -2n, n, a1 = 0 and a2 = (2 - sqrt 2) n ≈ 0.172.
ZQIIRCoefficientsSIMD::Set ZQIIRCoefficientsSIMD::makeHighPass (const v4f& rate, const v4f& f) noexcept
{
    const v4f one (1.0f);
    const v4f root2 = butterworthFactor();
    const v4f K = Vexmar::vtan ((v4f (3.1415927f) * f) / rate);
    const v4f K2 = K * K;
    const v4f n = one / ((root2 * K + one) + K2);
    return { n, v4f (-2.0f) * n, n, (v4f (2.0f) * (K2 - one)) * n, ((one - root2 * K) + K2) * n };
}

// Uses C = 1 / tan, the mirror of the high-pass: at f = rate / 4, C = 1, so n ≈ 0.293, b1 = 2n ≈
// 0.586, a1 = 0 and a2 ≈ 0.172.
ZQIIRCoefficientsSIMD::Set ZQIIRCoefficientsSIMD::makeLowPass (const v4f& rate, const v4f& f) noexcept
{
    const v4f one (1.0f);
    const v4f root2 = butterworthFactor();
    const v4f C = one / Vexmar::vtan ((v4f (3.1415927f) * f) / rate);
    const v4f C2 = C * C;
    const v4f n = one / ((root2 * C + one) + C2);
    return { n, v4f (2.0f) * n, n, (v4f (2.0f) * (one - C2)) * n, ((one - root2 * C) + C2) * n };
}

//==============================================================================
ZQEQStereo::ZQEQStereo() noexcept
{
    // Installs a first set (a peak at 1000 Hz, Q 0.1 and gain 1, which is flat), so process()
    // works before any update. appliedType then differs from the default type peak, so the first
    // updateIfNeeded() recomputes.
    updateFilter();
    appliedType = 4;
    z1 = z2 = v4f();
    frequency.endRamp();
    q.endRamp();
    gain.endRamp();
    bypassMix.endRamp();
}

void ZQEQStereo::updateFilter() noexcept
{
    // Design frequencies stay below Nyquist at low host rates (from 44.1 kHz up nothing is held).
    const v4f f = limitDesignFrequency (frequency.getNextValue(), sampleRate);
    const v4f qv = q.getNextValue();
    const v4f g = gain.getNextValue();
    const v4f mix = bypassMix.getNextValue();

    // The bypass design is written straight into b0..a2 and leaves newB0..newA2 at the last
    // non-bypass set.
    if (bypass)
    {
        const Coefficients c = peakDesign (sampleRate, f, qv, mix);
        b0 = c.b0; b1 = c.b1; b2 = c.b2; a1 = c.a1; a2 = c.a2;
        coefficientsSet = true;
        return;
    }

    switch (type)
    {
        case highPass:
        case lowPass:
        {
            const auto c = type == highPass ? ZQIIRCoefficientsSIMD::makeHighPass (sampleRate, f)
                                            : ZQIIRCoefficientsSIMD::makeLowPass (sampleRate, f);
            newB0 = c.b0; newB1 = c.b1; newB2 = c.b2; newA1 = c.a1; newA2 = c.a2;
            break;
        }

        case peak:
        {
            const Coefficients c = peakDesign (sampleRate, f, qv, g);
            newB0 = c.b0; newB1 = c.b1; newB2 = c.b2; newA1 = c.a1; newA2 = c.a2;
            break;
        }

        case lowShelf:
        case highShelf:
        {
            const Coefficients c = shelfDesign (type == highShelf, sampleRate, f, qv, g);
            newB0 = c.b0; newB1 = c.b1; newB2 = c.b2; newA1 = c.a1; newA2 = c.a2;
            break;
        }

        // An unknown type leaves newB0..newA2 as they were, so the copy below brings back the last
        // non-bypass set.
        default:
            break;
    }

    b0 = newB0; b1 = newB1; b2 = newB2; a1 = newA1; a2 = newA2;
    coefficientsSet = true;
}

void ZQEQStereo::setBypass (bool shouldBypass) noexcept
{
    if (shouldBypass == bypass)
        return;

    bypass = shouldBypass;

    // Leaving bypass takes effect at once: the mix is pinned at 1 with no ramp.
    if (! shouldBypass)
    {
        bypassMix.current = bypassMix.target = v4f (1.0f);
        bypassMix.step = v4f();
        bypassMix.countdown = 0;
        return;
    }

    // The fade starts at the gain target and steps linearly to 1. Example: target 4 and rampLength
    // 100 give a step of -0.03 per sample, so the peak's A moves from 2 to 1.
    const v4f start = gain.target;
    bypassMix.current = start;
    bypassMix.target = v4f (1.0f);
    bypassMix.countdown = bypassMix.rampLength > 0 ? bypassMix.rampLength : 0;
    bypassMix.step = bypassMix.countdown > 0 ? (v4f (1.0f) - start) / v4f ((float) bypassMix.countdown) : v4f();

    // A ramp length of zero jumps straight to flat.
    if (bypassMix.countdown == 0)
        bypassMix.current = bypassMix.target;
}

// The coefficients are kept; only the two state lanes and the ramps are reset.
void ZQEQStereo::resetState() noexcept
{
    z1 = z2 = v4f();
    frequency.endRamp();
    q.endRamp();
    gain.endRamp();
    bypassMix.endRamp();
}
