// Radio groups and the picture tooltip, against an owner that is nothing but the group's delegate.
#include "ImageHelpers.h"
#include "WidgetEvents.h"
#include "widgets/RadioGroup.h"

#include <gtest/gtest.h>

using namespace WidgetEvents;

namespace
{
    // Stands in for the group's owner: each delegate call becomes one string in calls, so a test
    // compares the whole sequence of reports at once.
    struct Owner : ZQRadioButtons::Delegate
    {
        std::vector<std::string> calls;
        RBToolTip* tooltip = nullptr;

        void radioButtonIndexChange (ZQRadioButtons*, int index) override
        {
            calls.push_back ("change " + std::to_string (index));
        }
        // Hover and leave also drive the tooltip when a test has set one; with tooltip left null
        // only the record changes.
        void radioButtonMouseOver (ZQRadioButtons* group, int index, float x) override
        {
            // juce::String (x, 1) keeps one decimal place, so a centre of 12 is recorded as "over
            // 0 12.0".
            calls.push_back ("over " + std::to_string (index) + " " + juce::String (x, 1).toStdString());
            if (tooltip != nullptr)
                tooltip->showOver (*group, index, x);
        }
        void radioButtonMouseOut (ZQRadioButtons*, int index) override
        {
            calls.push_back ("out " + std::to_string (index));
            if (tooltip != nullptr)
                tooltip->setVisible (false);
        }
    };

    struct SyncGroup
    {
        Owner owner;
        ZQRadioButtons group;

        SyncGroup()
        {
            group.delegate = &owner;
            // Each base name is expanded by suffix into three names, one per picture state, and
            // passed with a 24 x 24 size.
            for (auto* base : { "buttongroup_syncmode_none", "buttongroup_syncmode_beat", "buttongroup_syncmode_timeline" })
            {
                const auto b = juce::String (base);
                group.addRadioButton ((b + "_default").toRawUTF8(), (b + "_selected").toRawUTF8(),
                                      (b + "_hover").toRawUTF8(), 24, 24, 0);
            }
            // The group takes its natural size, 3 x 24 = 72 wide by 24 high, at (72, 120); the
            // tooltip positions in the hover test are reckoned from this origin.
            group.setBounds (72, 120, (int) group.getNaturalWidth(), (int) group.getNaturalHeight());
            // setSelectedIndex reports nothing, so the record is still empty when a test begins.
            group.setSelectedIndex (0);
        }

        ZQRadioButtons::RadioButton& button (int i) { return group.buttons[(size_t) i]; }

        // Presses at the centre (12, 12) and releases at (x, y) with the press position given as
        // the centre; by default the release lands where the press was.
        void click (int i, float x = 12, float y = 12)
        {
            button (i).mouseDown (at (button (i), 12, 12, left()));
            button (i).mouseUp (at (button (i), x, y, {}, 1, { 12, 12 }));
        }

        std::vector<bool> selection()
        {
            std::vector<bool> s;
            for (int i = 0; i < group.numButtons; ++i)
                s.push_back (button (i).selected);
            return s;
        }
    };

    juce::Image solid (juce::Colour c)
    {
        juce::Image img (juce::Image::ARGB, 4, 4, true);
        img.clear (img.getBounds(), c);
        return img;
    }
}

TEST (ZQRadioButtons, ClickSelectsAndReportsOnlyANewSelection)
{
    SyncGroup s;
    s.click (1);
    EXPECT_EQ (s.owner.calls, (std::vector<std::string> { "change 1" }));
    EXPECT_EQ (s.selection(), (std::vector<bool> { false, true, false }));
    EXPECT_EQ (s.group.selectedIndex, 1);

    s.click (1); // the selected button
    // Clicking the already selected button leaves the record as it was: only a change of selection
    // is reported.
    EXPECT_EQ (s.owner.calls, (std::vector<std::string> { "change 1" }));

    // Pressed on "timeline", released off it (a release on the far edge is outside here).
    s.click (2, 30, 12);
    // x = 24 is the first column past a button whose bounds run from 0 to 23.
    s.click (2, 24, 12);
    s.click (2, 12, -1);
    EXPECT_EQ (s.owner.calls, (std::vector<std::string> { "change 1" }));
    EXPECT_EQ (s.selection(), (std::vector<bool> { false, true, false }));
    EXPECT_FALSE (s.button (2).pressed);
}

TEST (ZQRadioButtons, SetSelectedIndexShowsWithoutReport)
{
    struct Row
    {
        int index;
        std::vector<bool> shown;
    };

    // Index 5 is past the three buttons yet shows the last one, and -1 shows none; the stored
    // index stays as given in each case.
    const Row rows[] {
        { 2, { false, false, true } },
        { 5, { false, false, true } },
        { -1, { false, false, false } },
        { 0, { true, false, false } },
    };

    for (const auto& row : rows)
    {
        SyncGroup s;
        s.group.setSelectedIndex (row.index);
        EXPECT_EQ (s.selection(), row.shown) << row.index;
        EXPECT_EQ (s.group.selectedIndex, row.index);
        EXPECT_TRUE (s.owner.calls.empty());
    }

    ZQRadioButtons empty;
    empty.setSelectedIndex (3);
    EXPECT_EQ (empty.selectedIndex, 3);
}

TEST (ZQRadioButtons, LayoutAndNaturalSize)
{
    SyncGroup s;
    EXPECT_EQ (s.group.getNaturalWidth(), 72.0f);
    EXPECT_EQ (s.group.getNaturalHeight(), 24.0f);
    EXPECT_EQ (s.button (0).getBounds(), juce::Rectangle<int> (0, 0, 24, 24));
    EXPECT_EQ (s.button (1).getBounds(), juce::Rectangle<int> (24, 0, 24, 24));
    EXPECT_EQ (s.button (2).getBounds(), juce::Rectangle<int> (48, 0, 24, 24));
    EXPECT_TRUE (s.button (2).isVisible());

    ZQRadioButtons shuffle;
    shuffle.addRadioButton ("a", "b", "c", 32, 24, 0);
    shuffle.addRadioButton ("a", "b", "c", 32, 24, 0);
    EXPECT_EQ (shuffle.getNaturalWidth(), 64.0f);
    EXPECT_EQ (shuffle.getNaturalHeight(), 24.0f);
    EXPECT_EQ (ZQRadioButtons().getNaturalHeight(), 0.0f);
}

TEST (ZQRadioButtons, AnEleventhButtonIsIgnored)
{
    Owner owner;
    ZQRadioButtons group;
    group.delegate = &owner;
    for (int i = 0; i < 11; ++i)
        group.addRadioButton ("a", "b", "c", 10, 24, 0);

    // Only the first ten adds take effect: ten buttons, ten children, and a natural width of 10 x
    // 10 = 100.
    EXPECT_EQ (group.numButtons, 10);
    EXPECT_EQ (group.getNumChildComponents(), 10);
    EXPECT_EQ (group.getNaturalWidth(), 100.0f);
    // Index 12, past the ten buttons, shows the last one.
    group.setSelectedIndex (12);
    EXPECT_TRUE (group.buttons[9].selected);
}

TEST (ZQRadioButtons, HoverReportsTheCentreAndPlacesTheTooltip)
{
    SyncGroup s;
    juce::Component view;
    // Group and tooltip share a parent, so the tooltip's bounds are in the same space as the
    // group's (72, 120); addChildComponent leaves the tooltip hidden until a hover shows it.
    view.addAndMakeVisible (s.group);
    RBToolTip tip;
    view.addChildComponent (tip);
    s.owner.tooltip = &tip;

    // The pointer enters at x = 3, but the report carries the button's centre, 12, in group
    // coordinates.
    s.button (0).mouseEnter (at (s.button (0), 3, 3));
    EXPECT_EQ (s.owner.calls, (std::vector<std::string> { "over 0 12.0" }));
    EXPECT_TRUE (s.button (0).hovered);
    EXPECT_TRUE (tip.isVisible());
    // y = 92 is 120 - 28, so the tooltip's bottom edge sits on the group's top edge; its width
    // changes with the index (58, 68 and 87 in this test).
    EXPECT_EQ (tip.getBounds(), juce::Rectangle<int> (62, 92, 58, 28));
    EXPECT_EQ (tip.currentIndex, 0);

    // Leaving at x = 30, outside the 24-wide button, hides the tooltip and clears hovered.
    s.button (0).mouseExit (at (s.button (0), 30, 3));
    EXPECT_FALSE (tip.isVisible());
    EXPECT_FALSE (s.button (0).hovered);

    struct Row
    {
        int index;
        juce::Rectangle<int> expected;
    };
    // Centres 36 and 60 in the group; 72 + 36 - 34 = 74, 72 + 60 - 43.5 = 88.5 -> 88.
    const Row rows[] { { 1, { 74, 92, 68, 28 } }, { 2, { 88, 92, 87, 28 } } };
    for (const auto& row : rows)
    {
        s.button (row.index).mouseEnter (at (s.button (row.index), 3, 3));
        EXPECT_EQ (tip.getBounds(), row.expected);
        EXPECT_EQ (tip.currentIndex, row.index);
    }
}

TEST (RBToolTip, DrawsOnlyAPictureItHas)
{
    // Scale 1.0 makes one snapshot pixel one component pixel; the override is set back to 0.0 at
    // the end of the test.
    ZQGraphics::setDisplayScaleOverride (1.0);
    RBToolTip tip;
    tip.setBounds (0, 0, 58, 28);
    tip.images[0] = solid (juce::Colours::red);
    tip.images[1] = solid (juce::Colours::green);
    tip.images[9] = solid (juce::Colours::blue);

    struct Row
    {
        int numImages, currentIndex;
        juce::Colour expected;
    };

    // A picture is drawn only when currentIndex is at least 0, below numImages and below the
    // ten-slot table, and its slot holds a picture.
    const Row rows[] {
        { 2, 0, juce::Colours::red },
        { 2, 1, juce::Colours::green },
        { 2, 2, juce::Colours::transparentBlack },   // not filled by the owner
        { 0, 0, juce::Colours::transparentBlack },
        { 2, -1, juce::Colours::transparentBlack },
        { 10, 9, juce::Colours::blue },
        { 10, 10, juce::Colours::transparentBlack }, // beyond the table
        { 50, 12, juce::Colours::transparentBlack },
    };

    for (const auto& row : rows)
    {
        tip.numImages = row.numImages;
        tip.currentIndex = row.currentIndex;
        const auto shot = tip.createComponentSnapshot (tip.getLocalBounds(), true, 1.0f);
        EXPECT_EQ (shot.getPixelAt (29, 14).getARGB(), row.expected.getARGB()) << row.numImages << " " << row.currentIndex;
    }
    ZQGraphics::setDisplayScaleOverride (0.0);
}

TEST (ZQRadioButtons, ButtonPictureFollowsItsState)
{
    ZQGraphics::setDisplayScaleOverride (1.0);
    ZQRadioButtons::RadioButton b;
    b.defaultImage = solid (juce::Colours::red);
    b.selectedImage = solid (juce::Colours::green);
    b.hoverImage = solid (juce::Colours::blue);
    // The 4 x 4 pictures must fill the whole 24 x 24 button for the corner pixel (23, 23) to carry
    // their colour.
    b.setBounds (0, 0, 24, 24);

    struct Row
    {
        bool selected, hovered, pressed;
        juce::Colour colour;
        int alpha;
    };

    // The selected picture wins over hover and press, and hover wins over the default; a press
    // while hovered and not selected draws at about 204, 0.8 of 255.
    const Row rows[] {
        { false, false, false, juce::Colours::red, 255 },
        { false, true, false, juce::Colours::blue, 255 },
        { false, true, true, juce::Colours::blue, 204 },
        { true, true, true, juce::Colours::green, 255 },
        { true, false, false, juce::Colours::green, 255 },
    };

    for (const auto& row : rows)
    {
        b.selected = row.selected;
        b.hovered = row.hovered;
        b.pressed = row.pressed;
        const auto p = b.createComponentSnapshot (b.getLocalBounds(), true, 1.0f).getPixelAt (23, 23);
        EXPECT_NEAR (p.getAlpha(), row.alpha, 2);
        // The colour is compared with alpha forced to 255, so the fade does not affect which
        // picture is checked.
        EXPECT_EQ (p.withAlpha ((juce::uint8) 255), row.colour);
    }
    ZQGraphics::setDisplayScaleOverride (0.0);
}
