// Small pieces of the widget kit: an image button, the face of a drop-down list, the layer a popup
// lays over its view (it closes the popup on Escape), and the translucent plate laid behind a popup
// that turns a press outside the popup into a close; with them the rules every popup follows: where
// it may lie, and what the rest of the click that opened it does (OpeningClick).
#pragma once

#include "OpeningClick.h"

#include <juce_gui_basics/juce_gui_basics.h>

// A picture that tells its owner of a click. A click counts when the mouse is released inside, the
// right and bottom edges included. `active` is its only switch; it ignores the framework's
// enabled state.
class ZQButton : public juce::Component
{
public:
    struct Delegate
    {
        virtual ~Delegate() = default;
        virtual void btnClicked (juce::Component* button) = 0;
        // Asked at each press: a press refused here does nothing, nor does its release.
        virtual bool buttonAcceptsPress (juce::Component* /*button*/, const juce::MouseEvent& /*press*/) { return true; }
    };

    void mouseDown (const juce::MouseEvent& e) override;
    void mouseUp (const juce::MouseEvent& e) override;
    void paint (juce::Graphics& g) override;
    void resized() override;

    // The press held on the button, if any, will do nothing on its release (the button's popup
    // closed under it).
    void cancelPress();

    // The opacity the picture is drawn at: 1, 0.6 pressed, 0.3 inactive.
    float currentOpacity() const noexcept;

    bool active = true;
    bool pressed = false;
    bool stretch = false;          // picture in a square of the button's height at its left edge
    juce::Point<float> imageSize;  // drawn size (x = width, y = height), centred, when not stretched
    juce::Image image;
    Delegate* delegate = nullptr;

private:
    // Between a press the button took and its release: only such a release can click.
    bool held = false;
};

// The face of a ZQList: the current item's title, optionally with its icon (at the right, or at the
// left followed by an arrow).
class RevealButton : public juce::Component,
                     public ZQButton::Delegate
{
public:
    struct Listener
    {
        virtual ~Listener() = default;
        virtual void revealButtonClicked (RevealButton*) = 0;
        virtual void nextItemClicked() = 0;
        virtual void prevItemClicked() = 0;
        virtual bool canUsePrevButton() = 0;
        virtual bool canUseNextButton() = 0;
    };

    RevealButton();

    // Shows a title and an icon (owned by the list; null for none), and enables the step buttons as
    // the listener allows.
    void setTitle (const juce::String& newTitle, juce::Image* newImage);

    void mouseDown (const juce::MouseEvent& e) override;
    void mouseUp (const juce::MouseEvent& e) override;
    void btnClicked (juce::Component* b) override;
    void resized() override;
    void paint (juce::Graphics& g) override;

    Listener* listener = nullptr;
    juce::String title { "unknown" };
    ZQButton leftButton, rightButton; // step buttons: laid out, never shown
    juce::Image arrowImage;
    juce::Image* image = nullptr;
    int fontHeight = 16;
    bool iconLeft = false;
};

// What a popup lays over its view while it is open. The layer takes the keys when the popup opens
// and reads Escape alone, which closes the popup just as a press outside it does; every other key is
// left unused. Inside a host's window the key routing (HostKeysWhenUnused) leaves the host its keys
// and takes only Escape for the open layer. A closed popup's layer is off the window.
class PopupLayer : public juce::Component
{
public:
    PopupLayer();

    // Right after the popup opened (once the layer shows): the layer takes the keyboard focus. Off the
    // screen, nothing happens.
    void takeKeys();

    bool keyPressed (const juce::KeyPress& key) override;

protected:
    // Closes the popup the way a press outside it does.
    virtual void closeAsIfPressedOutside() = 0;
};

// Laid over a whole view behind a popup: a press anywhere on it is a press outside the popup.
class BackgroundPlate : public PopupLayer
{
public:
    struct Listener
    {
        virtual ~Listener() = default;
        virtual void backgroundPlateClick() = 0;
        // Asked at each press: a press refused here is not a click on the plate.
        virtual bool backgroundPlateAcceptsPress (const juce::MouseEvent& /*press*/) { return true; }
    };

    void mouseDown (const juce::MouseEvent& e) override;
    void paint (juce::Graphics& g) override;

    Listener* listener = nullptr;

protected:
    void closeAsIfPressedOutside() override;
};

namespace ZQWidgets
{
    // The click rule of the kit: inside with the far edges included.
    inline bool releasedInside (const juce::Component& c, juce::Point<float> p) noexcept
    {
        return p.x >= 0.0f && p.y >= 0.0f && p.x <= (float) c.getWidth() && p.y <= (float) c.getHeight();
    }

    // The shared main font at a height (changed in place right before drawing, as every user of the
    // shared font does), or a plain font of that height while no window holds the shared fonts.
    juce::Font mainFontAt (float height);

    // A popup's rectangle moved left or up (then right or down) by as little as it takes to lie
    // inside its host's area; one larger than the area keeps its top left corner inside.
    inline juce::Rectangle<int> keptInside (juce::Rectangle<int> popup, juce::Rectangle<int> area) noexcept
    {
        if (area.isEmpty())
            return popup;

        if (popup.getRight() > area.getRight())
            popup.setX (area.getRight() - popup.getWidth());
        if (popup.getBottom() > area.getBottom())
            popup.setY (area.getBottom() - popup.getHeight());
        if (popup.getX() < area.getX())
            popup.setX (area.getX());
        if (popup.getY() < area.getY())
            popup.setY (area.getY());
        return popup;
    }

    // A popup's rectangle kept inside the area, as keptInside does, and off the control that opened
    // it wherever the area allows: where keptInside would leave it over its opener, it goes beside
    // the opener instead (right of it, left, below or above, whichever side it fits on with the
    // smallest move from where it was asked for). Where no side has room it stays over the opener.
    juce::Rectangle<int> keptInsideBeside (juce::Rectangle<int> popup, juce::Rectangle<int> opener,
                                           juce::Rectangle<int> area) noexcept;
}
