// The framework's X headers come with its module's header only when asked for before it.
#define JUCE_GUI_BASICS_INCLUDE_XHEADERS 1
#include <juce_gui_basics/juce_gui_basics.h>

#include "support/MessagePump.h"

#if JUCE_LINUX || JUCE_BSD
 #include <juce_events/native/juce_linux_EventLoopInternal.h>
#endif

bool TestSupport::dispatchEventsAlreadyRead()
{
   #if JUCE_LINUX || JUCE_BSD
    auto* system = juce::XWindowSystem::getInstanceWithoutCreating();
    auto* display = system != nullptr ? system->getDisplay() : nullptr;
    if (display == nullptr)
        return false;

    auto& x = *juce::X11Symbols::getInstance();
    const auto queued = [&]
    {
        juce::XWindowSystemUtilities::ScopedXLock lock;
        return x.xEventsQueued (display, QueuedAlready);
    };

    const auto before = queued();
    if (before == 0)
        return false;

    // The callback the framework runs when the socket can be read: it takes every event queued.
    juce::LinuxEventLoopInternal::invokeEventLoopCallbackForFd (x.xConnectionNumber (display));
    return queued() < before;
   #else
    return false;
   #endif
}
