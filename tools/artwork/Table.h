// The generator's table: one row per picture, with its painter and the painter's parameters. Names,
// 1x sizes and forms come from the window's own table (ArtworkNames.h); the generator refuses to run
// when the two disagree.
#pragma once

#include "ArtworkNames.h"

#include <juce_graphics/juce_graphics.h>

#include <functional>
#include <vector>

namespace Art
{
enum class Target { editor, module };

// Draws a picture in 1x units into a graphics context already scaled to the form being written.
using Painter = std::function<void (juce::Graphics&, float w, float h)>;

struct Row
{
    const char* name;
    int w, h;             // 1x (drawn) size
    Artwork::Forms forms;
    Target target;
    Painter paint;
    // The background the contact sheet shows it on.
    juce::Colour sheetBackground;
};

// Every picture, editor rows first, in the order of the window's table, then the module's 32.
const std::vector<Row>& table();

// Page painters (Pages.cpp), used by rows and by the review composites.
void paintMainPage (juce::Graphics& g, bool desktop);
void paintPatternCanvasDesktop (juce::Graphics& g);
void paintPatternControlsDesktop (juce::Graphics& g);
void paintPatternCompact (juce::Graphics& g);
void paintInstrumentWash (juce::Graphics& g, int instrument);
}
