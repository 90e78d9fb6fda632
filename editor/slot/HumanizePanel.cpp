/*
 * Implements the humanize popup. bind must come first: it records the panel id, delegate and page,
 * sets up one horizontal slider and one value label per row, and shows the delegate's current
 * amounts. open lays the dimming plate and then the card on the page, both brought to front, and
 * close takes them off again. The destructor calls close, so the page keeps no child of a
 * destroyed popup. A slider move reaches valueChanged, which passes the amount to the delegate and
 * then rereads it for the label.
 */
#include "slot/HumanizePanel.h"

#include "FontManager.h"
#include "ImageHelpers.h"
#include "LayoutTables.h"
#include "PaintColours.h"

// Drawn right-aligned beside each slider; index i names the slider whose parameter id is i.
const char* const HumanizeEditor::rowTitles[numRows] { "Time", "Velocity", "Gain", "Pitch", "Duration", "Smartness" };

namespace
{
    juce::Rectangle<int> toJuce (const Layout::Rect& r) { return { r.x, r.y, r.w, r.h }; }

    // Indices into shadowImages, edges first and then corners, matching the array's order.
    enum ShadowPiece { N, W, E, S, NW, NE, SW, SE };
}

HumanizeEditor::HumanizeEditor()
{
    plate.listener = this;
    shadowInset = (float) Layout::Humanize::shadowInset;

    shadowImages[N] = ZQGraphics::GetImage ("popupshadow_N");
    shadowImages[W] = ZQGraphics::GetImage ("popupshadow_W");
    shadowImages[S] = ZQGraphics::GetImage ("popupshadow_S");
    shadowImages[E] = ZQGraphics::GetImage ("popupshadow_E");
    shadowImages[NW] = ZQGraphics::GetImage ("popupshadow_NW");
    shadowImages[NE] = ZQGraphics::GetImage ("popupshadow_NE");
    shadowImages[SW] = ZQGraphics::GetImage ("popupshadow_SW");
    shadowImages[SE] = ZQGraphics::GetImage ("popupshadow_SE");

    // Labels stay blank until bind fills them.
    for (auto& label : valueLabels)
    {
        label.setName ({});
        label.setText ({}, juce::dontSendNotification);
    }
}

HumanizeEditor::~HumanizeEditor()
{
    // The page outlives the slot panels: leave it without our plate and card.
    close();
}

void HumanizeEditor::bind (int newPanelId, Delegate* newDelegate, juce::Component* page)
{
    panelId = newPanelId;
    delegate = newDelegate;
    editorView = page;

    for (int i = 0; i < numRows; ++i)
    {
        // Each slider's parameter id is its row, which valueChanged uses to pick the amount.
        auto& slider = sliders[(size_t) i];
        slider.setParamId (i);
        slider.setCallback (this);
        slider.horizontal = true;
        slider.handleImage = ZQGraphics::GetImage ("fader_handle_horizontal_dark");
        slider.handleWidth = (float) Layout::Humanize::handle.w;
        slider.handleHeight = (float) Layout::Humanize::handle.h;
        slider.centreLine = true;
        // Without a delegate every slider starts at 0.
        slider.setValue (delegate != nullptr ? delegate->getHumanizeValue (i) : 0.0f);
        addAndMakeVisible (slider);

        auto& label = valueLabels[(size_t) i];
        label.setFont (ZQWidgets::mainFontAt (14.0f));
        label.setJustificationType (juce::Justification::centredLeft);
        label.setColour (juce::Label::textColourId, juce::Colour (PaintColours::humanizeValueInk));
        label.setText ({}, juce::dontSendNotification);
        addAndMakeVisible (label);

        updateTxtValue (i);
    }

    // Laid out here because bind adds the children after any earlier resize.
    resized();
}

void HumanizeEditor::open()
{
    // Before bind there is no page, so open does nothing.
    if (editorView == nullptr)
        return;

    // The delegate's rectangle is rounded to whole pixels and passed through keptInside with the
    // page bounds; without a delegate the empty rectangle is used.
    const auto r = delegate != nullptr ? delegate->getPanelBounds (panelId) : juce::Rectangle<float>();
    setBounds (ZQWidgets::keptInside ({ juce::roundToInt (r.getX()), juce::roundToInt (r.getY()),
                                        juce::roundToInt (r.getWidth()), juce::roundToInt (r.getHeight()) },
                                      editorView->getLocalBounds()));

    // The plate covers the whole page and goes on first. The card then comes to front above it, so
    // presses outside the card land on the plate.
    plate.setBounds (0, 0, editorView->getWidth(), editorView->getHeight());
    plate.setVisible (true);
    editorView->addAndMakeVisible (plate);
    plate.toFront (false);

    setVisible (true);
    editorView->addAndMakeVisible (this);
    toFront (false);
    // Marks the opening, so the rest of the double-click that opened the popup does not count as a
    // press outside.
    openingClick.popupOpened();
    plate.takeKeys();
}

bool HumanizeEditor::isOpen() const noexcept
{
    // Open means the card is a child of the page; the plate is not checked.
    return editorView != nullptr && getParentComponent() == editorView;
}

void HumanizeEditor::close()
{
    if (editorView == nullptr)
        return;

    // Each piece is removed only if it is on the page, so close on a closed popup does nothing.
    if (getParentComponent() == editorView)
        editorView->removeChildComponent (this);

    if (plate.getParentComponent() == editorView)
        editorView->removeChildComponent (&plate);
}

void HumanizeEditor::backgroundPlateClick()
{
    close();
}

bool HumanizeEditor::backgroundPlateAcceptsPress (const juce::MouseEvent& press)
{
    return openingClick.acceptsPress (press);
}

void HumanizeEditor::valueChanged (EComponent*, int paramId, float value)
{
    // Ids outside 0..5 are ignored.
    if (! juce::isPositiveAndBelow (paramId, numRows))
        return;

    if (delegate != nullptr)
        delegate->panelItemChanged (panelId, paramId, value);

    // The label rereads the amount from the delegate instead of using value, so it shows what the
    // delegate stored.
    updateTxtValue (paramId);
}

void HumanizeEditor::updateTxtValue (int index)
{
    if (! juce::isPositiveAndBelow (index, numRows))
        return;

    const float amount = delegate != nullptr ? delegate->getHumanizeValue (index) : 0.0f;
    // One decimal after scaling: 0.8 shows as 80.0%.
    valueLabels[(size_t) index].setText (juce::String (amount * 100.0f, 1) + "%", juce::dontSendNotification);
}

void HumanizeEditor::resized()
{
    for (int i = 0; i < numRows; ++i)
    {
        sliders[(size_t) i].setBounds (toJuce (Layout::Humanize::slider (i)));
        valueLabels[(size_t) i].setBounds (toJuce (Layout::Humanize::value (i)));
    }
}

void HumanizeEditor::paint (juce::Graphics& g)
{
    // The shadow is eight pieces around the edge: cell-sized corners inset by s, with edges
    // stretched between them. With w 300, s 10 and cell 20, the N edge starts at 30 and is 300 -
    // 40 - 20 = 240 wide, ending at 270, where NE begins.
    const float w = (float) getWidth();
    const float h = (float) getHeight();
    const float s = shadowInset;
    const float cell = (float) Layout::Humanize::shadowCell;

    auto piece = [&g, this] (int index, float x, float y, float pw, float ph)
    {
        const auto& img = shadowImages[(size_t) index];
        // Missing images are skipped, and so are edges of zero or negative length, which occur
        // when the popup is smaller than two cells plus two insets.
        if (img.isValid() && pw > 0.0f && ph > 0.0f)
            g.drawImage (img, { x, y, pw, ph });
    };

    piece (NW, s, s, cell, cell);
    piece (N, s + cell, s, w - 2.0f * cell - 2.0f * s, cell);
    piece (NE, w - cell - s, s, cell, cell);
    piece (E, w - cell - s, s + cell, cell, h - 2.0f * cell - 2.0f * s);
    piece (SE, w - cell - s, h - cell - s, cell, cell);
    piece (S, s + cell, h - cell - s, w - 2.0f * cell - 2.0f * s, cell);
    piece (SW, s, h - cell - s, cell, cell);
    piece (W, s, s + cell, cell, h - 2.0f * cell - 2.0f * s);

    g.setColour (juce::Colour (PaintColours::paper));
    // The paper card sits 10 pixels inside the shadow inset on every side.
    const auto card = juce::Rectangle<int> ((int) (s + 10.0f), (int) (s + 10.0f),
                                            (int) (w - 20.0f - 2.0f * s), (int) (h - 20.0f - 2.0f * s));
    g.fillRoundedRectangle (card.toFloat(), Layout::Humanize::cardCornerRadius);

    g.setColour (juce::Colour (PaintColours::humanizeTitleInk));
    for (int i = 0; i < numRows; ++i)
        g.drawText (rowTitles[i], toJuce (Layout::Humanize::title (i)), juce::Justification::centredRight, true);
}
