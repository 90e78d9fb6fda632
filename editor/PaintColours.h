// The colours the window paints itself at run time (the canvas lines, the play position, the paper
// popups and their ink, the border around the artwork), in one place. The artwork generator draws
// its pictures around the same values (the paper and ink of the popups, the accent of the play
// position, the overlay's surface), so it includes this header too. Header-only and free of JUCE,
// like LayoutTables.h: 0xAARRGGBB values that the window wraps in juce::Colour where it draws.
#pragma once

#include <cstdint>

namespace PaintColours
{
using Argb = std::uint32_t;

//==============================================================================
// The window shell.
constexpr Argb border = 0xff555555;          // the editor outside the 1024-wide artwork
constexpr Argb versionText = 0xffdcdcdc;     // the version label
constexpr Argb dropDownTitle = 0xfff0f0f0;   // drop-down titles on the dark pages

// The change overlay: box, outline and text.
constexpr Argb overlayBox = 0xff26262b;
constexpr Argb overlayOutline = 0xbfffffff;

//==============================================================================
// The pattern canvas and the play position.
constexpr Argb canvasEdge = 0xff4c4c4c;       // the grid's outer edges
constexpr Argb canvasLine = 0xff595959;       // beat, snap and level lines
constexpr Argb canvasPitchLine = 0x80595959;  // the normal-pitch line
constexpr Argb coincidenceMark = 0xffff0000;  // events at the same time (alpha only: the picture is red)
constexpr Argb accent = 0xfffdf167;           // play bar, thumbnail playhead
constexpr Argb thumbnailHover = 0x3cfdf167;   // the thumbnail's hover outline
constexpr Argb thumbnailMark = 0x00cccccc;    // thumbnail event marks, alpha by velocity

//==============================================================================
// The paper popups: list popups, the humanize card and the factory chooser.
constexpr Argb paper = 0xfff0ebe6;            // list popup panel, humanize card
constexpr Argb coolPaper = 0xffe6e7ee;        // factory chooser's category panel
constexpr Argb titlePanel = 0xfffafafa;       // factory chooser's title panel and category highlight
constexpr Argb titleHighlight = 0xffe0e0e0;   // the highlighted factory title row
constexpr Argb listHighlight = 0xccffffff;    // the selected or pressed list row
constexpr Argb ink = 0xff0a0f15;              // text on paper
constexpr Argb humanizeValueInk = 0xff4a4a4a; // the humanize card's values
constexpr Argb humanizeTitleInk = 0xff000000; // the humanize card's row titles
constexpr Argb popupDim = 0x24000000;         // the plate under list and humanize popups
}
