// Deterministic mutation loop over the saved-pattern reader. Every mutated
// block must be either refused whole (sequencer unchanged) or accepted into a
// pattern that saves, reads back identically and plays without undefined
// behaviour (run under AddressSanitizer and UBSan in CI).
#include "engine/ZQSequencer.h"

#include <gtest/gtest.h>

#include <cstring>
#include <iterator>
#include <memory>
#include <limits>
#include <random>
#include <vector>

namespace
{
using Bytes = std::vector<unsigned char>;

// Copies the block's bytes into a vector, so that saved states can be compared with == and used as
// mutation input.
Bytes toBytes (const juce::MemoryBlock& b)
{
    const auto* p = static_cast<const unsigned char*> (b.getData());
    return { p, p + b.getSize() };
}

// Builds three valid saved states with the real writer: a default sequencer, a 4-beat pattern with
// four events per beat, and a 16-beat pattern with 97 varied events and non-default modes.
// Mutations therefore start from well-formed input.
std::vector<Bytes> seeds()
{
    std::vector<Bytes> out;
    auto add = [&] (auto setup) {
        ZQSequencer s;
        setup (s);
        out.push_back (toBytes (s.getState()));
    };

    add ([] (ZQSequencer&) {});
    add ([] (ZQSequencer& s) {
        s.length = 4;
        for (int b = 0; b < 4; ++b)
            for (float t : { 0.0f, 0.25f, 0.5f, 0.75f })
            {
                ZQSequencer::EventData d;
                d.note = 1;
                d.velocity = 5.0f;
                d.gain = 0.75f;
                s.insertEvent (b, d, t);
            }
    });
    add ([] (ZQSequencer& s) {
        s.length = 16;
        s.shuffleMode = 0;
        s.syncMode = 2;
        s.viewState.instrument = 7;
        for (int k = 0; k < 97; ++k)
        {
            ZQSequencer::EventData d;
            d.note = 8;
            d.velocity = 7.0f + (float) k;
            d.pitch = 0.14f + 0.0175f * (float) k;
            d.duration = 0.2f + 0.08f * (float) k;
            d.gain = (float) (k % 3) / 2.0f;
            d.sampleOffset = k * 31;
            // Events spread over all 16 beats at sevenths of a beat. For example, k = 10 lands on
            // beat 10 at 3/7.
            s.insertEvent (k % 16, d, (float) (k % 7) / 7.0f);
        }
    });
    return out;
}

// Values at and around small powers of two, plus the int32 extremes, written over aligned slots to
// hit counts, sizes and indices at their edges.
constexpr std::int32_t interestingInts[] = { 0, 1, -1, 2, 3, 4, 7, 8, 15, 16, 17, 127, 128, 255, 256,
                                            std::numeric_limits<std::int32_t>::max(),
                                            std::numeric_limits<std::int32_t>::min() };

// Signed zeros, one and the float just below it, huge values, a denormal, NaN, both infinities and
// the largest finite float.
const float interestingFloats[] = { 0.0f, -0.0f, 1.0f, -1.0f, 0.99999994f, 1.0e30f, -1.0e30f, 1.0e-40f,
                                    std::numeric_limits<float>::quiet_NaN(),
                                    std::numeric_limits<float>::infinity(),
                                    -std::numeric_limits<float>::infinity(),
                                    std::numeric_limits<float>::max() };

void mutate (Bytes& b, std::mt19937& rng)
{
    // Between one and four mutations are applied in each call, so an input can combine several
    // kinds of damage.
    const int rounds = 1 + (int) (rng() % 4);
    for (int r = 0; r < rounds; ++r)
    {
        switch (rng() % 7)
        {
            case 0:   // flip a bit
                if (! b.empty())
                    b[rng() % b.size()] ^= (unsigned char) (1u << (rng() % 8));
                break;
            case 1:   // an interesting int at a 4-byte slot
                if (b.size() >= 4)
                {
                    // Only offsets aligned to 4 are chosen. For example, a 10-byte input gives 10
                    // / 4 = 2 slots, at offsets 0 or 4.
                    const size_t at = (rng() % (b.size() / 4)) * 4;
                    const auto v = interestingInts[rng() % std::size (interestingInts)];
                    std::memcpy (b.data() + at, &v, 4);
                }
                break;
            case 2:   // an interesting float at a 4-byte slot
                if (b.size() >= 4)
                {
                    const size_t at = (rng() % (b.size() / 4)) * 4;
                    const auto v = interestingFloats[rng() % std::size (interestingFloats)];
                    std::memcpy (b.data() + at, &v, 4);
                }
                break;
            case 3:   // truncate
                // Cuts to any length from 0 up to the current size, which includes keeping the
                // whole input.
                b.resize (b.empty() ? 0 : rng() % (b.size() + 1));
                break;
            case 4:   // append random bytes
            {
                const size_t n = rng() % 70;
                for (size_t i = 0; i < n; ++i)
                    b.push_back ((unsigned char) rng());
                break;
            }
            case 5:   // duplicate a record-sized chunk
                if (b.size() >= 92)
                {
                    // Picks a 32-byte chunk starting at 60 plus a multiple of 32 and appends a
                    // copy. With 92 bytes, (92 - 60) / 32 = 1, so only offset 60 is possible. The
                    // chunk always ends within the input.
                    const size_t at = 60 + (rng() % ((b.size() - 60) / 32)) * 32;
                    Bytes chunk (b.begin() + (long) at, b.begin() + (long) at + 32);
                    b.insert (b.end(), chunk.begin(), chunk.end());
                }
                break;
            default:  // random byte
                if (! b.empty())
                    b[rng() % b.size()] = (unsigned char) rng();
                break;
        }
    }
}
} // namespace

TEST (ZQSequencerFuzzTest, StateReaderRefusesWholeOrRoundTrips)
{
    const auto corpus = seeds();
    // A fixed seed makes every run mutate the same way, so a failing iteration number can be
    // reproduced.
    std::mt19937 rng (20240611);

    ZQSequencer seq;
    // The sequencer starts from a non-trivial pattern. An accepted input replaces it and becomes
    // the state that later refusals must leave intact.
    ASSERT_TRUE (seq.setState (corpus[1].data(), corpus[1].size()));

    int accepted = 0, refused = 0;

    for (int iteration = 0; iteration < 20000; ++iteration)
    {
        Bytes input = corpus[rng() % corpus.size()];
        mutate (input, rng);

        // An exactly sized heap copy, so that any read past the end is caught.
        std::unique_ptr<unsigned char[]> exact (new unsigned char[input.size()]);
        // An empty input still gets a zero-length allocation; the copy is skipped because there is
        // nothing to copy.
        if (! input.empty())
            std::memcpy (exact.get(), input.data(), input.size());

        // The standalone validator must agree with setState on every input, so it is evaluated
        // before any state changes.
        const bool valid = ZQSequencer::validateState (exact.get(), input.size());
        const Bytes before = toBytes (seq.getState());
        const int eventsBefore = seq.getNumEvents();

        const bool applied = seq.setState (exact.get(), input.size());
        ASSERT_EQ (applied, valid) << "iteration " << iteration;

        if (! applied)
        {
            ++refused;
            // A refusal must leave both the saved bytes and the event count exactly as they were.
            ASSERT_EQ (toBytes (seq.getState()), before) << "iteration " << iteration;
            ASSERT_EQ (seq.getNumEvents(), eventsBefore) << "iteration " << iteration;
            continue;
        }

        ++accepted;
        const Bytes written = toBytes (seq.getState());
        // The sequencer's own output must validate and survive a second read-and-write in a fresh
        // sequencer byte for byte.
        ASSERT_TRUE (ZQSequencer::validateState (written.data(), written.size())) << "iteration " << iteration;

        ZQSequencer other;
        ASSERT_TRUE (other.setState (written.data(), written.size()));
        ASSERT_EQ (toBytes (other.getState()), written) << "iteration " << iteration;

        // Play what was accepted, with humanize on, across the wrap.
        seq.samplesPerBeat = 22050.0;
        seq.slotHumanize = 1.0f;
        seq.slotShuffle = 1.0f;
        seq.resetWindowContinuity();
        // The window runs half a beat past the pattern's length; for a length of 4 it spans 0 to
        // 4.5, so event collection wraps. The continuity reset comes first, before any fill.
        const int n = seq.fillEventBuffer (0.0, (double) seq.getLength() + 0.5);
        ASSERT_LE (n, ZQSequencer::eventBufferSize);
        for (int i = 0; i < n; ++i)
        {
            // Humanize must keep velocity within 1 to 127 and pitch within 0.1 to 1.9999, whatever
            // values the accepted pattern holds.
            const auto h = seq.humanize (seq.eventBuffer[i], 0.5f, 0.5f);
            ASSERT_GE (h.velocity, 1);
            ASSERT_LE (h.velocity, 127);
            ASSERT_GE (h.pitch, 0.1f);
            ASSERT_LE (h.pitch, 1.9999f);
        }
        (void) seq.countEventsBefore (0.5);
    }

    // The loop must have exercised both outcomes substantially.
    EXPECT_GT (accepted, 1000);
    EXPECT_GT (refused, 1000);
}
