#include "PresetScreenFixtures.h"

#include "Platform.h"
#include "support/ScopedAlerts.h"

#include <thread>

#if JUCE_LINUX || JUCE_MAC || JUCE_BSD
 #include "support/FileSizeLimit.h"
#endif

using namespace pmtest;

namespace
{
    // Each test gets its own catalogue under a fresh unique temporary root, which the catalogue's
    // destructor deletes, so files a test writes never reach another test.
    struct ViewTest : public ::testing::Test
    {
        // Members are built before SetUp runs, so the catalogue's root already exists when the
        // standard tree is written; tests add their own files afterwards.
        void SetUp() override { catalogue.buildStandardTree(); }

        TempCatalogue catalogue;
        // Collects the alerts the code raises: a successful save must leave it empty, and the
        // failed overwrite must leave exactly one entry.
        TestSupport::ScopedAlertRecorder alerts;
    };

    // The model is changed first and the controller told second, so the header, arrows and columns
    // are refreshed from the new selection. An ASSERT failure here returns only from this helper;
    // the calling test carries on.
    void select (Screen& s, int category, int index)
    {
        ASSERT_TRUE (s.model->setSelectedPreset (category, index));
        s.controller->presetWasChangedByHost();
    }
}

// Opening the screen and the save-as sheet lays out the parts that are only placed once shown.
// Each expected rectangle is in its parent's coordinates, as the row comments group them.
TEST_F (ViewTest, LayoutAtTheWindowsSizes)
{
    Screen s (catalogue);
    auto& v = s.view();
    v.revealButtonClicked();
    v.panelSaveAsClicked();

    struct Row
    {
        const char* name;
        juce::Component* component;
        juce::Rectangle<int> expected;
    };

    // The sheet's Save and Overwrite share one rectangle, so only one of them can be shown at a
    // time.
    const Row rows[] = {
        // the screen at 370 x 335
        { "panel", &v.panel, { 23, 20, 325, 24 } },
        { "category column", &v.categoryScroller, { 19, 71, 143, 244 } },
        { "preset column", &v.presetScroller, { 171, 71, 176, 244 } },
        { "sheet", &v.saveAsSheet, { 13, 13, 344, 309 } },
        { "box", &v.dialogue, { 13, 13, 344, 309 } },
        { "plate", &v.background, { 0, 0, 1024, 488 } },
        // the panel at 325 x 24
        { "Save", &v.panel.saveButton, { 0, 0, 53, 24 } },
        { "Save as...", &v.panel.saveAsButton, { 61, 0, 72, 24 } },
        { "Load...", &v.panel.loadButton, { 189, 0, 60, 24 } },
        { "Export...", &v.panel.exportButton, { 257, 0, 68, 24 } },
        // the box at 344 x 309
        { "box Delete", &v.dialogue.deleteButton, { 239, 180, 48, 24 } },
        { "box Cancel", &v.dialogue.cancelButton, { 181, 180, 48, 24 } },
        { "box title", &v.dialogue.titleLabel, { 52, 104, 240, 20 } },
        { "box message", &v.dialogue.messageLabel, { 52, 139, 240, 15 } },
        // the sheet at 344 x 309
        { "sheet field", &v.saveAsSheet.textInput(), { 72, 145, 200, 24 } },
        { "sheet Save", &v.saveAsSheet.saveButton, { 216, 173, 56, 24 } },
        { "sheet Overwrite", &v.saveAsSheet.overwriteButton, { 216, 173, 56, 24 } },
        { "sheet Cancel", &v.saveAsSheet.cancelButton, { 160, 173, 48, 24 } },
        // the header display at 226 x 31
        { "left arrow", &v.revealButton.prevButton, { 0, 0, 31, 31 } },
        { "right arrow", &v.revealButton.nextButton, { 195, 0, 31, 31 } },
    };

    // SCOPED_TRACE puts the row's name into any failure message, so a wrong rectangle can be told
    // apart from the others.
    for (const auto& r : rows)
    {
        SCOPED_TRACE (r.name);
        EXPECT_EQ (r.component->getBounds(), r.expected);
    }

    // A picture is drawn at its size, centred: the panel's Save in its 53 x 24 slot, an arrow's
    // 32 x 32 picture in its 31 x 31 square.
    EXPECT_EQ (v.panel.saveButton.getImageArea(), juce::Rectangle<float> (0.0f, 0.0f, 53.0f, 24.0f));
    // A 32 x 32 picture centred in a 31 x 31 square starts at (31 - 32) / 2 = -0.5 on both axes.
    EXPECT_EQ (v.revealButton.nextButton.getImageArea(), juce::Rectangle<float> (-0.5f, -0.5f, 32.0f, 32.0f));
    // The lists are 8 pixels narrower than their scrollers.
    EXPECT_EQ (v.categoryList.getWidth(), 135);
    // 176 - 8 = 168 and, above, 143 - 8 = 135.
    EXPECT_EQ (v.presetList.getWidth(), 168);
}

// At 305 instead of 335 pixels high, only the heights shrink, by 30: columns 244 to 214, box 309
// to 279. The columns still end 20 pixels above the bottom (71 + 214 = 285 = 305 - 20) and the box
// 13 pixels above it (13 + 279 = 292).
TEST_F (ViewTest, TheCompactScreenKeepsItsColumnsInside)
{
    Screen s (catalogue);
    auto& v = s.view();
    v.setBounds (655, 10, 370, 305);
    EXPECT_EQ (v.categoryScroller.getBounds(), juce::Rectangle<int> (19, 71, 143, 214));
    EXPECT_EQ (v.presetScroller.getBounds(), juce::Rectangle<int> (171, 71, 176, 214));
    EXPECT_EQ (v.dialogue.getBounds(), juce::Rectangle<int> (13, 13, 344, 279));
}

TEST_F (ViewTest, OpeningLaysPlateAndScreenOverTheHostAndThePlateClosesThem)
{
    Screen s (catalogue);
    auto& v = s.view();
    auto& host = s.provider.host;
    // Until the display is clicked, the screen is in no parent at all.
    ASSERT_EQ (v.getParentComponent(), nullptr);

    // Press and release at the same point inside the 226 x 31 display open the screen.
    click (v.revealButton, { 100.0f, 15.0f }, { 100.0f, 15.0f });
    ASSERT_EQ (v.getParentComponent(), &host);
    ASSERT_EQ (v.background.getParentComponent(), &host);
    // The screen is the host's topmost child and the plate sits directly under it, so the plate
    // dims everything but the screen.
    EXPECT_EQ (host.getIndexOfChildComponent (&v), host.getNumChildComponents() - 1);
    EXPECT_EQ (host.getIndexOfChildComponent (&v.background), host.getNumChildComponents() - 2);
    EXPECT_TRUE (v.isVisible());

    // The plate follows the host's size.
    host.setSize (1100, 500);
    EXPECT_EQ (v.background.getBounds(), juce::Rectangle<int> (0, 0, 1100, 500));

    // A click on the plate removes both the plate and the screen from the host.
    click (v.background);
    EXPECT_EQ (v.getParentComponent(), nullptr);
    EXPECT_EQ (v.background.getParentComponent(), nullptr);

    // A release outside the display does not open the screen.
    click (v.revealButton, { 100.0f, 15.0f }, { 100.0f, 40.0f });
    // The release at y 40 lies below the display's 31-pixel height, so the press alone leaves the
    // screen closed.
    EXPECT_EQ (v.getParentComponent(), nullptr);
}

// Builds the parts by hand instead of using Screen, so that the controller alone can go out of
// scope while the provider and its host remain.
TEST_F (ViewTest, DestroyingTheScreenWhileOpenLeavesNothingInTheHost)
{
    FakeProvider provider;
    auto model = catalogue.makeModel();
    provider.host.setSize (1024, 488);
    {
        PresetManagerController controller (provider, *model, PMRevealButton::Settings(), std::make_unique<tizzo::platform::ScriptedFileDialog>());
        provider.host.addAndMakeVisible (controller.view.revealButton);
        controller.view.revealButtonClicked();
        controller.view.panelSaveAsClicked();
        // The host holds three children while open: the reveal button, the plate and the screen.
        EXPECT_EQ (provider.host.getNumChildComponents(), 3);
    }
    // Once the controller is gone, the host has no children left, the reveal button included.
    EXPECT_EQ (provider.host.getNumChildComponents(), 0);
}

// The arrows step to the nearest listed preset over empty categories, load it first and move the
// selection only when the plug-in took it; they are enabled by the same search.
TEST_F (ViewTest, ArrowsTable)
{
    // One arrow click: the start selection, the arrow, whether it should be enabled, the tag the
    // provider should receive and the selection expected afterwards.
    struct Case
    {
        const char* name;
        int fromCategory, fromIndex;
        int direction;
        bool enabled;
        const char* loaded;          // nullptr: nothing handed to the plug-in
        int toCategory, toIndex;
    };

    // Worked steps: from Alpha's a2 (0, 1), next skips Empty (1) and lands on Gamma's c1 (2, 0);
    // from u1 (4, 0), previous skips Void (3) and also lands on c1. At either end the arrow is
    // disabled and the selection stays.
    const Case cases[] = {
        { "next across an empty category", 0, 1, 1, true, "c1", 2, 0 },
        { "next across the empty last factory category", 2, 0, 1, true, "u1", 4, 0 },
        { "next within a category", 4, 0, 1, true, "u2", 4, 1 },
        { "previous across an empty category", 2, 0, -1, true, "a2", 0, 1 },
        { "previous across the empty category before the users", 4, 0, -1, true, "c1", 2, 0 },
        { "next at the very end", 4, 1, 1, false, nullptr, 4, 1 },
        { "previous at the very start", 0, 0, -1, false, nullptr, 0, 0 },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        // A new Screen per case keeps the provider's applied list empty and the selection
        // untouched by earlier cases.
        Screen s (catalogue);
        auto& v = s.view();
        select (s, c.fromCategory, c.fromIndex);

        auto& arrow = c.direction > 0 ? v.revealButton.nextButton : v.revealButton.prevButton;
        // Enablement is checked before the click, because it comes from the same search the click
        // performs.
        EXPECT_EQ (arrow.enabled, c.enabled);
        click (arrow);

        // A disabled arrow hands the plug-in nothing; the checks below then expect the unchanged
        // start selection.
        if (c.loaded == nullptr)
        {
            EXPECT_TRUE (s.provider.applied.isEmpty());
        }
        else
        {
            EXPECT_EQ (s.provider.applied, juce::StringArray (c.loaded));
        }

        const auto sel = s.model->getSelectedPreset();
        EXPECT_TRUE (sel.valid);
        EXPECT_EQ (sel.categoryIndex, c.toCategory);
        EXPECT_EQ (sel.presetIndex, c.toIndex);
        EXPECT_EQ (v.revealButton.preset.title, sel.title);
        EXPECT_EQ (v.getSelectedCategory(), c.toCategory);
        // ASSERT_NE returns from the whole test, ending the remaining cases, if the row is
        // missing.
        ASSERT_NE (v.presetList.getItem (c.toIndex), nullptr);
        EXPECT_TRUE (v.presetList.getItem (c.toIndex)->selected);
    }
}

// With accept false, the provider records c1 as handed over but returns false, so the selection,
// header and category column must all stay on a2.
TEST_F (ViewTest, AnArrowWhoseLoadIsRefusedMovesNothing)
{
    Screen s (catalogue);
    auto& v = s.view();
    select (s, 0, 1);
    s.provider.accept = false;

    click (v.revealButton.nextButton);

    EXPECT_EQ (s.provider.applied, juce::StringArray ("c1"));
    const auto sel = s.model->getSelectedPreset();
    EXPECT_EQ (sel.categoryIndex, 0);
    EXPECT_EQ (sel.presetIndex, 1);
    EXPECT_EQ (v.revealButton.preset.title, "a2");
    EXPECT_EQ (v.getSelectedCategory(), 0);
}

// Save is enabled only for a valid user preset; invalidating the selection also disables both
// arrows and marks the header not valid.
TEST_F (ViewTest, SaveAndArrowsFollowTheSelection)
{
    struct Case
    {
        const char* name;
        int category, index;
        bool invalidate;
        bool save, prev, next;
    };

    const Case cases[] = {
        { "factory preset", 0, 1, false, false, true, true },
        { "user preset", 4, 0, false, true, true, true },
        { "user preset, not valid", 4, 0, true, false, false, false },
        { "factory preset, not valid", 2, 0, true, false, false, false },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        Screen s (catalogue);
        auto& v = s.view();
        select (s, c.category, c.index);

        if (c.invalidate)
        {
            // The model's selection is made invalid under a given title, and the controller is
            // told, as after a host restore that matches no preset.
            s.model->invalidateSelection ("Imported");
            s.controller->presetWasChangedByHost();
        }

        EXPECT_EQ (v.panel.saveButton.enabled, c.save);
        EXPECT_EQ (v.revealButton.prevButton.enabled, c.prev);
        EXPECT_EQ (v.revealButton.nextButton.enabled, c.next);
        EXPECT_EQ (v.revealButton.preset.valid, ! c.invalidate);

        // A disabled Save reports nothing.
        const int before = s.provider.stateRequests;
        // stateRequests counts getCurrentPresetState calls, so a Save that runs asks for the state
        // exactly once and a disabled one not at all.
        click (v.panel.saveButton);
        EXPECT_EQ (s.provider.stateRequests - before, c.save ? 1 : 0);
    }
}

// Save writes the provider's current state into u2's own file: the file reads back "edited" and
// the category still has two presets.
TEST_F (ViewTest, SaveRewritesTheSelectedUserPreset)
{
    Screen s (catalogue);
    auto& v = s.view();
    select (s, 4, 1);
    s.provider.currentTag = "edited";

    click (v.panel.saveButton);

    const auto data = s.model->loadPresetState (4, 1);
    ASSERT_NE (data, nullptr);
    EXPECT_EQ (tagOf (data->getData(), (int) data->getSize()), "edited");
    EXPECT_EQ (s.model->getCategory (4).presets.size(), 2);
    EXPECT_TRUE (alerts.getAlerts().empty());
}

TEST_F (ViewTest, ADamagedFileChangesNothing)
{
    Screen s (catalogue);
    auto& v = s.view();
    select (s, 4, 0);

    // Damaged after the screen listed it.
    v.revealButtonClicked();
    // Six bytes replace u2's file after the columns were listed, so the row still shows u2 but
    // loading it fails.
    catalogue.user ("u2.tizzopreset").replaceWithData ("rovQxx", 6);
    // Nothing reaches the plug-in, and the selection, header and row highlight all stay on u1.
    click (*v.presetList.getItem (1));

    EXPECT_TRUE (s.provider.applied.isEmpty());
    const auto sel = s.model->getSelectedPreset();
    EXPECT_TRUE (sel.valid);
    EXPECT_EQ (sel.title, "u1");
    EXPECT_EQ (v.revealButton.preset.title, "u1");
    EXPECT_TRUE (v.presetList.getItem (0)->selected);
    EXPECT_FALSE (v.presetList.getItem (1)->selected);
}

// Clicking a category only switches the preset column; clicking a preset row hands its state over,
// selects it and keeps the screen open.
TEST_F (ViewTest, ARowLoadsAndSelectsItsPreset)
{
    Screen s (catalogue);
    auto& v = s.view();
    select (s, 0, 0);
    v.revealButtonClicked();

    click (*v.categoryList.getItem (4));
    EXPECT_EQ (v.getSelectedCategory(), 4);
    EXPECT_EQ (v.presetList.getNumItems(), 2);
    EXPECT_TRUE (s.provider.applied.isEmpty()) << "choosing a category loads nothing";

    click (*v.presetList.getItem (1));
    EXPECT_EQ (s.provider.applied, juce::StringArray ("u2"));
    const auto sel = s.model->getSelectedPreset();
    EXPECT_EQ (sel.categoryIndex, 4);
    EXPECT_EQ (sel.presetIndex, 1);
    EXPECT_EQ (v.revealButton.preset.title, "u2");
    EXPECT_TRUE (v.panel.saveButton.enabled);
    EXPECT_TRUE (v.isOpen()) << "the screen stays open";
}

TEST_F (ViewTest, DeletingAUserPresetAsksFirst)
{
    Screen s (catalogue);
    auto& v = s.view();
    select (s, 4, 1);
    v.revealButtonClicked();

    // The waste bin on row 0 opens the confirmation box inside the screen while u2 remains
    // selected.
    click (v.presetList.getItem (0)->trashButton);
    ASSERT_EQ (v.dialogue.getParentComponent(), &v);
    EXPECT_EQ (v.dialogue.titleLabel.getText(), "Delete preset?");
    EXPECT_EQ (v.dialogue.messageLabel.getText(), "u1");
    EXPECT_TRUE (catalogue.user ("u1.tizzopreset").existsAsFile());
    EXPECT_FALSE (v.presetList.getItem (0)->selected) << "the waste bin does not select its row";

    click (v.dialogue.cancelButton);
    EXPECT_EQ (v.dialogue.getParentComponent(), nullptr);
    EXPECT_TRUE (catalogue.user ("u1.tizzopreset").existsAsFile());

    // Deleting the selected preset removes its file and row; the header keeps the title "u2" but
    // becomes not valid, which disables both arrows.
    click (v.presetList.getItem (1)->trashButton);
    click (v.dialogue.deleteButton);
    EXPECT_EQ (v.dialogue.getParentComponent(), nullptr);
    EXPECT_FALSE (catalogue.user ("u2.tizzopreset").exists());
    EXPECT_EQ (v.presetList.getNumItems(), 1);
    EXPECT_FALSE (v.revealButton.preset.valid);
    EXPECT_EQ (v.revealButton.preset.title, "u2");
    EXPECT_FALSE (v.revealButton.nextButton.enabled);
    EXPECT_FALSE (v.revealButton.prevButton.enabled);
}

// Presets saved into the folder by someone else (another instance, an export, the file manager) are
// listed from the next look at the folder: opening the screen, and every save, which rescans.
// Afterwards each row loads and deletes the preset whose title it shows.
TEST_F (ViewTest, RowsNameThePresetsTheyActOnAfterTheFolderChanged)
{
    Screen s (catalogue);
    auto& v = s.view();
    select (s, 4, 1);

    // One plus twelve files join u1 and u2: 15 presets, listed only once the screen opens and
    // rescans.
    writePreset (catalogue.user ("a0.tizzopreset"), "a0");
    for (int i = 0; i < 12; ++i)
        writePreset (catalogue.user ("p" + juce::String (i).paddedLeft ('0', 2) + ".tizzopreset"), "p" + juce::String (i).paddedLeft ('0', 2));

    v.revealButtonClicked();
    ASSERT_EQ (v.presetList.getNumItems(), 15) << "opening the screen looks at the folder again";

    // Behind the catalogue's back while the screen is open, then Save (which rescans).
    writePreset (catalogue.user ("a1.tizzopreset"), "a1");
    v.presetScroller.setViewPosition (0, 48);
    ASSERT_EQ (v.presetScroller.getViewPositionY(), 48);
    // The state saved over u2 carries u2's own tag.
    s.provider.currentTag = "u2";
    click (v.panel.saveButton);
    EXPECT_TRUE (alerts.getAlerts().empty());
    EXPECT_EQ (v.presetScroller.getViewPositionY(), 48) << "the column keeps its scroll position";

    const auto listed = s.model->getCategory (4).presets;
    ASSERT_EQ (v.presetList.getNumItems(), listed.size());
    ASSERT_EQ (listed.size(), 16);

    for (int i = 0; i < listed.size(); ++i)
    {
        EXPECT_EQ (v.presetList.getItem (i)->title, listed[i].title);
        EXPECT_EQ (v.presetList.getItem (i)->selected, listed[i].title == "u2") << "the selection is kept";
    }

    // Every row must load the preset whose title it shows, and its waste bin must name that same
    // preset, after the rescan shifted indices.
    for (int i = 0; i < listed.size(); ++i)
    {
        auto* row = v.presetList.getItem (i);
        SCOPED_TRACE (row->title.toStdString());
        click (*row);
        EXPECT_EQ (s.provider.applied[s.provider.applied.size() - 1], row->title) << "the row loads its own preset";

        click (row->trashButton);
        EXPECT_EQ (v.dialogue.messageLabel.getText(), row->title);
        click (v.dialogue.cancelButton);
    }

    // And the waste bin deletes the preset it shows.
    click (v.presetList.getItem (1)->trashButton);
    // The listing puts the new a1 at row 1, the row the waste bin acts on.
    ASSERT_EQ (v.dialogue.messageLabel.getText(), "a1");
    click (v.dialogue.deleteButton);
    EXPECT_FALSE (catalogue.user ("a1.tizzopreset").exists());
    EXPECT_TRUE (catalogue.user ("a0.tizzopreset").existsAsFile());
    EXPECT_TRUE (catalogue.user ("u1.tizzopreset").existsAsFile());
    EXPECT_TRUE (catalogue.user ("u2.tizzopreset").existsAsFile());
}

// A rescan the column has not been rebuilt from (here forced from outside) makes a click rebuild
// the column rather than act on whatever preset now sits at that index.
TEST_F (ViewTest, AClickOnARowOfAnOldListingOnlyRebuildsTheColumn)
{
    // The model is rescanned directly, so its category now reads a0, u1, u2 while the column still
    // shows u1, u2.
    Screen s (catalogue);
    auto& v = s.view();
    select (s, 4, 0);
    v.revealButtonClicked();

    writePreset (catalogue.user ("a0.tizzopreset"), "a0");
    ASSERT_TRUE (s.model->reloadCategory (4));
    ASSERT_EQ (v.presetList.getItem (1)->title, "u2");

    // Row 1 shows u2, but the model's index 1 is now u1: the click hands nothing over and rebuilds
    // the column, where row 1 is u1 and still selected.
    click (*v.presetList.getItem (1));
    EXPECT_TRUE (s.provider.applied.isEmpty());
    EXPECT_EQ (v.presetList.getNumItems(), 3);
    EXPECT_EQ (v.presetList.getItem (1)->title, "u1");
    EXPECT_TRUE (v.presetList.getItem (1)->selected);
}

#if JUCE_LINUX || JUCE_MAC || JUCE_BSD
// An Overwrite whose write fails (the process's file-size limit, which holds for root too) leaves
// the selection, the header, the rows and the old file as they were, and says so.
TEST_F (ViewTest, AFailedOverwriteLeavesTheSelectionAsItWas)
{
    // Typing an existing title makes the sheet offer Overwrite; pumpMessages lets the sheet's
    // update run before it is checked.
    Screen s (catalogue);
    auto& v = s.view();
    select (s, 4, 0);
    v.revealButtonClicked();
    s.provider.currentTag = "edited";

    v.panelSaveAsClicked();
    v.saveAsSheet.textInput().setText ("u2", true);
    pumpMessages();
    ASSERT_TRUE (v.saveAsSheet.overwriteButton.isVisible());

    // A 20-byte limit is below the 64-byte state the provider hands out, so writing the new file
    // fails.
    TestSupport::ScopedFileSizeLimit limit (20);
    ASSERT_TRUE (limit.isActive());

    click (v.saveAsSheet.overwriteButton);

    // The limit is lifted before any file is read back or listed.
    limit.end();

    const auto sel = s.model->getSelectedPreset();
    EXPECT_TRUE (sel.valid);
    EXPECT_EQ (sel.title, "u1");
    EXPECT_EQ (v.revealButton.preset.title, "u1");
    EXPECT_TRUE (v.revealButton.preset.valid);
    EXPECT_TRUE (v.presetList.getItem (0)->selected);
    EXPECT_FALSE (v.presetList.getItem (1)->selected);

    const auto u2 = s.model->loadPresetState (4, 1);
    ASSERT_NE (u2, nullptr);
    EXPECT_EQ (tagOf (u2->getData(), (int) u2->getSize()), "u2");

    ASSERT_EQ (alerts.getAlerts().size(), 1u);
    EXPECT_EQ (alerts.getAlerts()[0].title, "Save Preset");
    // Only u1 and u2 remain in the user folder.
    EXPECT_EQ (catalogue.user ("").findChildFiles (juce::File::findFiles, false, "*", juce::File::FollowSymlinks::no).size(), 2)
        << "no temporary file left";
}
#endif

// "Aa" and "BB" share the title hash 2112: a state recording one of them cannot say which. The
// header shows a title, but the selection is not valid, so Save cannot write one's settings into
// the other's file.
TEST_F (ViewTest, ARestoreThatMatchesSeveralPresetsIsNotValid)
{
    // Both titles hash to 2112, so a recorded hash pair cannot tell them apart.
    ASSERT_EQ (PresetManagerModel::titleHash ("Aa"), 2112);
    ASSERT_EQ (PresetManagerModel::titleHash ("BB"), 2112);
    writePreset (catalogue.user ("Aa.tizzopreset"), "Aa");
    writePreset (catalogue.user ("BB.tizzopreset"), "BB");

    Screen s (catalogue);
    auto& v = s.view();
    select (s, 4, 0);
    ASSERT_TRUE (v.panel.saveButton.enabled);

    // selectByTitleHashes returns false when the hashes match more than one preset; the header
    // still shows a title but is not valid, Save is disabled and no row is highlighted.
    EXPECT_FALSE (s.model->selectByTitleHashes (PresetManagerModel::titleHash ("User Presets"), 2112));
    s.controller->presetWasChangedByHost();

    EXPECT_FALSE (v.revealButton.preset.valid);
    EXPECT_EQ (v.revealButton.preset.title, "Aa");
    EXPECT_FALSE (v.panel.saveButton.enabled);
    for (int i = 0; i < v.presetList.getNumItems(); ++i)
        EXPECT_FALSE (v.presetList.getItem (i)->selected);
}

TEST_F (ViewTest, TheHeaderFollowsAHostRestore)
{
    Screen s (catalogue);
    auto& v = s.view();
    select (s, 0, 0);

    // A restore on the host's thread selects by the recorded titles; the window's pull then runs.
    std::thread host ([&] { s.model->selectByTitles ("Gamma", "c1"); });
    host.join();
    s.controller->presetWasChangedByHost();

    EXPECT_EQ (v.revealButton.preset.title, "c1");
    EXPECT_TRUE (v.revealButton.preset.valid);
    EXPECT_EQ (v.getSelectedCategory(), 2);
    EXPECT_TRUE (v.presetList.getItem (0)->selected);
}

// A standalone display without arrows, with a large font and a wide title, so that enough title
// pixels are drawn to measure.
TEST_F (ViewTest, TheHeaderTitleColourSaysWhetherTheSelectionIsValid)
{
    Screen s (catalogue);
    auto& v = s.view();
    PMRevealButton::Settings settings;
    settings.hasArrows = false;
    settings.fontHeight = 30.0f;
    PMRevealButton display (settings, &v);
    display.setBounds (0, 0, 60, 31);
    display.preset.title = "MMMMMMMM";

    // Weights each pixel's brightness by its alpha, so the transparent background counts as dark,
    // and returns the brightest value found.
    auto brightest = [&display]
    {
        const auto img = display.createComponentSnapshot (display.getLocalBounds(), true, 1.0f);
        float best = 0.0f;

        for (int y = 0; y < img.getHeight(); ++y)
            for (int x = 0; x < img.getWidth(); ++x)
                best = juce::jmax (best, img.getPixelAt (x, y).getBrightness() * img.getPixelAt (x, y).getFloatAlpha());

        return best;
    };

    display.preset.valid = true;
    const float valid = brightest();
    display.preset.valid = false;
    const float invalid = brightest();

    // A valid selection draws the title near white; an invalid one draws it near light grey
    // 0xffd3d3d3.
    EXPECT_GT (valid, 0.95f);
    EXPECT_NEAR (invalid, juce::Colour (0xffd3d3d3).getBrightness(), 0.03f);
}

TEST_F (ViewTest, BuildingTheScreenSetsTheScrollBarColoursOfTheDefaultLook)
{
    // Constructing a Screen sets the scroll bar colours on the default look-and-feel, which the
    // checks below read back.
    Screen s (catalogue);
    auto& laf = juce::LookAndFeel::getDefaultLookAndFeel();
    EXPECT_EQ (laf.findColour (juce::ScrollBar::thumbColourId), juce::Colour (0xffcccccc));
    EXPECT_EQ (laf.findColour (juce::ScrollBar::trackColourId), juce::Colour (0xff4e4e4e));
    EXPECT_EQ (laf.findColour (juce::ScrollBar::backgroundColourId), juce::Colour (0x00000000));
}
