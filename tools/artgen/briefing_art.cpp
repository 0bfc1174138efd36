// The online briefing room in the 820 x 599 design space of the online rooms' hot spots: a
// briefing hut's end wall with the big map board (the game draws the briefing map into its
// dark well), brass arrow plates round the board to move the map, the two zoom knobs at the
// lower left, a rail under the board where the room's notices show, the light switch beside
// it, and on the right the benches of the pilots (raise a hand there) under the exit door.
// No labels: the tool-tips name them.
#include <cmath>
#include <vector>

#include "places.h"

namespace artgen {

void PaintBriefingRoom(gfx::VectorCanvas& cv) {
    // Planked wall and floor.
    cv.Rectangle(0, 0, 820, 599);
    cv.SetLinearGradient(0, 0, 0, 599, {{0, 0.30, 0.24, 0.17}, {1, 0.16, 0.12, 0.09}});
    cv.Fill();
    for (int i = 0; i < 21; ++i) Line(cv, 0, 14 + i * 28, 710, 14 + i * 28, 0x3E2E1C, 1.0);
    // The map board: an oak frame round the map's well with its brass beading.
    Rect(cv, 14, 10, 700, 538, 0x5A3A1C);
    Rect(cv, 20, 16, 694, 532, 0x2A1A0C);
    Rect(cv, 24, 19, 690, 528, 0xB8923A);
    Rect(cv, 28, 22, 686, 524, 0x0A1410);
    // The rail under the board: the zoom knobs, the notice strip, the light switch.
    Rect(cv, 0, 540, 712, 599, 0x3A2614);
    Line(cv, 0, 542, 712, 542, 0x6A4A24, 2);
    for (const double x : {31.0, 99.0}) {
        Plate(cv, x, 545, x + (x < 50 ? 35 : 38), 575, 0x2A3A2A);
        Line(cv, x + 9, 560, x + (x < 50 ? 26 : 29), 560, 0xE8E0C8, 3);
    }
    Line(cv, 48.5, 552, 48.5, 568, 0xE8E0C8, 3);
    Rect(cv, 165, 549, 651, 591, 0x2A1C10);
    Rect(cv, 169, 553, 647, 587, 0x1A120A);
    Plate(cv, 670, 549, 695, 586, 0x2A2A2A);
    Rect(cv, 679, 556, 686, 579, 0x8A8A8A);
    Rect(cv, 679, 556, 686, 566, 0xE8E0C8);
    // The pilots' corner: the exit door at the top, the benches below it.
    Rect(cv, 712, 0, 820, 599, 0x24180E);
    Plate(cv, 713, 0, 818, 50, 0x4A2A1A);
    Rect(cv, 752, 6, 780, 46, 0x6A4424);
    Disc(cv, 775, 27, 2.5, 0xD0A848);
    for (int row = 0; row < 7; ++row) {
        const double y = 80 + row * 72;
        Rect(cv, 722, y, 812, y + 14, 0x6A4A28);
        Line(cv, 722, y, 812, y, 0x9A7040, 2);
        Rect(cv, 726, y + 14, 732, y + 40, 0x3A2614);
        Rect(cv, 802, y + 14, 808, y + 40, 0x3A2614);
        // A flying jacket's shoulders and a cap on every other bench.
        if (row % 2 == 0) {
            Disc(cv, 752, y - 14, 9, 0x7A5230);
            Rect(cv, 738, y - 6, 766, y, 0x5A3A20);
        } else {
            Disc(cv, 786, y - 14, 9, 0x6A4A2C);
            Rect(cv, 772, y - 6, 800, y, 0x4A3018);
        }
    }
    // The arrow plates: north, east, south, west, as the hot spots lie.
    Arrow(cv, {{341, 28}, {369, 4}, {394, 28}});
    Arrow(cv, {{702, 216}, {731, 244}, {702, 273}});
    Arrow(cv, {{347, 518}, {392, 518}, {370, 539}});
    Arrow(cv, {{32, 216}, {2, 244}, {32, 273}});
}

}  // namespace artgen
