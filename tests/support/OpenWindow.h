// The plug-in's window as a host makes it, through the processor, owned by the test.
#pragma once

#include "PluginEditor.h"

#include <gtest/gtest.h>

#include <memory>

namespace TestSupport
{
    inline std::unique_ptr<TizzoAudioProcessorEditor> openWindow (TizzoAudioProcessor& p)
    {
        std::unique_ptr<juce::AudioProcessorEditor> owned (p.createEditor());
        auto* editor = dynamic_cast<TizzoAudioProcessorEditor*> (owned.get());
        EXPECT_NE (editor, nullptr);
        owned.release();
        return std::unique_ptr<TizzoAudioProcessorEditor> (editor);
    }
}
