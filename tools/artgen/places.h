// The rooms of the offline front end painted as places: the Main Airfield, the operations
// room of each theater of operations, the theater selection room and the popup pictures of
// the mission and campaign lists and the orders. Everything is drawn from the hot spots'
// outlines in the 1024 x 768 design space (640 x 480 window pixels for the popups), with
// no labels: the tool-tips name the places.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/gfx/vector_canvas.h"

namespace artgen {

struct Pt {
    double x, y;
};

void SetColour(gfx::VectorCanvas& cv, uint32_t c, double a = 1.0);
void Poly(gfx::VectorCanvas& cv, const std::vector<Pt>& pts);
// Filled and stroked shapes in one colour (0xRRGGBB) and opacity.
void Rect(gfx::VectorCanvas& cv, double x0, double y0, double x1, double y1, uint32_t c, double a = 1.0);
void Disc(gfx::VectorCanvas& cv, double x, double y, double r, uint32_t c, double a = 1.0);
void Line(gfx::VectorCanvas& cv, double x0, double y0, double x1, double y1, uint32_t c, double w);
void FillPoly(gfx::VectorCanvas& cv, const std::vector<Pt>& pts, uint32_t c, double a = 1.0);

void PaintMainAirfield(gfx::VectorCanvas& cv);
// Theater of operations 0..7; `campaigns`: the picture with the campaigns chalkboard.
void PaintOpsRoom(gfx::VectorCanvas& cv, int theater, bool campaigns);
void PaintTheaterRoom(gfx::VectorCanvas& cv);
// The list popups (640 x 480): a chalkboard with its heading and painted buttons.
void PaintMissionList(gfx::VectorCanvas& cv);
void PaintCampaignList(gfx::VectorCanvas& cv);
void PaintOrders(gfx::VectorCanvas& cv);
// The mission and the campaign debriefing (640 x 480).
void PaintDebrief(gfx::VectorCanvas& cv, bool campaign);
void PaintTopTen(gfx::VectorCanvas& cv);
void PaintDutyRoster(gfx::VectorCanvas& cv);
void PaintGroupRoster(gfx::VectorCanvas& cv);
// The online popups (640 x 480): the headquarters' kill board and the arena's roster.
void PaintKillBoard(gfx::VectorCanvas& cv);
void PaintRoster(gfx::VectorCanvas& cv);
// The scenario debrief (640 x 480) and the waypoint briefing (440 x 200).
void PaintScenarioDebrief(gfx::VectorCanvas& cv);
void PaintWaypointBriefing(gfx::VectorCanvas& cv);
// The radio room (radio_art.cpp) in the 1024 x 599 design space of its wide picture.
void PaintRadioRoom(gfx::VectorCanvas& cv);
// The ready room of a land field or of a carrier (ready_art.cpp), in the 820 x 599 design
// space of the online rooms.
void PaintReadyRoom(gfx::VectorCanvas& cv, bool carrier);
// The campaign's closing screens: 0 war end, 1 fallen, 2 hero, 3 end, 4 promotion.
void PaintCampaignEnd(gfx::VectorCanvas& cv, int kind);
// The reference book's rooms (reference_art.cpp): the manual page with or without its tabs,
// the table of contents, a zoom window's background (0 side, 1 front, 2 top) and the close
// inset of the chart windows.
void PaintReferencePage(gfx::VectorCanvas& cv, bool tabbed);
void PaintReferenceContents(gfx::VectorCanvas& cv);
void PaintZoomBackground(gfx::VectorCanvas& cv, int kind);
void PaintCloseInset(gfx::VectorCanvas& cv);
// The head-to-head tower (tower_art.cpp): the control tower's cab with the stairs down, the
// duel board, the receiving set and the transmitter.
void PaintH2HTower(gfx::VectorCanvas& cv);
// The officers club (club_art.cpp), in the 820 x 599 design space of the online rooms.
void PaintOfficersClub(gfx::VectorCanvas& cv);
// A country's headquarters (1 to 3) and the arena's switchboard hall (hq_art.cpp), in the
// same design space.
void PaintHeadquarters(gfx::VectorCanvas& cv, int country);
// The situation map's plotting table (sitmap_art.cpp).
void PaintSituationMap(gfx::VectorCanvas& cv);
// A brass plate with a bevel round a face, and a brass arrow plate (sitmap_art.cpp).
void Plate(gfx::VectorCanvas& cv, double x0, double y0, double x1, double y1, uint32_t face);
void Arrow(gfx::VectorCanvas& cv, const std::vector<Pt>& pts);
// The online briefing room: the briefing map on its board (briefing_art.cpp).
void PaintBriefingRoom(gfx::VectorCanvas& cv);
void PaintArenaHall(gfx::VectorCanvas& cv);
// The selection dialog's 96 x 48 picture of a theater and its arenas: 0 the Channel, 1 the
// Solomons, 2 the picture shown for one the game does not have.
void PaintTheaterPicture(gfx::VectorCanvas& cv, int kind);
// The player list's status pictures (club_art.cpp), 32 x 32 on the list's grey: 0 a bomber,
// 1 a crew member, 2 a raised hand, 3 recognized (a tick), 4 the briefing officer (a pointer
// at a board).
void PaintPlayerIcon(gfx::VectorCanvas& cv, int kind);

// The controller pictures of the Aircraft Controls window (device_art.cpp), 200 x 200 each,
// by their file names.
struct DevicePicture {
    const char* file;
    void (*paint)(gfx::VectorCanvas&);
};
const std::vector<DevicePicture>& DevicePictures();

// A pre-flight picture (data/art/preflight.txt): a newsreel frame toned in `tone`.
struct PreflightScene {
    std::string name, scene, title;
    uint32_t tone = 0xB89868;
    int count = 1;
    double heading = 0;
};
// Reads the scenes of the file; false (with the line in *error) on a malformed line.
bool ReadPreflightScenes(const std::string& path, std::vector<PreflightScene>* scenes, std::string* error);
void PaintPreflight(gfx::VectorCanvas& cv, const PreflightScene& scene);

}  // namespace artgen
