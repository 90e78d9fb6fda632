// A message shown inside the window it is about: a plate dimming the whole window with a small box in
// its middle (title, text, OK). Hosts place and size plug-in windows as they like, so a box of its
// own on the desktop would lie beside the window or off the screen; this one is a child of the
// window, covers it whatever its size and keeps its box whole and centred in it. Message thread only.
#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace tizzo::platform
{

class WindowMessage final : public juce::Component,
                            private juce::ComponentListener,
                            private juce::FocusChangeListener
{
public:
    // Lays a new message over everything in the window. The window holds it from then on: it goes
    // when the user closes it (OK, Return, Escape) or with the window.
    static WindowMessage& show (juce::Component& window, const juce::String& title, const juce::String& message);

    // The messages the window shows, oldest first.
    static juce::Array<WindowMessage*> findIn (const juce::Component& window);

    const juce::String& getTitleText() const noexcept { return title; }
    const juce::String& getMessageText() const noexcept { return message; }

    // The box and its OK button, in the window's coordinates.
    juce::Rectangle<int> getBoxBounds() const noexcept { return box + getPosition(); }
    juce::Rectangle<int> getOkBounds() const noexcept { return okButton + getPosition(); }

    // Takes the message away; it is deleted by this call.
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

    juce::Component& window;
    const juce::String title, message;

    // Placed by resized(), in this component's coordinates.
    juce::Rectangle<int> box, titleArea, okButton;
    juce::GlyphArrangement text;
    bool okPressed = false;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (WindowMessage)
};

} // namespace tizzo::platform
