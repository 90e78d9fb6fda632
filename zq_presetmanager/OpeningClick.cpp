#include "OpeningClick.h"

#include <cmath>

namespace
{
    // The framework delivers one mouse event at a time, on the message thread; a popup that opens
    // while one is being reported is opened by that click.
    const OpeningClick::Click* clickBeingReported = nullptr;
}

OpeningClick::Click OpeningClick::Click::of (const juce::MouseEvent& release) noexcept
{
    return { release.getMouseDownScreenPosition().toFloat(), release.eventTime, release.source.isTouch() };
}

OpeningClick::Reporting::Reporting (const juce::MouseEvent& release) noexcept
    : click (Click::of (release)), outer (clickBeingReported)
{
    clickBeingReported = &click;
}

OpeningClick::Reporting::~Reporting()
{
    clickBeingReported = outer;
}

void OpeningClick::popupOpened() noexcept
{
    opening.reset();
    if (clickBeingReported != nullptr)
        opening = *clickBeingReported;

    openersClicksRunning = true;
}

bool OpeningClick::acceptsPress (const juce::MouseEvent& press) noexcept
{
    if (openersClicksRunning && isRestOfOpeningClick (press))
        return false;

    // A press of the user's own: further clicks after it are a double-click made in the popup.
    openersClicksRunning = false;
    return true;
}

bool OpeningClick::isRestOfOpeningClick (const juce::MouseEvent& press) const noexcept
{
    if (press.getNumberOfClicks() > 1)
        return true;

    if (! opening.has_value())
        return false;

    // The framework's tolerance for the place of a further click.
    const float tolerance = opening->touch || press.source.isTouch() ? 25.0f : 8.0f;
    const auto at = press.getScreenPosition();
    const auto sinceRelease = (press.eventTime - opening->releaseTime).inMilliseconds();

    return sinceRelease >= 0 && sinceRelease < juce::MouseEvent::getDoubleClickTimeout()
        && std::abs (at.x - opening->pressedAt.x) < tolerance
        && std::abs (at.y - opening->pressedAt.y) < tolerance;
}
