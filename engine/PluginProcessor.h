// The plug-in processor: the host's view of the instrument (name, bus, MIDI, programs, tail, editor,
// state, parameters). It owns the whole audio engine and the preset catalogue.
#pragma once

#include "ZQParameters.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <array>
#include <atomic>

class TizzoAudioProcessor : public juce::AudioProcessor,
                            public juce::ChangeBroadcaster
{
public:
    TizzoAudioProcessor();
    ~TizzoAudioProcessor() override;

    const juce::String getName() const override;

    void prepareToPlay (double sampleRate, int maximumExpectedSamplesPerBlock) override;
    void releaseResources() override;
    void processBlock (juce::AudioBuffer<float>&, juce::MidiBuffer&) override;
    using juce::AudioProcessor::processBlock;

    double getTailLengthSeconds() const override;
    bool acceptsMidi() const override;
    bool producesMidi() const override;
    bool isMidiEffect() const override;

    juce::AudioProcessorEditor* createEditor() override;
    bool hasEditor() const override;

    int getNumPrograms() override;
    int getCurrentProgram() override;
    void setCurrentProgram (int index) override;
    const juce::String getProgramName (int index) override;
    void changeProgramName (int index, const juce::String& newName) override;

    void getStateInformation (juce::MemoryBlock& destData) override;
    void setStateInformation (const void* data, int sizeInBytes) override;

    bool isBusesLayoutSupported (const BusesLayout& layouts) const override;

    // Largest absolute output sample per channel since the editor last read and reset it.
    std::array<std::atomic<float>, 2> outputPeak {};

    // Factory pattern last chosen per slot (-1 for none), saved with the state.
    std::array<std::atomic<int32_t>, ZQ_NUM_SLOTS> slotPresetCategory {};
    std::array<std::atomic<int32_t>, ZQ_NUM_SLOTS> slotPresetIndex {};

    std::atomic<float> sampleRate { 44100.0f };

    // Selected room (0 to 3) and reverb type (0 to 8); every writer keeps them in range.
    std::atomic<int32_t> roomType { 0 };
    std::atomic<int32_t> reverbType { 0 };

    // Host parameter i, described by row i of ZQ_PARAMS.
    juce::AudioParameterFloat* getParameterByIndex (int index) const noexcept;

private:
    std::array<juce::AudioParameterFloat*, ZQ_NUM_PARAMS> parameterList {};

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (TizzoAudioProcessor)
};
