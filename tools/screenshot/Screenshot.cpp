// Screenshots of the plug-in window: for each scale (1 and 2) and design (desktop 1024 x 488,
// compact 1024 x 335) a processor's window is opened on the display, given time to settle, and
// rendered to <folder>/window-<design>@<scale>x.png; then slot E's page is opened and rendered to
// <folder>/slot-<design>@<scale>x.png. Without a display the window is rendered
// off-screen, the same way.
//
//   tizzo-screenshot [output folder]
#include "ImageHelpers.h"
#include "support/WindowManagerAtoms.h"
#include "PluginEditor.h"
#include "PluginProcessor.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <chrono>
#include <iostream>
#include <memory>
#include <thread>

#if JUCE_LINUX || JUCE_BSD
namespace juce
{
    // The framework's own "dispatch what is queued" step: delivers messages without a modal loop.
    bool dispatchNextMessageOnSystemQueue (bool returnIfNoPendingMessages);
}

namespace
{
    // A bare X server (Xvfb without a window manager) lacks the window-manager atoms that the
    // framework looks up "if they exist" and then uses unchecked: make them exist first.
    const bool atomsInterned = [] { TestSupport::internWindowManagerAtoms(); return true; }();
}
#endif

namespace
{
    void pumpMessages (int milliseconds)
    {
       #if JUCE_LINUX || JUCE_BSD
        const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds (milliseconds);
        while (std::chrono::steady_clock::now() < until)
        {
            while (juce::dispatchNextMessageOnSystemQueue (true)) {}
            std::this_thread::sleep_for (std::chrono::milliseconds (5));
        }
       #else
        juce::ignoreUnused (milliseconds);
       #endif
    }

    bool haveDisplay()
    {
        return juce::SystemStats::getEnvironmentVariable ("DISPLAY", {}).isNotEmpty()
            && ! juce::Desktop::getInstance().getDisplays().displays.isEmpty();
    }

    bool writePng (const juce::Image& image, const juce::File& file)
    {
        file.deleteFile();
        juce::FileOutputStream out (file);
        juce::PNGImageFormat png;
        return out.openedOk() && png.writeImageToStream (image, out);
    }

    int run (const juce::File& folder)
    {
        if (! folder.createDirectory())
        {
            std::cerr << "cannot create " << folder.getFullPathName() << "\n";
            return 1;
        }

        const bool onScreen = haveDisplay();
        std::cout << (onScreen ? "rendering real windows on the display\n" : "no display: rendering off-screen\n");

        TizzoAudioProcessor processor;

        struct Design { const char* name; int width, height; };
        const Design designs[] = { { "desktop", 1024, 488 }, { "compact", 1024, 335 } };

        int failures = 0;
        for (int scale : { 1, 2 })
        {
            // The window picks its pictures for the display's scale when it is built.
            ZQGraphics::setDisplayScaleOverride ((double) scale);

            for (const auto& design : designs)
            {
                std::unique_ptr<juce::AudioProcessorEditor> editor (processor.createEditor());
                editor->setSize (design.width, design.height);

                if (onScreen)
                {
                    editor->addToDesktop (juce::ComponentPeer::windowHasTitleBar);
                    editor->setVisible (true);
                }

                pumpMessages (onScreen ? 400 : 0);

                // The main page, then the slot page as a click on pad E's thumbnail opens it.
                auto& window = static_cast<TizzoAudioProcessorEditor&> (*editor);
                for (const char* page : { "window", "slot" })
                {
                    if (juce::String (page) == "slot")
                    {
                        window.showEditor (4);
                        pumpMessages (onScreen ? 200 : 0);
                    }

                    const auto image = editor->createComponentSnapshot (editor->getLocalBounds(), true, (float) scale);
                    const auto file = folder.getChildFile (juce::String (page) + "-" + juce::String (design.name) + "@" + juce::String (scale) + "x.png");

                    if (writePng (image, file))
                        std::cout << file.getFullPathName() << " (" << image.getWidth() << " x " << image.getHeight() << ")\n";
                    else
                    {
                        std::cerr << "could not write " << file.getFullPathName() << "\n";
                        ++failures;
                    }
                }

                if (onScreen)
                    editor->removeFromDesktop();

                editor.reset();
                pumpMessages (onScreen ? 50 : 0);
            }
        }

        ZQGraphics::setDisplayScaleOverride (0.0);
        return failures == 0 ? 0 : 1;
    }
}

int main (int argc, char** argv)
{
    const juce::File folder = argc > 1 ? juce::File::getCurrentWorkingDirectory().getChildFile (argv[1])
                                       : juce::File::getCurrentWorkingDirectory().getChildFile ("screenshots");
    int result = 0;
    {
        juce::ScopedJuceInitialiser_GUI gui;
        result = run (folder);
    }
    return result;
}
