// The drop-down selector against an owner that is nothing but its delegate interface: opening over
// a host, hit-testing rows in one or two columns, choosing, closing, painting, and indices that
// must never leave their tables.
#include "ImageHelpers.h"
#include "WidgetEvents.h"
#include "support/SharedFonts.h"
#include "widgets/ListSelector.h"

#include <gtest/gtest.h>

using namespace WidgetEvents;

namespace
{
    const char* roomTitles[] { "Natural Room", "Bright Room", "Natural Booth", "Small Booth" };
    const char* reverbTitles[] { "Small", "Medium", "Large", "Bright Small", "Bright Medium", "Bright Large",
                                 "Dark Small", "Dark Medium", "Dark Large" };
    const char* instrumentTitles[] { "Egg", "Shaker", "Caxixi", "Tambourine", "Single Shot", "Ghungroos",
                                     "Calabash", "Seeds" };
    const char* instrumentIcons[] { "icon_egg", "icon_shaker", "icon_caxixi", "icon_tambourine", "icon_oneshot",
                                    "icon_ghungroos", "icon_calabash", "icon_seeds" };

    struct Owner : ZQList::Delegate
    {
        std::vector<std::pair<int, int>> changes;
        juce::Rectangle<float> bounds { 705.0f, 225.0f, 145.0f, 145.0f };
        ZQList* closeOnChoice = nullptr;

        void listItemChanged (int listId, int index) override
        {
            changes.emplace_back (listId, index);
            if (closeOnChoice != nullptr)
                closeOnChoice->closePopup();
        }
        juce::Rectangle<float> getListBounds (int) override { return bounds; }
    };

    struct Bench
    {
        juce::Component host;
        Owner owner;
        ZQList list;

        Bench (const char** items, int count, int index, juce::Rectangle<float> bounds, bool images = false)
        {
            host.setBounds (0, 0, 1024, 488);
            host.setVisible (true);
            owner.bounds = bounds;
            list.init (&owner, &host, 1, items, count, index, images);
            if (images)
            {
                list.setButtonImages (instrumentIcons, 8);
                list.setListImages (instrumentIcons, 8);
            }
            host.addAndMakeVisible (list.revealButton);
            list.revealButton.setBounds (10, 10, 120, 25);
        }

        void open() { list.revealButtonClicked (&list.revealButton); }

        // `clicks` is the count the framework gave the press: 2 for the second press of a
        // double-click.
        void click (float x, float y, int clicks = 1) { press (x, y, clicks); release (x, y, clicks); }
        void press (float x, float y, int clicks = 1) { list.mouseDown (at (list, x, y, left(), clicks)); }
        void release (float x, float y, int clicks = 1) { list.mouseUp (at (list, x, y, {}, clicks)); }
        void pressThePlate (int clicks) { list.backgroundPlate.mouseDown (at (list.backgroundPlate, 5, 5, left(), clicks)); }
    };
}

TEST (ZQList, OpensOverTheHostAtTheOwnersRectangleAndClosesOnThePlate)
{
    Bench b (roomTitles, 4, 0, { 705.4f, 224.6f, 145.5f, 145.0f });
    EXPECT_EQ (b.list.backgroundPlate.getParentComponent(), nullptr);

    juce::Component later;
    b.host.addAndMakeVisible (later);
    b.open();
    EXPECT_TRUE (b.list.isOpen);
    EXPECT_EQ (b.list.backgroundPlate.getParentComponent(), &b.host);
    EXPECT_EQ (b.host.getIndexOfChildComponent (&b.list.backgroundPlate), b.host.getNumChildComponents() - 1);
    EXPECT_EQ (b.list.backgroundPlate.getBounds(), juce::Rectangle<int> (0, 0, 1024, 488));
    EXPECT_EQ (b.list.getParentComponent(), &b.list.backgroundPlate);
    EXPECT_EQ (b.list.getBounds(), juce::Rectangle<int> (705, 225, 146, 145));

    // A press on the plate outside the panel closes without choosing.
    b.list.backgroundPlate.mouseDown (at (b.list.backgroundPlate, 5, 5, left()));
    EXPECT_FALSE (b.list.isOpen);
    EXPECT_EQ (b.list.backgroundPlate.getParentComponent(), nullptr);
    EXPECT_TRUE (b.owner.changes.empty());

    // The drop-down button toggles.
    b.list.revealButton.mouseUp (at (b.list.revealButton, 5, 5));
    EXPECT_TRUE (b.list.isOpen);
    b.list.revealButton.mouseUp (at (b.list.revealButton, 5, 5));
    EXPECT_FALSE (b.list.isOpen);
    b.list.revealButton.mouseUp (at (b.list.revealButton, 5, 5));
    EXPECT_TRUE (b.list.isOpen);
}

TEST (ZQList, RowsUnderPoints)
{
    struct Row
    {
        const char* name;
        const char** items;
        int count;
        bool twoColumns;
        juce::Rectangle<float> panel;
        juce::Point<float> p;
        int expected;
    };

    const juce::Rectangle<float> room { 705, 225, 145, 145 };
    const juce::Rectangle<float> instrument { 55, 198, 230, 155 };
    const juce::Rectangle<float> flat { 705, 225, 145, 34 };

    const Row rows[] {
        { "room row 0 starts at 17",     roomTitles, 4, false, room, { 70, 17 }, 0 },
        { "room row 1 starts at 44",     roomTitles, 4, false, room, { 70, 44.75f }, 1 },
        { "room row 0 ends before 44.75", roomTitles, 4, false, room, { 70, 44.5f }, 0 },
        { "room row 2 starts at 72",     roomTitles, 4, false, room, { 70, 72.5f }, 2 },
        { "room row 3 starts at 100",    roomTitles, 4, false, room, { 70, 100.25f }, 3 },
        { "5 px above the first row",    roomTitles, 4, false, room, { 70, 12 }, 0 },
        { "more than a row above",       roomTitles, 4, false, room, { 70, -11.0f }, -1 },
        { "below the last row",          roomTitles, 4, false, room, { 70, 128.1f }, -1 },
        { "instrument (150, 80)",        instrumentTitles, 8, true, instrument, { 150, 80 }, 5 },
        { "instrument left column",      instrumentTitles, 8, true, instrument, { 115, 80 }, 4 },
        { "instrument first row",        instrumentTitles, 8, true, instrument, { 30, 20 }, 0 },
        { "instrument last row, right",  instrumentTitles, 8, true, instrument, { 200, 135 }, 7 },
        { "instrument below the rows",   instrumentTitles, 8, true, instrument, { 200, 139 }, -1 },
        { "panel 34 high: top",          roomTitles, 4, false, flat, { 70, 0 }, -1 },
        { "panel 34 high: middle",       roomTitles, 4, false, flat, { 70, 17 }, -1 },
        { "panel 34 high: bottom",       roomTitles, 4, false, flat, { 70, 33 }, -1 },
        { "panel 34 high, two columns",  instrumentTitles, 8, true, flat, { 120, 17 }, -1 },
    };

    for (const auto& row : rows)
    {
        Bench b (row.items, row.count, 0, row.panel, row.twoColumns);
        b.open();
        EXPECT_EQ (b.list.rowAt (row.p), row.expected) << row.name;

        // A full click on it chooses exactly that row (row 0 is selected, so it reports nothing).
        b.click (row.p.x, row.p.y);
        const bool reports = row.expected > 0;
        ASSERT_EQ (b.owner.changes.size(), reports ? 1u : 0u) << row.name;
        if (reports)
        {
            EXPECT_EQ (b.owner.changes.front(), std::make_pair (1, row.expected)) << row.name;
        }
    }
}

TEST (ZQList, ReleaseOnTheSelectedRowClosesWithoutAReport)
{
    Bench b (reverbTitles, 9, 0, { 705, 75, 145, 210 });
    b.list.setItemIndex (2);
    EXPECT_EQ (b.list.revealButton.title, "Large");
    EXPECT_TRUE (b.owner.changes.empty());

    b.open();
    const auto rowY = 17.0f + 2.5f * (176.0f / 9.0f);
    b.click (60, rowY);
    EXPECT_TRUE (b.owner.changes.empty());
    EXPECT_FALSE (b.list.isOpen);
    EXPECT_EQ (b.list.selectedIndex, 2);
}

TEST (ZQList, ChoiceReportsAndLeavesClosingToTheOwner)
{
    Bench b (roomTitles, 4, 0, { 705, 225, 145, 145 });
    b.open();
    b.click (60, 50);
    EXPECT_EQ (b.owner.changes, (std::vector<std::pair<int, int>> { { 1, 1 } }));
    EXPECT_TRUE (b.list.isOpen);
    EXPECT_EQ (b.list.selectedIndex, 1);
    EXPECT_EQ (b.list.revealButton.title, "Bright Room");

    b.owner.closeOnChoice = &b.list;
    b.click (60, 80);
    EXPECT_FALSE (b.list.isOpen);
    EXPECT_EQ (b.list.revealButton.title, "Natural Booth");
}

TEST (ZQList, TheRestOfTheClickThatOpenedItDoesNothing)
{
    // The second press of a double-click on the face (and the third of a triple-click) lands on
    // the panel over it, or beside it on the plate: the popup neither chooses nor closes. A single
    // click chooses (a row) or closes (the plate), however soon after the opening it comes. The
    // presses are told by the click counts the framework gives them, in order.
    struct Case { const char* name; std::vector<int> clicks; bool acts; };
    const Case cases[] = {
        { "the second click", { 2 }, false },
        { "the second and third clicks", { 2, 3 }, false },
        { "a single click", { 1 }, true },
        { "a single click after the rest of the double-click", { 2, 1 }, true },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        Bench b (roomTitles, 4, 0, { 705, 225, 145, 145 });
        b.open();
        for (const int clicks : c.clicks)
            b.click (60, 50, clicks);
        EXPECT_EQ (b.owner.changes.size(), c.acts ? 1u : 0u);
        EXPECT_EQ (b.list.selectedIndex, c.acts ? 1 : 0);

        b.list.closePopup();
        b.open();
        for (const int clicks : c.clicks)
            b.pressThePlate (clicks);
        EXPECT_EQ (b.list.isOpen, ! c.acts);
    }
}

TEST (ZQList, ADoubleClickInThePopupIsTheUsers)
{
    // After a single click in the popup, a further click is a double-click made in it: the second
    // press on the row just chosen (now the selected one) closes the popup.
    Bench b (roomTitles, 4, 0, { 705, 225, 145, 145 });
    b.open();
    b.click (60, 50);
    ASSERT_EQ (b.owner.changes.size(), 1u);
    ASSERT_TRUE (b.list.isOpen);
    b.click (60, 50, 2);
    EXPECT_FALSE (b.list.isOpen);
    EXPECT_EQ (b.owner.changes.size(), 1u);
}

TEST (ZQList, APressHeldWhileThePopupClosesChoosesNothingOnItsRelease)
{
    // The window closes its popups when it is resized, maybe between a press and its release.
    Bench b (roomTitles, 4, 0, { 705, 225, 145, 145 });
    b.open();
    b.press (60, 50);
    b.list.closePopup();
    b.release (60, 50);
    EXPECT_TRUE (b.owner.changes.empty());
    EXPECT_EQ (b.list.selectedIndex, 0);
}

TEST (ZQList, PressOnOneRowReleasedOnAnotherChoosesNothing)
{
    Bench b (roomTitles, 4, 0, { 705, 225, 145, 145 });
    b.open();
    b.press (60, 50);
    EXPECT_EQ (b.list.pressedIndex, 1);
    b.release (60, 80);
    EXPECT_EQ (b.list.pressedIndex, -1);
    EXPECT_TRUE (b.owner.changes.empty());
    EXPECT_TRUE (b.list.isOpen);
    EXPECT_EQ (b.list.selectedIndex, 0);

    // A release off the rows also clears the press.
    b.press (60, 50);
    b.release (60, 140);
    EXPECT_EQ (b.list.pressedIndex, -1);
    EXPECT_TRUE (b.owner.changes.empty());
}

TEST (ZQList, ImageListsShowTheSelectedIconAndStepButtonsFollowTheEnds)
{
    Bench b (instrumentTitles, 8, 3, { 55, 198, 230, 155 }, true);
    EXPECT_TRUE (b.list.hasButtonImages);
    EXPECT_TRUE (b.list.twoColumnIcons);
    EXPECT_TRUE (b.list.revealButton.iconLeft);
    EXPECT_EQ (b.list.revealButton.title, "Tambourine");
    EXPECT_EQ (b.list.revealButton.image, &b.list.buttonImages[3]);

    b.list.setItemIndex (0);
    EXPECT_FALSE (b.list.canUsePrevButton());
    EXPECT_TRUE (b.list.canUseNextButton());
    EXPECT_FALSE (b.list.revealButton.leftButton.active);
    b.list.setItemIndex (7);
    EXPECT_TRUE (b.list.canUsePrevButton());
    EXPECT_FALSE (b.list.canUseNextButton());
    EXPECT_FALSE (b.list.revealButton.rightButton.active);

    b.list.prevItemClicked();
    EXPECT_EQ (b.owner.changes, (std::vector<std::pair<int, int>> { { 1, 6 } }));
    EXPECT_EQ (b.list.revealButton.title, "Calabash");
    EXPECT_EQ (b.list.revealButton.image, nullptr);
    b.list.nextItemClicked();
    b.list.nextItemClicked(); // at the end: nothing
    EXPECT_EQ (b.owner.changes, (std::vector<std::pair<int, int>> { { 1, 6 }, { 1, 7 } }));
}

TEST (ZQList, OutOfRangeIndicesSelectNothingAndReadNothingOutside)
{
    struct Row
    {
        const char* name;
        const char** items;
        int count;
        bool images;
        int index;
    };

    // Titles kept in heap blocks of exactly their size, so that a read past them is caught by
    // AddressSanitizer.
    const Row rows[] {
        { "negative",                 roomTitles, 4, false, -1 },
        { "one past the end",         roomTitles, 4, false, 4 },
        { "far past the end",         roomTitles, 4, false, 1000000 },
        { "most negative",            roomTitles, 4, false, std::numeric_limits<int>::min() },
        { "image list, past the end", instrumentTitles, 8, true, 8 },
        { "image list, negative",     instrumentTitles, 8, true, -3 },
    };

    for (const auto& row : rows)
    {
        std::vector<const char*> exact (row.items, row.items + row.count);
        Bench b (exact.data(), row.count, row.index, { 55, 198, 230, 155 }, row.images);
        EXPECT_EQ (b.list.selectedIndex, -1) << row.name;
        EXPECT_EQ (b.list.revealButton.image, nullptr) << row.name;

        b.list.setItemIndex (1);
        EXPECT_EQ (b.list.selectedIndex, 1) << row.name;
        b.list.setItemIndex (row.index);
        EXPECT_EQ (b.list.selectedIndex, -1) << row.name;
        EXPECT_EQ (b.list.revealButton.title, "") << row.name;

        // Paint, step and choose with nothing selected: no read outside, and a choice still works.
        b.open();
        (void) b.list.createComponentSnapshot (b.list.getLocalBounds(), true, 1.0f);
        b.list.prevItemClicked();
        b.list.nextItemClicked();
        EXPECT_TRUE (b.owner.changes.empty()) << row.name;
        b.click (60, 20);
        EXPECT_EQ (b.list.selectedIndex, 0) << row.name;
    }
}

TEST (ZQList, ImageListsStopAtSixteen)
{
    // Twenty titles and twenty picture names: only sixteen pictures are loaded, and an image list
    // selects nothing at 16 and above.
    std::vector<std::string> names;
    for (int i = 0; i < 20; ++i)
        names.push_back ("Item " + std::to_string (i));
    std::vector<const char*> titles;
    for (auto& n : names)
        titles.push_back (n.c_str());

    juce::Component host;
    host.setBounds (0, 0, 400, 400);
    Owner owner;
    owner.bounds = { 0, 0, 230, 400 };
    ZQList list;
    list.init (&owner, &host, 0, titles.data(), 20, 17, false);
    EXPECT_EQ (list.selectedIndex, 17); // titles only: no limit of its own

    list.setListImages (titles.data(), 20);
    EXPECT_EQ (list.selectedIndex, -1);
    list.setItemIndex (15);
    EXPECT_EQ (list.selectedIndex, 15);
    list.setItemIndex (16);
    EXPECT_EQ (list.selectedIndex, -1);

    list.setButtonImages (titles.data(), 20);
    list.setItemIndex (15);
    EXPECT_EQ (list.revealButton.image, &list.buttonImages[15]);

    list.revealButtonClicked (&list.revealButton);
    (void) list.createComponentSnapshot (list.getLocalBounds(), true, 1.0f);

    // A row past the picture tables is shown but cannot be chosen.
    const auto rowHeight = (400.0f - 34.0f) / 10.0f;
    list.mouseDown (at (list, 50, 17 + 8.5f * rowHeight, left()));
    list.mouseUp (at (list, 50, 17 + 8.5f * rowHeight));
    EXPECT_TRUE (owner.changes.empty());
    EXPECT_EQ (list.selectedIndex, 15);
}

TEST (ZQList, DestroyedWhileOpenLeavesTheHostClean)
{
    juce::Component host;
    host.setBounds (0, 0, 400, 300);
    Owner owner;
    {
        ZQList list;
        list.init (&owner, &host, 0, roomTitles, 4, 0, false);
        list.revealButtonClicked (&list.revealButton);
        EXPECT_EQ (host.getNumChildComponents(), 1);
    }
    EXPECT_EQ (host.getNumChildComponents(), 0);
}

TEST (ZQList, PaintsFrameBackgroundAndHighlights)
{
    ZQGraphics::setDisplayScaleOverride (1.0);
    const TestSupport::SharedFonts fonts;
    {
        Bench b (roomTitles, 4, 1, { 0, 0, 145, 145 });
        juce::Image shadow (juce::Image::ARGB, 10, 10, true);
        shadow.clear (shadow.getBounds(), juce::Colour (0x40000000));
        b.list.shadowImages.fill (shadow);
        b.open();
        b.press (60, 20); // row 0 pressed, row 1 selected

        const auto shot = b.list.createComponentSnapshot (b.list.getLocalBounds(), true, 1.0f);
        EXPECT_EQ (shot.getPixelAt (2, 2).getARGB(), 0x40000000u);       // NW cell
        EXPECT_EQ (shot.getPixelAt (140, 70).getARGB(), 0x40000000u);    // E cell
        EXPECT_EQ (shot.getPixelAt (14, 70), juce::Colour (0xfff0ebe6)); // background, left of rows
        // Highlights: white at 0xcc over the background, from x 20 to w - 20.
        const auto highlight = juce::Colour (0xfff0ebe6).overlaidWith (juce::Colour (0xccffffff));
        auto near = [] (juce::Colour a, juce::Colour e)
        {
            return std::abs (a.getRed() - e.getRed()) <= 2 && std::abs (a.getGreen() - e.getGreen()) <= 2
                && std::abs (a.getBlue() - e.getBlue()) <= 2 && a.getAlpha() == e.getAlpha();
        };
        EXPECT_TRUE (near (shot.getPixelAt (23, 20), highlight));   // pressed row 0
        EXPECT_TRUE (near (shot.getPixelAt (123, 50), highlight));  // selected row 1, right of its text
        EXPECT_EQ (shot.getPixelAt (123, 80), juce::Colour (0xfff0ebe6)); // row 2: plain
        EXPECT_EQ (shot.getPixelAt (126, 50), juce::Colour (0xfff0ebe6));

        // Some dark title ink inside row 1.
        int ink = 0;
        for (int y = 44; y < 72; ++y)
            for (int x = 25; x < 105; ++x)
                ink += shot.getPixelAt (x, y).getBrightness() < 0.3f ? 1 : 0;
        EXPECT_GT (ink, 20);
    }
    ZQGraphics::setDisplayScaleOverride (0.0);
}

TEST (ZQList, TwoColumnRowsDrawTheirIcons)
{
    ZQGraphics::setDisplayScaleOverride (1.0);
    {
        Bench b (instrumentTitles, 8, 0, { 0, 0, 230, 155 }, true);
        juce::Image icon (juce::Image::ARGB, 24, 24, true);
        icon.clear (icon.getBounds(), juce::Colours::red);
        b.list.listImages.fill (icon);
        b.open();

        const auto shot = b.list.createComponentSnapshot (b.list.getLocalBounds(), true, 1.0f);
        // Item 5: column 1 at x trunc(95 + 20) = 115, row 2 at y trunc(2 x 30.25 + 17) = 77; icon at y + 4.
        EXPECT_EQ (shot.getPixelAt (115, 81), juce::Colours::red);
        EXPECT_EQ (shot.getPixelAt (138, 104), juce::Colours::red);
        EXPECT_NE (shot.getPixelAt (139, 90), juce::Colours::red);
    }
    ZQGraphics::setDisplayScaleOverride (0.0);
}
