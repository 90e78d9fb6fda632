#include "RoomConvolver.h"

#include <fftw3.h>

#include <algorithm>
#include <cassert>
#include <cmath>
#include <cstring>
#include <mutex>
#include <new>

namespace
{
    // FFTW's planner (and plan destruction) share global state: one planner at a time in the
    // process. Executing plans is thread-safe and needs no lock.
    std::mutex& plannerMutex()
    {
        static std::mutex m;
        return m;
    }

    // Plans alive in the process (under the planner mutex). When the last one goes, FFTW's own
    // planner state goes too: a host may unload the plug-in, and that state would otherwise stay
    // behind for good.
    int livePlans = 0;

    void countPlan (void* plan) noexcept
    {
        if (plan != nullptr)
            ++livePlans;
    }

    float* allocateFloats (size_t count)
    {
        auto* p = static_cast<float*> (fftwf_malloc (sizeof (float) * std::max<size_t> (count, 1)));
        if (p == nullptr)
            throw std::bad_alloc();
        std::memset (p, 0, sizeof (float) * std::max<size_t> (count, 1));
        return p;
    }

    void freeFloats (float*& p) noexcept
    {
        if (p != nullptr)
            fftwf_free (p);
        p = nullptr;
    }

    int log2Of (int powerOfTwo) noexcept
    {
        int k = 0;
        while ((1 << k) < powerOfTwo)
            ++k;
        return k;
    }

    int ceilDiv (int a, int b) noexcept { return (a + b - 1) / b; }

    // Rough work per output sample of a level of partitions (transform pair plus the multiply-adds),
    // enough to choose the partition sizes. A complex multiply-add on split arrays is four multiplies,
    // four adds and six loads and stores: it weighs more than the transforms' flops.
    double levelCost (int partition, int segments) noexcept
    {
        const double n = 2.0 * partition;
        const double transforms = 2.0 * 2.5 * n * (double) log2Of ((int) n);
        const double multiplyAdds = 16.0 * (double) segments * (double) (partition + 1);
        return (transforms + multiplyAdds) / (double) partition;
    }

    fftwf_plan asPlan (void* p) noexcept { return static_cast<fftwf_plan> (p); }
}

//==============================================================================
void RoomConvolver::Level::allocate (int partitionSize, int segments, bool withOutput)
{
    partition = partitionSize;
    numSegments = segments;
    bins = ((partition + 1 + 7) / 8) * 8;
    newest = 0;
    pos = 0;

    const auto spectra = (size_t) bins * (size_t) numSegments;
    responseRe = allocateFloats (spectra);
    responseIm = allocateFloats (spectra);
    inputRe = allocateFloats (spectra);
    inputIm = allocateFloats (spectra);
    accRe = allocateFloats ((size_t) bins);
    accIm = allocateFloats ((size_t) bins);
    timeIn = allocateFloats (2 * (size_t) partition);
    timeOut = allocateFloats (2 * (size_t) partition);
    overlap = allocateFloats ((size_t) partition);
    spectrum = allocateFloats (2 * (size_t) (partition + 1));
    if (withOutput)
        output = allocateFloats ((size_t) partition);

    // Estimated plans: made quickly, without touching the arrays, and the same on every run.
    const std::lock_guard<std::mutex> lock (plannerMutex());
    forward = fftwf_plan_dft_r2c_1d (2 * partition, timeIn, reinterpret_cast<fftwf_complex*> (spectrum), FFTW_ESTIMATE);
    inverse = fftwf_plan_dft_c2r_1d (2 * partition, reinterpret_cast<fftwf_complex*> (spectrum), timeOut, FFTW_ESTIMATE);
    countPlan (forward);
    countPlan (inverse);
    if (forward == nullptr || inverse == nullptr)
        throw std::bad_alloc();
}

void RoomConvolver::Level::release() noexcept
{
    if (forward != nullptr || inverse != nullptr)
    {
        const std::lock_guard<std::mutex> lock (plannerMutex());
        for (auto* plan : { forward, inverse })
        {
            if (plan != nullptr)
            {
                fftwf_destroy_plan (asPlan (plan));
                --livePlans;
            }
        }

        if (livePlans == 0)
            fftwf_cleanup();
    }
    forward = inverse = nullptr;

    for (auto* p : { &responseRe, &responseIm, &inputRe, &inputIm, &accRe, &accIm, &timeIn, &timeOut, &overlap, &spectrum, &output })
        freeFloats (*p);

    partition = numSegments = bins = newest = pos = 0;
}

void RoomConvolver::Level::clear() noexcept
{
    if (partition == 0)
        return;

    const auto spectra = (size_t) bins * (size_t) numSegments;
    std::fill (inputRe, inputRe + spectra, 0.0f);
    std::fill (inputIm, inputIm + spectra, 0.0f);
    std::fill (accRe, accRe + bins, 0.0f);
    std::fill (accIm, accIm + bins, 0.0f);
    std::fill (timeIn, timeIn + 2 * partition, 0.0f);
    std::fill (timeOut, timeOut + 2 * partition, 0.0f);
    std::fill (overlap, overlap + partition, 0.0f);
    if (output != nullptr)
        std::fill (output, output + partition, 0.0f);
    newest = 0;
    pos = 0;
}

bool RoomConvolver::Level::isClear() const noexcept
{
    const auto zero = [] (const float* p, size_t n) { return std::all_of (p, p + n, [] (float x) { return x == 0.0f; }); };
    const auto spectra = (size_t) bins * (size_t) numSegments;
    return partition == 0
           || (zero (inputRe, spectra) && zero (inputIm, spectra) && zero (accRe, (size_t) bins) && zero (accIm, (size_t) bins)
               && zero (timeIn, 2 * (size_t) partition) && zero (timeOut, 2 * (size_t) partition) && zero (overlap, (size_t) partition)
               && (output == nullptr || zero (output, (size_t) partition)));
}

void RoomConvolver::Level::setResponse (const float* ir, int length, int offset)
{
    // The inverse transform is unscaled: its 1/N rides on the response.
    const float scale = 1.0f / (float) (2 * partition);

    for (int s = 0; s < numSegments; ++s)
    {
        std::fill (timeIn, timeIn + 2 * partition, 0.0f);
        const int begin = offset + s * partition;
        const int count = std::max (0, std::min (partition, length - begin));
        if (count > 0)
            std::copy (ir + begin, ir + begin + count, timeIn);

        fftwf_execute_dft_r2c (asPlan (forward), timeIn, reinterpret_cast<fftwf_complex*> (spectrum));

        float* re = responseRe + (size_t) s * (size_t) bins;
        float* im = responseIm + (size_t) s * (size_t) bins;
        for (int k = 0; k <= partition; ++k)
        {
            re[k] = spectrum[2 * k] * scale;
            im[k] = spectrum[2 * k + 1] * scale;
        }
    }

    std::fill (timeIn, timeIn + 2 * partition, 0.0f);
}

void RoomConvolver::Level::transformInput() noexcept
{
    fftwf_execute_dft_r2c (asPlan (forward), timeIn, reinterpret_cast<fftwf_complex*> (spectrum));

    float* __restrict re = inputRe + (size_t) newest * (size_t) bins;
    float* __restrict im = inputIm + (size_t) newest * (size_t) bins;
    const float* __restrict c = spectrum;
    for (int k = 0; k <= partition; ++k)
    {
        re[k] = c[2 * k];
        im[k] = c[2 * k + 1];
    }
}

void RoomConvolver::Level::accumulate (int firstSegment) noexcept
{
    float* __restrict ar = accRe;
    float* __restrict ai = accIm;
    const int n = bins;

    for (int s = firstSegment; s < numSegments; ++s)
    {
        int slot = newest - s;
        if (slot < 0)
            slot += numSegments;

        const float* __restrict xr = inputRe + (size_t) slot * (size_t) n;
        const float* __restrict xi = inputIm + (size_t) slot * (size_t) n;
        const float* __restrict hr = responseRe + (size_t) s * (size_t) n;
        const float* __restrict hi = responseIm + (size_t) s * (size_t) n;

        for (int k = 0; k < n; ++k)
        {
            ar[k] += xr[k] * hr[k] - xi[k] * hi[k];
            ai[k] += xr[k] * hi[k] + xi[k] * hr[k];
        }
    }
}

void RoomConvolver::Level::inverseOf (bool withNewest) noexcept
{
    float* __restrict c = spectrum;
    const float* __restrict ar = accRe;
    const float* __restrict ai = accIm;

    if (withNewest)
    {
        const float* __restrict xr = inputRe + (size_t) newest * (size_t) bins;
        const float* __restrict xi = inputIm + (size_t) newest * (size_t) bins;
        const float* __restrict hr = responseRe;
        const float* __restrict hi = responseIm;

        for (int k = 0; k <= partition; ++k)
        {
            c[2 * k] = ar[k] + (xr[k] * hr[k] - xi[k] * hi[k]);
            c[2 * k + 1] = ai[k] + (xr[k] * hi[k] + xi[k] * hr[k]);
        }
    }
    else
    {
        for (int k = 0; k <= partition; ++k)
        {
            c[2 * k] = ar[k];
            c[2 * k + 1] = ai[k];
        }
    }

    fftwf_execute_dft_c2r (asPlan (inverse), reinterpret_cast<fftwf_complex*> (spectrum), timeOut);
}

void RoomConvolver::Level::completeBlock() noexcept
{
    // The block just completed and the earlier ones give this level's share of the next block
    // whole: the level starts one of its partitions into the response.
    transformInput();
    std::fill (accRe, accRe + bins, 0.0f);
    std::fill (accIm, accIm + bins, 0.0f);
    accumulate (0);
    inverseOf (false);

    for (int k = 0; k < partition; ++k)
    {
        output[k] = timeOut[k] + overlap[k];
        overlap[k] = timeOut[partition + k];
    }

    std::fill (timeIn, timeIn + partition, 0.0f);
    newest = newest + 1 < numSegments ? newest + 1 : 0;
    pos = 0;
}

//==============================================================================
RoomConvolver::~RoomConvolver()
{
    releaseAll();
}

void RoomConvolver::releaseAll() noexcept
{
    for (auto& level : levels)
        level.release();
    numLevels = 0;
    prepared = false;
}

namespace
{
    // The cheapest partition sizes after the head for a response of `length` samples: level i
    // (partition P_i) covers the response from P_i to P_(i+1), the head from 0 to P_1.
    struct Partitioning
    {
        int sizes[RoomConvolver::maxLevels] = {};
        int count = 0;
        double cost = 0.0;
    };

    // The largest later partition: one transform of it is due within a single call, and this
    // bounds that call's work.
    constexpr int largestPartition = 8192;

    void searchPartitions (Partitioning& current, Partitioning& best, int length)
    {
        const int p = current.sizes[current.count - 1];
        const int start = current.count == 1 ? 0 : p;

        // This level as the last: it covers the rest of the response.
        {
            const double cost = current.cost + levelCost (p, ceilDiv (std::max (1, length - start), p));
            if (best.count == 0 || cost < best.cost)
            {
                best = current;
                best.cost = cost;
            }
        }

        if (current.count == RoomConvolver::maxLevels)
            return;

        for (int q = 2 * p; q < length && q <= largestPartition; q *= 2)
        {
            Partitioning next = current;
            next.cost += levelCost (p, (q - start) / p);
            next.sizes[next.count++] = q;
            searchPartitions (next, best, length);
        }
    }
}

void RoomConvolver::prepare (const float* impulseResponse, int length)
{
    releaseAll();

    length = impulseResponse != nullptr ? std::max (0, length) : 0;

    Partitioning first, best;
    first.sizes[0] = headPartitionSize;
    first.count = 1;
    searchPartitions (first, best, std::max (1, length));

    numLevels = best.count;
    silenceNeeded = 0;
    for (int i = 0; i < numLevels; ++i)
    {
        const int p = best.sizes[i];
        const int start = i == 0 ? 0 : p;
        const int end = i + 1 < numLevels ? best.sizes[i + 1] : std::max (1, length);
        auto& level = levels[i];
        level.allocate (p, ceilDiv (std::max (1, end - start), p), i > 0);
        if (length > start)
            level.setResponse (impulseResponse, std::min (length, end), start);

        silenceNeeded += (int64_t) p * (level.numSegments + (i == 0 ? 2 : 3));
    }

    prepared = true;
    reset();
}

void RoomConvolver::reset() noexcept
{
    for (int i = 0; i < numLevels; ++i)
        levels[i].clear();

    silentRun = 0;
    idle = true;
}

void RoomConvolver::process (const float* input, float* output, int n) noexcept
{
    if (n <= 0)
        return;

    if (! prepared)
    {
        std::fill (output, output + n, 0.0f);
        return;
    }

    int lastSound = n - 1;
    while (lastSound >= 0 && input[lastSound] == 0.0f)
        --lastSound;

    if (lastSound < 0)
    {
        silentRun += n;

        if (idle && skipsSilence)
        {
            advancePhases (n);
            std::fill (output, output + n, 0.0f);
            return;
        }
    }
    else
    {
        silentRun = n - 1 - lastSound;
    }

    idle = false;

    auto& head = levels[0];
    for (int done = 0; done < n;)
    {
        const int m = std::min (n - done, head.partition - head.pos);
        processPiece (input + done, output + done, m);
        done += m;
    }

    // Past this much silence every buffer holds exact zeros already (checked in debug builds), so
    // the skipped calls need only move the block positions on.
    if (skipsSilence && silentRun >= silenceNeeded)
    {
        assert (std::all_of (levels, levels + numLevels, [] (const Level& l) { return l.isClear(); }));
        silentRun = silenceNeeded;
        idle = true;
    }
}

void RoomConvolver::skipSilence (int n) noexcept
{
    if (! idle || ! skipsSilence || ! prepared || n <= 0)
        return;

    silentRun += n;
    advancePhases (n);
}

void RoomConvolver::advancePhases (int n) noexcept
{
    // The state is zero and stays so; only the block phases move on, so that a sound that comes
    // later is partitioned exactly as it would have been.
    for (int i = 0; i < numLevels; ++i)
        levels[i].pos = (int) (((int64_t) levels[i].pos + n) % levels[i].partition);
}

void RoomConvolver::processPiece (const float* input, float* output, int m) noexcept
{
    // A piece never crosses a head block, and so no block of a later level either.
    auto& head = levels[0];
    const int headSize = head.partition;
    std::copy (input, input + m, head.timeIn + head.pos);
    for (int i = 1; i < numLevels; ++i)
        std::copy (input, input + m, levels[i].timeIn + levels[i].pos);

    // The older blocks' share of this head block is the same for every piece of it.
    if (head.pos == 0)
    {
        std::fill (head.accRe, head.accRe + head.bins, 0.0f);
        std::fill (head.accIm, head.accIm + head.bins, 0.0f);
        head.accumulate (1);
    }

    head.transformInput();
    head.inverseOf (true);

    {
        const float* __restrict y = head.timeOut + head.pos;
        const float* __restrict o = head.overlap + head.pos;
        for (int j = 0; j < m; ++j)
            output[j] = y[j] + o[j];
    }

    for (int i = 1; i < numLevels; ++i)
    {
        auto& level = levels[i];
        const float* __restrict t = level.output + level.pos;
        for (int j = 0; j < m; ++j)
            output[j] += t[j];
        level.pos += m;
    }

    head.pos += m;
    if (head.pos == headSize)
    {
        std::copy (head.timeOut + headSize, head.timeOut + 2 * headSize, head.overlap);
        std::fill (head.timeIn, head.timeIn + headSize, 0.0f);
        head.newest = head.newest + 1 < head.numSegments ? head.newest + 1 : 0;
        head.pos = 0;
    }

    for (int i = 1; i < numLevels; ++i)
        if (levels[i].pos == levels[i].partition)
            levels[i].completeBlock();
}
