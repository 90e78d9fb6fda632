#include "PluginEditor.h"

#include "EmbeddedResources.h"
#include "FontManager.h"
#include "ImageHelpers.h"
#include "PaintColours.h"
#include "PluginProcessor.h"
#include "ValueTexts.h"
#include "ZQParameters.h"

#include <cmath>

namespace
{
    // A table rectangle at the origin: positions added in float and truncated toward zero.
    juce::Rectangle<int> place (const Layout::Rect& r, Layout::Point origin)
    {
        return { (int) (origin.x + (float) r.x), (int) (origin.y + (float) r.y), r.w, r.h };
    }

    // The preset arrows are always the 2x pictures, decoded straight from the catalogue.
    juce::Image embeddedImage (const char* resourceName)
    {
        int size = 0;
        if (const auto* data = BinaryData::getNamedResource (resourceName, size); data != nullptr && size > 0)
            return juce::ImageCache::getFromMemory (data, size);

        return {};
    }

    const char** titles (const char* const* table) { return const_cast<const char**> (table); }
}

juce::Rectangle<int> TizzoAudioProcessorEditor::layoutBounds (const Layout::DualRect& r, int width, int height)
{
    return place (r.pick (Layout::isDesktop (height)), Layout::artworkOrigin (width, height));
}

juce::Rectangle<int> TizzoAudioProcessorEditor::layoutBounds (const Layout::Rect& r, int width, int height)
{
    return place (r, Layout::artworkOrigin (width, height));
}

PMRevealButton::Settings TizzoAudioProcessorEditor::presetDisplaySettings()
{
    PMRevealButton::Settings s;
    s.font = juce::Font (FontManager::overpassRegular());
    s.fontHeight = 16.0f;
    s.backgroundImage = {};
    s.validTitleColour = juce::Colours::white;
    s.invalidTitleColour = juce::Colours::lightgrey;
    s.prevNormalImage = s.prevPressedImage = embeddedImage ("button_preset_arrow_left2x_png");
    s.prevDisabledImage = embeddedImage ("button_preset_arrow_left_disabled2x_png");
    s.nextNormalImage = s.nextPressedImage = embeddedImage ("button_preset_arrow_right2x_png");
    s.nextDisabledImage = embeddedImage ("button_preset_arrow_right_disabled2x_png");
    s.arrowImageWidth = (float) Layout::Main::presetArrowImage.w;
    s.arrowImageHeight = (float) Layout::Main::presetArrowImage.h;
    s.hasArrows = true;
    return s;
}

bool TizzoAudioProcessorEditor::needsHostBackdrop (juce::AudioProcessor::WrapperType type)
{
    // An LV2 host's socket can be larger than the largest window, and the Standalone's frame is
    // larger while a size outside the limits is being set back. The other wrappers size their
    // holder to the window; some (AudioUnit, VST2) also take their holder's first child for the
    // window, and are given nothing beside it.
    return type == juce::AudioProcessor::wrapperType_LV2 || type == juce::AudioProcessor::wrapperType_Standalone;
}

TizzoLookAndFeel::TizzoLookAndFeel()
{
    setDefaultSansSerifTypeface (FontManager::overpassRegular());
}

//==============================================================================
TizzoAudioProcessorEditor::TizzoAudioProcessorEditor (TizzoAudioProcessor& p)
    : juce::AudioProcessorEditor (p),
      processor (p),
      presetController (*this, p.presetModel, presetDisplaySettings())
{
    if (needsHostBackdrop (p.wrapperType))
        hostBackdrop = std::make_unique<HostBackdrop> (*this, juce::Colour (PaintColours::border));

    setLookAndFeel (&lookAndFeel);

   #if TIZZO_USE_OPENGL
    juce::OpenGLPixelFormat format (8, 8, 8, 8);
    format.multisamplingLevel = 0;
    openGLContext.setPixelFormat (format);
    openGLContext.setMultisamplingEnabled (false);
    openGLContext.attachTo (*getTopLevelComponent());
   #endif

    processor.addChangeListener (this);
    FontManager::retain();

    addAndMakeVisible (generalView);
    addChildComponent (editorView);

    versionLabel.setText ("v1.0.4", juce::dontSendNotification);
    if (auto* fonts = FontManager::instance())
    {
        fonts->labelFont.setHeight (10.0f);
        versionLabel.setFont (fonts->labelFont);
    }
    versionLabel.setJustificationType (juce::Justification::topLeft);
    versionLabel.setBorderSize ({});
    versionLabel.setColour (juce::Label::textColourId, juce::Colour (PaintColours::versionText));
    generalView.addAndMakeVisible (versionLabel);

    createAndAddKnob (&knobReverbLevel, "knob_master_reverb_level_front", ZQParamReverbLevel);
    createAndAddKnob (&knobReverbDecay, "knob_master_rever_decay_front", ZQParamReverbDecay);
    createAndAddKnob (&knobHiShelf, "knob_hishelf_front", ZQParamHiShelf);
    createAndAddKnob (&knobRoomLevel, "knob_master_room_level_front", ZQParamRoomLevel);

    // The fader's value comes with the first tick below.
    outputFader.setParamId (ZQParamOutputVolume);
    outputFader.setCallback (this);
    outputFader.handleImage = ZQGraphics::GetImage ("fader_handle_vertical_light");
    outputFader.handleHeight = (float) Layout::Main::outputHandle.h;
    outputFader.handleWidth = (float) Layout::Main::outputHandle.w;
    generalView.addAndMakeVisible (outputFader);
    masterControls.push_back (&outputFader);

    reverbTypeList.init (this, this, 0, titles (REVERB_TYPE_TITLES), ZQ_NUM_REVERB_TYPES,
                         processor.reverbType.load (std::memory_order_relaxed), false);
    roomList.init (this, this, 1, titles (ROOM_TYPE_TITLES), ZQ_NUM_ROOM_TYPES,
                   processor.roomType.load (std::memory_order_relaxed), false);
    for (auto* list : { &reverbTypeList, &roomList })
    {
        list->revealButton.fontHeight = 14;
        generalView.addAndMakeVisible (list->revealButton);
    }

    for (int slot = 0; slot < (int) pads.size(); ++slot)
    {
        auto& window = sequencerWindows[(size_t) slot];
        window = std::make_unique<Sequencer> (processor.synth.slotSequencers[(size_t) slot], slot, this, &editorView);
        window->syncValuesWithDSP();

        pads[(size_t) slot].setUp (slot, &processor.synth.slotSequencers[(size_t) slot], this, this, this);
        generalView.addAndMakeVisible (pads[(size_t) slot]);
    }

    setUpSlotPage();

    processor.outputPeak[0].store (0.0f);
    processor.outputPeak[1].store (0.0f);

    for (auto* meter : { &meterLeft, &meterRight })
    {
        meter->ledCount = Layout::Main::meterLedCount;
        meter->horizontal = false;
        meter->ledSize = Layout::Main::meterLedSize;
        generalView.addAndMakeVisible (*meter);
    }

    presetController.presetWasChangedByHost();
    generalView.addAndMakeVisible (presetController.getHeaderDisplay());

    // Everything the editor covers is painted by it (border colour, then the pages' artwork).
    setOpaque (true);
    // The host and the user resize the window; the window manager or the host draws the frame that
    // does it, so no corner resizer is laid over the artwork.
    setResizable (true, false);
    setResizeLimits (minimumWidth, minimumHeight, maximumWidth, maximumHeight);
    setSize (defaultWidth, defaultHeight);

    addAndMakeVisible (changeView);

    startTimer (16);
    timerCallback();

    hasNewState();
}

namespace
{
    void endOpenGestures (juce::Component& component)
    {
        if (auto* control = dynamic_cast<EComponent*> (&component))
            control->endOpenGesture();

        for (auto* child : component.getChildren())
            endOpenGestures (*child);
    }
}

TizzoAudioProcessorEditor::~TizzoAudioProcessorEditor()
{
    // A drag still under way is ended here, while everything its end reports to (the host's
    // parameter, the overlay) still exists: controls declared before the overlay would otherwise
    // end it from their own destructors, after the overlay is gone.
    endOpenGestures (*this);

    stopTimer();
    processor.removeChangeListener (this);
    FontManager::release();

    for (auto& window : sequencerWindows)
        window.reset();

   #if TIZZO_USE_OPENGL
    openGLContext.detach();
   #endif

    setLookAndFeel (nullptr);
}

void TizzoAudioProcessorEditor::createAndAddKnob (ZQImageKnob* knob, const char* frontImage, int paramId)
{
    knob->label = nullptr;
    knob->naturalSize = false;
    knob->inactive = false;
    knob->drawBackground = false;
    knob->setParamId (paramId);
    knob->setCallback (this);
    knob->frontImage = ZQGraphics::GetImage (frontImage);
    masterControls.push_back (knob);
    generalView.addAndMakeVisible (*knob);
    knob->setValue (currentValueForParamId (paramId), true);
}

//==============================================================================
void TizzoAudioProcessorEditor::paint (juce::Graphics& g)
{
    g.fillAll (juce::Colour (PaintColours::border));
}

void TizzoAudioProcessorEditor::closePopups()
{
    reverbTypeList.closePopup();
    roomList.closePopup();

    for (auto& pad : pads)
        pad.closePopups();

    for (auto& panel : slotViews)
        panel.closePopups();

    for (auto& window : sequencerWindows)
        if (window != nullptr)
            window->header.closePopups();
}

void TizzoAudioProcessorEditor::resized()
{
    const int w = getWidth(), h = getHeight();
    auto at = [w, h] (const Layout::DualRect& r) { return layoutBounds (r, w, h); };
    namespace M = Layout::Main;

    // The popups and their dimming plates were placed for the old size, beside controls that now
    // lie elsewhere (or in the other design); they close, so that the next click reaches the
    // control under it. The preset screen is a page rather than a popup and may hold a title being
    // typed or a question being asked: it is laid out again below, and its plate follows the
    // window on its own.
    closePopups();

    generalView.setBounds (0, 0, w, h);
    editorView.setBounds (0, 0, w, h);

    for (int slot = 0; slot < (int) pads.size(); ++slot)
    {
        if (auto& window = sequencerWindows[(size_t) slot])
            window->setBounds (at (M::sequencerWindow));

        pads[(size_t) slot].setBounds (layoutBounds (M::pad (slot, Layout::isDesktop (h)), w, h));
    }

    layOutSlotPage();

    versionLabel.setBounds (at (M::versionLabel));
    knobHiShelf.setBounds (at (M::knobHiShelf));
    knobRoomLevel.setBounds (at (M::knobRoomLevel));
    roomList.revealButton.setBounds (at (M::roomList));
    knobReverbDecay.setBounds (at (M::knobReverbDecay));
    knobReverbLevel.setBounds (at (M::knobReverbLevel));
    reverbTypeList.revealButton.setBounds (at (M::reverbTypeList));
    outputFader.setBounds (at (M::outputFader));
    meterLeft.setBounds (at (M::meterLeft));
    meterRight.setBounds (at (M::meterRight));
    presetController.getHeaderDisplay().setBounds (at (M::presetDisplay));
    presetController.getView().setBounds (at (M::presetScreen));

    // A change of size moves the artwork and may switch the design: nothing painted before is
    // still in its place, and a grown window has new area that must get the border colour.
    repaint();
}

//==============================================================================
void TizzoAudioProcessorEditor::timerCallback()
{
    // The controls follow the host's parameters. Reading all of them is some hundred and sixty
    // calls, each mostly cache misses after the thread slept, so they are read only after a value
    // was set somewhere.
    const auto parameterChanges = processor.parameterChangeCount();
    const bool parametersMoved = parameterChangesShown != parameterChanges;
    parameterChangesShown = parameterChanges;

    // Only the open slot's pattern window is on screen, so only it follows the engine and the held
    // keys; a window is brought up to date when its slot opens. The keys steer the pattern
    // editor's gestures and their marks, so they are read while the pointer is over the window or
    // drags from it; elsewhere they are keys typed for another window, and each read would be a
    // round trip to the X server, 62 a second at rest.
    if (juce::isPositiveAndBelow (openSlot, (int) sequencerWindows.size()))
        if (auto& window = sequencerWindows[(size_t) openSlot])
            window->tick (isMouseOverOrDragging (true));

    for (size_t slot = 0; slot < pads.size(); ++slot)
    {
        pads[slot].followPlayhead();
        if (parametersMoved)
            pads[slot].refreshKnobs();
    }

    if (parametersMoved)
    {
        tickSlotPanels();

        for (auto* control : masterControls)
            control->refresh (false);
    }

    meterLeft.update (Meters::takePeak (processor.outputPeak[0]));
    meterRight.update (Meters::takePeak (processor.outputPeak[1]));

    changeView.fadeStep();

    hostKeys.tick();
}

void TizzoAudioProcessorEditor::changeListenerCallback (juce::ChangeBroadcaster*)
{
    hasNewState();
}

// hasNewState, the state pull, lives with the slot handlers (SlotHandlers.cpp).

//==============================================================================
std::unique_ptr<juce::MemoryBlock> TizzoAudioProcessorEditor::getCurrentPresetState()
{
    auto block = std::make_unique<juce::MemoryBlock>();
    processor.getStateInformation (*block, true);
    return block;
}

bool TizzoAudioProcessorEditor::setCurrentPresetState (const void* data, int size)
{
    return processor.setStateInformation (data, size, true);
}

std::unique_ptr<PresetManagerView::StateHold> TizzoAudioProcessorEditor::holdState()
{
    return std::make_unique<PresetManagerView::WholeStateHold<TizzoAudioProcessor::WholeStateLock>> (processor.lockWholeState());
}

//==============================================================================
void TizzoAudioProcessorEditor::listItemChanged (int listId, int index)
{
    if (listId == 0)
    {
        reverbTypeList.closePopup();
        const int type = juce::isPositiveAndBelow (index, ZQ_NUM_REVERB_TYPES) ? index : 0;
        processor.reverbType.store (type, std::memory_order_relaxed);

        int size = 0;
        if (const auto* data = BinaryData::getNamedResource (REVERB_TYPE_FILENAMES[type], size); data != nullptr)
            processor.setReverbState (data, size);
    }
    else if (listId == 1)
    {
        roomList.closePopup();
        const int room = juce::isPositiveAndBelow (index, ZQ_NUM_ROOM_TYPES) ? index : 0;
        processor.roomType.store (room, std::memory_order_relaxed);
    }
}

juce::Rectangle<float> TizzoAudioProcessorEditor::getListBounds (int listId)
{
    if (listId != 0 && listId != 1)
        return {};

    // Both designs open the popups from the desktop origin.
    const auto origin = Layout::desktopArtworkOrigin (getWidth(), getHeight());
    const auto& r = listId == 0 ? Layout::Main::reverbTypePopup : Layout::Main::roomPopup;
    return { origin.x + (float) r.x, origin.y + (float) r.y, (float) r.w, (float) r.h };
}

//==============================================================================
juce::RangedAudioParameter* TizzoAudioProcessorEditor::parameter (int id) const noexcept
{
    if (id < 0 || id >= ZQ_NUM_PARAMS)
        return nullptr;

    return processor.getParameterByIndex (id);
}

void TizzoAudioProcessorEditor::valueChanged (EComponent*, int id, float value)
{
    if (auto* p = parameter (id))
    {
        p->setValue (value);
        p->sendValueChangedMessageToListeners (value);

        const auto& info = ZQ_PARAMS[id];
        updateChangeView (id, info.minAsFloat() + (info.maxAsFloat() - info.minAsFloat()) * value);
    }
}

void TizzoAudioProcessorEditor::paramStartChange (EComponent* w, int id, juce::Point<float>)
{
    if (w != nullptr)
        startChangeView (*w, id);
}

void TizzoAudioProcessorEditor::paramEndChange (EComponent*, int)
{
    endChangeView();
}

void TizzoAudioProcessorEditor::ui_beginGesture (EComponent*, int id)
{
    if (auto* p = parameter (id))
        p->beginChangeGesture();
}

void TizzoAudioProcessorEditor::ui_endGesture (EComponent*, int id)
{
    if (auto* p = parameter (id))
        p->endChangeGesture();
}

float TizzoAudioProcessorEditor::currentValueForParamId (int id)
{
    if (auto* p = parameter (id))
        return p->getValue();

    return 0.0f;
}

float TizzoAudioProcessorEditor::getParameterValue (int id)
{
    return currentValueForParamId (id);
}

float TizzoAudioProcessorEditor::defaultValueForParamId (int id)
{
    if (id < 0 || id >= ZQ_NUM_PARAMS)
        return 0.0f;

    const auto& info = ZQ_PARAMS[id];
    return (info.defaultAsFloat() - info.minAsFloat()) / (info.maxAsFloat() - info.minAsFloat());
}

juce::String TizzoAudioProcessorEditor::getParamName (int id)
{
    if (id < 0 || id >= ZQ_NUM_PARAMS)
        return {};

    return ZQ_PARAMS[id].name;
}

juce::String TizzoAudioProcessorEditor::getStringValue (int id)
{
    return getParamName (id);
}

//==============================================================================
juce::Rectangle<int> TizzoAudioProcessorEditor::changeViewBounds (juce::Rectangle<int> control, int id, juce::Point<int> origin)
{
    const bool master = id < ZQ_NUM_GLOBAL_PARAMS;
    const int above = master ? 22 : 25;
    const auto x = (int) ((double) control.getX() + (double) origin.x + control.getWidth() * 0.5 - ZQChangeView::width * 0.5);
    return { x, origin.y + control.getY() - above, ZQChangeView::width, ZQChangeView::height };
}

juce::Rectangle<int> TizzoAudioProcessorEditor::changeViewBoundsFor (const juce::Component& control, int id) const
{
    juce::Point<int> origin;

    if (id >= ZQ_NUM_GLOBAL_PARAMS)
    {
        if (openSlotPanel != nullptr)
            origin = openSlotPanel->getPosition();
        else if (const int slot = (id - ZQ_NUM_GLOBAL_PARAMS) / ZQ_NUM_SLOT_PARAMS; juce::isPositiveAndBelow (slot, (int) pads.size()))
            origin = pads[(size_t) slot].getPosition();
    }

    return changeViewBounds (control.getBounds(), id, origin);
}

void TizzoAudioProcessorEditor::startChangeView (const juce::Component& control, int id)
{
    if (parameter (id) == nullptr)
        return;

    changeView.setBounds (changeViewBoundsFor (control, id));
    const auto& info = ZQ_PARAMS[id];
    updateChangeView (id, info.minAsFloat() + (info.maxAsFloat() - info.minAsFloat()) * currentValueForParamId (id));
    changeView.showing = true;
}

void TizzoAudioProcessorEditor::endChangeView()
{
    changeView.showing = false;
}

void TizzoAudioProcessorEditor::updateChangeView (int id, float value)
{
    if (id < 0 || id >= ZQ_NUM_PARAMS)
        return;

    changeView.valueText = ValueTexts::forParameter (id, value);
    changeView.repaint();
}
