// The processor's block render: which MIDI reaches the slots, the slot hand-over, the output stage
// (gain, levels, high shelf, room) against computations made here, odd block sizes and channel
// counts, independence from block sizes and MIDI splits, room switching and low host rates.
#include "ProcessorFixtures.h"

#include "ShakerVoice.h"
#include "ZQReverb.h"
#include "support/TestProcessor.h"

#include <cmath>
#include <random>

using namespace proctest;

namespace
{
    // Every test here prepares at this rate unless it sets its own. The expected advance of the
    // host position in HostPositionWithAndWithoutPlayHead divides by it.
    constexpr double testRate = 48000.0;

    // Reads the slot sequencer's atomic flag, and any nonzero value counts as playing. The tests
    // call it only after processBlock has returned.
    bool slotPlaying (TizzoAudioProcessor& p, int slot)
    {
        return p.synth.slotSequencers[(size_t) slot].isPlaying.load() != 0;
    }

    // Gives render a block size that ignores the start sample, so every block has the same length
    // apart from a shorter last one.
    std::function<int (int)> blocksOf (int size) { return [size] (int) { return size; }; }

    // Humanize draws from one generator shared by every slot of every instance, so two renders only
    // agree without it.
    void withoutHumanize (TizzoAudioProcessor& p)
    {
        // Called before prepare and before any note, so no hit of the render ever draws from the
        // shared generator.
        for (int s = 0; s < ZQ_NUM_SLOTS; ++s)
            setSlotParam (p, s, ZQSlotParamHumanize, 0.0f);
    }

    // The output stage's laws, as the parameters define them.
    float squareLaw (float v) { return 2.0f * v * v; }

    // The high shelf at 9500 Hz, Q 0.7, designed and run in double precision (transposed direct
    // form II, whose state is what carries over when the coefficients change).
    struct ReferenceShelf
    {
        // These defaults (b0 = 1, the rest 0) pass the input unchanged until design is called.
        double b0 = 1, b1 = 0, b2 = 0, a1 = 0, a2 = 0;
        // The two delay states of the transposed direct form II. design leaves them alone, so
        // redesigning between samples keeps the filter's memory, as the ramp test needs.
        double s1 = 0, s2 = 0;

        // Builds a high-shelf biquad whose gain well above 9500 Hz is A² (the gain factor) and
        // whose gain near 0 Hz is 1. With A = 1 it gives b0 = 1, b1 = a1 and b2 = a2, which is an
        // identity filter.
        void design (double rate, float h)
        {
            // The factor 2h + 0.01 is rounded through float so the reference starts from the same
            // float value. For example, h = 0.5 gives 1.01 and h = 2 (Hi Shelf 1.0) gives 4.01.
            const double gainFactor = (double) (float) (2.0 * (double) h + 0.01);
            const double A = std::sqrt (gainFactor);
            // The normalised angular frequency. At 48 kHz, 2π·9500/48000 ≈ 1.2435 rad.
            const double w = 2.0 * juce::MathConstants<double>::pi * 9500.0 / rate;
            const double cw = std::cos (w);
            // Q is taken as the float 0.7f widened to double, not as the double 0.7.
            const double beta = std::sin (w) * std::sqrt (A) / (double) 0.7f;
            // Every coefficient below is divided by a0, so process works with a0 = 1.
            const double a0 = (A + 1) - (A - 1) * cw + beta;
            b0 = A * ((A + 1) + (A - 1) * cw + beta) / a0;
            b1 = -2.0 * A * ((A - 1) + (A + 1) * cw) / a0;
            b2 = A * ((A + 1) + (A - 1) * cw - beta) / a0;
            a1 = 2.0 * ((A - 1) - (A + 1) * cw) / a0;
            a2 = ((A + 1) - (A - 1) * cw - beta) / a0;
        }

        // Runs one sample. The output uses the state left by the previous sample, and the state is
        // then updated for the next one.
        double process (double x)
        {
            // y depends only on the current input and s1, so the first sample after a reset is
            // b0·x.
            const double y = b0 * x + s1;
            // s1 is updated from the new output, so the feedback acts through a1 and a2 with the
            // coefficients in force at this sample.
            s1 = b1 * x - a1 * y + s2;
            s2 = b2 * x - a2 * y;
            return y;
        }
    };

    // The float Hi Shelf value whose shelf is exactly flat (gain factor 1.0f): the reference render
    // then hands out the dry sum times the output gain, untouched.
    float flatHiShelfValue()
    {
        // Solving 2·(2v²) + 0.01 = 1 gives v² = 0.2475, so v ≈ 0.4975. Float rounding can miss
        // 1.0f exactly, so the loop then steps from there.
        float v = std::sqrt (0.2475f);
        for (int i = 0; i < 100000; ++i)
        {
            // h follows the square law, which for v ≈ 0.4975 gives about 0.495.
            const float h = squareLaw (v);
            // Rounded the same way ReferenceShelf::design rounds it, so a factor of 1.0f here
            // means design builds the identity filter.
            const auto factor = (float) (2.0 * (double) h + 0.01);
            if (factor == 1.0f)
                return v;
            // Moves v by one float step: upwards while the factor is below 1, downwards while it
            // is above. The factor grows with v for v ≥ 0.
            v = std::nextafter (v, factor < 1.0f ? 1.0f : 0.0f);
        }
        // The last v is still returned, so the calling test runs on with a shelf close to flat and
        // reports this failure.
        ADD_FAILURE() << "no flat shelf value";
        return v;
    }

    // Output-stage settings for renderWith. With the defaults, G = 2·0.7072² ≈ 1.0003 and the
    // shelf factor is 1.01. The room and reverb levels of 0 keep their shares out of the output.
    struct OutputSettings
    {
        float hiShelf = 0.5f;
        float volume = 0.7072f;
        float roomLevel = 0.0f;
        float reverbLevel = 0.0f;
        // An index into ROOM_IMPULSE_RESPONSES. It is assigned to roomType directly, not through a
        // parameter.
        int room = 0;
    };

    // A processor with the given output stage playing every slot from sample 0.
    juce::AudioBuffer<float> renderWith (const OutputSettings& o, int total, int block,
                                         std::unique_ptr<TizzoAudioProcessor>* keep = nullptr)
    {
        auto p = std::make_unique<TestSupport::Processor>();
        // Must come before the render, so two renders with the same settings play the same hits.
        withoutHumanize (*p);
        setParam (*p, ZQParamHiShelf, o.hiShelf);
        setParam (*p, ZQParamOutputVolume, o.volume);
        setParam (*p, ZQParamRoomLevel, o.roomLevel);
        setParam (*p, ZQParamReverbLevel, o.reverbLevel);
        // Set before prepare. prepare then waits until the responses of all rooms are loaded.
        p->roomType = o.room;
        prepare (*p, testRate, block);

        TestPlayHead head;
        // Every slot gets a note-on at sample 0 in equal blocks, under a transport starting at ppq
        // 0 and 120 bpm that advances with the audio.
        auto out = render (*p, &head, total, [block] (int) { return block; }, allNotesOn());
        // Lets a caller read the processor after the render, such as its meters, reverb type or
        // parameters.
        if (keep != nullptr)
            *keep = std::move (p);
        return out;
    }
}

//==============================================================================
TEST (ProcessorRender, OnlyNoteOnAndNoteOffReachTheSlots)
{
    TestSupport::Processor p;
    prepare (p, testRate, 512);

    struct Case { const char* what; juce::MidiMessage message; };
    // None of these may start a slot. The second is a controller change on channel 1 whose first
    // data byte, 64, sits where a note number would.
    const Case neverStart[] = {
        { "control change", juce::MidiMessage::controllerEvent (1, 60, 100) },
        { "control change carrying a note number", juce::MidiMessage (0xb0, 64, 127) },
        { "pitch bend", juce::MidiMessage::pitchWheel (1, 12000) },
        { "program change", juce::MidiMessage::programChange (1, 5) },
        { "polyphonic aftertouch", juce::MidiMessage::aftertouchChange (1, 60, 100) },
        { "channel pressure", juce::MidiMessage::channelPressureChange (1, 100) },
        { "all notes off", juce::MidiMessage::allNotesOff (1) },
        { "song position", juce::MidiMessage::songPositionPointer (60) },
    };

    for (const auto& c : neverStart)
    {
        juce::AudioBuffer<float> buffer (2, 512);
        juce::MidiBuffer midi;
        // The events sit at the first sample, in the middle and at the last sample of the
        // 512-sample block.
        for (int pos : { 0, 100, 511 })
            midi.addEvent (c.message, pos);
        // Counted before processing, to show processBlock neither removes nor adds events in the
        // host's buffer.
        const auto before = midi.getNumEvents();

        p.processBlock (buffer, midi);

        EXPECT_EQ (midi.getNumEvents(), before) << c.what << ": the host's buffer is left alone";
        // The same processor is used for every case, so a slot wrongly started by an earlier
        // message would also fail the later cases.
        for (int s = 0; s < ZQ_NUM_SLOTS; ++s)
            EXPECT_FALSE (slotPlaying (p, s)) << c.what << " started slot " << s;
    }

    // Note-on and note-off on every channel; a note-on of velocity 0 is a note-off.
    for (int channel = 1; channel <= 16; ++channel)
    {
        // The test expects the slot to follow the note, in any octave and on any channel. Channel
        // 3 gives slot 2 and note 48 + 2 + 0 = 50, and channel 2 gives slot 1 and note 73.
        const int slot = (channel - 1) % ZQ_NUM_SLOTS;
        const int note = 48 + slot + 12 * (channel % 3);

        juce::AudioBuffer<float> buffer (2, 512);
        juce::MidiBuffer midi;
        midi.addEvent (juce::MidiMessage::noteOn (channel, note, (juce::uint8) 90), 17);
        p.processBlock (buffer, midi);
        EXPECT_TRUE (slotPlaying (p, slot)) << "note-on, channel " << channel;

        midi.clear();
        // Even channels stop their slot with a true note-off, and odd ones with a note-on of
        // velocity 0.
        if (channel % 2 == 0)
            midi.addEvent (juce::MidiMessage::noteOff (channel, note, (juce::uint8) 64), 3);
        else
            midi.addEvent (juce::MidiMessage::noteOn (channel, note, (juce::uint8) 0), 3);
        // The output audio is not checked here. Only the slot's playing flag matters.
        p.processBlock (buffer, midi);
        EXPECT_FALSE (slotPlaying (p, slot)) << (channel % 2 == 0 ? "note-off" : "note-on velocity 0")
                                             << ", channel " << channel;
    }
}

TEST (ProcessorRender, MidiOutsideTheBlockStillCounts)
{
    TestSupport::Processor p;
    prepare (p, testRate, 256);

    juce::AudioBuffer<float> buffer (2, 256);
    juce::MidiBuffer midi;
    // Sample −5 lies before the block and 256 is one past its last sample, yet both note-ons must
    // still start their slots.
    midi.addEvent (juce::MidiMessage::noteOn (1, 60, (juce::uint8) 100), -5);
    midi.addEvent (juce::MidiMessage::noteOn (1, 61, (juce::uint8) 100), 256);
    p.processBlock (buffer, midi);
    EXPECT_TRUE (slotPlaying (p, 0));
    EXPECT_TRUE (slotPlaying (p, 1));

    midi.clear();
    // The note-off lies far beyond the 256-sample block and must still stop slot 1.
    midi.addEvent (juce::MidiMessage::noteOff (1, 61), 100000);
    p.processBlock (buffer, midi);
    EXPECT_FALSE (slotPlaying (p, 1)) << "a late note-off must not leave the slot playing";
}

// However crowded a block is, its note-offs stop their slots: 4988 note-ons first, then the twelve
// note-offs, all in one block.
TEST (ProcessorRender, NoteOffsAtTheEndOfACrowdedBlockStopTheirSlots)
{
    TestSupport::Processor p;
    prepare (p, testRate, 512);

    juce::AudioBuffer<float> buffer (2, 512);
    juce::MidiBuffer midi;
    // The first block starts every slot, so that the crowded block has something to stop.
    for (int s = 0; s < ZQ_NUM_SLOTS; ++s)
        midi.addEvent (juce::MidiMessage::noteOn (1, 60 + s, (juce::uint8) 100), 0);
    p.processBlock (buffer, midi);

    midi.clear();
    // 4988 note-ons cycle through notes 60 to 71 and through sample offsets 0 to 399 (k % 400).
    constexpr int numNoteOns = 5000 - ZQ_NUM_SLOTS;
    for (int k = 0; k < numNoteOns; ++k)
        midi.addEvent (juce::MidiMessage::noteOn (1, 60 + k % ZQ_NUM_SLOTS, (juce::uint8) 90), k % 400);
    // The note-offs sit at samples 450 to 461, after every note-on of the block, so each slot's
    // last event is its note-off.
    for (int s = 0; s < ZQ_NUM_SLOTS; ++s)
        midi.addEvent (juce::MidiMessage::noteOff (1, 60 + s), 450 + s);
    // Checks that the buffer really holds all 5000 events before it is processed.
    ASSERT_EQ (midi.getNumEvents(), 5000);

    p.processBlock (buffer, midi);
    EXPECT_EQ (midi.getNumEvents(), 5000) << "the host's buffer is left alone";
    for (int s = 0; s < ZQ_NUM_SLOTS; ++s)
        EXPECT_FALSE (slotPlaying (p, s)) << "slot " << s;
}

TEST (ProcessorRender, PanLaw)
{
    TestSupport::Processor p;
    prepare (p, testRate, 64);

    struct Case { float pan, left, right; };
    // The law the test expects: left = min(1, 2·(1 − pan)) and right = min(1, 2·pan). Pan 0.25
    // gives left 1 (capped from 1.5) and right 0.5, and the centre gives 1 on both sides.
    const Case cases[] = { { 0.0f, 1.0f, 0.0f }, { 0.25f, 1.0f, 0.5f }, { 0.5f, 1.0f, 1.0f }, { 0.75f, 0.5f, 1.0f }, { 1.0f, 0.0f, 1.0f } };

    // Slot s takes case s % 5, so with twelve slots every case is checked at least twice.
    for (int s = 0; s < ZQ_NUM_SLOTS; ++s)
        setSlotParam (p, s, ZQSlotParamPan, cases[(size_t) s % std::size (cases)].pan);

    juce::AudioBuffer<float> buffer (2, 64);
    juce::MidiBuffer midi;
    // One block with no MIDI must be enough for the pan values to reach the samplers. The first
    // entry of notePanGains is then read.
    p.processBlock (buffer, midi);

    for (int s = 0; s < ZQ_NUM_SLOTS; ++s)
    {
        const auto& c = cases[(size_t) s % std::size (cases)];
        const auto gains = p.synth.slotSamplers[(size_t) s].notePanGains[0];
        EXPECT_FLOAT_EQ (gains.left, c.left) << "pan " << c.pan;
        EXPECT_FLOAT_EQ (gains.right, c.right) << "pan " << c.pan;
    }
}

TEST (ProcessorRender, SlotValuesReachTheEngineEachBlock)
{
    // However a value is set: as the window and the plug-in wrappers set it, as a bare setValue
    // (what a restore does before it announces), or by restoring a saved state.
    auto v = [] (int s, int k) { return (float) ((s * 11 + k) % 17) / 16.0f; };
    // notifying = true goes through setValueNotifyingHost. Otherwise the base parameter class's
    // bare setValue is used, which announces nothing.
    const auto setAll = [&] (TizzoAudioProcessor& target, bool notifying)
    {
        for (int s = 0; s < ZQ_NUM_SLOTS; ++s)
            for (int k = 0; k < ZQ_NUM_SLOT_PARAMS; ++k)
            {
                auto& parameter = param (target, zqSlotParamIndex (s, k));
                if (notifying)
                    parameter.setValueNotifyingHost (v (s, k));
                else
                    static_cast<juce::AudioProcessorParameter&> (parameter).setValue (v (s, k));
            }
    };

    // Each route runs on a fresh processor, and SCOPED_TRACE names the route in any failure.
    for (const char* route : { "notifying", "setValue", "restore" })
    {
        SCOPED_TRACE (route);
        TestSupport::Processor p;
        prepare (p, testRate, 64);

        juce::AudioBuffer<float> buffer (2, 64);
        juce::MidiBuffer midi;
        // One block is processed before the values change, so the engine is already running and
        // must pick the new values up on a later block.
        p.processBlock (buffer, midi);

        if (juce::String (route) == "restore")
        {
            // The restore route sets a second processor with notifications, saves its state and
            // loads that state into p.
            TestSupport::Processor saved;
            setAll (saved, true);
            juce::MemoryBlock state;
            saved.getStateInformation (state);
            p.setStateInformation (state.getData(), (int) state.getSize());
        }
        else
        {
            setAll (p, juce::String (route) == "notifying");
        }

        // A single further block must carry every new value into the engine.
        p.processBlock (buffer, midi);

        for (int s = 0; s < ZQ_NUM_SLOTS; ++s)
        {
            const auto& sampler = p.synth.slotSamplers[(size_t) s];
            const auto& seq = p.synth.slotSequencers[(size_t) s];
            // Compared with EXPECT_EQ: v gives multiples of 1/16, which are exact in float (s = 1,
            // k = 2 gives 13/16 = 0.8125), so the values must arrive unscaled.
            EXPECT_EQ (sampler.gain, v (s, ZQSlotParamGain));
            EXPECT_EQ (sampler.filter, v (s, ZQSlotParamFilter));
            EXPECT_EQ (sampler.noteReverbSend[0], v (s, ZQSlotParamReverb));
            EXPECT_EQ (p.synth.slotFadeIn[(size_t) s].load(), v (s, ZQSlotParamFadeIn));
            EXPECT_EQ (p.synth.slotFadeOut[(size_t) s].load(), v (s, ZQSlotParamFadeOut));
            EXPECT_EQ (p.synth.slotPitch[(size_t) s].load(), v (s, ZQSlotParamPitch));
            EXPECT_EQ (p.synth.slotDuration[(size_t) s].load(), v (s, ZQSlotParamDuration));
            EXPECT_EQ (p.synth.slotDelay[(size_t) s].load(), v (s, ZQSlotParamDelay));
            EXPECT_EQ (seq.slotHumanize.load(), v (s, ZQSlotParamHumanize));
            EXPECT_EQ (seq.slotShuffle.load(), v (s, ZQSlotParamShuffle));
        }
    }
}

TEST (ProcessorRender, HostPositionWithAndWithoutPlayHead)
{
    TestSupport::Processor p;
    prepare (p, testRate, 128);

    TestPlayHead head;
    // The play head is set to ppq 7.5 and 93 bpm, which differ from the defaults of 0 and 120 that
    // the fresh processor below must show.
    head.ppq = 7.5;
    head.bpm = 93.0;
    head.playing = true;
    juce::AudioBuffer<float> buffer (2, 128);
    juce::MidiBuffer midi;

    p.setPlayHead (&head);
    p.processBlock (buffer, midi);
    // The host's values must arrive unchanged in the synth's atomics after one block.
    EXPECT_EQ (p.synth.hostPpqPosition.load(), 7.5);
    EXPECT_EQ (p.synth.hostBpm.load(), 93.0);
    EXPECT_EQ (p.synth.hostIsPlaying.load(), 1);

    // Without a play head the position the host last gave goes on with the audio.
    p.setPlayHead (nullptr);
    p.processBlock (buffer, midi);
    // 128 samples at 93 bpm and 48 kHz advance the position by 128·93/60/48000 ≈ 0.0041333 beats,
    // to about 7.5041333.
    EXPECT_EQ (p.synth.hostPpqPosition.load(), 7.5 + 128.0 * 93.0 / 60.0 / testRate);
    EXPECT_EQ (p.synth.hostBpm.load(), 93.0) << "tempo keeps its last value";
    EXPECT_EQ (p.synth.hostIsPlaying.load(), 1) << "playing flag keeps its last value";

    // A host that never gave a position: position 0, tempo and playing flag as they were.
    TestSupport::Processor fresh;
    prepare (fresh, testRate, 128);
    fresh.processBlock (buffer, midi);
    // A fresh processor shows position 0, 120 bpm and not playing.
    EXPECT_EQ (fresh.synth.hostPpqPosition.load(), 0.0);
    EXPECT_EQ (fresh.synth.hostBpm.load(), 120.0);
    EXPECT_EQ (fresh.synth.hostIsPlaying.load(), 0);
}

//==============================================================================
// The output stage against the formulas: out = (shelf(dry) + reverb·2R + room·2M)·G with
// G = 2v², R = 2v, M = 2v, shelf gain factor 2·(2v²) + 0.01 at 9500 Hz.
TEST (ProcessorRender, OutputGainAndHighShelfMatchAnIndependentBiquad)
{
    constexpr int total = 24000;
    constexpr int block = 480;

    // Reference: a flat shelf shows the dry sum (times its gain).
    OutputSettings flat;
    // A flat shelf makes the reference the dry sum times G = 2·0.5² = 0.5, so dividing by 0.5
    // recovers the dry sum.
    flat.hiShelf = flatHiShelfValue();
    flat.volume = 0.5f;
    const auto reference = renderWith (flat, total, block);
    const float referenceGain = squareLaw (flat.volume);
    ASSERT_GT (peakOf (reference), 1.0e-3f) << "the default state plays nothing";

    struct Case { float hiShelf, volume; };
    // Hi Shelf 0 gives a factor of 0.01 (a deep cut) and 1.0 gives 4.01. Volume 0.7072 gives G ≈
    // 1.0003, and 0.7071 gives G ≈ 0.99998.
    const Case cases[] = { { 0.0f, 0.7072f }, { 0.25f, 0.3f }, { 0.5f, 0.7071f }, { 1.0f, 0.5f }, { 0.7f, 1.0f }, { 0.5f, 0.0f } };

    for (const auto& c : cases)
    {
        OutputSettings o;
        o.hiShelf = c.hiShelf;
        o.volume = c.volume;
        std::unique_ptr<TizzoAudioProcessor> p;
        const auto out = renderWith (o, total, block, &p);

        // Volume 0 gives G = 0, which must give an exact zero, so no formula is checked for it.
        if (c.volume == 0.0f)
        {
            EXPECT_EQ (peakOf (out), 0.0f) << "Output Volume 0 silences";
            continue;
        }

        const float gain = squareLaw (c.volume);
        double maxError = 0.0, peak = 0.0;
        for (int ch = 0; ch < 2; ++ch)
        {
            // Each channel gets its own filter state, so the channels never share history.
            ReferenceShelf shelf;
            // Designed once from the case's settings, so the whole render is expected to use one
            // constant shelf.
            shelf.design (testRate, squareLaw (c.hiShelf));
            for (int i = 0; i < total; ++i)
            {
                // Divides out the reference's own gain, giving the dry sum the shelf is then run
                // on.
                const double dry = (double) reference.getSample (ch, i) / (double) referenceGain;
                const double expected = shelf.process (dry) * (double) gain;
                maxError = std::max (maxError, std::abs (expected - (double) out.getSample (ch, i)));
                peak = std::max (peak, std::abs (expected));
            }
        }
        // A relative bound of 2e-5 of the peak, plus a small absolute floor for cases whose output
        // is very quiet.
        EXPECT_LT (maxError, 2.0e-5 * peak + 1.0e-7) << "hi shelf " << c.hiShelf << ", volume " << c.volume;

        // The meters saw the largest output sample.
        EXPECT_FLOAT_EQ (std::max (p->outputPeak[0].load(), p->outputPeak[1].load()), peakOf (out));
    }
}

// Host automation of "Hi Shelf" and "Output Volume": each ramps over exactly one block towards the
// block's value, and the shelf is designed anew for every sample of its ramp.
TEST (ProcessorRender, HighShelfAndOutputGainRampOverOneBlock)
{
    constexpr int block = 400;
    constexpr int blocks = 30;
    // The two lists have different lengths (9 and 7) and repeat values, so blocks where both, one
    // or neither value changes all occur.
    const float shelfValues[] = { 0.5f, 0.5f, 1.0f, 1.0f, 0.0f, 0.3f, 0.3f, 0.3f, 0.9f };
    const float volumeValues[] = { 0.5f, 0.5f, 0.5f, 0.8f, 0.8f, 0.2f, 0.6f };

    auto renderSteps = [&] (bool steps, std::unique_ptr<TizzoAudioProcessor>& p)
    {
        p = std::make_unique<TestSupport::Processor>();
        withoutHumanize (*p);
        setParam (*p, ZQParamRoomLevel, 0.0f);
        setParam (*p, ZQParamReverbLevel, 0.0f);
        setParam (*p, ZQParamOutputVolume, 0.5f);
        // The flat render keeps its shelf flat. The stepped one starts at shelfValues[0], so its
        // first block has no shelf ramp to model.
        setParam (*p, ZQParamHiShelf, steps ? shelfValues[0] : flatHiShelfValue());
        prepare (*p, testRate, block);

        TestPlayHead head;
        juce::AudioBuffer<float> out (2, block * blocks);
        for (int b = 0; b < blocks; ++b)
        {
            if (steps)
            {
                setParam (*p, ZQParamHiShelf, shelfValues[(size_t) b % std::size (shelfValues)]);
                setParam (*p, ZQParamOutputVolume, volumeValues[(size_t) b % std::size (volumeValues)]);
            }
            // The same head is passed to each one-block render, and render carries its position
            // on. Notes go only into the first block.
            auto part = render (*p, &head, block, blocksOf (block), b == 0 ? allNotesOn() : std::vector<TimedMidi> {});
            for (int ch = 0; ch < 2; ++ch)
                out.copyFrom (ch, b * block, part, ch, 0, block);
        }
        return out;
    };

    std::unique_ptr<TizzoAudioProcessor> flatProcessor, stepProcessor;
    const auto reference = renderSteps (false, flatProcessor);
    const auto out = renderSteps (true, stepProcessor);

    const float referenceGain = squareLaw (0.5f);
    double maxError = 0.0, peak = 0.0;
    for (int ch = 0; ch < 2; ++ch)
    {
        // Started at the first block's values, which the processor already had when it was
        // prepared.
        ZQSmoothedValue h (squareLaw (shelfValues[0]));
        ZQSmoothedValue g (squareLaw (volumeValues[0]));
        ReferenceShelf shelf;
        for (int b = 0; b < blocks; ++b)
        {
            // rampLength is set before setTarget each block, so the modelled ramp spans exactly
            // one block of 400 samples.
            h.rampLength = block;
            h.setTarget (squareLaw (shelfValues[(size_t) b % std::size (shelfValues)]));
            g.rampLength = block;
            g.setTarget (squareLaw (volumeValues[(size_t) b % std::size (volumeValues)]));
            for (int i = 0; i < block; ++i)
            {
                const int at = b * block + i;
                // The shelf is redesigned for every sample from the ramping h, while its state
                // carries over, as ReferenceShelf allows.
                shelf.design (testRate, h.getNextValue());
                const double gain = g.getNextValue();
                // The flat reference divided by its G = 0.5 is the dry sum, which is then shelved
                // and scaled by the ramping gain.
                const double expected = shelf.process (reference.getSample (ch, at) / (double) referenceGain) * gain;
                maxError = std::max (maxError, std::abs (expected - (double) out.getSample (ch, at)));
                peak = std::max (peak, std::abs (expected));
            }
        }
    }
    ASSERT_GT (peak, 1.0e-3);
    EXPECT_LT (maxError, 5.0e-5 * peak);
}

TEST (ProcessorRender, RoomAndReverbLevelsMixLinearlyAtTwiceTheirValue)
{
    constexpr int total = 36000;
    constexpr int block = 600;

    // The volume 0.6 gives G = 0.72, the shelf value 0.6 gives h = 0.72 (factor 1.45), and room 2
    // is the response used.
    OutputSettings base;
    base.volume = 0.6f;
    base.hiShelf = 0.6f;
    base.room = 2;
    const float gain = squareLaw (base.volume);

    std::unique_ptr<TizzoAudioProcessor> dryProcessor;
    // Rendered with room and reverb levels of 0. Its output serves as the dry part, and divided by
    // G as the room's input.
    const auto dry = renderWith (base, total, block, &dryProcessor);

    // The room: the selected convolution, run here on the shelved dry sum (the dry output / gain).
    juce::dsp::Convolution room;
    int irSize = 0;
    // Loads the same embedded response the processor selects through ROOM_IMPULSE_RESPONSES[2].
    const char* ir = BinaryData::getNamedResource (ROOM_IMPULSE_RESPONSES[base.room], irSize);
    ASSERT_NE (ir, nullptr);
    room.loadImpulseResponse (ir, (size_t) irSize, juce::dsp::Convolution::Stereo::yes, juce::dsp::Convolution::Trim::no, 0,
                              juce::dsp::Convolution::Normalise::yes);
    // Repeats prepare, up to 500 times 10 ms, until the loaded response is longer than one sample.
    for (int attempt = 0; attempt < 500; ++attempt)
    {
        room.prepare ({ testRate, (juce::uint32) block, 2 });
        if (room.getCurrentIRSize() > 1)
            break;
        std::this_thread::sleep_for (std::chrono::milliseconds (10));
    }
    // Clears any state left from loading, so the convolution starts from silence like a newly
    // prepared processor.
    room.reset();

    juce::AudioBuffer<float> roomOut (2, total);
    for (int ch = 0; ch < 2; ++ch)
        for (int i = 0; i < total; ++i)
            roomOut.setSample (ch, i, dry.getSample (ch, i) / gain);
    // Run in the processor's block size. 36000 is exactly 60 blocks of 600.
    for (int start = 0; start < total; start += block)
    {
        juce::dsp::AudioBlock<float> b (roomOut.getArrayOfWritePointers(), 2, (size_t) start, (size_t) block);
        room.process (juce::dsp::ProcessContextReplacing<float> (b));
    }

    for (float level : { 0.25f, 0.5f, 1.0f })
    {
        auto withRoom = base;
        withRoom.roomLevel = level;
        const auto out = renderWith (withRoom, total, block);

        double maxError = 0.0, peak = 0.0;
        for (int ch = 0; ch < 2; ++ch)
            for (int i = 0; i < total; ++i)
            {
                // The room's share is room·2M·G with M = 2v, so 4v·G. Level 0.5 doubles the room's
                // output before G.
                const double expected = (double) roomOut.getSample (ch, i) * (4.0 * level) * gain;
                // Out minus dry isolates the room's share, since the two renders differ only in
                // the room level.
                maxError = std::max (maxError, std::abs (expected - (double) (out.getSample (ch, i) - dry.getSample (ch, i))));
                peak = std::max (peak, std::abs (expected));
            }
        ASSERT_GT (peak, 1.0e-4) << "room level " << level;
        EXPECT_LT (maxError, 1.0e-4 * peak) << "room level " << level;
    }

    // The reverb's own output is not observable here, but its share must scale with 2v.
    auto quarter = base, half = base;
    // The reverb shares at levels 0.25 and 0.5 are compared: the second must be exactly twice the
    // first.
    quarter.reverbLevel = 0.25f;
    half.reverbLevel = 0.5f;
    const auto outQuarter = renderWith (quarter, total, block);
    const auto outHalf = renderWith (half, total, block);
    double maxError = 0.0, peak = 0.0;
    for (int ch = 0; ch < 2; ++ch)
        for (int i = 0; i < total; ++i)
        {
            const double shareQuarter = (double) outQuarter.getSample (ch, i) - dry.getSample (ch, i);
            const double shareHalf = (double) outHalf.getSample (ch, i) - dry.getSample (ch, i);
            maxError = std::max (maxError, std::abs (shareHalf - 2.0 * shareQuarter));
            peak = std::max (peak, std::abs (shareHalf));
        }
    ASSERT_GT (peak, 1.0e-4) << "the reverb adds nothing";
    EXPECT_LT (maxError, 1.0e-4 * peak);
}

// The reverb's share of the output, absolutely: with every slot sending the same amount and the shelf
// flat, the reverb's input is that amount times the dry sum, so a reverb of our own run on it (set up
// as the processor's) gives the share, times twice the level's law (4v) and the output gain.
TEST (ProcessorRender, ReverbShareIsTheReverbOfTheSlotSends)
{
    constexpr int total = 24000;
    constexpr int block = 600;
    constexpr float send = 0.4f, volume = 0.6f, level = 0.35f;
    // With a flat shelf, each slot's send times the dry sum is the reverb's whole input.
    const float flat = flatHiShelfValue();

    auto renderAt = [&] (float reverbLevel, std::unique_ptr<TizzoAudioProcessor>* keep)
    {
        auto p = std::make_unique<TestSupport::Processor>();
        withoutHumanize (*p);
        for (int s = 0; s < ZQ_NUM_SLOTS; ++s)
        {
            setSlotParam (*p, s, ZQSlotParamReverb, send);
            // Every slot sends the same amount, with its fade-in at 0.
            setSlotParam (*p, s, ZQSlotParamFadeIn, 0.0f);
        }
        setParam (*p, ZQParamHiShelf, flat);
        setParam (*p, ZQParamOutputVolume, volume);
        setParam (*p, ZQParamRoomLevel, 0.0f);
        setParam (*p, ZQParamReverbLevel, reverbLevel);
        prepare (*p, testRate, block);

        TestPlayHead head;
        auto out = render (*p, &head, total, blocksOf (block), allNotesOn());
        if (keep != nullptr)
            *keep = std::move (p);
        return out;
    };

    std::unique_ptr<TizzoAudioProcessor> processor;
    // Kept to read the decay parameter and the reverb type that the reference reverb must copy.
    const auto dry = renderAt (0.0f, &processor);
    const auto wet = renderAt (level, nullptr);
    const float gain = squareLaw (volume);
    const float decay = param (*processor, ZQParamReverbDecay).get();

    ZQReverb reference;
    // The reference reverb takes the processor's type. ASSERT_TRUE stops the test if
    // applyReverbType returns false.
    ASSERT_TRUE (reference.applyReverbType (processor->reverbType.load()));
    // A decay target is set before prepare. The per-block target below takes over from the first
    // block.
    reference.setDecayTarget (2.0f);
    ASSERT_TRUE (reference.prepare (testRate));

    std::vector<float> left ((size_t) total), right ((size_t) total);
    for (int i = 0; i < total; ++i)
    {
        // The dry output divided by G is the dry sum, and scaled by the send it is the reverb's
        // input.
        left[(size_t) i] = send * dry.getSample (0, i) / gain;
        right[(size_t) i] = send * dry.getSample (1, i) / gain;
    }
    for (int start = 0; start < total; start += block)
    {
        // The decay target is set again before every 600-sample block: 4.8·decay + 0.2, so decay 0
        // gives 0.2 and decay 1 gives 5.0.
        reference.setDecayTarget (4.8f * decay + 0.2f);
        // Processes in place, so left and right end up holding the reverb's output.
        reference.process (left.data() + start, right.data() + start, block);
    }

    // From the third block on, past the one-block ramps of the output stage.
    double maxError = 0.0, peak = 0.0;
    for (int ch = 0; ch < 2; ++ch)
        for (int i = 2 * block; i < total; ++i)
        {
            // The share is reverb·2R·G with R = 2v: at level 0.35 that is 1.4·G.
            const double expected = (double) (ch == 0 ? left : right)[(size_t) i] * (4.0 * level) * gain;
            const double share = (double) wet.getSample (ch, i) - dry.getSample (ch, i);
            maxError = std::max (maxError, std::abs (expected - share));
            peak = std::max (peak, std::abs (expected));
        }
    ASSERT_GT (peak, 1.0e-4) << "the reverb adds nothing";
    EXPECT_LT (maxError, 1.0e-3 * peak);
}

//==============================================================================
TEST (ProcessorRender, AnyBlockLengthAndChannelCountRendersSafely)
{
    // Prepared for 512 samples, the 16000- and 32768-sample blocks exceed the prepared size.
    // Prepared for 32768, they do not.
    for (int prepared : { 512, 32768 })
    {
        TestSupport::Processor p;
        prepare (p, testRate, prepared);

        juce::MidiBuffer notes;
        for (const auto& e : allNotesOn())
            notes.addEvent (e.message, 0);

        // The sizes include a zero-length block, a single sample, and odd sizes just around 16000.
        for (int n : { 0, 1, 16000, 16001, 32768, 7 })
        {
            // At least one sample is allocated, so the view's channel pointers exist even for n =
            // 0.
            juce::AudioBuffer<float> buffer (2, std::max (n, 1));
            buffer.clear();
            // A buffer that refers to the storage with n samples, without owning or copying it.
            juce::AudioBuffer<float> view (buffer.getArrayOfWritePointers(), 2, n);
            // Copied fresh for each block, so every block carries the note-ons again.
            juce::MidiBuffer midi (notes);
            p.processBlock (view, midi);
            EXPECT_TRUE (allFinite (view)) << "block of " << n << ", prepared for " << prepared;
            // A loose ceiling that catches runaway gain, well above anything a normal render
            // reaches.
            EXPECT_LT (peakOf (view), 16.0f) << "block of " << n;
        }
        // The meters must have seen something from at least one of the blocks.
        EXPECT_GT (std::max (p.outputPeak[0].load(), p.outputPeak[1].load()), 0.0f);

        // Fewer than two channels: cleared, never indexed past what is there.
        juce::AudioBuffer<float> mono (1, 1000);
        for (int i = 0; i < 1000; ++i)
            mono.setSample (0, i, 0.5f);
        juce::MidiBuffer midi (notes);
        p.processBlock (mono, midi);
        // The mono buffer starts at 0.5 everywhere and must come back all zero.
        EXPECT_EQ (mono.getMagnitude (0, 0, 1000), 0.0f);

        juce::AudioBuffer<float> none (0, 256);
        // A buffer with no channels, for which only the absence of a crash and of out-of-range
        // access is tested.
        p.processBlock (none, midi);

        // Extra channels are cleared.
        juce::AudioBuffer<float> three (3, 300);
        for (int i = 0; i < 300; ++i)
            three.setSample (2, i, 0.25f);
        p.processBlock (three, midi);
        // The third channel starts at 0.25 and must come back cleared, while the first two stay
        // finite.
        EXPECT_EQ (three.getMagnitude (2, 0, 300), 0.0f);
        EXPECT_TRUE (allFinite (three));
    }
}

TEST (ProcessorRender, RenderingBeforePrepareGivesSilence)
{
    TestSupport::Processor p;
    juce::AudioBuffer<float> buffer (2, 256);
    // Zeroes the newly allocated buffer before one channel is filled with 1.0.
    buffer.applyGain (0.0f);
    for (int i = 0; i < 256; ++i)
        buffer.setSample (0, i, 1.0f);
    juce::MidiBuffer midi;
    midi.addEvent (juce::MidiMessage::noteOn (1, 60, (juce::uint8) 100), 0);
    p.processBlock (buffer, midi);
    // The 1.0 input and the note-on must both leave no trace without a prepare.
    EXPECT_EQ (peakOf (buffer), 0.0f);
}

// Same MIDI at the same absolute samples under the same transport: the output must not depend on
// how the host cuts its blocks (chunks, sends placed at their sample, slots stopping mid-block).
static void expectOutputIndependentOfBlockCuts (double bpm)
{
    SCOPED_TRACE (bpm);
    constexpr double rate = 48000.0;
    // Two bars are 8 beats: at 120 bpm that is 192000 samples, and at 117.3 bpm about 196419.
    const int total = (int) (8.0 * 60.0 / bpm * rate); // two bars

    std::vector<TimedMidi> events;
    for (int s = 0; s < ZQ_NUM_SLOTS; ++s)
        events.push_back ({ 1237 * s + (s % 3), juce::MidiMessage::noteOn (1, 60 + s, (juce::uint8) (70 + 4 * s)) });
    // Stops and restarts follow, including two note-offs on one sample and a note-on (note 72) one
    // sample after note 60's note-off.
    events.push_back ({ 50011, juce::MidiMessage::noteOff (1, 63) });
    events.push_back ({ 61003, juce::MidiMessage::noteOn (1, 63, (juce::uint8) 100) });
    events.push_back ({ 88201, juce::MidiMessage::noteOff (1, 66) });
    events.push_back ({ 88201, juce::MidiMessage::noteOff (1, 70) });
    events.push_back ({ 120000, juce::MidiMessage::noteOn (1, 66, (juce::uint8) 127) });
    events.push_back ({ 150017, juce::MidiMessage::noteOff (1, 60) });
    events.push_back ({ 150018, juce::MidiMessage::noteOn (1, 72, (juce::uint8) 60) });
    std::sort (events.begin(), events.end(), [] (auto& a, auto& b) { return a.sample < b.sample; });

    struct Variant
    {
        const char* what;
        int prepared;
        std::function<int (int)> sizes;
    };

    // A fixed seed makes the random block sizes the same on every run.
    std::mt19937 random (1234);
    const int cycle[] = { 32768, 16001, 1, 16000, 7, 333 };
    // These counters and the generator are captured by reference, so they keep counting across
    // both transport states.
    int cycleIndex = 0;
    int hugeIndex = 0;

    // The last variant is prepared for 512 samples but is handed alternately 20000- and 100-sample
    // blocks.
    const Variant variants[] = {
        { "blocks of 512", 512, [] (int) { return 512; } },
        { "blocks of 96", 96, [] (int) { return 96; } },
        { "random blocks up to 2048", 2048, [&] (int) { return std::uniform_int_distribution<int> (1, 2048) (random); } },
        { "huge and odd blocks", 32768, [&] (int) { return cycle[(size_t) (cycleIndex++ % 6)]; } },
        { "blocks larger than announced", 512, [&] (int) { return (hugeIndex++ % 2) == 0 ? 20000 : 100; } },
    };

    for (bool playing : { true, false })
    {
        juce::AudioBuffer<float> reference;

        for (const auto& v : variants)
        {
            // The stopped host is covered by fewer cuts; the playing one by all of them.
            if (! playing && v.prepared == 2048)
                continue;

            TestSupport::Processor p;
            withoutHumanize (p);
            prepare (p, rate, v.prepared);

            TestPlayHead head;
            head.bpm = bpm;
            head.playing = playing;
            // A stopped host is not advanced by render, so every block sees ppq 3.25.
            head.ppq = playing ? 0.0 : 3.25;
            const auto out = render (p, &head, total, v.sizes, events);
            ASSERT_TRUE (allFinite (out)) << v.what;

            // The first variant rendered for each transport state becomes that state's reference.
            if (reference.getNumSamples() == 0)
            {
                reference = out;
                ASSERT_GT (peakOf (reference), 1.0e-3f);
                continue;
            }

            // The tolerance is relative, 2e-5 of the reference's peak.
            EXPECT_LT (maxDifference (out, reference), 2.0e-5f * peakOf (reference))
                << v.what << (playing ? ", host playing" : ", host stopped");
        }
    }
}

// At 117.3 bpm the patterns' grid falls between whole samples; at 120 bpm and 48 kHz it falls exactly
// on them, where rounding noise in the slot clock must not move a hit by a sample.
TEST (ProcessorRender, OutputDoesNotDependOnBlockSizesOrMidiSplits)
{
    // At 117.3 bpm one beat is about 24552.17 samples, while at 120 bpm it is exactly 24000.
    expectOutputIndependentOfBlockCuts (117.3);
    expectOutputIndependentOfBlockCuts (120.0);
}

TEST (ProcessorRender, NewlySelectedRoomStartsFromSilence)
{
    TestSupport::Processor p;
    withoutHumanize (p);
    setParam (p, ZQParamReverbLevel, 0.0f);
    setParam (p, ZQParamRoomLevel, 1.0f);
    // Room 1 is selected directly and, with its level at 1 and the reverb at 0, is the only added
    // share.
    p.roomType = 1;
    prepare (p, testRate, 512);
    TestPlayHead head;

    // Room 1 fills with the slots' sound, then room 0 takes over while everything stops.
    const auto loud = render (p, &head, 48000, blocksOf (512), allNotesOn());
    ASSERT_GT (peakOf (loud), 1.0e-3f);

    std::vector<TimedMidi> offs;
    for (int s = 0; s < ZQ_NUM_SLOTS; ++s)
        offs.push_back ({ 0, juce::MidiMessage::noteOff (1, 60 + s) });
    // Room 0 takes over while every slot gets its note-off at the first sample, and three seconds
    // are rendered.
    p.roomType = 0;
    render (p, &head, 3 * 48000, blocksOf (512), offs);

    // Back to room 1: with no dry signal left, its old tail must not come back.
    p.roomType = 1;
    const auto after = render (p, &head, 24000, blocksOf (512));
    // After room 1 comes back with no dry signal, anything above 1e-6 would be its old tail.
    EXPECT_LT (peakOf (after), 1.0e-6f);

    // Likewise a room brought back by its level after it was silenced by it.
    render (p, &head, 48000, blocksOf (512), allNotesOn());
    // Room level 0 during the stop, then 1 again. The one block rendered before the check lets the
    // level's ramp finish.
    setParam (p, ZQParamRoomLevel, 0.0f);
    render (p, &head, 3 * 48000, blocksOf (512), offs);
    setParam (p, ZQParamRoomLevel, 1.0f);
    render (p, &head, 512, blocksOf (512)); // the level's one-block ramp
    EXPECT_LT (peakOf (render (p, &head, 24000, blocksOf (512))), 1.0e-6f);
}

TEST (ProcessorRender, LowHostRatesRunAtTheHostRate)
{
    // The hits of one second at 22050 Hz start at half the samples of those at 44100 Hz, and the
    // samplers step through their 44.1 kHz samples twice as fast.
    struct HitLog final : ShakerSynth::HitListener
    {
        // Each hit's slot and its start sample, as the listener reports them.
        std::vector<std::pair<int, juce::int64>> hits; // slot, sample
        void slotHitStarted (const ShakerSynth::HitInfo& h) noexcept override { hits.push_back ({ h.slot, h.sample }); }
    };

    auto hitsAt = [] (double rate, TizzoAudioProcessor& p)
    {
        HitLog log;
        // Reserved so the listener's push_back does not grow the vector for up to 4096 hits.
        log.hits.reserve (4096);
        withoutHumanize (p);
        prepare (p, rate, 256);
        // Attached after prepare and removed before log goes out of scope at the end of the
        // lambda.
        p.synth.setHitListener (&log);
        TestPlayHead head;
        // One second of audio, that is, as many samples as the rate, in blocks of 256.
        const auto out = render (p, &head, (int) rate, [] (int) { return 256; }, allNotesOn());
        p.synth.setHitListener (nullptr);
        EXPECT_TRUE (allFinite (out));
        // Sorted by slot, then sample, so the two logs pair hit for hit whatever order the hits
        // were reported in.
        std::sort (log.hits.begin(), log.hits.end());
        return log.hits;
    };

    TestSupport::Processor full, half;
    const auto atFull = hitsAt (44100.0, full);
    const auto atHalf = hitsAt (22050.0, half);
    // More than twelve hits, so the slots play beyond their first hit within the second.
    ASSERT_GT (atFull.size(), 12u);
    ASSERT_EQ (atHalf.size(), atFull.size());
    for (size_t i = 0; i < atFull.size(); ++i)
    {
        EXPECT_EQ (atHalf[i].first, atFull[i].first);
        // A hit at sample 22051 at 44.1 kHz must fall within 1.5 samples of 11025.5 at 22.05 kHz.
        EXPECT_NEAR ((double) atHalf[i].second, (double) atFull[i].second / 2.0, 1.5) << "hit " << i;
    }

    // Both the processor and every sampler must report the host's own rate, 22050.
    EXPECT_EQ (half.sampleRate.load(), 22050.0f);
    for (const auto& sampler : half.synth.slotSamplers)
        EXPECT_EQ (sampler.getSampleRate(), 22050.0f);

    // Still finite at a telephone rate.
    TestSupport::Processor low;
    // Prepared at 8000 Hz with 128-sample blocks. Only finite output is checked.
    prepare (low, 8000.0, 128);
    TestPlayHead head;
    EXPECT_TRUE (allFinite (render (low, &head, 8000, [] (int) { return 128; }, allNotesOn())));
}
