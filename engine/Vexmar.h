#pragma once

// Four-lane single-precision vector used by the reverb and its EQs, with the
// polynomial exp / sin / cos the reverb relies on.
//
// Every operation rounds exactly like scalar IEEE single precision lane by
// lane, so the SSE2 path and the portable path give identical bits. The
// transcendental functions are our own polynomials rather than the C
// library's so that the reverb sounds bit-for-bit the same on every machine.
// (This only holds when the compiler does not fuse multiply-adds: build the
// DSP with -ffp-contract=off.)

#include <cmath>
#include <cstdint>
#include <cstring>

#if defined(__SSE2__) || defined(_M_X64) || (defined(_M_IX86_FP) && _M_IX86_FP >= 2)
 #include <emmintrin.h>
 #define VEXMAR_SSE2 1
#else
 #define VEXMAR_SSE2 0
#endif

namespace Vexmar
{

struct alignas (16) v4f
{
#if VEXMAR_SSE2
    __m128 v;

    v4f() noexcept : v (_mm_setzero_ps()) {}
    v4f (__m128 x) noexcept : v (x) {}
    v4f (float x) noexcept : v (_mm_set1_ps (x)) {}
    v4f (float a, float b, float c, float d) noexcept : v (_mm_setr_ps (a, b, c, d)) {}

    static v4f load (const float* p) noexcept       { return _mm_load_ps (p); }
    void store (float* p) const noexcept            { _mm_store_ps (p, v); }

    float get (int lane) const noexcept
    {
        alignas (16) float f[4];
        _mm_store_ps (f, v);
        return f[lane & 3];
    }

    void set (int lane, float x) noexcept
    {
        alignas (16) float f[4];
        _mm_store_ps (f, v);
        f[lane & 3] = x;
        v = _mm_load_ps (f);
    }

    float lane0() const noexcept { return _mm_cvtss_f32 (v); }

    friend v4f operator+ (v4f a, v4f b) noexcept { return _mm_add_ps (a.v, b.v); }
    friend v4f operator- (v4f a, v4f b) noexcept { return _mm_sub_ps (a.v, b.v); }
    friend v4f operator* (v4f a, v4f b) noexcept { return _mm_mul_ps (a.v, b.v); }
    friend v4f operator/ (v4f a, v4f b) noexcept { return _mm_div_ps (a.v, b.v); }
    v4f operator-() const noexcept               { return _mm_xor_ps (v, _mm_set1_ps (-0.0f)); }
#else
    float f[4];

    v4f() noexcept : f { 0.0f, 0.0f, 0.0f, 0.0f } {}
    v4f (float x) noexcept : f { x, x, x, x } {}
    v4f (float a, float b, float c, float d) noexcept : f { a, b, c, d } {}

    static v4f load (const float* p) noexcept       { return { p[0], p[1], p[2], p[3] }; }
    void store (float* p) const noexcept            { for (int i = 0; i < 4; ++i) p[i] = f[i]; }
    float get (int lane) const noexcept             { return f[lane & 3]; }
    void set (int lane, float x) noexcept           { f[lane & 3] = x; }
    float lane0() const noexcept                    { return f[0]; }

    friend v4f operator+ (v4f a, v4f b) noexcept { return { a.f[0] + b.f[0], a.f[1] + b.f[1], a.f[2] + b.f[2], a.f[3] + b.f[3] }; }
    friend v4f operator- (v4f a, v4f b) noexcept { return { a.f[0] - b.f[0], a.f[1] - b.f[1], a.f[2] - b.f[2], a.f[3] - b.f[3] }; }
    friend v4f operator* (v4f a, v4f b) noexcept { return { a.f[0] * b.f[0], a.f[1] * b.f[1], a.f[2] * b.f[2], a.f[3] * b.f[3] }; }
    friend v4f operator/ (v4f a, v4f b) noexcept { return { a.f[0] / b.f[0], a.f[1] / b.f[1], a.f[2] / b.f[2], a.f[3] / b.f[3] }; }
    v4f operator-() const noexcept               { return { -f[0], -f[1], -f[2], -f[3] }; }
#endif

    v4f& operator+= (v4f o) noexcept { return *this = *this + o; }
    v4f& operator-= (v4f o) noexcept { return *this = *this - o; }
    v4f& operator*= (v4f o) noexcept { return *this = *this * o; }

    /** True when every lane compares equal (a NaN lane never does). */
    bool allEqual (v4f o) const noexcept
    {
        for (int i = 0; i < 4; ++i)
            if (! (get (i) == o.get (i)))
                return false;
        return true;
    }
};

/** Four 32-bit integers, used for buffer indices. */
struct alignas (16) v4i
{
    int32_t i[4];
};

//==============================================================================
// Lane-wise helpers. Masks are "all bits set" per true lane, as SSE compares give.

#if VEXMAR_SSE2
inline v4f vmin (v4f a, v4f b) noexcept          { return _mm_min_ps (a.v, b.v); }
inline v4f vmax (v4f a, v4f b) noexcept          { return _mm_max_ps (a.v, b.v); }
inline v4f vsqrt (v4f a) noexcept                { return _mm_sqrt_ps (a.v); }
inline v4f vabs (v4f a) noexcept                 { return _mm_andnot_ps (_mm_set1_ps (-0.0f), a.v); }
inline v4f cmpLessEqual (v4f a, v4f b) noexcept  { return _mm_cmple_ps (a.v, b.v); }
inline v4f cmpLess (v4f a, v4f b) noexcept       { return _mm_cmplt_ps (a.v, b.v); }
inline v4f cmpEqual (v4f a, v4f b) noexcept      { return _mm_cmpeq_ps (a.v, b.v); }
inline v4f select (v4f mask, v4f ifTrue, v4f ifFalse) noexcept
{
    return _mm_or_ps (_mm_and_ps (mask.v, ifTrue.v), _mm_andnot_ps (mask.v, ifFalse.v));
}
/** Truncation toward zero; lanes must lie within the int32 range. */
inline v4f vtrunc (v4f a) noexcept               { return _mm_cvtepi32_ps (_mm_cvttps_epi32 (a.v)); }
inline v4i toInt (v4f a) noexcept
{
    v4i r;
    _mm_store_si128 (reinterpret_cast<__m128i*> (r.i), _mm_cvttps_epi32 (a.v));
    return r;
}
#else
inline v4f vmin (v4f a, v4f b) noexcept
{
    // Same NaN rule as minps: the second operand wins unless a < b.
    v4f r; for (int k = 0; k < 4; ++k) r.f[k] = a.f[k] < b.f[k] ? a.f[k] : b.f[k]; return r;
}
inline v4f vmax (v4f a, v4f b) noexcept
{
    v4f r; for (int k = 0; k < 4; ++k) r.f[k] = a.f[k] > b.f[k] ? a.f[k] : b.f[k]; return r;
}
inline v4f vsqrt (v4f a) noexcept                { v4f r; for (int k = 0; k < 4; ++k) r.f[k] = std::sqrt (a.f[k]); return r; }
inline v4f vabs (v4f a) noexcept                 { v4f r; for (int k = 0; k < 4; ++k) r.f[k] = std::fabs (a.f[k]); return r; }

namespace detail
{
    inline float maskFromBool (bool b) noexcept
    {
        const uint32_t bits = b ? 0xffffffffu : 0u;
        float f;
        std::memcpy (&f, &bits, 4);
        return f;
    }
    inline uint32_t bitsOf (float f) noexcept { uint32_t u; std::memcpy (&u, &f, 4); return u; }
    inline float floatOf (uint32_t u) noexcept { float f; std::memcpy (&f, &u, 4); return f; }
}

inline v4f cmpLessEqual (v4f a, v4f b) noexcept  { v4f r; for (int k = 0; k < 4; ++k) r.f[k] = detail::maskFromBool (a.f[k] <= b.f[k]); return r; }
inline v4f cmpLess (v4f a, v4f b) noexcept       { v4f r; for (int k = 0; k < 4; ++k) r.f[k] = detail::maskFromBool (a.f[k] < b.f[k]); return r; }
inline v4f cmpEqual (v4f a, v4f b) noexcept      { v4f r; for (int k = 0; k < 4; ++k) r.f[k] = detail::maskFromBool (a.f[k] == b.f[k]); return r; }
inline v4f select (v4f mask, v4f ifTrue, v4f ifFalse) noexcept
{
    v4f r;
    for (int k = 0; k < 4; ++k)
        r.f[k] = detail::floatOf ((detail::bitsOf (mask.f[k]) & detail::bitsOf (ifTrue.f[k]))
                                  | (~detail::bitsOf (mask.f[k]) & detail::bitsOf (ifFalse.f[k])));
    return r;
}
inline v4f vtrunc (v4f a) noexcept
{
    v4f r; for (int k = 0; k < 4; ++k) r.f[k] = (float) (int32_t) a.f[k]; return r;
}
inline v4i toInt (v4f a) noexcept
{
    v4i r; for (int k = 0; k < 4; ++k) r.i[k] = (int32_t) a.f[k]; return r;
}
#endif

/** Adds one to every index and wraps an index that reaches `size` to 0
    (indices must lie in 0..size-1 before the call). */
inline void advanceWrapped (v4i& index, int32_t size) noexcept
{
#if VEXMAR_SSE2
    __m128i v = _mm_load_si128 (reinterpret_cast<const __m128i*> (index.i));
    v = _mm_add_epi32 (v, _mm_set1_epi32 (1));
    v = _mm_andnot_si128 (_mm_cmpeq_epi32 (v, _mm_set1_epi32 (size)), v);
    _mm_store_si128 (reinterpret_cast<__m128i*> (index.i), v);
#else
    for (int k = 0; k < 4; ++k)
        if (++index.i[k] >= size)
            index.i[k] = 0;
#endif
}

/** (a - b) brought into 0..size-1, for results within -size..2*size-1. */
inline v4i subtractWrapped (const v4i& a, const v4i& b, int32_t size) noexcept
{
    v4i r;
#if VEXMAR_SSE2
    const __m128i sizeV = _mm_set1_epi32 (size);
    __m128i v = _mm_sub_epi32 (_mm_load_si128 (reinterpret_cast<const __m128i*> (a.i)),
                               _mm_load_si128 (reinterpret_cast<const __m128i*> (b.i)));
    v = _mm_add_epi32 (v, _mm_and_si128 (_mm_cmplt_epi32 (v, _mm_setzero_si128()), sizeV));
    v = _mm_sub_epi32 (v, _mm_and_si128 (_mm_cmpgt_epi32 (v, _mm_set1_epi32 (size - 1)), sizeV));
    _mm_store_si128 (reinterpret_cast<__m128i*> (r.i), v);
#else
    for (int k = 0; k < 4; ++k)
    {
        int32_t v = a.i[k] - b.i[k];
        if (v < 0) v += size;
        if (v >= size) v -= size;
        r.i[k] = v;
    }
#endif
    return r;
}

/** Sum of the four lanes, added lane 3, then 2, then 1, then 0. */
inline float sumLanes (v4f a) noexcept
{
    alignas (16) float f[4];
    a.store (f);
    return ((f[3] + f[2]) + f[1]) + f[0];
}

/** Lane k of buffer[index[k]]. */
inline v4f gather (const v4f* buffer, const v4i& index) noexcept
{
    const float* base = reinterpret_cast<const float*> (buffer);
    alignas (16) float f[4] = { base[4 * index.i[0] + 0], base[4 * index.i[1] + 1],
                                base[4 * index.i[2] + 2], base[4 * index.i[3] + 3] };
    return v4f::load (f);
}

//==============================================================================
// Polynomial transcendental functions. Lane-wise; constants and evaluation
// order are fixed so the results do not depend on the platform's libm.

namespace detail
{
    inline float floorLane (float x) noexcept
    {
        const float t = (float) (int32_t) x;
        return t > x ? t - 1.0f : t;
    }

    /** 2^n for an integer n; n <= -127 gives 0 and n >= 128 gives infinity. */
    inline float pow2Int (int32_t n) noexcept
    {
        if (n < -127) n = -127;
        if (n > 128)  n = 128;
        const uint32_t bits = (uint32_t) (n + 127) << 23;
        float f;
        std::memcpy (&f, &bits, 4);
        return f;
    }
}

/** e^x, lane-wise. */
inline v4f vexp (v4f xIn) noexcept
{
    alignas (16) float in[4], out[4];
    xIn.store (in);

    for (int k = 0; k < 4; ++k)
    {
        float x = in[k];

        if (x != x)
        {
            out[k] = x;
            continue;
        }

        x = x < -88.37626f ? -88.37626f : (x > 88.37626f ? 88.37626f : x);
        const float n = detail::floorLane (x * 1.442695f + 0.5f);
        const float r = (x - 0.6933594f * n) + 0.00021219444f * n;
        const float p = ((((0.00019875691f * r + 0.0013981999f) * r + 0.008333452f) * r
                            + 0.041665796f) * r + 0.16666666f) * r + 0.5f;
        const float r2 = r * r;
        out[k] = detail::pow2Int ((int32_t) n) * ((p * r2 + r) + 1.0f);
    }

    return v4f::load (out);
}

/** Sine and cosine of w, lane-wise (accurate for |w| below a few thousand). */
inline void vsincos (v4f wIn, v4f& sinOut, v4f& cosOut) noexcept
{
    alignas (16) float w[4], s[4], c[4];
    wIn.store (w);

    for (int k = 0; k < 4; ++k)
    {
        const float x = std::fabs (w[k]);
        int32_t j = (int32_t) (x * 1.2732395f);
        j = (j + 1) & ~1;
        const float y = (float) j;
        const float xr = ((x - 0.78515625f * y) - 0.00024187565f * y) - 3.774895e-08f * y;
        const float z = xr * xr;

        const float cosPoly = (1.0f - 0.5f * z) + (z * z) * ((2.4433157e-05f * z - 0.0013887316f) * z + 0.041666646f);
        const float sinPoly = xr + (xr * z) * ((-0.00019515296f * z + 0.008332161f) * z - 0.16666655f);

        const bool swap = (j & 2) != 0;
        float sv = swap ? cosPoly : sinPoly;
        float cv = swap ? sinPoly : cosPoly;

        const bool sinNegative = ((j & 4) != 0) != (w[k] < 0.0f);
        const bool cosNegative = (((j - 2) & 4) == 0);

        s[k] = sinNegative ? -sv : sv;
        c[k] = cosNegative ? -cv : cv;
    }

    sinOut = v4f::load (s);
    cosOut = v4f::load (c);
}

inline v4f vsin (v4f w) noexcept { v4f s, c; vsincos (w, s, c); return s; }
inline v4f vcos (v4f w) noexcept { v4f s, c; vsincos (w, s, c); return c; }
inline v4f vtan (v4f w) noexcept { v4f s, c; vsincos (w, s, c); return s / c; }

} // namespace Vexmar

namespace ZQChannelLayout
{
    struct ZQChannelLayoutStatics
    {
        /** 0.707 in every lane: the level of the reverb's stereo width mix. */
        static inline const Vexmar::v4f v0707 { 0.707f };
    };
}
