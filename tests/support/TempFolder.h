// A temporary folder of a test's own. Tests of several executables run at once (ctest -j, a build
// beside them): a name looked up as free and then made may be taken by another process in between,
// which then writes into the same folder and removes it under the other's feet.
#pragma once

#include <juce_core/juce_core.h>

#include <stdexcept>
#include <stdlib.h>
#include <string>

namespace TestSupport
{
    // A new, empty folder under the system's temporary folder, named `prefix` and six random
    // characters and made in one step, so that no other process has it. Throws where it cannot be
    // made (the test fails, naming the place).
    inline juce::File newTempFolder (const juce::String& prefix)
    {
        auto path = juce::File::getSpecialLocation (juce::File::tempDirectory).getChildFile (prefix + "-XXXXXX")
                        .getFullPathName().toStdString();
        if (::mkdtemp (path.data()) == nullptr)
            throw std::runtime_error ("no temporary folder could be made at " + path);
        return juce::File (path);
    }
}
