// Slot pattern files (".tizzoslot"): one slot's eleven parameter values and its pattern, saved to
// a file of its own and loaded into any slot. SlotFiles reads a slot out of the processor and applies
// a slot pattern to one; SlotFileDialogs runs the "Load Slot" and "Save Slot" dialogs around them.
// Message thread only.
#pragma once

#include "Platform.h"
#include "SlotPattern.h"

#include <juce_core/juce_core.h>

#include <functional>
#include <memory>

class TizzoAudioProcessor;

namespace SlotFiles
{
    inline constexpr const char* wildcard = "*.tizzoslot";
    inline constexpr const char* loadTitle = "Load Slot";
    inline constexpr const char* saveTitle = "Save Slot";

    // The largest file the loader reads: the largest pattern a slot can hold, plus the few bytes
    // after the last whole record that the format ignores.
    inline constexpr juce::int64 maxFileBytes = (juce::int64) SlotPattern::maxBytes;

    // The slot as a slot pattern, as it is now: the eleven parameter values, then the pattern
    // (only the beats below its length). Empty for a slot outside 0..11.
    juce::MemoryBlock capture (TizzoAudioProcessor& processor, int slot);

    // Applies a slot pattern to the slot after checking all of it: the pattern and its settings, the
    // eleven parameter values (the host is told of each), and every sample still sounding on the
    // slot stopped through the engine's request at its next block. The factory selection is left
    // alone. False, with nothing changed, for a block that is not a complete, in-range slot pattern
    // or a slot outside 0..11.
    bool apply (TizzoAudioProcessor& processor, int slot, const void* data, size_t size);
}

class SlotFileDialogs
{
public:
    // Applies the bytes of a chosen file; false when they were refused (nothing changed).
    using Apply = std::function<bool (const void* data, size_t size)>;

    // Without a dialog, the system's own. The messages of the dialogs' operations show over
    // `window`, the window that owns this object (on their own without one).
    explicit SlotFileDialogs (std::unique_ptr<tizzo::platform::FileDialog> dialog = {}, juce::Component* window = nullptr);

    // Replaces the dialog (tests hand in a scripted one). A dialog still open is closed unanswered.
    void setDialog (std::unique_ptr<tizzo::platform::FileDialog> dialog);
    tizzo::platform::FileDialog& getDialog() noexcept { return *dialog; }

    // Asks for a file and writes the bytes, taken when the user asked, to it: through a temporary
    // file renamed over the target, so a failed save leaves an existing file as it was. A name
    // without ".tizzoslot" gets it, after asking where that names an existing file. A failure is
    // reported through the notifier. False when a dialog is already open.
    bool save (juce::MemoryBlock slotBytes);

    // Asks for a file, reads it (regular files up to the size cap only) and hands the whole of it to
    // `apply`. A file that cannot be read or is refused is reported through the notifier, once, and
    // changes nothing. False when a dialog is already open.
    bool load (Apply apply);

    // What the notifier is told.
    static juce::String refusalMessage (const juce::File& file, tizzo::platform::ReadResult result);
    static juce::String invalidMessage (const juce::File& file);
    static juce::String saveFailedMessage (const juce::File& file, bool writeProtected = false);

    // Once the dialog is answered: reads and applies, or writes, and reports. Public so that the
    // file handling can be exercised without a dialog.
    bool loadFile (const juce::File& file, const Apply& apply) const;
    bool saveFile (const juce::File& file, const juce::MemoryBlock& slotBytes) const;

private:
    // An answer that comes after this object is gone reaches nobody (the dialog drops it).
    std::unique_ptr<tizzo::platform::FileDialog> dialog;
    juce::Component* window = nullptr;
};
