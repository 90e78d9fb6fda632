/*
 * Implements the drop-down list. The face (RevealButton) shows the selected item, and a click on
 * it lays the background plate over the popup host with this panel on it, placed where the
 * delegate's getListBounds asks and kept inside the host. A row pressed and released on the same
 * row is chosen and reported to the delegate; a press on the plate, Escape or another click on the
 * face closes the popup. The selection is -1 or an index that isSelectable allows, and each setter
 * checks it. The panel draws its own shadow frame and one or two columns of rows.
 */
#include "widgets/ListSelector.h"

#include "ImageHelpers.h"
#include "PaintColours.h"

#include <cmath>

ZQList::ZQList()
{
    const char* shadowNames[] { "popupshadow_N", "popupshadow_W", "popupshadow_E", "popupshadow_S",
                                "popupshadow_NW", "popupshadow_NE", "popupshadow_SW", "popupshadow_SE" };

    // The eight frame pieces are stored in the order N, W, E, S, NW, NE, SW, SE, which paint
    // indexes by position.
    for (size_t i = 0; i < shadowImages.size(); ++i)
        shadowImages[i] = ZQGraphics::GetImage (shadowNames[i]);

    backgroundPlate.listener = this;
    revealButton.listener = this;
    // The list is the plate's child from construction on; opening adds only the plate to the host,
    // and the panel goes with it.
    setVisible (true);
    backgroundPlate.addChildComponent (this);
}

ZQList::~ZQList()
{
    // Leave the host clean: the plate, with this panel on it, must not outlive the list.
    closePopup();
    backgroundPlate.removeChildComponent (this);
}

bool ZQList::isSelectable (int index) const noexcept
{
    // Null items, a negative index or an index at or past the count are never selectable, so -1
    // stands for no selection.
    if (items == nullptr || index < 0 || index >= numItems)
        return false;

    // The picture tables hold 16 entries; a list with pictures cannot show an item beyond them.
    if ((hasButtonImages || twoColumnIcons) && index >= maxImages)
        return false;

    return true;
}

const char* ZQList::titleOf (int index) const noexcept
{
    // A null entry in the table reads as an empty title.
    if (items == nullptr || index < 0 || index >= numItems || items[index] == nullptr)
        return "";

    return items[index];
}

juce::Image* ZQList::buttonImageOf (int index) noexcept
{
    // An index out of range gives null, which the face shows as no icon.
    return juce::isPositiveAndBelow (index, maxImages) ? &buttonImages[(size_t) index] : nullptr;
}

void ZQList::showInButton (int index, bool withImage)
{
    if (! isSelectable (index))
    {
        // With no valid selection, the face shows an empty title and no icon.
        revealButton.setTitle ({}, nullptr);
        return;
    }

    revealButton.setTitle (titleOf (index), withImage ? buttonImageOf (index) : nullptr);
}

void ZQList::init (Delegate* newDelegate, juce::Component* host, int newListId, const char** newItems,
                   int count, int index, bool iconLeft)
{
    delegate = newDelegate;
    popupHost = host;
    listId = newListId;
    items = newItems;
    // A null table counts as empty, and a negative count as zero.
    numItems = newItems != nullptr ? juce::jmax (0, count) : 0;
    // An index the list cannot select becomes -1 rather than being clamped.
    selectedIndex = isSelectable (index) ? index : -1;

    // iconLeft is only ever switched on here, never off.
    if (iconLeft)
        revealButton.iconLeft = true;

    showInButton (selectedIndex, false);
}

void ZQList::loadImages (std::array<juce::Image, maxImages>& into, const char** names, int count)
{
    // Longer name lists are cut to the table.
    count = names != nullptr ? juce::jlimit (0, maxImages, count) : 0;

    // Entries past count keep whatever picture they had before.
    for (int i = 0; i < count; ++i)
        into[(size_t) i] = ZQGraphics::GetImage (names[i]);
}

void ZQList::setButtonImages (const char** names, int count)
{
    loadImages (buttonImages, names, count);
    // Setting pictures limits what is selectable to the table's size, so the selection is checked
    // again.
    hasButtonImages = true;

    if (! isSelectable (selectedIndex))
        selectedIndex = -1;

    showInButton (selectedIndex, true);
}

void ZQList::setListImages (const char** names, int count)
{
    loadImages (listImages, names, count);
    // Two-column mode changes both rowAt and paint: items run left and right in pairs.
    twoColumnIcons = true;

    if (! isSelectable (selectedIndex))
        selectedIndex = -1;
}

void ZQList::setItemIndex (int index)
{
    selectedIndex = isSelectable (index) ? index : -1;
    showInButton (selectedIndex, hasButtonImages);
    repaint();
}

void ZQList::closePopup()
{
    // A second close returns here.
    if (! isOpen)
        return;

    isOpen = false;
    // A row pressed before the popup closed under it (the window was resized) is not chosen on
    // the release.
    pressedIndex = -1;

    // Taking the plate off its host takes the panel with it.
    if (auto* host = backgroundPlate.getParentComponent())
        host->removeChildComponent (&backgroundPlate);
}

void ZQList::backgroundPlateClick()
{
    closePopup();
}

bool ZQList::backgroundPlateAcceptsPress (const juce::MouseEvent& press)
{
    // The plate and the panel's own mouseDown ask the same openingClick, which revealButtonClicked
    // told of the opening.
    return openingClick.acceptsPress (press);
}

void ZQList::revealButtonClicked (RevealButton*)
{
    // The face toggles: a click while the popup is open only closes it.
    if (isOpen)
    {
        closePopup();
        return;
    }

    // Without a host the list cannot open.
    if (popupHost == nullptr)
        return;

    // The plate is brought to the front and sized to the whole host, so a press anywhere lands on
    // it or on the panel.
    backgroundPlate.setVisible (true);
    popupHost->addChildComponent (backgroundPlate);
    backgroundPlate.toFront (false);
    backgroundPlate.setBounds (0, 0, popupHost->getWidth(), popupHost->getHeight());

    // Without a delegate the panel gets an empty rectangle at the host's origin.
    const auto r = delegate != nullptr ? delegate->getListBounds (listId) : juce::Rectangle<float>();
    // The float bounds are rounded to pixels and then clamped into the host. For example, asked at
    // x 300 with width 200 in a 400-wide host, the panel goes to x 200.
    setBounds (ZQWidgets::keptInside ({ juce::roundToInt (r.getX()), juce::roundToInt (r.getY()),
                                        juce::roundToInt (r.getWidth()), juce::roundToInt (r.getHeight()) },
                                      popupHost->getLocalBounds()));

    pressedIndex = -1;
    isOpen = true;
    openingClick.popupOpened();
    // takeKeys comes after the plate is added and visible, since it grabs the focus only while the
    // plate is showing.
    backgroundPlate.takeKeys();
}

// Prev is enabled from index 1 on; next is enabled until the last item.
bool ZQList::canUsePrevButton() { return selectedIndex > 0; }
bool ZQList::canUseNextButton() { return selectedIndex < numItems - 1; }

void ZQList::nextItemClicked()
{
    // There is no step from an empty selection, and none past the last selectable item.
    if (selectedIndex < 0 || ! isSelectable (selectedIndex + 1))
        return;

    ++selectedIndex;
    showInButton (selectedIndex, false);

    if (delegate != nullptr)
        delegate->listItemChanged (listId, selectedIndex);

    repaint();
}

void ZQList::prevItemClicked()
{
    // From -1 the check on -2 fails, so nothing happens.
    if (! isSelectable (selectedIndex - 1))
        return;

    --selectedIndex;
    showInButton (selectedIndex, false);

    if (delegate != nullptr)
        delegate->listItemChanged (listId, selectedIndex);

    repaint();
}

int ZQList::rowAt (juce::Point<float> p) const
{
    if (numItems <= 0)
        return -1;

    const auto w = (float) getWidth();
    // The rows fill the height less 17 pixels at the top and 17 at the bottom.
    const auto rowsHeight = (float) juce::jmax (getHeight() - 34, 0);
    // f is the pointer's fraction of the way down the rows, 0 at y 17.
    const auto f = (p.y - 17.0f) / rowsHeight;

    // A panel no taller than its frame has no rows (f is infinite or not a number there).
    if (! std::isfinite (f))
        return -1;

    // Truncation toward zero: up to one row height above the first row still lands on it.
    double index;
    if (twoColumnIcons)
    {
        // Two columns give numItems/2 rows, with the column taken from the pointer's side of the
        // middle. For example, with 6 items in 300 pixels, y 167 gives f 0.5, row 1, and index 3
        // on the right.
        const auto row = std::trunc ((double) (f * (float) numItems * 0.5f));
        index = 2.0 * row + (p.x > w * 0.5f ? 1.0 : 0.0);
    }
    else
    {
        // One column: with 4 items in 200 pixels, y 117 gives f 0.5 and row 2.
        index = std::trunc ((double) (f * (float) numItems));
    }

    // A point below the list gives -1, as does the empty right cell of the last row when the count
    // is odd.
    if (! (index >= 0.0 && index < (double) numItems))
        return -1;

    return (int) index;
}

void ZQList::mouseDown (const juce::MouseEvent& e)
{
    // Any earlier pressed row is dropped before the opening-click check, so a refused press marks
    // no row.
    pressedIndex = -1;

    if (! openingClick.acceptsPress (e))
        return;

    if (const auto row = rowAt (e.position); row >= 0)
    {
        pressedIndex = row;
        repaint();
    }
}

void ZQList::mouseUp (const juce::MouseEvent& e)
{
    const auto row = rowAt (e.position);

    // The release must land on the row that was pressed; moving to another row or off the rows
    // cancels.
    if (row < 0 || row != pressedIndex)
    {
        pressedIndex = -1;
        repaint();
        return;
    }

    pressedIndex = -1;

    // Picking the selected row again only closes the popup, with no report to the delegate.
    if (row == selectedIndex)
    {
        closePopup();
        repaint();
        return;
    }

    // A row past the picture tables can be pressed but not chosen, and the popup stays open.
    if (! isSelectable (row))
    {
        repaint();
        return;
    }

    selectedIndex = row;
    // The selection is stored and shown before the delegate hears of it.
    showInButton (row, hasButtonImages);

    // The owner closes the popup here and may do more; do not touch this list after it returns
    // if it went away.
    juce::Component::SafePointer<ZQList> self (this);

    if (delegate != nullptr)
        delegate->listItemChanged (listId, row);

    if (self != nullptr)
        repaint();
}

void ZQList::resized() {}

void ZQList::paint (juce::Graphics& g)
{
    const auto w = getWidth();
    const auto h = getHeight();
    const auto fw = (float) w, fh = (float) h;

    // Skips invalid pictures and cells with no size, as on a panel under 22 pixels.
    auto cell = [&g] (const juce::Image& img, float x, float y, float cw, float ch)
    {
        if (img.isValid() && cw > 0.0f && ch > 0.0f)
            g.drawImage (img, { x, y, cw, ch });
    };

    // N, W, E, S, NW, NE, SW, SE
    cell (shadowImages[4], 0, 0, 11, 11);
    cell (shadowImages[0], 11, 0, fw - 22, 11);
    cell (shadowImages[5], fw - 11, 0, 11, 11);
    cell (shadowImages[2], fw - 11, 11, 11, fh - 22);
    cell (shadowImages[7], fw - 11, fh - 11, 11, 11);
    cell (shadowImages[3], 11, fh - 11, fw - 22, 11);
    cell (shadowImages[6], 0, fh - 11, 11, 11);
    cell (shadowImages[1], 0, 11, 11, fh - 22);

    g.setColour (juce::Colour (PaintColours::paper));
    // The paper is inset 10 pixels, one pixel inside the shadow frame's 11-pixel edge.
    g.fillRoundedRectangle (10.0f, 10.0f, fw - 20.0f, fh - 20.0f, 2.0f);

    g.setFont (ZQWidgets::mainFontAt (14.0f));

    // The frame and the paper are drawn even for an empty list.
    if (numItems <= 0 || items == nullptr)
        return;

    const auto rowsHeight = (float) juce::jmax (h - 34, 0);

    if (! twoColumnIcons)
    {
        // Row offsets are truncated to pixels, using the same division as rowAt; for example, 4
        // items in 200 pixels give 50-pixel rows starting at y 17.
        const auto rowHeight = rowsHeight / (float) numItems;
        const auto rh = (int) rowHeight;

        for (int i = 0; i < numItems; ++i)
        {
            const auto y = (int) ((float) i * rowHeight + 17.0f);

            // Both the selection and a pressed row are highlighted, so up to two rows can be lit.
            if (i == selectedIndex || i == pressedIndex)
            {
                g.setColour (juce::Colour (PaintColours::listHighlight));
                g.fillRoundedRectangle (20.0f, (float) y, fw - 40.0f, (float) rh, 2.0f);
            }

            g.setColour (juce::Colour (PaintColours::ink));
            // Inside the row's highlight (20 to w - 20), 5 pixels in.
            g.drawText (titleOf (i), 25, y, juce::jmax (0, w - 45), rh, juce::Justification::centredLeft, true);
        }
        return;
    }

    // The columns split the width less 20 on each side; for example, w 240 gives two 100-pixel
    // columns starting at x 20 and x 120.
    const auto columnWidth = ((float) juce::jmax (w - 20, 0) - 20.0f) * 0.5f;
    const auto rowHeight = rowsHeight / ((float) numItems * 0.5f);
    const auto cw = (int) columnWidth, rh = (int) rowHeight;

    for (int i = 0; i < numItems; ++i)
    {
        const auto c = i % 2, r = i / 2;
        const auto x = (int) ((float) c * columnWidth + 20.0f);
        const auto y = (int) ((float) r * rowHeight + 17.0f);

        if (i == selectedIndex || i == pressedIndex)
        {
            // The left column's highlight is 4 pixels short, which leaves a gap before the right
            // column.
            const auto hw = juce::jmax (cw, 0) - (c == 0 ? 4 : 0);
            g.setColour (juce::Colour (PaintColours::listHighlight));
            g.fillRoundedRectangle ((float) x, (float) (y + 3), (float) hw, (float) juce::jmax (rh - 6, 0), 2.0f);
        }

        g.setColour (juce::Colour (PaintColours::ink));
        // Right of the icon and inside the row's column (the first column's highlight ends 4 early).
        g.drawText (titleOf (i), x + 32, y, juce::jmax (0, cw - 36), rh, juce::Justification::centredLeft, true);

        // Icons past the table are not drawn, but the title is still written.
        if (i < maxImages && listImages[(size_t) i].isValid())
        {
            g.setOpacity (1.0f);
            g.drawImage (listImages[(size_t) i], { (float) x, (float) (y + 4), 24.0f, 24.0f });
        }
    }
}
