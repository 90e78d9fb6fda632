// How far a drag or a wheel step moves a value control: one table over the fader and the knob.
#include "WidgetEvents.h"
#include "widgets/ImageFader.h"
#include "widgets/ImageKnob.h"

#include <gtest/gtest.h>

#include <memory>

using namespace WidgetEvents;

namespace
{
    enum class Kind { verticalFader, horizontalFader, knob };

    struct Step
    {
        enum { drag, wheelStep } type;
        float amount; // drag: pixels up (or right); wheel: deltaY
        bool fine;
    };

    // The steps run in order on one widget and expected[i] is checked after steps[i], so the two
    // vectors must have the same length.
    struct Row
    {
        const char* name;
        Kind kind;
        int length;   // height (width for a horizontal fader)
        float start;
        std::vector<Step> steps;
        std::vector<float> expected; // value after each step
    };

    // Builds either widget behind the EComponent base, so the loop drives both through one
    // interface; a knob is square, a fader 30 px across its length.
    std::unique_ptr<EComponent> make (Kind kind, int length)
    {
        std::unique_ptr<EComponent> w;
        if (kind == Kind::knob)
        {
            w = std::make_unique<ZQImageKnob>();
            w->setSize (length, length);
        }
        else
        {
            auto f = std::make_unique<ZQSlider>();
            f->horizontal = kind == Kind::horizontalFader;
            f->setSize (f->horizontal ? length : 30, f->horizontal ? 30 : length);
            w = std::move (f);
        }
        return w;
    }
}

TEST (WidgetArithmetic, DragAndWheelSteps)
{
    using S = Step;
    // Worked rates: a fader moves by pixels / length, 12 / 120 = 0.1, and a tenth of that with
    // Alt; a 40-px fader moves as if 60 px long, 6 / 60 = 0.1. A 24-px knob moves 0.0075 per pixel
    // and a 120-px knob 0.00375. A wheel deltaY of 0.5 moves either by 0.1, or 0.02 with Alt.
    const std::vector<Row> rows {
        { "120-px fader, 12 px up",           Kind::verticalFader, 120, 0.5f, { { S::drag, 12, false } }, { 0.6f } },
        { "120-px fader, 12 px up with Alt",  Kind::verticalFader, 120, 0.5f, { { S::drag, 12, true } },  { 0.51f } },
        { "120-px fader, 12 px down",         Kind::verticalFader, 120, 0.5f, { { S::drag, -12, false } }, { 0.4f } },
        { "40-px fader uses 60 px",           Kind::verticalFader, 40,  0.5f, { { S::drag, 6, false } },  { 0.6f } },
        { "horizontal 120-px fader, 12 right", Kind::horizontalFader, 120, 0.5f, { { S::drag, 12, false } }, { 0.6f } },
        { "horizontal 40-px fader uses 60 px", Kind::horizontalFader, 40, 0.5f, { { S::drag, -6, false } }, { 0.4f } },
        { "24-px knob, 20 px up",             Kind::knob, 24, 0.5f, { { S::drag, 20, false } }, { 0.65f } },
        { "24-px knob, 20 px up with Alt",    Kind::knob, 24, 0.5f, { { S::drag, 20, true } },  { 0.515f } },
        { "120-px knob, 12 px up",            Kind::knob, 120, 0.5f, { { S::drag, 12, false } }, { 0.545f } },
        { "fader wheel 0.5",                  Kind::verticalFader, 120, 0.5f, { { S::wheelStep, 0.5f, false } }, { 0.6f } },
        { "fader wheel 0.5 with Alt",         Kind::verticalFader, 120, 0.5f, { { S::wheelStep, 0.5f, true } },  { 0.51f } },
        { "horizontal fader wheel uses deltaY", Kind::horizontalFader, 120, 0.5f, { { S::wheelStep, -0.5f, false } }, { 0.4f } },
        { "knob wheel 0.5",                   Kind::knob, 24, 0.5f, { { S::wheelStep, 0.5f, false } }, { 0.6f } },
        { "knob wheel 0.5 with Alt",          Kind::knob, 24, 0.5f, { { S::wheelStep, 0.5f, true } },  { 0.51f } },
        { "fader clamps at 1, then leaves it at once", Kind::verticalFader, 120, 0.9f,
          { { S::drag, 60, false }, { S::drag, -12, false } }, { 1.0f, 0.9f } },
        { "fader clamps at 0, then leaves it at once", Kind::verticalFader, 120, 0.1f,
          { { S::drag, -60, false }, { S::drag, 12, false } }, { 0.0f, 0.1f } },
        { "knob clamps at 1, then leaves it at once", Kind::knob, 24, 0.9f,
          { { S::drag, 100, false }, { S::drag, -20, false } }, { 1.0f, 0.85f } },
        { "knob clamps at 0, then leaves it at once", Kind::knob, 24, 0.1f,
          { { S::drag, -100, false }, { S::drag, 20, false } }, { 0.0f, 0.15f } },
        { "wheel clamps at both ends", Kind::knob, 24, 0.95f,
          { { S::wheelStep, 1.0f, false }, { S::wheelStep, -6.0f, false }, { S::wheelStep, 0.5f, false } }, { 1.0f, 0.0f, 0.1f } },
    };

    for (const auto& row : rows)
    {
        // A fresh widget and owner for each row, started at the row's value, so no row inherits
        // another's position.
        auto w = make (row.kind, row.length);
        RecordingCallback owner;
        w->setCallback (&owner);
        w->setValue (row.start, false);

        const bool horizontal = row.kind == Kind::horizontalFader;
        const float x0 = 10, y0 = 100;
        float x = x0, y = y0;
        // The press at (10, 100) starts the gesture; every step after it belongs to that one
        // press.
        w->mouseDown (at (*w, x, y, left()));

        for (size_t i = 0; i < row.steps.size(); ++i)
        {
            const auto& s = row.steps[i];
            const auto mods = s.fine ? alt() : left();

            if (s.type == Step::drag)
            {
                // Up is a smaller y on screen. The offsets add up, so each drag event carries the
                // total distance from the press point.
                if (horizontal) x += s.amount; else y -= s.amount;
                // After a clamp the next step counts from where the value stopped: 0.9 + 60 / 120
                // = 1.4 clamps to 1.0, then 12 px down gives 0.9, not the 1.3 (still 1.0) that the
                // total offset of 48 px would give.
                w->mouseDrag (at (*w, x, y, mods, 1, { x0, y0 }));
            }
            else
            {
                // The wheel carries no button unless Alt is asked for, and alt() holds the left
                // button as well.
                w->mouseWheelMove (at (*w, x, y, s.fine ? alt() : juce::ModifierKeys()), wheel (s.amount));
            }

            EXPECT_NEAR (w->getValue(), row.expected[i], 1e-5f) << row.name << ", step " << i;
        }

        w->mouseUp (at (*w, x, y));
    }
}

TEST (WidgetArithmetic, DoubleClickStoresTheOwnersDefaultUnclamped)
{
    ZQSlider fader;
    RecordingCallback owner;
    owner.defaultValue = 1.25f;
    fader.setCallback (&owner);
    // The double click asks the owner for its default and stores 1.25 even though it is past 1.
    fader.mouseDoubleClick (at (fader, 1, 1, left(), 2));
    EXPECT_EQ (fader.getValue(), 1.25f);

    // The next drag step clamps it.
    fader.setSize (30, 120);
    fader.mouseDown (at (fader, 5, 50, left()));
    // A drag with no movement still brings the stored value into the range 0 to 1.
    fader.mouseDrag (at (fader, 5, 50, left()));
    EXPECT_EQ (fader.getValue(), 1.0f);
    fader.mouseUp (at (fader, 5, 50));
}

TEST (WidgetArithmetic, KnobKeepsEqualValuesAndFaderStoresAnyValue)
{
    ZQImageKnob knob;
    knob.setValue (0.3f, false);
    EXPECT_EQ (knob.getValue(), 0.3f);
    // Setting the same value again, with the default second argument, leaves it unchanged.
    knob.setValue (0.3f);
    EXPECT_EQ (knob.getValue(), 0.3f);

    ZQSlider fader;
    fader.setValue (-0.5f);
    EXPECT_EQ (fader.getValue(), -0.5f); // no clamping on the owner's side
}
