// The kit's drop-down selector. Closed, it is only its drop-down button (`revealButton`), which the
// owner adds to its own view. A click on that button lays a BackgroundPlate over the popup host and
// this component, the panel, on the plate at the rectangle the owner gives; a release on a new row
// reports the choice, and the owner closes the popup. A press on the plate, or Escape, closes it
// with nothing chosen. The rest of a double-click on the drop-down button, which lands on the
// panel or the plate, does nothing (OpeningClick).
#pragma once

#include "widgets/Buttons.h"

#include <array>

class ZQList : public juce::Component,
               public RevealButton::Listener,
               public BackgroundPlate::Listener
{
public:
    struct Delegate
    {
        virtual ~Delegate() = default;
        virtual void listItemChanged (int listId, int index) = 0;
        virtual juce::Rectangle<float> getListBounds (int listId) = 0;
    };

    // The size of the picture tables: a list with pictures selects nothing at or beyond it.
    static constexpr int maxImages = 16;

    ZQList();
    ~ZQList() override;

    // An index outside the items (or at 16 and above in a list with pictures) selects nothing.
    void init (Delegate* delegate, juce::Component* popupHost, int listId, const char** items,
               int numItems, int index, bool iconLeft);
    void setButtonImages (const char** names, int count); // at most 16 names are read
    void setListImages (const char** names, int count);   // at most 16 names are read
    void setItemIndex (int index);
    void closePopup();

    // The row under a point of the panel, or -1 for none.
    int rowAt (juce::Point<float> p) const;

    void mouseDown (const juce::MouseEvent& e) override;
    void mouseUp (const juce::MouseEvent& e) override;
    void paint (juce::Graphics& g) override;
    void resized() override;

    virtual void nextItemClicked() override;
    virtual void prevItemClicked() override;
    virtual bool canUsePrevButton() override;
    virtual bool canUseNextButton() override;
    virtual void revealButtonClicked (RevealButton*) override;
    virtual void backgroundPlateClick() override;
    bool backgroundPlateAcceptsPress (const juce::MouseEvent& press) override;

    BackgroundPlate backgroundPlate;
    juce::Component* popupHost = nullptr;
    Delegate* delegate = nullptr;
    const char** items = nullptr;
    int numItems = 0;
    int selectedIndex = 0;
    int listId = 0;
    int pressedIndex = -1;
    RevealButton revealButton;
    bool isOpen = false;
    std::array<juce::Image, maxImages> buttonImages;
    std::array<juce::Image, maxImages> listImages;
    bool hasButtonImages = false;
    bool twoColumnIcons = false;
    std::array<juce::Image, 8> shadowImages; // N, W, E, S, NW, NE, SW, SE

private:
    // The panel opens over its drop-down face: the second press of a double-click on the face
    // lands on it and must not choose.
    OpeningClick openingClick;

    bool isSelectable (int index) const noexcept;
    const char* titleOf (int index) const noexcept;
    juce::Image* buttonImageOf (int index) noexcept;
    void showInButton (int index, bool withImage);
    void loadImages (std::array<juce::Image, maxImages>& into, const char** names, int count);
};
