/*
 * Checks the fixed layout tables and the helpers built on them. Each place is picked per design,
 * desktop or compact. Fader tracks are worked out from a fader's rectangle and its handle, pad
 * rectangles from a slot index, and artwork origins that centre a design inside a window of any
 * size.
 */
#include "LayoutTables.h"

#include <gtest/gtest.h>

using namespace Layout;

// The derived positions the backgrounds are drawn against, checked at the numbers the window's own
// worked examples give.
TEST (LayoutTables, DerivedGeometryMatchesTheWindowsWorkedExamples)
{
    EXPECT_EQ (PatternWindow::gridInWindow.desktop, (Rect { 15, 66, 994, 239 }));
    EXPECT_EQ (PatternWindow::gridInWindow.compact, (Rect { 15, 66, 713, 238 }));
    EXPECT_EQ (PatternWindow::playBarInWindow.desktop.y, 305);
    EXPECT_EQ (PatternWindow::playBarInWindow.compact.y, 304);

    // verticalTrack returns the line a handle travels along. Here y0 lies below y1 on screen (447
    // against 345), and both ends share the x0 column.
    const auto output = verticalTrack (Main::outputFader.desktop, Main::outputHandle);
    EXPECT_FLOAT_EQ (output.x0, 927.0f);
    EXPECT_FLOAT_EQ (output.y0, 447.0f);
    EXPECT_FLOAT_EQ (output.y1, 345.0f);

    const auto fadeIn = verticalTrack (SlotPanel::fadeInFader.desktop, SlotPanel::verticalHandle);
    EXPECT_FLOAT_EQ (fadeIn.x0, 640.0f);
    EXPECT_FLOAT_EQ (fadeIn.y0, 135.5f);
    EXPECT_FLOAT_EQ (fadeIn.y1, 38.5f);

    // For a horizontal fader the track runs from x0 to x1 at the single height y0.
    const auto delay = horizontalTrack (SlotPanel::delayFader.desktop, SlotPanel::delayHandle);
    EXPECT_FLOAT_EQ (delay.x0, 75.0f);
    EXPECT_FLOAT_EQ (delay.x1, 215.0f);
    EXPECT_FLOAT_EQ (delay.y0, 90.0f);
}

TEST (LayoutTables, PadGridAndInnerRectangles)
{
    // Slot 11 sits in column 3 and row 2 (11 = 2 × 4 + 3). Its desktop place is the first pad's
    // corner plus three steps of 176 and two of 144. Compact pad 5 (column 1, row 1) steps by 168
    // and 104 from a corner at 17.
    EXPECT_EQ (Main::pad (11, true), (Rect { 32 + 176 * 3, 32 + 144 * 2, 168, 136 }));
    EXPECT_EQ (Main::pad (5, false), (Rect { 17 + 168, 17 + 104, 158, 95 }));
    EXPECT_FLOAT_EQ (Pad::desktopGainKnob.centreX(), 20.0f);
    EXPECT_FLOAT_EQ (Pad::desktopGainKnob.centreY(), 116.0f);
    EXPECT_FLOAT_EQ (Pad::desktopPanKnob.centreX(), 80.0f);
    EXPECT_EQ (Pad::seqRep.desktop, (Rect { 8, 32, 152, 52 }));
    EXPECT_EQ (Pad::seqRep.compact, (Rect { 7, 31, 144, 24 }));
    EXPECT_EQ (Pad::patterns.desktop, (Rect { 136, 105, 24, 24 }));
}

TEST (LayoutTables, HeaderAndHumanizeRows)
{
    EXPECT_EQ (Header::controlTop, 12);
    EXPECT_EQ (Header::desktopCloseButton, (Rect { 990, 12, 24, 24 }));
    // The tab at index 3 ends exactly at the tab strip's width.
    EXPECT_EQ (Header::tab[3].right(), Header::tabs.w);
    EXPECT_EQ (Humanize::slider (5), (Rect { 100, 195, 200, 25 }));
    EXPECT_EQ (SlotPanel::compactCloseButton, (Rect { 247, 12, 24, 24 }));
}

TEST (LayoutTables, ArtworkOriginCentresTheArtInItsDesign)
{
    // x and y are the origin artworkOrigin gives; popupY is the y of the origin
    // desktopArtworkOrigin gives; both share x.
    struct Case { int w, h; float x, y, popupY; };
    const Case cases[] = {
        { 1024, 488, 0.0f, 0.0f, 0.0f },
        { 1024, 487, 0.0f, 76.0f, -0.5f },     // compact from one row less
        { 1024, 335, 0.0f, 0.0f, -76.5f },
        { 1023, 488, -0.5f, 0.0f, 0.0f },      // odd sizes fall on half pixels
        { 1100, 520, 38.0f, 16.0f, 16.0f },
        { 1600, 400, 288.0f, 32.5f, -44.0f },
        { 1600, 900, 288.0f, 206.0f, 206.0f },
    };

    // Traced: below 488 high the 335-high compact design is centred, so 1024 x 487 gives y = (487
    // - 335) / 2 = 76. The popup origin always centres the 488-high design, giving (487 - 488) / 2
    // = -0.5. 1600 wide gives x = (1600 - 1024) / 2 = 288 for both.
    for (const auto& c : cases)
    {
        const auto origin = Layout::artworkOrigin (c.w, c.h);
        const auto popupOrigin = Layout::desktopArtworkOrigin (c.w, c.h);
        EXPECT_EQ (origin.x, c.x) << c.w << " x " << c.h;
        EXPECT_EQ (origin.y, c.y) << c.w << " x " << c.h;
        EXPECT_EQ (popupOrigin.x, c.x) << c.w << " x " << c.h;
        EXPECT_EQ (popupOrigin.y, c.popupY) << c.w << " x " << c.h;
    }
}
