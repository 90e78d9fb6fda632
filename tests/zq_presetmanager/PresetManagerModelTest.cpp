/*
 * Tests PresetManagerModel, the catalogue that scans a factory folder of numbered category
 * subfolders plus one user folder of presets. The model keeps a selected preset, steps between
 * presets, matches a recorded selection by title hashes, and creates, replaces and deletes user
 * preset files. The PresetCatalogueTest fixture gives each test a fresh temporary root with
 * separate user and shared data folders. Its helpers write real preset files through PresetFile,
 * or raw bytes, before a model is built; files written afterwards stay unlisted until
 * reloadCategory or a save. Title rules and the hash are tested as static functions, with no
 * folder at all.
 */
#include "PresetManagerModel.h"
#include "support/TempFolder.h"

#include <gtest/gtest.h>

#include <cstring>
#include <iterator>

#if JUCE_LINUX || JUCE_MAC || JUCE_BSD
 #include "support/FileSizeLimit.h"
 #include <sys/stat.h>
 #include <unistd.h>
#endif

using Model = PresetManagerModel;

namespace
{
    // A state stand-in: the catalogue never looks inside, only at size and header.
    juce::MemoryBlock makeState (size_t size, int seed)
    {
        // The block is not zeroed, but the loop below sets every byte.
        juce::MemoryBlock b (size, false);

        // Byte i is (i * 13 + seed) mod 256, so equal sizes with different seeds give different
        // contents. For example, size 3 with seed 1 gives 1, 14, 27 before byte 0 is overwritten.
        for (size_t i = 0; i < size; ++i)
            b[i] = (char) ((i * 13 + (size_t) seed) & 0xff);

        // Never "rovQ" by accident: a headerless state starts like ours does.
        if (size >= 1)
            b[0] = 'T';

        return b;
    }

    // Titles come out in listing order, so comparing these arrays also checks sort order.
    juce::StringArray titlesOf (const Model::Category& c)
    {
        juce::StringArray t;

        for (const auto& p : c.presets)
            t.add (p.title);

        return t;
    }

    // Lists files and folders recursively, relative to root, and sorts them case-sensitively. Two
    // snapshots are therefore equal exactly when the tree is unchanged, which lets tests prove
    // that a call wrote or left nothing.
    juce::StringArray treeOf (const juce::File& root)
    {
        juce::StringArray entries;

        for (const auto& e : juce::RangedDirectoryIterator (root, true, "*", juce::File::findFilesAndDirectories))
            entries.add (e.getFile().getRelativePathFrom (root));

        entries.sort (false);
        return entries;
    }

    class PresetCatalogueTest : public ::testing::Test
    {
    protected:
        void SetUp() override
        {
            // The user and shared folders are only named here, not created. A test that writes
            // nothing therefore finds neither folder on disk, which the test without a factory
            // root relies on.
            root = TestSupport::newTempFolder ("tizzo-catalogue-test");
            ASSERT_TRUE (root.createDirectory().wasOk());
            folders.userDataFolder = root.getChildFile ("user");
            folders.sharedDataFolder = root.getChildFile ("shared");
        }

        // Removes everything a test wrote under the temporary root, presets and any folders a save
        // created.
        void TearDown() override { root.deleteRecursively(); }

        // Factory presets live under shared/Factory Presets, and user presets under user/User
        // Presets. Passing an empty relative path returns that folder itself.
        juce::File factory (const juce::String& relative) const
        {
            return folders.sharedDataFolder.getChildFile ("Factory Presets").getChildFile (relative);
        }

        juce::File user (const juce::String& relative) const
        {
            return folders.userDataFolder.getChildFile ("User Presets").getChildFile (relative);
        }

        // Creates the parent folders first, then writes a state of stateSize bytes behind the
        // default header word. The seed lets two presets of the same size differ.
        static void writePreset (const juce::File& file, size_t stateSize = 64, int seed = 0)
        {
            file.getParentDirectory().createDirectory();
            const auto state = makeState (stateSize, seed);
            ASSERT_TRUE (PresetFile::writeFile (file, state.getData(), state.getSize(), PresetFile::defaultHeaderWord));
        }

        // Writes the bytes exactly as given, with no header. This is used for files the scan
        // should reject and for headerless states.
        static void writeBytes (const juce::File& file, const juce::MemoryBlock& data)
        {
            file.getParentDirectory().createDirectory();
            ASSERT_TRUE (file.replaceWithData (data.getData(), data.getSize()));
        }

        // Each call builds a new model that scans the folders as they are at that moment.
        std::unique_ptr<Model> makeModel (Model::Settings settings = {}) const
        {
            return std::make_unique<Model> (settings, folders);
        }

        // Factory "01_Factory Presets" (Default, Warm), "02_Grooves" (empty), "03_Latin" (Samba),
        // and two user presets.
        void buildStandardTree()
        {
            // Warm is written first, yet tests expect Default at index 0 and Warm at index 1, so
            // listing order follows file names, not creation order. With the user folder, this
            // tree yields four categories, with the user one at index 3.
            writePreset (factory ("01_Factory Presets/02_Warm.tizzopreset"));
            writePreset (factory ("01_Factory Presets/01_Default.tizzopreset"));
            factory ("02_Grooves").createDirectory();
            writePreset (factory ("03_Latin/01_Samba.tizzopreset"));
            writePreset (user ("Mine.tizzopreset"));
            writePreset (user ("Take.1.tizzopreset"));
        }

        juce::File root;
        tizzo::platform::DataFolders folders;
    };
}

//==============================================================================
TEST (PresetTitles, FollowTheNamingRules)
{
    struct Case { const char* name; bool isUser; const char* title; };
    // A factory name needs a prefix ending in an underscore; otherwise the title is "Unknown
    // name". The prefix runs to the first underscore, so "01__x" keeps "_x" and "_Lead" gives
    // "Lead". Only the final extension is cut, giving "Big_Room.Live". User names keep everything
    // but the extension, prefix included.
    const Case cases[] = {
        { "01_Factory Presets", false, "Factory Presets" },
        { "03_Default.tizzopreset", false, "Default" },
        { "07_Big_Room.Live.tizzopreset", false, "Big_Room.Live" },
        { "Default.tizzopreset", false, "Unknown name" },
        { "Basic", false, "Unknown name" },
        { "", false, "Unknown name" },
        { "01_", false, "" },
        { "_Lead", false, "Lead" },
        { "01__x.tizzopreset", false, "_x" },
        { "Take.1.tizzopreset", true, "Take.1" },
        { "My Groove.tizzopreset", true, "My Groove" },
        { "No dot", true, "No dot" },
        { "01_keeps prefix for users.tizzopreset", true, "01_keeps prefix for users" },
        { ".tizzopreset", true, "" },
        { "", true, "" },
    };

    for (const auto& c : cases)
        EXPECT_EQ (Model::getTitle (juce::String::fromUTF8 (c.name), c.isUser), juce::String::fromUTF8 (c.title)) << c.name;
}

TEST (PresetTitles, HashIsThirtyOneTimesOverCodePoints)
{
    // The hash is h * 31 + c over code points, so "AB" is 65 * 31 + 66 = 2081. A character beyond
    // the 16-bit range counts once as its own code point.
    EXPECT_EQ (Model::titleHash ("Default"), -1085510111);
    EXPECT_EQ (Model::titleHash (""), 0);
    EXPECT_EQ (Model::titleHash ("A"), 65);
    EXPECT_EQ (Model::titleHash ("AB"), 65 * 31 + 66);
    EXPECT_EQ (Model::titleHash (juce::String::fromUTF8 ("\xc3\xa9")), 0xe9) << "code points, not UTF-8 bytes";
    EXPECT_EQ (Model::titleHash (juce::String::fromUTF8 ("\xf0\x9f\xa5\x81")), 0x1f941) << "beyond the 16-bit plane";
}

//==============================================================================
TEST_F (PresetCatalogueTest, ScanListsFactoryCategoriesByPathThenTheUserCategory)
{
    // Categories are ordered by folder name (01_, 02_, 10_, then Basic), with the user category
    // after them. The stray file at the factory root and the preset in the nested sub folder are
    // not listed.
    writePreset (factory ("10_Latin/01_Samba.tizzopreset"));
    writePreset (factory ("01_Factory Presets/03_Default.tizzopreset"));
    writePreset (factory ("01_Factory Presets/01_Bright.tizzopreset"));
    writePreset (factory ("01_Factory Presets/sub/01_Nested.tizzopreset"));
    writePreset (factory ("02_Grooves/01_Funk.Live.tizzopreset"));
    factory ("Basic").createDirectory();
    writePreset (factory ("01_Stray file at the root.tizzopreset"));
    writePreset (user ("Zed.tizzopreset"));
    writePreset (user ("alpha.tizzopreset"));

    const auto model = makeModel();
    const auto cats = model->getCategories();

    ASSERT_EQ (cats.size(), 5);
    const char* titles[] = { "Factory Presets", "Grooves", "Latin", "Unknown name", "User Presets" };
    const char* folderNames[] = { "01_Factory Presets", "02_Grooves", "10_Latin", "Basic", "User Presets" };

    for (int i = 0; i < cats.size(); ++i)
    {
        EXPECT_EQ (cats[i].title, titles[i]);
        EXPECT_EQ (cats[i].folderName, folderNames[i]);
        EXPECT_EQ (cats[i].index, i);
        EXPECT_EQ (cats[i].isUser, i == 4);
    }

    EXPECT_EQ (titlesOf (cats[0]), juce::StringArray ({ "Bright", "Default" })) << "not recursive";
    EXPECT_EQ (titlesOf (cats[1]), juce::StringArray ("Funk.Live"));
    EXPECT_EQ (titlesOf (cats[3]), juce::StringArray());
    EXPECT_EQ (titlesOf (cats[4]), juce::StringArray ({ "alpha", "Zed" })) << "sorted ignoring case";

    for (const auto& c : cats)
    {
        for (int p = 0; p < c.presets.size(); ++p)
        {
            const auto& preset = c.presets[p];
            EXPECT_TRUE (preset.valid);
            EXPECT_EQ (preset.presetIndex, p);
            EXPECT_EQ (preset.categoryIndex, c.index);
            EXPECT_EQ (preset.isUser, c.isUser);
            EXPECT_TRUE (juce::File (preset.path).existsAsFile());
        }
    }

    // Before any selection, the model reports the placeholder "missing preset", not valid, at
    // indices 0, 0.
    const auto sel = model->getSelectedPreset();
    EXPECT_FALSE (sel.valid);
    EXPECT_EQ (sel.title, "missing preset");
    EXPECT_EQ (sel.presetIndex, 0);
    EXPECT_EQ (sel.categoryIndex, 0);
}

TEST_F (PresetCatalogueTest, ScanLeavesOutFilesThatAreNotPresets)
{
    const auto cat = juce::String ("01_Factory Presets/");
    // Short, BadLength, HeaderOnly, the .txt file and the folder named like a preset are all left
    // out. Bare, four raw bytes with no header, is listed between First and Last.
    writeBytes (factory (cat + "01_Short.tizzopreset"), juce::MemoryBlock ("abc", 3));
    writePreset (factory (cat + "02_First.tizzopreset"));
    // Overwrites byte 12 of an otherwise well-formed file, which must be enough for the scan to
    // reject it.
    writeBytes (factory (cat + "03_BadLength.tizzopreset"), [] { juce::MemoryBlock b; PresetFile::makeFileData ("xyz", 3, 1, b); b[12] = 99; return b; }());
    // A header with no state behind it.
    writeBytes (factory (cat + "04_HeaderOnly.tizzopreset"), [] { juce::MemoryBlock b; PresetFile::makeFileData (nullptr, 0, 1, b); return b; }());
    writeBytes (factory (cat + "05_Bare.tizzopreset"), juce::MemoryBlock ("TZZO", 4));
    writePreset (factory (cat + "06_Other.txt"));
    factory (cat + "07_Folder.tizzopreset").createDirectory();
    writePreset (factory (cat + "08_Last.tizzopreset"));

   #if JUCE_LINUX || JUCE_MAC || JUCE_BSD
    // Neither a pipe nor a file over the size cap may stall or bloat a scan.
    ASSERT_EQ (::mkfifo (factory (cat + "05a_Pipe.tizzopreset").getFullPathName().toRawUTF8(), 0600), 0);
    {
        juce::FileOutputStream huge (factory (cat + "05b_Huge.tizzopreset"));
        ASSERT_TRUE (huge.openedOk());
        ASSERT_TRUE (huge.write ("TZZO", 4));
        // Seeking to maxFileBytes and writing one byte makes the file one byte larger than the
        // cap.
        ASSERT_TRUE (huge.setPosition (PresetFile::maxFileBytes)); // sparse: costs no disk
        ASSERT_TRUE (huge.write ("!", 1));
    }
   #endif

    const auto model = makeModel();
    const auto c = model->getCategory (0);
    EXPECT_EQ (titlesOf (c), juce::StringArray ({ "First", "Bare", "Last" }));
    // Indices count listed presets only. First is 0 although 01_Short precedes it on disk, and
    // Last is 2.
    EXPECT_EQ (c.presets[0].presetIndex, 0) << "the short file before it takes no number";
    EXPECT_EQ (c.presets[2].presetIndex, 2);
}

TEST_F (PresetCatalogueTest, ExpectedRawSizeDecidesForHeaderlessFilesOnly)
{
    // With expectedRawSize at 100, a headerless file must be exactly 100 bytes: Right (100) is
    // listed and Wrong (99) is not. Headed holds a 99-byte state behind a header and is still
    // listed.
    writeBytes (factory ("01_A/01_Right.tizzopreset"), makeState (100, 1));
    writeBytes (factory ("01_A/02_Wrong.tizzopreset"), makeState (99, 1));
    writePreset (factory ("01_A/03_Headed.tizzopreset"), 99);

    Model::Settings s;
    s.expectedRawSize = 100;
    const auto model = makeModel (s);
    EXPECT_EQ (titlesOf (model->getCategory (0)), juce::StringArray ({ "Right", "Headed" }));
}

TEST_F (PresetCatalogueTest, WithoutAFactoryRootOnlyTheUserCategoryExistsAndNothingIsCreated)
{
    // With no factory root there is only the user category, and building the model creates neither
    // data folder.
    const auto model = makeModel();
    const auto cats = model->getCategories();

    ASSERT_EQ (cats.size(), 1);
    EXPECT_TRUE (cats[0].isUser);
    EXPECT_EQ (cats[0].index, 0);
    EXPECT_EQ (cats[0].title, "User Presets");
    EXPECT_TRUE (cats[0].presets.isEmpty());
    EXPECT_FALSE (folders.sharedDataFolder.exists());
    EXPECT_FALSE (user ("").exists()) << "the user folder comes with the first save";

    // With user presets, the next-test is decided by the user category alone.
    writePreset (user ("u1.tizzopreset"));
    writePreset (user ("u2.tizzopreset"));
    const auto withPresets = makeModel();
    ASSERT_EQ (withPresets->getNumCategories(), 1);
    // With two user presets, (0, 0) has a next preset and (0, 1), the last, has none.
    ASSERT_TRUE (withPresets->setSelectedPreset (0, 0));
    EXPECT_TRUE (withPresets->canSelectNextPreset());
    ASSERT_TRUE (withPresets->setSelectedPreset (0, 1));
    EXPECT_FALSE (withPresets->canSelectNextPreset());
}

//==============================================================================
TEST_F (PresetCatalogueTest, SetSelectedPresetGuardsBothIndices)
{
    buildStandardTree();
    const auto model = makeModel();
    // Four categories: three factory ones and the user one at index 3. Category 1, 02_Grooves, is
    // empty.
    ASSERT_EQ (model->getNumCategories(), 4);
    ASSERT_TRUE (model->setSelectedPreset (0, 1));
    const auto before = model->getSelectedPreset();
    EXPECT_TRUE (before.valid);
    EXPECT_EQ (before.title, "Warm");

    struct Case { int category, index; bool result; bool emptyAfter; };
    // Each case starts from (0, 1), Warm. Out-of-range or empty targets return false and leave the
    // selection whole. Index -1 returns true and clears the selection to an empty, invalid preset.
    const Case cases[] = {
        { 4, 0, false, false },   // one past the last category
        { 0, 2, false, false },   // one past the last preset
        { 1, 0, false, false },   // empty category
        { -1, 0, false, false },  // negative category holds no presets
        { 0, -1, true, true },    // a valid category and index -1: the empty preset
        { -1, -1, true, true },
    };

    for (const auto& c : cases)
    {
        ASSERT_TRUE (model->setSelectedPreset (0, 1));
        EXPECT_EQ (model->setSelectedPreset (c.category, c.index), c.result) << c.category << "," << c.index;
        const auto after = model->getSelectedPreset();

        if (c.emptyAfter)
        {
            EXPECT_FALSE (after.valid);
            EXPECT_TRUE (after.title.isEmpty());
            EXPECT_TRUE (after.path.isEmpty());
        }
        else
        {
            EXPECT_EQ (after.title, before.title);
            EXPECT_EQ (after.path, before.path);
            EXPECT_TRUE (after.valid);
        }
    }
}

TEST_F (PresetCatalogueTest, NextAndPreviousOverCategoriesWithEmptyOnes)
{
    // 0: A (2 presets), 1: B (empty), 2: C (1 preset, the last factory category), 3: user.
    writePreset (factory ("01_A/01_a1.tizzopreset"));
    writePreset (factory ("01_A/02_a2.tizzopreset"));
    factory ("02_B").createDirectory();
    writePreset (factory ("03_C/01_c1.tizzopreset"));
    user ("").createDirectory();

    auto model = makeModel();
    ASSERT_EQ (model->getNumCategories(), 4);

    struct Case { int category, index; bool next; bool prev; };
    const Case withEmptyUser[] = {
        { 0, 0, true, false },
        { 0, 1, true, true },   // last of a category followed by an empty one: still true
        { 2, 0, false, true },  // last of the last factory category, user category empty
    };

    for (const auto& c : withEmptyUser)
    {
        ASSERT_TRUE (model->setSelectedPreset (c.category, c.index));
        EXPECT_EQ (model->canSelectNextPreset(), c.next) << c.category << "," << c.index;
        EXPECT_EQ (model->canSelectPrevPreset(), c.prev) << c.category << "," << c.index;
    }

    // With the selection invalid, neither direction is offered.
    model->invalidateSelection();
    EXPECT_FALSE (model->canSelectNextPreset());
    EXPECT_FALSE (model->canSelectPrevPreset());

    // Stepping into the empty category fails and leaves the selection where it was.
    ASSERT_TRUE (model->setSelectedPreset (0, 1));
    // The returned preset is the selection after the call, so a step that fails returns the preset
    // still selected: a2 here, c1 below.
    EXPECT_EQ (model->selectNextPreset().title, "a2");
    EXPECT_TRUE (model->getSelectedPreset().valid);
    ASSERT_TRUE (model->setSelectedPreset (2, 0));
    EXPECT_EQ (model->selectPreviousPreset().title, "c1");
    // Within one category, steps work both ways: a1 to a2 and back.
    ASSERT_TRUE (model->setSelectedPreset (0, 0));
    EXPECT_EQ (model->selectNextPreset().title, "a2");
    EXPECT_EQ (model->selectPreviousPreset().title, "a1");

    // With a user preset the last factory preset has a next one.
    writePreset (user ("u1.tizzopreset"));
    writePreset (user ("u2.tizzopreset"));
    // The two user files were written after the model was built, so they are listed only after
    // this rescan of category 3.
    ASSERT_TRUE (model->reloadCategory (3));

    const Case withUser[] = {
        { 2, 0, true, true },
        { 3, 0, true, true },
        { 3, 1, false, true }, // last of the user category
    };

    for (const auto& c : withUser)
    {
        ASSERT_TRUE (model->setSelectedPreset (c.category, c.index));
        EXPECT_EQ (model->canSelectNextPreset(), c.next) << c.category << "," << c.index;
        EXPECT_EQ (model->canSelectPrevPreset(), c.prev) << c.category << "," << c.index;
    }

    // Stepping forward from the last factory preset crosses into the user category's first preset,
    // and stepping back returns to it.
    ASSERT_TRUE (model->setSelectedPreset (2, 0));
    const auto next = model->selectNextPreset();
    EXPECT_EQ (next.categoryIndex, 3);
    EXPECT_EQ (next.title, "u1");
    EXPECT_EQ (model->selectPreviousPreset().title, "c1");
}

//==============================================================================
TEST_F (PresetCatalogueTest, RescanFollowsTheSelectedTitleOrClearsValid)
{
    buildStandardTree();
    auto model = makeModel();
    const int userCat = 3;
    // The user category lists Mine and Take.1, so index 1 is Take.1.
    ASSERT_TRUE (model->setSelectedPreset (userCat, 1));
    ASSERT_EQ (model->getSelectedPreset().title, "Take.1");

    // A preset listed before the selection appears: the selection follows its title.
    writePreset (user ("Aaa.tizzopreset"));
    // After the rescan the list is Aaa, Mine, Take.1, so the matched title is now at index 2.
    ASSERT_TRUE (model->reloadCategory (userCat));
    auto sel = model->getSelectedPreset();
    EXPECT_TRUE (sel.valid);
    EXPECT_EQ (sel.title, "Take.1");
    EXPECT_EQ (sel.presetIndex, 2);

    // A rescan of another category leaves it alone.
    ASSERT_TRUE (model->reloadCategory (0));
    EXPECT_EQ (model->getSelectedPreset().presetIndex, 2);

    // The file goes: the selection no longer names a listed preset, but keeps its title.
    ASSERT_TRUE (user ("Take.1.tizzopreset").deleteFile());
    ASSERT_TRUE (model->reloadCategory (userCat));
    sel = model->getSelectedPreset();
    EXPECT_FALSE (sel.valid);
    EXPECT_EQ (sel.title, "Take.1");
    // An invalid selection offers no next preset.
    EXPECT_FALSE (model->canSelectNextPreset());

    // The whole folder goes: false, and the list stays as it was.
    const auto before = model->getCategory (userCat);
    ASSERT_TRUE (user ("").deleteRecursively());
    EXPECT_FALSE (model->reloadCategory (userCat));
    EXPECT_EQ (titlesOf (model->getCategory (userCat)), titlesOf (before));

    // Indices -1 and 4 lie outside the four categories and also return false.
    EXPECT_FALSE (model->reloadCategory (-1));
    EXPECT_FALSE (model->reloadCategory (4));
}

TEST_F (PresetCatalogueTest, TwoFilesWithOneTitleAreBothListedAndTheSelectionEndsOnTheLater)
{
    // Different seeds make the two files differ while both titles read Same.
    writePreset (factory ("01_A/01_Same.tizzopreset"), 64, 1);
    writePreset (factory ("01_A/02_Same.tizzopreset"), 64, 2);
    auto model = makeModel();

    EXPECT_EQ (titlesOf (model->getCategory (0)), juce::StringArray ({ "Same", "Same" }));
    ASSERT_TRUE (model->setSelectedPreset (0, 0));
    // The rescan matches the selection by title. Both rows match, and the selection ends on the
    // later one, moving from index 0 to 1.
    ASSERT_TRUE (model->reloadCategory (0));
    EXPECT_EQ (model->getSelectedPreset().presetIndex, 1);
}

//==============================================================================
TEST_F (PresetCatalogueTest, StateHashesSelectTheRecordedPreset)
{
    // Two categories titled "Factory Presets"; only the second holds "Default".
    writePreset (factory ("01_Factory Presets/01_Other.tizzopreset"));
    writePreset (factory ("02_Factory Presets/01_Bright.tizzopreset"));
    writePreset (factory ("02_Factory Presets/02_Default.tizzopreset"), 64, 1);
    auto model = makeModel();

    // This category hash matches both categories. The search continues past the first, which lacks
    // Default, into the second, where Default follows Bright at index 1.
    const auto cat = Model::titleHash ("Factory Presets");
    EXPECT_TRUE (model->selectByTitleHashes (cat, Model::titleHash ("Default")));
    auto sel = model->getSelectedPreset();
    EXPECT_TRUE (sel.valid);
    EXPECT_EQ (sel.categoryIndex, 1) << "a matching category without the title does not stop the search";
    EXPECT_EQ (sel.presetIndex, 1);

    // getSelectionHashes gives the pair a state writer records for the current selection.
    const auto hashes = model->getSelectionHashes();
    EXPECT_EQ (hashes.categoryHash, cat);
    EXPECT_EQ (hashes.titleHash, -1085510111);

    // Nothing matches: not valid, title and indices kept; the writer then records nothing.
    EXPECT_FALSE (model->selectByTitleHashes (cat, Model::titleHash ("Nope")));
    sel = model->getSelectedPreset();
    EXPECT_FALSE (sel.valid);
    EXPECT_EQ (sel.title, "Default");
    EXPECT_EQ (sel.categoryIndex, 1);
    EXPECT_EQ (model->getSelectionHashes().categoryHash, 0);
    EXPECT_EQ (model->getSelectionHashes().titleHash, 0);

    // Both hashes 0 (a state saved with no preset selected) match nothing here.
    EXPECT_FALSE (model->selectByTitleHashes (0, 0));
}

// A state records its preset by two hashes only. When several listed presets match them (two
// titles with one hash, or one title twice) the state cannot say which it was: the first match's
// title is shown, the selection is not valid, and the writer records nothing.
TEST_F (PresetCatalogueTest, StateHashesMatchingSeveralPresetsSelectNone)
{
    // Aa and BB collide: 65 * 31 + 97 = 2112 = 66 * 31 + 66.
    ASSERT_EQ (Model::titleHash ("Aa"), Model::titleHash ("BB"));
    writePreset (user ("Aa.tizzopreset"));
    writePreset (user ("BB.tizzopreset"));
    writePreset (user ("Cc.tizzopreset"));
    writePreset (factory ("01_Factory Presets/01_Default.tizzopreset"), 64, 1);
    writePreset (factory ("02_Factory Presets/01_Default.tizzopreset"), 64, 2);
    auto model = makeModel();
    // The two factory categories come first, then the user category at 2, whose presets sort as
    // Aa, BB, Cc.
    const int userCat = 2;
    const auto userHash = Model::titleHash ("User Presets");

    struct Case
    {
        const char* name;
        int32_t categoryHash;
        int32_t titleHash;
        bool valid;
        juce::String shownTitle;
    };

    // Asking for BB shows Aa, the first match. Default appears in two categories that share a
    // title, so it also selects none. Only Cc matches once.
    const Case cases[] = {
        { "colliding titles", userHash, Model::titleHash ("BB"), false, "Aa" },
        { "one title in two categories of one title", Model::titleHash ("Factory Presets"), Model::titleHash ("Default"), false, "Default" },
        { "a single match", userHash, Model::titleHash ("Cc"), true, "Cc" },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        // Each case starts from Cc, index 2 of the user category, so a kept or replaced title is
        // measured from the same point.
        ASSERT_TRUE (model->setSelectedPreset (userCat, 2));
        EXPECT_EQ (model->selectByTitleHashes (c.categoryHash, c.titleHash), c.valid);
        const auto sel = model->getSelectedPreset();
        EXPECT_EQ (sel.valid, c.valid);
        EXPECT_EQ (sel.title, c.shownTitle);
        EXPECT_EQ (model->getSelectionHashes().titleHash, c.valid ? c.titleHash : 0);
    }
}

TEST_F (PresetCatalogueTest, StartUpSelectsDefaultAndLoadsItsState)
{
    writePreset (factory ("01_Factory Presets/02_Warm.tizzopreset"), 100, 1);
    writePreset (factory ("01_Factory Presets/03_Default.tizzopreset"), 200, 7);
    auto model = makeModel();

    // selectByTitles matches plain titles case-sensitively and finds Default at index 1, after
    // Warm.
    ASSERT_TRUE (model->selectByTitles ("Factory Presets", "Default"));
    const auto sel = model->getSelectedPreset();
    EXPECT_TRUE (sel.valid);

    // The returned state has the header removed and equals the 200 bytes written.
    auto state = model->loadPresetState (sel.categoryIndex, sel.presetIndex);
    ASSERT_NE (state, nullptr);
    EXPECT_EQ (*state, makeState (200, 7));

    auto file = model->getPresetFileData (sel.categoryIndex, sel.presetIndex);
    ASSERT_NE (file, nullptr);
    // 216 bytes is the 200-byte state plus a 16-byte header.
    EXPECT_EQ (file->getSize(), 216u) << "the file whole, header included";

    // Index 2 is past the two presets and -1 names none. Category 2 does not exist, because there
    // is only factory 0 and user 1.
    EXPECT_EQ (model->getPresetFileData (0, 2), nullptr);
    EXPECT_EQ (model->getPresetFileData (0, -1), nullptr);
    EXPECT_EQ (model->getPresetFileData (2, 0), nullptr);
    EXPECT_EQ (model->loadPresetState (-1, 0), nullptr);

    // Case matters; missing: not valid and titled "Default".
    EXPECT_FALSE (model->selectByTitles ("factory presets", "Default"));
    EXPECT_FALSE (model->getSelectedPreset().valid);
    EXPECT_EQ (model->getSelectedPreset().title, "Default");
}

TEST_F (PresetCatalogueTest, LoadingAPresetThatChangedOnDiskFailsCleanly)
{
    writePreset (factory ("01_A/01_Gone.tizzopreset"));
    writePreset (factory ("01_A/02_Broken.tizzopreset"));
    auto model = makeModel();

    // The listing still names the deleted file, and reading it yields nullptr.
    ASSERT_TRUE (factory ("01_A/01_Gone.tizzopreset").deleteFile());
    EXPECT_EQ (model->getPresetFileData (0, 0), nullptr);

    // The short text starts with the same characters the written header begins with. The raw read
    // succeeds, but the state check rejects the file, so loadPresetState returns nullptr.
    ASSERT_TRUE (factory ("01_A/02_Broken.tizzopreset").replaceWithText ("rovQmweR..short"));
    EXPECT_NE (model->getPresetFileData (0, 1), nullptr);
    EXPECT_EQ (model->loadPresetState (0, 1), nullptr);
}

//==============================================================================
TEST_F (PresetCatalogueTest, CreatePresetRoundTripsAndSelectsTheFile)
{
    buildStandardTree();
    auto model = makeModel();
    const int userCat = 3;
    const auto state = makeState (1608, 3);

    ASSERT_TRUE (model->createPreset (state, "Take.2", userCat));

    const auto file = user ("Take.2.tizzopreset");
    ASSERT_TRUE (file.existsAsFile());
    // 1624 bytes is the 1608-byte state plus the same 16 header bytes seen in the 200/216 case.
    EXPECT_EQ (file.getSize(), 1624);

    const auto sel = model->getSelectedPreset();
    EXPECT_TRUE (sel.valid);
    EXPECT_TRUE (sel.isUser);
    EXPECT_EQ (sel.title, "Take.2");
    EXPECT_EQ (sel.categoryIndex, userCat);
    // Take.2 sorts after Mine and Take.1, so it lands at index 2 and becomes the selection.
    EXPECT_EQ (sel.presetIndex, 2);
    EXPECT_EQ (sel.path, file.getFullPathName());
    EXPECT_EQ (titlesOf (model->getCategory (userCat)), juce::StringArray ({ "Mine", "Take.1", "Take.2" }));

    auto loaded = model->loadPresetState (userCat, 2);
    ASSERT_NE (loaded, nullptr);
    EXPECT_EQ (*loaded, state);

    juce::MemoryBlock onDisk;
    ASSERT_TRUE (file.loadFileAsData (onDisk));
    // The file must begin with these 12 header bytes.
    EXPECT_EQ (std::memcmp (onDisk.getData(), "rovQmweR\0\0\0\x01", 12), 0);
}

TEST_F (PresetCatalogueTest, CreatePresetMakesTheUserFolderOnFirstSave)
{
    auto model = makeModel();
    ASSERT_EQ (model->getNumCategories(), 1);
    EXPECT_FALSE (user ("").exists());

    // With no factory root, category 0 is the user category. The save creates the missing User
    // Presets folder.
    ASSERT_TRUE (model->createPreset (makeState (64, 1), "First", 0));
    EXPECT_TRUE (user ("First.tizzopreset").existsAsFile());
    EXPECT_EQ (model->getSelectedPreset().title, "First");
}

TEST_F (PresetCatalogueTest, CreatePresetOverwritesASameTitledPreset)
{
    buildStandardTree();
    auto model = makeModel();
    const int userCat = 3;
    ASSERT_TRUE (model->setSelectedPreset (0, 0));

    // The default save replaces the listed Mine in place, so there are still two presets. Mine
    // stays at index 0 with the new 500-byte state, and the selection moves from factory (0, 0) to
    // it.
    ASSERT_TRUE (model->createPreset (makeState (500, 9), "Mine", userCat));

    EXPECT_EQ (titlesOf (model->getCategory (userCat)), juce::StringArray ({ "Mine", "Take.1" }));
    const auto sel = model->getSelectedPreset();
    EXPECT_EQ (sel.categoryIndex, userCat);
    EXPECT_EQ (sel.presetIndex, 0);
    auto loaded = model->loadPresetState (userCat, 0);
    ASSERT_NE (loaded, nullptr);
    EXPECT_EQ (*loaded, makeState (500, 9));
    EXPECT_EQ (treeOf (user ("")), juce::StringArray ({ "Mine.tizzopreset", "Take.1.tizzopreset" })) << "no temporary file left";
}

// A save as a new preset decides from the folder as it is now, not as it was listed: a preset of
// that title in any letter case, or any file holding the name, is never replaced. A replacing save
// writes an existing preset of that title, in whatever case, in its own file.
TEST_F (PresetCatalogueTest, CreatePresetAsNewNeverReplacesAndReplacingKeepsOneFile)
{
    using SaveResult = Model::SaveResult;
    buildStandardTree();
    auto model = makeModel();
    const int userCat = 3;
    ASSERT_TRUE (model->setSelectedPreset (0, 0));

    // Behind the catalogue's back: a preset from another instance, and a file that is no preset.
    writePreset (user ("Groove.tizzopreset"), 64, 7);
    writeBytes (user ("Late.tizzopreset"), juce::MemoryBlock ("abc", 3));
    ASSERT_FALSE (model->doesTitleExist (userCat, "Groove"));

    struct Case
    {
        juce::String title;
        juce::String fileName;
    };

    // Each asNew save finds its title on disk: Groove exactly, groove in another case, the
    // non-preset Late, and MINE against the listed Mine.
    for (const Case& c : { Case { "Groove", "Groove.tizzopreset" }, Case { "groove", "Groove.tizzopreset" },
                           Case { "Late", "Late.tizzopreset" }, Case { "MINE", "Mine.tizzopreset" } })
    {
        SCOPED_TRACE (c.title.toStdString());
        juce::MemoryBlock before;
        ASSERT_TRUE (user (c.fileName).loadFileAsData (before));

        // A titleExists result must leave the file's bytes and the selection unchanged.
        EXPECT_EQ (model->createPreset (makeState (300, 1), c.title, userCat, Model::SaveMode::asNew), SaveResult::titleExists);

        juce::MemoryBlock after;
        ASSERT_TRUE (user (c.fileName).loadFileAsData (after));
        EXPECT_EQ (after, before);
        EXPECT_EQ (model->getSelectedPreset().categoryIndex, 0) << "the selection stays";
    }

    EXPECT_TRUE (model->doesTitleExist (userCat, "Groove")) << "the save looked at the folder again";
    EXPECT_EQ (treeOf (user ("")), juce::StringArray ({ "Groove.tizzopreset", "Late.tizzopreset", "Mine.tizzopreset", "Take.1.tizzopreset" }));

    EXPECT_EQ (model->createPreset (makeState (300, 2), "Fresh", userCat, Model::SaveMode::asNew), SaveResult::saved);
    EXPECT_EQ (model->getSelectedPreset().title, "Fresh");

    // Overwrite with GROOVE writes into the existing Groove.tizzopreset and adds no file. The
    // selection takes the file's title, Groove, not the case that was requested.
    EXPECT_EQ (model->createPreset (makeState (300, 3), "GROOVE", userCat, Model::SaveMode::overwrite), SaveResult::saved);
    EXPECT_EQ (treeOf (user ("")), juce::StringArray ({ "Fresh.tizzopreset", "Groove.tizzopreset", "Late.tizzopreset",
                                                        "Mine.tizzopreset", "Take.1.tizzopreset" }));
    const auto sel = model->getSelectedPreset();
    EXPECT_TRUE (sel.valid);
    EXPECT_EQ (sel.title, "Groove");
    const auto loaded = model->loadPresetState (userCat, sel.presetIndex);
    ASSERT_NE (loaded, nullptr);
    EXPECT_EQ (*loaded, makeState (300, 3));
}

// What each way of saving does with what the folder holds under the title "Groove": Save as... only
// ever creates; Save replaces only its own preset (exactly that title) and otherwise creates
// exclusively, so it never takes over a preset that differs in letter case or a file that is no
// preset; Overwrite replaces whatever holds the title.
TEST_F (PresetCatalogueTest, SaveModesTable)
{
    using SaveMode = Model::SaveMode;
    using SaveResult = Model::SaveResult;

    struct Case
    {
        const char* name;
        const char* existing;   // the file already there, or nullptr
        bool existingIsPreset;
        SaveMode mode;
        SaveResult expected;
        const char* writtenFile; // the file holding the new state afterwards, or nullptr
    };

    const Case cases[] = {
        { "new, nothing there",             nullptr,              false, SaveMode::asNew,     SaveResult::saved,       "Groove.tizzopreset" },
        { "new, same title",                "Groove.tizzopreset", true,  SaveMode::asNew,     SaveResult::titleExists, nullptr },
        { "new, other letter case",         "groove.tizzopreset", true,  SaveMode::asNew,     SaveResult::titleExists, nullptr },
        { "new, a file that is no preset",  "Groove.tizzopreset", false, SaveMode::asNew,     SaveResult::titleExists, nullptr },
        { "own, its file gone",             nullptr,              false, SaveMode::ownFile,   SaveResult::saved,       "Groove.tizzopreset" },
        { "own, its file",                  "Groove.tizzopreset", true,  SaveMode::ownFile,   SaveResult::saved,       "Groove.tizzopreset" },
        { "own, other letter case",         "groove.tizzopreset", true,  SaveMode::ownFile,   SaveResult::titleExists, nullptr },
        { "own, a file that is no preset",  "Groove.tizzopreset", false, SaveMode::ownFile,   SaveResult::titleExists, nullptr },
        { "overwrite, nothing there",       nullptr,              false, SaveMode::overwrite, SaveResult::saved,       "Groove.tizzopreset" },
        { "overwrite, same title",          "Groove.tizzopreset", true,  SaveMode::overwrite, SaveResult::saved,       "Groove.tizzopreset" },
        { "overwrite, other letter case",   "groove.tizzopreset", true,  SaveMode::overwrite, SaveResult::saved,       "groove.tizzopreset" },
        { "overwrite, a file that is no preset", "Groove.tizzopreset", false, SaveMode::overwrite, SaveResult::saved, "Groove.tizzopreset" },
    };

    const auto state = makeState (300, 4);

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        // Each case rebuilds the user folder with only Mine and builds a fresh model, so no case
        // sees another's files.
        ASSERT_TRUE (user ("").deleteRecursively());
        writePreset (user ("Mine.tizzopreset"));
        auto model = makeModel();
        ASSERT_TRUE (model->setSelectedPreset (0, 0));

        // Behind the catalogue's back, as another instance would.
        juce::MemoryBlock before;

        if (c.existing != nullptr)
        {
            if (c.existingIsPreset)
                writePreset (user (c.existing), 64, 7);
            else
                writeBytes (user (c.existing), juce::MemoryBlock ("abc", 3));

            ASSERT_TRUE (user (c.existing).loadFileAsData (before));
        }

        const auto files = treeOf (user (""));
        // With no factory root, category 0 is the user category.
        EXPECT_EQ (model->createPreset (state, "Groove", 0, c.mode), c.expected);

        if (c.writtenFile != nullptr)
        {
            // Reads the selected preset's file back and strips its header, which must leave
            // exactly the saved state.
            auto written = model->getPresetFileData (0, model->getSelectedPreset().presetIndex);
            ASSERT_NE (written, nullptr);
            ASSERT_TRUE (model->checkAndStripPresetHeader (*written));
            EXPECT_EQ (*written, state);
            EXPECT_EQ (juce::File (model->getSelectedPreset().path), user (c.writtenFile));
            // Only a save where no file existed adds a file; a replacing save keeps the count.
            EXPECT_EQ (treeOf (user ("")).size(), files.size() + (c.existing == nullptr ? 1 : 0));
        }
        else
        {
            juce::MemoryBlock after;
            ASSERT_TRUE (user (c.existing).loadFileAsData (after));
            EXPECT_EQ (after, before);
            EXPECT_EQ (treeOf (user ("")), files);
            EXPECT_EQ (model->getSelectedPreset().title, "Mine") << "the selection stays";
        }
    }
}

// A save lists what it wrote without reading the folder again: the listing, and the selection when
// the save does not take it, end as a rescan would make them. New titles land before, between and
// after the listed ones, upper and lower case mixed; the same title, or one in another letter
// case, replaces a listed preset, which keeps its row.
TEST_F (PresetCatalogueTest, APublishedSaveIsListedAsARescanWouldListIt)
{
    buildStandardTree();
    writePreset (user ("take.2.tizzopreset"));
    auto model = makeModel();
    const int userCat = 3;
    ASSERT_TRUE (model->setSelectedPreset (userCat, 1));   // Take.1
    ASSERT_EQ (model->getSelectedPreset().title, "Take.1");

    // The titles land after the list (Zebra), before it (Alpha), over Take.1 in other letter cases
    // (TAKE.1, take.1), over Mine, and between rows (middle).
    for (const juce::String title : { "Zebra", "Alpha", "TAKE.1", "take.1", "Mine", "middle", "Take.1" })
    {
        SCOPED_TRACE (title.toStdString());
        // prepareSave settles the target and the outcome, and publishSave writes the file. With
        // false as its last argument the selection is left on Take.1, whose path stays
        // Take.1.tizzopreset.
        const auto target = model->prepareSave (title, userCat, Model::SaveMode::overwrite);
        ASSERT_EQ (target.result, Model::SaveResult::saved);
        ASSERT_EQ (model->publishSave (target, makeState (80, 1), false), Model::SaveResult::saved);

        const auto published = model->getCategory (userCat).presets;
        const auto selection = model->getSelectedPreset();

        // The rescan is the reference: the published listing must match it row for row.
        ASSERT_TRUE (model->reloadCategory (userCat));
        const auto rescanned = model->getCategory (userCat).presets;
        ASSERT_EQ (published.size(), rescanned.size());

        for (int i = 0; i < rescanned.size(); ++i)
        {
            EXPECT_EQ (published[i].title, rescanned[i].title);
            EXPECT_EQ (published[i].path, rescanned[i].path);
            EXPECT_EQ (published[i].presetIndex, i);
            EXPECT_TRUE (published[i].valid);
            EXPECT_TRUE (published[i].isUser);
            EXPECT_EQ (published[i].categoryIndex, userCat);
        }

        EXPECT_TRUE (selection.valid);
        EXPECT_EQ (selection.title, "Take.1");
        EXPECT_EQ (selection.presetIndex, model->getSelectedPreset().presetIndex);
        EXPECT_EQ (selection.path, user ("Take.1.tizzopreset").getFullPathName());
    }

    // Selected, it is the written file.
    const auto target = model->prepareSave ("Beta", userCat, Model::SaveMode::asNew);
    ASSERT_EQ (model->publishSave (target, makeState (80, 2), true), Model::SaveResult::saved);
    const auto selection = model->getSelectedPreset();
    EXPECT_EQ (selection.title, "Beta");
    EXPECT_EQ (selection.path, user ("Beta.tizzopreset").getFullPathName());
    const auto loaded = model->loadPresetState (userCat, selection.presetIndex);
    ASSERT_NE (loaded, nullptr);
    EXPECT_EQ (*loaded, makeState (80, 2));
}

TEST_F (PresetCatalogueTest, CreatePresetNeverWritesAFactoryCategory)
{
    buildStandardTree();
    auto model = makeModel();
    ASSERT_TRUE (model->setSelectedPreset (0, 1));
    const auto before = treeOf (root);
    const auto state = makeState (64, 1);
    const auto stateCopy = state;

    // Factory categories 0 to 2 and the out-of-range -1 and 4 all refuse. Neither the tree, the
    // passed state nor the selection changes.
    for (int category : { 0, 1, 2, -1, 4 })
        EXPECT_FALSE (model->createPreset (state, "Sneaky", category)) << category;

    EXPECT_EQ (treeOf (root), before);
    EXPECT_EQ (state, stateCopy);
    EXPECT_EQ (model->getSelectedPreset().title, "Warm");
    EXPECT_TRUE (model->getSelectedPreset().valid);
}

TEST_F (PresetCatalogueTest, CreatePresetRefusesHostileTitlesOrAnEmptyStateAndWritesNothing)
{
    buildStandardTree();
    auto model = makeModel();
    const int userCat = 3;
    ASSERT_TRUE (model->setSelectedPreset (userCat, 0));
    const auto before = treeOf (root);

    // Refused titles include blanks, dot names, path separators, control and line-separator
    // characters, and a 250-character title, which is 262 characters with the 12-character
    // extension.
    const juce::String hostile[] = {
        "", " ", "   \t", ".", "..", "../Escaped", "../../../../tmp/x", "a/b", "/abs", "a\\b", "..\\up",
        "line\nbreak", "nul\x01", juce::String::charToString (0x7f), juce::String::charToString (0x85),
        juce::String::charToString (0x2028), juce::String::repeatedString ("x", 250),
    };

    for (const auto& title : hostile)
    {
        EXPECT_FALSE (model->isValidPresetTitle (title)) << title;
        EXPECT_FALSE (model->createPreset (makeState (64, 1), title, userCat)) << title;
    }

    // An empty state would make a header-only file that no scan lists.
    EXPECT_FALSE (model->createPreset (juce::MemoryBlock(), "Empty", userCat));

    EXPECT_EQ (treeOf (root), before);
    // The two places a title beginning with ../ could reach must both stay empty.
    EXPECT_FALSE (root.getChildFile ("user/Escaped.tizzopreset").exists());
    EXPECT_FALSE (root.getParentDirectory().getChildFile ("Escaped.tizzopreset").exists());
    EXPECT_EQ (model->getSelectedPreset().title, "Mine");
    EXPECT_TRUE (model->getSelectedPreset().valid);
}

TEST_F (PresetCatalogueTest, CreatePresetTakesOddButHarmlessTitles)
{
    auto model = makeModel();
    // Dots, tildes, a leading dot, a colon and non-ASCII characters are accepted. The 243 y's plus
    // the 12-character extension make a 255-character file name.
    const juce::String titles[] = {
        "Take.1", "...", "a..b", "~root", "~", ".hidden", "Beat: 2", juce::String::fromUTF8 ("Gr\xc3\xbc\xc3\x9f \xf0\x9f\xa5\x81"),
        juce::String::repeatedString ("y", 255 - 12),
    };

    for (const auto& title : titles)
    {
        ASSERT_TRUE (model->createPreset (makeState (64, 1), title, 0)) << title;
        const auto sel = model->getSelectedPreset();
        EXPECT_TRUE (sel.valid) << title;
        EXPECT_EQ (sel.title, title);
        // Every file lands directly in the user folder, never in a subfolder or outside it.
        EXPECT_EQ (juce::File (sel.path).getParentDirectory(), user (""));
    }

    // Nine titles give nine listed presets and nine files, so no title wrote over another's file.
    EXPECT_EQ (model->getCategory (0).presets.size(), (int) std::size (titles));
    EXPECT_EQ (treeOf (user ("")).size(), (int) std::size (titles));
}

TEST_F (PresetCatalogueTest, CreatePresetWhenTheUserFolderIsAPlainFile)
{
    writePreset (factory ("01_Factory Presets/01_Default.tizzopreset"));
    writePreset (user ("Old.tizzopreset"));
    auto model = makeModel();
    ASSERT_TRUE (model->setSelectedPreset (0, 0));

    ASSERT_TRUE (user ("").deleteRecursively());
    // The user folder's path now holds a plain file.
    ASSERT_TRUE (user ("").replaceWithText ("not a folder"));

    testing::internal::CaptureStdout();
    // Category 1 is the user category here. The save fails and must print exactly this line to
    // stdout.
    EXPECT_FALSE (model->createPreset (makeState (64, 1), "New", 1));
    EXPECT_EQ (testing::internal::GetCapturedStdout(), "Invalid path (pathname is file)\n");

    EXPECT_TRUE (model->getCategory (1).presets.isEmpty()) << "the listing of a plain file finds nothing";
    EXPECT_EQ (model->getSelectedPreset().title, "Default");
    EXPECT_TRUE (model->getSelectedPreset().valid);
    EXPECT_EQ (user ("").loadFileAsString(), "not a folder");
}

#if JUCE_LINUX || JUCE_MAC || JUCE_BSD
TEST_F (PresetCatalogueTest, AFailedWriteKeepsTheOldPreset)
{
    writePreset (user ("Keep.tizzopreset"), 100, 5);
    auto model = makeModel();
    ASSERT_TRUE (model->setSelectedPreset (0, 0));
    juce::MemoryBlock before;
    ASSERT_TRUE (user ("Keep.tizzopreset").loadFileAsData (before));

    // The process's file-size limit makes the write fail half-way (it holds for root, too).
    const auto big = makeState (256 * 1024, 6);
    // The 64 KiB limit is below the 256 KiB state, so the write is cut short. end() lifts the
    // limit before the checks run.
    TestSupport::ScopedFileSizeLimit limit (64 * 1024);
    ASSERT_TRUE (limit.isActive());

    const bool ok = model->createPreset (big, "Keep", 0);

    limit.end();

    EXPECT_FALSE (ok);
    juce::MemoryBlock after;
    ASSERT_TRUE (user ("Keep.tizzopreset").loadFileAsData (after));
    EXPECT_EQ (after, before);
    EXPECT_EQ (treeOf (user ("")), juce::StringArray ("Keep.tizzopreset"));
    EXPECT_TRUE (model->getSelectedPreset().valid);
    EXPECT_EQ (model->getSelectedPreset().title, "Keep");
}
#endif

//==============================================================================
TEST_F (PresetCatalogueTest, DeleteUserPresetClearsAndFollowsTheSelection)
{
    buildStandardTree();
    writePreset (user ("Zulu.tizzopreset"));
    auto model = makeModel();
    const int userCat = 3; // Mine, Take.1, Zulu

    // Factory presets are never deleted, and the selection is not touched.
    ASSERT_TRUE (model->setSelectedPreset (0, 0));
    // A factory category refuses deletion, so its file and the selection stay as they were.
    EXPECT_FALSE (model->deleteUserPreset (0, 0));
    EXPECT_TRUE (factory ("01_Factory Presets/01_Default.tizzopreset").existsAsFile());
    EXPECT_TRUE (model->getSelectedPreset().valid);

    // A preset before the selected one: the selection follows its title.
    ASSERT_TRUE (model->setSelectedPreset (userCat, 2));
    // Deleting Mine at index 0 moves Zulu from 2 to 1, and the selection follows it there.
    ASSERT_TRUE (model->deleteUserPreset (userCat, 0));
    EXPECT_FALSE (user ("Mine.tizzopreset").exists());
    auto sel = model->getSelectedPreset();
    EXPECT_TRUE (sel.valid);
    EXPECT_EQ (sel.title, "Zulu");
    EXPECT_EQ (sel.presetIndex, 1);

    // The selected one: not valid any more, title kept.
    ASSERT_TRUE (model->deleteUserPreset (userCat, 1));
    sel = model->getSelectedPreset();
    EXPECT_FALSE (sel.valid);
    EXPECT_EQ (sel.title, "Zulu");
    EXPECT_EQ (titlesOf (model->getCategory (userCat)), juce::StringArray ("Take.1"));

    // Index 5 is past the one remaining preset, and category 9 does not exist; both fail.
    EXPECT_FALSE (model->deleteUserPreset (userCat, 5));
    EXPECT_FALSE (model->deleteUserPreset (9, 0));
}

TEST_F (PresetCatalogueTest, InvalidatingKeepsTitleOrTakesANewOne)
{
    buildStandardTree();
    auto model = makeModel();
    ASSERT_TRUE (model->setSelectedPreset (2, 0));

    // Without an argument the old title, Samba, is kept; with one the title changes. The category
    // index stays 2 both times.
    model->invalidateSelection();
    auto sel = model->getSelectedPreset();
    EXPECT_FALSE (sel.valid);
    EXPECT_EQ (sel.title, "Samba");
    EXPECT_EQ (sel.categoryIndex, 2);

    model->invalidateSelection ("Live Set");
    sel = model->getSelectedPreset();
    EXPECT_FALSE (sel.valid);
    EXPECT_EQ (sel.title, "Live Set");
    EXPECT_EQ (sel.categoryIndex, 2);
}

TEST_F (PresetCatalogueTest, FoldersAndTitleQueries)
{
    buildStandardTree();
    auto model = makeModel();

    EXPECT_EQ (model->getFactoryRoot(), factory (""));
    EXPECT_EQ (model->getUserFolder(), user (""));
    // Category 3, the user one, maps to the user folder. Category 4 is past the end and gives a
    // default File.
    EXPECT_EQ (model->getCategoryFolder (2), factory ("03_Latin"));
    EXPECT_EQ (model->getCategoryFolder (3), user (""));
    EXPECT_EQ (model->getCategoryFolder (4), juce::File());

    EXPECT_TRUE (model->doesTitleExist (3, "Take.1"));
    EXPECT_TRUE (model->doesTitleExist (3, "take.1")) << "one file on a case-insensitive volume";
    EXPECT_FALSE (model->doesTitleExist (3, "Take.2"));
    EXPECT_FALSE (model->doesTitleExist (-1, "Take.1"));
    EXPECT_FALSE (model->doesTitleExist (4, "Take.1"));
}
