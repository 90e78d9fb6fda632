// The block render must not allocate once it has warmed up: every operator new on the rendering
// thread is counted while a flag of that thread is set.
#include "ProcessorFixtures.h"

#include <cstdlib>
#include <new>

namespace
{
    thread_local bool countAllocations = false;
    thread_local long allocationsCounted = 0;

    void* allocate (std::size_t size)
    {
        if (countAllocations)
            ++allocationsCounted;

        if (void* p = std::malloc (size == 0 ? 1 : size))
            return p;

        throw std::bad_alloc();
    }

    void* allocateNoThrow (std::size_t size) noexcept
    {
        if (countAllocations)
            ++allocationsCounted;

        return std::malloc (size == 0 ? 1 : size);
    }

    // Counts the allocations of this thread for its lifetime.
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
}

TEST (ProcessorAllocation, CountingWorks)
{
    AllocationCounter counter;
    auto* p = new int (3);
    delete p;
    EXPECT_EQ (counter.count(), 1);
}

TEST (ProcessorAllocation, ProcessBlockAllocatesNothingAfterWarmUp)
{
    TizzoAudioProcessor p;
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

    long warmUp = 0;
    exercise (p, head, buffers, midi, warmUp);

    long allocations = 0;
    for (int pass = 0; pass < 3; ++pass)
        exercise (p, head, buffers, midi, allocations);

    EXPECT_EQ (allocations, 0);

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

    allocations = 0;
    exercise (p, head, buffers, midi, allocations);
    EXPECT_EQ (allocations, 0);
}
