// The window's slot handling: the slot page opened from a pad's thumbnail and closed again, the
// instrument and sync choices of pads and panels kept in step, slot pattern files, factory and new
// patterns, and the pull of the processor's whole state into every view. Message thread only.
#include "PluginEditor.h"

#include "EmbeddedResources.h"
#include "PluginProcessor.h"
#include "SlotFiles.h"
#include "ZQParameters.h"
#include "FactoryPatternTables.h"

namespace
{
    bool isSlot (int slot) noexcept { return juce::isPositiveAndBelow (slot, ZQ_NUM_SLOTS); }
}

//==============================================================================
void TizzoAudioProcessorEditor::setUpSlotPage()
{
    for (int slot = 0; slot < ZQ_NUM_SLOTS; ++slot)
        slotViews[(size_t) slot].setUp (slot, &processor.synth.slotSequencers[(size_t) slot], this, this, &editorView);
}

void TizzoAudioProcessorEditor::layOutSlotPage()
{
    // Every panel gets its bounds, open or not, so each follows a change of design.
    const auto bounds = layoutBounds (Layout::Main::slotPanel, getWidth(), getHeight());
    for (auto& panel : slotViews)
        panel.setBounds (bounds);
}

void TizzoAudioProcessorEditor::tickSlotPanels()
{
    for (auto& panel : slotViews)
        panel.syncParameters();
}

//==============================================================================
void TizzoAudioProcessorEditor::showEditor (int slot)
{
    if (! isSlot (slot))
        return;

    // One slot at a time: the pads are hidden while a slot is open, but a host may still ask.
    if (openSlot >= 0 && openSlot != slot)
        closeEditor (openSlot);

    if (auto* window = sequencerWindows[(size_t) slot].get())
    {
        // A window off the page does not follow the engine: its play bar is placed before it shows.
        window->followEngine();
        window->setVisible (true);
        editorView.addAndMakeVisible (window);
        window->toFront (false);
    }

    auto& panel = slotViews[(size_t) slot];
    panel.hasNewState();
    panel.setVisible (true);
    editorView.addAndMakeVisible (panel);
    panel.toFront (false);

    openSlot = slot;
    openSlotPanel = &panel;
    generalView.setVisible (false);
    editorView.setVisible (true);
}

void TizzoAudioProcessorEditor::closeEditor (int slot)
{
    if (! isSlot (slot))
        return;

    auto& pad = pads[(size_t) slot];
    pad.updatePatternAndParameters();
    pad.instrumentList.setItemIndex (processor.synth.slotSequencers[(size_t) slot].viewState.instrument.load (std::memory_order_relaxed));

    if (auto* window = sequencerWindows[(size_t) slot].get(); window != nullptr && window->getParentComponent() == &editorView)
        editorView.removeChildComponent (window);

    auto& panel = slotViews[(size_t) slot];
    if (panel.getParentComponent() == &editorView)
        editorView.removeChildComponent (&panel);

    if (openSlot == slot)
    {
        openSlot = -1;
        openSlotPanel = nullptr;
    }

    editorView.setVisible (false);
    generalView.setVisible (true);
}

void TizzoAudioProcessorEditor::sequencerIsClosed (int slot)
{
    if (isSlot (slot))
        pads[(size_t) slot].updatePatternAndParameters();
}

//==============================================================================
void TizzoAudioProcessorEditor::setSlotInstrument (int slot, int instrument)
{
    if (! isSlot (slot) || ! juce::isPositiveAndBelow (instrument, ZQ_NUM_INSTRUMENTS))
        return;

    // The instrument and the note of every event go together: the events play the sampler note
    // under which the instrument is registered. The pattern window does both and draws new events
    // with the new note.
    if (auto* window = sequencerWindows[(size_t) slot].get())
    {
        window->instrumentChange (instrument);
        return;
    }

    auto& sequencer = processor.synth.slotSequencers[(size_t) slot];
    sequencer.viewState.instrument.store (instrument, std::memory_order_relaxed);
    sequencer.setMidiNoteForAllEvents (instrumentMidiNotes[instrument]);
}

void TizzoAudioProcessorEditor::instrumentChange (int slot, int instrument)
{
    if (! isSlot (slot) || ! juce::isPositiveAndBelow (instrument, ZQ_NUM_INSTRUMENTS))
        return;

    setSlotInstrument (slot, instrument);
    slotViews[(size_t) slot].hasNewState();
}

void TizzoAudioProcessorEditor::instrumentChangeFromEditor (int slot, int instrument)
{
    if (! isSlot (slot) || ! juce::isPositiveAndBelow (instrument, ZQ_NUM_INSTRUMENTS))
        return;

    pads[(size_t) slot].instrumentList.setItemIndex (instrument);
    setSlotInstrument (slot, instrument);
}

void TizzoAudioProcessorEditor::hostSyncChange (int slot, int mode)
{
    if (! isSlot (slot) || ! juce::isPositiveAndBelow (mode, 3))
        return;

    processor.synth.slotSequencers[(size_t) slot].syncMode.store (mode, std::memory_order_relaxed);

    // The slot's other sync group (hidden in the current design) shows it too, at once.
    pads[(size_t) slot].syncButtons.setSelectedIndex (mode);
    slotViews[(size_t) slot].syncModeButtons.setSelectedIndex (mode);
}

//==============================================================================
void TizzoAudioProcessorEditor::saveSlot (int slot)
{
    if (isSlot (slot))
        slotFiles.save (SlotFiles::capture (processor, slot));
}

void TizzoAudioProcessorEditor::loadSlot (int slot)
{
    if (! isSlot (slot))
        return;

    // The dialog belongs to the window: when the window closes first, this is never called.
    slotFiles.load ([this, slot] (const void* data, size_t size)
    {
        return loadSlot (slot, data, (int) size, false);
    });
}

void TizzoAudioProcessorEditor::saveSlotFromSequencer (int slot) { saveSlot (slot); }
void TizzoAudioProcessorEditor::loadSlotFromSequencer (int slot) { loadSlot (slot); }

bool TizzoAudioProcessorEditor::loadSlot (int slot, const void* data, int size, bool clearFactorySelection)
{
    if (! isSlot (slot) || data == nullptr || size <= 0)
        return false;

    if (! SlotFiles::apply (processor, slot, data, (size_t) size))
        return false;

    const auto& sequencer = processor.synth.slotSequencers[(size_t) slot];
    auto& pad = pads[(size_t) slot];
    auto* window = sequencerWindows[(size_t) slot].get();
    const int syncMode = sequencer.syncMode.load (std::memory_order_relaxed);

    if (window != nullptr)
        window->syncValuesWithDSP();

    pad.instrumentList.setItemIndex (sequencer.viewState.instrument.load (std::memory_order_relaxed));
    pad.syncButtons.setSelectedIndex (syncMode);
    slotViews[(size_t) slot].syncModeButtons.setSelectedIndex (syncMode);
    pad.updatePatternAndParameters();

    if (clearFactorySelection)
    {
        pad.popup.setSelectedPreset (-1, -1, true);
        if (window != nullptr)
            window->header.popup.setSelectedPreset (-1, -1, true);
        processor.setSlotFactorySelection (slot, -1, -1);
    }

    slotViews[(size_t) slot].hasNewState();
    repaint();
    return true;
}

//==============================================================================
bool TizzoAudioProcessorEditor::loadFactoryPattern (int slot, int category, int index)
{
    if (! isSlot (slot))
        return false;

    // A pair outside the tables, or a pattern missing from the catalogue, applies nothing.
    const auto ref = getFactoryPattern (category, index);
    if (! ref.isValid())
        return false;

    int size = 0;
    const auto* data = BinaryData::getNamedResource (ref.resourceName, size);
    if (data == nullptr || size <= 0)
        return false;

    if (! loadSlot (slot, data, size, false))
        return false;

    processor.setSlotFactorySelection (slot, category, index);
    return true;
}

void TizzoAudioProcessorEditor::slotPresetChanged (int slot, int category, int index)
{
    // The pad's popup made the choice and already shows it; the pattern window's follows.
    if (loadFactoryPattern (slot, category, index))
        if (auto* window = sequencerWindows[(size_t) slot].get())
            window->header.popup.setSelectedPreset (category, index, true);
}

void TizzoAudioProcessorEditor::slotPresetChangeFromSequencer (int slot, int category, int index)
{
    if (loadFactoryPattern (slot, category, index))
        pads[(size_t) slot].popup.setSelectedPreset (category, index, true);
}

void TizzoAudioProcessorEditor::newDocumentFromSequencer (int slot)
{
    int size = 0;
    if (const auto* data = BinaryData::getNamedResource ("basic_empty_tizzoslot", size); data != nullptr && size > 0)
        loadSlot (slot, data, size, true);
}

//==============================================================================
void TizzoAudioProcessorEditor::pullSlot (int slot)
{
    if (! isSlot (slot))
        return;

    auto& sequencer = processor.synth.slotSequencers[(size_t) slot];
    // A host thread may be replacing this slot's pattern right now; what the views read of it
    // (settings and events) is taken whole, before or after.
    const auto lock = sequencer.lockForEditing();

    const auto selection = processor.getSlotFactorySelection (slot);
    const int category = selection.category;
    const int index = selection.index;
    const int syncMode = sequencer.syncMode.load (std::memory_order_relaxed);

    if (auto* window = sequencerWindows[(size_t) slot].get())
    {
        window->syncValuesWithDSP();
        window->header.popup.setSelectedPreset (category, index, true);
    }

    auto& pad = pads[(size_t) slot];
    pad.instrumentList.setItemIndex (sequencer.viewState.instrument.load (std::memory_order_relaxed));
    pad.syncButtons.setSelectedIndex (syncMode);
    slotViews[(size_t) slot].syncModeButtons.setSelectedIndex (syncMode);
    pad.popup.setSelectedPreset (category, index, true);
    pad.updatePatternAndParameters();
    slotViews[(size_t) slot].hasNewState();
}

void TizzoAudioProcessorEditor::hasNewState()
{
    presetController.presetWasChangedByHost();

    for (int slot = 0; slot < ZQ_NUM_SLOTS; ++slot)
        pullSlot (slot);

    // The master lists show what plays: a preset or a host restore may have changed both.
    reverbTypeList.setItemIndex (processor.reverbType.load (std::memory_order_relaxed));
    roomList.setItemIndex (processor.roomType.load (std::memory_order_relaxed));

    repaint();
}
