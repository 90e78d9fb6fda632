/*
 * Supplies the widgets the factory popup is made of. ZQPresetListButton is one text row;
 * ZQPresetList owns a column of such rows plus optional Load, Save and New image buttons;
 * ZQPresetButton draws a title between prev and next arrows. Rows report hover, press acceptance
 * and clicks to their list by row index, and the list passes them to its PresetListDelegate tagged
 * with its listId. A row click counts only if the delegate accepted the press and the release
 * lands inside the row. init rebuilds every row and resized positions them, so new names go
 * through init followed by resized, as updateContent does.
 */
#include "factory/PatternNameList.h"

#include "ImageHelpers.h"

#include <algorithm>
#include <utility>

namespace
{
    // Buttons show their image at the given size without stretching and report clicks to the given
    // delegate.
    void setUpImageButton (ZQButton& b, const char* imageName, float w, float h, ZQButton::Delegate* delegate)
    {
        b.image = ZQGraphics::GetImage (imageName);
        b.imageSize = { w, h };
        b.stretch = false;
        b.delegate = delegate;
    }

    // The point is in the component's own coordinates; the right and bottom edges count as
    // outside.
    bool containsHalfOpen (const juce::Component& c, juce::Point<float> p) noexcept
    {
        return p.x >= 0.0f && p.x < (float) c.getWidth() && p.y >= 0.0f && p.y < (float) c.getHeight();
    }
}

//==============================================================================
float ZQPresetListButton::fontHeightForRow (int rowHeight) noexcept
{
    // Rows over 24 px use a 20 px font, shorter ones 4 px less than their height (20 gives 16);
    // the clamp keeps rows of 4 px or less from a zero or negative height.
    const float h = rowHeight > 24 ? 20.0f : (float) (rowHeight - 4);
    return juce::jlimit (0.1f, 10000.0f, h);
}

void ZQPresetListButton::mouseEnter (const juce::MouseEvent&)
{
    hover = true;
    if (delegate != nullptr)
        delegate->itemMouseOver (index);
    repaint();
}

void ZQPresetListButton::mouseExit (const juce::MouseEvent&)
{
    hover = false;
    if (delegate != nullptr)
        delegate->itemMouseOut (index);
    repaint();
}

void ZQPresetListButton::mouseDown (const juce::MouseEvent& e)
{
    // A press counts only if the delegate accepts it, or when there is none; a refused press still
    // repaints, but its release does nothing.
    held = delegate == nullptr || delegate->rowAcceptsPress (index, e);
    setAlpha (1.0f);
    repaint();
}

void ZQPresetListButton::mouseUp (const juce::MouseEvent& e)
{
    // std::exchange clears held before the click is reported, so a repeated release, or one after
    // cancelPress, does nothing.
    if (! std::exchange (held, false))
        return;

    // The owner's answer to a click may rebuild the list, deleting this row; it is not touched
    // after that.
    juce::Component::SafePointer<ZQPresetListButton> self (this);
    // A release dragged off the row ends the press without reporting a click.
    if (containsHalfOpen (*this, e.position) && delegate != nullptr)
        delegate->buttonClicked (index);
    if (self != nullptr)
        repaint();
}

void ZQPresetListButton::cancelPress() noexcept
{
    held = false;
}

void ZQPresetListButton::paint (juce::Graphics& g)
{
    const int w = getWidth();
    const int h = getHeight();
    g.setFont (ZQWidgets::mainFontAt (fontHeightForRow (h)));

    // A category row's highlight runs past its right edge into the title panel, whose colour it
    // shares; the row clips it there. The label stays inside the row (labelArea).
    const int highlightWidth = isCategoryRow ? w + 10 : w - 10;

    if (selected || hover)
    {
        g.setColour (juce::Colour (isCategoryRow ? categoryHighlight : titleHighlight));
        g.fillRoundedRectangle (5.0f, 0.0f, (float) highlightWidth, (float) h, 2.0f);
    }

    g.setColour (juce::Colour (inkColour));
    // With true, drawText shortens a label too long for labelArea with an ellipsis.
    g.drawText (label, labelArea(), juce::Justification::centredLeft, true);
}

juce::Rectangle<int> ZQPresetListButton::labelArea() const noexcept
{
    // 5 pixels inside the title rows' highlight (5 to w - 5) at both ends; a category row keeps the
    // same right margin although its highlight runs on.
    return { 10, 0, juce::jmax (0, getWidth() - 20), getHeight() };
}

//==============================================================================
ZQPresetList::ZQPresetList() = default;

ZQPresetList::~ZQPresetList()
{
    // Rows go before the component base so they are never left as children of a dead parent.
    removeAllChildren();
    rows.clear();
}

void ZQPresetList::init (std::vector<juce::String> newNames, int /*count*/, int selected, int newListId,
                         PresetListDelegate* newDelegate, bool newShowLoadSave, bool newShowNew)
{
    // Old rows leave the child list before they are destroyed.
    for (auto& row : rows)
        removeChildComponent (row.get());
    rows.clear();

    showLoadSave = newShowLoadSave;
    showNew = newShowNew;

    // Load and Save are set up only when asked for; otherwise they are removed, so re-initialising
    // without them drops them.
    if (showLoadSave)
    {
        setUpImageButton (saveButton, "button_export_default", (float) buttonWidth, (float) buttonHeight, this);
        setUpImageButton (loadButton, "button_import_default", (float) buttonWidth, (float) buttonHeight, this);
        addAndMakeVisible (loadButton);
        addAndMakeVisible (saveButton);
    }
    else
    {
        removeChildComponent (&loadButton);
        removeChildComponent (&saveButton);
    }

    if (showNew)
    {
        setUpImageButton (newButton, "button_new_default", (float) buttonWidth, (float) buttonHeight, this);
        addAndMakeVisible (newButton);
    }
    else
    {
        removeChildComponent (&newButton);
    }

    delegate = newDelegate;
    listId = newListId;
    names = std::move (newNames);
    selectedIndex = selected;
    // The rows are always built for the names themselves, whatever count a caller passes.
    count = (int) names.size();

    rows.reserve ((size_t) count);
    for (int i = 0; i < count; ++i)
    {
        auto row = std::make_unique<ZQPresetListButton>();
        row->label = names[(size_t) i];
        // Only list id 0, the popup's categoryListId, gets category rows.
        row->isCategoryRow = (listId == 0);
        row->hover = false;
        row->selected = (i == selectedIndex);
        row->index = i;
        // Each row reports to this list with its own index, which the list forwards tagged with
        // listId.
        row->delegate = this;
        // init only creates rows; they get bounds when resized runs.
        addAndMakeVisible (*row);
        rows.push_back (std::move (row));
    }
}

void ZQPresetList::updateContent (std::vector<juce::String> newNames, int /*count*/, int selected)
{
    const int n = (int) newNames.size();
    // Always re-initialises as list 1, without buttons and with the current delegate, so this
    // suits the title list; resized then places the new rows.
    init (std::move (newNames), n, selected, 1, delegate, false, false);
    resized();
    repaint();
}

void ZQPresetList::setSelectedIndex (int index)
{
    // An index outside the rows, such as -1, leaves none highlighted.
    selectedIndex = index;
    highlightRows();
}

void ZQPresetList::cancelPresses()
{
    for (auto& row : rows)
        row->cancelPress();

    // All three buttons are cancelled whether or not they are shown.
    for (auto* button : { &loadButton, &saveButton, &newButton })
        button->cancelPress();
}

void ZQPresetList::highlightRows()
{
    for (int i = 0; i < count && i < (int) rows.size(); ++i)
    {
        rows[(size_t) i]->selected = (i == selectedIndex);
        rows[(size_t) i]->repaint();
    }
}

void ZQPresetList::resized()
{
    const float width = (float) getWidth();
    const float height = (float) getHeight();
    const int numRows = (int) rows.size();
    const int lines = twoColumns ? numRows / 2 : numRows;
    const float rowsHeight = (float) (rowHeight * lines);
    const bool hasButtons = showLoadSave || showNew;

    // Rows are centred vertically; with buttons they are centred in the height less 25 and moved
    // 32 down, 19.5 px lower in all. Example: height 200 with rows 100 high gives y0 50 without
    // buttons, 69.5 with them; rowOffset then moves every row up.
    const float y0 = hasButtons ? (height - 25.0f) * 0.5f - rowsHeight * 0.5f + 32.0f
                                : height * 0.5f - rowsHeight * 0.5f;

    for (int i = 0; i < numRows; ++i)
    {
        auto& row = *rows[(size_t) i];
        if (twoColumns)
        {
            const float half = width * 0.5f;
            // Even indices take the left half, odd ones the right; row i sits on line i / 2.
            row.setBounds ((int) ((float) (i % 2) * half),
                           (int) ((float) ((i / 2) * rowHeight) + y0 - rowOffset),
                           (int) half, rowHeight);
        }
        else
        {
            row.setBounds (0, (int) ((float) (i * rowHeight) + y0 - rowOffset), (int) width, rowHeight);
        }
    }

    const int w = getWidth();
    // With New as well, New takes the top-left corner and Load and Save move to the top right;
    // without New they sit at the top left.
    if (showLoadSave && showNew)
    {
        loadButton.setBounds (w - 68, 5, buttonWidth, buttonHeight);
        saveButton.setBounds (w - 35, 5, buttonWidth, buttonHeight);
        newButton.setBounds (5, 5, buttonWidth, buttonHeight);
    }
    else if (showLoadSave)
    {
        loadButton.setBounds (9, 5, buttonWidth, buttonHeight);
        saveButton.setBounds (47, 5, buttonWidth, buttonHeight);
    }
    else if (showNew)
    {
        newButton.setBounds (5, 5, buttonWidth, buttonHeight);
    }
}

void ZQPresetList::mouseEnter (const juce::MouseEvent&)
{
    if (delegate != nullptr)
        delegate->presetListMouseOver (listId);
}

void ZQPresetList::mouseExit (const juce::MouseEvent&)
{
    if (delegate != nullptr)
        delegate->presetListMouseOut (listId);
}

void ZQPresetList::btnClicked (juce::Component* button)
{
    if (delegate == nullptr)
        return;

    // Buttons are told apart by address; a click from any other component is ignored.
    if (button == &loadButton)
        delegate->presetListLoadButtonClicked (listId);
    else if (button == &saveButton)
        delegate->presetListSaveButtonClicked (listId);
    else if (button == &newButton)
        delegate->presetListNewButtonClicked (listId);
}

bool ZQPresetList::buttonAcceptsPress (juce::Component*, const juce::MouseEvent& press)
{
    // As with rows, without a delegate every press is accepted.
    return delegate == nullptr || delegate->presetListAcceptsPress (listId, press);
}

bool ZQPresetList::rowAcceptsPress (int, const juce::MouseEvent& press)
{
    return delegate == nullptr || delegate->presetListAcceptsPress (listId, press);
}

void ZQPresetList::buttonClicked (int index)
{
    // The highlight moves before the delegate hears of the click, since the delegate may rebuild
    // or close the list.
    selectedIndex = index;
    highlightRows();
    if (delegate != nullptr)
        delegate->modulePresetChange (listId, index);
}

void ZQPresetList::itemMouseOver (int)
{
    // Hover over a row is reported as hover over the whole list, without the row index.
    if (delegate != nullptr)
        delegate->presetListMouseOver (listId);
}

void ZQPresetList::itemMouseOut (int)
{
    if (delegate != nullptr)
        delegate->presetListMouseOut (listId);
}

//==============================================================================
ZQPresetButton::ZQPresetButton()
{
    setUpImageButton (prevButton, "button_preset_arrow_left", 32.0f, 32.0f, this);
    setUpImageButton (nextButton, "button_preset_arrow_right", 32.0f, 32.0f, this);
    addAndMakeVisible (prevButton);
    addAndMakeVisible (nextButton);
}

void ZQPresetButton::resized()
{
    // The prev arrow takes the left 16 px; the next arrow is 16 px wide and ends 5 px before the
    // right edge.
    prevButton.setBounds (0, 0, 16, getHeight());
    nextButton.setBounds (getWidth() - 21, 0, 16, getHeight());
}

void ZQPresetButton::mouseDown (const juce::MouseEvent&)
{
    pressed = true;
    repaint();
}

void ZQPresetButton::mouseUp (const juce::MouseEvent& e)
{
    // A release with no press on this component does nothing.
    if (! pressed)
        return;

    pressed = false;
    // Only a release inside the button is a click; pressed is cleared either way.
    if (containsHalfOpen (*this, e.position) && listener != nullptr)
        listener->presetButtonClick (this);
    repaint();
}

void ZQPresetButton::btnClicked (juce::Component* button)
{
    if (listener == nullptr)
        return;

    if (button == &prevButton)
        listener->prevPresetClicked();
    else if (button == &nextButton)
        listener->nextPresetClicked();
}

void ZQPresetButton::paint (juce::Graphics& g)
{
    // While pressed the text keeps the same colour with a lower alpha.
    g.setColour (juce::Colour (pressed ? 0xcceeedebu : 0xffeeedebu));
    // Font height is half the button's height, kept to 16 to 24: 40 px gives 20 and 60 px gives
    // 24.
    g.setFont (ZQWidgets::mainFontAt (juce::jlimit (16.0f, 24.0f, (float) getHeight() * 0.5f)));
    g.drawText (title, juce::Rectangle<int> (0, 7, getWidth(), getHeight()), juce::Justification::centredTop, true);
}
