#include "StandaloneWindow.h"

juce::Rectangle<int> TizzoStandaloneWindow::allowedBounds (juce::Rectangle<int> bounds)
{
    if (auto* limits = getConstrainer())
        limits->checkBounds (bounds, getBounds(), {}, false, false, false, false);

    return bounds;
}

void TizzoStandaloneWindow::resized()
{
    StandaloneFilterWindow::resized();

    // The window's own frame asks the constrainer, but a window manager's resize and a program's
    // setBounds do not. The framework's window puts such a size back only when the editor refuses
    // it and so changes size; a second request of the same size finds the editor unchanged and is
    // kept, with the artwork cut off or a band of the window's own colour beside it. Here every
    // size outside the limits is put back at once, before anything is painted at it.
    if (puttingBack || isFullScreen() || isMinimised())
        return;

    const auto allowed = allowedBounds (getBounds());

    if (allowed == getBounds())
    {
        putBacksInARow = 0;
        return;
    }

    // A window manager may insist on its size: a tiling one answers every request with a notice of
    // the size it keeps, and the window would ask again without end. After a few put-backs in quick
    // succession with no allowed size between them, its size is kept; the editor then keeps its
    // limits inside, on the border colour.
    const auto now = juce::Time::getMillisecondCounter();
    putBacksInARow = now - lastPutBack < insistingWithinMs ? putBacksInARow + 1 : 1;
    lastPutBack = now;

    if (putBacksInARow > maximumPutBacksInARow)
        return;

    const juce::ScopedValueSetter<bool> once (puttingBack, true);
    setBounds (allowed);
}
