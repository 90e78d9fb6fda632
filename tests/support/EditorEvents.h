// What tests of the window's components drive them with: mouse events built as the framework
// would deliver them, and a stand-in for the window that pads and controls report to. The
// components' handlers are called directly, without a window on screen.
#pragma once

#include "slot/SlotPad.h"
#include "widgets/ParameterWidget.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <array>
#include <cstdlib>
#include <map>
#include <vector>

namespace TestSupport
{
    // A mouse event at (x, y) in c's own coordinates; downAt is where the button went down (by
    // default the same place), clicks the click count.
    inline juce::MouseEvent mouseAt (juce::Component& c, float x, float y, juce::ModifierKeys mods = {},
                                     int clicks = 1, juce::Point<float> downAt = { -1.0f, -1.0f })
    {
        const auto now = juce::Time::getCurrentTime();
        const auto down = downAt.x < 0.0f ? juce::Point<float> (x, y) : downAt;
        return juce::MouseEvent (juce::Desktop::getInstance().getMainMouseSource(), { x, y }, mods,
                                 juce::MouseInputSource::defaultPressure, 0.0f, 0.0f, 0.0f, 0.0f,
                                 &c, &c, now, down, now, clicks, false);
    }

    inline juce::MouseEvent mouseAt (juce::Component& c, juce::Point<float> at, juce::ModifierKeys mods = {})
    {
        return mouseAt (c, at.x, at.y, mods);
    }

    // A click at p (in top's coordinates) as the framework delivers one: the press to the component
    // under the pointer, the release to the same component, and for the second click of a series
    // the double-click after the release. Returns the component the press reached (null: none).
    inline juce::Component* clickAt (juce::Component& top, juce::Point<int> p, int clicks = 1)
    {
        auto* target = top.getComponentAt (p);
        if (target == nullptr)
            return nullptr;

        const auto local = target->getLocalPoint (&top, p).toFloat();
        juce::Component::SafePointer<juce::Component> reached (target);
        target->mouseDown (mouseAt (*target, local.x, local.y, {}, clicks));

        if (reached != nullptr)
            reached->mouseUp (mouseAt (*reached, local.x, local.y, {}, clicks));
        if (reached != nullptr && clicks >= 2)
            reached->mouseDoubleClick (mouseAt (*reached, local.x, local.y, {}, clicks));

        return target;
    }

    // The mouse as the framework drives the components of `top`, which stands for the screen: the
    // test says when and where each press is made, and the press is counted as a further click of
    // the ones before it just as MouseInputSource counts it, by the events' own times and places
    // (within MouseEvent::getDoubleClickTimeout() of the previous press, twice that of the one
    // before, and less than 8 pixels from them). Press, drags and release go to the component under
    // the pointer at the press, even once it has left `top`, and after the release of a further
    // click its double-click follows. When a component handles an event does not come into it.
    class Mouse
    {
    public:
        explicit Mouse (juce::Component& screen) : top (screen) {}

        // A press at p (in top's coordinates) made `afterMs` after the previous press (and after the
        // last release); returns the component it reached (null: none).
        juce::Component* pressAt (juce::Point<int> p, int afterMs = 1000)
        {
            const auto previous = pressesMade > 0 ? presses[0].time : now;
            jassert (previous + juce::RelativeTime::milliseconds (afterMs) >= now); // after the last release
            now = previous + juce::RelativeTime::milliseconds (afterMs);
            for (size_t i = presses.size() - 1; i > 0; --i)
                presses[i] = presses[i - 1];
            presses[0] = { p, now };
            ++pressesMade;

            clicks = 1;
            for (size_t i = 1; i < presses.size() && (int) i < pressesMade; ++i)
            {
                const auto limit = juce::MouseEvent::getDoubleClickTimeout() * juce::jmin ((int) i, 2);
                if ((now - presses[i].time).inMilliseconds() >= limit
                    || std::abs (p.x - presses[i].at.x) >= 8 || std::abs (p.y - presses[i].at.y) >= 8)
                    break;
                ++clicks;
            }

            auto* target = top.getComponentAt (p);
            pressed = target;
            if (target == nullptr)
                return nullptr;

            local = pressedAt = target->getLocalPoint (&top, p).toFloat();
            target->mouseDown (event (*target, left()));
            return target;
        }

        // The pointer moved to p (in top's coordinates) with the button held, 10 ms after the last
        // event: a drag for the component the press reached, in its own coordinates wherever it now
        // is (the framework's way, through the screen).
        void dragTo (juce::Point<int> p)
        {
            now += juce::RelativeTime::milliseconds (10);
            if (pressed == nullptr)
                return;

            local = pressed->getLocalPoint (nullptr, top.localPointToGlobal (p).toFloat());
            pressed->mouseDrag (event (*pressed, left()));
        }

        // The release of the last press, where the pointer is, to the component the press reached,
        // heldMs after the press.
        void release (int heldMs = 60)
        {
            jassert (presses[0].time + juce::RelativeTime::milliseconds (heldMs) >= now);
            now = presses[0].time + juce::RelativeTime::milliseconds (heldMs);
            if (pressed != nullptr)
                pressed->mouseUp (event (*pressed, left()));
            if (pressed != nullptr && clicks >= 2)
                pressed->mouseDoubleClick (event (*pressed, {}));
        }

        juce::Component* clickAt (juce::Point<int> p, int afterMs = 1000)
        {
            auto* target = pressAt (p, afterMs);
            release();
            return target;
        }

        // The click count the framework gave the last press.
        int lastClicks() const noexcept { return clicks; }

    private:
        static juce::ModifierKeys left() { return juce::ModifierKeys (juce::ModifierKeys::leftButtonModifier); }

        juce::MouseEvent event (juce::Component& c, juce::ModifierKeys mods) const
        {
            return juce::MouseEvent (juce::Desktop::getInstance().getMainMouseSource(), local, mods,
                                     juce::MouseInputSource::defaultPressure, 0.0f, 0.0f, 0.0f, 0.0f,
                                     &c, &c, now, pressedAt, presses[0].time, clicks, false);
        }

        struct Press { juce::Point<int> at; juce::Time time; };

        juce::Component& top;
        juce::Time now { (juce::int64) 1700000000000 };
        std::array<Press, 4> presses {};
        int pressesMade = 0;
        int clicks = 0;
        juce::Component::SafePointer<juce::Component> pressed;
        juce::Point<float> local, pressedAt;
    };

    // The window as a pad sees it: writes down the pad's requests and answers value queries from
    // `values` (0 for an id not in it).
    struct FakeWindow : PadButton::Delegate, ZQUICallback
    {
        std::vector<juce::String> calls;
        std::map<int, float> values;

        void showEditor (int slot) override { calls.push_back ("editor " + juce::String (slot)); }
        void instrumentChange (int slot, int i) override { calls.push_back ("instrument " + juce::String (slot) + " " + juce::String (i)); }
        void hostSyncChange (int slot, int m) override { calls.push_back ("sync " + juce::String (slot) + " " + juce::String (m)); }
        void slotPresetChanged (int slot, int c, int i) override { calls.push_back ("preset " + juce::String (slot) + " " + juce::String (c) + " " + juce::String (i)); }
        void loadSlot (int slot) override { calls.push_back ("load " + juce::String (slot)); }
        void saveSlot (int slot) override { calls.push_back ("save " + juce::String (slot)); }

        void valueChanged (EComponent*, int, float) override {}
        float currentValueForParamId (int id) override
        {
            const auto found = values.find (id);
            return found != values.end() ? found->second : 0.0f;
        }
    };
}
