/*
 * Moves the X pointer to absolute screen coordinates, through the test's own connection and
 * relative to its root window; it returns false when DISPLAY is unset or no connection opens.
 */
#include "support/PointerWarp.h"

#include "support/X11Connection.h"

#include <cstdlib>

bool TestSupport::warpPointer (int x, int y)
{
   #if defined (__linux__) || defined (__FreeBSD__)
    // Without DISPLAY, no connection is attempted.
    if (std::getenv ("DISPLAY") == nullptr)
        return false;

    auto* display = X11::connection();
    if (display == nullptr)
        return false;

    const auto& x11 = X11::functions();
    x11.warp (display, 0, x11.root (display), 0, 0, 0, 0, x, y);
    x11.flush (display);
    return true;
   #else
    (void) x;
    (void) y;
    return false;
   #endif
}
