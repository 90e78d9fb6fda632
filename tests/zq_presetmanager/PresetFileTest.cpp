/*
 * Pins down PresetFile's format and acceptance rule. A headed file is an 8-byte magic, a
 * little-endian header word and a little-endian total length, followed by the state. Anything else
 * of at least 4 bytes is raw state, checked only against an optional expected size. isAcceptable
 * decides from a whole block or from its head plus size, checkAndStripHeader applies the same
 * decision and drops the 16-byte header, and makeFileData and writeFile produce the headed form. A
 * seeded fuzz loop checks that the two forms agree and that stripping leaves exactly the state.
 */
#include "PresetFile.h"
#include "PresetManagerModel.h"
#include "support/TempFolder.h"

#include <gtest/gtest.h>

#include <cstring>
#include <iterator>
#include <random>
#include <vector>

namespace
{
    juce::MemoryBlock bytes (std::initializer_list<int> values)
    {
        juce::MemoryBlock b;

        for (auto v : values)
        {
            // Each int is truncated to one byte, so 0 and values above 127 can be written too.
            const auto c = (char) v;
            b.append (&c, 1);
        }

        return b;
    }

    // Writes v little-endian, for example 1624 (0x0658) as 58 06 00 00.
    void putU32 (juce::MemoryBlock& b, size_t offset, uint32_t v)
    {
        for (int i = 0; i < 4; ++i)
            b[offset + (size_t) i] = (char) ((v >> (8 * i)) & 0xff);
    }

    // A headed block of `total` bytes whose length field says `lengthField`.
    juce::MemoryBlock headed (size_t total, uint32_t lengthField, uint32_t word = PresetFile::defaultHeaderWord)
    {
        // Zero-filled, so fields too large for a short block stay zero and magic bytes past total
        // are simply cut off.
        juce::MemoryBlock b (total, true);
        const char* m = "rovQmweR";
        std::memcpy (b.getData(), m, juce::jmin ((size_t) 8, total));

        if (total >= 12)
            putU32 (b, 8, word);

        if (total >= 16)
            putU32 (b, 12, lengthField);

        // The body after the header holds a known pattern, so a stripped result can be compared
        // byte for byte.
        for (size_t i = 16; i < total; ++i)
            b[i] = (char) (i & 0x7f);

        return b;
    }

    // juce::MemoryBlock's operator== hands memcmp a null pointer for empty blocks, which the
    // undefined-behaviour sanitizer reports; the fuzz loop meets empty blocks all the time.
    bool sameBytes (const juce::MemoryBlock& a, const juce::MemoryBlock& b)
    {
        return a.getSize() == b.getSize() && (a.getSize() == 0 || std::memcmp (a.getData(), b.getData(), a.getSize()) == 0);
    }

    juce::MemoryBlock raw (size_t total)
    {
        juce::MemoryBlock b (total, true);

        // Bytes cycle through 'T' to 'X', so a raw block cannot start with the headed magic's
        // first byte and is always read as headerless.
        for (size_t i = 0; i < total; ++i)
            b[i] = (char) ('T' + (i % 5));

        return b;
    }
}

TEST (PresetFile, AcceptanceRule)
{
    struct Case
    {
        const char* what;
        juce::MemoryBlock data;
        int expectedRawSize;
        bool accepted;
    };

    auto wrongSecondMagic = headed (40, 40);
    // Alters a byte in the second half of the magic, so only a full 8-byte match counts as a
    // header.
    wrongSecondMagic[5] = 'W';

    // Under 4 bytes is refused. Raw data must match expectedRawSize when one is given. Headed data
    // must be longer than 16 bytes with a length field equal to its size, and any header word is
    // accepted. A block starting with the magic's first four bytes but failing the headed rule is
    // refused, not read as raw.
    const Case cases[] = {
        { "empty", {}, -1, false },
        { "3 bytes", raw (3), -1, false },
        { "headerless 4 bytes", raw (4), -1, true },
        { "headerless, any size", raw (1608), -1, true },
        { "headerless, expected size met", raw (1608), 1608, true },
        { "headerless, expected size missed", raw (1607), 1608, false },
        { "headed, smallest", headed (17, 17), -1, true },
        { "headed, realistic", headed (16 + 6216, 16 + 6216), -1, true },
        { "header alone (16 bytes, length 16)", headed (16, 16), -1, false },
        { "length one too many", headed (100, 101), -1, false },
        { "length one too few", headed (100, 99), -1, false },
        { "any header word", headed (100, 100, 0xdeadbeef), -1, true },
        { "header word zero", headed (100, 100, 0), -1, true },
        { "wrong second magic", wrongSecondMagic, -1, false },
        { "rovQ, 10 bytes: refused, not read as headerless", headed (10, 0), -1, false },
        { "rovQ alone", bytes ({ 'r', 'o', 'v', 'Q' }), -1, false },
        { "headed ignores expectedRawSize", headed (100, 100), 5, true },
        { "almost rovQ is headerless", bytes ({ 'r', 'o', 'v', 'q', 0, 0 }), -1, true },
    };

    for (const auto& c : cases)
    {
        EXPECT_EQ (PresetFile::isAcceptable (c.data, c.expectedRawSize), c.accepted) << c.what;

        // The head-only form decides the same from the size and the first 16 bytes.
        const auto headSize = juce::jmin ((size_t) 16, c.data.getSize());
        // Given at most the first 16 bytes plus the real size, the head-only form must reach the
        // same verdict.
        EXPECT_EQ (PresetFile::isAcceptable (c.data.getData(), headSize, (juce::int64) c.data.getSize(), c.expectedRawSize), c.accepted) << c.what;
    }
}

TEST (PresetFile, StripRemovesTheHeaderOnlyFromAcceptedHeadedBlocks)
{
    auto good = headed (30, 30);
    // The expected state is bytes 16 to 29 of the 30-byte block: 14 bytes.
    const juce::MemoryBlock state (static_cast<const char*> (good.getData()) + 16, 14);
    ASSERT_TRUE (PresetFile::checkAndStripHeader (good, -1));
    EXPECT_EQ (good, state);

    auto bare = raw (4);
    const auto bareCopy = bare;
    ASSERT_TRUE (PresetFile::checkAndStripHeader (bare, -1));
    EXPECT_EQ (bare, bareCopy) << "a headerless block stays whole";

    auto bad = headed (30, 31);
    const auto badCopy = bad;
    EXPECT_FALSE (PresetFile::checkAndStripHeader (bad, -1));
    EXPECT_EQ (bad, badCopy) << "a refused block is left unchanged";
}

TEST (PresetFile, FileDataIsHeaderThenStateAndRoundTrips)
{
    const auto state = raw (1608);
    juce::MemoryBlock file;
    ASSERT_TRUE (PresetFile::makeFileData (state.getData(), state.getSize(), 0x01000000, file));

    // 1608 bytes of state plus the 16-byte header gives 1624.
    ASSERT_EQ (file.getSize(), 1624u);
    const auto* b = static_cast<const unsigned char*> (file.getData());
    EXPECT_EQ (std::memcmp (b, "rovQmweR", 8), 0);
    EXPECT_EQ (b[8], 0x00); // 0x01000000 little-endian: 00 00 00 01
    EXPECT_EQ (b[11], 0x01);
    EXPECT_EQ (b[12] | (b[13] << 8) | (b[14] << 16) | (b[15] << 24), 1624);
    EXPECT_EQ (std::memcmp (b + 16, state.getData(), state.getSize()), 0);

    ASSERT_TRUE (PresetFile::checkAndStripHeader (file, -1));
    EXPECT_EQ (file, state);
}

TEST (PresetFile, WriteFileReplacesTheTargetWhole)
{
    const auto folder = TestSupport::newTempFolder ("tizzo-presetfile");
    ASSERT_TRUE (folder.createDirectory().wasOk());
    const auto target = folder.getChildFile ("Export.tizzopreset");
    ASSERT_TRUE (target.replaceWithText (juce::String::repeatedString ("old", 1000)));

    const auto state = raw (100);
    // The 3000-byte old text is larger than the 116 bytes written, so a leftover tail would show
    // in the size check.
    ASSERT_TRUE (PresetFile::writeFile (target, state.getData(), state.getSize(), PresetFile::defaultHeaderWord));

    juce::MemoryBlock written;
    ASSERT_TRUE (target.loadFileAsData (written));
    EXPECT_EQ (written.getSize(), 116u);
    ASSERT_TRUE (PresetFile::checkAndStripHeader (written, -1));
    EXPECT_EQ (written, state);
    // Only the target remains, so no temporary file is left in the folder.
    EXPECT_EQ (folder.getNumberOfChildFiles (juce::File::findFilesAndDirectories), 1);

    EXPECT_FALSE (PresetFile::writeFile (folder.getChildFile ("no/such/folder.tizzopreset"), state.getData(), state.getSize(), 1));
    folder.deleteRecursively();
}

// The acceptance rule sees every byte sequence a user or a broken disk can hand it: it must never
// read outside the bytes it is given, and stripping must leave exactly the state behind.
TEST (PresetFile, FuzzAcceptanceAndStrip)
{
    // A fixed seed makes every run meet the same 20000 blocks, so a failure can be reproduced.
    std::mt19937 rng (0x7155);
    const juce::MemoryBlock seeds[] = { headed (17, 17), headed (64, 64), raw (4), raw (40), headed (16, 16), {} };

    for (int iteration = 0; iteration < 20000; ++iteration)
    {
        // Iterations cycle through the seeds, so each shape, the empty block included, is mutated
        // in turn.
        auto data = seeds[(size_t) iteration % std::size (seeds)];

        // rng() % 4 gives 0 to 3 and the loop runs down to 0 inclusive, so each block gets 1 to 4
        // mutations.
        for (int m = (int) (rng() % 4); m >= 0; --m)
        {
            switch (rng() % 4)
            {
                case 0: if (data.getSize() > 0) data[rng() % data.getSize()] = (char) rng(); break;
                case 1: if (data.getSize() > 0) data.setSize (rng() % data.getSize(), false); break;
                case 2: { const char c = (char) rng(); data.append (&c, 1); break; }
                // Sets the length field to size - 1, size or size + 1, so near misses of the
                // headed rule occur often.
                default: if (data.getSize() >= 16) putU32 (data, 12, (uint32_t) data.getSize() + (uint32_t) (rng() % 3) - 1u); break;
            }
        }

        // An exact-size copy on the heap, so AddressSanitizer sees any read past its end.
        std::vector<char> exact (data.getSize());

        if (! exact.empty())
            std::memcpy (exact.data(), data.getData(), exact.size());

        // On every third iteration an expected raw size from 0 to 63 is given, which reaches the
        // raw size check.
        const int expectedRawSize = (iteration % 3 == 0) ? (int) (rng() % 64) : -1;
        const bool accepted = PresetFile::isAcceptable (exact.data(), exact.size(), (juce::int64) exact.size(), expectedRawSize);

        juce::MemoryBlock block (exact.data(), exact.size());
        const bool stripped = PresetFile::checkAndStripHeader (block, expectedRawSize);
        // The whole-buffer verdict and checkAndStripHeader must agree on every block.
        ASSERT_EQ (accepted, stripped);

        // A refused or raw block is left as it was, and an accepted headed block loses exactly its
        // first 16 bytes.
        if (! accepted)
            ASSERT_TRUE (sameBytes (block, data));
        else if (PresetFile::claimsHeader (exact.data(), exact.size()))
            ASSERT_TRUE (sameBytes (block, juce::MemoryBlock (exact.data() + 16, exact.size() - 16)));
        else
            ASSERT_TRUE (sameBytes (block, data));
    }
}
