/*
 * Tests the four-lane float vector helpers against standard-library double-precision results:
 * polynomial exp, sine, cosine and tangent, lane summation order, gather, and the lane-wise
 * arithmetic, compare, select and NaN rules. Each test builds v4f values, calls one Vexmar
 * function and checks single lanes through get.
 */
#include "engine/Vexmar.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

using Vexmar::v4f;

TEST (VexmarTest, PolynomialExpStaysWithinAFewUlpsOfDoublePrecision)
{
    // The reverb uses exp for decibel gains and comb feedback gains: arguments
    // from about -90 to +3.
    for (double x = -87.0; x <= 20.0; x += 0.0173)
    {
        // The argument is rounded to float first, so the double reference is taken at exactly the
        // value the vector receives and the rounding of x is not counted as error.
        const float xf = (float) x;
        const float got = Vexmar::vexp (v4f (xf)).get (1);
        const double want = std::exp ((double) xf);
        // The tolerance is relative: at x = 10, want is about 22026.5, so the allowed error is
        // about 0.0088.
        ASSERT_NEAR (got, want, want * 4.0e-7) << "x = " << xf;
    }
}

TEST (VexmarTest, PolynomialExpHandlesTheClampAndExtremes)
{
    // One vector carries four cases at once: far below range, zero, far above range, and just
    // above the clamp.
    const v4f r = Vexmar::vexp (v4f (-1000.0f, 0.0f, 1000.0f, -88.0f));
    EXPECT_EQ (r.get (0), 0.0f); // clamped to -88.37626, below the normal range: flushed to 0
    EXPECT_EQ (r.get (1), 1.0f);
    // Either infinity or a huge finite value passes, so both overflow behaviours are accepted.
    EXPECT_TRUE (std::isinf (r.get (2)) || r.get (2) > 1.0e38f);
    // exp(-88) is about 6e-39, a subnormal, so the test asks only that the result is not negative,
    // and flushing to zero passes.
    EXPECT_GE (r.get (3), 0.0f);
    EXPECT_TRUE (std::isnan (Vexmar::vexp (v4f (std::numeric_limits<float>::quiet_NaN())).get (0)));
}

TEST (VexmarTest, PolynomialSineCosineAndTangentMatchDoublePrecision)
{
    // Sign handling of every octant, negative arguments included.
    for (double w = -7.0; w <= 7.0; w += 0.0037)
    {
        const float wf = (float) w;
        v4f s, c;
        // Lanes 0 and 2 get w and lanes 1 and 3 get -w, so one call checks both the odd symmetry
        // of sine and the even symmetry of cosine.
        Vexmar::vsincos (v4f (wf, -wf, wf, -wf), s, c);
        ASSERT_NEAR (s.get (0), std::sin ((double) wf), 3.0e-7) << wf;
        ASSERT_NEAR (s.get (1), -std::sin ((double) wf), 3.0e-7) << wf;
        ASSERT_NEAR (c.get (0), std::cos ((double) wf), 3.0e-7) << wf;
        ASSERT_NEAR (c.get (1), std::cos ((double) wf), 3.0e-7) << wf;
    }

    for (double w = 0.0001; w < 1.55; w += 0.01)
    {
        const double want = std::tan (w);
        // The loop stops before pi/2, where tan diverges. Near 1.55, tan is about 48.08, so the
        // relative term allows about 9.6e-5; near zero the 1e-7 floor dominates.
        EXPECT_NEAR (Vexmar::vtan (v4f ((float) w)).get (2), want, std::abs (want) * 2.0e-6 + 1.0e-7) << w;
    }
}

TEST (VexmarTest, LaneSumAddsFromTheTopLaneDown)
{
    // (((1e8 + -1e8) + 1) + 1) = 2, whereas adding from lane 0 would lose the ones.
    EXPECT_EQ (Vexmar::sumLanes (v4f (1.0f, 1.0f, -1.0e8f, 1.0e8f)), 2.0f);
    // Small integers add exactly in any order, so this checks only the total.
    EXPECT_EQ (Vexmar::sumLanes (v4f (1.0f, 2.0f, 3.0f, 4.0f)), 10.0f);
}

TEST (VexmarTest, GatherReadsLaneKOfEntryIndexK)
{
    // Entry e holds 10e + lane, so each expected value reads as entry times ten plus lane, e.g.
    // lane 2 reading entry 2 gives 22.
    alignas (16) v4f buffer[4];
    for (int e = 0; e < 4; ++e)
        buffer[e] = v4f (10.0f * e + 0, 10.0f * e + 1, 10.0f * e + 2, 10.0f * e + 3);

    Vexmar::v4i index { { 3, 0, 2, 1 } };
    const v4f g = Vexmar::gather (buffer, index);
    EXPECT_EQ (g.get (0), 30.0f);
    EXPECT_EQ (g.get (1), 1.0f);
    EXPECT_EQ (g.get (2), 22.0f);
    EXPECT_EQ (g.get (3), 13.0f);
}

TEST (VexmarTest, LaneWiseOperations)
{
    const v4f a (1.5f, -2.5f, 3.0f, -0.0f);
    const v4f b (2.0f, -3.0f, 3.0f, 1.0f);

    // vtrunc rounds towards zero, so -2.5 becomes -2, not -3.
    const v4f t = Vexmar::vtrunc (a);
    EXPECT_EQ (t.get (0), 1.0f);
    EXPECT_EQ (t.get (1), -2.0f);

    // Selecting a where a < b gives the lane-wise minimum; in lane 2 the values are equal and b is
    // taken.
    const v4f m = Vexmar::select (Vexmar::cmpLess (a, b), a, b);
    EXPECT_EQ (m.get (0), 1.5f);
    EXPECT_EQ (m.get (1), -3.0f);
    EXPECT_EQ (m.get (2), 3.0f);

    // max(NaN, 0) is 0: used to turn a NaN delay into 0.
    const v4f n = Vexmar::vmax (v4f (std::numeric_limits<float>::quiet_NaN()), v4f());
    EXPECT_EQ (n.get (0), 0.0f);

    EXPECT_EQ (Vexmar::vabs (a).get (1), 2.5f);
    EXPECT_EQ ((a * b).get (1), 7.5f);
    EXPECT_EQ ((a / b).get (2), 1.0f);
    EXPECT_EQ ((-a).get (0), -1.5f);
    EXPECT_TRUE (v4f (2.0f).allEqual (v4f (2.0f)));
    // allEqual follows IEEE comparison, where NaN never equals itself.
    EXPECT_FALSE (v4f (std::numeric_limits<float>::quiet_NaN()).allEqual (v4f (std::numeric_limits<float>::quiet_NaN())));
}

TEST (VexmarTest, WidthConstantHoldsPoint707InEveryLane)
{
    const v4f c = ZQChannelLayout::ZQChannelLayoutStatics::v0707;
    for (int lane = 0; lane < 4; ++lane)
        EXPECT_EQ (c.get (lane), 0.707f);
}
