/*
 * Tests a linear ramp. setTarget starts a countdown of rampLength steps with a fixed step size;
 * getNextValue adds that step to current and hands out the exact target once the ramp ends; reset
 * and endRamp jump straight to a value. The cases cover repeating the same target or a NaN target,
 * changing rampLength during a ramp, lengths of zero or below, and the four-lane ZQSmoothedValue4
 * under the same rules.
 */
#include "engine/ZQSmoothedValue.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

TEST (ZQSmoothedValueTest, RampFromZeroToOneTakesExactly256Steps)
{
    ZQSmoothedValue v (0.0f);
    v.setTarget (1.0f);

    // The default ramp is 256 steps long, so value i is i/256 and the 256th value is exactly 1.
    for (int i = 1; i <= 256; ++i)
    {
        ASSERT_TRUE (v.isRamping()) << "before value " << i;
        EXPECT_FLOAT_EQ (v.getNextValue(), (float) i / 256.0f) << "value " << i;
    }

    EXPECT_FALSE (v.isRamping());

    for (int i = 0; i < 10; ++i)
        EXPECT_EQ (v.getNextValue(), 1.0f);
}

TEST (ZQSmoothedValueTest, FinishedRampHandsOutExactTargetWhateverCurrentHolds)
{
    // 1/3 per step does not add up to exactly 1 in single precision; the
    // finished ramp must still give the exact target.
    ZQSmoothedValue v (0.0f);
    v.rampLength = 3;
    v.setTarget (1.0f);
    v.getNextValue();
    v.getNextValue();
    v.getNextValue();
    // Even with current overwritten after the ramp has ended, the next value is the target, and
    // current is set back to it.
    v.current = 0.75f;
    EXPECT_EQ (v.getNextValue(), 1.0f);
    EXPECT_EQ (v.getCurrentValue(), 1.0f);
}

TEST (ZQSmoothedValueTest, SameTargetTwiceStartsOneRamp)
{
    ZQSmoothedValue v (0.0f);
    v.setTarget (0.5f);

    for (int i = 0; i < 100; ++i)
        v.getNextValue();

    // After 100 of 256 steps, 156 remain; an equal target leaves the countdown running.
    v.setTarget (0.5f); // must not restart: 156 values remain
    EXPECT_EQ (v.countdown, 156);

    for (int i = 0; i < 156; ++i)
        v.getNextValue();

    EXPECT_FALSE (v.isRamping());
    v.setTarget (0.5f);
    EXPECT_FALSE (v.isRamping());
    EXPECT_EQ (v.getNextValue(), 0.5f);
}

TEST (ZQSmoothedValueTest, NewTargetMidRampStartsFreshRampFromCurrentPosition)
{
    ZQSmoothedValue v (0.0f);
    v.setTarget (1.0f);

    for (int i = 0; i < 128; ++i)
        v.getNextValue();

    // 128 steps of 1/256 each reach exactly 0.5.
    ASSERT_FLOAT_EQ (v.current, 0.5f);
    v.setTarget (0.0f);
    EXPECT_EQ (v.countdown, 256);
    // The new ramp goes from 0.5 to 0 over 256 steps, so each step is -0.5/256.
    EXPECT_FLOAT_EQ (v.getNextValue(), 0.5f - 0.5f / 256.0f);
}

TEST (ZQSmoothedValueTest, ResetJumpsAndRestoresDefaultRampLength)
{
    ZQSmoothedValue v (0.0f);
    v.rampLength = 64;
    v.setTarget (1.0f);
    v.getNextValue();

    v.reset (0.25f);
    EXPECT_FALSE (v.isRamping());
    EXPECT_EQ (v.rampLength, 256);
    EXPECT_EQ (v.getNextValue(), 0.25f);
    EXPECT_EQ (v.current, 0.25f);
    // reset writes its value into every target lane; lanes 0 and 3 are checked here.
    EXPECT_EQ (v.targetLanes.get (0), 0.25f);
    EXPECT_EQ (v.targetLanes.get (3), 0.25f);
}

TEST (ZQSmoothedValueTest, NaNTargetRestartsRampEveryTimeItIsSet)
{
    ZQSmoothedValue v (0.0f);
    const float nan = std::numeric_limits<float>::quiet_NaN();

    v.setTarget (nan);
    for (int i = 0; i < 10; ++i)
        v.getNextValue();
    // 256 - 10 = 246. NaN never compares equal to itself, so setting it a second time restarts the
    // ramp, unlike the equal target above.
    EXPECT_EQ (v.countdown, 246);

    v.setTarget (nan);
    EXPECT_EQ (v.countdown, 256);
}

TEST (ZQSmoothedValueTest, RampLengthChangeTakesEffectWithTheNextTarget)
{
    ZQSmoothedValue v (0.0f);
    v.setTarget (1.0f);
    // The running countdown keeps its 256; only the next setTarget uses the new length of 4.
    v.rampLength = 4;
    EXPECT_EQ (v.countdown, 256);

    v.setTarget (0.0f);
    EXPECT_EQ (v.countdown, 4);

    for (int i = 0; i < 4; ++i)
        v.getNextValue();

    EXPECT_FALSE (v.isRamping());
    EXPECT_EQ (v.getNextValue(), 0.0f);
}

TEST (ZQSmoothedValueTest, ZeroOrNegativeRampLengthJumpsInsteadOfDividingByZero)
{
    // An empty host block sets a ramp length of 0; that must not make the
    // value infinite or NaN.
    for (int length : { 0, -5 })
    {
        ZQSmoothedValue v (0.0f);
        v.rampLength = length;
        v.setTarget (0.8f);
        EXPECT_FALSE (v.isRamping()) << length;
        EXPECT_EQ (v.getNextValue(), 0.8f) << length;
        EXPECT_EQ (v.current, 0.8f) << length;
        // A finite step shows that no division by a zero or negative length took place.
        EXPECT_TRUE (std::isfinite (v.step)) << length;
    }
}

TEST (ZQSmoothedValueTest, EndRampJumpsToTarget)
{
    ZQSmoothedValue v (2.0f);
    v.setTarget (4.0f);
    v.getNextValue();
    v.endRamp();
    EXPECT_FALSE (v.isRamping());
    EXPECT_EQ (v.current, 4.0f);
    EXPECT_EQ (v.getNextValue(), 4.0f);
}

TEST (ZQSmoothedValueTest, FourLaneFormFollowsTheSameRules)
{
    ZQSmoothedValue4 v (1.0f);
    v.setTarget (Vexmar::v4f (2.0f));
    EXPECT_EQ (v.countdown, 256);

    Vexmar::v4f last;
    for (int i = 0; i < 256; ++i)
        last = v.getNextValue();

    for (int lane = 0; lane < 4; ++lane)
        EXPECT_FLOAT_EQ (last.get (lane), 2.0f);

    EXPECT_FALSE (v.isRamping());
    v.setTarget (Vexmar::v4f (2.0f));
    EXPECT_FALSE (v.isRamping());

    // A zero length jumps straight to the target in the four-lane form as well; lane 2 is checked.
    v.rampLength = 0;
    v.setTarget (Vexmar::v4f (3.0f));
    EXPECT_FALSE (v.isRamping());
    EXPECT_EQ (v.getNextValue().get (2), 3.0f);
}
