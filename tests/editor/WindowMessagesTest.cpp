// What the window's file operations tell the user goes to the window they were started from: every
// message names it, arrives inside it, stays whole and centred there while the window is resized,
// shows alone until it is closed, and a window closed before its message arrives is never touched.
#include "PluginEditor.h"

#include "PluginProcessor.h"
#include "SlotFiles.h"
#include "WindowMessage.h"
#include "engine/ProcessorFixtures.h"
#include "support/AlertProbe.h"
#include "support/MessagePump.h"
#include "support/OpenWindow.h"
#include "support/ScopedAlerts.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <vector>

#if JUCE_LINUX || JUCE_MAC || JUCE_BSD
 #include <sys/stat.h>

using namespace proctest;
using tizzo::platform::WindowMessage;

namespace
{
    // A processor with one user preset, "Mine", and its window, whose file dialogs the test answers.
    struct WindowFixture
    {
        // Builds "Mine" on disk from a throwaway processor's state, then opens the tested
        // processor and its window and hands the window's slot files a scripted dialog that the
        // tests answer.
        WindowFixture()
        {
            presets.createDirectory();
            {
                // The seed processor lives only in this scope, so it is destroyed before the
                // tested processor is made; only its saved state is kept.
                TizzoAudioProcessor seed (tmp.folders());
                EXPECT_TRUE (TempProductFolders::writePreset (mine, stateOf (seed, true)));
            }

            // Made after Mine.tizzopreset exists on disk.
            processor = std::make_unique<TizzoAudioProcessor> (tmp.folders());
            window = TestSupport::openWindow (*processor);
            auto scripted = std::make_unique<tizzo::platform::ScriptedFileDialog>();
            // Kept as a raw pointer before ownership moves into slotFiles, so it stays usable only
            // while the window lives.
            slotDialog = scripted.get();
            window->slotFiles.setDialog (std::move (scripted));
        }

        // Gives the files that protect() may have made read-only their write permission back
        // before the members, the temporary folders among them, are destroyed. A file that does
        // not exist just makes chmod fail, which is ignored.
        ~WindowFixture()
        {
            for (const auto& f : { mine, slotFile, exported })
                ::chmod (f.getFullPathName().toRawUTF8(), 0644);
        }

        PresetManagerView& view() { return window->presetController.view; }
        // The user presets are the last category of the model.
        int userCategory() const { return processor->presetModel.getNumCategories() - 1; }

        // Reloads the user category so files added, copied or renamed on disk are seen, then finds
        // Mine by title. The index stays -1 if it is absent, which makes the asserted selection
        // fail. The controller is then told of the change as if by the host.
        void selectMine()
        {
            auto& model = processor->presetModel;
            model.reloadCategory (userCategory());
            int index = -1;
            for (const auto& p : model.getCategory (userCategory()).presets)
                if (p.title == "Mine")
                    index = p.presetIndex;
            ASSERT_TRUE (model.setSelectedPreset (userCategory(), index));
            window->presetController.presetWasChangedByHost();
            view().revealButtonClicked();
        }

        // Creates the file if needed and makes it read-only (0444), so the next write to it fails.
        // A failed ASSERT here returns only from protect().
        static void protect (const juce::File& f)
        {
            if (! f.exists())
                f.replaceWithText ("old");
            ASSERT_EQ (::chmod (f.getFullPathName().toRawUTF8(), 0444), 0);
        }

        // A slot file as Save Slot writes it.
        juce::File exportedSlot()
        {
            // Captures slot 3, the slot that failSaveSlot and the Load Slot ways use.
            const auto bytes = SlotFiles::capture (*processor, 3);
            const auto file = tmp.root.getChildFile ("Kept.tizzoslot");
            EXPECT_TRUE (file.replaceWithData (bytes.getData(), bytes.getSize()));
            return file;
        }

        // Each failure of the window's file operations that the user is told of.
        void failSave()             { protect (mine); selectMine(); view().panelSaveClicked(); }
        // The file is protected before Save Slot runs, so the dialog's answer names a read-only
        // target.
        void failSaveSlot()         { protect (slotFile); window->saveSlot (3); slotDialog->answer (slotFile); }

        // Declared first, so it is constructed before the processors and destroyed after them. It
        // records the alerts raised at start-up as well as those of each test.
        TestSupport::ScopedAlertRecorder startUp;   // the temporary folders hold no sounds
        TempProductFolders tmp;
        juce::File presets = tmp.user.getChildFile ("User Presets");
        juce::File mine = presets.getChildFile ("Mine.tizzopreset");
        juce::File slotFile = tmp.root.getChildFile ("Groove.tizzoslot");
        juce::File exported = tmp.root.getChildFile ("Exported.tizzopreset");
        std::unique_ptr<TizzoAudioProcessor> processor;
        // Declared after the processor, so the window is destroyed first.
        std::unique_ptr<TizzoAudioProcessorEditor> window;
        tizzo::platform::ScriptedFileDialog* slotDialog = nullptr;
    };

    // The real notifier, installed for the test's length.
    struct SystemNotifier : TestSupport::AlertProbe
    {
        // Pumps before the members go, so queued messages are delivered while the real notifier is
        // still installed.
        ~SystemNotifier() { TestSupport::pumpMessages(); }

        TestSupport::ScopedAlertNotifier installed { *notifier };
    };
}

// Each failure must add exactly one alert, with the expected title and this window as its owner.
TEST (WindowMessages, EveryFileOperationOfTheWindowReportsToIt)
{
    WindowFixture f;
    auto& view = f.view();
    auto& w = *f.window;

    struct Way
    {
        const char* name;
        std::function<void()> fail;
        const char* title;
    };

    const Way ways[] = {
        { "Save", [&] { f.failSave(); }, "Save Preset" },
        { "Overwrite",
          [&]
          {
              WindowFixture::protect (f.mine);
              f.selectMine();
              view.panelSaveAsClicked();
              // Overwrite is offered only because Mine already exists under the title the sheet
              // proposes.
              ASSERT_TRUE (view.saveAsSheet.overwriteButton.isVisible());
              view.saveAsSheet.buttonClick (&view.saveAsSheet.overwriteButton);
          },
          "Save Preset" },
        { "Save as, the title taken meanwhile",
          [&]
          {
              f.selectMine();
              view.panelSaveAsClicked();
              view.saveAsSheet.textInput().setText ("Later", true);
              view.saveAsSheet.validateTextAndSetStates();
              ASSERT_TRUE (view.saveAsSheet.saveButton.enabled);
              // The title is free when the sheet validates it and taken by the time Save is
              // pressed.
              ASSERT_TRUE (f.mine.copyFileTo (f.presets.getChildFile ("Later.tizzopreset")));
              view.saveAsSheet.buttonClick (&view.saveAsSheet.saveButton);
          },
          "Save Preset" },
        { "Save, the title taken in another case",
          [&]
          {
              f.selectMine();
              ::chmod (f.mine.getFullPathName().toRawUTF8(), 0644);
              ASSERT_TRUE (f.mine.moveFileTo (f.presets.getChildFile ("MINE.tizzopreset")));
              view.panelSaveClicked();
          },
          "Save Preset" },
        { "Export",
          [&]
          {
              WindowFixture::protect (f.exported);
              juce::MemoryBlock fileData;
              const auto state = w.getCurrentPresetState();
              // Builds real preset file data from the window's current state, so the only failure
              // left is the read-only target.
              ASSERT_TRUE (PresetFile::makeFileData (state->getData(), state->getSize(), PresetFile::defaultHeaderWord, fileData));
              w.presetController.exportTo (f.exported, fileData);
          },
          "Export Preset" },
        { "Save Slot", [&] { f.failSaveSlot(); }, SlotFiles::saveTitle },
        { "Load Slot, no such file", [&] { w.loadSlot (3); f.slotDialog->answer (f.tmp.root.getChildFile ("gone.tizzoslot")); }, SlotFiles::loadTitle },
        { "Load..., not a preset",
          [&]
          {
              const auto bad = f.tmp.root.getChildFile ("bad.tizzopreset");
              bad.replaceWithText ("not a preset");
              w.presetController.importFile (bad);
          },
          "Import Preset" },
        { "Load..., a slot file", [&] { w.presetController.importFile (f.exportedSlot()); }, "Import Preset" },
        { "Load Slot, not a pattern",
          [&]
          {
              const auto bad = f.tmp.root.getChildFile ("bad.tizzoslot");
              bad.replaceWithText ("short");
              w.loadSlot (3);
              f.slotDialog->answer (bad);
          },
          SlotFiles::loadTitle },
    };

    for (const auto& way : ways)
    {
        SCOPED_TRACE (way.name);
        // Counts are compared against the alerts recorded so far, start-up's included.
        const auto before = f.startUp.getAlerts().size();

        way.fail();
        // Closes and resets the save-as sheet that some ways open, so each way starts from the
        // same screen.
        view.saveAsCanceled();
        view.saveAsSheet.releaseState();

        const auto alerts = f.startUp.getAlerts();
        ASSERT_EQ (alerts.size(), before + 1);
        EXPECT_EQ (alerts.back().title, way.title);
        EXPECT_EQ (alerts.back().window, static_cast<const juce::Component*> (&w)) << alerts.back().message;
    }
}

// With the real notifier installed, messages are laid inside the window; none may open as a
// separate box.
TEST (WindowMessages, APresetAndASlotMessageStayInsideTheWindowAsItIsResized)
{
    WindowFixture f;
    SystemNotifier notifier;

    struct Way
    {
        const char* name;
        std::function<void()> fail;
        juce::String title;
    };

    const Way ways[] = {
        { "Save", [&] { f.failSave(); }, "Save Preset" },
        { "Save Slot", [&] { f.failSaveSlot(); }, SlotFiles::saveTitle },
    };

    const juce::Point<int> sizes[] = { { 1024, 488 }, { 1024, 335 }, { 1600, 900 } };

    for (const auto& way : ways)
    {
        SCOPED_TRACE (way.name);
        auto& w = *f.window;
        // Each way starts at the same window size.
        w.setSize (1024, 488);
        way.fail();
        // Messages arrive through the message loop, not during the call that failed.
        TestSupport::pumpMessages();

        const auto shown = WindowMessage::findIn (w);
        ASSERT_EQ (shown.size(), 1);
        auto& m = *shown[0];
        EXPECT_EQ (m.getTitleText(), way.title);
        EXPECT_TRUE (m.getMessageText().contains ("The file is write-protected.")) << m.getMessageText();
        // The last child is drawn on top.
        EXPECT_EQ (w.getChildren().getLast(), &m) << "above the pages and the preset screen";

        for (const auto& size : sizes)
        {
            w.setSize (size.x, size.y);
            SCOPED_TRACE (w.getLocalBounds().toString().toStdString());
            const auto box = m.getBoxBounds();
            // The message covers the whole window while its box stays within the margin and
            // centred, to a pixel of rounding.
            EXPECT_EQ (m.getBounds(), w.getLocalBounds());
            EXPECT_TRUE (w.getLocalBounds().reduced (WindowMessage::margin).contains (box)) << box.toString();
            EXPECT_LE (std::abs (box.getCentreX() - size.x / 2), 1);
            EXPECT_LE (std::abs (box.getCentreY() - size.y / 2), 1);
        }

        // Closing removes the message from the window.
        m.close();
        EXPECT_TRUE (WindowMessage::findIn (w).isEmpty());
    }

    EXPECT_TRUE (notifier.boxes.empty()) << "nothing opened beside the window";
}

// Two quick presses of Save that both fail, and a Save Slot that fails meanwhile: the window shows
// one box at a time. The second Save says nothing the first did not, so it adds no box; the slot's
// message shows once the first is closed.
TEST (WindowMessages, FailuresInQuickSuccessionShowOneBoxAtATime)
{
    WindowFixture f;
    SystemNotifier notifier;
    auto& w = *f.window;

    // Mine stays protected and selected, so the second Save fails with the same message.
    f.failSave();
    f.view().panelSaveClicked();
    f.failSaveSlot();
    TestSupport::pumpMessages();

    auto held = WindowMessage::findIn (w);
    // The duplicate Save message is dropped; the slot message is held behind the shown one.
    ASSERT_EQ (held.size(), 2);
    EXPECT_EQ (held[0]->getTitleText(), "Save Preset");
    EXPECT_FALSE (held[0]->isWaiting());
    EXPECT_EQ (held[1]->getTitleText(), SlotFiles::saveTitle);
    EXPECT_TRUE (held[1]->isWaiting());

    // Return closes the shown message, which lets the held one show.
    held[0]->keyPressed (juce::KeyPress (juce::KeyPress::returnKey));

    held = WindowMessage::findIn (w);
    ASSERT_EQ (held.size(), 1);
    EXPECT_EQ (held[0]->getTitleText(), SlotFiles::saveTitle);
    EXPECT_FALSE (held[0]->isWaiting());
    held[0]->close();
    EXPECT_TRUE (notifier.boxes.empty()) << "nothing opened beside the window";
}

TEST (WindowMessages, AWindowClosedBeforeItsMessageArrivesIsNeverTouched)
{
    // Each way leaves a message on its way to a window and closes the window before it arrives.
    struct Way
    {
        const char* name;
        std::function<void (SystemNotifier&)> sendAndClose;
        juce::String box;   // how the box shown on its own begins: "title|message"
    };

    const Way ways[] = {
        { "a window handed to the notifier",
          [] (SystemNotifier& n)
          {
              // The window is destroyed when this lambda returns, before the message is delivered.
              auto window = std::make_unique<juce::Component>();
              window->setSize (1024, 488);
              n.notifier->notify ("Save Slot", "The slot could not be saved.", window.get());
          },
          "Save Slot|The slot could not be saved." },
        { "the plug-in's window, its slot save failed",
          [] (SystemNotifier& n)
          {
              WindowFixture f;
              // Installed over the fixture's recorder, so this failure goes through the real
              // notifier.
              const TestSupport::ScopedAlertNotifier overTheFixturesOwn (*n.notifier);
              f.failSaveSlot();
              // The window is destroyed before any pumping, while its message is still queued.
              f.window.reset();
          },
          juce::String (SlotFiles::saveTitle) + "|The slot could not be saved" },
    };

    for (const auto& way : ways)
    {
        SCOPED_TRACE (way.name);
        SystemNotifier notifier;
        way.sendAndClose (notifier);

        // Something else may now live where the window was.
        auto successor = std::make_unique<juce::Component>();
        successor->setSize (1024, 488);
        TestSupport::pumpMessages();

        EXPECT_TRUE (WindowMessage::findIn (*successor).isEmpty());
        EXPECT_EQ (notifier.boxes.size(), 1u) << "the user is still told, on the desktop";
        if (! notifier.boxes.empty())
        {
            // The message may go on past what is checked, so only its beginning is compared.
            EXPECT_TRUE (notifier.boxes[0].startsWith (way.box)) << notifier.boxes[0];
        }
    }
}
#endif
