// The preset module's small widget kit: an image push button, the screen's top bar, the header
// preset display with its arrows, and the confirmation box shown before a user preset is deleted.
//
// State an owner changes on these widgets (a button's `enabled`, the display's `preset`) is public
// data: the owner writes it and repaints what changed; the widgets do not repaint on such a change.
#pragma once

#include "OpeningClick.h"
#include "PresetManagerModel.h"

#include <juce_gui_basics/juce_gui_basics.h>

//==============================================================================
// A push button drawn from three pictures (normal, pressed, disabled), with an enabled flag of its
// own. A click is a press the delegate accepts and a release inside the button while enabled.
class PMSimpleButton : public juce::Component
{
public:
    class Delegate
    {
    public:
        virtual ~Delegate() = default;
        virtual void buttonClick (PMSimpleButton* button) = 0;
        // Asked at each press: a press refused here does nothing, nor does its release.
        virtual bool buttonAcceptsPress (PMSimpleButton* /*button*/, const juce::MouseEvent& /*press*/) { return true; }
    };

    PMSimpleButton() = default;

    void setImages (juce::Image normal, juce::Image pressedImg, juce::Image disabled, float width, float height);

    void mouseDown (const juce::MouseEvent&) override;
    void mouseUp (const juce::MouseEvent&) override;
    void paint (juce::Graphics&) override;
    void resized() override {}

    // Where the picture is drawn: centred at imageSize, or over the whole button when a size is 0.
    juce::Rectangle<float> getImageArea() const;

    juce::String text;          // drawn only when there is no normal picture
    juce::Image normalImage, pressedImage, disabledImage;
    float imageWidth = 0.0f, imageHeight = 0.0f;
    Delegate* delegate = nullptr;
    bool enabled = true;        // not juce::Component's enablement, which the module never changes
    bool pressed = false;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (PMSimpleButton)
};

//==============================================================================
// The screen's top bar: Save and Save as... at the left, Load... and Export... at the right. It is
// transparent and lies over the screen's header strip.
class PMPanel : public juce::Component,
                public PMSimpleButton::Delegate
{
public:
    class Delegate
    {
    public:
        virtual ~Delegate() = default;
        virtual void panelSaveAsClicked() = 0;
        virtual void panelSaveClicked() = 0;
        virtual void panelImportClicked() = 0;
        virtual void panelExportClicked() = 0;
        // Asked at each press on one of the buttons: a press refused here does nothing.
        virtual bool panelAcceptsPress (const juce::MouseEvent& /*press*/) { return true; }
    };

    PMPanel();

    void paint (juce::Graphics&) override {}
    void resized() override;
    void buttonClick (PMSimpleButton* button) override;
    bool buttonAcceptsPress (PMSimpleButton* button, const juce::MouseEvent& press) override;

    PMSimpleButton saveAsButton, saveButton, loadButton, exportButton;
    Delegate* delegate = nullptr;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (PMPanel)
};

//==============================================================================
// The header preset display the host shows permanently: the selected preset's title between a left
// and a right arrow. A click on the title opens the preset screen; the arrows step through presets.
class PMRevealButton : public juce::Component,
                       public PMSimpleButton::Delegate
{
public:
    // The look, supplied by the host.
    struct Settings
    {
        juce::Font font;
        float fontHeight = 16.0f;
        juce::Image backgroundImage;            // stretched over the display; may be null
        juce::Colour validTitleColour { 0xffffffff };
        juce::Colour invalidTitleColour { 0xffd3d3d3 };
        juce::Image prevNormalImage, prevPressedImage, prevDisabledImage;
        juce::Image nextNormalImage, nextPressedImage, nextDisabledImage;
        float arrowImageWidth = 32.0f, arrowImageHeight = 32.0f;
        bool hasArrows = true;
    };

    class Delegate
    {
    public:
        virtual ~Delegate() = default;
        virtual void revealButtonClicked() = 0;
        virtual void nextPresetButtonClicked() = 0;
        virtual void prevPresetButtonClicked() = 0;
        virtual bool canSelectNextPreset() = 0;
        virtual bool canSelectPrevPreset() = 0;
    };

    PMRevealButton (const Settings& settings, Delegate* delegate);

    void mouseDown (const juce::MouseEvent&) override;
    void mouseUp (const juce::MouseEvent&) override;
    void paint (juce::Graphics&) override;
    void resized() override;
    void buttonClick (PMSimpleButton* button) override;

    // Where the preset's title is written: between the arrows. A longer title ends in an
    // ellipsis there.
    juce::Rectangle<int> titleArea() const noexcept;

    Settings settings;
    bool pressed = false;
    Delegate* delegate = nullptr;
    PresetManagerModel::Preset preset;  // what is shown; only its valid flag and title are read
    PMSimpleButton prevButton, nextButton;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (PMRevealButton)
};

//==============================================================================
// The confirmation box: two lines of text, Delete and Cancel. It reports the answer with the two
// values it was shown with, then takes itself off its host.
class PMModalDialogue : public juce::Component,
                        public PMSimpleButton::Delegate
{
public:
    class Delegate
    {
    public:
        virtual ~Delegate() = default;
        // response: 1 Delete, 0 Cancel
        virtual void modalViewResponse (int dialogueId, int response, int category, int index) = 0;
    };

    PMModalDialogue();

    void paint (juce::Graphics&) override;
    void resized() override;
    void buttonClick (PMSimpleButton* button) override;

    int category = 0;
    int index = 0;
    int dialogueId = 0;
    juce::Label titleLabel, messageLabel;
    PMSimpleButton deleteButton, cancelButton;
    juce::Font font;
    juce::Component* host = nullptr;
    Delegate* delegate = nullptr;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (PMModalDialogue)
};
