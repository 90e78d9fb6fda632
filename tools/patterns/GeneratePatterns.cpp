// Writes the factory slot patterns and the empty pattern from the recipes, or checks that the
// committed files are exactly what the recipes give.
//
//   TizzoPatternGenerator --write <dir>   write <dir>/<stem>.tizzoslot for all 171 patterns
//   TizzoPatternGenerator --check <dir>   exit 1 when any file differs, is missing or is not ours
//   TizzoPatternGenerator --list          print every pattern's settings and hits, for reviewing
#include "PatternLibrary.h"

#include <juce_core/juce_core.h>

#include <cstdio>
#include <map>
#include <stdexcept>
#include <string>

namespace
{
    std::map<std::string, juce::MemoryBlock> allFiles()
    {
        std::map<std::string, juce::MemoryBlock> files;
        for (const auto& p : PatternRecipes::makeFactoryPatterns())
            files[p.fileStem + ".tizzoslot"] = p.pattern.toMemoryBlock();
        files["basic_empty.tizzoslot"] = PatternRecipes::makeEmptyPattern().toMemoryBlock();
        return files;
    }

    int writeAll (const juce::File& dir)
    {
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

        for (const auto& f : dir.findChildFiles (juce::File::findFiles, false, "*.tizzoslot"))
            if (files.count (f.getFileName().toStdString()) == 0)
                f.deleteFile();

        std::printf ("wrote %d slot patterns to %s\n", (int) files.size(), dir.getFullPathName().toRawUTF8());
        return 0;
    }

    int checkAll (const juce::File& dir)
    {
        const auto files = allFiles();
        int problems = 0;

        for (const auto& [name, bytes] : files)
        {
            juce::MemoryBlock onDisk;
            const auto file = dir.getChildFile (name);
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

int main (int argc, char** argv)
{
    try
    {
        const std::string mode = argc > 1 ? argv[1] : "";

        if (mode == "--list" && argc == 2)
            return listAll();

        if ((mode == "--write" || mode == "--check") && argc == 3)
        {
            const juce::File dir (juce::File::getCurrentWorkingDirectory().getChildFile (argv[2]));
            return mode == "--write" ? writeAll (dir) : checkAll (dir);
        }

        std::fprintf (stderr, "usage: %s --write <dir> | --check <dir> | --list\n", argv[0]);
        return 2;
    }
    catch (const std::exception& e)
    {
        std::fprintf (stderr, "pattern recipe error: %s\n", e.what());
        return 1;
    }
}
