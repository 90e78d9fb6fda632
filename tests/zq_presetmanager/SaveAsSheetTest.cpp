#include "PresetScreenFixtures.h"

#include "Platform.h"

using namespace pmtest;

namespace
{
    struct SheetTest : public ::testing::Test
    {
        void SetUp() override
        {
            catalogue.buildStandardTree();
            tizzo::platform::setAlertNotifier (&alerts);
            screen = std::make_unique<Screen> (catalogue);
            ASSERT_TRUE (screen->model->setSelectedPreset (4, 0));
            screen->controller->presetWasChangedByHost();
            view().revealButtonClicked();
        }

        void TearDown() override
        {
            screen.reset();
            pumpMessages();
            tizzo::platform::setAlertNotifier (nullptr);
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
            sheet().textInput.setText (text, true);
            pumpMessages();   // the field tells its listener asynchronously
        }

        void press (int keyCode)
        {
            sheet().textInput.keyPressed (juce::KeyPress (keyCode));
            pumpMessages();
        }

        TempCatalogue catalogue;
        tizzo::platform::RecordingAlertNotifier alerts;
        std::unique_ptr<Screen> screen;
    };
}

TEST_F (SheetTest, OpensWithTheSelectedTitleAndTheCurrentState)
{
    openSheet();
    ASSERT_TRUE (sheetShown());
    EXPECT_EQ (sheet().textInput.getText(), "u1");
    ASSERT_NE (sheet().state, nullptr);
    EXPECT_EQ (tagOf (sheet().state->getData(), (int) sheet().state->getSize()), "current");
    EXPECT_EQ (sheet().category, 4);
    EXPECT_TRUE (sheet().overwriteButton.isVisible());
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
        { "U1", false, true, true },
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
    sheet().textInput.keyPressed (juce::KeyPress (juce::KeyPress::returnKey));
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
