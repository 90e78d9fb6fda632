// A state restore on the host's thread while the audio thread renders and the editor's thread reads
// and writes what the editor touches: selections, room and reverb lists, the catalogue selection,
// pattern edits, peaks. Run under ThreadSanitizer, this shows the threads share nothing unguarded.
// Then whole-state operations against each other: host restores and saves against preset loads
// made through the preset screen.
#include "ProcessorFixtures.h"

#include "FactoryPatternTables.h"
#include "PluginEditor.h"
#include "ProcessorState.h"
#include "zq_presetmanager/PresetScreenFixtures.h"
#include "support/OpenWindow.h"

#include <atomic>
#include <cstdlib>
#include <functional>
#include <thread>

using namespace proctest;

TEST (ProcessorStateThreads, RestoreAgainstEditorAndAudio)
{
    TestSupport::ScopedAlertRecorder notices;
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
    // Builds without the instrument archives (the ThreadSanitizer build) report them missing; a
    // box left queued would open under a later test.
    TestSupport::ScopedAlertRecorder notices;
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

namespace
{
    // Every field of a saved state, by what it belongs to: the sounds (reverb, room, factory
    // selections, parameters, patterns) and the selected preset's identity (its title hashes).
    bool sameSounds (const ProcessorState::Contents& x, const ProcessorState::Contents& y)
    {
        return x.version == y.version
               && x.settings.reverbType == y.settings.reverbType
               && x.settings.roomType == y.settings.roomType
               && x.settings.slotPresetCategory == y.settings.slotPresetCategory
               && x.settings.slotPresetIndex == y.settings.slotPresetIndex
               && x.parameterValues == y.parameterValues
               && x.patterns == y.patterns;
    }

    bool sameIdentity (const ProcessorState::Contents& x, const ProcessorState::Contents& y)
    {
        return x.settings.presetCategoryHash == y.settings.presetCategoryHash
               && x.settings.presetTitleHash == y.settings.presetTitleHash;
    }

    ProcessorState::Contents decode (const juce::MemoryBlock& blob)
    {
        ProcessorState::Contents c;
        EXPECT_TRUE (ProcessorState::read (blob.getData(), blob.getSize(), c));
        return c;
    }

    // Two presets on disk whose states differ in every part: factory preset "PA" (in "Grooves") and
    // user preset "PB". Patterns without events keep the rounds cheap; B's single events still tell
    // them apart. The folders exist before the processor is made (it lists the factory categories
    // once); the presets are written from its own states afterwards.
    struct TwoPresets
    {
        TwoPresets()
        {
            tmp.factoryCategory ("01_Grooves");
            tmp.user.getChildFile ("User Presets").createDirectory();
        }

        void writeFrom (TizzoAudioProcessor& p)
        {
            p.reverbType = 1;
            p.roomType = 1;
            for (int s = 0; s < ZQ_NUM_SLOTS; ++s)
            {
                auto& sequencer = p.synth.slotSequencers[(size_t) s];
                auto settingsOnly = sequencer.getState();
                settingsOnly.setSize (ProcessorState::minPatternSize);
                EXPECT_TRUE (sequencer.setState (settingsOnly.getData(), settingsOnly.getSize()));
                p.setSlotFactorySelection (s, 0, s);
                setSlotParam (p, s, ZQSlotParamGain, 0.25f);
            }
            setParam (p, ZQParamOutputVolume, 0.2f);
            EXPECT_TRUE (TempProductFolders::writePreset (tmp.factoryCategory ("01_Grooves").getChildFile ("01_PA.tizzopreset"), stateOf (p, true)));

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
            EXPECT_TRUE (TempProductFolders::writePreset (pbFile(), stateOf (p, true)));

            EXPECT_TRUE (p.presetModel.reloadCategory (grooves));
            EXPECT_TRUE (p.presetModel.reloadCategory (userPresets));
        }

        juce::File pbFile() const { return tmp.user.getChildFile ("User Presets").getChildFile ("PB.tizzopreset"); }

        TempProductFolders tmp;
        static constexpr int grooves = 0, userPresets = 1;
    };

    using TestSupport::openWindow;

    // A row click on the preset screen, as the user makes it: the category, then the preset.
    void clickRow (PresetManagerView& view, int category, int index)
    {
        if (view.getSelectedCategory() != category)
            view.userSelectedListItem (0, category);

        view.userSelectedListItem (1, index);
    }
}

// The host restores state A (factory preset PA selected) on its thread while the window loads user
// preset PB through the preset screen's row, and a third thread saves. Every saved state is, field
// by field, A with PA's identity or PB's sounds with PB's identity: never one preset's sounds with
// the other's title hashes, nor a mixture of sounds. The processor ends as one of them, whole.
TEST (ProcessorStateThreads, WholeStateOperationsDoNotInterleave)
{
    TestSupport::ScopedAlertRecorder notices;
    TwoPresets presets;
    TizzoAudioProcessor p (presets.tmp.folders());
    presets.writeFrom (p);
    auto window = openWindow (p);
    auto& view = window->presetController.view;
    view.revealButtonClicked();

    ASSERT_EQ (p.presetModel.getCategory (TwoPresets::grooves).title, "Grooves");
    ASSERT_EQ (p.presetModel.getCategory (TwoPresets::userPresets).presets.size(), 1);

    // What the host restores: a project saved with PA loaded.
    clickRow (view, TwoPresets::grooves, 0);
    const auto hostA = stateOf (p);
    // What a save finds after the window loaded PB.
    clickRow (view, TwoPresets::userPresets, 0);
    const auto loadedB = stateOf (p);

    const auto expectedA = decode (hostA), expectedB = decode (loadedB);
    ASSERT_FALSE (sameSounds (expectedA, expectedB));
    ASSERT_FALSE (sameIdentity (expectedA, expectedB));
    ASSERT_EQ (expectedA.settings.presetTitleHash, PresetManagerModel::titleHash ("PA"));
    ASSERT_EQ (expectedB.settings.presetTitleHash, PresetManagerModel::titleHash ("PB"));

    const int rounds = wholeStateRounds();
    std::atomic<bool> go { false };
    std::atomic<int> mixed { 0 }, crossed { 0 }, saves { 0 };

    std::thread host ([&]
    {
        while (! go.load()) {}
        for (int i = 0; i < rounds; ++i)
            p.setStateInformation (hostA.getData(), (int) hostA.getSize());
    });

    std::thread saver ([&]
    {
        while (! go.load()) {}
        for (int i = 0; i < rounds; ++i)
        {
            juce::MemoryBlock saved;
            p.getStateInformation (saved);
            ++saves;
            ProcessorState::Contents c;

            if (! ProcessorState::read (saved.getData(), saved.getSize(), c))
            {
                ++mixed;
                continue;
            }

            const bool isA = sameSounds (c, expectedA) && sameIdentity (c, expectedA);
            const bool isB = sameSounds (c, expectedB) && sameIdentity (c, expectedB);

            if (! isA && ! isB)
            {
                ++mixed;
                if ((sameSounds (c, expectedA) && sameIdentity (c, expectedB)) || (sameSounds (c, expectedB) && sameIdentity (c, expectedA)))
                    ++crossed;
            }
        }
    });

    // The window: the message thread, through the screen's own row.
    go = true;
    for (int i = 0; i < rounds; ++i)
        view.userSelectedListItem (1, 0);

    host.join();
    saver.join();

    EXPECT_EQ (saves.load(), rounds);
    EXPECT_EQ (mixed.load(), 0) << "of " << rounds << " saved states; " << crossed.load()
                                << " held one preset's sounds with the other's title hashes";

    const auto live = decode (stateOf (p));
    EXPECT_TRUE ((sameSounds (live, expectedA) && sameIdentity (live, expectedA))
                 || (sameSounds (live, expectedB) && sameIdentity (live, expectedB)));
}

// A host restore that comes while the window loads a preset waits until the load has also set the
// selection: it cannot land in between, whichever way the preset is loaded. Had it, the restored
// sounds would play under the loaded preset's name, and Save would write them into that preset's
// file.
TEST (ProcessorStateThreads, AHostRestoreWaitsForALoadAndItsSelection)
{
    TestSupport::ScopedAlertRecorder notices;
    TwoPresets presets;
    TizzoAudioProcessor p (presets.tmp.folders());
    presets.writeFrom (p);
    auto window = openWindow (p);
    auto& controller = window->presetController;
    auto& view = controller.view;
    view.revealButtonClicked();

    clickRow (view, TwoPresets::grooves, 0);
    const auto hostA = stateOf (p);
    juce::MemoryBlock pbBefore;
    ASSERT_TRUE (presets.pbFile().loadFileAsData (pbBefore));

    struct Way
    {
        const char* name;
        std::function<void()> loadPB;
    };

    const Way ways[] = {
        { "row", [&] { clickRow (view, TwoPresets::userPresets, 0); } },
        { "arrow", [&] { view.nextPresetButtonClicked(); } },
        { "Load...", [&] { controller.importFile (presets.pbFile()); } },
    };

    for (const auto& way : ways)
    {
        SCOPED_TRACE (way.name);
        ASSERT_TRUE (p.setStateInformation (hostA.getData(), (int) hostA.getSize(), false));
        pmtest::pumpMessages();
        ASSERT_EQ (view.revealButton.preset.title, "PA");

        std::thread host;
        bool heldBetween = false;

        controller.setTestHooks ({ [&]
        {
            // Between the load and its selection no other thread can take the whole state...
            std::thread other ([&] { heldBetween = ! p.tryLockWholeState(); });
            other.join();

            // ...so a host's restore made now waits for both.
            host = std::thread ([&] { p.setStateInformation (hostA.getData(), (int) hostA.getSize()); });
        } });

        way.loadPB();
        controller.setTestHooks ({});
        ASSERT_TRUE (host.joinable()) << "loaded nothing";
        host.join();
        pmtest::pumpMessages();

        EXPECT_TRUE (heldBetween);

        // The host's restore came last: its sounds with its own preset, in the state and on the
        // screen.
        EXPECT_TRUE (sameBytes (stateOf (p), hostA));
        EXPECT_EQ (view.revealButton.preset.title, "PA");
        EXPECT_FALSE (view.panel.saveButton.enabled);

        // Save writes no preset's file with another's state.
        view.panelSaveClicked();
        juce::MemoryBlock pbAfter;
        ASSERT_TRUE (presets.pbFile().loadFileAsData (pbAfter));
        EXPECT_TRUE (sameBytes (pbAfter, pbBefore));
    }
}
