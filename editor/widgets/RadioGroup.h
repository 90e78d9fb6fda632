// The kit's exclusive choice, a row of picture buttons of which one is selected, and the picture
// tooltip its owners show over the hovered button.
#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <array>

struct RadioButtonDelegate
{
    virtual ~RadioButtonDelegate() = default;
    virtual void radioButtonClick (int index) = 0;
    virtual void radioButtonMouseOver (int index) = 0;
    virtual void radioButtonMouseOut (int index) = 0;
};

class ZQRadioButtons : public juce::Component,
                       public RadioButtonDelegate
{
public:
    struct Delegate
    {
        virtual ~Delegate() = default;
        virtual void radioButtonIndexChange (ZQRadioButtons* group, int index) = 0;
        virtual void radioButtonMouseOver (ZQRadioButtons* group, int index, float x) = 0;
        virtual void radioButtonMouseOut (ZQRadioButtons* group, int index) = 0;
    };

    class RadioButton : public juce::Component
    {
    public:
        void mouseEnter (const juce::MouseEvent& e) override;
        void mouseExit (const juce::MouseEvent& e) override;
        void mouseDown (const juce::MouseEvent& e) override;
        void mouseUp (const juce::MouseEvent& e) override;
        void paint (juce::Graphics& g) override;

        juce::Image defaultImage;
        juce::Image selectedImage;
        juce::Image hoverImage;
        int index = 0;
        bool selected = false;
        bool hovered = false;
        RadioButtonDelegate* group = nullptr;
        bool pressed = false;
        float width = 0.0f, height = 0.0f, extraHeight = 0.0f;
    };

    static constexpr int maxButtons = 10;

    ZQRadioButtons() = default;

    // Adds the next button (a group holds at most ten: an eleventh is ignored). It shows no selection
    // until setSelectedIndex.
    void addRadioButton (const char* defaultImage, const char* selectedImage, const char* hoverImage,
                         float width, float height, float extraHeight);

    // Shows a selection without a report: an index above the last button selects the last, a negative
    // one selects none; selectedIndex keeps what was passed.
    void setSelectedIndex (int index);

    float getNaturalWidth() const;
    float getNaturalHeight() const;

    void resized() override;

    virtual void radioButtonMouseOver (int index) override;
    virtual void radioButtonMouseOut (int index) override;
    virtual void radioButtonClick (int index) override;

    Delegate* delegate = nullptr;
    int selectedIndex = 0;
    std::array<RadioButton, maxButtons> buttons;
    int numButtons = 0;
};

// A picture shown over a hovered button; the owner fills `images` and `numImages`, sets
// `currentIndex`, places and shows it.
class RBToolTip : public juce::Component
{
public:
    static constexpr int maxImages = 10;

    RBToolTip() = default;

    void paint (juce::Graphics& g) override;

    // The sync groups' hover rule, shared by their owners (the tooltip is a sibling of the group):
    // shows picture `index` (0 none, 1 beat, 2 timeline: 58, 68 or 87 wide, 28 high) above the
    // hovered button whose centre is x in the group's coordinates. Other indices hide the tooltip.
    void showOver (const juce::Component& group, int index, float x);

    std::array<juce::Image, maxImages> images;
    int numImages = 0;
    int currentIndex = 0;
};
