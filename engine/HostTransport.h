// The host transport as the slots see it, block by block, from whatever the host reports.
//
// Some hosts report a full position every block (VST3, AU). Others report sparsely: an LV2 host
// sends a time position only when the transport or the tempo changes and expects the plug-in to
// carry the time forward itself; the framework's LV2 wrapper then hands us a position only in the
// block where such a message arrived, and often without a beat position (Ardour sends none). The
// rules, per block:
//   1. A beat position from the host is used as it is, with the host's tempo and playing flag.
//   2. A time in samples without a beat position: while both the carried and the reported
//      transport roll and the time is where the carried position expects it (give or take one
//      block), the carried position goes on to that time, worked out in one step from its anchor;
//      the host's sample clock is followed, while the beats it stands for come from the tempo each
//      stretch really had. A report of the very sample the carried position is at (the transport
//      stopping or starting where it stands) keeps the carried position. Anything else (a
//      relocation, a loop, the first report, a stopped transport moved to another time) derives
//      the beat position from the sample time and the tempo, assuming the tempo has been constant
//      since the time origin, since that is all the host tells. A time further than usableTime
//      from the origin is no time: nothing sensible is that far, and the carried arithmetic
//      could overflow.
//   3. No position at all (no play head, or nothing reported in this block): the last known
//      position goes on, advanced by the samples rendered since at the last known tempo while the
//      transport last reported playing; tempo and playing flag keep their last values.
//   4. A host that has never reported a position gives position 0 (free running slots).
// A host position that differs from the carried one is passed on as it is: the slots decide what
// is a jump, exactly as with a host that reports every block.
// Audio thread only; nothing here allocates or locks.
#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

class HostTransport
{
public:
    struct Block
    {
        double ppq = 0.0;
        double bpm = 120.0;
        bool playing = false;
    };

    // The rate positions are carried at. A known position is kept (re-anchored at the new rate).
    void prepare (double sampleRate) noexcept;

    // Forgets every position: the next block behaves as for a host that never reported one.
    void reset() noexcept;

    // The transport for the coming block of numSamples samples, from what the host reports for it
    // (nothing: no play head, or no position this block). lastBpm and lastPlaying are the values
    // the slots were given for the previous block; they stand where the host says nothing.
    Block next (const juce::Optional<juce::AudioPlayHead::PositionInfo>& position, int numSamples,
                double lastBpm, bool lastPlaying) noexcept;

    bool hasKnownPosition() const noexcept { return known; }

    // Host sample times this far from the origin or further count as not reported (about 3 million
    // years at 48 kHz). The carried time is kept within it too, so a report and the carried time
    // differ by less than 2^63 and their difference cannot overflow.
    static constexpr juce::int64 usableTime = juce::int64 (1) << 62;

private:
    double carriedPpq() const noexcept { return ppqAt (elapsed); }
    double ppqAt (juce::int64 samplesSinceAnchor) const noexcept;
    juce::int64 carriedTime() const noexcept { return anchorTime + elapsed; }
    void anchor (double ppq, bool timeKnown, juce::int64 time, double bpm, bool playing) noexcept;

    double rate = 44100.0;
    bool known = false;           // a position has been reported (and nothing forgot it since)
    double anchorPpq = 0.0;       // the position last reported or derived ...
    double tempo = 120.0;         // ... the tempo it runs on (held to a usable value) ...
    bool anchorTimeKnown = false; // ... and the host sample time at that moment, when reported
    juce::int64 anchorTime = 0;
    juce::int64 elapsed = 0;      // samples rendered since the anchor while playing (the carried time stays below usableTime)
    bool carriedPlaying = false;
};
