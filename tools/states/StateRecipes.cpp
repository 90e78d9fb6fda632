#include "StateRecipes.h"

#include "EmbeddedResources.h"
#include "PatternLibrary.h"
#include "SlotPattern.h"
#include "ZQSequencer.h"
#include "FactoryPatternTables.h"

#include <array>
#include <cstring>
#include <stdexcept>
#include <string>

namespace StateRecipes
{
    namespace
    {
        float globalDefault (int id) { return ZQ_PARAMS[id].defaultValue.f; }

        //==============================================================================
        // The kits. Each key of the octave plays one factory pattern; the lower keys hold the
        // grooves the kit is built around, the upper ones variations, fills and single hits.
        // Pan spreads the instruments a little, as a percussionist's set-up would sit: shakers
        // and caxixis left, tambourines and bells right, claves, eggs and calabashes near the middle.

        struct KitSlot
        {
            int category;
            int index;
            float pan;
        };

        struct Kit
        {
            const char* categoryTitle;
            const char* title;
            int reverbType; // REVERB_TYPE_TITLES
            int roomType;   // ROOM_TYPE_TITLES
            float roomLevel, reverbLevel, reverbDecay, hiShelf;
            std::array<KitSlot, ZQ_NUM_SLOTS> slots; // C, C#, D ... B
        };

        const Kit kits[] = {
            // Motown tambourine parts over a pair of sixteenth shakers; a bright, short plate.
            { "Grooves", "Soul Tambourines", 4, 0, 0.45f, 0.40f, 0.25f, 0.55f, {{
                { 3, 0, 0.60f }, { 3, 1, 0.60f }, { 3, 2, 0.60f }, { 3, 3, 0.60f },   // Motown 1-3, Euphoria
                { 3, 4, 0.62f }, { 3, 6, 0.62f },                                     // Melvra 1, Melvra 3
                { 3, 10, 0.38f }, { 3, 11, 0.38f }, { 3, 12, 0.40f }, { 3, 20, 0.40f }, // Shake On/Off, maracas
                { 3, 18, 0.35f }, { 6, 6, 0.55f } }} },                               // Caxixi, Tamb to 4

            // Loose, behind-the-beat parts in a small dark booth.
            { "Grooves", "Hip Hop Kit", 6, 3, 0.55f, 0.35f, 0.20f, 0.45f, {{
                { 2, 0, 0.42f }, { 2, 1, 0.35f }, { 2, 3, 0.50f }, { 2, 4, 0.60f },   // Drunk Shaker/Caxixi, Calabash to 2, Tamb Beat 1
                { 2, 5, 0.60f }, { 2, 6, 0.42f }, { 2, 10, 0.35f }, { 2, 17, 0.45f }, // Tamb Beat 2, Broken Shaker, Caxixi Hihat, 32nd Hat
                { 2, 18, 0.55f }, { 2, 16, 0.65f }, { 2, 7, 0.62f }, { 2, 15, 0.70f } }} }, // Shuffle Egg, Cellar Seeds, Sad Tamb, Bells

            // Triplet feels: straight twelfths, their off- and onbeat accents and two swung sixteenths.
            { "Grooves", "Shuffle and Triplets", 1, 2, 0.50f, 0.45f, 0.30f, 0.50f, {{
                { 0, 2, 0.40f }, { 0, 3, 0.60f }, { 1, 2, 0.50f },                    // Shaker, Tamb, Egg 12th
                { 0, 8, 0.40f }, { 0, 9, 0.60f }, { 1, 8, 0.50f },                    // offbeat 12ths
                { 0, 14, 0.40f }, { 0, 15, 0.60f },                                   // onbeat 12ths
                { 2, 19, 0.42f }, { 7, 13, 0.45f },                                   // Almost Shuffle Shaker, Shakershuffle
                { 6, 5, 0.58f }, { 6, 6, 0.58f } }} },                                // Tamb to 2, Tamb to 4

            // Quiet eighths, brushes and long single hits in a large hall.
            { "Grooves", "Ballad", 2, 0, 0.45f, 0.55f, 0.45f, 0.45f, {{
                { 1, 0, 0.50f }, { 0, 0, 0.40f }, { 1, 12, 0.50f }, { 0, 6, 0.40f },  // Egg 8th, Shaker 8th, Egg Onbeat, Shaker Offbeat
                { 9, 15, 0.45f }, { 6, 3, 0.60f }, { 6, 7, 0.58f }, { 6, 8, 0.58f },  // Brushes, Ballad Seeds, Ballad Tamb 2/4
                { 6, 0, 0.62f }, { 6, 9, 0.68f }, { 6, 10, 0.68f }, { 6, 16, 0.55f } }} }, // Seeds 4ths, Bells to 2/4, Tamb to 1

            // Batucada: samba and maracatu shakers, the tambourine's compasso, caxixis and sixteenths.
            { "Latin and World", "Samba", 3, 1, 0.50f, 0.40f, 0.25f, 0.55f, {{
                { 4, 8, 0.42f }, { 4, 11, 0.60f }, { 4, 9, 0.40f }, { 4, 1, 0.35f },  // Samba Shaker, Compasso, Maracatu, Caxixi Cata
                { 4, 0, 0.35f }, { 4, 2, 0.52f }, { 0, 4, 0.42f }, { 0, 11, 0.62f },  // Cata Caxixi, Fake Shekere, Shaker 16th, Tamb Offbeat 16th
                { 1, 4, 0.50f }, { 6, 13, 0.52f }, { 6, 17, 0.35f }, { 6, 16, 0.60f } }} }, // Egg 16th, Shekere, Caxixi to 1, Tamb to 1

            // The claves first, then maraca, cascaras, bell and guiros of the salsa section.
            { "Latin and World", "Salsa", 1, 0, 0.45f, 0.40f, 0.30f, 0.50f, {{
                { 4, 14, 0.50f }, { 4, 15, 0.50f }, { 4, 16, 0.50f }, { 4, 7, 0.40f }, // 3-2 and 2-3 Son, 2-3 Rhumba Clave, Salsa Maraca
                { 4, 6, 0.58f }, { 5, 4, 0.58f }, { 4, 12, 0.35f }, { 4, 10, 0.52f },  // Belly and Pachanga Cascara, Bongo Bell Caxixi, Guaguanco
                { 5, 5, 0.42f }, { 5, 3, 0.42f }, { 4, 3, 0.40f }, { 6, 17, 0.35f } }} }, // Songo and Afro Guiro, Bolero Shaker, Caxixi to 1

            // Guira and guicharo parts of the Caribbean, with clave, cascara and straight fills.
            { "Latin and World", "Merengue and Plena", 3, 1, 0.50f, 0.35f, 0.25f, 0.55f, {{
                { 4, 13, 0.42f }, { 5, 6, 0.42f }, { 5, 7, 0.42f }, { 4, 17, 0.45f }, // Merengue, Jaleo, Pambiche Guira, Plena Guicharo
                { 4, 14, 0.50f }, { 4, 6, 0.58f }, { 4, 12, 0.35f }, { 0, 5, 0.62f },  // 3-2 Son Clave, Belly Cascara, Bongo Bell, Tamb 16th
                { 1, 16, 0.50f }, { 0, 1, 0.60f }, { 6, 14, 0.50f }, { 6, 16, 0.60f } }} }, // Egg Onbeat 16th, Tamb 8th, Egg to 1, Tamb to 1

            // Three-four time: every pattern either lasts three or six beats or repeats every beat.
            { "Latin and World", "Waltz and Polska", 7, 2, 0.50f, 0.45f, 0.35f, 0.45f, {{
                { 5, 9, 0.60f }, { 5, 2, 0.42f }, { 5, 8, 0.50f }, { 8, 2, 0.65f },   // Waltz, Polska, Slangpolska, Threefour Cricket
                { 4, 5, 0.40f }, { 4, 4, 0.40f }, { 0, 0, 0.42f }, { 0, 1, 0.60f },   // Joropo Fill, Joropo, Shaker 8th, Tamb 8th
                { 1, 2, 0.50f }, { 0, 3, 0.60f }, { 0, 6, 0.42f }, { 1, 12, 0.50f } }} }, // Egg 12th, Tamb 12th, Shaker Offbeat 8th, Egg Onbeat 8th

            // Middle-eastern and African parts: calabashes, riq-like tambourine, finger cymbals, seeds.
            { "Latin and World", "World Percussion", 4, 0, 0.45f, 0.45f, 0.30f, 0.50f, {{
                { 5, 0, 0.50f }, { 5, 1, 0.60f }, { 5, 10, 0.68f }, { 5, 11, 0.62f }, // Malfuf, Maqsoum, Finger Cymbals, Marimba Spiritual
                { 5, 12, 0.48f }, { 5, 13, 0.45f }, { 4, 2, 0.52f }, { 6, 13, 0.52f }, // Complex Calabash, Dotted Eights, Fake and Simple Shekere
                { 2, 8, 0.50f }, { 6, 9, 0.70f }, { 6, 10, 0.70f }, { 6, 12, 0.62f } }} }, // Tired Calabash, Bells to 2/4, Seeds to 4

            // Sound design loops in a long dark hall.
            { "Textures", "Sound Effects", 8, 0, 0.40f, 0.60f, 0.55f, 0.50f, {{
                { 9, 0, 0.35f }, { 9, 1, 0.65f }, { 9, 2, 0.50f }, { 9, 3, 0.45f },   // Wave, Inv Wave, Machine Wave, Dinosaur Park
                { 9, 4, 0.40f }, { 9, 5, 0.60f }, { 9, 6, 0.50f }, { 9, 7, 0.55f },   // Two and One Bar Riser, Cave Chaos, Static
                { 9, 8, 0.65f }, { 9, 9, 0.50f }, { 9, 11, 0.45f }, { 9, 13, 0.60f } }} }, // Chains, Applause, Pour, Broken Glass Loop

            // Odd little machines: the twisted patterns in a bright room.
            { "Textures", "Twisted Machines", 4, 1, 0.50f, 0.40f, 0.30f, 0.55f, {{
                { 7, 0, 0.40f }, { 7, 1, 0.35f }, { 7, 2, 0.50f }, { 7, 3, 0.62f },   // Offshake, Kachichi, Matchsticks, Snow Shoes
                { 7, 4, 0.50f }, { 7, 5, 0.42f }, { 7, 6, 0.60f }, { 7, 7, 0.42f },   // Alien Hockey, Rise to 4, Skippy March, Groove Train
                { 7, 8, 0.35f }, { 7, 9, 0.60f }, { 7, 10, 0.50f }, { 7, 12, 0.62f } }} }, // Orient Express, Metal, Clock, Rabbit Tambourine

            // Five and seven: the lower keys in five, the upper in seven, quintuplets and straight fills between.
            { "Textures", "Fives and Sevens", 1, 2, 0.50f, 0.45f, 0.30f, 0.50f, {{
                { 8, 8, 0.42f }, { 8, 9, 0.60f }, { 8, 0, 0.40f }, { 8, 6, 0.45f },   // Take Five Shaker/Tamb, Fiveeight Shake, Sixteen on Five
                { 8, 4, 0.42f }, { 8, 7, 0.35f }, { 8, 10, 0.42f }, { 8, 11, 0.42f }, // Quintuplet Fours, Five Caxixi, Seven Off/Onbeat
                { 8, 3, 0.52f }, { 8, 5, 0.50f }, { 8, 1, 0.50f }, { 1, 4, 0.50f } }} }, // Marblechew, Seven in 16ths, Foureight in Three, Egg 16th
        };

        //==============================================================================
        struct FactorySlot
        {
            std::array<float, SlotPattern::numParameters> parameters {};
            juce::MemoryBlock sequencerState;
        };

        // The embedded pattern the editor's chooser loads for (category, index).
        FactorySlot loadFactorySlot (int category, int index)
        {
            const auto ref = getFactoryPattern (category, index);
            if (! ref.isValid())
                throw std::runtime_error ("no factory pattern (" + std::to_string (category) + ", " + std::to_string (index) + ")");

            int size = 0;
            const char* data = BinaryData::getNamedResource (ref.resourceName, size);
            if (data == nullptr || ! SlotPattern::isValid (data, (size_t) size))
                throw std::runtime_error (std::string ("missing or invalid embedded pattern ") + ref.resourceName);

            FactorySlot slot;
            for (size_t k = 0; k < slot.parameters.size(); ++k)
            {
                const auto bits = juce::ByteOrder::littleEndianInt (data + 4 * k);
                std::memcpy (&slot.parameters[k], &bits, sizeof (float));
            }

            slot.sequencerState.append (data + SlotPattern::parameterBytes, (size_t) size - SlotPattern::parameterBytes);
            return slot;
        }

        ProcessorState::Contents makeKitState (const Kit& kit)
        {
            ProcessorState::Contents c;
            c.version = ProcessorState::currentVersion;
            c.settings.reverbType = kit.reverbType;
            c.settings.roomType = kit.roomType;
            c.settings.presetCategoryHash = 0;
            c.settings.presetTitleHash = 0;

            c.parameterValues[(size_t) ZQParamRoomLevel] = kit.roomLevel;
            c.parameterValues[(size_t) ZQParamReverbLevel] = kit.reverbLevel;
            c.parameterValues[(size_t) ZQParamReverbDecay] = kit.reverbDecay;
            c.parameterValues[(size_t) ZQParamHiShelf] = kit.hiShelf;
            c.parameterValues[(size_t) ZQParamOutputVolume] = defaultOutputVolume;

            for (int s = 0; s < ZQ_NUM_SLOTS; ++s)
            {
                const auto& ks = kit.slots[(size_t) s];
                auto slot = loadFactorySlot (ks.category, ks.index);
                slot.parameters[ZQSlotParamPan] = ks.pan;

                c.settings.slotPresetCategory[(size_t) s] = ks.category;
                c.settings.slotPresetIndex[(size_t) s] = ks.index;
                for (int k = 0; k < ZQ_NUM_SLOT_PARAMS; ++k)
                    c.parameterValues[(size_t) zqSlotParamIndex (s, k)] = slot.parameters[(size_t) k];
                c.patterns[(size_t) s] = std::move (slot.sequencerState);
            }

            return c;
        }

        juce::String prefixed (int number, const juce::String& title)
        {
            return juce::String (number).paddedLeft ('0', 2) + "_" + title;
        }

        bool isCleanTitle (const juce::String& title)
        {
            return title.isNotEmpty() && title.trim() == title && ! title.containsAnyOf ("/\\:.*?\"<>|");
        }
    }

    //==============================================================================
    ProcessorState::Contents makeDefaultState()
    {
        ProcessorState::Contents c;
        c.version = defaultStateVersion;
        c.settings.reverbType = 1;
        c.settings.roomType = 0;
        c.settings.presetCategoryHash = 0;
        c.settings.presetTitleHash = 0;

        for (int id = 0; id < ZQ_NUM_GLOBAL_PARAMS; ++id)
            c.parameterValues[(size_t) id] = globalDefault (id);
        c.parameterValues[(size_t) ZQParamOutputVolume] = defaultOutputVolume;

        const auto slots = PatternRecipes::makeDefaultStateSlots();
        for (int s = 0; s < ZQ_NUM_SLOTS; ++s)
        {
            const auto& slot = slots[(size_t) s];
            c.settings.slotPresetCategory[(size_t) s] = slot.category;
            c.settings.slotPresetIndex[(size_t) s] = slot.index;
            for (int k = 0; k < ZQ_NUM_SLOT_PARAMS; ++k)
                c.parameterValues[(size_t) zqSlotParamIndex (s, k)] = slot.parameters[(size_t) k];
            c.patterns[(size_t) s] = slot.sequencerState;
        }

        return c;
    }

    ProcessorState::Contents makeBusyState()
    {
        auto c = makeDefaultState();
        c.parameterValues[(size_t) ZQParamRoomLevel] = 0.5f;
        c.parameterValues[(size_t) ZQParamReverbLevel] = 0.5f;

        for (int s = 0; s < ZQ_NUM_SLOTS; ++s)
        {
            ZQSequencer pattern;
            if (! pattern.setState (c.patterns[(size_t) s]))
                throw std::runtime_error ("a default slot's pattern is refused");

            const int instrument = s % ZQ_NUM_INSTRUMENTS;
            pattern.viewState.instrument.store (instrument);
            pattern.setMidiNoteForAllEvents (instrumentMidiNotes[instrument]);
            c.patterns[(size_t) s] = pattern.getState();

            c.parameterValues[(size_t) zqSlotParamIndex (s, ZQSlotParamShuffle)] = 0.4f;
            c.parameterValues[(size_t) zqSlotParamIndex (s, ZQSlotParamHumanize)] = 0.0f;
        }

        return c;
    }

    juce::MemoryBlock encode (const ProcessorState::Contents& contents)
    {
        juce::MemoryBlock block;
        ProcessorState::write (block, contents);

        ProcessorState::Contents decoded;
        if (! ProcessorState::read (block.getData(), block.getSize(), decoded))
            throw std::runtime_error ("the state reader refuses a generated state");

        for (float v : contents.parameterValues)
            if (! (v >= 0.0f && v <= 1.0f))
                throw std::runtime_error ("a generated state holds a parameter value outside 0..1");

        return block;
    }

    std::vector<FactoryPreset> makeFactoryPresets (const juce::MemoryBlock& defaultState)
    {
        ProcessorState::Contents check;
        if (! ProcessorState::read (defaultState.getData(), defaultState.getSize(), check))
            throw std::runtime_error ("the default state is not a state the reader accepts");

        std::vector<FactoryPreset> presets;
        presets.push_back ({ "Factory Presets", "Default", prefixed (1, "Factory Presets"),
                             prefixed (1, "Default") + ".tizzopreset", defaultState });

        juce::StringArray categories { "Factory Presets" };
        std::vector<int> countInCategory { 1 };

        for (const auto& kit : kits)
        {
            const juce::String categoryTitle (kit.categoryTitle), title (kit.title);
            if (! isCleanTitle (categoryTitle) || ! isCleanTitle (title))
                throw std::runtime_error ("kit titles must be plain names: " + title.toStdString());

            int c = categories.indexOf (categoryTitle);
            if (c < 0)
            {
                c = categories.size();
                categories.add (categoryTitle);
                countInCategory.push_back (0);
            }
            else if (c != categories.size() - 1)
            {
                throw std::runtime_error ("kits of one category must stand together: " + title.toStdString());
            }

            for (const auto& p : presets)
                if (p.categoryTitle == categoryTitle && p.title == title)
                    throw std::runtime_error ("two kits of one title: " + title.toStdString());

            const int number = ++countInCategory[(size_t) c];
            presets.push_back ({ categoryTitle, title, prefixed (c + 1, categoryTitle),
                                 prefixed (number, title) + ".tizzopreset", encode (makeKitState (kit)) });
        }

        return presets;
    }

    juce::String describeFactoryPresets()
    {
        juce::String text;

        for (const auto& kit : kits)
        {
            text << kit.categoryTitle << " / " << kit.title << ": reverb " << REVERB_TYPE_TITLES[kit.reverbType]
                 << ", room " << ROOM_TYPE_TITLES[kit.roomType] << "\n";

            for (int s = 0; s < ZQ_NUM_SLOTS; ++s)
            {
                const auto& ks = kit.slots[(size_t) s];
                const auto ref = getFactoryPattern (ks.category, ks.index);
                text << "    " << juce::String (ZQ_SLOT_NOTE_NAMES[s]).paddedRight (' ', 3)
                     << (ref.isValid() ? ref.title : "(no such pattern)") << " (" << ks.category << ", " << ks.index
                     << ") pan " << juce::String (ks.pan, 2) << "\n";
            }
        }

        return text;
    }
}
