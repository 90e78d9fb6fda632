// The processor's state writer and reader: round trips through two instances, the catalogue
// selection on restore and on preset load, values held to their ranges, refused blobs that change
// nothing, and a fuzz over the reader.
#include "ProcessorFixtures.h"

#include "ProcessorState.h"
#include "ZQSequencer.h"
#include "FactoryPatternTables.h"

#include <cstring>
#include <limits>
#include <random>

using namespace proctest;

namespace
{
    constexpr size_t settingsAt = ProcessorState::settingsOffset;
    constexpr size_t reverbTypeAt = settingsAt + 0;
    constexpr size_t roomTypeAt = settingsAt + 4;
    constexpr size_t slotPresetsAt = settingsAt + 8;
    constexpr size_t categoryHashAt = settingsAt + 116;
    constexpr size_t titleHashAt = settingsAt + 120;
    constexpr size_t parametersAt = ProcessorState::parametersOffset;
    constexpr size_t patternsAt = ProcessorState::patternsOffset;

    int32_t getI32 (const juce::MemoryBlock& b, size_t at)
    {
        uint32_t v = 0;
        for (int i = 3; i >= 0; --i)
            v = (v << 8) | (uint8_t) b[at + (size_t) i];
        return (int32_t) v;
    }

    void putI32 (juce::MemoryBlock& b, size_t at, int32_t value)
    {
        const auto v = (uint32_t) value;
        for (size_t i = 0; i < 4; ++i)
            b[at + i] = (char) ((v >> (8 * i)) & 0xff);
    }

    void putF32 (juce::MemoryBlock& b, size_t at, float value)
    {
        uint32_t bits;
        std::memcpy (&bits, &value, 4);
        putI32 (b, at, (int32_t) bits);
    }

    // Offset of slot s's patternSize field.
    size_t patternSizeAt (const juce::MemoryBlock& b, int slot)
    {
        size_t pos = patternsAt;
        for (int s = 0; s < slot; ++s)
            pos += 4 + (size_t) getI32 (b, pos);
        return pos;
    }

    // The preset tree the tests share: two factory categories titled alike, titles repeated across
    // categories, and a user category.
    class ProcessorStateIO : public ::testing::Test
    {
    protected:
        void SetUp() override
        {
            juce::MemoryBlock someState;
            {
                TizzoAudioProcessor seed (tmp.folders());
                someState = stateOf (seed, true);
            }

            const auto write = [&] (const juce::String& category, const juce::String& file)
            {
                ASSERT_TRUE (TempProductFolders::writePreset (tmp.factoryCategory (category).getChildFile (file), someState));
            };
            write ("01_Factory Presets", "01_Default.tizzopreset");
            write ("01_Factory Presets", "02_Bright.tizzopreset");
            write ("02_Grooves", "01_Bright.tizzopreset");
            write ("02_Grooves", "02_Slow.tizzopreset");
            write ("03_Grooves", "01_Deep.tizzopreset");
        }

        std::unique_ptr<TizzoAudioProcessor> make() { return std::make_unique<TizzoAudioProcessor> (tmp.folders()); }

        // Moves every part of the state away from the start-up state.
        static void scramble (TizzoAudioProcessor& p, int seed)
        {
            std::mt19937 random ((unsigned) seed);
            std::uniform_real_distribution<float> unit (0.0f, 1.0f);
            for (int i = 0; i < ZQ_NUM_PARAMS; ++i)
                setParam (p, i, i % 17 == 0 ? 0.0f : (i % 19 == 0 ? 1.0f : unit (random)));

            p.roomType = 3;
            p.reverbType = 7;
            for (int s = 0; s < ZQ_NUM_SLOTS; ++s)
            {
                const int category = (s + seed) % SLOT_PRESET_NUM_CATEGORIES;
                const bool none = s % 5 == 4;
                p.setSlotFactorySelection (s, none ? -1 : category, none ? -1 : (s * 3) % SLOT_PRESET_COUNTS[category]);
            }

            // Patterns moved between slots, one emptied.
            const auto moved = p.synth.slotSequencers[3].getState();
            p.synth.slotSequencers[0].setState (moved);
            ZQSequencer empty;
            p.synth.slotSequencers[11].setState (empty.getState());
        }

        struct ParameterCounter final : public juce::AudioProcessorListener
        {
            int changes = 0;
            void audioProcessorParameterChanged (juce::AudioProcessor*, int, float) override { ++changes; }
            void audioProcessorChanged (juce::AudioProcessor*, const ChangeDetails&) override {}
        };

        TestSupport::ScopedAlertRecorder notices; // the temporary data folders hold no sounds
        TempProductFolders tmp;
    };
}

//==============================================================================
TEST_F (ProcessorStateIO, WriteReadWriteIsByteIdenticalThroughTwoInstances)
{
    auto a = make();
    scramble (*a, 1);
    ASSERT_TRUE (a->presetModel.setSelectedPreset (1, 1)); // "Grooves" / "Slow"

    for (bool isPreset : { false, true })
    {
        const auto first = stateOf (*a, isPreset);
        ASSERT_GE (first.getSize(), ProcessorState::minStateSize);
        EXPECT_EQ (std::memcmp (first.getData(), "TIZZO\0                         \0", 32), 0);
        EXPECT_EQ ((uint32_t) getI32 (first, 32), 0x00010004u);

        auto b = make();
        ASSERT_TRUE (b->setStateInformation (first.getData(), (int) first.getSize(), isPreset));
        const auto second = stateOf (*b, isPreset);
        EXPECT_TRUE (sameBytes (first, second)) << (isPreset ? "as a preset" : "as a host project");

        EXPECT_EQ (b->roomType.load(), 3);
        EXPECT_EQ (b->reverbType.load(), 7);
        for (int i = 0; i < ZQ_NUM_PARAMS; ++i)
            EXPECT_EQ (param (*b, i).get(), param (*a, i).get()) << "parameter " << i;
        for (int s = 0; s < ZQ_NUM_SLOTS; ++s)
            EXPECT_TRUE (sameBytes (b->synth.slotSequencers[(size_t) s].getState(), a->synth.slotSequencers[(size_t) s].getState()));
    }

    // The host's own entry points are the restore road.
    const auto project = stateOf (*a);
    juce::MemoryBlock viaHost;
    a->getStateInformation (viaHost);
    EXPECT_TRUE (sameBytes (project, viaHost));
    auto c = make();
    c->setStateInformation (project.getData(), (int) project.getSize());
    EXPECT_TRUE (sameBytes (stateOf (*c), project));
}

TEST_F (ProcessorStateIO, WriterRecordsTheSelectionOnlyForAValidSelectionInAHostState)
{
    auto p = make();
    ASSERT_TRUE (p->presetModel.setSelectedPreset (1, 0)); // "Grooves" / "Bright"
    EXPECT_EQ (p->getProgramName (0), "Bright") << "hosts list the one program by the chosen preset's title";

    const auto project = stateOf (*p, false);
    EXPECT_EQ (getI32 (project, categoryHashAt), PresetManagerModel::titleHash ("Grooves"));
    EXPECT_EQ (getI32 (project, titleHashAt), PresetManagerModel::titleHash ("Bright"));
    EXPECT_EQ (PresetManagerModel::titleHash ("Default"), -1085510111);

    const auto preset = stateOf (*p, true);
    EXPECT_EQ (getI32 (preset, categoryHashAt), 0);
    EXPECT_EQ (getI32 (preset, titleHashAt), 0);

    p->presetModel.invalidateSelection();
    const auto unselected = stateOf (*p, false);
    EXPECT_EQ (getI32 (unselected, categoryHashAt), 0);
    EXPECT_EQ (getI32 (unselected, titleHashAt), 0);

    // Reserved bytes are zero.
    for (size_t i = settingsAt + 104; i < settingsAt + 116; ++i)
        EXPECT_EQ (project[i], 0);
    for (size_t i = settingsAt + 124; i < settingsAt + 256; ++i)
        EXPECT_EQ (project[i], 0);
}

TEST_F (ProcessorStateIO, RestoreReselectsByHashesAndPresetLoadLeavesTheSelection)
{
    auto source = make();
    auto blobFor = [&] (int32_t categoryHash, int32_t titleHash)
    {
        auto b = stateOf (*source, true);
        putI32 (b, categoryHashAt, categoryHash);
        putI32 (b, titleHashAt, titleHash);
        return b;
    };
    const auto hash = [] (const char* t) { return PresetManagerModel::titleHash (t); };

    struct Case
    {
        const char* what;
        int32_t categoryHash, titleHash;
        bool valid;
        int category, preset;
    };
    const Case cases[] = {
        { "a listed preset", hash ("Grooves"), hash ("Slow"), true, 1, 1 },
        { "a title found in two categories: the category decides", hash ("Factory Presets"), hash ("Bright"), true, 0, 1 },
        { "a category title held twice: the first that has the preset", hash ("Grooves"), hash ("Deep"), true, 2, 0 },
        { "both hashes 0: no selection", 0, 0, false, -1, -1 },
        { "an unknown preset", hash ("Grooves"), hash ("Nowhere"), false, -1, -1 },
        { "an unknown category", hash ("Elsewhere"), hash ("Slow"), false, -1, -1 },
        { "only a category", hash ("Grooves"), 0, false, -1, -1 },
    };

    for (const auto& c : cases)
    {
        const auto blob = blobFor (c.categoryHash, c.titleHash);

        // Restore.
        auto p = make();
        ASSERT_TRUE (p->presetModel.getSelectedPreset().valid) << "the start-up selects \"Default\"";
        const auto before = p->presetModel.getSelectedPreset();
        ASSERT_TRUE (p->setStateInformation (blob.getData(), (int) blob.getSize(), false)) << c.what;
        const auto after = p->presetModel.getSelectedPreset();
        EXPECT_EQ (after.valid, c.valid) << c.what;
        if (c.valid)
        {
            EXPECT_EQ (after.categoryIndex, c.category) << c.what;
            EXPECT_EQ (after.presetIndex, c.preset) << c.what;
        }
        else
        {
            EXPECT_EQ (after.title, before.title) << c.what << ": an invalid selection keeps its title";
        }

        // Preset load: the selection stays exactly as it was.
        auto q = make();
        ASSERT_TRUE (q->presetModel.setSelectedPreset (0, 1));
        ASSERT_TRUE (q->setStateInformation (blob.getData(), (int) blob.getSize(), true)) << c.what;
        const auto kept = q->presetModel.getSelectedPreset();
        EXPECT_TRUE (kept.valid) << c.what;
        EXPECT_EQ (kept.categoryIndex, 0) << c.what;
        EXPECT_EQ (kept.presetIndex, 1) << c.what;
        EXPECT_EQ (kept.title, "Bright") << c.what;
    }
}

TEST_F (ProcessorStateIO, EveryParameterIsAnnouncedOnRead)
{
    auto p = make();
    const auto blob = stateOf (*p);
    ParameterCounter counter;
    p->addListener (&counter);
    ASSERT_TRUE (p->setStateInformation (blob.getData(), (int) blob.getSize(), true));
    p->removeListener (&counter);
    EXPECT_EQ (counter.changes, ZQ_NUM_PARAMS) << "also the values that did not change";
}

// Blobs the reader takes, with the values outside their ranges mended.
TEST_F (ProcessorStateIO, AcceptedValuesAreHeldToTheirRanges)
{
    auto source = make();
    scramble (*source, 2);
    const auto valid = stateOf (*source);

    struct Case
    {
        const char* what;
        std::function<void (juce::MemoryBlock&)> change;
        std::function<void (TizzoAudioProcessor&)> check;
    };

    const auto paramAt = [] (int i) { return parametersAt + 4 * (size_t) i; };
    const auto defaultOf = [] (int i) { return ZQ_PARAMS[i].defaultValue.f; };
    const auto pairAt = [] (int s) { return slotPresetsAt + 8 * (size_t) s; };

    const Case cases[] = {
        { "reverb type 9", [] (auto& b) { putI32 (b, reverbTypeAt, 9); }, [] (auto& p) { EXPECT_EQ (p.reverbType.load(), 0); } },
        { "reverb type -1", [] (auto& b) { putI32 (b, reverbTypeAt, -1); }, [] (auto& p) { EXPECT_EQ (p.reverbType.load(), 0); } },
        { "reverb type 8", [] (auto& b) { putI32 (b, reverbTypeAt, 8); }, [] (auto& p) { EXPECT_EQ (p.reverbType.load(), 8); } },
        { "room 4", [] (auto& b) { putI32 (b, roomTypeAt, 4); }, [] (auto& p) { EXPECT_EQ (p.roomType.load(), 0); } },
        { "room -1", [] (auto& b) { putI32 (b, roomTypeAt, -1); }, [] (auto& p) { EXPECT_EQ (p.roomType.load(), 0); } },
        { "room 2", [] (auto& b) { putI32 (b, roomTypeAt, 2); }, [] (auto& p) { EXPECT_EQ (p.roomType.load(), 2); } },
        { "parameters outside 0..1 and not finite",
          [&] (auto& b)
          {
              putF32 (b, paramAt (0), -0.5f);
              putF32 (b, paramAt (1), 1.5f);
              putF32 (b, paramAt (4), std::numeric_limits<float>::quiet_NaN());
              putF32 (b, paramAt (6), std::numeric_limits<float>::infinity());
              putF32 (b, paramAt (136), -std::numeric_limits<float>::infinity());
              putF32 (b, paramAt (20), 1.0e30f);
          },
          [&] (auto& p)
          {
              EXPECT_EQ (param (p, 0).get(), 0.0f);
              EXPECT_EQ (param (p, 1).get(), 1.0f);
              EXPECT_EQ (param (p, 4).get(), defaultOf (4));
              EXPECT_EQ (param (p, 6).get(), defaultOf (6));
              EXPECT_EQ (param (p, 136).get(), defaultOf (136));
              EXPECT_EQ (param (p, 20).get(), 1.0f);
          } },
        { "factory-pattern selections outside the tables",
          [&] (auto& b)
          {
              const int32_t pairs[][2] = { { 10, 0 }, { 0, 18 }, { -1, 5 }, { 3, -1 }, { 9, 15 }, { -1, -1 }, { 0, 17 }, { 9, 16 },
                                           { std::numeric_limits<int32_t>::min(), 0 }, { 2, 1 << 30 }, { -2, -2 }, { 0, 0 } };
              for (int s = 0; s < ZQ_NUM_SLOTS; ++s)
              {
                  putI32 (b, pairAt (s), pairs[s][0]);
                  putI32 (b, pairAt (s) + 4, pairs[s][1]);
              }
          },
          [] (auto& p)
          {
              const int32_t expected[][2] = { { -1, -1 }, { -1, -1 }, { -1, -1 }, { -1, -1 }, { 9, 15 }, { -1, -1 }, { 0, 17 }, { -1, -1 },
                                              { -1, -1 }, { -1, -1 }, { -1, -1 }, { 0, 0 } };
              for (int s = 0; s < ZQ_NUM_SLOTS; ++s)
              {
                  EXPECT_EQ (p.getSlotFactorySelection (s).category, expected[s][0]) << "slot " << s;
                  EXPECT_EQ (p.getSlotFactorySelection (s).index, expected[s][1]) << "slot " << s;
              }
          } },
    };

    for (const auto& c : cases)
    {
        auto blob = valid;
        c.change (blob);
        auto p = make();
        ASSERT_TRUE (p->setStateInformation (blob.getData(), (int) blob.getSize(), false)) << c.what;
        c.check (*p);

        // What was accepted writes out in range and reads back the same.
        const auto written = stateOf (*p);
        auto q = make();
        ASSERT_TRUE (q->setStateInformation (written.getData(), (int) written.getSize(), false)) << c.what;
        EXPECT_TRUE (sameBytes (stateOf (*q), written)) << c.what;
    }
}

TEST_F (ProcessorStateIO, VersionIsNotReadAndTheSmallestStateEmptiesEverySlot)
{
    auto source = make();
    scramble (*source, 3);
    auto current = stateOf (*source);
    auto older = current;
    putI32 (older, 32, 0x00010000);

    auto a = make();
    auto b = make();
    ASSERT_TRUE (a->setStateInformation (current.getData(), (int) current.getSize(), false));
    ASSERT_TRUE (b->setStateInformation (older.getData(), (int) older.getSize(), false));
    EXPECT_TRUE (sameBytes (stateOf (*a), stateOf (*b)));

    // 1608 bytes: twelve 60-byte patterns.
    const auto emptyPattern = ZQSequencer().getState();
    ASSERT_EQ (emptyPattern.getSize(), ProcessorState::minPatternSize);
    juce::MemoryBlock smallest (current.getData(), patternsAt);
    for (int s = 0; s < ZQ_NUM_SLOTS; ++s)
    {
        const int32_t size = (int32_t) emptyPattern.getSize();
        smallest.append (&size, 4);
        smallest.append (emptyPattern.getData(), emptyPattern.getSize());
    }
    ASSERT_EQ (smallest.getSize(), ProcessorState::minStateSize);

    auto p = make();
    ASSERT_TRUE (p->setStateInformation (smallest.getData(), (int) smallest.getSize(), true));
    for (int s = 0; s < ZQ_NUM_SLOTS; ++s)
        EXPECT_EQ (p->synth.slotSequencers[(size_t) s].getState().getSize(), ProcessorState::minPatternSize) << "slot " << s;
    for (int i = 0; i < ZQ_NUM_PARAMS; ++i)
        EXPECT_EQ (param (*p, i).get(), param (*source, i).get());
}

// Truncated and corrupt blobs: refused whole, with nothing changed.
TEST_F (ProcessorStateIO, RefusedBlobsChangeNothing)
{
    auto source = make();
    scramble (*source, 4);
    const auto valid = stateOf (*source);
    ASSERT_GT (valid.getSize(), ProcessorState::minStateSize);

    auto truncated = [&] (size_t size) { return juce::MemoryBlock (valid.getData(), size); };
    auto withPatternSize = [&] (int slot, int64_t size)
    {
        auto b = valid;
        putI32 (b, patternSizeAt (b, slot), (int32_t) size);
        return b;
    };
    auto withPatternField = [&] (int slot, size_t offset, int32_t value)
    {
        auto b = valid;
        putI32 (b, patternSizeAt (b, slot) + 4 + offset, value);
        return b;
    };
    auto patternEnd = [&] (int slot) { return patternSizeAt (valid, slot) + 4 + (size_t) getI32 (valid, patternSizeAt (valid, slot)); };
    const auto remainingAfterSize = [&] (int slot) { return (int64_t) valid.getSize() - (int64_t) patternSizeAt (valid, slot) - 4; };

    // A slot whose pattern holds an event, for the event-record cases.
    int slotWithEvents = -1;
    for (int s = 0; s < ZQ_NUM_SLOTS && slotWithEvents < 0; ++s)
        if (getI32 (valid, patternSizeAt (valid, s)) >= 60 + 32)
            slotWithEvents = s;
    ASSERT_GE (slotWithEvents, 0);

    struct Case { const char* what; juce::MemoryBlock blob; };
    const std::vector<Case> cases = {
        { "empty", juce::MemoryBlock() },
        { "one byte", truncated (1) },
        { "only magic and version", truncated (36) },
        { "no patterns", truncated (patternsAt) },
        { "one byte short of the smallest size", truncated (ProcessorState::minStateSize - 1) },
        { "cut inside slot 0's size", truncated (patternsAt + 2) },
        { "cut inside slot 0's pattern", truncated (patternEnd (0) - 1) },
        { "cut inside slot 5's pattern", truncated (patternEnd (5) - 7) },
        { "cut before slot 11's size", truncated (patternSizeAt (valid, 11)) },
        { "last byte missing", truncated (valid.getSize() - 1) },
        { "slot 0 size 59", withPatternSize (0, 59) },
        { "slot 0 size 0", withPatternSize (0, 0) },
        { "slot 0 size -1", withPatternSize (0, -1) },
        { "slot 0 size -2^31", withPatternSize (0, std::numeric_limits<int32_t>::min()) },
        { "slot 0 size 2^31-1", withPatternSize (0, std::numeric_limits<int32_t>::max()) },
        { "slot 0 size beyond the blob", withPatternSize (0, remainingAfterSize (0) + 1) },
        { "slot 11 size one more than is left", withPatternSize (11, remainingAfterSize (11) + 1) },
        { "slot 6 size shifted by 32 (misaligned walk)", withPatternSize (6, getI32 (valid, patternSizeAt (valid, 6)) + 32) },
        { "slot 3 length 0", withPatternField (3, 24, 0) },
        { "slot 3 length 17", withPatternField (3, 24, 17) },
        { "slot 3 instrument 8", withPatternField (3, 12, 8) },
        { "slot 9 edit mode 4", withPatternField (9, 4, 4) },
        { "slot 9 snap index -1", withPatternField (9, 16, -1) },
        { "slot 2 humanize amount NaN", withPatternField (2, 32, 0x7fc00000) },
        { "an event's beat 16", withPatternField (slotWithEvents, 60 + 0, 16) },
        { "an event's beat -1", withPatternField (slotWithEvents, 60 + 0, -1) },
        { "an event's time infinite", withPatternField (slotWithEvents, 60 + 4, 0x7f800000) },
        { "an event's note 128", withPatternField (slotWithEvents, 60 + 8, 128) },
        { "an event's velocity NaN", withPatternField (slotWithEvents, 60 + 12, 0x7fc00001) },
    };

    auto target = make();
    ASSERT_TRUE (target->presetModel.setSelectedPreset (1, 1));

    for (const auto& c : cases)
    {
        for (bool isPresetLoad : { false, true })
        {
            const auto before = stateOf (*target);
            const auto selectionBefore = target->presetModel.getSelectedPreset();
            ParameterCounter counter;
            target->addListener (&counter);

            EXPECT_FALSE (target->setStateInformation (c.blob.getData(), (int) c.blob.getSize(), isPresetLoad)) << c.what;

            target->removeListener (&counter);
            EXPECT_TRUE (sameBytes (stateOf (*target), before)) << c.what;
            EXPECT_EQ (counter.changes, 0) << c.what;
            const auto selectionAfter = target->presetModel.getSelectedPreset();
            EXPECT_EQ (selectionAfter.valid, selectionBefore.valid) << c.what;
            EXPECT_EQ (selectionAfter.categoryIndex, selectionBefore.categoryIndex) << c.what;
            EXPECT_EQ (selectionAfter.presetIndex, selectionBefore.presetIndex) << c.what;
        }
    }

    EXPECT_FALSE (target->setStateInformation (nullptr, 5000, false));
    EXPECT_FALSE (target->setStateInformation (valid.getData(), -1, false));
    EXPECT_FALSE (target->setStateInformation (valid.getData(), 0, true));

    // The untouched blob still reads.
    EXPECT_TRUE (target->setStateInformation (valid.getData(), (int) valid.getSize(), false));
}

// Deterministic mutations of a valid blob: whatever the reader is given, it either refuses with
// nothing changed, or applies a state that is in range and reads back as itself.
TEST_F (ProcessorStateIO, FuzzedBlobsAreRefusedWholeOrAppliedInRange)
{
    auto source = make();
    scramble (*source, 5);
    const auto valid = stateOf (*source);

    auto p = make();
    std::mt19937 random (20240611);
    auto pick = [&] (size_t n) { return (size_t) std::uniform_int_distribution<size_t> (0, n - 1) (random); };

    const int32_t interesting[] = { 0, 1, -1, 8, 9, 16, 17, 59, 60, 92, 127, 128, 0x7fffffff, (int32_t) 0x80000000,
                                    0x7fc00000, 0x7f800000, (int32_t) 0xff800000, 0x3f800000, 0x3f000000 };

    int refused = 0, accepted = 0;
    juce::MemoryBlock current = stateOf (*p);

    for (int iteration = 0; iteration < 20000; ++iteration)
    {
        auto blob = valid;

        const int mutations = 1 + (int) pick (4);
        for (int m = 0; m < mutations && blob.getSize() > 0; ++m)
        {
            switch (pick (7))
            {
                case 0: // a random byte anywhere
                    blob[pick (blob.getSize())] = (char) pick (256);
                    break;
                case 1: // a boundary value in the settings or the parameters
                {
                    const size_t at = settingsAt + 4 * pick ((patternsAt - settingsAt) / 4);
                    if (at + 4 <= blob.getSize())
                        putI32 (blob, at, interesting[pick (std::size (interesting))]);
                    break;
                }
                case 2: // a pattern size
                {
                    const int slot = (int) pick (ZQ_NUM_SLOTS);
                    const size_t at = patternSizeAt (valid, slot);
                    if (at + 4 <= blob.getSize())
                        putI32 (blob, at, getI32 (blob, at) + (int32_t) pick (129) - 64);
                    break;
                }
                case 3: // a pattern header or event field
                {
                    const int slot = (int) pick (ZQ_NUM_SLOTS);
                    const size_t size = (size_t) getI32 (valid, patternSizeAt (valid, slot));
                    const size_t at = patternSizeAt (valid, slot) + 4 + 4 * pick (std::max<size_t> (1, size / 4));
                    if (at + 4 <= blob.getSize())
                        putI32 (blob, at, interesting[pick (std::size (interesting))]);
                    break;
                }
                case 4: // truncation
                    blob.setSize (pick (blob.getSize() + 1));
                    break;
                case 5: // trailing bytes
                {
                    const size_t extra = 1 + pick (64);
                    for (size_t i = 0; i < extra; ++i)
                    {
                        const char c = (char) pick (256);
                        blob.append (&c, 1);
                    }
                    break;
                }
                default: // a bit flip in a pattern
                {
                    const size_t at = patternsAt + pick (blob.getSize() > patternsAt ? blob.getSize() - patternsAt : 1);
                    if (at < blob.getSize())
                        blob[at] = (char) (blob[at] ^ (char) (1 << pick (8)));
                    break;
                }
            }
        }

        const bool isPresetLoad = (iteration % 3) == 0;
        const bool ok = p->setStateInformation (blob.getData(), (int) blob.getSize(), isPresetLoad);
        const auto after = stateOf (*p);

        if (! ok)
        {
            ++refused;
            ASSERT_TRUE (sameBytes (after, current)) << "refused blob changed the state, iteration " << iteration;
            continue;
        }

        ++accepted;
        ASSERT_TRUE (juce::isPositiveAndBelow (p->reverbType.load(), ZQ_NUM_REVERB_TYPES));
        ASSERT_TRUE (juce::isPositiveAndBelow (p->roomType.load(), ZQ_NUM_ROOM_TYPES));
        for (int i = 0; i < ZQ_NUM_PARAMS; ++i)
        {
            const float v = param (*p, i).get();
            ASSERT_TRUE (std::isfinite (v) && v >= 0.0f && v <= 1.0f) << "parameter " << i << ", iteration " << iteration;
        }
        for (int s = 0; s < ZQ_NUM_SLOTS; ++s)
        {
            const int category = p->getSlotFactorySelection (s).category;
            const int index = p->getSlotFactorySelection (s).index;
            ASSERT_TRUE ((category == -1 && index == -1) || getFactoryPattern (category, index).isValid());
        }

        if (iteration % 10 == 0)
        {
            ASSERT_TRUE (p->setStateInformation (after.getData(), (int) after.getSize(), false));
            ASSERT_TRUE (sameBytes (stateOf (*p), after)) << "accepted state does not read back as itself, iteration " << iteration;
        }
        current = stateOf (*p);
    }

    // Both outcomes were exercised.
    EXPECT_GT (refused, 100);
    EXPECT_GT (accepted, 100);
}
