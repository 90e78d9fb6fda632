// Peak values that the audio thread raises while the editor reads and resets them.
#pragma once

#include <atomic>

// Raises `peak` to `value` if that is larger, and never lowers it: a reset made by the reader since
// the render began is not undone by a stale value, and a larger value is never lost to a race.
inline void raisePeak (std::atomic<float>& peak, float value) noexcept
{
    auto current = peak.load (std::memory_order_relaxed);
    while (value > current && ! peak.compare_exchange_weak (current, value, std::memory_order_relaxed))
    {
    }
}
