#pragma once

// The algorithmic stereo reverb: pre-delay, pre EQ, early reflections, an
// allpass diffuser, two banks of damped combs plus a modulated comb per side,
// an output allpass, a post EQ and an early/late and stereo-width mix. Three
// internal structures (0 large, 1 medium, 2 small) differ only in their tables;
// the nine reverb types the user sees are presets over them.
//
// Threads: applyPreset / applyReverbType / setDecayTarget may be called from
// any non-audio thread at any time; the settings are handed to the audio thread
// whole, through a lock-free mailbox, and take effect at the start of the next
// processed block. prepare() must not run concurrently with process().

#include "Vexmar.h"
#include "ZQDelayLine.h"
#include "ZQEQStereo.h"
#include "ZQSmoothedValue.h"

#include <atomic>
#include <cstdint>
#include <mutex>

/** Per-structure tables of delays (in samples) and gains, built for one sample rate. */
struct ZQReverbTypeSettings
{
    static constexpr int maxRows = 10;

    struct Stage
    {
        int rows = 0;
        Vexmar::v4f delays[maxRows];
        Vexmar::v4f gains[maxRows];
        Vexmar::v4f spreadOffsets[maxRows];
        Vexmar::v4f laneGain { 1.0f };
    };

    enum StageIndex { earlyReflections = 0, diffuser = 1, combs = 2, modulatedCombs = 3 };

    Stage stages[3][4];
    int type = 2;
    bool built = false;

    void build (float sampleRate) noexcept;
    void destroy() noexcept;

    const Stage& stage (int t, StageIndex s) const noexcept { return stages[t][s]; }
};

class ZQReverb
{
public:
    //==============================================================================
    /** A reverb preset decoded into the units the reverb works in. */
    struct PresetSettings
    {
        float preDelayMs = 0.0f;
        bool preEQBypass = false;
        int32_t preEQType = 0;
        float preEQFrequency = 0.0f, preEQQ = 0.0f, preEQGainDb = 0.0f;
        bool postEQBypass = false;
        int32_t postEQType = 0;
        float postEQFrequency = 0.0f, postEQQ = 0.0f, postEQGainDb = 0.0f;
        float dampingHz = 0.0f;
        float diffusion = 0.0f;     // 0..1
        float spread = 0.0f;        // 0..1
        float modRate = 0.0f;       // hertz
        float modDepth = 0.0f;      // 0..1
        int32_t algorithmType = 0;  // 0..2
        float erLrMix = 0.0f;       // 0..1
    };

    /** 26 little-endian f32 normalised values (0..1), then a u32 that is not read. */
    static constexpr int presetValueCount = 26;
    static constexpr int presetSize = 108;
    static constexpr int presetMinimumSize = presetValueCount * 4;

    /** Decodes a preset. Refuses (false, `out` untouched) a null pointer or fewer
        than 104 bytes; never reads past `size`. Non-finite values count as 0 and
        every value is held within 0..1, so types and EQ types stay in range. */
    static bool decodePreset (const void* data, int size, PresetSettings& out) noexcept;

    //==============================================================================
    ZQReverb();
    ~ZQReverb();

    ZQReverb (const ZQReverb&) = delete;
    ZQReverb& operator= (const ZQReverb&) = delete;

    /** Applies a reverb preset at the start of the next processed block.
        Any non-audio thread. Returns false and changes nothing for a bad preset. */
    bool applyPreset (const void* data, int size);

    /** Applies the embedded preset of reverb type 0..8 (clamped). Any non-audio thread. */
    bool applyReverbType (int reverbType);

    /** The embedded resource name of reverb type 0..8 (clamped). */
    static const char* presetResourceName (int reverbType) noexcept;

    /** Decay time in seconds that the tank ramps to from the next block on.
        Any thread; non-finite values are ignored. */
    void setDecayTarget (float seconds) noexcept;

    /** Sizes the lines and tables for a sample rate (8 kHz to 768 kHz; re-dimensions
        only when the rate changes) and applies pending settings. Not on the audio
        thread and never during process(). Returns false when a buffer could not
        be allocated; the reverb then stays silent. */
    bool prepare (double sampleRate);

    /** Runs one block of stereo sends in place: left/right hold the input and
        receive the reverb. Before a successful prepare() the output is silence. */
    void process (float* left, float* right, int numSamples) noexcept;

    /** True when every line has its buffer for the prepared rate. */
    bool isReady() const noexcept { return ready; }

    /** True while the reverb rests: its input has been exactly zero for longer than its longest
        line and every value written into the lines meanwhile, and every filter and tap state,
        stayed below silenceLevel, so all of them were set to zero. A resting process() only moves
        the controls (ramps, crossfades, the LFOs) on as in time and returns silence; it plays
        again from the first non-zero input sample, as a reverb that had run all along would (the
        dropped tail lay below silenceLevel). */
    bool isIdle() const noexcept { return idle; }

    static constexpr float silenceLevel = 1.0e-7f;  // -140 dB

    /** The longest stretch of samples each stage of the signal path takes at a time. */
    static constexpr int chunkLength = 128;
    static_assert (chunkLength <= (int) ZQDelayLine::guardLength, "a chunk's taps must not run past a line's copies");

    /** Whether the reverb may rest when silent (a reverb that never does is the reference it is
        compared with). */
    bool restWhenSilent = true;

    //==============================================================================
    // Stages. Public so that tests can look inside.

    struct EarlyStage
    {
        ZQDelayLine line { 1 };     // every lane is written the same feed
        Vexmar::v4f output;
        Vexmar::v4f tapDelays[5];
        Vexmar::v4f tapGains[5];
        int rows = 0;
        ZQDelayLine::Tap taps[5];   // read positions for tapDelays
    };

    struct PreDelayStage
    {
        ZQDelayLine line { 2 };     // written {L, L, R, R}
        Vexmar::v4f output;
        Vexmar::v4f tapDelays[2];
        Vexmar::v4f tapGains[2];
        int activeTap = 0;
        int crossfadeCountdown = 0;
        Vexmar::v4f crossfadeStep { 1.0f / 4096.0f };
        bool isZero = false;
        ZQDelayLine::Tap taps[2];   // read positions for tapDelays
    };

    struct AllpassStage
    {
        ZQDelayLine line;
        Vexmar::v4f gain;
        Vexmar::v4f output;
    };

    static constexpr int crossfadeLength = 4096;

    float sampleRate = 0.0f;
    Vexmar::v4f sampleRateLanes;
    EarlyStage earlyLeft, earlyRight;
    PreDelayStage preDelay;
    AllpassStage diffuser;
    AllpassStage outputDiffuser;
    int combRows = 0;
    ZQCombDelayLine combsLeft[5], combsRight[5];
    ZQModCombDelayLine modCombLeft, modCombRight;
    ZQEQStereo preEQ, postEQ;

    ZQSmoothedValue preDelayMs { 0.01f };
    ZQSmoothedValue decaySeconds { 1.3f };
    ZQSmoothedValue dampingHz { 0.8f };
    ZQSmoothedValue spread { 0.7f };
    ZQSmoothedValue modRate { 0.2f };
    ZQSmoothedValue modDepth { 0.25f };
    ZQSmoothedValue diffusion { 1.0f };
    ZQSmoothedValue erLrMix { 0.5f };

    // Requests (audio thread copies of the last applied preset) and the values last acted on.
    float preEQFrequency = 1000.0f, preEQFrequencySeen = 1000.0f;
    float preEQQ = 0.1f, preEQQSeen = 0.1f;
    float preEQGainDb = 1.0f, preEQGainDbSeen = 1.0f;
    float postEQFrequency = 1000.0f, postEQFrequencySeen = 1000.0f;
    float postEQQ = 0.1f, postEQQSeen = 0.1f;
    float postEQGainDb = 1.0f, postEQGainDbSeen = 1.0f;
    int32_t preEQTypeRequest = 4, preEQTypeSeen = 4;
    int32_t postEQTypeRequest = 4, postEQTypeSeen = 4;
    // Structure 2 is what runs until a preset selects another, so the request
    // and the value last acted on start there too; a first preset choosing
    // structure 0 is then a change like any other.
    int32_t typeRequest = 2, typeSeen = 2;
    bool preEQBypass = false, postEQBypass = false;

    Vexmar::v4f combGain;
    ZQReverbTypeSettings typeSettings;

    //==============================================================================
    // Operations of the tank, on the audio thread (or in prepare()).

    /** Switches structure t (clamped to 0..2) in and silences the tail. In prepare() every line is
        cleared at once; on the audio thread the clearing is spread over the next blocks (see
        clearEntriesPerSample), and the reverb stays silent until it is done. */
    void updateType (int t, bool clearAtOnce = false) noexcept;

    /** True while lines are still being cleared after a structure change. */
    bool isClearingLines() const noexcept { return clearLine < numTankLines; }

    // Entries zeroed per sample of a block while the lines are cleared after a structure change (at
    // most a kilobyte): a muted block costs less than a running one, and the whole clear takes about
    // the same 55 ms of audio at every rate, since the lines grow with the rate.
    static constexpr uint32_t clearEntriesPerSample = 64;
    // Entries zeroed in the last processed block (tests and benchmarks look at it).
    uint32_t entriesClearedLastBlock = 0;
    void updateForNewState() noexcept;
    void updateDecay (const Vexmar::v4f& seconds) noexcept;
    void updateDamping (const Vexmar::v4f& hertz) noexcept;
    void updateModulationRate (float hertz) noexcept;
    void updateModulationDepth (float depth) noexcept;

    /** Applies whatever the mailbox holds and the decay request (audio thread or prepare()). */
    void applyPendingSettings() noexcept;

private:
    static constexpr int numTankLines = 17;
    ZQDelayLine& tankLine (int index) noexcept;
    void clearSomeLines (int numSamples) noexcept;
    void finishClearingLines() noexcept;
    void markTankClear() noexcept;
    void advanceMutedSample() noexcept;

    struct SampleControls { float spread, erLrMix, diffusion; };
    SampleControls nextSampleControls() noexcept;
    bool controlsRamping() const noexcept;
    bool stepPreDelayCrossfade() noexcept;

    // The signal path runs stage by stage over chunks of up to chunkLength samples (see below): every stage
    // feeds only later ones (the feedback of a comb or allpass stays inside its own line), so each
    // stage can take a whole chunk with its state held in registers, doing per sample exactly the
    // arithmetic of a sample-at-a-time pass. While a control ramps, chunks are one sample long.
    void processChunk (float* left, float* right, int n, const SampleControls& c) noexcept;
    void runPreDelay (const float* left, const float* right, int n) noexcept;
    void runPreEQ (int n) noexcept;
    void runEarlyReflections (int n) noexcept;
    void runDiffuser (int n, float diffusion) noexcept;
    void runCombBanks (int n) noexcept;
    void runOutputStage (float* left, float* right, int n, float erLrMix, float spread) noexcept;
    void runSignal (float* left, float* right, int n) noexcept;

    // Resting (see isIdle()).
    static int firstNonZeroSample (const float* left, const float* right, int n) noexcept;
    int restUntilInput (float* left, float* right, int numSamples) noexcept;
    void followQuiet (bool silentInput, int numSamples) noexcept;
    void advanceControls (int numSamples) noexcept;
    bool stateBelow (float level) const noexcept;
    void rest() noexcept;
    void clearRestingLines (int numSamples) noexcept;

    bool idle = false;
    bool linesHoldZerosOnly = true;
    uint32_t quietSamples = 0;      // input zero and every line write below silenceLevel for so long
    uint32_t longestLine = 0;       // the longest line's length in samples
    int restClearLine = numTankLines;
    uint32_t restClearEntry = 0;
    Vexmar::v4f writeLevel;         // largest magnitude written into the tank's lines this block

    Vexmar::v4f chunkSignal[chunkLength];         // pre-delay out, then pre EQ out ({L, L, R, R})
    Vexmar::v4f chunkEarly[chunkLength];          // early sums {EL, EL, ER, ER}
    float chunkCombInLeft[chunkLength], chunkCombInRight[chunkLength];
    Vexmar::v4f chunkLateLeft[chunkLength], chunkLateRight[chunkLength];

    // The line being cleared (numTankLines when none is) and the next entry of it to zero.
    int clearLine = numTankLines;
    uint32_t clearEntry = 0;

    void redimension (float sr) noexcept;
    void blockControlStep() noexcept;
    void applyEQRequests() noexcept;
    void applySettings (const PresetSettings& s) noexcept;
    void recomputeSpreadGains (float s) noexcept;
    void startPreDelayCrossfade (float targetMs) noexcept;
    void resetPreDelayTaps() noexcept;
    void resetEarlyTaps() noexcept;
    static void setEQBypass (ZQEQStereo& eq, bool bypass) noexcept;

    bool ready = false;

    // Triple-buffered mailbox: writers fill `slots[writerSlot]` and swap it with
    // the shared slot; the audio thread swaps the shared slot with its own when
    // the fresh bit is set. Writers serialise among themselves on writerMutex.
    static constexpr int freshBit = 4;
    PresetSettings slots[3];
    std::atomic<int> sharedSlot { 1 };
    int writerSlot = 0;
    int readerSlot = 2;
    std::mutex writerMutex;

    std::atomic<float> decayRequest { 1.3f };

    static_assert (std::atomic<int>::is_always_lock_free, "the mailbox must be lock-free");
    static_assert (std::atomic<float>::is_always_lock_free, "the decay request must be lock-free");
};
