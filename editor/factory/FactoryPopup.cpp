/*
 * Runs the factory-pattern chooser. It is built from two ZQPresetList panels: one holds the
 * categories with their Load, Save and New buttons, and the other holds the titles of the browsed
 * category. Both sit on shadowed rounded panels placed beside the bounds of an unseen
 * ZQPresetButton. Two pieces of state drive it: the committed pair (selectedCategory,
 * selectedIndex) and browsedCategory, the category whose titles are on show. A category click
 * changes only browsedCategory, while a title click commits the pair and reports it to the
 * Delegate. init fills the tables that every index check reads; the owner then uses
 * setSelectedPreset, hidePresetsIfNoneIsSet and showOn, which sizes the popup to the host and lays
 * out the panels through resized.
 */
#include "factory/FactoryPopup.h"

#include "FactoryPatternTables.h"
#include "ImageHelpers.h"

namespace
{
    // Indexes shadowNames, shadowImages and the cells array in drawPanel alike, so all three must
    // keep this order.
    enum ShadowPiece { N, W, E, S, NW, NE, SW, SE };

    constexpr const char* shadowNames[8] = {
        "popupshadow_N", "popupshadow_W", "popupshadow_E", "popupshadow_S",
        "popupshadow_NW", "popupshadow_NE", "popupshadow_SW", "popupshadow_SE"
    };

    // Thickness in pixels of each shadow strip and side of each corner square; shiftIntoView grows
    // the panel area by the same amount so the shadows stay inside the host too.
    constexpr int shadowCell = 11;
    // Moves both panels this many pixels right of the position that would centre them on the
    // anchor.
    constexpr float panelsShiftRight = 100.0f;
    constexpr int categoryRowHeight = 20;
    constexpr int categoryPanelExtra = 38;   // room for Load and Save above the rows
    constexpr int titleRowHeight = 20;
}

ZQPopupFactoryList::ZQPopupFactoryList()
{
    // Images are fetched once, in enum order; drawPanel skips any that comes back invalid.
    for (int i = 0; i < 8; ++i)
        shadowImages[i] = ZQGraphics::GetImage (shadowNames[i]);
}

ZQPopupFactoryList::~ZQPopupFactoryList() = default;

bool ZQPopupFactoryList::isValidCategory (int category) const noexcept
{
    // Bounds come from patternTitles, not categoryTitles, and an empty table rejects every
    // category.
    return category >= 0 && category < (int) patternTitles.size();
}

bool ZQPopupFactoryList::isValidIndex (int category, int index) const noexcept
{
    return isValidCategory (category) && index >= 0 && index < (int) patternTitles[(size_t) category].size();
}

void ZQPopupFactoryList::init (std::vector<juce::String> newCategoryTitles,
                               std::vector<std::vector<juce::String>> newPatternTitles,
                               int initialCategory, int initialIndex, Delegate* newDelegate,
                               float newCategoryPanelWidth, float newTitlePanelWidth,
                               bool newShowLoadSave, bool newShowNew)
{
    showLoadSave = newShowLoadSave;
    showNew = newShowNew;
    categoryPanelWidth = newCategoryPanelWidth;
    titlePanelWidth = newTitlePanelWidth;

    categoryTitles = std::move (newCategoryTitles);
    patternTitles = std::move (newPatternTitles);

    // Example: (3, 12) when category 3 has 10 titles becomes (-1, -1), so nothing is highlighted
    // and the title shows "---".
    if (! isValidIndex (initialCategory, initialIndex))
        initialCategory = initialIndex = -1;

    selectedCategory = browsedCategory = initialCategory;
    selectedIndex = initialIndex;
    titleButton.listener = this;

    // Only the category list gets the Load/Save/New flags; the title list below is built without
    // buttons, and both report to this popup under their list ids.
    categoryList.init (categoryTitles, (int) categoryTitles.size(), browsedCategory, categoryListId, this,
                       showLoadSave, showNew);
    categoryList.rowOffset = 0.0f;

    std::vector<juce::String> titles;
    if (isValidCategory (browsedCategory))
        titles = patternTitles[(size_t) browsedCategory];
    titleList.init (titles, (int) titles.size(), selectedIndex, titleListId, this, false, false);
    titleList.rowOffset = 0.0f;

    delegate = newDelegate;
    // refreshTitle reads the tables and the selection, so it runs only after both are set.
    refreshTitle();

    // The pair here is already valid or (-1, -1) and equals browsedCategory, so this call returns
    // before rebuilding the lists; the visibility it sets is overridden below.
    setSelectedPreset (browsedCategory, selectedIndex, false);

    addAndMakeVisible (categoryList);
    addChildComponent (titleList);
    // The title list stays hidden until setSelectedPreset, hidePresetsIfNoneIsSet, a category
    // click or presetButtonClick shows it.
    titleList.setVisible (false);
}

void ZQPopupFactoryList::refreshTitle()
{
    // With no valid selection both arrows also go inactive, because hasPrevPreset and
    // hasNextPreset return false.
    titleButton.title = isValidIndex (selectedCategory, selectedIndex)
                            ? patternTitles[(size_t) selectedCategory][(size_t) selectedIndex]
                            : juce::String ("---");

    titleButton.prevButton.active = hasPrevPreset();
    titleButton.nextButton.active = hasNextPreset();
    titleButton.prevButton.repaint();
    titleButton.nextButton.repaint();
    titleButton.repaint();
}

void ZQPopupFactoryList::showTitlesOf (int category, int highlight)
{
    // No bounds check here: every caller validates the category first. A highlight of -1 leaves no
    // row highlighted.
    const auto& titles = patternTitles[(size_t) category];
    titleList.updateContent (titles, (int) titles.size(), highlight);
}

void ZQPopupFactoryList::setSelectedPreset (int category, int index, bool force)
{
    // A stored pair can name anything; one outside the tables is no selection.
    if (! isValidIndex (category, index))
        category = index = -1;

    // Kept from before the update so the early return can tell whether the browsed category
    // changed.
    const int previous = browsedCategory;
    selectedCategory = browsedCategory = category;
    selectedIndex = index;

    // Visibility and title are updated even when the category is unchanged, so a new index in the
    // same category still reaches the title button.
    titleList.setVisible (category >= 0);
    refreshTitle();

    // Without force, an unchanged category skips rebuilding both lists, so the title list keeps
    // its old row highlighted.
    if (previous == category && ! force)
        return;

    categoryList.setSelectedIndex (selectedCategory);
    if (isValidCategory (category))
        showTitlesOf (category, selectedIndex);

    // Needed because the title panel's height follows the number of titles in the new category.
    resized();
}

void ZQPopupFactoryList::hidePresetsIfNoneIsSet()
{
    // A valid selection keeps its titles showing; otherwise the browse state and the category
    // highlight are cleared too, leaving only the categories.
    if (isValidIndex (selectedCategory, selectedIndex))
    {
        titleList.setVisible (true);
    }
    else
    {
        selectedCategory = browsedCategory = -1;
        selectedIndex = -1;
        categoryList.setSelectedIndex (-1);
        titleList.setVisible (false);
    }
    repaint();
}

void ZQPopupFactoryList::showOn (juce::Component& host, juce::Rectangle<int> newOpener)
{
    opener = newOpener;
    // Covering the whole host lets presses outside the panels land on the popup and close it
    // through mouseDown.
    setBounds (host.getLocalBounds());
    // The anchor or the opener may have moved without the popup's size changing.
    resized();

    // A repeated showOn does not re-add the popup; it is only brought to the front.
    if (getParentComponent() != &host)
        host.addAndMakeVisible (this);
    setVisible (true);
    toFront (false);
    openingClick.popupOpened();
    takeKeys();
}

void ZQPopupFactoryList::close()
{
    // The window closes its popups when it is resized, maybe between a press and its release.
    categoryList.cancelPresses();
    titleList.cancelPresses();

    // When already closed there is no parent, so a second close only cancels presses again.
    if (auto* parent = getParentComponent())
        parent->removeChildComponent (this);
}

void ZQPopupFactoryList::modulePresetChange (int listId, int index)
{
    // A category click only browses: the committed pair and the delegate are untouched until a
    // title is clicked.
    if (listId == categoryListId)
    {
        if (! isValidCategory (index))
            return;

        // Example: with selection (2, 5), browsing category 2 highlights row 5, while browsing
        // category 4 highlights nothing.
        const int highlight = (selectedCategory == index) ? selectedIndex : -1;
        browsedCategory = index;
        titleList.setVisible (true);
        showTitlesOf (index, highlight);
        repaint();
        resized();
    }
    else if (listId == titleListId)
    {
        // The index is checked against the browsed category, which then becomes the committed one.
        if (! isValidIndex (browsedCategory, index))
            return;

        selectedCategory = browsedCategory;
        selectedIndex = index;
        // The delegate hears of the choice before the title button is refreshed and before the
        // popup may close.
        if (delegate != nullptr)
            delegate->factoryPresetChange (selectedCategory, selectedIndex);
        refreshTitle();
        repaint();
        resized();

        // In single-column mode a choice closes the popup; the parent check skips close when the
        // popup is not shown.
        if (! twoColumnMode && getParentComponent() != nullptr)
            close();
    }
}

void ZQPopupFactoryList::presetListLoadButtonClicked (int)
{
    // Closing comes first, so presses are cancelled and the popup is gone before the delegate's
    // handler runs.
    close();
    if (delegate != nullptr)
        delegate->presetListImport();
}

void ZQPopupFactoryList::presetListSaveButtonClicked (int)
{
    close();
    if (delegate != nullptr)
        delegate->presetListExport();
}

void ZQPopupFactoryList::presetListNewButtonClicked (int)
{
    close();
    if (delegate != nullptr)
        delegate->presetListNewDocument();
}

bool ZQPopupFactoryList::presetListAcceptsPress (int, const juce::MouseEvent& press)
{
    // Rows and buttons of both lists ask the same OpeningClick as mouseDown, so a press that would
    // not close the popup does not click a row either.
    return openingClick.acceptsPress (press);
}

void ZQPopupFactoryList::mouseDown (const juce::MouseEvent& e)
{
    // Only presses outside both panels reach the popup itself; the second press of a double-click
    // on the opener, which lies under this transparent layer, leaves the popup open.
    if (openingClick.acceptsPress (e))
        close();
}

void ZQPopupFactoryList::closeAsIfPressedOutside()
{
    close();
}

void ZQPopupFactoryList::presetButtonClick (juce::Component*)
{
    // The title list shows only for a browsed category while a selection exists.
    titleList.setVisible (isValidCategory (browsedCategory) && isValidIndex (selectedCategory, selectedIndex));
    if (delegate != nullptr)
        delegate->showFactoryPresetList();
    resized();
}

bool ZQPopupFactoryList::hasNextPreset()
{
    if (! isValidIndex (selectedCategory, selectedIndex))
        return false;

    // Only the final title of the final category has no next; stepping into the following category
    // is done in nextPresetClicked.
    const int lastCategory = (int) patternTitles.size() - 1;
    const int lastIndex = (int) patternTitles[(size_t) selectedCategory].size() - 1;
    return ! (selectedCategory == lastCategory && selectedIndex == lastIndex);
}

bool ZQPopupFactoryList::hasPrevPreset()
{
    if (! isValidIndex (selectedCategory, selectedIndex))
        return false;

    // Likewise only (0, 0) has no previous.
    return ! (selectedCategory == 0 && selectedIndex == 0);
}

void ZQPopupFactoryList::nextPresetClicked()
{
    if (! hasNextPreset())
        return;

    const int lastIndex = (int) patternTitles[(size_t) selectedCategory].size() - 1;
    // At the end of a category the next preset is the first title of the following one; example:
    // category 2 with 5 titles at index 4 moves to (3, 0).
    if (selectedIndex == lastIndex)
    {
        // browsedCategory is set first because modulePresetChange validates the index against it,
        // commits it and reports the new pair to the delegate.
        browsedCategory = selectedCategory + 1;
        modulePresetChange (titleListId, 0);
    }
    else
    {
        browsedCategory = selectedCategory;
        modulePresetChange (titleListId, selectedIndex + 1);
    }

    // modulePresetChange leaves the lists alone, so the category highlight and the title rows are
    // brought up to the new pair here.
    categoryList.setSelectedIndex (selectedCategory);
    if (isValidCategory (selectedCategory))
        showTitlesOf (selectedCategory, selectedIndex);
}

void ZQPopupFactoryList::prevPresetClicked()
{
    if (! hasPrevPreset())
        return;

    // From a first title the previous preset is the last title of the preceding category; example:
    // (4, 0) with 7 titles in category 3 moves to (3, 6).
    if (selectedIndex == 0)
    {
        browsedCategory = selectedCategory - 1;
        modulePresetChange (titleListId, (int) patternTitles[(size_t) browsedCategory].size() - 1);
    }
    else
    {
        browsedCategory = selectedCategory;
        modulePresetChange (titleListId, selectedIndex - 1);
    }

    categoryList.setSelectedIndex (selectedCategory);
    if (isValidCategory (selectedCategory))
        showTitlesOf (selectedCategory, selectedIndex);
}

int ZQPopupFactoryList::titlePanelHeight (int category) const noexcept
{
    if (! isValidCategory (category))
        return 0;

    int lines = (int) patternTitles[(size_t) category].size();
    // Two titles share a line; integer division turns 7 titles into 3 lines.
    if (twoColumnMode)
        lines /= 2;
    int height = titleRowHeight * lines;
    // Short panels get one extra row: 1 title gives 20 + 20 = 40, 2 titles give 40 + 20 = 60, and
    // 3 titles stay at 60.
    if (height < 41)
        height += 20;
    return height;
}

juce::Point<int> ZQPopupFactoryList::shiftIntoView (juce::Rectangle<int> categoryPanel, int titlePanelX,
                                                    int titlePanelY) const noexcept
{
    // Before the popup has a size there is nothing to keep inside, so the panels stay where
    // resized put them.
    if (getWidth() <= 0 || getHeight() <= 0)
        return {};

    // The area the popup may ever take, shadows included: the category panel and the title panel
    // of the longest category, so that browsing another category never moves the panels.
    int tallestTitles = 0;
    for (int c = 0; c < (int) patternTitles.size(); ++c)
        tallestTitles = juce::jmax (tallestTitles, titlePanelHeight (c));

    auto area = categoryPanel;
    if (tallestTitles > 0)
        area = area.getUnion ({ titlePanelX, titlePanelY, (int) titlePanelWidth, tallestTitles });
    area = area.expanded (shadowCell);

    // Only the offset from the area's current place is returned, and resized adds it to both
    // panels so they move together.
    return ZQWidgets::keptInsideBeside (area, opener, getLocalBounds()).getPosition() - area.getPosition();
}

void ZQPopupFactoryList::resized()
{
    const auto anchor = titleButton.getBounds().toFloat();
    // Centres the two panels' combined width on the anchor's centre, then moves right; example:
    // anchor at x 200, 100 wide, widths 150 and 320 give 250 - 235 + 100 = 115.
    const float left = anchor.getX() + anchor.getWidth() * 0.5f
                       - (categoryPanelWidth + titlePanelWidth) * 0.5f + panelsShiftRight;
    const float bottom = anchor.getBottom();

    // The category panel starts 15 px above the anchor's bottom and is 20 px per category plus 38;
    // ten categories give 238 px.
    const juce::Rectangle<int> categoryPanel ((int) ((float) listOffsetX + left),
                                              (int) (bottom + (float) listOffsetY - 15.0f),
                                              (int) categoryPanelWidth,
                                              categoryRowHeight * (int) categoryTitles.size() + categoryPanelExtra);
    const int titleX = (int) ((float) listOffsetX + left + categoryPanelWidth);
    // The title panel sits flush right of the category panel, 7 px lower.
    const int titleY = (int) (bottom + (float) listOffsetY - 8.0f);
    const auto shift = shiftIntoView (categoryPanel, titleX, titleY);

    categoryList.setBounds (categoryPanel + shift);

    // Without a browsed category the title list keeps its last bounds, and paint does not draw its
    // panel.
    if (isValidCategory (browsedCategory))
        titleList.setBounds (titleX + shift.x, titleY + shift.y, (int) titlePanelWidth, titlePanelHeight (browsedCategory));
}

void ZQPopupFactoryList::drawPanel (juce::Graphics& g, juce::Rectangle<int> r, juce::uint32 colour)
{
    const int x = r.getX(), y = r.getY(), w = r.getWidth(), h = r.getHeight();
    const juce::Rectangle<int> cells[8] = {
        { x, y - shadowCell, w, shadowCell },                  // N
        { x - shadowCell, y, shadowCell, h },                  // W
        { x + w, y, shadowCell, h },                           // E
        { x, y + h, w, shadowCell },                           // S
        { x - shadowCell, y - shadowCell, shadowCell, shadowCell }, // NW
        { x + w, y - shadowCell, shadowCell, shadowCell },     // NE
        { x - shadowCell, y + h, shadowCell, shadowCell },     // SW
        { x + w, y + h, shadowCell, shadowCell },              // SE
    };
    // Shadows are drawn clockwise from the top-left corner; every cell lies outside r, so the fill
    // that follows never covers them.
    const ShadowPiece order[8] = { NW, N, NE, E, SE, S, SW, W };

    for (auto piece : order)
        if (shadowImages[piece].isValid())
            g.drawImage (shadowImages[piece], cells[piece].toFloat(), juce::RectanglePlacement::stretchToFit);

    g.setColour (juce::Colour (colour));
    g.fillRoundedRectangle (r.toFloat(), 2.0f);
}

void ZQPopupFactoryList::paint (juce::Graphics& g)
{
    drawPanel (g, categoryList.getBounds(), categoryPanelColour);

    // The title panel is drawn whenever a category is browsed, even while its list is hidden.
    if (browsedCategory != -1)
        drawPanel (g, titleList.getBounds(), titlePanelColour);
}

std::vector<juce::String> ZQPopupFactoryList::factoryCategoryTitles()
{
    std::vector<juce::String> titles;
    for (int c = 0; c < SLOT_PRESET_NUM_CATEGORIES; ++c)
        titles.emplace_back (SLOT_PRESET_CATEGORIES[c]);
    return titles;
}

std::vector<std::vector<juce::String>> ZQPopupFactoryList::factoryPatternTitles()
{
    std::vector<std::vector<juce::String>> all;
    for (int c = 0; c < SLOT_PRESET_NUM_CATEGORIES; ++c)
    {
        std::vector<juce::String> titles;
        for (int i = 0; i < SLOT_PRESET_COUNTS[c]; ++i)
            titles.emplace_back (getFactoryPattern (c, i).title);
        all.push_back (std::move (titles));
    }
    return all;
}
