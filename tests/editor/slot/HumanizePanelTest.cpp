// The humanize popup: value texts, the sliders' double-click and clamped drag, opening over a page
// and closing on a press outside the card (not on the rest of the double-click that opened it), and
// what it paints.
#include "slot/HumanizePanel.h"

#include "editor/widgets/WidgetEvents.h"

#include <gtest/gtest.h>

#include <array>
#include <vector>

namespace
{
    struct Owner : HumanizeEditor::Delegate
    {
        std::array<float, 6> amounts { 0.8f, 0.3f, 0.2f, 0.0f, 0.1f, 0.0f };
        juce::Rectangle<float> bounds { 225.0f, 120.0f, 370.0f, 250.0f };
        std::vector<juce::String> calls;

        void panelItemChanged (int panelId, int index, float value) override
        {
            calls.push_back ("changed " + juce::String (panelId) + " " + juce::String (index) + " " + juce::String (value, 3));
            if (juce::isPositiveAndBelow (index, 6))
                amounts[(size_t) index] = value;
        }
        juce::Rectangle<float> getPanelBounds (int) override { return bounds; }
        void panelItemBeginGesture (int, int) override { calls.push_back ("begin"); }
        void panelItemEndGesture (int, int) override { calls.push_back ("end"); }
        float getHumanizeValue (int index) override
        {
            return juce::isPositiveAndBelow (index, 6) ? amounts[(size_t) index] : 0.0f;
        }
    };

    struct Fixture
    {
        juce::Component page;
        Owner owner;
        HumanizeEditor popup;

        explicit Fixture (int height = 488)
        {
            page.setSize (1024, height);
            page.setVisible (true);
            popup.bind (0, &owner, &page);
        }

        juce::String text (int row) const { return popup.valueLabels[(size_t) row].getText(); }
    };

    // What a press at a point of the page reaches, as the framework would find it.
    juce::Component* hit (juce::Component& page, juce::Point<int> p)
    {
        return page.getComponentAt (p);
    }
}

TEST (HumanizePanel, TextsShowTheAmountsAsPercentages)
{
    Fixture f;
    const char* expected[] { "80.0%", "30.0%", "20.0%", "0.0%", "10.0%", "0.0%" };
    for (int i = 0; i < 6; ++i)
    {
        EXPECT_EQ (f.text (i), expected[i]) << i;
        EXPECT_FLOAT_EQ (f.popup.sliders[(size_t) i].getValue(), f.owner.amounts[(size_t) i]);
    }

    f.owner.amounts[2] = 1.0f;
    f.popup.updateTxtValue (2);
    EXPECT_EQ (f.text (2), "100.0%");

    // Rows outside the table are ignored, not read.
    f.popup.updateTxtValue (6);
    f.popup.updateTxtValue (-1);
}

TEST (HumanizePanel, DoubleClickOnVelocityGivesZero)
{
    Fixture f;
    auto& velocity = f.popup.sliders[1];
    velocity.mouseDoubleClick (WidgetEvents::at (velocity, 50.0f, 12.0f));

    EXPECT_FLOAT_EQ (f.owner.amounts[1], 0.0f);
    EXPECT_FLOAT_EQ (velocity.getValue(), 0.0f);
    EXPECT_EQ (f.text (1), "0.0%");
    // The amounts are not host parameters: the popup never speaks of gestures.
    for (const auto& c : f.owner.calls)
        EXPECT_TRUE (c.startsWith ("changed 0 1")) << c;
}

TEST (HumanizePanel, DragClampsAtFullAmount)
{
    Fixture f;
    f.popup.resized();
    auto& time = f.popup.sliders[0];
    ASSERT_EQ (time.getWidth(), 200);

    time.mouseDown (WidgetEvents::at (time, 100.0f, 12.0f));
    time.mouseDrag (WidgetEvents::at (time, 150.0f, 12.0f, WidgetEvents::left()));
    EXPECT_NEAR (f.owner.amounts[0], 1.0f, 1.0e-6f);    // 0.8 + 50 / 200 clamps
    time.mouseDrag (WidgetEvents::at (time, 200.0f, 12.0f, WidgetEvents::left()));
    time.mouseUp (WidgetEvents::at (time, 200.0f, 12.0f));

    EXPECT_FLOAT_EQ (f.owner.amounts[0], 1.0f);
    EXPECT_EQ (f.text (0), "100.0%");
}

TEST (HumanizePanel, OpensOnTopAndClosesOnAPressOutside)
{
    Fixture f;
    juce::Component other;
    f.page.addAndMakeVisible (other);
    other.setBounds (f.page.getLocalBounds());

    f.popup.open();
    ASSERT_TRUE (f.popup.isOpen());
    EXPECT_EQ (f.popup.getBounds(), juce::Rectangle<int> (225, 120, 370, 250));
    EXPECT_EQ (f.page.getIndexOfChildComponent (&f.popup), f.page.getNumChildComponents() - 1);
    EXPECT_EQ (f.page.getIndexOfChildComponent (&f.popup.plate), f.page.getNumChildComponents() - 2);
    EXPECT_EQ (f.popup.plate.getBounds(), f.page.getLocalBounds());

    // Inside the bounds (card and shadow margin) a press reaches the popup, not the plate.
    for (auto p : { juce::Point<int> (230, 125), juce::Point<int> (400, 200), juce::Point<int> (594, 369) })
    {
        auto* c = hit (f.page, p);
        EXPECT_TRUE (c == &f.popup || f.popup.isParentOf (c)) << p.toString();
    }

    // Outside, the plate catches it: the rest of a double-click (or triple-click) on the humanize
    // button leaves the popup open, a single click closes it.
    auto* outside = hit (f.page, { 100, 50 });
    ASSERT_EQ (outside, &f.popup.plate);
    for (const int clicks : { 2, 3 })
    {
        outside->mouseDown (WidgetEvents::at (*outside, 100.0f, 50.0f, WidgetEvents::left(), clicks));
        EXPECT_TRUE (f.popup.isOpen()) << clicks;
    }
    outside->mouseDown (WidgetEvents::at (*outside, 100.0f, 50.0f, WidgetEvents::left()));
    EXPECT_FALSE (f.popup.isOpen());
    EXPECT_EQ (f.popup.plate.getParentComponent(), nullptr);
    EXPECT_EQ (f.page.getNumChildComponents(), 1);

    // And it opens again.
    f.popup.open();
    EXPECT_TRUE (f.popup.isOpen());
}

TEST (HumanizePanel, DestroyedWhileOpenLeavesThePageClean)
{
    juce::Component page;
    page.setSize (1024, 488);
    Owner owner;
    {
        HumanizeEditor popup;
        popup.bind (0, &owner, &page);
        popup.open();
        EXPECT_EQ (page.getNumChildComponents(), 2);
    }
    EXPECT_EQ (page.getNumChildComponents(), 0);
}

TEST (HumanizePanel, PaintsTheCardInsideItsShadowMargin)
{
    Fixture f;
    f.popup.setBounds (0, 0, 370, 250);
    const auto image = f.popup.createComponentSnapshot (f.popup.getLocalBounds(), true, 1.0f);

    // The paper card, where no row lies.
    EXPECT_EQ (image.getPixelAt (340, 225).getARGB(), 0xfff0ebe6u);
    EXPECT_EQ (image.getPixelAt (25, 25).getARGB(), 0xfff0ebe6u);
    // Outside the shadow frame nothing is drawn.
    EXPECT_EQ (image.getPixelAt (5, 5).getAlpha(), 0);
    EXPECT_EQ (image.getPixelAt (365, 245).getAlpha(), 0);

    // The row titles are dark ink, right-aligned against the sliders.
    int dark = 0;
    for (int x = 20; x < 90; ++x)
        for (int y = 63; y < 88; ++y)
            dark += image.getPixelAt (x, y).getBrightness() < 0.3f ? 1 : 0;
    EXPECT_GT (dark, 10);
}
