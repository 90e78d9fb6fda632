/*
 * Drives the preset screen's controller through import, export, remove and selection against a
 * temporary catalogue. The file dialog is a ScriptedFileDialog that records each request so the
 * test can answer or cancel it, and an alert recorder captures the message boxes. Each test builds
 * a Screen, starts a controller action and answers the dialog through screen->scripted. It then
 * checks the model's selection, the view's list and reveal button, the states handed to
 * screen->provider, and the files on disk. Table tests loop over cases with a fresh Screen each
 * time, and SCOPED_TRACE names the case that failed.
 */
#include "PresetScreenFixtures.h"

#include "Platform.h"
#include "support/ScopedAlerts.h"

#if JUCE_LINUX || JUCE_MAC || JUCE_BSD
 #include <sys/stat.h>
 #include <unistd.h>
#endif

using namespace pmtest;
using tizzo::platform::ScriptedFileDialog;

namespace
{
    // Fixture shared by every TEST_F here. The tests below expect category 0 to hold factory
    // presets a1 and a2, and category 4 to hold user presets u1 and u2.
    struct ControllerTest : public ::testing::Test
    {
        // The tree is built before each test body, so every test starts from the same catalogue.
        void SetUp() override { catalogue.buildStandardTree(); }

        std::unique_ptr<Screen> makeScreen()
        {
            // Each call gives a new Screen with its own scripted dialog, which tests later reach
            // through screen->scripted.
            return std::make_unique<Screen> (catalogue, std::make_unique<ScriptedFileDialog>());
        }

        TempCatalogue catalogue;
        // The recorder lives for the whole test, so loops compare alert counts with a count taken
        // before each action instead of expecting zero.
        TestSupport::ScopedAlertRecorder alerts;
    };

    // A preset file's bytes; the writer's word is never looked at by readers.
    juce::MemoryBlock headed (const juce::String& tag)
    {
        juce::MemoryBlock out;
        const auto s = makeState (tag);
        // The header word is 7 rather than PresetFile::defaultHeaderWord, so an import that
        // accepts this file shows that the word is not checked.
        PresetFile::makeFileData (s.getData(), s.getSize(), 7, out);
        return out;
    }
}

// Import: what the chosen file holds decides whether anything changes at all. A file that is not
// loaded changes nothing and is reported in the window, by its name and with the reason.
TEST_F (ControllerTest, ImportAppliesOnlyWhatThePresetRuleAccepts)
{
    // One import scenario: a builder for the chosen file, whether the provider must receive a
    // state and which one, and the refusal text otherwise.
    struct Case
    {
        const char* name;
        // Builds the file inside the case's folder and returns the path the dialog answers with;
        // the "gone" builder creates nothing.
        std::function<juce::File (const juce::File& dir)> make;
        bool applied;
        // Tag that makeState encoded and that screen->provider.applied must then hold; empty when
        // nothing is applied.
        const char* appliedTag;
        const char* refusal;   // what the message says after the file's name; none when applied
    };

    // Shared by every case refused for its contents, as opposed to its kind (a folder) or its
    // absence.
    const char* notAPreset = "is not a preset this instrument can read.";

    // Only the headed and headerless cases load. The others are too short, empty, have a length
    // field one byte off, a 16-byte header with nothing after it, a folder, a missing path, or
    // exceed the size cap.
    const Case cases[] = {
        { "headed", [] (const juce::File& d) { auto f = d.getChildFile ("Live Set.tizzopreset"); f.replaceWithData (headed ("imp").getData(), headed ("imp").getSize()); return f; }, true, "imp", nullptr },
        { "headerless", [] (const juce::File& d) { auto f = d.getChildFile ("Raw.Take.tizzopreset"); const auto s = makeState ("raw"); f.replaceWithData (s.getData(), s.getSize()); return f; }, true, "raw", nullptr },
        { "3 bytes", [] (const juce::File& d) { auto f = d.getChildFile ("tiny.tizzopreset"); f.replaceWithData ("abc", 3); return f; }, false, "", notAPreset },
        { "empty", [] (const juce::File& d) { auto f = d.getChildFile ("empty.tizzopreset"); f.create(); return f; }, false, "", notAPreset },
        { "wrong length field", [] (const juce::File& d) { auto b = headed ("bad"); b[12] = (char) (b[12] + 1); auto f = d.getChildFile ("bad.tizzopreset"); f.replaceWithData (b.getData(), b.getSize()); return f; }, false, "", notAPreset },
        { "header alone", [] (const juce::File& d) { auto b = headed ("cut"); b.setSize (PresetFile::headerSize); auto f = d.getChildFile ("cut.tizzopreset"); f.replaceWithData (b.getData(), b.getSize()); return f; }, false, "", notAPreset },
        { "folder", [] (const juce::File& d) { auto f = d.getChildFile ("Folder.tizzopreset"); f.createDirectory(); return f; }, false, "", "is not a file." },
        { "gone", [] (const juce::File& d) { return d.getChildFile ("gone.tizzopreset"); }, false, "", "could not be found." },
        { "over the cap", [] (const juce::File& d)
          {
              auto f = d.getChildFile ("huge.tizzopreset");
              // A FileOutputStream on a nonexistent path creates it, so this file did not exist
              // before the case ran.
              juce::FileOutputStream out (f);
              out.write ("TZ", 2);
              out.flush();
              // Seeking past PresetFile::maxFileBytes and writing one byte there gives a file of
              // maxFileBytes + 11 bytes, only three of which are written here.
              out.setPosition (PresetFile::maxFileBytes + 10);
              out.write ("x", 1);
              return f;
          }, false, "", notAPreset },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        auto screen = makeScreen();
        auto& view = screen->view();
        // Each case gets this folder, which is deleted at the end of the case so the next one
        // starts without earlier files.
        const auto dir = catalogue.root.getChildFile ("elsewhere");
        dir.createDirectory();
        const auto file = c.make (dir);

        // A valid selection of user preset 4/1, announced to the controller, is the baseline that
        // a refused import must leave untouched, with list row 1 still selected.
        ASSERT_TRUE (screen->model->setSelectedPreset (4, 1));
        screen->controller->presetWasChangedByHost();
        const auto before = screen->model->getSelectedPreset();
        const auto userBefore = screen->model->getCategory (4).presets.size();
        // Taken per case because alerts from earlier cases stay in the recorder.
        const auto toldBefore = alerts.getAlerts().size();

        // The click must open exactly one dialog with this title and filter; the checks below read
        // the outcome right after answer() returns.
        view.panelImportClicked();
        ASSERT_NE (screen->scripted, nullptr);
        ASSERT_EQ (screen->scripted->requests.size(), 1u);
        EXPECT_EQ (screen->scripted->requests[0].title, "Import Preset");
        EXPECT_EQ (screen->scripted->requests[0].wildcard, "*.tizzopreset");
        EXPECT_TRUE (screen->scripted->answer (file));

        const auto after = screen->model->getSelectedPreset();

        // An applied import leaves an invalid selection titled after the file without its
        // extension, for example Raw.Take.tizzopreset gives Raw.Take. The reveal button shows the
        // same, and no list row stays selected.
        if (c.applied)
        {
            ASSERT_EQ (screen->provider.applied.size(), 1);
            EXPECT_EQ (screen->provider.applied[0], c.appliedTag);
            EXPECT_FALSE (after.valid);
            EXPECT_EQ (after.title, file.getFileNameWithoutExtension());
            EXPECT_EQ (view.revealButton.preset.title, after.title);
            EXPECT_FALSE (view.revealButton.preset.valid);

            for (int i = 0; i < view.presetList.getNumItems(); ++i)
                EXPECT_FALSE (view.presetList.getItem (i)->selected);
        }
        else
        {
            EXPECT_TRUE (screen->provider.applied.isEmpty());
            EXPECT_TRUE (after.valid);
            EXPECT_EQ (after.title, before.title);
            EXPECT_TRUE (view.presetList.getItem (1)->selected);
        }

        // In no case does import copy the file into the user category; its preset count is the
        // same afterwards.
        EXPECT_EQ (screen->model->getCategory (4).presets.size(), userBefore);
        const auto told = alerts.getAlerts();

        if (c.refusal == nullptr)
        {
            EXPECT_EQ (told.size(), toldBefore);
        }
        else
        {
            ASSERT_EQ (told.size(), toldBefore + 1);
            EXPECT_EQ (told.back().title, "Import Preset");
            // For the folder case the expected text is "Folder.tizzopreset" is not a file. The
            // current preset was left unchanged.
            EXPECT_EQ (told.back().message, "\"" + file.getFileName() + "\" " + c.refusal + " The current preset was left unchanged.");
            EXPECT_EQ (told.back().window, &screen->provider.host) << "in the window it was asked from";
        }

        // Removes this case's file or folder before the next case builds its own.
        dir.deleteRecursively();
    }
}

// The file passes the preset rule and reaches the provider, but provider.accept = false rejects
// the state. The valid selection a2 must survive, and the user sees the same not-a-preset message
// as for a malformed file.
TEST_F (ControllerTest, ImportThePluginRefusesChangesNothing)
{
    auto screen = makeScreen();
    ASSERT_TRUE (screen->model->setSelectedPreset (0, 1));
    screen->provider.accept = false;
    const auto file = catalogue.root.getChildFile ("Ok.tizzopreset");
    const auto data = headed ("ok");
    file.replaceWithData (data.getData(), data.getSize());

    // Called on the controller directly, without the view's button, so the path from
    // importPreset() alone is tested.
    screen->controller->importPreset();
    screen->scripted->answer (file);

    // applied records the handed-over state even though the provider refused it.
    EXPECT_EQ (screen->provider.applied, juce::StringArray ("ok"));
    const auto sel = screen->model->getSelectedPreset();
    EXPECT_TRUE (sel.valid);
    EXPECT_EQ (sel.title, "a2");
    ASSERT_EQ (alerts.getAlerts().size(), 1u);
    EXPECT_EQ (alerts.getAlerts()[0].message, "\"Ok.tizzopreset\" is not a preset this instrument can read. The current preset was left unchanged.");
}

// Cancelling either dialog must apply no state and write no file.
TEST_F (ControllerTest, CancelledImportAndExportChangeNothing)
{
    auto screen = makeScreen();

    screen->controller->importPreset();
    EXPECT_TRUE (screen->scripted->cancel());
    EXPECT_TRUE (screen->provider.applied.isEmpty());

    // Counted recursively across the whole catalogue, so a file written anywhere would show up.
    const auto filesBefore = catalogue.root.findChildFiles (juce::File::findFiles, true).size();
    screen->controller->exportPreset();
    EXPECT_EQ (screen->scripted->requests.back().title, "Export Preset");
    // Export asks the dialog itself to warn before overwriting an existing file.
    EXPECT_TRUE (screen->scripted->requests.back().warnAboutOverwriting);
    EXPECT_TRUE (screen->scripted->cancel());
    EXPECT_EQ (catalogue.root.findChildFiles (juce::File::findFiles, true).size(), filesBefore);
}

// The export must replace an existing file with the header plus the state taken when
// exportPreset() was called, and leave nothing else in the folder.
TEST_F (ControllerTest, ExportOverAnExistingFileWritesHeaderAndTheStateTakenAtTheRequest)
{
    auto screen = makeScreen();
    const auto target = catalogue.root.getChildFile ("out/Mine.tizzopreset");
    target.getParentDirectory().createDirectory();
    target.replaceWithText ("old contents");

    screen->provider.currentTag = "at-request";
    screen->controller->exportPreset();
    screen->provider.currentTag = "later";   // a load while the dialog is open does not change the export
    ASSERT_TRUE (screen->scripted->answer (target));

    juce::MemoryBlock written;
    ASSERT_TRUE (target.loadFileAsData (written));
    juce::MemoryBlock expected;
    const auto state = makeState ("at-request");
    // Export is expected to write PresetFile::defaultHeaderWord in the header.
    ASSERT_TRUE (PresetFile::makeFileData (state.getData(), state.getSize(), PresetFile::defaultHeaderWord, expected));
    EXPECT_EQ (written, expected);
    EXPECT_EQ (target.getParentDirectory().findChildFiles (juce::File::findFiles, false, "*").size(), 1) << "no temporary file left";
    EXPECT_TRUE (alerts.getAlerts().empty());
}

// The framework's save dialog on Linux returns the name as typed: Export... still writes a file
// that Load... lists, and asks before replacing one the dialog never showed.
TEST_F (ControllerTest, ExportedNamesGetTheExtensionAndAskBeforeReplacingWhatTheDialogDidNotShow)
{
    // notAsked means the controller must ask no question of its own; yes and no are the answers
    // given when it does ask.
    enum class Ask { notAsked, yes, no };
    // typed is the path the dialog returns, existing a file placed there beforehand, and written
    // the name that must end up holding the export; written is null when the old file must
    // survive.
    struct Case { const char* what; const char* typed; const char* existing; Ask ask; const char* written; };
    // The controller asks only when the typed name lacks the extension and the extended name
    // already exists, for example typing Mine when Mine.tizzopreset is present. A name typed with
    // the extension is treated as already confirmed by the dialog.
    const Case cases[] = {
        { "plain name", "Mine", nullptr, Ask::notAsked, "Mine.tizzopreset" },
        { "name with the extension", "Mine.tizzopreset", nullptr, Ask::notAsked, "Mine.tizzopreset" },
        { "existing file chosen in the dialog (it asked itself)", "Mine.tizzopreset", "Mine.tizzopreset", Ask::notAsked, "Mine.tizzopreset" },
        { "extended name exists, user says no", "Mine", "Mine.tizzopreset", Ask::no, nullptr },
        { "extended name exists, user says yes", "Mine", "Mine.tizzopreset", Ask::yes, "Mine.tizzopreset" },
    };

    juce::MemoryBlock expected;
    const auto state = makeState ("exported");
    ASSERT_TRUE (PresetFile::makeFileData (state.getData(), state.getSize(), PresetFile::defaultHeaderWord, expected));
    // Five bytes, so the embedded zero byte and the 0xff byte are both part of the old contents
    // that must survive unchanged.
    const juce::MemoryBlock old ("old\0\xff", 5);

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        // A new, empty folder per case, so files from earlier cases cannot affect the count of one
        // below.
        const auto folder = catalogue.root.getChildFile ("out").getNonexistentChildFile ("case", "", false);
        ASSERT_TRUE (folder.createDirectory());
        if (c.existing != nullptr)
        {
            ASSERT_TRUE (folder.getChildFile (c.existing).replaceWithData (old.getData(), old.getSize()));
        }

        auto screen = makeScreen();
        screen->provider.currentTag = "exported";
        screen->controller->exportPreset();
        ASSERT_TRUE (screen->scripted->answer (folder.getChildFile (c.typed)));

        if (c.ask == Ask::notAsked)
        {
            EXPECT_TRUE (screen->scripted->questions.empty());
        }
        else
        {
            ASSERT_EQ (screen->scripted->questions.size(), 1u);
            // The answer is given through the scripted dialog, and the export goes ahead only on
            // yes.
            ASSERT_TRUE (screen->scripted->answerQuestion (c.ask == Ask::yes));
        }

        // Directories are counted as well, so a stray folder would also fail the check.
        const auto files = folder.findChildFiles (juce::File::findFilesAndDirectories, false, "*");
        ASSERT_EQ (files.size(), 1) << "nothing else written, no temporary file left";
        juce::MemoryBlock content;
        ASSERT_TRUE (files[0].loadFileAsData (content));

        if (c.written != nullptr)
        {
            EXPECT_EQ (files[0].getFileName(), c.written);
            EXPECT_EQ (content, expected);
            EXPECT_EQ (folder.findChildFiles (juce::File::findFiles, false, "*.tizzopreset").size(), 1) << "Load... lists it";
        }
        else
        {
            EXPECT_EQ (files[0].getFileName(), c.existing);
            EXPECT_EQ (content, old) << "left byte for byte";
        }
        EXPECT_TRUE (alerts.getAlerts().empty());
    }
}

#if JUCE_LINUX || JUCE_MAC || JUCE_BSD
// A failed export keeps whatever was at the name and tells why where it knows: a protected file or
// folder is named in the words a failed Save uses (judged by the owner's write bit, so root is
// stopped too).
TEST_F (ControllerTest, AFailedExportIsReportedWithItsReasonAndKeepsTheOldFile)
{
    // One failed export: the target path, permission bits for the folder and for an existing file
    // (0 leaves the folder at 0755 or creates no file), and the reason appended to the message.
    struct Case
    {
        const char* name;
        const char* file;        // under the root
        mode_t folderBits, fileBits;
        const char* reason;      // what follows "The preset could not be written to ..."
    };

    // The reason is empty for the missing folder, so that message ends at the period after the
    // quoted path. A 0555 folder is reported even when the name is new, and a 0444 file is
    // reported inside a writable folder.
    const Case cases[] = {
        { "no such folder", "no such folder/x.tizzopreset", 0, 0, "" },
        { "write-protected folder", "locked/Mine.tizzopreset", 0555, 0644, " The folder is write-protected." },
        { "write-protected folder, new name", "locked/New.tizzopreset", 0555, 0, " The folder is write-protected." },
        { "write-protected file", "locked/Mine.tizzopreset", 0755, 0444, " The file is write-protected." },
    };

    const auto locked = catalogue.root.getChildFile ("locked");

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        ::chmod (locked.getFullPathName().toRawUTF8(), 0755);
        // The chmod just above restores the write bit a previous case removed, without which this
        // delete could not empty the folder.
        locked.deleteRecursively();
        ASSERT_TRUE (locked.createDirectory());
        const auto target = catalogue.root.getChildFile (c.file);

        if (c.fileBits != 0)
        {
            ASSERT_TRUE (target.replaceWithText ("old export"));
            ASSERT_EQ (::chmod (target.getFullPathName().toRawUTF8(), c.fileBits), 0);
        }

        if (c.folderBits != 0)
        {
            ASSERT_EQ (::chmod (locked.getFullPathName().toRawUTF8(), c.folderBits), 0);
        }

        auto screen = makeScreen();
        const auto toldBefore = alerts.getAlerts().size();
        screen->controller->exportPreset();
        // The dialog's answer is accepted; the failure happens afterwards, when the controller
        // writes the file.
        ASSERT_TRUE (screen->scripted->answer (target));
        ::chmod (locked.getFullPathName().toRawUTF8(), 0755);

        const auto told = alerts.getAlerts();
        ASSERT_EQ (told.size(), toldBefore + 1);
        EXPECT_EQ (told.back().title, "Export Preset");
        // For the write-protected file case this is the full path in quotes, a period, then " The
        // file is write-protected.".
        EXPECT_EQ (told.back().message, "The preset could not be written to \"" + target.getFullPathName() + "\"." + c.reason);
        EXPECT_EQ (told.back().window, &screen->provider.host);
        // An existing file must keep its text and a new name must leave no file behind.
        EXPECT_EQ (target.existsAsFile() ? target.loadFileAsString() : juce::String(), c.fileBits != 0 ? "old export" : "");
        EXPECT_EQ (locked.findChildFiles (juce::File::findFiles, false, "*").size(), c.fileBits != 0 ? 1 : 0) << "no temporary file left";
    }

    ::chmod (locked.getFullPathName().toRawUTF8(), 0755);
    ::chmod (locked.getChildFile ("Mine.tizzopreset").getFullPathName().toRawUTF8(), 0644);
}
#endif

// While the import dialog is open, exportPreset() must not open another: only one request is
// recorded.
TEST_F (ControllerTest, ASecondDialogWhileOneIsOpenIsRefused)
{
    auto screen = makeScreen();
    screen->controller->importPreset();
    screen->controller->exportPreset();
    EXPECT_EQ (screen->scripted->requests.size(), 1u);
}

TEST_F (ControllerTest, AnAnswerAfterTheWindowClosedReachesNobody)
{
    // The dialog belongs to the controller: closing the window closes it, and a dialog object that
    // outlived it (as the framework's own might, briefly) has no callback left to call.
    tizzo::platform::FileDialog::Callback kept;
    // Keeping copies the callback into kept when opened and clears kept in its destructor. kept is
    // therefore empty after the block only if destroying the Screen destroyed the dialog it was
    // given.
    struct Keeping final : tizzo::platform::FileDialog
    {
        explicit Keeping (tizzo::platform::FileDialog::Callback& k) : keep (k) {}
        bool open (const tizzo::platform::FileDialogRequest&, Callback cb) override { keep = cb; return true; }
        bool ask (const tizzo::platform::FileDialogQuestion&, AnswerCallback) override { return false; }
        // Reports itself open so the controller treats the import dialog as still pending.
        bool isOpen() const override { return true; }
        ~Keeping() override { keep = nullptr; }
        tizzo::platform::FileDialog::Callback& keep;
    };

    {
        Screen screen (catalogue, std::make_unique<Keeping> (kept));
        screen.controller->importPreset();
        EXPECT_TRUE (static_cast<bool> (kept));
    }

    EXPECT_FALSE (static_cast<bool> (kept));
}

// Remove: factory presets are never deleted; the selection loses its validity only when its own
// file is gone, and follows its title when an earlier one goes.
TEST_F (ControllerTest, RemoveTable)
{
    // One removal: the selection before it, the preset removed, whether its file disappears, and
    // the selection's validity, title and index afterwards.
    struct Case
    {
        const char* name;
        int selCategory, selIndex;
        int removeCategory, removeIndex;
        bool fileGone;
        bool selectionValid;
        const char* selectionTitle;
        int selectionIndex;
    };

    // Removing factory preset 0/0 deletes nothing and keeps a1 selected. Removing the selected u2
    // deletes its file and leaves u2 as the title, now invalid, at index 1. Removing u1 deletes
    // u1's file and moves the still-valid u2 selection from index 1 to 0.
    const Case cases[] = {
        { "factory preset", 0, 0, 0, 0, false, true, "a1", 0 },
        { "the selected user preset", 4, 1, 4, 1, true, false, "u2", 1 },
        { "one listed before the selection", 4, 1, 4, 0, true, true, "u2", 0 },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        // The tree is rebuilt for each case because the previous case may have deleted a file.
        catalogue.root.deleteRecursively();
        catalogue.root.createDirectory();
        catalogue.buildStandardTree();
        auto screen = makeScreen();
        ASSERT_TRUE (screen->model->setSelectedPreset (c.selCategory, c.selIndex));
        screen->controller->presetWasChangedByHost();

        // Read before removal, because removing the preset changes the category's list.
        const auto path = screen->model->getCategory (c.removeCategory).presets[c.removeIndex].path;
        screen->controller->removePreset (c.removeCategory, c.removeIndex);

        EXPECT_EQ (! juce::File (path).exists(), c.fileGone);
        const auto sel = screen->model->getSelectedPreset();
        EXPECT_EQ (sel.valid, c.selectionValid);
        EXPECT_EQ (sel.title, c.selectionTitle);
        EXPECT_EQ (sel.presetIndex, c.selectionIndex);
        EXPECT_EQ (screen->view().revealButton.preset.valid, c.selectionValid);

        if (c.fileGone)
        {
            // The user list started with u1 and u2, so one item is left.
            EXPECT_EQ (screen->view().presetList.getNumItems(), 1);
        }
    }
}

TEST_F (ControllerTest, AFailedDeletionKeepsTheSelectionValid)
{
   #if JUCE_LINUX || JUCE_MAC
    // The test relies on a read-only folder stopping the deletion, which does not hold for root.
    if (::geteuid() == 0)
        GTEST_SKIP() << "root deletes from read-only folders";

    auto screen = makeScreen();
    ASSERT_TRUE (screen->model->setSelectedPreset (4, 0));
    const auto folder = catalogue.user ("");
    // Makes the folder read-only, so the controller's delete of u1 fails.
    folder.setReadOnly (true, false);
    screen->controller->removePreset (4, 0);
    // Restored before the checks, so a failed assertion cannot leave a folder the fixture is
    // unable to clean up.
    folder.setReadOnly (false, false);

    EXPECT_TRUE (catalogue.user ("u1.tizzopreset").existsAsFile());
    EXPECT_TRUE (screen->model->getSelectedPreset().valid);
    EXPECT_EQ (screen->view().presetList.getNumItems(), 2);
   #endif
}

// userSelectedPreset must return false when the provider refuses the state and true when it
// accepts it.
TEST_F (ControllerTest, ARefusedStateIsNotALoad)
{
    auto screen = makeScreen();
    screen->provider.accept = false;
    EXPECT_FALSE (screen->controller->userSelectedPreset (0, 0));
    screen->provider.accept = true;
    EXPECT_TRUE (screen->controller->userSelectedPreset (0, 0));
    EXPECT_EQ (screen->provider.currentTag, "a1");

    // A file removed after the scan: nothing handed over.
    catalogue.factory ("01_Alpha/02_a2.tizzopreset").deleteFile();
    // The scan still lists the deleted file, but with nothing on disk the controller returns
    // false.
    EXPECT_FALSE (screen->controller->userSelectedPreset (0, 1));
    // Two states were handed over, a1 refused and a1 accepted; the deleted file added none.
    EXPECT_EQ (screen->provider.applied.size(), 2);
}
