// How many requests the framework's own connection to the X server has made so far, so that a test
// can count those made by one step of the window (0 without a connection).
#pragma once

namespace TestSupport
{
    unsigned long frameworkRequestsSoFar();

    // Waits until the server has carried out every request the framework made so far.
    void syncFramework();
}
