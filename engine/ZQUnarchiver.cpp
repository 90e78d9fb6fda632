/*
 * Loads an instrument archive into one owned, zero-padded buffer and checks each sample entry
 * before playback may read it. Both loaders end in adopt, which empties the record first, checks
 * the magic and that the name and offset tables fit, and only then takes the bytes and points
 * names and offsets into them. getEntryName, getEntryOffset and findEntry read those tables.
 * makeSample finds a sample entry and its metadata entry by name, and checkEntry then checks the
 * header fields and walks the packed bit stream so that every bit the decoder reads lies inside
 * the file.
 */
#include "ZQUnarchiver.h"

#include "LittleEndian.h"

#include <juce_core/juce_core.h>

#include <algorithm>
#include <cstring>
#include <new>

#if ! JUCE_WINDOWS
 #include <fcntl.h>
 #include <sys/stat.h>
 #include <unistd.h>
 #include <cerrno>
#endif

namespace
{
using LittleEndian::readU32;
using LittleEndian::readU16;

// Room for numBytes (which the caller fills) and the decoder's padding, which reads as zero bits.
std::unique_ptr<uint8_t[]> allocateWithPadding (uint64_t numBytes)
{
    // Both callers pass at most maxArchiveSize. The padding after the caller's bytes is zeroed, so
    // decoder reads past the last real byte see zero bits.
    std::unique_ptr<uint8_t[]> block (new (std::nothrow) uint8_t[(size_t) numBytes + ZQPackedFormat::readPadding]);
    if (block != nullptr)
        std::memset (block.get() + numBytes, 0, ZQPackedFormat::readPadding);
    return block;
}

// Reads a whole regular file of at most maxBytes into a padded buffer. Never opens anything that is
// not a regular file, and never blocks on opening (a pipe that appears at the path is refused).
bool readRegularFile (const juce::File& file, uint64_t maxBytes, std::unique_ptr<uint8_t[]>& bytes, uint64_t& numBytes)
{
    const auto path = file.getFullPathName();
    if (path.isEmpty())
        return false;

#if ! JUCE_WINDOWS
    // O_NONBLOCK makes opening a FIFO return at once instead of waiting for a writer, and the
    // S_ISREG check below then refuses it. O_CLOEXEC keeps the descriptor out of child processes.
    const int fd = ::open (path.toRawUTF8(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0)
        return false;

    // Closes the descriptor on every return, the successful one included.
    struct FdCloser
    {
        int fd;
        ~FdCloser() { ::close (fd); }
    } closer { fd };

    struct stat info {};
    // fstat runs on the open descriptor, not the path, so the type and size that are checked
    // belong to the file that is then read.
    if (::fstat (fd, &info) != 0 || ! S_ISREG (info.st_mode) || info.st_size < 0
        || (uint64_t) info.st_size > maxBytes)
        return false;

    const auto expected = (uint64_t) info.st_size;
    auto block = allocateWithPadding (expected);
    if (block == nullptr)
        return false;

    uint64_t done = 0;
    while (done < expected)
    {
        // Reads at most 16 MiB (1 << 24) per call. EINTR is retried, while an error or an early
        // end of file (the file shrank) refuses the load.
        const auto chunk = (size_t) std::min<uint64_t> (expected - done, 1u << 24);
        const auto got = ::read (fd, block.get() + done, chunk);

        if (got < 0 && errno == EINTR)
            continue;
        if (got <= 0)
            return false;

        done += (uint64_t) got;
    }

    // A file that grew while it was read is not the file that was measured.
    uint8_t extra = 0;
    // Only a result of 0 (end of file) passes; a further byte or an error refuses the load.
    if (::read (fd, &extra, 1) != 0)
        return false;

    bytes = std::move (block);
    numBytes = expected;
    return true;
#else
    if (! file.existsAsFile())
        return false;

    const auto fileSize = file.getSize();
    if (fileSize < 0 || (uint64_t) fileSize > maxBytes)
        return false;

    juce::FileInputStream in (file);
    if (! in.openedOk())
        return false;

    const auto expected = (uint64_t) fileSize;
    auto block = allocateWithPadding (expected);
    if (block == nullptr)
        return false;

    uint64_t done = 0;
    while (done < expected)
    {
        const auto chunk = (int) std::min<uint64_t> (expected - done, 1u << 24);
        const auto got = in.read (block.get() + done, chunk);
        if (got <= 0)
            return false;
        done += (uint64_t) got;
    }

    // isExhausted refuses a stream that still holds bytes beyond the measured size.
    if (! in.isExhausted())
        return false;

    bytes = std::move (block);
    numBytes = expected;
    return true;
#endif
}
} // namespace

//==============================================================================
bool ZQUnarchiver::loadFromMemory (const void* data, size_t numBytes)
{
    // Here a bad argument empties the record, whereas loadFromFile leaves it untouched when the
    // read itself fails.
    if (data == nullptr || (uint64_t) numBytes > maxArchiveSize)
    {
        reset();
        return false;
    }

    auto copy = allocateWithPadding (numBytes);
    if (copy == nullptr)
    {
        reset();
        return false;
    }

    std::memcpy (copy.get(), data, numBytes);
    return adopt (std::move (copy), numBytes);
}

bool ZQUnarchiver::loadFromFile (const juce::File& file)
{
    std::unique_ptr<uint8_t[]> bytes;
    uint64_t numBytes = 0;

    if (! readRegularFile (file, maxArchiveSize, bytes, numBytes))
        return false;

    return adopt (std::move (bytes), numBytes);
}

bool ZQUnarchiver::adopt (std::unique_ptr<uint8_t[]> bytes, uint64_t numBytes)
{
    // Emptying first means every refusal below leaves no half-loaded archive behind.
    reset();

    if (numBytes < archiveHeaderSize || numBytes > maxArchiveSize)
        return false;

    const uint8_t* p = bytes.get();
    if (readU32 (p) != magic)
        return false;

    // n is widened to 64 bits, so n * 68 cannot wrap. For example, n = 3 needs 32 + 3 * 68 = 236
    // bytes before any entry data.
    const uint64_t n = readU32 (p + 4);
    if ((uint64_t) archiveHeaderSize + n * (nameFieldSize + offsetFieldSize) > numBytes)
        return false;

    buffer = std::move (bytes);
    // numBytes is at most 512 MiB here, so it fits 32 bits.
    size = (uint32_t) numBytes;
    entryCount = (uint32_t) n;
    names = buffer.get() + archiveHeaderSize;
    offsets = names + n * nameFieldSize;
    return true;
}

void ZQUnarchiver::reset() noexcept
{
    buffer.reset();
    size = 0;
    entryCount = 0;
    names = nullptr;
    offsets = nullptr;
}

//==============================================================================
std::string_view ZQUnarchiver::getEntryName (uint32_t index) const noexcept
{
    if (buffer == nullptr || index >= entryCount)
        return {};

    const auto* field = reinterpret_cast<const char*> (names + (size_t) index * nameFieldSize);
    // The search is limited to this entry's 64 bytes.
    const auto* end = static_cast<const char*> (std::memchr (field, 0, nameFieldSize));

    // A name must end inside its own field; one that runs on into the next is not a name.
    if (end == nullptr)
        return {};

    return { field, (size_t) (end - field) };
}

uint32_t ZQUnarchiver::getEntryOffset (uint32_t index) const noexcept
{
    if (buffer == nullptr || index >= entryCount)
        return 0;

    return readU32 (offsets + (size_t) index * offsetFieldSize);
}

int64_t ZQUnarchiver::findEntry (std::string_view name) const noexcept
{
    if (buffer == nullptr || name.empty() || name.size() >= nameFieldSize)
        return -1;

    for (uint32_t i = 0; i < entryCount; ++i)
    {
        const auto* field = names + (size_t) i * nameFieldSize;

        // name.size() is below 64, so the index stays in the field. The zero there makes "kick"
        // match the stored "kick\0" but not "kick2\0".
        if (field[name.size()] == 0 && std::memcmp (field, name.data(), name.size()) == 0)
            return i;
    }

    return -1;
}

ZQUnarchiver::SampleCheck ZQUnarchiver::makeSample (std::string_view sampleName, std::string_view metadataName,
                                                    ZQSample& out) const noexcept
{
    const auto sampleIndex = findEntry (sampleName);
    const auto metadataIndex = findEntry (metadataName);

    if (sampleIndex < 0 || metadataIndex < 0)
        return SampleCheck::missingEntry;

    return checkEntry ((uint32_t) sampleIndex, (uint32_t) metadataIndex, out);
}

ZQUnarchiver::SampleCheck ZQUnarchiver::checkEntry (uint32_t sampleIndex, uint32_t metadataIndex, ZQSample& out) const noexcept
{
    using namespace ZQPackedFormat;

    const uint64_t entryOffset = getEntryOffset (sampleIndex);
    const uint64_t metadataOffset = getEntryOffset (metadataIndex);

    // Offsets are stored as u32 but summed in 64 bits, so an offset near 2^32 cannot wrap past the
    // size check.
    if (entryOffset + ZQPackedFormat::headerSize > size || metadataOffset + metadataMinSize > size)
        return SampleCheck::entryOutside;

    const uint8_t* entry = buffer.get() + entryOffset;
    const uint32_t frames = readU32 (entry + frameCountOffset);
    const uint32_t framesPerBlock = readU16 (entry + framesPerBlockOffset);
    const uint32_t channels = entry[channelCountOffset];
    const uint32_t bitDepth = entry[bitDepthOffset];
    const uint32_t onset = readU32 (buffer.get() + metadataOffset + metadataOnsetOffset);

    if (channels < 1 || channels > maxChannels || framesPerBlock < 1 || bitDepth < minBitDepth
        || bitDepth > maxBitDepth)
        return SampleCheck::badFormat;

    // The player keeps read positions in 32-bit integers after rounding them to single precision.
    if (frames < 3 || frames > ZQPackedFormat::maxFrames)
        return SampleCheck::badFrameCount;

    // frames is at least 3 here, so frames - 2 cannot underflow. With 100 frames the onset may be
    // at most 97.
    if ((uint64_t) onset >= (uint64_t) frames - 2)
        return SampleCheck::badOnset;

    // Walk the stream the way the decoder will, a block at a time: every frame of a block has the
    // same size, so only the widths need reading. The decoder starts over after the last frame, so
    // these bits are all it ever reads.
    const uint8_t* stream = entry + ZQPackedFormat::headerSize;
    // Cannot underflow, because the entryOutside check above guarantees entryOffset + headerSize
    // <= size.
    const uint64_t availableBits = ((uint64_t) size - entryOffset - ZQPackedFormat::headerSize) * 8;
    const uint32_t widthLimit = std::min (bitDepth, maxWidth);
    uint64_t bit = 0;
    uint64_t remaining = frames;

    while (remaining > 0)
    {
        // Each block opens with one width field per channel, and all of them must fit before any
        // is read.
        if (bit + (uint64_t) widthBits * channels > availableBits)
            return SampleCheck::badStream;

        uint64_t bitsPerFrame = 0;
        for (uint32_t c = 0; c < channels; ++c)
        {
            const uint32_t w = takeMsbFirst (bitsAt (stream, bit), widthBits);
            bit += widthBits;

            if (w > widthLimit)
                return SampleCheck::badStream;

            // A width w stands for w + 1 bits per channel sample. For example, two channels with
            // widths 7 and 3 give 12 bits per frame, so a 64-frame block adds 768 bits after its
            // two width fields.
            bitsPerFrame += w + 1;
        }

        // The last block may be short: with 100 frames and 64 frames per block, the runs are 64
        // and then 36.
        const uint64_t run = std::min<uint64_t> (remaining, framesPerBlock);
        bit += run * bitsPerFrame;
        remaining -= run;

        // Checking after every block stops the walk at the first block that runs past the file.
        if (bit > availableBits)
            return SampleCheck::badStream;
    }

    // out is written only after every check has passed, so a refused entry leaves the caller's
    // sample as it was.
    out.entry = entry;
    out.frames = (int32_t) frames;
    out.channels = channels;
    out.onset = onset;
    out.framesPerBlock = framesPerBlock;
    out.bitDepth = bitDepth;
    return SampleCheck::ok;
}
