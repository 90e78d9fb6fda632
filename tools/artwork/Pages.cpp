// The five backgrounds and the instrument washes. Every position comes from the window's layout
// tables and every scale mark from the value mappings, so the art lies under the controls.
#include "Table.h"

#include "Draw.h"
#include "FaderScales.h"
#include "LayoutTables.h"

namespace Art
{
namespace
{
using juce::Graphics;
using R = juce::Rectangle<float>;
using P = juce::Point<float>;

// The typographic minus sign rather than the hyphen. dbText, the hi shelf labels and the delay
// labels all build negative numbers from it.
const juce::String minus = juce::String::charToString ((juce::juce_wchar) 0x2212);
const juce::String infinity = juce::String::charToString ((juce::juce_wchar) 0x221e);

// Converts an integer layout rectangle to the float rectangle that the drawing calls take, keeping
// position and size unchanged.
R rf (const Layout::Rect& r) { return { (float) r.x, (float) r.y, (float) r.w, (float) r.h }; }
P centre (const Layout::Rect& r) { return { r.centreX(), r.centreY() }; }

juce::Font scaleFont() { return font (Face::overpassRegular, 8.0f); }

// Formats a dB mark. For example, -1000 gives minus-infinity, 6 gives "+6", -12 gives minus and
// "12", and 0 gives "0". The int casts truncate toward zero, so -6.5 would read as minus 6.
juce::String dbText (double db)
{
    // Any value at or below -100 dB counts as silence. This is how the -1000 entries in the mark
    // lists become the infinity label at the bottom of a scale.
    if (db <= -100.0)
        return minus + infinity;
    // A fraction between 0 and 1 would still take this branch and print "+0".
    if (db > 0.0)
        return "+" + juce::String ((int) db);
    if (db < 0.0)
        return minus + juce::String ((int) -db);
    return "0";
}

// Note names by slot, sharps written small and raised.
void noteName (Graphics& g, int slot, float x, float baseline)
{
    // Twelve slots, with each sharp flagged in the parallel table instead of spelled out. The slot
    // must be 0 to 11 because there is no bounds check; pads passes exactly that range.
    static const char* letters[12] { "C", "C", "D", "D", "E", "F", "F", "G", "G", "A", "A", "B" };
    static const bool sharp[12] { false, true, false, true, false, false, true, false, true, false, true, false };
    const auto f = font (Face::rubikMedium, 11.0f, 0.4f);
    text (g, letters[slot], f, x, baseline, Align::left, Pal::text2);
    if (sharp[slot])
        text (g, "#", font (Face::rubikMedium, 8.0f), x + textWidth (letters[slot], f) + 0.5f, baseline - 3.5f, Align::left, Pal::text2);
}

// Draws the word left-aligned from right minus its measured width, rather than right-aligned. This
// keeps one known left edge from which the dot's position can be worked out.
void wordmark (Graphics& g, float right, float baseline, float em)
{
    const auto f = font (Face::rubikSemiBold, em, 0.2f);
    const juce::String word = juce::String ("t") + juce::String::charToString ((juce::juce_wchar) 0x131) + "zzo";
    const float w = textWidth (word, f);
    const float left = right - w;
    text (g, word, f, left, baseline, Align::left, Pal::text1);

    // The dot of the i, in the accent, over the dotless i.
    const float iLeft = textWidth ("t", f), iRight = textWidth (word.substring (0, 2), f);
    // The dot's diameter is a fifth of the em. For the 22 px wordmarks that gives 4.4 px, centred
    // 15.4 px (0.70 em) above the baseline.
    const float d = em * 0.2f;
    g.setColour (Pal::accent);
    g.fillEllipse (snap (left) + (iLeft + iRight) * 0.5f - 0.4f - d * 0.5f, snap (baseline) - em * 0.70f - d * 0.5f, d, d);
}

void field (Graphics& g, R r) { well (g, r, 4.0f); }

// A vertical fader's slot with dB marks left or right of it, labels at labelX.
struct Mark
{
    // A fraction of the handle's travel. 0 lands on t.y0 and 1 lands on t.y1.
    double value;   // 0..1 on the travel
    juce::String label;
};

// Each mark becomes a 1 px tick between tickX0 and tickX1 at y = y0 + (y1 - y0) * value. Its label
// baseline sits 3 px lower, so the 8 px scale text sits roughly level with the tick.
void verticalScale (Graphics& g, const Layout::Track& t, const std::vector<Mark>& marks, float tickX0, float tickX1,
                    float labelX, Align align, bool labels = true)
{
    for (auto& m : marks)
    {
        const float y = t.y0 + (t.y1 - t.y0) * (float) m.value;
        // Only a mark labelled "0" is drawn as major, in the caption colour. This covers both 0 dB
        // and the 0 ms fade mark. A mark whose label is blanked or suppressed keeps its minor
        // colour.
        const bool major = m.label == "0";
        g.setColour (major ? Pal::caption : Pal::hairline.brighter (0.35f));
        g.fillRect (R (tickX0, y - 0.5f, tickX1 - tickX0, 1.0f));
        // With labels off, or with an emptied label, only the tick is drawn. This lets two faders
        // share one column of numbers.
        if (labels && m.label.isNotEmpty())
            text (g, m.label, scaleFont(), labelX, y + 3.0f, align, Pal::caption);
    }
}

// Pairs each dB value's position on the travel, taken from the given mapping, with its dbText
// label. The marks keep the order of the list.
std::vector<Mark> dbMarks (std::initializer_list<double> dbs, double (*map) (double))
{
    std::vector<Mark> out;
    for (auto db : dbs)
        out.push_back ({ map (db), dbText (db) });
    return out;
}

// A thin wrapper that passes the cap diameter, bipolar flag and tick count to knobSurround.
void knob (Graphics& g, P c, float cap, bool bipolar = false, int ticks = 0)
{
    knobSurround (g, c, { cap, bipolar, ticks });
}

// Puts the text at the point that value v reaches on the knob's sweep at radius r, with the
// baseline dy below that point.
void labelAt (Graphics& g, P c, float r, double v, const juce::String& s, Align align, float dy = 3.0f)
{
    const auto p = sweepPoint (c, r, v);
    text (g, s, scaleFont(), p.x, p.y + dy, align, Pal::caption);
}

//==============================================================================
void pads (Graphics& g, bool desktop)
{
    using namespace Layout;
    // One card per note slot, 0 to 11, which is the range noteName's tables accept.
    for (int s = 0; s < 12; ++s)
    {
        const auto pr = Main::pad (s, desktop);
        const float px = (float) pr.x, py = (float) pr.y;
        card (g, rf (pr), 8.0f);
        // The note name's inset differs between the two layouts: 12 by 20 on desktop and 10 by 16
        // on compact.
        noteName (g, s, px + (desktop ? 12.0f : 10.0f), py + (desktop ? 20.0f : 16.0f));
        // seqRep is given relative to the pad, so it is moved to the pad's origin before drawing.
        well (g, rf (Pad::seqRep.pick (desktop)).translated (px, py), 6.0f);

        if (desktop)
        {
            // The knob rectangles come back relative to a pad of this size, so their centres are
            // translated by the pad origin. The captions sit 16 px right of the centre, just past
            // the 20 px cap.
            const auto gain = Pad::gainKnob (pr.w, pr.h), pan = Pad::panKnob (pr.w, pr.h);
            knob (g, centre (gain).translated (px, py), 20.0f);
            knob (g, centre (pan).translated (px, py), 20.0f, true);
            caption (g, "GAIN", px + gain.centreX() + 16.0f, py + gain.centreY() + 3.0f, Align::left, 8.0f);
            caption (g, "PAN", px + pan.centreX() + 16.0f, py + pan.centreY() + 3.0f, Align::left, 8.0f);
        }
        else
        {
            // On compact pads the sync buttons take the knobs' place, and the caption goes 6 px
            // right of them.
            const auto sync = Pad::syncButtons (pr.w, pr.h, false);
            caption (g, "SYNC", px + (float) sync.right() + 6.0f, py + sync.centreY() + 3.0f, Align::left, 8.0f);
        }
    }
}

void outputFader (Graphics& g, bool desktop)
{
    using namespace Layout;
    const auto fader = Main::outputFader.pick (desktop);
    // Works out the handle's travel from the fader rectangle and the handle, so the marks match
    // where the handle can actually reach.
    const auto t = verticalTrack (fader, Main::outputHandle);
    faderSlot (g, t.x0, t.y1, t.x1, t.y0);
    // Marks run from +6 dB down to minus-infinity. They are placed through the same mapping the
    // control uses, so the ticks line up with the handle.
    auto marks = dbMarks ({ 6.0, 0.0, -6.0, -12.0, -24.0, -1000.0 }, FaderScales::outputVolumeForDb);
    // Ticks go 4 to 8 px left of the slot. Labels are right-aligned 3 px left of the fader's
    // rectangle.
    verticalScale (g, t, marks, t.x0 - 8.0f, t.x0 - 4.0f, (float) fader.x - 3.0f, Align::right);

    // Meter channel under both LED columns.
    const auto l = Main::meterLeft.pick (desktop), r = Main::meterRight.pick (desktop);
    // The well runs from the left column's x to the right column's right edge, padded by 2 px. It
    // uses the left column's y and height for both columns.
    const R channel = R ((float) l.x - 2.0f, (float) l.y - 2.0f, (float) (r.right() - l.x) + 4.0f, (float) l.h + 4.0f);
    well (g, channel, 2.0f);
    caption (g, "L R", channel.getCentreX() + 0.3f, channel.getBottom() + 10.0f, Align::centre, 8.0f);
}

void hiShelf (Graphics& g, bool desktop)
{
    // A bipolar knob with 11 ticks. The end labels are placed through hiShelfForDb at -40 and +12
    // dB, and "0" sits at mid-sweep on a slightly smaller radius.
    const auto c = centre (Layout::Main::knobHiShelf.pick (desktop));
    knob (g, c, 40.0f, true, 11);
    labelAt (g, c, 33.0f, FaderScales::hiShelfForDb (-40.0), minus + "40", Align::right, 5.0f);
    labelAt (g, c, 31.5f, 0.5, "0", Align::centre, 1.0f);
    labelAt (g, c, 33.0f, FaderScales::hiShelfForDb (12.0), "+12", Align::left, 5.0f);
}
}

// Paints the whole main background in order: ground, pads, preset well, reverb and room fields,
// three knobs, hi shelf, and output. The headings and dividing rules then use fixed coordinates
// for each layout instead of layout tables.
void paintMainPage (Graphics& g, bool desktop)
{
    using namespace Layout;
    // The ground covers the full artwork height chosen for this layout and the full artwork width.
    const float H = (float) (desktop ? desktopArtworkHeight : compactArtworkHeight);
    g.setColour (Pal::ground);
    g.fillRect (R (0, 0, (float) artworkWidth, H));

    pads (g, desktop);

    const auto preset = rf (Main::presetDisplay.pick (desktop));
    well (g, preset, 6.0f);

    const auto reverbField = Main::reverbTypeList.pick (desktop);
    const auto roomField = Main::roomList.pick (desktop);
    // Both fields are drawn 20 px tall from the top of their list rectangles, whatever height the
    // layout gives them.
    field (g, rf (reverbField).withHeight (20.0f));
    field (g, rf (roomField).withHeight (20.0f));

    const auto decay = centre (Main::knobReverbDecay.pick (desktop));
    const auto level = centre (Main::knobReverbLevel.pick (desktop));
    const auto room = centre (Main::knobRoomLevel.pick (desktop));
    knob (g, decay, 40.0f, false, 11);
    knob (g, level, 40.0f, false, 11);
    knob (g, room, 40.0f, false, 11);

    // Measures "TYPE" with a font given here, so the chevron only lines up while this font matches
    // the one caption draws with.
    auto typeCaption = [&] (const Layout::Rect& f, float baseline)
    {
        caption (g, "TYPE", (float) f.x, baseline, Align::left);
        const float w = textWidth ("TYPE", font (Face::rubikMedium, 9.0f, 0.6f));
        strokeIcon (g, chevron ((float) f.x + w + 5.0f, baseline - 3.0f, 6.0f), 1.25f, Pal::caption);
    };

    hiShelf (g, desktop);
    outputFader (g, desktop);

    // The same offset is used for the decay, reverb level and room level knobs in both layouts.
    const float capBelow = 37.0f;   // caption baseline below a 48-pixel knob's centre
    if (desktop)
    {
        // The rule and heading x positions are fixed numbers here, not read from the layout
        // tables.
        const float left = 776.0f, right = 1004.0f;
        wordmark (g, 898.0f, 33.0f, 22.0f);
        caption (g, "PRESET", preset.getX(), preset.getY() - 6.0f, Align::left);

        hline (g, left, right, 118.0f, Pal::hairline);
        heading (g, "REVERB", left, 138.0f);
        typeCaption (reverbField, (float) reverbField.y - 6.0f);
        caption (g, "DECAY", decay.x, decay.y + capBelow, Align::centre);
        caption (g, "LEVEL", level.x, level.y + capBelow, Align::centre);

        hline (g, left, right, 222.0f, Pal::hairline);
        heading (g, "ROOM", left, 242.0f);
        caption (g, "LEVEL", room.x, room.y + capBelow, Align::centre);

        hline (g, left, right, 318.0f, Pal::hairline);
        heading (g, "HI SHELF", left, 336.0f);
        heading (g, "OUTPUT", right, 336.0f, Align::right);
    }
    else
    {
        const float left = 726.0f, right = 1010.0f;
        // On compact the wordmark sits lower and further left, with its right edge at 784.
        wordmark (g, 784.0f, 285.0f, 22.0f);
        caption (g, "PRESET", preset.getX() - 8.0f, preset.getCentreY() + 3.0f, Align::right);

        hline (g, left, right, 58.0f, Pal::hairline);
        heading (g, "REVERB", left, 76.0f);
        typeCaption (reverbField, (float) reverbField.y - 6.0f + 0.0f - 0.0f);
        caption (g, "DECAY", decay.x, decay.y + capBelow, Align::centre, 8.0f);
        caption (g, "LEVEL", level.x, level.y + capBelow, Align::centre, 8.0f);

        // On compact the room and hi shelf rules stop at 870 instead of running to the right edge.
        hline (g, left, 870.0f, 150.0f, Pal::hairline);
        heading (g, "ROOM", left, 168.0f);
        caption (g, "LEVEL", room.x, room.y + capBelow, Align::centre, 8.0f);

        hline (g, left, 870.0f, 232.0f, Pal::hairline);
        heading (g, "HI SHELF", left, 250.0f);
        heading (g, "OUTPUT", right, 181.0f, Align::right);
    }
}

//==============================================================================
namespace
{
// Fills the header band and draws a hairline on its last pixel row. The width comes from the
// caller because the compact toolbar is narrower than the window.
void toolbar (Graphics& g, bool desktop, float width)
{
    using namespace Layout;
    g.setColour (Pal::header);
    g.fillRect (R (0, 0, width, (float) Header::height));
    hline (g, 0, width, (float) Header::height - 1.0f, Pal::hairline);

    const auto patterns = rf (Header::patternsButton.pick (desktop));
    // A faint white pill behind the patterns button. Its label starts 28 px in from the button's
    // left edge.
    g.setColour (juce::Colours::white.withAlpha (0.045f));
    g.fillRoundedRectangle (patterns, 12.0f);
    text (g, "Patterns", font (Face::overpassSemiBold, 11.0f), patterns.getX() + 28.0f, patterns.getCentreY() + 4.0f, Align::left, Pal::text2);

    const auto snap = Header::snapList.pick (desktop);
    // The snap field is drawn 22 px tall, with the chevron 8 px from its right edge and the
    // caption right-aligned 7 px left of it.
    const R snapField ((float) snap.x, (float) snap.y, (float) snap.w, 22.0f);
    field (g, snapField);
    strokeIcon (g, chevron (snapField.getRight() - 8.0f, snapField.getCentreY(), 6.0f), 1.25f, Pal::caption);
    caption (g, "SNAP", snapField.getX() - 7.0f, snapField.getCentreY() + 3.0f, Align::right);

    const auto lr = Header::leftRightSwitch.pick (desktop), ud = Header::upDownSwitch.pick (desktop);
    // One well wraps both switches, from the left/right switch's x to the up/down switch's right
    // edge. It is padded by 2 px and uses the left/right switch's y and height.
    well (g, R ((float) lr.x - 2.0f, (float) lr.y - 2.0f, (float) (ud.right() - lr.x) + 4.0f, (float) lr.h + 4.0f), 4.0f);

    const auto len = rf (Header::lengthStepper.pick (desktop));
    well (g, len, 4.0f);
    caption (g, "LENGTH", len.getX() - 7.0f, len.getCentreY() + 3.0f, Align::right);
}

void gridField (Graphics& g, bool desktop)
{
    using namespace Layout;
    // Fills the grid area, then a sunken strip across the grid's full width at the play bar's y
    // and height.
    const auto grid = rf (PatternWindow::gridInWindow.pick (desktop));
    g.setColour (Pal::canvas);
    g.fillRect (grid);
    const auto bar = PatternWindow::playBarInWindow.pick (desktop);
    g.setColour (Pal::sunken);
    g.fillRect (R (grid.getX(), (float) bar.y, grid.getWidth(), (float) bar.h));
}

std::vector<Mark> fadeMarks()
{
    // Marks at 0, 500 and 1000 ms through fadeForMs. The "0" label makes the first tick major.
    return { { FaderScales::fadeForMs (0), "0" }, { FaderScales::fadeForMs (500), "500" }, { FaderScales::fadeForMs (1000), "1000" } };
}
}

void paintPatternCanvasDesktop (Graphics& g)
{
    // The desktop canvas is 1024 by 320: ground, then toolbar, then grid.
    g.setColour (Pal::ground);
    g.fillRect (R (0, 0, 1024, 320));
    toolbar (g, true, 1024.0f);
    gridField (g, true);
}

void paintPatternControlsDesktop (Graphics& g)
{
    using namespace Layout;
    // The desktop control panel is 1024 by 168, with a hairline along its top row.
    g.setColour (Pal::panel);
    g.fillRect (R (0, 0, 1024, 168));
    hline (g, 0, 1024, 0, Pal::hairline);
    const bool d = true;

    // Delay, horizontal, with -50 / 0 / +50 ms.
    const auto dt = horizontalTrack (SlotPanel::delayFader.pick (d), SlotPanel::delayHandle);
    // The horizontal slot is given y0 then y1, while the vertical faders pass y1 then y0.
    faderSlot (g, dt.x0, dt.y0, dt.x1, dt.y1);
    const double delayMs[3] { -50.0, 0.0, 50.0 };
    for (auto ms : delayMs)
    {
        const float x = dt.x0 + (dt.x1 - dt.x0) * (float) FaderScales::delayForMs (ms);
        g.setColour (ms == 0.0 ? Pal::caption : Pal::hairline.brighter (0.35f));
        g.fillRect (R (x - 0.5f, dt.y0 + 5.0f, 1.0f, 4.0f));
        // Only +50 carries the unit. It is left-aligned 6 px before its tick so the text runs on
        // past the slot's end, while minus 50 and 0 are centred on their ticks.
        const juce::String label = ms < 0 ? minus + "50" : ms > 0 ? juce::String ("+50 ms") : juce::String ("0");
        text (g, label, scaleFont(), ms > 0 ? x - 6.0f : x, dt.y0 + 17.0f, ms > 0 ? Align::left : Align::centre, Pal::caption);
    }
    caption (g, "DELAY", dt.x0 - 9.0f, dt.y0 + 3.0f, Align::right);

    const auto sync = SlotPanel::syncButtons;
    caption (g, "SYNC", (float) sync.x - 6.0f, sync.centreY() + 3.0f, Align::right);

    // Pitch and duration, captions to the right.
    const auto pitch = centre (SlotPanel::pitchKnob.pick (d)), duration = centre (SlotPanel::durationKnob.pick (d));
    knob (g, pitch, 26.0f, true);
    knob (g, duration, 26.0f);
    caption (g, "PITCH", pitch.x + 20.0f, pitch.y + 3.0f, Align::left, 8.0f);
    caption (g, "DURATION", duration.x + 20.0f, duration.y + 3.0f, Align::left, 8.0f);

    // Humanize and shuffle, captions below.
    const auto humanize = centre (SlotPanel::humanizeKnob.pick (d)), shuffle = centre (SlotPanel::shuffleKnob.pick (d));
    knob (g, humanize, 40.0f, false, 11);
    knob (g, shuffle, 40.0f, false, 11);
    caption (g, "HUMANIZE", humanize.x, humanize.y + 39.0f, Align::centre);
    caption (g, "SHUFFLE", shuffle.x, shuffle.y + 39.0f, Align::centre);

    // Fades.
    const auto fi = verticalTrack (SlotPanel::fadeInFader.pick (d), SlotPanel::verticalHandle);
    const auto fo = verticalTrack (SlotPanel::fadeOutFader.pick (d), SlotPanel::verticalHandle);
    faderSlot (g, fi.x0, fi.y1, fi.x1, fi.y0);
    faderSlot (g, fo.x0, fo.y1, fo.x1, fo.y0);
    // Fade in gets unlabelled ticks on its right. Fade out gets ticks on its left with labels
    // centred midway between the two slots, so one column of numbers serves both.
    verticalScale (g, fi, fadeMarks(), fi.x0 + 5.0f, fi.x0 + 9.0f, 0, Align::left, false);
    verticalScale (g, fo, fadeMarks(), fo.x0 - 9.0f, fo.x0 - 5.0f, (fi.x0 + fo.x0) * 0.5f, Align::centre);
    heading (g, "FADE", (fi.x0 + fo.x0) * 0.5f, 22.0f, Align::centre);
    caption (g, "IN", fi.x0, 157.0f, Align::centre);
    caption (g, "OUT", fo.x0, 157.0f, Align::centre);

    // Pan with L and R at the ring ends; filter.
    const auto pan = centre (SlotPanel::panKnob.pick (d)), filter = centre (SlotPanel::filterKnob.pick (d));
    knob (g, pan, 26.0f, true);
    knob (g, filter, 40.0f, false, 11);
    labelAt (g, pan, 21.0f, 0.0, "L", Align::right, 6.0f);
    labelAt (g, pan, 21.0f, 1.0, "R", Align::left, 6.0f);
    caption (g, "PAN", pan.x + 23.0f, pan.y + 3.0f, Align::left);
    caption (g, "FILTER", filter.x + 31.0f, filter.y + 3.0f, Align::left);

    // Reverb send and gain with dB marks between them.
    const auto rv = verticalTrack (SlotPanel::reverbFader.pick (d), SlotPanel::verticalHandle);
    const auto gn = verticalTrack (SlotPanel::gainFader.pick (d), SlotPanel::verticalHandle);
    faderSlot (g, rv.x0, rv.y1, rv.x1, rv.y0);
    faderSlot (g, gn.x0, gn.y1, gn.x1, gn.y0);
    auto marks = dbMarks ({ 0.0, -6.0, -12.0, -24.0, -1000.0 }, FaderScales::slotGainForDb);
    marks.back().label = {};   // too close to -24 for a label of its own; the end of the slot says it
    // The same shared-label pattern as the fades: reverb ticks on the right, and gain ticks on the
    // left carrying the labels midway.
    verticalScale (g, rv, marks, rv.x0 + 5.0f, rv.x0 + 9.0f, 0, Align::left, false);
    verticalScale (g, gn, marks, gn.x0 - 9.0f, gn.x0 - 5.0f, (rv.x0 + gn.x0) * 0.5f, Align::centre);
    caption (g, "REVERB", rv.x0, 157.0f, Align::centre);
    caption (g, "GAIN", gn.x0, 157.0f, Align::centre);
}

void paintPatternCompact (Graphics& g)
{
    using namespace Layout;
    g.setColour (Pal::ground);
    g.fillRect (R (0, 0, 1024, 335));
    // The toolbar spans only the compact window width, while the ground and panel use the full
    // 1024.
    toolbar (g, false, (float) PatternWindow::compactSize.w);
    gridField (g, false);

    // The panel part, right of the window.
    const int ox = Main::slotPanel.compact.x;
    const float fx = (float) ox;
    g.setColour (Pal::panel);
    g.fillRect (R (fx, 0, 1024.0f - fx, 335));
    vline (g, fx, 0, 335, Pal::hairline);
    const bool d = false;
    auto at = [&] (const Layout::Rect& r) { return r.translated (ox, 0); };

    const auto dt = horizontalTrack (at (SlotPanel::delayFader.pick (d)), SlotPanel::delayHandle);
    faderSlot (g, dt.x0, dt.y0, dt.x1, dt.y1);
    // Compact delay ticks have no numbers, only the major 0 tick and the two ends.
    for (double ms : { -50.0, 0.0, 50.0 })
    {
        const float x = dt.x0 + (dt.x1 - dt.x0) * (float) FaderScales::delayForMs (ms);
        g.setColour (ms == 0.0 ? Pal::caption : Pal::hairline.brighter (0.35f));
        g.fillRect (R (x - 0.5f, dt.y0 + 5.0f, 1.0f, 4.0f));
    }
    caption (g, "DELAY", dt.x0, dt.y0 + 28.0f, Align::left, 8.0f);

    const auto pitch = centre (at (SlotPanel::pitchKnob.pick (d))), duration = centre (at (SlotPanel::durationKnob.pick (d)));
    knob (g, pitch, 26.0f, true);
    knob (g, duration, 26.0f);
    caption (g, "PITCH", pitch.x, pitch.y + 31.0f, Align::centre, 8.0f);
    caption (g, "DURATION", duration.x, duration.y + 31.0f, Align::centre, 8.0f);

    const auto humanize = centre (at (SlotPanel::humanizeKnob.pick (d))), shuffle = centre (at (SlotPanel::shuffleKnob.pick (d)));
    knob (g, humanize, 40.0f, false, 11);
    knob (g, shuffle, 40.0f, false, 11);
    caption (g, "HUMANIZE", humanize.x, humanize.y + 38.0f, Align::centre, 8.0f);
    caption (g, "SHUFFLE", shuffle.x, shuffle.y + 38.0f, Align::centre, 8.0f);

    const auto pan = centre (at (SlotPanel::panKnob.pick (d))), filter = centre (at (SlotPanel::filterKnob.pick (d)));
    knob (g, pan, 26.0f, true);
    knob (g, filter, 40.0f, false, 11);
    labelAt (g, pan, 21.0f, 0.0, "L", Align::right, 6.0f);
    labelAt (g, pan, 21.0f, 1.0, "R", Align::left, 6.0f);
    caption (g, "PAN", pan.x, pan.y - 22.0f, Align::centre, 8.0f);
    caption (g, "FILTER", filter.x, 327.0f, Align::centre, 8.0f);

    // Draws the four vertical faders alike. The first two get fade marks and the last two get dB
    // marks, all without labels.
    const Layout::DualRect* verticals[4] { &SlotPanel::fadeInFader, &SlotPanel::fadeOutFader, &SlotPanel::reverbFader, &SlotPanel::gainFader };
    const char* names[4] { "IN", "OUT", "REVERB", "GAIN" };
    for (int i = 0; i < 4; ++i)
    {
        const auto t = verticalTrack (at (verticals[i]->pick (d)), SlotPanel::verticalHandle);
        faderSlot (g, t.x0, t.y1, t.x1, t.y0);
        // OUT and GAIN put their ticks on the left of the slot; IN and REVERB put them on the
        // right.
        const bool left = i == 1 || i == 3;
        const auto marks = i < 2 ? fadeMarks() : dbMarks ({ 0.0, -6.0, -12.0, -24.0, -1000.0 }, FaderScales::slotGainForDb);
        verticalScale (g, t, marks, left ? t.x0 - 9.0f : t.x0 + 5.0f, left ? t.x0 - 5.0f : t.x0 + 9.0f, 0, Align::left, false);
        caption (g, names[i], t.x0, 327.0f, Align::centre, 8.0f);
    }
    // The two fade tracks are worked out again only to centre the FADE caption between them.
    const auto fi = verticalTrack (at (SlotPanel::fadeInFader.pick (d)), SlotPanel::verticalHandle);
    const auto fo = verticalTrack (at (SlotPanel::fadeOutFader.pick (d)), SlotPanel::verticalHandle);
    caption (g, "FADE", (fi.x0 + fo.x0) * 0.5f, 194.0f, Align::centre, 8.0f);
}

void paintInstrumentWash (Graphics& g, int instrument)
{
    using namespace Layout;
    // Indexes the palette by instrument with no range check. The header gives eight instruments in
    // list order.
    const auto hue = Pal::instrument[instrument];
    const auto c = centre (SlotPanel::noteLabel.desktop);
    const float w = (float) SlotPanel::overlay.w, h = (float) SlotPanel::overlay.h;

    // A radial wash centred on the desktop note label, even in compact. Its radius is 290 minus
    // that centre's x, and it fades from 0.28 alpha through 0.16 and 0.04 to clear.
    juce::ColourGradient wash (hue.withAlpha (0.28f), c.x, c.y, hue.withAlpha (0.0f), 290.0f, c.y, true);
    wash.addColour (0.35, hue.withAlpha (0.16f));
    wash.addColour (0.7, hue.withAlpha (0.04f));
    g.setGradientFill (wash);
    g.fillRect (R (0, 0, w, h));

    // A 2 px bar along the top edge, fading linearly from 0.35 alpha at the left to clear at the
    // overlay's right edge.
    juce::ColourGradient edge (hue.withAlpha (0.35f), 0.0f, 0.0f, hue.withAlpha (0.0f), w, 0.0f, false);
    g.setGradientFill (edge);
    g.fillRect (R (0, 0, w, 2.0f));
}
}
