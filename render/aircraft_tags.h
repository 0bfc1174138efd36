// The aircraft tag list: up to twelve lines beside the 3D window, each with a small picture
// in the player's side colour, the player's identification or aircraft type, and the
// range. DrawAircraftTags decides which line a player slot gets, whether the line is drawn
// whole or only its range is rewritten, and what it says; the flight screen draws.
#pragma once

#include <array>
#include <cstdint>
#include <string>

#include "sim/model/player_slots.h"

constexpr int32_t kTagPictureWidth = 8, kTagPictureHeight = 9;

// The flight screen's side of the tag list.
struct TagListScreen {
    // Drawing (any may be null).
    void (*drawPicture)(int32_t x, int32_t y, const uint8_t* picture, uint8_t fg, uint8_t bg) = nullptr;
    void (*drawText)(int32_t x, int32_t y, const char* text, uint8_t fg, uint8_t bg) = nullptr;
    void (*eraseLine)(int32_t line) = nullptr;
    // The player's identification text (online), empty when unknown.
    std::string (*identification)(int16_t playerId) = nullptr;
    // Layout.
    int32_t windowLayout = 1;  // 1 small, 2 medium, 3 full screen
    bool layoutChanged = false;
    int32_t columnSplit = 6;   // lines below it lie in column 1
    int32_t columnX[2] = {0, 100};
    int32_t listTop = 0, lineHeight = 12, lineWidth = 90, iconOffset = 10, charWidth = 6;
    // State.
    bool helpShown = false;
    int32_t blackoutState = 0;  // 5 and 9: full blackout, nothing drawn
    bool tabHeld = false;
    bool offline = true;
    bool invertedPictures = false;  // bit 0x2 of the user's TrackingType
    std::array<uint8_t, 4> sideColours = {0, 0x4F, 0x2F, 0x8F};  // by side 1..3
    const uint8_t* pictures = nullptr;  // 86 pictures of 8 x 9 bytes, by slotIndex
    const char* const* typeNames = nullptr;  // 62 short type names
    char kiloSuffix = 'k';
};
extern TagListScreen g_TagListScreen;

// The four-character range text: right-aligned up to 9999; from 10000 hundreds with the
// fourth character the kilo suffix (12345 -> " 12k").
std::string FormatTagRange(int32_t range, char kiloSuffix = 'k');
// The flight screen's line claim (over g_TagLines): the player's line of the previous frame
// when still free, else an empty line, else the line of the farthest occupant farther
// than range (erased first); -1 when none.
int32_t ClaimTagSlot(int16_t playerId, int32_t range);
void EraseTagSlot(int32_t line);
void DrawAircraftTags(PlayerSlot& slot, int32_t range);
