// The message loop as tests (and the window tools) run it, without a modal loop: what the framework
// queued (posted messages, paints, resizes, async callbacks, the X server's events) is delivered
// when the caller says so.
#pragma once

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
    constexpr int maxMessagesPerPump = 1000;

    // Hands the framework the X events its connection has already read off the socket, if any;
    // true where there were some. The framework's loop wakes for its connection only when the socket
    // can be read, so an event read meanwhile by another call on the connection (a round trip, or the
    // framework's own look for a finished paint) waits there until the next one arrives: in a test
    // that types one key and waits, for ever.
    bool dispatchEventsAlreadyRead();

    // Delivers what is queued now, and what that queues in turn; bounded, so that something that
    // keeps posting itself cannot hold the test. Returns how many were delivered: two components
    // that hand something to each other keep the queue full to the bound.
    inline int pumpMessages()
    {
        int delivered = 0;
       #if JUCE_LINUX || JUCE_BSD
        while (delivered < maxMessagesPerPump
               && (juce::dispatchNextMessageOnSystemQueue (true) || dispatchEventsAlreadyRead()))
            ++delivered;
       #endif
        return delivered;
    }

    // Delivers messages for a while: for the tools that show windows for a person or a screenshot.
    // A test waits for what it expects with pumpUntil instead, since a time that suffices on an idle
    // machine may not under load.
    inline void pumpMessages (int milliseconds)
    {
        const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds (milliseconds);
        while (std::chrono::steady_clock::now() < until)
        {
            pumpMessages();
            std::this_thread::sleep_for (std::chrono::milliseconds (5));
        }
    }

    // Delivers messages until `holds()` is true, or until `timeout` has passed (a deadline for a
    // loaded machine, never a time anything is expected to take); returns whether it holds.
    template <typename Condition>
    bool pumpUntil (Condition&& holds, std::chrono::milliseconds timeout = std::chrono::seconds (10))
    {
        const auto deadline = std::chrono::steady_clock::now() + timeout;

        for (;;)
        {
            pumpMessages();

            if (holds())
                return true;

            if (std::chrono::steady_clock::now() >= deadline)
                return false;

            // Nothing queued yet: what is awaited comes from another thread or the X server.
            std::this_thread::sleep_for (std::chrono::milliseconds (2));
        }
    }
}
