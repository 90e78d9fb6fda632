#include "Meters.h"

#include "ImageHelpers.h"

#include <cmath>

Meters::Meters()
    : ledGreen (ZQGraphics::GetImage ("led_green")),
      ledYellow (ZQGraphics::GetImage ("led_yellow")),
      ledRed (ZQGraphics::GetImage ("led_red")),
      ledOff (ZQGraphics::GetImage ("led_off"))
{
    setInterceptsMouseClicks (false, false);
}

bool Meters::update (float peak)
{
    const int litBefore = litCount();
    const float newLevel = peak > 0.00001f ? 20.0f * std::log10 (peak) : silence;
    level = std::max (newLevel, level - 1.0f);

    // A level that moves within one LED's step draws the same picture: at rest, and during most
    // of a fall, nothing needs drawing.
    if (litCount() == litBefore)
        return false;

    repaint();
    return true;
}

int Meters::litCount() const
{
    int lit = 0;
    while (lit < drawnLedCount() && isLit (lit))
        ++lit;
    return lit;
}

float Meters::thresholdOf (int led, int count)
{
    count = std::max (count, 1);
    return 105.0f * std::sqrt ((float) led / (float) count) - 100.0f;
}

bool Meters::isLit (int led) const
{
    return level - 2.0f > thresholdOf (led, drawnLedCount()) && level > -99.9f;
}

void Meters::paint (juce::Graphics& g)
{
    const int n = drawnLedCount();
    const float length = horizontal ? (float) getWidth() : (float) getHeight();
    // With a single LED there is no spacing to share out: it sits at the bottom (or the left).
    const float step = n > 1 ? (length - ledSize) / (float) (n - 1) : 0.0f;

    for (int i = 0; i < n; ++i)
    {
        const float t = thresholdOf (i, n);
        const juce::Image* image = &ledOff;

        if (isLit (i))
            image = t <= -13.0f ? &ledGreen : (t <= -3.0f ? &ledYellow : &ledRed);

        if (! image->isValid())
            continue;

        const float x = horizontal ? (float) i * step : 0.0f;
        const float y = horizontal ? 0.0f : (float) getHeight() - (float) i * step - ledSize;
        g.drawImage (*image, juce::Rectangle<float> (x, y, ledSize, ledSize), juce::RectanglePlacement::stretchToFit);
    }
}
