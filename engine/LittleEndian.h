// Little-endian words in byte buffers: every stored format of ours (states, patterns, presets,
// archives, reverb presets) is little-endian whatever the machine. The caller makes sure that the
// bytes lie inside its buffer.
#pragma once

#include <cstdint>
#include <cstring>

namespace LittleEndian
{
inline uint16_t readU16 (const void* bytes) noexcept
{
    const auto* p = static_cast<const uint8_t*> (bytes);
    return (uint16_t) ((uint32_t) p[0] | ((uint32_t) p[1] << 8));
}

inline uint32_t readU32 (const void* bytes) noexcept
{
    const auto* p = static_cast<const uint8_t*> (bytes);
    return (uint32_t) p[0] | ((uint32_t) p[1] << 8) | ((uint32_t) p[2] << 16) | ((uint32_t) p[3] << 24);
}

inline int32_t readI32 (const void* bytes) noexcept
{
    const uint32_t u = readU32 (bytes);
    int32_t v;
    std::memcpy (&v, &u, sizeof (v));
    return v;
}

inline float readF32 (const void* bytes) noexcept
{
    const uint32_t u = readU32 (bytes);
    float v;
    std::memcpy (&v, &u, sizeof (v));
    return v;
}

inline void writeU32 (void* bytes, uint32_t v) noexcept
{
    auto* p = static_cast<uint8_t*> (bytes);
    p[0] = (uint8_t) v;
    p[1] = (uint8_t) (v >> 8);
    p[2] = (uint8_t) (v >> 16);
    p[3] = (uint8_t) (v >> 24);
}

inline void writeI32 (void* bytes, int32_t v) noexcept
{
    uint32_t u;
    std::memcpy (&u, &v, sizeof (u));
    writeU32 (bytes, u);
}

inline void writeF32 (void* bytes, float v) noexcept
{
    uint32_t u;
    std::memcpy (&u, &v, sizeof (u));
    writeU32 (bytes, u);
}
}
