// Every picture the window and the preset module name is embedded in the forms and sizes the code
// draws it at.
#include "ArtworkNames.h"
#include "EmbeddedResources.h"
#include "LayoutTables.h"
#include "PMData.h"

#include <juce_graphics/juce_graphics.h>

#include <gtest/gtest.h>

#include <map>
#include <string>

namespace
{
// Null data gives an invalid image. Otherwise JUCE picks the image format from the bytes.
juce::Image decode (const char* data, int size)
{
    return data == nullptr ? juce::Image() : juce::ImageFileFormat::loadFrom (data, (size_t) size);
}

// A name that is not embedded yields null data and so an invalid image, which lets tests assert on
// absence with `isValid`.
juce::Image embedded (const std::string& entry)
{
    int size = 0;
    const char* data = BinaryData::getNamedResource (entry.c_str(), size);
    return decode (data, size);
}

// A linear search by name. An unknown name throws, and GoogleTest reports the uncaught exception
// as a failure of the test.
const Artwork::Picture& picture (const std::string& name)
{
    for (auto& p : Artwork::editorPictures)
        if (name == p.name)
            return p;
    throw std::runtime_error ("not in the table: " + name);
}
}

TEST (ArtworkCatalogue, EveryNameIsEmbeddedInItsFormsAtTwiceTheSize)
{
    // 153 pictures, three of them in one form only, give 153 × 2 − 3 = 303 embedded images, which
    // the count at the end checks.
    EXPECT_EQ (Artwork::numEditorPictures, 153);
    int entries = 0;
    for (auto& p : Artwork::editorPictures)
    {
        // The 1x form is stored as `name_png`, the 2x form as `name2x_png`.
        const auto one = embedded (std::string (p.name) + "_png");
        const auto two = embedded (std::string (p.name) + "2x_png");
        const bool wantOne = p.forms != Artwork::Forms::TwoXOnly;
        const bool wantTwo = p.forms != Artwork::Forms::OneXOnly;
        EXPECT_EQ (one.isValid(), wantOne) << p.name;
        EXPECT_EQ (two.isValid(), wantTwo) << p.name;
        if (one.isValid())
        {
            EXPECT_EQ (one.getWidth(), p.w) << p.name;
            EXPECT_EQ (one.getHeight(), p.h) << p.name;
            ++entries;
        }
        if (two.isValid())
        {
            // The 2x form must be exactly twice the 1x size in both directions.
            EXPECT_EQ (two.getWidth(), 2 * p.w) << p.name;
            EXPECT_EQ (two.getHeight(), 2 * p.h) << p.name;
            ++entries;
        }
    }
    EXPECT_EQ (entries, 303);
}

TEST (ArtworkCatalogue, TheExceptionsAreRowsOfTheTable)
{
    EXPECT_EQ (picture ("tizzo_icon").forms, Artwork::Forms::OneXOnly);
    EXPECT_EQ (picture ("button_preset_arrow_left_disabled").forms, Artwork::Forms::TwoXOnly);
    EXPECT_EQ (picture ("button_preset_arrow_right_disabled").forms, Artwork::Forms::TwoXOnly);

    int exceptions = 0;
    for (auto& p : Artwork::editorPictures)
    {
        // Counts every picture not stored in both forms; only the three named above may be.
        exceptions += p.forms != Artwork::Forms::Both ? 1 : 0;
        // The missing-handle name must not be a row of the table, and neither of its resources may
        // be embedded.
        EXPECT_NE (std::string (p.name), Artwork::missingFaderHandle);
    }
    EXPECT_EQ (exceptions, 3);

    EXPECT_FALSE (embedded ("fader_handle_png").isValid());
    EXPECT_FALSE (embedded ("fader_handle2x_png").isValid());
}

// The 1x sizes are the sizes the layout draws the pictures at, so nothing is resampled.
TEST (ArtworkCatalogue, OneXSizesAreTheDrawnSizes)
{
    using namespace Layout;
    // Each picture's table size is compared with the size the layout tables give for the control
    // it is drawn on. Literal sizes are used where no table entry is involved.
    const struct { const char* name; int w, h; } cases[] {
        { "slots_main_desktop", artworkWidth, desktopArtworkHeight },
        { "slots_main_ipad", artworkWidth, compactArtworkHeight },
        { "bg_pattern_ipad", artworkWidth, compactArtworkHeight },
        { "bg_pattern_canvas_desktop", PatternWindow::desktopSize.w, PatternWindow::desktopSize.h },
        { "bg_pattern_controls_desktop", SlotPanel::desktopSize.w, SlotPanel::desktopSize.h },
        { "bg_gradient_tambourine", SlotPanel::overlay.w, SlotPanel::overlay.h },
        { "knob_master_rever_decay_front", Main::knobReverbDecay.desktop.w, Main::knobReverbDecay.desktop.h },
        { "knob_hishelf_front", Main::knobHiShelf.desktop.w, Main::knobHiShelf.desktop.h },
        { "knob_pattern_pitch_front", SlotPanel::pitchKnob.desktop.w, SlotPanel::pitchKnob.desktop.h },
        { "knob_pattern_filter_front", SlotPanel::filterKnob.desktop.w, SlotPanel::filterKnob.desktop.h },
        { "knob_front_xxs", Pad::desktopGainKnob.w, Pad::desktopGainKnob.h },
        { "fader_pattern_gain_front", SlotPanel::verticalHandle.w, SlotPanel::verticalHandle.h },
        { "fader_pattern_delay_front", SlotPanel::delayHandle.w, SlotPanel::delayHandle.h },
        { "fader_handle_vertical_light", Main::outputHandle.w, Main::outputHandle.h },
        { "fader_handle_horizontal_dark", Humanize::handle.w, Humanize::handle.h },
        { "button_editmode_velocity_active", Header::tab[0].w, Header::tab[0].h },
        { "button_editmode_gain_default", Header::tab[3].w, Header::tab[3].h },
        { "button_editmode_pitch_secondary", Header::secondaryMarker (64, 48).w, Header::secondaryMarker (64, 48).h },
        { "buttongroup_shufflemode_116_selected", SlotPanel::shuffleButtonWidth, 24 },
        { "buttongroup_syncmode_none_default", Pad::syncButtonWidth, 24 },
        { "tooltip_slots_none", Pad::tooltipWidths[0], Pad::tooltipHeight },
        { "tooltip_slots_beat", Pad::tooltipWidths[1], Pad::tooltipHeight },
        { "tooltip_slots_timeline", SlotPanel::tooltipWidths[2], SlotPanel::tooltipHeight },
        { "label_pattern_selectednote_gg", SlotPanel::noteLabel.desktop.w, SlotPanel::noteLabel.desktop.h },
        { "popupshadow_NE", Humanize::shadowImage.w, Humanize::shadowImage.h },
        { "led_green", (int) Main::meterLedSize, (int) Main::meterLedSize },
        { "button_preset_arrow_right", Main::presetArrowImage.w, Main::presetArrowImage.h },
        { "tizzo_icon", 256, 256 },
        { "icon_calabash", 32, 32 },
        { "icon_calabash_dark", 24, 24 },
        { "button_import_hover", 28, 36 },
        { "indicator_event_pitch", 12, 3 },
        { "color_editmode_gain", 4, 4 },
        { "button_pattern_deletenote_active", 8, 8 },
    };
    for (auto& c : cases)
    {
        const auto& p = picture (c.name);
        EXPECT_EQ (p.w, c.w) << c.name;
        EXPECT_EQ (p.h, c.h) << c.name;
    }
}

TEST (ArtworkCatalogue, ModulePicturesAreStoredAtTwiceTheirDrawnSize)
{
    EXPECT_EQ (Artwork::numModulePictures, 32);
    for (auto& p : Artwork::modulePictures)
    {
        int size = 0;
        const char* data = PMData::getNamedResource ((std::string (p.name) + "_png").c_str(), size);
        const auto img = decode (data, size);
        ASSERT_TRUE (img.isValid()) << p.name;
        EXPECT_EQ (img.getWidth(), p.pixelW) << p.name;
        EXPECT_EQ (img.getHeight(), p.pixelH) << p.name;
        // Even pixel sizes make halving to the drawn size exact: a 64 × 48 image is drawn at 32 ×
        // 24.
        EXPECT_EQ (p.pixelW % 2, 0) << p.name;
        EXPECT_EQ (p.pixelH % 2, 0) << p.name;
        // Not in the window's catalogue.
        int editorSize = 0;
        // The module's pictures must exist only in the module's resources.
        EXPECT_EQ (BinaryData::getNamedResource ((std::string (p.name) + "_png").c_str(), editorSize), nullptr) << p.name;
    }
    EXPECT_EQ (PMData::pmDeleteNormal_pngSize > 0, true);
}

TEST (ArtworkCatalogue, ModuleFontsAreOverpassRegularAndSemiBold)
{
    const struct { const char* data; int size; const char* style; } fonts[] {
        { PMData::overpassregular_otf, PMData::overpassregular_otfSize, "Regular" },
        { PMData::overpasssemibold_otf, PMData::overpasssemibold_otfSize, "SemiBold" },
    };
    for (auto& f : fonts)
    {
        // The typeface is built from the embedded bytes, so its name and style come from the font
        // data itself.
        auto face = juce::Typeface::createSystemTypefaceFor (f.data, (size_t) f.size);
        ASSERT_NE (face, nullptr);
        EXPECT_EQ (face->getName(), "Overpass");
        EXPECT_EQ (face->getStyle(), f.style);
    }
}
