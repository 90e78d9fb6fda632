/*
 * Resolves the display scale, preferring a test override, then uses it both to pick an embedded
 * picture's 1x or 2x form and to draw any picture back at its 1x size. Loading and drawing each
 * read the scale afresh on every call.
 */
#include "ImageHelpers.h"

#include "EmbeddedResources.h"

#include <atomic>

namespace
{
    // Zero means no override; an atomic so a test may set it from any thread.
    std::atomic<double> scaleOverride { 0.0 };
}

double ZQGraphics::displayScale()
{
    if (const auto forced = scaleOverride.load (std::memory_order_relaxed); forced > 0.0)
        return forced;

    if (const auto* main = juce::Desktop::getInstance().getDisplays().getPrimaryDisplay())
        return main->scale;

    return 1.0;
}

void ZQGraphics::setDisplayScaleOverride (double scale)
{
    scaleOverride.store (scale, std::memory_order_relaxed);
}

juce::Image ZQGraphics::GetImage (const char* name)
{
    if (name == nullptr || *name == 0)
        return {};

    const juce::String key = juce::String (name) + (displayScale() > 1.0 ? "2x_png" : "_png");

    int size = 0;
    const char* data = BinaryData::getNamedResource (key.toRawUTF8(), size);

    if (data == nullptr || size <= 0)
        return {};

    return juce::ImageCache::getFromMemory (data, size);
}

void ZQGraphics::DrawImageCenteredAt (juce::Graphics& g, juce::Image& image, float x, float y,
                                      float opacity, float angle)
{
    g.setOpacity (opacity);

    if (! image.isValid())
        return;

    const auto s = displayScale();
    // At scale 2 a 64-pixel-wide 2x picture draws 32 wide, its 1x size.
    const auto dw = (float) (image.getWidth() / s);
    const auto dh = (float) (image.getHeight() / s);
    const auto left = x - dw / 2.0f;
    const auto top = y - dh / 2.0f;

    // Only the unrotated 1x case skips the transform; its position is truncated to whole pixels.
    if (angle == 0.0f && s == 1.0)
    {
        g.drawImageAt (image, (int) left, (int) top);
        return;
    }

    // Rotates about the picture's own pixel centre before scaling to 1x and moving to the top
    // left, so it turns in place.
    const auto transform = juce::AffineTransform::rotation (angle, (float) image.getWidth() / 2.0f,
                                                            (float) image.getHeight() / 2.0f)
                               .scaled ((float) (1.0 / s))
                               .translated (left, top);
    g.drawImageTransformed (image, transform);
}
