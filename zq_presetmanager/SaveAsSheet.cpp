#include "SaveAsSheet.h"

#include "PMResources.h"

PMTextInput::PMTextInput()
    : juce::TextEditor ({}, 0)
{
}

PMSaveAs::PMSaveAs()
    : captionImage (PMResources::image ("pmCaptionPresetName"))
{
    cancelButton.setImages (PMResources::image ("pmCancelNormal"), PMResources::image ("pmCancelPressed"),
                            PMResources::image ("pmCancelNormal"), 48.0f, 24.0f);
    saveButton.setImages (PMResources::image ("pmSheetSaveNormal"), PMResources::image ("pmSheetSavePressed"),
                          PMResources::image ("pmSheetSaveDisabled"), 56.0f, 24.0f);
    overwriteButton.setImages (PMResources::image ("pmOverwriteNormal"), PMResources::image ("pmOverwritePressed"),
                               PMResources::image ("pmOverwriteNormal"), 56.0f, 24.0f);
    cancelButton.text = "Cancel";
    saveButton.text = "Save";
    overwriteButton.text = "Overwrite";

    for (auto* b : { &cancelButton, &saveButton, &overwriteButton })
    {
        b->delegate = this;
        addAndMakeVisible (b);
    }

    // In the panel's free corner left of the buttons, two lines at most; a long title ends in an
    // ellipsis.
    replacesLabel.setFont (PMResources::regularFont (11.0f));
    replacesLabel.setColour (juce::Label::textColourId, juce::Colour (0xffdcdcdc));
    replacesLabel.setJustificationType (juce::Justification::centredLeft);
    replacesLabel.setBorderSize ({});
    replacesLabel.setMinimumHorizontalScale (1.0f);
    replacesLabel.setInterceptsMouseClicks (false, false);
    addChildComponent (replacesLabel);

    // Opening the sheet leaves the keyboard focus where it was: the field takes it when clicked. The
    // framework otherwise hands it to the first field it finds whenever the window gets the system
    // focus back (under some window managers, right after the click on Save as...).
    setFocusContainerType (juce::Component::FocusContainerType::keyboardFocusContainer);

    validateTextAndSetStates();
}

PMSaveAs::~PMSaveAs()
{
    if (field != nullptr)
        field->removeListener (this);
}

PMTextInput& PMSaveAs::textInput()
{
    if (field == nullptr)
    {
        field = std::make_unique<PMTextInput>();
        field->setColour (juce::TextEditor::backgroundColourId, juce::Colour (0x00000000));
        field->setColour (juce::TextEditor::textColourId, juce::Colour (0xff3d3d3d));
        field->setColour (juce::TextEditor::outlineColourId, juce::Colour (0x00000000));
        field->setColour (juce::TextEditor::shadowColourId, juce::Colour (0x00000000));
        field->setColour (juce::TextEditor::focusedOutlineColourId, juce::Colour (0x00000000));
        field->setColour (juce::TextEditor::highlightColourId, juce::Colour (0xff3d3d3d));
        field->setColour (juce::TextEditor::highlightedTextColourId, juce::Colour (0xffeeeeee));
        field->setColour (juce::CaretComponent::caretColourId, juce::Colour (0xff3d3d3d));
        field->setFont (PMResources::regularFont (18.0f));
        field->addListener (this);
        field->setBounds (fieldBounds());
        addAndMakeVisible (*field);
    }

    return *field;
}

void PMSaveAs::parentHierarchyChanged()
{
    // Closing the sheet takes it off the preset screen. The field may be the one whose listener
    // call closed it: the framework checks for its deletion after every listener call.
    if (getParentComponent() == nullptr && field != nullptr)
    {
        field->removeListener (this);
        field.reset();
    }
}

juce::String PMSaveAs::currentText() const
{
    return field != nullptr ? field->getText() : juce::String();
}

void PMSaveAs::setState (std::unique_ptr<juce::MemoryBlock> newState, uint32_t generation, int targetCategory)
{
    state = std::move (newState);
    stateGeneration = generation;
    category = targetCategory;
}

void PMSaveAs::releaseState()
{
    state.reset();
}

void PMSaveAs::validateTextAndSetStates()
{
    const auto text = currentText();
    const bool wasEnabled = saveButton.enabled;
    juce::String replaced;

    // Titles the catalogue would refuse as file names look like titles that are too short: Save
    // stays grey, so a save can never fail on the title.
    if (text.length() < 2 || delegate == nullptr || ! delegate->isTitleAcceptable (text))
    {
        saveButton.setVisible (true);
        overwriteButton.setVisible (false);
        saveButton.enabled = false;
    }
    else if (replaced = delegate->existingTitle (category, text); replaced.isNotEmpty())
    {
        overwriteButton.setVisible (true);
        saveButton.setVisible (false);
        saveButton.enabled = false;
    }
    else
    {
        overwriteButton.setVisible (false);
        saveButton.setVisible (true);
        saveButton.enabled = true;
    }

    // Titles that differ only in letter case are one file on some volumes and two on others: say
    // which preset Overwrite replaces.
    replacesLabel.setText (replaced.isNotEmpty() ? "Replaces \"" + replaced + "\"" : juce::String(), juce::dontSendNotification);
    replacesLabel.setVisible (replaced.isNotEmpty());

    if (saveButton.enabled != wasEnabled)
        saveButton.repaint();
}

void PMSaveAs::paint (juce::Graphics& g)
{
    const double w = getWidth(), h = getHeight();
    const auto x0 = (float) (w * 0.5 - 100.0);
    const auto y0 = (float) (h * 0.5 - 9.6);

    g.fillAll (juce::Colour (0xaa000000));
    g.setColour (juce::Colour (0xff333333));
    g.fillRoundedRectangle (x0 - 7.0f, (float) (h * 0.5 - 28.0), 214.0f, 78.0f, 4.0f);
    g.setColour (juce::Colour (0xffeeeeee));
    g.fillRoundedRectangle (x0, y0, 200.0f, 24.0f, 4.0f);

    if (captionImage.isValid())
        g.drawImage (captionImage, { x0, y0 - 11.0f, 53.0f, 7.0f }, juce::RectanglePlacement::stretchToFit);
}

juce::Rectangle<int> PMSaveAs::fieldBounds() const
{
    const auto x0 = (float) (getWidth() * 0.5 - 100.0);
    const auto y0 = (float) (getHeight() * 0.5 - 9.6);
    return { juce::roundToInt (x0), juce::roundToInt (y0), 200, 24 };
}

void PMSaveAs::resized()
{
    const auto x0 = (float) (getWidth() * 0.5 - 100.0);
    const auto y0 = (float) (getHeight() * 0.5 - 9.6);

    if (field != nullptr)
        field->setBounds (fieldBounds());
    const int buttonsY = (int) (y0 + 24.0f + 5.0f);
    saveButton.setBounds ((int) (x0 + 200.0f - 56.0f), buttonsY, 56, 24);
    overwriteButton.setBounds ((int) (x0 + 200.0f - 56.0f), buttonsY, 56, 24);
    cancelButton.setBounds ((int) (x0 + 200.0f - 48.0f - 56.0f - 8.0f), buttonsY, 48, 24);
    replacesLabel.setBounds ((int) x0, buttonsY, 80, 24);
}

void PMSaveAs::textEditorTextChanged (juce::TextEditor&)
{
    validateTextAndSetStates();
}

void PMSaveAs::textEditorReturnKeyPressed (juce::TextEditor&)
{
    // Return saves a new title only; overwriting takes a click.
    if (saveButton.isVisible() && saveButton.enabled)
        buttonClick (&saveButton);
}

void PMSaveAs::textEditorEscapeKeyPressed (juce::TextEditor&)
{
    buttonClick (&cancelButton);
}

void PMSaveAs::buttonClick (PMSimpleButton* button)
{
    if (button == &saveButton || button == &overwriteButton)
    {
        // The field's key notifications arrive asynchronously: a Return that lands after the sheet
        // was closed finds no block and saves nothing.
        if (state == nullptr)
            return;

        auto block = std::move (state);
        const bool replace = button == &overwriteButton;

        if (delegate != nullptr && ! delegate->saveAsSaveFile (category, currentText(), block.get(), stateGeneration, replace)
            && state == nullptr)
        {
            state = std::move (block);
            validateTextAndSetStates();
        }
    }
    else if (button == &cancelButton)
    {
        state.reset();

        if (delegate != nullptr)
            delegate->saveAsCanceled();
    }
}
