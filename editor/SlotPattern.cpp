/*
 * Converts a slot between its in-memory form and the flat little-endian bytes of a slot file.
 * isValid checks the size and every parameter, then hands the block from byte 44 on to the
 * sequencer's validator. Because of that check, readFrom can read fixed offsets without bounds
 * checks. toMemoryBlock writes the parameters and then lets appendSequencerState emit the header
 * and events field by field. numWrittenEvents uses the writer's beat filter, so sizeForEvents
 * (numWrittenEvents()) equals the size written.
 */
#include "SlotPattern.h"

#include "LittleEndian.h"
#include "ZQSequencer.h"

#include <cmath>
#include <cstring>

const std::array<float, SlotPattern::numParameters> SlotPattern::defaultParameters {
    0.5f, 0.707946f, 1.0f, 0.2f, 0.01f, 0.05f, 0.5f, 1.0f, 0.5f, 0.0f, 0.0f
};

const std::array<float, SlotPattern::numHumanizeAmounts> SlotPattern::defaultHumanizeAmounts {
    0.8f, 0.3f, 0.2f, 0.0f, 0.1f, 0.0f
};

// These fail the build if the slot's sizes drift from the sequencer's, since the reader and writer
// hard-code offsets into its block.
static_assert (SlotPattern::maxEvents == (size_t) ZQSequencer::maxEvents, "a slot holds what its sequencer holds");
static_assert (SlotPattern::sequencerHeaderBytes == ZQSequencer::stateHeaderSize, "sequencer header size");
static_assert (SlotPattern::eventBytes == ZQSequencer::stateEventSize, "sequencer record size");

namespace
{
    // Offsets inside the sequencer state block (the file's bytes from offset 44).
    enum : size_t
    {
        offSnapOn = 0,
        offEditMode = 4,
        offEditModeAlt = 8,
        offInstrument = 12,
        offSnapIndex = 16,
        offDragModeHoriz = 20,
        offDragModeVert = 21,
        offLength = 24,
        offShuffleMode = 28,
        offHumanize = 32,
        offSyncMode = 56
    };

    // Offsets inside one event record.
    enum : size_t
    {
        evBeat = 0,
        evTime = 4,
        evNote = 8,
        evVelocity = 12,
        evSampleOffset = 16,
        evPitch = 20,
        evDuration = 24,
        evGain = 28
    };

    // Callers have checked that the four bytes lie inside the block.
    using LittleEndian::readI32;
    using LittleEndian::readF32;

    bool inRange (float v, float lo, float hi) noexcept { return std::isfinite (v) && v >= lo && v <= hi; }

    // The sequencer's own reader decides what a pattern may hold, so that a pattern the engine took
    // from a host state can always be saved as a slot and loaded again.
    bool sequencerStateIsValid (const uint8_t* state, size_t size) noexcept
    {
        return ZQSequencer::validateState (state, size);
    }
}

bool SlotPattern::Event::operator== (const Event& o) const noexcept
{
    return beat == o.beat && time == o.time && note == o.note && velocity == o.velocity
        && sampleOffset == o.sampleOffset && pitch == o.pitch && duration == o.duration && gain == o.gain;
}

bool SlotPattern::isValidSequencerState (const void* data, size_t size) noexcept
{
    if (data == nullptr)
        return false;

    return sequencerStateIsValid (static_cast<const uint8_t*> (data), size);
}

bool SlotPattern::isValid (const void* data, size_t size) noexcept
{
    // The 104-byte minimum guarantees the 44 parameter bytes read below exist, and the maximum
    // refuses more than 2048 whole records before anything is parsed.
    if (data == nullptr || size < headerBytes || size > maxBytes)
        return false;

    const auto* bytes = static_cast<const uint8_t*> (data);

    for (int k = 0; k < numParameters; ++k)
        if (! inRange (readF32 (bytes + 4 * (size_t) k), 0.0f, 1.0f))
            return false;

    // The block from byte 44 is judged with its own length, the same bytes appendSequencerState
    // produces.
    return sequencerStateIsValid (bytes + parameterBytes, size - parameterBytes);
}

bool SlotPattern::readFrom (const void* data, size_t size)
{
    if (! isValid (data, size))
        return false;

    const auto* bytes = static_cast<const uint8_t*> (data);
    const uint8_t* h = bytes + parameterBytes;
    // Bytes after the last whole record are dropped: a 205-byte file gives (205 - 104) / 32 = 3
    // events and 5 spare bytes.
    const size_t n = (size - headerBytes) / eventBytes;

    // Built in a local and moved in at the end, so this object keeps its old contents until the
    // whole pattern is read.
    SlotPattern p;

    for (int k = 0; k < numParameters; ++k)
        p.parameters[(size_t) k] = readF32 (bytes + 4 * (size_t) k);

    // Bytes 1 to 3 after snapOn, and 22 to 23 after the two drag modes, are padding and never
    // read.
    p.snapOn = h[offSnapOn];
    p.editMode = readI32 (h + offEditMode);
    p.editModeAlt = readI32 (h + offEditModeAlt);
    p.instrument = readI32 (h + offInstrument);
    p.snapIndex = readI32 (h + offSnapIndex);
    p.dragModeHoriz = h[offDragModeHoriz];
    p.dragModeVert = h[offDragModeVert];
    p.length = readI32 (h + offLength);
    p.shuffleMode = readI32 (h + offShuffleMode);
    for (int i = 0; i < numHumanizeAmounts; ++i)
        p.humanizeAmounts[(size_t) i] = readF32 (h + offHumanize + 4 * (size_t) i);
    p.syncMode = readI32 (h + offSyncMode);

    p.events.reserve (n);
    for (size_t i = 0; i < n; ++i)
    {
        const uint8_t* e = bytes + headerBytes + i * eventBytes;
        Event ev;
        ev.beat = readI32 (e + evBeat);
        ev.time = readF32 (e + evTime);
        ev.note = readI32 (e + evNote);
        ev.velocity = readF32 (e + evVelocity);
        ev.sampleOffset = readI32 (e + evSampleOffset);
        ev.pitch = readF32 (e + evPitch);
        ev.duration = readF32 (e + evDuration);
        ev.gain = readF32 (e + evGain);
        p.events.push_back (ev);
    }

    *this = std::move (p);
    return true;
}

// Counts with the writer's filter: a length of 0 or less counts nothing, and a beat of 20 under
// length 16 is left out.
size_t SlotPattern::numWrittenEvents() const noexcept
{
    size_t n = 0;
    for (const auto& e : events)
        if (e.beat >= 0 && e.beat < length && e.beat < maxBeats)
            ++n;
    return n;
}

void SlotPattern::appendSequencerState (juce::MemoryBlock& destination) const
{
    // Appends after the block's current contents, which is how toMemoryBlock places the header
    // behind the parameters.
    juce::MemoryOutputStream out (destination, true);

    // Field by field: the reserved bytes are written as zeros whatever the compiler's padding holds.
    out.writeByte ((char) snapOn);
    // Traced offsets: snapOn 0, padding 1 to 3, four ints at 4 to 19, drag modes 20 and 21,
    // padding 22 and 23, length 24, shuffle mode 28, humanize floats 32 to 55, sync mode 56,
    // totalling the 60 header bytes.
    out.writeByte (0);
    out.writeByte (0);
    out.writeByte (0);
    out.writeInt (editMode);
    out.writeInt (editModeAlt);
    out.writeInt (instrument);
    out.writeInt (snapIndex);
    out.writeByte ((char) dragModeHoriz);
    out.writeByte ((char) dragModeVert);
    out.writeByte (0);
    out.writeByte (0);
    out.writeInt (length);
    out.writeInt (shuffleMode);
    for (float h : humanizeAmounts)
        out.writeFloat (h);
    out.writeInt (syncMode);

    // Beat by beat; within a beat in the order the events are held.
    for (int beat = 0; beat < juce::jmin (length, (int32_t) maxBeats); ++beat)
    {
        // Scans every event once per beat, so output is grouped by ascending beat with stored
        // order kept inside a beat; negative beats and beats at or past the limit never match.
        for (const auto& e : events)
        {
            if (e.beat != beat)
                continue;

            out.writeInt (e.beat);
            out.writeFloat (e.time);
            out.writeInt (e.note);
            out.writeFloat (e.velocity);
            out.writeInt (e.sampleOffset);
            out.writeFloat (e.pitch);
            out.writeFloat (e.duration);
            out.writeFloat (e.gain);
        }
    }

    out.flush();
}

juce::MemoryBlock SlotPattern::toMemoryBlock() const
{
    juce::MemoryBlock block;
    {
        // Scoped so this stream is destroyed, committing its 44 bytes to block, before
        // appendSequencerState opens a second stream on the same block.
        juce::MemoryOutputStream out (block, true);
        for (float v : parameters)
            out.writeFloat (v);
    }
    appendSequencerState (block);
    return block;
}

bool SlotPattern::operator== (const SlotPattern& o) const noexcept
{
    // Events compare in stored order, so two patterns holding the same events in a different beat
    // order are unequal although they write the same bytes.
    return parameters == o.parameters && snapOn == o.snapOn && editMode == o.editMode && editModeAlt == o.editModeAlt
        && instrument == o.instrument && snapIndex == o.snapIndex && dragModeHoriz == o.dragModeHoriz
        && dragModeVert == o.dragModeVert && length == o.length && shuffleMode == o.shuffleMode
        && humanizeAmounts == o.humanizeAmounts && syncMode == o.syncMode && events == o.events;
}
