// The processor's start-up: the instrument archives and the missing-files notice, and the start-up
// state ("Default" from the factory presets, else the embedded default state).
#include "ProcessorFixtures.h"

#include "ProcessorState.h"

#include <cstdio>
#include <random>
#include <string>
#include <unistd.h>

using namespace proctest;

namespace
{
    // The exact title and message every missing-archive case expects from the alert recorder. Both
    // are compared as whole strings, so any change to the processor's wording must be made here
    // too.
    constexpr const char* missingTitle = "Tizzo: Missing files";
    constexpr const char* missingText =
        "Tizzo couldn't locate necessary external files. Please reinstall Tizzo and restart the software.";

    // True when slot 0's sampler registry holds at least one sample for the note at any velocity
    // from 1 to 127. Velocity 0 is never checked, and no other slot's registry is looked at.
    bool noteHasSamples (const TizzoAudioProcessor& p, int note)
    {
        for (int v = 1; v < 128; ++v)
            if (p.synth.slotSamplers[0].getRegistry()->getCount (note, v) > 0)
                return true;
        return false;
    }

    // A state unlike the start-up states, for the "Default" preset file.
    juce::MemoryBlock distinctiveState (const tizzo::platform::DataFolders& folders)
    {
        // The processor is built on the caller's folders. Its parameters are randomised with the
        // fixed seed 77, so every run yields the same bytes. Room 2 and reverb 5 are the values
        // the preset tests later read back.
        TizzoAudioProcessor p (folders);
        std::mt19937 random (77);
        for (int i = 0; i < ZQ_NUM_PARAMS; ++i)
            setParam (p, i, std::uniform_real_distribution<float> (0.0f, 1.0f) (random));
        p.roomType = 2;
        p.reverbType = 5;
        for (int s = 0; s < ZQ_NUM_SLOTS; ++s)
        {
            // Slot s gets category 1 and index s (slot 3 becomes {1, 3}), so no slot matches the
            // embedded default's selections.
            p.setSlotFactorySelection (s, 1, s);
        }
        // Sequencer 4 takes sequencer 8's state, so the sequencer part of the state also departs
        // from the start-up states.
        p.synth.slotSequencers[4].setState (p.synth.slotSequencers[8].getState());
        return stateOf (p, true);
    }

    // The embedded default state as a preset would hold it (the writer's version).
    juce::MemoryBlock embeddedDefaultAsWritten()
    {
        int size = 0;
        // The embedded resource is copied whole. Only its version field is then rewritten, so the
        // copy can be compared byte for byte with a state the processor writes now.
        const char* data = BinaryData::getNamedResource ("default_tizzo", size);
        juce::MemoryBlock b (data, (size_t) size);
        const uint32_t version = ProcessorState::currentVersion;
        // The current version goes into bytes 32 to 35, least significant byte first. A version of
        // 3 gives the bytes 3, 0, 0, 0 there.
        for (size_t i = 0; i < 4; ++i)
            b[32 + i] = (char) ((version >> (8 * i)) & 0xff);
        return b;
    }

    // Passes only when p holds exactly the embedded default. The checks cover the reverb and room
    // types, every global parameter, each slot's factory selection and the full written state. The
    // preset selection must be titled "Default" but not valid. `what` labels each failure with the
    // case being run.
    void expectEmbeddedDefaultApplied (TizzoAudioProcessor& p, const char* what)
    {
        EXPECT_EQ (p.reverbType.load(), 1) << what;
        EXPECT_EQ (p.roomType.load(), 0) << what;
        EXPECT_EQ (param (p, ZQParamOutputVolume).get(), 0.61553335f) << what;
        for (int i = 0; i < ZQ_NUM_GLOBAL_PARAMS; ++i)
        {
            // Output volume is the one global parameter expected to differ from its table default.
            // EXPECT_EQ compares floats exactly, so the restore must reproduce the stored value
            // bit for bit.
            const float expected = i == ZQParamOutputVolume ? 0.61553335f : ZQ_PARAMS[i].defaultValue.f;
            EXPECT_EQ (param (p, i).get(), expected) << what << ", parameter " << i;
        }

        // The expected {category, index} pair for each slot, in slot order.
        const int32_t selections[ZQ_NUM_SLOTS][2] = { { 0, 10 }, { 0, 17 }, { 4, 10 }, { 4, 15 }, { 2, 11 }, { 1, 10 },
                                                      { 5, 13 }, { 3, 9 },  { 3, 11 }, { 2, 12 }, { 5, 10 }, { 6, 14 } };
        for (int s = 0; s < ZQ_NUM_SLOTS; ++s)
        {
            EXPECT_EQ (p.getSlotFactorySelection (s).category, selections[s][0]) << what << ", slot " << s;
            EXPECT_EQ (p.getSlotFactorySelection (s).index, selections[s][1]) << what << ", slot " << s;
        }

        // The whole-state comparison also covers what the field checks above skip, such as
        // sequencers and per-slot parameters.
        EXPECT_TRUE (sameBytes (stateOf (p, true), embeddedDefaultAsWritten())) << what << ": the whole embedded state";

        // Applying the embedded state leaves a selection titled "Default" that is not marked
        // valid.
        const auto selection = p.presetModel.getSelectedPreset();
        EXPECT_FALSE (selection.valid) << what;
        EXPECT_EQ (selection.title, "Default") << what;
    }
}

//==============================================================================
TEST (ProcessorStartup, EveryArchiveFoundGivesNoNotice)
{
    // The recorder collects the notices raised while it lives, so each test counts only its own
    // processors' alerts.
    TestSupport::ScopedAlertRecorder notices;
    TempProductFolders tmp;
    // installSounds returns how many archives it installed. All ZQ_NUM_INSTRUMENTS must be present
    // before the checks below mean anything.
    ASSERT_EQ (tmp.installSounds(), ZQ_NUM_INSTRUMENTS);

    TizzoAudioProcessor p (tmp.folders());
    EXPECT_TRUE (notices.getAlerts().empty());
    EXPECT_TRUE (p.allArchivesLoaded());
    // Each instrument's MIDI note must have samples in slot 0's registry.
    for (int i = 0; i < ZQ_NUM_INSTRUMENTS; ++i)
        EXPECT_TRUE (noteHasSamples (p, instrumentMidiNotes[i])) << instrumentItems[i];
}

TEST (ProcessorStartup, WithoutSoundsFolderOneNoticeAndEverythingElseWorks)
{
    TestSupport::ScopedAlertRecorder notices;
    TempProductFolders tmp;

    TizzoAudioProcessor p (tmp.folders());

    const auto alerts = notices.getAlerts();
    // Exactly one notice, carrying the fixed title and text.
    ASSERT_EQ (alerts.size(), 1u);
    EXPECT_EQ (alerts[0].title, missingTitle);
    EXPECT_EQ (alerts[0].message, missingText);
    EXPECT_FALSE (p.allArchivesLoaded());
    // With no archives the registry is empty, yet every parameter is still published.
    EXPECT_EQ (p.synth.slotSamplers[0].getRegistry()->getNumSamples(), 0u);
    EXPECT_EQ (p.getParameters().size(), ZQ_NUM_PARAMS);

    // It still restores states and renders (silence: nothing to play).
    TizzoAudioProcessor other (tmp.folders());
    setParam (other, ZQParamOutputVolume, 0.25f);
    other.roomType = 3;
    const auto state = stateOf (other);
    // The restore must succeed, and writing the state back must give the identical bytes.
    ASSERT_TRUE (p.setStateInformation (state.getData(), (int) state.getSize(), false));
    EXPECT_TRUE (sameBytes (stateOf (p), state));

    // At 48 kHz with 512-sample blocks, the render covers 24000 samples (half a second) with all
    // notes on. The output must be finite and exactly zero.
    prepare (p, 48000.0, 512);
    TestPlayHead head;
    const auto out = render (p, &head, 24000, [] (int) { return 512; }, allNotesOn());
    EXPECT_TRUE (allFinite (out));
    EXPECT_EQ (peakOf (out), 0.0f);
    EXPECT_EQ (notices.getAlerts().size(), 2u) << "one notice per construction";
}

TEST (ProcessorStartup, OneArchiveMissingSilencesOnlyItsInstrument)
{
    TestSupport::ScopedAlertRecorder notices;
    TempProductFolders tmp;
    // The list names the archive to leave out, so one fewer than ZQ_NUM_INSTRUMENTS is installed.
    ASSERT_EQ (tmp.installSounds ({ "Calabash.qga" }), ZQ_NUM_INSTRUMENTS - 1);

    TizzoAudioProcessor p (tmp.folders());

    ASSERT_EQ (notices.getAlerts().size(), 1u);
    EXPECT_EQ (notices.getAlerts()[0].title, missingTitle);
    EXPECT_FALSE (p.allArchivesLoaded());
    // Only instrument index 6 is expected to lose its samples; every other instrument's note must
    // still sound.
    for (int i = 0; i < ZQ_NUM_INSTRUMENTS; ++i)
        EXPECT_EQ (noteHasSamples (p, instrumentMidiNotes[i]), i != 6) << instrumentItems[i];
}

TEST (ProcessorStartup, AnUnreadableArchiveCountsAsMissing)
{
    TestSupport::ScopedAlertRecorder notices;
    TempProductFolders tmp;
    // Seeds.qga is left out, and a plain text file then takes its place. The processor must treat
    // that file as missing: one notice, instrument 7 silent, instrument 0 still loaded.
    tmp.installSounds ({ "Seeds.qga" });
    const auto seeds = tmp.shared.getChildFile ("appdata/sounds/Seeds.qga");
    ASSERT_TRUE (seeds.replaceWithText ("not an archive"));

    TizzoAudioProcessor p (tmp.folders());
    EXPECT_EQ (notices.getAlerts().size(), 1u);
    EXPECT_FALSE (noteHasSamples (p, instrumentMidiNotes[7]));
    EXPECT_TRUE (noteHasSamples (p, instrumentMidiNotes[0]));
}

//==============================================================================
namespace
{
    // What the process writes on standard error while it lives.
    class StandardErrorCapture
    {
    public:
        // The member initialisers have already opened the temporary file and duplicated the
        // original descriptor 2. stderr is flushed first, so output buffered earlier is not
        // captured. If tmpfile failed, nothing is redirected and finish returns empty text.
        StandardErrorCapture()
        {
            std::fflush (stderr);
            if (file != nullptr)
                ::dup2 (::fileno (file), 2);
        }

        ~StandardErrorCapture() { finish(); }

        // Finishing flushes again, so buffered output lands in the file before descriptor 2 is
        // restored. The file is then read from its start in 4096-byte chunks and closed. Because
        // saved becomes -1, later calls, including the destructor's, only return the collected
        // text.
        std::string finish()
        {
            if (saved >= 0)
            {
                std::fflush (stderr);
                ::dup2 (saved, 2);
                ::close (saved);
                saved = -1;

                std::rewind (file);
                char buffer[4096];
                for (size_t n; (n = std::fread (buffer, 1, sizeof (buffer), file)) > 0;)
                    text.append (buffer, n);
                std::fclose (file);
            }
            return text;
        }

    private:
        // Declaration order matters here: file must be initialised before saved, because saved
        // tests it.
        std::FILE* file = std::tmpfile();
        int saved = file != nullptr ? ::dup (2) : -1;
        std::string text;
    };

    // The lines of `text` that hold `part`.
    std::vector<std::string> linesWith (const std::string& text, const std::string& part)
    {
        // Lines are split on '\n'. A last line without a newline still counts, an empty text gives
        // no lines, and a trailing newline adds no empty line. For example, "a x\nb\nx c" with
        // part "x" yields "a x" and "x c".
        std::vector<std::string> lines;
        size_t start = 0;
        while (start < text.size())
        {
            auto end = text.find ('\n', start);
            if (end == std::string::npos)
                end = text.size();
            auto line = text.substr (start, end - start);
            if (line.find (part) != std::string::npos)
                lines.push_back (std::move (line));
            start = end + 1;
        }
        return lines;
    }

    // Product folders under a root of a name no earlier test used: the line on standard error is
    // written once per folder in the process.
    struct FreshProductFolders
    {
        // Only the user and shared folders are created. The sounds folder is left to each case.
        FreshProductFolders()
        {
            root.getChildFile ("user").createDirectory();
            shared.createDirectory();
        }
        ~FreshProductFolders() { root.deleteRecursively(); }

        tizzo::platform::DataFolders folders() const { return { root.getChildFile ("user"), shared }; }
        juce::File sounds() const { return shared.getChildFile ("appdata").getChildFile ("sounds"); }

        // A new Uuid per instance gives a path no earlier test used, so the once-per-folder line
        // cannot already have been spent on it.
        const juce::File root = juce::File::getSpecialLocation (juce::File::tempDirectory)
                                    .getChildFile ("tizzo-stderr-test-" + juce::Uuid().toString());
        const juce::File shared = root.getChildFile ("shared");
    };
}

// Besides the notice, one line on standard error names the folder the archives were looked for in
// and the variable that names another data folder.
TEST (ProcessorStartup, MissingArchivesNameTheirFolderOnStandardError)
{
    struct Case
    {
        const char* what;
        std::function<void (const FreshProductFolders&)> install;
        const char* loaded; // what the line says was loaded; null: no line
    };
    const Case cases[] = {
        { "no sounds folder", [] (auto&) {}, "(0 of 8 loaded)" },
        { "an empty sounds folder", [] (auto& f) { f.sounds().createDirectory(); }, "(0 of 8 loaded)" },
        { "one archive missing",
          [] (auto& f)
          {
              f.sounds().createDirectory();
              // Each built archive except Calabash.qga is linked into the sounds folder one by
              // one, giving 7 of 8.
              for (const auto& entry : juce::RangedDirectoryIterator (builtSoundsFolder(), false, "*.qga"))
                  if (entry.getFile().getFileName() != "Calabash.qga")
                      entry.getFile().createSymbolicLink (f.sounds().getChildFile (entry.getFile().getFileName()), true);
          },
          "(7 of 8 loaded)" },
        { "every archive",
          [] (auto& f) { f.sounds().getParentDirectory().createDirectory(); builtSoundsFolder().createSymbolicLink (f.sounds(), true); },
          nullptr },
    };

    for (const auto& c : cases)
    {
        TestSupport::ScopedAlertRecorder notices;
        FreshProductFolders tmp;
        c.install (tmp);

        // Capture starts after the install. The processor lives and dies in its own block before
        // finish, so the text holds only its construction and destruction.
        StandardErrorCapture capture;
        { TizzoAudioProcessor p (tmp.folders()); }
        // Only lines that mention the shared-data variable are kept.
        const auto lines = linesWith (capture.finish(), tizzo::platform::sharedDataDirVariable);

        if (c.loaded == nullptr)
        {
            // With every archive present, neither a line nor a notice may appear.
            EXPECT_TRUE (lines.empty()) << c.what << ": " << (lines.empty() ? "" : lines[0]);
            EXPECT_TRUE (notices.getAlerts().empty()) << c.what;
            continue;
        }

        ASSERT_EQ (lines.size(), 1u) << c.what;
        // The trailing space keeps a path that is only a prefix of the printed one from matching.
        EXPECT_NE (lines[0].find ("missing in " + tmp.sounds().getFullPathName().toStdString() + " "), std::string::npos)
            << c.what << ": " << lines[0];
        EXPECT_NE (lines[0].find (c.loaded), std::string::npos) << c.what << ": " << lines[0];
        ASSERT_EQ (notices.getAlerts().size(), 1u) << c.what;
        EXPECT_EQ (notices.getAlerts()[0].title, missingTitle) << c.what;
        EXPECT_EQ (notices.getAlerts()[0].message, missingText) << c.what;
    }
}

// Without a data folder named and before the maker folder exists, the archives are looked for in the
// maker folder; the line names the product folder in it, where they are looked for once they are
// put there.
TEST (ProcessorStartup, MissingArchivesWithoutTheMakerFolderNameWhereTheyGo)
{
    TestSupport::ScopedAlertRecorder notices;
    const auto root = TestSupport::newTempFolder ("tizzo-maker-test");
    // The temporary root is deleted when the test leaves, however it leaves.
    const juce::ScopeGuard removeRoot { [&root] { root.deleteRecursively(); } };

    // Only the two application-data inputs are set, and resolveDataFolders derives the product
    // folders from them. The expected sounds path is the product's appdata/sounds folder under the
    // opt folder.
    tizzo::platform::DataFolderInputs in;
    in.userApplicationData = root.getChildFile ("home");
    in.commonApplicationData = root.getChildFile ("opt");
    const auto sounds = root.getChildFile ("opt/Qvorholm/Tizzo/appdata/sounds");

    {
        StandardErrorCapture capture;
        { TizzoAudioProcessor p (tizzo::platform::resolveDataFolders (in)); }
        const auto lines = linesWith (capture.finish(), tizzo::platform::sharedDataDirVariable);
        ASSERT_EQ (lines.size(), 1u);
        EXPECT_NE (lines[0].find ("missing in " + sounds.getFullPathName().toStdString() + " "), std::string::npos)
            << lines[0];
        EXPECT_EQ (notices.getAlerts().size(), 1u);
    }

    // The archives put in the folder named are found on the next start.
    ASSERT_TRUE (sounds.getParentDirectory().createDirectory());
    ASSERT_TRUE (builtSoundsFolder().createSymbolicLink (sounds, true));
    StandardErrorCapture capture;
    // This processor stays alive to the end of the test; the capture is read while it exists.
    TizzoAudioProcessor p (tizzo::platform::resolveDataFolders (in));
    EXPECT_TRUE (p.allArchivesLoaded());
    EXPECT_TRUE (linesWith (capture.finish(), tizzo::platform::sharedDataDirVariable).empty());
    // The count stays at the one notice from the first start.
    EXPECT_EQ (notices.getAlerts().size(), 1u) << "no notice on the next start";
}

// A host makes many instances: the line comes once per folder, the notice with every instance.
TEST (ProcessorStartup, MissingArchivesAreReportedOnStandardErrorOncePerFolder)
{
    TestSupport::ScopedAlertRecorder notices;
    // The two folders get different fresh roots, so each can print its line once.
    FreshProductFolders first, second;

    StandardErrorCapture capture;
    {
        // Processors a, b and d share the first folder and c uses the second. Four constructions
        // give four notices but only two lines, one per distinct folder.
        TizzoAudioProcessor a (first.folders());
        TizzoAudioProcessor b (first.folders());
        TizzoAudioProcessor c (second.folders());
        TizzoAudioProcessor d (first.folders());
    }
    const auto text = capture.finish();

    EXPECT_EQ (linesWith (text, tizzo::platform::sharedDataDirVariable).size(), 2u) << text;
    // The trailing space separates one folder's path from any longer path that begins with it.
    EXPECT_EQ (linesWith (text, first.sounds().getFullPathName().toStdString() + " ").size(), 1u) << text;
    EXPECT_EQ (linesWith (text, second.sounds().getFullPathName().toStdString() + " ").size(), 1u) << text;
    EXPECT_EQ (notices.getAlerts().size(), 4u);
}

//==============================================================================
// Without a usable "Default" the embedded default state is applied as a restore.
TEST (ProcessorStartup, WithoutDefaultPresetTheEmbeddedStateIsApplied)
{
    // The default state is committed with the resources, so every build embeds it.
    ASSERT_TRUE (hasEmbeddedDefaultState()) << "the default state is not embedded";

    TestSupport::ScopedAlertRecorder notices;

    struct Case
    {
        const char* what;
        std::function<void (TempProductFolders&)> setUp;
    };

    // In each case the factory folders hold no usable "Default", so start-up must fall back to the
    // embedded state.
    const Case cases[] = {
        { "no factory folder", [] (auto&) {} },
        { "no category titled \"Factory Presets\"",
          [] (auto& t) { t.writePreset (t.factoryCategory ("01_Grooves").getChildFile ("01_Default.tizzopreset"), distinctiveState (t.folders())); } },
        { "no preset titled \"Default\"",
          [] (auto& t) { t.writePreset (t.factoryCategory ("01_Factory Presets").getChildFile ("01_Other.tizzopreset"), distinctiveState (t.folders())); } },
        { "\"default\" in other case",
          [] (auto& t) { t.writePreset (t.factoryCategory ("01_Factory Presets").getChildFile ("01_default.tizzopreset"), distinctiveState (t.folders())); } },
        { "a damaged \"Default\": 16 bytes beginning with rovQ",
          [] (auto& t)
          {
              const char bytes[16] = { 'r', 'o', 'v', 'Q', 'm', 'w', 'e', 'R', 0, 0, 0, 1, 16, 0, 0, 0 };
              // The bytes are written raw, without writePreset, so no valid header wraps them.
              t.factoryCategory ("01_Factory Presets").getChildFile ("01_Default.tizzopreset").replaceWithData (bytes, sizeof (bytes));
          } },
        { "a \"Default\" whose header length is wrong",
          [] (auto& t)
          {
              juce::MemoryBlock file;
              const auto state = distinctiveState (t.folders());
              // makeFileData wraps the state in the default header. Byte 12 is then changed, so
              // the header's length no longer matches the data.
              ASSERT_TRUE (PresetFile::makeFileData (state.getData(), state.getSize(), PresetFile::defaultHeaderWord, file));
              file[12] = (char) (file[12] + 1);
              t.factoryCategory ("01_Factory Presets").getChildFile ("01_Default.tizzopreset").replaceWithData (file.getData(), file.getSize());
          } },
        { "a \"Default\" with a good header and a broken state",
          [] (auto& t)
          {
              auto state = distinctiveState (t.folders());
              // Dropping the last 10 bytes leaves a good header around a truncated state.
              state.setSize (state.getSize() - 10);
              t.writePreset (t.factoryCategory ("01_Factory Presets").getChildFile ("01_Default.tizzopreset"), state);
          } },
        { "a headerless \"Default\" too short to be a state",
          [] (auto& t)
          {
              // Plain text with no header, shorter than any state.
              t.factoryCategory ("01_Factory Presets").getChildFile ("01_Default.tizzopreset").replaceWithText ("TIZZO but nothing more");
          } },
    };

    for (const auto& c : cases)
    {
        // Each case gets fresh folders with all sounds installed, so no notice is raised and only
        // the Default handling differs.
        TempProductFolders tmp;
        tmp.installSounds();
        c.setUp (tmp);

        TizzoAudioProcessor p (tmp.folders());
        expectEmbeddedDefaultApplied (p, c.what);
    }

    // None of the fallbacks may raise a notice.
    EXPECT_TRUE (notices.getAlerts().empty());
}

TEST (ProcessorStartup, DefaultPresetIsAppliedAsAPresetLoad)
{
    TestSupport::ScopedAlertRecorder notices;

    // Both a headered preset file and bare state bytes must be accepted as "Default".
    for (bool withHeader : { true, false })
    {
        TempProductFolders tmp;
        const auto state = distinctiveState (tmp.folders());
        const auto file = tmp.factoryCategory ("01_Factory Presets").getChildFile ("01_Default.tizzopreset");
        if (withHeader)
            ASSERT_TRUE (TempProductFolders::writePreset (file, state));
        else
            ASSERT_TRUE (file.replaceWithData (state.getData(), state.getSize()));
        // A second preset sits in the same category, yet Default must still be reported at preset
        // index 0.
        TempProductFolders::writePreset (tmp.factoryCategory ("01_Factory Presets").getChildFile ("02_Other.tizzopreset"), state);

        TizzoAudioProcessor p (tmp.folders());
        const char* what = withHeader ? "with header" : "headerless, applied whole";
        // The state written back must equal the file's state exactly. Room 2 and reverb 5 come
        // from distinctiveState.
        EXPECT_TRUE (sameBytes (stateOf (p, true), state)) << what;
        EXPECT_EQ (p.roomType.load(), 2) << what;
        EXPECT_EQ (p.reverbType.load(), 5) << what;

        const auto selection = p.presetModel.getSelectedPreset();
        EXPECT_TRUE (selection.valid) << what;
        EXPECT_EQ (selection.title, "Default") << what;
        EXPECT_EQ (selection.categoryIndex, 0) << what;
        EXPECT_EQ (selection.presetIndex, 0) << what;
    }
}

TEST (ProcessorStartup, FirstFactoryCategoryHoldingDefaultSuppliesIt)
{
    TestSupport::ScopedAlertRecorder notices;
    TempProductFolders tmp;
    const auto state = distinctiveState (tmp.folders());

    // Both folders are titled "Factory Presets"; only the second holds "Default".
    TempProductFolders::writePreset (tmp.factoryCategory ("01_Factory Presets").getChildFile ("01_Something.tizzopreset"), state);
    // The first category holds no Default. The second holds one file prefixed 05_, and it must
    // still be reported at category 1, preset 0, since it is the only preset there.
    TempProductFolders::writePreset (tmp.factoryCategory ("02_Factory Presets").getChildFile ("05_Default.tizzopreset"), state);

    TizzoAudioProcessor p (tmp.folders());
    EXPECT_TRUE (sameBytes (stateOf (p, true), state));
    const auto selection = p.presetModel.getSelectedPreset();
    EXPECT_TRUE (selection.valid);
    EXPECT_EQ (selection.categoryIndex, 1);
    EXPECT_EQ (selection.presetIndex, 0);
}
