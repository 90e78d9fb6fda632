#include "SoundDesign.h"

#include <algorithm>
#include <cmath>
#include <stdexcept>

namespace sounds
{
namespace
{
constexpr double pi = 3.14159265358979323846;

//==============================================================================
// Plumbing: a seeded generator, filters, resonant modes.

struct Random
{
    uint64_t state;

    explicit Random (uint64_t seed) : state (seed) {}

    uint64_t next()
    {
        uint64_t z = (state += 0x9E3779B97F4A7C15ull);
        z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
        z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
        return z ^ (z >> 31);
    }

    double uniform() { return (double) (next() >> 11) * (1.0 / 9007199254740992.0); }
    double range (double a, double b) { return a + (b - a) * uniform(); }
    double bipolar() { return 2.0 * uniform() - 1.0; }

    // Roughly normal with unit deviation, bounded to +-3.5.
    double gauss()
    {
        double s = 0.0;
        for (int i = 0; i < 4; ++i)
            s += uniform();
        return (s - 2.0) * 1.7320508075688772;
    }

    // A factor near 1 with the given relative spread.
    double jitter (double spread) { return std::max (0.2, 1.0 + spread * gauss()); }
};

uint64_t mix (uint64_t a, uint64_t b)
{
    Random r (a * 0x100000001B3ull ^ (b + 0x632BE59BD9B4E019ull));
    return r.next();
}

struct Biquad
{
    double b0 = 1, b1 = 0, b2 = 0, a1 = 0, a2 = 0;
    double z1 = 0, z2 = 0;

    double process (double x)
    {
        const double y = b0 * x + z1;
        z1 = b1 * x - a1 * y + z2;
        z2 = b2 * x - a2 * y;
        return y;
    }

    static double limit (double f) { return std::clamp (f, 10.0, 0.45 * sampleRate); }

    static Biquad make (double b0, double b1, double b2, double a0, double a1, double a2)
    {
        Biquad q;
        q.b0 = b0 / a0;
        q.b1 = b1 / a0;
        q.b2 = b2 / a0;
        q.a1 = a1 / a0;
        q.a2 = a2 / a0;
        return q;
    }

    // Unity gain at the centre.
    static Biquad bandpass (double f, double q)
    {
        const double w = 2.0 * pi * limit (f) / sampleRate, alpha = std::sin (w) / (2.0 * q);
        return make (alpha, 0.0, -alpha, 1.0 + alpha, -2.0 * std::cos (w), 1.0 - alpha);
    }

    static Biquad lowpass (double f, double q = 0.7071)
    {
        const double w = 2.0 * pi * limit (f) / sampleRate, alpha = std::sin (w) / (2.0 * q), c = std::cos (w);
        return make ((1.0 - c) / 2.0, 1.0 - c, (1.0 - c) / 2.0, 1.0 + alpha, -2.0 * c, 1.0 - alpha);
    }

    static Biquad highpass (double f, double q = 0.7071)
    {
        const double w = 2.0 * pi * limit (f) / sampleRate, alpha = std::sin (w) / (2.0 * q), c = std::cos (w);
        return make ((1.0 + c) / 2.0, -(1.0 + c), (1.0 + c) / 2.0, 1.0 + alpha, -2.0 * c, 1.0 - alpha);
    }
};

// A decaying sinusoidal mode: a unit impulse rings as r^n sin(w (n + 1)). Its decay is a time
// constant: the ring falls 60 dB in about seven of them.
struct Mode
{
    double c1 = 0, c2 = 0, scale = 0, gain = 1;
    double y1 = 0, y2 = 0;

    Mode (double freq, double decaySeconds, double g)
    {
        const double w = 2.0 * pi * std::min (freq, 0.45 * sampleRate) / sampleRate;
        const double r = std::exp (-1.0 / (std::max (decaySeconds, 1.0e-4) * sampleRate));
        c1 = 2.0 * r * std::cos (w);
        c2 = -r * r;
        scale = std::sin (w);
        gain = g;
    }

    double process (double x)
    {
        const double y = x + c1 * y1 + c2 * y2;
        y2 = y1;
        y1 = y;
        return y * scale * gain;
    }
};

//==============================================================================
// The motion of a shake: when the beads (seeds, jingles, pellets) collide, and how hard.

struct Motion
{
    double preRoll = 0.03;    // s of swish before the hit
    double swish = 0.3;       // energy reached at the end of the swish, relative to the hit
    double decay = 0.03;      // s, energy decay after the hit
    double settle = 0.08;     // s, the slower settling of the last beads
    double settleLevel = 0.08;
    double rate = 5000.0;     // collisions per second at full energy
    int burst = 10;           // collisions of the hit itself
    double burstSpread = 0.002; // s, mean delay of the burst's collisions after the onset
};

struct Collision
{
    int frame;
    double amplitude;
};

std::vector<Collision> collide (const Motion& m, int onset, int length, Random& rng)
{
    std::vector<Collision> out;

    for (int n = 0; n < length; ++n)
    {
        double energy;
        if (n < onset)
        {
            const double x = (double) n / (double) onset;
            energy = m.swish * x * std::sqrt (x);
        }
        else
        {
            const double u = (n - onset) / sampleRate;
            energy = std::exp (-u / m.decay) + m.settleLevel * std::exp (-u / m.settle);
        }

        const double p = std::min (0.5, m.rate * energy / sampleRate);
        if (rng.uniform() < p)
            out.push_back ({ n, std::sqrt (energy) * rng.range (0.3, 1.0) });
    }

    // The hit: the first collision falls exactly on the onset, the others pile up right after it.
    for (int i = 0; i < m.burst; ++i)
    {
        const double delay = i == 0 ? 0.0 : -std::log (1.0 - rng.uniform()) * m.burstSpread;
        const int frame = onset + (int) (delay * sampleRate);
        if (frame < length)
            out.push_back ({ frame, i == 0 ? 1.0 : rng.range (0.45, 1.0) });
    }

    std::stable_sort (out.begin(), out.end(), [] (const Collision& a, const Collision& b) { return a.frame < b.frame; });
    return out;
}

//==============================================================================
// Beads against a shell: each collision is a short burst of noise, coloured by the shell's resonances.

struct Band
{
    double freq, q, gain;
};

struct Shell
{
    double grainDecay = 0.0002; // s
    std::vector<Band> bands;
    double direct = 0.2;        // noise that reaches the ear without the shell's colour
    double highpass = 500.0;
};

std::vector<double> renderShell (const Shell& s, const std::vector<Collision>& collisions, int length, Random& rng)
{
    std::vector<double> out ((size_t) length, 0.0);
    std::vector<Biquad> filters;
    for (const auto& b : s.bands)
        filters.push_back (Biquad::bandpass (b.freq, b.q));
    auto hp1 = Biquad::highpass (s.highpass);
    auto hp2 = Biquad::highpass (s.highpass);

    const double grainFactor = std::exp (-1.0 / (s.grainDecay * sampleRate));
    double envelope = 0.0;
    size_t next = 0;

    for (int n = 0; n < length; ++n)
    {
        while (next < collisions.size() && collisions[next].frame == n)
            envelope += collisions[next++].amplitude;

        const double excitation = envelope * rng.bipolar() * 1.7320508075688772;
        envelope *= grainFactor;

        double y = s.direct * excitation;
        for (size_t b = 0; b < filters.size(); ++b)
            y += s.bands[b].gain * filters[b].process (excitation);

        out[(size_t) n] = hp2.process (hp1.process (y));
    }

    return out;
}

//==============================================================================
// Struck things that ring: groups of modes (one jingle, one bell, one pod), each collision striking
// one group; every group has its place in the stereo field.

struct Group
{
    std::vector<Mode> modes;
    double pan = 0.0; // -1 .. 1
};

// Adds the groups' ringing into left/right. `pulse` is the length in frames of the half-sine that
// strikes (1: a click).
void renderGroups (std::vector<Group> groups, const std::vector<Collision>& collisions, int pulse, int length,
                   Random& rng, std::vector<double>& left, std::vector<double>& right, double level,
                   bool strikeAllAtOnset = false, int onset = 0)
{
    const size_t numGroups = groups.size();
    std::vector<std::vector<Collision>> strikes (numGroups);

    for (const auto& c : collisions)
        strikes[(size_t) (rng.next() % numGroups)].push_back ({ c.frame, c.amplitude * (rng.uniform() < 0.5 ? -1.0 : 1.0) });

    if (strikeAllAtOnset)
        for (size_t g = 0; g < numGroups; ++g)
            strikes[g].push_back ({ onset + (int) (rng.uniform() * 0.002 * sampleRate), rng.range (0.5, 0.9) });

    std::vector<double> shape ((size_t) pulse);
    for (int k = 0; k < pulse; ++k)
        shape[(size_t) k] = pulse == 1 ? 1.0 : std::sin (pi * (k + 0.5) / pulse) * (2.0 / pulse);

    std::vector<double> pending ((size_t) pulse);

    for (size_t g = 0; g < numGroups; ++g)
    {
        auto& list = strikes[g];
        if (list.empty())
            continue;

        std::stable_sort (list.begin(), list.end(), [] (const Collision& a, const Collision& b) { return a.frame < b.frame; });
        std::fill (pending.begin(), pending.end(), 0.0);

        const double angle = (groups[g].pan + 1.0) * pi / 4.0;
        const double gl = std::cos (angle) * level, gr = std::sin (angle) * level;
        const int lastDrive = list.back().frame + pulse;
        size_t next = 0;

        for (int n = list.front().frame; n < length; ++n)
        {
            while (next < list.size() && list[next].frame == n)
            {
                for (int k = 0; k < pulse; ++k)
                    pending[(size_t) ((n + k) % pulse)] += list[next].amplitude * shape[(size_t) k];
                ++next;
            }

            const auto slot = (size_t) (n % pulse);
            const double x = pending[slot];
            pending[slot] = 0.0;

            double y = 0.0;
            for (auto& m : groups[g].modes)
                y += m.process (x);

            left[(size_t) n] += y * gl;
            right[(size_t) n] += y * gr;

            // Once the last strike has passed, stop when the ringing has died away.
            if (n > lastDrive && (n & 255) == 0)
            {
                double energy = 0.0;
                for (const auto& m : groups[g].modes)
                    energy += std::abs (m.y1) + std::abs (m.y2);
                if (energy < 1.0e-9)
                    break;
            }
        }
    }
}

void addMono (std::vector<double>& left, std::vector<double>& right, const std::vector<double>& source, double gain)
{
    for (size_t n = 0; n < source.size(); ++n)
    {
        left[n] += source[n] * gain;
        right[n] += source[n] * gain;
    }
}

//==============================================================================
// Per-instrument models. I is the intensity of the layer: 0 for the softest, 1 for the loudest plain
// layer, above 1 for the accent layer.

struct Voice
{
    std::vector<double> left, right;
    int onset = 0;
    bool stereo = false;
    double brightLow = 3000.0, brightHigh = 16000.0; // low-pass range over the layers
    double floorHz = 30.0;
};

Voice makeVoice (double seconds, double preRoll)
{
    Voice v;
    const int length = (int) (seconds * sampleRate);
    v.left.assign ((size_t) length, 0.0);
    v.right.assign ((size_t) length, 0.0);
    v.onset = std::max (1, (int) std::lround (preRoll * sampleRate));
    return v;
}

int lengthOf (const Voice& v) { return (int) v.left.size(); }

// Small plastic egg of fine beads: soft, airy and quick.
Voice egg (double I, Random& rng)
{
    Motion m;
    m.preRoll = 0.032 * (1.25 - 0.35 * I) * rng.jitter (0.15);
    m.swish = 0.30 * rng.jitter (0.2);
    m.decay = 0.028 * (0.9 + 0.2 * I) * rng.jitter (0.15);
    m.settle = 0.07 * rng.jitter (0.2);
    m.settleLevel = 0.07;
    m.rate = 5200.0 * (0.55 + 0.45 * I) * rng.jitter (0.12);
    m.burst = (int) (5 + 9 * I + rng.uniform() * 3);
    m.burstSpread = 0.0022 * rng.jitter (0.2);

    const double t = rng.jitter (0.03);
    Shell s;
    s.grainDecay = 0.00020 * (1.3 - 0.4 * I);
    s.bands = std::vector<Band> { { 3300 * t, 2.5, 1.0 }, { 5600 * t, 3.5, 0.8 }, { 8400 * t, 2.5, 0.45 }, { 1900 * t, 2.0, 0.25 } };
    s.direct = 0.12;
    s.highpass = 700.0;

    Voice v = makeVoice (0.26, m.preRoll);
    const auto c = collide (m, v.onset, lengthOf (v), rng);
    addMono (v.left, v.right, renderShell (s, c, lengthOf (v), rng), 1.0);
    v.brightLow = 3800.0;
    v.brightHigh = 16000.0;
    return v;
}

// Metal tube of seeds: crisp, bright and sizzling, with a longer swish.
Voice shaker (double I, Random& rng)
{
    Motion m;
    m.preRoll = 0.048 * (1.25 - 0.35 * I) * rng.jitter (0.15);
    m.swish = 0.38 * rng.jitter (0.2);
    m.decay = 0.042 * (0.9 + 0.2 * I) * rng.jitter (0.15);
    m.settle = 0.10 * rng.jitter (0.2);
    m.settleLevel = 0.10;
    m.rate = 8000.0 * (0.55 + 0.45 * I) * rng.jitter (0.12);
    m.burst = (int) (8 + 14 * I + rng.uniform() * 4);
    m.burstSpread = 0.003 * rng.jitter (0.2);

    const double t = rng.jitter (0.025);
    Shell s;
    s.grainDecay = 0.00012 * (1.3 - 0.4 * I);
    s.bands = std::vector<Band> { { 4700 * t, 5.0, 1.0 }, { 7300 * t, 7.0, 0.9 }, { 10800 * t, 5.0, 0.6 }, { 2500 * t, 3.0, 0.2 } };
    s.direct = 0.3;
    s.highpass = 1400.0;

    Voice v = makeVoice (0.32, m.preRoll);
    const auto c = collide (m, v.onset, lengthOf (v), rng);
    addMono (v.left, v.right, renderShell (s, c, lengthOf (v), rng), 1.0);
    v.brightLow = 5000.0;
    v.brightHigh = 18000.0;
    return v;
}

// Woven basket with a gourd bottom: a breathy swish of the sides and, the harder it is played,
// the sharp crack of the seeds against the bottom.
Voice caxixi (double I, Random& rng)
{
    Motion sides;
    sides.preRoll = 0.042 * (1.25 - 0.35 * I) * rng.jitter (0.15);
    sides.swish = 0.42 * rng.jitter (0.2);
    sides.decay = 0.05 * rng.jitter (0.15);
    sides.settle = 0.11 * rng.jitter (0.2);
    sides.settleLevel = 0.09;
    sides.rate = 4200.0 * (0.6 + 0.4 * I) * rng.jitter (0.12);
    sides.burst = (int) (4 + 4 * I);
    sides.burstSpread = 0.004;

    Motion bottom;
    bottom.preRoll = sides.preRoll;
    bottom.swish = 0.0;
    bottom.decay = 0.010 * rng.jitter (0.2);
    bottom.settle = 0.03;
    bottom.settleLevel = 0.05;
    bottom.rate = 3000.0 * rng.jitter (0.15);
    bottom.burst = (int) (6 + 16 * std::min (I, 1.3));
    bottom.burstSpread = 0.0018 * rng.jitter (0.2);

    const double t = rng.jitter (0.03);
    Shell weave;
    weave.grainDecay = 0.00045;
    weave.bands = std::vector<Band> { { 1500 * t, 1.2, 0.5 }, { 3200 * t, 1.5, 0.8 }, { 6200 * t, 1.5, 0.5 } };
    weave.direct = 0.3;
    weave.highpass = 600.0;

    Shell gourd;
    gourd.grainDecay = 0.00010;
    gourd.bands = std::vector<Band> { { 1250 * t, 5.0, 0.9 }, { 2700 * t, 6.0, 0.8 }, { 4300 * t, 5.0, 0.6 }, { 7600 * t, 3.0, 0.35 } };
    gourd.direct = 0.2;
    gourd.highpass = 500.0;

    Voice v = makeVoice (0.36, sides.preRoll);
    const int length = lengthOf (v);
    const auto c1 = collide (sides, v.onset, length, rng);
    const auto c2 = collide (bottom, v.onset, length, rng);
    addMono (v.left, v.right, renderShell (weave, c1, length, rng), 1.0);
    addMono (v.left, v.right, renderShell (gourd, c2, length, rng), 0.25 + 1.1 * I);
    v.brightLow = 3000.0;
    v.brightHigh = 16000.0;
    return v;
}

// The jingles of a tambourine: pairs of small cymbals ringing at inharmonic partials, spread over
// the width of the frame. The accent layer strikes the head as well.
Voice tambourine (double I, Random& rng, bool accent)
{
    Motion m;
    m.preRoll = 0.030 * (1.25 - 0.35 * I) * rng.jitter (0.15);
    m.swish = 0.30 * rng.jitter (0.2);
    m.decay = 0.045 * rng.jitter (0.15);
    m.settle = 0.12 * rng.jitter (0.2);
    m.settleLevel = 0.10;
    m.rate = 1800.0 * (0.5 + 0.5 * I) * rng.jitter (0.12);
    m.burst = (int) (7 + 12 * I + rng.uniform() * 3);
    m.burstSpread = 0.0035 * rng.jitter (0.2);

    // The same sixteen jingles for every variation: it is one instrument. Each jingle is a pair of
    // thin plates; their partials lie close together and beat.
    Random build (0x7A3B0001);
    static const double ratios[] = { 1.0, 1.37, 1.83, 2.27, 2.71, 3.24, 3.78, 4.42 };
    static const double gains[] = { 1.0, 0.85, 0.8, 0.7, 0.6, 0.5, 0.4, 0.3 };
    std::vector<Group> jingles;
    for (int j = 0; j < 16; ++j)
    {
        Group g;
        const double f0 = build.range (2200.0, 4200.0);
        const double ring = build.range (0.03, 0.055) * (0.8 + 0.3 * std::min (I, 1.0));
        for (int k = 0; k < 8; ++k)
            g.modes.emplace_back (f0 * ratios[k] * build.jitter (0.02), ring / (1.0 + 0.3 * k), gains[k]);
        g.pan = build.range (-0.6, 0.6);
        jingles.push_back (g);
    }

    Voice v = makeVoice (0.45, m.preRoll);
    v.stereo = true;
    const int length = lengthOf (v);
    const auto c = collide (m, v.onset, length, rng);
    renderGroups (jingles, c, 3, length, rng, v.left, v.right, 0.3, accent, v.onset);

    // The sizzle of the jingles scraping on their pins.
    Shell sizzle;
    sizzle.grainDecay = 0.00025;
    sizzle.bands = std::vector<Band> { { 6500, 2.0, 1.0 }, { 9500, 2.0, 0.7 } };
    sizzle.direct = 0.1;
    sizzle.highpass = 3000.0;
    addMono (v.left, v.right, renderShell (sizzle, c, length, rng), 0.3);

    if (accent)
    {
        // The palm on the head: a short, low thump.
        std::vector<Group> head (1);
        head[0].modes = { Mode (185.0 * rng.jitter (0.02), 0.05, 1.0), Mode (305.0, 0.035, 0.6), Mode (470.0, 0.025, 0.35) };
        std::vector<Collision> palm { { v.onset, 1.0 } };
        renderGroups (head, palm, (int) (0.0025 * sampleRate), length, rng, v.left, v.right, 2.6);
    }

    v.brightLow = 5500.0;
    v.brightHigh = 19000.0;
    return v;
}

// A single dry shot: one tight burst of beads, hardly any swish and no tail.
Voice oneShot (double I, Random& rng)
{
    Motion m;
    m.preRoll = 0.0045 * rng.jitter (0.2);
    m.swish = 0.06;
    m.decay = 0.016 * (0.9 + 0.2 * I) * rng.jitter (0.15);
    m.settle = 0.035;
    m.settleLevel = 0.04;
    m.rate = 6500.0 * (0.6 + 0.4 * I) * rng.jitter (0.12);
    m.burst = (int) (12 + 14 * I + rng.uniform() * 4);
    m.burstSpread = 0.0014 * rng.jitter (0.2);

    const double t = rng.jitter (0.03);
    Shell s;
    s.grainDecay = 0.00014 * (1.3 - 0.4 * I);
    s.bands = std::vector<Band> { { 2800 * t, 2.2, 1.0 }, { 6100 * t, 3.0, 0.8 }, { 9500 * t, 3.0, 0.4 } };
    s.direct = 0.25;
    s.highpass = 900.0;

    Voice v = makeVoice (0.14, m.preRoll);
    const auto c = collide (m, v.onset, lengthOf (v), rng);
    addMono (v.left, v.right, renderShell (s, c, lengthOf (v), rng), 1.0);
    v.brightLow = 4000.0;
    v.brightHigh = 17000.0;
    return v;
}

// Strings of small brass bells: each collision sets one bell ringing; the cluster shimmers. The
// accent layer is a stamp of the foot with every bell struck at once.
Voice ghungroos (double I, Random& rng, bool accent)
{
    Motion m;
    m.preRoll = 0.032 * (1.25 - 0.35 * I) * rng.jitter (0.15);
    m.swish = 0.32 * rng.jitter (0.2);
    m.decay = 0.06 * rng.jitter (0.15);
    m.settle = 0.10 * rng.jitter (0.2);
    m.settleLevel = 0.12;
    m.rate = 900.0 * (0.5 + 0.5 * I) * rng.jitter (0.12);
    m.burst = (int) (6 + 12 * I + rng.uniform() * 3);
    m.burstSpread = 0.004 * rng.jitter (0.2);

    Random build (0x6E0B0002);
    std::vector<Group> bells;
    for (int b = 0; b < 28; ++b)
    {
        Group g;
        const double f0 = build.range (2600.0, 6400.0);
        const double ring = build.range (0.045, 0.09);
        g.modes = { Mode (f0, ring, 1.0), Mode (f0 * 2.32 * build.jitter (0.015), ring * 0.4, 0.45),
                    Mode (f0 * 4.1 * build.jitter (0.015), ring * 0.2, 0.22), Mode (f0 * 1.46 * build.jitter (0.01), ring * 0.3, 0.15) };
        g.pan = build.range (-0.7, 0.7);
        bells.push_back (g);
    }

    Voice v = makeVoice (0.5, m.preRoll);
    v.stereo = true;
    const int length = lengthOf (v);
    const auto c = collide (m, v.onset, length, rng);
    renderGroups (bells, c, 2, length, rng, v.left, v.right, 0.3, accent, v.onset);

    // The pellets rattling inside the bells.
    Shell pellets;
    pellets.grainDecay = 0.0002;
    pellets.bands = std::vector<Band> { { 2200, 2.0, 1.0 }, { 5000, 2.0, 0.8 } };
    pellets.direct = 0.1;
    pellets.highpass = 1200.0;
    addMono (v.left, v.right, renderShell (pellets, c, length, rng), 0.2);

    if (accent)
    {
        std::vector<Group> foot (1);
        foot[0].modes = { Mode (85.0 * rng.jitter (0.03), 0.05, 1.0), Mode (160.0, 0.03, 0.5) };
        std::vector<Collision> stamp { { v.onset, 1.0 } };
        renderGroups (foot, stamp, (int) (0.006 * sampleRate), length, rng, v.left, v.right, 2.2);
    }

    v.brightLow = 6000.0;
    v.brightHigh = 19000.0;
    return v;
}

// A gourd rattle: big seeds rattle in a round body whose cavity booms low when the seeds strike it.
Voice calabash (double I, Random& rng)
{
    Motion m;
    m.preRoll = 0.040 * (1.25 - 0.35 * I) * rng.jitter (0.15);
    m.swish = 0.30 * rng.jitter (0.2);
    m.decay = 0.05 * rng.jitter (0.15);
    m.settle = 0.12 * rng.jitter (0.2);
    m.settleLevel = 0.10;
    m.rate = 2500.0 * (0.55 + 0.45 * I) * rng.jitter (0.12);
    m.burst = (int) (6 + 8 * I + rng.uniform() * 3);
    m.burstSpread = 0.003 * rng.jitter (0.2);

    const double t = rng.jitter (0.03);
    Shell seeds;
    seeds.grainDecay = 0.0005;
    seeds.bands = std::vector<Band> { { 900 * t, 2.5, 0.8 }, { 2100 * t, 3.0, 0.7 }, { 3800 * t, 2.5, 0.4 } };
    seeds.direct = 0.1;
    seeds.highpass = 300.0;

    Voice v = makeVoice (0.42, m.preRoll);
    const int length = lengthOf (v);
    const auto c = collide (m, v.onset, length, rng);
    addMono (v.left, v.right, renderShell (seeds, c, length, rng), 1.0);

    // The body: the seed mass strikes it at the onset; later seeds barely move it.
    const double b = rng.jitter (0.02);
    std::vector<Group> body (1);
    body[0].modes = { Mode (105.0 * b, 0.05, 1.0), Mode (218.0 * b, 0.035, 0.55), Mode (395.0 * b, 0.025, 0.35),
                      Mode (730.0 * b, 0.018, 0.22), Mode (1260.0 * b, 0.012, 0.12) };
    std::vector<Collision> strikes { { v.onset, 1.0 } };
    for (const auto& x : c)
        if (x.frame > v.onset && x.amplitude > 0.6)
            strikes.push_back ({ x.frame, x.amplitude * 0.15 });
    renderGroups (body, strikes, (int) (0.003 * sampleRate), length, rng, v.left, v.right, 0.5 + 1.2 * I);

    v.brightLow = 2500.0;
    v.brightHigh = 12000.0;
    v.floorHz = 45.0;
    return v;
}

// Dried seed pods on a string: discrete woody clicks, each pod with its own hollow pitch.
Voice seeds (double I, Random& rng)
{
    Motion m;
    m.preRoll = 0.050 * (1.25 - 0.35 * I) * rng.jitter (0.15);
    m.swish = 0.32 * rng.jitter (0.2);
    m.decay = 0.055 * rng.jitter (0.15);
    m.settle = 0.14 * rng.jitter (0.2);
    m.settleLevel = 0.12;
    m.rate = 1400.0 * (0.5 + 0.5 * I) * rng.jitter (0.12);
    m.burst = (int) (5 + 9 * I + rng.uniform() * 3);
    m.burstSpread = 0.005 * rng.jitter (0.2);

    Random build (0x5EED0003);
    std::vector<Group> pods;
    for (int p = 0; p < 14; ++p)
    {
        Group g;
        const double f = build.range (900.0, 3800.0);
        const double ring = build.range (0.004, 0.009);
        g.modes = { Mode (f, ring, 1.0), Mode (f * 2.3, ring * 0.5, 0.5) };
        pods.push_back (g);
    }

    Voice v = makeVoice (0.42, m.preRoll);
    const int length = lengthOf (v);
    const auto c = collide (m, v.onset, length, rng);
    renderGroups (pods, c, 1, length, rng, v.left, v.right, 1.0);

    Shell rustle;
    rustle.grainDecay = 0.0003;
    rustle.bands = std::vector<Band> { { 3000, 1.5, 1.0 } };
    rustle.direct = 0.1;
    rustle.highpass = 800.0;
    addMono (v.left, v.right, renderShell (rustle, c, length, rng), 0.15);

    v.brightLow = 3500.0;
    v.brightHigh = 16000.0;
    return v;
}

//==============================================================================
// Finishing: brightness of the layer, level, the end of the sample.

Hit finish (Voice v, double I, double peakDb)
{
    const int length = lengthOf (v);
    const double bright = v.brightLow * std::pow (v.brightHigh / v.brightLow, std::clamp (I, 0.0, 1.2) / 1.2);

    for (auto* channel : { &v.left, &v.right })
    {
        auto lp1 = Biquad::lowpass (bright, 0.6);
        auto lp2 = Biquad::lowpass (bright * 1.3, 0.6);
        auto hp = Biquad::highpass (v.floorHz, 0.6);
        for (auto& x : *channel)
            x = hp.process (lp2.process (lp1.process (x)));
    }

    double peak = 0.0;
    for (int n = 0; n < length; ++n)
        peak = std::max ({ peak, std::abs (v.left[(size_t) n]), std::abs (v.right[(size_t) n]) });
    if (peak <= 0.0)
        throw std::runtime_error ("silent hit");

    const double gain = std::pow (10.0, peakDb / 20.0) / peak;

    // Where the sound has died away to 60 dB below its peak, the sample ends, with a short fade.
    const double threshold = peak * 0.001;
    int last = v.onset;
    for (int n = length; n-- > v.onset;)
        if (std::abs (v.left[(size_t) n]) > threshold || std::abs (v.right[(size_t) n]) > threshold)
        {
            last = n;
            break;
        }
    const int end = std::clamp (last + 64, v.onset + 400, length);
    const int fade = std::max (256, (end - v.onset) / 6);

    Hit hit;
    hit.channels = v.stereo ? 2 : 1;
    hit.onset = v.onset;
    hit.frames.reserve ((size_t) end * (size_t) hit.channels);

    for (int n = 0; n < end; ++n)
    {
        const double tail = n >= end - fade ? 0.5 - 0.5 * std::cos (pi * (end - n) / fade) : 1.0;
        hit.frames.push_back ((float) (v.left[(size_t) n] * gain * tail));
        if (v.stereo)
            hit.frames.push_back ((float) (v.right[(size_t) n] * gain * tail));
    }

    return hit;
}
} // namespace

double layerPeakDb (int layer)
{
    if (layer == 0)
        return -0.8;
    return -2.0 - 2.5 * (8 - layer);
}

Hit synthesise (int instrument, int layer, int variation)
{
    Random rng (mix (mix ((uint64_t) instrument + 1, (uint64_t) layer + 11), (uint64_t) variation + 101));
    const bool accent = layer == 0;
    const double I = accent ? 1.2 : (layer - 1) / 7.0;

    Voice v;
    switch (instrument)
    {
        case 0: v = egg (I, rng); break;
        case 1: v = shaker (I, rng); break;
        case 2: v = caxixi (I, rng); break;
        case 3: v = tambourine (I, rng, accent); break;
        case 4: v = oneShot (I, rng); break;
        case 5: v = ghungroos (I, rng, accent); break;
        case 6: v = calabash (I, rng); break;
        case 7: v = seeds (I, rng); break;
        default: throw std::runtime_error ("no such instrument");
    }

    // Variations of one layer spread a little in level.
    const double peakDb = layerPeakDb (layer) + 0.6 * rng.gauss() / 1.7;
    return finish (std::move (v), I, std::min (peakDb, -0.3));
}
} // namespace sounds
