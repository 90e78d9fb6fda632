#include "WindowMessage.h"

#include <cmath>

namespace tizzo::platform
{

namespace
{
    // The preset screen's colours, so that a message reads as part of the window.
    constexpr juce::uint32 plateColour = 0x66000000, boxColour = 0xff333333, titleColour = 0xffeeeeee,
                           textColour = 0xffcccccc, buttonColour = 0xff4e4e4e, buttonPressedColour = 0xff3d3d3d;

    constexpr int padding = 16, titleHeight = 22, titleGap = 8, buttonGap = 12;
    constexpr int buttonWidth = 64, buttonHeight = 24;
    constexpr float titleFontHeight = 17.0f, textFontHeight = 15.0f;
}

WindowMessage& WindowMessage::show (juce::Component& window, const juce::String& title, const juce::String& message)
{
    const auto held = findIn (window);

    // Two quick presses of the same button fail alike: a second box saying the same adds nothing
    // but an OK that seems to do nothing.
    for (auto* m : held)
        if (m->title == title && m->message == message)
            return *m;

    auto* m = new WindowMessage (window, title, message);

    // Above the window's pages, popups and sheets, and above whatever is added to it later.
    m->setAlwaysOnTop (true);
    window.addChildComponent (m);
    m->setBounds (window.getLocalBounds());

    if (held.isEmpty())
        m->reveal();

    return *m;
}

void WindowMessage::reveal()
{
    setVisible (true);

    if (isShowing())
        grabKeyboardFocus();
}

juce::Array<WindowMessage*> WindowMessage::findIn (const juce::Component& window)
{
    juce::Array<WindowMessage*> found;

    for (auto* child : window.getChildren())
        if (auto* m = dynamic_cast<WindowMessage*> (child))
            found.add (m);

    return found;
}

WindowMessage::WindowMessage (juce::Component& w, const juce::String& t, const juce::String& m)
    : window (w), title (t), message (m)
{
    setTitle (title);
    setDescription (message);
    setWantsKeyboardFocus (true);
    window.addComponentListener (this);
    juce::Desktop::getInstance().addFocusChangeListener (this);
}

WindowMessage::~WindowMessage()
{
    juce::Desktop::getInstance().removeFocusChangeListener (this);
    window.removeComponentListener (this);
}

void WindowMessage::close()
{
    // The next one takes the keys before this one goes, so that they never pass through whatever
    // the window would otherwise give them to in between.
    if (! isWaiting())
    {
        const auto held = findIn (window);

        for (auto* m : held)
        {
            if (m != this && m->isWaiting())
            {
                m->reveal();
                break;
            }
        }
    }

    delete this;
}

void WindowMessage::componentMovedOrResized (juce::Component&, bool, bool wasResized)
{
    if (wasResized)
        setBounds (window.getLocalBounds());
}

// The window's children are not its to delete; the message would outlive it otherwise.
void WindowMessage::componentBeingDeleted (juce::Component&)
{
    delete this;
}

// The window is often not the focused one when the message arrives (a file dialog had the focus,
// or the host's own window), and then the message cannot take the keys yet. Once the focus comes
// back into the window, the message shown takes it: Return and Escape close that one and not
// whatever lies beneath. Messages waiting their turn are hidden and never take it, so no two
// messages pass the focus back and forth.
void WindowMessage::globalFocusChanged (juce::Component* focused)
{
    if (focused == nullptr || focused == this || isWaiting() || ! isShowing())
        return;

    if (&window == focused || window.isParentOf (focused) || focused->isParentOf (&window))
        grabKeyboardFocus();
}

//==============================================================================
juce::Font WindowMessage::fontOfHeight (float height)
{
    // The window's own typeface: a plain font would resolve through the process's default look
    // rather than the one the window set on itself.
    juce::Font font (height);

    if (auto typeface = getLookAndFeel().getTypefaceForFont (font))
        font = juce::Font (typeface).withHeight (height);

    return font;
}

void WindowMessage::resized()
{
    const int w = getWidth(), h = getHeight();
    const int boxWidth = juce::jmax (0, juce::jmin (maxBoxWidth, w - 2 * margin));
    const int textWidth = juce::jmax (1, boxWidth - 2 * padding);
    const int fixedHeight = 2 * padding + titleHeight + titleGap + buttonGap + buttonHeight;
    const auto textFont = fontOfHeight (textFontHeight);

    // Long paths break inside the word where they must.
    text.clear();
    text.addJustifiedText (textFont, message, 0.0f, textFont.getAscent(), (float) textWidth, juce::Justification::topLeft);
    int textHeight = (int) std::ceil (text.getBoundingBox (0, -1, true).getBottom());

    // The box never leaves the window: a text too long for it is squeezed and then shortened.
    const int roomForText = juce::jmax (0, h - 2 * margin - fixedHeight);

    if (textHeight > roomForText)
    {
        textHeight = roomForText;
        text.clear();
        const int lines = juce::jmax (1, (int) ((float) roomForText / textFont.getHeight()));
        text.addFittedText (textFont, message, 0.0f, 0.0f, (float) textWidth, (float) roomForText,
                            juce::Justification::topLeft, lines, 0.8f);
    }

    const int boxHeight = juce::jmin (fixedHeight + textHeight, juce::jmax (0, h - 2 * margin));
    box = { (w - boxWidth) / 2, (h - boxHeight) / 2, boxWidth, boxHeight };

    titleArea = { box.getX() + padding, box.getY() + padding, textWidth, titleHeight };
    const int textTop = titleArea.getBottom() + titleGap;
    text.moveRangeOfGlyphs (0, -1, (float) titleArea.getX(), (float) textTop);
    okButton = { box.getRight() - padding - buttonWidth, box.getBottom() - padding - buttonHeight, buttonWidth, buttonHeight };
}

void WindowMessage::paint (juce::Graphics& g)
{
    g.fillAll (juce::Colour (plateColour));

    g.setColour (juce::Colour (boxColour));
    g.fillRoundedRectangle (box.toFloat(), 4.0f);
    g.setColour (juce::Colour (buttonColour));
    g.drawRoundedRectangle (box.toFloat().reduced (0.5f), 4.0f, 1.0f);

    g.setColour (juce::Colour (titleColour));
    g.setFont (fontOfHeight (titleFontHeight));
    g.drawText (title, titleArea, juce::Justification::centredLeft, true);

    g.setColour (juce::Colour (textColour));
    text.draw (g);

    g.setColour (juce::Colour (okPressed ? buttonPressedColour : buttonColour));
    g.fillRoundedRectangle (okButton.toFloat(), 4.0f);
    g.setColour (juce::Colour (titleColour));
    g.setFont (fontOfHeight (textFontHeight));
    g.drawText ("OK", okButton, juce::Justification::centred, false);
}

//==============================================================================
// The plate takes every click, so nothing under it is touched while the message is up; only OK
// closes it.
void WindowMessage::mouseDown (const juce::MouseEvent& e)
{
    if (isShowing())
        grabKeyboardFocus();

    okPressed = okButton.contains (e.getPosition());
    repaint (okButton);
}

void WindowMessage::mouseUp (const juce::MouseEvent& e)
{
    const bool clicked = okPressed && okButton.contains (e.getPosition());
    okPressed = false;
    repaint (okButton);

    if (clicked)
        close();
}

bool WindowMessage::keyPressed (const juce::KeyPress& key)
{
    if (key == juce::KeyPress::returnKey || key == juce::KeyPress::escapeKey)
    {
        close();
        return true;
    }

    return false;
}

} // namespace tizzo::platform
