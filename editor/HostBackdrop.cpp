#include "HostBackdrop.h"

HostBackdrop::Band::Band (juce::Colour c) : colour (c)
{
    setOpaque (true);
    setInterceptsMouseClicks (false, false);
    setAccessible (false);
}

void HostBackdrop::Band::paint (juce::Graphics& g)
{
    g.fillAll (colour);
}

HostBackdrop::HostBackdrop (juce::Component& w, juce::Colour c)
    : window (w), right (c), below (c)
{
    window.addComponentListener (this);
}

HostBackdrop::~HostBackdrop()
{
    window.removeComponentListener (this);
    moveTo (nullptr);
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
        holder->removeChildComponent (&right);
        holder->removeChildComponent (&below);
    }

    holder = newHolder;

    if (holder != nullptr)
    {
        holder->addAndMakeVisible (right);
        holder->addAndMakeVisible (below);
        holder->addComponentListener (this);
    }
}

void HostBackdrop::cover()
{
    if (holder == nullptr)
        return;

    // Hosts place the window at their holder's top left; the room beyond it lies right of it and
    // below it. Where the window fills its holder, as in most hosts, both bands are empty.
    const auto room = holder->getLocalBounds();
    const auto w = window.getBoundsInParent();
    using R = juce::Rectangle<int>;
    right.setBounds (R::leftTopRightBottom (w.getRight(), w.getY(), room.getRight(), room.getBottom()).getIntersection (room));
    below.setBounds (R::leftTopRightBottom (w.getX(), w.getBottom(), w.getRight(), room.getBottom()).getIntersection (room));
}
