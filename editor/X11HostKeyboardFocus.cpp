// The key routing's system calls on X11. Every request goes through XCB on the framework's own
// connection, as a request whose error comes back to the caller: the process's Xlib error handler,
// which in a plug-in is the host's (and which toolkits swap in and out as they please), never hears
// of one of ours, and the routing never installs a handler of its own. While the focus is away from
// the host's window, its changes, and the presses of the mouse's buttons, are read as events off a
// connection of the routing's own, which costs no round trip to the server; so are the presses while
// a field of ours has the keys. libxcb and libX11-xcb are loaded as the framework loads libX11: where
// either is missing, the routing leaves the keys to the framework; where libxcb-xinput (or the
// server's XInput 2.1) is missing, it hears no press: it cannot tell a quick click from no click,
// nor a press into the host's window while a field of ours has the keys.
#define JUCE_GUI_BASICS_INCLUDE_XHEADERS 1
#include <juce_gui_basics/juce_gui_basics.h>

#include "HostKeyboardFocus.h"

#if JUCE_LINUX || JUCE_BSD
 #include <xcb/xcb.h>
 #include <xcb/xinput.h>
 #include <xcb/xproto.h>

 #include <juce_events/native/juce_linux_EventLoopInternal.h>

 #include <dlfcn.h>

 #include <chrono>
 #include <cstdlib>
 #include <cstring>
 #include <optional>
 #include <utility>
#endif

namespace tizzo::platform
{

#if JUCE_LINUX || JUCE_BSD
namespace
{
    #define TIZZO_XCB_FUNCTIONS(X)                                                                        \
        X (connect) X (disconnect) X (connection_has_error) X (get_setup) X (flush) X (generate_id)       \
        X (poll_for_event) X (request_check) X (discard_reply) X (get_extension_data)                    \
        X (intern_atom) X (intern_atom_reply) X (get_input_focus) X (get_input_focus_reply)               \
        X (set_input_focus_checked) X (get_window_attributes) X (get_window_attributes_reply)             \
        X (change_window_attributes_checked) X (query_tree) X (query_tree_reply)                          \
        X (get_property) X (get_property_reply) X (get_property_value) X (get_property_value_length)      \
        X (grab_key_checked) X (ungrab_key_checked) X (create_window_checked) X (destroy_window_checked)  \
        X (change_property_checked) X (send_event_checked) X (query_pointer) X (query_pointer_reply)      \
        X (get_modifier_mapping) X (get_modifier_mapping_reply) X (get_modifier_mapping_keycodes)

    struct Xcb
    {
       #define TIZZO_XCB_MEMBER(name) decltype (&::xcb_##name) name = nullptr;
        TIZZO_XCB_FUNCTIONS (TIZZO_XCB_MEMBER)
       #undef TIZZO_XCB_MEMBER

        // libX11-xcb's XGetXCBConnection: the XCB connection under an Xlib display.
        xcb_connection_t* (*connectionOf) (::Display*) = nullptr;

        // libxcb-xinput's: the extension, and the requests that ask for the buttons' raw presses.
        struct Input
        {
            xcb_extension_t* id = nullptr;
            decltype (&::xcb_input_xi_query_version) queryVersion = nullptr;
            decltype (&::xcb_input_xi_query_version_reply) queryVersionReply = nullptr;
            decltype (&::xcb_input_xi_select_events_checked) selectEvents = nullptr;

            bool complete() const { return id != nullptr && queryVersion != nullptr && queryVersionReply != nullptr && selectEvents != nullptr; }
        };

        // Null where libxcb-xinput or a function of it is missing.
        const Input* input() const { return inputFunctions.complete() ? &inputFunctions : nullptr; }

        // Null where a library or a function is missing.
        static const Xcb* get()
        {
            static const Xcb loaded = []
            {
                Xcb x;
                auto* xcb = dlopen ("libxcb.so.1", RTLD_LAZY | RTLD_LOCAL);
                auto* bridge = dlopen ("libX11-xcb.so.1", RTLD_LAZY | RTLD_LOCAL);
                if (xcb == nullptr || bridge == nullptr)
                    return x;

                bool all = true;
               #define TIZZO_XCB_LOAD(name) all = (x.name = (decltype (x.name)) dlsym (xcb, "xcb_" #name)) != nullptr && all;
                TIZZO_XCB_FUNCTIONS (TIZZO_XCB_LOAD)
               #undef TIZZO_XCB_LOAD
                x.connectionOf = (decltype (x.connectionOf)) dlsym (bridge, "XGetXCBConnection");
                x.complete = all && x.connectionOf != nullptr;

                if (auto* xinput = dlopen ("libxcb-xinput.so.0", RTLD_LAZY | RTLD_LOCAL))
                {
                    x.inputFunctions.id = (xcb_extension_t*) dlsym (xinput, "xcb_input_id");
                    x.inputFunctions.queryVersion = (decltype (Input::queryVersion)) dlsym (xinput, "xcb_input_xi_query_version");
                    x.inputFunctions.queryVersionReply = (decltype (Input::queryVersionReply)) dlsym (xinput, "xcb_input_xi_query_version_reply");
                    x.inputFunctions.selectEvents = (decltype (Input::selectEvents)) dlsym (xinput, "xcb_input_xi_select_events_checked");
                }
                return x;
            }();
            return loaded.complete ? &loaded : nullptr;
        }

        bool complete = false;
        Input inputFunctions;
    };
    #undef TIZZO_XCB_FUNCTIONS

    struct Free
    {
        void operator() (void* p) const noexcept { std::free (p); }
    };

    template <typename T>
    using Owned = std::unique_ptr<T, Free>;

    // The reply to a request, null where the request failed; its error goes no further.
    template <typename ReplyFunction, typename Cookie>
    auto replyTo (ReplyFunction replyFunction, xcb_connection_t* c, Cookie cookie)
    {
        xcb_generic_error_t* error = nullptr;
        auto* reply = replyFunction (c, cookie, &error);
        std::free (error);
        return Owned<std::remove_pointer_t<decltype (reply)>> (reply);
    }

    // The parent of a window, 0 for the root; nullopt where the server could not say (it is gone).
    std::optional<xcb_window_t> parentOf (const Xcb& x, xcb_connection_t* c, xcb_window_t w)
    {
        auto tree = replyTo (x.query_tree_reply, c, x.query_tree (c, w));
        if (tree == nullptr)
            return std::nullopt;
        return tree->parent == tree->root ? (xcb_window_t) 0 : tree->parent;
    }

    // Waits for the server's word on a request: true where it did what was asked.
    bool succeeded (const Xcb& x, xcb_connection_t* c, xcb_void_cookie_t cookie)
    {
        auto* error = x.request_check (c, cookie);
        std::free (error);
        return error == nullptr;
    }

    // Sends a request whose outcome does not matter; an error it causes is dropped when it arrives.
    void send (const Xcb& x, xcb_connection_t* c, xcb_void_cookie_t cookie)
    {
        x.discard_reply (c, cookie.sequence);
        x.flush (c);
    }

    xcb_atom_t atom (const Xcb& x, xcb_connection_t* c, const char* name, bool onlyIfExists)
    {
        auto reply = replyTo (x.intern_atom_reply, c, x.intern_atom (c, onlyIfExists ? 1 : 0, (uint16_t) strlen (name), name));
        return reply != nullptr ? reply->atom : (xcb_atom_t) XCB_ATOM_NONE;
    }

    // The first 32-bit value of a property, nullopt where the window has none of that type.
    std::optional<uint32_t> property32 (const Xcb& x, xcb_connection_t* c, xcb_window_t w, xcb_atom_t property, xcb_atom_t type)
    {
        auto reply = replyTo (x.get_property_reply, c, x.get_property (c, 0, w, property, type, 0, 1));
        if (reply == nullptr || reply->type != type || reply->format != 32 || x.get_property_value_length (reply.get()) < 4)
            return std::nullopt;
        uint32_t value = 0;
        memcpy (&value, x.get_property_value (reply.get()), sizeof (value));
        return value;
    }

    // A resource id carries its client's base in the bits outside the server's resource mask.
    bool sameClient (const Xcb& x, xcb_connection_t* c, xcb_window_t a, xcb_window_t b)
    {
        const auto clientBits = ~x.get_setup (c)->resource_id_mask;
        return (a & clientBits) == (b & clientBits);
    }

    bool isViewable (const Xcb& x, xcb_connection_t* c, xcb_window_t w)
    {
        auto attributes = replyTo (x.get_window_attributes_reply, c, x.get_window_attributes (c, w));
        return attributes != nullptr && attributes->map_state == XCB_MAP_STATE_VIEWABLE;
    }

    // Where the pointer is, seen from the host's window: over the host's own window (or a window of
    // the host's own inside it), over ours, over a window of another client's inside the host's (an
    // embedded program's), or outside it (beside it, on the window manager's frame around it, or
    // where another top-level window lies over it). Walks down from the root along the windows that
    // hold the pointer, one round trip a level; nullopt where the server could not say.
    enum class Place { outside, hostsOwn, ours, anotherClients };

    // A press the user made for something of the host's: not ours (a click into ours gives ours the
    // focus, as the framework takes it for every press, and keeps a field of ours reading keys where
    // it lands on it), not on the frame (a way back).
    bool intoTheHostsControls (Place p) { return p == Place::hostsOwn || p == Place::anotherClients; }

    struct Pointer
    {
        Place place = Place::outside;
        bool buttonHeld = false;   // any of the first five, now
        xcb_window_t window = XCB_NONE;   // ours, or the other client's window inside the host's, it is over
    };

    std::optional<Pointer> pointerOver (const Xcb& x, xcb_connection_t* c, xcb_window_t root, xcb_window_t host, xcb_window_t ours)
    {
        constexpr uint16_t buttons = XCB_KEY_BUT_MASK_BUTTON_1 | XCB_KEY_BUT_MASK_BUTTON_2 | XCB_KEY_BUT_MASK_BUTTON_3
                                   | XCB_KEY_BUT_MASK_BUTTON_4 | XCB_KEY_BUT_MASK_BUTTON_5;

        Pointer found;
        auto w = root;
        for (int depth = 0; depth < 32; ++depth)
        {
            auto pointer = replyTo (x.query_pointer_reply, c, x.query_pointer (c, w));
            if (pointer == nullptr)
                return std::nullopt;
            if (w == root)
                found.buttonHeld = (pointer->mask & buttons) != 0;

            const auto child = pointer->child;
            if (! pointer->same_screen || child == XCB_NONE)
                break;

            if (found.place == Place::hostsOwn)
            {
                if (child == ours)
                    return Pointer { Place::ours, found.buttonHeld, child };
                if (! sameClient (x, c, child, host))
                    return Pointer { Place::anotherClients, found.buttonHeld, child };
            }
            else if (child == host)
            {
                found.place = Place::hostsOwn;
            }
            w = child;
        }
        return found;
    }

    // A connection of the routing's own. Once it follows the focus (after the focus left the host's
    // window), it hears the focus changes of the windows it watches: the host's top-level window (the
    // focus entering or leaving it or any window inside it) and each window of another client's that a
    // look found the focus on (another client's window inside the host's, whose focus may pass to the
    // host's own without the host's top-level hearing of it).
    // Where the server has XInput 2.1 or later, it also hears every press of a mouse button, anywhere
    // (the raw events, sent to every client that asks, whatever grabs the window manager holds), as
    // the master pointer has them, and looks where the pointer is when it reads one. The server
    // writes both to the connection in the order it made them, so that the press a focus change
    // followed is known however quickly the button was released, and whether the window manager
    // moved the focus at the press (openbox and mutter, under a grab of the pointer) or after its
    // release (fluxbox).
    // XCB alone, and every request on it either waited for or sent with its reply discarded: an error
    // (a watched window that is gone) never reaches a handler.
    class FocusWatch
    {
    public:
        FocusWatch (const Xcb& xcb, const char* displayName, xcb_window_t rootWindow, xcb_window_t hostWindow, xcb_window_t oursWindow)
            : x (xcb), c (x.connect (displayName, nullptr)), root (rootWindow), host (hostWindow), ours (oursWindow)
        {
            // Waited for: every press from here on is heard.
            if (isOn())
                hearsButtons = selectRawButtons();
        }

        ~FocusWatch() { x.disconnect (c); }

        bool isOn() const { return x.connection_has_error (c) == 0; }
        bool watches (xcb_window_t hostWindow) const { return host == hostWindow && isOn(); }

        // Begins to follow the focus once it left the host's window: its changes on the host's window
        // are heard from then on (the caller looks again, for one made before), and only presses read
        // from then on count for the way back. The host's window is asked for nothing while ours
        // holds the focus. True where it began now.
        bool follow()
        {
            if (following)
                return false;
            readWhatCame();
            watch (host);
            pressSinceMove = pressBeforeMove = std::nullopt;
            moveHeard = pressIntoHost = false;
            move = Move::none;
            following = true;
            return true;
        }

        bool follows() const { return following; }

        // Follows the focus on another window taken for the host's (a window manager marked the one
        // inside the frame first taken for it): its changes are heard from then on, the frame's no
        // longer. The presses heard so far still count for the way back, placed anew: they were placed
        // against the frame, and one on the frame itself (its title bar, a border) is a way back,
        // while one into the window now taken for the host's is a press into it.
        void followInstead (xcb_window_t hostWindow)
        {
            const uint32_t none = 0;
            send (x, c, x.change_window_attributes_checked (c, host, XCB_CW_EVENT_MASK, &none));
            host = hostWindow;
            watch (host);
            for (auto* press : { &pressSinceMove, &pressBeforeMove })
                if (press->has_value())
                    (*press)->place = (*press)->window == host ? Place::hostsOwn : Place::outside;
        }

        // Waits until the server selected the window's focus changes: a move out of it from then on
        // is heard (the caller looks again, for one made before).
        void watch (xcb_window_t w) { succeeded (x, c, watchCookie (w)); }

        // Whether the focus moved since the last call: the focus events that came in, read off the
        // connection's socket without asking the server anything (a press read on the way is looked
        // up). Other events (those every client gets, such as a change of the keyboard's mapping) are
        // no move.
        bool moved()
        {
            readWhatCame();
            return std::exchange (moveHeard, false) || ! isOn();
        }

        // The press read since the last call, if any (the last, where there were several).
        struct Press
        {
            Place place;
            xcb_timestamp_t time;
            xcb_window_t window;   // as the pointer's
        };

        std::optional<Press> newPress()
        {
            readWhatCame();
            return std::exchange (unasked, std::nullopt);
        }

        // Whether the last move of the focus came with a press into the host's controls (another
        // client's window inside the host's too): one pressed after the move before it, held through
        // the move or released before it. A press since the last move heard decides instead: the
        // focus may have moved with it where no watched window heard it. nullopt where the server
        // sends no raw button events. A round trip first, so that every event the server sent before
        // the focus came back has been read.
        std::optional<bool> lastMoveCameWithPressIntoHost()
        {
            if (! hearsButtons)
                return std::nullopt;
            readEverythingSent();
            const auto& press = pressSinceMove.has_value() ? pressSinceMove : pressBeforeMove;
            return press.has_value() && intoTheHostsControls (press->place);
        }

        // Whether a button was pressed into the host's controls (another client's window inside the
        // host's too) since the watch began (or began to follow the focus); nullopt where the server
        // sends no raw button events. A round trip first, as above.
        std::optional<bool> pressIntoHostHeard()
        {
            if (! hearsButtons)
                return std::nullopt;
            readEverythingSent();
            return pressIntoHost;
        }

        FocusWatch (const FocusWatch&) = delete;
        FocusWatch& operator= (const FocusWatch&) = delete;

    private:
        xcb_void_cookie_t watchCookie (xcb_window_t w)
        {
            const uint32_t mask = XCB_EVENT_MASK_FOCUS_CHANGE;
            return x.change_window_attributes_checked (c, w, XCB_CW_EVENT_MASK, &mask);
        }

        // XInput 2.1 is the first whose raw events come during another client's grab (the window
        // manager's, which it holds on a press for click-to-focus). The master devices' only: a
        // press is heard once, whichever device made it.
        bool selectRawButtons()
        {
            const auto* in = x.input();
            const auto* extension = in != nullptr ? x.get_extension_data (c, in->id) : nullptr;
            if (extension == nullptr || ! extension->present)
                return false;

            auto version = replyTo (in->queryVersionReply, c, in->queryVersion (c, 2, 2));
            if (version == nullptr || version->major_version < 2 || (version->major_version == 2 && version->minor_version < 1))
                return false;

            struct
            {
                xcb_input_event_mask_t head;
                uint32_t mask;
            } buttons { { XCB_INPUT_DEVICE_ALL_MASTER, 1 }, XCB_INPUT_XI_EVENT_MASK_RAW_BUTTON_PRESS };
            if (! succeeded (x, c, in->selectEvents (c, root, 1, &buttons.head)))
                return false;

            inputOpcode = extension->major_opcode;
            return true;
        }

        void readEverythingSent()
        {
            std::free (x.get_input_focus_reply (c, x.get_input_focus (c), nullptr));
            readWhatCame();
        }

        void readWhatCame()
        {
            while (auto* event = x.poll_for_event (c))
            {
                read (*event);
                std::free (event);
            }
        }

        void read (const xcb_generic_event_t& event)
        {
            const auto type = event.response_type & 0x7f;

            if (type == XCB_FOCUS_IN || type == XCB_FOCUS_OUT)
            {
                // A move heard on any watched window, the one the focus left included, counts for the
                // press rule, once: the server sends the FocusOut events of one move, then its FocusIn
                // events, so a FocusOut after a FocusIn begins the next. Heard, but not counted: the
                // focus events of a grab of the keyboard (a menu's) and of its end, which say nothing
                // of a press, and a move between a watched window and a window inside it (GTK passes
                // the focus its window was given on to a child of its own once the window manager
                // tells it, after the press is over).
                moveHeard = true;
                const auto& focus = reinterpret_cast<const xcb_focus_in_event_t&> (event);
                if ((focus.mode == XCB_NOTIFY_MODE_NORMAL || focus.mode == XCB_NOTIFY_MODE_WHILE_GRABBED)
                    && focus.detail != XCB_NOTIFY_DETAIL_INFERIOR)
                {
                    if (move == Move::none || (type == XCB_FOCUS_OUT && move == Move::in))
                        pressBeforeMove = std::exchange (pressSinceMove, std::nullopt);
                    move = type == XCB_FOCUS_IN ? Move::in : Move::out;
                }
                return;
            }

            move = Move::none;

            // The wheel's buttons (4 to 7) scroll: no click.
            const auto& raw = reinterpret_cast<const xcb_input_raw_button_press_event_t&> (event);
            if (type != XCB_GE_GENERIC || ! hearsButtons || raw.extension != inputOpcode
                || raw.event_type != XCB_INPUT_RAW_BUTTON_PRESS || (raw.detail >= 4 && raw.detail <= 7))
                return;

            // Looked up as it is read: where the pointer is now, for a click at the place it was.
            const auto pointer = pointerOver (x, c, root, host, ours).value_or (Pointer {});
            pressSinceMove = unasked = Press { pointer.place, raw.time, pointer.window };
            pressIntoHost = pressIntoHost || intoTheHostsControls (pointer.place);
        }

        const Xcb& x;
        xcb_connection_t* const c;
        const xcb_window_t root;
        xcb_window_t host;
        const xcb_window_t ours;
        bool hearsButtons = false;
        uint8_t inputOpcode = 0;
        bool following = false, moveHeard = false, pressIntoHost = false;
        enum class Move { none, out, in } move = Move::none;   // the kind of the last focus event counted of the move going on
        std::optional<Press> pressSinceMove, pressBeforeMove, unasked;
    };

    class X11HostKeyboardFocus final : public HostKeyboardFocus
    {
    public:
        ~X11HostKeyboardFocus() override
        {
            watch.reset();
            if (stampWindow == 0)
                return;

            if (auto* system = juce::XWindowSystem::getInstanceWithoutCreating(); system != nullptr && xcb != nullptr)
                if (auto* display = system->getDisplay())
                {
                    juce::XWindowSystemUtilities::ScopedXLock lock;
                    auto* c = xcb->connectionOf (display);
                    send (*xcb, c, xcb->destroy_window_checked (c, stampWindow));
                }
        }

        unsigned long pressTime (juce::Component& window) override
        {
            return withHost (window, 0ul, [this] (Connection& on)
            {
                const auto cookie = askServerTime (on);
                if (! cookie.has_value() || ! succeeded (*xcb, on.c, *cookie))
                    return 0ul;
                return serverTimeSeen (on);
            }, Parent::asWorkedOut);
        }

        bool giveToHost (juce::Component& window, unsigned long time) override
        {
            return withHost (window, false, [this, time] (Connection& on)
            {
                // Only a window that holds the system focus gives it away.
                const auto focusCookie = xcb->get_input_focus (on.c);
                const auto attributesCookie = xcb->get_window_attributes (on.c, on.host);
                auto focus = replyTo (xcb->get_input_focus_reply, on.c, focusCookie);
                auto attributes = replyTo (xcb->get_window_attributes_reply, on.c, attributesCookie);
                if (focus == nullptr || focus->focus != on.ours
                    || attributes == nullptr || attributes->map_state != XCB_MAP_STATE_VIEWABLE)
                    return false;

                send (*xcb, on.c, xcb->set_input_focus_checked (on.c, XCB_INPUT_FOCUS_PARENT, on.host, (xcb_timestamp_t) time));
                return true;
            });
        }

        void setTakesKeys (juce::Component& window, bool takesKeys) override
        {
            withHost (window, false, [this, takesKeys] (Connection& on)
            {
                selectKeyEvents (on, takesKeys);
                return true;
            });
        }

        std::optional<unsigned long> pressIntoHostsWindow (juce::Component& window) override
        {
            return withHost (window, std::optional<unsigned long>(), [this] (Connection& on) -> std::optional<unsigned long>
            {
                if (! startWatching (on))
                    return std::nullopt;
                const auto press = watch->newPress();
                if (! press.has_value() || press->place != Place::hostsOwn)
                    return std::nullopt;
                return (unsigned long) press->time;
            }, Parent::asWorkedOut);
        }

        Focus whereIsFocus (juce::Component& window) override
        {
            return withHost (window, Focus::unknown, [this] (Connection& on)
            {
                if (watch != nullptr && ! watch->watches (on.host))
                    watch.reset();   // its connection broke

                const bool following = watch != nullptr && watch->follows();
                const bool moved = following && watch->moved();
                if (lastLook.host == on.host && ! moved
                    && (following
                        || (lastLook.place == Focus::elsewhere && std::chrono::steady_clock::now() < lastLook.at + unwatchedLookInterval)))
                    return lastLook.place;   // without a watch (no connection could be had): a few looks a second

                // A host's window taken for the frame of a window manager that had not yet marked the
                // window it manages is worked out again once the focus moves: the watch may be
                // watching the frame.
                if (! holder.settled && ! workOutHolderAgain (on))
                    return Focus::unknown;

                look (on);

                // The focus went elsewhere: from now on its changes are told by events. The look is
                // made once more after the watch began, for a change that came in between. A server
                // that refuses the connection is asked once each time the focus goes away.
                if (lastLook.place == Focus::elsewhere && startWatching (on) && watch->follow())
                    look (on);

                // A host that hides its window with ours in it (Ardour's plug-in window, closed) closes
                // nothing of ours: the focus ours had goes up to the window manager's frame and, once
                // that goes too, to no window, where the manager's own move of it to the host's main
                // window may lose to a take-back of ours stamped later (jwm's, stamped with the click
                // on its close button). The look that finds it on no window, the host's window hidden,
                // asks the manager as a closing window of ours does, once while the field is followed.
                if (lastLook.place == Focus::elsewhere && ! parentAsked && noWindowHas (on, lastLook.window)
                    && ! isViewable (*xcb, on.c, on.host))
                    parentAsked = askToActivateTheHostsParent (on);

                return lastLook.place;
            }, Parent::asWorkedOut);
        }

        void stopWatchingFocus() override
        {
            watch.reset();
            watchTried = false;
            parentAsked = false;
            lastLook = {};
        }

        bool takeFromHost (juce::Component& window, TakeBack why) override
        {
            const bool taken = withHost (window, false, [this, why] (Connection& on)
            {
                const auto pressed = [&] { return why == TakeBack::fromOurs ? pressedIntoHostSinceTheKeys (on) : pressedIntoHost (on); };
                if (pressed())
                    return false;

                const auto eventsBefore = eventMaskOf (on);
                if (! eventsBefore.has_value())
                    return false;

                // Key events first: a key typed between the two would otherwise pass on to the host.
                // Stamped with the time of the look that saw the focus back: a focus change made since
                // wins. One that left it with the host's window (a window manager setting it there
                // again for the same return: compiz as Alt goes up) is part of the way back: looked at
                // anew, the focus is set again, at most twice, while no press came.
                setEventMask (on, *eventsBefore, *eventsBefore | keyEvents);
                for (int set = 0; set < 3; ++set)
                {
                    if (set > 0)
                    {
                        look (on);
                        if (lastLook.place != Focus::hostWindow || pressed())
                            break;
                    }
                    send (*xcb, on.c, xcb->set_input_focus_checked (on.c, XCB_INPUT_FOCUS_PARENT, on.ours, lastLook.time));
                    auto focus = replyTo (xcb->get_input_focus_reply, on.c, xcb->get_input_focus (on.c));
                    if (focus != nullptr && focus->focus == on.ours)
                        return true;
                }

                // Refused: keys typed over ours go on to the host's window, as before.
                setEventMask (on, *eventsBefore | keyEvents, *eventsBefore);
                return false;
            });

            // The server's word on the take-back came on the framework's connection, and with it the
            // FocusIn of ours, which then waits in the connection's queue. Left there until the focus
            // moves again (a window manager setting it on the host's window once more), the framework
            // would find the focus gone when it reads that FocusIn, and, never having counted ours
            // focused, ignore the FocusOut after it: the field would keep the keys for the framework
            // while the host's window has them. So the framework handles it at once, while ours has
            // the focus. Anything a handled event does happens inside the take-back: a key read then
            // may close the field.
            if (taken)
                deliverEventsAlreadyRead();
            return taken;
        }

        void setTakesEscape (juce::Component& window, bool takesEscape) override
        {
            withHost (window, false, [this, takesEscape] (Connection& on)
            {
                // A passive grab: the server gives ours a plain Escape pressed while the pointer is
                // over it inside the focused window (or while ours has the focus), whatever key
                // events it takes; Caps Lock and Num Lock may be on.
                const auto escape = (xcb_keycode_t) juce::X11Symbols::getInstance()->xKeysymToKeycode (on.display, XK_Escape);
                if (escape == 0)
                    return false;

                for (const uint16_t locks : { (uint16_t) 0, (uint16_t) XCB_MOD_MASK_LOCK, (uint16_t) XCB_MOD_MASK_2,
                                              (uint16_t) (XCB_MOD_MASK_LOCK | XCB_MOD_MASK_2) })
                    send (*xcb, on.c, takesEscape
                        ? xcb->grab_key_checked (on.c, 1, on.ours, locks, escape, XCB_GRAB_MODE_ASYNC, XCB_GRAB_MODE_ASYNC)
                        : xcb->ungrab_key_checked (on.c, escape, on.ours, locks));
                return true;
            });
        }

        void leaveToHost (juce::Component& window) override
        {
            withHost (window, false, [this] (Connection& on)
            {
                const auto focusCookie = xcb->get_input_focus (on.c);
                const auto attributesCookie = xcb->get_window_attributes (on.c, on.host);
                auto focus = replyTo (xcb->get_input_focus_reply, on.c, focusCookie);
                auto attributes = replyTo (xcb->get_window_attributes_reply, on.c, attributesCookie);
                if (focus == nullptr || attributes == nullptr)
                    return false;

                if (attributes->map_state == XCB_MAP_STATE_VIEWABLE)
                {
                    if (focus->focus != on.ours)
                        return false;
                    send (*xcb, on.c, xcb->set_input_focus_checked (on.c, XCB_INPUT_FOCUS_PARENT, on.host, XCB_CURRENT_TIME));
                    return true;
                }

                // The host's window went first, and with it the focus ours had.
                return noWindowHas (on, focus->focus) && askToActivateTheHostsParent (on);
            });
        }

    private:
        // What a call works on: the display, its XCB connection, ours and the host's window.
        struct Connection
        {
            ::Display* display;
            xcb_connection_t* c;
            xcb_window_t ours, host;
        };

        static xcb_window_t rootOf (Connection& on)
        {
            return (xcb_window_t) juce::X11Symbols::getInstance()->xDefaultRootWindow (on.display);
        }

        // Whether the focus is with no window that could take keys: none, the root window, or ours,
        // where the host's window went.
        static bool noWindowHas (Connection& on, xcb_window_t focus)
        {
            return focus == XCB_NONE || focus == XCB_INPUT_FOCUS_POINTER_ROOT || focus == rootOf (on) || focus == on.ours;
        }

        // The host's window went, and with it the focus ours had: the window manager, which knows of
        // no window inside the host's, may leave the focus to none. Where no window has it (the
        // caller tells), the manager is asked to activate the window the host's belonged to (its
        // transient parent), and decides, stamping its decision with the server's time, as a request
        // of the user's own would be. True where it was asked.
        bool askToActivateTheHostsParent (Connection& on)
        {
            const auto root = rootOf (on);
            const auto parent = property32 (*xcb, on.c, on.host, XCB_ATOM_WM_TRANSIENT_FOR, XCB_ATOM_WINDOW);
            if (! parent.has_value() || *parent == 0 || ! isViewable (*xcb, on.c, *parent))
                return false;

            const auto activeWindow = atom (*xcb, on.c, "_NET_ACTIVE_WINDOW", false);
            const auto stamp = askServerTime (on);
            const auto time = stamp.has_value() && succeeded (*xcb, on.c, *stamp) ? serverTimeSeen (on) : 0ul;

            xcb_client_message_event_t request {};
            request.response_type = XCB_CLIENT_MESSAGE;
            request.format = 32;
            request.window = *parent;
            request.type = activeWindow;
            request.data.data32[0] = 1;   // the request of an application
            request.data.data32[1] = (uint32_t) time;
            send (*xcb, on.c, xcb->send_event_checked (on.c, 0, root,
                                                       XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT | XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY,
                                                       (const char*) &request));
            return true;
        }

        // The host's window holding one native window of ours, worked out once for it and then only
        // checked against its parent: a host that moves ours into another window is asked anew. Not
        // settled while a window of another client's (a window manager's frame) lies around the
        // window taken for it and no window carries WM_STATE yet: a manager that is still starting
        // marks the host's window later, and each call that checks the parent works it out again.
        struct Holder
        {
            xcb_window_t ours = 0;
            xcb_window_t parent = 0;   // ours' parent when it was worked out
            xcb_window_t host = 0;     // 0: ours is a top-level window, held by no host
            bool settled = true;

            bool operator== (const Holder& o) const { return ours == o.ours && parent == o.parent && host == o.host; }
        };

        // Whether a call first asks the server for ours' parent, to see whether the host moved ours
        // into another window, or trusts the host's window worked out for it (the tick's looks and
        // the press's stamp, which come often and change nothing).
        enum class Parent { checked, asWorkedOut };

        // Runs `use` with the display locked, given the host's window holding the window's native
        // window; `otherwise` where there is none.
        template <typename Result, typename Use>
        Result withHost (juce::Component& window, Result otherwise, Use&& use, Parent parent = Parent::checked)
        {
            auto* peer = window.getPeer();
            auto* system = juce::XWindowSystem::getInstanceWithoutCreating();
            auto* display = system != nullptr ? system->getDisplay() : nullptr;
            const auto ours = peer != nullptr ? (xcb_window_t) (juce::pointer_sized_uint) peer->getNativeHandle() : (xcb_window_t) 0;

            if (display == nullptr || ours == 0 || xcb == nullptr)
                return otherwise;

            // A top-level window stays one: the Standalone asks the server nothing.
            if (holder.ours == ours && holder.host == 0)
                return otherwise;

            juce::XWindowSystemUtilities::ScopedXLock lock;
            Connection on { display, xcb->connectionOf (display), ours, 0 };

            const bool checkAgain = holder.ours != ours
                                 || (parent == Parent::checked
                                     && (! holder.settled || parentOf (*xcb, on.c, ours) != std::optional<xcb_window_t> (holder.parent)));
            if (checkAgain ? ! workOutHolderAgain (on) : holder.host == 0)
                return otherwise;

            on.host = holder.host;
            return use (on);
        }

        // Works out the host's window anew, and ends a watch of another; false where ours is held by
        // none. Where the window manager marked the host's window inside the frame first taken for
        // it, a watch following the focus follows it on the host's window instead: the presses it
        // heard count for the move that brought the focus back.
        bool workOutHolderAgain (Connection& on)
        {
            const auto found = workOutHolder (on);
            const bool sameWindowOfOurs = found.host != 0 && found.host != holder.host && found.ours == holder.ours
                                           && found.parent == holder.parent && watch != nullptr && watch->follows()
                                           && watch->watches (holder.host);
            if (sameWindowOfOurs)
                watch->followInstead (found.host);
            else if (! (found == holder))
            {
                stopWatchingFocus();
            }
            holder = found;
            on.host = holder.host;
            return holder.host != 0;
        }

        // A watch of the focus and the presses begins, unless one is on already or, since the last
        // stopWatchingFocus, could not be had; true where one is on.
        bool startWatching (Connection& on)
        {
            if (watch == nullptr && ! watchTried)
            {
                watchTried = true;
                watch = std::make_unique<FocusWatch> (*xcb, DisplayString (on.display), rootOf (on), on.host, on.ours);
                if (! watch->isOn())
                    watch.reset();
            }
            return watch != nullptr && watch->watches (on.host);
        }

        // The host's window: the nearest ancestor that a window manager manages (its WM_STATE says
        // Normal or Iconic: keys given to the manager's frame would reach no one), or without a window
        // manager the ancestor just below the root. A WM_STATE that says Withdrawn is a window no
        // longer managed (compiz leaves one on GTK's plug window when it embeds, ours' parent in
        // jalv.gtk3). None when ours is a top-level window itself. Reads no further up than any host
        // nests its windows; where a window is gone, it is asked anew next time.
        Holder workOutHolder (Connection& on)
        {
            if (wmState == XCB_ATOM_NONE)
                wmState = atom (*xcb, on.c, "WM_STATE", true);

            Holder found;
            found.ours = on.ours;

            auto current = on.ours;
            bool managed = false;
            for (int depth = 0; depth < 32; ++depth)
            {
                if (wmState != XCB_ATOM_NONE && isManaged (on, current))
                {
                    managed = true;
                    break;
                }

                const auto parent = parentOf (*xcb, on.c, current);
                if (! parent.has_value())
                    return {};
                if (current == on.ours)
                    found.parent = *parent;
                if (*parent == 0)
                    break;
                current = *parent;
            }

            found.host = current == on.ours ? 0 : current;
            found.settled = managed || found.host == 0 || sameClient (*xcb, on.c, found.host, found.parent);
            return found;
        }

        bool isManaged (Connection& on, xcb_window_t w)
        {
            constexpr uint32_t normal = 1, iconic = 3;
            const auto state = property32 (*xcb, on.c, w, wmState, wmState);
            return state == normal || state == iconic;
        }

        // Where the focus is, with the server's time of the look (one round trip for both), and the
        // focused window watched too while it is another's. Once the server watches it, a look again:
        // the focus may have left it before, unheard.
        void look (Connection& on)
        {
            xcb_window_t watched = XCB_NONE;
            for (int round = 0; round < 3; ++round)
            {
                const auto focus = lookOnce (on);
                if (lastLook.place != Focus::elsewhere || watch == nullptr || ! watch->follows() || focus == XCB_NONE
                    || focus == XCB_INPUT_FOCUS_POINTER_ROOT || focus == watched)
                    return;
                watch->watch (focus);
                watched = focus;
            }
        }

        // The focused window, None where the server could not say.
        xcb_window_t lookOnce (Connection& on)
        {
            const auto stamp = askServerTime (on);
            auto focus = replyTo (xcb->get_input_focus_reply, on.c, xcb->get_input_focus (on.c));
            if (stamp.has_value())
                xcb->discard_reply (on.c, stamp->sequence);

            lastLook = { on.host, Focus::unknown, XCB_NONE, stamp.has_value() ? (xcb_timestamp_t) serverTimeSeen (on) : (xcb_timestamp_t) 0,
                         std::chrono::steady_clock::now() };
            if (focus == nullptr)
                return XCB_NONE;

            lastLook.window = focus->focus;
            lastLook.place = placeOf (on, focus->focus);
            return focus->focus;
        }

        // The host's is its top-level window and any window of the same client inside it (GTK passes
        // the focus to a hidden child of its top-level window). A window of another client inside it
        // (another plug-in's, an embedded program's) is not.
        Focus placeOf (Connection& on, xcb_window_t focus)
        {
            if (focus == on.ours)
                return Focus::ours;

            if (focus == XCB_NONE || focus == XCB_INPUT_FOCUS_POINTER_ROOT || ! sameClient (*xcb, on.c, focus, on.host))
                return Focus::elsewhere;

            auto w = focus;
            for (int depth = 0; depth < 32 && w != 0; ++depth)
            {
                if (w == on.host)
                    return Focus::hostWindow;
                const auto parent = parentOf (*xcb, on.c, w);
                if (! parent.has_value())
                    return Focus::elsewhere;   // gone already: not the host's
                w = *parent;
            }
            return Focus::elsewhere;
        }

        // Whether the window manager gave the host's window the focus for a press into its controls:
        // the last move of the focus came with such a press, as the watch heard it; where the watch
        // hears no presses, a button is held now with the pointer there. A press on its frame (the
        // title bar), into ours or on another window (its close button), Alt+Tab or another window
        // closing are no press into them.
        bool pressedIntoHost (Connection& on)
        {
            if (watch != nullptr && watch->watches (on.host))
                if (const auto heard = watch->lastMoveCameWithPressIntoHost())
                    return *heard;

            const auto pointer = pointerOver (*xcb, on.c, rootOf (on), on.host, on.ours);
            return pointer.has_value() && pointer->buttonHeld && intoTheHostsControls (pointer->place);
        }

        // Whether a button was pressed into the host's controls since a component of ours last had
        // the keys: the watch that hears the presses while one reads keys began then (at the last
        // take-back, or on the window's first tick after a click into the field), or begins now
        // where none is on yet (a window manager may set the focus on the host's window before that
        // tick). A press on the frame (its title bar), beside it or into ours is none. True where
        // presses cannot be heard.
        bool pressedIntoHostSinceTheKeys (Connection& on)
        {
            const auto heard = startWatching (on) ? watch->pressIntoHostHeard() : std::nullopt;
            return heard.value_or (true);
        }

        static constexpr uint32_t keyEvents = XCB_EVENT_MASK_KEY_PRESS | XCB_EVENT_MASK_KEY_RELEASE;

        // The events the framework's connection takes on ours; nullopt where ours is gone.
        std::optional<uint32_t> eventMaskOf (Connection& on)
        {
            auto attributes = replyTo (xcb->get_window_attributes_reply, on.c, xcb->get_window_attributes (on.c, on.ours));
            return attributes != nullptr ? std::optional<uint32_t> (attributes->your_event_mask) : std::nullopt;
        }

        void setEventMask (Connection& on, uint32_t current, uint32_t wanted)
        {
            if (wanted != current)
                send (*xcb, on.c, xcb->change_window_attributes_checked (on.c, on.ours, XCB_CW_EVENT_MASK, &wanted));
        }

        void selectKeyEvents (Connection& on, bool takesKeys)
        {
            if (const auto mask = eventMaskOf (on))
                setEventMask (on, *mask, takesKeys ? (*mask | keyEvents) : (*mask & ~keyEvents));
        }

        // The server stamps a change of a property with its time: an empty append to a property of
        // our own unmapped window. Its notice arrives before the answer to any later request; the
        // framework's queue holds it, and serverTimeSeen takes it off, so the framework never sees it.
        std::optional<xcb_void_cookie_t> askServerTime (Connection& on)
        {
            if (stampWindow == 0)
            {
                const auto id = xcb->generate_id (on.c);
                const uint32_t events = XCB_EVENT_MASK_PROPERTY_CHANGE;
                const auto root = rootOf (on);
                if (! succeeded (*xcb, on.c, xcb->create_window_checked (on.c, 0, id, root, -1, -1, 1, 1, 0, XCB_WINDOW_CLASS_INPUT_ONLY,
                                                                         XCB_COPY_FROM_PARENT, XCB_CW_EVENT_MASK, &events)))
                    return std::nullopt;
                stampWindow = id;
                stampAtom = atom (*xcb, on.c, "_TIZZO_SERVER_TIME", false);
            }

            if (stampAtom == XCB_ATOM_NONE)
                return std::nullopt;

            return xcb->change_property_checked (on.c, XCB_PROP_MODE_APPEND, stampWindow, stampAtom, XCB_ATOM_INTEGER, 8, 0, nullptr);
        }

        // The time of the stamp asked for, once an answer to it or to a later request came in.
        unsigned long serverTimeSeen (Connection& on)
        {
            auto& x = *juce::X11Symbols::getInstance();
            unsigned long time = 0;
            XEvent event;
            while (x.xCheckTypedWindowEvent (on.display, (::Window) stampWindow, PropertyNotify, &event))
                time = (unsigned long) event.xproperty.time;
            return time;
        }

        static constexpr std::chrono::milliseconds unwatchedLookInterval { 250 };

        const Xcb* const xcb = Xcb::get();
        Holder holder;
        xcb_atom_t wmState = XCB_ATOM_NONE;
        xcb_window_t stampWindow = 0;
        xcb_atom_t stampAtom = XCB_ATOM_NONE;

        std::unique_ptr<FocusWatch> watch;
        bool watchTried = false;   // since the last stopWatchingFocus
        bool parentAsked = false;  // the window manager asked to activate the host's parent, since then
        struct
        {
            xcb_window_t host = 0;
            Focus place = Focus::unknown;
            xcb_window_t window = XCB_NONE;   // the focused one
            xcb_timestamp_t time = 0;   // the server's "now"
            std::chrono::steady_clock::time_point at;
        } lastLook;
    };
}

std::unique_ptr<HostKeyboardFocus> makeSystemHostKeyboardFocus()
{
    return std::make_unique<X11HostKeyboardFocus>();
}

void deliverEventsAlreadyRead()
{
    auto* system = juce::XWindowSystem::getInstanceWithoutCreating();
    auto* display = system != nullptr ? system->getDisplay() : nullptr;
    if (display == nullptr)
        return;

    // Counts what the connection's queues hold and what its socket has ready, reading without
    // waiting and asking nothing.
    auto& x = *juce::X11Symbols::getInstance();
    int queued = 0;
    {
        juce::XWindowSystemUtilities::ScopedXLock lock;
        queued = x.xEventsQueued (display, QueuedAfterReading);
    }

    // The framework's own X callback, as its loop runs it when the socket can be read: it handles
    // every queued event and whatever more the socket holds by then (flushing the connection
    // first), and its FocusIn handler asks the server where the focus is, one round trip for each.
    if (queued > 0)
        juce::LinuxEventLoopInternal::invokeEventLoopCallbackForFd (x.xConnectionNumber (display));
}

juce::ModifierKeys keysHeldNow()
{
    // The framework's own real-time read makes the same query but keeps only the buttons from it,
    // taking the keys from key events on its windows, which a host that forwards none never sends.
    // Alt is the modifier the keyboard's map gives Alt_L, as the framework finds it; the state holds
    // with the pointer on another screen too. Both asked in one round trip.
    auto* system = juce::XWindowSystem::getInstanceWithoutCreating();
    auto* display = system != nullptr ? system->getDisplay() : nullptr;
    const auto* xcb = Xcb::get();
    if (display == nullptr || xcb == nullptr)
        return juce::ModifierKeys::getCurrentModifiersRealtime();

    auto& x = *juce::X11Symbols::getInstance();
    uint16_t mask = 0, altMask = 0;
    {
        juce::XWindowSystemUtilities::ScopedXLock lock;
        auto* c = xcb->connectionOf (display);
        const auto altKey = (xcb_keycode_t) x.xKeysymToKeycode (display, XK_Alt_L);
        const auto mappingCookie = xcb->get_modifier_mapping (c);
        const auto pointerCookie = xcb->query_pointer (c, (xcb_window_t) x.xDefaultRootWindow (display));
        auto mapping = replyTo (xcb->get_modifier_mapping_reply, c, mappingCookie);
        auto pointer = replyTo (xcb->query_pointer_reply, c, pointerCookie);
        if (pointer == nullptr)
            return {};
        mask = pointer->mask;

        if (mapping != nullptr && altKey != 0)
        {
            const auto* keys = xcb->get_modifier_mapping_keycodes (mapping.get());
            for (int modifier = 0; modifier < 8; ++modifier)
                for (int i = 0; i < mapping->keycodes_per_modifier; ++i)
                    if (keys[modifier * mapping->keycodes_per_modifier + i] == altKey)
                        altMask = (uint16_t) (1u << modifier);
        }
    }

    int flags = 0;
    if ((mask & XCB_MOD_MASK_SHIFT) != 0)      flags |= juce::ModifierKeys::shiftModifier;
    if ((mask & XCB_MOD_MASK_CONTROL) != 0)    flags |= juce::ModifierKeys::ctrlModifier;
    if ((mask & altMask) != 0)                 flags |= juce::ModifierKeys::altModifier;
    if ((mask & XCB_BUTTON_MASK_1) != 0)       flags |= juce::ModifierKeys::leftButtonModifier;
    if ((mask & XCB_BUTTON_MASK_2) != 0)       flags |= juce::ModifierKeys::middleButtonModifier;
    if ((mask & XCB_BUTTON_MASK_3) != 0)       flags |= juce::ModifierKeys::rightButtonModifier;
    return juce::ModifierKeys (flags);
}

#else
namespace
{
    class NoHostKeyboardFocus final : public HostKeyboardFocus
    {
    public:
        unsigned long pressTime (juce::Component&) override { return 0; }
        bool giveToHost (juce::Component&, unsigned long) override { return false; }
        void setTakesKeys (juce::Component&, bool) override {}
        std::optional<unsigned long> pressIntoHostsWindow (juce::Component&) override { return std::nullopt; }
        Focus whereIsFocus (juce::Component&) override { return Focus::unknown; }
        void stopWatchingFocus() override {}
        bool takeFromHost (juce::Component&, TakeBack) override { return false; }
        void setTakesEscape (juce::Component&, bool) override {}
        void leaveToHost (juce::Component&) override {}
    };
}

void deliverEventsAlreadyRead() {}

std::unique_ptr<HostKeyboardFocus> makeSystemHostKeyboardFocus()
{
    return std::make_unique<NoHostKeyboardFocus>();
}

juce::ModifierKeys keysHeldNow()
{
    return juce::ModifierKeys::getCurrentModifiersRealtime();
}
#endif

} // namespace tizzo::platform
