// The slot synthesiser: notes to slots, resume instead of restart, note-offs by note, messages
// that must change nothing, sample-rate changes, MIDI positions across sub-blocks, where the dry
// signal and the sends go, playing from a sound set, and the installed sounds.
#include "InstrumentArchiveFixtures.h"
#include "support/GeneratedData.h"
#include "SlotSynthFixtures.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <limits>
#include <functional>
#include <random>
#include <set>

using namespace slot_fixtures;

namespace
{
constexpr double rate = 48000.0;
// At 48000 Hz and 120 bpm a beat is 24000 samples, so this is half a sample in beats. Patterns
// built as n + half put each event half a sample past its beat, and the tests still expect hits on
// the beat's own sample (0, 24000, ...).
constexpr double half = 0.5 / 24000.0;

// Builds a buffer from (message, sample offset) pairs; offsets count from the start of the block
// being rendered.
juce::MidiBuffer midiOf (std::initializer_list<std::pair<juce::MidiMessage, int>> events)
{
    juce::MidiBuffer m;
    for (const auto& e : events)
        m.addEvent (e.first, e.second);
    return m;
}

// The set of slots whose voice reports running, so tests can compare against an exact set.
std::set<int> runningSlots (ShakerSynth& synth)
{
    std::set<int> r;
    for (int s = 0; s < ShakerSynth::numSlots; ++s)
        if (synth.isSlotRunning (s))
            r.insert (s);
    return r;
}

int activeVoices (ShakerSynth& synth)
{
    int n = 0;
    for (int i = 0; i < synth.getNumVoices(); ++i)
        n += synth.getVoice (i)->isVoiceActive() ? 1 : 0;
    return n;
}

// Sample positions of the hits the rig's recorder logged for one slot, in recorded order.
std::vector<juce::int64> hitSamples (const Rig& rig, int slot)
{
    std::vector<juce::int64> r;
    for (const auto& h : rig.recorder.forSlot (slot))
        r.push_back (h.sample);
    return r;
}

// Scratch folder with a random hex name under the system temp directory. It is created on
// construction and deleted with its contents on destruction, so each use starts empty and leaves
// nothing behind.
struct TempFolder
{
    TempFolder() : dir (juce::File::getSpecialLocation (juce::File::tempDirectory)
                            .getChildFile ("tizzo-synth-" + juce::String::toHexString (juce::Random::getSystemRandom().nextInt64())))
    {
        dir.createDirectory();
    }
    ~TempFolder() { dir.deleteRecursively(); }
    juce::File dir;
};
} // namespace

//==============================================================================
TEST (ShakerSynth, SoundAndVoicesAreRegisteredOnce)
{
    Rig rig (rate);
    // After this call the synth must hold exactly one sound and one voice per slot, as the next
    // two asserts require.
    rig->registerSoundAndVoices();
    ASSERT_EQ (rig->getNumSounds(), 1);
    ASSERT_EQ (rig->getNumVoices(), ShakerSynth::numSlots);

    for (int s = 0; s < ShakerSynth::numSlots; ++s)
    {
        auto* v = rig->getSlotVoice (s);
        ASSERT_NE (v, nullptr);
        EXPECT_EQ (v->getIndex(), s);
        EXPECT_TRUE (v->canPlaySound (rig->getSound (0).get()));
        EXPECT_EQ (v->getSampleRate(), rate);
    }

    // A sound of another type that applies to every note and channel must still be refused, so
    // voices accept only the synth's own sound; nullptr is refused too.
    struct OtherSound : juce::SynthesiserSound
    {
        bool appliesToNote (int) override { return true; }
        bool appliesToChannel (int) override { return true; }
    };
    juce::SynthesiserSound::Ptr other (new OtherSound());
    EXPECT_FALSE (rig.voice (0).canPlaySound (other.get()));
    EXPECT_FALSE (rig.voice (0).canPlaySound (nullptr));
    // Indices past the last slot and negative ones give no voice instead of indexing out of range.
    EXPECT_EQ (rig->getSlotVoice (12), nullptr);
    EXPECT_EQ (rig->getSlotVoice (-1), nullptr);
}

TEST (ShakerSynth, EveryNoteStartsTheSlotOfItsNoteModuloTwelve)
{
    Rig rig (rate);
    for (int s = 0; s < ShakerSynth::numSlots; ++s)
        rig->setSlotParameters (s, 0.0f, 0.0f, 0.5f, 1.0f, 0.5f);

    for (int note = 0; note < 128; ++note)
    {
        SCOPED_TRACE (testing::Message() << "note " << note);
        // Channel 1 + note % 16 walks through all 16 channels; the event sits at sample 3 of a
        // 16-sample block.
        rig.block (16, midiOf ({ { Rig::noteOn (note, 1 + note % 16), 3 } }));
        EXPECT_EQ (runningSlots (*rig), std::set<int> { note % 12 });
        EXPECT_EQ (rig.voice (note % 12).getCurrentlyPlayingNote(), note);

        // The matching note-off on the same channel leaves no slot running by the end of the
        // block.
        rig.block (16, midiOf ({ { Rig::noteOff (note, 1 + note % 16), 3 } }));
        EXPECT_TRUE (runningSlots (*rig).empty());
    }

    // 0, 12, ... 120 are slot 0; 11 is slot 11 and 127 slot 7.
    for (int note : { 0, 12, 24, 120 })
    {
        rig.block (16, midiOf ({ { Rig::noteOn (note), 0 } }));
        EXPECT_EQ (runningSlots (*rig), std::set<int> { 0 });
        rig.block (16, midiOf ({ { Rig::noteOff (note), 0 } }));
    }
    // Two note-ons in one block start two slots: 11 starts slot 11, and 127 starts slot 7 because
    // 127 % 12 is 7.
    rig.block (16, midiOf ({ { Rig::noteOn (11), 0 }, { Rig::noteOn (127), 0 } }));
    EXPECT_EQ (runningSlots (*rig), (std::set<int> { 7, 11 }));
}

TEST (ShakerSynth, ASecondNoteOfTheSameSlotResumesIt)
{
    Rig rig (rate);
    // The four events lie half a sample past beats 0 to 3, so they are heard at samples 0, 24000,
    // 48000 and 72000.
    rig.setPattern (0, 4, 0, { 0.0 + half, 1.0 + half, 2.0 + half, 3.0 + half });
    rig->setSlotParameters (0, 0.0f, 1.0f, 0.5f, 1.0f, 0.5f);

    rig.block (512, midiOf ({ { Rig::noteOn (60), 0 } }));
    // Brings the total to 10000 samples, so note 72 below arrives at sample 10100.
    rig.run (10000 - 512);

    // Note 72 is slot 0 as well: the slot is stopped and resumed, not restarted.
    rig.block (512, midiOf ({ { Rig::noteOn (72), 100 } }));
    auto& v = rig.voice (0);
    EXPECT_TRUE (v.isSlotRunning());
    EXPECT_EQ (v.getFadeState(), 1);
    EXPECT_EQ (v.getCurrentlyPlayingNote(), 72);
    EXPECT_EQ (activeVoices (*rig), 1);

    // The slot now belongs to note 72: a note-off 60 does nothing, a note-off 72 fades it out.
    rig.block (512, midiOf ({ { Rig::noteOff (60), 0 } }));
    EXPECT_EQ (v.getFadeState(), 1);
    // The blocks so far end at sample 11024, and this run ends at 49488. The final block therefore
    // covers 49488 to 50000, and the note-off 72 comes at 49488, after the hit at 48000.
    rig.run (50000 - 11536);
    rig.block (512, midiOf ({ { Rig::noteOff (72), 0 } }));
    EXPECT_EQ (v.getFadeState(), 2);

    // Had note 72 restarted the pattern, there would be a hit near sample 10100; only the beats of
    // the start at 0 appear.
    EXPECT_EQ (hitSamples (rig, 0), (std::vector<juce::int64> { 0, 24000, 48000 }));
}

TEST (ShakerSynth, RepeatedNoteOnsNeverGiveTwoRunningSlots)
{
    Rig rig (rate);
    rig.setPattern (0, 4, 0, { 0.0 + half, 1.0 + half, 2.0 + half, 3.0 + half });

    // Notes 0, 12 and 24 all map to slot 0, and note 0 repeats, all within the first block.
    rig.block (512, midiOf ({ { Rig::noteOn (0), 0 }, { Rig::noteOn (12), 10 }, { Rig::noteOn (12), 20 },
                              { Rig::noteOn (24), 30 }, { Rig::noteOn (0), 40 } }));
    for (int b = 0; b < 200; ++b)
    {
        // Every 20th block adds a note-on of 36, 48 or 60 (all slot 0) at sample offset b.
        rig.block (512, b % 20 == 0 ? midiOf ({ { Rig::noteOn (36 + 12 * (b % 3)), b } }) : juce::MidiBuffer());
        ASSERT_EQ (activeVoices (*rig), 1);
        ASSERT_EQ (runningSlots (*rig), std::set<int> { 0 });
    }

    // One pattern, played once: 102912 samples hold five of its beats.
    EXPECT_EQ (hitSamples (rig, 0), (std::vector<juce::int64> { 0, 24000, 48000, 72000, 96000 }));
}

TEST (ShakerSynth, ANoteOffThatStartedNothingChangesNothing)
{
    Rig rig (rate);
    rig.block (64, midiOf ({ { Rig::noteOn (60), 0 } }));
    // None of these may touch slot 0. Note 61 is slot 1, which is not running; 48 is slot 0 but
    // not its note; 60 on channel 2 has the right note but the wrong channel.
    rig.block (64, midiOf ({ { Rig::noteOff (61), 0 }, { Rig::noteOff (48), 0 }, { Rig::noteOff (60, 2), 0 } }));
    EXPECT_EQ (runningSlots (*rig), std::set<int> { 0 });
    EXPECT_EQ (rig.voice (0).getFadeState(), 1);

    // A note-on with velocity 0 is a note-off.
    rig.block (64, midiOf ({ { juce::MidiMessage::noteOn (1, 60, (juce::uint8) 0), 0 } }));
    EXPECT_EQ (rig.voice (0).getFadeState(), 2);
}

TEST (ShakerSynth, OtherMessagesChangeNothing)
{
    Rig rig (rate);
    rig.setPattern (0, 4, 0, { 0.0 + half, 1.0 + half });
    rig.block (64, midiOf ({ { Rig::noteOn (60), 0 } }));

    // Sent on the slot's channel 1; not even all-notes-off or all-sound-off may fade the slot.
    const juce::MidiMessage others[] = {
        juce::MidiMessage::allNotesOff (1),
        juce::MidiMessage::allSoundOff (1),
        juce::MidiMessage::controllerEvent (1, 64, 127),   // sustain
        juce::MidiMessage::controllerEvent (1, 66, 127),   // sostenuto
        juce::MidiMessage::controllerEvent (1, 7, 0),
        juce::MidiMessage::pitchWheel (1, 0),
        juce::MidiMessage::programChange (1, 5),
        juce::MidiMessage::aftertouchChange (1, 60, 100),
        juce::MidiMessage::channelPressureChange (1, 100),
    };

    juce::MidiBuffer m;
    for (const auto& msg : others)
        m.addEvent (msg, 10);
    rig.block (64, m);
    EXPECT_EQ (rig.voice (0).getFadeState(), 1);

    // Also when they reach the synthesiser directly.
    rig->handleController (1, 64, 127);
    rig->handlePitchWheel (1, 0);
    rig->handleProgramChange (1, 3);
    rig->handleAftertouch (1, 60, 1);
    rig->handleChannelPressure (1, 1);
    rig->handleSustainPedal (1, true);
    rig->handleSostenutoPedal (1, true);
    rig->handleSoftPedal (1, true);
    EXPECT_EQ (rig.voice (0).getFadeState(), 1);

    // With the pedal "down" a note-off still fades the slot out.
    rig.block (64, midiOf ({ { Rig::noteOff (60), 0 } }));
    EXPECT_EQ (rig.voice (0).getFadeState(), 2);

    // The note-off came at sample 128. The slot has stopped before beat 1 at sample 24000, so the
    // only hit is the one at 0.
    rig.run (48000);
    EXPECT_EQ (hitSamples (rig, 0), std::vector<juce::int64> { 0 });
}

TEST (ShakerSynth, ASampleRateChangeFadesRunningSlots)
{
    Rig rig (rate);
    rig.block (64, midiOf ({ { Rig::noteOn (60), 0 }, { Rig::noteOn (62), 0 } }));

    // The same rate again leaves them running.
    rig->prepare (rate);
    EXPECT_EQ (rig.voice (0).getFadeState(), 1);
    EXPECT_EQ (rig.voice (2).getFadeState(), 1);

    // Rates that are no rate change nothing.
    rig->setCurrentPlaybackSampleRate (0.0);
    rig->setCurrentPlaybackSampleRate (std::numeric_limits<double>::quiet_NaN());
    rig->prepare (-1.0);
    EXPECT_EQ (rig->getSampleRate(), rate);
    EXPECT_EQ (rig.voice (0).getFadeState(), 1);

    // A real change fades slots 0 and 2, which notes 60 and 62 started; slot 1 never started and
    // stays at 0.
    rig->prepare (96000.0);
    EXPECT_EQ (rig.voice (0).getFadeState(), 2);
    EXPECT_EQ (rig.voice (2).getFadeState(), 2);
    EXPECT_EQ (rig.voice (1).getFadeState(), 0);
    EXPECT_FALSE (rig.voice (1).isSlotRunning());
    EXPECT_EQ (rig.voice (0).getSampleRate(), 96000.0);
    // Both the voice's atomic copy of the rate and the slot sequencer's float copy follow the new
    // rate.
    EXPECT_EQ (rig.voice (0).sampleRate.load(), 96000.0);
    EXPECT_EQ (rig.sequencer (0).sampleRate.load(), 96000.0f);

    // They end after their fade-out (0.05 s by default) and can start again.
    rig.run (96000 / 20 + 64);
    EXPECT_TRUE (runningSlots (*rig).empty());
    rig.block (64, midiOf ({ { Rig::noteOn (60), 0 } }));
    EXPECT_EQ (runningSlots (*rig), std::set<int> { 0 });
}

TEST (ShakerSynth, DirectCallsWithOddArgumentsStayInside)
{
    Rig rig (rate);
    rig->noteOn (0, 60, 1.0f);       // channels outside 1..16 index nothing
    // A NaN velocity and a negative velocity still start slots 1 and 2, as the expected set {0, 1,
    // 2, 4} shows.
    rig->noteOn (17, 61, std::numeric_limits<float>::quiet_NaN());
    rig->noteOn (-3, 62, -1.0f);
    rig->noteOn (1, -5, 1.0f);       // no slot for a negative note
    rig->noteOn (1, 1000, 1.0f);     // slot 4
    rig.block (64);
    EXPECT_EQ (runningSlots (*rig), (std::set<int> { 0, 1, 2, 4 }));

    rig->noteOff (1, 1000, 0.0f, false);
    rig->noteOff (0, -5, 0.0f, true);
    // No note-off names notes 60, 61 or 62, so this direct call is what fades slots 0, 1 and 2;
    // note-off 1000 fades slot 4.
    rig->allNotesOff (0, true);
    rig.block (64);
    for (int s : { 0, 1, 2, 4 })
        EXPECT_EQ (rig.voice (s).getFadeState(), 2) << s;

    // Out-of-range slot indices: silence requests and parameter setting do nothing, the peak of a
    // slot that does not exist reads 0, and such a slot is never running.
    rig->requestSlotSilence (-1);
    rig->requestSlotSilence (12);
    rig->setSlotParameters (12, 0, 0, 0, 0, 0);
    EXPECT_EQ (rig->takeSlotPeak (99).left, 0.0f);
    EXPECT_FALSE (rig->isSlotRunning (40));
}

//==============================================================================
TEST (ShakerSynth, MidiActsAtItsSampleAcrossSubBlocks)
{
    Rig rig (rate);
    rig.setPattern (0, 4, 0, { 0.0 });
    rig->setSlotParameters (0, 0.0f, 0.05f, 0.5f, 1.0f, 0.5f);
    // Offset 700 lies within the 1024-sample block but past the first 512-sample call, and the
    // same buffer is passed to both calls.
    const auto midi = midiOf ({ { Rig::noteOn (60), 700 } });

    juce::AudioBuffer<float> out (2, 1024);
    out.clear();
    rig->setHostPosition (0.0, 120.0, false);
    rig->renderBlock (out, 0, 512, midi);
    // The first call covers samples 0 to 511, so the note at 700 has not acted yet.
    EXPECT_FALSE (rig->isSlotRunning (0));
    rig->renderBlock (out, 512, 512, midi);
    EXPECT_TRUE (rig->isSlotRunning (0));
    EXPECT_EQ (hitSamples (rig, 0), std::vector<juce::int64> { 700 });
    EXPECT_EQ (out.getSample (0, 699), 0.0f);
    // Nothing sounds before sample 700, and the hit begins on it.
    EXPECT_NE (out.getSample (0, 700), 0.0f);
}

TEST (ShakerSynth, MidiBeyondTheCallWaitsOrActsAtTheBlockEnd)
{
    for (bool last : { false, true })
    {
        SCOPED_TRACE (last ? "last call of the block" : "more calls to come");
        Rig rig (rate);
        rig.setPattern (0, 4, 0, { 0.0 });
        const auto midi = midiOf ({ { Rig::noteOn (60), 2000 } });

        std::vector<float> l (512), r (512);
        rig->setHostPosition (0.0, 120.0, false);
        // Raw-pointer form with no send buffers. The note-on at 2000 lies beyond this 512-sample
        // call, and the last argument says whether more calls of the same block follow.
        rig->renderBlock (l.data(), r.data(), nullptr, nullptr, 0, 512, midi, last);
        EXPECT_EQ (rig->isSlotRunning (0), last);

        rig.block (512);
        // Acting at the block end puts the hit at sample 512, the first sample of the next block.
        // The next block brings no MIDI, so a waiting event never acts and no hit is recorded.
        EXPECT_EQ (hitSamples (rig, 0), last ? std::vector<juce::int64> { 512 } : std::vector<juce::int64> {});
    }
}

TEST (ShakerSynth, DryAndSendsAreAddedAtTheirSamples)
{
    Rig rig (rate);
    rig.setPattern (0, 4, 0, { 0.0 });
    rig.sampler (0).noteReverbSend[0] = 0.5f;
    rig->setSlotParameters (0, 0.0f, 0.05f, 0.5f, 1.0f, 0.5f);

    juce::AudioBuffer<float> out (2, 1024);
    std::vector<float> sendL (1024, 0.125f), sendR (1024, 0.125f);
    // Outputs and sends both start at non-zero levels, so a write instead of an add would show.
    for (int c = 0; c < 2; ++c)
        juce::FloatVectorOperations::fill (out.getWritePointer (c), 0.25f, 1024);

    rig->setHostPosition (0.0, 120.0, false);
    // The first call covers 0 to 299 with no MIDI. The second covers 300 to 1023 and gets a note
    // at block offset 400, which is 100 samples into the call.
    rig->renderBlock (out, 0, 300, {}, sendL.data(), sendR.data());
    rig->renderBlock (out, 300, 724, midiOf ({ { Rig::noteOn (60), 400 } }), sendL.data(), sendR.data());

    // Everything before the note keeps its starting value: nothing was added there.
    for (int i = 0; i < 400; ++i)
    {
        ASSERT_EQ (out.getSample (0, i), 0.25f) << i;
        ASSERT_EQ (sendL[(size_t) i], 0.125f) << i;
    }
    EXPECT_NE (out.getSample (0, 400), 0.25f);
    EXPECT_NE (out.getSample (1, 400), 0.25f);
    EXPECT_NE (sendL[400], 0.125f);
    EXPECT_NE (sendR[400], 0.125f);

    // The send added is the slot's own filtered and faded send of that sample (the last stretch
    // of the call began at the note).
    EXPECT_NEAR (sendL[440] - 0.125f, rig.sampler (0).getSendLeft()[440 - 400], 1.0e-7);
}

TEST (ShakerSynth, TheFrameworkRenderPathPlaysOnTimeToo)
{
    Rig rig (rate);
    // Events half a sample past beats 0 and 1.
    rig.setPattern (0, 4, 0, { 0.0 + half, 1.0 + half });
    juce::AudioBuffer<float> out (2, 512);

    for (int b = 0; b < 60; ++b)
    {
        out.clear();
        rig->setHostPosition (0.0, 120.0, false);
        // The juce::Synthesiser entry point. 60 blocks of 512 samples make 30720, enough for beats
        // 0 and 1 only, so two hits 24000 apart from sample 37.
        rig->renderNextBlock (out, b == 0 ? midiOf ({ { Rig::noteOn (60), 37 } }) : juce::MidiBuffer(), 0, 512);
    }

    EXPECT_EQ (hitSamples (rig, 0), (std::vector<juce::int64> { 37, 24037 }));
}

//==============================================================================
TEST (ShakerSynth, EverySlotReadsTheSoundSetItIsGivenAndKeepsItAlive)
{
    // A sounds folder with the tambourine alone: the set registers its layers for the tambourine's
    // note, and every slot sampler reads that one table.
    TempFolder temp;
    const auto sounds = temp.dir.getChildFile ("appdata").getChildFile ("sounds");
    ASSERT_TRUE (sounds.createDirectory());
    ASSERT_TRUE (archive_fixtures::makeInstrumentBuilder (instrumentArchives[3]).writeTo (sounds.getChildFile ("Tambourine.qga")));

    auto set = std::make_shared<const InstrumentSoundSet> (temp.dir);
    // Index 3 of the load result is the tambourine's archive, the only one written.
    ASSERT_TRUE (set->getLoadResult().loaded[3]);

    auto synth = std::make_unique<ShakerSynth>();
    for (auto& s : synth->slotSamplers)
        EXPECT_EQ (s.getRegistry(), nullptr);   // nothing to play before a set is given

    synth->useSoundSet (set);
    for (auto& s : synth->slotSamplers)
    {
        ASSERT_EQ (s.getRegistry(), &set->getRegistry());
        // Note 4 with velocity 127 selects 38 samples, and velocities 126 and 15 select 34, the
        // tambourine's counts in TheInstalledSoundsPlay. Note 3 has none, since no other archive
        // was written.
        EXPECT_EQ (s.getRegistry()->getCount (4, 127), 38);
        EXPECT_EQ (s.getRegistry()->getCount (4, 126), 34);
        EXPECT_EQ (s.getRegistry()->getCount (4, 15), 34);
        EXPECT_EQ (s.getRegistry()->getCount (3, 100), 0);
    }

    // The synthesiser keeps the set alive for as long as it plays from it.
    std::weak_ptr<const InstrumentSoundSet> watch = set;
    set.reset();
    // The local pointer is gone, but the synthesiser still holds the set.
    EXPECT_FALSE (watch.expired());

    synth->useSoundSet (nullptr);
    // Withdrawing the set drops the synthesiser's last reference, and with no registry a sampler
    // chooses no variation.
    EXPECT_TRUE (watch.expired());
    for (auto& s : synth->slotSamplers)
    {
        EXPECT_EQ (s.getRegistry(), nullptr);
        EXPECT_EQ (s.chooseVariation (4, 100), nullptr);
    }
}

TEST (ShakerSynth, TheInstrumentsNotesChooseTheirVariationsInSequenceInEverySlot)
{
    auto synth = std::make_unique<ShakerSynth>();
    synth->setSequentialVariationChoice();
    for (auto& s : synth->slotSamplers)
    {
        // Notes 1 to 8 choose in sequence; note 9 keeps another mode.
        for (int note = 1; note <= 8; ++note)
            EXPECT_EQ (s.getNoteState (note).choiceMode, ZQSampler::choiceSequence);
        EXPECT_NE (s.getNoteState (9).choiceMode, ZQSampler::choiceSequence);
    }
}

TEST (ShakerSynth, AStartAlignsTheVariationSequenceWithTheEventsBeforeIt)
{
    // Two variations in sequence: a slot that starts after k events continues the alternation as
    // if it had played them.
    for (int k : { 0, 1, 2, 3 })
    {
        SCOPED_TRACE (testing::Message() << "events before the start: " << k);
        // Two samples, A and B, so the sequence alternates between them.
        Rig rig (rate, { { "A", flat (64), 0 }, { "B", flat (64, 8000), 0 } });
        rig.setPattern (0, 4, 2, { 0.5, 1.5, 2.5, 3.5 });
        // Resets the sequence, so event n plays variation n % 2 when the pattern plays from beat
        // 0.
        rig.sampler (0).getNoteState (1).sequenceCounter = 0;

        // Events lie at 0.5, 1.5, 2.5 and 3.5, so a start on beat k skips exactly k of them. For k
        // = 3 the first hit is the event at 3.5, and it must get variation 3 % 2 = 1, that is B.
        double ppq = (double) k;   // the start at beat k lies after k events
        rig.block (512, midiOf ({ { Rig::noteOn (60), 0 } }), ppq, 120.0, true);
        // At 120 bpm and 48000 Hz a 512-sample block advances 512 / 24000 beats.
        ppq += 512.0 / 24000.0;
        // Renders until the first hit, however many blocks the first event needs.
        while (rig.recorder.hits.empty())
        {
            rig.block (512, {}, ppq, 120.0, true);
            ppq += 512.0 / 24000.0;
        }

        const auto* first = rig.recorder.hits.front().variation;
        const auto* expected = rig.registry.getSamples (1, 100)[k % 2];
        EXPECT_EQ (first, expected);
    }
}

TEST (ShakerSynth, AStartARoundingErrorPastAnEventPlaysItWithTheVariationOfAStartOnIt)
{
    // The first window plays the events down to the selection tolerance before the start, so a
    // start computed a rounding error past an event (a host position worked out from its sample
    // time) plays that event first, with the variation a start exactly on it gives.
    struct Case
    {
        const char* what;
        double start;
        int firstEvent, firstVariation;
    };
    // A start within the selection tolerance past an event plays that event, with the variation a
    // start on it would give. At twice the tolerance past beat 1, events 0 and 1 count as before
    // the start, so the first hit is event 2 with variation 2 % 2 = 0.
    const Case cases[] = {
        { "on beat 0", 0.0, 0, 0 },
        { "2^-59 past beat 0", std::ldexp (1.0, -59), 0, 0 },
        { "half the tolerance past beat 0", 0.5 * ZQSequencer::selectionTolerance, 0, 0 },
        { "on beat 1", 1.0, 1, 1 },
        { "a rounding error past beat 1", std::nextafter (1.0, 2.0), 1, 1 },
        { "twice the tolerance past beat 1", 1.0 + 2.0 * ZQSequencer::selectionTolerance, 2, 0 },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        Rig rig (rate, { { "A", flat (64), 0 }, { "B", flat (64, 8000), 0 } });
        rig.setPattern (0, 4, 2, { 0.0, 1.0, 2.0, 3.0 });
        rig.sampler (0).getNoteState (1).sequenceCounter = 0;

        double ppq = c.start;
        rig.block (512, midiOf ({ { Rig::noteOn (60), 0 } }), ppq, 120.0, true);
        // 200 more blocks advance about 4.27 beats, enough for the four events.
        for (int block = 0; block < 200; ++block)
        {
            ppq += 512.0 / 24000.0;
            rig.block (512, {}, ppq, 120.0, true);
        }

        const auto hits = rig.recorder.forSlot (0);
        ASSERT_GE (hits.size(), 4u);
        EXPECT_EQ (Rig::eventOf (hits[0]), c.firstEvent);
        const auto* const* samples = rig.registry.getSamples (1, 100);
        for (size_t i = 0; i < 4; ++i)
            EXPECT_EQ (hits[i].variation, samples[(size_t) (c.firstVariation + (int) i) % 2]) << "hit " << i;
    }
}

TEST (ShakerSynth, TheInstalledSoundsPlay)
{
    // An unset variable gives an empty path, which fails the data requirement below.
    const auto shared = juce::File (juce::SystemStats::getEnvironmentVariable ("TIZZO_SHARED_DATA_DIR", {}));
    TIZZO_REQUIRE_GENERATED_DATA (shared.getFullPathName().isNotEmpty()
                                      && shared.getChildFile ("appdata/sounds/Seeds.qga").existsAsFile(),
                                  "the generated sound set")

    const auto set = std::make_shared<const InstrumentSoundSet> (shared);
    ASSERT_TRUE (set->getLoadResult().allLoaded());

    // Every variation of every instrument registered for the instrument's note: the plain layers
    // answer velocity 1, the DX layer (where there is one) velocity 127.
    const int variations[] = { 32, 34, 34, 34, 34, 34, 34, 21 };
    const int dxCount[] = { 0, 0, 37, 38, 0, 33, 0, 0 };
    const char* names[] = { "Egg", "Shaker", "Caxixi", "Tambourine", "OneShot", "GhungRoos", "Calabash", "Seeds" };
    size_t total = 0;
    for (int i = 0; i < ZQ_NUM_INSTRUMENTS; ++i)
    {
        const int note = instrumentMidiNotes[i];
        EXPECT_EQ (set->getRegistry().getCount (note, 1), variations[i]) << names[i];
        EXPECT_EQ (set->getRegistry().getCount (note, 127), dxCount[i] > 0 ? dxCount[i] : variations[i]) << names[i];
        // Expected registry size, summed per instrument from the two tables: Egg adds 32 * 8 + 0 =
        // 256, and Caxixi adds 34 * 8 + 37 = 309.
        total += (size_t) (variations[i] * 8 + dxCount[i]);
    }
    EXPECT_EQ (set->getRegistry().getNumSamples(), total);

    auto synth = std::make_unique<ShakerSynth>();
    synth->useSoundSet (set);
    synth->setSequentialVariationChoice();
    synth->registerSoundAndVoices();
    synth->prepare (44100.0);

    // Every slot plays a different instrument's four hits per beat.
    for (int s = 0; s < 8; ++s)
    {
        auto& q = synth->slotSequencers[(size_t) s];
        // Slot s plays instrument s with note s + 1, and velocity grows by beat: 5, 35, 65, 95.
        q.viewState.instrument.store (s);
        for (int b = 0; b < 4; ++b)
            for (float t : { 0.0f, 0.25f, 0.5f, 0.75f })
            {
                ZQSequencer::EventData d;
                d.note = s + 1;
                d.velocity = 5.0f + 30.0f * (float) b;
                d.duration = 0.2f;
                d.gain = 0.75f;
                q.insertEvent (b, d, t);
            }
    }

    HitRecorder recorder;
    synth->setHitListener (&recorder);
    juce::AudioBuffer<float> out (2, 512);
    juce::MidiBuffer on;
    // Notes 60 to 67 start slots 0 to 7, one each, all at sample 0.
    for (int s = 0; s < 8; ++s)
        on.addEvent (Rig::noteOn (60 + s), 0);

    float loudest = 0.0f;
    // 200 blocks of 512 samples at 44100 Hz are about 2.3 s, and every sample of both channels
    // must be finite.
    for (int b = 0; b < 200; ++b)
    {
        out.clear();
        synth->setHostPosition (0.0, 120.0, false);
        synth->renderBlock (out, 0, 512, b == 0 ? on : juce::MidiBuffer());
        loudest = std::max (loudest, out.getMagnitude (0, 512));
        for (int c = 0; c < 2; ++c)
            for (int i = 0; i < 512; ++i)
                ASSERT_TRUE (std::isfinite (out.getSample (c, i)));
    }
    synth->setHitListener (nullptr);

    EXPECT_GT (loudest, 0.01f);
    std::set<int> slotsHeard;
    for (const auto& h : recorder.hits)
    {
        EXPECT_NE (h.variation, nullptr);
        slotsHeard.insert (h.slot);
    }
    // Every hit came with a variation, and all eight slots produced hits.
    EXPECT_EQ (slotsHeard.size(), 8u);
}

TEST (ShakerSynth, OutputDoesNotDependOnHowTheHostCutsItsBlocks)
{
    // Three variations with different levels and onsets in sequence, slots that end inside long
    // blocks and start again: which variation a hit gets and where it sounds must come out the
    // same however the blocks are cut, also when a slot ends with hits already scheduled.
    const std::vector<SampleDef> samples {
        { "A", flat (3000, 16000), 10 }, { "B", flat (3000, 8000), 700 }, { "C", flat (3000, 4000), 1500 } };
    // Five seconds at 48000 Hz.
    constexpr int total = 240000;

    // Renders the same five seconds cut into blocks of sizes(position). Left and right are
    // interleaved into one vector so two renders compare sample by sample.
    auto render = [&] (const std::function<int (int)>& sizes, bool playing)
    {
        Rig rig (rate, samples);
        for (int s = 0; s < 4; ++s)
        {
            // Four slots with differing pattern settings and slot parameters, all on the same
            // eight event positions.
            rig.setPattern (s, 3 + s, s % 3, { 0.0, 0.3, 0.5, 1.25, 1.5, 1.7, 2.0, 2.75 });
            rig->setSlotParameters (s, 0.01f, 0.02f * (float) s, 0.5f, 1.0f, 0.25f * (float) s);
        }

        juce::MidiBuffer all;
        // Note-ons 60 to 63 start slots 0 to 3 a thousand samples apart, from sample 17.
        for (int s = 0; s < 4; ++s)
            all.addEvent (Rig::noteOn (60 + s), 1000 * s + 17);
        all.addEvent (Rig::noteOff (60), 50011);
        all.addEvent (Rig::noteOn (60), 61003);
        all.addEvent (Rig::noteOff (61), 70001);
        all.addEvent (Rig::noteOn (73), 70500);      // slot 1 again, before its fade-out ends
        all.addEvent (Rig::noteOff (62), 100007);
        all.addEvent (Rig::noteOn (62), 133333);
        all.addEvent (Rig::noteOff (63), 150000);

        std::vector<float> out ((size_t) total * 2);
        // 40000 samples hold the largest cut, 32768.
        juce::AudioBuffer<float> buffer (2, 40000);
        double ppq = 1.75;
        int position = 0;
        while (position < total)
        {
            const int n = std::min (sizes (position), total - position);
            juce::MidiBuffer midi;
            // MIDI is kept in absolute samples and passed to a block only if it falls inside it,
            // shifted to the block's start.
            for (const auto meta : all)
                if (meta.samplePosition >= position && meta.samplePosition < position + n)
                    midi.addEvent (meta.getMessage(), meta.samplePosition - position);

            buffer.clear();
            rig->setHostPosition (ppq, 117.3, playing);
            rig->renderBlock (buffer, 0, n, midi);
            for (int i = 0; i < n; ++i)
            {
                out[(size_t) (position + i) * 2] = buffer.getSample (0, i);
                out[(size_t) (position + i) * 2 + 1] = buffer.getSample (1, i);
            }
            if (playing)
                ppq += n * 117.3 / 60.0 / rate;
            position += n;
        }
        return out;
    };

    std::mt19937 random (99);
    // Sizes taken in turn, from a single sample up to 32768.
    const int cycle[] = { 32768, 16001, 1, 16000, 7, 333 };
    int k = 0;
    // The generator and k are shared by the renders, so each render draws new sizes; the
    // 512-sample reference uses neither.
    const std::vector<std::pair<const char*, std::function<int (int)>>> cuts {
        { "random up to 2048", [&] (int) { return std::uniform_int_distribution<int> (1, 2048) (random); } },
        { "huge and odd", [&] (int) { return cycle[(size_t) (k++ % 6)]; } },
        { "single samples for a while", [&] (int p) { return p < 60000 ? 1 + p % 3 : 4096; } },
    };

    for (bool playing : { false, true })
    {
        // Blocks of 512 serve as the reference; every other cutting must match it within a
        // millionth of its peak.
        const auto reference = render ([] (int) { return 512; }, playing);
        float peak = 0.0f;
        for (float v : reference)
            peak = std::max (peak, std::abs (v));
        ASSERT_GT (peak, 1.0e-4f);   // (the fixture's hits are quiet: their gains number them)

        for (const auto& c : cuts)
        {
            const auto out = render (c.second, playing);
            float worst = 0.0f;
            for (size_t i = 0; i < out.size(); ++i)
                worst = std::max (worst, std::abs (out[i] - reference[i]));
            EXPECT_LE (worst, 1.0e-6f * peak) << c.first << (playing ? ", host playing" : ", host stopped");
        }
    }
}

// Two slots playing the same pattern with the same humanize, started together, humanize
// independently: each draws from its own place in the generator's sequence. Slot 0 keeps the
// sequence from the published seeds.
TEST (ShakerSynth, SlotsStartedTogetherHumanizeIndependently)
{
    Rig rig (rate);
    const std::vector<double> positions { 0.0, 0.25, 0.5, 0.75, 1.0, 1.25, 1.5, 1.75 };
    for (int s : { 0, 1 })
    {
        // Both slots get identical patterns, full humanize and identical parameters, so only their
        // generators can make them differ.
        rig.setPattern (s, 2, 0, positions);
        rig.sequencer (s).slotHumanize.store (1.0f);
        rig->setSlotParameters (s, 0.0f, 0.0f, 0.5f, 1.0f, 0.5f);
    }

    // Notes 60 and 61 start slots 0 and 1 at the same sample.
    rig.block (16, midiOf ({ { Rig::noteOn (60), 0 }, { Rig::noteOn (61), 0 } }));
    rig.run (48000);

    const auto first = rig.recorder.forSlot (0);
    const auto second = rig.recorder.forSlot (1);
    ASSERT_GE (first.size(), positions.size());
    ASSERT_EQ (first.size(), second.size());

    int differ = 0;
    for (size_t i = 0; i < first.size(); ++i)
        if (first[i].velocity != second[i].velocity || first[i].duration != second[i].duration)
            ++differ;
    // More than half of the hit pairs must differ in velocity or duration.
    EXPECT_GT (differ, (int) first.size() / 2);
}

// Slot s starts the generator s x 2^24 steps along the sequence from the published seeds.
TEST (ShakerSynth, EachSlotStartsItsGeneratorFurtherAlongTheOneSequence)
{
    ShakerSynth synth;
    // A default-constructed state holds the published seeds.
    const ZQUtilitiesFastRandomState published;
    const auto& slot0 = synth.slotSequencers[0].humanizeRandom;
    EXPECT_TRUE (slot0.x == published.x && slot0.y == published.y && slot0.z == published.z && slot0.w == published.w);

    ZQUtilitiesFastRandomState walked;
    for (int s = 1; s <= 2; ++s)
    {
        // walked is never reset, so after the pass for slot s it is s x 2^24 steps along.
        for (uint32_t i = 0; i < (1u << 24); ++i)
            ZQUtilitiesFastRandomf (walked);
        const auto& state = synth.slotSequencers[(size_t) s].humanizeRandom;
        EXPECT_TRUE (state.x == walked.x && state.y == walked.y && state.z == walked.z && state.w == walked.w) << "slot " << s;
    }

    // Every pair of slots must have a different w word.
    for (int a = 0; a < ShakerSynth::numSlots; ++a)
        for (int b = a + 1; b < ShakerSynth::numSlots; ++b)
            EXPECT_NE (synth.slotSequencers[(size_t) a].humanizeRandom.w, synth.slotSequencers[(size_t) b].humanizeRandom.w)
                << "slots " << a << " and " << b;
}
