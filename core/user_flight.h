// Program-wide values of the flight and view preferences (CUser, user_flight.cpp) that the
// flight code, the flight screen and the renderer read directly. LoadSettings and the
// CUser setters keep them; nothing else writes them.
#pragma once

#include <array>
#include <cstdint>

// The chosen plane type as the flight code uses it (CUser::SetPlane).
extern int16_t g_chosenPlane;
// The take-off field (CUser::SetField).
extern int16_t g_takeoffField;
// The resolution digit 0..4 of the cockpit art to load, -1 for none (CUser::SetScreenModes).
extern int32_t g_CockpitArtIndex;
// The art detail 1..3 the cockpit art is optimised for (CUser::SetScreenModes).
extern int32_t g_ArtDetail;
// The art resolution of the flight screen: flight window size class - 1, 0..2
// (CUser::SetFlightWindowType).
extern int32_t g_ArtResolution;
// The flight screen's view modes as "LevelSettings" allowed them at start-up: the combat
// (medium window) mode for 2 and 3, the full-screen mode for 3.
extern int32_t g_CombatViewAllowed;
extern int32_t g_FullScreenViewAllowed;
// The render flags of detail sets 0..4 ("Flight"/"Detail%d").
extern std::array<int32_t, 5> g_DetailFlags;

// The view-level tables of levels 1..5 ("View Settings"/"MaxDetail%d", "MaxDistance%d"):
// the Advanced preferences page edits them in place and CUser::SaveViewSettings writes
// them; the renderer's view distances read them.
struct ViewLevelTables {
    std::array<int32_t, 5> maxDetail{};
    std::array<int32_t, 5> maxDistance{};
};
extern ViewLevelTables g_ViewLevelTables;
