// The catalogue of presets on disk and the record of which one is current: factory categories (one
// per sub-folder of the machine-wide "Factory Presets" folder) and the user's own presets, titled
// from their file and folder names.
//
// The processor owns one. The message thread rescans and saves while the host's thread may save or
// restore the plug-in state at the same moment, so the categories and the selection sit behind one
// mutex and are only ever handed out as copies. File I/O never runs under that mutex.
#pragma once

#include "PresetFile.h"
#include "ZQFilemanager.h"

#include <juce_core/juce_core.h>

#include <atomic>
#include <functional>
#include <memory>
#include <mutex>

class PresetManagerModel
{
public:
    // A preset as the catalogue lists it, or the selection. Plain value; copies are independent.
    struct Preset
    {
        bool valid = false;       // true for listed presets; for the selection: names a listed preset
        juce::String title;       // shown to the user
        int presetIndex = 0;      // position in its category's presets
        int categoryIndex = 0;    // position of its category
        bool isUser = false;
        juce::String path;        // full path of the file
    };

    struct Category
    {
        bool isUser = false;
        juce::String title;
        juce::String folderName;
        int index = 0;
        juce::Array<Preset> presets;
    };

    // What the owner decides; the catalogue itself knows no product.
    struct Settings
    {
        juce::String productName { "Tizzo" };
        uint32_t headerWord = PresetFile::defaultHeaderWord;
        juce::String fileExtension { "tizzopreset" };     // without the dot
        int expectedRawSize = PresetFile::anyRawSize;    // size a headerless preset must have, -1: any
        juce::String factoryFolderName { "Factory Presets" };
        juce::String userFolderName { "User Presets" }; // also the user category's title
    };

    // Scan the folders of this machine (see Platform.h for the environment overrides).
    PresetManagerModel();
    explicit PresetManagerModel (const Settings& settings);

    // Scans the given folders (tests, tools).
    PresetManagerModel (const Settings& settings, const tizzo::platform::DataFolders& folders);

    const Settings settings;

    //==============================================================================
    // Titles

    // Title from a file or folder name. Factory names carry an ordering prefix: everything after the
    // first "_" counts ("Unknown name" without one); then the last "."-part goes (the extension).
    // "01_Factory Presets" -> "Factory Presets", "07_Big_Room.Live.tizzopreset" -> "Big_Room.Live",
    // user "Take.1.tizzopreset" -> "Take.1".
    static juce::String getTitle (const juce::String& name, bool isUser);

    // The 32-bit hash the plug-in state records a title by: h = 31 h + code point, wrapping.
    static int32_t titleHash (const juce::String& title) noexcept;

    // Whether a user may save under this title: not blank, no path separator or control character,
    // not "." or "..", and title + "." + extension short enough for a file name. This is what keeps
    // every write inside the user folder.
    bool isValidPresetTitle (const juce::String& title) const;

    //==============================================================================
    // Catalogue

    juce::Array<Category> getCategories() const;   // a copy
    Category getCategory (int category) const;     // a copy; an empty category when out of range
    int getNumCategories() const;

    // True when the category's folder exists and was listed again. The selection follows its title
    // within that category, or loses its validity when the title is no longer there.
    bool reloadCategory (int category);

    // The listed preset a save under `title` would replace: the one of exactly that title, else the
    // first whose title differs only in letter case (titles that differ only in case name the same
    // file on a case-insensitive volume). Not valid when there is none, or for an unknown category.
    Preset findPresetTitled (int category, const juce::String& title) const;

    // Whether findPresetTitled finds one.
    bool doesTitleExist (int category, const juce::String& title) const;

    // Counts up with every rescan of any category, so that a view can tell whether what it shows
    // was built from the listing as it is now.
    uint32_t getGeneration() const noexcept { return generation.load(); }

    juce::File getFactoryRoot() const;             // machine-wide data folder / "Factory Presets"
    juce::File getUserFolder() const;              // per-user data folder / "User Presets"
    juce::File getCategoryFolder (int category) const; // empty File when out of range

    //==============================================================================
    // Selection

    Preset getSelectedPreset() const;              // a copy

    // Selects preset `index` of `category`. False (selection unchanged) when category or index is
    // at or past the end; a negative one selects the empty, not valid preset.
    bool setSelectedPreset (int category, int index);

    // Keeps title and indices, clears `valid` (a deleted preset, a failed restore).
    void invalidateSelection();

    // Clears `valid` and shows `title` (an imported file, a missing start-up preset).
    void invalidateSelection (const juce::String& title);

    // Whether a next preset exists for the header's arrow; empty categories on the way still count.
    bool canSelectNextPreset() const;
    bool canSelectPrevPreset() const;

    // Moves the selection to the neighbouring preset, all under one lock: (c, p + 1), or (c + 1, 0)
    // after the last of a category; previous likewise backwards. When the target names no preset
    // (an empty category) the selection stays. Returns the selection afterwards.
    Preset selectNextPreset();
    Preset selectPreviousPreset();

    // The listed preset the header's arrows step to, without selecting it: after (direction > 0)
    // or before the selection, stepping over empty categories. False when the selection is not
    // valid or nothing lies that way.
    bool findNeighbourPreset (int direction, int& category, int& index) const;

    //==============================================================================
    // The plug-in state's view of the selection

    struct SelectionHashes
    {
        int32_t categoryHash = 0;
        int32_t titleHash = 0;
    };

    // For the state writer: both 0 unless the selection is valid; then the hash of its category's
    // title (of "" when its category index is out of range) and of its own title.
    SelectionHashes getSelectionHashes() const;

    // For a restore: selects the one preset whose category title and own title hash to the
    // recorded values, searching every category whose title matches. When nothing matches, or
    // there are no categories, the selection loses its validity. When several listed presets match
    // (different titles can share a hash), the state cannot say which it was: the first match's
    // title is shown, but the selection is not valid, so nothing is saved over the wrong preset.
    bool selectByTitleHashes (int32_t categoryHash, int32_t presetTitleHash);

    // For the start-up: selects the first preset titled presetTitle in a category titled
    // categoryTitle (exact). When there is none, the selection becomes not valid with presetTitle
    // as its title. True when found.
    bool selectByTitles (const juce::String& categoryTitle, const juce::String& presetTitle);

    //==============================================================================
    // Files

    // Whether the file is a preset, judged by the acceptance rule from its size and first 16 bytes.
    // Only regular files within the size cap qualify; nothing else is opened.
    bool validateFile (const juce::File& file) const;

    // The whole file of a listed preset, header included; null when out of range or unreadable. No
    // check of the bytes is made here.
    std::unique_ptr<juce::MemoryBlock> getPresetFileData (int category, int index) const;

    // The acceptance rule with this catalogue's expectedRawSize; strips a header when there is one.
    bool checkAndStripPresetHeader (juce::MemoryBlock& block) const;

    // getPresetFileData, then checkAndStripPresetHeader: the state of a listed preset, ready for the
    // state reader as a preset load, or null.
    std::unique_ptr<juce::MemoryBlock> loadPresetState (int category, int index) const;

    enum class SaveMode
    {
        asNew,      // Save as... under a new title: nothing that exists is ever replaced
        ownFile,    // Save: only the preset of exactly that title, in its own file
        overwrite   // Overwrite: the preset of that title, else the one in another letter case
    };

    enum class SaveResult
    {
        saved,
        titleExists,     // nothing written: a preset or file holds the name the mode may not replace
        writeProtected,  // nothing written: the file to replace is protected against writing
        failed           // nothing written; an old file of that title is intact
    };

    // Saves `state` (a plug-in state written as a preset, without header) as a user preset titled
    // `title` in `category`, which must be a user category. The category is rescanned first, so the
    // decision reflects the folder as it is now, not as it was listed earlier.
    //
    // asNew creates the file exclusively: when a preset of that title in any letter case, or any
    // file of that name, exists or appears while the bytes are written, the result is titleExists
    // and nothing is touched. ownFile replaces the preset of exactly that title; when its file has
    // gone it is created again like asNew, and when only a preset whose title differs in letter
    // case is there (another instance saved it), the result is titleExists: that preset is not
    // ours to replace unasked. overwrite replaces an existing preset of that title (exact, else in
    // another letter case) in its own file. Replacing happens only after a complete write, and
    // never to a file its owner cannot write (writeProtected).
    //
    // After a save the written preset is listed and selected. On every failure the selection stays
    // as it was. failed, with nothing written, for a factory or unknown category, a
    // title isValidPresetTitle refuses or an empty state.
    SaveResult createPreset (const juce::MemoryBlock& state, const juce::String& title, int category, SaveMode mode);

    // createPreset with SaveMode::overwrite: true when saved.
    bool createPreset (const juce::MemoryBlock& state, const juce::String& title, int category);

    // Where a save goes, as prepareSave decided it from the folder.
    struct SaveTarget
    {
        SaveResult result = SaveResult::failed;   // saved while the write may go ahead; otherwise the outcome
        int category = -1;
        juce::File file;
        tizzo::platform::WriteMode writeMode = tizzo::platform::WriteMode::createNew;
    };

    // createPreset in two steps, for a caller that holds a lock of its own around the state it saves
    // (the plug-in's whole-state lock, which a host's save and restore wait for): only the second
    // step needs to run under it. prepareSave reads the disk: it makes the user folder when it is
    // missing, rescans the category and decides, by the rules of createPreset, which file the save
    // writes, or why it writes none. publishSave writes `state` there, lists the written preset and,
    // with `select`, makes it the selection, reading no folder; when it fails, the selection stays.
    SaveTarget prepareSave (const juce::String& title, int category, SaveMode mode);
    SaveResult publishSave (const SaveTarget& target, const juce::MemoryBlock& state, bool select);

    // Deletes preset `index` of a user category and rescans it. When it was the selected preset, the
    // selection loses its validity once the file is gone. False for factory categories (never
    // deleted), indices out of range and failed deletions; then the listing and the selection stay
    // as they were.
    bool deleteUserPreset (int category, int index);

    // Writes a preset file (header and state) anywhere, e.g. an export; replaces the target only
    // after a complete write.
    bool writePresetFile (const juce::File& target, const juce::MemoryBlock& state) const;

    const ZQFilemanager& getFileManager() const noexcept { return fileManager; }

    // A point inside the catalogue's work where a test can act; never set by the product. Set it
    // before the catalogue is used from other threads.
    struct TestHooks
    {
        std::function<void()> beforeFolderListing;   // a category's folder is about to be read
    };

    void setTestHooks (TestHooks hooks) { testHooks = std::move (hooks); }

private:
    void scanAll();
    juce::Array<Preset> listPresets (const juce::File& folder, int category, bool isUser) const;
    juce::File folderFor (const Category& category) const;

    // Helpers that expect `mutex` to be held.
    void followSelectionLocked (int category);
    bool setSelectedPresetLocked (int category, int index);
    bool canSelectNextPresetLocked() const;
    int numPresetsLocked (int category) const;

    ZQFilemanager fileManager;

    mutable std::mutex mutex;
    std::atomic<uint32_t> generation { 0 };
    juce::Array<Category> categories;  // guarded by mutex
    Preset selectedPreset;             // guarded by mutex
    TestHooks testHooks;

    JUCE_DECLARE_NON_COPYABLE (PresetManagerModel)
};
