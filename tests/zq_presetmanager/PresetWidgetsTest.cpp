/*
 * Tests the preset screen's small widgets by driving their mouse handlers directly and reading
 * back delegate calls and rendered pixels. PMSimpleButton is checked for when a press becomes a
 * click and for which picture it draws. PMRevealButton is checked for dimming its title while
 * held. PMModalDialogue is checked for answering its delegate once and then removing itself from
 * its host.
 */
#include "PresetScreenFixtures.h"

using namespace pmtest;

namespace
{
    // Records every button passed to buttonClick, in order, so a test can count the clicks and see
    // which button sent each one.
    struct Clicks final : public PMSimpleButton::Delegate
    {
        void buttonClick (PMSimpleButton* b) override { clicked.push_back (b); }
        std::vector<PMSimpleButton*> clicked;
    };

    // The image is created cleared and then filled, so every pixel is c and a snapshot pixel can
    // be compared exactly to a known colour.
    juce::Image solid (juce::Colour c, int w, int h)
    {
        juce::Image img (juce::Image::ARGB, w, h, true);
        juce::Graphics (img).fillAll (c);
        return img;
    }
}

// A click is a press and a release inside while enabled; leaving and coming back still clicks.
TEST (PresetWidgets, ButtonClicksOnlyOnAReleaseInsideWhileEnabled)
{
    struct Case
    {
        const char* name;
        bool enabled;
        juce::Point<float> release;
        int clicks;
    };

    // The button spans 0..60 by 0..30. A release at x 60 is past the last column, 59.4 still falls
    // on the last pixel, and y 45 is below the button.
    const Case cases[] = {
        { "inside", true, { 10.0f, 10.0f }, 1 },
        { "far edge is outside", true, { 60.0f, 10.0f }, 0 },
        { "last pixel is inside", true, { 59.4f, 29.4f }, 1 },
        { "released below", true, { 10.0f, 45.0f }, 0 },
        { "disabled", false, { 10.0f, 10.0f }, 0 },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        Clicks clicks;
        PMSimpleButton button;
        button.delegate = &clicks;
        button.enabled = c.enabled;
        button.setBounds (0, 0, 60, 30);

        // The press always lands inside, so pressed reflects only the enabled flag.
        button.mouseDown (mouseAt (button, { 10.0f, 10.0f }));
        EXPECT_EQ (button.pressed, c.enabled);
        button.mouseUp (mouseAt (button, c.release));
        EXPECT_EQ ((int) clicks.clicked.size(), c.clicks);
        // A release clears pressed whether or not it produced a click.
        EXPECT_FALSE (button.pressed);
    }
}

TEST (PresetWidgets, ButtonDrawsThePictureOfItsStateAtItsSize)
{
    PMSimpleButton button;
    button.setImages (solid (juce::Colours::red, 96, 48), solid (juce::Colours::green, 96, 48), solid (juce::Colours::blue, 96, 48), 48.0f, 24.0f);
    button.setBounds (0, 0, 60, 30);
    // A 48 by 24 picture is centred in 60 by 30: (60 - 48) / 2 = 6 across and (30 - 24) / 2 = 3
    // down.
    EXPECT_EQ (button.getImageArea(), juce::Rectangle<float> (6.0f, 3.0f, 48.0f, 24.0f));

    auto centre = [&button] { return button.createComponentSnapshot (button.getLocalBounds(), true, 1.0f).getPixelAt (30, 15); };
    // (2, 1) lies left of and above the 6, 3 image area, so it stays transparent while a size is
    // set.
    auto corner = [&button] { return button.createComponentSnapshot (button.getLocalBounds(), true, 1.0f).getPixelAt (2, 1); };

    EXPECT_EQ (centre(), juce::Colours::red);
    EXPECT_EQ (corner().getAlpha(), 0);
    button.mouseDown (mouseAt (button, { 30.0f, 15.0f }));
    EXPECT_EQ (centre(), juce::Colours::green);
    // The button is still pressed here, yet disabling shows the blue picture, so the disabled
    // state wins over pressed.
    button.enabled = false;
    EXPECT_EQ (centre(), juce::Colours::blue);

    // Without a size the picture fills the button.
    button.imageWidth = button.imageHeight = 0.0f;
    // With no size the picture is stretched over the whole bounds, so the corner pixel now shows
    // it too.
    EXPECT_EQ (corner(), juce::Colours::blue);
}

TEST (PresetWidgets, AHeldDisplayDimsItsTitle)
{
    struct Opener final : public PMRevealButton::Delegate
    {
        void revealButtonClicked() override { ++opened; }
        void nextPresetButtonClicked() override {}
        void prevPresetButtonClicked() override {}
        bool canSelectNextPreset() override { return false; }
        bool canSelectPrevPreset() override { return false; }
        int opened = 0;
    } opener;

    PMRevealButton::Settings settings;
    settings.hasArrows = false;
    settings.fontHeight = 30.0f;
    // A known background colour lets the dimmed title's brightness be predicted.
    settings.backgroundImage = solid (juce::Colour (0xff102030), 4, 4);
    PMRevealButton display (settings, &opener);
    display.setBounds (0, 0, 60, 31);
    display.preset.valid = true;
    display.preset.title = "MMMMMMMM";

    auto brightest = [&display]
    {
        const auto img = display.createComponentSnapshot (display.getLocalBounds(), true, 1.0f);
        float best = 0.0f;

        for (int y = 0; y < img.getHeight(); ++y)
            for (int x = 0; x < img.getWidth(); ++x)
                best = juce::jmax (best, img.getPixelAt (x, y).getBrightness());

        return best;
    };

    const float idle = brightest();
    display.mouseDown (mouseAt (display, { 5.0f, 5.0f }));
    const float held = brightest();
    // Held brightness should be 70% of the idle peak blended with 30% of the background's. The
    // background pixel itself stays undimmed.
    EXPECT_NEAR (held, 0.7f * idle + 0.3f * juce::Colour (0xff102030).getBrightness(), 0.06f);
    EXPECT_EQ (display.createComponentSnapshot (display.getLocalBounds(), true, 1.0f).getPixelAt (0, 0), juce::Colour (0xff102030));

    // y 40 is below the 31-high display, so this release must not reveal.
    display.mouseUp (mouseAt (display, { 5.0f, 40.0f }));
    EXPECT_EQ (opener.opened, 0);
    EXPECT_FALSE (display.prevButton.isVisible());
}

TEST (PresetWidgets, TheBoxAnswersOnceAndTakesItselfOff)
{
    struct Answers final : public PMModalDialogue::Delegate
    {
        void modalViewResponse (int id, int response, int category, int index) override { got.push_back ({ id, response, category, index }); }
        std::vector<std::array<int, 4>> got;
    };

    // A response of 1 is produced by Delete and 0 by Cancel.
    for (int response : { 1, 0 })
    {
        Answers answers;
        juce::Component host;
        PMModalDialogue box;
        box.host = &host;
        box.delegate = &answers;
        box.category = 4;
        box.index = 7;
        host.setBounds (0, 0, 370, 335);
        box.setBounds (13, 13, 344, 309);
        host.addAndMakeVisible (box);

        click (response == 1 ? box.deleteButton : box.cancelButton);
        // There is exactly one call, carrying id 0, the response, and the category and index set
        // on the box.
        EXPECT_EQ (answers.got, (std::vector<std::array<int, 4>> { { 0, response, 4, 7 } }));
        EXPECT_EQ (box.getParentComponent(), nullptr);
    }
}
