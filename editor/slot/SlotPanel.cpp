/*
 * Drives the parameter panel of a slot's pattern editor. setUp binds six knobs and five faders to
 * the slot's parameters, taking each id as an offset from the slot's first parameter. It also
 * builds the instrument drop-down, the humanize and shuffle controls, the sync buttons and the
 * close button. Afterwards the window calls hasNewState when the slot's state was replaced, and
 * syncParameters to pull host values into the controls. Instrument, sync and close choices go to
 * the delegate, while the shuffle mode and humanize amounts are written straight into the
 * sequencer's atomics. The desktop and compact designs differ in which controls show and where the
 * popups open, both measured from the page's artwork origin.
 */
#include "slot/SlotPanel.h"

#include "ImageHelpers.h"
#include "LayoutTables.h"
#include "ZQParameters.h"
#include "ZQSequencer.h"

#include <cmath>

// One note label per slot, chosen by the clamped slot index in setUp.
const char* const SlotParameterView::noteImages[12] {
    "label_pattern_selectednote_c", "label_pattern_selectednote_cc", "label_pattern_selectednote_d",
    "label_pattern_selectednote_dd", "label_pattern_selectednote_e", "label_pattern_selectednote_f",
    "label_pattern_selectednote_ff", "label_pattern_selectednote_g", "label_pattern_selectednote_gg",
    "label_pattern_selectednote_a", "label_pattern_selectednote_aa", "label_pattern_selectednote_b"
};

// One background wash per instrument; showOverlayOf checks the index against this table's size
// before reading it.
const char* const SlotParameterView::parameterOverlays[8] {
    "bg_gradient_egg", "bg_gradient_shaker", "bg_gradient_caxixi", "bg_gradient_tambourine",
    "bg_gradient_oneshot", "bg_gradient_ghungroos", "bg_gradient_calabash", "bg_gradient_seeds"
};

namespace
{
    namespace L = Layout::SlotPanel;

    // Copies a layout rectangle field by field into a JUCE integer rectangle.
    juce::Rectangle<int> toJuce (const Layout::Rect& r) { return { r.x, r.y, r.w, r.h }; }

    // Light icons for the drop-down face on the dark panel, ink ones for the paper popup's grid.
    const char* instrumentImagesDark[ZQ_NUM_INSTRUMENTS] {
        "icon_egg", "icon_shaker", "icon_caxixi", "icon_tambourine",
        "icon_oneshot", "icon_ghungroos", "icon_calabash", "icon_seeds"
    };

    // Same order as the dark set, so the popup's entry i and the face's entry i show the same
    // instrument.
    const char* instrumentListImages[ZQ_NUM_INSTRUMENTS] {
        "icon_egg_dark", "icon_shaker_dark", "icon_caxixi_dark", "icon_tambourine_dark",
        "icon_oneshot_dark", "icon_ghungroos_dark", "icon_calabash_dark", "icon_seeds_dark"
    };

    // Paired with the three sync buttons in the order they are added in setUp.
    const char* const syncToolTipImages[3] { "tooltip_slots_none", "tooltip_slots_beat", "tooltip_slots_timeline" };

    // The artwork origin of a page of this size, in both designs from the desktop height offset:
    // the popups of the panel are placed from it (double arithmetic, then single precision).
    Layout::Point popupOrigin (const juce::Component* page)
    {
        // Without a page, the desktop artwork size is used so the popups still get a position.
        const int w = page != nullptr ? page->getWidth() : Layout::artworkWidth;
        const int h = page != nullptr ? page->getHeight() : Layout::desktopArtworkHeight;
        return Layout::desktopArtworkOrigin (w, h);
    }

    juce::Rectangle<float> atOrigin (const Layout::Rect& r, Layout::Point origin)
    {
        // Shifts a layout rectangle by the origin. For example, origin (10.5, 0) and rect (20, 30,
        // 100, 40) give (30.5, 30, 100, 40).
        return { origin.x + (float) r.x, origin.y + (float) r.y, (float) r.w, (float) r.h };
    }
}

SlotParameterView::SlotParameterView()
{
    // The close and humanize buttons start active, unpressed and unstretched; setUp assigns their
    // images and delegates later.
    closeButton.active = true;
    closeButton.pressed = false;
    closeButton.stretch = false;
    humanizeButton.active = true;
    humanizeButton.pressed = false;
    humanizeButton.stretch = false;

    // The desktop background is loaded once; paint draws it only in the desktop design.
    backgroundImage = ZQGraphics::GetImage ("bg_pattern_controls_desktop");
}

SlotParameterView::~SlotParameterView()
{
    // An open instrument popup lies on the slot page, which outlives the panel.
    instrumentList.closePopup();
}

std::array<EComponent*, SlotParameterView::numControls> SlotParameterView::controls() noexcept
{
    // The count here must equal numControls, and syncParameters visits the controls in this order.
    return { &pitchKnob, &durationKnob, &humanizeKnob, &shuffleKnob, &panKnob, &filterKnob,
             &delayFader, &fadeInFader, &fadeOutFader, &reverbFader, &gainFader };
}

void SlotParameterView::setUp (int slotIndex, ZQSequencer* slotSequencer, Delegate* newDelegate,
                               ZQUICallback* uiCallback, juce::Component* page)
{
    // Clamped first, because both noteImages and the parameter ids are taken from this index.
    slot = juce::jlimit (0, ZQ_NUM_SLOTS - 1, slotIndex);
    noteImage = ZQGraphics::GetImage (noteImages[slot]);
    sequencer = slotSequencer;
    delegate = newDelegate;
    callback = uiCallback;
    editorView = page;
    // Each control id below is firstParamId plus its ZQSlotParam index; for example, pan is
    // firstParamId + ZQSlotParamPan.
    firstParamId = zqSlotParamIndex (slot, 0);

    struct KnobBinding { ZQImageKnob* knob; int k; const char* image; };
    const KnobBinding knobs[] {
        { &pitchKnob, ZQSlotParamPitch, "knob_pattern_pitch_front" },
        { &durationKnob, ZQSlotParamDuration, "knob_pattern_duration_front" },
        { &humanizeKnob, ZQSlotParamHumanize, "knob_pattern_humanize_front" },
        { &shuffleKnob, ZQSlotParamShuffle, "knob_pattern_shuffle_front" },
        { &panKnob, ZQSlotParamPan, "knob_pattern_pan_front" },
        { &filterKnob, ZQSlotParamFilter, "knob_pattern_filter_front" },
    };

    struct FaderBinding { ZQSlider* fader; int k; const char* image; bool horizontal; Layout::Size handle; };
    const FaderBinding faders[] {
        { &delayFader, ZQSlotParamDelay, "fader_pattern_delay_front", true, L::delayHandle },
        { &fadeInFader, ZQSlotParamFadeIn, "fader_pattern_fadein_front", false, L::verticalHandle },
        { &fadeOutFader, ZQSlotParamFadeOut, "fader_pattern_fadeout_front", false, L::verticalHandle },
        { &reverbFader, ZQSlotParamReverb, "fader_pattern_reverb_front", false, L::verticalHandle },
        { &gainFader, ZQSlotParamGain, "fader_pattern_gain_front", false, L::verticalHandle },
    };

    // Starting values come from the delegate, or 0 without one. The syncParameters call at the end
    // of setUp then replaces them with the callback's values.
    auto initialValue = [this] (int id) { return delegate != nullptr ? delegate->getParameterValue (id) : 0.0f; };

    for (const auto& b : knobs)
    {
        const int id = firstParamId + b.k;
        b.knob->setParamId (id);
        b.knob->setCallback (callback);
        b.knob->frontImage = ZQGraphics::GetImage (b.image);
        b.knob->label = nullptr;
        b.knob->naturalSize = false;
        b.knob->inactive = false;
        b.knob->drawBackground = false;
        addAndMakeVisible (*b.knob);
        b.knob->setValue (initialValue (id));
    }

    for (const auto& b : faders)
    {
        const int id = firstParamId + b.k;
        b.fader->setParamId (id);
        b.fader->setCallback (callback);
        b.fader->handleImage = ZQGraphics::GetImage (b.image);
        b.fader->horizontal = b.horizontal;
        // The horizontal delay fader has its own handle size; the vertical faders share one.
        b.fader->handleWidth = (float) b.handle.w;
        b.fader->handleHeight = (float) b.handle.h;
        b.fader->centreLine = false;
        addAndMakeVisible (*b.fader);
        b.fader->setValue (initialValue (id));
    }

    // The wash is chosen from the sequencer's instrument before the list exists, so the panel
    // draws correctly from the first paint.
    showOverlayOf (currentInstrument());

    // The list keeps the engine's static titles by pointer and never writes through it.
    instrumentList.init (this, editorView, instrumentListId, const_cast<const char**> (instrumentItems),
                         ZQ_NUM_INSTRUMENTS, currentInstrument(), true);
    instrumentList.setButtonImages (instrumentImagesDark, ZQ_NUM_INSTRUMENTS);
    instrumentList.setListImages (instrumentListImages, ZQ_NUM_INSTRUMENTS);
    addAndMakeVisible (instrumentList.revealButton);

    humanizeButton.delegate = this;
    humanizeButton.image = ZQGraphics::GetImage ("button_pattern_humanize_edit_default");
    humanizeButton.imageSize = { 24.0f, 24.0f };
    addAndMakeVisible (humanizeButton);

    shuffleModeButtons.delegate = this;
    shuffleModeButtons.addRadioButton ("buttongroup_shufflemode_18_default", "buttongroup_shufflemode_18_selected",
                                       "buttongroup_shufflemode_18_hover", (float) L::shuffleButtonWidth, 24.0f, 0.0f);
    shuffleModeButtons.addRadioButton ("buttongroup_shufflemode_116_default", "buttongroup_shufflemode_116_selected",
                                       "buttongroup_shufflemode_116_hover", (float) L::shuffleButtonWidth, 24.0f, 0.0f);
    addAndMakeVisible (shuffleModeButtons);

    // Binds the humanize editor to open over the page, with this panel serving it through
    // getPanelBounds, getHumanizeValue and panelItemChanged.
    humanizeEditor.bind (humanizePanelId, this, editorView);

    closeButton.image = ZQGraphics::GetImage ("button_pattern_close_default");
    closeButton.imageSize = { 24.0f, 24.0f };
    closeButton.delegate = this;
    addAndMakeVisible (closeButton);

    syncModeButtons.delegate = this;
    syncModeButtons.addRadioButton ("buttongroup_syncmode_none_default", "buttongroup_syncmode_none_selected",
                                    "buttongroup_syncmode_none_hover", (float) L::syncButtonWidth, 24.0f, 0.0f);
    syncModeButtons.addRadioButton ("buttongroup_syncmode_beat_default", "buttongroup_syncmode_beat_selected",
                                    "buttongroup_syncmode_beat_hover", (float) L::syncButtonWidth, 24.0f, 0.0f);
    syncModeButtons.addRadioButton ("buttongroup_syncmode_timeline_default", "buttongroup_syncmode_timeline_selected",
                                    "buttongroup_syncmode_timeline_hover", (float) L::syncButtonWidth, 24.0f, 0.0f);
    addAndMakeVisible (syncModeButtons);

    for (size_t i = 0; i < 3; ++i)
        syncToolTip.images[i] = ZQGraphics::GetImage (syncToolTipImages[i]);
    syncToolTip.numImages = 3;
    // Shown only while the pointer is over a sync button.
    addAndMakeVisible (syncToolTip);
    syncToolTip.setVisible (false);

    // hasNewState loads the list, shuffle, humanize and wash from the sequencer and pulls the
    // parameters. resized then places every control, even if the panel already had its size.
    hasNewState();
    syncParameters();
    resized();
}

int SlotParameterView::currentInstrument() const noexcept
{
    // Without a sequencer, instrument 0 is shown.
    return sequencer != nullptr ? sequencer->viewState.instrument.load (std::memory_order_relaxed) : 0;
}

void SlotParameterView::showOverlayOf (int instrument)
{
    // A damaged value shows no wash rather than reading past the table.
    if (! juce::isPositiveAndBelow (instrument, (int) std::size (parameterOverlays)))
    {
        // A value such as 8 or -1 clears the wash, and paint skips the invalid image.
        overlayInstrument = -1;
        overlayImage = {};
        return;
    }

    overlayInstrument = instrument;
    overlayImage = ZQGraphics::GetImage (parameterOverlays[instrument]);
}

bool SlotParameterView::isDesktopLayout() const noexcept
{
    // Without a page, the desktop design is used.
    return editorView == nullptr || Layout::isDesktop (editorView->getHeight());
}

//==============================================================================
void SlotParameterView::hasNewState()
{
    const int instrument = currentInstrument();
    // The list shows nothing for an index outside its items.
    instrumentList.setItemIndex (instrument);

    if (sequencer != nullptr)
    {
        // The shuffle selection and humanize sliders are read from the sequencer. All sliders are
        // set before any of their texts is refreshed.
        shuffleModeButtons.setSelectedIndex (sequencer->shuffleMode.load (std::memory_order_relaxed));

        for (int i = 0; i < HumanizeEditor::numRows; ++i)
            humanizeEditor.sliders[(size_t) i].setValue (sequencer->humanizeAmounts[i].load (std::memory_order_relaxed));
        for (int i = 0; i < HumanizeEditor::numRows; ++i)
            humanizeEditor.updateTxtValue (i);
    }

    // The wash and the parameters are updated before the repaint, so a single paint shows the
    // whole new state.
    showOverlayOf (instrument);
    syncParameters();
    repaint();
}

int SlotParameterView::syncParameters()
{
    // Without a callback there is nothing to compare against, so no control is counted.
    if (callback == nullptr)
        return 0;

    int changed = 0;

    for (auto* control : controls())
    {
        const float v = callback->currentValueForParamId (control->getParamId());
        const float shown = control->getValue();

        // A NaN on either side counts as a change, so the control is reset and counted. For
        // example, host 0.7 against shown 0.5 sets 0.7 and adds 1, while 0.5 against 0.5 does
        // nothing.
        if (v != shown || std::isnan (v) || std::isnan (shown))
        {
            control->setValue (v);
            ++changed;
        }
    }

    // The count tells the caller whether anything moved; 0 means every control already matched.
    return changed;
}

//==============================================================================
void SlotParameterView::resized()
{
    const bool desktop = isDesktopLayout();
    // Each layout entry holds both designs, and pick chooses the current one.
    auto at = [desktop] (const Layout::DualRect& r) { return toJuce (r.pick (desktop)); };

    pitchKnob.setBounds (at (L::pitchKnob));
    durationKnob.setBounds (at (L::durationKnob));
    humanizeKnob.setBounds (at (L::humanizeKnob));
    shuffleKnob.setBounds (at (L::shuffleKnob));
    panKnob.setBounds (at (L::panKnob));
    filterKnob.setBounds (at (L::filterKnob));

    delayFader.setBounds (at (L::delayFader));
    fadeInFader.setBounds (at (L::fadeInFader));
    fadeOutFader.setBounds (at (L::fadeOutFader));
    reverbFader.setBounds (at (L::reverbFader));
    gainFader.setBounds (at (L::gainFader));

    instrumentList.revealButton.setBounds (at (L::instrumentList));
    humanizeButton.setBounds (at (L::humanizeButton));

    // Radio groups keep their natural size; only their position comes from the layout.
    const auto natural = [] (const ZQRadioButtons& g) { return juce::Point<int> ((int) g.getNaturalWidth(), (int) g.getNaturalHeight()); };
    const auto shuffle = at (L::shuffleButtons);
    shuffleModeButtons.setBounds (shuffle.getX(), shuffle.getY(), natural (shuffleModeButtons).x, natural (shuffleModeButtons).y);
    // The sync buttons have a single position because they show only in the desktop design.
    syncModeButtons.setBounds (L::syncButtons.x, L::syncButtons.y, natural (syncModeButtons).x, natural (syncModeButtons).y);

    syncModeButtons.setVisible (desktop);
    // The close button is placed from the panel's width and shown only in compact.
    closeButton.setBounds (toJuce (L::closeButton (getWidth())));
    closeButton.setVisible (! desktop);

    // The tooltip belongs to the sync buttons, so it is hidden along with them in compact.
    if (! desktop)
        syncToolTip.setVisible (false);
}

void SlotParameterView::paint (juce::Graphics& g)
{
    const bool desktop = isDesktopLayout();

    // The background and instrument wash are drawn only on desktop; compact draws only the note
    // label.
    if (desktop)
    {
        if (backgroundImage.isValid())
            g.drawImage (backgroundImage, getLocalBounds().toFloat());
        if (overlayImage.isValid())
            g.drawImage (overlayImage, toJuce (L::overlay).toFloat());
    }

    if (noteImage.isValid())
        g.drawImage (noteImage, toJuce (L::noteLabel.pick (desktop)).toFloat());
}

//==============================================================================
void SlotParameterView::listItemChanged (int, int index)
{
    // Indices outside the instruments are ignored, and the list stays open.
    if (! juce::isPositiveAndBelow (index, ZQ_NUM_INSTRUMENTS))
        return;

    if (delegate != nullptr)
        delegate->instrumentChangeFromEditor (slot, index);

    instrumentList.closePopup();
    // The wash follows the instrument the sequencer now holds rather than the picked index, so it
    // shows whatever the delegate stored.
    showOverlayOf (currentInstrument());
    repaint();
}

void SlotParameterView::closePopups()
{
    instrumentList.closePopup();
    humanizeEditor.close();
}

juce::Rectangle<float> SlotParameterView::getListBounds (int)
{
    // The popup's rectangle for the current design, moved to the page's artwork origin.
    return atOrigin (L::instrumentPopup.pick (isDesktopLayout()), popupOrigin (editorView));
}

juce::Rectangle<float> SlotParameterView::getPanelBounds (int)
{
    return atOrigin (L::humanizePopup.pick (isDesktopLayout()), popupOrigin (editorView));
}

void SlotParameterView::btnClicked (juce::Component* button)
{
    // Humanize opens its panel here; closing the editor is left to the delegate.
    if (button == &humanizeButton)
        humanizeEditor.open();
    else if (button == &closeButton && delegate != nullptr)
        delegate->closeEditor (slot);
}

void SlotParameterView::radioButtonIndexChange (ZQRadioButtons* group, int index)
{
    if (group == &syncModeButtons)
    {
        // The sync mode is the delegate's to apply, so the sequencer is not touched here.
        if (delegate != nullptr)
            delegate->hostSyncChange (slot, index);
        return;
    }

    // The shuffle mode is stored directly, and only 0 and 1, the two buttons, are accepted.
    if (group == &shuffleModeButtons && sequencer != nullptr && juce::isPositiveAndBelow (index, 2))
        sequencer->shuffleMode.store (index, std::memory_order_relaxed);
}

void SlotParameterView::radioButtonMouseOver (ZQRadioButtons* group, int index, float x)
{
    if (group == &syncModeButtons)
        syncToolTip.showOver (*group, index, x);
}

void SlotParameterView::radioButtonMouseOut (ZQRadioButtons* group, int)
{
    if (group == &syncModeButtons)
        syncToolTip.setVisible (false);
}

//==============================================================================
float SlotParameterView::getHumanizeValue (int index)
{
    // Without a sequencer, or for a row outside the editor's rows, the value is 0.
    if (sequencer == nullptr || ! juce::isPositiveAndBelow (index, HumanizeEditor::numRows))
        return 0.0f;

    return sequencer->humanizeAmounts[index].load (std::memory_order_relaxed);
}

void SlotParameterView::panelItemChanged (int, int index, float value)
{
    if (sequencer == nullptr || ! juce::isPositiveAndBelow (index, HumanizeEditor::numRows))
        return;

    // Amounts are clamped to 0..1, so 1.3 is stored as 1 and -0.2 as 0.
    sequencer->humanizeAmounts[index].store (juce::jlimit (0.0f, 1.0f, value), std::memory_order_relaxed);
}
