// The host's view of a preset save: while the preset screen saves (Save, and Save as... with
// Overwrite) into a user folder of 1000 presets, a host thread asks for the plug-in state again and
// again, as a host saving its project would. The counters are the longest and the mean time one
// getStateInformation call took during the saves (its wait for the whole-state lock included), and
// the median over the saves of the longest call during each; NoSave gives the same with the window
// idle, which is what the machine's own scheduling adds.
//
// Needs no display: the screen is driven through its own handlers and never shown.
#include "PluginEditor.h"
#include "PluginProcessor.h"

#include <juce_events/juce_events.h>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <memory>
#include <thread>
#include <vector>

namespace
{
    using Clock = std::chrono::steady_clock;
    constexpr int userPresets = 1000;

    // Temporary product folders with the user presets, a processor and its window.
    struct Rig
    {
        Rig()
        {
            root = juce::File::getSpecialLocation (juce::File::tempDirectory)
                       .getNonexistentChildFile ("tizzo-preset-save-bench", "", false);
            folders.userDataFolder = root.getChildFile ("user");
            folders.sharedDataFolder = root.getChildFile ("shared");
            const auto userFolder = folders.userDataFolder.getChildFile ("User Presets");
            userFolder.createDirectory();

            // The temporary folders hold no sounds: the start-up's notice is only recorded.
            tizzo::platform::setAlertNotifier (&alerts);

            {
                TizzoAudioProcessor seed (folders);
                juce::MemoryBlock state;
                seed.getStateInformation (state, true);

                for (int i = 0; i < userPresets; ++i)
                    PresetFile::writeFile (userFolder.getChildFile ("Preset " + juce::String (i).paddedLeft ('0', 4) + ".tizzopreset"),
                                           state.getData(), state.getSize(), PresetFile::defaultHeaderWord);
            }

            processor = std::make_unique<TizzoAudioProcessor> (folders);
            editor.reset (dynamic_cast<TizzoAudioProcessorEditor*> (processor->createEditor()));
            userCategory = processor->presetModel.getNumCategories() - 1;
            processor->presetModel.setSelectedPreset (userCategory, userPresets / 2);
            editor->presetController.presetWasChangedByHost();
            view().revealButtonClicked();
        }

        ~Rig()
        {
            editor.reset();
            processor.reset();
            tizzo::platform::setAlertNotifier (nullptr);
            root.deleteRecursively();
        }

        PresetManagerView& view() { return editor->presetController.view; }

        juce::File root;
        tizzo::platform::DataFolders folders;
        tizzo::platform::RecordingAlertNotifier alerts;
        std::unique_ptr<TizzoAudioProcessor> processor;
        std::unique_ptr<TizzoAudioProcessorEditor> editor;
        int userCategory = 0;
    };

    // Made in main, inside the framework's lifetime.
    Rig* theRig = nullptr;

    Rig& rig() { return *theRig; }

    // A host thread that saves the plug-in state without pause and keeps the longest call.
    class HostSaves
    {
    public:
        explicit HostSaves (TizzoAudioProcessor& p)
            : thread ([this, &p]
              {
                  juce::MemoryBlock block;

                  while (! stop.load())
                  {
                      block.reset();
                      const auto start = Clock::now();
                      p.getStateInformation (block);
                      const auto took = (int64_t) std::chrono::duration_cast<std::chrono::microseconds> (Clock::now() - start).count();
                      auto longest = longestSinceTaken.load();

                      while (took > longest && ! longestSinceTaken.compare_exchange_weak (longest, took)) {}

                      totalUs += took;
                      ++calls;
                  }
              })
        {
        }

        ~HostSaves() { finish(); }

        // The longest call since the last time this was asked, in milliseconds.
        double takeLongestMs() { return (double) longestSinceTaken.exchange (0) * 1.0e-3; }

        void finish()
        {
            stop = true;

            if (thread.joinable())
                thread.join();
        }

        double meanMs() const { return calls > 0 ? (double) totalUs * 1.0e-3 / (double) calls : 0.0; }

    private:
        std::atomic<bool> stop { false };
        std::atomic<int64_t> longestSinceTaken { 0 };   // microseconds
        int64_t totalUs = 0, calls = 0;                 // the host thread's until finish() joined it
        std::thread thread;
    };

    // The host's longest call over all saves, and the median over the saves of the longest call
    // during each: the maximum shows the worst case, the median what a save typically costs the
    // host without the machine's rare stalls.
    template <typename Save>
    void measureSaves (benchmark::State& state, Save&& save)
    {
        auto& r = rig();
        HostSaves host (*r.processor);
        std::vector<double> longestPerSave;

        for (auto _ : state)
        {
            save (r);
            longestPerSave.push_back (host.takeLongestMs());
        }

        host.finish();
        std::sort (longestPerSave.begin(), longestPerSave.end());
        state.counters["host_longest_ms"] = longestPerSave.empty() ? 0.0 : longestPerSave.back();
        state.counters["host_median_of_longest_ms"] = longestPerSave.empty() ? 0.0 : longestPerSave[longestPerSave.size() / 2];
        state.counters["host_mean_ms"] = host.meanMs();
    }

    // Save over the selected user preset.
    void PlainSave (benchmark::State& state)
    {
        measureSaves (state, [] (Rig& r) { r.view().panelSaveClicked(); });
    }

    // Save as... under the title of an existing preset, then Overwrite.
    void SaveAsOverwrite (benchmark::State& state)
    {
        measureSaves (state, [] (Rig& r)
        {
            auto& v = r.view();
            v.panelSaveAsClicked();
            auto& sheet = v.saveAsSheet;
            sheet.textInput().setText ("Preset 0123", false);
            sheet.validateTextAndSetStates();
            sheet.buttonClick (&sheet.overwriteButton);
        });
    }

    // The same host thread while the window only waits, as long as a save takes: what the machine's
    // own scheduling adds to the longest call.
    void NoSave (benchmark::State& state)
    {
        measureSaves (state, [] (Rig&) { std::this_thread::sleep_for (std::chrono::milliseconds (50)); });
    }

    // The host's call alone, for comparison.
    void HostCallAlone (benchmark::State& state)
    {
        auto& r = rig();
        juce::MemoryBlock block;

        for (auto _ : state)
        {
            block.reset();
            r.processor->getStateInformation (block);
            benchmark::DoNotOptimize (block.getData());
        }
    }
}

BENCHMARK (PlainSave)->Unit (benchmark::kMillisecond)->Iterations (40);
BENCHMARK (SaveAsOverwrite)->Unit (benchmark::kMillisecond)->Iterations (40);
BENCHMARK (NoSave)->Unit (benchmark::kMillisecond)->Iterations (40);
BENCHMARK (HostCallAlone)->Unit (benchmark::kMicrosecond);

int main (int argc, char** argv)
{
    const juce::ScopedJuceInitialiser_GUI juceInitialiser;
    benchmark::Initialize (&argc, argv);

    {
        Rig r;
        theRig = &r;
        benchmark::RunSpecifiedBenchmarks();
        theRig = nullptr;
    }

    benchmark::Shutdown();
    return 0;
}
