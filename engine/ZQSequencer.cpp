#include "ZQSequencer.h"

#include "LittleEndian.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <new>

namespace
{
constexpr auto relaxed = std::memory_order_relaxed;

// Positions beyond this are not a pattern window a slot voice can ask for;
// refusing them keeps the beat numbers well inside 64-bit range.
constexpr double maxWindowPosition = 1.0e9;

// A window never needs to walk more beats than this (a block at an absurd
// tempo); the walk stops there so that the audio thread stays bounded.
constexpr std::int64_t maxBeatsPerWindow = 65536;

using LittleEndian::readI32;
using LittleEndian::readF32;
using LittleEndian::writeI32;
using LittleEndian::writeF32;

float finiteOr (float v, float fallback) noexcept
{
    return std::isfinite (v) ? v : fallback;
}

// Truncation toward zero that stays defined for values outside int range.
// A window's start carries rounding noise that depends on where the host cut its blocks. An event
// that lies on a whole sample must land on that sample whichever side of it the noise falls.
double snapToWholeSample (double v) noexcept
{
    const double nearest = std::round (v);
    return std::abs (v - nearest) < 1.0e-6 ? nearest : v;
}

// std::floor as a whole number, for |v| < 2^62 (window positions are bounded far below that),
// without a library call.
std::int64_t floorToInt (double v) noexcept
{
    const auto t = static_cast<std::int64_t> (v);
    return static_cast<double> (t) > v ? t - 1 : t;
}

int truncToInt (double v) noexcept
{
    if (! (v == v))
        return 0;
    if (v >= 2147483647.0)
        return std::numeric_limits<int>::max();
    if (v <= -2147483648.0)
        return std::numeric_limits<int>::min();
    return static_cast<int> (v);
}

std::int64_t nonNegativeModulo (std::int64_t b, std::int64_t n) noexcept
{
    const auto r = b % n;
    return r < 0 ? r + n : r;
}

struct ParsedHeader
{
    std::uint8_t snapOn, dragModeHoriz, dragModeVert;
    std::int32_t editMode, editModeAlt, instrument, snapIndex;
    std::int32_t length, shuffleMode, syncMode;
    float humanize[6];
};

ParsedHeader parseHeader (const unsigned char* p) noexcept
{
    ParsedHeader h {};
    h.snapOn = p[0];
    h.editMode = readI32 (p + 4);
    h.editModeAlt = readI32 (p + 8);
    h.instrument = readI32 (p + 12);
    h.snapIndex = readI32 (p + 16);
    h.dragModeHoriz = p[20];
    h.dragModeVert = p[21];
    h.length = readI32 (p + 24);
    h.shuffleMode = readI32 (p + 28);
    for (int i = 0; i < 6; ++i)
        h.humanize[i] = readF32 (p + 32 + 4 * i);
    h.syncMode = readI32 (p + 56);
    return h;
}

struct ParsedEvent
{
    std::int32_t beat;
    float time;
    ZQSequencer::EventData data;
};

ParsedEvent parseEvent (const unsigned char* p) noexcept
{
    ParsedEvent e {};
    e.beat = readI32 (p);
    e.time = readF32 (p + 4);
    e.data.note = readI32 (p + 8);
    e.data.velocity = readF32 (p + 12);
    e.data.sampleOffset = readI32 (p + 16);
    e.data.pitch = readF32 (p + 20);
    e.data.duration = readF32 (p + 24);
    e.data.gain = readF32 (p + 28);
    return e;
}

bool inRange (std::int32_t v, std::int32_t lo, std::int32_t hi) noexcept
{
    return v >= lo && v <= hi;
}
} // namespace

//==============================================================================
ZQSequencer::Beat::~Beat()
{
    freeAll();
}

void ZQSequencer::Beat::link (EventNode* node) noexcept
{
    ++changes;
    node->next = nullptr;
    node->prev = nullptr;

    if (head == nullptr)
    {
        head = node;
        return;
    }

    // First node at or after the new time; a later insert of an equal time
    // therefore comes first. A NaN time compares false and goes to the end.
    EventNode* n = head;
    EventNode* last = nullptr;
    while (n != nullptr && ! (n->time >= node->time))
    {
        last = n;
        n = n->next;
    }

    if (n != nullptr)
    {
        node->next = n;
        node->prev = n->prev;
        if (n->prev != nullptr)
            n->prev->next = node;
        else
            head = node;
        n->prev = node;
    }
    else
    {
        last->next = node;
        node->prev = last;
    }
}

void ZQSequencer::Beat::unlink (EventNode* node) noexcept
{
    ++changes;
    if (node == head)
    {
        head = node->next;
        if (head != nullptr)
            head->prev = nullptr;
    }
    else
    {
        if (node->prev != nullptr)
            node->prev->next = node->next;
        if (node->next != nullptr)
            node->next->prev = node->prev;
    }
    node->next = nullptr;
    node->prev = nullptr;
}

void ZQSequencer::Beat::freeAll() noexcept
{
    for (auto* n : events)
        delete n;
    events.clear();
    head = nullptr;
    nextId = 0;
    ++changes;
}

ZQSequencer::EventNode* ZQSequencer::Beat::insert (EventData data, float time, juce::SpinLock& spin)
{
    auto node = std::make_unique<EventNode>();
    node->time = time;
    node->data = data;
    events.push_back (node.get());
    auto* raw = node.release();
    raw->id = nextId++;

    const juce::SpinLock::ScopedLockType sl (spin);
    link (raw);
    return raw;
}

ZQSequencer::EventNode* ZQSequencer::Beat::findById (std::uint64_t id) const noexcept
{
    for (auto* n : events)
        if (n->id == id)
            return n;
    return nullptr;
}

//==============================================================================
float ZQSequencer::ShuffleWindow::apply (float t) const noexcept
{
    if (center - width * 0.5f > t || t > width * 0.5f + center)
        return t;

    const float d = std::abs (t - center) / width;
    const float t1 = (1.0f - (d + d)) * maxShift * amount + t;
    if (t1 >= 0.0f && t1 < 1.0f)
        return t1;
    return t;
}

//==============================================================================
ZQSequencer::ZQSequencer()
    : thumbnailPositions (new float[thumbnailCapacity]),
      thumbnailVelocities (new float[thumbnailCapacity])
{
    shuffleWindows[0] = { 0.5f, 0.25f, 0.0f, 0.125f };
    shuffleWindows[1] = { 0.25f, 0.125f, 0.0f, 0.0625f };
    shuffleWindows[2] = { 0.75f, 0.125f, 0.0f, 0.0625f };
}

ZQSequencer::~ZQSequencer() = default;

bool ZQSequencer::isPlayableData (const EventData& d) noexcept
{
    return inRange (d.note, 0, 127)
        && std::isfinite (d.velocity) && std::isfinite (d.pitch)
        && std::isfinite (d.duration) && std::isfinite (d.gain);
}

int ZQSequencer::getNumEventsLocked() const noexcept
{
    std::size_t n = 0;
    for (const auto& b : beats)
        n += b.events.size();
    return static_cast<int> (std::min<std::size_t> (n, static_cast<std::size_t> (std::numeric_limits<int>::max())));
}

int ZQSequencer::getNumEvents() const
{
    const std::lock_guard<std::recursive_mutex> g (editMutex_);
    return getNumEventsLocked();
}

std::optional<std::uint64_t> ZQSequencer::insertEvent (int beat, const EventData& data, float time)
{
    if (beat < 0 || beat >= numBeats || ! std::isfinite (time) || ! isPlayableData (data))
        return std::nullopt;

    const std::lock_guard<std::recursive_mutex> g (editMutex_);
    if (getNumEventsLocked() >= maxEvents)
        return std::nullopt;

    return beats[beat].insert (data, time, lock)->id;
}

bool ZQSequencer::removeEvent (int beat, std::uint64_t id)
{
    if (beat < 0 || beat >= numBeats)
        return false;

    const std::lock_guard<std::recursive_mutex> g (editMutex_);
    auto& b = beats[beat];
    const auto it = std::find_if (b.events.begin(), b.events.end(), [id] (auto* n) { return n->id == id; });
    if (it == b.events.end())
        return false;

    EventNode* node = *it;
    {
        const juce::SpinLock::ScopedLockType sl (lock);
        b.unlink (node);
    }
    delete node;
    b.events.erase (it);
    return true;
}

std::optional<std::uint64_t> ZQSequencer::moveEvent (int beat, std::uint64_t id, int newBeat, float newTime)
{
    if (beat < 0 || beat >= numBeats || newBeat < 0 || newBeat >= numBeats || ! std::isfinite (newTime))
        return std::nullopt;

    const std::lock_guard<std::recursive_mutex> g (editMutex_);
    auto& from = beats[beat];
    auto& to = beats[newBeat];
    EventNode* old = from.findById (id);
    if (old == nullptr)
        return std::nullopt;

    // Everything that may allocate happens before the lists change, so a
    // failure leaves the pattern as it was.
    auto fresh = std::make_unique<EventNode>();
    fresh->time = newTime;
    fresh->data = old->data;
    to.events.push_back (fresh.get());
    auto* node = fresh.release();
    node->id = to.nextId++;

    {
        const juce::SpinLock::ScopedLockType sl (lock);
        from.unlink (old);
        to.link (node);
    }

    from.events.erase (std::find (from.events.begin(), from.events.end(), old));
    delete old;
    return node->id;
}

bool ZQSequencer::setEventData (int beat, std::uint64_t id, const EventData& data)
{
    if (beat < 0 || beat >= numBeats || ! isPlayableData (data))
        return false;

    const std::lock_guard<std::recursive_mutex> g (editMutex_);
    EventNode* node = beats[beat].findById (id);
    if (node == nullptr)
        return false;

    const juce::SpinLock::ScopedLockType sl (lock);
    node->data = data;
    return true;
}

bool ZQSequencer::getEvent (int beat, std::uint64_t id, EventData& data, float& time) const
{
    if (beat < 0 || beat >= numBeats)
        return false;

    const std::lock_guard<std::recursive_mutex> g (editMutex_);
    const EventNode* node = beats[beat].findById (id);
    if (node == nullptr)
        return false;

    data = node->data;
    time = node->time;
    return true;
}

bool ZQSequencer::setMidiNoteForAllEvents (int note)
{
    if (note < 0 || note > 127)
        return false;

    const std::lock_guard<std::recursive_mutex> g (editMutex_);
    const juce::SpinLock::ScopedLockType sl (lock);
    for (auto& b : beats)
        for (auto* n = b.head; n != nullptr; n = n->next)
            n->data.note = note;
    return true;
}

//==============================================================================
juce::MemoryBlock ZQSequencer::getState() const
{
    const std::lock_guard<std::recursive_mutex> g (editMutex_);

    // Values are held within what the reader accepts, so a written pattern can
    // always be read back.
    const int len = getLength();

    std::size_t records = 0;
    for (int b = 0; b < len; ++b)
        records += beats[b].events.size();
    records = std::min<std::size_t> (records, static_cast<std::size_t> (maxEvents));

    juce::MemoryBlock block (stateHeaderSize + stateEventSize * records, true);
    auto* p = static_cast<unsigned char*> (block.getData());

    p[0] = viewState.snapOn.load (relaxed) != 0 ? 1 : 0;
    writeI32 (p + 4, juce::jlimit (0, 3, static_cast<int> (viewState.editMode.load (relaxed))));
    writeI32 (p + 8, juce::jlimit (0, 3, static_cast<int> (viewState.editModeAlt.load (relaxed))));
    writeI32 (p + 12, juce::jlimit (0, 7, static_cast<int> (viewState.instrument.load (relaxed))));
    writeI32 (p + 16, juce::jlimit (0, 7, static_cast<int> (viewState.snapIndex.load (relaxed))));
    p[20] = viewState.dragModeHoriz.load (relaxed) != 0 ? 1 : 0;
    p[21] = viewState.dragModeVert.load (relaxed) != 0 ? 1 : 0;
    writeI32 (p + 24, len);
    writeI32 (p + 28, shuffleMode.load (relaxed));
    for (int i = 0; i < 6; ++i)
        writeF32 (p + 32 + 4 * i, finiteOr (humanizeAmounts[i].load (relaxed), 0.0f));
    writeI32 (p + 56, syncMode.load (relaxed));

    std::size_t written = 0;
    for (int b = 0; b < len && written < records; ++b)
    {
        for (const auto* n : beats[b].events)
        {
            if (written >= records)
                break;

            auto* r = p + stateHeaderSize + stateEventSize * written;
            writeI32 (r, b);
            writeF32 (r + 4, finiteOr (n->time, 0.0f));
            writeI32 (r + 8, juce::jlimit (0, 127, static_cast<int> (n->data.note)));
            writeF32 (r + 12, finiteOr (n->data.velocity, 1.0f));
            writeI32 (r + 16, n->data.sampleOffset);
            writeF32 (r + 20, finiteOr (n->data.pitch, 1.0f));
            writeF32 (r + 24, finiteOr (n->data.duration, 0.2f));
            writeF32 (r + 28, finiteOr (n->data.gain, 0.0f));
            ++written;
        }
    }

    return block;
}

bool ZQSequencer::validateState (const void* data, std::size_t size) noexcept
{
    if (data == nullptr || size < stateHeaderSize)
        return false;

    const auto* p = static_cast<const unsigned char*> (data);
    const auto h = parseHeader (p);

    if (h.snapOn > 1 || h.dragModeHoriz > 1 || h.dragModeVert > 1)
        return false;
    if (! inRange (h.editMode, 0, 3) || ! inRange (h.editModeAlt, 0, 3))
        return false;
    if (! inRange (h.instrument, 0, 7) || ! inRange (h.snapIndex, 0, 7))
        return false;
    if (! inRange (h.length, 1, numBeats))
        return false;
    for (float v : h.humanize)
        if (! std::isfinite (v))
            return false;

    const std::uint64_t records = (static_cast<std::uint64_t> (size) - stateHeaderSize) / stateEventSize;
    if (records > static_cast<std::uint64_t> (maxEvents))
        return false;

    for (std::uint64_t k = 0; k < records; ++k)
    {
        const auto e = parseEvent (p + stateHeaderSize + stateEventSize * static_cast<std::size_t> (k));
        if (! inRange (e.beat, 0, numBeats - 1) || ! std::isfinite (e.time) || ! isPlayableData (e.data))
            return false;
    }

    return true;
}

bool ZQSequencer::setState (const void* data, std::size_t size)
{
    if (! validateState (data, size))
        return false;

    const auto* p = static_cast<const unsigned char*> (data);
    const auto h = parseHeader (p);
    const auto records = (size - stateHeaderSize) / stateEventSize;

    const std::lock_guard<std::recursive_mutex> g (editMutex_);

    // The new pattern is built aside and swapped in under the spin lock, so
    // the audio thread sees either the old or the whole new pattern, and no
    // allocation or freeing happens while the spin lock is held.
    std::unique_ptr<Beat[]> fresh;
    Beat* freshBeats = nullptr;
    try
    {
        fresh.reset (new Beat[numBeats]);
        freshBeats = fresh.get();
        std::size_t perBeat[numBeats] {};
        for (std::size_t k = 0; k < records; ++k)
            ++perBeat[static_cast<std::size_t> (parseEvent (p + stateHeaderSize + stateEventSize * k).beat)];
        for (int b = 0; b < numBeats; ++b)
            freshBeats[b].events.reserve (perBeat[b]);

        for (std::size_t k = 0; k < records; ++k)
        {
            const auto e = parseEvent (p + stateHeaderSize + stateEventSize * k);
            auto& beat = freshBeats[e.beat];
            auto* node = new EventNode();
            node->time = e.time;
            node->data = e.data;
            node->id = beat.nextId++;
            beat.events.push_back (node);   // capacity reserved above: cannot throw
            beat.link (node);
        }
    }
    catch (const std::bad_alloc&)
    {
        return false;
    }

    viewState.snapOn.store (h.snapOn, relaxed);
    viewState.editMode.store (h.editMode, relaxed);
    viewState.editModeAlt.store (h.editModeAlt, relaxed);
    viewState.instrument.store (h.instrument, relaxed);
    viewState.snapIndex.store (h.snapIndex, relaxed);
    viewState.dragModeHoriz.store (h.dragModeHoriz, relaxed);
    viewState.dragModeVert.store (h.dragModeVert, relaxed);
    length.store (h.length, relaxed);
    shuffleMode.store (h.shuffleMode, relaxed);
    for (int i = 0; i < 6; ++i)
        humanizeAmounts[i].store (h.humanize[i], relaxed);
    syncMode.store (h.syncMode, relaxed);

    {
        const juce::SpinLock::ScopedLockType sl (lock);
        for (int b = 0; b < numBeats; ++b)
        {
            std::swap (beats[b].head, freshBeats[b].head);
            ++beats[b].changes;
        }
    }

    for (int b = 0; b < numBeats; ++b)
    {
        std::swap (beats[b].events, freshBeats[b].events);
        std::swap (beats[b].nextId, freshBeats[b].nextId);
    }

    replacements.fetch_add (1, relaxed);
    fresh.reset();   // frees the old nodes, outside the spin lock
    return true;
}

//==============================================================================
void ZQSequencer::resetWindowContinuity() noexcept
{
    const juce::SpinLock::ScopedLockType sl (lock);
    hasPreviousWindow = false;
}

forcedinline ZQSequencer::SelectionStart ZQSequencer::selectionStart (double from, double to, std::int64_t b0, int len) noexcept
{
    // A window that continues the previous one (starts where it ended, give
    // or take the tolerance, or inside it) selects from exactly where the
    // previous one stopped, mapped by whole pattern lengths into this window's
    // frame; so contiguous windows never hand out an event twice and never
    // lose one. Any other window gets the tolerance below its start.
    double lo = from - selectionTolerance;
    std::int64_t firstBeat = b0;

    if (hasPreviousWindow)
    {
        const double span = std::max (0.0, previousWindowTo - previousWindowFrom);
        // A window that starts exactly at the previous end (the usual case)
        // is in the same frame: no division needed for it.
        const double frames = from == previousWindowTo
                                  ? 0.0
                                  : std::nearbyint ((from - previousWindowTo) / static_cast<double> (len));
        const double previousEnd = previousWindowTo + frames * static_cast<double> (len);
        const double d = from - previousEnd;

        // The slack covers the rounding of a start computed as end + tolerance.
        if (d <= selectionTolerance + 1.0e-9 && d >= -span)
        {
            lo = previousEnd;
            firstBeat = std::min (b0, floorToInt (lo));
        }
    }

    hasPreviousWindow = true;
    previousWindowFrom = std::min (from, lo);
    previousWindowTo = std::max (to, lo);
    return { lo, firstBeat };
}

int ZQSequencer::fillEventBuffer (double from, double to) noexcept
{
    return fillEventBuffer (from, to, eventBuffer, eventBufferSize);
}

int ZQSequencer::fillEventBuffer (double from, double to, EventData* out, int capacity) noexcept
{
    const juce::SpinLock::ScopedLockType sl (lock);

    if (out == nullptr || capacity <= 0)
        return 0;
    if (! std::isfinite (from) || ! std::isfinite (to)
        || std::abs (from) > maxWindowPosition || std::abs (to) > maxWindowPosition)
        return 0;

    const auto b0 = floorToInt (from);
    auto b1 = floorToInt (to);
    if (b0 > b1)
        return 0;

    const int len = getLength();
    const auto [lo, firstBeat] = selectionStart (from, to, b0, len);
    b1 = std::min (b1, firstBeat + maxBeatsPerWindow);

    // The walk steps a copy of the generator, which can stay in registers;
    // it is stored back however the walk ends.
    auto random = humanizeRandom;

    // A window within one beat (not reaching back into an earlier one) that
    // the last walk of that beat shows to be empty: every event of the beat
    // draws, none is selected.
    const bool oneBeat = firstBeat == b0 && b1 == b0;
    if (oneBeat && quiet.valid && quiet.beat == b0 && quiet.length == len)
    {
        const auto& beat = beats[nonNegativeModulo (b0, len)];
        if (quiet.head == beat.head && quiet.changes == beat.changes
            && lo >= quiet.walkedTo && to <= quiet.nextAt)
        {
            for (int k = 0; k < quiet.count; ++k)
                ZQUtilitiesFastRandomf (random);

            humanizeRandom = random;
            quiet.walkedTo = std::max (quiet.walkedTo, to);
            return 0;
        }
    }

    quiet.valid = false;
    int walkedCount = 0;
    double nextAt = std::numeric_limits<double>::infinity();

    const int mode = shuffleMode.load (relaxed);
    const float shuffle = slotShuffle.load (relaxed);
    const float h = slotHumanize.load (relaxed);
    const float timeAmount = humanizeAmounts[0].load (relaxed);
    const float smartness = humanizeAmounts[5].load (relaxed);
    const double spb = samplesPerBeat.load (relaxed);

    if (mode == 0)
        shuffleWindows[0].amount = shuffle;
    else if (mode == 1)
        shuffleWindows[1].amount = shuffleWindows[2].amount = shuffle;

    const auto walk = [&]() noexcept
    {
        int count = 0;

        for (std::int64_t b = firstBeat; b <= b1; ++b)
        {
            const auto& beat = beats[nonNegativeModulo (b, len)];
            if (beat.head == nullptr)
                continue;

            const float bf = static_cast<float> (b);
            const double bd = static_cast<double> (b);

            // A beat before floor(from) is walked only to pick up events from lo
            // on; events before lo there are not part of the window at all and
            // draw nothing.
            const bool leading = b < b0;

            for (const EventNode* n = beat.head; n != nullptr; n = n->next)
            {
                // Selection in double: t + b is exact there, so the same event
                // compares the same way against a boundary in every wrapped frame.
                const double p = static_cast<double> (n->time) + bd;
                if (leading && p < lo)
                    continue;

                if (count >= capacity)
                    return count;

                // Every event walked draws its time humanize value, in the
                // window or not; only an event in the window needs the value
                // and its shuffled time.
                ++walkedCount;

                if (! (lo <= p && p < to))
                {
                    ZQUtilitiesFastRandomf (random);
                    if (p >= to)
                        nextAt = std::min (nextAt, p);
                    continue;
                }

                const float u = ZQUtilitiesFastRandomf (random);

                const float t = n->time;
                float ts = t;
                if (mode == 0)
                    ts = shuffleWindows[0].apply (t);
                else if (mode == 1)
                    ts = shuffleWindows[2].apply (shuffleWindows[1].apply (t));

                const float s = 1.0f - n->data.velocity / 127.0f * smartness;
                const float th = u * timeAmount * 0.1f * s * h + (ts + bf);

                out[count] = n->data;
                out[count].sampleOffset = truncToInt (snapToWholeSample ((static_cast<double> (th) - from) * spb));
                ++count;
            }
        }

        return count;
    };

    const int count = walk();
    humanizeRandom = random;

    // A walk that went through its one beat (it did not stop at the
    // capacity) knows where the beat's next event lies.
    if (oneBeat && count < capacity)
    {
        const auto& beat = beats[nonNegativeModulo (b0, len)];
        quiet = { true, b0, len, beat.head, beat.changes, walkedCount, to, nextAt };
    }

    return count;
}

int ZQSequencer::countEventsBefore (double position) noexcept
{
    const juce::SpinLock::ScopedLockType sl (lock);
    const int len = getLength();
    int k = 0;

    for (int b = 0; b < len; ++b)
    {
        for (const EventNode* n = beats[b].head; n != nullptr; n = n->next)
        {
            if (static_cast<double> (n->time) + static_cast<double> (b) < position)
                ++k;
            else
                return k;
        }
    }

    return 0;
}

//==============================================================================
ZQSequencer::HumanizedEvent ZQSequencer::computeHumanized (const EventData& e, float h, const float A[6],
                                                          float P, float D,
                                                          float u1, float u2, float u3, float u4) noexcept
{
    const float s = 1.0f - e.velocity / 127.0f * A[5];

    HumanizedEvent r;

    {
        const double term = static_cast<double> (A[3])
                          * (static_cast<double> (u1) * 0.5 * static_cast<double> (s) * static_cast<double> (h));
        const float base = (P + 0.5f) * e.pitch;
        float p = static_cast<float> (term + static_cast<double> (base));
        if (! (p >= 0.1f)) p = 0.1f;   // also catches NaN
        if (p > 1.9999f) p = 1.9999f;
        r.pitch = p;
    }

    {
        float v = u2 * 63.0f * s * h * A[1] + e.velocity;
        if (! (v >= 1.0f)) v = 1.0f;
        if (v > 127.0f) v = 127.0f;
        r.velocity = static_cast<int> (v);
    }

    {
        const float n = static_cast<float> ((static_cast<double> (e.duration) - 0.2) / -static_cast<double> (7.8f) + 1.0);
        const float b = 1.0f - n * D;
        float d = A[4] * (h * (u3 * 3.0f * s)) + (b * 7.8f + 0.2f);
        if (! (d >= 0.2f)) d = 0.2f;
        if (d > 8.0f) d = 8.0f;
        r.duration = d;
    }

    {
        const double term = static_cast<double> (A[2])
                          * (static_cast<double> (u4) * 0.5 * static_cast<double> (s) * static_cast<double> (h));
        float g = static_cast<float> (term + static_cast<double> (e.gain));
        if (e.gain > 0.0f && g < 0.01f)
            g = e.gain;
        if (! (g >= 0.0f)) g = 0.0f;
        if (g > 1.0f) g = 1.0f;
        r.gain = g;
    }

    return r;
}

ZQSequencer::HumanizedEvent ZQSequencer::humanize (const EventData& entry, float slotPitch, float slotDuration) noexcept
{
    const float u1 = nextRandom();
    const float u2 = nextRandom();
    const float u3 = nextRandom();
    const float u4 = nextRandom();

    float amounts[6];
    for (int i = 0; i < 6; ++i)
        amounts[i] = humanizeAmounts[i].load (relaxed);

    return computeHumanized (entry, slotHumanize.load (relaxed), amounts, slotPitch, slotDuration, u1, u2, u3, u4);
}
