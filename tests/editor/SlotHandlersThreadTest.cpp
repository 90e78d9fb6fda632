// The host restores whole states on its own thread while the window, on the message thread, pulls
// them, opens and closes slots, changes instruments and sync modes, loads factory and new patterns
// and ticks: the pull and every walk of a slot's events hold that slot's edit mutex, and every
// shared setting is atomic, so ThreadSanitizer sees no race and every slot stays well formed.
#include "PluginEditor.h"

#include "PluginProcessor.h"
#include "SlotFiles.h"
#include "ZQParameters.h"
#include "ZQSequencer.h"
#include "support/TestProcessor.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

namespace
{
    juce::MemoryBlock busyState (TizzoAudioProcessor& p, int seed)
    {
        for (int s = 0; s < ZQ_NUM_SLOTS; ++s)
        {
            auto& seq = p.synth.slotSequencers[(size_t) s];
            for (int beat = 0; beat < 4; ++beat)
                for (int i = 0; i < 2 + (seed + s) % 5; ++i)
                {
                    ZQSequencer::EventData e;
                    e.note = 1 + (s + seed) % 8;
                    seq.insertEvent (beat, e, 0.1f * (float) i);
                }
            seq.viewState.instrument.store ((s + seed) % 8);
            seq.syncMode.store ((s + seed) % 3);
            p.setSlotFactorySelection (s, (s + seed) % 3 == 0 ? -1 : s % 10, (s + seed) % 3 == 0 ? -1 : seed);
        }
        p.reverbType = seed % 9;
        p.roomType = seed % 4;
        juce::MemoryBlock state;
        p.getStateInformation (state);
        return state;
    }
}

TEST (SlotHandlersThread, HostRestoresWhileTheWindowPullsAndEdits)
{
    TestSupport::Processor p;
    const juce::MemoryBlock states[2] { busyState (p, 1), busyState (p, 2) };

    std::unique_ptr<juce::AudioProcessorEditor> owned (p.createEditor());
    auto* editor = dynamic_cast<TizzoAudioProcessorEditor*> (owned.get());
    ASSERT_NE (editor, nullptr);

    std::atomic<bool> stop { false };
    std::thread host ([&]
    {
        for (int i = 0; ! stop.load(); ++i)
            p.setStateInformation (states[i % 2].getData(), (int) states[i % 2].getSize());
    });

    for (int round = 0; round < 25; ++round)
    {
        editor->hasNewState();
        const int slot = round % ZQ_NUM_SLOTS;
        editor->showEditor (slot);
        editor->instrumentChangeFromEditor (slot, round % 8);
        editor->hostSyncChange (slot, round % 3);
        editor->slotViews[(size_t) slot].panelItemChanged (0, round % 6, 0.5f);
        editor->timerCallback();
        editor->closeEditor (slot);

        editor->instrumentChange ((slot + 3) % ZQ_NUM_SLOTS, (round + 1) % 8);
        editor->loadFactoryPattern ((slot + 5) % ZQ_NUM_SLOTS, round % 10, 0);
        editor->newDocumentFromSequencer ((slot + 7) % ZQ_NUM_SLOTS);
        editor->listItemChanged (0, round % 9);
        editor->listItemChanged (1, round % 4);
    }

    stop = true;
    host.join();

    editor->hasNewState();
    for (int s = 0; s < ZQ_NUM_SLOTS; ++s)
    {
        const auto bytes = SlotFiles::capture (p, s);
        EXPECT_TRUE (SlotPattern::isValid (bytes.getData(), bytes.getSize())) << s;
    }
    owned.reset();
}
