// Synthesised mouse events and a recording owner for the widget kit's tests: the widgets' handlers
// are called directly, as the framework would call them, without a window on screen.
#pragma once

#include "support/EditorEvents.h"
#include "widgets/ParameterWidget.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <string>
#include <vector>

namespace WidgetEvents
{
    // Forwards to TestSupport::mouseAt; by default no modifiers, one click and a press position of
    // (-1, -1), so tests that care where the press was pass downAt themselves.
    inline juce::MouseEvent at (juce::Component& c, float x, float y, juce::ModifierKeys mods = {},
                                int clicks = 1, juce::Point<float> downAt = { -1.0f, -1.0f })
    {
        return TestSupport::mouseAt (c, x, y, mods, clicks, downAt);
    }

    // Alt with the left button held, as an Alt-drag arrives; left() is the plain drag.
    inline juce::ModifierKeys alt() { return juce::ModifierKeys (juce::ModifierKeys::altModifier | juce::ModifierKeys::leftButtonModifier); }
    inline juce::ModifierKeys left() { return juce::ModifierKeys (juce::ModifierKeys::leftButtonModifier); }

    // Only deltaY is set: a plain step that is not smooth, reversed or inertial, with no
    // horizontal motion.
    inline juce::MouseWheelDetails wheel (float deltaY)
    {
        juce::MouseWheelDetails w {};
        w.deltaX = 0.0f;
        w.deltaY = deltaY;
        w.isReversed = false;
        w.isSmooth = false;
        w.isInertial = false;
        return w;
    }

    // An owner that is nothing but the callback interface, writing down every call it receives.
    struct RecordingCallback : ZQUICallback
    {
        // One string per call, in the order the calls arrive.
        std::vector<std::string> calls;
        // Returned by defaultValueForParamId, which also records the call; tests may change it
        // before acting.
        float defaultValue = 0.25f;
        // Returned by currentValueForParamId, which records nothing.
        float currentValue = 0.0f;

        void note (const std::string& s) { calls.push_back (s); }

        void valueChanged (EComponent*, int id, float v) override
        {
            note ("valueChanged " + std::to_string (id) + " " + juce::String (v, 3).toStdString());
        }
        void paramHooverStart (EComponent*, int id) override { note ("hooverStart " + std::to_string (id)); }
        void paramHooverEnd (EComponent*, int id) override { note ("hooverEnd " + std::to_string (id)); }
        void paramStartChange (EComponent*, int id, juce::Point<float> p) override
        {
            // " off-origin" is added only when the point is not (0, 0).
            note ("startChange " + std::to_string (id) + (p.isOrigin() ? "" : " off-origin"));
        }
        void paramEndChange (EComponent*, int id) override { note ("endChange " + std::to_string (id)); }
        float defaultValueForParamId (int id) override { note ("default " + std::to_string (id)); return defaultValue; }
        float currentValueForParamId (int) override { return currentValue; }
        void ui_beginGesture (EComponent*, int id) override { note ("begin " + std::to_string (id)); }
        void ui_endGesture (EComponent*, int id) override { note ("end " + std::to_string (id)); }

        // Counts exact matches, for tests that check how often a call was made without fixing the
        // order.
        int count (const std::string& s) const
        {
            int n = 0;
            for (auto& c : calls)
                n += c == s ? 1 : 0;
            return n;
        }
    };
}
