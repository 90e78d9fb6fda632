// The tests' own connection to the X server, beside the framework's: the few libX11 functions they
// use, looked up at run time so that nothing links against libX11. One connection for the process,
// opened on first use and left open, so that the server keeps the atoms interned through it.
#pragma once

#if defined (__linux__) || defined (__FreeBSD__)
 #include <dlfcn.h>

namespace TestSupport::X11
{
    struct Functions
    {
        using OpenDisplay = void* (*) (const char*);
        using InternAtom = unsigned long (*) (void*, const char*, int);
        using DefaultRootWindow = unsigned long (*) (void*);
        using WarpPointer = int (*) (void*, unsigned long, unsigned long, int, int, unsigned, unsigned, int, int);
        using Flush = int (*) (void*);
        using GetWindowAttributes = int (*) (void*, unsigned long, void*);   // the last: XWindowAttributes*

        OpenDisplay open = nullptr;
        InternAtom intern = nullptr;
        DefaultRootWindow root = nullptr;
        WarpPointer warp = nullptr;
        Flush flush = nullptr;
        GetWindowAttributes attributes = nullptr;

        bool isLoaded() const noexcept
        {
            return open != nullptr && intern != nullptr && root != nullptr && warp != nullptr && flush != nullptr
                && attributes != nullptr;
        }
    };

    inline const Functions& functions()
    {
        static const Functions loaded = []
        {
            Functions f;
            if (auto* library = dlopen ("libX11.so.6", RTLD_LAZY | RTLD_LOCAL))
            {
                f.open = (Functions::OpenDisplay) dlsym (library, "XOpenDisplay");
                f.intern = (Functions::InternAtom) dlsym (library, "XInternAtom");
                f.root = (Functions::DefaultRootWindow) dlsym (library, "XDefaultRootWindow");
                f.warp = (Functions::WarpPointer) dlsym (library, "XWarpPointer");
                f.flush = (Functions::Flush) dlsym (library, "XFlush");
                f.attributes = (Functions::GetWindowAttributes) dlsym (library, "XGetWindowAttributes");
            }
            return f;
        }();
        return loaded;
    }

    // The display named by DISPLAY, or null where it cannot be opened (or libX11 is missing).
    inline void* connection()
    {
        static void* const display = functions().isLoaded() ? functions().open (nullptr) : nullptr;
        return display;
    }
}
#endif
