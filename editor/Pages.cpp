#include "Pages.h"

#include "ImageHelpers.h"

ArtworkPage::ArtworkPage (const char* desktopName, const char* compactName, float artHeight)
    : desktopImage (ZQGraphics::GetImage (desktopName)),
      compactImage (ZQGraphics::GetImage (compactName)),
      desktopArtHeight (artHeight)
{
}

juce::Rectangle<float> ArtworkPage::artworkBounds (int width, int height, float desktopArtHeight)
{
    const auto x0 = (float) (width * 0.5 - 512.0);

    if (height >= 488)
        return { x0, (float) (height * 0.5 - 244.0), 1024.0f, desktopArtHeight };

    return { x0, (float) (height * 0.5 - 167.5), 1024.0f, 335.0f };
}

void ArtworkPage::paint (juce::Graphics& g)
{
    const auto& image = getHeight() >= 488 ? desktopImage : compactImage;

    if (image.isValid())
        g.drawImage (image, artworkBounds (getWidth(), getHeight(), desktopArtHeight),
                     juce::RectanglePlacement::stretchToFit);
}
