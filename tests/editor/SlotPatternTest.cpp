// The slot pattern codec: the byte layout, the empty pattern, write-read-write round trips, the
// refusal of malformed files, and agreement with the sequencer's own state reader and writer.
#include "SlotPattern.h"
#include "FactoryPatternTables.h"
#include "EmbeddedResources.h"
#include "ZQSequencer.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <functional>
#include <limits>
#include <random>
#include <vector>

namespace
{
    using Bytes = std::vector<uint8_t>;

    // Writes little-endian values by hand, independently of the codec under test.
    struct ByteWriter
    {
        Bytes bytes;

        void u8 (uint8_t v) { bytes.push_back (v); }
        void i32 (int32_t v)
        {
            uint32_t u;
            std::memcpy (&u, &v, 4);
            for (int k = 0; k < 4; ++k)
                bytes.push_back ((uint8_t) (u >> (8 * k)));
        }
        void f32 (float v)
        {
            int32_t i;
            std::memcpy (&i, &v, 4);
            i32 (i);
        }
    };

    Bytes toBytes (const juce::MemoryBlock& b)
    {
        const auto* p = static_cast<const uint8_t*> (b.getData());
        return { p, p + b.getSize() };
    }

    Bytes embeddedBytes (const char* name)
    {
        int size = 0;
        const auto* data = reinterpret_cast<const uint8_t*> (BinaryData::getNamedResource (name, size));
        return data != nullptr ? Bytes (data, data + size) : Bytes();
    }

    void putI32 (Bytes& b, size_t offset, int32_t v)
    {
        std::memcpy (b.data() + offset, &v, 4); // the test machine is little-endian, as the checks below confirm
    }

    void putF32 (Bytes& b, size_t offset, float v)
    {
        std::memcpy (b.data() + offset, &v, 4);
    }

    // A small pattern of two events in beat 0, one in beat 2 and one in beat 5 (beyond its length 4).
    SlotPattern makeSample()
    {
        SlotPattern p;
        p.parameters = { 0.25f, 0.5f, 0.75f, 0.1f, 0.0f, 1.0f, 0.4f, 0.9f, 0.6f, 0.3f, 0.2f };
        p.snapOn = 0;
        p.editMode = 3;
        p.editModeAlt = 2;
        p.instrument = 5;
        p.snapIndex = 7;
        p.dragModeHoriz = 1;
        p.dragModeVert = 0;
        p.length = 4;
        p.shuffleMode = 0;
        p.humanizeAmounts = { 0.1f, 0.2f, 0.3f, 0.4f, 0.5f, 0.6f };
        p.syncMode = 2;

        SlotPattern::Event a;
        a.beat = 2; a.time = 0.5f; a.note = 6; a.velocity = 127.0f; a.sampleOffset = -12345;
        a.pitch = 1.9999f; a.duration = 8.0f; a.gain = 1.0f;
        SlotPattern::Event b;
        b.beat = 0; b.time = 0.75f; b.note = 6; b.velocity = 1.0f; b.pitch = 0.1f; b.duration = 0.2f; b.gain = 0.0f;
        SlotPattern::Event c = b;
        c.time = 0.0f; c.velocity = 55.0f;
        SlotPattern::Event beyond = b;
        beyond.beat = 5;

        // Held out of beat order: the writer goes beat by beat, keeping the order within a beat.
        p.events = { a, b, beyond, c };
        return p;
    }

    // The valid starting point of the malformed-file cases: the sample pattern without the event
    // beyond its length, so that every record is written.
    Bytes validFile()
    {
        auto p = makeSample();
        p.events.erase (p.events.begin() + 2);
        return toBytes (p.toMemoryBlock());
    }
}

TEST (SlotPattern, EmptyPatternBytes)
{
    ByteWriter w;
    for (float v : { 0.5f, 0.707946f, 1.0f, 0.2f, 0.01f, 0.05f, 0.5f, 1.0f, 0.5f, 0.0f, 0.0f })
        w.f32 (v);
    w.u8 (1); w.u8 (0); w.u8 (0); w.u8 (0); // snap on, reserved
    w.i32 (0);                              // edit mode: velocity
    w.i32 (1);                              // alternate edit mode: duration
    w.i32 (0);                              // instrument: Egg
    w.i32 (3);                              // snap 1/16
    w.u8 (0); w.u8 (1); w.u8 (0); w.u8 (0); // horizontal drag off, vertical drag on, reserved
    w.i32 (4);                              // length
    w.i32 (1);                              // shuffle 1/16
    for (float v : { 0.8f, 0.3f, 0.2f, 0.0f, 0.1f, 0.0f })
        w.f32 (v);
    w.i32 (1);                              // beat sync
    ASSERT_EQ (w.bytes.size(), 104u);

    EXPECT_EQ (embeddedBytes ("basic_empty_tizzoslot"), w.bytes);
    EXPECT_EQ (toBytes (SlotPattern().toMemoryBlock()), w.bytes);

    SlotPattern p = makeSample();
    ASSERT_TRUE (p.readFrom (w.bytes.data(), w.bytes.size()));
    EXPECT_TRUE (p == SlotPattern());
    EXPECT_TRUE (p.events.empty());
}

TEST (SlotPattern, LayoutIsLittleEndianFieldByField)
{
    const auto bytes = toBytes (makeSample().toMemoryBlock());

    // Three of the four events are written; the one in beat 5 lies beyond the length.
    ASSERT_EQ (bytes.size(), 104u + 3u * 32u);

    ByteWriter expected;
    for (float v : { 0.25f, 0.5f, 0.75f, 0.1f, 0.0f, 1.0f, 0.4f, 0.9f, 0.6f, 0.3f, 0.2f })
        expected.f32 (v);
    expected.u8 (0); expected.u8 (0); expected.u8 (0); expected.u8 (0);
    expected.i32 (3); expected.i32 (2); expected.i32 (5); expected.i32 (7);
    expected.u8 (1); expected.u8 (0); expected.u8 (0); expected.u8 (0);
    expected.i32 (4); expected.i32 (0);
    for (float v : { 0.1f, 0.2f, 0.3f, 0.4f, 0.5f, 0.6f })
        expected.f32 (v);
    expected.i32 (2);
    // Beat 0 first, in the order held (0.75 before 0.0), then beat 2.
    auto event = [&expected] (int32_t beat, float time, int32_t note, float vel, int32_t offset, float pitch, float dur, float gain)
    {
        expected.i32 (beat); expected.f32 (time); expected.i32 (note); expected.f32 (vel);
        expected.i32 (offset); expected.f32 (pitch); expected.f32 (dur); expected.f32 (gain);
    };
    event (0, 0.75f, 6, 1.0f, 0, 0.1f, 0.2f, 0.0f);
    event (0, 0.0f, 6, 55.0f, 0, 0.1f, 0.2f, 0.0f);
    event (2, 0.5f, 6, 127.0f, -12345, 1.9999f, 8.0f, 1.0f);

    EXPECT_EQ (bytes, expected.bytes);
    // Spot checks of the byte order itself: length 4 at offset 68, and beat 2 of the third record.
    EXPECT_EQ (bytes[68], 4);
    EXPECT_EQ (bytes[69] | bytes[70] | bytes[71], 0);
    EXPECT_EQ (bytes[104 + 64], 2);
}

TEST (SlotPattern, WriteReadWriteIsByteIdentical)
{
    const auto first = toBytes (makeSample().toMemoryBlock());

    SlotPattern read;
    ASSERT_TRUE (read.readFrom (first.data(), first.size()));
    EXPECT_EQ (read.events.size(), 3u);
    EXPECT_EQ (read.numWrittenEvents(), 3u);

    const auto second = toBytes (read.toMemoryBlock());
    EXPECT_EQ (first, second);

    SlotPattern again;
    ASSERT_TRUE (again.readFrom (second.data(), second.size()));
    EXPECT_TRUE (again == read);
}

TEST (SlotPattern, ShorterLengthDropsTheLaterBeatsWhenWritten)
{
    auto p = makeSample();
    p.length = 2;
    const auto bytes = toBytes (p.toMemoryBlock());
    ASSERT_EQ (bytes.size(), 104u + 2u * 32u);

    SlotPattern read;
    ASSERT_TRUE (read.readFrom (bytes.data(), bytes.size()));
    for (const auto& e : read.events)
        EXPECT_EQ (e.beat, 0);
}

TEST (SlotPattern, SizesAtTheEdges)
{
    const auto empty = toBytes (SlotPattern().toMemoryBlock());
    SlotPattern p;
    ASSERT_TRUE (p.readFrom (empty.data(), 104));
    EXPECT_TRUE (p.events.empty());

    // A partial record after the last whole one is ignored.
    auto valid = validFile();
    const size_t wholeRecords = (valid.size() - 104) / 32;
    for (size_t extra : { 1u, 5u, 31u })
    {
        auto longer = valid;
        longer.resize (valid.size() + extra, 0xAB);
        ASSERT_TRUE (SlotPattern::isValid (longer.data(), longer.size())) << extra;
        ASSERT_TRUE (p.readFrom (longer.data(), longer.size()));
        EXPECT_EQ (p.events.size(), wholeRecords);
    }

    // The largest pattern the sequencer can hold is accepted; one more record is refused.
    SlotPattern big;
    big.length = 16;
    for (size_t k = 0; k < SlotPattern::maxEvents; ++k)
    {
        SlotPattern::Event e;
        e.beat = (int32_t) (k % 16);
        e.time = (float) (k / 16) / 128.0f;
        big.events.push_back (e);
    }
    auto bytes = toBytes (big.toMemoryBlock());
    ASSERT_EQ (bytes.size(), SlotPattern::sizeForEvents (SlotPattern::maxEvents));
    EXPECT_TRUE (SlotPattern::isValid (bytes.data(), bytes.size()));

    bytes.insert (bytes.end(), bytes.end() - 32, bytes.end());
    EXPECT_FALSE (SlotPattern::isValid (bytes.data(), bytes.size()));
}

TEST (SlotPattern, ReservedBytesHaveNoEffectAndAreWrittenAsZero)
{
    auto bytes = validFile();
    bytes[45] = 0x11; bytes[46] = 0x22; bytes[47] = 0x33; bytes[66] = 0x44; bytes[67] = 0x55;
    // The sample offset means nothing in a stored pattern: any value is accepted and kept.
    putI32 (bytes, 104 + 16, std::numeric_limits<int32_t>::min());

    SlotPattern p;
    ASSERT_TRUE (p.readFrom (bytes.data(), bytes.size()));
    const auto rewritten = toBytes (p.toMemoryBlock());
    EXPECT_EQ (rewritten[45] | rewritten[46] | rewritten[47] | rewritten[66] | rewritten[67], 0);
    EXPECT_EQ (std::memcmp (rewritten.data() + 104 + 16, bytes.data() + 104 + 16, 4), 0);
}

// Each case breaks one field of an otherwise valid file. The reader refuses it whole and leaves the
// pattern it was given as it was.
TEST (SlotPattern, MalformedFilesAreRefusedWhole)
{
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    const size_t ev0 = 104, ev1 = 136; // the first and the last record

    struct Case
    {
        const char* what;
        std::function<void (Bytes&)> breakIt;
    };

    const Case cases[] = {
        { "empty", [] (Bytes& b) { b.clear(); } },
        { "one byte short of the header", [] (Bytes& b) { b.resize (103); } },
        { "only the parameters", [] (Bytes& b) { b.resize (44); } },
        { "parameter not a number", [&] (Bytes& b) { putF32 (b, 0, nan); } },
        { "parameter infinite", [&] (Bytes& b) { putF32 (b, 40, inf); } },
        { "parameter above 1", [] (Bytes& b) { putF32 (b, 4, 1.5f); } },
        { "parameter below 0", [] (Bytes& b) { putF32 (b, 36, -0.01f); } },
        { "snapOn 2", [] (Bytes& b) { b[44] = 2; } },
        { "editMode 4", [] (Bytes& b) { putI32 (b, 48, 4); } },
        { "editModeAlt -1", [] (Bytes& b) { putI32 (b, 52, -1); } },
        { "instrument 8", [] (Bytes& b) { putI32 (b, 56, 8); } },
        { "instrument huge", [] (Bytes& b) { putI32 (b, 56, std::numeric_limits<int32_t>::max()); } },
        { "snapIndex 8", [] (Bytes& b) { putI32 (b, 60, 8); } },
        { "snapIndex negative", [] (Bytes& b) { putI32 (b, 60, -1); } },
        { "dragModeHoriz 2", [] (Bytes& b) { b[64] = 2; } },
        { "dragModeVert 255", [] (Bytes& b) { b[65] = 255; } },
        { "length 0", [] (Bytes& b) { putI32 (b, 68, 0); } },
        { "length 17", [] (Bytes& b) { putI32 (b, 68, 17); } },
        { "length negative", [] (Bytes& b) { putI32 (b, 68, std::numeric_limits<int32_t>::min()); } },
        { "humanize amount not a number", [&] (Bytes& b) { putF32 (b, 76, nan); } },
        { "humanize amount infinite", [&] (Bytes& b) { putF32 (b, 96, -inf); } },
        { "beat 16", [=] (Bytes& b) { putI32 (b, ev0, 16); } },
        { "beat -1", [=] (Bytes& b) { putI32 (b, ev1, -1); } },
        { "time not a number", [=] (Bytes& b) { putF32 (b, ev1 + 4, nan); } },
        { "time infinite", [=] (Bytes& b) { putF32 (b, ev0 + 4, inf); } },
        { "note -1", [=] (Bytes& b) { putI32 (b, ev0 + 8, -1); } },
        { "note 128", [=] (Bytes& b) { putI32 (b, ev1 + 8, 128); } },
        { "pitch not a number", [=] (Bytes& b) { putF32 (b, ev0 + 20, nan); } },
        { "gain infinite", [=] (Bytes& b) { putF32 (b, ev1 + 28, -inf); } },
        { "velocity infinite", [=] (Bytes& b) { putF32 (b, ev0 + 12, inf); } },
        { "duration not a number", [=] (Bytes& b) { putF32 (b, ev1 + 24, nan); } },
        { "more records than the sequencer holds", [] (Bytes& b)
            {
                const Bytes record (b.begin() + 104, b.begin() + 136);
                b.resize (104);
                for (size_t k = 0; k <= SlotPattern::maxEvents; ++k)
                    b.insert (b.end(), record.begin(), record.end());
            } },
    };

    const Bytes good = validFile();
    ASSERT_EQ (good.size(), 104u + 3u * 32u);
    ASSERT_TRUE (SlotPattern::isValid (good.data(), good.size()));
    ASSERT_EQ (good[104 + 64], 2); // the third record is the last one, at offset 168
    // The cases address the first and the second record; make the second the last.
    Bytes base (good.begin(), good.begin() + 168);

    const SlotPattern before = makeSample();

    for (const auto& c : cases)
    {
        Bytes bad = base;
        c.breakIt (bad);
        SCOPED_TRACE (c.what);

        // An exact-size heap copy, so that a read past the end is caught by the address sanitizer.
        std::unique_ptr<uint8_t[]> exact (new uint8_t[bad.size()]);
        if (! bad.empty())
            std::memcpy (exact.get(), bad.data(), bad.size());

        EXPECT_FALSE (SlotPattern::isValid (exact.get(), bad.size()));

        SlotPattern p = before;
        EXPECT_FALSE (p.readFrom (exact.get(), bad.size()));
        EXPECT_TRUE (p == before);
    }

    SlotPattern p;
    EXPECT_FALSE (SlotPattern::isValid (nullptr, 200));
    EXPECT_FALSE (p.readFrom (nullptr, 0));
    EXPECT_TRUE (SlotPattern::isValid (base.data(), base.size()));
}

// Values outside the ranges the editor works in, which the sequencer still takes (from a host state,
// say) and plays: a slot file holding them loads, and writes back byte for byte.
TEST (SlotPattern, ValuesTheSequencerTakesAreAccepted)
{
    const size_t ev0 = 104, ev1 = 136;

    struct Case
    {
        const char* what;
        std::function<void (Bytes&)> change;
    };

    const Case cases[] = {
        { "shuffleMode 2 (no shuffle)", [] (Bytes& b) { putI32 (b, 72, 2); } },
        { "humanize amount above 1", [] (Bytes& b) { putF32 (b, 96, 1.01f); } },
        { "humanize amount negative", [] (Bytes& b) { putF32 (b, 80, -3.0f); } },
        { "syncMode 3 (timeline)", [] (Bytes& b) { putI32 (b, 100, 3); } },
        { "syncMode -1 (timeline)", [] (Bytes& b) { putI32 (b, 100, -1); } },
        { "time 1", [=] (Bytes& b) { putF32 (b, ev0 + 4, 1.0f); } },
        { "time negative", [=] (Bytes& b) { putF32 (b, ev0 + 4, -0.001f); } },
        { "note 0", [=] (Bytes& b) { putI32 (b, ev0 + 8, 0); } },
        { "note 127", [=] (Bytes& b) { putI32 (b, ev1 + 8, 127); } },
        { "velocity 0", [=] (Bytes& b) { putF32 (b, ev0 + 12, 0.0f); } },
        { "velocity 128", [=] (Bytes& b) { putF32 (b, ev1 + 12, 128.0f); } },
        { "pitch below 0.1", [=] (Bytes& b) { putF32 (b, ev0 + 20, 0.05f); } },
        { "pitch 2", [=] (Bytes& b) { putF32 (b, ev1 + 20, 2.0f); } },
        { "duration below 0.2", [=] (Bytes& b) { putF32 (b, ev0 + 24, 0.1f); } },
        { "duration above 8", [=] (Bytes& b) { putF32 (b, ev1 + 24, 8.5f); } },
        { "gain negative", [=] (Bytes& b) { putF32 (b, ev0 + 28, -0.01f); } },
        { "gain above 1", [=] (Bytes& b) { putF32 (b, ev1 + 28, 1.01f); } },
    };

    const Bytes good = validFile();
    const Bytes base (good.begin(), good.begin() + 168);

    for (const auto& c : cases)
    {
        Bytes bytes = base;
        c.change (bytes);
        SCOPED_TRACE (c.what);

        ZQSequencer sequencer;
        ASSERT_TRUE (sequencer.setState (bytes.data() + 44, bytes.size() - 44));

        SlotPattern p;
        ASSERT_TRUE (p.readFrom (bytes.data(), bytes.size()));
        EXPECT_EQ (toBytes (p.toMemoryBlock()), bytes);
    }
}

TEST (SlotPattern, ValuesAtTheEdgesOfTheirRangesAreAccepted)
{
    auto bytes = validFile();
    putF32 (bytes, 0, 0.0f);
    putF32 (bytes, 40, 1.0f);
    putI32 (bytes, 68, 16);
    putI32 (bytes, 72, 0);
    putI32 (bytes, 100, 0);
    putI32 (bytes, 104, 15);
    putF32 (bytes, 104 + 4, 0.99999994f);
    putI32 (bytes, 104 + 8, 8);
    putF32 (bytes, 104 + 12, 1.0f);
    putF32 (bytes, 104 + 20, 0.1f);
    putF32 (bytes, 104 + 24, 8.0f);
    putF32 (bytes, 104 + 28, 0.0f);
    EXPECT_TRUE (SlotPattern::isValid (bytes.data(), bytes.size()));
}

// The bytes from offset 44 of every embedded pattern are the sequencer's own state: the sequencer reads
// them, and writes them back byte for byte.
TEST (SlotPattern, SequencerReadsAndWritesTheSameBytes)
{
    std::vector<const char*> names { "basic_empty_tizzoslot" };
    for (int c = 0; c < SLOT_PRESET_NUM_CATEGORIES; ++c)
        for (int i = 0; i < SLOT_PRESET_COUNTS[c]; ++i)
            names.push_back (getFactoryPattern (c, i).resourceName);

    for (const char* name : names)
    {
        SCOPED_TRACE (name);
        const auto bytes = embeddedBytes (name);
        ASSERT_GE (bytes.size(), 104u);

        ZQSequencer sequencer;
        ASSERT_TRUE (ZQSequencer::validateState (bytes.data() + 44, bytes.size() - 44));
        ASSERT_TRUE (sequencer.setState (bytes.data() + 44, bytes.size() - 44));

        const auto state = toBytes (sequencer.getState());
        EXPECT_EQ (state, Bytes (bytes.begin() + 44, bytes.end()));

        SlotPattern p;
        ASSERT_TRUE (p.readFrom (bytes.data(), bytes.size()));
        EXPECT_EQ (toBytes ([&p] { juce::MemoryBlock b; p.appendSequencerState (b); return b; }()), state);
    }
}

// A slot saved from an edited sequencer (parameters, then the sequencer's block) loads again.
TEST (SlotPattern, SlotSavedFromASequencerLoadsAgain)
{
    ZQSequencer sequencer;
    sequencer.length = 3;
    sequencer.shuffleMode = 0;
    sequencer.syncMode = 2;
    sequencer.viewState.instrument = 3;
    for (int beat = 0; beat < 5; ++beat)
    {
        ZQSequencer::EventData d;
        d.note = 4;
        d.velocity = 119.0f;
        d.pitch = 1.5f;
        d.duration = 2.0f;
        d.gain = 0.5f;
        ASSERT_TRUE (sequencer.insertEvent (beat, d, 0.25f).has_value());
    }

    juce::MemoryBlock file;
    {
        juce::MemoryOutputStream out (file, false);
        for (float v : SlotPattern::defaultParameters)
            out.writeFloat (v);
    }
    file.append (sequencer.getState().getData(), sequencer.getState().getSize());

    SlotPattern p;
    ASSERT_TRUE (p.readFrom (file.getData(), file.getSize()));
    EXPECT_EQ (p.length, 3);
    EXPECT_EQ (p.instrument, 3);
    EXPECT_EQ (p.syncMode, 2);
    EXPECT_EQ (p.events.size(), 3u); // beats 3 and 4 lie beyond the length
    EXPECT_EQ (toBytes (p.toMemoryBlock()), toBytes (file));
}

// Whatever pattern the sequencer accepts (from a host state, say) can be saved as a slot file and
// loaded back unchanged: random states across everything the sequencer's reader takes.
TEST (SlotPattern, EveryPatternTheSequencerAcceptsRoundTripsThroughASlotFile)
{
    std::mt19937 random (20);
    auto anyInt = [&] { return (int32_t) random(); };
    auto intIn = [&] (int lo, int hi) { return std::uniform_int_distribution<int> (lo, hi) (random); };
    auto anyFinite = [&]
    {
        switch (random() % 4)
        {
            case 0:  return std::uniform_real_distribution<float> (0.0f, 1.0f) (random);
            case 1:  return std::uniform_real_distribution<float> (-200.0f, 200.0f) (random);
            default:
                for (;;)
                {
                    const uint32_t bits = random();
                    float f;
                    std::memcpy (&f, &bits, 4);
                    if (std::isfinite (f))
                        return f;
                }
        }
    };

    for (int round = 0; round < 300; ++round)
    {
        ByteWriter w;
        w.u8 ((uint8_t) intIn (0, 1)); w.u8 (0); w.u8 (0); w.u8 (0);
        w.i32 (intIn (0, 3));
        w.i32 (intIn (0, 3));
        w.i32 (intIn (0, 7));
        w.i32 (intIn (0, 7));
        w.u8 ((uint8_t) intIn (0, 1)); w.u8 ((uint8_t) intIn (0, 1)); w.u8 (0); w.u8 (0);
        w.i32 (intIn (1, 16));
        w.i32 (round % 3 == 0 ? anyInt() : intIn (0, 1));
        for (int k = 0; k < 6; ++k)
            w.f32 (anyFinite());
        w.i32 (round % 3 == 1 ? anyInt() : intIn (0, 2));

        const int events = round % 50 == 0 ? ZQSequencer::maxEvents : intIn (0, 40);
        for (int e = 0; e < events; ++e)
        {
            w.i32 (intIn (0, 15));
            w.f32 (anyFinite());
            w.i32 (intIn (0, 127));
            w.f32 (anyFinite());
            w.i32 (anyInt());
            w.f32 (anyFinite());
            w.f32 (anyFinite());
            w.f32 (anyFinite());
        }

        SCOPED_TRACE (round);
        ASSERT_TRUE (ZQSequencer::validateState (w.bytes.data(), w.bytes.size()));

        ZQSequencer sequencer;
        ASSERT_TRUE (sequencer.setState (w.bytes.data(), w.bytes.size()));
        const auto state = toBytes (sequencer.getState());

        // Save Slot: the slot's parameters, then the sequencer's block.
        Bytes file;
        {
            ByteWriter params;
            for (float v : SlotPattern::defaultParameters)
                params.f32 (v);
            file = params.bytes;
        }
        file.insert (file.end(), state.begin(), state.end());

        // Load Slot: the file is read whole, then its sequencer block goes to the slot.
        SlotPattern p;
        ASSERT_TRUE (p.readFrom (file.data(), file.size()));
        EXPECT_EQ (toBytes (p.toMemoryBlock()), file);

        ZQSequencer loaded;
        ASSERT_TRUE (loaded.setState (file.data() + 44, file.size() - 44));
        EXPECT_EQ (toBytes (loaded.getState()), state);
    }
}
