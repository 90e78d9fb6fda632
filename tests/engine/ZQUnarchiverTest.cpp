// Instrument archives: the packed-sample codec, the archive reader's checks, the registration of the
// installed instruments' velocity layers and variations, and loading the eight archives from disk.
#include "InstrumentArchiveFixtures.h"
#include "support/GeneratedData.h"

#include "InstrumentRegistry.h"
#include "ZQArchiveWriter.h"
#include "ZQParameters.h"
#include "ZQSampler.h"
#include "ZQSamplerVoice.h"
#include "ZQUnarchiver.h"

#include <gtest/gtest.h>
#include <juce_core/juce_core.h>

#include <algorithm>
#include <array>
#include <cstdlib>
#include <map>

#if ! JUCE_WINDOWS
 #include <sys/stat.h>
 #include <unistd.h>
#endif

using namespace archive_fixtures;
using Check = ZQUnarchiver::SampleCheck;

namespace
{
// A fresh folder that is removed with everything in it.
struct TempFolder
{
    // TempFolder borrows only the unused path that juce::TemporaryFile picks and turns it into a
    // directory. temp must be declared before root, because members are built in declaration order
    // and root reads temp.getFile().
    juce::TemporaryFile temp;
    juce::File root = temp.getFile();

    // The destructor deletes the whole tree, so every file a test writes is removed even when an
    // ASSERT returns early.
    TempFolder() { root.createDirectory(); }
    ~TempFolder() { root.deleteRecursively(); }
};

// Loads an archive holding one entry pair "s.qpk"/"s.qpm" and returns the sample check.
Check checkSingleSample (const std::vector<uint8_t>& entry, const std::vector<uint8_t>& metadata)
{
    // The metadata is added before the sample entry so that the sample entry is the last one in
    // the file. The cut-stream cases in SkipsEveryEntryThatPlaybackCouldNotReadSafely rely on
    // this: shortening the entry shortens the archive itself.
    ZQArchiveWriter::ArchiveBuilder builder;
    builder.add ("s.qpm", metadata);
    builder.add ("s.qpk", entry);
    ZQUnarchiver archive;
    // An archive that fails to load is reported as missingEntry, the same result makeSample gives
    // on an unloaded archive (see RefusesMalformedArchivesWholeAndLeavesTheRecordEmpty).
    if (! loadBytes (archive, builder.build()))
        return Check::missingEntry;
    ZQSample sample;
    return archive.makeSample ("s.qpk", "s.qpm", sample);
}

// A sample made from a packed entry, held in a loaded archive so that the bytes are padded as in use.
struct LoadedSample
{
    // archive is declared before sample. The sample's entry pointer points into the archive's
    // bytes (checked in the registration test), so the archive must stay alive while the sample is
    // decoded.
    ZQUnarchiver archive;
    ZQSample sample;

    LoadedSample (const std::vector<uint8_t>& entry, uint32_t onset = 0)
    {
        ZQArchiveWriter::ArchiveBuilder builder;
        builder.add ("s.qpk", entry);
        // The metadata's second field is copied from the entry's bytes 8..11, the frame-count
        // field (see the byte table in SkipsEveryEntryThatPlaybackCouldNotReadSafely). This keeps
        // the two entries consistent for any frame count.
        builder.add ("s.qpm", ZQArchiveWriter::makeMetadataEntry (onset, getU32 (entry, 8)));
        loadBytes (archive, builder.build());
        // EXPECT rather than ASSERT because a constructor cannot return from the test. A failure
        // is recorded and the test goes on with an unfilled sample.
        EXPECT_EQ (archive.makeSample ("s.qpk", "s.qpm", sample), Check::ok);
    }
};
} // namespace

//==============================================================================
// Codec

TEST (PackedSampleCodec, EncodedFramesDecodeBitExactlyForEveryWidthBlockSizeAndLayout)
{
    // Six layouts: block sizes 1, 4 and 64, each mono and stereo.
    for (int blockSize : { 1, 4, 64 })
        for (int channels : { 1, 2 })
        {
            // 16 blocks and a partial one: every width 0..15 is used, one per block and channel,
            // and the frame count is not a multiple of the block size.
            const uint32_t frames = (uint32_t) (16 * blockSize + (blockSize > 1 ? blockSize / 2 + 1 : 1));
            // Every layout gets 17 blocks. For example, block 4 gives 64 + 2 + 1 = 67 frames and
            // (67 + 3) / 4 = 17 blocks; block 1 gives 17 frames; block 64 gives 1024 + 33 = 1057
            // frames and 17 blocks.
            const uint32_t numBlocks = (frames + (uint32_t) blockSize - 1) / (uint32_t) blockSize;
            // Seeding from the layout gives each run different but reproducible values.
            Rng rng ((uint64_t) (blockSize * 10 + channels));
            std::vector<uint8_t> widths;
            std::vector<int32_t> values ((size_t) frames * (size_t) channels);

            // Widths are stored block-major, then by channel. Channel 1 is offset by 7, so the two
            // channels differ in each block. For example, block 10 gives width 10 for channel 0
            // and (10 + 7) % 16 = 1 for channel 1.
            for (uint32_t b = 0; b < numBlocks; ++b)
                for (int c = 0; c < channels; ++c)
                    widths.push_back ((uint8_t) ((b + (uint32_t) c * 7) % 16));

            for (uint32_t f = 0; f < frames; ++f)
                for (int c = 0; c < channels; ++c)
                {
                    // Frame f's width sits at block f / blockSize, times the channel count, plus
                    // c. This is the same layout as the push_back above.
                    const uint32_t w = widths[(f / (uint32_t) blockSize) * (uint32_t) channels + (uint32_t) c];
                    // The first frame of each block reaches the width's top magnitude.
                    const uint32_t m = w == 0 ? 0 : (f % (uint32_t) blockSize == 0 ? (1u << w) - 1 : rng.below (1u << w));
                    // The sign is drawn separately. The format stores a sign bit beside the
                    // magnitude, as the silent block in
                    // WidthsStandBeforeEveryBlockAndFullScaleFollowsTheBitDepth shows. For m = 0
                    // both branches give 0.
                    values[(size_t) f * (size_t) channels + (size_t) c] = rng.below (2) != 0 ? -(int32_t) m : (int32_t) m;
                }

            // The widths are handed to the writer rather than chosen by it, at bit depth 16. An
            // empty result means the writer refused.
            const auto entry = ZQArchiveWriter::encodePackedSampleWithWidths (values.data(), frames, channels, blockSize, 16, widths);
            ASSERT_FALSE (entry.empty());

            SCOPED_TRACE ("block " + std::to_string (blockSize) + ", channels " + std::to_string (channels));

            // The writer's bits read back the same through a plain bit-by-bit reading...
            const auto reference = referenceDecode (entry);
            // Sizes are compared first, so the loop below cannot index past the reference output.
            ASSERT_EQ (reference.size(), values.size());
            for (size_t i = 0; i < values.size(); ++i)
                ASSERT_EQ (reference[i], values[i]) << "value " << i;

            // ...and through the player's decoder, which wraps to frame 0 after the last frame.
            LoadedSample loaded (entry);
            ZQSampleDecoder decoder;
            decoder.reset (loaded.sample);
            // The loop runs three frames past the end to exercise the wrap. With 17 frames, f = 17
            // is compared against frame 0, f = 18 against frame 1, and so on.
            for (uint32_t f = 0; f < frames + 3; ++f)
            {
                decoder.decodeFrame();
                const uint32_t source = f % frames;
                for (int c = 0; c < channels; ++c)
                    ASSERT_TRUE (sameBits (decoder.ringValue (0, c), toValue (values[source * (uint32_t) channels + (uint32_t) c], 16)))
                        << "frame " << f << " channel " << c;
            }
        }
}

TEST (PackedSampleCodec, DecodingFramesInBatchesEqualsDecodingThemOneByOne)
{
    // Random widths from 0 to 31 (so that stereo frames also come wider than one 64-bit read),
    // block sizes that do and do not divide the frame count, runs past the end of the stream,
    // decoders started at the first frame and inside the sample.
    Rng rng (2024);

    for (int trial = 0; trial < 60; ++trial)
    {
        const int channels = 1 + trial % 2;
        // The block size changes every second trial, so each size is met both mono and stereo.
        // Trials 0 and 1 use 1, trials 2 and 3 use 3, and trial 12 wraps back to 1.
        const int blockSize = std::array<int, 6> { 1, 3, 4, 7, 16, 64 }[(size_t) (trial / 2) % 6];
        // Between 40 and 439 frames, so some block sizes divide the count and some do not.
        const uint32_t frames = 40 + rng.below (400);
        const uint32_t numBlocks = (frames + (uint32_t) blockSize - 1) / (uint32_t) blockSize;

        std::vector<uint8_t> widths;
        for (uint32_t b = 0; b < numBlocks * (uint32_t) channels; ++b)
            widths.push_back ((uint8_t) (rng.below (4) == 0 ? rng.below (32) : rng.below (17)));

        std::vector<int32_t> values ((size_t) frames * (size_t) channels);
        for (uint32_t f = 0; f < frames; ++f)
            for (int c = 0; c < channels; ++c)
            {
                const uint32_t w = widths[(f / (uint32_t) blockSize) * (uint32_t) channels + (uint32_t) c];
                // The mask keeps the low w bits, so the magnitude fits its width. It is shifted in
                // 64 bits so that w = 31 builds its mask without overflow.
                const uint32_t m = w == 0 ? 0 : (uint32_t) (((uint64_t) rng.next() << 8 ^ rng.next()) & ((1ull << w) - 1));
                values[(size_t) f * (size_t) channels + (size_t) c] = rng.below (2) != 0 ? -(int32_t) m : (int32_t) m;
            }

        // Bit depth 32 leaves room for magnitudes of up to 31 bits beside the sign.
        const auto entry = ZQArchiveWriter::encodePackedSampleWithWidths (values.data(), frames, channels, blockSize, 32, widths);
        ASSERT_FALSE (entry.empty());
        LoadedSample loaded (entry);

        SCOPED_TRACE ("trial " + std::to_string (trial));

        ZQSampleDecoder single, batched;
        single.reset (loaded.sample);
        batched.reset (loaded.sample);

        // Every third trial starts both decoders at the same random frame inside the sample.
        // decodedFrames is set to the skip on both, so the later comparison of decodedFrames
        // starts equal.
        if (trial % 3 == 2)
        {
            const uint32_t skip = rng.below (frames);
            single.skipFrames (skip);
            batched.skipFrames (skip);
            single.decodedFrames = batched.decodedFrames = skip;
        }

        // Both buffers hold 200 frames, the largest batch. A mono decode writes only the first.
        std::vector<float> out[2];
        for (auto& o : out)
            o.resize (200);
        float* targets[2] = { out[0].data(), out[1].data() };

        // Past the end of the stream twice over, in batches of 1 to 200 frames.
        int64_t decoded = 0;
        // Decoding runs until three sample lengths have passed from the start frame, so the stream
        // wraps at least twice.
        while (decoded < 3 * (int64_t) frames)
        {
            // One batch in three is 1..200 frames long, the others 1..9. This mixes long runs with
            // frequent boundaries.
            const int count = 1 + (int) rng.below (rng.below (3) == 0 ? 200 : 9);
            batched.decodeFrames (count, targets);

            // The single decoder steps the same number of frames one at a time. Batch output t
            // must equal its newest ring value after step t.
            for (int t = 0; t < count; ++t)
            {
                single.decodeFrame();
                for (int c = 0; c < channels; ++c)
                    ASSERT_TRUE (sameBits (out[c][(size_t) t], single.ringValue (0, c)))
                        << "frame " << decoded + t << " channel " << c;
            }

            decoded += count;
            // After each batch the whole decoder state must match, not just the output: bit
            // position, block counters, decoded count, ring index and the last four ring values. A
            // later decodeFrame, in either mode, depends on this state.
            ASSERT_EQ (batched.bitPosition, single.bitPosition);
            ASSERT_EQ (batched.blockCounter, single.blockCounter);
            ASSERT_EQ (batched.framesLeftInBlock, single.framesLeftInBlock);
            ASSERT_EQ (batched.decodedFrames, single.decodedFrames);
            ASSERT_EQ (batched.ringIndex, single.ringIndex);
            for (int age = 0; age < 4; ++age)
                for (int c = 0; c < channels; ++c)
                    ASSERT_TRUE (sameBits (batched.ringValue (age, c), single.ringValue (age, c))) << age;
        }
    }
}

TEST (PackedSampleCodec, WidthsStandBeforeEveryBlockAndFullScaleFollowsTheBitDepth)
{
    // 10 frames with B = 4: widths before frames 0, 4 and 8 only.
    std::vector<int32_t> values { 1, -1, 1, -1, 0, 0, 0, 0, 3, -3 };
    // Here the writer picks each block's width itself. Widths are read back as 5-bit fields from
    // the 16 bytes after the entry header.
    const auto entry = ZQArchiveWriter::encodePackedSample (values.data(), 10, 1, 4, 16);
    ReferenceReader reader { entry.data() + 16 };
    // Block 0's largest magnitude is 1, so its width is 1 and each frame takes 2 bits: sign plus
    // one magnitude bit.
    EXPECT_EQ (reader.field (5), 1u); // block 0: width 1
    for (int f = 0; f < 4; ++f)
        reader.field (2);
    EXPECT_EQ (reader.field (5), 0u); // block 1: silent, one sign bit per frame
    for (int f = 0; f < 4; ++f)
        EXPECT_EQ (reader.field (1), 0u);
    // Block 2 holds 3 and -3, so width 2. It has only two frames, because 10 is not a multiple of
    // 4.
    EXPECT_EQ (reader.field (5), 2u); // block 2
    // The total is 5 + 8 for block 0, 5 + 4 for block 1 and 5 for block 2's width: 27 bits. Block
    // 2's frames are not read.
    EXPECT_EQ (reader.position, 5u + 4 * 2 + 5 + 4 + 5);

    // Full scale is 2^(D-1) - 1: a magnitude of 127 at D = 8 is exactly 1.
    std::vector<int32_t> loud { 127, -127, 64, 0 };
    // Block size 64 covers all four frames in one block, at bit depth 8.
    LoadedSample loaded (ZQArchiveWriter::encodePackedSample (loud.data(), 4, 1, 64, 8));
    ZQSampleDecoder decoder;
    decoder.reset (loaded.sample);
    decoder.decodeFrame();
    // At depth 8, full scale is 2^7 - 1 = 127, so 127 maps to exactly 1.0.
    EXPECT_EQ (decoder.ringValue (0, 0), 1.0f);
    decoder.decodeFrame();
    EXPECT_EQ (decoder.ringValue (0, 0), -1.0f);
    // Age 1 is the frame decoded one step earlier, so the previous +1.0 is still in the ring.
    EXPECT_EQ (decoder.ringValue (1, 0), 1.0f);
}

TEST (PackedSampleCodec, SkippingKFramesEqualsDecodingThem)
{
    for (int blockSize : { 1, 4, 64 })
        for (int channels : { 1, 2 })
        {
            const uint32_t frames = 300;
            // An amplitude of 30000 fits the 16-bit depth that makeEntry is compared against
            // below.
            const auto values = makeWave (frames, channels, 30000, (uint64_t) blockSize);
            const auto entry = makeEntry (values, channels, blockSize);
            LoadedSample loaded (entry);

            ZQSampleDecoder walked;
            walked.reset (loaded.sample);

            // For each k, a fresh decoder skips k frames while walked has decoded exactly k
            // frames. Their positions must agree before either decodes frame k.
            for (uint32_t k = 0; k < frames; ++k)
            {
                ZQSampleDecoder skipped;
                skipped.reset (loaded.sample);
                skipped.skipFrames (k);

                ASSERT_EQ (skipped.bitPosition, walked.bitPosition) << "k " << k << " block " << blockSize;
                ASSERT_EQ (skipped.blockCounter, walked.blockCounter);

                // The frame after the skip decodes to frame k.
                skipped.decodeFrame();
                for (int c = 0; c < channels; ++c)
                    ASSERT_TRUE (sameBits (skipped.ringValue (0, c), toValue (values[k * (uint32_t) channels + (uint32_t) c], 16)));

                walked.decodeFrame();
            }

            // A skip of the whole sample stops at the end of its bits, without wrapping.
            ZQSampleDecoder whole;
            whole.reset (loaded.sample);
            // Skipping every frame leaves blockCounter at the frame count, as the next check
            // requires.
            whole.skipFrames (frames);
            EXPECT_EQ (whole.blockCounter, (int32_t) frames);
            // The bits used, rounded up to bytes, equal the entry size less its 16-byte header.
            // The skip consumes the whole stream and stops there.
            EXPECT_EQ ((whole.bitPosition + 7) / 8, entry.size() - 16);
        }
}

TEST (PackedSampleCodec, WriterRefusesWhatTheFormatCannotHold)
{
    // 70000 needs 17 magnitude bits: more than a 16-bit depth allows.
    std::vector<int32_t> v { 70000, 0, 0 };
    // 70000 lies between 2^16 and 2^17, so it needs 17 magnitude bits. Depth 17 accepts it, depth
    // 16 does not.
    EXPECT_TRUE (ZQArchiveWriter::encodePackedSample (v.data(), 3, 1, 4, 16).empty());
    EXPECT_FALSE (ZQArchiveWriter::encodePackedSample (v.data(), 3, 1, 4, 17).empty());
    EXPECT_TRUE (ZQArchiveWriter::encodePackedSample (v.data(), 3, 3, 4, 17).empty());   // 3 channels
    EXPECT_TRUE (ZQArchiveWriter::encodePackedSample (v.data(), 3, 1, 0, 17).empty());   // no block size
    // Depth 1 gives a full scale of 2^0 - 1 = 0.
    EXPECT_TRUE (ZQArchiveWriter::encodePackedSample (v.data(), 3, 1, 4, 1).empty());    // no full scale

    ZQArchiveWriter::ArchiveBuilder builder;
    // Names are refused when empty or 64 characters long; 63 is the longest accepted. Table name
    // fields are 64 bytes wide, and a name filling the whole field reads back as empty.
    EXPECT_FALSE (builder.add ("", {}));
    EXPECT_FALSE (builder.add (std::string (64, 'a'), {}));
    EXPECT_TRUE (builder.add (std::string (63, 'a'), {}));
}

//==============================================================================
// Archive reader

TEST (ZQUnarchiver, RefusesMalformedArchivesWholeAndLeavesTheRecordEmpty)
{
    ZQArchiveWriter::ArchiveBuilder builder;
    // The good archive holds two entries, A.qpk and A.qpm, which the table-length case below
    // counts as 68 bytes each.
    addTinySample (builder, "A");
    const auto good = builder.build();

    struct Case
    {
        const char* what;
        std::vector<uint8_t> bytes;
    };
    std::vector<Case> cases;
    cases.push_back ({ "empty", {} });
    // 31 bytes is one short of the 32-byte header.
    cases.push_back ({ "shorter than the header", std::vector<uint8_t> (good.begin(), good.begin() + 31) });
    {
        auto b = good;
        b[0] = 'z'; // the magic is stored reversed: "raqz"
        b[1] = 'q';
        b[2] = 'a';
        b[3] = 'r';
        cases.push_back ({ "magic in the wrong byte order", b });
    }
    // Table rows are 68 bytes each. 0x40000000 times 68 is 17 times 2^32, which wraps to 0.
    // 0xFFFFFFFF is the largest count.
    for (uint32_t n : { 0xFFFFFFFFu, 0x40000000u, 0x03C3C3C4u })
    {
        // Counts whose table size wraps in 32-bit arithmetic (68 x 0x03C3C3C4 = 2^32 + 16).
        auto b = good;
        putU32 (b, 4, n);
        cases.push_back ({ "overflowing entry count", b });
    }
    {
        auto b = good;
        // 32 + 136 - 1 = 167 bytes: the header and both rows, less the last byte.
        b.resize (32 + 68 * 2 - 1); // tables one byte short
        cases.push_back ({ "tables longer than the file", b });
    }

    for (const auto& c : cases)
    {
        ZQUnarchiver archive;
        // Each bad load goes into an archive that already holds a good one. The checks below prove
        // that a refused load clears the earlier record rather than keeping it.
        ASSERT_TRUE (loadBytes (archive, good));
        EXPECT_FALSE (loadBytes (archive, c.bytes)) << c.what;
        EXPECT_FALSE (archive.isLoaded()) << c.what;
        EXPECT_EQ (archive.getSize(), 0u) << c.what;
        EXPECT_EQ (archive.getNumEntries(), 0u) << c.what;
        EXPECT_EQ (archive.findEntry ("A.qpk"), -1) << c.what;
        ZQSample s;
        EXPECT_EQ (archive.makeSample ("A.qpk", "A.qpm", s), Check::missingEntry) << c.what;
    }

    // The tables may exactly fill the file, and an archive may be empty.
    std::vector<uint8_t> emptyArchive (32, 0);
    putU32 (emptyArchive, 0, ZQUnarchiver::magic);
    ZQUnarchiver archive;
    EXPECT_TRUE (loadBytes (archive, emptyArchive));
    EXPECT_EQ (archive.findEntry ("A.qpk"), -1);
}

TEST (ZQUnarchiver, SkipsEveryEntryThatPlaybackCouldNotReadSafely)
{
    // The base sample has 100 frames, block 16 and an onset of 10; it must pass before any field
    // is broken.
    const auto values = makeWave (100, 1, 20000);
    const auto entry = makeEntry (values, 1, 16);
    const auto meta = ZQArchiveWriter::makeMetadataEntry (10, 100);
    ASSERT_EQ (checkSingleSample (entry, meta), Check::ok);

    struct Case
    {
        const char* what;
        size_t at;     // byte of the entry to change
        int size;      // 1, 2 or 4 bytes
        uint32_t value;
        bool inMetadata;
        Check expected;
    };
    // Entry fields are patched little-endian. Frame count is at byte 8, block size at 12 (2
    // bytes), channels at 14, bit depth at 15; the metadata onset is at byte 4. With 100 frames,
    // onsets up to 97 (frames - 3) pass and 98 fails.
    const Case cases[] = {
        { "no channels", 14, 1, 0, false, Check::badFormat },
        { "three channels", 14, 1, 3, false, Check::badFormat },
        { "block size 0", 12, 2, 0, false, Check::badFormat },
        { "bit depth 0", 15, 1, 0, false, Check::badFormat },
        { "bit depth 1 (full scale 0)", 15, 1, 1, false, Check::badFormat },
        { "bit depth 33", 15, 1, 33, false, Check::badFormat },
        { "no frames", 8, 4, 0, false, Check::badFrameCount },
        { "two frames", 8, 4, 2, false, Check::badFrameCount },
        { "frame count beyond i32", 8, 4, 0x80000000u, false, Check::badFrameCount },
        { "frame count beyond 2^30", 8, 4, (1u << 30) + 1, false, Check::badFrameCount },
        { "more frames than the stream holds", 8, 4, 101, false, Check::badStream },
        { "onset at frames - 2", 4, 4, 98, true, Check::badOnset },
        { "onset beyond the sample", 4, 4, 0xFFFFFFFFu, true, Check::badOnset },
        { "onset at frames - 3", 4, 4, 97, true, Check::ok },
        { "onset 0", 4, 4, 0, true, Check::ok },
        { "bit depth below the widths used", 15, 1, 4, false, Check::badStream },
    };

    for (const auto& c : cases)
    {
        auto e = entry;
        auto m = meta;
        auto& target = c.inMetadata ? m : e;
        // Byte i takes bits 8i..8i+7 of the value, low byte first.
        for (int i = 0; i < c.size; ++i)
            target[c.at + (size_t) i] = (uint8_t) (c.value >> (8 * i));
        EXPECT_EQ (checkSingleSample (e, m), c.expected) << c.what;
    }

    // A stream cut short by the end of the file: the sample entry is the last one in the archive.
    for (size_t cut : { (size_t) 1, (size_t) 8, entry.size() - 16, entry.size() - 15 })
    {
        auto e = entry;
        e.resize (entry.size() - cut);
        const auto expected = e.size() < 16 ? Check::entryOutside : Check::badStream;
        EXPECT_EQ (checkSingleSample (e, meta), expected) << "cut " << cut;
    }
}

TEST (ZQUnarchiver, OffsetsOutsideTheFileAreNeverFollowed)
{
    ZQArchiveWriter::ArchiveBuilder builder;
    // Four entries in order A.qpk, A.qpm, B.qpk, B.qpm, so the offset table starts after four
    // 64-byte names.
    addTinySample (builder, "A", 40, 5);
    addTinySample (builder, "B", 40, 5);
    const auto good = builder.build();
    const uint32_t size = (uint32_t) good.size();
    const size_t offsetTable = 32 + 64 * 4;

    struct Case
    {
        const char* what;
        size_t entry; // 0 = A.qpk, 1 = A.qpm
        uint32_t offset;
        Check expected;
    };
    // size - 15 leaves 15 bytes, one short of a sample header. size - 7 leaves 7 bytes, one short
    // of the 8 that metadata takes.
    const Case cases[] = {
        { "sample at the end of the file", 0, size, Check::entryOutside },
        { "sample header crossing the end", 0, size - 15, Check::entryOutside },
        { "sample far outside", 0, 0xFFFFFFF0u, Check::entryOutside },
        { "metadata crossing the end", 1, size - 7, Check::entryOutside },
        { "metadata far outside", 1, 0xFFFFFFFFu, Check::entryOutside },
        // Read, not refused: its onset field holds B.qpm's sample rate, beyond the sample.
        { "metadata in the last 8 bytes", 1, size - 8, Check::badOnset },
    };

    for (const auto& c : cases)
    {
        auto bytes = good;
        putU32 (bytes, offsetTable + 4 * c.entry, c.offset);
        ZQUnarchiver archive;
        // Loading succeeds, and B still builds in every case. One bad offset costs only the sample
        // that uses it.
        ASSERT_TRUE (loadBytes (archive, bytes)) << c.what; // offsets are checked per entry, not at load
        ZQSample s;
        EXPECT_EQ (archive.makeSample ("A.qpk", "A.qpm", s), c.expected) << c.what;
        EXPECT_EQ (archive.makeSample ("B.qpk", "B.qpm", s), Check::ok) << c.what;
    }
}

TEST (ZQUnarchiver, NamesAreWholeCaseSensitiveAndBoundedToTheirField)
{
    ZQArchiveWriter::ArchiveBuilder builder;
    builder.add ("Egg_D8_I01.qpk", ZQArchiveWriter::makeMetadataEntry (1, 1));
    builder.add ("filler", {});
    builder.add ("Egg_D8_I01.qpk", ZQArchiveWriter::makeMetadataEntry (2, 2));
    builder.add ("egg_D8_I02.qpk", {});
    // Entries: 0 and 2 share a name, 1 is filler, and 3 differs from 0's pattern only by a
    // lower-case first letter.
    auto bytes = builder.build();
    // Entry 1's name runs over its whole field with no terminator.
    std::fill (bytes.begin() + 32 + 64, bytes.begin() + 32 + 128, (uint8_t) 'x');

    ZQUnarchiver archive;
    ASSERT_TRUE (loadBytes (archive, bytes));
    EXPECT_EQ (archive.findEntry ("Egg_D8_I01.qpk"), 0);   // the first match wins
    EXPECT_EQ (archive.findEntry ("Egg_D8_I01.qp"), -1);   // whole names only
    EXPECT_EQ (archive.findEntry ("Egg_D8_I01.qpk2"), -1);
    EXPECT_EQ (archive.findEntry ("Egg_D8_I02.qpk"), -1);  // with case
    EXPECT_EQ (archive.findEntry ("egg_D8_I02.qpk"), 3);
    // Neither 64 nor 63 x's matches entry 1: a name without a terminator matches nothing, and it
    // reads back as empty below.
    EXPECT_EQ (archive.findEntry (std::string (64, 'x')), -1);
    EXPECT_EQ (archive.findEntry (std::string (63, 'x')), -1);
    EXPECT_EQ (archive.getEntryName (1), "");
    EXPECT_EQ (archive.getEntryName (3), "egg_D8_I02.qpk");
}

TEST (ZQUnarchiver, ReadsOnlyRegularFilesWithinTheSizeCap)
{
    TempFolder temp;
    const auto folder = temp.root;

    ZQArchiveWriter::ArchiveBuilder builder;
    addTinySample (builder, "A");
    const auto file = folder.getChildFile ("A.qga");
    ASSERT_TRUE (builder.writeTo (file));

    ZQUnarchiver archive;
    EXPECT_TRUE (archive.loadFromFile (file));
    // The reported size is the file's byte count.
    EXPECT_EQ (archive.getSize(), (uint32_t) file.getSize());
    ZQSample s;
    EXPECT_EQ (archive.makeSample ("A.qpk", "A.qpm", s), Check::ok);

    // A missing or unreadable file leaves a loaded record alone.
    EXPECT_FALSE (archive.loadFromFile (folder.getChildFile ("missing.qga")));
    // A default juce::File has an empty path.
    EXPECT_FALSE (archive.loadFromFile (juce::File()));
    EXPECT_FALSE (archive.loadFromFile (folder)); // a folder
    EXPECT_TRUE (archive.isLoaded());

#if ! JUCE_WINDOWS
    // A FIFO is not a regular file, and opening one for reading would wait for a writer. The
    // refusal must come before any open.
    const auto fifo = folder.getChildFile ("fifo.qga");
    ASSERT_EQ (::mkfifo (fifo.getFullPathName().toRawUTF8(), 0600), 0);
    EXPECT_FALSE (archive.loadFromFile (fifo)); // refused without blocking on the open

    const auto huge = folder.getChildFile ("huge.qga");
    ASSERT_TRUE (huge.create());
    // truncate makes a sparse file one byte over the cap. It is refused by its size alone.
    ASSERT_EQ (::truncate (huge.getFullPathName().toRawUTF8(), (off_t) ZQUnarchiver::maxArchiveSize + 1), 0);
    EXPECT_FALSE (archive.loadFromFile (huge)); // sparse: nothing is read
    EXPECT_TRUE (archive.isLoaded());
#endif

    // A file with bad content leaves the record empty.
    const auto bad = folder.getChildFile ("bad.qga");
    // The text is longer than the 32-byte header, so it is read and then fails the content checks.
    ASSERT_TRUE (bad.replaceWithText ("not an archive at all, but long enough for a header"));
    EXPECT_FALSE (archive.loadFromFile (bad));
    // Unlike a missing or unreadable file, a readable file with bad content clears the earlier
    // record.
    EXPECT_FALSE (archive.isLoaded());
}

//==============================================================================
// Registration

TEST (InstrumentRegistry, InstrumentTableMatchesTheSamplerNotes)
{
    ASSERT_EQ (numInstrumentArchives, ZQ_NUM_INSTRUMENTS);
    for (int i = 0; i < numInstrumentArchives; ++i)
        EXPECT_EQ (instrumentArchives[(size_t) i].note, instrumentMidiNotes[i]) << i;

    // Variation numbers are zero-padded to two digits. Layer 0 is written as DX in entry names.
    EXPECT_EQ (InstrumentRegistry::variationNumber (1), "01");
    EXPECT_EQ (InstrumentRegistry::variationNumber (9), "09");
    EXPECT_EQ (InstrumentRegistry::variationNumber (10), "10");
    EXPECT_EQ (InstrumentRegistry::entryBaseName ("Egg", 8, 1), "Egg_D8_I01");
    EXPECT_EQ (InstrumentRegistry::entryBaseName ("Caxixi", 0, 37), "Caxixi_DX_I37");
}

TEST (InstrumentRegistry, EveryVelocityOfEveryInstrumentOffersItsLayersVariationsInOrder)
{
    std::array<ZQUnarchiver, numInstrumentArchives> archives;
    for (size_t i = 0; i < archives.size(); ++i)
        ASSERT_TRUE (loadBytes (archives[i], makeInstrumentBuilder (instrumentArchives[i]).build()));

    InstrumentRegistry registry;
    // The return value is the number of samples registered across all archives.
    const int registered = registry.addInstalledInstruments (archives);

    int expectedTotal = 0;
    for (const auto& info : instrumentArchives)
        expectedTotal += 8 * info.variations + (info.hasDX ? info.dxCount : 0);
    EXPECT_EQ (registered, expectedTotal);
    EXPECT_EQ (registry.getNumOverflows(), 0);

    for (size_t i = 0; i < archives.size(); ++i)
    {
        const auto& info = instrumentArchives[i];
        SCOPED_TRACE (info.prefix);

        // Velocity 0 selects no layer.
        EXPECT_EQ (registry.getCount (info.note, 0), 0);

        for (int v = 1; v <= 127; ++v)
        {
            // Which layer answers this velocity.
            int layer;
            // Layers are 16 velocities wide, counted down from the top. Without DX, v = 127 gives
            // 8, v = 111 gives 8 - 16/16 = 7, and v = 15 gives 8 - 112/16 = 1. With DX, 127 goes
            // to layer 0 and the count starts at 126, so v = 15 gives 2 and v = 14 gives 1.
            if (info.hasDX && v == 127)
                layer = 0;
            else
            {
                const int top = info.hasDX ? 126 : 127;
                layer = 8 - (top - v) / 16;
                layer = std::max (layer, 1);
            }
            const int expectedCount = layer == 0 ? info.dxCount : info.variations;
            ASSERT_EQ (registry.getCount (info.note, v), expectedCount) << "velocity " << v;

            const auto* samples = registry.getSamples (info.note, v);
            for (int j = 0; j < expectedCount; ++j)
            {
                const auto name = InstrumentRegistry::entryBaseName (info.prefix, layer, j + 1) + ".qpk";
                const auto index = archives[i].findEntry (name);
                ASSERT_GE (index, 0);
                // The registered sample's entry pointer is the entry's own bytes inside the loaded
                // archive, so the registry refers into archive memory.
                ASSERT_EQ (samples[j]->entry, archives[i].getData() + archives[i].getEntryOffset ((uint32_t) index))
                    << "velocity " << v << " variation " << j + 1;
            }
        }

        // No other note of the sampler gets anything.
        for (int note : { 0, 9, 60, 127 })
            EXPECT_EQ (registry.getCount (note, 100), 0);
    }

    // The cases named for the tambourine, the egg and velocity 15.
    EXPECT_EQ (registry.getCount (4, 127), 38);
    EXPECT_EQ (registry.getCount (4, 126), 34);
    EXPECT_EQ (registry.getCount (1, 127), 32);
    // These bounds agree with the mapping above: with DX, layer 1 ends at 14 and layer 2 starts at
    // 15; without DX, layer 1 ends at 15.
    EXPECT_EQ (InstrumentRegistry::layerBottom (2, true), 15);
    EXPECT_EQ (InstrumentRegistry::layerTop (1, false), 15);
    EXPECT_EQ (InstrumentRegistry::layerBottom (1, true), 1);
    EXPECT_EQ (InstrumentRegistry::layerTop (1, true), 14);
}

TEST (InstrumentRegistry, MissingOrBadEntriesAreSkippedAndTheRestRegisters)
{
    // Index 7 is checked to be Seeds by its prefix before its entries are broken.
    const auto& seeds = instrumentArchives[7];
    ASSERT_STREQ (seeds.prefix, "Seeds");

    auto builder = makeInstrumentBuilder (seeds);
    auto bytes = builder.build();

    // Take "Seeds_D3_I07.qpm" out by renaming it, and give "Seeds_D5_I02.qpk" three channels.
    ZQUnarchiver probe;
    ASSERT_TRUE (loadBytes (probe, bytes));
    const auto metaIndex = (size_t) probe.findEntry ("Seeds_D3_I07.qpm");
    // Lower-casing the first byte of the name field renames the entry. The case-sensitive lookup
    // then misses it, giving missingEntry.
    bytes[32 + 64 * metaIndex] = 's';
    const auto badIndex = (uint32_t) probe.findEntry ("Seeds_D5_I02.qpk");
    // Byte 14 of a sample entry is its channel count; 3 gives badFormat.
    bytes[probe.getEntryOffset (badIndex) + 14] = 3;

    std::array<ZQUnarchiver, numInstrumentArchives> archives;
    ASSERT_TRUE (loadBytes (archives[7], bytes));
    InstrumentRegistry registry;
    // Eight layers of 21 variations, less the two broken ones. Only archive 7 is loaded, so the
    // other seven count as missing.
    EXPECT_EQ (registry.addInstalledInstruments (archives), 8 * 21 - 2);
    // The count starts at 1 for the renamed metadata entry.
    int missing = 1; // and every sample of the seven instruments without an archive
    for (size_t i = 0; i < 7; ++i)
        missing += 8 * instrumentArchives[i].variations + (instrumentArchives[i].hasDX ? instrumentArchives[i].dxCount : 0);
    EXPECT_EQ (registry.getNumSkipped (Check::missingEntry), missing);
    EXPECT_EQ (registry.getNumSkipped (Check::badFormat), 1);

    // Layer 3 answers velocities 32..47: 20 variations there, 21 elsewhere.
    for (int v = 1; v <= 127; ++v)
    {
        // By the mapping above, layer 3 spans 32..47 and layer 5 spans 64..79. The missing D3_I07
        // and the broken D5_I02 each leave one gap there.
        const int expected = (v >= 32 && v <= 47) || (v >= 64 && v <= 79) ? 20 : 21;
        EXPECT_EQ (registry.getCount (8, v), expected) << v;
    }
    // Every instrument without an archive registers nothing.
    for (int note = 1; note <= 7; ++note)
        EXPECT_EQ (registry.getCount (note, 100), 0);
}

TEST (InstrumentRegistry, ACellHoldsAtMostFortySamples)
{
    ZQArchiveWriter::ArchiveBuilder builder;
    addTinySample (builder, "A");
    ZQUnarchiver archive;
    ASSERT_TRUE (loadBytes (archive, builder.build()));

    InstrumentRegistry registry;
    // The first 40 fill the cell at velocity 10. The last five ask for -5..200, which is limited
    // to 1..127; they overflow at 10 but land in every other velocity.
    for (int i = 0; i < 45; ++i)
        EXPECT_EQ (registry.addSample ("A.qpk", "A.qpm", 3, i < 40 ? 10 : -5, i < 40 ? 10 : 200, archive), Check::ok);

    EXPECT_EQ (registry.getCount (3, 10), 40);
    EXPECT_EQ (registry.getCount (3, 11), 5);  // the later ones, limited to 1..127, fill the others
    EXPECT_EQ (registry.getCount (3, 1), 5);
    EXPECT_EQ (registry.getCount (3, 127), 5);
    EXPECT_EQ (registry.getCount (3, 0), 0);
    EXPECT_EQ (registry.getNumOverflows(), 5);

    // A range that is empty after limiting registers nowhere; outside notes are no cells.
    EXPECT_EQ (registry.addSample ("A.qpk", "A.qpm", 3, 128, 200, archive), Check::ok);
    EXPECT_EQ (registry.getCount (3, 127), 5);
    // Notes -1 and 128 have no cell, so the count is 0 and getSamples returns nullptr.
    EXPECT_EQ (registry.getCount (-1, 10), 0);
    EXPECT_EQ (registry.getCount (128, 10), 0);
    EXPECT_EQ (registry.getSamples (128, 10), nullptr);
}

TEST (InstrumentRegistry, TwelveSamplersShareOneTableButKeepTheirOwnCounters)
{
    ZQArchiveWriter::ArchiveBuilder builder;
    for (int j = 1; j <= 3; ++j)
        addTinySample (builder, "A" + std::to_string (j), 50, 5, 1, (uint64_t) j);
    ZQUnarchiver archive;
    ASSERT_TRUE (loadBytes (archive, builder.build()));

    InstrumentRegistry registry;
    for (int j = 1; j <= 3; ++j)
        registry.addSample ("A" + std::to_string (j) + ".qpk", "A" + std::to_string (j) + ".qpm", 1, 1, 127, archive);

    std::vector<std::unique_ptr<ZQSampler>> samplers;
    for (int s = 0; s < 12; ++s)
    {
        samplers.push_back (std::make_unique<ZQSampler> (&registry));
        // Every sampler reads the same registry through a pointer but is set to sequence mode on
        // its own.
        samplers.back()->setChoiceMode (1, ZQSampler::choiceSequence);
    }

    // Two hits on sampler 0 advance only its own sequence.
    EXPECT_EQ (samplers[0]->chooseVariation (1, 100), registry.getSamples (1, 100)[0]);
    EXPECT_EQ (samplers[0]->chooseVariation (1, 100), registry.getSamples (1, 100)[1]);
    for (int s = 1; s < 12; ++s)
        EXPECT_EQ (samplers[(size_t) s]->chooseVariation (1, 100), registry.getSamples (1, 100)[0]) << s;
}

//==============================================================================
// Loading from disk

namespace
{
// SoundsFolder writes, under root/appdata/sounds, one archive per instrument holding only its
// layer-8 first variation. loadInstrumentArchives is given the root, not the sounds folder.
struct SoundsFolder
{
    TempFolder temp;
    juce::File root = temp.root;
    juce::File sounds = root.getChildFile ("appdata").getChildFile ("sounds");

    SoundsFolder()
    {
        sounds.createDirectory();
        for (const auto& info : instrumentArchives)
        {
            ZQArchiveWriter::ArchiveBuilder builder;
            addTinySample (builder, InstrumentRegistry::entryBaseName (info.prefix, 8, 1));
            builder.writeTo (sounds.getChildFile (info.fileName));
        }
    }

};
} // namespace

TEST (InstrumentArchives, AllEightAreAttemptedAndFailuresReported)
{
    {
        SoundsFolder folder;
        std::array<ZQUnarchiver, numInstrumentArchives> archives;
        const auto result = loadInstrumentArchives (folder.root, archives);
        EXPECT_TRUE (result.folderFound);
        EXPECT_TRUE (result.allLoaded());
        for (const auto& a : archives)
            EXPECT_TRUE (a.isLoaded());
    }
    {
        // Only the calabash is missing and the egg is damaged: the others still load.
        SoundsFolder folder;
        folder.sounds.getChildFile ("Calabash.qga").deleteFile();
        folder.sounds.getChildFile ("Egg.qga").replaceWithText ("damaged");
        std::array<ZQUnarchiver, numInstrumentArchives> archives;
        const auto result = loadInstrumentArchives (folder.root, archives);
        EXPECT_TRUE (result.folderFound);
        EXPECT_FALSE (result.allLoaded());
        EXPECT_EQ (result.numFailed, 2);
        for (size_t i = 0; i < archives.size(); ++i)
        {
            // Indices 0 and 6 are the calabash and the egg in the table's order.
            const bool expected = i != 0 && i != 6;
            EXPECT_EQ (result.loaded[i], expected) << i;
            EXPECT_EQ (archives[i].isLoaded(), expected) << i;
        }
    }
    // Each path is replaced by a plain file, so it exists but is not a folder.
    for (const char* removed : { "appdata", "appdata/sounds" })
    {
        SoundsFolder folder;
        folder.root.getChildFile (removed).deleteRecursively();
        folder.root.getChildFile (removed).replaceWithText ("a file, not a folder");
        std::array<ZQUnarchiver, numInstrumentArchives> archives;
        const auto result = loadInstrumentArchives (folder.root, archives);
        EXPECT_FALSE (result.folderFound) << removed;
        EXPECT_EQ (result.numFailed, numInstrumentArchives) << removed;
        for (const auto& a : archives)
            EXPECT_FALSE (a.isLoaded());
    }
    {
        std::array<ZQUnarchiver, numInstrumentArchives> archives;
        EXPECT_FALSE (loadInstrumentArchives (juce::File(), archives).folderFound);
    }
}

TEST (InstrumentArchives, ProcessorsShareOneCompleteSoundSet)
{
    SoundsFolder folder;
    std::weak_ptr<const InstrumentSoundSet> watch;
    {
        // Two acquires of the same root, while a holder lives, return the same set.
        const auto a = InstrumentSoundSet::acquire (folder.root);
        const auto b = InstrumentSoundSet::acquire (folder.root);
        EXPECT_EQ (a, b);
        EXPECT_TRUE (a->getLoadResult().allLoaded());
        // Velocity 120 falls in layer 8, the only layer SoundsFolder writes.
        EXPECT_EQ (a->getRegistry().getCount (1, 120), 1); // Egg_D8_I01 answers layer 8
        EXPECT_GT (a->getArchiveBytes(), 0u);
        watch = a;
    }
    // Once a and b go out of scope, the shared set is freed: nothing else keeps it alive.
    EXPECT_TRUE (watch.expired()); // freed with its last holder

    // An incomplete set is not kept: the next processor tries the folder again.
    folder.sounds.getChildFile ("Seeds.qga").deleteFile();
    // With Seeds missing, each acquire loads anew and returns a distinct set.
    const auto c = InstrumentSoundSet::acquire (folder.root);
    const auto d = InstrumentSoundSet::acquire (folder.root);
    EXPECT_NE (c, d);
    EXPECT_EQ (c->getLoadResult().numFailed, 1);
    // Index 7 is Seeds, the deleted archive; index 0 still loads.
    EXPECT_FALSE (c->getArchive (7).isLoaded());
    EXPECT_TRUE (c->getArchive (0).isLoaded());
}

//==============================================================================
// The generated sound set (built with the project into <build>/sounds).

TEST (GeneratedSoundSet, EveryArchiveLoadsAndEveryVariationRegisters)
{
    const char* dir = std::getenv ("TIZZO_SOUNDS_DIR");
    // The test depends on the environment variable naming a folder that holds Egg.qga.
    TIZZO_REQUIRE_GENERATED_DATA (dir != nullptr && juce::File (dir).getChildFile ("Egg.qga").existsAsFile(), "the generated sound set")

    std::array<ZQUnarchiver, numInstrumentArchives> archives;
    // This loader takes the sounds folder itself rather than the appdata root.
    const auto result = loadInstrumentArchivesFromFolder (juce::File (dir), archives);
    ASSERT_TRUE (result.allLoaded());

    InstrumentRegistry registry;
    int expected = 0;
    for (const auto& info : instrumentArchives)
        expected += 8 * info.variations + (info.hasDX ? info.dxCount : 0);
    EXPECT_EQ (registry.addInstalledInstruments (archives), expected);
    // The registry's own sample count agrees with the number it reported registering.
    EXPECT_EQ ((int) registry.getNumSamples(), expected);

    for (const auto& info : instrumentArchives)
    {
        SCOPED_TRACE (info.prefix);
        EXPECT_EQ (registry.getCount (info.note, 127), info.hasDX ? info.dxCount : info.variations);
        EXPECT_EQ (registry.getCount (info.note, 1), info.variations);

        // Louder layers are louder: compare the peaks of the first variation of layers 1, 4 and 8.
        float previousPeak = 0.0f;
        // Velocities 1, 60 and 120 fall in layers 1, 4 and 8 whether or not the instrument has DX.
        // For example, (127 - 60) / 16 = 4 gives layer 4.
        for (int velocity : { 1, 60, 120 })
        {
            const ZQSample& s = *registry.getSamples (info.note, velocity)[0];
            // The onset lies in the first half of the sample.
            EXPECT_LT (s.onset, (uint32_t) s.frames / 2);
            ZQSampleDecoder decoder;
            decoder.reset (s);
            float peak = 0.0f;
            for (int32_t f = 0; f < s.frames; ++f)
            {
                decoder.decodeFrame();
                for (uint32_t c = 0; c < s.channels; ++c)
                    peak = std::max (peak, std::abs (decoder.ringValue (0, (int) c)));
            }
            // Each peak must exceed the previous one by more than 20%. The first is compared
            // against 0.
            EXPECT_GT (peak, previousPeak * 1.2f) << "velocity " << velocity;
            EXPECT_LE (peak, 1.0f);
            previousPeak = peak;
        }
    }

    // Each hit's transient sits at its onset: quiet before it, loud within a few milliseconds after.
    for (const auto& info : instrumentArchives)
        for (int velocity : { 1, 127 })
            for (int j = 0; j < 3; ++j)
            {
                const ZQSample& s = *registry.getSamples (info.note, velocity)[j];
                ZQSampleDecoder decoder;
                decoder.reset (s);
                std::vector<float> level;
                for (int32_t f = 0; f < s.frames; ++f)
                {
                    decoder.decodeFrame();
                    // The level is the louder of the first and last channel; a mono sample reads
                    // channel 0 twice.
                    level.push_back (std::max (std::abs (decoder.ringValue (0, 0)),
                                               std::abs (decoder.ringValue (0, (int) s.channels - 1))));
                }
                const float peak = *std::max_element (level.begin(), level.end());
                // The loudest level before the onset; an onset of 0 leaves nothing before it, so
                // 0.
                const float before = s.onset > 0 ? *std::max_element (level.begin(), level.begin() + s.onset) : 0.0f;
                const auto firstLoud = (uint32_t) (std::find_if (level.begin(), level.end(),
                                                                 [peak] (float v) { return v >= 0.5f * peak; })
                                                   - level.begin());
                EXPECT_LT (before, 0.5f * peak) << info.prefix << " velocity " << velocity;
                EXPECT_GE (firstLoud, s.onset) << info.prefix;
                // 441 frames is 10 ms at 44.1 kHz.
                EXPECT_LE (firstLoud, s.onset + 441) << info.prefix << " velocity " << velocity; // 10 ms
            }
}
