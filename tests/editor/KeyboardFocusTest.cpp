// The keys reach the field the user clicked into, on a real window, when the window manager takes
// the system focus away for the press and gives it back after it (openbox does so for the host's
// frame on every click), and nothing in the window holds keys it has no use for.
#include "PluginEditor.h"

#include "PluginProcessor.h"
#include "WindowMessage.h"
#include "engine/ProcessorFixtures.h"
#include "support/FocusChanges.h"
#include "support/FrameworkRequests.h"
#include "support/MessagePump.h"
#include "support/OpenWindow.h"
#include "support/PointerWarp.h"
#include "support/RealWindows.h"
#include "support/ScopedAlerts.h"
#include "support/WindowOnServer.h"
#include "support/X11Connection.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <thread>
#include <vector>

#if defined (__linux__) || defined (__FreeBSD__)
 #include <dlfcn.h>
#endif

using namespace proctest;

namespace
{
    using TestSupport::FocusChanges;

    // The window's hand-overs of the keys to the host, counted instead of made.
    struct CountedHandOvers : tizzo::platform::HostKeyboardFocus
    {
        explicit CountedHandOvers (int& c) : count (c) {}
        unsigned long pressTime (juce::Component&) override { return 0; }

        // As the system's side does, only a window that holds the focus hands it over.
        bool giveToHost (juce::Component& window, unsigned long) override
        {
            auto* peer = window.getPeer();
            if (peer == nullptr || ! peer->isFocused())
                return false;
            ++count;
            return true;
        }

        void setTakesKeys (juce::Component&, bool) override {}
        std::optional<unsigned long> pressIntoHostsWindow (juce::Component&) override { return std::nullopt; }
        Focus whereIsFocus (juce::Component&) override { return Focus::unknown; }
        void stopWatchingFocus() override {}
        bool takeFromHost (juce::Component&, TakeBack) override { return false; }
        void setTakesEscape (juce::Component&, bool) override {}
        void leaveToHost (juce::Component&) override {}
        int& count;
    };

    // The plug-in's window on the display, with the system focus, its presses sent through its peer as
    // the X server's would be. Given a host window, it is embedded in that one's native window as
    // plug-in hosts embed it; otherwise it is a top-level window and its hand-overs to the host are
    // counted.
    struct FocusFixture
    {
        explicit FocusFixture (void* hostWindow = nullptr)
        {
            processor = std::make_unique<TizzoAudioProcessor> (tmp.folders());
            window = TestSupport::openWindow (*processor);
            window->setTopLeftPosition (0, 0);
            if (hostWindow != nullptr)
            {
                window->addToDesktop (0, hostWindow);
            }
            else
            {
                window->hostKeys.setSystemSide (std::make_unique<CountedHandOvers> (handOvers));
                window->addToDesktop (0);
            }
            window->setVisible (true);
            peer = window->getPeer();
            EXPECT_NE (peer, nullptr);

            EXPECT_TRUE (peer != nullptr && TestSupport::pumpUntil ([this]
            {
                peer->grabFocus();   // once the server has it mapped
                return peer->isFocused();
            })) << "the window never got the system focus";
        }

        ~FocusFixture()
        {
            if (window != nullptr)
                window->removeFromDesktop();
            window.reset();
        }

        PresetManagerView& view() { return window->presetController.view; }

        juce::Point<float> centreOf (juce::Component& c) const
        {
            return window->getLocalPoint (&c, c.getLocalBounds().getCentre()).toFloat();
        }

        // A click as the peer reports it; presses a second apart, so none counts as a double-click.
        void click (juce::Point<float> where)
        {
            time += 1000;
            peer->handleMouseEvent (juce::MouseInputSource::InputSourceType::mouse, where,
                                    juce::ModifierKeys (juce::ModifierKeys::leftButtonModifier),
                                    juce::MouseInputSource::defaultPressure, juce::MouseInputSource::defaultOrientation, time);
            peer->handleMouseEvent (juce::MouseInputSource::InputSourceType::mouse, where, juce::ModifierKeys(),
                                    juce::MouseInputSource::defaultPressure, juce::MouseInputSource::defaultOrientation, time + 80);
            TestSupport::pumpMessages();
            window->hostKeys.tick();   // the window's tick, whether or not its timer came round yet
        }

        // The order openbox makes of a click into the plug-in's window inside a host: the window
        // loses the focus to the host's frame, the press arrives (the framework takes the focus back
        // for it), then the window is told it has the focus again.
        void clickAsTheWindowManagerOrdersIt (juce::Point<float> where)
        {
            peer->handleFocusLoss();
            click (where);
            peer->handleFocusGain();
            TestSupport::pumpMessages();
        }

        // The window's tick a few times, with the messages in between.
        void tickAFewTimes()
        {
            for (int tick = 0; tick < 3; ++tick)
            {
                window->hostKeys.tick();
                TestSupport::pumpMessages();
            }
        }

        // Keys as the peer reports them; true when a component used the key.
        bool type (const juce::String& text)
        {
            bool used = true;
            for (auto c : text)
                used = peer->handleKeyPress (juce::KeyPress (c, {}, c)) && used;
            TestSupport::pumpMessages();
            return used;
        }

        bool press (int keyCode)
        {
            const bool used = peer->handleKeyPress (juce::KeyPress (keyCode));
            TestSupport::pumpMessages();
            return used;
        }

        // The preset screen with its Save as sheet open, as the user opens them. Opening it moves
        // no focus, whatever the window manager does around the click.
        void openTheSaveAsSheet()
        {
            window->presetController.view.revealButtonClicked();
            TestSupport::pumpMessages();
            ASSERT_TRUE (view().isShowing());
            clickAsTheWindowManagerOrdersIt (centreOf (view().panel.saveAsButton));
            ASSERT_TRUE (view().saveAsSheet.isShowing()) << "Save as... opens the sheet";
            EXPECT_FALSE (view().saveAsSheet.textInput().hasKeyboardFocus (false))
                << "the field takes the focus when it is clicked, not when the sheet opens";
        }

        juce::File userPreset (const juce::String& title) const
        {
            return tmp.user.getChildFile ("User Presets").getChildFile (title + ".tizzopreset");
        }

        FocusChanges endlessFocus;   // a focus passed back and forth ends the test at once, naming who
        TestSupport::ScopedAlertRecorder startUp;   // the temporary folders hold no sounds
        TempProductFolders tmp;
        std::unique_ptr<TizzoAudioProcessor> processor;
        std::unique_ptr<TizzoAudioProcessorEditor> window;
        juce::ComponentPeer* peer = nullptr;
        juce::int64 time = 100000;
        int handOvers = 0;
    };

    // Empties a text field before keys are typed into it from the server. The field tells its text's
    // value of the change by a message, which then sets the text again: delivered after a key typed
    // meanwhile (the window's tick hands the framework what its connection read), it would undo it.
    void emptyBeforeTyping (juce::TextEditor& field)
    {
        field.setText ({});
        TestSupport::pumpMessages();
    }

    // Every component of the window's tree that asks for the keys.
    void collectKeyTakers (juce::Component& c, juce::StringArray& found)
    {
        if (c.getWantsKeyboardFocus())
            found.add (typeid (c).name());
        for (auto* child : c.getChildren())
            collectKeyTakers (*child, found);
    }
}

class KeyboardFocus : public ::testing::Test
{
protected:
    void SetUp() override { TIZZO_REQUIRE_REAL_WINDOW(); }
};

#if defined (__linux__) || defined (__FreeBSD__)
namespace
{
    // A host's window of our own: counts the keys that reach it.
    struct HostWindow : juce::Component
    {
        HostWindow()
        {
            setBounds (0, 0, 1100, 560);
            addToDesktop (0);
            setVisible (true);
            EXPECT_TRUE (TestSupport::pumpUntil ([this] { return TestSupport::isViewable (*this); }));
        }

        ~HostWindow() override { removeFromDesktop(); }

        void* native() const { return getPeer()->getNativeHandle(); }

        bool keyPressed (const juce::KeyPress&) override { ++keys; return true; }
        int keys = 0;
    };
}

namespace
{
    using TestSupport::pumpUntil;
    namespace X11 = TestSupport::X11;

    constexpr unsigned long shiftKey = 0xffe1, controlKey = 0xffe3, returnKey = 0xff0d;

    // Types a key through XTEST once the server has carried out what the framework's connection asked
    // so far (a hand-over of the focus, the key events ours takes): the key comes on the tests' own
    // connection, which a busy server may serve first.
    bool typeKey (unsigned long keysym)
    {
        TestSupport::syncFramework();
        return X11::typeKey (keysym);
    }

    // A host's window that is not the framework's: made on the tests' own connection, which reads no
    // events, so a key that reaches it reaches nobody, as in a host that forwards none. The plug-in's
    // window goes into `holder`, a plain window inside the host's top-level one, as hosts nest theirs;
    // below it the host's top-level window shows a strip of its own (where its controls would be).
    // Framed, it lies in a frame of a reparenting window manager's (a client of its own), which reaches
    // further right (a border to press on, outside the host's window); the manager marks the window it
    // manages with WM_STATE at once, or, while it is still starting, only later (markManaged). A
    // window manager that frames nothing (compiz) marks the host's window itself, and may leave a mark
    // saying Withdrawn on the window that holds ours (a window it managed before it was embedded).
    enum class Frame { none, managed, notYetManaged, noneWithAWithdrawnMarkInside };

    struct RawHostWindow
    {
        static constexpr int right = 1100, stripTop = 560, bottom = 620, frameRight = 1200;

        explicit RawHostWindow (Frame framed = Frame::none)
        {
            auto* display = X11::connection();
            if (display == nullptr)
                return;
            const auto& x = X11::functions();
            if (framed == Frame::managed || framed == Frame::notYetManaged)
            {
                windowManager = X11::openAnotherConnection();
                frame = x.createWindow (windowManager, x.root (windowManager), 0, 0, frameRight, bottom, 0, 0, 0);
                x.sync (windowManager, 0);
                top = x.createWindow (display, frame, 0, 0, right, bottom, 0, 0, 0);
                if (framed == Frame::managed)
                    markManaged();
            }
            else
            {
                top = x.createWindow (display, x.root (display), 0, 0, right, bottom, 0, 0, 0);
            }
            holder = x.createWindow (display, top, 0, 0, right, stripTop, 0, 0, 0);
            if (framed == Frame::noneWithAWithdrawnMarkInside)
            {
                markManaged();
                markState (holder, withdrawn);
            }
            focusProxy = x.createWindow (display, top, -1, -1, 1, 1, 0, 0, 0);
            x.map (display, focusProxy);
            x.map (display, holder);
            x.map (display, top);
            x.sync (display, 0);
            if (frame != 0)
            {
                x.map (windowManager, frame);
                x.sync (windowManager, 0);
            }
            EXPECT_TRUE (pumpUntil ([this] { return TestSupport::windowOnServer (holder).viewable; }));
        }

        ~RawHostWindow() { destroy(); }

        // The window manager's mark on the window it manages.
        void markManaged() { markState (top, normal); }

        // WM_STATE with the given state on a window: Normal on a window the manager manages, Withdrawn
        // on one it no longer does (compiz leaves that on a window once it is embedded in another).
        static constexpr long normal = 1, withdrawn = 0;
        static void markState (unsigned long window, long state)
        {
            auto* display = X11::connection();
            const auto& x = X11::functions();
            const auto wmState = x.intern (display, "WM_STATE", 0);
            const long value[2] = { state, 0 };
            x.changeProperty (display, window, wmState, wmState, 32, 0, (const unsigned char*) value, 2);
            x.sync (display, 0);
        }

        void destroy()
        {
            if (top != 0)
            {
                auto* owner = frame != 0 ? windowManager : X11::connection();
                X11::functions().destroy (owner, frame != 0 ? frame : top);
                X11::functions().sync (owner, 0);
            }
            if (windowManager != nullptr)
                X11::functions().close (windowManager);
            windowManager = nullptr;
            frame = top = holder = focusProxy = 0;
        }

        void* holderWindow() const { return (void*) (juce::pointer_sized_uint) holder; }

        // From now on the key presses that reach the host's top-level window are counted (ours, and
        // the window between, take none unless a field of ours reads them).
        void countKeys()
        {
            X11::functions().selectInput (X11::connection(), top, 1L /* KeyPressMask */);
            X11::functions().sync (X11::connection(), 0);
        }

        int keysSeen()
        {
            long event[32];   // an XEvent
            X11::functions().sync (X11::connection(), 0);
            while (X11::functions().checkWindowEvent (X11::connection(), top, 1L, event))
                ++keys;
            return keys;
        }

        int keys = 0;

        void* windowManager = nullptr;
        unsigned long frame = 0, top = 0, holder = 0;
        unsigned long focusProxy = 0;   // where GTK's windows put the focus they are given: a child of their own
    };

    // The plug-in's window embedded in a host's window of the test's own.
    struct InRawHost
    {
        explicit InRawHost (Frame framed = Frame::none) : host (framed) {}

        bool ready() const { return host.holder != 0 && f.peer != nullptr; }

        RawHostWindow host;
        FocusFixture f { host.holderWindow() };
    };

    // Opens the Save as sheet and types "b" into its field, clicked with the pointer over it, as the
    // user does: the key comes from the server.
    void startTypingTheTitle (FocusFixture& f)
    {
        ASSERT_NO_FATAL_FAILURE (f.openTheSaveAsSheet());
        auto& field = f.view().saveAsSheet.textInput();
        const auto over = f.centreOf (field);
        ASSERT_TRUE (TestSupport::warpPointer ((int) over.x, (int) over.y));
        f.click (over);
        ASSERT_TRUE (field.hasKeyboardFocus (false));
        emptyBeforeTyping (field);
        ASSERT_TRUE (typeKey ('b'));
        ASSERT_TRUE (pumpUntil ([&] { return field.getText() == "b"; }));
    }

    // A key held down through XTEST, let go however the test ends.
    struct HeldKey
    {
        explicit HeldKey (unsigned long k) : keysym (k), down (X11::fakeKey (k, true)) {}
        ~HeldKey() { release(); }
        void release() { if (down) X11::fakeKey (keysym, false); down = false; }
        unsigned long keysym;
        bool down;
    };
}

namespace
{
    // A window of another client, on a connection of its own: inside the host's top-level window
    // (another plug-in's, an embedded program's) or, on the root window, another application's.
    struct AnotherClientsWindow
    {
        explicit AnotherClientsWindow (unsigned long parent, int left = 0, int top = RawHostWindow::stripTop)
        {
            if (display == nullptr)
                return;
            const auto& x = X11::functions();
            window = x.createWindow (display, parent != 0 ? parent : x.root (display), left, top, 200, 40, 0, 0, 0);
            x.map (display, window);
            x.sync (display, 0);
        }

        ~AnotherClientsWindow()
        {
            if (display != nullptr)
                X11::functions().close (display);
        }

        void* const display = X11::openAnotherConnection();
        unsigned long window = 0;
    };

    // A mouse button (the first unless told) held down through XTEST, let go however the test ends.
    struct HeldButton
    {
        explicit HeldButton (unsigned b = 1) : button (b), down (X11::fakeButton (b, true)) {}
        ~HeldButton() { release(); }
        void release() { if (down) X11::fakeButton (button, false); down = false; }
        unsigned button;
        bool down;
    };

    // A window manager that focuses a window on a press into it, as openbox and mutter do: a
    // synchronous grab of the first button on the window's frame, on a connection of its own, holds
    // the pointer's events at the press; the manager moves the focus, then lets the press go on to the
    // window under the pointer, and the events held after it (a tap's release) with it. Given no
    // window to focus, it lets the press go on and moves no focus, as for the window it has active.
    struct FocusOnPress
    {
        explicit FocusOnPress (unsigned long frame)
        {
            if (display == nullptr)
                return;
            constexpr unsigned anyModifier = 1u << 15, buttonPressMask = 1u << 2;
            constexpr int synchronous = 0, asynchronous = 1;
            X11::functions().grabButton (display, 1, anyModifier, frame, 0, buttonPressMask, synchronous, asynchronous, 0, 0);
            X11::functions().sync (display, 0);
        }

        ~FocusOnPress()
        {
            if (display != nullptr)
                X11::functions().close (display);   // lets go of the grab and of any events it still holds
        }

        // Waits for the press on the frame, then gives `window` the focus (none for 0) and lets the
        // press go on.
        bool focusOnThePress (unsigned long window)
        {
            constexpr int buttonPress = 4, replayPointer = 2;
            long event[24];   // an XEvent
            const auto& x = X11::functions();
            if (display == nullptr || ! pumpUntil ([&] { x.sync (display, 0); return x.checkTypedEvent (display, buttonPress, event) != 0; }))
                return false;
            if (window != 0)
                x.setInputFocus (display, window, 2 /* RevertToParent */, 0 /* CurrentTime */);
            x.allowEvents (display, replayPointer, 0 /* CurrentTime */);
            x.sync (display, 0);
            return true;
        }

        void* const display = X11::openAnotherConnection();
    };
}

namespace
{
    std::atomic<int> errorsSeen { 0 };
    int countError (void*, void*) { ++errorsSeen; return 0; }
}

namespace
{
    std::atomic<int> errorsSeenByTheToolkit { 0 };
    int toolkitsHandler (void*, void*) { ++errorsSeenByTheToolkit; return 0; }
}

// The process's error handler is one setting for all its threads, and a host's toolkit swaps it in
// and out as it pleases (GDK around each of its error traps). Making the routing (the first time in
// the process: this is the file's first test) leaves it alone; whatever another thread does with it
// meanwhile, no call of the routing leaves a handler other than the one it found, and no error of the
// routing's requests (about the host's window, unmapped) reaches any handler.
TEST_F (KeyboardFocus, TheRoutingLeavesTheProcesssErrorHandlerAloneWhateverAnotherThreadDoesWithIt)
{
    const auto& x = X11::functions();
    std::optional<HostWindow> framework;   // the framework's display is opened, and its handler installed, first
    framework.emplace();
    framework.reset();
    const auto previous = x.setErrorHandler ((X11::Functions::ErrorHandler) &countError);

    InRawHost in;
    ASSERT_TRUE (in.ready());
    auto& f = in.f;

    auto side = tizzo::platform::makeSystemHostKeyboardFocus();
    ASSERT_EQ (side->whereIsFocus (*f.window), tizzo::platform::HostKeyboardFocus::Focus::ours);
    {
        const auto installed = x.setErrorHandler ((X11::Functions::ErrorHandler) &countError);
        EXPECT_EQ (installed, (X11::Functions::ErrorHandler) &countError) << "making the routing installed another handler";
    }
    TestSupport::pumpMessages();
    TestSupport::syncFramework();
    x.unmap (X11::connection(), in.host.top);   // ours can no longer take the focus: its requests fail
    x.sync (X11::connection(), 0);

    errorsSeen = 0;
    errorsSeenByTheToolkit = 0;

    std::atomic<bool> done { false };
    std::thread toolkit ([&]
    {
        while (! done)
        {
            const auto found = x.setErrorHandler ((X11::Functions::ErrorHandler) &toolkitsHandler);
            std::this_thread::sleep_for (std::chrono::microseconds (50));
            x.setErrorHandler (found);
        }
    });

    for (int round = 0; round < 100; ++round)
    {
        side->giveToHost (*f.window, side->pressTime (*f.window));
        side->setTakesKeys (*f.window, round % 2 == 0);
        side->whereIsFocus (*f.window);
        side->takeFromHost (*f.window, tizzo::platform::HostKeyboardFocus::TakeBack::afterAway);
        side->setTakesEscape (*f.window, round % 2 == 0);
        side->leaveToHost (*f.window);
        side->stopWatchingFocus();
    }
    side.reset();

    done = true;
    toolkit.join();
    const auto installed = x.setErrorHandler (previous);
    EXPECT_EQ (installed, (X11::Functions::ErrorHandler) &countError) << "the routing left another handler installed";
    EXPECT_EQ (errorsSeen, 0) << "an error of the routing reached the process's handler";
    EXPECT_EQ (errorsSeenByTheToolkit, 0) << "an error of the routing reached the toolkit's handler";
}
#endif


// Return saves under the typed title and Escape cancels, after a click into the field that the
// window manager wrapped in a loss and a return of the focus. Before it, the user clicked Save as...,
// which once gave the focus to the preset list beside it; the peer handed it back to the list.
TEST_F (KeyboardFocus, TheTitleFieldTakesTheKeysAfterAClickTheWindowManagerWrappedInAFocusChange)
{
    struct Case
    {
        const char* name;
        int finalKey;
        bool saves;
    };

    for (const auto& c : { Case { "Return saves", juce::KeyPress::returnKey, true },
                           Case { "Escape cancels", juce::KeyPress::escapeKey, false } })
    {
        SCOPED_TRACE (c.name);
        FocusFixture f;
        ASSERT_NE (f.peer, nullptr);
        ASSERT_NO_FATAL_FAILURE (f.openTheSaveAsSheet());
        auto& sheet = f.view().saveAsSheet;
        auto& field = sheet.textInput();

        f.clickAsTheWindowManagerOrdersIt (f.centreOf (field));
        EXPECT_TRUE (field.hasKeyboardFocus (false)) << "the focus went to "
            << (juce::Component::getCurrentlyFocusedComponent() != nullptr
                    ? typeid (*juce::Component::getCurrentlyFocusedComponent()).name() : "nothing");

        field.selectAll();
        EXPECT_TRUE (f.type ("Night Drive")) << "the typed keys were used";
        EXPECT_EQ (field.getText(), "Night Drive");

        EXPECT_TRUE (f.press (c.finalKey));
        EXPECT_TRUE (TestSupport::pumpUntil ([&] { return ! sheet.isShowing(); })) << "the sheet closed";
        if (c.saves)
        {
            EXPECT_TRUE (TestSupport::pumpUntil ([&] { return f.userPreset ("Night Drive").existsAsFile(); }));
            EXPECT_TRUE (TestSupport::pumpUntil ([&]
            {
                const auto selected = f.processor->presetModel.getSelectedPreset();
                return selected.valid && selected.title == "Night Drive";
            })) << "the catalogue selects the new preset";
            EXPECT_TRUE (TestSupport::pumpUntil ([&] { return f.view().revealButton.preset.title == "Night Drive"; })) << "the header names it";
        }
        else
        {
            TestSupport::pumpMessages();
            EXPECT_FALSE (f.userPreset ("Night Drive").existsAsFile());
        }
    }
}

// A message over the sheet takes its own keys, whatever the window manager does with the click on
// it; once it is closed the field has the keys again, and the window falls quiet: nothing passes the
// focus back and forth.
TEST_F (KeyboardFocus, AMessageOverTheSheetTakesItsOwnKeysAndTheFocusSettles)
{
    FocusFixture f;
    ASSERT_NE (f.peer, nullptr);
    ASSERT_NO_FATAL_FAILURE (f.openTheSaveAsSheet());
    auto& field = f.view().saveAsSheet.textInput();
    f.clickAsTheWindowManagerOrdersIt (f.centreOf (field));
    ASSERT_TRUE (field.hasKeyboardFocus (false));
    field.selectAll();
    f.type ("Ab");

    auto& message = tizzo::platform::WindowMessage::show (*f.window, "Save As", "A preset of that name already exists.");
    TestSupport::pumpMessages();
    EXPECT_TRUE (message.hasKeyboardFocus (false));

    f.clickAsTheWindowManagerOrdersIt (f.centreOf (message).translated (0.0f, -120.0f));   // on the plate
    ASSERT_EQ (tizzo::platform::WindowMessage::findIn (*f.window).size(), 1);
    EXPECT_TRUE (message.hasKeyboardFocus (false)) << "the message keeps the keys";

    {
        FocusChanges changes;
        EXPECT_LT (TestSupport::pumpMessages(), TestSupport::maxMessagesPerPump);
        EXPECT_EQ (changes.count, 0) << "the focus keeps moving while nobody touches the window";
    }

    EXPECT_TRUE (f.press (juce::KeyPress::returnKey));
    EXPECT_TRUE (tizzo::platform::WindowMessage::findIn (*f.window).isEmpty()) << "Return closed the message";
    EXPECT_TRUE (f.view().saveAsSheet.isShowing()) << "and only the message";
    EXPECT_EQ (field.getText(), "Ab");

    f.clickAsTheWindowManagerOrdersIt (f.centreOf (field));
    EXPECT_TRUE (field.hasKeyboardFocus (false));

    FocusChanges changes;
    EXPECT_LT (TestSupport::pumpMessages(), TestSupport::maxMessagesPerPump);
    EXPECT_EQ (changes.count, 0) << "the focus keeps moving while nobody touches the window";

    f.press (juce::KeyPress::escapeKey);
}

// Keys the window has no use for stay the host's to use: on every page and with the preset screen
// open, only a text field and a message ask for them (an open popup asks for Escape alone), and a key
// typed where no field has the focus is reported unused.
TEST_F (KeyboardFocus, OnlyTextFieldsAndMessagesAskForTheKeys)
{
    FocusFixture f;
    ASSERT_NE (f.peer, nullptr);

    const auto keyTakers = [&]
    {
        juce::StringArray found;
        collectKeyTakers (*f.window, found);
        found.removeString (typeid (PMTextInput).name());
        return found.joinIntoString (", ");
    };

    EXPECT_EQ (keyTakers(), "") << "main page";
    f.click ({ 500.0f, 300.0f });
    EXPECT_FALSE (f.type ("x")) << "a key on the main page is left to the host";

    f.window->showEditor (4);
    TestSupport::pumpMessages();
    EXPECT_EQ (keyTakers(), "") << "slot page";
    f.window->closeEditor (4);

    f.view().revealButtonClicked();
    TestSupport::pumpMessages();
    ASSERT_TRUE (f.view().isShowing());
    f.click (f.centreOf (f.view().categoryScroller));
    EXPECT_FALSE (f.type ("x")) << "a key after a click on the preset lists is left to the host";
    f.view().dismiss();

    ASSERT_NO_FATAL_FAILURE (f.openTheSaveAsSheet());
    EXPECT_EQ (keyTakers(), "") << "preset screen with the sheet";
}

// After a click that leaves no field of ours reading keys, the window hands the keys back to the host
// (its shortcuts work again); a click into the title field and a message keep them.
TEST_F (KeyboardFocus, TheHostGetsTheKeysBackAfterAClickThatNeedsNone)
{
    FocusFixture f;
    ASSERT_NE (f.peer, nullptr);

    f.click ({ 960.0f, 440.0f });   // beside the output fader
    EXPECT_GT (f.handOvers, 0) << "a click on the main page";

    ASSERT_NO_FATAL_FAILURE (f.openTheSaveAsSheet());
    f.handOvers = 0;
    auto& field = f.view().saveAsSheet.textInput();
    f.clickAsTheWindowManagerOrdersIt (f.centreOf (field));
    ASSERT_TRUE (field.hasKeyboardFocus (false));
    EXPECT_EQ (f.handOvers, 0) << "the field keeps the keys";

    auto& message = tizzo::platform::WindowMessage::show (*f.window, "Save As", "Something to read.");
    TestSupport::pumpMessages();
    f.click (f.centreOf (message).translated (0.0f, -120.0f));
    EXPECT_EQ (f.handOvers, 0) << "a message keeps the keys";
    f.press (juce::KeyPress::returnKey);
    EXPECT_GT (f.handOvers, 0) << "a message closed by its key is done with the keys";

    f.handOvers = 0;
    f.clickAsTheWindowManagerOrdersIt (f.centreOf (field));
    EXPECT_EQ (f.handOvers, 0) << "the field, clicked again, keeps the keys";
    f.press (juce::KeyPress::escapeKey);
    EXPECT_FALSE (f.view().saveAsSheet.isShowing());
    f.click ({ 960.0f, 440.0f });
    EXPECT_GT (f.handOvers, 0) << "with the sheet gone, a click hands them back";
}

// The take-back of the keys hands the framework the events its connection read with it, and one of
// them may close what was being typed in (a Return read then closes a message, which goes with it):
// the window goes on without it, and follows it no more.
TEST_F (KeyboardFocus, AMessageClosedByTheEventsOfATakeBackIsNotGivenTheKeys)
{
    // The host's window has the system focus, and taking it back closes the message.
    struct TakeBackThatCloses : CountedHandOvers
    {
        using CountedHandOvers::CountedHandOvers;
        bool giveToHost (juce::Component&, unsigned long) override { return false; }
        Focus whereIsFocus (juce::Component&) override { return Focus::hostWindow; }
        bool takeFromHost (juce::Component&, TakeBack) override
        {
            ++takeBacks;
            if (auto* m = message.getComponent())
                m->close();
            return true;
        }
        juce::Component::SafePointer<tizzo::platform::WindowMessage> message;
        int takeBacks = 0;
    };

    FocusFixture f;
    ASSERT_NE (f.peer, nullptr);
    auto side = std::make_unique<TakeBackThatCloses> (f.handOvers);
    auto& system = *side;
    f.window->hostKeys.setSystemSide (std::move (side));

    auto& message = tizzo::platform::WindowMessage::show (*f.window, "Save As", "Something to read.");
    TestSupport::pumpMessages();
    ASSERT_TRUE (message.hasKeyboardFocus (false));
    system.message = &message;

    f.peer->handleFocusLoss();   // the host's window took the focus
    TestSupport::pumpMessages();
    f.tickAFewTimes();
    EXPECT_EQ (system.takeBacks, 1);
    EXPECT_TRUE (tizzo::platform::WindowMessage::findIn (*f.window).isEmpty()) << "the take-back closed the message";
    EXPECT_EQ (juce::Component::getCurrentlyFocusedComponent(), nullptr);
}

#if defined (__linux__) || defined (__FreeBSD__)

// Keys typed over the plug-in's window, embedded in a host's, reach the host while no field of ours
// reads them, and the field once the user clicked into it; the server decides where they go.
TEST_F (KeyboardFocus, KeysTypedOverTheWindowReachTheHostUnlessAFieldReadsThem)
{
    HostWindow host;
    ASSERT_NE (host.getPeer(), nullptr);

    FocusFixture f (host.native());
    ASSERT_NE (f.peer, nullptr);
    ASSERT_TRUE (TestSupport::warpPointer (500, 300));   // over the plug-in's pads

    f.click ({ 960.0f, 440.0f });
    ASSERT_TRUE (typeKey (0x0078 /* x */)) << "XTEST is missing";
    EXPECT_TRUE (TestSupport::pumpUntil ([&] { return host.keys == 1; }))
        << "a key typed after a click on the main page reaches the host";

    ASSERT_NO_FATAL_FAILURE (f.openTheSaveAsSheet());
    auto& field = f.view().saveAsSheet.textInput();
    f.click (f.centreOf (field));
    ASSERT_TRUE (field.hasKeyboardFocus (false));
    emptyBeforeTyping (field);
    ASSERT_TRUE (typeKey (0x0078 /* x */));
    EXPECT_TRUE (TestSupport::pumpUntil ([&] { return field.getText() == "x"; })) << "the field reads what is typed";
    EXPECT_EQ (host.keys, 1) << "and the host does not";

    f.press (juce::KeyPress::escapeKey);
    ASSERT_TRUE (typeKey (0x0078 /* x */));
    EXPECT_TRUE (TestSupport::pumpUntil ([&] { return host.keys == 2; })) << "with the sheet closed, keys are the host's again";
}

// The same on the X server, in a window embedded in a host's as plug-in hosts embed it: after a click
// on the main page the host's window has the system focus, after a click into the field ours has it.
TEST_F (KeyboardFocus, OnTheServerTheHostsWindowHasTheFocusAfterAClickThatNeedsNone)
{
    HostWindow host;
    ASSERT_NE (host.getPeer(), nullptr);
    const auto hostWindow = (unsigned long) host.getPeer()->getNativeHandle();

    {
        FocusFixture f (host.native());
        ASSERT_NE (f.peer, nullptr);
        const auto ours = (unsigned long) f.peer->getNativeHandle();
        ASSERT_EQ (TestSupport::X11::inputFocus(), ours);

        f.click ({ 960.0f, 440.0f });
        EXPECT_TRUE (TestSupport::pumpUntil ([&] { return TestSupport::X11::inputFocus() == hostWindow; }))
            << "the host's window has the keys";

        ASSERT_NO_FATAL_FAILURE (f.openTheSaveAsSheet());
        auto& field = f.view().saveAsSheet.textInput();
        f.click (f.centreOf (field));
        EXPECT_TRUE (field.hasKeyboardFocus (false));
        EXPECT_TRUE (TestSupport::pumpUntil ([&] { return TestSupport::X11::inputFocus() == ours; }))
            << "the plug-in's window has the keys while the field reads them";
        f.press (juce::KeyPress::escapeKey);
    }
}


// In a host that forwards no keys, the plug-in's window hears of no key while no field of ours reads
// them, yet Shift and Ctrl held with the pointer still over the pattern editor steer its gestures.
TEST_F (KeyboardFocus, HeldShiftAndCtrlReachThePatternEditorWithoutPointerMotionOrKeyEvents)
{
    InRawHost in;
    ASSERT_TRUE (in.ready());
    auto& host = in.host;
    auto& f = in.f;

    f.window->showEditor (4);
    TestSupport::pumpMessages();
    auto& slot = *f.window->sequencerWindows[4];
    ASSERT_TRUE (slot.pattern.isShowing());
    ASSERT_TRUE (slot.pattern.snapOn);

    const auto over = f.centreOf (slot.pattern);
    ASSERT_TRUE (TestSupport::warpPointer ((int) over.x, (int) over.y));
    X11::focusWindow (host.top);
    ASSERT_TRUE (pumpUntil ([&] { return f.window->isMouseOver (true); }));
    f.window->hostKeys.tick();   // the window takes no key events while nothing of ours reads them
    ASSERT_TRUE (pumpUntil ([&] { return slot.pattern.snapActive && ! slot.pattern.altModeActive; }));

    {
        HeldKey shift (shiftKey);
        ASSERT_TRUE (shift.down) << "XTEST is missing";
        EXPECT_TRUE (pumpUntil ([&] { return ! slot.pattern.snapActive; })) << "Shift held suspends snapping";
        EXPECT_FALSE (slot.header.magnetSwitch.state) << "and the indicator shows it";
        shift.release();
        EXPECT_TRUE (pumpUntil ([&] { return slot.pattern.snapActive; })) << "its release ends that";
    }
    {
        HeldKey control (controlKey);
        EXPECT_TRUE (pumpUntil ([&] { return slot.pattern.altModeActive; })) << "Ctrl held selects the alternate mode";
        control.release();
        EXPECT_TRUE (pumpUntil ([&] { return ! slot.pattern.altModeActive; }));
    }
    f.window->closeEditor (4);
}


// The field being typed in when the user switched to another application's window takes the keys
// again when the window manager gives the focus back to the host's window (its title bar, Alt+Tab,
// the other window closing), as a dialog's own field would, and so it does when the focus goes to the
// host's window straight from ours with no press (a focus that follows the pointer). A focus that a
// press into the host's window takes (the user went for one of its controls), however short (a touchpad's tap is a press and a release at once, and the window's
// tick may come only after both) and whether the window manager moves the focus at the press or
// after its release, or that another client's window inside the host's takes, stays
// there; a click into the field types again. The press counts wherever the move was heard: from
// another client's window inside the host's to the host's own, the host's top-level window hears
// nothing. A click elsewhere while the focus is away is no press into the host's window.
TEST_F (KeyboardFocus, TypingReturnsToTheFieldWhenTheHostsWindowIsActivatedAgain)
{
    HostWindow other;   // another application's window
    other.setBounds (1300, 0, 300, 200);
    const auto otherWindow = (unsigned long) (juce::pointer_sized_uint) other.native();

    enum class Back { hostWindow, focusProxy, anotherClientsWindow };
    // Before the way back: another client's window inside the host's, without a press and seen by
    // the window's ticks, or left again before any tick came (the routing heard the focus enter the
    // host's window, but not pass on inside it), or given the focus on a click into it and seen (the
    // way back that follows is a move of its own).
    enum class Inside { no, seen, unseen, seenAfterAClick };
    // A tap through the grab: the window manager moves the focus at the press, under its grab, and
    // the host passes it on to a window of its own inside its window once the press is over, as GTK
    // does when the window manager tells it. A tap before the focus moves: the window manager moves it
    // only after the release (fluxbox focuses on the press without holding the pointer, and the
    // release comes first).
    enum class Press { none, held, tap, tapThroughTheGrab, tapBeforeTheFocusMoves };
    constexpr int intoTheHostsWindow = 900, onItsFrame = 1150, besideIt = 1250;
    struct Case
    {
        const char* name;
        bool viaAnotherWindow;
        Back back;
        Press press;
        int pressAt;
        bool takesBack;
        Inside thenAnotherClientsWindowInside = Inside::no;
        bool clickElsewhereWhileAway = false;   // then the way back with the pointer over the host's window
        bool clickIntoTheFieldFirst = false;    // a press the routing hears while the field has the keys
    };
    for (const auto& c : { Case { "to another window and back to the host's", true, Back::hostWindow, Press::none, 0, true },
                           Case { "a click into the field, to another window and back to the host's", true, Back::hostWindow,
                                  Press::none, 0, true, Inside::no, false, true },
                           Case { "to another window and back to a window inside the host's", true, Back::focusProxy,
                                  Press::none, 0, true },
                           Case { "to another window and back by a press on the host's frame", true, Back::hostWindow,
                                  Press::held, onItsFrame, true },
                           Case { "to another window and back by a tap on the host's frame", true, Back::hostWindow,
                                  Press::tap, onItsFrame, true },
                           Case { "to another window and back by a tap on the host's frame through the grab", true,
                                  Back::hostWindow, Press::tapThroughTheGrab, onItsFrame, true },
                           Case { "to another window and back by a tap on the host's frame before the focus moves", true,
                                  Back::hostWindow, Press::tapBeforeTheFocusMoves, onItsFrame, true },
                           Case { "to another window and back by a press beside the host's frame", true, Back::hostWindow,
                                  Press::held, besideIt, true },
                           Case { "to another window, a click beside it, and back by keyboard", true, Back::hostWindow,
                                  Press::none, 0, true, Inside::no, true },
                           Case { "to another window and back by a press into the host's window", true, Back::hostWindow,
                                  Press::held, intoTheHostsWindow, false },
                           Case { "to another window and back by a tap into the host's window", true, Back::hostWindow,
                                  Press::tap, intoTheHostsWindow, false },
                           Case { "to another window and back by a tap into the host's window through the grab", true,
                                  Back::hostWindow, Press::tapThroughTheGrab, intoTheHostsWindow, false },
                           Case { "to another window and back by a tap into the host's window before the focus moves", true,
                                  Back::hostWindow, Press::tapBeforeTheFocusMoves, intoTheHostsWindow, false },
                           Case { "to another window, to another client's window inside the host's, then a press into the "
                                  "host's window", true, Back::focusProxy, Press::held, intoTheHostsWindow, false, Inside::seen },
                           Case { "to another window, to another client's window inside the host's, then a tap into the "
                                  "host's window", true, Back::focusProxy, Press::tap, intoTheHostsWindow, false, Inside::seen },
                           Case { "to another window, to another client's window inside the host's and at once a press "
                                  "into the host's window", true, Back::focusProxy, Press::held, intoTheHostsWindow, false,
                                  Inside::unseen },
                           Case { "to another window, a click into another client's window inside the host's, then "
                                  "back to the host's own by keyboard", true, Back::hostWindow, Press::none, 0, true,
                                  Inside::seenAfterAClick },
                           Case { "to another window, then to another client's window inside the host's", true,
                                  Back::anotherClientsWindow, Press::none, 0, false },
                           Case { "straight to the host's window from ours", false, Back::hostWindow, Press::none, 0, true } })
    {
        SCOPED_TRACE (c.name);
        InRawHost in (Frame::managed);
        ASSERT_TRUE (in.ready());
        auto& host = in.host;
        auto& f = in.f;
        const auto ours = (unsigned long) (juce::pointer_sized_uint) f.peer->getNativeHandle();
        AnotherClientsWindow anotherClient (host.top);
        ASSERT_NE (anotherClient.window, 0u);

        ASSERT_NO_FATAL_FAILURE (startTypingTheTitle (f));
        auto& field = f.view().saveAsSheet.textInput();
        const auto over = f.centreOf (field);

        if (c.clickIntoTheFieldFirst)
        {
            {
                HeldButton click;   // the pointer is over the field
                ASSERT_TRUE (click.down) << "XTEST is missing";
            }
            f.tickAFewTimes();
            ASSERT_TRUE (field.hasKeyboardFocus (false));
        }

        if (c.viaAnotherWindow)
        {
            X11::focusWindow (otherWindow);
            ASSERT_TRUE (pumpUntil ([&] { return ! field.hasKeyboardFocus (false); }));
            f.tickAFewTimes();   // ticks while another window has the focus, however busy the machine
            EXPECT_EQ (X11::inputFocus(), otherWindow) << "nothing takes the focus from another window";
        }

        if (c.thenAnotherClientsWindowInside == Inside::seenAfterAClick)
        {
            ASSERT_TRUE (TestSupport::warpPointer (100, RawHostWindow::stripTop + 20));
            HeldButton click;
            ASSERT_TRUE (click.down) << "XTEST is missing";
        }
        if (c.thenAnotherClientsWindowInside != Inside::no)
            X11::focusWindow (anotherClient.window);
        if (c.thenAnotherClientsWindowInside == Inside::seen || c.thenAnotherClientsWindowInside == Inside::seenAfterAClick)
        {
            f.tickAFewTimes();
            EXPECT_EQ (X11::inputFocus(), anotherClient.window);
            EXPECT_FALSE (field.hasKeyboardFocus (false));
        }

        if (c.clickElsewhereWhileAway)
        {
            ASSERT_TRUE (TestSupport::warpPointer (besideIt, RawHostWindow::stripTop + 30));
            HeldButton click;
            ASSERT_TRUE (click.down) << "XTEST is missing";
            click.release();
            f.tickAFewTimes();
            ASSERT_TRUE (TestSupport::warpPointer (intoTheHostsWindow, RawHostWindow::stripTop + 30));
        }

        // The window manager gives the focus back as the press comes (openbox and mutter do). Held,
        // the button is still down while the window sees it; a tap is over before the next tick.
        const auto backTo = c.back == Back::focusProxy ? host.focusProxy
                          : c.back == Back::anotherClientsWindow ? anotherClient.window
                          : host.top;
        std::optional<FocusOnPress> windowManager;
        if (c.press == Press::tapThroughTheGrab)
            windowManager.emplace (host.frame);

        std::optional<HeldButton> press;
        if (c.press != Press::none)
        {
            ASSERT_TRUE (TestSupport::warpPointer (c.pressAt, RawHostWindow::stripTop + 30));
            press.emplace();
            ASSERT_TRUE (press->down) << "XTEST is missing";
            if (c.press == Press::tapBeforeTheFocusMoves)
                press.reset();
        }

        auto focusedNow = backTo;
        if (windowManager.has_value())
        {
            press.reset();   // the tap's release waits behind the grab
            ASSERT_TRUE (windowManager->focusOnThePress (backTo)) << "the window manager saw no press";
            X11::focusWindow (host.focusProxy);
            focusedNow = host.focusProxy;
        }
        else
        {
            X11::focusWindow (backTo);
        }
        if (c.press == Press::tap)
            press.reset();

        if (c.takesBack)
        {
            EXPECT_TRUE (pumpUntil ([&]
            {
                f.window->hostKeys.tick();
                return field.hasKeyboardFocus (false) && X11::inputFocus() == ours;
            })) << "the field takes the keys back";
            press.reset();
            windowManager.reset();
            ASSERT_TRUE (TestSupport::warpPointer ((int) over.x, (int) over.y));
            ASSERT_TRUE (typeKey ('c'));
            EXPECT_TRUE (pumpUntil ([&] { return field.getText() == "bc"; })) << "typing goes on in the field";

            ASSERT_TRUE (typeKey (returnKey));
            EXPECT_TRUE (pumpUntil ([&] { return f.userPreset ("bc").existsAsFile(); })) << "Return saves; the focus is on "
                << X11::inputFocus() << ", ours is " << ours << ", the host's " << host.top << "; the field "
                << (field.hasKeyboardFocus (false) ? "has" : "has not") << " the keys, its text \"" << field.getText() << "\"";
            EXPECT_TRUE (pumpUntil ([&] { return X11::inputFocus() == host.top; })) << "and the host has its keys again; the focus is on "
                << X11::inputFocus() << ", ours is " << ours << ", the host's " << host.top << ", the other's " << otherWindow
                << ", the frame " << host.frame << ", the proxy " << host.focusProxy;
        }
        else
        {
            f.tickAFewTimes();
            EXPECT_EQ (X11::inputFocus(), focusedNow) << "the window given the focus keeps it";
            EXPECT_FALSE (field.hasKeyboardFocus (false));

            if (c.press != Press::none)
            {
                // The host's control passes the focus on within the host's window (to GTK's focus
                // window, say): the field follows it no more, and keys typed go to the host.
                press.reset();
                windowManager.reset();
                X11::focusWindow (host.focusProxy);
                f.tickAFewTimes();
                EXPECT_EQ (X11::inputFocus(), host.focusProxy);
                EXPECT_FALSE (field.hasKeyboardFocus (false));

                // A click into the field types again.
                ASSERT_TRUE (TestSupport::warpPointer ((int) over.x, (int) over.y));
                f.click (over);
                EXPECT_TRUE (field.hasKeyboardFocus (false));
                ASSERT_TRUE (typeKey ('d'));
                EXPECT_TRUE (pumpUntil ([&] { return field.getText() == "bd"; })) << "typing goes on after a click into the field";
            }
        }
        EXPECT_EQ (other.keys, 0);
    }
}

// Alt+Tab away from the field and back: the Alt was pressed while the field had the keys, and the
// plug-in's window never hears it go up: it is released in another application's window, or, as the
// focus comes back, in the window manager's grab of the keyboard (mutter's switcher holds one).
// Once typing comes back, Return still saves: the framework no longer counts the Alt held.
TEST_F (KeyboardFocus, AnAltReleasedWhereTheWindowDoesNotHearItIsNotHeldOnceTypingComesBack)
{
    constexpr unsigned long altKey = 0xffe9;
    const auto& x = X11::functions();
    for (const bool inTheGrab : { false, true })
    {
        SCOPED_TRACE (inTheGrab ? "released in the window manager's grab" : "released in another application's window");
        InRawHost in;
        ASSERT_TRUE (in.ready());
        auto& f = in.f;
        const auto ours = (unsigned long) (juce::pointer_sized_uint) f.peer->getNativeHandle();
        AnotherClientsWindow anotherApplication (0, 1300, 0);
        ASSERT_NE (anotherApplication.window, 0u);
        auto* const windowManager = anotherApplication.display;

        ASSERT_NO_FATAL_FAILURE (startTypingTheTitle (f));
        auto& field = f.view().saveAsSheet.textInput();
        const auto typingComesBack = [&]
        {
            X11::focusWindow (in.host.top);
            return pumpUntil ([&]
            {
                f.window->hostKeys.tick();
                return field.hasKeyboardFocus (false) && X11::inputFocus() == ours;
            });
        };

        {
            HeldKey alt (altKey);
            ASSERT_TRUE (alt.down) << "XTEST is missing";
            ASSERT_TRUE (pumpUntil ([] { return juce::ModifierKeys::currentModifiers.isAltDown(); })) << "the field heard the Alt";
            X11::focusWindow (anotherApplication.window);
            ASSERT_TRUE (pumpUntil ([&] { return ! field.hasKeyboardFocus (false); }));
            f.tickAFewTimes();

            if (inTheGrab)
            {
                ASSERT_EQ (x.grabKeyboard (windowManager, x.root (windowManager), 0, 1, 1, 0), 0 /* GrabSuccess */);
                x.sync (windowManager, 0);
                ASSERT_TRUE (typingComesBack()) << "the field takes the keys back";
                f.tickAFewTimes();   // the Alt still held
            }
        }   // the Alt released

        if (inTheGrab)
        {
            x.ungrabKeyboard (windowManager, 0);
            x.sync (windowManager, 0);
        }
        else
        {
            ASSERT_TRUE (typingComesBack()) << "the field takes the keys back";
        }
        f.tickAFewTimes();

        ASSERT_TRUE (typeKey ('c'));
        ASSERT_TRUE (pumpUntil ([&] { return field.getText() == "bc"; }));
        ASSERT_TRUE (typeKey (returnKey));
        EXPECT_TRUE (pumpUntil ([&] { return f.userPreset ("bc").existsAsFile(); })) << "Return saves";
    }
}

namespace
{
    // A window manager giving a window the focus as icewm does: it sets the focus on the window, now,
    // then sends it WM_TAKE_FOCUS (which the test's host, reading no events, leaves unanswered).
    void focusAsIcewmDoes (unsigned long window)
    {
        auto* display = X11::connection();
        const auto& x = X11::functions();
        X11::focusWindow (window);

        long message[24] = {};   // an XEvent; as an XClientMessageEvent: type [0], window [4], type [5], format [6], data [7...]
        message[0] = 33;         // ClientMessage
        message[4] = (long) window;
        message[5] = (long) x.intern (display, "WM_PROTOCOLS", 0);
        message[6] = 32;
        message[7] = (long) x.intern (display, "WM_TAKE_FOCUS", 0);
        x.sendEvent (display, window, 0, 0 /* NoEventMask: to the window's owner */, message);
        x.sync (display, 0);
        while (x.checkTypedEvent (display, 33, message)) {}   // the host's connection reads it
    }
}

namespace
{
    // The steps of the focus's moves while the title field is typed in, as window managers and hosts
    // make them.
    enum class Step
    {
        away,                   // to another application's window
        set,                    // the window manager sets the focus on the host's window, as icewm does
        passOn,                 // the host passes it on to a hidden window of its own inside (GTK's)
        takesBack,              // the field takes the keys back
        takesBackBeforeATick,   // the same with the window's timer held: as the framework hears of the move
        takesBackUnpumped,      // the same, with nothing pumped after it
        tapOnTheFrame,          // a tap on the host's frame (its title bar)
        tapIntoTheHostsWindow,  // a tap into the host's controls, the focus moved for it (openbox)
        tapOnTheHostsControls,  // a tap into the host's controls, no focus moved for it (mutter)
        clickIntoTheField,      // a click into the field
        type,                   // a letter typed into the field
        pause,                  // more than a second with nothing done
        hostKeeps,              // the host's window keeps the focus
        setAgainAndAgain        // the focus set on the host's window each time the field took it back
    };

    struct ReturnCase
    {
        const char* name;
        std::vector<Step> steps;
    };

    // The steps as the case says, with the title field typed in first. Each case on its own: a failing
    // step ends its case only.
    void returnAsTheCaseSays (const ReturnCase& c, Frame frame = Frame::managed)
    {
        using S = Step;
        using Clock = std::chrono::steady_clock;
        SCOPED_TRACE (c.name);
        InRawHost in (frame);
        ASSERT_TRUE (in.ready());
        auto& host = in.host;
        auto& f = in.f;
        const auto ours = (unsigned long) (juce::pointer_sized_uint) f.peer->getNativeHandle();
        AnotherClientsWindow anotherApplication (0, 1300, 0);
        ASSERT_NE (anotherApplication.window, 0u);

        ASSERT_NO_FATAL_FAILURE (startTypingTheTitle (f));
        auto& field = f.view().saveAsSheet.textInput();
        const auto over = f.centreOf (field);

        const auto tapAt = [] (int x)
        {
            ASSERT_TRUE (TestSupport::warpPointer (x, RawHostWindow::stripTop + 30));
            HeldButton tap;
            ASSERT_TRUE (tap.down) << "XTEST is missing";
        };
        const auto fieldHasTheKeys = [&] { return field.hasKeyboardFocus (false) && X11::inputFocus() == ours; };
        const auto whereTheFocusIs = [&]
        {
            return "; the focus is on " + std::to_string (X11::inputFocus()) + ", ours is " + std::to_string (ours)
                 + ", the host's " + std::to_string (host.top) + ", its proxy " + std::to_string (host.focusProxy);
        };

        juce::String typed = "b";
        auto takeBackBegan = Clock::now();
        int step = 0;
        for (const auto s : c.steps)
        {
            SCOPED_TRACE ("step " + std::to_string (++step));
            switch (s)
            {
                case S::away:
                    X11::focusWindow (anotherApplication.window);
                    ASSERT_TRUE (pumpUntil ([&] { return ! field.hasKeyboardFocus (false); }));
                    f.tickAFewTimes();
                    break;

                case S::set:
                    focusAsIcewmDoes (host.top);
                    break;

                case S::passOn:
                    X11::focusWindow (host.focusProxy);
                    break;

                case S::takesBack:
                    takeBackBegan = Clock::now();
                    ASSERT_TRUE (pumpUntil ([&]
                    {
                        f.window->hostKeys.tick();
                        return fieldHasTheKeys();
                    })) << "the field takes the keys back" << whereTheFocusIs();
                    f.tickAFewTimes();
                    break;

                case S::takesBackBeforeATick:
                {
                    const auto interval = f.window->getTimerInterval();
                    f.window->stopTimer();
                    const bool taken = pumpUntil (fieldHasTheKeys);
                    f.window->startTimer (interval);
                    ASSERT_TRUE (taken) << "the field takes the keys back before the window's next tick" << whereTheFocusIs();
                    break;
                }

                case S::takesBackUnpumped:
                {
                    // The framework's messages one at a time, and the window's tick where none is
                    // waiting, its timer held, until the field has the keys again: then nothing more.
                    // The events the framework's connection read with the take-back wait for nothing
                    // to be pumped.
                    const auto interval = f.window->getTimerInterval();
                    f.window->stopTimer();
                    bool taken = false;
                    for (const auto until = Clock::now() + std::chrono::seconds (10); ! taken && Clock::now() < until;)
                    {
                        if (! juce::dispatchNextMessageOnSystemQueue (true))
                        {
                            f.window->hostKeys.tick();
                            std::this_thread::sleep_for (std::chrono::milliseconds (2));
                        }
                        taken = X11::inputFocus() == ours;
                    }
                    f.window->startTimer (interval);
                    ASSERT_TRUE (taken) << "the field takes the keys back" << whereTheFocusIs();
                    break;
                }

                case S::tapOnTheFrame:
                    ASSERT_NO_FATAL_FAILURE (tapAt (RawHostWindow::frameRight - 50));
                    f.tickAFewTimes();
                    break;

                case S::tapIntoTheHostsWindow:
                {
                    ASSERT_TRUE (TestSupport::warpPointer (900, RawHostWindow::stripTop + 30));
                    HeldButton tap;
                    ASSERT_TRUE (tap.down) << "XTEST is missing";
                    X11::focusWindow (host.top);
                    break;
                }

                case S::tapOnTheHostsControls:
                    ASSERT_NO_FATAL_FAILURE (tapAt (900));
                    break;

                case S::clickIntoTheField:
                {
                    ASSERT_TRUE (TestSupport::warpPointer ((int) over.x, (int) over.y));
                    {
                        HeldButton click;
                        ASSERT_TRUE (click.down) << "XTEST is missing";
                    }
                    ASSERT_TRUE (pumpUntil (fieldHasTheKeys)) << "the field has the keys after a click into it" << whereTheFocusIs();
                    f.tickAFewTimes();
                    break;
                }

                case S::type:
                    ASSERT_TRUE (TestSupport::warpPointer ((int) over.x, (int) over.y));
                    ASSERT_TRUE (typeKey ('c'));
                    typed << "c";
                    ASSERT_TRUE (pumpUntil ([&] { return field.getText() == typed; })) << "typing goes on in the field";
                    break;

                case S::pause:
                    TestSupport::pumpMessages (1200);
                    break;

                case S::hostKeeps:
                    ASSERT_TRUE (pumpUntil ([&] { return ! field.hasKeyboardFocus (false); }));
                    f.tickAFewTimes();
                    EXPECT_NE (X11::inputFocus(), ours) << "the host keeps its keys";
                    EXPECT_FALSE (field.hasKeyboardFocus (false));
                    break;

                case S::setAgainAndAgain:
                {
                    // The field takes the keys back for about a second after the take-back before,
                    // then leaves them to the host's window. The window's own ticks may take them
                    // back while the messages are pumped: the losses are counted.
                    int losses = 0;
                    field.onFocusLost = [&] { ++losses; };
                    const auto deadline = Clock::now() + std::chrono::seconds (10);
                    while (X11::inputFocus() == ours && Clock::now() < deadline)
                    {
                        f.endlessFocus.count = 0;   // a fight of the window's own is bounded above
                        const auto lossesBefore = losses;
                        focusAsIcewmDoes (host.top);
                        ASSERT_TRUE (pumpUntil ([&] { return losses > lossesBefore; })) << "the field heard the focus go";
                        f.tickAFewTimes();
                    }
                    const auto fought = Clock::now() - takeBackBegan;
                    field.onFocusLost = nullptr;
                    EXPECT_GE (fought, std::chrono::milliseconds (990)) << "the field gave up before a second (its clock counts whole milliseconds)";
                    EXPECT_LT (fought, std::chrono::seconds (3)) << "the field fights the host for the keys";
                    f.tickAFewTimes();
                    EXPECT_EQ (X11::inputFocus(), host.top);
                    EXPECT_FALSE (field.hasKeyboardFocus (false));
                    break;
                }
            }
        }
    }
}

// One return may set the focus on the host's window more than once: icewm sets it again as Alt goes
// up after Alt+Tab, jwm (its focus following the pointer) as the pointer enters the frame and again
// for the click on its title bar, each with WM_TAKE_FOCUS, and a GTK host passes each on to a hidden
// window of its own, also after the field took the keys back. Each time the field takes them back,
// and typing goes on, also after a letter typed. A tap into the host's window (the user went for a
// control of the host's) ends the return: a focus set on the host's window from then on stays there.
// The events the framework's connection read with a take-back are handed to it at once: a window
// manager that sets the focus again before anything else reaches the framework (icewm) finds the
// framework counting ours focused.
TEST_F (KeyboardFocus, AWindowManagerThatSetsTheFocusMoreThanOnceForOneReturnLeavesTypingInTheField)
{
    using S = Step;
    for (const auto& c : { ReturnCase { "the host's window focused twice",
                                        { S::away, S::set, S::takesBack, S::set, S::takesBack, S::type } },
                           ReturnCase { "the host passing each focus on inside its window",
                                        { S::away, S::set, S::passOn, S::takesBack, S::set, S::passOn, S::takesBack,
                                          S::type } },
                           ReturnCase { "focused twice, then passed on inside after the second take-back",
                                        { S::away, S::set, S::takesBack, S::set, S::takesBack, S::passOn, S::takesBack,
                                          S::type } },
                           ReturnCase { "focused as the pointer enters, then by a tap on the frame",
                                        { S::away, S::set, S::takesBack, S::passOn, S::takesBack, S::tapOnTheFrame, S::set,
                                          S::takesBack, S::passOn, S::takesBack, S::type } },
                           ReturnCase { "taken back with nothing pumped after it, then focused again",
                                        { S::away, S::set, S::takesBackUnpumped, S::set, S::takesBack, S::type } },
                           ReturnCase { "a tap into the host's window before the second",
                                        { S::away, S::set, S::takesBack, S::tapIntoTheHostsWindow, S::set, S::hostKeeps } },
                           ReturnCase { "a letter typed, then focused again",
                                        { S::away, S::set, S::takesBack, S::type, S::set, S::takesBack, S::type } } })
        returnAsTheCaseSays (c);
}

// Where the window manager's focus follows the pointer (mutter's sloppy focus, KWin's and openbox's
// on request, jwm's and pekwm's by default), it sets the focus on the host's window as the pointer
// enters it or its frame, though the user asked nothing of the host: inside one application only a
// click changes which widget types. The field takes the keys back, also after letters typed and after
// a click into it, unless the user went for a control of the host's, whether the window manager moved
// the focus for that press or not. No fight: a window manager that keeps setting the focus on the
// host's window has it within about a second, while moves of the pointer seconds apart each give the
// field the keys again; after the host won, a click into the field gives them to it.
TEST_F (KeyboardFocus, AFocusThatFollowsThePointerLeavesTypingInTheField)
{
    using S = Step;
    for (const auto& c : { ReturnCase { "focused as the pointer enters", { S::set, S::takesBack, S::type } },
                           ReturnCase { "focused as the pointer enters, taken back before a tick",
                                        { S::set, S::takesBackBeforeATick, S::type } },
                           ReturnCase { "letters typed, then focused", { S::type, S::type, S::set, S::takesBack, S::type } },
                           ReturnCase { "focused and passed on inside", { S::set, S::passOn, S::takesBack, S::type } },
                           ReturnCase { "a click into the field, then focused",
                                        { S::clickIntoTheField, S::set, S::takesBack, S::type } },
                           ReturnCase { "a tap into the host's controls that moves the focus",
                                        { S::tapIntoTheHostsWindow, S::hostKeeps, S::set, S::hostKeeps } },
                           ReturnCase { "a tap into the host's controls, then focused",
                                        { S::tapOnTheHostsControls, S::set, S::hostKeeps } },
                           ReturnCase { "moves seconds apart",
                                        { S::set, S::takesBack, S::pause, S::set, S::takesBack, S::pause, S::set,
                                          S::takesBack, S::type } },
                           ReturnCase { "focused again and again, then a click into the field",
                                        { S::set, S::takesBack, S::setAgainAndAgain, S::pause, S::clickIntoTheField,
                                          S::type } } })
        returnAsTheCaseSays (c);
}

// The framework's loop takes events off its connection only when more can be read there: a click
// that a round trip on the connection read meanwhile (the routing's own, or the framework's look at
// the pointer) would wait for the next event, and the title field would not take the keys, nor a
// move of the focus be heard, for seconds. The window's tick hands the framework what was read.
TEST_F (KeyboardFocus, AClickReadByARoundTripIsHandledOnTheNextTick)
{
    InRawHost in;
    ASSERT_TRUE (in.ready());
    auto& f = in.f;
    ASSERT_NO_FATAL_FAILURE (f.openTheSaveAsSheet());
    auto& field = f.view().saveAsSheet.textInput();
    ASSERT_FALSE (field.hasKeyboardFocus (false));
    TestSupport::pumpMessages();

    const auto over = f.centreOf (field);
    ASSERT_TRUE (TestSupport::warpPointer ((int) over.x, (int) over.y));
    TestSupport::pumpMessages();
    {
        HeldButton click;
        ASSERT_TRUE (click.down) << "XTEST is missing";
    }
    TestSupport::syncFramework();   // a round trip that reads the click off the socket

    // The framework's own loop alone from here: its timers (the window's tick) and its messages.
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds (5);
    while (! field.hasKeyboardFocus (false) && std::chrono::steady_clock::now() < until)
    {
        while (juce::dispatchNextMessageOnSystemQueue (true)) {}
        std::this_thread::sleep_for (std::chrono::milliseconds (2));
    }
    EXPECT_TRUE (field.hasKeyboardFocus (false)) << "the click into the field was left unhandled";
    f.press (juce::KeyPress::escapeKey);
}

// Where presses cannot be heard (no XCB input extension library, or a server without XInput 2.1),
// the routing cannot tell a window manager's set of the focus on the host's window, straight from
// ours, from one a click into the host's window made: the field takes the keys back once for a
// return from another application, and after a second set, or a set with no way away (a focus that
// follows the pointer), the host keeps them. Run by KeyboardFocusWithoutInputExtensionTest, with a stand-in of
// that library first on the library path.
TEST_F (KeyboardFocus, WithoutTheInputExtensionASecondSetOfTheFocusLeavesTheHostItsKeys)
{
    const bool hidden = []
    {
        auto* library = dlopen ("libxcb-xinput.so.0", RTLD_LAZY | RTLD_LOCAL);
        const bool found = library != nullptr && dlsym (library, "xcb_input_id") != nullptr;
        if (library != nullptr)
            dlclose (library);
        return ! found;
    }();
    if (! hidden)
    {
        if (tizzo_test::environmentSaysYes ("TIZZO_TEST_WITHOUT_INPUT_EXTENSION"))
            FAIL() << "the input extension's library was found, though a stand-in should hide it";
        GTEST_SKIP() << "the input extension's library is there (KeyboardFocusWithoutInputExtensionTest hides it)";
    }

    using S = Step;
    for (const auto& c : { ReturnCase { "the host's window focused twice", { S::away, S::set, S::takesBack, S::set, S::hostKeeps } },
                           ReturnCase { "focused as the pointer enters", { S::set, S::hostKeeps } } })
        returnAsTheCaseSays (c);
}

namespace
{
    // The Alt key (Alt_L) moved to the modifier Mod3 for as long as it lives, then the keyboard's map
    // as it was.
    struct AltOnMod3
    {
        AltOnMod3()
        {
            const auto& x = X11::functions();
            auto* display = X11::connection();
            const auto altKey = x.keycode (display, 0xffe9 /* Alt_L */);
            original = display != nullptr ? x.getModifierMapping (display) : nullptr;
            if (original == nullptr || altKey == 0)
                return;

            std::vector<unsigned char> keys (original->keycodes, original->keycodes + 8 * original->keysPerModifier);
            for (auto& k : keys)
                if (k == altKey)
                    k = 0;
            constexpr int mod3 = 5;
            keys[(size_t) (mod3 * original->keysPerModifier)] = altKey;
            X11::Functions::ModifierKeymap moved { original->keysPerModifier, keys.data() };
            done = x.setModifierMapping (display, &moved) == 0 /* MappingSuccess */;
        }

        ~AltOnMod3()
        {
            if (done)
                X11::functions().setModifierMapping (X11::connection(), original);
            if (original != nullptr)
                X11::functions().freeModifiermap (original);
            X11::functions().sync (X11::connection(), 0);
        }

        X11::Functions::ModifierKeymap* original = nullptr;
        bool done = false;
    };
}

// Alt is whichever modifier the keyboard's map gives the Alt key, as the framework finds it for its
// own key events: with Alt on another modifier than the usual Mod1, Alt held reads as held.
TEST_F (KeyboardFocus, AltHeldIsTheModifierTheKeyboardsMapGivesTheAltKey)
{
    HostWindow framework;   // the framework's display is open
    ASSERT_NE (framework.getPeer(), nullptr);
    AltOnMod3 remapped;
    ASSERT_TRUE (remapped.done) << "the keyboard's map could not be changed";

    EXPECT_FALSE (tizzo::platform::keysHeldNow().isAltDown());
    {
        HeldKey alt (0xffe9 /* Alt_L */);
        ASSERT_TRUE (alt.down) << "XTEST is missing";
        EXPECT_TRUE (pumpUntil ([] { return tizzo::platform::keysHeldNow().isAltDown(); })) << "Alt held reads as held";
    }
    EXPECT_TRUE (pumpUntil ([] { return ! tizzo::platform::keysHeldNow().isAltDown(); })) << "and released as released";
}

// While the title field has the keys, ours holds the system focus. A press into the host's own
// window (its strip, where its controls would be) gives the keys to the host's window as a click
// outside the field does, however short the press, under a window manager that moves no focus for a
// press into the window it has active (mutter, xfwm4; a grab that lets the press go on, or none); a
// key typed then reaches the host. A press on the host's frame, or into another client's window
// inside the host's, and the wheel turned over the host's window (no click), leave the keys to the
// field.
TEST_F (KeyboardFocus, APressIntoTheHostsOwnWindowWhileTheFieldHasTheKeysGivesThemToTheHost)
{
    enum class Press { tap, held, tapThroughTheGrab, wheel };
    constexpr int intoTheHostsStrip = 900, onItsFrame = 1150, intoAnotherClientsWindow = 100;
    struct Case
    {
        const char* name;
        Press press;
        int pressAt;
        bool handsOver;
    };
    for (const auto& c : { Case { "a tap into the host's window", Press::tap, intoTheHostsStrip, true },
                           Case { "a press held into the host's window", Press::held, intoTheHostsStrip, true },
                           Case { "a tap into the host's window through a grab that moves no focus", Press::tapThroughTheGrab,
                                  intoTheHostsStrip, true },
                           Case { "a tap on the host's frame", Press::tap, onItsFrame, false },
                           Case { "the wheel turned over the host's window", Press::wheel, intoTheHostsStrip, false },
                           Case { "a tap into another client's window inside the host's", Press::tap, intoAnotherClientsWindow,
                                  false } })
    {
        SCOPED_TRACE (c.name);
        InRawHost in (Frame::managed);
        ASSERT_TRUE (in.ready());
        auto& host = in.host;
        auto& f = in.f;
        host.countKeys();
        const auto ours = (unsigned long) (juce::pointer_sized_uint) f.peer->getNativeHandle();
        AnotherClientsWindow anotherClient (host.top);
        ASSERT_NE (anotherClient.window, 0u);

        ASSERT_NO_FATAL_FAILURE (startTypingTheTitle (f));
        auto& field = f.view().saveAsSheet.textInput();
        f.tickAFewTimes();   // the window's ticks while the field has the keys, however busy the machine

        std::optional<FocusOnPress> windowManager;
        if (c.press == Press::tapThroughTheGrab)
            windowManager.emplace (host.frame);

        ASSERT_TRUE (TestSupport::warpPointer (c.pressAt, RawHostWindow::stripTop + 20));
        std::optional<HeldButton> press;
        press.emplace (c.press == Press::wheel ? 4u : 1u);   // the wheel's buttons scroll (4 is a notch up)
        ASSERT_TRUE (press->down) << "XTEST is missing";
        if (windowManager.has_value())
        {
            ASSERT_TRUE (windowManager->focusOnThePress (0)) << "the window manager saw no press";
        }
        if (c.press != Press::held)
            press.reset();   // before any tick

        if (c.handsOver)
        {
            EXPECT_TRUE (pumpUntil ([&]
            {
                f.window->hostKeys.tick();
                return X11::inputFocus() == host.top && ! field.hasKeyboardFocus (false);
            })) << "the focus is on " << X11::inputFocus() << ", the host's window is " << host.top;
            press.reset();
            ASSERT_TRUE (typeKey ('x'));
            EXPECT_TRUE (pumpUntil ([&] { return host.keysSeen() == 1; })) << "a key typed reaches the host";
            EXPECT_EQ (field.getText(), "b");
        }
        else
        {
            f.tickAFewTimes();
            press.reset();
            f.tickAFewTimes();
            EXPECT_EQ (X11::inputFocus(), ours);
            EXPECT_TRUE (field.hasKeyboardFocus (false));
            ASSERT_TRUE (typeKey ('c'));
            EXPECT_TRUE (pumpUntil ([&] { return field.getText() == "bc"; })) << "typing goes on in the field";
            EXPECT_EQ (host.keysSeen(), 0);
        }
        f.press (juce::KeyPress::escapeKey);
    }
}

// A window manager that is still starting may frame the host's window at once and mark it as the
// window it manages (WM_STATE) only later: until then its frame is all the routing can take for the
// host's window. Once the window is marked, a click that leaves no field of ours reading keys gives
// them to the host's window, not to the frame.
TEST_F (KeyboardFocus, AHostsWindowTheWindowManagerMarksLateIsTheOneGivenTheKeys)
{
    InRawHost in (Frame::notYetManaged);
    ASSERT_TRUE (in.ready());
    auto& host = in.host;
    auto& f = in.f;
    const auto ours = (unsigned long) (juce::pointer_sized_uint) f.peer->getNativeHandle();
    const juce::Point<float> beside (960.0f, 440.0f);   // beside the output fader

    f.click (beside);   // works out the host's window while no window carries the mark
    ASSERT_TRUE (pumpUntil ([&] { return X11::inputFocus() != ours; })) << "the click handed the keys on";

    host.markManaged();
    X11::focusWindow (ours);
    ASSERT_TRUE (pumpUntil ([&] { return f.peer->isFocused(); }));
    f.click (beside);
    EXPECT_TRUE (pumpUntil ([&] { return X11::inputFocus() == host.top; }))
        << "the focus is on " << X11::inputFocus() << ", the host's window is " << host.top << ", its frame " << host.frame;
}

// A window manager that does not frame the host's window (compiz) may leave WM_STATE, saying
// Withdrawn, on a window it no longer manages: on the window between ours and the host's top-level
// one (jalv.gtk3 embeds ours in a GTK plug window that carries it). That window is not the host's:
// a press into the host's own window beside it gives the host its keys, and the field takes them
// back when the focus returns to a hidden window of the host's outside it.
TEST_F (KeyboardFocus, AWindowMarkedWithdrawnIsNotTakenForTheHostsWindow)
{
    {
        SCOPED_TRACE ("a tap into the host's window");
        InRawHost in (Frame::noneWithAWithdrawnMarkInside);
        ASSERT_TRUE (in.ready());
        auto& host = in.host;
        auto& f = in.f;
        ASSERT_NO_FATAL_FAILURE (startTypingTheTitle (f));
        auto& field = f.view().saveAsSheet.textInput();
        f.tickAFewTimes();

        ASSERT_TRUE (TestSupport::warpPointer (900, RawHostWindow::stripTop + 20));   // the host's own window
        {
            HeldButton tap;
            ASSERT_TRUE (tap.down) << "XTEST is missing";
        }
        EXPECT_TRUE (pumpUntil ([&]
        {
            f.window->hostKeys.tick();
            return X11::inputFocus() == host.top && ! field.hasKeyboardFocus (false);
        })) << "the focus is on " << X11::inputFocus() << ", the host's window is " << host.top;
        f.press (juce::KeyPress::escapeKey);
    }

    using S = Step;
    returnAsTheCaseSays ({ "away and back to the host's hidden window", { S::away, S::passOn, S::takesBack, S::type } },
                         Frame::noneWithAWithdrawnMarkInside);
}

// A window manager that marks the host's window late may do so while the focus is away in another
// application's window: once the focus moves again, the host's window is worked out anew, so that the
// field takes the keys back when the host's window is activated, and from then on the routing
// follows the focus on the host's window, not on the frame around it. A tap into the host's window
// that brought the focus back, heard before the host's window was worked out anew, still leaves the
// host its keys; a tap on the frame (its title bar) is a way back like any other.
TEST_F (KeyboardFocus, AHostsWindowMarkedWhileTheFocusIsAwayIsFollowedOnTheWayBack)
{
    constexpr long focusChange = 1L << 21;   // FocusChangeMask
    const auto selectsFocus = [] (unsigned long w) { return (TestSupport::windowOnServer (w).eventsSelected & focusChange) != 0; };

    constexpr int noTap = 0, intoTheHostsWindow = 900, onTheFrame = RawHostWindow::frameRight - 50;
    struct Case
    {
        const char* name;
        bool throughAnotherApplication;
        int tapAt;
        bool takesBack;
    };
    for (const auto& c : { Case { "then back", false, noTap, true },
                           Case { "then another application's window, then back", true, noTap, true },
                           Case { "then back by a tap into the host's window", false, intoTheHostsWindow, false },
                           Case { "then back by a tap on the frame", false, onTheFrame, true } })
    {
        SCOPED_TRACE (c.name);
        InRawHost in (Frame::notYetManaged);
        ASSERT_TRUE (in.ready());
        auto& host = in.host;
        auto& f = in.f;
        const auto ours = (unsigned long) (juce::pointer_sized_uint) f.peer->getNativeHandle();
        AnotherClientsWindow anotherApplication (0, 1300, 0), aThirdOne (0, 1300, 100);
        ASSERT_NE (aThirdOne.window, 0u);

        ASSERT_NO_FATAL_FAILURE (startTypingTheTitle (f));
        auto& field = f.view().saveAsSheet.textInput();
        X11::focusWindow (anotherApplication.window);
        ASSERT_TRUE (pumpUntil ([&] { return ! field.hasKeyboardFocus (false); }));
        f.tickAFewTimes();

        host.markManaged();
        f.tickAFewTimes();

        if (c.throughAnotherApplication)
        {
            X11::focusWindow (aThirdOne.window);
            EXPECT_TRUE (pumpUntil ([&]
            {
                f.window->hostKeys.tick();
                return selectsFocus (host.top) && ! selectsFocus (host.frame);
            })) << "the routing follows the focus on the host's window";
        }

        if (c.tapAt != noTap)
        {
            ASSERT_TRUE (TestSupport::warpPointer (c.tapAt, RawHostWindow::stripTop + 30));
            HeldButton tap;
            ASSERT_TRUE (tap.down) << "XTEST is missing";
            X11::focusWindow (host.top);
        }
        else
        {
            X11::focusWindow (host.top);
        }

        if (c.takesBack)
        {
            EXPECT_TRUE (pumpUntil ([&]
            {
                f.window->hostKeys.tick();
                return field.hasKeyboardFocus (false) && X11::inputFocus() == ours;
            })) << "the field takes the keys back";
        }
        else
        {
            f.tickAFewTimes();
            EXPECT_EQ (X11::inputFocus(), host.top) << "the host keeps its keys";
            EXPECT_FALSE (field.hasKeyboardFocus (false));
        }
        f.press (juce::KeyPress::escapeKey);
    }
}

// The take-back is stamped with the time of the look that saw the focus come back to the host's
// window: a focus change made after that look to another application wins. Refused, it leaves the
// plug-in's window taking key events as before (none, while no field of ours reads them), so that a
// key typed over it still reaches the host's window, and its shortcut works. A change that sets the
// focus on the host's window again (a window manager's second set for the same return) does not
// refuse it.
TEST_F (KeyboardFocus, ARefusedTakeBackLeavesTheKeysTypedOverTheWindowToTheHost)
{
    InRawHost in;
    ASSERT_TRUE (in.ready());
    auto& host = in.host;
    auto& f = in.f;
    host.countKeys();
    AnotherClientsWindow anotherApplication (0, 1300, 0);
    ASSERT_NE (anotherApplication.window, 0u);
    ASSERT_TRUE (TestSupport::warpPointer (500, 300));   // over the plug-in's pads
    f.tickAFewTimes();   // nothing of ours reads keys: the window takes none

    using Focus = tizzo::platform::HostKeyboardFocus::Focus;
    for (const bool toTheHost : { false, true })
    {
        SCOPED_TRACE (toTheHost ? "the host's window again after the look" : "another application after the look");
        auto side = tizzo::platform::makeSystemHostKeyboardFocus();
        X11::focusWindow (anotherApplication.window);
        ASSERT_EQ (side->whereIsFocus (*f.window), Focus::elsewhere);
        X11::focusWindow (host.top);
        ASSERT_TRUE (pumpUntil ([&] { return side->whereIsFocus (*f.window) == Focus::hostWindow; }));

        // Another client moves the focus after the look (the server's clock runs in milliseconds).
        std::this_thread::sleep_for (std::chrono::milliseconds (20));
        X11::focusWindow (toTheHost ? host.top : anotherApplication.window);
        const bool taken = side->takeFromHost (*f.window, tizzo::platform::HostKeyboardFocus::TakeBack::afterAway);
        if (toTheHost)
        {
            EXPECT_TRUE (taken) << "the focus stayed with the host's window";
            EXPECT_EQ (X11::inputFocus(), (unsigned long) (juce::pointer_sized_uint) f.peer->getNativeHandle());
            continue;
        }

        EXPECT_FALSE (taken) << "a focus change to another application after the look wins";
        EXPECT_EQ (X11::inputFocus(), anotherApplication.window);
        X11::focusWindow (host.top);
        ASSERT_TRUE (typeKey (0x0078 /* x */));
        EXPECT_TRUE (pumpUntil ([&] { return host.keysSeen() == 1; })) << "a key typed over the window reaches the host";
    }
}

// Following the focus while it is away costs the host nothing once it ends: what the routing's own
// connection selected on the host's window and on the other application's is gone, whether the field
// took the keys back (and the routing hears the presses again) or the user went for a control of the
// host's.
TEST_F (KeyboardFocus, FollowingTheFocusLeavesNothingSelectedOnAnyWindowOnceItEnds)
{
    constexpr long focusChange = 1L << 21;   // FocusChangeMask
    const auto selectsFocus = [] (unsigned long w) { return (TestSupport::windowOnServer (w).eventsSelected & focusChange) != 0; };

    for (const bool takesBack : { true, false })
    {
        SCOPED_TRACE (takesBack ? "the field takes the keys back" : "a tap into the host's window");
        InRawHost in;
        ASSERT_TRUE (in.ready());
        auto& host = in.host;
        auto& f = in.f;
        AnotherClientsWindow anotherApplication (0, 1300, 0);
        ASSERT_NE (anotherApplication.window, 0u);
        ASSERT_FALSE (selectsFocus (host.top) || selectsFocus (anotherApplication.window));

        ASSERT_NO_FATAL_FAILURE (startTypingTheTitle (f));
        auto& field = f.view().saveAsSheet.textInput();
        X11::focusWindow (anotherApplication.window);
        ASSERT_TRUE (pumpUntil ([&] { return ! field.hasKeyboardFocus (false); }));
        EXPECT_TRUE (pumpUntil ([&]
        {
            f.window->hostKeys.tick();
            return selectsFocus (host.top) && selectsFocus (anotherApplication.window);
        })) << "the routing follows the focus";

        if (takesBack)
        {
            X11::focusWindow (host.top);
            EXPECT_TRUE (pumpUntil ([&] { f.window->hostKeys.tick(); return field.hasKeyboardFocus (false); }));
            f.tickAFewTimes();   // while the field has the keys, presses are heard, and the focus is not followed
        }
        else
        {
            ASSERT_TRUE (TestSupport::warpPointer (900, RawHostWindow::stripTop + 30));
            {
                HeldButton tap;   // the focus moves between its press and its release
                X11::focusWindow (host.top);
            }
            f.tickAFewTimes();
            EXPECT_FALSE (field.hasKeyboardFocus (false));
        }

        // The server drops a closed connection's selections once it has read the close.
        EXPECT_TRUE (pumpUntil ([&] { return ! selectsFocus (host.top); })) << "on the host's window";
        EXPECT_TRUE (pumpUntil ([&] { return ! selectsFocus (anotherApplication.window); })) << "on the other application's window";
        f.press (juce::KeyPress::escapeKey);
    }
}

// Closing the plug-in's window while its field has the keys hands them to the host's window, not to
// the window that held ours (which no window manager knows of) nor to none. Once another application's
// window has the focus, closing ours leaves it there.
TEST_F (KeyboardFocus, ClosingTheWindowWhileTheFieldHasTheKeysLeavesThemToTheHostsWindow)
{
    struct Case { const char* name; bool destroyed; bool anotherApplicationsFirst; };
    for (const auto& c : { Case { "the window hidden", false, false }, Case { "the window destroyed", true, false },
                           Case { "another application's window focused, then ours destroyed", true, true } })
    {
        SCOPED_TRACE (c.name);
        InRawHost in;
        ASSERT_TRUE (in.ready());
        auto& host = in.host;
        auto& f = in.f;
        const auto ours = (unsigned long) (juce::pointer_sized_uint) f.peer->getNativeHandle();
        AnotherClientsWindow anotherApplication (0, 1300, 0);
        ASSERT_NE (anotherApplication.window, 0u);

        ASSERT_NO_FATAL_FAILURE (startTypingTheTitle (f));   // the framework has heard of the focus
        auto& field = f.view().saveAsSheet.textInput();
        ASSERT_TRUE (pumpUntil ([&] { return X11::inputFocus() == ours; }));

        if (c.anotherApplicationsFirst)
        {
            X11::focusWindow (anotherApplication.window);
            ASSERT_TRUE (pumpUntil ([&] { return ! field.hasKeyboardFocus (false); }));
        }

        if (c.destroyed)
            f.window.reset();
        else
            f.window->setVisible (false);

        if (c.anotherApplicationsFirst)
        {
            TestSupport::pumpMessages();
            EXPECT_EQ (X11::inputFocus(), anotherApplication.window) << "the focus was taken from another application";
        }
        else
        {
            EXPECT_TRUE (pumpUntil ([&] { return X11::inputFocus() == host.top; }))
                << "the focus is on " << X11::inputFocus() << ", the host's window is " << host.top;
        }
    }
}

namespace
{
    // The host's main window, for which its plug-in window `top` is transient; once manage() is
    // called, the test is the window manager too: requests to the root window reach it.
    struct HostsMainWindow
    {
        explicit HostsMainWindow (unsigned long top)
        {
            if (display == nullptr)
                return;
            window = x.createWindow (display, root, 0, 0, 300, 200, 0, 0, 0);
            x.map (display, window);
            const long parent = (long) window;
            x.changeProperty (display, top, x.intern (display, "WM_TRANSIENT_FOR", 0), windowType, 32, 0,
                              (const unsigned char*) &parent, 1);
            x.sync (display, 0);
        }

        ~HostsMainWindow()
        {
            if (display == nullptr)
                return;
            // Requests still queued go with the window: the next test's would be taken for its own.
            x.selectInput (display, root, 0);
            asked();
            x.destroy (display, window);
            x.sync (display, 0);
        }

        void manage()
        {
            constexpr long redirectAndNotify = (1L << 20) | (1L << 19);   // SubstructureRedirectMask, SubstructureNotifyMask
            x.selectInput (display, root, redirectAndNotify);
            x.sync (display, 0);
        }

        // Whether the window manager was asked to activate a window since the last call: every
        // request that came is read, the last kept.
        bool asked()
        {
            constexpr int clientMessage = 33;
            x.sync (display, 0);
            bool found = false;
            long event[24] = {};
            while (x.checkTypedEvent (display, clientMessage, event))
                if ((unsigned long) event[5] == activeWindow)
                {
                    std::copy (std::begin (event), std::end (event), std::begin (request));
                    found = true;
                }
            return found;
        }

        // The last request asked() found: this window to be activated, as an application asks.
        testing::AssertionResult askedToActivateThis() const
        {
            if ((unsigned long) request[4] != window)
                return testing::AssertionFailure() << "window " << request[4] << " to activate, not the host's main window";
            if (request[7] != 1)
                return testing::AssertionFailure() << "source " << request[7] << ", not an application's request";
            if (request[8] == 0)
                return testing::AssertionFailure() << "not stamped with the server's time";
            return testing::AssertionSuccess();
        }

        static constexpr unsigned long windowType = 33;   // XA_WINDOW
        void* const display = X11::connection();
        const X11::Functions& x = X11::functions();
        const unsigned long root = display != nullptr ? x.root (display) : 0;
        const unsigned long activeWindow = display != nullptr ? x.intern (display, "_NET_ACTIVE_WINDOW", 0) : 0;
        unsigned long window = 0;
        long request[24] = {};   // an XEvent; as an XClientMessageEvent: window [4], type [5], data [7...]
    };
}

// A host that closes its window unmaps it first, and the focus ours had goes with it to no window; the
// window manager may leave it there (mutter does, as it knows of no window inside the host's).
// Closing ours then asks the window manager to activate the window the host's belonged to (its
// transient parent), as a request of an application's stamped with the server's time; never while
// another application's window has the focus, whatever the window manager names active (it may name
// none while an unmanaged window has the focus).
TEST_F (KeyboardFocus, ClosingTheWindowAfterTheHostsWindowWentAsksTheWindowManagerToActivateItsParent)
{
    auto* display = X11::connection();
    ASSERT_NE (display, nullptr);
    const auto& x = X11::functions();

    AnotherClientsWindow other (0, 1300, 0);   // another application's window
    ASSERT_NE (other.window, 0u);

    struct Case { const char* name; bool destroyed; bool anotherApplicationFocused; bool namedActive; };
    for (const auto& c : { Case { "the window destroyed", true, false, false },
                           Case { "the window hidden", false, false, false },
                           Case { "another application's window focused and active", true, true, true },
                           Case { "another application's window focused, none active", true, true, false } })
    {
        SCOPED_TRACE (c.name);
        InRawHost in;
        ASSERT_TRUE (in.ready());
        auto& host = in.host;
        auto& f = in.f;
        const auto ours = (unsigned long) (juce::pointer_sized_uint) f.peer->getNativeHandle();
        HostsMainWindow main (host.top);

        ASSERT_NO_FATAL_FAILURE (startTypingTheTitle (f));
        auto& field = f.view().saveAsSheet.textInput();
        ASSERT_EQ (X11::inputFocus(), ours);

        x.unmap (display, host.top);
        x.sync (display, 0);
        const auto focused = c.anotherApplicationFocused ? other.window : 0ul;
        if (focused != 0)
            X11::focusWindow (focused);
        ASSERT_TRUE (pumpUntil ([&] { return ! field.hasKeyboardFocus (false); }));
        f.tickAFewTimes();

        // From here the test is the window manager, and names a window active, if any.
        const long active = c.namedActive ? (long) focused : 0;
        x.changeProperty (display, main.root, main.activeWindow, HostsMainWindow::windowType, 32, 0,
                          (const unsigned char*) &active, 1);
        main.manage();

        if (c.destroyed)
            f.window.reset();
        else
            f.window->setVisible (false);

        if (c.anotherApplicationFocused)
        {
            TestSupport::pumpMessages();
            EXPECT_FALSE (main.asked()) << "the window manager was asked to take the focus from another window";
            EXPECT_EQ (X11::inputFocus(), focused);
        }
        else
        {
            EXPECT_TRUE (pumpUntil ([&] { return main.asked(); })) << "the window manager was asked nothing";
            EXPECT_TRUE (main.askedToActivateThis());
        }

        x.deleteProperty (display, main.root, main.activeWindow);
    }
}

// A host may hide its window and keep ours in it (Ardour's plug-in window, closed): the focus ours had
// goes up to the window manager's frame and, once that goes too, to no window, while the manager's
// own move of it to the host's main window may be refused (stamped earlier than a take-back of ours).
// Where the focus is then seen on no window, the window manager is asked to activate the host's
// main window, once; never while another window has it.
TEST_F (KeyboardFocus, AHostsWindowHiddenWithOursLeavesTheFocusToTheHostsMainWindow)
{
    auto* display = X11::connection();
    ASSERT_NE (display, nullptr);
    const auto& x = X11::functions();

    for (const bool throughAFrame : { false, true })
    {
        SCOPED_TRACE (throughAFrame ? "to the frame first, then to no window" : "to no window at once");
        InRawHost in;
        ASSERT_TRUE (in.ready());
        auto& host = in.host;
        auto& f = in.f;
        HostsMainWindow main (host.top);

        ASSERT_NO_FATAL_FAILURE (startTypingTheTitle (f));
        auto& field = f.view().saveAsSheet.textInput();

        // The frame: another client's window, which takes the focus as the host's goes.
        auto frame = std::make_unique<AnotherClientsWindow> (0, 1300, 0);
        main.manage();

        x.unmap (display, host.top);
        x.sync (display, 0);
        if (throughAFrame)
        {
            X11::focusWindow (frame->window);
            ASSERT_TRUE (pumpUntil ([&] { return ! field.hasKeyboardFocus (false); }));
            f.tickAFewTimes();
            EXPECT_FALSE (main.asked()) << "the window manager was asked to take the focus from another window";
            frame.reset();
        }

        EXPECT_TRUE (pumpUntil ([&] { f.tickAFewTimes(); return main.asked(); })) << "the window manager was asked nothing";
        EXPECT_TRUE (main.askedToActivateThis());

        f.tickAFewTimes();
        TestSupport::pumpMessages();
        EXPECT_FALSE (main.asked()) << "asked again";
    }
}

// The host may destroy or unmap its window at any time: the key routing's requests about windows that
// are gone fail on the server, and none of those errors reaches the process's error handler, which in
// a plain Xlib host ends the process.
TEST_F (KeyboardFocus, AHostWindowGoneBeforeTheKeysAreHandedOverReachesNoErrorHandler)
{
    for (const bool destroyed : { false, true })
    {
        SCOPED_TRACE (destroyed ? "the host's window destroyed" : "the host's window unmapped");
        InRawHost in;
        ASSERT_TRUE (in.ready());
        auto& host = in.host;
        auto& f = in.f;

        auto side = tizzo::platform::makeSystemHostKeyboardFocus();
        ASSERT_EQ (side->whereIsFocus (*f.window), tizzo::platform::HostKeyboardFocus::Focus::ours)
            << "the host's window is worked out while it is there";

        TestSupport::pumpMessages();
        TestSupport::syncFramework();   // the framework's own drawing is done before the host's window goes
        auto* display = X11::connection();
        if (destroyed)
        {
            host.destroy();   // ours goes with it
        }
        else
        {
            X11::functions().unmap (display, host.top);
            X11::functions().sync (display, 0);
        }

        // Nothing pumps the framework's queue in between: every request below is the routing's own.
        errorsSeen = 0;
        const auto previous = X11::functions().setErrorHandler ((X11::Functions::ErrorHandler) &countError);
        const auto stamp = side->pressTime (*f.window);
        EXPECT_FALSE (side->giveToHost (*f.window, stamp));
        side->setTakesKeys (*f.window, true);
        side->setTakesKeys (*f.window, false);
        EXPECT_NE (side->whereIsFocus (*f.window), tizzo::platform::HostKeyboardFocus::Focus::hostWindow);
        EXPECT_FALSE (side->takeFromHost (*f.window, tizzo::platform::HostKeyboardFocus::TakeBack::afterAway))
            << "a window that is not viewable cannot take the focus";
        side->setTakesEscape (*f.window, true);
        side->setTakesEscape (*f.window, false);
        side->leaveToHost (*f.window);
        side->stopWatchingFocus();
        side.reset();
        EXPECT_EQ (errorsSeen, 0) << "an error of the key routing reached the process's handler";

        if (destroyed)
        {
            // The framework's own window went with the host's: what it asks of it from now on fails,
            // for the rest of this process, whose errors are counted and let pass from here on.
            f.window->removeFromDesktop();
            TestSupport::pumpMessages();
            f.window.reset();
            TestSupport::pumpMessages();
        }
        else
        {
            X11::functions().setErrorHandler (previous);
        }
    }
}


namespace
{
    // The server held by a client of the test's own: until it lets go, the requests of every other
    // client wait, so that a round trip made meanwhile does not come back. Let go after a few seconds
    // at the latest, by a thread of its own; release() says whether it was let go in time.
    struct ServerHeld
    {
        ServerHeld()
        {
            if (display == nullptr)
                return;
            X11::functions().grabServer (display);
            X11::functions().sync (display, 0);
            watchdog = std::thread ([this]
            {
                std::unique_lock<std::mutex> lock (mutex);
                if (! released.wait_for (lock, std::chrono::seconds (5), [this] { return done; }))
                    letGo (true);
            });
        }

        ~ServerHeld()
        {
            release();
            if (display != nullptr)
                X11::functions().close (display);
        }

        bool release()
        {
            if (watchdog.joinable())
            {
                {
                    const std::lock_guard<std::mutex> lock (mutex);
                    done = true;
                }
                released.notify_one();
                watchdog.join();
                letGo (false);
            }
            return ! tooLate;
        }

        void letGo (bool byTheWatchdog)
        {
            if (lettingGoDone)
                return;
            tooLate = byTheWatchdog;
            lettingGoDone = true;
            X11::functions().ungrabServer (display);
            X11::functions().sync (display, 0);
        }

        void* const display = X11::openAnotherConnection();
        std::thread watchdog;
        std::mutex mutex;
        std::condition_variable released;
        bool done = false, tooLate = false, lettingGoDone = false;
    };
}

// While the title field has the keys (the routing hears the presses, for one into the host's
// window), and while the focus is away from the host's window and the field waits for it to come
// back, the window's tick asks the server nothing: the presses and the focus's moves come as events,
// read without a round trip. Held by another client, the server answers no one, and the ticks go on
// all the same; once it lets go, the field takes the keys back as soon as the host's window has the
// focus again.
TEST_F (KeyboardFocus, WhileTheFieldHasTheKeysOrTheFocusIsAwayTheTickAsksTheServerNothing)
{
    HostWindow other;   // another application's window
    other.setBounds (1300, 0, 300, 200);
    InRawHost in;
    ASSERT_TRUE (in.ready());
    auto& f = in.f;
    const auto ours = (unsigned long) (juce::pointer_sized_uint) f.peer->getNativeHandle();

    const auto ticksAskNothing = [&]
    {
        const auto before = TestSupport::frameworkRequestsSoFar();
        {
            ServerHeld held;
            ASSERT_NE (held.display, nullptr);
            for (int tick = 0; tick < 30; ++tick)
                f.window->hostKeys.tick();
            EXPECT_TRUE (held.release()) << "a tick waited for the server";
        }
        EXPECT_EQ (TestSupport::frameworkRequestsSoFar() - before, 0u) << "requests on the framework's connection";
    };

    ASSERT_NO_FATAL_FAILURE (startTypingTheTitle (f));
    auto& field = f.view().saveAsSheet.textInput();
    f.tickAFewTimes();   // the routing begins to hear the presses
    {
        SCOPED_TRACE ("the field has the keys");
        ticksAskNothing();
        EXPECT_TRUE (field.hasKeyboardFocus (false));
    }

    X11::focusWindow ((unsigned long) (juce::pointer_sized_uint) other.native());
    ASSERT_TRUE (pumpUntil ([&] { return ! field.hasKeyboardFocus (false); }));
    f.tickAFewTimes();   // the routing sees the focus gone, and from then on follows it
    {
        SCOPED_TRACE ("the focus is away");
        ticksAskNothing();
    }

    X11::focusWindow (in.host.top);
    EXPECT_TRUE (pumpUntil ([&]
    {
        f.window->hostKeys.tick();
        return field.hasKeyboardFocus (false) && X11::inputFocus() == ours;
    })) << "the field takes the keys back";
    f.press (juce::KeyPress::escapeKey);
}

// What the routing asks the X server at each click: nothing for a top-level window of ours (the
// Standalone); inside a host's window, once its window is known, the press's time stamp (two
// requests) and the hand-over (a look at ours' parent, at the focus and at the host's window, and the
// hand-over itself). One request more fails.
TEST_F (KeyboardFocus, AClickCostsTheRoutingAFewRequestsAndTheStandaloneNone)
{
    struct Case { const char* name; bool embedded; unsigned long atMost; };
    for (const auto& c : { Case { "a top-level window", false, 0 }, Case { "inside a host's window", true, 6 } })
    {
        SCOPED_TRACE (c.name);
        RawHostWindow host;
        ASSERT_NE (host.holder, 0u);
        FocusFixture f (c.embedded ? host.holderWindow() : nullptr);
        ASSERT_NE (f.peer, nullptr);
        if (! c.embedded)
            f.window->hostKeys.setSystemSide (tizzo::platform::makeSystemHostKeyboardFocus());

        const juce::Point<float> beside (960.0f, 440.0f);   // beside the output fader
        for (int click = 0; click < 3; ++click)
        {
            f.click (beside);   // the first works out the host's window
            if (c.embedded)
            {
                ASSERT_TRUE (pumpUntil ([&] { return X11::inputFocus() == host.top; }));
            }
            X11::focusWindow ((unsigned long) (juce::pointer_sized_uint) f.peer->getNativeHandle());
            ASSERT_TRUE (pumpUntil ([&] { return f.peer->isFocused(); }));
        }

        // The click's own delivery comes first; then the tick that sees its press and its release.
        f.time += 1000;
        f.peer->handleMouseEvent (juce::MouseInputSource::InputSourceType::mouse, beside,
                                  juce::ModifierKeys (juce::ModifierKeys::leftButtonModifier),
                                  juce::MouseInputSource::defaultPressure, juce::MouseInputSource::defaultOrientation, f.time);
        f.peer->handleMouseEvent (juce::MouseInputSource::InputSourceType::mouse, beside, juce::ModifierKeys(),
                                  juce::MouseInputSource::defaultPressure, juce::MouseInputSource::defaultOrientation, f.time + 80);
        TestSupport::pumpMessages();
        const auto before = TestSupport::frameworkRequestsSoFar();
        f.window->hostKeys.tick();
        const auto made = TestSupport::frameworkRequestsSoFar() - before;
        EXPECT_LE (made, c.atMost);
        if (c.embedded)
        {
            EXPECT_TRUE (pumpUntil ([&] { return X11::inputFocus() == host.top; })) << "and the keys went to the host";
        }
    }
}

// An open popup inside a host's window takes Escape, typed over it, and no other key: the host keeps
// its space bar and its shortcuts while a list is open, and the host's window keeps the focus.
TEST_F (KeyboardFocus, AnOpenPopupTakesEscapeAloneFromTheHost)
{
    RawHostWindow host;
    ASSERT_NE (host.holder, 0u);
    host.countKeys();
    const auto hostWindow = host.top;
    FocusFixture f (host.holderWindow());
    ASSERT_NE (f.peer, nullptr);

    auto& list = f.window->reverbTypeList;
    f.click (f.centreOf (list.revealButton));
    ASSERT_TRUE (list.isOpen);
    EXPECT_TRUE (pumpUntil ([&] { return X11::inputFocus() == hostWindow; })) << "the host's window keeps the focus";

    const auto over = f.centreOf (list);
    ASSERT_TRUE (TestSupport::warpPointer ((int) over.x, (int) over.y));
    ASSERT_TRUE (typeKey (' '));
    EXPECT_TRUE (pumpUntil ([&] { return host.keysSeen() == 1; })) << "space typed over the open list reaches the host";
    EXPECT_TRUE (list.isOpen);

    ASSERT_TRUE (typeKey (0xff1b /* Escape */));
    EXPECT_TRUE (pumpUntil ([&] { return ! list.isOpen; })) << "Escape typed over the list closes it";
    EXPECT_EQ (host.keysSeen(), 1) << "and does not reach the host";

    ASSERT_TRUE (typeKey (0xff1b));
    EXPECT_TRUE (pumpUntil ([&] { return host.keysSeen() == 2; })) << "with the list closed, Escape is the host's again";
}
#endif
