// A state restore on the host's thread while the audio thread renders and the editor's thread reads
// and writes what the editor touches: selections, room and reverb lists, the catalogue selection,
// pattern edits, peaks. Run under ThreadSanitizer, this shows the threads share nothing unguarded.
#include "ProcessorFixtures.h"

#include "FactoryPatternTables.h"
#include "ProcessorState.h"

#include <atomic>
#include <cstdlib>
#include <thread>

using namespace proctest;

TEST (ProcessorStateThreads, RestoreAgainstEditorAndAudio)
{
    ScopedRecordingNotifier notices;
    TempProductFolders tmp;
    {
        TizzoAudioProcessor seed (tmp.folders());
        const auto preset = stateOf (seed, true);
        TempProductFolders::writePreset (tmp.factoryCategory ("01_Factory Presets").getChildFile ("01_Default.tizzopreset"), preset);
        TempProductFolders::writePreset (tmp.factoryCategory ("02_Grooves").getChildFile ("01_Slow.tizzopreset"), preset);
    }

    TizzoAudioProcessor p (tmp.folders());
    prepare (p, 48000.0, 256);

    // Two states to alternate between: different values, patterns and selections.
    const auto first = stateOf (p);
    setParam (p, ZQParamOutputVolume, 0.3f);
    p.roomType = 2;
    p.reverbType = 4;
    p.synth.slotSequencers[1].setState (p.synth.slotSequencers[6].getState());
    ASSERT_TRUE (p.presetModel.setSelectedPreset (1, 0));
    const auto second = stateOf (p);

    std::atomic<bool> go { false };
    std::atomic<int> running { 3 };
    constexpr int rounds = 60;

    std::thread audio ([&]
    {
        while (! go.load()) {}
        juce::AudioBuffer<float> buffer (2, 256);
        juce::MidiBuffer midi;
        TestPlayHead head;
        p.setPlayHead (&head);
        for (int block = 0; running.load() > 1 || block < 40; ++block)
        {
            midi.clear();
            if (block % 8 == 0)
                for (const auto& e : allNotesOn())
                    midi.addEvent (e.message, block % 256);
            if (block % 8 == 5)
                midi.addEvent (juce::MidiMessage::noteOff (1, 60 + block % 12), 17);
            p.processBlock (buffer, midi);
            head.ppq += 256.0 * 2.0 / 48000.0;
        }
        p.setPlayHead (nullptr);
        --running;
    });

    std::thread host ([&]
    {
        while (! go.load()) {}
        for (int i = 0; i < rounds; ++i)
        {
            const auto& blob = (i % 2) == 0 ? second : first;
            EXPECT_TRUE (p.setStateInformation (blob.getData(), (int) blob.getSize(), i % 3 == 0));
            juce::MemoryBlock saved;
            p.getStateInformation (saved);
            EXPECT_GE (saved.getSize(), (size_t) 1608);
        }
        --running;
    });

    std::thread editor ([&]
    {
        while (! go.load()) {}
        for (int i = 0; i < rounds * 4; ++i)
        {
            const int s = i % ZQ_NUM_SLOTS;
            p.setSlotFactorySelection (s, i % 10, i % 12);
            const auto selection = p.getSlotFactorySelection ((s + 5) % ZQ_NUM_SLOTS);
            EXPECT_TRUE ((selection.category == -1 && selection.index == -1)
                         || getFactoryPattern (selection.category, selection.index).isValid());
            p.roomType = i % ZQ_NUM_ROOM_TYPES;
            p.reverbType = i % ZQ_NUM_REVERB_TYPES;
            int size = 0;
            if (const char* preset = BinaryData::getNamedResource (REVERB_TYPE_FILENAMES[i % ZQ_NUM_REVERB_TYPES], size))
                p.setReverbState (preset, size);

            p.presetModel.setSelectedPreset (i % 2, 0);
            (void) p.presetModel.getSelectedPreset();

            auto& seq = p.synth.slotSequencers[(size_t) s];
            ZQSequencer::EventData e;
            e.note = 1 + i % 8;
            seq.insertEvent (i % 4, e, 0.5f);
            (void) seq.getState();

            setSlotParam (p, s, ZQSlotParamGain, (float) (i % 10) / 10.0f);
            p.outputPeak[0] = 0.0f;
            p.outputPeak[1] = 0.0f;
        }
        --running;
    });

    go = true;
    host.join();
    editor.join();
    audio.join();

    EXPECT_TRUE (juce::isPositiveAndBelow (p.roomType.load(), ZQ_NUM_ROOM_TYPES));
    EXPECT_TRUE (juce::isPositiveAndBelow (p.reverbType.load(), ZQ_NUM_REVERB_TYPES));
}

// A slot's factory selection is written and read as one pair: a reader sees either pair a writer
// stored, never the category of one with the index of the other (here (8, 17) would name no pattern).
TEST (ProcessorStateThreads, FactorySelectionsAreReadAsWholePairs)
{
    TizzoAudioProcessor p;
    ASSERT_TRUE (getFactoryPattern (0, 17).isValid());
    ASSERT_TRUE (getFactoryPattern (8, 3).isValid());
    ASSERT_FALSE (getFactoryPattern (8, 17).isValid());
    p.setSlotFactorySelection (4, 0, 17);

    std::atomic<bool> stop { false };
    std::thread writer ([&]
    {
        for (int i = 0; ! stop.load(); ++i)
            p.setSlotFactorySelection (4, i % 2 == 0 ? 0 : 8, i % 2 == 0 ? 17 : 3);
    });

    int mixed = 0;
    for (int i = 0; i < 200000; ++i)
    {
        const auto selection = p.getSlotFactorySelection (4);
        const bool first = selection.category == 0 && selection.index == 17;
        const bool second = selection.category == 8 && selection.index == 3;
        if (! (first || second))
            ++mixed;
    }

    stop = true;
    writer.join();
    EXPECT_EQ (mixed, 0);
}

namespace
{
    // How many rounds the whole-state test runs: 20000 unless TIZZO_WHOLE_STATE_ROUNDS says
    // otherwise (the ThreadSanitizer suite runs fewer; it looks at every access, not at chance).
    int wholeStateRounds()
    {
        if (const char* value = std::getenv ("TIZZO_WHOLE_STATE_ROUNDS"))
            if (const int n = juce::String (value).getIntValue(); n > 0)
                return n;

        return 20000;
    }
}

// The host restores state A on its thread while the window loads state B as a preset and a third
// thread saves. Every saved state is A or B byte for byte, never a mixture (reverb type of one,
// parameters and patterns of the other), and the processor ends as A or B whole.
TEST (ProcessorStateThreads, WholeStateOperationsDoNotInterleave)
{
    ScopedRecordingNotifier notices;
    TempProductFolders tmp;
    TizzoAudioProcessor p (tmp.folders());
    p.presetModel.invalidateSelection();

    // Two states that differ in every part: reverb type, room, factory selections, parameters and
    // patterns. Each is taken as the processor writes it after applying it.
    auto canonical = [&p] (const juce::MemoryBlock& blob)
    {
        EXPECT_TRUE (p.setStateInformation (blob.getData(), (int) blob.getSize(), true));
        return stateOf (p);
    };

    // Patterns without events keep the rounds cheap; B's single events still tell them apart.
    p.reverbType = 1;
    p.roomType = 1;
    for (int s = 0; s < ZQ_NUM_SLOTS; ++s)
    {
        auto& sequencer = p.synth.slotSequencers[(size_t) s];
        auto settingsOnly = sequencer.getState();
        settingsOnly.setSize (ProcessorState::minPatternSize);
        ASSERT_TRUE (sequencer.setState (settingsOnly.getData(), settingsOnly.getSize()));
        p.setSlotFactorySelection (s, 0, s);
        setSlotParam (p, s, ZQSlotParamGain, 0.25f);
    }
    setParam (p, ZQParamOutputVolume, 0.2f);
    const auto a = canonical (stateOf (p));

    p.reverbType = 6;
    p.roomType = 3;
    for (int s = 0; s < ZQ_NUM_SLOTS; ++s)
    {
        p.setSlotFactorySelection (s, -1, -1);
        setSlotParam (p, s, ZQSlotParamGain, 0.75f);
        ZQSequencer::EventData e;
        e.note = 1 + s % 8;
        p.synth.slotSequencers[(size_t) s].insertEvent (s % 4, e, 0.25f);
    }
    setParam (p, ZQParamOutputVolume, 0.9f);
    const auto b = canonical (stateOf (p));

    ASSERT_FALSE (sameBytes (a, b));
    ASSERT_TRUE (sameBytes (canonical (a), a));

    const int rounds = wholeStateRounds();
    std::atomic<bool> go { false };
    std::atomic<int> mixed { 0 }, saves { 0 };

    std::thread host ([&]
    {
        while (! go.load()) {}
        for (int i = 0; i < rounds; ++i)
            p.setStateInformation (a.getData(), (int) a.getSize());
    });

    std::thread window ([&]
    {
        while (! go.load()) {}
        for (int i = 0; i < rounds; ++i)
            p.setStateInformation (b.getData(), (int) b.getSize(), true);
    });

    std::thread saver ([&]
    {
        while (! go.load()) {}
        for (int i = 0; i < rounds; ++i)
        {
            juce::MemoryBlock saved;
            p.getStateInformation (saved);
            ++saves;
            if (! sameBytes (saved, a) && ! sameBytes (saved, b))
                ++mixed;
        }
    });

    go = true;
    host.join();
    window.join();
    saver.join();

    EXPECT_EQ (saves.load(), rounds);
    EXPECT_EQ (mixed.load(), 0) << "of " << rounds << " saved states";

    const auto live = stateOf (p);
    EXPECT_TRUE (sameBytes (live, a) || sameBytes (live, b));
}
