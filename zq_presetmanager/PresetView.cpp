#include "PresetView.h"

#include "PMResources.h"
#include "Platform.h"

namespace
{
    // Layout expressions with a factor are computed in double precision, stored as single
    // precision and truncated to whole pixels.
    int px (double value) { return (int) (float) value; }
}

//==============================================================================
void PresetManagerView::Background::mouseDown (const juce::MouseEvent& e)
{
    if (delegate != nullptr && delegate->plateAcceptsPress (e))
        delegate->dismiss();
}

void PresetManagerView::Background::paint (juce::Graphics& g)
{
    g.fillAll (juce::Colour (0x99000000));
}

//==============================================================================
PresetManagerView::PresetManagerView (PresetManagerModel* m, juce::Component* host, Delegate* d,
                                      const PMRevealButton::Settings& settings)
    : delegate (d),
      revealButton (settings, this),
      background (this),
      categoryList (this, 0),
      presetList (this, 1)
{
    dialogue.host = this;
    dialogue.delegate = this;
    saveAsSheet.delegate = this;

    panel.saveAsButton.setImages (PMResources::image ("pmSaveAsNormal"), PMResources::image ("pmSaveAsPressed"),
                                  PMResources::image ("pmSaveAsNormal"), 72.0f, 24.0f);
    panel.saveButton.setImages (PMResources::image ("pmSaveNormal"), PMResources::image ("pmSavePressed"),
                                PMResources::image ("pmSaveDisabled"), 53.0f, 24.0f);
    panel.loadButton.setImages (PMResources::image ("pmLoadNormal"), PMResources::image ("pmLoadPressed"),
                                PMResources::image ("pmLoadNormal"), 60.0f, 24.0f);
    panel.exportButton.setImages (PMResources::image ("pmExportNormal"), PMResources::image ("pmExportPressed"),
                                  PMResources::image ("pmExportNormal"), 68.0f, 24.0f);
    panel.saveAsButton.text = "Save as...";
    panel.saveButton.text = "Save";
    panel.loadButton.text = "Load...";
    panel.exportButton.text = "Export...";
    panel.delegate = this;

    model = m;
    hostComponent = host;

    const auto selection = model != nullptr ? model->getSelectedPreset() : PresetManagerModel::Preset();

    if (model != nullptr)
    {
        const auto categories = model->getCategories();

        for (int i = 0; i < categories.size(); ++i)
            categoryList.addItem (categories[i].title, categories[i].index, false, i == selection.categoryIndex);
    }

    presetScroller.init (&presetList);
    categoryScroller.init (&categoryList);
    addAndMakeVisible (categoryScroller);
    addAndMakeVisible (presetScroller);

    pmCaptionCategory = PMResources::image ("pmCaptionCategory");
    pmCaptionPreset = PMResources::image ("pmCaptionPreset");
    pmFrameTop = PMResources::image ("pmFrameTop");
    pmFrameLeft = PMResources::image ("pmFrameLeft");
    pmFrameRight = PMResources::image ("pmFrameRight");
    pmFrameBottom = PMResources::image ("pmFrameBottom");
    pmFrameTopLeft = PMResources::image ("pmFrameTopLeft");
    pmFrameTopRight = PMResources::image ("pmFrameTopRight");
    pmFrameBottomLeft = PMResources::image ("pmFrameBottomLeft");
    pmFrameBottomRight = PMResources::image ("pmFrameBottomRight");
    pmFrameCentre = PMResources::image ("pmFrameCentre");

    selectedCategory = -1;

    if (selection.valid)
    {
        selectedCategory = selection.categoryIndex;
        updateCategory (selectedCategory);
    }

    newPresetWasSet (selection);
    addAndMakeVisible (panel);

    // The view stays invisible and without a parent until the screen is opened.
    setVisible (false);

    if (hostComponent != nullptr)
        hostComponent->addComponentListener (this);
}

PresetManagerView::~PresetManagerView()
{
    if (hostComponent != nullptr)
        hostComponent->removeComponentListener (this);

    // Destroying the members takes the plate and the sheet's block with them; the component base
    // then takes the view off the host.
}

//==============================================================================
void PresetManagerView::paint (juce::Graphics& g)
{
    const float w = (float) getWidth(), h = (float) getHeight();

    auto draw = [&g] (const juce::Image& img, float x, float y, float iw, float ih)
    {
        if (img.isValid())
            g.drawImage (img, { x, y, iw, ih }, juce::RectanglePlacement::stretchToFit);
    };

    draw (pmFrameTopLeft, 0.0f, 0.0f, 16.0f, 16.0f);
    draw (pmFrameTop, 16.0f, 0.0f, w - 32.0f, 16.0f);
    draw (pmFrameTopRight, w - 16.0f, 0.0f, 16.0f, 16.0f);
    draw (pmFrameRight, w - 16.0f, 16.0f, 16.0f, h - 32.0f);
    draw (pmFrameBottomRight, w - 16.0f, h - 16.0f, 16.0f, 16.0f);
    draw (pmFrameBottom, 16.0f, h - 16.0f, w - 32.0f, 16.0f);
    draw (pmFrameBottomLeft, 0.0f, h - 16.0f, 16.0f, 16.0f);
    draw (pmFrameLeft, 0.0f, 16.0f, 16.0f, h - 32.0f);
    draw (pmFrameCentre, 16.0f, 16.0f, w - 32.0f, h - 32.0f);

    // The header strip behind the panel: rounded at the top only.
    juce::Path strip;
    const float radius = juce::jmin (2.0f, (w - 24.0f) / 2.0f);
    strip.addRoundedRectangle (12.0f, 12.0f, w - 24.0f, 40.0f, radius, radius, true, true, false, false);
    g.setColour (juce::Colour (0xff141414));
    g.fillPath (strip);

    const auto presetX = (float) ((w - 32.0) * 0.4 + 36.0);
    draw (pmCaptionCategory, 19.0f, 60.0f, 41.0f, 7.0f);
    draw (pmCaptionPreset, presetX, 60.0f, 30.0f, 7.0f);

    g.setColour (juce::Colour (0xff2b2b2b));
    g.fillRoundedRectangle (19.0f, 70.0f, (float) ((w - 32.0) * 0.4 + 10.0), h - 91.0f, 2.0f);
    g.fillRoundedRectangle (presetX, 70.0f, (float) ((w - 32.0) * 0.6 - 24.0), h - 91.0f, 2.0f);
}

void PresetManagerView::resized()
{
    const double w = getWidth(), h = getHeight();

    if (hostComponent != nullptr)
        background.setBounds (hostComponent->getLocalBounds());

    panel.setBounds (23, 20, px (w - 45.0), 24);
    categoryScroller.setBounds (19, 71, px ((w - 32.0) * 0.4 + 8.0), px (h - 91.0));
    presetScroller.setBounds (px ((w - 32.0) * 0.4 + 36.0), 71, px ((w - 32.0) * 0.6 - 26.0), px (h - 91.0));
    saveAsSheet.setBounds (13, 13, px (w - 26.0), px (h - 26.0));
    dialogue.setBounds (13, 13, px (w - 26.0), px (h - 26.0));
}

void PresetManagerView::componentMovedOrResized (juce::Component& c, bool, bool wasResized)
{
    // The plate covers the whole host whatever happens to the host's size.
    if (&c == hostComponent && wasResized)
        background.setBounds (hostComponent->getLocalBounds());
}

//==============================================================================
void PresetManagerView::updateCategory (int c)
{
    const bool categoryChanged = c != selectedCategory;

    if (categoryChanged)
    {
        categoryList.setSelectedIndex (c);
        selectedCategory = c;
        categoryScroller.fitList();
        categoryScroller.setViewPosition (0, 0);
    }

    if (model != nullptr)
        shownGeneration = model->getGeneration();

    const auto category = model != nullptr ? model->getCategory (c) : PresetManagerModel::Category();
    presetList.removeAllItems();

    const auto selection = model != nullptr ? model->getSelectedPreset() : PresetManagerModel::Preset();

    for (const auto& p : category.presets)
        presetList.addItem (p.title, p.presetIndex, p.isUser,
                            selection.valid && selection.categoryIndex == c && selection.presetIndex == p.presetIndex);

    newPresetWasSet (selection);

    const int previousY = presetScroller.getViewPositionY();
    presetScroller.fitList();
    presetScroller.setViewPosition (0, categoryChanged ? 0 : previousY);
    presetList.resized();
}

void PresetManagerView::newPresetWasSet (PresetManagerModel::Preset p)
{
    revealButton.preset = p;

    const bool canPrev = canSelectPrevPreset();
    const bool canNext = canSelectNextPreset();

    if (revealButton.prevButton.enabled != canPrev)
    {
        revealButton.prevButton.enabled = canPrev;
        revealButton.prevButton.repaint();
    }

    if (revealButton.nextButton.enabled != canNext)
    {
        revealButton.nextButton.enabled = canNext;
        revealButton.nextButton.repaint();
    }

    revealButton.repaint();

    const bool canSave = p.valid && p.isUser;

    if (panel.saveButton.enabled != canSave)
    {
        panel.saveButton.enabled = canSave;
        panel.saveButton.repaint();
    }
}

void PresetManagerView::showSelectionInPresetList()
{
    const auto selection = model != nullptr ? model->getSelectedPreset() : PresetManagerModel::Preset();
    presetList.setSelectedIndex (selection.valid && selection.categoryIndex == selectedCategory ? selection.presetIndex : -1);
}

//==============================================================================
// Other instances, exports and the user's file manager change the user folder without telling us;
// there is no folder watching, so the screen looks again whenever a decision depends on it. The
// columns are rebuilt from the new listing at once: a row must always load and delete the preset
// whose title it shows.
void PresetManagerView::rescanUserCategories()
{
    if (model == nullptr)
        return;

    for (int i = 0; i < model->getNumCategories(); ++i)
        if (model->getCategory (i).isUser)
            model->reloadCategory (i);

    updateCategory (selectedCategory);
}

// A rescan the column was not rebuilt from would let a row act on another preset than it shows:
// rebuild instead of acting.
bool PresetManagerView::showsStaleListing()
{
    if (model == nullptr || model->getGeneration() == shownGeneration)
        return false;

    updateCategory (selectedCategory);
    return true;
}

void PresetManagerView::revealButtonClicked()
{
    if (hostComponent == nullptr)
        return;

    rescanUserCategories();

    background.setBounds (hostComponent->getLocalBounds());

    if (background.getParentComponent() != hostComponent)
        hostComponent->addAndMakeVisible (background);

    setVisible (true);

    if (getParentComponent() != hostComponent)
        hostComponent->addAndMakeVisible (this);

    openingClick.popupOpened();
}

void PresetManagerView::dismiss()
{
    saveAsSheet.releaseState();
    removeChildComponent (&saveAsSheet);
    removeChildComponent (&dialogue);

    if (auto* parent = getParentComponent())
        parent->removeChildComponent (this);

    if (auto* parent = background.getParentComponent())
        parent->removeChildComponent (&background);
}

bool PresetManagerView::plateAcceptsPress (const juce::MouseEvent& press)
{
    return openingClick.acceptsPress (press);
}

bool PresetManagerView::listAcceptsPress (int, const juce::MouseEvent& press)
{
    return openingClick.acceptsPress (press);
}

bool PresetManagerView::panelAcceptsPress (const juce::MouseEvent& press)
{
    return openingClick.acceptsPress (press);
}

// The arrows step to the nearest listed preset, over empty categories, and enable themselves by the
// same search. Only a load the plug-in accepted moves the selection (the delegate does both).
void PresetManagerView::stepTo (int direction)
{
    int category = 0, index = 0;

    if (model == nullptr || delegate == nullptr || ! model->findNeighbourPreset (direction, category, index))
        return;

    if (! delegate->userSelectedPreset (category, index))
        return;

    if (category != selectedCategory)
    {
        updateCategory (category);
    }
    else
    {
        showSelectionInPresetList();
        newPresetWasSet (model->getSelectedPreset());
    }
}

void PresetManagerView::nextPresetButtonClicked()  { stepTo (1); }
void PresetManagerView::prevPresetButtonClicked()  { stepTo (-1); }

bool PresetManagerView::canSelectNextPreset()
{
    int c = 0, i = 0;
    return model != nullptr && model->findNeighbourPreset (1, c, i);
}

bool PresetManagerView::canSelectPrevPreset()
{
    int c = 0, i = 0;
    return model != nullptr && model->findNeighbourPreset (-1, c, i);
}

//==============================================================================
void PresetManagerView::userSelectedListItem (int listId, int index)
{
    if (listId == 0)
    {
        // The category column stays where it is; the preset column starts at its top when the
        // category changed.
        const int y = categoryScroller.getViewPositionY();
        updateCategory (index);
        categoryScroller.setViewPosition (0, y);
        return;
    }

    if (model == nullptr || delegate == nullptr || showsStaleListing())
        return;

    if (delegate->userSelectedPreset (selectedCategory, index))
        newPresetWasSet (model->getSelectedPreset());

    // Refused or not, the highlight shows the selection (the row highlighted itself on the tap).
    showSelectionInPresetList();
}

void PresetManagerView::userRemovedListItem (int listId, int index)
{
    if (listId != 1 || showsStaleListing())
        return;

    juce::String title;

    if (model != nullptr)
    {
        const auto category = model->getCategory (selectedCategory);

        if (juce::isPositiveAndBelow (index, category.presets.size()))
            title = category.presets.getReference (index).title;
    }

    dialogue.category = selectedCategory;
    dialogue.index = index;
    dialogue.titleLabel.setText ("Delete preset?", juce::dontSendNotification);
    dialogue.messageLabel.setText (title, juce::dontSendNotification);

    if (dialogue.getParentComponent() == this)
        dialogue.toFront (false);
    else
        addAndMakeVisible (dialogue);
}

void PresetManagerView::modalViewResponse (int, int response, int category, int index)
{
    if (response == 1 && delegate != nullptr && ! showsStaleListing())
        delegate->removePreset (category, index);
}

//==============================================================================
void PresetManagerView::panelSaveClicked()
{
    if (model == nullptr || delegate == nullptr)
        return;

    using SaveResult = PresetManagerModel::SaveResult;
    PresetManagerModel::Preset selection;
    std::unique_ptr<juce::MemoryBlock> state;
    uint32_t generation = 0;

    {
        // The selection and the state it is saved with, from one moment: a host restore in between
        // would write its state into the file of the preset selected before it.
        const auto hold = delegate->holdState();
        selection = model->getSelectedPreset();

        if (! selection.valid || ! selection.isUser)
            return;

        state = delegate->getStateForSave();
        generation = hold->stateGeneration();
    }

    if (state == nullptr)
        return;

    // The folder is read without the hold: a host saving or restoring meanwhile does not wait for it.
    const auto target = model->prepareSave (selection.title, selection.categoryIndex, PresetManagerModel::SaveMode::ownFile);
    auto result = target.result;

    if (result == SaveResult::saved)
    {
        // A host restore since the state was taken came after this Save, as if it had waited for
        // it: the preset gets the state it was saved with, and the selection stays the restore's.
        const auto hold = delegate->holdState();
        result = model->publishSave (target, *state, hold->stateGeneration() == generation);
    }

    // The save rescanned the category: the rows follow.
    updateCategory (selectedCategory);

    if (result == SaveResult::titleExists)
    {
        // This preset's file went, and another instance saved the title in another letter case:
        // nothing was written. As after a Save as... that finds its title taken, the sheet offers
        // Overwrite (or another title) for the same state.
        const auto found = model->findPresetTitled (selection.categoryIndex, selection.title);
        const auto existing = found.valid ? found.title : selection.title;

        openSaveAsSheet (std::move (state), generation, selection.title);
        tizzo::platform::getAlertNotifier().notify ("Save Preset", "A preset named \"" + existing
                                                                       + "\" already exists. Nothing was saved.",
                                                    hostComponent);
        return;
    }

    if (result != SaveResult::saved)
        reportSaveFailure (selection.title, target.file, result == SaveResult::writeProtected);
}

void PresetManagerView::panelSaveAsClicked()
{
    if (model == nullptr || delegate == nullptr)
        return;

    // Save or Overwrite is decided from the folder as it is now.
    rescanUserCategories();

    juce::String title;
    std::unique_ptr<juce::MemoryBlock> state;
    uint32_t generation = 0;

    {
        const auto hold = delegate->holdState();
        title = model->getSelectedPreset().title;
        state = delegate->getStateForSave();
        generation = hold->stateGeneration();
    }

    openSaveAsSheet (std::move (state), generation, title);
}

void PresetManagerView::openSaveAsSheet (std::unique_ptr<juce::MemoryBlock> state, uint32_t generation, const juce::String& title)
{
    int target = -1;
    const auto categories = model->getCategories();

    for (const auto& c : categories)
    {
        if (c.isUser)
        {
            target = c.index;
            break;
        }
    }

    saveAsSheet.setState (std::move (state), generation, target);
    saveAsSheet.textInput().setText (title, true);
    saveAsSheet.validateTextAndSetStates();

    if (saveAsSheet.getParentComponent() == this)
        saveAsSheet.toFront (false);
    else
        addAndMakeVisible (saveAsSheet);
}

void PresetManagerView::panelImportClicked()
{
    if (delegate != nullptr)
        delegate->importPreset();
}

void PresetManagerView::panelExportClicked()
{
    if (delegate != nullptr)
        delegate->exportPreset();
}

//==============================================================================
juce::String PresetManagerView::existingTitle (int category, juce::String title)
{
    return model != nullptr ? model->findPresetTitled (category, title).title : juce::String();
}

bool PresetManagerView::isTitleAcceptable (juce::String title)
{
    return model != nullptr && model->isValidPresetTitle (title);
}

void PresetManagerView::saveAsCanceled()
{
    removeChildComponent (&saveAsSheet);
}

bool PresetManagerView::saveAsSaveFile (int category, juce::String title, juce::MemoryBlock* state, uint32_t stateGeneration,
                                        bool replaceExisting)
{
    using SaveResult = PresetManagerModel::SaveResult;
    auto result = SaveResult::failed;
    juce::File file;

    if (model != nullptr && state != nullptr && delegate != nullptr)
    {
        // The folder first, without the hold.
        const auto target = model->prepareSave (title, category, replaceExisting ? PresetManagerModel::SaveMode::overwrite
                                                                                 : PresetManagerModel::SaveMode::asNew);
        result = target.result;
        file = target.file;

        if (result == SaveResult::saved)
        {
            // Written and selected as one: a host restore between the two would leave its state
            // paired with the new preset's name. One that came since the sheet took its state (an
            // undo, a snapshot) has replaced that state: selected over the sounds playing now, the
            // new preset must hold those, so they are what is saved.
            const auto hold = delegate->holdState();
            std::unique_ptr<juce::MemoryBlock> playing;

            if (hold->stateGeneration() != stateGeneration)
                playing = delegate->getStateForSave();

            result = model->publishSave (target, playing != nullptr ? *playing : *state, true);
        }
    }

    // The preset a save under this title meets is named as its file names it: the title typed may
    // differ from it in letter case.
    const auto existingOrTyped = [&]
    {
        const auto existing = existingTitle (category, title);
        return existing.isNotEmpty() ? existing : title;
    };

    if (result == SaveResult::titleExists)
    {
        // Someone saved that title since the sheet checked it. Nothing was written; the sheet
        // stays with its state and now offers Overwrite.
        updateCategory (selectedCategory);
        tizzo::platform::getAlertNotifier().notify ("Save Preset", "A preset named \"" + existingOrTyped()
                                                                       + "\" already exists. Nothing was saved.",
                                                    hostComponent);
        return false;
    }

    removeChildComponent (&saveAsSheet);

    if (result == SaveResult::saved)
    {
        updateCategory (category);
        return true;
    }

    // The selection is as it was; the rows follow the rescan the save made.
    updateCategory (selectedCategory);
    reportSaveFailure (replaceExisting ? existingOrTyped() : title, file, result == SaveResult::writeProtected);
    return true;
}

void PresetManagerView::reportSaveFailure (const juce::String& title, const juce::File& file, bool writeProtected)
{
    tizzo::platform::getAlertNotifier().notify ("Save Preset", "The preset \"" + title + "\" could not be saved."
                                                                   + tizzo::platform::writeProtectedNote (file, writeProtected),
                                                hostComponent);
}
