// The slot voice: start positions per sync mode, the look-ahead, Delay and onset correction, fades,
// resume, the slot filter, peaks, the free clock while the host is stopped, tempo changes,
// silencing, and untrusted values that must neither index outside a table nor keep a slot alive.
#include "SlotSynthFixtures.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <map>
#include <utility>

using namespace slot_fixtures;

namespace
{
constexpr double rate = 48000.0;
constexpr double spb = 24000.0;            // samples per beat at 120 bpm and 48 kHz
constexpr double half = 0.5 / spb;         // half a sample in beats: keeps positions off sample edges
const double notANumber = std::numeric_limits<double>::quiet_NaN();
const float notANumberF = std::numeric_limits<float>::quiet_NaN();

juce::MidiBuffer midiOf (std::initializer_list<std::pair<juce::MidiMessage, int>> events)
{
    juce::MidiBuffer m;
    for (const auto& e : events)
        m.addEvent (e.first, e.second);
    return m;
}

// Renders blocks of `blockSize` with the host advancing (when playing) from ppq, for n samples;
// the first block carries `first`.
void play (Rig& rig, int n, double& ppq, bool playing, double bpm = 120.0, const juce::MidiBuffer& first = {},
           int blockSize = 512)
{
    bool isFirst = true;
    while (n > 0)
    {
        const int b = std::min (n, blockSize);
        rig.block (b, isFirst ? first : juce::MidiBuffer(), ppq, bpm, playing);
        isFirst = false;
        if (playing)
            ppq += b * bpm / 60.0 / rate;
        n -= b;
    }
}

std::vector<juce::int64> hitSamples (const Rig& rig, int slot)
{
    std::vector<juce::int64> r;
    for (const auto& h : rig.recorder.forSlot (slot))
        r.push_back (h.sample);
    return r;
}
} // namespace

//==============================================================================
TEST (ShakerVoice, StartPositionTable)
{
    struct Case { double p; int length; int mode; double alignment; double expected; };
    const Case cases[] = {
        { 5.3, 4, 1, 5.3, 0.3 },       // beat 0 on host beat 5
        { 5.7, 4, 1, 5.7, 3.7 },       // beat 0 on host beat 6
        { 5.3, 4, 2, 5.3, 1.3 },
        { 5.3, 4, 0, 5.3, 0.0 },
        { 5.3, 4, 7, 5.3, 1.3 },       // unknown modes follow the timeline
        { -1.5, 4, 2, -1.5, 2.5 },     // before the host's zero
        { 9.3, 4, 1, 5.7, 3.3 },       // later blocks keep the alignment of the start
        { 2.5, 4, 1, 2.5, 3.5 },       // halves round away from zero
        { 7.0, 3, 2, 7.0, 1.0 },
        { 1.0e15 + 0.5, 4, 2, 0.0, 0.5 },
        { notANumber, 4, 2, 0.0, 0.0 },
        { 5.3, 4, 1, notANumber, 1.3 },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (testing::Message() << "p " << c.p << " length " << c.length << " mode " << c.mode);
        const double s = ShakerVoice::slotStartPosition (c.p, c.length, c.mode, c.alignment);
        EXPECT_NEAR (s, c.expected, 1.0e-9);
        EXPECT_GE (s, 0.0);
        EXPECT_LT (s, (double) c.length);
    }

    // Lengths outside 1..16 are held to them.
    EXPECT_LT (ShakerVoice::slotStartPosition (40.5, 100, 2, 0.0), 16.0);
    EXPECT_EQ (ShakerVoice::slotStartPosition (3.5, 0, 2, 0.0), 0.5);
}

TEST (ShakerVoice, StartPositionsAreExactNearWholePatternsAndFarFromTheStart)
{
    // Remainders that lie a rounding error from a whole pattern, or come from positions so far out
    // that a quotient no longer fits a double's mantissa, are still the exact remainder.
    struct Case { double p; int length; int mode; double alignment; double expected; };
    const Case cases[] = {
        { 8.0 - 0x1p-50, 4, 2, 0.0, 4.0 - 0x1p-50 },
        { 12.0 - 0x1p-49, 3, 2, 0.0, 3.0 - 0x1p-49 },
        { 3.0 * 0x1p40 - 0x1p-11, 3, 2, 0.0, 3.0 - 0x1p-11 },
        { -(4.0 - 0x1p-50), 4, 2, 0.0, 0x1p-50 },
        { 0x1p52 + 3.0, 16, 2, 0.0, 3.0 },
        { 0x1p53 + 10.0, 7, 2, 0.0, std::fmod (0x1p53 + 10.0, 7.0) },
        { 1.0e9 + 2.25, 5, 1, 1.0e9 + 0.5, 1.25 },   // beat 0 on host beat 1e9 + 1
        { 33.0, 16, 1, 1.0, 0.0 },                    // exactly on the pattern start
        { 35.0, 6, 2, 0.0, 5.0 },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (testing::Message() << "p " << c.p << " length " << c.length << " mode " << c.mode);
        EXPECT_EQ (ShakerVoice::slotStartPosition (c.p, c.length, c.mode, c.alignment), c.expected);
    }
}

TEST (ShakerVoice, LookAheadInSamples)
{
    EXPECT_EQ (ShakerVoice::lookAheadSamples (44100.0), 8101);
    EXPECT_EQ (ShakerVoice::lookAheadSamples (48000.0), 8817);
    EXPECT_EQ (ShakerVoice::lookAheadSamples (96000.0), 17635);
    EXPECT_EQ (ShakerVoice::lookAheadSamples (0.0), 0);
    EXPECT_EQ (ShakerVoice::lookAheadSamples (notANumber), 0);
}

TEST (ShakerVoice, SyncModesStartThePatternWhereTheHostIs)
{
    // Each event lies 6000.5 samples after the start position of its case, so the first hit must
    // be at sample 6000 of the run exactly.
    struct Case { int mode; double ppq; bool playing; double event; };
    const Case cases[] = {
        { 1, 5.25, true, 0.5 + half },     // starts at 0.25
        { 1, 5.75, true, 0.0 + half },     // starts at 3.75; beat 0 falls on host beat 6
        { 2, 5.25, true, 1.5 + half },     // starts at 1.25
        { 0, 5.25, true, 0.25 + half },    // starts at 0
        { 2, -1.5, true, 2.75 + half },    // starts at 2.5
        { 2, 5.25, false, 1.5 + half },    // a stopped host still gives the start
        { 1, 5.75, false, 0.0 + half },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (testing::Message() << "mode " << c.mode << " ppq " << c.ppq << " playing " << c.playing);
        Rig rig (rate);
        rig.setPattern (0, 4, c.mode, { c.event });
        double ppq = c.ppq;
        play (rig, 20000, ppq, c.playing, 120.0, midiOf ({ { Rig::noteOn (60), 0 } }));

        const auto hits = hitSamples (rig, 0);
        ASSERT_EQ (hits.size(), 1u);
        EXPECT_EQ (hits[0], 6000);
    }
}

TEST (ShakerVoice, ANoteInsideABlockStartsAtItsOwnSample)
{
    for (bool split : { false, true })
    {
        SCOPED_TRACE (split ? "rendered in sub-blocks" : "rendered whole");

        // Free slot: the event at 0 sounds at the note itself. Timeline slot: the host position
        // at the note's sample counts, not the one at the block start.
        Rig rig (rate);
        rig.setPattern (0, 4, 0, { 0.0 });
        rig.setPattern (1, 4, 2, { 1.5 + half });

        const auto midi = midiOf ({ { Rig::noteOn (60), 300 }, { Rig::noteOn (61), 300 } });
        rig.out.setSize (2, 512);
        rig.out.clear();
        rig->setHostPosition (1.0, 120.0, true);
        if (split)
        {
            rig->renderBlock (rig.out, 0, 100, midi);
            rig->renderBlock (rig.out, 100, 250, midi);
            rig->renderBlock (rig.out, 350, 162, midi);
        }
        else
        {
            rig->renderBlock (rig.out, 0, 512, midi);
        }

        double ppq = 1.0 + 512.0 / spb;
        play (rig, 30000, ppq, true);

        EXPECT_EQ (hitSamples (rig, 0), std::vector<juce::int64> { 300 });
        // (1.5 + half - (1 + 300 / 24000)) beats = 11700.5 samples after the note.
        EXPECT_EQ (hitSamples (rig, 1), std::vector<juce::int64> { 300 + 11700 });
    }
}

//==============================================================================
TEST (ShakerVoice, DelayMovesEveryHit)
{
    struct Case { float delay; int offset; };
    const Case cases[] = { { 0.5f, 0 }, { 0.0f, -2400 }, { 1.0f, 2400 }, { 0.25f, -1200 }, { 0.75f, 1200 } };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (testing::Message() << "delay " << c.delay);
        Rig rig (rate);
        rig.setPattern (0, 4, 0, { 0.0, 1.0 + half });
        rig->setSlotParameters (0, 0.0f, 0.05f, 0.5f, 1.0f, c.delay);
        double ppq = 0.0;
        play (rig, 30000, ppq, false, 120.0, midiOf ({ { Rig::noteOn (60), 0 } }));

        const auto hits = rig.recorder.forSlot (0);
        ASSERT_EQ (hits.size(), 2u);

        // The event at the very start has no look-ahead to absorb an earlier Delay: it starts at
        // once, that far into its sample.
        EXPECT_EQ (hits[0].sample, c.offset);
        EXPECT_EQ (hits[0].offset, c.offset < 0 ? c.offset : c.offset % 512);

        // Later events are absorbed by the look-ahead.
        EXPECT_EQ (hits[1].sample, 24000 + c.offset);
        EXPECT_GE (hits[1].offset, 0);
    }
}

TEST (ShakerVoice, OnsetCorrectionStartsHitsEarlyAndInsideWhenBeyondTheLookAhead)
{
    // At 44.1 kHz and pitch 1 an onset of n frames starts the hit n samples early.
    {
        Rig rig (44100.0, { { "Onset", flat (2000), 441 } });
        rig.setPattern (0, 4, 0, { 1.0 + 0.5 / 22050.0 });
        double ppq = 0.0;
        play (rig, 30000, ppq, false, 120.0, midiOf ({ { Rig::noteOn (60), 0 } }));
        EXPECT_EQ (hitSamples (rig, 0), std::vector<juce::int64> { 22050 - 441 });
    }

    // An onset longer than the look-ahead (8101 samples): the hit cannot start early enough, so
    // it starts at once, inside its sample, as far in as it should already have played.
    {
        Rig rig (44100.0, { { "Late", flat (20100), 20000 } });
        rig.setPattern (0, 4, 0, { 1.0 + 0.5 / 22050.0 });
        double ppq = 0.0;
        play (rig, 30000, ppq, false, 120.0, midiOf ({ { Rig::noteOn (60), 0 } }));

        const auto hits = rig.recorder.forSlot (0);
        ASSERT_EQ (hits.size(), 1u);
        EXPECT_EQ (hits[0].sample, 22050 - 20000);
        EXPECT_LT (hits[0].offset, 0);
    }

    // At 48 kHz the onset is scaled to the rate: 20000 frames at 44.1 kHz are 21768.7 samples.
    {
        Rig rig (rate, { { "Late", flat (20100), 20000 } });
        rig.setPattern (0, 4, 0, { 1.0 + half });
        double ppq = 0.0;
        play (rig, 30000, ppq, false, 120.0, midiOf ({ { Rig::noteOn (60), 0 } }));
        EXPECT_EQ (hitSamples (rig, 0), std::vector<juce::int64> { 24000 - 21768 });
    }
}

//==============================================================================
TEST (ShakerVoice, FadeInLimits)
{
    // The send is filtered before the fade is applied, so the ratio of two sends with and without
    // fade-in is the applied gain itself: the square of the level.
    struct Run
    {
        std::vector<float> sends;
        std::vector<double> levels;   // after each block of 512
    };

    auto render = [] (float fadeIn)
    {
        Run r;
        Rig rig (rate, { { "Long", flat (60000), 0 } });
        rig.setPattern (0, 4, 0, { 0.0 });
        rig.sampler (0).noteReverbSend[0] = 1.0f;
        rig->setSlotParameters (0, fadeIn, 0.05f, 0.5f, 1.0f, 0.5f);

        for (int b = 0; b < 100; ++b)
        {
            rig.block (512, b == 0 ? midiOf ({ { Rig::noteOn (60), 0 } }) : juce::MidiBuffer());
            r.sends.insert (r.sends.end(), rig.sendL.begin(), rig.sendL.end());
            r.levels.push_back (rig.voice (0).getFadeLevel());
        }
        return r;
    };

    const auto flatRun = render (0.0f);
    const auto faded = render (1.0f);

    // Fade In 0: full level from the first sample.
    EXPECT_EQ (flatRun.levels.front(), 1.0);
    EXPECT_NE (flatRun.sends[0], 0.0f);

    // Fade In 1: one second to full level, the gain rising as the square of the level.
    EXPECT_NEAR (faded.levels[0], 512.0 / rate, 1.0e-9);
    EXPECT_NEAR (faded.levels[92], 93.0 * 512.0 / rate, 1.0e-9);
    EXPECT_EQ (faded.levels[94], 1.0);
    for (size_t i : { (size_t) 0, (size_t) 1, (size_t) 100, (size_t) 12345, (size_t) 40000 })
    {
        const auto g = (float) ((double) (i + 1) / rate);
        EXPECT_NEAR (faded.sends[i], flatRun.sends[i] * g * g, std::abs (flatRun.sends[i]) * 1.0e-5 + 1.0e-12) << "sample " << i;
    }
    EXPECT_EQ (faded.sends[50000], flatRun.sends[50000]);
}

TEST (ShakerVoice, FadeOutLimits)
{
    // Fade-out times (seconds) and after how many samples of fading (the note-off's own sample
    // being the first) the slot still runs and has ended.
    struct Case { float fadeOut; int runningAfter; int endedAfter; };
    const Case cases[] = {
        { 0.0f, 0, 1 },          // ends at the note-off's own sample
        { notANumberF, 0, 1 },          // not a number: no fade, and no slot left running
        { -3.0f, 0, 1 },
        { 0.5f, 23999, 24001 },
        { 1.0f, 47999, 48001 },
        { 7.0f, 47999, 48001 },  // held to the parameter's range of one second
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (testing::Message() << "fade out " << c.fadeOut);
        Rig rig (rate, { { "Long", flat (60000), 0 } });
        rig.setPattern (0, 4, 0, { 0.0, 0.5, 1.0, 1.5, 2.0, 2.5, 3.0, 3.5 });
        rig->setSlotParameters (0, 0.0f, c.fadeOut, 0.5f, 1.0f, 0.5f);
        rig.block (512, midiOf ({ { Rig::noteOn (60), 0 } }));
        auto& v = rig.voice (0);

        if (c.runningAfter == 0)
        {
            rig.block (512, midiOf ({ { Rig::noteOff (60), 100 } }));

            // Nothing of the slot after the note-off's sample.
            EXPECT_NE (rig.out.getSample (0, 99), 0.0f);
            for (int i = 101; i < 512; ++i)
                ASSERT_EQ (rig.out.getSample (0, i), 0.0f) << i;
        }
        else
        {
            rig.block (1, midiOf ({ { Rig::noteOff (60), 0 } }));
            rig.run (c.runningAfter - 1);
            EXPECT_TRUE (v.isSlotRunning());
            EXPECT_EQ (v.getFadeState(), 2);
            EXPECT_GT (v.getFadeLevel(), 0.0);
            rig.run (c.endedAfter - c.runningAfter);
        }

        EXPECT_FALSE (v.isSlotRunning());
        EXPECT_EQ (v.getFadeState(), 0);
        EXPECT_EQ (rig.sampler (0).getNumVoicesInUse(), 0);
        EXPECT_FALSE (v.isVoiceActive());
        EXPECT_EQ (rig.sequencer (0).isPlaying.load(), 0);
    }
}

TEST (ShakerVoice, NoteOffDuringTheFadeInFadesFromTheLevelReached)
{
    Rig rig (rate);
    rig.setPattern (0, 4, 0, { 0.0 });
    rig->setSlotParameters (0, 1.0f, 1.0f, 0.5f, 1.0f, 0.5f);
    rig.block (12000, midiOf ({ { Rig::noteOn (60), 0 } }));
    EXPECT_NEAR (rig.voice (0).getFadeLevel(), 0.25, 1.0e-9);

    rig.block (1, midiOf ({ { Rig::noteOff (60), 0 } }));
    EXPECT_NEAR (rig.voice (0).getFadeLevel(), 0.25 - 1.0 / rate, 1.0e-9);
    EXPECT_EQ (rig.voice (0).getFadeState(), 2);
}

TEST (ShakerVoice, ResumeDuringTheFadeOutContinuesThePattern)
{
    Rig rig (rate);
    rig.setPattern (0, 4, 0, { 0.0 + half, 1.0 + half, 2.0 + half, 3.0 + half });
    rig->setSlotParameters (0, 0.0f, 1.0f, 0.5f, 1.0f, 0.5f);

    rig.block (512, midiOf ({ { Rig::noteOn (60), 0 } }));
    rig.run (30000 - 512);
    rig.block (512, midiOf ({ { Rig::noteOff (60), 0 } }));
    rig.run (12000 - 512);

    auto& v = rig.voice (0);
    const double level = v.getFadeLevel();
    EXPECT_NEAR (level, 1.0 - 12000.0 / rate, 1.0e-9);
    EXPECT_EQ (rig.sequencer (0).isPlaying.load(), 0);

    // Another octave of the same slot resumes it: the fade rises again from where it is (Fade In
    // 1 s now) and the pattern goes on where it was, without a restart.
    rig->setSlotParameters (0, 1.0f, 1.0f, 0.5f, 1.0f, 0.5f);
    rig.block (1, midiOf ({ { Rig::noteOn (72), 0 } }));
    EXPECT_EQ (v.getFadeState(), 1);
    EXPECT_NEAR (v.getFadeLevel(), level + 1.0 / rate, 1.0e-9);
    EXPECT_EQ (rig.sequencer (0).isPlaying.load(), 1);
    EXPECT_EQ (v.getCurrentlyPlayingNote(), 72);

    rig.run (100000 - 42001);
    EXPECT_EQ (hitSamples (rig, 0), (std::vector<juce::int64> { 0, 24000, 48000, 72000, 96000 }));
}

//==============================================================================
TEST (ShakerVoice, LowPassCoefficientsAndDenormalFlush)
{
    for (float f : { 0.0f, 0.3f, 1.0f })
    {
        for (double r : { 44100.0, 96000.0 })
        {
            const auto b = ShakerVoice::makeLowPass (f, r);
            const double fc = (double) (500.0f + 21500.0f * f * f);
            const double c = 1.0 / std::tan (juce::MathConstants<double>::pi * fc / r);
            const double a = 1.0 / (1.0 + c * 1.4285714285714286 + c * c);
            EXPECT_EQ (b.b0, (float) a);
            EXPECT_EQ (b.b1, (float) (2.0 * a));
            EXPECT_EQ (b.b2, (float) a);
            EXPECT_EQ (b.a1, (float) (2.0 * a * (1.0 - c * c)));
            EXPECT_EQ (b.a2, (float) (a * (1.0 - c * 1.4285714285714286 + c * c)));
        }
    }

    // Unity gain at DC, and tiny outputs become exact zeros.
    auto b = ShakerVoice::makeLowPass (0.2f, 44100.0);
    float y = 0.0f;
    for (int i = 0; i < 20000; ++i)
        y = b.process (1.0f);
    EXPECT_NEAR (y, 1.0f, 1.0e-4f);

    auto quiet = ShakerVoice::makeLowPass (1.0f, 44100.0);
    EXPECT_EQ (quiet.process (1.0e-9f), 0.0f);

    // A filter value that is not a number acts as fully open, never as a broken filter.
    const auto open = ShakerVoice::makeLowPass (notANumberF, 44100.0);
    EXPECT_EQ (open.b0, ShakerVoice::makeLowPass (1.0f, 44100.0).b0);
}

TEST (ShakerVoice, TheSlotFilterFollowsItsValueAndTheRateFromChunkToChunk)
{
    Rig rig (rate, { { "Long", flat (60000), 0 } });
    rig.setPattern (0, 4, 0, { 0.0 });
    rig.block (64, midiOf ({ { Rig::noteOn (60), 0 } }));

    // The same value twice, a change, a value that is not a number, then new rates: every chunk
    // filters with the design of what holds in it.
    struct Step { float filter; double rate; };
    const Step steps[] = { { 0.2f, rate }, { 0.2f, rate }, { 0.9f, rate }, { notANumberF, rate },
                           { 0.3f, rate }, { 0.3f, 44100.0 }, { 0.3f, 96000.0 }, { 0.0f, 96000.0 } };
    double current = rate;

    for (const auto& step : steps)
    {
        SCOPED_TRACE (testing::Message() << "filter " << step.filter << " rate " << step.rate);
        juce::MidiBuffer midi;
        if (step.rate != current)
        {
            rig->prepare (step.rate);
            current = step.rate;
            midi = midiOf ({ { Rig::noteOn (60), 0 } });
        }

        rig.sampler (0).filter = step.filter;
        rig.block (32, midi);

        ASSERT_TRUE (rig.voice (0).isSlotRunning());
        const auto expected = ShakerVoice::makeLowPass (step.filter, step.rate);
        for (const auto& f : rig.voice (0).filters)
        {
            EXPECT_EQ (f.b0, expected.b0);
            EXPECT_EQ (f.b1, expected.b1);
            EXPECT_EQ (f.b2, expected.b2);
            EXPECT_EQ (f.a1, expected.a1);
            EXPECT_EQ (f.a2, expected.a2);
        }
    }
}

TEST (ShakerVoice, HitsWaitingOutOfOrderStartAtTheirOwnSamples)
{
    // The second event's sample has a long onset, so its hit is due 4310 samples before the
    // first's: whatever the block size, each starts at its own sample.
    for (int blockSize : { 5, 32, 333, 4096 })
    {
        SCOPED_TRACE (testing::Message() << "blocks of " << blockSize);
        Rig rig (44100.0, { { "Plain", flat (64), 0, 1 }, { "Early", flat (6000), 4410, 2 } });
        rig.setPattern (0, 4, 0, {});
        {
            auto& q = rig.sequencer (0);
            ZQSequencer::EventData d;
            d.note = 1;
            ASSERT_TRUE (q.insertEvent (1, d, (float) (0.5 / 22050.0)).has_value());
            d.note = 2;
            ASSERT_TRUE (q.insertEvent (1, d, (float) (100.5 / 22050.0)).has_value());
        }

        double ppq = 0.0;
        play (rig, 30000, ppq, false, 120.0, midiOf ({ { Rig::noteOn (60), 0 } }), blockSize);

        const auto hits = rig.recorder.forSlot (0);
        ASSERT_EQ (hits.size(), 2u);
        EXPECT_EQ (hits[0].note, 2);
        EXPECT_EQ (hits[0].sample, 22050 + 100 - 4410);
        EXPECT_EQ (hits[1].note, 1);
        EXPECT_EQ (hits[1].sample, 22050);
    }
}

TEST (ShakerVoice, ASlotThatEndsAddsNothingAfterItsLastSample)
{
    Rig rig (rate, { { "Long", flat (60000), 0 } });
    rig.setPattern (0, 4, 0, { 0.0 });
    rig.sampler (0).noteReverbSend[0] = 1.0f;
    rig->setSlotParameters (0, 0.0f, 0.0f, 0.5f, 1.0f, 0.5f);
    rig.block (512, midiOf ({ { Rig::noteOn (60), 0 } }));
    rig.block (512, midiOf ({ { Rig::noteOff (60), 200 } }));

    // The samples before the end carry the slot's signal and its send; from the end on, nothing.
    EXPECT_NE (rig.out.getSample (0, 199), 0.0f);
    EXPECT_NE (rig.sendL[199], 0.0f);
    for (int i = 201; i < 512; ++i)
    {
        ASSERT_EQ (rig.out.getSample (0, i), 0.0f) << i;
        ASSERT_EQ (rig.out.getSample (1, i), 0.0f) << i;
        ASSERT_EQ (rig.sendL[(size_t) i], 0.0f) << i;
        ASSERT_EQ (rig.sendR[(size_t) i], 0.0f) << i;
    }
}

TEST (ShakerVoice, PeaksIncludeTheSlotsRenderedBefore)
{
    Rig rig (rate, { { "Long", flat (60000), 0 } });
    rig.setPattern (0, 4, 0, { 0.0 });
    rig.setPattern (1, 4, 0, {});
    rig->setSlotParameters (0, 0.0f, 0.05f, 0.5f, 1.0f, 0.5f);
    rig.block (2048, midiOf ({ { Rig::noteOn (60), 0 }, { Rig::noteOn (61), 0 } }));

    float loudest = 0.0f;
    for (int i = 0; i < 2048; ++i)
        loudest = std::max (loudest, std::abs (rig.out.getSample (0, i)));

    ASSERT_GT (loudest, 0.0f);
    const auto p0 = rig->takeSlotPeak (0);
    const auto p1 = rig->takeSlotPeak (1);
    EXPECT_EQ (p0.left, loudest);
    EXPECT_EQ (p1.left, loudest);    // slot 1 is silent but sees slot 0's signal in the buffer
    EXPECT_EQ (rig->takeSlotPeak (0).left, 0.0f);
    EXPECT_EQ (rig->takeSlotPeak (2).left, 0.0f);
}

//==============================================================================
TEST (ShakerVoice, AStoppedHostLeavesTheSlotRunningAtItsLastTempo)
{
    // A quarter sample at 120 bpm, half a sample at 60: off the sample edges at both tempi.
    const double q = 0.25 / spb;

    for (int mode : { 0, 2 })
    {
        SCOPED_TRACE (testing::Message() << "mode " << mode);
        Rig rig (rate);
        rig.setPattern (0, 4, mode, { 0.0 + q, 1.0 + q, 2.0 + q, 3.0 + q });

        // Started while stopped at 120 bpm; the host's tempo changes while it is stopped do not
        // reach the slot.
        double ppq = 0.0;
        play (rig, 60000, ppq, false, 120.0, midiOf ({ { Rig::noteOn (60), 0 } }));
        play (rig, 40000, ppq, false, 60.0);
        EXPECT_EQ (hitSamples (rig, 0), (std::vector<juce::int64> { 0, 24000, 48000, 72000, 96000 }));
        EXPECT_EQ (rig.sequencer (0).bpm.load(), 120.0f);

        // Playback starts at 60 bpm from host position 10.5. A timeline slot takes the host
        // position: pattern position 2.5, the next event half a beat on, 24000 samples at 60 bpm.
        // A free slot goes on from where it is (4 1/6 beats at sample 100000) at the host's tempo:
        // 5/6 of a beat to its next event, 40000 samples.
        rig.recorder.hits.clear();
        ppq = 10.5;
        play (rig, 100000, ppq, true, 60.0);
        const auto hits = hitSamples (rig, 0);
        ASSERT_FALSE (hits.empty());
        EXPECT_EQ (rig.sequencer (0).bpm.load(), 60.0f);
        EXPECT_EQ (hits[0], mode == 2 ? 100000 + 24000 : 100000 + 40000);
        for (size_t i = 1; i < hits.size(); ++i)
            EXPECT_EQ (hits[i] - hits[i - 1], 48000);
    }
}

TEST (ShakerVoice, ATempoChangeStretchesTheWindowsWithoutGapOrOverlap)
{
    for (double next : { 150.0, 90.0 })
    {
        SCOPED_TRACE (testing::Message() << "to " << next << " bpm");
        Rig rig (rate);
        std::vector<double> positions;
        for (int i = 0; i < 64; ++i)
            positions.push_back (i / 16.0 + half);
        rig.setPattern (0, 4, 2, positions);

        auto& q = rig.sequencer (0);
        double ppq = 0.0;
        double previousEnd = 0.0;
        double bpm = 120.0;

        for (int b = 0; b < 400; ++b)
        {
            if (b == 150)
                bpm = next;
            rig.block (512, b == 0 ? midiOf ({ { Rig::noteOn (60), 0 } }) : juce::MidiBuffer(), ppq, bpm, true);
            ppq += 512 * bpm / 60.0 / rate;

            // Windows join exactly (an empty one after the fall included), up to whole pattern
            // lengths taken off at the wrap.
            const double start = q.windowStart.load();
            if (b > 0)
            {
                EXPECT_EQ (std::fmod (start - previousEnd + 64.0, 4.0), 0.0) << "block " << b;
            }
            EXPECT_GE (q.windowEnd.load(), start);
            previousEnd = q.windowEnd.load();
        }

        // Every event once per cycle passed: 400 blocks of 512 samples.
        std::map<int, int> perEvent;
        for (const auto& h : rig.recorder.forSlot (0))
            ++perEvent[Rig::eventOf (h)];
        ASSERT_EQ (perEvent.size(), 64u);
        int least = 1 << 30, most = 0;
        for (const auto& e : perEvent)
        {
            least = std::min (least, e.second);
            most = std::max (most, e.second);
        }
        EXPECT_LE (most - least, 1);

        // The slot follows the host at the new tempo: the position scheduled to is the host
        // position plus the look-ahead.
        const double bps = bpm / 60.0 / rate;
        const double expected = std::fmod (ppq + 8817.0 * bps, 4.0);
        EXPECT_NEAR (q.beatPosition.load(), expected, 2.0 * bps);
        EXPECT_EQ (q.bpm.load(), (float) next);
    }
}

TEST (ShakerVoice, SilencingDropsTheSoundButNotThePattern)
{
    Rig rig (rate, { { "Long", flat (20000), 0 } });
    rig.setPattern (0, 4, 0, { 0.0 + half, 1.0 + half, 2.0 + half, 3.0 + half });
    rig.block (512, midiOf ({ { Rig::noteOn (60), 0 } }));
    rig.run (5000 - 512);
    EXPECT_EQ (rig.sampler (0).getNumVoicesInUse(), 1);

    // The slot loader's request: the sounding hit stops at the next render call, the slot runs on
    // and every later event still sounds once, on time.
    rig->requestSlotSilence (0);
    rig.block (512);
    EXPECT_EQ (rig.sampler (0).getNumVoicesInUse(), 0);
    EXPECT_EQ (rig.out.getSample (0, 511), 0.0f);
    EXPECT_TRUE (rig.voice (0).isSlotRunning());

    rig.run (100000 - 5512);
    EXPECT_EQ (hitSamples (rig, 0), (std::vector<juce::int64> { 0, 24000, 48000, 72000, 96000 }));
}

//==============================================================================
TEST (ShakerVoice, UntrustedHostValuesKeepTheLastValidTempo)
{
    Rig rig (rate);
    rig.setPattern (0, 4, 2, { 0.0 + half, 1.0 + half, 2.0 + half, 3.0 + half });
    auto& q = rig.sequencer (0);
    double ppq = 0.0;
    play (rig, 1024, ppq, true, 120.0, midiOf ({ { Rig::noteOn (60), 0 } }));

    for (double bad : { notANumber, 0.0, -90.0, std::numeric_limits<double>::infinity() })
    {
        rig.block (512, {}, ppq, bad, true);
        ppq += 512.0 / spb;
        EXPECT_EQ (q.bpm.load(), 120.0f) << bad;
    }

    rig.block (512, {}, ppq, 1.0e9, true);
    EXPECT_EQ (q.bpm.load(), 1000.0f);
    rig.block (512, {}, ppq, 120.0, true);

    // A host position that is not a number: the slot runs on by its own clock.
    rig.recorder.hits.clear();
    for (int b = 0; b < 200; ++b)
        rig.block (512, {}, notANumber, 120.0, true);
    const auto hits = hitSamples (rig, 0);
    ASSERT_GE (hits.size(), 3u);
    for (size_t i = 1; i < hits.size(); ++i)
        EXPECT_EQ (hits[i] - hits[i - 1], 24000);

    // Positions far out and back again.
    rig.block (512, {}, 1.0e300, 120.0, true);
    rig.block (512, {}, -1.0e300, 120.0, true);
    rig.block (512, {}, 3.0, 120.0, true);
    EXPECT_TRUE (rig.voice (0).isSlotRunning());
    EXPECT_GE (q.beatPosition.load(), 0.0);
    EXPECT_LT (q.beatPosition.load(), 4.0);
}

TEST (ShakerVoice, UntrustedSlotValuesNeitherIndexOutsideNorKeepASlotAlive)
{
    Rig rig (rate);
    rig.setPattern (0, 4, 0, { 0.0 + half, 1.0 + half });
    rig.setPattern (1, 4, 0, { 0.0 + half });

    // An instrument index and parameter copies that no valid state holds.
    rig.sequencer (0).viewState.instrument.store (99);
    rig.sequencer (1).viewState.instrument.store (-5);
    rig->setSlotParameters (0, notANumberF, notANumberF, notANumberF, notANumberF, notANumberF);
    rig->setSlotParameters (1, -1.0f, std::numeric_limits<float>::infinity(), 1.0e30f, -1.0e30f, 1.0e30f);
    rig.sampler (0).gain = notANumberF;
    rig.sampler (0).filter = notANumberF;
    rig.sampler (1).gain = std::numeric_limits<float>::infinity();

    rig.block (512, midiOf ({ { Rig::noteOn (60), 0 }, { Rig::noteOn (61), 0 } }));
    rig.run (30000);

    for (int s : { 0, 1 })
    {
        const auto hits = rig.recorder.forSlot (s);
        ASSERT_FALSE (hits.empty()) << s;
        for (const auto& h : hits)
        {
            EXPECT_TRUE (std::isfinite (h.pitch));
            EXPECT_TRUE (std::isfinite (h.duration));
            EXPECT_GE (h.velocity, 1);
            EXPECT_LE (h.velocity, 127);
        }
    }

    for (int i = 0; i < rig.out.getNumSamples(); ++i)
        ASSERT_TRUE (std::isfinite (rig.out.getSample (0, i)) && std::isfinite (rig.out.getSample (1, i)));

    // Both end after their note-off, whatever their fade times said.
    rig.block (512, midiOf ({ { Rig::noteOff (60), 0 }, { Rig::noteOff (61), 0 } }));
    rig.run (48000 + 512);
    EXPECT_FALSE (rig.voice (0).isSlotRunning());
    EXPECT_FALSE (rig.voice (1).isSlotRunning());
}

TEST (ShakerVoice, EventsWithoutASampleTriggerNothingAndTheRestStillSound)
{
    Rig rig (rate);
    auto& q = rig.sequencer (0);
    rig.setPattern (0, 4, 0, { 0.0 + half, 1.0 + half, 2.0 + half });

    // A note no instrument uses, and velocities beyond the range, among playable events.
    {
        auto lock = q.lockForEditing();
        ZQSequencer::EventData d;
        d.note = 9;
        d.gain = 0.5f;
        ASSERT_TRUE (q.insertEvent (0, d, 0.75f).has_value());
        d.note = 1;
        d.velocity = 5000.0f;
        d.gain = Rig::gainOf (3);
        ASSERT_TRUE (q.insertEvent (3, d, 0.0f).has_value());
        d.velocity = -20.0f;
        d.gain = Rig::gainOf (4);
        ASSERT_TRUE (q.insertEvent (3, d, 0.5f).has_value());
    }

    double ppq = 0.0;
    play (rig, 96000, ppq, false, 120.0, midiOf ({ { Rig::noteOn (60), 0 } }));

    const auto hits = rig.recorder.forSlot (0);
    ASSERT_EQ (hits.size(), 5u);
    std::vector<int> events;
    for (const auto& h : hits)
    {
        EXPECT_EQ (h.note, 1);
        events.push_back (Rig::eventOf (h));
        if (Rig::eventOf (h) == 3)
        {
            EXPECT_EQ (h.velocity, 127);
        }
        if (Rig::eventOf (h) == 4)
        {
            EXPECT_EQ (h.velocity, 1);
        }
    }
    EXPECT_EQ (events, (std::vector<int> { 0, 1, 2, 3, 4 }));
}

TEST (ShakerVoice, ALongBlockIsRenderedInSamplerChunks)
{
    Rig rig (rate);
    std::vector<double> positions;
    for (int i = 0; i < 16; ++i)
        positions.push_back (i / 4.0 + half);
    rig.setPattern (0, 4, 0, positions);

    // 40000 samples in one call: more than the sampler's scratch buffers hold.
    rig.block (40000, midiOf ({ { Rig::noteOn (60), 0 } }));
    for (int at : { 6010, 18010, 36010 })
        EXPECT_NE (rig.out.getSample (0, at), 0.0f) << at;
    rig.block (40000);
    const auto hits = hitSamples (rig, 0);
    ASSERT_EQ (hits.size(), 14u);
    for (size_t i = 0; i < hits.size(); ++i)
        EXPECT_EQ (hits[i], (juce::int64) i * 6000);
}

//==============================================================================
namespace
{
// A voice that plays nothing: with it in the synthesiser, the slots render one by one through the
// framework instead of side by side.
class IdleVoice : public juce::SynthesiserVoice
{
public:
    bool canPlaySound (juce::SynthesiserSound*) override { return false; }
    void startNote (int, float, juce::SynthesiserSound*, int) override {}
    void stopNote (float, bool) override {}
    void pitchWheelMoved (int) override {}
    void controllerMoved (int, int) override {}
    void renderNextBlock (juce::AudioBuffer<float>&, int, int) override {}
    using juce::SynthesiserVoice::renderNextBlock;
};

// A mono sample with a varied signal, so that each slot's filter has something to shape.
std::vector<int32_t> noise (int frames, uint32_t seed)
{
    std::vector<int32_t> v ((size_t) frames);
    for (auto& x : v)
    {
        seed = seed * 1664525u + 1013904223u;
        x = (int32_t) (seed >> 17) - 16384;
    }
    return v;
}
} // namespace

TEST (ShakerVoice, SlotsRenderedSideBySideEqualSlotsRenderedOneByOne)
{
    // Every slot differs in filter, gain, send, fades and pattern density; some stop with a fade
    // that ends inside a block, one without fade, some keep playing, one has gaps long enough for
    // its filters to come to rest between hits.
    auto setUp = [] (Rig& rig)
    {
        for (int s = 0; s < ShakerSynth::numSlots; ++s)
        {
            std::vector<double> positions;
            const int perBeat = s == 5 ? 0 : 1 + s % 4;
            for (int b = 0; b < 4 && perBeat > 0; ++b)
                for (int k = 0; k < perBeat; ++k)
                    positions.push_back (b + (double) k / perBeat + half);
            if (s == 5)
                positions = { 0.0 + half };
            rig.setPattern (s, 4, s % 3, positions);
            rig.sampler (s).filter = (float) s / 11.0f;
            rig.sampler (s).gain = 0.3f + 0.05f * (float) s;
            rig.sampler (s).noteReverbSend[0] = (float) (s % 4) / 3.0f;
            rig->setSlotParameters (s, s % 2 == 0 ? 0.0f : 0.004f * (float) s, s == 7 ? 0.0f : 0.001f * (float) (s + 1),
                                    0.5f, 1.0f, 0.5f);
        }
    };

    Rig together (rate, { { "Noise", noise (3000, 7), 0 } });
    Rig oneByOne (rate, { { "Noise", noise (3000, 7), 0 } });
    setUp (together);
    setUp (oneByOne);
    oneByOne->addVoice (new IdleVoice());

    juce::MidiBuffer starts;
    for (int s = 0; s < ShakerSynth::numSlots; ++s)
        starts.addEvent (Rig::noteOn (60 + s), 3 * s);

    double ppq = 0.0;
    for (int b = 0; b < 200; ++b)
    {
        juce::MidiBuffer midi = b == 0 ? starts : juce::MidiBuffer();
        if (b == 120)
            for (int s : { 1, 4, 7, 10 })
                midi.addEvent (Rig::noteOff (60 + s), 17 * s);

        const int n = b % 3 == 0 ? 256 : (b % 3 == 1 ? 64 : 1000);
        together.block (n, midi, ppq, 120.0, true);
        oneByOne.block (n, midi, ppq, 120.0, true);
        ppq += n * 2.0 / rate;

        SCOPED_TRACE (testing::Message() << "block " << b);
        for (int i = 0; i < n; ++i)
        {
            ASSERT_EQ (together.out.getSample (0, i), oneByOne.out.getSample (0, i)) << i;
            ASSERT_EQ (together.out.getSample (1, i), oneByOne.out.getSample (1, i)) << i;
            ASSERT_EQ (together.sendL[(size_t) i], oneByOne.sendL[(size_t) i]) << i;
            ASSERT_EQ (together.sendR[(size_t) i], oneByOne.sendR[(size_t) i]) << i;
        }

        for (int s = 0; s < ShakerSynth::numSlots; ++s)
        {
            const auto a = together->takeSlotPeak (s);
            const auto o = oneByOne->takeSlotPeak (s);
            ASSERT_EQ (a.left, o.left) << "slot " << s;
            ASSERT_EQ (a.right, o.right) << "slot " << s;
        }
    }

    for (int s : { 1, 4, 7, 10 })
        EXPECT_FALSE (together.voice (s).isSlotRunning()) << s;
    EXPECT_TRUE (together.voice (0).isSlotRunning());
    EXPECT_EQ (together.recorder.hits.size(), oneByOne.recorder.hits.size());
}

TEST (ShakerVoice, AFadeOutThatEndsInsideABlockEndsOnTheSampleOfItsFadeLaw)
{
    struct Case { float fadeOut; int noteOffAt; int blockSize; };
    const Case cases[] = { { 0.001f, 10, 256 }, { 0.002f, 100, 256 }, { 0.0005f, 30, 64 }, { 0.01f, 400, 1000 } };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (testing::Message() << "fade out " << c.fadeOut << " at " << c.noteOffAt);
        Rig rig (rate, { { "Long", flat (60000), 0 } });
        std::vector<double> positions;
        for (int i = 0; i < 64; ++i)
            positions.push_back (i / 16.0 + half);
        rig.setPattern (0, 4, 0, positions);
        rig.sampler (0).gain = 1000.0f; // loud enough for the last faded samples to pass the filter
        rig->setSlotParameters (0, 0.0f, c.fadeOut, 0.5f, 1.0f, 0.5f);
        rig.block (c.blockSize, midiOf ({ { Rig::noteOn (60), 0 } }));
        rig.block (c.blockSize);

        // The fade's own steps: the sample on which the level first falls below zero is the last.
        const double step = -1.0 / (rate * (double) c.fadeOut);
        double level = 1.0;
        int steps = 0;
        do
        {
            level += step;
            ++steps;
        } while (level >= 0.0);
        const int last = c.noteOffAt + steps - 1;
        ASSERT_LT (last, c.blockSize);

        const auto hitsBefore = rig.recorder.forSlot (0).size();
        rig.block (c.blockSize, midiOf ({ { Rig::noteOff (60), c.noteOffAt } }));
        const juce::int64 blockStart = 2 * c.blockSize;

        EXPECT_FALSE (rig.voice (0).isSlotRunning());
        EXPECT_NE (rig.out.getSample (0, last - 1), 0.0f);
        for (int i = last + 1; i < c.blockSize; ++i)
            ASSERT_EQ (rig.out.getSample (0, i), 0.0f) << i;
        for (const auto& h : rig.recorder.forSlot (0))
            EXPECT_LE (h.sample, blockStart + last);
        EXPECT_GE (rig.recorder.forSlot (0).size(), hitsBefore);
    }
}

TEST (ShakerVoice, ASlotBetweenHitsAddsNothingAndKeepsItsSamplerBuffersClear)
{
    // One short hit per pattern: after it and its filter tail, the slot is silent.
    Rig rig (rate, { { "Short", noise (200, 3), 0 } });
    rig.setPattern (0, 4, 0, { 0.0 + half });
    rig.sampler (0).noteReverbSend[0] = 1.0f;
    rig.sampler (0).filter = 0.1f;
    rig.block (512, midiOf ({ { Rig::noteOn (60), 0 } }));
    for (int b = 0; b < 40; ++b)
        rig.block (512);

    auto& v = rig.voice (0);
    ASSERT_TRUE (v.isSlotRunning());
    ASSERT_EQ (rig.sampler (0).getNumVoicesInUse(), 0);
    for (const auto& f : v.filters)
        ASSERT_TRUE (f.s1 == 0.0f && f.s2 == 0.0f);

    // Whatever the buffers hold stays as it is; the peak is the buffer's.
    const int n = 300;
    juce::AudioBuffer<float> out (2, n);
    std::vector<float> sendL ((size_t) n), sendR ((size_t) n);
    float loudest = 0.0f;
    for (int i = 0; i < n; ++i)
    {
        const float x = (float) std::sin (0.1 * i) * 0.5f;
        out.setSample (0, i, x);
        out.setSample (1, i, -0.5f * x);
        sendL[(size_t) i] = 0.25f * x;
        sendR[(size_t) i] = -x;
        loudest = std::max (loudest, std::abs (x));
    }
    const juce::AudioBuffer<float> before (out);
    const auto sendLBefore = sendL, sendRBefore = sendR;
    (void) rig->takeSlotPeak (0);

    rig->setHostPosition (0.0, 120.0, false);
    rig->renderBlock (out, 0, n, juce::MidiBuffer(), sendL.data(), sendR.data());

    for (int i = 0; i < n; ++i)
    {
        ASSERT_EQ (out.getSample (0, i), before.getSample (0, i)) << i;
        ASSERT_EQ (out.getSample (1, i), before.getSample (1, i)) << i;
        ASSERT_EQ (sendL[(size_t) i], sendLBefore[(size_t) i]) << i;
        ASSERT_EQ (sendR[(size_t) i], sendRBefore[(size_t) i]) << i;
    }
    const auto peak = rig->takeSlotPeak (0);
    EXPECT_EQ (peak.left, loudest);
    EXPECT_EQ (peak.right, 0.5f * loudest);

    // The sampler's own buffers read as silence, as after a cleared render.
    const auto& smp = std::as_const (rig.sampler (0));
    for (int i = 0; i < n; ++i)
    {
        ASSERT_EQ (smp.getMixBuffer()[i].left, 0.0f) << i;
        ASSERT_EQ (smp.getMixBuffer()[i].right, 0.0f) << i;
        ASSERT_EQ (smp.getSendLeft()[i], 0.0f) << i;
        ASSERT_EQ (smp.getSendRight()[i], 0.0f) << i;
    }

    // The next hit sounds again: the pattern comes round after four beats.
    bool sounded = false;
    for (int b = 0; b < 200 && ! sounded; ++b)
    {
        rig.block (512);
        for (int i = 0; i < 512; ++i)
            sounded = sounded || rig.out.getSample (0, i) != 0.0f;
    }
    EXPECT_TRUE (sounded);
}
