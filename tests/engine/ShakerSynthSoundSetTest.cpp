/*
 * Checks that the installed sound set is loaded once and shared, and that a synthesiser plays from
 * it only while it holds it. Two acquire calls on the same folder must return one object. A synth
 * given that set points every slot sampler at the set's registry and renders a peak above 0.01. A
 * synth never given a set, or given one and then nullptr, renders silence from the same slot-0
 * pattern. The folder comes from TIZZO_SHARED_DATA_DIR, and the test needs the generated Seeds.qga
 * in it.
 */
#include "ShakerSynth.h"
#include "support/GeneratedData.h"

#include <gtest/gtest.h>

namespace
{
    juce::File installedSharedFolder()
    {
        const auto dir = juce::SystemStats::getEnvironmentVariable ("TIZZO_SHARED_DATA_DIR", {});
        // An unset or empty variable gives a default-constructed File instead of one built from an
        // empty string.
        return dir.isNotEmpty() ? juce::File (dir) : juce::File();
    }

    // Renders one held note of slot 0 (four hits of instrument 0 per beat) and returns the peak.
    float renderSlotZero (ShakerSynth& synth)
    {
        synth.setSequentialVariationChoice();
        synth.registerSoundAndVoices();
        synth.prepare (44100.0);

        // Note 60 on the note-on below starts slot 0, since 60 % 12 is 0.
        auto& q = synth.slotSequencers[0];
        for (int b = 0; b < 4; ++b)
            for (float t : { 0.0f, 0.25f, 0.5f, 0.75f })
            {
                ZQSequencer::EventData d;
                d.note = 1;
                d.velocity = 100.0f;
                q.insertEvent (b, d, t);
            }

        juce::AudioBuffer<float> out (2, 512);
        juce::MidiBuffer on;
        on.addEvent (juce::MidiMessage::noteOn (1, 60, (juce::uint8) 100), 0);

        float loudest = 0.0f;
        // 100 blocks of 512 samples at 44100 Hz are about 1.16 s, over two beats at 120 bpm; the
        // note-on comes only with the first block and is never released.
        for (int b = 0; b < 100; ++b)
        {
            out.clear();
            synth.setHostPosition (0.0, 120.0, false);
            synth.renderBlock (out, 0, 512, b == 0 ? on : juce::MidiBuffer());
            loudest = std::max (loudest, out.getMagnitude (0, 512));
        }
        return loudest;
    }
}

TEST (ShakerSynthSoundSet, InstancesShareOneLoadedSetAndPlayFromIt)
{
    const auto shared = installedSharedFolder();
    TIZZO_REQUIRE_GENERATED_DATA (shared.getChildFile ("appdata/sounds/Seeds.qga").existsAsFile(), "the installed sound set")

    auto a = InstrumentSoundSet::acquire (shared);
    auto b = InstrumentSoundSet::acquire (shared);
    ASSERT_TRUE (a->getLoadResult().allLoaded());
    EXPECT_EQ (a.get(), b.get());

    auto synth = std::make_unique<ShakerSynth>();
    synth->useSoundSet (a);
    for (const auto& sampler : synth->slotSamplers)
        EXPECT_EQ (sampler.getRegistry(), &a->getRegistry());

    EXPECT_GT (renderSlotZero (*synth), 0.01f);

    // Without a set, never given or taken away again, the same slot is silent.
    auto none = std::make_unique<ShakerSynth>();
    EXPECT_EQ (renderSlotZero (*none), 0.0f);

    auto withdrawn = std::make_unique<ShakerSynth>();
    withdrawn->useSoundSet (a);
    withdrawn->useSoundSet (nullptr);
    EXPECT_EQ (withdrawn->slotSamplers[0].getRegistry(), nullptr);
    EXPECT_EQ (renderSlotZero (*withdrawn), 0.0f);
}
