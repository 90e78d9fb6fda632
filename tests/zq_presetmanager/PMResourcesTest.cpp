/*
 * Checks the embedded resource lookup. Each named picture must decode to the listed pixel size,
 * and an unknown name must give an invalid image. Both typefaces must exist, and the semi-bold
 * font factory must keep the height it is asked for.
 */
#include "PMResources.h"

#include <gtest/gtest.h>

// Every picture the module draws decodes at twice its drawn size, and both faces load.
TEST (PMResources, EveryPictureAndBothFacesAreEmbedded)
{
    struct Picture { const char* name; int w, h; };

    const Picture pictures[] = {
        { "pmDeleteNormal", 96, 48 }, { "pmDeletePressed", 96, 48 }, { "pmCancelNormal", 96, 48 }, { "pmCancelPressed", 96, 48 },
        { "pmSaveAsNormal", 144, 48 }, { "pmSaveAsPressed", 144, 48 },
        { "pmSaveNormal", 106, 48 }, { "pmSavePressed", 106, 48 }, { "pmSaveDisabled", 106, 48 },
        { "pmLoadNormal", 120, 48 }, { "pmLoadPressed", 120, 48 }, { "pmExportNormal", 136, 48 }, { "pmExportPressed", 136, 48 },
        { "pmSheetSaveNormal", 112, 48 }, { "pmSheetSavePressed", 112, 48 }, { "pmSheetSaveDisabled", 112, 48 },
        { "pmOverwriteNormal", 112, 48 }, { "pmOverwritePressed", 112, 48 },
        { "pmCaptionPresetName", 106, 14 }, { "pmCaptionCategory", 82, 14 }, { "pmCaptionPreset", 60, 14 },
        { "pmFrameTopLeft", 32, 32 }, { "pmFrameTop", 32, 32 }, { "pmFrameTopRight", 32, 32 }, { "pmFrameLeft", 32, 32 },
        { "pmFrameCentre", 32, 32 }, { "pmFrameRight", 32, 32 }, { "pmFrameBottomLeft", 32, 32 }, { "pmFrameBottom", 32, 32 },
        { "pmFrameBottomRight", 32, 32 }, { "pmTrashNormal", 36, 36 }, { "pmTrashPressed", 36, 36 },
    };

    for (const auto& p : pictures)
    {
        // Labels each failure with the picture's name, so a wrong size inside the loop points at
        // the entry that caused it.
        SCOPED_TRACE (p.name);
        const auto img = PMResources::image (p.name);
        ASSERT_TRUE (img.isValid());
        EXPECT_EQ (img.getWidth(), p.w);
        EXPECT_EQ (img.getHeight(), p.h);
    }

    // An unknown name must come back as an invalid image, which callers can detect with isValid().
    EXPECT_FALSE (PMResources::image ("pmNoSuchPicture").isValid());
    ASSERT_NE (PMResources::regularTypeface(), nullptr);
    ASSERT_NE (PMResources::semiBoldTypeface(), nullptr);
    // A semi-bold font asked for at 13 must report a height of exactly 13.
    EXPECT_EQ (PMResources::semiBoldFont (13.0f).getHeight(), 13.0f);
}
