// The catalogue is rescanned and written on the message thread while the host saves and restores
// the plug-in state on its own thread. These run both for real, so ThreadSanitizer can see every
// access, and check that no copy handed out is ever torn.
#include "PresetManagerModel.h"
#include "support/TempFolder.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

namespace
{
    // Builds a repeatable state block: byte i is (i * 7 + seed) & 0xff, so size 200 with seed 1
    // gives 1, 8, 15, … and two calls with the same arguments compare equal, which the final
    // content check relies on.
    juce::MemoryBlock makeState (size_t size, int seed)
    {
        juce::MemoryBlock b (size, false);

        for (size_t i = 0; i < size; ++i)
            b[i] = (char) ((i * 7 + (size_t) seed) & 0xff);

        // The first byte is set to 'T' whatever the seed, so every state made here starts with the
        // same byte.
        b[0] = 'T';
        return b;
    }

    // Makes a temporary tree with four factory presets in two categories, all holding makeState
    // (200, 1), and deletes it when the test ends, so each run starts from the same disk contents.
    struct Tree
    {
        Tree()
        {
            root = TestSupport::newTempFolder ("tizzo-catalogue-thread");
            folders.userDataFolder = root.getChildFile ("user");
            folders.sharedDataFolder = root.getChildFile ("shared");

            const auto factory = folders.sharedDataFolder.getChildFile ("Factory Presets");
            const char* files[] = { "01_Factory Presets/01_Default.tizzopreset", "01_Factory Presets/02_Warm.tizzopreset",
                                    "02_Grooves/01_Funk.tizzopreset", "02_Grooves/02_Samba.tizzopreset" };

            for (auto* f : files)
            {
                const auto file = factory.getChildFile (f);
                // The category subfolders are created before each file is written into them.
                file.getParentDirectory().createDirectory();
                const auto state = makeState (200, 1);
                PresetFile::writeFile (file, state.getData(), state.getSize(), PresetFile::defaultHeaderWord);
            }
        }

        ~Tree() { root.deleteRecursively(); }

        juce::File root;
        tizzo::platform::DataFolders folders;
    };

    // A record is whole when its fields agree with each other.
    void expectConsistent (const PresetManagerModel::Preset& p)
    {
        // An invalid record, such as after invalidateSelection, has no fields to check.
        if (! p.valid)
            return;

        EXPECT_TRUE (p.path.endsWith (".tizzopreset")) << p.path;
        EXPECT_TRUE (juce::File (p.path).getFileName().contains (p.title)) << p.path << " / " << p.title;
        // Categories 0 and 1 come from the factory tree and 2 is the user folder, so isUser must
        // hold exactly for category 2.
        EXPECT_EQ (p.isUser, p.categoryIndex == 2);
    }

    void expectConsistent (const juce::Array<PresetManagerModel::Category>& categories)
    {
        // Inside a void helper, a failing ASSERT returns from this helper only, not from the test.
        ASSERT_EQ (categories.size(), 3);

        for (int c = 0; c < categories.size(); ++c)
        {
            // Each index must match its position, so a copy taken while lists were shifting shows
            // up as a mismatch.
            EXPECT_EQ (categories[c].index, c);

            for (int i = 0; i < categories[c].presets.size(); ++i)
            {
                EXPECT_EQ (categories[c].presets[i].presetIndex, i);
                EXPECT_EQ (categories[c].presets[i].categoryIndex, c);
                expectConsistent (categories[c].presets[i]);
            }
        }
    }
}

TEST (PresetManagerModelThreads, RescansAndSavesAgainstStateSaveAndRestore)
{
    Tree tree;
    PresetManagerModel model (PresetManagerModel::Settings(), tree.folders);
    ASSERT_EQ (model.getNumCategories(), 3);
    const int userCat = 2;

    std::atomic<bool> messageThreadDone { false };
    std::atomic<int> hostRounds { 0 };

    // The message thread: saves, rescans, deletes and moves the selection.
    std::thread messageThread ([&]
    {
        const auto state = makeState (300, 2);

        for (int i = 0; i < 150; ++i)
        {
            // Titles cycle through five names, so later rounds reuse titles that already exist,
            // and "Take 1" is the one the host thread queries.
            model.createPreset (state, "Take " + juce::String (i % 5), userCat);
            model.reloadCategory (i % 3);

            // On rounds 3, 10, 17, … the first user preset is deleted, so the user list both grows
            // and shrinks while the host reads it.
            if (i % 7 == 3)
                model.deleteUserPreset (userCat, 0);

            // The selection alternates between (0, 0) and (1, 1).
            model.setSelectedPreset (i % 2, i % 2);
            model.selectNextPreset();
            model.selectPreviousPreset();

            // Rounds 0, 11, 22, … leave no valid selection, which the host's checks must tolerate.
            if (i % 11 == 0)
                model.invalidateSelection ("Imported");
        }

        messageThreadDone = true;
    });

    // The host's thread: what the state writer and reader do, plus the start-up's lookups.
    std::thread hostThread ([&]
    {
        // The loop runs until the message thread has finished and at least 200 rounds are done, so
        // the host keeps going even if the message thread ends first.
        while (! messageThreadDone.load() || hostRounds.load() < 200)
        {
            const auto hashes = model.getSelectionHashes();
            // The selection can change between taking the hashes and looking them up, so this
            // lookup may fail.
            model.selectByTitleHashes (hashes.categoryHash, hashes.titleHash);
            model.selectByTitleHashes (PresetManagerModel::titleHash ("Factory Presets"), PresetManagerModel::titleHash ("Default"));
            expectConsistent (model.getSelectedPreset());
            expectConsistent (model.getCategories());

            // A fresh copy is taken, and it may differ from the one checked just above.
            const auto sel = model.getSelectedPreset();

            if (sel.valid)
                model.loadPresetState (sel.categoryIndex, sel.presetIndex); // may be gone: null is fine

            model.canSelectNextPreset();
            model.doesTitleExist (userCat, "Take 1");
            ++hostRounds;
        }
    });

    messageThread.join();
    hostThread.join();

    // Quiet again: the catalogue matches the disk.
    ASSERT_TRUE (model.reloadCategory (userCat));
    const auto userPresets = model.getCategory (userCat).presets;
    // The user list is compared with the folder entry by entry, by path and in the same order.
    const auto onDisk = ZQFilemanager::getFileList (model.getUserFolder(), juce::File::findFiles, "*");
    ASSERT_EQ (userPresets.size(), onDisk.size()) << "no temporary file survives";

    for (int i = 0; i < userPresets.size(); ++i)
        EXPECT_EQ (userPresets[i].path, onDisk[i].getFullPathName());

    EXPECT_TRUE (model.selectByTitleHashes (PresetManagerModel::titleHash ("Factory Presets"), PresetManagerModel::titleHash ("Default")));
    // Category 0, index 0 is the Default file that Tree wrote, so its bytes must still equal
    // makeState (200, 1) after all the concurrent activity.
    auto state = model.loadPresetState (0, 0);
    ASSERT_NE (state, nullptr);
    EXPECT_EQ (*state, makeState (200, 1));
}
