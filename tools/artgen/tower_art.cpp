// The head-to-head tower: the glazed cab of a wartime airfield's control tower, in the
// 1024 x 768 design space of the room's hot spots. Through the windows the field, its
// runway, hangars and windsock; along the windows the controllers' desk with the receiving
// set ("Receive H2H call") and the transmitter with its hand microphone ("Place H2H call");
// in front of the desk the chalked duel board on its easel ("Dueling Setup"); in the floor on
// the left the stairs down ("Exit"). No labels: the tool-tips name the places.
#include <cmath>
#include <vector>

#include "places.h"

namespace artgen {
namespace {

// A dial: its rim, face and needle.
void TowerDial(gfx::VectorCanvas& cv, double x, double y, double r, double angle) {
    Disc(cv, x, y, r + 2, 0x101010);
    Disc(cv, x, y, r, 0xE8E0C8);
    Line(cv, x, y, x + std::cos(angle) * r * 0.8, y - std::sin(angle) * r * 0.8, 0x202020, 2);
}

// The view through the windows: sky, the far field with its runway, hangars and windsock.
void TowerView(gfx::VectorCanvas& cv) {
    cv.Rectangle(0, 40, 1024, 420);
    cv.SetLinearGradient(0, 40, 0, 330, {{0, 0.36, 0.52, 0.72}, {1, 0.80, 0.84, 0.86}});
    cv.Fill();
    static const double kClouds[5][3] = {{180, 140, 46}, {240, 150, 34}, {640, 110, 40}, {700, 120, 30}, {900, 170, 36}};
    for (const auto& c : kClouds) Disc(cv, c[0], c[1], c[2], 0xFFFFFF, 0.6);
    Rect(cv, 0, 330, 1024, 460, 0x5A7040);
    cv.Rectangle(0, 330, 1024, 130);
    cv.SetLinearGradient(0, 330, 0, 460, {{0, 0.42, 0.50, 0.34}, {1, 0.30, 0.42, 0.22}});
    cv.Fill();
    FillPoly(cv, {{0, 378}, {1024, 350}, {1024, 372}, {0, 408}}, 0x8C8474);  // the runway
    for (int i = 0; i < 12; ++i) Rect(cv, 30 + i * 86, 388 - i * 2.4, 70 + i * 86, 391 - i * 2.4, 0xECE8DC);
    // Two hangars and the windsock.
    for (double x : {620.0, 760.0}) {
        cv.MoveTo(x, 336);
        cv.CurveTo(x + 10, 300, x + 110, 300, x + 120, 336);
        cv.ClosePath();
        SetColour(cv, 0x6E6A5E);
        cv.Fill();
        Rect(cv, x + 36, 318, x + 84, 336, 0x2A2A26);
    }
    Line(cv, 300, 350, 300, 300, 0x404040, 3);
    FillPoly(cv, {{300, 300}, {344, 306}, {342, 312}, {300, 312}}, 0xE07020);
}

void TowerCab(gfx::VectorCanvas& cv) {
    // The roof, the window frames and the wall under the windows.
    Rect(cv, 0, 0, 1024, 52, 0x3E4438);
    for (int i = 0; i < 6; ++i) Line(cv, i * 200 + 12, 0, i * 200 + 12, 52, 0x2C3028, 4);
    Rect(cv, 0, 44, 1024, 56, 0x5C6450);
    const double mullions[] = {0, 170, 340, 512, 684, 854, 1024};
    for (double x : mullions) Rect(cv, x - 9, 44, x + 9, 430, 0x5C6450);
    for (double x : mullions) Line(cv, x + 8, 56, x + 8, 428, 0x3C4434, 2);
    Rect(cv, 0, 424, 1024, 440, 0x6A7258);  // the sill
    Rect(cv, 0, 440, 1024, 640, 0x6E7A58);
    // The floor: worn linoleum boards.
    cv.Rectangle(0, 640, 1024, 128);
    cv.SetLinearGradient(0, 640, 0, 768, {{0, 0.42, 0.30, 0.22}, {1, 0.26, 0.18, 0.13}});
    cv.Fill();
    for (int i = 0; i < 9; ++i) Line(cv, 512 + (i - 4) * 60, 640, 512 + (i - 4) * 180, 768, 0x1E140E, 2);
}

// The controllers' desk along the windows, from behind the duel board to the right wall.
void TowerDesk(gfx::VectorCanvas& cv) {
    FillPoly(cv, {{282, 560}, {1024, 560}, {1024, 582}, {270, 582}}, 0x7A5230);  // the top
    Line(cv, 270, 582, 1024, 582, 0x3A2410, 3);
    cv.Rectangle(276, 582, 748, 82);
    cv.SetLinearGradient(0, 582, 0, 664, {{0, 0.42, 0.27, 0.14}, {1, 0.26, 0.16, 0.08}});
    cv.Fill();
    for (double x : {470.0, 660.0, 850.0}) Line(cv, x, 590, x, 658, 0x2A1A0C, 2);
    for (double x : {370.0, 560.0, 750.0, 940.0}) Disc(cv, x, 622, 5, 0xB09060);
    // The log book and the pencils near the right end, the telephone list pinned above.
    FillPoly(cv, {{760, 548}, {850, 544}, {858, 566}, {764, 570}}, 0x2A3A5A);
    FillPoly(cv, {{812, 546}, {852, 544}, {858, 565}, {816, 568}}, 0xE8E0C8);
    Rect(cv, 880, 456, 960, 540, 0xE4DCC0);
    for (int i = 0; i < 6; ++i) Line(cv, 890, 470 + i * 11, 948, 470 + i * 11, 0x7A7466, 1.5);
    Disc(cv, 920, 460, 3, 0xB02020);
}

// The receiving set: a grey steel cabinet with its dials and tuning knob, the headphones on top.
void TowerReceiver(gfx::VectorCanvas& cv) {
    Rect(cv, 352, 478, 434, 574, 0x4C5448);
    Rect(cv, 352, 478, 434, 486, 0x646C5E);
    Line(cv, 352, 478, 352, 574, 0x2A2E26, 2);
    Line(cv, 434, 478, 434, 574, 0x2A2E26, 2);
    Rect(cv, 362, 494, 424, 520, 0x1A1A16);  // the frequency window
    Rect(cv, 366, 498, 420, 516, 0xE0C880);
    for (int i = 0; i < 8; ++i) Line(cv, 370 + i * 6.5, 500, 370 + i * 6.5, 506, 0x402A10, 1);
    Line(cv, 392, 498, 392, 516, 0xC02010, 2);
    TowerDial(cv, 374, 540, 10, 2.0);
    TowerDial(cv, 412, 540, 10, 0.8);
    Disc(cv, 393, 562, 7, 0x101010);
    // The headphones.
    cv.Arc(393, 480, 26, M_PI, 2 * M_PI);
    SetColour(cv, 0x1E1E1E);
    cv.SetLineWidth(4);
    cv.Stroke();
    Disc(cv, 367, 478, 9, 0x2A2A2A);
    Disc(cv, 419, 478, 9, 0x2A2A2A);
}

// The transmitter with its hand microphone on a coiled cord and its red "on air" lamp.
void TowerTransmitter(gfx::VectorCanvas& cv) {
    Rect(cv, 470, 498, 548, 574, 0x3E463C);
    Rect(cv, 470, 498, 548, 506, 0x566052);
    Line(cv, 470, 498, 470, 574, 0x22261E, 2);
    Line(cv, 548, 498, 548, 574, 0x22261E, 2);
    TowerDial(cv, 490, 524, 9, 1.2);
    TowerDial(cv, 526, 524, 9, 2.4);
    for (int i = 0; i < 3; ++i) Rect(cv, 482 + i * 20, 546, 494 + i * 20, 560, 0x101010);
    Disc(cv, 538, 508, 5, 0xE02010);
    Disc(cv, 538, 508, 9, 0xFF4020, 0.25);
    // The microphone, lying on the set, and its cord.
    cv.MoveTo(470, 560);
    for (int i = 0; i < 8; ++i) cv.CurveTo(466 - i * 2, 556 + i * 1.5, 474 - i * 2, 552 + i * 1.5, 470 - i * 2, 556 + i * 1.5);
    SetColour(cv, 0x101010);
    cv.SetLineWidth(2);
    cv.Stroke();
    FillPoly(cv, {{476, 472}, {506, 466}, {512, 490}, {482, 496}}, 0x1A1A1A);
    Disc(cv, 494, 481, 8, 0x6A6A6A);
    Rect(cv, 470, 492, 486, 500, 0x1A1A1A);
}

// The duel board: a blackboard on its easel, the match chalked on it.
void TowerDuelBoard(gfx::VectorCanvas& cv) {
    Line(cv, 200, 604, 214, 500, 0x6A4424, 5);
    Line(cv, 252, 598, 240, 500, 0x6A4424, 5);
    Line(cv, 226, 604, 226, 520, 0x5A3A1E, 4);
    Rect(cv, 190, 498, 262, 574, 0x6A4424);
    Rect(cv, 195, 503, 257, 569, 0x20302A);
    // Two aircraft facing each other, chalked.
    for (int side = -1; side <= 1; side += 2) {
        const double cx = 226 + side * 17, cy = 526 - side * 6;
        Line(cv, cx - 10, cy, cx + 10, cy, 0xE8E8E0, 2);
        Line(cv, cx - side * 7, cy - 7, cx - side * 7, cy + 7, 0xE8E8E0, 2);
        Line(cv, cx + side * 8, cy - 3, cx + side * 8, cy + 3, 0xE8E8E0, 1.5);
    }
    for (int i = 0; i < 3; ++i) Line(cv, 204, 546 + i * 7, 204 + 26 + (i * 9) % 20, 546 + i * 7, 0xD8D8D0, 1.5);
    Line(cv, 236, 546, 250, 560, 0xD8D8D0, 1.5);
    Line(cv, 250, 546, 236, 560, 0xD8D8D0, 1.5);
}

// The stairs down: an opening in the floor behind a railing.
void TowerStairs(gfx::VectorCanvas& cv) {
    FillPoly(cv, {{20, 580}, {170, 560}, {176, 632}, {20, 640}}, 0x120C08);
    for (double i = 0; i < 4; ++i)
        FillPoly(cv, {{30 + i * 6, 590 + i * 12}, {164 - i * 2, 572 + i * 14}, {166 - i * 2, 580 + i * 14},
                       {30 + i * 6, 598 + i * 12}},
                  0x5A4030);
    // The railing on its posts, the handrail going down.
    for (double x : {25.0, 95.0, 165.0}) Line(cv, x, 636 - (x - 25) * 0.15, x, 548 - (x - 25) * 0.1, 0x3C4434, 5);
    Line(cv, 25, 548, 165, 534, 0x5C6450, 7);
    Line(cv, 25, 592, 165, 578, 0x5C6450, 4);
    // A lamp over the stairs.
    Line(cv, 95, 440, 95, 470, 0x202020, 2);
    FillPoly(cv, {{80, 470}, {110, 470}, {118, 484}, {72, 484}}, 0x2E3A2A);
    Disc(cv, 95, 486, 6, 0xFFF0B0);
}

}  // namespace

void PaintH2HTower(gfx::VectorCanvas& cv) {
    TowerView(cv);
    TowerCab(cv);
    TowerStairs(cv);
    TowerDesk(cv);
    TowerReceiver(cv);
    TowerTransmitter(cv);
    TowerDuelBoard(cv);
}

}  // namespace artgen
