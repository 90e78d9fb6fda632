// The window's popups: where they open, how a resize closes them, and the double-click that opens one.
#include "PluginEditor.h"

#include "factory/FactoryPopup.h"
#include "LayoutTables.h"
#include "PluginProcessor.h"
#include "FactoryPatternTables.h"
#include "support/EditorEvents.h"
#include "support/OpenWindow.h"

#include <functional>
#include <memory>
#include <vector>

#include <gtest/gtest.h>

namespace
{
    using Rect = juce::Rectangle<int>;

    using TestSupport::openWindow;
}

//==============================================================================
TEST (PluginEditor, EveryPopupLiesInsideTheWindowInBothDesigns)
{
    TizzoAudioProcessor p;
    auto editor = openWindow (p);
    TestSupport::ManualPopupClock clock;
    // The popup panels cast an 11-pixel shadow around themselves; list and humanize popups hold
    // theirs inside their own bounds.
    constexpr int shadow = 11;
    // The tallest category's titles, so that the title panel is as large as it gets.
    constexpr int tallestCategory = 3;

    for (const int height : { 488, 335 })
    {
        editor->setBoundsConstrained ({ 0, 0, 1024, height });
        ASSERT_EQ (editor->getHeight(), height);
        const auto window = editor->getLocalBounds();
        const juce::String design = height == 488 ? "desktop " : "compact ";

        auto expectInside = [&] (juce::Rectangle<int> r, const juce::String& what)
        {
            EXPECT_TRUE (window.contains (r)) << (design + what).toStdString() << " at " << r.toString();
        };

        auto expectFactoryPopupInside = [&] (ZQPopupFactoryList& popup, const juce::String& what)
        {
            ASSERT_TRUE (popup.isVisible()) << (design + what).toStdString();
            expectInside (popup.categoryList.getBounds().expanded (shadow), what + "'s categories");
            popup.setSelectedPreset (tallestCategory, 0, true);
            ASSERT_NE (popup.browsedCategory, -1);
            expectInside (popup.titleList.getBounds().expanded (shadow), what + "'s titles");
            popup.close();
        };

        auto expectListInside = [&] (ZQList& list, const juce::String& what)
        {
            list.revealButtonClicked (&list.revealButton);
            ASSERT_TRUE (list.isOpen) << (design + what).toStdString();
            ASSERT_NE (list.popupHost, nullptr);
            EXPECT_EQ (list.popupHost->getLocalBounds(), window);
            expectInside (list.getBounds(), what);
            list.closePopup();
        };

        expectListInside (editor->reverbTypeList, "reverb type list");
        expectListInside (editor->roomList, "room list");

        for (int s = 0; s < 12; ++s)
        {
            const auto slot = "slot " + juce::String (s) + " ";
            auto& pad = editor->pads[(size_t) s];
            pad.btnClicked (&pad.patternsButton);
            expectFactoryPopupInside (pad.popup, slot + "pad popup");
            expectListInside (pad.instrumentList, slot + "pad instrument list");

            editor->showEditor (s);
            auto& header = editor->sequencerWindows[(size_t) s]->header;
            header.btnClicked (&header.patternsButton);
            expectFactoryPopupInside (header.popup, slot + "pattern header popup");
            expectListInside (header.snapList, slot + "snap list");

            auto& panel = editor->slotViews[(size_t) s];
            expectListInside (panel.instrumentList, slot + "panel instrument list");
            panel.humanizeEditor.open();
            ASSERT_TRUE (panel.humanizeEditor.isOpen());
            expectInside (panel.humanizeEditor.getBounds(), slot + "humanize card");
            clock.letDoubleClickTimePass();
            panel.humanizeEditor.backgroundPlateClick();   // a press outside closes it
            EXPECT_FALSE (panel.humanizeEditor.isOpen());
            editor->closeEditor (s);
        }
    }
}

//==============================================================================
// The popups and the window's size, and the double-click that opens a popup.
namespace
{
    using TestSupport::clickAt;

    // Where a component lies in the window's coordinates.
    Rect inWindow (const TizzoAudioProcessorEditor& editor, const juce::Component& c)
    {
        return editor.getLocalArea (&c, c.getLocalBounds());
    }

    // Every dimming plate and transparent popup layer the window shows covers exactly the window,
    // and every popup panel, with the 11-pixel shadow of the factory panels, lies inside it. (The
    // preset screen is a page at its layout place, whose frame ends one pixel past the artwork.)
    void expectPopupsFitTheWindow (TizzoAudioProcessorEditor& editor)
    {
        const auto window = editor.getLocalBounds();

        std::function<void (juce::Component&)> visit = [&] (juce::Component& parent)
        {
            for (auto* child : parent.getChildren())
            {
                if (! child->isVisible())
                    continue;

                const auto r = inWindow (editor, *child);
                if (dynamic_cast<BackgroundPlate*> (child) != nullptr
                    || dynamic_cast<PresetManagerView::Background*> (child) != nullptr
                    || dynamic_cast<ZQPopupFactoryList*> (child) != nullptr)
                {
                    EXPECT_EQ (r, window) << "a plate at " << r.toString();
                }
                else if (dynamic_cast<ZQPresetList*> (child) != nullptr)
                {
                    EXPECT_TRUE (window.contains (r.expanded (11))) << "factory panel at " << r.toString();
                }
                else if (dynamic_cast<ZQList*> (child) != nullptr || dynamic_cast<HumanizeEditor*> (child) != nullptr)
                {
                    EXPECT_TRUE (window.contains (r)) << "popup at " << r.toString();
                }

                visit (*child);
            }
        };
        visit (editor);
    }

    // Closes whatever a failed case left open, so that the next case starts from the main page.
    void closeEverything (TizzoAudioProcessorEditor& editor)
    {
        editor.reverbTypeList.closePopup();
        editor.roomList.closePopup();
        for (int s = 0; s < 12; ++s)
        {
            editor.pads[(size_t) s].closePopups();
            editor.slotViews[(size_t) s].closePopups();
            editor.sequencerWindows[(size_t) s]->header.closePopups();
        }
        editor.presetController.getView().dismiss();
        if (editor.getOpenSlot() >= 0)
            editor.closeEditor (editor.getOpenSlot());
    }

    // One popup of the window: how the user opens it (on the slot page of `slot` when it is not -1),
    // whether it is open, and the control through which it is opened.
    struct WindowPopup
    {
        juce::String name;
        int slot;
        std::function<juce::Component& (TizzoAudioProcessorEditor&)> opener;
        std::function<bool (TizzoAudioProcessorEditor&)> isOpen;
    };

    std::vector<WindowPopup> listAndFactoryPopups()
    {
        using E = TizzoAudioProcessorEditor;
        std::vector<WindowPopup> popups {
            { "reverb type list", -1, [] (E& e) -> juce::Component& { return e.reverbTypeList.revealButton; },
              [] (E& e) { return e.reverbTypeList.isOpen; } },
            { "room list", -1, [] (E& e) -> juce::Component& { return e.roomList.revealButton; },
              [] (E& e) { return e.roomList.isOpen; } },
        };

        for (size_t s = 0; s < 12; ++s)
        {
            const auto n = " " + juce::String ((int) s);
            popups.push_back ({ "pad instrument list" + n, -1,
                                [s] (E& e) -> juce::Component& { return e.pads[s].instrumentList.revealButton; },
                                [s] (E& e) { return e.pads[s].instrumentList.isOpen; } });
            popups.push_back ({ "pad factory popup" + n, -1,
                                [s] (E& e) -> juce::Component& { return e.pads[s].patternsButton; },
                                [s] (E& e) { return e.pads[s].popup.getParentComponent() != nullptr; } });
            popups.push_back ({ "panel instrument list" + n, (int) s,
                                [s] (E& e) -> juce::Component& { return e.slotViews[s].instrumentList.revealButton; },
                                [s] (E& e) { return e.slotViews[s].instrumentList.isOpen; } });
            popups.push_back ({ "humanize card" + n, (int) s,
                                [s] (E& e) -> juce::Component& { return e.slotViews[s].humanizeButton; },
                                [s] (E& e) { return e.slotViews[s].humanizeEditor.isOpen(); } });
            popups.push_back ({ "header factory popup" + n, (int) s,
                                [s] (E& e) -> juce::Component& { return e.sequencerWindows[s]->header.patternsButton; },
                                [s] (E& e) { return e.sequencerWindows[s]->header.popup.getParentComponent() != nullptr; } });
            popups.push_back ({ "snap list" + n, (int) s,
                                [s] (E& e) -> juce::Component& { return e.sequencerWindows[s]->header.snapList.revealButton; },
                                [s] (E& e) { return e.sequencerWindows[s]->header.snapList.isOpen; } });
        }
        return popups;
    }
}

TEST (PluginEditor, AResizeClosesEveryPopupAndTheNextClickReachesTheControlUnderIt)
{
    TizzoAudioProcessor p;
    auto editor = openWindow (p);
    editor->setVisible (true);
    TestSupport::ManualPopupClock clock;
    auto& screen = editor->presetController.getView();

    // Growing and shrinking across the design switch (desktop from a height of 488).
    struct Resize { int fromW, fromH, toW, toH; };
    const Resize resizes[] = {
        { 1024, 488, 1024, 335 }, { 1024, 335, 1024, 488 }, { 1600, 900, 1024, 335 },
        { 1024, 335, 1600, 900 }, { 1600, 900, 1024, 488 }, { 1024, 488, 1600, 900 },
    };

    // After the resize a click on a control of the page reaches it: a list face on the main page,
    // the humanize button on a slot page.
    auto expectAClickReachesAControl = [&] (int slot)
    {
        auto& control = slot < 0 ? static_cast<juce::Component&> (editor->reverbTypeList.revealButton)
                                 : static_cast<juce::Component&> (editor->slotViews[(size_t) slot].humanizeButton);
        EXPECT_EQ (clickAt (*editor, inWindow (*editor, control).getCentre()), &control);
        EXPECT_TRUE (slot < 0 ? editor->reverbTypeList.isOpen : editor->slotViews[(size_t) slot].humanizeEditor.isOpen());
        expectPopupsFitTheWindow (*editor);
    };

    for (const auto& r : resizes)
    {
        const auto resize = juce::String (r.fromW) + " x " + juce::String (r.fromH) + " to "
                            + juce::String (r.toW) + " x " + juce::String (r.toH);

        for (const auto& popup : listAndFactoryPopups())
        {
            SCOPED_TRACE ((popup.name + ", " + resize).toStdString());
            editor->setSize (r.fromW, r.fromH);
            if (popup.slot >= 0)
                editor->showEditor (popup.slot);

            auto& opener = popup.opener (*editor);
            ASSERT_EQ (clickAt (*editor, inWindow (*editor, opener).getCentre()), &opener);
            ASSERT_TRUE (popup.isOpen (*editor));
            clock.letDoubleClickTimePass();

            editor->setSize (r.toW, r.toH);
            ASSERT_EQ (editor->getBounds(), Rect (0, 0, r.toW, r.toH));
            EXPECT_FALSE (popup.isOpen (*editor));
            expectPopupsFitTheWindow (*editor);
            expectAClickReachesAControl (popup.slot);

            closeEverything (*editor);
        }

        // The preset screen is a page: it stays open, laid out for the new size, with the Save as
        // sheet or the delete box it shows, and its plate covers the window.
        struct Sheet { juce::String name; std::function<void()> open; std::function<PMSimpleButton&()> button; std::function<bool()> isOpen; };
        const Sheet sheets[] {
            { "preset screen", [] {}, [&]() -> PMSimpleButton& { return screen.panel.saveAsButton; },
              [&] { return screen.saveAsSheet.getParentComponent() != nullptr; } },
            { "Save as sheet", [&] { screen.panelSaveAsClicked(); }, [&]() -> PMSimpleButton& { return screen.saveAsSheet.cancelButton; },
              [&] { return screen.saveAsSheet.getParentComponent() == nullptr; } },
            { "delete box", [&] { screen.userRemovedListItem (1, 0); }, [&]() -> PMSimpleButton& { return screen.dialogue.cancelButton; },
              [&] { return screen.dialogue.getParentComponent() == nullptr; } },
        };

        for (const auto& sheet : sheets)
        {
            SCOPED_TRACE ((sheet.name + ", " + resize).toStdString());
            editor->setSize (r.fromW, r.fromH);
            screen.revealButtonClicked();
            sheet.open();
            ASSERT_TRUE (screen.isOpen());

            editor->setSize (r.toW, r.toH);
            EXPECT_TRUE (screen.isOpen());
            EXPECT_EQ (screen.getBounds(), TizzoAudioProcessorEditor::layoutBounds (Layout::Main::presetScreen, r.toW, r.toH));
            expectPopupsFitTheWindow (*editor);

            // The click reaches the screen's button, which does its work.
            auto& button = sheet.button();
            EXPECT_EQ (clickAt (*editor, inWindow (*editor, button).getCentre()), &button);
            EXPECT_TRUE (sheet.isOpen());

            closeEverything (*editor);
        }
    }
}

TEST (PluginEditor, FactoryPopupsOpenBesideTheirPatternsButtons)
{
    TizzoAudioProcessor p;
    auto editor = openWindow (p);
    editor->setVisible (true);
    TestSupport::ManualPopupClock clock;
    constexpr int shadow = 11;

    struct Opener { juce::String name; int slot; ZQButton* button; ZQPopupFactoryList* popup; };
    std::vector<Opener> openers;
    for (int s = 0; s < 12; ++s)
    {
        auto& pad = editor->pads[(size_t) s];
        auto& header = editor->sequencerWindows[(size_t) s]->header;
        openers.push_back ({ "pad " + juce::String (s), -1, &pad.patternsButton, &pad.popup });
        openers.push_back ({ "pattern header " + juce::String (s), s, &header.patternsButton, &header.popup });
    }

    struct Size { int w, h; };
    for (const float scale : { 1.0f, 2.0f })
    {
        for (const auto size : { Size { 1024, 488 }, Size { 1024, 335 }, Size { 1600, 900 }, Size { 1100, 400 } })
        {
            editor->setScaleFactor (scale);
            editor->setSize (size.w, size.h);
            const auto window = editor->getLocalBounds();

            for (const auto& o : openers)
            {
                SCOPED_TRACE ((o.name + " at " + juce::String (size.w) + " x " + juce::String (size.h)
                               + ", scale " + juce::String (scale)).toStdString());
                if (o.slot >= 0)
                    editor->showEditor (o.slot);

                const auto opener = inWindow (*editor, *o.button);
                ASSERT_EQ (clickAt (*editor, opener.getCentre()), o.button);
                ASSERT_NE (o.popup->getParentComponent(), nullptr);

                // Whatever category is browsed, no row or button of the popup, and no panel with
                // its shadow, lies over the patterns button; all of it lies inside the window.
                for (int c = 0; c < SLOT_PRESET_NUM_CATEGORIES; ++c)
                {
                    o.popup->modulePresetChange (ZQPopupFactoryList::categoryListId, c);
                    for (auto* list : { &o.popup->categoryList, &o.popup->titleList })
                    {
                        ASSERT_TRUE (list->isVisible());
                        const auto panel = inWindow (*editor, *list).expanded (shadow);
                        EXPECT_FALSE (panel.intersects (opener)) << "category " << c << ": " << panel.toString();
                        EXPECT_TRUE (window.contains (panel)) << "category " << c << ": " << panel.toString();

                        for (auto* item : list->getChildren())
                        {
                            if (item->isVisible())
                            {
                                EXPECT_FALSE (inWindow (*editor, *item).intersects (opener))
                                    << "category " << c << ": item at " << inWindow (*editor, *item).toString();
                            }
                        }
                    }
                }

                closeEverything (*editor);
            }
        }
    }
    editor->setScaleFactor (1.0f);
}

TEST (PluginEditor, ADoubleClickOnAnOpenerOnlyOpensItsPopup)
{
    TizzoAudioProcessor p;
    auto editor = openWindow (p);
    editor->setVisible (true);
    TestSupport::ManualPopupClock clock;

    auto state = [&p]
    {
        juce::MemoryBlock block;
        p.getStateInformation (block);
        return block;
    };

    struct Size { int w, h; };
    for (const float scale : { 1.0f, 2.0f })
    {
        for (const auto size : { Size { 1024, 488 }, Size { 1024, 335 } })
        {
            editor->setScaleFactor (scale);
            editor->setSize (size.w, size.h);

            for (const auto& popup : listAndFactoryPopups())
            {
                SCOPED_TRACE ((popup.name + " at " + juce::String (size.w) + " x " + juce::String (size.h)
                               + ", scale " + juce::String (scale)).toStdString());
                if (popup.slot >= 0)
                    editor->showEditor (popup.slot);

                const auto before = state();
                auto& opener = popup.opener (*editor);
                const auto at = inWindow (*editor, opener).getCentre();

                // The second press follows the first well within the double-click time, and lands
                // on the popup that the first one opened.
                ASSERT_EQ (clickAt (*editor, at), &opener);
                clock.advance (juce::MouseEvent::getDoubleClickTimeout() / 3);
                EXPECT_NE (clickAt (*editor, at, 2), &opener);

                EXPECT_TRUE (popup.isOpen (*editor));
                EXPECT_TRUE (state() == before) << "the double-click changed the state";

                clock.letDoubleClickTimePass();
                closeEverything (*editor);
            }
        }
    }
    editor->setScaleFactor (1.0f);
}
