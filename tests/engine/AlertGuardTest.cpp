// The run's alert guard (support/TestMain.cpp): an alert no test expected fails the running test,
// from whatever thread it comes, and every scope in which a test expects alerts hands the alerts
// after it back to the guard.
#include "Platform.h"

#include "support/AlertProbe.h"
#include "support/MessagePump.h"
#include "support/ScopedAlerts.h"
#include "support/TestProcessor.h"

#include <gtest/gtest-spi.h>
#include <gtest/gtest.h>

#include <functional>
#include <thread>

namespace
{
    constexpr const char* unexpected = "an alert no test expected: \"Save Slot\": \"The slot could not be saved.\"";

    void raise() { tizzo::platform::getAlertNotifier().notify ("Save Slot", "The slot could not be saved."); }

    void raiseFromAnotherThread()
    {
        std::thread host (raise);
        host.join();
    }
}

TEST (AlertGuard, AnAlertNoTestExpectedFailsTheTestFromEveryThread)
{
    EXPECT_NONFATAL_FAILURE (raise(), unexpected);
    EXPECT_NONFATAL_FAILURE_ON_ALL_THREADS (raiseFromAnotherThread(), unexpected);

    // Named for a window, from the message thread (the window is compared, never used).
    juce::Component window;
    EXPECT_NONFATAL_FAILURE (tizzo::platform::getAlertNotifier().notify ("Save Slot", "The slot could not be saved.", &window),
                             unexpected);
}

TEST (AlertGuard, EveryScopeThatExpectsAlertsHandsTheRestBackToTheGuard)
{
    struct Scope
    {
        const char* name;
        std::function<void()> run;   // opens the scope, uses it, closes it
    };

    const Scope scopes[] = {
        { "a recorder",
          []
          {
              TestSupport::ScopedAlertRecorder recorder;
              raise();
              EXPECT_EQ (recorder.getAlerts().size(), 1u);
          } },
        { "a recorder, with another opened and closed inside it",
          []
          {
              TestSupport::ScopedAlertRecorder outer;
              {
                  TestSupport::ScopedAlertRecorder inner;
                  raise();
                  EXPECT_EQ (inner.getAlerts().size(), 1u);
              }
              raiseFromAnotherThread();
              EXPECT_EQ (outer.getAlerts().size(), 1u) << "the inner recorder put the outer one back";
          } },
        { "the real notifier, its box caught",
          []
          {
              TestSupport::AlertProbe probe;
              {
                  const TestSupport::ScopedAlertNotifier installed (*probe.notifier);
                  raise();
              }
              TestSupport::pumpMessages();
              EXPECT_EQ (probe.boxes.size(), 1u);
          } },
        { "the missing sound set's alerts, ended early", [] { TestSupport::MissingSoundSetAlerts missing; missing.end(); } },
        { "the missing sound set's alerts", [] { TestSupport::MissingSoundSetAlerts missing; } },
        { "a test processor built", [] { TestSupport::Processor p; } },
    };

    for (const auto& scope : scopes)
    {
        SCOPED_TRACE (scope.name);
        scope.run();

        EXPECT_NONFATAL_FAILURE (raise(), unexpected);
        EXPECT_NONFATAL_FAILURE_ON_ALL_THREADS (raiseFromAnotherThread(), unexpected);
    }
}
