// What tests of the window's components drive them with: mouse events built as the framework
// would deliver them, and a stand-in for the window that pads and controls report to. The
// components' handlers are called directly, without a window on screen.
#pragma once

#include "slot/SlotPad.h"
#include "support/PopupClock.h"
#include "widgets/ParameterWidget.h"

#include <juce_gui_basics/juce_gui_basics.h>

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
