// The factory preset tree this build writes (and the install step copies into the machine-wide data
// folder), scanned by the catalogue exactly as the plug-in scans it.
#include "EmbeddedResources.h"
#include "PresetManagerModel.h"
#include "ProcessorState.h"
#include "SlotPattern.h"
#include "FactoryPatternTables.h"
#include "support/TempFolder.h"

#include <gtest/gtest.h>

#include <cstring>
#include <set>
#include <utility>

#ifndef TIZZO_FACTORY_PRESETS_PARENT
 #error "TIZZO_FACTORY_PRESETS_PARENT (the folder that holds the generated \"Factory Presets\") is set by tools/states"
#endif

using Model = PresetManagerModel;

namespace
{
    // Gives an empty block where the resource is unknown or has no bytes, so the callers' size
    // assertions fail instead of reading nothing.
    juce::MemoryBlock embedded (const char* name)
    {
        int size = 0;
        const char* data = BinaryData::getNamedResource (name, size);
        return data != nullptr && size > 0 ? juce::MemoryBlock (data, (size_t) size) : juce::MemoryBlock();
    }

    // Two empty blocks compare equal without calling memcmp, whose pointers may be null for an
    // empty block.
    bool sameBytes (const void* a, size_t aSize, const void* b, size_t bSize)
    {
        return aSize == bSize && (aSize == 0 || std::memcmp (a, b, aSize) == 0);
    }

    // Floats are compared by bit pattern so that the exact stored value is checked. For example,
    // 0.0f == -0.0f holds, but their bits are 0x00000000 and 0x80000000.
    uint32_t bitsOf (float f)
    {
        uint32_t b;
        std::memcpy (&b, &f, sizeof (b));
        return b;
    }

    float floatAt (const void* data, size_t offset)
    {
        // Reads four bytes at the offset as little-endian on any host, then reinterprets them as a
        // float.
        const auto bits = juce::ByteOrder::littleEndianInt (static_cast<const char*> (data) + offset);
        float f;
        std::memcpy (&f, &bits, sizeof (f));
        return f;
    }

    struct ExpectedCategory
    {
        const char* title;
        std::vector<const char*> presets;
    };

    // What a user sees in the preset list, in this order; the user category follows.
    const std::vector<ExpectedCategory> expectedCatalogue = {
        { "Factory Presets", { "Default" } },
        { "Grooves", { "Soul Tambourines", "Hip Hop Kit", "Shuffle and Triplets", "Ballad" } },
        { "Latin and World", { "Samba", "Salsa", "Merengue and Plena", "Waltz and Polska", "World Percussion" } },
        { "Textures", { "Sound Effects", "Twisted Machines", "Fives and Sevens" } },
    };

    // The model scans two roots: a fresh, empty user folder in the temporary folder, and the
    // generated tree as the machine-wide data folder, as an installed plug-in would find it.
    class FactoryPresets : public ::testing::Test
    {
    protected:
        void SetUp() override
        {
            factoryParent = juce::File (juce::String::fromUTF8 (TIZZO_FACTORY_PRESETS_PARENT));
            ASSERT_TRUE (factoryParent.getChildFile ("Factory Presets").isDirectory())
                << "no generated tree in " << factoryParent.getFullPathName() << "; build the factory_presets target";

            userRoot = TestSupport::newTempFolder ("tizzo-factory-presets-test");
            ASSERT_TRUE (userRoot.createDirectory().wasOk());

            tizzo::platform::DataFolders folders;
            folders.userDataFolder = userRoot;
            folders.sharedDataFolder = factoryParent;
            // Default settings, so that only the two folders decide what the catalogue holds.
            model = std::make_unique<Model> (Model::Settings {}, folders);
        }

        void TearDown() override
        {
            // The model goes before the folder it was given.
            model.reset();
            userRoot.deleteRecursively();
        }

        // Every listed factory preset: (category, index).
        std::vector<std::pair<int, int>> factoryPresets() const
        {
            // Pairs of the model's own category index and preset index, in list order, for
            // getCategory, getPresetFileData and loadPresetState. The user category is left out.
            std::vector<std::pair<int, int>> all;
            for (const auto& c : model->getCategories())
                if (! c.isUser)
                    for (const auto& p : c.presets)
                        all.emplace_back (c.index, p.presetIndex);
            return all;
        }

        juce::File factoryParent, userRoot;
        std::unique_ptr<Model> model;
    };
}

TEST_F (FactoryPresets, CatalogueShowsTheTreeUnderItsTitles)
{
    const auto categories = model->getCategories();
    // One more than the expected titles: the user category, which comes last.
    ASSERT_EQ ((size_t) categories.size(), expectedCatalogue.size() + 1);

    for (size_t c = 0; c < expectedCatalogue.size(); ++c)
    {
        // Assumes the model lists categories in the same order as expectedCatalogue.
        const auto& got = categories.getReference ((int) c);
        const auto& want = expectedCatalogue[c];
        EXPECT_FALSE (got.isUser);
        EXPECT_EQ (got.title, juce::String (want.title));

        juce::StringArray titles;
        for (const auto& p : got.presets)
            titles.add (p.title);

        juce::StringArray wanted;
        for (const auto* t : want.presets)
            wanted.add (t);

        EXPECT_EQ (titles, wanted) << want.title;
    }

    EXPECT_TRUE (categories.getLast().isUser);
}

TEST_F (FactoryPresets, EveryFileInTheTreeIsListed)
{
    // A file the acceptance rule refused would silently vanish from the list.
    const auto root = factoryParent.getChildFile ("Factory Presets");
    std::set<juce::String> onDisk, listed;

    // Recursive and files only: every file at any depth, by full path, so a refused file shows up
    // as missing from the listed set.
    for (const auto& e : juce::RangedDirectoryIterator (root, true, "*", juce::File::findFiles))
        onDisk.insert (e.getFile().getFullPathName());

    for (const auto& c : model->getCategories())
        if (! c.isUser)
            for (const auto& p : c.presets)
                listed.insert (p.path);

    EXPECT_EQ (onDisk, listed);
}

TEST_F (FactoryPresets, StartUpFindsDefaultAndItIsTheEmbeddedState)
{
    // The start-up's search: the first "Default" in the first category titled "Factory Presets".
    ASSERT_TRUE (model->selectByTitles ("Factory Presets", "Default"));
    // Index 0, 0: "Default" must be the first preset of the first category.
    const auto selected = model->getSelectedPreset();
    EXPECT_TRUE (selected.valid);
    EXPECT_EQ (selected.categoryIndex, 0);
    EXPECT_EQ (selected.presetIndex, 0);

    const auto file = model->getPresetFileData (selected.categoryIndex, selected.presetIndex);
    ASSERT_NE (file, nullptr);
    ASSERT_GT (file->getSize(), PresetFile::headerSize);
    const auto* bytes = static_cast<const char*> (file->getData());
    // The first eight bytes are the file's fixed tag. Then come two little-endian words: the
    // default header word at offset 8 and the whole file's size at offset 12.
    EXPECT_EQ (std::memcmp (bytes, "rovQmweR", 8), 0);
    EXPECT_EQ ((uint32_t) juce::ByteOrder::littleEndianInt (bytes + 8), PresetFile::defaultHeaderWord);
    EXPECT_EQ ((uint32_t) juce::ByteOrder::littleEndianInt (bytes + 12), (uint32_t) file->getSize());

    // The state is the file without its header, to be compared byte for byte with the embedded
    // fallback.
    const auto state = model->loadPresetState (selected.categoryIndex, selected.presetIndex);
    ASSERT_NE (state, nullptr);
    const auto fallback = embedded ("default_tizzo");
    ASSERT_GT (fallback.getSize(), 0u);
    EXPECT_TRUE (sameBytes (state->getData(), state->getSize(), fallback.getData(), fallback.getSize()))
        << "the installed Default must be the state the plug-in falls back to";
}

TEST_F (FactoryPresets, EveryPresetIsAcceptedAndDecodes)
{
    // The factory presets only, so this holds however the user folder is filled.
    const auto all = factoryPresets();
    ASSERT_FALSE (all.empty());

    for (const auto& [c, i] : all)
    {
        const auto where = model->getCategory (c).title + " / " + model->getCategory (c).presets[i].title;

        const auto file = model->getPresetFileData (c, i);
        ASSERT_NE (file, nullptr) << where;
        EXPECT_TRUE (PresetFile::claimsHeader (file->getData(), file->getSize())) << where;
        EXPECT_TRUE (PresetFile::isAcceptable (*file, PresetFile::anyRawSize)) << where;

        const auto state = model->loadPresetState (c, i);
        ASSERT_NE (state, nullptr) << where;
        // Loading strips exactly the header and nothing else.
        EXPECT_EQ (state->getSize() + PresetFile::headerSize, file->getSize()) << where;

        ProcessorState::Contents contents;
        ASSERT_TRUE (ProcessorState::read (state->getData(), state->getSize(), contents)) << where;

        // A preset never carries a preset identity.
        EXPECT_EQ (contents.settings.presetCategoryHash, 0) << where;
        EXPECT_EQ (contents.settings.presetTitleHash, 0) << where;
        // isPositiveAndBelow means 0 <= value < count.
        EXPECT_TRUE (juce::isPositiveAndBelow (contents.settings.reverbType, ZQ_NUM_REVERB_TYPES)) << where;
        EXPECT_TRUE (juce::isPositiveAndBelow (contents.settings.roomType, ZQ_NUM_ROOM_TYPES)) << where;

        for (int p = 0; p < ZQ_NUM_PARAMS; ++p)
            EXPECT_TRUE (contents.parameterValues[(size_t) p] >= 0.0f && contents.parameterValues[(size_t) p] <= 1.0f)
                << where << ": " << ZQ_PARAMS[p].name;

        for (int s = 0; s < ZQ_NUM_SLOTS; ++s)
            EXPECT_TRUE (getFactoryPattern (contents.settings.slotPresetCategory[(size_t) s],
                                            contents.settings.slotPresetIndex[(size_t) s]).isValid())
                << where << ": slot " << s;
    }
}

TEST_F (FactoryPresets, KitsAreTwelveDifferentFactoryPatterns)
{
    for (const auto& [c, i] : factoryPresets())
    {
        // Category 0 is "Factory Presets", as the catalogue test above checks.
        if (c == 0)
            continue; // "Default" is the embedded state, checked on its own

        const auto where = model->getCategory (c).title + " / " + model->getCategory (c).presets[i].title;
        const auto state = model->loadPresetState (c, i);
        ASSERT_NE (state, nullptr) << where;
        ProcessorState::Contents contents;
        ASSERT_TRUE (ProcessorState::read (state->getData(), state->getSize(), contents)) << where;

        EXPECT_EQ (contents.version, ProcessorState::currentVersion) << where;
        // On the 0 to 1 parameter scale, a kit must sit above 0.3 of full output volume.
        EXPECT_GT (contents.parameterValues[ZQParamOutputVolume], 0.3f) << where << ": audible";

        std::set<std::pair<int, int>> used;
        for (int s = 0; s < ZQ_NUM_SLOTS; ++s)
        {
            const int category = contents.settings.slotPresetCategory[(size_t) s];
            const int index = contents.settings.slotPresetIndex[(size_t) s];
            // insert() reports false for a pair already used, so two slots with one pattern fail
            // here.
            EXPECT_TRUE (used.insert ({ category, index }).second) << where << ": slot " << s << " repeats a pattern";

            const auto ref = getFactoryPattern (category, index);
            ASSERT_TRUE (ref.isValid()) << where << ": slot " << s;
            const auto pattern = embedded (ref.resourceName);
            // The resource holds the slot's parameters as little-endian floats in its first
            // parameterBytes bytes, then the pattern itself. It must hold at least one byte of
            // pattern.
            ASSERT_GT (pattern.getSize(), SlotPattern::parameterBytes) << ref.resourceName;

            // The slot is what choosing its pattern in the editor loads; only the pan is the kit's.
            const auto& held = contents.patterns[(size_t) s];
            EXPECT_TRUE (sameBytes (held.getData(), held.getSize(),
                                    static_cast<const char*> (pattern.getData()) + SlotPattern::parameterBytes,
                                    pattern.getSize() - SlotPattern::parameterBytes))
                << where << ": slot " << s << " is not " << ref.resourceName;

            // Parameter k is the float at byte 4 * k of the resource; for example, k = 2 reads
            // bytes 8 to 11. zqSlotParamIndex maps slot and slot parameter to the processor's
            // parameter.
            for (int k = 0; k < ZQ_NUM_SLOT_PARAMS; ++k)
            {
                if (k != ZQSlotParamPan)
                {
                    EXPECT_EQ (bitsOf (contents.parameterValues[(size_t) zqSlotParamIndex (s, k)]),
                               bitsOf (floatAt (pattern.getData(), 4 * (size_t) k)))
                        << where << ": slot " << s << " parameter " << k;
                }
            }
        }
    }
}

TEST_F (FactoryPresets, RestoringAProjectReselectsEachPresetByItsTitles)
{
    // A host project records the selection by the two title hashes; every factory preset must be
    // the first match of its own pair, or a restore would land on another one.
    for (const auto& [c, i] : factoryPresets())
    {
        const auto category = model->getCategory (c);
        const auto& preset = category.presets.getReference (i);

        // selectByTitleHashes takes the first match, so an earlier preset with the same title
        // pair, or with colliding hashes, would be selected instead and fail the two checks below.
        ASSERT_TRUE (model->selectByTitleHashes (Model::titleHash (category.title), Model::titleHash (preset.title)));
        const auto selected = model->getSelectedPreset();
        EXPECT_EQ (selected.categoryIndex, c) << preset.title;
        EXPECT_EQ (selected.presetIndex, i) << preset.title;
    }
}
