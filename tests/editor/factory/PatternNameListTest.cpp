// The factory chooser's name lists and title button: row geometry in one and two columns, the
// Load/Save/New buttons, rebuilding the rows, row fonts, clicks and what they report.
#include "factory/PatternNameList.h"
#include "FontManager.h"
#include "support/EditorEvents.h"
#include "support/SharedFonts.h"

#include <gtest/gtest.h>

#include <vector>

namespace
{
    using TestSupport::mouseAt;

    // Press and release go to the same point, so the release lands inside the component and counts
    // as a completed click; tests that need the release somewhere else call mouseDown and mouseUp
    // themselves.
    void click (juce::Component& c, float x, float y)
    {
        c.mouseDown (mouseAt (c, x, y));
        c.mouseUp (mouseAt (c, x, y));
    }

    // Labels run from "Name 0" to "Name n-1", so a row's label can be checked against its index.
    std::vector<juce::String> names (int n)
    {
        std::vector<juce::String> v;
        for (int i = 0; i < n; ++i)
            v.push_back ("Name " + juce::String (i));
        return v;
    }

    // Each delegate callback is logged as one string carrying the list id (and, for a change, the
    // row index), so one vector comparison checks both the order of the calls and their arguments.
    struct Recorder : PresetListDelegate
    {
        std::vector<juce::String> calls;
        void modulePresetChange (int listId, int index) override { calls.push_back ("change " + juce::String (listId) + " " + juce::String (index)); }
        void presetListMouseOver (int listId) override { calls.push_back ("over " + juce::String (listId)); }
        void presetListMouseOut (int listId) override { calls.push_back ("out " + juce::String (listId)); }
        void presetListLoadButtonClicked (int listId) override { calls.push_back ("load " + juce::String (listId)); }
        void presetListSaveButtonClicked (int listId) override { calls.push_back ("save " + juce::String (listId)); }
        void presetListNewButtonClicked (int listId) override { calls.push_back ("new " + juce::String (listId)); }
    };

    // Both has-preset queries answer true, so the only thing the test varies is each arrow's own
    // active flag.
    struct TitleListener : ZQPresetButton::Listener
    {
        std::vector<juce::String> calls;
        void presetButtonClick (juce::Component*) override { calls.push_back ("title"); }
        void nextPresetClicked() override { calls.push_back ("next"); }
        void prevPresetClicked() override { calls.push_back ("prev"); }
        bool hasNextPreset() override { return true; }
        bool hasPrevPreset() override { return true; }
    };
}

TEST (PatternNameList, RowGeometryInOneAndTwoColumns)
{
    struct Case { int rows; bool twoColumns; bool buttons; int w, h; int row; int x, y, rowW; };
    const Case cases[] = {
        // The popup's category list: ten rows under Load and Save, y0 = 48.5.
        { 10, false, true, 150, 238, 0, 0, 48, 150 },
        { 10, false, true, 150, 238, 9, 0, 210, 150 },
        // The title list of "Soul": 22 titles in 11 lines, y0 = 11.
        { 22, true, false, 320, 220, 0, 0, 11, 160 },
        { 22, true, false, 320, 220, 21, 160, 11 + 10 * 18, 160 },
        // Twelve rows in two columns: row 7 is the right column, line 3.
        { 12, true, false, 320, 140, 7, 160, 70 - 54 + 3 * 18, 160 },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (testing::Message() << c.rows << " rows, row " << c.row);
        Recorder r;
        ZQPresetList list;
        // The sixth argument turns on Load and Save and the seventh turns on New, as the
        // ButtonPlacement cases confirm.
        list.init (names (c.rows), c.rows, -1, c.buttons ? 0 : 1, &r, c.buttons, false);
        // A fresh list carries a 10 px upward row offset (next test). Zeroing it leaves the plain
        // centred positions that the table lists.
        list.rowOffset = 0.0f;
        list.twoColumns = c.twoColumns;
        list.setBounds (0, 0, c.w, c.h);
        list.resized();
        ASSERT_EQ ((int) list.rows.size(), c.rows);
        EXPECT_EQ (list.rows[(size_t) c.row]->getBounds(), juce::Rectangle<int> (c.x, c.y, c.rowW, 18));
    }
}

// Two rows in one column of 100 px centre at 50 - 18 = 32, and the default offset of 10 lifts the
// first row to 22.
TEST (PatternNameList, RowOffsetAfterConstructionShiftsRowsUp)
{
    ZQPresetList list;
    EXPECT_EQ (list.rowOffset, 10.0f);
    list.init (names (2), 2, -1, 1, nullptr, false, false);
    list.setBounds (0, 0, 100, 100);
    list.resized();
    EXPECT_EQ (list.rows[0]->getY(), 50 - 18 - 10);
}

// All three buttons are 28 x 36 at y 5 in a 150 px list. Load and Save alone sit at x 9 and 47.
// With New, New takes x 5 on the left, and Load and Save move to the right end at 150 - 68 = 82
// and 150 - 35 = 115. A button that is turned off is not made a child of the list.
TEST (PatternNameList, ButtonPlacement)
{
    struct Case { bool loadSave, newButton; int loadX, saveX, newX; };
    const Case cases[] = {
        { true, false, 9, 47, -1 },
        { true, true, 150 - 68, 150 - 35, 5 },
        { false, true, -1, -1, 5 },
    };
    for (const auto& c : cases)
    {
        ZQPresetList list;
        list.init (names (10), 10, 0, 0, nullptr, c.loadSave, c.newButton);
        list.setBounds (0, 0, 150, 238);
        list.resized();

        EXPECT_EQ (list.loadButton.getParentComponent() == &list, c.loadSave);
        EXPECT_EQ (list.saveButton.getParentComponent() == &list, c.loadSave);
        EXPECT_EQ (list.newButton.getParentComponent() == &list, c.newButton);
        if (c.loadSave)
        {
            EXPECT_EQ (list.loadButton.getBounds(), juce::Rectangle<int> (c.loadX, 5, 28, 36));
            EXPECT_EQ (list.saveButton.getBounds(), juce::Rectangle<int> (c.saveX, 5, 28, 36));
        }
        if (c.newButton)
        {
            EXPECT_EQ (list.newButton.getBounds(), juce::Rectangle<int> (c.newX, 5, 28, 36));
        }
    }
}

// btnClicked tells the buttons apart by pointer, reports each one with the list id given to init,
// and ignores any other component.
TEST (PatternNameList, ButtonsReportWithTheListId)
{
    Recorder r;
    ZQPresetList list;
    list.init (names (10), 10, 0, 0, &r, true, true);
    list.btnClicked (&list.loadButton);
    list.btnClicked (&list.saveButton);
    list.btnClicked (&list.newButton);
    list.btnClicked (&list); // anything else: nothing
    EXPECT_EQ (r.calls, (std::vector<juce::String> { "load 0", "save 0", "new 0" }));
}

// updateContent drops all 20 old rows and the Load and Save buttons, leaving the 14 new rows as
// the only children. It takes count from the names rather than from the second argument, switches
// to list id 1, and selects the row given as the third argument.
TEST (PatternNameList, UpdateContentReplacesEveryRow)
{
    Recorder r;
    ZQPresetList list;
    list.init (names (20), 20, 3, 0, &r, true, false);
    list.setBounds (0, 0, 320, 300);

    // No resized call follows, yet the rows are placed: 14 rows in one column of 300 px centre at
    // 150 - 126 = 24, and the default offset of 10 brings that to 14.
    list.updateContent (names (14), 99, 6);
    ASSERT_EQ ((int) list.rows.size(), 14);
    EXPECT_EQ (list.count, 14);
    EXPECT_EQ (list.listId, 1);
    EXPECT_FALSE (list.showLoadSave);
    EXPECT_EQ (list.loadButton.getParentComponent(), nullptr);
    EXPECT_EQ (list.getNumChildComponents(), 14);
    for (int i = 0; i < 14; ++i)
    {
        EXPECT_EQ (list.rows[(size_t) i]->selected, i == 6);
        EXPECT_FALSE (list.rows[(size_t) i]->isCategoryRow);
        EXPECT_EQ (list.rows[(size_t) i]->label, "Name " + juce::String (i));
    }
    // Laid out at once, centred without buttons.
    EXPECT_EQ (list.rows[0]->getY(), 150 - 7 * 18 - 10);
}

// Rows 18 px high get a 14 px font, and rows 24 px or taller get 20. The shared main font is set
// to 40 first, so the check after the snapshot can only pass if painting set the height itself.
TEST (PatternNameList, RowFontHeights)
{
    TestSupport::SharedFonts fonts;
    struct Case { int rowHeight; float fontHeight; };
    const Case cases[] = { { 18, 14.0f }, { 24, 20.0f }, { 25, 20.0f }, { 30, 20.0f } };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.rowHeight);
        EXPECT_EQ (ZQPresetListButton::fontHeightForRow (c.rowHeight), c.fontHeight);

        // The row sets the shared font's height right before it draws.
        FontManager::instance()->mainFont.setHeight (40.0f);
        ZQPresetListButton row;
        row.label = "Shaker 8th";
        row.setBounds (0, 0, 150, c.rowHeight);
        (void) row.createComponentSnapshot (row.getLocalBounds(), true, 1.0f);
        EXPECT_EQ (FontManager::instance()->mainFont.getHeight(), c.fontHeight);
    }
}

// Row 2 starts selected. A click on row 5 reports list id 0 and index 5 and moves the highlight,
// so exactly one row stays selected.
TEST (PatternNameList, ClickingARowHighlightsItAndReports)
{
    Recorder r;
    ZQPresetList list;
    list.init (names (10), 10, 2, 0, &r, true, false);
    list.setBounds (0, 0, 150, 238);
    list.resized();

    click (*list.rows[5], 5, 5);
    EXPECT_EQ (r.calls, (std::vector<juce::String> { "change 0 5" }));
    for (int i = 0; i < 10; ++i)
        EXPECT_EQ (list.rows[(size_t) i]->selected, i == 5) << i;

    // A press released outside its row reports nothing; the far edge is outside.
    r.calls.clear();
    auto& row = *list.rows[7];
    row.mouseDown (mouseAt (row, 5, 5));
    row.mouseUp (mouseAt (row, (float) row.getWidth(), 5));
    row.mouseDown (mouseAt (row, 5, 5));
    row.mouseUp (mouseAt (row, 5, -1));
    EXPECT_TRUE (r.calls.empty());
    EXPECT_EQ (list.selectedIndex, 5);
}

// Enter and exit report the list id 1 given to init, not the row index 3, and the row's hover flag
// is cleared on exit.
TEST (PatternNameList, HoveringReportsTheListIdNotTheRow)
{
    Recorder r;
    ZQPresetList list;
    list.init (names (4), 4, -1, 1, &r, false, false);
    list.rows[3]->mouseEnter (mouseAt (*list.rows[3], 1, 1));
    list.rows[3]->mouseExit (mouseAt (*list.rows[3], -1, 1));
    EXPECT_EQ (r.calls, (std::vector<juce::String> { "over 1", "out 1" }));
    EXPECT_FALSE (list.rows[3]->hover);
}

// Snapshots are taken with the image cleared. An unselected row therefore leaves pixel (100, 1)
// fully transparent, and a selected row paints its highlight colour there.
TEST (PatternNameList, HighlightedRowsPaintTheirHighlight)
{
    // A category row's highlight is the title panel's colour; a title row's a darker grey.
    for (bool category : { true, false })
    {
        ZQPresetListButton row;
        row.isCategoryRow = category;
        row.setBounds (0, 0, 150, 18);
        auto img = row.createComponentSnapshot (row.getLocalBounds(), true, 1.0f);
        EXPECT_EQ (img.getPixelAt (100, 1).getAlpha(), 0);

        row.selected = true;
        img = row.createComponentSnapshot (row.getLocalBounds(), true, 1.0f);
        EXPECT_EQ (img.getPixelAt (100, 1), juce::Colour (category ? ZQPresetListButton::categoryHighlight
                                                                   : ZQPresetListButton::titleHighlight));
        // The category highlight runs to the row's right edge; the title highlight stops 5 short.
        EXPECT_EQ (img.getPixelAt (148, 9).getAlpha(), category ? 255 : 0);
    }
}

// In a 168 x 136 button, the previous arrow is a 16 px strip at the left edge. The next arrow is a
// 16 px strip at x 147, ending 5 px short of the right edge. A click reports the title only when a
// press comes before a release inside, and pressed is clear again after the release outside.
TEST (PatternNameList, TitleButtonClicksAndArrows)
{
    TitleListener l;
    ZQPresetButton b;
    b.listener = &l;
    b.setBounds (0, 0, 168, 136);
    EXPECT_EQ (b.prevButton.getBounds(), juce::Rectangle<int> (0, 0, 16, 136));
    EXPECT_EQ (b.nextButton.getBounds(), juce::Rectangle<int> (147, 0, 16, 136));

    click (b, 80, 60);
    b.mouseUp (mouseAt (b, 80, 60)); // a release without a press reports nothing
    b.mouseDown (mouseAt (b, 80, 60));
    b.mouseUp (mouseAt (b, 168, 60)); // outside: the far edge is not inside
    EXPECT_EQ (l.calls, (std::vector<juce::String> { "title" }));
    EXPECT_FALSE (b.pressed);

    l.calls.clear();
    // An inactive arrow ignores clicks even though the listener says a previous preset exists.
    b.nextButton.active = true;
    b.prevButton.active = false;
    click (b.nextButton, 8, 8);
    click (b.prevButton, 8, 8); // inactive: reports nothing
    EXPECT_EQ (l.calls, (std::vector<juce::String> { "next" }));
}
