// Real concurrency on one slot sequencer: an editor thread edits and paints,
// a host thread restores and saves states, an audio thread extracts and
// humanizes, and a playhead reader follows the clock fields. Run under
// ThreadSanitizer; the checks afterwards catch torn lists.
#include "engine/ZQSequencer.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <random>
#include <thread>
#include <vector>

namespace
{
using EventData = ZQSequencer::EventData;

// Builds an event with fixed pitch 1, duration 0.5 and gain 0.5, so callers only choose the note
// and the velocity.
EventData event (int note, float velocity)
{
    EventData d;
    d.note = note;
    d.velocity = velocity;
    d.pitch = 1.0f;
    d.duration = 0.5f;
    d.gain = 0.5f;
    return d;
}

// Saves the state of a throwaway sequencer that has eventsPerBeat events on each of 16 beats, at
// times k/eventsPerBeat and velocity 20+k. For example, makeState(4,1,3) gives 48 events on note 1
// at times 0, 1/3 and 2/3 of each beat, and an eventsPerBeat of 0 leaves every beat empty.
juce::MemoryBlock makeState (int length, int note, int eventsPerBeat)
{
    ZQSequencer s;
    s.length = length;
    s.viewState.instrument = note - 1;
    for (int b = 0; b < 16; ++b)
        for (int k = 0; k < eventsPerBeat; ++k)
            s.insertEvent (b, event (note, 20.0f + (float) k), (float) k / (float) eventsPerBeat);
    return s.getState();
}

// Walks each beat's linked list and checks three things: every prev pointer names the node before
// it, times never decrease, and the list length equals the size of the beat's events container. A
// list left half-updated by a concurrent writer fails one of these checks.
void checkLists (const ZQSequencer& seq)
{
    // The walk holds the same edit lock that the painting code takes.
    const auto guard = seq.lockForEditing();
    for (int b = 0; b < ZQSequencer::numBeats; ++b)
    {
        const auto& beat = seq.beats[b];
        size_t n = 0;
        const ZQSequencer::EventNode* prev = nullptr;
        for (auto* node = beat.head; node != nullptr; node = node->next)
        {
            EXPECT_EQ (node->prev, prev);
            if (prev != nullptr)
            {
                EXPECT_LE (prev->time, node->time);
            }
            prev = node;
            ++n;
        }
        EXPECT_EQ (n, beat.events.size()) << "beat " << b;
    }
}
} // namespace

TEST (ZQSequencerThreadTest, EditorHostAndAudioThreadsShareOneSlot)
{
    ZQSequencer seq;
    // At 44100 samples per second and 120 bpm, one beat lasts 44100 * 60 / 120 = 22050 samples;
    // the audio thread uses the same rate and tempo.
    seq.samplesPerBeat = 22050.0;
    seq.slotHumanize = 0.5f;
    seq.slotShuffle = 0.5f;

    // These states hold 48, 80 and 0 events on notes 1, 2 and 3, with lengths 4, 8 and 1, so the
    // host switches between dense, denser and empty slots.
    const juce::MemoryBlock states[] = { makeState (4, 1, 3), makeState (8, 2, 5), makeState (1, 3, 0) };
    for (const auto& st : states)
        ASSERT_TRUE (ZQSequencer::validateState (st.getData(), st.getSize()));

    // Counts the editor and host threads; the audio loop keeps running until both have decremented
    // it.
    std::atomic<int> writersLeft { 2 };
    std::atomic<int> started { 0 };
    // Each thread increments started and then spins until all three have arrived, so their work
    // overlaps instead of running one after another.
    auto startTogether = [&started] {
        ++started;
        while (started.load() < 3)
            std::this_thread::yield();
    };
    std::atomic<bool> badExtraction { false };
    std::atomic<long> extracted { 0 };

    std::thread editor ([&] {
        startTogether();
        std::mt19937 rng (1);
        // Holds the (beat, id) of events this thread inserted, so that remove, move and data edits
        // only use ids it has been given. A move replaces the entry because moveEvent returns a
        // new id.
        std::vector<std::pair<int, std::uint64_t>> mine;
        for (int i = 0; i < 3000; ++i)
        {
            const int beat = (int) (rng() % 16);
            const float time = (float) (rng() % 1000) / 1000.0f;
            // Nine cases: inserts take two of them, so they are twice as likely as each of the
            // others. Case 8 falls to default, which saves and validates the state.
            switch (rng() % 9)
            {
                case 0:
                case 1:
                    if (auto id = seq.insertEvent (beat, event (4, 60.0f), time))
                        mine.emplace_back (beat, *id);
                    break;
                case 2:
                    if (! mine.empty())
                    {
                        seq.removeEvent (mine.back().first, mine.back().second);
                        mine.pop_back();
                    }
                    break;
                case 3:
                    if (! mine.empty())
                        if (auto id = seq.moveEvent (mine.back().first, mine.back().second, beat, time))
                            mine.back() = { beat, *id };
                    break;
                case 4:
                    if (! mine.empty())
                        seq.setEventData (mine.back().first, mine.back().second, event (5, 90.0f));
                    break;
                case 5:
                    // Notes set anywhere in this test stay within 1 to 8: this call uses 1 to 8,
                    // the editor's events use 4 and 5, and the restored states use 1 to 3.
                    seq.setMidiNoteForAllEvents (1 + (int) (rng() % 8));
                    seq.viewState.instrument = (int) (rng() % 8);
                    break;
                case 6:
                    seq.length = 1 + (int) (rng() % 8);
                    seq.shuffleMode = (int) (rng() % 2);
                    seq.humanizeAmounts[(size_t) (rng() % 6)] = (float) (rng() % 100) / 100.0f;
                    break;
                case 7:
                {
                    // Painting: walk the lists under the edit mutex.
                    const auto guard = seq.lockForEditing();
                    float sum = 0.0f;
                    int n = 0;
                    for (const auto& b : seq.beats)
                        for (auto* node = b.head; node != nullptr && n < ZQSequencer::thumbnailCapacity; node = node->next)
                        {
                            // The count n stops the walk once thumbnailCapacity nodes, counted
                            // across all beats, have been copied.
                            seq.thumbnailPositions[(size_t) n] = node->time;
                            seq.thumbnailVelocities[(size_t) n++] = node->data.velocity;
                            sum += node->time;
                        }
                    EXPECT_GE (sum, 0.0f);
                    break;
                }
                default:
                {
                    const auto block = seq.getState();
                    EXPECT_TRUE (ZQSequencer::validateState (block.getData(), block.getSize()));
                    break;
                }
            }
            (void) seq.beatPosition.load();   // playhead
            (void) seq.isPlaying.load();
        }
        --writersLeft;
    });

    std::thread host ([&] {
        startTogether();
        for (int i = 0; i < 300; ++i)
        {
            // Cycles through the three states in turn, so 300 passes restore each one 100 times.
            const auto& st = states[i % 3];
            EXPECT_TRUE (seq.setState (st));
            const auto saved = seq.getState();
            EXPECT_TRUE (ZQSequencer::validateState (saved.getData(), saved.getSize()));
        }
        --writersLeft;
    });

    std::thread audio ([&] {
        startTogether();
        double pos = 0.0;
        // Beats per sample: 2 beats per second divided by 44100 samples. A 4096-sample block
        // therefore spans about 0.186 beats.
        const double bps = 2.0 / 44100.0;
        seq.isPlaying = 1;
        // Runs at least 200 blocks, and after that keeps going until both writers have finished.
        for (int block = 0; writersLeft.load() > 0 || block < 200; ++block)
        {
            seq.bpm = 120.0f;
            seq.slotHumanize = 0.5f;
            const double end = pos + 4096 * bps;
            seq.windowStart = pos;
            seq.windowEnd = end;
            const int n = seq.fillEventBuffer (pos, end);
            // The count must lie between 0 and eventBufferSize, since only that many entries of
            // eventBuffer are read.
            if (n < 0 || n > ZQSequencer::eventBufferSize)
                badExtraction = true;
            for (int i = 0; i < n; ++i)
            {
                const auto& e = seq.eventBuffer[i];
                // A note outside 1 to 8 or a velocity that is not finite means the extraction read
                // an event that was never written whole.
                if (e.note < 1 || e.note > 8 || ! std::isfinite (e.velocity))
                    badExtraction = true;
                const auto h = seq.humanize (e, 0.5f, 0.5f);
                // Humanized velocities must stay in the MIDI range 1 to 127.
                if (h.velocity < 1 || h.velocity > 127)
                    badExtraction = true;
            }
            extracted += n;
            // Wraps the position by the current length, which the editor can change between
            // blocks. For example, with length 1 an end of 1.186 becomes 0.186.
            pos = std::fmod (end, (double) seq.getLength());
            seq.beatPosition = pos;
            (void) seq.countEventsBefore (pos);
        }
        seq.isPlaying = 0;
    });

    editor.join();
    host.join();
    audio.join();

    EXPECT_FALSE (badExtraction.load());
    // After all joins, every list must still be consistent and the final state must still
    // validate.
    checkLists (seq);
    const auto final = seq.getState();
    EXPECT_TRUE (ZQSequencer::validateState (final.getData(), final.getSize()));
}

TEST (ZQSequencerThreadTest, SlotsRenderedOnDifferentThreadsDoNotShareAGenerator)
{
    // Two instances rendered at once by a host's worker threads: each slot
    // steps its own generator, so both see the same sequence.
    const auto state = makeState (4, 1, 4);
    ZQSequencer a, b;
    ASSERT_TRUE (a.setState (state));
    ASSERT_TRUE (b.setState (state));

    // Renders 2000 blocks of 512 samples, wrapping at the state's length of 4 beats. Each event is
    // recorded as sampleOffset * 1000 plus its humanized velocity, so both the timing and the
    // random draw show up in one value.
    auto render = [] (ZQSequencer& s, std::vector<int>& out) {
        s.samplesPerBeat = 22050.0;
        s.slotHumanize = 1.0f;
        double pos = 0.0;
        for (int block = 0; block < 2000; ++block)
        {
            const double end = pos + 512 * (2.0 / 44100.0);
            const int n = s.fillEventBuffer (pos, end);
            for (int i = 0; i < n; ++i)
                out.push_back (s.eventBuffer[i].sampleOffset * 1000 + s.humanize (s.eventBuffer[i], 0.5f, 0.5f).velocity);
            pos = std::fmod (end, 4.0);
        }
    };

    std::vector<int> outA, outB;
    std::thread ta ([&] { render (a, outA); });
    std::thread tb ([&] { render (b, outB); });
    ta.join();
    tb.join();

    EXPECT_FALSE (outA.empty());
    // The outputs match only if each instance steps its own generator; draws from a shared
    // generator interleaved across two threads would give different sequences.
    EXPECT_EQ (outA, outB);
}
