// Deterministic mutation loop over the slot pattern reader. Every mutated file must be either refused
// whole (the pattern unchanged) or read into a pattern that writes, reads back identically and that the
// sequencer accepts and writes back byte for byte. Run under AddressSanitizer and UBSan in CI.
#include "SlotPattern.h"
#include "FactoryPatternTables.h"
#include "EmbeddedResources.h"
#include "ZQSequencer.h"

#include <gtest/gtest.h>

#include <cstring>
#include <iterator>
#include <limits>
#include <memory>
#include <random>
#include <vector>

namespace
{
    using Bytes = std::vector<uint8_t>;

    Bytes toBytes (const juce::MemoryBlock& b)
    {
        const auto* p = static_cast<const uint8_t*> (b.getData());
        return { p, p + b.getSize() };
    }

    std::vector<Bytes> seeds()
    {
        std::vector<Bytes> out;
        auto addResource = [&out] (const char* name)
        {
            int size = 0;
            const auto* data = reinterpret_cast<const uint8_t*> (BinaryData::getNamedResource (name, size));
            if (data != nullptr)
                out.emplace_back (data, data + size);
        };

        addResource ("basic_empty_tizzoslot");
        for (int c = 0; c < SLOT_PRESET_NUM_CATEGORIES; ++c)
            for (int i = 0; i < SLOT_PRESET_COUNTS[c]; i += 3)
                addResource (getFactoryPattern (c, i).resourceName);

        // One with every header field away from the factory values.
        SlotPattern p;
        p.snapOn = 0;
        p.editMode = 3;
        p.editModeAlt = 0;
        p.instrument = 7;
        p.snapIndex = 0;
        p.dragModeHoriz = 1;
        p.dragModeVert = 0;
        p.length = 16;
        p.shuffleMode = 0;
        p.syncMode = 0;
        for (int k = 0; k < 40; ++k)
        {
            SlotPattern::Event e;
            e.beat = k % 16;
            e.time = (float) k / 40.0f;
            e.note = 8;
            e.velocity = 1.0f + (float) (k * 3);
            p.events.push_back (e);
        }
        out.push_back (toBytes (p.toMemoryBlock()));
        return out;
    }

    // Values that sit on or just across the limits of the fields.
    const uint32_t interestingWords[] = {
        0, 1, 2, 3, 4, 7, 8, 15, 16, 17, 0xFF, 0xFFFFFFFFu, 0x7FFFFFFFu, 0x80000000u,
        0x3F800000u /* 1.0f */, 0x3F7FFFFFu /* just below 1 */, 0x40000000u /* 2.0f */, 0x42FE0000u /* 127 */,
        0x43000000u /* 128 */, 0x3E4CCCCDu /* 0.2f */, 0x3DCCCCCDu /* 0.1f */, 0x41000000u /* 8 */,
        0x7F800000u /* inf */, 0xFF800000u /* -inf */, 0x7FC00000u /* NaN */, 0x80000000u /* -0 */,
        0x00000001u /* denormal */, 0xBF800000u /* -1 */,
    };
}

TEST (SlotPatternFuzz, MutatedFilesAreRefusedOrRoundTrip)
{
    const auto corpus = seeds();
    ASSERT_GE (corpus.size(), 40u);

    std::mt19937 rng (0x7177u);
    auto pick = [&rng] (size_t n) { return n == 0 ? size_t (0) : (size_t) (rng() % n); };

    int accepted = 0;
    const int iterations = 20000;

    for (int it = 0; it < iterations; ++it)
    {
        Bytes data = corpus[pick (corpus.size())];

        const int mutations = 1 + (int) pick (4);
        for (int m = 0; m < mutations; ++m)
        {
            switch (pick (7))
            {
                case 0: // flip a bit
                    if (! data.empty())
                        data[pick (data.size())] ^= (uint8_t) (1u << pick (8));
                    break;
                case 1: // an interesting word at an aligned offset
                    if (data.size() >= 4)
                    {
                        const uint32_t w = interestingWords[pick (std::size (interestingWords))];
                        std::memcpy (data.data() + 4 * pick (data.size() / 4), &w, 4);
                    }
                    break;
                case 2: // a random byte
                    if (! data.empty())
                        data[pick (data.size())] = (uint8_t) rng();
                    break;
                case 3: // truncate
                    data.resize (pick (data.size() + 1));
                    break;
                case 4: // grow by a few random bytes
                    for (size_t k = 0, n = 1 + pick (40); k < n; ++k)
                        data.push_back ((uint8_t) rng());
                    break;
                case 5: // repeat a record
                    if (data.size() >= 136)
                    {
                        const size_t r = 104 + 32 * pick ((data.size() - 104) / 32);
                        const Bytes record (data.begin() + (long) r, data.begin() + (long) r + 32);
                        data.insert (data.end(), record.begin(), record.end());
                    }
                    break;
                default: // swap a header field with a record field
                    if (data.size() >= 136)
                    {
                        const size_t a = 44 + 4 * pick (15), b = 104 + 4 * pick ((data.size() - 104) / 4);
                        for (size_t k = 0; k < 4; ++k)
                            std::swap (data[a + k], data[b + k]);
                    }
                    break;
            }
        }

        // An exact-size copy on the heap: a read past the end is caught by the address sanitizer.
        std::unique_ptr<uint8_t[]> exact (new uint8_t[data.size()]);
        if (! data.empty())
            std::memcpy (exact.get(), data.data(), data.size());

        const bool valid = SlotPattern::isValid (exact.get(), data.size());

        SlotPattern p;
        p.length = 7;
        const SlotPattern before = p;
        const bool read = p.readFrom (exact.get(), data.size());
        ASSERT_EQ (read, valid) << "iteration " << it;

        if (! read)
        {
            ASSERT_TRUE (p == before) << "iteration " << it;
            continue;
        }

        ++accepted;

        // What we accept, the sequencer accepts, and it writes back what we write.
        ASSERT_TRUE (ZQSequencer::validateState (exact.get() + 44, data.size() - 44)) << "iteration " << it;

        const auto written = toBytes (p.toMemoryBlock());
        ASSERT_TRUE (SlotPattern::isValid (written.data(), written.size())) << "iteration " << it;

        SlotPattern again;
        ASSERT_TRUE (again.readFrom (written.data(), written.size()));
        ASSERT_EQ (toBytes (again.toMemoryBlock()), written) << "iteration " << it;

        ZQSequencer sequencer;
        ASSERT_TRUE (sequencer.setState (written.data() + 44, written.size() - 44));
        ASSERT_EQ (toBytes (sequencer.getState()), Bytes (written.begin() + 44, written.end())) << "iteration " << it;
    }

    // The loop must reach the accepting side as well, or it would test only the refusals.
    EXPECT_GT (accepted, iterations / 20);
}
