// Deterministic mutation fuzzing of the archive reader and everything that reads an archive's bytes
// afterwards: the entry checks of the registration, the decoder and the sampler's playback. Every
// sample that gets through must be decodable within the file's bytes; nothing may crash or read
// outside the buffer (run under AddressSanitizer in CI).
#include "InstrumentArchiveFixtures.h"

#include "InstrumentRegistry.h"
#include "ZQArchiveWriter.h"
#include "ZQSampler.h"
#include "ZQSamplerVoice.h"
#include "ZQUnarchiver.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace archive_fixtures;

namespace
{
constexpr const char* prefix = "F";
constexpr int note = 3;
constexpr int variations = 2;

// A small instrument with a DX layer: entries of every layout the player takes.
std::vector<uint8_t> makeSeedArchive()
{
    ZQArchiveWriter::ArchiveBuilder builder;
    const int blockSizes[] = { 1, 3, 64, 7 };
    int k = 0;

    auto addPair = [&] (const std::string& base)
    {
        const int channels = 1 + (k % 2);
        const auto frames = (uint32_t) (12 + 7 * (k % 5));
        const auto values = makeWave (frames, channels, 1 << (4 + k % 11), (uint64_t) k + 1);
        builder.add (base + ".qpk", ZQArchiveWriter::encodePackedSample (values.data(), frames, channels,
                                                                          blockSizes[k % 4], 16));
        builder.add (base + ".qpm", ZQArchiveWriter::makeMetadataEntry ((uint32_t) (k % 9), frames));
        ++k;
    };

    addPair (InstrumentRegistry::entryBaseName (prefix, 0, 1));
    for (int d = 8; d >= 1; --d)
        for (int j = 1; j <= variations; ++j)
            addPair (InstrumentRegistry::entryBaseName (prefix, d, j));

    return builder.build();
}

void mutate (std::vector<uint8_t>& bytes, Rng& rng)
{
    static const uint8_t interestingBytes[] = { 0, 1, 2, 3, 4, 15, 16, 17, 31, 32, 33, 0x7F, 0x80, 0xFE, 0xFF };

    const auto size = (uint32_t) bytes.size();
    const uint32_t n = bytes.size() >= 8 ? getU32 (bytes, 4) : 0;
    const uint32_t interestingWords[] = { 0, 1, 2, 3, size, size - 1, size - 7, size - 8, size - 15, size - 16,
                                          size - 17, 0x7FFFFFFF, 0x80000000u, 0xFFFFFFFFu, 0xFFFFFFF0u, rng.next() };

    const int count = 1 + (int) rng.below (4);
    for (int m = 0; m < count && ! bytes.empty(); ++m)
    {
        const auto at = (size_t) rng.below ((uint32_t) bytes.size());

        switch (rng.below (8))
        {
            case 0:
                bytes[at] ^= (uint8_t) (1u << rng.below (8));
                break;
            case 1:
                bytes[at] = interestingBytes[rng.below (sizeof (interestingBytes))];
                break;
            case 2: // an entry offset
                if (n > 0 && n < 4096 && 32 + 68ull * n <= bytes.size())
                    putU32 (bytes, 32 + 64 * (size_t) n + 4 * rng.below (n), interestingWords[rng.below (16)]);
                break;
            case 3: // a field of an entry's header or of its metadata
                if (n > 0 && n < 4096 && 32 + 68ull * n <= bytes.size())
                {
                    const uint32_t entry = getU32 (bytes, 32 + 64 * (size_t) n + 4 * rng.below (n));
                    const uint64_t field = (uint64_t) entry + 4 + rng.below (12);
                    if (field + 4 <= bytes.size())
                    {
                        if (rng.below (2) != 0)
                            putU32 (bytes, (size_t) field, interestingWords[rng.below (16)]);
                        else
                            bytes[(size_t) field] = interestingBytes[rng.below (sizeof (interestingBytes))];
                    }
                }
                break;
            case 4:
                bytes.resize (at);
                break;
            case 5:
                for (uint32_t i = rng.below (64); i-- > 0;)
                    bytes.push_back ((uint8_t) rng.next());
                break;
            case 6: // the entry count
                if (bytes.size() >= 8)
                    putU32 (bytes, 4, rng.below (2) != 0 ? interestingWords[rng.below (16)] : n + rng.below (3) - 1);
                break;
            default: // a run of random bytes in the stream area
                for (uint32_t i = rng.below (16); i-- > 0 && at + i < bytes.size();)
                    bytes[at + i] = (uint8_t) rng.next();
                break;
        }
    }
}

// Everything a registered sample promises: its header and all the bits of its frames lie inside
// the file, and its values stay within a few times full scale.
void checkSample (const ZQSample& s, const ZQUnarchiver& archive)
{
    const auto* data = archive.getData();
    ASSERT_GE (s.entry, data);
    const auto offset = (uint64_t) (s.entry - data);
    ASSERT_LE (offset + ZQPackedFormat::headerSize, archive.getSize());
    ASSERT_TRUE (s.channels == 1 || s.channels == 2);
    ASSERT_GE (s.framesPerBlock, 1u);
    ASSERT_GE (s.bitDepth, 2u);
    ASSERT_GE (s.frames, 3);
    ASSERT_LT ((uint64_t) s.onset + 2, (uint64_t) s.frames);

    const uint64_t availableBits = (archive.getSize() - offset - ZQPackedFormat::headerSize) * 8;
    ZQSampleDecoder walk;
    walk.reset (s);
    walk.skipFrames ((uint32_t) s.frames);
    ASSERT_LE (walk.bitPosition, availableBits);

    // Decode past the end once (the stream starts over) and look at every value.
    ZQSampleDecoder decoder;
    decoder.reset (s);
    for (int64_t f = 0; f < (int64_t) s.frames + 3; ++f)
    {
        decoder.decodeFrame();
        ASSERT_LE (decoder.bitPosition, availableBits);
        for (uint32_t c = 0; c < s.channels; ++c)
        {
            const float v = decoder.ringValue (0, (int) c);
            ASSERT_TRUE (std::isfinite (v));
            ASSERT_LE (std::abs (v), 3.0f);
        }
    }
}
} // namespace

TEST (ZQUnarchiverFuzz, MutatedArchivesAreRefusedOrReadSafely)
{
    const auto seed = makeSeedArchive();
    {
        ZQUnarchiver archive;
        ASSERT_TRUE (loadBytes (archive, seed));
        InstrumentRegistry registry;
        ASSERT_EQ (registry.addInstrument (prefix, note, archive, variations, true, 1), 17);
    }

    Rng rng (20240611);
    ZQUnarchiver archive;
    InstrumentRegistry registry;
    ZQSampler sampler (&registry);
    sampler.setChoiceMode (note, ZQSampler::choiceSequence);
    sampler.noteGain[note] = 1.0f;

    int loaded = 0, registeredSome = 0;
    const int iterations = 12000;

    for (int iteration = 0; iteration < iterations; ++iteration)
    {
        auto bytes = seed;
        mutate (bytes, rng);
        if (rng.below (4) == 0)
            mutate (bytes, rng);

        sampler.stopAllVoices();
        registry.clear();

        if (! loadBytes (archive, bytes))
        {
            ASSERT_FALSE (archive.isLoaded());
            continue;
        }
        ++loaded;

        // Every name and offset can be asked for, whatever it holds.
        for (uint32_t i = 0; i < archive.getNumEntries() && i < 64; ++i)
        {
            const auto name = archive.getEntryName (i);
            ASSERT_LT (name.size(), (size_t) ZQUnarchiver::nameFieldSize);
            if (! name.empty())
            {
                ASSERT_LE (archive.findEntry (name), (int64_t) i);
            }
        }

        // Pairs made from arbitrary entries go through the same checks.
        if (archive.getNumEntries() > 0)
        {
            ZQSample any;
            const auto a = archive.getEntryName (rng.below (archive.getNumEntries()));
            const auto b = archive.getEntryName (rng.below (archive.getNumEntries()));
            if (archive.makeSample (a, b, any) == ZQUnarchiver::SampleCheck::ok)
                checkSample (any, archive);
        }

        if (registry.addInstrument (prefix, note, archive, variations, true, 1) > 0)
            ++registeredSome;

        for (int v = 1; v <= 127; ++v)
            for (int j = 0; j < registry.getCount (note, v); ++j)
                if (v == 127 || v % 16 == 0)
                    checkSample (*registry.getSamples (note, v)[j], archive);

        if (HasFatalFailure())
            FAIL() << "iteration " << iteration;

        // Play a few hits through the sampler, some started inside their sample.
        for (int hit = 0; hit < 4; ++hit)
            sampler.trig (note, 1 + (int) rng.below (127), (int) rng.below (80) - 60);
        sampler.render (128);
        for (int i = 0; i < 128; ++i)
            ASSERT_TRUE (std::isfinite (sampler.getMixBuffer()[i].left)) << "iteration " << iteration;
    }

    // The loop reached both the refusals and deep into the checks.
    EXPECT_GT (loaded, iterations / 4);
    EXPECT_GT (registeredSome, iterations / 8);
    EXPECT_LT (loaded, iterations);
}
