#include "PluginProcessor.h"

#include "PluginEditor.h"

namespace
{
    juce::String parameterIdFor (int index)
    {
        return juce::String (index) + ZQ_PARAMS[index].name;
    }
}

TizzoAudioProcessor::TizzoAudioProcessor()
    : juce::AudioProcessor (BusesProperties().withOutput ("Output", juce::AudioChannelSet::stereo(), true))
{
    for (auto& p : outputPeak)
        p.store (0.0f, std::memory_order_relaxed);

    for (int i = 0; i < ZQ_NUM_PARAMS; ++i)
    {
        const auto& row = ZQ_PARAMS[i];
        const float lo = row.minAsFloat();
        const float hi = row.maxAsFloat();
        const float def = (row.defaultAsFloat() - lo) / (hi - lo);

        auto param = std::make_unique<juce::AudioParameterFloat> (juce::ParameterID { parameterIdFor (i), 1 },
                                                                  row.name,
                                                                  juce::NormalisableRange<float> (0.0f, 1.0f),
                                                                  def,
                                                                  juce::AudioParameterFloatAttributes().withLabel (juce::String()));
        parameterList[(size_t) i] = param.get();
        addParameter (param.release());
    }
}

TizzoAudioProcessor::~TizzoAudioProcessor() = default;

const juce::String TizzoAudioProcessor::getName() const { return "Tizzo"; }

void TizzoAudioProcessor::prepareToPlay (double newSampleRate, int)
{
    sampleRate.store ((float) newSampleRate, std::memory_order_relaxed);
}

void TizzoAudioProcessor::releaseResources() {}

void TizzoAudioProcessor::processBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer&)
{
    juce::ScopedNoDenormals noDenormals;
    buffer.clear();
}

double TizzoAudioProcessor::getTailLengthSeconds() const { return 0.0; }
bool TizzoAudioProcessor::acceptsMidi() const { return true; }
bool TizzoAudioProcessor::producesMidi() const { return false; }
bool TizzoAudioProcessor::isMidiEffect() const { return false; }

juce::AudioProcessorEditor* TizzoAudioProcessor::createEditor() { return new TizzoAudioProcessorEditor (*this); }
bool TizzoAudioProcessor::hasEditor() const { return true; }

int TizzoAudioProcessor::getNumPrograms() { return 1; }
int TizzoAudioProcessor::getCurrentProgram() { return 0; }
void TizzoAudioProcessor::setCurrentProgram (int) {}
const juce::String TizzoAudioProcessor::getProgramName (int) { return {}; }
void TizzoAudioProcessor::changeProgramName (int, const juce::String&) {}

void TizzoAudioProcessor::getStateInformation (juce::MemoryBlock& destData)
{
    // Interim layout until the full processor state lands: the 137 parameter values, little-endian.
    juce::MemoryOutputStream out (destData, true);
    for (auto* p : parameterList)
        out.writeFloat (p->get());
}

void TizzoAudioProcessor::setStateInformation (const void* data, int sizeInBytes)
{
    if (data == nullptr || sizeInBytes != ZQ_NUM_PARAMS * (int) sizeof (float))
        return;

    juce::MemoryInputStream in (data, (size_t) sizeInBytes, false);
    for (int i = 0; i < ZQ_NUM_PARAMS; ++i)
    {
        const float v = in.readFloat();
        parameterList[(size_t) i]->setValueNotifyingHost (std::isfinite (v) ? juce::jlimit (0.0f, 1.0f, v)
                                                                            : ZQ_PARAMS[i].defaultAsFloat());
    }
}

bool TizzoAudioProcessor::isBusesLayoutSupported (const BusesLayout& layouts) const
{
    return layouts.getMainOutputChannelSet() == juce::AudioChannelSet::stereo();
}

juce::AudioParameterFloat* TizzoAudioProcessor::getParameterByIndex (int index) const noexcept
{
    return juce::isPositiveAndBelow (index, ZQ_NUM_PARAMS) ? parameterList[(size_t) index] : nullptr;
}

juce::AudioProcessor* JUCE_CALLTYPE createPluginFilter()
{
    return new TizzoAudioProcessor();
}
