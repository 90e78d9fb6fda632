// Every fixed position of the window, in one place: the window shell, the pads, the pattern editor
// and the slot panel lay their widgets out from these tables, and the artwork generator draws the
// tracks, knob surrounds, wells and captions of the backgrounds from the same numbers, so the art
// lies exactly under the controls.
//
// Each area has a desktop design (window height 488 or more) and a compact design. Rectangles are
// (x, y, width, height) in the coordinates named in each block. Header-only and free of JUCE, so that
// the generator and the tests can include it without the window.
#pragma once

namespace Layout
{
struct Rect
{
    int x = 0, y = 0, w = 0, h = 0;

    constexpr int right() const noexcept { return x + w; }
    constexpr int bottom() const noexcept { return y + h; }
    constexpr float centreX() const noexcept { return (float) x + (float) w * 0.5f; }
    constexpr float centreY() const noexcept { return (float) y + (float) h * 0.5f; }
    constexpr Rect translated (int dx, int dy) const noexcept { return { x + dx, y + dy, w, h }; }
    constexpr bool operator== (const Rect& o) const noexcept { return x == o.x && y == o.y && w == o.w && h == o.h; }
};

struct Size
{
    int w = 0, h = 0;
};

// A rectangle in both designs.
struct DualRect
{
    Rect desktop, compact;

    constexpr const Rect& pick (bool isDesktop) const noexcept { return isDesktop ? desktop : compact; }
};

// The design test every view applies to the window's (or a full-size page's) height.
constexpr int desktopMinHeight = 488;
constexpr bool isDesktop (int height) noexcept { return height >= desktopMinHeight; }

// Artwork sizes and the origin of the centred artwork: x0 = w / 2 - 512, y0 = h / 2 - originYOffset.
constexpr int artworkWidth = 1024;
constexpr int desktopArtworkHeight = 488;
constexpr int compactArtworkHeight = 335;
constexpr double originXOffset = 512.0;
constexpr double desktopOriginYOffset = 244.0;
constexpr double compactOriginYOffset = 167.5;

struct Point
{
    float x = 0.0f, y = 0.0f;
};

// The top left corner of art centred across a window (or full-size page) of w x h, with its top
// yOffset above the window's middle. Computed in double from the integer size, then kept as float,
// so that an odd size puts the artwork on a half pixel the same way everywhere.
constexpr Point centredOrigin (int w, int h, double yOffset) noexcept
{
    return { (float) (w * 0.5 - originXOffset), (float) (h * 0.5 - yOffset) };
}

// Where the 1024-wide artwork's top left corner lies, in the design the height selects.
constexpr Point artworkOrigin (int w, int h) noexcept
{
    return centredOrigin (w, h, isDesktop (h) ? desktopOriginYOffset : compactOriginYOffset);
}

// The popups (lists, the humanize card) are placed from the desktop origin in both designs: their
// table positions below are relative to it.
constexpr Point desktopArtworkOrigin (int w, int h) noexcept
{
    return centredOrigin (w, h, desktopOriginYOffset);
}

//==============================================================================
// The window's direct members, in artwork coordinates (add x0, y0).
namespace Main
{
    constexpr DualRect sequencerWindow { { 0, 0, 1024, 320 }, { 0, 0, 743, 319 } };
    constexpr DualRect slotPanel       { { 0, 320, 1024, 168 }, { 743, 0, 281, 335 } };

    // Pads: a 4 x 3 grid, slot s in column s % 4 and row s / 4.
    struct PadGrid
    {
        int x, y, stepX, stepY, w, h;

        constexpr Rect cell (int slot) const noexcept
        {
            return { x + stepX * (slot % 4), y + stepY * (slot / 4), w, h };
        }
    };
    constexpr int padColumns = 4;
    constexpr int padRows = 3;
    constexpr PadGrid desktopPads { 32, 32, 176, 144, 168, 136 };
    constexpr PadGrid compactPads { 17, 17, 168, 104, 158, 95 };
    constexpr Rect pad (int slot, bool isDesktop) noexcept
    {
        return isDesktop ? desktopPads.cell (slot) : compactPads.cell (slot);
    }

    constexpr DualRect versionLabel     { { 903, 21, 39, 17 },    { 788, 273, 39, 17 } };
    constexpr DualRect knobHiShelf      { { 800, 373, 48, 48 },   { 875, 256, 48, 48 } };
    constexpr DualRect knobRoomLevel    { { 952, 241, 48, 48 },   { 896, 160, 48, 48 } };
    constexpr DualRect roomList         { { 783, 267, 132, 23 },  { 727, 187, 132, 23 } };
    constexpr DualRect knobReverbDecay  { { 895, 145, 48, 48 },   { 839, 72, 48, 48 } };
    constexpr DualRect knobReverbLevel  { { 952, 145, 48, 48 },   { 896, 72, 48, 48 } };
    constexpr DualRect reverbTypeList   { { 782, 170, 100, 23 },  { 726, 99, 100, 23 } };
    constexpr DualRect outputFader      { { 909, 336, 36, 120 },  { 960, 195, 36, 120 } };
    constexpr DualRect meterLeft        { { 960, 341, 2, 110 },   { 1003, 198, 2, 107 } };
    constexpr DualRect meterRight       { { 963, 341, 2, 110 },   { 1006, 198, 2, 107 } };
    constexpr DualRect presetDisplay    { { 776, 72, 226, 31 },   { 752, 17, 228, 31 } };
    constexpr DualRect presetScreen     { { 655, 40, 370, 335 },  { 655, 10, 370, 305 } };

    // The output fader's handle ("fader_handle_vertical_light"), drawn 38 x 18 in a 36-wide fader.
    constexpr Size outputHandle { 38, 18 };

    // Level meters: 30 LEDs of 2 x 2 pixels, bottom to top.
    constexpr int meterLedCount = 30;
    constexpr float meterLedSize = 2.0f;

    // The popups of the reverb-type and room lists, from the desktop origin in both designs
    // (x0 = w / 2 - 512, y0 = h / 2 - 244), kept fractional.
    constexpr Rect reverbTypePopup { 705, 75, 145, 210 };
    constexpr Rect roomPopup       { 705, 225, 145, 145 };

    // The preset display's arrows: square buttons at both ends, 32 x 32 pictures centred in them.
    constexpr Size presetArrowImage { 32, 32 };
}

//==============================================================================
// Inside a pad (pad coordinates). Desktop pads are 168 x 136, compact ones 158 x 95.
namespace Pad
{
    constexpr Size desktopSize { 168, 136 };
    constexpr Size compactSize { 158, 95 };

    // Mini knobs (desktop only): gain (8, h - 32), pan (68, h - 32), 24 x 24.
    constexpr Rect gainKnob (int /*w*/, int h) noexcept { return { 8, h - 32, 24, 24 }; }
    constexpr Rect panKnob (int /*w*/, int h) noexcept { return { 68, h - 32, 24, 24 }; }
    // Sync radio group, three 24 x 24 buttons (shown compact only; placed in both).
    constexpr Rect syncButtons (int /*w*/, int h, bool isDesktop) noexcept { return { isDesktop ? 9 : 7, h - 31, 72, 24 }; }
    constexpr Rect patternsButton (int w, int h) noexcept { return { w - 32, h - 31, 24, 24 }; }
    // The instrument drop-down's face.
    constexpr Rect instrumentDropDown (int w, int /*h*/, bool isDesktop) noexcept { return { 0, isDesktop ? 8 : 4, w, 25 }; }
    // The pattern thumbnail.
    constexpr Rect thumbnail (int w, int h, bool isDesktop) noexcept
    {
        return isDesktop ? Rect { 8, 32, w - 16, h - 84 } : Rect { 7, 31, w - 14, 24 };
    }

    // The same at the pads' fixed sizes.
    constexpr Rect desktopGainKnob       = gainKnob (168, 136);           // (8, 104, 24, 24)
    constexpr Rect desktopPanKnob        = panKnob (168, 136);            // (68, 104, 24, 24)
    constexpr DualRect syncButtonGroup   { syncButtons (168, 136, true), syncButtons (158, 95, false) };
    constexpr DualRect patterns          { patternsButton (168, 136), patternsButton (158, 95) };
    constexpr DualRect dropDown          { instrumentDropDown (168, 136, true), instrumentDropDown (158, 95, false) };
    constexpr DualRect seqRep            { thumbnail (168, 136, true), thumbnail (158, 95, false) };

    constexpr int syncButtonWidth = 24;
    constexpr int syncButtonCount = 3;

    // Sync tooltips: widths by button (none, beat, timeline), 28 high, placed 28 above the group,
    // centred on the hovered button; the "none" one 7 pixels further right.
    constexpr int tooltipWidths[3] { 58, 68, 87 };
    constexpr int tooltipHeight = 28;
    constexpr int tooltipNoneShift = 7;

    // The factory popup's anchor (its title button) relative to the pad, in the main page.
    constexpr int popupAnchorDxLastColumn[2] { 40, 140 };   // desktop, compact
    constexpr int popupAnchorDxOtherColumns[2] { 160, 260 };
    constexpr int popupAnchorDyByRow[2][3] { { 0, -140, -300 }, { 30, -140, -300 } };

    // The instrument list's popup panel relative to the pad's position in the main page.
    constexpr Rect instrumentListPopup { 90, -30, 230, 155 };
}

//==============================================================================
// The pattern editor window (window coordinates; the window sits at the artwork origin).
namespace PatternWindow
{
    constexpr Size desktopSize { 1024, 320 };
    constexpr Size compactSize { 743, 319 };

    constexpr int toolbarHeight = 48;
    constexpr Rect toolbar (int w, int /*h*/) noexcept { return { 0, 0, w, toolbarHeight }; }
    constexpr Rect canvas (int w, int h) noexcept { return { 0, toolbarHeight, w, h - toolbarHeight }; }
    constexpr Rect playBar (int w, int h) noexcept { return { 0, h - 15, w, 2 }; }

    // The grid inside the canvas: 15 pixels free left and right, 18 above (delete buttons), 15 below.
    constexpr int gridInsetLeft = 15;
    constexpr int gridInsetRight = 15;
    constexpr int gridInsetTop = 18;
    constexpr int gridInsetBottom = 15;
    constexpr Rect grid (int canvasW, int canvasH) noexcept
    {
        return { gridInsetLeft, gridInsetTop, canvasW - gridInsetLeft - gridInsetRight, canvasH - gridInsetTop - gridInsetBottom };
    }

    // In window coordinates at the two window sizes.
    constexpr DualRect gridInWindow { grid (1024, 272).translated (0, toolbarHeight),     // (15, 66, 994, 239)
                                      grid (743, 271).translated (0, toolbarHeight) };    // (15, 66, 713, 238)
    constexpr DualRect playBarInWindow { playBar (1024, 320), playBar (743, 319) };       // y 305 / 304

    // The play bar fills from the grid's left edge: (15, 0, (w - 30) x position, h).
    constexpr int playBarInset = 15;
}

//==============================================================================
// The pattern editor toolbar (header coordinates, 48 high, at the window's top left).
namespace Header
{
    constexpr int height = 48;
    // c = h / 2 - 12, the top of the 24-pixel controls.
    constexpr int controlTop = height / 2 - 12;

    constexpr Rect tabs { 0, 0, 288, height };
    // The four edit-mode tabs inside the strip, by mode (velocity, duration, pitch, gain).
    constexpr Rect tab[4] { { 0, 0, 80, 48 }, { 80, 0, 80, 48 }, { 160, 0, 64, 48 }, { 224, 0, 64, 48 } };
    // The alternate-mode marker inside a tab of size w x h: (w - 15, h - 15, 10, 10).
    constexpr Rect secondaryMarker (int w, int h) noexcept { return { w - 15, h - 15, 10, 10 }; }

    // The patterns button takes clicks over 74 pixels and draws its 24-pixel icon at the left end.
    constexpr DualRect patternsButton { { 320, controlTop, 74, 24 }, { 320, controlTop, 74, 24 } };
    // The snap list's face: the header's full height from y 14, so only its top 34 rows show.
    constexpr DualRect snapList       { { 591, 14, 64, height }, { 455, 14, 64, height } };
    constexpr DualRect leftRightSwitch { { 666, controlTop, 24, 24 }, { 531, controlTop, 24, 24 } };
    constexpr DualRect magnetSwitch    { { 690, controlTop, 24, 24 }, { 555, controlTop, 24, 24 } };
    constexpr DualRect upDownSwitch    { { 714, controlTop, 24, 24 }, { 579, controlTop, 24, 24 } };
    constexpr DualRect lengthStepper   { { 811, 8, 70, height - 16 }, { 675, 8, 70, height - 16 } };
    // Desktop only; hidden in the compact design (the slot panel's close button serves there).
    constexpr Rect closeButton (int w) noexcept { return { w - 34, controlTop, 24, 24 }; }
    constexpr Rect desktopCloseButton = closeButton (1024);

    // The stepper's arrow buttons: squares at both ends, 24 x 24 pictures centred in them.
    constexpr Rect stepperLeft (int /*w*/, int h) noexcept { return { 0, 0, h, h }; }
    constexpr Rect stepperRight (int w, int h) noexcept { return { w - h, 0, h, h }; }

    // The factory popup's anchor relative to the header, in the slot page: (X + x0 + dx, Y + y0 - 28);
    // the layout itself places it at (90, -28).
    constexpr int popupAnchorDx[2] { 90, 140 };   // desktop, compact (when opening)
    constexpr int popupAnchorLayoutDx = 90;
    constexpr int popupAnchorDy = -28;

    // The snap list's popup panel, relative to the artwork origin of the slot page.
    constexpr DualRect snapPopup { { 586, 35, 76, 160 }, { 454, 35, 76, 160 } };
}

//==============================================================================
// The slot control panel (panel coordinates). Desktop 1024 x 168 below the pattern editor, compact
// 281 x 335 to its right.
namespace SlotPanel
{
    constexpr Size desktopSize { 1024, 168 };
    constexpr Size compactSize { 281, 335 };

    constexpr DualRect pitchKnob    { { 288, 32, 32, 32 },  { 177, 48, 32, 32 } };
    constexpr DualRect durationKnob { { 288, 96, 32, 32 },  { 233, 48, 32, 32 } };
    constexpr DualRect humanizeKnob { { 384, 80, 48, 48 },  { 17, 104, 48, 48 } };
    constexpr DualRect shuffleKnob  { { 496, 80, 48, 48 },  { 145, 104, 48, 48 } };
    constexpr DualRect panKnob      { { 792, 32, 32, 32 },  { 121, 201, 32, 32 } };
    constexpr DualRect filterKnob   { { 784, 88, 48, 48 },  { 113, 257, 48, 48 } };

    constexpr DualRect delayFader   { { 68, 71, 154, 38 },  { 11, 48, 154, 38 } };
    constexpr DualRect fadeInFader  { { 621, 31, 40, 112 }, { 14, 198, 40, 112 } };
    constexpr DualRect fadeOutFader { { 669, 31, 40, 112 }, { 62, 198, 40, 112 } };
    constexpr DualRect reverbFader  { { 877, 31, 40, 112 }, { 182, 198, 40, 112 } };
    constexpr DualRect gainFader    { { 933, 31, 40, 112 }, { 230, 198, 40, 112 } };

    // Drawn handle sizes: the delay fader is horizontal, the other four vertical.
    constexpr Size delayHandle { 14, 38 };
    constexpr Size verticalHandle { 38, 15 };

    constexpr DualRect instrumentList   { { 64, 21, 160, 40 },  { 100, 4, 144, 40 } };
    constexpr DualRect humanizeButton   { { 396, 45, 24, 24 },  { 73, 117, 24, 24 } };
    constexpr DualRect shuffleButtons   { { 487, 45, 64, 24 },  { 201, 117, 64, 24 } };
    // Desktop only (hidden in the compact design).
    constexpr Rect syncButtons { 72, 120, 72, 24 };
    // Compact only.
    constexpr Rect closeButton (int panelW) noexcept { return { panelW - 34, 12, 24, 24 }; }
    constexpr Rect compactCloseButton = closeButton (281);

    constexpr int shuffleButtonWidth = 32;
    constexpr int syncButtonWidth = 24;

    // The note label, drawn 48 x 48.
    constexpr DualRect noteLabel { { 20, 17, 48, 48 }, { 40, 2, 48, 48 } };
    // The instrument's wash, drawn over the desktop background.
    constexpr Rect overlay { 0, 0, 304, 168 };

    // Sync tooltips (desktop): widths by button, 28 high, top = group y - 28, the "none" one 7 further right.
    constexpr int tooltipWidths[3] { 58, 68, 87 };
    constexpr int tooltipHeight = 28;
    constexpr int tooltipNoneShift = 7;

    // Popups, relative to the slot page's artwork origin (x0, y0 with y0 = H / 2 - 244 in both designs).
    constexpr DualRect instrumentPopup { { 55, 198, 230, 155 }, { 785, 113, 230, 155 } };
    constexpr DualRect humanizePopup   { { 225, 120, 370, 250 }, { 445, 120, 370, 250 } };
}

//==============================================================================
// The humanize popup (popup coordinates, 370 x 250).
namespace Humanize
{
    constexpr Size size { 370, 250 };
    constexpr int shadowInset = 10;
    constexpr int shadowCell = 11;
    constexpr Size shadowImage { 10, 10 };
    // The paper card: (inset + 10, inset + 10, W - 20 - 2 inset, H - 20 - 2 inset), radius 2.
    constexpr Rect card { 20, 20, 330, 210 };
    constexpr float cardCornerRadius = 2.0f;

    constexpr int rowCount = 6;
    constexpr int rowTop = 30;
    constexpr int rowStep = 33;
    constexpr int rowHeight = 25;
    constexpr Rect title (int row) noexcept  { return { 10, rowTop + rowStep * row, 80, rowHeight }; }
    constexpr Rect slider (int row) noexcept { return { 100, rowTop + rowStep * row, 200, rowHeight }; }
    constexpr Rect value (int row) noexcept  { return { 300, rowTop + rowStep * row, 100, rowHeight }; }

    // The slider handle ("fader_handle_horizontal_dark"), 18 x 38, and the centre line the slider draws
    // over it from x 7 to width - 10.
    constexpr Size handle { 18, 38 };
    constexpr int centreLineLeft = 7;
    constexpr int centreLineRightInset = 10;
}

//==============================================================================
// Where a fader's handle centre travels (the track the backgrounds draw), from its rectangle and
// drawn handle size. A handle wider than a vertical fader is cut at the fader's edge, so its visible
// body is centred on min(handle, fader) / 2.
struct Track
{
    float x0, y0, x1, y1;   // from the value-0 end to the value-1 end
};

constexpr Track verticalTrack (const Rect& fader, const Size& handle) noexcept
{
    const float cx = (float) fader.x + (float) (handle.w < fader.w ? handle.w : fader.w) * 0.5f;
    return { cx, (float) fader.bottom() - (float) handle.h * 0.5f, cx, (float) fader.y + (float) handle.h * 0.5f };
}

constexpr Track horizontalTrack (const Rect& fader, const Size& handle) noexcept
{
    const float cy = fader.centreY();
    return { (float) fader.x + (float) handle.w * 0.5f, cy, (float) fader.right() - (float) handle.w * 0.5f, cy };
}

// Knobs turn 270 degrees: value 0 at -135 degrees from straight up, value 1 at +135 (clockwise).
constexpr float knobStartAngleDegrees = -135.0f;
constexpr float knobSweepDegrees = 270.0f;
}
