// The processor as tests build it where its sound set does not matter.
//
// A processor that finds no sound set says so while it is built (the alert "Tizzo: Missing files").
// A build that generates the set runs its tests with TIZZO_EXPECT_GENERATED_DATA=1: there that
// alert fails the test, like any alert no test expected. A build that generates none (the
// ThreadSanitizer build) expects it from every processor: there it is recorded.
#pragma once

#include "Platform.h"
#include "PluginProcessor.h"
#include "support/GeneratedData.h"
#include "support/ScopedAlerts.h"

#include <optional>
#include <vector>

namespace TestSupport
{
    // While it lives, and only where no sound set was generated: keeps the missing sound set's
    // alert and hands any other to the notifier it replaced (the run's guard or the test's own).
    class MissingSoundSetAlerts final : public tizzo::platform::AlertNotifier
    {
    public:
        static constexpr const char* title = "Tizzo: Missing files";

        MissingSoundSetAlerts()
        {
            if (! tizzo_test::generatedDataExpected())
                installed.emplace (*this);
        }

        // Puts the replaced notifier back before the end of the scope.
        void end() { installed.reset(); }

        using tizzo::platform::AlertNotifier::notify;

        void notify (const juce::String& t, const juce::String& message, juce::Component* window) override
        {
            if (t == title)
                kept.notify (t, message, window);
            else
                replaced.notify (t, message, window);
        }

        std::vector<tizzo::platform::RecordingAlertNotifier::Alert> getAlerts() const { return kept.getAlerts(); }

        MissingSoundSetAlerts (const MissingSoundSetAlerts&) = delete;
        MissingSoundSetAlerts& operator= (const MissingSoundSetAlerts&) = delete;

    private:
        tizzo::platform::AlertNotifier& replaced = tizzo::platform::getAlertNotifier();
        tizzo::platform::RecordingAlertNotifier kept;
        std::optional<ScopedAlertNotifier> installed;   // last, so that it goes first
    };

    struct BuiltUnderMissingSoundSetAlerts
    {
        MissingSoundSetAlerts missingSoundSetWhileBuilt;
    };

    // Built under MissingSoundSetAlerts (held by a base, so that they are in place before the
    // processor's own construction begins).
    class Processor : private BuiltUnderMissingSoundSetAlerts, public TizzoAudioProcessor
    {
    public:
        Processor() { missingSoundSetWhileBuilt.end(); }
    };
}
