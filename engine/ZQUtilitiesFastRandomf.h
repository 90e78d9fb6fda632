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
// and still yields exactly the xorshift128 sequence from a fresh state; the
// synthesiser starts each slot at its own place in it.

#include <cstdint>

struct ZQUtilitiesFastRandomState
{
    std::uint32_t x = 123456789u;
    std::uint32_t y = 362436069u;
    std::uint32_t z = 521288629u;
    std::uint32_t w = 88675123u;
};

// The state of slot `slot` (0..11): the published seeds advanced by slot x 2^24 steps, so that every
// slot draws its own stretch of the one sequence (each stretch lasts over three million humanized
// events) and slots started together do not humanize alike. Slot 0 keeps the published seeds;
// other values give slot 0's state.
inline ZQUtilitiesFastRandomState ZQUtilitiesFastRandomStateForSlot (int slot) noexcept
{
    static constexpr ZQUtilitiesFastRandomState states[12] = {
        { 123456789u, 362436069u, 521288629u, 88675123u },
        { 1510054606u, 1593561811u, 2365053077u, 3034417558u },
        { 3983511841u, 836250651u, 927729140u, 4043864430u },
        { 723013826u, 3826059186u, 834898579u, 310378158u },
        { 1452524880u, 2867324302u, 1776367305u, 3965080973u },
        { 475732355u, 3261416723u, 2838393304u, 935990473u },
        { 3930615910u, 536718071u, 3220481432u, 1051429513u },
        { 4032028940u, 2002034550u, 1202982384u, 1269879869u },
        { 3754007504u, 3035350351u, 4099354065u, 3372574270u },
        { 1531530913u, 1376007413u, 280982462u, 3119291563u },
        { 1684344866u, 1580326692u, 2024287657u, 1735490991u },
        { 2821390522u, 424789563u, 1559904274u, 1361535000u },
    };

    return slot >= 0 && slot < 12 ? states[slot] : states[0];
}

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
