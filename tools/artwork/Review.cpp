/*
 * Renders pictures from table() into JUCE images and writes review PNGs into a directory: paged
 * contact sheets of the pictures, and composites that place them at the positions given by the
 * Layout tables. writeReview is the entry point; it calls contactSheets and, through composite,
 * the page painters mainComposite, toolbarComposite, panelComposite, humanizeComposite and
 * presetScreenComposite. Each composite gets a fresh Pictures, which renders a named picture once
 * at its scale through renderPicture, caches it, and stretches it into logical rectangles on a
 * Graphics already scaled to the output density. All placement is in logical units; only image
 * sizes and the transform carry the scale.
 */
#include "Review.h"

#include "Draw.h"
#include "LayoutTables.h"

#include <map>

namespace Art
{
// Allocates row.w*scale by row.h*scale pixels, cleared to transparent, and scales the context so
// the row's painter draws in logical units; a 24x24 row at scale 2 becomes a 48x48 image.
// setCurrentScale publishes the scale to painters that read currentScale (the LED rim does) and is
// set back to 1 afterwards, so drawing outside this call sees 1x.
juce::Image renderPicture (const Row& row, int scale)
{
    juce::Image img (juce::Image::ARGB, row.w * scale, row.h * scale, true, juce::SoftwareImageType());
    {
        // The Graphics lives in its own block so it is destroyed before the image is returned.
        juce::Graphics g (img);
        g.addTransform (juce::AffineTransform::scale ((float) scale));
        setCurrentScale ((float) scale);
        row.paint (g, (float) row.w, (float) row.h);
        setCurrentScale (1.0f);
    }
    return img;
}

namespace
{
using R = juce::Rectangle<float>;

// Deletes any existing file first because juce::FileOutputStream opens an existing file for
// appending; without this, the new PNG would be written after the old file's contents. Returns
// false when the stream cannot be opened or the encoder fails.
bool savePng (const juce::Image& img, const juce::File& f)
{
    f.deleteFile();
    juce::FileOutputStream out (f);
    juce::PNGImageFormat png;
    return out.openedOk() && png.writeImageToStream (img, out);
}

// Linear search of the table by exact name; returns nullptr for unknown names. The pointer points
// into the vector held by table(), which is built once and not changed afterwards, so it stays
// valid.
const Row* find (const char* name)
{
    for (auto& r : table())
        if (juce::String (r.name) == name)
            return &r;
    return nullptr;
}

// Pictures of one scale, drawn once.
struct Pictures
{
    // Density passed to renderPicture; pictures are rendered at this many device pixels per unit
    // and then drawn through a Graphics scaled by the same factor.
    int scale;
    // Keyed by picture name; it also stores the invalid image for a name with no row, so an
    // unknown name is searched for only once.
    std::map<juce::String, juce::Image> cache;

    // Returns the cached image, or renders the named row at scale and stores it; juce::Image
    // shares its pixel data, so returning it by value does not redraw.
    juce::Image get (const char* name)
    {
        auto it = cache.find (name);
        if (it != cache.end())
            return it->second;
        const Row* r = find (name);
        auto img = r != nullptr ? renderPicture (*r, scale) : juce::Image();
        cache[name] = img;
        return img;
    }

    // Drawn stretched into a logical rectangle, as the window draws it.
    void draw (juce::Graphics& g, const char* name, R r, float opacity = 1.0f)
    {
        // Unknown names give an invalid image and draw nothing. Opacity is reset to 1 afterwards
        // so later image draws are not faded.
        auto img = get (name);
        if (img.isValid())
        {
            g.setOpacity (opacity);
            g.drawImage (img, r);
            g.setOpacity (1.0f);
        }
    }

    void drawAt (juce::Graphics& g, const char* name, const Layout::Rect& r, int dx = 0, int dy = 0)
    {
        // Offsets a Layout rectangle by (dx, dy), so widget rectangles given relative to a pad or
        // panel land in page coordinates.
        draw (g, name, R ((float) (r.x + dx), (float) (r.y + dy), (float) r.w, (float) r.h));
    }

    // Centred at its own 1x size in a rectangle (buttons that do not stretch).
    void centred (juce::Graphics& g, const char* name, R r, float opacity = 1.0f)
    {
        // Uses the row's own w and h as the size, so the picture keeps its 1x proportions whatever
        // the size of r; a name missing from the table draws nothing.
        const Row* row = find (name);
        if (row != nullptr)
            draw (g, name, R ((float) row->w, (float) row->h).withCentre (r.getCentre()), opacity);
    }
};

// Same conversion as Pictures::drawAt, for callers that need the rectangle itself.
R rf (const Layout::Rect& r, int dx = 0, int dy = 0) { return { (float) (r.x + dx), (float) (r.y + dy), (float) r.w, (float) r.h }; }

// Text too wide for r is shortened with an ellipsis (the true argument of drawText).
void label (juce::Graphics& g, const juce::String& s, R r, float h, juce::Colour c, juce::Justification j, Face face = Face::overpassRegular)
{
    g.setColour (c);
    g.setFont (font (face, h));
    g.drawText (s, r, j, true);
}

void verticalFaderHandle (Pictures& p, juce::Graphics& g, const char* name, const Layout::Rect& fader, Layout::Size handle, float value, int dx = 0, int dy = 0)
{
    // Value 1 puts the handle at the top of the fader and 0 at the bottom: its top is fader.y + (1
    // - value) * (fader.h - handle.h). With fader.h 100, handle.h 20 and value 0.7 the top lies 24
    // below the fader's top. The clip keeps the handle inside the fader's rectangle, and
    // save/restore removes the clip afterwards.
    g.saveState();
    g.reduceClipRegion (fader.x + dx, fader.y + dy, fader.w, fader.h);
    p.draw (g, name, R ((float) (fader.x + dx), (float) (fader.y + dy) + (1.0f - value) * (float) (fader.h - handle.h), (float) handle.w, (float) handle.h));
    g.restoreState();
}

// Value 0 puts the handle at the left end and 1 at the right, with its left edge at x + (fader.w -
// handle.w) * value; vertically it is centred on the fader. The clip is scoped by save/restore as
// in verticalFaderHandle.
void horizontalFaderHandle (Pictures& p, juce::Graphics& g, const char* name, const Layout::Rect& fader, Layout::Size handle, float value, int dx = 0, int dy = 0)
{
    g.saveState();
    g.reduceClipRegion (fader.x + dx, fader.y + dy, fader.w, fader.h);
    p.draw (g, name, R ((float) (fader.x + dx) + (float) (fader.w - handle.w) * value, (float) (fader.y + dy) + (float) fader.h * 0.5f - (float) handle.h * 0.5f, (float) handle.w, (float) handle.h));
    g.restoreState();
}

void meter (Pictures& p, juce::Graphics& g, const Layout::Rect& r, float level)
{
    // LEDs stack upward from the bottom of r; step spaces them so LED 0 sits on the bottom edge
    // and LED n-1 touches the top, which needs n of at least 2.
    const int n = Layout::Main::meterLedCount;
    const float size = Layout::Main::meterLedSize;
    const float step = ((float) r.h - size) / (float) (n - 1);
    for (int i = 0; i < n; ++i)
    {
        // Threshold of LED i is 105 * sqrt(i/n) - 100, from -100 for i = 0 rising towards 5; an
        // LED at i/n = 0.81 has 105 * 0.9 - 100 = -5.5, which falls in the yellow band.
        const float t = 105.0f * std::sqrt ((float) i / (float) n) - 100.0f;
        const char* name = t <= -13.0f ? "led_green" : t <= -3.0f ? "led_yellow" : "led_red";
        // An LED is lit when level is more than 2 above its threshold, so at level -6 the -5.5 LED
        // stays off, since -8 is not above -5.5.
        const bool lit = level - 2.0f > t;
        p.draw (g, lit ? name : "led_off", R ((float) r.x, (float) r.y + (float) r.h - (float) i * step - size, size, size));
    }
}

void presetDisplay (Pictures& p, juce::Graphics& g, const Layout::Rect& r)
{
    // The arrow buttons take square areas as tall as the display at each end; the preset name is
    // centred across the whole width.
    const R area = rf (r);
    const float hgt = area.getHeight();
    p.centred (g, "button_preset_arrow_left", area.withWidth (hgt));
    p.centred (g, "button_preset_arrow_right", area.withTrimmedLeft (area.getWidth() - hgt));
    label (g, "Default", area, 16.0f, juce::Colours::white, juce::Justification::centred);
}

void dropDownText (juce::Graphics& g, const Layout::Rect& r, const juce::String& s, int dx = 0, int dy = 0)
{
    // Text sits in the top 20 units of the list's rectangle, inset 7 from its left.
    label (g, s, rf (r, dx, dy).withHeight (20.0f).withTrimmedLeft (7.0f), 13.0f, juce::Colour (0xfff0f0f0), juce::Justification::centredLeft);
}

void mainComposite (Pictures& p, juce::Graphics& g, bool desktop)
{
    using namespace Layout;
    // Background page picture first: 488 units tall on desktop and 335 on compact, the same
    // heights writeReview gives these composites.
    p.draw (g, desktop ? "slots_main_desktop" : "slots_main_ipad", R (0, 0, 1024, desktop ? 488.0f : 335.0f));
    const char* icons[8] { "icon_egg", "icon_shaker", "icon_caxixi", "icon_tambourine", "icon_oneshot", "icon_ghungroos", "icon_calabash", "icon_seeds" };
    const char* names[8] { "Egg", "Shaker", "Caxixi", "Tambourine", "Single Shot", "Ghungroos", "Calabash", "Seeds" };
    // Twelve pads cycle through the eight instruments by s % 8, so pads 8 to 11 repeat the first
    // four.
    for (int s = 0; s < 12; ++s)
    {
        const auto pr = Main::pad (s, desktop);
        // Pad widget rectangles are relative to the pad and are translated by the pad's origin.
        const auto dd = Pad::dropDown.pick (desktop).translated (pr.x, pr.y);
        // The icon is 32 square with its left edge 40 in from the drop-down's right edge and 3
        // above its top; the name is right-aligned in the width that remains.
        p.draw (g, icons[s % 8], R ((float) dd.right() - 40.0f, (float) dd.y - 3.0f, 32, 32));
        label (g, names[s % 8], R ((float) dd.x, (float) dd.y, (float) dd.w - 40.0f, 25.0f), 14.0f, juce::Colour (0xfff0f0f0), juce::Justification::centredRight);
        p.drawAt (g, "button_patterns_default", Pad::patterns.pick (desktop), pr.x, pr.y);
        if (desktop)
        {
            p.drawAt (g, "knob_front_xxs", Pad::desktopGainKnob, pr.x, pr.y);
            p.drawAt (g, "knob_front_xxs", Pad::desktopPanKnob, pr.x, pr.y);
        }
        else
        {
            // Compact pads get the sync group as three 24-unit segments side by side, with the
            // middle (beat) one selected.
            const auto sync = Pad::syncButtonGroup.compact.translated (pr.x, pr.y);
            const char* seg[3] { "none", "beat", "timeline" };
            for (int i = 0; i < 3; ++i)
            {
                const auto name = juce::String ("buttongroup_syncmode_") + seg[i] + (i == 1 ? "_selected" : "_default");
                p.draw (g, name.toRawUTF8(), R ((float) (sync.x + 24 * i), (float) sync.y, 24, 24));
            }
        }
        // A few marks in the thumbnail, as the code paints them.
        const auto th = rf (Pad::seqRep.pick (desktop), pr.x, pr.y);
        // Eight marks spread across the thumbnail, inset 6 on each side. Alpha and a step-down of
        // 0, 3 or 6 units come from (k*5+s)%8 and (k*7+s)%3, so pads differ but every render is
        // the same; for s = 0, k = 1 the alpha is 0.35 + 0.08*5 = 0.75 with a 3-unit drop.
        for (int k = 0; k < 8; ++k)
        {
            g.setColour (juce::Colour (0xffcccccc).withAlpha (0.35f + 0.08f * (float) ((k * 5 + s) % 8)));
            const float x = th.getX() + 6.0f + (th.getWidth() - 12.0f) * (float) k / 8.0f;
            g.fillRect (R (x, th.getY() + 5.0f + (float) ((k * 7 + s) % 3) * 3.0f, 2.0f, th.getHeight() - 10.0f - (float) ((k * 7 + s) % 3) * 3.0f));
        }
    }
    // Picks each master knob's picture by comparing the DualRect's address.
    for (auto* k : { &Main::knobReverbDecay, &Main::knobReverbLevel, &Main::knobRoomLevel, &Main::knobHiShelf })
        p.drawAt (g, k == &Main::knobReverbDecay ? "knob_master_rever_decay_front" : k == &Main::knobReverbLevel ? "knob_master_reverb_level_front"
                     : k == &Main::knobRoomLevel ? "knob_master_room_level_front" : "knob_hishelf_front", k->pick (desktop));
    // Sample state for review: output fader at 0.7072 of its travel, meters at levels -6 and -1.
    verticalFaderHandle (p, g, "fader_handle_vertical_light", Main::outputFader.pick (desktop), Main::outputHandle, 0.7072f);
    meter (p, g, Main::meterLeft.pick (desktop), -6.0f);
    meter (p, g, Main::meterRight.pick (desktop), -1.0f);
    presetDisplay (p, g, Main::presetDisplay.pick (desktop));
    dropDownText (g, Main::reverbTypeList.pick (desktop), "Standard Small");
    dropDownText (g, Main::roomList.pick (desktop), "Bright Room");
    const auto v = Main::versionLabel.pick (desktop);
    label (g, "v1.0.4", rf (v), 10.0f, juce::Colour (0xffdcdcdc), juce::Justification::centredLeft, Face::rubikRegular);
}

void toolbarComposite (Pictures& p, juce::Graphics& g, bool desktop, int width)
{
    using namespace Layout;
    // Tab states are fixed: velocity active, pitch hover, the rest default.
    const char* modes[4] { "velocity", "duration", "pitch", "gain" };
    for (int i = 0; i < 4; ++i)
    {
        const auto name = juce::String ("button_editmode_") + modes[i] + (i == 0 ? "_active" : i == 2 ? "_hover" : "_default");
        p.draw (g, name.toRawUTF8(), rf (Header::tab[i]));
        if (i == 1)
        {
            // The secondary marker rectangle is computed from the tab's size and moved to the
            // tab's x; its y stays 0.
            const auto m = Header::secondaryMarker (Header::tab[i].w, Header::tab[i].h).translated (Header::tab[i].x, 0);
            p.draw (g, "button_editmode_duration_secondary", rf (m));
        }
    }
    const auto pb = Header::patternsButton.pick (desktop);
    // The patterns button is drawn 24 square at the rectangle's origin, whatever the rectangle's
    // size.
    p.draw (g, "button_patterns_default", R ((float) pb.x, (float) pb.y, 24, 24));
    label (g, "1/16", rf (Header::snapList.pick (desktop)).withHeight (22.0f).withTrimmedLeft (6.0f), 13.0f, juce::Colour (0xfff0f0f0), juce::Justification::centredLeft);
    p.drawAt (g, "buttongroup_editmode_leftright_selected", Header::leftRightSwitch.pick (desktop));
    p.drawAt (g, "buttongroup_editmode_magnet_selected", Header::magnetSwitch.pick (desktop));
    p.drawAt (g, "buttongroup_editmode_updown_default", Header::upDownSwitch.pick (desktop));
    const auto st = Header::lengthStepper.pick (desktop);
    p.centred (g, "button_pattern_length_left_default", rf (Header::stepperLeft (st.w, st.h), st.x, st.y));
    p.centred (g, "button_pattern_length_right_default", rf (Header::stepperRight (st.w, st.h), st.x, st.y));
    label (g, "4", rf (st), 24.0f, juce::Colours::white, juce::Justification::centred);
    // Close button only on desktop, placed from the window width passed in.
    if (desktop)
        p.drawAt (g, "button_pattern_close_default", Header::closeButton (width));

    // Canvas lines and a few events, in the code's colours.
    const auto grid = rf (PatternWindow::gridInWindow.pick (desktop));
    g.setColour (juce::Colour (0xff4c4c4c));
    g.drawRect (grid, 1.0f);
    // Fifteen inner lines divide the grid into 16 steps; every fourth is opaque, the others use
    // half alpha (0x80).
    for (int b = 1; b < 16; ++b)
    {
        g.setColour (juce::Colour (b % 4 == 0 ? 0xff595959 : 0x80595959));
        g.fillRect (R (grid.getX() + grid.getWidth() * (float) b / 16.0f, grid.getY(), 1.0f, grid.getHeight()));
    }
    for (int e = 0; e < 12; ++e)
    {
        // Twelve events, each shifted 0, 0.1 or 0.2 of a slot by e % 3, with heights from 35% to
        // 75% of the grid by (e*5)%9; for e = 5, x is at 5.2/12 of the width and the height is
        // 0.35 + 0.05*7 = 0.70 of the grid. Each event is a 2-wide stem under a 12x3 cap centred
        // on it.
        const float x = grid.getX() + grid.getWidth() * ((float) e + 0.1f * (float) (e % 3)) / 12.0f;
        const float hgt = grid.getHeight() * (0.35f + 0.05f * (float) ((e * 5) % 9));
        p.draw (g, "color_editmode_velocity", R (x, grid.getBottom() - hgt, 2.0f, hgt));
        p.draw (g, "indicator_event_velocity", R (x - 5.0f, grid.getBottom() - hgt - 1.5f, 12.0f, 3.0f));
        // Event 5 also gets the multiple-notes dot and the delete button above the grid.
        if (e == 5)
        {
            p.draw (g, "indicator_multiple_notes", R (x - 1.0f, grid.getY() - 8.0f, 4, 4));
            p.draw (g, "button_pattern_deletenote_default", R (x - 3.0f, grid.getY() - 14.0f, 8, 8));
        }
    }
    const auto bar = PatternWindow::playBarInWindow.pick (desktop);
    g.setColour (juce::Colour (0xfffdf167));
    // A 2-unit play bar from x 15, filled to 37% of the bar's width less 30.
    g.fillRect (R (15.0f, (float) bar.y, ((float) bar.w - 30.0f) * 0.37f, 2.0f));
}

void panelComposite (Pictures& p, juce::Graphics& g, bool desktop, int dx, int dy)
{
    using namespace Layout;
    // The desktop panel draws its own background and the egg wash over its left 304 units; the
    // compact panel relies on the page picture the caller draws.
    if (desktop)
    {
        p.draw (g, "bg_pattern_controls_desktop", R ((float) dx, (float) dy, 1024, 168));
        p.draw (g, "bg_gradient_egg", R ((float) dx, (float) dy, 304, 168));
    }
    p.drawAt (g, "label_pattern_selectednote_cc", SlotPanel::noteLabel.pick (desktop), dx, dy);
    // Each knob rectangle paired with its picture; all are drawn through pick(desktop) and the
    // panel offset.
    const std::pair<const DualRect*, const char*> knobs[6] {
        { &SlotPanel::pitchKnob, "knob_pattern_pitch_front" }, { &SlotPanel::durationKnob, "knob_pattern_duration_front" },
        { &SlotPanel::humanizeKnob, "knob_pattern_humanize_front" }, { &SlotPanel::shuffleKnob, "knob_pattern_shuffle_front" },
        { &SlotPanel::panKnob, "knob_pattern_pan_front" }, { &SlotPanel::filterKnob, "knob_pattern_filter_front" } };
    for (auto& [r, n] : knobs)
        p.drawAt (g, n, r->pick (desktop), dx, dy);
    // Sample fader positions; the fade-in handle sits near the bottom at 0.01.
    horizontalFaderHandle (p, g, "fader_pattern_delay_front", SlotPanel::delayFader.pick (desktop), SlotPanel::delayHandle, 0.5f, dx, dy);
    verticalFaderHandle (p, g, "fader_pattern_fadein_front", SlotPanel::fadeInFader.pick (desktop), SlotPanel::verticalHandle, 0.01f, dx, dy);
    verticalFaderHandle (p, g, "fader_pattern_fadeout_front", SlotPanel::fadeOutFader.pick (desktop), SlotPanel::verticalHandle, 0.05f, dx, dy);
    verticalFaderHandle (p, g, "fader_pattern_reverb_front", SlotPanel::reverbFader.pick (desktop), SlotPanel::verticalHandle, 0.5f, dx, dy);
    verticalFaderHandle (p, g, "fader_pattern_gain_front", SlotPanel::gainFader.pick (desktop), SlotPanel::verticalHandle, 0.708f, dx, dy);
    p.drawAt (g, "button_pattern_humanize_edit_default", SlotPanel::humanizeButton.pick (desktop), dx, dy);
    const auto sh = SlotPanel::shuffleButtons.pick (desktop);
    // Two 32-wide shuffle segments: 1/8 default on the left and 1/16 selected on the right.
    p.draw (g, "buttongroup_shufflemode_18_default", R ((float) (sh.x + dx), (float) (sh.y + dy), 32, 24));
    p.draw (g, "buttongroup_shufflemode_116_selected", R ((float) (sh.x + dx + 32), (float) (sh.y + dy), 32, 24));
    if (desktop)
    {
        // Desktop sync buttons use syncButtons directly, without pick, as three 24-unit segments
        // with "none" hovered and its tooltip at a fixed (62, 92) in the panel.
        const auto sy = SlotPanel::syncButtons;
        p.draw (g, "buttongroup_syncmode_none_hover", R ((float) (sy.x + dx), (float) (sy.y + dy), 24, 24));
        p.draw (g, "buttongroup_syncmode_beat_selected", R ((float) (sy.x + dx + 24), (float) (sy.y + dy), 24, 24));
        p.draw (g, "buttongroup_syncmode_timeline_default", R ((float) (sy.x + dx + 48), (float) (sy.y + dy), 24, 24));
        p.draw (g, "tooltip_slots_none", R ((float) (62 + dx), (float) (92 + dy), 58, 28));
    }
    else
        p.drawAt (g, "button_pattern_close_default", SlotPanel::compactCloseButton, dx, dy);
    // Instrument list: a 32-unit icon inset 4, the name from 40 in, and a 24-unit arrow 28 in from
    // the right edge.
    const auto il = SlotPanel::instrumentList.pick (desktop).translated (dx, dy);
    p.draw (g, "icon_egg", R ((float) il.x + 4.0f, (float) il.y + 4.0f, 32, 32));
    label (g, "Egg", R ((float) il.x + 40.0f, (float) il.y, 80.0f, (float) il.h), 14.0f, juce::Colour (0xfff0f0f0), juce::Justification::centredLeft);
    p.draw (g, "button_dropdown_arrow", R ((float) il.right() - 28.0f, (float) il.y + 8.0f, 24, 24));
}

juce::Image composite (int scale, int w, int h, std::function<void (Pictures&, juce::Graphics&)> f)
{
    // A fresh Pictures per composite, so its cache lives only for this one image.
    Pictures p { scale, {} };
    // Image in device pixels with the Graphics scaled by the same factor, so the callback draws in
    // logical units: at scale 2 a 1024x488 page becomes 2048x976 pixels.
    juce::Image img (juce::Image::ARGB, w * scale, h * scale, true, juce::SoftwareImageType());
    juce::Graphics g (img);
    g.addTransform (juce::AffineTransform::scale ((float) scale));
    // Pictures stretched into larger rectangles, such as edge pieces, are resampled at the lowest
    // quality setting.
    g.setImageResamplingQuality (juce::Graphics::lowResamplingQuality);
    f (p, g);
    return img;
}

// The humanize popup on the dimmed slot page, with the shadow pieces and the light handles.
void humanizeComposite (Pictures& p, juce::Graphics& g)
{
    using namespace Layout;
    // Ground, then a light black wash for the dimmed page. The eight shadow pieces form a ring
    // inset by shadowInset: 11-unit corners with edges stretched between them, so the north edge
    // spans W - 22 - 2*s.
    g.fillAll (Pal::ground);
    g.fillAll (juce::Colour (0x24000000));
    const float s = (float) Humanize::shadowInset, W = (float) Humanize::size.w, H = (float) Humanize::size.h;
    p.draw (g, "popupshadow_NW", R (s, s, 11, 11));
    p.draw (g, "popupshadow_N", R (s + 11, s, W - 22 - 2 * s, 11));
    p.draw (g, "popupshadow_NE", R (W - 11 - s, s, 11, 11));
    p.draw (g, "popupshadow_E", R (W - 11 - s, s + 11, 11, H - 22 - 2 * s));
    p.draw (g, "popupshadow_SE", R (W - 11 - s, H - 11 - s, 11, 11));
    p.draw (g, "popupshadow_S", R (s + 11, H - 11 - s, W - 22 - 2 * s, 11));
    p.draw (g, "popupshadow_SW", R (s, H - 11 - s, 11, 11));
    p.draw (g, "popupshadow_W", R (s, s + 11, 11, H - 22 - 2 * s));
    // The card is drawn after the shadows so it covers their inner side.
    g.setColour (Pal::paper);
    g.fillRoundedRectangle (rf (Humanize::card), 2.0f);
    const char* titles[6] { "Time", "Velocity", "Gain", "Pitch", "Duration", "Smartness" };
    const float values[6] { 0.8f, 0.3f, 0.2f, 0.0f, 0.1f, 0.0f };
    // Each row holds a right-aligned title, the dark handle at its sample value, a 2-unit track
    // line, and the value as a percentage with one decimal, so 0.8 shows "80.0%".
    for (int i = 0; i < 6; ++i)
    {
        label (g, titles[i], rf (Humanize::title (i)), 14.0f, juce::Colours::black, juce::Justification::centredRight);
        const auto sl = Humanize::slider (i);
        horizontalFaderHandle (p, g, "fader_handle_horizontal_dark", sl, Humanize::handle, values[i]);
        g.setColour (juce::Colours::darkgrey);
        g.fillRect (R ((float) sl.x + 7.0f, (float) sl.y + 12.0f, (float) sl.w - 17.0f, 2.0f));
        label (g, juce::String (values[i] * 100.0f, 1) + "%", rf (Humanize::value (i)).withWidth (60.0f), 14.0f, juce::Colour (0xff4a4a4a), juce::Justification::centredLeft);
    }
}

// The preset screen at the window's size for it, with the module's frame, captions and plates.
void presetScreenComposite (Pictures& p, juce::Graphics& g)
{
    // Drawn on a 2x page only (see writeReview), at the logical size 370 by 335. The ground is
    // dimmed with black at 0x99 alpha, then a nine-piece frame follows: 16-unit corners, with
    // edges and centre stretched between them.
    const float W = 370.0f, H = 335.0f;
    g.fillAll (Pal::ground);
    g.fillAll (juce::Colour (0x99000000));
    auto piece = [&] (const char* name, R r) { p.draw (g, name, r); };
    piece ("pmFrameTopLeft", R (0, 0, 16, 16));
    piece ("pmFrameTop", R (16, 0, W - 32, 16));
    piece ("pmFrameTopRight", R (W - 16, 0, 16, 16));
    piece ("pmFrameRight", R (W - 16, 16, 16, H - 32));
    piece ("pmFrameBottomRight", R (W - 16, H - 16, 16, 16));
    piece ("pmFrameBottom", R (16, H - 16, W - 32, 16));
    piece ("pmFrameBottomLeft", R (0, H - 16, 16, 16));
    piece ("pmFrameLeft", R (0, 16, 16, H - 32));
    piece ("pmFrameCentre", R (16, 16, W - 32, H - 32));
    juce::Path strip;
    // Dark strip at the top with only its top corners rounded; the four flags are top-left,
    // top-right, bottom-left, bottom-right.
    strip.addRoundedRectangle (12.0f, 12.0f, W - 24.0f, 40.0f, 2.0f, 2.0f, true, true, false, false);
    g.setColour (juce::Colour (0xff141414));
    g.fillPath (strip);
    // Column split truncated to whole units: (370 - 32) * 0.4 = 135.2 gives 135. The category
    // panel is then 145 wide from x 19, and the preset panel starts at 171 and is 178.8 wide, both
    // 244 tall.
    const float split = (float) (int) ((W - 32.0f) * 0.4f);
    piece ("pmCaptionCategory", R (19, 60, 41, 7));
    piece ("pmCaptionPreset", R (split + 36.0f, 60, 30, 7));
    g.setColour (juce::Colour (0xff2b2b2b));
    g.fillRoundedRectangle (R (19, 70, split + 10.0f, H - 91), 2.0f);
    g.fillRoundedRectangle (R (split + 36.0f, 70, (W - 32.0f) * 0.6f - 24.0f, H - 91), 2.0f);
    float x = 23.0f;
    // Buttons laid left to right from x 23 with 6-unit gaps, landing at 23, 101, 160 and 226.
    for (auto [name, w] : { std::pair<const char*, float> { "pmSaveAsNormal", 72.0f }, { "pmSaveDisabled", 53.0f }, { "pmLoadNormal", 60.0f }, { "pmExportNormal", 68.0f } })
    {
        piece (name, R (x, 20, w, 24));
        x += w + 6.0f;
    }
    const char* cats[4] { "Factory", "Grooves", "User", "Imported" };
    for (int i = 0; i < 4; ++i)
    {
        // The first category row is highlighted as the selected one.
        if (i == 0)
        {
            g.setColour (juce::Colour (0xff555555));
            g.fillRect (R (19, 72.0f, split + 10.0f, 24.0f));
        }
        label (g, cats[i], R (27, 72.0f + 24.0f * (float) i, split, 24), 14.0f, juce::Colour (0xffd3d3d3), juce::Justification::centredLeft, Face::overpassSemiBold);
    }
    const char* presets[4] { "Default", "Bright Shakers", "Late Night", "My Groove" };
    for (int i = 0; i < 4; ++i)
    {
        label (g, presets[i], R (split + 44.0f, 72.0f + 24.0f * (float) i, 120, 24), 14.0f, juce::Colour (0xffd3d3d3), juce::Justification::centredLeft, Face::overpassSemiBold);
        // Trash icon only on the last preset row, 18 square at x 328.
        if (i == 3)
            piece ("pmTrashNormal", R (W - 42.0f, 72.0f + 24.0f * (float) i + 3.0f, 18, 18));
    }
}

// The contact sheet, in pages of at most about 900 rows: every picture at 1x and, beside it, at 2x
// (pixel for pixel), on the background it is meant for, with its name.
std::vector<juce::Image> contactSheets()
{
    // Cells flow left to right within a 1400-pixel width and wrap to a new row; a new page starts
    // when a cell would pass 900 pixels down.
    const int width = 1400, pad = 10, pageHeight = 900;
    struct Cell { const Row* row; int x, y, w, h; };
    std::vector<std::vector<Cell>> pages (1);
    int x = pad, y = pad, rowH = 0;
    for (auto& r : table())
    {
        if (r.w >= 1000)
            continue;   // the pages are shown in the composites
        // A cell holds the 1x picture (w), the 2x one (2w) and margins, with a minimum width of
        // 110; its height is the 2x height plus 34 for margins and the name. A 24x24 picture gets
        // a 110x82 cell.
        const int cw = juce::jmax (110, r.w * 3 + 30), ch = r.h * 2 + 34;
        // The wrap comes before the page check, so the new row's y decides whether the cell still
        // fits on this page.
        if (x + cw > width - pad)
        {
            x = pad;
            y += rowH + pad;
            rowH = 0;
        }
        if (y + ch > pageHeight)
        {
            pages.emplace_back();
            x = pad;
            y = pad;
            rowH = 0;
        }
        // Pointers to rows stay valid because table() holds a static vector.
        pages.back().push_back ({ &r, x, y, cw, ch });
        x += cw + pad;
        rowH = juce::jmax (rowH, ch);
    }

    std::vector<juce::Image> out;
    for (auto& cells : pages)
    {
        // Page height is the lowest cell bottom plus one margin.
        int bottom = 0;
        for (auto& c : cells)
            bottom = juce::jmax (bottom, c.y + c.h + pad);
        juce::Image img (juce::Image::ARGB, width, bottom, true, juce::SoftwareImageType());
        juce::Graphics g (img);
        g.fillAll (juce::Colour (0xff101012));
        for (auto& c : cells)
        {
            g.setColour (c.row->sheetBackground);
            g.fillRect (c.x, c.y, c.w, c.h);
            // Editor rows get a 1x copy unless TwoXOnly; module rows only get 2x, as do editor
            // rows that are not OneXOnly.
            const bool one = c.row->target == Target::editor && c.row->forms != Artwork::Forms::TwoXOnly;
            const bool two = c.row->target == Target::module || c.row->forms != Artwork::Forms::OneXOnly;
            if (one)
                g.drawImageAt (renderPicture (*c.row, 1), c.x + 6, c.y + 6);
            // The 2x copy sits to the right of the 1x one, 6 + w + 6 from the cell's left.
            if (two)
                g.drawImageAt (renderPicture (*c.row, 2), c.x + 12 + c.row->w, c.y + 6);
            // Name colour is chosen against the brightness of the sheet background.
            g.setColour (c.row->sheetBackground.getBrightness() > 0.5f ? juce::Colours::black : juce::Colour (0xffaaaaaa));
            g.setFont (font (Face::overpassRegular, 9.0f));
            g.drawText (c.row->name, juce::Rectangle<int> (c.x + 3, c.y + c.h - 16, c.w - 6, 14), juce::Justification::centredLeft, true);
        }
        out.push_back (img);
    }
    return out;
}
}

bool writeReview (const juce::File& dir)
{
    // Write failures show up in savePng's result.
    dir.createDirectory();
    bool ok = true;
    const auto sheets = contactSheets();
    for (size_t i = 0; i < sheets.size(); ++i)
        ok = savePng (sheets[i], dir.getChildFile ("contact_sheet_" + juce::String ((int) i + 1) + ".png")) && ok;
    // Each composite is written at 1x and at 2x, the 2x files carrying the _2x suffix.
    for (int scale : { 1, 2 })
    {
        const juce::String suffix = scale == 2 ? "_2x.png" : ".png";
        ok = savePng (composite (scale, 1024, 488, [] (Pictures& p, juce::Graphics& g) { mainComposite (p, g, true); }),
                      dir.getChildFile ("main_desktop" + suffix)) && ok;
        ok = savePng (composite (scale, 1024, 335, [] (Pictures& p, juce::Graphics& g) { mainComposite (p, g, false); }),
                      dir.getChildFile ("main_compact" + suffix)) && ok;
        // The desktop slot page stacks a 320-unit canvas over the panel drawn at y 320; the
        // compact one below draws the toolbar 743 wide and the panel at x 743.
        ok = savePng (composite (scale, 1024, 488, [] (Pictures& p, juce::Graphics& g)
                                 {
                                     p.draw (g, "bg_pattern_canvas_desktop", R (0, 0, 1024, 320));
                                     toolbarComposite (p, g, true, 1024);
                                     panelComposite (p, g, true, 0, 320);
                                 }),
                      dir.getChildFile ("slot_desktop" + suffix)) && ok;
        ok = savePng (composite (scale, 1024, 335, [] (Pictures& p, juce::Graphics& g)
                                 {
                                     p.draw (g, "bg_pattern_ipad", R (0, 0, 1024, 335));
                                     toolbarComposite (p, g, false, 743);
                                     panelComposite (p, g, false, 743, 0);
                                 }),
                      dir.getChildFile ("slot_compact" + suffix)) && ok;
        ok = savePng (composite (scale, 370, 250, [] (Pictures& p, juce::Graphics& g) { humanizeComposite (p, g); }),
                      dir.getChildFile ("humanize" + suffix)) && ok;
    }
    // The module's pictures exist at 2x only; drawn at their drawn size on a 2x page.
    ok = savePng (composite (2, 370, 335, [] (Pictures& p, juce::Graphics& g) { presetScreenComposite (p, g); }),
                  dir.getChildFile ("preset_screen_2x.png")) && ok;

    // Pixel-for-pixel pieces of the 2x composites, small enough to look at without scaling.
    auto crop = [&] (const juce::String& file, int w, int h, juce::Rectangle<int> area, std::function<void (Pictures&, juce::Graphics&)> f)
    {
        // Renders the full 2x composite, then clips an area given in logical units, doubled into
        // device pixels.
        const auto img = composite (2, w, h, f);
        ok = savePng (img.getClippedImage (area * 2), dir.getChildFile (file)) && ok;
    };
    crop ("zoom_main_master_2x.png", 1024, 488, { 744, 0, 280, 488 }, [] (Pictures& p, juce::Graphics& g) { mainComposite (p, g, true); });
    {
        const auto img = composite (2, 1024, 488, [] (Pictures& p, juce::Graphics& g) { mainComposite (p, g, true); });
        // This clip is in 2x device pixels, not logical units, and is scaled up 4 times to
        // 720x240, which gives 8 pixels per logical unit.
        auto big = img.getClippedImage ({ 1650, 20, 180, 60 }).rescaled (720, 240, juce::Graphics::lowResamplingQuality);
        ok = savePng (big, dir.getChildFile ("zoom_wordmark_8x.png")) && ok;
    }
    crop ("zoom_main_pads_2x.png", 1024, 488, { 20, 20, 360, 300 }, [] (Pictures& p, juce::Graphics& g) { mainComposite (p, g, true); });
    crop ("zoom_compact_master_2x.png", 1024, 335, { 680, 0, 344, 335 }, [] (Pictures& p, juce::Graphics& g) { mainComposite (p, g, false); });
    // Same drawing as slot_desktop, reused for three crops.
    auto slot = [] (Pictures& p, juce::Graphics& g)
    {
        p.draw (g, "bg_pattern_canvas_desktop", R (0, 0, 1024, 320));
        toolbarComposite (p, g, true, 1024);
        panelComposite (p, g, true, 0, 320);
    };
    crop ("zoom_slot_toolbar_2x.png", 1024, 488, { 280, 0, 744, 100 }, slot);
    crop ("zoom_slot_panel_left_2x.png", 1024, 488, { 0, 320, 580, 168 }, slot);
    crop ("zoom_slot_panel_right_2x.png", 1024, 488, { 580, 320, 444, 168 }, slot);
    crop ("zoom_compact_panel_2x.png", 1024, 335, { 700, 0, 324, 335 }, [] (Pictures& p, juce::Graphics& g)
          {
              p.draw (g, "bg_pattern_ipad", R (0, 0, 1024, 335));
              toolbarComposite (p, g, false, 743);
              panelComposite (p, g, false, 743, 0);
          });
    return ok;
}
}
