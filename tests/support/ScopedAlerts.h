// Alert notifiers a test installs for a scope. Each puts back the notifier it replaced (the run's
// guard, or the notifier of an enclosing scope), never the real one: an alert after its scope fails
// the test as any other alert no test expected does. Scopes end in the reverse order they began.
#pragma once

#include "Platform.h"

#include <utility>
#include <vector>

namespace TestSupport
{
    // Installs `notifier`, which must outlive it, until it goes or end() is called.
    class ScopedAlertNotifier
    {
    public:
        explicit ScopedAlertNotifier (tizzo::platform::AlertNotifier& notifier)
        {
            tizzo::platform::setAlertNotifier (&notifier);
        }

        ~ScopedAlertNotifier() { end(); }

        // Puts the replaced notifier back before the end of the scope.
        void end()
        {
            if (std::exchange (active, false))
                tizzo::platform::setAlertNotifier (replaced);
        }

        ScopedAlertNotifier (const ScopedAlertNotifier&) = delete;
        ScopedAlertNotifier& operator= (const ScopedAlertNotifier&) = delete;

    private:
        tizzo::platform::AlertNotifier* const replaced = &tizzo::platform::getAlertNotifier();
        bool active = true;
    };

    // Keeps the alerts of its lifetime instead of showing them.
    class ScopedAlertRecorder
    {
    public:
        using Alert = tizzo::platform::RecordingAlertNotifier::Alert;

        std::vector<Alert> getAlerts() const { return recorder.getAlerts(); }

    private:
        tizzo::platform::RecordingAlertNotifier recorder;
        ScopedAlertNotifier installed { recorder };
    };
}
