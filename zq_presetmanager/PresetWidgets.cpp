/*
 * Implements the preset module's widgets: an image button whose click needs an accepted press and
 * a release inside it, a top bar and a header display that turn their buttons' clicks into calls
 * on their own delegates, and a confirmation box that reports its answer and then removes itself
 * from its host. Every click is decided at release, through a shared whole-pixel hit test. Each
 * widget calls its delegate only when one is set.
 */
#include "PresetWidgets.h"

#include "PMResources.h"

namespace
{
    // Release positions count in whole pixels, as the press area of every module widget does.
    bool releasedInside (juce::Component& c, const juce::MouseEvent& e)
    {
        // The position is taken in this component's own integer coordinates, so a 100-pixel-wide
        // button counts a release at x 0 to 99 as inside.
        const auto pos = e.getEventRelativeTo (&c).getPosition();
        return pos.x >= 0 && pos.x < c.getWidth() && pos.y >= 0 && pos.y < c.getHeight();
    }
}

//==============================================================================
void PMSimpleButton::setImages (juce::Image normal, juce::Image pressedImg, juce::Image disabled, float width, float height)
{
    normalImage = std::move (normal);
    pressedImage = std::move (pressedImg);
    disabledImage = std::move (disabled);
    imageWidth = width;
    imageHeight = height;
}

void PMSimpleButton::mouseDown (const juce::MouseEvent& e)
{
    if (! enabled)
        return;

    // With no delegate every press is accepted; a refused press leaves pressed false, so its
    // release is ignored in mouseUp.
    pressed = delegate == nullptr || delegate->buttonAcceptsPress (this, e);
    repaint();
}

void PMSimpleButton::mouseUp (const juce::MouseEvent& e)
{
    // A button disabled between press and release, or never pressed, does nothing on release.
    if (! enabled || ! pressed)
        return;

    // Cleared before the delegate runs, so a button that survives the click repaints in its
    // released picture.
    pressed = false;

    // The delegate may tear down this button's parent (a box takes itself off its host), so the
    // repaint goes through a safe pointer.
    juce::Component::SafePointer<PMSimpleButton> self (this);

    if (releasedInside (*this, e) && delegate != nullptr)
        delegate->buttonClick (this);

    if (self != nullptr)
        repaint();
}

juce::Rectangle<float> PMSimpleButton::getImageArea() const
{
    const double w = getWidth(), h = getHeight();

    // For a 100 by 40 button with a 48 by 24 picture, the picture is drawn at (26, 8).
    if (imageWidth > 0.0f && imageHeight > 0.0f)
        return { (float) (w / 2.0 - imageWidth / 2.0), (float) (h / 2.0 - imageHeight / 2.0), imageWidth, imageHeight };

    return { 0.0f, 0.0f, (float) w, (float) h };
}

void PMSimpleButton::paint (juce::Graphics& g)
{
    if (normalImage.isNull())
    {
        // What a button whose picture failed to decode shows.
        g.fillAll (juce::Colour (0xff000000));
        g.setColour (juce::Colour (enabled ? 0xffffffff : 0xff808080));
        g.setFont (14.0f);
        g.drawText (text, getLocalBounds(), juce::Justification::centred, true);
        return;
    }

    // Disabled takes precedence over pressed; the text fallback above is used only when the normal
    // picture is missing.
    const auto& img = ! enabled ? disabledImage : (pressed ? pressedImage : normalImage);

    // A missing pressed or disabled picture leaves the button blank in that state.
    if (img.isNull())
        return;

    g.drawImage (img, getImageArea(), juce::RectanglePlacement::stretchToFit);
}

//==============================================================================
PMPanel::PMPanel()
{
    // All four buttons share the panel as their delegate, so buttonClick tells them apart by
    // address.
    for (auto* b : { &saveAsButton, &saveButton, &loadButton, &exportButton })
    {
        b->delegate = this;
        addAndMakeVisible (b);
    }
}

void PMPanel::resized()
{
    const int h = getHeight();
    const float w = (float) getWidth();
    const float save = saveButton.imageWidth, saveAs = saveAsButton.imageWidth;
    const float load = loadButton.imageWidth, exp = exportButton.imageWidth;

    // Each button is as wide as its picture. For a 400-wide bar with Export 60 and Load 50 wide,
    // Export sits at 340 and Load at 282, with an 8-pixel gap between the buttons of each pair.
    saveButton.setBounds (0, 0, (int) save, h);
    saveAsButton.setBounds ((int) (save + 8.0f), 0, (int) saveAs, h);
    exportButton.setBounds ((int) (w - exp), 0, (int) exp, h);
    loadButton.setBounds ((int) (w - exp - load - 8.0f), 0, (int) load, h);
}

void PMPanel::buttonClick (PMSimpleButton* button)
{
    if (delegate == nullptr)
        return;

    if (button == &saveAsButton)
        delegate->panelSaveAsClicked();
    else if (button == &saveButton)
        delegate->panelSaveClicked();
    else if (button == &loadButton)
        delegate->panelImportClicked();
    else if (button == &exportButton)
        delegate->panelExportClicked();
}

bool PMPanel::buttonAcceptsPress (PMSimpleButton*, const juce::MouseEvent& press)
{
    return delegate == nullptr || delegate->panelAcceptsPress (press);
}

//==============================================================================
PMRevealButton::PMRevealButton (const Settings& s, Delegate* d)
    : settings (s), delegate (d)
{
    // Until the owner sets a preset, the display shows this title in the invalid colour.
    preset.valid = false;
    preset.title = "Unknown";

    // Without arrows the two buttons are never added as children, so they are neither shown nor
    // clicked.
    if (settings.hasArrows)
    {
        prevButton.setImages (settings.prevNormalImage, settings.prevPressedImage, settings.prevDisabledImage,
                              settings.arrowImageWidth, settings.arrowImageHeight);
        nextButton.setImages (settings.nextNormalImage, settings.nextPressedImage, settings.nextDisabledImage,
                              settings.arrowImageWidth, settings.arrowImageHeight);
        prevButton.text = "<";
        nextButton.text = ">";
        prevButton.delegate = this;
        nextButton.delegate = this;
        addAndMakeVisible (prevButton);
        addAndMakeVisible (nextButton);
    }

    // The font is sized from fontHeight once, here at construction.
    settings.font.setHeight (settings.fontHeight);
}

void PMRevealButton::mouseDown (const juce::MouseEvent&)
{
    // Unlike PMSimpleButton, the display accepts every press without asking its delegate.
    pressed = true;
    repaint();
}

void PMRevealButton::mouseUp (const juce::MouseEvent& e)
{
    if (! pressed)
        return;

    pressed = false;
    juce::Component::SafePointer<PMRevealButton> self (this);

    if (releasedInside (*this, e) && delegate != nullptr)
    {
        // The screen opens over the display, where the rest of a double-click lands.
        const OpeningClick::Reporting reporting (e);
        delegate->revealButtonClicked();
    }

    if (self != nullptr)
        repaint();
}

void PMRevealButton::resized()
{
    const int w = getWidth(), h = getHeight();
    // Square arrows of the display's height: for 200 by 30, prev covers x 0 to 30 and next covers
    // 170 to 200.
    prevButton.setBounds (0, 0, h, h);
    nextButton.setBounds (w - h, 0, h, h);
}

void PMRevealButton::paint (juce::Graphics& g)
{
    if (settings.backgroundImage.isValid())
        g.drawImage (settings.backgroundImage, getLocalBounds().toFloat(), juce::RectanglePlacement::stretchToFit);

    g.setColour (preset.valid ? settings.validTitleColour : settings.invalidTitleColour);
    g.setFont (settings.font);

    // Held down, the title dims; the background does not.
    if (pressed)
        g.setOpacity (0.7f);

    g.drawText (preset.title, titleArea(), juce::Justification::centred, true);
}

juce::Rectangle<int> PMRevealButton::titleArea() const noexcept
{
    // The arrows are square buttons of the display's height at both ends.
    if (! settings.hasArrows)
        return getLocalBounds();

    // jmin keeps the inset at half the width at most; a 40 by 30 display is inset by 20 on each
    // side, which leaves an empty title area.
    return getLocalBounds().reduced (juce::jmin (getHeight(), getWidth() / 2), 0);
}

void PMRevealButton::buttonClick (PMSimpleButton* button)
{
    if (delegate == nullptr)
        return;

    if (button == &prevButton)
        delegate->prevPresetButtonClicked();
    else if (button == &nextButton)
        delegate->nextPresetButtonClicked();
}

//==============================================================================
PMModalDialogue::PMModalDialogue()
    : font (PMResources::regularFont (16.0f))
{
    titleLabel.setFont (font.withHeight (22.0f));
    messageLabel.setFont (font.withHeight (16.0f));
    titleLabel.setJustificationType (juce::Justification::centred);
    messageLabel.setJustificationType (juce::Justification::centred);

    // The disabled picture is the normal one, so a disabled button still looks normal.
    deleteButton.setImages (PMResources::image ("pmDeleteNormal"), PMResources::image ("pmDeletePressed"),
                            PMResources::image ("pmDeleteNormal"), 48.0f, 24.0f);
    cancelButton.setImages (PMResources::image ("pmCancelNormal"), PMResources::image ("pmCancelPressed"),
                            PMResources::image ("pmCancelNormal"), 48.0f, 24.0f);
    deleteButton.text = "Delete";
    cancelButton.text = "Cancel";
    deleteButton.delegate = this;
    cancelButton.delegate = this;

    addAndMakeVisible (deleteButton);
    addAndMakeVisible (cancelButton);
    addAndMakeVisible (titleLabel);
    addAndMakeVisible (messageLabel);
}

void PMModalDialogue::paint (juce::Graphics& g)
{
    g.fillAll (juce::Colour (0xaa000000));
    // The 250 by 120 box is centred. resized() computes the same origin, so the two must change
    // together.
    const auto x0 = (float) (getWidth() * 0.5 - 125.0);
    const auto y0 = (float) (getHeight() * 0.5 - 60.0);
    g.setColour (juce::Colour (0xff333333));
    g.fillRoundedRectangle (x0, y0, 250.0f, 120.0f, 4.0f);
}

void PMModalDialogue::resized()
{
    const auto x0 = (float) (getWidth() * 0.5 - 125.0);
    const auto y0 = (float) (getHeight() * 0.5 - 60.0);
    // In a 600 by 400 dialogue the origin is (175, 140), which puts Delete at (367, 226) and
    // Cancel 58 pixels to its left.
    deleteButton.setBounds ((int) (x0 + 192.0f), (int) (y0 + 86.0f), 48, 24);
    cancelButton.setBounds ((int) (x0 + 134.0f), (int) (y0 + 86.0f), 48, 24);
    titleLabel.setBounds ((int) (x0 + 5.0f), (int) (y0 + 10.0f), 240, 20);
    messageLabel.setBounds ((int) (x0 + 5.0f), (int) (y0 + 45.0f), 240, 15);
}

void PMModalDialogue::buttonClick (PMSimpleButton* button)
{
    // Only Delete and Cancel answer; any other button delegating here is ignored.
    if (button != &deleteButton && button != &cancelButton)
        return;

    // The answer carries the category and index stored before the box was shown.
    if (delegate != nullptr)
        delegate->modalViewResponse (dialogueId, button == &deleteButton ? 1 : 0, category, index);

    // The box is removed only while it is still a child of host; if the delegate has already moved
    // or removed it, it is left where it is.
    if (host != nullptr && getParentComponent() == host)
        host->removeChildComponent (this);
}
