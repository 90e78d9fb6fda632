// The plug-in window. For now it shows the instrument's background; the pads, slot panels, pattern
// editor and preset bar are built on top of it.
#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

class TizzoAudioProcessor;

class TizzoAudioProcessorEditor : public juce::AudioProcessorEditor
{
public:
    explicit TizzoAudioProcessorEditor (TizzoAudioProcessor& processor);
    ~TizzoAudioProcessorEditor() override;

    void paint (juce::Graphics&) override;

    TizzoAudioProcessor& processor;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (TizzoAudioProcessorEditor)
};
