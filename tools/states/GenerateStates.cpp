// Writes the plug-in states we ship, or checks the committed one.
//
//   TizzoStateGenerator --write-default <file>   write the embedded default state (resources/states/default.tizzo)
//   TizzoStateGenerator --check-default <file>   exit 1 when the file is not exactly what the recipes give
//   TizzoStateGenerator --write-presets <dir>    write the factory preset tree into <dir> ("Factory Presets"),
//                                                the "Default" preset holding the embedded default state
//   TizzoStateGenerator --write-busy <file>      write the measuring state (all eight instruments, shuffle)
//   TizzoStateGenerator --list                   print the kits' slots, for reviewing
#include "StateRecipes.h"

#include "EmbeddedResources.h"
#include "PresetFile.h"

#include <juce_core/juce_core.h>

#include <cstdio>
#include <set>
#include <stdexcept>
#include <string>

namespace
{
    juce::File argumentFile (const char* path)
    {
        return juce::File::getCurrentWorkingDirectory().getChildFile (path);
    }

    int writeState (const juce::File& target, const juce::MemoryBlock& bytes, const char* what)
    {
        if (! target.getParentDirectory().createDirectory() || ! target.replaceWithData (bytes.getData(), bytes.getSize()))
        {
            std::fprintf (stderr, "cannot write %s\n", target.getFullPathName().toRawUTF8());
            return 1;
        }

        std::printf ("wrote %s (%d bytes) to %s\n", what, (int) bytes.getSize(), target.getFullPathName().toRawUTF8());
        return 0;
    }

    int checkDefault (const juce::File& file)
    {
        const auto expected = StateRecipes::encode (StateRecipes::makeDefaultState());

        juce::MemoryBlock onDisk;
        if (! file.existsAsFile() || ! file.loadFileAsData (onDisk))
        {
            std::fprintf (stderr, "missing: %s\n", file.getFullPathName().toRawUTF8());
            return 1;
        }

        if (onDisk != expected)
        {
            std::fprintf (stderr, "%s differs from what the recipes give; run TizzoStateGenerator --write-default %s\n",
                          file.getFullPathName().toRawUTF8(), file.getFullPathName().toRawUTF8());
            return 1;
        }

        std::printf ("the default state matches its recipe (%d bytes)\n", (int) expected.getSize());
        return 0;
    }

    // The installed "Default" preset must be the very state the plug-in falls back to, so it is taken
    // from the embedded entry rather than made again.
    juce::MemoryBlock embeddedDefaultState()
    {
        int size = 0;
        const char* data = BinaryData::getNamedResource ("default_tizzo", size);
        if (data == nullptr || size <= 0)
            throw std::runtime_error ("no embedded default_tizzo: write resources/states/default.tizzo and configure again");

        return juce::MemoryBlock (data, (size_t) size);
    }

    int writePresets (const juce::File& root)
    {
        const auto presets = StateRecipes::makeFactoryPresets (embeddedDefaultState());

        if (! root.createDirectory())
        {
            std::fprintf (stderr, "cannot create %s\n", root.getFullPathName().toRawUTF8());
            return 1;
        }

        std::set<juce::String> ourFolders, ourFiles;
        for (const auto& p : presets)
        {
            const auto folder = root.getChildFile (p.folderName);
            const auto target = folder.getChildFile (p.fileName);

            if (! folder.createDirectory()
                || ! PresetFile::writeFile (target, p.state.getData(), p.state.getSize(), PresetFile::defaultHeaderWord))
            {
                std::fprintf (stderr, "cannot write %s\n", target.getFullPathName().toRawUTF8());
                return 1;
            }

            ourFolders.insert (folder.getFullPathName());
            ourFiles.insert (target.getFullPathName());
        }

        // Presets an earlier version of this list wrote would otherwise be installed along with ours.
        for (const auto& folder : root.findChildFiles (juce::File::findDirectories, false))
        {
            for (const auto& f : folder.findChildFiles (juce::File::findFiles, false, "*.tizzopreset"))
                if (ourFiles.count (f.getFullPathName()) == 0)
                    f.deleteFile();

            if (ourFolders.count (folder.getFullPathName()) == 0 && folder.getNumberOfChildFiles (juce::File::findFilesAndDirectories) == 0)
                folder.deleteFile();
        }

        std::printf ("wrote %d factory presets to %s\n", (int) presets.size(), root.getFullPathName().toRawUTF8());
        return 0;
    }
}

int main (int argc, char** argv)
{
    try
    {
        const std::string mode = argc > 1 ? argv[1] : "";

        if (mode == "--list" && argc == 2)
        {
            std::printf ("%s", StateRecipes::describeFactoryPresets().toRawUTF8());
            return 0;
        }

        if (argc == 3)
        {
            if (mode == "--write-default")
                return writeState (argumentFile (argv[2]), StateRecipes::encode (StateRecipes::makeDefaultState()), "the default state");
            if (mode == "--check-default")
                return checkDefault (argumentFile (argv[2]));
            if (mode == "--write-presets")
                return writePresets (argumentFile (argv[2]));
            if (mode == "--write-busy")
                return writeState (argumentFile (argv[2]), StateRecipes::encode (StateRecipes::makeBusyState()), "the busy state");
        }

        std::fprintf (stderr, "usage: %s --write-default <file> | --check-default <file> | --write-presets <dir> | --write-busy <file> | --list\n", argv[0]);
        return 2;
    }
    catch (const std::exception& e)
    {
        std::fprintf (stderr, "state recipe error: %s\n", e.what());
        return 1;
    }
}
