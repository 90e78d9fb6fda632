// Titles of any length stay in their own rectangle: each widget that writes a title is drawn once
// with no title and once with a 60-character one, and every pixel that changed must lie inside the
// rectangle the widget names for its text, which itself stays clear of the widget's other controls.
#include "FontManager.h"
#include "PluginEditor.h"
#include "PluginProcessor.h"
#include "PresetLists.h"
#include "PresetWidgets.h"
#include "factory/PatternNameList.h"
#include "widgets/Buttons.h"
#include "widgets/ListSelector.h"
#include "support/SharedFonts.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace
{
    constexpr char longTitleText[] = "Groove for the late night session take 12 final, mix four B2";
    static_assert (sizeof (longTitleText) == 61, "a 60-character title");
    const juce::String longTitle (longTitleText);

    struct Changes
    {
        int inside = 0, outside = 0;
        juce::Rectangle<int> outsideBox;
    };

    // Draws the component with an empty title and with the long one and sorts the pixels that
    // differ by whether they lie in area.
    Changes drawnChanges (juce::Component& c, const std::function<void (const juce::String&)>& setTitle,
                          juce::Rectangle<int> area)
    {
        setTitle ({});
        const auto empty = c.createComponentSnapshot (c.getLocalBounds(), true, 1.0f);
        setTitle (longTitle);
        const auto full = c.createComponentSnapshot (c.getLocalBounds(), true, 1.0f);

        Changes changes;
        for (int y = 0; y < c.getHeight(); ++y)
            for (int x = 0; x < c.getWidth(); ++x)
                if (empty.getPixelAt (x, y) != full.getPixelAt (x, y))
                {
                    if (area.contains (x, y))
                        ++changes.inside;
                    else
                    {
                        ++changes.outside;
                        changes.outsideBox = changes.outsideBox.isEmpty() ? juce::Rectangle<int> (x, y, 1, 1)
                                                                          : changes.outsideBox.getUnion ({ x, y, 1, 1 });
                    }
                }
        return changes;
    }

    void expectTitleInside (juce::Component& c, const std::function<void (const juce::String&)>& setTitle,
                            juce::Rectangle<int> area, const char* what)
    {
        SCOPED_TRACE (what);
        const auto changes = drawnChanges (c, setTitle, area);
        EXPECT_GT (changes.inside, 0) << "no text drawn";
        EXPECT_EQ (changes.outside, 0) << "text pixels outside " << area.toString() << " in " << changes.outsideBox.toString();
    }
}

TEST (TitleFit, HeaderDisplayWritesBetweenItsArrows)
{
    TestSupport::SharedFonts fonts;
    PMRevealButton display (TizzoAudioProcessorEditor::presetDisplaySettings(), nullptr);

    for (const auto& size : { juce::Rectangle<int> (0, 0, 226, 31), juce::Rectangle<int> (0, 0, 228, 31) })
    {
        display.setBounds (size);
        const auto area = display.titleArea();
        EXPECT_FALSE (area.intersects (display.prevButton.getBounds())) << area.toString();
        EXPECT_FALSE (area.intersects (display.nextButton.getBounds())) << area.toString();
        for (const bool valid : { true, false })
        {
            display.preset.valid = valid;
            expectTitleInside (display, [&] (const juce::String& t) { display.preset.title = t; }, area, "preset display");
        }
    }
}

TEST (TitleFit, PresetScreenRowsStopBeforeTheirDeleteButton)
{
    struct NoDelegate final : public PMList::Delegate
    {
        void userSelectedListItem (int, int) override {}
        void userRemovedListItem (int, int) override {}
    } delegate;

    // Category and preset rows; user rows carry a delete button, factory rows none; selected or not.
    for (const bool deletable : { true, false })
        for (const bool selected : { false, true })
        {
            PMList list (&delegate, 1);
            list.addItem ({}, 0, deletable, selected);
            list.setBounds (0, 0, 167, 24);
            auto& row = *list.getItem (0);
            const auto area = row.titleArea();
            if (deletable)
            {
                EXPECT_FALSE (area.intersects (row.trashButton.getBounds())) << area.toString();
            }
            expectTitleInside (row, [&] (const juce::String& t) { row.title = t; row.repaint(); }, area,
                               deletable ? "user row" : "factory row");
        }
}

TEST (TitleFit, PatternNameRowsKeepTheirLabelInTheRow)
{
    TestSupport::SharedFonts fonts;

    // Category rows (whose highlight runs on into the title panel) and title rows of the factory
    // chooser and the pattern name lists.
    struct Case { bool categoryRow; int w, h; bool highlighted; };
    for (const auto& c : { Case { true, 150, 20, false }, Case { true, 150, 20, true },
                           Case { false, 160, 20, false }, Case { false, 160, 20, true },
                           Case { false, 300, 18, false } })
    {
        ZQPresetListButton row;
        row.isCategoryRow = c.categoryRow;
        row.selected = c.highlighted;
        row.setBounds (0, 0, c.w, c.h);
        const auto area = row.labelArea();
        EXPECT_LE (area.getRight(), c.w - 10);
        expectTitleInside (row, [&] (const juce::String& t) { row.label = t; }, area,
                           c.categoryRow ? "category row" : "title row");
    }
}

TEST (TitleFit, ListPopupRowsStayInTheirRowAndColumn)
{
    TestSupport::SharedFonts fonts;

    struct NoDelegate final : public ZQList::Delegate
    {
        void listItemChanged (int, int) override {}
        juce::Rectangle<float> getListBounds (int) override { return {}; }
    } delegate;

    // Four items; only the probed one changes between the two drawings.
    std::vector<std::string> storage (4, "Item");
    std::vector<const char*> items (4);
    auto refresh = [&] { for (size_t i = 0; i < items.size(); ++i) items[i] = storage[i].c_str(); };
    refresh();

    for (const bool twoColumns : { false, true })
    {
        ZQList list;
        list.init (&delegate, nullptr, 0, items.data(), 4, 0, false);
        list.twoColumnIcons = twoColumns;
        list.setBounds (0, 0, 230, 155);

        // The rows' text areas: one column from 25 to w - 20, or per column from the icon's right
        // to the column's end, on rows of (h - 34) / n from y 17.
        const int w = list.getWidth(), h = list.getHeight();
        for (int i = 0; i < 4; ++i)
        {
            juce::Rectangle<int> area;
            if (! twoColumns)
            {
                const float rowH = (float) (h - 34) / 4.0f;
                area = { 25, (int) ((float) i * rowH + 17.0f), w - 45, (int) rowH };
            }
            else
            {
                const float colW = ((float) (w - 20) - 20.0f) * 0.5f, rowH = (float) (h - 34) / 2.0f;
                const int x = (int) ((float) (i % 2) * colW + 20.0f);
                area = { x + 32, (int) ((float) (i / 2) * rowH + 17.0f), (int) colW - 36, (int) rowH };
            }

            expectTitleInside (list, [&] (const juce::String& t)
                               {
                                   storage[(size_t) i] = t.toStdString();
                                   refresh();
                                   list.repaint();
                               },
                               area, twoColumns ? "two-column list row" : "list row");
            storage[(size_t) i] = "Item";
            refresh();
        }
    }
}

TEST (TitleFit, DropDownFacesKeepTheirTitleOnTheFace)
{
    TestSupport::SharedFonts fonts;
    juce::Image icon (juce::Image::ARGB, 32, 32, true);

    // Without a picture (the master lists), with one on the right (the pads) and on the left (the
    // slot panel, whose arrow follows the title and must stay on the face too).
    struct Case { const char* what; int w, h; bool withImage, iconLeft; juce::Rectangle<int> area; };
    for (const auto& c : { Case { "master list", 100, 23, false, false, { 0, 0, 100, 23 } },
                           Case { "pad", 168, 25, true, false, { 0, 0, 118, 25 } },
                           Case { "slot panel, desktop", 160, 40, true, true, { 32, 0, 128, 40 } },
                           Case { "slot panel, compact", 144, 40, true, true, { 32, 0, 112, 40 } } })
    {
        RevealButton face;
        face.iconLeft = c.iconLeft;
        face.fontHeight = 14;
        face.setBounds (0, 0, c.w, c.h);
        // The picture itself is the same in both drawings; only the title and, after it, the arrow
        // move. The arrow's chevron must stay on the face.
        expectTitleInside (face, [&] (const juce::String& t) { face.setTitle (t, c.withImage ? &icon : nullptr); },
                           c.area, c.what);
    }
}
