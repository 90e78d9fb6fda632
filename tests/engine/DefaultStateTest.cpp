// The embedded start-up default ("default_tizzo"): the state the plug-in applies when no "Default"
// factory preset is installed. Checked against the settings it must carry and against the embedded
// factory patterns its slots record.
#include "EmbeddedResources.h"
#include "ProcessorState.h"
#include "SlotPattern.h"
#include "FactoryPatternTables.h"

#include <gtest/gtest.h>

#include <cstring>

namespace
{
    // Copies a named embedded resource into an owned block. When the name finds nothing or the
    // resource is empty it returns an empty block, so callers can test for a miss by size alone.
    juce::MemoryBlock embedded (const char* name)
    {
        int size = 0;
        const char* data = BinaryData::getNamedResource (name, size);
        return data != nullptr && size > 0 ? juce::MemoryBlock (data, (size_t) size) : juce::MemoryBlock();
    }

    // Compares floats by their bit patterns rather than by value. The checks below therefore
    // demand the exact stored float: -0.0f never matches 0.0f, and a NaN matches itself when its
    // bits do.
    uint32_t bitsOf (float f)
    {
        uint32_t b;
        std::memcpy (&b, &f, sizeof (b));
        return b;
    }

    // Reads the four bytes at offset as a little-endian float, whatever the host's byte order. The
    // caller must keep offset + 4 inside the block.
    float floatAt (const juce::MemoryBlock& block, size_t offset)
    {
        const auto bits = juce::ByteOrder::littleEndianInt (static_cast<const char*> (block.getData()) + offset);
        float f;
        std::memcpy (&f, &bits, sizeof (f));
        return f;
    }

    bool sameBytes (const juce::MemoryBlock& a, const void* b, size_t bSize)
    {
        // Equal only when the sizes match and the bytes match. Two empty buffers count as equal
        // without either pointer being read.
        return a.getSize() == bSize && (bSize == 0 || std::memcmp (a.getData(), b, bSize) == 0);
    }

    // The factory pattern recorded by each slot.
    const int selections[ZQ_NUM_SLOTS][2] = {
        { 0, 10 }, { 0, 17 }, { 4, 10 }, { 4, 15 }, { 2, 11 }, { 1, 10 },
        { 5, 13 }, { 3, 9 }, { 3, 11 }, { 2, 12 }, { 5, 10 }, { 6, 14 }
    };

    // SetUp reads the embedded default into blob and parses it into state. An ASSERT failure there
    // stops the test before its body runs, so every test body can rely on state being filled.
    class DefaultState : public ::testing::Test
    {
    protected:
        void SetUp() override
        {
            blob = embedded ("default_tizzo");
            // The size check comes first, so a missing resource reports its own message rather
            // than a parse failure.
            ASSERT_GT (blob.getSize(), 0u) << "no embedded default_tizzo";
            ASSERT_TRUE (ProcessorState::read (blob.getData(), blob.getSize(), state));
        }

        // The slot's parameters and pattern as one slot pattern file.
        SlotPattern slotPattern (int slot) const
        {
            // Rebuilds a slot file's layout: ZQ_NUM_SLOT_PARAMS floats written by writeFloat, then
            // the raw pattern bytes. SlotPattern::readFrom then sees what it would see in a saved
            // file.
            juce::MemoryOutputStream file;
            for (int k = 0; k < ZQ_NUM_SLOT_PARAMS; ++k)
                file.writeFloat (state.parameterValues[(size_t) zqSlotParamIndex (slot, k)]);
            file.write (state.patterns[(size_t) slot].getData(), state.patterns[(size_t) slot].getSize());

            SlotPattern p;
            // EXPECT rather than ASSERT, because this method returns a value. A failed read still
            // returns a default SlotPattern and the test goes on.
            EXPECT_TRUE (p.readFrom (file.getData(), file.getDataSize())) << "slot " << slot;
            return p;
        }

        juce::MemoryBlock blob;
        ProcessorState::Contents state;
    };
}

TEST_F (DefaultState, CarriesTheStartUpSettings)
{
    EXPECT_EQ (state.version, 0x00010000u);
    EXPECT_EQ (state.settings.reverbType, 1);
    EXPECT_EQ (state.settings.roomType, 0);
    EXPECT_EQ (state.settings.presetCategoryHash, 0);
    EXPECT_EQ (state.settings.presetTitleHash, 0);

    // Output volume is held to a literal bit pattern, not to its table default. The four
    // parameters in the loop below must equal their table defaults exactly.
    EXPECT_EQ (bitsOf (state.parameterValues[ZQParamOutputVolume]), bitsOf (0.61553335f));
    for (int id : { (int) ZQParamRoomLevel, (int) ZQParamReverbLevel, (int) ZQParamReverbDecay, (int) ZQParamHiShelf })
        EXPECT_EQ (bitsOf (state.parameterValues[(size_t) id]), bitsOf (ZQ_PARAMS[id].defaultValue.f)) << ZQ_PARAMS[id].name;

    // Every stored parameter value is normalized: within 0..1, both ends included.
    for (int i = 0; i < ZQ_NUM_PARAMS; ++i)
        EXPECT_TRUE (state.parameterValues[(size_t) i] >= 0.0f && state.parameterValues[(size_t) i] <= 1.0f) << ZQ_PARAMS[i].name;

    for (int s = 0; s < ZQ_NUM_SLOTS; ++s)
    {
        EXPECT_EQ (state.settings.slotPresetCategory[(size_t) s], selections[s][0]) << "slot " << s;
        EXPECT_EQ (state.settings.slotPresetIndex[(size_t) s], selections[s][1]) << "slot " << s;
        // Each recorded category/index pair must still name a factory pattern, because the later
        // tests look the file up through it.
        EXPECT_TRUE (getFactoryPattern (selections[s][0], selections[s][1]).isValid()) << "slot " << s;
    }
}

TEST_F (DefaultState, EndsWithTheTwelfthPattern)
{
    // A blob with bytes after its last pattern would still be read; ours has none.
    size_t expected = ProcessorState::patternsOffset;
    // Each pattern takes 4 bytes plus its own bytes after patternsOffset. For example, twelve
    // 100-byte patterns give patternsOffset + 12 × 104.
    for (const auto& p : state.patterns)
        expected += 4 + p.getSize();

    EXPECT_EQ (blob.getSize(), expected);
    // The blob starts with the six bytes "TIZZO" and a zero byte.
    EXPECT_EQ (std::memcmp (blob.getData(), "TIZZO\0", 6), 0);
}

TEST_F (DefaultState, RecordedSlotsHoldTheirFactoryPatternExactly)
{
    for (int s = 0; s < ZQ_NUM_SLOTS; ++s)
    {
        // Slots 7 and 8 hold edited patterns of their own, which the next test checks, so exact
        // equality is not expected of them.
        if (s == 7 || s == 8)
            continue;

        const auto ref = getFactoryPattern (selections[s][0], selections[s][1]);
        ASSERT_TRUE (ref.isValid());
        const auto file = embedded (ref.resourceName);
        // There must be pattern bytes after the parameter header; the size subtraction below
        // relies on this.
        ASSERT_GT (file.getSize(), SlotPattern::parameterBytes) << ref.resourceName;

        // Slot parameter k sits at byte 4k of the factory file, in the same order slotPattern
        // writes them.
        for (int k = 0; k < ZQ_NUM_SLOT_PARAMS; ++k)
            EXPECT_EQ (bitsOf (state.parameterValues[(size_t) zqSlotParamIndex (s, k)]), bitsOf (floatAt (file, 4 * (size_t) k)))
                << "slot " << s << " parameter " << k;

        // Everything after the parameter header is the pattern itself, and it must match the
        // stored state byte for byte.
        EXPECT_TRUE (sameBytes (state.patterns[(size_t) s],
                                static_cast<const char*> (file.getData()) + SlotPattern::parameterBytes,
                                file.getSize() - SlotPattern::parameterBytes))
            << "slot " << s << " (" << ref.resourceName << ")";
    }
}

TEST_F (DefaultState, SlotsSevenAndEightHoldPatternsOfTheirOwn)
{
    // Gives the expected instrument, pattern length in beats and event count for each of the two
    // edited slots.
    struct Expected { int slot; int instrument; int length; size_t events; };

    for (const auto& e : { Expected { 7, 1, 4, 17 }, Expected { 8, 6, 8, 32 } })
    {
        const auto p = slotPattern (e.slot);
        EXPECT_EQ (p.instrument, e.instrument) << "slot " << e.slot;
        EXPECT_EQ (p.length, e.length) << "slot " << e.slot;
        // Both event counts must agree with the expected one and so with each other.
        EXPECT_EQ (p.numWrittenEvents(), e.events) << "slot " << e.slot;
        EXPECT_EQ (p.events.size(), e.events) << "slot " << e.slot;

        for (const auto& ev : p.events)
        {
            // Every event plays the slot instrument's note (instrument + 1) and falls on a beat
            // inside the pattern length.
            EXPECT_EQ (ev.note, e.instrument + 1) << "slot " << e.slot;
            EXPECT_LT (ev.beat, e.length) << "slot " << e.slot;
        }

        const auto ref = getFactoryPattern (selections[e.slot][0], selections[e.slot][1]);
        const auto file = embedded (ref.resourceName);
        ASSERT_GT (file.getSize(), SlotPattern::parameterBytes);
        // The stored pattern must differ from the recorded factory file, so these two slots are
        // not copies of their factory pattern.
        EXPECT_FALSE (sameBytes (state.patterns[(size_t) e.slot],
                                 static_cast<const char*> (file.getData()) + SlotPattern::parameterBytes,
                                 file.getSize() - SlotPattern::parameterBytes))
            << "slot " << e.slot << " should not be its recorded factory pattern";
    }
}

TEST_F (DefaultState, EverySlotIsAPatternTheEditorCanSaveAndLoad)
{
    for (int s = 0; s < ZQ_NUM_SLOTS; ++s)
    {
        // The raw state must pass the same validity check used for sequencer state before a slot
        // pattern is saved or loaded.
        EXPECT_TRUE (SlotPattern::isValidSequencerState (state.patterns[(size_t) s].getData(), state.patterns[(size_t) s].getSize()))
            << "slot " << s;

        // Round trip through the slot pattern file: nothing in the state is lost or re-ordered.
        const auto p = slotPattern (s);
        juce::MemoryBlock again;
        p.appendSequencerState (again);
        // Writing the parsed pattern back must reproduce the stored bytes exactly.
        EXPECT_TRUE (sameBytes (again, state.patterns[(size_t) s].getData(), state.patterns[(size_t) s].getSize())) << "slot " << s;
    }
}
