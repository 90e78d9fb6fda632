/*
 * Implements the radio row and its tooltip. Each RadioButton sits in the group's fixed array and
 * reports hover and clicks back through its group pointer. The group then marks the clicked button
 * selected and the others not, records selectedIndex and forwards the event to its Delegate. Hover
 * reports also carry the hovered button's centre x, which an owner can pass to RBToolTip::showOver
 * to size and place the picture above the group.
 */
#include "widgets/RadioGroup.h"

#include "ImageHelpers.h"

void ZQRadioButtons::RadioButton::mouseEnter (const juce::MouseEvent&)
{
    hovered = true;
    if (group != nullptr)
        group->radioButtonMouseOver (index);
    repaint();
}

void ZQRadioButtons::RadioButton::mouseExit (const juce::MouseEvent&)
{
    hovered = false;
    if (group != nullptr)
        group->radioButtonMouseOut (index);
    repaint();
}

void ZQRadioButtons::RadioButton::mouseDown (const juce::MouseEvent&)
{
    pressed = true;
    repaint();
}

void ZQRadioButtons::RadioButton::mouseUp (const juce::MouseEvent& e)
{
    pressed = false;

    const auto p = e.getPosition();
    const bool inside = p.x >= 0 && p.y >= 0 && p.x < getWidth() && p.y < getHeight();

    // A release outside the button, or on the button already selected, reports nothing.
    if (inside && ! selected && group != nullptr)
    {
        // The owner's reaction to the change may delete this button, so repaint runs only if it
        // still exists.
        juce::Component::SafePointer<RadioButton> self (this);
        group->radioButtonClick (index);

        if (self == nullptr)
            return;
    }

    repaint();
}

void ZQRadioButtons::RadioButton::paint (juce::Graphics& g)
{
    const juce::Image* img = &defaultImage;
    float opacity = 1.0f;

    // Selection wins over hover. The press dims only the hover picture, to 0.8, and a missing
    // picture draws nothing.
    if (selected)
    {
        img = &selectedImage;
    }
    else if (hovered)
    {
        img = &hoverImage;
        opacity = pressed ? 0.8f : 1.0f;
    }

    if (! img->isValid())
        return;

    g.setOpacity (opacity);
    g.drawImage (*img, getLocalBounds().toFloat());
}

//==============================================================================
void ZQRadioButtons::addRadioButton (const char* defaultImage, const char* selectedImage,
                                     const char* hoverImage, float width, float height, float extraHeight)
{
    if (numButtons >= maxButtons)
        return;

    auto& b = buttons[(size_t) numButtons];
    b.width = width;
    b.height = height;
    b.extraHeight = extraHeight;
    b.selected = false;
    b.hovered = false;
    b.pressed = false;
    // The index is the add order. It is also the left-to-right order in resized and the value
    // reported on a click.
    b.index = numButtons;
    b.group = this;
    b.defaultImage = ZQGraphics::GetImage (defaultImage);
    b.selectedImage = ZQGraphics::GetImage (selectedImage);
    b.hoverImage = ZQGraphics::GetImage (hoverImage);
    addAndMakeVisible (b);
    ++numButtons;
}

void ZQRadioButtons::setSelectedIndex (int index)
{
    selectedIndex = index;

    if (numButtons <= 0)
        return;

    // With three buttons, 7 selects button 2, while a negative index matches no j and clears them
    // all.
    const auto k = juce::jmin (index, numButtons - 1);

    for (int j = 0; j < numButtons; ++j)
    {
        buttons[(size_t) j].selected = j == k;
        buttons[(size_t) j].repaint();
    }
}

float ZQRadioButtons::getNaturalWidth() const
{
    float w = 0.0f;
    for (int i = 0; i < numButtons; ++i)
        w += buttons[(size_t) i].width;
    return w;
}

float ZQRadioButtons::getNaturalHeight() const
{
    float h = 0.0f;
    for (int i = 0; i < numButtons; ++i)
        h = juce::jmax (h, buttons[(size_t) i].height + buttons[(size_t) i].extraHeight);
    return h;
}

void ZQRadioButtons::resized()
{
    float x = 0.0f;

    for (int i = 0; i < numButtons; ++i)
    {
        auto& b = buttons[(size_t) i];
        // Buttons sit left to right from the group's top, and each height includes its extra
        // height. Positions truncate per button, so with widths of 20.5 the second button lands at
        // x 20.
        b.setBounds ((int) x, 0, (int) b.width, (int) (b.height + b.extraHeight));
        x += b.width;
    }
}

void ZQRadioButtons::radioButtonClick (int index)
{
    for (int j = 0; j < numButtons; ++j)
    {
        buttons[(size_t) j].selected = j == index;
        buttons[(size_t) j].repaint();
    }

    // Buttons and selectedIndex are updated before the delegate hears of the click, so it sees the
    // new state.
    selectedIndex = index;

    if (delegate != nullptr)
        delegate->radioButtonIndexChange (this, index);
}

void ZQRadioButtons::radioButtonMouseOver (int index)
{
    if (! juce::isPositiveAndBelow (index, numButtons))
        return;

    const auto bounds = buttons[(size_t) index].getBounds();
    // This is the button's centre in group coordinates: bounds at x 40 and 20 wide give 50.
    const auto x = (float) bounds.getX() + (float) bounds.getWidth() * 0.5f;

    if (delegate != nullptr)
        delegate->radioButtonMouseOver (this, index, x);
}

void ZQRadioButtons::radioButtonMouseOut (int index)
{
    if (delegate != nullptr)
        delegate->radioButtonMouseOut (this, index);
}

//==============================================================================
void RBToolTip::paint (juce::Graphics& g)
{
    // An index with no picture (beyond what the owner filled, or beyond the table) draws nothing.
    const auto filled = juce::jlimit (0, maxImages, numImages);

    if (! juce::isPositiveAndBelow (currentIndex, filled))
        return;

    const auto& img = images[(size_t) currentIndex];

    if (img.isValid())
        g.drawImage (img, getLocalBounds().toFloat());
}

void RBToolTip::showOver (const juce::Component& group, int index, float x)
{
    static constexpr int widths[] { 58, 68, 87 };

    if (! juce::isPositiveAndBelow (index, 3))
    {
        setVisible (false);
        return;
    }

    currentIndex = index;
    repaint();

    const auto w = widths[index];
    // Example: group at x 100, button centre 50, index 1 gives centre 150, width 68 and left 116;
    // the 28-high tooltip ends at the group's top edge.
    const auto centre = (float) group.getX() + x;
    const auto left = (int) ((double) centre - w * 0.5 + (index == 0 ? 7.0 : 0.0));
    setBounds (left, group.getY() - 28, w, 28);
    setVisible (true);
}
