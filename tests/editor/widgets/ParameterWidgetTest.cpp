// The call protocol every value control follows toward its owner, shown over the fader and the
// knob alike, and the host gesture that is always closed exactly once.
#include "WidgetEvents.h"
#include "widgets/ImageFader.h"
#include "widgets/ImageKnob.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>

using namespace WidgetEvents;

namespace
{
    constexpr int id = 7;

    // The four conditions a control is tested under; inactiveKnob can only be set on the knob, so
    // the protocol test skips those rows for the fader.
    enum class State { enabled, disabledAncestor, inactiveKnob, noCallback };

    // Gives each state a printable name for failure messages; the trailing "?" is reached only for
    // a value outside the four enumerators.
    const char* stateName (State s)
    {
        switch (s)
        {
            case State::enabled:          return "enabled";
            case State::disabledAncestor: return "disabled ancestor";
            case State::inactiveKnob:     return "inactive knob";
            case State::noCallback:       return "no callback";
        }
        return "?";
    }

    // A value control inside a visible host, bound the way every owner binds one.
    struct Bench
    {
        juce::Component host;
        // Sits between host and widget, so disabling an ancestor, or removing the widget from its
        // parent, can be tested apart from the widget itself.
        juce::Component view;
        std::unique_ptr<EComponent> widget;
        RecordingCallback owner;

        // Sets inactive before binding and binds the callback unless noCallback. It lays out host,
        // view and a 60 by 60 widget at 10,10, then starts the value at 0.5 with false. The
        // protocol rows show nothing is recorded by this setup. The view is disabled last, so all
        // setup runs while enabled.
        Bench (bool knob, State state)
        {
            if (knob)
            {
                auto k = std::make_unique<ZQImageKnob>();
                k->inactive = state == State::inactiveKnob;
                widget = std::move (k);
            }
            else
            {
                widget = std::make_unique<ZQSlider>();
            }

            widget->setParamId (id);
            if (state != State::noCallback)
                widget->setCallback (&owner);

            host.setBounds (0, 0, 200, 200);
            host.setVisible (true);
            host.addAndMakeVisible (view);
            view.setBounds (0, 0, 200, 200);
            widget->setBounds (10, 10, 60, 60);
            view.addAndMakeVisible (*widget);
            widget->setValue (0.5f, false);

            if (state == State::disabledAncestor)
                view.setEnabled (false);
        }

        // Members are destroyed in reverse order of declaration, so without this reset the owner
        // would go before the widget. Destroying the widget first means any call it makes to its
        // callback on the way out still finds the owner alive.
        ~Bench() { widget.reset(); }
    };

    using Action = std::function<void (EComponent&)>;

    // All three use coordinates local to the widget: the press is at 30,30, the drag moves 6 px up
    // from that press point, and the release lands where the drag ended.
    void press (EComponent& w) { w.mouseDown (at (w, 30, 30, left())); }
    void dragUp (EComponent& w) { w.mouseDrag (at (w, 30, 24, left(), 1, { 30, 30 })); }
    void release (EComponent& w) { w.mouseUp (at (w, 30, 24, {}, 1, { 30, 30 })); }

    struct ActionRow
    {
        const char* name;
        Action action;
    };

    // Built once and returned by reference. Each compound action replays the steps before it, so
    // "release" is a whole press, drag and release, not a bare release.
    const std::vector<ActionRow>& actions()
    {
        static const std::vector<ActionRow> rows {
            { "enter",   [] (EComponent& w) { w.mouseEnter (at (w, 5, 5)); } },
            { "exit",    [] (EComponent& w) { w.mouseExit (at (w, 70, 5)); } },
            { "press",   [] (EComponent& w) { press (w); } },
            { "drag",    [] (EComponent& w) { press (w); dragUp (w); } },
            { "release", [] (EComponent& w) { press (w); dragUp (w); release (w); } },
            { "double-click", [] (EComponent& w) { w.mouseDoubleClick (at (w, 30, 30, left(), 2)); } },
            { "wheel",   [] (EComponent& w) { w.mouseWheelMove (at (w, 30, 30), wheel (0.5f)); } },
            { "refresh", [] (EComponent& w) { w.refresh (true); } },
        };
        return rows;
    }

    struct ProtocolRow
    {
        const char* action;
        State state;
        // The V is filled in after the action with the widget's value to three places, because the
        // value a drag or the wheel produces differs between the fader and the knob.
        std::vector<std::string> expected; // "V" stands for the control's value afterwards
    };

    // Enabled, a press opens the gesture with begin then startChange, and a release closes it with
    // endChange then end. A double-click sets the default the owner answers, 0.250 here, inside a
    // whole gesture. A disabled ancestor still passes hover and refresh. An inactive knob ignores
    // press and drag but takes double-click and wheel. Without a callback nothing is recorded.
    const std::vector<ProtocolRow> protocol {
        { "enter",        State::enabled, { "hooverStart 7" } },
        { "exit",         State::enabled, { "hooverEnd 7" } },
        { "press",        State::enabled, { "begin 7", "startChange 7" } },
        { "drag",         State::enabled, { "begin 7", "startChange 7", "valueChanged 7 V" } },
        { "release",      State::enabled, { "begin 7", "startChange 7", "valueChanged 7 V", "endChange 7", "end 7" } },
        { "double-click", State::enabled, { "default 7", "begin 7", "startChange 7", "valueChanged 7 0.250", "endChange 7", "end 7" } },
        { "wheel",        State::enabled, { "valueChanged 7 V" } },
        { "refresh",      State::enabled, { "valueChanged 7 0.900" } },

        { "enter",        State::disabledAncestor, { "hooverStart 7" } },
        { "exit",         State::disabledAncestor, { "hooverEnd 7" } },
        { "press",        State::disabledAncestor, {} },
        { "drag",         State::disabledAncestor, {} },
        { "release",      State::disabledAncestor, {} },
        { "double-click", State::disabledAncestor, {} },
        { "wheel",        State::disabledAncestor, {} },
        { "refresh",      State::disabledAncestor, { "valueChanged 7 0.900" } },

        { "enter",        State::inactiveKnob, { "hooverStart 7" } },
        { "exit",         State::inactiveKnob, { "hooverEnd 7" } },
        { "press",        State::inactiveKnob, {} },
        { "drag",         State::inactiveKnob, {} },
        { "release",      State::inactiveKnob, {} },
        { "double-click", State::inactiveKnob, { "default 7", "begin 7", "startChange 7", "valueChanged 7 0.250", "endChange 7", "end 7" } },
        { "wheel",        State::inactiveKnob, { "valueChanged 7 V" } },
        { "refresh",      State::inactiveKnob, { "valueChanged 7 0.900" } },

        { "enter",        State::noCallback, {} },
        { "exit",         State::noCallback, {} },
        { "press",        State::noCallback, {} },
        { "drag",         State::noCallback, {} },
        { "release",      State::noCallback, {} },
        { "double-click", State::noCallback, {} },
        { "wheel",        State::noCallback, {} },
        { "refresh",      State::noCallback, {} },
    };

    // A linear scan by name; an unknown name throws, so a misspelt row fails the test rather than
    // quietly running nothing.
    const Action& actionNamed (const char* name)
    {
        for (auto& a : actions())
            if (std::string (a.name) == name)
                return a.action;
        throw std::runtime_error (name);
    }
}

TEST (ParameterWidget, EveryActionSendsExactlyTheProtocolSequence)
{
    for (const bool knob : { false, true })
    {
        for (const auto& row : protocol)
        {
            // Only the knob gets the inactive flag, so these rows would have nothing to test on
            // the fader.
            if (row.state == State::inactiveKnob && ! knob)
                continue;

            Bench bench (knob, row.state);
            // 0.9 differs from the starting 0.5, which is why every refresh row that reports
            // expects "valueChanged 7 0.900".
            bench.owner.currentValue = 0.9f;
            actionNamed (row.action) (*bench.widget);

            std::vector<std::string> expected;
            for (auto s : row.expected)
            {
                // Only the first V is replaced, which is enough since each expected string holds
                // at most one; juce::String (0.6f, 3) gives "0.600".
                if (const auto v = s.find ('V'); v != std::string::npos)
                    s.replace (v, 1, juce::String (bench.widget->getValue(), 3).toStdString());
                expected.push_back (s);
            }

            EXPECT_EQ (bench.owner.calls, expected)
                << (knob ? "knob, " : "fader, ") << row.action << ", " << stateName (row.state);
        }
    }
}

TEST (ParameterWidget, ValueMovesOnlyWhenTheActionIsHonoured)
{
    // The wheel and a drag change the value without a callback, but not while disabled.
    for (const bool knob : { false, true })
    {
        // With no callback bound, a wheel delta of 0.5 still moves the value from 0.5 to 0.6. The
        // disabled bench below must stay at exactly 0.5 through press, drag, wheel and
        // double-click.
        Bench free (knob, State::noCallback);
        free.widget->mouseWheelMove (at (*free.widget, 30, 30), wheel (0.5f));
        EXPECT_NEAR (free.widget->getValue(), 0.6f, 1e-6f);

        Bench blocked (knob, State::disabledAncestor);
        press (*blocked.widget);
        dragUp (*blocked.widget);
        blocked.widget->mouseWheelMove (at (*blocked.widget, 30, 30), wheel (0.5f));
        blocked.widget->mouseDoubleClick (at (*blocked.widget, 30, 30, left(), 2));
        EXPECT_EQ (blocked.widget->getValue(), 0.5f);
    }
}

TEST (ParameterWidget, RefreshFollowsTheOwnersValueWithoutReportingUnlessAsked)
{
    for (const bool knob : { false, true })
    {
        Bench bench (knob, State::enabled);
        bench.owner.currentValue = 0.5f;
        // The owner's value equals the control's 0.5, so refresh reports no change even when asked
        // to notify.
        EXPECT_FALSE (bench.widget->refresh (true));

        bench.owner.currentValue = 0.75f;
        // With false, refresh takes the new 0.75 and returns true, but records no call on the
        // owner.
        EXPECT_TRUE (bench.widget->refresh (false));
        EXPECT_EQ (bench.widget->getValue(), 0.75f);
        EXPECT_TRUE (bench.owner.calls.empty());

        Bench unbound (knob, State::noCallback);
        // Unbound, there is no owner value to follow: refresh returns false and the value stays
        // 0.5.
        EXPECT_FALSE (unbound.widget->refresh (true));
        EXPECT_EQ (unbound.widget->getValue(), 0.5f);
    }
}

TEST (ParameterWidget, DefaultCallbackAnswers)
{
    // Overrides only the required valueChanged, so every other answer checked is the base default.
    // The name is "PAR" followed by the id, negative ids included.
    struct Bare : ZQUICallback { void valueChanged (EComponent*, int, float) override {} } bare;
    EXPECT_EQ (bare.getParamName (12), "PAR12");
    EXPECT_EQ (bare.getParamName (-3), "PAR-3");
    EXPECT_EQ (bare.getStringValue (4), "strVal");
    EXPECT_EQ (bare.defaultValueForParamId (1), 0.0f);
    EXPECT_EQ (ZQSlider().getValue(), 0.5f);
    EXPECT_EQ (ZQImageKnob().getValue(), 0.0f);
    EXPECT_EQ (ZQImageKnob().getParamId(), -1);
}

// A control that began a host gesture ends it exactly once, whatever happens before the release.
TEST (ParameterWidget, GestureBegunIsEndedExactlyOnce)
{
    struct MendRow
    {
        const char* name;
        std::function<void (Bench&)> interrupt;
        bool releaseAfterwards;
    };

    // Each interrupt strikes after a press and an upward drag. In the lost-release row the extra
    // press begins a second gesture, so ends are compared with the begin count rather than with
    // one.
    const std::vector<MendRow> rows {
        { "disabled mid-drag",          [] (Bench& b) { b.widget->setEnabled (false); }, true },
        { "ancestor disabled mid-drag", [] (Bench& b) { b.view.setEnabled (false); }, true },
        { "disabled and re-enabled",    [] (Bench& b) { b.view.setEnabled (false); b.view.setEnabled (true); }, true },
        { "hidden mid-drag (loses the mouse)", [] (Bench& b) { b.widget->setVisible (false); }, true },
        { "removed from its view (loses the mouse)", [] (Bench& b) { b.view.removeChildComponent (b.widget.get()); }, true },
        { "view taken out of the window (loses the mouse)", [] (Bench& b) { b.host.removeChildComponent (&b.view); }, true },
        { "release lost, next press arrives", [] (Bench& b) { press (*b.widget); }, true },
        { "destroyed mid-drag",         [] (Bench& b) { b.widget.reset(); }, false },
        { "plain release",              [] (Bench&) {}, true },
    };

    for (const bool knob : { false, true })
    {
        for (const auto& row : rows)
        {
            Bench bench (knob, State::enabled);
            press (*bench.widget);
            dragUp (*bench.widget);
            row.interrupt (bench);

            // Two releases check that a duplicate release never ends a gesture twice. The release
            // is skipped after destruction, where the widget's own teardown must have ended the
            // gesture.
            if (row.releaseAfterwards && bench.widget != nullptr)
            {
                release (*bench.widget);
                release (*bench.widget);
            }

            // The lost-release row legitimately runs two gestures; every begin has its one end.
            const auto begins = bench.owner.count ("begin 7");
            EXPECT_GE (begins, 1);
            EXPECT_EQ (bench.owner.count ("end 7"), begins) << (knob ? "knob, " : "fader, ") << row.name;
            EXPECT_EQ (bench.owner.count ("endChange 7"), begins) << (knob ? "knob, " : "fader, ") << row.name;
            // End must be the last call, so nothing is reported after the gesture closes.
            EXPECT_EQ (bench.owner.calls.back(), "end 7") << (knob ? "knob, " : "fader, ") << row.name;
        }
    }
}

// A control hidden or taken out of its window mid-drag (a popup closing under the pointer) may still
// be sent the rest of the drag: its gesture ends right then, and nothing that follows changes it.
TEST (ParameterWidget, AControlThatLosesThePressMidDragEndsItsGestureAndIgnoresTheRest)
{
    const std::vector<std::pair<const char*, std::function<void (Bench&)>>> losses {
        { "hidden", [] (Bench& b) { b.widget->setVisible (false); } },
        { "removed from its view", [] (Bench& b) { b.view.removeChildComponent (b.widget.get()); } },
        { "view taken out of the window", [] (Bench& b) { b.host.removeChildComponent (&b.view); } },
    };

    for (const bool knob : { false, true })
    {
        for (const auto& [name, lose] : losses)
        {
            SCOPED_TRACE (std::string (knob ? "knob, " : "fader, ") + name);
            Bench bench (knob, State::enabled);
            press (*bench.widget);
            dragUp (*bench.widget);
            const auto value = bench.widget->getValue();
            // Checks the drag really moved the value, so the later equality proves the ignored
            // drags changed nothing.
            ASSERT_NE (value, 0.5f);

            lose (bench);
            // Losing the control must end the gesture at once, before any release arrives, with
            // the whole sequence already recorded.
            EXPECT_FALSE (bench.widget->isInGesture());
            const std::vector<std::string> ended { "begin 7", "startChange 7", "valueChanged 7 " + juce::String (value, 3).toStdString(),
                                                   "endChange 7", "end 7" };
            EXPECT_EQ (bench.owner.calls, ended);

            // Had they been honoured, these drags to y 10 and 0 from the press at 30 would move
            // the value further.
            bench.widget->mouseDrag (at (*bench.widget, 30, 10, left(), 1, { 30, 30 }));
            bench.widget->mouseDrag (at (*bench.widget, 30, 0, left(), 1, { 30, 30 }));
            release (*bench.widget);
            EXPECT_EQ (bench.widget->getValue(), value);
            EXPECT_EQ (bench.owner.calls, ended);

            // The next press is a drag of its own again.
            press (*bench.widget);
            dragUp (*bench.widget);
            release (*bench.widget);
            // A fresh press, drag and release after the loss moves the value again, and ends a
            // second gesture, so the loss leaves nothing behind.
            EXPECT_NE (bench.widget->getValue(), value);
            EXPECT_EQ (bench.owner.count ("end 7"), 2);
        }
    }
}

TEST (ParameterWidget, InactiveKnobMidDragStillEndsItsGestureOnRelease)
{
    Bench bench (true, State::enabled);
    press (*bench.widget);
    // Made inactive between press and drag: the drag records no valueChanged, yet the release
    // still sends endChange and end for the gesture the press began.
    static_cast<ZQImageKnob&> (*bench.widget).inactive = true;
    dragUp (*bench.widget);
    release (*bench.widget);
    EXPECT_EQ (bench.owner.calls, (std::vector<std::string> { "begin 7", "startChange 7", "endChange 7", "end 7" }));
}

TEST (ParameterWidget, DisabledMidDragIgnoresTheRestOfTheDrag)
{
    for (const bool knob : { false, true })
    {
        Bench bench (knob, State::enabled);
        press (*bench.widget);
        // The view is disabled after the press, so the drag must not move the value. The release
        // still closes the gesture, and no valueChanged is recorded.
        bench.view.setEnabled (false);
        const auto before = bench.widget->getValue();
        dragUp (*bench.widget);
        release (*bench.widget);
        EXPECT_EQ (bench.widget->getValue(), before);
        EXPECT_EQ (bench.owner.calls, (std::vector<std::string> { "begin 7", "startChange 7", "endChange 7", "end 7" }));
    }
}
