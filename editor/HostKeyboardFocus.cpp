#include "HostKeyboardFocus.h"

#include "widgets/Buttons.h"

namespace
{
    // Whether `c` shows, judged by the components alone: the framework's isShowing() also asks the
    // system whether the native window is minimised, a round trip to the X server on every tick.
    bool showsWithoutAsking (const juce::Component& c)
    {
        auto* top = &c;
        for (auto* p = &c; p != nullptr; p = p->getParentComponent())
        {
            if (! p->isVisible())
                return false;
            top = p;
        }
        return top->isOnDesktop();
    }

    // The framework reads Shift, Ctrl and Alt from the key events of its own windows only: one
    // released where they do not hear it (the Alt of Alt+Tab, pressed while a field of ours had the
    // keys and released in another window, or in the window manager's grab as the focus comes back)
    // stays held for it, and Return then reads as Alt+Return, which saves nothing. So while a
    // component of ours reads keys, the framework's modifiers are set from the system's; asked only
    // while the framework counts one held.
    void forgetModifiersReleasedElsewhere()
    {
        auto& mods = juce::ModifierKeys::currentModifiers;
        if (! mods.isAnyModifierKeyDown())
            return;

        constexpr int keyboard = juce::ModifierKeys::allKeyboardModifiers;
        mods = mods.withoutFlags (keyboard).withFlags (tizzo::platform::keysHeldNow().getRawFlags() & keyboard);
    }
}

HostKeysWhenUnused::HostKeysWhenUnused (juce::Component& w, std::unique_ptr<tizzo::platform::HostKeyboardFocus> focus)
    : window (w), system (std::move (focus)),
      pressSeen (juce::Desktop::getInstance().getMainMouseSource().getLastMouseDownTime())
{
    juce::Desktop::getInstance().addFocusChangeListener (this);
    window.addComponentListener (this);
}

HostKeysWhenUnused::~HostKeysWhenUnused()
{
    window.removeComponentListener (this);
    juce::Desktop::getInstance().removeFocusChangeListener (this);
    if (listenedTo != nullptr)
        listenedTo->removeKeyListener (this);
    if (openPopup != nullptr)
        openPopup->removeComponentListener (this);

    if (auto* peer = window.getPeer(); system != nullptr && peer != nullptr && escapeTakenFor == peer->getNativeHandle())
        system->setTakesEscape (window, false);

    // A window closed while it held the focus (a field being typed in) would leave it to no window at
    // all under some window managers: the host's window had handed it to ours, not to the manager. So
    // would a host that unmaps its window before it destroys ours.
    releaseTheFocus();
}

void HostKeysWhenUnused::componentVisibilityChanged (juce::Component& c)
{
    if (&c != &window)
        followPopups();
    else if (! window.isVisible())
        releaseTheFocus();
}

void HostKeysWhenUnused::componentParentHierarchyChanged (juce::Component& c)
{
    if (&c != &window)
        followPopups();
}

void HostKeysWhenUnused::releaseTheFocus()
{
    if (system != nullptr)
        system->leaveToHost (window);
}

void HostKeysWhenUnused::globalFocusChanged (juce::Component*)
{
    followKeyReaders();

    // A focus the window manager moved to the host's window is taken back as soon as the framework
    // hears of it, not on the next tick: a key typed meanwhile (where the focus follows the pointer,
    // as the pointer comes back over the window) would reach the host. Take-backs that follow one
    // another are left to the tick, which paces a host or window manager that keeps setting it.
    if (! tookBack || juce::Time::getMillisecondCounter() - lastTakeBack >= fightMs)
        followTheFieldTypedIn();
}

void HostKeysWhenUnused::followKeyReaders()
{
    auto* peer = window.getPeer();
    auto* native = peer != nullptr ? peer->getNativeHandle() : nullptr;
    const bool reads = windowReadsKeys (window);

    // Following ends once a component reads keys again; the system side's watch of the presses goes
    // on while the same one does.
    if (auto* focused = juce::Component::getCurrentlyFocusedComponent(); reads && (focused != typedIn || focusLeftTheHost))
    {
        stopFollowing();
        typedIn = focused;
    }

    followPopups();

    if (system == nullptr || native == nullptr || (native == nativeWindowSet && reads == takesKeysSet))
        return;

    system->setTakesKeys (window, reads);
    nativeWindowSet = native;
    takesKeysSet = reads;

    // The server passes a key on no further up than the focused window: once a field or a message
    // is done with the keys (Return, Escape), the host must have the focus again to get them.
    if (! reads)
        giveBackIfHeld (0);
}

void HostKeysWhenUnused::giveBackIfHeld (unsigned long time)
{
    // The system side hands over only what the window holds. The field followed, if any, is done
    // with: the host's window has the keys by our own doing.
    if (! system->giveToHost (window, time))
        return;
    stopFollowing();

    // The framework may not hear that the window lost the focus (it had not yet heard it got it, for
    // an open popup's layer): a component of ours it still counts as focused would take the keys the
    // host's window now gets through its own peer, if the host is the framework's too.
    if (auto* focused = juce::Component::getCurrentlyFocusedComponent(); focused != nullptr && window.isParentOf (focused))
        focused->giveAwayKeyboardFocus();
}

// The window manager gives the focus to the host's window, never to ours inside it: when the user
// returns to it (a click on its title bar, Alt+Tab, another window closing), and, where its focus
// follows the pointer, as the pointer enters it or its frame, though the user asked nothing of the
// host (inside one application, only a click changes which widget types). The framework's own return
// of the focus to the field never runs then. A field that was typed in when the focus left ours takes
// it back, as in a dialog of the system's own, each time the focus comes to the host's window, unless
// the user went for a control of the host's (the system side tells), the field closed, or the focus
// went to another application (it is followed there, and taken back once it comes to the host's
// window again); a hand-over of ours to the host's window ends the following. While the focus is away,
// the system side is told of its moves and asks the server nothing.
void HostKeysWhenUnused::followTheFieldTypedIn()
{
    if (typedIn == nullptr || system == nullptr || typedIn->hasKeyboardFocus (false))
        return;

    if (! showsWithoutAsking (*typedIn) || ! typedIn->getWantsKeyboardFocus() || ! window.isParentOf (typedIn))
    {
        stopFollowing();
        return;
    }

    using Focus = tizzo::platform::HostKeyboardFocus::Focus;

    switch (system->whereIsFocus (window))
    {
        case Focus::elsewhere:
            focusLeftTheHost = true;
            return;

        case Focus::hostWindow:
            if (takeBack())
                return;
            break;

        case Focus::ours:
        case Focus::unknown:
            break;
    }

    stopFollowing();
}

bool HostKeysWhenUnused::takeBack()
{
    const auto now = juce::Time::getMillisecondCounter();
    const bool fight = tookBack && now - lastTakeBack < fightMs && now - firstTakeBack >= fightMs;

    using TakeBack = tizzo::platform::HostKeyboardFocus::TakeBack;
    if (fight || ! system->takeFromHost (window, focusLeftTheHost ? TakeBack::afterAway : TakeBack::fromOurs))
        return false;

    if (! tookBack || now - lastTakeBack >= fightMs)
        firstTakeBack = now;
    lastTakeBack = now;
    tookBack = true;

    if (auto* peer = window.getPeer())
        nativeWindowSet = peer->getNativeHandle();
    takesKeysSet = true;

    // At once, not when the framework hears of the focus: a tick in between would see no field
    // reading keys and hand them back. The system side's watch begins anew, so that only presses
    // from now on count against the next take-back. The events handed to the framework with the
    // take-back may have closed the field, and then the next tick hands the keys back.
    auto* field = typedIn.getComponent();
    stopFollowing();
    if (field == nullptr)
        return true;
    field->grabKeyboardFocus();

    // Still the one followed: the framework tells of the focus it just gave later, and
    // followKeyReaders would take the field for a newly focused one.
    typedIn = field;
    return true;
}

// Called while a component of ours reads keys, and ours holds the system focus. A press into the
// host's own window moves it under a window manager that focuses on every press (openbox), but not
// under one that already counts the host's window active (mutter, xfwm4), and the host's toolkit
// takes it no more than the press's own window does: the keys would stay with the field. The press
// hands them over as a click outside the field does, stamped with its own time.
void HostKeysWhenUnused::giveBackOnAPressIntoTheHost()
{
    if (system == nullptr)
        return;

    if (const auto time = system->pressIntoHostsWindow (window))
        giveBackIfHeld (*time);
}

void HostKeysWhenUnused::stopFollowing()
{
    typedIn = nullptr;
    focusLeftTheHost = false;
    if (system != nullptr)
        system->stopWatchingFocus();
}

bool HostKeysWhenUnused::windowReadsKeys (const juce::Component& window)
{
    auto* focused = juce::Component::getCurrentlyFocusedComponent();
    return focused != nullptr && focused->getWantsKeyboardFocus() && dynamic_cast<PopupLayer*> (focused) == nullptr
        && (focused == &window || window.isParentOf (focused));
}

void HostKeysWhenUnused::followPopups()
{
    auto* popup = openPopup.getComponent();
    auto* focused = juce::Component::getCurrentlyFocusedComponent();
    if (dynamic_cast<PopupLayer*> (focused) != nullptr && window.isParentOf (focused))
        popup = focused;
    if (popup != nullptr && ! showsWithoutAsking (*popup))
        popup = nullptr;

    // A popup that closes hands Escape back at once, not at the next tick.
    if (popup != openPopup.getComponent())
    {
        if (openPopup != nullptr)
            openPopup->removeComponentListener (this);
        openPopup = popup;
        if (popup != nullptr)
            popup->addComponentListener (this);
    }

    auto* peer = window.getPeer();

    // The framework gives a key that no focused component of ours reads to the peer's component,
    // and from there up: the listener sits there.
    if (auto* holder = peer != nullptr ? &peer->getComponent() : nullptr; holder != listenedTo.getComponent())
    {
        if (listenedTo != nullptr)
            listenedTo->removeKeyListener (this);
        listenedTo = holder;
        if (holder != nullptr)
            holder->addKeyListener (this);
    }

    auto* native = peer != nullptr ? peer->getNativeHandle() : nullptr;
    auto* wanted = openPopup != nullptr ? native : nullptr;
    if (system == nullptr || wanted == escapeTakenFor)
        return;

    if (escapeTakenFor != nullptr && escapeTakenFor == native)
        system->setTakesEscape (window, false);
    if (wanted != nullptr)
        system->setTakesEscape (window, true);
    escapeTakenFor = wanted;
}

bool HostKeysWhenUnused::keyPressed (const juce::KeyPress& key, juce::Component*)
{
    // An Escape the window took for its open popup, which no longer has the framework's focus (the
    // host's window has the system's).
    return openPopup != nullptr && showsWithoutAsking (*openPopup) && openPopup->keyPressed (key);
}

void HostKeysWhenUnused::tick()
{
    // First what the framework's connection read and left waiting: a click into the field, a move
    // of the focus.
    tizzo::platform::deliverEventsAlreadyRead();

    followKeyReaders();
    followTheFieldTypedIn();
    if (windowReadsKeys (window))
    {
        giveBackOnAPressIntoTheHost();
        forgetModifiersReleasedElsewhere();
    }

    auto mouse = juce::Desktop::getInstance().getMainMouseSource();

    if (const auto lastPress = mouse.getLastMouseDownTime(); lastPress != pressSeen)
    {
        pressSeen = lastPress;
        pressPending = true;
        pressStamp = system != nullptr ? system->pressTime (window) : 0;
    }

    // A release may still open or close a field or a message: judge once the buttons are up.
    if (! pressPending || mouse.isDragging())
        return;

    pressPending = false;

    // Presses anywhere in the process count (another window, the host's own if it is in this
    // process).
    if (system != nullptr && ! windowReadsKeys (window))
        giveBackIfHeld (pressStamp);
}
