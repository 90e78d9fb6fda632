/*
 * Drives one pad of the main page. setUp binds the pad to a slot's sequencer, parameter callback
 * and delegate and builds its child controls; after that the window calls tick every 16 ms to move
 * the thumbnail's playhead and re-read the knobs. The layout follows the window height: desktop
 * shows the pan and gain knobs, and compact shows the sync buttons with their tooltip. Every
 * resize re-anchors the factory-pattern popup over the page. Each user choice (pattern,
 * instrument, sync mode, load, save, editor) is handed to the delegate together with the pad's
 * slot index.
 */
#include "slot/SlotPad.h"

#include "ImageHelpers.h"
#include "LayoutTables.h"
#include "ZQParameters.h"
#include "ZQSequencer.h"
#include "FactoryPatternTables.h"

#include <cmath>

namespace
{
    // Vertical list offsets for the top and bottom rows, indexed by slot / 4; setUp leaves the
    // middle row's offsets as they are.
    constexpr int popupListOffsetY[3] = { -120, 0, 40 }; // by row of pads (slots 0-3, 4-7, 8-11)

    // Copies a layout rectangle field by field into a JUCE integer rectangle.
    juce::Rectangle<int> toJuce (const Layout::Rect& r) { return { r.x, r.y, r.w, r.h }; }

    // The instrument icons: light ones for the drop-down face on the dark pad, ink ones for the
    // rows of the paper popup.
    const char* instrumentImagesDark[ZQ_NUM_INSTRUMENTS] = {
        "icon_egg", "icon_shaker", "icon_caxixi", "icon_tambourine",
        "icon_oneshot", "icon_ghungroos", "icon_calabash", "icon_seeds"
    };

    // Indexed by instrument in the same order as the dark set above, so entry i in both tables
    // must describe the same instrument.
    const char* instrumentListImages[ZQ_NUM_INSTRUMENTS] = {
        "icon_egg_dark", "icon_shaker_dark", "icon_caxixi_dark", "icon_tambourine_dark",
        "icon_oneshot_dark", "icon_ghungroos_dark", "icon_calabash_dark", "icon_seeds_dark"
    };

    // One tooltip picture per sync button, in the order the buttons are added in setUp.
    const char* const syncToolTipImages[3] = { "tooltip_slots_none", "tooltip_slots_beat", "tooltip_slots_timeline" };
}

PadButton::PadButton()
{
    patternsButton.image = ZQGraphics::GetImage ("button_patterns_default");
    patternsButton.imageSize = { 24.0f, 24.0f };
    patternsButton.active = true;
    patternsButton.delegate = this;
    addAndMakeVisible (patternsButton);
    addAndMakeVisible (seqRep);

    // The factory popup is filled once with the category and pattern titles. Two-column mode is
    // set on both the popup and its title list, which keep separate flags.
    popup.init (ZQPopupFactoryList::factoryCategoryTitles(), ZQPopupFactoryList::factoryPatternTitles(), 0, 0, this, 150.0f, 320.0f, true, false);
    popup.twoColumnMode = true;
    popup.titleList.twoColumns = true;

    // Thumbnail clicks reach seqRepClick, which forwards them as showEditor for this slot.
    seqRep.delegate = this;
}

PadButton::~PadButton()
{
    // An open popup or tooltip leaves the page with the pad.
    popup.close();
}

void PadButton::setUp (int slotIndex, ZQSequencer* slotSequencer, juce::Component* editor,
                       Delegate* padDelegate, ZQUICallback* callback)
{
    editorComponent = editor;
    sequencer = slotSequencer;
    delegate = padDelegate;
    // Out-of-range indices are clamped, so 12 becomes the last slot and -1 becomes slot 0.
    // Everything below uses the clamped value.
    slot = juce::jlimit (0, ZQ_NUM_SLOTS - 1, slotIndex);
    uiCallback = callback;

    // The list keeps the engine's static titles by pointer and never writes through it.
    instrumentList.init (this, editor, instrumentListId, const_cast<const char**> (instrumentItems),
                         ZQ_NUM_INSTRUMENTS, 0, false);
    instrumentList.setButtonImages (instrumentImagesDark, ZQ_NUM_INSTRUMENTS);
    instrumentList.setListImages (instrumentListImages, ZQ_NUM_INSTRUMENTS);
    addAndMakeVisible (instrumentList.revealButton);

    syncButtons.delegate = this;
    syncButtons.addRadioButton ("buttongroup_syncmode_none_default", "buttongroup_syncmode_none_selected",
                                "buttongroup_syncmode_none_hover", (float) Layout::Pad::syncButtonWidth, 24.0f, 0.0f);
    syncButtons.addRadioButton ("buttongroup_syncmode_beat_default", "buttongroup_syncmode_beat_selected",
                                "buttongroup_syncmode_beat_hover", (float) Layout::Pad::syncButtonWidth, 24.0f, 0.0f);
    syncButtons.addRadioButton ("buttongroup_syncmode_timeline_default", "buttongroup_syncmode_timeline_selected",
                                "buttongroup_syncmode_timeline_hover", (float) Layout::Pad::syncButtonWidth, 24.0f, 0.0f);
    addAndMakeVisible (syncButtons);

    for (size_t i = 0; i < 3; ++i)
        syncToolTip.images[i] = ZQGraphics::GetImage (syncToolTipImages[i]);
    syncToolTip.numImages = 3;
    addChildComponent (syncToolTip);
    syncToolTip.setVisible (false);

    // Rows hold four pads. Slot 9 gives row 2 and a list offset of 40, slot 2 gives row 0 and
    // -120, and the middle row keeps the popup's own offsets.
    const int row = slot / 4;
    if (row != 1)
    {
        popup.listOffsetX = 0;
        popup.listOffsetY = popupListOffsetY[row];
    }

    // The ids are computed once here; refreshKnob and the knobs' callbacks use them afterwards.
    panParamId = zqSlotParamIndex (slot, ZQSlotParamPan);
    gainParamId = zqSlotParamIndex (slot, ZQSlotParamGain);

    // Both knobs get the same set-up apart from their parameter id. With a callback present, the
    // current host value is shown immediately.
    for (auto* knob : { &panKnob, &gainKnob })
    {
        const int id = knob == &panKnob ? panParamId : gainParamId;
        knob->label = nullptr;
        knob->naturalSize = false;
        knob->inactive = false;
        knob->setParamId (id);
        knob->setCallback (callback);
        knob->frontImage = ZQGraphics::GetImage ("knob_front_xxs");
        knob->drawBackground = false;
        addAndMakeVisible (*knob);
        if (callback != nullptr)
            knob->setValue (callback->currentValueForParamId (id), true);
    }

    // Runs after the knobs have their ids, so the thumbnail and the knob values match the slot
    // straight away.
    updatePatternAndParameters();

    if (sequencer != nullptr)
    {
        // The list does not check its index; the view state is only ever meant to hold 0..7.
        const int instrument = sequencer->viewState.instrument.load (std::memory_order_relaxed);
        instrumentList.setItemIndex (juce::jlimit (0, ZQ_NUM_INSTRUMENTS - 1, instrument));
    }

    setVisible (true);
}

void PadButton::refreshKnob (ZQImageKnob& knob, int paramId)
{
    // Without a callback the knobs keep whatever value they last had.
    if (uiCallback == nullptr)
        return;

    const float v = uiCallback->currentValueForParamId (paramId);
    // Only a differing value is written, so the 16 ms tick leaves unchanged knobs alone.
    if (v != knob.getValue())
        knob.setValue (v);
}

void PadButton::updatePatternAndParameters()
{
    if (sequencer != nullptr)
        seqRep.rebuild (*sequencer);

    refreshKnob (panKnob, panParamId);
    refreshKnob (gainKnob, gainParamId);
}

void PadButton::tick()
{
    // The thumbnail asks for its own repaint, so the result of its followPlayhead is not needed
    // here.
    followPlayhead();
    refreshKnobs();
}

void PadButton::followPlayhead()
{
    if (sequencer != nullptr)
        seqRep.followPlayhead (*sequencer);
}

void PadButton::refreshKnobs()
{
    refreshKnob (panKnob, panParamId);
    refreshKnob (gainKnob, gainParamId);
}

bool PadButton::isDesktopLayout() const noexcept
{
    // Without a window the pad assumes the desktop design.
    return editorComponent == nullptr || Layout::isDesktop (editorComponent->getHeight());
}

juce::Point<int> PadButton::popupAnchorOffset (int slotIndex, bool desktop) noexcept
{
    // The slot is clamped as in setUp. Design index 0 selects the desktop entries of the offset
    // tables and 1 the compact ones.
    slotIndex = juce::jlimit (0, ZQ_NUM_SLOTS - 1, slotIndex);
    const int design = desktop ? 0 : 1;
    // The last column of pads has its own horizontal offset; the vertical offset comes from the
    // pad's row in the chosen design.
    const int dx = (slotIndex % Layout::Main::padColumns == Layout::Main::padColumns - 1)
                       ? Layout::Pad::popupAnchorDxLastColumn[design]
                       : Layout::Pad::popupAnchorDxOtherColumns[design];
    return { dx, Layout::Pad::popupAnchorDyByRow[design][slotIndex / Layout::Main::padColumns] };
}

int PadButton::syncToolTipWidth (int index) noexcept
{
    // An index of -1, or one past the end of tooltipWidths, gives 0 instead of reading outside the
    // table.
    return juce::isPositiveAndBelow (index, (int) std::size (Layout::Pad::tooltipWidths))
               ? Layout::Pad::tooltipWidths[index] : 0;
}

void PadButton::placePopupAnchor()
{
    const auto offset = popupAnchorOffset (slot, isDesktopLayout());
    // The anchor is expressed in the parent's coordinates: the pad's position plus the slot's
    // offset, with the pad's own size.
    popup.titleButton.setBounds (getX() + offset.x, getY() + offset.y, getWidth(), getHeight());

    if (auto* page = getParentComponent())
        popup.setBounds (page->getLocalBounds());

    // The anchor moves without the popup's size changing, so lay the panels out again here.
    popup.resized();
}

void PadButton::resized()
{
    const int w = getWidth();
    const int h = getHeight();
    const bool desktop = isDesktopLayout();

    // Desktop shows the knobs and hides the sync buttons, and compact does the reverse. The
    // tooltip is hidden on desktop because its buttons are gone.
    panKnob.setVisible (desktop);
    gainKnob.setVisible (desktop);
    syncButtons.setVisible (! desktop);
    if (desktop)
        syncToolTip.setVisible (false);

    if (desktop)
    {
        // Knob bounds are set only in the design where the knobs are visible.
        gainKnob.setBounds (toJuce (Layout::Pad::gainKnob (w, h)));
        panKnob.setBounds (toJuce (Layout::Pad::panKnob (w, h)));
    }
    syncButtons.setBounds (toJuce (Layout::Pad::syncButtons (w, h, desktop)));
    patternsButton.setBounds (toJuce (Layout::Pad::patternsButton (w, h)));
    instrumentList.revealButton.setBounds (toJuce (Layout::Pad::instrumentDropDown (w, h, desktop)));
    seqRep.setBounds (toJuce (Layout::Pad::thumbnail (w, h, desktop)));

    // This comes last because the anchor depends on the pad's new size and layout.
    placePopupAnchor();
}

void PadButton::btnClicked (juce::Component* button)
{
    if (button != &patternsButton)
        return;

    // Calling resized before showing re-anchors the popup for the current window height.
    popup.hidePresetsIfNoneIsSet();
    resized();

    // Opening again shows the same popup, with the selection it had, on top of the page.
    if (auto* page = getParentComponent())
        popup.showOn (*page, patternsButton.getBounds() + getPosition());
}

void PadButton::closePopups()
{
    instrumentList.closePopup();
    popup.close();
}

void PadButton::factoryPresetChange (int category, int index)
{
    // The category and index go to the delegate unchanged, tagged with this pad's slot.
    if (delegate != nullptr)
        delegate->slotPresetChanged (slot, category, index);
}

// Has no effect on the pad.
void PadButton::showFactoryPresetList() {}

void PadButton::presetListImport()
{
    if (delegate != nullptr)
        delegate->loadSlot (slot);
}

void PadButton::presetListExport()
{
    if (delegate != nullptr)
        delegate->saveSlot (slot);
}

void PadButton::seqRepClick()
{
    if (delegate != nullptr)
        delegate->showEditor (slot);
}

void PadButton::listItemChanged (int listId, int index)
{
    // Other list ids are ignored; the instrument list is the only list the pad owns.
    if (listId != instrumentListId)
        return;

    // The index is passed on as given, and the list closes whether or not a delegate is set.
    if (delegate != nullptr)
        delegate->instrumentChange (slot, index);
    instrumentList.closePopup();
}

juce::Rectangle<float> PadButton::getListBounds (int listId)
{
    if (listId == instrumentListId)
    {
        // The popup rectangle is relative to the pad; the pad's position moves it into the page's
        // coordinates.
        const auto r = Layout::Pad::instrumentListPopup.translated (getX(), getY());
        return toJuce (r).toFloat();
    }
    // Any other list id gets this fixed rectangle.
    return { 100.0f, 30.0f, 200.0f, 100.0f };
}

void PadButton::radioButtonIndexChange (ZQRadioButtons*, int index)
{
    // Indices 0, 1 and 2 are the none, beat and timeline buttons, in the order they were added in
    // setUp.
    if (delegate != nullptr)
        delegate->hostSyncChange (slot, index);
}

void PadButton::radioButtonMouseOver (ZQRadioButtons*, int index, float x)
{
    // The tooltip has a picture for each of the three buttons; any other index shows nothing.
    syncToolTip.showOver (syncButtons, index, x);
}

void PadButton::radioButtonMouseOut (ZQRadioButtons*, int)
{
    // Leaving any of the sync buttons hides the tooltip.
    syncToolTip.setVisible (false);
}
