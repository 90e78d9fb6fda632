// The plug-in window: the main page (pads, master knobs and fader, meters, reverb-type and room
// lists, preset display) and the slot page (one slot's pattern editor and control panel). It follows
// the engine on a 16 ms tick and reports every user change to the host as a parameter change inside
// a change gesture.
#pragma once

#include "ChangeView.h"
#include "LayoutTables.h"
#include "Meters.h"
#include "Pages.h"

#include <juce_audio_processors/juce_audio_processors.h>

#if TIZZO_USE_OPENGL
 #include <juce_opengl/juce_opengl.h>
#endif

#include <vector>

class TizzoAudioProcessor;

// The window's look: the embedded Overpass is the default sans-serif, so that no text the framework
// draws for us depends on the fonts of the machine.
class TizzoLookAndFeel : public juce::LookAndFeel_V4
{
public:
    TizzoLookAndFeel();
};

class TizzoAudioProcessorEditor : public juce::AudioProcessorEditor,
                                  public juce::Timer,
                                  public juce::ChangeListener
{
public:
    explicit TizzoAudioProcessorEditor (TizzoAudioProcessor& processor);
    ~TizzoAudioProcessorEditor() override;

    void paint (juce::Graphics&) override;
    void resized() override;

    // The 16 ms tick: slots, master controls following automation, meters, overlay fade.
    void timerCallback() override;
    void changeListenerCallback (juce::ChangeBroadcaster*) override;

    // Pulls the processor's whole state into the views.
    void hasNewState();

    //==============================================================================
    // The parameter bridge. Ids are indices into the processor's parameter list (0 to 136); any
    // other id does nothing, or answers 0 or an empty text.
    void setParameterFromUser (int id, float value);
    void beginGesture (int id);
    void endGesture (int id);
    float currentValueForParamId (int id);
    float defaultValueForParamId (int id);
    juce::String getParamName (int id);
    juce::String getStringValue (int id);
    float getParameterValue (int id);

    // Shows the overlay over a control whose change starts, with the parameter's current value.
    void startChangeView (const juce::Component& control, int id);
    void endChangeView();
    // The overlay's text for parameter id at value (the parameter's own range).
    void updateChangeView (int id, float value);
    // Where the overlay goes for a control of parameter id: centred over it, 22 pixels above a master
    // control, 25 above a slot control (whose position is inside its slot panel or pad at origin).
    static juce::Rectangle<int> changeViewBounds (juce::Rectangle<int> control, int id, juce::Point<int> origin);
    juce::Rectangle<int> changeViewBoundsFor (const juce::Component& control, int id) const;

    // The slot panel on the slot page, null while the main page shows (set when a slot opens).
    juce::Component* openSlotPanel = nullptr;

    static constexpr int defaultWidth = 1024, defaultHeight = 488;

    // A layout table entry placed in a window of this size: the design by the height, the artwork
    // centred, positions truncated toward zero.
    static juce::Rectangle<int> layoutBounds (const Layout::DualRect& r, int width, int height);
    static juce::Rectangle<int> layoutBounds (const Layout::Rect& r, int width, int height);

    TizzoLookAndFeel lookAndFeel;
   #if TIZZO_USE_OPENGL
    juce::OpenGLContext openGLContext;
   #endif
    Meters meterLeft, meterRight;
    GeneralView generalView;
    EditorView editorView;
    juce::Label versionLabel;
    ZQChangeView changeView;
    std::vector<juce::Component*> masterControls;

    TizzoAudioProcessor& processor;

private:
    juce::RangedAudioParameter* parameter (int id) const noexcept;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (TizzoAudioProcessorEditor)
};
