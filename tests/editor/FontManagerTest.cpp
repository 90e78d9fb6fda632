/*
 * Tests FontManager as a reference-counted shared instance. retain creates the instance or reuses
 * it, and release destroys it only when the count returns to zero. The fixture makes each test
 * start with no instance and leave none behind, so the pointer and count checks do not depend on
 * test order.
 */
#include "FontManager.h"

#include <gtest/gtest.h>

namespace
{
// Each test starts and ends with no window holding the fonts.
struct FontManagerTest : ::testing::Test
{
    // If an earlier test left an instance alive, this fails before the test body runs.
    void SetUp() override { ASSERT_EQ (FontManager::instance(), nullptr); }
    void TearDown() override
    {
        // Releasing until null cleans up after a test that stopped at a failed ASSERT while still
        // holding references.
        while (FontManager::instance() != nullptr)
            FontManager::release();
    }
};
}

TEST_F (FontManagerTest, LivesWhileAnyWindowHoldsIt)
{
    FontManager::retain();
    auto* first = FontManager::instance();
    ASSERT_NE (first, nullptr);

    FontManager::retain();
    // A second retain hands back the same object, not a new one.
    EXPECT_EQ (FontManager::instance(), first);

    FontManager::release();
    ASSERT_EQ (FontManager::instance(), first);
    // The second window keeps drawing text with the shared fonts.
    EXPECT_GT (first->mainFont.getStringWidthFloat ("Default"), 0.0f);

    FontManager::release();
    EXPECT_EQ (FontManager::instance(), nullptr);
    // __fmgr2_retain_count must fall to 0 after two releases and rise to 1 after one retain. This
    // shows the count restarts and a fresh instance is built, which still carries the 14-point
    // label font.
    EXPECT_EQ (__fmgr2_retain_count, 0);

    FontManager::retain();
    ASSERT_NE (FontManager::instance(), nullptr);
    EXPECT_EQ (__fmgr2_retain_count, 1);
    EXPECT_FLOAT_EQ (FontManager::instance()->labelFont.getHeight(), 14.0f);
    FontManager::release();
}

TEST_F (FontManagerTest, FontsAreTheEmbeddedTypefaces)
{
    FontManager::retain();
    auto* fm = FontManager::instance();
    ASSERT_NE (fm, nullptr);

    // The typefaces must report the embedded family and style names.
    EXPECT_EQ (fm->mainFont.getTypefacePtr()->getName(), "Overpass");
    EXPECT_EQ (fm->labelFont.getTypefacePtr()->getName(), "Rubik");
    EXPECT_EQ (fm->mainFont.getTypefacePtr()->getStyle(), "Regular");
    EXPECT_EQ (fm->labelFont.getTypefacePtr()->getStyle(), "Regular");
    EXPECT_FLOAT_EQ (fm->mainFont.getHeight(), 14.0f);

    // Not a stand-in: the embedded faces have real outlines for text.
    for (auto* font : { &fm->mainFont, &fm->labelFont })
    {
        // Laying out "Tizzo" and converting the glyphs to a path gives an empty outline if the
        // face has no glyph shapes.
        juce::GlyphArrangement ga;
        ga.addLineOfText (*font, "Tizzo", 0.0f, 20.0f);
        juce::Path outline;
        ga.createPath (outline);
        EXPECT_FALSE (outline.isEmpty());
    }
    FontManager::release();
}
