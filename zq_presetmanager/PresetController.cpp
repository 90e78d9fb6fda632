#include "PresetController.h"

PresetManagerController::PresetManagerController (PresetDataProvider& provider, PresetManagerModel& m,
                                                  const PMRevealButton::Settings& settings,
                                                  std::unique_ptr<tizzo::platform::FileDialog> fileDialog)
    : dataProvider (&provider),
      model (&m),
      dialog (fileDialog != nullptr ? std::move (fileDialog) : std::make_unique<tizzo::platform::SystemFileDialog>()),
      view (&m, provider.getMainComponent(), this, settings)
{
}

// The dialog goes before the view: an answer that comes later finds no one to call.
PresetManagerController::~PresetManagerController()
{
    dialog.reset();
}

void PresetManagerController::setFileDialog (std::unique_ptr<tizzo::platform::FileDialog> fileDialog)
{
    dialog = fileDialog != nullptr ? std::move (fileDialog) : std::make_unique<tizzo::platform::SystemFileDialog>();
}

void PresetManagerController::presetWasChangedByHost()
{
    view.updateCategory (model->getSelectedPreset().categoryIndex);
}

//==============================================================================
// The state and the selection under one hold: a host restore or save in between would pair one
// preset's sounds with another's identity, and a later Save would write them into the wrong file.
bool PresetManagerController::userSelectedPreset (int category, int index)
{
    const auto state = model->loadPresetState (category, index);

    if (state == nullptr)
        return false;

    const auto hold = dataProvider->holdState();

    if (! dataProvider->setCurrentPresetState (state->getData(), (int) state->getSize()))
        return false;

    if (testHooks.afterLoadApplied)
        testHooks.afterLoadApplied();

    model->setSelectedPreset (category, index);
    return true;
}

std::unique_ptr<juce::MemoryBlock> PresetManagerController::getStateForSave()
{
    return dataProvider->getCurrentPresetState();
}

std::unique_ptr<PresetManagerView::StateHold> PresetManagerController::holdState()
{
    return dataProvider->holdState();
}

//==============================================================================
void PresetManagerController::importPreset()
{
    tizzo::platform::FileDialogRequest request;
    request.mode = tizzo::platform::FileDialogRequest::Mode::open;
    request.title = "Import Preset";
    request.wildcard = "*." + model->settings.fileExtension;

    dialog->open (request, [this] (const juce::File& chosen)
    {
        if (chosen != juce::File())
            importFile (chosen);
    });
}

void PresetManagerController::importFile (const juce::File& file)
{
    // Regular files only, within the size cap; a file the rule refuses, or whose state the plug-in
    // refuses, changes nothing. Either way the user hears of it: a dialog that just closes looks
    // like a load.
    juce::MemoryBlock data;
    const auto read = tizzo::platform::readWholeFile (file, PresetFile::maxFileBytes, data);

    if (read != tizzo::platform::ReadResult::ok)
    {
        reportImportRefused (file, read);
        return;
    }

    if (! model->checkAndStripPresetHeader (data))
    {
        reportImportRefused (file, tizzo::platform::ReadResult::ok);
        return;
    }

    bool accepted = false;

    {
        const auto hold = dataProvider->holdState();
        accepted = dataProvider->setCurrentPresetState (data.getData(), (int) data.getSize());

        if (accepted)
        {
            if (testHooks.afterLoadApplied)
                testHooks.afterLoadApplied();

            // The imported file is not listed: the selection shows its name but names no preset.
            model->invalidateSelection (PresetManagerModel::getTitle (file.getFileName(), true));
        }
    }

    // Told once the plug-in's state is free again.
    if (! accepted)
    {
        reportImportRefused (file, tizzo::platform::ReadResult::ok);
        return;
    }

    view.newPresetWasSet (model->getSelectedPreset());
    view.presetList.setSelectedIndex (-1);
}

void PresetManagerController::reportImportRefused (const juce::File& file, tizzo::platform::ReadResult read)
{
    using tizzo::platform::ReadResult;
    const auto name = "\"" + file.getFileName() + "\"";
    juce::String reason;

    switch (read)
    {
        case ReadResult::missing:    reason = " could not be found."; break;
        case ReadResult::notRegular: reason = " is not a file."; break;
        case ReadResult::failed:     reason = " could not be read."; break;
        case ReadResult::tooLarge:
        case ReadResult::ok:
        default:                     reason = " is not a preset this instrument can read."; break;
    }

    tizzo::platform::getAlertNotifier().notify ("Import Preset", name + reason + " The current preset was left unchanged.",
                                                dataProvider->getMainComponent());
}

//==============================================================================
void PresetManagerController::exportPreset()
{
    // The state is taken when the user asks, not when the dialog is answered.
    const auto state = dataProvider->getCurrentPresetState();
    auto fileData = std::make_shared<juce::MemoryBlock>();

    if (state == nullptr || ! PresetFile::makeFileData (state->getData(), state->getSize(), model->settings.headerWord, *fileData))
        return;

    tizzo::platform::FileDialogRequest request;
    request.mode = tizzo::platform::FileDialogRequest::Mode::save;
    request.title = "Export Preset";
    request.wildcard = "*." + model->settings.fileExtension;
    request.warnAboutOverwriting = true;

    // A bare name gets the preset extension, so that Load... lists the file.
    tizzo::platform::openSaveDialog (*dialog, request, [this, fileData] (const juce::File& chosen)
    {
        if (chosen != juce::File())
            exportTo (chosen, *fileData);
    });
}

bool PresetManagerController::exportTo (const juce::File& file, const juce::MemoryBlock& fileData)
{
    // Written beside the target and renamed over it: a failed export leaves the old file whole.
    const auto result = file.isDirectory() ? tizzo::platform::WriteResult::failed
                                           : tizzo::platform::writeFileAtomically (file, fileData.getData(), fileData.getSize(),
                                                                                   tizzo::platform::WriteMode::replace);

    if (result == tizzo::platform::WriteResult::ok)
        return true;

    tizzo::platform::getAlertNotifier().notify ("Export Preset",
                                                "The preset could not be written to \"" + file.getFullPathName() + "\"."
                                                    + tizzo::platform::writeProtectedNote (file, result == tizzo::platform::WriteResult::writeProtected),
                                                dataProvider->getMainComponent());
    return false;
}

//==============================================================================
void PresetManagerController::removePreset (int category, int index)
{
    if (model->deleteUserPreset (category, index))
        view.updateCategory (category);
}
