// The arithmetic the pattern canvas's editing and painting share: the grid inside the canvas, the
// mapping between a horizontal position and a place in the pattern (with snapping), between a height
// and the value of the edited property, the velocity levels, the wheel steps, and the hit test that
// finds the event nearest to the pointer.
#pragma once

#include <juce_graphics/juce_graphics.h>

#include <cstdint>

#include "LayoutTables.h"
#include "ZQSequencer.h"

// Edit modes, the same numbers everywhere (view state, tabs, tables below).
enum EditMode : int
{
    editModeVelocity = 0,
    editModeDuration = 1,
    editModePitch = 2,
    editModeGain = 3,
    numEditModes = 4
};

inline constexpr int numSnapIndices = 8;
// Snap divisions per beat by snap index; index 0 snaps nothing.
inline constexpr float snapValues[numSnapIndices] = { 0.0f, 2.0f, 3.0f, 4.0f, 5.0f, 6.0f, 7.0f, 8.0f };
inline const char* const snapItems[numSnapIndices] = { "Off", "1/8", "1/12", "1/16", "1/20", "1/24", "1/28", "1/32" };

inline constexpr float EDIT_MODES_MIN[numEditModes] = { 1.0f, 0.2f, 0.1f, 0.0f };
inline constexpr float EDIT_MODES_MAX[numEditModes] = { 127.0f, 8.0f, 1.9999f, 1.0f };
inline constexpr float EDIT_MODES_CURVE[numEditModes] = { 1.0f, 2.0f, 1.0f, 1.0f };
// What a reset writes, and what a new event takes for the properties not being edited.
inline constexpr float EDIT_MODES_DEFAULT[numEditModes] = { 103.0f, 0.2f, 1.0f, 0.75f };

inline constexpr int numVelocityLevels = 9;
// The ninth level only for instruments that have it (topVelocityInstrumentMask).
inline constexpr float instrumentVelocitySnapValues[numVelocityLevels] = { 7, 23, 39, 55, 71, 87, 103, 119, 127 };
// (127 - L) / 127: a level line's distance from the grid top as a fraction of the grid height.
inline constexpr float instrumentVelocityPositionFactors[numVelocityLevels] = {
    0.9448819f, 0.8188976f, 0.6929134f, 0.5669291f, 0.4409449f, 0.3149607f, 0.1889764f, 0.0629922f, 0.0f
};
// Caxixi, Tambourine and Ghungroos.
inline constexpr std::uint32_t topVelocityInstrumentMask = 0x2C;

// Fraction of the grid height at which pitch 1.0 lies, measured from the top.
inline constexpr float normalPitchFactor = 0.5262909f;

struct CanvasGeometry
{
    static constexpr float unsnappedTolerance = 5.1f;
    // Places never reach the pattern end: the last one lies just inside the last beat.
    static constexpr double endInset = 0.0001;

    juce::Rectangle<float> grid;
    int length = 4;          // 1..16
    int snapIndex = 0;       // 0..7
    bool snapActive = false; // the snap switch is on and not suspended

    static juce::Rectangle<float> gridForSize (int width, int height) noexcept;

    // Stored values held to the tables, whatever the view state holds.
    static int clampMode (int mode) noexcept;
    static int clampSnapIndex (int index) noexcept;
    static int clampInstrument (int instrument) noexcept;
    static int clampLength (int length) noexcept;

    static bool hasTopVelocityLevel (int instrument) noexcept;
    static int numVelocityLevelsFor (int instrument) noexcept;

    float beatWidth() const noexcept { return grid.getWidth() / (float) clampLength (length); }
    // Divisions per beat in force now, 0 when nothing snaps.
    float snapDivisions() const noexcept;
    float eventX (int beat, float position) const noexcept;

    // The place (beats from the pattern start) of a new event under x.
    double placeFromX (float x) const noexcept;
    // The place of a held event that has been moved to heldPosition (beats, unbounded).
    double placeFromHeld (float heldPosition) const noexcept;
    // Splits a place into its beat and the position inside it.
    static void splitPlace (double place, int& beat, float& position) noexcept;

    float tolerance() const noexcept;

    // The value of the edited property for a pointer height (a velocity is not yet a level).
    float valueFromY (float y, int mode) const noexcept;
    // The same with a velocity replaced by its level.
    float editValueFromY (float y, int mode, int instrument) const noexcept;
    // Where the value's bar ends (painting); the bar height is grid bottom - this.
    float topForValue (float value, int mode) const noexcept;
    // Where the dot of a property that is not being edited sits.
    float dotY (float value, int mode) const noexcept;

    static float velocityLevel (float value, int instrument) noexcept;

    // One wheel step of the property: deltaY is the wheel's vertical movement.
    static float wheelStep (float value, int mode, float deltaY, bool fine, int instrument) noexcept;

    static float getValue (const ZQSequencer::EventData& data, int mode) noexcept;
    static void setValue (ZQSequencer::EventData& data, int mode, float value) noexcept;

    struct Hit
    {
        bool found = false;        // an event lies within the tolerance
        bool any = false;          // some event was nearest, whatever its distance
        int beat = -1;
        std::uint64_t id = 0;
        float distance = 10000.0f;
    };

    // The event whose horizontal place is nearest to x, among beats 0..length-1: of equally near
    // events the lowest beat wins, then the earliest in time order. The caller holds the
    // sequencer's edit mutex.
    Hit nearestEvent (const ZQSequencer& sequencer, float x, float tolerance) const noexcept;
};
