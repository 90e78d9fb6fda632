#include "ShakerVoice.h"

#include "AtomicPeak.h"
#include "DesignLimits.h"
#include "Vexmar.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <new>
#include <utility>

namespace
{
constexpr auto relaxed = std::memory_order_relaxed;

// Offsets further than this from the render call are not a hit the slot can place; they only
// arise from absurd inputs and are dropped rather than overflowing.
constexpr double maxHitOffset = 1.0e9;

bool isUsableRate (double r) noexcept { return std::isfinite (r) && r > 0.0; }

// A parameter copy held to 0..1; anything that is not a number takes the fallback.
float unitOr (float v, float fallback) noexcept
{
    return std::isfinite (v) ? std::clamp (v, 0.0f, 1.0f) : fallback;
}

// std::floor of a value that is not negative, without a library call where the value fits a
// 64-bit integer (there truncation is the floor).
double wholePart (double x) noexcept
{
    return x >= 0.0 && x < 0x1.0p62 ? (double) (std::int64_t) x : std::floor (x);
}

// Equal to the last bit (a zero's sign included).
bool sameBits (double a, double b) noexcept
{
    std::uint64_t x, y;
    std::memcpy (&x, &a, sizeof x);
    std::memcpy (&y, &b, sizeof y);
    return x == y;
}

// std::fmod (x, n) without the library's long division in the common cases; bit for bit only for
// a whole-number n, which every caller passes (a pattern length in beats). Then q n, with the
// truncated quotient q, is an integer below 2^53 and exact, and the remainder of two doubles is
// always exactly representable, so when x - q n lands strictly between 0 and n on the side of x,
// the subtraction is exact and is the remainder. For another n the product q n rounds and the last
// digit can differ from fmod's (n = 0.1). A quotient that came out one off, a zero remainder (whose
// sign fmod takes from x), huge or non-finite values are left to the library.
double remainderOf (double x, double n) noexcept
{
    jassert (n >= 1.0 && n == std::floor (n));

    if (std::abs (x) < n)
        return x;

    if (std::abs (x) < 0x1.0p52)
    {
        const double r = x - std::trunc (x / n) * n;
        if (x > 0.0 ? (r > 0.0 && r < n) : (r < 0.0 && r > -n))
            return r;
    }

    return std::fmod (x, n);
}

// x - n, ..., so that the result lies in -n/2 .. n/2.
double wrappedDifference (double x, double n) noexcept
{
    double d = remainderOf (x, n);
    if (d > 0.5 * n)
        d -= n;
    else if (d < -0.5 * n)
        d += n;
    return d;
}
} // namespace

//==============================================================================
float ShakerVoice::Biquad::process (float x) noexcept
{
    float y = b0 * x + s1;
    if (y >= -1.0e-8f && y <= 1.0e-8f)
        y = 0.0f;
    s1 = b1 * x - a1 * y + s2;
    s2 = b2 * x - a2 * y;
    return y;
}

ShakerVoice::Biquad ShakerVoice::makeLowPass (float filter, double rate) noexcept
{
    const float f = unitOr (filter, 1.0f);
    auto fc = (double) (500.0f + 21500.0f * f * f);

    // From 44.1 kHz on the cutoff lies below Nyquist; a slower host rate must not turn the design
    // unstable.
    if (! isUsableRate (rate))
        rate = 44100.0;
    fc = limitDesignFrequency (fc, rate);

    const double c = 1.0 / std::tan (juce::MathConstants<double>::pi * fc / rate);
    const double q = 1.4285714285714286;
    const double a = 1.0 / (1.0 + c * q + c * c);

    Biquad b;
    b.b0 = (float) a;
    b.b1 = (float) (2.0 * a);
    b.b2 = (float) a;
    b.a1 = (float) (2.0 * a * (1.0 - c * c));
    b.a2 = (float) (a * (1.0 - c * q + c * c));
    b.active = true;
    return b;
}

//==============================================================================
ShakerVoice::ShakerVoice (ShakerSynth* owner, int voiceIndex)
    : synth (owner), index (voiceIndex),
      weights (new float[(size_t) ZQSampler::maxBlockSize]),
      laneStorage (new float[4 * (size_t) ZQSampler::maxBlockSize + 4])
{
    const auto address = reinterpret_cast<std::uintptr_t> (laneStorage.get());
    lanes = laneStorage.get() + ((16 - address % 16) % 16) / sizeof (float);

    jassert (owner != nullptr);
    slot.store (juce::jlimit (0, ShakerSynth::numSlots - 1, voiceIndex), relaxed);
    fadeInTime.store (ShakerSynth::defaultFadeIn, relaxed);
    fadeOutTime.store (ShakerSynth::defaultFadeOut, relaxed);
    lookAhead = lookAheadSamples (sampleRate.load (relaxed));
}

ShakerVoice::~ShakerVoice() = default;

ZQSequencer& ShakerVoice::sequencer() const noexcept
{
    return synth->slotSequencers[(size_t) slot.load (relaxed)];
}

ZQSampler& ShakerVoice::sampler() const noexcept
{
    return synth->slotSamplers[(size_t) slot.load (relaxed)];
}

int ShakerVoice::lookAheadSamples (double rate) noexcept
{
    if (! isUsableRate (rate))
        return 0;
    return (int) std::min (rate * lookAheadSeconds, 1.0e8);
}

double ShakerVoice::slotStartPosition (double p, int length, int syncMode, double alignmentPpq) noexcept
{
    const double n = (double) juce::jlimit (1, ZQSequencer::numBeats, length);
    return positionInPattern (p, n, syncMode, syncMode == 1 ? alignmentBeat (alignmentPpq, n) : 0.0);
}

double ShakerVoice::alignmentBeat (double alignmentPpq, double n) noexcept
{
    if (! std::isfinite (alignmentPpq))
        return 0.0;
    return (double) std::round ((float) remainderOf (alignmentPpq, n));
}

double ShakerVoice::positionInPattern (double p, double n, int syncMode, double alignment) noexcept
{
    if (syncMode == 0 || ! std::isfinite (p))
        return 0.0;

    double x = remainderOf (syncMode == 1 ? p - alignment : p, n);

    if (x < 0.0)
        x += n;

    // A tiny negative remainder rounds up to the length itself: that is the pattern start.
    return x >= n ? 0.0 : x;
}

//==============================================================================
bool ShakerVoice::canPlaySound (juce::SynthesiserSound* sound)
{
    return dynamic_cast<ShakerSound*> (sound) != nullptr;
}

void ShakerVoice::startNote (int, float, juce::SynthesiserSound*, int)
{
    for (auto& f : filters)
        f.clear();

    // The synthesiser hands this voice only the notes of its own slot; tying the slot to the
    // voice keeps two voices from ever playing one slot.
    const int s = slot.load (relaxed);
    fadeInTime.store (unitOr (synth->slotFadeIn[(size_t) s].load (relaxed), 0.0f), relaxed);
    fadeOutTime.store (unitOr (synth->slotFadeOut[(size_t) s].load (relaxed), 0.0f), relaxed);
    sequencer().isPlaying.store (1, relaxed);

    if (isRunning.load (relaxed) != 0)
    {
        // Resume: the pattern goes on where it is and the fade rises from its current level.
        fadeState.store (1, relaxed);
        return;
    }

    isRunning.store (1, relaxed);
    fadeLevel.store (0.0, relaxed);
    fadeState.store (1, relaxed);

    // Where the pattern starts depends on the host position at the note's own sample, which the
    // next render call knows.
    pendingStart = true;
}

void ShakerVoice::stopNote (float, bool)
{
    sequencer().isPlaying.store (0, relaxed);

    if (isRunning.load (relaxed) != 0)
        fadeState.store (2, relaxed);
}

void ShakerVoice::setCurrentPlaybackSampleRate (double newRate)
{
    if (! isUsableRate (newRate))
        return;

    SequencerVoice::setCurrentPlaybackSampleRate (newRate);

    if (newRate == sampleRate.load (relaxed))
        return;

    sampleRate.store (newRate, relaxed);
    lookAhead = lookAheadSamples (newRate);

    // Hits waiting for their sample were placed at the old rate; the pattern is scheduled again
    // from the position heard now.
    if (isRunning.load (relaxed) != 0 && ! pendingStart)
        restartWindowAt (heard);
}

void ShakerVoice::silence() noexcept
{
    sampler().stopAllVoices();

    if (isRunning.load (relaxed) != 0 && ! pendingStart)
        restartWindowAt (heard);
}

//==============================================================================
void ShakerVoice::restartWindowAt (double position) noexcept
{
    heard = position;
    windowEnd = position;
    windowContinues = false;
    cancelPendingHits();
}

void ShakerVoice::cancelPendingHits() noexcept
{
    // Hits that never start give back their variation choices, latest first, so the sequence
    // goes on from the last hit that did start: what a slot plays next does not depend on how
    // far ahead the render calls happened to have scheduled.
    auto& smp = sampler();
    for (int i = numPending; --i >= 0;)
    {
        const auto& hit = pending[(size_t) i];
        auto& state = smp.getNoteState (hit.note);
        state.sequenceCounter = hit.counterBefore;
        state.lastChoice[(size_t) hit.velocity] = hit.lastChoiceBefore;
    }

    numPending = 0;
    earliestDue = std::numeric_limits<juce::int64>::max();
    numPendingPublished.store (0, relaxed);
}

forcedinline void ShakerVoice::setTempo (double bpm) noexcept
{
    auto& seq = sequencer();

    float rate = seq.sampleRate.load (relaxed);
    if (! isUsableRate ((double) rate))
        rate = (float) sampleRate.load (relaxed);

    const auto bpmF = (float) bpm;

    // The tempo is the same call after call; its divisions are redone only when it or the rate
    // changed (a value that is not a number never matches, so it is always looked at anew).
    if (! (bpmF == tempo.bpm && rate == tempo.rate))
    {
        const float beatsPerSecond = bpmF / 60.0f;
        if (! (beatsPerSecond > 0.0f) || ! std::isfinite (beatsPerSecond))
            return;

        tempo.bpm = bpmF;
        tempo.rate = rate;
        tempo.beatsPerSample = (double) beatsPerSecond / (double) rate;
        tempo.samplesPerBeat = (double) rate / (double) beatsPerSecond;
    }

    beatsPerSample = tempo.beatsPerSample;
    samplesPerBeat = tempo.samplesPerBeat;
    seq.bpm.store (bpmF, relaxed);
    seq.beatsPerSample.store (beatsPerSample, relaxed);
    seq.samplesPerBeat.store (samplesPerBeat, relaxed);
}

void ShakerVoice::alignVariationSequence (double startPosition) noexcept
{
    auto& seq = sequencer();
    const int instrument = seq.viewState.instrument.load (relaxed);
    if (instrument < 0 || instrument >= ZQ_NUM_INSTRUMENTS)
        return;

    // Give the sequence counter the parity of the number of events before the start, so that a
    // start in the middle of the pattern picks the variations the pattern would have reached. The
    // first window plays the events down to selectionTolerance before the start, so only those
    // further back count as past: a start a rounding error after an event plays it as the event's
    // own first hit, with the variation a start on it would give.
    const int k = seq.countEventsBefore (startPosition - ZQSequencer::selectionTolerance);
    auto& state = sampler().getNoteState (instrumentMidiNotes[instrument]);
    const int counter = state.sequenceCounter;

    if (((counter % 2) + 2) % 2 == 1 - (k % 2))
        state.sequenceCounter = counter == std::numeric_limits<int>::max() ? 0 : counter + 1;
}

//==============================================================================
void ShakerVoice::renderNextBlock (juce::AudioBuffer<float>& outputBuffer, int startSample, int numSamples)
{
    ShakerVoice* self = this;
    renderTogether (&self, 1, outputBuffer, startSample, numSamples);
}

void ShakerVoice::renderTogether (ShakerVoice* const* voices, int count, juce::AudioBuffer<float>& out,
                                  int startSample, int numSamples)
{
    if (startSample < 0 || numSamples <= 0 || out.getNumChannels() < 2)
        return;

    numSamples = std::min (numSamples, out.getNumSamples() - startSample);

    // The sampler's scratch buffers hold one chunk. Each voice's chunks follow one another as when
    // it renders alone; voices meet only in the output sums, which keep the voices' order.
    constexpr int batchSize = 16;
    ShakerVoice* begun[batchSize];
    ShakerVoice* filtered[batchSize];

    while (numSamples > 0)
    {
        const int n = std::min (numSamples, ZQSampler::maxBlockSize);

        for (int first = 0; first < count; first += batchSize)
        {
            int numBegun = 0, numFiltered = 0;

            for (int k = first; k < std::min (count, first + batchSize); ++k)
            {
                auto* v = voices[k];
                if (v == nullptr || v->isRunning.load (relaxed) == 0)
                    continue;

                v->beginChunk (out, startSample, n);
                begun[numBegun++] = v;

                // A slot that ends inside the chunk filters fewer samples than the others.
                if (v->chunk.silent)
                    continue;
                if (v->chunk.length == n)
                    filtered[numFiltered++] = v;
                else
                    runFilters (&v, 1, v->chunk.length);
            }

            runFilters (filtered, numFiltered, n);

            for (int k = 0; k < numBegun; ++k)
                begun[k]->finishChunk();
        }

        startSample += n;
        numSamples -= n;
    }
}

void ShakerVoice::beginChunk (juce::AudioBuffer<float>& out, int start, int numSamples)
{
    const auto& context = synth->getRenderContext();
    callStart = context.viewStartSample + start;

    advanceClock (numSamples, context.viewBlockOffset + start);

    // A slot that ends within this call starts only the hits due up to its last sample.
    const int last = lastSampleOfFadeOut (numSamples);
    dispatchDueHits (last < numSamples ? last + 1 : numSamples);

    auto& smp = sampler();
    const bool sounding = smp.hasVoicesInUse();
    smp.render (numSamples);

    const double rate = sampleRate.load (relaxed);
    chunk.gain = std::isfinite (smp.gain) ? std::max (0.0f, smp.gain) : 0.0f;

    // The design takes a tangent and changes only with the Filter value and the rate.
    if (! (smp.filter == lowPass.filter && rate == lowPass.rate))
    {
        lowPass.filter = smp.filter;
        lowPass.rate = rate;
        lowPass.design = makeLowPass (smp.filter, rate);
    }

    const auto& coefficients = lowPass.design;
    for (auto& f : filters)
    {
        f.b0 = coefficients.b0;
        f.b1 = coefficients.b1;
        f.b2 = coefficients.b2;
        f.a1 = coefficients.a1;
        f.a2 = coefficients.a2;
        f.active = true;
    }

    chunk.outL = out.getWritePointer (0, start);
    chunk.outR = out.getWritePointer (1, start);
    chunk.targetL = context.sendLeft != nullptr ? context.sendLeft + start : nullptr;
    chunk.targetR = context.sendRight != nullptr ? context.sendRight + start : nullptr;

    advanceFade (numSamples);

    // Silence in and filters at rest give exact zeros out: the slot adds nothing, its sends stay
    // the sampler's cleared buffers.
    chunk.silent = ! sounding && filtersAtRest();

    if (! chunk.silent)
        layOutFilterInputs();
}

forcedinline void ShakerVoice::advanceFade (int numSamples) noexcept
{
    double level = fadeLevel.load (relaxed);
    int state = fadeState.load (relaxed);
    float* w = weights.get();

    chunk.length = numSamples;
    chunk.ended = false;

    // Held at full level (the fade-in stays at 1 once there) or idle, the level does not move.
    if ((state == 1 && level == 1.0) || (state != 1 && state != 2))
    {
        const auto g = (float) level;
        std::fill (w, w + numSamples, g * g);
    }
    else
    {
        const double rate = sampleRate.load (relaxed);
        const double fadeIn = fadeInTime.load (relaxed);
        const double fadeOut = fadeOutTime.load (relaxed);
        const double riseStep = fadeIn > 0.0 ? 1.0 / (fadeIn * rate) : 0.0;
        const double fallStep = fadeOut > 0.0 ? -1.0 / (rate * fadeOut) : 0.0;

        for (int i = 0; i < numSamples; ++i)
        {
            if (state == 1)
            {
                level = fadeIn > 0.0 ? std::min (1.0, level + riseStep) : 1.0;
            }
            else if (state == 2)
            {
                // No fade-out time ends the slot at this very sample, without dividing by it.
                level = fadeOut > 0.0 ? level + fallStep : -1.0;
                if (! (level >= 0.0))
                {
                    level = 0.0;
                    state = 0;
                    chunk.ended = true;
                }
            }

            const auto g = (float) level;
            w[i] = g * g;

            if (chunk.ended)
            {
                chunk.length = i + 1;
                break;
            }
        }
    }

    chunk.level = level;
    chunk.state = state;
}

bool ShakerVoice::filtersAtRest() const noexcept
{
    for (const auto& f : filters)
        if (f.s1 != 0.0f || f.s2 != 0.0f)
            return false;
    return true;
}

void ShakerVoice::layOutFilterInputs() noexcept
{
    const auto& smp = std::as_const (sampler());
    const ZQSampleFrame* mix = smp.getMixBuffer();
    const float* sendL = smp.getSendLeft();
    const float* sendR = smp.getSendRight();
    const float* w = weights.get();
    const float gain = chunk.gain;

    // The dry lanes take the weighted mix; the send lanes are weighted after filtering.
    for (int i = 0; i < chunk.length; ++i)
        (Vexmar::v4f (mix[i].left, mix[i].right, sendL[i], sendR[i])
         * Vexmar::v4f (w[i], w[i], 1.0f, 1.0f) * Vexmar::v4f (gain, gain, 1.0f, 1.0f)).store (lanes + 4 * i);
}

void ShakerVoice::runFilters (ShakerVoice* const* voices, int count, int numSamples) noexcept
{
    using Vexmar::v4f;

    // The lanes of one voice are its four biquads, which share their coefficients. Each biquad
    // is a chain from one sample to the next; the voices' chains are independent, so running
    // them interleaved lets the processor overlap their latencies.
    struct Group
    {
        v4f b0, b1, b2, a1, a2, s1, s2;
        float* x;
    };

    // Room for the groups, made only for the voices given: zeroing all of them first would cost
    // more than a short chunk's filtering of one voice.
    constexpr int maxGroups = 16;
    alignas (Group) unsigned char storage[maxGroups * sizeof (Group)];
    auto* groups = reinterpret_cast<Group*> (storage);
    count = std::min (count, maxGroups);

    for (int k = 0; k < count; ++k)
    {
        auto& v = *voices[k];
        const auto& f = v.filters;
        new (groups + k) Group { v4f (f[0].b0), v4f (f[0].b1), v4f (f[0].b2), v4f (f[0].a1), v4f (f[0].a2),
                                 v4f (f[0].s1, f[1].s1, f[2].s1, f[3].s1), v4f (f[0].s2, f[1].s2, f[2].s2, f[3].s2),
                                 v.lanes };
    }

    const v4f snap (1.0e-8f);

    for (int i = 0; i < numSamples; ++i)
    {
        for (int k = 0; k < count; ++k)
        {
            auto& g = groups[k];
            const v4f x = v4f::load (g.x + 4 * i);
            v4f y = g.b0 * x + g.s1;
            y = Vexmar::select (Vexmar::cmpLessEqual (Vexmar::vabs (y), snap), v4f (0.0f), y);
            g.s1 = g.b1 * x - g.a1 * y + g.s2;
            g.s2 = g.b2 * x - g.a2 * y;
            y.store (g.x + 4 * i);
        }
    }

    for (int k = 0; k < count; ++k)
    {
        auto& f = voices[k]->filters;
        for (int c = 0; c < 4; ++c)
        {
            f[(size_t) c].s1 = groups[k].s1.get (c);
            f[(size_t) c].s2 = groups[k].s2.get (c);
        }
    }
}

namespace
{
// max (0, |x[0]|, ..., |x[n-1]|) of each of two channels, as the running std::max would give it
// (a NaN never wins); one pass for both keeps a short chunk's overhead down.
std::pair<float, float> maxAbsOfBoth (const float* x, const float* y, int n) noexcept
{
    float peakX = 0.0f, peakY = 0.0f;
    int i = 0;
#if VEXMAR_SSE2
    __m128 mx = _mm_setzero_ps(), my = _mm_setzero_ps();
    const __m128 signBit = _mm_set1_ps (-0.0f);
    for (; i + 4 <= n; i += 4)
    {
        mx = _mm_max_ps (_mm_andnot_ps (signBit, _mm_loadu_ps (x + i)), mx);
        my = _mm_max_ps (_mm_andnot_ps (signBit, _mm_loadu_ps (y + i)), my);
    }
    alignas (16) float parts[8];
    _mm_store_ps (parts, mx);
    _mm_store_ps (parts + 4, my);
    for (int k = 0; k < 4; ++k)
    {
        peakX = std::max (peakX, parts[k]);
        peakY = std::max (peakY, parts[k + 4]);
    }
#endif
    for (; i < n; ++i)
    {
        peakX = std::max (peakX, std::abs (x[i]));
        peakY = std::max (peakY, std::abs (y[i]));
    }
    return { peakX, peakY };
}
} // namespace

void ShakerVoice::finishChunk() noexcept
{
    const int n = chunk.length;
    float* outL = chunk.outL;
    float* outR = chunk.outR;

    if (! chunk.silent)
    {
        auto& smp = sampler();
        float* sendL = smp.getSendLeft();
        float* sendR = smp.getSendRight();
        float* targetL = chunk.targetL;
        float* targetR = chunk.targetR;
        const float* w = weights.get();
        const float* y = lanes;
        const float gain = chunk.gain;

        int i = 0;

        // The sends go to the sampler's buffers and, where the caller gave send buffers of its own
        // (never the dry ones), are added there in the same pass.
#if VEXMAR_SSE2
        // Four samples at a time: their lane vectors transposed into one vector per lane.
        const __m128 gains = _mm_set1_ps (gain);
        for (; i + 4 <= n; i += 4)
        {
            __m128 dryL = _mm_load_ps (y + 4 * i);
            __m128 dryR = _mm_load_ps (y + 4 * i + 4);
            __m128 wetL = _mm_load_ps (y + 4 * i + 8);
            __m128 wetR = _mm_load_ps (y + 4 * i + 12);
            _MM_TRANSPOSE4_PS (dryL, dryR, wetL, wetR);
            const __m128 weight = _mm_mul_ps (gains, _mm_loadu_ps (w + i));
            const __m128 sl = _mm_mul_ps (wetL, weight);
            const __m128 sr = _mm_mul_ps (wetR, weight);
            _mm_storeu_ps (sendL + i, sl);
            _mm_storeu_ps (sendR + i, sr);
            if (targetL != nullptr)
                _mm_storeu_ps (targetL + i, _mm_add_ps (_mm_loadu_ps (targetL + i), sl));
            if (targetR != nullptr)
                _mm_storeu_ps (targetR + i, _mm_add_ps (_mm_loadu_ps (targetR + i), sr));
            _mm_storeu_ps (outL + i, _mm_add_ps (_mm_loadu_ps (outL + i), dryL));
            _mm_storeu_ps (outR + i, _mm_add_ps (_mm_loadu_ps (outR + i), dryR));
        }
#endif
        for (; i < n; ++i)
        {
            const float* yi = y + 4 * i;
            const float sl = yi[2] * (gain * w[i]);
            const float sr = yi[3] * (gain * w[i]);
            sendL[i] = sl;
            sendR[i] = sr;
            if (targetL != nullptr)
                targetL[i] += sl;
            if (targetR != nullptr)
                targetR[i] += sr;
            outL[i] += yi[0];
            outR[i] += yi[1];
        }
    }

    // The peak is that of the output after this slot's share, whether or not it added anything.
    // The editor resets the peak while we render: only raise it, so a reset is never undone.
    auto& peak = synth->slotPeaks[(size_t) slot.load (relaxed)];
    const auto [left, right] = maxAbsOfBoth (outL, outR, n);
    raisePeak (peak.left, left);
    raisePeak (peak.right, right);
    fadeLevel.store (chunk.level, relaxed);
    fadeState.store (chunk.state, relaxed);

    if (chunk.ended)
        stopSlot();
}

int ShakerVoice::lastSampleOfFadeOut (int numSamples) const noexcept
{
    if (fadeState.load (relaxed) != 2)
        return numSamples;

    // The same steps as the render's, so both agree on the sample.
    const double fadeOut = fadeOutTime.load (relaxed);
    if (! (fadeOut > 0.0))
        return 0;

    const double fallStep = -1.0 / (sampleRate.load (relaxed) * fadeOut);
    double level = fadeLevel.load (relaxed);
    for (int i = 0; i < numSamples; ++i)
    {
        level = level + fallStep;
        if (! (level >= 0.0))
            return i;
    }

    return numSamples;
}

void ShakerVoice::stopSlot() noexcept
{
    sampler().stopAllVoices();
    cancelPendingHits();
    pendingStart = false;
    windowContinues = false;
    fadeLevel.store (0.0, relaxed);
    fadeState.store (0, relaxed);
    clearCurrentNote();
    isRunning.store (0, relaxed);
}

//==============================================================================
void ShakerVoice::advanceClock (int numSamples, int positionInBlock)
{
    // One reading of the length for the whole call: the editor may change it meanwhile.
    const int length = sequencer().getLength();

    if (pendingStart)
        startAtNote (positionInBlock, length);
    else
        followHost (positionInBlock, length);

    if (beatsPerSample > 0.0)
        scheduleAhead (numSamples, length);
}

void ShakerVoice::startAtNote (int positionInBlock, int length) noexcept
{
    auto& seq = sequencer();
    const auto& host = synth->getHostSnapshot();

    pendingStart = false;
    setTempo (host.bpm);

    // At a start the host position counts even when the host is stopped; while it plays it
    // has moved on to the note's own sample.
    double p = host.ppq;
    if (host.playing && host.ppqValid)
        p += (double) positionInBlock * beatsPerSample;

    startPpqPosition.store (p, relaxed);
    const double start = slotStartPosition (p, length, seq.syncMode.load (relaxed), p);
    alignVariationSequence (start);
    restartWindowAt (start);
    lastLength = length;
}

forcedinline void ShakerVoice::followHost (int positionInBlock, int length) noexcept
{
    auto& seq = sequencer();
    const auto& host = synth->getHostSnapshot();
    const auto n = (double) length;
    const int mode = seq.syncMode.load (relaxed);

    if (host.playing)
    {
        setTempo (host.bpm);
    }
    else
    {
        // Stopped: the slot runs on at the tempo it last had (prepareToPlay may have
        // re-derived it for a new rate).
        const double bps = seq.beatsPerSample.load (relaxed);
        const double spb = seq.samplesPerBeat.load (relaxed);
        if (std::isfinite (bps) && bps > 0.0 && std::isfinite (spb) && spb > 0.0)
        {
            beatsPerSample = bps;
            samplesPerBeat = spb;
        }
    }

    const bool lengthChanged = length != lastLength;
    if (lengthChanged)
    {
        const double k = std::floor (heard / n);
        heard -= k * n;
        windowEnd -= k * n;
        windowContinues = false;
        lastLength = length;
    }

    const bool synced = host.playing && host.ppqValid && mode != 0;
    if (synced)
    {
        // Where the slot's beat 0 lies stays put while it runs.
        const double alignmentPpq = startPpqPosition.load (relaxed);
        if (mode == 1 && ! (sameBits (alignment.ppq, alignmentPpq) && alignment.length == length))
        {
            alignment.ppq = alignmentPpq;
            alignment.length = length;
            alignment.beat = alignmentBeat (alignmentPpq, n);
        }

        const double p = host.ppq + (double) positionInBlock * beatsPerSample;
        const double target = positionInPattern (p, n, mode, mode == 1 ? alignment.beat : 0.0);
        const double diff = wrappedDifference (target - heard, n);

        if (lengthChanged || ! (std::abs (diff) <= jumpToleranceBeats))
            restartWindowAt (target);
        else
            heard += diff;
    }
}

forcedinline void ShakerVoice::scheduleAhead (int numSamples, int length)
{
    auto& seq = sequencer();
    const auto n = (double) length;

    // Schedule up to the look-ahead past this call's last sample. After a tempo fall the previous
    // calls may already have scheduled further than that; the window is then empty.
    const double from = windowEnd;
    const double target = heard + (double) (lookAhead + numSamples) * beatsPerSample;
    const double to = std::max (from, target);

    if (to > from)
        extractWindow (from, to);

    windowEnd = to;
    heard += (double) numSamples * beatsPerSample;

    if (heard >= n)
    {
        // Whole pattern lengths come off both positions exactly, so the next window still starts
        // bit for bit where this one ended, in the sequencer's frame as in ours.
        const double k = std::floor (heard / n);
        heard -= k * n;
        windowEnd -= k * n;
    }

    seq.windowStart.store (from, relaxed);
    seq.windowEnd.store (to, relaxed);
    seq.lastBeatsPerSample.store (beatsPerSample, relaxed);
    seq.beatPosition.store (remainderOf (windowEnd, n), relaxed);
}

forcedinline void ShakerVoice::extractWindow (double from, double to)
{
    auto& seq = sequencer();
    const auto n = (double) seq.getLength();

    // A window spans less than half a pattern per extraction, so no event can come twice in one
    // and the buffer always has room. Chunks are whole samples long: each chunk's start then lies
    // a whole number of samples after the heard position, like the window's own start.
    const double chunkSamples = std::max (1.0, wholePart (0.5 * n * samplesPerBeat));
    const double chunkBeats = chunkSamples * beatsPerSample;
    const double heardAtCall = heard;

    double a = from;
    while (a < to)
    {
        double b = to - a > chunkBeats ? a + chunkBeats : to;
        if (! (b > a))
            b = to;

        if (! windowContinues)
        {
            seq.resetWindowContinuity();
            windowContinues = true;
        }

        const int count = seq.fillEventBuffer (a, b, extracted.data(), extractionCapacity);

        if (count > 0)
        {
            const double base = std::round ((a - heardAtCall) * samplesPerBeat);
            if (std::abs (base) < maxHitOffset)
                pushToSampler (extracted.data(), count, (int) base);
        }

        a = b;
    }
}

void ShakerVoice::pushToSampler (const ZQSequencer::EventData* events, int count, int lookAheadSamples) noexcept
{
    if (events == nullptr || count <= 0)
        return;

    auto& seq = sequencer();
    auto& smp = sampler();
    const int s = slot.load (relaxed);
    const float slotPitch = unitOr (synth->slotPitch[(size_t) s].load (relaxed), ShakerSynth::defaultPitch);
    const float slotDuration = unitOr (synth->slotDuration[(size_t) s].load (relaxed), ShakerSynth::defaultDuration);
    const float delay = unitOr (synth->slotDelay[(size_t) s].load (relaxed), ShakerSynth::defaultDelay);
    const double rate = sampleRate.load (relaxed);

    const auto delayOffset = (juce::int64) (float) ((double) (2.0f * delay - 1.0f) * rate * 0.05000000074505806);

    for (int i = 0; i < count; ++i)
    {
        const auto& e = events[i];

        // The four draws are taken for every event, whatever becomes of it.
        const auto h = seq.humanize (e, slotPitch, slotDuration);

        if (e.note < 0 || e.note >= ZQSampler::numNotes)
            continue;

        auto& choice = smp.getNoteState (e.note);
        const int counterBefore = choice.sequenceCounter;
        const int lastChoiceBefore = choice.lastChoice[(size_t) h.velocity];

        const ZQSample* variation = smp.chooseVariation (e.note, h.velocity);
        if (variation == nullptr)
            continue;

        // A hit is started earlier by its onset, scaled to its playback speed and to the rate.
        const auto onsetCorrection = (float) ((double) ((float) variation->onset / h.pitch) * (rate / -ZQPackedFormat::nativeSampleRate));
        const float placed = (float) ((double) e.sampleOffset + (double) lookAheadSamples) + onsetCorrection;

        if (! std::isfinite (placed) || std::abs ((double) placed) > maxHitOffset)
            continue;

        PendingHit hit;
        hit.due = callStart + (juce::int64) placed + delayOffset;
        hit.variation = variation;
        hit.note = e.note;
        hit.velocity = h.velocity;
        hit.pitch = h.pitch;
        hit.duration = h.duration;
        hit.gain = h.gain;
        hit.event = e;
        hit.counterBefore = counterBefore;
        hit.lastChoiceBefore = lastChoiceBefore;

        if (numPending < pendingCapacity)
        {
            pending[(size_t) numPending++] = hit;
            earliestDue = std::min (earliestDue, hit.due);
        }
        else
            startHit (hit, hit.due - callStart);   // no room to wait: the sampler waits instead
    }

    numPendingPublished.store (numPending, relaxed);
}

forcedinline void ShakerVoice::dispatchDueHits (int numSamples) noexcept
{
    const juce::int64 end = callStart + numSamples;

    // The look-ahead keeps many hits waiting, but a short call reaches few of them: unless the
    // earliest is due, there is nothing to walk.
    if (end <= earliestDue)
        return;

    int kept = 0;
    auto earliestKept = std::numeric_limits<juce::int64>::max();

    for (int i = 0; i < numPending; ++i)
    {
        const auto& hit = pending[(size_t) i];

        if (hit.due < end)
        {
            startHit (hit, hit.due - callStart);
        }
        else
        {
            earliestKept = std::min (earliestKept, hit.due);
            if (kept != i)
                pending[(size_t) kept] = hit;
            ++kept;
        }
    }

    numPending = kept;
    earliestDue = earliestKept;
    numPendingPublished.store (numPending, relaxed);
}

void ShakerVoice::startHit (const PendingHit& hit, juce::int64 offset) noexcept
{
    auto& smp = sampler();
    const auto note = (size_t) hit.note;
    smp.notePitch[note] = hit.pitch;
    smp.noteDuration[note] = hit.duration;
    smp.noteGain[note] = hit.gain;

    const auto o = (int) std::clamp<juce::int64> (offset, -(juce::int64) maxHitOffset, (juce::int64) maxHitOffset);
    smp.trig (hit.note, hit.velocity, o, hit.variation);

    ShakerSynth::HitInfo info;
    info.slot = slot.load (relaxed);
    info.sample = callStart + o;
    info.offset = o;
    info.note = hit.note;
    info.velocity = hit.velocity;
    info.pitch = hit.pitch;
    info.duration = hit.duration;
    info.gain = hit.gain;
    info.variation = hit.variation;
    info.event = hit.event;
    synth->reportHit (info);
}
