// The eight instruments' archives and the one table of registered variations that all twelve slot
// samplers read: per sampler note and velocity, up to 40 samples in registration order. Filled once
// at start-up, before audio runs, and only read afterwards (by the audio thread, without a lock).
// The samples point into the archives' buffers: the archives must outlive the registry, and the
// registry must outlive every sampler that reads it.
#pragma once

#include "ZQSample.h"
#include "ZQUnarchiver.h"

#include <array>
#include <cstdint>
#include <deque>
#include <memory>
#include <string>
#include <vector>

namespace juce
{
class File;
}

// One installed instrument: its entry prefix, archive file, sampler note and velocity layers.
struct InstrumentArchiveInfo
{
    const char* prefix;   // entry names are prefix + "_D<d>_I<nn>" or prefix + "_DX_I<nn>"
    const char* fileName; // in the sounds folder
    int note;             // sampler note of the instrument
    int variations;       // per plain velocity layer
    bool hasDX;           // a layer above the plain ones that answers velocity 127 alone
    int dxCount;          // variations of that layer
};

constexpr int numInstrumentArchives = 8;
extern const std::array<InstrumentArchiveInfo, numInstrumentArchives> instrumentArchives;

// What loading the eight archives found. The missing-files notice is the caller's to give.
struct InstrumentArchiveLoadResult
{
    bool folderFound = false;
    std::array<bool, numInstrumentArchives> loaded {};
    int numFailed = numInstrumentArchives;

    bool allLoaded() const noexcept { return folderFound && numFailed == 0; }
};

// From the machine-wide data folder down through "appdata" and "sounds" (each an existing folder);
// returns a non-existent File when any level is missing.
juce::File findSoundsFolder (const juce::File& sharedDataFolder);

// Attempts all eight archives of the sounds folder, each into its own record, even after a failure.
InstrumentArchiveLoadResult loadInstrumentArchivesFromFolder (const juce::File& soundsFolder,
                                                              std::array<ZQUnarchiver, numInstrumentArchives>& archives);

// findSoundsFolder, then the above; no archive is read when the folder is missing.
InstrumentArchiveLoadResult loadInstrumentArchives (const juce::File& sharedDataFolder,
                                                    std::array<ZQUnarchiver, numInstrumentArchives>& archives);

//==============================================================================
class InstrumentRegistry
{
public:
    static constexpr int numNotes = 128;
    static constexpr int numVelocities = 128;
    static constexpr int maxSamplesPerCell = 40;

    InstrumentRegistry();
    ~InstrumentRegistry();

    // "01" .. "09", "10", ...
    static std::string variationNumber (int variation);

    // The entry base name of a variation of a layer: layer 1..8 gives prefix_D<layer>_I<nn>,
    // layer 0 the DX layer prefix_DX_I<nn>.
    static std::string entryBaseName (const std::string& prefix, int layer, int variation);

    // Lowest and highest velocity of plain layer d (1..8): 16 velocities counted down from the top
    // (127, or 126 when a DX layer takes 127), limited to 1..127.
    static int layerTop (int layer, bool hasDX) noexcept;
    static int layerBottom (int layer, bool hasDX) noexcept;

    // Registers every variation of one instrument for the sampler note: the DX layer first, then the
    // layers 8 down to 1, each variation in order. Entries that are missing or not playable are
    // skipped. Returns the number of samples registered.
    int addInstrument (const std::string& prefix, int note, const ZQUnarchiver& archive, int variations,
                       bool hasDX, int dxCount);

    // Registers the eight installed instruments from their archives (index = instrument).
    int addInstalledInstruments (const std::array<ZQUnarchiver, numInstrumentArchives>& archives);

    // Makes one sample from the two entries and appends it to the note's lists for the velocities
    // low..high (limited to 1..127). Returns the check result; a sample that is not ok is not made.
    ZQUnarchiver::SampleCheck addSample (const std::string& sampleName, const std::string& metadataName, int note,
                                         int velocityLow, int velocityHigh, const ZQUnarchiver& archive);

    // Audio thread: the samples registered for (note, velocity), in registration order.
    int getCount (int note, int velocity) const noexcept
    {
        if (! isCell (note, velocity))
            return 0;
        return cellCounts[cellIndex (note, velocity)];
    }

    const ZQSample* const* getSamples (int note, int velocity) const noexcept
    {
        if (! isCell (note, velocity) || cellCounts[cellIndex (note, velocity)] == 0)
            return nullptr;
        return pool.data() + cellStarts[cellIndex (note, velocity)];
    }

    // Samples made (each registered for at least one velocity).
    size_t getNumSamples() const noexcept { return samples.size(); }

    // Registrations refused because a cell already held 40 samples.
    int getNumOverflows() const noexcept { return overflows; }

    // Samples skipped for each reason, since the registry was made or cleared.
    int getNumSkipped (ZQUnarchiver::SampleCheck reason) const noexcept { return skipped[(size_t) reason]; }

    void clear();

private:
    static bool isCell (int note, int velocity) noexcept
    {
        return note >= 0 && note < numNotes && velocity >= 0 && velocity < numVelocities;
    }
    static size_t cellIndex (int note, int velocity) noexcept { return (size_t) note * numVelocities + (size_t) velocity; }

    std::deque<ZQSample> samples;           // stable addresses
    std::vector<const ZQSample*> pool;      // 40 slots per used cell
    std::vector<uint32_t> cellStarts;       // into pool
    std::vector<uint8_t> cellCounts;
    std::array<int, 7> skipped {};
    int overflows = 0;

    InstrumentRegistry (const InstrumentRegistry&) = delete;
    InstrumentRegistry& operator= (const InstrumentRegistry&) = delete;
};

//==============================================================================
// The eight archives of one sounds folder with the registry made from them. Several processors in
// one process (one per plug-in instance) share a single copy instead of holding the ~46 MB each.
// Read-only once made, so the audio threads of all instances read it without a lock.
class InstrumentSoundSet
{
public:
    // The set of the sounds folder below `sharedDataFolder` ("appdata/sounds"). A set in which every
    // archive loaded is kept for later callers while anyone holds it; an incomplete one is made
    // afresh for each caller, so that a reinstall is picked up by the next instance. Never null.
    // Not for the audio thread.
    static std::shared_ptr<const InstrumentSoundSet> acquire (const juce::File& sharedDataFolder);

    // Loads and registers without sharing.
    explicit InstrumentSoundSet (const juce::File& sharedDataFolder);

    const InstrumentArchiveLoadResult& getLoadResult() const noexcept { return loadResult; }
    const InstrumentRegistry& getRegistry() const noexcept { return registry; }
    const ZQUnarchiver& getArchive (int instrument) const noexcept { return archives[(size_t) instrument]; }

    // Bytes of archive data held in memory.
    uint64_t getArchiveBytes() const noexcept;

private:
    // Declared before the registry: the registry's samples point into the archives.
    std::array<ZQUnarchiver, numInstrumentArchives> archives;
    InstrumentRegistry registry;
    InstrumentArchiveLoadResult loadResult;
};
