// The image button, the drop-down face and the click catcher, driven by synthesised mouse events and
// keys.
#include "ImageHelpers.h"
#include "WidgetEvents.h"
#include "support/SharedFonts.h"
#include "widgets/Buttons.h"

#include <gtest/gtest.h>

using namespace WidgetEvents;

namespace
{
    // Records the component of every reported click, in order.
    struct Clicks : ZQButton::Delegate
    {
        std::vector<juce::Component*> clicked;
        void btnClicked (juce::Component* b) override { clicked.push_back (b); }
    };

    // Records list calls in order; prev and next are the answers the step buttons are enabled
    // from.
    struct RevealCalls : RevealButton::Listener
    {
        std::vector<std::string> calls;
        bool prev = true, next = false;
        void revealButtonClicked (RevealButton*) override { calls.push_back ("reveal"); }
        void nextItemClicked() override { calls.push_back ("next"); }
        void prevItemClicked() override { calls.push_back ("prev"); }
        bool canUsePrevButton() override { return prev; }
        bool canUseNextButton() override { return next; }
    };

    // A w x h image cleared first (the true flag) and then filled entirely with one colour.
    juce::Image solid (int w, int h, juce::Colour c)
    {
        juce::Image img (juce::Image::ARGB, w, h, true);
        juce::Graphics g (img);
        g.fillAll (c);
        return img;
    }

    // Fixes the display scale at 1 so snapshot pixels map one to one onto component coordinates;
    // TearDown sets the override back to 0.
    struct ScaleOne : ::testing::Test
    {
        void SetUp() override { ZQGraphics::setDisplayScaleOverride (1.0); }
        void TearDown() override { ZQGraphics::setDisplayScaleOverride (0.0); }
    };
    using ButtonPaint = ScaleOne;
}

// With bounds (0, 0, 40, 20), a release at x 40 or y 20 still clicks, so both far edges count as
// inside, while 41, 21 and -1 do not.
TEST (ZQButton, ClickCountsOnlyWhenReleasedInsideFarEdgesIncluded)
{
    struct Row
    {
        const char* name;
        bool active;
        bool withDelegate;
        juce::Point<float> release;
        bool clicks;
    };

    const Row rows[] {
        { "inside",                  true,  true,  { 10, 10 }, true },
        { "on the right edge",       true,  true,  { 40, 10 }, true },
        { "on the bottom edge",      true,  true,  { 10, 20 }, true },
        { "on the far corner",       true,  true,  { 40, 20 }, true },
        { "on the top-left corner",  true,  true,  { 0, 0 },   true },
        { "a pixel right",           true,  true,  { 41, 10 }, false },
        { "a pixel below",           true,  true,  { 10, 21 }, false },
        { "a pixel left",            true,  true,  { -1, 10 }, false },
        { "inactive",                false, true,  { 10, 10 }, false },
        { "without delegate",        true,  false, { 10, 10 }, false },
    };

    for (const auto& row : rows)
    {
        ZQButton b;
        Clicks owner;
        b.setBounds (0, 0, 40, 20);
        b.active = row.active;
        if (row.withDelegate)
            b.delegate = &owner;

        // Every row presses at (10, 10); only the release point, the active flag and the delegate
        // differ between rows.
        b.mouseDown (at (b, 10, 10, left()));
        EXPECT_TRUE (b.pressed) << row.name;
        EXPECT_TRUE (owner.clicked.empty()) << row.name << ": a press alone reports nothing";

        // mouseUp is passed the press position (10, 10) alongside the release point.
        b.mouseUp (at (b, row.release.x, row.release.y, {}, 1, { 10, 10 }));
        EXPECT_FALSE (b.pressed) << row.name;
        EXPECT_EQ (owner.clicked.size(), row.clicks ? 1u : 0u) << row.name;
        if (row.clicks)
        {
            EXPECT_EQ (owner.clicked.front(), &b);
        }
    }
}

TEST_F (ButtonPaint, OpacityFollowsActiveAndPressed)
{
    struct Row
    {
        bool active, pressed;
        int alpha;
    };

    // Alpha is 255 when active and up, 153 (60%) when active and pressed, and 77 (about 30%)
    // whenever inactive, pressed or not.
    const Row rows[] { { true, false, 255 }, { true, true, 153 }, { false, false, 77 }, { false, true, 77 } };

    for (const auto& row : rows)
    {
        ZQButton b;
        b.image = solid (24, 24, juce::Colours::white);
        b.imageSize = { 24, 24 };
        b.setBounds (0, 0, 40, 30);
        b.active = row.active;
        b.pressed = row.pressed;

        const auto shot = b.createComponentSnapshot (b.getLocalBounds(), true, 1.0f);
        EXPECT_NEAR (shot.getPixelAt (20, 15).getAlpha(), row.alpha, 2) << row.active << row.pressed;
        // Centred at its drawn size: (8, 3) to (32, 27).
        EXPECT_GT (shot.getPixelAt (8, 3).getAlpha(), 0);
        EXPECT_EQ (shot.getPixelAt (7, 15).getAlpha(), 0);
        EXPECT_EQ (shot.getPixelAt (32, 15).getAlpha(), 0);
    }
}

// With stretch set, the 10 x 10 image is scaled to a 20 x 20 square at the left of the 60 x 20
// button, so (19, 19) is filled and (20, 10) is clear.
TEST_F (ButtonPaint, StretchFillsASquareOfTheHeightAtTheLeft)
{
    ZQButton b;
    b.image = solid (10, 10, juce::Colours::white);
    b.stretch = true;
    b.setBounds (0, 0, 60, 20);
    const auto shot = b.createComponentSnapshot (b.getLocalBounds(), true, 1.0f);
    EXPECT_EQ (shot.getPixelAt (0, 0).getAlpha(), 255);
    EXPECT_EQ (shot.getPixelAt (19, 19).getAlpha(), 255);
    EXPECT_EQ (shot.getPixelAt (20, 10).getAlpha(), 0);
}

TEST (BackgroundPlate, PressAnywhereReportsOnceBeforeAnyRelease)
{
    struct Catcher : BackgroundPlate::Listener
    {
        int clicks = 0;
        void backgroundPlateClick() override { ++clicks; }
    } catcher;

    BackgroundPlate plate;
    plate.listener = &catcher;
    plate.setBounds (0, 0, 300, 200);
    // A press in the far corner is reported at mouseDown, with no mouseUp needed.
    plate.mouseDown (at (plate, 299, 199, left()));
    EXPECT_EQ (catcher.clicks, 1);

    const auto shot = plate.createComponentSnapshot (plate.getLocalBounds(), true, 1.0f);
    // The plate fills its area with one fixed translucent colour, checked here at the centre.
    EXPECT_EQ (shot.getPixelAt (150, 100).getARGB(), 0x24000000u);
}

// The plate is the layer of a popup: it asks for the keys, and Escape alone closes the popup, even
// right after it opened, while a press there would still be the rest of the opening click.
TEST (BackgroundPlate, EscapeReportsAClickAndOtherKeysAreLeftUnused)
{
    struct Catcher : BackgroundPlate::Listener
    {
        int clicks = 0;
        bool acceptsPresses = true;
        void backgroundPlateClick() override { ++clicks; }
        bool backgroundPlateAcceptsPress (const juce::MouseEvent&) override { return acceptsPresses; }
    };

    struct Case { const char* name; juce::KeyPress key; bool used; };
    const Case cases[] {
        { "Escape", juce::KeyPress (juce::KeyPress::escapeKey), true },
        { "Shift+Escape", juce::KeyPress (juce::KeyPress::escapeKey, juce::ModifierKeys::shiftModifier, 0), false },
        { "Return", juce::KeyPress (juce::KeyPress::returnKey), false },
        { "space", juce::KeyPress (' ', {}, ' '), false },
        { "a", juce::KeyPress ('a', {}, 'a'), false },
    };

    // Both answers to backgroundPlateAcceptsPress must give the same key results, so a refused
    // press never blocks Escape.
    for (const bool acceptsPresses : { true, false })
    {
        for (const auto& c : cases)
        {
            SCOPED_TRACE (std::string (c.name) + (acceptsPresses ? "" : ", presses refused"));
            Catcher catcher;
            catcher.acceptsPresses = acceptsPresses;
            BackgroundPlate plate;
            plate.listener = &catcher;

            // The plate asks for keyboard focus, which is how it receives key presses at all.
            EXPECT_TRUE (plate.getWantsKeyboardFocus());
            // Only plain Escape is used and counted as one click; Shift+Escape and the other keys
            // return false, so they pass on to other handlers.
            EXPECT_EQ (plate.keyPressed (c.key), c.used);
            EXPECT_EQ (catcher.clicks, c.used ? 1 : 0);
        }
    }
}

TEST (RevealButton, ReleaseInsideTellsTheListAndStepButtonsFollowIt)
{
    RevealButton r;
    RevealCalls list;
    r.listener = &list;
    r.setBounds (0, 0, 100, 25);

    r.mouseDown (at (r, 50, 10, left()));
    // The first release, on the far corner (100, 25), counts; the second, at x 101, falls one
    // pixel outside and does not.
    r.mouseUp (at (r, 100, 25, {}, 1, { 50, 10 }));
    r.mouseDown (at (r, 50, 10, left()));
    r.mouseUp (at (r, 101, 10, {}, 1, { 50, 10 }));
    EXPECT_EQ (list.calls, (std::vector<std::string> { "reveal" }));

    // Each step button is 14 pixels wide at its end of the button: 100 - 14 = 86.
    EXPECT_EQ (r.leftButton.getBounds(), juce::Rectangle<int> (0, 0, 14, 25));
    EXPECT_EQ (r.rightButton.getBounds(), juce::Rectangle<int> (86, 0, 14, 25));
    // Before a title is set, the step buttons are neither visible nor parented.
    EXPECT_FALSE (r.leftButton.isVisible() || r.leftButton.getParentComponent() != nullptr);

    juce::Image icon = solid (32, 32, juce::Colours::white);
    // setTitle keeps the title and a pointer to the image, and the step buttons' active flags
    // follow canUsePrevButton and canUseNextButton: true and false here.
    r.setTitle ("Shaker", &icon);
    EXPECT_EQ (r.title, "Shaker");
    EXPECT_EQ (r.image, &icon);
    EXPECT_TRUE (r.leftButton.active);
    EXPECT_FALSE (r.rightButton.active);

    // Clicks from the step buttons become prev and next, while a click reported for the reveal
    // button itself adds nothing.
    r.btnClicked (&r.leftButton);
    r.btnClicked (&r.rightButton);
    r.btnClicked (&r);
    EXPECT_EQ (list.calls, (std::vector<std::string> { "reveal", "prev", "next" }));
}

TEST_F (ButtonPaint, RevealButtonLayouts)
{
    const TestSupport::SharedFonts fonts;
    {
        RevealButton r;
        RevealCalls list;
        r.listener = &list;
        r.setBounds (0, 0, 200, 40);

        // Title only: centred, two pixels below the top.
        r.setTitle ("Medium", nullptr);
        auto shot = r.createComponentSnapshot (r.getLocalBounds(), true, 1.0f);
        // Returns the span of rows that hold any pixel with alpha above 100 between columns x0 and
        // x1, or an empty range if there are none.
        auto inkRows = [&shot] (int x0, int x1)
        {
            juce::Range<int> rows;
            for (int y = 0; y < shot.getHeight(); ++y)
                for (int x = x0; x < x1; ++x)
                    if (shot.getPixelAt (x, y).getAlpha() > 100)
                        rows = rows.isEmpty() ? juce::Range<int> (y, y + 1) : rows.getUnionWith (y);
            return rows;
        };
        // The title's ink must start at row 2 or lower and end above row 22.
        const auto titleRows = inkRows (0, 200);
        EXPECT_GE (titleRows.getStart(), 2);
        EXPECT_LT (titleRows.getEnd(), 22);

        // Icon at the right: (w - 50, h / 2 - 16, 32, 32).
        juce::Image icon = solid (32, 32, juce::Colours::red);
        // In the 200 x 40 button the icon lands at (150, 4), from 200 - 50 and 40 / 2 - 16; (181,
        // 35) is its last pixel and column 182 is clear.
        r.setTitle ("Egg", &icon);
        shot = r.createComponentSnapshot (r.getLocalBounds(), true, 1.0f);
        EXPECT_EQ (shot.getPixelAt (150, 4), juce::Colours::red);
        EXPECT_EQ (shot.getPixelAt (181, 35), juce::Colours::red);
        EXPECT_EQ (shot.getPixelAt (182, 20).getAlpha(), 0);

        // Icon at the left, then the title, then the arrow at the title's width + 29.
        r.iconLeft = true;
        // With the icon at the left, the arrow starts at ceil(title width + 29): the pixel just
        // right of that point is blue and the one two pixels left of it is not.
        r.arrowImage = solid (24, 24, juce::Colours::blue);
        shot = r.createComponentSnapshot (r.getLocalBounds(), true, 1.0f);
        EXPECT_EQ (shot.getPixelAt (0, 4), juce::Colours::red);
        const auto tw = ZQWidgets::mainFontAt (20.0f).getStringWidthFloat ("Egg");
        const auto arrowLeft = (int) std::ceil (tw + 29.0f);
        EXPECT_EQ (shot.getPixelAt (arrowLeft + 1, 20), juce::Colours::blue);
        EXPECT_EQ (shot.getPixelAt (arrowLeft - 2, 20).getARGB() == juce::Colours::blue.getARGB(), false);
    }
}

// The delegate's answer at mouseDown decides the whole click: a refused press leaves pressed
// false, and changing the answer before release does not turn it into a click.
TEST (ZQButton, APressTheOwnerRefusesDoesNothingNorDoesItsRelease)
{
    struct Refusing : Clicks
    {
        bool refuse = true;
        bool buttonAcceptsPress (juce::Component*, const juce::MouseEvent&) override { return ! refuse; }
    } owner;

    ZQButton b;
    b.delegate = &owner;
    b.setBounds (0, 0, 24, 24);
    b.mouseDown (at (b, 10, 10, left()));
    EXPECT_FALSE (b.pressed);
    // The owner's answer at the press holds for the whole click.
    owner.refuse = false;
    b.mouseUp (at (b, 10, 10));
    EXPECT_TRUE (owner.clicked.empty());

    b.mouseDown (at (b, 10, 10, left()));
    EXPECT_TRUE (b.pressed);
    b.mouseUp (at (b, 10, 10));
    EXPECT_EQ (owner.clicked, (std::vector<juce::Component*> { &b }));
}

// In the 'over it' case the popup (100, 100, 400, 200) covers the opener (110, 150, 24, 24);
// moving right to x 134 costs 34 and moving below to y 174 costs 74, while moving left or above
// would leave the area, so the popup goes right.
TEST (ZQWidgets, APopupKeptInsideGoesBesideItsOpenerRatherThanOverIt)
{
    using R = juce::Rectangle<int>;
    const R area (0, 0, 1024, 488);
    const R popup (100, 100, 400, 200);

    struct Case { const char* name; R popup, opener, area, expected; };
    // In the no-opener case the popup is pulled in from (900, 400) to (624, 288), which is (1024 -
    // 400, 488 - 200).
    const Case cases[] = {
        { "clear of the opener: as keptInside",   popup, { 600, 100, 24, 24 }, area, popup },
        { "no opener: as keptInside",             { 900, 400, 400, 200 }, {}, area, { 624, 288, 400, 200 } },
        { "over it: the side with the least move", popup, { 110, 150, 24, 24 }, area, { 134, 100, 400, 200 } },
        { "moved in over it: below it",           { 900, 100, 400, 200 }, { 700, 150, 24, 24 }, area, { 624, 174, 400, 200 } },
        { "moved in over a tall one: left of it", { 900, 100, 400, 200 }, { 700, 100, 24, 200 }, area, { 300, 100, 400, 200 } },
        { "room only below",                      popup, { 300, 80, 24, 24 }, { 0, 0, 520, 488 }, { 100, 104, 400, 200 } },
        { "no side has room: stays over it",      popup, { 300, 150, 24, 24 }, { 0, 0, 500, 300 }, { 100, 100, 400, 200 } },
        { "empty area: unchanged",                popup, { 300, 150, 24, 24 }, {}, popup },
    };

    for (const auto& c : cases)
        EXPECT_EQ (ZQWidgets::keptInsideBeside (c.popup, c.opener, c.area), c.expected) << c.name;
}
