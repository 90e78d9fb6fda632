/*
 * Draws a full-window page: the constructor loads a desktop and a compact picture by name, and
 * paint picks one by whether the height counts as desktop, stretching it into the rectangle
 * artworkBounds derives from the layout origin.
 */
#include "Pages.h"

#include "ImageHelpers.h"
#include "LayoutTables.h"

ArtworkPage::ArtworkPage (const char* desktopName, const char* compactName, float artHeight)
    : desktopImage (ZQGraphics::GetImage (desktopName)),
      compactImage (ZQGraphics::GetImage (compactName)),
      desktopArtHeight (artHeight)
{
}

juce::Rectangle<float> ArtworkPage::artworkBounds (int width, int height, float desktopArtHeight)
{
    const auto origin = Layout::artworkOrigin (width, height);
    // Only the desktop design uses the per-page height; compact pages share one table height.
    const auto artHeight = Layout::isDesktop (height) ? desktopArtHeight : (float) Layout::compactArtworkHeight;
    return { origin.x, origin.y, (float) Layout::artworkWidth, artHeight };
}

void ArtworkPage::paint (juce::Graphics& g)
{
    const auto& image = Layout::isDesktop (getHeight()) ? desktopImage : compactImage;

    // A picture that failed to load is skipped, so the page draws nothing.
    if (image.isValid())
        g.drawImage (image, artworkBounds (getWidth(), getHeight(), desktopArtHeight),
                     juce::RectanglePlacement::stretchToFit);
}
