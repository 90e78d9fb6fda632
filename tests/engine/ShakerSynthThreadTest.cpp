// The synthesiser rendering on one thread while another edits the patterns and settings, takes the
// peaks, asks for slots to be silenced and reads the slots' state, as the editor does. Built in the
// ThreadSanitizer configuration as well: any data race between the two fails the run there.
#include "SlotSynthFixtures.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cmath>
#include <random>
#include <thread>

using namespace slot_fixtures;

TEST (ShakerSynthThreads, RenderingWhileTheEditorWorks)
{
    Rig rig (48000.0);
    for (int s = 0; s < 4; ++s)
        rig.setPattern (s, 4, s % 3, { 0.0, 0.25, 0.5, 1.0, 1.75, 2.5, 3.125, 3.5 });

    std::atomic<bool> audioDone { false };
    std::atomic<int> hits { 0 };
    std::atomic<bool> finite { true };

    // Counts hits from the audio thread; relaxed order suffices because the count is read only
    // after that thread is joined.
    struct CountingListener : ShakerSynth::HitListener
    {
        std::atomic<int>* count = nullptr;
        void slotHitStarted (const ShakerSynth::HitInfo&) noexcept override { count->fetch_add (1, std::memory_order_relaxed); }
    } listener;
    listener.count = &hits;
    rig->setHitListener (&listener);

    // The audio thread renders 3000 blocks of 1 to 1024 samples. Transport toggles every 300
    // blocks, and tempo switches between 120 and 150 bpm every 250.
    std::thread audio ([&]
    {
        std::mt19937 rng (7);
        juce::AudioBuffer<float> out (2, 1024);
        std::vector<float> sendL (1024), sendR (1024);
        juce::MidiBuffer midi;
        midi.ensureSize (1024);
        double ppq = 0.0;

        for (int b = 0; b < 3000; ++b)
        {
            const int n = 1 + (int) (rng() % 1024);
            const bool playing = (b / 300) % 2 == 0;
            const double bpm = b % 500 < 250 ? 120.0 : 150.0;

            midi.clear();
            // Every 7th block gets a note-on and every 11th a note-off, for notes 60 to 63 (slots
            // 0 to 3), at a random offset inside the block.
            if (b % 7 == 0)
                midi.addEvent (Rig::noteOn (60 + (int) (rng() % 4)), (int) (rng() % (unsigned) n));
            if (b % 11 == 0)
                midi.addEvent (Rig::noteOff (60 + (int) (rng() % 4)), (int) (rng() % (unsigned) n));

            for (int s = 0; s < ShakerSynth::numSlots; ++s)
            {
                // Sampler fields and slot settings are written from the audio thread itself,
                // before each render.
                auto& sampler = rig.sampler (s);
                sampler.gain = 0.7f;
                sampler.filter = (float) (b % 100) / 100.0f;
                sampler.noteReverbSend[0] = 0.3f;
                rig->setSlotParameters (s, 0.01f, 0.2f, 0.5f, 1.0f, (float) (b % 10) / 10.0f);
                rig.sequencer (s).slotHumanize.store ((float) (b % 3) / 3.0f);
                rig.sequencer (s).slotShuffle.store ((float) (b % 5) / 5.0f);
            }

            out.clear();
            std::fill (sendL.begin(), sendL.end(), 0.0f);
            std::fill (sendR.begin(), sendR.end(), 0.0f);
            rig->setHostPosition (ppq, bpm, playing);
            // Every third block longer than 10 samples is rendered in two calls that share one
            // MIDI buffer.
            if (n > 10 && b % 3 == 0)
            {
                rig->renderBlock (out, 0, n / 2, midi, sendL.data(), sendR.data());
                rig->renderBlock (out, n / 2, n - n / 2, midi, sendL.data(), sendR.data());
            }
            else
            {
                rig->renderBlock (out, 0, n, midi, sendL.data(), sendR.data());
            }

            for (int i = 0; i < n; ++i)
                if (! std::isfinite (out.getSample (0, i)) || ! std::isfinite (sendL[(size_t) i]))
                    finite = false;

            // The host position advances only while playing.
            if (playing)
                ppq += n * bpm / 60.0 / 48000.0;
        }

        audioDone = true;
    });

    std::mt19937 rng (11);
    int rounds = 0;
    float peaks = 0.0f;

    // Until the audio thread ends, each round the editor thread takes one of nine actions on a
    // random slot 0 to 3, then does the per-slot reads its timer does.
    while (! audioDone.load())
    {
        const int s = (int) (rng() % 4);
        auto& q = rig.sequencer (s);

        switch (rounds % 9)
        {
            case 0:
            {
                ZQSequencer::EventData d;
                d.velocity = (float) (1 + rng() % 127);
                d.gain = 0.5f;
                q.insertEvent ((int) (rng() % 4), d, (float) (rng() % 1000) / 1000.0f);
                break;
            }
            case 1:
            {
                // The editing lock is held from the emptiness check through the removal, until the
                // end of this case's scope.
                auto lock = q.lockForEditing();
                const int beat = (int) (rng() % 4);
                if (! q.beats[beat].events.empty())
                    q.removeEvent (beat, q.beats[beat].events.front()->id);
                break;
            }
            case 2: q.length.store (1 + (int) (rng() % 8)); break;
            case 3: q.syncMode.store ((int) (rng() % 3)); break;
            // Round-trips the sequencer's whole state while it plays.
            case 4: q.setState (q.getState()); break;
            case 5:
                q.viewState.instrument.store ((int) (rng() % 8));
                // Changes the instrument, then sets every event's note to 1.
                q.setMidiNoteForAllEvents (1);
                break;
            case 6: rig->requestSlotSilence (s); break;
            case 7: q.humanizeAmounts[(size_t) (rng() % 6)].store ((float) (rng() % 100) / 100.0f); break;
            default: break;
        }

        // What the editor's timer reads and resets.
        for (int k = 0; k < 4; ++k)
        {
            const auto p = rig->takeSlotPeak (k);
            peaks = std::max ({ peaks, p.left, p.right });
            (void) rig->isSlotRunning (k);
            (void) rig.voice (k).getFadeLevel();
            (void) rig.voice (k).getFadeState();
            (void) rig.voice (k).getNumPendingHits();
            (void) rig.sequencer (k).beatPosition.load();
            (void) rig.sequencer (k).bpm.load();
            (void) rig.sequencer (k).isPlaying.load();
        }

        ++rounds;
        // Yields every 64 rounds so the audio thread gets time on few cores.
        if (rounds % 64 == 0)
            std::this_thread::yield();
    }

    audio.join();
    rig->setHitListener (nullptr);

    EXPECT_TRUE (finite.load());
    // More than 100 hits show the slots really played during the edits.
    EXPECT_GT (hits.load(), 100);
    EXPECT_GT (rounds, 0);
}

// The editor's timer takes (reads and resets) a slot's peak while the slot renders. A slot that plays
// silence must then read 0 at the next take: a render that began before the reset must not put the
// old value back.
TEST (ShakerSynthThreads, APeakResetIsNeverUndoneByARenderInFlight)
{
    Rig rig (48000.0);
    rig.setPattern (0, 4, 0, { 0.0, 0.5, 1.0, 1.5, 2.0, 2.5, 3.0, 3.5 });
    // With gain 0 the slot renders silence, so any non-zero peak after a reset can only be the old
    // value put back.
    rig.sampler (0).gain = 0.0f;

    juce::MidiBuffer start;
    start.addEvent (Rig::noteOn (60), 0);
    rig.block (256, start);
    ASSERT_TRUE (rig->isSlotRunning (0));

    std::atomic<bool> stop { false };
    std::atomic<int> blocks { 0 };
    std::thread audio ([&]
    {
        while (! stop.load())
        {
            rig.block (4096);
            blocks.fetch_add (1);
        }
    });

    int undone = 0;
    for (int round = 0; round < 200; ++round)
    {
        // An earlier loud stretch, then the editor's reset.
        rig->slotPeaks[0].left.store (1.0f);
        // A wait between 50 and 183 µs, varying by round, moves the reset to different points of a
        // render.
        std::this_thread::sleep_for (std::chrono::microseconds (50 + 7 * (round % 20)));
        (void) rig->takeSlotPeak (0);

        // Long enough for a render in flight to finish.
        const int seen = blocks.load();
        // Two more completed blocks mean any render running at the reset has finished and a whole
        // further block has been rendered.
        while (blocks.load() < seen + 2)
            std::this_thread::yield();

        if (rig->takeSlotPeak (0).left != 0.0f)
            ++undone;
    }

    stop = true;
    audio.join();

    // The slot still runs, so its renders kept computing peaks throughout.
    EXPECT_TRUE (rig->isSlotRunning (0));
    EXPECT_EQ (undone, 0) << "of 200 resets";
}
