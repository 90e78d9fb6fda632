// The four embedded room impulse responses: their format as the convolution rooms read it, that
// they behave like rooms (direct sound first, a decay, a wide tail, the character each title
// promises), and that the generator in tools/rooms makes exactly the committed bytes.
#include "EmbeddedResources.h"
#include "RoomImpulseSynth.h"
#include "support/TempFolder.h"

#include <gtest/gtest.h>

#include <juce_audio_formats/juce_audio_formats.h>
#include <juce_core/juce_core.h>
#include <juce_dsp/juce_dsp.h>

#include <cmath>
#include <cstring>
#include <memory>
#include <vector>

namespace
{
    struct RoomCase
    {
        const char* entry;
        const char* fileName;
        const char* title;
        int bitsPerSample;
        int numFrames;
        double minDecaySeconds, maxDecaySeconds;  // reverberation time estimated from -5 to -25 dB
    };

    // Index = room number, in the order the processor loads them.
    const RoomCase rooms[] = {
        { "bright_room_wav", "bright_room.wav", "Natural Room",  16, 12352, 0.17, 0.30 },
        { "large_room_wav",  "large_room.wav",  "Bright Room",   16, 20384, 0.28, 0.46 },
        { "studio_wav",      "studio.wav",      "Natural Booth", 16, 10792, 0.12, 0.22 },
        { "small_booth_wav", "small_booth.wav", "Small Booth",   24, 12874, 0.06, 0.14 },
    };

    constexpr double sampleRate = 44100.0;

    juce::MemoryBlock entryBytes (const char* entry)
    {
        int size = 0;
        const char* data = BinaryData::getNamedResource (entry, size);
        return data != nullptr ? juce::MemoryBlock (data, (size_t) size) : juce::MemoryBlock();
    }

    std::unique_ptr<juce::AudioFormatReader> readerFor (const juce::MemoryBlock& bytes)
    {
        juce::WavAudioFormat wav;
        return std::unique_ptr<juce::AudioFormatReader> (
            wav.createReaderFor (new juce::MemoryInputStream (bytes, false), true));
    }

    juce::AudioBuffer<float> decode (const char* entry)
    {
        const auto bytes = entryBytes (entry);
        auto reader = readerFor (bytes);

        if (reader == nullptr)
            return {};

        juce::AudioBuffer<float> buffer ((int) reader->numChannels, (int) reader->lengthInSamples);
        reader->read (&buffer, 0, (int) reader->lengthInSamples, 0, true, true);
        return buffer;
    }

    double energy (const juce::AudioBuffer<float>& b, int start, int end)
    {
        double sum = 0.0;
        for (int ch = 0; ch < b.getNumChannels(); ++ch)
            for (int i = start; i < end; ++i)
                sum += (double) b.getSample (ch, i) * (double) b.getSample (ch, i);
        return sum;
    }

    // Reverberation time from the backward-integrated energy of both channels: the time from -5 dB
    // to -25 dB, times three.
    double decaySeconds (const juce::AudioBuffer<float>& b)
    {
        const int n = b.getNumSamples();
        std::vector<double> remaining ((size_t) n + 1, 0.0);

        for (int i = n - 1; i >= 0; --i)
            remaining[(size_t) i] = remaining[(size_t) i + 1] + energy (b, i, i + 1);

        auto timeAt = [&] (double db)
        {
            const double level = remaining[0] * std::pow (10.0, db / 10.0);
            for (int i = 0; i < n; ++i)
                if (remaining[(size_t) i] <= level)
                    return (double) i / sampleRate;
            return (double) n / sampleRate;
        };

        return 3.0 * (timeAt (-25.0) - timeAt (-5.0));
    }

    // Share of high frequencies in the tail: energy of the first difference over the energy of
    // the signal (2 for white noise, less the darker it is), from 30 ms to 100 ms.
    double tailBrightness (const juce::AudioBuffer<float>& b)
    {
        const int start = (int) (0.030 * sampleRate), end = (int) (0.100 * sampleRate);
        double plain = 0.0, difference = 0.0;

        for (int ch = 0; ch < b.getNumChannels(); ++ch)
            for (int i = start; i < end; ++i)
            {
                const double x = b.getSample (ch, i), previous = b.getSample (ch, i - 1);
                plain += x * x;
                difference += (x - previous) * (x - previous);
            }

        return difference / plain;
    }

    double correlation (const juce::AudioBuffer<float>& b, int start, int end)
    {
        double lr = 0.0, ll = 0.0, rr = 0.0;
        for (int i = start; i < end; ++i)
        {
            const double l = b.getSample (0, i), r = b.getSample (1, i);
            lr += l * r;
            ll += l * l;
            rr += r * r;
        }
        return lr / std::sqrt (ll * rr);
    }

    struct TemporaryFolder
    {
        juce::File folder = TestSupport::newTempFolder ("tizzo-rooms");

        TemporaryFolder() { folder.createDirectory(); }
        ~TemporaryFolder() { folder.deleteRecursively(); }
    };
}

TEST (RoomImpulseResponses, EachRoomIsAPlainStereoPcmWaveOfItsFormat)
{
    for (const auto& room : rooms)
    {
        SCOPED_TRACE (room.entry);
        const auto bytes = entryBytes (room.entry);
        ASSERT_GT (bytes.getSize(), 44u);

        // RIFF/WAVE, a 16-byte integer-PCM format chunk, then the data chunk and nothing else.
        const auto* b = static_cast<const char*> (bytes.getData());
        const int bytesPerFrame = 2 * room.bitsPerSample / 8;
        EXPECT_EQ (std::memcmp (b, "RIFF", 4), 0);
        EXPECT_EQ (std::memcmp (b + 8, "WAVEfmt ", 8), 0);
        EXPECT_EQ (juce::ByteOrder::littleEndianInt (b + 16), 16u);
        EXPECT_EQ (juce::ByteOrder::littleEndianShort (b + 20), 1);
        EXPECT_EQ (std::memcmp (b + 36, "data", 4), 0);
        EXPECT_EQ (juce::ByteOrder::littleEndianInt (b + 40), (uint32_t) (room.numFrames * bytesPerFrame));
        EXPECT_EQ (bytes.getSize(), 44u + (size_t) (room.numFrames * bytesPerFrame));

        const auto reader = readerFor (bytes);
        ASSERT_NE (reader, nullptr);
        EXPECT_EQ (reader->sampleRate, sampleRate);
        EXPECT_EQ (reader->numChannels, 2u);
        EXPECT_EQ (reader->bitsPerSample, (unsigned int) room.bitsPerSample);
        EXPECT_FALSE (reader->usesFloatingPointData);
        EXPECT_EQ (reader->lengthInSamples, (juce::int64) room.numFrames);
    }
}

TEST (RoomImpulseResponses, DirectSoundFirstThenADecayToSilence)
{
    for (const auto& room : rooms)
    {
        SCOPED_TRACE (room.entry);
        const auto ir = decode (room.entry);
        ASSERT_EQ (ir.getNumSamples(), room.numFrames);
        const int n = ir.getNumSamples();

        for (int ch = 0; ch < 2; ++ch)
        {
            const auto* x = ir.getReadPointer (ch);
            int peakAt = 0;
            for (int i = 1; i < n; ++i)
                if (std::abs (x[i]) > std::abs (x[peakAt]))
                    peakAt = i;

            EXPECT_LT (peakAt, (int) (0.005 * sampleRate)) << "channel " << ch;
            EXPECT_GT (std::abs (x[peakAt]), 0.5f) << "channel " << ch;  // uses the sample range

            // The end fades out and the last frames are silent, so the room never clicks off.
            for (int i = n - 32; i < n; ++i)
                ASSERT_EQ (x[i], 0.0f) << "channel " << ch << " frame " << i;
        }

        const double firstTenth = energy (ir, 0, n / 10);
        const double lastTenth = energy (ir, n - n / 10, n);
        EXPECT_LT (lastTenth, firstTenth * 1.0e-5);

        // A room, not a bare impulse: the sound after the first 2.5 ms carries a fair share.
        const double direct = energy (ir, 0, (int) (0.0025 * sampleRate));
        EXPECT_GT (energy (ir, (int) (0.0025 * sampleRate), n), 0.1 * direct);

        // The decay is steady: every tenth after the first holds less than the one before, until
        // the quietest rooms have fallen below the last bit.
        for (int k = 2; k < 10; ++k)
        {
            const double later = energy (ir, k * n / 10, (k + 1) * n / 10);
            const double earlier = energy (ir, (k - 1) * n / 10, k * n / 10);
            EXPECT_TRUE (later < earlier || (later == 0.0 && earlier == 0.0)) << "tenth " << k;
        }
    }
}

TEST (RoomImpulseResponses, TheTailIsWideAndTheChannelsDiffer)
{
    for (const auto& room : rooms)
    {
        SCOPED_TRACE (room.entry);
        const auto ir = decode (room.entry);
        const int n = ir.getNumSamples();

        // Past the early reflections the two channels are nearly uncorrelated.
        EXPECT_LT (std::abs (correlation (ir, (int) (0.020 * sampleRate), (int) (0.4 * n))), 0.3);

        // The early reflections already differ between the microphones.
        const int earlyEnd = (int) (0.020 * sampleRate);
        double difference = 0.0;
        for (int i = 1; i < earlyEnd; ++i)
            difference += std::abs (ir.getSample (0, i) - ir.getSample (1, i));
        EXPECT_GT (difference, 0.01);
    }
}

TEST (RoomImpulseResponses, EachRoomHasTheCharacterOfItsTitle)
{
    double decay[4], brightness[4];

    for (int r = 0; r < 4; ++r)
    {
        SCOPED_TRACE (rooms[r].title);
        const auto ir = decode (rooms[r].entry);
        decay[r] = decaySeconds (ir);
        brightness[r] = tailBrightness (ir);
        EXPECT_GE (decay[r], rooms[r].minDecaySeconds);
        EXPECT_LE (decay[r], rooms[r].maxDecaySeconds);
    }

    // Small Booth < Natural Booth < Natural Room < Bright Room in length of decay.
    EXPECT_LT (decay[3], decay[2]);
    EXPECT_LT (decay[2], decay[0]);
    EXPECT_LT (decay[0], decay[1]);

    // The Bright Room keeps its highs, the Small Booth swallows them.
    EXPECT_GT (brightness[1], brightness[0]);
    EXPECT_GT (brightness[0], brightness[3]);
    EXPECT_GT (brightness[2], brightness[3]);
}

TEST (RoomImpulseResponses, TheConvolutionRoomsLoadEachResponseWhole)
{
    for (const auto& room : rooms)
    {
        SCOPED_TRACE (room.entry);
        int size = 0;
        const char* data = BinaryData::getNamedResource (room.entry, size);
        ASSERT_NE (data, nullptr);

        // As the framework loads them (the rooms load them alike); prepare() runs the pending load
        // on this thread.
        juce::dsp::Convolution convolution;
        convolution.loadImpulseResponse (data, (size_t) size, juce::dsp::Convolution::Stereo::yes,
                                         juce::dsp::Convolution::Trim::no, 0,
                                         juce::dsp::Convolution::Normalise::yes);
        constexpr int blockSize = 512;
        convolution.prepare ({ sampleRate, (juce::uint32) blockSize, 2 });
        convolution.reset();
        EXPECT_EQ (convolution.getCurrentIRSize(), room.numFrames);

        // An impulse in both channels comes out as the response itself, energy-normalised.
        const auto ir = decode (room.entry);
        const int n = ir.getNumSamples();
        juce::AudioBuffer<float> out (2, n + blockSize);
        out.clear();
        out.setSample (0, 0, 1.0f);
        out.setSample (1, 0, 1.0f);

        for (int start = 0; start + blockSize <= out.getNumSamples(); start += blockSize)
        {
            juce::dsp::AudioBlock<float> block (out.getArrayOfWritePointers(), 2, (size_t) start, (size_t) blockSize);
            convolution.process (juce::dsp::ProcessContextReplacing<float> (block));
        }

        // The framework scales the larger channel energy to 1/64.
        double largest = 0.0;
        for (int ch = 0; ch < 2; ++ch)
        {
            double e = 0.0;
            for (int i = 0; i < n; ++i)
                e += (double) ir.getSample (ch, i) * (double) ir.getSample (ch, i);
            largest = std::max (largest, e);
        }
        const double scale = 0.125 / std::sqrt (largest);

        double worst = 0.0;
        for (int ch = 0; ch < 2; ++ch)
            for (int i = 0; i < n; ++i)
                worst = std::max (worst, std::abs ((double) out.getSample (ch, i) - scale * ir.getSample (ch, i)));

        EXPECT_LT (worst, 1.0e-4);
    }
}

TEST (RoomImpulseResponses, TheGeneratorMakesTheEmbeddedBytes)
{
    TemporaryFolder temp;
    std::string error;
    ASSERT_TRUE (RoomImpulses::writeFiles (temp.folder.getFullPathName().toStdString(), error)) << error;

    for (int r = 0; r < RoomImpulses::numRooms; ++r)
    {
        SCOPED_TRACE (rooms[r].entry);
        const auto* format = RoomImpulses::getFormat (r);
        ASSERT_NE (format, nullptr);
        EXPECT_STREQ (format->fileName, rooms[r].fileName);
        EXPECT_STREQ (format->entryName, rooms[r].entry);
        EXPECT_STREQ (format->title, rooms[r].title);
        EXPECT_EQ (format->bitsPerSample, rooms[r].bitsPerSample);
        EXPECT_EQ (format->numFrames, rooms[r].numFrames);

        juce::MemoryBlock written;
        ASSERT_TRUE (temp.folder.getChildFile (rooms[r].fileName).loadFileAsData (written));
        const auto embedded = entryBytes (rooms[r].entry);
        ASSERT_GT (embedded.getSize(), 0u);
        EXPECT_TRUE (written == embedded);
    }

    // Only the four files: no temporary file is left behind.
    EXPECT_EQ (temp.folder.getNumberOfChildFiles (juce::File::findFilesAndDirectories), 4);

    EXPECT_EQ (RoomImpulses::getFormat (-1), nullptr);
    EXPECT_EQ (RoomImpulses::getFormat (RoomImpulses::numRooms), nullptr);
    EXPECT_TRUE (RoomImpulses::makeWavFile (RoomImpulses::numRooms).empty());
}

TEST (RoomImpulseResponses, TheGeneratorsExpMatchesTheLibrarysToAFewUlp)
{
    for (double x = -700.0; x <= 700.0; x += 0.37)
    {
        const double expected = std::exp (x);
        EXPECT_LE (std::abs (RoomImpulses::deterministicExp (x) - expected), 4.0e-15 * expected) << x;
    }

    EXPECT_EQ (RoomImpulses::deterministicExp (0.0), 1.0);
    EXPECT_EQ (RoomImpulses::deterministicExp (-1000.0), 0.0);
    EXPECT_TRUE (std::isnan (RoomImpulses::deterministicExp (std::nan (""))));
}
