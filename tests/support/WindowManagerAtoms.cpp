#include "support/WindowManagerAtoms.h"

#include <cstdlib>
#include <initializer_list>

#if defined (__linux__) || defined (__FreeBSD__)
 #include <dlfcn.h>
#endif

namespace
{
   #if defined (__linux__) || defined (__FreeBSD__)
    // The few libX11 functions the tests need, looked up at run time so that the tests link without it.
    struct X11
    {
        using OpenDisplay = void* (*) (const char*);
        using InternAtom = unsigned long (*) (void*, const char*, int);
        using Flush = int (*) (void*);

        OpenDisplay open = nullptr;
        InternAtom intern = nullptr;
        Flush flush = nullptr;

        bool isLoaded() const noexcept { return open != nullptr && intern != nullptr && flush != nullptr; }
    };

    const X11& x11()
    {
        static const X11 functions = []
        {
            X11 f;
            if (auto* library = dlopen ("libX11.so.6", RTLD_LAZY | RTLD_LOCAL))
            {
                f.open = (X11::OpenDisplay) dlsym (library, "XOpenDisplay");
                f.intern = (X11::InternAtom) dlsym (library, "XInternAtom");
                f.flush = (X11::Flush) dlsym (library, "XFlush");
            }
            return f;
        }();
        return functions;
    }

    // One connection of our own that stays open, so that the server keeps the atoms it interned.
    void* connection()
    {
        static void* display = x11().isLoaded() ? x11().open (nullptr) : nullptr;
        return display;
    }
   #endif
}

void TestSupport::internWindowManagerAtoms()
{
   #if defined (__linux__) || defined (__FreeBSD__)
    if (std::getenv ("DISPLAY") == nullptr)
        return;

    static const bool interned = []
    {
        auto* display = connection();
        if (display == nullptr)
            return false;

        for (auto* name : { "WM_PROTOCOLS", "WM_TAKE_FOCUS", "WM_DELETE_WINDOW", "_NET_WM_PING",
                            "WM_CHANGE_STATE", "WM_STATE", "_NET_WM_WINDOW_TYPE", "_NET_WM_STATE",
                            "_NET_WM_STATE_HIDDEN", "_NET_WM_PID", "_NET_WM_WINDOW_TYPE_NORMAL",
                            "_NET_WM_NAME", "_NET_WM_ICON", "_NET_FRAME_EXTENTS", "_MOTIF_WM_HINTS" })
            x11().intern (display, name, 0);
        x11().flush (display);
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
    auto* display = connection();
    if (display == nullptr)
        return "the display cannot be opened";

    for (const char* atom : { "WM_PROTOCOLS", "WM_DELETE_WINDOW", "WM_TAKE_FOCUS" })
        if (x11().intern (display, atom, 1) == 0)
            return std::string ("the X server lacks the atom ") + atom;

    return {};
   #else
    return "no X server on this system";
   #endif
}
