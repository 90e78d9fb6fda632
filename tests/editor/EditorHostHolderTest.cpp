// The window in what its host holds it in: the border colour beyond the artwork and beyond the window.
#include "PluginEditor.h"

#include "PluginProcessor.h"
#include "support/OpenWindow.h"

#include <memory>

#include <gtest/gtest.h>

namespace
{
    using Rect = juce::Rectangle<int>;

    using TestSupport::openWindow;
}

//==============================================================================
TEST (PluginEditor, OutsideTheArtworkTheWindowIsDarkGrey)
{
    TizzoAudioProcessor p;
    auto editor = openWindow (p);
    editor->setSize (1100, 520);

    auto image = editor->createComponentSnapshot (editor->getLocalBounds(), true, 1.0f);
    // The artwork spans x 38 to 1062 and y 16 to 504.
    for (auto pt : { juce::Point<int> (5, 5), juce::Point<int> (37, 300), juce::Point<int> (1063, 300),
                     juce::Point<int> (500, 10), juce::Point<int> (500, 510), juce::Point<int> (1099, 519) })
        EXPECT_EQ (image.getPixelAt (pt.x, pt.y).getARGB(), 0xff555555u) << pt.toString();

    // Grown by the constrainer to 1600 x 900 (artwork at 288, 206), and to a compact 1600 x 400
    // (artwork at 288, 32.5): every pixel outside the artwork has the border colour.
    struct Case { int w, h; Rect art; };
    for (const auto& c : { Case { 1600, 900, { 288, 206, 1024, 488 } }, Case { 1600, 400, { 288, 32, 1024, 336 } } })
    {
        SCOPED_TRACE (juce::String (c.w) + " x " + juce::String (c.h));
        editor->setBoundsConstrained ({ 0, 0, c.w, c.h });
        ASSERT_EQ (editor->getBounds(), Rect (0, 0, c.w, c.h));
        image = editor->createComponentSnapshot (editor->getLocalBounds(), true, 1.0f);

        int wrong = 0;
        for (int y = 0; y < c.h; y += 3)
            for (int x = 0; x < c.w; x += 3)
                if (! c.art.contains (x, y) && image.getPixelAt (x, y).getARGB() != 0xff555555u)
                    ++wrong;
        EXPECT_EQ (wrong, 0);
        EXPECT_NE (image.getPixelAt (c.art.getCentreX(), c.art.getY() + 10).getARGB(), 0xff555555u);
    }
}

TEST (PluginEditor, RoomAHostGivesBeyondTheWindowIsDarkGrey)
{
    // A host's wrapper that paints black behind the window and holds it to its limits, as the
    // framework's LV2 wrapper does when its host makes it larger than the window's largest size.
    struct Wrapper : juce::Component
    {
        Wrapper() { setOpaque (true); }
        void paint (juce::Graphics& g) override { g.fillAll (juce::Colours::black); }
    };

    TizzoAudioProcessor p;
    auto editor = openWindow (p);
    auto wrapper = std::make_unique<Wrapper>();
    wrapper->setSize (editor->getWidth(), editor->getHeight());
    wrapper->addAndMakeVisible (*editor);

    // Pixels of the wrapper outside the window (every third one) that are not the border colour.
    const auto wrongOutside = [&]
    {
        int wrong = 0;
        const auto room = wrapper->getLocalBounds();
        const auto window = editor->getBounds();
        for (auto band : { room.withLeft (window.getRight()), room.withTop (window.getBottom()) })
        {
            if (band.isEmpty())
                continue;
            const auto image = wrapper->createComponentSnapshot (band, true, 1.0f);
            for (int y = 0; y < band.getHeight(); y += 3)
                for (int x = 0; x < band.getWidth(); x += 3)
                    if (image.getPixelAt (x, y).getARGB() != 0xff555555u)
                        ++wrong;
        }
        return wrong;
    };

    struct Case { int w, h; bool hostResizesTheWindow; Rect window; };
    const Case cases[] = {
        { 4008, 2634, true, { 0, 0, 3840, 2400 } },  // past the largest size
        { 1300, 700, false, { 0, 0, 3840, 2400 } },  // smaller, the window not told
        { 1600, 900, true, { 0, 0, 1600, 900 } },    // the window fills it again
        { 1600, 1000, false, { 0, 0, 1600, 900 } },
        { 1024, 335, true, { 0, 0, 1024, 335 } },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (juce::String (c.w) + " x " + juce::String (c.h));
        wrapper->setSize (c.w, c.h);
        if (c.hostResizesTheWindow)
            editor->setBoundsConstrained (wrapper->getLocalBounds());
        ASSERT_EQ (editor->getBounds(), c.window);
        EXPECT_EQ (wrongOutside(), 0);

        // Behind the window; of no size where the window fills the wrapper, so that nothing changes
        // for the many hosts that size their wrapper to the window.
        ASSERT_EQ (wrapper->getNumChildComponents(), 2);
        EXPECT_EQ (wrapper->getChildComponent (1), editor.get());
        const auto* backdrop = wrapper->getChildComponent (0);
        EXPECT_EQ (backdrop->getBounds().isEmpty(), c.window.contains (wrapper->getLocalBounds()));
        bool self = true, children = true;
        backdrop->getInterceptsMouseClicks (self, children);
        EXPECT_FALSE (self || children);
    }

    // Taken out of the wrapper, the window takes its backdrop along; a wrapper that goes first
    // leaves nothing behind to touch.
    wrapper->removeChildComponent (editor.get());
    EXPECT_EQ (wrapper->getNumChildComponents(), 0);
    wrapper->addAndMakeVisible (*editor);
    EXPECT_EQ (wrapper->getNumChildComponents(), 2);
    wrapper.reset();
    editor->setSize (1100, 520);
    editor.reset();
}
