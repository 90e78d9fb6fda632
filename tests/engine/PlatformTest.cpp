/*
 * Tests the platform layer: data-folder resolution, atomic file writes, the alert notifier and the
 * scripted file dialog. Data-folder tests build DataFolderInputs by hand or read them from the
 * environment through ScopedEnv, then call the resolver. Atomic-write tests work inside a
 * TempFolder and use namesIn to prove that no temporary file survives. The POSIX-only write tests
 * set permission bits and symbolic links with raw system calls and read the bits back through
 * permissionsOf. They reset those bits at the start and end of each case so the next case and the
 * folder's removal can touch the files.
 */
#include "Platform.h"

#include "support/MessagePump.h"
#include "support/TempFolder.h"

#include <gtest/gtest.h>
#include <juce_events/juce_events.h>

#include <cstdlib>
#include <sstream>
#include <thread>

#if JUCE_LINUX || JUCE_MAC || JUCE_BSD
 #include "support/FileSizeLimit.h"
 #include <sys/stat.h>
 #include <unistd.h>
#endif

using namespace tizzo::platform;

namespace
{
    // A fresh folder made on construction and removed with all its contents when it goes out of
    // scope.
    struct TempFolder
    {
        TempFolder()
        {
            folder = TestSupport::newTempFolder ("tizzo-platform-test");
            folder.createDirectory();
        }

        ~TempFolder() { folder.deleteRecursively(); }

        juce::File folder;
    };

    // Sets an environment variable for the life of the object and puts the old value back.
    struct ScopedEnv
    {
        // Remembers whether the variable was set and its old text; a null value unsets the
        // variable instead of setting it empty.
        ScopedEnv (const char* n, const char* value) : name (n)
        {
            if (const char* old = std::getenv (n))
            {
                hadValue = true;
                // Copied into a string, since the pointer from getenv may not survive the setenv
                // below.
                oldValue = old;
            }

            if (value != nullptr)
                ::setenv (n, value, 1);
            else
                ::unsetenv (n);
        }

        // Restores the old value or, if there was none, removes the variable, so nothing leaks
        // into later tests.
        ~ScopedEnv()
        {
            if (hadValue)
                ::setenv (name, oldValue.c_str(), 1);
            else
                ::unsetenv (name);
        }

        const char* name;
        bool hadValue = false;
        std::string oldValue;
    };

    // Names of every file and folder directly inside, sorted case-sensitively so comparisons with
    // a fixed list do not depend on directory order.
    juce::StringArray namesIn (const juce::File& folder)
    {
        juce::StringArray names;

        // Not recursive: only the top level is listed.
        for (const auto& e : juce::RangedDirectoryIterator (folder, false, "*", juce::File::findFilesAndDirectories))
            names.add (e.getFile().getFileName());

        names.sort (false);
        return names;
    }
}

//==============================================================================
TEST (DataFolders, MapsEachPlatformAndTheOverrides)
{
    TempFolder tmp;
    // Never created: resolving must not need the folders to exist, and the checks at the end prove
    // it made none.
    const auto userBase = tmp.folder.getChildFile ("home/.config");
    const auto commonWithMaker = tmp.folder.getChildFile ("opt");
    // Only this base holds the maker folder; the other base has none, which changes where the
    // shared folder points.
    commonWithMaker.getChildFile ("Qvorholm").createDirectory();
    const auto commonWithoutMaker = tmp.folder.getChildFile ("empty-opt");

    struct Case
    {
        const char* what;
        bool applicationSupport;
        juce::File common;
        juce::String userOverride, sharedOverride;
        juce::File expectedUser, expectedShared;
        // Where the machine-wide data goes, which can differ from the shared folder when the maker
        // folder is missing.
        juce::File expectedInstall; // where the machine-wide data goes
    };

    // As the cases show, the shared folder is the product folder when the maker folder exists and
    // the maker folder when it does not, while the install folder is always the product folder.
    // The mac case resolves to the maker folder because "Application Support/Qvorholm" does not
    // exist under its base. An override replaces the product folder outright, and a shared
    // override also moves the install folder.
    const Case cases[] = {
        { "linux, installed", false, commonWithMaker, {}, {},
          userBase.getChildFile ("Qvorholm/Tizzo"), commonWithMaker.getChildFile ("Qvorholm/Tizzo"),
          commonWithMaker.getChildFile ("Qvorholm/Tizzo") },
        { "linux, maker folder missing: stays the maker folder, the data goes in the product folder", false,
          commonWithoutMaker, {}, {},
          userBase.getChildFile ("Qvorholm/Tizzo"), commonWithoutMaker.getChildFile ("Qvorholm"),
          commonWithoutMaker.getChildFile ("Qvorholm/Tizzo") },
        { "mac layout", true, commonWithMaker, {}, {},
          userBase.getChildFile ("Application Support/Qvorholm/Tizzo"), commonWithMaker.getChildFile ("Application Support/Qvorholm"),
          commonWithMaker.getChildFile ("Application Support/Qvorholm/Tizzo") },
        { "overrides name the product folders themselves", false, commonWithMaker,
          tmp.folder.getChildFile ("u").getFullPathName(), tmp.folder.getChildFile ("s").getFullPathName(),
          tmp.folder.getChildFile ("u"), tmp.folder.getChildFile ("s"), tmp.folder.getChildFile ("s") },
        { "one override alone", false, commonWithMaker, {}, tmp.folder.getChildFile ("s").getFullPathName(),
          userBase.getChildFile ("Qvorholm/Tizzo"), tmp.folder.getChildFile ("s"), tmp.folder.getChildFile ("s") },
        { "relative override is taken from the working folder", false, commonWithMaker, "rel/user", {},
          juce::File::getCurrentWorkingDirectory().getChildFile ("rel/user"), commonWithMaker.getChildFile ("Qvorholm/Tizzo"),
          commonWithMaker.getChildFile ("Qvorholm/Tizzo") },
    };

    for (const auto& c : cases)
    {
        DataFolderInputs in;
        in.userApplicationData = userBase;
        in.commonApplicationData = c.common;
        in.useApplicationSupport = c.applicationSupport;
        in.userOverride = c.userOverride;
        in.sharedOverride = c.sharedOverride;

        // Pure path arithmetic on the inputs; every field is set above, so nothing from the real
        // system enters.
        const auto folders = resolveDataFolders (in);
        EXPECT_EQ (folders.userDataFolder, c.expectedUser) << c.what;
        EXPECT_EQ (folders.sharedDataFolder, c.expectedShared) << c.what;
        EXPECT_EQ (folders.sharedInstallFolder, c.expectedInstall) << c.what;
    }

    // Resolving creates nothing.
    EXPECT_FALSE (userBase.exists());
    // The product folder was not made under the missing maker, and the maker folder was not made
    // either.
    EXPECT_FALSE (commonWithoutMaker.exists());
    EXPECT_FALSE (commonWithMaker.getChildFile ("Qvorholm/Tizzo").exists());
}

TEST (DataFolders, EnvironmentVariablesOverrideTheSystemLocations)
{
    TempFolder tmp;
    const auto user = tmp.folder.getChildFile ("user");
    const auto shared = tmp.folder.getChildFile ("shared");

    {
        // Both variables point at folders that do not exist; getDataFolders must still return them
        // unchanged.
        ScopedEnv u (userDataDirVariable, user.getFullPathName().toRawUTF8());
        ScopedEnv s (sharedDataDirVariable, shared.getFullPathName().toRawUTF8());
        const auto folders = getDataFolders ("Tizzo");
        EXPECT_EQ (folders.userDataFolder, user);
        EXPECT_EQ (folders.sharedDataFolder, shared);
    }

    {
        // An unset variable and one set to the empty string both count as no override.
        ScopedEnv u (userDataDirVariable, nullptr);
        ScopedEnv s (sharedDataDirVariable, "");
        const auto in = getSystemDataFolderInputs ("Tizzo");
        EXPECT_TRUE (in.userOverride.isEmpty());
        EXPECT_TRUE (in.sharedOverride.isEmpty());
        // Without overrides the inputs are the framework's special locations, with the product
        // name passed in and a fixed maker name.
        EXPECT_EQ (in.userApplicationData, juce::File::getSpecialLocation (juce::File::userApplicationDataDirectory));
        EXPECT_EQ (in.commonApplicationData, juce::File::getSpecialLocation (juce::File::commonApplicationDataDirectory));
        EXPECT_EQ (in.productName, "Tizzo");
        EXPECT_EQ (in.makerName, "Qvorholm");
    }
}

//==============================================================================
TEST (AtomicWrite, CreatesAndReplacesLeavingNoTemporaryFile)
{
    TempFolder tmp;
    const auto target = tmp.folder.getChildFile ("Take.1.tizzopreset");

    // The first write creates the file; the second replaces the larger content with a different
    // length.
    ASSERT_TRUE (writeFileAtomically (target, "first", 5));
    EXPECT_EQ (target.loadFileAsString(), "first");

    ASSERT_TRUE (writeFileAtomically (target, "second!", 7));
    EXPECT_EQ (target.loadFileAsString(), "second!");

    // A null pointer with zero length is accepted and truncates the file to nothing.
    ASSERT_TRUE (writeFileAtomically (target, nullptr, 0));
    EXPECT_EQ (target.getSize(), 0);

    // Only the target remains, so no temporary file outlived either replace.
    EXPECT_EQ (namesIn (tmp.folder), juce::StringArray ("Take.1.tizzopreset"));
}

TEST (AtomicWrite, RefusesAMissingFolderOrAFolderAsTarget)
{
    TempFolder tmp;
    // The missing parent folder makes the write fail, and it is not created along the way.
    EXPECT_FALSE (writeFileAtomically (tmp.folder.getChildFile ("missing/x.bin"), "abc", 3));
    EXPECT_FALSE (tmp.folder.getChildFile ("missing").exists());

    const auto sub = tmp.folder.getChildFile ("sub");
    sub.createDirectory();
    // The folder gets content so the test can prove a failed write leaves it whole.
    sub.getChildFile ("inner").create();
    EXPECT_FALSE (writeFileAtomically (sub, "abc", 3));
    EXPECT_TRUE (sub.isDirectory());
    EXPECT_EQ (namesIn (tmp.folder), juce::StringArray ("sub"));
}

#if JUCE_LINUX || JUCE_MAC || JUCE_BSD
// A write that fails half-way (here: the process's file-size limit, which holds for root too) must
// keep the old file whole and leave nothing behind.
TEST (AtomicWrite, FailedWriteKeepsTheOldFile)
{
    TempFolder tmp;
    const auto target = tmp.folder.getChildFile ("keep.bin");
    const juce::String old ("the old content");
    ASSERT_TRUE (target.replaceWithText (old));

    // 64 KiB of zeros, far past the 4096-byte limit below, so the write fails partway.
    juce::MemoryBlock big (64 * 1024, true);

    TestSupport::ScopedFileSizeLimit limit (4096);
    // If the limit could not be set, the write would succeed and the test would prove nothing.
    ASSERT_TRUE (limit.isActive());

    const bool ok = writeFileAtomically (target, big.getData(), big.getSize());

    // Lifted right after the write, so the checks and the clean-up do not run under it.
    limit.end();

    EXPECT_FALSE (ok);
    EXPECT_EQ (target.loadFileAsString(), old);
    // The failed temporary data was removed; only the original file is left.
    EXPECT_EQ (namesIn (tmp.folder), juce::StringArray ("keep.bin"));
}
#endif

#if JUCE_LINUX || JUCE_MAC || JUCE_BSD
namespace
{
    mode_t permissionsOf (const juce::File& f)
    {
        struct stat info {};
        // stat follows links, so a link yields its target's bits. The mask keeps the permission
        // bits and the setuid, setgid and sticky bits; a failed stat gives 0.
        return ::stat (f.getFullPathName().toRawUTF8(), &info) == 0 ? (info.st_mode & 07777) : (mode_t) 0;
    }
}

// Replacing a file must not undo what the user set on it: a private file stays private, a shared
// one stays shared.
TEST (AtomicWrite, ReplacingKeepsThePermissionBits)
{
    TempFolder tmp;

    // Private, group-readable, world-readable and executable modes, each of which must survive a
    // replace unchanged.
    for (const mode_t bits : { (mode_t) 0600, (mode_t) 0640, (mode_t) 0644, (mode_t) 0755 })
    {
        SCOPED_TRACE ((int) bits);
        const auto target = tmp.folder.getChildFile ("Groove.tizzopreset");
        ASSERT_TRUE (target.replaceWithText ("old"));
        ASSERT_EQ (::chmod (target.getFullPathName().toRawUTF8(), bits), 0);

        ASSERT_TRUE (writeFileAtomically (target, "new", 3));
        EXPECT_EQ (target.loadFileAsString(), "new");
        EXPECT_EQ (permissionsOf (target), bits);
        // Put back to a common mode so the next round starts from the same state.
        ASSERT_EQ (::chmod (target.getFullPathName().toRawUTF8(), 0644), 0);
        ASSERT_TRUE (target.deleteFile());
    }

    EXPECT_TRUE (namesIn (tmp.folder).isEmpty());
}

// A file whose owner may not write it was protected by the user: it is never replaced, also when a
// link leads to it and also for root (which the folder's rights, or root's own, would otherwise
// let through). Judged by the final file's owner-write bit.
TEST (AtomicWrite, AWriteProtectedFileIsNeverReplaced)
{
    TempFolder tmp;
    const auto real = tmp.folder.getChildFile ("Groove.tizzopreset");
    const auto link = tmp.folder.getChildFile ("Link.tizzopreset");
    // A relative link text resolves against the link's own folder, so it names real.
    ASSERT_EQ (::symlink ("Groove.tizzopreset", link.getFullPathName().toRawUTF8()), 0);

    struct Case
    {
        mode_t bits;
        bool throughLink;
        WriteResult expected;
    };

    // Protection is judged by the owner-write bit alone: 0466 is protected even though group and
    // others may write, and 0200 may be replaced although nobody can read it.
    const Case cases[] = {
        { 0444, false, WriteResult::writeProtected }, { 0444, true, WriteResult::writeProtected },
        { 0400, false, WriteResult::writeProtected }, { 0555, false, WriteResult::writeProtected },
        { 0466, false, WriteResult::writeProtected }, { 0644, false, WriteResult::ok },
        { 0644, true, WriteResult::ok },              { 0200, false, WriteResult::ok },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE ((juce::String::formatted ("%o", (unsigned) c.bits) + (c.throughLink ? " through a link" : "")).toStdString());
        ::chmod (real.getFullPathName().toRawUTF8(), 0644);
        ASSERT_TRUE (real.replaceWithText ("old"));
        ASSERT_EQ (::chmod (real.getFullPathName().toRawUTF8(), c.bits), 0);

        // Through the link, the bits checked are those of the file the link names.
        EXPECT_EQ (writeFileAtomically (c.throughLink ? link : real, "new", 3, WriteMode::replace), c.expected);
        // The bits must be unchanged whether the write was refused or went through.
        EXPECT_EQ (permissionsOf (real), c.bits);

        ::chmod (real.getFullPathName().toRawUTF8(), 0644);
        // Run after the reset to 0644, since the 0200 case would otherwise leave the file
        // unreadable.
        EXPECT_EQ (real.loadFileAsString(), c.expected == WriteResult::ok ? "new" : "old");
        // A replace through the link must not turn the link into a plain file.
        EXPECT_TRUE (link.isSymbolicLink());
        EXPECT_EQ (namesIn (tmp.folder), juce::StringArray ({ "Groove.tizzopreset", "Link.tizzopreset" })) << "no temporary file left";
    }

    // Creating a new file is not replacing one: the protection of other files does not matter.
    ASSERT_EQ (::chmod (real.getFullPathName().toRawUTF8(), 0444), 0);
    // A locked sibling does not stop a new file from being created beside it.
    EXPECT_EQ (writeFileAtomically (tmp.folder.getChildFile ("New.tizzopreset"), "x", 1, WriteMode::createNew), WriteResult::ok);
    ::chmod (real.getFullPathName().toRawUTF8(), 0644);
}

// A folder its owner may not write was protected by the user as a file is: nothing is written into
// it, neither a new file nor a replacement, also for root and also through a link that leads into
// it. The message of a refused save names what is protected: the file, or else its folder.
TEST (AtomicWrite, NothingIsWrittenIntoAWriteProtectedFolder)
{
    TempFolder tmp;
    const auto open = tmp.folder.getChildFile ("open");
    const auto locked = tmp.folder.getChildFile ("locked");
    ASSERT_TRUE (open.createDirectory());
    ASSERT_TRUE (locked.createDirectory());
    const auto inLocked = locked.getChildFile ("Groove.tizzopreset");
    // The link lives in the open folder but points into the locked one, so the folder that counts
    // is the target's.
    const auto link = open.getChildFile ("Link.tizzopreset");
    ASSERT_TRUE (inLocked.replaceWithText ("old"));
    ASSERT_EQ (::symlink (inLocked.getFullPathName().toRawUTF8(), link.getFullPathName().toRawUTF8()), 0);

    struct Case
    {
        const char* name;
        juce::File target;
        WriteMode mode;
        mode_t fileBits, folderBits;
        WriteResult expected;
        // The text writeProtectedNote must return for this target and result; it is empty when the
        // write was not refused.
        const char* note;   // writeProtectedNote for the result
    };

    // When both the file and its folder are protected, the note names the file. A createNew into a
    // locked folder is refused as well, and the last two cases prove an unlocked folder lets both
    // kinds of write through.
    const Case cases[] = {
        { "replace, folder 0555", inLocked, WriteMode::replace, 0644, 0555, WriteResult::writeProtected, " The folder is write-protected." },
        { "replace, folder 0500", inLocked, WriteMode::replace, 0644, 0500, WriteResult::writeProtected, " The folder is write-protected." },
        { "replace through a link", link, WriteMode::replace, 0644, 0555, WriteResult::writeProtected, " The folder is write-protected." },
        { "replace, file and folder", inLocked, WriteMode::replace, 0444, 0555, WriteResult::writeProtected, " The file is write-protected." },
        { "replace, file only", inLocked, WriteMode::replace, 0444, 0755, WriteResult::writeProtected, " The file is write-protected." },
        { "new file, folder 0555", locked.getChildFile ("New.tizzopreset"), WriteMode::createNew, 0644, 0555, WriteResult::writeProtected, " The folder is write-protected." },
        { "new file, folder 0755", locked.getChildFile ("New.tizzopreset"), WriteMode::createNew, 0644, 0755, WriteResult::ok, "" },
        { "replace, folder 0755", inLocked, WriteMode::replace, 0644, 0755, WriteResult::ok, "" },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        ::chmod (locked.getFullPathName().toRawUTF8(), 0755);
        locked.getChildFile ("New.tizzopreset").deleteFile();
        ::chmod (inLocked.getFullPathName().toRawUTF8(), 0644);
        ASSERT_TRUE (inLocked.replaceWithText ("old"));
        ASSERT_EQ (::chmod (inLocked.getFullPathName().toRawUTF8(), c.fileBits), 0);
        // The folder is locked last, because the resets above need it writable.
        ASSERT_EQ (::chmod (locked.getFullPathName().toRawUTF8(), c.folderBits), 0);

        const auto result = writeFileAtomically (c.target, "new", 3, c.mode);
        EXPECT_EQ (result, c.expected);
        // The flag passed in says whether the write was refused for protection; the note is
        // computed from the target's current bits.
        EXPECT_EQ (writeProtectedNote (c.target, result == WriteResult::writeProtected), c.note);

        ::chmod (locked.getFullPathName().toRawUTF8(), 0755);
        const auto names = namesIn (locked);

        if (c.expected == WriteResult::ok)
        {
            EXPECT_EQ (c.target.loadFileAsString(), "new");
        }
        else
        {
            EXPECT_EQ (inLocked.loadFileAsString(), "old");
            // The only name in the locked folder is the original file, so a refused write left
            // neither a new file nor a temporary one.
            EXPECT_EQ (names, juce::StringArray ("Groove.tizzopreset")) << "nothing new, no temporary file left";
        }

        EXPECT_TRUE (link.isSymbolicLink());
    }

    ::chmod (inLocked.getFullPathName().toRawUTF8(), 0644);
    // A false flag gives an empty note even though the file is unprotected here, so a failure of
    // another kind gets no protection text.
    EXPECT_EQ (writeProtectedNote (inLocked, false), "") << "nothing is added to a failure of another kind";
}

// A save to a symbolic link writes the file the link names; the link stays a link. Relative and
// absolute links, chains of them, and a link whose file does not exist yet.
TEST (AtomicWrite, ASaveToALinkWritesTheLinkedFile)
{
    TempFolder tmp;
    const auto elsewhere = tmp.folder.getChildFile ("elsewhere");
    ASSERT_TRUE (elsewhere.createDirectory());
    const auto real = elsewhere.getChildFile ("real.tizzopreset");
    const auto presets = tmp.folder.getChildFile ("presets");
    ASSERT_TRUE (presets.createDirectory());

    struct Case
    {
        const char* name;
        juce::String linkText;   // what the link holds
        bool chained;            // the link points at another link, which points at the file
        bool fileExists;
    };

    // Relative and absolute link texts, a two-link chain, and a link whose target does not exist
    // yet, which the save must create.
    const Case cases[] = {
        { "relative", "../elsewhere/real.tizzopreset", false, true },
        { "absolute", real.getFullPathName(), false, true },
        { "chain", "../elsewhere/real.tizzopreset", true, true },
        { "dangling", "../elsewhere/real.tizzopreset", false, false },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        real.deleteFile();

        if (c.fileExists)
        {
            ASSERT_TRUE (real.replaceWithText ("old"));
            // A private mode that a replacement through the link must keep.
            ASSERT_EQ (::chmod (real.getFullPathName().toRawUTF8(), 0600), 0);
        }

        const auto link = presets.getChildFile ("Groove.tizzopreset");
        const auto middle = presets.getChildFile ("middle.link");
        // In a chain the link text goes on the middle link, and the named link points at that
        // middle link.
        ASSERT_EQ (::symlink (c.linkText.toRawUTF8(), (c.chained ? middle : link).getFullPathName().toRawUTF8()), 0);

        if (c.chained)
        {
            // "middle.link" is relative, so it resolves inside the presets folder next to the
            // link.
            ASSERT_EQ (::symlink ("middle.link", link.getFullPathName().toRawUTF8()), 0);
        }

        ASSERT_TRUE (writeFileAtomically (link, "new bytes", 9));

        EXPECT_TRUE (link.isSymbolicLink());
        EXPECT_EQ (real.loadFileAsString(), "new bytes");
        // Reading through the link gives the same bytes, so the link still names the real file.
        EXPECT_EQ (link.loadFileAsString(), "new bytes");

        // Only an existing file has bits to keep; a file created through a dangling link is not
        // checked.
        if (c.fileExists)
        {
            EXPECT_EQ (permissionsOf (real), (mode_t) 0600);
        }

        // The target's folder holds only the real file, so no temporary file survived beside it.
        EXPECT_EQ (namesIn (elsewhere), juce::StringArray ("real.tizzopreset")) << "no temporary file left";
        ::unlink (link.getFullPathName().toRawUTF8());
        ::unlink (middle.getFullPathName().toRawUTF8());
    }

    // A loop of links names no file: refused, nothing written.
    const auto a = presets.getChildFile ("a"), b = presets.getChildFile ("b");
    // a and b point at each other, so resolving either never reaches a file.
    ASSERT_EQ (::symlink ("b", a.getFullPathName().toRawUTF8()), 0);
    ASSERT_EQ (::symlink ("a", b.getFullPathName().toRawUTF8()), 0);
    // The write is refused and both names stay links.
    EXPECT_FALSE (writeFileAtomically (a, "x", 1));
    EXPECT_TRUE (a.isSymbolicLink());
    EXPECT_TRUE (b.isSymbolicLink());
}

// Creating a new file never replaces one: whatever holds the name (a file, a link, even one that
// points nowhere) is left exactly as it was, and no temporary file survives.
TEST (AtomicWrite, CreateNewNeverReplaces)
{
    TempFolder tmp;
    const auto target = tmp.folder.getChildFile ("Groove.tizzopreset");

    EXPECT_EQ (writeFileAtomically (target, "mine", 4, WriteMode::createNew), WriteResult::ok);
    EXPECT_EQ (target.loadFileAsString(), "mine");

    // A second createNew reports exists and leaves the first content untouched.
    EXPECT_EQ (writeFileAtomically (target, "theirs", 6, WriteMode::createNew), WriteResult::exists);
    EXPECT_EQ (target.loadFileAsString(), "mine");

    const auto dangling = tmp.folder.getChildFile ("Dangling.tizzopreset");
    ASSERT_EQ (::symlink ("nowhere", dangling.getFullPathName().toRawUTF8()), 0);
    // A dangling link holds the name, so createNew reports exists and does not create the file the
    // link names.
    EXPECT_EQ (writeFileAtomically (dangling, "x", 1, WriteMode::createNew), WriteResult::exists);
    EXPECT_FALSE (tmp.folder.getChildFile ("nowhere").exists());

    // A missing parent folder is a plain failure, not exists.
    EXPECT_EQ (writeFileAtomically (tmp.folder.getChildFile ("missing/x"), "x", 1, WriteMode::createNew), WriteResult::failed);
    // Only the two names made by the test remain, so no temporary file survived.
    EXPECT_EQ (namesIn (tmp.folder), juce::StringArray ({ "Dangling.tizzopreset", "Groove.tizzopreset" }));
}
#endif

//==============================================================================
TEST (AlertNotifier, WithoutAWindowSystemWritesOneLine)
{
    std::ostringstream err;
    int boxes = 0;
    SystemAlertNotifier::Hooks hooks;
    // No window system: the notifier must write to the stream instead of calling showBox.
    hooks.hasWindowSystem = [] { return false; };
    hooks.showBox = [&boxes] (const juce::String&, const juce::String&) { ++boxes; return true; };
    hooks.errorStream = &err;
    SystemAlertNotifier notifier (hooks);

    notifier.notify ("Tizzo: Missing files", "Tizzo couldn't locate necessary external files.\nPlease reinstall Tizzo and restart the software.");

    EXPECT_EQ (boxes, 0);
    // The title and message are joined by ": ", the newline inside the message becomes a space,
    // and the whole ends in one newline.
    EXPECT_EQ (err.str(), "Tizzo: Missing files: Tizzo couldn't locate necessary external files. Please reinstall Tizzo and restart the software.\n");
}

TEST (AlertNotifier, WithAWindowSystemPostsTheBoxAndNeverBlocks)
{
    std::ostringstream err;
    std::vector<juce::String> shown;
    SystemAlertNotifier::Hooks hooks;
    hooks.hasWindowSystem = [] { return true; };
    hooks.showBox = [&shown] (const juce::String& t, const juce::String& m) { shown.push_back (t + "|" + m); return true; };
    hooks.errorStream = &err;
    SystemAlertNotifier notifier (hooks);

    // Called from another thread, like a host constructing the plug-in off the message thread.
    std::thread caller ([&notifier] { notifier.notify ("Title", "Text"); });
    // notify returns on the other thread without the box being shown there.
    caller.join();

    EXPECT_TRUE (shown.empty()) << "the box must be posted, not shown on the caller's thread";
    EXPECT_TRUE (err.str().empty());

   #if JUCE_LINUX || JUCE_BSD
    // On these platforms pumping the message loop delivers the posted box exactly once, with the
    // title and text unchanged.
    TestSupport::pumpMessages();
    ASSERT_EQ (shown.size(), 1u);
    EXPECT_EQ (shown.front(), "Title|Text");
    EXPECT_TRUE (err.str().empty());
   #endif
}

#if JUCE_LINUX || JUCE_BSD
TEST (AlertNotifier, FallsBackToTheLineWhenNoBoxCanBeShown)
{
    std::ostringstream err;
    SystemAlertNotifier::Hooks hooks;
    hooks.hasWindowSystem = [] { return true; };
    // showBox reports failure, so the notifier falls back to the one-line output.
    hooks.showBox = [] (const juce::String&, const juce::String&) { return false; };
    hooks.errorStream = &err;
    SystemAlertNotifier notifier (hooks);

    notifier.notify ("Title", "Text");
    // The fallback happens when the posted box runs, so messages must be pumped before the stream
    // holds the line.
    TestSupport::pumpMessages();

    EXPECT_EQ (err.str(), "Title: Text\n");
}
#endif

TEST (AlertNotifier, TheProcessNotifierCanBeReplacedByARecorder)
{
    // The notifier installed for the whole run; it is put back before any assertion, so a failing
    // check cannot leave the recorder installed.
    auto& guard = getAlertNotifier();   // the run's, put back below
    RecordingAlertNotifier recorder;
    setAlertNotifier (&recorder);
    getAlertNotifier().notify ("A", "one");
    getAlertNotifier().notify ("B", "two");
    // Installing null selects the process's own notifier, which is neither the recorder nor the
    // run's.
    setAlertNotifier (nullptr);
    auto* const afterNone = &getAlertNotifier();
    setAlertNotifier (&guard);

    // The recorder kept both alerts, in the order they were sent.
    const auto alerts = recorder.getAlerts();
    ASSERT_EQ (alerts.size(), 2u);
    EXPECT_EQ (alerts[0].title, "A");
    EXPECT_EQ (alerts[1].message, "two");
    EXPECT_NE (afterNone, static_cast<AlertNotifier*> (&recorder));
    EXPECT_NE (afterNone, &guard) << "none installed is the process's own notifier";
}

//==============================================================================
TEST (FileDialog, TheScriptedDialogAnswersOnceAndRefusesASecondWhileOpen)
{
    ScriptedFileDialog dialog;
    juce::Array<juce::File> answers;
    FileDialogRequest request;
    request.title = "Pick";

    // The first open is accepted; while it is pending, a second open is refused.
    EXPECT_TRUE (dialog.open (request, [&] (const juce::File& f) { answers.add (f); }));
    EXPECT_FALSE (dialog.open (request, [&] (const juce::File& f) { answers.add (f); }));
    // The callback must not run from inside open, even for the accepted request.
    EXPECT_TRUE (answers.isEmpty()) << "never answered from inside open()";

    EXPECT_TRUE (dialog.answer (juce::File ("/tmp/x")));
    // After the answer no dialog is open, so cancel has nothing to do and returns false.
    EXPECT_FALSE (dialog.cancel());
    EXPECT_EQ (answers.size(), 1);
    // The refused open was not recorded; only the accepted request was.
    EXPECT_EQ (dialog.requests.size(), 1u);
}
