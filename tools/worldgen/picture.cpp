/*
 * Turns a theater description and its relief into a picture file, either a PNG with title and
 * legend or an 8-bit BMP map that labels airfields only. Both writers create a canvas and pass it
 * to one painter, which works in 1024 x 1024 units; the map writer scales its canvas first, so the
 * layout code never sees the output size. The painter goes from the sea up through relief, coasts,
 * rivers, railways and atolls to sites, and later layers cover earlier ones. The map is then
 * reduced to a fixed palette, pixel by pixel.
 */
#include "tools/worldgen/picture.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <vector>

#include "platform/gfx/art/png_file.h"
#include "platform/gfx/vector_canvas.h"

namespace worldgen {

namespace {

// Channels run from 0 to 1, as the canvas takes them.
struct Rgb {
    double r, g, b;
};

// Hypsometric tints of the land by height, shaded by the slope toward the north-west.
Rgb LandColour(double metres, Ground g) {
    // Heights must rise strictly from entry to entry: the search takes the first one not below the
    // given height, and the blend divides by the gap between neighbours.
    static const struct {
        double h;
        Rgb c;
    } kTints[] = {{0, {0.56, 0.72, 0.45}},   {100, {0.70, 0.78, 0.50}}, {250, {0.80, 0.76, 0.52}},
                  {600, {0.72, 0.60, 0.42}}, {1200, {0.60, 0.48, 0.36}}, {2500, {0.92, 0.90, 0.88}}};
    Rgb c = kTints[0].c;
    for (size_t i = 1; i < std::size(kTints); ++i) {
        if (metres <= kTints[i].h) {
            // At 400 m, between 250 and 600, f is 150 / 350 = 0.43, so red goes from 0.80 to about
            // 0.77.
            const double f = (metres - kTints[i - 1].h) / (kTints[i].h - kTints[i - 1].h);
            const Rgb a = kTints[i - 1].c, b = kTints[i].c;
            c = {a.r + (b.r - a.r) * f, a.g + (b.g - a.g) * f, a.b + (b.b - a.b) * f};
            break;
        }
        // Kept only if no later tint reaches the height, so everything above 2500 m gets the last
        // colour.
        c = kTints[i].c;
    }
    // Forest scales the height tint, green least, so relief still shows through; a town replaces
    // the tint altogether.
    if (g == Ground::Forest) c = {c.r * 0.62, c.g * 0.80, c.b * 0.55};
    if (g == Ground::Town) c = {0.66, 0.62, 0.60};
    return c;
}

}  // namespace

// The picture on a canvas of 1024 x 1024 design pixels (scaled by the caller). The map of
// the head-to-head set-up names only the airfields, larger, and has no title or legend.
void PaintTheater(gfx::VectorCanvas& canvas, const TheaterSource& t, const Relief& relief, bool map) {
    constexpr int kSize = 1024;
    const int kMargin = map ? 8 : 40;
    // The margin is taken off both sides: a 400 km theater gets 944 / 400 = 2.36 pixels per km on
    // the picture and 2.52 on the map.
    const double px = double(kSize - 2 * kMargin) / t.sideKm;  // pixels per km
    const double labelSize = map ? 30 : 12;
    auto X = [&](double km) { return kMargin + km * px; };
    // Kilometres count up the picture but canvas rows count down, hence the flip.
    auto Y = [&](double km) { return kSize - kMargin - km * px; };
    canvas.SetColour(0.95, 0.94, 0.90);
    canvas.Rectangle(0, 0, kSize, kSize);
    canvas.Fill();
    // The sea colour. The coast cells below blend toward these same three numbers, so change them
    // together.
    canvas.SetColour(0.30, 0.48, 0.70);
    canvas.Rectangle(kMargin, kMargin, kSize - 2 * kMargin, kSize - 2 * kMargin);
    canvas.Fill();

    // Relief, cell by cell, as the terrain holds it.
    const int n = kSamplesPerSide - 1;
    // There is one cell fewer than samples on each side, which keeps the cx + 1 and cy + 1 lookups
    // inside the grid.
    for (int cy = 0; cy < n; ++cy) {
        for (int cx = 0; cx < n; ++cx) {
            const Ground g = relief.CellAt(cx, cy);
            const int land = relief.LandAt(cx, cy) + relief.LandAt(cx + 1, cy) + relief.LandAt(cx, cy + 1) + relief.LandAt(cx + 1, cy + 1);
            // A cell with no land corner stays unpainted and shows the sea beneath.
            if (land == 0) continue;
            const double h = (relief.HeightAt(cx, cy) + relief.HeightAt(cx + 1, cy) + relief.HeightAt(cx, cy + 1) +
                              relief.HeightAt(cx + 1, cy + 1)) / 4;
            const double slope = (relief.HeightAt(cx, cy + 1) - relief.HeightAt(cx + 1, cy)) / (relief.cellKm * 1000);
            Rgb c = LandColour(h, g == Ground::River || g == Ground::Shore ? Ground::Field : g);
            // A slope of 0.02 gives 1.12; the clamp takes over beyond about 0.033 upward and 0.042
            // downward, so steep cells keep a readable tint.
            const double shade = std::clamp(1.0 + slope * 6, 0.75, 1.2);
            // Shading can push a channel past 1 (0.92 x 1.2 = 1.10), so each is capped.
            c = {std::min(1.0, c.r * shade), std::min(1.0, c.g * shade), std::min(1.0, c.b * shade)};
            // Coast cells: the land share of the cell, so coasts do not look square.
            if (land < 4) c = {0.30 + (c.r - 0.30) * land / 4, 0.48 + (c.g - 0.48) * land / 4, 0.70 + (c.b - 0.70) * land / 4};
            canvas.SetColour(c.r, c.g, c.b);
            // The rectangle starts at the cell's upper edge, which is cy + 1 because of the flip.
            // The extra 0.6 overlaps the neighbours to hide seams.
            canvas.Rectangle(X(cx * relief.cellKm), Y((cy + 1) * relief.cellKm), relief.cellKm * px + 0.6, relief.cellKm * px + 0.6);
            canvas.Fill();
        }
    }
    // Coast lines as described.
    canvas.SetColour(0.15, 0.25, 0.40);
    canvas.SetLineWidth(1.0);
    for (const Polygon& p : t.land) {
        for (size_t i = 0; i < p.points.size(); ++i)
            (i ? canvas.LineTo(X(p.points[i].x), Y(p.points[i].y)) : canvas.MoveTo(X(p.points[i].x), Y(p.points[i].y)));
        // Joins the last point to the first; rivers and railways are left open.
        canvas.ClosePath();
        canvas.Stroke();
    }
    // Rivers and railways.
    for (const Line& r : t.rivers) {
        canvas.SetColour(0.25, 0.45, 0.80);
        // Width is in kilometres, but a narrow river is still drawn at least 1.5 pixels wide.
        canvas.SetLineWidth(std::max(1.5, r.width * px));
        for (size_t i = 0; i < r.points.size(); ++i)
            (i ? canvas.LineTo(X(r.points[i].x), Y(r.points[i].y)) : canvas.MoveTo(X(r.points[i].x), Y(r.points[i].y)));
        canvas.Stroke();
    }
    for (const Line& r : t.railways) {
        canvas.SetColour(0.1, 0.1, 0.1);
        canvas.SetLineWidth(2.0);
        for (size_t i = 0; i < r.points.size(); ++i)
            (i ? canvas.LineTo(X(r.points[i].x), Y(r.points[i].y)) : canvas.MoveTo(X(r.points[i].x), Y(r.points[i].y)));
        canvas.Stroke();
    }
    for (const Circle& a : t.atolls) {
        canvas.SetColour(0.45, 0.70, 0.80);
        canvas.Arc(X(a.at.x), Y(a.at.y), a.radius * px, 0, 2 * 3.14159265);
        canvas.Fill();
        canvas.SetColour(0.93, 0.88, 0.70);
        canvas.SetLineWidth(3.0);
        canvas.Arc(X(a.at.x), Y(a.at.y), a.radius * px, 0, 2 * 3.14159265);
        canvas.Stroke();
    }
    // Sites: a mark each, coloured by country, with its name.
    canvas.SetFont("Liberation Sans", labelSize, false);
    // Labels go right of their mark, else left, above or below, where they do not cover
    // one placed before.
    struct Box {
        double x0, y0, x1, y1;
    };
    // Shared by all labels of one painting. Earlier labels keep their place, so the order of the
    // sites decides who gets the preferred position.
    std::vector<Box> placed;
    // Callers pass the mark's centre shifted by (6, 4), which is taken off again below. The font
    // must be set beforehand, since the box width is measured with it.
    auto label = [&](double x, double y, const std::string& text, bool airfield = false) {
        if (map && !airfield) return;
        const double w = canvas.TextAdvance(text) + 2;
        const double cx = x - 6, cy = y - 4;  // the mark the label belongs to
        const Box tries[] = {{cx + 8, cy - 7, cx + 8 + w, cy + 7},  {cx - 8 - w, cy - 7, cx - 8, cy + 7},
                             {cx - w / 2, cy - 22, cx + w / 2, cy - 8}, {cx - w / 2, cy + 8, cx + w / 2, cy + 22},
                             {cx + 8, cy - 21, cx + 8 + w, cy - 7},  {cx + 8, cy + 7, cx + 8 + w, cy + 21}};
        // If every position is blocked, the label goes to the right anyway and may overlap, rather
        // than being dropped.
        Box b = tries[0];
        for (const Box& t : tries) {
            bool clear = t.x0 >= 0 && t.x1 <= kSize && t.y0 >= 0 && t.y1 <= kSize;
            // Boxes collide only when their spans cross on both axes; touching edges are allowed.
            for (const Box& p : placed)
                if (t.x0 < p.x1 && p.x0 < t.x1 && t.y0 < p.y1 && p.y0 < t.y1) clear = false;
            if (clear) {
                b = t;
                break;
            }
        }
        placed.push_back(b);
        canvas.SetColour(1, 1, 1, 0.75);
        canvas.Rectangle(b.x0, b.y0, b.x1 - b.x0, b.y1 - b.y0);
        canvas.Fill();
        canvas.SetColour(0.05, 0.05, 0.05);
        canvas.MoveTo(b.x0 + 1, b.y1 - 3);
        canvas.ShowText(text);
    };
    auto countryColour = [&](int country) {
        if (country == 1) canvas.SetColour(0.10, 0.25, 0.75);
        else if (country == 2) canvas.SetColour(0.80, 0.10, 0.10);
        else canvas.SetColour(0.3, 0.3, 0.3);
    };
    for (const Site& s : t.sites) {
        const double x = X(s.at.x), y = Y(s.at.y);
        // Set again for each site, because drawing a label leaves the text colour behind.
        countryColour(s.country);
        switch (s.kind) {
            case SiteKind::Town:
                canvas.Rectangle(x - 4, y - 4, 8, 8);
                canvas.Fill();
                label(x + 6, y + 4, s.name);
                break;
            case SiteKind::Factory:
                canvas.MoveTo(x, y - 6);
                canvas.LineTo(x + 6, y + 5);
                canvas.LineTo(x - 6, y + 5);
                canvas.ClosePath();
                canvas.Fill();
                label(x + 6, y + 4, s.name + " (factory)");
                break;
            case SiteKind::Depot:
                canvas.Arc(x, y, 4.5, 0, 2 * 3.14159265);
                canvas.Fill();
                label(x + 6, y + 4, s.name + " (depot)");
                break;
            case SiteKind::Bridge:
                // Overrides the country colour: a bridge is dark whichever side holds it.
                canvas.SetColour(0.1, 0.1, 0.1);
                canvas.SetLineWidth(3);
                canvas.MoveTo(x - 4, y - 4);
                canvas.LineTo(x + 4, y + 4);
                canvas.Stroke();
                break;
            case SiteKind::Ship:
                canvas.Arc(x, y, 3, 0, 2 * 3.14159265);
                canvas.Fill();
                break;
            case SiteKind::Airfield: {
                canvas.SetLineWidth(3.5);
                const double a = s.heading * 3.14159265 / 180, l = 9;
                if (s.carrier) {
                    // The deck lies along the block's x turned by the heading (world_build).
                    canvas.MoveTo(x - l * std::cos(a), y - l * std::sin(a));
                    // Heading 0 gives a level line; at 30 degrees the right end lies 9 x sin 30 =
                    // 4.5 pixels lower.
                    canvas.LineTo(x + l * std::cos(a), y + l * std::sin(a));
                    canvas.Stroke();
                    label(x + 6, y + 4, std::to_string(s.number) + " " + s.name + " (carrier)", true);
                } else {
                    // Two strokes at right angles make the cross. Here heading 0 points up and 90
                    // to the right, unlike the carrier's line.
                    for (double b : {a, a + 3.14159265 / 2}) {
                        canvas.MoveTo(x - l * std::sin(b), y + l * std::cos(b));
                        canvas.LineTo(x + l * std::sin(b), y - l * std::cos(b));
                        canvas.Stroke();
                    }
                    label(x + 6, y + 4, std::to_string(s.number) + " " + s.name, true);
                }
                break;
            }
        }
    }
    // Placed last, so atoll names give way to site names. The label starts from the atoll's right
    // rim, and the map skips it since it is not marked as an airfield.
    for (const Circle& a : t.atolls) label(X(a.at.x + a.radius) + 6, Y(a.at.y) + 4, a.name);
    if (map) return;
    // Title, scale and legend.
    canvas.SetFont("Liberation Sans", 18, true);
    canvas.SetColour(0.05, 0.05, 0.05);
    canvas.MoveTo(kMargin, 28);
    canvas.ShowText(t.stem + ": " + t.title);
    canvas.SetFont("Liberation Sans", 12, false);
    canvas.MoveTo(kMargin, kSize - 14);
    canvas.ShowText("blue: side 1 (Allied)   red: side 2 (Axis)   squares towns, triangles factories, discs depots, "
                    "crosses airfields, black lines railways");
    canvas.SetLineWidth(3);
    // The bar is 50 km at the picture's own scale, ending at the right margin: 118 pixels for a
    // 400 km side.
    canvas.MoveTo(kSize - kMargin - 50 * px, kSize - 26);
    canvas.LineTo(kSize - kMargin, kSize - 26);
    canvas.Stroke();
    canvas.MoveTo(kSize - kMargin - 50 * px, kSize - 30);
    canvas.ShowText("50 km");
}

bool WriteTheaterPicture(const TheaterSource& t, const Relief& relief, const std::string& path) {
    gfx::VectorCanvas canvas(1024, 1024);
    PaintTheater(canvas, t, relief, false);
    return gfx::WriteRgbPng(path, canvas.Pixels(), canvas.Width(), canvas.Height(), canvas.Stride());
}

// Paints at the requested size, matches each pixel to the palette, builds the whole BMP in memory
// and writes it in one go. Returns false if opening, writing or closing the file fails.
bool WriteTheaterMap(const TheaterSource& t, const Relief& relief, int size, const std::string& path) {
    gfx::VectorCanvas canvas(size, size);
    // Must come before painting: at size 256 each design pixel becomes a quarter of an output
    // pixel.
    canvas.Scale(size / 1024.0, size / 1024.0);
    PaintTheater(canvas, t, relief, true);
    // An 8-bit picture: the display's 20 static colours kept at 0..9 and 246..255, a
    // 6 x 6 x 6 colour cube and 20 greys between, each pixel its nearest colour.
    std::vector<std::array<uint8_t, 3>> pal(256, {0, 0, 0});
    pal[255] = {255, 255, 255};
    // The cube's 216 colours and the 20 greys fill entries 10 to 245 exactly.
    int n = 10;
    for (int r = 0; r < 6; ++r)
        for (int g = 0; g < 6; ++g)
            for (int b = 0; b < 6; ++b) pal[static_cast<size_t>(n++)] = {uint8_t(r * 51), uint8_t(g * 51), uint8_t(b * 51)};
    for (int k = 0; k < 20; ++k) {
        // Integer steps from 8 to 248, leaving out black and white, which the cube already holds.
        const uint8_t v = uint8_t(8 + k * 240 / 19);
        pal[static_cast<size_t>(n++)] = {v, v, v};
    }
    auto nearest = [&](int r, int g, int b) {
        int best = 10, bestD = 1 << 30;
        // Searches only the cube and greys, so no pixel refers to a static colour. Green
        // differences weigh most, blue least, and a tie keeps the lower index.
        for (int i = 10; i < 246; ++i) {
            const auto& c = pal[static_cast<size_t>(i)];
            const int dr = c[0] - r, dg = c[1] - g, db = c[2] - b;
            const int d = dr * dr * 3 + dg * dg * 4 + db * db * 2;
            if (d < bestD) bestD = d, best = i;
        }
        return static_cast<uint8_t>(best);
    };
    // BMP rows are padded to a multiple of four bytes: a width of 258 gives 260.
    const int w = canvas.Width(), h = canvas.Height(), row = (w + 3) & ~3;
    std::vector<uint8_t> out;
    // Writes the low byte first, as BMP requires, whatever the host's byte order.
    auto put16 = [&](uint32_t v) { out.push_back(uint8_t(v & 255)), out.push_back(uint8_t((v >> 8) & 255)); };
    auto put32 = [&](uint32_t v) { put16(v & 0xFFFF), put16(v >> 16); };
    // Offset of the pixels: file header, info header and 256 palette entries of four bytes, 1078
    // in all.
    const uint32_t bits = 14 + 40 + 1024;
    out.push_back('B');
    out.push_back('M');
    // File size, reserved field, pixel offset, then the info header's size, width and height. A
    // positive height means the bottom row comes first.
    for (uint32_t v : {bits + uint32_t(row * h), 0u, bits, 40u, uint32_t(w), uint32_t(h)}) put32(v);
    put16(1);
    put16(8);
    // Uncompressed, image size, no stated resolution, 256 colours, all of them important.
    for (uint32_t v : {0u, uint32_t(row * h), 0u, 0u, 256u, 0u}) put32(v);
    // BMP palette entries are stored blue, green, red, then a zero.
    for (const auto& c : pal) out.insert(out.end(), {c[2], c[1], c[0], 0});
    const uint8_t* data = reinterpret_cast<const uint8_t*>(canvas.Pixels());
    for (int y = h - 1; y >= 0; --y) {
        // The stride counts bytes, so the row is found from the byte pointer before it is read as
        // 32-bit pixels.
        const uint32_t* px = reinterpret_cast<const uint32_t*>(data + static_cast<size_t>(y) * canvas.Stride());
        for (int x = 0; x < w; ++x)
            out.push_back(nearest(int((px[x] >> 16) & 255), int((px[x] >> 8) & 255), int(px[x] & 255)));
        for (int x = w; x < row; ++x) out.push_back(0);
    }
    std::FILE* f = std::fopen(path.c_str(), "wb");
    if (!f) return false;
    const bool ok = std::fwrite(out.data(), 1, out.size(), f) == out.size();
    // The file is closed even after a short write, and an error while flushing also counts as
    // failure.
    return std::fclose(f) == 0 && ok;
}

}  // namespace worldgen
