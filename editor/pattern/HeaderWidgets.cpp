/*
 * Implements the pattern header's edit-mode tabs, its stepper and its switch. Each control marks
 * itself pressed on mouse down and acts only on a release inside its bounds, then reports to a
 * delegate that may be null. Tabs owns one Tab per edit mode and hears their clicks first: a plain
 * release moves the active marker, an alternate-mode release moves the secondary one, and both are
 * then passed on to Tabs' own delegate. Stepper steps an index through an optional table of names
 * and turns off each arrow at its end. Tabs::setUp has to run before the strip is used, as it
 * loads the art and adds the tabs.
 */
#include "pattern/HeaderWidgets.h"

#include "Gestures.h"
#include "ImageHelpers.h"
#include "LayoutTables.h"

namespace
{
void drawStretchedOver (juce::Graphics& g, const juce::Image& image, juce::Rectangle<float> area)
{
    // An image that did not load, or an empty area, draws nothing and leaves the spot blank.
    if (image.isValid() && ! area.isEmpty())
        g.drawImage (image, area, juce::RectanglePlacement::stretchToFit);
}

struct TabArt
{
    const char* defaultName;
    const char* activeName;
    const char* hoverName;
    const char* secondaryName;
};

// The rows follow the edit mode order, so a tab's index is the mode number it reports.
const TabArt tabArt[Tabs::numTabs] = {
    { "button_editmode_velocity_default", "button_editmode_velocity_active", "button_editmode_velocity_hover", "button_editmode_velocity_secondary" },
    { "button_editmode_duration_default", "button_editmode_duration_active", "button_editmode_duration_hover", "button_editmode_duration_secondary" },
    { "button_editmode_pitch_default", "button_editmode_pitch_active", "button_editmode_pitch_hover", "button_editmode_pitch_secondary" },
    { "button_editmode_gain_default", "button_editmode_gain_active", "button_editmode_gain_hover", "button_editmode_gain_secondary" },
};
constexpr float stepperFontHeight = 24.0f;
} // namespace

//==============================================================================
Tabs::Tab::~Tab() = default;

void Tabs::Tab::init (int tabIndex, const char* defaultName, const char* activeName, const char* hoverName,
                      const char* secondaryName, TabDelegate* tabDelegate)
{
    // Every flag is reset, so calling init again leaves no press or marker behind; paint only
    // chooses among the images loaded here.
    delegate = tabDelegate;
    index = tabIndex;
    active = secondary = pressed = false;
    defaultImage = ZQGraphics::GetImage (defaultName);
    activeImage = ZQGraphics::GetImage (activeName);
    hoverImage = ZQGraphics::GetImage (hoverName);
    secondaryImage = ZQGraphics::GetImage (secondaryName);
}

void Tabs::Tab::mouseDown (const juce::MouseEvent&)
{
    pressed = true;
    repaint();
}

void Tabs::Tab::mouseUp (const juce::MouseEvent& e)
{
    // pressed is cleared even when the release lands outside, so the pressed art never sticks.
    pressed = false;
    if (ZQWidgets::releasedInside (*this, e.position) && delegate != nullptr)
    {
        if (Gestures::isAlternateMode (e.mods))
            delegate->tabAltEditChange (index);
        else
            delegate->tabChange (index);
    }
    repaint();
}

void Tabs::Tab::paint (juce::Graphics& g)
{
    // The active art wins over the pressed art, so pressing the active tab changes nothing on
    // screen.
    const auto& picture = active ? activeImage : (pressed ? hoverImage : defaultImage);
    drawStretchedOver (g, picture, getLocalBounds().toFloat());

    if (secondary)
    {
        // The secondary marker is drawn over the tab's own art, at the header layout's place for
        // it.
        const auto m = Layout::Header::secondaryMarker (getWidth(), getHeight());
        drawStretchedOver (g, secondaryImage, { (float) m.x, (float) m.y, (float) m.w, (float) m.h });
    }
}

//==============================================================================
Tabs::~Tabs() = default;

void Tabs::setUp()
{
    for (int i = 0; i < numTabs; ++i)
    {
        const auto& art = tabArt[i];
        modeTabs[i].init (i, art.defaultName, art.activeName, art.hoverName, art.secondaryName, this);
        addAndMakeVisible (modeTabs[i]);
    }
    // These set the starting markers without calling the delegate: tab 0 is active and tab 1 is
    // secondary.
    setActiveTab (0);
    setSecondaryTab (1);
}

void Tabs::resized()
{
    // Fixed places whatever the strip's size.
    for (int i = 0; i < numTabs; ++i)
    {
        const auto& r = Layout::Header::tab[i];
        modeTabs[i].setBounds (r.x, r.y, r.w, r.h);
    }
}

void Tabs::setActiveTab (int mode)
{
    for (int i = 0; i < numTabs; ++i)
    {
        // A mode outside 0..numTabs-1 leaves no tab active, and nobody is told.
        modeTabs[i].active = i == mode;
        modeTabs[i].repaint();
    }
}

void Tabs::setSecondaryTab (int mode)
{
    for (int i = 0; i < numTabs; ++i)
    {
        modeTabs[i].secondary = i == mode;
        modeTabs[i].repaint();
    }
}

void Tabs::tabChange (int mode)
{
    setActiveTab (mode);
    if (delegate != nullptr)
        delegate->tabChange (mode);
}

void Tabs::tabAltEditChange (int mode)
{
    setSecondaryTab (mode);
    if (delegate != nullptr)
        delegate->tabAltEditChange (mode);
}

//==============================================================================
Stepper::Stepper()
{
    leftButton.image = ZQGraphics::GetImage ("button_pattern_length_left_default");
    rightButton.image = ZQGraphics::GetImage ("button_pattern_length_right_default");
    for (auto* b : { &leftButton, &rightButton })
    {
        b->imageSize = { 24.0f, 24.0f };
        b->active = true;
        b->stretch = false;
        b->delegate = this;
        addAndMakeVisible (*b);
    }
}

Stepper::~Stepper() = default;

void Stepper::resized()
{
    const int h = getHeight();
    // Each arrow is a square as tall as the stepper, one at each end; the text is centred across
    // the whole width between them.
    leftButton.setBounds (0, 0, h, h);
    rightButton.setBounds (getWidth() - h, 0, h, h);
}

juce::String Stepper::shownText() const
{
    if (items != nullptr && index >= 0 && index < numItems)
        return items[index];
    // Without a table, or with an index outside it, the number counts from 1: index 3 shows "4".
    return juce::String (index + 1);
}

void Stepper::paint (juce::Graphics& g)
{
    g.setColour (juce::Colours::white);
    g.setFont (ZQWidgets::mainFontAt (stepperFontHeight));
    g.drawText (shownText(), getLocalBounds(), juce::Justification::centred, true);
}

void Stepper::updateButtons()
{
    // With numItems 0 both arrows are off; with 16 items, index 0 turns off only the left arrow.
    leftButton.active = index > 0;
    rightButton.active = index < numItems - 1;
    leftButton.repaint();
    rightButton.repaint();
    repaint();
}

void Stepper::setIndex (int newIndex)
{
    // Unlike an arrow click, the index is neither clamped nor reported to the delegate.
    index = newIndex;
    updateButtons();
}

void Stepper::btnClicked (juce::Component* button)
{
    if (button == &leftButton)
        --index;
    else if (button == &rightButton)
        ++index;
    else
        return;

    // From a stored value beyond the table, either arrow lands inside it.
    index = juce::jlimit (0, juce::jmax (0, numItems - 1), index);
    updateButtons();
    if (delegate != nullptr)
        delegate->stepperValueChange (stepperId, index);
}

//==============================================================================
SwitchButton::~SwitchButton() = default;

void SwitchButton::setUp (const char* selectedName, const char* defaultName, const char* activeName, bool on, Delegate* switchDelegate)
{
    selectedImage = ZQGraphics::GetImage (selectedName);
    defaultImage = ZQGraphics::GetImage (defaultName);
    activeImage = ZQGraphics::GetImage (activeName);
    // Sets the state without calling the delegate, which hears only of changes made by clicks.
    state = on;
    pressed = false;
    delegate = switchDelegate;
}

void SwitchButton::mouseDown (const juce::MouseEvent&)
{
    pressed = true;
    repaint();
}

void SwitchButton::mouseUp (const juce::MouseEvent& e)
{
    pressed = false;
    if (ZQWidgets::releasedInside (*this, e.position))
    {
        // The state flips before the delegate is called, so the delegate receives the new state.
        state = ! state;
        if (delegate != nullptr)
            delegate->switchButtonStateChange (this, state);
    }
    repaint();
}

void SwitchButton::paint (juce::Graphics& g)
{
    g.setOpacity (1.0f);
    // While the switch is held, the pressed art shows whatever the state is.
    drawStretchedOver (g, pressed ? activeImage : (state ? selectedImage : defaultImage), getLocalBounds().toFloat());
}
