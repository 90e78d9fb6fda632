// Writes the nine reverb type presets (resources/reverb/*.drp) from the table
// below, byte for byte reproducibly: 26 little-endian f32 normalised values in
// the order of the reverb's parameter table, then a u32 flag that the reverb
// does not read.
//
//   ReverbPresetWriter <output folder>          writes the nine files
//   ReverbPresetWriter --check <folder>         exits 1 when a file differs
//
// Each file is written to a temporary file beside the target and renamed over it.

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace
{
    constexpr int numTypes = 9;
    constexpr int numValues = 26;

    const char* const fileNames[numTypes] = {
        "standard_small.drp", "standard_medium.drp", "standard_large.drp",
        "bright_small.drp",   "bright_medium.drp",   "bright_large.drp",
        "dark_small.drp",     "dark_medium.drp",     "dark_large.drp",
    };

    // One row per parameter (id 0..25), one column per reverb type 0..8.
    const float values[numValues][numTypes] = {
        /*  0 Pre-Delay            */ { 0.017777761f, 0.022144206f, 0.055477537f, 0.011111111f, 0.022144206f, 0.055555556f, 0.009921978f, 0.022144206f, 0.055477537f },
        /*  1 Pre EQ Bypass On/Off */ { 0, 0, 0, 0, 0, 0, 0, 0, 0 },
        /*  2 Pre EQ Type          */ { 0.75f, 0.5f, 0.75f, 0.75f, 0.75f, 0.75f, 0.75f, 0.75f, 0.75f },
        /*  3 Pre EQ Freq          */ { 0.27936873f, 0.22449386f, 0.60933495f, 0.40627918f, 0.40627918f, 0.40627918f, 0.15863712f, 0.15863712f, 0.15863712f },
        /*  4 Pre EQ Q Factor      */ { 0.06410259f, 0.06410259f, 0.06410259f, 0.06410259f, 0.06410259f, 0.06410259f, 0.0897436f, 0.0897436f, 0.0897436f },
        /*  5 Pre EQ Gain          */ { 0.2948718f, 0.3717946f, 0.15384617f, 0.21794859f, 0.21794859f, 0.21794859f, 0.0897436f, 0.0897436f, 0.0897436f },
        /*  6 Post EQ Bypass On/Off*/ { 0, 0, 0, 0, 0, 0, 0, 0, 0 },
        /*  7 Post EQ Type         */ { 0.75f, 0.5f, 0.75f, 0.25f, 0.25f, 0.25f, 0.75f, 0.75f, 0.75f },
        /*  8 Post EQ Freq         */ { 0.25766528f, 0.069010936f, 0.3598554f, 0.05799844f, 0.05799844f, 0.05799844f, 0.32262027f, 0.32262027f, 0.32262027f },
        /*  9 Post EQ Q Factor     */ { 0.025641039f, 0.025641039f, 0.0897436f, 0.12820514f, 0.12820514f, 0.12820514f, 0.17948718f, 0.17948718f, 0.17948718f },
        /* 10 Post EQ Gain         */ { 0.47435945f, 0.56410253f, 0.18076973f, 0.062820524f, 0.062820524f, 0.062820524f, 0.16410252f, 0.16410252f, 0.16410252f },
        /* 11 Decay                */ { 0.06998411f, 0.07600903f, 0.07600915f, 0.058602665f, 0.058602665f, 0.058602665f, 0.07600903f, 0.07600903f, 0.07600903f },
        /* 12 Damping              */ { 0.50055665f, 0.2902515f, 0.50055665f, 0.82810104f, 0.82810104f, 0.82810104f, 0.30250007f, 0.7678148f, 0.890665f },
        /* 13 Diffusion            */ { 0.07750004f, 0.13499999f, 0.43749982f, 0.1787503f, 0.5162501f, 0.6287503f, 0.7074998f, 0.5387497f, 0.87625027f },
        /* 14 Spread               */ { 0.81f, 0.55000025f, 1.0f, 0.7074998f, 0.7074998f, 1.0f, 0.55000025f, 0.55000025f, 0.9100003f },
        /* 15 Mod Rate             */ { 0.65125006f, 0.65125006f, 0.65125006f, 0.2012501f, 0.2012501f, 0.2012501f, 0.65125006f, 0.65125006f, 0.65125006f },
        /* 16 Mod Depth            */ { 0.9753751f, 0.59287494f, 0.59287494f, 0.11250003f, 0.11250003f, 0.11250003f, 0.59287494f, 0.59287494f, 0.59287494f },
        /* 17 Reverb Type          */ { 1.0f, 0.5f, 0.0f, 1.0f, 0.5f, 0.0f, 1.0f, 0.5f, 0.0f },
        /* 18 ER/LR Mix            */ { 0.7749998f, 0.8199999f, 0.92125f, 0.71874994f, 0.85375f, 0.94375f, 0.7862497f, 0.8424998f, 0.95500004f },
        /* 19 Dry                  */ { 1, 1, 1, 1, 1, 1, 1, 1, 1 },
        /* 20 Wet                  */ { 1, 1, 1, 1, 1, 1, 1, 1, 1 },
        /* 21 Ducker On/Off        */ { 0, 0, 0, 0, 0, 0, 0, 0, 0 },
        /* 22 Ducker Threshold     */ { 0.81757796f, 0.81757796f, 0.81757796f, 0.81757796f, 0.81757796f, 0.81757796f, 0.81757796f, 0.81757796f, 0.81757796f },
        /* 23 Ducker Attack        */ { 0.011434681f, 0.011434681f, 0.011434681f, 0.011434681f, 0.011434681f, 0.011434681f, 0.011434681f, 0.011434681f, 0.011434681f },
        /* 24 Ducker Release       */ { 0.018181741f, 0.018181741f, 0.018181741f, 0.018181741f, 0.018181741f, 0.018181741f, 0.018181741f, 0.018181741f, 0.018181741f },
        /* 25 Bypass On/Off        */ { 0, 0, 0, 0, 0, 0, 0, 0, 0 },
    };

    std::vector<unsigned char> presetBytes (int type)
    {
        std::vector<unsigned char> bytes;
        auto put32 = [&bytes] (uint32_t u)
        {
            for (int b = 0; b < 4; ++b)
                bytes.push_back ((unsigned char) ((u >> (8 * b)) & 0xff));
        };

        for (int i = 0; i < numValues; ++i)
        {
            uint32_t u;
            std::memcpy (&u, &values[i][type], 4);
            put32 (u);
        }

        put32 (0); // trailing flag, not read by the reverb
        return bytes;
    }

    bool writeFile (const std::string& path, const std::vector<unsigned char>& bytes)
    {
        const std::string temp = path + ".tmp";
        {
            std::ofstream out (temp, std::ios::binary | std::ios::trunc);
            out.write (reinterpret_cast<const char*> (bytes.data()), (std::streamsize) bytes.size());
            out.close();

            if (! out)
            {
                std::remove (temp.c_str());
                return false;
            }
        }

        if (std::rename (temp.c_str(), path.c_str()) != 0)
        {
            std::remove (temp.c_str());
            return false;
        }

        return true;
    }

    bool sameAsFile (const std::string& path, const std::vector<unsigned char>& bytes)
    {
        std::ifstream in (path, std::ios::binary);
        if (! in)
            return false;

        const std::vector<unsigned char> existing ((std::istreambuf_iterator<char> (in)), std::istreambuf_iterator<char>());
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
    int failures = 0;

    for (int t = 0; t < numTypes; ++t)
    {
        const std::string path = folder + "/" + fileNames[t];
        const auto bytes = presetBytes (t);

        if (check ? ! sameAsFile (path, bytes) : ! writeFile (path, bytes))
        {
            std::fprintf (stderr, "%s: %s\n", check ? "differs" : "cannot write", path.c_str());
            ++failures;
        }
    }

    return failures == 0 ? 0 : 1;
}
