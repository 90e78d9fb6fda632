// The window's four ways of replacing a file (the preset screen's Save, the save-as sheet's
// Overwrite, Export... and a slot's Save Slot) leave a file its owner cannot write, or one in a
// folder its owner cannot write, exactly as it was and say why, in the words of any other failed
// save; a writable file in a writable folder they replace.
#include "PluginEditor.h"

#include "PluginProcessor.h"
#include "SlotFiles.h"
#include "engine/ProcessorFixtures.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>

#if JUCE_LINUX || JUCE_MAC || JUCE_BSD
 #include <sys/stat.h>

using namespace proctest;

namespace
{
    // Returns only the permission bits (st_mode masked with 07777), so the result compares
    // directly with the octal modes in the protection table; if stat fails it returns 0, which
    // matches no row of that table.
    mode_t permissionsOf (const juce::File& f)
    {
        struct stat info {};
        return ::stat (f.getFullPathName().toRawUTF8(), &info) == 0 ? (info.st_mode & 07777) : (mode_t) 0;
    }

    // Reads the whole file into memory; if loading fails the block stays empty. Each round
    // compares a copy taken before the save with one taken after it.
    juce::MemoryBlock bytesOf (const juce::File& f)
    {
        juce::MemoryBlock b;
        f.loadFileAsData (b);
        return b;
    }
}

// Runs each of the four ways against each of the four protections, 16 rounds in all, on a single
// processor and window, so later rounds start from the files and state that earlier rounds left.
TEST (WriteProtectedFiles, NoWayOfSavingReplacesAFileItsOwnerCannotWrite)
{
    // Alerts are collected here, and each round compares the count returned by getAlerts() before
    // and after its save.
    TestSupport::ScopedAlertRecorder notices;
    TempProductFolders tmp;
    const auto presets = tmp.user.getChildFile ("User Presets");
    ASSERT_TRUE (presets.createDirectory());
    const auto mine = presets.getChildFile ("Mine.tizzopreset");
    const auto elsewhere = tmp.root.getChildFile ("Elsewhere");
    ASSERT_TRUE (elsewhere.createDirectory());
    const auto exported = elsewhere.getChildFile ("Exported.tizzopreset");
    const auto slotFile = elsewhere.getChildFile ("Groove.tizzoslot");

    {
        // The seed processor writes Mine in its own scope before p is created, so the file is
        // already on disk when p and its preset model are built.
        TizzoAudioProcessor seed (tmp.folders());
        setParam (seed, ZQParamOutputVolume, 0.1f);
        ASSERT_TRUE (TempProductFolders::writePreset (mine, stateOf (seed, true)));
    }

    TizzoAudioProcessor p (tmp.folders());
    std::unique_ptr<juce::AudioProcessorEditor> owned (p.createEditor());
    auto* window = dynamic_cast<TizzoAudioProcessorEditor*> (owned.get());
    ASSERT_NE (window, nullptr);
    auto& controller = window->presetController;
    auto& view = controller.view;
    // The last category is taken as the user one. Mine is selected below as index 0 in it, because
    // it is the only file in User Presets.
    const int user = p.presetModel.getNumCategories() - 1;

    // Each way replaces its file with the current state.
    auto selectMine = [&]
    {
        ASSERT_TRUE (p.presetModel.setSelectedPreset (user, 0));
        controller.presetWasChangedByHost();
        view.revealButtonClicked();
    };

    struct Way
    {
        const char* name;
        juce::File file;
        std::function<void()> save;
        juce::String title, words;   // the failure notice's title and its usual words
    };

    // Save and Overwrite both target Mine, so after Save's last, writable round, Overwrite starts
    // from a Mine that Save has already replaced.
    const Way ways[] = {
        { "Save", mine, [&] { selectMine(); view.panelSaveClicked(); },
          "Save Preset", "The preset \"Mine\" could not be saved." },
        { "Overwrite", mine,
          [&]
          {
              selectMine();
              view.panelSaveAsClicked();
              // An ASSERT inside one of these lambdas returns only from the lambda, so if
              // Overwrite is not offered, the round still goes on to its checks and they report
              // the file as not replaced.
              ASSERT_TRUE (view.saveAsSheet.overwriteButton.isVisible());
              view.saveAsSheet.buttonClick (&view.saveAsSheet.overwriteButton);
          },
          "Save Preset", "The preset \"Mine\" could not be saved." },
        { "Export", exported,
          [&]
          {
              juce::MemoryBlock fileData;
              const auto state = window->getCurrentPresetState();
              // Builds the file bytes from the window's current state with the default header
              // word, which is what exportTo is then asked to write.
              ASSERT_TRUE (PresetFile::makeFileData (state->getData(), state->getSize(), PresetFile::defaultHeaderWord, fileData));
              controller.exportTo (exported, fileData);
          },
          "Export Preset", "The preset could not be written to \"" + exported.getFullPathName() + "\"." },
        { "Save Slot", slotFile, [&] { window->slotFiles.saveFile (slotFile, SlotFiles::capture (p, 3)); },
          SlotFiles::saveTitle, "The slot could not be saved to \"" + slotFile.getFullPathName() + "\"." },
    };

    // Both targets outside the preset folder get existing contents here, so that chmod at the
    // start of each round finds a file and there are old bytes to compare against.
    exported.replaceWithText ("an old export");
    slotFile.replaceWithText ("an old slot");

    // The bits of the file and of its folder, and the reason a refusal gives (none: replaced).
    struct Protection
    {
        mode_t file, folder;
        const char* reason;
    };

    // Each row gives the file mode, the folder mode and the reason the refusal must contain. When
    // both the file and its folder are read-only (0444 with 0555), the file's reason is the one
    // expected. The 0644 and 0755 row must replace the file and raise no alert.
    const Protection protections[] = {
        { 0444, 0755, "The file is write-protected." },
        { 0644, 0555, "The folder is write-protected." },
        { 0444, 0555, "The file is write-protected." },
        { 0644, 0755, nullptr },
    };

    // Round k sets the output volume to 0.2 + 0.1k and the slot gain to 0.1k, so round 0 gives 0.2
    // and 0, and round 1 gives 0.3 and 0.1. Each save then differs from what the file already
    // holds, which the writable rows rely on when they check that the bytes changed.
    int round = 0;

    for (const auto& way : ways)
    {
        const auto folder = way.file.getParentDirectory();

        for (const auto& protection : protections)
        {
            // The modes are printed in octal, for example "Save file 444, folder 555", matching
            // the way the table writes them.
            SCOPED_TRACE ((way.name + juce::String::formatted (" file %o, folder %o", (unsigned) protection.file, (unsigned) protection.folder)).toStdString());
            // A state unlike any before, in the slot too.
            setParam (p, ZQParamOutputVolume, 0.2f + 0.1f * (float) round);
            setSlotParam (p, 3, ZQSlotParamGain, 0.1f * (float) round++);
            ASSERT_EQ (::chmod (way.file.getFullPathName().toRawUTF8(), protection.file), 0);
            ASSERT_EQ (::chmod (folder.getFullPathName().toRawUTF8(), protection.folder), 0);
            // The copy is taken after chmod, which is possible because every file mode used still
            // lets the owner read.
            const auto before = bytesOf (way.file);
            const auto noticesBefore = notices.getAlerts().size();

            way.save();
            // Runs after every way, so that a save-as sheet opened by Overwrite does not carry
            // into the next round.
            view.saveAsCanceled();

            // The folder is made writable again before the checks, so the next round's chmod and
            // the temporary-file scan work whatever mode the round used. The file must keep the
            // mode it was given, including when it was replaced.
            ASSERT_EQ (::chmod (folder.getFullPathName().toRawUTF8(), 0755), 0);
            EXPECT_EQ (permissionsOf (way.file), protection.file);
            const auto alerts = notices.getAlerts();

            if (protection.reason != nullptr)
            {
                EXPECT_TRUE (bytesOf (way.file) == before) << "replaced";
                EXPECT_EQ (alerts.size(), noticesBefore + 1);

                // Guards back() on rounds where the expected alert did not arrive; the count check
                // above has already failed in that case.
                if (alerts.size() > noticesBefore)
                {
                    EXPECT_EQ (alerts.back().title, way.title);
                    EXPECT_TRUE (alerts.back().message.startsWith (way.words)) << alerts.back().message;
                    EXPECT_TRUE (alerts.back().message.contains (protection.reason)) << alerts.back().message;
                }
            }
            else
            {
                EXPECT_FALSE (bytesOf (way.file) == before) << "not replaced";
                EXPECT_EQ (alerts.size(), noticesBefore);
            }

            // The wildcard ".*" matches only names that begin with a dot, so this looks for hidden
            // files left in the target's folder.
            EXPECT_EQ (folder.findChildFiles (juce::File::findFiles, false, ".*").size(), 0) << "no temporary file left";
        }
    }

    // After all 16 rounds, User Presets must still hold only Mine.
    EXPECT_EQ (presets.findChildFiles (juce::File::findFiles, false).size(), 1) << "no temporary file left";
    ::chmod (mine.getFullPathName().toRawUTF8(), 0644);
}
#endif
