// The artwork generator: draws every picture of the window and of the preset module from the table
// and writes them as PNG, natively at 1x and at 2x.
//
//   TizzoArtwork --write  <repo>   rewrite resources/images and the module's pictures
//   TizzoArtwork --check  <repo>   draw everything twice and compare with the committed files
//   TizzoArtwork --review <dir>    write a contact sheet and composites of the five pages
#include "Draw.h"
#include "Review.h"
#include "Table.h"

#include <juce_events/juce_events.h>

#include <iostream>

namespace
{
using namespace Art;

// One encoded PNG and where it goes, as a path relative to the repository root with forward
// slashes; --write saves it there, and --check compares it both with the file there and with a
// second run.
struct Output
{
    juce::String relativePath;
    juce::MemoryBlock bytes;
};

// The parts of a picture the window shows; outside them the picture must stay transparent, because
// the window cuts it there.
struct Visible
{
    const char* name;
    juce::Rectangle<int> area;   // in 1x units
};

// Names are matched against Row::name, and a row with no entry here has no transparency rule.
// Areas scale with the picture, so icon_egg's { 0, 4, 32, 24 } covers x 0..63 and y 8..55 at 2x.
const Visible visibleAreas[] {
    { "fader_handle_vertical_light", { 0, 0, 36, 18 } },
    { "fader_handle_vertical_dark", { 0, 0, 36, 18 } },
    { "fader_handle_horizontal_dark", { 0, 7, 18, 24 } },
    { "fader_handle_horizontal_light", { 0, 7, 18, 24 } },
    { "tooltip_slots_none", { 3, 0, 55, 28 } },
    { "icon_egg", { 0, 4, 32, 24 } },        { "icon_shaker", { 0, 4, 32, 24 } },
    { "icon_caxixi", { 0, 4, 32, 24 } },     { "icon_tambourine", { 0, 4, 32, 24 } },
    { "icon_oneshot", { 0, 4, 32, 24 } },    { "icon_ghungroos", { 0, 4, 32, 24 } },
    { "icon_calabash", { 0, 4, 32, 24 } },   { "icon_seeds", { 0, 4, 32, 24 } },
};

// Module rows exist only at 2x, whatever their forms say. Window rows follow their Forms value,
// and a value outside the three cases yields false, so that row produces no picture at either
// scale.
bool hasForm (const Row& row, int scale)
{
    if (row.target == Target::module)
        return scale == 2;
    switch (row.forms)
    {
        case Artwork::Forms::Both: return true;
        case Artwork::Forms::OneXOnly: return scale == 1;
        case Artwork::Forms::TwoXOnly: return scale == 2;
    }
    return false;
}

juce::String pathFor (const Row& row, int scale)
{
    if (row.target == Target::module)
        return juce::String ("zq_presetmanager/resources/") + row.name + ".png";
    return juce::String ("resources/images/") + row.name + (scale == 2 ? "2x.png" : ".png");
}

// Scans every pixel outside the scaled visible area and fails on the first one with non-zero
// alpha, reporting its device-pixel position; rows without an entry pass.
bool checkTransparentOutside (const Row& row, const juce::Image& img, int scale)
{
    for (auto& v : visibleAreas)
    {
        if (juce::String (v.name) != row.name)
            continue;
        // Multiplying the rectangle scales both its position and its size, so the area stays
        // aligned with the picture drawn at this scale.
        const auto area = v.area * scale;
        juce::Image::BitmapData bd (img, juce::Image::BitmapData::readOnly);
        for (int y = 0; y < img.getHeight(); ++y)
            for (int x = 0; x < img.getWidth(); ++x)
                if (! area.contains (x, y) && bd.getPixelColour (x, y).getAlpha() != 0)
                {
                    std::cerr << row.name << ": paint outside the visible area at " << x << "," << y << "\n";
                    return false;
                }
    }
    return true;
}

// Draws each table row at each scale it has, checks it, and appends its PNG to out in table order,
// 1x before 2x.
bool renderAll (std::vector<Output>& out)
{
    bool ok = true;
    for (auto& row : table())
    {
        // This name must never come from the table; finding it ends the whole run at once instead
        // of just marking it failed.
        if (juce::String (row.name) == Artwork::missingFaderHandle)
        {
            std::cerr << "the table must not draw " << row.name << "\n";
            return false;
        }
        for (int scale : { 1, 2 })
        {
            if (! hasForm (row, scale))
                continue;
            const auto img = renderPicture (row, scale);
            // A wrong size or stray paint marks the run failed but keeps going, so every bad
            // picture is reported in one pass.
            if (img.getWidth() != row.w * scale || img.getHeight() != row.h * scale)
                ok = false;
            // The check sits before the && so it still runs, and still reports, when ok is already
            // false.
            ok = checkTransparentOutside (row, img, scale) && ok;
            juce::MemoryOutputStream stream;
            juce::PNGImageFormat png;
            // Unlike a failed check, an encoding failure stops immediately.
            if (! png.writeImageToStream (img, stream))
                return false;
            out.push_back ({ pathFor (row, scale), stream.getMemoryBlock() });
        }
    }
    return ok;
}

// Writes into a temporary file beside the target and then swaps it in, so a failed write leaves
// the old picture in place instead of a half-written one.
bool writeAtomically (const juce::File& target, const juce::MemoryBlock& bytes)
{
    target.getParentDirectory().createDirectory();
    juce::TemporaryFile temp (target);
    if (! temp.getFile().replaceWithData (bytes.getData(), bytes.getSize()))
        return false;
    return temp.overwriteTargetFileWithTemporary();
}

int run (const juce::StringArray& args)
{
    // Takes exactly a mode and a path. Exit code 2 means bad usage, 1 a failed check or write, and
    // 0 success.
    if (args.size() != 2)
    {
        std::cerr << "usage: TizzoArtwork --write|--check <repo> | --review <dir>\n";
        return 2;
    }

    // A relative argument is resolved against the working directory.
    const juce::File root (juce::File::getCurrentWorkingDirectory().getChildFile (args[1]));

    // Review mode returns before the rendering pass and the self-checks below.
    if (args[0] == "--review")
        return writeReview (root) ? 0 : 1;

    std::vector<Output> first;
    // Both --write and --check need a clean first pass, so any failed self-check stops before a
    // file is touched.
    if (! renderAll (first))
    {
        std::cerr << "the pictures failed their self-checks\n";
        return 1;
    }

    if (args[0] == "--write")
    {
        // Stops at the first failed write; pictures written before it stay on disk.
        for (auto& o : first)
            if (! writeAtomically (root.getChildFile (o.relativePath), o.bytes))
            {
                std::cerr << "cannot write " << o.relativePath << "\n";
                return 1;
            }
        std::cout << "wrote " << first.size() << " pictures\n";
        return 0;
    }

    if (args[0] == "--check")
    {
        std::vector<Output> second;
        // Drawing everything again from scratch catches any picture whose bytes are not the same
        // on every run.
        renderAll (second);
        int failures = 0;
        for (size_t i = 0; i < first.size(); ++i)
        {
            // If the two passes produced different counts, every picture counts as differing, and
            // the short-circuit keeps second[i] from being read out of range.
            if (second.size() != first.size() || second[i].bytes != first[i].bytes)
            {
                std::cerr << first[i].relativePath << ": two runs differ\n";
                ++failures;
            }
            juce::MemoryBlock committed;
            // A committed file that is absent or unreadable fails the same way as one with
            // different bytes.
            if (! root.getChildFile (first[i].relativePath).loadFileAsData (committed) || committed != first[i].bytes)
            {
                std::cerr << first[i].relativePath << ": differs from what the generator draws\n";
                ++failures;
            }
        }
        // No stray pictures beside the generated ones.
        for (auto* dir : { "resources/images", "zq_presetmanager/resources" })
            for (auto& f : root.getChildFile (dir).findChildFiles (juce::File::findFiles, false, "*.png"))
            {
                // Only the top-level PNGs of the two folders are scanned. Backslashes become
                // slashes so the path compares equal to pathFor's on every platform.
                const auto rel = f.getRelativePathFrom (root).replaceCharacter ('\\', '/');
                if (std::none_of (first.begin(), first.end(), [&] (const Output& o) { return o.relativePath == rel; }))
                {
                    std::cerr << rel << ": not drawn by the generator\n";
                    ++failures;
                }
            }
        std::cout << first.size() << " pictures checked, " << failures << " failures\n";
        return failures == 0 ? 0 : 1;
    }

    std::cerr << "unknown mode " << args[0] << "\n";
    return 2;
}
}

int main (int argc, char** argv)
{
    // Keeps the framework set up for the whole run; releaseFonts below runs while it is still
    // alive.
    juce::ScopedJuceInitialiser_GUI init;
    juce::StringArray args;
    for (int i = 1; i < argc; ++i)
        args.add (argv[i]);
    int result = 1;
    // An exception leaves result at 1 and still reaches releaseFonts.
    try
    {
        result = run (args);
    }
    catch (const std::exception& e)
    {
        std::cerr << e.what() << "\n";
    }
    Art::releaseFonts();
    return result;
}
