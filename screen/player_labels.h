// Player labels in the 3D window: a small marker above each aircraft of the frame's tag list,
// in its side's colour, and beside each marker an information box with the player's name
// and range (the selected player's box highlighted). F3 switches the labels on and then steps
// the selection to the next listed player; Shift+F3 switches them off.
#pragma once

#include <array>
#include <cstdint>

// The three label flags: shown, selection restart (the first listed player is selected on
// the next frame), next request (the selection steps on the next frame).
extern int32_t g_PlayerLabelsOn;
extern int32_t g_PlayerLabelsRestart;
extern int32_t g_PlayerLabelsNext;
// Frames left in which the label band above the 3D window is cleared.
extern int32_t g_LabelClearFrames;
// The number of listed players that get a label (the user's MaxTagged, 1..12), and the
// short names of the information boxes (the user's TagShortID: three characters).
extern int32_t g_LabelMaxTagged;
extern int32_t g_TagShortID;

// The marker: width x height bytes, non-zero the ink.
constexpr int32_t kLabelWidth = 8, kLabelHeight = 5;
// The marker's top lies this many rows above the aircraft's screen row, so that the marker
// and the information box below right of it sit above the aircraft rather than on it.
constexpr int32_t kLabelRise = 24;

struct LabelEntry {
    int32_t x = -1, y = -1;  // top left of the marker in the 3D window; -1 not drawn
    int16_t playerId = -1;
    int16_t slot = -1;       // player slot index
};
struct PlayerLabelList {
    int32_t count = 0;
    std::array<LabelEntry, 12> entries{};
    LabelEntry selected;     // the selected player's label (x -1: none this frame)
    int16_t selectedId = -1; // the selected player (-1 none)
};
extern PlayerLabelList g_LabelList;

// F3 (off: on with the selection restarted; on: the next listed player) and Shift+F3 (off).
void PlayerLabelsCommand(bool off);
// Labels off, nothing selected, MaxTagged read from the user settings; at each flight's start.
void ResetPlayerLabels();

// Per frame, on the 3D surface: the label band cleared while frames are left, then with the
// labels on the selection stepped and a marker drawn for each listed player of side 1..3.
// ownSide: the own aircraft's side; tagMode: the aircraft tags' filter (2: only other sides
// are labelled and selected). Nothing in blackout states 5 and 9.
void DrawPlayerLabels(int32_t ownSide, int32_t tagMode);
// The information boxes of the labels drawn this frame: every other one, then the selected
// one highlighted. Nothing with the labels off, a help image shown or in blackout states 5, 9.
// Returns the boxes drawn.
int DrawLabelInfoBoxes();
// Clears the rows above the 3D window on the 3D surface.
void Clear3DWindowArea();
