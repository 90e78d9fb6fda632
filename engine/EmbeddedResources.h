// The embedded resource catalogue: every file of resources/ compiled into the program and found by
// its name (the file name with every character other than a letter, digit or underscore turned into
// an underscore, e.g. "standard_small_drp").
#pragma once

#include <cstdint>

namespace BinaryData
{
    // The entry's read-only bytes and size, or null and size 0 when no entry has exactly this name.
    const char* getNamedResource (const char* resourceNameUTF8, int& dataSizeInBytes);
}

namespace EmbeddedResources
{
    // h = 31 * h + b over the name's bytes, each taken as a signed 8-bit value, wrapping at 2^32.
    uint32_t hashName (const char* name) noexcept;

    // Number of entries and the name of entry i (in the catalogue's order), for walking the catalogue.
    int getNumEntries() noexcept;
    const char* getEntryName (int index) noexcept;
}
