// Which key or button plays which role in the window's mouse gestures, decided here and nowhere
// else. On macOS the Command key selects the alternate edit mode and Ctrl-click resets; JUCE on
// Linux and Windows reports Command as Ctrl, so there Ctrl keeps the alternate mode and the middle
// button resets (a click resets, a drag sweeps). Alt is fine adjustment, Shift suspends snapping,
// the right button deletes, and a double-click resets everywhere.
#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace Gestures
{
    inline bool isFine (const juce::ModifierKeys& m) noexcept { return m.isAltDown(); }

    // What fine adjustment does to a drag distance or a wheel step of a value control.
    inline double fineScale (const juce::ModifierKeys& m) noexcept { return isFine (m) ? 0.1 : 1.0; }

    // Value controls (fader, knob) return to the owner's default on a double-click, which JUCE
    // delivers as mouseDoubleClick whatever the keys; isReset is the pattern canvas's click role.

    inline bool isSnapSuspended (const juce::ModifierKeys& m) noexcept { return m.isShiftDown(); }

    inline bool isAlternateMode (const juce::ModifierKeys& m) noexcept
    {
       #if JUCE_MAC
        return m.isCommandDown();
       #else
        return m.isCtrlDown();
       #endif
    }

    inline bool isReset (const juce::ModifierKeys& m) noexcept
    {
       #if JUCE_MAC
        return m.isCtrlDown();
       #else
        return m.isMiddleButtonDown();
       #endif
    }

    inline bool isDelete (const juce::ModifierKeys& m) noexcept { return m.isRightButtonDown(); }

    // The keys held right now, read by the window's tick. Tests install their own source.
    struct HeldKeySource
    {
        virtual ~HeldKeySource() = default;
        virtual juce::ModifierKeys heldKeys() = 0;
    };

    HeldKeySource& heldKeySource();
    void setHeldKeySource (HeldKeySource* source); // null returns to the real keyboard
}
