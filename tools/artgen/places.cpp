/*
 * Paints rooms, popup boards, closing screens and film frames onto a vector canvas, and reads the
 * text list that describes the film frames. Each painter works from back to front in literal
 * design coordinates, so later shapes cover earlier ones and the order of calls is part of the
 * picture. The painters call helpers for whole objects, which scale and turn their outlines and
 * hand them to small primitives for polygons, rectangles, discs and lines. All of them share the
 * canvas's current path, colour, line width and font, so a path has to be filled or stroked before
 * the next shape begins.
 */
#include "places.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>

namespace artgen {

namespace {

using gfx::VectorCanvas;

// ---- Shapes ----

struct Box {
    // Since y grows downwards, (x0, y0) is the top left corner and (x1, y1) the bottom right one.
    double x0, y0, x1, y1;
};

Box Bounds(const std::vector<Pt>& pts) {
    // Starts inside out so that the first point replaces all four sides. An empty list would
    // return this inverted box, so callers must pass at least one point.
    Box b{1e9, 1e9, -1e9, -1e9};
    for (const Pt& p : pts) {
        b.x0 = std::min(b.x0, p.x), b.x1 = std::max(b.x1, p.x);
        b.y0 = std::min(b.y0, p.y), b.y1 = std::max(b.y1, p.y);
    }
    return b;
}

// A shape given in its own unit coordinates (x forward, y to the right), placed at (cx, cy),
// scaled by s and turned by `deg` degrees.
std::vector<Pt> Place(const std::vector<Pt>& unit, double cx, double cy, double s, double deg) {
    // Because y grows downwards, a positive angle turns clockwise on the screen: 0 points the nose
    // to the right and -90 points it up. A nose at (0.95, 0) with scale 100 and -90 degrees lands
    // 95 above the centre.
    const double a = deg * M_PI / 180, c = std::cos(a), sn = std::sin(a);
    std::vector<Pt> out;
    for (const Pt& p : unit) out.push_back({cx + (p.x * c - p.y * sn) * s, cy + (p.x * sn + p.y * c) * s});
    return out;
}

// A fighter seen from below: fuselage, elliptical wings and the tailplane (unit: half span 1).
void FighterFromBelow(VectorCanvas& cv, double cx, double cy, double halfSpan, double deg, uint32_t c) {
    // The outline runs once round the body from the nose, and its y values mirror each other about
    // 0. Lengths are in half spans, so the whole aircraft grows with one number.
    const std::vector<Pt> fuselage = {{0.95, 0},     {0.85, -0.09}, {0.4, -0.11}, {-0.6, -0.06},
                                      {-0.95, -0.03}, {-0.95, 0.03}, {-0.6, 0.06}, {0.4, 0.11}, {0.85, 0.09}};
    std::vector<Pt> wing;
    // The leading edge, from the left tip at y = -1 to the right tip at y = 1. Stepping by angle
    // instead of by y crowds the points near the tips, where the ellipse bends most. At the root
    // the edge lies at 0.25 + 0.18 = 0.43, at the tips at 0.25.
    for (int i = 0; i <= 16; ++i) {
        const double t = M_PI * i / 16, y = -std::cos(t);
        wing.push_back({0.25 + 0.18 * std::sin(t) * std::sqrt(1 - 0.3 * y * y), y});
    }
    // The trailing edge runs back from right to left, so the polygon closes round the wing. Run in
    // the same direction as the first loop, the outline would cross itself. At the root it lies at
    // 0.13, which gives a chord of 0.30.
    for (int i = 16; i >= 0; --i) {
        const double t = M_PI * i / 16, y = -std::cos(t);
        wing.push_back({0.25 - 0.12 * std::sin(t), y});
    }
    const std::vector<Pt> tail = {{-0.7, -0.35}, {-0.62, -0.35}, {-0.62, 0.35}, {-0.7, 0.35}, {-0.82, 0.3}, {-0.82, -0.3}};
    FillPoly(cv, Place(wing, cx, cy, halfSpan, deg), c);
    FillPoly(cv, Place(tail, cx, cy, halfSpan, deg), c);
    FillPoly(cv, Place(fuselage, cx, cy, halfSpan, deg), c);
    // A list of one point lets Place do the turning, so the propeller follows the nose at any
    // heading. The disc comes last because it is translucent and must tint what lies under it.
    const std::vector<Pt> nose = Place({{0.97, 0}}, cx, cy, halfSpan, deg);
    Disc(cv, nose[0].x, nose[0].y, halfSpan * 0.22, 0xC8C8C8, 0.35);  // the propeller's disc
}

// A four-engined bomber seen from below.
void BomberFromBelow(VectorCanvas& cv, double cx, double cy, double halfSpan, double deg, uint32_t c) {
    // The same unit system as the fighter: half span 1, nose towards positive x. The engines
    // further down are placed against this leading edge, which runs from 0.36 near the root to 0.2
    // at the tips, so a change of wing shape has to be checked against them.
    const std::vector<Pt> wing = {{0.2, -1}, {0.28, -0.9}, {0.36, -0.1}, {0.36, 0.1}, {0.28, 0.9}, {0.2, 1},
                                  {0.12, 1}, {0.05, 0.1},  {0.05, -0.1}, {0.12, -1}};
    const std::vector<Pt> fuselage = {{0.75, 0}, {0.7, -0.07}, {-0.6, -0.05}, {-0.7, 0}, {-0.6, 0.05}, {0.7, 0.07}};
    const std::vector<Pt> tail = {{-0.5, -0.32}, {-0.45, -0.32}, {-0.45, 0.32}, {-0.5, 0.32}, {-0.64, 0.25}, {-0.64, -0.25}};
    FillPoly(cv, Place(wing, cx, cy, halfSpan, deg), c);
    FillPoly(cv, Place(tail, cx, cy, halfSpan, deg), c);
    FillPoly(cv, Place(fuselage, cx, cy, halfSpan, deg), c);
    // The engines sit in mirrored pairs. Each nacelle starts inside the wing at 0.15 and ends at
    // 0.48, ahead of the leading edge, with the propeller disc just in front at 0.5. With a radius
    // of 0.09 and centres 0.32 apart, neighbouring discs on one wing do not touch.
    for (double y : {-0.62, -0.3, 0.3, 0.62}) {
        const std::vector<Pt> e = Place({{0.48, y - 0.035}, {0.48, y + 0.035}, {0.15, y + 0.04}, {0.15, y - 0.04}}, cx, cy,
                                        halfSpan, deg);
        FillPoly(cv, e, c);
        const std::vector<Pt> p = Place({{0.5, y}}, cx, cy, halfSpan, deg);
        Disc(cv, p[0].x, p[0].y, halfSpan * 0.09, 0xC8C8C8, 0.35);
    }
}

// A single-engined fighter on its wheels, seen from the left side (length from nose to tail).
void FighterSide(VectorCanvas& cv, double x, double y, double len, uint32_t body, uint32_t trim) {
    // All measures below are hundredths of the length, so wheel sizes and line widths are
    // multiplied by u as well. P turns heights above the ground into canvas y by subtracting. With
    // x 60, y 735 and length 560, u is 5.6 and the wheel centre P(22, 2.5) falls at (183.2, 721).
    const double u = len / 100;  // x: 0 the spinner, 100 the rudder; y: 0 the ground line
    auto P = [&](double px, double py) { return Pt{x + px * u, y - py * u}; };
    // Undercarriage first, behind the wing.
    Line(cv, P(24, 8).x, P(24, 8).y, P(22, 2).x, P(22, 2).y, 0x303030, 1.6 * u);
    Disc(cv, P(22, 2.5).x, P(22, 2.5).y, 3.2 * u, 0x202020);
    Disc(cv, P(22, 2.5).x, P(22, 2.5).y, 1.2 * u, 0x808080);
    Disc(cv, P(92, 5).x, P(92, 5).y, 1.4 * u, 0x202020);
    // Fuselage.
    Poly(cv, {P(2, 13), P(8, 18), P(30, 19), P(42, 23), P(52, 23), P(60, 19), P(90, 15), P(98, 24), P(103, 24),
              P(101, 13), P(92, 9), P(40, 8), P(12, 8), P(4, 10)});
    // The fuselage is filled twice: first with this light-to-dark gradient, then with the body
    // colour at 0.55, which lets the shading show through. The two point lists must stay
    // identical, or an edge of one fill would show beside the other.
    cv.SetLinearGradient(0, P(0, 24).y, 0, P(0, 8).y, {{0, 0.72, 0.74, 0.62}, {1, 0.33, 0.36, 0.27}});
    cv.Fill();
    FillPoly(cv, {P(2, 13), P(8, 18), P(30, 19), P(42, 23), P(52, 23), P(60, 19), P(90, 15), P(98, 24), P(103, 24),
                  P(101, 13), P(92, 9), P(40, 8), P(12, 8), P(4, 10)},
             body, 0.55);
    // Canopy, wing root, exhausts, markings.
    FillPoly(cv, {P(42, 22.5), P(45, 27), P(52, 27.5), P(56, 23), P(50, 22.5)}, 0x9AB8D0);
    Line(cv, P(48, 22.5).x, P(48, 22.5).y, P(49, 27.3).x, P(49, 27.3).y, 0x404040, 0.5 * u);
    FillPoly(cv, {P(18, 10), P(44, 9), P(46, 12), P(20, 13)}, 0x303828);
    for (int i = 0; i < 3; ++i) Rect(cv, P(12 + i * 4, 16).x, P(12, 16).y, P(14.5 + i * 4, 16).x, P(12, 14.6).y, 0x202020);
    Disc(cv, P(70, 14).x, P(70, 14).y, 3.6 * u, trim);
    Disc(cv, P(70, 14).x, P(70, 14).y, 2.2 * u, 0xF0F0F0);
    // The blue trim 0x2040A0 gets a red centre and so becomes a three-coloured roundel. Any other
    // trim keeps its own colour in the middle, which leaves the toned fighter of the preflight
    // frames free of red.
    Disc(cv, P(70, 14).x, P(70, 14).y, 1.1 * u, trim == 0x2040A0 ? 0xC02020 : trim);
    // Spinner and the propeller blurred by its turning.
    FillPoly(cv, {P(-1, 14), P(2, 18), P(3, 10)}, 0x303030);
    SetColour(cv, 0xC0C0C0, 0.3);
    // The rectangle starts at its top edge, height 27, and reaches 22 units down to height 5.
    // Being translucent, it goes on after the nose and the spinner.
    cv.Rectangle(P(-1.5, 0).x, P(0, 27).y, 2 * u, 22 * u);
    cv.Fill();
}

// A hangar seen from the front: arched roof, corrugated walls, open doors and its dark inside.
void HangarFront(VectorCanvas& cv, double x0, double y0, double x1, double y1, uint32_t wall, double roofRise) {
    // The wall fills the box from y0 at the eaves to y1 on the ground; the roof rises above y0,
    // outside that box, and overhangs 8 at each side. Door and aircraft are fractions of the box,
    // so hangars of any size keep their proportions.
    const double w = x1 - x0;
    Poly(cv, {{x0, y1}, {x0, y0}, {x1, y0}, {x1, y1}});
    SetColour(cv, wall);
    cv.Fill();
    cv.MoveTo(x0 - 8, y0 + 2);
    // Both control points lie roofRise above the eaves, but a cubic curve reaches three quarters
    // of that height. With a rise of 70 and y0 = 408 the crest is at about 356, not 338.
    cv.CurveTo(x0 + w * 0.15, y0 - roofRise, x0 + w * 0.85, y0 - roofRise, x1 + 8, y0 + 2);
    cv.ClosePath();
    cv.SetLinearGradient(0, y0 - roofRise, 0, y0, {{0, 0.62, 0.62, 0.6}, {1, 0.38, 0.38, 0.37}});
    cv.Fill();
    SetColour(cv, 0x000000, 0.18);
    cv.SetLineWidth(1.2);
    // The corrugation is gathered into one path and stroked once after the loop. It covers the
    // whole wall, and the door painted next hides the lines where the opening is.
    for (double x = x0 + 6; x < x1; x += 9) {
        cv.MoveTo(x, y0);
        cv.LineTo(x, y1);
    }
    cv.Stroke();
    // The open door and the nose of an aircraft inside.
    const double dx0 = x0 + w * 0.18, dx1 = x1 - w * 0.18, dy0 = y0 + (y1 - y0) * 0.18;
    Rect(cv, dx0, dy0, dx1, y1, 0x1E1A16);
    Rect(cv, dx0 - 6, dy0 - 6, dx1 + 6, dy0, 0x55504A);
    const double mid = (dx0 + dx1) / 2, h = y1 - dy0;
    // The aircraft is measured from the door: its wing takes 90 per cent of the opening's width,
    // and the heights count up from the ground as fractions of the opening's height.
    FillPoly(cv, {{mid - (dx1 - dx0) * 0.45, y1 - h * 0.55}, {mid + (dx1 - dx0) * 0.45, y1 - h * 0.55},
                  {mid + (dx1 - dx0) * 0.45, y1 - h * 0.48}, {mid - (dx1 - dx0) * 0.45, y1 - h * 0.48}},
             0x4A5038);
    Disc(cv, mid, y1 - h * 0.52, h * 0.13, 0x3E4430);
    Disc(cv, mid, y1 - h * 0.52, h * 0.2, 0xB0B0B0, 0.18);
    Disc(cv, mid - h * 0.22, y1 - h * 0.1, h * 0.07, 0x101010);
    Disc(cv, mid + h * 0.22, y1 - h * 0.1, h * 0.07, 0x101010);
}

// The control tower: a two-storey block with the glazed cab and its rail on top.
void Tower(VectorCanvas& cv, double x0, double y0, double x1, double y1) {
    // Widths follow the box, but heights are fixed distances: the cab and the windows hang from
    // y0, the door stands on y1. The lower windows end at y0 + 138 and the door begins at y1 - 30,
    // so a tower less than 168 high would have them overlap. The mast needs another 40 above y0.
    const double w = x1 - x0;
    Rect(cv, x0, y0 + 70, x1, y1, 0xD8D0B8);
    Rect(cv, x0 + w * 0.12, y0 + 20, x1 - w * 0.12, y0 + 70, 0xD0C8B0);
    Rect(cv, x0 + w * 0.16, y0 + 26, x1 - w * 0.16, y0 + 58, 0x6A90B0);
    for (int i = 1; i < 4; ++i)
        Line(cv, x0 + w * 0.16 + i * (w * 0.68) / 4, y0 + 26, x0 + w * 0.16 + i * (w * 0.68) / 4, y0 + 58, 0x303030, 2);
    Rect(cv, x0 + w * 0.08, y0 + 14, x1 - w * 0.08, y0 + 20, 0x505050);
    Line(cv, x0 - 4, y0 + 70, x1 + 4, y0 + 70, 0x404040, 3);
    for (double x = x0; x <= x1; x += 8) Line(cv, x, y0 + 62, x, y0 + 70, 0x404040, 1.5);
    Line(cv, x0 - 4, y0 + 62, x1 + 4, y0 + 62, 0x404040, 2);
    // Two rows of three windows share the width less a margin of 10 on each side. For a tower 100
    // wide each gets 26.7, of which 10 is the gap, leaving panes about 16.7 wide.
    for (int r = 0; r < 2; ++r)
        for (int c = 0; c < 3; ++c)
            Rect(cv, x0 + 10 + c * (w - 20) / 3, y0 + 84 + r * 34, x0 + 10 + c * (w - 20) / 3 + (w - 20) / 3 - 10,
                 y0 + 104 + r * 34, 0x40505A);
    Rect(cv, x0 + w * 0.4, y1 - 30, x0 + w * 0.6, y1, 0x5A4030);
    // The mast and its windsock.
    Line(cv, x1 - 10, y0 + 14, x1 - 10, y0 - 40, 0x505050, 2);
    // Each of the four bands is 9 long and loses 1.2 at the top and at the bottom, so the sock
    // narrows from 10 high at the mast to 0.4 at its end. Each band starts with the height the
    // last one ended with, which keeps the edges unbroken.
    for (int i = 0; i < 4; ++i) {
        SetColour(cv, i % 2 ? 0xFFFFFF : 0xE05020);
        cv.MoveTo(x1 - 10 + i * 9, y0 - 40 + i * 1.2);
        cv.LineTo(x1 - 10 + i * 9 + 9, y0 - 40 + (i + 1) * 1.2);
        cv.LineTo(x1 - 10 + i * 9 + 9, y0 - 30 - (i + 1) * 1.2);
        cv.LineTo(x1 - 10 + i * 9, y0 - 30 - i * 1.2);
        cv.ClosePath();
        cv.Fill();
    }
}

// A film projector on its stand: two reels above the body, the lens and its beam.
void Projector(VectorCanvas& cv, double x, double y, double s) {
    // Unlike the side view of the fighter, y grows downwards here. The feet of the stand are at
    // 118 units, so a projector meant to stand on something needs its y set to that surface less
    // 118 * s.
    auto P = [&](double px, double py) { return Pt{x + px * s, y + py * s}; };
    SetColour(cv, 0xFFF6C0, 0.35);
    // The beam widens from 8 units at the lens to 90 at its far end. It is painted before the
    // body, so the lens covers the place where it starts.
    Poly(cv, {P(-10, 52), P(-90, 20), P(-90, 110), P(-10, 60)});
    cv.Fill();
    Line(cv, P(20, 75).x, P(20, 75).y, P(8, 118).x, P(8, 118).y, 0x3A3A3A, 2.5 * s);
    Line(cv, P(50, 75).x, P(50, 75).y, P(62, 118).x, P(62, 118).y, 0x3A3A3A, 2.5 * s);
    Line(cv, P(35, 75).x, P(35, 75).y, P(35, 118).x, P(35, 118).y, 0x3A3A3A, 2.5 * s);
    Rect(cv, P(0, 44).x, P(0, 44).y, P(72, 76).x, P(72, 76).y, 0x2E2E30);
    Rect(cv, P(-14, 50).x, P(-14, 50).y, P(0, 62).x, P(0, 62).y, 0x1A1A1A);
    for (const Pt& c : {P(18, 22), P(56, 24)}) {
        Disc(cv, c.x, c.y, 17 * s, 0x3A3A3E);
        Disc(cv, c.x, c.y, 14 * s, 0x6A6A70);
        for (int k = 0; k < 3; ++k) {
            const double a = k * 2 * M_PI / 3 + 0.4;
            Line(cv, c.x, c.y, c.x + std::cos(a) * 13 * s, c.y + std::sin(a) * 13 * s, 0x2A2A2A, 2.5 * s);
        }
        Disc(cv, c.x, c.y, 3 * s, 0x202020);
    }
    Line(cv, P(18, 38).x, P(18, 38).y, P(10, 48).x, P(10, 48).y, 0x151515, 1.2 * s);
    Line(cv, P(56, 40).x, P(56, 40).y, P(64, 48).x, P(64, 48).y, 0x151515, 1.2 * s);
}

// A sheep grazing: a woolly body, a dark head and legs.
void Sheep(VectorCanvas& cv, double x, double y, double s) {
    // The legs come first so that the wool hides their upper ends.
    for (double lx : {-14.0, -6.0, 8.0, 15.0}) Line(cv, x + lx * s, y + 6 * s, x + lx * s, y + 24 * s, 0x202020, 3 * s);
    // Each entry gives the offset from the sheep's centre and the radius of one tuft, before
    // scaling.
    const double wool[][3] = {{-12, 0, 11}, {-2, -4, 12}, {9, -2, 12}, {14, 4, 10}, {-10, 8, 10}, {2, 8, 11}};
    for (auto& w : wool) Disc(cv, x + w[0] * s, y + w[1] * s, w[2] * s, 0xE8E4D8);
    // The lighter tufts need a loop of their own: mixed into the first one, each large disc would
    // cover the highlights of its neighbours. The shift up and to the left makes the light seem to
    // come from there.
    for (auto& w : wool) Disc(cv, x + w[0] * s - 2 * s, y + w[1] * s - 2 * s, w[2] * s * 0.6, 0xF8F6EE);
    Poly(cv, {{x - 22 * s, y - 6 * s}, {x - 34 * s, y + 4 * s}, {x - 30 * s, y + 12 * s}, {x - 20 * s, y + 6 * s}});
    SetColour(cv, 0x2A2420);
    cv.Fill();
    Disc(cv, x - 24 * s, y - 8 * s, 4 * s, 0x2A2420);
}

// A wooden board on two posts, its face a quadrilateral.
void BoardOnPosts(VectorCanvas& cv, const std::vector<Pt>& face, uint32_t wood, uint32_t faceColour) {
    // The posts are placed from the bounding box, at a fifth and four fifths of its width, and
    // painted first so that the face hides their upper parts. They begin 10 below the top of the
    // box and end 14 below its bottom.
    const Box b = Bounds(face);
    Line(cv, b.x0 + (b.x1 - b.x0) * 0.2, b.y0 + 10, b.x0 + (b.x1 - b.x0) * 0.2, b.y1 + 14, wood, 5);
    Line(cv, b.x0 + (b.x1 - b.x0) * 0.8, b.y0 + 10, b.x0 + (b.x1 - b.x0) * 0.8, b.y1 + 14, wood, 5);
    Poly(cv, face);
    SetColour(cv, faceColour);
    // Keeps the outline for the frame, so the points need not be laid down again. The stroke is
    // centred on the edge, half of it inside the face, and therefore has to follow the fill.
    cv.FillPreserve();
    SetColour(cv, wood);
    cv.SetLineWidth(4);
    cv.Stroke();
}

// Lines of chalk writing inside a box.
void ChalkLines(VectorCanvas& cv, double x0, double y0, double x1, double y1, int rows, unsigned seed, double alpha = 0.7) {
    SetColour(cv, 0xE8E8E0, alpha);
    cv.SetLineWidth(1.6);
    // A small generator of its own makes the writing depend on the seed alone, so the same board
    // comes out the same on each run. Unsigned overflow is well defined and simply wraps. The
    // upper bits are used because the low bits of such a generator repeat after short cycles.
    unsigned r = seed;
    auto next = [&] { return (r = r * 1103515245u + 12345u) >> 16; };
    const double step = (y1 - y0) / rows;
    for (int i = 0; i < rows; ++i) {
        double x = x0;
        const double y = y0 + step * (i + 0.5);
        // Gives a ragged right margin: a row stops short by 0 to 39 parts in 160, at most about a
        // quarter of the width.
        const double end = x1 - (next() % 40) * (x1 - x0) / 160;
        while (x < end) {
            // A word is 8 to 33 long and followed by a gap of 6, so x advances by at least 14 each
            // time and the loop ends.
            const double len = 8 + next() % 26;
            cv.MoveTo(x, y + (next() % 3) - 1);
            // The pen moves 3 to the right at each step and swings between 1.5 below and 2.5 above
            // the row: t = 0 gives 1.5, t = 3 gives -2.5, t = 6 gives 1.5 again. The test against
            // end cuts a word off at the margin.
            for (double t = 0; t < len && x + t < end; t += 3) cv.LineTo(x + t, y + ((static_cast<int>(t) / 3) % 2 ? -2.5 : 1.5));
            x += len + 6;
        }
        cv.Stroke();
    }
}

// A chalkboard in its wooden frame, on a quadrilateral.
void Chalkboard(VectorCanvas& cv, const std::vector<Pt>& quad, unsigned seed) {
    Poly(cv, quad);
    SetColour(cv, 0x1E4A30);
    cv.FillPreserve();
    SetColour(cv, 0x6A4A2A);
    cv.SetLineWidth(9);
    cv.Stroke();
    const Box b = Bounds(quad);
    // The writing fills a plain rectangle inside the bounding box, not the slanted outline itself.
    // The insets have to be large enough to keep it off the leaning frame, and the 60 at the top
    // leaves room for the small aircraft and the underline.
    ChalkLines(cv, b.x0 + 22, b.y0 + 60, b.x1 - 22, b.y1 - 24, 9, seed);
    // A heading underlined.
    SetColour(cv, 0xF0F0E8, 0.85);
    cv.SetLineWidth(3);
    cv.MoveTo(b.x0 + (b.x1 - b.x0) * 0.25, b.y0 + 38);
    cv.LineTo(b.x0 + (b.x1 - b.x0) * 0.75, b.y0 + 34);
    cv.Stroke();
    FighterFromBelow(cv, b.x0 + (b.x1 - b.x0) * 0.5, b.y0 + 26, 18, -90, 0xE0E0D8);
}

// The ground seen through an opening: sky above its middle, field and a hangar below.
void ViewOutside(VectorCanvas& cv, const std::vector<Pt>& opening) {
    // The opening may have any number of corners, because the scene is laid out from its bounding
    // box. The sky fills the opening, and the horizon lies 58 per cent of the way down.
    const Box b = Bounds(opening);
    const double horizon = b.y0 + (b.y1 - b.y0) * 0.58;
    Poly(cv, opening);
    cv.SetLinearGradient(0, b.y0, 0, horizon, {{0, 0.35, 0.55, 0.8}, {1, 0.8, 0.86, 0.92}});
    cv.Fill();
    std::vector<Pt> ground;
    // Corners above the horizon are pulled down to it with their x unchanged, and lower ones stay,
    // which leaves the lower part of the opening. For the first door the box runs from 223 to 476,
    // so the horizon is at 369.7 and the two upper corners drop to that height.
    for (const Pt& p : opening) ground.push_back({p.x, std::max(p.y, horizon)});
    FillPoly(cv, ground, 0x5A7A3A);
    const double w = b.x1 - b.x0;
    // Nothing cuts the hangar off at the opening's edge, so it takes just the middle 40 per cent
    // of the width. An opening 60 wide or less goes without one.
    if (w > 60) HangarFront(cv, b.x0 + w * 0.3, horizon - (b.y1 - b.y0) * 0.1, b.x0 + w * 0.7, horizon + 4, 0x9A8A6A, (b.y1 - b.y0) * 0.08);
    Poly(cv, opening);
    SetColour(cv, 0x4A3A28);
    // The frame goes on last and covers the edges of sky and ground.
    cv.SetLineWidth(8);
    cv.Stroke();
}

// A little map: sea, land shaped by the theater, routes and pins.
void TheaterMap(VectorCanvas& cv, const std::vector<Pt>& quad, int war, double shade) {
    // The quadrilateral must have four corners in the order top left, top right, bottom right,
    // bottom left, since M reads them by index. The value war selects the kind of landscape and is
    // not the theater number; callers convert it first.
    Poly(cv, quad);
    SetColour(cv, war == 1 ? 0xC8B890 : 0x6A90B0, shade);
    cv.Fill();
    const Box b = Bounds(quad);
    // Maps u across and v down, both 0 to 1, into the quadrilateral, so one drawing serves both
    // the upright pictures and the slanting table. On the operations table M(0.5, 0.5) takes (195,
    // 493) on the upper edge and (315, 542) on the lower, and returns (255, 517.5).
    auto M = [&](double u, double v) {
        // Bilinear inside the quadrilateral (corners 0..3 in order).
        const Pt a{quad[0].x + (quad[1].x - quad[0].x) * u, quad[0].y + (quad[1].y - quad[0].y) * u};
        const Pt c{quad[3].x + (quad[2].x - quad[3].x) * u, quad[3].y + (quad[2].y - quad[3].y) * u};
        return Pt{a.x + (c.x - a.x) * v, a.y + (c.y - a.y) * v};
    };
    (void)b;
    if (war == 0) {  // the Channel: England above, France below
        FillPoly(cv, {M(0, 0), M(1, 0), M(1, 0.3), M(0.7, 0.38), M(0.4, 0.3), M(0.15, 0.42), M(0, 0.35)}, 0x8AA860);
        FillPoly(cv, {M(0, 0.75), M(0.2, 0.62), M(0.45, 0.7), M(0.7, 0.58), M(1, 0.66), M(1, 1), M(0, 1)}, 0x9AB070);
    } else if (war == 1) {  // the trenches across fields
        SetColour(cv, 0x5A4A30);
        cv.SetLineWidth(2.5);
        // Two facing lines at 42 and 58 per cent of the height, each shifted by 0.03 up or down
        // according to the column, which gives the zigzag. Each line is stroked before the next
        // one starts.
        for (double v : {0.42, 0.58}) {
            cv.MoveTo(M(0, v).x, M(0, v).y);
            for (double u = 0.05; u <= 1.0; u += 0.05) cv.LineTo(M(u, v + (static_cast<int>(u * 20) % 2 ? 0.03 : -0.03)).x, M(u, v + (static_cast<int>(u * 20) % 2 ? 0.03 : -0.03)).y);
            cv.Stroke();
        }
    } else if (war == 2) {  // islands
        for (auto& i : std::vector<std::vector<double>>{{0.2, 0.3, 0.08}, {0.55, 0.6, 0.12}, {0.8, 0.25, 0.05}, {0.35, 0.78, 0.06}}) {
            const Pt c = M(i[0], i[1]);
            // The third number is a radius as a fraction of the map's width. Mapping a second
            // point turns it into canvas units, and the 2 added keeps the smallest islands
            // visible. On a picture 275 wide, 0.12 gives 33 + 2 = 35.
            const Pt e = M(i[0] + i[2], i[1]);
            Disc(cv, c.x, c.y, std::abs(e.x - c.x) + 2, 0x8AA860);
        }
    } else {  // the peninsula
        FillPoly(cv, {M(0.3, 0), M(0.75, 0), M(0.7, 0.35), M(0.62, 0.7), M(0.5, 1), M(0.4, 0.95), M(0.38, 0.6), M(0.3, 0.3)}, 0x9AA868);
    }
    // The route and its three pins are the same on each map, and are painted last so that land
    // does not hide them.
    SetColour(cv, 0xC02020);
    cv.SetLineWidth(2);
    cv.MoveTo(M(0.15, 0.2).x, M(0.15, 0.2).y);
    cv.LineTo(M(0.5, 0.5).x, M(0.5, 0.5).y);
    cv.LineTo(M(0.8, 0.75).x, M(0.8, 0.75).y);
    cv.Stroke();
    for (const Pt& p : {M(0.15, 0.2), M(0.5, 0.5), M(0.8, 0.75)}) Disc(cv, p.x, p.y, 3.5, 0xE03020);
}

// The insignia of each side: roundel, star, cross or disc.
void Insignia(VectorCanvas& cv, double x, double y, double r, int theater) {
    // Chosen by theater, not by war, since the two sides of one war wear different marks. Theaters
    // 1 and 5 reach the default with its cross, and so would any number outside 0 to 7.
    switch (theater) {
        case 0: case 4:  // the roundel
            Disc(cv, x, y, r, 0x203080); Disc(cv, x, y, r * 0.66, 0xF0F0F0); Disc(cv, x, y, r * 0.33, 0xC02020); break;
        case 2: case 6: {  // the white star on blue
            Disc(cv, x, y, r, 0x203080);
            std::vector<Pt> star;
            // Ten points 36 degrees apart, alternately on the outer and the inner radius, make the
            // five-pointed star. Starting at -90 degrees puts the first tip straight up, at 0.92 r
            // above the centre.
            for (int i = 0; i < 10; ++i) {
                const double a = -M_PI / 2 + i * M_PI / 5, rr = i % 2 ? r * 0.38 : r * 0.92;
                star.push_back({x + std::cos(a) * rr, y + std::sin(a) * rr});
            }
            FillPoly(cv, star, 0xF0F0F0);
            break;
        }
        case 3: Disc(cv, x, y, r, 0xF0F0F0); Disc(cv, x, y, r * 0.8, 0xC01818); break;
        case 7: {
            Disc(cv, x, y, r, 0xF0F0F0);
            std::vector<Pt> star;
            for (int i = 0; i < 10; ++i) {
                const double a = -M_PI / 2 + i * M_PI / 5, rr = i % 2 ? r * 0.36 : r * 0.9;
                star.push_back({x + std::cos(a) * rr, y + std::sin(a) * rr});
            }
            FillPoly(cv, star, 0xC01818);
            break;
        }
        default: {  // the crosses of the Central Powers and the Axis
            Rect(cv, x - r, y - r, x + r, y + r, 0xF0F0F0);
            // Theater 5 gets the broader arms: for r = 28 the half width is 9.5, against 7.8 for
            // theater 1.
            const double t = theater == 5 ? r * 0.34 : r * 0.28;
            Rect(cv, x - t, y - r * 0.9, x + t, y + r * 0.9, 0x101010);
            Rect(cv, x - r * 0.9, y - t, x + r * 0.9, y + t, 0x101010);
            break;
        }
    }
}

// Walls of the operations room by theater: warm wood, grey concrete, pale bamboo matting,
// dark timber, green-grey corrugated iron.
uint32_t OpsWall(int theater) {
    static const uint32_t walls[8] = {0x7A5A3A, 0x6A6A68, 0xA89A6A, 0x9A8A5A, 0x5A4430, 0x4E4A40, 0x5A6250, 0x6A6058};
    // The mask keeps the index within the eight entries, so 8 gives the same wall as 0.
    return walls[theater & 7];
}

// The doors back to the Main Airfield by theater (the rooms' own outlines).
const std::vector<Pt> kOpsSign[8] = {
    {{243, 147}, {321, 157}, {322, 190}, {243, 184}}, {{838, 30}, {971, 12}, {969, 61}, {836, 78}},
    {{846, 34}, {979, 14}, {976, 63}, {843, 78}},     {{838, 32}, {971, 12}, {970, 61}, {836, 77}},
    {{40, 120}, {166, 131}, {166, 175}, {40, 166}},   {{837, 32}, {973, 12}, {971, 61}, {836, 78}},
    {{838, 31}, {970, 12}, {969, 60}, {836, 77}},     {{838, 31}, {970, 12}, {969, 60}, {836, 77}},
};
// Indexed by theater in step with the signs above. The outlines have four to seven corners and do
// not all start at the same one, so code using them should rely on the bounding box and not on
// corner numbers. Both tables are filled at program start, so no painter that reads them may run
// from another file's static initialiser.
const std::vector<Pt> kOpsDoor[8] = {
    {{240, 476}, {233, 223}, {325, 226}, {329, 463}},
    {{0, 130}, {0, 390}, {371, 364}, {372, 161}},
    {{0, 134}, {558, 178}, {559, 375}, {0, 430}},
    {{0, 235}, {0, 510}, {377, 450}, {583, 483}, {586, 205}},
    {{349, 217}, {441, 221}, {443, 459}, {378, 449}, {352, 453}},
    {{0, 508}, {0, 468}, {79, 38}, {435, 39}, {587, 97}, {585, 482}, {377, 448}},
    {{0, 128}, {586, 180}, {586, 411}, {0, 490}},
    {{0, 81}, {335, 120}, {335, 380}, {0, 406}},
};

// A button of a popup: a brass plate with a symbol.
enum class Symbol { Help, Back, More, Close, Erase, Accept, Decline, Refresh };
// The symbol is centred and sized from the plate's height alone, with h as 30 per cent of it. On
// the plate from (34, 410) to (84, 440) the centre is (59, 425) and h is 9. The widest symbol
// reaches 1.4 h to each side, so a plate must not be much narrower than it is high.
void Button(VectorCanvas& cv, double x0, double y0, double x1, double y1, Symbol s) {
    Rect(cv, x0, y0, x1, y1, 0x8A6A30);
    Rect(cv, x0 + 2, y0 + 2, x1 - 2, y1 - 2, 0xC8A050);
    Rect(cv, x0 + 4, y1 - 6, x1 - 2, y1 - 2, 0x8A6A30, 0.6);
    const double cx = (x0 + x1) / 2, cy = (y0 + y1) / 2, h = (y1 - y0) * 0.3;
    // Colour and width for the symbols made of strokes. The filled ones pass their colour
    // themselves, and a case that wants another colour sets it again before its own stroke.
    SetColour(cv, 0x2A1A08);
    cv.SetLineWidth(3);
    switch (s) {
        case Symbol::Help:
            // With y downwards the angles run clockwise: the hook starts at the left, passes over
            // the top and ends at the lower right, and the line carries on from there to the stem.
            // It must be stroked before the dot, because Disc starts shapes and sets a colour of
            // its own.
            cv.Arc(cx, cy - h * 0.4, h * 0.55, M_PI * 1.05, M_PI * 2.3);
            cv.LineTo(cx, cy + h * 0.4);
            cv.Stroke();
            Disc(cv, cx, cy + h * 0.95, 2, 0x2A1A08);
            break;
        case Symbol::Back: FillPoly(cv, {{cx - h, cy}, {cx + h, cy - h}, {cx + h, cy + h}}, 0x2A1A08); break;
        case Symbol::More: FillPoly(cv, {{cx + h, cy}, {cx - h, cy - h}, {cx - h, cy + h}}, 0x2A1A08); break;
        case Symbol::Close:
        case Symbol::Decline:
            // Close and Decline share the cross, and Decline differs in being red.
            SetColour(cv, s == Symbol::Decline ? 0x901010 : 0x2A1A08);
            cv.MoveTo(cx - h, cy - h); cv.LineTo(cx + h, cy + h);
            cv.MoveTo(cx + h, cy - h); cv.LineTo(cx - h, cy + h);
            cv.Stroke();
            break;
        case Symbol::Accept:
            SetColour(cv, 0x106010);
            cv.MoveTo(cx - h, cy); cv.LineTo(cx - h * 0.2, cy + h); cv.LineTo(cx + h * 1.2, cy - h);
            cv.Stroke();
            break;
        case Symbol::Refresh:
            // The arc leaves a gap of 72 degrees on the right, and the arrowhead is set at its
            // upper end.
            cv.Arc(cx, cy, h, M_PI * 0.2, M_PI * 1.8);
            cv.Stroke();
            FillPoly(cv, {{cx + h * 0.5, cy - h * 0.9}, {cx + h * 1.4, cy - h * 0.9}, {cx + h * 1.0, cy}}, 0x2A1A08);
            break;
        case Symbol::Erase:
            Rect(cv, cx - h * 1.4, cy - h * 0.6, cx + h * 1.4, cy + h * 0.6, 0x3A3A3A);
            Rect(cv, cx - h * 1.4, cy + h * 0.2, cx + h * 1.4, cy + h * 0.6, 0xE0D8C0);
            break;
    }
}

// The font has to be chosen before the text is measured, since the advance depends on it. The text
// is centred on cx, and y is the baseline, not the top. Nothing shrinks or wraps a text that is
// too long.
void Heading(VectorCanvas& cv, const std::string& text, double cx, double y, double size, uint32_t c) {
    cv.SetFont("Liberation Sans", size, true);
    SetColour(cv, c, 0.9);
    cv.MoveTo(cx - cv.TextAdvance(text) / 2, y);
    cv.ShowText(text);
}

// A popup's board: a wooden frame round a dark face, its heading, the buttons below.
void PopupBoard(VectorCanvas& cv, uint32_t face, const char* heading) {
    // The face ends at 396 and the frame at 400, so the strip of wood below is where the callers
    // put their buttons. A null heading leaves the top of the face empty.
    Rect(cv, 0, 0, 640, 480, 0x5A3E22);
    for (int i = 0; i < 12; ++i) Line(cv, 0, 6 + i * 40, 640, 10 + i * 40, 0x4A321A, 2);
    Rect(cv, 8, 8, 632, 400, 0x3A2814);
    Rect(cv, 12, 12, 628, 396, face);
    if (heading) Heading(cv, heading, 320, 28, 15, 0xE8E8E0);
}

}  // namespace

// Unpacks 0xRRGGBB into the 0 to 1 parts the canvas takes: 0xC8A040 becomes 200, 160 and 64 over
// 255. Bits above the lowest 24 are ignored, so opacity has to come through the separate argument.
void SetColour(VectorCanvas& cv, uint32_t c, double a) {
    cv.SetColour(((c >> 16) & 255) / 255.0, ((c >> 8) & 255) / 255.0, (c & 255) / 255.0, a);
}

// Lays down the closed outline and leaves filling or stroking to the caller, who can therefore use
// a gradient or keep the path for a frame. It reads the first point unconditionally, so the list
// must not be empty.
void Poly(VectorCanvas& cv, const std::vector<Pt>& pts) {
    cv.MoveTo(pts[0].x, pts[0].y);
    for (size_t i = 1; i < pts.size(); ++i) cv.LineTo(pts[i].x, pts[i].y);
    cv.ClosePath();
}

// Takes two opposite corners, top left first, and not a width and height as the canvas's own
// Rectangle does. Mixing up the two conventions moves or stretches the shape without any error.
void Rect(VectorCanvas& cv, double x0, double y0, double x1, double y1, uint32_t c, double a) {
    SetColour(cv, c, a);
    cv.Rectangle(x0, y0, x1 - x0, y1 - y0);
    cv.Fill();
}

// Needs an empty path when called: anything still pending would be filled together with the disc.
void Disc(VectorCanvas& cv, double x, double y, double r, uint32_t c, double a) {
    SetColour(cv, c, a);
    cv.Arc(x, y, r, 0, 2 * M_PI);
    cv.Fill();
}

void Line(VectorCanvas& cv, double x0, double y0, double x1, double y1, uint32_t c, double w) {
    SetColour(cv, c);
    cv.SetLineWidth(w);
    cv.MoveTo(x0, y0);
    cv.LineTo(x1, y1);
    cv.Stroke();
}

void FillPoly(VectorCanvas& cv, const std::vector<Pt>& pts, uint32_t c, double a) {
    Poly(cv, pts);
    SetColour(cv, c, a);
    cv.Fill();
}

// The 1024 x 768 outdoor scene. Sky and field come first, then the runway, the aircraft overhead,
// the buildings, the objects in front of them and last the nearest fighter.
void PaintMainAirfield(VectorCanvas& cv) {
    // Sky and clouds.
    cv.Rectangle(0, 0, 1024, 410);
    cv.SetLinearGradient(0, 0, 0, 410, {{0, 0.25, 0.45, 0.75}, {1, 0.78, 0.86, 0.94}});
    cv.Fill();
    const double clouds[][3] = {{120, 330, 40}, {170, 340, 30}, {600, 350, 35}, {660, 345, 28}, {920, 330, 30}};
    for (auto& c : clouds) Disc(cv, c[0], c[1], c[2], 0xFFFFFF, 0.75);
    // The field, the far runway with its marks and the near apron.
    cv.Rectangle(0, 400, 1024, 368);
    cv.SetLinearGradient(0, 400, 0, 768, {{0, 0.45, 0.6, 0.3}, {1, 0.25, 0.45, 0.15}});
    cv.Fill();
    FillPoly(cv, {{0, 404}, {1024, 398}, {1024, 414}, {0, 424}}, 0x8A8478);
    // The marks follow the slope of the runway: each lies 0.45 higher than the one before, 5.85
    // over the whole row, close to the 6 by which the runway's upper edge rises.
    for (int i = 0; i < 14; ++i) Rect(cv, 20 + i * 74, 409 - i * 0.45, 56 + i * 74, 411 - i * 0.45, 0xF0F0E8);
    FillPoly(cv, {{0, 560}, {700, 515}, {1024, 600}, {1024, 768}, {0, 768}}, 0x8A8272);
    // The flight overhead: where "Fly Online" is, three aircraft climbing out.
    BomberFromBelow(cv, 270, 190, 120, -28, 0x2C2A26);
    FighterFromBelow(cv, 497, 120, 45, -60, 0x2C2A26);
    FighterFromBelow(cv, 780, 170, 110, -20, 0x2C2A26);
    // The Setup hangar, the Missions hangar and the tower.
    HangarFront(cv, 140, 408, 452, 510, 0x9A8A6A, 70);
    HangarFront(cv, 548, 415, 792, 505, 0x8A7A5A, 55);
    Tower(cv, 800, 300, 900, 512);
    // The notice board of the credits, the projector of the films, the sheep and the gate.
    BoardOnPosts(cv, {{784, 515}, {921, 543}, {961, 587}, {775, 558}}, 0x5A3E22, 0xD8D0B0);
    // The four papers go down 7 for each 34 to the right, about the slope of the board's upper
    // edge, which falls 28 over 137.
    for (int i = 0; i < 4; ++i) Rect(cv, 800 + i * 34, 528 + i * 7, 826 + i * 34, 552 + i * 7, 0xF4F0E4);
    Rect(cv, 918, 530, 1008, 540, 0x5A3E22);
    // The stand's feet land at 466 + 118 * 0.62, about 539, just inside the shelf painted before
    // it, which runs from 530 to 540.
    Projector(cv, 934, 466, 0.62);
    Sheep(cv, 926, 650, 1.25);
    Line(cv, 60, 520, 60, 600, 0x5A3E22, 6);
    FillPoly(cv, {{34, 526}, {124, 526}, {144, 546}, {124, 566}, {34, 566}}, 0x9A6A3A);
    Line(cv, 50, 546, 112, 546, 0xF0E8D0, 4);
    FillPoly(cv, {{112, 536}, {126, 546}, {112, 556}}, 0xF0E8D0);
    // Instant Action: the fighter on the apron, ready to go.
    FighterSide(cv, 60, 735, 560, 0x4A5A38, 0x2040A0);
}

// The theater picks the wall, the door, the sign, the map and the insignia. It indexes the door
// and sign tables directly and must therefore be 0 to 7, although the wall colour would accept any
// number.
void PaintOpsRoom(VectorCanvas& cv, int theater, bool campaigns) {
    const uint32_t wall = OpsWall(theater);
    Rect(cv, 0, 0, 1024, 768, wall);
    for (int i = 0; i < 26; ++i) Line(cv, i * 40 + 10, 0, i * 40 + 10, 500, 0x000000, 1);
    Rect(cv, 0, 0, 1024, 90, 0x000000, 0.25);
    Rect(cv, 0, 470, 1024, 500, 0x2A1E12);
    Rect(cv, 0, 500, 1024, 768, 0x8A6440);
    for (int i = 0; i < 12; ++i) Line(cv, 0, 520 + i * 22, 1024, 520 + i * 22, 0x5A4028, 2);
    // The way back to the airfield and its sign.
    ViewOutside(cv, kOpsDoor[theater]);
    FillPoly(cv, kOpsSign[theater], 0x2A4A2A);
    {
        // The arrow is laid out in the sign's bounding box. For theater 0 the box runs from 243 to
        // 322, so the shaft goes from 259 to 296 and the head from 292 to 310; the overlap of 4
        // leaves no gap between them.
        const Box b = Bounds(kOpsSign[theater]);
        const double cy = (b.y0 + b.y1) / 2, h = (b.y1 - b.y0) * 0.25;
        Line(cv, b.x0 + 16, cy, b.x1 - 26, cy, 0xF0F0E0, 4);
        FillPoly(cv, {{b.x1 - 30, cy - h}, {b.x1 - 12, cy}, {b.x1 - 30, cy + h}}, 0xF0F0E0);
    }
    // The chalkboards: missions, and campaigns where the theater has them.
    if (campaigns) {
        // The seeds 11 to 18 and 29 to 36 do not overlap for the eight theaters, so the two boards
        // and the different rooms each get their own writing.
        Chalkboard(cv, {{611, 137}, {778, 121}, {773, 390}, {609, 379}}, 11 + theater);
        Chalkboard(cv, {{799, 118}, {1018, 98}, {1006, 409}, {794, 393}}, 29 + theater);
    } else {
        // Without campaigns a single board takes the space of both, from the left edge of the
        // first to the right edge of the second.
        Chalkboard(cv, {{611, 137}, {1018, 121}, {1006, 390}, {609, 379}}, 11 + theater);
    }
    // The operations table with its map.
    const std::vector<Pt> table = {{0, 514}, {376, 455}, {592, 491}, {59, 605}, {0, 583}};
    // The legs are painted before the table top, which hides their upper ends.
    for (const Pt& leg : {Pt{80, 600}, Pt{560, 495}, Pt{360, 470}})
        Rect(cv, leg.x - 6, leg.y, leg.x + 6, leg.y + 120, 0x2A1E12);
    FillPoly(cv, table, 0x5A3E22);
    // These two strips are the table's front edges moved down by 15 to give the top its thickness.
    // Their upper points repeat those of the table outline and have to change with it.
    FillPoly(cv, {{0, 583}, {59, 605}, {59, 620}, {0, 598}}, 0x3A2814);
    FillPoly(cv, {{59, 605}, {592, 491}, {592, 506}, {59, 620}}, 0x3A2814);
    // Theaters come in pairs, the two sides of one war, but the map numbers are in another order:
    // 0 and 1 give 0, 2 and 3 give 2, 4 and 5 give 1, 6 and 7 give 3. PaintTheaterRoom repeats
    // this mapping, and the two must agree or a room would show a different map from its picture.
    const int war = theater < 2 ? 0 : theater < 4 ? 2 : theater < 6 ? 1 : 3;
    TheaterMap(cv, {{20, 520}, {370, 466}, {560, 494}, {70, 590}}, war, 1.0);
    // The models on their stands: an aircraft and a vehicle.
    Rect(cv, 640, 540, 1024, 560, 0x3A2814);
    Line(cv, 734, 470, 734, 545, 0x2A2A2A, 3);
    FighterFromBelow(cv, 734, 470, 48, -135, 0x5A6A48);
    Rect(cv, 822, 540, 912, 548, 0x2A2A2A);
    FillPoly(cv, {{820, 500}, {910, 500}, {925, 530}, {805, 530}}, 0x5A5A40);
    FillPoly(cv, {{840, 482}, {890, 482}, {896, 500}, {834, 500}}, 0x6A6A4A);
    Line(cv, 890, 488, 935, 480, 0x3A3A2A, 5);
    // The wheels run from 818 to 913, inside the lower hull's 805 to 925.
    for (int i = 0; i < 6; ++i) Disc(cv, 818 + i * 19, 530, 7, 0x2A2A20);
    Insignia(cv, 865, 514, 8, theater);
    Insignia(cv, 540, 60, 28, theater);
}

void PaintTheaterRoom(VectorCanvas& cv) {
    Rect(cv, 0, 0, 1024, 768, 0x3A2A1C);
    for (int i = 0; i < 20; ++i) Line(cv, 0, i * 40 + 5, 1024, i * 40 + 12, 0x2E2014, 3);
    // The eight pictures: the second side of each war on the left, the first on the right.
    struct Frame {
        double x0, y0, x1, y1;
        int theater;
    };
    // Each picture carries its theater number with its place, so the order of the list does not
    // matter to the loop. The pictures do not overlap, even with the borders of 9 round them.
    const Frame frames[8] = {{46, 28, 319, 163, 1},   {699, 28, 974, 163, 0},  {46, 196, 319, 322, 3},
                             {699, 196, 974, 322, 2}, {46, 372, 319, 504, 5},  {699, 372, 974, 504, 4},
                             {46, 542, 319, 676, 7},  {699, 542, 974, 676, 6}};
    for (const Frame& f : frames) {
        Rect(cv, f.x0 - 9, f.y0 - 9, f.x1 + 9, f.y1 + 9, 0x8A6A30);
        Rect(cv, f.x0 - 4, f.y0 - 4, f.x1 + 4, f.y1 + 4, 0xC8A050);
        const int war = f.theater < 2 ? 0 : f.theater < 4 ? 2 : f.theater < 6 ? 1 : 3;
        TheaterMap(cv, {{f.x0, f.y0}, {f.x1, f.y0}, {f.x1, f.y1}, {f.x0, f.y1}}, war, 1.0);
        const double cx = (f.x0 + f.x1) / 2, cy = (f.y0 + f.y1) / 2;
        // The type of aircraft follows the war. The biplane is made of two fighters shifted by 10
        // along the heading, so that two wings show one behind the other.
        if (war == 1) {
            // The Great War: a biplane over the lines.
            FighterFromBelow(cv, cx, cy - 18, 40, -90, 0x3A2A1A);
            FighterFromBelow(cv, cx, cy - 8, 40, -90, 0x3A2A1A);
        } else if (war == 2) {
            FighterFromBelow(cv, cx + 30, cy - 10, 44, -70, 0x2A2A2A);
        } else {
            BomberFromBelow(cv, cx + 20, cy, 60, -80, 0x2A2A2A);
        }
        Insignia(cv, f.x0 + 26, f.y0 + 26, 16, f.theater);
    }
    // The centre: a globe on its stand.
    Disc(cv, 512, 360, 150, 0x2A4A7A);
    SetColour(cv, 0xE0E0D0, 0.35);
    cv.SetLineWidth(1.5);
    for (int i = -2; i <= 2; ++i) {
        // Half the length of a parallel, by Pythagoras: at 110 from the centre it is the root of
        // 22500 - 12100, about 102, and at the equator 150. A parallel more than 150 from the
        // centre would put a negative number under the root.
        const double half = std::sqrt(150.0 * 150.0 - (i * 55.0) * (i * 55.0));
        cv.MoveTo(512 - half, 360 + i * 55);
        cv.LineTo(512 + half, 360 + i * 55);
    }
    cv.Stroke();
    // The land goes on after the grid and covers its lines. The stand below starts at 510, the
    // foot of the globe (360 + 150).
    FillPoly(cv, {{440, 260}, {520, 240}, {560, 300}, {520, 360}, {470, 330}}, 0x6A8A4A);
    FillPoly(cv, {{560, 380}, {610, 370}, {620, 430}, {575, 460}}, 0x6A8A4A);
    Line(cv, 512, 510, 512, 560, 0x8A6A30, 8);
    Rect(cv, 452, 560, 572, 574, 0x8A6A30);
    // The two brass plates: help, and the way back to the operations room.
    Button(cv, 45, 711, 168, 746, Symbol::Help);
    Button(cv, 852, 711, 975, 746, Symbol::Back);
}

// The buttons lie in the wooden strip that PopupBoard leaves free below 400, and have to be
// painted after it because it covers the whole picture. The small aircraft fills the gap between
// More, which ends at 225, and Close, which starts at 541.
void PaintMissionList(VectorCanvas& cv) {
    PopupBoard(cv, 0x1E4A30, "MISSIONS");
    Button(cv, 34, 410, 84, 440, Symbol::Help);
    Button(cv, 97, 410, 153, 440, Symbol::Back);
    Button(cv, 172, 410, 225, 440, Symbol::More);
    Button(cv, 541, 405, 617, 437, Symbol::Close);
    FighterFromBelow(cv, 380, 440, 30, 0, 0x2A1E12);
}

void PaintCampaignList(VectorCanvas& cv) {
    PopupBoard(cv, 0x24402E, "CAMPAIGNS");
    Button(cv, 34, 412, 82, 442, Symbol::Help);
    Button(cv, 98, 412, 154, 442, Symbol::Back);
    Button(cv, 170, 412, 226, 442, Symbol::More);
    // The campaign board has one button more than the mission board, so its aircraft stands
    // further to the right, at 425.
    Button(cv, 242, 412, 306, 442, Symbol::Erase);
    Button(cv, 542, 408, 618, 438, Symbol::Close);
    BomberFromBelow(cv, 425, 440, 34, 0, 0x2A1E12);
}

void PaintOrders(VectorCanvas& cv) {
    // A leather folder with its dark page.
    Rect(cv, 0, 0, 640, 480, 0x3A2418);
    // A slightly lighter rectangle 2 larger on each side forms the thin rim of the page. The board
    // ends at 402, which leaves the leather free for the buttons from 408 on.
    Rect(cv, 6, 6, 634, 402, 0x2A2A2E);
    Rect(cv, 8, 8, 632, 400, 0x1E2024);
    Line(cv, 20, 36, 620, 36, 0x5A5A50, 1);
    Button(cv, 37, 408, 80, 436, Symbol::Help);
    Button(cv, 101, 408, 164, 436, Symbol::Accept);
    Button(cv, 186, 408, 260, 436, Symbol::Decline);
    Button(cv, 283, 408, 334, 436, Symbol::Back);
    Button(cv, 355, 408, 408, 436, Symbol::More);
    Disc(cv, 560, 440, 26, 0x8A1A1A);
    Disc(cv, 560, 440, 19, 0xA02424);
}

// The debriefings: a dark board with a frame, the buttons painted where their hot spots are.
void PaintDebrief(VectorCanvas& cv, bool campaign) {
    Rect(cv, 0, 0, 640, 480, 0x24303A);
    Rect(cv, 6, 6, 634, campaign ? 404 : 408, 0x2A2A2E);
    Rect(cv, 8, 8, 632, campaign ? 402 : 406, 0x1A1E22);
    // The two debriefings have separate button layouts, six here and eight for a campaign, so a
    // change to one does not carry over to the other.
    if (!campaign) {
        Button(cv, 36, 412, 84, 442, Symbol::Help);
        Button(cv, 98, 412, 152, 442, Symbol::Back);
        Button(cv, 168, 412, 226, 442, Symbol::More);
        Button(cv, 242, 412, 312, 442, Symbol::Accept);
        Button(cv, 331, 412, 399, 442, Symbol::Erase);
        Button(cv, 542, 410, 618, 440, Symbol::Close);
        return;
    }
    Button(cv, 38, 415, 80, 443, Symbol::Help);
    Button(cv, 108, 415, 152, 443, Symbol::Erase);
    // This button stands above the row and crosses the lower edge of the board at 402, so it has
    // to be painted after the board.
    Button(cv, 170, 385, 236, 405, Symbol::Back);
    Button(cv, 172, 415, 281, 443, Symbol::Accept);
    Button(cv, 305, 415, 353, 443, Symbol::Back);
    Button(cv, 377, 415, 426, 443, Symbol::More);
    Button(cv, 452, 415, 519, 443, Symbol::Erase);
    Button(cv, 542, 413, 617, 443, Symbol::Close);
}

// The top ten board: a dark board with the help and close buttons.
void PaintTopTen(VectorCanvas& cv) {
    Rect(cv, 0, 0, 640, 480, 0x2E2A24);
    Rect(cv, 8, 8, 632, 402, 0x1A1E22);
    // Ten rules 30.5 apart, from 62 down to 336.5, each drawn as a rectangle 1 high.
    for (int i = 0; i < 10; ++i) Rect(cv, 20, 62 + i * 30.5, 620, 63 + i * 30.5, 0x30343A);
    Button(cv, 40, 410, 80, 440, Symbol::Help);
    Button(cv, 542, 410, 618, 440, Symbol::Close);
}

// The duty roster (520 x 480): a clipboard of aviators, the grid's board, the buttons
// where their hot spots are and the small "add an aviator" tab under them.
void PaintDutyRoster(VectorCanvas& cv) {
    Rect(cv, 0, 0, 520, 480, 0x4A3A2A);
    Rect(cv, 0, 0, 520, 39, 0x3A2A1A);
    Heading(cv, "DUTY ROSTER", 260, 24, 13, 0xE8E8E0);
    Rect(cv, 8, 38, 510, 394, 0x2A2418);
    Rect(cv, 12, 40, 505, 390, 0x1E2A24);
    Button(cv, 15, 410, 80, 436, Symbol::Help);
    Button(cv, 86, 410, 155, 436, Symbol::Back);
    Button(cv, 157, 410, 233, 436, Symbol::More);
    Button(cv, 417, 406, 494, 437, Symbol::Close);
    // The tab is 18 x 8, and the two lines cross at its centre (135, 454) to form the plus sign.
    Rect(cv, 126, 450, 144, 458, 0xC8A050);
    Line(cv, 135, 451, 135, 457, 0x2A1A08, 2);
    Line(cv, 130, 454, 140, 454, 0x2A1A08, 2);
}

// The kill board (640 x 480): the squadron's blackboard of scores under its heading, the
// five boards' enamel badges along the foot of the board (individual fighter and bomber
// rankings, countries, fighter and bomber squadrons) and the buttons where their hot spots
// are.
void PaintKillBoard(VectorCanvas& cv) {
    Rect(cv, 0, 0, 640, 480, 0x3A2E22);
    Rect(cv, 0, 0, 640, 39, 0x2A2018);
    Heading(cv, "KILL BOARD", 320, 26, 15, 0xE8E0C8);
    Rect(cv, 12, 42, 628, 316, 0x5A4428);
    Rect(cv, 18, 46, 622, 312, 0x1E2A22);
    for (int i = 0; i < 3; ++i) Line(cv, 30 + i * 200, 300, 150 + i * 200, 302, 0x3A4A40, 2);
    Rect(cv, 12, 316, 628, 400, 0x4A3A26);
    // The badge rectangles differ slightly in size, so the symbols are placed from each badge's
    // centre and not from a common grid. The kind decides which parts of the loop below are
    // painted.
    const struct {
        double x0, y0, x1, y1;
        uint32_t c;
        int kind;  // 0 fighter, 1 bomber, 2 flag, 3 fighter wing, 4 bomber wing
    } badges[] = {{209, 321, 239, 343, 0x3858A8, 0}, {576, 321, 607, 343, 0xA83828, 1},
                  {310, 321, 341, 344, 0xC8A040, 2}, {209, 371, 240, 393, 0x3858A8, 3},
                  {575, 371, 607, 394, 0xA83828, 4}};
    for (const auto& b : badges) {
        Rect(cv, b.x0 - 2, b.y0 - 2, b.x1 + 2, b.y1 + 2, 0x1A140C);
        Rect(cv, b.x0, b.y0, b.x1, b.y1, b.c);
        const double cx = (b.x0 + b.x1) / 2, cy = (b.y0 + b.y1) / 2;
        // The flag is complete after its staff and cloth; continue keeps the aircraft strokes off
        // it.
        if (b.kind == 2) {
            Line(cv, cx - 8, cy + 8, cx - 8, cy - 9, 0x2A1A08, 2);
            FillPoly(cv, {{cx - 7, cy - 9}, {cx + 9, cy - 5}, {cx - 7, cy}}, 0xE8E0C8);
            continue;
        }
        // Bombers get the longer wing. On the badge from 576 to 607 the centre is 591.5, so the
        // wing runs from 578.5 to 604.5 and stays inside.
        const double span = b.kind == 1 || b.kind == 4 ? 13 : 10;
        Line(cv, cx - span, cy, cx + span, cy, 0xE8E0C8, 3);
        Line(cv, cx, cy - 7, cx, cy + 8, 0xE8E0C8, 3);
        Line(cv, cx - 4, cy + 7, cx + 4, cy + 7, 0xE8E0C8, 2);
        // The bar along the foot tells a squadron badge from that of a single aviator. Kind 2 has
        // already left the loop, so this means 3 and 4.
        if (b.kind >= 3) Rect(cv, b.x0 + 3, b.y1 - 5, b.x1 - 3, b.y1 - 3, 0xE8E0C8);
    }
    Button(cv, 40, 416, 80, 440, Symbol::Help);
    Button(cv, 99, 415, 150, 440, Symbol::Back);
    Button(cv, 173, 415, 223, 440, Symbol::More);
    Button(cv, 542, 412, 618, 442, Symbol::Close);
}

// The scenario debrief (640 x 480): the operations room's debriefing board, its text on the
// left and the kill board on the right, ruled apart, with the buttons under them.
void PaintScenarioDebrief(VectorCanvas& cv) {
    Rect(cv, 0, 0, 640, 480, 0x30281E);
    Rect(cv, 0, 0, 640, 39, 0x221A12);
    Heading(cv, "SCENARIO DEBRIEF", 320, 26, 14, 0xE8E0C8);
    Rect(cv, 10, 42, 632, 404, 0x5A4428);
    Rect(cv, 14, 44, 438, 400, 0x1E2620);
    Rect(cv, 442, 44, 628, 400, 0x222A24);
    // Just the right-hand side is ruled: 18 lines, from 78 to 384.
    for (double y = 78; y < 396; y += 18) Line(cv, 450, y, 620, y, 0x34403A, 1);
    Line(cv, 14, 40, 625, 40, 0xC8A050, 2);
    // The gold rule runs in the gap of 4 between the two faces, which end at 438 and start again
    // at 442.
    Line(cv, 440, 35, 440, 400, 0xC8A050, 2);
    Button(cv, 40, 410, 80, 440, Symbol::Help);
    Button(cv, 100, 410, 150, 440, Symbol::Back);
    Button(cv, 170, 410, 220, 440, Symbol::More);
    Button(cv, 542, 410, 618, 440, Symbol::Close);
}

// The waypoint briefing (440 x 200): a slip of mission orders on the clipboard, the steps
// to the next and the previous waypoint and the acceptance under it.
void PaintWaypointBriefing(VectorCanvas& cv) {
    Rect(cv, 0, 0, 440, 200, 0x4A3A2A);
    Rect(cv, 0, 0, 440, 28, 0x3A2A1A);
    Rect(cv, 8, 28, 432, 154, 0x6A5236);
    Rect(cv, 10, 30, 430, 152, 0x262C26);
    // Six lines, at 56 to 136; the next would fall at 152, on the edge of the slip.
    for (double y = 56; y < 150; y += 16) Line(cv, 18, y, 422, y, 0x34403A, 1);
    // The clip reaches over the upper edge of the slip, so it has to come after it.
    Rect(cv, 20, 22, 68, 34, 0x9A9AA2);
    Button(cv, 45, 160, 110, 180, Symbol::More);
    Button(cv, 135, 160, 200, 180, Symbol::Back);
    Button(cv, 360, 160, 405, 180, Symbol::Accept);
}

// The roster (640 x 480): the adjutant's clipboard of everybody in the arena, its paper with
// the ruled lines of the grid, the page marks in the margin and the buttons.
void PaintRoster(VectorCanvas& cv) {
    Rect(cv, 0, 0, 640, 480, 0x4A3A2A);
    Rect(cv, 0, 0, 640, 39, 0x3A2A1A);
    Heading(cv, "ARENA ROSTER", 320, 26, 15, 0xE8E8E0);
    Rect(cv, 6, 40, 634, 402, 0x6A5236);
    Rect(cv, 10, 44, 630, 398, 0x2A2E2A);
    for (double y = 70; y < 386; y += 18) Line(cv, 14, y, 616, y, 0x3A403A, 1);
    Rect(cv, 280, 36, 360, 48, 0x9A9AA2);
    // The page marks point outwards, the upper one up and the lower one down, in the margin to the
    // right of the rules, which end at 616.
    FillPoly(cv, {{620, 40}, {630, 40}, {625, 30}}, 0xC8A050);
    FillPoly(cv, {{620, 390}, {630, 390}, {625, 400}}, 0xC8A050);
    Button(cv, 41, 412, 84, 440, Symbol::Help);
    Button(cv, 105, 412, 158, 440, Symbol::Back);
    Button(cv, 182, 412, 235, 440, Symbol::More);
    Button(cv, 257, 412, 341, 440, Symbol::Refresh);
    Button(cv, 542, 408, 618, 439, Symbol::Close);
}

// The group roster (120 x 270): a narrow board with the header lines' place, Back and More.
void PaintGroupRoster(VectorCanvas& cv) {
    Rect(cv, 0, 0, 120, 270, 0x8A8470);
    Rect(cv, 0, 0, 120, 34, 0x5A5444);
    Rect(cv, 6, 34, 114, 242, 0xB8B49C);
    // The buttons start at 240 and overlap the foot of the paper by 2, so they are painted last.
    // They touch the left and right edges of the picture, with a gap of 20 between them.
    Button(cv, 0, 240, 50, 268, Symbol::Back);
    Button(cv, 70, 240, 120, 268, Symbol::More);
}

// The closing screens (1024 x 768 design): 0 the end of the war, 1 the fallen pilot, 2 the
// hero, 3 the campaign's end, 4 the promotion.
void PaintCampaignEnd(VectorCanvas& cv, int kind) {
    // Indexed directly by kind, which must therefore be 0 to 4. The default case below covers 3
    // and does not protect this lookup.
    static const uint32_t sky[5] = {0x4A6A8A, 0x2A2A34, 0x7A5A2A, 0x3A4A5A, 0x24344A};
    Rect(cv, 0, 0, 1024, 768, sky[kind]);
    Rect(cv, 0, 520, 1024, 768, kind == 1 ? 0x1A1A14 : 0x3A4A2A);
    switch (kind) {
        case 0:  // a flag over the field
            Rect(cv, 500, 160, 508, 520, 0xC8C8C8);
            Rect(cv, 508, 160, 700, 280, 0xB02020);
            Rect(cv, 508, 200, 700, 240, 0xE8E8E8);
            break;
        case 1:  // a cross on a hill
            // The disc's centre lies below the horizon line at 520, so what shows above it is a
            // hill with its top at 640 - 220 = 420. The cross comes afterwards, so its foot stands
            // in front of the slope.
            Disc(cv, 512, 640, 220, 0x14140E);
            Rect(cv, 500, 330, 524, 520, 0x8A7A5A);
            Rect(cv, 450, 380, 574, 402, 0x8A7A5A);
            break;
        case 2:  // a medal on its ribbon
        case 4:
            // The hero and the promotion share one medal; ribbon and sky tell them apart.
            FillPoly(cv, {{452, 150}, {572, 150}, {548, 330}, {476, 330}}, kind == 2 ? 0x2040A0 : 0xA02020);
            Disc(cv, 512, 400, 90, 0xD8B040);
            Disc(cv, 512, 400, 66, 0xB08820);
            break;
        default:  // an aircraft flying into the sunset
            Disc(cv, 760, 420, 120, 0xE0A040, 0.8);
            FillPoly(cv, {{300, 300}, {420, 290}, {430, 300}, {420, 310}}, 0x101010);
            FillPoly(cv, {{360, 260}, {380, 300}, {360, 340}, {350, 300}}, 0x101010);
            break;
    }
}

}  // namespace artgen

namespace artgen {

// Reads one scene per line: name, tone, scene, count and heading, separated by spaces, then the
// title. It stops at the first bad line, returns false and puts the reason in error. Scenes are
// appended, so the caller's list keeps what it held before, and after a failure also the scenes
// read up to that point.
bool ReadPreflightScenes(const std::string& path, std::vector<PreflightScene>* scenes, std::string* error) {
    std::ifstream in(path);
    if (!in) {
        *error = "cannot open " + path;
        return false;
    }
    std::string line;
    while (std::getline(in, line)) {
        // A comment needs its # in the first column. A line of spaces is not empty and is reported
        // as a bad line.
        if (line.empty() || line[0] == '#') continue;
        std::istringstream words(line);
        PreflightScene s;
        std::string tone;
        // All five fields must be present. The tone must have exactly six characters, so a leading
        // 0x is refused, and the count must be from 1 to 6.
        if (!(words >> s.name >> tone >> s.scene >> s.count >> s.heading) || tone.size() != 6 || s.count < 1 ||
            s.count > 6) {
            *error = "bad line: " + line;
            return false;
        }
        s.tone = static_cast<uint32_t>(std::stoul(tone, nullptr, 16));
        // The title is the rest of the line and may contain spaces; the blanks before it are
        // skipped first. A line that ends after the heading is accepted and gets an empty title.
        std::getline(words >> std::ws, s.title);
        scenes->push_back(s);
    }
    return true;
}

namespace {

// A colour of the print: grey level 0..1 through the tone (0 black, 0.5 the tone, 1 white).
uint32_t Toned(uint32_t tone, double level) {
    // Works on one channel at a time. Below 0.5 the tone is scaled towards black, above it is
    // mixed towards white. A channel of 200 gives 48 at level 0.12, 200 at 0.5 and 244 at 0.9.
    // Adding 0.5 rounds to the nearest whole number, and the clamp keeps a level outside the range
    // from spilling into the next channel.
    auto ch = [&](int shift) {
        const double t = ((tone >> shift) & 255) / 255.0;
        const double v = level < 0.5 ? t * level * 2 : t + (1 - t) * (level - 0.5) * 2;
        return static_cast<uint32_t>(std::clamp(v, 0.0, 1.0) * 255 + 0.5);
    };
    return (ch(16) << 16) | (ch(8) << 8) | ch(0);
}

}  // namespace

// Paints one frame inside the window from (96, 40) to (928, 610), then the wear, the film strip
// and the title card. The scene leader shows the count as a numeral and airfield a fighter on the
// ground; any other name gives the sky, with bombers and dogfight treated specially and the rest
// shown as a fighter formation.
void PaintPreflight(VectorCanvas& cv, const PreflightScene& s) {
    const uint32_t dark = Toned(s.tone, 0.12), ink = Toned(s.tone, 0.22);
    const double x0 = 96, y0 = 40, x1 = 928, y1 = 610;
    // The film strip: dark edges with sprocket holes round the frame (painted last, so
    // that nothing of the scene runs over them).
    auto strip = [&] {
        Rect(cv, 0, 0, 1024, y0, 0x141210);
        Rect(cv, 0, y1, 1024, 768, 0x141210);
        Rect(cv, 0, 0, x0, 768, 0x141210);
        Rect(cv, x1, 0, 1024, 768, 0x141210);
        for (int i = 0; i < 12; ++i) {
            Rect(cv, 26, 20 + i * 64, 62, 52 + i * 64, 0xD8D0C0);
            Rect(cv, 962, 20 + i * 64, 998, 52 + i * 64, 0xD8D0C0);
        }
    };
    const double mid = (x0 + x1) / 2;
    if (s.scene == "leader") {
        Rect(cv, x0, y0, x1, y1, Toned(s.tone, 0.55));
        const double cy = (y0 + y1) / 2;
        Disc(cv, mid, cy, 240, Toned(s.tone, 0.75));
        Disc(cv, mid, cy, 200, Toned(s.tone, 0.6));
        Line(cv, x0, cy, x1, cy, dark, 3);
        Line(cv, mid, y0, mid, y1, dark, 3);
        SetColour(cv, dark);
        cv.SetLineWidth(5);
        cv.Arc(mid, cy, 240, 0, 2 * M_PI);
        cv.Stroke();
        // The font is set before measuring, as the numeral is centred by its advance. The baseline
        // lies 92 below the centre, so that a figure of this size sits about the middle of the
        // rings.
        cv.SetFont("Liberation Serif", 260, true);
        const std::string n = std::to_string(s.count);
        SetColour(cv, dark);
        cv.MoveTo(mid - cv.TextAdvance(n) / 2, cy + 92);
        cv.ShowText(n);
    } else if (s.scene == "airfield") {
        cv.Rectangle(x0, y0, x1 - x0, 360);
        // The gradient takes its colours as separate parts from 0 to 1, so the packed tones are
        // taken apart here as SetColour does it.
        const uint32_t top = Toned(s.tone, 0.7), low = Toned(s.tone, 0.9);
        cv.SetLinearGradient(0, y0, 0, y0 + 360,
                             {{0, ((top >> 16) & 255) / 255.0, ((top >> 8) & 255) / 255.0, (top & 255) / 255.0},
                              {1, ((low >> 16) & 255) / 255.0, ((low >> 8) & 255) / 255.0, (low & 255) / 255.0}});
        cv.Fill();
        HangarFront(cv, 130, 250, 420, 400, Toned(s.tone, 0.45), 40);
        HangarFront(cv, 600, 270, 900, 400, Toned(s.tone, 0.4), 36);
        Rect(cv, x0, y0 + 360, x1, y1, Toned(s.tone, 0.38));
        for (int i = 0; i < 8; ++i) Line(cv, x0, y0 + 380 + i * 26, x1, y0 + 376 + i * 27, Toned(s.tone, 0.33), 2);
        FighterSide(cv, 250, 560, 520, Toned(s.tone, 0.3), Toned(s.tone, 0.15));
    } else {
        // The sky seen from below, clouds drifting across it.
        cv.Rectangle(x0, y0, x1 - x0, y1 - y0);
        const uint32_t top = Toned(s.tone, s.scene == "dogfight" ? 0.55 : 0.62), low = Toned(s.tone, 0.88);
        cv.SetLinearGradient(0, y0, 0, y1,
                             {{0, ((top >> 16) & 255) / 255.0, ((top >> 8) & 255) / 255.0, (top & 255) / 255.0},
                              {1, ((low >> 16) & 255) / 255.0, ((low >> 8) & 255) / 255.0, (low & 255) / 255.0}});
        cv.Fill();
        unsigned seed = 7;
        // The clouds are seeded from the scene's name: the same name gives the same sky on each
        // run, and another name usually a different one. The cast to unsigned char keeps the
        // result independent of whether char is signed.
        for (char c : s.name) seed = seed * 31 + static_cast<unsigned char>(c);
        for (int i = 0; i < 9; ++i) {
            seed = seed * 1103515245 + 12345;
            // Cloud centres fall within 156 to 875 across and 100 to 539 down. The outer puffs can
            // still pass the frame's right edge at 928, where the film strip painted later covers
            // them.
            const double cx = x0 + 60 + (seed >> 8) % 720, cy = y0 + 60 + (seed >> 4) % 440;
            // Five overlapping puffs 26 apart make one cloud, with drops of 0, 8, 16, 0 and 8 and
            // radii of 34 and 46 in turn. Being translucent, they grow denser where they overlap.
            for (int k = 0; k < 5; ++k)
                Disc(cv, cx + k * 26 - 52, cy + ((k * 7) % 3) * 8, 34 + (k % 2) * 12, Toned(s.tone, 0.95), 0.35);
        }
        const int n = s.count;
        // More than three aircraft are drawn smaller to make room. The spacing below is a multiple
        // of this size, so the formation shrinks with them.
        const double halfSpan = s.scene == "bombers" ? (n > 3 ? 80 : 105) : (n > 3 ? 55 : 75);
        for (int i = 0; i < n; ++i) {
            // A vic, the leader ahead and the others echeloned back on either side.
            const double lateral = (i == 0 ? 0 : ((i + 1) / 2) * ((i % 2) ? -1 : 1)) * halfSpan * 1.5;
            // Aircraft 1 and 2 form the first rank, 3 and 4 the second, 5 starts the third; odd
            // numbers go to the left of the heading, even ones to the right. With a half span of
            // 75, aircraft 1 is 112.5 to the left and 97.5 back, which for heading 0 puts it at
            // (414.5, 212.5), with the leader at (512, 325).
            const double back = (i == 0 ? 0 : ((i + 1) / 2)) * halfSpan * 1.3;
            const double a = s.heading * M_PI / 180;
            double cx = mid + std::cos(a) * (-back) - std::sin(a) * lateral;
            double cy = (y0 + y1) / 2 + std::sin(a) * (-back) + std::cos(a) * lateral;
            double deg = s.heading;
            // The dogfight replaces the formation: the first aircraft goes to (342, 385) and any
            // later one to (702, 245), turned 150 degrees from it. Its size is fixed at 110 below,
            // whatever the count.
            if (s.scene == "dogfight") {
                cx = mid + (i == 0 ? -170 : 190);
                cy = (y0 + y1) / 2 + (i == 0 ? 60 : -80);
                deg = s.heading + (i == 0 ? 0 : 150);
            }
            // Each aircraft is a little lighter than the one before, from 0.18 to at most 0.38 for
            // the sixth, so they stay distinct where they overlap.
            const uint32_t body = Toned(s.tone, 0.18 + 0.04 * i);
            if (s.scene == "bombers") BomberFromBelow(cv, cx, cy, halfSpan, deg, body);
            else FighterFromBelow(cv, cx, cy, s.scene == "dogfight" ? 110 : halfSpan, deg, body);
        }
    }
    // The print's wear: a vignette and a few scratches down the frame.
    for (int k = 0; k < 12; ++k) {
        SetColour(cv, 0x000000, 0.05);
        cv.SetLineWidth(4);
        cv.Rectangle(x0 + 2 + k * 4, y0 + 2 + k * 4, x1 - x0 - 4 - k * 8, y1 - y0 - 4 - k * 8);
        cv.Stroke();
    }
    for (double x : {260.0, 611.0, 802.0}) Line(cv, x, y0, x + 6, y1, Toned(s.tone, 0.92), 0.8);
    // Has to follow everything in the frame and come before the title card, because its lower band
    // fills the area from 610 to 768, where the card goes.
    strip();
    // The title card under the frame.
    Rect(cv, x0, 628, x1, 740, ink);
    SetColour(cv, Toned(s.tone, 0.9));
    cv.SetLineWidth(2);
    cv.Rectangle(x0 + 10, 638, x1 - x0 - 20, 92);
    cv.Stroke();
    cv.SetFont("Liberation Serif", 46, true);
    SetColour(cv, Toned(s.tone, 0.92));
    // Centred like the numeral, with 700 as the baseline. A long title is not shrunk, so to stay
    // inside the card's border it must be narrower than 812.
    cv.MoveTo(mid - cv.TextAdvance(s.title) / 2, 700);
    cv.ShowText(s.title);
}

}  // namespace artgen
