// Counts the framework's keyboard-focus notifications for its lifetime: a window whose components
// pass the focus back and forth never falls quiet. Nor does the message pump then return: the
// framework's Linux queue delivers, in one call, what is posted while it delivers, so a test waiting
// for quiet would wait for ever. Past a number of notifications that no window makes on its own,
// this ends the test process at once, naming the components that traded the focus.
#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <cstdio>
#include <cstdlib>
#include <cxxabi.h>
#include <typeinfo>

namespace TestSupport
{
    struct FocusChanges final : juce::FocusChangeListener
    {
        static constexpr int endlessAfter = 500;

        FocusChanges() { juce::Desktop::getInstance().addFocusChangeListener (this); }
        ~FocusChanges() override { juce::Desktop::getInstance().removeFocusChangeListener (this); }

        void globalFocusChanged (juce::Component* focused) override
        {
            traders[count % numTraders] = describe (focused);
            if (++count < endlessAfter)
                return;

            juce::String names;
            for (int i = 0; i < numTraders; ++i)
                names << "\n    " << traders[(count + i) % numTraders];

            std::fprintf (stderr, "The keyboard focus changed %d times without end; the last to take it:%s\n",
                          count, names.toRawUTF8());
            std::fflush (stderr);
            std::abort();
        }

        static juce::String describe (juce::Component* c)
        {
            if (c == nullptr)
                return "(nothing)";
            int status = 0;
            auto* readable = abi::__cxa_demangle (typeid (*c).name(), nullptr, nullptr, &status);
            auto name = juce::String (status == 0 && readable != nullptr ? readable : typeid (*c).name());
            std::free (readable);
            if (c->getName().isNotEmpty())
                name << " \"" << c->getName() << "\"";
            return name;
        }

        static constexpr int numTraders = 6;
        juce::String traders[numTraders];
        int count = 0;
    };
}
