#include "PluginEditor.h"

#include "FontManager.h"
#include "LayoutTables.h"
#include "PluginProcessor.h"
#include "ValueTexts.h"
#include "ZQParameters.h"

#include <cmath>

namespace
{
    // The artwork's origin in a window of this size: x0 = w / 2 - 512, y0 = h / 2 - 244 (desktop) or
    // h / 2 - 167.5 (compact), computed in double, then kept as float.
    juce::Point<float> artworkOrigin (int w, int h)
    {
        const bool desktop = Layout::isDesktop (h);
        return { (float) (w * 0.5 - Layout::originXOffset),
                 (float) (h * 0.5 - (desktop ? Layout::desktopOriginYOffset : Layout::compactOriginYOffset)) };
    }

    // A table rectangle at the origin: positions added in float and truncated toward zero.
    juce::Rectangle<int> place (const Layout::Rect& r, juce::Point<float> origin)
    {
        return { (int) (origin.x + (float) r.x), (int) (origin.y + (float) r.y), r.w, r.h };
    }
}

juce::Rectangle<int> TizzoAudioProcessorEditor::layoutBounds (const Layout::DualRect& r, int width, int height)
{
    return place (r.pick (Layout::isDesktop (height)), artworkOrigin (width, height));
}

juce::Rectangle<int> TizzoAudioProcessorEditor::layoutBounds (const Layout::Rect& r, int width, int height)
{
    return place (r, artworkOrigin (width, height));
}

TizzoLookAndFeel::TizzoLookAndFeel()
{
    setDefaultSansSerifTypeface (FontManager::overpassRegular());
}

//==============================================================================
TizzoAudioProcessorEditor::TizzoAudioProcessorEditor (TizzoAudioProcessor& p)
    : juce::AudioProcessorEditor (p), processor (p)
{
    setLookAndFeel (&lookAndFeel);

   #if TIZZO_USE_OPENGL
    juce::OpenGLPixelFormat format (8, 8, 8, 8);
    format.multisamplingLevel = 0;
    openGLContext.setPixelFormat (format);
    openGLContext.setMultisamplingEnabled (false);
    openGLContext.attachTo (*getTopLevelComponent());
   #endif

    processor.addChangeListener (this);
    FontManager::retain();

    addAndMakeVisible (generalView);
    addChildComponent (editorView);

    versionLabel.setText ("v1.0.4", juce::dontSendNotification);
    if (auto* fonts = FontManager::instance())
    {
        fonts->labelFont.setHeight (10.0f);
        versionLabel.setFont (fonts->labelFont);
    }
    versionLabel.setJustificationType (juce::Justification::topLeft);
    versionLabel.setBorderSize ({});
    versionLabel.setColour (juce::Label::textColourId, juce::Colour (0xffdcdcdc));
    generalView.addAndMakeVisible (versionLabel);

    processor.outputPeak[0].store (0.0f);
    processor.outputPeak[1].store (0.0f);

    for (auto* meter : { &meterLeft, &meterRight })
    {
        meter->ledCount = Layout::Main::meterLedCount;
        meter->horizontal = false;
        meter->ledSize = Layout::Main::meterLedSize;
        generalView.addAndMakeVisible (*meter);
    }

    setSize (defaultWidth, defaultHeight);

    addAndMakeVisible (changeView);

    startTimer (16);
    timerCallback();

    hasNewState();
}

TizzoAudioProcessorEditor::~TizzoAudioProcessorEditor()
{
    stopTimer();
    processor.removeChangeListener (this);
    FontManager::release();

   #if TIZZO_USE_OPENGL
    openGLContext.detach();
   #endif

    setLookAndFeel (nullptr);
}

//==============================================================================
void TizzoAudioProcessorEditor::paint (juce::Graphics& g)
{
    g.fillAll (juce::Colours::darkgrey);
}

void TizzoAudioProcessorEditor::resized()
{
    const int w = getWidth(), h = getHeight();
    const bool desktop = Layout::isDesktop (h);
    const auto origin = artworkOrigin (w, h);

    generalView.setBounds (0, 0, w, h);
    editorView.setBounds (0, 0, w, h);

    versionLabel.setBounds (place (Layout::Main::versionLabel.pick (desktop), origin));
    meterLeft.setBounds (place (Layout::Main::meterLeft.pick (desktop), origin));
    meterRight.setBounds (place (Layout::Main::meterRight.pick (desktop), origin));
}

//==============================================================================
void TizzoAudioProcessorEditor::timerCallback()
{
    meterLeft.update (Meters::takePeak (processor.outputPeak[0]));
    meterRight.update (Meters::takePeak (processor.outputPeak[1]));

    changeView.fadeStep();
}

void TizzoAudioProcessorEditor::changeListenerCallback (juce::ChangeBroadcaster*)
{
    hasNewState();
}

void TizzoAudioProcessorEditor::hasNewState()
{
    repaint();
}

//==============================================================================
juce::RangedAudioParameter* TizzoAudioProcessorEditor::parameter (int id) const noexcept
{
    if (id < 0 || id >= ZQ_NUM_PARAMS)
        return nullptr;

    return processor.getParameterByIndex (id);
}

void TizzoAudioProcessorEditor::setParameterFromUser (int id, float value)
{
    if (auto* p = parameter (id))
    {
        p->setValue (value);
        p->sendValueChangedMessageToListeners (value);

        const auto& info = ZQ_PARAMS[id];
        updateChangeView (id, info.minAsFloat() + (info.maxAsFloat() - info.minAsFloat()) * value);
    }
}

void TizzoAudioProcessorEditor::beginGesture (int id)
{
    if (auto* p = parameter (id))
        p->beginChangeGesture();
}

void TizzoAudioProcessorEditor::endGesture (int id)
{
    if (auto* p = parameter (id))
        p->endChangeGesture();
}

float TizzoAudioProcessorEditor::currentValueForParamId (int id)
{
    if (auto* p = parameter (id))
        return p->getValue();

    return 0.0f;
}

float TizzoAudioProcessorEditor::getParameterValue (int id)
{
    return currentValueForParamId (id);
}

float TizzoAudioProcessorEditor::defaultValueForParamId (int id)
{
    if (id < 0 || id >= ZQ_NUM_PARAMS)
        return 0.0f;

    const auto& info = ZQ_PARAMS[id];
    return (info.defaultAsFloat() - info.minAsFloat()) / (info.maxAsFloat() - info.minAsFloat());
}

juce::String TizzoAudioProcessorEditor::getParamName (int id)
{
    if (id < 0 || id >= ZQ_NUM_PARAMS)
        return {};

    return ZQ_PARAMS[id].name;
}

juce::String TizzoAudioProcessorEditor::getStringValue (int id)
{
    return getParamName (id);
}

//==============================================================================
juce::Rectangle<int> TizzoAudioProcessorEditor::changeViewBounds (juce::Rectangle<int> control, int id, juce::Point<int> origin)
{
    const bool master = id < ZQ_NUM_GLOBAL_PARAMS;
    const int above = master ? 22 : 25;
    const auto x = (int) ((double) control.getX() + (double) origin.x + control.getWidth() * 0.5 - ZQChangeView::width * 0.5);
    return { x, origin.y + control.getY() - above, ZQChangeView::width, ZQChangeView::height };
}

juce::Rectangle<int> TizzoAudioProcessorEditor::changeViewBoundsFor (const juce::Component& control, int id) const
{
    juce::Point<int> origin;

    if (id >= ZQ_NUM_GLOBAL_PARAMS)
    {
        if (openSlotPanel != nullptr)
            origin = openSlotPanel->getPosition();
    }

    return changeViewBounds (control.getBounds(), id, origin);
}

void TizzoAudioProcessorEditor::startChangeView (const juce::Component& control, int id)
{
    if (parameter (id) == nullptr)
        return;

    changeView.setBounds (changeViewBoundsFor (control, id));
    const auto& info = ZQ_PARAMS[id];
    updateChangeView (id, info.minAsFloat() + (info.maxAsFloat() - info.minAsFloat()) * currentValueForParamId (id));
    changeView.showing = true;
}

void TizzoAudioProcessorEditor::endChangeView()
{
    changeView.showing = false;
}

void TizzoAudioProcessorEditor::updateChangeView (int id, float value)
{
    if (id < 0 || id >= ZQ_NUM_PARAMS)
        return;

    changeView.valueText = ValueTexts::forParameter (id, value);
    changeView.repaint();
}
