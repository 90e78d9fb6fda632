/*
 * Tests ZQFilemanager and tizzo::platform::readFileHead against a fresh temporary folder for each
 * test. The fixture points the user and shared data folders at paths below that folder that do not
 * exist yet. Each test then builds a ZQFilemanager from them, or calls the static helpers
 * directly. The tests cover folder creation, how loadFileSync resolves paths, what it refuses, its
 * size cap, readFileHead's result codes, and getFileList's filtering and ordering. TearDown
 * deletes the whole root, so no test sees another test's files.
 */
#include "ZQFilemanager.h"
#include "support/TempFolder.h"

#include <gtest/gtest.h>

#if JUCE_LINUX || JUCE_MAC || JUCE_BSD
 #include <sys/stat.h>
 #include <sys/types.h>
 #include <unistd.h>
#endif

namespace
{
    class FilemanagerTest : public ::testing::Test
    {
    protected:
        // The root is made here, but the two data folders are only paths. Any folder that exists
        // after a ZQFilemanager is built was made by its constructor, which the first test relies
        // on.
        void SetUp() override
        {
            root = TestSupport::newTempFolder ("tizzo-fm-test");
            // A fatal assertion in SetUp stops gtest from running the test body, so no test runs
            // without its root folder.
            ASSERT_TRUE (root.createDirectory().wasOk());
            folders.userDataFolder = root.getChildFile ("user/Qvorholm/Tizzo");
            folders.sharedDataFolder = root.getChildFile ("shared/Qvorholm/Tizzo");
        }

        // Deleting recursively also removes the FIFOs, symbolic links and nested folders that some
        // tests create.
        void TearDown() override { root.deleteRecursively(); }

        // Keeps only the file names, not the full paths, so the expected lists do not depend on
        // where the temporary root lies. The input order is kept, which lets the listing tests
        // check the sort.
        static juce::StringArray names (const juce::Array<juce::File>& files)
        {
            juce::StringArray result;

            for (const auto& f : files)
                result.add (f.getFileName());

            return result;
        }

        juce::File root;
        tizzo::platform::DataFolders folders;
        // 1 << 20 is 1048576 bytes. Every file the tests write is far smaller, so only the
        // size-cap test, which passes its own caps, is limited by size.
        static constexpr juce::int64 cap = 1 << 20;
    };
}

TEST_F (FilemanagerTest, CreatesTheUserFolderButNeverTheSharedOne)
{
    const ZQFilemanager fm ("Tizzo", folders);

    EXPECT_EQ (fm.productName, "Tizzo");
    EXPECT_EQ (fm.userDataFolder, folders.userDataFolder);
    // Both "user" and "user/Qvorholm" are created along the way, not just the last folder.
    EXPECT_TRUE (fm.userDataFolder.isDirectory()) << "made with its missing parents";
    EXPECT_EQ (fm.commonDataFolder, folders.sharedDataFolder);
    // The constructor stores the shared path but creates nothing on that side, not even the
    // top-level "shared" folder.
    EXPECT_FALSE (root.getChildFile ("shared").exists());
}

TEST_F (FilemanagerTest, LoadsRelativePathsBelowTheUserFolderAndAbsolutePathsAsGiven)
{
    const ZQFilemanager fm ("Tizzo", folders);
    // This write succeeds only because the constructor has already made the user folder.
    ASSERT_TRUE (fm.userDataFolder.getChildFile ("x").replaceWithText ("inside"));
    // create() makes the file together with its missing parent folder "sub", so the nested write
    // below has somewhere to go.
    ASSERT_TRUE (fm.userDataFolder.getChildFile ("sub/y.bin").create().wasOk());
    ASSERT_TRUE (fm.userDataFolder.getChildFile ("sub/y.bin").replaceWithText ("nested"));
    const auto elsewhere = root.getChildFile ("elsewhere.bin");
    ASSERT_TRUE (elsewhere.replaceWithText ("outside"));

    // A relative path is resolved against userDataFolder.
    auto a = fm.loadFileSync ("x", cap);
    ASSERT_NE (a, nullptr);
    EXPECT_EQ (a->toString(), "inside");

    auto b = fm.loadFileSync ("sub/y.bin", cap);
    ASSERT_NE (b, nullptr);
    EXPECT_EQ (b->toString(), "nested");

    // An absolute path outside the user folder is read as it stands, not moved below
    // userDataFolder.
    auto c = fm.loadFileSync (elsewhere.getFullPathName(), cap);
    ASSERT_NE (c, nullptr);
    EXPECT_EQ (c->toString(), "outside");
}

TEST_F (FilemanagerTest, LoadRefusesMissingFilesAndFoldersButReadsEmptyFiles)
{
    const ZQFilemanager fm ("Tizzo", folders);
    fm.userDataFolder.getChildFile ("folder").createDirectory();
    ASSERT_TRUE (fm.userDataFolder.getChildFile ("empty").create().wasOk());

    EXPECT_EQ (fm.loadFileSync ("missing", cap), nullptr);
    // An absolute path whose parent folder is also missing is refused in the same way as a missing
    // file.
    EXPECT_EQ (fm.loadFileSync (root.getChildFile ("nowhere/file").getFullPathName(), cap), nullptr);
    EXPECT_EQ (fm.loadFileSync ("folder", cap), nullptr);
    EXPECT_EQ (fm.loadFileSync ("", cap), nullptr) << "the empty path names the user folder itself";

    auto empty = fm.loadFileSync ("empty", cap);
    ASSERT_NE (empty, nullptr);
    // An empty file gives a non-null block of size 0, so a null result always means refusal, never
    // emptiness.
    EXPECT_EQ (empty->getSize(), 0u);
}

TEST_F (FilemanagerTest, LoadHonoursTheCallersSizeCap)
{
    const ZQFilemanager fm ("Tizzo", folders);
    // Filling with i * 7 gives bytes that are not all equal, so a read that is short or shifted
    // would not compare equal.
    juce::MemoryBlock data (1000, false);

    for (size_t i = 0; i < data.getSize(); ++i)
        data[i] = (char) (i * 7);

    ASSERT_TRUE (fm.userDataFolder.getChildFile ("data.bin").replaceWithData (data.getData(), data.getSize()));

    // The cap is inclusive. A 1000-byte file is refused with a cap of 999 and accepted with a cap
    // of 1000, and a cap of 0 refuses it.
    EXPECT_EQ (fm.loadFileSync ("data.bin", 999), nullptr);
    EXPECT_EQ (fm.loadFileSync ("data.bin", 0), nullptr);

    auto whole = fm.loadFileSync ("data.bin", 1000);
    ASSERT_NE (whole, nullptr);
    EXPECT_EQ (*whole, data);
}

#if JUCE_LINUX || JUCE_MAC || JUCE_BSD
// A FIFO would block an open for reading until a writer comes, and a device may never end: neither
// is ever opened, however it is reached.
TEST_F (FilemanagerTest, LoadNeverOpensPipesOrDevices)
{
    const ZQFilemanager fm ("Tizzo", folders);
    const auto fifo = fm.userDataFolder.getChildFile ("pipe.tizzopreset");
    // A FIFO made with owner read and write permissions inside the user folder, so it is reached
    // by a plain relative name.
    ASSERT_EQ (::mkfifo (fifo.getFullPathName().toRawUTF8(), 0600), 0);
    const auto linkToFifo = fm.userDataFolder.getChildFile ("link-to-pipe");
    // Makes a link at linkToFifo that points to the FIFO. The false argument leaves any existing
    // file there as it is.
    ASSERT_TRUE (fifo.createSymbolicLink (linkToFifo, false));
    const auto regular = fm.userDataFolder.getChildFile ("regular");
    ASSERT_TRUE (regular.replaceWithText ("abc"));
    const auto linkToRegular = fm.userDataFolder.getChildFile ("link-to-regular");
    ASSERT_TRUE (regular.createSymbolicLink (linkToRegular, false));
    const auto dangling = fm.userDataFolder.getChildFile ("dangling");
    // The target "gone" is never created, so this link dangles.
    ASSERT_TRUE (fm.userDataFolder.getChildFile ("gone").createSymbolicLink (dangling, false));

    EXPECT_EQ (fm.loadFileSync ("pipe.tizzopreset", cap), nullptr);
    EXPECT_EQ (fm.loadFileSync ("link-to-pipe", cap), nullptr);
    EXPECT_EQ (fm.loadFileSync ("/dev/zero", cap), nullptr);
    EXPECT_EQ (fm.loadFileSync ("/dev/null", cap), nullptr);
    EXPECT_EQ (fm.loadFileSync ("dangling", cap), nullptr);

    // A link to a regular file is followed and its target's contents are returned.
    auto viaLink = fm.loadFileSync ("link-to-regular", cap);
    ASSERT_NE (viaLink, nullptr);
    EXPECT_EQ (viaLink->toString(), "abc");

    juce::MemoryBlock head;
    juce::int64 size = -1;
    // readFileHead itself reports notRegular for the FIFO and the device, not missing or a read
    // error.
    EXPECT_EQ (tizzo::platform::readFileHead (fifo, 16, cap, head, size), tizzo::platform::ReadResult::notRegular);
    EXPECT_EQ (tizzo::platform::readFileHead (juce::File ("/dev/zero"), 16, cap, head, size), tizzo::platform::ReadResult::notRegular);
}
#endif

TEST_F (FilemanagerTest, ReadFileHeadGivesTheFirstBytesAndTheWholeSize)
{
    const auto file = root.getChildFile ("f.bin");
    ASSERT_TRUE (file.replaceWithText ("0123456789abcdefXYZ"));

    juce::MemoryBlock head;
    juce::int64 size = 0;
    // A 16-byte head of the 19-byte file: head holds the first 16 bytes, and size reports the
    // whole file.
    ASSERT_EQ (tizzo::platform::readFileHead (file, 16, cap, head, size), tizzo::platform::ReadResult::ok);
    EXPECT_EQ (size, 19);
    EXPECT_EQ (head.toString(), "0123456789abcdef");

    const auto small = root.getChildFile ("s.bin");
    ASSERT_TRUE (small.replaceWithText ("abc"));
    // When the file is shorter than the head, the head is the whole file and size equals its
    // length.
    ASSERT_EQ (tizzo::platform::readFileHead (small, 16, cap, head, size), tizzo::platform::ReadResult::ok);
    EXPECT_EQ (size, 3);
    EXPECT_EQ (head.toString(), "abc");

    EXPECT_EQ (tizzo::platform::readFileHead (file, 16, 18, head, size), tizzo::platform::ReadResult::tooLarge);
    // With a cap of 18 below the 19-byte size the result is tooLarge, and head comes back empty
    // even though it held "abc" from the call before.
    EXPECT_EQ (head.getSize(), 0u);
    EXPECT_EQ (tizzo::platform::readFileHead (root.getChildFile ("none"), 16, cap, head, size), tizzo::platform::ReadResult::missing);
    // The root is a directory, so it counts as notRegular, not missing.
    EXPECT_EQ (tizzo::platform::readFileHead (root, 16, cap, head, size), tizzo::platform::ReadResult::notRegular);
}

TEST_F (FilemanagerTest, ListIsEmptyForAnEmptyPathAMissingFolderOrAFile)
{
    const auto file = root.getChildFile ("plain");
    ASSERT_TRUE (file.replaceWithText ("x"));

    // A default-constructed File has an empty path, and listing it gives nothing.
    EXPECT_TRUE (ZQFilemanager::getFileList (juce::File(), juce::File::findFiles, "*").isEmpty());
    EXPECT_TRUE (ZQFilemanager::getFileList (root.getChildFile ("missing"), juce::File::findFiles, "*").isEmpty());
    // A plain file is not searched as a folder, even when both files and directories are asked
    // for.
    EXPECT_TRUE (ZQFilemanager::getFileList (file, juce::File::findFilesAndDirectories, "*").isEmpty());
}

TEST_F (FilemanagerTest, ListSortsByFullPathIgnoringCase)
{
    // Each file's text is its own name, so the files are told apart by name alone.
    for (auto name : { "b", "C", "a", "a_b", "ab", "Ab", "AB", "z" })
        ASSERT_TRUE (root.getChildFile (name).replaceWithText (name));

    // "ab" < "a_b": compared in upper case, "_" comes after every letter. Paths equal but for case
    // are ordered case-sensitively, so the result does not depend on the file system's order.
    EXPECT_EQ (names (ZQFilemanager::getFileList (root, juce::File::findFiles, "*")),
               juce::StringArray ({ "a", "AB", "Ab", "ab", "a_b", "b", "C", "z" }));
}

TEST_F (FilemanagerTest, ListFiltersByKindAndWildcardListsHiddenEntriesAndDoesNotDescend)
{
    root.getChildFile ("02_Second").createDirectory();
    root.getChildFile ("01_First").createDirectory();
    root.getChildFile (".hidden_dir").createDirectory();
    root.getChildFile ("01_First/deep.tizzopreset").create();
    root.getChildFile ("one.tizzopreset").create();
    root.getChildFile (".two.tizzopreset").create();
    root.getChildFile ("three.txt").create();
    root.getChildFile ("four.tizzopreset.bak").create();

    // Only directories are listed. The hidden one is included and sorts first, and no file is
    // listed.
    EXPECT_EQ (names (ZQFilemanager::getFileList (root, juce::File::findDirectories, "*")),
               juce::StringArray ({ ".hidden_dir", "01_First", "02_Second" }));
    // The wildcard must match the whole name: "four.tizzopreset.bak" and "three.txt" are left out.
    // "01_First/deep.tizzopreset" is not reached because the listing does not descend into
    // subfolders.
    EXPECT_EQ (names (ZQFilemanager::getFileList (root, juce::File::findFiles, "*.tizzopreset")),
               juce::StringArray ({ ".two.tizzopreset", "one.tizzopreset" }));

    // Adding ignoreHiddenFiles drops the dot-prefixed preset and keeps the rest of the filter.
    EXPECT_EQ (names (ZQFilemanager::getFileList (root, juce::File::findFiles | juce::File::ignoreHiddenFiles, "*.tizzopreset")),
               juce::StringArray ({ "one.tizzopreset" }));
}
