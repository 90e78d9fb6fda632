// The processor's window comes from the editor side, so the engine never includes a window header.
#include "PluginEditor.h"
#include "PluginProcessor.h"

juce::AudioProcessorEditor* TizzoAudioProcessor::createEditor() { return new TizzoAudioProcessorEditor (*this); }
