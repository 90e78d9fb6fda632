/*
 * Tests for ZQSequencer covering several areas: editing the per-beat event lists, the fast random
 * generator, turning playback windows into sample-offset events with shuffle and humanize,
 * counting events, and writing and reading the binary state block. The helpers read a beat in two
 * orders: the linked list is sorted by time, and the `events` vector is in insertion order.
 * `StateBuilder` lays out saved blocks byte by byte without using the sequencer's writer.
 * `drawsSince` measures how many random draws a call consumed by stepping a copy of the generator
 * until it matches. Each test builds its own sequencer, so no state carries from one test to the
 * next.
 */
#include "engine/ZQSequencer.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <string>
#include <vector>

namespace
{
using EventData = ZQSequencer::EventData;

// The defaults equal `StateRecord`'s defaults (note 1, velocity 100, pitch 1, duration 0.2, gain
// 0.75). This lets records built either way compare equal after a round trip.
EventData makeEvent (float velocity = 100.0f, int note = 1)
{
    EventData d;
    d.note = note;
    d.velocity = velocity;
    d.sampleOffset = 0;
    d.pitch = 1.0f;
    d.duration = 0.2f;
    d.gain = 0.75f;
    return d;
}

// One node as seen while walking the list: its time and its per-beat id.
struct ListEntry
{
    float time;
    std::uint64_t id;
};

// The time-sorted list of a beat, checked for consistent back links.
std::vector<ListEntry> walk (const ZQSequencer::Beat& beat)
{
    std::vector<ListEntry> out;
    const ZQSequencer::EventNode* prev = nullptr;
    for (auto* n = beat.head; n != nullptr; n = n->next)
    {
        // The head must have a null prev, and every later node's prev must be the node visited
        // just before it.
        EXPECT_EQ (n->prev, prev) << "broken back link at id " << n->id;
        out.push_back ({ n->time, n->id });
        prev = n;
    }
    // Only the counts are compared, not whether both hold the same nodes.
    EXPECT_EQ (out.size(), beat.events.size()) << "list and vector disagree";
    return out;
}

// List order is ascending time, and at equal times a later insert sits before earlier ones.
std::vector<std::uint64_t> idsInListOrder (const ZQSequencer::Beat& beat)
{
    std::vector<std::uint64_t> ids;
    for (const auto& e : walk (beat))
        ids.push_back (e.id);
    return ids;
}

// Vector order is insertion order, and removing a node keeps the others in their relative order.
std::vector<std::uint64_t> idsInVectorOrder (const ZQSequencer::Beat& beat)
{
    std::vector<std::uint64_t> ids;
    for (auto* n : beat.events)
        ids.push_back (n->id);
    return ids;
}

std::vector<unsigned char> bytesOf (const juce::MemoryBlock& b)
{
    // The bytes are copied into a vector so gtest can compare two blocks element by element and
    // print the difference.
    const auto* p = static_cast<const unsigned char*> (b.getData());
    return { p, p + b.getSize() };
}

//==============================================================================
// Hand-built saved patterns, independent of the writer.
struct StateRecord
{
    std::int32_t beat = 0;
    float time = 0.0f;
    std::int32_t note = 1;
    float velocity = 100.0f;
    std::int32_t sampleOffset = 0;
    float pitch = 1.0f;
    float duration = 0.2f;
    float gain = 0.75f;
};

// A block is a 60-byte header followed by 32 bytes per record, all little-endian whatever the
// host. The field defaults match the ones DefaultsMatchAFreshSlot checks on a new sequencer.
struct StateBuilder
{
    std::uint8_t snapOn = 1;
    std::int32_t editMode = 0, editModeAlt = 1, instrument = 0, snapIndex = 3;
    std::uint8_t dragModeHoriz = 0, dragModeVert = 1;
    std::int32_t length = 4, shuffleMode = 1;
    float humanize[6] = { 0.8f, 0.3f, 0.2f, 0.0f, 0.1f, 0.0f };
    std::int32_t syncMode = 1;
    std::vector<StateRecord> records;

    static void putI32 (std::vector<unsigned char>& v, size_t at, std::int32_t x)
    {
        // The cast to unsigned gives the two's-complement bits, so -1 is written as FF FF FF FF.
        const auto u = static_cast<std::uint32_t> (x);
        // Byte i holds bits 8i to 8i+7, so 0x01020304 is written as 04 03 02 01.
        for (int i = 0; i < 4; ++i)
            v[at + (size_t) i] = static_cast<unsigned char> ((u >> (8 * i)) & 0xff);
    }

    static void putF32 (std::vector<unsigned char>& v, size_t at, float f)
    {
        std::int32_t x;
        // memcpy copies the float's bit pattern into an int without breaking aliasing rules, so
        // NaN and infinity bits are written as they are.
        std::memcpy (&x, &f, 4);
        putI32 (v, at, x);
    }

    std::vector<unsigned char> bytes() const
    {
        // The vector is zero-filled, so the unused bytes 1–3 and 22–23 stay zero. Two records give
        // 60 + 64 = 124 bytes.
        std::vector<unsigned char> v (60 + 32 * records.size(), 0);
        v[0] = snapOn;
        putI32 (v, 4, editMode);
        putI32 (v, 8, editModeAlt);
        putI32 (v, 12, instrument);
        putI32 (v, 16, snapIndex);
        v[20] = dragModeHoriz;
        v[21] = dragModeVert;
        putI32 (v, 24, length);
        putI32 (v, 28, shuffleMode);
        // The six humanize floats fill bytes 32 to 55.
        for (size_t i = 0; i < 6; ++i)
            putF32 (v, 32 + 4 * i, humanize[i]);
        putI32 (v, 56, syncMode);

        for (size_t k = 0; k < records.size(); ++k)
        {
            const auto& r = records[k];
            // Records follow the header back to back; record 1 starts at byte 92.
            const size_t at = 60 + 32 * k;
            putI32 (v, at, r.beat);
            putF32 (v, at + 4, r.time);
            putI32 (v, at + 8, r.note);
            putF32 (v, at + 12, r.velocity);
            putI32 (v, at + 16, r.sampleOffset);
            putF32 (v, at + 20, r.pitch);
            putF32 (v, at + 24, r.duration);
            putF32 (v, at + 28, r.gain);
        }
        return v;
    }
};

//==============================================================================
// Extraction with exact sample positions: 1024 samples per beat makes every
// dyadic time an exact offset.
struct ExtractionFixture : ::testing::Test
{
    ZQSequencer seq;

    void SetUp() override
    {
        // Sets the exact-offset scale the fixture's opening comment describes, e.g. time 0.25 is
        // sample 256.
        seq.samplesPerBeat = 1024.0;
        // With humanize and shuffle off, offsets are plain truncated products of time and
        // samplesPerBeat.
        seq.slotHumanize = 0.0f;
        seq.slotShuffle = 0.0f;
        seq.length = 4;
    }

    void add (int beat, float time, float velocity = 100.0f)
    {
        // An ASSERT inside a helper returns only from the helper, so the calling test continues
        // even when an insert is refused.
        ASSERT_TRUE (seq.insertEvent (beat, makeEvent (velocity), time).has_value());
    }

    std::vector<int> offsets (double from, double to)
    {
        // `fillEventBuffer` returns how many events it wrote into `seq.eventBuffer`; the offsets
        // are collected in buffer order.
        const int n = seq.fillEventBuffer (from, to);
        std::vector<int> out;
        for (int i = 0; i < n; ++i)
            out.push_back (seq.eventBuffer[i].sampleOffset);
        return out;
    }
};

int drawsSince (const ZQUtilitiesFastRandomState& start, const ZQUtilitiesFastRandomState& now)
{
    // The generator is stepped forward from a copy of the earlier state, because the test cannot
    // run it backwards.
    auto s = start;
    // Gives up and returns -1 after 100001 comparisons, so a state that was never reached cannot
    // loop forever.
    for (int n = 0; n <= 100000; ++n)
    {
        if (s.x == now.x && s.y == now.y && s.z == now.z && s.w == now.w)
            return n;
        ZQUtilitiesFastRandomf (s);
    }
    return -1;
}
} // namespace

//==============================================================================
TEST (ZQSequencerEditing, DefaultsMatchAFreshSlot)
{
    ZQSequencer seq;
    EXPECT_EQ (seq.length.load(), 4);
    EXPECT_EQ (seq.syncMode.load(), 1);
    EXPECT_EQ (seq.shuffleMode.load(), 1);
    EXPECT_EQ (seq.beatPosition.load(), 0.0);
    EXPECT_FLOAT_EQ (seq.bpm.load(), 120.0f);
    EXPECT_EQ (seq.isPlaying.load(), 0);
    EXPECT_EQ (seq.viewState.snapOn.load(), 1);
    EXPECT_EQ (seq.viewState.editModeAlt.load(), 1);
    EXPECT_EQ (seq.viewState.snapIndex.load(), 3);
    EXPECT_EQ (seq.viewState.dragModeVert.load(), 1);
    const float amounts[6] = { 0.8f, 0.3f, 0.2f, 0.0f, 0.1f, 0.0f };
    for (int i = 0; i < 6; ++i)
        EXPECT_FLOAT_EQ (seq.humanizeAmounts[i].load(), amounts[i]);
    for (const auto& b : seq.beats)
        EXPECT_EQ (b.head, nullptr);
    // Both thumbnail arrays exist as soon as the sequencer is constructed.
    EXPECT_NE (seq.thumbnailPositions, nullptr);
    EXPECT_NE (seq.thumbnailVelocities, nullptr);
}

TEST (ZQSequencerEditing, InsertKeepsTimeOrderAndPutsLaterEqualTimesFirst)
{
    ZQSequencer seq;
    // Uses the beat's raw insert with the sequencer's lock, which bypasses insertEvent's checks.
    auto& beat = seq.beats[2];

    // Ids are counted per beat and start at 0.
    auto* first = beat.insert (makeEvent(), 0.5f, seq.lock);
    EXPECT_EQ (beat.head, first);
    EXPECT_EQ (first->next, nullptr);
    EXPECT_EQ (first->prev, nullptr);
    EXPECT_EQ (first->id, 0u);

    beat.insert (makeEvent(), 0.5f, seq.lock);      // id 1, equal time: goes before id 0
    beat.insert (makeEvent(), 0.25f, seq.lock);     // id 2, smallest: head
    beat.insert (makeEvent(), 0.75f, seq.lock);     // id 3, largest: end
    beat.insert (makeEvent(), 0.5f, seq.lock);      // id 4, before ids 1 and 0

    // By time: 0.25 (id 2), then the three 0.5 events newest first (4, 1, 0), then 0.75 (id 3).
    EXPECT_EQ (idsInListOrder (beat), (std::vector<std::uint64_t> { 2, 4, 1, 0, 3 }));
    EXPECT_EQ (idsInVectorOrder (beat), (std::vector<std::uint64_t> { 0, 1, 2, 3, 4 }));
}

TEST (ZQSequencerEditing, NotANumberTimeFromTheRawInsertGoesToTheEnd)
{
    ZQSequencer seq;
    auto& beat = seq.beats[0];
    beat.insert (makeEvent(), 0.5f, seq.lock);
    // The raw insert accepts a NaN time and places it after every finite time; a later 0.1 still
    // becomes the head.
    beat.insert (makeEvent(), std::numeric_limits<float>::quiet_NaN(), seq.lock);
    beat.insert (makeEvent(), 0.1f, seq.lock);
    EXPECT_EQ (idsInListOrder (beat), (std::vector<std::uint64_t> { 2, 0, 1 }));
}

TEST (ZQSequencerEditing, RemoveHeadMiddleOnlyAndMissing)
{
    ZQSequencer seq;
    const auto a = *seq.insertEvent (1, makeEvent(), 0.1f);
    const auto b = *seq.insertEvent (1, makeEvent(), 0.2f);
    const auto c = *seq.insertEvent (1, makeEvent(), 0.3f);

    EXPECT_FALSE (seq.removeEvent (1, 99));      // missing id: nothing changes
    EXPECT_FALSE (seq.removeEvent (0, a));       // right id, wrong beat
    // Beat numbers outside 0..15 are refused instead of indexing past `beats`.
    EXPECT_FALSE (seq.removeEvent (-1, a));
    EXPECT_FALSE (seq.removeEvent (16, a));
    EXPECT_EQ (idsInListOrder (seq.beats[1]), (std::vector<std::uint64_t> { a, b, c }));

    EXPECT_TRUE (seq.removeEvent (1, a));        // head: next becomes head with no prev
    ASSERT_NE (seq.beats[1].head, nullptr);
    EXPECT_EQ (seq.beats[1].head->id, b);
    EXPECT_EQ (seq.beats[1].head->prev, nullptr);

    EXPECT_TRUE (seq.removeEvent (1, c));        // tail
    EXPECT_EQ (idsInListOrder (seq.beats[1]), (std::vector<std::uint64_t> { b }));

    EXPECT_TRUE (seq.removeEvent (1, b));        // only event: beat empty
    EXPECT_EQ (seq.beats[1].head, nullptr);
    EXPECT_TRUE (seq.beats[1].events.empty());
    // A second removal of the same id finds nothing.
    EXPECT_FALSE (seq.removeEvent (1, b));
}

TEST (ZQSequencerEditing, RemovingFromTheMiddleKeepsVectorOrderOfTheOthers)
{
    ZQSequencer seq;
    // Ids 0..3 get times 0.9, 0.1, 0.5 and 0.3, so the list order is 1, 3, 2, 0.
    for (float t : { 0.9f, 0.1f, 0.5f, 0.3f })
        seq.insertEvent (0, makeEvent(), t);
    EXPECT_TRUE (seq.removeEvent (0, 2));  // time 0.5, in the middle of the list
    EXPECT_EQ (idsInVectorOrder (seq.beats[0]), (std::vector<std::uint64_t> { 0, 1, 3 }));
    EXPECT_EQ (idsInListOrder (seq.beats[0]), (std::vector<std::uint64_t> { 1, 3, 0 }));
}

TEST (ZQSequencerEditing, IdsGrowAfterRemovalsAndRestartAfterARead)
{
    ZQSequencer seq;
    EXPECT_EQ (*seq.insertEvent (3, makeEvent(), 0.0f), 0u);
    EXPECT_EQ (*seq.insertEvent (3, makeEvent(), 0.5f), 1u);
    EXPECT_TRUE (seq.removeEvent (3, 1));
    // The per-beat counter keeps growing after a removal, so a stale id can never name a newer
    // event.
    EXPECT_EQ (*seq.insertEvent (3, makeEvent(), 0.5f), 2u);   // never reused
    EXPECT_EQ (*seq.insertEvent (4, makeEvent(), 0.5f), 0u);   // per beat

    StateBuilder empty;
    const auto bytes = empty.bytes();
    // An accepted read restarts every beat's counter, even for beats the block has no records for.
    ASSERT_TRUE (seq.setState (bytes.data(), bytes.size()));
    EXPECT_EQ (*seq.insertEvent (3, makeEvent(), 0.5f), 0u);
    EXPECT_EQ (*seq.insertEvent (4, makeEvent(), 0.5f), 0u);
}

TEST (ZQSequencerEditing, ReplacementCountRisesWithEveryAcceptedReadOnly)
{
    ZQSequencer seq;
    EXPECT_EQ (seq.getReplacementCount(), 0u);

    // Edits keep the pattern: ids stay valid, the count stays.
    const auto id = *seq.insertEvent (2, makeEvent(), 0.25f);
    // `moveEvent` gives a new id but keeps the pattern, so it does not count as a replacement.
    ASSERT_TRUE (seq.moveEvent (2, id, 3, 0.5f).has_value());
    seq.setMidiNoteForAllEvents (4);
    EXPECT_EQ (seq.getReplacementCount(), 0u);

    StateBuilder empty;
    const auto bytes = empty.bytes();
    ASSERT_TRUE (seq.setState (bytes.data(), bytes.size()));
    ASSERT_TRUE (seq.setState (bytes.data(), bytes.size()));
    EXPECT_EQ (seq.getReplacementCount(), 2u);

    // A refused block replaces nothing.
    EXPECT_FALSE (seq.setState (bytes.data(), 10));
    EXPECT_EQ (seq.getReplacementCount(), 2u);
}

TEST (ZQSequencerEditing, InsertRefusesWhatCouldNotBeSavedOrPlayed)
{
    ZQSequencer seq;
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();

    struct Case { const char* what; int beat; float time; EventData data; };
    // Copies the default event and spoils one field, so each case differs from a valid event in
    // exactly one place.
    auto bad = [] (auto mutate) { auto d = makeEvent(); mutate (d); return d; };
    const Case cases[] = {
        { "beat -1", -1, 0.0f, makeEvent() },
        { "beat 16", 16, 0.0f, makeEvent() },
        { "time NaN", 0, nan, makeEvent() },
        { "time inf", 0, inf, makeEvent() },
        { "note 128", 0, 0.0f, makeEvent (100.0f, 128) },
        { "note -1", 0, 0.0f, makeEvent (100.0f, -1) },
        { "velocity NaN", 0, 0.0f, bad ([&] (EventData& d) { d.velocity = nan; }) },
        { "pitch inf", 0, 0.0f, bad ([&] (EventData& d) { d.pitch = inf; }) },
        { "duration NaN", 0, 0.0f, bad ([&] (EventData& d) { d.duration = nan; }) },
        { "gain -inf", 0, 0.0f, bad ([&] (EventData& d) { d.gain = -inf; }) },
    };
    // Each field is checked on its own: beat 0..15, finite time, note not 128 or -1, and finite
    // velocity, pitch, duration and gain.
    for (const auto& c : cases)
        EXPECT_FALSE (seq.insertEvent (c.beat, c.data, c.time).has_value()) << c.what;
    // None of the refused inserts left a node behind.
    EXPECT_EQ (seq.getNumEvents(), 0);
}

TEST (ZQSequencerEditing, PatternIsCappedAtMaxEvents)
{
    ZQSequencer seq;
    for (int i = 0; i < ZQSequencer::maxEvents; ++i)
        ASSERT_TRUE (seq.insertEvent (i % 16, makeEvent(), (float) (i / 16) / 128.0f).has_value()) << i;
    EXPECT_FALSE (seq.insertEvent (0, makeEvent(), 0.5f).has_value());
    EXPECT_EQ (seq.getNumEvents(), ZQSequencer::maxEvents);

    // A full pattern still saves into a block that reads back.
    seq.length = 16;
    const auto block = seq.getState();
    EXPECT_EQ (block.getSize(), 60u + 32u * (size_t) ZQSequencer::maxEvents);
    ZQSequencer other;
    EXPECT_TRUE (other.setState (block));
    EXPECT_EQ (other.getNumEvents(), ZQSequencer::maxEvents);
}

TEST (ZQSequencerEditing, MoveGivesANewIdAndKeepsTheValues)
{
    ZQSequencer seq;
    auto data = makeEvent (77.0f, 3);
    data.gain = 0.4f;
    const auto id = *seq.insertEvent (0, data, 0.25f);
    // Beat 2 already uses id 0, so the moved event gets id 1 in its new beat.
    seq.insertEvent (2, makeEvent(), 0.5f);

    const auto moved = seq.moveEvent (0, id, 2, 0.5f);
    ASSERT_TRUE (moved.has_value());
    EXPECT_EQ (*moved, 1u);
    EXPECT_EQ (seq.beats[0].head, nullptr);
    // Both events sit at 0.5, and the later arrival goes first.
    EXPECT_EQ (idsInListOrder (seq.beats[2]), (std::vector<std::uint64_t> { 1, 0 }));

    EventData got;
    float time = -1.0f;
    ASSERT_TRUE (seq.getEvent (2, *moved, got, time));
    EXPECT_EQ (got.note, 3);
    EXPECT_FLOAT_EQ (got.velocity, 77.0f);
    EXPECT_FLOAT_EQ (got.gain, 0.4f);
    EXPECT_FLOAT_EQ (time, 0.5f);

    // Within one beat.
    const auto again = seq.moveEvent (2, *moved, 2, 0.75f);
    ASSERT_TRUE (again.has_value());
    // At 0.75 the moved event now follows id 0 at 0.5.
    EXPECT_EQ (idsInListOrder (seq.beats[2]), (std::vector<std::uint64_t> { 0, *again }));

    // Refused moves (missing id, beat 16, NaN time) lose nothing; both events remain.
    EXPECT_FALSE (seq.moveEvent (2, 99, 1, 0.0f).has_value());
    EXPECT_FALSE (seq.moveEvent (2, 0, 16, 0.0f).has_value());
    EXPECT_FALSE (seq.moveEvent (2, 0, 1, std::numeric_limits<float>::quiet_NaN()).has_value());
    EXPECT_EQ (seq.getNumEvents(), 2);
}

TEST (ZQSequencerEditing, SetEventDataReplacesValuesInPlace)
{
    ZQSequencer seq;
    const auto id = *seq.insertEvent (1, makeEvent(), 0.5f);
    auto d = makeEvent (20.0f, 5);
    d.pitch = 1.5f;
    // The node keeps its id and place in the list; only its data changes.
    EXPECT_TRUE (seq.setEventData (1, id, d));
    EXPECT_EQ (seq.beats[1].head->data.note, 5);
    EXPECT_FLOAT_EQ (seq.beats[1].head->data.pitch, 1.5f);
    EXPECT_EQ (seq.beats[1].head->id, id);

    d.note = 300;
    // Note 300 is refused and the stored note 5 stays, so a refused update changes nothing.
    EXPECT_FALSE (seq.setEventData (1, id, d));
    EXPECT_FALSE (seq.setEventData (1, id + 1, makeEvent()));
    EXPECT_EQ (seq.beats[1].head->data.note, 5);
}

TEST (ZQSequencerEditing, NoteForAllEventsReachesBeatsBeyondTheLength)
{
    ZQSequencer seq;
    seq.length = 2;
    seq.insertEvent (0, makeEvent(), 0.0f);
    seq.insertEvent (1, makeEvent(), 0.5f);
    seq.insertEvent (9, makeEvent(), 0.5f);
    seq.insertEvent (15, makeEvent(), 0.9f);

    // Beats 9 and 15 lie beyond length 2 and still get the new note.
    EXPECT_TRUE (seq.setMidiNoteForAllEvents (6));
    for (const auto& b : seq.beats)
        for (auto* n : b.events)
            EXPECT_EQ (n->data.note, 6);

    // 128 is refused, and the earlier note 6 stays on every event.
    EXPECT_FALSE (seq.setMidiNoteForAllEvents (128));
    EXPECT_EQ (seq.beats[15].head->data.note, 6);
}

//==============================================================================
TEST (ZQUtilitiesFastRandomf, FirstValuesOfTheSequence)
{
    ZQUtilitiesFastRandomState s;
    EXPECT_FLOAT_EQ (ZQUtilitiesFastRandomf (s), 0.27557123f);
    // The state word after one draw; the masked check shows the low 24 bits the test relies on.
    EXPECT_EQ (s.w, 3701687786u);
    EXPECT_EQ (s.w & 0xFFFFFFu, 10700266u);
    EXPECT_FLOAT_EQ (ZQUtilitiesFastRandomf (s), -0.36648864f);
    EXPECT_FLOAT_EQ (ZQUtilitiesFastRandomf (s), -0.87275195f);
    EXPECT_FLOAT_EQ (ZQUtilitiesFastRandomf (s), 0.10158360f);

    // Every sequencer starts its own generator at the same place.
    ZQSequencer a, b;
    EXPECT_FLOAT_EQ (a.nextRandom(), 0.27557123f);
    EXPECT_FLOAT_EQ (b.nextRandom(), 0.27557123f);
}

TEST (ZQUtilitiesFastRandomf, StaysWithinMinusOneToOne)
{
    ZQUtilitiesFastRandomState s;
    float lo = 2.0f, hi = -2.0f;
    // Over 200000 draws the values stay within [-1, 1] and come within 0.001 of both ends.
    for (int i = 0; i < 200000; ++i)
    {
        const float v = ZQUtilitiesFastRandomf (s);
        lo = std::min (lo, v);
        hi = std::max (hi, v);
    }
    EXPECT_GE (lo, -1.0f);
    EXPECT_LE (hi, 1.0f);
    EXPECT_LT (lo, -0.999f);
    EXPECT_GT (hi, 0.999f);
}

//==============================================================================
TEST_F (ExtractionFixture, SelectionBoundariesOfAFreshWindow)
{
    struct Case { const char* what; float time; bool selected; };
    const Case cases[] = {
        { "exactly at from", 0.25f, true },
        { "0.00005 before from (tolerance)", 0.24995f, true },
        { "0.0002 before from", 0.2498f, false },
        { "just before to", 0.7499f, true },
        { "exactly at to", 0.75f, false },
    };

    for (const auto& c : cases)
    {
        // A fresh sequencer per case, so no window handed out earlier can affect the tolerance.
        ZQSequencer s;
        s.samplesPerBeat = 1024.0;
        s.insertEvent (1, makeEvent(), c.time);
        // The window 1.25..1.75 covers beat 1 times 0.25 to 0.75: the start is inclusive with a
        // small tolerance before it, and the end is exclusive.
        EXPECT_EQ (s.fillEventBuffer (1.25, 1.75), c.selected ? 1 : 0) << c.what;
    }
}

TEST_F (ExtractionFixture, OffsetsWithoutShuffleOrHumanizeTruncateTowardZero)
{
    add (0, 0.25f);
    add (0, 0.5f);
    add (1, 0.25f);
    // The products are 0.75, 1.5 and 1.25 × 3 = 3.75, which truncate to 0, 1 and 3.
    seq.samplesPerBeat = 3.0;  // 0.75 and 1.5 samples: truncation visible
    EXPECT_EQ (offsets (0.0, 1.5), (std::vector<int> { 0, 1, 3 }));
}

TEST_F (ExtractionFixture, WindowAcrossTheEndWrapsToBeatZero)
{
    add (3, 0.85f);   // before the window
    add (3, 0.95f);
    add (0, 0.05f);
    add (0, 0.15f);   // after the window

    // The window crosses length 4, so beat 0 is treated as beat 4: 0.05 becomes 4.05, while 4.15
    // lies past the end.
    const int n = seq.fillEventBuffer (3.875, 4.125);
    ASSERT_EQ (n, 2);
    // Beat 3 first, then beat 0 counted from position 4 + time.
    EXPECT_EQ (seq.eventBuffer[0].sampleOffset, (int) ((3.95f - 3.875) * 1024.0));
    EXPECT_EQ (seq.eventBuffer[1].sampleOffset, (int) ((4.05f - 3.875) * 1024.0));
    EXPECT_EQ (seq.eventBuffer[1].sampleOffset, 179);
}

TEST_F (ExtractionFixture, BeatsBeyondTheLengthAreKeptAndReturnWithIt)
{
    add (0, 0.0f);
    add (2, 0.5f);
    // Beat 2 lies beyond the shortened length: it is not played, but it is kept in the pattern.
    seq.length = 2;
    // Over four beats at length 2, beat 0 plays at 0 and again at beat 2, which is 2048 samples.
    EXPECT_EQ (offsets (0.0, 4.0), (std::vector<int> { 0, 2048 }));   // beat 0 twice, beat 2 silent
    EXPECT_EQ (seq.beats[2].events.size(), 1u);

    // The second pass is handled as a fresh start, not as a continuation of the window that ended
    // at 4.
    seq.resetWindowContinuity();
    seq.length = 4;
    // With length 4, beat 2's event plays at 2.5 × 1024 = 2560.
    EXPECT_EQ (offsets (0.0, 4.0), (std::vector<int> { 0, 2560 }));
}

TEST_F (ExtractionFixture, EighthShuffleMovesOnlyTheOffBeatEighth)
{
    seq.shuffleMode = 0;
    seq.slotShuffle = 1.0f;
    // At full eighth shuffle the off-beat eighth 0.5 moves to 0.75, a shift of a quarter beat.
    for (float t : { 0.25f, 0.4375f, 0.5f, 0.5625f })
        add (0, t);
    add (1, 0.5f);

    // 0.5 -> 0.75; the window edges 0.4375 and 0.5625 and the sixteenth 0.25 stay.
    EXPECT_EQ (offsets (0.0, 2.0), (std::vector<int> { 256, 448, 768, 576, 1024 + 768 }));
}

TEST_F (ExtractionFixture, SixteenthShuffleMovesBothOffBeatSixteenths)
{
    seq.shuffleMode = 1;
    seq.slotShuffle = 1.0f;
    for (float t : { 0.25f, 0.5f, 0.75f })
        add (0, t);
    // At full amount the sixteenth shuffle moves 0.25 and 0.75 by an eighth of a beat, to 384 and
    // 896.
    EXPECT_EQ (offsets (0.0, 1.0), (std::vector<int> { 384, 512, 896 }));

    seq.resetWindowContinuity();
    seq.slotShuffle = 0.5f;  // half the shift
    // At amount 0.5 the shift is 64 samples: 0.3125 × 1024 = 320 and 0.8125 × 1024 = 832.
    EXPECT_EQ (offsets (0.0, 1.0), (std::vector<int> { 320, 512, 832 }));
}

TEST_F (ExtractionFixture, UnknownShuffleModeMeansNoShuffle)
{
    seq.shuffleMode = 7;
    seq.slotShuffle = 1.0f;
    for (float t : { 0.25f, 0.5f, 0.75f })
        add (0, t);
    // Mode 7 matches no shuffle mode, so the times play unshifted.
    EXPECT_EQ (offsets (0.0, 1.0), (std::vector<int> { 256, 512, 768 }));
}

TEST_F (ExtractionFixture, ShuffledEventIsSelectedByItsUnshiftedTime)
{
    seq.shuffleMode = 0;
    seq.slotShuffle = 1.0f;
    add (0, 0.5f);
    add (0, 0.7f);
    // The window ends at 0.6 (614 samples); the event at 0.5 lands at 0.75.
    EXPECT_EQ (offsets (0.0, 0.6), (std::vector<int> { 768 }));
}

TEST_F (ExtractionFixture, TimeHumanizeUsesOneDrawPerVisitedEvent)
{
    seq.slotHumanize = 1.0f;
    seq.humanizeAmounts[0] = 1.0f;   // Time
    // With Smartness 0, velocity does not scale the time shift.
    seq.humanizeAmounts[5] = 0.0f;   // Smartness
    add (0, 0.0f);
    add (0, 0.5f);
    add (0, 0.9f);  // visited, not selected

    // Draws 0.27557123 and -0.36648864 move the two events by a tenth of that.
    seq.samplesPerBeat = 1000.0;
    const auto start = seq.humanizeRandom;
    // Each draw moves an event by a tenth of a beat times the draw: 0.2756 × 100 = 27.6 → 27, and
    // 500 − 36.6 = 463.4 → 463.
    EXPECT_EQ (offsets (0.0, 0.75), (std::vector<int> { 27, 463 }));
    // Three draws: the event at 0.9 draws its value even though it lies outside the window.
    EXPECT_EQ (drawsSince (start, seq.humanizeRandom), 3);
}

TEST_F (ExtractionFixture, ShortWindowsDrawForEveryEventOfTheirBeatsAndSeeEditsAtOnce)
{
    // Many short contiguous windows through beats 1 and 2, as small render calls make them; the
    // pattern is edited just ahead of the windows half-way. Each window selects exactly the events
    // inside it and draws once for every event of the beats it touches, whatever it selects.
    seq.slotHumanize = 1.0f;
    std::vector<std::pair<int, float>> events = { { 1, 0.2f }, { 1, 0.5f }, { 1, 0.8f }, { 2, 0.1f } };
    for (const auto& e : events)
        add (e.first, e.second);

    const auto start = seq.humanizeRandom;
    int expectedDraws = 0;
    int played = 0;
    bool edited = false;

    // Windows 1/128 of a beat long, from 1.0 up to 2.5; each starts where the last ended.
    for (double from = 1.0; from < 2.5;)
    {
        const double to = from + 1.0 / 128.0;

        // The edit happens once, at the first window at or after 1.3, ahead of the events at 0.45
        // and 0.8.
        if (! edited && from >= 1.3)
        {
            // One event lands between the window and the next event, one goes.
            edited = true;
            add (1, 0.45f);
            events.push_back ({ 1, 0.45f });
            // The edit lock is held until the end of this block, while the beat's event vector is
            // walked.
            auto lock = seq.lockForEditing();
            for (const auto* node : seq.beats[1].events)
                if (node->time == 0.8f)
                {
                    ASSERT_TRUE (seq.removeEvent (1, node->id));
                    // Stops right away, since the removal changes the vector being walked.
                    break;
                }
            events.erase (std::find (events.begin(), events.end(), std::pair<int, float> { 1, 0.8f }));
        }

        int inside = 0;
        for (const auto& e : events)
        {
            // The expected count uses absolute position, beat plus time, with the same half-open
            // window.
            const double p = e.first + (double) e.second;
            if (from <= p && p < to)
                ++inside;
            // A window such as 1.9921875..2.0 has floor(to) = 2, so beat 2's events count as drawn
            // too.
            if (e.first >= (int) std::floor (from) && e.first <= (int) std::floor (to))
                ++expectedDraws;
        }

        const int selected = seq.fillEventBuffer (from, to);
        ASSERT_EQ (selected, inside) << "window at " << from;
        ASSERT_EQ (drawsSince (start, seq.humanizeRandom), expectedDraws) << "window at " << from;
        played += selected;
        from = to;
    }

    // 1.8 was removed before any window reached it, so it never plays.
    EXPECT_EQ (played, 4);   // 1.2, the added 1.45, 1.5 and 2.1
}

TEST_F (ExtractionFixture, NegativeTimeHumanizeGivesNegativeOffsets)
{
    seq.slotHumanize = 1.0f;
    seq.humanizeAmounts[0] = 1.0f;
    seq.humanizeAmounts[5] = 0.0f;
    seq.samplesPerBeat = 1000.0;
    // Skips one draw so the event gets the second value, -0.36648864.
    seq.nextRandom();  // the next draw is -0.36648864
    add (0, 0.0f);
    // −0.3665 × 0.1 beat × 1000 = −36.6, which truncates toward zero to −36; offsets may be
    // negative.
    EXPECT_EQ (offsets (0.0, 0.5), (std::vector<int> { -36 }));
}

TEST_F (ExtractionFixture, SmartnessKeepsLoudEventsSteady)
{
    seq.slotHumanize = 1.0f;
    seq.humanizeAmounts[0] = 1.0f;
    seq.humanizeAmounts[5] = 1.0f;
    seq.samplesPerBeat = 1000.0;
    // The first event still uses up draw 0.2756, but s = 0 scales its shift to nothing.
    add (0, 0.25f, 127.0f);    // s = 0: no change
    add (0, 0.5f, 63.5f);      // s = 0.5; draw -0.36648864
    // −0.3665 × 0.1 × 0.5 × 1000 = −18.3, so 500 − 18.3 = 481.7 truncates to 481.
    EXPECT_EQ (offsets (0.0, 1.0), (std::vector<int> { 250, 481 }));
}

TEST_F (ExtractionFixture, EmptyAndBackwardWindowsDrawNothing)
{
    add (1, 0.5f);
    const auto start = seq.humanizeRandom;
    // Beats 2 and 3 hold no events, so there is nothing to visit and nothing is drawn.
    EXPECT_EQ (seq.fillEventBuffer (2.0, 3.5), 0);       // only empty beats
    EXPECT_EQ (seq.fillEventBuffer (1.9, 0.5), 0);       // floor(from) after floor(to)
    // A NaN start, an infinite end and a start of −1e300 are all refused before any events are
    // visited.
    EXPECT_EQ (seq.fillEventBuffer (std::numeric_limits<double>::quiet_NaN(), 1.0), 0);
    EXPECT_EQ (seq.fillEventBuffer (0.0, std::numeric_limits<double>::infinity()), 0);
    EXPECT_EQ (seq.fillEventBuffer (-1.0e300, 1.0), 0);
    // None of the calls above consumed a random value.
    EXPECT_EQ (drawsSince (start, seq.humanizeRandom), 0);
}

TEST_F (ExtractionFixture, HugeWindowOnAnEmptyPatternReturns)
{
    // A window of 9e8 beats over an empty pattern must still return, and it hands out nothing.
    EXPECT_EQ (seq.fillEventBuffer (0.0, 9.0e8), 0);
}

TEST_F (ExtractionFixture, NegativeBeatNumbersMapIntoThePattern)
{
    add (3, 0.5f);
    // The window −1..0 maps to beat 3 of the four, so 0.5 gives offset 512.
    EXPECT_EQ (offsets (-1.0, 0.0), (std::vector<int> { 512 }));
}

TEST_F (ExtractionFixture, NeverWritesPastTheBuffer)
{
    for (int i = 0; i < 300; ++i)
        add (0, (float) i / 300.0f);

    // 300 events in one beat, but the fixed buffer holds only eventBufferSize of them.
    EXPECT_EQ (seq.fillEventBuffer (0.0, 1.0), ZQSequencer::eventBufferSize);

    EventData small[6];
    small[5].note = 42;
    // Without the reset, this window would repeat the last one and hand out nothing.
    seq.resetWindowContinuity();
    // A caller's buffer with capacity 5 gets five events, and the sentinel in `small[5]` stays 42.
    EXPECT_EQ (seq.fillEventBuffer (0.0, 1.0, small, 5), 5);
    EXPECT_EQ (small[5].note, 42);
    EXPECT_EQ (seq.fillEventBuffer (0.0, 1.0, small, 0), 0);
    // A capacity of zero and a null buffer both give 0.
    EXPECT_EQ (seq.fillEventBuffer (0.0, 1.0, nullptr, 5), 0);
}

TEST_F (ExtractionFixture, HugeSamplesPerBeatSaturatesInsteadOfOverflowing)
{
    add (0, 0.5f);
    seq.samplesPerBeat = 1.0e12;
    // 0.5 × 1e12 samples is far above the int range, so the offset is clamped to INT_MAX.
    EXPECT_EQ (offsets (0.0, 1.0), (std::vector<int> { std::numeric_limits<int>::max() }));
}

//==============================================================================
// Windows that continue each other hand out every event exactly once.
TEST_F (ExtractionFixture, ContiguousWindowsNeverRepeatAnEventNearTheBoundary)
{
    add (0, 0.49995f);
    // 0.49995 lies inside 0.25..0.5 and is handed out there.
    EXPECT_EQ (seq.fillEventBuffer (0.25, 0.5), 1);
    // The second window continues the first, so the tolerance does not hand the event out again.
    EXPECT_EQ (seq.fillEventBuffer (0.5, 0.75), 0);   // the tolerance does not reach back
}

TEST_F (ExtractionFixture, WindowJoinedAcrossTheWrapNeverRepeatsAnEvent)
{
    add (0, 0.1f);
    add (0, 0.09995f);
    const double end = 4.1;
    const int first = seq.fillEventBuffer (3.5, end);
    // After wrapping, `fmod` gives about 0.1, and the boundary may round either way; the sum of 2
    // shows each event was handed out once, however it rounds.
    const int second = seq.fillEventBuffer (std::fmod (end, 4.0), 0.7);
    EXPECT_EQ (first + second, 2);
}

TEST_F (ExtractionFixture, TempoRiseWindowPicksUpWhatLiesInTheGap)
{
    // The slot voice starts the next window 0.0001 after the previous end when
    // the tempo rises; events in between must not be lost, even across a beat.
    add (0, 0.99997f);
    add (1, 0.5f);
    const double end = 0.99995;
    // The event at 0.99997 lies past this window's end of 0.99995.
    EXPECT_EQ (seq.fillEventBuffer (0.5, end), 0);
    const auto start = seq.humanizeRandom;
    // The next window starts 0.0001 later and still picks up the event in the gap, plus beat 1's
    // 0.5, with one draw each.
    EXPECT_EQ (offsets (end + ZQSequencer::selectionTolerance, 1.75).size(), 2u);
    EXPECT_EQ (drawsSince (start, seq.humanizeRandom), 2);
}

TEST_F (ExtractionFixture, OverlappingWindowDoesNotHandOutAgain)
{
    add (0, 0.3f);
    add (0, 0.6f);
    // This first window hands out 0.3.
    EXPECT_EQ (seq.fillEventBuffer (0.0, 0.5), 1);
    // Only 0.6 is new: (0.6 − 0.25) × 1024 = 358.4 → 358.
    EXPECT_EQ (offsets (0.25, 0.75), (std::vector<int> { (int) ((0.6f - 0.25) * 1024.0) }));
}

TEST_F (ExtractionFixture, JumpOrFreshStartKeepsTheTolerance)
{
    add (2, 0.24995f);
    add (0, 0.49995f);
    EXPECT_EQ (seq.fillEventBuffer (0.0, 0.25), 0);
    // 2.25 does not continue 0.25, so the window counts as a jump; the tolerance reaches back and
    // catches 2.24995.
    EXPECT_EQ (seq.fillEventBuffer (2.25, 2.5), 1);   // a jump: tolerance applies

    EXPECT_EQ (seq.fillEventBuffer (0.25, 0.5), 1);
    seq.resetWindowContinuity();                      // a fresh start at the same place
    // After the reset the tolerance applies again, so 0.49995 is handed out even though the
    // previous window already played it.
    EXPECT_EQ (seq.fillEventBuffer (0.5, 0.75), 1);
}

TEST_F (ExtractionFixture, LongRunOfBlocksPlaysEveryEventOncePerPass)
{
    // Events at awkward places: on beats, a tenth, just before beat ends, just
    // after beat starts.
    const float times[] = { 0.0f, 0.1f, 0.3f, 0.49995f, 0.5f, 0.99995f, 0.99999f, 0.00001f };
    int perPass = 0;
    for (int b = 0; b < 3; ++b)
        for (float t : times)
        {
            add (b, t);
            ++perPass;
        }
    // Three beats of eight events, so 24 events per pass.
    seq.length = 3;

    // Free-running slot clock (the next window starts at the wrapped end) and
    // a host-synced one (the start recomputed with a tiny error each block).
    for (int variant = 0; variant < 2; ++variant)
    {
        seq.resetWindowContinuity();
        // Beats per sample at 133 BPM and 44100 samples per second.
        const double bps = (133.0 / 60.0) / 44100.0;
        double pos = 0.0;
        long total = 0;
        const int blocks = 40000;
        for (int i = 0; i < blocks; ++i)
        {
            // Block sizes range from 64 to 1023 samples and change every block.
            const int n = 64 + (i * 37) % 960;
            const double end = pos + n * bps;
            total += seq.fillEventBuffer (pos, end);
            // The next start wraps at the length of 3 beats.
            pos = std::fmod (end, 3.0);
            if (variant == 1)
                pos += (i % 3 - 1) * 1.0e-12;
        }
        double beatsPlayed = 0.0;
        for (int i = 0; i < blocks; ++i)
            beatsPlayed += (64 + (i * 37) % 960) * bps;
        // The summed block lengths give the beats played, and whole passes over 3 beats.
        const long passes = (long) std::floor (beatsPlayed / 3.0);

        // The completed passes plus the events of the partial one; the
        // allowance of one covers an event right at the very last window end.
        const double rest = beatsPlayed - (double) passes * 3.0;
        long partial = 0;
        for (int b = 0; b < 3; ++b)
            for (float t : times)
                if ((double) t + b < rest)
                    ++partial;
        EXPECT_NEAR ((double) total, (double) (passes * perPass + partial), 1.0) << "variant " << variant;
    }
}

//==============================================================================
TEST (ZQSequencerHumanize, WithHumanizeZeroNothingIsRandom)
{
    // Every amount is at full except Smartness; with a slot amount of 0 the draws of 1 below
    // change nothing.
    const float amounts[6] = { 1.0f, 1.0f, 1.0f, 1.0f, 1.0f, 0.0f };
    auto e = makeEvent (63.7f);
    e.pitch = 1.2f;
    e.duration = 2.0f;
    e.gain = 0.6f;

    struct Case { float P, D; float pitch; float duration; };
    const Case cases[] = {
        { 0.5f, 1.0f, 1.2f, 2.0f },           // neutral Pitch and Duration keep the stored values
        { 0.75f, 1.0f, 1.5f, 2.0f },          // (P + 0.5) x pitch
        { 0.5f, 0.0f, 1.2f, 8.0f },           // Duration 0 gives the longest
        { 1.0f, 0.5f, 1.8f, 5.0f },           // b = 1 - n / 2, n = 1 - 1.8 / 7.8
    };
    for (const auto& c : cases)
    {
        // The four trailing 1.0 draws would move every value if the slot amount were not 0.
        const auto r = ZQSequencer::computeHumanized (e, 0.0f, amounts, c.P, c.D, 1.0f, 1.0f, 1.0f, 1.0f);
        EXPECT_NEAR (r.pitch, c.pitch, 1.0e-5f) << c.P << " " << c.D;
        // 63.7 truncates to 63.
        EXPECT_EQ (r.velocity, 63);
        EXPECT_NEAR (r.duration, c.duration, 1.0e-5f) << c.P << " " << c.D;
        EXPECT_FLOAT_EQ (r.gain, 0.6f);
    }
}

TEST (ZQSequencerHumanize, SmartnessOneLeavesFullVelocityUntouched)
{
    const float amounts[6] = { 1.0f, 1.0f, 1.0f, 1.0f, 1.0f, 1.0f };
    auto e = makeEvent (127.0f);
    e.pitch = 1.1f;
    e.duration = 1.0f;
    e.gain = 0.5f;
    for (float u : { -1.0f, 1.0f })
    {
        // Velocity 127 gives s = 0, so extreme draws in either direction leave every value as
        // stored.
        const auto r = ZQSequencer::computeHumanized (e, 1.0f, amounts, 0.5f, 1.0f, u, u, u, u);
        EXPECT_FLOAT_EQ (r.pitch, 1.1f);
        EXPECT_EQ (r.velocity, 127);
        EXPECT_NEAR (r.duration, 1.0f, 1.0e-6f);
        EXPECT_FLOAT_EQ (r.gain, 0.5f);
    }

    // A softer event is moved: velocity 63.5 gives s = 0.5.
    auto soft = makeEvent (63.5f);
    // All four draws are +1 at full amounts; each shift is halved by s = 0.5.
    const auto r = ZQSequencer::computeHumanized (soft, 1.0f, amounts, 0.5f, 1.0f, 1.0f, 1.0f, 1.0f, 1.0f);
    EXPECT_FLOAT_EQ (r.pitch, 1.25f);               // 1 + 0.5 x 0.5
    EXPECT_EQ (r.velocity, 95);                     // 63.5 + 63 x 0.5 = 95
    EXPECT_NEAR (r.duration, 1.7f, 1.0e-5f);        // 0.2 + 3 x 0.5
}

TEST (ZQSequencerHumanize, ValuesAreClampedToTheirRanges)
{
    const float amounts[6] = { 0.0f, 1.0f, 1.0f, 1.0f, 1.0f, 0.0f };
    auto e = makeEvent (120.0f);
    e.pitch = 1.9f;
    e.duration = 7.9f;
    e.gain = 0.9f;
    // Upward draws on high values reach the bounds these cases show: pitch 1.9999, velocity 127,
    // duration 8, gain 1.
    auto hi = ZQSequencer::computeHumanized (e, 1.0f, amounts, 0.5f, 1.0f, 1.0f, 1.0f, 1.0f, 1.0f);
    EXPECT_FLOAT_EQ (hi.pitch, 1.9999f);
    EXPECT_EQ (hi.velocity, 127);
    EXPECT_FLOAT_EQ (hi.duration, 8.0f);
    EXPECT_FLOAT_EQ (hi.gain, 1.0f);

    auto low = makeEvent (10.0f);
    low.pitch = 0.2f;
    low.duration = 0.3f;
    low.gain = 0.0f;
    // Downward draws on low values reach the lower bounds: pitch 0.1, velocity 1, duration 0.2,
    // gain 0.
    auto lo = ZQSequencer::computeHumanized (low, 1.0f, amounts, 0.5f, 1.0f, -1.0f, -1.0f, -1.0f, -1.0f);
    EXPECT_FLOAT_EQ (lo.pitch, 0.1f);
    EXPECT_EQ (lo.velocity, 1);
    EXPECT_FLOAT_EQ (lo.duration, 0.2f);
    EXPECT_FLOAT_EQ (lo.gain, 0.0f);
}

TEST (ZQSequencerHumanize, GainFloorAndSilentEvents)
{
    // Only the Gain amount is on, so only the last draw matters.
    const float amounts[6] = { 0.0f, 0.0f, 1.0f, 0.0f, 0.0f, 0.0f };
    auto silent = makeEvent();
    silent.gain = 0.0f;
    // A draw of +1 raises a silent event by 0.5, and −1 leaves it at 0.
    EXPECT_FLOAT_EQ (ZQSequencer::computeHumanized (silent, 1.0f, amounts, 0.5f, 1.0f, 0, 0, 0, 1.0f).gain, 0.5f);
    EXPECT_FLOAT_EQ (ZQSequencer::computeHumanized (silent, 1.0f, amounts, 0.5f, 1.0f, 0, 0, 0, -1.0f).gain, 0.0f);

    auto quiet = makeEvent();
    quiet.gain = 0.3f;   // would fall to -0.2: keeps its stored gain
    // A gain that would fall below 0 keeps its stored value instead of being clamped.
    EXPECT_FLOAT_EQ (ZQSequencer::computeHumanized (quiet, 1.0f, amounts, 0.5f, 1.0f, 0, 0, 0, -1.0f).gain, 0.3f);
    quiet.gain = 0.5f;   // 0.5 - 0.45 = 0.05 stays
    EXPECT_NEAR (ZQSequencer::computeHumanized (quiet, 1.0f, amounts, 0.5f, 1.0f, 0, 0, 0, -0.9f).gain, 0.05f, 1.0e-6f);
}

TEST (ZQSequencerHumanize, DrawsFourValuesInPitchVelocityDurationGainOrder)
{
    ZQSequencer seq;
    seq.slotHumanize = 1.0f;
    const float amounts[6] = { 0.0f, 1.0f, 1.0f, 1.0f, 1.0f, 0.0f };
    for (int i = 0; i < 6; ++i)
        seq.humanizeAmounts[i] = amounts[i];
    auto e = makeEvent (64.0f);
    e.duration = 4.0f;
    e.gain = 0.5f;

    // `humanize` takes its slot amount and amounts from the sequencer and its draws from the
    // sequencer's generator; these are the first four draws after construction.
    const auto r = seq.humanize (e, 0.5f, 1.0f);
    const auto expected = ZQSequencer::computeHumanized (e, 1.0f, amounts, 0.5f, 1.0f,
                                                         0.27557123f, -0.36648864f, -0.87275195f, 0.10158360f);
    EXPECT_FLOAT_EQ (r.pitch, expected.pitch);
    EXPECT_EQ (r.velocity, expected.velocity);
    EXPECT_FLOAT_EQ (r.duration, expected.duration);
    EXPECT_FLOAT_EQ (r.gain, expected.gain);
    EXPECT_NEAR (r.pitch, 1.0f + 0.5f * 0.27557123f, 1.0e-6f);
    // 64 − 63 × 0.3665 = 40.9, which truncates to 40.
    EXPECT_EQ (r.velocity, (int) (64.0f - 63.0f * 0.36648864f));
}

//==============================================================================
TEST (ZQSequencerCount, CountsEventsBeforeTheStart)
{
    ZQSequencer seq;
    seq.length = 4;
    seq.insertEvent (0, makeEvent(), 0.0f);
    seq.insertEvent (0, makeEvent(), 0.5f);
    seq.insertEvent (2, makeEvent(), 0.25f);
    // Beat 5 lies beyond length 4 and is never counted.
    seq.insertEvent (5, makeEvent(), 0.25f);   // beyond the length

    EXPECT_EQ (seq.countEventsBefore (0.0), 0);
    // Counts events strictly before the position, so the event at 0.0 counts and the one at 0.5
    // does not.
    EXPECT_EQ (seq.countEventsBefore (0.5), 1);
    EXPECT_EQ (seq.countEventsBefore (2.0), 2);
    EXPECT_EQ (seq.countEventsBefore (2.25), 2);
    // Gives 0 at 2.3, where no event within the length lies at or after the position.
    EXPECT_EQ (seq.countEventsBefore (2.3), 0);   // nothing at or after it
}

//==============================================================================
TEST (ZQSequencerState, EmptyPatternIsTheHeaderAlone)
{
    ZQSequencer seq;
    seq.viewState.snapOn = 0;
    seq.viewState.editMode = 2;
    seq.viewState.editModeAlt = 3;
    seq.viewState.instrument = 5;
    seq.viewState.snapIndex = 7;
    seq.viewState.dragModeHoriz = 1;
    seq.viewState.dragModeVert = 0;
    seq.length = 8;
    seq.shuffleMode = 0;
    seq.syncMode = 2;
    const float amounts[6] = { 0.1f, 0.2f, 0.3f, 0.4f, 0.5f, 0.6f };
    for (int i = 0; i < 6; ++i)
        seq.humanizeAmounts[i] = amounts[i];

    StateBuilder expected;
    expected.snapOn = 0;
    expected.editMode = 2;
    expected.editModeAlt = 3;
    expected.instrument = 5;
    expected.snapIndex = 7;
    expected.dragModeHoriz = 1;
    expected.dragModeVert = 0;
    expected.length = 8;
    expected.shuffleMode = 0;
    expected.syncMode = 2;
    std::copy (amounts, amounts + 6, expected.humanize);

    // Each header field lands at its offset, and a pattern with no events adds no record bytes.
    EXPECT_EQ (bytesOf (seq.getState()), expected.bytes());
}

TEST (ZQSequencerState, RecordsAreWrittenBeatByBeatInInsertionOrder)
{
    ZQSequencer seq;
    seq.length = 3;
    auto d = makeEvent (90.0f, 2);
    // sampleOffset is written as stored, even when negative.
    d.sampleOffset = -77;
    d.pitch = 1.25f;
    d.duration = 3.0f;
    d.gain = 0.5f;
    // Records follow beat order, and within a beat the vector's insertion order, not time order.
    seq.insertEvent (2, d, 0.125f);
    seq.insertEvent (0, d, 0.75f);
    seq.insertEvent (0, d, 0.25f);
    seq.insertEvent (3, d, 0.5f);     // beyond the length: not written

    StateBuilder expected;
    expected.length = 3;
    for (auto [beat, time] : { std::pair<int, float> { 0, 0.75f }, { 0, 0.25f }, { 2, 0.125f } })
        expected.records.push_back ({ beat, time, 2, 90.0f, -77, 1.25f, 3.0f, 0.5f });

    EXPECT_EQ (bytesOf (seq.getState()), expected.bytes());
}

TEST (ZQSequencerState, WriteReadWriteGivesIdenticalBytes)
{
    ZQSequencer seq;
    seq.length = 5;
    seq.viewState.instrument = 3;
    seq.shuffleMode = 0;
    for (int b = 0; b < 16; ++b)
        for (int k = 0; k < 3; ++k)
        {
            auto d = makeEvent (10.0f + (float) (b * 3 + k), 4);
            d.sampleOffset = b * 1000 + k;
            // k = 0, 1, 2 give times 0, 1/3 and 2/3, since (k × 7) % 3 is 0, 1, 2.
            seq.insertEvent (b, d, (float) ((k * 7) % 3) / 3.0f);
        }
    seq.insertEvent (1, makeEvent (50.0f), 0.0f);   // equal time with an earlier one

    const auto first = seq.getState();
    EXPECT_EQ (first.getSize(), 60u + 32u * 16u);   // 5 beats x 3 + 1

    ZQSequencer other;
    ASSERT_TRUE (other.setState (first));
    EXPECT_EQ (bytesOf (other.getState()), bytesOf (first));
    EXPECT_EQ (other.viewState.instrument.load(), 3);
    EXPECT_EQ (other.shuffleMode.load(), 0);
    // Beats past length 5 were never written, so the copy has nothing there.
    for (int b = 5; b < 16; ++b)
        EXPECT_EQ (other.beats[b].head, nullptr) << "beat " << b;
}

TEST (ZQSequencerState, EqualTimesKeepTheirListOrderAfterARoundTrip)
{
    ZQSequencer seq;
    // Velocities mark the events: 11, 22 and 44 share time 0.5.
    seq.insertEvent (1, makeEvent (11.0f), 0.5f);
    seq.insertEvent (1, makeEvent (22.0f), 0.5f);
    seq.insertEvent (1, makeEvent (33.0f), 0.25f);
    seq.insertEvent (1, makeEvent (44.0f), 0.5f);

    auto velocities = [] (const ZQSequencer& s) {
        std::vector<float> v;
        for (auto* n = s.beats[1].head; n != nullptr; n = n->next)
            v.push_back (n->data.velocity);
        return v;
    };

    ZQSequencer other;
    // Records are written in insertion order and read back in that order, so the later-first rule
    // at equal times rebuilds the same list.
    ASSERT_TRUE (other.setState (seq.getState()));
    EXPECT_EQ (velocities (other), velocities (seq));
    EXPECT_EQ (velocities (other), (std::vector<float> { 33.0f, 44.0f, 22.0f, 11.0f }));

    // Ids are 0..k-1 in record order and the next insert gets k.
    EXPECT_EQ (idsInVectorOrder (other.beats[1]), (std::vector<std::uint64_t> { 0, 1, 2, 3 }));
    EXPECT_EQ (*other.insertEvent (1, makeEvent(), 0.9f), 4u);
}

TEST (ZQSequencerState, TrailingPartialRecordIsIgnored)
{
    StateBuilder b;
    b.records.push_back ({ 0, 0.0f });
    b.records.push_back ({ 1, 0.5f });
    for (size_t extra : { 1u, 16u, 31u })
    {
        auto bytes = b.bytes();
        // 1, 16 or 31 bytes of filler are too short to make a record and are ignored.
        bytes.resize (bytes.size() + extra, 0xAB);
        ZQSequencer seq;
        ASSERT_TRUE (seq.setState (bytes.data(), bytes.size())) << extra;
        EXPECT_EQ (seq.getNumEvents(), 2) << extra;
    }
}

TEST (ZQSequencerState, ReadReplacesEveryBeatAndKeepsRecordsBeyondTheLength)
{
    ZQSequencer seq;
    for (int b = 0; b < 16; ++b)
        seq.insertEvent (b, makeEvent(), 0.5f);

    StateBuilder b;
    b.length = 2;
    b.records.push_back ({ 0, 0.25f });
    b.records.push_back ({ 12, 0.75f });   // stored, not played, not written
    const auto bytes = b.bytes();
    // An accepted read clears every beat first, including ones the block has no records for.
    ASSERT_TRUE (seq.setState (bytes.data(), bytes.size()));

    EXPECT_EQ (seq.getNumEvents(), 2);
    EXPECT_EQ (seq.beats[0].events.size(), 1u);
    EXPECT_EQ (seq.beats[12].events.size(), 1u);
    // Beat 12 lies past length 2, so it is not written back.
    EXPECT_EQ (seq.getState().getSize(), 60u + 32u);

    seq.samplesPerBeat = 1024.0;
    // At length 2, beat 0 plays at 0, 2, …, 14: eight times over 16 beats.
    EXPECT_EQ (seq.fillEventBuffer (0.0, 16.0), 8);   // beat 0 eight times over 16 beats
}

TEST (ZQSequencerState, FactoryLikeValuesAreAccepted)
{
    StateBuilder b;
    b.length = 8;
    b.editModeAlt = 3;
    b.instrument = 7;
    b.snapIndex = 0;
    b.shuffleMode = 0;
    b.syncMode = 1;
    for (int k = 0; k < 97; ++k)
        b.records.push_back ({ k * 8 / 97, 0.9999f * (float) (k % 13) / 12.0f, 8, 7.0f + (float) k, 12345,
                               0.14f + 0.0175f * (float) (k % 97), 0.2f + 0.08f * (float) (k % 98), (float) (k % 2) });
    const auto bytes = b.bytes();
    EXPECT_TRUE (ZQSequencer::validateState (bytes.data(), bytes.size()));

    // Unknown shuffle and sync modes are kept as they are.
    b.shuffleMode = 5;
    b.syncMode = -3;
    const auto odd = b.bytes();
    ZQSequencer seq;
    ASSERT_TRUE (seq.setState (odd.data(), odd.size()));
    EXPECT_EQ (seq.shuffleMode.load(), 5);
    EXPECT_EQ (seq.syncMode.load(), -3);
    // Unknown modes come back byte for byte in the rewritten block.
    EXPECT_EQ (bytesOf (seq.getState()), odd);
}

TEST (ZQSequencerState, MalformedBlocksAreRefusedWholeLeavingTheSequencerUnchanged)
{
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();

    StateBuilder valid;
    valid.length = 4;
    valid.records.push_back ({ 0, 0.25f });
    valid.records.push_back ({ 3, 0.5f });
    valid.records.push_back ({ 15, 0.5f });

    struct Case
    {
        std::string what;
        std::vector<unsigned char> bytes;
    };
    std::vector<Case> cases;
    // Each case copies the valid builder and changes one thing, so any refusal is due to that
    // change alone.
    auto with = [&] (std::string what, auto mutate) {
        StateBuilder b = valid;
        mutate (b);
        cases.push_back ({ std::move (what), b.bytes() });
    };

    cases.push_back ({ "empty", {} });
    const auto validBytes = valid.bytes();
    // One byte short of the 60-byte header.
    cases.push_back ({ "59 bytes", std::vector<unsigned char> (validBytes.begin(), validBytes.begin() + 59) });
    with ("length 0", [] (StateBuilder& b) { b.length = 0; });
    with ("length 17", [] (StateBuilder& b) { b.length = 17; });
    with ("length -1", [] (StateBuilder& b) { b.length = -1; });
    with ("length huge", [] (StateBuilder& b) { b.length = std::numeric_limits<std::int32_t>::max(); });
    with ("instrument 8", [] (StateBuilder& b) { b.instrument = 8; });
    with ("instrument -1", [] (StateBuilder& b) { b.instrument = -1; });
    with ("snapIndex 8", [] (StateBuilder& b) { b.snapIndex = 8; });
    with ("snapIndex -1", [] (StateBuilder& b) { b.snapIndex = -1; });
    with ("editMode 4", [] (StateBuilder& b) { b.editMode = 4; });
    with ("editModeAlt -1", [] (StateBuilder& b) { b.editModeAlt = -1; });
    with ("snapOn 2", [] (StateBuilder& b) { b.snapOn = 2; });
    with ("dragModeHoriz 255", [] (StateBuilder& b) { b.dragModeHoriz = 255; });
    with ("dragModeVert 2", [] (StateBuilder& b) { b.dragModeVert = 2; });
    with ("humanize Time NaN", [&] (StateBuilder& b) { b.humanize[0] = nan; });
    with ("humanize Smartness inf", [&] (StateBuilder& b) { b.humanize[5] = inf; });
    with ("beat 16", [] (StateBuilder& b) { b.records[1].beat = 16; });
    with ("beat -1", [] (StateBuilder& b) { b.records[0].beat = -1; });
    with ("note 128", [] (StateBuilder& b) { b.records[0].note = 128; });
    with ("note -1", [] (StateBuilder& b) { b.records[0].note = -1; });
    with ("time NaN", [&] (StateBuilder& b) { b.records[0].time = nan; });
    with ("time inf", [&] (StateBuilder& b) { b.records[1].time = inf; });
    with ("velocity NaN", [&] (StateBuilder& b) { b.records[0].velocity = nan; });
    with ("pitch inf", [&] (StateBuilder& b) { b.records[0].pitch = inf; });
    with ("duration -inf", [&] (StateBuilder& b) { b.records[0].duration = -inf; });
    with ("gain NaN", [&] (StateBuilder& b) { b.records[0].gain = nan; });
    // Only the final record is bad, yet the whole block is refused and no earlier record is
    // applied.
    with ("bad last record", [] (StateBuilder& b) { b.records.back().note = 1000; });
    with ("too many records", [] (StateBuilder& b) {
        // One record more than the pattern may hold.
        b.records.assign ((size_t) ZQSequencer::maxEvents + 1, StateRecord {});
    });

    for (const auto& c : cases)
    {
        ZQSequencer seq;
        seq.length = 6;
        seq.viewState.instrument = 2;
        seq.humanizeAmounts[3] = 0.7f;
        seq.insertEvent (0, makeEvent(), 0.5f);
        seq.insertEvent (5, makeEvent(), 0.25f);
        // An event beyond the length is not in the written block, so only the event count and this
        // beat can show a read that cleared beats before failing.
        seq.insertEvent (10, makeEvent(), 0.75f);   // beyond the length, not in the written block
        const auto before = bytesOf (seq.getState());

        EXPECT_FALSE (ZQSequencer::validateState (c.bytes.data(), c.bytes.size())) << c.what;
        EXPECT_FALSE (seq.setState (c.bytes.data(), c.bytes.size())) << c.what;
        EXPECT_EQ (bytesOf (seq.getState()), before) << c.what;
        EXPECT_EQ (seq.getNumEvents(), 3) << c.what;
        EXPECT_EQ (seq.beats[10].events.size(), 1u) << c.what;
    }

    // A null pointer is refused even with a nonzero size.
    EXPECT_FALSE (ZQSequencer::validateState (nullptr, 100));
    const auto ok = valid.bytes();
    EXPECT_TRUE (ZQSequencer::validateState (ok.data(), ok.size()));
}

TEST (ZQSequencerState, WriterNeverProducesWhatTheReaderRefuses)
{
    ZQSequencer seq;
    seq.length = 40;
    seq.viewState.instrument = 9;
    seq.viewState.snapIndex = -2;
    seq.viewState.editMode = 12;
    seq.viewState.snapOn = 7;
    seq.humanizeAmounts[2] = std::numeric_limits<float>::quiet_NaN();
    // The raw insert stores note 400 at an infinite time, which insertEvent would refuse.
    seq.beats[0].insert (makeEvent (100.0f, 400), std::numeric_limits<float>::infinity(), seq.lock);

    const auto block = seq.getState();
    // Even from these out-of-range fields the block still validates; length comes back as 16 and
    // instrument as 7.
    EXPECT_TRUE (ZQSequencer::validateState (block.getData(), block.getSize()));
    ZQSequencer other;
    EXPECT_TRUE (other.setState (block));
    EXPECT_EQ (other.length.load(), 16);
    EXPECT_EQ (other.viewState.instrument.load(), 7);
}
