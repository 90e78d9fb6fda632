// The slot sampler: variation choice, voice allocation and stealing, and the playback of packed
// samples (interpolation, envelope around the onset, offsets, pan, send, end of a hit).
#include "InstrumentArchiveFixtures.h"

#include "InstrumentRegistry.h"
#include "ZQArchiveWriter.h"
#include "ZQSampler.h"
#include "ZQUnarchiver.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <set>

using namespace archive_fixtures;

namespace
{
// One archive with named samples registered on note 1 for given velocity ranges.
struct Fixture
{
    ZQUnarchiver archive;
    InstrumentRegistry registry;
    ZQSampler sampler { &registry };
    std::vector<std::vector<int32_t>> values; // per added sample, as written

    struct SampleDef
    {
        std::string name;
        std::vector<int32_t> values;
        int channels = 1;
        uint32_t onset = 0;
        int low = 1, high = 127;
        int note = 1;
        int blockSize = 64;
    };

    explicit Fixture (const std::vector<SampleDef>& defs)
    {
        ZQArchiveWriter::ArchiveBuilder builder;
        for (const auto& s : defs)
        {
            const auto frames = (uint32_t) (s.values.size() / (size_t) s.channels);
            builder.add (s.name + ".qpk", ZQArchiveWriter::encodePackedSample (s.values.data(), frames, s.channels, s.blockSize, 16));
            builder.add (s.name + ".qpm", ZQArchiveWriter::makeMetadataEntry (s.onset, frames));
            values.push_back (s.values);
        }
        EXPECT_TRUE (loadBytes (archive, builder.build()));
        for (const auto& s : defs)
            EXPECT_EQ (registry.addSample (s.name + ".qpk", s.name + ".qpm", s.note, s.low, s.high, archive),
                       ZQUnarchiver::SampleCheck::ok);
    }

    const ZQSample* sample (int note, int velocity, int index) const { return registry.getSamples (note, velocity)[index]; }
};

std::vector<int32_t> ramp (int frames, int channels = 1)
{
    std::vector<int32_t> v;
    for (int f = 0; f < frames; ++f)
        for (int c = 0; c < channels; ++c)
            v.push_back ((f * 37 % 2000 - 1000) * (c == 0 ? 1 : -3));
    return v;
}

Fixture::SampleDef sampleDef (const std::string& name, std::vector<int32_t> values, uint32_t onset = 0, int channels = 1)
{
    Fixture::SampleDef s;
    s.name = name;
    s.values = std::move (values);
    s.onset = onset;
    s.channels = channels;
    return s;
}

// A value added into a cleared buffer. The decoded frames are exact; the envelope's division and
// power are computed by faster means that agree within a few parts per million.
// Near the end of a sample the envelope's base is a small difference, so the tolerance there is taken
// relative to the frame value (`scale`) rather than to the enveloped result.
::testing::AssertionResult sameMix (float actual, float expected, float scale = 0.0f)
{
    if (std::abs (actual - expected) <= 4.0e-6f * std::max (std::abs (expected), std::abs (scale)) + 1.0e-12f)
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << actual << " instead of " << expected;
}

// The envelope as the playback defines it, written out independently.
float expectedEnvelope (double position, uint32_t onset, int frames, float exponent)
{
    const auto x = (float) (position - onset);
    const float base = x < 0.0f ? (float) position / (float) onset : 1.0f - x / (float) (frames - (int) onset);
    return exponent == 1.0f ? base : std::pow (base, exponent);
}

float value (const Fixture& f, int sampleIndex, int frame, int channel = 0, int channels = 1)
{
    return toValue (f.values[(size_t) sampleIndex][(size_t) (frame * channels + channel)], 16);
}

// Indices chosen by n hits of (note, velocity), as positions in that cell's list.
std::vector<int> picks (ZQSampler& sampler, const InstrumentRegistry& registry, int note, int velocity, int n)
{
    std::vector<int> out;
    for (int i = 0; i < n; ++i)
    {
        const auto* s = sampler.chooseVariation (note, velocity);
        const auto* list = registry.getSamples (note, velocity);
        int index = -1;
        for (int j = 0; j < registry.getCount (note, velocity); ++j)
            if (list[j] == s)
                index = j;
        out.push_back (index);
    }
    return out;
}

std::set<const ZQSamplerVoice*> voicesInList (const ZQSampler& sampler, int& count)
{
    std::set<const ZQSamplerVoice*> seen;
    count = 0;
    for (auto* v = sampler.getFirstVoiceInUse(); v != nullptr && count <= 64; v = v->next)
    {
        seen.insert (v);
        ++count;
    }
    return seen;
}
} // namespace

//==============================================================================
// Variation choice

TEST (ZQSamplerChoice, ChoiceModesCycleOrRandom)
{
    std::vector<Fixture::SampleDef> defs;
    for (int j = 0; j < 34; ++j)
    {
        auto s = sampleDef ("V" + std::to_string (j), ramp (10));
        s.low = 100;
        s.high = 101;
        defs.push_back (s);
    }
    for (int j = 0; j < 3; ++j)
    {
        auto s = sampleDef ("W" + std::to_string (j), ramp (10));
        s.low = s.high = 50;
        defs.push_back (s);
    }
    {
        auto s = sampleDef ("One", ramp (10));
        s.low = s.high = 10;
        defs.push_back (s);
    }
    for (int j = 0; j < 2; ++j)
    {
        auto s = sampleDef ("Two" + std::to_string (j), ramp (10));
        s.low = s.high = 20;
        defs.push_back (s);
    }
    Fixture f (defs);
    auto& sampler = f.sampler;

    // Sequence: 0, 1, ..., 33, 0, 1 ...
    sampler.setChoiceMode (1, ZQSampler::choiceSequence);
    {
        auto p = picks (sampler, f.registry, 1, 100, 36);
        for (int i = 0; i < 36; ++i)
            EXPECT_EQ (p[(size_t) i], i % 34);
    }
    // ...one counter for all velocities of the note: alternating velocities advance it together.
    sampler.getNoteState (1).sequenceCounter = 0;
    EXPECT_EQ (picks (sampler, f.registry, 1, 100, 1)[0], 0);
    EXPECT_EQ (picks (sampler, f.registry, 1, 101, 1)[0], 1);
    EXPECT_EQ (picks (sampler, f.registry, 1, 100, 1)[0], 2);
    // ...and a counter at or above a velocity's count restarts at 0 there.
    EXPECT_EQ (picks (sampler, f.registry, 1, 50, 4), (std::vector<int> { 0, 1, 2, 0 }));

    // Cycle from the last pick of that velocity.
    sampler.setChoiceMode (1, ZQSampler::choiceCycleFromLast);
    EXPECT_EQ (picks (sampler, f.registry, 1, 50, 4), (std::vector<int> { 1, 2, 0, 1 }));
    EXPECT_EQ (picks (sampler, f.registry, 1, 100, 2), (std::vector<int> { 3, 4 })); // last pick was 2

    // Random: two variations alternate strictly; more never repeat the previous pick.
    for (int mode : { ZQSampler::choiceRandom, 7, -1 })
    {
        sampler.setChoiceMode (1, mode);
        auto two = picks (sampler, f.registry, 1, 20, 50);
        for (size_t i = 1; i < two.size(); ++i)
            EXPECT_NE (two[i], two[i - 1]);

        auto many = picks (sampler, f.registry, 1, 100, 500);
        std::set<int> distinct (many.begin(), many.end());
        EXPECT_GT (distinct.size(), 30u);
        for (size_t i = 1; i < many.size(); ++i)
            EXPECT_NE (many[i], many[i - 1]);
    }

    // One variation: every mode picks it every time.
    for (int mode : { 0, 1, 2 })
    {
        sampler.setChoiceMode (1, mode);
        EXPECT_EQ (picks (sampler, f.registry, 1, 10, 5), (std::vector<int> (5, 0))) << mode;
    }

    // Nothing registered, or outside the tables.
    EXPECT_EQ (sampler.chooseVariation (1, 30), nullptr);
    EXPECT_EQ (sampler.chooseVariation (2, 100), nullptr);
    for (auto [note, velocity] : { std::pair { -1, 100 }, { 128, 100 }, { 1, -1 }, { 1, 128 }, { 1000000, 5 } })
        EXPECT_EQ (sampler.chooseVariation (note, velocity), nullptr);
}

//==============================================================================
// Voices

TEST (ZQSamplerVoices, TheSixtyFifthHitStealsAndTheListHoldsEachVoiceOnce)
{
    Fixture f ({ sampleDef ("Long", ramp (20000)), sampleDef ("Other", ramp (20000)) });
    auto& sampler = f.sampler;
    const ZQSample* longSample = f.sample (1, 100, 0);
    const ZQSample* other = f.sample (1, 100, 1);

    for (int i = 0; i < 64; ++i)
        sampler.trig (1, 100, i, longSample);

    int count = 0;
    auto seen = voicesInList (sampler, count);
    EXPECT_EQ (count, 64);
    EXPECT_EQ (seen.size(), 64u);
    EXPECT_EQ (sampler.getNextVoiceIndex(), 0);

    // All 64 sound: the search probes 63 from index 0 and takes the next one, voice 63.
    sampler.trig (1, 100, 0, other);
    EXPECT_EQ (sampler.getVoice (63).sample, other);
    EXPECT_EQ (sampler.getVoice (62).sample, longSample);
    EXPECT_EQ (sampler.getNextVoiceIndex(), 0);
    seen = voicesInList (sampler, count);
    EXPECT_EQ (count, 64);
    EXPECT_EQ (seen.size(), 64u);
    EXPECT_EQ (sampler.getLastVoiceInUse(), &sampler.getVoice (63));

    // Repeated steals keep every voice in the list once.
    sampler.render (100); // lets the first voices start
    for (int i = 0; i < 5; ++i)
        sampler.trig (1, 100, 0, other);
    seen = voicesInList (sampler, count);
    EXPECT_EQ (count, 64);
    EXPECT_EQ (seen.size(), 64u);

    // Stopping empties everything and restarts the search.
    sampler.stopAllVoices();
    EXPECT_FALSE (sampler.hasVoicesInUse());
    EXPECT_EQ (sampler.getNextVoiceIndex(), 0);
    for (int i = 0; i < 64; ++i)
        EXPECT_FALSE (sampler.getVoice (i).active);

    // With a free voice, the search takes the first one from where it stands.
    sampler.trig (1, 100, 0, longSample);
    sampler.trig (1, 100, 0, longSample);
    EXPECT_TRUE (sampler.getVoice (0).active);
    EXPECT_TRUE (sampler.getVoice (1).active);
    EXPECT_EQ (sampler.getNextVoiceIndex(), 2);
}

TEST (ZQSamplerVoices, IgnoredTriggersTouchNothing)
{
    Fixture f ({ sampleDef ("A", ramp (100)) });
    auto& sampler = f.sampler;

    // Notes and velocities outside 0..127 are ignored.
    for (auto [note, velocity] : { std::pair { -1, 100 }, { 128, 100 }, { 1, -1 }, { 1, 128 }, { 1 << 30, 1 } })
        sampler.trig (note, velocity, 0, f.sample (1, 100, 0));
    EXPECT_FALSE (sampler.hasVoicesInUse());
    EXPECT_EQ (sampler.getNextVoiceIndex(), 0);

    // Nothing registered: the search moves on but no voice starts.
    sampler.trig (5, 100, 0);
    EXPECT_FALSE (sampler.hasVoicesInUse());
    EXPECT_EQ (sampler.getNextVoiceIndex(), 1);

    // midiIn: a note-on with velocity starts a hit; note-off and note-on with velocity 0 do nothing.
    sampler.midiIn (0x80, 1, 100, 0);
    sampler.midiIn (0x91, 1, 0, 0);
    sampler.midiIn (0xB0, 1, 100, 0);
    EXPECT_FALSE (sampler.hasVoicesInUse());
    sampler.midiIn (0x9F, 1, 100, 0);
    EXPECT_EQ (sampler.getNumVoicesInUse(), 1);
}

//==============================================================================
// Playback

TEST (ZQSamplerPlayback, AtUnitStepEachOutputIsTheFrameBeforeThePositionTimesTheEnvelope)
{
    const int frames = 300;
    for (uint32_t onset : { 0u, 40u, 150u })
        for (float exponent : { 1.0f, 0.2f, 3.0f })
        {
            Fixture f ({ sampleDef ("A", ramp (frames), onset) });
            auto& sampler = f.sampler;
            sampler.noteGain[1] = 1.0f;
            sampler.noteDuration[1] = exponent;
            sampler.trig (1, 100, 0, f.sample (1, 100, 0));

            sampler.render (frames);
            const auto* mix = sampler.getMixBuffer();

            // Positions 1 .. frames - 2 sound; the hit ends at frames - 2, so the last two frames never do.
            for (int n = 1; n <= frames - 2; ++n)
            {
                const float frame = value (f, 0, n - 1);
                const float expected = frame * expectedEnvelope (n, onset, frames, exponent);
                ASSERT_TRUE (sameMix (mix[n - 1].left, expected, frame))
                    << "output " << n << " onset " << onset << " exponent " << exponent;
                ASSERT_EQ (mix[n - 1].right, mix[n - 1].left); // mono: same on both sides
            }
            for (int i = frames - 2; i < frames; ++i)
                EXPECT_EQ (mix[i].left, 0.0f);
            EXPECT_FALSE (sampler.hasVoicesInUse());
        }
}

TEST (ZQSamplerPlayback, EnvelopeRisesToTheOnsetAndFallsToTheEnd)
{
    const int frames = 1000;
    std::vector<int32_t> constant ((size_t) frames, 16384);
    Fixture f ({ sampleDef ("A", constant, 500), sampleDef ("B", constant, 0) });
    auto& sampler = f.sampler;
    sampler.noteGain[1] = 1.0f;

    sampler.trig (1, 100, 0, f.sample (1, 100, 0));
    sampler.render (frames);
    const auto* mix = sampler.getMixBuffer();
    const float full = toValue (16384, 16);
    EXPECT_NEAR (mix[0].left, full * 1.0f / 500.0f, 1e-7f);
    EXPECT_NEAR (mix[249].left, full * 0.5f, 1e-6f);
    EXPECT_NEAR (mix[499].left, full, 1e-6f);        // position 500: the onset
    EXPECT_NEAR (mix[749].left, full * 0.5f, 1e-6f); // halfway down
    for (int i = 1; i < 499; ++i)
        ASSERT_GT (mix[i].left, mix[i - 1].left);
    for (int i = 500; i < 997; ++i)
        ASSERT_LT (mix[i].left, mix[i - 1].left);

    // Onset 0: full level at once, then falling.
    sampler.trig (1, 100, 0, f.sample (1, 100, 1));
    sampler.render (frames);
    EXPECT_NEAR (mix[0].left, full * (1.0f - 1.0f / frames), 1e-6f);
}

TEST (ZQSamplerPlayback, StepsBelowAndAboveOneBlendTheTwoNewestFrames)
{
    const int frames = 200;
    Fixture f ({ sampleDef ("A", ramp (frames), 0) });
    auto& sampler = f.sampler;
    sampler.noteGain[1] = 1.0f;

    // Step 0.5: half of frame 0 (the other ring slot is still empty), then frames blended halfway.
    sampler.notePitch[1] = 0.5f;
    sampler.trig (1, 100, 0, f.sample (1, 100, 0));
    sampler.render (20);
    const auto* mix = sampler.getMixBuffer();
    EXPECT_TRUE (sameMix (mix[0].left, (0.0f * 0.5f + value (f, 0, 0) * 0.5f) * expectedEnvelope (0.5, 0, frames, 1.0f)));
    EXPECT_TRUE (sameMix (mix[1].left, value (f, 0, 0) * expectedEnvelope (1.0, 0, frames, 1.0f)));
    EXPECT_TRUE (sameMix (mix[2].left, (value (f, 0, 0) * 0.5f + value (f, 0, 1) * 0.5f) * expectedEnvelope (1.5, 0, frames, 1.0f)));

    // Step 2 (pitch 1 at 22050 Hz): two frames decoded per output sample.
    sampler.stopAllVoices();
    sampler.notePitch[1] = 1.0f;
    sampler.setSampleRate (22050.0f);
    sampler.trig (1, 100, 0, f.sample (1, 100, 0));
    sampler.render (10);
    for (int n = 1; n <= 10; ++n)
        ASSERT_TRUE (sameMix (mix[n - 1].left, value (f, 0, 2 * n - 1) * expectedEnvelope (2 * n, 0, frames, 1.0f))) << n;
    EXPECT_EQ (sampler.getVoice (0).decoder.decodedFrames, 21);
}

TEST (ZQSamplerPlayback, OffsetsDelayOrSkipIntoTheSample)
{
    const int frames = 400;
    Fixture f ({ sampleDef ("A", ramp (frames), 50) });
    auto& sampler = f.sampler;
    sampler.noteGain[1] = 1.0f;
    const ZQSample* s = f.sample (1, 100, 0);
    const auto* mix = sampler.getMixBuffer();

    // 100 samples in the past: starts at once at frame 100.
    sampler.trig (1, 100, -100, s);
    sampler.render (10);
    for (int n = 1; n <= 10; ++n)
        ASSERT_TRUE (sameMix (mix[n - 1].left, value (f, 0, 99 + n) * expectedEnvelope (100 + n, 50, frames, 1.0f))) << n;

    // Further in the past than the sample is long (also the most negative offset): ends at once.
    for (int offset : { -frames, -frames - 1, -frames + 2, INT32_MIN })
    {
        sampler.stopAllVoices();
        sampler.trig (1, 100, offset, s);
        EXPECT_TRUE (sampler.hasVoicesInUse());
        sampler.render (10);
        EXPECT_FALSE (sampler.hasVoicesInUse()) << offset;
        for (int i = 0; i < 10; ++i)
            EXPECT_EQ (mix[i].left, 0.0f);
    }

    // A start delay keeps the voice in the list, silent, and carries over into the next render.
    sampler.stopAllVoices();
    sampler.trig (1, 100, 30, s);
    sampler.render (20);
    EXPECT_TRUE (sampler.hasVoicesInUse());
    for (int i = 0; i < 20; ++i)
        EXPECT_EQ (mix[i].left, 0.0f);
    sampler.render (20);
    for (int i = 0; i < 10; ++i)
        EXPECT_EQ (mix[i].left, 0.0f);
    EXPECT_TRUE (sameMix (mix[10].left, value (f, 0, 0) * expectedEnvelope (1.0, 50, frames, 1.0f)));
}

TEST (ZQSamplerPlayback, PanGainAndSendShapeTheMix)
{
    const int frames = 100;
    Fixture f ({ sampleDef ("Mono", ramp (frames), 10), sampleDef ("Stereo", ramp (frames, 2), 10, 2) });
    auto& sampler = f.sampler;
    sampler.noteGain[1] = 0.8f;
    sampler.noteReverbSend[0] = 0.25f;
    sampler.notePanGains[0] = { 1.0f, 0.5f };

    sampler.trig (1, 100, 0, f.sample (1, 100, 1)); // stereo
    // The send is latched at the trigger: a later change does not reach this hit.
    sampler.noteReverbSend[0] = 0.9f;
    sampler.render (50);
    const auto* mix = sampler.getMixBuffer();
    for (int n = 1; n <= 50; ++n)
    {
        const float env = expectedEnvelope (n, 10, frames, 1.0f);
        const float l = 1.0f * (value (f, 1, n - 1, 0, 2) * env) * 0.8f;
        const float r = 0.5f * (value (f, 1, n - 1, 1, 2) * env) * 0.8f;
        ASSERT_TRUE (sameMix (mix[n - 1].left, l)) << n;
        ASSERT_TRUE (sameMix (mix[n - 1].right, r)) << n;
        ASSERT_TRUE (sameMix (sampler.getSendLeft()[n - 1], 0.25f * l));
        ASSERT_TRUE (sameMix (sampler.getSendRight()[n - 1], 0.25f * r));
    }

    // Two voices add up in the order they were triggered; a render clears what it covers first.
    sampler.stopAllVoices();
    sampler.notePanGains[0] = { 1.0f, 1.0f };
    sampler.trig (1, 100, 0, f.sample (1, 100, 0));
    sampler.trig (1, 100, 0, f.sample (1, 100, 1));
    sampler.render (5);
    const float env = expectedEnvelope (1, 10, frames, 1.0f);
    const float mono = 1.0f * (value (f, 0, 0) * env) * 0.8f;
    const float stereoRight = 1.0f * (value (f, 1, 0, 1, 2) * env) * 0.8f;
    EXPECT_TRUE (sameMix (mix[0].right, 0.0f + mono + stereoRight));
}

TEST (ZQSamplerPlayback, RendersOfAnyLengthAddUpToTheSameMixBitForBit)
{
    // Blocks of 13 frames whose widths change from block to block (silent ones included), so that
    // render calls end inside blocks, on their edges and at every position of a four-frame group.
    const int frames = 1500;
    std::vector<int32_t> mono, stereo;
    for (int n = 0; n < frames; ++n)
    {
        const int loudness = (n / 13) % 4; // 0 = silent block
        mono.push_back ((n * 37 % 2000 - 1000) * loudness * 5);
        stereo.push_back ((n * 53 % 900 - 450) * loudness);
        stereo.push_back ((n * 11 % 5000 - 2500) * (3 - loudness));
    }
    auto m = sampleDef ("Mono", mono, 400);
    auto st = sampleDef ("Stereo", stereo, 200, 2);
    m.blockSize = st.blockSize = 13;
    Fixture f ({ m, st });

    // Hits of both samples at steps below, at and above one, with and without a shaped envelope,
    // starting at once, later or already running; they end inside the rendered stretch.
    struct Hit
    {
        int sample;
        float pitch, duration;
        int offset;
    };
    const Hit hits[] = { { 0, 1.0f, 1.0f, 0 }, { 1, 0.37f, 2.5f, 5 }, { 0, 1.7f, 0.6f, 70 },
                         { 1, 44100.0f / 48000.0f, 1.0f, -300 }, { 0, 44100.0f / 48000.0f, 3.0f, 1 } };
    const int length = 4700;

    auto renderInPieces = [&] (ZQSampler& sampler, const std::vector<int>& pieces)
    {
        sampler.setSampleRate (48000.0f);
        sampler.noteReverbSend[0] = 0.3f;
        sampler.notePanGains[0] = { 0.8f, 0.6f };
        for (const auto& h : hits)
        {
            sampler.notePitch[1] = h.pitch;
            sampler.noteDuration[1] = h.duration;
            sampler.noteGain[1] = 0.9f;
            sampler.trig (1, 100, h.offset, f.sample (1, 100, h.sample));
        }

        std::vector<float> out;
        for (int done = 0, k = 0; done < length; ++k)
        {
            const int n = std::min (pieces[(size_t) k % pieces.size()], length - done);
            sampler.render (n);
            for (int i = 0; i < n; ++i)
                for (float v : { sampler.getMixBuffer()[i].left, sampler.getMixBuffer()[i].right,
                                 sampler.getSendLeft()[i], sampler.getSendRight()[i] })
                    out.push_back (v);
            done += n;
        }
        EXPECT_FALSE (sampler.hasVoicesInUse());
        return out;
    };

    ZQSampler whole (&f.registry);
    const auto reference = renderInPieces (whole, { length });

    for (const auto& pieces : std::vector<std::vector<int>> { { 1 }, { 3 }, { 7 }, { 32 }, { 31, 33 }, { 64 },
                                                             { 100, 5, 250, 1, 17 } })
    {
        ZQSampler sampler (&f.registry);
        const auto out = renderInPieces (sampler, pieces);
        ASSERT_EQ (out.size(), reference.size());
        for (size_t i = 0; i < out.size(); ++i)
            ASSERT_TRUE (sameBits (out[i], reference[i])) << "value " << i << ", first piece " << pieces[0];
    }
}

TEST (ZQSamplerPlayback, ASilentBlockCostsOneBitPerFrameAndSoundsAsZero)
{
    std::vector<int32_t> v (192, 0);
    for (int i = 128; i < 192; ++i)
        v[(size_t) i] = 1000;
    auto s = sampleDef ("A", v);
    s.blockSize = 64;
    Fixture f ({ s });
    auto& sampler = f.sampler;
    sampler.noteGain[1] = 1.0f;
    sampler.trig (1, 100, 0, f.sample (1, 100, 0));
    sampler.render (100);
    for (int i = 0; i < 100; ++i)
        ASSERT_EQ (sampler.getMixBuffer()[i].left, 0.0f);
    // Widths 5 bits, then 64 frames of one sign bit each, twice (frames 0..127).
    EXPECT_EQ (sampler.getVoice (0).decoder.bitPosition, 5u + 64u + 5u + 37u);
}

TEST (ZQSamplerPlayback, OutOfRangeHitValuesCannotStallOrBlowUpTheRender)
{
    const int frames = 100;
    Fixture f ({ sampleDef ("A", ramp (frames), 10) });
    auto& sampler = f.sampler;
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();

    struct Case
    {
        float pitch, duration, gain;
    };
    for (const auto& c : { Case { 1e9f, 1.0f, 1.0f }, Case { nan, nan, nan }, Case { -1.0f, -5.0f, inf },
                           Case { 0.0f, 1e9f, 1.0f }, Case { 1.9999f, 8.0f, 1.0f } })
    {
        sampler.stopAllVoices();
        sampler.notePitch[1] = c.pitch;
        sampler.noteDuration[1] = c.duration;
        sampler.noteGain[1] = c.gain;
        sampler.trig (1, 100, 0, f.sample (1, 100, 0));
        sampler.render (ZQSampler::maxBlockSize + 100); // limited to the buffers
        for (int i = 0; i < ZQSampler::maxBlockSize; ++i)
        {
            ASSERT_TRUE (std::isfinite (sampler.getMixBuffer()[i].left));
            ASSERT_LE (std::abs (sampler.getMixBuffer()[i].left), 1.0f);
        }
    }
}

TEST (ZQSamplerPlayback, TheEnvelopePowerFollowsTheExactPowerClosely)
{
    float worst = 0.0f;
    for (float exponent : { 0.0f, 0.2f, 0.5f, 1.0f, 1.7f, 3.0f, 8.0f, 64.0f })
        for (int i = 0; i <= 4000; ++i)
        {
            // Bases from 1 down to 1e-8, spread evenly in log scale, and exact zero.
            const float base = i == 4000 ? 0.0f : std::pow (10.0f, -8.0f * (float) i / 4000.0f);
            const float exact = std::pow (base, exponent);
            const float approx = ZQSamplerVoice::power (base, exponent);
            ASSERT_TRUE (std::isfinite (approx));
            const float error = std::abs (approx - exact);
            // Within two parts per million, or far below anything audible (-180 dB).
            ASSERT_LE (error, 2.0e-6f * exact + 1.0e-9f) << base << " ^ " << exponent;
            if (exact > 1.0e-3f)
                worst = std::max (worst, error / exact);
        }
    EXPECT_EQ (ZQSamplerVoice::power (0.0f, 0.0f), 1.0f);
    EXPECT_EQ (ZQSamplerVoice::power (1.0f, 5.0f), 1.0f);
    EXPECT_LT (worst, 1.0e-6f); // where the envelope is above -60 dB
}
