// Paints the cockpit art archives from data/cockpits/cockpits.txt: for every cockpit stem an
// archive per art level with its palette (PPAL, flight palette entries 16..31) and one page
// per view direction (frame, canopy, panel with its dials, sights), run-length coded, written
// as the game reads them.
//
//   cockpitgen <cockpits.txt> <art folder> [<level>...]      (levels default: 2)
//   cockpitgen --png <cockpits.txt> <stem> <view> <out.png>   (one page, for looking at)
//   cockpitgen --full-dash <cockpits.txt> <dashes.txt> <art folder>   (the full-screen dashes)
//   cockpitgen --full-dash-png <cockpits.txt> <dashes.txt> <type> <size> <out.png>   (one, to look at)
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "core/file_keys.h"
#include "core/fixed_math.h"
#include "core/typed_file_header.h"
#include "aircraft/aircraft_types.h"
#include "platform/gfx/art/png_file.h"
#include "render/palette_effects.h"
#include "screen/blackout.h"
#include "screen/cockpit_art.h"
#include "screen/cockpit_frame.h"
#include "screen/cockpit_gauges.h"
#include "screen/dash_file.h"
#include "screen/dd_view.h"
#include "screen/flight_frame.h"
#include "screen/full_dash.h"
#include "screen/vew_draw.h"
#include "screen/screen_layout.h"
#include "sim/model/aircraft_table.h"
#include "sim/model/flight_model.h"
#include "testsupport/archive_writer.h"
#include "testsupport/dib_palette.h"
#include "testsupport/rle_writer.h"

namespace {

// Palette slots of the art (flight palette entries 16..31); 0 is transparent.
enum : uint8_t {
    kBlack = 16, kWhite, kMetal0, kMetal1, kMetal2, kMetal3, kMetal4, kPanel0, kPanel1,
    kBezel0, kBezel1, kGlass, kRed, kAmber, kGreen, kWood,
};

struct Cockpit {
    std::string stem, family, canopy;
    int metal[3], panel[3];
    int dials;
};

struct Page {
    int w, h;
    double s;  // scale from the 640 x 480 design
    std::vector<uint8_t> px;
    Page(int w_, int h_) : w(w_), h(h_), s(w_ / 640.0), px(size_t(w_) * size_t(h_), 0) {}
    void Put(int x, int y, uint8_t c) {
        if (x >= 0 && y >= 0 && x < w && y < h) px[size_t(y) * size_t(w) + size_t(x)] = c;
    }
    // Design coordinates (640 x 480) from here on.
    int X(double x) const { return int(std::lround(x * s)); }
    void Rect(double x0, double y0, double x1, double y1, uint8_t c) {
        for (int y = X(y0); y < X(y1); ++y)
            for (int x = X(x0); x < X(x1); ++x) Put(x, y, c);
    }
    void Poly(const std::vector<std::pair<double, double>>& p, uint8_t c) {
        double ymin = 1e9, ymax = -1e9;
        for (auto& q : p) ymin = std::min(ymin, q.second * s), ymax = std::max(ymax, q.second * s);
        for (int y = int(std::floor(ymin)); y <= int(std::ceil(ymax)); ++y) {
            std::vector<double> xs;
            const double yc = y + 0.5;
            for (size_t i = 0; i < p.size(); ++i) {
                auto a = p[i], b = p[(i + 1) % p.size()];
                double ay = a.second * s, by = b.second * s;
                if ((ay <= yc && by > yc) || (by <= yc && ay > yc))
                    xs.push_back(a.first * s + (yc - ay) / (by - ay) * (b.first - a.first) * s);
            }
            std::sort(xs.begin(), xs.end());
            for (size_t i = 0; i + 1 < xs.size(); i += 2)
                for (int x = int(std::lround(xs[i])); x < int(std::lround(xs[i + 1])); ++x) Put(x, y, c);
        }
    }
    void Disc(double cx, double cy, double r, uint8_t c) { Ring(cx, cy, 0, r, c); }
    void Ring(double cx, double cy, double r0, double r1, uint8_t c) {
        const double R0 = r0 * s, R1 = r1 * s, X0 = cx * s, Y0 = cy * s;
        for (int y = int(Y0 - R1) - 1; y <= int(Y0 + R1) + 1; ++y)
            for (int x = int(X0 - R1) - 1; x <= int(X0 + R1) + 1; ++x) {
                const double d = std::hypot(x + 0.5 - X0, y + 0.5 - Y0);
                if (d <= R1 && d >= R0) Put(x, y, c);
            }
    }
    void Line(double x0, double y0, double x1, double y1, double width, uint8_t c) {
        const double dx = x1 - x0, dy = y1 - y0, len = std::hypot(dx, dy);
        if (len <= 0) return;
        const double nx = -dy / len * width / 2, ny = dx / len * width / 2;
        Poly({{x0 + nx, y0 + ny}, {x1 + nx, y1 + ny}, {x1 - nx, y1 - ny}, {x0 - nx, y0 - ny}}, c);
    }
};

// A round instrument: bezel, black face, white scale ticks, a needle at `value` (0..1 of the
// scale) and the hub. The scale runs from 225 degrees (lower left) clockwise through 270.
void Dial(Page& p, double cx, double cy, double r, double value, int ticks = 10) {
    p.Disc(cx + r * 0.06, cy + r * 0.08, r * 1.12, kPanel0);  // shadow on the panel
    p.Disc(cx, cy, r * 1.12, kBezel0);
    p.Ring(cx, cy, r * 1.0, r * 1.08, kBezel1);
    p.Disc(cx, cy, r, kBlack);
    for (int i = 0; i <= ticks * 2; ++i) {
        const double a = (225.0 - 270.0 * i / (ticks * 2)) * M_PI / 180.0;
        const double r0 = r * (i % 2 == 0 ? 0.72 : 0.82);
        p.Line(cx + std::cos(a) * r0, cy - std::sin(a) * r0, cx + std::cos(a) * r * 0.93, cy - std::sin(a) * r * 0.93,
               std::max(1.0, r * (i % 2 == 0 ? 0.07 : 0.04)), kWhite);
    }
    const double a = (225.0 - 270.0 * value) * M_PI / 180.0;
    p.Line(cx, cy, cx + std::cos(a) * r * 0.8, cy - std::sin(a) * r * 0.8, std::max(1.5, r * 0.08), kWhite);
    p.Disc(cx, cy, r * 0.12, kBezel1);
}

// The artificial horizon: sky over earth behind the bezel, a fixed aircraft bar.
void Horizon(Page& p, double cx, double cy, double r) {
    p.Disc(cx, cy, r * 1.12, kBezel0);
    p.Ring(cx, cy, r * 1.0, r * 1.08, kBezel1);
    p.Disc(cx, cy, r, kGlass);
    for (int y = int(cy); y < int(cy + r); ++y)
        for (int x = int(cx - r); x < int(cx + r); ++x)
            if (std::hypot(x + 0.5 - cx, y + 0.5 - cy) < r) p.Rect(x, y, x + 1, y + 1, kWood);
    p.Line(cx - r * 0.9, cy, cx + r * 0.9, cy, std::max(1.0, r * 0.05), kWhite);
    p.Line(cx - r * 0.55, cy + 2, cx - r * 0.15, cy + 2, r * 0.08, kAmber);
    p.Line(cx + r * 0.15, cy + 2, cx + r * 0.55, cy + 2, r * 0.08, kAmber);
    p.Disc(cx, cy + 2, r * 0.07, kAmber);
}

void Rivets(Page& p, double x0, double y0, double x1, double y1, double step) {
    const double len = std::hypot(x1 - x0, y1 - y0);
    for (double t = step / 2; t < len; t += step)
        p.Disc(x0 + (x1 - x0) * t / len, y0 + (y1 - y0) * t / len, 1.3, kMetal4);
}

// The instrument panel under the coaming: rows of dials, the horizon in the middle.
void Panel(Page& p, const Cockpit& c, double top, bool wide) {
    p.Poly({{0, top + 20}, {120, top}, {520, top}, {640, top + 20}, {640, 480}, {0, 480}}, kPanel1);
    p.Poly({{0, top + 20}, {120, top}, {520, top}, {640, top + 20}, {640, top + 34}, {520, top + 14}, {120, top + 14},
            {0, top + 34}},
           kMetal0);  // the coaming's padded edge
    p.Line(120, top, 520, top, 2, kMetal3);
    const int n = std::max(c.dials, 2);
    const double x0 = wide ? 90 : 170, x1 = wide ? 550 : 470;
    const int row1 = (n + 1) / 2, row2 = n - row1;
    const double r = wide ? 24 : 27;
    const double y1 = top + 62, y2 = top + 124;
    int k = 0;
    for (int i = 0; i < row1; ++i, ++k) {
        const double x = row1 == 1 ? 320 : x0 + (x1 - x0) * i / (row1 - 1);
        if (!wide && i == row1 / 2 && std::abs(x - 320) < 40) Horizon(p, x, y1, r * 1.15);
        else Dial(p, x, y1, r, 0.12 + 0.09 * (k % 7));
    }
    for (int i = 0; i < row2; ++i, ++k) {
        const double x = row2 == 1 ? 320 : x0 + 30 + (x1 - x0 - 60) * i / (row2 - 1);
        Dial(p, x, y2, r * 0.85, 0.2 + 0.11 * (k % 6));
    }
    // Switches and a placard.
    for (int i = 0; i < 4; ++i) p.Disc(40 + i * 18, top + 160, 4, kBezel1);
    p.Rect(560, top + 150, 620, top + 166, kRed);
    Rivets(p, 6, top + 40, 6, 478, 14);
    Rivets(p, 634, top + 40, 634, 478, 14);
}

// The reflector sight: body on the coaming, the tilted glass and the lit ring and dot at the
// line of sight (the middle of the page).
void ReflectorSight(Page& p, double coaming, bool gyro) {
    p.Rect(296, coaming - 26, 344, coaming + 4, kMetal0);
    p.Rect(300, coaming - 22, 340, coaming - 4, kMetal1);
    p.Line(298, coaming - 26, 312, coaming - 80, 2, kGlass);
    p.Line(342, coaming - 26, 328, coaming - 80, 2, kGlass);
    p.Line(312, coaming - 80, 328, coaming - 80, 2, kGlass);
    const double cx = 320, cy = 239;
    if (gyro) {
        for (int i = 0; i < 6; ++i) {
            const double a = i * M_PI / 3 + M_PI / 6;
            const double x = cx + std::cos(a) * 46, y = cy + std::sin(a) * 46;
            p.Poly({{x, y - 4}, {x + 4, y}, {x, y + 4}, {x - 4, y}}, kAmber);
        }
        p.Line(cx - 10, cy, cx + 10, cy, 1.5, kAmber);
        p.Line(cx, cy - 10, cx, cy + 10, 1.5, kAmber);
    } else {
        p.Ring(cx, cy, 43, 45, kAmber);
        p.Disc(cx, cy, 2.2, kAmber);
        p.Line(cx - 64, cy, cx - 50, cy, 1.5, kAmber);
        p.Line(cx + 50, cy, cx + 64, cy, 1.5, kAmber);
        p.Line(cx, cy + 50, cx, cy + 64, 1.5, kAmber);
    }
}

// The canopy's frame seen ahead: windscreen posts and, for a braced hood, the top bow.
void Windscreen(Page& p, const Cockpit& c, double coaming) {
    const double wpost = c.canopy == "bubble" ? 12 : 18;
    p.Poly({{150, coaming}, {150 + wpost, coaming}, {210 + wpost * 0.6, 70}, {210, 70}}, kMetal1);
    p.Poly({{490, coaming}, {490 - wpost, coaming}, {430 - wpost * 0.6, 70}, {430, 70}}, kMetal1);
    p.Line(152, coaming, 212, 70, 2, kMetal3);
    p.Line(488, coaming, 428, 70, 2, kMetal3);
    p.Rect(205, 62, 435, 76, kMetal1);
    p.Line(205, 62, 435, 62, 2, kMetal3);
    if (c.canopy == "framed") {
        // Side frames of the hood run back to the edges of the picture.
        p.Poly({{0, 6}, {212, 62}, {212, 76}, {0, 26}}, kMetal0);
        p.Poly({{640, 6}, {428, 62}, {428, 76}, {640, 26}}, kMetal0);
        p.Poly({{0, coaming - 50}, {150, coaming}, {150, coaming + 8}, {0, coaming - 34}}, kMetal1);
        p.Poly({{640, coaming - 50}, {490, coaming}, {490, coaming + 8}, {640, coaming - 34}}, kMetal1);
        Rivets(p, 0, 16, 210, 69, 16);
        Rivets(p, 640, 16, 430, 69, 16);
    }
    Rivets(p, 207, 69, 433, 69, 14);
}

// A cockpit sill along the bottom of a side view, with the frame post behind.
void SideView(Page& p, const Cockpit& c, bool left) {
    auto X = [left](double x) { return left ? x : 640 - x; };
    p.Poly({{X(0), 330}, {X(640), 380}, {X(640), 480}, {X(0), 480}}, kMetal1);
    p.Poly({{X(0), 330}, {X(640), 380}, {X(640), 392}, {X(0), 344}}, kMetal3);
    Rivets(p, X(0), 337, X(640), 386, 18);
    if (left) {
        // The throttle quadrant on the left wall.
        p.Rect(X(120) - 50, 400, X(120) + 50, 470, kPanel1);
        p.Line(X(120) - 20, 450, X(120) - 40, 395, 6, kBlack);
        p.Disc(X(120) - 40, 392, 9, kRed);
        p.Line(X(120) + 20, 450, X(120) + 30, 405, 5, kBlack);
        p.Disc(X(120) + 30, 402, 7, kBlack);
    } else {
        for (int i = 0; i < 3; ++i) Dial(p, X(160 + i * 70), 430, 18, 0.3 + 0.2 * i, 6);
    }
    if (c.canopy != "open") {
        p.Poly({{X(560), 0}, {X(600), 0}, {X(610), 385}, {X(570), 378}}, kMetal1);
        if (c.canopy == "framed") p.Rect(0, 40, 640, 52, kMetal1), Rivets(p, 0, 46, 640, 46, 20);
    }
}

void BackView(Page& p, const Cockpit& c) {
    // Armour plate and headrest behind the seat.
    p.Poly({{170, 480}, {170, 250}, {220, 200}, {420, 200}, {470, 250}, {470, 480}}, kMetal0);
    p.Poly({{185, 480}, {185, 258}, {228, 214}, {412, 214}, {455, 258}, {455, 480}}, kMetal2);
    p.Poly({{250, 300}, {260, 240}, {380, 240}, {390, 300}}, kWood);
    Rivets(p, 190, 262, 190, 476, 16);
    Rivets(p, 450, 262, 450, 476, 16);
    if (c.canopy != "open") {
        p.Line(0, 380, 170, 300, 12, kMetal1);
        p.Line(640, 380, 470, 300, 12, kMetal1);
        if (c.canopy == "framed") p.Poly({{0, 0}, {640, 0}, {640, 30}, {320, 60}, {0, 30}}, kMetal1);
    }
}

void UpView(Page& p, const Cockpit& c) {
    if (c.canopy == "open") return;
    p.Rect(0, 440, 640, 480, kMetal1);
    p.Line(0, 440, 640, 440, 3, kMetal3);
    if (c.canopy == "framed") {
        p.Rect(310, 0, 330, 440, kMetal1);
        Rivets(p, 320, 8, 320, 436, 18);
    }
}

void BomberForward(Page& p, const Cockpit& c) {
    // Many-paned windscreen: posts, a cross bar, a sill, and the pilot's wheel.
    for (double x : {40.0, 180.0, 460.0, 600.0}) p.Rect(x - 9, 0, x + 9, 280, kMetal1), Rivets(p, x, 8, x, 276, 16);
    p.Rect(312, 0, 328, 280, kMetal1);
    p.Rect(0, 110, 640, 122, kMetal1);
    p.Rect(0, 0, 640, 18, kMetal0);
    Panel(p, c, 270, true);
    // Control wheel on its column.
    p.Rect(110, 452, 134, 480, kMetal0);
    p.Line(62, 452, 182, 452, 12, kBlack);
    p.Line(62, 452, 52, 418, 12, kBlack);
    p.Line(182, 452, 192, 418, 12, kBlack);
    p.Disc(122, 452, 13, kWood);
}

void Bombsight(Page& p) {
    // The bombsight's optics: black all round a round field with its crosshair and drift scale.
    const double cx = 320, cy = 239, r = 170;
    for (int y = 0; y < p.h; ++y)
        for (int x = 0; x < p.w; ++x)
            if (std::hypot((x + 0.5) / p.s - cx, (y + 0.5) / p.s - cy) > r) p.Put(x, y, kBlack);
    p.Ring(cx, cy, r - 4, r, kMetal0);
    p.Line(cx - r, cy, cx + r, cy, 1.2, kBlack);
    p.Line(cx, cy - r, cx, cy + r, 1.2, kBlack);
    for (int i = -4; i <= 4; ++i)
        if (i != 0) p.Line(cx - 8, cy + i * 34, cx + 8, cy + i * 34, 1.2, kBlack);
}

void GreatWarForward(Page& p, const Cockpit& c) {
    // Upper wing's trailing edge with its ribs, cabane struts, wooden coaming, twin guns.
    p.Rect(0, 0, 640, 46, kMetal2);
    for (int x = 20; x < 640; x += 40) p.Rect(x, 0, x + 3, 46, kMetal3);
    p.Rect(0, 44, 640, 50, kMetal0);
    p.Line(230, 48, 280, 330, 10, kWood);
    p.Line(410, 48, 360, 330, 10, kWood);
    p.Line(232, 60, 60, 46, 2, kBlack);  // bracing wires to the wing
    p.Line(408, 60, 580, 46, 2, kBlack);
    p.Poly({{0, 400}, {180, 360}, {320, 350}, {460, 360}, {640, 400}, {640, 480}, {0, 480}}, kWood);
    p.Poly({{0, 400}, {180, 360}, {320, 350}, {460, 360}, {640, 400}, {640, 412}, {460, 372}, {320, 362}, {180, 372},
            {0, 412}},
           kMetal0);  // leather padding
    for (double gx : {270.0, 370.0}) {
        p.Rect(gx - 16, 300, gx + 16, 480, kBlack);
        p.Rect(gx - 12, 300, gx + 12, 360, kMetal0);
        for (int y = 306; y < 356; y += 10) p.Disc(gx, y, 3, kBlack);
    }
    // Ring-and-bead sight on a post between the guns.
    p.Rect(318, 250, 322, 340, kBlack);
    p.Ring(320, 239, 26, 28.5, kBlack);
    p.Line(294, 239, 346, 239, 1.2, kBlack);
    p.Line(320, 213, 320, 265, 1.2, kBlack);
    p.Disc(320, 200, 3, kBlack);  // the bead further out
    const int n = std::max(c.dials, 1);
    for (int i = 0; i < n; ++i) Dial(p, 80 + i * 90 + (i >= n / 2 ? 300 : 0), 440, 22, 0.3 + 0.15 * i, 8);
}

void TankForward(Page& p) {
    // Armour all round the driver's vision slit, the gunner's chevron in it.
    p.Rect(0, 0, 640, 480, kMetal1);
    p.Rect(0, 0, 640, 480, kMetal1);
    p.Poly({{100, 140}, {540, 140}, {520, 290}, {120, 290}}, kMetal0);
    p.Poly({{120, 160}, {520, 160}, {505, 275}, {135, 275}}, 0);
    Rivets(p, 40, 60, 600, 60, 40);
    Rivets(p, 40, 420, 600, 420, 40);
    p.Line(300, 255, 320, 239, 1.5, kAmber);
    p.Line(340, 255, 320, 239, 1.5, kAmber);
    for (int i = 1; i <= 3; ++i) p.Line(316, 239 + i * 10, 324, 239 + i * 10, 1.5, kAmber);
}

void CarForward(Page& p, const Cockpit& c) {
    p.Rect(0, 60, 640, 76, kMetal1);
    p.Rect(20, 60, 40, 400, kMetal1);
    p.Rect(600, 60, 620, 400, kMetal1);
    p.Poly({{0, 400}, {100, 330}, {540, 330}, {640, 400}, {640, 480}, {0, 480}}, kMetal2);
    p.Poly({{0, 400}, {100, 330}, {540, 330}, {640, 400}, {640, 410}, {540, 342}, {100, 342}, {0, 410}}, kMetal4);
    for (int i = 0; i < std::max(c.dials, 1); ++i) Dial(p, 260 + i * 60, 420, 20, 0.4, 6);
    p.Ring(180, 470, 90, 102, kBlack);
    p.Line(180, 470, 110, 420, 8, kBlack);
    p.Line(180, 470, 250, 420, 8, kBlack);
}

void GunnerForward(Page& p, bool shield) {
    // The ring sight of a flexible gun or an anti-aircraft gun.
    const double cx = 320, cy = 239;
    p.Ring(cx, cy, 80, 83, kBlack);
    p.Ring(cx, cy, 40, 42.5, kBlack);
    for (int i = 0; i < 4; ++i) {
        const double a = i * M_PI / 2;
        p.Line(cx + std::cos(a) * 42, cy + std::sin(a) * 42, cx + std::cos(a) * 83, cy + std::sin(a) * 83, 2, kBlack);
    }
    p.Disc(cx, cy, 2.5, kBlack);
    p.Line(320, 330, 300, 480, 14, kMetal0);
    p.Line(400, 300, 430, 480, 16, kBlack);
    p.Line(240, 300, 210, 480, 16, kBlack);
    if (shield) p.Poly({{0, 360}, {640, 360}, {640, 480}, {0, 480}}, kMetal1), Rivets(p, 10, 372, 630, 372, 30);
    else p.Ring(320, 700, 330, 350, kMetal1);
}

std::vector<uint8_t> Paint(const Cockpit& c, int view, int w, int h) {
    Page p(w, h);
    const std::string& f = c.family;
    if (f == "person") return p.px;
    if (f == "tank") {
        if (view == 0) TankForward(p);
        else p.Rect(0, 0, 640, 480, kMetal1), p.Poly({{120, 170}, {520, 170}, {520, 260}, {120, 260}}, 0);
        return p.px;
    }
    if (f == "car") {
        if (view == 0) CarForward(p, c);
        else if (view == 1 || view == 3) p.Rect(0, 400, 640, 480, kMetal2);
        return p.px;
    }
    if (f == "gunner" || f == "ack") {
        if (view == 0) GunnerForward(p, f == "ack");
        return p.px;
    }
    switch (view) {
    case 0:
        if (f == "bomber") BomberForward(p, c);
        else if (f == "greatwar") GreatWarForward(p, c);
        else {
            Windscreen(p, c, 318);
            Panel(p, c, 318, f == "heavy");
            ReflectorSight(p, 318, f == "jet");
        }
        break;
    case 1: case 3: SideView(p, c, view == 3); break;
    case 2: BackView(p, c); break;
    case 5: UpView(p, c); break;
    case 6: case 7: SideView(p, c, view == 7), p.Line(view == 7 ? 600 : 40, 0, 320, 480, 22, kMetal1); break;
    case 8: Bombsight(p); break;
    case 21: Windscreen(p, c, 318), SideView(p, c, true); break;
    default: break;
    }
    return p.px;
}

std::vector<int> ViewsOf(const Cockpit& c) {
    if (c.family == "person" || c.family == "gunner" || c.family == "ack") return {0};
    if (c.family == "tank" || c.family == "car") return {0, 1, 2, 3};
    std::vector<int> v = {0, 1, 2, 3, 5, 6, 7, 21};
    if (c.family == "bomber" || c.family == "heavy") v.push_back(8);
    return v;
}

std::string Palette(const Cockpit& c) {
    auto clamp = [](double v) { return char(uint8_t(std::clamp(int(std::lround(v)), 0, 255))); };
    std::string s;
    auto rgb = [&](double r, double g, double b) { s += clamp(r), s += clamp(g), s += clamp(b); };
    rgb(8, 8, 8);
    rgb(236, 232, 214);
    for (double k : {0.45, 0.65, 0.85, 1.05, 1.35}) rgb(c.metal[0] * k, c.metal[1] * k, c.metal[2] * k);
    rgb(c.panel[0] * 0.7, c.panel[1] * 0.7, c.panel[2] * 0.7);
    rgb(c.panel[0], c.panel[1], c.panel[2]);
    rgb(84, 80, 72);
    rgb(168, 162, 146);
    rgb(96, 132, 168);  // instrument glass, the horizon's sky
    rgb(176, 34, 24);
    rgb(240, 168, 48);  // the sight's lit reticle
    rgb(64, 150, 64);
    rgb(112, 72, 36);   // wood and leather, the horizon's earth
    return s;
}

std::string Le32(int32_t v) {
    std::string s(4, '\0');
    for (int i = 0; i < 4; ++i) s[size_t(i)] = char((uint32_t(v) >> (8 * i)) & 0xFF);
    return s;
}

std::vector<Cockpit> ReadCockpits(const char* path) {
    std::ifstream in(path);
    std::vector<Cockpit> out;
    std::string line;
    int n = 0;
    while (std::getline(in, line)) {
        ++n;
        if (line.empty() || line[0] == '#') continue;
        std::istringstream ls(line);
        Cockpit c;
        if (!(ls >> c.stem >> c.family >> c.metal[0] >> c.metal[1] >> c.metal[2] >> c.panel[0] >> c.panel[1] >>
              c.panel[2] >> c.canopy >> c.dials)) {
            std::fprintf(stderr, "%s:%d: bad cockpit line\n", path, n);
            std::exit(1);
        }
        out.push_back(c);
    }
    return out;
}


// ---- Dashes ----

struct DashGauge {
    int n, type, x, y, w, h;
    int word[6];
};
struct DashFamily {
    int index;
    std::string stem;
    std::vector<DashGauge> gauges;
};

std::vector<DashFamily> ReadDashes(const char* path) {
    std::ifstream in(path);
    std::vector<DashFamily> out;
    std::string line;
    int n = 0;
    while (std::getline(in, line)) {
        ++n;
        if (line.empty() || line[0] == '#') continue;
        std::istringstream ls(line);
        std::string what;
        ls >> what;
        bool ok = true;
        if (what == "family") {
            DashFamily f;
            ok = bool(ls >> f.index >> f.stem) && f.index >= 0 && f.index < 6;
            if (ok) out.push_back(f);
        } else if (what == "gauge" && !out.empty()) {
            DashGauge g{};
            ok = bool(ls >> g.n >> g.type >> g.x >> g.y >> g.w >> g.h);
            for (int& w : g.word) ok = ok && bool(ls >> w);
            ok = ok && g.n >= 0 && g.n < 22 && g.w > 0 && g.h > 0;
            if (ok) out.back().gauges.push_back(g);
        } else {
            ok = false;
        }
        if (!ok) {
            std::fprintf(stderr, "%s:%d: bad dash line\n", path, n);
            std::exit(1);
        }
    }
    return out;
}

// A small picture in pixels (gauge frames, the compass tape).
struct Sheet {
    int w, h;
    std::vector<uint8_t> px;
    Sheet(int w_, int h_, uint8_t fill) : w(w_), h(h_), px(size_t(w_) * size_t(h_), fill) {}
    void Put(int x, int y, uint8_t c) {
        if (x >= 0 && y >= 0 && x < w && y < h) px[size_t(y) * size_t(w) + size_t(x)] = c;
    }
    void Rect(int x0, int y0, int x1, int y1, uint8_t c) {
        for (int y = y0; y < y1; ++y)
            for (int x = x0; x < x1; ++x) Put(x, y, c);
    }
    void Disc(double cx, double cy, double r, uint8_t c) {
        for (int y = int(cy - r) - 1; y <= int(cy + r) + 1; ++y)
            for (int x = int(cx - r) - 1; x <= int(cx + r) + 1; ++x)
                if (std::hypot(x + 0.5 - cx, y + 0.5 - cy) <= r) Put(x, y, c);
    }
    void Line(double x0, double y0, double x1, double y1, uint8_t c) {
        const int n = int(std::max(std::abs(x1 - x0), std::abs(y1 - y0))) + 1;
        for (int i = 0; i <= n; ++i) Put(int(std::lround(x0 + (x1 - x0) * i / n)), int(std::lround(y0 + (y1 - y0) * i / n)), c);
    }
    // Copies a frame-sized sheet into frame k of a sheet of frames `perRow` wide.
    void Blit(const Sheet& f, int k, int perRow) {
        const int ox = (k % perRow) * f.w, oy = (k / perRow) * f.h;
        for (int y = 0; y < f.h; ++y)
            for (int x = 0; x < f.w; ++x) Put(ox + x, oy + y, f.px[size_t(y * f.w + x)]);
    }
};

// Stroke letters of the compass card (unit box 0..1).
void CardLetter(Sheet& s, char c, double x, double y, double size, uint8_t col) {
    auto L = [&](double ax, double ay, double bx, double by) {
        s.Line(x + ax * size, y + ay * size, x + bx * size, y + by * size, col);
    };
    switch (c) {
    case 'N': L(0, 1, 0, 0), L(0, 0, 0.7, 1), L(0.7, 1, 0.7, 0); break;
    case 'E': L(0, 0, 0, 1), L(0, 0, 0.7, 0), L(0, 0.5, 0.5, 0.5), L(0, 1, 0.7, 1); break;
    case 'S': L(0.7, 0, 0, 0), L(0, 0, 0, 0.5), L(0, 0.5, 0.7, 0.5), L(0.7, 0.5, 0.7, 1), L(0.7, 1, 0, 1); break;
    case 'W': L(0, 0, 0.15, 1), L(0.15, 1, 0.35, 0.4), L(0.35, 0.4, 0.55, 1), L(0.55, 1, 0.7, 0); break;
    default: break;
    }
}

// The compass card as a tape of 720 columns (two a degree), read through a window `ww` wide:
// column c is the card under the window's middle for the heading 90 - (c - ww / 2) / 2
// degrees (the gauge shows 900 - heading).
Sheet CompassTape(int ww, int h) {
    Sheet t(720, h, kBlack);
    for (int c = 0; c < 720; ++c) {
        double hd = std::fmod(90.0 - (c - ww / 2) / 2.0 + 3600.0, 360.0);
        const int deg = int(std::lround(hd)) % 360;
        if (std::abs(hd - std::round(hd)) > 0.26) continue;
        if (deg % 10 == 0) {
            const int len = deg % 30 == 0 ? h / 3 : h / 5;
            for (int y = h - len; y < h; ++y) t.Put(c, y, kWhite);
        }
        if (deg % 90 == 0 && (std::abs(hd - std::round(hd)) < 0.01)) {
            const char letters[4] = {'N', 'E', 'S', 'W'};
            const double size = h * 0.45;
            CardLetter(t, letters[deg / 90], c - size * 0.35, 2, size, kWhite);
        }
    }
    // The lubber line is painted on the dash above the tape.
    return t;
}

// The strokes of a counter digit in a unit box (x to the right, y down), as polylines.
const std::vector<std::vector<std::pair<double, double>>>& DigitStrokes(int d) {
    static const std::vector<std::vector<std::pair<double, double>>> kDigits[10] = {
        {{{0.2, 0}, {0.8, 0}, {1, 0.2}, {1, 0.8}, {0.8, 1}, {0.2, 1}, {0, 0.8}, {0, 0.2}, {0.2, 0}}},
        {{{0.2, 0.25}, {0.55, 0}, {0.55, 1}}, {{0.2, 1}, {0.9, 1}}},
        {{{0, 0.2}, {0.2, 0}, {0.8, 0}, {1, 0.2}, {1, 0.4}, {0, 1}, {1, 1}}},
        {{{0, 0}, {1, 0}, {0.45, 0.42}, {0.8, 0.42}, {1, 0.62}, {1, 0.85}, {0.8, 1}, {0.2, 1}, {0, 0.85}}},
        {{{0.75, 1}, {0.75, 0}, {0, 0.7}, {1, 0.7}}},
        {{{1, 0}, {0, 0}, {0, 0.45}, {0.75, 0.45}, {1, 0.65}, {1, 0.85}, {0.8, 1}, {0, 1}}},
        {{{0.9, 0}, {0.35, 0}, {0, 0.4}, {0, 0.85}, {0.2, 1}, {0.8, 1}, {1, 0.85}, {1, 0.62}, {0.8, 0.45}, {0, 0.45}}},
        {{{0, 0}, {1, 0}, {0.35, 1}}},
        {{{0.2, 0}, {0.8, 0}, {1, 0.2}, {0.8, 0.45}, {0.2, 0.45}, {0, 0.2}, {0.2, 0}},
         {{0.2, 0.45}, {0.8, 0.45}, {1, 0.68}, {1, 0.85}, {0.8, 1}, {0.2, 1}, {0, 0.85}, {0, 0.68}, {0.2, 0.45}}},
        {{{1, 0.55}, {0.2, 0.55}, {0, 0.38}, {0, 0.15}, {0.2, 0}, {0.8, 0}, {1, 0.15}, {1, 0.6}, {0.65, 1}, {0.1, 1}}},
    };
    return kDigits[std::clamp(d, 0, 9)];
}

// A white counter digit on a black cell w x h at (ox, oy) of the sheet; a drum's cell is
// shaded toward its top and bottom edges.
void CounterDigit(Sheet& s, int d, int ox, int oy, int w, int h, bool drum) {
    s.Rect(ox, oy, ox + w, oy + h, kBlack);
    if (drum) s.Rect(ox, oy, ox + w, oy + 1, kPanel0), s.Rect(ox, oy + h - 1, ox + w, oy + h, kPanel0);
    const double x0 = ox + 1.5, y0 = oy + 1.5, bw = w - 4.0, bh = h - 4.0;
    for (const auto& line : DigitStrokes(d))
        for (size_t i = 0; i + 1 < line.size(); ++i)
            s.Line(x0 + line[i].first * bw, y0 + line[i].second * bh, x0 + line[i + 1].first * bw,
                   y0 + line[i + 1].second * bh, kWhite);
}

// The counter's drum strip: as wide as a drum, 11 drum heights tall, row h x k showing the
// digit (10 - k) mod 10, so that a drum turns through the digits between two values.
Sheet DrumStrip(int w, int h, int cells = 11) {
    Sheet t(w, h * cells, kBlack);
    for (int k = 0; k < cells; ++k) CounterDigit(t, (10 - k + 10) % 10, 0, k * h, w, h, true);
    return t;
}

// The artificial horizon's picture, w x h: a bezel round an oval window of colour 0 (where
// the horizon shows) and the miniature aircraft across its middle.
Sheet HorizonPicture(int w, int h) {
    Sheet t(w, h, kBezel0);
    const double cx = (w - 1) / 2.0, cy = (h - 1) / 2.0, rx = w / 2.0 - 2, ry = h / 2.0 - 2;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            const double u = (x - cx) / rx, v = (y - cy) / ry;
            if (u * u + v * v <= 1.0) t.Put(x, y, 0);
            else if (u * u + v * v <= 1.25) t.Put(x, y, kBezel1);
        }
    const int my = int(std::lround(cy));
    t.Rect(int(cx - rx * 0.7), my, int(cx - rx * 0.2), my + 1, kAmber);
    t.Rect(int(cx + rx * 0.2) + 1, my, int(cx + rx * 0.7) + 1, my + 1, kAmber);
    t.Rect(int(cx) - 1, my - 1, int(cx) + 2, my + 2, kAmber);
    return t;
}

// The frames of a picture gauge, by gauge number, each w x h.
Sheet GaugeFrames(int n, int frames, int perRow, int w, int h) {
    const int rows = (frames + perRow - 1) / perRow;
    Sheet all(w * perRow, h * rows, kPanel1);
    for (int k = 0; k < frames; ++k) {
        Sheet f(w, h, kPanel1);
        f.Rect(0, 0, w, h, kPanel0);
        f.Rect(1, 1, w - 1, h - 1, kPanel1);
        if (n == 9) {
            // The throttle: a slot and the lever's knob, idle at the bottom.
            f.Rect(w / 2 - 2, 4, w / 2 + 2, h - 4, kBlack);
            const double y = (h - 10) - (h - 20) * double(k) / (frames - 1);
            f.Rect(3, int(y) - 3, w - 3, int(y) + 3, kMetal3);
            f.Disc(w / 2.0, y, std::max(3.0, w * 0.22), k == frames - 1 ? kRed : kBlack);
        } else if (n == 10) {
            // Landing gear: three lamps, red up, amber moving, green down.
            const uint8_t lamp = k == 0 ? kRed : (k == 3 ? kGreen : kAmber);
            for (int i = 0; i < 3; ++i) f.Disc(w * (0.22 + 0.28 * i), h * 0.3, std::max(2.0, h * 0.14), lamp);
            f.Rect(w / 2 - 2, int(h * 0.5), w / 2 + 2, h - 3, kBlack);
            f.Disc(w / 2.0, k == 0 ? h * 0.55 : h - 6.0, std::max(3.0, h * 0.12), kWhite);
        } else if (n == 11) {
            // Flaps: a scale and its pointer, up at the top.
            for (int i = 0; i < 5; ++i) f.Rect(w / 2, 4 + i * (h - 8) / 4, w - 4, 5 + i * (h - 8) / 4, kWhite);
            const double y = 4 + (h - 8) * double(k) / (frames - 1);
            for (int i = 0; i < w / 2 - 4; ++i) f.Line(4 + i, y - (w / 2 - 4 - i) * 0.3, 4 + i, y + (w / 2 - 4 - i) * 0.3, kAmber);
        } else if (n == 8) {
            // The warning lamp: dark, then lit red for the stall, amber for the engine
            // over-revving, white for the engine hot.
            const uint8_t lit[4] = {kPanel0, kRed, kAmber, kWhite};
            f.Disc(w / 2.0, h / 2.0, w / 2.0 - 1, kBezel1);
            f.Disc(w / 2.0, h / 2.0, w / 2.0 - 3, lit[std::clamp(k, 0, 3)]);
        } else if (n == 16 || n == 20) {
            // A lamp: dark glass off, lit on.
            f.Disc(w / 2.0, h / 2.0, w / 2.0 - 1, kBezel1);
            f.Disc(w / 2.0, h / 2.0, w / 2.0 - 3, k ? (n == 16 ? kAmber : kGreen) : kPanel0);
        } else if (n == 19) {
            // The extra gauge's digit cells: frame k shows the digit k.
            CounterDigit(f, k, 0, 0, w, h, false);
        } else if (n == 18) {
            // The vehicle's gear lever in its gate: slot k / 4 across, depth k % 4 forward.
            const int slot = k / 4, depth = k % 4;
            f.Rect(6, h / 2 - 1, w - 6, h / 2 + 2, kBlack);
            for (int s = 0; s < 5; ++s) f.Rect(6 + s * (w - 12) / 4 - 1, 4, 6 + s * (w - 12) / 4 + 2, h - 4, kBlack);
            const double x = 6 + slot * (w - 12) / 4.0, y = h / 2.0 + (slot % 2 ? -1 : 1) * depth * (h / 2.0 - 6) / 3;
            f.Disc(x, y, std::max(3.0, w * 0.06), kRed);
        }
        all.Blit(f, k, perRow);
    }
    return all;
}

// A dial's face: bezel, black face and white ticks over the needle's sweep.
void DashDial(Page& p, double x, double y, double w, double h, double base, double sweep, int ticks, bool hub) {
    const double cx = x + w / 2, cy = y + h / 2, r = std::min(w, h) / 2;
    p.Disc(cx + 2, cy + 2, r, kPanel0);
    p.Disc(cx, cy, r, kBezel0);
    p.Ring(cx, cy, r * 0.9, r, kBezel1);
    p.Disc(cx, cy, r * 0.9, kBlack);
    for (int i = 0; i <= ticks; ++i) {
        const double a = (base + sweep * i / ticks) / 10.0 * M_PI / 180.0;
        const double r0 = r * (i % 2 == 0 ? 0.62 : 0.72);
        p.Line(cx + std::cos(a) * r0, cy + std::sin(a) * r0, cx + std::cos(a) * r * 0.86, cy + std::sin(a) * r * 0.86,
               std::max(0.8, r * 0.05), kWhite);
    }
    if (hub) p.Disc(cx, cy, std::max(1.5, r * 0.08), kBezel1);
}

// The face of gauge g at (x, y), w x h (design coordinates): dials with their scales, the
// tape's window and lubber line, the recesses of the picture gauges.
void PaintGaugeFace(Page& p, const DashGauge& g, double x, double y, double w, double h) {
    switch (g.type) {
    case 0: {
        // Airspeed and altitude run all round; climb and G from 9 o'clock both ways.
        const bool twoWay = g.n == 3 || g.n == 14;
        DashDial(p, x, y, w, h, twoWay ? g.word[0] - (g.n == 14 ? 200 : 1600) : g.word[0],
                 twoWay ? (g.n == 14 ? 2000 : 3200) : 3500, twoWay ? 16 : 35, true);
        break;
    }
    case 1: {
        DashDial(p, x, y, w, h, g.word[0], 3600, 20, true);
        // The altimeter's numerals 0 to 9 inside the long ticks, 0 at the top.
        const double cx = x + w / 2, cy = y + h / 2, r = std::min(w, h) / 2;
        const double ch = std::max(5.0, r * 0.2), cw = ch * 0.6;
        for (int d = 0; d < 10; ++d) {
            const double a = (g.word[0] + 360.0 * d) / 10.0 * M_PI / 180.0;
            const double nx = cx + std::cos(a) * r * 0.42 - cw / 2, ny = cy + std::sin(a) * r * 0.42 - ch / 2;
            for (const auto& line : DigitStrokes(d))
                for (size_t i = 0; i + 1 < line.size(); ++i)
                    p.Line(nx + line[i].first * cw, ny + line[i].second * ch, nx + line[i + 1].first * cw,
                           ny + line[i + 1].second * ch, std::max(0.7, r * 0.03), kWhite);
        }
        break;
    }
    case 8: {
        const double sweep = g.n == 4 ? 700 : (g.n == 7 ? 950 : (g.n == 5 ? 1800 : (g.n == 13 ? 1400 : 1800)));
        DashDial(p, x, y, w, h, g.n == 13 ? g.word[0] - 700 : g.word[0], sweep, 8, false);
        break;
    }
    case 2:
        p.Rect(x - 3, y - 6, x + w + 3, y + h + 3, kBezel0);
        p.Rect(x + w / 2.0 - 1, y - 5, x + w / 2.0 + 1, y, kAmber);  // the lubber line
        break;
    case 4:
        if (g.n == 19) {
            // The Mach counter's window in the airspeed dial: three digits, the point
            // after the first.
            p.Rect(x - 2, y - 2, x + w * 3 + 8, y + h + 2, kBezel0);
            p.Rect(x - 1, y - 1, x + w * 3 + 7, y + h + 1, kBlack);
            p.Disc(x + w + 1.6, y + h - 1.5, 0.9, kWhite);
        } else {
            p.Rect(x - 2, y - 2, x + w + 2, y + h + 2, kPanel0);
        }
        break;
    case 5:
        if (g.n == 6) {
            // The counter's three drums behind a bezel.
            p.Rect(x - 3, y - 3, x + w * 3 + 7, y + h + 3, kBezel0);
            p.Rect(x - 1, y - 1, x + w * 3 + 5, y + h + 1, kBlack);
        }
        break;
    case 7:
        if (g.n == 12) {
            // The stick position box: a bezel, a black face and its centre lines.
            p.Rect(x - 2, y - 2, x + w + 2, y + h + 2, kBezel0);
            p.Rect(x, y, x + w, y + h, kBlack);
            p.Line(x + w / 2.0, y + 2, x + w / 2.0, y + h - 2, 0.8, kBezel1);
            p.Line(x + 2, y + h / 2.0, x + w - 2, y + h / 2.0, 0.8, kBezel1);
        }
        break;
    default: break;
    }
}

std::vector<uint8_t> PaintDash(const DashFamily& f, int w, int h) {
    Page p(w, h);
    // The design's y is the flight screen's less the dash top (160).
    auto Y = [](double y) { return y - 160; };
    p.Rect(0, 0, 640, 250, kPanel1);
    // The cut-out of the 3D window and the coaming around it.
    p.Rect(118, 0, 522, Y(312), kMetal1);
    p.Rect(120, 0, 520, Y(310), 0);
    p.Line(0, 1, 640, 1, 2, kMetal3);
    Rivets(p, 6, 8, 6, 246, 14), Rivets(p, 634, 8, 634, 246, 14), Rivets(p, 126, Y(316), 514, Y(316), 14);
    for (const DashGauge& g : f.gauges) PaintGaugeFace(p, g, g.x, Y(g.y), g.w, g.h);
    return p.px;
}

// ---- Full-screen dashes ----

// The gauge n of a dash family (null when it has none).
const DashGauge* FamilyGauge(const DashFamily& f, int n) {
    for (const DashGauge& g : f.gauges)
        if (g.n == n) return &g;
    return nullptr;
}

// The full-screen dash of a panel kind (1 or 2) at a window size: a painted metal panel
// across the bottom of the screen with the family's instruments at their full-dash places
// (their faces, scales and bezels; the game draws the needles and pictures on them). Colour 0
// is clear: the cockpit art shows there. The picture's top lies on the screen's row
// screen height - its height; its design coordinates are the 640-wide ones.
std::vector<uint8_t> PaintFullDash(const DashFamily& f, int kind, int size) {
    const int W = FullDashWidth(size), H = FullDashHeight(size);
    const int screenH = W * 3 / 4;
    Page p(W, H);
    const double s = p.s, originY = screenH - H, bottom = H / s;
    auto DY = [&](double screenY) { return (screenY - originY) / s; };
    struct Face {
        const DashGauge* g;
        double x, y, w, h;
    };
    std::vector<Face> faces;
    double top = 1e9, left = 1e9, right = -1e9, low = -1e9;
    for (int n = 0; n < kDashGauges; ++n) {
        // The engine gauges and the counter do not show on the full dash; the engine
        // gauges' places hold two more warning lamps where the family has the lamp.
        if (n == 6) continue;
        const bool lampPlace = n == 7 || n == 17;
        const DashGauge* g = FamilyGauge(f, lampPlace ? 8 : n);
        const FullDashPlace pl = FullDashPlaceOf(size, kind, n);
        if (!g || pl.width < 0) continue;
        double bx = pl.x, by = pl.y, bw = pl.width, bh = pl.height;
        if (lampPlace || g->type == 0 || g->type == 8)
            bx = pl.x - pl.width, by = pl.y - pl.height, bw = 2 * pl.width, bh = 2 * pl.height;
        else if (g->type == 1) bx = pl.x - pl.width / 2, by = pl.y - pl.height / 2;
        Face face{g, bx / s, DY(by), bw / s, bh / s};
        top = std::min(top, face.y), low = std::max(low, face.y + face.h);
        left = std::min(left, face.x), right = std::max(right, face.x + face.w);
        faces.push_back(face);
    }
    // The panel's top edge covers the coaming of the forward cockpit art (design row 318).
    const double edge = std::min(DY(318 * s) - 8, top - 18);
    if (kind == 1) {
        // A tall panel, narrower at the top, under a padded coaming.
        p.Poly({{0, edge + 30}, {70, edge}, {570, edge}, {640, edge + 30}, {640, bottom}, {0, bottom}}, kPanel1);
        p.Poly({{0, edge + 30}, {70, edge}, {570, edge}, {640, edge + 30}, {640, edge + 42}, {570, edge + 12},
                {70, edge + 12}, {0, edge + 42}},
               kMetal0);
        p.Line(70, edge, 570, edge, 2, kMetal3);
        // The raised instrument board round the dials, its screws at the corners.
        const double l = left - 10, r = right + 10, t = std::max(top - 8, edge + 16), b = std::min(low + 8, bottom - 4);
        p.Rect(l + 3, t + 3, r + 3, b + 3, kPanel0);
        p.Rect(l, t, r, b, kMetal1);
        p.Rect(l + 2, t + 2, r - 2, b - 2, kPanel1);
        for (double x : {l + 5, r - 5})
            for (double y : {t + 5, b - 5}) p.Disc(x, y, 2, kMetal4);
        Rivets(p, 8, edge + 40, 8, bottom - 2, 14);
        Rivets(p, 632, edge + 40, 632, bottom - 2, 14);
    } else {
        // A low, wide panel: the glare shield's lip, then the flat board edge to edge.
        p.Rect(0, edge, 640, bottom, kPanel1);
        p.Rect(0, edge, 640, edge + 10, kMetal0);
        p.Line(0, edge, 640, edge, 2, kMetal3);
        p.Line(0, edge + 11, 640, edge + 11, 1.2, kPanel0);
        Rivets(p, 6, edge + 16, 634, edge + 16, 20);
        Rivets(p, 6, bottom - 5, 634, bottom - 5, 20);
        // Above the dials, a recessed switch board: a row of toggles over their placards.
        const double t = edge + 24, b = top - 10;
        if (b - t > 14) {
            p.Rect(left - 6, t, right + 6, b, kPanel0);
            p.Rect(left - 4, t + 2, right + 4, b - 2, kMetal0);
            for (double x : {left + 2, right - 2})
                for (double y : {t + 6, b - 6}) p.Disc(x, y, 1.8, kMetal4);
            const double mid = (t + b) / 2;
            for (double x = left + 16; x < right - 12; x += 26) {
                p.Rect(x - 7, mid + 5, x + 7, mid + 9, kBezel0);
                p.Disc(x, mid, 3.5, kBezel1);
                p.Line(x, mid, x + 2, mid - 8, 1.6, kWhite);
            }
        }
    }
    // Switches and a placard in the free corners.
    const double sy = bottom - 16;
    for (int i = 0; i < 3; ++i) {
        const double x = 14 + i * 14;
        if (x + 6 < left) p.Disc(x, sy, 4, kBezel1), p.Line(x, sy, x, sy - 7, 1.5, kWhite);
    }
    if (right < 600) p.Rect(608, sy - 6, 632, sy + 4, kRed);
    for (const Face& face : faces) PaintGaugeFace(p, *face.g, face.x, face.y, face.w, face.h);
    return p.px;
}

// The flight palette with the cockpit's colours at 16..31, as the picture's colour table.
std::vector<testsupport::DibColour> FullDashColours(const std::string& cockpitPalette) {
    const PaletteBuffer& flight = DefaultFlightPalette();
    std::vector<testsupport::DibColour> colours(256);
    for (int i = 0; i < 256; ++i) colours[size_t(i)] = {flight.rgb[i][0], flight.rgb[i][1], flight.rgb[i][2]};
    for (int i = 0; i < 16; ++i)
        for (int k = 0; k < 3; ++k) colours[size_t(16 + i)][size_t(k)] = uint8_t(cockpitPalette[size_t(i * 3 + k)]);
    return colours;
}

// Every full-screen dash picture: per cockpit stem whose types have a panel kind, and the
// two default panels, at the three window sizes, into the art folder.
int WriteFullDashes(const char* cockpitsTxt, const char* dashesTxt, const std::string& folder) {
    std::string error;
    if (LoadBuiltInPlaneCatalogue(&error) != 0) {
        std::fprintf(stderr, "cockpitgen: %s\n", error.c_str());
        return 1;
    }
    const std::vector<Cockpit> cockpits = ReadCockpits(cockpitsTxt);
    const std::vector<DashFamily> families = ReadDashes(dashesTxt);
    auto family = [&](int index) -> const DashFamily* {
        for (const DashFamily& f : families)
            if (f.index == index) return &f;
        return nullptr;
    };
    struct Picture {
        std::string stem;  // "p51d___", "defdsh1"
        int kind;
        const DashFamily* dash;
        std::string palette;
    };
    std::vector<Picture> pictures;
    for (int type = 2; type < kArtTypeCount; ++type) {
        const int kind = FullDashKind(type), dashFamily = DashFamilyOfType(type, 0);
        if (kind == 0 || (dashFamily != 0 && dashFamily != 2)) continue;
        const std::string stem = ArtFileName(type, 0).substr(0, 7);
        const Cockpit* c = nullptr;
        for (const Cockpit& k : cockpits)
            if (k.stem == stem) c = &k;
        const DashFamily* d = family(dashFamily);
        if (!c || !d) {
            std::fprintf(stderr, "cockpitgen: no cockpit or dash for the full dash of type %d\n", type);
            return 1;
        }
        bool known = false;
        for (const Picture& pic : pictures) {
            if (pic.stem != stem) continue;
            known = true;
            // The types sharing a picture share its panel.
            if (pic.kind != kind || pic.dash != d) {
                std::fprintf(stderr, "cockpitgen: type %d differs from the full dash %s\n", type, stem.c_str());
                return 1;
            }
        }
        if (!known) pictures.push_back({stem, kind, d, Palette(*c)});
    }
    // The default panels, in neutral greys, for a type without a picture of its own.
    Cockpit grey{"default", "fighter", "framed", {100, 100, 100}, {38, 38, 38}, 8};
    for (int kind = 1; kind <= 2; ++kind) pictures.push_back({"defdsh" + std::to_string(kind), kind, family(0), Palette(grey)});
    for (const Picture& pic : pictures)
        for (int size = 0; size < 3; ++size) {
            const std::string name = pic.stem + char('0' + size) + (pic.stem.rfind("defdsh", 0) == 0 ? ".dib" : ".dsh");
            const int w = FullDashWidth(size), h = FullDashHeight(size);
            if (!testsupport::WriteDibFile(folder + "/" + name, PaintFullDash(*pic.dash, pic.kind, size), w, h,
                                           FullDashColours(pic.palette))) {
                std::fprintf(stderr, "cockpitgen: cannot write %s\n", name.c_str());
                return 1;
            }
        }
    return 0;
}

std::string Le16(int v) {
    std::string s(2, '\0');
    s[0] = char(v & 0xFF), s[1] = char((v >> 8) & 0xFF);
    return s;
}

// One dash file: the header resource, the picture and the gauges' pictures.
std::string DashPayload(const DashFamily& f, int size) {
    static const int kDashW[3] = {640, 800, 1024}, kDashH[3] = {250, 313, 400};
    const double s = kDashW[size] / 640.0;
    const int dw = kDashW[size], dh = kDashH[size];
    auto S = [s](int v) { return int(std::lround(v * s)); };
    std::vector<DashGauge> g(22);
    for (auto& x : g) x = DashGauge{}, x.type = -1;
    uint32_t mask = 0;
    std::vector<std::pair<uint32_t, std::string>> pictures;
    for (const DashGauge& d : f.gauges) {
        DashGauge r = d;
        r.x = S(d.x), r.y = S(d.y), r.w = S(d.w), r.h = S(d.h);
        if (d.type == 0 || d.type == 1 || d.type == 7 || d.type == 8) r.word[1] = d.type == 8 ? S(d.word[1]) : d.word[1];
        if (d.type == 1) r.word[1] = S(d.word[1]);
        const uint32_t tag = uint32_t('G') | uint32_t('A') << 8 | uint32_t('0' + d.n / 10) << 16 | uint32_t('0' + d.n % 10) << 24;
        if (d.type == 2) {
            const Sheet t = CompassTape(r.w, r.h);
            r.word[2] = 720, r.word[3] = 360, r.word[4] = 1, r.word[5] = 720;
            pictures.push_back({tag, std::string(t.px.begin(), t.px.end())});
        } else if (d.type == 4) {
            const int frames = d.n == 9 ? 16 : (d.n == 10 ? 4 : (d.n == 11 ? 11 : (d.n == 18 ? 20 : (d.n == 19 ? 10 : (d.n == 8 ? 4 : 2)))));
            const Sheet t = GaugeFrames(d.n, frames, d.word[2], r.w, r.h);
            pictures.push_back({tag, std::string(t.px.begin(), t.px.end())});
        } else if (d.type == 5 && d.n == 6) {
            const Sheet t = DrumStrip(r.w, r.h);
            r.word[2] = t.h;
            pictures.push_back({tag, std::string(t.px.begin(), t.px.end())});
        } else if (d.type == 9) {
            // The horizon: no polygon records, and its picture (the bezel and the miniature
            // aircraft over the window of colour 0).
            const Sheet t = HorizonPicture(r.w, r.h);
            pictures.push_back({tag, Le32(0) + Le32(int32_t(t.px.size())) + std::string(t.px.begin(), t.px.end())});
        }
        if (d.type == 2 || d.type == 4 || d.type == 9 || (d.type == 5 && d.n == 6))
            r.word[0] = int16_t(tag & 0xFFFF), r.word[1] = int16_t(tag >> 16);
        g[size_t(d.n)] = r;
        mask |= 1u << d.n;
    }
    const uint32_t dashTag = uint32_t('P') | uint32_t('I') << 8 | uint32_t('C') << 16 | uint32_t('T') << 24;
    std::string out(1, char(2 + pictures.size()));
    out += "DASH" + Le32(int32_t(dashTag)) + Le32(int32_t(mask));
    for (const DashGauge& r : g) {
        out += Le16(r.x) + Le16(r.y) + Le16(r.w) + Le16(r.h) + Le32(r.type) + Le16(-1) + Le16(-1);
        if (r.type >= 0 && r.type <= 9)
            for (int w : r.word) out += Le16(w);
        if (r.type >= 0 && r.type <= 9) out += Le16(0);  // the part's last word
    }
    const std::vector<uint8_t> px = PaintDash(f, dw, dh);
    const std::string coded = testsupport::EncodeRunLengthImage(px, dw, dh);
    out += Le32(int32_t(dashTag)) + Le32(int32_t(coded.size())) + coded;
    for (auto& [tag, bytes] : pictures) {
        // A horizon's resource carries its record count and picture size itself.
        const bool horizon = (tag >> 16) == (uint32_t('0' + 21 / 10) | uint32_t('0' + 21 % 10) << 8);
        out += Le32(int32_t(tag)) + (horizon ? bytes : Le32(int32_t(bytes.size())) + bytes);
    }
    return out;
}

int WriteFile(const std::string& path, const std::string& bytes) {
    std::FILE* f = std::fopen(path.c_str(), "wb");
    if (!f || std::fwrite(bytes.data(), 1, bytes.size(), f) != bytes.size()) {
        std::fprintf(stderr, "cockpitgen: cannot write %s\n", path.c_str());
        if (f) std::fclose(f);
        return 1;
    }
    std::fclose(f);
    return 0;
}


// ---- A composed frame, for looking at and for the golden frames ----

std::string g_frameDir;
std::FILE* FrameOpener(const std::string& name) { return std::fopen((g_frameDir + "/" + name).c_str(), "rb"); }

// The small-window flight screen at 640 x 480 of a vehicle type flying level at speed: the
// plain sky and ground of the 3D window, the type's forward cockpit art over it and its
// family's dash with live gauges, composed by the flight screen's own code from the files
// this tool writes. blackout: the screen greyed half way (the palette faded 50 %).
int WriteFullDashes(const char* cockpitsTxt, const char* dashesTxt, const std::string& folder);

// full: the full-screen layout instead, the type's full-screen dash over its forward cockpit.
int ComposeFramePng(const char* cockpitsTxt, const char* dashesTxt, int type, bool blackout, bool horizon, bool full,
                    const char* out) {
    std::string error;
    if (LoadBuiltInPlaneCatalogue(&error) != 0) return 1;
    // The files beside the output: frames composed at the same time never share a folder.
    g_frameDir = std::string(out) + ".files";
    std::filesystem::create_directories(g_frameDir);
    const std::string art = ArtFileName(type, 2);
    const std::string stem = art.substr(0, 7);
    for (const Cockpit& c : ReadCockpits(cockpitsTxt)) {
        if (c.stem != stem) continue;
        std::string payload(1, char(1 + ViewsOf(c).size()));
        payload += "PPAL" + Palette(c);
        for (int v : ViewsOf(c)) {
            const std::string page = testsupport::EncodeRunLengthImage(Paint(c, v, 640, 480), 640, 480);
            payload += ArtViewTag(v) + Le32(1) + std::string(18, '\0') + Le32(int32_t(page.size())) + page;
        }
        testsupport::ArchiveOptions o;
        o.kindIndex = FILE_KIND_COCKPIT_ART;
        o.blocks.key = kCockpitArtReadKey;
        if (WriteFile(g_frameDir + "/" + art, testsupport::BuildArchive(payload, o))) return 1;
    }
    for (const DashFamily& f : ReadDashes(dashesTxt)) {
        testsupport::ArchiveOptions o;
        o.kindIndex = FILE_KIND_COCKPIT_DASH;
        o.blocks.key = kCockpitDashReadKey;
        o.headerSeed = kCockpitDashFileSeed;
        if (WriteFile(g_frameDir + "/" + f.stem + "0.dsh", testsupport::BuildArchive(DashPayload(f, 0), o))) return 1;
    }
    if (full && WriteFullDashes(cockpitsTxt, dashesTxt, g_frameDir)) return 1;
    SetArtFileOpener(FrameOpener);
    SetDashFileOpener(FrameOpener);
    SetLayoutPermissions(3);
    ApplyLayoutTemplate(1);
    CDDView view;
    view.SetSafeMode(false);
    if (!view.Initialize3D(1, 10, 0, FlightSurfaceSizes(1, 3, 1))) return 1;
    g_pFlightView = &view;
    SetViewWindowLayout(full ? 3 : 1);
    Aircraft a{};
    a.type = int16_t(type);
    a.country = 1;
    a.altitude = 1500 * 128;
    a.speedShown = 2400;
    a.heading = 450;
    a.climbRate = 60;
    a.gLoad = 10;
    a.fuel = 700, a.fuelCapacity = 1000;
    a.engineHealthAvg = 6000;
    a.throttleLever = 150;
    a.flapTarget = 0;
    a.gearState = 0;
    a.mach = 82;  // the jets' Mach counter shows 0.82
    // horizon: the artificial horizon chosen, climbing gently in a right turn.
    g_ArtHorizonOn = horizon ? 1 : 0;
    if (horizon) a.pitch = 80, a.bank = 250;
    // The horizon reads the attitude matrix, as in flight.
    SinCosTenths(a.bank, &a.sinBank, &a.cosBank);
    BuildOrientation(a);
    g_pOwnAircraft = &a;
    g_ScreenPalette = DefaultFlightPalette();
    ReadCockpitArt(type, 0);
    LoadDash(type, 0, 0);
    DrawDashImage();
    SetupCockpitGauges(a, 0, false);
    g_ViewIndex = 0;
    SelectCockpitArtView();
    InvalidateFlightScreen();
    // The 3D window: sky over ground, as the plain view draws it.
    const int32_t w = g_ScreenLayout[kLayWindowWidth], h = g_ScreenLayout[kLayWindowHeight];
    const int32_t top = full ? 0 : g_ScreenLayout[kLayWindowTop];
    gfx::Surface8* s3 = view.GetSurface(kSurface3D);
    for (int32_t y = 0; y < h; ++y)
        std::fill_n(s3->Row(top + y), w, y < h / 2 ? kPlainSkyColour : kPlainGroundColour);
    bool ok = ComposeCockpitArt(&view) && ComposeDash() && (!full || g_FullDashShown);
    const gfx::Rect src{0, 0, w, top + h};
    const gfx::Rect dst{g_ScreenLayout[kLayWindowLeft], 0, g_ScreenLayout[kLayWindowLeft] + w, top + h};
    ok = ok && view.BltSurface(kSurface3D, -1, &src, &dst, 0, CDDView::kBltCopy);
    PaletteBuffer pal = g_ScreenPalette;
    if (blackout) {
        SetBlackoutHooks(ScreenBlackoutHooks());
        ScreenBlackoutHooks().beginFade();
        FadeScreenPalette(g_FlashPalettes[kFlashGrey], 50);
        pal = g_LivePalette;
    }
    const gfx::Surface8* page = view.GetSurface(-1);
    std::vector<uint32_t> rgb(size_t(640 * 480));
    for (int y = 0; y < 480; ++y)
        for (int x = 0; x < 640; ++x) {
            const uint8_t i = page->Pixel(x, y);
            rgb[size_t(y * 640 + x)] = uint32_t(pal.rgb[i][0]) << 16 | uint32_t(pal.rgb[i][1]) << 8 | pal.rgb[i][2];
        }
    g_pFlightView = nullptr;
    g_pOwnAircraft = nullptr;
    FreeDash();
    FreeFullDash();
    FreeCockpitArt();
    std::filesystem::remove_all(g_frameDir);
    return ok && gfx::WriteRgbPng(out, rgb.data(), 640, 480, 640 * 4) ? 0 : 1;
}

const int kLevelW[5] = {400, 500, 640, 800, 1024}, kLevelH[5] = {300, 375, 480, 600, 768};

// The readouts' pieces of an art archive at a level (sizes from the 400 x 300 page of the
// small window up): the digit drum strip of the zoom and station angle drums (12 digits,
// so that a drum rolls past its 0 and 9), the zoom pictures (eight frames side by side, a
// scale lit up to the zoom level) beside the zoom drum at the lower left, and the lamps of
// the station angle (28 x 24 each, dark above, lit below: a left and a right arrow).
// Returns the entries and adds their number to *count.
std::string ReadoutElements(int level, int* count) {
    const double s = kLevelW[level] / 400.0;
    const int digW = int(std::lround(10 * s)), digH = int(std::lround(14 * s)), digS = std::max(1, digH / 7);
    const int digX = int(std::lround(10 * s)), digY = int(std::lround(262 * s));
    const int knobW = int(std::lround(30 * s)), knobH = digH, knobX = digX + digW + int(std::lround(4 * s)), knobY = digY;
    const Sheet drums = DrumStrip(digW, digH, 12);
    Sheet knob(knobW * 8, knobH, kBlack);
    for (int k = 0; k < 8; ++k) {
        const int ox = k * knobW;
        knob.Rect(ox, 0, ox + knobW, knobH, kBezel0);
        knob.Rect(ox + 1, 1, ox + knobW - 1, knobH - 1, kBlack);
        for (int t = 0; t < 8; ++t) {
            const int x = ox + 3 + t * (knobW - 6) / 8, top = 3 + (knobH - 6) * (7 - t) / 10;
            knob.Rect(x, top, x + std::max(1, (knobW - 6) / 8 - 1), knobH - 3, t <= k ? kAmber : kPanel0);
        }
    }
    Sheet lamps(56, 48, kBlack);
    for (int lit = 0; lit < 2; ++lit)
        for (int side = 0; side < 2; ++side) {
            const int ox = side * 28, oy = lit * 24;
            lamps.Rect(ox, oy, ox + 28, oy + 24, kBezel0);
            lamps.Rect(ox + 2, oy + 2, ox + 26, oy + 22, kBlack);
            const uint8_t c = lit ? kAmber : kPanel1;
            // An arrow to the left (side 0) or to the right (side 1).
            for (int i = 0; i < 9; ++i) {
                const int x = side == 0 ? ox + 6 + i : ox + 21 - i;
                lamps.Rect(x, oy + 12 - i, x + 1, oy + 12 + i + 1, c);
            }
            lamps.Rect(side == 0 ? ox + 14 : ox + 6, oy + 9, side == 0 ? ox + 22 : ox + 14, oy + 16, c);
        }
    std::string out;
    auto image = [&](const char* tag, const Sheet& sheet) {
        out += std::string(tag, 4) + Le32(int32_t(sheet.px.size())) + std::string(sheet.px.begin(), sheet.px.end());
        ++*count;
    };
    auto value = [&](const char* tag, int v) {
        out += std::string(tag, 4) + Le32(v);
        ++*count;
    };
    image("DIGT", drums), image("KNOB", knob), image("ARRW", lamps);
    value("DIGX", digX), value("DIGY", digY), value("DIGW", digW), value("DIGH", digH), value("DIGS", digS);
    value("KNOX", knobX), value("KNOY", knobY), value("KNOW", knobW), value("KNOH", knobH);
    return out;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc >= 6 && std::string(argv[1]) == "--png") {
        // One page over a sky-and-ground backdrop (the clear pixels), as a PNG file.
        for (const Cockpit& c : ReadCockpits(argv[2])) {
            if (c.stem != argv[3]) continue;
            const int view = std::atoi(argv[4]);
            const std::vector<uint8_t> px = Paint(c, view, 640, 480);
            const std::string pal = Palette(c);
            std::vector<uint32_t> rgb(px.size());
            for (size_t i = 0; i < px.size(); ++i) {
                const uint8_t v = px[i];
                uint32_t colour = i / 640 < 240 ? 0x6E96D2u : 0x466E32u;
                if (v >= 16)
                    colour = uint32_t(uint8_t(pal[size_t(v - 16) * 3])) << 16 |
                             uint32_t(uint8_t(pal[size_t(v - 16) * 3 + 1])) << 8 | uint8_t(pal[size_t(v - 16) * 3 + 2]);
                rgb[i] = colour;
            }
            return gfx::WriteRgbPng(argv[5], rgb.data(), 640, 480, 640 * 4) ? 0 : 1;
        }
        return 1;
    }
    if (argc >= 7 && std::string(argv[1]) == "--frame") {
        // cockpitgen --frame <cockpits.txt> <dashes.txt> <type> <normal|blackout|horizon|full> <out.png>
        const std::string mode = argv[5];
        return ComposeFramePng(argv[2], argv[3], std::atoi(argv[4]), mode == "blackout", mode == "horizon", mode == "full",
                               argv[6]);
    }
    if (argc >= 5 && std::string(argv[1]) == "--full-dash") return WriteFullDashes(argv[2], argv[3], argv[4]);
    if (argc >= 7 && std::string(argv[1]) == "--full-dash-png") {
        // cockpitgen --full-dash-png <cockpits.txt> <dashes.txt> <type> <size 0..2> <out.png>: the
        // type's full-screen dash over a sky-and-ground backdrop (the clear pixels), to look at.
        std::string error;
        if (LoadBuiltInPlaneCatalogue(&error) != 0) return 1;
        const int type = std::atoi(argv[4]), size = std::clamp(std::atoi(argv[5]), 0, 2);
        const int kind = FullDashKind(type), family = DashFamilyOfType(type, 0);
        const std::string stem = ArtFileName(type, 0).substr(0, 7);
        const Cockpit* c = nullptr;
        const std::vector<Cockpit> cockpits = ReadCockpits(argv[2]);
        for (const Cockpit& k : cockpits)
            if (k.stem == stem) c = &k;
        for (const DashFamily& f : ReadDashes(argv[3])) {
            if (f.index != family || !c || kind == 0) continue;
            const int w = FullDashWidth(size), h = FullDashHeight(size);
            const std::vector<uint8_t> px = PaintFullDash(f, kind, size);
            const std::string pal = Palette(*c);
            std::vector<uint32_t> rgb(px.size());
            for (size_t i = 0; i < px.size(); ++i) {
                const uint8_t v = px[i];
                uint32_t colour = i / size_t(w) < size_t(h) / 3 ? 0x6E96D2u : 0x466E32u;
                if (v >= 16 && v < 32)
                    colour = uint32_t(uint8_t(pal[size_t(v - 16) * 3])) << 16 |
                             uint32_t(uint8_t(pal[size_t(v - 16) * 3 + 1])) << 8 | uint8_t(pal[size_t(v - 16) * 3 + 2]);
                rgb[i] = colour;
            }
            return gfx::WriteRgbPng(argv[6], rgb.data(), w, h, w * 4) ? 0 : 1;
        }
        return 1;
    }
    if (argc >= 4 && std::string(argv[1]) == "--dash") {
        // Every family's dash at the three window sizes.
        for (const DashFamily& f : ReadDashes(argv[2]))
            for (int size = 0; size < 3; ++size) {
                testsupport::ArchiveOptions o;
                o.kindIndex = FILE_KIND_COCKPIT_DASH;
                o.blocks.key = kCockpitDashReadKey;
                o.headerSeed = kCockpitDashFileSeed;
                const std::string path = std::string(argv[3]) + "/" + f.stem + char('0' + size) + ".dsh";
                if (WriteFile(path, testsupport::BuildArchive(DashPayload(f, size), o))) return 1;
            }
        return 0;
    }
    if (argc >= 5 && std::string(argv[1]) == "--readouts-png") {
        // cockpitgen --readouts-png <cockpits.txt> <level> <out.png>: the readouts' pieces of
        // an art archive (digit strip, zoom pictures, lamps) side by side, to look at.
        const std::vector<Cockpit> cockpits = ReadCockpits(argv[2]);
        if (cockpits.empty()) return 1;
        int count = 0;
        const std::string e = ReadoutElements(std::clamp(std::atoi(argv[3]), 0, 4), &count);
        // Entries: tag, size, bytes for the three images, then the values.
        std::vector<std::pair<int, std::string>> images;
        size_t at = 0;
        for (int i = 0; i < 3; ++i) {
            const int32_t n = int32_t(uint8_t(e[at + 4])) | int32_t(uint8_t(e[at + 5])) << 8 | int32_t(uint8_t(e[at + 6])) << 16;
            images.push_back({0, e.substr(at + 8, size_t(n))});
            at += 8 + size_t(n);
        }
        auto value = [&](int k) {
            const size_t p = at + size_t(k) * 8 + 4;
            return int32_t(uint8_t(e[p])) | int32_t(uint8_t(e[p + 1])) << 8;
        };
        const int digW = value(2), knobW = value(7), knobH = value(8);
        const int widths[3] = {digW, knobW * 8, 56};
        const std::string pal = Palette(cockpits[0]);
        const int W = widths[0] + widths[1] + widths[2] + 40, H = 400;
        std::vector<uint32_t> rgb(size_t(W * H), 0x808080u);
        int ox = 10;
        for (int i = 0; i < 3; ++i) {
            const std::string& px = images[size_t(i)].second;
            const int w = widths[i], h = int(px.size()) / w;
            for (int y = 0; y < h && y < H; ++y)
                for (int x = 0; x < w; ++x) {
                    const uint8_t v = uint8_t(px[size_t(y * w + x)]);
                    rgb[size_t(y * W + ox + x)] = v >= 16 ? uint32_t(uint8_t(pal[size_t(v - 16) * 3])) << 16 |
                                                                uint32_t(uint8_t(pal[size_t(v - 16) * 3 + 1])) << 8 |
                                                                uint8_t(pal[size_t(v - 16) * 3 + 2])
                                                          : 0xFF00FFu;
                }
            ox += w + 10;
            (void)knobH;
        }
        return gfx::WriteRgbPng(argv[4], rgb.data(), W, H, W * 4) ? 0 : 1;
    }
    if (argc >= 6 && std::string(argv[1]) == "--dash-png") {
        // One dash picture with the gauges' first frames, as a PNG file (cockpit colours of
        // the stem given, or greys).
        const std::vector<Cockpit> cockpits = ReadCockpits(argv[3]);
        const Cockpit* c = nullptr;
        for (const Cockpit& k : cockpits) if (k.stem == "p51d___") c = &k;
        for (const DashFamily& f : ReadDashes(argv[2])) {
            if (f.stem != argv[4] || !c) continue;
            const std::vector<uint8_t> px = PaintDash(f, 640, 250);
            const std::string pal = Palette(*c);
            std::vector<uint32_t> rgb(px.size());
            for (size_t i = 0; i < px.size(); ++i) {
                const uint8_t v = px[i];
                rgb[i] = v >= 16 ? uint32_t(uint8_t(pal[size_t(v - 16) * 3])) << 16 |
                                       uint32_t(uint8_t(pal[size_t(v - 16) * 3 + 1])) << 8 | uint8_t(pal[size_t(v - 16) * 3 + 2])
                                 : 0u;
            }
            return gfx::WriteRgbPng(argv[5], rgb.data(), 640, 250, 640 * 4) ? 0 : 1;
        }
        return 1;
    }
    if (argc < 3) {
        std::fprintf(stderr, "usage: cockpitgen <cockpits.txt> <art folder> [<level>...]\n");
        return 2;
    }
    std::vector<int> levels;
    for (int i = 3; i < argc; ++i) levels.push_back(std::clamp(std::atoi(argv[i]), 0, 4));
    if (levels.empty()) levels.push_back(2);
    for (const Cockpit& c : ReadCockpits(argv[1])) {
        for (int level : levels) {
            const std::vector<int> views = ViewsOf(c);
            int elements = 0;
            const std::string readouts = ReadoutElements(level, &elements);
            std::string payload(1, char(1 + elements + views.size()));
            payload += "PPAL" + Palette(c) + readouts;
            for (int v : views) {
                const std::vector<uint8_t> px = Paint(c, v, kLevelW[level], kLevelH[level]);
                const std::string page = testsupport::EncodeRunLengthImage(px, kLevelW[level], kLevelH[level]);
                payload += ArtViewTag(v);
                payload += Le32(1) + std::string(18, '\0');
                payload += Le32(int32_t(page.size())) + page;
            }
            testsupport::ArchiveOptions o;
            o.kindIndex = FILE_KIND_COCKPIT_ART;
            o.blocks.key = kCockpitArtReadKey;
            const std::string file = testsupport::BuildArchive(payload, o);
            std::string name = c.stem + char('0' + level) + ".art";
            const std::string path = std::string(argv[2]) + "/" + name;
            std::FILE* f = std::fopen(path.c_str(), "wb");
            if (!f || std::fwrite(file.data(), 1, file.size(), f) != file.size()) {
                std::fprintf(stderr, "cockpitgen: cannot write %s\n", path.c_str());
                return 1;
            }
            std::fclose(f);
        }
    }
    return 0;
}
