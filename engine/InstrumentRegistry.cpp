/*
 * Loads the eight instrument archives from "appdata/sounds" under a shared data folder and builds
 * a table from (note, velocity) to registered samples. Loading finds the folder, then fills each
 * archive slot in turn and counts the failures. The registry then makes samples from each
 * archive's entries and stores pointers to them in 40-slot blocks of one shared pool, one block
 * per cell in use. InstrumentSoundSet runs both steps when constructed, and acquire keeps one set
 * per folder path while it is complete and still held.
 */
#include "InstrumentRegistry.h"

#include <juce_core/juce_core.h>

#include <algorithm>
#include <limits>
#include <map>
#include <mutex>

// Row i describes archive i: the loaders and addInstalledInstruments pair this table with the
// archives array by position only.
const std::array<InstrumentArchiveInfo, numInstrumentArchives> instrumentArchives { {
    { "Egg",        "Egg.qga",        1, 32, false, 0 },
    { "Shaker",     "Shaker.qga",     2, 34, false, 0 },
    { "Caxixi",     "Caxixi.qga",     3, 34, true, 37 },
    { "Tambourine", "Tambourine.qga", 4, 34, true, 38 },
    { "OneShot",    "OneShot.qga",    5, 34, false, 0 },
    { "GhungRoos",  "GhungRoos.qga",  6, 34, true, 33 },
    { "Calabash",   "Calabash.qga",   7, 34, false, 0 },
    { "Seeds",      "Seeds.qga",      8, 21, false, 0 },
} };

//==============================================================================
juce::File findSoundsFolder (const juce::File& sharedDataFolder)
{
    if (sharedDataFolder.getFullPathName().isEmpty() || ! sharedDataFolder.isDirectory())
        return {};

    const auto appData = sharedDataFolder.getChildFile ("appdata");
    if (! appData.isDirectory())
        return {};

    const auto sounds = appData.getChildFile ("sounds");
    if (! sounds.isDirectory())
        return {};

    return sounds;
}

InstrumentArchiveLoadResult loadInstrumentArchivesFromFolder (const juce::File& soundsFolder,
                                                              std::array<ZQUnarchiver, numInstrumentArchives>& archives)
{
    InstrumentArchiveLoadResult result;

    // A missing folder returns the defaults: folderFound stays false and numFailed stays at
    // numInstrumentArchives, so allLoaded() is false.
    if (soundsFolder.getFullPathName().isEmpty() || ! soundsFolder.isDirectory())
        return result;

    result.folderFound = true;
    // The default numFailed counts every archive as failed, so it is reset here and then counted
    // up per failure.
    result.numFailed = 0;

    for (size_t i = 0; i < archives.size(); ++i)
    {
        result.loaded[i] = archives[i].loadFromFile (soundsFolder.getChildFile (instrumentArchives[i].fileName));
        if (! result.loaded[i])
            ++result.numFailed;
    }

    return result;
}

InstrumentArchiveLoadResult loadInstrumentArchives (const juce::File& sharedDataFolder,
                                                    std::array<ZQUnarchiver, numInstrumentArchives>& archives)
{
    return loadInstrumentArchivesFromFolder (findSoundsFolder (sharedDataFolder), archives);
}

//==============================================================================
InstrumentRegistry::InstrumentRegistry()
{
    clear();
}

InstrumentRegistry::~InstrumentRegistry() = default;

void InstrumentRegistry::clear()
{
    samples.clear();
    pool.clear();
    // The maximum value marks a cell that has no pool block yet; a block is only allocated on the
    // cell's first registration.
    cellStarts.assign ((size_t) numNotes * numVelocities, std::numeric_limits<uint32_t>::max());
    cellCounts.assign ((size_t) numNotes * numVelocities, 0);
    skipped.fill (0);
    overflows = 0;
}

std::string InstrumentRegistry::variationNumber (int variation)
{
    auto text = std::to_string (variation);
    // Pads to two digits: 7 gives "07", 12 gives "12"; negative numbers are left unpadded.
    if (variation >= 0 && variation < 10)
        text.insert (text.begin(), '0');
    return text;
}

std::string InstrumentRegistry::entryBaseName (const std::string& prefix, int layer, int variation)
{
    // For example, prefix "Egg", layer 3, variation 5 gives "Egg_D3_I05", and layer 0 gives
    // "Egg_DX_I05".
    return prefix + (layer == 0 ? std::string ("_DX") : "_D" + std::to_string (layer)) + "_I" + variationNumber (variation);
}

int InstrumentRegistry::layerTop (int layer, bool hasDX) noexcept
{
    const int top = hasDX ? 126 : 127;
    // Without DX, layer 8 spans 112..127; layer 1 gives 15 and a bottom of 0, which is clamped to
    // 1. With DX, layer 1 tops at 14 and its bottom of -1 becomes 1.
    return std::clamp (top - 16 * (8 - layer), 1, 127);
}

int InstrumentRegistry::layerBottom (int layer, bool hasDX) noexcept
{
    const int top = hasDX ? 126 : 127;
    return std::clamp (top - 16 * (8 - layer) - 15, 1, 127);
}

ZQUnarchiver::SampleCheck InstrumentRegistry::addSample (const std::string& sampleName, const std::string& metadataName,
                                                         int note, int velocityLow, int velocityHigh,
                                                         const ZQUnarchiver& archive)
{
    ZQSample sample;
    const auto check = archive.makeSample (sampleName, metadataName, sample);

    if (check != ZQUnarchiver::SampleCheck::ok)
    {
        // The count is indexed by the check value; a refused sample never enters samples or the
        // pool.
        ++skipped[(size_t) check];
        return check;
    }

    const int low = std::max (velocityLow, 1);
    const int high = std::min (velocityHigh, 127);

    if (note < 0 || note >= numNotes || low > high)
        return check;

    // A deque keeps the addresses of its elements on push_back, so the pointers stored in the pool
    // stay valid as more samples are added.
    samples.push_back (sample);
    const ZQSample* registered = &samples.back();

    for (int v = low; v <= high; ++v)
    {
        const auto cell = cellIndex (note, v);

        // A full cell refuses only this velocity and counts one overflow; the sample is still
        // registered at the other velocities in the range.
        if (cellCounts[cell] >= maxSamplesPerCell)
        {
            ++overflows;
            continue;
        }

        if (cellStarts[cell] == std::numeric_limits<uint32_t>::max())
        {
            // Cells store pool indices rather than pointers, so the resize below leaves earlier
            // cells valid.
            cellStarts[cell] = (uint32_t) pool.size();
            pool.resize (pool.size() + maxSamplesPerCell, nullptr);
        }

        pool[cellStarts[cell] + cellCounts[cell]] = registered;
        ++cellCounts[cell];
    }

    return check;
}

int InstrumentRegistry::addInstrument (const std::string& prefix, int note, const ZQUnarchiver& archive,
                                       int variations, bool hasDX, int dxCount)
{
    int registered = 0;

    auto add = [&] (int layer, int variation, int low, int high)
    {
        const auto base = entryBaseName (prefix, layer, variation);
        if (addSample (base + ".qpk", base + ".qpm", note, low, high, archive) == ZQUnarchiver::SampleCheck::ok)
            ++registered;
    };

    // DX variations are registered at velocity 127 only, ahead of the plain layers.
    if (hasDX)
        for (int j = 1; j <= dxCount; ++j)
            add (0, j, 127, 127);

    for (int layer = 8; layer >= 1; --layer)
    {
        // This is layerTop without the clamp; addSample limits the range instead, so layer 1
        // without DX, 0..15, becomes 1..15.
        const int top = (hasDX ? 126 : 127) - 16 * (8 - layer);
        for (int j = 1; j <= variations; ++j)
            add (layer, j, top - 15, top);
    }

    return registered;
}

int InstrumentRegistry::addInstalledInstruments (const std::array<ZQUnarchiver, numInstrumentArchives>& archives)
{
    int registered = 0;

    for (size_t i = 0; i < archives.size(); ++i)
    {
        const auto& info = instrumentArchives[i];
        registered += addInstrument (info.prefix, info.note, archives[i], info.variations, info.hasDX, info.dxCount);
    }

    return registered;
}

//==============================================================================
InstrumentSoundSet::InstrumentSoundSet (const juce::File& sharedDataFolder)
    : loadResult (loadInstrumentArchives (sharedDataFolder, archives))
{
    // This runs after the loadResult initializer has filled archives, even when some archives
    // failed to load.
    registry.addInstalledInstruments (archives);
}

uint64_t InstrumentSoundSet::getArchiveBytes() const noexcept
{
    uint64_t bytes = 0;
    for (const auto& a : archives)
        bytes += a.getSize();
    return bytes;
}

std::shared_ptr<const InstrumentSoundSet> InstrumentSoundSet::acquire (const juce::File& sharedDataFolder)
{
    // Function-local statics shared by all callers; the weak_ptr lets a set be freed once its last
    // holder lets go.
    static std::mutex mutex;
    static std::map<juce::String, std::weak_ptr<const InstrumentSoundSet>> sets;

    const auto key = sharedDataFolder.getFullPathName();
    const std::lock_guard<std::mutex> lock (mutex);

    // operator[] inserts an empty entry for a new key, and lock() on an expired entry also fails,
    // so both cases fall through and build a new set.
    if (auto existing = sets[key].lock())
        return existing;

    auto made = std::make_shared<const InstrumentSoundSet> (sharedDataFolder);
    // Only a complete set is cached. An incomplete one is erased, so the next caller loads from
    // disk again.
    if (made->getLoadResult().allLoaded())
        sets[key] = made;
    else
        sets.erase (key);

    return made;
}
