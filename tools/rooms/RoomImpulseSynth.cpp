#include "RoomImpulseSynth.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>

namespace RoomImpulses
{
namespace
{
    constexpr double pi = 3.14159265358979323846;
    constexpr double speedOfSound = 343.0;  // m/s
    constexpr double ln1000 = 6.907755278982137; // 60 dB of amplitude decay, in nepers

    constexpr int numBands = 5;
    // Crossovers between the bands of the diffuse tail, each of which decays at its own rate.
    constexpr double bandEdgesHz[numBands - 1] = { 200.0, 800.0, 2500.0, 7000.0 };

    constexpr double peakLevel = 0.891;     // -1 dBFS; the engine normalises the energy anyway
    constexpr int silentFrames = 64;        // true silence at the very end
    constexpr double fadeFraction = 0.1;    // fade-out over this share of the length, before that

    const FileFormat formats[numRooms] = {
        { "bright_room.wav", "bright_room_wav", "Natural Room",  16, 12352 },
        { "large_room.wav",  "large_room_wav",  "Bright Room",   16, 20384 },
        { "studio.wav",      "studio_wav",      "Natural Booth", 16, 10792 },
        { "small_booth.wav", "small_booth_wav", "Small Booth",   24, 12874 },
    };

    // A shoebox room with a source and a spaced microphone pair. The early part comes from image
    // sources; the rest is a noise tail shaped to the room's decay in five bands.
    struct Design
    {
        double size[3];            // extent in metres: width (x), depth (y), height (z)
        double source[3];
        double listener[3];        // centre of the microphone pair, which lies along x
        double micSpacing;         // metres
        double reflection[3];      // pressure reflection of the two walls across each axis
        double wallShelfHz;        // every reflection keeps the lows and turns the highs above
        double wallHighKeep;       //   this corner down to this factor
        double wallLowHz;          // below this the reflections thin out: the walls give way to
                                   //   bass, and a box of rigid walls would boom
        int maxOrder;              // most reflections on one image's path
        double earlyEnd;           // seconds after the direct sound; later images are left to the tail
        double rt60;               // mid-band reverberation time, seconds
        double bandRt[numBands];   // reverberation time of each band, relative to rt60
        double bandGain[numBands]; // spectrum of the tail as it sets in
        double reverbToDirectDb;   // reverberant power against the direct sound's, 800 Hz to 2.5 kHz
        double jitterSeconds;      // scatter of the image arrivals (furniture, uneven surfaces)
        uint64_t seed;
    };

    const Design designs[numRooms] = {
        // 0 "Natural Room": a furnished living-room-sized space, plaster walls, a rug on the floor.
        { { 6.2, 5.1, 3.0 }, { 2.7, 1.4, 1.5 }, { 2.7, 3.2, 1.6 }, 0.20,
          { 0.76, 0.78, 0.68 }, 3000.0, 0.55, 90.0, 5, 0.050,
          0.25, { 1.10, 1.05, 1.0, 0.80, 0.60 }, { 0.80, 1.0, 0.90, 0.60, 0.35 },
          6.0, 0.00015, 0x5eed0001u },
        // 1 "Bright Room": a larger hall with hard, glossy surfaces; the highs ring almost as
        //   long as the mids.
        { { 10.5, 8.4, 4.2 }, { 4.6, 2.3, 1.6 }, { 4.6, 5.3, 1.8 }, 0.30,
          { 0.82, 0.84, 0.76 }, 5500.0, 0.82, 70.0, 4, 0.080,
          0.40, { 1.0, 1.0, 1.0, 0.95, 0.85 }, { 0.75, 0.95, 1.0, 1.0, 0.85 },
          8.0, 0.00020, 0x5eed0002u },
        // 2 "Natural Booth": a treated studio room, short and even, the top end softened.
        { { 3.6, 3.1, 2.6 }, { 1.6, 0.9, 1.3 }, { 1.6, 2.0, 1.35 }, 0.17,
          { 0.72, 0.74, 0.66 }, 2500.0, 0.48, 120.0, 6, 0.032,
          0.18, { 1.10, 1.0, 0.95, 0.72, 0.50 }, { 0.85, 0.95, 0.85, 0.50, 0.28 },
          3.0, 0.00010, 0x5eed0003u },
        // 3 "Small Booth": a padded vocal booth, very short, the highs soaked up.
        { { 2.1, 1.8, 2.3 }, { 1.0, 0.55, 1.2 }, { 1.0, 1.15, 1.25 }, 0.12,
          { 0.62, 0.64, 0.58 }, 1500.0, 0.30, 160.0, 6, 0.020,
          0.11, { 1.15, 1.0, 0.80, 0.55, 0.40 }, { 0.75, 0.80, 0.60, 0.28, 0.12 },
          0.0, 0.00008, 0x5eed0004u },
    };

    // SplitMix64: small, fast and the same on every platform.
    struct Random
    {
        uint64_t state;

        uint64_t next() noexcept
        {
            uint64_t z = (state += 0x9e3779b97f4a7c15ull);
            z = (z ^ (z >> 30)) * 0xbf58476d1ce4e5b9ull;
            z = (z ^ (z >> 27)) * 0x94d049bb133111ebull;
            return z ^ (z >> 31);
        }

        double uniform() noexcept { return (double) (next() >> 11) * (1.0 / 9007199254740992.0); }
        double bipolar() noexcept { return uniform() * 2.0 - 1.0; }

        // Sum of four uniforms, near enough to Gaussian for a diffuse tail; unit variance.
        // The draws are sequenced one by one: operands of + are evaluated in no fixed order.
        double noise() noexcept
        {
            double sum = uniform();
            sum += uniform();
            sum += uniform();
            sum += uniform();
            return (sum - 2.0) * 1.7320508075688772;
        }
    };

    double clamp01 (double x) noexcept { return x < 0.0 ? 0.0 : (x > 1.0 ? 1.0 : x); }

    double smoothstep (double x) noexcept
    {
        x = clamp01 (x);
        return x * x * (3.0 - 2.0 * x);
    }

    double smootherstep (double x) noexcept
    {
        x = clamp01 (x);
        return x * x * x * (x * (x * 6.0 - 15.0) + 10.0);
    }

    double onePoleCoefficient (double cornerHz) noexcept
    {
        return deterministicExp (-2.0 * pi * cornerHz / (double) sampleRate);
    }

    // In-place one-pole low-pass with unity gain at DC.
    void lowPass (std::vector<double>& x, double cornerHz)
    {
        const double a = onePoleCoefficient (cornerHz);
        double y = 0.0;

        for (auto& s : x)
        {
            y = a * y + (1.0 - a) * s;
            s = y;
        }
    }

    // In-place high shelf: the lows pass untouched, the highs are scaled by keep.
    void wallShelf (std::vector<double>& x, double cornerHz, double keep)
    {
        const double a = onePoleCoefficient (cornerHz);
        double y = 0.0;

        for (auto& s : x)
        {
            y = a * y + (1.0 - a) * s;
            s = y + keep * (s - y);
        }
    }

    // In-place one-pole high-pass: keeps the noise tail free of DC and rumble.
    void highPass (std::vector<double>& x, double cornerHz)
    {
        const double a = onePoleCoefficient (cornerHz);
        double previousIn = 0.0, y = 0.0;

        for (auto& s : x)
        {
            y = a * (y + s - previousIn);
            previousIn = s;
            s = y;
        }
    }

    // Splits an arrival between its two neighbouring samples.
    void addTap (std::vector<double>& buffer, double position, double gain)
    {
        const double whole = std::floor (position);
        const double fraction = position - whole;
        const auto index = (long long) whole;

        if (index < 0 || index + 1 >= (long long) buffer.size())
            return;

        buffer[(size_t) index] += gain * (1.0 - fraction);
        buffer[(size_t) index + 1] += gain * fraction;
    }

    // Coordinate of the k-th image of a source at s between walls at 0 and length: even images
    // are shifted copies, odd ones mirrored; |k| is the number of reflections on this axis.
    double imageCoordinate (int k, double length, double s) noexcept
    {
        const double shifted = (double) k * length;
        return (k % 2 == 0) ? shifted + s : shifted + (length - s);
    }

    double distance (const double a[3], const double b[3]) noexcept
    {
        const double dx = a[0] - b[0], dy = a[1] - b[1], dz = a[2] - b[2];
        return std::sqrt (dx * dx + dy * dy + dz * dz);
    }

    double power (double base, int exponent) noexcept
    {
        double r = 1.0;
        for (int i = 0; i < exponent; ++i)
            r *= base;
        return r;
    }

    void micPosition (const Design& d, int channel, double out[3]) noexcept
    {
        const double half = 0.5 * d.micSpacing;
        out[0] = d.listener[0] + (channel == 0 ? -half : half);
        out[1] = d.listener[1];
        out[2] = d.listener[2];
    }

    // The band in which the balance of reverberant and direct sound is set: the tail's middle band,
    // four-pole low-pass at its upper crossover less four-pole low-pass at its lower one.
    constexpr int midBand = 2;

    double midBandEnergy (const std::vector<double>& x)
    {
        auto upper = x, lower = x;
        for (int pole = 0; pole < 4; ++pole)
        {
            lowPass (upper, bandEdgesHz[midBand]);
            lowPass (lower, bandEdgesHz[midBand - 1]);
        }

        double energy = 0.0;
        for (size_t i = 0; i < x.size(); ++i)
        {
            const double s = upper[i] - lower[i];
            energy += s * s;
        }

        return energy;
    }

    // Share of a white signal's energy that falls in the middle band.
    double midBandShare()
    {
        Random random { 0x77417465u };
        std::vector<double> noise (1u << 16);
        double energy = 0.0;

        for (auto& s : noise)
        {
            s = random.noise();
            energy += s * s;
        }

        return midBandEnergy (noise) / energy;
    }

    struct EarlyPart
    {
        std::vector<std::vector<double>> channels;  // direct sound and filtered reflections
        double reflectionMidEnergy = 0.0;           // of the reflections alone in the middle band,
                                                    //   mean of the channels
        double firstReflection = 0.0;               // seconds after the direct sound
    };

    EarlyPart makeEarlyPart (const Design& d, int numFrames)
    {
        double mic[numChannels][3];
        for (int ch = 0; ch < numChannels; ++ch)
            micPosition (d, ch, mic[ch]);

        // Both microphones sit symmetrically about the source's line, so the direct sound lands on
        // frame 0 in both channels; every other arrival is timed relative to it.
        const double directDistance = distance (d.source, mic[0]);

        std::vector<std::vector<std::vector<double>>> byOrder (
            numChannels, std::vector<std::vector<double>> ((size_t) d.maxOrder + 1, std::vector<double> ((size_t) numFrames, 0.0)));

        Random random { d.seed };
        double firstReflection = d.earlyEnd;
        const int n = d.maxOrder;

        for (int kx = -n; kx <= n; ++kx)
            for (int ky = -n; ky <= n; ++ky)
                for (int kz = -n; kz <= n; ++kz)
                {
                    const int k[3] = { kx, ky, kz };
                    const int order = std::abs (kx) + std::abs (ky) + std::abs (kz);

                    if (order > n)
                        continue;

                    double image[3];
                    double reflection = 1.0;

                    for (int a = 0; a < 3; ++a)
                    {
                        image[a] = imageCoordinate (k[a], d.size[a], d.source[a]);
                        reflection *= power (d.reflection[a], std::abs (k[a]));
                    }

                    // Each reflected path is nudged a little, the same for both microphones: real
                    // rooms are not perfect boxes, and a perfect box rings with flutter echoes.
                    double jitter = 0.0, gainScatter = 1.0;

                    if (order > 0)
                    {
                        jitter = d.jitterSeconds * random.bipolar();
                        gainScatter = 1.0 + 0.15 * random.bipolar();
                    }

                    for (int ch = 0; ch < numChannels; ++ch)
                    {
                        const double r = distance (image, mic[ch]);
                        const double delay = (r - directDistance) / speedOfSound + jitter;

                        if (delay > d.earlyEnd)
                            continue;

                        // Later images hand over smoothly to the diffuse tail.
                        const double handOver = 1.0 - smoothstep ((delay - 0.6 * d.earlyEnd) / (0.4 * d.earlyEnd));
                        const double gain = reflection * gainScatter * (directDistance / r) * handOver;

                        addTap (byOrder[(size_t) ch][(size_t) order], delay * (double) sampleRate, gain);

                        if (order > 0)
                            firstReflection = std::min (firstReflection, delay);
                    }
                }

        EarlyPart part;
        part.firstReflection = firstReflection;
        part.channels.assign (numChannels, std::vector<double> ((size_t) numFrames, 0.0));

        for (int ch = 0; ch < numChannels; ++ch)
        {
            auto& out = part.channels[(size_t) ch];

            for (int order = n; order >= 1; --order)
            {
                auto& taps = byOrder[(size_t) ch][(size_t) order];

                // Every wall on the path takes some of the highs away.
                for (int i = 0; i < order; ++i)
                    wallShelf (taps, d.wallShelfHz, d.wallHighKeep);

                for (size_t i = 0; i < out.size(); ++i)
                    out[i] += taps[i];
            }

            highPass (out, d.wallLowHz);
            highPass (out, d.wallLowHz);

            part.reflectionMidEnergy += midBandEnergy (out);

            const auto& direct = byOrder[(size_t) ch][0];
            for (size_t i = 0; i < out.size(); ++i)
                out[i] += direct[i];
        }

        part.reflectionMidEnergy /= (double) numChannels;
        return part;
    }

    double dot (const std::vector<double>& a, const std::vector<double>& b) noexcept
    {
        double sum = 0.0;
        for (size_t i = 0; i < a.size(); ++i)
            sum += a[i] * b[i];
        return sum;
    }

    // Noise per channel, split into bands that decay at their own rates and swell in while the
    // early reflections thin out. Returned at an arbitrary level.
    std::vector<std::vector<double>> makeTail (const Design& d, int numFrames, double onset)
    {
        const auto length = (size_t) numFrames;

        // The diffuse field is built up well before the last early images have arrived: in a real
        // room the energy decays steadily from the first reflections on.
        const double buildEnd = std::max (onset + 0.35 * (d.earlyEnd - onset), onset + 0.002);

        double rate[numBands];
        for (int b = 0; b < numBands; ++b)
            rate[b] = ln1000 / (d.rt60 * d.bandRt[b] * (double) sampleRate);

        // shaped[channel][band]: the band of the channel's noise under its decay envelope.
        std::vector<std::vector<std::vector<double>>> shaped (
            numChannels, std::vector<std::vector<double>> (numBands, std::vector<double> (length, 0.0)));

        for (int ch = 0; ch < numChannels; ++ch)
        {
            Random random { d.seed * 0x2545f4914f6cdd1dull + 0x1000u * (uint64_t) (ch + 1) };

            std::vector<double> noise (length);
            for (auto& s : noise)
                s = random.noise();

            highPass (noise, 30.0);

            // Low-passed copies at each crossover (four poles each); their differences are the
            // bands, which add up to the noise exactly.
            std::vector<std::vector<double>> lows ((size_t) numBands - 1, noise);
            for (int b = 0; b < numBands - 1; ++b)
                for (int pole = 0; pole < 4; ++pole)
                    lowPass (lows[(size_t) b], bandEdgesHz[b]);

            for (size_t i = 0; i < length; ++i)
            {
                const double t = (double) i / (double) sampleRate;
                const double swell = smoothstep ((t - onset) / (buildEnd - onset));

                if (swell <= 0.0)
                    continue;

                for (int b = 0; b < numBands; ++b)
                {
                    const double below = b == 0 ? 0.0 : lows[(size_t) b - 1][i];
                    const double upTo = b == numBands - 1 ? noise[i] : lows[(size_t) b][i];
                    shaped[(size_t) ch][(size_t) b][i] = swell * d.bandGain[b] * (upTo - below)
                                                         * deterministicExp (-rate[b] * (double) i);
                }
            }
        }

        // Independent noise is only uncorrelated on average: a slowly decaying low band holds so few
        // cycles that chance leaves the channels audibly alike. Each band of the right channel is
        // therefore made orthogonal to the left's, at unchanged energy.
        for (int b = 0; b < numBands; ++b)
        {
            const auto& left = shaped[0][(size_t) b];
            auto& right = shaped[1][(size_t) b];
            const double leftEnergy = dot (left, left);
            const double rightEnergy = dot (right, right);

            if (leftEnergy <= 0.0 || rightEnergy <= 0.0)
                continue;

            const double projection = dot (left, right) / leftEnergy;
            for (size_t i = 0; i < length; ++i)
                right[i] -= projection * left[i];

            const double remaining = dot (right, right);
            const double restore = remaining > 0.0 ? std::sqrt (rightEnergy / remaining) : 0.0;
            for (auto& s : right)
                s *= restore;
        }

        std::vector<std::vector<double>> tail ((size_t) numChannels, std::vector<double> (length, 0.0));

        for (int ch = 0; ch < numChannels; ++ch)
            for (int b = 0; b < numBands; ++b)
                for (size_t i = 0; i < length; ++i)
                    tail[(size_t) ch][i] += shaped[(size_t) ch][(size_t) b][i];

        return tail;
    }
}

const FileFormat* getFormat (int room) noexcept
{
    return room >= 0 && room < numRooms ? &formats[room] : nullptr;
}

double deterministicExp (double x) noexcept
{
    if (x != x)
        return x;

    if (x < -708.0)
        return 0.0;

    x = std::min (x, 709.0);

    // x = k ln2 + r with |r| <= ln2 / 2; ln2 in two parts so that k ln2 is exact enough.
    constexpr double invLn2 = 1.4426950408889634;
    constexpr double ln2Hi = 6.93147180369123816490e-01;
    constexpr double ln2Lo = 1.90821492927058770002e-10;
    const double k = std::floor (x * invLn2 + 0.5);
    const double r = (x - k * ln2Hi) - k * ln2Lo;

    // Taylor series to r^13 / 13!, well below double precision for |r| <= 0.35.
    double p = 1.0;
    for (int i = 13; i >= 1; --i)
        p = 1.0 + r * p / (double) i;

    return std::ldexp (p, (int) k);
}

std::vector<std::vector<double>> synthesise (int room)
{
    const auto* format = getFormat (room);
    if (format == nullptr)
        return {};

    const auto& d = designs[room];
    const int numFrames = format->numFrames;

    auto early = makeEarlyPart (d, numFrames);
    auto tail = makeTail (d, numFrames, early.firstReflection);

    // The tail makes up what the reflections leave of the reverberant level, set in the middle
    // band: there a unit impulse has the energy share, so the ratio of band energies is the ratio
    // of reverberant to direct power at those frequencies. The reflections alone may reach it in a
    // small room; the tail still brings at least a third of it.
    const double share = midBandShare();
    const double wanted = deterministicExp (d.reverbToDirectDb * (2.302585092994046 / 10.0)) * share;
    const double tailWanted = std::max (wanted - early.reflectionMidEnergy, wanted / 3.0);

    double tailMidEnergy = 0.0;
    for (const auto& channel : tail)
        tailMidEnergy += midBandEnergy (channel);
    tailMidEnergy /= (double) numChannels;

    const double tailGain = tailMidEnergy > 0.0 ? std::sqrt (tailWanted / tailMidEnergy) : 0.0;

    std::vector<std::vector<double>> out ((size_t) numChannels, std::vector<double> ((size_t) numFrames, 0.0));
    const int fadeEnd = numFrames - silentFrames;
    const int fadeLength = (int) ((double) numFrames * fadeFraction);
    const int fadeStart = fadeEnd - fadeLength;
    double peak = 0.0;

    for (int ch = 0; ch < numChannels; ++ch)
        for (int i = 0; i < numFrames; ++i)
        {
            const auto at = (size_t) i;
            double fade = 1.0;

            if (i >= fadeEnd)
                fade = 0.0;
            else if (i >= fadeStart)
                fade = 1.0 - smootherstep ((double) (i - fadeStart) / (double) fadeLength);

            const double s = (early.channels[(size_t) ch][at] + tailGain * tail[(size_t) ch][at]) * fade;
            out[(size_t) ch][at] = s;
            peak = std::max (peak, std::abs (s));
        }

    const double scale = peak > 0.0 ? peakLevel / peak : 1.0;
    for (auto& channel : out)
        for (auto& s : channel)
            s *= scale;

    return out;
}

std::vector<uint8_t> makeWavFile (int room)
{
    const auto* format = getFormat (room);
    if (format == nullptr)
        return {};

    const auto samples = synthesise (room);
    const int bytesPerSample = format->bitsPerSample / 8;
    const uint32_t blockAlign = (uint32_t) (numChannels * bytesPerSample);
    const uint32_t dataSize = blockAlign * (uint32_t) format->numFrames;

    std::vector<uint8_t> bytes;
    bytes.reserve (44 + dataSize);

    auto tag = [&bytes] (const char* fourChars) { bytes.insert (bytes.end(), fourChars, fourChars + 4); };
    auto put = [&bytes] (uint32_t value, int numBytes)
    {
        for (int b = 0; b < numBytes; ++b)
            bytes.push_back ((uint8_t) ((value >> (8 * b)) & 0xffu));
    };

    tag ("RIFF");
    put (36 + dataSize, 4);
    tag ("WAVE");
    tag ("fmt ");
    put (16, 4);
    put (1, 2);                                             // integer PCM
    put ((uint32_t) numChannels, 2);
    put ((uint32_t) sampleRate, 4);
    put ((uint32_t) sampleRate * blockAlign, 4);            // bytes per second
    put (blockAlign, 2);
    put ((uint32_t) format->bitsPerSample, 2);
    tag ("data");
    put (dataSize, 4);

    const double fullScale = (double) ((1 << (format->bitsPerSample - 1)) - 1);
    const double lowest = -fullScale - 1.0;

    for (int i = 0; i < format->numFrames; ++i)
        for (int ch = 0; ch < numChannels; ++ch)
        {
            double v = std::floor (samples[(size_t) ch][(size_t) i] * fullScale + 0.5);
            v = std::min (fullScale, std::max (lowest, v));
            put ((uint32_t) (int32_t) v, bytesPerSample);   // two's complement, little-endian
        }

    return bytes;
}

bool writeFiles (const std::string& folder, std::string& error)
{
    for (int room = 0; room < numRooms; ++room)
    {
        const auto bytes = makeWavFile (room);
        const std::string path = folder + "/" + formats[room].fileName;
        const std::string temp = path + ".tmp";

        {
            std::ofstream out (temp, std::ios::binary | std::ios::trunc);
            out.write (reinterpret_cast<const char*> (bytes.data()), (std::streamsize) bytes.size());
            out.close();

            if (! out)
            {
                std::remove (temp.c_str());
                error = "cannot write " + temp;
                return false;
            }
        }

        if (std::rename (temp.c_str(), path.c_str()) != 0)
        {
            std::remove (temp.c_str());
            error = "cannot rename " + temp + " to " + path;
            return false;
        }
    }

    return true;
}
}
