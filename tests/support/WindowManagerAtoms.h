// Window tests under a bare X server (Xvfb without a window manager): the framework looks up the
// window-manager atoms "if they exist" and then uses them unchecked, so they are made to exist first.
#pragma once

namespace TestSupport
{
    // Interns the atoms from a connection of our own that stays open, so the server keeps them.
    // Call before anything of the framework opens the display; does nothing without DISPLAY or
    // libX11. Safe to call more than once.
    void internWindowManagerAtoms();
}
