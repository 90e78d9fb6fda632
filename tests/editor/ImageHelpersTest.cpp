/*
 * Tests for the ZQGraphics image helpers, each run under a display scale pinned by ScopedScale.
 * GetImage is expected to choose an asset's 1x or 2x form by that scale, to give an invalid image
 * for an unknown, empty or null name, and to hand repeat requests the same pixel buffer.
 * DrawImageCenteredAt is checked on small software canvases, by reading back pixels for its size
 * at scale 2, its whole-pixel placement at scale 1, and its opacity.
 */
#include "ImageHelpers.h"

#include <gtest/gtest.h>

namespace
{
// Pins the display scale for one test and gives the real display back afterwards.
struct ScopedScale
{
    explicit ScopedScale (double s) { ZQGraphics::setDisplayScaleOverride (s); }
    ~ScopedScale() { ZQGraphics::setDisplayScaleOverride (0.0); }
};

// The last argument, true, clears the canvas so that every pixel starts with alpha 0, which the
// assertions that check for empty pixels rely on.
juce::Image canvas (int w, int h) { return juce::Image (juce::Image::ARGB, w, h, true, juce::SoftwareImageType()); }

juce::Image solid (int w, int h)
{
    auto img = canvas (w, h);
    img.clear (img.getBounds(), juce::Colours::red);
    return img;
}

// Counts a pixel as painted only when it is more than half opaque, so that partly covered edge
// pixels do not decide the result.
bool painted (const juce::Image& img, int x, int y) { return img.getPixelAt (x, y).getAlpha() > 128; }
}

TEST (ImageHelpers, ScalePicksTheForm)
{
    // led_red is 2 x 2 at 1x and 4 x 4 at 2x: only exactly 1 takes the 1x form.
    const struct { double scale; int width; } cases[] { { 1.0, 2 }, { 1.25, 4 }, { 1.5, 4 }, { 2.0, 4 } };
    for (auto& c : cases)
    {
        ScopedScale s (c.scale);
        const auto img = ZQGraphics::GetImage ("led_red");
        ASSERT_TRUE (img.isValid()) << c.scale;
        EXPECT_EQ (img.getWidth(), c.width) << c.scale;
        EXPECT_EQ (img.getHeight(), c.width) << c.scale;
    }
}

TEST (ImageHelpers, MissingNameGivesAnImageThatDrawsNothing)
{
    for (double scale : { 1.0, 2.0 })
    {
        ScopedScale s (scale);
        auto img = ZQGraphics::GetImage ("fader_handle");
        EXPECT_FALSE (img.isValid());
        // Empty and null names are checked too and should also give an invalid image.
        EXPECT_FALSE (ZQGraphics::GetImage ("").isValid());
        EXPECT_FALSE (ZQGraphics::GetImage (nullptr).isValid());

        auto target = canvas (20, 20);
        {
            juce::Graphics g (target);
            // The non-zero last argument makes a rotated draw, so a path other than the unrotated
            // one is also shown to paint nothing.
            ZQGraphics::DrawImageCenteredAt (g, img, 10.0f, 10.0f, 1.0f, 0.5f);
        }
        for (int y = 0; y < 20; ++y)
            for (int x = 0; x < 20; ++x)
                ASSERT_EQ (target.getPixelAt (x, y).getAlpha(), 0);
    }
}

TEST (ImageHelpers, TwoRequestsShareOnePixelBuffer)
{
    ScopedScale s (2.0);
    const auto a = ZQGraphics::GetImage ("knob_front_xxs");
    const auto b = ZQGraphics::GetImage ("knob_front_xxs");
    ASSERT_TRUE (a.isValid());
    // Equal pixel-data pointers show that the second request reused the first image instead of
    // loading a copy.
    EXPECT_EQ (a.getPixelData(), b.getPixelData());
}

TEST (ImageHelpers, CentredDrawingAtScaleTwoCoversItsOneXSize)
{
    // A 48 x 48 picture on a scale-2 display centred at (12, 12) covers (0, 0) to (24, 24).
    ScopedScale s (2.0);
    auto img = solid (48, 48);
    auto target = canvas (40, 40);
    {
        juce::Graphics g (target);
        ZQGraphics::DrawImageCenteredAt (g, img, 12.0f, 12.0f, 1.0f, 0.0f);
    }
    EXPECT_TRUE (painted (target, 0, 0));
    EXPECT_TRUE (painted (target, 23, 23));
    EXPECT_TRUE (painted (target, 23, 0));
    // Column 24 is the first one past the 24-pixel extent, so it must stay empty.
    EXPECT_FALSE (painted (target, 24, 12));
    EXPECT_FALSE (painted (target, 12, 24));
}

TEST (ImageHelpers, CentredDrawingAtScaleOneCutsTheCornerToWholePixels)
{
    // A 5 x 5 picture centred at (10.5, 10.5) at angle 0 and scale 1 lands at (8, 8): 8.0 .. 13.0.
    ScopedScale s (1.0);
    auto img = solid (5, 5);
    auto target = canvas (20, 20);
    {
        juce::Graphics g (target);
        ZQGraphics::DrawImageCenteredAt (g, img, 10.5f, 10.5f, 1.0f, 0.0f);
    }
    EXPECT_EQ (target.getPixelAt (8, 8), juce::Colours::red);
    EXPECT_EQ (target.getPixelAt (12, 12), juce::Colours::red);
    EXPECT_EQ (target.getPixelAt (7, 8).getAlpha(), 0);
    EXPECT_EQ (target.getPixelAt (13, 12).getAlpha(), 0);
    EXPECT_EQ (target.getPixelAt (12, 13).getAlpha(), 0);
}

TEST (ImageHelpers, OpacityIsAppliedAndStaysSet)
{
    ScopedScale s (1.0);
    auto img = solid (4, 4);
    auto target = canvas (8, 8);
    // The graphics context is not closed in its own scope here, unlike the other tests, so the
    // pixel is read while it is still alive.
    juce::Graphics g (target);
    ZQGraphics::DrawImageCenteredAt (g, img, 4.0f, 4.0f, 0.5f, 0.0f);
    // Half opacity over opaque red gives 0.5 × 255 = 127.5, and the tolerance of 2 allows for
    // either rounding.
    EXPECT_NEAR (target.getPixelAt (4, 4).getAlpha(), 128, 2);
}
