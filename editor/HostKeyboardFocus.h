// Where the keys go while the window has no use for them. On X11 a key goes to the window under the
// pointer when it lies inside the focused window, and the framework takes the system's keyboard focus
// for the plug-in's window on every press in it: a host's own shortcuts (its transport's space bar, its
// save) would reach the plug-in, which ignores them. So while no component of ours that reads keys
// (the title field, a message) has the focus, the plug-in's native window takes no key events, which
// the server then passes on to the host's window around it; and after a click that left no such
// component focused, the system focus goes back to the host's window. An open popup takes Escape
// alone. Hosts that forward keys to the plug-in's window (suil's wrappers) still deliver them to a
// field that reads them.
#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>
#include <optional>

namespace tizzo::platform
{

// The system's side: the host's top-level window that holds a window of ours, and the keyboard
// focus between the two. Every call leaves a top-level window of ours (the Standalone, or a host
// that draws the plug-in inside its own window) alone. None changes how the process handles the
// system's errors: an error of ours comes back to the call that caused it and goes nowhere else.
class HostKeyboardFocus
{
public:
    virtual ~HostKeyboardFocus() = default;

    // A server time stamp for a press just seen, to be handed to giveToHost after its release: a
    // focus change the user makes after it wins over the hand-over. 0 (the server's "now") where no
    // host holds the window.
    virtual unsigned long pressTime (juce::Component& window) = 0;

    // Hands the keyboard focus to the host's top-level window, stamped with `time` (0 for now). True
    // when it was handed over; false when the window is a top-level window of its own, has no native
    // window, does not hold the focus, the host's window is gone or not viewable, or the system has
    // no such notion.
    virtual bool giveToHost (juce::Component& window, unsigned long time) = 0;

    // Whether the native window of `window` takes key events, when a host's window holds it (nothing
    // changes for a top-level window). While it takes none, keys typed over it go to the host's.
    virtual void setTakesKeys (juce::Component& window, bool takesKeys) = 0;

    // While ours holds the focus for a component that reads keys: the server time of a press of a
    // mouse button into the host's own window (outside ours and outside any other client's window in
    // it, where no other top-level window lies over that point) read since the last call; nullopt
    // where there was none, or where presses cannot be heard. A window manager that already counts
    // the host's window active moves no focus for such a press, nor does the host's toolkit. The
    // first call begins watching the presses, until stopWatchingFocus: it connects to the system
    // and waits on it. Later calls ask the system nothing while no button is pressed.
    virtual std::optional<unsigned long> pressIntoHostsWindow (juce::Component& window) = 0;

    // Where the system's keyboard focus is, seen from `window`. Once it is elsewhere, the focus is
    // watched until stopWatchingFocus: later looks ask the system only after the focus moved.
    enum class Focus
    {
        ours,        // the window's own native window
        hostWindow,  // the host's top-level window holding ours, or a window of the host's own inside it
        elsewhere,   // any other window (another application's, also inside the host's), or none
        unknown      // no host holds the window, or the server could not say
    };
    virtual Focus whereIsFocus (juce::Component& window) = 0;
    virtual void stopWatchingFocus() = 0;

    // Takes the keyboard focus from the host's window for the window's own, taking key events first,
    // unless a change of the focus to another window than the host's came after the last look (one
    // that set it on the host's window again is looked at anew), or the user went for a control of
    // the host's: a button pressed into the host's window, not into ours nor on its frame. After the
    // focus was away, that is the press that brought it back, however short the click and whether
    // the focus moved before its release or after; when the focus came from ours, any press since a
    // component of ours last had the keys. A focus that comes from ours with no such press is the
    // window manager's doing: where its focus follows the pointer, it sets it on the host's window as
    // the pointer enters it or its frame; icewm sets it twice for one Alt+Tab, jwm as the pointer
    // enters, then for the click on its title bar; the host's toolkit passes each on to a window of
    // its own. Where presses cannot be heard, a focus that came from ours stays with the host. True
    // when the window's own has it, the events that came with it handed to the framework; otherwise
    // the window takes key events as it did before.
    enum class TakeBack { afterAway, fromOurs };
    virtual bool takeFromHost (juce::Component& window, TakeBack why) = 0;

    // Whether the native window of `window`, held by a host's, takes a plain Escape typed over it (or
    // while it has the focus) even while it takes no other key: an open popup closes on it, and the
    // host keeps every other key.
    virtual void setTakesEscape (juce::Component& window, bool takesEscape) = 0;

    // The window closes (hidden or destroyed). A focus the window's own holds goes to the host's
    // window; where the host's window went first (a host closing its window unmaps it before it
    // destroys ours) and left the focus to no window (none, the root, or ours), the window manager is
    // asked to activate the window the host's belonged to (its transient parent), whatever window it
    // names active. Never takes the focus from another window.
    virtual void leaveToHost (juce::Component& window) = 0;
};

std::unique_ptr<HostKeyboardFocus> makeSystemHostKeyboardFocus();

// Shift, Ctrl, Alt and the mouse buttons as the system holds them right now, whether or not any
// window of ours was told of their presses (a host that does not forward keys never tells it).
juce::ModifierKeys keysHeldNow();

// Hands the framework the events of the system's that its connection has already read, if any, as
// its loop would: handling them may ask the system something (the framework's FocusIn handler asks
// where the focus is); where none wait, nothing is asked. The framework's loop takes events from its
// connection only when more can be read there: one that a round trip on that connection read
// meanwhile (ours, or the framework's own look at the pointer, ten times a second while a text field
// exists) waits until the next arrives, a click into the field or a move of the focus unheard, for
// seconds where no other event comes.
void deliverEventsAlreadyRead();

} // namespace tizzo::platform

// Gives the keys back to the host after each click that left no component of the window reading
// keys, and after a press into the host's own window while one does; and to a field of ours that was
// being typed in as the window lost the focus, when the focus comes to the host's window without a
// press into the host's controls (the host's window activated again, or a window manager whose focus
// follows the pointer setting it there).
// It learns of clicks from the pointer's last press time, read on the window's tick: a click may
// remove the component it landed on (a popup's row, the preset screen's backdrop), and then no
// listener of the window hears of it; a global listener would make the framework poll the pointer.
class HostKeysWhenUnused : private juce::FocusChangeListener,
                           private juce::ComponentListener,
                           private juce::KeyListener
{
public:
    HostKeysWhenUnused (juce::Component& window, std::unique_ptr<tizzo::platform::HostKeyboardFocus> focus);
    ~HostKeysWhenUnused() override;

    // For tests: the system side in use.
    void setSystemSide (std::unique_ptr<tizzo::platform::HostKeyboardFocus> focus) { system = std::move (focus); }

    // Called on the window's tick: first hands the framework the events its connection read and left
    // waiting. Then, once a press since the last look has been released, and the window holds the
    // system focus without a component reading keys, hands the focus to the host. Also lets the
    // native window take key events exactly while a component of ours reads them (the framework's
    // focus notifications do so at once; the tick covers a native window made anew), follows where
    // the focus went after the window lost it while a field was being typed in, hands the keys over
    // after a press into the host's window while a component reads them, and meanwhile lets go of a
    // Shift, Ctrl or Alt the framework still counts held but the system no longer does.
    void tick();

    // Whether a component of `window` that reads keys (a field, a message) has the keyboard focus. An
    // open popup reads only Escape, which reaches it without the window taking every key.
    static bool windowReadsKeys (const juce::Component& window);

private:
    void globalFocusChanged (juce::Component*) override;
    bool keyPressed (const juce::KeyPress&, juce::Component*) override;
    void followPopups();
    void componentVisibilityChanged (juce::Component&) override;
    void componentParentHierarchyChanged (juce::Component&) override;
    void followKeyReaders();
    void giveBackIfHeld (unsigned long time);
    void followTheFieldTypedIn();
    void giveBackOnAPressIntoTheHost();
    void stopFollowing();
    void releaseTheFocus();

    juce::Component& window;
    std::unique_ptr<tizzo::platform::HostKeyboardFocus> system;
    juce::Time pressSeen;
    bool pressPending = false;
    unsigned long pressStamp = 0;
    void* nativeWindowSet = nullptr;   // the native window whose key events were last set, and how
    bool takesKeysSet = false;

    // The component that read the keys when the window last had them, while it no longer has the
    // focus, and whether the system focus has left the host's window since.
    juce::Component::SafePointer<juce::Component> typedIn;
    bool focusLeftTheHost = false;

    // No fight: take-backs that follow one another, each within fightMs of the one before, end once
    // the first of them is fightMs old, and the host's window keeps the focus: a host or a window
    // manager that keeps setting it there wins within about a second. The moves of one way back come
    // within a quarter of a second (icewm and jwm make four with a GTK host), and a user's moves of
    // the pointer into the host's window, seconds apart, each begin anew.
    static constexpr juce::uint32 fightMs = 1000;
    juce::uint32 firstTakeBack = 0, lastTakeBack = 0;
    bool tookBack = false;
    bool takeBack();

    // The open popup that took the keys, while it shows; the native window it takes Escape for, and
    // the component whose key listener hears an Escape that the framework gives no focused component
    // (the peer's own, which in some wrappers holds the window).
    juce::Component::SafePointer<juce::Component> openPopup;
    void* escapeTakenFor = nullptr;
    juce::Component::SafePointer<juce::Component> listenedTo;
};
