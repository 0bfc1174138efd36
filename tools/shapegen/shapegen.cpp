// Builds shape containers (".bsf") and software texture sheets from readable text sources:
//   shapegen [--list] <output folder> <source.txt>...   (--list prints each model's faces)
//   shapegen --crypt <number> <file.bsf>    scrambles (or unscrambles) a file in place
// A source holds shapes and sheets, one statement a line ('#' starts a comment):
//   shape <file number> [version <4|5>]     begins a shape
//   level <distance>                         begins its next level of detail
//   point <name> <x> <y> <z> [<u> <v>]       a point (x right, y forward, z up; u, v
//                                            fractions 0..1 of the texture)
//   face <colour> <flags> <point>... [part <index> <state>] [tex <placement>]
//                                            a face over named points; its normal is worked
//                                            out here, turned away from the level's centre
//   moving <identifier> <kind> <states> <rate>   a moving-part record of the level
//   sheet <file name> <width> <height> <fill colour>   begins a texture sheet
//   rect <x0> <y0> <x1> <y1> <colour>        fills a rectangle (inclusive) of the sheet
//   disc <cx> <cy> <radius> <colour>         fills a disc of the sheet
//   mottle <x0> <y0> <x1> <y1> <colour> <count> <radius> <seed>
//                                            scatters blots of a colour over a rectangle
//   grid <x0> <y0> <x1> <y1> <colour> <step>  panel lines every step pixels
//   checks <x0> <y0> <x1> <y1> <w> <h> <colour>...   a printed fabric of staggered patches
//   end                                      ends the shape or sheet
//   colour <name> <index>                    names a palette colour for the models (any file)
//   model <file number>...                   begins a model built from parts (models.h)
//     station <index> <x,y,z> <heading> <pitch>   in a model: the eye of crew station
//                                            <index> (metres) and its view (degrees); the
//                                            models' stations go into "stations.dat"
// A model's faces turn away from the inside of the part that made them, and its markings
// lie on the faces under them and are drawn after them.
// Sources are written with x to the right, y forward and z up. A shape numbered below 10000
// (an object shape or the falling bomb: drawn along its heading, turned by heading + 90
// degrees) is written with its nose along file +x, its left along file +y and z up, the
// body axes of an aircraft's attitude; the placed objects and terrain blocks (10000 on)
// keep the source axes.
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
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "render/shape_file.h"
#include "render/station_views.h"
#include "testsupport/bsf_writer.h"
#include "tools/shapegen/models.h"

using testsupport::BsfFace;
using testsupport::BsfPart;
using testsupport::BsfShape;

namespace {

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

}  // namespace

namespace shapegen {

// Normals (length 1024, turned away from the inside) and the octant lists.
void FinishLevel(Level& level) {
    BsfPart& p = level.part;
    if (p.points.empty()) return;
    const size_t count = p.faces.size();
    level.hasInside.resize(count, false);
    level.inside.resize(count, Vec{0, 0, 0});
    level.base.resize(count, -1);
    // A face without a point of its own to turn from turns away from the centre of the
    // points joined to it through faces (the fuselage, a wing slab, the canopy), so that
    // thin slabs get their normals right.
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
    std::vector<Vec> centroids, normals;  // normals of unit length, or zero
    for (size_t k = 0; k < count; ++k) {
        BsfFace& f = p.faces[k];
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
        Vec centre;
        if (level.hasInside[k]) {
            centre = level.inside[k];
        } else {
            const auto& m = centres[find(size_t(f.indices[0]))];
            centre = {m[0] / m[3], m[1] / m[3], m[2] / m[3]};
        }
        const double out = (c[0] - centre[0]) * n[0] + (c[1] - centre[1]) * n[1] + (c[2] - centre[2]) * n[2];
        const double sign = out < 0 ? -1.0 : 1.0;
        for (int j = 0; j < 3; ++j) {
            normals.back()[size_t(j)] = sign * n[j] / len;
            f.normal[j] = int32_t(std::lround(sign * n[j] / len * 1024.0));
        }
    }
    // A marking faces the way of the face under it.
    for (size_t k = 0; k < count; ++k)
        if (level.base[k] >= 0) {
            normals[k] = normals[size_t(level.base[k])];
            for (int j = 0; j < 3; ++j) p.faces[k].normal[j] = p.faces[size_t(level.base[k])].normal[j];
        }
    // What stands in for a face in the plane tests: a marking is its base face.
    auto stand = [&](size_t f) {
        while (level.base[f] >= 0) f = size_t(level.base[f]);
        return f;
    };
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
    std::vector<int8_t> sides(count * count, 0);  // sides[a * count + b] = side(a, b)
    for (size_t a = 0; a < count; ++a)
        for (size_t b = 0; b < count; ++b)
            if (a != b) sides[a * count + b] = int8_t(side(stand(a), stand(b)));
    // The face order of each view octant o, the eye lying at model x < 0 (bit 0), model
    // y > 0 (bit 1), z < 0 (bit 2); model axes are (file y, -file x, z). Faces that no eye
    // of the octant sees (one-sided, turned away from every direction of it) come first in
    // any order. Two seen faces are ordered when they cover each other seen from one of
    // four directions of the octant (its diagonal and three leaning towards its axes):
    //  - a one-sided face: a face wholly in front of its plane can never be hidden by it
    //    (whenever it is drawn the eye is on the same side as the other), so it comes
    //    after it; a face wholly behind its plane comes before it: a door or window after
    //    its wall, a canopy after the wing below it;
    //  - a two-sided face puts a face wholly on one side of it after itself when the eye is
    //    on that side, before itself when it is not;
    //  - otherwise (faces that pass through each other, like a wing through a fuselage) the
    //    one nearer the eye in the middle of the area they share comes after the other;
    //  - a marking comes right after the face it lies on, and after the markings before it.
    // Among the faces these rules leave free, the farthest from the eye comes first; where
    // the rules close a circle, the farthest of the faces still waiting goes next.
    for (int o = 0; o < 8; ++o) {
        const double ex = (o & 1) ? -1 : 1, ey = (o & 2) ? 1 : -1, ez = (o & 4) ? -1 : 1;
        const Vec sign = {-ey, ex, ez};  // the octant's signs in file axes
        const Vec eye = Unit(sign);      // towards the eye, in file axes
        std::vector<Vec> looks = {eye};
        for (int k = 0; k < 3; ++k) {
            Vec d = {sign[0] * 0.45, sign[1] * 0.45, sign[2] * 0.45};
            d[size_t(k)] = sign[size_t(k)] * 2.6;
            looks.push_back(Unit(d));
        }
        std::vector<bool> seen(count, true);
        for (size_t f = 0; f < count; ++f) {
            if (p.faces[f].flags & 0x2) continue;
            const Vec& n = normals[stand(f)];
            seen[f] = n[0] * sign[0] > 1e-9 || n[1] * sign[1] > 1e-9 || n[2] * sign[2] > 1e-9;
        }
        std::vector<std::vector<std::vector<Vec2>>> outlines(looks.size());  // by look, by face
        std::vector<std::vector<std::array<double, 4>>> boxes(looks.size());
        std::vector<View> views;
        for (size_t l = 0; l < looks.size(); ++l) {
            views.emplace_back(looks[l]);
            for (const BsfFace& f : p.faces) {
                outlines[l].emplace_back();
                std::array<double, 4> box = {1e300, 1e300, -1e300, -1e300};
                for (int16_t i : f.indices) {
                    const auto& v = p.points[size_t(i)];
                    const Vec2 q = views[l].Flat({double(v.x), double(v.y), double(v.z)});
                    outlines[l].back().push_back(q);
                    box = {std::min(box[0], q.x), std::min(box[1], q.y), std::max(box[2], q.x), std::max(box[3], q.y)};
                }
                boxes[l].push_back(box);
            }
        }
        auto towardEye = [&](size_t i) { return Dot(centroids[i], eye); };
        // 1: a before b, -1: b before a, 0: a's plane does not tell.
        auto planeRule = [&](size_t a, size_t b) {
            const int s = sides[a * count + b];
            if (s == 0) return 0;
            if (!(p.faces[stand(a)].flags & 0x2)) return s;
            return (s > 0) == (Dot(normals[stand(a)], eye) > 0) ? 1 : -1;
        };
        // 1: a before b when b is the nearer of the two in the middle of their shared area
        // seen along look l.
        auto depthRule = [&](size_t a, size_t b, size_t l) {
            const std::vector<Vec2> shared = ClipConvex(outlines[l][a], outlines[l][b]);
            if (shared.size() < 3) return 0;
            Vec2 mid{0, 0};
            for (const Vec2& q : shared) mid.x += q.x / double(shared.size()), mid.y += q.y / double(shared.size());
            double depth[2];
            for (int k = 0; k < 2; ++k) {
                const size_t f = k ? b : a;
                const double facing = Dot(normals[f], looks[l]);
                if (std::abs(facing) < 1e-6) return 0;  // seen edge on
                depth[k] = Dot(normals[f], Sub(centroids[f], views[l].Lift(mid))) / facing;
            }
            if (std::abs(depth[0] - depth[1]) < 0.5) return 0;
            return depth[1] > depth[0] ? 1 : -1;
        };
        auto overlapIn = [&](size_t a, size_t b) -> int {
            for (size_t l = 0; l < looks.size(); ++l) {
                const auto& p1 = boxes[l][a];
                const auto& p2 = boxes[l][b];
                if (p1[0] >= p2[2] || p2[0] >= p1[2] || p1[1] >= p2[3] || p2[1] >= p1[3]) continue;
                if (Overlap(outlines[l][a], outlines[l][b])) return int(l);
            }
            return -1;
        };
        std::vector<std::vector<size_t>> after(count);  // after[a]: faces drawn after a
        std::vector<int> waitingFor(count, 0);
        // A face and the markings on it are ordered as one: the face stands for them all.
        std::vector<std::vector<size_t>> marks(count);
        for (size_t a = 0; a < count; ++a)
            if (level.base[a] >= 0) marks[stand(a)].push_back(a);
        for (size_t a = 0; a < count; ++a) {
            if (!seen[a] || level.base[a] >= 0) continue;
            for (size_t b = a + 1; b < count; ++b) {
                if (!seen[b] || level.base[b] >= 0) continue;
                const int look = overlapIn(a, b);
                if (look < 0) continue;
                int rule = planeRule(a, b);
                if (rule == 0) rule = -planeRule(b, a);
                if (rule == 0) rule = depthRule(a, b, size_t(look));
                if (rule == 0 && look != 0) rule = depthRule(a, b, 0);
                if (rule == 0) continue;
                const size_t first = rule > 0 ? a : b, then = rule > 0 ? b : a;
                after[first].push_back(then);
                ++waitingFor[then];
            }
        }
        std::vector<int16_t> list;
        std::vector<bool> done(count, false);
        for (size_t i = 0; i < count; ++i)
            if (!seen[i]) list.push_back(int16_t(i)), done[i] = true;
        for (size_t i = 0; i < count; ++i)
            if (level.base[i] >= 0) done[i] = true;  // drawn with their face
        while (true) {
            size_t pick = count;  // the farthest face that waits for nothing, else the farthest
            for (int pass = 0; pass < 2 && pick == count; ++pass)
                for (size_t i = 0; i < count; ++i) {
                    if (done[i] || (pass == 0 && waitingFor[i] > 0)) continue;
                    if (pick == count || towardEye(i) < towardEye(pick)) pick = i;
                }
            if (pick == count) break;
            done[pick] = true;
            list.push_back(int16_t(pick));
            for (size_t m : marks[pick])
                if (seen[m]) list.push_back(int16_t(m));
            for (size_t b : after[pick]) --waitingFor[b];
        }
        p.octants[size_t(o)] = list;
    }
}

}  // namespace shapegen

namespace {

using shapegen::Level;

std::string g_File;
// A shape drawn along its heading: its points (and the points its faces turn away from)
// from the source axes (x right, y forward) into file axes (x forward, y left).
void TurnToHeadingAxes(std::vector<shapegen::Level>& levels) {
    for (shapegen::Level& l : levels) {
        for (testsupport::BsfPoint& p : l.part.points) {
            const int32_t right = p.x;
            p.x = p.y;
            p.y = -right;
        }
        for (Vec& v : l.inside) {
            const double right = v[0];
            v[0] = v[1];
            v[1] = -right;
        }
    }
}

bool DrawnAlongHeading(int32_t fileNumber) { return fileNumber < 10000; }

bool g_List = false;  // --list: print each model's file number and face counts
std::vector<StationViewEntry> g_Stations;  // the crew stations of every model built

// A model's crew stations for its file numbers: the eye as the camera's (depth, left, up)
// offset in 2/3 world units, the view in tenths of a degree.
void AddStations(const std::vector<shapegen::ModelBuilder::Station>& stations, const std::vector<int32_t>& files) {
    constexpr double kWorldUnitsPerMetre = 26.0;
    for (int32_t n : files)
        for (const auto& st : stations) {
            StationViewEntry e;
            e.shapeFile = int16_t(n);
            e.station = int16_t(st.index);
            const double eye[3] = {st.eye[1], -st.eye[0], st.eye[2]};
            for (int k = 0; k < 3; ++k)
                e.view.eyeSoftware[k] = e.view.eyeHardware[k] =
                    int16_t(std::lround(std::clamp(eye[k] * kWorldUnitsPerMetre * 3 / 2, -32768.0, 32767.0)));
            e.view.headingOffset = int16_t(std::lround(st.heading * 10));
            e.view.pitchOffset = int16_t(std::lround(st.pitch * 10));
            g_Stations.push_back(e);
        }
}

std::string StationTable(const std::vector<StationViewEntry>& entries) {
    std::string out(kStationViewsTag, sizeof kStationViewsTag);
    auto word = [&](int v) {
        out += char(v & 0xFF);
        out += char((v >> 8) & 0xFF);
    };
    word(int(entries.size()));
    for (const StationViewEntry& e : entries) {
        word(e.shapeFile);
        word(e.station);
        for (int16_t v : e.view.eyeSoftware) word(v);
        for (int16_t v : e.view.eyeHardware) word(v);
        word(e.view.headingOffset);
        word(e.view.pitchOffset);
        out += char(e.view.flags);
        out += char(e.view.artMask);
    }
    return out;
}

void ModelFail(int line, const std::string& what) { Fail(g_File, line, what); }

// The colour names of every source, before any is built.
void ReadColours(const std::string& file) {
    std::ifstream in(file);
    std::string text;
    for (int line = 1; std::getline(in, text); ++line) {
        if (auto hash = text.find('#'); hash != std::string::npos) text.resize(hash);
        std::istringstream words(text);
        std::string cmd, name, value;
        if (!(words >> cmd) || cmd != "colour") continue;
        if (!(words >> name >> value)) Fail(file, line, "colour: a name and a palette index");
        const long v = Number(value, file, line);
        if (v < 0 || v > 255) Fail(file, line, "colour: 0 to 255");
        shapegen::ColourNames()[name] = int(v);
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
    enum { None, InShape, InSheet, InModel } mode = None;
    BsfShape shape;
    int32_t number = 0;
    std::vector<int32_t> modelFiles;
    std::unique_ptr<shapegen::ModelBuilder> model;
    g_File = file;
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
        if (mode == InModel && cmd != "end") {
            if (!model->Statement(w, line)) Fail(file, line, "unknown model statement " + cmd);
            continue;
        }
        if (cmd == "colour") {
            continue;  // read before every file (ReadColours)
        } else if (cmd == "model") {
            need(2);
            if (mode != None) Fail(file, line, "model inside another block");
            mode = InModel;
            modelFiles.clear();
            for (size_t i = 1; i < w.size(); ++i) modelFiles.push_back(int32_t(Number(w[i], file, line)));
            model = std::make_unique<shapegen::ModelBuilder>(&ModelFail);
        } else if (cmd == "shape") {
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
        } else if (cmd == "mottle" || cmd == "grid" || cmd == "checks") {
            if (mode != InSheet) Fail(file, line, cmd + " outside a sheet");
            need(cmd == "mottle" ? 9 : cmd == "grid" ? 7 : 8);
            const long x0 = Number(w[1], file, line), y0 = Number(w[2], file, line);
            const long x1 = Number(w[3], file, line), y1 = Number(w[4], file, line);
            auto plot = [&](long x, long y, uint8_t c) {
                if (x >= x0 && y >= y0 && x <= x1 && y <= y1 && x >= 0 && y >= 0 && x < sheet.width && y < sheet.height)
                    sheet.pixels[size_t(y) * size_t(sheet.width) + size_t(x)] = c;
            };
            if (cmd == "mottle") {
                const uint8_t c = uint8_t(Number(w[5], file, line));
                const long count = Number(w[6], file, line), r = Number(w[7], file, line);
                uint32_t seed = uint32_t(Number(w[8], file, line)) * 2654435761u + 1;
                auto next = [&](long n) {
                    seed = seed * 1664525u + 1013904223u;
                    return long((seed >> 8) % uint32_t(std::max(1L, n)));
                };
                for (long k = 0; k < count; ++k) {
                    const long cx = x0 + next(x1 - x0 + 1), cy = y0 + next(y1 - y0 + 1);
                    const long rx = r / 2 + next(r + 1), ry = r / 2 + next(r + 1);
                    for (long y = -ry; y <= ry; ++y)
                        for (long x = -rx; x <= rx; ++x)
                            if (x * x * ry * ry + y * y * rx * rx <= rx * rx * ry * ry) plot(cx + x, cy + y, c);
                }
            } else if (cmd == "grid") {
                const uint8_t c = uint8_t(Number(w[5], file, line));
                const long step = std::max(2L, Number(w[6], file, line));
                for (long y = y0; y <= y1; ++y)
                    for (long x = x0; x <= x1; ++x)
                        if ((x - x0) % step == step - 1 || (y - y0) % (step / 2) == step / 2 - 1) plot(x, y, c);
            } else {
                const long pw = std::max(1L, Number(w[5], file, line)), ph = std::max(1L, Number(w[6], file, line));
                std::vector<uint8_t> colours;
                for (size_t i = 7; i < w.size(); ++i) colours.push_back(uint8_t(Number(w[i], file, line)));
                for (long y = y0; y <= y1; ++y)
                    for (long x = x0; x <= x1; ++x) {
                        const long row = (y - y0) / ph, col = (x - x0 + (row % 2) * pw / 2) / pw;
                        plot(x, y, colours[size_t((col * 3 + row * 2) % long(colours.size()))]);
                    }
            }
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
            if (mode == InModel) {
                BsfShape built;
                for (int32_t n : modelFiles)
                    if (DrawnAlongHeading(n) != DrawnAlongHeading(modelFiles[0]))
                        Fail(file, line, "a model is either an object shape or a block");
                std::vector<Level> builtLevels = model->Levels();
                if (DrawnAlongHeading(modelFiles[0])) TurnToHeadingAxes(builtLevels);
                for (Level& l : builtLevels) {
                    shapegen::FinishLevel(l);
                    built.distances.push_back(l.distance);
                    built.parts.push_back(l.part);
                }
                if (g_List) {
                    std::printf("%d", modelFiles[0]);
                    for (const auto& part : built.parts) std::printf(" %zu", part.faces.size());
                    std::printf("\n");
                }
                for (int32_t n : modelFiles) Write(outDir + "/" + std::to_string(n) + ".bsf", testsupport::BsfFile(built, n));
                AddStations(model->Stations(), modelFiles);
            } else if (mode == InShape) {
                if (levels.empty()) Fail(file, line, "a shape needs a level");
                if (DrawnAlongHeading(number)) TurnToHeadingAxes(levels);
                for (Level& l : levels) {
                    shapegen::FinishLevel(l);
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
        return testsupport::CryptShapeFile(argv[3], int32_t(number)) ? 0 : 1;
    }
    if (argc > 1 && std::string(argv[1]) == "--list") {
        g_List = true;
        --argc, ++argv;
    }
    if (argc < 3) {
        std::fprintf(stderr, "usage: shapegen [--list] <output folder> <source.txt>...\n");
        return 2;
    }
    for (int i = 2; i < argc; ++i) ReadColours(argv[i]);
    for (int i = 2; i < argc; ++i) Compile(argv[i], argv[1]);
    if (g_Stations.size() > 0xFFFF) {
        std::fprintf(stderr, "shapegen: more than 65535 crew stations\n");
        return 1;
    }
    Write(std::string(argv[1]) + "/" + kStationViewsFile, StationTable(g_Stations));
    return 0;
}
