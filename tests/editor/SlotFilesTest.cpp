// Slot pattern files through the dialogs: what a saved file holds, that a load gives the slot the
// saved sound and pattern, that bad files are refused whole and reported once, that a failed save
// keeps the old file, and that a dialog never outlives the object that opened it.
#include "SlotFiles.h"

#include "PluginProcessor.h"
#include "ZQParameters.h"
#include "ZQSequencer.h"

#include "support/GeneratedData.h"
#include "support/ScopedAlerts.h"
#include "support/TempFolder.h"
#include "support/TestProcessor.h"

#include <gtest/gtest.h>

#include <array>
#include <cstring>
#include <limits>
#include <utility>
#include <vector>

#if JUCE_LINUX || JUCE_MAC || JUCE_BSD
 #include "support/FileSizeLimit.h"
#endif

namespace
{
    using tizzo::platform::ScriptedFileDialog;

    // Gives a test a directory of its own for the files it writes. It is created on construction
    // and deleted with its contents when it goes out of scope, so files from one case do not
    // remain for the next.
    struct TempFolder
    {
        TempFolder()
        {
            folder = TestSupport::newTempFolder ("tizzo-slotfiles");
            folder.createDirectory();
        }
        ~TempFolder() { folder.deleteRecursively(); }
        juce::File folder;
    };

    // The base records each alert raised while an instance lives. Tests compare count with the
    // notices a step may raise, which is zero or one here.
    struct Notices : TestSupport::ScopedAlertRecorder
    {
        size_t count() const { return getAlerts().size(); }
    };

    // Reads slot parameter k as the normalized value the host sees, casting to the base parameter
    // type to reach getValue.
    float param (TizzoAudioProcessor& p, int slot, int k)
    {
        return static_cast<juce::AudioProcessorParameter*> (p.getParameterByIndex (zqSlotParamIndex (slot, k)))->getValue();
    }

    // Gives a slot a sound and a pattern of its own: distinct values, settings and events.
    void shape (TizzoAudioProcessor& p, int slot, int seed, int length = 6)
    {
        // Parameter k gets 0.05 + 0.07k + 0.01·seed, so slots shaped with different seeds differ
        // in every value. Seed 1 gives 0.06 for k 0 and 0.76 for k 10; seed 5 gives 0.10 and 0.80,
        // all inside 0..1.
        for (int k = 0; k < ZQ_NUM_SLOT_PARAMS; ++k)
            p.getParameterByIndex (zqSlotParamIndex (slot, k))->setValueNotifyingHost (0.05f + 0.07f * (float) k + 0.01f * (float) seed);

        // The settings are written as a pattern with no events and applied as the sequencer's
        // whole state, so length, instrument, modes and humanize amounts are set in one step to
        // values a later load must carry.
        auto& seq = p.synth.slotSequencers[(size_t) slot];
        SlotPattern empty;
        empty.length = length;
        empty.instrument = 3;
        empty.shuffleMode = 0;
        empty.syncMode = 2;
        empty.snapIndex = 5;
        empty.humanizeAmounts = { 0.1f, 0.2f, 0.3f, 0.4f, 0.5f, 0.6f };
        juce::MemoryBlock state;
        empty.appendSequencerState (state);
        ASSERT_TRUE (seq.setState (state));

        // Beat b gets 1 + (b + seed) % 3 events. With seed 0 and length 5 that is 1, 2, 3, 1, 2,
        // nine in all. Velocity varies with index and pitch with beat, so no two event records in
        // a slot are alike; offsets within the beat are 0.1, 0.3 and 0.5.
        for (int beat = 0; beat < length; ++beat)
            for (int i = 0; i < 1 + (beat + seed) % 3; ++i)
            {
                ZQSequencer::EventData e;
                e.note = 4;
                e.velocity = 20.0f + (float) (10 * i + beat);
                e.pitch = 0.9f + 0.01f * (float) beat;
                e.duration = 1.5f;
                e.gain = 0.5f;
                ASSERT_TRUE (seq.insertEvent (beat, e, 0.1f + 0.2f * (float) i).has_value());
            }
    }

    // Snapshot of everything a slot file would hold for the slot. Comparing two snapshots is how
    // the tests tell whether a step changed the slot.
    juce::MemoryBlock slotState (TizzoAudioProcessor& p, int slot) { return SlotFiles::capture (p, slot); }

    // Loads a file into a slot through a scripted dialog.
    bool loadThroughDialog (TizzoAudioProcessor& p, int slot, const juce::File& file)
    {
        // SlotFileDialogs takes ownership of the dialog. The raw pointer stays valid while dialogs
        // lives and is used to script the user's answer.
        auto scripted = std::make_unique<ScriptedFileDialog>();
        auto* dialog = scripted.get();
        SlotFileDialogs dialogs (std::move (scripted));
        bool applied = false;
        // applied stays false unless the callback runs and apply accepts the bytes, so a file
        // refused before the callback also returns false.
        EXPECT_TRUE (dialogs.load ([&] (const void* d, size_t n) { return applied = SlotFiles::apply (p, slot, d, n); }));
        EXPECT_TRUE (dialog->answer (file));
        return applied;
    }
}

// Shapes slots 3 and 7 with different seeds and gives 7 a factory pair, so the load must replace
// 7's sound and pattern but keep that pair.
TEST (SlotFiles, SlotThreeSavedAndLoadedIntoSlotSeven)
{
    TestSupport::Processor p;
    TempFolder tmp;
    Notices notices;
    shape (p, 3, 1);
    shape (p, 7, 2, 3);
    p.setSlotFactorySelection (7, 2, 5);

    const auto file = tmp.folder.getChildFile ("three.tizzoslot");
    // Taken before the save is requested. The file written later must equal this snapshot, not the
    // slot after the change made below.
    const auto asked = slotState (p, 3);
    {
        auto scripted = std::make_unique<ScriptedFileDialog>();
        auto* dialog = scripted.get();
        SlotFileDialogs dialogs (std::move (scripted));
        // save gets the bytes captured at request time. The single request it passes on carries
        // the title, filter and overwrite warning checked next.
        ASSERT_TRUE (dialogs.save (SlotFiles::capture (p, 3)));
        ASSERT_EQ (dialog->requests.size(), 1u);
        EXPECT_EQ (dialog->requests[0].title, "Save Slot");
        EXPECT_EQ (dialog->requests[0].wildcard, "*.tizzoslot");
        EXPECT_TRUE (dialog->requests[0].warnAboutOverwriting);

        // What is saved is the slot when the user asked, not when the dialog closes.
        p.getParameterByIndex (zqSlotParamIndex (3, 0))->setValueNotifyingHost (0.99f);
        ASSERT_TRUE (dialog->answer (file));
    }
    juce::MemoryBlock written;
    ASSERT_TRUE (file.loadFileAsData (written));
    EXPECT_EQ (written, asked);

    ASSERT_TRUE (loadThroughDialog (p, 7, file));
    EXPECT_EQ (notices.count(), 0u);

    // Slot 3 was shaped with seed 1, so slot 7 must now hold 0.05 + 0.07k + 0.01 for each k, not
    // its own seed-2 values.
    for (int k = 0; k < ZQ_NUM_SLOT_PARAMS; ++k)
        EXPECT_FLOAT_EQ (param (p, 7, k), 0.05f + 0.07f * (float) k + 0.01f) << k;
    // The whole sequencer state of 7 must equal that of 3, not just its event count.
    EXPECT_EQ (p.synth.slotSequencers[7].getState(), p.synth.slotSequencers[3].getState());
    EXPECT_EQ (p.synth.slotSequencers[7].viewState.instrument.load(), 3);
    EXPECT_EQ (p.synth.slotSequencers[7].syncMode.load(), 2);
    // A user file keeps the slot's factory selection.
    EXPECT_EQ (p.getSlotFactorySelection (7).category, 2);
    EXPECT_EQ (p.getSlotFactorySelection (7).index, 5);
}

TEST (SlotFiles, FileSizeAndZeroPadding)
{
    TestSupport::Processor p;
    shape (p, 2, 0, 5);
    // Padding bytes hold whatever the engine's own records held; the file must show zeros.
    const auto bytes = slotState (p, 2);
    const int events = p.synth.slotSequencers[2].getNumEvents();
    ASSERT_GT (events, 0);
    // A pattern with no events takes 104 bytes, and each event adds 32. Seed 0 with length 5
    // inserts 1+2+3+1+2 = 9 events, so 392 bytes.
    EXPECT_EQ (bytes.getSize(), 104u + 32u * (size_t) events);

    const auto* b = static_cast<const juce::uint8*> (bytes.getData());
    for (size_t offset : { 45u, 46u, 47u, 66u, 67u })
        EXPECT_EQ (b[offset], 0) << offset;
    // The same bytes must also pass the check a load applies.
    EXPECT_TRUE (SlotPattern::isValid (bytes.getData(), bytes.getSize()));
}

TEST (SlotFiles, ShortenedPatternStoresOnlyItsBeats)
{
    TestSupport::Processor p;
    // Seed 0 over eight beats puts 1 and 2 events in beats 0 and 1, so inFirstTwo ends at 3.
    shape (p, 0, 0, 8);
    auto& seq = p.synth.slotSequencers[0];
    int inFirstTwo = 0;
    {
        // Beat contents are read under the editing lock that guards them.
        const auto lock = seq.lockForEditing();
        for (int beat = 0; beat < 2; ++beat)
            inFirstTwo += (int) seq.beats[beat].events.size();
    }
    // Only the length is cut here, not the events. The capture itself must leave out whatever lies
    // in beats 2 to 7.
    seq.length = 2;

    SlotPattern saved;
    const auto bytes = slotState (p, 0);
    ASSERT_TRUE (saved.readFrom (bytes.getData(), bytes.getSize()));
    EXPECT_EQ (saved.length, 2);
    EXPECT_EQ ((int) saved.events.size(), inFirstTwo);
    for (const auto& e : saved.events)
        EXPECT_LT (e.beat, 2);
}

TEST (SlotFiles, MalformedFilesAreRefusedWholeWithOneNotice)
{
    TestSupport::Processor p;
    TempFolder tmp;
    shape (p, 1, 1, 4);
    shape (p, 5, 2, 3);
    const auto good = slotState (p, 1);
    // At least one event record is needed so that offsets past 104, used by the beat and velocity
    // cases, fall inside the file.
    ASSERT_GE (good.getSize(), 104u + 32u);

    // Each helper copies the good file and overwrites four bytes at an offset with the value in
    // machine byte order. Each case thus breaks one field and leaves the rest intact.
    auto withInt = [&] (size_t offset, juce::int32 v)
    {
        juce::MemoryBlock b (good);
        std::memcpy (static_cast<char*> (b.getData()) + offset, &v, 4);
        return b;
    };
    auto withFloat = [&] (size_t offset, float v)
    {
        juce::MemoryBlock b (good);
        std::memcpy (static_cast<char*> (b.getData()) + offset, &v, 4);
        return b;
    };

    struct Case { const char* name; juce::MemoryBlock bytes; };
    // Each case's label names the field it breaks. The short case ends one byte before a pattern
    // with no events is complete. The huge case is zero-filled and one byte over the size limit.
    const Case cases[] {
        { "short", juce::MemoryBlock (good.getData(), 103) },
        { "instrument out of range", withInt (44 + 12, 8) },
        { "snap index out of range", withInt (44 + 16, -1) },
        { "length 0", withInt (44 + 24, 0) },
        { "length 17", withInt (44 + 24, 17) },
        { "beat 16", withInt (104 + 0, 16) },
        { "NaN velocity", withFloat (104 + 12, std::numeric_limits<float>::quiet_NaN()) },
        { "NaN parameter", withFloat (8, std::numeric_limits<float>::quiet_NaN()) },
        { "huge", juce::MemoryBlock ((size_t) SlotFiles::maxFileBytes + 1, true) },
    };

    // Slot 5, shaped with seed 2, is the load target. Its snapshot and factory pair must survive
    // every refused file unchanged.
    const auto before = slotState (p, 5);
    const int category = p.getSlotFactorySelection (5).category, index = p.getSlotFactorySelection (5).index;

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        Notices notices;
        // Spaces become underscores in the file name. The notice must name this file.
        const auto file = tmp.folder.getChildFile (juce::String (c.name).replaceCharacter (' ', '_') + ".tizzoslot");
        ASSERT_TRUE (file.replaceWithData (c.bytes.getData(), c.bytes.getSize()));

        EXPECT_FALSE (loadThroughDialog (p, 5, file));
        EXPECT_EQ (slotState (p, 5), before);
        EXPECT_EQ (p.getSlotFactorySelection (5).category, category);
        EXPECT_EQ (p.getSlotFactorySelection (5).index, index);
        // Each refused file raises exactly one notice, titled for the load.
        ASSERT_EQ (notices.count(), 1u);
        EXPECT_EQ (notices.getAlerts()[0].title, "Load Slot");
        EXPECT_TRUE (notices.getAlerts()[0].message.contains (file.getFileName()));
    }

    // A folder named like a slot file is not read at all.
    Notices notices;
    const auto folder = tmp.folder.getChildFile ("folder.tizzoslot");
    ASSERT_TRUE (folder.createDirectory());
    // The folder is refused and the slot left untouched, yet the refusal is still reported once.
    EXPECT_FALSE (loadThroughDialog (p, 5, folder));
    EXPECT_EQ (slotState (p, 5), before);
    EXPECT_EQ (notices.count(), 1u);
}

// The framework's save dialog on Linux returns the name as typed. Whatever the user typed, the file
// written is one Load Slot lists; an existing file the dialog never showed is replaced only when
// the user says so, and otherwise left byte for byte.
TEST (SlotFiles, SavedNamesGetTheExtensionAndAskBeforeReplacingWhatTheDialogDidNotShow)
{
    // Whether the save must ask before replacing a file, and which answer the scripted user gives.
    enum class Ask { notAsked, yes, no };
    struct Case
    {
        const char* what;
        const char* typed;
        const char* existing;   // a file there before the save, or null
        Ask ask;
        const char* written;    // the file holding the slot afterwards, or null
    };

    const Case cases[] = {
        { "plain name", "groove", nullptr, Ask::notAsked, "groove.tizzoslot" },
        { "name with the extension", "groove.tizzoslot", nullptr, Ask::notAsked, "groove.tizzoslot" },
        { "extension in capitals", "groove.TIZZOSLOT", nullptr, Ask::notAsked, "groove.TIZZOSLOT" },
        { "dotted name", "take.2", nullptr, Ask::notAsked, "take.2.tizzoslot" },
        { "existing file chosen in the dialog (it asked itself)", "groove.tizzoslot", "groove.tizzoslot", Ask::notAsked, "groove.tizzoslot" },
        { "extended name exists, user says no", "groove", "groove.tizzoslot", Ask::no, nullptr },
        { "extended name exists, user says yes", "groove", "groove.tizzoslot", Ask::yes, "groove.tizzoslot" },
        { "bare name exists, extended does not", "groove", "groove", Ask::notAsked, "groove.tizzoslot" },
    };

    TestSupport::Processor p;
    shape (p, 2, 4);
    const auto bytes = slotState (p, 2);
    // The old contents hold a zero byte and 0xff and are compared byte for byte, so any rewrite of
    // the file shows.
    const char oldBytes[] = { 'o', 'l', 'd', 0, '\xff', 'x' };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        // Each case gets a fresh folder, so only the files that case creates are listed below.
        TempFolder tmp;
        Notices notices;
        // existing is an empty File when the case has none beforehand, and it is only used when
        // c.existing is set.
        const auto existing = c.existing != nullptr ? tmp.folder.getChildFile (c.existing) : juce::File();
        if (c.existing != nullptr)
        {
            ASSERT_TRUE (existing.replaceWithData (oldBytes, sizeof (oldBytes)));
        }

        auto scripted = std::make_unique<ScriptedFileDialog>();
        auto* dialog = scripted.get();
        SlotFileDialogs dialogs (std::move (scripted));
        ASSERT_TRUE (dialogs.save (bytes));
        // The answer is the name as typed, joined to the folder; the save decides which file that
        // becomes.
        ASSERT_TRUE (dialog->answer (tmp.folder.getChildFile (c.typed)));

        // With no question due, the answer alone ends the save and closes the dialog.
        if (c.ask == Ask::notAsked)
        {
            EXPECT_TRUE (dialog->questions.empty());
            EXPECT_FALSE (dialog->isOpen());
        }
        else
        {
            // The question must name the full path of the file that would be replaced.
            ASSERT_EQ (dialog->questions.size(), 1u);
            EXPECT_TRUE (dialog->questions[0].message.contains (existing.getFullPathName()));
            EXPECT_TRUE (dialog->isOpen()) << "the question counts as an open dialog";
            // While the question is pending, a second save is refused as it is for any open
            // dialog.
            EXPECT_FALSE (dialogs.save (bytes));
            // Answering yes or no closes the dialog.
            ASSERT_TRUE (dialog->answerQuestion (c.ask == Ask::yes));
            EXPECT_FALSE (dialog->isOpen());
        }

        // Lists every file and folder left, sorted case-sensitively, to compare with exactly the
        // files the case allows.
        juce::StringArray names;
        for (const auto& f : tmp.folder.findChildFiles (juce::File::findFilesAndDirectories, false, "*"))
            names.add (f.getFileName());
        names.sort (false);

        juce::StringArray expected;
        if (c.existing != nullptr)
            expected.add (c.existing);
        // When the written file is the existing one, addIfNotAlreadyThere keeps a single entry for
        // it.
        if (c.written != nullptr)
            expected.addIfNotAlreadyThere (c.written);
        expected.sort (false);
        EXPECT_EQ (names, expected) << "nothing else written, no temporary file left";

        if (c.written != nullptr)
        {
            juce::MemoryBlock written;
            ASSERT_TRUE (tmp.folder.getChildFile (c.written).loadFileAsData (written));
            EXPECT_EQ (written, bytes);
            // Exactly one file in the folder matches the slot-file wildcard: the one just written.
            EXPECT_EQ (tmp.folder.findChildFiles (juce::File::findFiles, false, SlotFiles::wildcard).size(), 1)
                << "the Load Slot dialog lists it";
        }

        // The existing file keeps its bytes whenever it is not the file written. For "user says
        // no" nothing is written; for "bare name exists", groove.tizzoslot is written beside the
        // untouched groove.
        if (c.existing != nullptr && (c.written == nullptr || juce::String (c.written) != c.existing))
        {
            juce::MemoryBlock kept;
            ASSERT_TRUE (existing.loadFileAsData (kept));
            EXPECT_EQ (kept, juce::MemoryBlock (oldBytes, sizeof (oldBytes)));
        }

        EXPECT_EQ (notices.count(), 0u);
    }
}

TEST (SlotFiles, CancelledDialogsChangeNothing)
{
    TestSupport::Processor p;
    Notices notices;
    shape (p, 4, 0);
    const auto before = slotState (p, 4);

    auto scripted = std::make_unique<ScriptedFileDialog>();
    auto* dialog = scripted.get();
    SlotFileDialogs dialogs (std::move (scripted));
    bool called = false;
    // The load callback only marks that it ran; cancelling must keep it from running.
    ASSERT_TRUE (dialogs.load ([&] (const void*, size_t) { called = true; return true; }));
    // One dialog at a time.
    EXPECT_FALSE (dialogs.save (SlotFiles::capture (p, 4)));
    // Cancelling closes the load dialog, after which a save may open.
    ASSERT_TRUE (dialog->cancel());
    ASSERT_TRUE (dialogs.save (SlotFiles::capture (p, 4)));
    ASSERT_TRUE (dialog->cancel());

    // Neither cancel reaches the slot or raises a notice.
    EXPECT_FALSE (called);
    EXPECT_EQ (slotState (p, 4), before);
    EXPECT_EQ (notices.count(), 0u);
}

TEST (SlotFiles, AnEmptyPatternSilencesThePlayingSlotAtTheNextBlock)
{
    TestSupport::Processor p;
    // The test needs the instrument sound set loaded, since a voice must sound before the load can
    // silence it.
    TIZZO_REQUIRE_GENERATED_DATA (p.allArchivesLoaded(), "the instrument sound set");

    shape (p, 9, 0);
    SlotPattern empty;
    // A default pattern serializes to 104 bytes, with no event records.
    const auto bytes = empty.toMemoryBlock();
    ASSERT_EQ (bytes.getSize(), 104u);

    // Stereo output at 44.1 kHz in blocks of 512 samples.
    p.setPlayConfigDetails (0, 2, 44100.0, 512);
    p.prepareToPlay (44100.0, 512);
    juce::AudioBuffer<float> block (2, 512);
    juce::MidiBuffer midi;
    midi.addEvent (juce::MidiMessage::noteOn (1, 60 + 9, (juce::uint8) 127), 0);
    // Note 69 is sent on the first block only, because the buffer is cleared after each block.
    // Blocks then run, at most 40, until slot 9's sampler has a voice in use.
    for (int i = 0; i < 40 && p.synth.slotSamplers[9].getNumVoicesInUse() == 0; ++i)
    {
        p.processBlock (block, midi);
        midi.clear();
    }
    ASSERT_GT (p.synth.slotSamplers[9].getNumVoicesInUse(), 0);

    // The empty pattern is applied between blocks. One more block must end the sounding voice and
    // leave the sequencer empty.
    ASSERT_TRUE (SlotFiles::apply (p, 9, bytes.getData(), bytes.getSize()));
    p.processBlock (block, midi);
    EXPECT_EQ (p.synth.slotSamplers[9].getNumVoicesInUse(), 0);
    EXPECT_EQ (p.synth.slotSequencers[9].getNumEvents(), 0);
    p.releaseResources();
}

TEST (SlotFiles, SlotOutsideTheTwelveIsRefused)
{
    TestSupport::Processor p;
    const auto bytes = slotState (p, 0);
    // Slots run from 0 to 11, so 12 and -1 are refused and capturing slot 12 gives no bytes.
    EXPECT_FALSE (SlotFiles::apply (p, 12, bytes.getData(), bytes.getSize()));
    EXPECT_FALSE (SlotFiles::apply (p, -1, bytes.getData(), bytes.getSize()));
    EXPECT_EQ (SlotFiles::capture (p, 12).getSize(), 0u);
}

// Applying a slot file inside a longer whole-state operation tells the host nothing until that
// operation lets go: the host's listeners run its own code, which must never run under the lock.
// Then it hears of each of the eleven values once, as they are.
TEST (SlotFiles, InsideAnOuterHoldTheHostHearsOfTheValuesOnlyAtTheOuterRelease)
{
    TestSupport::Processor p;
    shape (p, 3, 1);
    const auto bytes = slotState (p, 3);
    std::array<float, ZQ_NUM_SLOT_PARAMS> saved {};
    for (int k = 0; k < ZQ_NUM_SLOT_PARAMS; ++k)
        saved[(size_t) k] = param (p, 3, k);
    // The file holds the seed-1 values. Reshaping with seed 5 changes every value, so the apply
    // has a change to announce for each.
    shape (p, 3, 5);

    // Records each parameter change the processor reports, in order, with its processor-wide index
    // and value.
    struct Host final : juce::AudioProcessorListener
    {
        void audioProcessorParameterChanged (juce::AudioProcessor*, int index, float value) override { heard.push_back ({ index, value }); }
        void audioProcessorChanged (juce::AudioProcessor*, const ChangeDetails&) override {}
        std::vector<std::pair<int, float>> heard;
    } host;
    p.addListener (&host);

    {
        // While this hold lives, the apply must announce nothing to the listener.
        auto outer = p.lockWholeState();
        ASSERT_TRUE (SlotFiles::apply (p, 3, bytes.getData(), bytes.getSize()));
        EXPECT_TRUE (host.heard.empty()) << host.heard.size() << " values announced under the outer hold";

        // Nested holds let go: still inside the outer one.
        p.lockWholeState().unlock();
        EXPECT_TRUE (host.heard.empty());
    }

    // On release the host hears one change per slot parameter, in parameter order, each carrying
    // the value from the file.
    ASSERT_EQ (host.heard.size(), (size_t) ZQ_NUM_SLOT_PARAMS);
    for (int k = 0; k < ZQ_NUM_SLOT_PARAMS; ++k)
    {
        EXPECT_EQ (host.heard[(size_t) k].first, zqSlotParamIndex (3, k));
        EXPECT_FLOAT_EQ (host.heard[(size_t) k].second, saved[(size_t) k]);
    }

    // Without an outer hold it is told as soon as the apply is done.
    host.heard.clear();
    ASSERT_TRUE (SlotFiles::apply (p, 3, bytes.getData(), bytes.getSize()));
    EXPECT_EQ (host.heard.size(), (size_t) ZQ_NUM_SLOT_PARAMS);
    p.removeListener (&host);
}

#if JUCE_LINUX || JUCE_MAC || JUCE_BSD
TEST (SlotFiles, FailedSaveKeepsTheOldFileAndIsReported)
{
    TestSupport::Processor p;
    TempFolder tmp;
    Notices notices;
    // Length 16 plus 20 more events per beat pushes the capture past 8192 bytes, twice the size
    // limit set below.
    shape (p, 6, 0, 16);
    for (int beat = 0; beat < 16; ++beat)
        for (int i = 0; i < 20; ++i)
        {
            ZQSequencer::EventData e;
            e.note = 4;
            // Offsets of 0.04·i for i from 0 to 19 stay below 0.8 of the beat.
            ASSERT_TRUE (p.synth.slotSequencers[6].insertEvent (beat, e, 0.04f * (float) i).has_value());
        }
    const auto bytes = slotState (p, 6);
    ASSERT_GT (bytes.getSize(), 8192u);

    // An old file that the failed save must leave intact.
    const auto target = tmp.folder.getChildFile ("keep.tizzoslot");
    const juce::String old ("the old content");
    ASSERT_TRUE (target.replaceWithText (old));

    auto scripted = std::make_unique<ScriptedFileDialog>();
    auto* dialog = scripted.get();
    SlotFileDialogs dialogs (std::move (scripted));
    // The save is requested before the limit starts, so only the write on answer runs under it.
    ASSERT_TRUE (dialogs.save (bytes));

    // The process's file-size limit makes the write fail half-way, for root too.
    TestSupport::ScopedFileSizeLimit limit (4096);
    ASSERT_TRUE (limit.isActive());
    // The answer's own result is not asserted; what counts is the file and the notice afterwards.
    dialog->answer (target);
    // The limit is lifted before checking, so reading the files is not affected by it.
    limit.end();

    EXPECT_EQ (target.loadFileAsString(), old);
    // Only the target remains in the folder, hidden files aside, and no file ending in .tmp.
    EXPECT_EQ (tmp.folder.getNumberOfChildFiles (juce::File::findFilesAndDirectories | juce::File::ignoreHiddenFiles, "*"), 1);
    EXPECT_EQ (tmp.folder.getNumberOfChildFiles (juce::File::findFiles, "*.tmp"), 0);
    ASSERT_EQ (notices.count(), 1u);
    EXPECT_EQ (notices.getAlerts()[0].title, "Save Slot");

    // And the same save without the limit replaces it.
    ASSERT_TRUE (dialogs.save (bytes));
    dialog->answer (target);
    juce::MemoryBlock written;
    ASSERT_TRUE (target.loadFileAsData (written));
    EXPECT_EQ (written, bytes);
}
#endif

TEST (SlotFiles, ADialogNeverOutlivesItsOwner)
{
    // The dialog belongs to the object that opened it: destroying that object (with the window)
    // destroys the dialog and the callback it held, so nothing is ever called back afterwards.
    struct Watched final : tizzo::platform::FileDialog
    {
        // Sets the caller's flag on destruction, showing when its owner let it go.
        explicit Watched (bool& gone) : destroyed (gone) {}
        ~Watched() override { destroyed = true; }
        // Holds the callback without ever calling it, so the dialog reports itself open until it
        // is destroyed.
        bool open (const tizzo::platform::FileDialogRequest&, Callback cb) override { pending = std::move (cb); return true; }
        // Declines any question.
        bool ask (const tizzo::platform::FileDialogQuestion&, AnswerCallback) override { return false; }
        bool isOpen() const override { return static_cast<bool> (pending); }
        Callback pending;
        bool& destroyed;
    };

    bool destroyed = false;
    // calledBack lives outside the scope so it can be read once dialogs is gone. The callback
    // captures owned by value, so after the local owned ends with the scope, watch can expire only
    // if the callback was destroyed too.
    auto calledBack = std::make_shared<bool> (false);
    std::weak_ptr<bool> watch;
    {
        SlotFileDialogs dialogs (std::make_unique<Watched> (destroyed));
        auto owned = std::make_shared<bool> (false);
        watch = owned;
        ASSERT_TRUE (dialogs.load ([owned, calledBack] (const void*, size_t) { *calledBack = true; return true; }));
        EXPECT_FALSE (watch.expired());
    }
    // Leaving the scope destroyed dialogs, and with it the dialog and the callback it held.
    EXPECT_TRUE (destroyed);
    EXPECT_TRUE (watch.expired());   // the callback and everything it held are gone
    EXPECT_FALSE (*calledBack);
}
