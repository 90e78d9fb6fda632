#include "PresetLists.h"

#include "PMResources.h"

namespace
{
    // The delete button at the right end of a deletable row.
    constexpr int trashButtonWidth = 20;
}

//==============================================================================
PMList::Item::Item() = default;

void PMList::Item::mouseDown (const juce::MouseEvent& e)
{
    // The list's place in the viewport tells a tap from the start of a scroll.
    if (auto* list = getParentComponent())
        pressY = list->getY();

    pressed = delegate == nullptr || delegate->listItemAcceptsPress (e);
    repaint();
}

void PMList::Item::mouseUp (const juce::MouseEvent& e)
{
    if (! pressed)
        return;

    pressed = false;

    const auto pos = e.getEventRelativeTo (this).getPosition();
    const bool inside = pos.x >= 0 && pos.x < getWidth() && pos.y >= 0 && pos.y < getHeight();
    const auto* list = getParentComponent();
    const bool scrolled = list != nullptr && std::abs (list->getY() - pressY) > 1;

    juce::Component::SafePointer<Item> self (this);

    if (inside && ! selected && ! scrolled && delegate != nullptr)
        delegate->listItemSelected (index);

    // The screen may have rebuilt the list (and deleted this row) in the meantime.
    if (self != nullptr)
        repaint();
}

void PMList::Item::paint (juce::Graphics& g)
{
    if (selected)
        g.fillAll (juce::Colour (0xff555555));

    g.setColour (juce::Colour (0xffffffff));
    g.setFont (font);
    g.drawText (title, titleArea(), juce::Justification::centredLeft, true);
}

juce::Rectangle<int> PMList::Item::titleArea() const noexcept
{
    const int trashWidth = deletable ? trashButtonWidth : 0;
    return { 5, 0, juce::jmax (0, getWidth() - 5 - trashWidth), getHeight() };
}

void PMList::Item::resized()
{
    if (deletable)
        trashButton.setBounds (getWidth() - trashButtonWidth, 0, trashButtonWidth, getHeight());
}

void PMList::Item::buttonClick (PMSimpleButton* button)
{
    if (button == &trashButton && delegate != nullptr)
        delegate->listItemRemoved (index);
}

bool PMList::Item::buttonAcceptsPress (PMSimpleButton*, const juce::MouseEvent& press)
{
    return delegate == nullptr || delegate->listItemAcceptsPress (press);
}

//==============================================================================
PMList::PMList (Delegate* d, int id)
    : font (PMResources::semiBoldFont (14.0f)), listId (id), delegate (d)
{
}

PMList::~PMList()
{
    removeAllItems();
}

void PMList::addItem (const juce::String& title, int index, bool deletable, bool selected)
{
    if (font.getHeight() != 13.0f)
        font.setHeight (13.0f);

    auto item = std::make_unique<Item>();
    item->font = font;
    item->title = title;
    item->index = index;
    item->deletable = deletable;
    item->selected = selected;
    item->delegate = this;

    if (deletable)
    {
        item->trashButton.setImages (PMResources::image ("pmTrashNormal"), PMResources::image ("pmTrashPressed"),
                                     PMResources::image ("pmTrashNormal"), 18.0f, 18.0f);
        item->trashButton.text = "x";
        item->trashButton.delegate = item.get();
        item->addAndMakeVisible (item->trashButton);
    }

    addAndMakeVisible (item.get());
    items.push_back (std::move (item));
}

void PMList::removeAllItems()
{
    for (auto& item : items)
        removeChildComponent (item.get());

    items.clear();
}

void PMList::setSelectedIndex (int index)
{
    for (auto& item : items)
    {
        const bool sel = item->index == index;

        if (item->selected != sel)
        {
            item->selected = sel;
            item->repaint();
        }
    }
}

void PMList::paint (juce::Graphics& g)
{
    if (! items.empty())
        return;

    g.setColour (juce::Colour (0xff202020));
    g.setFont (font);
    g.drawText ("[EMPTY]", getLocalBounds(), juce::Justification::centred, true);
}

void PMList::resized()
{
    for (size_t i = 0; i < items.size(); ++i)
        items[i]->setBounds (0, (int) ((float) i * (float) rowHeight), getWidth(), rowHeight);

    repaint();
}

void PMList::listItemSelected (int index)
{
    setSelectedIndex (index);

    if (delegate != nullptr)
        delegate->userSelectedListItem (listId, index);
}

void PMList::listItemRemoved (int index)
{
    if (delegate != nullptr)
        delegate->userRemovedListItem (listId, index);
}

bool PMList::listItemAcceptsPress (const juce::MouseEvent& press)
{
    return delegate == nullptr || delegate->listAcceptsPress (listId, press);
}

//==============================================================================
void ScrollerLookAndFeel::drawScrollbar (juce::Graphics& g, juce::ScrollBar&, int, int, int width, int height,
                                         bool, int thumbStartPosition, int thumbSize, bool, bool)
{
    g.setColour (juce::Colour (0xff4e4e4e));
    g.fillRoundedRectangle (0.0f, 0.0f, (float) width, (float) (height - 2), 2.0f);
    g.setColour (juce::Colour (0xffcccccc));
    g.fillRoundedRectangle (0.0f, (float) thumbStartPosition, (float) width, (float) (thumbSize - 2), 2.0f);
}

//==============================================================================
PMScrollableList::PMScrollableList()
{
    // The lists are chosen with the mouse and scrolled with the wheel. A viewport asks for the keys
    // by default, and the framework then hands them to it: after a click beside a row it would hold
    // the focus a title field needs, and hosts would lose keys it never uses.
    setWantsKeyboardFocus (false);
}

PMScrollableList::~PMScrollableList()
{
    getVerticalScrollBar().setLookAndFeel (nullptr);
}

void PMScrollableList::init (PMList* l)
{
    setScrollBarsShown (true, false, false, false);
    setScrollBarThickness (4);
    list = l;
    setViewedComponent (list, false);
    getVerticalScrollBar().setLookAndFeel (&scrollerLookAndFeel);

    // Kept as the screen always did it: with no parent and no look of its own, the scroller resolves
    // to the process-wide default look, so these colours reach every default-drawn scroll bar.
    auto& laf = getLookAndFeel();
    laf.setColour (juce::ScrollBar::backgroundColourId, juce::Colour (0x00000000));
    laf.setColour (juce::ScrollBar::trackColourId, juce::Colour (0xff4e4e4e));
    laf.setColour (juce::ScrollBar::thumbColourId, juce::Colour (0xffcccccc));
}

void PMScrollableList::fitList()
{
    if (list == nullptr)
        return;

    const float visible = (float) getMaximumVisibleHeight() - 5.0f;
    const float rows = (float) (PMList::rowHeight * list->getNumItems());
    list->setBounds (0, 0, getWidth() - 8, (int) juce::jmax (visible, rows));
}

void PMScrollableList::resized()
{
    juce::Viewport::resized();
    fitList();
    setViewPosition (0, 0);
}
