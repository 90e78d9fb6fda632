// The window's popups: where they open, how a resize closes them (also under a held press), the
// double-click that opens one and the click that follows it, and the keys while one is open.
#include "PluginEditor.h"

#include "factory/FactoryPopup.h"
#include "LayoutTables.h"
#include "Platform.h"
#include "PluginProcessor.h"
#include "FactoryPatternTables.h"
#include "WindowMessage.h"
#include "support/TestProcessor.h"
#include "support/EditorEvents.h"
#include "support/MessagePump.h"
#include "support/OpenWindow.h"
#include "support/RealWindows.h"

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
    TestSupport::Processor p;
    auto editor = openWindow (p);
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
        editor.closePopups();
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
    TestSupport::Processor p;
    auto editor = openWindow (p);
    editor->setVisible (true);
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
    TestSupport::Processor p;
    auto editor = openWindow (p);
    editor->setVisible (true);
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
    TestSupport::Processor p;
    auto editor = openWindow (p);
    editor->setVisible (true);
    TestSupport::Mouse mouse (*editor);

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
                ASSERT_EQ (mouse.clickAt (at), &opener);
                EXPECT_NE (mouse.clickAt (at, juce::MouseEvent::getDoubleClickTimeout() / 3), &opener);
                ASSERT_EQ (mouse.lastClicks(), 2);

                EXPECT_TRUE (popup.isOpen (*editor));
                EXPECT_TRUE (state() == before) << "the double-click changed the state";

                closeEverything (*editor);
            }
        }
    }
    editor->setScaleFactor (1.0f);
}

//==============================================================================
// What a popup does with the presses that follow its opening, and with a press held while it closes.
namespace
{
    using E = TizzoAudioProcessorEditor;
    using Where = std::function<juce::Point<int> (E&)>;

    // The slot whose pad, page and pattern editor the cases below use.
    constexpr size_t slot = 4;

    // The middle of row `row` of an open list, in the window's coordinates.
    juce::Point<int> onRow (E& editor, ZQList& list, int row)
    {
        juce::Rectangle<int> found;
        for (int y = 0; y < list.getHeight(); ++y)
            for (int x = 0; x < list.getWidth(); ++x)
                if (list.rowAt ({ (float) x, (float) y }) == row)
                    found = found.isEmpty() ? juce::Rectangle<int> (x, y, 1, 1) : found.getUnion ({ x, y, 1, 1 });

        EXPECT_FALSE (found.isEmpty()) << "no row " << row;
        return inWindow (editor, list).getPosition() + found.getCentre();
    }

    // A row other than the selected one.
    Where rowOf (std::function<ZQList& (E&)> list)
    {
        return [list] (E& e) { auto& l = list (e); return onRow (e, l, l.selectedIndex == 1 ? 2 : 1); };
    }

    // A category other than the one shown.
    Where categoryOf (std::function<ZQPopupFactoryList& (E&)> popup)
    {
        return [popup] (E& e)
        {
            auto& p = popup (e);
            return inWindow (e, *p.categoryList.rows[p.browsedCategory == 6 ? 7u : 6u]).getCentre();
        };
    }

    // A title of the category shown, other than the selected pattern.
    Where titleOf (std::function<ZQPopupFactoryList& (E&)> popup)
    {
        return [popup] (E& e)
        {
            auto& p = popup (e);
            EXPECT_TRUE (p.titleList.isVisible());
            const bool selectedShown = p.browsedCategory == p.selectedCategory;
            return inWindow (e, *p.titleList.rows[selectedShown && p.selectedIndex == 1 ? 2u : 1u]).getCentre();
        };
    }

    Where buttonOf (std::function<ZQButton& (E&)> button)
    {
        return [button] (E& e) { return inWindow (e, button (e)).getCentre(); };
    }

    ZQPopupFactoryList& padPopup (E& e) { return e.pads[slot].popup; }
    ZQPopupFactoryList& headerPopup (E& e) { return e.sequencerWindows[slot]->header.popup; }

    WindowPopup popupNamed (const juce::String& name)
    {
        for (auto& p : listAndFactoryPopups())
            if (p.name == name)
                return p;

        ADD_FAILURE() << "no popup " << name;
        return {};
    }

    // One popup of each kind, with a place in it where a single click makes a choice: a row of a
    // list other than the selected one, a category of a factory popup other than the one shown,
    // the humanize card's plate beside the card (which closes it), all of them well away from the
    // control that opened the popup.
    struct PopupChoice { WindowPopup popup; Where choice; };

    std::vector<PopupChoice> onePopupOfEachKind()
    {
        const auto n = " " + juce::String ((int) slot);
        return {
            { popupNamed ("reverb type list"), rowOf ([] (E& e) -> ZQList& { return e.reverbTypeList; }) },
            { popupNamed ("room list"), rowOf ([] (E& e) -> ZQList& { return e.roomList; }) },
            { popupNamed ("pad instrument list" + n), rowOf ([] (E& e) -> ZQList& { return e.pads[slot].instrumentList; }) },
            { popupNamed ("pad factory popup" + n), categoryOf (padPopup) },
            { popupNamed ("panel instrument list" + n), rowOf ([] (E& e) -> ZQList& { return e.slotViews[slot].instrumentList; }) },
            { popupNamed ("humanize card" + n), [] (E&) { return juce::Point<int> (5, 5); } },
            { popupNamed ("header factory popup" + n), categoryOf (headerPopup) },
            { popupNamed ("snap list" + n), rowOf ([] (E& e) -> ZQList& { return e.sequencerWindows[slot]->header.snapList; }) },
        };
    }

    // What a choice in a popup can change: the plug-in's state (the master lists; a slot's
    // instrument, snap, humanize amounts and pattern), the file dialogs asked for (slot files and
    // presets), the category each factory popup shows, and on the preset screen the category shown
    // and whether the Save as sheet or the delete box is open.
    struct Observed
    {
        juce::MemoryBlock state;
        size_t dialogs = 0;
        std::vector<int> browsed;
        std::vector<bool> sheets;

        bool operator== (const Observed& o) const
        {
            return state == o.state && dialogs == o.dialogs && browsed == o.browsed && sheets == o.sheets;
        }
        bool operator!= (const Observed& o) const { return ! operator== (o); }
    };

    // The window with file dialogs that only write down what they are asked.
    struct Window
    {
        TestSupport::Processor processor;
        std::unique_ptr<E> editor = openWindow (processor);
        tizzo::platform::ScriptedFileDialog* dialog = nullptr;
        tizzo::platform::ScriptedFileDialog* presetDialog = nullptr;
        TestSupport::Mouse mouse { *editor };

        Window()
        {
            editor->setVisible (true);
            auto scripted = std::make_unique<tizzo::platform::ScriptedFileDialog>();
            dialog = scripted.get();
            editor->slotFiles.setDialog (std::move (scripted));
            auto scriptedPresets = std::make_unique<tizzo::platform::ScriptedFileDialog>();
            presetDialog = scriptedPresets.get();
            editor->presetController.setFileDialog (std::move (scriptedPresets));
        }

        PresetManagerView& screen() { return editor->presetController.getView(); }

        Observed observe()
        {
            Observed o;
            processor.getStateInformation (o.state);
            o.dialogs = dialog->requests.size() + presetDialog->requests.size();
            for (size_t s = 0; s < 12; ++s)
            {
                o.browsed.push_back (editor->pads[s].popup.browsedCategory);
                o.browsed.push_back (editor->sequencerWindows[s]->header.popup.browsedCategory);
            }
            o.browsed.push_back (screen().getSelectedCategory());
            o.sheets = { screen().saveAsSheet.getParentComponent() != nullptr, screen().dialogue.getParentComponent() != nullptr };
            return o;
        }

        // Everything closed, the window at a size of the given height and 1024 wide, on the page of
        // `page` (a slot, or -1 for the main page).
        void prepare (int page, int height = 488)
        {
            for (auto* d : { dialog, presetDialog })
                if (d->isOpen())
                    d->cancel();
            closeEverything (*editor);
            editor->setSize (1024, height);
            if (page >= 0)
                editor->showEditor (page);
        }

        // Opens the popup with a click on its opener (from the main page at the desktop size).
        void open (const WindowPopup& popup)
        {
            prepare (popup.slot);
            auto& opener = popup.opener (*editor);
            ASSERT_EQ (mouse.clickAt (inWindow (*editor, opener).getCentre()), &opener);
            ASSERT_TRUE (popup.isOpen (*editor));
        }
    };
}

TEST (PluginEditor, APopupTellsTheRestOfTheDoubleClickThatOpenedItFromTheUsersNextClick)
{
    // On a slow machine the popup may take longer than the double-click time to show, and the
    // second press of the double-click that opened it is handled only then. Made 150 ms after the
    // first at the same place, it is still the rest of the double-click: nothing is chosen. A
    // click elsewhere 100 ms after the one that opened the popup is a click of its own, the user's:
    // it chooses.
    Window w;
    for (const auto& c : onePopupOfEachKind())
    {
        SCOPED_TRACE (c.popup.name.toStdString());
        w.open (c.popup);
        const auto before = w.observe();
        juce::Thread::sleep (juce::MouseEvent::getDoubleClickTimeout() + 100);

        w.mouse.clickAt (inWindow (*w.editor, c.popup.opener (*w.editor)).getCentre(), 150);
        ASSERT_EQ (w.mouse.lastClicks(), 2);
        EXPECT_TRUE (c.popup.isOpen (*w.editor));
        EXPECT_TRUE (w.observe() == before) << "the rest of the double-click chose something";

        w.open (c.popup);
        const auto opened = w.observe();
        ASSERT_NE (w.mouse.clickAt (c.choice (*w.editor), 100), nullptr);
        ASSERT_EQ (w.mouse.lastClicks(), 1);
        EXPECT_TRUE (w.observe() != opened || ! c.popup.isOpen (*w.editor)) << "the click chose nothing";
    }
}

TEST (PluginEditor, APressHeldWhileAPopupClosesChoosesNothingOnItsRelease)
{
    // A resize closes every popup, maybe between a press in one and its release. The same press
    // and release in the open popup do choose (or, for the humanize card's sliders, which change on
    // drags, choose nothing either way).
    struct Held
    {
        juce::String name;
        WindowPopup popup;
        Where before;   // where the user clicks first, if anywhere (a category, to show its titles)
        Where at;
        bool releaseChooses;
    };

    const auto n = " " + juce::String ((int) slot);
    const auto padLists = [] (E& e) -> ZQPresetList& { return e.pads[slot].popup.categoryList; };
    const auto headerLists = [] (E& e) -> ZQPresetList& { return e.sequencerWindows[slot]->header.popup.categoryList; };
    std::vector<Held> cases;
    for (const auto& c : onePopupOfEachKind())
        if (c.popup.name.contains ("list"))
            cases.push_back ({ c.popup.name + " row", c.popup, {}, c.choice, true });

    const Held more[] {
        { "pad factory popup category", popupNamed ("pad factory popup" + n), {}, categoryOf (padPopup), true },
        { "pad factory popup title", popupNamed ("pad factory popup" + n), categoryOf (padPopup), titleOf (padPopup), true },
        { "pad factory popup Load", popupNamed ("pad factory popup" + n), {}, buttonOf ([=] (E& e) -> ZQButton& { return padLists (e).loadButton; }), true },
        { "pad factory popup Save", popupNamed ("pad factory popup" + n), {}, buttonOf ([=] (E& e) -> ZQButton& { return padLists (e).saveButton; }), true },
        { "header factory popup category", popupNamed ("header factory popup" + n), {}, categoryOf (headerPopup), true },
        { "header factory popup title", popupNamed ("header factory popup" + n), categoryOf (headerPopup), titleOf (headerPopup), true },
        { "header factory popup Load", popupNamed ("header factory popup" + n), {}, buttonOf ([=] (E& e) -> ZQButton& { return headerLists (e).loadButton; }), true },
        { "header factory popup Save", popupNamed ("header factory popup" + n), {}, buttonOf ([=] (E& e) -> ZQButton& { return headerLists (e).saveButton; }), true },
        { "header factory popup New", popupNamed ("header factory popup" + n), {}, buttonOf ([=] (E& e) -> ZQButton& { return headerLists (e).newButton; }), true },
        { "humanize card slider", popupNamed ("humanize card" + n), {},
          [] (E& e) { return inWindow (e, e.slotViews[slot].humanizeEditor.sliders[1]).getCentre(); }, false },
    };
    cases.insert (cases.end(), std::begin (more), std::end (more));

    Window w;
    for (const auto& c : cases)
    {
        for (const bool closes : { true, false })
        {
            SCOPED_TRACE ((c.name + (closes ? ", closed under the press" : ", left open")).toStdString());
            w.open (c.popup);
            if (c.before)
                w.mouse.clickAt (c.before (*w.editor));

            ASSERT_NE (w.mouse.pressAt (c.at (*w.editor)), nullptr);
            if (closes)
            {
                w.editor->setSize (1100, 500);
                ASSERT_FALSE (c.popup.isOpen (*w.editor));
            }

            const auto before = w.observe();
            w.mouse.release();
            EXPECT_EQ (w.observe() != before, ! closes && c.releaseChooses);
        }
    }
}

TEST (PluginEditor, TheRestOfAClickOnThePresetDisplayDoesNothingOnTheScreen)
{
    // The preset screen opens over the header display that opens it. The second press of a
    // double-click on the display, and the third of a triple-click, land on the screen's top bar
    // ("Save as...", "Load...", "Export...") or on its face: no dialog opens, no row is chosen, no
    // sheet shows, and the screen stays open. Checked along the display's title, on the row of the
    // top bar and through the middle, in both designs.
    Window w;
    auto& display = w.editor->presetController.getHeaderDisplay();

    struct Design { int height; int barY; };
    for (const auto design : { Design { 488, 77 }, Design { 335, 32 } })
    {
        w.prepare (-1, design.height);
        const auto title = display.titleArea() + inWindow (*w.editor, display).getPosition();
        std::vector<juce::Point<int>> points;
        for (int x = title.getX(); x < title.getRight(); x += 4)
            for (const int y : { design.barY, title.getCentreY() })
                points.push_back ({ x, y });

        // The places where the issue was seen land on Load... and Export....
        w.screen().revealButtonClicked();
        if (design.height == 488)
        {
            EXPECT_EQ (w.editor->getComponentAt (juce::Point<int> (909, 77)), &w.screen().panel.loadButton);
            EXPECT_EQ (w.editor->getComponentAt (juce::Point<int> (957, 77)), &w.screen().panel.exportButton);
        }
        else
        {
            EXPECT_EQ (w.editor->getComponentAt (juce::Point<int> (876, 32)), &w.screen().panel.loadButton);
        }

        for (const auto at : points)
        {
            for (const int clicks : { 2, 3 })
            {
                SCOPED_TRACE ("1024 x " + std::to_string (design.height) + " at " + at.toString().toStdString()
                              + ", " + std::to_string (clicks) + " clicks");
                w.prepare (-1, design.height);
                const auto before = w.observe();

                ASSERT_EQ (w.mouse.clickAt (at), &display);
                ASSERT_TRUE (w.screen().isOpen());
                for (int c = 1; c < clicks; ++c)
                    w.mouse.clickAt (at, 150);
                ASSERT_EQ (w.mouse.lastClicks(), clicks);

                EXPECT_TRUE (w.screen().isOpen());
                EXPECT_TRUE (w.observe() == before) << "the rest of the click did something";
            }
        }
    }

    // Once the screen shows, the user's own click acts at once: on the same place a second later,
    // or elsewhere right after the click that opened the screen.
    struct Deliberate { juce::Point<int> opened, clicked; int afterMs; };
    for (const auto d : { Deliberate { { 909, 77 }, { 909, 77 }, 1000 }, Deliberate { { 909, 77 }, { 957, 77 }, 150 },
                          Deliberate { { 957, 77 }, { 909, 77 }, 100 } })
    {
        SCOPED_TRACE ("opened at " + d.opened.toString().toStdString() + ", clicked at " + d.clicked.toString().toStdString());
        w.prepare (-1);
        ASSERT_EQ (w.mouse.clickAt (d.opened), &display);
        const auto requests = w.presetDialog->requests.size();
        ASSERT_NE (w.mouse.clickAt (d.clicked, d.afterMs), nullptr);
        ASSERT_EQ (w.mouse.lastClicks(), 1);
        EXPECT_EQ (w.presetDialog->requests.size(), requests + 1);
    }
    w.prepare (-1);
}

TEST (PluginEditor, ADoubleClickOnAnOpenerWithASlowFirstClickOnlyOpensItsPopup)
{
    // A first click held a while: its release comes 350 ms after its press, and the second press
    // 100 ms after that, 450 ms after the first press. The framework counts it as a single click,
    // yet it is the rest of the double-click that opened the popup, and does nothing there. A click
    // well after it does its work, whatever kind of popup it is.
    struct Case
    {
        WindowPopup popup;
        Where openedAt;
        Where choice;
    };

    std::vector<Case> cases;
    for (const auto& c : onePopupOfEachKind())
        cases.push_back ({ c.popup, [opener = c.popup.opener] (E& e) { return inWindow (e, opener (e)).getCentre(); }, c.choice });

    const WindowPopup screen { "preset screen", -1,
                               [] (E& e) -> juce::Component& { return e.presetController.getHeaderDisplay(); },
                               [] (E& e) { return e.presetController.getView().isOpen(); } };
    cases.push_back ({ screen, [] (E&) { return juce::Point<int> (909, 77); },
                       [] (E& e) { return inWindow (e, e.presetController.getView().panel.loadButton).getCentre(); } });

    Window w;
    for (const auto& c : cases)
    {
        for (const int secondPressMs : { 450, 1500 })
        {
            const bool rest = secondPressMs == 450;
            SCOPED_TRACE ((c.popup.name + (rest ? ", the rest of the click" : ", a click well after")).toStdString());
            w.prepare (c.popup.slot);
            const auto at = c.openedAt (*w.editor);
            ASSERT_EQ (w.mouse.pressAt (at), &c.popup.opener (*w.editor));
            w.mouse.release (350);
            ASSERT_TRUE (c.popup.isOpen (*w.editor));
            const auto opened = w.observe();

            ASSERT_NE (w.mouse.clickAt (rest ? at : c.choice (*w.editor), secondPressMs), nullptr);
            ASSERT_EQ (w.mouse.lastClicks(), 1);
            if (rest)
            {
                EXPECT_TRUE (c.popup.isOpen (*w.editor));
                EXPECT_TRUE (w.observe() == opened) << "the rest of the double-click did something";
            }
            else
            {
                EXPECT_TRUE (w.observe() != opened || ! c.popup.isOpen (*w.editor)) << "the click did nothing";
            }
        }
    }
    w.prepare (-1);
}

TEST (PluginEditor, ADragOnAHumanizeSliderEndsWhenTheCardCloses)
{
    // A resize closes the card under a held drag; the framework may go on sending the drag to the
    // slider it began on. From the close on, the drag changes nothing and its gesture has ended,
    // once.
    struct Gestures : ZQUICallback
    {
        ZQUICallback* card = nullptr;
        int begins = 0, ends = 0, startChanges = 0, endChanges = 0;

        void valueChanged (EComponent* w, int id, float v) override { card->valueChanged (w, id, v); }
        void ui_beginGesture (EComponent*, int) override { ++begins; }
        void ui_endGesture (EComponent*, int) override { ++ends; }
        void paramStartChange (EComponent*, int, juce::Point<float>) override { ++startChanges; }
        void paramEndChange (EComponent*, int) override { ++endChanges; }
    };

    Window w;
    w.open (popupNamed ("humanize card " + juce::String ((int) slot)));
    auto& panel = w.editor->slotViews[slot];
    auto& card = panel.humanizeEditor;
    auto& time = card.sliders[0];
    Gestures gestures;
    gestures.card = &card;
    time.setCallback (&gestures);

    const auto start = inWindow (*w.editor, time).getCentre();
    const auto before = panel.getHumanizeValue (0);
    ASSERT_EQ (w.mouse.pressAt (start), &time);
    w.mouse.dragTo (start + juce::Point<int> (6, 0));
    const auto dragged = panel.getHumanizeValue (0);
    EXPECT_GT (dragged, before);
    EXPECT_EQ (time.getValue(), dragged);

    w.editor->setSize (1100, 500);
    ASSERT_FALSE (card.isOpen());
    EXPECT_EQ (gestures.ends, 1);

    for (int x = 20; x <= 200; x += 30)
        w.mouse.dragTo (start + juce::Point<int> (x, 0));
    w.mouse.release (400);

    EXPECT_EQ (panel.getHumanizeValue (0), dragged);
    EXPECT_EQ (time.getValue(), dragged);
    EXPECT_EQ (gestures.begins, 1);
    EXPECT_EQ (gestures.ends, 1);
    EXPECT_EQ (gestures.startChanges, 1);
    EXPECT_EQ (gestures.endChanges, 1);

    time.setCallback (&card);
}

//==============================================================================
// The keys while a popup is open, on a window on the screen: only the open popup's layer asks for
// them, Escape closes the popup as a press outside it does, and every other key is left unused.
namespace
{
    // The window on the screen with the system focus; clicks and keys reach it through its peer, as
    // the X server's would.
    struct WindowOnScreen : Window
    {
        WindowOnScreen()
        {
            editor->setTopLeftPosition (0, 0);
            editor->addToDesktop (0);
            peer = editor->getPeer();
            EXPECT_TRUE (peer != nullptr && TestSupport::pumpUntil ([this]
            {
                peer->grabFocus();   // once the server has it mapped
                return peer->isFocused();
            })) << "the window never got the system focus";
        }

        ~WindowOnScreen() { editor->removeFromDesktop(); }

        // Presses a second apart, so that none is the rest of the click before it.
        void click (juce::Point<int> where)
        {
            time += 1000;
            peer->handleMouseEvent (juce::MouseInputSource::InputSourceType::mouse, where.toFloat(),
                                    juce::ModifierKeys (juce::ModifierKeys::leftButtonModifier),
                                    juce::MouseInputSource::defaultPressure, juce::MouseInputSource::defaultOrientation, time);
            peer->handleMouseEvent (juce::MouseInputSource::InputSourceType::mouse, where.toFloat(), juce::ModifierKeys(),
                                    juce::MouseInputSource::defaultPressure, juce::MouseInputSource::defaultOrientation, time + 80);
            TestSupport::pumpMessages();
        }

        // True when a component used the key.
        bool press (const juce::KeyPress& key)
        {
            const bool used = peer->handleKeyPress (key);
            TestSupport::pumpMessages();
            return used;
        }

        void openByClick (const WindowPopup& popup)
        {
            prepare (popup.slot);
            click (inWindow (*editor, popup.opener (*editor)).getCentre());
            ASSERT_TRUE (popup.isOpen (*editor));
        }

        juce::ComponentPeer* peer = nullptr;
        juce::int64 time = 100000;
    };

    // Every component of the window's tree that asks for the keys.
    std::vector<juce::Component*> keyTakers (juce::Component& c)
    {
        std::vector<juce::Component*> found;
        if (c.getWantsKeyboardFocus())
            found.push_back (&c);
        for (auto* child : c.getChildren())
            for (auto* taker : keyTakers (*child))
                found.push_back (taker);
        return found;
    }

    // The layer of the popup open in the window (its plate, or the factory popup itself): the one
    // component asking for the keys.
    juce::Component* openLayer (E& editor)
    {
        const auto takers = keyTakers (editor);
        EXPECT_EQ (takers.size(), 1u) << "the open popup's layer alone asks for the keys";
        if (takers.size() != 1)
            return nullptr;

        auto* layer = takers.front();
        EXPECT_TRUE (dynamic_cast<BackgroundPlate*> (layer) != nullptr || dynamic_cast<ZQPopupFactoryList*> (layer) != nullptr)
            << typeid (*layer).name() << " asks for the keys";
        return layer;
    }

    const char* focusedName()
    {
        auto* focused = juce::Component::getCurrentlyFocusedComponent();
        return focused != nullptr ? typeid (*focused).name() : "nothing";
    }

    // The popup is closed and has left the keys to no one: the host may have them again.
    void expectClosedWithoutTheKeys (E& editor, const WindowPopup& popup)
    {
        EXPECT_FALSE (popup.isOpen (editor));
        EXPECT_TRUE (keyTakers (editor).empty()) << "a closed popup's layer still asks for the keys";
        EXPECT_FALSE (HostKeysWhenUnused::windowReadsKeys (editor)) << "the focus is on " << focusedName();
    }
}

class PopupKeys : public ::testing::Test
{
protected:
    void SetUp() override { TIZZO_REQUIRE_REAL_WINDOW(); }
};

TEST_F (PopupKeys, EscapeClosesEveryPopupAsAPressOutsideItAndOtherKeysAreLeftUnused)
{
    WindowOnScreen w;
    ASSERT_NE (w.peer, nullptr);
    // Where a press lies outside every popup, on its layer.
    const juce::Point<int> outside (3, 3);

    struct Closer { const char* name; std::function<void (WindowOnScreen&)> close; };
    const Closer closers[] {
        { "Escape", [] (WindowOnScreen& s) { EXPECT_TRUE (s.press (juce::KeyPress (juce::KeyPress::escapeKey))) << "Escape was used"; } },
        { "a press outside", [&] (WindowOnScreen& s) { s.click (outside); } },
    };

    const juce::KeyPress unusedKeys[] {
        juce::KeyPress (' ', {}, ' '), juce::KeyPress ('a', {}, 'a'), juce::KeyPress (juce::KeyPress::returnKey),
        juce::KeyPress (juce::KeyPress::escapeKey, juce::ModifierKeys::shiftModifier, 0),
    };

    for (const auto& c : onePopupOfEachKind())
    {
        for (const auto& closer : closers)
        {
            SCOPED_TRACE ((c.popup.name + ", closed by " + closer.name).toStdString());
            ASSERT_NO_FATAL_FAILURE (w.openByClick (c.popup));
            auto* layer = openLayer (*w.editor);
            ASSERT_NE (layer, nullptr);
            EXPECT_EQ (juce::Component::getCurrentlyFocusedComponent(), layer) << "the focus is on " << focusedName();
            EXPECT_FALSE (HostKeysWhenUnused::windowReadsKeys (*w.editor)) << "the layer reads Escape alone";
            ASSERT_EQ (w.editor->getComponentAt (outside), layer);
            const auto opened = w.observe();

            for (const auto& key : unusedKeys)
            {
                SCOPED_TRACE (key.getTextDescription().toStdString());
                EXPECT_FALSE (w.press (key)) << "a key the popup has no use for was used";
                EXPECT_TRUE (c.popup.isOpen (*w.editor));
                EXPECT_EQ (juce::Component::getCurrentlyFocusedComponent(), layer);
            }

            closer.close (w);
            expectClosedWithoutTheKeys (*w.editor, c.popup);
            EXPECT_TRUE (w.observe() == opened) << "closing chose something";
        }
    }
    w.prepare (-1);
}

TEST_F (PopupKeys, AResizeClosesThePopupAndLeavesItsKeysToNoOne)
{
    WindowOnScreen w;
    ASSERT_NE (w.peer, nullptr);

    for (const auto& c : onePopupOfEachKind())
    {
        SCOPED_TRACE (c.popup.name.toStdString());
        ASSERT_NO_FATAL_FAILURE (w.openByClick (c.popup));
        ASSERT_NE (openLayer (*w.editor), nullptr);

        w.editor->setSize (1100, 500);
        TestSupport::pumpMessages();
        expectClosedWithoutTheKeys (*w.editor, c.popup);
    }
    w.prepare (-1);
}

// Once the message is closed the popup, still open, reads Escape again.
TEST_F (PopupKeys, AMessageOverAnOpenPopupTakesTheKeysAndEscapeClosesOnlyTheMessage)
{
    WindowOnScreen w;
    ASSERT_NE (w.peer, nullptr);
    using tizzo::platform::WindowMessage;

    for (const auto& c : onePopupOfEachKind())
    {
        SCOPED_TRACE (c.popup.name.toStdString());
        ASSERT_NO_FATAL_FAILURE (w.openByClick (c.popup));
        auto* layer = openLayer (*w.editor);
        ASSERT_NE (layer, nullptr);
        const auto opened = w.observe();

        auto& message = WindowMessage::show (*w.editor, "Load Slot", "Something to read.");
        TestSupport::pumpMessages();
        EXPECT_TRUE (message.hasKeyboardFocus (false)) << "the focus is on " << focusedName();

        EXPECT_TRUE (w.press (juce::KeyPress (juce::KeyPress::escapeKey)));
        EXPECT_TRUE (WindowMessage::findIn (*w.editor).isEmpty()) << "Escape closed the message";
        EXPECT_TRUE (c.popup.isOpen (*w.editor)) << "and only the message";
        EXPECT_EQ (juce::Component::getCurrentlyFocusedComponent(), layer) << "the focus is on " << focusedName();

        EXPECT_TRUE (w.press (juce::KeyPress (juce::KeyPress::escapeKey)));
        expectClosedWithoutTheKeys (*w.editor, c.popup);
        EXPECT_TRUE (w.observe() == opened);
    }
    w.prepare (-1);
}
