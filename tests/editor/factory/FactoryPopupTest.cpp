// The factory-pattern popup: stepping through all patterns across category ends, the selection it
// shows, the layout of its two panels, and what it tells its owner (and when it closes).
#include "factory/FactoryPopup.h"
#include "FactoryPatternTables.h"
#include "ImageHelpers.h"
#include "support/EditorEvents.h"

#include <gtest/gtest.h>

#include <functional>
#include <set>
#include <utility>
#include <vector>

namespace
{
    using TestSupport::mouseAt;

    // `clicks` is the count the framework gave the press: 2 for the second press of a double-click.
    void click (juce::Component& c, float x, float y, int clicks = 1)
    {
        // Sends the press and the release straight to the component's own handlers at the same
        // point with the same click count, without going through the desktop.
        c.mouseDown (mouseAt (c, x, y, {}, clicks));
        c.mouseUp (mouseAt (c, x, y, {}, clicks));
    }

    // Category names in table order; their position in the list is the category number used by
    // every (category, index) pair below.
    std::vector<juce::String> categories()
    {
        std::vector<juce::String> v;
        for (int c = 0; c < SLOT_PRESET_NUM_CATEGORIES; ++c)
            v.emplace_back (SLOT_PRESET_CATEGORIES[c]);
        return v;
    }

    // One list of titles per category, so that titles()[c][i] is the pattern reported as "preset c
    // i".
    std::vector<std::vector<juce::String>> titles()
    {
        std::vector<std::vector<juce::String>> all;
        for (int c = 0; c < SLOT_PRESET_NUM_CATEGORIES; ++c)
        {
            all.emplace_back();
            for (int i = 0; i < SLOT_PRESET_COUNTS[c]; ++i)
                all.back().emplace_back (getFactoryPattern (c, i).title);
        }
        return all;
    }

    // Records each delegate call as a string, for example "preset 6 4" or "import", so a test can
    // compare the whole sequence of calls at once.
    struct Owner : ZQPopupFactoryList::Delegate
    {
        ZQPopupFactoryList* popup = nullptr;
        std::vector<juce::String> calls;
        bool popupWasOpenAtLastCall = false;
        bool answerLikeTheWindow = false;

        void note (const juce::String& s)
        {
            calls.push_back (s);
            // Notes whether the popup still had a parent at the time of the call.
            // LoadSaveAndNewCloseFirstThenTellTheOwner uses this to show that the popup was
            // removed before the owner heard of it.
            popupWasOpenAtLastCall = popup != nullptr && popup->getParentComponent() != nullptr;
        }

        void factoryPresetChange (int c, int i) override
        {
            // Only factoryPresetChange can call back into the popup, and only when
            // answerLikeTheWindow is set.
            note ("preset " + juce::String (c) + " " + juce::String (i));
            // The window shows every choice in both of the slot's popups, this one included,
            // which rebuilds the title rows while one of them is still handling its click.
            if (answerLikeTheWindow && popup != nullptr)
                popup->setSelectedPreset (c, i, true);
        }
        void showFactoryPresetList() override { note ("show"); }
        void presetListImport() override { note ("import"); }
        void presetListExport() override { note ("export"); }
        void presetListNewDocument() override { note ("new"); }
    };

    // A popup set up the way both owners do it, laid over a host of the main page's size.
    struct Fixture
    {
        juce::Component host;
        ZQPopupFactoryList popup;
        Owner owner;

        // Starts with the selection at (0, 0). The 150 and 320 passed to init match the category
        // and title panel widths that the layout tests expect.
        explicit Fixture (bool showNew = false)
        {
            owner.popup = &popup;
            popup.init (categories(), titles(), 0, 0, &owner, 150.0f, 320.0f, true, showNew);
            popup.twoColumnMode = true;
            popup.titleList.twoColumns = true;
            host.setBounds (0, 0, 1024, 488);
        }

        // Opens the popup as its owners do, from an opener at the host's top left corner.
        void open (juce::Rectangle<int> opener = { 10, 10, 24, 24 })
        {
            // The title button's bounds act as the anchor for the panels. The default positions
            // the layout tests expect, (49, 179) for the categories and (199, 186) for the titles,
            // follow from these bounds.
            popup.hidePresetsIfNoneIsSet();
            popup.titleButton.setBounds (100, 50, 168, 144);
            popup.showOn (host, opener);
        }

        // Counts as open only while the popup's parent is this host.
        bool isOpen() const { return popup.getParentComponent() == &host; }
    };
}

// The title list stays hidden until something browses a category, and init itself reports nothing
// to the owner.
TEST (FactoryPopup, AfterInitTheFirstPatternIsSelectedAndOnlyCategoriesShow)
{
    Fixture f;
    EXPECT_EQ (f.popup.selectedCategory, 0);
    EXPECT_EQ (f.popup.selectedIndex, 0);
    EXPECT_EQ (f.popup.titleButton.title, "Shaker 8th");
    EXPECT_FALSE (f.popup.titleButton.prevButton.active);
    EXPECT_TRUE (f.popup.titleButton.nextButton.active);
    EXPECT_TRUE (f.popup.categoryList.isVisible());
    EXPECT_FALSE (f.popup.titleList.isVisible());
    EXPECT_EQ ((int) f.popup.categoryList.rows.size(), 10);
    EXPECT_EQ (f.popup.categoryList.rowOffset, 0.0f);
    EXPECT_EQ (f.popup.titleList.rowOffset, 0.0f);
    EXPECT_EQ (f.popup.getParentComponent(), nullptr);
    EXPECT_TRUE (f.owner.calls.empty());
}

// The cases show the table sizes: category 0 ends at index 17, category 2 at 19 and category 8 at
// 11. The two cases without a title literal are still checked against the table on the title line
// below.
TEST (FactoryPopup, SteppingAcrossCategoryEnds)
{
    struct Case { int c, i; bool next; int toC, toI; const char* title; };
    const Case cases[] = {
        { 0, 17, true, 1, 0, "Egg 8th" },
        { 1, 0, false, 0, 17, "Tambourine Onbeat 16th" },
        { 0, 3, true, 0, 4, "Shaker 16th" },
        { 3, 0, false, 2, 19, nullptr },
        { 8, 11, true, 9, 0, nullptr },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (testing::Message() << c.c << ", " << c.i << (c.next ? " next" : " previous"));
        Fixture f;
        // The forced call rebuilds both lists for the starting pattern, so the check below shows
        // that the lists follow the step and not this call.
        f.popup.setSelectedPreset (c.c, c.i, true);
        if (c.next)
            f.popup.nextPresetClicked();
        else
            f.popup.prevPresetClicked();

        EXPECT_EQ (f.popup.selectedCategory, c.toC);
        EXPECT_EQ (f.popup.selectedIndex, c.toI);
        EXPECT_EQ (f.popup.browsedCategory, c.toC);
        EXPECT_EQ (f.owner.calls, (std::vector<juce::String> { "preset " + juce::String (c.toC) + " " + juce::String (c.toI) }));
        EXPECT_EQ (f.popup.titleButton.title, juce::String (getFactoryPattern (c.toC, c.toI).title));
        if (c.title != nullptr)
        {
            EXPECT_EQ (f.popup.titleButton.title, c.title);
        }
        // Both lists follow: the category row and the title row of the new pattern.
        EXPECT_EQ (f.popup.categoryList.selectedIndex, c.toC);
        // The title list is rebuilt for the category stepped into, so its row count equals that
        // category's size.
        ASSERT_EQ ((int) f.popup.titleList.rows.size(), SLOT_PRESET_COUNTS[c.toC]);
        for (int i = 0; i < SLOT_PRESET_COUNTS[c.toC]; ++i)
            EXPECT_EQ (f.popup.titleList.rows[(size_t) i]->selected, i == c.toI);
    }
}

// Index 15 is the last pattern of category 9. A pair outside the tables, such as index 22 in
// category 3 (which has 22 titles, so indexes 0 to 21), shows "---" and turns off both steps, just
// as (-1, -1) does.
TEST (FactoryPopup, StepsStopAtBothEndsAndWithoutASelection)
{
    struct Case { int c, i; bool hasPrev, hasNext; const char* title; };
    const Case cases[] = {
        { 9, 15, true, false, "Brushes" },
        { 0, 0, false, true, "Shaker 8th" },
        { -1, -1, false, false, "---" },
        // Pairs outside the tables are no selection.
        { 10, 0, false, false, "---" },
        { 3, 22, false, false, "---" },
        { 0, -1, false, false, "---" },
        { -1, 4, false, false, "---" },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (testing::Message() << c.c << ", " << c.i);
        Fixture f;
        f.popup.setSelectedPreset (c.c, c.i, true);
        EXPECT_EQ (f.popup.hasPrevPreset(), c.hasPrev);
        EXPECT_EQ (f.popup.hasNextPreset(), c.hasNext);
        EXPECT_EQ (f.popup.titleButton.title, c.title);
        EXPECT_EQ (f.popup.titleButton.prevButton.active, c.hasPrev);
        EXPECT_EQ (f.popup.titleButton.nextButton.active, c.hasNext);

        // Only the directions that are inactive are clicked, and each click must change nothing
        // and report nothing.
        const int beforeC = f.popup.selectedCategory, beforeI = f.popup.selectedIndex;
        if (! c.hasNext)
            f.popup.nextPresetClicked();
        if (! c.hasPrev)
            f.popup.prevPresetClicked();
        EXPECT_EQ (f.popup.selectedCategory, beforeC);
        EXPECT_EQ (f.popup.selectedIndex, beforeI);
        EXPECT_TRUE (f.owner.calls.empty());
    }
}

// Starting at (0, 0), the selection after init, the walk must visit SLOT_PRESET_TOTAL patterns.
// The owner hears of one fewer, because the start is never reported.
TEST (FactoryPopup, NextVisitsAllPatternsInTableOrder)
{
    Fixture f;
    std::vector<std::pair<int, int>> visited { { 0, 0 } };
    while (f.popup.hasNextPreset())
    {
        f.popup.nextPresetClicked();
        visited.emplace_back (f.popup.selectedCategory, f.popup.selectedIndex);
        // Stops the loop if hasNextPreset never becomes false.
        ASSERT_LE ((int) visited.size(), SLOT_PRESET_TOTAL);
    }
    ASSERT_EQ ((int) visited.size(), SLOT_PRESET_TOTAL);
    EXPECT_EQ (visited.back(), std::make_pair (9, 15));
    EXPECT_EQ ((int) f.owner.calls.size(), SLOT_PRESET_TOTAL - 1);

    int k = 0;
    for (int c = 0; c < SLOT_PRESET_NUM_CATEGORIES; ++c)
        for (int i = 0; i < SLOT_PRESET_COUNTS[c]; ++i)
            EXPECT_EQ (visited[(size_t) k++], std::make_pair (c, i));

    // And back again to the first.
    int steps = 0;
    // Capped at SLOT_PRESET_TOTAL steps so that a popup that always reports a previous pattern
    // cannot hang the test.
    while (f.popup.hasPrevPreset() && steps < SLOT_PRESET_TOTAL)
    {
        f.popup.prevPresetClicked();
        ++steps;
    }
    EXPECT_EQ (steps, SLOT_PRESET_TOTAL - 1);
    EXPECT_EQ (f.popup.selectedCategory, 0);
    EXPECT_EQ (f.popup.selectedIndex, 0);
}

TEST (FactoryPopup, PanelLayoutUnderTheAnchor)
{
    struct Case { int offsetY; int catY, titleY; };
    // listOffsetY moves both panels down by the same amount: offset 0 gives 179 and 186, -120
    // gives 59 and 66, and 40 gives 219 and 226. The title panel is always 7 pixels lower than the
    // category panel.
    const Case cases[] = { { 0, 179, 186 }, { -120, 59, 66 }, { 40, 219, 226 } };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.offsetY);
        Fixture f;
        f.popup.listOffsetY = c.offsetY;
        // With no selection, clicking a category only browses it, so none of its 22 rows is
        // highlighted and nothing is reported.
        f.popup.setSelectedPreset (-1, -1, true);
        f.open();
        click (*f.popup.categoryList.rows[3], 5, 5); // "Soul"

        EXPECT_EQ (f.popup.browsedCategory, 3);
        EXPECT_TRUE (f.popup.titleList.isVisible());
        // The title panel starts where the category panel ends (49 + 150 = 199). The widths come
        // from init and the heights from the layout.
        EXPECT_EQ (f.popup.categoryList.getBounds(), juce::Rectangle<int> (49, c.catY, 150, 238));
        EXPECT_EQ (f.popup.titleList.getBounds(), juce::Rectangle<int> (199, c.titleY, 320, 220));
        ASSERT_EQ ((int) f.popup.titleList.rows.size(), 22);
        for (auto& row : f.popup.titleList.rows)
            EXPECT_FALSE (row->selected);
        EXPECT_TRUE (f.owner.calls.empty());
        EXPECT_TRUE (f.isOpen());
    }
}

TEST (FactoryPopup, PanelsKeepOffTheOpener)
{
    // The anchor of the default layout puts the category panel at (49, 179, 150, 238) and the
    // title panel at (199, 186, 320, 220); their shadows reach 11 pixels further.
    struct Case { const char* name; juce::Rectangle<int> opener; juce::Point<int> catAt; };
    // For the right-hand case, the opener ends at 60 + 24 = 84, and the 11-pixel shadow puts the
    // categories at 95. For the left-hand case, the title panel's right edge plus its shadow must
    // stay at or before 500, so the panel ends at 489. That is 30 pixels left of 519, which moves
    // the categories from 49 to 19.
    const Case cases[] = {
        { "no opener",                       {},                       { 49, 179 } },
        { "opener clear of the shadows",     { 10, 10, 24, 24 },       { 49, 179 } },
        // The smallest move that clears it, on whichever side has room.
        { "under the categories: right of it", { 60, 300, 24, 24 },    { 95, 179 } },
        { "under the titles: above it",      { 400, 360, 24, 24 },     { 49, 111 } },
        { "under the titles' end: left of it", { 500, 200, 24, 24 },   { 19, 179 } },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        Fixture f;
        f.open (c.opener);
        EXPECT_EQ (f.popup.categoryList.getPosition(), c.catAt);
        // However the panels are moved, the title panel stays 150 pixels right of and 7 pixels
        // below the category panel.
        EXPECT_EQ (f.popup.titleList.getPosition(), c.catAt + juce::Point<int> (150, 7));
        for (auto* panel : { &f.popup.categoryList, &f.popup.titleList })
            EXPECT_FALSE (panel->getBounds().expanded (11).intersects (c.opener)) << panel->getBounds().toString();
    }
}

TEST (FactoryPopup, TheRestOfTheClickThatOpenedItDoesNothing)
{
    // Whatever the second press of a double-click on the opener (or the third of a triple-click)
    // reaches (a title, a category, Load, Save, New or the transparent layer), it does nothing; a
    // single click does its work at once, also after the rest of a double-click. The presses are
    // told by the click counts the framework gives them, in order.
    struct Press { const char* name; std::function<void (Fixture&, int)> press; std::vector<juce::String> calls; bool closes; };
    // Each entry gives what a single click on that target reports and whether it closes the popup.
    // The "layer" press goes to the popup itself at a point outside both panels.
    const Press presses[] = {
        { "title", [] (Fixture& f, int n) { click (*f.popup.titleList.rows[4], 5, 5, n); }, { "preset 0 4" }, false },
        { "category", [] (Fixture& f, int n) { click (*f.popup.categoryList.rows[6], 5, 5, n); }, {}, false },
        { "Load", [] (Fixture& f, int n) { click (f.popup.categoryList.loadButton, 5, 5, n); }, { "import" }, true },
        { "Save", [] (Fixture& f, int n) { click (f.popup.categoryList.saveButton, 5, 5, n); }, { "export" }, true },
        { "New", [] (Fixture& f, int n) { click (f.popup.categoryList.newButton, 5, 5, n); }, { "new" }, true },
        { "layer", [] (Fixture& f, int n) { f.popup.mouseDown (mouseAt (f.popup, 900, 400, {}, n)); }, {}, true },
    };
    struct Clicks { const char* name; std::vector<int> counts; bool acts; };
    // A series acts only when it contains a press with count 1, whether that press comes alone or
    // after a count of 2.
    const Clicks series[] = {
        { "the second click", { 2 }, false },
        { "the second and third clicks", { 2, 3 }, false },
        { "a single click", { 1 }, true },
        { "a single click after the rest of the double-click", { 2, 1 }, true },
    };

    for (const auto& p : presses)
    {
        for (const auto& s : series)
        {
            SCOPED_TRACE (juce::String (p.name) + ", " + s.name);
            const bool acts = s.acts;
            // Built with showNew set, since one of the presses targets the New button.
            Fixture f (true);
            f.open();
            for (const int n : s.counts)
                p.press (f, n);

            EXPECT_EQ (f.owner.calls, acts ? p.calls : std::vector<juce::String>());
            EXPECT_EQ (f.isOpen(), ! (acts && p.closes));
            // The browsed category stays at 0, the category of the initial selection, unless a
            // category click acts.
            EXPECT_EQ (f.popup.browsedCategory, acts && juce::String (p.name) == "category" ? 6 : 0);
            // No button may be left in its pressed state, whether or not its click acted.
            for (auto* b : { &f.popup.categoryList.loadButton, &f.popup.categoryList.saveButton, &f.popup.categoryList.newButton })
                EXPECT_FALSE (b->pressed);
        }
    }
}

TEST (FactoryPopup, ShortCategoriesGetATallerPanel)
{
    // A one-column popup with a category of two titles: 40 pixels would be too tight, 60 is used.
    Fixture f;
    f.popup.twoColumnMode = false;
    // Shrinks category 9 to two titles. The forced selection then rebuilds the title list from the
    // shortened list.
    f.popup.patternTitles[9].resize (2);
    f.popup.setSelectedPreset (9, 0, true);
    EXPECT_EQ (f.popup.titleList.getHeight(), 60);
    f.popup.twoColumnMode = true;
    // After switching to two columns, resized() must recompute the height, giving 40.
    f.popup.resized();
    EXPECT_EQ (f.popup.titleList.getHeight(), 40);
}

TEST (FactoryPopup, SetSelectedPresetWithAndWithoutForce)
{
    Fixture f;
    // Same browsed category without force: selection, title and visibility only.
    f.popup.setSelectedPreset (0, 5, false);
    EXPECT_EQ (f.popup.selectedIndex, 5);
    EXPECT_EQ (f.popup.titleButton.title, "Tambourine 16th");
    EXPECT_TRUE (f.popup.titleList.isVisible());
    EXPECT_TRUE (f.popup.titleList.rows[0]->selected);
    EXPECT_FALSE (f.popup.titleList.rows[5]->selected);

    // Forced: the lists are rebuilt to show it.
    f.popup.setSelectedPreset (0, 5, true);
    EXPECT_FALSE (f.popup.titleList.rows[0]->selected);
    EXPECT_TRUE (f.popup.titleList.rows[5]->selected);
    EXPECT_EQ (f.popup.categoryList.selectedIndex, 0);

    // Another category without force rebuilds as well, since the browsed category changes.
    f.popup.setSelectedPreset (6, 12, false);
    EXPECT_EQ (f.popup.titleButton.title, "Seeds to 4");
    EXPECT_EQ ((int) f.popup.titleList.rows.size(), 18);
    EXPECT_TRUE (f.popup.titleList.rows[12]->selected);
    EXPECT_TRUE (f.popup.categoryList.rows[6]->selected);

    // None: "---", no highlighted category, no title list and no title panel.
    f.popup.setSelectedPreset (-1, -1, true);
    EXPECT_EQ (f.popup.titleButton.title, "---");
    EXPECT_EQ (f.popup.browsedCategory, -1);
    EXPECT_FALSE (f.popup.titleList.isVisible());
    for (auto& row : f.popup.categoryList.rows)
        EXPECT_FALSE (row->selected);

    // Opened with no selection, the category panel is still painted, while the area where the
    // title panel would be stays fully transparent.
    f.open();
    const auto img = f.popup.createComponentSnapshot (f.popup.getLocalBounds(), true, 1.0f);
    const auto cat = f.popup.categoryList.getBounds();
    const auto titleArea = f.popup.titleList.getBounds();
    EXPECT_EQ (img.getPixelAt (cat.getX() + 4, cat.getBottom() - 4), juce::Colour (ZQPopupFactoryList::categoryPanelColour));
    EXPECT_EQ (img.getPixelAt (titleArea.getX() + 100, titleArea.getCentreY()).getAlpha(), 0);
}

TEST (FactoryPopup, ChoosingATitleReportsAndStaysOpen)
{
    // Each run is done twice: once with an owner that only records, and once with an owner that
    // answers with a forced setSelectedPreset during the click, as the window does. Both must end
    // with a single report and the same selection.
    for (bool answerLikeTheWindow : { false, true })
    {
        Fixture f;
        f.owner.answerLikeTheWindow = answerLikeTheWindow;
        f.popup.setSelectedPreset (0, 0, true);
        f.open();
        click (*f.popup.categoryList.rows[6], 5, 5);  // "Single Hits"
        click (*f.popup.titleList.rows[4], 5, 5);     // "Seeds to 4", the first of two

        EXPECT_EQ (f.owner.calls, (std::vector<juce::String> { "preset 6 4" }));
        EXPECT_EQ (f.popup.selectedCategory, 6);
        EXPECT_EQ (f.popup.selectedIndex, 4);
        EXPECT_EQ (f.popup.titleButton.title, "Seeds to 4");
        EXPECT_TRUE (f.isOpen());
        EXPECT_TRUE (f.popup.titleList.rows[4]->selected);
    }

    // Without two-column mode a choice closes the popup.
    Fixture f;
    f.popup.twoColumnMode = false;
    f.open();
    click (*f.popup.titleList.rows[2], 5, 5);
    EXPECT_EQ (f.owner.calls, (std::vector<juce::String> { "preset 0 2" }));
    EXPECT_FALSE (f.isOpen());
}

TEST (FactoryPopup, BrowsingBackHighlightsTheSelectionAgain)
{
    Fixture f;
    f.popup.setSelectedPreset (2, 7, true);
    f.open();
    // Browsing category 5 shows its titles with none highlighted, because the selection is still
    // in category 2.
    click (*f.popup.categoryList.rows[5], 5, 5);
    for (auto& row : f.popup.titleList.rows)
        EXPECT_FALSE (row->selected);
    // Browsing back to category 2 highlights row 7 again, and neither browse reports anything or
    // changes the selection.
    click (*f.popup.categoryList.rows[2], 5, 5);
    EXPECT_TRUE (f.popup.titleList.rows[7]->selected);
    EXPECT_TRUE (f.owner.calls.empty());
    EXPECT_EQ (f.popup.selectedCategory, 2);
}

TEST (FactoryPopup, LoadSaveAndNewCloseFirstThenTellTheOwner)
{
    struct Case { int button; const char* call; };
    const Case cases[] = { { 0, "import" }, { 1, "export" }, { 2, "new" } };
    for (const auto& c : cases)
    {
        Fixture f (true);
        f.open();
        auto& list = f.popup.categoryList;
        ZQButton* buttons[] = { &list.loadButton, &list.saveButton, &list.newButton };
        // Calls the category list's button handler directly. popupWasOpenAtLastCall being false
        // shows the popup had already left the host when the owner was told.
        list.btnClicked (buttons[c.button]);
        EXPECT_EQ (f.owner.calls, (std::vector<juce::String> { c.call }));
        EXPECT_FALSE (f.owner.popupWasOpenAtLastCall);
        EXPECT_FALSE (f.isOpen());
    }
}

TEST (FactoryPopup, APressOutsideThePanelsClosesWithoutReport)
{
    Fixture f;
    f.open();
    // The point (900, 400) lies right of both default panels, whose right edge is 519, so the
    // press lands on the popup's own layer.
    f.popup.mouseDown (mouseAt (f.popup, 900, 400));
    EXPECT_FALSE (f.isOpen());
    EXPECT_TRUE (f.owner.calls.empty());

    // Opening again shows the same selection.
    f.open();
    EXPECT_TRUE (f.isOpen());
    EXPECT_EQ (f.popup.selectedCategory, 0);
    EXPECT_TRUE (f.popup.titleList.isVisible());
}

TEST (FactoryPopup, TitleButtonClickShowsTheTitlesOfTheSelection)
{
    Fixture f;
    f.popup.setSelectedPreset (4, 2, true);
    // Hides the title list first, so the check below shows that the click is what makes it
    // visible.
    f.popup.titleList.setVisible (false);
    f.popup.presetButtonClick (&f.popup.titleButton);
    EXPECT_TRUE (f.popup.titleList.isVisible());
    EXPECT_EQ (f.owner.calls, (std::vector<juce::String> { "show" }));
}

TEST (FactoryPopup, PanelsArePaintedWithTheirShadows)
{
    Fixture f;
    f.popup.setSelectedPreset (3, 1, true);
    f.open();
    const auto img = f.popup.createComponentSnapshot (f.popup.getLocalBounds(), true, 1.0f);
    const auto cat = f.popup.categoryList.getBounds();
    const auto ttl = f.popup.titleList.getBounds();
    // Panel colours where no row covers them; transparent elsewhere.
    EXPECT_EQ (img.getPixelAt (cat.getX() + 4, cat.getBottom() - 4), juce::Colour (ZQPopupFactoryList::categoryPanelColour));
    EXPECT_EQ (img.getPixelAt (ttl.getRight() - 5, ttl.getBottom() - 5), juce::Colour (ZQPopupFactoryList::titlePanelColour));
    EXPECT_EQ (img.getPixelAt (1000, 480).getAlpha(), 0);
}

TEST (FactoryPopup, ShadowsAroundThePanels)
{
    // Without the shadow image the checks below would say nothing, so the test stops here.
    ASSERT_TRUE (ZQGraphics::GetImage ("popupshadow_W").isValid()) << "the popup shadows are missing from this build";

    // Fixes the display scale at 1 so that the shadow's extent in pixels is known. It is set back
    // to 0 at the end.
    ZQGraphics::setDisplayScaleOverride (1.0);
    Fixture f;
    f.popup.setSelectedPreset (3, 1, true);
    f.open();
    const auto img = f.popup.createComponentSnapshot (f.popup.getLocalBounds(), true, 1.0f);
    const auto cat = f.popup.categoryList.getBounds();
    // A soft shadow just left of the category panel, nothing further out.
    EXPECT_GT (img.getPixelAt (cat.getX() - 2, cat.getCentreY()).getAlpha(), 0);
    // The shadow stays within the 11 pixels used in PanelsKeepOffTheOpener: 2 pixels out from the
    // panel is shaded, and 14 pixels out is clear.
    EXPECT_EQ (img.getPixelAt (cat.getX() - 14, cat.getCentreY()).getAlpha(), 0);
    ZQGraphics::setDisplayScaleOverride (0.0);
}
