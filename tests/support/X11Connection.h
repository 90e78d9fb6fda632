// The tests' own connection to the X server, beside the framework's: the few libX11 functions they
// use, looked up at run time so that nothing links against libX11. One connection for the process,
// opened on first use and left open, so that the server keeps the atoms interned through it.
#pragma once

#if defined (__linux__) || defined (__FreeBSD__)
 #include <dlfcn.h>

namespace TestSupport::X11
{
    // The libX11 entry points the tests call, as plain function pointers: Display* is void*, and
    // windows, atoms and other ids are unsigned long. A pointer is null where the library, or that
    // one symbol, was not found.
    struct Functions
    {
        using OpenDisplay = void* (*) (const char*);
        using InternAtom = unsigned long (*) (void*, const char*, int);
        using DefaultRootWindow = unsigned long (*) (void*);
        using WarpPointer = int (*) (void*, unsigned long, unsigned long, int, int, unsigned, unsigned, int, int);
        using Flush = int (*) (void*);
        using GetInputFocus = int (*) (void*, unsigned long*, int*);
        using KeysymToKeycode = unsigned char (*) (void*, unsigned long);
        using GetWindowAttributes = int (*) (void*, unsigned long, void*);   // the last: XWindowAttributes*
        using SetInputFocus = int (*) (void*, unsigned long, int, unsigned long);
        using CreateSimpleWindow = unsigned long (*) (void*, unsigned long, int, int, unsigned, unsigned, unsigned,
                                                      unsigned long, unsigned long);
        using WindowCall = int (*) (void*, unsigned long);   // XMapWindow, XUnmapWindow, XDestroyWindow
        using Sync = int (*) (void*, int);
        using ErrorHandler = int (*) (void*, void*);
        using SetErrorHandler = ErrorHandler (*) (ErrorHandler);
        using SelectInput = int (*) (void*, unsigned long, long);
        using CheckWindowEvent = int (*) (void*, unsigned long, long, void*);   // the last: XEvent*
        using CheckTypedEvent = int (*) (void*, int, void*);                    // the last: XEvent*
        using CloseDisplay = int (*) (void*);
        using ChangeProperty = int (*) (void*, unsigned long, unsigned long, unsigned long, int, int,
                                        const unsigned char*, int);
        using DeleteProperty = int (*) (void*, unsigned long, unsigned long);
        using ServerCall = int (*) (void*);   // XGrabServer, XUngrabServer
        using GrabButton = int (*) (void*, unsigned, unsigned, unsigned long, int, unsigned, int, int, unsigned long,
                                    unsigned long);
        using AllowEvents = int (*) (void*, int, unsigned long);
        using GrabKeyboard = int (*) (void*, unsigned long, int, int, int, unsigned long);
        using UngrabKeyboard = int (*) (void*, unsigned long);
        using SendEvent = int (*) (void*, unsigned long, int, long, void*);   // the last: XEvent*
        // The layout of XModifierKeymap, so that the modifier mapping can be read and written
        // without Xlib's header.
        struct ModifierKeymap
        {
            // Keycodes per row: modifier m's j-th key is keycodes[m * keysPerModifier + j]. The
            // eight rows run Shift, Lock, Control, then Mod1 to Mod5, and a 0 entry is an unused
            // place.
            int keysPerModifier;
            unsigned char* keycodes;   // eight rows of keysPerModifier
        };
        using GetModifierMapping = ModifierKeymap* (*) (void*);
        using SetModifierMapping = int (*) (void*, ModifierKeymap*);
        using FreeModifiermap = int (*) (ModifierKeymap*);

        // Each pointer stays null until functions() fills it from libX11.
        OpenDisplay open = nullptr;
        InternAtom intern = nullptr;
        // XDefaultRootWindow, the function form of the DefaultRootWindow macro, which cannot be
        // looked up by name.
        DefaultRootWindow root = nullptr;
        WarpPointer warp = nullptr;
        Flush flush = nullptr;
        GetInputFocus inputFocus = nullptr;
        KeysymToKeycode keycode = nullptr;
        GetWindowAttributes attributes = nullptr;
        SetInputFocus setInputFocus = nullptr;
        CreateSimpleWindow createWindow = nullptr;
        WindowCall map = nullptr;
        WindowCall unmap = nullptr;
        WindowCall destroy = nullptr;
        Sync sync = nullptr;
        // XSetErrorHandler returns the handler it replaced, so a caller can put that one back
        // afterwards.
        SetErrorHandler setErrorHandler = nullptr;
        SelectInput selectInput = nullptr;
        CheckWindowEvent checkWindowEvent = nullptr;
        CheckTypedEvent checkTypedEvent = nullptr;
        CloseDisplay close = nullptr;
        ChangeProperty changeProperty = nullptr;
        DeleteProperty deleteProperty = nullptr;
        ServerCall grabServer = nullptr;
        ServerCall ungrabServer = nullptr;
        GrabButton grabButton = nullptr;
        AllowEvents allowEvents = nullptr;
        GrabKeyboard grabKeyboard = nullptr;
        UngrabKeyboard ungrabKeyboard = nullptr;
        SendEvent sendEvent = nullptr;
        GetModifierMapping getModifierMapping = nullptr;
        SetModifierMapping setModifierMapping = nullptr;
        FreeModifiermap freeModifiermap = nullptr;

        // True only where every function in this list was found. inputFocus and keycode are left
        // out, and their callers test those two themselves.
        bool isLoaded() const noexcept
        {
            return open != nullptr && intern != nullptr && root != nullptr && warp != nullptr && flush != nullptr
                && attributes != nullptr && setInputFocus != nullptr && createWindow != nullptr && map != nullptr
                && unmap != nullptr && destroy != nullptr && sync != nullptr && setErrorHandler != nullptr
                && selectInput != nullptr && checkWindowEvent != nullptr && checkTypedEvent != nullptr
                && close != nullptr && changeProperty != nullptr && deleteProperty != nullptr
                && grabServer != nullptr && ungrabServer != nullptr && grabButton != nullptr && allowEvents != nullptr
                && grabKeyboard != nullptr && ungrabKeyboard != nullptr && sendEvent != nullptr
                && getModifierMapping != nullptr && setModifierMapping != nullptr && freeModifiermap != nullptr;
        }
    };

    // Loads libX11 on the first call only; a function-local static is initialised once, even under
    // threads. The pointers are kept for the life of the process.
    inline const Functions& functions()
    {
        static const Functions loaded = []
        {
            Functions f;
            // The handle is never closed, so the pointers stay valid until the process ends.
            // RTLD_LOCAL keeps the library's symbols from resolving those of libraries loaded
            // later.
            if (auto* library = dlopen ("libX11.so.6", RTLD_LAZY | RTLD_LOCAL))
            {
                // A missing symbol leaves its pointer null, which isLoaded then reports.
                f.open = (Functions::OpenDisplay) dlsym (library, "XOpenDisplay");
                f.intern = (Functions::InternAtom) dlsym (library, "XInternAtom");
                f.root = (Functions::DefaultRootWindow) dlsym (library, "XDefaultRootWindow");
                f.warp = (Functions::WarpPointer) dlsym (library, "XWarpPointer");
                f.flush = (Functions::Flush) dlsym (library, "XFlush");
                f.inputFocus = (Functions::GetInputFocus) dlsym (library, "XGetInputFocus");
                f.keycode = (Functions::KeysymToKeycode) dlsym (library, "XKeysymToKeycode");
                f.attributes = (Functions::GetWindowAttributes) dlsym (library, "XGetWindowAttributes");
                f.setInputFocus = (Functions::SetInputFocus) dlsym (library, "XSetInputFocus");
                f.createWindow = (Functions::CreateSimpleWindow) dlsym (library, "XCreateSimpleWindow");
                f.map = (Functions::WindowCall) dlsym (library, "XMapWindow");
                f.unmap = (Functions::WindowCall) dlsym (library, "XUnmapWindow");
                f.destroy = (Functions::WindowCall) dlsym (library, "XDestroyWindow");
                f.sync = (Functions::Sync) dlsym (library, "XSync");
                f.setErrorHandler = (Functions::SetErrorHandler) dlsym (library, "XSetErrorHandler");
                f.selectInput = (Functions::SelectInput) dlsym (library, "XSelectInput");
                f.checkWindowEvent = (Functions::CheckWindowEvent) dlsym (library, "XCheckWindowEvent");
                f.checkTypedEvent = (Functions::CheckTypedEvent) dlsym (library, "XCheckTypedEvent");
                f.close = (Functions::CloseDisplay) dlsym (library, "XCloseDisplay");
                f.changeProperty = (Functions::ChangeProperty) dlsym (library, "XChangeProperty");
                f.deleteProperty = (Functions::DeleteProperty) dlsym (library, "XDeleteProperty");
                f.grabServer = (Functions::ServerCall) dlsym (library, "XGrabServer");
                f.ungrabServer = (Functions::ServerCall) dlsym (library, "XUngrabServer");
                f.grabButton = (Functions::GrabButton) dlsym (library, "XGrabButton");
                f.allowEvents = (Functions::AllowEvents) dlsym (library, "XAllowEvents");
                f.grabKeyboard = (Functions::GrabKeyboard) dlsym (library, "XGrabKeyboard");
                f.ungrabKeyboard = (Functions::UngrabKeyboard) dlsym (library, "XUngrabKeyboard");
                f.sendEvent = (Functions::SendEvent) dlsym (library, "XSendEvent");
                f.getModifierMapping = (Functions::GetModifierMapping) dlsym (library, "XGetModifierMapping");
                f.setModifierMapping = (Functions::SetModifierMapping) dlsym (library, "XSetModifierMapping");
                f.freeModifiermap = (Functions::FreeModifiermap) dlsym (library, "XFreeModifiermap");
            }
            // Where libX11.so.6 cannot be opened, every pointer stays null, isLoaded is false and
            // connection() is null.
            return f;
        }();
        return loaded;
    }

    // The display named by DISPLAY, or null where it cannot be opened (or libX11 is missing).
    inline void* connection()
    {
        // Opened once, from the name in DISPLAY (the null argument). A failed open is not retried,
        // so every later call gets null too. A non-null result also means isLoaded held, so
        // callers may use those functions unchecked after testing it.
        static void* const display = functions().isLoaded() ? functions().open (nullptr) : nullptr;
        return display;
    }

    // Another connection to the same server: another client, whose windows' ids carry another base.
    // Closed with functions().close.
    inline void* openAnotherConnection()
    {
        // Each call opens a new connection. It is tried only where the shared one opened, which
        // proves open was loaded.
        return connection() != nullptr ? functions().open (nullptr) : nullptr;
    }

    // Presses or releases a key as the keyboard would (the XTEST extension, from libXtst): the server
    // sends it to the window under the pointer inside the focused one, or up from there to the first
    // window that takes key events. False where it cannot be done.
    inline bool fakeKey (unsigned long keysym, bool down)
    {
        using FakeKeyEvent = int (*) (void*, unsigned int, int, unsigned long);
        // libXtst is looked up once, and its handle and function pointer serve every later call.
        // fakeButton keeps its own pair.
        static auto* const xtst = dlopen ("libXtst.so.6", RTLD_LAZY | RTLD_LOCAL);
        static auto* const fake = (FakeKeyEvent) (xtst != nullptr ? dlsym (xtst, "XTestFakeKeyEvent") : nullptr);

        // keycode is checked here because isLoaded does not require it.
        if (connection() == nullptr || fake == nullptr || functions().keycode == nullptr)
            return false;

        const auto keycode = functions().keycode (connection(), keysym);
        // 0 means the keysym has no key in the server's current keyboard mapping, so there is
        // nothing to press.
        if (keycode == 0)
            return false;

        // The last argument 0 is CurrentTime, so the event happens at once. XFlush sends the
        // request without waiting for the server to handle it.
        fake (connection(), keycode, down ? 1 : 0, 0);
        functions().flush (connection());
        return true;
    }

    // Presses or releases a mouse button (1 the left) where the pointer is, as the mouse would.
    inline bool fakeButton (unsigned int button, bool down)
    {
        using FakeButtonEvent = int (*) (void*, unsigned int, int, unsigned long);
        static auto* const xtst = dlopen ("libXtst.so.6", RTLD_LAZY | RTLD_LOCAL);
        static auto* const fake = (FakeButtonEvent) (xtst != nullptr ? dlsym (xtst, "XTestFakeButtonEvent") : nullptr);

        if (connection() == nullptr || fake == nullptr)
            return false;

        fake (connection(), button, down ? 1 : 0, 0);
        // XSync, whose 0 keeps queued events, waits until the server has handled the button event.
        // fakeKey only flushes.
        functions().sync (connection(), 0);
        return true;
    }

    // The release is sent only where the press succeeded, and the result is true only when both
    // were sent. For example, a keysym with no keycode fails the press, sends nothing and gives
    // false.
    inline bool typeKey (unsigned long keysym)
    {
        return fakeKey (keysym, true) && fakeKey (keysym, false);
    }

    // The window that has the system's keyboard focus (0 where it cannot be asked).
    inline unsigned long inputFocus()
    {
        // Stays 0 where the connection or XGetInputFocus is missing, since nothing writes it then.
        unsigned long window = 0;
        int revertTo = 0;
        // inputFocus is checked on its own because isLoaded does not require it. revertTo is
        // filled but not returned.
        if (connection() != nullptr && functions().inputFocus != nullptr)
            functions().inputFocus (connection(), &window, &revertTo);
        return window;
    }

    // Gives the keyboard focus to `window` as a window manager would, at once.
    inline void focusWindow (unsigned long window)
    {
        if (connection() == nullptr)
            return;
        // setInputFocus needs no check, because a non-null connection means isLoaded held. The
        // XSync after it has the server carry out the change before this returns.
        functions().setInputFocus (connection(), window, 2 /* RevertToParent */, 0 /* CurrentTime */);
        functions().sync (connection(), 0);
    }
}
#endif
