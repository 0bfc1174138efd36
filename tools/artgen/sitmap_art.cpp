// The situation map in the 820 x 599 design space of the online rooms' hot spots: the
// operations room's plotting table seen from above, its oak frame round the map (which the
// game draws into the dark well in the middle), brass arrow plates on the four sides to move
// the map, the two zoom knobs at the lower left, and along the bottom rail the enamel plates
// of the assignment, the strategic report, the after-action reports, the way back and the
// help. No labels: the tool-tips name them.
#include <cmath>
#include <vector>

#include "places.h"

namespace artgen {

void Plate(gfx::VectorCanvas& cv, double x0, double y0, double x1, double y1, uint32_t face) {
    Rect(cv, x0 - 3, y0 - 3, x1 + 3, y1 + 3, 0x3A2A10);
    Rect(cv, x0, y0, x1, y1, 0xB8923A);
    Rect(cv, x0 + 4, y0 + 4, x1 - 4, y1 - 4, face);
    Line(cv, x0 + 4, y0 + 4, x1 - 4, y0 + 4, 0xF0D890, 1.5);
}

void Arrow(gfx::VectorCanvas& cv, const std::vector<Pt>& pts) {
    FillPoly(cv, pts, 0x3A2A10);
    std::vector<Pt> inner = pts;
    double cx = 0, cy = 0;
    for (const Pt& p : pts) cx += p.x / double(pts.size()), cy += p.y / double(pts.size());
    for (Pt& p : inner) p.x = cx + (p.x - cx) * 0.72, p.y = cy + (p.y - cy) * 0.72;
    FillPoly(cv, inner, 0xD0A848);
}

void PaintSituationMap(gfx::VectorCanvas& cv) {
    // The room's floor round the table, then the oak frame.
    cv.Rectangle(0, 0, 820, 599);
    cv.SetLinearGradient(0, 0, 0, 599, {{0, 0.16, 0.14, 0.12}, {1, 0.10, 0.09, 0.08}});
    cv.Fill();
    Rect(cv, 36, 0, 790, 532, 0x5A3A1C);
    for (int i = 0; i < 14; ++i) Line(cv, 40, 6 + i * 38, 786, 10 + i * 38, 0x4A2E14, 1.2);
    Rect(cv, 82, 24, 742, 520, 0x2A1A0C);
    // The map's well (the map is drawn here) with its brass beading.
    Rect(cv, 88, 28, 736, 514, 0xB8923A);
    Rect(cv, 92, 32, 732, 510, 0x0A1410);
    // The arrow plates: north, east, south, west, as the hot spots lie.
    Arrow(cv, {{385, 27}, {415, 1}, {441, 27}});
    Arrow(cv, {{747, 214}, {778, 243}, {747, 273}});
    Arrow(cv, {{391, 515}, {414, 540}, {438, 515}});
    Arrow(cv, {{77, 215}, {47, 243}, {77, 272}});
    // The bottom rail with its plates.
    Rect(cv, 0, 532, 820, 599, 0x3A2614);
    Line(cv, 0, 534, 820, 534, 0x6A4A24, 2);
    // The zoom knobs: in (a cross) and out (a bar).
    for (const double x : {29.0, 110.0}) {
        Plate(cv, x, 538, x + 35, 568, 0x2A3A2A);
        Line(cv, x + 9, 553, x + 26, 553, 0xE8E0C8, 3);
    }
    Line(cv, 47, 545, 47, 561, 0xE8E0C8, 3);
    // Assign me a mission, strategic information, after-action reports: enamel plates with
    // their emblems (a pencil on a pad, a bar chart, a sheaf of reports).
    Plate(cv, 196, 541, 300, 587, 0x1E2A48);
    Rect(cv, 226, 550, 266, 580, 0xE8E0C8);
    for (int i = 0; i < 4; ++i) Line(cv, 230, 556 + i * 6, 262, 556 + i * 6, 0x6A6A6A, 1);
    Line(cv, 250, 576, 278, 548, 0xD8A020, 4);
    Plate(cv, 337, 541, 440, 587, 0x1E2A48);
    for (int i = 0; i < 4; ++i) Rect(cv, 362 + i * 14, 578 - (i + 1) * 6, 372 + i * 14, 578, 0xE8E0C8);
    Plate(cv, 480, 541, 585, 587, 0x1E2A48);
    for (int i = 0; i < 3; ++i) Rect(cv, 512 + i * 6, 550 + i * 4, 548 + i * 6, 580 - (2 - i) * 2, i == 2 ? 0xE8E0C8 : 0xB8B0A0);
    // Back to the room one came from (a door), and help (a question mark's ring).
    Plate(cv, 617, 550, 693, 585, 0x4A2A1A);
    Rect(cv, 645, 555, 665, 582, 0x6A4424);
    Disc(cv, 661, 569, 2, 0xD0A848);
    Plate(cv, 716, 550, 794, 585, 0x4A2A1A);
    cv.Arc(755, 564, 9, M_PI, 2.4 * M_PI);
    SetColour(cv, 0xE8E0C8);
    cv.SetLineWidth(3);
    cv.Stroke();
    Disc(cv, 755, 580, 2.5, 0xE8E0C8);
}

}  // namespace artgen
