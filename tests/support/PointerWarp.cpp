#include "support/PointerWarp.h"

#include <cstdlib>

#if defined (__linux__) || defined (__FreeBSD__)
 #include <dlfcn.h>
#endif

bool TestSupport::warpPointer (int x, int y)
{
   #if defined (__linux__) || defined (__FreeBSD__)
    if (std::getenv ("DISPLAY") == nullptr)
        return false;

    struct Xlib
    {
        using OpenDisplay = void* (*) (const char*);
        using DefaultRootWindow = unsigned long (*) (void*);
        using WarpPointer = int (*) (void*, unsigned long, unsigned long, int, int, unsigned, unsigned, int, int);
        using Flush = int (*) (void*);

        void* display = nullptr;
        DefaultRootWindow root = nullptr;
        WarpPointer warp = nullptr;
        Flush flush = nullptr;
    };

    // One connection for the process, left open like the atoms' one.
    static const Xlib xlib = []
    {
        Xlib lib;
        auto* library = dlopen ("libX11.so.6", RTLD_LAZY | RTLD_LOCAL);
        if (library == nullptr)
            return lib;

        auto open = (Xlib::OpenDisplay) dlsym (library, "XOpenDisplay");
        lib.root = (Xlib::DefaultRootWindow) dlsym (library, "XDefaultRootWindow");
        lib.warp = (Xlib::WarpPointer) dlsym (library, "XWarpPointer");
        lib.flush = (Xlib::Flush) dlsym (library, "XFlush");
        if (open != nullptr && lib.root != nullptr && lib.warp != nullptr && lib.flush != nullptr)
            lib.display = open (nullptr);
        return lib;
    }();

    if (xlib.display == nullptr)
        return false;

    xlib.warp (xlib.display, 0, xlib.root (xlib.display), 0, 0, 0, 0, x, y);
    xlib.flush (xlib.display);
    return true;
   #else
    (void) x;
    (void) y;
    return false;
   #endif
}
