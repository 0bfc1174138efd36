// The headquarters of a country and the arena's switchboard room, in the 820 x 599 design
// space of the online rooms' hot spots. Headquarters: a map room with the roster and the kill
// board on the back wall, the door back to the club on the left with its sign, the wall map
// of the fields on the left, the great map table in front, the squadron's filing cabinet and
// the operations desk on the right, and the stairs down to the radio room; the country's
// colours on the flag and the carpet. The arena: the switchboard's hall, its operators'
// board of lamps and plugs under a map of the theaters. No labels: the tool-tips name them.
#include <cmath>
#include <vector>

#include "places.h"

namespace artgen {

namespace {

// The country colours: A blue, B red, C green.
uint32_t CountryColour(int country) {
    switch (country) {
        case 2: return 0xA02820;
        case 3: return 0x287A38;
        default: return 0x2848A0;
    }
}

// A board on the wall with ruled lines and a heading bar.
void Board(gfx::VectorCanvas& cv, const std::vector<Pt>& outline, double x0, double y0, double x1, double y1,
           uint32_t heading) {
    FillPoly(cv, outline, 0x4A3018);
    Rect(cv, x0, y0, x1, y1, 0xD8D0B0);
    Rect(cv, x0 + 6, y0 + 6, x1 - 6, y0 + 18, heading);
    for (double y = y0 + 28; y < y1 - 6; y += 12) Line(cv, x0 + 8, y, x1 - 8, y, 0x605848, 1.5);
}

}  // namespace

void PaintHeadquarters(gfx::VectorCanvas& cv, int country) {
    const uint32_t colour = CountryColour(country);
    // Ceiling, the whitewashed walls of the map room, the floorboards.
    Rect(cv, 0, 0, 820, 60, 0x3A3428);
    Rect(cv, 0, 56, 820, 470, 0x9A9478);
    for (int i = 0; i < 9; ++i) Line(cv, i * 100 + 40, 56, i * 100 + 40, 470, 0x8A8468, 2);
    Rect(cv, 0, 462, 820, 474, 0x4A3A28);
    cv.Rectangle(0, 474, 820, 125);
    cv.SetLinearGradient(0, 474, 0, 599, {{0, 0.40, 0.30, 0.18}, {1, 0.25, 0.18, 0.10}});
    cv.Fill();
    // The country's flag hanging from the ceiling.
    Rect(cv, 280, 60, 336, 118, colour);
    Line(cv, 280, 60, 336, 60, 0x201810, 3);
    Disc(cv, 308, 89, 12, 0xE8E0C8);
    // The roster board and the kill board on the back wall.
    Board(cv, {{352, 106}, {543, 88}, {541, 250}, {354, 243}}, 364, 102, 532, 238, 0x605848);
    Board(cv, {{576, 83}, {819, 59}, {819, 258}, {573, 250}}, 588, 80, 808, 244, 0xA02020);
    for (int i = 0; i < 5; ++i) Rect(cv, 600 + i * 40, 232, 630 + i * 40, 240, 0x3A2A1A);
    // The door back to the officers club, with its sign above.
    FillPoly(cv, {{171, 133}, {242, 138}, {243, 163}, {171, 159}}, 0x3A2A18);
    Rect(cv, 180, 142, 234, 154, 0xC8A040);
    FillPoly(cv, {{179, 180}, {256, 181}, {261, 421}, {173, 439}}, 0x3A2414);
    FillPoly(cv, {{186, 188}, {250, 189}, {254, 414}, {180, 430}}, 0x6A4424);
    Disc(cv, 240, 300, 4, 0xC8A040);
    // The wall map of the fields on the left.
    FillPoly(cv, {{0, 180}, {128, 184}, {132, 298}, {0, 308}}, 0x3A2A18);
    FillPoly(cv, {{0, 188}, {120, 191}, {124, 291}, {0, 300}}, 0x7A9A6A);
    FillPoly(cv, {{0, 250}, {60, 240}, {124, 262}, {124, 291}, {0, 300}}, 0x5A7AA0);
    for (const Pt f : std::vector<Pt>{{20, 210}, {56, 222}, {92, 204}, {40, 268}}) Disc(cv, f.x, f.y, 4, 0xC02020);
    // The squadron's filing cabinet and the operations desk with its telephone.
    FillPoly(cv, {{461, 407}, {463, 329}, {506, 320}, {529, 294}, {583, 296}, {590, 426}}, 0x5A5A48);
    for (int i = 0; i < 3; ++i) Rect(cv, 478, 330 + i * 30, 574, 352 + i * 30, 0x6E6E58);
    for (int i = 0; i < 3; ++i) Rect(cv, 518, 338 + i * 30, 534, 342 + i * 30, 0xC8C0A0);
    FillPoly(cv, {{597, 427}, {597, 345}, {649, 336}, {673, 306}, {741, 308}, {746, 429}, {695, 450}}, 0x5A3418);
    FillPoly(cv, {{610, 350}, {736, 318}, {740, 340}, {614, 372}}, 0x7A5230);
    Rect(cv, 660, 318, 690, 334, 0x202020);
    Line(cv, 664, 312, 686, 312, 0x202020, 4);
    // The great map table in front, with the plotters' markers.
    FillPoly(cv, {{392, 398}, {646, 426}, {558, 445}, {542, 443}, {330, 494}, {329, 504}, {124, 555}, {0, 507}, {0, 476}},
             0x4A3018);
    FillPoly(cv, {{380, 406}, {610, 430}, {330, 486}, {120, 540}, {10, 500}, {10, 482}}, 0x7A9A6A);
    FillPoly(cv, {{200, 470}, {330, 440}, {460, 452}, {330, 486}, {200, 515}}, 0x5A7AA0);
    for (const Pt m : std::vector<Pt>{{150, 500}, {250, 470}, {360, 440}, {420, 428}, {300, 500}})
        Disc(cv, m.x, m.y, 5, colour);
    // The stairs down to the radio room, lit from below.
    FillPoly(cv, {{331, 496}, {542, 444}, {659, 460}, {659, 598}, {332, 598}}, 0x2A2418);
    for (int i = 0; i < 6; ++i) {
        const double y = 470 + i * 22;
        Line(cv, 380 - i * 8, y + 30, 650, y, 0x5A4A30, 3);
    }
    FillPoly(cv, {{560, 560}, {650, 548}, {650, 598}, {560, 598}}, 0xE8D890, 0.35);
    // A strip of the country's carpet along the front.
    Rect(cv, 0, 585, 330, 599, colour);
    // The lamps' light.
    for (int r = 240; r > 0; r -= 60) Disc(cv, 410, 40, r, 0xFFF0C0, 0.05);
}

void PaintArenaHall(gfx::VectorCanvas& cv) {
    // The switchboard's hall: dark panelling, the map of the theaters above the board.
    Rect(cv, 0, 0, 820, 599, 0x2A2218);
    for (int i = 0; i < 11; ++i) Line(cv, i * 80 + 20, 0, i * 80 + 20, 599, 0x221A12, 3);
    Rect(cv, 110, 40, 710, 270, 0x4A3018);
    Rect(cv, 122, 52, 698, 258, 0x5A7AA0);
    // The continents of the two theaters: Europe on the left, the islands of the Pacific.
    FillPoly(cv, {{140, 70}, {260, 62}, {330, 90}, {320, 160}, {250, 210}, {180, 240}, {140, 200}}, 0x7A9A6A);
    FillPoly(cv, {{200, 110}, {230, 100}, {240, 130}, {210, 140}}, 0x6A8A5A);
    for (const Pt isl : std::vector<Pt>{{470, 120}, {520, 150}, {560, 190}, {610, 140}, {650, 210}, {500, 220}})
        Disc(cv, isl.x, isl.y, 9, 0x7A9A6A);
    Disc(cv, 240, 140, 7, 0xC02020);
    Disc(cv, 560, 190, 7, 0xC02020);
    // The operators' switchboard: lamps, jacks and the cords.
    FillPoly(cv, {{60, 300}, {760, 300}, {800, 560}, {20, 560}}, 0x4A2A14);
    Rect(cv, 80, 312, 740, 450, 0x1A1208);
    for (int row = 0; row < 5; ++row)
        for (int col = 0; col < 30; ++col) {
            const double x = 96 + col * 21.5, y = 326 + row * 26;
            Disc(cv, x, y, 4, (row * 7 + col * 3) % 11 == 0 ? 0xF0C040 : 0x3A3020);
            Disc(cv, x, y + 11, 2.5, 0x808080);
        }
    FillPoly(cv, {{40, 470}, {780, 470}, {800, 520}, {20, 520}}, 0x6A4424);
    for (int i = 0; i < 14; ++i) {
        const double x = 90 + i * 48;
        Disc(cv, x, 492, 6, 0x202020);
        cv.MoveTo(x, 492);
        cv.CurveTo(x + 10, 540, x + 30, 430, x + 24, 380 + (i % 3) * 26);
        cv.SetLineWidth(2);
        SetColour(cv, i % 2 ? 0xA02020 : 0x202020);
        cv.Stroke();
    }
    // A green-shaded lamp over the board.
    FillPoly(cv, {{370, 280}, {450, 280}, {430, 300}, {390, 300}}, 0x206030);
    for (int r = 200; r > 0; r -= 50) Disc(cv, 410, 380, r, 0xFFE8A0, 0.04);
}

void PaintTheaterPicture(gfx::VectorCanvas& cv, int kind) {
    // 96 x 48: a chart of the theater in its frame; kind 0 the Channel, 1 the Solomons, 2 a
    // picture the game does not have (a blank chart under a cross).
    Rect(cv, 0, 0, 96, 48, 0x4A3018);
    Rect(cv, 3, 3, 93, 45, kind == 2 ? 0xC8C0A8 : 0x5A7AA0);
    if (kind == 0) {
        FillPoly(cv, {{3, 3}, {60, 3}, {52, 14}, {30, 18}, {3, 20}}, 0x7A9A6A);
        FillPoly(cv, {{20, 45}, {28, 30}, {60, 26}, {93, 20}, {93, 45}}, 0x7A9A6A);
        Disc(cv, 40, 16, 2.5, 0xC02020);
        Disc(cv, 56, 30, 2.5, 0x2040A0);
    } else if (kind == 1) {
        for (const Pt isl : std::vector<Pt>{{20, 14}, {36, 22}, {52, 30}, {70, 18}, {80, 36}})
            Disc(cv, isl.x, isl.y, 4, 0x7A9A6A);
        FillPoly(cv, {{44, 34}, {66, 32}, {70, 40}, {46, 42}}, 0x7A9A6A);
        Disc(cv, 56, 38, 2.5, 0xC02020);
    } else {
        Line(cv, 30, 12, 66, 36, 0x802020, 3);
        Line(cv, 66, 12, 30, 36, 0x802020, 3);
    }
}

}  // namespace artgen
