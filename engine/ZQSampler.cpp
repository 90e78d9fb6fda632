#include "ZQSampler.h"

#include "InstrumentRegistry.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace
{
inline bool isMidiValue (int v) noexcept { return v >= 0 && v < 128; }

// Values that reach a hit from outside are kept finite and in a range the render can live with:
// a step of zero would hold a voice forever and a huge one would decode a whole sample in one output
// sample; negative envelope exponents would blow the hit up at its ends.
constexpr float minStep = 1.0f / 1024.0f;
constexpr float maxStep = 8.0f;
constexpr float maxExponent = 64.0f;

inline float finiteOr (float v, float fallback) noexcept { return std::isfinite (v) ? v : fallback; }

// Zeros samples from .. to - 1 of the three scratch buffers: all-zero bytes are +0.0f, and the
// library's fill is quicker than a loop the compiler builds for the baseline processor.
void clearBuffers (ZQSampleFrame* mix, float* left, float* right, int from, int to) noexcept
{
    const auto n = (size_t) (to - from);
    std::memset (static_cast<void*> (mix + from), 0, n * sizeof (ZQSampleFrame));
    std::memset (left + from, 0, n * sizeof (float));
    std::memset (right + from, 0, n * sizeof (float));
}
} // namespace

ZQSampler::ZQSampler (const InstrumentRegistry* r)
    : registry (r),
      mixBuffer (new SampleFrame[(size_t) maxBlockSize]()),
      sendLeft (new float[(size_t) maxBlockSize]()),
      sendRight (new float[(size_t) maxBlockSize]())
{
    notePanGains.fill ({ 1.0f, 1.0f });
    noteReverbSend.fill (0.0f);
    noteGain.fill (0.7f);
    notePitch.fill (1.0f);
    noteDuration.fill (1.0f);
}

ZQSampler::~ZQSampler() = default;

//==============================================================================
void ZQSampler::midiIn (unsigned char status, unsigned char data1, unsigned char data2, int sampleOffset)
{
    if ((status >> 4) == 0x9 && data2 != 0)
        trig ((int) data1, (int) data2, sampleOffset);
}

void ZQSampler::trig (int note, int velocity, int sampleOffset)
{
    trig (note, velocity, sampleOffset, chooseVariation (note, velocity));
}

void ZQSampler::setChoiceMode (int note, int mode) noexcept
{
    if (isMidiValue (note))
        noteStates[(size_t) note].choiceMode = mode;
}

uint32_t ZQSampler::nextRandom() noexcept
{
    // xorshift32: enough to spread picks over at most 40 variations.
    uint32_t x = randomState;
    x ^= x << 13;
    x ^= x >> 17;
    x ^= x << 5;
    randomState = x;
    return x >> 1;
}

const ZQSample* ZQSampler::chooseVariation (int note, int velocity) noexcept
{
    if (registry == nullptr || ! isMidiValue (note) || ! isMidiValue (velocity))
        return nullptr;

    const int count = registry->getCount (note, velocity);
    if (count <= 0)
        return nullptr;

    NoteState& t = noteStates[(size_t) note];
    auto& last = t.lastChoice[(size_t) velocity];
    int index;

    if (t.choiceMode == choiceCycleFromLast)
    {
        index = (int) (((int64_t) last + 1) % count);
    }
    else if (t.choiceMode == choiceSequence)
    {
        if (t.sequenceCounter >= count || t.sequenceCounter < 0)
            t.sequenceCounter = 0;
        index = t.sequenceCounter % count;
        t.sequenceCounter += 1;
    }
    else
    {
        const int r = (int) (nextRandom() % (uint32_t) count);
        index = r == last ? (int) (((int64_t) last + 1) % count) : r;
    }

    // lastChoice may have been left by a larger table of another velocity only through outside
    // writes; a negative remainder would index outside the list.
    if (index < 0)
        index = 0;

    last = index;
    return registry->getSamples (note, velocity)[index];
}

//==============================================================================
int ZQSampler::takeVoice() noexcept
{
    const int start = nextVoiceIndex;
    int taken = (start + numVoices - 1) % numVoices;

    for (int probe = 0; probe < numVoices - 1; ++probe)
    {
        const int index = (start + probe) % numVoices;
        if (! voices[(size_t) index].active)
        {
            taken = index;
            break;
        }
    }

    nextVoiceIndex = (taken + 1) % numVoices;
    return taken;
}

void ZQSampler::unlinkVoice (PlaybackVoice& v) noexcept
{
    if (! v.inList)
        return;

    PlaybackVoice* previous = nullptr;
    for (auto* p = firstActiveVoice; p != nullptr; previous = p, p = p->next)
    {
        if (p != &v)
            continue;

        if (previous != nullptr)
            previous->next = p->next;
        else
            firstActiveVoice = p->next;

        if (lastActiveVoice == p)
            lastActiveVoice = previous;
        break;
    }

    v.next = nullptr;
    v.inList = false;
}

void ZQSampler::appendVoice (PlaybackVoice& v) noexcept
{
    unlinkVoice (v);
    v.next = nullptr;
    v.inList = true;

    if (lastActiveVoice != nullptr)
        lastActiveVoice->next = &v;
    else
        firstActiveVoice = &v;

    lastActiveVoice = &v;
}

void ZQSampler::trig (int note, int velocity, int sampleOffset, const ZQSample* sample)
{
    if (! isMidiValue (note) || ! isMidiValue (velocity))
        return;

    PlaybackVoice& v = voices[(size_t) takeVoice()];

    if (sample == nullptr)
        sample = chooseVariation (note, velocity);

    if (sample == nullptr)
        return;

    const auto n = (size_t) note;
    float step = ((float) ZQPackedFormat::nativeSampleRate / sampleRate) * finiteOr (notePitch[n], 1.0f);
    step = std::clamp (finiteOr (step, 1.0f), minStep, maxStep);

    const float hitGain = finiteOr (noteGain[n], 0.0f);
    const float hitSend = finiteOr (noteReverbSend[0], 0.0f);
    const float hitExponent = std::clamp (finiteOr (noteDuration[n], 1.0f), 0.0f, maxExponent);

    v.start (*sample, sampleOffset, step, hitGain, hitSend, hitExponent);
    v.active = true;
    appendVoice (v);
}

//==============================================================================
void ZQSampler::render (int numSamples) noexcept
{
    const int n = std::clamp (numSamples, 0, maxBlockSize);

    // A slot between hits renders nothing: its buffers are cleared once and then left alone.
    if (firstActiveVoice == nullptr)
    {
        if (clearedExtent < n)
        {
            clearBuffers (mixBuffer.get(), sendLeft.get(), sendRight.get(), clearedExtent, n);
            clearedExtent = n;
        }

        lastActiveVoice = nullptr;
        return;
    }

    clearedExtent = 0;
    clearBuffers (mixBuffer.get(), sendLeft.get(), sendRight.get(), 0, n);

    // Each voice adds its whole block before the next one starts; every buffer cell still receives
    // the voices' values in list order, so the sums are the same as sample-by-sample mixing. A voice
    // that ended is taken out of the list right after its render, in the same walk.
    const SampleFrame pan = notePanGains[0];
    PlaybackVoice* previous = nullptr;

    for (auto* v = firstActiveVoice; v != nullptr;)
    {
        v->render (mixBuffer.get(), sendLeft.get(), sendRight.get(), n, pan.left, pan.right);
        auto* following = v->next;

        if (! v->active)
        {
            if (previous != nullptr)
                previous->next = following;
            else
                firstActiveVoice = following;

            v->next = nullptr;
            v->inList = false;
        }
        else
        {
            previous = v;
        }

        v = following;
    }

    lastActiveVoice = previous;
}

void ZQSampler::stopAllVoices() noexcept
{
    for (auto& v : voices)
    {
        v.stop();
        v.next = nullptr;
        v.inList = false;
    }

    firstActiveVoice = nullptr;
    lastActiveVoice = nullptr;
    nextVoiceIndex = 0;
}

void ZQSampler::setSampleRate (float rate) noexcept
{
    if (std::isfinite (rate) && rate > 0.0f)
        sampleRate = rate;
}

int ZQSampler::getNumVoicesInUse() const noexcept
{
    int count = 0;
    for (auto* v = firstActiveVoice; v != nullptr; v = v->next)
        ++count;
    return count;
}
