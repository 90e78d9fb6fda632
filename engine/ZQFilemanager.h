// The product's access to its data folders: the per-user and machine-wide folders (resolved once),
// bounded whole-file reads and folder listings in a fixed order. Immutable after construction, so
// any thread may use it (never the audio thread: it does I/O).
#pragma once

#include "Platform.h"

#include <juce_core/juce_core.h>

#include <memory>

class ZQFilemanager
{
public:
    // Folders of this machine (environment overrides first, see Platform.h).
    explicit ZQFilemanager (const juce::String& product);

    // Folders given by the caller (tests, tools).
    ZQFilemanager (const juce::String& product, const tizzo::platform::DataFolders& folders);

    // Reads a whole regular file no larger than maxBytes. A relative path is taken below
    // userDataFolder, an absolute one as it is; an empty path names userDataFolder itself (a folder,
    // so null). Null for a missing file, a folder, a pipe or device, a file over the cap or a failed
    // or short read; an existing empty file gives an empty block.
    std::unique_ptr<juce::MemoryBlock> loadFileSync (const juce::String& path, juce::int64 maxBytes) const;

    // The folder's direct entries of the given kind (juce::File::findFiles / findDirectories, plus
    // ignoreHiddenFiles if wanted; hidden ones are listed otherwise) matching the wildcard, sorted
    // by full path ignoring case (ties broken case-sensitively, so the order never depends on the
    // file system's). Empty when the path is empty or names no folder.
    static juce::Array<juce::File> getFileList (const juce::File& folder, int whatToFind, const juce::String& wildcard);

    // Orders two paths as getFileList does.
    static int comparePaths (const juce::String& a, const juce::String& b) noexcept;

    const juce::String productName;
    const juce::File userDataFolder;   // created at construction when missing (failure ignored)
    const juce::File commonDataFolder; // never created or written

private:
    static juce::File prepareUserFolder (const juce::File& folder);

    JUCE_DECLARE_NON_COPYABLE (ZQFilemanager)
};
