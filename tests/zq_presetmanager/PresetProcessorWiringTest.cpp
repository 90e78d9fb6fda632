// The preset module on a real processor, wired the way the plug-in window wires it: the provider
// hands states to the processor's reader as preset loads and reports whether it took them, and the
// change message brings the window's pull, which refreshes the header display.
#include "PresetScreenFixtures.h"

#include "Platform.h"
#include "PluginProcessor.h"
#include "support/ScopedAlerts.h"

#include <atomic>
#include <chrono>
#include <functional>
#include <thread>
#include <vector>

using namespace pmtest;

namespace
{
    struct WindowLike final : public PresetManagerController::PresetDataProvider,
                              public juce::ChangeListener
    {
        explicit WindowLike (TizzoAudioProcessor& p) : processor (p)
        {
            page.setBounds (0, 0, 1024, 488);
            controller = std::make_unique<PresetManagerController> (*this, processor.presetModel, PMRevealButton::Settings(),
                                                                    std::make_unique<tizzo::platform::ScriptedFileDialog>());
            processor.addChangeListener (this);
            controller->presetWasChangedByHost();
            page.addAndMakeVisible (controller->view.revealButton);
            controller->view.revealButton.setBounds (776, 72, 226, 31);
            controller->view.setBounds (655, 40, 370, 335);
        }

        ~WindowLike() override { processor.removeChangeListener (this); }

        std::unique_ptr<juce::MemoryBlock> getCurrentPresetState() override
        {
            if (whileTakingState)
                whileTakingState();

            auto block = std::make_unique<juce::MemoryBlock>();
            processor.getStateInformation (*block, true);
            return block;
        }

        bool setCurrentPresetState (const void* data, int size) override
        {
            return processor.setStateInformation (data, size, true);
        }

        std::unique_ptr<PresetManagerView::StateHold> holdState() override
        {
            return std::make_unique<PresetManagerView::WholeStateHold<TizzoAudioProcessor::WholeStateLock>> (processor.lockWholeState());
        }

        juce::Component* getParentComponentForPresetButton() override { return &page; }
        juce::Component* getMainComponent() override { return &page; }

        void changeListenerCallback (juce::ChangeBroadcaster*) override
        {
            ++pulls;
            controller->presetWasChangedByHost();
        }

        TizzoAudioProcessor& processor;
        juce::Component page;
        std::unique_ptr<PresetManagerController> controller;
        int pulls = 0;
        std::function<void()> whileTakingState;   // called before each state is taken
    };

    struct WiringTest : public ::testing::Test
    {
        void SetUp() override
        {
            // Three presets that differ in the output volume, and one that passes the preset rule
            // but that the processor's reader refuses.
            {
                TizzoAudioProcessor seed (catalogue.folders);

                for (auto [file, volume] : { std::pair { "01_Alpha/01_a1.tizzopreset", 0.1f },
                                             std::pair { "01_Alpha/02_a2.tizzopreset", 0.2f },
                                             std::pair { "03_Gamma/01_c1.tizzopreset", 0.3f } })
                {
                    seed.getParameterByIndex (4)->setValueNotifyingHost (volume);
                    juce::MemoryBlock state;
                    seed.getStateInformation (state, true);
                    catalogue.factory (file).getParentDirectory().createDirectory();
                    ASSERT_TRUE (PresetFile::writeFile (catalogue.factory (file), state.getData(), state.getSize(), PresetFile::defaultHeaderWord));
                }
            }

            writePreset (catalogue.user ("Broken.tizzopreset"), "not a state");
            pumpMessages();
        }

        void TearDown() override { pumpMessages(); }

        float volume() const { return processor->getParameterByIndex (4)->get(); }

        // The output volume a listed preset's file holds.
        float volumeIn (int category, int index) const
        {
            const auto state = processor->presetModel.loadPresetState (category, index);
            TizzoAudioProcessor check (catalogue.folders);

            if (state == nullptr || ! check.setStateInformation (state->getData(), (int) state->getSize(), true))
                return -1.0f;

            return check.getParameterByIndex (4)->get();
        }

        // The host's project as saved after the window loaded a listed preset through its row.
        juce::MemoryBlock projectWithPreset (PresetManagerView& view, int category, int row)
        {
            view.revealButtonClicked();
            view.userSelectedListItem (0, category);
            click (*view.presetList.getItem (row));
            juce::MemoryBlock project;
            processor->getStateInformation (project);
            return project;
        }

        // A host's restore from its own thread, made at once if nothing holds the plug-in's state
        // now; false, with nothing done, while something does.
        bool hostRestoresNow (const juce::MemoryBlock& project)
        {
            bool restored = false;
            std::thread host ([&]
            {
                if (const auto free = processor->tryLockWholeState())
                    restored = processor->setStateInformation (project.getData(), (int) project.getSize(), false);
            });
            host.join();
            return restored;
        }

        // Whether another thread, such as a host's, could take the plug-in's state now.
        bool stateIsFree()
        {
            bool free = false;
            std::thread host ([&] { free = static_cast<bool> (processor->tryLockWholeState()); });
            host.join();
            return free;
        }

        TempCatalogue catalogue;
        TestSupport::ScopedAlertRecorder alerts;   // the temporary folders hold no sounds
        std::unique_ptr<TizzoAudioProcessor> processor;
    };
}

TEST_F (WiringTest, ARowLoadsThroughTheProcessorAndARefusedStateChangesNothing)
{
    processor = std::make_unique<TizzoAudioProcessor> (catalogue.folders);
    WindowLike window (*processor);
    auto& view = window.controller->view;
    const int user = processor->presetModel.getNumCategories() - 1;

    view.revealButtonClicked();
    view.userSelectedListItem (0, 0);
    click (*view.presetList.getItem (1));
    EXPECT_NEAR (volume(), 0.2f, 1.0e-6f);
    pumpMessages();
    EXPECT_GE (window.pulls, 1);
    EXPECT_EQ (view.revealButton.preset.title, "a2");

    const int pullsBefore = window.pulls;
    view.userSelectedListItem (0, user);
    ASSERT_EQ (view.presetList.getNumItems(), 1);
    click (*view.presetList.getItem (0));
    pumpMessages();

    EXPECT_NEAR (volume(), 0.2f, 1.0e-6f);
    EXPECT_EQ (window.pulls, pullsBefore) << "a refused state posts no change";
    const auto sel = processor->presetModel.getSelectedPreset();
    EXPECT_TRUE (sel.valid);
    EXPECT_EQ (sel.title, "a2");
    EXPECT_EQ (view.revealButton.preset.title, "a2");
    EXPECT_FALSE (view.presetList.getItem (0)->selected);
}

TEST_F (WiringTest, AHostRestoreOnItsOwnThreadReachesTheDisplay)
{
    processor = std::make_unique<TizzoAudioProcessor> (catalogue.folders);
    ASSERT_TRUE (processor->presetModel.setSelectedPreset (1, 0));   // Gamma: c1
    juce::MemoryBlock project;
    processor->getStateInformation (project);

    WindowLike window (*processor);
    auto& view = window.controller->view;
    ASSERT_TRUE (processor->presetModel.setSelectedPreset (0, 0));
    window.controller->presetWasChangedByHost();
    ASSERT_EQ (view.revealButton.preset.title, "a1");

    std::thread host ([&] { processor->setStateInformation (project.getData(), (int) project.getSize()); });
    host.join();
    pumpMessages();

    EXPECT_EQ (view.revealButton.preset.title, "c1");
    EXPECT_TRUE (view.revealButton.preset.valid);
    EXPECT_EQ (view.getSelectedCategory(), 1);
}

// Two instances in one project share the user folder, as producers' setups do. The first saves
// "Groove"; the second, whose screen was built long before, must offer Overwrite for it (in any
// letter case) and never replace it with a plain Save. Loading it in the second gives the first's
// settings.
TEST_F (WiringTest, TwoInstancesSharingTheUserFolderNeverReplaceEachOthersPresetsUnasked)
{
    processor = std::make_unique<TizzoAudioProcessor> (catalogue.folders);
    TizzoAudioProcessor second (catalogue.folders);
    WindowLike window1 (*processor), window2 (second);
    auto& view1 = window1.controller->view;
    auto& view2 = window2.controller->view;
    const int user = processor->presetModel.getNumCategories() - 1;

    view2.revealButtonClicked();
    second.getParameterByIndex (4)->setValueNotifyingHost (0.6f);

    processor->getParameterByIndex (4)->setValueNotifyingHost (0.4f);
    view1.revealButtonClicked();
    view1.panelSaveAsClicked();
    view1.saveAsSheet.textInput().setText ("Groove", true);
    pumpMessages();
    ASSERT_TRUE (view1.saveAsSheet.saveButton.enabled);
    click (view1.saveAsSheet.saveButton);
    ASSERT_TRUE (catalogue.user ("Groove.tizzopreset").existsAsFile());
    juce::MemoryBlock firstFile;
    ASSERT_TRUE (catalogue.user ("Groove.tizzopreset").loadFileAsData (firstFile));

    for (const juce::String title : { "Groove", "groove" })
    {
        SCOPED_TRACE (title.toStdString());
        view2.panelSaveAsClicked();
        view2.saveAsSheet.textInput().setText (title, true);
        pumpMessages();
        EXPECT_TRUE (view2.saveAsSheet.overwriteButton.isVisible());
        EXPECT_FALSE (view2.saveAsSheet.saveButton.isVisible());
        view2.saveAsSheet.textInput().keyPressed (juce::KeyPress (juce::KeyPress::returnKey));
        pumpMessages();
        click (view2.saveAsSheet.saveButton);   // hidden and disabled: nothing
        click (view2.saveAsSheet.cancelButton);
    }

    juce::MemoryBlock afterwards;
    ASSERT_TRUE (catalogue.user ("Groove.tizzopreset").loadFileAsData (afterwards));
    EXPECT_EQ (afterwards, firstFile);

    // The second lists it and loads the first's settings from it.
    view2.userSelectedListItem (0, user);
    ASSERT_EQ (view2.presetList.getItem (1)->title, "Groove");
    click (*view2.presetList.getItem (1));
    EXPECT_NEAR (second.getParameterByIndex (4)->get(), 0.4f, 1.0e-6f);

    for (const auto& alert : alerts.getAlerts())
        EXPECT_NE (alert.title, "Save Preset") << alert.message;
}

// A plain Save writes its own preset's file and no other. Instance 1 saves "foo" and keeps it
// selected. When the file goes behind its back, Save makes it again under its own title. When
// instance 2 has deleted it and saved "FOO" instead, Save writes nothing, says so and offers
// Overwrite; only that click replaces "FOO".
TEST_F (WiringTest, APlainSaveWritesOnlyItsOwnPresetsFile)
{
    processor = std::make_unique<TizzoAudioProcessor> (catalogue.folders);
    TizzoAudioProcessor second (catalogue.folders);
    WindowLike window1 (*processor), window2 (second);
    auto& view1 = window1.controller->view;
    auto& view2 = window2.controller->view;
    const int user = processor->presetModel.getNumCategories() - 1;
    auto userFiles = [this] { return catalogue.user ("").findChildFiles (juce::File::findFiles, false).size(); };
    auto saveAlerts = [this]
    {
        std::vector<tizzo::platform::RecordingAlertNotifier::Alert> found;
        for (const auto& alert : alerts.getAlerts())
            if (alert.title == "Save Preset")
                found.push_back (alert);
        return found;
    };

    processor->getParameterByIndex (4)->setValueNotifyingHost (0.4f);
    view1.revealButtonClicked();
    view1.panelSaveAsClicked();
    view1.saveAsSheet.textInput().setText ("foo", true);
    pumpMessages();
    click (view1.saveAsSheet.saveButton);
    ASSERT_TRUE (catalogue.user ("foo.tizzopreset").existsAsFile());
    ASSERT_TRUE (view1.panel.saveButton.enabled);

    // Gone behind its back: Save makes it again, under its own title.
    ASSERT_TRUE (catalogue.user ("foo.tizzopreset").deleteFile());
    processor->getParameterByIndex (4)->setValueNotifyingHost (0.45f);
    click (view1.panel.saveButton);
    ASSERT_TRUE (catalogue.user ("foo.tizzopreset").existsAsFile());
    EXPECT_EQ (processor->presetModel.getSelectedPreset().title, "foo");
    EXPECT_TRUE (processor->presetModel.getSelectedPreset().valid);
    EXPECT_TRUE (saveAlerts().empty());

    // Instance 2 deletes "foo" and saves "FOO".
    view2.revealButtonClicked();
    view2.userSelectedListItem (0, user);
    ASSERT_EQ (view2.presetList.getItem (1)->title, "foo");
    view2.userRemovedListItem (1, 1);
    view2.modalViewResponse (0, 1, view2.dialogue.category, view2.dialogue.index);
    ASSERT_FALSE (catalogue.user ("foo.tizzopreset").exists());
    second.getParameterByIndex (4)->setValueNotifyingHost (0.7f);
    view2.panelSaveAsClicked();
    view2.saveAsSheet.textInput().setText ("FOO", true);
    pumpMessages();
    ASSERT_TRUE (view2.saveAsSheet.saveButton.enabled);
    click (view2.saveAsSheet.saveButton);
    juce::MemoryBlock theirs;
    ASSERT_TRUE (catalogue.user ("FOO.tizzopreset").loadFileAsData (theirs));
    const auto filesBefore = userFiles();

    // Instance 1 presses Save: nothing written, the selection does not jump to "FOO".
    processor->getParameterByIndex (4)->setValueNotifyingHost (0.5f);
    ASSERT_TRUE (view1.panel.saveButton.enabled);
    click (view1.panel.saveButton);
    pumpMessages();

    juce::MemoryBlock afterSave;
    ASSERT_TRUE (catalogue.user ("FOO.tizzopreset").loadFileAsData (afterSave));
    EXPECT_TRUE (afterSave == theirs) << "FOO was replaced";
    EXPECT_FALSE (catalogue.user ("foo.tizzopreset").exists());
    EXPECT_EQ (userFiles(), filesBefore);
    EXPECT_NE (processor->presetModel.getSelectedPreset().title, "FOO");
    EXPECT_FALSE (processor->presetModel.getSelectedPreset().valid);
    ASSERT_EQ (saveAlerts().size(), 1u);
    EXPECT_EQ (saveAlerts()[0].message, "A preset named \"FOO\" already exists. Nothing was saved.");

    // Offered as Save as... offers it: the sheet with the title, showing Overwrite.
    ASSERT_EQ (view1.saveAsSheet.getParentComponent(), &view1);
    EXPECT_EQ (view1.saveAsSheet.textInput().getText(), "foo");
    EXPECT_TRUE (view1.saveAsSheet.overwriteButton.isVisible());
    EXPECT_FALSE (view1.saveAsSheet.saveButton.isVisible());

    // Overwrite, clicked: "FOO" is replaced in its own file, with the state of the Save.
    processor->getParameterByIndex (4)->setValueNotifyingHost (0.9f);
    click (view1.saveAsSheet.overwriteButton);
    EXPECT_EQ (userFiles(), filesBefore);
    const auto sel = processor->presetModel.getSelectedPreset();
    EXPECT_TRUE (sel.valid);
    EXPECT_EQ (sel.title, "FOO");
    view2.revealButtonClicked();
    view2.userSelectedListItem (0, user);
    ASSERT_EQ (view2.presetList.getItem (1)->title, "FOO");
    view2.userSelectedListItem (1, 1);   // its row is highlighted already: a click would do nothing
    EXPECT_NEAR (second.getParameterByIndex (4)->get(), 0.5f, 1.0e-6f);
}

// Save takes the selection and the state under one hold, and writes and selects under another,
// reading the folder in between without it. A host's restore that comes while the Save runs is
// ordered after it, wherever it lands: the preset's file gets the state the Save took, and the
// restored sounds play under the restore's own preset, never under the saved one.
TEST_F (WiringTest, AHostRestoreDuringASaveComesAfterIt)
{
    processor = std::make_unique<TizzoAudioProcessor> (catalogue.folders);
    WindowLike window (*processor);
    auto& view = window.controller->view;
    const int user = processor->presetModel.getNumCategories() - 1;

    // The host's project: factory preset c1 loaded.
    const auto project = projectWithPreset (view, 1, 0);
    ASSERT_NEAR (volume(), 0.3f, 1.0e-6f);

    processor->getParameterByIndex (4)->setValueNotifyingHost (0.6f);
    view.panelSaveAsClicked();
    view.saveAsSheet.textInput().setText ("Mine", true);
    pumpMessages();
    click (view.saveAsSheet.saveButton);
    ASSERT_EQ (processor->presetModel.getSelectedPreset().title, "Mine");

    enum class When { takingTheState, readingTheFolder };

    struct Case
    {
        const char* name;
        When when;
        float savedVolume;
    };

    for (const auto& c : { Case { "while the Save takes the state", When::takingTheState, 0.7f },
                           Case { "while the Save reads the folder", When::readingTheFolder, 0.8f } })
    {
        SCOPED_TRACE (c.name);
        view.userSelectedListItem (0, user);
        ASSERT_EQ (view.presetList.getItem (1)->title, "Mine");
        view.userSelectedListItem (1, 1);
        ASSERT_EQ (processor->presetModel.getSelectedPreset().title, "Mine");
        processor->getParameterByIndex (4)->setValueNotifyingHost (c.savedVolume);

        std::thread host;
        bool heldWhileTaking = false, restoredWhileReading = false;

        if (c.when == When::takingTheState)
        {
            window.whileTakingState = [&]
            {
                // The host cannot have the state now, so a restore made now waits for the Save.
                heldWhileTaking = ! stateIsFree();
                host = std::thread ([&] { processor->setStateInformation (project.getData(), (int) project.getSize()); });
            };
        }
        else
        {
            processor->presetModel.setTestHooks ({ [&]
            {
                if (! std::exchange (restoredWhileReading, true))
                    restoredWhileReading = hostRestoresNow (project);
            } });
        }

        click (view.panel.saveButton);
        window.whileTakingState = nullptr;
        processor->presetModel.setTestHooks ({});

        if (host.joinable())
            host.join();

        pumpMessages();

        if (c.when == When::takingTheState)
        {
            EXPECT_TRUE (heldWhileTaking) << "the host could have restored between the selection and the state";
        }
        else
        {
            EXPECT_TRUE (restoredWhileReading) << "the host had to wait while the Save read the folder";
        }

        EXPECT_NEAR (volumeIn (user, 1), c.savedVolume, 1.0e-6f);

        // The host's restore came last, with its own preset.
        EXPECT_NEAR (volume(), 0.3f, 1.0e-6f);
        const auto sel = processor->presetModel.getSelectedPreset();
        EXPECT_TRUE (sel.valid);
        EXPECT_EQ (sel.title, "c1");
        EXPECT_EQ (view.revealButton.preset.title, "c1");
    }
}

// The host restores its project while the save-as sheet is open (an undo, a snapshot): the state
// the sheet took when it opened no longer plays. Its Save or Overwrite then saves what does play,
// so that the preset it selects over those sounds holds them, and the host's next save records
// that preset's name with its own sounds. Whether the sheet came from Save as... or from a Save
// that found its title taken in another letter case.
TEST_F (WiringTest, ASaveAsAfterAHostRestoreSavesWhatPlaysUnderTheNameItSelects)
{
    processor = std::make_unique<TizzoAudioProcessor> (catalogue.folders);
    WindowLike window (*processor);
    auto& view = window.controller->view;
    auto& sheet = view.saveAsSheet;
    const int user = processor->presetModel.getNumCategories() - 1;

    // The project: factory preset a2 at its volume 0.2.
    const auto project = projectWithPreset (view, 0, 1);
    ASSERT_NEAR (volume(), 0.2f, 1.0e-6f);

    struct Case
    {
        const char* name;
        std::function<void()> openSheet;   // with the title typed, the state at 0.6
        juce::String title;
        PMSimpleButton& button;
    };

    const Case cases[] = {
        { "Save as...",
          [&]
          {
              processor->getParameterByIndex (4)->setValueNotifyingHost (0.6f);
              click (view.panel.saveAsButton);
              sheet.textInput().setText ("Mine", true);
              pumpMessages();
          },
          "Mine", sheet.saveButton },
        { "a Save whose title was taken",
          [&]
          {
              // "Mine" selected; its file goes, another instance saves "MINE".
              view.userSelectedListItem (0, user);
              click (*view.presetList.getItem (1));
              ASSERT_EQ (processor->presetModel.getSelectedPreset().title, "Mine");
              ASSERT_TRUE (catalogue.user ("Mine.tizzopreset").moveFileTo (catalogue.user ("MINE.tizzopreset")));
              processor->getParameterByIndex (4)->setValueNotifyingHost (0.6f);
              click (view.panel.saveButton);
              ASSERT_EQ (sheet.getParentComponent(), &view);
              pumpMessages();
          },
          "MINE", sheet.overwriteButton },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        c.openSheet();
        ASSERT_TRUE (c.button.isVisible());

        ASSERT_TRUE (hostRestoresNow (project));
        pumpMessages();
        ASSERT_NEAR (volume(), 0.2f, 1.0e-6f);

        click (c.button);
        pumpMessages();

        EXPECT_NE (sheet.getParentComponent(), &view);
        const auto sel = processor->presetModel.getSelectedPreset();
        EXPECT_TRUE (sel.valid);
        EXPECT_EQ (sel.title, c.title);
        EXPECT_EQ (view.revealButton.preset.title, c.title);
        EXPECT_NEAR (volume(), 0.2f, 1.0e-6f);
        EXPECT_NEAR (volumeIn (user, sel.presetIndex), 0.2f, 1.0e-6f) << "the selected preset holds other sounds than play";

        // The preset's file holds the whole state that plays, not only its volume.
        const auto saved = processor->presetModel.loadPresetState (user, sel.presetIndex);
        juce::MemoryBlock playing;
        processor->getStateInformation (playing, true);
        ASSERT_NE (saved, nullptr);
        EXPECT_TRUE (*saved == playing);
    }
}

// No save reads the user folder while it holds the plug-in's state: a host saving or restoring
// its project meanwhile does not wait for a folder of any size.
TEST_F (WiringTest, SavesReadTheFolderWithoutHoldingTheState)
{
    processor = std::make_unique<TizzoAudioProcessor> (catalogue.folders);
    WindowLike window (*processor);
    auto& view = window.controller->view;
    auto& sheet = view.saveAsSheet;
    view.revealButtonClicked();

    int listings = 0, listingsHoldingTheState = 0;
    processor->presetModel.setTestHooks ({ [&]
    {
        ++listings;
        if (! stateIsFree())
            ++listingsHoldingTheState;
    } });

    struct Way
    {
        const char* name;
        std::function<void()> save;
        const char* file;   // written by it
    };

    const Way ways[] = {
        { "Save as..., Save",
          [&] { click (view.panel.saveAsButton); sheet.textInput().setText ("Mine", true); pumpMessages(); click (sheet.saveButton); },
          "Mine.tizzopreset" },
        { "Save", [&] { click (view.panel.saveButton); }, "Mine.tizzopreset" },
        { "Save as..., Overwrite",
          [&] { click (view.panel.saveAsButton); sheet.textInput().setText ("Mine", true); pumpMessages(); click (sheet.overwriteButton); },
          "Mine.tizzopreset" },
        { "Save, its title taken, Overwrite",
          [&]
          {
              ASSERT_TRUE (catalogue.user ("Mine.tizzopreset").moveFileTo (catalogue.user ("MINE.tizzopreset")));
              click (view.panel.saveButton);
              pumpMessages();
              click (sheet.overwriteButton);
          },
          "MINE.tizzopreset" },
    };

    float newVolume = 0.4f;

    for (const auto& way : ways)
    {
        SCOPED_TRACE (way.name);
        const auto listingsBefore = listings;
        juce::MemoryBlock before, after;
        catalogue.user (way.file).loadFileAsData (before);
        processor->getParameterByIndex (4)->setValueNotifyingHost (newVolume += 0.1f);

        way.save();

        ASSERT_TRUE (catalogue.user (way.file).loadFileAsData (after));
        EXPECT_FALSE (after == before) << "saved nothing";
        EXPECT_GT (listings, listingsBefore);
    }

    processor->presetModel.setTestHooks ({});
    EXPECT_EQ (listingsHoldingTheState, 0) << "of " << listings << " listings";
}

// Load... of a file this processor cannot take as a preset, be it broken or some other kind of file
// given the preset extension or not: nothing of the plug-in's state, its selection or the screen
// changes, and the window says so, naming the file.
TEST_F (WiringTest, ImportOfAFileThatIsNoPresetSaysSoAndChangesNothing)
{
    processor = std::make_unique<TizzoAudioProcessor> (catalogue.folders);
    WindowLike window (*processor);
    auto& view = window.controller->view;

    // a2, loaded from its row, plays and is selected.
    view.revealButtonClicked();
    view.userSelectedListItem (0, 0);
    click (*view.presetList.getItem (1));
    pumpMessages();
    ASSERT_EQ (processor->presetModel.getSelectedPreset().title, "a2");

    const auto folder = catalogue.root.getChildFile ("Downloads");
    ASSERT_TRUE (folder.createDirectory());

    struct Case
    {
        const char* fileName;
        std::function<void (const juce::File&)> write;
    };

    const auto writeBytes = [] (const juce::File& f, const juce::MemoryBlock& b) { ASSERT_TRUE (f.replaceWithData (b.getData(), b.getSize())); };

    const Case cases[] = {
        { "a1 cut short.tizzopreset",
          [&] (const juce::File& f)
          {
              juce::MemoryBlock b;
              ASSERT_TRUE (catalogue.factory ("01_Alpha/01_a1.tizzopreset").loadFileAsData (b));
              b.setSize (b.getSize() - 10);
              writeBytes (f, b);
          } },
        { "a1 cut short, header mended.tizzopreset",
          [&] (const juce::File& f)
          {
              // Passes the preset rule; the processor's reader refuses the short state.
              juce::MemoryBlock b;
              ASSERT_TRUE (catalogue.factory ("01_Alpha/01_a1.tizzopreset").loadFileAsData (b));
              b.setSize (b.getSize() - 10);
              const auto length = (juce::uint32) b.getSize();
              for (int i = 0; i < 4; ++i)
                  b[12 + (size_t) i] = (char) ((length >> (8 * i)) & 0xff);
              writeBytes (f, b);
          } },
        { "Broken.tizzopreset", [&] (const juce::File& f) { ASSERT_TRUE (catalogue.user ("Broken.tizzopreset").copyFileTo (f)); } },
        { "Shaker Loop.wav",
          [] (const juce::File& f)
          {
              juce::WavAudioFormat wav;
              auto out = std::make_unique<juce::FileOutputStream> (f);
              ASSERT_TRUE (out->openedOk());
              std::unique_ptr<juce::AudioFormatWriter> writer (wav.createWriterFor (out.get(), 44100.0, 1, 16, {}, 0));
              ASSERT_NE (writer, nullptr);
              out.release();
              juce::AudioBuffer<float> noise (1, 4410);
              juce::Random r (7);
              for (int i = 0; i < noise.getNumSamples(); ++i)
                  noise.setSample (0, i, r.nextFloat() * 0.5f - 0.25f);
              ASSERT_TRUE (writer->writeFromAudioSampleBuffer (noise, 0, noise.getNumSamples()));
          } },
        { "Shaker Loop.tizzopreset",
          [&] (const juce::File& f) { ASSERT_TRUE (folder.getChildFile ("Shaker Loop.wav").copyFileTo (f)); } },
        { "Groove.tizzoslot",
          [this] (const juce::File& f)
          {
              // A slot file as Save Slot writes it: the slot's values, then its pattern.
              juce::MemoryBlock b;
              {
                  juce::MemoryOutputStream out (b, false);
                  for (int k = 0; k < ZQ_NUM_SLOT_PARAMS; ++k)
                      out.writeFloat (0.5f);
                  const auto pattern = processor->synth.slotSequencers[3].getState();
                  out.write (pattern.getData(), pattern.getSize());
              }
              ASSERT_TRUE (f.replaceWithData (b.getData(), b.getSize()));
          } },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.fileName);
        const auto file = folder.getChildFile (c.fileName);
        c.write (file);
        ASSERT_TRUE (file.existsAsFile());

        juce::MemoryBlock projectBefore, projectAfter;
        processor->getStateInformation (projectBefore);
        const auto selectionBefore = processor->presetModel.getSelectedPreset();
        const auto alertsBefore = alerts.getAlerts().size();
        const int pullsBefore = window.pulls;

        window.controller->importFile (file);
        pumpMessages();

        processor->getStateInformation (projectAfter);
        EXPECT_TRUE (projectAfter == projectBefore) << "the plug-in's state changed";
        EXPECT_EQ (window.pulls, pullsBefore);
        const auto selection = processor->presetModel.getSelectedPreset();
        EXPECT_TRUE (selection.valid);
        EXPECT_EQ (selection.categoryIndex, selectionBefore.categoryIndex);
        EXPECT_EQ (selection.presetIndex, selectionBefore.presetIndex);
        EXPECT_EQ (selection.title, "a2");
        EXPECT_EQ (view.revealButton.preset.title, "a2");
        EXPECT_TRUE (view.revealButton.preset.valid);
        EXPECT_TRUE (view.presetList.getItem (1)->selected);

        const auto told = alerts.getAlerts();
        ASSERT_EQ (told.size(), alertsBefore + 1);
        EXPECT_EQ (told.back().title, "Import Preset");
        EXPECT_EQ (told.back().message, "\"" + juce::String (c.fileName) + "\" is not a preset this instrument can read."
                                        " The current preset was left unchanged.");
        EXPECT_EQ (told.back().window, &window.page);
    }
}
