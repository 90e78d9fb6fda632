/*
 * Asks the X server, over the tests' shared connection, for one window's attributes and keeps only
 * its viewability, size and or-ed event masks. Every failure, from a zero id to a failed query,
 * gives the empty WindowOnServer.
 */
#include "support/WindowOnServer.h"

#include "support/X11Connection.h"

#include <cstdlib>

#if defined (__linux__) || defined (__FreeBSD__)
 #include <X11/Xlib.h>   // the attributes' layout only: the functions are looked up at run time
#endif

TestSupport::WindowOnServer TestSupport::windowOnServer (unsigned long xWindow)
{
   #if defined (__linux__) || defined (__FreeBSD__)
    if (xWindow == 0 || std::getenv ("DISPLAY") == nullptr)
        return {};

    auto* display = X11::connection();
    if (display == nullptr)
        return {};

    XWindowAttributes attributes {};
    if (X11::functions().attributes (display, xWindow, &attributes) == 0)
        return {};

    // map_state is IsViewable only when the window and all its ancestors are mapped.
    return { attributes.map_state == IsViewable, attributes.width, attributes.height, attributes.all_event_masks };
   #else
    (void) xWindow;
    return {};
   #endif
}
