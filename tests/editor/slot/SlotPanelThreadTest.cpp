// A host thread restores whole states while the message thread saves and loads slot files and
// refreshes and edits the slot panels: every walk of a slot's events holds the slot's edit mutex and
// every shared setting is atomic, so ThreadSanitizer sees no race and the slots stay well formed.
#include "SlotFiles.h"
#include "slot/SlotPanel.h"

#include "PluginProcessor.h"
#include "ZQParameters.h"
#include "ZQSequencer.h"
#include "support/TestProcessor.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

namespace
{
    // Routes each panel report straight to the shared processor on the calling thread, so panel
    // edits overlap the host thread's restores.
    struct Window : SlotParameterView::Delegate, ZQUICallback
    {
        explicit Window (TizzoAudioProcessor& p) : processor (p) {}

        // Stores the instrument, then rewrites every event's MIDI note from instrumentMidiNotes,
        // which walks the slot's events while the host thread may be replacing them.
        void instrumentChangeFromEditor (int slot, int instrument) override
        {
            auto& seq = processor.synth.slotSequencers[(size_t) slot];
            seq.viewState.instrument.store (instrument);
            seq.setMidiNoteForAllEvents (instrumentMidiNotes[instrument]);
        }
        float getParameterValue (int id) override { return currentValueForParamId (id); }
        void hostSyncChange (int slot, int mode) override { processor.synth.slotSequencers[(size_t) slot].syncMode.store (mode); }
        void closeEditor (int) override {}
        // Goes through setValueNotifyingHost, so panel edits become real parameter changes on the
        // same parameters the restores write.
        void valueChanged (EComponent*, int id, float v) override { processor.getParameterByIndex (id)->setValueNotifyingHost (v); }
        float currentValueForParamId (int id) override
        {
            return static_cast<juce::AudioProcessorParameter*> (processor.getParameterByIndex (id))->getValue();
        }

        TizzoAudioProcessor& processor;
    };

    // A state in which every slot has events, so that restores really replace event lists.
    juce::MemoryBlock busyState (TizzoAudioProcessor& p, int seed)
    {
        for (int s = 0; s < ZQ_NUM_SLOTS; ++s)
        {
            auto& seq = p.synth.slotSequencers[(size_t) s];
            for (int beat = 0; beat < 4; ++beat)
                for (int i = 0; i < 3 + (seed + s) % 4; ++i)
                {
                    ZQSequencer::EventData e;
                    e.note = 1 + (s + seed) % 8;
                    seq.insertEvent (beat, e, 0.1f * (float) i);
                }
            seq.viewState.instrument.store ((s + seed) % 8);
            seq.syncMode.store ((s + seed) % 3);
        }
        juce::MemoryBlock state;
        p.getStateInformation (state);
        return state;
    }
}

TEST (SlotPanelThread, HostRestoresWhileTheWindowPullsSavesLoadsAndEdits)
{
    TestSupport::Processor p;
    // The two seeds give two states, which the host thread alternates between.
    const juce::MemoryBlock states[2] { busyState (p, 1), busyState (p, 2) };

    juce::Component page;
    page.setSize (1024, 488);
    Window window (p);
    // One panel per slot, set up but never added to the page; the test calls their methods
    // directly.
    std::array<SlotParameterView, ZQ_NUM_SLOTS> panels;
    for (int s = 0; s < ZQ_NUM_SLOTS; ++s)
        panels[(size_t) s].setUp (s, &p.synth.slotSequencers[(size_t) s], &window, &window, &page);

    std::atomic<bool> stop { false };
    // Restores the two states in turn, without pause, until stop is set.
    std::thread host ([&]
    {
        for (int i = 0; ! stop.load(); ++i)
            p.setStateInformation (states[i % 2].getData(), (int) states[i % 2].getSize());
    });

    // Every round, each slot's panel pulls state, follows parameters and makes one edit of each
    // kind; the slot is then captured and applied to slot (s + 5) mod ZQ_NUM_SLOTS, all while
    // restores run.
    for (int round = 0; round < 60; ++round)
    {
        for (int s = 0; s < ZQ_NUM_SLOTS; ++s)
        {
            auto& panel = panels[(size_t) s];
            panel.hasNewState();
            panel.syncParameters();
            panel.listItemChanged (0, (round + s) % 8);
            panel.radioButtonIndexChange (&panel.shuffleModeButtons, round % 2);
            panel.radioButtonIndexChange (&panel.syncModeButtons, round % 3);
            panel.panelItemChanged (0, s % 6, (float) (round % 10) / 10.0f);

            const auto bytes = SlotFiles::capture (p, s);
            EXPECT_TRUE (SlotPattern::isValid (bytes.getData(), bytes.getSize()));
            // Applying writes another slot's events while the host thread may be replacing them as
            // well.
            EXPECT_TRUE (SlotFiles::apply (p, (s + 5) % ZQ_NUM_SLOTS, bytes.getData(), bytes.getSize()));
        }
    }

    // Stop and join before the final checks, so those checks read slots that no restore is
    // touching.
    stop = true;
    host.join();

    // Every slot must still capture as a valid pattern once the race is over.
    for (int s = 0; s < ZQ_NUM_SLOTS; ++s)
    {
        const auto bytes = SlotFiles::capture (p, s);
        EXPECT_TRUE (SlotPattern::isValid (bytes.getData(), bytes.getSize())) << s;
    }
}
