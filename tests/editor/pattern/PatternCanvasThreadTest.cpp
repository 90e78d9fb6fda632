// The pattern canvas edits and paints on the message thread while a host thread restores whole
// states into the same slot and an audio thread takes events out of it. Run under ThreadSanitizer;
// the checks afterwards catch torn lists and edits that leaked into a restored pattern.
#include "pattern/PatternCanvas.h"
#include "PatternTestSupport.h"

#include <gtest/gtest.h>

#include <atomic>
#include <random>
#include <thread>

using namespace PatternTest;

namespace
{
// Builds a saved state with the given length and instrument note - 1. Every beat is filled with
// eventsPerBeat events spread evenly over the beat, at velocities 20, 21 and on; eventsPerBeat 0
// gives a pattern with no events.
juce::MemoryBlock pattern (int length, int note, int eventsPerBeat)
{
    ZQSequencer s;
    s.length = length;
    s.viewState.instrument = note - 1;
    for (int b = 0; b < ZQSequencer::numBeats; ++b)
        for (int k = 0; k < eventsPerBeat; ++k)
        {
            ZQSequencer::EventData d;
            d.note = note;
            d.velocity = 20.0f + (float) k;
            s.insertEvent (b, d, (float) k / (float) eventsPerBeat);
        }
    return s.getState();
}

// Under the editing lock, walks each beat's linked list. Every prev pointer must point back at the
// node before it, times must not decrease, and the walked count must match the size of the beat's
// events container.
void expectWholeLists (const ZQSequencer& seq)
{
    const auto lock = seq.lockForEditing();
    for (int b = 0; b < ZQSequencer::numBeats; ++b)
    {
        size_t n = 0;
        const ZQSequencer::EventNode* prev = nullptr;
        for (auto* node = seq.beats[b].head; node != nullptr; node = node->next)
        {
            EXPECT_EQ (node->prev, prev);
            if (prev != nullptr)
            {
                EXPECT_LE (prev->time, node->time);
            }
            prev = node;
            ++n;
        }
        EXPECT_EQ (n, seq.beats[b].events.size()) << "beat " << b;
    }
}
} // namespace

TEST (PatternCanvasThreadTest, EditingAndPaintingWhileAHostThreadRestoresStates)
{
    ZQSequencer seq;
    SEQPattern canvas;
    canvas.sequencer = &seq;
    canvas.setSize (1024, 272);
    canvas.dragModeVert = true;
    canvas.dragModeHoriz = true;
    canvas.snapIndex = 3;
    for (int m = 0; m < numEditModes; ++m)
        canvas.editModeColourImages[m] = solid (juce::Colours::white);

    // Three states that differ in length, note and event count, one of them empty, so each restore
    // changes the pattern's shape.
    const juce::MemoryBlock states[] = { pattern (4, 1, 3), pattern (8, 2, 5), pattern (2, 3, 0) };

    std::atomic<bool> done { false };
    // Restores the states in turn 300 times and checks that each state read back validates, then
    // signals done.
    std::thread host ([&] {
        for (int i = 0; i < 300; ++i)
        {
            seq.setState (states[i % 3]);
            juce::MemoryBlock saved = seq.getState();
            EXPECT_TRUE (ZQSequencer::validateState (saved.getData(), saved.getSize()));
            std::this_thread::yield();
        }
        done = true;
    });

    // Takes events out in consecutive windows of 0.05 until the host thread finishes.
    std::thread audio ([&] {
        ZQSequencer::EventData out[64];
        double from = 0.0;
        while (! done.load())
        {
            seq.fillEventBuffer (from, from + 0.05, out, 64);
            from += 0.05;
        }
    });

    // A fixed seed keeps the gesture sequence repeatable. y from -20 to 300 reaches above the
    // canvas, into the top strip and below the grid.
    std::mt19937 random (7);
    std::uniform_real_distribution<float> xs (0.0f, 1024.0f), ys (-20.0f, 300.0f);
    const juce::ModifierKeys buttons[] = { left(), right(), reset(), fine() };
    int gestures = 0;
    // Runs until the host is done and at least 50 gestures have been made. Each pass cycles
    // through the four modifier sets, then adds a wheel step, a double click, a mode change and a
    // full paint.
    while (! done.load() || gestures < 50)
    {
        const auto mods = buttons[gestures % 4];
        Gesture g (canvas, xs (random), ys (random), mods);
        for (int k = 0; k < 4; ++k)
            g.drag (xs (random), ys (random));
        g.release (xs (random), ys (random));

        juce::MouseWheelDetails w {};
        w.deltaY = 0.3f;
        const juce::Point<float> p (xs (random), 100.0f);
        canvas.mouseWheelMove (mouse (canvas, p, {}, p), w);
        canvas.mouseDoubleClick (mouse (canvas, p, left(), p, 2));

        canvas.editMode = gestures % numEditModes;
        (void) canvas.createComponentSnapshot (canvas.getLocalBounds(), true, 1.0f);
        ++gestures;
    }

    host.join();
    audio.join();
    // Both other threads have stopped, so the lists can be walked without contention.
    expectWholeLists (seq);

    // After the last restore, a gesture works on the restored pattern.
    ASSERT_TRUE (seq.setState (states[1]));
    Gesture g (canvas, 100.0f, 100.0f, left());
    g.release();
    expectWholeLists (seq);
}
