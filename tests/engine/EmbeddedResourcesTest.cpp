/*
 * Checks the resource lookup's name hash and its exact name matching. Every listed entry finds
 * itself with a nonzero size and a distinct hash. Near-miss names, the empty name and null find
 * nothing and set size to zero. A different name built to share an entry's hash is still refused,
 * so a lookup never rests on the hash alone.
 */
#include "EmbeddedResources.h"

#include <gtest/gtest.h>

#include <cstring>
#include <set>

TEST (EmbeddedResources, NameHash)
{
    // The hash runs h = 31h + c from zero: 97·961 + 98·31 + 99 = 96354.
    EXPECT_EQ (EmbeddedResources::hashName ("abc"), 96354u);
    EXPECT_EQ (EmbeddedResources::hashName (""), 0u);
    // Bytes of 0x80 and above count as negative values.
    EXPECT_EQ (EmbeddedResources::hashName ("\xff"), 0xffffffffu);
    // 31·97 + (-128), taken modulo 2^32, is 2879.
    EXPECT_EQ (EmbeddedResources::hashName ("a\x80"), 31u * 97u + (uint32_t) -128);
}

TEST (EmbeddedResources, EveryEntryFindsItselfAndHashesAreDistinct)
{
    std::set<uint32_t> hashes;
    ASSERT_GT (EmbeddedResources::getNumEntries(), 0);

    for (int i = 0; i < EmbeddedResources::getNumEntries(); ++i)
    {
        const char* name = EmbeddedResources::getEntryName (i);
        ASSERT_NE (name, nullptr);
        int size = -1;
        EXPECT_NE (BinaryData::getNamedResource (name, size), nullptr) << name;
        EXPECT_GT (size, 0) << name;
        // insert's second is false when the hash is already present, so any two entries sharing a
        // hash fail here.
        EXPECT_TRUE (hashes.insert (EmbeddedResources::hashName (name)).second) << name;
    }
}

TEST (EmbeddedResources, NamesThatAreNotEntriesFindNothing)
{
    const char* entry = "overpassregular_otf";
    int size = 0;
    ASSERT_NE (BinaryData::getNamedResource (entry, size), nullptr);

    const char* misses[] = { "overpassregular.otf", "Overpassregular_otf", "overpassregular", "", nullptr };
    for (auto* name : misses)
    {
        // Size starts nonzero, so the check below shows that a miss really writes zero.
        size = 123;
        EXPECT_EQ (BinaryData::getNamedResource (name, size), nullptr) << (name ? name : "(null)");
        EXPECT_EQ (size, 0);
    }
}

TEST (EmbeddedResources, SameHashDifferentNameFindsNothing)
{
    // "Aa" and "BB" share a hash; so does any name with one such pair swapped. Build such a twin of a
    // real entry by replacing a two-byte run (c0, c1) with (c0 + 1, c1 - 31).
    const char* entry = "RubikRegular_ttf";
    std::string twin (entry);
    bool made = false;
    for (size_t i = 0; i + 1 < twin.size() && ! made; ++i)
    {
        // For the first pair, "Ru": 'R' 82 becomes 83 and 'u' 117 becomes 86. Both 31·82 + 117 and
        // 31·83 + 86 equal 2659.
        const int a = (unsigned char) twin[i] + 1, b = (unsigned char) twin[i + 1] - 31;
        // Keeps both new bytes printable ASCII, above space and below 128.
        if (a < 128 && b > 32)
        {
            twin[i] = (char) a;
            twin[i + 1] = (char) b;
            made = true;
        }
    }
    ASSERT_TRUE (made);
    ASSERT_EQ (EmbeddedResources::hashName (twin.c_str()), EmbeddedResources::hashName (entry));
    ASSERT_NE (twin, entry);

    int size = 7;
    EXPECT_EQ (BinaryData::getNamedResource (twin.c_str(), size), nullptr);
    EXPECT_EQ (size, 0);
}
