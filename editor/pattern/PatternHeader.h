// The toolbar along the top of a slot's pattern editor: edit-mode tabs, the patterns button with the
// slot's factory-pattern chooser, the snap list, the horizontal-drag, snap and vertical-edit
// switches, the length stepper and (desktop only) the close button. It keeps no pattern state: every
// user action becomes one call of its Delegate (the window), and the window sets what the controls
// show from the slot's stored view state. It draws nothing; the slot page's artwork shows through.
#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include "factory/FactoryPopup.h"
#include "pattern/HeaderWidgets.h"
#include "widgets/ListSelector.h"
#include "widgets/ZQButton.h"

// Length titles by index (length in beats - 1).
inline const char* stepperItems[] = { "1", "2", "3", "4", "5", "6", "7", "8" };
inline constexpr int numStepperItems = 8;

class SEQHeader : public juce::Component,
                  public ZQList::Delegate,
                  public Stepper::Delegate,
                  public SwitchButton::Delegate,
                  public ZQButton::Delegate,
                  public ZQPopupFactoryList::Delegate,
                  public TabDelegate
{
public:
    struct Delegate
    {
        virtual ~Delegate() = default;
        virtual void instrumentChange (int instrument) = 0;
        virtual void snapChange (int snapIndex) = 0;
        virtual void lengthChange (int beats) = 0;
        virtual void editModeChange (int mode) = 0;
        virtual void editModeAltChange (int mode) = 0;
        virtual void dragModeHorizChanged (bool on) = 0;
        virtual void dragModeVertChanged (bool on) = 0;
        virtual void snapModeChanged (bool on) = 0;
        virtual void closeButtonClick() = 0;
        virtual void categoryAndPresetChange (int category, int index) = 0;
        virtual void loadSlot() = 0;
        virtual void saveSlot() = 0;
        virtual void newDocument() = 0;
    };

    SEQHeader();
    ~SEQHeader() override;

    // Wires the controls; editorView is the editor's slot page, which hosts the popups and whose
    // height picks the layout.
    void setUp (juce::Component* editorView, Delegate* delegate);

    void resized() override;

    void btnClicked (juce::Component* button) override;
    void factoryPresetChange (int category, int index) override;
    void showFactoryPresetList() override;
    void presetListImport() override;
    void presetListExport() override;
    void presetListNewDocument() override;
    void tabChange (int mode) override;
    void tabAltEditChange (int mode) override;
    void listItemChanged (int listId, int index) override;
    juce::Rectangle<float> getListBounds (int listId) override;
    void stepperValueChange (int stepperId, int index) override;
    void switchButtonStateChange (SwitchButton* button, bool state) override;

    // Closes the snap list and the factory-pattern popup where they are open.
    void closePopups();

    // The artwork origin of the slot page and the design its height selects.
    juce::Point<float> artworkOrigin() const noexcept;
    bool isDesktopLayout() const noexcept;

    Delegate* delegate = nullptr;
    ZQList snapList;
    Stepper lengthStepper;
    SwitchButton leftRightSwitch;
    SwitchButton upDownSwitch;
    SwitchButton magnetSwitch;
    ZQButton closeButton;
    ZQButton patternsButton;
    ZQPopupFactoryList popup;   // the slot's factory patterns; shown over editorView while open
    Tabs tabs;
    juce::Component* editorView = nullptr;

    static constexpr int snapListId = 1;

private:
    void openFactoryPopup();

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (SEQHeader)
};
