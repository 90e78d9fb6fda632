// The two columns of the preset screen: a list of 24-pixel rows (categories, or the presets of one
// category) in a viewport with a thin scroll bar. The lists only show and report; the screen fills,
// highlights and sizes them.
#pragma once

#include "PresetWidgets.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>
#include <vector>

class PMListItemDelegate
{
public:
    virtual ~PMListItemDelegate() = default;
    virtual void listItemSelected (int index) = 0;
    virtual void listItemRemoved (int index) = 0;
    // Asked at each press on a row or its waste bin: a press refused here does nothing.
    virtual bool listItemAcceptsPress (const juce::MouseEvent& /*press*/) { return true; }
};

class PMList : public juce::Component,
               public PMListItemDelegate
{
public:
    static constexpr int rowHeight = 24;

    class Delegate
    {
    public:
        virtual ~Delegate() = default;
        virtual void userSelectedListItem (int listId, int index) = 0;
        virtual void userRemovedListItem (int listId, int index) = 0;
        // Asked at each press on a row or its waste bin: a press refused here does nothing.
        virtual bool listAcceptsPress (int /*listId*/, const juce::MouseEvent& /*press*/) { return true; }
    };

    // One row. A tap selects it unless the list scrolled by more than a pixel meanwhile, the
    // release lies outside, it is already highlighted or the list refused the press; a user
    // preset's row has a waste bin.
    class Item : public juce::Component,
                 public PMSimpleButton::Delegate
    {
    public:
        Item();

        void mouseDown (const juce::MouseEvent&) override;
        void mouseUp (const juce::MouseEvent&) override;
        void paint (juce::Graphics&) override;
        void resized() override;
        void buttonClick (PMSimpleButton* button) override;
        bool buttonAcceptsPress (PMSimpleButton* button, const juce::MouseEvent& press) override;

        // Where the title is written: the row less its left margin and, on a deletable row, less
        // the delete button at the right end. A longer title ends in an ellipsis there.
        juce::Rectangle<int> titleArea() const noexcept;

        juce::Font font;
        int pressY = 0;
        bool pressed = false;
        PMListItemDelegate* delegate = nullptr;
        PMSimpleButton trashButton;
        juce::String title;
        int index = 0;
        bool deletable = false;
        bool selected = false;     // written by the screen too; it repaints

    private:
        JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (Item)
    };

    PMList (Delegate* delegate, int listId);
    ~PMList() override;

    void addItem (const juce::String& title, int index, bool deletable, bool selected);
    void removeAllItems();

    // Highlights exactly the rows whose index is `index` (none for -1), repainting those that change.
    void setSelectedIndex (int index);

    void paint (juce::Graphics&) override;
    void resized() override;

    void listItemSelected (int index) override;
    void listItemRemoved (int index) override;
    bool listItemAcceptsPress (const juce::MouseEvent& press) override;

    int getNumItems() const noexcept { return (int) items.size(); }
    Item* getItem (int i) const noexcept { return juce::isPositiveAndBelow (i, getNumItems()) ? items[(size_t) i].get() : nullptr; }

    juce::Font font;
    const int listId;
    Delegate* delegate = nullptr;

private:
    std::vector<std::unique_ptr<Item>> items;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (PMList)
};

// The lists' thin scroll bar: a rounded grey track with a light thumb, the same in every state.
class ScrollerLookAndFeel : public juce::LookAndFeel_V4
{
public:
    void drawScrollbar (juce::Graphics&, juce::ScrollBar&, int x, int y, int width, int height,
                        bool isScrollbarVertical, int thumbStartPosition, int thumbSize,
                        bool isMouseOver, bool isMouseDown) override;
};

class PMScrollableList : public juce::Viewport
{
public:
    PMScrollableList();
    ~PMScrollableList() override;

    // Binds the list (not owned) once, before the scroller is shown.
    void init (PMList* list);

    // The list's size for its row count: 8 pixels narrower than the scroller (bar and gap), at
    // least as tall as the visible area minus 5.
    void fitList();

    void resized() override;

    ScrollerLookAndFeel scrollerLookAndFeel;
    PMList* list = nullptr;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (PMScrollableList)
};
