/*
 * Checks the byte layout that ProcessorState::write produces and that ProcessorState::read accepts
 * only well-formed blobs. A sample state with distinct settings and a growing number of events per
 * slot is encoded, inspected at fixed offsets, decoded and re-encoded, then cut or patched one
 * field at a time, and finally mutated at random. Read must either fill the output or leave it
 * untouched, and any pattern it returns must pass the sequencer's own validation.
 */
#include "ProcessorState.h"
#include "ZQSequencer.h"

#include <gtest/gtest.h>

#include <cstring>

namespace
{
    // A state with a different small pattern in every slot and distinct settings and values.
    ProcessorState::Contents sampleContents()
    {
        ProcessorState::Contents c;
        c.settings.reverbType = 5;
        c.settings.roomType = 2;
        for (int s = 0; s < ZQ_NUM_SLOTS; ++s)
        {
            c.settings.slotPresetCategory[(size_t) s] = s % 10;
            // Slot 3 gets -1 so the layout test can find a negative index at a known offset; every
            // other slot gets s + 1, so no two slots share an index.
            c.settings.slotPresetIndex[(size_t) s] = s == 3 ? -1 : s + 1;
        }
        // Both hashes are arbitrary values that the layout test reads back at offsets 152 and 156.
        c.settings.presetCategoryHash = -1085510111;
        c.settings.presetTitleHash = 123456;

        // Each value is i / ZQ_NUM_PARAMS, so a test can recompute any parameter from its index
        // alone.
        for (int i = 0; i < ZQ_NUM_PARAMS; ++i)
            c.parameterValues[(size_t) i] = (float) i / (float) ZQ_NUM_PARAMS;

        for (int s = 0; s < ZQ_NUM_SLOTS; ++s)
        {
            ZQSequencer seq;
            // Slot s receives s events, so its pattern is 60 + 32 * s bytes: slot 0 stays empty,
            // slot 5 is 220 bytes and slot 11 holds eleven events.
            for (int k = 0; k < s; ++k)
            {
                ZQSequencer::EventData e {};
                e.note = 1 + s % 8;
                e.velocity = 100.0f;
                e.pitch = 1.0f;
                e.duration = 1.0f;
                e.gain = 0.75f;
                seq.insertEvent (k % 4, e, 0.25f * (float) (k % 4));
            }
            c.patterns[(size_t) s] = seq.getState();
        }
        return c;
    }

    juce::MemoryBlock encode (const ProcessorState::Contents& c)
    {
        juce::MemoryBlock block;
        ProcessorState::write (block, c);
        return block;
    }

    int32_t i32At (const juce::MemoryBlock& b, size_t offset)
    {
        int32_t v;
        std::memcpy (&v, static_cast<const char*> (b.getData()) + offset, 4);
        return v;
    }

    void putI32 (juce::MemoryBlock& b, size_t offset, int32_t v)
    {
        std::memcpy (static_cast<char*> (b.getData()) + offset, &v, 4);
    }
}

TEST (ProcessorState, LayoutOfTheWrittenBlob)
{
    const auto block = encode (sampleContents());
    const auto* bytes = static_cast<const char*> (block.getData());

    // The blob opens with a 32-byte header: a six-byte tag, spaces through byte 30 and a zero at
    // byte 31, with the version word following at 32.
    EXPECT_EQ (std::memcmp (bytes, "TIZZO\0", 6), 0);
    for (int i = 6; i < 31; ++i)
        EXPECT_EQ (bytes[i], ' ');
    EXPECT_EQ (bytes[31], 0);
    EXPECT_EQ ((uint32_t) i32At (block, 32), 0x00010004u);
    EXPECT_EQ (i32At (block, 36), 5);
    EXPECT_EQ (i32At (block, 40), 2);
    // Settings start at 36 with the reverb and room types; the slots' category and index pairs
    // follow from 44, 8 bytes a slot, so slot 3's index sits at 44 + 24 + 4 = 72.
    EXPECT_EQ (i32At (block, 44 + 8 * 3 + 4), -1);   // slot 3's index
    EXPECT_EQ (i32At (block, 36 + 116), -1085510111);
    EXPECT_EQ (i32At (block, 36 + 120), 123456);
    // With twelve slots the pairs end at 140; bytes 140 to 151 and 160 to 291 must be zero padding
    // around the two hashes.
    for (size_t i = 36 + 104; i < 36 + 116; ++i)
        EXPECT_EQ (bytes[i], 0);
    for (size_t i = 36 + 124; i < 292; ++i)
        EXPECT_EQ (bytes[i], 0);

    // Parameters start at 292 as four-byte floats; expecting 136/137 here means ZQ_NUM_PARAMS is
    // 137, so they end at 292 + 4 * 137 = 840, where the patterns begin.
    float v136;
    std::memcpy (&v136, bytes + 292 + 4 * 136, 4);
    EXPECT_EQ (v136, 136.0f / 137.0f);
    // Each pattern is a 4-byte size followed by that many bytes: slot 0's empty pattern is 60, so
    // slot 1's size sits at 840 + 4 + 60 = 904 and reads 60 + 32 for its one event.
    EXPECT_EQ (i32At (block, 840), 60);                      // slot 0 holds no events
    EXPECT_EQ (i32At (block, 844 + 60), 60 + 32);            // slot 1 holds one
}

TEST (ProcessorState, WriteReadWriteGivesIdenticalBytes)
{
    const auto first = encode (sampleContents());

    ProcessorState::Contents decoded;
    ASSERT_TRUE (ProcessorState::read (first.getData(), first.getSize(), decoded));
    EXPECT_EQ (decoded.settings.reverbType, 5);
    EXPECT_EQ (decoded.settings.slotPresetIndex[3], -1);
    EXPECT_EQ (decoded.patterns[5].getSize(), 60u + 5 * 32);

    // Decoding and then re-encoding must reproduce the blob byte for byte, so nothing that write
    // stores is lost by read.
    EXPECT_EQ (encode (decoded), first);
}

TEST (ProcessorState, SmallestStateHasTwelveEmptyPatterns)
{
    ProcessorState::Contents c;
    for (auto& p : c.patterns)
        p = ZQSequencer().getState();
    const auto block = encode (c);
    // 840 bytes before the patterns plus twelve times (4 + 60) gives 1608.
    EXPECT_EQ (block.getSize(), ProcessorState::minStateSize);
    EXPECT_EQ (block.getSize(), 1608u);

    ProcessorState::Contents decoded;
    EXPECT_TRUE (ProcessorState::read (block.getData(), block.getSize(), decoded));
}

TEST (ProcessorState, MalformedBlobsAreRefusedWhole)
{
    const auto good = encode (sampleContents());
    const size_t slot0 = ProcessorState::patternsOffset;

    struct Case { const char* what; std::function<void (juce::MemoryBlock&)> damage; };
    // slot0 is slot 0's size field and its pattern starts 4 bytes later; slot 1's first event
    // starts after slot 0's 60 bytes, slot 1's size and its 60-byte header. The cut case leaves
    // slot 11 its header while its size field still claims eleven events.
    const Case cases[] = {
        { "empty", [] (juce::MemoryBlock& b) { b.setSize (0); } },
        { "header only", [] (juce::MemoryBlock& b) { b.setSize (840); } },
        { "one byte short", [] (juce::MemoryBlock& b) { b.setSize (b.getSize() - 1); } },
        { "last pattern cut to its header", [] (juce::MemoryBlock& b) { b.setSize (b.getSize() - 11 * 32); } },
        { "negative pattern size", [=] (juce::MemoryBlock& b) { putI32 (b, slot0, -60); } },
        { "pattern size below 60", [=] (juce::MemoryBlock& b) { putI32 (b, slot0, 59); } },
        { "pattern size past the end", [=] (juce::MemoryBlock& b) { putI32 (b, slot0, 0x7fffffff); } },
        { "pattern length 0", [=] (juce::MemoryBlock& b) { putI32 (b, slot0 + 4 + 24, 0); } },
        { "pattern length 17", [=] (juce::MemoryBlock& b) { putI32 (b, slot0 + 4 + 24, 17); } },
        { "pattern instrument 8", [=] (juce::MemoryBlock& b) { putI32 (b, slot0 + 4 + 12, 8); } },
        { "event beat 16 in slot 1", [=] (juce::MemoryBlock& b) { putI32 (b, slot0 + 4 + 60 + 4 + 60, 16); } },
        { "event note 200 in slot 1", [=] (juce::MemoryBlock& b) { putI32 (b, slot0 + 4 + 60 + 4 + 60 + 8, 200); } },
        { "event time NaN in slot 1", [=] (juce::MemoryBlock& b) { putI32 (b, slot0 + 4 + 60 + 4 + 60 + 4, 0x7fc00000); } },
    };

    for (const auto& c : cases)
    {
        // Each case damages a fresh copy of the good blob, so only one fault is tested at a time.
        auto bad = good;
        c.damage (bad);
        ProcessorState::Contents out;
        // A sentinel value: a refused read must leave the output exactly as it was, not partly
        // filled.
        out.settings.reverbType = 77;
        EXPECT_FALSE (ProcessorState::read (bad.getData(), bad.getSize(), out)) << c.what;
        EXPECT_EQ (out.settings.reverbType, 77) << c.what;
    }

    ProcessorState::Contents out;
    // A null pointer with a nonzero size must also be refused.
    EXPECT_FALSE (ProcessorState::read (nullptr, 5000, out));
}

TEST (ProcessorState, FuzzedBlobsNeverReadOutOfBounds)
{
    const auto good = encode (sampleContents());
    // A fixed seed makes every run apply the same mutations, so a failure can be repeated.
    juce::Random random (0x7122);

    for (int iteration = 0; iteration < 20000; ++iteration)
    {
        juce::MemoryBlock bad (good);
        const int edits = 1 + random.nextInt (6);
        for (int e = 0; e < edits; ++e)
        {
            switch (random.nextInt (4))
            {
                case 0: static_cast<uint8_t*> (bad.getData())[random.nextInt ((int) bad.getSize())] = (uint8_t) random.nextInt (256); break;
                // Truncates to any length from zero up to the current size, inclusive.
                case 1: bad.setSize ((size_t) random.nextInt ((int) bad.getSize() + 1)); break;
                case 2:
                    // Overwrites slot 0's size field with a random value, only while the blob
                    // still reaches that field.
                    if (bad.getSize() >= ProcessorState::patternsOffset + 4)
                        putI32 (bad, ProcessorState::patternsOffset, random.nextInt());
                    break;
                default: bad.append (good.getData(), (size_t) random.nextInt (64)); break;
            }
            // Below 8 bytes further edits stop; this also keeps the byte edit from indexing an
            // empty block.
            if (bad.getSize() < 8)
                break;
        }

        // An exactly sized heap copy, so that AddressSanitizer sees any read past the end.
        std::unique_ptr<uint8_t[]> exact (new uint8_t[bad.getSize()]);
        // A zero-length blob skips the copy but still hands read a size of zero.
        if (bad.getSize() > 0)
            std::memcpy (exact.get(), bad.getData(), bad.getSize());
        ProcessorState::Contents out;
        // Success is allowed, but then every decoded pattern must pass the sequencer's own
        // validation.
        if (ProcessorState::read (exact.get(), bad.getSize(), out))
        {
            for (auto& p : out.patterns)
                ASSERT_TRUE (ZQSequencer::validateState (p.getData(), p.getSize()));
        }
    }
}
