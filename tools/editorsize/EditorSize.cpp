// A DAW's side of a resizable plug-in window: the plug-in's editor is opened through JUCE's hosting
// code (for a VST3 the host window asks the view's checkSizeConstraint before every onSize), put on
// the display, and resized to each size of a list; each line says what was asked and what the host
// window became. Needs an X server (DISPLAY).
//
//   tizzo-editor-size <plug-in path> [WxH ...]
#include "Host.h"
#include "support/MessagePump.h"
#include "support/WindowManagerAtoms.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <iostream>

namespace
{
    using TestSupport::pumpMessages;

    bool parseSize (const juce::String& text, juce::Point<int>& size)
    {
        const auto w = text.upToFirstOccurrenceOf ("x", false, true);
        const auto h = text.fromFirstOccurrenceOf ("x", false, true);
        if (! w.containsOnly ("0123456789") || ! h.containsOnly ("0123456789") || w.isEmpty() || h.isEmpty()
            || w.length() > 5 || h.length() > 5)
            return false;
        size = { w.getIntValue(), h.getIntValue() };
        return size.x > 0 && size.y > 0;
    }

    int run (const juce::String& path, const juce::Array<juce::Point<int>>& sizes)
    {
        if (juce::Desktop::getInstance().getDisplays().displays.isEmpty())
        {
            std::cerr << "no display\n";
            return 1;
        }

        juce::String error;
        auto plugin = tizzohost::loadPlugin (path, 48000.0, 512, error);
        if (plugin == nullptr)
        {
            std::cerr << "cannot load " << path << ": " << error << "\n";
            return 1;
        }

        std::unique_ptr<juce::AudioProcessorEditor> editor (plugin->createEditorIfNeeded());
        if (editor == nullptr)
        {
            std::cerr << "the plug-in opened no window\n";
            return 1;
        }

        editor->addToDesktop (juce::ComponentPeer::windowHasTitleBar | juce::ComponentPeer::windowIsResizable);
        editor->setVisible (true);
        pumpMessages (500);
        std::cout << plugin->getPluginDescription().pluginFormatName << " window opened at "
                  << editor->getWidth() << " x " << editor->getHeight() << "\n";

        for (const auto& size : sizes)
        {
            editor->setSize (size.x, size.y);
            pumpMessages (300);
            std::cout << "asked " << size.x << " x " << size.y << " -> " << editor->getWidth() << " x " << editor->getHeight() << "\n";
        }

        // The hosting window detaches the plug-in's view in its destructor, before its own window
        // goes: taking it off the desktop first would destroy the view's window under the plug-in.
        editor.reset();
        pumpMessages (100);
        return 0;
    }
}

int main (int argc, char** argv)
{
    const juce::String usage = "usage: tizzo-editor-size <plug-in path> [WxH ...]\n";
    if (argc < 2 || juce::String (argv[1]).startsWithChar ('-'))
    {
        std::cerr << usage;
        return juce::String (argc > 1 ? argv[1] : "") == "--help" ? 0 : 2;
    }

    juce::Array<juce::Point<int>> sizes;
    for (int i = 2; i < argc; ++i)
    {
        juce::Point<int> size;
        if (! parseSize (argv[i], size))
        {
            std::cerr << "not a size: " << argv[i] << "\n" << usage;
            return 2;
        }
        sizes.add (size);
    }

    if (sizes.isEmpty())
        for (auto s : { juce::Point<int> (800, 200), { 1024, 335 }, { 1100, 520 }, { 1600, 900 },
                        { 2560, 1600 }, { 5000, 3000 }, { 1024, 488 } })
            sizes.add (s);

    TestSupport::internWindowManagerAtoms();

    int result = 0;
    {
        juce::ScopedJuceInitialiser_GUI gui;
        result = run (juce::String (juce::CharPointer_UTF8 (argv[1])), sizes);
    }
    return result;
}
