// Window tests under an X server: moves the pointer as a user's hand would, from a connection of
// the test's own, so that the server reports the crossing to the framework's connection as a new
// event (a move through the framework's own connection leaves the crossing queued in its client
// library, where its event loop, which waits on the socket, never looks).
#pragma once

namespace TestSupport
{
    // Moves the pointer to (x, y) on the screen and flushes; false without DISPLAY or libX11.
    bool warpPointer (int x, int y);
}
