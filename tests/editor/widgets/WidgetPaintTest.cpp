// Where the fader's handle and the knob's pointer land, probed in rendered snapshots. The pictures
// are made here, so the probes do not depend on the artwork.
#include "ImageHelpers.h"
#include "widgets/ImageFader.h"
#include "widgets/ImageKnob.h"

#include <gtest/gtest.h>

#include <cmath>

namespace
{
    // A w x h picture of one colour; fillAll over the cleared image gives exactly c when c is
    // opaque.
    juce::Image solid (int w, int h, juce::Colour c)
    {
        juce::Image img (juce::Image::ARGB, w, h, true);
        juce::Graphics g (img);
        g.fillAll (c);
        return img;
    }

    // A knob cap picture of size s with nothing but a pointer: a bar s / 12 wide from the centre to near
    // the top, pointing straight up.
    juce::Image pointerPicture (int s)
    {
        juce::Image img (juce::Image::ARGB, s, s, true);
        juce::Graphics g (img);
        g.setColour (juce::Colours::white);
        // For s = 48: x = 24 - 2 = 22, width 4, rows 4 to 23, so the bar ends one row above the
        // centre.
        g.fillRect (s / 2 - s / 24, s / 12, s / 12, s / 2 - s / 12);
        return img;
    }

    int alphaAt (const juce::Image& img, int x, int y)
    {
        return img.getPixelAt (x, y).getAlpha();
    }

    // The strongest alpha in the 3 x 3 neighbourhood: robust to the antialiasing of a rotated bar.
    int alphaNear (const juce::Image& img, float x, float y)
    {
        int best = 0;
        for (int dy = -1; dy <= 1; ++dy)
            for (int dx = -1; dx <= 1; ++dx)
                best = juce::jmax (best, alphaAt (img, (int) std::floor (x) + dx, (int) std::floor (y) + dy));
        return best;
    }

    // Every paint test runs at display scale 1.0, and TearDown sets the override back to 0.0 even
    // after a failure, so the next test does not inherit the scale.
    struct ScaleOne : ::testing::Test
    {
        void SetUp() override { ZQGraphics::setDisplayScaleOverride (1.0); }
        void TearDown() override { ZQGraphics::setDisplayScaleOverride (0.0); }
    };

    using FaderPaint = ScaleOne;
    using KnobPaint = ScaleOne;
}

TEST_F (FaderPaint, HandleTouchesTheEdgesAtBothEnds)
{
    // Value 0 puts the handle at the bottom or left, value 1 at the top or right. The 13-px handle
    // fills rows 107 to 119 at 0 and rows 0 to 12 at 1; the 18-px handle fills columns 0 to 17 at
    // 0 and 102 to 119 at 1. The handle thus travels the length minus its own size.
    struct Row
    {
        bool horizontal;
        float value;
        juce::Point<int> inside;  // a pixel the handle covers at its edge
        juce::Point<int> outside; // the first pixel past the handle's inner side
    };

    // Vertical: 36 x 120 with a 36 x 13 handle; horizontal: 120 x 38 with an 18 x 38 handle.
    const Row rows[] {
        { false, 0.0f, { 18, 119 }, { 18, 106 } },
        { false, 1.0f, { 18, 0 },   { 18, 13 } },
        { true,  0.0f, { 0, 19 },   { 18, 19 } },
        { true,  1.0f, { 119, 19 }, { 101, 19 } },
    };

    for (const auto& row : rows)
    {
        ZQSlider fader;
        fader.horizontal = row.horizontal;
        fader.handleWidth = row.horizontal ? 18.0f : 36.0f;
        fader.handleHeight = row.horizontal ? 38.0f : 13.0f;
        // The picture is made at the handle's size, so it covers exactly the handle's rectangle.
        fader.handleImage = solid ((int) fader.handleWidth, (int) fader.handleHeight, juce::Colours::red);
        fader.setBounds (0, 0, row.horizontal ? 120 : 36, row.horizontal ? 38 : 120);
        fader.setValue (row.value, false);

        const auto shot = fader.createComponentSnapshot (fader.getLocalBounds(), true, 1.0f);
        EXPECT_EQ (alphaAt (shot, row.inside.x, row.inside.y), 255)
            << (row.horizontal ? "horizontal " : "vertical ") << row.value;
        EXPECT_EQ (alphaAt (shot, row.outside.x, row.outside.y), 0)
            << (row.horizontal ? "horizontal " : "vertical ") << row.value;
    }
}

TEST_F (FaderPaint, FreshFaderDrawsNoHandleAndCentreLineOverIt)
{
    ZQSlider fresh;
    fresh.setBounds (0, 0, 36, 120);
    EXPECT_FALSE (fresh.handleImage.isValid());
    const auto empty = fresh.createComponentSnapshot (fresh.getLocalBounds(), true, 1.0f);
    // With no handle picture the centre column, probed every 7 px, stays fully transparent.
    for (int y = 0; y < 120; y += 7)
        EXPECT_EQ (alphaAt (empty, 18, y), 0);

    ZQSlider humanize;
    humanize.horizontal = true;
    // The centre line is drawn over the handle; at value 0 the handle is on the left, so (8, 12)
    // lies inside both.
    humanize.centreLine = true;
    humanize.handleWidth = 18.0f;
    humanize.handleHeight = 38.0f;
    humanize.handleImage = solid (18, 38, juce::Colours::red);
    humanize.setBounds (0, 0, 100, 25);
    humanize.setValue (0.0f, false);
    const auto shot = humanize.createComponentSnapshot (humanize.getLocalBounds(), true, 1.0f);
    EXPECT_EQ (shot.getPixelAt (8, 12), juce::Colours::darkgrey);  // over the handle
    EXPECT_EQ (shot.getPixelAt (50, 13), juce::Colours::darkgrey);
    // At x = 50 the line covers rows 12 and 13 and stops above row 14.
    EXPECT_EQ (alphaAt (shot, 50, 14), 0);
    // The 38-px handle reaches row 20 of this 25-px fader; the line does not.
    EXPECT_EQ (alphaAt (shot, 6, 20), 255);  // handle only
    EXPECT_EQ (alphaAt (shot, 95, 12), 0);   // the line stops 10 px before the end
}

TEST_F (FaderPaint, DoubleSizeHandleIsSharpOnADoubleScaleDisplay)
{
    ZQSlider fader;
    fader.handleWidth = 36.0f;
    fader.handleHeight = 13.0f;
    // A picture at twice the handle's size, 72 x 26 for 36 x 13, with a line on picture rows 12
    // and 13.
    juce::Image handle (juce::Image::ARGB, 72, 26, true);
    {
        juce::Graphics g (handle);
        g.setColour (juce::Colours::white);
        g.fillRect (0, 12, 72, 2); // a grip line two device pixels thick
    }
    fader.handleImage = handle;
    fader.setBounds (0, 0, 36, 120);
    fader.setValue (1.0f, false);

    const auto shot = fader.createComponentSnapshot (fader.getLocalBounds(), true, 2.0f);
    ASSERT_EQ (shot.getHeight(), 240);
    // At value 1 the handle is at the top, so rows 11 and 14 empty and rows 12 and 13 opaque show
    // the picture drawn pixel for pixel, without blur.
    EXPECT_EQ (alphaAt (shot, 36, 11), 0);
    EXPECT_EQ (alphaAt (shot, 36, 12), 255);
    EXPECT_EQ (alphaAt (shot, 36, 13), 255);
    EXPECT_EQ (alphaAt (shot, 36, 14), 0);
}

TEST_F (KnobPaint, PointerSweepsFromMinus135ToPlus135Degrees)
{
    struct Row
    {
        float value;
        float degrees;
    };

    const Row rows[] { { 0.0f, -135.0f }, { 0.5f, 0.0f }, { 1.0f, 135.0f } };

    for (const auto& row : rows)
    {
        ZQImageKnob knob;
        knob.frontImage = pointerPicture (48); // a 2x picture on a knob of its 1x size
        knob.setBounds (0, 0, 24, 24);
        knob.setValue (row.value, false);
        // angleForValue is in radians: value 0 gives -135 degrees, 0.5 gives 0 and 1 gives +135, a
        // sweep of 270.
        EXPECT_NEAR (ZQImageKnob::angleForValue (row.value), row.degrees * juce::MathConstants<float>::pi / 180.0f, 1e-5f);

        const auto shot = knob.createComponentSnapshot (knob.getLocalBounds(), true, 1.0f);
        const auto a = juce::degreesToRadians (row.degrees);
        // Angles run clockwise from straight up, hence x = sin and y = -cos. At 1x the bar runs
        // from 2 to 12 px above the centre, so the point 8 px along the pointer lies on it and the
        // point 8 px the other way must be clear.
        const auto tipX = 12.0f + 8.0f * std::sin (a), tipY = 12.0f - 8.0f * std::cos (a);
        const auto oppX = 12.0f - 8.0f * std::sin (a), oppY = 12.0f + 8.0f * std::cos (a);

        // 200 rather than 255 leaves room for the antialiasing of a rotated bar.
        EXPECT_GE (alphaNear (shot, tipX, tipY), 200) << "value " << row.value;
        EXPECT_EQ (alphaNear (shot, oppX, oppY), 0) << "value " << row.value;
    }
}

TEST_F (KnobPaint, TwiceSizedPictureDrawsSharpAtDoubleScale)
{
    ZQImageKnob knob;
    const auto picture = pointerPicture (48);
    knob.frontImage = picture;
    knob.setBounds (0, 0, 24, 24);
    knob.setValue (0.5f, false);

    const auto shot = knob.createComponentSnapshot (knob.getLocalBounds(), true, 2.0f);
    // At scale 2 the 24-px knob gives a 48-px snapshot, the picture's own size, so each pixel is
    // compared with the picture's; an alpha difference above 8 counts as a change.
    ASSERT_EQ (shot.getWidth(), 48);

    int differing = 0;
    for (int y = 0; y < 48; ++y)
        for (int x = 0; x < 48; ++x)
            differing += std::abs (alphaAt (shot, x, y) - alphaAt (picture, x, y)) > 8 ? 1 : 0;

    EXPECT_EQ (differing, 0);
}

TEST_F (KnobPaint, InactiveKnobDrawsAtHalfOpacityAndBackgroundUnturned)
{
    ZQImageKnob knob;
    knob.frontImage = solid (24, 24, juce::Colours::white);
    knob.setBounds (0, 0, 24, 24);
    knob.setValue (0.5f, false);
    knob.inactive = true;

    const auto shot = knob.createComponentSnapshot (knob.getLocalBounds(), true, 1.0f);
    // Half of 255 is 127.5, hence 128 within 2.
    EXPECT_NEAR (alphaAt (shot, 12, 12), 128, 2);

    ZQImageKnob withBackground;
    withBackground.backgroundImage = solid (10, 10, juce::Colours::blue);
    withBackground.drawBackground = true;
    withBackground.setBounds (0, 0, 30, 30);
    const auto back = withBackground.createComponentSnapshot (withBackground.getLocalBounds(), true, 1.0f);
    // The 10 x 10 background is drawn unscaled and centred, (30 - 10) / 2 = 10, so it covers 10 to
    // 19 while 9 and 20 stay clear.
    EXPECT_EQ (back.getPixelAt (10, 10), juce::Colours::blue);
    EXPECT_EQ (back.getPixelAt (19, 19), juce::Colours::blue);
    EXPECT_EQ (alphaAt (back, 9, 9), 0);
    EXPECT_EQ (alphaAt (back, 20, 20), 0);
}
