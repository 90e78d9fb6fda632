/*
 * Implements the fader on top of EComponent's gesture helpers. A press opens a gesture, each drag
 * step moves the value relative to the last pointer position and reports it, and the release
 * closes the gesture. Double click and the wheel go to the base's default-value and wheel
 * handling. Painting places the handle picture according to the value.
 */
#include "widgets/ImageFader.h"

#include "Gestures.h"
#include "ImageHelpers.h"

ZQSlider::ZQSlider()
{
    value = 0.5f;
    // No picture has this name: a fader shows no handle until its owner gives it one.
    handleImage = ZQGraphics::GetImage ("fader_handle");
}

void ZQSlider::setValue (float v) { setValue (v, true); }

void ZQSlider::setValue (float v, bool shouldRepaint)
{
    // The value is stored as given, with no clamping; only drags clamp to 0..1.
    value = v;

    if (shouldRepaint)
        repaint();
}

void ZQSlider::setValueForParamId (int, float v) { setValue (v, true); }

void ZQSlider::resized() {}

void ZQSlider::paint (juce::Graphics& g)
{
    const auto w = (float) getWidth();
    const auto h = (float) getHeight();

    if (horizontal)
    {
        // Horizontal: the handle's left edge runs from 0 to w - handleWidth; for example, value
        // 0.5 on a 100-wide fader puts it at x 32.
        if (handleImage.isValid())
            g.drawImage (handleImage, { (w - handleWidth) * value, h / 2.0f - handleHeight / 2.0f,
                                        handleWidth, handleHeight });

        // The two-pixel centre line starts 7 pixels in and stops 10 pixels before the right edge;
        // below 18 pixels wide it would have no length, so it is skipped.
        if (centreLine && getWidth() >= 18)
        {
            g.setColour (juce::Colours::darkgrey);
            const auto y = (float) std::floor (h / 2.0f);
            g.fillRect (juce::Rectangle<float> (7.0f, y, w - 17.0f, 1.0f));
            g.fillRect (juce::Rectangle<float> (7.0f, y + 1.0f, w - 17.0f, 1.0f));
        }
    }
    else if (handleImage.isValid())
    {
        // Vertical: value 1 puts the handle at the top and 0 at the bottom.
        g.drawImage (handleImage, { 0.0f, (1.0f - value) * (h - handleHeight), handleWidth, handleHeight });
    }
}

void ZQSlider::mouseEnter (const juce::MouseEvent&)
{
    if (callback != nullptr)
        callback->paramHooverStart (this, paramId);

    repaint();
}

void ZQSlider::mouseExit (const juce::MouseEvent&)
{
    if (callback != nullptr)
        callback->paramHooverEnd (this, paramId);

    repaint();
}

void ZQSlider::mouseDown (const juce::MouseEvent& e)
{
    // A disabled fader starts no gesture.
    if (! isEnabled())
        return;

    lastMousePosition = e.getPosition();
    beginPressGesture();
}

void ZQSlider::mouseDrag (const juce::MouseEvent& e)
{
    if (! isEnabled() || ! dragIsLive())
        return;

    const auto p = e.getPosition();
    auto d = (double) (horizontal ? p.x - lastMousePosition.x : p.y - lastMousePosition.y);
    // The pointer step is scaled by the modifier-dependent fine factor before use.
    d *= Gestures::fineScale (e.mods);
    lastMousePosition = p;

    // Relative: the reference follows the pointer, so a drag back from a clamped end moves at once.
    const auto length = (double) juce::jmax (horizontal ? getWidth() : getHeight(), 60);
    const auto next = horizontal ? (double) value + d / length : (double) value - d / length;
    value = (float) juce::jlimit (0.0, 1.0, next);

    // Reported at each step, after the clamp.
    reportValue();
    repaint();
}

void ZQSlider::mouseUp (const juce::MouseEvent&)
{
    // Ends an open gesture in every state, so a fader disabled mid-drag never leaves one open.
    releasePress();
}

void ZQSlider::mouseDoubleClick (const juce::MouseEvent&)
{
    if (! isEnabled())
        return;

    runDefaultValueGesture();
}

void ZQSlider::mouseWheelMove (const juce::MouseEvent& e, const juce::MouseWheelDetails& wheel)
{
    if (! isEnabled())
        return;

    applyWheel (e, wheel);
}
