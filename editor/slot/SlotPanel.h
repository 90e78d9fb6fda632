// The control panel of one pattern slot, shown on the slot page with the slot's pattern editor:
// below it (1024 x 168) in the desktop design, beside it (281 x 335) in the compact one. It holds
// the slot's eleven parameter controls, the instrument list, the shuffle-mode and sync-mode groups,
// the humanize button with its popup and (compact only) a close button. Parameter controls report
// through the window's parameter callback; instrument, sync and close go to the delegate; the
// shuffle mode and the humanize amounts are stored into the slot's sequencer directly.
// Message thread only.
#pragma once

#include "slot/HumanizePanel.h"
#include "widgets/ImageFader.h"
#include "widgets/ImageKnob.h"
#include "widgets/ListSelector.h"
#include "widgets/RadioGroup.h"
#include "widgets/ZQButton.h"

#include <array>

class ZQSequencer;

class SlotParameterView : public juce::Component,
                          public ZQList::Delegate,
                          public ZQButton::Delegate,
                          public ZQRadioButtons::Delegate,
                          private HumanizeEditor::Delegate
{
public:
    // Implemented by the window.
    class Delegate
    {
    public:
        virtual ~Delegate() = default;
        // Sets the slot's instrument everywhere; the sequencer holds it when the call returns.
        virtual void instrumentChangeFromEditor (int slot, int instrument) = 0;
        virtual float getParameterValue (int paramId) = 0;
        // Stores the slot's sync mode (0 none, 1 beat, 2 timeline).
        virtual void hostSyncChange (int slot, int mode) = 0;
        // Closes the slot page.
        virtual void closeEditor (int slot) = 0;
    };

    static constexpr int instrumentListId = 0;
    static constexpr int humanizePanelId = 0;
    static constexpr int numControls = 11;

    static const char* const noteImages[12];
    static const char* const parameterOverlays[8];

    SlotParameterView();
    ~SlotParameterView() override;

    // The window's set-up of the panel of `slot`, once: binds it to the slot's sequencer, the
    // window (delegate and parameter callback) and the slot page (whose height picks the design and
    // over which the popups open), builds its controls and shows the slot's state. The window adds
    // the panel to the slot page when the slot is opened.
    void setUp (int slot, ZQSequencer* sequencer, Delegate* delegate, ZQUICallback* callback,
                juce::Component* editorView);

    // Shows the sequencer's instrument, shuffle mode, humanize amounts and overlay, and the
    // parameter values. The sync group is the window's to set (it keeps the pad's in step).
    void hasNewState();

    // Re-reads the eleven parameter values; returns how many controls changed (and repainted).
    int syncParameters();

    bool isDesktopLayout() const noexcept;

    // Closes the instrument list and the humanize popup where they are open.
    void closePopups();

    // The eleven controls in the order the window binds them: pitch, duration, humanize, shuffle,
    // pan, filter, delay, fade in, fade out, reverb, gain.
    std::array<EComponent*, numControls> controls() noexcept;

    void paint (juce::Graphics& g) override;
    void resized() override;

    // ZQList::Delegate (the instrument list)
    void listItemChanged (int listId, int index) override;
    juce::Rectangle<float> getListBounds (int listId) override;
    // ZQButton::Delegate (humanize and close)
    void btnClicked (juce::Component* button) override;
    // ZQRadioButtons::Delegate (shuffle and sync)
    void radioButtonIndexChange (ZQRadioButtons* group, int index) override;
    void radioButtonMouseOver (ZQRadioButtons* group, int index, float x) override;
    void radioButtonMouseOut (ZQRadioButtons* group, int index) override;

    // HumanizeEditor::Delegate, public for the window's tests; the popup is the only other caller.
    juce::Rectangle<float> getPanelBounds (int panelId) override;
    float getHumanizeValue (int index) override;
    void panelItemChanged (int panelId, int index, float value) override;

    ZQUICallback* callback = nullptr;
    Delegate* delegate = nullptr;
    juce::Component* editorView = nullptr;
    ZQSequencer* sequencer = nullptr;
    int slot = 0;
    juce::Image noteImage;
    int firstParamId = 5;
    juce::Image backgroundImage;
    juce::Image overlayImage;
    int overlayInstrument = -1;      // the instrument whose wash overlayImage is, -1 for none
    ZQImageKnob pitchKnob, durationKnob, humanizeKnob, shuffleKnob, panKnob, filterKnob;
    ZQSlider delayFader, fadeInFader, fadeOutFader, reverbFader, gainFader;
    ZQButton closeButton;
    ZQList instrumentList;
    HumanizeEditor humanizeEditor;
    ZQButton humanizeButton;
    ZQRadioButtons shuffleModeButtons;
    ZQRadioButtons syncModeButtons;
    RBToolTip syncToolTip;

private:
    void panelItemBeginGesture (int, int) override {}
    void panelItemEndGesture (int, int) override {}

    int currentInstrument() const noexcept;
    void showOverlayOf (int instrument);

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (SlotParameterView)
};
