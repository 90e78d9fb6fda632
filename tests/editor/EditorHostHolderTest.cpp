// The window in what its host holds it in: the border colour beyond the artwork and beyond the window.
#include "PluginEditor.h"

#include "PluginProcessor.h"
#include "support/TestProcessor.h"
#include "support/OpenWindow.h"

#include <memory>

#include <gtest/gtest.h>

namespace
{
    using Rect = juce::Rectangle<int>;

    using TestSupport::openWindow;
    using WrapperType = juce::AudioProcessor::WrapperType;

    // The design's mid grey, beyond the artwork.
    constexpr juce::uint32 borderColour = 0xff555555;

    // Every wrapper type the framework can load a plug-in as, and whether the window brings bands of
    // the border colour into its holder: only where the holder can be larger than the window (an LV2
    // host's socket, the Standalone's frame). The others size their holder to the window, and some
    // (AudioUnit, VST2) take the holder's first child for the window: there it stands alone.
    struct WrapperCase
    {
        WrapperType type;
        bool bands;
    };

    const WrapperCase allWrapperTypes[] = {
        { juce::AudioProcessor::wrapperType_Undefined, false },   { juce::AudioProcessor::wrapperType_VST, false },
        { juce::AudioProcessor::wrapperType_VST3, false },        { juce::AudioProcessor::wrapperType_AudioUnit, false },
        { juce::AudioProcessor::wrapperType_AudioUnitv3, false }, { juce::AudioProcessor::wrapperType_AAX, false },
        { juce::AudioProcessor::wrapperType_Standalone, true },   { juce::AudioProcessor::wrapperType_Unity, false },
        { juce::AudioProcessor::wrapperType_LV2, true },
    };

    // The processor as that wrapper makes it.
    std::unique_ptr<TizzoAudioProcessor> processorLoadedAs (WrapperType type)
    {
        juce::AudioProcessor::setTypeOfNextNewPlugin (type);
        auto p = std::make_unique<TestSupport::Processor>();
        juce::AudioProcessor::setTypeOfNextNewPlugin (juce::AudioProcessor::wrapperType_Undefined);
        return p;
    }

    // A holder as the AudioUnit and VST2 wrappers keep one: it takes its first child for the editor,
    // sizes itself (and so the host's view) from that child and follows its size changes, and on
    // closing tells the processor that this child is the editor going away.
    struct FirstChildHolder final : juce::Component
    {
        explicit FirstChildHolder (juce::Component& editor)
        {
            addAndMakeVisible (editor);
            setBounds (sizeOfFirstChild());
        }

        juce::Rectangle<int> sizeOfFirstChild()
        {
            if (auto* first = getChildComponent (0))
                return getLocalArea (first, first->getLocalBounds()).withZeroOrigin();

            return {};
        }

        void childBoundsChanged (juce::Component*) override
        {
            setSize (sizeOfFirstChild().getWidth(), sizeOfFirstChild().getHeight());
        }

        void close (juce::AudioProcessor& p)
        {
            p.editorBeingDeleted (dynamic_cast<juce::AudioProcessorEditor*> (getChildComponent (0)));
        }
    };
}

//==============================================================================
TEST (PluginEditor, OutsideTheArtworkTheWindowIsDarkGrey)
{
    TestSupport::Processor p;
    auto editor = openWindow (p);
    editor->setSize (1100, 520);

    auto image = editor->createComponentSnapshot (editor->getLocalBounds(), true, 1.0f);
    // The artwork spans x 38 to 1062 and y 16 to 504.
    for (auto pt : { juce::Point<int> (5, 5), juce::Point<int> (37, 300), juce::Point<int> (1063, 300),
                     juce::Point<int> (500, 10), juce::Point<int> (500, 510), juce::Point<int> (1099, 519) })
        EXPECT_EQ (image.getPixelAt (pt.x, pt.y).getARGB(), borderColour) << pt.toString();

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
                if (! c.art.contains (x, y) && image.getPixelAt (x, y).getARGB() != borderColour)
                    ++wrong;
        EXPECT_EQ (wrong, 0);
        EXPECT_NE (image.getPixelAt (c.art.getCentreX(), c.art.getY() + 10).getARGB(), borderColour);
    }
}

TEST (PluginEditor, EveryWrapperTypeLeavesTheWindowFirstInAHolderThatTakesItsFirstChild)
{
    for (const auto [type, bands] : allWrapperTypes)
    {
        SCOPED_TRACE (juce::AudioProcessor::getWrapperTypeDescription (type));
        auto p = processorLoadedAs (type);
        ASSERT_EQ (p->wrapperType, type);

        std::unique_ptr<juce::AudioProcessorEditor> editor (p->createEditorIfNeeded());
        ASSERT_NE (editor, nullptr);
        ASSERT_EQ (p->getActiveEditor(), editor.get());

        {
            FirstChildHolder holder (*editor);
            EXPECT_EQ (holder.getChildComponent (0), editor.get());
            EXPECT_EQ (holder.getLocalBounds(), Rect (0, 0, 1024, 488)) << "the host's view takes the window's size";

            // The user grows the window, then shrinks it to the compact design: the view follows.
            for (const auto size : { Rect (0, 0, 1600, 900), Rect (0, 0, 1024, 335) })
            {
                editor->setSize (size.getWidth(), size.getHeight());
                EXPECT_EQ (holder.getLocalBounds(), size);
                EXPECT_EQ (holder.getChildComponent (0), editor.get());
            }

            // The window alone, or the window first and then its two bands.
            EXPECT_EQ (holder.getNumChildComponents(), bands ? 3 : 1);
            EXPECT_EQ (dynamic_cast<TizzoAudioProcessorEditor&> (*editor).getHostBackdrop() != nullptr, bands);
            EXPECT_EQ (TizzoAudioProcessorEditor::needsHostBackdrop (type), bands);

            holder.close (*p);
            EXPECT_EQ (p->getActiveEditor(), nullptr) << "the processor still holds the window it was told is going";
        }

        if (p->getActiveEditor() != nullptr)
            p->editorBeingDeleted (editor.get());   // so that the failure above is the only one reported
        editor.reset();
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

    for (const auto type : { juce::AudioProcessor::wrapperType_LV2, juce::AudioProcessor::wrapperType_Standalone })
    {
        SCOPED_TRACE (juce::AudioProcessor::getWrapperTypeDescription (type));
        auto p = processorLoadedAs (type);
        auto editor = openWindow (*p);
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
                        if (image.getPixelAt (x, y).getARGB() != borderColour)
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

            // The window first; the bands after it, beside it, never over it, and of no size where
            // the window fills the wrapper, so that nothing changes for hosts that size their
            // wrapper to the window.
            ASSERT_EQ (wrapper->getNumChildComponents(), 3);
            EXPECT_EQ (wrapper->getChildComponent (0), editor.get());
            const auto* backdrop = editor->getHostBackdrop();
            ASSERT_NE (backdrop, nullptr);
            const auto fills = c.window.contains (wrapper->getLocalBounds());
            for (const auto band : { backdrop->rightBand(), backdrop->bandBelow() })
            {
                EXPECT_FALSE (band.intersects (c.window)) << band.toString();
                EXPECT_TRUE (band.isEmpty() || ! fills) << band.toString();
            }
            for (int i = 1; i < 3; ++i)
            {
                bool self = true, children = true;
                wrapper->getChildComponent (i)->getInterceptsMouseClicks (self, children);
                EXPECT_FALSE (self || children);
            }
        }

        // Taken out of the wrapper, the window takes its bands along; a wrapper that goes first
        // leaves nothing behind to touch.
        wrapper->removeChildComponent (editor.get());
        EXPECT_EQ (wrapper->getNumChildComponents(), 0);
        wrapper->addAndMakeVisible (*editor);
        EXPECT_EQ (wrapper->getNumChildComponents(), 3);
        EXPECT_EQ (wrapper->getChildComponent (0), editor.get());
        wrapper.reset();
        editor->setSize (1100, 520);
        editor.reset();
    }
}
