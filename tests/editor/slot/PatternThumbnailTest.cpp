// The pad's pattern thumbnail: where marks go and how bright they are, which events it leaves out,
// how the playhead follows the engine, and the click that opens the pattern editor.
#include "slot/PatternThumbnail.h"
#include "ZQSequencer.h"
#include "support/EditorEvents.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>

namespace
{
    ZQSequencer::EventData eventWithVelocity (float velocity)
    {
        ZQSequencer::EventData d;
        d.velocity = velocity;
        return d;
    }

    using TestSupport::mouseAt;

    struct ClickCounter : SeqRep::Delegate
    {
        int clicks = 0;
        void seqRepClick() override { ++clicks; }
    };

    // The desktop pad's thumbnail well.
    constexpr int thumbW = 152, thumbH = 52;

    juce::Image snapshot (SeqRep& rep)
    {
        return rep.createComponentSnapshot (rep.getLocalBounds(), true, 1.0f);
    }
}

TEST (PatternThumbnail, MarkPlaceAndBrightnessFollowTimeAndVelocity)
{
    struct Case { float velocity; int leftAlpha; int rightAlpha; };
    const Case cases[] = { { 127.0f, 255, 128 }, { 1.0f, 51, 26 } };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.velocity);
        ZQSequencer seq;
        seq.length = 4;
        ASSERT_TRUE (seq.insertEvent (2, eventWithVelocity (c.velocity), 0.5f).has_value());

        SeqRep rep;
        rep.setBounds (0, 0, thumbW, thumbH);
        rep.rebuild (seq);
        ASSERT_EQ (rep.eventCount, 1);
        EXPECT_FLOAT_EQ (rep.eventPositions[0], 0.625f);

        const auto img = snapshot (rep);
        const int x = (int) ((thumbW - 6) * 0.625f) + 3; // 94
        const int midY = thumbH / 2;
        EXPECT_EQ (img.getPixelAt (x, midY).getAlpha(), c.leftAlpha);
        EXPECT_EQ (img.getPixelAt (x + 1, midY).getAlpha(), c.rightAlpha);
        EXPECT_EQ (img.getPixelAt (x - 1, midY).getAlpha(), 0);
        EXPECT_EQ (img.getPixelAt (x + 2, midY).getAlpha(), 0);
        // The mark covers the middle 30 % of the height only.
        EXPECT_EQ (img.getPixelAt (x, 5).getAlpha(), 0);
        EXPECT_EQ (img.getPixelAt (x, thumbH - 5).getAlpha(), 0);
        if (c.velocity == 127.0f)
        {
            EXPECT_EQ (img.getPixelAt (x, midY), juce::Colour (0xffcccccc));
        }
    }
}

TEST (PatternThumbnail, OpacityCurve)
{
    EXPECT_FLOAT_EQ (SeqRep::markOpacity (127.0f), 1.0f);
    EXPECT_NEAR (SeqRep::markOpacity (64.0f), 0.486f, 0.001f);
    EXPECT_NEAR (SeqRep::markOpacity (1.0f), 0.2006f, 0.0001f);
    // Values outside the range a pattern holds stay drawable.
    EXPECT_FLOAT_EQ (SeqRep::markOpacity (-5.0f), 0.2f);
    EXPECT_FLOAT_EQ (SeqRep::markOpacity (1000.0f), 1.0f);
}

TEST (PatternThumbnail, EventsAtOrBeyondTheLengthAreHidden)
{
    ZQSequencer seq;
    seq.length = 4;
    for (int beat : { 0, 3, 4, 9, 15 })
        ASSERT_TRUE (seq.insertEvent (beat, eventWithVelocity (100.0f), 0.25f).has_value());

    SeqRep rep;
    rep.setBounds (0, 0, thumbW, thumbH);
    rep.rebuild (seq);
    ASSERT_EQ (rep.eventCount, 2);
    EXPECT_FLOAT_EQ (rep.eventPositions[0], 0.25f / 4.0f);
    EXPECT_FLOAT_EQ (rep.eventPositions[1], 3.25f / 4.0f);

    // A length the model never holds shows nothing rather than dividing by it.
    for (int badLength : { 0, -3 })
    {
        seq.length = badLength;
        rep.rebuild (seq);
        EXPECT_EQ (rep.eventCount, 0);
    }
}

TEST (PatternThumbnail, ManyEventsKeepTheFirstInBeatOrderWithinItsStorage)
{
    // 3008 events, more than the thumbnail's 1024 marks and the sequencer's 2048 scratch entries
    // (a beat's own insert does not apply the pattern cap). Under AddressSanitizer this also proves
    // that nothing is written beyond the thumbnail's arrays.
    constexpr int perBeat = 188;
    ZQSequencer seq;
    seq.length = 16;
    for (int beat = 15; beat >= 0; --beat)
        for (int k = 0; k < perBeat; ++k)
            seq.beats[beat].insert (eventWithVelocity (1.0f + (float) (k % 127)), (float) k / (float) perBeat, seq.lock);
    ASSERT_EQ (seq.getNumEvents(), 16 * perBeat);

    SeqRep rep;
    rep.setBounds (0, 0, thumbW, thumbH);
    rep.rebuild (seq);
    ASSERT_EQ (rep.eventCount, SeqRep::maxMarks);
    // Beats 0 .. 4 in full, then the first 84 of beat 5, each beat in insertion order.
    EXPECT_FLOAT_EQ (rep.eventPositions[0], 0.0f);
    EXPECT_FLOAT_EQ (rep.eventPositions[perBeat + 1], (1.0f + 1.0f / (float) perBeat) / 16.0f);
    EXPECT_FLOAT_EQ (rep.eventPositions[SeqRep::maxMarks - 1], (5.0f + 83.0f / (float) perBeat) / 16.0f);
    EXPECT_FLOAT_EQ (rep.eventOpacities[SeqRep::maxMarks - 1], SeqRep::markOpacity (84.0f));
    (void) snapshot (rep);
}

TEST (PatternThumbnail, RebuildDoesNotTouchTheSequencersScratchArrays)
{
    ZQSequencer seq;
    seq.length = 1;
    ASSERT_TRUE (seq.insertEvent (0, eventWithVelocity (90.0f), 0.5f).has_value());
    seq.thumbnailPositions[0] = -7.0f;
    seq.thumbnailVelocities[0] = -9.0f;

    SeqRep rep;
    rep.rebuild (seq);
    EXPECT_EQ (rep.eventCount, 1);
    EXPECT_EQ (seq.thumbnailPositions[0], -7.0f);
    EXPECT_EQ (seq.thumbnailVelocities[0], -9.0f);
}

TEST (PatternThumbnail, PlayheadPlaceTrailsThePublishedPosition)
{
    struct Case { double position; float bpm; int length; float expected; };
    const Case cases[] = {
        { 0.0, 120.0f, 4, 3.6326f / 4.0f },
        { 2.0, 120.0f, 4, (2.0f - 0.3674f) / 4.0f },
        { 0.5, 60.0f, 1, 0.5f - 0.1837f },
        // 400 bpm on a one-beat pattern: the look-ahead (1.2247 beats) exceeds the pattern.
        { 0.0, 400.0f, 1, 1.0f - 0.22467f },
        { 0.1, 600.0f, 1, 0.1f + 2.0f - 1.837f },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (testing::Message() << c.position << " " << c.bpm << " " << c.length);
        const float p = SeqRep::playheadPlace (c.position, c.bpm, c.length);
        EXPECT_NEAR (p, c.expected, 1.0e-4f);
        EXPECT_GE (p, 0.0f);
        EXPECT_LT (p, 1.0f);
    }
}

TEST (PatternThumbnail, PlayheadShownWhilePlayingAtItsPlace)
{
    ZQSequencer seq;
    seq.length = 4;
    seq.bpm = 120.0f;
    seq.beatPosition = 0.0;
    seq.isPlaying = 1;

    SeqRep rep;
    rep.setBounds (0, 0, thumbW, thumbH);
    EXPECT_TRUE (rep.followPlayhead (seq));
    EXPECT_TRUE (rep.playing);
    EXPECT_NEAR (rep.playPosition, 3.6326f / 4.0f, 1.0e-4f);

    const auto img = snapshot (rep);
    const int x = (int) (thumbW * rep.playPosition);
    EXPECT_EQ (img.getPixelAt (x, thumbH / 2), juce::Colour (SeqRep::playheadColour));
    EXPECT_EQ (img.getPixelAt (x, 1).getAlpha(), 0);
    EXPECT_EQ (img.getPixelAt (x + 1, thumbH / 2).getAlpha(), 0);

    // At high tempo on a short pattern the playhead still lies inside the thumbnail.
    seq.length = 1;
    seq.bpm = 400.0f;
    rep.followPlayhead (seq);
    EXPECT_GE (rep.playPosition, 0.0f);
    EXPECT_LT (rep.playPosition, 1.0f);
}

TEST (PatternThumbnail, UnchangedEnginePositionAdvancesByTheLastStep)
{
    ZQSequencer seq;
    seq.length = 4;
    seq.bpm = 120.0f;
    seq.isPlaying = 1;

    SeqRep rep;
    seq.beatPosition = 1.0;
    rep.followPlayhead (seq);
    const float first = rep.playPosition;
    seq.beatPosition = 1.1;
    rep.followPlayhead (seq);
    const float second = rep.playPosition;
    EXPECT_NEAR (rep.playStep, 0.1f / 4.0f, 1.0e-5f);

    rep.followPlayhead (seq); // the engine did not move
    EXPECT_NEAR (rep.playPosition, second + (second - first), 1.0e-5f);

    // The next new position is taken as it is; going backwards counts as no step.
    seq.beatPosition = 0.5;
    rep.followPlayhead (seq);
    EXPECT_NEAR (rep.playPosition, SeqRep::playheadPlace (0.5, 120.0f, 4), 1.0e-6f);
    EXPECT_EQ (rep.playStep, 0.0f);

    // Carrying on past the end wraps round into the pattern.
    rep.playPosition = SeqRep::playheadPlace (3.9, 120.0f, 4);
    rep.playStep = 0.2f;
    seq.beatPosition = 3.9;
    rep.followPlayhead (seq);
    EXPECT_GE (rep.playPosition, 0.0f);
    EXPECT_LT (rep.playPosition, 1.0f);
}

// The thumbnail repaints only when its playhead moves to another column, appears or goes.
TEST (PatternThumbnail, RepaintsOnlyWhenThePlayheadMovesToAnotherColumn)
{
    ZQSequencer seq;
    seq.length = 16;
    seq.bpm = 60.0f;
    seq.isPlaying = 0;
    SeqRep rep;
    rep.setBounds (0, 0, thumbW, thumbH);

    for (int tick = 0; tick < 100; ++tick)
    {
        seq.beatPosition = 0.01 * tick;
        ASSERT_FALSE (rep.followPlayhead (seq)) << "stopped, tick " << tick;
    }

    // 16 beats over 152 columns at 60 bpm: a column every 0.105 beats, about six ticks.
    seq.isPlaying = 1;
    seq.beatPosition = 4.0;
    EXPECT_TRUE (rep.followPlayhead (seq));
    int repaints = 0;
    for (int tick = 1; tick <= 60; ++tick)
    {
        seq.beatPosition = 4.0 + 0.016 * tick;
        const int before = rep.playheadColumn();
        const bool repainted = rep.followPlayhead (seq);
        EXPECT_EQ (repainted, rep.playheadColumn() != before) << tick;
        repaints += repainted ? 1 : 0;
    }
    EXPECT_GE (repaints, 8);
    EXPECT_LE (repaints, 10);
}

TEST (PatternThumbnail, StoppingRemovesThePlayheadOnce)
{
    ZQSequencer seq;
    seq.isPlaying = 1;
    SeqRep rep;
    rep.setBounds (0, 0, thumbW, thumbH);
    rep.followPlayhead (seq);

    seq.isPlaying = 0;
    EXPECT_TRUE (rep.followPlayhead (seq));
    EXPECT_FALSE (rep.playing);
    EXPECT_FALSE (rep.followPlayhead (seq));
    EXPECT_FALSE (rep.followPlayhead (seq));

    const auto img = snapshot (rep);
    for (int x = 0; x < thumbW; ++x)
        ASSERT_EQ (img.getPixelAt (x, thumbH / 2).getAlpha(), 0) << x;
}

TEST (PatternThumbnail, HoverDrawsTheOutline)
{
    SeqRep rep;
    rep.setBounds (0, 0, thumbW, thumbH);
    rep.mouseEnter (mouseAt (rep, 10, 10));
    EXPECT_TRUE (rep.hover);
    auto img = snapshot (rep);
    EXPECT_GT (img.getPixelAt (thumbW / 2, 0).getAlpha(), 0);
    EXPECT_EQ (img.getPixelAt (thumbW / 2, thumbH / 2).getAlpha(), 0);

    rep.mouseExit (mouseAt (rep, -1, -1));
    img = snapshot (rep);
    EXPECT_EQ (img.getPixelAt (thumbW / 2, 0).getAlpha(), 0);
}

TEST (PatternThumbnail, ReleaseInsideOrOnTheFarEdgesOpensTheEditor)
{
    struct Case { float x, y; bool opens; };
    const Case cases[] = {
        { 10.0f, 10.0f, true },
        { (float) thumbW, 20.0f, true },          // right edge
        { 20.0f, (float) thumbH, true },          // bottom edge
        { (float) thumbW + 1.0f, 20.0f, false },
        { -1.0f, 20.0f, false },
        { 20.0f, (float) thumbH + 1.0f, false },
    };
    for (const auto& c : cases)
    {
        SeqRep rep;
        ClickCounter counter;
        rep.delegate = &counter;
        rep.setBounds (0, 0, thumbW, thumbH);
        rep.mouseDown (mouseAt (rep, 5, 5));
        rep.mouseUp (mouseAt (rep, c.x, c.y));
        EXPECT_EQ (counter.clicks, c.opens ? 1 : 0) << c.x << ", " << c.y;
    }

    SeqRep orphan; // no delegate: nothing to call, no crash
    orphan.setBounds (0, 0, thumbW, thumbH);
    orphan.mouseUp (mouseAt (orphan, 5, 5));
}
