// The value controls' side of the conversation with their owner: a control bound to one parameter
// id reports every user action through ZQUICallback and takes values back through it, so that an
// owner can be written against this interface alone.
#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

class EComponent;

class ZQUICallback
{
public:
    virtual ~ZQUICallback() = default;

    virtual void valueChanged (EComponent* w, int id, float value) = 0;
    virtual void paramHooverStart (EComponent* w, int id);
    virtual void paramHooverEnd (EComponent* w, int id);
    virtual void paramStartChange (EComponent* w, int id, juce::Point<float> p);
    virtual void paramEndChange (EComponent* w, int id);
    virtual void paramCenterUpdated (EComponent* w, int id, juce::Point<float> p);
    virtual void buttonClicked (EComponent* w);
    virtual juce::String getStringValue (int id);
    virtual juce::String getParamName (int id);
    virtual float defaultValueForParamId (int id);
    virtual float currentValueForParamId (int id);
    virtual void ui_beginGesture (EComponent* w, int id);
    virtual void ui_endGesture (EComponent* w, int id);
};

// A component bound to one parameter id, holding one normalised value. It never touches the
// processor; everything goes through its callback.
//
// Press, drag steps and release form one host gesture. A gesture that was begun is always ended
// exactly once: on release, and also when the control (or an ancestor) is disabled, hidden or taken
// out of its window before the release arrives, when a new press arrives without a release, or when
// the control is destroyed mid-drag. Otherwise the host would be left recording automation. A
// control hidden or taken out of its window mid-drag (a popup closing under the pointer) has lost
// the press: the framework may still send it the rest of the drag, which changes nothing.
class EComponent : public juce::Component
{
public:
    EComponent() = default;
    ~EComponent() override;

    virtual void setCallback (ZQUICallback* cb);
    virtual void setValue (float v) = 0;
    virtual void setValue (float v, bool repaint) = 0;
    virtual float getMinWidth();
    virtual float getMinHeight();
    virtual float getValue();
    virtual void setParamId (int id);
    virtual int getParamId();
    virtual float getValueForParamId (int id);
    virtual void setValueForParamId (int id, float v) = 0;
    virtual void tick();
    // Follows the owner's current value (host automation): true when the shown value changed.
    virtual bool refresh (bool notify);
    virtual void reinitImages();

    // True between a press that began a host gesture and the matching end.
    bool isInGesture() const noexcept { return gestureOpen; }

    // Ends an open gesture now, as a release would. The owner calls it while it can still take
    // the calls (a window closing mid-drag, before its own members go).
    void endOpenGesture() { endPressGesture(); }

    // These close an open gesture when the release can no longer arrive; a subclass that overrides
    // one of them calls this class's version too.
    void enablementChanged() override;
    void visibilityChanged() override;
    void parentHierarchyChanged() override;

    ZQUICallback* callback = nullptr;
    float value = 0.0f;
    int paramId = -1;

protected:
    // The protocol steps shared by the fader and the knob.
    void beginPressGesture();       // ui_beginGesture, paramStartChange
    void endPressGesture();         // paramEndChange, ui_endGesture, only for an open gesture
    void releasePress();            // the press's release: ends its gesture
    void runDefaultValueGesture();  // double-click: default value, then one complete gesture
    void reportValue();             // valueChanged when there is a callback

    // Wheel arithmetic shared by both controls: 0.2 per unit of vertical delta, a tenth when fine.
    void applyWheel (const juce::MouseEvent& e, const juce::MouseWheelDetails& wheel);

    // False once the press held on the control was lost, until the next press.
    bool dragIsLive() const noexcept { return ! pressLost; }

private:
    void endGestureIfMouseLost();

    bool gestureOpen = false;

    // Between a press and its release: the top of the hierarchy the control was in at the press.
    // Moved to another (its popup taken off the window), the control is out of the pointer's reach.
    bool pressHeld = false;
    bool pressLost = false;
    juce::Component::SafePointer<juce::Component> pressedWithin;

    JUCE_DECLARE_NON_COPYABLE (EComponent)
};
