// Zero-latency convolution of one channel with a fixed impulse response, on FFTW's real transforms.
//
// The response is split into levels of partitions that grow in powers of two. The head's short
// partitions give every output sample at once: a call transforms the head block gathered so far.
// Each further level starts one of its partitions into the response, so its transform is due only
// once its whole input block is in, and then gives its share of the whole next block. Every level
// is a frequency-domain delay line (overlap-add). The partition sizes depend on the response alone,
// never on the size of the calls: small calls cost little whatever block the host announced, and
// calls of any size give the same convolution. Input that has been exactly zero for longer than
// the response plus the internal buffering leaves the state exactly zero: from then on a call
// costs nothing until a non-zero sample comes, and that sample is heard exactly as if the
// convolution had run all along.
#pragma once

#include <cstddef>
#include <cstdint>

class RoomConvolver
{
public:
    RoomConvolver() = default;
    ~RoomConvolver();

    RoomConvolver (const RoomConvolver&) = delete;
    RoomConvolver& operator= (const RoomConvolver&) = delete;

    // Outside the audio thread: spectra, plans and buffers. The state starts silent. An empty
    // response acts as silence.
    void prepare (const float* impulseResponse, int length);

    // Back to silence, keeping the response.
    void reset() noexcept;

    // Audio thread. `input` may be `output`; n may be any size.
    void process (const float* input, float* output, int n) noexcept;

    // What processing n samples of silence does, for a convolution that is idle (nothing otherwise).
    void skipSilence (int n) noexcept;

    // True while the state is exactly zero and the last input was silent: the next silent call
    // does no work.
    bool isIdle() const noexcept { return idle; }

    // A convolution that never skips its work (the reference the skipping is checked against).
    void setSkipsSilence (bool shouldSkip) noexcept { skipsSilence = shouldSkip; }

    // The head's partition (fixed and small: a call of fewer samples still transforms a whole head
    // block) and the partition of each level, the head's first, in samples.
    static constexpr int headPartitionSize = 64;
    static constexpr int maxLevels = 5;
    int getNumLevels() const noexcept { return numLevels; }
    int getPartitionSize (int level) const noexcept { return level >= 0 && level < numLevels ? levels[level].partition : 0; }

private:
    // One level of partitions: a frequency-domain delay line of the input's spectra (split real and
    // imaginary parts) against the response's, which carry the inverse transform's 1/N.
    struct Level
    {
        int partition = 0;        // samples per partition; the transforms are twice as long
        int numSegments = 0;
        int bins = 0;             // partition + 1, padded to a multiple of 8 (the padding stays zero)
        int newest = 0;           // ring index of the most recent input spectrum
        int pos = 0;              // phase within the current block of this level
        float* responseRe = nullptr;
        float* responseIm = nullptr;
        float* inputRe = nullptr; // ring of numSegments spectra
        float* inputIm = nullptr;
        float* accRe = nullptr;
        float* accIm = nullptr;
        float* timeIn = nullptr;  // 2 * partition: the block being gathered, then zeros
        float* timeOut = nullptr; // 2 * partition
        float* overlap = nullptr; // partition
        float* spectrum = nullptr; // (partition + 1) interleaved complex values
        float* output = nullptr;  // later levels: their share of the current block (partition)
        void* forward = nullptr;
        void* inverse = nullptr;

        void allocate (int partitionSize, int segments, bool withOutput);
        void release() noexcept;
        void clear() noexcept;
        bool isClear() const noexcept;   // everything clear() sets is zero
        void setResponse (const float* ir, int length, int offset);
        // The just-completed (or partial) block's spectrum into the ring slot `newest`.
        void transformInput() noexcept;
        // acc += sum over segments first..numSegments-1 of input[newest - s] x response[s].
        void accumulate (int firstSegment) noexcept;
        // timeOut = inverse transform of acc (+ the newest input times segment 0 when withNewest).
        void inverseOf (bool withNewest) noexcept;
        // A later level whose input block is complete: its share of the next block into `output`.
        void completeBlock() noexcept;
    };

    void releaseAll() noexcept;
    void advancePhases (int n) noexcept;
    void processPiece (const float* input, float* output, int m) noexcept;

    Level levels[maxLevels];       // levels[0] is the head
    int numLevels = 0;
    int64_t silentRun = 0;         // input samples that have been exactly zero, up to the last one
    int64_t silenceNeeded = 0;     // silent samples after which the state is exactly zero
    bool idle = true;
    bool skipsSilence = true;
    bool prepared = false;
};
