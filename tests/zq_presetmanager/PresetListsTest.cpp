/*
 * Checks the preset screen's list widgets. PMList rows report taps and waste-bin presses to a
 * PMList::Delegate, and PMScrollableList wraps a list in a scrolling viewport. The Column helper
 * builds a list inside a 150-pixel-wide scroller with a recorder as its delegate, so each test
 * drives rows with synthetic mouse events and then checks what was reported, which row is
 * highlighted, and the resulting geometry. The last test runs the whole screen over a temporary
 * catalogue to check how the preset scroller's position survives category changes.
 */
#include "PresetScreenFixtures.h"

using namespace pmtest;

namespace
{
    // Stores every delegate callback as a (list id, item index) pair, in call order, so tests can
    // assert both what was reported and how often.
    struct Recorder final : public PMList::Delegate
    {
        void userSelectedListItem (int listId, int index) override { selected.push_back ({ listId, index }); }
        void userRemovedListItem (int listId, int index) override { removed.push_back ({ listId, index }); }
        std::vector<std::pair<int, int>> selected, removed;
    };

    struct Column
    {
        // Each row gets id 10 plus its position, so row 3 reports index 13. Odd rows pass true as
        // the third argument, and that is what gives row 1 a visible waste bin and row 0 none.
        explicit Column (int rows, int height = 200)
        {
            for (int i = 0; i < rows; ++i)
                list.addItem ("Row " + juce::String (i), 10 + i, i % 2 == 1, false);

            scroller.init (&list);
            scroller.setBounds (0, 0, 150, height);
        }

        Recorder recorder;
        // The list is declared after the recorder so the delegate pointer is already built. Its id
        // 1 is the first member of every recorded pair.
        PMList list { &recorder, 1 };
        PMScrollableList scroller;
    };
}

// A press that turns into a scroll selects nothing; a pixel of jitter is still a tap.
TEST (PresetLists, ATapSelectsUnlessTheListScrolled)
{
    struct Case { int scrollBy; bool selects; };

    // A scroll of 0 or 1 pixel between press and release still selects; a scroll of 2 pixels turns
    // the press into a scroll.
    for (const auto& c : { Case { 0, true }, Case { 1, true }, Case { 2, false } })
    {
        SCOPED_TRACE (c.scrollBy);
        Column column (20);
        auto& row = *column.list.getItem (3);
        const auto centre = row.getLocalBounds().toFloat().getCentre();

        row.mouseDown (mouseAt (row, centre));
        // Moving the viewport between mouseDown and mouseUp simulates a drag-scroll while the
        // pointer stays at the same point on the row.
        column.scroller.setViewPosition (0, c.scrollBy);
        row.mouseUp (mouseAt (row, centre));

        if (c.selects)
        {
            ASSERT_EQ (column.recorder.selected.size(), 1u);
            EXPECT_EQ (column.recorder.selected[0], std::make_pair (1, 13));
            EXPECT_TRUE (row.selected);
        }
        else
        {
            EXPECT_TRUE (column.recorder.selected.empty());
            EXPECT_FALSE (row.selected);
        }
    }
}

TEST (PresetLists, ATapOnTheHighlightedRowOrAReleaseOutsideReportsNothing)
{
    Column column (5);
    auto& row = *column.list.getItem (2);

    // The press is inside the 24-pixel row, but the release at y 30 is below it, so nothing may be
    // reported.
    click (row, { 20.0f, 12.0f }, { 20.0f, 30.0f });
    EXPECT_TRUE (column.recorder.selected.empty());

    click (row);
    EXPECT_EQ (column.recorder.selected.size(), 1u);
    click (row);
    EXPECT_EQ (column.recorder.selected.size(), 1u);

    // Tapping another row moves the highlight.
    click (*column.list.getItem (0));
    EXPECT_FALSE (row.selected);
    EXPECT_TRUE (column.list.getItem (0)->selected);
}

TEST (PresetLists, TheWasteBinReportsARemovalOnly)
{
    Column column (5);
    auto& row = *column.list.getItem (1);
    ASSERT_TRUE (row.trashButton.isVisible());
    // The bin sits at the row's right edge, 20 pixels wide and as tall as the 24-pixel row.
    EXPECT_EQ (row.trashButton.getBounds(), juce::Rectangle<int> (row.getWidth() - 20, 0, 20, 24));
    EXPECT_FALSE (column.list.getItem (0)->trashButton.isVisible());

    click (row.trashButton);
    EXPECT_EQ (column.recorder.removed, (std::vector<std::pair<int, int>> { { 1, 11 } }));
    EXPECT_TRUE (column.recorder.selected.empty());
    EXPECT_FALSE (row.selected);
    EXPECT_EQ (column.list.getNumItems(), 5);
}

TEST (PresetLists, AnEmptyListSaysSoAtItsFontHeight)
{
    Recorder recorder;
    PMList list (&recorder, 0);
    list.setSize (140, 100);
    // An empty list draws its message at 14 pixels. Once an item is added, the font drops to 13,
    // and it stays at 13 after all items are removed.
    EXPECT_EQ (list.font.getHeight(), 14.0f);

    auto hasEmptyText = [&list]
    {
        const auto img = list.createComponentSnapshot (list.getLocalBounds(), true, 1.0f);
        int marked = 0;

        for (int y = 0; y < img.getHeight(); ++y)
            for (int x = 0; x < img.getWidth(); ++x)
                if (img.getPixelAt (x, y).getAlpha() > 0)
                    ++marked;

        // More than 20 painted pixels in the snapshot counts as the empty-list text being drawn.
        // The list with one row must stay at or below that.
        return marked > 20;
    };

    EXPECT_TRUE (hasEmptyText());

    list.addItem ("one", 0, false, false);
    EXPECT_EQ (list.font.getHeight(), 13.0f);
    EXPECT_FALSE (hasEmptyText());

    list.removeAllItems();
    EXPECT_EQ (list.font.getHeight(), 13.0f);
    EXPECT_TRUE (hasEmptyText());
}

TEST (PresetLists, ShortListsFillTheScrollerLongOnesScroll)
{
    struct Case { int rows; int listHeight; bool scrollBar; };

    // Three rows need only 72 pixels, yet the list is stretched to 195 and no scrollbar shows.
    // Twenty rows need 20 * 24 = 480 pixels, more than the 200-pixel scroller, so the list
    // scrolls. The list is 142 wide in both cases.
    for (const auto& c : { Case { 3, 195, false }, Case { 20, 480, true } })
    {
        SCOPED_TRACE (c.rows);
        Column column (c.rows);
        EXPECT_EQ (column.list.getBounds(), juce::Rectangle<int> (0, 0, 142, c.listHeight));
        EXPECT_EQ (column.scroller.getVerticalScrollBar().isVisible(), c.scrollBar);
        EXPECT_EQ (column.list.getItem (c.rows - 1)->getBounds(), juce::Rectangle<int> (0, 24 * (c.rows - 1), 142, 24));

        // Every resize of the scroller goes back to the top.
        column.scroller.setViewPosition (0, 100);
        column.scroller.setSize (150, 210);
        EXPECT_EQ (column.scroller.getViewPositionY(), 0);
    }
}

TEST (PresetLists, TheScreenKeepsTheScrollOfTheSameCategoryAndResetsItForAnother)
{
    TempCatalogue catalogue;
    catalogue.buildStandardTree();

    for (int i = 0; i < 30; ++i)
        writePreset (catalogue.user ("more" + juce::String (i).paddedLeft ('0', 2) + ".tizzopreset"), "m");

    Screen s (catalogue);
    auto& v = s.view();
    // Selecting preset 0 of category 4 and telling the controller that the host changed it puts
    // category 4 on screen. The 30 extra presets make the preset list long enough to scroll to
    // 100.
    ASSERT_TRUE (s.model->setSelectedPreset (4, 0));
    s.controller->presetWasChangedByHost();

    v.presetScroller.setViewPosition (0, 100);
    click (*v.categoryList.getItem (4));   // already shown: ignored by the row
    // Asking again for the category already shown keeps the scroll at 100.
    v.updateCategory (4);
    EXPECT_EQ (v.presetScroller.getViewPositionY(), 100);

    click (*v.categoryList.getItem (0));
    EXPECT_EQ (v.getSelectedCategory(), 0);
    EXPECT_EQ (v.presetScroller.getViewPositionY(), 0);
}
