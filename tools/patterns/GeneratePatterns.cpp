// Writes the factory slot patterns and the empty pattern from the recipes, or checks that the
// committed files are exactly what the recipes give.
//
//   TizzoPatternGenerator --write <dir>   write <dir>/<stem>.tizzoslot for all 171 patterns
//   TizzoPatternGenerator --check <dir>   exit 1 when any file differs, is missing or is not ours
//   TizzoPatternGenerator --list          print every pattern's settings and hits, for reviewing
//   TizzoPatternGenerator --check-default-slots
//                                         check the twelve slots the default-state writer takes
#include "PatternLibrary.h"
#include "ZQSequencer.h"

#include <juce_core/juce_core.h>

#include <cstdio>
#include <map>
#include <stdexcept>
#include <string>

namespace
{
    // Builds the complete expected output in memory, keyed by file name: one entry per factory
    // pattern plus the empty pattern. Writing and checking both use this map, so they compare
    // against the same bytes. A recipe error thrown while building propagates to main.
    std::map<std::string, juce::MemoryBlock> allFiles()
    {
        std::map<std::string, juce::MemoryBlock> files;
        for (const auto& p : PatternRecipes::makeFactoryPatterns())
            files[p.fileStem + ".tizzoslot"] = p.pattern.toMemoryBlock();
        files["basic_empty.tizzoslot"] = PatternRecipes::makeEmptyPattern().toMemoryBlock();
        return files;
    }

    // Returns 0 on success. It returns 1 at the first directory or file that cannot be written,
    // and files written before that stay on disk.
    int writeAll (const juce::File& dir)
    {
        // A directory that already exists is fine; only a failure to create it stops the run.
        if (! dir.createDirectory())
        {
            std::fprintf (stderr, "cannot create %s\n", dir.getFullPathName().toRawUTF8());
            return 1;
        }

        const auto files = allFiles();
        for (const auto& [name, bytes] : files)
        {
            const auto target = dir.getChildFile (name);
            // replaceWithData writes a temporary file beside the target and renames it over it.
            if (! target.replaceWithData (bytes.getData(), bytes.getSize()))
            {
                std::fprintf (stderr, "cannot write %s\n", target.getFullPathName().toRawUTF8());
                return 1;
            }
        }

        // Removes any .tizzoslot file in this directory (not in subdirectories) that no recipe
        // produces, so a following --check finds no stray files. Other file types are left alone.
        for (const auto& f : dir.findChildFiles (juce::File::findFiles, false, "*.tizzoslot"))
            if (files.count (f.getFileName().toStdString()) == 0)
                f.deleteFile();

        std::printf ("wrote %d slot patterns to %s\n", (int) files.size(), dir.getFullPathName().toRawUTF8());
        return 0;
    }

    // Unlike writeAll, this does not stop at the first problem. Every missing, differing or
    // unexpected file is reported and counted, and the exit status is 1 if any was found.
    int checkAll (const juce::File& dir)
    {
        const auto files = allFiles();
        int problems = 0;

        for (const auto& [name, bytes] : files)
        {
            juce::MemoryBlock onDisk;
            const auto file = dir.getChildFile (name);
            // A file that exists but cannot be read is reported as missing as well.
            if (! file.existsAsFile() || ! file.loadFileAsData (onDisk))
            {
                std::fprintf (stderr, "missing: %s\n", name.c_str());
                ++problems;
            }
            else if (onDisk != bytes)
            {
                std::fprintf (stderr, "differs from its recipe: %s\n", name.c_str());
                ++problems;
            }
        }

        // This checks the reverse direction: files on disk that no entry in the map accounts for.
        for (const auto& f : dir.findChildFiles (juce::File::findFiles, false, "*.tizzoslot"))
        {
            if (files.count (f.getFileName().toStdString()) == 0)
            {
                std::fprintf (stderr, "no recipe makes: %s\n", f.getFileName().toRawUTF8());
                ++problems;
            }
        }

        if (problems > 0)
        {
            std::fprintf (stderr, "%d slot pattern file(s) out of date; run TizzoPatternGenerator --write %s\n",
                          problems, dir.getFullPathName().toRawUTF8());
            return 1;
        }

        std::printf ("all %d slot patterns match their recipes\n", (int) files.size());
        return 0;
    }

    // Rebuilds the factory patterns and the default-state slots independently and cross-checks
    // them. Each slot's stored state bytes and parameters must match its pattern, and the
    // sequencer must accept the state. Each slot must also hold the factory pattern its category
    // and index name, except slots 7 and 8, which must differ from it.
    int checkDefaultSlots()
    {
        const auto factory = PatternRecipes::makeFactoryPatterns();
        const auto slots = PatternRecipes::makeDefaultStateSlots();
        int problems = 0;

        // Records every failure instead of returning at the first.
        auto problem = [&problems] (int slot, const char* what)
        {
            std::fprintf (stderr, "default slot %d: %s\n", slot, what);
            ++problems;
        };

        for (int s = 0; s < 12; ++s)
        {
            const auto& slot = slots[(size_t) s];

            // Serialising the slot's pattern again must reproduce the stored bytes exactly.
            juce::MemoryBlock expected;
            slot.pattern.appendSequencerState (expected);
            if (expected != slot.sequencerState)
                problem (s, "state bytes are not the pattern's");
            if (! ZQSequencer::validateState (slot.sequencerState.getData(), slot.sequencerState.getSize()))
                problem (s, "the sequencer refuses the state");
            if (slot.parameters != slot.pattern.parameters)
                problem (s, "parameters are not the pattern's");

            // If several factory entries share a category and index, the last match wins.
            const PatternRecipes::NamedPattern* recorded = nullptr;
            for (const auto& f : factory)
                if (f.category == slot.category && f.index == slot.index)
                    recorded = &f;
            if (recorded == nullptr)
            {
                problem (s, "records no factory pattern");
                // Without a factory entry, the comparisons below have nothing to compare against.
                continue;
            }

            // Slots 7 and 8 come from their own recipes in the library, so for them the rule is
            // inverted.
            const bool own = s == 7 || s == 8;
            if (! own && ! (recorded->pattern == slot.pattern))
                problem (s, "does not hold the factory pattern it records");
            if (own && recorded->pattern == slot.pattern)
                problem (s, "should hold a pattern of its own");
        }

        // Beyond differing from their factory entries, slots 7 and 8 must have exactly these
        // shapes. The instrument numbers follow the Instrument enum: 1 is Shaker and 6 is
        // Calabash.
        const auto& s7 = slots[7].pattern;
        const auto& s8 = slots[8].pattern;
        if (s7.instrument != 1 || s7.length != 4 || s7.events.size() != 17)
            problem (7, "must hold 17 shaker hits over 4 beats");
        if (s8.instrument != 6 || s8.length != 8 || s8.events.size() != 32)
            problem (8, "must hold 32 calabash hits over 8 beats");

        if (problems == 0)
            std::printf ("the twelve default slots are as the default state records them\n");
        return problems == 0 ? 0 : 1;
    }

    // Prints each pattern's category, index and stem, then its settings, then one line per event.
    // Positions print as beat plus fraction, so beat 3 at time 0.875 prints 3.8750. Parameter 10
    // is shuffle, 9 is humanize and 3 is reverb, matching the builder's setters.
    int listAll()
    {
        static const char* const instruments[] = { "Egg", "Shaker", "Caxixi", "Tambourine", "Single Shot", "Ghungroos", "Calabash", "Seeds" };

        for (const auto& p : PatternRecipes::makeFactoryPatterns())
        {
            const auto& s = p.pattern;
            std::printf ("(%d, %2d) %s: %s, %d beats, snap %d%s, shuffle %.2f (mode %d), humanize %.2f, reverb %.2f, %d hits\n",
                         p.category, p.index, p.fileStem.c_str(), instruments[s.instrument], s.length, s.snapIndex,
                         s.snapOn ? "" : " (off)", s.parameters[10], s.shuffleMode, s.parameters[9], s.parameters[3],
                         (int) s.events.size());

            for (const auto& e : s.events)
                std::printf ("    %7.4f  v%3.0f  g%.3f  p%.3f  d%.2f\n", e.beat + e.time, e.velocity, e.gain, e.pitch, e.duration);
        }
        return 0;
    }
}

// Each mode needs exactly its own argument count; anything else prints usage and returns 2.
int main (int argc, char** argv)
{
    try
    {
        const std::string mode = argc > 1 ? argv[1] : "";

        if (mode == "--list" && argc == 2)
            return listAll();

        if (mode == "--check-default-slots" && argc == 2)
            return checkDefaultSlots();

        if ((mode == "--write" || mode == "--check") && argc == 3)
        {
            // A relative directory is resolved against the current working directory.
            const juce::File dir (juce::File::getCurrentWorkingDirectory().getChildFile (argv[2]));
            return mode == "--write" ? writeAll (dir) : checkAll (dir);
        }

        std::fprintf (stderr, "usage: %s --write <dir> | --check <dir> | --check-default-slots | --list\n", argv[0]);
        return 2;
    }
    catch (const std::exception& e)
    {
        // Recipe failures throw std::runtime_error naming the pattern and end the run with status
        // 1. Because the patterns are built before the first file is written or compared, no file
        // is touched in that case.
        std::fprintf (stderr, "pattern recipe error: %s\n", e.what());
        return 1;
    }
}
