// The toolbar's tabs, length stepper and switches as one behaviour table: each row acts on a widget
// with synthesised mouse events or its setters and is checked against the calls its owner received
// and what the widget shows (its state and, for pictures, painted pixels).
#include "pattern/HeaderWidgets.h"
#include "PatternTestSupport.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

using namespace PatternTest;

namespace
{
// The stepper shows entry i of this table for index i, so index 3 reads "4". An index past the
// eighth entry shows its own number instead, so index 11 reads "12".
const char* lengthTitles[] = { "1", "2", "3", "4", "5", "6", "7", "8" };

// Every callback from the three widgets is logged as one string, so a table row can list exactly
// the calls it expects, in order.
struct Owner : TabDelegate, Stepper::Delegate, SwitchButton::Delegate
{
    std::vector<std::string> calls;
    void tabChange (int m) override { calls.push_back ("tab " + std::to_string (m)); }
    void tabAltEditChange (int m) override { calls.push_back ("alt " + std::to_string (m)); }
    void stepperValueChange (int id, int i) override { calls.push_back ("step " + std::to_string (id) + " " + std::to_string (i)); }
    void switchButtonStateChange (SwitchButton*, bool on) override { calls.push_back (on ? "switch on" : "switch off"); }
};

// The toolbar's three widgets with stand-in pictures, owned by a recorder.
struct Widgets
{
    // Declared first, the owner is destroyed last, after the widgets that hold it as their
    // delegate.
    Owner owner;
    Tabs tabs;
    Stepper stepper;
    SwitchButton toggle;

    Widgets()
    {
        tabs.setUp();
        tabs.delegate = &owner;
        // Tabs 2 and 3 come out 64 px wide at x 160 and 224, so the first two tabs share the
        // remaining 160 px.
        tabs.setBounds (0, 0, 288, 48);
        for (auto& t : tabs.modeTabs)
        {
            // Each picture is a different solid colour, so a sampled pixel tells which one a tab
            // painted: red at rest, green when active, blue while pressed, white for the
            // alternate-mode marker.
            t.defaultImage = solid (juce::Colours::red);
            t.activeImage = solid (juce::Colours::green);
            t.hoverImage = solid (juce::Colours::blue);
            t.secondaryImage = solid (juce::Colours::white);
        }

        stepper.delegate = &owner;
        // The owner's step call carries this id as its first number.
        stepper.stepperId = 0;
        stepper.items = lengthTitles;
        stepper.numItems = 8;
        // Index 3 shows "4"; any row that does not set an index starts here.
        stepper.setIndex (3);
        stepper.setBounds (0, 0, 70, 32);

        // The true argument starts the switch on, which the switch rows rely on: their first
        // completed click reports off.
        toggle.setUp ("none", "none", "none", true, &owner);
        toggle.selectedImage = solid (juce::Colours::yellow);
        toggle.defaultImage = solid (juce::Colours::grey);
        toggle.activeImage = solid (juce::Colours::white);
        toggle.setBounds (0, 0, 24, 24);
    }

    // Press and release share the pressed position, so each call is a completed click at one
    // point, with the left button by default.
    static void click (juce::Component& c, float x, float y, juce::ModifierKeys mods = left())
    {
        const juce::Point<float> p (x, y);
        c.mouseDown (mouse (c, p, mods, p));
        c.mouseUp (mouse (c, p, mods, p));
    }
    void clickTab (int i, juce::ModifierKeys mods = left()) { click (tabs.modeTabs[i], 10, 10, mods); }
    // 16, 16 is the centre of a 32 x 32 arrow square.
    void clickArrow (ZQButton& b) { click (b, 16, 16); }

    // Returns the single active tab, or -1 - n when n tabs are active. None therefore gives -1 and
    // two give -3, so an expected -1 means no tab is marked.
    int activeTab() const
    {
        int found = -1, n = 0;
        for (int i = 0; i < Tabs::numTabs; ++i)
            if (tabs.modeTabs[i].active) { found = i; ++n; }
        return n == 1 ? found : -1 - n;
    }
    // Same counting, for the alternate-mode marker.
    int secondaryTab() const
    {
        int found = -1, n = 0;
        for (int i = 0; i < Tabs::numTabs; ++i)
            if (tabs.modeTabs[i].secondary) { found = i; ++n; }
        return n == 1 ? found : -1 - n;
    }
    // The snapshot clears the image first, so the pixel comes only from the tab's own painting.
    juce::Colour tabPixel (int i, int x, int y)
    {
        auto& t = tabs.modeTabs[i];
        return t.createComponentSnapshot (t.getLocalBounds(), true, 1.0f).getPixelAt (x, y);
    }
    juce::Colour togglePixel() { return toggle.createComponentSnapshot (toggle.getLocalBounds(), true, 1.0f).getPixelAt (12, 12); }
};
} // namespace

// Each row acts on the widgets, lists the owner calls it expects in order, and may check the
// widgets afterwards.
TEST (HeaderWidgets, BehaviourTable)
{
    struct Row
    {
        std::string what;
        std::function<void (Widgets&)> act;
        std::vector<std::string> calls;
        std::function<void (Widgets&, const std::string&)> check;
    };

    const std::vector<Row> rows = {
        { "tabs start with velocity active and duration the alternate mode", [] (Widgets&) {}, {},
          [] (Widgets& w, const std::string& what) {
              EXPECT_EQ (w.activeTab(), 0) << what;
              EXPECT_EQ (w.secondaryTab(), 1) << what;
              EXPECT_EQ (w.tabs.modeTabs[2].getBounds(), juce::Rectangle<int> (160, 0, 64, 48)) << what;
              EXPECT_EQ (w.tabs.modeTabs[3].getBounds(), juce::Rectangle<int> (224, 0, 64, 48)) << what;
          } },
        { "a click on the pitch tab makes it the edit mode", [] (Widgets& w) { w.clickTab (2); }, { "tab 2" },
          [] (Widgets& w, const std::string& what) {
              EXPECT_EQ (w.activeTab(), 2) << what;
              EXPECT_EQ (w.secondaryTab(), 1) << what;
              EXPECT_EQ (w.tabPixel (2, 40, 20), juce::Colour (juce::Colours::green)) << what;
          } },
        { "a click on the current tab is passed on all the same", [] (Widgets& w) { w.clickTab (0); }, { "tab 0" }, {} },
        { "a release on the far corner counts", [] (Widgets& w) {
              auto& t = w.tabs.modeTabs[3];
              t.mouseDown (mouse (t, { 5, 5 }, left(), { 5, 5 }));
              // A release at (64, 48) on a 64 x 48 tab still counts as inside, so the far corner
              // sends tab 3.
              t.mouseUp (mouse (t, { 64, 48 }, left(), { 5, 5 }));
          }, { "tab 3" }, {} },
        { "an alternate-mode click moves the marker only", [] (Widgets& w) { w.clickTab (0, alternateModeKey().withFlags (juce::ModifierKeys::leftButtonModifier)); },
          { "alt 0" },
          [] (Widgets& w, const std::string& what) {
              // With the alternate-mode key held, the click only moves the marker and reports alt,
              // so velocity stays the edit mode.
              EXPECT_EQ (w.activeTab(), 0) << what;
              EXPECT_EQ (w.secondaryTab(), 0) << what;
              EXPECT_EQ (w.tabPixel (0, 70, 38), juce::Colour (juce::Colours::white)) << what << ": marker in the corner";
              EXPECT_EQ (w.tabPixel (0, 60, 38), juce::Colour (juce::Colours::green)) << what;
          } },
        { "pressing a tab shows its hover picture; a release outside sends nothing and shows it at rest",
          [] (Widgets& w) {
              auto& t = w.tabs.modeTabs[1];
              t.mouseDown (mouse (t, { 5, 5 }, left(), { 5, 5 }));
              EXPECT_EQ (w.tabPixel (1, 40, 20), juce::Colour (juce::Colours::blue));
              // x 81 lies past tab 1's right edge, so the release sends nothing and the tab goes
              // back to its rest picture.
              t.mouseUp (mouse (t, { 81, 5 }, left(), { 5, 5 }));
          }, {},
          [] (Widgets& w, const std::string& what) {
              EXPECT_EQ (w.tabPixel (1, 40, 20), juce::Colour (juce::Colours::red)) << what;
              EXPECT_EQ (w.activeTab(), 0) << what;
          } },
        { "setting modes shows them without telling; a mode outside 0..3 marks no tab",
          [] (Widgets& w) { w.tabs.setActiveTab (3); w.tabs.setSecondaryTab (7); }, {},
          [] (Widgets& w, const std::string& what) {
              EXPECT_EQ (w.activeTab(), 3) << what;
              EXPECT_EQ (w.secondaryTab(), -1) << what;
          } },
        { "stepper at 1: left arrow inactive and deaf; right steps to 2 and wakes the left",
          [] (Widgets& w) {
              // At the first index the left arrow is inactive, drawn at 0.3 opacity, and ignores
              // its click. Only the right arrow's step to index 1 reaches the owner.
              w.stepper.setIndex (0);
              EXPECT_FALSE (w.stepper.leftButton.active);
              EXPECT_EQ (w.stepper.leftButton.currentOpacity(), 0.3f);
              w.clickArrow (w.stepper.leftButton);
              w.clickArrow (w.stepper.rightButton);
          }, { "step 0 1" },
          [] (Widgets& w, const std::string& what) {
              EXPECT_EQ (w.stepper.index, 1) << what;
              EXPECT_TRUE (w.stepper.leftButton.active) << what;
              EXPECT_EQ (w.stepper.shownText(), "2") << what;
          } },
        { "stepper at 8: the right arrow is the inactive one", [] (Widgets& w) { w.stepper.setIndex (7); w.clickArrow (w.stepper.rightButton); }, {},
          [] (Widgets& w, const std::string& what) {
              EXPECT_FALSE (w.stepper.rightButton.active) << what;
              EXPECT_EQ (w.stepper.index, 7) << what;
          } },
        { "a stored length of 12 shows its number and steps down into the table",
          [] (Widgets& w) {
              // Index 11 lies past the 8-entry table, so its text is computed. A step down goes to
              // the table's last index, 7, rather than to 10, and is reported as step 0 7.
              w.stepper.setIndex (11);
              EXPECT_EQ (w.stepper.shownText(), "12");
              EXPECT_FALSE (w.stepper.rightButton.active);
              w.clickArrow (w.stepper.leftButton);
          }, { "step 0 7" },
          [] (Widgets& w, const std::string& what) { EXPECT_EQ (w.stepper.shownText(), "8") << what; } },
        { "arrow squares at both ends of a 70 x 32 stepper", [] (Widgets&) {}, {},
          [] (Widgets& w, const std::string& what) {
              // The 70 px stepper leaves a 6 px gap between the arrows for its text. The click at
              // x 35 in the text row falls in that gap.
              EXPECT_EQ (w.stepper.leftButton.getBounds(), juce::Rectangle<int> (0, 0, 32, 32)) << what;
              EXPECT_EQ (w.stepper.rightButton.getBounds(), juce::Rectangle<int> (38, 0, 32, 32)) << what;
          } },
        { "a click on the stepper's text does nothing", [] (Widgets& w) { Widgets::click (w.stepper, 35, 16); }, {},
          [] (Widgets& w, const std::string& what) { EXPECT_EQ (w.stepper.index, 3) << what; } },
        { "a press on a switch shows its pressed picture whatever its state; a release inside flips and reports",
          [] (Widgets& w) {
              // While pressed, the switch paints its active picture (white) even though it is on.
              // A release at (24, 24), its far corner, still counts as inside, flips it off, and
              // paints the default picture.
              w.toggle.mouseDown (mouse (w.toggle, { 5, 5 }, left(), { 5, 5 }));
              EXPECT_EQ (w.togglePixel(), juce::Colour (juce::Colours::white));
              w.toggle.mouseUp (mouse (w.toggle, { 24, 24 }, left(), { 5, 5 }));
          }, { "switch off" },
          [] (Widgets& w, const std::string& what) {
              EXPECT_FALSE (w.toggle.state) << what;
              EXPECT_EQ (w.togglePixel(), juce::Colour (juce::Colours::grey)) << what;
          } },
        { "a release outside a switch keeps its state and reports nothing",
          [] (Widgets& w) {
              w.toggle.mouseDown (mouse (w.toggle, { 5, 5 }, left(), { 5, 5 }));
              // x 25 is one past the 24 px width, so this release is outside.
              w.toggle.mouseUp (mouse (w.toggle, { 25, 5 }, left(), { 5, 5 }));
          }, {},
          [] (Widgets& w, const std::string& what) {
              EXPECT_TRUE (w.toggle.state) << what;
              EXPECT_EQ (w.togglePixel(), juce::Colour (juce::Colours::yellow)) << what;
          } },
        { "setting a switch from outside reports nothing", [] (Widgets& w) { w.toggle.state = false; w.toggle.repaint(); }, {},
          [] (Widgets& w, const std::string& what) { EXPECT_EQ (w.togglePixel(), juce::Colour (juce::Colours::grey)) << what; } },
    };

    // A fresh set of widgets for each row keeps the rows independent. The owner's calls must match
    // exactly, and rows with an empty check verify only the calls.
    for (const auto& row : rows)
    {
        Widgets w;
        row.act (w);
        EXPECT_EQ (w.owner.calls, row.calls) << row.what;
        if (row.check)
            row.check (w, row.what);
    }
}
