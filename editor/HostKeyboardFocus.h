// Where the keys go while the window has no use for them. On X11 a key goes to the window under the
// pointer when it lies inside the focused window, and the framework takes the system's keyboard focus
// for the plug-in's window on every press in it: a host's own shortcuts (its transport's space bar, its
// save) would reach the plug-in, which ignores them. So while no component of ours that reads keys
// (the title field, a message) has the focus, the plug-in's native window takes no key events, which
// the server then passes on to the host's window around it; and after a click that left no such
// component focused, the system focus goes back to the host's window. Hosts that forward keys to the
// plug-in's window (suil's wrappers) still deliver them to a field that reads them.
#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>

namespace tizzo::platform
{

// The system's side: hands the keyboard focus to the top-level window of the host that holds a
// window of ours.
class HostKeyboardFocus
{
public:
    virtual ~HostKeyboardFocus() = default;

    // True when the focus was handed over; false when `window` is a top-level window of its own (the
    // Standalone, or a host that draws the plug-in inside its own window), has no native window, or
    // the system has no such notion.
    virtual bool giveToHost (juce::Component& window) = 0;

    // Whether the native window of `window` takes key events, when a host's window holds it (nothing
    // changes for a top-level window). While it takes none, keys typed over it go to the host's.
    virtual void setTakesKeys (juce::Component& window, bool takesKeys) = 0;
};

std::unique_ptr<HostKeyboardFocus> makeSystemHostKeyboardFocus();

} // namespace tizzo::platform

// Gives the keys back to the host after each click that left no component of the window reading
// keys. It learns of clicks from the pointer's last press time, read on the window's tick: a click
// may remove the component it landed on (a popup's row, the preset screen's backdrop), and then no
// listener of the window hears of it; a global listener would make the framework poll the pointer.
class HostKeysWhenUnused : private juce::FocusChangeListener
{
public:
    HostKeysWhenUnused (juce::Component& window, std::unique_ptr<tizzo::platform::HostKeyboardFocus> focus);
    ~HostKeysWhenUnused() override;

    // For tests: the system side in use.
    void setSystemSide (std::unique_ptr<tizzo::platform::HostKeyboardFocus> focus) { system = std::move (focus); }

    // Called on the window's tick: once a press since the last look has been released, and the
    // window holds the system focus without a component reading keys, hands the focus to the host.
    // Also lets the native window take key events exactly while a component of ours reads them (the
    // framework's focus notifications do so at once; the tick covers a native window made anew).
    void tick();

    // Whether a component of `window` that reads keys has the keyboard focus.
    static bool windowReadsKeys (const juce::Component& window);

private:
    void globalFocusChanged (juce::Component*) override;
    void followKeyReaders();
    void giveBackIfHeld();

    juce::Component& window;
    std::unique_ptr<tizzo::platform::HostKeyboardFocus> system;
    juce::Time pressSeen;
    bool pressPending = false;
    void* nativeWindowSet = nullptr;   // the native window whose key events were last set, and how
    bool takesKeysSet = false;
};
