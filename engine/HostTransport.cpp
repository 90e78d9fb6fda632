#include "HostTransport.h"

#include "ShakerSynth.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <limits>

// The widest difference next() and the carrying take: a time just inside one end of the usable
// range and one just inside the other. Signed overflow is undefined, and a wrapped difference
// changes no result here, so nothing at run time but a sanitizer would catch a wider bound.
static_assert (HostTransport::usableTime - 1 <= std::numeric_limits<juce::int64>::max() - (HostTransport::usableTime - 1),
               "a report and the carried time must differ by less than the largest int64");

namespace
{
bool isUsableTempo (double bpm) noexcept { return std::isfinite (bpm) && bpm > 0.0; }

// The slots hold the tempo to the same range; the carried position must advance as they do.
double heldTempo (double bpm) noexcept { return std::clamp (bpm, ShakerSynth::minBpm, ShakerSynth::maxBpm); }
} // namespace

void HostTransport::prepare (double sampleRate) noexcept
{
    if (! (std::isfinite (sampleRate) && sampleRate > 0.0))
        return;

    // What was carried so far was counted at the old rate.
    if (known)
        anchor (carriedPpq(), anchorTimeKnown, carriedTime(), tempo, carriedPlaying);

    rate = sampleRate;
}

void HostTransport::reset() noexcept
{
    known = false;
    anchorPpq = 0.0;
    tempo = 120.0;
    anchorTimeKnown = false;
    anchorTime = 0;
    elapsed = 0;
    carriedPlaying = false;
}

double HostTransport::ppqAt (juce::int64 samplesSinceAnchor) const noexcept
{
    // Always from the anchor, never summed block by block, so no rounding builds up.
    return anchorPpq + (double) samplesSinceAnchor * tempo / 60.0 / rate;
}

void HostTransport::anchor (double ppq, bool timeKnown, juce::int64 time, double bpm, bool playing) noexcept
{
    known = true;
    anchorPpq = ppq;
    anchorTimeKnown = timeKnown;
    anchorTime = time;
    elapsed = 0;
    carriedPlaying = playing;

    if (isUsableTempo (bpm))
        tempo = heldTempo (bpm);
}

HostTransport::Block HostTransport::next (const juce::Optional<juce::AudioPlayHead::PositionInfo>& position,
                                          int numSamples, double lastBpm, bool lastPlaying) noexcept
{
    Block block { 0.0, lastBpm, lastPlaying };

    if (position.hasValue())
    {
        const auto& info = *position;
        block.bpm = info.getBpm().orFallback (lastBpm);
        block.playing = info.getIsPlaying();

        const auto ppq = info.getPpqPosition();
        auto time = info.getTimeInSamples();
        if (time.hasValue() && ! (*time > -usableTime && *time < usableTime))
            time = {};

        if (ppq.hasValue())
        {
            // The host's own beat position is the truth, whatever was carried.
            block.ppq = *ppq;

            if (std::isfinite (*ppq))
                anchor (*ppq, time.hasValue(), time.orFallback (0), block.bpm, block.playing);
            else
                reset();
        }
        else if (time.hasValue())
        {
            // Cannot overflow: the report lies strictly within usableTime of the origin, and so does
            // the carried time, which is always a reported time (or one it was carried from) moved
            // forward and held short of usableTime. Elapsed samples can go negative (a report a
            // little behind the anchor), but the carried time is then that report. The difference
            // is thus at most 2^63 - 2 either way.
            const bool timeKnown = known && anchorTimeKnown;
            const auto drift = timeKnown ? *time - carriedTime() : juce::int64 (0);
            const bool rolls = timeKnown && carriedPlaying && block.playing
                               && std::abs (drift) <= (juce::int64) std::max (numSamples, 1);
            const bool standsStill = timeKnown && drift == 0;

            if (rolls)
            {
                // The beats of the stretch since the anchor went at the tempo it had. Only a new
                // tempo or a stop moves the anchor, so a report every block adds up no rounding.
                const auto sinceAnchor = *time - anchorTime;
                block.ppq = ppqAt (sinceAnchor);

                if (isUsableTempo (block.bpm) && heldTempo (block.bpm) != tempo)
                    anchor (block.ppq, true, *time, block.bpm, block.playing);
                else
                    elapsed = sinceAnchor;
            }
            else if (standsStill)
            {
                // The transport starts or stops where the carried position stands.
                block.ppq = carriedPpq();
                anchor (block.ppq, true, *time, block.bpm, block.playing);
            }
            else
            {
                // A relocation (a stopped transport moved, a loop, a jump), or the first report:
                // only the sample time and the tempo are known, so the tempo is taken as constant
                // since the time origin (sample 0 is beat 0 exactly).
                const double bpm = isUsableTempo (block.bpm) ? heldTempo (block.bpm) : tempo;
                block.ppq = (double) *time * bpm / 60.0 / rate;
                anchor (block.ppq, true, *time, block.bpm, block.playing);
            }
        }
        else if (known)
        {
            // A tempo or transport report without any position: the carried one goes on from here.
            block.ppq = carriedPpq();
            anchor (block.ppq, anchorTimeKnown, carriedTime(), block.bpm, block.playing);
        }
    }
    else if (known)
    {
        block.ppq = carriedPpq();
    }

    if (known && carriedPlaying && numSamples > 0)
    {
        // Held short of usableTime, where a carried time could no longer be compared with a report.
        const auto limit = usableTime - 1 - anchorTime;
        elapsed = elapsed < limit - numSamples ? elapsed + numSamples : limit;
    }

    return block;
}
