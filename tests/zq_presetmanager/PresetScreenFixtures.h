// Shared pieces of the preset screen tests: a temporary catalogue on disk, a plug-in stand-in that
// records what it was asked to apply, synthesised mouse clicks and the message-loop pump.
#pragma once

#include "PresetController.h"
#include "PresetFile.h"
#include "PresetManagerModel.h"
#include "PresetView.h"
#include "support/EditorEvents.h"
#include "support/MessagePump.h"

#include <gtest/gtest.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>
#include <mutex>
#include <vector>

namespace pmtest
{
    using TestSupport::pumpMessages;

    // A state stand-in: the module never looks inside; the first bytes say which preset it was.
    inline juce::MemoryBlock makeState (const juce::String& tag, size_t size = 64)
    {
        juce::MemoryBlock b (size, true);
        b.copyFrom (tag.toRawUTF8(), 0, juce::jmin (size, (size_t) tag.getNumBytesAsUTF8()));
        return b;
    }

    inline juce::String tagOf (const void* data, int size)
    {
        const auto* bytes = static_cast<const char*> (data);
        int n = 0;

        while (n < juce::jmin (size, 16) && bytes[n] != 0)
            ++n;

        return juce::String::fromUTF8 (bytes, n);
    }

    inline void writePreset (const juce::File& file, const juce::String& tag)
    {
        file.getParentDirectory().createDirectory();
        const auto state = makeState (tag);
        ASSERT_TRUE (PresetFile::writeFile (file, state.getData(), state.getSize(), PresetFile::defaultHeaderWord));
    }

    // The window's side, recorded.
    struct FakeProvider final : public PresetManagerController::PresetDataProvider
    {
        std::unique_ptr<juce::MemoryBlock> getCurrentPresetState() override
        {
            ++stateRequests;
            return std::make_unique<juce::MemoryBlock> (makeState (currentTag));
        }

        bool setCurrentPresetState (const void* data, int size) override
        {
            applied.add (tagOf (data, size));

            if (! accept)
                return false;

            currentTag = tagOf (data, size);
            ++stateGeneration;
            return true;
        }

        // The plug-in's whole-state lock, as the window hands it out: recursive, so that the
        // calls above can be made while it is held.
        std::unique_ptr<PresetManagerView::StateHold> holdState() override
        {
            struct Hold final : public PresetManagerView::StateHold
            {
                explicit Hold (FakeProvider& p) : provider (p), lock (p.wholeState) {}
                uint32_t stateGeneration() const override { return provider.stateGeneration; }
                FakeProvider& provider;
                std::lock_guard<std::recursive_mutex> lock;
            };

            return std::make_unique<Hold> (*this);
        }

        // What a host's restore does to the plug-in, on any thread.
        void hostRestores (const juce::String& tag)
        {
            const std::lock_guard<std::recursive_mutex> lock (wholeState);
            currentTag = tag;
            ++stateGeneration;
        }

        juce::Component* getParentComponentForPresetButton() override { return &host; }
        juce::Component* getMainComponent() override { return &host; }

        // Stands in for the window: a plain grey page, so that the plate's dimming shows.
        struct Host final : public juce::Component
        {
            void paint (juce::Graphics& g) override { g.fillAll (juce::Colour (0xff70757e)); }
        };

        Host host;
        juce::StringArray applied;   // every state handed over, accepted or not
        juce::String currentTag { "current" };
        bool accept = true;
        int stateRequests = 0;
        std::recursive_mutex wholeState;
        uint32_t stateGeneration = 0;   // under wholeState
    };

    // A temporary product: machine-wide factory tree and per-user folder under one root.
    //  factory: 01_Alpha (a1, a2), 02_Empty (no presets), 03_Gamma (c1), 04_Void (no presets)
    //  user:    u1, u2
    // Categories: 0 Alpha, 1 Empty, 2 Gamma, 3 Void, 4 User Presets.
    class TempCatalogue
    {
    public:
        TempCatalogue()
        {
            // A unique name: test processes run in parallel, and a name merely not taken yet could be
            // picked by two of them at once.
            root = juce::File::getSpecialLocation (juce::File::tempDirectory)
                       .getChildFile ("tizzo-preset-screen-" + juce::Uuid().toString());
            root.createDirectory();
            folders.userDataFolder = root.getChildFile ("user");
            folders.sharedDataFolder = root.getChildFile ("shared");
        }

        ~TempCatalogue() { root.deleteRecursively(); }

        juce::File factory (const juce::String& relative) const
        {
            return folders.sharedDataFolder.getChildFile ("Factory Presets").getChildFile (relative);
        }

        juce::File user (const juce::String& relative) const
        {
            return folders.userDataFolder.getChildFile ("User Presets").getChildFile (relative);
        }

        void buildStandardTree() const
        {
            writePreset (factory ("01_Alpha/01_a1.tizzopreset"), "a1");
            writePreset (factory ("01_Alpha/02_a2.tizzopreset"), "a2");
            factory ("02_Empty").createDirectory();
            writePreset (factory ("03_Gamma/01_c1.tizzopreset"), "c1");
            factory ("04_Void").createDirectory();
            writePreset (user ("u1.tizzopreset"), "u1");
            writePreset (user ("u2.tizzopreset"), "u2");
        }

        std::unique_ptr<PresetManagerModel> makeModel() const
        {
            return std::make_unique<PresetManagerModel> (PresetManagerModel::Settings(), folders);
        }

        juce::File root;
        tizzo::platform::DataFolders folders;
    };

    using TestSupport::mouseAt;

    // Press at `down`, release at `up` (both in the component's own coordinates).
    inline void click (juce::Component& c, juce::Point<float> down, juce::Point<float> up)
    {
        c.mouseDown (mouseAt (c, down));
        c.mouseUp (mouseAt (c, up));
    }

    inline void click (juce::Component& c)
    {
        const auto centre = c.getLocalBounds().toFloat().getCentre();
        click (c, centre, centre);
    }

    // Model, provider, controller and screen, placed as the window places them (desktop layout).
    struct Screen
    {
        explicit Screen (const TempCatalogue& catalogue, std::unique_ptr<tizzo::platform::FileDialog> dialog = {})
            : model (catalogue.makeModel())
        {
            provider.host.setBounds (0, 0, 1024, 488);
            auto* d = dialog.get();
            controller = std::make_unique<PresetManagerController> (provider, *model, PMRevealButton::Settings(), std::move (dialog));
            scripted = dynamic_cast<tizzo::platform::ScriptedFileDialog*> (d);
            auto& view = controller->view;
            provider.host.addAndMakeVisible (view.revealButton);
            view.revealButton.setBounds (776, 72, 226, 31);
            view.setBounds (655, 40, 370, 335);
            controller->presetWasChangedByHost();
        }

        PresetManagerView& view() { return controller->view; }

        FakeProvider provider;
        std::unique_ptr<PresetManagerModel> model;
        std::unique_ptr<PresetManagerController> controller;
        tizzo::platform::ScriptedFileDialog* scripted = nullptr;
    };
}
