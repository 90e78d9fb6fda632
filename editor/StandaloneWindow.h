// The Standalone's main window: the framework's standalone window (audio and MIDI settings, saved
// state, the editor as its content), held to the editor's size limits however its size is asked for.
#pragma once

#include <juce_audio_plugin_client/juce_audio_plugin_client.h>
#include <juce_audio_utils/juce_audio_utils.h>
#include <juce_audio_plugin_client/Standalone/juce_StandaloneFilterWindow.h>

class TizzoStandaloneWindow : public juce::StandaloneFilterWindow
{
public:
    using StandaloneFilterWindow::StandaloneFilterWindow;

    void resized() override;

    // The window's size that its constrainer (the editor's limits plus the title bar and frame)
    // makes of bounds, at bounds' place.
    juce::Rectangle<int> allowedBounds (juce::Rectangle<int> bounds);

    // How many times in a row, each within insistingWithinMs of the last, a size outside the limits
    // is put back before the window manager's size is taken as final.
    static constexpr int maximumPutBacksInARow = 4;
    static constexpr juce::uint32 insistingWithinMs = 500;

private:
    bool puttingBack = false;
    int putBacksInARow = 0;
    juce::uint32 lastPutBack = 0;
};
