#include "PluginEditor.h"

#include "PluginProcessor.h"

TizzoAudioProcessorEditor::TizzoAudioProcessorEditor (TizzoAudioProcessor& p)
    : juce::AudioProcessorEditor (p), processor (p)
{
    setSize (1024, 488);
}

TizzoAudioProcessorEditor::~TizzoAudioProcessorEditor() = default;

void TizzoAudioProcessorEditor::paint (juce::Graphics& g)
{
    g.setGradientFill (juce::ColourGradient (juce::Colour (0xff2b2d31), 0.0f, 0.0f,
                                             juce::Colour (0xff17181b), 0.0f, (float) getHeight(), false));
    g.fillAll();
}
