// Silence in the output stage: once the slots, the reverb, the shelves and the room have gone
// exactly silent the stage does no work, and nothing it skips is ever heard. A processor that skips
// is checked sample for sample against one that renders everything: while the room's tail still
// sounds after the dry sum stopped, after the tail died away, and when a note comes after a long
// silence, at its exact sample.
#include "ProcessorFixtures.h"
#include "support/TestProcessor.h"

using namespace proctest;

namespace
{
    constexpr double rate = 48000.0;

    struct Settings
    {
        const char* what;
        int room;
        float roomLevel;
        float reverbLevel;
        float reverbSend; // every slot's
        int block;
    };

    void configure (TizzoAudioProcessor& p, const Settings& s)
    {
        for (int slot = 0; slot < ZQ_NUM_SLOTS; ++slot)
        {
            setSlotParam (p, slot, ZQSlotParamHumanize, 0.0f); // one generator for every instance
            setSlotParam (p, slot, ZQSlotParamReverb, s.reverbSend);
        }
        setParam (p, ZQParamRoomLevel, s.roomLevel);
        setParam (p, ZQParamReverbLevel, s.reverbLevel);
        p.roomType = s.room;
        prepare (p, rate, s.block);
    }

    std::vector<TimedMidi> allNotesOff (juce::int64 at)
    {
        std::vector<TimedMidi> events;
        for (int s = 0; s < ZQ_NUM_SLOTS; ++s)
            events.push_back ({ at, juce::MidiMessage::noteOff (1, 60 + s) });
        return events;
    }

    // Renders both processors over the same stretch, block by block.
    std::pair<juce::AudioBuffer<float>, juce::AudioBuffer<float>> renderBoth (TizzoAudioProcessor& skipping,
                                                                               TizzoAudioProcessor& reference, int total,
                                                                               int block, const std::vector<TimedMidi>& events)
    {
        auto a = render (skipping, nullptr, total, [block] (int) { return block; }, events);
        auto b = render (reference, nullptr, total, [block] (int) { return block; }, events);
        return { std::move (a), std::move (b) };
    }

    bool identical (const juce::AudioBuffer<float>& a, const juce::AudioBuffer<float>& b)
    {
        for (int ch = 0; ch < 2; ++ch)
            for (int i = 0; i < a.getNumSamples(); ++i)
                if (a.getSample (ch, i) != b.getSample (ch, i))
                {
                    ADD_FAILURE() << "first difference at channel " << ch << ", sample " << i << ": "
                                  << a.getSample (ch, i) << " against " << b.getSample (ch, i);
                    return false;
                }
        return true;
    }

    // The last sample of a buffer that is not exactly zero, or -1.
    int lastSound (const juce::AudioBuffer<float>& b)
    {
        for (int i = b.getNumSamples() - 1; i >= 0; --i)
            if (b.getSample (0, i) != 0.0f || b.getSample (1, i) != 0.0f)
                return i;
        return -1;
    }
}

TEST (RoomSilence, SkippingSilenceChangesNoSample)
{
    const Settings cases[] = {
        { "room only, blocks of 256", 2, 1.0f, 0.0f, 0.0f, 256 },
        { "room and reverb, blocks of 64", 1, 0.7f, 0.5f, 0.4f, 64 },
        { "no room, blocks of 1000", 0, 0.0f, 0.5f, 0.4f, 1000 },
    };

    for (const auto& s : cases)
    {
        SCOPED_TRACE (s.what);
        TestSupport::Processor skipping, reference;
        configure (skipping, s);
        configure (reference, s);
        reference.setSkipsSilence (false);

        // Sound, then the notes stop: the instruments ring out, the room's tail after them.
        auto events = allNotesOn (0);
        for (const auto& e : allNotesOff ((juce::int64) rate / 2))
            events.push_back (e);
        const auto [played, playedReference] = renderBoth (skipping, reference, (int) rate * 2, s.block, events);
        ASSERT_GT (peakOf (played), 1.0e-3f);
        EXPECT_TRUE (identical (played, playedReference));

        // A long silence: everything dies away and the room goes idle (when it is heard at all).
        const auto [silence, silenceReference] = renderBoth (skipping, reference, (int) rate * 3, s.block, {});
        EXPECT_TRUE (identical (silence, silenceReference));
        if (s.reverbSend == 0.0f)
        {
            EXPECT_TRUE (skipping.isRoomIdle());
            EXPECT_LT (lastSound (silence), (int) rate);
        }

        // Controls that move while nothing sounds (the shelf, the output, the room taken away and
        // back) move on as in time.
        const auto setBoth = [&] (int id, float value) {
            setParam (skipping, id, value);
            setParam (reference, id, value);
        };
        setBoth (ZQParamHiShelf, 0.8f);
        setBoth (ZQParamOutputVolume, 0.6f);
        setBoth (ZQParamRoomLevel, 0.0f);
        const auto [moved, movedReference] = renderBoth (skipping, reference, (int) rate / 5, s.block, {});
        EXPECT_TRUE (identical (moved, movedReference));
        setBoth (ZQParamRoomLevel, s.roomLevel);

        // One note, at a sample inside a block: heard from that sample on, as if nothing was skipped.
        const int noteAt = 3 * s.block + 17;
        const std::vector<TimedMidi> note { { noteAt, juce::MidiMessage::noteOn (1, 64, (juce::uint8) 110) } };
        const auto [woken, wokenReference] = renderBoth (skipping, reference, (int) rate / 2, s.block, note);
        EXPECT_TRUE (identical (woken, wokenReference));
        EXPECT_GT (peakOf (woken), 1.0e-3f);
        if (s.reverbSend == 0.0f)
        {
            // Before the note only the rounding of the room's transform that carries it.
            for (int i = 0; i < noteAt; ++i)
                ASSERT_LT (std::abs (woken.getSample (0, i)), 1.0e-7f) << i;
            EXPECT_FALSE (skipping.isRoomIdle());
        }
    }
}

TEST (RoomSilence, ARoomWithSilentInputRingsOutItsTailThenGoesIdle)
{
    // The room alone (no reverb, a flat output): once the instruments have stopped, what is left
    // is the room's tail, as long as the response, and then the room does no more work.
    const Settings s { "bright room", 1, 1.0f, 0.0f, 0.0f, 256 };
    TestSupport::Processor withRoom, dryOnly;
    configure (withRoom, s);
    auto drySettings = s;
    drySettings.roomLevel = 0.0f;
    configure (dryOnly, drySettings);

    auto events = allNotesOn (0);
    for (const auto& e : allNotesOff ((juce::int64) rate / 4))
        events.push_back (e);
    const int total = (int) rate * 3;
    const auto wet = render (withRoom, nullptr, total, [] (int) { return 256; }, events);
    const auto dry = render (dryOnly, nullptr, total, [] (int) { return 256; }, events);

    const int dryEnd = lastSound (dry);
    const int wetEnd = lastSound (wet);
    ASSERT_GT (dryEnd, 0);
    const int responseLength = withRoom.rooms[1].getPreparedResponse().getNumSamples();
    EXPECT_GT (wetEnd, dryEnd + responseLength / 2);
    // The transforms' rounding may leave specks up to the end of the last partition in flight.
    EXPECT_LE (wetEnd, dryEnd + responseLength + (int) rate / 4);
    EXPECT_TRUE (withRoom.isRoomIdle());
}
