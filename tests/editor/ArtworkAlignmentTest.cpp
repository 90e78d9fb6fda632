// The backgrounds carry the tracks, surrounds, cards and wells exactly under the controls: points
// computed from the layout tables must show the expected palette colour, in both forms.
#include "FaderScales.h"
#include "ImageHelpers.h"
#include "LayoutTables.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

namespace
{
// Opaque ARGB palette colours. Because `close` demands alpha 255, a probe that lands on a
// translucent pixel fails whatever its RGB.
const juce::Colour sunken (0xff141416), canvas (0xff1d1e23), panel (0xff232429), header (0xff26262b),
                   card (0xff2b2c31), hairline (0xff3a3b41), ground (0xff1b1c20);

// One expected colour at one point of a picture; `what` only names the point in failure messages.
struct Probe
{
    std::string what;
    float x, y;          // 1x coordinates in the picture
    juce::Colour colour;
    // When set, `check` searches a 3x3 block around the point with tolerance 4, instead of the
    // single pixel with tolerance 1.
    bool nearby = false; // antialiased strokes: some pixel within one device pixel matches
};

// Each RGB channel may differ by at most `tol`, and alpha must be exactly 255. With tol 1,
// 0x141416 against 0x151416 passes, while 0x161416 fails.
bool close (juce::Colour a, juce::Colour b, int tol)
{
    return std::abs ((int) a.getRed() - (int) b.getRed()) <= tol && std::abs ((int) a.getGreen() - (int) b.getGreen()) <= tol
        && std::abs ((int) a.getBlue() - (int) b.getBlue()) <= tol && a.getAlpha() == 255;
}

// Runs every probe against the 1x and the 2x form of the picture. Probe coordinates are always
// given at 1x and multiplied by the scale here.
void check (const char* picture, const std::vector<Probe>& probes)
{
    for (int scale : { 1, 2 })
    {
        ZQGraphics::setDisplayScaleOverride (scale);
        const auto img = ZQGraphics::GetImage (picture);
        // The override is cleared before the assertion, because a failing ASSERT returns from the
        // function and would otherwise leave the display scale forced for later tests.
        ZQGraphics::setDisplayScaleOverride (0.0);
        ASSERT_TRUE (img.isValid()) << picture;

        for (auto& p : probes)
        {
            // Flooring maps a half-pixel position to the pixel it lies in: x 4.5 gives pixel 4 at
            // 1x and pixel 9 at 2x.
            const int px = (int) std::floor (p.x * (float) scale), py = (int) std::floor (p.y * (float) scale);
            bool found = false;
            // Radius 1 covers nine pixels, and the loops stop at the first match.
            const int r = p.nearby ? 1 : 0;
            for (int dy = -r; dy <= r && ! found; ++dy)
                for (int dx = -r; dx <= r && ! found; ++dx)
                    found = close (img.getPixelAt (px + dx, py + dy), p.colour, p.nearby ? 4 : 1);
            // The message shows only the centre pixel, even when a neighbour was searched.
            EXPECT_TRUE (found) << picture << " at " << scale << "x: " << p.what << " (" << p.x << ", " << p.y
                                << ") is " << img.getPixelAt (px, py).toDisplayString (true) << ", expected "
                                << p.colour.toDisplayString (true);
        }
    }
}

// Probes the track's x0 edge at 20 %, 50 % and 80 % of its height. `dx` shifts the fader
// horizontally before the track is computed, for panels drawn at an offset inside a larger
// picture.
void addVerticalTrack (std::vector<Probe>& out, const std::string& what, const Layout::Rect& fader, Layout::Size handle, int dx = 0)
{
    const auto t = Layout::verticalTrack (fader.translated (dx, 0), handle);
    for (float f : { 0.2f, 0.5f, 0.8f })
        out.push_back ({ what + " track", t.x0, t.y0 + (t.y1 - t.y0) * f, sunken });
}

void addHorizontalTrack (std::vector<Probe>& out, const std::string& what, const Layout::Rect& fader, Layout::Size handle, int dx = 0)
{
    const auto t = Layout::horizontalTrack (fader.translated (dx, 0), handle);
    // Probes along y0 at 20 %, 35 % and 80 % of the track's length.
    for (float f : { 0.2f, 0.35f, 0.8f })
        out.push_back ({ what + " track", t.x0 + (t.x1 - t.x0) * f, t.y0, sunken });
}

// The 270-degree ring at radius capDiameter / 2 + 3 around the knob's centre.
void addSurround (std::vector<Probe>& out, const std::string& what, const Layout::Rect& knob, float capDiameter, int dx = 0)
{
    // A 40-pixel cap gives r = 23. With y measured downwards, `cx + r sin a, cy - r cos a` puts
    // angle 0 straight above the centre and positive angles clockwise. The ring is an antialiased
    // hairline, so `nearby` is set.
    const float cx = knob.centreX() + (float) dx, cy = knob.centreY(), r = capDiameter * 0.5f + 3.0f;
    for (double v : { 0.0, 0.25, 0.6, 1.0 })
    {
        const auto a = (float) FaderScales::knobAngle (v);
        out.push_back ({ what + " ring at " + std::to_string (v), cx + r * std::sin (a), cy - r * std::cos (a), hairline, true });
    }
}

void addPadCorners (std::vector<Probe>& out, bool desktop)
{
    // Each of the 12 pads is probed 4.5 pixels in from every corner. For a pad at x 0 that is
    // pixel 4 at 1x and pixel 9 at 2x.
    for (int s = 0; s < 12; ++s)
    {
        const auto p = Layout::Main::pad (s, desktop);
        const auto name = "pad " + std::to_string (s);
        out.push_back ({ name + " top left", (float) p.x + 4.5f, (float) p.y + 4.5f, card });
        out.push_back ({ name + " top right", (float) p.right() - 4.5f, (float) p.y + 4.5f, card });
        out.push_back ({ name + " bottom left", (float) p.x + 4.5f, (float) p.bottom() - 4.5f, card });
        out.push_back ({ name + " bottom right", (float) p.right() - 4.5f, (float) p.bottom() - 4.5f, card });
        // The thumbnail rectangle is relative to the pad, so it is moved to the pad's origin
        // before its centre is taken.
        const auto th = Layout::Pad::seqRep.pick (desktop).translated (p.x, p.y);
        out.push_back ({ name + " thumbnail well", th.centreX(), th.centreY(), sunken });
    }
}

std::vector<Probe> mainPage (bool desktop)
{
    using namespace Layout;
    std::vector<Probe> probes;
    addPadCorners (probes, desktop);
    addVerticalTrack (probes, "output", Main::outputFader.pick (desktop), Main::outputHandle);
    for (auto* k : { &Main::knobReverbDecay, &Main::knobReverbLevel, &Main::knobRoomLevel, &Main::knobHiShelf })
        addSurround (probes, "master knob", k->pick (desktop), 40.0f);
    // Besides the centre, the well is probed 3.5 pixels in from each end on its middle row.
    const auto preset = Main::presetDisplay.pick (desktop);
    probes.push_back ({ "preset well centre", preset.centreX(), preset.centreY(), sunken });
    probes.push_back ({ "preset well left end", (float) preset.x + 3.5f, preset.centreY(), sunken });
    probes.push_back ({ "preset well right end", (float) preset.right() - 3.5f, preset.centreY(), sunken });
    // Only the desktop design is checked for the small pad knobs. Their rectangles are
    // pad-relative and are placed on pad 0 and pad 11, with a 20-pixel cap.
    if (desktop)
    {
        addSurround (probes, "pad 0 gain", Pad::desktopGainKnob.translated (Main::pad (0, true).x, Main::pad (0, true).y), 20.0f);
        addSurround (probes, "pad 11 pan", Pad::desktopPanKnob.translated (Main::pad (11, true).x, Main::pad (11, true).y), 20.0f);
    }
    return probes;
}

void addToolbarAndGrid (std::vector<Probe>& probes, bool desktop)
{
    using namespace Layout;
    // The grid's corners are probed half a pixel inside, so at 2x they land on the first and last
    // pixel of the rectangle.
    const auto grid = PatternWindow::gridInWindow.pick (desktop);
    probes.push_back ({ "grid centre", grid.centreX(), grid.centreY(), canvas });
    probes.push_back ({ "grid top left", (float) grid.x + 0.5f, (float) grid.y + 0.5f, canvas });
    probes.push_back ({ "grid bottom right", (float) grid.right() - 0.5f, (float) grid.bottom() - 0.5f, canvas });
    const auto bar = PatternWindow::playBarInWindow.pick (desktop);
    // The play-bar track is probed at the grid's horizontal centre, half a pixel below the bar's
    // top.
    probes.push_back ({ "play-bar track", grid.centreX(), (float) bar.y + 0.5f, sunken });
    // A fixed point in the toolbar band.
    probes.push_back ({ "toolbar band", 300.0f, 4.0f, header });
    const auto len = Header::lengthStepper.pick (desktop);
    probes.push_back ({ "length well", len.centreX(), len.centreY(), sunken });
    const auto magnet = Header::magnetSwitch.pick (desktop);
    // The switch well is probed one pixel above the switch's own top.
    probes.push_back ({ "switch well", magnet.centreX(), (float) magnet.y - 1.0f, sunken });
}

// `dx` shifts every panel control. The compact test passes the slot panel's compact x because its
// picture holds the panel at that offset.
void addPanel (std::vector<Probe>& probes, bool desktop, int dx)
{
    using namespace Layout;
    const bool d = desktop;
    addHorizontalTrack (probes, "delay", SlotPanel::delayFader.pick (d), SlotPanel::delayHandle, dx);
    addVerticalTrack (probes, "fade in", SlotPanel::fadeInFader.pick (d), SlotPanel::verticalHandle, dx);
    addVerticalTrack (probes, "fade out", SlotPanel::fadeOutFader.pick (d), SlotPanel::verticalHandle, dx);
    addVerticalTrack (probes, "reverb", SlotPanel::reverbFader.pick (d), SlotPanel::verticalHandle, dx);
    addVerticalTrack (probes, "gain", SlotPanel::gainFader.pick (d), SlotPanel::verticalHandle, dx);
    addSurround (probes, "pitch", SlotPanel::pitchKnob.pick (d), 26.0f, dx);
    addSurround (probes, "duration", SlotPanel::durationKnob.pick (d), 26.0f, dx);
    addSurround (probes, "pan", SlotPanel::panKnob.pick (d), 26.0f, dx);
    addSurround (probes, "humanize", SlotPanel::humanizeKnob.pick (d), 40.0f, dx);
    addSurround (probes, "shuffle", SlotPanel::shuffleKnob.pick (d), 40.0f, dx);
    addSurround (probes, "filter", SlotPanel::filterKnob.pick (d), 40.0f, dx);
    const auto note = SlotPanel::noteLabel.pick (d).translated (dx, 0);
    probes.push_back ({ "panel under the note label", note.centreX(), note.centreY(), panel });
}
}

TEST (ArtworkAlignment, MainPageDesktop) { check ("slots_main_desktop", mainPage (true)); }
TEST (ArtworkAlignment, MainPageCompact) { check ("slots_main_ipad", mainPage (false)); }

TEST (ArtworkAlignment, PatternCanvasDesktop)
{
    std::vector<Probe> probes;
    addToolbarAndGrid (probes, true);
    check ("bg_pattern_canvas_desktop", probes);
}

TEST (ArtworkAlignment, PatternControlsDesktop)
{
    std::vector<Probe> probes;
    addPanel (probes, true, 0);
    check ("bg_pattern_controls_desktop", probes);
}

TEST (ArtworkAlignment, PatternCompact)
{
    std::vector<Probe> probes;
    addToolbarAndGrid (probes, false);
    // The compact picture holds the toolbar, the grid and the panel together, so both probe sets
    // are checked against one image.
    addPanel (probes, false, Layout::Main::slotPanel.compact.x);
    check ("bg_pattern_ipad", probes);
}
