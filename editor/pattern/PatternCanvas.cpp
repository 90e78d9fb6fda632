/*
 * Paints a sequencer's events as bars over a beat grid and turns mouse gestures into edits made
 * through the sequencer's own calls. Each handler reads the canvas's copied settings through
 * geometry() and effectiveEditMode(), finds events with the geometry's nearest-event test, and
 * holds the sequencer's edit lock while it walks or changes the lists. A press starts a gesture by
 * recording the replacement count and sets the held, armed or delete-on-release state. Drags and
 * the release act on that state only while gestureIsCurrent() finds the count unchanged, and the
 * release clears it all.
 */
#include "pattern/PatternCanvas.h"

#include "Gestures.h"
#include "ImageHelpers.h"
#include "PaintColours.h"

#include <algorithm>
#include <cmath>

namespace
{
constexpr juce::uint32 edgeColour = PaintColours::canvasEdge;
constexpr juce::uint32 lineColour = PaintColours::canvasLine;
constexpr juce::uint32 pitchLineColour = PaintColours::canvasPitchLine;
// Dash pattern for drawDashedLine: 3 pixels drawn, then 3 skipped.
constexpr float dashes[] = { 3.0f, 3.0f };

// A value a moved below this fraction of the grid height under the grid deletes on release.
constexpr float deleteBelowGrid = -0.1f;
// Horizontal slack around the press point before a held event starts to move.
constexpr int moveDeadZone = 2;

juce::uint8 alphaByte (float a) noexcept
{
    if (a <= 0.0f)
        return 0;
    if (a >= 1.0f)
        return 255;
    return (juce::uint8) juce::roundToInt (a * 255.0f);
}

// Draws only a valid image at a positive size, so a picture that failed to load, or a bar of zero
// or negative height, draws nothing.
void drawStretched (juce::Graphics& g, const juce::Image& image, float x, float y, float w, float h)
{
    if (image.isValid() && w > 0.0f && h > 0.0f)
        g.drawImage (image, { x, y, w, h }, juce::RectanglePlacement::stretchToFit);
}

// Mouse coordinates are whole pixels; the float copy feeds the geometry's float maths.
juce::Point<float> pointerOf (const juce::MouseEvent& e) noexcept
{
    return { (float) e.x, (float) e.y };
}
} // namespace

SEQPattern::SEQPattern() = default;
SEQPattern::~SEQPattern() = default;

void SEQPattern::loadImages()
{
    // Both image tables are indexed by edit mode, so each name list must follow the mode numbering
    // that paint uses to look them up.
    static const char* const colourNames[numEditModes] = {
        "color_editmode_velocity", "color_editmode_duration", "color_editmode_pitch", "color_editmode_gain"
    };
    static const char* const indicatorNames[numEditModes] = {
        "indicator_event_velocity", "indicator_event_duration", "indicator_event_pitch", "indicator_event_gain"
    };
    for (int m = 0; m < numEditModes; ++m)
        editModeColourImages[m] = ZQGraphics::GetImage (colourNames[m]);
    for (int m = 0; m < numEditModes; ++m)
        eventIndicatorImages[m] = ZQGraphics::GetImage (indicatorNames[m]);
    multipleNotesImage = ZQGraphics::GetImage ("indicator_multiple_notes");
    deleteNoteImage = ZQGraphics::GetImage ("button_pattern_deletenote_default");
}

void SEQPattern::resized()
{
    // Recomputed on every size change; hit tests and painting read the grid only from here.
    gridBounds = CanvasGeometry::gridForSize (getWidth(), getHeight());
}

CanvasGeometry SEQPattern::geometry() const noexcept
{
    CanvasGeometry g;
    g.grid = gridBounds;
    // Length and snap index pass through the geometry's clamp helpers, so odd values in the
    // window's copies do not reach the grid maths unchecked.
    g.length = CanvasGeometry::clampLength (length);
    g.snapIndex = CanvasGeometry::clampSnapIndex (snapIndex);
    g.snapActive = snapActive;
    return g;
}

int SEQPattern::effectiveEditMode() const noexcept
{
    // While the alternate-mode key is held, the alternate mode is edited and painted instead;
    // either one is clamped.
    return CanvasGeometry::clampMode (altModeActive ? editModeAlt : editMode);
}

int SEQPattern::instrumentIndex() const noexcept
{
    // Without a sequencer the instrument is taken as 0; otherwise it comes from an atomic load of
    // the view state.
    return sequencer != nullptr ? CanvasGeometry::clampInstrument (sequencer->viewState.instrument.load()) : 0;
}

CanvasGeometry::Hit SEQPattern::nearest (float x) const noexcept
{
    // Callers must already have checked the sequencer for null and must hold its edit lock,
    // because this neither checks nor locks.
    const auto geo = geometry();
    return geo.nearestEvent (*sequencer, x, geo.tolerance());
}

bool SEQPattern::getNearestEvent (float x, std::uint64_t& eventId, int& beat, float tolerance) const
{
    // The outputs start as 0 and -1, so a missing sequencer or an empty pattern leaves no stale id
    // behind.
    eventId = 0;
    beat = -1;
    if (sequencer == nullptr)
        return false;

    const auto lock = sequencer->lockForEditing();
    const auto hit = geometry().nearestEvent (*sequencer, x, tolerance);
    // any means some event was nearest, even one beyond the tolerance, so the outputs can name an
    // event while the result is false.
    if (hit.any)
    {
        eventId = hit.id;
        beat = hit.beat;
    }
    return hit.found;
}

//==============================================================================
void SEQPattern::beginGesture() noexcept
{
    // Taken under the edit lock in mouseDown, so the count belongs to the pattern that the press
    // searched.
    gestureReplacementCount = sequencer->getReplacementCount();
    gestureDropped = false;
}

bool SEQPattern::gestureIsCurrent() noexcept
{
    // Once dropped, the gesture stays dropped until the next press calls beginGesture, even if the
    // count never moves again; clearing the flags also stops paint from dimming by stale state.
    if (! gestureDropped && sequencer->getReplacementCount() != gestureReplacementCount)
    {
        // The pattern this gesture started on is gone; ids in the new one may name other events.
        gestureDropped = true;
        isHoldingEvent = false;
        deleteArmed = false;
        deleteOnRelease = false;
    }
    return ! gestureDropped;
}

bool SEQPattern::resetEvent (int beat, std::uint64_t id)
{
    ZQSequencer::EventData data;
    float time = 0.0f;
    // False when the event no longer exists, and then nothing is written.
    if (! sequencer->getEvent (beat, id, data, time))
        return false;

    // Only the property of the mode in force goes back to its default; the event's other
    // properties keep their values.
    const int m = effectiveEditMode();
    CanvasGeometry::setValue (data, m, EDIT_MODES_DEFAULT[m]);
    return sequencer->setEventData (beat, id, data);
}

void SEQPattern::hold (int beat, std::uint64_t id, float position)
{
    // hold leaves deleteArmed as it is; mouseDown clears it before every path that holds.
    isHoldingEvent = true;
    heldEventId = id;
    heldBeat = beat;
    heldPosition = position;
}

void SEQPattern::arm (int beat, std::uint64_t id)
{
    // Arming ends any hold, so mouseDrag ignores the gesture and only the release decides whether
    // the event goes.
    heldEventId = id;
    heldBeat = beat;
    deleteArmed = true;
    isHoldingEvent = false;
}

//==============================================================================
void SEQPattern::mouseMove (const juce::MouseEvent& e)
{
    // State 1 lets paint show the hover marker at this position.
    mouseState = 1;
    mousePosition = pointerOf (e);
    repaint();
}

void SEQPattern::mouseExit (const juce::MouseEvent&)
{
    // State 0 hides the hover marker, although mousePosition keeps its last value.
    mouseState = 0;
    repaint();
}

void SEQPattern::mouseDown (const juce::MouseEvent& e)
{
    // Runs first, so the window can update dragModeVert, altModeActive and the other copies before
    // this press reads them.
    if (onPressKeys)
        onPressKeys (e.mods);

    mousePosition = pointerOf (e);
    // Cleared before the null check, so a pending deletion from an earlier drag never carries into
    // this press.
    deleteOnRelease = false;
    if (sequencer == nullptr)
        return;

    const auto lock = sequencer->lockForEditing();
    beginGesture();

    const auto geo = geometry();
    const auto hit = geo.nearestEvent (*sequencer, mousePosition.x, geo.tolerance());

    // A press in the strip above the grid that hits an event arms it for deletion; no modifier is
    // needed.
    if (mousePosition.y < gridBounds.getY() && hit.found)
    {
        arm (hit.beat, hit.id);
        repaint();
        return;
    }

    deleteArmed = false;
    if (Gestures::isDelete (e.mods) && hit.found)
    {
        arm (hit.beat, hit.id);
        repaint();
        return;
    }

    // With vertical editing off, the reset role falls through, and the press holds or creates as
    // usual.
    if (Gestures::isReset (e.mods) && dragModeVert && hit.found)
    {
        resetEvent (hit.beat, hit.id);
        isHoldingEvent = false;
        repaint();
        return;
    }

    if (hit.found)
    {
        ZQSequencer::EventData data;
        float time = 0.0f;
        // The held position is the event's place in beats: beat index plus its time inside the
        // beat, so beat 2 at time 0.25 gives 2.25. If getEvent fails, nothing is held.
        if (sequencer->getEvent (hit.beat, hit.id, data, time))
            hold (hit.beat, hit.id, (float) hit.beat + time);
        return;
    }

    // Nothing under the pointer: a new event there, held for the rest of the gesture.
    const int m = effectiveEditMode();
    // placeFromX gives beats from the pattern start, and splitPlace divides that into the beat
    // index and the position inside the beat that insertEvent takes.
    const double place = geo.placeFromX (mousePosition.x);
    int beat = 0;
    float position = 0.0f;
    CanvasGeometry::splitPlace (place, beat, position);

    ZQSequencer::EventData data;
    data.note = instrumentNote;
    data.sampleOffset = 0;
    // Every property starts at its default; then only the mode in force takes the value under the
    // pointer.
    for (int k = 0; k < numEditModes; ++k)
        CanvasGeometry::setValue (data, k, EDIT_MODES_DEFAULT[k]);
    CanvasGeometry::setValue (data, m, geo.editValueFromY (mousePosition.y, m, instrumentIndex()));

    isHoldingEvent = false;
    // When the insert fails no hold remains; on success the held position is the unsplit place.
    if (const auto id = sequencer->insertEvent (beat, data, position))
        hold (beat, *id, (float) place);
    repaint();
}

void SEQPattern::mouseDrag (const juce::MouseEvent& e)
{
    const auto now = pointerOf (e);
    // Without a sequencer only the pointer is tracked.
    if (sequencer == nullptr)
    {
        mousePosition = now;
        return;
    }

    const auto lock = sequencer->lockForEditing();
    // A dropped gesture edits nothing but keeps tracking the pointer.
    if (! gestureIsCurrent())
    {
        mousePosition = now;
        return;
    }
    // An armed press ignores drags, leaving mousePosition at the press point for the release to
    // decide.
    if (deleteArmed)
        return;

    mouseState = 2;
    const auto geo = geometry();
    const int m = effectiveEditMode();

    if (dragModeVert)
    {
        // The reset role with no held event sweeps resets: each step resets whichever event lies
        // under the pointer.
        if (! isHoldingEvent && Gestures::isReset (e.mods))
        {
            const auto hit = geo.nearestEvent (*sequencer, now.x, geo.tolerance());
            if (hit.found)
            {
                resetEvent (hit.beat, hit.id);
                repaint();
            }
            mousePosition = now;
            return;
        }

        // Sweep mode: without horizontal dragging, the held event becomes the one nearest the
        // pointer at each step, or none between events, so one drag sets many events in turn.
        if (! dragModeHoriz)
        {
            const auto hit = geo.nearestEvent (*sequencer, now.x, geo.tolerance());
            if (hit.found)
            {
                isHoldingEvent = true;
                heldEventId = hit.id;
                heldBeat = hit.beat;
            }
            else
            {
                isHoldingEvent = false;
            }
        }
    }

    ZQSequencer::EventData data;
    float time = 0.0f;
    // Runs only while an event is held and still exists; otherwise the step just moves
    // mousePosition on.
    if (isHoldingEvent && sequencer->getEvent (heldBeat, heldEventId, data, time))
    {
        const bool fine = Gestures::isFine (e.mods);

        if (dragModeVert)
        {
            // The value comes from the previous step's height, as the drag has always done.
            const float y0 = mousePosition.y;
            const float gridH = gridBounds.getHeight();
            // Recomputed each step from the previous height. With the grid at y 20 and 100 high,
            // the normalised height drops below -0.1 once y0 passes 130; moving back up or holding
            // the fine key cancels it.
            deleteOnRelease = gridH > 0.0f && 1.0f - (y0 - gridBounds.getY()) / gridH < deleteBelowGrid && ! fine;

            // The upward move since the previous step as a fraction of grid height: 10 pixels up
            // on a 100-pixel grid gives 0.1, which fine mode turns into a pitch change of +0.02.
            const float dy = gridH > 0.0f ? (y0 - now.y) / gridH : 0.0f;
            const float fromHeight = geo.editValueFromY (y0, m, instrumentIndex());
            // Without fine, the value is read from the height. With fine, duration moves by -dy,
            // pitch by 0.2·dy and gain by 0.1·dy, each clamped to its range. Velocity ignores
            // fine, and any other mode edits gain.
            switch (m)
            {
                case editModeVelocity:
                    data.velocity = fromHeight;
                    break;
                case editModeDuration:
                    data.duration = fine ? juce::jlimit (0.2f, 8.0f, data.duration - dy) : fromHeight;
                    break;
                case editModePitch:
                    data.pitch = fine ? juce::jlimit (0.1f, 1.9999f, data.pitch + 0.2f * dy) : fromHeight;
                    break;
                default:
                    data.gain = fine ? juce::jlimit (0.0f, 1.0f, data.gain + 0.1f * dy) : fromHeight;
                    break;
            }
            sequencer->setEventData (heldBeat, heldEventId, data);
        }

        // A move starts only once the pointer is more than 2 pixels sideways from the press point,
        // so a vertical edit does not also shift the event in time.
        if (dragModeHoriz && std::abs (juce::roundToInt (e.mouseDownPosition.x) - (int) now.x) > moveDeadZone)
        {
            const float gridW = gridBounds.getWidth();
            // Pixels since the previous step converted to beats: 10 pixels on a 400-pixel grid of
            // length 4 gives 0.1 beat, or 0.01 with fine.
            float delta = gridW > 0.0f ? (now.x - mousePosition.x) / gridW * (float) geo.length : 0.0f;
            if (fine)
                delta *= 0.1f;
            // The running total grows without rounding, so small steps add up; placeFromHeld turns
            // it into the place the event goes to.
            heldPosition += delta;

            int beat = 0;
            float position = 0.0f;
            CanvasGeometry::splitPlace (geo.placeFromHeld (heldPosition), beat, position);
            // A move returns the event's new id, which replaces the held one; a failed move ends
            // the hold.
            if (const auto id = sequencer->moveEvent (heldBeat, heldEventId, beat, position))
            {
                heldBeat = beat;
                heldEventId = *id;
            }
            else
            {
                isHoldingEvent = false;
            }
        }

        repaint();
    }

    // Updated last, so the next step measures from this one.
    mousePosition = now;
}

void SEQPattern::mouseUp (const juce::MouseEvent& e)
{
    if (sequencer != nullptr)
    {
        const auto lock = sequencer->lockForEditing();
        if (gestureIsCurrent())
        {
            const auto now = pointerOf (e);
            // An armed event is removed only if the release lands on that same event and either
            // the delete role is still held or the pointer is still above the grid; any other
            // release cancels.
            if (deleteArmed)
            {
                const auto geo = geometry();
                const auto hit = geo.nearestEvent (*sequencer, now.x, geo.tolerance());
                const bool onArmed = hit.found && hit.id == heldEventId && hit.beat == heldBeat;
                if (onArmed && (Gestures::isDelete (e.mods) || now.y < gridBounds.getY()))
                    sequencer->removeEvent (heldBeat, heldEventId);
            }

            // The last held event, even when a sweep has since left it.
            if (deleteOnRelease)
                sequencer->removeEvent (heldBeat, heldEventId);
        }
    }

    // Cleared even without a sequencer or after a dropped gesture, so nothing leaks into the next
    // press.
    deleteArmed = false;
    isHoldingEvent = false;
    deleteOnRelease = false;
    repaint();
}

void SEQPattern::mouseDoubleClick (const juce::MouseEvent& e)
{
    // With the delete role, double clicks are left to press and release and reset nothing.
    if (sequencer == nullptr || Gestures::isDelete (e.mods))
        return;

    const auto lock = sequencer->lockForEditing();
    // Checks against the count recorded by this click's press, so a pattern replaced since then is
    // left alone.
    if (! gestureIsCurrent())
        return;

    const auto hit = nearest ((float) e.x);
    if (hit.found)
    {
        resetEvent (hit.beat, hit.id);
        repaint();
    }
}

void SEQPattern::mouseWheelMove (const juce::MouseEvent& e, const juce::MouseWheelDetails& wheel)
{
    // A sideways movement is no step at all.
    if (sequencer == nullptr || wheel.deltaY == 0.0f)
        return;

    const auto lock = sequencer->lockForEditing();
    // The wheel acts on the event under the pointer; it needs no press and ignores gesture state.
    const auto hit = nearest ((float) e.x);
    if (! hit.found)
        return;

    ZQSequencer::EventData data;
    float time = 0.0f;
    if (! sequencer->getEvent (hit.beat, hit.id, data, time))
        return;

    const int m = effectiveEditMode();
    // wheelStep takes the current value, the vertical wheel delta, the fine key and the
    // instrument, and returns the stepped value for the mode in force.
    const float stepped = CanvasGeometry::wheelStep (CanvasGeometry::getValue (data, m), m, wheel.deltaY,
                                                     Gestures::isFine (e.mods), instrumentIndex());
    CanvasGeometry::setValue (data, m, stepped);
    sequencer->setEventData (hit.beat, hit.id, data);
    repaint();
}

//==============================================================================
void SEQPattern::paint (juce::Graphics& g)
{
    // The grid and its lines come from the copied settings alone, so they are drawn before the
    // lock and even without a sequencer.
    const auto geo = geometry();
    const float gridX = gridBounds.getX(), gridY = gridBounds.getY();
    const float gridW = gridBounds.getWidth(), gridH = gridBounds.getHeight();
    const int len = geo.length;
    const float bw = geo.beatWidth();
    const int m = effectiveEditMode();
    const int instrument = instrumentIndex();
    const bool topLevel = CanvasGeometry::hasTopVelocityLevel (instrument);

    g.setColour (juce::Colour (edgeColour));
    // In velocity mode, for an instrument without the top level, the subdivision dashes start at
    // the height of position factor 7 instead of the grid top.
    const float topOffset = (m == editModeVelocity && ! topLevel) ? gridH * instrumentVelocityPositionFactors[7] : 0.0f;

    // Bottom and right edges, each snapped to a whole pixel.
    g.fillRect (gridX, (float) (int) (gridY + gridH), gridW, 1.0f);
    g.fillRect ((float) (int) (gridX + gridW), gridY, 1.0f, gridH);

    const int snapIdx = geo.snapIndex;
    for (int b = 0; b < len; ++b)
    {
        g.setColour (juce::Colour (lineColour));
        g.fillRect ((float) (int) (gridX + (float) b * bw), gridY, 1.0f, gridH);

        // Snap index 0 draws no subdivisions. Otherwise snapValues gives the parts per beat: 4
        // parts draw 3 dashed lines, at the quarter beats.
        if (snapIdx > 0)
        {
            // The subdivisions show the chosen snap whether or not snapping is in force.
            const int s = (int) snapValues[snapIdx];
            for (int i = 1; i < s; ++i)
            {
                const float x = gridX + (float) b * bw + (float) i * bw / (float) s;
                g.drawDashedLine ({ x, gridY + topOffset, x, gridY + gridH }, dashes, 2, 1.0f, 0);
            }
        }
    }

    if (m == editModePitch)
    {
        g.setColour (juce::Colour (pitchLineColour));
        // The reference line that pitch bars grow from.
        g.fillRect (gridX, (float) (int) (gridY + gridH * normalPitchFactor), gridW, 1.0f);
    }

    if (m == editModeVelocity)
    {
        g.setColour (juce::Colour (lineColour));
        // One dashed line per velocity level of the instrument, at heights taken from the position
        // factors.
        const int levels = CanvasGeometry::numVelocityLevelsFor (instrument);
        for (int i = 0; i < levels; ++i)
        {
            const float y = gridY + gridH * instrumentVelocityPositionFactors[i];
            g.drawDashedLine ({ gridX, y, gridX + gridW, y }, dashes, 2, 0.5f, 0);
        }
    }

    if (sequencer == nullptr)
        return;

    const auto lock = sequencer->lockForEditing();

    // The hover is the event nearest the last pointer position, shown while the pointer is over
    // the canvas or dragging.
    const auto hover = geo.nearestEvent (*sequencer, mousePosition.x, geo.tolerance());
    const bool hasHover = hover.found && mouseState != 0;
    const float pitchLine = gridY + gridH * normalPitchFactor;
    const float canvasH = (float) getHeight();

    for (int b = 0; b < len; ++b)
        for (const auto* node = sequencer->beats[b].head; node != nullptr; node = node->next)
        {
            // Beat start plus the event's time inside the beat, in beat widths.
            const float ex = gridX + (float) b * bw + node->time * bw;
            const bool isHeldOrArmed = b == heldBeat && node->id == heldEventId;
            // Alpha is 0.8 by default. With no hold, the hovered event is full and gets the delete
            // marker. While holding, the held event is full, or 0.3 if release will delete it. An
            // armed event is always 0.3.
            float a = 0.8f;

            if (! isHoldingEvent)
            {
                if (hasHover && b == hover.beat && node->id == hover.id)
                {
                    a = 1.0f;
                    g.setOpacity (1.0f);
                    drawStretched (g, deleteNoteImage, ex - 4.0f, 4.0f, 8.0f, 8.0f);
                }
            }
            else if (isHeldOrArmed)
            {
                a = deleteOnRelease ? 0.3f : 1.0f;
            }

            if (deleteArmed && isHeldOrArmed)
                a = 0.3f;

            const auto& d = node->data;
            // Each property except the one being edited shows as a small dot at 0.6 opacity.
            for (int k = 0; k < numEditModes; ++k)
            {
                if (k == m)
                    continue;
                g.setOpacity (0.6f);
                drawStretched (g, editModeColourImages[k], ex - 1.5f, geo.dotY (CanvasGeometry::getValue (d, k), k) - 2.0f, 4.0f, 4.0f);
            }

            const float top = geo.topForValue (CanvasGeometry::getValue (d, m), m);
            const float h = gridY + gridH - top;
            const auto alpha = alphaByte (a);

            // Pitch bars run up or down from the reference line. Within 0.05 pixels a 3-pixel dot
            // is drawn, and a bar under a pixel gains one: a top 0.5 above the line gives height
            // 1.5.
            if (m == editModePitch)
            {
                g.setColour (juce::Colour ((juce::uint8) 0xb2, (juce::uint8) 0xb2, (juce::uint8) 0xff, alpha));
                const float c = pitchLine;
                if (std::abs (top - c) < 0.05f)
                    drawStretched (g, editModeColourImages[m], ex - 1.5f, c - 1.5f, 3.0f, 3.0f);
                else if (top < c)
                {
                    const float y0 = c - top < 1.0f ? top - 1.0f : top;
                    drawStretched (g, editModeColourImages[m], ex - 0.5f, y0, 2.0f, c - y0);
                }
                else
                {
                    const float y1 = top - c < 1.0f ? top + 1.0f : top;
                    drawStretched (g, editModeColourImages[m], ex - 0.5f, c, 2.0f, y1 - c);
                }
            }
            else
            {
                // Duration bars are tinted, and velocity and other modes are white; each bar also
                // gets an indicator cap at its top.
                if (m == editModeDuration)
                    g.setColour (juce::Colour ((juce::uint8) 0xff, (juce::uint8) 0xb2, (juce::uint8) 0xb2, alpha));
                else
                    g.setColour (juce::Colours::white.withAlpha (alpha));
                drawStretched (g, editModeColourImages[m], ex - 0.5f, top, 2.0f, h);
                drawStretched (g, eventIndicatorImages[m], ex - 6.0f, top - 2.0f, 12.0f, 3.0f);
            }

            // Only the next node in the beat's list is compared; times within 0.001 beats draw the
            // coincidence mark at the canvas bottom.
            if (node->next != nullptr && std::abs (node->next->time - node->time) < 0.001f)
            {
                g.setColour (juce::Colour (PaintColours::coincidenceMark));
                drawStretched (g, multipleNotesImage, ex - 2.0f, canvasH - 8.0f, 4.0f, 4.0f);
            }
        }
}
