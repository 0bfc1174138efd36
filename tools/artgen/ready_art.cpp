// The ready room of a field, in the 820 x 599 design space of the online rooms' hot spots:
// on land a plank hut with the open door to the flight line (its sign over it) on the left,
// the roster board, the framed recognition chart where the chosen type's silhouette hangs,
// the sign back to headquarters over the middle, the briefing room's door on the right, the
// map table of the fields in front, the field telephone on its crate, and the two ledgers of
// the aircraft and the vehicles on the desk. On a carrier the same room below decks: grey
// steel, rivets and a porthole, the hatch to the flight deck on the left.
#include <algorithm>
#include <cmath>
#include <vector>

#include "places.h"

namespace artgen {

namespace {

struct ReadyLayout {
    std::vector<Pt> door, doorSign, briefingDoor, mapTable, phone, planeBook, vehicleBook;
    double hqX0, hqY0, hqX1, hqY1;
    double rosterX0, rosterY0, rosterX1, rosterY1;
    double chartX0, chartY0, chartX1, chartY1;
    double briefSignX0, briefSignY0, briefSignX1, briefSignY1;
};

const ReadyLayout& Layout(bool carrier) {
    static const ReadyLayout land{
        {{0, 212}, {130, 212}, {130, 425}, {42, 464}, {41, 507}, {0, 507}},
        {{6, 155}, {126, 155}, {126, 188}, {6, 188}},
        {{705, 210}, {819, 210}, {819, 502}, {804, 502}, {807, 455}, {705, 415}},
        {{172, 406}, {546, 406}, {613, 457}, {314, 456}, {283, 446}, {146, 456}, {63, 457}},
        {{41, 467}, {283, 448}, {314, 457}, {314, 563}, {74, 598}, {55, 598}, {41, 578}},
        {{627, 433}, {730, 433}, {757, 445}, {757, 452}, {646, 452}, {627, 439}},
        {{592, 407}, {677, 406}, {683, 425}, {592, 423}},
        367, 34, 447, 60,
        178, 205, 372, 358,
        418, 199, 665, 356,
        697, 155, 804, 193,
    };
    static const ReadyLayout ship{
        {{52, 175}, {100, 190}, {123, 222}, {128, 415}, {46, 454}, {46, 489}, {0, 489}, {0, 193}},
        {{0, 132}, {111, 132}, {111, 158}, {0, 158}},
        {{708, 138}, {819, 138}, {819, 524}, {708, 524}},
        {{141, 412}, {465, 412}, {491, 453}, {56, 453}},
        {{579, 365}, {578, 412}, {592, 414}, {592, 418}, {702, 418}, {702, 369}, {692, 365}},
        {{513, 434}, {611, 434}, {628, 444}, {628, 449}, {520, 450}},
        {{505, 411}, {590, 414}, {592, 426}, {501, 423}},
        355, 24, 420, 42,
        467, 211, 643, 350,
        163, 196, 410, 356,
        0, 0, 0, 0,
    };
    return carrier ? ship : land;
}

// A polygon's centre (the mean of its corners).
Pt Centre(const std::vector<Pt>& poly) {
    Pt c{0, 0};
    for (const Pt& p : poly) c.x += p.x, c.y += p.y;
    c.x /= static_cast<double>(poly.size());
    c.y /= static_cast<double>(poly.size());
    return c;
}

// A polygon drawn in towards its centre by the factors across and down.
std::vector<Pt> Inset(const std::vector<Pt>& poly, double sx, double sy) {
    const Pt c = Centre(poly);
    std::vector<Pt> out;
    for (const Pt& p : poly) out.push_back({c.x + (p.x - c.x) * sx, c.y + (p.y - c.y) * sy});
    return out;
}

// The part of a polygon below the line y = cut.
std::vector<Pt> Below(const std::vector<Pt>& poly, double cut) {
    std::vector<Pt> out;
    for (size_t i = 0; i < poly.size(); ++i) {
        const Pt& a = poly[i];
        const Pt& b = poly[(i + 1) % poly.size()];
        const bool ain = a.y >= cut, bin = b.y >= cut;
        if (ain) out.push_back(a);
        if (ain != bin) out.push_back({a.x + (b.x - a.x) * (cut - a.y) / (b.y - a.y), cut});
    }
    return out;
}

// A sign board with painted lettering.
void Sign(gfx::VectorCanvas& cv, double x0, double y0, double x1, double y1, const char* text, uint32_t board,
          uint32_t ink) {
    Rect(cv, x0, y0, x1, y1, 0x2A1C10);
    Rect(cv, x0 + 2, y0 + 2, x1 - 2, y1 - 2, board);
    double size = (y1 - y0) * 0.55;
    cv.SetFont("Liberation Serif", size, true);
    if (const double fit = cv.TextAdvance(text); fit > x1 - x0 - 10) {
        size *= (x1 - x0 - 10) / fit;
        cv.SetFont("Liberation Serif", size, true);
    }
    SetColour(cv, ink);
    const double w = cv.TextAdvance(text);
    cv.MoveTo((x0 + x1) / 2 - w / 2, (y0 + y1) / 2 + size * 0.36);
    cv.ShowText(text);
}

void Walls(gfx::VectorCanvas& cv, bool carrier) {
    if (carrier) {
        // Grey steel bulkheads with their seams and rivets, a deck of red linoleum.
        Rect(cv, 0, 0, 820, 70, 0x4C5054);
        for (int i = 0; i < 6; ++i) Rect(cv, i * 150 + 20, 20, i * 150 + 40, 70, 0x3A3E42);
        Rect(cv, 0, 70, 820, 440, 0x7A8086);
        for (int i = 0; i < 9; ++i) {
            Line(cv, i * 100 + 50, 70, i * 100 + 50, 440, 0x62686E, 2);
            for (int y = 90; y < 440; y += 40) Disc(cv, i * 100 + 44, y, 2.2, 0x565C62);
        }
        Rect(cv, 0, 434, 820, 446, 0x3A3E42);
        cv.Rectangle(0, 446, 820, 153);
        cv.SetLinearGradient(0, 446, 0, 599, {{0, 0.46, 0.20, 0.16}, {1, 0.28, 0.12, 0.10}});
        cv.Fill();
        // A porthole on the sea.
        Disc(cv, 560, 120, 34, 0x3A3E42);
        Disc(cv, 560, 120, 26, 0x5A7C9A);
        Line(cv, 538, 128, 582, 124, 0x2E4A62, 3);
        return;
    }
    // The hut: rafters, plank walls, the floorboards.
    Rect(cv, 0, 0, 820, 80, 0x3A2C1C);
    for (int i = 0; i < 5; ++i) Rect(cv, i * 200 + 40, 0, i * 200 + 60, 80, 0x2A1E12);
    Rect(cv, 0, 70, 820, 412, 0x8A6E48);
    for (int i = 0; i < 42; ++i) Line(cv, i * 20 + 8, 70, i * 20 + 8, 412, 0x725A3A, 1.5);
    Rect(cv, 0, 404, 820, 414, 0x4A3420);
    cv.Rectangle(0, 414, 820, 185);
    cv.SetLinearGradient(0, 414, 0, 599, {{0, 0.42, 0.30, 0.18}, {1, 0.24, 0.16, 0.09}});
    cv.Fill();
    for (int i = 0; i < 9; ++i) Line(cv, 0, 430 + i * 20, 820, 430 + i * 20 + i * 3, 0x3A2816, 1.5);
}

// The open door (or hatch) to the flight line: sky, grass and a parked fighter beyond.
void FlightDoor(gfx::VectorCanvas& cv, const ReadyLayout& l, bool carrier) {
    FillPoly(cv, l.door, 0x2A1C10);
    const std::vector<Pt> inner = Inset(l.door, 0.86, 0.9);
    FillPoly(cv, inner, carrier ? 0x8CA8C0 : 0x9CB8CC);
    double top = 1e9, bottom = -1e9, left = 1e9, right = -1e9;
    for (const Pt& p : inner) top = std::min(top, p.y), bottom = std::max(bottom, p.y), left = std::min(left, p.x),
                              right = std::max(right, p.x);
    const double horizon = top + (bottom - top) * 0.55;
    FillPoly(cv, Below(inner, horizon), carrier ? 0x5A5E60 : 0x5A7A3A);
    // The fighter waiting outside: fuselage, wing and tail in olive drab or sea blue.
    const uint32_t paint = carrier ? 0x3A4A62 : 0x4A5232;
    const double fx = left + (right - left) * 0.2, fy = horizon - 6;
    FillPoly(cv, {{fx, fy}, {fx + 70, fy - 6}, {fx + 78, fy}, {fx + 70, fy + 6}}, paint);
    FillPoly(cv, {{fx + 26, fy - 2}, {fx + 46, fy - 2}, {fx + 40, fy + 14}, {fx + 30, fy + 14}}, paint);
    FillPoly(cv, {{fx, fy}, {fx - 4, fy - 14}, {fx + 6, fy - 2}}, paint);
    Line(cv, fx + 78, fy - 10, fx + 78, fy + 10, 0x2A2A2A, 1.5);
    Sign(cv, l.doorSign[0].x, l.doorSign[0].y, l.doorSign[2].x, l.doorSign[2].y, carrier ? "FLIGHT DECK" : "AIRFIELD",
         0xC8A040, 0x2A1A08);
}

}  // namespace

void PaintReadyRoom(gfx::VectorCanvas& cv, bool carrier) {
    const ReadyLayout& l = Layout(carrier);
    Walls(cv, carrier);
    // Back to headquarters: the sign over the passage.
    Sign(cv, l.hqX0, l.hqY0, l.hqX1, l.hqY1, "H.Q.", carrier ? 0x2A3A4A : 0x3A5A2A, 0xE0D8B8);
    FlightDoor(cv, l, carrier);
    // The roster: a board of pinned sheets.
    Rect(cv, l.rosterX0, l.rosterY0, l.rosterX1, l.rosterY1, 0x4A3018);
    Rect(cv, l.rosterX0 + 8, l.rosterY0 + 8, l.rosterX1 - 8, l.rosterY1 - 8, 0x6A5A3A);
    for (int i = 0; i < 3; ++i) {
        const double x = l.rosterX0 + 16 + i * (l.rosterX1 - l.rosterX0 - 32) / 3;
        const double w = (l.rosterX1 - l.rosterX0 - 40) / 3;
        Rect(cv, x, l.rosterY0 + 20 + i * 6, x + w, l.rosterY1 - 24, 0xD8D0B4);
        for (double y = l.rosterY0 + 34 + i * 6; y < l.rosterY1 - 30; y += 10) Line(cv, x + 6, y, x + w - 6, y, 0x6A6250, 1);
        Disc(cv, x + w / 2, l.rosterY0 + 24 + i * 6, 3, 0xA02020);
    }
    // The recognition chart in its frame: the chosen type's silhouette is drawn on it.
    Rect(cv, l.chartX0, l.chartY0, l.chartX1, l.chartY1, 0x3A2412);
    Rect(cv, l.chartX0 + 5, l.chartY0 + 5, l.chartX1 - 5, l.chartY1 - 5, 0xC4BE9E);
    for (double x = l.chartX0 + 20; x < l.chartX1 - 10; x += 24) Line(cv, x, l.chartY0 + 8, x, l.chartY1 - 8, 0xB4AE90, 1);
    // The briefing room's door, its sign above on land.
    FillPoly(cv, l.briefingDoor, 0x3A2414);
    {
        const Pt c = Centre(l.briefingDoor);
        FillPoly(cv, Inset(l.briefingDoor, 0.82, 0.9), carrier ? 0x6A7076 : 0x6A4424);
        Disc(cv, c.x - (c.x - l.briefingDoor[0].x) * 0.6, c.y, 4, 0xC8A040);
    }
    if (l.briefSignX1 > l.briefSignX0)
        Sign(cv, l.briefSignX0, l.briefSignY0, l.briefSignX1, l.briefSignY1, "BRIEFING", 0xC8A040, 0x2A1A08);
    // The map table of the fields: green land, blue water, the fields marked.
    FillPoly(cv, l.mapTable, 0x3A2614);
    {
        const Pt c = Centre(l.mapTable);
        const double cx = c.x, cy = c.y;
        FillPoly(cv, Inset(l.mapTable, 0.9, 0.7), 0x6A8A5A);
        Disc(cv, cx - 60, cy, 14, 0x4A6A8A);
        for (int i = 0; i < 5; ++i) Disc(cv, cx - 120 + i * 60, cy - 6 + (i % 2) * 10, 3.5, i % 2 ? 0xA02020 : 0x2848A0);
    }
    // The field telephone on its crate.
    FillPoly(cv, l.phone, 0x5A4428);
    {
        const Pt c = Centre(l.phone);
        const double cx = c.x, cy = c.y;
        Rect(cv, cx - 40, cy - 28, cx + 40, cy + 14, 0x3A3C30);
        Rect(cv, cx - 34, cy - 22, cx + 34, cy + 8, 0x4E5242);
        Disc(cv, cx - 16, cy - 8, 9, 0x1E1E18);
        Disc(cv, cx + 16, cy - 8, 5, 0xC8B070);
        Line(cv, cx + 40, cy - 10, cx + 56, cy - 34, 0x1E1E18, 3);
    }
    // The desk under the two ledgers: the aircraft in a buff cover, the vehicles in a green one.
    {
        double x0 = 1e9, y0 = 1e9, x1 = -1e9, y1 = -1e9;
        for (const auto* book : {&l.planeBook, &l.vehicleBook})
            for (const Pt& p : *book) x0 = std::min(x0, p.x), y0 = std::min(y0, p.y), x1 = std::max(x1, p.x), y1 = std::max(y1, p.y);
        Rect(cv, x0 - 14, y0 - 8, x1 + 14, y1 + 10, 0x5A3A1E);
        Rect(cv, x0 - 10, y1 + 10, x0 - 2, y1 + 70, 0x3A2614);
        Rect(cv, x1 + 2, y1 + 10, x1 + 10, y1 + 70, 0x3A2614);
    }
    FillPoly(cv, l.planeBook, 0xB89858);
    FillPoly(cv, l.vehicleBook, 0x4A6A3A);
    Line(cv, l.planeBook[0].x + 6, l.planeBook[0].y + 8, l.planeBook[1].x - 6, l.planeBook[1].y + 8, 0x5A4020, 1.5);
    Line(cv, l.vehicleBook[0].x + 6, l.vehicleBook[0].y + 8, l.vehicleBook[1].x - 6, l.vehicleBook[1].y + 8, 0x203018, 1.5);
}

}  // namespace artgen
