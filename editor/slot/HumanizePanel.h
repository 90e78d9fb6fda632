// The popup in which the six humanize amounts of one slot are set (Time, Velocity, Gain, Pitch,
// Duration, Smartness, each 0 to 1, shown as a percentage): a paper card with a soft shadow, laid
// over the slot page on a plate that dims the page and closes the popup on a press outside the card
// or on Escape.
// The amounts are not host parameters; the popup reads and writes them only through its delegate,
// so it knows nothing of sequencers. Message thread only.
#pragma once

#include "widgets/Buttons.h"
#include "widgets/ImageFader.h"

#include <array>

class HumanizeEditor : public juce::Component,
                       public BackgroundPlate::Listener,
                       public ZQUICallback
{
public:
    class Delegate
    {
    public:
        virtual ~Delegate() = default;
        // Amount `index` (0..5) now has `value` (0..1).
        virtual void panelItemChanged (int panelId, int index, float value) = 0;
        // Where the popup goes, in the coordinates of the page it opens over.
        virtual juce::Rectangle<float> getPanelBounds (int panelId) = 0;
        virtual void panelItemBeginGesture (int panelId, int index) = 0;
        virtual void panelItemEndGesture (int panelId, int index) = 0;
        // The current amount `index` (0..5); 0 for any other index.
        virtual float getHumanizeValue (int index) = 0;
    };

    static constexpr int numRows = 6;
    static const char* const rowTitles[numRows];

    HumanizeEditor();
    ~HumanizeEditor() override;

    // Once, by the slot panel's set-up: binds the popup to its owner and to the page it opens over,
    // and shows the owner's current amounts.
    void bind (int newPanelId, Delegate* newDelegate, juce::Component* page);

    // Lays the plate over the whole page and the card at the delegate's rectangle, both on top.
    void open();
    bool isOpen() const noexcept;
    // Takes card and plate off the page, where they are.
    void close();

    // Shows amount `index` as text ("80.0%"); an index outside the rows does nothing.
    void updateTxtValue (int index);

    // A press on the plate, outside the card: the popup closes.
    void backgroundPlateClick() override;
    bool backgroundPlateAcceptsPress (const juce::MouseEvent& press) override;

    // A slider moved (its parameter id is its row).
    void valueChanged (EComponent* control, int paramId, float value) override;

    void paint (juce::Graphics& g) override;
    void resized() override;

    BackgroundPlate plate;
    int panelId = 0;
    Delegate* delegate = nullptr;
    juce::Component* editorView = nullptr;
    float shadowInset = 10.0f;
    std::array<juce::Image, 8> shadowImages; // N, W, E, S, NW, NE, SW, SE
    std::array<ZQSlider, numRows> sliders;
    std::array<juce::Label, numRows> valueLabels;

private:
    // The rest of a double-click on the humanize button lands on the plate: the popup stays open.
    OpeningClick openingClick;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (HumanizeEditor)
};
