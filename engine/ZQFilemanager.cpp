/*
 * Resolves the product's per-user and shared data folders once at construction, creating the user
 * folder if needed. It then offers capped whole-file reads resolved against the user folder, and
 * directory listings in a stable sorted order.
 */
#include "ZQFilemanager.h"

#include <algorithm>

// Delegates to the two-argument constructor with the folders the platform layer reports for this
// product.
ZQFilemanager::ZQFilemanager (const juce::String& product)
    : ZQFilemanager (product, tizzo::platform::getDataFolders (product))
{
}

ZQFilemanager::ZQFilemanager (const juce::String& product, const tizzo::platform::DataFolders& folders)
    : productName (product),
      userDataFolder (prepareUserFolder (folders.userDataFolder)),
      commonDataFolder (folders.sharedDataFolder)
{
}

// An empty path is returned untouched, so nothing is created. The folder is returned whether or
// not createDirectory succeeded.
juce::File ZQFilemanager::prepareUserFolder (const juce::File& folder)
{
    // Saving presets needs the folder; a failure here shows up where a save fails.
    if (folder.getFullPathName().isNotEmpty() && ! folder.exists())
        folder.createDirectory();

    return folder;
}

std::unique_ptr<juce::MemoryBlock> ZQFilemanager::loadFileSync (const juce::String& path, juce::int64 maxBytes) const
{
    const auto file = userDataFolder.getChildFile (path);
    auto block = std::make_unique<juce::MemoryBlock>();

    // Any result other than ok drops the block, so callers get either the whole file or null,
    // never a partial read.
    if (tizzo::platform::readWholeFile (file, maxBytes, *block) != tizzo::platform::ReadResult::ok)
        return nullptr;

    return block;
}

int ZQFilemanager::comparePaths (const juce::String& a, const juce::String& b) noexcept
{
    // Case is ignored first, so "a.txt" sorts before "B.txt". Only "A.txt" against "a.txt" falls
    // through to the case-sensitive compare.
    if (const auto c = a.compareIgnoreCase (b); c != 0)
        return c;

    return a.compare (b);
}

juce::Array<juce::File> ZQFilemanager::getFileList (const juce::File& folder, int whatToFind, const juce::String& wildcard)
{
    juce::Array<juce::File> files;

    if (folder.getFullPathName().isEmpty() || ! folder.isDirectory())
        return files;

    for (const auto& entry : juce::RangedDirectoryIterator (folder, false, wildcard, whatToFind))
        files.add (entry.getFile());

    // std::sort is not stable, but comparePaths returns 0 only for identical paths, so the
    // resulting order is fully determined.
    std::sort (files.begin(), files.end(), [] (const juce::File& a, const juce::File& b)
    {
        return comparePaths (a.getFullPathName(), b.getFullPathName()) < 0;
    });

    return files;
}
