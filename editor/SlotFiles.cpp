#include "SlotFiles.h"

#include "PluginProcessor.h"
#include "ZQParameters.h"

namespace platform = tizzo::platform;

namespace SlotFiles
{
juce::MemoryBlock capture (TizzoAudioProcessor& processor, int slot)
{
    if (! juce::isPositiveAndBelow (slot, ZQ_NUM_SLOTS))
        return {};

    // Values and pattern from one moment: no state restore or preset load lands in between.
    const auto wholeState = processor.lockWholeState();
    juce::MemoryBlock bytes;
    {
        juce::MemoryOutputStream out (bytes, true);
        for (int k = 0; k < ZQ_NUM_SLOT_PARAMS; ++k)
        {
            juce::AudioProcessorParameter* p = processor.getParameterByIndex (zqSlotParamIndex (slot, k));
            out.writeFloat (p != nullptr ? p->getValue() : 0.0f);
        }
    }

    // The sequencer writes its header and the events of the beats below its length, holding its
    // edit mutex, so a host thread replacing the pattern meanwhile is never seen half-way.
    const auto pattern = processor.synth.slotSequencers[(size_t) slot].getState();
    bytes.append (pattern.getData(), pattern.getSize());
    return bytes;
}

bool apply (TizzoAudioProcessor& processor, int slot, const void* data, size_t size)
{
    SlotPattern pattern;
    if (! juce::isPositiveAndBelow (slot, ZQ_NUM_SLOTS) || ! pattern.readFrom (data, size))
        return false;

    const auto* bytes = static_cast<const juce::uint8*> (data);
    auto wholeState = processor.lockWholeState();

    // The pattern first: the sequencer checks it again and may still refuse, and then nothing of
    // the file has been applied.
    auto& sequencer = processor.synth.slotSequencers[(size_t) slot];
    if (! sequencer.setState (bytes + SlotPattern::parameterBytes, size - SlotPattern::parameterBytes))
        return false;

    // The host is told once the outermost hold is released, this one or one a caller holds around
    // it: telling it runs its own code, which must never run under the lock.
    for (int k = 0; k < ZQ_NUM_SLOT_PARAMS; ++k)
    {
        if (juce::AudioProcessorParameter* p = processor.getParameterByIndex (zqSlotParamIndex (slot, k)))
        {
            p->setValue (pattern.parameters[(size_t) k]);
            wholeState.announceParameterOnRelease (zqSlotParamIndex (slot, k));
        }
    }

    // The samples of the old pattern stop at the start of the next block, on the audio thread.
    processor.synth.requestSlotSilence (slot);
    return true;
}
}

//==============================================================================
SlotFileDialogs::SlotFileDialogs (std::unique_ptr<platform::FileDialog> d, juce::Component* w)
    : window (w)
{
    setDialog (std::move (d));
}

void SlotFileDialogs::setDialog (std::unique_ptr<platform::FileDialog> d)
{
    dialog = d != nullptr ? std::move (d) : std::make_unique<platform::SystemFileDialog>();
}

bool SlotFileDialogs::save (juce::MemoryBlock slotBytes)
{
    platform::FileDialogRequest request;
    request.mode = platform::FileDialogRequest::Mode::save;
    request.title = SlotFiles::saveTitle;
    request.wildcard = SlotFiles::wildcard;
    request.warnAboutOverwriting = true;

    // The callback owns what it needs; the dialog, owned here, drops it unanswered when this object
    // (and with it the window) goes away. A bare name gets ".tizzoslot", so that Load Slot lists it.
    return platform::openSaveDialog (*dialog, request, [this, bytes = std::move (slotBytes)] (const juce::File& chosen)
    {
        if (chosen != juce::File())
            saveFile (chosen, bytes);
    });
}

bool SlotFileDialogs::load (Apply apply)
{
    if (! apply)
        return false;

    platform::FileDialogRequest request;
    request.mode = platform::FileDialogRequest::Mode::open;
    request.title = SlotFiles::loadTitle;
    request.wildcard = SlotFiles::wildcard;

    return dialog->open (request, [this, apply = std::move (apply)] (const juce::File& chosen)
    {
        if (chosen != juce::File())
            loadFile (chosen, apply);
    });
}

bool SlotFileDialogs::loadFile (const juce::File& file, const Apply& apply) const
{
    juce::MemoryBlock bytes;
    const auto result = platform::readWholeFile (file, SlotFiles::maxFileBytes, bytes);

    if (result != platform::ReadResult::ok)
    {
        platform::getAlertNotifier().notify (SlotFiles::loadTitle, refusalMessage (file, result), window);
        return false;
    }

    if (! SlotPattern::isValid (bytes.getData(), bytes.getSize()) || ! apply || ! apply (bytes.getData(), bytes.getSize()))
    {
        platform::getAlertNotifier().notify (SlotFiles::loadTitle, invalidMessage (file), window);
        return false;
    }

    return true;
}

bool SlotFileDialogs::saveFile (const juce::File& file, const juce::MemoryBlock& slotBytes) const
{
    const auto result = slotBytes.getSize() >= SlotPattern::headerBytes
                            ? platform::writeFileAtomically (file, slotBytes.getData(), slotBytes.getSize(), platform::WriteMode::replace)
                            : platform::WriteResult::failed;

    if (result == platform::WriteResult::ok)
        return true;

    platform::getAlertNotifier().notify (SlotFiles::saveTitle, saveFailedMessage (file, result == platform::WriteResult::writeProtected), window);
    return false;
}

juce::String SlotFileDialogs::refusalMessage (const juce::File& file, platform::ReadResult result)
{
    const auto name = "\"" + file.getFileName() + "\"";
    const juce::String unchanged = " The slot was left unchanged.";

    switch (result)
    {
        case platform::ReadResult::notRegular: return name + " is not a file." + unchanged;
        case platform::ReadResult::tooLarge:   return name + " is too large to be a slot pattern." + unchanged;
        case platform::ReadResult::missing:    return name + " could not be found." + unchanged;
        case platform::ReadResult::ok:
        case platform::ReadResult::failed:
        default:                               return name + " could not be read." + unchanged;
    }
}

juce::String SlotFileDialogs::invalidMessage (const juce::File& file)
{
    return "\"" + file.getFileName() + "\" is not a valid slot pattern. The slot was left unchanged.";
}

juce::String SlotFileDialogs::saveFailedMessage (const juce::File& file, bool writeProtected)
{
    return "The slot could not be saved to \"" + file.getFullPathName() + "\"."
           + platform::writeProtectedNote (file, writeProtected)
           + " Any file already there was left as it was.";
}
