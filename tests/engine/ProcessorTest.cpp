/*
 * Checks what the processor reports to a host: which bus layouts it accepts, its name, MIDI flags,
 * buses and single program, the editor's size and background, and that it still renders finite
 * audio after being released and prepared again.
 */
#include "PluginProcessor.h"
#include "support/TestProcessor.h"

#include <gtest/gtest.h>

using Set = juce::AudioChannelSet;

TEST (Processor, BusLayoutRuleLooksOnlyAtTheMainOutput)
{
    TestSupport::Processor processor;

    struct Case { const char* what; juce::Array<Set> inputs, outputs; bool supported; };
    const Case cases[] = {
        { "stereo out", {}, { Set::stereo() }, true },
        { "stereo out, mono in", { Set::mono() }, { Set::stereo() }, true },
        { "stereo out, 5.1 in", { Set::create5point1() }, { Set::stereo() }, true },
        { "stereo out plus an extra bus", {}, { Set::stereo(), Set::mono() }, true },
        { "mono out", {}, { Set::mono() }, false },
        { "5.1 out", {}, { Set::create5point1() }, false },
        { "disabled out", {}, { Set::disabled() }, false },
        { "no output bus", { Set::stereo() }, {}, false },
    };

    for (const auto& c : cases)
    {
        juce::AudioProcessor::BusesLayout layout;
        layout.inputBuses = c.inputs;
        layout.outputBuses = c.outputs;
        // Only the first output matters: any input, or an extra output bus, is accepted while it
        // is stereo; a missing, disabled, mono or 5.1 first output is refused.
        EXPECT_EQ (processor.isBusesLayoutSupported (layout), c.supported) << c.what;
    }
}

TEST (Processor, HostInterface)
{
    TestSupport::Processor processor;

    EXPECT_EQ (processor.getName(), "Tizzo");
    EXPECT_TRUE (processor.acceptsMidi());
    EXPECT_FALSE (processor.producesMidi());
    EXPECT_FALSE (processor.isMidiEffect());
    EXPECT_EQ (processor.getTailLengthSeconds(), 0.0);
    EXPECT_TRUE (processor.hasEditor());

    EXPECT_EQ (processor.getBusCount (true), 0);
    ASSERT_EQ (processor.getBusCount (false), 1);
    EXPECT_EQ (processor.getBus (false, 0)->getName(), "Output");
    EXPECT_EQ (processor.getBus (false, 0)->getCurrentLayout(), Set::stereo());
    EXPECT_TRUE (processor.getBus (false, 0)->isEnabledByDefault());

    EXPECT_EQ (processor.getNumPrograms(), 1);
    EXPECT_EQ (processor.getCurrentProgram(), 0);
    // Program changes and renames are ignored: the one program stays current and the count stays
    // at 1.
    processor.setCurrentProgram (3);
    processor.changeProgramName (0, "renamed");
    EXPECT_EQ (processor.getCurrentProgram(), 0);
    EXPECT_EQ (processor.getNumPrograms(), 1);
    // Hosts list the one program by name: never an empty one.
    processor.presetModel.invalidateSelection();
    EXPECT_EQ (processor.getProgramName (0), "Default");
    EXPECT_EQ (processor.getProgramName (3), "Default");
}

TEST (Processor, EditorOpensAtItsSize)
{
    TestSupport::Processor processor;
    std::unique_ptr<juce::AudioProcessorEditor> editor (processor.createEditor());
    ASSERT_NE (editor, nullptr);
    EXPECT_EQ (editor->getWidth(), 1024);
    EXPECT_EQ (editor->getHeight(), 488);

    auto image = editor->createComponentSnapshot (editor->getLocalBounds());
    // The pixel near the corner must be opaque, so the editor paints a background there rather
    // than leaving it transparent.
    EXPECT_TRUE (image.getPixelAt (10, 10).isOpaque());
}

TEST (Processor, RendersAfterReleaseAndPrepareAgain)
{
    TestSupport::Processor processor;
    // Two outputs and no inputs match the stereo main bus; the second prepare, after a release,
    // must leave the processor able to render.
    processor.setPlayConfigDetails (0, 2, 48000.0, 512);
    processor.prepareToPlay (48000.0, 512);
    processor.releaseResources();
    processor.prepareToPlay (48000.0, 512);

    juce::AudioBuffer<float> buffer (2, 512);
    buffer.clear();
    juce::MidiBuffer midi;
    processor.processBlock (buffer, midi);

    // Every sample of both channels must be finite; a NaN or infinity left over from before the
    // release would fail here.
    for (int ch = 0; ch < 2; ++ch)
        for (int i = 0; i < 512; ++i)
            ASSERT_TRUE (std::isfinite (buffer.getSample (ch, i)));
}
