#include "support/WindowManagerAtoms.h"

#include <cstdlib>
#include <initializer_list>

#if defined (__linux__) || defined (__FreeBSD__)
 #include <dlfcn.h>
#endif

void TestSupport::internWindowManagerAtoms()
{
   #if defined (__linux__) || defined (__FreeBSD__)
    if (std::getenv ("DISPLAY") == nullptr)
        return;

    static void* connection = []() -> void*
    {
        auto* x11 = dlopen ("libX11.so.6", RTLD_LAZY | RTLD_LOCAL);
        if (x11 == nullptr)
            return nullptr;

        using OpenDisplay = void* (*) (const char*);
        using InternAtom = unsigned long (*) (void*, const char*, int);
        using Flush = int (*) (void*);
        auto open = (OpenDisplay) dlsym (x11, "XOpenDisplay");
        auto intern = (InternAtom) dlsym (x11, "XInternAtom");
        auto flush = (Flush) dlsym (x11, "XFlush");
        if (open == nullptr || intern == nullptr || flush == nullptr)
            return nullptr;

        auto* display = open (nullptr);
        if (display != nullptr)
        {
            for (auto* name : { "WM_PROTOCOLS", "WM_TAKE_FOCUS", "WM_DELETE_WINDOW", "_NET_WM_PING",
                                "WM_CHANGE_STATE", "WM_STATE", "_NET_WM_WINDOW_TYPE", "_NET_WM_STATE",
                                "_NET_WM_STATE_HIDDEN", "_NET_WM_PID", "_NET_WM_WINDOW_TYPE_NORMAL",
                                "_NET_WM_NAME", "_NET_WM_ICON", "_NET_FRAME_EXTENTS", "_MOTIF_WM_HINTS" })
                intern (display, name, 0);
            flush (display);
        }
        return display;
    }();
    (void) connection;
   #endif
}
