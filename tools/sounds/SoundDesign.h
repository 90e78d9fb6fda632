// Synthesis of the eight hand-percussion instruments. Every sound is made from a stochastic model of
// the thing itself: beads or seeds colliding with a shell (noise grains through the shell's
// resonances), jingles and bells (banks of inharmonic modes), a gourd's cavity (low modes struck by
// the seed mass). Deterministic: the same instrument, layer and variation always give the same frames.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace sounds
{
constexpr double sampleRate = 44100.0;

// One synthesised variation: interleaved frames in -1..1, the channel count and the frame at which
// the hit's transient begins.
struct Hit
{
    std::vector<float> frames;
    int channels = 1;
    int onset = 0;

    int numFrames() const { return (int) (frames.size() / (size_t) channels); }
};

// layer: 1 (softest) .. 8 (loudest), 0 for the accent layer above them. variation: 1-based.
Hit synthesise (int instrument, int layer, int variation);

// Peak level in dBFS that a layer is normalised to (before the small per-variation spread).
double layerPeakDb (int layer);
} // namespace sounds
