/*
 * Paints the overlay as a filled box with a one-pixel outline and centred value text. Each
 * fadeStep call, driven by the window's tick, moves its alpha one step towards shown or hidden.
 */
#include "ChangeView.h"

#include "FontManager.h"
#include "PaintColours.h"

ZQChangeView::ZQChangeView()
{
    // Clicks and drags pass straight through to the control underneath, so the box never
    // interrupts the gesture it reports on.
    setInterceptsMouseClicks (false, false);
    applyOpacity();
}

void ZQChangeView::paint (juce::Graphics& g)
{
    g.fillAll (juce::Colour (PaintColours::overlayBox));

    g.setColour (juce::Colour (PaintColours::overlayOutline));
    g.drawRect (getLocalBounds().toFloat(), 1.0f);

    if (auto* fonts = FontManager::instance())
    {
        fonts->mainFont.setHeight (12.0f);
        g.setFont (fonts->mainFont);
    }

    g.drawText (valueText, getLocalBounds(), juce::Justification::centred, true);
}

void ZQChangeView::fadeStep()
{
    if (showing)
    {
        // At 0.08 per step, fading in from zero takes 13 ticks: 12 steps reach 0.96 and the
        // thirteenth is clamped to 1.
        opacity = std::min (opacity + opacityStep, 1.0f);
        applyOpacity();
    }
    else if (opacity != 0.0f)
    {
        opacity = std::max (opacity - opacityStep, 0.0f);
        applyOpacity();
    }
}

void ZQChangeView::applyOpacity()
{
    setAlpha (opacity);
}
