// The X11 calls go through the framework's own loaded X library and display connection, which it
// exposes for this purpose; they must come before any other inclusion of the module's header.
#define JUCE_GUI_BASICS_INCLUDE_XHEADERS 1
#include <juce_gui_basics/juce_gui_basics.h>

#include "HostKeyboardFocus.h"

#include "widgets/Buttons.h"

#include <atomic>
#include <optional>
#include <vector>

#if JUCE_LINUX || JUCE_BSD
 #include <dlfcn.h>
#endif

namespace tizzo::platform
{

namespace
{
   #if JUCE_LINUX || JUCE_BSD
    // Keeps the errors of the requests made while it lives from the process's error handler, which in
    // a plug-in is the host's: a plain Xlib or GTK2 host ends the process on any error, and a host may
    // unmap or destroy its windows between any two of our requests. Errors of earlier requests, or of
    // another connection, still go to that handler. Made under the framework's display lock.
    class ScopedErrorTrap
    {
    public:
        ScopedErrorTrap (::Display* d, juce::X11Symbols& symbols)
            : display (d), x (symbols), firstRequest (NextRequest (d)), nextUnanswered (firstRequest)
        {
            previousHandler = x.xSetErrorHandler (&handle);
            active = this;
        }

        ~ScopedErrorTrap()
        {
            failed();
            x.xSetErrorHandler (previousHandler);
            active = nullptr;
        }

        // Whether a request made since the trap was set failed; waits for the server's answers to
        // those made since the last wait, if any.
        bool failed()
        {
            if (NextRequest (display) != nextUnanswered)
            {
                x.xSync (display, False);
                nextUnanswered = NextRequest (display);
            }
            return errorSeen;
        }

        // For a request that may fail as a matter of course (about a window of another client, which
        // it may destroy at any time): what failed so far is forgotten.
        void forgetErrors()
        {
            failed();
            errorSeen = false;
        }

        // After a request the server answered: every error of the requests before it has reached
        // the trap already, so failed() need not wait for them.
        void answered() noexcept { nextUnanswered = NextRequest (display); }

        ScopedErrorTrap (const ScopedErrorTrap&) = delete;
        ScopedErrorTrap& operator= (const ScopedErrorTrap&) = delete;

    private:
        static int handle (::Display* d, XErrorEvent* e)
        {
            auto* trap = active.load();
            if (trap == nullptr)
                return 0;

            if (d == trap->display && e->serial >= trap->firstRequest)
            {
                trap->errorSeen = true;
                return 0;
            }

            return trap->previousHandler != nullptr ? trap->previousHandler (d, e) : 0;
        }

        static inline std::atomic<ScopedErrorTrap*> active { nullptr };

        ::Display* display;
        juce::X11Symbols& x;
        unsigned long firstRequest;
        unsigned long nextUnanswered;
        XErrorHandler previousHandler = nullptr;
        bool errorSeen = false;
    };

    class X11HostKeyboardFocus final : public HostKeyboardFocus
    {
    public:
        ~X11HostKeyboardFocus() override
        {
            if (stampWindow == 0)
                return;

            if (auto* system = juce::XWindowSystem::getInstanceWithoutCreating())
                if (auto* display = system->getDisplay())
                {
                    juce::XWindowSystemUtilities::ScopedXLock lock;
                    auto& x = *juce::X11Symbols::getInstance();
                    ScopedErrorTrap trap (display, x);
                    x.xDestroyWindow (display, stampWindow);
                }
        }

        unsigned long pressTime (juce::Component& window) override
        {
            return withHost (window, 0ul, [this] (::Display* display, juce::X11Symbols& x, ScopedErrorTrap& trap, ::Window, ::Window)
            {
                // The server stamps a change of a property with its time; our own unmapped window's
                // notice of it is taken off the queue here, so the framework never sees it.
                if (stampWindow == 0)
                {
                    XSetWindowAttributes attributes {};
                    attributes.event_mask = PropertyChangeMask;
                    stampWindow = x.xCreateWindow (display, x.xDefaultRootWindow (display), -1, -1, 1, 1, 0, 0,
                                                   InputOnly, nullptr, CWEventMask, &attributes);
                    stampAtom = x.xInternAtom (display, "_TIZZO_SERVER_TIME", False);
                }

                if (stampWindow == 0 || stampAtom == None)
                    return 0ul;

                x.xChangeProperty (display, stampWindow, stampAtom, XA_INTEGER, 8, PropModeAppend, nullptr, 0);
                if (trap.failed())   // which waits for the notice too
                    return 0ul;

                unsigned long time = 0;
                XEvent event;
                while (x.xCheckTypedWindowEvent (display, stampWindow, PropertyNotify, &event))
                    time = (unsigned long) event.xproperty.time;
                return time;
            });
        }

        bool giveToHost (juce::Component& window, unsigned long time) override
        {
            return withHost (window, false, [time] (::Display* display, juce::X11Symbols& x, ScopedErrorTrap& trap, ::Window ours, ::Window host)
            {
                // Only a window that holds the system focus gives it away.
                ::Window focus = 0;
                int revertTo = 0;
                x.xGetInputFocus (display, &focus, &revertTo);
                if (focus != ours)
                    return false;

                XWindowAttributes attributes;
                if (x.xGetWindowAttributes (display, host, &attributes) == 0 || attributes.map_state != IsViewable)
                    return false;

                x.xSetInputFocus (display, host, RevertToParent, (::Time) time);
                return ! trap.failed();
            });
        }

        void setTakesKeys (juce::Component& window, bool takesKeys) override
        {
            withHost (window, false, [takesKeys] (::Display* display, juce::X11Symbols& x, ScopedErrorTrap&, ::Window ours, ::Window)
            {
                selectKeyEvents (display, x, ours, takesKeys);
                return true;
            });
        }

        Focus whereIsFocus (juce::Component& window) override
        {
            return withHost (window, Focus::unknown, [this] (::Display* display, juce::X11Symbols& x, ScopedErrorTrap& trap, ::Window ours, ::Window)
            {
                ::Window focus = 0;
                int revertTo = 0;
                x.xGetInputFocus (display, &focus, &revertTo);
                trap.answered();

                if (focus == ours)
                    return Focus::ours;

                // The host's window may pass the focus to a window of its own inside it (GTK gives
                // it to a hidden child of its top-level window): a window inside the host's, other
                // than ours, is the host's window too. Worked out once per focused window.
                if (focus != lastFocus.window)
                    lastFocus = { focus, isInsideHost (display, x, trap, focus) ? Focus::hostWindow : Focus::elsewhere };

                return lastFocus.place;
            }, false);
        }

        bool takeFromHost (juce::Component& window) override
        {
            return withHost (window, false, [] (::Display* display, juce::X11Symbols& x, ScopedErrorTrap& trap, ::Window ours, ::Window)
            {
                // Key events first: a key typed between the two would otherwise pass on to the host.
                selectKeyEvents (display, x, ours, true);
                x.xSetInputFocus (display, ours, RevertToParent, CurrentTime);
                return ! trap.failed();
            });
        }

        void setTakesEscape (juce::Component& window, bool takesEscape) override
        {
            withHost (window, false, [takesEscape] (::Display* display, juce::X11Symbols& x, ScopedErrorTrap& trap, ::Window ours, ::Window)
            {
                // A passive grab: the server gives ours a plain Escape pressed while the pointer is
                // over it inside the focused window (or while ours has the focus), whatever key
                // events it takes; Caps Lock and Num Lock may be on.
                const auto& grabs = KeyGrabs::get();
                const auto escape = x.xKeysymToKeycode (display, XK_Escape);
                if (! grabs.isLoaded() || escape == 0)
                    return false;

                for (const unsigned int locks : { 0u, (unsigned int) LockMask, (unsigned int) Mod2Mask, (unsigned int) (LockMask | Mod2Mask) })
                {
                    if (takesEscape)
                        grabs.grab (display, escape, locks, ours, True, GrabModeAsync, GrabModeAsync);
                    else
                        grabs.ungrab (display, escape, locks, ours);
                }
                return ! trap.failed();
            });
        }

    private:
        // Key grabs are not among the framework's X functions: they come from the same library,
        // already loaded by the framework.
        struct KeyGrabs
        {
            using Grab = int (*) (::Display*, int, unsigned int, ::Window, Bool, int, int);
            using Ungrab = int (*) (::Display*, int, unsigned int, ::Window);

            Grab grab = nullptr;
            Ungrab ungrab = nullptr;

            bool isLoaded() const noexcept { return grab != nullptr && ungrab != nullptr; }

            static const KeyGrabs& get()
            {
                static const KeyGrabs loaded = []
                {
                    KeyGrabs k;
                    if (auto* library = dlopen ("libX11.so.6", RTLD_LAZY | RTLD_LOCAL))
                    {
                        k.grab = (Grab) dlsym (library, "XGrabKey");
                        k.ungrab = (Ungrab) dlsym (library, "XUngrabKey");
                    }
                    return k;
                }();
                return loaded;
            }
        };

        // The host's window holding one native window of ours, worked out once for it and then only
        // checked against its parent: a host that moves ours into another window is asked anew.
        struct Holder
        {
            ::Window ours = 0;
            ::Window parent = 0;            // ours' parent when it was worked out
            ::Window host = 0;              // 0: ours is a top-level window, held by no host
            std::vector<::Window> around;   // ours' ancestors up to the host's window, both included
        };

        // Runs `use` with the display locked and errors trapped, given the host's window holding the
        // window's native window; `otherwise` where there is none, or where the server failed a
        // request (then the host's window is worked out anew next time). `checkParent` false trusts
        // what was worked out for the native window (for the tick's look at the focus).
        template <typename Result, typename Use>
        Result withHost (juce::Component& window, Result otherwise, Use&& use, bool checkParent = true)
        {
            auto* peer = window.getPeer();
            auto* system = juce::XWindowSystem::getInstanceWithoutCreating();
            auto* display = system != nullptr ? system->getDisplay() : nullptr;
            const auto ours = peer != nullptr ? (::Window) peer->getNativeHandle() : (::Window) 0;

            if (display == nullptr || ours == 0)
                return otherwise;

            // A top-level window stays one: the Standalone asks the server nothing.
            if (holder.ours == ours && holder.host == 0)
                return otherwise;

            auto& x = *juce::X11Symbols::getInstance();
            juce::XWindowSystemUtilities::ScopedXLock lock;
            ScopedErrorTrap trap (display, x);

            // The answers to these requests say whether they failed: no wait for the server here.
            if (holder.ours != ours || (checkParent && parentOf (display, x, ours) != std::optional<::Window> (holder.parent)))
            {
                holder = workOutHolder (display, x, ours);
                lastFocus = {};
            }
            trap.answered();

            if (holder.host == 0)
                return otherwise;

            const auto result = use (display, x, trap, ours, holder.host);

            if (trap.failed())
            {
                holder = {};
                return otherwise;
            }

            return result;
        }

        bool isInsideHost (::Display* display, juce::X11Symbols& x, ScopedErrorTrap& trap, ::Window w)
        {
            if (w == None || w == PointerRoot)
                return false;

            for (int depth = 0; depth < 32 && w != 0; ++depth)
            {
                if (w == holder.host)
                    return true;

                for (auto around : holder.around)
                    if (w == around)
                        return true;

                const auto parent = parentOf (display, x, w);
                if (! parent.has_value())
                {
                    trap.forgetErrors();   // gone already: not the host's
                    return false;
                }
                w = *parent;
            }
            return false;
        }

        static void selectKeyEvents (::Display* display, juce::X11Symbols& x, ::Window ours, bool takesKeys)
        {
            XWindowAttributes attributes;
            if (x.xGetWindowAttributes (display, ours, &attributes) == 0)
                return;

            constexpr long keyEvents = KeyPressMask | KeyReleaseMask;
            const long mask = takesKeys ? (attributes.your_event_mask | keyEvents) : (attributes.your_event_mask & ~keyEvents);

            if (mask != attributes.your_event_mask)
                x.xSelectInput (display, ours, mask);
        }

        // The parent of a window, 0 for the root; nullopt where the server could not say (the window is
        // gone).
        static std::optional<::Window> parentOf (::Display* display, juce::X11Symbols& x, ::Window w)
        {
            ::Window root = 0, parent = 0, * children = nullptr;
            unsigned int numChildren = 0;
            if (x.xQueryTree (display, w, &root, &parent, &children, &numChildren) == 0)
                return std::nullopt;
            if (children != nullptr)
                x.xFree (children);
            return parent == root ? 0 : parent;
        }

        // The host's window: the nearest ancestor that a window manager manages (it carries WM_STATE:
        // keys given to the manager's frame would reach no one), or without a window manager the
        // ancestor just below the root. None when ours is a top-level window itself. Reads no further
        // up than any host nests its windows; a failed request leaves the answer to the error trap.
        Holder workOutHolder (::Display* display, juce::X11Symbols& x, ::Window ours)
        {
            if (wmState == None)
                wmState = x.xInternAtom (display, "WM_STATE", True);

            Holder found;
            found.ours = ours;

            ::Window current = ours;
            for (int depth = 0; depth < 32; ++depth)
            {
                if (wmState != None && hasProperty (display, x, current, wmState))
                    break;

                const auto parent = parentOf (display, x, current);
                if (! parent.has_value())
                    return {};   // asked anew next time
                if (current == ours)
                    found.parent = *parent;
                if (*parent == 0)
                    break;

                current = *parent;
                found.around.push_back (current);
            }

            found.host = current == ours ? 0 : current;
            return found;
        }

        static bool hasProperty (::Display* display, juce::X11Symbols& x, ::Window w, Atom property)
        {
            Atom type = None;
            int format = 0;
            unsigned long items = 0, remaining = 0;
            unsigned char* data = nullptr;

            const auto status = x.xGetWindowProperty (display, w, property, 0, 0, False, AnyPropertyType, &type,
                                                      &format, &items, &remaining, &data);
            if (data != nullptr)
                x.xFree (data);

            return status == Success && type != None;
        }

        Holder holder;
        struct { ::Window window = 0; Focus place = Focus::elsewhere; } lastFocus;
        Atom wmState = None;
        ::Window stampWindow = 0;
        Atom stampAtom = None;
    };
   #else
    class NoHostKeyboardFocus final : public HostKeyboardFocus
    {
    public:
        unsigned long pressTime (juce::Component&) override { return 0; }
        bool giveToHost (juce::Component&, unsigned long) override { return false; }
        void setTakesKeys (juce::Component&, bool) override {}
        Focus whereIsFocus (juce::Component&) override { return Focus::unknown; }
        bool takeFromHost (juce::Component&) override { return false; }
        void setTakesEscape (juce::Component&, bool) override {}
    };
   #endif
}

std::unique_ptr<HostKeyboardFocus> makeSystemHostKeyboardFocus()
{
   #if JUCE_LINUX || JUCE_BSD
    return std::make_unique<X11HostKeyboardFocus>();
   #else
    return std::make_unique<NoHostKeyboardFocus>();
   #endif
}

juce::ModifierKeys keysHeldNow()
{
   #if JUCE_LINUX || JUCE_BSD
    // The framework's own real-time read makes the same query but keeps only the buttons from it,
    // taking the keys from key events on its windows, which a host that forwards none never sends.
    auto* system = juce::XWindowSystem::getInstanceWithoutCreating();
    auto* display = system != nullptr ? system->getDisplay() : nullptr;
    if (display == nullptr)
        return juce::ModifierKeys::getCurrentModifiersRealtime();

    auto& x = *juce::X11Symbols::getInstance();
    ::Window root = 0, child = 0;
    int rootX = 0, rootY = 0, windowX = 0, windowY = 0;
    unsigned int mask = 0;

    {
        juce::XWindowSystemUtilities::ScopedXLock lock;
        if (x.xQueryPointer (display, x.xDefaultRootWindow (display), &root, &child, &rootX, &rootY,
                             &windowX, &windowY, &mask) == False)
            return {};
    }

    int flags = 0;
    if ((mask & ShiftMask) != 0)    flags |= juce::ModifierKeys::shiftModifier;
    if ((mask & ControlMask) != 0)  flags |= juce::ModifierKeys::ctrlModifier;
    if ((mask & Mod1Mask) != 0)     flags |= juce::ModifierKeys::altModifier;
    if ((mask & Button1Mask) != 0)  flags |= juce::ModifierKeys::leftButtonModifier;
    if ((mask & Button2Mask) != 0)  flags |= juce::ModifierKeys::middleButtonModifier;
    if ((mask & Button3Mask) != 0)  flags |= juce::ModifierKeys::rightButtonModifier;
    return juce::ModifierKeys (flags);
   #else
    return juce::ModifierKeys::getCurrentModifiersRealtime();
   #endif
}

} // namespace tizzo::platform

//==============================================================================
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

    // A window closed while it held the focus (a field being typed in) leaves it to no window at all
    // under some window managers: the host's window had handed it to ours, not to the manager.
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
        system->giveToHost (window, 0);
}

void HostKeysWhenUnused::globalFocusChanged (juce::Component*)
{
    followKeyReaders();
}

void HostKeysWhenUnused::followKeyReaders()
{
    auto* peer = window.getPeer();
    auto* native = peer != nullptr ? peer->getNativeHandle() : nullptr;
    const bool reads = windowReadsKeys (window);

    if (reads)
    {
        typedIn = juce::Component::getCurrentlyFocusedComponent();
        focusLeftTheHost = false;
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
    // The system side hands over only what the window holds.
    if (! system->giveToHost (window, time))
        return;

    // The framework may not hear that the window lost the focus (it had not yet heard it got it, for
    // an open popup's layer): a component of ours it still counts as focused would take the keys the
    // host's window now gets through its own peer, if the host is the framework's too.
    if (auto* focused = juce::Component::getCurrentlyFocusedComponent(); focused != nullptr && window.isParentOf (focused))
        focused->giveAwayKeyboardFocus();
}

// The window manager gives the focus back to the host's window when the user returns to it (a click
// on its title bar, Alt+Tab, another window closing), never to ours inside it, so the framework's
// own return of the focus to the field never runs. A field that was typed in when the focus left the
// host's window for another takes it back then, as in a dialog of the system's own; a focus that
// went straight to the host's window (a control of the host's, or our hand-over) ends it.
void HostKeysWhenUnused::followTheFieldTypedIn()
{
    if (typedIn == nullptr || system == nullptr || typedIn->hasKeyboardFocus (false))
        return;

    if (! typedIn->isShowing() || ! typedIn->getWantsKeyboardFocus() || ! window.isParentOf (typedIn))
    {
        typedIn = nullptr;
        return;
    }

    using Focus = tizzo::platform::HostKeyboardFocus::Focus;

    switch (system->whereIsFocus (window))
    {
        case Focus::elsewhere:
            focusLeftTheHost = true;
            return;

        case Focus::hostWindow:
            if (focusLeftTheHost && system->takeFromHost (window))
            {
                if (auto* peer = window.getPeer())
                    nativeWindowSet = peer->getNativeHandle();
                takesKeysSet = true;
                focusLeftTheHost = false;

                // At once, not when the framework hears of the focus: a tick in between would see no
                // field reading keys and hand them back.
                typedIn->grabKeyboardFocus();
                return;
            }
            break;

        case Focus::ours:
        case Focus::unknown:
            break;
    }

    typedIn = nullptr;
    focusLeftTheHost = false;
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
    if (popup != nullptr && ! popup->isShowing())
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
    return openPopup != nullptr && openPopup->isShowing() && openPopup->keyPressed (key);
}

void HostKeysWhenUnused::tick()
{
    followKeyReaders();
    followTheFieldTypedIn();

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
