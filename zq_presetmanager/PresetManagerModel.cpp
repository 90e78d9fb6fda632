/*
 * Keeps an in-memory catalogue of preset categories and the current selection, all guarded by one
 * mutex. The categories are the factory subfolders followed by one user category, always last.
 * scanAll rebuilds the category list and reloadCategory lists each folder, reading the disk
 * outside the lock and swapping results in under it; followSelectionLocked then re-points the
 * selection by title. Saving is split in two: prepareSave validates the title, creates folders,
 * rescans and resolves the target file, and publishSave writes atomically and inserts the entry
 * without a rescan. Methods ending in Locked expect the caller to already hold the mutex.
 */
#include "PresetManagerModel.h"

#include <iostream>

namespace
{
    // The starting selection is a default Preset carrying only a placeholder title.
    PresetManagerModel::Preset makeInitialSelection()
    {
        PresetManagerModel::Preset p;
        p.title = "missing preset";
        return p;
    }

    // Longest file name (in bytes) the usual file systems take.
    constexpr int maxFileNameBytes = 255;
}

PresetManagerModel::PresetManagerModel() : PresetManagerModel (Settings()) {}

PresetManagerModel::PresetManagerModel (const Settings& s)
    : settings (s), fileManager (s.productName), selectedPreset (makeInitialSelection())
{
    // Both constructors scan at once, so the catalogue is filled before first use.
    scanAll();
}

PresetManagerModel::PresetManagerModel (const Settings& s, const tizzo::platform::DataFolders& folders)
    : settings (s), fileManager (s.productName, folders), selectedPreset (makeInitialSelection())
{
    scanAll();
}

//==============================================================================
juce::String PresetManagerModel::getTitle (const juce::String& name, bool isUser)
{
    auto base = name;

    if (! isUser)
    {
        // The ordering prefix ends at the first "_"; a name without one has no title of its own.
        const auto separator = name.indexOfChar ('_');

        if (separator < 0)
            return "Unknown name";

        // For example, factory "03_Bass Lines.preset" gives "Bass Lines", and a factory folder
        // "Pads" with no "_" gives "Unknown name".
        base = name.substring (separator + 1);
    }

    // Only the last extension is cut: "a.b.c" gives "a.b", and a dotless folder name such as
    // "01_Keys" gives "Keys".
    const auto lastDot = base.lastIndexOfChar ('.');
    return lastDot < 0 ? base : base.substring (0, lastDot);
}

int32_t PresetManagerModel::titleHash (const juce::String& title) noexcept
{
    // A multiply-by-31 hash over code points that wraps modulo 2^32. For example, "ab" gives 31*97
    // + 98 = 3105, and an empty title gives 0.
    uint32_t h = 0;

    for (auto p = title.getCharPointer(); ! p.isEmpty();)
        h = 31u * h + (uint32_t) p.getAndAdvance();

    return static_cast<int32_t> (h);
}

bool PresetManagerModel::isValidPresetTitle (const juce::String& title) const
{
    if (title.trim().isEmpty() || title == "." || title == "..")
        return false;

    for (auto p = title.getCharPointer(); ! p.isEmpty();)
    {
        const auto c = (uint32_t) p.getAndAdvance();

        // Refuses path separators, C0 and C1 control codes, DEL and the Unicode line and paragraph
        // separators.
        if (c == '/' || c == '\\' || c < 0x20 || c == 0x7f || (c >= 0x80 && c < 0xa0)
            || c == 0x2028 || c == 0x2029)
            return false;
    }

    // The limit counts UTF-8 bytes of the whole file name. With a 6-byte extension, a
    // 248-character ASCII title gives 248+1+6 = 255 and passes, while 249 characters fail.
    const auto fileName = title + "." + settings.fileExtension;
    return (int) fileName.getNumBytesAsUTF8() <= maxFileNameBytes;
}

//==============================================================================
juce::File PresetManagerModel::getFactoryRoot() const
{
    return fileManager.commonDataFolder.getChildFile (settings.factoryFolderName);
}

juce::File PresetManagerModel::getUserFolder() const
{
    return fileManager.userDataFolder.getChildFile (settings.userFolderName);
}

juce::File PresetManagerModel::folderFor (const Category& category) const
{
    // A user category's folderName is relative to the user data folder itself. A factory one sits
    // under the factory folder.
    if (category.isUser)
        return fileManager.userDataFolder.getChildFile (category.folderName);

    return fileManager.commonDataFolder.getChildFile (settings.factoryFolderName + "/" + category.folderName);
}

juce::File PresetManagerModel::getCategoryFolder (int category) const
{
    const std::lock_guard<std::mutex> lock (mutex);

    // An out-of-range index gives a File with an empty path.
    if (! juce::isPositiveAndBelow (category, categories.size()))
        return {};

    return folderFor (categories.getReference (category));
}

void PresetManagerModel::scanAll()
{
    // The list is built without the lock and swapped in whole, so readers see either the old list
    // or the new one.
    juce::Array<Category> found;
    const auto factoryRoot = getFactoryRoot();

    if (factoryRoot.exists())
    {
        const auto folders = ZQFilemanager::getFileList (factoryRoot, juce::File::findDirectories, "*");

        for (const auto& folder : folders)
        {
            Category c;
            c.isUser = false;
            c.folderName = folder.getFileName();
            c.title = getTitle (c.folderName, false);
            c.index = found.size();
            found.add (c);
        }
    }

    Category user;
    user.isUser = true;
    user.title = settings.userFolderName;
    user.folderName = settings.userFolderName;
    user.index = found.size();
    // The user category is added even when no factory folder exists, so the last index always
    // names it. The navigation code relies on this.
    found.add (user);

    {
        const std::lock_guard<std::mutex> lock (mutex);
        // The swapped-in categories have empty preset lists until the loop below fills each one.
        categories.swapWith (found);
    }

    // The scan creates no folder: a missing category folder simply leaves its category empty.
    for (int i = 0; i < getNumCategories(); ++i)
        reloadCategory (i);
}

juce::Array<PresetManagerModel::Preset> PresetManagerModel::listPresets (const juce::File& folder, int category, bool isUser) const
{
    juce::Array<Preset> presets;
    // Files failing validateFile are skipped, so presetIndex counts only accepted files.
    const auto files = ZQFilemanager::getFileList (folder, juce::File::findFiles, "*." + settings.fileExtension);

    for (const auto& file : files)
    {
        if (! validateFile (file))
            continue;

        Preset p;
        p.valid = true;
        p.title = getTitle (file.getFileName(), isUser);
        p.presetIndex = presets.size();
        p.categoryIndex = category;
        p.isUser = isUser;
        p.path = file.getFullPathName();
        presets.add (p);
    }

    return presets;
}

bool PresetManagerModel::reloadCategory (int category)
{
    // Only the two fields needed are copied under the lock, so the disk work below holds no
    // reference into categories.
    Category info;

    {
        const std::lock_guard<std::mutex> lock (mutex);

        if (! juce::isPositiveAndBelow (category, categories.size()))
            return false;

        const auto& c = categories.getReference (category);
        info.isUser = c.isUser;
        info.folderName = c.folderName;
    }

    // Listing and validating read the disk: never under the catalogue's lock, and no caller holds
    // the plug-in's whole-state lock around a rescan (a save reads the folder in prepareSave, before
    // it takes that lock), so a state save or restore on the host's thread is not held up by a slow
    // folder.
    const auto folder = folderFor (info);

    // On a missing folder the category keeps its current list, which is empty right after scanAll.
    if (folder.getFullPathName().isEmpty() || ! folder.exists())
        return false;

    // The hook runs between reading the category and listing the folder.
    if (testHooks.beforeFolderListing)
        testHooks.beforeFolderListing();

    auto presets = listPresets (folder, category, info.isUser);

    const std::lock_guard<std::mutex> lock (mutex);
    categories.getReference (category).presets.swapWith (presets);
    // generation is bumped on every change to a listing.
    ++generation;
    followSelectionLocked (category);
    return true;
}

void PresetManagerModel::followSelectionLocked (int category)
{
    if (! selectedPreset.valid || selectedPreset.categoryIndex != category)
        return;

    // Follow the selection by title (to the last file carrying it); when the title has gone, the
    // selection no longer names a listed preset.
    const Preset* match = nullptr;

    // The loop does not break, so the last file with the title wins. Copying it refreshes
    // presetIndex and path. For example, "Pad" at index 3 becomes index 4 after a new file sorts
    // before it.
    for (const auto& p : categories.getReference (category).presets)
        if (p.title == selectedPreset.title)
            match = &p;

    if (match != nullptr)
        selectedPreset = *match;
    else
        selectedPreset.valid = false;
}

juce::Array<PresetManagerModel::Category> PresetManagerModel::getCategories() const
{
    const std::lock_guard<std::mutex> lock (mutex);
    return categories;
}

PresetManagerModel::Category PresetManagerModel::getCategory (int category) const
{
    const std::lock_guard<std::mutex> lock (mutex);

    if (! juce::isPositiveAndBelow (category, categories.size()))
        return {};

    return categories.getReference (category);
}

int PresetManagerModel::getNumCategories() const
{
    const std::lock_guard<std::mutex> lock (mutex);
    return categories.size();
}

PresetManagerModel::Preset PresetManagerModel::findPresetTitled (int category, const juce::String& title) const
{
    const std::lock_guard<std::mutex> lock (mutex);

    if (! juce::isPositiveAndBelow (category, categories.size()))
        return {};

    // An exact match is returned at once. Otherwise the first case-insensitive match is used:
    // searching "pad" among "Pad" then "PAD" returns "Pad".
    const Preset* inAnotherCase = nullptr;

    for (const auto& p : categories.getReference (category).presets)
    {
        if (p.title == title)
            return p;

        if (inAnotherCase == nullptr && p.title.equalsIgnoreCase (title))
            inAnotherCase = &p;
    }

    // doesTitleExist reads only the valid flag of this result.
    return inAnotherCase != nullptr ? *inAnotherCase : Preset();
}

bool PresetManagerModel::doesTitleExist (int category, const juce::String& title) const
{
    return findPresetTitled (category, title).valid;
}

//==============================================================================
int PresetManagerModel::numPresetsLocked (int category) const
{
    // Any out-of-range category counts as empty, so callers may probe -1 or one past the last
    // category.
    return juce::isPositiveAndBelow (category, categories.size()) ? categories.getReference (category).presets.size() : 0;
}

PresetManagerModel::Preset PresetManagerModel::getSelectedPreset() const
{
    const std::lock_guard<std::mutex> lock (mutex);
    return selectedPreset;
}

// Refuses an index at or past the end. A negative category or index clears the selection: (0, -1)
// and (-1, -1) clear it, while (-1, 0) is refused because category -1 counts as empty.
bool PresetManagerModel::setSelectedPresetLocked (int category, int index)
{
    if (category >= categories.size())
        return false;

    if (index >= numPresetsLocked (category))
        return false;

    if (category < 0 || index < 0)
        selectedPreset = Preset();
    else
        selectedPreset = categories.getReference (category).presets.getReference (index);

    return true;
}

bool PresetManagerModel::setSelectedPreset (int category, int index)
{
    const std::lock_guard<std::mutex> lock (mutex);
    return setSelectedPresetLocked (category, index);
}

void PresetManagerModel::invalidateSelection()
{
    const std::lock_guard<std::mutex> lock (mutex);
    selectedPreset.valid = false;
}

void PresetManagerModel::invalidateSelection (const juce::String& title)
{
    const std::lock_guard<std::mutex> lock (mutex);
    selectedPreset.valid = false;
    selectedPreset.title = title;
}

bool PresetManagerModel::canSelectNextPresetLocked() const
{
    if (! selectedPreset.valid)
        return false;

    const int numCategories = categories.size();
    const int c = selectedPreset.categoryIndex;
    const int p = selectedPreset.presetIndex;

    // This refuses a move from the user category's last preset.
    if (c >= numCategories - 1 && p >= numPresetsLocked (numCategories - 1) - 1)
        return false;

    // The early return covers the user category before its last preset and any factory category
    // before the last one.
    if (c != numCategories - 2)
        return true;

    // Last factory category: past its last preset only when the user category has one.
    return p < numPresetsLocked (c) - 1 || numPresetsLocked (numCategories - 1) >= 1;
}

bool PresetManagerModel::canSelectNextPreset() const
{
    const std::lock_guard<std::mutex> lock (mutex);
    return canSelectNextPresetLocked();
}

bool PresetManagerModel::canSelectPrevPreset() const
{
    const std::lock_guard<std::mutex> lock (mutex);
    return selectedPreset.valid && (selectedPreset.categoryIndex > 0 || selectedPreset.presetIndex > 0);
}

PresetManagerModel::Preset PresetManagerModel::selectNextPreset()
{
    const std::lock_guard<std::mutex> lock (mutex);

    if (canSelectNextPresetLocked())
    {
        const int c = selectedPreset.categoryIndex;
        const int p = selectedPreset.presetIndex;

        // Moving from the last preset goes to the first of the next category. If that category is
        // empty, setSelectedPresetLocked refuses and the selection stays put.
        if (p == numPresetsLocked (c) - 1)
            setSelectedPresetLocked (c + 1, 0);
        else
            setSelectedPresetLocked (c, p + 1);
    }

    // Returns the selection whether or not it moved.
    return selectedPreset;
}

PresetManagerModel::Preset PresetManagerModel::selectPreviousPreset()
{
    const std::lock_guard<std::mutex> lock (mutex);
    const int c = selectedPreset.categoryIndex;
    const int p = selectedPreset.presetIndex;

    if (selectedPreset.valid && (c > 0 || p > 0))
    {
        // Within the category steps back one. Otherwise it goes to the last preset of the previous
        // category, and stays put when that category is empty.
        if (p > 0)
            setSelectedPresetLocked (c, p - 1);
        else if (const int m = numPresetsLocked (c - 1); m > 0)
            setSelectedPresetLocked (c - 1, m - 1);
    }

    return selectedPreset;
}

//==============================================================================
PresetManagerModel::SelectionHashes PresetManagerModel::getSelectionHashes() const
{
    const std::lock_guard<std::mutex> lock (mutex);
    SelectionHashes hashes;

    // An invalid selection yields a default SelectionHashes.
    if (! selectedPreset.valid)
        return hashes;

    const auto c = selectedPreset.categoryIndex;
    // The category hash is 0 when the stored category index is out of range.
    hashes.categoryHash = juce::isPositiveAndBelow (c, categories.size()) ? titleHash (categories.getReference (c).title) : 0;
    hashes.titleHash = titleHash (selectedPreset.title);
    return hashes;
}

bool PresetManagerModel::selectByTitleHashes (int32_t categoryHash, int32_t presetTitleHash)
{
    const std::lock_guard<std::mutex> lock (mutex);
    int matches = 0, firstCategory = -1, firstIndex = -1;

    for (int c = 0; c < categories.size(); ++c)
    {
        const auto& category = categories.getReference (c);

        if (titleHash (category.title) != categoryHash)
            continue;

        for (int p = 0; p < category.presets.size(); ++p)
        {
            // The post-increment counts every match, but only the first one's position is
            // recorded.
            if (titleHash (category.presets.getReference (p).title) == presetTitleHash && matches++ == 0)
            {
                firstCategory = c;
                firstIndex = p;
            }
        }
    }

    // Only a unique match across all categories with the given category hash becomes a valid
    // selection.
    if (matches == 1 && setSelectedPresetLocked (firstCategory, firstIndex))
        return true;

    // Several matches copy the first one's data, which is then marked invalid below. With no
    // match, the old selection's data stays, also marked invalid.
    if (matches > 1)
        selectedPreset = categories.getReference (firstCategory).presets.getReference (firstIndex);

    selectedPreset.valid = false;
    return false;
}

bool PresetManagerModel::selectByTitles (const juce::String& categoryTitle, const juce::String& presetTitle)
{
    const std::lock_guard<std::mutex> lock (mutex);

    // Both comparisons are case-sensitive, and the first match in catalogue order wins.
    for (const auto& category : categories)
    {
        if (category.title != categoryTitle)
            continue;

        for (const auto& p : category.presets)
        {
            if (p.title == presetTitle)
            {
                selectedPreset = p;
                return true;
            }
        }
    }

    // On a miss the requested title stays in the invalid selection.
    selectedPreset.valid = false;
    selectedPreset.title = presetTitle;
    return false;
}

//==============================================================================
bool PresetManagerModel::validateFile (const juce::File& file) const
{
    juce::MemoryBlock head;
    juce::int64 size = 0;

    // Reads only the header-sized head and the total size, with maxFileBytes as the cap. Any
    // result other than ok rejects the file.
    if (tizzo::platform::readFileHead (file, PresetFile::headerSize, PresetFile::maxFileBytes, head, size)
        != tizzo::platform::ReadResult::ok)
        return false;

    return PresetFile::isAcceptable (head.getData(), head.getSize(), size, settings.expectedRawSize);
}

std::unique_ptr<juce::MemoryBlock> PresetManagerModel::getPresetFileData (int category, int index) const
{
    // The path is copied under the lock and the file read after it is released, so a slow read
    // does not hold the catalogue.
    juce::String path;

    {
        const std::lock_guard<std::mutex> lock (mutex);

        if (! juce::isPositiveAndBelow (category, categories.size()))
            return nullptr;

        const auto& presets = categories.getReference (category).presets;

        if (! juce::isPositiveAndBelow (index, presets.size()))
            return nullptr;

        path = presets.getReference (index).path;
    }

    return fileManager.loadFileSync (path, PresetFile::maxFileBytes);
}

bool PresetManagerModel::checkAndStripPresetHeader (juce::MemoryBlock& block) const
{
    return PresetFile::checkAndStripHeader (block, settings.expectedRawSize);
}

std::unique_ptr<juce::MemoryBlock> PresetManagerModel::loadPresetState (int category, int index) const
{
    auto data = getPresetFileData (category, index);

    // Null on a failed read or refused contents. On success the block holds the state with any
    // header removed.
    if (data == nullptr || ! checkAndStripPresetHeader (*data))
        return nullptr;

    return data;
}

bool PresetManagerModel::writePresetFile (const juce::File& target, const juce::MemoryBlock& state) const
{
    return PresetFile::writeFile (target, state.getData(), state.getSize(), settings.headerWord);
}

bool PresetManagerModel::createPreset (const juce::MemoryBlock& state, const juce::String& title, int category)
{
    // The bool overload saves in overwrite mode and reports true only for saved.
    return createPreset (state, title, category, SaveMode::overwrite) == SaveResult::saved;
}

PresetManagerModel::SaveResult PresetManagerModel::createPreset (const juce::MemoryBlock& state, const juce::String& title,
                                                                 int category, SaveMode mode)
{
    // An empty state would make a header-only file, which no scan accepts: refuse it up front
    // rather than leave an unlisted file behind.
    if (state.getSize() == 0)
        return SaveResult::failed;

    // select is true, so the saved preset becomes the selection.
    return publishSave (prepareSave (title, category, mode), state, true);
}

PresetManagerModel::SaveTarget PresetManagerModel::prepareSave (const juce::String& title, int category, SaveMode mode)
{
    // No early return below sets result to saved, and publishSave passes any other result back
    // unchanged.
    SaveTarget target;
    target.category = category;
    juce::String folderName;

    {
        const std::lock_guard<std::mutex> lock (mutex);

        // Factory categories are never written.
        if (! juce::isPositiveAndBelow (category, categories.size()) || ! categories.getReference (category).isUser)
            return target;

        folderName = categories.getReference (category).folderName;
    }

    if (! isValidPresetTitle (title))
        return target;

    auto folder = fileManager.userDataFolder;
    bool folderOk = folder.getFullPathName().isNotEmpty();

    // A folderName containing "/" creates each level in turn, skipping empty parts. Once a level
    // is an existing file, the rest are skipped and folderOk stays false.
    for (const auto& part : juce::StringArray::fromTokens (folderName, "/", ""))
    {
        if (! folderOk || part.isEmpty())
            continue;

        folder = folder.getChildFile (part);

        if (folder.exists() && ! folder.isDirectory())
        {
            std::cout << "Invalid path (pathname is file)" << std::endl;
            folderOk = false;
        }
        else if (! folder.exists())
        {
            folder.createDirectory();
        }
    }

    // Other instances, exports and the user's own file manager write into the same folder: decide
    // from the folder as it is now.
    reloadCategory (category);

    // The preset of that title, exact or else in another letter case: on a case-insensitive volume
    // both name one file; elsewhere the user would otherwise end up with two presets that look alike.
    const auto existing = findPresetTitled (category, title);
    // overwrite replaces any match, including one in another letter case. ownFile replaces only an
    // exact title. For example, saving "pad" in ownFile mode while "Pad" exists gives titleExists,
    // but overwrite writes to Pad's file.
    const bool replaces = existing.valid && (mode == SaveMode::overwrite || (mode == SaveMode::ownFile && existing.title == title));

    if (existing.valid && ! replaces)
    {
        target.result = SaveResult::titleExists;
        return target;
    }

    // Not getChildFile: it reads a leading "~" as a home folder, and "~Take" is a fine title.
    target.file = existing.valid ? juce::File (existing.path)
                                 : juce::File (folder.getFullPathName() + juce::File::getSeparatorString() + title + "." + settings.fileExtension);

    // A Save whose file has gone makes it anew, exclusively: whatever appeared at the name since
    // (another instance's save) is not replaced unasked.
    target.writeMode = replaces || mode == SaveMode::overwrite ? tizzo::platform::WriteMode::replace
                                                               : tizzo::platform::WriteMode::createNew;

    // The title check above keeps the target a direct child of the user folder; this only guards
    // against a future change of that check.
    if (folderOk && target.file.getParentDirectory() == folder)
        target.result = SaveResult::saved;

    // result becomes saved only when the folder walk succeeded and the file lies directly in that
    // folder.
    return target;
}

PresetManagerModel::SaveResult PresetManagerModel::publishSave (const SaveTarget& target, const juce::MemoryBlock& state, bool select)
{
    if (target.result != SaveResult::saved)
        return target.result;

    juce::MemoryBlock fileData;

    // Besides an empty state, this fails only when the file would overflow the 32-bit length
    // field.
    if (state.getSize() == 0 || ! PresetFile::makeFileData (state.getData(), state.getSize(), settings.headerWord, fileData))
        return SaveResult::failed;

    // A save that wrote nothing leaves the listing and the selection alone.
    switch (tizzo::platform::writeFileAtomically (target.file, fileData.getData(), fileData.getSize(), target.writeMode))
    {
        case tizzo::platform::WriteResult::ok:             break;
        case tizzo::platform::WriteResult::exists:         return SaveResult::titleExists;
        case tizzo::platform::WriteResult::writeProtected: return SaveResult::writeProtected;
        case tizzo::platform::WriteResult::failed:
        default:                                           return SaveResult::failed;
    }

    // Listed from what was written rather than by a rescan: prepareSave has just read the folder,
    // and the caller may hold a lock that a rescan must not run under.
    const std::lock_guard<std::mutex> lock (mutex);
    auto& category = categories.getReference (target.category);
    auto& presets = category.presets;
    int index = -1;

    // An overwritten file is found by path and keeps its entry and index.
    for (int i = 0; i < presets.size() && index < 0; ++i)
        if (juce::File (presets.getReference (i).path) == target.file)
            index = i;

    if (index < 0)
    {
        // Where a rescan would list it: sorted by path as the file manager sorts.
        Preset p;
        p.valid = true;
        p.title = getTitle (target.file.getFileName(), category.isUser);
        p.categoryIndex = target.category;
        p.isUser = category.isUser;
        p.path = target.file.getFullPathName();

        index = 0;

        // Inserts before the first entry whose path does not sort lower. For example, new "B"
        // between "A" and "C" lands at index 1, and "C" moves to 2.
        while (index < presets.size() && ZQFilemanager::comparePaths (presets.getReference (index).path, p.path) < 0)
            ++index;

        presets.insert (index, p);

        // Only entries from the insertion point on change position, so only they are renumbered.
        for (int i = index; i < presets.size(); ++i)
            presets.getReference (i).presetIndex = i;

        ++generation;
        followSelectionLocked (target.category);
    }

    // The new or overwritten entry becomes the selection.
    if (select)
        selectedPreset = presets.getReference (index);

    return SaveResult::saved;
}

bool PresetManagerModel::deleteUserPreset (int category, int index)
{
    juce::String path;

    {
        const std::lock_guard<std::mutex> lock (mutex);

        // Only user categories can be deleted from.
        if (! juce::isPositiveAndBelow (category, categories.size()) || ! categories.getReference (category).isUser)
            return false;

        const auto& presets = categories.getReference (category).presets;

        if (! juce::isPositiveAndBelow (index, presets.size()))
            return false;

        path = presets.getReference (index).path;
    }

    const juce::File file (path);

    // A preset that could not be deleted is still there: the selection keeps naming it.
    if (file.isDirectory() || ! file.deleteFile())
        return false;

    {
        const std::lock_guard<std::mutex> lock (mutex);

        // The selection is invalidated only when it names the deleted file by path.
        if (selectedPreset.categoryIndex == category && selectedPreset.path == path)
            selectedPreset.valid = false;
    }

    // The rescan renumbers the remaining presets.
    reloadCategory (category);
    return true;
}

// The move is computed without changing the selection, skipping empty categories. category and
// index are written only when it returns true.
bool PresetManagerModel::findNeighbourPreset (int direction, int& category, int& index) const
{
    const std::lock_guard<std::mutex> lock (mutex);

    if (! selectedPreset.valid || direction == 0)
        return false;

    const int c = selectedPreset.categoryIndex;
    const int p = selectedPreset.presetIndex;

    if (direction > 0)
    {
        if (p + 1 < numPresetsLocked (c))
        {
            category = c;
            index = p + 1;
            return true;
        }

        // jmax keeps the search from starting below 0. It takes the first preset of the nearest
        // later non-empty category.
        for (int k = juce::jmax (0, c + 1); k < categories.size(); ++k)
        {
            if (numPresetsLocked (k) > 0)
            {
                category = k;
                index = 0;
                return true;
            }
        }

        return false;
    }

    // The upper bound rejects a stored index that no longer fits a listing that has shrunk.
    if (p > 0 && p - 1 < numPresetsLocked (c))
    {
        category = c;
        index = p - 1;
        return true;
    }

    // Takes the last preset of the nearest earlier non-empty category, with jmin clamping the
    // start to the last category. For example, with A(3), B(0), C(2) and C's first preset
    // selected, it gives A index 2.
    for (int k = juce::jmin (c - 1, categories.size() - 1); k >= 0; --k)
    {
        if (const int n = numPresetsLocked (k); n > 0)
        {
            category = k;
            index = n - 1;
            return true;
        }
    }

    return false;
}
