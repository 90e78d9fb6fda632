// Helpers of the pattern editor tests: synthesised mouse events, the keys and buttons of each
// gesture role on this platform, solid stand-in pictures, and pixel probes.
#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include "ZQSequencer.h"

namespace PatternTest
{
inline juce::MouseEvent mouse (juce::Component& c, juce::Point<float> pos, juce::ModifierKeys mods,
                               juce::Point<float> down, int clicks = 1, bool dragged = false)
{
    const auto now = juce::Time::getCurrentTime();
    return { juce::Desktop::getInstance().getMainMouseSource(), pos, mods,
             juce::MouseInputSource::defaultPressure, 0.0f, 0.0f, 0.0f, 0.0f,
             &c, &c, now, down, now, clicks, dragged };
}

// Buttons and keys as JUCE reports them for each gesture role (see Gestures.h).
inline juce::ModifierKeys left() { return juce::ModifierKeys (juce::ModifierKeys::leftButtonModifier); }
inline juce::ModifierKeys right() { return juce::ModifierKeys (juce::ModifierKeys::rightButtonModifier); }
inline juce::ModifierKeys fine() { return juce::ModifierKeys (juce::ModifierKeys::leftButtonModifier | juce::ModifierKeys::altModifier); }
inline juce::ModifierKeys reset()
{
   #if JUCE_MAC
    return juce::ModifierKeys (juce::ModifierKeys::leftButtonModifier | juce::ModifierKeys::ctrlModifier);
   #else
    return juce::ModifierKeys (juce::ModifierKeys::middleButtonModifier);
   #endif
}
inline juce::ModifierKeys alternateModeKey()
{
   #if JUCE_MAC
    return juce::ModifierKeys (juce::ModifierKeys::commandModifier);
   #else
    return juce::ModifierKeys (juce::ModifierKeys::ctrlModifier);
   #endif
}
inline juce::ModifierKeys snapOffKey() { return juce::ModifierKeys (juce::ModifierKeys::shiftModifier); }

// Plays press, drags and release on a component the way the framework would deliver them.
struct Gesture
{
    juce::Component& target;
    juce::Point<float> down;
    juce::ModifierKeys mods;

    Gesture (juce::Component& c, float x, float y, juce::ModifierKeys m) : target (c), down (x, y), mods (m)
    {
        target.mouseDown (mouse (target, down, mods, down));
    }
    void drag (float x, float y) { target.mouseDrag (mouse (target, { x, y }, mods, down, 1, true)); }
    void release (float x, float y) { target.mouseUp (mouse (target, { x, y }, mods, down, 1, true)); }
    void release() { target.mouseUp (mouse (target, down, mods, down)); }
};

inline juce::Image solid (juce::Colour colour, int w = 4, int h = 4)
{
    juce::Image image (juce::Image::ARGB, w, h, true);
    image.clear (image.getBounds(), colour);
    return image;
}

inline juce::Colour pixel (const juce::Image& image, int x, int y)
{
    return image.getPixelAt (x, y);
}

// Rows (or columns) where the image has any opacity, counted as separate runs.
inline int runsAlongColumn (const juce::Image& image, int x, int y0, int y1)
{
    int runs = 0;
    bool inRun = false;
    for (int y = y0; y < y1; ++y)
    {
        const bool on = image.getPixelAt (x, y).getAlpha() > 0;
        if (on && ! inRun)
            ++runs;
        inRun = on;
    }
    return runs;
}

inline int runsAlongRow (const juce::Image& image, int y, int x0, int x1)
{
    int runs = 0;
    bool inRun = false;
    for (int x = x0; x < x1; ++x)
    {
        const bool on = image.getPixelAt (x, y).getAlpha() > 0;
        if (on && ! inRun)
            ++runs;
        inRun = on;
    }
    return runs;
}

struct Placed
{
    int beat;
    float time;
    ZQSequencer::EventData data;
};

// Every event of all sixteen beats in time order, beat by beat.
inline std::vector<Placed> eventsOf (const ZQSequencer& seq)
{
    std::vector<Placed> out;
    const auto lock = seq.lockForEditing();
    for (int b = 0; b < ZQSequencer::numBeats; ++b)
        for (auto* n = seq.beats[b].head; n != nullptr; n = n->next)
            out.push_back ({ b, n->time, n->data });
    return out;
}
} // namespace PatternTest
