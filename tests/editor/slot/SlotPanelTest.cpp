// The slot control panel: its two designs, the sync tooltip, the instrument list, the shuffle and
// sync groups, the humanize popup and its amounts, and how it follows the parameters.
#include "slot/SlotPanel.h"

#include "ZQParameters.h"
#include "ZQSequencer.h"
#include "editor/widgets/WidgetEvents.h"

#include <gtest/gtest.h>

#include <map>
#include <vector>

namespace
{
    using Rect = juce::Rectangle<int>;

    // The window as the panel sees it: its delegate and the parameter callback.
    struct Window : SlotParameterView::Delegate, ZQUICallback
    {
        ZQSequencer* sequencer = nullptr;
        std::vector<juce::String> calls;
        std::map<int, float> values;
        int valueReads = 0;

        // Records the report and, like a real window, stores the instrument in the sequencer, so
        // the panel's next hasNewState reads it back from there.
        void instrumentChangeFromEditor (int slot, int instrument) override
        {
            calls.push_back ("instrument " + juce::String (slot) + " " + juce::String (instrument));
            if (sequencer != nullptr)
                sequencer->viewState.instrument.store (instrument);
        }
        // Both value getters share one path, so reads through either are counted in valueReads and
        // see the same map.
        float getParameterValue (int id) override { return currentValueForParamId (id); }
        void hostSyncChange (int slot, int mode) override { calls.push_back ("sync " + juce::String (slot) + " " + juce::String (mode)); }
        void closeEditor (int slot) override { calls.push_back ("close " + juce::String (slot)); }

        void valueChanged (EComponent*, int id, float) override { calls.push_back ("value " + juce::String (id)); }
        void ui_beginGesture (EComponent*, int id) override { calls.push_back ("begin " + juce::String (id)); }
        void ui_endGesture (EComponent*, int id) override { calls.push_back ("end " + juce::String (id)); }
        void paramStartChange (EComponent*, int id, juce::Point<float>) override { calls.push_back ("start " + juce::String (id)); }
        float currentValueForParamId (int id) override
        {
            ++valueReads;
            // The count check comes before operator[] because operator[] would insert 0 for a
            // missing id; this way an unset id reads 0.25 on every call.
            return values.count (id) ? values[id] : 0.25f;
        }
    };

    // A slot page (the window's full size) with one panel placed as the window places it.
    struct Page
    {
        juce::Component page;
        Window window;
        ZQSequencer sequencer;
        // Declared last, so it is built after and destroyed before the page, window and sequencer
        // whose addresses setUp hands it.
        SlotParameterView panel;

        // The defaults give the desktop design (height 488) for slot 0, and any height below 488
        // gives the compact one.
        explicit Page (int height = 488, int slot = 0)
        {
            // Linked before setUp, so the window and the panel share this page's sequencer from
            // the first call.
            window.sequencer = &sequencer;
            page.setSize (1024, height);
            page.setVisible (true);
            // The same window serves as delegate and as parameter callback, and the page is the
            // parent that popups such as the instrument list are placed on.
            panel.setUp (slot, &sequencer, &window, &window, &page);
            page.addAndMakeVisible (panel);
            layOut();
        }

        // At 1024 x 488, x0 = 512 - 512 = 0 and y = 244 - 244 + 320 = 320, giving (0, 320, 1024,
        // 168) along the bottom; at 1024 x 335 it gives (743, 0, 281, 335) at the right, since 335
        // * 0.5 - 167.5 = 0.
        void layOut()
        {
            const int h = page.getHeight();
            const float x0 = (float) (page.getWidth() * 0.5 - 512.0);
            // 488 is the threshold: 488 gives the desktop strip and 487 gives the compact column,
            // and the layout test checks both sides.
            if (h >= 488)
                panel.setBounds ((int) x0, (int) ((float) (h * 0.5 - 244.0) + 320.0f), 1024, 168);
            else
                panel.setBounds ((int) (x0 + 743.0f), (int) (float) (h * 0.5 - 167.5), 281, 335);
        }

        // Press and release at one point with no drag in between, which a control takes as a click
        // released inside it.
        void click (juce::Component& c, float x = 5.0f, float y = 5.0f)
        {
            c.mouseDown (WidgetEvents::at (c, x, y));
            c.mouseUp (WidgetEvents::at (c, x, y));
        }
    };
}

// The rectangles are in panel coordinates, and the two heights sit on either side of the 488
// threshold in layOut, so one pixel of page height decides which design and which bounds apply.
TEST (SlotPanel, LayoutOfBothDesigns)
{
    struct Expect
    {
        int height;
        bool desktop;
        Rect pitch, duration, humanize, shuffle, pan, filter, delay, fadeIn, fadeOut, reverb, gain,
             instrument, humanizeButton, shuffleButtons;
    };
    const Expect cases[] {
        { 488, true, { 288, 32, 32, 32 }, { 288, 96, 32, 32 }, { 384, 80, 48, 48 }, { 496, 80, 48, 48 },
          { 792, 32, 32, 32 }, { 784, 88, 48, 48 }, { 68, 71, 154, 38 }, { 621, 31, 40, 112 },
          { 669, 31, 40, 112 }, { 877, 31, 40, 112 }, { 933, 31, 40, 112 }, { 64, 21, 160, 40 },
          { 396, 45, 24, 24 }, { 487, 45, 64, 24 } },
        { 487, false, { 177, 48, 32, 32 }, { 233, 48, 32, 32 }, { 17, 104, 48, 48 }, { 145, 104, 48, 48 },
          { 121, 201, 32, 32 }, { 113, 257, 48, 48 }, { 11, 48, 154, 38 }, { 14, 198, 40, 112 },
          { 62, 198, 40, 112 }, { 182, 198, 40, 112 }, { 230, 198, 40, 112 }, { 100, 4, 144, 40 },
          { 73, 117, 24, 24 }, { 201, 117, 64, 24 } },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.height);
        // Each case builds a fresh page, so no layout state carries over from one design to the
        // other.
        Page p (c.height);
        auto& v = p.panel;
        EXPECT_EQ (v.isDesktopLayout(), c.desktop);
        EXPECT_EQ (v.pitchKnob.getBounds(), c.pitch);
        EXPECT_EQ (v.durationKnob.getBounds(), c.duration);
        EXPECT_EQ (v.humanizeKnob.getBounds(), c.humanize);
        EXPECT_EQ (v.shuffleKnob.getBounds(), c.shuffle);
        EXPECT_EQ (v.panKnob.getBounds(), c.pan);
        EXPECT_EQ (v.filterKnob.getBounds(), c.filter);
        EXPECT_EQ (v.delayFader.getBounds(), c.delay);
        EXPECT_EQ (v.fadeInFader.getBounds(), c.fadeIn);
        EXPECT_EQ (v.fadeOutFader.getBounds(), c.fadeOut);
        EXPECT_EQ (v.reverbFader.getBounds(), c.reverb);
        EXPECT_EQ (v.gainFader.getBounds(), c.gain);
        EXPECT_EQ (v.instrumentList.revealButton.getBounds(), c.instrument);
        EXPECT_EQ (v.humanizeButton.getBounds(), c.humanizeButton);
        EXPECT_EQ (v.shuffleModeButtons.getBounds(), c.shuffleButtons);

        EXPECT_EQ (v.syncModeButtons.isVisible(), c.desktop);
        EXPECT_EQ (v.closeButton.isVisible(), ! c.desktop);
        // Only the visible one of the two has its bounds checked; in compact, x = 281 - 34 = 247
        // puts the 24-pixel close button's right edge 10 pixels inside the panel's width of 281.
        if (c.desktop)
            EXPECT_EQ (v.syncModeButtons.getBounds(), Rect (72, 120, 72, 24));
        else
            EXPECT_EQ (v.closeButton.getBounds(), Rect (281 - 34, 12, 24, 24));

        // The delay fader lies horizontally in both designs, while the gain fader stays vertical.
        EXPECT_TRUE (v.delayFader.horizontal);
        EXPECT_FALSE (v.gainFader.horizontal);
        EXPECT_FALSE (v.syncToolTip.isVisible());
    }
}

// The plain juce::Component page does nothing on resize, so each setSize is followed by layOut;
// the same panel must then swap which of sync and close it shows, in both directions.
TEST (SlotPanel, SwitchesDesignWhenThePageIsResized)
{
    Page p (488);
    p.page.setSize (1024, 335);
    p.layOut();
    EXPECT_FALSE (p.panel.syncModeButtons.isVisible());
    EXPECT_TRUE (p.panel.closeButton.isVisible());

    p.page.setSize (1024, 600);
    p.layOut();
    EXPECT_TRUE (p.panel.syncModeButtons.isVisible());
    EXPECT_FALSE (p.panel.closeButton.isVisible());
}

TEST (SlotPanel, ControlsAreBoundToTheSlotsParameters)
{
    struct Expect { int slot; int pan; int delay; int shuffle; };
    // Ids step by 11 per slot: slot 0 starts at 5 and slot 11 at 5 + 11 * 11 = 126, with delay at
    // offset 8 and shuffle at offset 10 in each block.
    for (const auto& c : { Expect { 0, 5, 13, 15 }, Expect { 11, 126, 134, 136 } })
    {
        Page p (488, c.slot);
        EXPECT_EQ (p.panel.firstParamId, c.pan);
        EXPECT_EQ (p.panel.panKnob.getParamId(), c.pan);
        EXPECT_EQ (p.panel.delayFader.getParamId(), c.delay);
        EXPECT_EQ (p.panel.shuffleKnob.getParamId(), c.shuffle);
        EXPECT_EQ (juce::String (ZQ_PARAMS[c.delay].name).endsWith ("Delay"), true);

        // Every control reports to the window's callback, and ids cover the eleven in order k.
        std::vector<int> ids;
        // Subtracting the pan id turns each control's id into an offset within the slot's block,
        // so one vector checks both the order of controls() and that the offsets 0 to 10 each
        // appear once.
        for (auto* control : p.panel.controls())
        {
            EXPECT_EQ (control->callback, &p.window);
            ids.push_back (control->getParamId() - c.pan);
        }
        EXPECT_EQ (ids, (std::vector<int> { 6, 7, 9, 10, 0, 2, 8, 4, 5, 3, 1 }));
    }
}

TEST (SlotPanel, SyncTooltipOverEachButton)
{
    Page p (488);
    struct Expect { int index; Rect bounds; };
    // All three tooltip rectangles share top 92 and height 28 and differ in x and width per
    // button; currentIndex must match the button being hovered.
    for (const auto& c : { Expect { 0, { 62, 92, 58, 28 } }, Expect { 1, { 74, 92, 68, 28 } }, Expect { 2, { 88, 92, 87, 28 } } })
    {
        auto& button = p.panel.syncModeButtons.buttons[(size_t) c.index];
        button.mouseEnter (WidgetEvents::at (button, 5.0f, 5.0f));
        EXPECT_TRUE (p.panel.syncToolTip.isVisible());
        EXPECT_EQ (p.panel.syncToolTip.getBounds(), c.bounds);
        EXPECT_EQ (p.panel.syncToolTip.currentIndex, c.index);
        // Leaving the button hides the tooltip, so every case starts with it hidden.
        button.mouseExit (WidgetEvents::at (button, 50.0f, 5.0f));
        EXPECT_FALSE (p.panel.syncToolTip.isVisible());
    }

    // The shuffle buttons have no tooltip.
    auto& shuffle = p.panel.shuffleModeButtons.buttons[0];
    shuffle.mouseEnter (WidgetEvents::at (shuffle, 5.0f, 5.0f));
    EXPECT_FALSE (p.panel.syncToolTip.isVisible());
}

TEST (SlotPanel, TambourineFromTheListSwitchesTheOverlay)
{
    Page p (488, 4);
    // A fresh panel shows instrument 0 in its overlay.
    EXPECT_EQ (p.panel.overlayInstrument, 0);

    // The reveal button's click opens the list as a popup whose plate is parented to the page
    // rather than the panel.
    p.click (p.panel.instrumentList.revealButton);
    auto& list = p.panel.instrumentList;
    ASSERT_TRUE (list.isOpen);
    // The popup lies over the slot page at the desktop rectangle.
    EXPECT_EQ (list.getBounds(), Rect (55, 198, 230, 155));
    EXPECT_EQ (list.backgroundPlate.getParentComponent(), &p.page);

    // Tambourine is item 3: the right cell of the second row of the two-column grid.
    const float rowH = (float) (list.getHeight() - 34) / 4.0f;
    const juce::Point<float> cell (list.getWidth() * 0.75f, 17.0f + rowH * 1.5f);
    ASSERT_EQ (list.rowAt (cell), 3);
    // A full press and release on the cell picks the item, and the window must receive exactly one
    // report for it.
    list.mouseDown (WidgetEvents::at (list, cell.x, cell.y));
    list.mouseUp (WidgetEvents::at (list, cell.x, cell.y));

    EXPECT_EQ (p.window.calls, (std::vector<juce::String> { "instrument 4 3" }));
    EXPECT_FALSE (list.isOpen);
    // Closing takes the plate off the page again, so nothing is left covering it.
    EXPECT_EQ (list.backgroundPlate.getParentComponent(), nullptr);
    EXPECT_EQ (p.panel.overlayInstrument, 3);
    EXPECT_EQ (list.selectedIndex, 3);
}

TEST (SlotPanel, InstrumentPopupRectangleInTheCompactDesign)
{
    // x0 = 0, y0 = 335 / 2 - 244 = -76.5: (785, 36.5, 230, 155), rounded by the list.
    Page p (335);
    const auto r = p.panel.getListBounds (0);
    EXPECT_FLOAT_EQ (r.getX(), 785.0f);
    EXPECT_FLOAT_EQ (r.getY(), 36.5f);
    EXPECT_FLOAT_EQ (r.getWidth(), 230.0f);
    EXPECT_FLOAT_EQ (r.getHeight(), 155.0f);
}

TEST (SlotPanel, EighthShuffleIsStoredWithoutTellingTheHost)
{
    Page p (488);
    // The sequencer starts in shuffle mode 1, and hasNewState copies that mode into the buttons,
    // so button 1 shows as selected before any click.
    ASSERT_EQ (p.sequencer.shuffleMode.load(), 1);
    p.panel.hasNewState();
    EXPECT_TRUE (p.panel.shuffleModeButtons.buttons[1].selected);

    // Each mode button writes the sequencer's atomic directly; neither choice calls back into the
    // window.
    p.click (p.panel.shuffleModeButtons.buttons[0]);
    EXPECT_EQ (p.sequencer.shuffleMode.load(), 0);
    EXPECT_TRUE (p.window.calls.empty());   // no value, gesture or sync report

    p.click (p.panel.shuffleModeButtons.buttons[1]);
    EXPECT_EQ (p.sequencer.shuffleMode.load(), 1);
    EXPECT_TRUE (p.window.calls.empty());
}

TEST (SlotPanel, SyncAndCloseGoToTheWindow)
{
    Page desktop (488, 6);
    // Button index 2 reaches the window as mode 2 for slot 6.
    desktop.click (desktop.panel.syncModeButtons.buttons[2]);
    EXPECT_EQ (desktop.window.calls, (std::vector<juce::String> { "sync 6 2" }));
    // The panel does not store the sync mode itself: the window does.
    EXPECT_EQ (desktop.sequencer.syncMode.load(), 1);

    // The compact design has the close button instead, and its click reports only the slot.
    Page compact (335, 9);
    compact.click (compact.panel.closeButton);
    EXPECT_EQ (compact.window.calls, (std::vector<juce::String> { "close 9" }));
}

TEST (SlotPanel, AutomationReachesTheDelayFaderWithinOneTick)
{
    Page p (488);
    // The first tick takes in whatever the window reports, and its count is not checked.
    p.panel.syncParameters();
    EXPECT_EQ (p.panel.syncParameters(), 0);   // an idle tick changes and repaints nothing

    p.window.values[13] = 0.9f;                 // "Note C Delay"
    // The return value is the number of controls that changed, and here only the delay fader (slot
    // 0's delay, id 13) moved.
    EXPECT_EQ (p.panel.syncParameters(), 1);
    EXPECT_FLOAT_EQ (p.panel.delayFader.getValue(), 0.9f);
    // Repeating the tick with an unchanged value returns 0, so the count is of changes, not of
    // reads.
    EXPECT_EQ (p.panel.syncParameters(), 0);
    // Following automation is not a user change: nothing goes back to the host.
    EXPECT_TRUE (p.window.calls.empty());
}

TEST (SlotPanel, HumanizeAmountsFollowTheSequencer)
{
    Page p (488);
    const float amounts[6] { 0.8f, 0.3f, 0.2f, 0.0f, 0.1f, 0.0f };
    const float other[6] { 0.5f, 0.5f, 0.5f, 0.5f, 0.5f, 0.5f };
    // Loading and pulling a different set first makes the second hasNewState a real change, so the
    // checks cannot pass on sliders that never moved from their starting values.
    for (int i = 0; i < 6; ++i)
        p.sequencer.humanizeAmounts[i].store (other[i]);
    p.panel.hasNewState();
    for (int i = 0; i < 6; ++i)
        p.sequencer.humanizeAmounts[i].store (amounts[i]);
    p.panel.hasNewState();

    // Each label shows its amount as a percentage with one decimal, so 0.8 becomes 80.0%.
    const char* texts[] { "80.0%", "30.0%", "20.0%", "0.0%", "10.0%", "0.0%" };
    for (int i = 0; i < 6; ++i)
    {
        EXPECT_FLOAT_EQ (p.panel.humanizeEditor.sliders[(size_t) i].getValue(), amounts[i]);
        EXPECT_EQ (p.panel.humanizeEditor.valueLabels[(size_t) i].getText(), texts[i]);
    }

    // Outside the six amounts nothing is read or written.
    EXPECT_EQ (p.panel.getHumanizeValue (6), 0.0f);
    EXPECT_EQ (p.panel.getHumanizeValue (-1), 0.0f);
    p.panel.panelItemChanged (0, 6, 0.7f);
    p.panel.panelItemChanged (0, -1, 0.7f);
    for (int i = 0; i < 6; ++i)
        EXPECT_FLOAT_EQ (p.sequencer.humanizeAmounts[i].load(), amounts[i]);

    // A drag in the popup stores the amount at once, without any host report.
    auto& smartness = p.panel.humanizeEditor.sliders[5];
    // The press at x 10 and drag to x 60 with the left button held must leave 0.25 in slot 5's
    // amount, and the label updates in the same step.
    smartness.mouseDown (WidgetEvents::at (smartness, 10.0f, 12.0f));
    smartness.mouseDrag (WidgetEvents::at (smartness, 60.0f, 12.0f, WidgetEvents::left()));
    smartness.mouseUp (WidgetEvents::at (smartness, 60.0f, 12.0f));
    EXPECT_NEAR (p.sequencer.humanizeAmounts[5].load(), 0.25f, 1.0e-6f);
    EXPECT_EQ (p.panel.humanizeEditor.valueLabels[5].getText(), "25.0%");
    EXPECT_TRUE (p.window.calls.empty());
}

TEST (SlotPanel, HumanizePopupPlacement)
{
    // Desktop: (225, 120); compact 1024 x H: x 445, y = 120 + (H - 488) / 2 rounded.
    struct Expect { int height; Rect bounds; };
    // For the compact pages, 335 gives y = 120 + (335 - 488) / 2 = 43.5, rounded to 44, and 400
    // gives 120 - 44 = 76.
    for (const auto& c : { Expect { 488, { 225, 120, 370, 250 } }, Expect { 335, { 445, 44, 370, 250 } },
                           Expect { 400, { 445, 76, 370, 250 } } })
    {
        SCOPED_TRACE (c.height);
        Page p (c.height);
        // The humanize button opens the popup over the page, with its plate beneath it.
        p.click (p.panel.humanizeButton);
        ASSERT_TRUE (p.panel.humanizeEditor.isOpen());
        EXPECT_EQ (p.panel.humanizeEditor.getBounds(), c.bounds);
        // The plate covers the rest of the page: the panel's controls cannot be pressed meanwhile.
        EXPECT_EQ (p.page.getComponentAt (juce::Point<int> (5, p.page.getHeight() - 5)), &p.panel.humanizeEditor.plate);
    }
}

TEST (SlotPanel, DamagedInstrumentShowsNoOverlayAndNoItem)
{
    Page p (488);
    // 12 is a value the panel rejects, so the overlay index, the overlay image and the list
    // selection all fall back to -1 or invalid.
    p.sequencer.viewState.instrument.store (12);
    p.panel.hasNewState();
    EXPECT_EQ (p.panel.overlayInstrument, -1);
    EXPECT_FALSE (p.panel.overlayImage.isValid());
    EXPECT_EQ (p.panel.instrumentList.selectedIndex, -1);

    // A valid value afterwards brings back both the overlay and the selection, so the rejected
    // state does not persist.
    p.sequencer.viewState.instrument.store (7);
    p.panel.hasNewState();
    EXPECT_EQ (p.panel.overlayInstrument, 7);
    EXPECT_EQ (p.panel.instrumentList.selectedIndex, 7);
}
