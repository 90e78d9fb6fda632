// The preset screen: a dark framed panel with a top bar (Save, Save as..., Load..., Export...), a
// category column and a preset column, the save-as sheet and the delete confirmation box it can lay
// over itself, and the header preset display the host shows permanently.
//
// The screen knows nothing of the product: it is given the catalogue, the component it opens over
// (the host adds only the header display to itself and places display and screen) and a delegate
// that loads, saves, imports, exports and removes. Message thread only.
#pragma once

#include "PresetLists.h"
#include "PresetManagerModel.h"
#include "PresetWidgets.h"
#include "SaveAsSheet.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>

class BackgroundPlateDelegate
{
public:
    virtual ~BackgroundPlateDelegate() = default;
    virtual void dismiss() = 0;
    // Asked at each press on the plate: a press refused here does not dismiss.
    virtual bool plateAcceptsPress (const juce::MouseEvent& /*press*/) { return true; }
};

class PresetManagerView : public juce::Component,
                          public PMRevealButton::Delegate,
                          public BackgroundPlateDelegate,
                          public PMList::Delegate,
                          public PMPanel::Delegate,
                          public PMSaveAs::Delegate,
                          public PMModalDialogue::Delegate,
                          private juce::ComponentListener
{
public:
    // Keeps the plug-in's state, and with it the catalogue's selection, from being replaced by
    // anyone else (a host restoring or saving on its own thread) for as long as it lives, so that
    // the steps of a load or a save happen as one. Taken again on the same thread, it nests.
    class StateHold
    {
    public:
        virtual ~StateHold() = default;

        // Counts every time the plug-in's state was replaced as a whole (a host's restore, a
        // preset load). A state taken under an earlier hold is still the one playing when the count
        // has not moved since; while this hold lives, only its own thread can move it.
        virtual uint32_t stateGeneration() const = 0;
    };

    // The StateHold of a plug-in whose whole-state lock is a movable object that answers
    // stateGeneration(): keeps that lock for its lifetime.
    template <typename WholeStateLock>
    class WholeStateHold final : public StateHold
    {
    public:
        explicit WholeStateHold (WholeStateLock l) : lock (std::move (l)) {}
        uint32_t stateGeneration() const override { return lock.stateGeneration(); }

    private:
        WholeStateLock lock;
    };

    // What the screen asks of its owner.
    class Delegate
    {
    public:
        virtual ~Delegate() = default;
        // Loads that listed preset into the plug-in and makes it the catalogue's selection, as one
        // operation; false when the file is missing, invalid or refused, in which case nothing
        // changed.
        virtual bool userSelectedPreset (int category, int index) = 0;
        // The current state, to be saved (never null).
        virtual std::unique_ptr<juce::MemoryBlock> getStateForSave() = 0;
        // See StateHold. A save holds it while it takes the state and the selection, and again
        // while it writes the file and selects it; it reads the folder in between, without it.
        virtual std::unique_ptr<StateHold> holdState() = 0;
        virtual void importPreset() = 0;
        virtual void exportPreset() = 0;
        virtual void removePreset (int category, int index) = 0;
    };

    // The dimming plate laid over the host while the screen is open; a press on it closes the screen.
    class Background : public juce::Component
    {
    public:
        explicit Background (BackgroundPlateDelegate* d) : delegate (d) {}
        void mouseDown (const juce::MouseEvent&) override;
        void paint (juce::Graphics&) override;
        BackgroundPlateDelegate* delegate = nullptr;
    };

    PresetManagerView (PresetManagerModel* model, juce::Component* host, Delegate* delegate,
                       const PMRevealButton::Settings& settings);
    ~PresetManagerView() override;

    void paint (juce::Graphics&) override;
    void resized() override;

    // Shows category c in the preset column (and highlights it), then the selection in the header.
    void updateCategory (int category);
    // Shows a preset in the header display, sets the arrows and Save.
    void newPresetWasSet (PresetManagerModel::Preset preset);

    bool isOpen() const { return getParentComponent() != nullptr; }
    int getSelectedCategory() const noexcept { return selectedCategory; }

    //==============================================================================
    void revealButtonClicked() override;
    void nextPresetButtonClicked() override;
    void prevPresetButtonClicked() override;
    bool canSelectNextPreset() override;
    bool canSelectPrevPreset() override;

    void dismiss() override;
    bool plateAcceptsPress (const juce::MouseEvent& press) override;

    void userSelectedListItem (int listId, int index) override;
    void userRemovedListItem (int listId, int index) override;
    bool listAcceptsPress (int listId, const juce::MouseEvent& press) override;

    void panelSaveAsClicked() override;
    void panelSaveClicked() override;
    void panelImportClicked() override;
    void panelExportClicked() override;
    bool panelAcceptsPress (const juce::MouseEvent& press) override;

    juce::String existingTitle (int category, juce::String title) override;
    bool isTitleAcceptable (juce::String title) override;
    void saveAsCanceled() override;
    bool saveAsSaveFile (int category, juce::String title, juce::MemoryBlock* state, uint32_t stateGeneration,
                         bool replaceExisting) override;

    void modalViewResponse (int dialogueId, int response, int category, int index) override;

    //==============================================================================
    PMModalDialogue dialogue;
    PMSaveAs saveAsSheet;
    Delegate* delegate = nullptr;
    PMRevealButton revealButton;       // the host adds and places it
    Background background;
    PMScrollableList categoryScroller, presetScroller;
    PMList categoryList, presetList;
    PMPanel panel;

private:
    void componentMovedOrResized (juce::Component&, bool wasMoved, bool wasResized) override;
    void stepTo (int direction);
    void showSelectionInPresetList();
    void openSaveAsSheet (std::unique_ptr<juce::MemoryBlock> state, uint32_t stateGeneration, const juce::String& title);
    // `file` is where the save went, or none when it never got that far.
    void reportSaveFailure (const juce::String& title, const juce::File& file, bool writeProtected);
    void rescanUserCategories();
    bool showsStaleListing();

    // The screen opens over the header display: the rest of the click on the display lands on the
    // screen's buttons or its plate and must do nothing there.
    OpeningClick openingClick;

    int selectedCategory = -1;
    uint32_t shownGeneration = 0;   // the catalogue's generation the preset column was built from
    PresetManagerModel* model = nullptr;
    juce::Component* hostComponent = nullptr;

    juce::Image pmCaptionCategory, pmCaptionPreset, pmFrameTop, pmFrameLeft, pmFrameRight, pmFrameBottom,
                pmFrameTopLeft, pmFrameTopRight, pmFrameBottomLeft, pmFrameBottomRight, pmFrameCentre;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (PresetManagerView)
};
