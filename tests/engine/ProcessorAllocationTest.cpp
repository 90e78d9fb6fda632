// The block render must not allocate or free once it has warmed up: every operator new and delete
// and every malloc, calloc, realloc and free (the framework's buffers use those) on the rendering
// thread is counted while a flag of that thread is set. In a sanitizer build the sanitizer owns
// malloc; its allocation hooks count there instead.
#include "ProcessorFixtures.h"
#include "support/TestProcessor.h"

#include <cstdlib>
#include <new>

#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
 #define TIZZO_SANITIZER_ALLOCATOR 1
#elif defined(__has_feature)
 #if __has_feature(address_sanitizer) || __has_feature(thread_sanitizer)
  #define TIZZO_SANITIZER_ALLOCATOR 1
 #endif
#endif

#if TIZZO_SANITIZER_ALLOCATOR
// From the sanitizers' public interface (sanitizer/allocator_interface.h, which not every toolchain
// installs).
extern "C" int __sanitizer_install_malloc_and_free_hooks (void (*mallocHook) (const volatile void*, size_t),
                                                          void (*freeHook) (const volatile void*));
#endif

namespace
{
    thread_local bool countAllocations = false;
    thread_local long allocationsCounted = 0;

    inline void noteAllocation() noexcept
    {
        if (countAllocations)
            ++allocationsCounted;
    }

    // Counts the allocations and frees of this thread for its lifetime.
    struct AllocationCounter
    {
        AllocationCounter()
        {
            allocationsCounted = 0;
            countAllocations = true;
        }

        ~AllocationCounter() { countAllocations = false; }

        long count() const { return allocationsCounted; }
    };
}

#if TIZZO_SANITIZER_ALLOCATOR
namespace
{
    void onMalloc (const volatile void*, size_t) { noteAllocation(); }
    void onFree (const volatile void* p) { if (p != nullptr) noteAllocation(); }

    const bool hooksInstalled = __sanitizer_install_malloc_and_free_hooks (onMalloc, onFree) != 0;
}
#else
// glibc's own entry points, which our replacements forward to.
extern "C"
{
    void* __libc_malloc (size_t);
    void* __libc_calloc (size_t, size_t);
    void* __libc_realloc (void*, size_t);
    void __libc_free (void*);

    void* malloc (size_t size)
    {
        noteAllocation();
        return __libc_malloc (size);
    }

    void* calloc (size_t count, size_t size)
    {
        noteAllocation();
        return __libc_calloc (count, size);
    }

    void* realloc (void* p, size_t size)
    {
        noteAllocation();
        return __libc_realloc (p, size);
    }

    void free (void* p)
    {
        if (p != nullptr)
            noteAllocation();
        __libc_free (p);
    }
}

namespace
{
    void* allocate (std::size_t size)
    {
        if (void* p = std::malloc (size == 0 ? 1 : size))
            return p;

        throw std::bad_alloc();
    }

    void* allocateNoThrow (std::size_t size) noexcept { return std::malloc (size == 0 ? 1 : size); }
}

void* operator new (std::size_t size) { return allocate (size); }
void* operator new[] (std::size_t size) { return allocate (size); }
void* operator new (std::size_t size, const std::nothrow_t&) noexcept { return allocateNoThrow (size); }
void* operator new[] (std::size_t size, const std::nothrow_t&) noexcept { return allocateNoThrow (size); }
void operator delete (void* p) noexcept { std::free (p); }
void operator delete[] (void* p) noexcept { std::free (p); }
void operator delete (void* p, std::size_t) noexcept { std::free (p); }
void operator delete[] (void* p, std::size_t) noexcept { std::free (p); }
void operator delete (void* p, const std::nothrow_t&) noexcept { std::free (p); }
void operator delete[] (void* p, const std::nothrow_t&) noexcept { std::free (p); }
#endif

using namespace proctest;

namespace
{
    // One pass over everything a session does to the render: notes starting and stopping inside
    // blocks and on their edges, every room, parameter moves (ramps, shelf redesign), tempo and
    // transport changes, a block without play head, huge blocks rendered in chunks.
    void exercise (TizzoAudioProcessor& p, TestPlayHead& head, std::vector<juce::AudioBuffer<float>>& buffers,
                   juce::MidiBuffer& midi, long& allocations)
    {
        int step = 0;
        for (auto& buffer : buffers)
        {
            const int n = buffer.getNumSamples();
            midi.clear();

            for (int s = 0; s < ZQ_NUM_SLOTS; ++s)
            {
                const int at = (s * 37 + step * 11) % std::max (1, n);
                if ((step + s) % 3 == 0)
                    midi.addEvent (juce::MidiMessage::noteOn (1 + s % 16, 60 + s, (juce::uint8) (40 + s * 7)), at);
                else if ((step + s) % 5 == 0)
                    midi.addEvent (juce::MidiMessage::noteOff (1 + s % 16, 60 + s), at);
            }
            // Now and then a block crowded with notes: the render must take them as they are.
            if (step % 9 == 3)
                for (int k = 0; k < 3000; ++k)
                    midi.addEvent (juce::MidiMessage::noteOn (1, 60 + k % 12, (juce::uint8) 90), k % std::max (1, n));
            midi.addEvent (juce::MidiMessage::controllerEvent (1, 7, 100), 0);
            midi.addEvent (juce::MidiMessage::pitchWheel (1, 9000), n > 1 ? n - 1 : 0);

            p.roomType = step % ZQ_NUM_ROOM_TYPES;
            setParam (p, ZQParamHiShelf, (float) (step % 7) / 6.0f);
            setParam (p, ZQParamOutputVolume, 0.4f + 0.05f * (float) (step % 5));
            setParam (p, ZQParamRoomLevel, (float) (step % 4) / 3.0f);
            setParam (p, ZQParamReverbLevel, (float) (step % 3) / 2.0f);
            setParam (p, ZQParamReverbDecay, (float) (step % 6) / 5.0f);
            setSlotParam (p, step % ZQ_NUM_SLOTS, ZQSlotParamPan, (float) (step % 9) / 8.0f);

            head.bpm = step % 4 == 0 ? 96.0 : 128.0;
            head.playing = step % 7 != 6;
            p.setPlayHead (step % 5 == 4 ? nullptr : &head);

            {
                AllocationCounter counter;
                p.processBlock (buffer, midi);
                allocations += counter.count();
            }

            head.ppq += (double) n * head.bpm / 60.0 / 48000.0;
            ++step;
        }

        p.setPlayHead (nullptr);
    }

    // The allocations of three passes after a warm-up pass over the same blocks.
    long allocationsAfterWarmUp (TizzoAudioProcessor& p, TestPlayHead& head,
                                 std::vector<juce::AudioBuffer<float>>& buffers, juce::MidiBuffer& midi)
    {
        long warmUp = 0;
        exercise (p, head, buffers, midi, warmUp);

        long allocations = 0;
        for (int pass = 0; pass < 3; ++pass)
            exercise (p, head, buffers, midi, allocations);
        return allocations;
    }
}

// The counter sees what the framework's containers do, not only operator new: a MidiBuffer, an
// AudioBuffer and an Array that grow, and the frees when they go.
TEST (ProcessorAllocation, CountingSeesEveryKindOfAllocation)
{
   #if TIZZO_SANITIZER_ALLOCATOR
    ASSERT_TRUE (hooksInstalled);
   #endif

    struct Case { const char* what; std::function<void()> grow; };
    const Case cases[] = {
        { "new and delete", [] { auto* p = new int (3); delete p; } },
        { "malloc and free", [] { void* volatile p = std::malloc (24); std::free (p); } },
        { "calloc", [] { void* volatile p = std::calloc (3, 8); std::free (p); } },
        { "realloc", [] { void* volatile p = std::realloc (nullptr, 16); p = std::realloc (p, 4096); std::free (p); } },
        { "a MidiBuffer that grows", [] {
              juce::MidiBuffer m;
              for (int i = 0; i < 100; ++i)
                  m.addEvent (juce::MidiMessage::noteOn (1, 60, (juce::uint8) 100), i);
          } },
        { "an AudioBuffer that grows", [] { juce::AudioBuffer<float> b (2, 16); b.setSize (2, 4096); } },
        { "an Array that grows", [] { juce::Array<int> a; for (int i = 0; i < 1000; ++i) a.add (i); } },
    };

    for (const auto& c : cases)
    {
        long counted = 0;
        {
            AllocationCounter counter;
            c.grow();
            counted = counter.count();
        }
        EXPECT_GT (counted, 0) << c.what;
    }

    // Other threads are not counted.
    std::atomic<bool> go { false };
    std::thread other ([&go]
    {
        while (! go.load())
            std::this_thread::yield();
        juce::MidiBuffer m;
        m.addEvent (juce::MidiMessage::noteOn (1, 60, (juce::uint8) 100), 0);
    });

    long counted = 0;
    {
        AllocationCounter counter;
        go = true;
        other.join();
        counted = counter.count();
    }
    EXPECT_EQ (counted, 0);
}

// The test below would catch a MidiBuffer that grows inside processBlock: a block whose MIDI the
// processor copied into a buffer of its own, as it once did, is counted once the copy outgrows the
// room set aside for it (here 2048 x 16 bytes, which the framework rounds up by half).
TEST (ProcessorAllocation, AMidiCopyInsideTheRenderIsCaught)
{
    juce::MidiBuffer host;
    for (int i = 0; i < 8000; ++i)
        host.addEvent (juce::MidiMessage::noteOn (1, 60 + i % 12, (juce::uint8) 100), i % 512);

    juce::MidiBuffer copy;
    copy.ensureSize (2048 * 16);

    AllocationCounter counter;
    copy.clear();
    for (const auto meta : host)
        copy.addEvent (meta.data, meta.numBytes, meta.samplePosition);
    EXPECT_GT (counter.count(), 0);
}

TEST (ProcessorAllocation, ProcessBlockAllocatesNothingAfterWarmUp)
{
    TestSupport::Processor p;
    prepare (p, 48000.0, 512);

    // Blocks of the announced size and of other sizes, up to ones far longer than the buffers.
    std::vector<juce::AudioBuffer<float>> buffers;
    for (int n : { 512, 512, 1, 100, 511, 512, 16001, 512, 32768, 300, 512, 512, 7, 2048, 512, 512, 64, 512 })
        buffers.emplace_back (2, n);
    for (int i = 0; i < 6; ++i)
        for (int n : { 512, 256, 512, 480 })
            buffers.emplace_back (2, n);

    juce::MidiBuffer midi;
    midi.ensureSize (4096);
    TestPlayHead head;

    EXPECT_EQ (allocationsAfterWarmUp (p, head, buffers, midi), 0);

    // A state restore and a new reverb type from another thread do not make the render allocate.
    const auto state = stateOf (p);
    std::thread other ([&]
    {
        p.setStateInformation (state.getData(), (int) state.getSize());
        int size = 0;
        if (const char* preset = BinaryData::getNamedResource (REVERB_TYPE_FILENAMES[5], size))
            p.setReverbState (preset, size);
    });
    other.join();

    long allocations = 0;
    exercise (p, head, buffers, midi, allocations);
    EXPECT_EQ (allocations, 0);
}

// A host that announces a large block and sends small ones, or splits its blocks where parameters
// are automated: sizes below, at and above the rooms' partitions, in an irregular order.
TEST (ProcessorAllocation, SmallAndVaryingBlocksUnderALargeAnnouncedBlockAllocateNothing)
{
    TestSupport::Processor p;
    prepare (p, 48000.0, 8192);

    std::vector<juce::AudioBuffer<float>> buffers;
    for (int i = 0; i < 40; ++i)
        buffers.emplace_back (2, 32);
    for (int n : { 1, 31, 33, 17, 64, 239, 4096, 3, 8192, 5000, 100, 2, 2047, 32, 129 })
        buffers.emplace_back (2, n);

    juce::MidiBuffer midi;
    midi.ensureSize (4096);
    TestPlayHead head;

    EXPECT_EQ (allocationsAfterWarmUp (p, head, buffers, midi), 0);
}

// Silence has its own paths: the room and the shelves skipping their work, the whole output stage
// handing out zeros, and the block in which a note wakes it all up again.
TEST (ProcessorAllocation, SilenceAndTheBlockThatEndsItAllocateNothing)
{
    TestSupport::Processor p;
    for (int s = 0; s < ZQ_NUM_SLOTS; ++s)
        setSlotParam (p, s, ZQSlotParamReverb, 0.0f);
    setParam (p, ZQParamRoomLevel, 1.0f);
    prepare (p, 48000.0, 256);

    juce::AudioBuffer<float> buffer (2, 256);
    juce::MidiBuffer midi;
    midi.ensureSize (4096);

    auto renderBlocks = [&] (int blocks, const std::function<void (int)>& addMidi)
    {
        long counted = 0;
        for (int b = 0; b < blocks; ++b)
        {
            midi.clear();
            addMidi (b);
            AllocationCounter counter;
            p.processBlock (buffer, midi);
            counted += counter.count();
        }
        return counted;
    };

    renderBlocks (200, [&] (int b) {
        if (b == 0)
            for (int s = 0; s < ZQ_NUM_SLOTS; ++s)
                midi.addEvent (juce::MidiMessage::noteOn (1, 60 + s, (juce::uint8) 100), 0);
    });

    long allocations = renderBlocks (1000, [&] (int b) {
        if (b == 0)
            for (int s = 0; s < ZQ_NUM_SLOTS; ++s)
                midi.addEvent (juce::MidiMessage::noteOff (1, 60 + s), 5);
    });
    EXPECT_TRUE (p.isRoomIdle());

    allocations += renderBlocks (100, [&] (int b) {
        if (b == 0)
            midi.addEvent (juce::MidiMessage::noteOn (1, 62, (juce::uint8) 100), 131);
    });
    EXPECT_FALSE (p.isRoomIdle());
    EXPECT_EQ (allocations, 0);
}
