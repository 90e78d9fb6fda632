/*
 * Makes the window-manager atoms exist on the X server and tells whether a real window can be
 * opened, both over the tests' one shared connection from X11Connection.h.
 * internWindowManagerAtoms creates the atoms once per process. whyNoWindow only checks that the
 * three atoms the framework needs are there, and creates none.
 */
#include "support/WindowManagerAtoms.h"

#include "support/X11Connection.h"

#include <cstdlib>
#include <initializer_list>

void TestSupport::internWindowManagerAtoms()
{
   #if defined (__linux__) || defined (__FreeBSD__)
    if (std::getenv ("DISPLAY") == nullptr)
        return;

    // The lambda runs on the first call only. Later calls read the kept result, which exists just
    // to make the work happen once.
    static const bool interned = []
    {
        auto* display = X11::connection();
        if (display == nullptr)
            return false;

        // The last argument 0 is only_if_exists false, so the server creates each atom it lacks.
        for (auto* name : { "WM_PROTOCOLS", "WM_TAKE_FOCUS", "WM_DELETE_WINDOW", "_NET_WM_PING",
                            "WM_CHANGE_STATE", "WM_STATE", "_NET_WM_WINDOW_TYPE", "_NET_WM_STATE",
                            "_NET_WM_STATE_HIDDEN", "_NET_WM_PID", "_NET_WM_WINDOW_TYPE_NORMAL",
                            "_NET_WM_NAME", "_NET_WM_ICON", "_NET_FRAME_EXTENTS", "_MOTIF_WM_HINTS" })
            X11::functions().intern (display, name, 0);
        X11::functions().flush (display);
        return true;
    }();
    (void) interned;
   #endif
}

std::string TestSupport::whyNoWindow()
{
    const char* name = std::getenv ("DISPLAY");
    if (name == nullptr || *name == 0)
        return "no display";

   #if defined (__linux__) || defined (__FreeBSD__)
    auto* display = X11::connection();
    if (display == nullptr)
        return "the display cannot be opened";

    // Here the last argument is 1, so XInternAtom answers 0 (None) for a missing atom instead of
    // creating it.
    for (const char* atom : { "WM_PROTOCOLS", "WM_DELETE_WINDOW", "WM_TAKE_FOCUS" })
        if (X11::functions().intern (display, atom, 1) == 0)
            return std::string ("the X server lacks the atom ") + atom;

    return {};
   #else
    return "no X server on this system";
   #endif
}
