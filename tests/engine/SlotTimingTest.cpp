// The slots' timing promise, checked as a property over many pattern cycles: every pattern event
// starts exactly one sampler hit, at its sample, whatever the host does: random block sizes,
// blocks split by MIDI and rendered in sub-blocks, the host stopped and playing, sync modes 0, 1
// and 2, tempo steps up and down, loop jumps and relocations.
//
// A model follows what each slot hears: a chain of segments, each a linear map from samples to
// pattern positions. A segment starts fresh at a note-on and at every real jump of a synced slot;
// it continues (same position, new rate) at a tempo change, a stop, or a jump by whole pattern
// lengths. An event at pattern position q of a segment is expected at s0 + floor((q - h0) / bps).
// Right after a tempo change the hits already scheduled in the look-ahead keep the old tempo, so
// there an event may sound anywhere between its old-tempo and its new-tempo sample.
#include "SlotSynthFixtures.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <random>
#include <sstream>

using namespace slot_fixtures;

namespace
{
constexpr int maxBlock = 20000;
constexpr int quietTail = 150000;   // no host changes here, so the run ends in steady playback
constexpr int noiseSlot = 11;       // toggled only to split blocks; it has no events
constexpr long double edgeSlack = 0.02L;

const double tempi[] = { 120.0, 90.0, 150.0, 105.0, 135.0, 172.5, 97.5, 60.0, 180.0 };

struct Segment
{
    juce::int64 s0 = 0, s1 = 0;
    long double h0 = 0, bps = 0;
    bool fresh = true;
    long double previousBps = 0, zoneEnd = 0;
};

struct SlotModel
{
    int slot = 0, mode = 0, length = 4;
    std::vector<double> positions;
    int currentNote = 0;
    bool started = false;
    double alignment = 0.0;     // host position at the start (sync mode 1)
    std::vector<Segment> segments;

    long double positionAt (juce::int64 s) const
    {
        const auto& g = segments.back();
        return g.h0 + (long double) (s - g.s0) * g.bps;
    }

    double target (double ppq) const { return ShakerVoice::slotStartPosition (ppq, length, mode, alignment); }

    // Events within the selection tolerance below a fresh start would be taken as well; the
    // generator keeps fresh starts away from them.
    bool clearOfEvents (double start) const
    {
        for (double p : positions)
        {
            double d = std::fmod (start - p, (double) length);
            if (d < 0)
                d += length;
            if (d > 0.0 && d <= 0.0003)
                return false;
        }
        return true;
    }

    void close (juce::int64 at) { segments.back().s1 = at; }

    void freshAt (juce::int64 at, double h, double bps)
    {
        if (! segments.empty())
            close (at);
        segments.push_back ({ at, at, h, bps, true, bps, h });
    }

    void tempoAt (juce::int64 at, double bps, int lookAhead)
    {
        const auto h = positionAt (at);
        const auto old = segments.back().bps;
        close (at);
        const auto zoneBeats = (long double) (2 * lookAhead + 2 * maxBlock) * std::max (old, (long double) bps);
        segments.push_back ({ at, at, h, bps, false, old, h + zoneBeats });
    }
};

struct Range
{
    juce::int64 lo, hi;
};

std::map<int, std::vector<Range>> expectedHits (const SlotModel& m)
{
    std::map<int, std::vector<Range>> r;
    const auto n = (long double) m.length;

    for (const auto& g : m.segments)
    {
        const long double hEnd = g.h0 + (long double) (g.s1 - g.s0) * g.bps;

        for (size_t e = 0; e < m.positions.size(); ++e)
        {
            const auto p = (long double) m.positions[e];
            for (auto k = std::ceil ((g.h0 - p) / n); p + k * n < hEnd; k += 1)
            {
                const long double q = p + k * n;
                const long double x = (q - g.h0) / g.bps;
                const auto sNew = g.s0 + (juce::int64) std::floor (x);

                if (! g.fresh && q < g.zoneEnd)
                {
                    const auto sOld = g.s0 + (juce::int64) std::floor ((q - g.h0) / g.previousBps);
                    r[(int) e].push_back ({ std::min (sNew, sOld) - 1, std::max (sNew, sOld) + 1 });
                }
                else
                {
                    // Exact, unless the position lies within rounding distance of a sample edge:
                    // extraction places an event by its time plus its beat number in single
                    // precision, which is good to about a hundredth of a sample here.
                    r[(int) e].push_back ({ g.s0 + (juce::int64) std::floor (x - edgeSlack),
                                            g.s0 + (juce::int64) std::floor (x + edgeSlack) });
                }
            }
        }
    }

    return r;
}

struct Settings
{
    uint64_t seed = 1;
    double rate = 48000.0;
    juce::int64 totalSamples = 4'000'000;
    double pTempo = 0.02, pJump = 0.02, pStop = 0.01, pStart = 0.05, pStoppedTempo = 0.02;
    bool startPlaying = true;
    double pSplit = 0.3, pNoise = 0.3, pResume = 0.05, pReleaseResume = 0.03;
};

struct BlockRecorder : HitRecorder
{
    juce::int64 blockStart = 0, blockEnd = 0;
    int outside = 0;

    void slotHitStarted (const ShakerSynth::HitInfo& hit) noexcept override
    {
        if (hit.sample < blockStart || hit.sample >= blockEnd || hit.offset < 0)
            ++outside;
        HitRecorder::slotHitStarted (hit);
    }
};

void runProperty (const Settings& settings)
{
    SCOPED_TRACE ("seed " + std::to_string (settings.seed));
    std::mt19937_64 rng (settings.seed);
    auto uniform = [&rng] { return std::uniform_real_distribution<double> (0.0, 1.0) (rng); };
    auto below = [&rng] (int n) { return (int) (rng() % (uint64_t) n); };

    Rig rig (settings.rate);
    ASSERT_TRUE (rig.loaded);
    ASSERT_EQ (rig.registered, 1);
    BlockRecorder recorder;
    rig->setHitListener (&recorder);
    const int lookAhead = ShakerVoice::lookAheadSamples (settings.rate);

    // Slots 0, 1 and 2 in sync modes 0, 1 and 2 with lengths 4, 3 and 5; slot 3 in mode 2 with
    // length 4 as well, so that jumps by four beats are whole cycles for some slots only.
    std::vector<SlotModel> models (4);
    const int modes[] = { 0, 1, 2, 2 };
    const int lengths[] = { 4, 3, 5, 4 };
    for (int i = 0; i < 4; ++i)
    {
        auto& m = models[(size_t) i];
        m.slot = i;
        m.mode = modes[i];
        m.length = lengths[i];
        const int count = 12 + below (10);
        for (int e = 0; e < count; ++e)
        {
            const int beat = below (m.length);
            const auto t = (float) (uniform() * 0.999);
            m.positions.push_back ((double) beat + (double) t);
        }
        rig.setPattern (i, m.length, m.mode, m.positions);
        m.currentNote = 36 + i;
    }
    rig.setPattern (noiseSlot, 4, 2, {});
    int noiseNote = 35;
    bool noiseOn = false;

    double bpm = tempi[below (9)];
    double ppq = uniform() * 64.0 - 8.0;
    bool playing = settings.startPlaying;
    auto bpsOf = [&settings] (double tempo) { return tempo / 60.0 / settings.rate; };

    juce::int64 abs = 0;
    juce::int64 lastTempoChange = -10'000'000;
    juce::AudioBuffer<float> out (2, maxBlock);
    std::vector<float> sendL ((size_t) maxBlock), sendR ((size_t) maxBlock);
    juce::MidiBuffer midi;
    midi.ensureSize (4096);

    for (int blockIndex = 0; abs < settings.totalSamples; ++blockIndex)
    {
        // Mostly ordinary host sizes, sometimes one sample, sometimes more than a sampler chunk.
        int n;
        const double sizeRoll = uniform();
        if (sizeRoll < 0.05)
            n = 1;
        else if (sizeRoll < 0.10)
            n = 16384 + below (maxBlock - 16384);
        else if (sizeRoll < 0.5)
            n = 32 << below (7);
        else
            n = 1 + below (4096);
        n = (int) std::min<juce::int64> (n, settings.totalSamples - abs);

        const bool quiet = abs > settings.totalSamples - quietTail;
        const double roll = uniform();

        if (blockIndex > 0 && ! quiet)
        {
            if (playing)
            {
                if (roll < settings.pTempo && abs - lastTempoChange > 200000)
                {
                    double next = bpm;
                    while (next == bpm)
                        next = tempi[below (9)];
                    bpm = next;
                    lastTempoChange = abs;
                    for (auto& m : models)
                        if (m.started)
                            m.tempoAt (abs, bpsOf (bpm), lookAhead);
                }
                else if (roll < settings.pTempo + settings.pJump && abs - lastTempoChange > 100000)
                {
                    // (Not while hits of the last tempo change are still pending: which of them a
                    // jump cancels depends on where between old and new tempo they fell.)
                    // A loop back by whole beats (a whole cycle for some slots) or a relocation.
                    double next = uniform() < 0.5 ? ppq - 4.0 * (1 + below (3)) : ppq + (uniform() * 16.0 - 8.0);
                    for (int attempt = 0; attempt < 100; ++attempt)
                    {
                        bool ok = true;
                        for (const auto& m : models)
                        {
                            if (! m.started || m.mode == 0)
                                continue;
                            const auto h = (double) std::fmod (m.positionAt (abs), (long double) m.length);
                            double d = std::fmod (m.target (next) - h, (double) m.length);
                            if (d > 0.5 * m.length) d -= m.length;
                            if (d < -0.5 * m.length) d += m.length;
                            const bool aligned = std::abs (d) < 1.0e-9;
                            if ((! aligned && std::abs (d) < 3.0 / 64.0) || (! aligned && ! m.clearOfEvents (m.target (next))))
                                ok = false;
                        }
                        if (ok)
                            break;
                        next += 0.1234;
                    }

                    for (auto& m : models)
                    {
                        if (! m.started || m.mode == 0)
                            continue;
                        const auto h = (double) std::fmod (m.positionAt (abs), (long double) m.length);
                        double d = std::fmod (m.target (next) - h, (double) m.length);
                        if (d > 0.5 * m.length) d -= m.length;
                        if (d < -0.5 * m.length) d += m.length;
                        if (std::abs (d) >= 1.0e-9)
                            m.freshAt (abs, m.target (next), bpsOf (bpm));
                    }
                    ppq = next;
                }
                else if (roll < settings.pTempo + settings.pJump + settings.pStop)
                {
                    playing = false;   // every slot runs on freely at the tempo it has
                }
            }
            else
            {
                if (roll < settings.pStart && abs - lastTempoChange > 200000)
                {
                    // Playback starts where the host stopped, unless that is too close to where a
                    // synced slot's free clock happens to be; then elsewhere.
                    double next = ppq;
                    for (int attempt = 0; attempt < 100; ++attempt)
                    {
                        bool ok = true;
                        for (const auto& m : models)
                        {
                            if (! m.started || m.mode == 0)
                                continue;
                            const auto h = (double) std::fmod (m.positionAt (abs), (long double) m.length);
                            double d = std::fmod (m.target (next) - h, (double) m.length);
                            if (d > 0.5 * m.length) d -= m.length;
                            if (d < -0.5 * m.length) d += m.length;
                            if (std::abs (d) < 3.0 / 64.0 || ! m.clearOfEvents (m.target (next)))
                                ok = false;
                        }
                        if (ok)
                            break;
                        next += 0.5123;
                    }

                    ppq = next;
                    playing = true;
                    lastTempoChange = abs;
                    for (auto& m : models)
                    {
                        if (! m.started)
                            continue;
                        if (m.mode != 0)
                            m.freshAt (abs, m.target (ppq), bpsOf (bpm));
                        else if ((long double) bpsOf (bpm) != m.segments.back().bps)
                            m.tempoAt (abs, bpsOf (bpm), lookAhead);
                    }
                }
                else if (roll < settings.pStart + settings.pStoppedTempo)
                {
                    bpm = tempi[below (9)];   // heard only once playback starts
                }
            }
        }

        // MIDI of the block.
        midi.clear();
        if (blockIndex == 0)
        {
            for (auto& m : models)
            {
                int at = 0;
                for (int attempt = 0; attempt < 200; ++attempt)
                {
                    at = below (n);
                    const double q = playing ? ppq + at * bpsOf (bpm) : ppq;
                    m.alignment = q;
                    if (m.mode == 0 || m.clearOfEvents (m.target (q)))
                        break;
                }
                const double q = playing ? ppq + at * bpsOf (bpm) : ppq;
                m.alignment = q;
                midi.addEvent (Rig::noteOn (m.currentNote), at);
                m.started = true;
                m.freshAt (abs + at, m.mode == 0 ? 0.0 : m.target (q), bpsOf (bpm));
            }
        }
        else
        {
            if (uniform() < settings.pNoise)
            {
                for (int k = 0; k < 1 + below (3); ++k)
                {
                    const int at = below (n);
                    if (noiseOn)
                        midi.addEvent (Rig::noteOff (noiseNote), at);
                    else
                    {
                        noiseNote = noiseSlot + 12 * (1 + below (9));
                        midi.addEvent (Rig::noteOn (noiseNote), at);
                    }
                    noiseOn = ! noiseOn;
                }
            }

            for (auto& m : models)
            {
                if (uniform() < settings.pResume)
                {
                    // Another octave of the same slot: it resumes, never restarts.
                    m.currentNote = m.slot + 12 * (1 + below (9));
                    midi.addEvent (Rig::noteOn (m.currentNote), below (n));
                }
                else if (uniform() < settings.pReleaseResume)
                {
                    // Released and pressed again before the one-second fade-out ends.
                    const int off = below (n);
                    const int on = off + below (n - off);
                    midi.addEvent (Rig::noteOff (m.currentNote), off);
                    midi.addEvent (Rig::noteOn (m.currentNote), on);
                }
            }
        }

        for (int s = 0; s < ShakerSynth::numSlots; ++s)
            rig->setSlotParameters (s, 0.01f, 1.0f, 0.5f, 1.0f, 0.5f);

        out.clear();
        std::fill (sendL.begin(), sendL.end(), 0.0f);
        std::fill (sendR.begin(), sendR.end(), 0.0f);
        juce::AudioBuffer<float> view (out.getArrayOfWritePointers(), 2, n);

        recorder.blockStart = abs;
        recorder.blockEnd = abs + n;
        rig->setHostPosition (ppq, bpm, playing);

        // Sometimes the block is rendered in pieces, as a processor with a smaller internal block
        // would.
        int done = 0;
        if (n > 2 && uniform() < settings.pSplit)
        {
            const int cut1 = 1 + below (n - 1);
            const int cut2 = cut1 + below (n - cut1);
            for (int cut : { cut1, cut2 })
            {
                if (cut > done)
                {
                    rig->renderBlock (view, done, cut - done, midi, sendL.data(), sendR.data());
                    done = cut;
                }
            }
        }
        rig->renderBlock (view, done, n - done, midi, sendL.data(), sendR.data());
        ASSERT_EQ (rig->getBlockStartSample(), abs);

        if (playing)
            ppq += n * bpsOf (bpm);
        abs += n;
    }

    rig->setHitListener (nullptr);
    EXPECT_EQ (recorder.outside, 0) << "hits started outside the render call that holds their sample";

    for (auto& m : models)
    {
        SCOPED_TRACE ("slot " + std::to_string (m.slot) + " sync mode " + std::to_string (m.mode));
        m.close (abs);
        EXPECT_TRUE (rig->isSlotRunning (m.slot));

        const auto expected = expectedHits (m);
        std::map<int, std::vector<juce::int64>> actual;
        for (const auto& h : recorder.forSlot (m.slot))
            actual[Rig::eventOf (h)].push_back (h.sample);

        size_t total = 0;
        int reported = 0;
        for (size_t e = 0; e < m.positions.size(); ++e)
        {
            auto want = expected.count ((int) e) ? expected.at ((int) e) : std::vector<Range> {};
            auto got = actual.count ((int) e) ? actual.at ((int) e) : std::vector<juce::int64> {};
            std::sort (want.begin(), want.end(), [] (auto a, auto b) { return a.lo < b.lo; });
            std::sort (got.begin(), got.end());
            total += want.size();

            if (want.size() != got.size() && reported < 5)
            {
                ++reported;
                ADD_FAILURE() << "event " << e << " at " << m.positions[e] << ": expected " << want.size()
                              << " hits, got " << got.size();
            }

            for (size_t i = 0; i < std::min (want.size(), got.size()); ++i)
            {
                if ((got[i] < want[i].lo || got[i] > want[i].hi) && reported < 5)
                {
                    ++reported;
                    ADD_FAILURE() << "event " << e << " at " << m.positions[e] << ", occurrence " << i << ": sample "
                                  << got[i] << ", expected " << want[i].lo << " .. " << want[i].hi;
                }
            }
        }

        // Many cycles really were checked.
        EXPECT_GT (total, 300u);
        EXPECT_EQ (actual.count (-1), 0u);
    }

    EXPECT_TRUE (recorder.forSlot (noiseSlot).empty());
}
} // namespace

TEST (SlotTiming, EveryEventSoundsOnceAtItsSampleWhileTheHostPlays)
{
    for (uint64_t seed : { 1u, 2u, 3u })
    {
        Settings s;
        s.seed = seed;
        runProperty (s);
    }
}

TEST (SlotTiming, EveryEventSoundsOnceWithFrequentJumpsAndTempoSteps)
{
    for (uint64_t seed : { 11u, 12u })
    {
        Settings s;
        s.seed = seed;
        s.pTempo = 0.08;
        s.pJump = 0.15;
        s.pStop = 0.02;
        s.pSplit = 0.6;
        s.pNoise = 0.6;
        runProperty (s);
    }
}

TEST (SlotTiming, EveryEventSoundsOnceWhileTheHostStopsAndStarts)
{
    for (uint64_t seed : { 21u, 22u })
    {
        Settings s;
        s.seed = seed;
        s.startPlaying = seed % 2 == 0;
        s.pStop = 0.08;
        s.pStart = 0.08;
        s.pStoppedTempo = 0.1;
        runProperty (s);
    }
}

TEST (SlotTiming, EveryEventSoundsOnceAt44100)
{
    Settings s;
    s.seed = 31;
    s.rate = 44100.0;
    runProperty (s);
}
