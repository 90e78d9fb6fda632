// What the X server holds of a window, asked through the tests' own connection: a window test waits
// for that, not for the framework's own idea of it, before it looks at what the server answers.
#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace TestSupport
{
    struct WindowOnServer
    {
        bool viewable = false;   // its map state is IsViewable: it and every window above it are mapped
        int width = 0, height = 0;
        long eventsSelected = 0;   // the event masks of every client that selects events on it, or-ed
    };

    // The X window's state; nothing (not viewable, no size) for no window, and without DISPLAY or
    // libX11.
    WindowOnServer windowOnServer (unsigned long xWindow);

    // The same for the native window of a component on the desktop.
    inline WindowOnServer windowOnServer (const juce::Component& c)
    {
        const auto* peer = c.getPeer();
        return peer != nullptr ? windowOnServer ((unsigned long) (juce::pointer_sized_uint) peer->getNativeHandle())
                               : WindowOnServer {};
    }

    inline bool isViewable (const juce::Component& c) { return windowOnServer (c).viewable; }
}
