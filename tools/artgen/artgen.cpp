// Generates the sample art set of the front end: the room pictures at their three sizes
// (640 x 480, 800 x 600, 1024 x 768), the popup pictures (640 x 480) and the opening titles,
// as 8-bit bitmap files in one shared palette. Each room is painted from the outlines of
// its hot spots (the same design coordinates the rooms use): the offline rooms as places
// (places.cpp), the setup rooms as shaded outlines with their labels.
//
//   artgen <picture folder> [<assets folder> [<pre-flight scenes>]]
//
// It also writes the head-to-head tower (tower_art.cpp) and the controller pictures of the
// Aircraft Controls window (device_art.cpp, 200 x 200). With an assets folder it also
// writes the splash picture, bitmap resource 267 (400 x 300), and the online chat line's
// buttons, bitmaps 300, 301, 304 and 305 (28 x 24); with the pre-flight scenes
// (data/art/preflight.txt) the film projector's pictures (640 x 480, the one size the film
// asks for).
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "platform/gfx/vector_canvas.h"
#include "cursor_art.h"
#include "places.h"

namespace {

struct Pt {
    double x, y;
};
struct Spot {
    std::vector<Pt> pts;
    const char* label;
    uint32_t colour;  // 0xRRGGBB
};

// ---- The palette: the display's 20 static colours at 0..9 and 246..255 (the screen keeps
// them, so a picture's own colours live between), a 6x6x6 colour cube at 10..225 and 20
// greys at 226..245 ----
struct Rgb {
    uint8_t r, g, b;
};
std::vector<Rgb> Palette() {
    static const Rgb kFirst[10] = {{0, 0, 0},     {128, 0, 0},   {0, 128, 0},   {128, 128, 0},   {0, 0, 128},
                                   {128, 0, 128}, {0, 128, 128}, {192, 192, 192}, {192, 220, 192}, {166, 202, 240}};
    static const Rgb kLast[10] = {{255, 251, 240}, {160, 160, 164}, {128, 128, 128}, {255, 0, 0},   {0, 255, 0},
                                  {255, 255, 0},   {0, 0, 255},     {255, 0, 255},   {0, 255, 255}, {255, 255, 255}};
    std::vector<Rgb> p(256);
    for (int i = 0; i < 10; ++i) p[i] = kFirst[i], p[246 + i] = kLast[i];
    int i = 10;
    for (int r = 0; r < 6; ++r)
        for (int g = 0; g < 6; ++g)
            for (int b = 0; b < 6; ++b) p[i++] = {uint8_t(r * 51), uint8_t(g * 51), uint8_t(b * 51)};
    for (int k = 0; k < 20; ++k) {
        const uint8_t v = uint8_t(8 + k * 240 / 19);
        p[i++] = {v, v, v};
    }
    return p;
}

uint8_t Nearest(const std::vector<Rgb>& pal, int r, int g, int b) {
    int best = 10, bestD = 1 << 30;
    for (int i = 10; i < 246; ++i) {
        const int dr = pal[i].r - r, dg = pal[i].g - g, db = pal[i].b - b;
        const int d = dr * dr * 3 + dg * dg * 4 + db * db * 2;
        if (d < bestD) {
            bestD = d;
            best = i;
        }
    }
    return static_cast<uint8_t>(best);
}

void SetColour(gfx::VectorCanvas& cv, uint32_t c, double a = 1.0) {
    cv.SetColour(((c >> 16) & 255) / 255.0, ((c >> 8) & 255) / 255.0, (c & 255) / 255.0, a);
}

void Poly(gfx::VectorCanvas& cv, const std::vector<Pt>& pts) {
    cv.MoveTo(pts[0].x, pts[0].y);
    for (size_t i = 1; i < pts.size(); ++i) cv.LineTo(pts[i].x, pts[i].y);
    cv.ClosePath();
}

void Label(gfx::VectorCanvas& cv, const std::string& text, double cx, double cy, double size, uint32_t colour) {
    cv.SetFont("Liberation Sans", size, true);
    std::vector<std::string> lines;
    std::string cur;
    for (char c : text) {
        if (c == '\n') {
            lines.push_back(cur);
            cur.clear();
        } else {
            cur += c;
        }
    }
    lines.push_back(cur);
    const double lh = size * 1.15;
    double y = cy - lh * (lines.size() - 1) / 2 + size * 0.35;
    for (const std::string& l : lines) {
        const double x = cx - cv.TextAdvance(l) / 2;
        // A dark halo keeps the label readable on any ground.
        SetColour(cv, 0x000000, 0.8);
        for (int dx = -1; dx <= 1; ++dx)
            for (int dy = -1; dy <= 1; ++dy) {
                cv.MoveTo(x + dx * 1.5, y + dy * 1.5);
                cv.ShowText(l);
            }
        SetColour(cv, colour);
        cv.MoveTo(x, y);
        cv.ShowText(l);
        y += lh;
    }
}

// Shaded, outlined hot spots with their labels.
void DrawSpots(gfx::VectorCanvas& cv, const std::vector<Spot>& spots) {
    for (const Spot& s : spots) {
        double minx = 1e9, miny = 1e9, maxx = -1e9, maxy = -1e9;
        for (const Pt& p : s.pts) {
            minx = std::min(minx, p.x), maxx = std::max(maxx, p.x);
            miny = std::min(miny, p.y), maxy = std::max(maxy, p.y);
        }
        const double r = ((s.colour >> 16) & 255) / 255.0, gg = ((s.colour >> 8) & 255) / 255.0,
                     b = (s.colour & 255) / 255.0;
        Poly(cv, s.pts);
        cv.SetLinearGradient(0, miny, 0, maxy,
                             {{0, std::min(1.0, r * 1.3 + 0.1), std::min(1.0, gg * 1.3 + 0.1),
                               std::min(1.0, b * 1.3 + 0.1)},
                              {1, r * 0.6, gg * 0.6, b * 0.6}});
        cv.FillPreserve();
        SetColour(cv, 0x201810);
        cv.SetLineWidth(3);
        cv.Stroke();
        if (s.label) Label(cv, s.label, (minx + maxx) / 2, (miny + maxy) / 2, 18, 0xFFF0C0);
    }
}

// A biplane seen from the front and below: two wings with struts, the fuselage, the
// wheels and the propeller's disc.
void Biplane(gfx::VectorCanvas& cv, double cx, double cy, double span, uint32_t colour) {
    const double u = span / 20;
    SetColour(cv, colour);
    cv.Rectangle(cx - 10 * u, cy - 3 * u, 20 * u, 1.2 * u);  // upper wing
    cv.Rectangle(cx - 9 * u, cy + 1 * u, 18 * u, 1.0 * u);   // lower wing
    cv.Fill();
    cv.SetLineWidth(std::max(1.0, 0.4 * u));
    for (double x : {-7.0, -4.0, 4.0, 7.0}) {
        cv.MoveTo(cx + x * u, cy - 2 * u);
        cv.LineTo(cx + x * u, cy + 1 * u);
    }
    cv.Stroke();
    cv.Arc(cx, cy, 1.8 * u, 0, 2 * M_PI);  // fuselage
    cv.Fill();
    cv.Arc(cx - 2 * u, cy + 3.5 * u, 0.8 * u, 0, 2 * M_PI);
    cv.Arc(cx + 2 * u, cy + 3.5 * u, 0.8 * u, 0, 2 * M_PI);
    cv.Fill();
    SetColour(cv, 0xC0C0C0, 0.5);
    cv.Arc(cx, cy, 2.8 * u, 0, 2 * M_PI);  // the propeller's disc
    cv.Fill();
}

// ---- The rooms ----

void SetupHangar(gfx::VectorCanvas& cv) {
    // Inside the hangar: a dark roof, a concrete floor and the open door at the back.
    SetColour(cv, 0x3A3A40);
    cv.Rectangle(0, 0, 1024, 768);
    cv.Fill();
    SetColour(cv, 0x9A9A90);
    Poly(cv, {{0, 768}, {220, 420}, {800, 420}, {1024, 768}});
    cv.Fill();
    // The roof's trusses.
    SetColour(cv, 0x2A2A30);
    cv.SetLineWidth(6);
    for (int i = 0; i <= 8; ++i) {
        cv.MoveTo(i * 128, 0);
        cv.LineTo(220 + i * 72.5, 420);
    }
    for (int k = 1; k <= 3; ++k) {
        cv.MoveTo(0, k * 90);
        cv.LineTo(1024, k * 90);
    }
    cv.Stroke();
    SetColour(cv, 0x8AB0D8);
    cv.Rectangle(520, 300, 220, 120);
    cv.Fill();
    SetColour(cv, 0x6A8A40);
    cv.Rectangle(520, 400, 220, 20);
    cv.Fill();
    DrawSpots(cv, {
        {{{0, 768}, {0, 568}, {28, 565}, {32, 528}, {122, 521}, {126, 558}, {172, 575}, {172, 768}},
         "User\nPreferences", 0x8A5A3A},
        {{{371, 441}, {340, 544}, {384, 549}, {420, 445}}, "Clipboard", 0xD0C090},
        {{{605, 349}, {609, 457}, {645, 454}, {649, 349}}, "Exit", 0x30A040},
        {{{310, 768}, {690, 768}, {500, 680}}, "Main Airfield", 0x707068},
        {{{686, 97}, {771, 117}, {860, 85}, {886, 109}, {885, 171}, {852, 227}, {827, 239}, {801, 244}, {755, 253},
          {686, 247}},
         "Sound", 0x505A60},
    });
}

void Clipboard(gfx::VectorCanvas& cv) {
    SetColour(cv, 0x5A4030);
    cv.Rectangle(0, 0, 1024, 768);
    cv.Fill();
    // The board and its paper.
    SetColour(cv, 0x8A6A40);
    cv.Rectangle(230, 40, 590, 720);
    cv.Fill();
    SetColour(cv, 0xF0ECD8);
    cv.Rectangle(250, 120, 550, 630);
    cv.Fill();
    SetColour(cv, 0x909090);
    cv.Rectangle(440, 30, 170, 60);
    cv.Fill();
    DrawSpots(cv, {
        {{{321, 173}, {298, 357}, {538, 344}, {543, 154}}, "Controls", 0xA0A8B0},
        {{{540, 353}, {536, 582}, {804, 574}, {786, 340}}, "Cockpit\nView", 0xA0A8B0},
        {{{0, 0}, {0, 768}, {214, 768}, {305, 0}}, "Back", 0x806040},
        {{{800, 0}, {882, 768}, {1024, 768}, {1024, 0}}, "Back", 0x806040},
    });
    // The tick boxes: a pale field with its label, the tick drawn by the room.
    const std::vector<std::pair<std::vector<Pt>, const char*>> boxes = {
        {{{262, 595}, {266, 638}, {530, 632}, {531, 589}}, "Novice"},
        {{{266, 640}, {261, 683}, {529, 679}, {530, 636}}, "Veteran"},
        {{{261, 686}, {255, 731}, {528, 729}, {529, 683}}, "Ace"},
        {{{542, 280}, {541, 315}, {782, 300}, {780, 265}}, "Indicated Airspeed"},
        {{{542, 316}, {540, 351}, {786, 336}, {782, 301}}, "True Airspeed"},
    };
    for (auto& [pts, label] : boxes) {
        Poly(cv, pts);
        SetColour(cv, 0xFFFFF0);
        cv.FillPreserve();
        SetColour(cv, 0x303030);
        cv.SetLineWidth(2);
        cv.Stroke();
        double cx = 0, cy = 0;
        for (auto& p : pts) cx += p.x / 4, cy += p.y / 4;
        // The box the tick is drawn in, at the row's left end.
        const double h = std::max(pts[0].y, pts[1].y) - std::min(pts[0].y, pts[3].y);
        const double bx = std::max(pts[0].x, pts[1].x) + 8, by = cy - h * 0.4;
        cv.Rectangle(bx, by, h * 0.8, h * 0.8);
        SetColour(cv, 0xFFFFFF);
        cv.FillPreserve();
        SetColour(cv, 0x303030);
        cv.Stroke();
        Label(cv, label, cx + 30, cy, 16, 0xFFFFFF);
    }
}

void Titles(gfx::VectorCanvas& cv, bool credits) {
    cv.Rectangle(0, 0, 1024, 768);
    cv.SetLinearGradient(0, 0, 0, 768, {{0, 0.05, 0.1, 0.25}, {0.7, 0.6, 0.45, 0.3}, {1, 0.2, 0.15, 0.1}});
    cv.Fill();
    if (credits) {
        Label(cv, "Skyrend III", 512, 200, 64, 0xF0D890);
        Label(cv, "A combat flight simulator of the Second World War\n\nSample art set", 512, 420, 28, 0xFFFFFF);
    } else {
        // A biplane's silhouette over the title.
        Biplane(cv, 512, 300, 300, 0x101010);
        Label(cv, "SKYREND III", 512, 500, 84, 0xF0D890);
    }
}

// The two push buttons at the end of the online chat line, 28 x 24: a bakelite key with a
// bevel, raised (up) or pressed in (down), its mark engraved in the middle: "!" for the
// complaint button, "?" for paging an assistant.
void ChatButton(gfx::VectorCanvas& cv, char mark, bool down) {
    const double w = 28, h = 24;
    cv.Rectangle(0, 0, w, h);
    cv.SetLinearGradient(0, 0, 0, h, {{0, 0.42, 0.36, 0.26}, {1, 0.28, 0.23, 0.16}});
    cv.Fill();
    const uint32_t light = down ? 0x2A2014 : 0xB8A888, dark = down ? 0xB8A888 : 0x2A2014;
    cv.SetLineWidth(2);
    cv.MoveTo(1, h - 1);
    cv.LineTo(1, 1);
    cv.LineTo(w - 1, 1);
    SetColour(cv, light);
    cv.Stroke();
    cv.MoveTo(w - 1, 1);
    cv.LineTo(w - 1, h - 1);
    cv.LineTo(1, h - 1);
    SetColour(cv, dark);
    cv.Stroke();
    const double shift = down ? 1 : 0;
    Label(cv, std::string(1, mark), w / 2 + shift, h / 2 + shift, 16, mark == '!' ? 0xC02818 : 0xF0D890);
}

// ---- Writing ----

bool WriteDib(const std::string& path, const gfx::VectorCanvas& picture, const std::vector<Rgb>& pal,
              const std::vector<uint8_t>& lut) {
    const int w = picture.Width(), h = picture.Height();
    const int stride = picture.Stride();
    const uint8_t* data = reinterpret_cast<const uint8_t*>(picture.Pixels());
    const int row = (w + 3) & ~3;
    std::vector<uint8_t> out;
    auto put16 = [&](uint32_t v) { out.push_back(v & 255), out.push_back((v >> 8) & 255); };
    auto put32 = [&](uint32_t v) { put16(v & 0xFFFF), put16(v >> 16); };
    out.push_back('B');
    out.push_back('M');
    put32(14 + 40 + 1024 + row * h);
    put32(0);
    put32(14 + 40 + 1024);
    put32(40);
    put32(w);
    put32(h);
    put16(1);
    put16(8);
    put32(0);
    put32(row * h);
    put32(0);
    put32(0);
    put32(256);
    put32(0);
    for (const Rgb& c : pal) {
        out.push_back(c.b);
        out.push_back(c.g);
        out.push_back(c.r);
        out.push_back(0);
    }
    // A 4x4 ordered dither spreads the gradients over the palette's steps.
    static const int bayer[4][4] = {{0, 8, 2, 10}, {12, 4, 14, 6}, {3, 11, 1, 9}, {15, 7, 13, 5}};
    for (int y = h - 1; y >= 0; --y) {
        const uint32_t* px = reinterpret_cast<const uint32_t*>(data + static_cast<size_t>(y) * stride);
        for (int x = 0; x < w; ++x) {
            const int d = (bayer[y & 3][x & 3] - 8) * 3;
            auto q = [&](int v) { return std::clamp(v + d, 0, 255) >> 3; };
            const int r = q((px[x] >> 16) & 255), g = q((px[x] >> 8) & 255), b = q(px[x] & 255);
            out.push_back(lut[(r << 10) | (g << 5) | b]);
        }
        for (int x = w; x < row; ++x) out.push_back(0);
    }
    std::FILE* f = std::fopen(path.c_str(), "wb");
    if (!f) return false;
    const bool ok = std::fwrite(out.data(), 1, out.size(), f) == out.size();
    return std::fclose(f) == 0 && ok;
}

// The offline briefing room: a wall with the map table (the map pane sits in its middle),
// the waypoint boards at the top, the orders board and the group list on the right, the
// pan arrows around the map, the zoom lenses and the Fly sign below it.
void BriefingRoom(gfx::VectorCanvas& cv) {
    auto box = [&](double x0, double y0, double x1, double y1, uint32_t c) {
        SetColour(cv, c);
        cv.Rectangle(x0, y0, x1 - x0, y1 - y0);
        cv.Fill();
    };
    box(0, 0, 1024, 768, 0x4A4034);
    box(20, 91, 727, 615, 0x2A2418);     // the map table's frame
    box(28, 99, 719, 607, 0x1E3A4A);     // under the map
    box(38, 25, 302, 54, 0x6A5A3A);      // Previous Waypoint
    box(454, 23, 720, 50, 0x6A5A3A);     // Next Waypoint
    box(907, 8, 1004, 48, 0x2A4A2A);     // back to the operations room
    box(766, 71, 1001, 448, 0x203A28);   // the orders board
    box(766, 490, 1001, 732, 0x203A28);  // the group list
    box(766, 734, 852, 759, 0x6A5A3A);   // Back
    box(919, 734, 1001, 759, 0x6A5A3A);  // More
    box(218, 626, 321, 664, 0x8A2A20);   // Fly
    box(608, 626, 711, 664, 0x5A4A3A);   // the duty roster's place
    // Each sign says what it does, as the rooms' other signs do.
    Label(cv, "Previous Waypoint", 170, 39.5, 15, 0xF0E0B0);
    Label(cv, "Next Waypoint", 587, 36.5, 15, 0xF0E0B0);
    Label(cv, "Operations\nRoom", 955.5, 28, 12, 0xF0E0B0);
    Label(cv, "Back", 809, 746.5, 13, 0xF0E0B0);
    Label(cv, "More", 960, 746.5, 13, 0xF0E0B0);
    Label(cv, "Fly", 269.5, 645, 22, 0xFFF0C0);
    Label(cv, "Duty Roster", 659.5, 645, 14, 0xF0E0B0);
    SetColour(cv, 0xD8C890);
    for (const std::vector<artgen::Pt>& tri :
         {std::vector<artgen::Pt>{{10, 324}, {40, 296}, {40, 352}}, std::vector<artgen::Pt>{{349, 108}, {377, 83}, {403, 108}},
          std::vector<artgen::Pt>{{710, 296}, {740, 324}, {711, 354}}, std::vector<artgen::Pt>{{354, 597}, {401, 597}, {377, 619}}}) {
        artgen::Poly(cv, tri);
        cv.Fill();
    }
    SetColour(cv, 0xB0B0A0);
    artgen::Poly(cv, {{34, 634}, {43, 618}, {61, 615}, {77, 626}, {78, 642}, {81, 671}, {51, 653}, {37, 644}});
    cv.Fill();
    artgen::Poly(cv, {{104, 634}, {111, 618}, {126, 614}, {144, 623}, {147, 641}, {150, 671}, {126, 654}, {113, 650}});
    cv.Fill();
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 2) {
        std::fprintf(stderr, "usage: artgen <picture folder> [<assets folder> [<pre-flight scenes> [<cursors>]]]\n");
        return 2;
    }
    const std::string dir = argv[1];
    const std::vector<Rgb> pal = Palette();
    std::vector<uint8_t> lut(32 * 32 * 32);
    for (int r = 0; r < 32; ++r)
        for (int g = 0; g < 32; ++g)
            for (int b = 0; b < 32; ++b) lut[(r << 10) | (g << 5) | b] = Nearest(pal, r * 8 + 4, g * 8 + 4, b * 8 + 4);
    struct Picture {
        const char* base;
        const char* ext;
        void (*paint)(gfx::VectorCanvas&);
    };
    const Picture pictures[] = {
        {"b_mnfld", ".dib", artgen::PaintMainAirfield},
        {"theatr_", ".dib", artgen::PaintTheaterRoom},
        // The operations room of each theater of operations, with and without campaigns.
        {"opsealy", ".dib", [](gfx::VectorCanvas& cv) { artgen::PaintOpsRoom(cv, 0, true); }},
        {"opseaxi", ".dib", [](gfx::VectorCanvas& cv) { artgen::PaintOpsRoom(cv, 1, true); }},
        {"opspaly", ".dib", [](gfx::VectorCanvas& cv) { artgen::PaintOpsRoom(cv, 2, true); }},
        {"opspal_", ".dib", [](gfx::VectorCanvas& cv) { artgen::PaintOpsRoom(cv, 2, false); }},
        {"opspaxi", ".dib", [](gfx::VectorCanvas& cv) { artgen::PaintOpsRoom(cv, 3, true); }},
        {"opspax_", ".dib", [](gfx::VectorCanvas& cv) { artgen::PaintOpsRoom(cv, 3, false); }},
        {"ops1aly", ".dib", [](gfx::VectorCanvas& cv) { artgen::PaintOpsRoom(cv, 4, true); }},
        {"ops1al_", ".dib", [](gfx::VectorCanvas& cv) { artgen::PaintOpsRoom(cv, 4, false); }},
        {"ops1ger", ".dib", [](gfx::VectorCanvas& cv) { artgen::PaintOpsRoom(cv, 5, true); }},
        {"ops1ge_", ".dib", [](gfx::VectorCanvas& cv) { artgen::PaintOpsRoom(cv, 5, false); }},
        {"opskun_", ".dib", [](gfx::VectorCanvas& cv) { artgen::PaintOpsRoom(cv, 6, false); }},
        {"opsknk_", ".dib", [](gfx::VectorCanvas& cv) { artgen::PaintOpsRoom(cv, 7, false); }},
        {"b_setup", ".dib", SetupHangar},
        {"clipbrd", ".dib", Clipboard},
        {"ofbrfmp", ".dib", BriefingRoom},
        {"ofbrfmc", ".dib", BriefingRoom},
        {"titldrv", ".DIB", [](gfx::VectorCanvas& cv) { Titles(cv, false); }},
        // The reference book's rooms and zoom windows.
        {"ref____", ".dib", [](gfx::VectorCanvas& cv) { artgen::PaintReferencePage(cv, true); }},
        {"vref___", ".dib", [](gfx::VectorCanvas& cv) { artgen::PaintReferencePage(cv, false); }},
        {"reftoc_", ".dib", artgen::PaintReferenceContents},
        {"sidezm_", ".dib", [](gfx::VectorCanvas& cv) { artgen::PaintZoomBackground(cv, 0); }},
        {"frntzm_", ".dib", [](gfx::VectorCanvas& cv) { artgen::PaintZoomBackground(cv, 1); }},
        {"topzm__", ".dib", [](gfx::VectorCanvas& cv) { artgen::PaintZoomBackground(cv, 2); }},
        {"close__", ".dib", artgen::PaintCloseInset},
        {"credits", ".DIB", [](gfx::VectorCanvas& cv) { Titles(cv, true); }},
        // The campaign's closing screens and the promotion.
        {"warend_", ".dib", [](gfx::VectorCanvas& cv) { artgen::PaintCampaignEnd(cv, 0); }},
        {"cmpK___", ".dib", [](gfx::VectorCanvas& cv) { artgen::PaintCampaignEnd(cv, 1); }},
        {"cmphero", ".dib", [](gfx::VectorCanvas& cv) { artgen::PaintCampaignEnd(cv, 2); }},
        {"cmpend_", ".dib", [](gfx::VectorCanvas& cv) { artgen::PaintCampaignEnd(cv, 3); }},
        {"promote", ".dib", [](gfx::VectorCanvas& cv) { artgen::PaintCampaignEnd(cv, 4); }},
        {"h2htwr_", ".dib", artgen::PaintH2HTower},
    };
    const int sizes[3][2] = {{640, 480}, {800, 600}, {1024, 768}};
    for (const Picture& p : pictures) {
        for (int k = 0; k < 3; ++k) {
            const int w = sizes[k][0], h = sizes[k][1];
            gfx::VectorCanvas cv(w, h);
            cv.Scale(w / 1024.0, h / 768.0);
            p.paint(cv);
            const std::string path = dir + "/" + p.base + std::to_string(k) + p.ext;
            const bool ok = WriteDib(path, cv, pal, lut);
            if (!ok) {
                std::fprintf(stderr, "artgen: cannot write %s\n", path.c_str());
                return 1;
            }
        }
    }
    // The online rooms' pictures, at the three sizes of the online screen (the digit of the
    // art set: 520 x 380, 640 x 468, 820 x 599).
    const Picture online[] = {
        {"offclub", ".dib", artgen::PaintOfficersClub},
        {"hq_alnd", ".dib", [](gfx::VectorCanvas& cv) { artgen::PaintHeadquarters(cv, 1); }},
        {"hq_blnd", ".dib", [](gfx::VectorCanvas& cv) { artgen::PaintHeadquarters(cv, 2); }},
        {"hq_clnd", ".dib", [](gfx::VectorCanvas& cv) { artgen::PaintHeadquarters(cv, 3); }},
        {"arenasl", ".dib", artgen::PaintArenaHall},
        {"readyrm", ".dib", [](gfx::VectorCanvas& cv) { artgen::PaintReadyRoom(cv, false); }},
        {"cvrdyrm", ".dib", [](gfx::VectorCanvas& cv) { artgen::PaintReadyRoom(cv, true); }},
        {"sitmap_", ".dib", artgen::PaintSituationMap},
        {"onlnbrf", ".dib", artgen::PaintBriefingRoom},
    };
    const int onlineSizes[3][2] = {{520, 380}, {640, 468}, {820, 599}};
    for (const Picture& p : online) {
        for (int k = 0; k < 3; ++k) {
            const int w = onlineSizes[k][0], h = onlineSizes[k][1];
            gfx::VectorCanvas cv(w, h);
            cv.Scale(w / 820.0, h / 599.0);
            p.paint(cv);
            const std::string path = dir + "/" + p.base + std::to_string(k) + p.ext;
            if (!WriteDib(path, cv, pal, lut)) {
                std::fprintf(stderr, "artgen: cannot write %s\n", path.c_str());
                return 1;
            }
        }
    }
    // The radio room's wide picture at the three screen sizes, by its own digits.
    const int radioSizes[3][2] = {{640, 380}, {800, 468}, {1024, 599}};
    for (int k = 0; k < 3; ++k) {
        const int w = radioSizes[k][0], h = radioSizes[k][1];
        gfx::VectorCanvas cv(w, h);
        cv.Scale(w / 1024.0, h / 599.0);
        artgen::PaintRadioRoom(cv);
        const std::string path = dir + "/radiorm" + std::to_string(k) + ".dib";
        if (!WriteDib(path, cv, pal, lut)) {
            std::fprintf(stderr, "artgen: cannot write %s\n", path.c_str());
            return 1;
        }
    }
    // The popups' own pictures, at their one size.
    const Picture popups[] = {
        {"missel", ".dib", artgen::PaintMissionList},
        {"cmpsel", ".dib", artgen::PaintCampaignList},
        {"briefing", ".dib", artgen::PaintOrders},
        {"msndbf__", ".dib", [](gfx::VectorCanvas& cv) { artgen::PaintDebrief(cv, false); }},
        {"campdbf_", ".dib", [](gfx::VectorCanvas& cv) { artgen::PaintDebrief(cv, true); }},
        {"topten__", ".dib", artgen::PaintTopTen},
        {"killbd__", ".dib", artgen::PaintKillBoard},
        {"roster__", ".dib", artgen::PaintRoster},
        {"scndbf__", ".dib", artgen::PaintScenarioDebrief},
    };
    for (const Picture& p : popups) {
        gfx::VectorCanvas cv(640, 480);
        p.paint(cv);
        const std::string path = dir + "/" + p.base + p.ext;
        if (!WriteDib(path, cv, pal, lut)) {
            std::fprintf(stderr, "artgen: cannot write %s\n", path.c_str());
            return 1;
        }
    }
    // The rosters' pictures and the player list's status pictures, at their own sizes.
    struct SizedPicture {
        const char* name;
        int width, height;
        void (*paint)(gfx::VectorCanvas&);
    };
    const SizedPicture sized[] = {
        {"dutyros_.dib", 520, 480, artgen::PaintDutyRoster},
        {"grpros__.dib", 120, 270, artgen::PaintGroupRoster},
        {"wptbrief.dib", 440, 200, artgen::PaintWaypointBriefing},
        {"bombrico.dib", 32, 32, [](gfx::VectorCanvas& cv) { artgen::PaintPlayerIcon(cv, 0); }},
        {"crew_ico.dib", 32, 32, [](gfx::VectorCanvas& cv) { artgen::PaintPlayerIcon(cv, 1); }},
        {"handrico.dib", 32, 32, [](gfx::VectorCanvas& cv) { artgen::PaintPlayerIcon(cv, 2); }},
        {"recogico.dib", 32, 32, [](gfx::VectorCanvas& cv) { artgen::PaintPlayerIcon(cv, 3); }},
        {"briefico.dib", 32, 32, [](gfx::VectorCanvas& cv) { artgen::PaintPlayerIcon(cv, 4); }},
        {"terhteur.dib", 96, 48, [](gfx::VectorCanvas& cv) { artgen::PaintTheaterPicture(cv, 0); }},
        {"terhtpac.dib", 96, 48, [](gfx::VectorCanvas& cv) { artgen::PaintTheaterPicture(cv, 1); }},
        {"icoNotFd.dib", 96, 48, [](gfx::VectorCanvas& cv) { artgen::PaintTheaterPicture(cv, 2); }},
    };
    for (const SizedPicture& p : sized) {
        gfx::VectorCanvas cv(p.width, p.height);
        p.paint(cv);
        const std::string path = dir + "/" + p.name;
        if (!WriteDib(path, cv, pal, lut)) {
            std::fprintf(stderr, "artgen: cannot write %s\n", path.c_str());
            return 1;
        }
    }
    // The controller pictures of the Aircraft Controls window.
    for (const artgen::DevicePicture& p : artgen::DevicePictures()) {
        gfx::VectorCanvas cv(200, 200);
        p.paint(cv);
        const std::string path = dir + "/" + p.file;
        if (!WriteDib(path, cv, pal, lut)) {
            std::fprintf(stderr, "artgen: cannot write %s\n", path.c_str());
            return 1;
        }
    }
    if (argc >= 4) {
        std::vector<artgen::PreflightScene> scenes;
        std::string error;
        if (!artgen::ReadPreflightScenes(argv[3], &scenes, &error)) {
            std::fprintf(stderr, "artgen: %s\n", error.c_str());
            return 1;
        }
        for (const artgen::PreflightScene& scene : scenes) {
            gfx::VectorCanvas cv(640, 480);
            cv.Scale(640 / 1024.0, 480 / 768.0);
            artgen::PaintPreflight(cv, scene);
            const std::string path = dir + "/" + scene.name + "0.dib";
            if (!WriteDib(path, cv, pal, lut)) {
                std::fprintf(stderr, "artgen: cannot write %s\n", path.c_str());
                return 1;
            }
        }
    }
    if (argc >= 3) {
        gfx::VectorCanvas cv(400, 300);
        cv.Scale(400 / 1024.0, 300 / 768.0);
        Titles(cv, false);
        const std::string path = std::string(argv[2]) + "/bitmap267.bmp";
        const bool ok = WriteDib(path, cv, pal, lut);
        if (!ok) {
            std::fprintf(stderr, "artgen: cannot write %s\n", path.c_str());
            return 1;
        }
        // The chat line's buttons: 300/301 the complaint button up and down, 304/305 the
        // page button.
        const struct {
            int id;
            char mark;
            bool down;
        } buttons[] = {{300, '!', false}, {301, '!', true}, {304, '?', false}, {305, '?', true}};
        for (const auto& b : buttons) {
            gfx::VectorCanvas button(28, 24);
            ChatButton(button, b.mark, b.down);
            const std::string name = std::string(argv[2]) + "/bitmap" + std::to_string(b.id) + ".bmp";
            if (!WriteDib(name, button, pal, lut)) {
                std::fprintf(stderr, "artgen: cannot write %s\n", name.c_str());
                return 1;
            }
        }
    }
    if (argc >= 5) {
        std::string error;
        if (!artgen::WriteCursors(argv[4], argv[2], &error)) {
            std::fprintf(stderr, "artgen: %s\n", error.c_str());
            return 1;
        }
    }
    return 0;
}
