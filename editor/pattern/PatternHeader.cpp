/*
 * Builds and lays out the pattern editor's toolbar, and turns its widgets' callbacks into calls on
 * the header's delegate. setUp must run first: it loads the tabs, fills the snap list, length
 * stepper, switches and buttons, and keeps the editor view that layout and popups are measured
 * against. resized picks desktop or compact rectangles from the layout tables by the view's
 * height. The snap list and factory chooser are placed relative to the view's artwork origin.
 * Every forward checks the delegate for null, so a header without one ignores input.
 */
#include "pattern/PatternHeader.h"

#include "ImageHelpers.h"
#include "FactoryPatternTables.h"
#include "LayoutTables.h"
#include "pattern/CanvasGeometry.h"

namespace
{
juce::Rectangle<int> toJuce (const Layout::Rect& r) noexcept
{
    return { r.x, r.y, r.w, r.h };
}
} // namespace

SEQHeader::SEQHeader() = default;

SEQHeader::~SEQHeader()
{
    // An open chooser leaves the slot page with its header.
    popup.close();
}

void SEQHeader::setUp (juce::Component* view, Delegate* headerDelegate)
{
    // The tabs load their pictures and become children before the rest of the toolbar is built.
    tabs.setUp();

    editorView = view;
    delegate = headerDelegate;

    // The snap list's popup opens on the editor view, and getListBounds positions it there.
    snapList.init (this, editorView, snapListId, const_cast<const char**> (snapItems), numSnapIndices, 3, false);
    addAndMakeVisible (snapList.revealButton);

    lengthStepper.delegate = this;
    lengthStepper.stepperId = 0;
    lengthStepper.items = stepperItems;
    lengthStepper.numItems = numStepperItems;
    // Index 3 shows the fourth item, which stepperValueChange would report as length 4.
    lengthStepper.setIndex (3);
    addAndMakeVisible (lengthStepper);

    // All three switches start on; the window may later set what they show without a callback.
    leftRightSwitch.setUp ("buttongroup_editmode_leftright_selected", "buttongroup_editmode_leftright_default",
                           "buttongroup_editmode_leftright_active", true, this);
    upDownSwitch.setUp ("buttongroup_editmode_updown_selected", "buttongroup_editmode_updown_default",
                        "buttongroup_editmode_updown_active", true, this);
    magnetSwitch.setUp ("buttongroup_editmode_magnet_selected", "buttongroup_editmode_magnet_default",
                        "buttongroup_editmode_magnet_active", true, this);
    for (auto* s : { &leftRightSwitch, &upDownSwitch, &magnetSwitch })
        addAndMakeVisible (*s);

    closeButton.image = ZQGraphics::GetImage ("button_pattern_close_default");
    closeButton.imageSize = { 24.0f, 24.0f };
    closeButton.delegate = this;
    addAndMakeVisible (closeButton);

    patternsButton.image = ZQGraphics::GetImage ("button_patterns_default");
    patternsButton.imageSize = { 24.0f, 24.0f };
    patternsButton.delegate = this;
    patternsButton.stretch = true;
    addAndMakeVisible (patternsButton);

    // The header's chooser also offers New; choosing a title leaves it open.
    popup.init (ZQPopupFactoryList::factoryCategoryTitles(), ZQPopupFactoryList::factoryPatternTitles(), 0, 0, this, 150.0f, 320.0f, true, true);
    popup.twoColumnMode = true;
    popup.titleList.twoColumns = true;

    // The tabs report to the header, which forwards their mode choices.
    tabs.delegate = this;
    addAndMakeVisible (tabs);
}

juce::Point<float> SEQHeader::artworkOrigin() const noexcept
{
    // Zero when no view is set.
    if (editorView == nullptr)
        return {};
    const auto origin = Layout::artworkOrigin (editorView->getWidth(), editorView->getHeight());
    return { origin.x, origin.y };
}

bool SEQHeader::isDesktopLayout() const noexcept
{
    // Without a view the desktop layout is assumed.
    return editorView == nullptr || Layout::isDesktop (editorView->getHeight());
}

void SEQHeader::resized()
{
    const bool desktop = isDesktopLayout();
    // The tabs, the snap button and the stepper take their height from the header; the stepper is
    // 16 pixels shorter.
    tabs.setBounds (toJuce (Layout::Header::tabs).withHeight (getHeight()));
    patternsButton.setBounds (toJuce (Layout::Header::patternsButton.pick (desktop)));
    snapList.revealButton.setBounds (toJuce (Layout::Header::snapList.pick (desktop)).withHeight (getHeight()));
    leftRightSwitch.setBounds (toJuce (Layout::Header::leftRightSwitch.pick (desktop)));
    magnetSwitch.setBounds (toJuce (Layout::Header::magnetSwitch.pick (desktop)));
    upDownSwitch.setBounds (toJuce (Layout::Header::upDownSwitch.pick (desktop)));
    lengthStepper.setBounds (toJuce (Layout::Header::lengthStepper.pick (desktop)).withHeight (getHeight() - 16));
    // Placed from the header's width and shown only in the desktop layout.
    closeButton.setBounds (toJuce (Layout::Header::closeButton (getWidth())));
    closeButton.setVisible (desktop);

    // A first anchor for the chooser; openFactoryPopup places it again, with the artwork origin,
    // before each showing.
    popup.titleButton.setBounds (getX() + Layout::Header::popupAnchorLayoutDx, getY() + Layout::Header::popupAnchorDy, getWidth(), getHeight());
    if (editorView != nullptr)
        popup.setBounds (editorView->getLocalBounds());
}

juce::Rectangle<float> SEQHeader::getListBounds (int listId)
{
    // Only the snap list has a popup here; other ids get an empty rectangle.
    if (listId != snapListId)
        return {};
    const auto origin = artworkOrigin();
    const auto& r = Layout::Header::snapPopup.pick (isDesktopLayout());
    // The layout rectangle shifted by the artwork origin, so an origin at x 10 and a rectangle at
    // x 5 give x 15.
    return { origin.x + (float) r.x, origin.y + (float) r.y, (float) r.w, (float) r.h };
}

void SEQHeader::listItemChanged (int listId, int index)
{
    if (listId != snapListId)
        return;
    // The choice is reported before the popup closes.
    if (delegate != nullptr)
        delegate->snapChange (index);
    snapList.closePopup();
}

void SEQHeader::stepperValueChange (int, int index)
{
    // The stepper counts from 0 and lengths from 1, so index 0 asks for length 1.
    if (delegate != nullptr)
        delegate->lengthChange (index + 1);
}

void SEQHeader::switchButtonStateChange (SwitchButton* button, bool state)
{
    if (delegate == nullptr)
        return;
    // Switches are told apart by address: left-right sets horizontal dragging, up-down sets
    // vertical editing, and the magnet sets snapping.
    if (button == &leftRightSwitch)
        delegate->dragModeHorizChanged (state);
    else if (button == &upDownSwitch)
        delegate->dragModeVertChanged (state);
    else if (button == &magnetSwitch)
        delegate->snapModeChanged (state);
}

void SEQHeader::tabChange (int mode)
{
    if (delegate != nullptr)
        delegate->editModeChange (mode);
}

void SEQHeader::tabAltEditChange (int mode)
{
    if (delegate != nullptr)
        delegate->editModeAltChange (mode);
}

void SEQHeader::btnClicked (juce::Component* button)
{
    if (button == &closeButton)
    {
        if (delegate != nullptr)
            delegate->closeButtonClick();
    }
    else if (button == &patternsButton)
    {
        openFactoryPopup();
    }
}

void SEQHeader::openFactoryPopup()
{
    // Without a view there is nothing to show the chooser on.
    if (editorView == nullptr)
        return;

    // The pattern window sits at the slot page's artwork origin.
    const auto origin = artworkOrigin();
    // Entry 0 of the anchor offsets is for the desktop layout, entry 1 for the other.
    const int dx = Layout::Header::popupAnchorDx[isDesktopLayout() ? 0 : 1];
    popup.titleButton.setBounds ((int) ((float) getX() + origin.x + (float) dx),
                                 (int) ((float) getY() + origin.y + (float) Layout::Header::popupAnchorDy),
                                 getWidth(), getHeight());
    popup.hidePresetsIfNoneIsSet();
    // The patterns button's bounds, moved into editor-view coordinates by the header's position
    // plus the artwork origin.
    popup.showOn (*editorView, patternsButton.getBounds().translated ((int) ((float) getX() + origin.x),
                                                                      (int) ((float) getY() + origin.y)));
}

void SEQHeader::closePopups()
{
    // Closes both popups the header can open.
    snapList.closePopup();
    popup.close();
}

void SEQHeader::factoryPresetChange (int category, int index)
{
    if (delegate != nullptr)
        delegate->categoryAndPresetChange (category, index);
}

void SEQHeader::showFactoryPresetList() {}

void SEQHeader::presetListImport()
{
    // Import, export and New in the chooser become the delegate's slot load, slot save and new
    // document.
    if (delegate != nullptr)
        delegate->loadSlot();
}

void SEQHeader::presetListExport()
{
    if (delegate != nullptr)
        delegate->saveSlot();
}

void SEQHeader::presetListNewDocument()
{
    if (delegate != nullptr)
        delegate->newDocument();
}
