#include "HostBackdrop.h"

HostBackdrop::HostBackdrop (juce::Component& w, juce::Colour c)
    : window (w), colour (c)
{
    setOpaque (true);
    setInterceptsMouseClicks (false, false);
    setAccessible (false);
    window.addComponentListener (this);
}

HostBackdrop::~HostBackdrop()
{
    window.removeComponentListener (this);
    moveTo (nullptr);
}

void HostBackdrop::paint (juce::Graphics& g)
{
    g.fillAll (colour);
}

void HostBackdrop::componentParentHierarchyChanged (juce::Component&)
{
    moveTo (window.getParentComponent());
    cover();
}

void HostBackdrop::componentMovedOrResized (juce::Component&, bool, bool)
{
    cover();
}

void HostBackdrop::componentBeingDeleted (juce::Component& component)
{
    // The holder's destructor lets go of its children itself.
    if (&component == holder)
    {
        holder->removeComponentListener (this);
        holder = nullptr;
    }
}

void HostBackdrop::moveTo (juce::Component* newHolder)
{
    if (newHolder == holder)
        return;

    if (holder != nullptr)
    {
        holder->removeComponentListener (this);
        holder->removeChildComponent (this);
    }

    holder = newHolder;

    if (holder != nullptr)
    {
        holder->addAndMakeVisible (this, 0);
        holder->addComponentListener (this);
    }
}

void HostBackdrop::cover()
{
    if (holder == nullptr)
        return;

    // Of no size where the window fills its holder, as in most hosts: nothing then changes for them.
    const auto room = holder->getLocalBounds();
    setBounds (window.getBoundsInParent().contains (room) ? juce::Rectangle<int>() : room);
}
