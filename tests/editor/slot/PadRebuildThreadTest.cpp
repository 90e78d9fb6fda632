// Pads rebuild their thumbnails on the message thread while a host thread restores slot states:
// the rebuild holds the slot's edit mutex, so the restore never frees events underneath it. Run
// under ThreadSanitizer.
#include "slot/SlotPad.h"
#include "ZQSequencer.h"
#include "support/EditorEvents.h"

#include <gtest/gtest.h>

#include <array>
#include <atomic>
#include <thread>
#include <vector>

namespace
{
    // A saved slot state of `events` events spread over `length` beats.
    juce::MemoryBlock makeState (int length, int events)
    {
        ZQSequencer source;
        source.length = length;
        for (int i = 0; i < events; ++i)
        {
            ZQSequencer::EventData d;
            d.velocity = (float) (1 + i % 127);
            source.insertEvent (i % length, d, (float) (i % 97) / 97.0f);
        }
        return source.getState();
    }

    // The window, answering every parameter with a value of its own.
    struct Window : TestSupport::FakeWindow
    {
        Window()
        {
            for (int id = 0; id < 137; ++id)
                values[id] = (float) (id % 7) / 7.0f;
        }
    };
}

TEST (PadRebuildThread, PadsRebuildWhileAHostThreadRestoresStates)
{
    constexpr int numSlots = 12;
    std::array<ZQSequencer, numSlots> sequencers;
    juce::Component editor;
    editor.setSize (1024, 488);
    Window window;
    std::array<PadButton, numSlots> pads;
    for (int i = 0; i < numSlots; ++i)
    {
        pads[(size_t) i].setUp (i, &sequencers[(size_t) i], &editor, &window, &window);
        pads[(size_t) i].setBounds (0, 0, 168, 136);
    }

    const std::vector<juce::MemoryBlock> states = { makeState (4, 0), makeState (1, 40), makeState (8, 300),
                                                    makeState (16, 1500) };

    std::atomic<bool> stop { false };
    std::atomic<int> restores { 0 };
    std::atomic<bool> refused { false };

    std::thread host ([&]
    {
        int k = 0;
        while (! stop.load())
        {
            for (auto& s : sequencers)
                if (! s.setState (states[(size_t) (k++ % (int) states.size())]))
                    refused = true;
            restores.fetch_add (1);
        }
    });

    int rebuilds = 0;
    bool marksInRange = true;
    while (restores.load() < 40 || rebuilds < 40)
    {
        for (int i = 0; i < numSlots; ++i)
        {
            auto& pad = pads[(size_t) i];
            pad.updatePatternAndParameters();
            const auto& t = pad.seqRep;
            marksInRange = marksInRange && t.eventCount >= 0 && t.eventCount <= SeqRep::maxMarks;
            for (int e = 0; e < t.eventCount; ++e)
                marksInRange = marksInRange && t.eventPositions[e] >= 0.0f && t.eventPositions[e] < 1.0f;
            pad.tick();
        }
        ++rebuilds;
    }

    stop = true;
    host.join();
    EXPECT_FALSE (refused.load());
    EXPECT_TRUE (marksInRange);
}
