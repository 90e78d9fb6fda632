// The twelve pads on a real window with one pad's factory popup open: a smoke test that runs only
// where an X display can be had (Xvfb). With TIZZO_SCREENSHOT_DIR set it leaves a picture of the
// main page there.
#include <gtest/gtest.h>

#include <juce_gui_basics/juce_gui_basics.h>

#include "slot/SlotPad.h"
#include "ImageHelpers.h"
#include "ZQSequencer.h"
#include "support/EditorEvents.h"
#include "support/RealWindows.h"
#include "support/SharedFonts.h"

#include <cstdlib>
#include <map>

namespace
{
    using TestSupport::FakeWindow;
    using TestSupport::SharedFonts;

    struct MainPage : juce::Component
    {
        // Loaded once, when the page is constructed; an invalid image leaves only the fill.
        juce::Image art = ZQGraphics::GetImage ("slots_main_desktop");
        void paint (juce::Graphics& g) override
        {
            g.fillAll (juce::Colour (0xff1b1c20));
            if (art.isValid())
                g.drawImage (art, getLocalBounds().toFloat());
        }
    };
}

TEST (SlotPadScreen, TwelvePadsWithThePopupOpen)
{
    // Without an X display the test goes no further.
    TIZZO_REQUIRE_REAL_WINDOW();

    SharedFonts fonts;
    MainPage mainPage;
    mainPage.setBounds (0, 0, 1024, 488);
    FakeWindow window;
    // Slot s gets 1 + s % 8 beats (1 to 8) and 4 * (s + 1) events placed round-robin over its
    // beats, so the pads show different patterns; slot 11, for example, has 48 events over 4
    // beats.
    ZQSequencer sequencers[12];
    PadButton pads[12];
    for (int s = 0; s < 12; ++s)
    {
        auto& seq = sequencers[s];
        seq.length = 1 + s % 8;
        for (int k = 0; k < 4 * (s + 1); ++k)
        {
            ZQSequencer::EventData d;
            d.velocity = (float) (1 + (k * 37) % 127);
            seq.insertEvent (k % seq.length, d, (float) ((k * 5) % 8) / 8.0f);
        }
        seq.viewState.instrument = s % 8;
        // Slot s owns parameter ids 5 + 11 * s and 6 + 11 * s, the pad's pan and gain knobs: pan
        // is centred and gain rises from 0 on slot 0 to 1 on slot 11.
        window.values[5 + 11 * s] = 0.5f;
        window.values[6 + 11 * s] = (float) s / 11.0f;

        pads[s].setUp (s, &seq, &mainPage, &window, &window);
        mainPage.addAndMakeVisible (pads[s]);
        // The window's desktop grid: 168 x 136 pads on 176 x 144 steps from (32, 32).
        pads[s].setBounds (32 + 176 * (s % 4), 32 + 144 * (s / 4), 168, 136);
        // A preselected category and title, so the title list opens beside the categories.
        pads[s].popup.setSelectedPreset (3, 1, true);
    }
    // Only slot 5 plays; the tick below places its playhead before anything is painted.
    sequencers[5].isPlaying = 1;
    sequencers[5].beatPosition = 2.5;
    for (auto& pad : pads)
        pad.tick();

    mainPage.setVisible (true);
    // Putting the page on the desktop gives it a peer, which the pending repaint below needs.
    mainPage.addToDesktop (0);
    ASSERT_NE (mainPage.getPeer(), nullptr);

    pads[5].btnClicked (&pads[5].patternsButton);
    ASSERT_EQ (pads[5].popup.getParentComponent(), &mainPage);
    // Flushes the repaints the popup caused before the snapshot is taken.
    mainPage.getPeer()->performAnyPendingRepaintsNow();

    const auto shot = mainPage.createComponentSnapshot (mainPage.getLocalBounds(), true, 1.0f);
    // The open popup's panels are painted over the pads, in their paper colours, and the playing
    // pad shows its playhead.
    const auto cat = pads[5].popup.categoryList.getBounds();
    const auto titles = pads[5].popup.titleList.getBounds();
    EXPECT_EQ (shot.getPixelAt (cat.getX() + 4, cat.getBottom() - 4), juce::Colour (ZQPopupFactoryList::categoryPanelColour));
    EXPECT_EQ (shot.getPixelAt (titles.getRight() - 5, titles.getBottom() - 5), juce::Colour (ZQPopupFactoryList::titlePanelColour));
    const auto& rep = pads[5].seqRep;
    // Same formula the thumbnail uses, in main-page coordinates: pad origin plus thumbnail origin
    // plus width times the playhead place.
    const int playheadX = pads[5].getX() + rep.getX() + (int) ((float) rep.getWidth() * rep.playPosition);
    EXPECT_EQ (shot.getPixelAt (playheadX, pads[5].getY() + rep.getY() + rep.getHeight() / 2), juce::Colour (SeqRep::playheadColour));

    if (const char* dir = std::getenv ("TIZZO_SCREENSHOT_DIR"))
    {
        auto file = juce::File (dir).getChildFile ("pads_popup_open.png");
        // JUCE's FileOutputStream appends to an existing file, so an older picture is removed
        // first.
        file.deleteFile();
        juce::FileOutputStream out (file);
        ASSERT_TRUE (out.openedOk());
        juce::PNGImageFormat().writeImageToStream (shot, out);
    }

    // Taken off the desktop before the page and pads are destroyed at the end of the scope.
    mainPage.removeFromDesktop();
}
