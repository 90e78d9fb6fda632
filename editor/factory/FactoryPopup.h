// The chooser of a slot's factory pattern, laid as a transparent layer over a host area: the ten
// categories with Load and Save (and New in the pattern editor) on the left, the browsed
// category's titles in two columns beside them. Choosing a title reports the pair (category,
// index) to the owner; a press outside the two panels, or Escape, closes the popup. The owner
// opens it from its own patterns button and keeps it showing the slot's choice with
// setSelectedPreset. The panels lie beside that button, off it, wherever the host has room for
// them there (the window has, at every size it takes); only in a host too small for that do they
// lie over it. The rest of a double-click on the button does nothing (OpeningClick), and a press
// held while the popup closes does nothing on its release. Message thread only.
#pragma once

#include "factory/PatternNameList.h"
#include "PaintColours.h"

#include <vector>

class ZQPopupFactoryList : public PopupLayer,
                           public ZQPresetButton::Listener,
                           public PresetListDelegate
{
public:
    class Delegate
    {
    public:
        virtual ~Delegate() = default;
        virtual void factoryPresetChange (int category, int index) = 0;
        virtual void showFactoryPresetList() = 0;
        virtual void presetListImport() = 0;
        virtual void presetListExport() = 0;
        virtual void presetListNewDocument() {}
    };

    static constexpr int categoryListId = 0;
    static constexpr int titleListId = 1;

    ZQPopupFactoryList();
    ~ZQPopupFactoryList() override;

    // The factory tables' category titles, and per category its pattern titles, as every owner
    // hands them to init.
    static std::vector<juce::String> factoryCategoryTitles();
    static std::vector<std::vector<juce::String>> factoryPatternTitles();

    // Once, right after construction. Every owner passes 0, 0, 150, 320 and true for the initial
    // pair, the panel widths and showLoadSave.
    void init (std::vector<juce::String> categoryTitles, std::vector<std::vector<juce::String>> patternTitles,
               int initialCategory, int initialIndex, Delegate* delegate,
               float categoryPanelWidth, float titlePanelWidth, bool showLoadSave, bool showNew);

    // The owners' way of showing the slot's choice (-1, -1 for none); a pair outside the tables
    // counts as none. Callers outside init pass force = true, which rebuilds the lists.
    void setSelectedPreset (int category, int index, bool force);

    // Right before the owner opens the popup: without a selection only the categories show.
    void hidePresetsIfNoneIsSet();

    // Opens the popup over the whole of the host, as its topmost child, with the panels laid out
    // from the anchor (`titleButton`'s bounds, which the owner sets first) and kept off the opener,
    // the owner's patterns button in the host's coordinates (empty for none).
    void showOn (juce::Component& host, juce::Rectangle<int> opener);

    // Closes the popup when it is open (removes it from its host); a press held on one of its rows
    // or buttons then does nothing on its release.
    void close();

    bool isValidCategory (int category) const noexcept;
    bool isValidIndex (int category, int index) const noexcept;

    void mouseDown (const juce::MouseEvent&) override;
    void paint (juce::Graphics&) override;
    void resized() override;

    // PresetListDelegate
    void modulePresetChange (int listId, int index) override;
    void presetListLoadButtonClicked (int listId) override;
    void presetListSaveButtonClicked (int listId) override;
    void presetListNewButtonClicked (int listId) override;
    bool presetListAcceptsPress (int listId, const juce::MouseEvent& press) override;

    // ZQPresetButton::Listener
    void presetButtonClick (juce::Component* button) override;
    void nextPresetClicked() override;
    void prevPresetClicked() override;
    bool hasNextPreset() override;
    bool hasPrevPreset() override;

    int listOffsetX = 0;
    int listOffsetY = 0;
    bool twoColumnMode = false;
    juce::Image shadowImages[8];    // N, W, E, S, NW, NE, SW, SE
    float categoryPanelWidth = 150.0f;
    float titlePanelWidth = 320.0f;
    ZQPresetButton titleButton;     // never shown: its bounds anchor the panels
    Delegate* delegate = nullptr;
    std::vector<std::vector<juce::String>> patternTitles;
    std::vector<juce::String> categoryTitles;
    bool showLoadSave = false;
    bool showNew = false;
    ZQPresetList categoryList;
    ZQPresetList titleList;
    int browsedCategory = -1;
    int selectedIndex = -1;
    int selectedCategory = -1;

    static constexpr juce::uint32 categoryPanelColour = PaintColours::coolPaper;
    static constexpr juce::uint32 titlePanelColour = PaintColours::titlePanel;

protected:
    void closeAsIfPressedOutside() override;

private:
    juce::Rectangle<int> opener;    // the owner's patterns button, in the host's coordinates
    OpeningClick openingClick;

    // The title panel's height for a category's titles (0 for none).
    int titlePanelHeight (int category) const noexcept;
    // How far the panels move to lie, with their shadows, inside this popup's own area (its host)
    // and off the opener.
    juce::Point<int> shiftIntoView (juce::Rectangle<int> categoryPanel, int titlePanelX, int titlePanelY) const noexcept;

    void refreshTitle();
    void showTitlesOf (int category, int highlight);
    void drawPanel (juce::Graphics&, juce::Rectangle<int> r, juce::uint32 colour);

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ZQPopupFactoryList)
};
