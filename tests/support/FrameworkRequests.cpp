// The framework's X headers come with its module's header only when asked for before it.
#define JUCE_GUI_BASICS_INCLUDE_XHEADERS 1
#include <juce_gui_basics/juce_gui_basics.h>

#include "support/FrameworkRequests.h"

unsigned long TestSupport::frameworkRequestsSoFar()
{
   #if JUCE_LINUX || JUCE_BSD
    auto* system = juce::XWindowSystem::getInstanceWithoutCreating();
    auto* display = system != nullptr ? system->getDisplay() : nullptr;
    return display != nullptr ? (unsigned long) NextRequest (display) - 1 : 0;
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
    }
   #endif
}
