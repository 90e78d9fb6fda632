/*
 * Reads and writes the preset file format, which is a 16-byte header followed by the raw state.
 * The header holds two 4-byte magic tags, a writer word and a little-endian total length.
 * claimsHeader checks only the first tag. isAcceptable applies the full rule to a file's leading
 * bytes and total size, and both the MemoryBlock overload and checkAndStripHeader are built on it.
 * makeFileData builds header plus state, and writeFile passes that buffer to the platform's atomic
 * write.
 */
#include "PresetFile.h"

#include "LittleEndian.h"
#include "Platform.h"

#include <cstring>
#include <limits>

namespace PresetFile
{
namespace
{
    constexpr char magic1[4] = { 'r', 'o', 'v', 'Q' };
    constexpr char magic2[4] = { 'm', 'w', 'e', 'R' };

    uint32_t readU32LE (const unsigned char* p) noexcept { return LittleEndian::readU32 (p); }
    void writeU32LE (unsigned char* p, uint32_t v) noexcept { LittleEndian::writeU32 (p, v); }
}

bool claimsHeader (const void* data, size_t size) noexcept
{
    return data != nullptr && size >= 4 && std::memcmp (data, magic1, 4) == 0;
}

bool isAcceptable (const void* head, size_t headSize, juce::int64 totalSize, int expectedRawSize) noexcept
{
    if (totalSize < 4 || head == nullptr)
        return false;

    // A head buffer longer than the file counts only up to the file's size.
    const auto available = (size_t) juce::jmin ((juce::int64) headSize, totalSize);

    if (available < 4)
        return false;

    if (claimsHeader (head, available))
    {
        // The +1 refuses a header-only file, so an accepted headered file always carries at least
        // one state byte. The head must also reach the length field at offset 12.
        if (totalSize < (juce::int64) headerSize + 1 || available < headerSize)
            return false;

        const auto* bytes = static_cast<const unsigned char*> (head);
        // For example, a 116-byte file is accepted only when the word at offset 12 reads 116.
        return std::memcmp (bytes + 4, magic2, 4) == 0 && (juce::int64) readU32LE (bytes + 12) == totalSize;
    }

    return expectedRawSize == anyRawSize || (juce::int64) expectedRawSize == totalSize;
}

bool isAcceptable (const juce::MemoryBlock& bytes, int expectedRawSize) noexcept
{
    return isAcceptable (bytes.getData(), bytes.getSize(), (juce::int64) bytes.getSize(), expectedRawSize);
}

bool checkAndStripHeader (juce::MemoryBlock& bytes, int expectedRawSize)
{
    if (! isAcceptable (bytes, expectedRawSize))
        return false;

    if (claimsHeader (bytes.getData(), bytes.getSize()))
        bytes.removeSection (0, headerSize);

    return true;
}

bool makeFileData (const void* state, size_t stateSize, uint32_t headerWord, juce::MemoryBlock& out)
{
    out.reset();

    // The total must fit the 32-bit length field: any stateSize above 0xFFFFFFFF - 16 is refused.
    // A null state is allowed only with size zero.
    if (stateSize > (size_t) std::numeric_limits<uint32_t>::max() - headerSize || (state == nullptr && stateSize > 0))
        return false;

    // Left uninitialised because every byte is written below.
    juce::MemoryBlock data (headerSize + stateSize, false);
    auto* bytes = static_cast<unsigned char*> (data.getData());
    std::memcpy (bytes, magic1, 4);
    std::memcpy (bytes + 4, magic2, 4);
    writeU32LE (bytes + 8, headerWord);
    writeU32LE (bytes + 12, (uint32_t) (headerSize + stateSize));

    if (stateSize > 0)
        std::memcpy (bytes + headerSize, state, stateSize);

    // out is replaced only here, so a refused call leaves it empty from the reset above.
    out.swapWith (data);
    return true;
}

bool writeFile (const juce::File& target, const void* state, size_t stateSize, uint32_t headerWord)
{
    juce::MemoryBlock data;
    return makeFileData (state, stateSize, headerWord, data)
           && tizzo::platform::writeFileAtomically (target, data.getData(), data.getSize());
}

} // namespace PresetFile
