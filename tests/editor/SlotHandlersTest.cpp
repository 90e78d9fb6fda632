// The window's slot handling: opening and closing the slot page, the instrument and sync choices
// kept in step, factory and new patterns, slot files through the window, the master lists, and
// the pull of a whole state into every view.
#include "PluginEditor.h"

#include "EmbeddedResources.h"
#include "FactoryPatternTables.h"
#include "PluginProcessor.h"
#include "ProcessorState.h"
#include "SlotFiles.h"
#include "ZQParameters.h"
#include "ZQSequencer.h"
#include "editor/widgets/WidgetEvents.h"
#include "support/OpenWindow.h"
#include "support/TempFolder.h"
#include "support/TestProcessor.h"

#include <gtest/gtest.h>

#include <memory>

namespace
{
    using TestSupport::openWindow;

    // Reads a parameter by its processor-wide index as the normalized value.
    float param (TizzoAudioProcessor& p, int id)
    {
        return static_cast<juce::AudioProcessorParameter*> (p.getParameterByIndex (id))->getValue();
    }

    // A click is a mouse-down then a mouse-up at the same point, 5,5 in the component unless other
    // coordinates are given.
    void click (juce::Component& c, float x = 5.0f, float y = 5.0f)
    {
        c.mouseDown (WidgetEvents::at (c, x, y));
        c.mouseUp (WidgetEvents::at (c, x, y));
    }

    // An empty pattern with the sequencer's default settings (the start-up state gives slots events).
    void clearSlot (ZQSequencer& seq)
    {
        juce::MemoryBlock state;
        SlotPattern().appendSequencerState (state);
        ASSERT_TRUE (seq.setState (state));
    }

    // Event i goes to beat i % 4 at offset 0.1·(i / 4) into it. For example, 9 events fill beats 0
    // to 3 with 3, 2, 2 and 2 events, at offsets 0, 0.1 and 0.2.
    void addEvents (ZQSequencer& seq, int count, int note)
    {
        for (int i = 0; i < count; ++i)
        {
            ZQSequencer::EventData e;
            e.note = note;
            ASSERT_TRUE (seq.insertEvent (i % 4, e, 0.1f * (float) (i / 4)).has_value());
        }
    }

    // Everything of every slot that a slot load or a factory choice could touch.
    std::vector<juce::MemoryBlock> allSlots (TizzoAudioProcessor& p)
    {
        std::vector<juce::MemoryBlock> slots;
        for (int s = 0; s < ZQ_NUM_SLOTS; ++s)
        {
            // The factory category and index are appended as two 32-bit ints, so a changed
            // selection alone also makes snapshots differ.
            auto bytes = SlotFiles::capture (p, s);
            const juce::int32 pair[2] { p.getSlotFactorySelection (s).category, p.getSlotFactorySelection (s).index };
            bytes.append (pair, sizeof (pair));
            slots.push_back (bytes);
        }
        return slots;
    }

    juce::MemoryBlock factoryBytes (int category, int index)
    {
        // Returns the factory pair's embedded resource byte for byte, or an empty block if no
        // resource has that name.
        int size = 0;
        const auto* data = BinaryData::getNamedResource (getFactoryPattern (category, index).resourceName, size);
        return data != nullptr ? juce::MemoryBlock (data, (size_t) size) : juce::MemoryBlock();
    }
}

//==============================================================================
TEST (SlotHandlers, ThumbnailOpensTheSlotAndCloseReturnsWithTheEdits)
{
    TestSupport::Processor p;
    auto editor = openWindow (p);
    auto& seq = p.synth.slotSequencers[4];
    // Slot 4 gets a shuffle mode, a humanize amount and a delay that the panel must show when it
    // opens.
    clearSlot (seq);
    seq.shuffleMode = 0;
    seq.humanizeAmounts[1] = 0.55f;
    p.getParameterByIndex (zqSlotParamIndex (4, ZQSlotParamDelay))->setValueNotifyingHost (0.125f);

    // Clicking the pad's pattern thumbnail opens slot 4 in place of the general view.
    editor->pads[4].seqRepClick();
    ASSERT_EQ (editor->getOpenSlot(), 4);
    auto& panel = editor->slotViews[4];
    EXPECT_FALSE (editor->generalView.isVisible());
    EXPECT_TRUE (editor->editorView.isVisible());
    EXPECT_EQ (panel.getParentComponent(), &editor->editorView);
    EXPECT_TRUE (panel.isVisible());
    // The slot's pattern window lies under its panel; no other slot's is on the page.
    auto* window = editor->sequencerWindows[4].get();
    ASSERT_NE (window, nullptr);
    EXPECT_EQ (window->getParentComponent(), &editor->editorView);
    // A lower child index puts the pattern window beneath the panel.
    EXPECT_LT (editor->editorView.getIndexOfChildComponent (window), editor->editorView.getIndexOfChildComponent (&panel));
    // The pattern window takes the top 320 rows of the 1024-wide page, and the panel the 168 rows
    // below it.
    EXPECT_EQ (window->getBounds(), juce::Rectangle<int> (0, 0, 1024, 320));
    // Only slot 4's window and panel are attached; every other slot's has no parent.
    for (int s = 0; s < ZQ_NUM_SLOTS; ++s)
    {
        if (s != 4)
        {
            EXPECT_EQ (editor->sequencerWindows[(size_t) s]->getParentComponent(), nullptr) << s;
        }
    }
    EXPECT_EQ (panel.getBounds(), juce::Rectangle<int> (0, 320, 1024, 168));
    EXPECT_EQ (editor->openSlotPanel, &panel);
    for (int s = 0; s < ZQ_NUM_SLOTS; ++s)
    {
        if (s != 4)
        {
            EXPECT_EQ (editor->slotViews[(size_t) s].getParentComponent(), nullptr) << s;
        }
    }

    // The panel shows the slot as it is.
    EXPECT_TRUE (panel.shuffleModeButtons.buttons[0].selected);
    // A humanize amount of 0.55 shows as 55.0%.
    EXPECT_EQ (panel.humanizeEditor.valueLabels[1].getText(), "55.0%");
    EXPECT_FLOAT_EQ (panel.delayFader.getValue(), 0.125f);

    // Edits meanwhile: an instrument from the panel's list and new events in the pattern.
    panel.listItemChanged (0, 6);
    addEvents (seq, 5, instrumentMidiNotes[6]);

    // The close button is the compact design's; the desktop one belongs to the pattern window.
    editor->setSize (1024, 335);
    ASSERT_TRUE (panel.closeButton.isVisible());
    click (panel.closeButton);

    // Closing returns to the general view and detaches the slot's panel and pattern window.
    EXPECT_EQ (editor->getOpenSlot(), -1);
    EXPECT_TRUE (editor->generalView.isVisible());
    EXPECT_FALSE (editor->editorView.isVisible());
    EXPECT_EQ (panel.getParentComponent(), nullptr);
    EXPECT_EQ (window->getParentComponent(), nullptr);
    EXPECT_EQ (editor->openSlotPanel, nullptr);

    // The window's own close button returns as well.
    editor->setSize (1024, 488);
    editor->showEditor (4);
    window->closeButtonClick();
    EXPECT_EQ (editor->getOpenSlot(), -1);
    EXPECT_TRUE (editor->generalView.isVisible());
    // After closing, the pad shows the instrument chosen on the panel and counts the events added
    // while the slot was open.
    EXPECT_EQ (editor->pads[4].instrumentList.selectedIndex, 6);
    EXPECT_EQ (editor->pads[4].seqRep.eventCount, seq.getNumEvents());
}

TEST (SlotHandlers, InstrumentFollowsBothWays)
{
    TestSupport::Processor p;
    auto editor = openWindow (p);
    auto& seq = p.synth.slotSequencers[2];
    clearSlot (seq);
    // The six events start with the note of the slot's current instrument.
    addEvents (seq, 6, instrumentMidiNotes[seq.viewState.instrument.load()]);

    // From the pad: the sequencer, every event's note and the panel follow.
    editor->pads[2].listItemChanged (PadButton::instrumentListId, 5);
    EXPECT_EQ (seq.viewState.instrument.load(), 5);
    {
        // Events are read under the editing lock.
        const auto lock = seq.lockForEditing();
        for (const auto& beat : seq.beats)
            for (const auto* e : beat.events)
                EXPECT_EQ (e->data.note, instrumentMidiNotes[5]);
    }
    EXPECT_EQ (editor->sequencerWindows[2]->pattern.instrumentNote, instrumentMidiNotes[5]);
    // The panel, opened afterwards, shows the pad's choice in its list and in its overlay.
    editor->showEditor (2);
    EXPECT_EQ (editor->slotViews[2].instrumentList.selectedIndex, 5);
    EXPECT_EQ (editor->slotViews[2].overlayInstrument, 5);

    // From the panel: the pad's list follows at once.
    editor->slotViews[2].listItemChanged (0, 1);
    EXPECT_EQ (seq.viewState.instrument.load(), 1);
    EXPECT_EQ (editor->pads[2].instrumentList.selectedIndex, 1);
    EXPECT_EQ (editor->slotViews[2].overlayInstrument, 1);
    EXPECT_EQ (editor->sequencerWindows[2]->pattern.instrumentNote, instrumentMidiNotes[1]);
    {
        const auto lock = seq.lockForEditing();
        for (const auto& beat : seq.beats)
            for (const auto* e : beat.events)
                EXPECT_EQ (e->data.note, instrumentMidiNotes[1]);
    }

    // Indices outside the eight instruments change nothing.
    editor->instrumentChange (2, 8);
    editor->instrumentChangeFromEditor (2, -1);
    EXPECT_EQ (seq.viewState.instrument.load(), 1);
}

TEST (SlotHandlers, BothSyncGroupsFollowEitherOne)
{
    TestSupport::Processor p;
    auto editor = openWindow (p);
    auto& seq = p.synth.slotSequencers[9];

    editor->setSize (1024, 335);    // the pads' groups show in the compact design
    // Each click sets the sequencer's mode and selects the matching button in the other group.
    click (editor->pads[9].syncButtons.buttons[0]);
    EXPECT_EQ (seq.syncMode.load(), 0);
    EXPECT_EQ (editor->slotViews[9].syncModeButtons.selectedIndex, 0);
    EXPECT_TRUE (editor->slotViews[9].syncModeButtons.buttons[0].selected);

    editor->setSize (1024, 488);    // the panel's group shows in the desktop design
    editor->showEditor (9);
    click (editor->slotViews[9].syncModeButtons.buttons[2]);
    EXPECT_EQ (seq.syncMode.load(), 2);
    EXPECT_TRUE (editor->pads[9].syncButtons.buttons[2].selected);
    EXPECT_FALSE (editor->pads[9].syncButtons.buttons[0].selected);

    // A host sync value of 3 leaves the mode at 2.
    editor->hostSyncChange (9, 3);
    EXPECT_EQ (seq.syncMode.load(), 2);
}

//==============================================================================
TEST (SlotHandlers, FactoryChoiceFromPadFiveLoadsOnlySlotFive)
{
    TestSupport::Processor p;
    auto editor = openWindow (p);
    // A slot-5 value is changed first, so the factory load has something to overwrite.
    p.getParameterByIndex (zqSlotParamIndex (5, 0))->setValueNotifyingHost (0.9f);
    const auto before = allSlots (p);

    // Choosing category 0, pattern 0 on pad 5 loads that factory pattern into slot 5 alone.
    editor->pads[5].factoryPresetChange (0, 0);

    EXPECT_EQ (p.getSlotFactorySelection (5).category, 0);
    EXPECT_EQ (p.getSlotFactorySelection (5).index, 0);
    const auto expected = factoryBytes (0, 0);
    ASSERT_GT (expected.getSize(), 0u);
    // The slot's capture must equal the factory resource exactly, so a factory pattern is held in
    // the same form as a slot file.
    EXPECT_EQ (SlotFiles::capture (p, 5), expected);

    const auto after = allSlots (p);
    // Every other slot, its selection included, is byte for byte as before.
    for (int s = 0; s < ZQ_NUM_SLOTS; ++s)
    {
        if (s != 5)
        {
            EXPECT_EQ (after[(size_t) s], before[(size_t) s]) << s;
        }
    }

    // The header's popup shows the choice at once; the pad's made it (and shows it after a pull).
    EXPECT_EQ (editor->sequencerWindows[5]->header.popup.titleButton.title, "Shaker 8th");
    // hasNewState is the pull that brings the pad's popup up to date.
    editor->hasNewState();
    EXPECT_EQ (editor->pads[5].popup.titleButton.title, "Shaker 8th");

    // A choice in the header's popup reaches the pad's the same way.
    editor->sequencerWindows[5]->categoryAndPresetChange (1, 2);
    EXPECT_EQ (p.getSlotFactorySelection (5).category, 1);
    EXPECT_EQ (p.getSlotFactorySelection (5).index, 2);
    EXPECT_EQ (editor->pads[5].popup.titleButton.title, juce::String (getFactoryPattern (1, 2).title));
    EXPECT_EQ (SlotFiles::capture (p, 5), factoryBytes (1, 2));
    editor->sequencerWindows[5]->categoryAndPresetChange (0, 0);

    // The same pair again discards the edits made since.
    p.getParameterByIndex (zqSlotParamIndex (5, 0))->setValueNotifyingHost (0.01f);
    p.synth.slotSequencers[5].length = 1;
    editor->slotPresetChanged (5, 0, 0);
    EXPECT_EQ (SlotFiles::capture (p, 5), expected);
}

TEST (SlotHandlers, PairsOutsideTheTablesApplyNothing)
{
    TestSupport::Processor p;
    auto editor = openWindow (p);
    const auto before = allSlots (p);

    // The pairs are negative indices, a category or an index past the tables, and a mix of both.
    // None of the three entry points may change any slot or selection.
    for (auto pair : { std::pair<int, int> { -1, -1 }, { 10, 0 }, { 0, 18 }, { 9, 16 }, { 3, -2 } })
    {
        // loadFactoryPattern reports the refusal by returning false.
        EXPECT_FALSE (editor->loadFactoryPattern (3, pair.first, pair.second));
        editor->slotPresetChanged (3, pair.first, pair.second);
        editor->slotPresetChangeFromSequencer (3, pair.first, pair.second);
    }
    EXPECT_EQ (allSlots (p), before);
}

TEST (SlotHandlers, NewPatternOnSlotTwo)
{
    TestSupport::Processor p;
    auto editor = openWindow (p);
    // Slot 2 first gets a factory pair, so the new pattern has a real selection to clear.
    editor->pads[2].factoryPresetChange (1, 3);
    ASSERT_EQ (p.getSlotFactorySelection (2).category, 1);
    editor->hasNewState();
    ASSERT_NE (editor->pads[2].popup.titleButton.title, "---");

    // newDocument on the slot's pattern window starts a new pattern.
    editor->sequencerWindows[2]->newDocument();

    // Every slot-2 parameter returns to SlotPattern's defaults, with length 4, no events and
    // instrument 0.
    for (int k = 0; k < ZQ_NUM_SLOT_PARAMS; ++k)
        EXPECT_FLOAT_EQ (param (p, zqSlotParamIndex (2, k)), SlotPattern::defaultParameters[(size_t) k]) << k;
    const auto& seq = p.synth.slotSequencers[2];
    EXPECT_EQ (seq.length.load(), 4);
    EXPECT_EQ (seq.getNumEvents(), 0);
    EXPECT_EQ (editor->pads[2].popup.titleButton.title, "---");
    EXPECT_EQ (editor->sequencerWindows[2]->header.popup.titleButton.title, "---");
    EXPECT_EQ (editor->pads[2].instrumentList.selectedIndex, 0);

    // The saved processor state records -1 for both halves of slot 2's factory pair.
    juce::MemoryBlock state;
    p.getStateInformation (state);
    ProcessorState::Contents c;
    ASSERT_TRUE (ProcessorState::read (state.getData(), state.getSize(), c));
    EXPECT_EQ (c.settings.slotPresetCategory[2], -1);
    EXPECT_EQ (c.settings.slotPresetIndex[2], -1);
}

TEST (SlotHandlers, SlotFilesThroughTheWindow)
{
    TestSupport::Processor p;
    auto editor = openWindow (p);
    auto scripted = std::make_unique<tizzo::platform::ScriptedFileDialog>();
    auto* dialog = scripted.get();
    // The window's dialog is replaced by a scripted one, driven through the raw pointer.
    editor->slotFiles.setDialog (std::move (scripted));

    const auto folder = TestSupport::newTempFolder ("tizzo-slothandlers");
    ASSERT_TRUE (folder.createDirectory());
    const auto file = folder.getChildFile ("three.tizzoslot");

    auto& three = p.synth.slotSequencers[3];
    // Slot 3 gets instrument 2, sync mode 0 and nine events. Slot 7 gets a factory pair that the
    // import must keep.
    clearSlot (three);
    three.viewState.instrument = 2;
    three.syncMode = 0;
    addEvents (three, 9, instrumentMidiNotes[2]);
    p.setSlotFactorySelection (7, 4, 1);

    // Exporting from pad 3 saves that slot to the file given in the answer.
    editor->pads[3].presetListExport();
    ASSERT_TRUE (dialog->answer (file));
    ASSERT_TRUE (file.existsAsFile());

    // The import runs at the compact size.
    editor->setSize (1024, 335);
    editor->pads[7].presetListImport();
    ASSERT_TRUE (dialog->answer (file));

    // Slot 7 then matches slot 3 in everything a slot file holds, yet keeps its own factory pair
    // (4, 1).
    EXPECT_EQ (SlotFiles::capture (p, 7), SlotFiles::capture (p, 3));
    EXPECT_EQ (p.getSlotFactorySelection (7).category, 4);
    EXPECT_EQ (p.getSlotFactorySelection (7).index, 1);
    // The slot's views follow the load.
    EXPECT_EQ (editor->pads[7].instrumentList.selectedIndex, 2);
    EXPECT_TRUE (editor->pads[7].syncButtons.buttons[0].selected);
    EXPECT_EQ (editor->slotViews[7].syncModeButtons.selectedIndex, 0);
    EXPECT_EQ (editor->pads[7].seqRep.eventCount, 9);

    folder.deleteRecursively();
}

TEST (SlotHandlers, AWindowClosedWhileItsDialogIsOpenIsNeverCalledBack)
{
    struct Watched final : tizzo::platform::FileDialog
    {
        explicit Watched (bool& gone) : destroyed (gone) {}
        ~Watched() override { destroyed = true; }
        bool open (const tizzo::platform::FileDialogRequest&, Callback cb) override { pending = std::move (cb); return true; }
        bool ask (const tizzo::platform::FileDialogQuestion&, AnswerCallback) override { return false; }
        bool isOpen() const override { return static_cast<bool> (pending); }
        Callback pending;
        bool& destroyed;
    };

    TestSupport::Processor p;
    bool destroyed = false;
    {
        auto editor = openWindow (p);
        // The watched dialog replaces the window's own. loadSlot opens it and leaves its callback
        // pending.
        editor->slotFiles.setDialog (std::make_unique<Watched> (destroyed));
        editor->loadSlot (3);
        // Leaving the scope destroys the window while the dialog is still open.
        ASSERT_TRUE (editor->slotFiles.getDialog().isOpen());
    }
    // The dialog, and the callback that named the window, went with the window.
    EXPECT_TRUE (destroyed);
}

//==============================================================================
TEST (SlotHandlers, MasterListsSetTheProcessorAndFollowThePull)
{
    TestSupport::Processor p;
    auto editor = openWindow (p);
    editor->setVisible (true);

    // "Bright Large" through the list's popup.
    auto& reverb = editor->reverbTypeList;
    click (reverb.revealButton);
    ASSERT_TRUE (reverb.isOpen);
    // Once open, the list's popup sits at 705,75 and measures 145 by 210.
    EXPECT_EQ (reverb.getBounds(), juce::Rectangle<int> (705, 75, 145, 210));
    // The test spreads nine rows over the height minus 34, starting 17 down: (210 − 34) / 9 ≈ 19.6
    // each, so the middle of row 5 lies at 17 + 19.6 × 5.5 ≈ 124.6.
    const float rowH = (float) (reverb.getHeight() - 34) / 9.0f;
    const juce::Point<float> row5 (50.0f, 17.0f + rowH * 5.5f);
    ASSERT_EQ (reverb.rowAt (row5), 5);
    // Pressing and releasing on that row selects reverb type 5, closes the popup and shows the
    // type's name.
    reverb.mouseDown (WidgetEvents::at (reverb, row5.x, row5.y));
    reverb.mouseUp (WidgetEvents::at (reverb, row5.x, row5.y));
    EXPECT_EQ (p.reverbType.load(), 5);
    EXPECT_FALSE (reverb.isOpen);
    EXPECT_EQ (reverb.revealButton.title, "Bright Large");

    // List 1 on the window sets the room type.
    editor->listItemChanged (1, 3);
    EXPECT_EQ (p.roomType.load(), 3);

    // A state with another type and room: the lists show what now plays.
    TestSupport::Processor other;
    other.reverbType = 7;
    other.roomType = 1;
    juce::MemoryBlock state;
    other.getStateInformation (state);
    ASSERT_TRUE (p.setStateInformation (state.getData(), (int) state.getSize(), true));
    // The pull after setStateInformation makes both lists show the new selection and its name.
    editor->hasNewState();
    EXPECT_EQ (editor->reverbTypeList.selectedIndex, 7);
    EXPECT_EQ (editor->reverbTypeList.revealButton.title, "Dark Medium");
    EXPECT_EQ (editor->roomList.selectedIndex, 1);
    EXPECT_EQ (editor->roomList.revealButton.title, "Bright Room");
}

TEST (SlotHandlers, PullShowsAWholeNewStateInEveryView)
{
    // A state in which slot s plays instrument s % 8 in sync mode s % 3, with factory pairs that
    // include none.
    TestSupport::Processor source;
    // For example, slot 5 plays instrument 5 in sync mode 2 and shuffle mode 1 with six events.
    // Slots 3, 7 and 11 have no factory pair.
    for (int s = 0; s < ZQ_NUM_SLOTS; ++s)
    {
        auto& seq = source.synth.slotSequencers[(size_t) s];
        clearSlot (seq);
        seq.viewState.instrument = s % 8;
        seq.syncMode = s % 3;
        seq.shuffleMode = s % 2;
        addEvents (seq, s + 1, instrumentMidiNotes[s % 8]);
        const bool none = s % 4 == 3;
        // -1 for both halves marks a slot with no factory pattern.
        source.setSlotFactorySelection (s, none ? -1 : s % SLOT_PRESET_NUM_CATEGORIES, none ? -1 : s % 5);
    }
    juce::MemoryBlock state;
    source.getStateInformation (state);

    // Runs once with the general view shown and once with slot 6 open; the pull must leave the
    // open slot as it was.
    for (int openSlot : { -1, 6 })
    {
        SCOPED_TRACE (openSlot);
        TestSupport::Processor p;
        auto editor = openWindow (p);
        if (openSlot >= 0)
            editor->showEditor (openSlot);

        ASSERT_TRUE (p.setStateInformation (state.getData(), (int) state.getSize(), true));
        editor->hasNewState();

        for (int s = 0; s < ZQ_NUM_SLOTS; ++s)
        {
            SCOPED_TRACE (s);
            const auto& pad = editor->pads[(size_t) s];
            const auto& panel = editor->slotViews[(size_t) s];
            EXPECT_EQ (pad.instrumentList.selectedIndex, s % 8);
            EXPECT_EQ (panel.instrumentList.selectedIndex, s % 8);
            EXPECT_EQ (panel.overlayInstrument, s % 8);
            EXPECT_TRUE (pad.syncButtons.buttons[(size_t) (s % 3)].selected);
            EXPECT_TRUE (panel.syncModeButtons.buttons[(size_t) (s % 3)].selected);
            EXPECT_TRUE (panel.shuffleModeButtons.buttons[(size_t) (s % 2)].selected);
            EXPECT_EQ (pad.seqRep.eventCount, s + 1);

            const bool none = s % 4 == 3;
            // A slot with no pair shows --- in both popups; the others show the factory pattern's
            // title.
            const auto title = none ? juce::String ("---")
                                    : juce::String (getFactoryPattern (s % SLOT_PRESET_NUM_CATEGORIES, s % 5).title);
            EXPECT_EQ (pad.popup.titleButton.title, title);
            EXPECT_EQ (editor->sequencerWindows[(size_t) s]->header.popup.titleButton.title, title);
            EXPECT_EQ (pad.popup.selectedCategory, none ? -1 : s % SLOT_PRESET_NUM_CATEGORIES);
        }
        EXPECT_EQ (editor->getOpenSlot(), openSlot);
    }
}
