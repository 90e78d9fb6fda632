// Carries out what the user asks for on the preset screen: loading a listed preset, supplying the
// state for Save and Save as..., importing a preset file from anywhere, exporting the current state,
// deleting a user preset. It owns the screen and reaches the plug-in only through PresetDataProvider,
// which the plug-in's window implements. Message thread only.
#pragma once

#include "Platform.h"
#include "PresetManagerModel.h"
#include "PresetView.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <memory>

class PresetManagerController : public PresetManagerView::Delegate
{
public:
    // What the plug-in's window does for the module.
    class PresetDataProvider
    {
    public:
        virtual ~PresetDataProvider() = default;

        // The whole current state, written as a preset (never null).
        virtual std::unique_ptr<juce::MemoryBlock> getCurrentPresetState() = 0;

        // Applies a preset's state (a preset load: the catalogue's selection is left alone). True only
        // when the plug-in accepted the state; a refused state must change nothing.
        virtual bool setCurrentPresetState (const void* data, int size) = 0;

        // Holds the plug-in's whole state (see PresetManagerView::StateHold): the two calls above
        // and any restore of the plug-in's state that sets the catalogue's selection must wait for
        // it, except on the thread holding it.
        virtual std::unique_ptr<PresetManagerView::StateHold> holdState() = 0;

        // Not used by the module; kept for hosts that place the display elsewhere.
        virtual juce::Component* getParentComponentForPresetButton() = 0;

        // The component the preset screen opens over.
        virtual juce::Component* getMainComponent() = 0;
    };

    // The dialog is the system's file dialog unless a test hands in its own.
    PresetManagerController (PresetDataProvider& provider, PresetManagerModel& model,
                             const PMRevealButton::Settings& settings,
                             std::unique_ptr<tizzo::platform::FileDialog> fileDialog = {});
    ~PresetManagerController() override;

    // Replaces the dialog (tests hand in a scripted one; null for the system's). A dialog still
    // open is closed unanswered.
    void setFileDialog (std::unique_ptr<tizzo::platform::FileDialog> fileDialog);

    // Shows the catalogue's current selection again (its category and the header display). Called
    // by the window when it is built and whenever the plug-in state was replaced.
    void presetWasChangedByHost();

    // The screen; its header display (`view.revealButton`) is for the host to add and place.
    PresetManagerView& getView() noexcept { return view; }
    PMRevealButton& getHeaderDisplay() noexcept { return view.revealButton; }

    //==============================================================================
    bool userSelectedPreset (int category, int index) override;
    std::unique_ptr<juce::MemoryBlock> getStateForSave() override;
    std::unique_ptr<PresetManagerView::StateHold> holdState() override;
    void importPreset() override;
    void exportPreset() override;
    void removePreset (int category, int index) override;

    // The steps after a dialog was answered (also what a test drives directly).
    void importFile (const juce::File& file);
    bool exportTo (const juce::File& file, const juce::MemoryBlock& fileData);

    // A point inside the controller's loads where a test can act; never set by the product.
    struct TestHooks
    {
        // Every load (a row, an arrow, Load...): the plug-in took the state, the catalogue's
        // selection is not set yet, the whole state is held.
        std::function<void()> afterLoadApplied;
    };

    void setTestHooks (TestHooks hooks) { testHooks = std::move (hooks); }

private:
    // Tells the user, in the window, that the file chosen for Load... was not loaded: `read` is how
    // reading it ended (ok when it was read but holds no preset the plug-in takes).
    void reportImportRefused (const juce::File& file, tizzo::platform::ReadResult read);

    TestHooks testHooks;
    PresetDataProvider* dataProvider;
    PresetManagerModel* model;
    std::unique_ptr<tizzo::platform::FileDialog> dialog;

public:
    PresetManagerView view;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (PresetManagerController)
};
