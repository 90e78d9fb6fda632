// Renders the preset screen over a stand-in window in its three states (open, with the save-as
// sheet, with the delete box) and checks what must be seen. With TIZZO_SCREENSHOT_DIR set, the
// pictures are also written there as PNG files for a person to look at.
#include "PresetScreenFixtures.h"

using namespace pmtest;

namespace
{
    juce::Image renderHost (Screen& s)
    {
        return s.provider.host.createComponentSnapshot (s.provider.host.getLocalBounds(), true, 2.0f);
    }

    void keep (const juce::Image& image, const char* name)
    {
        const auto dir = juce::SystemStats::getEnvironmentVariable ("TIZZO_SCREENSHOT_DIR", {});

        if (dir.isEmpty())
            return;

        const auto file = juce::File (dir).getChildFile (juce::String (name) + ".png");
        file.getParentDirectory().createDirectory();
        file.deleteFile();
        juce::FileOutputStream out (file);
        ASSERT_TRUE (out.openedOk());
        juce::PNGImageFormat().writeImageToStream (image, out);
    }

    // The picture is taken at twice the size, as on a high-density display.
    juce::Colour at (const juce::Image& img, int x, int y) { return img.getPixelAt (2 * x + 1, 2 * y + 1); }

    bool near (juce::Colour a, juce::Colour b, int tolerance = 6)
    {
        return std::abs (a.getRed() - b.getRed()) <= tolerance && std::abs (a.getGreen() - b.getGreen()) <= tolerance
               && std::abs (a.getBlue() - b.getBlue()) <= tolerance;
    }
}

TEST (PresetScreenshot, ScreenSheetAndBox)
{
    TempCatalogue catalogue;
    catalogue.buildStandardTree();
    Screen s (catalogue);
    auto& v = s.view();
    ASSERT_TRUE (s.model->setSelectedPreset (4, 1));
    s.controller->presetWasChangedByHost();

    const auto closed = renderHost (s);
    keep (closed, "preset-closed");
    EXPECT_TRUE (near (at (closed, 100, 100), juce::Colour (0xff70757e)));

    v.revealButtonClicked();
    const auto open = renderHost (s);
    keep (open, "preset-screen");

    // The plate dims the window at 60 % black; the columns' backgrounds and the highlighted row show.
    EXPECT_TRUE (near (at (open, 100, 100), juce::Colour (0xff70757e).interpolatedWith (juce::Colours::black, 0.6f)));
    EXPECT_TRUE (near (at (open, 655 + 20, 40 + 300), juce::Colour (0xff2b2b2b)));
    EXPECT_TRUE (near (at (open, 655 + 171 + 60, 40 + 71 + 24 + 12), juce::Colour (0xff555555)));
    EXPECT_TRUE (near (at (open, 655 + 200, 40 + 14), juce::Colour (0xff141414)));

    v.panelSaveAsClicked();
    pumpMessages();
    const auto sheet = renderHost (s);
    keep (sheet, "preset-save-as");
    // The field's white plate in the sheet's dark panel, over the dimmed screen.
    EXPECT_TRUE (near (at (sheet, 655 + 13 + 72 + 190, 40 + 13 + 145 + 20), juce::Colour (0xffeeeeee)));
    EXPECT_TRUE (near (at (sheet, 655 + 13 + 67, 40 + 13 + 200), juce::Colour (0xff333333)));
    v.saveAsCanceled();

    v.userRemovedListItem (1, 0);
    const auto box = renderHost (s);
    keep (box, "preset-delete-box");
    EXPECT_TRUE (near (at (box, 655 + 13 + 50, 40 + 13 + 200), juce::Colour (0xff333333)));
}
