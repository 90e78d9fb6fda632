// The plug-in processor: the host's view of the instrument (name, bus, MIDI, programs, tail, editor,
// state, parameters). It owns the whole audio engine and the preset catalogue.
#pragma once

#include "ConvolutionRoom.h"
#include "HostTransport.h"
#include "Platform.h"
#include "PresetManagerModel.h"
#include "ShakerSynth.h"
#include "ZQParameters.h"
#include "Vexmar.h"
#include "ZQReverb.h"
#include "ZQSmoothedValue.h"

#include <juce_audio_processors/juce_audio_processors.h>
#include <juce_dsp/juce_dsp.h>

#include <array>
#include <atomic>
#include <bitset>
#include <limits>
#include <memory>
#include <mutex>
#include <utility>

// What the engine uses of each parameter, side by side, and the count of values set. The
// parameters write into it from their own objects, which the framework's processor base owns and
// destroys: as a base listed before that one, it is built before them and destroyed after them.
struct ProcessorParameterValues
{
    std::array<std::atomic<float>, ZQ_NUM_PARAMS> parameterValues {};
    // Counted after each value is stored (see TizzoAudioProcessor::parameterChangeCount).
    std::atomic<uint32_t> parameterChanges { 0 };
};

class TizzoAudioProcessor : private ProcessorParameterValues,
                            public juce::AudioProcessor,
                            public juce::ChangeBroadcaster
{
public:
    // The machine's data folders (environment overrides included).
    TizzoAudioProcessor();
    // Explicit data folders, for tests and tools.
    explicit TizzoAudioProcessor (const tizzo::platform::DataFolders& folders);
    ~TizzoAudioProcessor() override;

    const juce::String getName() const override;

    void prepareToPlay (double sampleRate, int maximumExpectedSamplesPerBlock) override;
    void releaseResources() override;
    void processBlock (juce::AudioBuffer<float>&, juce::MidiBuffer&) override;
    using juce::AudioProcessor::processBlock;

    double getTailLengthSeconds() const override;
    bool acceptsMidi() const override;
    bool producesMidi() const override;
    bool isMidiEffect() const override;

    juce::AudioProcessorEditor* createEditor() override;
    bool hasEditor() const override;

    int getNumPrograms() override;
    int getCurrentProgram() override;
    void setCurrentProgram (int index) override;
    const juce::String getProgramName (int index) override;
    void changeProgramName (int index, const juce::String& newName) override;

    // The host's save and restore: a restore re-selects the preset recorded in the state.
    void getStateInformation (juce::MemoryBlock& destData) override;
    void setStateInformation (const void* data, int sizeInBytes) override;

    // Appends the whole state; with isPreset the selected preset's identity is not recorded.
    void getStateInformation (juce::MemoryBlock& destData, bool isPreset);
    // Applies a state after checking all of it; false (and nothing changed) for an invalid blob.
    // A preset load leaves the catalogue's selection alone.
    bool setStateInformation (const void* data, int sizeInBytes, bool isPresetLoad);

    // A hold of the whole-state lock (see lockWholeState); released when destroyed or unlocked.
    // Movable, not copyable; one thread only.
    class WholeStateLock
    {
    public:
        WholeStateLock() = default;
        WholeStateLock (WholeStateLock&& other) noexcept : owner (std::exchange (other.owner, nullptr)) {}
        WholeStateLock& operator= (WholeStateLock&& other) noexcept;
        ~WholeStateLock() { unlock(); }

        void unlock();

        // False for a lock that holds nothing (released, moved from, or a try that failed).
        explicit operator bool() const noexcept { return owner != nullptr; }

        // How many times the whole state has been replaced (host restores and preset loads alike)
        // since the processor was made. While held, only this thread's own restores move it: a
        // state taken earlier with the same count is still the one playing. 0 for an empty lock.
        uint32_t stateGeneration() const noexcept;

        // Tells the host of parameter `index`'s value once the outermost hold is released, as a
        // restore's announcements are: its value as it is then. Only while this hold is held.
        void announceParameterOnRelease (int index);

    private:
        friend class TizzoAudioProcessor;
        explicit WholeStateLock (TizzoAudioProcessor& p) noexcept : owner (&p) {}
        TizzoAudioProcessor* owner = nullptr;

        JUCE_DECLARE_NON_COPYABLE (WholeStateLock)
    };

    // Operations on the whole state or a whole slot (state save and restore, preset loads with
    // their selection, the state a preset save writes, slot files) hold this for their whole length,
    // so that the host's thread and the window never see or leave a state that is half one and half
    // another. Message and host threads only: the audio thread never takes it. It is taken before
    // the catalogue's or a sequencer's lock, never while one of those is held.
    //
    // Recursive, so that one whole-state operation can be made of others on the same thread: a
    // preset load holds it across the state reader (which takes it again) and the catalogue's
    // selection, a preset save across the state writer and the file it writes. What a restore
    // announces to the host (parameter values, the change message), and any value announced
    // through WholeStateLock::announceParameterOnRelease, waits until the outermost hold is
    // released, so no host code ever runs under it.
    [[nodiscard]] WholeStateLock lockWholeState();

    // The same without waiting: an empty lock when another thread holds it. What tests use to see
    // from another thread whether an operation holds the state at a given point.
    [[nodiscard]] WholeStateLock tryLockWholeState();

    bool isBusesLayoutSupported (const BusesLayout& layouts) const override;

    // Applies an embedded reverb-type preset (any non-audio thread; takes effect at the next block).
    bool setReverbState (const void* data, int size);

    // Host parameter i, described by row i of ZQ_PARAMS.
    juce::AudioParameterFloat* getParameterByIndex (int index) const noexcept;

    // Moves on whenever any parameter's value is set, from any thread (host, automation, state
    // restore, the window): the window's timer reads the values again only when it has moved, so an
    // idle window does not walk every parameter sixty times a second.
    uint32_t parameterChangeCount() const noexcept { return parameterChanges.load (std::memory_order_acquire); }

    //==============================================================================
    // Shared with the editor; plain values are atomics so that any thread may read or write them.

    // Largest absolute output sample per channel since the editor last read and reset it.
    std::array<std::atomic<float>, 2> outputPeak {};

    // Factory pattern last chosen per slot, saved with the state: a category and an index that name a
    // pattern of the factory tables, or (-1, -1) for none. Any thread.
    struct FactorySelection
    {
        int32_t category = -1;
        int32_t index = -1;
    };

    FactorySelection getSlotFactorySelection (int slot) const noexcept;
    // A pair outside the tables is kept as (-1, -1). Slots outside 0..11 are ignored.
    void setSlotFactorySelection (int slot, int category, int index) noexcept;

    // Selected room (0 to 3) and reverb type (0 to 8); every writer keeps them in range.
    std::atomic<int32_t> roomType { 0 };
    std::atomic<int32_t> reverbType { 0 };

    // The rate the engine renders at (the host's rate).
    std::atomic<float> sampleRate { 44100.0f };

    // The longest stretch rendered in one go; longer host blocks are rendered in chunks.
    static constexpr int maxChunkSize = 16000;

    // Whether the selected room's state is exactly zero, so that silence costs it nothing (the
    // rendering thread, or any thread while nothing renders).
    bool isRoomIdle() const noexcept;

    // With false, silent stretches are rendered in full rather than skipped: a reference that the
    // skipping can be checked against (the output is the same either way).
    void setSkipsSilence (bool shouldSkip) noexcept;

    // Whether the last start-up found every instrument archive.
    bool allArchivesLoaded() const noexcept { return archivesLoaded; }

    ShakerSynth synth;
    ZQReverb reverb;
    // The rooms, one per room type; only the selected one runs.
    std::array<ConvolutionRoom, ZQ_NUM_ROOM_TYPES> rooms;
    PresetManagerModel presetModel;

private:
    void loadInstrumentArchives (const tizzo::platform::DataFolders& folders);
    void applyStartupState();
    void releaseWholeState();
    void announceRestoredState();
    void renderChunk (juce::AudioBuffer<float>& buffer, const juce::MidiBuffer& midi, int start, int n, bool lastOfBlock);
    void updateHiShelfCoefficients (float gain) noexcept;
    float parameterValue (int index) const noexcept;

    std::array<juce::AudioParameterFloat*, ZQ_NUM_PARAMS> parameterList {};
    std::recursive_mutex wholeStateMutex;
    int wholeStateDepth = 0;             // guarded by wholeStateMutex: holds of the thread owning it
    bool restoreToAnnounce = false;      // guarded by wholeStateMutex: a restore under the hold waits to be announced
    std::atomic<uint32_t> stateGeneration { 0 }; // moved under wholeStateMutex by every applied setStateInformation
    std::bitset<ZQ_NUM_PARAMS> parametersToAnnounce;   // guarded by wholeStateMutex: single values waiting the same way

    // Output stage.

    // The high shelf on the dry sum and the reverb: four transposed direct-form II biquads with one
    // set of coefficients, run side by side in the lanes of one vector (dry left, dry right, reverb
    // left, reverb right), each lane rounding exactly as juce::IIRFilter does.
    struct HiShelfBank
    {
        Vexmar::v4f b0, b1, b2, a1, a2; // normalised by a0
        Vexmar::v4f v1, v2;

        void setCoefficients (const juce::IIRCoefficients& c) noexcept;
        void reset() noexcept { v1 = v2 = Vexmar::v4f(); }
        // True when the state is exactly zero: silence in gives silence out.
        bool isSilent() const noexcept;
        Vexmar::v4f processSample (Vexmar::v4f in) noexcept;
    };

    HiShelfBank hiShelf;
    ZQSmoothedValue outputGain, reverbLevel, roomLevel, hiShelfGain;
    float designedHiShelfGain = std::numeric_limits<float>::quiet_NaN(); // the gain the filters' coefficients were made for; NaN: none yet
    bool skipsSilence = true;

    std::unique_ptr<float[]> reverbBufferLeft, reverbBufferRight, roomBufferLeft, roomBufferRight;

    // Each slot's factory selection as one word (category in the high half, index in the low), so
    // that a reader never pairs a new category with an old index.
    std::array<std::atomic<uint64_t>, ZQ_NUM_SLOTS> slotFactorySelections {};
    static_assert (std::atomic<uint64_t>::is_always_lock_free, "the selection word must be lock-free");


    HostTransport hostTransport;    // audio thread: what the slots are told of the host's transport

    int chunkSize = maxChunkSize;
    int lastRoomType = -1;
    double preparedRate = 0.0;
    bool archivesLoaded = false;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (TizzoAudioProcessor)
};
