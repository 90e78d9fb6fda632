// Writes the eight instrument archives: every velocity layer and variation of every instrument,
// synthesised (SoundDesign.cpp), quantised to 16 bits and packed with our archive writer.
//
//   tizzo-sounds <output folder> [--wav <folder>] [--only <entry prefix>]
//
// --wav also writes listening previews, decoded back from the archives just written: per instrument
// the first variation of every layer from soft to loud, and eight variations of layer 6.
#include "SoundDesign.h"

#include "InstrumentRegistry.h"
#include "ZQArchiveWriter.h"
#include "ZQSamplerVoice.h"
#include "ZQUnarchiver.h"

#include <juce_audio_formats/juce_audio_formats.h>
#include <juce_core/juce_core.h>

#include <atomic>
#include <cmath>
#include <cstdio>
#include <thread>
#include <vector>

namespace
{
// Passed with bitDepth to encodePackedSample for every entry; quantise scales samples to match
// these 16 bits.
constexpr int framesPerBlock = 32;
constexpr int bitDepth = 16;

// Scales each sample by 32767, rounds half away from zero and clamps to ±32767, so the range stays
// symmetric: 0.5 gives 16383.5, which rounds to 16384, and -1.2 gives -39320, which clamps to
// -32767.
std::vector<int32_t> quantise (const std::vector<float>& frames)
{
    std::vector<int32_t> out (frames.size());
    for (size_t i = 0; i < frames.size(); ++i)
        out[i] = (int32_t) std::clamp (std::lround ((double) frames[i] * 32767.0), -32767l, 32767l);
    return out;
}

// Adds the accent variations first, then layers 8 down to 1. Each variation gives a .qpk sample
// entry and a .qpm entry holding its onset and frame count. The target is written only after every
// entry is added, so an encoding failure returns false with nothing written and the reason left in
// error.
bool buildArchive (int instrument, const juce::File& target, juce::String& error)
{
    const auto& info = instrumentArchives[(size_t) instrument];
    ZQArchiveWriter::ArchiveBuilder builder;

    // Returns false at the first failure. An empty encoded entry counts as one, and the metadata
    // entry is skipped when adding the sample entry failed.
    auto add = [&] (int layer, int variation)
    {
        const auto hit = sounds::synthesise (instrument, layer, variation);
        const auto values = quantise (hit.frames);
        const auto frames = (uint32_t) hit.numFrames();
        auto entry = ZQArchiveWriter::encodePackedSample (values.data(), frames, hit.channels, framesPerBlock, bitDepth);
        const auto base = InstrumentRegistry::entryBaseName (info.prefix, layer, variation);

        if (entry.empty() || ! builder.add (base + ".qpk", std::move (entry))
            || ! builder.add (base + ".qpm", ZQArchiveWriter::makeMetadataEntry ((uint32_t) hit.onset, frames)))
        {
            error = juce::String ("could not encode ") + base;
            return false;
        }
        return true;
    };

    // The order in which the registration looks them up.
    if (info.hasDX)
        for (int j = 1; j <= info.dxCount; ++j)
            if (! add (0, j))
                return false;

    // Loud to soft, variations inner: with three variations the order runs 8/1, 8/2, 8/3, 7/1 …
    // 1/3.
    for (int layer = 8; layer >= 1; --layer)
        for (int j = 1; j <= info.variations; ++j)
            if (! add (layer, j))
                return false;

    if (! builder.writeTo (target))
    {
        error = "could not write " + target.getFullPathName();
        return false;
    }
    return true;
}

// Decodes one registered sample into a buffer at 44.1 kHz, as the player reads it.
void appendDecoded (const ZQSample& s, std::vector<float>& left, std::vector<float>& right)
{
    // Decodes one frame at a time. A mono sample copies channel 0 to both sides, so the preview
    // buffers always grow in stereo.
    ZQSampleDecoder decoder;
    decoder.reset (s);
    for (int32_t f = 0; f < s.frames; ++f)
    {
        decoder.decodeFrame();
        left.push_back (decoder.ringValue (0, 0));
        right.push_back (decoder.ringValue (0, s.channels == 2 ? 1 : 0));
    }
}

bool writeWav (const juce::File& file, const std::vector<float>& left, const std::vector<float>& right)
{
    // Removes any earlier file so the new stream starts empty instead of appending to old data.
    file.deleteFile();
    std::unique_ptr<juce::OutputStream> stream (file.createOutputStream().release());
    if (stream == nullptr)
        return false;

    juce::WavAudioFormat wav;
    std::unique_ptr<juce::AudioFormatWriter> writer (wav.createWriterFor (stream.get(), 44100.0, 2, 24, {}, 0));
    if (writer == nullptr)
        return false;
    // After createWriterFor succeeds the writer owns the stream, so it is released here to avoid a
    // double delete. On failure the unique_ptr still frees it.
    stream.release();

    const float* channels[] = { left.data(), right.data() };
    return writer->writeFromFloatArrays (channels, 2, (int) left.size());
}

// Decodes from the archive just written rather than from the synthesised frames, so the previews
// carry the quantising and packing the player hears. Any entry that fails to load fails the whole
// preview.
bool writePreviews (int instrument, const juce::File& archiveFile, const juce::File& folder)
{
    const auto& info = instrumentArchives[(size_t) instrument];
    ZQUnarchiver archive;
    if (! archive.loadFromFile (archiveFile))
        return false;

    auto gap = [] (std::vector<float>& l, std::vector<float>& r, double seconds)
    {
        // At 44.1 kHz a 0.25 s gap adds 11025 zero frames to each channel.
        l.insert (l.end(), (size_t) (seconds * 44100.0), 0.0f);
        r.insert (r.end(), (size_t) (seconds * 44100.0), 0.0f);
    };

    std::vector<float> l, r;
    for (int layer = 1; layer <= 9; ++layer)
    {
        // Index 9 maps to code 0, so the accent layer plays last, after layer 8, and only for
        // instruments that have one.
        const int code = layer == 9 ? 0 : layer;
        if (code == 0 && ! info.hasDX)
            continue;
        const auto base = InstrumentRegistry::entryBaseName (info.prefix, code, 1);
        ZQSample s;
        if (archive.makeSample (base + ".qpk", base + ".qpm", s) != ZQUnarchiver::SampleCheck::ok)
            return false;
        appendDecoded (s, l, r);
        gap (l, r, 0.25);
    }
    if (! writeWav (folder.getChildFile (juce::String (info.prefix) + "_layers.wav"), l, r))
        return false;

    l.clear();
    r.clear();
    for (int j = 1; j <= 8; ++j)
    {
        const auto base = InstrumentRegistry::entryBaseName (info.prefix, 6, j);
        ZQSample s;
        if (archive.makeSample (base + ".qpk", base + ".qpm", s) != ZQUnarchiver::SampleCheck::ok)
            return false;
        appendDecoded (s, l, r);
        gap (l, r, 0.2);
    }
    return writeWav (folder.getChildFile (juce::String (info.prefix) + "_variations.wav"), l, r);
}
} // namespace

int main (int argc, char** argv)
{
    if (argc < 2)
    {
        std::fprintf (stderr, "usage: tizzo-sounds <output folder> [--wav <folder>] [--only <prefix>]\n");
        return 2;
    }

    const juce::File output = juce::File::getCurrentWorkingDirectory().getChildFile (argv[1]);
    juce::File wavFolder;
    juce::String only;

    // Options are read in pairs; an option with no value after it ends the loop unread.
    for (int i = 2; i + 1 < argc; i += 2)
    {
        const juce::String option (argv[i]);
        if (option == "--wav")
            wavFolder = juce::File::getCurrentWorkingDirectory().getChildFile (argv[i + 1]);
        else if (option == "--only")
            only = argv[i + 1];
        else
        {
            std::fprintf (stderr, "unknown option %s\n", argv[i]);
            return 2;
        }
    }

    // A default juce::File means --wav was not given, so no preview folder is needed.
    if (! output.createDirectory() || (wavFolder != juce::File() && ! wavFolder.createDirectory()))
    {
        std::fprintf (stderr, "cannot create the output folders\n");
        return 1;
    }

    // One worker per instrument, the slow ones first.
    const int order[] = { 5, 3, 2, 6, 1, 7, 0, 4 };
    // Each worker claims the next index into order with an atomic increment, so every instrument
    // is handled by exactly one thread. Each thread writes only its own instrument's slot in
    // errors, and the slots are read only after the joins.
    std::atomic<int> next { 0 };
    std::atomic<bool> failed { false };
    std::vector<juce::String> errors (numInstrumentArchives);

    auto worker = [&]
    {
        for (int k; (k = next++) < numInstrumentArchives;)
        {
            const int instrument = order[k];
            const auto& info = instrumentArchives[(size_t) instrument];
            // --only keeps just the instrument whose prefix equals the whole given string.
            if (only.isNotEmpty() && only != info.prefix)
                continue;

            const auto file = output.getChildFile (info.fileName);
            if (! buildArchive (instrument, file, errors[(size_t) instrument])
                || (wavFolder != juce::File() && ! writePreviews (instrument, file, wavFolder)))
            {
                // buildArchive fills in the error on its own failures, so an empty error here
                // means the previews failed.
                if (errors[(size_t) instrument].isEmpty())
                    errors[(size_t) instrument] = juce::String ("could not write the previews of ") + info.prefix;
                failed = true;
            }
        }
    };

    // hardware_concurrency may report 0, which is clamped to 1. With eight instruments, a ninth
    // thread would find no work.
    const int threads = (int) std::clamp (std::thread::hardware_concurrency(), 1u, 8u);
    std::vector<std::thread> pool;
    for (int t = 0; t < threads; ++t)
        pool.emplace_back (worker);
    for (auto& t : pool)
        t.join();

    // Errors print in instrument index order, not in the order the threads finished.
    for (const auto& e : errors)
        if (e.isNotEmpty())
            std::fprintf (stderr, "tizzo-sounds: %s\n", e.toRawUTF8());

    // Any build or preview failure exits with 1; usage errors already returned 2.
    return failed ? 1 : 0;
}
