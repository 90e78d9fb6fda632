// The pieces the factory-pattern popup is made of: a list of names shown as clickable rows (one or
// two columns, optionally with Load, Save and New buttons on top), and the title button with its
// previous and next arrows. Message thread only.
#pragma once

#include "PaintColours.h"
#include "widgets/ZQButton.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>
#include <vector>

// Told of everything a name list does; every call carries the list's id.
class PresetListDelegate
{
public:
    virtual ~PresetListDelegate() = default;
    virtual void modulePresetChange (int listId, int index) = 0;
    virtual void presetListMouseOver (int /*listId*/) {}
    virtual void presetListMouseOut (int /*listId*/) {}
    virtual void presetListLoadButtonClicked (int listId) = 0;
    virtual void presetListSaveButtonClicked (int listId) = 0;
    virtual void presetListNewButtonClicked (int listId) = 0;
    // Asked at each press on a row or a button of the list: a press refused here does nothing,
    // nor does its release.
    virtual bool presetListAcceptsPress (int /*listId*/, const juce::MouseEvent& /*press*/) { return true; }
};

// How a row talks to its list.
class ZQPresetListButtonDelegate
{
public:
    virtual ~ZQPresetListButtonDelegate() = default;
    virtual void buttonClicked (int index) = 0;
    virtual void itemMouseOver (int index) = 0;
    virtual void itemMouseOut (int index) = 0;
    // Asked at each press on a row: a press refused here does nothing, nor does its release.
    virtual bool rowAcceptsPress (int /*index*/, const juce::MouseEvent& /*press*/) { return true; }
};

// One clickable name.
class ZQPresetListButton : public juce::Component
{
public:
    ZQPresetListButton() = default;

    // The label's font height for a row of this height: 20 for rows taller than 24, else the row
    // height less 4 (14 for the usual 18-pixel rows).
    static float fontHeightForRow (int rowHeight) noexcept;

    void mouseEnter (const juce::MouseEvent&) override;
    void mouseExit (const juce::MouseEvent&) override;
    void mouseDown (const juce::MouseEvent&) override;
    void mouseUp (const juce::MouseEvent&) override;
    void paint (juce::Graphics&) override;

    // The press held on the row, if any, will do nothing on its release.
    void cancelPress() noexcept;

    // Where the label is written: inside the row's highlight, and never past the row's right end
    // (a category row's highlight runs on into the title panel). A longer label ends in an ellipsis.
    juce::Rectangle<int> labelArea() const noexcept;

    bool isCategoryRow = false;
    bool hover = false;
    bool selected = false;
    juce::String label;
    int index = 0;
    ZQPresetListButtonDelegate* delegate = nullptr;

    static constexpr juce::uint32 categoryHighlight = PaintColours::titlePanel;
    static constexpr juce::uint32 titleHighlight = PaintColours::titleHighlight;
    static constexpr juce::uint32 inkColour = PaintColours::ink;

private:
    // Between a press the row took and its release: only such a release can click.
    bool held = false;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ZQPresetListButton)
};

class ZQPresetList : public juce::Component,
                     public ZQPresetListButtonDelegate,
                     public ZQButton::Delegate
{
public:
    static constexpr int rowHeight = 18;
    static constexpr int buttonWidth = 28;
    static constexpr int buttonHeight = 36;

    ZQPresetList();
    ~ZQPresetList() override;

    // Builds the rows (one per name; any rows already there are freed first) and shows or hides the
    // Load/Save and New buttons. The row count is always the number of names.
    void init (std::vector<juce::String> names, int count, int selected, int listId,
               PresetListDelegate* delegate, bool showLoadSave, bool showNew);

    // Replaces every row with rows for the new names; the list becomes list id 1 without buttons.
    void updateContent (std::vector<juce::String> names, int count, int selected);

    // The owner's selection update: highlights row `index` (-1 none) without telling anyone.
    void setSelectedIndex (int index);

    // Any press held on a row or a button will do nothing on its release (the list's popup closed
    // under it).
    void cancelPresses();

    void resized() override;
    void mouseEnter (const juce::MouseEvent&) override;
    void mouseExit (const juce::MouseEvent&) override;

    void btnClicked (juce::Component* button) override;
    bool buttonAcceptsPress (juce::Component* button, const juce::MouseEvent& press) override;
    void buttonClicked (int index) override;
    void itemMouseOver (int index) override;
    void itemMouseOut (int index) override;
    bool rowAcceptsPress (int index, const juce::MouseEvent& press) override;

    bool twoColumns = false;
    bool showLoadSave = false;
    bool showNew = false;
    std::vector<std::unique_ptr<ZQPresetListButton>> rows;
    PresetListDelegate* delegate = nullptr;
    int listId = 0;
    int count = 0;
    std::vector<juce::String> names;
    int selectedIndex = -1;
    float rowOffset = 10.0f;
    ZQButton loadButton, saveButton, newButton;

private:
    void highlightRows();

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ZQPresetList)
};

// The selected pattern's title between a previous and a next arrow. Its owner sets the title and
// the arrows' active flags; the button only reports clicks.
class ZQPresetButton : public juce::Component,
                       public ZQButton::Delegate
{
public:
    class Listener
    {
    public:
        virtual ~Listener() = default;
        virtual void presetButtonClick (juce::Component* button) = 0;
        virtual void nextPresetClicked() = 0;
        virtual void prevPresetClicked() = 0;
        virtual bool hasNextPreset() = 0;
        virtual bool hasPrevPreset() = 0;
    };

    ZQPresetButton();

    void mouseDown (const juce::MouseEvent&) override;
    void mouseUp (const juce::MouseEvent&) override;
    void paint (juce::Graphics&) override;
    void resized() override;
    void btnClicked (juce::Component* button) override;

    ZQButton prevButton, nextButton;
    bool pressed = false;
    juce::String title;
    Listener* listener = nullptr;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ZQPresetButton)
};
