#pragma once

// Marsaglia's xorshift128 with its published seeds: the cheap random source of
// time, velocity, pitch, duration and gain humanize.
//
// The generator state is a value, not a process-wide global: every ZQSequencer
// owns one and only the audio thread that renders that slot steps it. A single
// shared state would be stepped without synchronisation whenever a host renders
// two plug-in instances on different threads, and making one shared 128-bit
// state safe would need either a lock (not allowed on the audio thread) or a
// 16-byte compare-and-swap that is not portably lock-free. Owning the state per
// sequencer keeps the step lock-free, keeps every slot's sequence deterministic
// and still yields exactly the xorshift128 sequence from a fresh state.

#include <cstdint>

struct ZQUtilitiesFastRandomState
{
    std::uint32_t x = 123456789u;
    std::uint32_t y = 362436069u;
    std::uint32_t z = 521288629u;
    std::uint32_t w = 88675123u;
};

// Advances the generator by one step and returns a value in [-1, 1].
inline float ZQUtilitiesFastRandomf (ZQUtilitiesFastRandomState& s) noexcept
{
    const std::uint32_t t = s.x ^ (s.x << 11);
    s.x = s.y;
    s.y = s.z;
    s.z = s.w;
    s.w = s.w ^ (s.w >> 19) ^ t ^ (t >> 8);

    const float r = static_cast<float> (s.w & 0xFFFFFFu);
    return (r + r) / 16777215.0f - 1.0f;
}
