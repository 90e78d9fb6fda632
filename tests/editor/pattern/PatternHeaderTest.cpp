// The pattern editor toolbar: its layout and popup rectangles in the desktop and the compact design,
// and what each control's user action tells the window.
#include "pattern/PatternHeader.h"
#include "PatternTestSupport.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

using namespace PatternTest;

namespace
{
// Records each delegate call as a short string, in order, so a test can compare the whole call
// list.
struct Recorder : SEQHeader::Delegate
{
    std::vector<std::string> calls;
    void note (std::string s) { calls.push_back (std::move (s)); }
    static std::string b (bool on) { return on ? "on" : "off"; }

    void instrumentChange (int i) override { note ("instrument " + std::to_string (i)); }
    void snapChange (int i) override { note ("snap " + std::to_string (i)); }
    void lengthChange (int n) override { note ("length " + std::to_string (n)); }
    void editModeChange (int m) override { note ("mode " + std::to_string (m)); }
    void editModeAltChange (int m) override { note ("alt " + std::to_string (m)); }
    void dragModeHorizChanged (bool on) override { note ("horiz " + b (on)); }
    void dragModeVertChanged (bool on) override { note ("vert " + b (on)); }
    void snapModeChanged (bool on) override { note ("magnet " + b (on)); }
    void closeButtonClick() override { note ("close"); }
    void categoryAndPresetChange (int c, int i) override { note ("factory " + std::to_string (c) + " " + std::to_string (i)); }
    void loadSlot() override { note ("load"); }
    void saveSlot() override { note ("save"); }
    void newDocument() override { note ("new"); }
};

// A header set up on a slot page of the given size. slotPage and recorder are declared before
// header, so both outlive it.
struct Toolbar
{
    juce::Component slotPage;
    Recorder recorder;
    SEQHeader header;

    Toolbar (int pageW, int pageH, int headerW)
    {
        slotPage.setSize (pageW, pageH);
        header.setUp (&slotPage, &recorder);
        // The header is 48 px tall at the given width.
        header.setBounds (0, 0, headerW, 48);
    }

    // A press and a release at the same point, with the left button by default; the one-argument
    // form clicks the component's centre.
    static void click (juce::Component& c, juce::Point<float> p, juce::ModifierKeys mods = left())
    {
        c.mouseDown (mouse (c, p, mods, p));
        c.mouseUp (mouse (c, p, mods, p));
    }
    static void click (juce::Component& c) { click (c, c.getLocalBounds().toFloat().getCentre()); }

    // Opens the snap popup, then scans its height one pixel at a time at x 20 for the first y
    // whose hit test gives row, and clicks there. The test fails if no y gives that row.
    void chooseSnap (int row)
    {
        click (header.snapList.revealButton, { 10, 10 });
        ASSERT_TRUE (header.snapList.isOpen);
        auto& list = header.snapList;
        for (float y = 0; y < (float) list.getHeight(); y += 1.0f)
            if (list.rowAt ({ 20.0f, y }) == row)
            {
                click (list, { 20.0f, y });
                return;
            }
        FAIL() << "no row " << row;
    }
};

juce::Rectangle<int> rect (int x, int y, int w, int h) { return { x, y, w, h }; }
} // namespace

// Checks each control's rectangle in the desktop design (1024 px wide on a 488 px page) and in the
// compact one (743 px on 335). The tabs and the patterns button stay put, while the controls from
// the snap list rightwards move left by 135 or 136 px.
TEST (PatternHeader, LayoutDesktopAndCompact)
{
    struct Case
    {
        const char* what;
        std::function<juce::Component& (SEQHeader&)> control;
        juce::Rectangle<int> desktop, compact;
    };
    const Case cases[] = {
        { "tabs", [] (SEQHeader& h) -> juce::Component& { return h.tabs; }, rect (0, 0, 288, 48), rect (0, 0, 288, 48) },
        { "patterns button", [] (SEQHeader& h) -> juce::Component& { return h.patternsButton; }, rect (320, 12, 74, 24), rect (320, 12, 74, 24) },
        { "snap list face", [] (SEQHeader& h) -> juce::Component& { return h.snapList.revealButton; }, rect (591, 14, 64, 48), rect (455, 14, 64, 48) },
        { "leftright switch", [] (SEQHeader& h) -> juce::Component& { return h.leftRightSwitch; }, rect (666, 12, 24, 24), rect (531, 12, 24, 24) },
        { "magnet switch", [] (SEQHeader& h) -> juce::Component& { return h.magnetSwitch; }, rect (690, 12, 24, 24), rect (555, 12, 24, 24) },
        { "updown switch", [] (SEQHeader& h) -> juce::Component& { return h.upDownSwitch; }, rect (714, 12, 24, 24), rect (579, 12, 24, 24) },
        { "length stepper", [] (SEQHeader& h) -> juce::Component& { return h.lengthStepper; }, rect (811, 8, 70, 32), rect (675, 8, 70, 32) },
    };

    Toolbar desktop (1024, 488, 1024);
    Toolbar compact (1024, 335, 743);
    for (const auto& c : cases)
    {
        EXPECT_EQ (c.control (desktop.header).getBounds(), c.desktop) << c.what;
        EXPECT_EQ (c.control (compact.header).getBounds(), c.compact) << c.what;
    }

    // The close button is shown only in the desktop design.
    EXPECT_EQ (desktop.header.closeButton.getBounds(), rect (990, 12, 24, 24));
    EXPECT_TRUE (desktop.header.closeButton.isVisible());
    EXPECT_FALSE (compact.header.closeButton.isVisible());

    // Children bottom to top, as the artwork expects them.
    auto& h = desktop.header;
    // Child index is z-order: index 0 is drawn first, at the bottom.
    const juce::Component* order[] = { &h.snapList.revealButton, &h.lengthStepper, &h.leftRightSwitch, &h.upDownSwitch,
                                        &h.magnetSwitch, &h.closeButton, &h.patternsButton, &h.tabs };
    ASSERT_EQ (h.getNumChildComponents(), 8);
    for (int i = 0; i < 8; ++i)
        EXPECT_EQ (h.getChildComponent (i), order[i]) << i;
}

// The snap panel's rectangle in slot-page coordinates. A larger page shifts it by half the
// surplus: (1100 - 1024) / 2 = 38 across and (600 - 488) / 2 = 56 down.
TEST (PatternHeader, SnapPopupRectangles)
{
    struct Case { const char* what; int w, h, headerW; juce::Rectangle<int> panel; };
    const Case cases[] = {
        { "desktop at the default size", 1024, 488, 1024, rect (586, 35, 76, 160) },
        { "compact", 1024, 335, 743, rect (454, 35, 76, 160) },
        { "a larger editor centres the artwork", 1100, 600, 1024, rect (38 + 586, 56 + 35, 76, 160) },
    };
    for (const auto& c : cases)
    {
        Toolbar t (c.w, c.h, c.headerW);
        EXPECT_EQ (t.header.getListBounds (SEQHeader::snapListId).toNearestInt(), c.panel) << c.what;
        // List id 2 has no panel, so its bounds are empty.
        EXPECT_TRUE (t.header.getListBounds (2).isEmpty()) << c.what;

        Toolbar::click (t.header.snapList.revealButton, { 10, 10 });
        EXPECT_TRUE (t.header.snapList.isOpen) << c.what;
        EXPECT_EQ (t.header.snapList.getBounds(), c.panel) << c.what;
        // Once open, the list sits inside a component that is a child of the slot page, not of the
        // header.
        EXPECT_EQ (t.header.snapList.getParentComponent()->getParentComponent(), &t.slotPage) << c.what;
    }
}

// Each control, acted on once on a fresh toolbar, must give exactly the listed calls. The
// expectations show the starting state: snap 3 selected, length 4, and both drag switches and the
// magnet on.
TEST (PatternHeader, EachControlTellsTheWindowOnce)
{
    struct Row
    {
        const char* what;
        std::function<void (Toolbar&)> act;
        std::vector<std::string> calls;
    };
    const std::vector<Row> rows = {
        { "a tab", [] (Toolbar& t) { Toolbar::click (t.header.tabs.modeTabs[3]); }, { "mode 3" } },
        { "an alternate-mode click on a tab",
          [] (Toolbar& t) { Toolbar::click (t.header.tabs.modeTabs[2], { 5, 5 }, alternateModeKey().withFlags (juce::ModifierKeys::leftButtonModifier)); },
          { "alt 2" } },
        { "a snap item, and the popup closes", [] (Toolbar& t) { t.chooseSnap (5); EXPECT_FALSE (t.header.snapList.isOpen); }, { "snap 5" } },
        { "the selected snap item closes without a call", [] (Toolbar& t) { t.chooseSnap (3); EXPECT_FALSE (t.header.snapList.isOpen); }, {} },
        { "the stepper's right arrow from 4", [] (Toolbar& t) { Toolbar::click (t.header.lengthStepper.rightButton); }, { "length 5" } },
        { "the stepper's left arrow from 4", [] (Toolbar& t) { Toolbar::click (t.header.lengthStepper.leftButton); }, { "length 3" } },
        { "the leftright switch", [] (Toolbar& t) { Toolbar::click (t.header.leftRightSwitch); }, { "horiz off" } },
        { "the updown switch", [] (Toolbar& t) { Toolbar::click (t.header.upDownSwitch); }, { "vert off" } },
        { "the magnet switch, twice", [] (Toolbar& t) { Toolbar::click (t.header.magnetSwitch); Toolbar::click (t.header.magnetSwitch); },
          { "magnet off", "magnet on" } },
        { "the close button", [] (Toolbar& t) { Toolbar::click (t.header.closeButton); }, { "close" } },
        { "an unknown list id", [] (Toolbar& t) { t.header.listItemChanged (7, 2); }, {} },
        { "an unknown button", [] (Toolbar& t) { juce::Component other; t.header.btnClicked (&other); }, {} },
    };
    for (const auto& row : rows)
    {
        Toolbar t (1024, 488, 1024);
        row.act (t);
        EXPECT_EQ (t.recorder.calls, row.calls) << row.what;
    }
}

// The factory popup has no parent until the patterns button is clicked. Opening it adds it as the
// slot page's last, topmost child and makes it fill the page. In the compact design the title
// button moves 50 px right once the popup is open.
TEST (PatternHeader, FactoryPopupOpensOverTheSlotPage)
{
    struct Case { const char* what; int pageH, headerW; juce::Rectangle<int> layoutAnchor, openAnchor; };
    const Case cases[] = {
        { "desktop", 488, 1024, rect (90, -28, 1024, 48), rect (90, -28, 1024, 48) },
        { "compact", 335, 743, rect (90, -28, 743, 48), rect (140, -28, 743, 48) },
    };
    for (const auto& c : cases)
    {
        Toolbar t (1024, c.pageH, c.headerW);
        auto& popup = t.header.popup;
        EXPECT_EQ (popup.getParentComponent(), nullptr) << c.what;
        EXPECT_EQ (popup.titleButton.getBounds(), c.layoutAnchor) << c.what;
        EXPECT_TRUE (popup.showNew) << c.what;
        EXPECT_TRUE (popup.twoColumnMode) << c.what;

        // Anywhere on the 74-pixel button opens it, the 50 pixels right of the icon included.
        Toolbar::click (t.header.patternsButton, { 60.0f, 12.0f });
        EXPECT_EQ (popup.getParentComponent(), &t.slotPage) << c.what;
        EXPECT_EQ (t.slotPage.getChildComponent (t.slotPage.getNumChildComponents() - 1), &popup) << c.what;
        EXPECT_EQ (popup.getBounds(), t.slotPage.getLocalBounds()) << c.what;
        EXPECT_EQ (popup.titleButton.getBounds(), c.openAnchor) << c.what;
        EXPECT_TRUE (t.recorder.calls.empty()) << c.what;
    }
}

// For each row, opens the popup on a fresh toolbar, then drives its callbacks directly.
TEST (PatternHeader, FactoryPopupActionsReachTheWindow)
{
    struct Row { const char* what; std::function<void (ZQPopupFactoryList&)> act; std::vector<std::string> calls; bool staysOpen; };
    const std::vector<Row> rows = {
        { "a title chosen: told, popup stays open",
          [] (ZQPopupFactoryList& p) { p.modulePresetChange (ZQPopupFactoryList::categoryListId, 2); p.modulePresetChange (ZQPopupFactoryList::titleListId, 5); },
          { "factory 2 5" }, true },
        { "Load closes, then asks", [] (ZQPopupFactoryList& p) { p.presetListLoadButtonClicked (0); }, { "load" }, false },
        { "Save closes, then asks", [] (ZQPopupFactoryList& p) { p.presetListSaveButtonClicked (0); }, { "save" }, false },
        { "New closes, then asks", [] (ZQPopupFactoryList& p) { p.presetListNewButtonClicked (0); }, { "new" }, false },
        { "the title button tells nothing", [] (ZQPopupFactoryList& p) { p.presetButtonClick (&p.titleButton); }, {}, true },
    };
    for (const auto& row : rows)
    {
        Toolbar t (1024, 488, 1024);
        Toolbar::click (t.header.patternsButton);
        ASSERT_EQ (t.header.popup.getParentComponent(), &t.slotPage);
        row.act (t.header.popup);
        EXPECT_EQ (t.recorder.calls, row.calls) << row.what;
        EXPECT_EQ (t.header.popup.getParentComponent() != nullptr, row.staysOpen) << row.what;
    }

    // Destroying the header while its chooser is open takes the chooser off the page.
    juce::Component page;
    // A header destroyed while its popup is open must leave the page with no children.
    page.setSize (1024, 488);
    {
        Recorder recorder;
        SEQHeader header;
        header.setUp (&page, &recorder);
        header.setBounds (0, 0, 1024, 48);
        Toolbar::click (header.patternsButton);
        EXPECT_EQ (page.getNumChildComponents(), 1);
    }
    EXPECT_EQ (page.getNumChildComponents(), 0);
}
