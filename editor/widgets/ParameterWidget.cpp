/*
 * Gives the callback interface empty defaults and implements EComponent's gesture protocol. A
 * press opens a host gesture only when there is a callback, and the gestureOpen flag makes each
 * ending path (release, disabling, hiding, reparenting, a new press, destruction) close it at most
 * once. Separately, pressHeld and pressedWithin record the press, so a control that is hidden or
 * moved under another top-level component can mark that press lost. refresh works the other way,
 * pulling the owner's current value into the control.
 */
#include "widgets/ParameterWidget.h"

#include "Gestures.h"

void ZQUICallback::paramHooverStart (EComponent*, int) {}
void ZQUICallback::paramHooverEnd (EComponent*, int) {}
void ZQUICallback::paramStartChange (EComponent*, int, juce::Point<float>) {}
void ZQUICallback::paramEndChange (EComponent*, int) {}
void ZQUICallback::paramCenterUpdated (EComponent*, int, juce::Point<float>) {}
void ZQUICallback::buttonClicked (EComponent*) {}
juce::String ZQUICallback::getStringValue (int) { return "strVal"; }
juce::String ZQUICallback::getParamName (int id) { return "PAR" + juce::String (id); }
float ZQUICallback::defaultValueForParamId (int) { return 0.0f; }
float ZQUICallback::currentValueForParamId (int) { return 0.0f; }
void ZQUICallback::ui_beginGesture (EComponent*, int) {}
void ZQUICallback::ui_endGesture (EComponent*, int) {}

EComponent::~EComponent()
{
    // Destroyed mid-drag: the owner outlives its controls, so it can still close the host gesture.
    endPressGesture();
}

void EComponent::setCallback (ZQUICallback* cb) { callback = cb; }
float EComponent::getMinWidth() { return 0.0f; }
float EComponent::getMinHeight() { return 0.0f; }
float EComponent::getValue() { return value; }
void EComponent::setParamId (int id) { paramId = id; }
int EComponent::getParamId() { return paramId; }
float EComponent::getValueForParamId (int) { return getValue(); }
void EComponent::tick() {}
void EComponent::reinitImages() {}

bool EComponent::refresh (bool notify)
{
    if (callback == nullptr)
        return false;

    // The comparison is exact, so any difference, however small, counts as a change and is applied
    // through the subclass's setValue.
    const auto current = callback->currentValueForParamId (paramId);

    if (current == value)
        return false;

    setValue (current);

    if (notify && callback != nullptr)
        callback->valueChanged (this, paramId, value);

    return true;
}

void EComponent::enablementChanged()
{
    if (! isEnabled())
        endPressGesture();
}

void EComponent::visibilityChanged()
{
    endGestureIfMouseLost();
}

void EComponent::parentHierarchyChanged()
{
    endGestureIfMouseLost();
}

void EComponent::endGestureIfMouseLost()
{
    // Hidden or taken out of its window mid-drag: what the pointer does from now on is not meant
    // for this control, even where the framework still delivers it.
    if (! pressHeld)
        return;

    // Reachable means visible itself and still under the top-level component seen at the press (a
    // null SafePointer never matches). The loop below adds that every ancestor must be visible
    // too.
    bool reachable = isVisible() && getTopLevelComponent() == pressedWithin.getComponent();

    for (auto* c = getParentComponent(); c != nullptr && reachable; c = c->getParentComponent())
        reachable = c->isVisible();

    if (reachable)
        return;

    pressHeld = false;
    pressLost = true;
    endPressGesture();
}

void EComponent::beginPressGesture()
{
    // A press while a gesture is still open means the release was lost (it went to another window):
    // close the old gesture before the new one starts.
    endPressGesture();

    // The press is tracked even without a callback, so a later loss still sets pressLost; only the
    // host gesture needs a callback.
    pressHeld = true;
    pressLost = false;
    pressedWithin = getTopLevelComponent();

    if (callback == nullptr)
        return;

    gestureOpen = true;
    callback->ui_beginGesture (this, paramId);
    callback->paramStartChange (this, paramId, {});
}

void EComponent::endPressGesture()
{
    if (! gestureOpen)
        return;

    gestureOpen = false;

    if (callback != nullptr)
    {
        callback->paramEndChange (this, paramId);
        callback->ui_endGesture (this, paramId);
    }
}

void EComponent::releasePress()
{
    pressHeld = false;
    endPressGesture();
}

void EComponent::runDefaultValueGesture()
{
    // Any open gesture is closed first, so the default-value gesture is not nested inside it.
    endPressGesture();

    if (callback == nullptr)
        return;

    // The value is written to the member directly, then reported inside its own complete begin/end
    // pair.
    value = callback->defaultValueForParamId (paramId);
    callback->ui_beginGesture (this, paramId);
    callback->paramStartChange (this, paramId, {});
    callback->valueChanged (this, paramId, value);
    callback->paramEndChange (this, paramId);
    callback->ui_endGesture (this, paramId);
    repaint();
}

void EComponent::reportValue()
{
    if (callback != nullptr)
        callback->valueChanged (this, paramId, value);
}

void EComponent::applyWheel (const juce::MouseEvent& e, const juce::MouseWheelDetails& wheel)
{
    // With a fine scale of 1, a delta of 0.5 adds 0.1: from 0.95 that gives 1.05, which is clamped
    // to 1.0.
    const double step = 0.2 * Gestures::fineScale (e.mods);
    value = (float) juce::jlimit (0.0, 1.0, (double) value + (double) wheel.deltaY * step);
    reportValue();
    repaint();
}
