// Window tests under a bare X server (Xvfb without a window manager): the framework looks up the
// window-manager atoms "if they exist" and then uses them unchecked, so they are made to exist first.
#pragma once

#include <string>

namespace TestSupport
{
    // Interns the atoms from a connection of our own that stays open, so the server keeps them.
    // Call before anything of the framework opens the display (every test executable's main does);
    // does nothing without DISPLAY or libX11. Safe to call more than once.
    void internWindowManagerAtoms();

    // Why a real window cannot be opened here (no display, a display that does not open, or one
    // that lacks the atoms the framework needs), or an empty string when it can.
    std::string whyNoWindow();
}
