// The plug-in window: the main page (pads, master knobs and fader, meters, reverb-type and room
// lists, preset display) and the slot page (one slot's pattern editor and control panel). It follows
// the engine on a 16 ms tick and reports every user change to the host as a parameter change inside
// a change gesture.
#pragma once

#include "ChangeView.h"
#include "HostBackdrop.h"
#include "HostKeyboardFocus.h"
#include "LayoutTables.h"
#include "Meters.h"
#include "Pages.h"
#include "PresetController.h"
#include "widgets/ImageFader.h"
#include "widgets/ImageKnob.h"
#include "widgets/ListSelector.h"
#include "pattern/PatternWindow.h"
#include "slot/SlotPad.h"
#include "slot/SlotPanel.h"
#include "SlotFiles.h"
#include "widgets/ParameterWidget.h"

#include <juce_audio_processors/juce_audio_processors.h>

#if TIZZO_USE_OPENGL
 #include <juce_opengl/juce_opengl.h>
#endif

#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

class TizzoAudioProcessor;

// The window's look: the embedded Overpass is the default sans-serif, so that no text the framework
// draws for us depends on the fonts of the machine.
class TizzoLookAndFeel : public juce::LookAndFeel_V4
{
public:
    TizzoLookAndFeel();
};

class TizzoAudioProcessorEditor : public juce::AudioProcessorEditor,
                                  public PresetManagerController::PresetDataProvider,
                                  public SequencerCallbacks,
                                  public PadButton::Delegate,
                                  public SlotParameterView::Delegate,
                                  public ZQUICallback,
                                  public juce::Timer,
                                  public ZQList::Delegate,
                                  public juce::ChangeListener
{
public:
    explicit TizzoAudioProcessorEditor (TizzoAudioProcessor& processor);
    ~TizzoAudioProcessorEditor() override;

    void paint (juce::Graphics&) override;
    void resized() override;

    // Closes every list, factory-pattern popup and humanize popup that is open; not the preset
    // screen, which is a page.
    void closePopups();

    //==============================================================================
    // The preset module's way into the plug-in.
    std::unique_ptr<juce::MemoryBlock> getCurrentPresetState() override;
    bool setCurrentPresetState (const void* data, int size) override;
    std::unique_ptr<PresetManagerView::StateHold> holdState() override;
    juce::Component* getMainComponent() override { return this; }
    juce::Component* getParentComponentForPresetButton() override { return this; }

    // The 16 ms tick: slots, master controls following automation, meters, overlay fade.
    void timerCallback() override;
    void changeListenerCallback (juce::ChangeBroadcaster*) override;

    // Pulls the processor's whole state into the views.
    void hasNewState();

    //==============================================================================
    // The reverb-type list (id 0) and the room list (id 1).
    void listItemChanged (int listId, int index) override;
    juce::Rectangle<float> getListBounds (int listId) override;

    //==============================================================================
    // The parameter bridge. Ids are indices into the processor's parameter list (0 to 136); any
    // other id does nothing, or answers 0 or an empty text.
    void valueChanged (EComponent* w, int id, float value) override;
    void paramHooverStart (EComponent*, int) override {}
    void paramHooverEnd (EComponent*, int) override {}
    void paramStartChange (EComponent* w, int id, juce::Point<float> p) override;
    void paramCenterUpdated (EComponent*, int, juce::Point<float>) override {}
    void paramEndChange (EComponent* w, int id) override;
    juce::String getParamName (int id) override;
    float defaultValueForParamId (int id) override;
    float currentValueForParamId (int id) override;
    void ui_beginGesture (EComponent* w, int id) override;
    void ui_endGesture (EComponent* w, int id) override;
    juce::String getStringValue (int id) override;
    // The slot panels' value query: the same as currentValueForParamId.
    float getParameterValue (int id);

    // The overlay: shown over a control whose change starts, with the parameter's current value.
    void startChangeView (const juce::Component& control, int id);
    void endChangeView();
    // The overlay's text for parameter id at value (the parameter's own range).
    void updateChangeView (int id, float value);

    // Where the overlay goes for a control of parameter id: centred over it, 22 pixels above a master
    // control, 25 above a slot control (whose position is inside its slot panel or pad at origin).
    static juce::Rectangle<int> changeViewBounds (juce::Rectangle<int> control, int id, juce::Point<int> origin);
    juce::Rectangle<int> changeViewBoundsFor (const juce::Component& control, int id) const;

    //==============================================================================
    static constexpr int defaultWidth = 1024, defaultHeight = 488;
    // What the user and the host may resize the window to, in any aspect ratio: the compact design
    // at its own size is the smallest; up to 3840 x 2400 the artwork stays centred on the border.
    static constexpr int minimumWidth = Layout::artworkWidth, minimumHeight = Layout::compactArtworkHeight;
    static constexpr int maximumWidth = 3840, maximumHeight = 2400;

    // A layout table entry placed in a window of this size: the design by the height, the artwork
    // centred, positions truncated toward zero.
    static juce::Rectangle<int> layoutBounds (const Layout::DualRect& r, int width, int height);
    static juce::Rectangle<int> layoutBounds (const Layout::Rect& r, int width, int height);

    // The look of the preset display in the window's header.
    static PMRevealButton::Settings presetDisplaySettings();

    // Whether the plug-in loaded as this wrapper type paints the border colour over room its host
    // gives beyond the window (see HostBackdrop).
    static bool needsHostBackdrop (juce::AudioProcessor::WrapperType);
    const HostBackdrop* getHostBackdrop() const noexcept { return hostBackdrop.get(); }

    //==============================================================================
    // Members in construction order; destruction runs in reverse.
    TizzoLookAndFeel lookAndFeel;
   #if TIZZO_USE_OPENGL
    juce::OpenGLContext openGLContext;
   #endif
    Meters meterLeft, meterRight;
    GeneralView generalView;
    EditorView editorView;
    ZQImageKnob knobHiShelf;
    ZQImageKnob knobRoomLevel;
    ZQSlider outputFader;
    ZQList reverbTypeList;
    ZQList roomList;
    ZQImageKnob knobReverbLevel;
    ZQImageKnob knobReverbDecay;
    juce::Label versionLabel;
    ZQChangeView changeView;
    // What the tick re-reads: reverb level, reverb decay, hi shelf, room level, output fader.
    std::vector<EComponent*> masterControls;

    // Per slot (slot = MIDI note modulo 12): the pattern-editor window, a child of the slot page only
    // while its slot is open, and the pad on the main page.
    std::array<std::unique_ptr<Sequencer>, 12> sequencerWindows;
    std::array<PadButton, 12> pads;

    // The slot panel on the slot page, null while the main page shows (set when a slot opens).
    juce::Component* openSlotPanel = nullptr;

    TizzoAudioProcessor& processor;
    PresetManagerController presetController;

    //==============================================================================
    // Slot page and slot handling (SlotHandlers.cpp): the slot page opened from a pad's thumbnail
    // and closed again, instrument and sync choices kept in step between pad, panel and pattern
    // editor, slot pattern files, factory and new patterns, and the state pull (hasNewState).

    // PadButton::Delegate, SlotParameterView::Delegate and (closeEditor) SequencerCallbacks
    void showEditor (int slot) override;
    void closeEditor (int slot) override;
    void instrumentChange (int slot, int instrument) override;
    void instrumentChangeFromEditor (int slot, int instrument) override;
    // Stores the mode and shows it in both of the slot's sync groups at once.
    void hostSyncChange (int slot, int mode) override;
    void slotPresetChanged (int slot, int category, int index) override;
    void loadSlot (int slot) override;
    void saveSlot (int slot) override;

    // SequencerCallbacks: the pattern editor window's requests.
    void sequencerIsClosed (int slot) override;
    void saveSlotFromSequencer (int slot) override;
    void loadSlotFromSequencer (int slot) override;
    void slotPresetChangeFromSequencer (int slot, int category, int index) override;
    void newDocumentFromSequencer (int slot) override;

    // Applies a slot pattern held in memory to the slot and refreshes the slot's views; a block
    // that is not a complete, in-range slot pattern is refused whole (false, nothing changed).
    bool loadSlot (int slot, const void* data, int size, bool clearFactorySelection);

    // The factory pattern (category, index) into the slot; false, and nothing changed, for a pair
    // outside the tables.
    bool loadFactoryPattern (int slot, int category, int index);

    // The slot whose page is open, -1 while the main page shows.
    int getOpenSlot() const noexcept { return openSlot; }

    std::array<SlotParameterView, 12> slotViews;
    // The slot file dialogs; destroyed with the window, so an answer after it closed reaches nobody.
    // Their messages show over the window.
    SlotFileDialogs slotFiles { nullptr, this };

    // Hands the system's keyboard focus back to the host after a click that left no field of ours
    // reading keys.
    HostKeysWhenUnused hostKeys { *this, tizzo::platform::makeSystemHostKeyboardFocus() };

private:
    void setUpSlotPage();
    void layOutSlotPage();
    void tickSlotPanels();
    void setSlotInstrument (int slot, int instrument);
    void pullSlot (int slot);

    int openSlot = -1;
    // The processor's parameter change count when the tick last read the values; empty before
    // the first tick.
    std::optional<uint32_t> parameterChangesShown;
    // End of the slot page block.
    //==============================================================================

private:
    juce::RangedAudioParameter* parameter (int id) const noexcept;
    void createAndAddKnob (ZQImageKnob* knob, const char* frontImage, int paramId);

    // The border colour over any room the host gives beyond the window, in the hosts that give
    // such room; null elsewhere.
    std::unique_ptr<HostBackdrop> hostBackdrop;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (TizzoAudioProcessorEditor)
};
