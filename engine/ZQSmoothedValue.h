#pragma once

// Linear ramp towards a target over a fixed number of samples: the path every
// continuous control takes to the audio so that changes never step.
// One owner only; the audio thread takes values, the owner sets targets.

#include "Vexmar.h"

struct ZQSmoothedValue
{
    float current = 0.0f;
    float target = 0.0f;
    Vexmar::v4f targetLanes;
    float step = 0.0f;
    int countdown = 0;
    int rampLength = 256;

    ZQSmoothedValue() noexcept = default;
    explicit ZQSmoothedValue (float initial) noexcept { reset (initial); }

    /** Starts a ramp of rampLength samples from where the value is now. An equal
        target changes nothing; a NaN target always counts as a change. A ramp
        length below one sample jumps straight to the target. */
    void setTarget (float t) noexcept
    {
        if (t == target)
            return;

        target = t;
        targetLanes = Vexmar::v4f (t);

        if (rampLength < 1)
        {
            current = t;
            step = 0.0f;
            countdown = 0;
            return;
        }

        countdown = rampLength;
        step = (t - current) / (float) rampLength;
    }

    float getNextValue() noexcept
    {
        if (countdown > 0)
        {
            --countdown;
            current += step;
            return current;
        }

        return target;
    }

    /** The value handed out last (target once the ramp has finished). */
    float getCurrentValue() const noexcept { return countdown > 0 ? current : target; }

    bool isRamping() const noexcept { return countdown > 0; }

    void reset (float v) noexcept
    {
        target = current = v;
        targetLanes = Vexmar::v4f (v);
        step = 0.0f;
        countdown = 0;
        rampLength = 256;
    }

    void endRamp() noexcept
    {
        current = target;
        countdown = 0;
    }
};

/** The four-lane form of ZQSmoothedValue: same rules, all lanes set alike. */
struct ZQSmoothedValue4
{
    Vexmar::v4f current;
    Vexmar::v4f target;
    Vexmar::v4f step;
    int countdown = 0;
    int rampLength = 256;

    ZQSmoothedValue4() noexcept = default;
    explicit ZQSmoothedValue4 (float initial) noexcept { reset (Vexmar::v4f (initial)); }

    void setTarget (Vexmar::v4f t) noexcept
    {
        if (t.allEqual (target))
            return;

        target = t;

        if (rampLength < 1)
        {
            current = t;
            step = Vexmar::v4f();
            countdown = 0;
            return;
        }

        countdown = rampLength;
        step = (t - current) / Vexmar::v4f ((float) rampLength);
    }

    Vexmar::v4f getNextValue() noexcept
    {
        if (countdown > 0)
        {
            --countdown;
            current += step;
            return current;
        }

        return target;
    }

    bool isRamping() const noexcept { return countdown > 0; }

    void reset (Vexmar::v4f v) noexcept
    {
        target = current = v;
        step = Vexmar::v4f();
        countdown = 0;
        rampLength = 256;
    }

    void endRamp() noexcept
    {
        current = target;
        countdown = 0;
    }
};
