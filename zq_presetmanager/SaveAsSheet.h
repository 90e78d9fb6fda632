// The sheet the preset screen lays over itself for Save as...: a title field with Cancel and Save,
// where Save turns into Overwrite while the title names an existing preset of the target category.
// It owns the state block it was handed until the save, the cancel or its own end.
#pragma once

#include "PresetWidgets.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>

// The title field.
class PMTextInput : public juce::TextEditor
{
public:
    PMTextInput();

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (PMTextInput)
};

class PMSaveAs : public juce::Component,
                 public PMSimpleButton::Delegate,
                 public juce::TextEditor::Listener
{
public:
    class Delegate
    {
    public:
        virtual ~Delegate() = default;
        // The title of the preset that saving under this title would replace, empty when none
        // (Overwrite is offered, naming it, when there is one).
        virtual juce::String existingTitle (int category, juce::String title) = 0;
        // Whether a preset may be saved under this title at all (the catalogue's rule for file names).
        virtual bool isTitleAcceptable (juce::String title) = 0;
        virtual void saveAsCanceled() = 0;
        // Save (replaceExisting false: only as a new preset) or Overwrite, of the state handed to
        // the sheet with its generation (see setState). The block stays the sheet's. True when the
        // sheet is done (saved, or failed and reported): the block is freed after this returns.
        // False when the title turned out to exist after all: the sheet keeps its block and checks
        // the title again, so it offers Overwrite.
        virtual bool saveAsSaveFile (int category, juce::String title, juce::MemoryBlock* state, uint32_t stateGeneration,
                                     bool replaceExisting) = 0;
    };

    PMSaveAs();
    ~PMSaveAs() override;

    // The title field, made when first asked for and dropped when the sheet leaves the screen: a
    // text field makes the framework poll the pointer position ten times a second for as long as
    // it exists (on X11 each poll is a round trip to the server), which a closed sheet must not cost.
    PMTextInput& textInput();
    bool hasTextInput() const noexcept { return field != nullptr; }

    // Hands over the state to save (a block still held is freed), the plug-in's state generation
    // it was taken at (passed back with it on Save) and the target category.
    void setState (std::unique_ptr<juce::MemoryBlock> newState, uint32_t generation, int targetCategory);
    // Frees the held block, if any.
    void releaseState();

    // Shows Save (enabled only for a title that is long enough and acceptable) or Overwrite, with
    // the title of the preset it replaces beside it.
    void validateTextAndSetStates();

    void paint (juce::Graphics&) override;
    void resized() override;
    void parentHierarchyChanged() override;

    void textEditorTextChanged (juce::TextEditor&) override;
    void textEditorReturnKeyPressed (juce::TextEditor&) override;
    void textEditorEscapeKeyPressed (juce::TextEditor&) override;
    void buttonClick (PMSimpleButton* button) override;

    juce::Image captionImage;
    Delegate* delegate = nullptr;
    std::unique_ptr<juce::MemoryBlock> state;
    uint32_t stateGeneration = 0;
    PMSimpleButton cancelButton, saveButton, overwriteButton;
    juce::Label replacesLabel;   // which preset Overwrite replaces, shown with it
    int category = -1;

private:
    juce::Rectangle<int> fieldBounds() const;
    juce::String currentText() const;

    std::unique_ptr<PMTextInput> field;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (PMSaveAs)
};
