// The host transport the slots are told about: a host that reports a full position every block is
// passed on untouched; a host that reports only now and then (as LV2 hosts do) has its position
// carried on between reports, with and without a beat position; a host that never reports gives
// position 0. Through the processor, the slots then play every pattern event once, at the same
// sample as under a host that reports every block, also across tempo changes and relocations.
#include "ProcessorFixtures.h"

#include "HostTransport.h"
#include "support/TestProcessor.h"

#include <algorithm>
#include <cmath>
#include <random>
#include <tuple>

using namespace proctest;

namespace
{
constexpr double rate = 48000.0;

using Info = juce::AudioPlayHead::PositionInfo;

Info positionWith (juce::Optional<double> ppq, juce::Optional<juce::int64> time, juce::Optional<double> bpm, bool playing)
{
    Info info;
    info.setPpqPosition (ppq);
    info.setTimeInSamples (time);
    info.setBpm (bpm);
    info.setIsPlaying (playing);
    return info;
}

HostTransport prepared()
{
    HostTransport t;
    t.prepare (rate);
    return t;
}
} // namespace

//==============================================================================
TEST (HostTransport, AFullPositionEveryBlockIsPassedOnUnchanged)
{
    // Whatever the host reports with a beat position reaches the slots as it is, including values
    // the slots themselves refuse later (they hold or ignore them there).
    struct Case
    {
        const char* what;
        double ppq;
        juce::Optional<double> bpm;
        bool playing;
        double expectedBpm;
    };
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const Case cases[] = {
        { "steady", 12.25, 120.0, true, 120.0 },
        { "negative position (pre-roll)", -3.5, 97.3, true, 97.3 },
        { "stopped", 7.0, 140.0, false, 140.0 },
        { "no tempo: the last one stays", 8.0, {}, true, 93.0 },
        { "tempo not a number", 9.0, nan, true, nan },
        { "relocated far", 10000.125, 60.0, true, 60.0 },
    };

    auto t = prepared();
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        const auto b = t.next (positionWith (c.ppq, juce::int64 (4711), c.bpm, c.playing), 512, 93.0, ! c.playing);
        EXPECT_EQ (b.ppq, c.ppq);
        if (std::isnan (c.expectedBpm))
            EXPECT_TRUE (std::isnan (b.bpm));
        else
            EXPECT_EQ (b.bpm, c.expectedBpm);
        EXPECT_EQ (b.playing, c.playing);
    }

    // A beat position that is not a number goes on as today (the slots then do not sync), and it
    // leaves nothing to carry.
    const auto b = t.next (positionWith (nan, {}, 120.0, true), 512, 120.0, true);
    EXPECT_TRUE (std::isnan (b.ppq));
    EXPECT_FALSE (t.hasKnownPosition());
    EXPECT_EQ (t.next ({}, 512, 120.0, true).ppq, 0.0);
}

TEST (HostTransport, AHostThatNeverReportsGivesPositionZero)
{
    auto t = prepared();
    for (int block = 0; block < 5; ++block)
    {
        const auto b = t.next ({}, 1024, 111.0, block % 2 == 0);
        EXPECT_EQ (b.ppq, 0.0);
        EXPECT_EQ (b.bpm, 111.0) << "tempo keeps its last value";
        EXPECT_EQ (b.playing, block % 2 == 0) << "playing flag keeps its last value";
    }

    // A report of tempo and transport alone is no position either.
    const auto b = t.next (positionWith ({}, {}, 133.0, true), 1024, 111.0, false);
    EXPECT_EQ (b.ppq, 0.0);
    EXPECT_EQ (b.bpm, 133.0);
    EXPECT_TRUE (b.playing);
    EXPECT_FALSE (t.hasKnownPosition());
}

TEST (HostTransport, BlocksWithoutAReportCarryThePositionOnAtTheLastTempoWhilePlaying)
{
    auto t = prepared();
    auto b = t.next (positionWith (7.5, juce::int64 (1000), 90.0, true), 300, 120.0, false);
    EXPECT_EQ (b.ppq, 7.5);

    // Nothing reported for a while, blocks of odd sizes: always the anchor plus the samples since.
    juce::int64 since = 300;
    for (int n : { 64, 1, 4096, 777 })
    {
        b = t.next ({}, n, 90.0, true);
        EXPECT_EQ (b.ppq, 7.5 + (double) since * 90.0 / 60.0 / rate);
        EXPECT_EQ (b.bpm, 90.0);
        EXPECT_TRUE (b.playing);
        since += n;
    }

    // Stopped: the position stays where the transport stopped.
    b = t.next (positionWith ({}, juce::int64 (1000) + since, 90.0, false), 512, 90.0, true);
    const double stoppedAt = 7.5 + (double) since * 90.0 / 60.0 / rate;
    EXPECT_DOUBLE_EQ (b.ppq, stoppedAt);
    EXPECT_FALSE (b.playing);
    for (int block = 0; block < 3; ++block)
        EXPECT_DOUBLE_EQ (t.next ({}, 512, 90.0, false).ppq, stoppedAt);

    // A new sample rate keeps the position and carries it on at the new rate.
    t.prepare (96000.0);
    b = t.next (positionWith ({}, juce::int64 (1000) + since, 90.0, true), 960, 90.0, false);
    EXPECT_DOUBLE_EQ (b.ppq, stoppedAt);
    EXPECT_DOUBLE_EQ (t.next ({}, 960, 90.0, true).ppq, stoppedAt + 960.0 * 90.0 / 60.0 / 96000.0);
}

TEST (HostTransport, ASampleTimeWithoutBeatsFollowsOnOrRelocates)
{
    // The first report: beats from the sample time at the reported tempo.
    auto t = prepared();
    auto b = t.next (positionWith ({}, juce::int64 (96000), 120.0, true), 1024, 120.0, false);
    EXPECT_EQ (b.ppq, 4.0);
    t.next ({}, 1024, 120.0, true);

    // A tempo change reported where the transport is: the position goes on from the beats the
    // stretch at 120 really had, not from 150 bpm since the origin.
    const juce::int64 changeTime = 96000 + 2048;
    const double atChange = 4.0 + 2048.0 * 120.0 / 60.0 / rate;
    b = t.next (positionWith ({}, changeTime, 150.0, true), 1024, 120.0, true);
    EXPECT_DOUBLE_EQ (b.ppq, atChange);
    EXPECT_EQ (b.bpm, 150.0);
    EXPECT_DOUBLE_EQ (t.next ({}, 1024, 150.0, true).ppq, atChange + 1024.0 * 150.0 / 60.0 / rate);

    // A report slightly off (within a block) is followed as the host's clock says.
    b = t.next (positionWith ({}, changeTime + 2048 + 100, 150.0, true), 1024, 150.0, true);
    EXPECT_NEAR (b.ppq, atChange + 2148.0 * 150.0 / 60.0 / rate, 1.0e-12);

    // A relocation (more than a block away): beats from the sample time at constant tempo.
    b = t.next (positionWith ({}, juce::int64 (12000), 150.0, true), 1024, 150.0, true);
    EXPECT_EQ (b.ppq, 12000.0 * 150.0 / 60.0 / rate);
}

TEST (HostTransport, ATempoReportWithoutAnyPositionKeepsTheCarriedOne)
{
    auto t = prepared();
    t.next (positionWith (2.0, {}, 120.0, true), 480, 120.0, false);
    auto b = t.next (positionWith ({}, {}, 60.0, true), 480, 120.0, true);
    EXPECT_DOUBLE_EQ (b.ppq, 2.0 + 480.0 * 120.0 / 60.0 / rate);
    EXPECT_EQ (b.bpm, 60.0);
    b = t.next ({}, 480, 60.0, true);
    EXPECT_DOUBLE_EQ (b.ppq, 2.0 + 480.0 * 120.0 / 60.0 / rate + 480.0 * 60.0 / 60.0 / rate);
}

TEST (HostTransport, AStoppedTransportThatMovesRelocates)
{
    // Ardour before a bounce: a cycle with the transport stopped a little way on, then rolling from
    // the bounce's start, less than a block away. Moving while stopped is a relocation, so frame 0
    // is beat 0 exactly and a slot starting there is on its first event, not a rounding error past.
    struct Case
    {
        const char* what;
        juce::int64 stoppedAt, rollsFrom;
        double expected;
    };
    const Case cases[] = {
        { "stopped at 272, rolls from 0", 272, 0, 0.0 },
        { "stopped at 0, rolls from 272", 0, 272, 272.0 * 2.0 / rate },
        { "stopped at 96272, rolls from 96000", 96272, 96000, 4.0 },
        { "stopped where it rolls from", 96000, 96000, 4.0 },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        auto t = prepared();
        auto b = t.next (positionWith ({}, c.stoppedAt, 120.0, false), 1024, 120.0, false);
        EXPECT_EQ (b.ppq, (double) c.stoppedAt * 2.0 / rate);
        EXPECT_FALSE (b.playing);

        b = t.next (positionWith ({}, c.rollsFrom, 120.0, true), 1024, 120.0, false);
        EXPECT_EQ (b.ppq, c.expected);
        EXPECT_TRUE (b.playing);
    }

    // Moved twice while stopped, then rolling where it was left: from the sample time each time.
    auto t = prepared();
    t.next (positionWith ({}, juce::int64 (272), 120.0, false), 1024, 120.0, false);
    EXPECT_EQ (t.next (positionWith ({}, juce::int64 (0), 120.0, false), 1024, 120.0, false).ppq, 0.0);
    EXPECT_EQ (t.next (positionWith ({}, juce::int64 (0), 120.0, true), 1024, 120.0, false).ppq, 0.0);
}

TEST (HostTransport, ATransportThatStopsAndStartsWhereItStandsKeepsItsPosition)
{
    // Rolling from 0 at 120 bpm, 60 bpm from sample 2048; stopped and started again at sample 4096.
    // The position there comes from the tempo each stretch had, not from one tempo since the origin.
    auto t = prepared();
    for (juce::int64 time = 0; time < 2048; time += 1024)
        t.next (positionWith ({}, time, 120.0, true), 1024, 120.0, true);
    for (juce::int64 time = 2048; time < 4096; time += 1024)
        t.next (positionWith ({}, time, 60.0, true), 1024, 60.0, true);

    const double there = 2048.0 * 2.0 / rate + 2048.0 / rate;
    auto b = t.next (positionWith ({}, juce::int64 (4096), 60.0, false), 1024, 60.0, true);
    EXPECT_DOUBLE_EQ (b.ppq, there);
    EXPECT_DOUBLE_EQ (t.next (positionWith ({}, juce::int64 (4096), 60.0, false), 1024, 60.0, false).ppq, there);
    b = t.next (positionWith ({}, juce::int64 (4096), 60.0, true), 1024, 60.0, false);
    EXPECT_DOUBLE_EQ (b.ppq, there);
    EXPECT_DOUBLE_EQ (t.next (positionWith ({}, juce::int64 (5120), 60.0, true), 1024, 60.0, true).ppq, there + 1024.0 / rate);

    // A report that stops the transport a little away from where it was carried is a relocation.
    b = t.next (positionWith ({}, juce::int64 (6000), 60.0, false), 1024, 60.0, true);
    EXPECT_EQ (b.ppq, 6000.0 / rate);
}

TEST (HostTransport, AReportEveryBlockWithoutBeatsAddsUpNoRounding)
{
    // Ardour reports the frame in every block. Each position is the anchor's plus the samples since
    // it at the anchor's tempo, in one step: after thousands of blocks it is still exactly what the
    // host's own computation from the same anchor gives.
    struct Case
    {
        const char* what;
        juce::int64 start;
        int blockSize;
        double bpm;
    };
    const Case cases[] = {
        { "from 0, blocks of 1024, 120 bpm", 0, 1024, 120.0 },
        { "from 3.37 s, blocks of 333, 97.3 bpm", 161760, 333, 97.3 },
        { "from 0, blocks of 64, 140 bpm", 0, 64, 140.0 },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        auto t = prepared();
        const double startPpq = (double) c.start * c.bpm / 60.0 / rate;
        int wrong = 0;
        for (int block = 0; block < 5000; ++block)
        {
            const auto time = c.start + (juce::int64) block * c.blockSize;
            const auto b = t.next (positionWith ({}, time, c.bpm, true), c.blockSize, c.bpm, true);
            const double expected = block == 0 ? startPpq : startPpq + (double) (time - c.start) * c.bpm / 60.0 / rate;
            wrong += b.ppq == expected ? 0 : 1;
        }
        EXPECT_EQ (wrong, 0);
    }
}

TEST (HostTransport, HostTimesNearTheEndsOfTheRangeNeitherOverflowNorJump)
{
    // Times this far out are no times: a report of one leaves what was known (or nothing) as it
    // was. Times just inside are used, and carrying them on for blocks cannot overflow either.
    constexpr auto most = std::numeric_limits<juce::int64>::max();
    constexpr auto least = std::numeric_limits<juce::int64>::min();
    constexpr auto edge = HostTransport::usableTime;
    struct Case
    {
        const char* what;
        juce::int64 time;
        bool used;
    };
    const Case cases[] = {
        { "2^63 - 101", most - 100, false },
        { "2^63 - 1", most, false },
        { "-2^63", least, false },
        { "2^62", edge, false },
        { "-2^62", -edge, false },
        { "2^62 - 1", edge - 1, true },
        { "-2^62 + 1", -edge + 1, true },
    };

    for (const auto& c : cases)
    {
        for (bool withBeats : { false, true })
        {
            SCOPED_TRACE (testing::Message() << c.what << (withBeats ? " with a beat position" : " without"));
            auto t = prepared();
            const juce::Optional<double> ppq = withBeats ? juce::Optional<double> (3.0) : juce::Optional<double>();
            const double first = withBeats ? 3.0 : (c.used ? (double) c.time * 2.0 / rate : 0.0);

            auto b = t.next (positionWith (ppq, c.time, 120.0, true), 512, 120.0, false);
            EXPECT_EQ (b.ppq, first);
            EXPECT_EQ (t.hasKnownPosition(), withBeats || c.used);

            // Blocks without a report, then the same time again: a relocation or nothing.
            for (int block = 0; block < 4; ++block)
                b = t.next ({}, 8192, 120.0, true);
            EXPECT_TRUE (std::isfinite (b.ppq));
            b = t.next (positionWith ({}, c.time, 120.0, true), 512, 120.0, true);
            EXPECT_TRUE (std::isfinite (b.ppq));
            if (c.used && ! withBeats)
            {
                EXPECT_EQ (b.ppq, (double) c.time * 2.0 / rate);
            }
        }
    }

    // Carried on from just inside the edge for many blocks: the carried time stops short of it,
    // and the position stays finite and never goes back.
    auto t = prepared();
    double last = t.next (positionWith ({}, edge - 10000, 120.0, true), 8192, 120.0, false).ppq;
    for (int block = 0; block < 4; ++block)
    {
        const double now = t.next ({}, 8192, 120.0, true).ppq;
        EXPECT_TRUE (std::isfinite (now));
        EXPECT_GE (now, last);
        last = now;
    }
    EXPECT_TRUE (std::isfinite (t.next (positionWith ({}, edge - 1, 120.0, true), 8192, 120.0, true).ppq));

    // Rolling a few samples behind an anchor at the low end (the elapsed time goes negative, the
    // carried time is the report), then a report at the high end: the widest gap there can be
    // between a report and the carried time, 2^63 - 2, which still fits. A wrap here changes no
    // result, so only the sanitized build would see one; HostTransport checks the bound when it is
    // compiled. A relocation to that time.
    {
        auto low = prepared();
        low.next (positionWith ({}, -edge + 2, 120.0, true), 0, 120.0, false);
        low.next (positionWith ({}, -edge + 1, 120.0, true), 0, 120.0, true);
        const auto b = low.next (positionWith ({}, edge - 1, 120.0, true), 512, 120.0, true);
        EXPECT_EQ (b.ppq, (double) (edge - 1) * 2.0 / rate);
    }
    t.prepare (96000.0);
    EXPECT_TRUE (std::isfinite (t.next ({}, 8192, 120.0, true).ppq));
}

//==============================================================================
// Through the processor: a scripted host transport, reported every block or only now and then.
namespace
{
enum class Reports
{
    everyBlock,        // ppq, sample time, tempo and playing flag in every block (VST3, AU)
    sparse,            // the same, but only in the first block and where something changes (LV2)
    sparseWithoutBeat, // only sample time, tempo and playing flag, and only then
    ardour,            // sample time, tempo and playing flag every block, no beat position, after a
                       // block with the transport stopped a little way on (Ardour's LV2 bounce)
};

// Where the stopped block before an Ardour bounce reports the transport: ahead of the start by less
// than a block.
constexpr juce::int64 stoppedAhead = 272;

// The transport as a chain of stretches; each starts at a render sample with its host sample time,
// beat position and tempo. A new stretch is a tempo change or a relocation.
struct Stretch
{
    juce::int64 at = 0;
    juce::int64 time = 0;
    double ppq = 0.0;
    double bpm = 120.0;
};

class ScriptedPlayHead final : public juce::AudioPlayHead
{
public:
    ScriptedPlayHead (std::vector<Stretch> s, Reports r) : stretches (std::move (s)), reports (r) {}

    // The host's transport at the block starting at render sample s.
    void moveTo (juce::int64 s) { blockStart = s; }

    // Before the render: the transport stands still, a little way on from where it will roll.
    void stopAhead (bool stopped) { standing = stopped; }

    juce::Optional<PositionInfo> getPosition() const override
    {
        const auto& g = current();
        const bool reportsHere = reports == Reports::everyBlock || reports == Reports::ardour || blockStart == 0
                                 || blockStart == g.at;
        if (! reportsHere)
            return {};

        PositionInfo info;
        info.setBpm (g.bpm);
        if (standing)
        {
            info.setTimeInSamples (stretches.front().time + stoppedAhead);
            info.setIsPlaying (false);
            return info;
        }

        info.setTimeInSamples (g.time + (blockStart - g.at));
        info.setIsPlaying (true);
        if (reports == Reports::everyBlock || reports == Reports::sparse)
            info.setPpqPosition (g.ppq + (double) (blockStart - g.at) * g.bpm / 60.0 / rate);
        return info;
    }

    // The next render sample where the transport changes, after s.
    juce::int64 nextChangeAfter (juce::int64 s) const
    {
        for (const auto& g : stretches)
            if (g.at > s)
                return g.at;
        return std::numeric_limits<juce::int64>::max();
    }

private:
    const Stretch& current() const
    {
        const Stretch* found = &stretches.front();
        for (const auto& g : stretches)
            if (g.at <= blockStart)
                found = &g;
        return *found;
    }

    std::vector<Stretch> stretches;
    Reports reports;
    juce::int64 blockStart = 0;
    bool standing = false;
};

struct Hit
{
    int slot;
    juce::int64 sample;
    float eventVelocity, eventPitch;
    int variation; // index among the samples of its note and velocity (-1: none)

    bool operator< (const Hit& o) const
    {
        return std::tie (sample, slot, eventVelocity, eventPitch, variation)
             < std::tie (o.sample, o.slot, o.eventVelocity, o.eventPitch, o.variation);
    }
    bool operator== (const Hit& o) const
    {
        return slot == o.slot && sample == o.sample && eventVelocity == o.eventVelocity && eventPitch == o.eventPitch
            && variation == o.variation;
    }
};

struct HitLog final : ShakerSynth::HitListener
{
    HitLog() { hits.reserve (1 << 14); }
    void slotHitStarted (const ShakerSynth::HitInfo& h) noexcept override
    {
        hits.push_back ({ h, { h.slot, h.sample, h.event.velocity, h.event.pitch, -1 } });
    }
    std::vector<std::pair<ShakerSynth::HitInfo, Hit>> hits;
};

// Which of the samples for its note and velocity a hit played, by position in the sound set's list
// (sample addresses differ between sets).
int variationIndex (const TizzoAudioProcessor& p, const ShakerSynth::HitInfo& h)
{
    if (p.synth.soundSet == nullptr || h.variation == nullptr)
        return -1;
    const auto& registry = p.synth.soundSet->getRegistry();
    const auto* const* samples = registry.getSamples (h.note, h.velocity);
    for (int i = 0; samples != nullptr && i < registry.getCount (h.note, h.velocity); ++i)
        if (samples[i] == h.variation)
            return i;
    return -1;
}

// Slots 0..3 in beat and timeline sync with lengths 4, 3, 4 and 5, started at the first sample;
// slot 4 in beat sync starts in the middle of a block, well inside a stretch without reports.
constexpr int numSyncedSlots = 5;
const int slotModes[numSyncedSlots] = { 1, 2, 1, 2, 1 };
const int slotLengths[numSyncedSlots] = { 4, 3, 4, 5, 4 };
constexpr juce::int64 lateStart = 50003;
constexpr int maxBlock = 8192;

std::vector<Hit> renderHits (const std::vector<Stretch>& script, Reports reports, juce::int64 total,
                             const std::function<int (juce::int64)>& nextBlock)
{
    TestSupport::Processor p;
    for (int s = 0; s < ZQ_NUM_SLOTS; ++s)
        setSlotParam (p, s, ZQSlotParamHumanize, 0.0f);   // the generator is shared: no randomness
    setParam (p, ZQParamRoomLevel, 0.0f);
    for (int s = 0; s < numSyncedSlots; ++s)
    {
        auto& seq = p.synth.slotSequencers[(size_t) s];
        seq.syncMode = slotModes[s];
        seq.length = slotLengths[s];
    }
    prepare (p, rate, maxBlock);

    HitLog log;
    p.synth.setHitListener (&log);
    ScriptedPlayHead head (script, reports);
    p.setPlayHead (&head);

    juce::AudioBuffer<float> block (2, maxBlock);
    juce::MidiBuffer midi;

    // Ardour runs a cycle with the transport stopped before it rolls; no slot plays yet.
    juce::int64 before = 0;
    if (reports == Reports::ardour)
    {
        head.stopAhead (true);
        block.setSize (2, (int) std::clamp (nextBlock (0), 1, maxBlock), false, false, true);
        midi.clear();
        p.processBlock (block, midi);
        before = block.getNumSamples();
        head.stopAhead (false);
    }

    for (juce::int64 start = 0; start < total;)
    {
        // Blocks end where the transport changes, as a host's do.
        auto n = (juce::int64) std::clamp (nextBlock (start), 1, maxBlock);
        n = std::min ({ n, total - start, head.nextChangeAfter (start) - start });

        midi.clear();
        if (start == 0)
            for (int s = 0; s < numSyncedSlots - 1; ++s)
                midi.addEvent (juce::MidiMessage::noteOn (1, 60 + s, (juce::uint8) 100), (int) ((s * 7) % n));
        if (lateStart >= start && lateStart < start + n)
            midi.addEvent (juce::MidiMessage::noteOn (1, 60 + numSyncedSlots - 1, (juce::uint8) 100), (int) (lateStart - start));

        block.setSize (2, (int) n, false, false, true);
        head.moveTo (start);
        p.processBlock (block, midi);
        start += n;
    }

    p.synth.setHitListener (nullptr);
    p.setPlayHead (nullptr);

    std::vector<Hit> hits;
    for (auto [info, hit] : log.hits)
    {
        hit.sample -= before;
        hit.variation = variationIndex (p, info);
        hits.push_back (hit);
    }
    std::sort (hits.begin(), hits.end());
    return hits;
}

struct BlockPlan
{
    const char* what;
    std::function<std::function<int (juce::int64)>()> make;
};

std::vector<BlockPlan> blockPlans()
{
    auto fixed = [] (int size) { return [size] { return std::function<int (juce::int64)> ([size] (juce::int64) { return size; }); }; };
    return {
        { "blocks of 64", fixed (64) },
        { "blocks of 1024", fixed (1024) },
        { "blocks of 8192", fixed (8192) },
        { "random blocks", []
          {
              auto rng = std::make_shared<std::mt19937> (2112);
              return std::function<int (juce::int64)> ([rng] (juce::int64)
                                                       { return 1 + (int) ((*rng)() % (unsigned) maxBlock); });
          } },
    };
}

// Every hit of the sparse host at the sample of the host that reports every block, with the same
// variation, whatever the blocks; the run must really have played the patterns (many cycles of
// every synced slot).
void expectSameHitsAsAFullReport (const std::vector<Stretch>& script, juce::int64 total,
                                  std::initializer_list<Reports> kinds = { Reports::sparse, Reports::sparseWithoutBeat },
                                  const std::vector<BlockPlan>& plans = blockPlans())
{
    for (const auto& plan : plans)
    {
        SCOPED_TRACE (plan.what);
        const auto reference = renderHits (script, Reports::everyBlock, total, plan.make());

        for (int s = 0; s < numSyncedSlots; ++s)
            ASSERT_GE (std::count_if (reference.begin(), reference.end(), [s] (const Hit& h) { return h.slot == s; }), 4)
                << "slot " << s << " plays";
        ASSERT_TRUE (std::any_of (reference.begin(), reference.end(), [] (const Hit& h) { return h.variation > 0; }))
            << "the hits play recorded variations, and not only the first";

        for (auto reports : kinds)
        {
            SCOPED_TRACE (reports == Reports::sparse              ? "sparse reports"
                          : reports == Reports::sparseWithoutBeat ? "sparse reports without beat position"
                                                                  : "Ardour's reports");
            const auto hits = renderHits (script, reports, total, plan.make());
            ASSERT_EQ (hits.size(), reference.size());

            int reported = 0;
            for (size_t i = 0; i < hits.size() && reported < 5; ++i)
            {
                if (! (hits[i] == reference[i]))
                {
                    ++reported;
                    ADD_FAILURE() << "hit " << i << ": slot " << hits[i].slot << " at " << hits[i].sample << " variation "
                                  << hits[i].variation << ", a full report has slot " << reference[i].slot << " at "
                                  << reference[i].sample << " variation " << reference[i].variation;
                }
            }
        }
    }
}

// A stretch that follows on from the previous one at render sample `at` (same transport, maybe a
// new tempo), as a host computes it.
Stretch followOn (const Stretch& g, juce::int64 at, double bpm)
{
    return { at, g.time + (at - g.at), g.ppq + (double) (at - g.at) * g.bpm / 60.0 / rate, bpm };
}

// A stretch relocated to host sample `time` at a constant tempo since the origin.
Stretch relocated (juce::int64 at, juce::int64 time, double bpm)
{
    return { at, time, (double) time * bpm / 60.0 / rate, bpm };
}
} // namespace

TEST (HostTransportRender, SparseReportsPlayEveryEventAtTheSampleOfAFullReport)
{
    // Starts 3.37 s into the timeline (the slots start mid-pattern), steady at 120 bpm.
    const std::vector<Stretch> script { relocated (0, 161760, 120.0) };
    expectSameHitsAsAFullReport (script, 4 * 48000);
}

TEST (HostTransportRender, SparseReportsFollowTempoChanges)
{
    // 120 bpm, 90 from 1.37 s, 150 from 2.73 s: on boundaries of every block plan's fixed sizes.
    std::vector<Stretch> script { relocated (0, 24000, 120.0) };
    script.push_back (followOn (script.back(), 65536, 90.0));
    script.push_back (followOn (script.back(), 131072, 150.0));
    expectSameHitsAsAFullReport (script, 9 * 48000 / 2);
}

TEST (HostTransportRender, ArdoursReportsInABouncePlayAsAFullReport)
{
    // A bounce from the session start: one cycle stopped 272 samples on, then rolling from sample 0
    // with a report in every block and no beat position; 90 bpm from 1.37 s. Every hit at the
    // sample and with the variation of a host that reports beats.
    std::vector<Stretch> script { relocated (0, 0, 120.0) };
    script.push_back (followOn (script.back(), 65536, 90.0));
    auto plans = blockPlans();
    plans.erase (plans.begin()); // blocks of 64: a stopped cycle 272 samples on is no longer nearby
    plans.erase (plans.begin() + 1);
    expectSameHitsAsAFullReport (script, 4 * 48000, { Reports::ardour }, plans);
}

TEST (HostTransportRender, ARelocationBetweenReportsRestartsAsAJump)
{
    // A loop back by 0.83 s and a jump forward: both are fresh reports of a position the carried
    // one does not expect, and the synced slots restart from them as under a full report.
    std::vector<Stretch> script { relocated (0, 0, 120.0) };
    script.push_back (relocated (65536, 65536 - 40000, 120.0));
    script.push_back (relocated (131072, 1000000, 120.0));
    expectSameHitsAsAFullReport (script, 4 * 48000);

    // And the jumps really changed what plays: without them the hits differ.
    const auto steady = renderHits ({ relocated (0, 0, 120.0) }, Reports::sparse, 4 * 48000,
                                    [] (juce::int64) { return 1024; });
    const auto jumped = renderHits (script, Reports::sparse, 4 * 48000, [] (juce::int64) { return 1024; });
    EXPECT_NE (steady, jumped);
}

TEST (HostTransportRender, HostTimesNearTheEndsOfTheRangeRenderWithoutOverflow)
{
    // A host reporting a sample time at either end of the range, without beats, every block or once:
    // the slots play (free running where the time is no time) and the output stays finite.
    struct FixedTime final : juce::AudioPlayHead
    {
        juce::int64 time = 0;
        bool everyBlock = true, reported = false;

        juce::Optional<PositionInfo> getPosition() const override
        {
            if (! everyBlock && reported)
                return {};
            PositionInfo info;
            info.setTimeInSamples (time);
            info.setBpm (120.0);
            info.setIsPlaying (true);
            return info;
        }
    };

    constexpr auto most = std::numeric_limits<juce::int64>::max();
    constexpr auto least = std::numeric_limits<juce::int64>::min();
    constexpr auto edge = HostTransport::usableTime;

    for (const auto time : { most - 100, least, edge - 1, -edge + 1 })
    {
        for (bool everyBlock : { true, false })
        {
            SCOPED_TRACE (testing::Message() << "time " << time << (everyBlock ? ", every block" : ", once"));
            TestSupport::Processor p;
            prepare (p, rate, 1024);
            FixedTime head;
            head.time = time;
            head.everyBlock = everyBlock;
            p.setPlayHead (&head);

            juce::AudioBuffer<float> block (2, 1024);
            juce::MidiBuffer midi;
            bool finite = true;
            for (int n = 0; n < 48; ++n)
            {
                midi.clear();
                if (n == 0)
                    midi.addEvent (juce::MidiMessage::noteOn (1, 64, (juce::uint8) 100), 0);
                block.clear();
                p.processBlock (block, midi);
                head.reported = true;
                finite = finite && allFinite (block);
            }
            p.setPlayHead (nullptr);
            EXPECT_TRUE (finite);
        }
    }
}
