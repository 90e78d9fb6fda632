// The framework's X headers come with its module's header only when asked for before it.
#define JUCE_GUI_BASICS_INCLUDE_XHEADERS 1
#include <juce_gui_basics/juce_gui_basics.h>

#include "support/FrameworkRequests.h"

#if JUCE_LINUX || JUCE_BSD
// The round trips made here, which the counts leave out.
static unsigned long syncsOfOurs = 0;
#endif

unsigned long TestSupport::frameworkRequestsSoFar()
{
   #if JUCE_LINUX || JUCE_BSD
    // Xlib learns how many requests were made through XCB on its connection only when it makes one
    // of its own: a round trip, which is not counted.
    auto* system = juce::XWindowSystem::getInstanceWithoutCreating();
    auto* display = system != nullptr ? system->getDisplay() : nullptr;
    if (display == nullptr)
        return 0;

    juce::XWindowSystemUtilities::ScopedXLock lock;
    juce::X11Symbols::getInstance()->xSync (display, False);
    return (unsigned long) NextRequest (display) - 1 - ++syncsOfOurs;
   #else
    return 0;
   #endif
}

void TestSupport::syncFramework()
{
   #if JUCE_LINUX || JUCE_BSD
    auto* system = juce::XWindowSystem::getInstanceWithoutCreating();
    if (auto* display = system != nullptr ? system->getDisplay() : nullptr)
    {
        juce::XWindowSystemUtilities::ScopedXLock lock;
        juce::X11Symbols::getInstance()->xSync (display, False);
        ++syncsOfOurs;
    }
   #endif
}
