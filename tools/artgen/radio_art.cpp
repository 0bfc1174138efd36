// The radio room in the 1024 x 599 design space of its wide picture: the signals hut's
// plank wall with its racks of sets and the loudspeaker, the big receiver-transmitter on
// its bench with the tuning dial and the channel scale, the desk microphone beside it, the
// chart of the sectors pinned on the map table, and the door out with its sign. No labels:
// the tool-tips name them.
#include <cmath>
#include <vector>

#include "places.h"

namespace artgen {

void PaintRadioRoom(gfx::VectorCanvas& cv) {
    // The plank wall, the skirting and the concrete floor.
    Rect(cv, 0, 0, 1024, 360, 0x4A4636);
    for (int i = 0; i < 26; ++i) Line(cv, i * 40 + 12, 0, i * 40 + 12, 360, 0x3A3828, 2);
    Rect(cv, 0, 352, 1024, 364, 0x2A281E);
    cv.Rectangle(0, 364, 1024, 235);
    cv.SetLinearGradient(0, 364, 0, 599, {{0, 0.34, 0.33, 0.30}, {1, 0.20, 0.20, 0.18}});
    cv.Fill();
    // Racks of sets on the wall: grey cases with dials and lamps.
    for (int r = 0; r < 2; ++r) {
        for (int c = 0; c < 4; ++c) {
            const double x = 60 + c * 170, y = 50 + r * 120;
            Rect(cv, x, y, x + 150, y + 100, 0x5A5E58);
            Rect(cv, x + 6, y + 6, x + 144, y + 94, 0x6E726A);
            Disc(cv, x + 40, y + 50, 18, 0x2A2C28);
            Disc(cv, x + 40, y + 50, 12, 0xD8D0B0);
            Line(cv, x + 40, y + 50, x + 48, y + 40, 0x2A1A08, 2);
            for (int k = 0; k < 3; ++k) Disc(cv, x + 85 + k * 20, y + 30, 5, k == r ? 0xE0A020 : 0x3A3C36);
            Rect(cv, x + 75, y + 55, x + 135, y + 80, 0x2A2C28);
        }
    }
    // The loudspeaker and the clock.
    Disc(cv, 740, 120, 48, 0x2A2418);
    Disc(cv, 740, 120, 40, 0x5A4A30);
    for (int i = 0; i < 5; ++i) Line(cv, 708, 100 + i * 10, 772, 100 + i * 10, 0x3A3020, 2);
    Disc(cv, 740, 250, 30, 0xE8E0C8);
    Line(cv, 740, 250, 740, 230, 0x1A1A14, 3);
    Line(cv, 740, 250, 754, 256, 0x1A1A14, 3);
    // The bench.
    Rect(cv, 100, 500, 840, 520, 0x5A3A1E);
    Rect(cv, 110, 520, 130, 599, 0x4A2E16);
    Rect(cv, 810, 520, 830, 599, 0x4A2E16);
    // The receiver-transmitter: its case, the tuning dial and the channel scale.
    FillPoly(cv, {{184, 370}, {500, 363}, {531, 370}, {531, 511}, {197, 534}, {185, 516}}, 0x3E443C);
    FillPoly(cv, {{196, 380}, {494, 374}, {520, 380}, {520, 500}, {204, 520}, {196, 506}}, 0x586052);
    Rect(cv, 214, 392, 500, 420, 0x1A1C18);
    Rect(cv, 218, 396, 496, 416, 0xD8C890);
    for (int i = 0; i < 28; ++i) Line(cv, 222 + i * 10, 396, 222 + i * 10, i % 5 == 0 ? 408 : 402, 0x2A2010, 1.5);
    Line(cv, 330, 394, 330, 418, 0xB02010, 2.5);
    Disc(cv, 300, 466, 34, 0x1A1C18);
    Disc(cv, 300, 466, 26, 0x3A3C36);
    Line(cv, 300, 466, 316, 446, 0xD8D0B0, 3);
    for (int k = 0; k < 3; ++k) Disc(cv, 390 + k * 40, 470, 11, 0x2A2C28);
    Disc(cv, 490, 436, 6, 0x40C040);
    // The desk microphone on its stand.
    FillPoly(cv, {{139, 561}, {185, 561}, {180, 548}, {144, 548}}, 0x2A2C28);
    Rect(cv, 158, 470, 166, 550, 0x5A5E58);
    cv.Arc(162, 450, 20, 0, 2 * M_PI);
    SetColour(cv, 0x2A2C28);
    cv.Fill();
    for (int i = 0; i < 4; ++i) Line(cv, 148, 440 + i * 7, 176, 440 + i * 7, 0x6E726A, 1.5);
    Line(cv, 162, 552, 200, 530, 0x1A1A14, 2);
    // The map table's chart of the sectors.
    FillPoly(cv, {{616, 406}, {807, 406}, {807, 503}, {616, 503}}, 0x3A2A18);
    Rect(cv, 624, 412, 800, 496, 0x7A9A6A);
    FillPoly(cv, {{624, 450}, {700, 440}, {760, 462}, {800, 452}, {800, 496}, {624, 496}}, 0x5A7AA0);
    for (int i = 1; i < 4; ++i) Line(cv, 624 + i * 44, 412, 624 + i * 44, 496, 0x3A4A30, 1);
    for (int i = 1; i < 3; ++i) Line(cv, 624, 412 + i * 28, 800, 412 + i * 28, 0x3A4A30, 1);
    Disc(cv, 660, 430, 4, 0xA02020);
    Disc(cv, 740, 425, 4, 0x2040A0);
    // The door out and its sign.
    FillPoly(cv, {{792, 42}, {978, 61}, {977, 120}, {792, 107}}, 0xE8E0C8);
    FillPoly(cv, {{800, 50}, {970, 67}, {969, 112}, {800, 99}}, 0xA02820);
    Line(cv, 830, 80, 940, 90, 0xE8E0C8, 5);
    FillPoly(cv, {{940, 78}, {958, 92}, {938, 102}}, 0xE8E0C8);
    FillPoly(cv, {{787, 148}, {981, 159}, {971, 598}, {784, 597}}, 0x3A2414);
    FillPoly(cv, {{797, 160}, {969, 170}, {960, 590}, {795, 590}}, 0x6A4424);
    Rect(cv, 815, 190, 945, 360, 0x5A3A1E);
    Rect(cv, 815, 400, 945, 570, 0x5A3A1E);
    Disc(cv, 940, 380, 7, 0xC8A040);
}

}  // namespace artgen
