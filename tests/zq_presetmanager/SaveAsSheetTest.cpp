#include "PresetScreenFixtures.h"

#include "Platform.h"
#include "support/ScopedAlerts.h"

#include <functional>

#if JUCE_LINUX || JUCE_MAC || JUCE_BSD
 #include <sys/stat.h>
#endif

using namespace pmtest;

namespace
{
    struct SheetTest : public ::testing::Test
    {
        void SetUp() override
        {
            catalogue.buildStandardTree();
            screen = std::make_unique<Screen> (catalogue);
            ASSERT_TRUE (screen->model->setSelectedPreset (4, 0));
            screen->controller->presetWasChangedByHost();
            view().revealButtonClicked();
        }

        void TearDown() override
        {
            screen.reset();
            pumpMessages();
        }

        PresetManagerView& view() { return screen->view(); }
        PMSaveAs& sheet() { return view().saveAsSheet; }
        bool sheetShown() { return sheet().getParentComponent() == &view(); }

        void openSheet()
        {
            view().panelSaveAsClicked();
            pumpMessages();
        }

        void type (const juce::String& text)
        {
            sheet().textInput().setText (text, true);
            pumpMessages();   // the field tells its listener asynchronously
        }

        void press (int keyCode)
        {
            sheet().textInput().keyPressed (juce::KeyPress (keyCode));
            pumpMessages();
        }

        TempCatalogue catalogue;
        TestSupport::ScopedAlertRecorder alerts;
        std::unique_ptr<Screen> screen;
    };
}

TEST_F (SheetTest, OpensWithTheSelectedTitleAndTheCurrentState)
{
    openSheet();
    ASSERT_TRUE (sheetShown());
    EXPECT_EQ (sheet().textInput().getText(), "u1");
    ASSERT_NE (sheet().state, nullptr);
    EXPECT_EQ (tagOf (sheet().state->getData(), (int) sheet().state->getSize()), "current");
    EXPECT_EQ (sheet().category, 4);
    EXPECT_TRUE (sheet().overwriteButton.isVisible());
}

// The title field exists only while the sheet is open (a text field makes the framework poll the
// pointer for as long as it lives), and every way of closing drops it, also a Return whose own
// listener call closes the sheet (the sanitiser sees the field go from under that call).
TEST_F (SheetTest, OnlyAnOpenSheetHasATitleField)
{
    EXPECT_FALSE (sheet().hasTextInput());

    struct WayOut { const char* name; std::function<void()> close; };
    const WayOut ways[] = {
        { "Cancel", [this] { click (sheet().cancelButton); } },
        { "Escape", [this] { press (juce::KeyPress::escapeKey); } },
        { "Return saves", [this] { type ("Field gone"); press (juce::KeyPress::returnKey); } },
        { "Save", [this] { type ("Field gone 2"); click (sheet().saveButton); } },
        { "screen dismissed", [this] { click (view().background); view().revealButtonClicked(); } },
    };

    for (const auto& way : ways)
    {
        SCOPED_TRACE (way.name);
        openSheet();
        ASSERT_TRUE (sheet().hasTextInput());
        EXPECT_EQ (sheet().textInput().getParentComponent(), &sheet());
        EXPECT_EQ (sheet().textInput().getBounds(), juce::Rectangle<int> (72, 145, 200, 24));

        way.close();
        EXPECT_FALSE (sheetShown());
        EXPECT_FALSE (sheet().hasTextInput());
    }
}

// What each title offers, and what Return does with it. Titles the catalogue would refuse as file
// names are treated as too short: Save stays grey.
TEST_F (SheetTest, TitlesTable)
{
    struct Case
    {
        juce::String text;
        bool overwriteShown;
        bool saveEnabled;
        bool returnSaves;
    };

    const Case cases[] = {
        { "", false, false, false },
        { juce::String::fromUTF8 ("\xc3\xa9"), false, false, false },
        { "u1", true, false, false },
        { "U1", true, false, false },   // the same file on a case-insensitive volume
        { "a/b", false, false, false },
        { "..", false, false, false },
        { "tab\there", false, false, false },
        { juce::String::repeatedString ("x", 250), false, false, false },
        { "New one", false, true, true },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.text.quoted());
        openSheet();
        type (c.text);

        EXPECT_EQ (sheet().overwriteButton.isVisible(), c.overwriteShown);
        EXPECT_EQ (sheet().saveButton.isVisible(), ! c.overwriteShown);
        EXPECT_EQ (sheet().saveButton.enabled, c.saveEnabled);

        const auto filesBefore = catalogue.user ("").findChildFiles (juce::File::findFiles, false).size();
        press (juce::KeyPress::returnKey);
        const auto filesAfter = catalogue.user ("").findChildFiles (juce::File::findFiles, false).size();

        EXPECT_EQ (filesAfter - filesBefore, c.returnSaves ? 1 : 0);
        EXPECT_EQ (sheetShown(), ! c.returnSaves);

        if (c.returnSaves)
        {
            EXPECT_EQ (screen->model->getSelectedPreset().title, c.text);
            EXPECT_EQ (view().revealButton.preset.title, c.text);
            EXPECT_EQ (sheet().state, nullptr);
        }
        else
        {
            // A click on a grey Save does nothing either.
            click (sheet().saveButton);
            EXPECT_TRUE (sheetShown());
            view().saveAsCanceled();
        }
    }

    EXPECT_TRUE (alerts.getAlerts().empty());
}

TEST_F (SheetTest, OverwriteTakesAClickAndReplacesTheFile)
{
    openSheet();
    screen->provider.currentTag = "newer";
    view().panelSaveAsClicked();
    type ("u2");
    ASSERT_TRUE (sheet().overwriteButton.isVisible());

    click (sheet().overwriteButton);
    EXPECT_FALSE (sheetShown());
    const auto data = screen->model->loadPresetState (4, 1);
    ASSERT_NE (data, nullptr);
    EXPECT_EQ (tagOf (data->getData(), (int) data->getSize()), "newer");
    EXPECT_EQ (screen->model->getCategory (4).presets.size(), 2);
    EXPECT_EQ (screen->model->getSelectedPreset().title, "u2");

    // One more character: Save is back.
    openSheet();
    type ("u22");
    EXPECT_TRUE (sheet().saveButton.isVisible());
    EXPECT_TRUE (sheet().saveButton.enabled);
}

TEST_F (SheetTest, EscapeCancelsAndFreesTheBlock)
{
    openSheet();
    type ("Something new");
    press (juce::KeyPress::escapeKey);
    EXPECT_FALSE (sheetShown());
    EXPECT_EQ (sheet().state, nullptr);
    EXPECT_FALSE (catalogue.user ("Something new.tizzopreset").exists());
}

TEST_F (SheetTest, AReturnThatArrivesAfterTheSheetClosedSavesNothing)
{
    openSheet();
    type ("Late");
    sheet().textInput().keyPressed (juce::KeyPress (juce::KeyPress::returnKey));
    click (view().background);   // the screen closes before the queued Return is delivered
    pumpMessages();
    EXPECT_FALSE (catalogue.user ("Late.tizzopreset").exists());
}

// The block is the sheet's from the opening until a save, a cancel, the screen's dismissal or the
// sheet's own end; the sanitiser and the leak check see the last case.
TEST_F (SheetTest, TheBlockIsFreedOnEveryWayOut)
{
    openSheet();
    type ("Saved one");
    click (sheet().saveButton);
    EXPECT_EQ (sheet().state, nullptr);
    EXPECT_TRUE (catalogue.user ("Saved one.tizzopreset").existsAsFile());

    openSheet();
    click (sheet().cancelButton);
    EXPECT_EQ (sheet().state, nullptr);
    EXPECT_FALSE (sheetShown());

    openSheet();
    click (view().background);
    EXPECT_EQ (sheet().state, nullptr);
    EXPECT_FALSE (sheetShown());
    EXPECT_FALSE (view().isOpen());

    // Opening again shows the columns without the sheet.
    view().revealButtonClicked();
    EXPECT_FALSE (sheetShown());

    openSheet();
    ASSERT_NE (sheet().state, nullptr);
    screen.reset();
}

TEST_F (SheetTest, AFailedSaveIsReported)
{
    openSheet();
    type ("Cannot");
    ASSERT_TRUE (sheet().saveButton.enabled);

    // The user folder turned into a plain file behind the catalogue's back.
    catalogue.user ("").deleteRecursively();
    catalogue.user ("").replaceWithText ("not a folder");

    click (sheet().saveButton);
    EXPECT_FALSE (sheetShown());
    ASSERT_EQ (alerts.getAlerts().size(), 1u);
    EXPECT_EQ (alerts.getAlerts()[0].title, "Save Preset");
    EXPECT_TRUE (alerts.getAlerts()[0].message.contains ("Cannot"));
}

// Two instances share one user folder. The second's sheet, opened after the first saved, offers
// Overwrite for that title in any letter case; Return (which only ever saves a new title) writes
// nothing, and only a click on Overwrite replaces the other instance's preset.
TEST_F (SheetTest, APresetSavedByAnotherInstanceIsOfferedForOverwrite)
{
    Screen other (catalogue);
    other.provider.currentTag = "theirs";
    other.view().revealButtonClicked();
    other.view().panelSaveAsClicked();
    other.view().saveAsSheet.textInput().setText ("Groove", true);
    pumpMessages();
    click (other.view().saveAsSheet.saveButton);
    ASSERT_TRUE (catalogue.user ("Groove.tizzopreset").existsAsFile());

    screen->provider.currentTag = "mine";

    for (const juce::String title : { "Groove", "groove", "GROOVE" })
    {
        SCOPED_TRACE (title.toStdString());
        openSheet();
        type (title);
        EXPECT_TRUE (sheet().overwriteButton.isVisible());
        EXPECT_FALSE (sheet().saveButton.isVisible());

        press (juce::KeyPress::returnKey);
        EXPECT_TRUE (sheetShown());
        view().saveAsCanceled();
    }

    const auto theirs = other.model->loadPresetState (4, 0);
    ASSERT_NE (theirs, nullptr);
    EXPECT_EQ (tagOf (theirs->getData(), (int) theirs->getSize()), "theirs");

    // Overwrite in another letter case replaces that preset in its own file: still one preset.
    openSheet();
    type ("groove");
    click (sheet().overwriteButton);
    EXPECT_FALSE (sheetShown());
    EXPECT_EQ (catalogue.user ("").findChildFiles (juce::File::findFiles, false).size(), 3);
    const auto replaced = screen->model->loadPresetState (4, 0);
    ASSERT_NE (replaced, nullptr);
    EXPECT_EQ (tagOf (replaced->getData(), (int) replaced->getSize()), "mine");
    EXPECT_EQ (screen->model->getSelectedPreset().title, "Groove");
    EXPECT_TRUE (alerts.getAlerts().empty());
}

// The sheet offered Save because the title was new when it looked; a file of that name appears
// before the click. Whether another instance saved a preset there or some file not (yet) listed as
// one holds the name, the save creates nothing over it: the user is told, the sheet stays with its
// state and now offers Overwrite.
TEST_F (SheetTest, ASaveOfANewTitleNeverReplacesAFileThatAppearedMeanwhile)
{
    struct Case
    {
        const char* name;
        juce::String title;
        std::function<void()> appear;
        juce::String fileName;
        bool listedAfterwards;
        juce::String named;   // the title the message names: the preset's own where one is listed
    };

    const Case cases[] = {
        { "another instance saved it", "Groove", [this] { writePreset (catalogue.user ("Groove.tizzopreset"), "theirs"); },
          "Groove.tizzopreset", true, "Groove" },
        { "in another letter case", "Shaker", [this] { writePreset (catalogue.user ("shaker.tizzopreset"), "theirs"); },
          "shaker.tizzopreset", true, "shaker" },
        { "a file that is no preset", "Late", [this] { catalogue.user ("Late.tizzopreset").replaceWithText ("x"); },
          "Late.tizzopreset", false, "Late" },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        openSheet();
        type (c.title);
        ASSERT_TRUE (sheet().saveButton.enabled);

        c.appear();
        juce::MemoryBlock before;
        ASSERT_TRUE (catalogue.user (c.fileName).loadFileAsData (before));
        const auto selectionBefore = screen->model->getSelectedPreset();
        const auto alertsBefore = alerts.getAlerts().size();

        click (sheet().saveButton);

        juce::MemoryBlock after;
        ASSERT_TRUE (catalogue.user (c.fileName).loadFileAsData (after));
        EXPECT_EQ (after, before);
        ASSERT_EQ (alerts.getAlerts().size(), alertsBefore + 1);
        EXPECT_EQ (alerts.getAlerts().back().title, "Save Preset");
        EXPECT_EQ (alerts.getAlerts().back().message, "A preset named \"" + c.named + "\" already exists. Nothing was saved.");
        EXPECT_EQ (screen->model->getSelectedPreset().title, selectionBefore.title);

        EXPECT_TRUE (sheetShown());
        EXPECT_NE (sheet().state, nullptr);
        EXPECT_EQ (sheet().overwriteButton.isVisible(), c.listedAfterwards);
        view().saveAsCanceled();
        sheet().releaseState();
    }

    EXPECT_EQ (catalogue.user ("").findChildFiles (juce::File::findFiles, false).size(), 5) << "no temporary file left";
}

// "Foo" and "foo" are two presets on a case-sensitive volume. A title names the one of exactly that
// title, else the first listed in another letter case; the sheet says which one Overwrite replaces
// before the click, and the click replaces that one and no other. A Save whose own file has gone
// and whose title is taken that way names the same one.
TEST_F (SheetTest, OverwriteNamesThePresetItReplaces)
{
    writePreset (catalogue.user ("Foo.tizzopreset"), "Foo");
    writePreset (catalogue.user ("foo.tizzopreset"), "foo");

    struct Case
    {
        juce::String title;
        juce::String replaced;   // empty: a new preset
    };

    const Case cases[] = {
        { "FOO", "Foo" }, { "fOo", "Foo" }, { "foo", "foo" }, { "Foo", "Foo" }, { "U1", "u1" }, { "Food", "" }, { "F", "" },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.title.toStdString());
        openSheet();
        type (c.title);
        EXPECT_EQ (sheet().overwriteButton.isVisible(), c.replaced.isNotEmpty());
        EXPECT_EQ (sheet().replacesLabel.isVisible(), c.replaced.isNotEmpty());

        if (c.replaced.isNotEmpty())
        {
            EXPECT_EQ (sheet().replacesLabel.getText(), "Replaces \"" + c.replaced + "\"");
        }

        view().saveAsCanceled();
    }

    screen->provider.currentTag = "mine";
    openSheet();
    type ("FOO");
    click (sheet().overwriteButton);
    auto tagIn = [this] (const char* file)
    {
        juce::MemoryBlock data;
        EXPECT_TRUE (catalogue.user (file).loadFileAsData (data));
        return data.getSize() > PresetFile::headerSize ? tagOf (static_cast<const char*> (data.getData()) + PresetFile::headerSize, (int) (data.getSize() - PresetFile::headerSize)) : juce::String();
    };
    EXPECT_EQ (tagIn ("Foo.tizzopreset"), "mine");
    EXPECT_EQ (tagIn ("foo.tizzopreset"), "foo");
    EXPECT_EQ (screen->model->getSelectedPreset().title, "Foo");

    // "FOO" selected; its file goes: Save offers the sheet for the same preset "Foo".
    writePreset (catalogue.user ("FOO.tizzopreset"), "FOO");
    view().revealButtonClicked();
    view().userSelectedListItem (1, 0);
    ASSERT_EQ (screen->model->getSelectedPreset().title, "FOO");
    ASSERT_TRUE (catalogue.user ("FOO.tizzopreset").deleteFile());
    const auto alertsBefore = alerts.getAlerts().size();

    click (view().panel.saveButton);
    pumpMessages();

    ASSERT_TRUE (sheetShown());
    EXPECT_EQ (sheet().textInput().getText(), "FOO");
    EXPECT_EQ (sheet().replacesLabel.getText(), "Replaces \"Foo\"");
    ASSERT_EQ (alerts.getAlerts().size(), alertsBefore + 1);
    EXPECT_TRUE (alerts.getAlerts().back().message.contains ("\"Foo\"")) << alerts.getAlerts().back().message;
}

#if JUCE_LINUX || JUCE_MAC || JUCE_BSD
// An Overwrite that fails names the preset it would have replaced, as the sheet named it beside the
// button, not the title as typed: on a case-sensitive volume "foo" and "Foo" are two presets, and
// the user must know which one is protected.
TEST_F (SheetTest, AFailedOverwriteNamesThePresetItWouldReplace)
{
    writePreset (catalogue.user ("Foo.tizzopreset"), "Foo");
    writePreset (catalogue.user ("foo.tizzopreset"), "foo");

    for (const auto* name : { "Foo.tizzopreset", "foo.tizzopreset", "u1.tizzopreset" })
        ASSERT_EQ (::chmod (catalogue.user (name).getFullPathName().toRawUTF8(), 0444), 0);

    struct Case
    {
        juce::String typed, named;
    };

    const Case cases[] = { { "FOO", "Foo" }, { "fOo", "Foo" }, { "foo", "foo" }, { "U1", "u1" } };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.typed.toStdString());
        openSheet();
        type (c.typed);
        ASSERT_TRUE (sheet().overwriteButton.isVisible());
        const auto alertsBefore = alerts.getAlerts().size();

        click (sheet().overwriteButton);

        EXPECT_FALSE (sheetShown());
        ASSERT_EQ (alerts.getAlerts().size(), alertsBefore + 1);
        EXPECT_EQ (alerts.getAlerts().back().title, "Save Preset");
        EXPECT_EQ (alerts.getAlerts().back().message, "The preset \"" + c.named + "\" could not be saved. The file is write-protected.");
    }

    for (const auto* name : { "Foo.tizzopreset", "foo.tizzopreset", "u1.tizzopreset" })
        ::chmod (catalogue.user (name).getFullPathName().toRawUTF8(), 0644);
}
#endif
