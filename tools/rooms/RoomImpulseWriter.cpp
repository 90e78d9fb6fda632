// Writes the four room impulse responses (resources/rooms/*.wav), byte for byte reproducibly.
//
//   RoomImpulseWriter <output folder>          writes the four files
//   RoomImpulseWriter --check <folder>         exits 1 when a file there differs from what we make

#include "RoomImpulseSynth.h"

#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace
{
    bool sameAsFile (const std::string& path, const std::vector<uint8_t>& bytes)
    {
        std::ifstream in (path, std::ios::binary);
        if (! in)
            return false;

        const std::vector<uint8_t> existing ((std::istreambuf_iterator<char> (in)), std::istreambuf_iterator<char>());
        return existing == bytes;
    }
}

int main (int argc, char** argv)
{
    const bool check = argc == 3 && std::strcmp (argv[1], "--check") == 0;

    if (! (argc == 2 || check))
    {
        std::fprintf (stderr, "usage: %s [--check] <folder>\n", argv[0]);
        return 2;
    }

    const std::string folder = argv[argc - 1];

    if (! check)
    {
        std::string error;
        if (! RoomImpulses::writeFiles (folder, error))
        {
            std::fprintf (stderr, "%s\n", error.c_str());
            return 1;
        }

        return 0;
    }

    int failures = 0;

    for (int room = 0; room < RoomImpulses::numRooms; ++room)
    {
        const std::string path = folder + "/" + RoomImpulses::getFormat (room)->fileName;

        if (! sameAsFile (path, RoomImpulses::makeWavFile (room)))
        {
            std::fprintf (stderr, "differs: %s\n", path.c_str());
            ++failures;
        }
    }

    return failures == 0 ? 0 : 1;
}
