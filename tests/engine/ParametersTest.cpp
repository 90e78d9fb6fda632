/*
 * Checks the plug-in's parameter tables and how the processor exposes them to a host. The first
 * test rebuilds the host table from 5 global rows plus 12 note slots of 11 slot parameters each,
 * and compares every row with both the processor's parameter list and the ZQ_PARAMS constants. The
 * second checks the reverb table's ids, ranges and option titles, with spot values from the other
 * constant tables. The third runs each way of setting a value and checks whether the processor's
 * change count moves.
 */
#include "PluginProcessor.h"
#include "ZQParameters.h"
#include "support/TestProcessor.h"

#include <gtest/gtest.h>

#include <functional>
#include <set>
#include <thread>

namespace
{
    // One slot parameter's display suffix and its default normalised value.
    struct SlotParamCase { const char* name; float def; };

    // Order matters: a slot's parameters take consecutive indices in this order, so the k-th entry
    // is offset k inside each note's block of 11.
    const SlotParamCase slotParams[] = {
        { "Pan", 0.5f }, { "Gain", 0.707946f }, { "Filter", 1.0f }, { "Reverb", 0.2f },
        { "Fade In", 0.01f }, { "Fade Out", 0.05f }, { "Pitch", 0.5f }, { "Duration", 1.0f },
        { "Delay", 0.5f }, { "Humanize", 0.0f }, { "Shuffle", 0.0f }
    };
}

// The whole host-visible table, built independently of the constant data and compared row by row
// against the processor's parameter list.
TEST (Parameters, HostParametersMatchTheTableRowByRow)
{
    // The id is the row's index written in front of its name, so ids stay unique even if two names
    // matched.
    struct Row { juce::String id, name; float def; };
    std::vector<Row> expected = {
        { "0Room Level", "Room Level", 0.5f }, { "1Reverb Level", "Reverb Level", 0.5f },
        { "2Reverb Decay", "Reverb Decay", 0.3f }, { "3Hi Shelf", "Hi Shelf", 0.5f },
        { "4Output Volume", "Output Volume", 0.7072f }
    };
    // The 12 slot names, in slot order.
    const char* notes[] = { "C", "C#", "D", "D#", "E", "F", "F#", "G", "G#", "A", "A#", "B" };
    // Slots run outside and parameters inside, so index = 5 + 11·s + k; for example s = 1 ("C#"),
    // k = 1 ("Gain") gives index 17, id "17Note C# Gain".
    for (int s = 0; s < 12; ++s)
        for (int k = 0; k < 11; ++k)
        {
            const auto index = (int) expected.size();
            const auto name = juce::String ("Note ") + notes[s] + " " + slotParams[k].name;
            expected.push_back ({ juce::String (index) + name, name, slotParams[k].def });
        }

    // 5 global rows + 12 × 11 slot rows = 137.
    ASSERT_EQ (expected.size(), 137u);

    TestSupport::Processor processor;
    const auto& params = processor.getParameters();
    ASSERT_EQ (params.size(), 137);

    std::set<juce::String> ids;
    for (int i = 0; i < 137; ++i)
    {
        SCOPED_TRACE (i);
        // Every host parameter must be a float parameter; a null here stops this row before the
        // member accesses below.
        auto* p = dynamic_cast<juce::AudioParameterFloat*> (params[i]);
        ASSERT_NE (p, nullptr);
        EXPECT_EQ (p->getParameterID(), expected[(size_t) i].id);
        EXPECT_EQ (p->getName (100), expected[(size_t) i].name);
        EXPECT_EQ (static_cast<juce::AudioProcessorParameter*> (p)->getDefaultValue(), expected[(size_t) i].def); // exact: the nearest float to the decimal
        // Every row is a plain 0..1 range with no step and no skew, so host values are the
        // normalised values.
        EXPECT_EQ (p->range.start, 0.0f);
        EXPECT_EQ (p->range.end, 1.0f);
        EXPECT_EQ (p->range.interval, 0.0f);
        EXPECT_EQ (p->range.skew, 1.0f);
        EXPECT_TRUE (p->getLabel().isEmpty());
        // The processor's list order must equal each parameter's own index.
        EXPECT_EQ (p->getParameterIndex(), i);
        ids.insert (p->getParameterID());

        // The constant table must agree with the host list row for row: its id is the index, its
        // label repeats its name, its unit is "%" and it has no option titles.
        EXPECT_EQ (ZQ_PARAMS[i].id, i);
        EXPECT_STREQ (ZQ_PARAMS[i].unit, "%");
        EXPECT_STREQ (ZQ_PARAMS[i].label, ZQ_PARAMS[i].name);
        EXPECT_EQ (ZQ_PARAMS[i].optionTitles, nullptr);
    }
    // A set of ids that is smaller than 137 would mean two parameters share an id.
    EXPECT_EQ (ids.size(), 137u);
    // One past the end returns null instead of a parameter.
    EXPECT_EQ (processor.getParameterByIndex (137), nullptr);
    // Last slot, last parameter: 5 + 11·11 + 10 = 136, the final row.
    EXPECT_EQ (processor.getParameterByIndex (zqSlotParamIndex (11, ZQSlotParamShuffle))->getParameterID(), "136Note B Shuffle");
}

TEST (Parameters, ReverbRowsTypesRangesAndOptionTitles)
{
    // Each reverb row's id equals its position, and its default lies within its own minimum and
    // maximum.
    for (int i = 0; i < ZQ_NUM_REVERB_PARAMS; ++i)
    {
        SCOPED_TRACE (i);
        const auto& row = ZQ_REVERB_PARAMS[i];
        EXPECT_EQ (row.id, i);
        EXPECT_LE (row.minAsFloat(), row.defaultAsFloat());
        EXPECT_LE (row.defaultAsFloat(), row.maxAsFloat());
        // Float rows carry no option titles and every other row carries them.
        EXPECT_EQ (row.type == ZQParameterTypeFloat, row.optionTitles == nullptr);
    }

    // Spot values: row 17 is a three-way choice whose maximum index is 2, so its last title sits
    // at index 2.
    EXPECT_EQ (ZQ_REVERB_PARAMS[17].type, ZQParameterTypeChoice);
    EXPECT_EQ (ZQ_REVERB_PARAMS[17].maxValue.i, 2);
    EXPECT_STREQ (ZQ_REVERB_PARAMS[17].optionTitles[2], "Type Three");
    EXPECT_STREQ (ZQ_REVERB_PARAMS[2].optionTitles[4], "LOW PASS");
    EXPECT_STREQ (ZQ_REVERB_PARAMS[25].optionTitles[1], "On");
    // Compared exactly, since the table holds this float literal.
    EXPECT_EQ (ZQ_REVERB_PARAMS[12].defaultValue.f, 13825.726f);
    EXPECT_EQ (ZQ_REVERB_PARAMS[4].minValue.f, 0.1f);

    EXPECT_STREQ (instrumentItems[4], "Single Shot");
    EXPECT_EQ (instrumentMidiNotes[4], 5);
    EXPECT_STREQ (REVERB_TYPE_FILENAMES[8], "dark_large_drp");
    EXPECT_STREQ (ROOM_IMPULSE_RESPONSES[1], "large_room_wav");
    EXPECT_EQ (ZQ_REVERB_ER_19_TAP_GAINS[17], 0.134f);
    EXPECT_EQ (ZQ_REVERB_ER_7_TAP_GAINS[0], 1.02f);
}

// The window re-reads the parameters only when the change count moved: every way a value can be
// set moves it, on any thread, and reading values or the state does not.
TEST (Parameters, EveryWayOfSettingAValueMovesTheChangeCount)
{
    TestSupport::Processor processor;
    // Slot 3's gain, so the cases touch a global row, a slot row and the last row, 136.
    const int slotGain = zqSlotParamIndex (3, ZQSlotParamGain);

    // Captured before any case runs, so the restore case below loads the starting values back.
    juce::MemoryBlock saved;
    processor.getStateInformation (saved);

    // moves says whether the count must change after set runs.
    struct Case { const char* name; std::function<void()> set; bool moves; };
    // The cases share one processor and run in order; each result is judged only against the count
    // read just before it.
    const Case cases[] = {
        { "host sets a normalised value",
          [&] { static_cast<juce::AudioProcessorParameter*> (processor.getParameterByIndex (0))->setValue (0.25f); }, true },
        { "the window sets and tells the host",
          [&] { processor.getParameterByIndex (slotGain)->setValueNotifyingHost (0.125f); }, true },
        { "assignment of a value", [&] { *processor.getParameterByIndex (4) = 0.5f; }, true },
        { "the same value again", [&] { processor.getParameterByIndex (4)->setValueNotifyingHost (0.5f); }, true },
        { "automation on another thread",
          [&] { std::thread ([&] { processor.getParameterByIndex (136)->setValueNotifyingHost (0.75f); }).join(); }, true },
        { "state restore", [&] { ASSERT_TRUE (processor.setStateInformation (saved.getData(), (int) saved.getSize(), false)); }, true },
        { "reading values and the state",
          [&] {
              // Reading every value and saving the state must leave the count alone, or the window
              // would re-read for nothing.
              for (auto* parameter : processor.getParameters())
                  (void) parameter->getValue();
              juce::MemoryBlock state;
              processor.getStateInformation (state);
          }, false },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        const auto before = processor.parameterChangeCount();
        c.set();
        // Only a change is checked, not the step size, so one set that bumps the count several
        // times still passes.
        EXPECT_EQ (processor.parameterChangeCount() != before, c.moves);
    }
}
