// The real alert notifier with its desktop box and its error line caught, so that a test sees where
// each message went: into a window, into a box of its own, or onto the error stream.
#pragma once

#include "Platform.h"

#include <memory>
#include <sstream>
#include <vector>

namespace TestSupport
{
    struct AlertProbe
    {
        AlertProbe()
        {
            tizzo::platform::SystemAlertNotifier::Hooks hooks;
            hooks.hasWindowSystem = [] { return true; };
            hooks.showBox = [this] (const juce::String& t, const juce::String& m) { boxes.push_back (t + "|" + m); return true; };
            hooks.errorStream = &err;
            notifier = std::make_unique<tizzo::platform::SystemAlertNotifier> (hooks);
        }

        std::ostringstream err;
        std::vector<juce::String> boxes;   // "title|message" of each box shown on its own
        std::unique_ptr<tizzo::platform::SystemAlertNotifier> notifier;
    };
}
