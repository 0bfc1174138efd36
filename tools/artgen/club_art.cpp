// The officers club: a panelled mess in the 820 x 599 design space of the online rooms' hot
// spots. On the wall the notice board with the roster, the doors to the other clubs and to
// headquarters, the recruiting poster of the countries, the big map of the airfields and the
// door back to the arena; on the left the arena's notices; in front on the right the
// visitors' book on its desk (the user information). No labels: the tool-tips name them.
#include <cmath>
#include <vector>

#include "places.h"

namespace artgen {
namespace {

// A door with its frame, panels and knob.
void Door(gfx::VectorCanvas& cv, double x0, double y0, double x1, double y1) {
    Rect(cv, x0 - 5, y0 - 5, x1 + 5, y1, 0x3A2414);
    Rect(cv, x0, y0, x1, y1, 0x6A4424);
    const double w = x1 - x0, h = y1 - y0;
    Rect(cv, x0 + w * 0.15, y0 + h * 0.08, x1 - w * 0.15, y0 + h * 0.42, 0x5A3A1E);
    Rect(cv, x0 + w * 0.15, y0 + h * 0.52, x1 - w * 0.15, y1 - h * 0.08, 0x5A3A1E);
    cv.Arc(x1 - w * 0.12, y0 + h * 0.48, 3, 0, 2 * M_PI);
    SetColour(cv, 0xC8A040);
    cv.Fill();
}

}  // namespace

void PaintOfficersClub(gfx::VectorCanvas& cv) {
    // The ceiling beams, the panelled wall, the dado rail and the floorboards.
    Rect(cv, 0, 0, 820, 100, 0x2E2014);
    for (int i = 0; i < 6; ++i) Rect(cv, i * 150 + 20, 0, i * 150 + 44, 100, 0x1E140C);
    Rect(cv, 0, 96, 820, 380, 0x5E3E22);
    for (int i = 0; i < 17; ++i) Line(cv, i * 50 + 10, 100, i * 50 + 10, 380, 0x4A3018, 2);
    Rect(cv, 0, 372, 820, 384, 0x3A2414);
    cv.Rectangle(0, 384, 820, 215);
    cv.SetLinearGradient(0, 384, 0, 599, {{0, 0.36, 0.25, 0.14}, {1, 0.22, 0.14, 0.08}});
    cv.Fill();
    for (int i = 0; i < 12; ++i) Line(cv, 410, 384, i * 90 - 80, 599, 0x2A1A0C, 1.5);
    // The arena's notices on the left wall.
    FillPoly(cv, {{0, 102}, {77, 108}, {68, 158}, {0, 165}}, 0xD8D0B0);
    for (int i = 0; i < 4; ++i) Line(cv, 8, 118 + i * 11, 58, 120 + i * 11, 0x605848, 1.5);
    // The notice board with the roster.
    FillPoly(cv, {{148, 116}, {291, 124}, {291, 180}, {255, 231}, {151, 234}}, 0x8A6A3A);
    Rect(cv, 160, 130, 278, 220, 0xB89868);
    for (int i = 0; i < 7; ++i) Line(cv, 170, 142 + i * 11, 266, 142 + i * 11, 0x3A2A1A, 1.5);
    Rect(cv, 196, 124, 230, 134, 0xC03020);
    // The recruiting poster of the three countries.
    FillPoly(cv, {{302, 178}, {334, 193}, {357, 252}, {360, 357}, {338, 357}, {277, 242}, {276, 203}}, 0xC8B890);
    Rect(cv, 296, 210, 340, 226, 0x2040A0);
    Rect(cv, 300, 240, 344, 256, 0xA02020);
    Rect(cv, 306, 270, 348, 286, 0x208040);
    // The doors to the other clubs and to headquarters.
    Door(cv, 306, 120, 354, 230);
    Door(cv, 384, 118, 444, 314);
    // The big map of the airfields.
    FillPoly(cv, {{454, 160}, {757, 149}, {754, 248}, {450, 237}}, 0x3A2A18);
    FillPoly(cv, {{462, 166}, {749, 156}, {746, 241}, {458, 231}}, 0x7A9A6A);
    FillPoly(cv, {{462, 200}, {560, 190}, {640, 214}, {749, 196}, {746, 241}, {458, 231}}, 0x5A7AA0);
    for (const auto& f : std::vector<Pt>{{500, 180}, {560, 176}, {610, 200}, {680, 182}, {720, 176}}) {
        cv.Arc(f.x, f.y, 4, 0, 2 * M_PI);
        SetColour(cv, 0xC02020);
        cv.Fill();
    }
    // The door back to the arena, ajar, with daylight behind it.
    Rect(cv, 756, 100, 820, 348, 0x3A2414);
    Rect(cv, 764, 108, 820, 348, 0xE8E0B8);
    FillPoly(cv, {{764, 108}, {800, 118}, {800, 340}, {764, 348}}, 0x6A4424);
    // The bar along the left.
    FillPoly(cv, {{0, 300}, {230, 330}, {230, 470}, {0, 520}}, 0x4A2A14);
    FillPoly(cv, {{0, 290}, {240, 322}, {230, 334}, {0, 304}}, 0x7A5230);
    for (int i = 0; i < 6; ++i) Rect(cv, 20 + i * 30, 250 - i * 2, 32 + i * 30, 296 - i * 2, i % 2 ? 0x2A5A2A : 0x6A3A1A);
    // The visitors' book on its desk.
    FillPoly(cv, {{674, 440}, {819, 463}, {819, 572}, {533, 510}}, 0x5A3418);
    FillPoly(cv, {{600, 470}, {700, 452}, {780, 478}, {680, 500}}, 0xE8E0C8);
    Line(cv, 690, 455, 690, 497, 0x8A7A60, 2);
    Line(cv, 720, 470, 760, 462, 0x202020, 2);
    // The lamp's warm light under the ceiling.
    for (int r = 260; r > 0; r -= 52) Disc(cv, 410, 60, r, 0xFFE0A0, 0.05);
}

void PaintPlayerIcon(gfx::VectorCanvas& cv, int kind) {
    Rect(cv, 0, 0, 32, 32, 0xC0C0C0);
    switch (kind) {
        case 0:  // a bomber from above: wings, fuselage, tail and two engines
            FillPoly(cv, {{15, 3}, {17, 3}, {18, 9}, {18, 26}, {16, 29}, {14, 26}, {14, 9}}, 0x3A4A2A);
            FillPoly(cv, {{2, 12}, {30, 12}, {30, 16}, {2, 15}}, 0x3A4A2A);
            Rect(cv, 10, 24, 22, 27, 0x3A4A2A);
            Rect(cv, 7, 9, 9, 15, 0x202020);
            Rect(cv, 23, 9, 25, 15, 0x202020);
            break;
        case 1:  // a crewman: head and shoulders with his flying helmet
            Disc(cv, 16, 11, 6, 0xD8B088);
            FillPoly(cv, {{10, 9}, {16, 4}, {22, 9}, {22, 11}, {10, 11}}, 0x5A3A1E);
            FillPoly(cv, {{5, 31}, {8, 20}, {24, 20}, {27, 31}}, 0x3A4A2A);
            break;
        case 2:  // a raised hand
            Rect(cv, 10, 14, 22, 28, 0xD8B088);
            for (int f = 0; f < 4; ++f) Rect(cv, 10 + f * 3, 4 + (f == 0 || f == 3 ? 3 : 0), 12 + f * 3, 15, 0xD8B088);
            FillPoly(cv, {{22, 18}, {28, 12}, {30, 14}, {22, 24}}, 0xD8B088);
            Rect(cv, 11, 28, 21, 31, 0x3A4A2A);
            break;
        case 3:  // recognized: a green tick
            Line(cv, 6, 17, 13, 25, 0x207020, 4);
            Line(cv, 13, 25, 27, 7, 0x207020, 4);
            break;
        default:  // the briefing officer: a pointer at the board
            Rect(cv, 3, 3, 29, 21, 0x2A3A2A);
            Line(cv, 7, 8, 18, 8, 0xE0E0E0, 1);
            Line(cv, 7, 13, 24, 13, 0xE0E0E0, 1);
            Line(cv, 14, 30, 24, 10, 0x8A5A2A, 2);
            break;
    }
}

}  // namespace artgen
