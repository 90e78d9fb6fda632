#include "slot/PatternThumbnail.h"

#include "ZQSequencer.h"

#include <algorithm>
#include <cmath>

SeqRep::SeqRep() = default;

float SeqRep::markOpacity (float velocity) noexcept
{
    // Stored velocities are only known to be finite; anything outside 1..127 is drawn as the
    // nearest end so the opacity stays a number.
    float r = velocity / 127.0f;
    if (! (r > 0.0f))
        r = 0.0f;
    r = std::min (r, 1.0f);
    return std::pow (r, 1.5f) * 0.8f + 0.2f;
}

void SeqRep::rebuild (const ZQSequencer& sequencer)
{
    int count = 0;
    {
        const auto editLock = sequencer.lockForEditing();
        const int length = std::min ((int) sequencer.length.load (std::memory_order_relaxed),
                                     ZQSequencer::numBeats);

        for (int b = 0; b < length && count < maxMarks; ++b)
        {
            for (const auto* node : sequencer.beats[b].events)
            {
                if (count == maxMarks)
                    break;

                eventPositions[count] = (node->time + (float) b) / (float) length;
                eventOpacities[count] = markOpacity (node->data.velocity);
                ++count;
            }
        }
    }

    eventCount = count;
    repaint();
}

float SeqRep::playheadPlace (double beatPosition, float bpm, int length) noexcept
{
    const double len = (double) juce::jlimit (1, ZQSequencer::numBeats, length);
    const double back = (double) bpm / 60.0 * engineLookAheadSeconds;

    // At high tempo on a short pattern the look-ahead exceeds the pattern, so the remainder can
    // come out negative; it is brought back into the pattern.
    double r = std::fmod (beatPosition + len - back, len);
    if (! std::isfinite (r))
        return 0.0f;
    if (r < 0.0)
        r += len;

    const float p = (float) (r / len);
    return (p >= 0.0f && p < 1.0f) ? p : 0.0f;
}

bool SeqRep::followPlayhead (const ZQSequencer& sequencer)
{
    const float p = playheadPlace (sequencer.beatPosition.load (std::memory_order_relaxed),
                                   sequencer.bpm.load (std::memory_order_relaxed),
                                   sequencer.length.load (std::memory_order_relaxed));

    playing = sequencer.isPlaying.load (std::memory_order_relaxed) != 0;

    if (playing && p == playPosition)
    {
        // The engine has not moved since the last tick (the host's blocks are longer than the
        // tick): carry on by the last step so the playhead does not stall.
        float next = p + playStep;
        if (next >= 1.0f)
            next -= 1.0f;
        playPosition = (next >= 0.0f && next < 1.0f) ? next : 0.0f;
    }
    else
    {
        if (playing)
            playStep = std::max (0.0f, p - playPosition);
        playPosition = p;
    }

    // Only a playhead in another column (or one appearing or going) changes the picture.
    const int column = playheadColumn();
    if (column == drawnColumn)
        return false;

    drawnColumn = column;
    repaint();
    return true;
}

int SeqRep::playheadColumn() const noexcept
{
    return playing && getHeight() >= 8 ? (int) ((float) getWidth() * playPosition) : -1;
}

void SeqRep::paint (juce::Graphics& g)
{
    const int w = getWidth();
    const int h = getHeight();

    if (hover)
    {
        g.setColour (juce::Colour (hoverColour));
        g.drawRoundedRectangle (0.0f, 0.0f, (float) w, (float) h, 6.0f, 2.0f);
    }

    if (const int column = playheadColumn(); column >= 0)
    {
        g.setColour (juce::Colour (playheadColour));
        g.drawVerticalLine (column, 3.0f, (float) (h - 4));
    }

    const float top = (float) h * 0.35f;
    const float bottom = (float) h * 0.65f;
    const auto base = juce::Colour (markColour);

    for (int i = 0; i < eventCount; ++i)
    {
        const int x = (int) ((float) (w - 6) * eventPositions[i]);
        g.setColour (base.withAlpha (eventOpacities[i]));
        g.drawVerticalLine (x + 3, top, bottom);
        g.setColour (base.withAlpha (eventOpacities[i] * 0.5f));
        g.drawVerticalLine (x + 4, top, bottom);
    }
}

void SeqRep::mouseEnter (const juce::MouseEvent&)
{
    hover = true;
    repaint();
}

void SeqRep::mouseExit (const juce::MouseEvent&)
{
    hover = false;
    repaint();
}

void SeqRep::mouseDown (const juce::MouseEvent&)
{
    repaint();
}

void SeqRep::mouseUp (const juce::MouseEvent& e)
{
    // The far edges count as inside, so a release on the right or bottom edge still opens.
    const auto pos = e.position;
    if (pos.x >= 0.0f && pos.x <= (float) getWidth() && pos.y >= 0.0f && pos.y <= (float) getHeight()
        && delegate != nullptr)
        delegate->seqRepClick();
    repaint();
}
