// Processors made on several host threads at once share one sound set; their audio threads then
// play from it at the same time.
#include "InstrumentArchiveFixtures.h"

#include "InstrumentRegistry.h"
#include "ZQSampler.h"

#include <gtest/gtest.h>
#include <juce_core/juce_core.h>

#include <atomic>
#include <thread>
#include <vector>

using namespace archive_fixtures;

// Eight threads start together, each acquires the sound set for one temporary root holding tiny
// archives, then drives its own sampler from that set and sums the left output. The test passes
// only if every thread got the same set object, every sampler produced nonzero audio, and the set
// reports everything loaded.
TEST (InstrumentSoundSetThread, ConcurrentProcessorsShareOneSetAndPlayFromIt)
{
    juce::TemporaryFile temp;
    const auto root = temp.getFile();
    const auto sounds = root.getChildFile ("appdata").getChildFile ("sounds");
    ASSERT_TRUE (sounds.createDirectory());
    // Each archive holds only variation 1 of layers 1 to 8, 400 frames with onset 20, so whichever
    // layer a thread uses has a sample.
    for (const auto& info : instrumentArchives)
    {
        ZQArchiveWriter::ArchiveBuilder builder;
        for (int layer = 1; layer <= 8; ++layer)
            addTinySample (builder, InstrumentRegistry::entryBaseName (info.prefix, layer, 1), 400, 20);
        ASSERT_TRUE (builder.writeTo (sounds.getChildFile (info.fileName)));
    }

    constexpr int numThreads = 8;
    std::vector<std::shared_ptr<const InstrumentSoundSet>> sets (numThreads);
    std::vector<float> energy (numThreads, 0.0f);
    // Each thread bumps ready and then spins until all eight have, so the acquire calls overlap as
    // closely as possible.
    std::atomic<int> ready { 0 };
    std::vector<std::thread> threads;

    for (int t = 0; t < numThreads; ++t)
        threads.emplace_back ([&, t]
        {
            ++ready;
            while (ready.load() < numThreads)
                std::this_thread::yield();

            sets[(size_t) t] = InstrumentSoundSet::acquire (root);

            ZQSampler sampler (&sets[(size_t) t]->getRegistry());
            sampler.setChoiceMode (1 + t % 8, ZQSampler::choiceSequence);
            sampler.noteGain[(size_t) (1 + t % 8)] = 1.0f;
            float sum = 0.0f;
            for (int block = 0; block < 50; ++block)
            {
                // Block b sends value 1+(b*13)%127 (block 2 gives 27) with b%7 as the third
                // argument.
                sampler.trig (1 + t % 8, 1 + (block * 13) % 127, block % 7);
                sampler.render (64);
                for (int i = 0; i < 64; ++i)
                    sum += std::abs (sampler.getMixBuffer()[i].left);
            }
            energy[(size_t) t] = sum;
        });

    for (auto& t : threads)
        t.join();

    for (int t = 0; t < numThreads; ++t)
    {
        // Equal shared pointers show that acquire returned one shared set to all threads.
        EXPECT_EQ (sets[(size_t) t], sets[0]);
        EXPECT_GT (energy[(size_t) t], 0.0f) << t;
    }
    EXPECT_TRUE (sets[0]->getLoadResult().allLoaded());

    sets.clear();
    root.deleteRecursively();
}
