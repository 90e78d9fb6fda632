// The X11 calls go through the framework's own loaded X library and display connection, which it
// exposes for this purpose; they must come before any other inclusion of the module's header.
#define JUCE_GUI_BASICS_INCLUDE_XHEADERS 1
#include <juce_gui_basics/juce_gui_basics.h>

#include "HostKeyboardFocus.h"

namespace tizzo::platform
{

namespace
{
   #if JUCE_LINUX || JUCE_BSD
    class X11HostKeyboardFocus final : public HostKeyboardFocus
    {
    public:
        bool giveToHost (juce::Component& window) override
        {
            auto* peer = window.getPeer();
            auto* display = juce::XWindowSystem::getInstance()->getDisplay();

            if (peer == nullptr || display == nullptr)
                return false;

            const auto ours = (::Window) peer->getNativeHandle();
            if (ours == 0)
                return false;

            auto& x = *juce::X11Symbols::getInstance();
            juce::XWindowSystemUtilities::ScopedXLock lock;

            const auto host = hostTopLevel (display, x, ours);
            if (host == 0)
                return false;

            XWindowAttributes attributes;
            if (x.xGetWindowAttributes (display, host, &attributes) == 0 || attributes.map_state != IsViewable)
                return false;

            x.xSetInputFocus (display, host, RevertToParent, CurrentTime);
            x.xFlush (display);
            return true;
        }

        void setTakesKeys (juce::Component& window, bool takesKeys) override
        {
            auto* peer = window.getPeer();
            auto* display = juce::XWindowSystem::getInstance()->getDisplay();

            if (peer == nullptr || display == nullptr)
                return;

            const auto ours = (::Window) peer->getNativeHandle();
            if (ours == 0)
                return;

            auto& x = *juce::X11Symbols::getInstance();
            juce::XWindowSystemUtilities::ScopedXLock lock;

            if (hostTopLevel (display, x, ours) == 0)
                return;

            XWindowAttributes attributes;
            if (x.xGetWindowAttributes (display, ours, &attributes) == 0)
                return;

            constexpr long keyEvents = KeyPressMask | KeyReleaseMask;
            const long mask = takesKeys ? (attributes.your_event_mask | keyEvents) : (attributes.your_event_mask & ~keyEvents);

            if (mask != attributes.your_event_mask)
            {
                x.xSelectInput (display, ours, mask);
                x.xFlush (display);
            }
        }

    private:
        // The host's window holding ours: the nearest ancestor that a window manager manages (it
        // carries WM_STATE: keys given to the manager's frame would reach no one), or without a
        // window manager the ancestor just below the root. None when ours is a top-level itself.
        static ::Window hostTopLevel (::Display* display, juce::X11Symbols& x, ::Window ours)
        {
            const auto wmState = x.xInternAtom (display, "WM_STATE", True);

            for (::Window current = ours;;)
            {
                const bool managed = wmState != None && hasProperty (display, x, current, wmState);

                ::Window root = 0, parent = 0, * children = nullptr;
                unsigned int numChildren = 0;
                if (x.xQueryTree (display, current, &root, &parent, &children, &numChildren) == 0)
                    return 0;
                if (children != nullptr)
                    x.xFree (children);

                if (managed || parent == root || parent == 0)
                    return current == ours ? 0 : current;

                current = parent;
            }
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
    };
   #else
    class NoHostKeyboardFocus final : public HostKeyboardFocus
    {
    public:
        bool giveToHost (juce::Component&) override { return false; }
        void setTakesKeys (juce::Component&, bool) override {}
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

} // namespace tizzo::platform

//==============================================================================
HostKeysWhenUnused::HostKeysWhenUnused (juce::Component& w, std::unique_ptr<tizzo::platform::HostKeyboardFocus> focus)
    : window (w), system (std::move (focus)),
      pressSeen (juce::Desktop::getInstance().getMainMouseSource().getLastMouseDownTime())
{
    juce::Desktop::getInstance().addFocusChangeListener (this);
}

HostKeysWhenUnused::~HostKeysWhenUnused()
{
    juce::Desktop::getInstance().removeFocusChangeListener (this);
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

    if (system == nullptr || native == nullptr || (native == nativeWindowSet && reads == takesKeysSet))
        return;

    system->setTakesKeys (window, reads);
    nativeWindowSet = native;
    takesKeysSet = reads;

    // The server passes a key on no further up than the focused window: once a field or a message
    // is done with the keys (Return, Escape), the host must have the focus again to get them.
    if (! reads)
        giveBackIfHeld();
}

void HostKeysWhenUnused::giveBackIfHeld()
{
    // Only a window that holds the system focus gives it away.
    if (auto* peer = window.getPeer(); peer != nullptr && peer->isFocused())
        system->giveToHost (window);
}

bool HostKeysWhenUnused::windowReadsKeys (const juce::Component& window)
{
    auto* focused = juce::Component::getCurrentlyFocusedComponent();
    return focused != nullptr && focused->getWantsKeyboardFocus() && (focused == &window || window.isParentOf (focused));
}

void HostKeysWhenUnused::tick()
{
    followKeyReaders();

    auto mouse = juce::Desktop::getInstance().getMainMouseSource();

    if (const auto lastPress = mouse.getLastMouseDownTime(); lastPress != pressSeen)
    {
        pressSeen = lastPress;
        pressPending = true;
    }

    // A release may still open or close a field or a message: judge once the buttons are up.
    if (! pressPending || mouse.isDragging())
        return;

    pressPending = false;

    // Presses anywhere in the process count (another window, the host's own if it is in this
    // process).
    if (system != nullptr && ! windowReadsKeys (window))
        giveBackIfHeld();
}
