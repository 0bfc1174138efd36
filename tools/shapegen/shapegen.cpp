// Builds shape containers (".bsf") and software texture sheets from readable text sources:
//   shapegen <output folder> <source.txt>...
//   shapegen --crypt <number> <file.bsf>    scrambles (or unscrambles) a file in place
// A source holds shapes and sheets, one statement a line ('#' starts a comment):
//   shape <file number> [version <4|5>]     begins a shape
//   level <distance>                         begins its next level of detail
//   point <name> <x> <y> <z> [<u> <v>]       a point (file axes: x right, y forward, z up;
//                                            u, v fractions 0..1 of the texture)
//   face <colour> <flags> <point>... [part <index> <state>] [tex <placement>]
//                                            a face over named points; its normal is worked
//                                            out here, turned away from the level's centre
//   moving <identifier> <kind> <states> <rate>   a moving-part record of the level
//   sheet <file name> <width> <height> <fill colour>   begins a texture sheet
//   rect <x0> <y0> <x1> <y1> <colour>        fills a rectangle (inclusive) of the sheet
//   disc <cx> <cy> <radius> <colour>         fills a disc of the sheet
//   end                                      ends the shape or sheet
// Numbers may be decimal or 0x hex. The face order of each view octant draws a face after the
// faces it lies wholly in front of (a decal after its wall) and, of two faces that pass
// through each other, the nearer after the other; otherwise the faces farthest from an eye
// in that octant first.
#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "render/shape_file.h"
#include "testsupport/bsf_writer.h"

namespace {

using testsupport::BsfFace;
using testsupport::BsfPart;
using testsupport::BsfShape;

struct Level {
    int32_t distance = 0;
    BsfPart part;
    std::map<std::string, int16_t> names;
};

struct Sheet {
    std::string name;
    int32_t width = 0, height = 0;
    std::vector<uint8_t> pixels;
};

[[noreturn]] void Fail(const std::string& file, int line, const std::string& what) {
    std::fprintf(stderr, "%s:%d: %s\n", file.c_str(), line, what.c_str());
    std::exit(1);
}

long Number(const std::string& s, const std::string& file, int line) {
    char* end = nullptr;
    const long v = std::strtol(s.c_str(), &end, 0);
    if (s.empty() || *end) Fail(file, line, "not a number: " + s);
    return v;
}

double Real(const std::string& s, const std::string& file, int line) {
    char* end = nullptr;
    const double v = std::strtod(s.c_str(), &end);
    if (s.empty() || *end) Fail(file, line, "not a number: " + s);
    return v;
}

using Vec = std::array<double, 3>;
struct Vec2 {
    double x, y;
};

double Dot(const Vec& a, const Vec& b) { return a[0] * b[0] + a[1] * b[1] + a[2] * b[2]; }
Vec Sub(const Vec& a, const Vec& b) { return {a[0] - b[0], a[1] - b[1], a[2] - b[2]}; }
Vec Cross(const Vec& a, const Vec& b) {
    return {a[1] * b[2] - a[2] * b[1], a[2] * b[0] - a[0] * b[2], a[0] * b[1] - a[1] * b[0]};
}
Vec Unit(const Vec& a) {
    const double len = std::sqrt(Dot(a, a));
    return {a[0] / len, a[1] / len, a[2] / len};
}

// Points seen along a direction: their coordinates across it, and back onto a plane.
struct View {
    Vec u, v;
    explicit View(const Vec& along) {
        u = Unit(Cross(along, std::abs(along[0]) < 0.9 ? Vec{1, 0, 0} : Vec{0, 1, 0}));
        v = Cross(along, u);
    }
    Vec2 Flat(const Vec& p) const { return {Dot(p, u), Dot(p, v)}; }
    Vec Lift(const Vec2& q) const {
        return {q.x * u[0] + q.y * v[0], q.x * u[1] + q.y * v[1], q.x * u[2] + q.y * v[2]};
    }
};

double Turn(const Vec2& a, const Vec2& b, const Vec2& p) { return (b.x - a.x) * (p.y - a.y) - (b.y - a.y) * (p.x - a.x); }

// Whether two convex outlines share an area (touching edges do not count): no edge of
// either separates them.
bool Overlap(const std::vector<Vec2>& a, const std::vector<Vec2>& b) {
    for (const auto* poly : {&a, &b})
        for (size_t i = 0; i < poly->size(); ++i) {
            const Vec2& p = (*poly)[i];
            const Vec2& q = (*poly)[(i + 1) % poly->size()];
            const double nx = p.y - q.y, ny = q.x - p.x, len = std::hypot(nx, ny);
            if (len < 1e-9) continue;
            double minA = 1e300, maxA = -1e300, minB = 1e300, maxB = -1e300;
            for (const Vec2& r : a) minA = std::min(minA, (r.x * nx + r.y * ny) / len), maxA = std::max(maxA, (r.x * nx + r.y * ny) / len);
            for (const Vec2& r : b) minB = std::min(minB, (r.x * nx + r.y * ny) / len), maxB = std::max(maxB, (r.x * nx + r.y * ny) / len);
            if (minA >= maxB - 0.01 || minB >= maxA - 0.01) return false;
        }
    return true;
}

// The part of convex outline a inside convex outline b.
std::vector<Vec2> ClipConvex(std::vector<Vec2> a, const std::vector<Vec2>& b) {
    double area = 0;
    for (size_t i = 0; i < b.size(); ++i) area += Turn({0, 0}, b[i], b[(i + 1) % b.size()]);
    const double sense = area > 0 ? 1 : -1;
    for (size_t i = 0; i < b.size() && !a.empty(); ++i) {
        const Vec2& p = b[i];
        const Vec2& q = b[(i + 1) % b.size()];
        std::vector<Vec2> in;
        in.swap(a);
        for (size_t j = 0; j < in.size(); ++j) {
            const Vec2& prev = in[(j + in.size() - 1) % in.size()];
            const Vec2& cur = in[j];
            const double dp = sense * Turn(p, q, prev), dc = sense * Turn(p, q, cur);
            if ((dp >= 0) != (dc >= 0)) {
                const double t = dp / (dp - dc);
                a.push_back({prev.x + t * (cur.x - prev.x), prev.y + t * (cur.y - prev.y)});
            }
            if (dc >= 0) a.push_back(cur);
        }
    }
    return a;
}

// Normals (length 16384, turned away from the centre unless two-sided) and the octant lists.
void FinishLevel(Level& level) {
    BsfPart& p = level.part;
    if (p.points.empty()) return;
    // Each face turns away from the centre of the points joined to it through faces (the
    // fuselage, a wing slab, the canopy), so that thin slabs get their normals right.
    std::vector<size_t> root(p.points.size());
    for (size_t i = 0; i < root.size(); ++i) root[i] = i;
    auto find = [&](size_t i) {
        while (root[i] != i) i = root[i] = root[root[i]];
        return i;
    };
    for (const BsfFace& f : p.faces)
        for (size_t i = 1; i < f.indices.size(); ++i) root[find(size_t(f.indices[i]))] = find(size_t(f.indices[0]));
    std::map<size_t, std::array<double, 4>> centres;
    for (size_t i = 0; i < p.points.size(); ++i) {
        auto& c = centres[find(i)];
        c[0] += p.points[i].x, c[1] += p.points[i].y, c[2] += p.points[i].z, c[3] += 1;
    }
    std::vector<std::array<double, 3>> centroids, normals;  // normals of unit length, or zero
    for (BsfFace& f : p.faces) {
        double n[3] = {0, 0, 0}, c[3] = {0, 0, 0};
        for (size_t i = 0; i < f.indices.size(); ++i) {
            const auto& a = p.points[size_t(f.indices[i])];
            const auto& b = p.points[size_t(f.indices[(i + 1) % f.indices.size()])];
            n[0] += double(a.y - b.y) * (a.z + b.z);
            n[1] += double(a.z - b.z) * (a.x + b.x);
            n[2] += double(a.x - b.x) * (a.y + b.y);
            c[0] += a.x, c[1] += a.y, c[2] += a.z;
        }
        for (double& v : c) v /= double(f.indices.size());
        centroids.push_back({c[0], c[1], c[2]});
        normals.push_back({0, 0, 0});
        const double len = std::sqrt(n[0] * n[0] + n[1] * n[1] + n[2] * n[2]);
        if (len == 0) continue;
        const auto& m = centres[find(size_t(f.indices[0]))];
        const double centre[3] = {m[0] / m[3], m[1] / m[3], m[2] / m[3]};
        const double out = (c[0] - centre[0]) * n[0] + (c[1] - centre[1]) * n[1] + (c[2] - centre[2]) * n[2];
        const double sign = out < 0 ? -1.0 : 1.0;
        for (int k = 0; k < 3; ++k) {
            normals.back()[size_t(k)] = sign * n[k] / len;
            f.normal[k] = int32_t(std::lround(sign * n[k] / len * 1024.0));
        }
    }
    // Where face b lies against the plane of face a: 1 wholly in front (the side a's normal
    // points to), -1 wholly behind, 0 across it or in it. Points within half a unit of the
    // plane count as in it.
    auto side = [&](size_t a, size_t b) {
        const auto& n = normals[a];
        const auto& c = centroids[a];
        bool front = false, behind = false;
        for (int16_t i : p.faces[b].indices) {
            const auto& v = p.points[size_t(i)];
            const double d = (v.x - c[0]) * n[0] + (v.y - c[1]) * n[1] + (v.z - c[2]) * n[2];
            if (d > 0.5) front = true;
            if (d < -0.5) behind = true;
        }
        return front == behind ? 0 : front ? 1 : -1;
    };
    const size_t count = p.faces.size();
    std::vector<int> sides(count * count, 0);  // sides[a * count + b] = side(a, b)
    for (size_t a = 0; a < count; ++a)
        for (size_t b = 0; b < count; ++b)
            if (a != b) sides[a * count + b] = side(a, b);
    // The face order of each view octant o, the eye lying at model x < 0 (bit 0), model
    // y > 0 (bit 1), z < 0 (bit 2); model axes are (file y, -file x, z). Two faces are
    // ordered when they cover each other seen along the octant's diagonal:
    //  - a face wholly in front of a one-sided face can never be hidden by it (whenever that
    //    face is drawn, the eye is on the same side as the other), so it comes after it: a
    //    door or window after its wall, a canopy after the wing below it;
    //  - a two-sided face puts a face wholly on one side of it after itself when the eye is
    //    on that side, before itself when it is not;
    //  - otherwise (faces that pass through each other, like a wing through a fuselage) the
    //    one nearer the eye in the middle of the area they share comes after the other.
    // Among the faces these rules leave free, the farthest from the eye comes first; where
    // the rules close a circle, the farthest of the faces still waiting goes next.
    for (int o = 0; o < 8; ++o) {
        const double ex = (o & 1) ? -1 : 1, ey = (o & 2) ? 1 : -1, ez = (o & 4) ? -1 : 1;
        const Vec eye = Unit({-ey, ex, ez});  // towards the eye, in file axes
        const View view(eye);
        std::vector<std::vector<Vec2>> outlines;  // each face seen along the diagonal
        for (const BsfFace& f : p.faces) {
            outlines.emplace_back();
            for (int16_t i : f.indices) {
                const auto& v = p.points[size_t(i)];
                outlines.back().push_back(view.Flat({double(v.x), double(v.y), double(v.z)}));
            }
        }
        auto towardEye = [&](size_t i) { return Dot(centroids[i], eye); };
        // 1: a before b, -1: b before a, 0: a's plane does not tell.
        auto planeRule = [&](size_t a, size_t b) {
            const int s = sides[a * count + b];
            if (s == 0) return 0;
            if (!(p.faces[a].flags & 0x2)) return s > 0 ? 1 : 0;
            return (s > 0) == (Dot(normals[a], eye) > 0) ? 1 : -1;
        };
        // 1: a before b when b is the nearer of the two in the middle of their shared area.
        auto depthRule = [&](size_t a, size_t b) {
            const std::vector<Vec2> shared = ClipConvex(outlines[a], outlines[b]);
            if (shared.size() < 3) return 0;
            Vec2 mid{0, 0};
            for (const Vec2& q : shared) mid.x += q.x / double(shared.size()), mid.y += q.y / double(shared.size());
            double depth[2];
            for (int k = 0; k < 2; ++k) {
                const size_t f = k ? b : a;
                const double facing = Dot(normals[f], eye);
                if (std::abs(facing) < 1e-6) return 0;  // seen edge on
                depth[k] = Dot(normals[f], Sub(centroids[f], view.Lift(mid))) / facing;
            }
            if (std::abs(depth[0] - depth[1]) < 0.5) return 0;
            return depth[1] > depth[0] ? 1 : -1;
        };
        std::vector<std::vector<size_t>> after(count);  // after[a]: faces drawn after a
        std::vector<int> waitingFor(count, 0);
        for (size_t a = 0; a < count; ++a)
            for (size_t b = a + 1; b < count; ++b) {
                if (!Overlap(outlines[a], outlines[b])) continue;
                int rule = planeRule(a, b);
                if (rule == 0) rule = -planeRule(b, a);
                if (rule == 0) rule = depthRule(a, b);
                if (rule == 0) continue;
                const size_t first = rule > 0 ? a : b, then = rule > 0 ? b : a;
                after[first].push_back(then);
                ++waitingFor[then];
            }
        std::vector<int16_t> order;
        std::vector<bool> done(count, false);
        while (order.size() < count) {
            size_t pick = count;  // the farthest face that waits for nothing, else the farthest
            for (int pass = 0; pass < 2 && pick == count; ++pass)
                for (size_t i = 0; i < count; ++i) {
                    if (done[i] || (pass == 0 && waitingFor[i] > 0)) continue;
                    if (pick == count || towardEye(i) < towardEye(pick)) pick = i;
                }
            done[pick] = true;
            order.push_back(int16_t(pick));
            for (size_t b : after[pick]) --waitingFor[b];
        }
        p.octants[size_t(o)] = order;
    }
}

void Write(const std::string& path, const std::string& bytes) {
    std::ofstream out(path, std::ios::binary);
    out.write(bytes.data(), std::streamsize(bytes.size()));
    if (!out) {
        std::fprintf(stderr, "shapegen: cannot write %s\n", path.c_str());
        std::exit(1);
    }
}

void Compile(const std::string& file, const std::string& outDir) {
    std::ifstream in(file);
    if (!in) Fail(file, 0, "cannot open");
    std::string text;
    int line = 0;
    enum { None, InShape, InSheet } mode = None;
    BsfShape shape;
    int32_t number = 0;
    std::vector<Level> levels;
    Sheet sheet;
    while (std::getline(in, text)) {
        ++line;
        if (auto hash = text.find('#'); hash != std::string::npos) text.resize(hash);
        std::istringstream words(text);
        std::vector<std::string> w;
        for (std::string s; words >> s;) w.push_back(s);
        if (w.empty()) continue;
        const std::string& cmd = w[0];
        auto need = [&](size_t n) {
            if (w.size() < n) Fail(file, line, cmd + ": too few values");
        };
        if (cmd == "shape") {
            need(2);
            if (mode != None) Fail(file, line, "shape inside another block");
            mode = InShape;
            shape = BsfShape{};
            levels.clear();
            number = int32_t(Number(w[1], file, line));
            if (w.size() >= 4 && w[2] == "version") shape.version = int16_t(Number(w[3], file, line));
        } else if (cmd == "level") {
            need(2);
            if (mode != InShape) Fail(file, line, "level outside a shape");
            levels.emplace_back();
            levels.back().distance = int32_t(Number(w[1], file, line));
        } else if (cmd == "point") {
            need(5);
            if (levels.empty()) Fail(file, line, "point outside a level");
            Level& l = levels.back();
            if (l.names.count(w[1])) Fail(file, line, "point named twice: " + w[1]);
            testsupport::BsfPoint pt;
            pt.x = int32_t(Number(w[2], file, line));
            pt.y = int32_t(Number(w[3], file, line));
            pt.z = int32_t(Number(w[4], file, line));
            if (w.size() >= 7) {
                pt.u = int32_t(std::lround(std::clamp(Real(w[5], file, line), 0.0, 1.0) * 65535.0));
                pt.v = int32_t(std::lround(std::clamp(Real(w[6], file, line), 0.0, 1.0) * 65535.0));
            }
            l.names[w[1]] = int16_t(l.part.points.size());
            l.part.points.push_back(pt);
        } else if (cmd == "face") {
            need(6);
            if (levels.empty()) Fail(file, line, "face outside a level");
            Level& l = levels.back();
            BsfFace f;
            f.colour = uint8_t(Number(w[1], file, line));
            f.flags = int32_t(Number(w[2], file, line));
            size_t i = 3;
            for (; i < w.size() && w[i] != "part" && w[i] != "tex"; ++i) {
                auto it = l.names.find(w[i]);
                if (it == l.names.end()) Fail(file, line, "unknown point " + w[i]);
                f.indices.push_back(it->second);
            }
            while (i < w.size()) {
                if (w[i] == "part" && i + 2 < w.size()) {
                    f.movingPart = uint8_t(Number(w[i + 1], file, line));
                    f.movingPartState = uint8_t(Number(w[i + 2], file, line));
                    f.flags |= 0x100;
                    i += 3;
                } else if (w[i] == "tex" && i + 1 < w.size()) {
                    f.texturePlacement = int16_t(Number(w[i + 1], file, line));
                    f.flags |= 0x400;
                    i += 2;
                } else {
                    Fail(file, line, "unexpected " + w[i]);
                }
            }
            if (f.indices.size() < 3) Fail(file, line, "a face needs three points");
            l.part.faces.push_back(f);
        } else if (cmd == "moving") {
            need(5);
            if (levels.empty()) Fail(file, line, "moving outside a level");
            levels.back().part.moving.push_back({int16_t(Number(w[1], file, line)), int16_t(Number(w[2], file, line)),
                                                 int16_t(Number(w[3], file, line)), int16_t(Number(w[4], file, line))});
        } else if (cmd == "sheet") {
            need(5);
            if (mode != None) Fail(file, line, "sheet inside another block");
            mode = InSheet;
            sheet = Sheet{w[1], int32_t(Number(w[2], file, line)), int32_t(Number(w[3], file, line)), {}};
            if (sheet.width <= 0 || sheet.height <= 0 || sheet.width > 4096 || sheet.height > 4096)
                Fail(file, line, "bad sheet size");
            sheet.pixels.assign(size_t(sheet.width) * size_t(sheet.height), uint8_t(Number(w[4], file, line)));
        } else if (cmd == "rect" || cmd == "disc") {
            if (mode != InSheet) Fail(file, line, cmd + " outside a sheet");
            need(cmd == "rect" ? 6 : 5);
            auto plot = [&](long x, long y, uint8_t c) {
                if (x >= 0 && y >= 0 && x < sheet.width && y < sheet.height)
                    sheet.pixels[size_t(y) * size_t(sheet.width) + size_t(x)] = c;
            };
            if (cmd == "rect") {
                const long x0 = Number(w[1], file, line), y0 = Number(w[2], file, line);
                const long x1 = Number(w[3], file, line), y1 = Number(w[4], file, line);
                const uint8_t c = uint8_t(Number(w[5], file, line));
                for (long y = y0; y <= y1; ++y)
                    for (long x = x0; x <= x1; ++x) plot(x, y, c);
            } else {
                const long cx = Number(w[1], file, line), cy = Number(w[2], file, line);
                const long r = Number(w[3], file, line);
                const uint8_t c = uint8_t(Number(w[4], file, line));
                for (long y = -r; y <= r; ++y)
                    for (long x = -r; x <= r; ++x)
                        if (x * x + y * y <= r * r) plot(cx + x, cy + y, c);
            }
        } else if (cmd == "end") {
            if (mode == InShape) {
                if (levels.empty()) Fail(file, line, "a shape needs a level");
                for (Level& l : levels) {
                    FinishLevel(l);
                    shape.distances.push_back(l.distance);
                    shape.parts.push_back(l.part);
                }
                Write(outDir + "/" + std::to_string(number) + ".bsf", testsupport::BsfFile(shape, number));
            } else if (mode == InSheet) {
                Write(outDir + "/" + sheet.name, testsupport::TextureSheet(sheet.width, sheet.height, sheet.pixels));
            } else {
                Fail(file, line, "end without a block");
            }
            mode = None;
        } else {
            Fail(file, line, "unknown statement " + cmd);
        }
    }
    if (mode != None) Fail(file, line, "missing end");
}

}  // namespace

int main(int argc, char** argv) {
    if (argc == 4 && std::string(argv[1]) == "--crypt") {
        char* end = nullptr;
        const long number = std::strtol(argv[2], &end, 10);
        if (*end || end == argv[2]) {
            std::fprintf(stderr, "shapegen: the file number must be a number\n");
            return 2;
        }
        return CryptShapeFile(argv[3], int32_t(number)) ? 0 : 1;
    }
    if (argc < 3) {
        std::fprintf(stderr, "usage: shapegen <output folder> <source.txt>...\n");
        return 2;
    }
    for (int i = 2; i < argc; ++i) Compile(argv[i], argv[1]);
    return 0;
}
