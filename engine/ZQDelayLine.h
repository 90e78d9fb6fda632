#pragma once

// The reverb's four-lane delay lines: a plain fractional line, a damped
// feedback comb and a comb with a modulated output tap. Four lines, lane k
// being the k-th, share a length and a write position; each lane's samples lie
// in a plane of their own (lanes that always carry the same signal share one),
// so that a tap walks consecutive floats of one plane and every cache line it
// brings in is read whole.
//
// Buffers are sized outside the audio thread (the reverb's prepare); the
// per-sample operations never allocate. A line whose allocation failed has
// no buffer; its owner must not process it.

#include "Vexmar.h"

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <cstring>
#include <new>

namespace ZQDelayMemory
{
    /** Lets tests simulate an out-of-memory condition for every later allocation. */
    inline std::atomic<bool> failAllocationsForTesting { false };

    inline float* allocate (size_t floats) noexcept
    {
        if (floats == 0 || failAllocationsForTesting.load (std::memory_order_relaxed))
            return nullptr;

        return new (std::nothrow) float[floats];
    }

    inline void release (float* p) noexcept { delete[] p; }
}

//==============================================================================
class ZQDelayLine
{
public:
    // Each plane holds the line's `size` samples once, followed by copies of its first
    // guardLength samples (written along with them): a read that starts inside the line may run
    // on for guardLength samples without wrapping, so a stage can walk a tap through a chunk of
    // that many samples as a plain pointer.
    static constexpr uint32_t guardLength = 128;

    /** A line of `planes` planes (1, 2 or 4): with 4 every lane has its own; with 2 lanes 0 and 1
        share one, and lanes 2 and 3 the other; with 1 all four lanes carry one signal. A write
        stores lane 0 (and lane 2) of what it is given. */
    explicit ZQDelayLine (int planes = 4) noexcept : numPlanes (planes == 1 || planes == 2 ? planes : 4) {}
    ~ZQDelayLine() { ZQDelayMemory::release (buffer); }

    ZQDelayLine (const ZQDelayLine&) = delete;
    ZQDelayLine& operator= (const ZQDelayLine&) = delete;

    float* buffer = nullptr;        // numPlanes planes of `stride` floats
    uint32_t size = 0;
    uint32_t stride = 0;            // size + guardLength
    const int numPlanes;
    Vexmar::v4f sizeLanes;
    int32_t writeIndex = 0;
    Vexmar::v4i laneWhole {};       // whole samples of lane k's delay (0 .. size - 1)
    Vexmar::v4f previous;
    Vexmar::v4f delay;
    Vexmar::v4f gain;
    Vexmar::v4f frac;
    Vexmar::v4f oneMinusFrac;

    bool hasBuffer() const noexcept { return buffer != nullptr; }

    /** The plane that lane k is read from. */
    int planeOf (int lane) const noexcept { return ((lane & 3) * numPlanes) >> 2; }
    float* plane (int lane) const noexcept { return buffer + (size_t) planeOf (lane) * stride; }

    /** Entry i (the four lanes of one sample), 0 <= i < size. */
    Vexmar::v4f entry (uint32_t i) const noexcept
    {
        return { plane (0)[i], plane (1)[i], plane (2)[i], plane (3)[i] };
    }

    /** Where the sample written `whole` samples ago lies (0 <= whole <= size): the entry about
        to be overwritten for 0 and for size. */
    int32_t positionOf (int32_t whole) const noexcept
    {
        const int32_t p = writeIndex - whole;
        return p < 0 ? p + (int32_t) size : p;
    }

    /** Entry read next by lane k (writeIndex - trunc(delay), wrapped), as the
        line's own advancing read sees it. */
    int32_t readPosition (int lane) const noexcept { return positionOf (laneWhole.i[lane & 3]); }

    /** Gives the line n entries (cleared) and rewinds it. Keeps the existing
        buffer when its size is already n. Returns false when no buffer could be
        had; the line is then empty. */
    bool setSize (uint32_t n) noexcept
    {
        if (buffer != nullptr && size == n)
        {
            clearBuffer();
        }
        else
        {
            ZQDelayMemory::release (buffer);
            buffer = nullptr;
            size = n;
            stride = n + guardLength;
            sizeLanes = Vexmar::v4f ((float) n);
            delay = Vexmar::vmin (delay, Vexmar::v4f ((float) n - 1.0f));
            buffer = n > 0 && n < 0x04000000u ? ZQDelayMemory::allocate ((size_t) numPlanes * stride) : nullptr;

            if (buffer == nullptr)
            {
                size = stride = 0;
                sizeLanes = Vexmar::v4f();
                return false;
            }

            clearBuffer();
        }

        writeIndex = 0;
        applyDelay (delay);
        return true;
    }

    /** Sets the delay in samples per lane. Negative or NaN lanes become 0; a
        delay must stay below the line's length, which the owner guarantees by
        sizing the line for its longest delay (a longer one is held at size - 1). */
    void setDelay (Vexmar::v4f d) noexcept { applyDelay (d); }

    /** Zeroes the samples and rewinds the write position, keeping the delay. */
    void clearAndRewind() noexcept
    {
        if (buffer != nullptr)
            clearBuffer();

        writeIndex = 0;
        applyDelay (delay);
    }

    /** Entries of the line (samples of all its planes). */
    uint32_t numEntries() const noexcept { return buffer != nullptr ? size : 0; }

    /** Zeroes at most `count` entries from entry `from` on (and their copies behind the line) and
        returns how many it zeroed, so that an owner can clear a long line a share at a time. */
    uint32_t clearEntries (uint32_t from, uint32_t count) noexcept
    {
        const uint32_t end = numEntries();
        if (from >= end)
            return 0;

        const uint32_t n = std::min (count, end - from);
        for (int p = 0; p < numPlanes; ++p)
        {
            float* samples = buffer + (size_t) p * stride;
            std::fill (samples + from, samples + from + n, 0.0f);

            const uint32_t guardEnd = std::min (from + n, std::min (guardLength, size));
            if (from < guardEnd)
                std::fill (samples + size + from, samples + size + guardEnd, 0.0f);
        }
        return n;
    }

    /** Rewinds the write position, keeping the delay and the samples (after a clear made a share
        at a time). */
    void rewind() noexcept
    {
        writeIndex = 0;
        applyDelay (delay);
    }

    /** Lane k of the sample written whole[k] samples ago. */
    Vexmar::v4f gatherWhole (const Vexmar::v4i& whole) const noexcept
    {
        return { plane (0)[positionOf (whole.i[0])], plane (1)[positionOf (whole.i[1])],
                 plane (2)[positionOf (whole.i[2])], plane (3)[positionOf (whole.i[3])] };
    }

    /** Read at delay d (lane-wise) before the current sample is written. */
    Vexmar::v4f read (Vexmar::v4f d) const noexcept
    {
        using namespace Vexmar;
        d = vmax (d, v4f());
        const v4f t = vtrunc (d);
        const v4f f = d - t;
        const v4i p = toInt (t);
        return (v4f (1.0f) - f) * gatherWhole (p) + f * gatherWhole (plusOne (p));
    }

    /** The tap at the line's own delay; the read position moves on with the write. */
    Vexmar::v4f readAdvancing() noexcept
    {
        const Vexmar::v4f e = gatherWhole (laneWhole);
        const Vexmar::v4f tap = frac * previous + oneMinusFrac * e;
        previous = e;
        return tap;
    }

    void write (Vexmar::v4f x) noexcept
    {
        alignas (16) float lanes[4];
        x.store (lanes);
        const int32_t w = writeIndex;

        for (int p = 0; p < numPlanes; ++p)
        {
            float* samples = buffer + (size_t) p * stride;
            const float v = lanes[(4 / numPlanes) * p];
            samples[w] = v;
            if ((uint32_t) w < guardLength)
                samples[(int32_t) size + w] = v;
        }

        if (++writeIndex >= (int32_t) size)
            writeIndex = 0;
    }

    static Vexmar::v4i plusOne (const Vexmar::v4i& w) noexcept
    {
        return { { w.i[0] + 1, w.i[1] + 1, w.i[2] + 1, w.i[3] + 1 } };
    }

    /** A further read position on the line at a fixed delay. Gives the same
        value as read(delay) for every delay from one sample up, keeping the
        older of its two samples from the previous read. It must be set again
        whenever the line is rewound. */
    struct Tap
    {
        Vexmar::v4i whole {};       // whole samples of each lane's delay
        Vexmar::v4f previous;
        Vexmar::v4f frac;
        Vexmar::v4f oneMinusFrac;
        Vexmar::v4f wholeIsZero;    // mask of lanes whose delay is below one sample

        void set (const ZQDelayLine& line, Vexmar::v4f d) noexcept
        {
            using namespace Vexmar;
            d = vmax (d, v4f());
            if (line.size > 0)
                d = select (cmpLess (d, line.sizeLanes), d, line.sizeLanes - v4f (1.0f));

            const v4f t = vtrunc (d);
            frac = d - t;
            oneMinusFrac = v4f (1.0f) - frac;
            wholeIsZero = cmpEqual (t, v4f());
            whole = toInt (t);
            previous = line.buffer != nullptr ? line.gatherWhole (plusOne (whole)) : v4f();
        }

        /** The tap before the current sample is written. */
        Vexmar::v4f read (const ZQDelayLine& line) noexcept
        {
            const Vexmar::v4f e = line.gatherWhole (whole);
            const Vexmar::v4f value = oneMinusFrac * e + frac * previous;
            previous = e;
            return value;
        }

        /** As read(), but a lane delayed by less than one sample takes `input`
            (the sample about to be written) as its newest value instead of the
            oldest entry of the buffer. */
        Vexmar::v4f readWithInput (const ZQDelayLine& line, const Vexmar::v4f& input) noexcept
        {
            const Vexmar::v4f e = Vexmar::select (wholeIsZero, input, line.gatherWhole (whole));
            const Vexmar::v4f value = oneMinusFrac * e + frac * previous;
            previous = e;
            return value;
        }
    };

private:
    void clearBuffer() noexcept
    {
        std::fill (buffer, buffer + (size_t) numPlanes * stride, 0.0f);
    }

    void applyDelay (Vexmar::v4f d) noexcept
    {
        using namespace Vexmar;
        d = vmax (d, v4f());

        // A delay of size or more would read before the buffer.
        if (size > 0)
            d = select (cmpLess (d, sizeLanes), d, sizeLanes - v4f (1.0f));

        delay = d;
        const v4f t = vtrunc (d);
        frac = d - t;
        oneMinusFrac = v4f (1.0f) - frac;
        laneWhole = toInt (t);
        previous = buffer != nullptr ? gatherWhole (plusOne (laneWhole)) : v4f();
    }
};

//==============================================================================
/** Feedback comb whose loop runs through a one-pole low-pass. */
class ZQCombDelayLine : public ZQDelayLine
{
public:
    Vexmar::v4f decay;
    Vexmar::v4f state;
    Vexmar::v4f dampingA;
    Vexmar::v4f dampingB { 1.0f };
    Vexmar::v4f sampleRate;

    /** Feedback gain for a fall of 60 dB in `seconds` (per lane). */
    void setDecay (const Vexmar::v4f& seconds) noexcept
    {
        using namespace Vexmar;
        decay = seconds;
        const v4f x = (v4f (2.3025851f) * ((v4f (-3000.0f) * delay) / sampleRate)) / (v4f (1000.0f) * seconds);
        gain = vexp (x);
    }

    /** Damping coefficients for a one-pole low-pass at `hertz` (per lane). */
    static void computeDamping (const Vexmar::v4f& hertz, const Vexmar::v4f& rate,
                                Vexmar::v4f& a, Vexmar::v4f& b) noexcept
    {
        using namespace Vexmar;
        const v4f w = vabs ((v4f (2.0f * 3.1415927f) * hertz) / vtrunc (rate));
        const v4f c = v4f (2.0f) - vcos (w);
        a = vsqrt (c * c - v4f (1.0f)) - c;
        b = a + v4f (1.0f);
    }

};

//==============================================================================
/** Comb whose output tap is swept by a sine LFO per lane. */
class ZQModCombDelayLine : public ZQCombDelayLine
{
public:
    static constexpr int lfoTableLength = 65536;

    /** 0.5 + 0.5 sin(2 pi k / 65536), k = 0..65536 (the last entry repeats the
        first); identical in every lane, so stored once and shared. */
    const float* lfoTable;
    Vexmar::v4f lfoPhase;
    Vexmar::v4f lfoIncrement;
    Vexmar::v4f lfoTableSize { (float) lfoTableLength };
    Vexmar::v4f lfoFrac;
    Vexmar::v4f depth;
    Vexmar::v4f depthScale { 1.0f };
    bool modulationOn = true;

    ZQModCombDelayLine() noexcept : lfoTable (sharedLfoTable()) {}

    static const float* sharedLfoTable() noexcept
    {
        struct Table
        {
            float values[lfoTableLength + 1];

            Table() noexcept
            {
                for (int k = 0; k < lfoTableLength; k += 4)
                {
                    const Vexmar::v4f index ((float) k, (float) (k + 1), (float) (k + 2), (float) (k + 3));
                    const Vexmar::v4f s = Vexmar::vsin ((Vexmar::v4f (6.2831855f) * index) / Vexmar::v4f ((float) lfoTableLength));
                    const Vexmar::v4f v = Vexmar::v4f (0.5f) + Vexmar::v4f (0.5f) * s;
                    for (int lane = 0; lane < 4; ++lane)
                        values[k + lane] = v.get (lane);
                }
                values[0] = 0.5f;
                values[lfoTableLength] = values[0];
            }
        };

        static const Table table;
        return table.values;
    }

    /** The LFO's value (0..1 per lane), read between two table entries, and its phase moved on
        by one sample. The table repeats its first entry at the end, so the upper neighbour needs
        no wrap. */
    Vexmar::v4f nextLfo() noexcept
    {
        const Vexmar::v4f lambda = lfoValueAt (lfoTable, lfoPhase, lfoFrac);
        lfoPhase = lfoPhaseAfter (lfoPhase, lfoIncrement, lfoTableSize);
        return lambda;
    }

    /** The LFO's value at `phase`; `fraction` receives the phase's distance from the entry below. */
    static Vexmar::v4f lfoValueAt (const float* table, const Vexmar::v4f& phase, Vexmar::v4f& fraction) noexcept
    {
        using namespace Vexmar;

        v4f j = vtrunc (phase);
        j = select (cmpLess (v4f(), j), j, v4f());
        fraction = phase - j;
        const v4i ji = toInt (vmin (j, v4f ((float) (lfoTableLength - 1))));
        const v4f lo (table[ji.i[0]], table[ji.i[1]], table[ji.i[2]], table[ji.i[3]]);
        const v4f hi (table[ji.i[0] + 1], table[ji.i[1] + 1], table[ji.i[2] + 1], table[ji.i[3] + 1]);
        return hi * fraction + lo * (v4f (1.0f) - fraction);
    }

    /** The phase after `samples` steps of lfoPhaseAfter, to the bit. Within one binade below the
        table's end the phase and every sum are multiples of that binade's ulp, so each step adds
        the increment rounded to the ulp: a run of steps is one addition on the float's bits.
        Steps that leave a binade, wrap, or round a tie are taken one at a time as usual. */
    static float lfoPhaseAfterSteps (float phase, float increment, float tableSize, uint32_t samples) noexcept
    {
        uint32_t tableSizeBits;
        std::memcpy (&tableSizeBits, &tableSize, 4);

        while (samples > 0)
        {
            uint32_t bits;
            std::memcpy (&bits, &phase, 4);
            const uint32_t biasedExponent = bits >> 23;    // 0 for zero and subnormals, >= 256 when negative

            if (increment > 0.0f && biasedExponent >= 1 && biasedExponent < 255)
            {
                const uint32_t topBits = (biasedExponent + 1) << 23;
                const uint64_t scaleBits = (uint64_t) (1023 + 150 - (int) biasedExponent) << 52;
                double ulpsPerUnit;    // 2^(150 - exponent): one over the binade's ulp
                std::memcpy (&ulpsPerUnit, &scaleBits, 8);
                const double q = (double) increment * ulpsPerUnit;    // exact: a power-of-two scaling

                if (topBits <= tableSizeBits && q < 4294967296.0)
                {
                    uint64_t d = (uint64_t) q;
                    const double rest = q - (double) d;

                    if (rest != 0.5)
                    {
                        if (rest > 0.5)
                            ++d;

                        const uint64_t room = topBits - bits - 1;    // ulps that stay inside the binade
                        const uint64_t run = std::min ((uint64_t) samples, d > 0 ? room / d : (uint64_t) samples);

                        if (run > 0)
                        {
                            bits += (uint32_t) (run * d);
                            std::memcpy (&phase, &bits, 4);
                            samples -= (uint32_t) run;
                            continue;
                        }
                    }
                }
            }

            float next = phase + increment;
            next = next < tableSize ? next : next - tableSize;
            phase = next < 0.0f ? next + tableSize : next;
            --samples;
        }

        return phase;
    }

    /** Moves the LFO on by `samples` samples without reading it (exactly as that many nextLfo()). */
    void skipLfo (uint32_t samples) noexcept
    {
        if (samples == 0)
            return;

        alignas (16) float phase[4], increment[4], tableSize[4];
        lfoPhase.store (phase);
        lfoIncrement.store (increment);
        lfoTableSize.store (tableSize);

        // nextLfo() leaves the fraction of the phase it read last.
        for (int k = 0; k < 4; ++k)
            phase[k] = lfoPhaseAfterSteps (phase[k], increment[k], tableSize[k], samples - 1);

        Vexmar::v4f fraction;
        lfoValueAt (lfoTable, Vexmar::v4f::load (phase), fraction);
        lfoFrac = fraction;
        lfoPhase = lfoPhaseAfter (Vexmar::v4f::load (phase), lfoIncrement, lfoTableSize);
    }

    /** The phase one sample on, wrapped back into the table. */
    static Vexmar::v4f lfoPhaseAfter (const Vexmar::v4f& phase, const Vexmar::v4f& increment, const Vexmar::v4f& tableSize) noexcept
    {
        using namespace Vexmar;

        v4f next = phase + increment;
        next = select (cmpLess (next, tableSize), next, next - tableSize);
        return select (cmpLess (next, v4f()), next + tableSize, next);
    }
};
