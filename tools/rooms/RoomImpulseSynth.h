// Synthesis of the four room impulse responses the plug-in convolves its dry signal with
// (resources/rooms/*.wav). Plain C++ with no framework, so the tool and the tests share one core.
//
// Every step is deterministic: fixed seeds, and only +, -, *, /, sqrt, floor and ldexp in the
// sample path (exp is our own polynomial), so the files come out byte for byte the same on any
// IEEE-754 machine as long as the compiler does not fuse multiply-adds (-ffp-contract=off).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace RoomImpulses
{
    constexpr int sampleRate = 44100;
    constexpr int numChannels = 2;
    constexpr int numRooms = 4;

    // What the engine expects of each file; the index is the room number the engine selects.
    struct FileFormat
    {
        const char* fileName;   // under resources/rooms/
        const char* entryName;  // name of the embedded entry
        const char* title;      // the room's title in the room list
        int bitsPerSample;      // 16 or 24, integer PCM
        int numFrames;
    };

    // Null for a room outside 0..numRooms-1.
    const FileFormat* getFormat (int room) noexcept;

    // The response before quantisation: one vector per channel, getFormat(room)->numFrames long,
    // scaled so that the largest magnitude is just under full scale. Empty for an unknown room.
    std::vector<std::vector<double>> synthesise (int room);

    // The whole WAV file (RIFF/WAVE, a 16-byte 'fmt ' chunk of integer PCM, then 'data').
    // Empty for an unknown room.
    std::vector<uint8_t> makeWavFile (int room);

    // Writes the four files into an existing folder, each through a temporary file renamed over
    // the target. On failure returns false with a message in error.
    bool writeFiles (const std::string& folder, std::string& error);

    // Our exp(x), for |x| up to a few hundred: accurate to a few ulp and identical everywhere.
    double deterministicExp (double x) noexcept;
}
