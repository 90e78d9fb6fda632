#pragma once

// Runs the message loop for a while without a modal loop: the window tools open real windows on an
// X server and must let the framework deliver what it queued (paints, resizes, async callbacks).

#include <juce_events/juce_events.h>

#include <chrono>
#include <thread>

#if JUCE_LINUX || JUCE_BSD
namespace juce
{
    // The framework's own "dispatch what is queued" step: delivers messages without a modal loop.
    bool dispatchNextMessageOnSystemQueue (bool returnIfNoPendingMessages);
}
#endif

namespace TestSupport
{
    inline void pumpMessages (int milliseconds)
    {
       #if JUCE_LINUX || JUCE_BSD
        const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds (milliseconds);
        while (std::chrono::steady_clock::now() < until)
        {
            while (juce::dispatchNextMessageOnSystemQueue (true)) {}
            std::this_thread::sleep_for (std::chrono::milliseconds (5));
        }
       #else
        juce::ignoreUnused (milliseconds);
       #endif
    }
}
