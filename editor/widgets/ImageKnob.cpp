/*
 * Implements the rotary knob with the same gesture helpers as the fader: a press opens a gesture,
 * vertical drag moves the value and reports each step, the release closes the gesture, and double
 * click and the wheel go to the base. The value turns the front picture through angleForValue, and
 * a background picture, a label and the inactive flag change how it is drawn. Unlike the fader,
 * setValue skips an equal value, and inactive blocks both press and drag.
 */
#include "widgets/ImageKnob.h"

#include "Gestures.h"
#include "ImageHelpers.h"

void ZQImageKnob::setValue (float v) { setValue (v, true); }

void ZQImageKnob::setValue (float v, bool shouldRepaint)
{
    // An unchanged value is neither stored nor repainted.
    if (v == value)
        return;

    value = v;

    if (shouldRepaint)
        repaint();
}

float ZQImageKnob::getValue() { return value; }

void ZQImageKnob::setValueForParamId (int, float v) { setValue (v, true); }

void ZQImageKnob::resized() {}

float ZQImageKnob::angleForValue (float v) noexcept
{
    // Maps 0..1 onto -135 to +135 degrees: 0 gives -0.75 pi, 0.5 points straight up and 1 gives
    // +0.75 pi.
    return (float) ((double) v * 1.5 * juce::MathConstants<double>::pi - 0.75 * juce::MathConstants<double>::pi);
}

void ZQImageKnob::paint (juce::Graphics& g)
{
    const auto w = (float) getWidth();
    const auto h = (float) getHeight();
    const auto angle = angleForValue (value);

    if (drawBackground)
        ZQGraphics::DrawImageCenteredAt (g, backgroundImage, w / 2.0f, h / 2.0f, 1.0f, 0.0f);

    // Inactive halves only the front picture's opacity; the background and the label stay at full
    // opacity.
    const auto opacity = inactive ? 0.5f : 1.0f;

    if (label != nullptr)
    {
        // With a label, the picture's centre sits at a fixed y of 32 (natural size) or 35, one
        // pixel left of the middle.
        ZQGraphics::DrawImageCenteredAt (g, frontImage, w / 2.0f - 1.0f, naturalSize ? 32.0f : 35.0f, opacity, angle);
    }
    else if (naturalSize)
    {
        // Natural size without a label: the picture is centred at (w/2, w/2), in the knob's top
        // square.
        ZQGraphics::DrawImageCenteredAt (g, frontImage, w / 2.0f, w / 2.0f, opacity, angle);
    }
    else if (frontImage.isValid())
    {
        // Scaled to fill the knob's width: a 2x picture on a knob of its 1x size stays sharp.
        g.setOpacity (opacity);
        const auto iw = (float) frontImage.getWidth();
        const auto ih = (float) frontImage.getHeight();

        // An unturned picture as wide as the knob is drawn 1:1. Anything else is rotated about the
        // picture's own centre and then scaled by w / iw; for example, a 100-pixel picture on a
        // 50-pixel knob is scaled by 0.5.
        if (angle == 0.0f && frontImage.getWidth() == getWidth())
            g.drawImageAt (frontImage, 0, 0);
        else
            g.drawImageTransformed (frontImage, juce::AffineTransform::rotation (angle, iw / 2.0f, ih / 2.0f)
                                                    .scaled (w / iw));
    }

    if (label != nullptr)
    {
        g.setOpacity (1.0f);
        g.setColour (juce::Colours::white);
        g.setFont (9.0f);
        g.drawText (label, getLocalBounds(), juce::Justification::centredBottom, true);
    }
}

void ZQImageKnob::mouseEnter (const juce::MouseEvent&)
{
    if (callback != nullptr)
        callback->paramHooverStart (this, paramId);

    repaint();
}

void ZQImageKnob::mouseExit (const juce::MouseEvent&)
{
    if (callback != nullptr)
        callback->paramHooverEnd (this, paramId);

    repaint();
}

void ZQImageKnob::mouseDown (const juce::MouseEvent& e)
{
    // Inactive blocks the press as well as disabled does, so an inactive knob opens no gesture.
    if (inactive || ! isEnabled())
        return;

    lastMousePosition = e.getPosition();
    beginPressGesture();
}

void ZQImageKnob::mouseDrag (const juce::MouseEvent& e)
{
    if (inactive || ! isEnabled() || ! dragIsLive())
        return;

    const auto p = e.getPosition();
    // Only vertical motion counts, at 0.45 of the fader's rate, and moving up (negative y) raises
    // the value. On a 60-pixel knob, a 100-pixel drag up adds 100 x 0.45 / 60 = 0.75.
    const auto d = (double) (p.y - lastMousePosition.y) * 0.45 * Gestures::fineScale (e.mods);
    lastMousePosition = p;

    // The same 60-pixel floor as the fader keeps small knobs from turning too fast.
    const auto length = (double) juce::jmax (getHeight(), 60);
    value = (float) juce::jlimit (0.0, 1.0, (double) value - d / length);

    reportValue();
    repaint();
}

void ZQImageKnob::mouseUp (const juce::MouseEvent&)
{
    // Ends an open gesture in every state: a knob made inactive or disabled mid-drag still closes it.
    releasePress();
}

// Double click and the wheel are refused only when disabled, so an inactive knob still takes them.
void ZQImageKnob::mouseDoubleClick (const juce::MouseEvent&)
{
    if (! isEnabled())
        return;

    runDefaultValueGesture();
}

void ZQImageKnob::mouseWheelMove (const juce::MouseEvent& e, const juce::MouseWheelDetails& wheel)
{
    if (! isEnabled())
        return;

    applyWheel (e, wheel);
}
