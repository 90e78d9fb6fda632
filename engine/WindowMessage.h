// A message shown inside the window it is about: a plate dimming the whole window with a small box in
// its middle (title, text, OK). Hosts place and size plug-in windows as they like, so a box of its
// own on the desktop would lie beside the window or off the screen; this one is a child of the
// window, covers it whatever its size and keeps its box whole and centred in it. A window shows one
// message at a time: boxes laid exactly over one another would hide all but the last, and one OK
// would seem to do nothing. Message thread only.
#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace tizzo::platform
{

class WindowMessage final : public juce::Component,
                            private juce::ComponentListener,
                            private juce::FocusChangeListener
{
public:
    // Lays a message over everything in the window, at once when the window shows none, otherwise
    // when the ones before it have been closed (it waits hidden until then). A message the window
    // already shows or holds waiting, word for word, is not added again: that one is returned. The
    // window holds the message from then on: it goes when the user closes it (OK, Return, Escape)
    // or with the window.
    static WindowMessage& show (juce::Component& window, const juce::String& title, const juce::String& message);

    // The messages the window holds, oldest first: the first is the one shown, the others wait.
    static juce::Array<WindowMessage*> findIn (const juce::Component& window);

    // True while an earlier message of the window is still shown.
    bool isWaiting() const noexcept { return ! isVisible(); }

    const juce::String& getTitleText() const noexcept { return title; }
    const juce::String& getMessageText() const noexcept { return message; }

    // The box and its OK button, in the window's coordinates.
    juce::Rectangle<int> getBoxBounds() const noexcept { return box + getPosition(); }
    juce::Rectangle<int> getOkBounds() const noexcept { return okButton + getPosition(); }

    // Takes the message away and shows the next one waiting, if any; the message is deleted by
    // this call.
    void close();

    // Space kept clear between the box and the window's edges.
    static constexpr int margin = 16;
    static constexpr int maxBoxWidth = 440;

    void paint (juce::Graphics&) override;
    void resized() override;
    void mouseDown (const juce::MouseEvent&) override;
    void mouseUp (const juce::MouseEvent&) override;
    bool keyPressed (const juce::KeyPress&) override;

private:
    WindowMessage (juce::Component& window, const juce::String& title, const juce::String& message);
    ~WindowMessage() override;

    void componentMovedOrResized (juce::Component&, bool wasMoved, bool wasResized) override;
    void componentBeingDeleted (juce::Component&) override;
    void globalFocusChanged (juce::Component* focused) override;

    juce::Font fontOfHeight (float height);
    void reveal();

    juce::Component& window;
    const juce::String title, message;

    // Placed by resized(), in this component's coordinates.
    juce::Rectangle<int> box, titleArea, okButton;
    juce::GlyphArrangement text;
    bool okPressed = false;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (WindowMessage)
};

} // namespace tizzo::platform
