// The click that opened a popup, and the rest of it: the one rule by which every popup of the window
// (the drop-down lists, the factory pattern popups, the humanize card, the preset screen) tells the
// presses that finish the click on its opener from the user's own.
//
// A popup opens on the release of a click on its opener, and mostly over it; the second press of a
// double-click (and the third of a triple-click) then lands on whatever lies under the pointer,
// which is now the popup, and must choose nothing there. The framework counts a press as a further
// click only within MouseEvent::getDoubleClickTimeout() (a fixed 400 ms; JUCE does not read the
// system's setting) of the previous *press*, so the second press of a double-click whose first
// click was held a while comes as a single click. Both event times of the opening click therefore
// count: a press the framework counts as a further click, or one made within the double-click time
// of the opening release near where the opening press was made, is the rest of the opener's click,
// until the popup has taken a press of the user's own. Only the events' own times and places come
// into it, never when they are handled, so a popup that takes long to show treats them alike.
// Message thread only.
#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <optional>

class OpeningClick
{
public:
    // What a release tells of its click: where (on the screen) and when the button went down, and
    // when it came up.
    struct Click
    {
        juce::Point<float> pressedAt;
        juce::Time releaseTime;
        bool touch = false;

        static Click of (const juce::MouseEvent& release) noexcept;
    };

    // Lives while an opener reports the click whose release this is to its owner: a popup that
    // opens meanwhile was opened by that click. Every control that opens a popup on its release
    // makes one around the report.
    class Reporting
    {
    public:
        explicit Reporting (const juce::MouseEvent& release) noexcept;
        ~Reporting();

    private:
        Click click;
        const Click* outer;

        JUCE_DECLARE_NON_COPYABLE (Reporting)
    };

    // The popup has opened: by the click being reported, if any (otherwise, opened by a call of its
    // owner's, it knows only the framework's count of further clicks).
    void popupOpened() noexcept;

    // Whether the popup acts on this press, which reached one of its rows, buttons or its plate.
    bool acceptsPress (const juce::MouseEvent& press) noexcept;

private:
    bool isRestOfOpeningClick (const juce::MouseEvent& press) const noexcept;

    std::optional<Click> opening;
    bool openersClicksRunning = false;
};
