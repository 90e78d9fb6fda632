/*
 * Implements the widget kit's small pieces: a font helper, a popup placement rule, an image button
 * that clicks only on a release after a press it accepted, the drop-down face that passes its own
 * click and its step buttons' clicks to a listener, and the popup layer and background plate that
 * close a popup on Escape or on a press outside it. Clicks are reported inside an
 * OpeningClick::Reporting made from the releasing event. The plate reaches its owner only through
 * its listener.
 */
#include "widgets/Buttons.h"

#include "FontManager.h"
#include "ImageHelpers.h"
#include "PaintColours.h"

#include <cstdlib>
#include <utility>

juce::Font ZQWidgets::mainFontAt (float height)
{
    // Clamped so that a zero, negative or huge height never reaches the font; for example, 0
    // becomes 0.1.
    height = juce::jlimit (0.1f, 10000.0f, height);

    // The returned font is a copy taken after setHeight; the shared font keeps that height until
    // the next caller changes it.
    if (auto* fm = FontManager::instance())
    {
        fm->mainFont.setHeight (height);
        return fm->mainFont;
    }

    return juce::Font (height);
}

juce::Rectangle<int> ZQWidgets::keptInsideBeside (juce::Rectangle<int> popup, juce::Rectangle<int> opener,
                                                  juce::Rectangle<int> area) noexcept
{
    // The plain clamp comes first; the four sides are tried only when its result overlaps the
    // opener.
    const auto inside = keptInside (popup, area);

    // An empty area means no clamping at all, so the popup comes back as asked, even when it lies
    // over its opener.
    if (area.isEmpty() || ! inside.intersects (opener))
        return inside;

    // Each candidate keeps the other coordinate as asked: right and left keep the y, below and
    // above keep the x. Each is then clamped into the area, which may push it back onto the
    // opener.
    const juce::Rectangle<int> sides[] {
        popup.withX (opener.getRight()),
        popup.withX (opener.getX() - popup.getWidth()),
        popup.withY (opener.getBottom()),
        popup.withY (opener.getY() - popup.getHeight()),
    };

    // best starts as the plain clamp, so the popup stays over the opener when no side is free of
    // it; a shortestMove of -1 means no candidate has been taken yet.
    auto best = inside;
    int shortestMove = -1;

    for (const auto& side : sides)
    {
        const auto candidate = keptInside (side, area);
        if (candidate.intersects (opener))
            continue;

        // The move is the Manhattan distance from the asked position, and a tie keeps the earlier
        // side. Example: a popup at x 100, 40 wide, with an opener spanning 90 to 130: right gives
        // x 130 (move 30), left gives x 50 (move 50), so right wins when both fit.
        const auto move = std::abs (candidate.getX() - popup.getX()) + std::abs (candidate.getY() - popup.getY());
        if (shortestMove < 0 || move < shortestMove)
        {
            best = candidate;
            shortestMove = move;
        }
    }

    return best;
}

//==============================================================================
void ZQButton::mouseDown (const juce::MouseEvent& e)
{
    // A null delegate accepts every press. A refused press leaves held false, so the button
    // neither shows pressed nor clicks on release.
    held = delegate == nullptr || delegate->buttonAcceptsPress (this, e);
    pressed = held;
    repaint();
}

void ZQButton::mouseUp (const juce::MouseEvent& e)
{
    pressed = false;

    // std::exchange reads and clears held in one step, so a release after cancelPress or after a
    // refused press only repaints.
    if (! std::exchange (held, false))
    {
        repaint();
        return;
    }

    // A click needs the release inside (edges included), a delegate and active; an inactive button
    // still goes through press and release but reports nothing.
    if (ZQWidgets::releasedInside (*this, e.position) && delegate != nullptr && active)
    {
        // The delegate may take this button away (a page change); repaint only if it is still here.
        juce::Component::SafePointer<ZQButton> self (this);
        // The reporting object lives for the whole delegate call.
        const OpeningClick::Reporting reporting (e);
        delegate->btnClicked (this);

        if (self == nullptr)
            return;
    }

    repaint();
}

void ZQButton::cancelPress()
{
    // Clearing held sends the coming mouseUp down its early return; clearing pressed brings back
    // full opacity at once.
    held = false;
    pressed = false;
    repaint();
}

float ZQButton::currentOpacity() const noexcept
{
    // Inactive wins over pressed: an inactive button held down still draws at 0.3.
    if (! active)
        return 0.3f;

    return pressed ? 0.6f : 1.0f;
}

void ZQButton::paint (juce::Graphics& g)
{
    g.setOpacity (currentOpacity());

    if (! image.isValid())
        return;

    const auto w = (float) getWidth();
    const auto h = (float) getHeight();

    // Stretched, the picture fills an h-by-h square at the left whatever its own size. Otherwise
    // it is drawn at imageSize, centred; for example, a 20x20 picture on a 60x30 button goes at
    // (20, 5).
    if (stretch)
        g.drawImage (image, { 0.0f, 0.0f, h, h });
    else
        g.drawImage (image, { w / 2.0f - imageSize.x / 2.0f, h / 2.0f - imageSize.y / 2.0f, imageSize.x, imageSize.y });
}

void ZQButton::resized() {}

//==============================================================================
RevealButton::RevealButton()
{
    // The arrow is drawn only in the icon-left layout.
    arrowImage = ZQGraphics::GetImage ("button_dropdown_arrow");
    // Both step buttons report to this face, which tells them apart in btnClicked.
    leftButton.delegate = this;
    rightButton.delegate = this;
}

void RevealButton::setTitle (const juce::String& newTitle, juce::Image* newImage)
{
    title = newTitle;
    image = newImage;

    // The step buttons' active flags are read from the listener again at each title change, so
    // they follow the new selection.
    if (listener != nullptr)
    {
        leftButton.active = listener->canUsePrevButton();
        rightButton.active = listener->canUseNextButton();
    }

    leftButton.repaint();
    rightButton.repaint();
    repaint();
}

void RevealButton::mouseDown (const juce::MouseEvent&)
{
    repaint();
}

void RevealButton::mouseUp (const juce::MouseEvent& e)
{
    // A release inside reports to the listener and returns before the repaint that a release
    // outside gets.
    if (ZQWidgets::releasedInside (*this, e.position))
    {
        if (listener != nullptr)
        {
            const OpeningClick::Reporting reporting (e);
            listener->revealButtonClicked (this);
        }
        return;
    }

    repaint();
}

void RevealButton::btnClicked (juce::Component* b)
{
    if (listener == nullptr)
        return;

    if (b == &leftButton)
        listener->prevItemClicked();
    else if (b == &rightButton)
        listener->nextItemClicked();
}

void RevealButton::resized()
{
    // The step buttons get 14-pixel strips at each end; they are only given bounds here.
    leftButton.setBounds (0, 0, 14, getHeight());
    rightButton.setBounds (getWidth() - 14, 0, 14, getHeight());
}

namespace
{
    // Behind an icon-left title: the 24-pixel arrow picture starts 4 pixels before the text's end
    // and its 8-pixel chevron lies in the picture's middle, so 12 pixels of the face are kept for
    // the chevron to show whole.
    constexpr int iconLeftArrowRoom = 12;
}

void RevealButton::paint (juce::Graphics& g)
{
    const auto w = getWidth();
    const auto h = getHeight();

    g.setColour (juce::Colour (PaintColours::dropDownTitle));
    g.setFont (ZQWidgets::mainFontAt ((float) fontHeight));

    // With no icon, the title stands alone, centred and 2 pixels down.
    if (image == nullptr)
    {
        g.drawText (title, 0, 2, w, h - 2, juce::Justification::centredTop, true);
        return;
    }

    if (! iconLeft)
    {
        // Icon at the right: the title is right-aligned in the width less 50, then the 32-pixel
        // icon is drawn from w - 50, centred vertically.
        g.drawText (title, 0, 4, juce::jmax (0, w - 50), h - 4, juce::Justification::topRight, true);

        if (image->isValid())
            g.drawImage (*image, { (float) (w - 50), (float) h / 2.0f - 16.0f, 32.0f, 32.0f });
        return;
    }

    // Icon at the left: a 32-pixel icon at x 0, with the title from x 33.
    if (image->isValid())
        g.drawImage (*image, { 0.0f, (float) h / 2.0f - 16.0f, 32.0f, 32.0f });

    // This layout uses a fixed 20-pixel font in place of fontHeight.
    const auto font = ZQWidgets::mainFontAt (20.0f);
    g.setFont (font);
    // The title runs from the icon to where the arrow still fits after it; the arrow follows the
    // text as drawn (a shortened title ends sooner).
    const int textWidth = juce::jmax (0, w - 33 - iconLeftArrowRoom);
    // tw is the drawn text's width, capped at the box. With w 200, textWidth is 155, and a
    // 60-pixel title puts the arrow at x 89.
    const auto tw = juce::jmin (font.getStringWidthFloat (title), (float) textWidth);
    g.drawText (title, 33, 0, textWidth, h, juce::Justification::centredLeft, true);

    if (arrowImage.isValid())
        g.drawImage (arrowImage, { tw + 29.0f, (float) h / 2.0f - 12.0f, 24.0f, 24.0f });
}

//==============================================================================
PopupLayer::PopupLayer()
{
    // Needed for takeKeys: JUCE gives the focus only to a component that wants it.
    setWantsKeyboardFocus (true);
}

void PopupLayer::takeKeys()
{
    // When the layer is hidden or not yet on a window, the grab is skipped.
    if (isShowing())
        grabKeyboardFocus();
}

bool PopupLayer::keyPressed (const juce::KeyPress& key)
{
    // Only a plain Escape: the popup uses no other key, and an unused key may still serve the host.
    if (key != juce::KeyPress::escapeKey)
        return false;

    // A consumed Escape goes no further up the key chain.
    closeAsIfPressedOutside();
    return true;
}

//==============================================================================
void BackgroundPlate::mouseDown (const juce::MouseEvent& e)
{
    // A refused press does nothing at all, and the popup stays open.
    if (listener != nullptr && listener->backgroundPlateAcceptsPress (e))
        listener->backgroundPlateClick();
}

// Escape is no part of the click that opened the popup: the listener is not asked about it.
void BackgroundPlate::closeAsIfPressedOutside()
{
    if (listener != nullptr)
        listener->backgroundPlateClick();
}

void BackgroundPlate::paint (juce::Graphics& g)
{
    // The fill covers the whole plate, which the list sizes to its host.
    g.fillAll (juce::Colour (PaintColours::popupDim));
}
