// The factory pattern tables and the embedded patterns they name: counts, titles and names, the
// bounds-checked accessor, and every one of the 170 patterns read back and held to the limits a
// factory pattern keeps.
#include "FactoryPatternTables.h"
#include "SlotPattern.h"
#include "EmbeddedResources.h"

#include <gtest/gtest.h>

#include <climits>
#include <cstring>
#include <set>
#include <string>

namespace
{
    // A suffix longer than s gives false before any compare is attempted.
    bool endsWith (const std::string& s, const std::string& suffix)
    {
        return s.size() >= suffix.size() && s.compare (s.size() - suffix.size(), suffix.size(), suffix) == 0;
    }

    struct Embedded
    {
        const uint8_t* data = nullptr;
        size_t size = 0;
    };

    Embedded embedded (const char* name)
    {
        int size = 0;
        const char* data = BinaryData::getNamedResource (name, size);
        // Null data gives size 0.
        return { reinterpret_cast<const uint8_t*> (data), data != nullptr ? (size_t) size : 0 };
    }

    // Caxixi, Tambourine and Ghungroos have the editor's ninth velocity level, 127.
    bool velocityOnEditorLevel (float v, int instrument)
    {
        // The editor's eight velocity levels, 7 to 119 in steps of 16. They are compared exactly,
        // so a stored velocity off by any fraction fails.
        static const float levels[] = { 7, 23, 39, 55, 71, 87, 103, 119 };
        for (float l : levels)
            if (v == l)
                return true;
        // Velocity 127 passes only for instruments 2, 3 and 5.
        return v == 127.0f && (instrument == 2 || instrument == 3 || instrument == 5);
    }
}

TEST (FactoryPatternTables, CategoriesAndCounts)
{
    const char* titles[] = { "Basic 1", "Basic 2", "Hiphop / RnB", "Soul", "Latin", "World", "Single Hits", "Twisted", "Uneven", "SFX" };
    const int counts[] = { 18, 18, 20, 22, 18, 14, 18, 14, 12, 16 };

    int total = 0;
    for (int c = 0; c < SLOT_PRESET_NUM_CATEGORIES; ++c)
    {
        EXPECT_STREQ (SLOT_PRESET_CATEGORIES[c], titles[c]);
        EXPECT_EQ (SLOT_PRESET_COUNTS[c], counts[c]);
        // The chooser lays the titles out in count / 2 lines.
        EXPECT_EQ (SLOT_PRESET_COUNTS[c] % 2, 0);
        total += SLOT_PRESET_COUNTS[c];
    }
    // The counts sum to 170, which must equal SLOT_PRESET_TOTAL.
    EXPECT_EQ (total, SLOT_PRESET_TOTAL);
}

TEST (FactoryPatternTables, EveryEntryHasATitleAndAUniqueResourceName)
{
    // Seeded with the empty pattern's name, so no table entry may reuse it. The final count is the
    // 170 entries plus this one: 171.
    std::set<std::string> names { "basic_empty_tizzoslot" };

    for (int c = 0; c < SLOT_PRESET_NUM_CATEGORIES; ++c)
    {
        for (int i = 0; i < SLOT_PRESET_COUNTS[c]; ++i)
        {
            const auto ref = getFactoryPattern (c, i);
            ASSERT_TRUE (ref.isValid()) << c << ", " << i;
            EXPECT_GT (std::strlen (ref.title), 0u);

            const std::string name (ref.resourceName);
            EXPECT_TRUE (endsWith (name, "_tizzoslot")) << name;
            for (char ch : name)
                EXPECT_TRUE ((ch >= 'a' && ch <= 'z') || (ch >= 'A' && ch <= 'Z') || (ch >= '0' && ch <= '9') || ch == '_') << name;

            EXPECT_TRUE (names.insert (name).second) << "used twice: " << name;
        }
    }

    EXPECT_EQ (names.size(), 171u);
}

TEST (FactoryPatternTables, TitlesAndNamesOfNotablePairs)
{
    struct Case { int category, index; const char* title; const char* name; };
    // These pairs have titles and file names that do not follow each other. Two entries are titled
    // "Seeds to 4" but use different files, and a title numbered 5 has a file name carrying 6.
    const Case cases[] = {
        { 0, 0, "Shaker 8th", "b01_basic_shaker_8th_tizzoslot" },
        { 1, 0, "Egg 8th", "b01_basic_egg_8th_tizzoslot" },
        { 3, 3, "Euphoria Tamb", "motown_19_euphoria_tamb_tizzoslot" },
        { 3, 8, "Melvra 5 Tamb", "motown_08_melvra6_tamb_tizzoslot" },
        { 4, 0, "Cata Caxixi", "latin_01_cata_caxixi_tizzoslot" },
        { 4, 1, "Caxixi Cata", "latin_01_caxixi_cata_tizzoslot" },
        { 6, 4, "Seeds to 4", "hits_05_seeds_to_four_tizzoslot" },
        { 6, 12, "Seeds to 4", "hits_13_seeds_to_4_tizzoslot" },
        { 8, 6, "Sixteen on Five", "uneven_07_Sixteen_on_Five_tizzoslot" },
        { 9, 15, "Brushes", "sfx_16_brushes_tizzoslot" },
    };

    for (const auto& c : cases)
    {
        const auto ref = getFactoryPattern (c.category, c.index);
        ASSERT_TRUE (ref.isValid());
        EXPECT_STREQ (ref.title, c.title);
        EXPECT_STREQ (ref.resourceName, c.name);
    }

    // The accessor and the named arrays agree.
    EXPECT_STREQ (getFactoryPattern (2, 19).title, STY_T_3[19]);
    EXPECT_STREQ (getFactoryPattern (7, 13).resourceName, STY_FN_8[13]);
}

TEST (FactoryPatternTables, PairsOutsideTheTablesNameNoPattern)
{
    // The pairs cover negative indices, one past each category's count (18 for category 0, 16 for
    // category 9), category 10 and the int extremes. Each must give an invalid ref with both
    // pointers null.
    const int pairs[][2] = {
        { -1, -1 }, { -1, 0 }, { 0, -1 }, { 10, 0 }, { 0, 18 }, { 9, 16 }, { 3, 22 }, { 8, 12 },
        { INT_MIN, 0 }, { 0, INT_MAX }, { INT_MAX, INT_MAX }, { 5, INT_MIN },
    };

    for (const auto& p : pairs)
    {
        const auto ref = getFactoryPattern (p[0], p[1]);
        EXPECT_FALSE (ref.isValid()) << p[0] << ", " << p[1];
        EXPECT_EQ (ref.title, nullptr);
        EXPECT_EQ (ref.resourceName, nullptr);
    }
}

// Every pair resolves to an embedded pattern that the reader accepts, that keeps the limits every
// factory pattern keeps, and that writes back to exactly its own bytes.
TEST (FactoryPatternTables, EveryPairLoadsAWellFormedFactoryPattern)
{
    for (int c = 0; c < SLOT_PRESET_NUM_CATEGORIES; ++c)
    {
        for (int i = 0; i < SLOT_PRESET_COUNTS[c]; ++i)
        {
            const auto ref = getFactoryPattern (c, i);
            SCOPED_TRACE (ref.resourceName);

            const auto e = embedded (ref.resourceName);
            ASSERT_NE (e.data, nullptr);
            // The raw-byte check runs before parsing, so each file must satisfy both the byte
            // check and the reader.
            ASSERT_TRUE (SlotPattern::isValid (e.data, e.size));

            SlotPattern p;
            ASSERT_TRUE (p.readFrom (e.data, e.size));

            const size_t n = p.events.size();
            EXPECT_GE (n, 1u);
            EXPECT_LE (n, 97u);
            // The file size must be exactly what sizeForEvents gives for the parsed count, so a
            // file with extra trailing bytes fails.
            EXPECT_EQ (e.size, SlotPattern::sizeForEvents (n));

            EXPECT_GE (p.length, 1);
            EXPECT_LE (p.length, 8);
            EXPECT_EQ (p.syncMode, 1);
            EXPECT_TRUE (p.shuffleMode == 0 || p.shuffleMode == 1);
            EXPECT_GE (p.editModeAlt, 1);
            EXPECT_EQ (p.dragModeVert, 1);
            // Reserved bytes are zero.
            EXPECT_EQ (e.data[45] | e.data[46] | e.data[47] | e.data[66] | e.data[67], 0);

            int perBeat[16] = {};
            for (const auto& ev : p.events)
            {
                EXPECT_LT (ev.beat, p.length);
                // At most 69 events may fall on any one beat.
                EXPECT_LE (++perBeat[ev.beat], 69);
                EXPECT_LE (ev.time, 0.9999f);
                EXPECT_EQ (ev.note, p.instrument + 1);
                EXPECT_TRUE (velocityOnEditorLevel (ev.velocity, p.instrument)) << ev.velocity;
                EXPECT_GE (ev.pitch, 0.14f);
                EXPECT_LE (ev.pitch, 1.82f);
                EXPECT_GE (ev.duration, 0.2f);
                EXPECT_LE (ev.duration, 8.0f);
                EXPECT_GE (ev.gain, 0.0f);
                EXPECT_LE (ev.gain, 1.0f);
            }

            // Writing the parsed pattern back must reproduce the file byte for byte, so readFrom
            // and toMemoryBlock together lose or reorder nothing.
            const auto rewritten = p.toMemoryBlock();
            ASSERT_EQ (rewritten.getSize(), e.size);
            EXPECT_EQ (std::memcmp (rewritten.getData(), e.data, e.size), 0);
        }
    }
}
