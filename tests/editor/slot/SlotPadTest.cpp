// The slot pad: its two layouts, where its popups open, the sync tooltip, what it reports to the
// window, and how it shows its slot's pattern and knobs.
#include "slot/SlotPad.h"
#include "ZQSequencer.h"
#include "ImageHelpers.h"
#include "support/EditorEvents.h"
#include "support/SharedFonts.h"

#include <gtest/gtest.h>

#include <map>
#include <vector>

namespace
{
    using TestSupport::mouseAt;

    using Window = TestSupport::FakeWindow;

    // The window's pad layout: desktop pads 168 x 136 on a 176 x 144 grid from (32, 32), compact
    // pads 158 x 95 on a 168 x 104 grid from (17, 17), with the artwork centred.
    juce::Rectangle<int> padBounds (int slot, int editorW, int editorH)
    {
        // Column 0 to 3 and row 0 to 2 come from the slot; x0 centres the 1024-wide artwork, y0
        // centres the 488-tall (desktop) or 335-tall (compact) one. At 1024 x 488, slot 5 is
        // column 1, row 1: (32 + 176, 32 + 144) = (208, 176), 168 x 136.
        const int c = slot % 4, r = slot / 4;
        const float x0 = (float) (editorW * 0.5 - 512.0);
        if (editorH >= 488)
        {
            const float y0 = (float) (editorH * 0.5 - 244.0);
            return { (int) (x0 + (float) (32 + 176 * c)), (int) (y0 + (float) (32 + 144 * r)), 168, 136 };
        }
        // Any height below 488 is compact; at 335, y0 is 0 and slot 5 lands at (185, 121), 158 x
        // 95.
        const float y0 = (float) (editorH * 0.5 - 167.5);
        return { (int) (x0 + (float) (17 + 168 * c)), (int) (y0 + (float) (17 + 104 * r)), 158, 95 };
    }

    // A window with its main page and the twelve pads, set up as the window does it.
    struct Page
    {
        juce::Component editor, mainPage;
        Window window;
        // Declared before the pads, the sequencers and window are destroyed after them, so no pad
        // is left pointing at a freed sequencer.
        ZQSequencer sequencers[12];
        PadButton pads[12];

        explicit Page (int height = 488)
        {
            editor.setSize (1024, height);
            mainPage.setBounds (0, 0, 1024, height);
            editor.addAndMakeVisible (mainPage);
            for (int s = 0; s < 12; ++s)
            {
                // The same fake window is handed in for both window arguments, so every report
                // lands in one call list.
                pads[s].setUp (s, &sequencers[s], &editor, &window, &window);
                mainPage.addAndMakeVisible (pads[s]);
            }
            // Bounds are set only once every pad is a child of the main page.
            layOut();
        }

        // Must be called again after resizing the editor; the pads do not follow its size on their
        // own.
        void layOut()
        {
            mainPage.setBounds (editor.getLocalBounds());
            for (int s = 0; s < 12; ++s)
                pads[s].setBounds (padBounds (s, editor.getWidth(), editor.getHeight()));
        }
    };
}

// The layout switches at exactly 488: 488 gives the desktop layout with knobs, 487 the compact one
// with sync buttons.
TEST (SlotPad, LayoutFollowsTheWindowHeight)
{
    struct Expect
    {
        int height;
        bool knobs;
        juce::Rectangle<int> gain, pan, sync, patterns, instrument, thumbnail;
    };
    // Child rectangles are in pad coordinates; the compact case leaves the knob rectangles empty
    // because hidden knobs are not checked.
    const Expect cases[] = {
        { 488, true, { 8, 104, 24, 24 }, { 68, 104, 24, 24 }, { 9, 105, 72, 24 }, { 136, 105, 24, 24 },
          { 0, 8, 168, 25 }, { 8, 32, 152, 52 } },
        { 487, false, {}, {}, { 7, 64, 72, 24 }, { 126, 64, 24, 24 }, { 0, 4, 158, 25 }, { 7, 31, 144, 24 } },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.height);
        Page page (c.height);
        for (auto& pad : page.pads)
        {
            EXPECT_EQ (pad.isDesktopLayout(), c.knobs);
            EXPECT_EQ (pad.panKnob.isVisible(), c.knobs);
            EXPECT_EQ (pad.gainKnob.isVisible(), c.knobs);
            // The sync buttons keep bounds in the desktop layout too, checked below, although only
            // the compact layout shows them.
            EXPECT_EQ (pad.syncButtons.isVisible(), ! c.knobs);
            if (c.knobs)
            {
                EXPECT_EQ (pad.gainKnob.getBounds(), c.gain);
                EXPECT_EQ (pad.panKnob.getBounds(), c.pan);
            }
            EXPECT_EQ (pad.syncButtons.getBounds(), c.sync);
            EXPECT_EQ (pad.patternsButton.getBounds(), c.patterns);
            EXPECT_EQ (pad.instrumentList.revealButton.getBounds(), c.instrument);
            EXPECT_EQ (pad.seqRep.getBounds(), c.thumbnail);
            EXPECT_TRUE (pad.seqRep.isVisible());
            EXPECT_TRUE (pad.patternsButton.isVisible());
        }
    }
}

// Shrinking to 335 and laying out again must carry every pad, not just the first, into the compact
// layout.
TEST (SlotPad, ResizingTheWindowSwitchesEveryPad)
{
    Page page (488);
    page.editor.setSize (1024, 335);
    page.layOut();
    for (auto& pad : page.pads)
    {
        EXPECT_FALSE (pad.panKnob.isVisible());
        EXPECT_TRUE (pad.syncButtons.isVisible());
    }
}

TEST (SlotPad, PopupAnchorForEverySlot)
{
    // (dx, dy) from the pad: the last column 40 (desktop) or 140 (compact) to the right, the other
    // columns 160 or 260; rows 0 / -140 / -300 up (30 down for the first compact row).
    const int desktop[12][2] = { { 160, 0 }, { 160, 0 }, { 160, 0 }, { 40, 0 },
                                 { 160, -140 }, { 160, -140 }, { 160, -140 }, { 40, -140 },
                                 { 160, -300 }, { 160, -300 }, { 160, -300 }, { 40, -300 } };
    const int compact[12][2] = { { 260, 30 }, { 260, 30 }, { 260, 30 }, { 140, 30 },
                                 { 260, -140 }, { 260, -140 }, { 260, -140 }, { 140, -140 },
                                 { 260, -300 }, { 260, -300 }, { 260, -300 }, { 140, -300 } };
    for (int height : { 488, 335 })
    {
        Page page (height);
        for (int s = 0; s < 12; ++s)
        {
            SCOPED_TRACE (testing::Message() << "height " << height << " slot " << s);
            // The anchor offset depends only on slot and layout, never on where the pad sits.
            const auto& d = height >= 488 ? desktop[s] : compact[s];
            EXPECT_EQ (PadButton::popupAnchorOffset (s, height >= 488), juce::Point<int> (d[0], d[1]));

            auto& pad = page.pads[s];
            // Opening places the popup's title button at the pad's position plus the offset,
            // pad-sized, while the popup itself fills the main page.
            pad.btnClicked (&pad.patternsButton);
            EXPECT_EQ (pad.popup.titleButton.getBounds(),
                       juce::Rectangle<int> (pad.getX() + d[0], pad.getY() + d[1], pad.getWidth(), pad.getHeight()));
            EXPECT_EQ (pad.popup.getBounds(), page.mainPage.getLocalBounds());
            // Closed before the next slot, so each check sees a single popup on the page.
            pad.popup.close();
        }
    }
}

TEST (SlotPad, PopupListOffsetsByRow)
{
    Page page;
    for (int s = 0; s < 12; ++s)
    {
        EXPECT_EQ (page.pads[s].popup.listOffsetX, 0);
        // Only the vertical list offset varies, by row: -120 for slots 0 to 3, 0 for 4 to 7, 40
        // for 8 to 11.
        EXPECT_EQ (page.pads[s].popup.listOffsetY, s < 4 ? -120 : (s < 8 ? 0 : 40)) << s;
    }
}

TEST (SlotPad, PatternsButtonOpensThePopupOnTopOfTheMainPage)
{
    Page page;
    auto& pad = page.pads[5];
    pad.btnClicked (&pad.patternsButton);
    ASSERT_EQ (pad.popup.getParentComponent(), &page.mainPage);
    // The last child is painted last, so the popup lies over the twelve pads.
    EXPECT_EQ (page.mainPage.getChildComponent (page.mainPage.getNumChildComponents() - 1), &pad.popup);
    EXPECT_TRUE (pad.popup.isVisible());
    EXPECT_TRUE (pad.popup.twoColumnMode);
    EXPECT_TRUE (pad.popup.titleList.twoColumns);
    // The pad's popup has Load and Save but no New.
    EXPECT_EQ (pad.popup.categoryList.loadButton.getParentComponent(), &pad.popup.categoryList);
    EXPECT_EQ (pad.popup.categoryList.newButton.getParentComponent(), nullptr);
    // The title button only anchors the panels; nobody shows it.
    EXPECT_EQ (pad.popup.titleButton.getParentComponent(), nullptr);

    // Another pad's popup opened later lies above; reopening brings this one back on top, the
    // same member with the same selection.
    pad.popup.setSelectedPreset (4, 3, true);
    page.pads[2].btnClicked (&page.pads[2].patternsButton);
    // A second click on the same pad re-raises its existing popup rather than building a new one,
    // so the selection of category 4, title 3 survives.
    pad.btnClicked (&pad.patternsButton);
    EXPECT_EQ (page.mainPage.getChildComponent (page.mainPage.getNumChildComponents() - 1), &pad.popup);
    EXPECT_EQ (pad.popup.selectedCategory, 4);
    EXPECT_EQ (pad.popup.selectedIndex, 3);
    EXPECT_TRUE (pad.popup.titleList.isVisible());

    pad.btnClicked (&pad.seqRep); // other components: nothing
}

TEST (SlotPad, PopupWithoutSelectionOpensOnTheCategoriesOnly)
{
    Page page;
    auto& pad = page.pads[0];
    // A category of -1 means nothing is selected, so opening shows only the category list with no
    // row highlighted.
    pad.popup.setSelectedPreset (-1, -1, true);
    pad.btnClicked (&pad.patternsButton);
    EXPECT_FALSE (pad.popup.titleList.isVisible());
    EXPECT_EQ (pad.popup.categoryList.selectedIndex, -1);
}

TEST (SlotPad, ChoicesGoToTheWindowWithTheSlot)
{
    Page page;
    auto& pad = page.pads[7];
    auto& w = page.window;

    pad.btnClicked (&pad.patternsButton);
    // Picking a category and then a title produces a single report, carrying the pad's slot, 7,
    // and both numbers.
    pad.popup.modulePresetChange (0, 9);
    pad.popup.modulePresetChange (1, 15);
    EXPECT_TRUE (pad.popup.getParentComponent() != nullptr); // a choice leaves it open
    // Loading closes the popup, so it is opened again before saving.
    pad.popup.presetListLoadButtonClicked (0);
    EXPECT_EQ (pad.popup.getParentComponent(), nullptr);
    pad.btnClicked (&pad.patternsButton);
    pad.popup.presetListSaveButtonClicked (0);
    pad.radioButtonIndexChange (&pad.syncButtons, 2);
    pad.listItemChanged (0, 3);
    pad.listItemChanged (1, 4); // not the instrument list: ignored
    // Showing the factory list reports nothing to the window.
    pad.showFactoryPresetList();

    // Compared as a whole vector, so both the order of the reports and the absence of any extra
    // one are checked.
    EXPECT_EQ (w.calls, (std::vector<juce::String> { "preset 7 9 15", "load 7", "save 7", "sync 7 2", "instrument 7 3" }));
}

TEST (SlotPad, ReleaseOnTheThumbnailsRightEdgeOpensTheEditor)
{
    Page page;
    auto& rep = page.pads[10].seqRep;
    rep.mouseDown (mouseAt (rep, 10, 10));
    // A release exactly on the right edge, x equal to the width, still counts as inside; one pixel
    // further does not, so only one editor call is recorded.
    rep.mouseUp (mouseAt (rep, (float) rep.getWidth(), 10));
    rep.mouseDown (mouseAt (rep, 10, 10));
    rep.mouseUp (mouseAt (rep, (float) rep.getWidth() + 1.0f, 10));
    EXPECT_EQ (page.window.calls, (std::vector<juce::String> { "editor 10" }));
}

TEST (SlotPad, InstrumentPopupRectangle)
{
    Page page;
    for (int s : { 0, 5, 11 })
    {
        auto& pad = page.pads[s];
        // List 0, the instrument list, opens 90 right of and 30 above its pad, whatever the slot;
        // any other list id gets the same fixed rectangle.
        EXPECT_EQ (pad.getListBounds (0), juce::Rectangle<float> ((float) pad.getX() + 90.0f, (float) pad.getY() - 30.0f, 230.0f, 155.0f));
        EXPECT_EQ (pad.getListBounds (3), juce::Rectangle<float> (100.0f, 30.0f, 200.0f, 100.0f));
    }
}

TEST (SlotPad, InstrumentChoiceClosesTheListPopup)
{
    Page page;
    auto& pad = page.pads[1];
    pad.instrumentList.revealButtonClicked (&pad.instrumentList.revealButton);
    ASSERT_TRUE (pad.instrumentList.isOpen);
    // Choosing an instrument both closes the open list and reports the slot and the new index.
    pad.listItemChanged (0, 6);
    EXPECT_FALSE (pad.instrumentList.isOpen);
    EXPECT_EQ (page.window.calls, (std::vector<juce::String> { "instrument 1 6" }));
}

TEST (SlotPad, SyncToolTipPlacement)
{
    // The compact layout is used because only that one shows the sync buttons.
    Page page (335);
    auto& pad = page.pads[4];
    ASSERT_EQ (pad.syncButtons.getBounds(), juce::Rectangle<int> (7, 64, 72, 24));

    struct Case { int index; float x; juce::Rectangle<int> bounds; };
    const Case cases[] = {
        // "none" is shifted 7 right and starts 3 left of the pad, where the pad cuts it.
        { 0, 12.0f, { -3, 36, 58, 28 } },
        { 1, 36.0f, { 9, 36, 68, 28 } },
        { 2, 60.0f, { 23, 36, 87, 28 } },
    };
    // The tooltip is centred on the pointer in pad coordinates, taken as the buttons' x plus the
    // given x, and sits 28 high directly above the buttons (64 - 28 = 36). Index 1: 7 + 36 - 68 /
    // 2 = 9. Index 2: 7 + 60 - 43.5 = 23.5, which ends up at 23.
    for (const auto& c : cases)
    {
        pad.radioButtonMouseOver (&pad.syncButtons, c.index, c.x);
        EXPECT_TRUE (pad.syncToolTip.isVisible());
        EXPECT_EQ (pad.syncToolTip.currentIndex, c.index);
        EXPECT_EQ (pad.syncToolTip.getBounds(), c.bounds);
        pad.radioButtonMouseOut (&pad.syncButtons, c.index);
        EXPECT_FALSE (pad.syncToolTip.isVisible());
    }

    // An index with no picture is ignored.
    pad.radioButtonMouseOver (&pad.syncButtons, 3, 84.0f);
    // Neither index 3 nor -1 has a picture, and a width of 0 marks such an index.
    pad.radioButtonMouseOver (&pad.syncButtons, -1, 0.0f);
    EXPECT_FALSE (pad.syncToolTip.isVisible());
    EXPECT_EQ (PadButton::syncToolTipWidth (3), 0);
}

TEST (SlotPad, KnobsFollowTheParameters)
{
    Page page;
    auto& pad = page.pads[3];
    // Slot s owns parameter ids 5 + 11 * s (pan) and 6 + 11 * s (gain); for slot 3 that is 38 and
    // 39.
    EXPECT_EQ (pad.panParamId, 5 + 33);
    EXPECT_EQ (pad.gainParamId, 6 + 33);
    EXPECT_EQ (pad.panKnob.getParamId(), 38);
    EXPECT_EQ (pad.gainKnob.getParamId(), 39);

    page.window.values[38] = 0.25f;
    page.window.values[39] = 0.75f;
    // A tick copies the window's current values into the knobs.
    pad.tick();
    EXPECT_EQ (pad.panKnob.getValue(), 0.25f);
    EXPECT_EQ (pad.gainKnob.getValue(), 0.75f);

    page.window.values[38] = 0.5f;
    pad.updatePatternAndParameters();
    EXPECT_EQ (pad.panKnob.getValue(), 0.5f);
    // Reading parameters into the knobs never writes back to the window.
    EXPECT_TRUE (page.window.calls.empty());
}

TEST (SlotPad, SetUpShowsTheSlotsInstrumentAndPattern)
{
    juce::Component editor;
    editor.setSize (1024, 488);
    Window window;
    ZQSequencer seq;
    seq.viewState.instrument = 5;
    seq.length = 2;
    ASSERT_TRUE (seq.insertEvent (1, {}, 0.5f).has_value());

    PadButton pad;
    pad.setUp (2, &seq, &editor, &window, &window);
    EXPECT_EQ (pad.slot, 2);
    EXPECT_EQ (pad.instrumentList.selectedIndex, 5);
    // Instrument index 5 is shown under the title "Ghungroos".
    EXPECT_EQ (pad.instrumentList.revealButton.title, "Ghungroos");
    EXPECT_EQ (pad.seqRep.eventCount, 1);
    // The event at beat 1, offset 0.5, in a 2-beat pattern sits at (1 + 0.5) / 2 = 0.75 of the
    // thumbnail.
    EXPECT_FLOAT_EQ (pad.seqRep.eventPositions[0], 0.75f);
    EXPECT_FALSE (pad.syncToolTip.isVisible());
    EXPECT_EQ (pad.syncButtons.numButtons, 3);

    // A view state outside the instruments is shown as the nearest one.
    seq.viewState.instrument = 42;
    PadButton other;
    other.setUp (3, &seq, &editor, &window, &window);
    // With eight instruments, 0 to 7, an index of 42 is clamped to the last one, 7.
    EXPECT_EQ (other.instrumentList.selectedIndex, 7);
}

TEST (SlotPad, TickMovesThePlayhead)
{
    Page page;
    auto& seq = page.sequencers[6];
    seq.isPlaying = 1;
    seq.beatPosition = 2.0;
    page.pads[6].tick();
    EXPECT_TRUE (page.pads[6].seqRep.playing);
    // The expected place matches what the thumbnail test gives for beat 2 at 120 bpm over 4 beats;
    // pad 5's sequencer was never started, so its playhead stays hidden.
    EXPECT_NEAR (page.pads[6].seqRep.playPosition, (2.0f - 0.3674f) / 4.0f, 1.0e-4f);
    EXPECT_FALSE (page.pads[5].seqRep.playing);
}

TEST (SlotPad, SnapshotOfAPadWithAKnownPattern)
{
    TestSupport::SharedFonts fonts;
    Page page;
    auto& seq = page.sequencers[0];
    seq.length = 4;
    ZQSequencer::EventData loud;
    loud.velocity = 127.0f;
    ASSERT_TRUE (seq.insertEvent (0, loud, 0.0f).has_value());
    ASSERT_TRUE (seq.insertEvent (2, loud, 0.5f).has_value());
    auto& pad = page.pads[0];
    // The events were inserted after setUp, so the thumbnail has to be rebuilt to show them.
    pad.updatePatternAndParameters();

    const auto img = pad.createComponentSnapshot (pad.getLocalBounds(), true, 1.0f);
    // The thumbnail lies at (8, 32), 152 x 52: marks at 3 and (146 x 0.625) + 3 within it.
    const int y = 32 + 26;
    // In pad coordinates: beat 0, offset 0 is position 0, giving 8 + 3; beat 2, offset 0.5 is
    // position 0.625, giving (int) (146 * 0.625) = 91, so 8 + 91 + 3. Each mark is full grey in
    // its own column and half alpha in the next.
    for (int x : { 8 + 3, 8 + 91 + 3 })
    {
        EXPECT_EQ (img.getPixelAt (x, y), juce::Colour (0xffcccccc)) << x;
        EXPECT_EQ (img.getPixelAt (x + 1, y).getAlpha(), 128) << x;
    }
    // Column 58 lies between the two marks and stays empty.
    EXPECT_EQ (img.getPixelAt (8 + 50, y).getAlpha(), 0);
}

TEST (SlotPad, InstrumentListThroughItsPanel)
{
    // Through the real list: a release on a new row reports it and the pad closes the popup; a
    // release on the selected row closes it and reports nothing (the list's rule).
    Page page;
    auto& pad = page.pads[4];
    auto& list = pad.instrumentList;
    // Starting from item 0 makes the row under (150, 80), item 5, a new choice.
    pad.instrumentList.setItemIndex (0);

    list.revealButtonClicked (&list.revealButton);
    ASSERT_TRUE (list.isOpen);
    EXPECT_EQ (list.getBounds(), juce::Rectangle<int> (pad.getX() + 90, pad.getY() - 30, 230, 155));
    list.mouseDown (mouseAt (list, 150, 80));
    list.mouseUp (mouseAt (list, 150, 80));
    EXPECT_FALSE (list.isOpen);
    EXPECT_EQ (page.window.calls, (std::vector<juce::String> { "instrument 4 5" }));

    // Releasing on the row that is now selected closes the list without a second report.
    list.revealButtonClicked (&list.revealButton);
    ASSERT_TRUE (list.isOpen);
    list.mouseDown (mouseAt (list, 150, 80));
    list.mouseUp (mouseAt (list, 150, 80));
    EXPECT_FALSE (list.isOpen);
    EXPECT_EQ (page.window.calls.size(), 1u);
}

TEST (SlotPad, ArtProbes)
{
    // These look at the embedded pictures; a build without them fails here.
    ASSERT_TRUE (ZQGraphics::GetImage ("knob_front_xxs").isValid()) << "the pad's pictures are missing from this build";
    ASSERT_TRUE (ZQGraphics::GetImage ("button_patterns_default").isValid()) << "the pad's pictures are missing from this build";

    TestSupport::SharedFonts fonts;
    // A display scale of 1 makes the pictures draw at one pixel per unit, so the pixel counts
    // below are stable; 0 afterwards clears the override.
    ZQGraphics::setDisplayScaleOverride (1.0);
    Page page;
    auto& pad = page.pads[0];
    const auto img = pad.createComponentSnapshot (pad.getLocalBounds(), true, 1.0f);

    // The knob caps and the patterns glyph draw something inside their boxes; the area between
    // the knobs and the patterns button stays clear.
    int knobPixels = 0, buttonPixels = 0;
    for (int y = 0; y < 24; ++y)
        for (int x = 0; x < 24; ++x)
        {
            // The boxes are the desktop gain knob at (8, 104) and the patterns button at (136,
            // 105), both 24 x 24.
            knobPixels += img.getPixelAt (8 + x, 104 + y).getAlpha() > 0 ? 1 : 0;
            buttonPixels += img.getPixelAt (136 + x, 105 + y).getAlpha() > 0 ? 1 : 0;
        }
    EXPECT_GT (knobPixels, 100);
    EXPECT_GT (buttonPixels, 20);
    // A point between the pan knob and the patterns button, where nothing is drawn.
    EXPECT_EQ (img.getPixelAt (115, 116).getAlpha(), 0);
    ZQGraphics::setDisplayScaleOverride (0.0);
}
