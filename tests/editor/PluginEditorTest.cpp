// The window as the host makes it: its children, layout and sizes, its tick, the bridge to the
// parameters and the host's gestures, the artwork and the shared fonts.
#include "PluginEditor.h"

#include "FontManager.h"
#include "ImageHelpers.h"
#include "LayoutTables.h"
#include "PluginProcessor.h"
#include "ValueTexts.h"
#include "ZQParameters.h"
#include "FactoryPatternTables.h"
#include "support/CountedKeys.h"
#include "support/EditorEvents.h"
#include "support/OpenWindow.h"
#include "support/TestProcessor.h"

#include <functional>
#include <memory>

#include <gtest/gtest.h>

namespace
{
    using Rect = juce::Rectangle<int>;

    using TestSupport::CountedKeys;
    using TestSupport::openWindow;

    // Records what a host sees of the parameters: gestures and values, in order.
    struct HostRecorder : juce::AudioProcessorParameter::Listener
    {
        // Subscribes to every parameter of the processor for the recorder's lifetime, so what a
        // test records is bounded by the recorder's scope.
        explicit HostRecorder (TizzoAudioProcessor& p) : processor (p)
        {
            for (auto* param : processor.getParameters())
                param->addListener (this);
        }

        // Detaches from the same parameters, so nothing reports to a recorder that is gone.
        ~HostRecorder() override
        {
            for (auto* param : processor.getParameters())
                param->removeListener (this);
        }

        // Values are written with four decimals, so expected strings must be built the same way,
        // as valueEvent does.
        void parameterValueChanged (int index, float value) override
        {
            events.add ("value " + juce::String (index) + " " + juce::String (value, 4));
        }

        // A gesture start logs begin and its end logs end, each followed by the parameter index.
        void parameterGestureChanged (int index, bool starting) override
        {
            events.add ((starting ? "begin " : "end ") + juce::String (index));
        }

        TizzoAudioProcessor& processor;
        // The log in arrival order; tests compare it whole or by position.
        juce::StringArray events;
    };
}

//==============================================================================
TEST (PluginEditor, HostGetsTheWindowFromTheProcessor)
{
    TestSupport::Processor p;
    EXPECT_TRUE (p.hasEditor());

    auto editor = openWindow (p);
    ASSERT_NE (editor, nullptr);
    EXPECT_EQ (&editor->processor, &p);
    // The window opens at 1024 x 488, the desktop design's size.
    EXPECT_EQ (editor->getBounds(), Rect (0, 0, 1024, 488));
}

TEST (PluginEditor, ConstructionOrderOfChildrenAndStartState)
{
    TestSupport::Processor p;
    auto editor = openWindow (p);

    // The editor's own children, bottom to top: the two pages, then the overlay on top.
    ASSERT_GE (editor->getNumChildComponents(), 3);
    // Child order is drawing order. The main page is at index 0 and the slot page at index 1. The
    // overlay is the last child, so it draws over both.
    EXPECT_EQ (editor->getChildComponent (0), &editor->generalView);
    EXPECT_EQ (editor->getChildComponent (1), &editor->editorView);
    EXPECT_EQ (editor->getChildComponent (editor->getNumChildComponents() - 1), &editor->changeView);

    EXPECT_TRUE (editor->generalView.isVisible());
    EXPECT_FALSE (editor->editorView.isVisible());
    EXPECT_EQ (editor->editorView.getNumChildComponents(), 0) << "the slot page is empty until a slot opens";

    // The overlay is transparent after construction and ignores the mouse.
    EXPECT_EQ (editor->changeView.opacity, 0.0f);
    // opacity is the overlay's fade value and the component alpha follows it, as the fade test
    // further down shows; both start at zero.
    EXPECT_EQ (editor->changeView.getAlpha(), 0.0f);
    EXPECT_FALSE (editor->changeView.showing);
    bool self = true, children = true;
    editor->changeView.getInterceptsMouseClicks (self, children);
    EXPECT_FALSE (self);
    EXPECT_FALSE (children);

    // Version label.
    EXPECT_EQ (editor->versionLabel.getText(), "v1.0.4");
    EXPECT_EQ (editor->versionLabel.getParentComponent(), &editor->generalView);
    EXPECT_EQ (editor->versionLabel.findColour (juce::Label::textColourId), juce::Colour (0xffdcdcdc));
    EXPECT_FLOAT_EQ (editor->versionLabel.getFont().getHeight(), 10.0f);

    // Meters: 30 vertical LEDs of 2 pixels, on the main page, above the controls.
    for (auto* m : { &editor->meterLeft, &editor->meterRight })
    {
        EXPECT_EQ (m->ledCount, 30);
        EXPECT_FALSE (m->horizontal);
        EXPECT_EQ (m->ledSize, 2.0f);
        EXPECT_EQ (m->getParentComponent(), &editor->generalView);
    }
    // The left meter is added before the right one.
    EXPECT_LT (editor->generalView.getIndexOfChildComponent (&editor->meterLeft),
               editor->generalView.getIndexOfChildComponent (&editor->meterRight));
}

TEST (PluginEditor, MainPageChildrenStackInConstructionOrder)
{
    TestSupport::Processor p;
    auto editor = openWindow (p);
    auto& page = editor->generalView;

    // The expected main-page children in the order they are added. They are the label, four knobs,
    // the output fader, the two lists' reveal buttons, the 12 pads and both meters, with the
    // preset header display last.
    std::vector<juce::Component*> expected { &editor->versionLabel, &editor->knobReverbLevel, &editor->knobReverbDecay,
                                             &editor->knobHiShelf, &editor->knobRoomLevel, &editor->outputFader,
                                             &editor->reverbTypeList.revealButton, &editor->roomList.revealButton };
    for (auto& pad : editor->pads)
        expected.push_back (&pad);
    expected.push_back (&editor->meterLeft);
    expected.push_back (&editor->meterRight);
    expected.push_back (&editor->presetController.getHeaderDisplay());

    // The count is checked first, so an extra or missing child fails here before the comparison by
    // index.
    ASSERT_EQ (page.getNumChildComponents(), (int) expected.size());
    for (int i = 0; i < (int) expected.size(); ++i)
    {
        EXPECT_EQ (page.getChildComponent (i), expected[(size_t) i]) << "child " << i;
        EXPECT_TRUE (expected[(size_t) i]->isVisible()) << "child " << i;
    }

    // Every pad is bound to its slot's sequencer and reports to the window.
    for (int s = 0; s < 12; ++s)
    {
        auto& pad = editor->pads[(size_t) s];
        EXPECT_EQ (pad.slot, s);
        // Pad s points at the synth's sequencer for slot s itself.
        EXPECT_EQ (pad.sequencer, &p.synth.slotSequencers[(size_t) s]);
        EXPECT_EQ (pad.delegate, editor.get());
        EXPECT_EQ (pad.editorComponent, editor.get());
        // A pad's pan knob drives slot parameter 0 and its gain knob slot parameter 1, with
        // indices from zqSlotParamIndex.
        EXPECT_EQ (pad.panKnob.getParamId(), zqSlotParamIndex (s, 0));
        EXPECT_EQ (pad.gainKnob.getParamId(), zqSlotParamIndex (s, 1));
        EXPECT_EQ (pad.gainKnob.callback, editor.get());
    }

    // The preset screen is not a child of anything until it opens.
    EXPECT_EQ (editor->presetController.getView().getParentComponent(), nullptr);
}

TEST (PluginEditor, PatternWindowsAreBuiltPerSlotAndWaitOffThePage)
{
    TestSupport::Processor p;
    auto editor = openWindow (p);

    // Each of the 12 slots has its own pattern window, created with the editor and parented to
    // nothing until showEditor adds it to the slot page.
    for (int s = 0; s < 12; ++s)
    {
        auto& window = editor->sequencerWindows[(size_t) s];
        ASSERT_NE (window, nullptr);
        EXPECT_EQ (window->slotIndex, s);
        EXPECT_EQ (window->sequencer, &p.synth.slotSequencers[(size_t) s]);
        EXPECT_EQ (window->callbacks, editor.get());
        EXPECT_EQ (window->hostView, &editor->editorView);
        EXPECT_EQ (window->getParentComponent(), nullptr) << "no slot is open";
    }

    // showEditor parents window 9 into the slot page. Its close button closes the slot and takes
    // the window off again.
    editor->showEditor (9);
    ASSERT_EQ (editor->sequencerWindows[9]->getParentComponent(), &editor->editorView);
    editor->sequencerWindows[9]->closeButtonClick();
    EXPECT_EQ (editor->getOpenSlot(), -1);
    EXPECT_EQ (editor->sequencerWindows[9]->getParentComponent(), nullptr);

    // The tick moves the play bar of the open slot's window only; a closed window's bar is placed
    // when its slot opens, before the window first paints.
    auto& sequencer = p.synth.slotSequencers[3];
    sequencer.isPlaying = 1;
    sequencer.bpm = 120.0f;
    sequencer.beatPosition = 2.0;
    auto& bar = editor->sequencerWindows[3]->playhead;
    // The tick runs while slot 3 is closed, so its bar must stay as it was.
    editor->timerCallback();
    EXPECT_FALSE (bar.isPlaying) << "closed: nothing on screen to follow the engine";

    editor->showEditor (3);
    EXPECT_TRUE (bar.isPlaying) << "placed as the slot opens";
    // The expected position comes from Sequencer::playPosition with the beat, the pattern's length
    // and the tempo.
    EXPECT_EQ (bar.position, Sequencer::playPosition (2.0, sequencer.getLength(), 120.0));

    sequencer.beatPosition = 3.0;
    editor->timerCallback();
    EXPECT_EQ (bar.position, Sequencer::playPosition (3.0, sequencer.getLength(), 120.0)) << "open: follows on the tick";
    EXPECT_FALSE (editor->sequencerWindows[4]->playhead.isPlaying);

    // Slot 3 is closed and playback stopped, so the processor is left idle when the window goes.
    editor->closeEditor (3);
    sequencer.isPlaying = 0;
}

// With the pointer away from the window the tick reads no keys: a key held then is meant for
// another window, and each read is a round trip to the X server. (Headless, the pointer is never
// over the window; the on-screen test below moves it in and out.)
TEST (PluginEditor, TheTickReadsNoKeysWithThePointerAwayFromTheWindow)
{
    TestSupport::Processor p;
    auto editor = openWindow (p);
    // From here keys records key reads. Ten ticks with slot 5 open must make none.
    CountedKeys keys;

    editor->showEditor (5);
    auto& window = *editor->sequencerWindows[5];
    ASSERT_TRUE (window.pattern.snapOn);
    for (int tick = 0; tick < 10; ++tick)
        editor->timerCallback();

    EXPECT_EQ (keys.reads, 0);
    EXPECT_TRUE (window.pattern.snapActive) << "the snap-off key held elsewhere suspends nothing";
    EXPECT_TRUE (window.header.magnetSwitch.state);
    editor->closeEditor (5);
}

TEST (PluginEditor, AChangeMessageFromTheProcessorPullsTheSlotsIntoTheViews)
{
    TestSupport::Processor p;
    auto editor = openWindow (p);

    auto& sequencer = p.synth.slotSequencers[2];
    sequencer.viewState.instrument = 5;
    sequencer.syncMode = 2;
    // The change message goes through the message queue, so dispatchPendingMessages must run
    // before the pads can show the new instrument and sync mode.
    p.sendChangeMessage();
    p.dispatchPendingMessages();

    EXPECT_EQ (editor->pads[2].instrumentList.selectedIndex, 5);
    EXPECT_EQ (editor->pads[2].syncButtons.selectedIndex, 2);

    // A closed window hears nothing more.
    editor.reset();
    // With the window destroyed, this message must find no editor listening; a listener left
    // behind would be called on a deleted object.
    sequencer.viewState.instrument = 1;
    p.sendChangeMessage();
    p.dispatchPendingMessages();
}

TEST (PluginEditor, SlotRequestsReachTheWindow)
{
    TestSupport::Processor p;
    auto editor = openWindow (p);

    // A pad's sequence button opens that slot's page; getOpenSlot reports -1 when none is open.
    editor->pads[4].seqRepClick();
    EXPECT_EQ (editor->getOpenSlot(), 4);
    editor->closeEditor (4);
    EXPECT_EQ (editor->getOpenSlot(), -1);

    // A factory preset choice from pad 7 is stored in the processor for slot 7 as category 2,
    // index 3.
    editor->pads[7].factoryPresetChange (2, 3);
    EXPECT_EQ (p.getSlotFactorySelection (7).category, 2);
    EXPECT_EQ (p.getSlotFactorySelection (7).index, 3);
}

TEST (PluginEditor, ListsShowTheProcessorsChoiceAndSetIt)
{
    TestSupport::Processor p;
    // The choices are set before the window opens, so construction itself must read them into the
    // lists.
    p.reverbType = 5;
    p.roomType = 2;
    auto editor = openWindow (p);

    EXPECT_EQ (editor->reverbTypeList.selectedIndex, 5);
    EXPECT_EQ (editor->reverbTypeList.revealButton.title, "Bright Large");
    EXPECT_EQ (editor->reverbTypeList.revealButton.fontHeight, 14);
    EXPECT_EQ (editor->roomList.selectedIndex, 2);
    EXPECT_EQ (editor->roomList.revealButton.title, "Natural Booth");

    // Popups from the desktop origin in both designs.
    EXPECT_EQ (editor->getListBounds (0), juce::Rectangle<float> (705, 75, 145, 210));
    EXPECT_EQ (editor->getListBounds (1), juce::Rectangle<float> (705, 225, 145, 145));
    // The popups use the desktop origin. At 1024 x 335 its y is (335 - 488) / 2 = -76.5, so the
    // lists move up by 76.5: 75 becomes -1.5 and 225 becomes 148.5.
    editor->setSize (1024, 335);
    EXPECT_EQ (editor->getListBounds (0), juce::Rectangle<float> (705, -1.5f, 145, 210));
    EXPECT_EQ (editor->getListBounds (1), juce::Rectangle<float> (705, 148.5f, 145, 145));
    editor->setSize (1024, 488);

    // A choice sets the processor's field (out-of-range choices fall back to the first entry).
    editor->listItemChanged (0, 8);
    EXPECT_EQ (p.reverbType.load(), 8);
    editor->listItemChanged (1, 3);
    EXPECT_EQ (p.roomType.load(), 3);
    // 8 is kept for the reverb list but 9 falls back to 0, so 8 is the highest reverb choice
    // accepted here; -1 falls back for the room list.
    editor->listItemChanged (0, 9);
    EXPECT_EQ (p.reverbType.load(), 0);
    editor->listItemChanged (1, -1);
    EXPECT_EQ (p.roomType.load(), 0);
}

TEST (PluginEditor, TextDrawsWithTheEmbeddedOverpassByDefault)
{
    TestSupport::Processor p;
    auto editor = openWindow (p);

    juce::Font plain (14.0f);
    // The look-and-feel's typeface for a plain 14-point font must be the embedded Overpass Regular
    // that FontManager holds.
    auto typeface = editor->getLookAndFeel().getTypefaceForFont (plain);
    ASSERT_NE (typeface, nullptr);
    EXPECT_EQ (typeface->getName(), FontManager::overpassRegular()->getName());
    EXPECT_TRUE (typeface->getName().containsIgnoreCase ("Overpass")) << typeface->getName();
}

//==============================================================================
TEST (PluginEditor, LayoutFollowsTheWindowSize)
{
    TestSupport::Processor p;
    auto editor = openWindow (p);

    struct Case
    {
        int w, h;
        Rect pad0, pad11, knobHiShelf, outputFader, reverbTypeList, versionLabel, meterLeft, meterRight,
             presetDisplay, presetScreen, sequencerWindow, slotPanel;
    };

    const Case cases[] = {
        // Desktop at its own size.
        { 1024, 488, { 32, 32, 168, 136 }, { 560, 320, 168, 136 }, { 800, 373, 48, 48 }, { 909, 336, 36, 120 }, { 782, 170, 100, 23 },
          { 903, 21, 39, 17 }, { 960, 341, 2, 110 }, { 963, 341, 2, 110 }, { 776, 72, 226, 31 }, { 655, 40, 370, 335 },
          { 0, 0, 1024, 320 }, { 0, 320, 1024, 168 } },
        // One row less: compact, y0 = 243.5 - 167.5 = 76.
        { 1024, 487, { 17, 93, 158, 95 }, { 521, 301, 158, 95 }, { 875, 332, 48, 48 }, { 960, 271, 36, 120 }, { 726, 175, 100, 23 },
          { 788, 349, 39, 17 }, { 1003, 274, 2, 107 }, { 1006, 274, 2, 107 }, { 752, 93, 228, 31 }, { 655, 86, 370, 305 },
          { 0, 76, 743, 319 }, { 743, 76, 281, 335 } },
        // Narrower by one: x0 = -0.5, positions truncate toward zero (column 0's pads at 31).
        { 1023, 488, { 31, 32, 168, 136 }, { 559, 320, 168, 136 }, { 799, 373, 48, 48 }, { 908, 336, 36, 120 }, { 781, 170, 100, 23 },
          { 902, 21, 39, 17 }, { 959, 341, 2, 110 }, { 962, 341, 2, 110 }, { 775, 72, 226, 31 }, { 654, 40, 370, 335 },
          { 0, 0, 1024, 320 }, { 0, 320, 1024, 168 } },
        // Wider by one: x0 = 0.5 is dropped (the pattern windows at x 0).
        { 1025, 488, { 32, 32, 168, 136 }, { 560, 320, 168, 136 }, { 800, 373, 48, 48 }, { 909, 336, 36, 120 }, { 782, 170, 100, 23 },
          { 903, 21, 39, 17 }, { 960, 341, 2, 110 }, { 963, 341, 2, 110 }, { 776, 72, 226, 31 }, { 655, 40, 370, 335 },
          { 0, 0, 1024, 320 }, { 0, 320, 1024, 168 } },
        // Larger: x0 = 88, y0 = 106.
        { 1200, 700, { 120, 138, 168, 136 }, { 648, 426, 168, 136 }, { 888, 479, 48, 48 }, { 997, 442, 36, 120 }, { 870, 276, 100, 23 },
          { 991, 127, 39, 17 }, { 1048, 447, 2, 110 }, { 1051, 447, 2, 110 }, { 864, 178, 226, 31 }, { 743, 146, 370, 335 },
          { 88, 106, 1024, 320 }, { 88, 426, 1024, 168 } },
    };

    // In the 1200 x 700 case the origin is ((1200 - 1024) / 2, (700 - 488) / 2) = (88, 106). Pad 0
    // therefore moves from its table place (32, 32) to (120, 138).
    for (const auto& c : cases)
    {
        // setSize alone must lay out every child again; nothing else is called before the checks.
        editor->setSize (c.w, c.h);
        SCOPED_TRACE (juce::String (c.w) + " x " + juce::String (c.h));

        EXPECT_EQ (editor->generalView.getBounds(), Rect (0, 0, c.w, c.h));
        EXPECT_EQ (editor->editorView.getBounds(), Rect (0, 0, c.w, c.h));
        EXPECT_EQ (editor->pads[0].getBounds(), c.pad0);
        EXPECT_EQ (editor->pads[11].getBounds(), c.pad11);
        EXPECT_EQ (editor->knobHiShelf.getBounds(), c.knobHiShelf);
        EXPECT_EQ (editor->outputFader.getBounds(), c.outputFader);
        EXPECT_EQ (editor->reverbTypeList.revealButton.getBounds(), c.reverbTypeList);
        EXPECT_EQ (editor->versionLabel.getBounds(), c.versionLabel);
        EXPECT_EQ (editor->meterLeft.getBounds(), c.meterLeft);
        EXPECT_EQ (editor->meterRight.getBounds(), c.meterRight);
        EXPECT_EQ (editor->presetController.getHeaderDisplay().getBounds(), c.presetDisplay);
        EXPECT_EQ (editor->presetController.getView().getBounds(), c.presetScreen);
        for (auto& window : editor->sequencerWindows)
            EXPECT_EQ (window->getBounds(), c.sequencerWindow);
        // The slot panel is checked through the static layoutBounds with its table entry, not
        // through a component.
        EXPECT_EQ (TizzoAudioProcessorEditor::layoutBounds (Layout::Main::slotPanel, c.w, c.h), c.slotPanel);
    }

    // The pads switch design with the window: mini knobs on the desktop, sync buttons when compact.
    editor->setSize (1024, 488);
    // The window has just come back from the 1200 x 700 case; 488 high selects the desktop design
    // again, and 487 on the next size switches to compact.
    EXPECT_TRUE (editor->pads[5].gainKnob.isVisible());
    EXPECT_FALSE (editor->pads[5].syncButtons.isVisible());
    editor->setSize (1024, 487);
    EXPECT_FALSE (editor->pads[5].gainKnob.isVisible());
    EXPECT_TRUE (editor->pads[5].syncButtons.isVisible());
}

TEST (PluginEditor, UserAndHostMayResizeWithinTheLimitsInAnyAspectRatio)
{
    TestSupport::Processor p;
    auto editor = openWindow (p);

    EXPECT_TRUE (editor->isResizable());
    auto* constrainer = editor->getConstrainer();
    ASSERT_NE (constrainer, nullptr);
    EXPECT_EQ (constrainer->getMinimumWidth(), 1024);
    EXPECT_EQ (constrainer->getMinimumHeight(), 335);
    EXPECT_GE (constrainer->getMaximumWidth(), 2560);
    EXPECT_GE (constrainer->getMaximumHeight(), 1600);
    EXPECT_EQ (constrainer->getFixedAspectRatio(), 0.0);
    // The window opens at the desktop design's own size.
    EXPECT_EQ (editor->getBounds(), Rect (0, 0, 1024, 488));

    // What the window becomes when the host or the user asks for a size.
    struct Case { int askW, askH, w, h; };
    // The last case asks beyond the constrainer's own maximum and expects that maximum back,
    // whatever its value.
    const auto maxW = constrainer->getMaximumWidth(), maxH = constrainer->getMaximumHeight();
    // Each dimension is limited on its own: 1023 x 600 keeps the height and raises only the width
    // to 1024.
    const Case cases[] = {
        { 1024, 335, 1024, 335 },     // the compact design's own size
        { 800, 200, 1024, 335 },      // smaller: refused, the smallest is kept
        { 1023, 334, 1024, 335 },
        { 1023, 600, 1024, 600 },
        { 1100, 520, 1100, 520 },
        { 1600, 900, 1600, 900 },
        { 2560, 1600, 2560, 1600 },
        { 1024, 1600, 1024, 1600 },   // no fixed aspect ratio
        { 2560, 335, 2560, 335 },
        { maxW + 100, maxH + 100, maxW, maxH },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (juce::String (c.askW) + " x " + juce::String (c.askH));
        // setBoundsConstrained sends the request through the constrainer, as a host or a drag
        // would.
        editor->setBoundsConstrained ({ 0, 0, c.askW, c.askH });
        EXPECT_EQ (editor->getBounds(), Rect (0, 0, c.w, c.h));
        // The pages always fill the window.
        EXPECT_EQ (editor->generalView.getBounds(), Rect (0, 0, c.w, c.h));
        EXPECT_EQ (editor->editorView.getBounds(), Rect (0, 0, c.w, c.h));
    }
}

TEST (PluginEditor, ResizingToTheCompactSizeAndBackSwitchesEveryMember)
{
    TestSupport::Processor p;
    auto editor = openWindow (p);
    namespace M = Layout::Main;
    namespace P = Layout::SlotPanel;

    // Each member pairs a component with its table entry, so one lambda can check either design.
    struct Member { juce::String name; const juce::Component* component; Layout::DualRect place; };
    std::vector<Member> members {
        { "versionLabel", &editor->versionLabel, M::versionLabel },
        { "knobHiShelf", &editor->knobHiShelf, M::knobHiShelf },
        { "knobRoomLevel", &editor->knobRoomLevel, M::knobRoomLevel },
        { "roomList", &editor->roomList.revealButton, M::roomList },
        { "knobReverbDecay", &editor->knobReverbDecay, M::knobReverbDecay },
        { "knobReverbLevel", &editor->knobReverbLevel, M::knobReverbLevel },
        { "reverbTypeList", &editor->reverbTypeList.revealButton, M::reverbTypeList },
        { "outputFader", &editor->outputFader, M::outputFader },
        { "meterLeft", &editor->meterLeft, M::meterLeft },
        { "meterRight", &editor->meterRight, M::meterRight },
        { "presetDisplay", &editor->presetController.getHeaderDisplay(), M::presetDisplay },
        { "presetScreen", &editor->presetController.getView(), M::presetScreen },
    };
    for (int s = 0; s < 12; ++s)
    {
        // Pads have no single table entry, so their pair is built from Main::pad for each design.
        members.push_back ({ "pad " + juce::String (s), &editor->pads[(size_t) s], { M::pad (s, true), M::pad (s, false) } });
        members.push_back ({ "pattern window " + juce::String (s), editor->sequencerWindows[(size_t) s].get(), M::sequencerWindow });
    }

    // Inside the slot panel (its own coordinates), for the slot whose page is open.
    editor->showEditor (4);
    // Slot 4's page is opened, so its panel is laid out and its controls have places to check.
    const auto& panel = editor->slotViews[4];
    const std::vector<Member> panelMembers {
        { "panel pitch", &panel.pitchKnob, P::pitchKnob }, { "panel humanize", &panel.humanizeKnob, P::humanizeKnob },
        { "panel filter", &panel.filterKnob, P::filterKnob }, { "panel delay", &panel.delayFader, P::delayFader },
        { "panel gain", &panel.gainFader, P::gainFader },
    };

    // Window members are checked through layoutBounds at the current size. Panel members are in
    // the panel's own coordinates, so their table rectangle is used as it stands.
    auto expectDesign = [&] (bool desktop)
    {
        const int w = editor->getWidth(), h = editor->getHeight();
        for (const auto& m : members)
            EXPECT_EQ (m.component->getBounds(), TizzoAudioProcessorEditor::layoutBounds (m.place, w, h)) << m.name;
        EXPECT_EQ (panel.getBounds(), TizzoAudioProcessorEditor::layoutBounds (M::slotPanel, w, h));
        for (const auto& m : panelMembers)
        {
            const auto& r = m.place.pick (desktop);
            EXPECT_EQ (m.component->getBounds(), Rect (r.x, r.y, r.w, r.h)) << m.name;
        }
        // The pads show their design's controls.
        EXPECT_EQ (editor->pads[5].gainKnob.isVisible(), desktop);
        EXPECT_EQ (editor->pads[5].syncButtons.isVisible(), ! desktop);
    };

    auto* constrainer = editor->getConstrainer();
    ASSERT_NE (constrainer, nullptr);

    // As a host or the user drags: the constrainer sets the bounds.
    std::vector<Rect> desktopBounds;
    for (const auto& m : members)
        desktopBounds.push_back (m.component->getBounds());
    expectDesign (true);

    // setBoundsForComponent is the constrainer call a drag makes; the flags mark the bottom and
    // right edges as being stretched, as when dragging the bottom-right corner.
    constrainer->setBoundsForComponent (editor.get(), { 0, 0, 1024, 335 }, false, false, true, true);
    ASSERT_EQ (editor->getBounds(), Rect (0, 0, 1024, 335));
    expectDesign (false);
    // Every member must move on the switch; one still at its desktop rectangle missed the new
    // layout.
    for (size_t i = 0; i < members.size(); ++i)
        EXPECT_NE (members[i].component->getBounds(), desktopBounds[i]) << members[i].name << " kept its desktop place";

    constrainer->setBoundsForComponent (editor.get(), { 0, 0, 1024, 488 }, false, false, true, true);
    ASSERT_EQ (editor->getBounds(), Rect (0, 0, 1024, 488));
    expectDesign (true);
    // Going back must restore each member's exact desktop rectangle.
    for (size_t i = 0; i < members.size(); ++i)
        EXPECT_EQ (members[i].component->getBounds(), desktopBounds[i]) << members[i].name;

    editor->closeEditor (4);
}

TEST (PluginEditor, ArtworkAtItsPlacesInBothDesigns)
{
    // The display scale is forced to 1, so artwork pixels map one to one onto the snapshot; it is
    // set back to 0.0 at the end.
    ZQGraphics::setDisplayScaleOverride (1.0);
    TestSupport::Processor p;
    auto editor = openWindow (p);

    struct Probe { const char* what; int x, y; };
    struct Design { const char* page; int height; std::vector<Probe> groundAndCards; Probe ledOff; juce::Colour ground, card; };
    // Each design names its page image, the window height that selects it, probes where only the
    // page shows and one on the left meter's bottom LED. It also gives the expected ground and
    // card colours.
    const Design designs[] = {
        { "slots_main_desktop", 488, { { "ground", 10, 10 }, { "ground between the pads and the master column", 740, 300 },
                                       { "first pad's card", 196, 52 }, { "last pad's card", 724, 450 } },
          { "bottom LED of the left meter", 960, 449 }, juce::Colour (0xff1b1c20), juce::Colour (0xff2b2c31) },
        { "slots_main_ipad", 335, { { "ground", 10, 10 }, { "first pad's card", 171, 37 }, { "last pad's card", 670, 315 } },
          { "bottom LED of the left meter", 1003, 303 }, juce::Colour (0xff1b1c20), juce::Colour (0xff2b2c31) },
    };

    auto art = ZQGraphics::GetImage (designs[0].page);
    ASSERT_TRUE (art.isValid()) << "the artwork is missing from this build";

    // near accepts a difference of up to 6 in each colour channel but needs the alpha to match
    // exactly.
    auto near = [] (juce::Colour a, juce::Colour b)
    {
        return std::abs (a.getRed() - b.getRed()) <= 6 && std::abs (a.getGreen() - b.getGreen()) <= 6
            && std::abs (a.getBlue() - b.getBlue()) <= 6 && a.getAlpha() == b.getAlpha();
    };

    for (const auto& d : designs)
    {
        SCOPED_TRACE (d.page);
        editor->setSize (1024, d.height);
        const auto page = ZQGraphics::GetImage (d.page);
        ASSERT_TRUE (page.isValid());
        ASSERT_EQ (page.getWidth(), 1024);

        const auto shot = editor->createComponentSnapshot (editor->getLocalBounds(), true, 1.0f);

        for (const auto& probe : d.groundAndCards)
        {
            // Where nothing lies over the page, the window shows the page's own pixel at its place.
            EXPECT_EQ (shot.getPixelAt (probe.x, probe.y), page.getPixelAt (probe.x, probe.y)) << probe.what;
            const bool isGround = juce::String (probe.what).startsWith ("ground");
            EXPECT_TRUE (near (shot.getPixelAt (probe.x, probe.y), isGround ? d.ground : d.card))
                << probe.what << ": " << shot.getPixelAt (probe.x, probe.y).toDisplayString (true);
        }

        // The meters draw their LED pictures over the page's channel, all off in silence.
        const auto led = ZQGraphics::GetImage ("led_off");
        ASSERT_TRUE (led.isValid());
        // The pixel must equal the off-LED picture's and differ from the page beneath, so the
        // meter really drew over the channel.
        EXPECT_EQ (shot.getPixelAt (d.ledOff.x, d.ledOff.y), led.getPixelAt (0, 0)) << d.ledOff.what;
        EXPECT_NE (shot.getPixelAt (d.ledOff.x, d.ledOff.y), page.getPixelAt (d.ledOff.x, d.ledOff.y)) << d.ledOff.what;
    }

    // Larger than the artwork: dark grey around it, the page inside.
    editor->setSize (1100, 520);
    // At 1100 x 520 the origin is ((1100 - 1024) / 2, (520 - 488) / 2) = (38, 16). Artwork pixel
    // (10, 10) shows at (48, 26), and (5, 5) lies in the border around it.
    const auto shot = editor->createComponentSnapshot (editor->getLocalBounds(), true, 1.0f);
    EXPECT_EQ (shot.getPixelAt (5, 5).getARGB(), (juce::uint32) PaintColours::border);
    EXPECT_EQ (shot.getPixelAt (38 + 10, 16 + 10), art.getPixelAt (10, 10));
    ZQGraphics::setDisplayScaleOverride (0.0);
}

//==============================================================================
TEST (PluginEditor, TickTakesTheOutputPeaksAndFadesTheOverlay)
{
    TestSupport::Processor p;
    auto editor = openWindow (p);

    // A left peak of 1.0 is 0 dB; a right peak of 0.5 is 20 log10 0.5 ≈ -6.0206 dB. The tick must
    // take both peaks, leaving zero.
    p.outputPeak[0] = 1.0f;
    p.outputPeak[1] = 0.5f;
    editor->timerCallback();
    EXPECT_FLOAT_EQ (editor->meterLeft.level, 0.0f);
    EXPECT_NEAR (editor->meterRight.level, -6.0206f, 1e-3f);
    EXPECT_EQ (p.outputPeak[0].load(), 0.0f);
    EXPECT_EQ (p.outputPeak[1].load(), 0.0f);

    editor->timerCallback();
    // With no new peak the left level falls by the meters' 1 dB per tick.
    EXPECT_FLOAT_EQ (editor->meterLeft.level, -1.0f);

    // Left untouched at rest, in and out in 13 ticks each.
    editor->timerCallback();
    EXPECT_EQ (editor->changeView.opacity, 0.0f);

    editor->changeView.showing = true;
    // From zero the opacity reaches 1 on the 13th tick and not before, and the component alpha
    // ends at the same value.
    for (int tick = 1; tick <= 13; ++tick)
    {
        editor->timerCallback();
        EXPECT_EQ (editor->changeView.opacity == 1.0f, tick == 13) << "tick " << tick;
    }
    EXPECT_EQ (editor->changeView.getAlpha(), 1.0f);

    editor->changeView.showing = false;
    for (int tick = 1; tick <= 13; ++tick)
    {
        editor->timerCallback();
        EXPECT_EQ (editor->changeView.opacity == 0.0f, tick == 13) << "tick " << tick;
    }
    EXPECT_EQ (editor->changeView.getAlpha(), 0.0f);
}

TEST (PluginEditor, ConstructionClearsThePeaksAndRunsTheFirstTick)
{
    TestSupport::Processor p;
    p.outputPeak[0] = 1.0f;
    p.outputPeak[1] = 1.0f;

    auto editor = openWindow (p);
    // The stored peaks were cleared before the first tick ran, so the meter stays at its -100 dB
    // floor.
    EXPECT_EQ (editor->meterLeft.level, -100.0f) << "peaks from before the window are not shown";
    EXPECT_TRUE (editor->isTimerRunning());
    // The interval is in milliseconds, so the tick runs about 60 times a second.
    EXPECT_EQ (editor->getTimerInterval(), 16);
}

//==============================================================================
TEST (PluginEditor, BridgeIgnoresIdsOutsideTheParameterList)
{
    TestSupport::Processor p;
    auto editor = openWindow (p);
    HostRecorder host (p);

    // -1 and -5 lie below the list, ZQ_NUM_PARAMS is one past its end and 1000 far beyond. For
    // each of them every entry point must do nothing and answer zero or an empty string.
    for (int id : { -1, -5, ZQ_NUM_PARAMS, 1000 })
    {
        editor->ui_beginGesture (nullptr, id);
        editor->valueChanged (nullptr, id, 0.5f);
        editor->paramStartChange (&editor->outputFader, id, {});
        editor->ui_endGesture (nullptr, id);
        EXPECT_EQ (editor->currentValueForParamId (id), 0.0f);
        EXPECT_EQ (editor->getParameterValue (id), 0.0f);
        EXPECT_EQ (editor->defaultValueForParamId (id), 0.0f);
        EXPECT_EQ (editor->getParamName (id), juce::String());
        EXPECT_EQ (editor->getStringValue (id), juce::String());
    }
    // No gesture or value may reach the host for any of these ids, and the overlay must not open.
    EXPECT_TRUE (host.events.isEmpty()) << host.events.joinIntoString (", ");
    EXPECT_FALSE (editor->changeView.showing);
}

namespace
{
    // A left-button event, as the window's controls get them from a mouse.
    juce::MouseEvent mouseAt (juce::Component& c, float x, float y, int clicks = 1, juce::Point<float> downAt = { -1.0f, -1.0f })
    {
        // Adds the left-button modifier to the shared helper's event; downAt is where the press
        // began, which the drags below pass.
        return TestSupport::mouseAt (c, x, y, juce::ModifierKeys (juce::ModifierKeys::leftButtonModifier), clicks, downAt);
    }

    juce::MouseWheelDetails wheelBy (float deltaY)
    {
        // Only the vertical delta is set; every other field stays zero.
        juce::MouseWheelDetails w {};
        w.deltaY = deltaY;
        return w;
    }

    // Formats a value event like HostRecorder::parameterValueChanged, with four decimals, so the
    // strings compare equal.
    juce::String valueEvent (int id, float v) { return "value " + juce::String (id) + " " + juce::String (v, 4); }
}

TEST (PluginEditor, TheHostSeesUserChangesInsideGestures)
{
    TestSupport::Processor p;
    auto editor = openWindow (p);

    struct Control { const char* what; EComponent* control; int id; };
    // 1 and 4 are the parameter indices of the reverb level knob and the output fader.
    const Control controls[] = { { "reverb level knob", &editor->knobReverbLevel, 1 },
                                 { "output fader", &editor->outputFader, 4 } };

    for (const auto& c : controls)
    {
        SCOPED_TRACE (c.what);
        auto& w = *c.control;
        auto* param = static_cast<juce::AudioProcessorParameter*> (p.getParameterByIndex (c.id));

        // Press, drag, release: one gesture around the values, the overlay over the control meanwhile.
        {
            HostRecorder host (p);
            // The drag starts at the control's centre and moves up 10, then 20 pixels.
            const float cx = (float) w.getWidth() * 0.5f, cy = (float) w.getHeight() * 0.5f;
            w.mouseDown (mouseAt (w, cx, cy));
            EXPECT_TRUE (editor->changeView.showing);
            // While pressed, the overlay takes the place changeViewBounds gives for the control;
            // the empty origin is the case of a master control.
            EXPECT_EQ (editor->changeView.getBounds(),
                       TizzoAudioProcessorEditor::changeViewBounds (w.getBounds(), c.id, {}));
            w.mouseDrag (mouseAt (w, cx, cy - 10.0f, 1, { cx, cy }));
            w.mouseDrag (mouseAt (w, cx, cy - 20.0f, 1, { cx, cy }));
            w.mouseUp (mouseAt (w, cx, cy - 20.0f, 1, { cx, cy }));
            EXPECT_FALSE (editor->changeView.showing);

            // Exactly four events: begin, the first drag's value, the second drag's value (the
            // control's final one), end.
            ASSERT_EQ (host.events.size(), 4) << host.events.joinIntoString (", ");
            EXPECT_EQ (host.events[0], "begin " + juce::String (c.id));
            EXPECT_TRUE (host.events[1].startsWith ("value " + juce::String (c.id)));
            EXPECT_EQ (host.events[2], valueEvent (c.id, w.getValue()));
            EXPECT_EQ (host.events[3], "end " + juce::String (c.id));
            EXPECT_EQ (param->getValue(), w.getValue());
            // The overlay's text is the ValueTexts rendering of the control's final value.
            EXPECT_EQ (editor->changeView.valueText, ValueTexts::forParameter (c.id, w.getValue()));
        }

        // Double-click: the default inside a gesture of its own.
        {
            HostRecorder host (p);
            // A double-click sets the default as begin, that single value, end.
            w.mouseDoubleClick (mouseAt (w, 5.0f, 5.0f, 2));
            const float expected = editor->defaultValueForParamId (c.id);
            juce::StringArray want;
            want.add ("begin " + juce::String (c.id));
            want.add (valueEvent (c.id, expected));
            want.add ("end " + juce::String (c.id));
            EXPECT_EQ (host.events, want);
            EXPECT_EQ (param->getValue(), expected);
            EXPECT_EQ (expected, c.id == 4 ? 0.7072f : 0.5f) << "Output Volume's default, Reverb Level's";
        }

        // Wheel: the value changes and the host hears of it, without a gesture and without the overlay.
        {
            for (int i = 0; i < 13; ++i)
                editor->timerCallback(); // let the overlay of the double-click fade out

            HostRecorder host (p);
            const float before = param->getValue();
            // A wheel move is not wrapped in a gesture, so the host hears a single value event.
            w.mouseWheelMove (mouseAt (w, 5.0f, 5.0f), wheelBy (-0.1f));
            ASSERT_EQ (host.events.size(), 1) << host.events.joinIntoString (", ");
            EXPECT_EQ (host.events[0], valueEvent (c.id, param->getValue()));
            EXPECT_NE (param->getValue(), before);
            EXPECT_FALSE (editor->changeView.showing);
            editor->timerCallback();
            // One tick later the overlay's opacity is still zero, since it never opened.
            EXPECT_EQ (editor->changeView.opacity, 0.0f);
        }
    }
}

namespace
{
    // Writes the overlay's destruction into the host's log, so the test sees what came first.
    struct DeletionNote : juce::ComponentListener
    {
        // Registers at construction; the callback removes the note itself because the component is
        // going.
        DeletionNote (juce::Component& c, juce::StringArray& l) : log (l) { c.addComponentListener (this); }
        void componentBeingDeleted (juce::Component& c) override
        {
            log.add ("overlay deleted");
            c.removeComponentListener (this);
        }
        juce::StringArray& log;
    };
}

// Closing the window in the middle of a drag: the host's gesture ends once, while the overlay the
// end reports to still exists, whichever kind of control was held and wherever it is declared.
TEST (PluginEditor, ClosingMidDragEndsTheGestureBeforeAnythingGoes)
{
    // Each case takes its control from a fresh window, opening slot 5 first where the control
    // lives on the slot page.
    struct Case { const char* what; std::function<EComponent& (TizzoAudioProcessorEditor&)> control; };
    const Case cases[] = {
        { "master knob declared before the overlay", [] (TizzoAudioProcessorEditor& e) -> EComponent& { return e.knobHiShelf; } },
        { "master knob", [] (TizzoAudioProcessorEditor& e) -> EComponent& { return e.knobReverbDecay; } },
        { "output fader", [] (TizzoAudioProcessorEditor& e) -> EComponent& { return e.outputFader; } },
        { "pad knob", [] (TizzoAudioProcessorEditor& e) -> EComponent& { return e.pads[3].gainKnob; } },
        { "slot page knob", [] (TizzoAudioProcessorEditor& e) -> EComponent& { e.showEditor (5); return e.slotViews[5].pitchKnob; } },
        { "slot page fader", [] (TizzoAudioProcessorEditor& e) -> EComponent& { e.showEditor (5); return e.slotViews[5].gainFader; } },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        TestSupport::Processor p;
        auto editor = openWindow (p);
        auto& w = c.control (*editor);
        // The control must be showing or at least parented, so it belongs to the window about to
        // close.
        ASSERT_TRUE (w.isShowing() || w.getParentComponent() != nullptr);
        const int id = w.getParamId();

        HostRecorder host (p);
        const float cx = (float) w.getWidth() * 0.5f, cy = (float) w.getHeight() * 0.5f;
        w.mouseDown (mouseAt (w, cx, cy));
        w.mouseDrag (mouseAt (w, cx, cy - 15.0f, 1, { cx, cy }));
        ASSERT_TRUE (w.isInGesture());

        // The note writes into the host's log, so the overlay's deletion is ordered against the
        // gesture events.
        DeletionNote note (editor->changeView, host.events);
        editor.reset();

        // Value events are not part of the order checked; removeString drops every entry matching
        // the final value's event, leaving begin, end and the deletion.
        host.events.removeString (valueEvent (id, static_cast<juce::AudioProcessorParameter*> (p.getParameterByIndex (id))->getValue()));
        EXPECT_EQ (host.events.joinIntoString (", "),
                   "begin " + juce::String (id) + ", end " + juce::String (id) + ", overlay deleted");
    }
}

TEST (PluginEditor, MasterControlsFollowAutomationWithoutNotifying)
{
    TestSupport::Processor p;
    auto editor = openWindow (p);

    // The five controls carry ids 0 to 4, since the check below indexes automated by each
    // control's id.
    ASSERT_EQ (editor->masterControls.size(), 5u);
    EXPECT_EQ (editor->masterControls[0], &editor->knobReverbLevel);
    EXPECT_EQ (editor->masterControls[1], &editor->knobReverbDecay);
    EXPECT_EQ (editor->masterControls[2], &editor->knobHiShelf);
    EXPECT_EQ (editor->masterControls[3], &editor->knobRoomLevel);
    EXPECT_EQ (editor->masterControls[4], &editor->outputFader);

    // Opening the window shows the current values (the fader through the first tick).
    for (auto* c : editor->masterControls)
        EXPECT_EQ (c->getValue(), editor->currentValueForParamId (c->getParamId())) << c->getParamId();

    const float automated[] = { 0.1f, 0.2f, 0.3f, 0.4f, 0.9f };
    // The values are set through the host path, as automation would.
    for (int id = 0; id < 5; ++id)
        p.getParameterByIndex (id)->setValueNotifyingHost (automated[id]);

    HostRecorder host (p);
    editor->timerCallback();
    EXPECT_TRUE (host.events.isEmpty()) << "following the host tells the host nothing";
    for (auto* c : editor->masterControls)
        EXPECT_EQ (c->getValue(), automated[c->getParamId()]) << c->getParamId();
    EXPECT_FALSE (editor->changeView.showing);
}

// The tick reads the parameters again only after one was set: every kind of control still shows a
// host's change on the next tick after any number of idle ones, also a change made on another
// thread, and a second change after the first.
TEST (PluginEditor, EveryControlFollowsAHostChangeOnTheTickAfterIdleOnes)
{
    TestSupport::Processor p;
    auto editor = openWindow (p);

    struct Shown { const char* kind; EComponent* control; int id; };
    std::vector<Shown> shown;
    for (auto* c : editor->masterControls)
        shown.push_back ({ "master", c, c->getParamId() });
    for (auto& pad : editor->pads)
    {
        shown.push_back ({ "pad pan", &pad.panKnob, pad.panParamId });
        shown.push_back ({ "pad gain", &pad.gainKnob, pad.gainParamId });
    }
    for (auto& panel : editor->slotViews)
        for (auto* c : panel.controls())
            shown.push_back ({ "slot panel", c, c->getParamId() });
    // The masters and the 12 panels' controls number exactly ZQ_NUM_PARAMS, and the pads' pan and
    // gain knobs add two for each of the 12 slots.
    ASSERT_EQ (shown.size(), (size_t) ZQ_NUM_PARAMS + 12u * 2u);

    // Values run from 0.05 to 0.95 in steps of 0.05 and differ each round for every id. For id 2,
    // round 0 gives (14 + 0) % 19 + 1 = 15, so 0.75, and round 1 gives (14 + 3) % 19 + 1 = 18, so
    // 0.9.
    const auto valueFor = [] (int round, int id) { return (float) ((id * 7 + round * 3) % 19 + 1) / 20.0f; };

    for (int round = 0; round < 3; ++round)
    {
        SCOPED_TRACE (round);
        // Idle ticks come first, so the change must be noticed after ticks that found nothing to
        // read.
        for (int idle = 0; idle < 3; ++idle)
            editor->timerCallback();

        const auto setAll = [&]
        {
            for (int id = 0; id < ZQ_NUM_PARAMS; ++id)
                p.getParameterByIndex (id)->setValueNotifyingHost (valueFor (round, id));
        };

        // Round 1 sets the values on another thread and joins it before the tick.
        if (round == 1)
            std::thread (setAll).join();
        else
            setAll();

        editor->timerCallback();
        for (const auto& s : shown)
            EXPECT_EQ (s.control->getValue(), valueFor (round, s.id)) << s.kind << " " << s.id;
    }
}

// A text field makes the framework poll the pointer for as long as it exists: the window at rest
// holds none (the preset screen's Save as... sheet makes its own only while it is open).
TEST (PluginEditor, TheWindowAtRestHoldsNoTextField)
{
    TestSupport::Processor p;
    auto editor = openWindow (p);

    // Counts TextEditor components in the whole tree below a component, depth first.
    std::function<int (juce::Component&)> countFields = [&] (juce::Component& c)
    {
        int n = dynamic_cast<juce::TextEditor*> (&c) != nullptr ? 1 : 0;
        for (auto* child : c.getChildren())
            n += countFields (*child);
        return n;
    };

    EXPECT_EQ (countFields (*editor), 0);
    // The Save as... sheet holds no text input while closed.
    EXPECT_FALSE (editor->presetController.getView().saveAsSheet.hasTextInput());
}

TEST (PluginEditor, BridgeNamesAndDefaults)
{
    TestSupport::Processor p;
    auto editor = openWindow (p);

    EXPECT_EQ (editor->getParamName (0), "Room Level");
    EXPECT_EQ (editor->getParamName (5), "Note C Pan");
    // getStringValue answers with the parameter's name here as well.
    EXPECT_EQ (editor->getStringValue (5), "Note C Pan");
    EXPECT_EQ (editor->getParamName (136), "Note B Shuffle");

    struct Case { int id; float value; };
    // zqSlotParamIndex (2, 1) is slot 2's gain, which the overlay test below shows as -3.00 dB at
    // its default; slot parameter 9 defaults to 0.
    for (const auto c : { Case { 0, 0.5f }, Case { 2, 0.3f }, Case { 4, 0.7072f }, Case { zqSlotParamIndex (2, 1), 0.707946f },
                          Case { zqSlotParamIndex (11, 8), 0.5f }, Case { zqSlotParamIndex (0, 9), 0.0f } })
        EXPECT_EQ (editor->defaultValueForParamId (c.id), c.value) << c.id;
}

TEST (PluginEditor, OverlayPlacement)
{
    TestSupport::Processor p;
    auto editor = openWindow (p);

    // A master control: centred over it, 22 pixels above.
    EXPECT_EQ (TizzoAudioProcessorEditor::changeViewBounds ({ 952, 145, 48, 48 }, 1, {}), Rect (951, 123, 50, 18));
    // For masters x = left + width / 2 - 25 and y = top - 22. So 952 + 24 - 25 = 951 and 145 - 22
    // = 123, and for the fader 909 + 18 - 25 = 902 and 336 - 22 = 314. In the half-pixel case the
    // origin is added first: 32 + 8 + 12.5 - 25 = 27.5, kept as 27.
    EXPECT_EQ (TizzoAudioProcessorEditor::changeViewBounds ({ 909, 336, 36, 120 }, 4, {}), Rect (902, 314, 50, 18));
    // A slot control, inside its panel or pad at the given origin: 25 pixels above.
    EXPECT_EQ (TizzoAudioProcessorEditor::changeViewBounds ({ 933, 31, 40, 112 }, zqSlotParamIndex (2, 1), { 0, 320 }),
               Rect (928, 326, 50, 18));
    // Half pixels truncate toward zero.
    EXPECT_EQ (TizzoAudioProcessorEditor::changeViewBounds ({ 8, 104, 25, 24 }, zqSlotParamIndex (0, 1), { 32, 32 }),
               Rect (27, 111, 50, 18));

    // With a slot open the panel's position counts; the overlay shows the current value.
    juce::Component panel, control;
    // A panel at y 320 holding this control is the slot case above: 0 + 933 + 20 - 25 = 928 and
    // 320 + 31 - 25 = 326.
    panel.setBounds (0, 320, 1024, 168);
    control.setBounds (933, 31, 40, 112);
    // openSlotPanel supplies the origin while a slot is open.
    editor->openSlotPanel = &panel;
    editor->startChangeView (control, zqSlotParamIndex (2, 1));
    EXPECT_EQ (editor->changeView.getBounds(), Rect (928, 326, 50, 18));
    EXPECT_TRUE (editor->changeView.showing);
    editor->endChangeView();
    EXPECT_FALSE (editor->changeView.showing);
    // Cleared again, so the pad knob below is placed from its pad's position.
    editor->openSlotPanel = nullptr;

    // No slot open: a pad's knob, from its pad's position (pad 5 at (208, 176) on the desktop).
    auto& knob = editor->pads[5].gainKnob;
    // The expected place follows the slot-control rule with pad 5's origin (208, 176): centred on
    // the knob, 25 above it.
    editor->paramStartChange (&knob, knob.getParamId(), {});
    EXPECT_EQ (editor->changeView.getBounds(),
               Rect (208 + knob.getX() + knob.getWidth() / 2 - 25, 176 + knob.getY() - 25, 50, 18));
    EXPECT_EQ (editor->changeView.valueText, "-3.00 dB") << "a slot's gain at its default";
    editor->paramEndChange (&knob, knob.getParamId());
}

//==============================================================================
TEST (PluginEditor, WindowsOfTwoInstancesShareTheFonts)
{
    // FontManager's instance is shared by all windows and is null while no window exists.
    ASSERT_EQ (FontManager::instance(), nullptr) << "no window is open between tests";

    TestSupport::Processor first, second;
    auto a = openWindow (first);
    auto* fonts = FontManager::instance();
    ASSERT_NE (fonts, nullptr);

    auto b = openWindow (second);
    EXPECT_EQ (FontManager::instance(), fonts) << "the second window shares the holder";

    a.reset();
    ASSERT_EQ (FontManager::instance(), fonts) << "the fonts outlive the first window";
    // The remaining window still draws its text.
    auto snapshot = b->createComponentSnapshot (b->getLocalBounds(), true, 1.0f);
    EXPECT_TRUE (snapshot.isValid());

    b.reset();
    EXPECT_EQ (FontManager::instance(), nullptr) << "the last window frees them";
    EXPECT_EQ (__fmgr2_retain_count, 0);

    // Reopening on the first processor creates a fresh holder.
    auto c = openWindow (first);
    EXPECT_NE (FontManager::instance(), nullptr) << "a new window makes them again";
    c.reset();
    EXPECT_EQ (FontManager::instance(), nullptr);
}
