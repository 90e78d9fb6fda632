// One of the twelve pads of the main page: the slot's instrument drop-down, its pattern thumbnail
// (a click opens the pattern editor), pan and gain mini knobs (desktop) or the sync buttons with
// their picture tooltips (compact), and the patterns button that opens the slot's factory-pattern
// popup over the main page. The pad changes nothing itself: every choice goes to its delegate,
// the window, which applies it and refreshes the pad. Message thread only.
#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include "factory/FactoryPopup.h"
#include "slot/PatternThumbnail.h"
#include "widgets/ImageKnob.h"
#include "widgets/ZQButton.h"
#include "widgets/ListSelector.h"
#include "widgets/RadioGroup.h"

class ZQSequencer;

class PadButton : public juce::Component,
                  public ZQButton::Delegate,
                  public ZQList::Delegate,
                  public ZQRadioButtons::Delegate,
                  public ZQPopupFactoryList::Delegate,
                  public SeqRep::Delegate
{
public:
    // Implemented by the window; the pad is its only caller.
    class Delegate
    {
    public:
        virtual ~Delegate() = default;
        virtual void showEditor (int slot) = 0;
        virtual void instrumentChange (int slot, int instrument) = 0;
        virtual void hostSyncChange (int slot, int mode) = 0;
        virtual void slotPresetChanged (int slot, int category, int index) = 0;
        virtual void loadSlot (int slot) = 0;
        virtual void saveSlot (int slot) = 0;
    };

    static constexpr int instrumentListId = 0;

    PadButton();
    ~PadButton() override;

    // The window's set-up of pad `slot`, once, after construction: binds the pad to the slot's
    // sequencer, the window (whose height picks the layout and over which the instrument list
    // opens), the delegate and the parameter callback of the knobs; builds the instrument list,
    // the sync buttons, the tooltip, the knobs and the popup's offsets, and shows the slot's
    // pattern and instrument. The window then adds the pad to its main page.
    void setUp (int slot, ZQSequencer* sequencer, juce::Component* editorComponent,
                Delegate* delegate, ZQUICallback* callback);

    // Rebuilds the thumbnail from the slot's pattern and re-reads the knobs (window built, state
    // pulled, slot loaded, pattern editor closed).
    void updatePatternAndParameters();

    // The window's 16 ms tick: the thumbnail's playhead and the knobs.
    void tick();
    // The two halves of the tick; the window re-reads the knobs only when a parameter was set.
    void followPlayhead();
    void refreshKnobs();

    // Desktop when the window is taller than 487 pixels (or when there is no window yet).
    bool isDesktopLayout() const noexcept;

    // Closes the instrument list and the factory-pattern popup where they are open.
    void closePopups();

    // Where the popup's anchor lies relative to the pad, for a slot in a layout.
    static juce::Point<int> popupAnchorOffset (int slot, bool desktop) noexcept;

    // Width of the sync tooltip picture for a sync button, 0 for an index outside the table.
    static int syncToolTipWidth (int index) noexcept;

    void resized() override;

    // ZQButton::Delegate
    void btnClicked (juce::Component* button) override;
    // ZQList::Delegate
    void listItemChanged (int listId, int index) override;
    juce::Rectangle<float> getListBounds (int listId) override;
    // ZQRadioButtons::Delegate
    void radioButtonIndexChange (ZQRadioButtons* group, int index) override;
    void radioButtonMouseOver (ZQRadioButtons* group, int index, float x) override;
    void radioButtonMouseOut (ZQRadioButtons* group, int index) override;
    // ZQPopupFactoryList::Delegate
    void factoryPresetChange (int category, int index) override;
    void showFactoryPresetList() override;
    void presetListImport() override;
    void presetListExport() override;
    // SeqRep::Delegate
    void seqRepClick() override;

    ZQPopupFactoryList popup;
    juce::Component* editorComponent = nullptr;
    ZQButton patternsButton;
    RBToolTip syncToolTip;
    ZQList instrumentList;
    ZQRadioButtons syncButtons;
    ZQSequencer* sequencer = nullptr;
    SeqRep seqRep;
    ZQImageKnob panKnob, gainKnob;
    int slot = 0;
    int panParamId = -1;
    int gainParamId = -1;
    Delegate* delegate = nullptr;
    ZQUICallback* uiCallback = nullptr;

private:
    void refreshKnob (ZQImageKnob& knob, int paramId);
    void placePopupAnchor();

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (PadButton)
};
