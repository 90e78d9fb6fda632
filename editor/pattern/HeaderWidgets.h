// Three small image widgets of the pattern editor's toolbar: the edit-mode tabs (a click picks the
// edit mode, an alternate-mode click the mode in force while that key is held), the stepper (a text
// between two arrow buttons; the toolbar's pattern length) and the on/off switches. Each tells its
// owner of user actions only; the owner may set what each shows without being told back.
#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include "widgets/ZQButton.h"

struct TabDelegate
{
    virtual ~TabDelegate() = default;
    virtual void tabChange (int mode) = 0;
    virtual void tabAltEditChange (int mode) = 0;
};

class Tabs : public juce::Component, public TabDelegate
{
public:
    static constexpr int numTabs = 4;

    class Tab : public juce::Component
    {
    public:
        Tab() = default;
        ~Tab() override;

        void init (int index, const char* defaultName, const char* activeName, const char* hoverName,
                   const char* secondaryName, TabDelegate* delegate);

        void mouseDown (const juce::MouseEvent&) override;
        void mouseUp (const juce::MouseEvent&) override;
        void paint (juce::Graphics&) override;

        bool pressed = false;
        int index = 0;
        bool active = false;
        bool secondary = false;
        juce::Image defaultImage;
        juce::Image activeImage;
        juce::Image hoverImage;
        juce::Image secondaryImage;
        TabDelegate* delegate = nullptr;

    private:
        JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (Tab)
    };

    Tabs() = default;
    ~Tabs() override;

    // Loads the four tabs' pictures, makes them children, marks velocity active and duration as the
    // alternate mode (the window then shows the slot's stored modes).
    void setUp();

    void resized() override;

    void tabChange (int mode) override;
    void tabAltEditChange (int mode) override;

    // Show a mode without telling the delegate; a mode outside 0..3 marks no tab.
    void setActiveTab (int mode);
    void setSecondaryTab (int mode);

    Tab modeTabs[numTabs];
    TabDelegate* delegate = nullptr;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (Tabs)
};

class Stepper : public juce::Component, public ZQButton::Delegate
{
public:
    struct Delegate
    {
        virtual ~Delegate() = default;
        virtual void stepperValueChange (int stepperId, int index) = 0;
    };

    Stepper();
    ~Stepper() override;

    void paint (juce::Graphics&) override;
    void resized() override;
    void btnClicked (juce::Component* button) override;

    // Shows an item without telling the delegate. An index beyond the table shows its number
    // (index + 1, as the length titles read) and the arrows step back into the table.
    void setIndex (int index);
    juce::String shownText() const;

    ZQButton leftButton;
    ZQButton rightButton;
    Delegate* delegate = nullptr;
    const char* const* items = nullptr;   // the owner's table; not copied
    int numItems = 0;
    int index = 0;
    int stepperId = 0;

private:
    void updateButtons();

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (Stepper)
};

class SwitchButton : public juce::Component
{
public:
    struct Delegate
    {
        virtual ~Delegate() = default;
        virtual void switchButtonStateChange (SwitchButton* button, bool state) = 0;
    };

    SwitchButton() = default;
    ~SwitchButton() override;

    // The three pictures by base name; state as given, not pressed.
    void setUp (const char* selectedName, const char* defaultName, const char* activeName, bool state, Delegate* delegate);

    void mouseDown (const juce::MouseEvent&) override;
    void mouseUp (const juce::MouseEvent&) override;
    void paint (juce::Graphics&) override;

    bool state = false;
    bool pressed = false;
    juce::Image selectedImage;
    juce::Image defaultImage;
    juce::Image activeImage;
    Delegate* delegate = nullptr;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (SwitchButton)
};
