// Screenshots of the plug-in window: for each scale (1 and 2) and size (desktop 1024 x 488, compact
// 1024 x 335, and two larger windows, 1100 x 520 and 1600 x 900, where the artwork sits centred on
// the border colour) a processor's window is opened on the display, given time to settle, and
// rendered to <folder>/window-<size>@<scale>x.png; then slot E's page is opened and rendered to
// <folder>/slot-<size>@<scale>x.png. Without a display the window is rendered off-screen, the
// same way.
//
//   tizzo-screenshot [--] [output folder]
//   tizzo-screenshot --help
#include "ImageHelpers.h"
#include "support/MessagePump.h"
#include "support/WindowManagerAtoms.h"
#include "PluginEditor.h"
#include "PluginProcessor.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <iostream>
#include <memory>

#if JUCE_LINUX || JUCE_BSD
namespace
{
    // A bare X server (Xvfb without a window manager) lacks the window-manager atoms that the
    // framework looks up "if they exist" and then uses unchecked: make them exist first.
    const bool atomsInterned = [] { TestSupport::internWindowManagerAtoms(); return true; }();
}
#endif

namespace
{
    using TestSupport::pumpMessages;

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
        const Design designs[] = { { "desktop", 1024, 488 }, { "compact", 1024, 335 },
                                   { "1100x520", 1100, 520 }, { "1600x900", 1600, 900 } };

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

namespace
{
    constexpr const char* usage =
        "usage: tizzo-screenshot [--] [output folder]\n"
        "       tizzo-screenshot --help\n"
        "Renders the plug-in window (main page and slot E's page) at 1024 x 488, 1024 x 335, 1100 x 520\n"
        "and 1600 x 900, each at scale 1 and 2, into PNG files in the output folder (default:\n"
        "./screenshots), which is created when missing.\n";

    enum class Command { run, help, refuse };

    // The command line: at most one folder; "--help" or "-h" asks for the usage; anything else that
    // starts with '-' is an option this tool does not have, so it is refused rather than taken for
    // a folder name.
    Command parseArguments (int argc, char** argv, juce::String& folderName, juce::String& error)
    {
        folderName = "screenshots";
        bool haveFolder = false, optionsEnded = false;

        for (int i = 1; i < argc; ++i)
        {
            const juce::String arg (juce::CharPointer_UTF8 (argv[i]));

            if (! optionsEnded && arg == "--")
            {
                optionsEnded = true;
                continue;
            }

            if (! optionsEnded && (arg == "--help" || arg == "-h"))
                return Command::help;

            if (! optionsEnded && arg.startsWithChar ('-'))
            {
                error = "unknown option " + arg;
                return Command::refuse;
            }

            if (haveFolder)
            {
                error = "only one output folder may be given";
                return Command::refuse;
            }

            if (arg.isEmpty())
            {
                error = "the output folder name is empty";
                return Command::refuse;
            }

            folderName = arg;
            haveFolder = true;
        }

        return Command::run;
    }
}

int main (int argc, char** argv)
{
    juce::String folderName, error;

    switch (parseArguments (argc, argv, folderName, error))
    {
        case Command::help:
            std::cout << usage;
            return 0;

        case Command::refuse:
            std::cerr << "tizzo-screenshot: " << error << "\n" << usage;
            return 2;

        case Command::run:
            break;
    }

    const juce::File folder = juce::File::getCurrentWorkingDirectory().getChildFile (folderName);
    int result = 0;
    {
        juce::ScopedJuceInitialiser_GUI gui;
        result = run (folder);
    }
    return result;
}
