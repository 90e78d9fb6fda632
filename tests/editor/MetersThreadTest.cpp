#include "Meters.h"

#include <gtest/gtest.h>

#include <thread>
#include <vector>

// The audio thread only ever raises the output peak; the window's tick takes it and resets it. A peak
// raised between the tick's read and its reset must still reach the display.
TEST (MetersThread, NoPeakRaisedDuringTicksIsLost)
{
    constexpr int peaks = 20000;
    std::atomic<float> peak { 0.0f };
    std::atomic<bool> done { false };

    std::thread audio ([&]
    {
        for (int k = 1; k <= peaks; ++k)
        {
            // Wait until the previous peak was taken, then raise the next one (as the engine does).
            while (peak.load (std::memory_order_relaxed) != 0.0f)
                std::this_thread::yield();

            auto current = peak.load (std::memory_order_relaxed);
            const auto value = (float) k;
            while (value > current && ! peak.compare_exchange_weak (current, value, std::memory_order_relaxed)) {}
        }
        done = true;
    });

    std::vector<float> seen;
    seen.reserve (peaks);

    while (! done.load() || peak.load() != 0.0f)
    {
        const float v = Meters::takePeak (peak);
        if (v != 0.0f)
            seen.push_back (v);
    }

    audio.join();

    ASSERT_EQ ((int) seen.size(), peaks);
    for (int k = 1; k <= peaks; ++k)
        ASSERT_EQ (seen[(size_t) k - 1], (float) k);
}
