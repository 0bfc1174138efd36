// The model builder of the shape-set generator: parts in metres to faces in file units.
#include "tools/shapegen/models.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <sstream>

namespace shapegen {

namespace {

// Builders take metres and store face points in file units as unrounded doubles; Levels rounds
// them at the end. The small tolerances further down (0.6 in Add, 1.0 in ModelsPassesThrough) are
// in file units, so 0.6 is about 2.3 cm.
constexpr double kUnitsPerMetre = 26.0;
constexpr double kPi = 3.14159265358979323846;

Vec ModelsAdd(const Vec& a, const Vec& b) { return {a[0] + b[0], a[1] + b[1], a[2] + b[2]}; }
Vec ModelsSub(const Vec& a, const Vec& b) { return {a[0] - b[0], a[1] - b[1], a[2] - b[2]}; }
Vec ModelsScale(const Vec& a, double s) { return {a[0] * s, a[1] * s, a[2] * s}; }
double ModelsDot(const Vec& a, const Vec& b) { return a[0] * b[0] + a[1] * b[1] + a[2] * b[2]; }
Vec ModelsCross(const Vec& a, const Vec& b) {
    return {a[1] * b[2] - a[2] * b[1], a[2] * b[0] - a[0] * b[2], a[0] * b[1] - a[1] * b[0]};
}
// A vector of length zero comes back unchanged instead of being divided by zero, so a face without
// area gets a zero normal, which Facing::Pick paints as a side.
Vec ModelsUnit(const Vec& a) {
    const double l = std::sqrt(ModelsDot(a, a));
    return l > 0 ? ModelsScale(a, 1 / l) : a;
}
Vec Metres(double x, double y, double z) { return {x * kUnitsPerMetre, y * kUnitsPerMetre, z * kUnitsPerMetre}; }

// The outward normal of a face: its winding's normal turned away from its inside point.
Vec OutwardNormal(const ModelBuilder::Face& f) {
    // Summing the cross products of neighbouring points round the closed outline gives a vector
    // along the normal whatever the origin, and uses all the points, so it does not hang on one
    // badly placed corner. c becomes the mean of the points.
    Vec n{0, 0, 0}, c{0, 0, 0};
    for (size_t i = 0; i < f.points.size(); ++i) {
        const Vec& a = f.points[i];
        const Vec& b = f.points[(i + 1) % f.points.size()];
        n = ModelsAdd(n, ModelsCross(a, b));
        c = ModelsAdd(c, ModelsScale(a, 1.0 / double(f.points.size())));
    }
    n = ModelsUnit(n);
    // Because of this turn the builders may list a face's points in either direction, as long as
    // they give a point inside the solid. A face without one keeps the normal of its winding.
    if (f.hasInside && ModelsDot(n, ModelsSub(c, f.inside)) < 0) n = ModelsScale(n, -1);
    return n;
}

// The colour a face gets from a paint by the way it faces: top, side or underneath.
struct Facing {
    int top, side, under;
    // The limit 0.35 is the sine of about 20 degrees: a wall leaning back further than that
    // already takes the top colour. A normal of (0.8, 0, 0.6) picks top, (0.98, 0, 0.2) picks
    // side.
    int Pick(const Vec& n) const { return n[2] > 0.35 ? top : n[2] < -0.35 ? under : side; }
};

// The part of convex polygon a (2D) inside convex polygon b.
std::vector<std::array<double, 2>> ModelsClip(std::vector<std::array<double, 2>> a,
                                              const std::vector<std::array<double, 2>>& b) {
    // Twice the signed area of the triangle p, q, r: positive when r lies to the left of the line
    // from p to q.
    auto turn = [](const std::array<double, 2>& p, const std::array<double, 2>& q, const std::array<double, 2>& r) {
        return (q[0] - p[0]) * (r[1] - p[1]) - (q[1] - p[1]) * (r[0] - p[0]);
    };
    // The sign of b's area tells which way b is wound. Multiplying by it makes the inside positive
    // for both directions, so callers need not order their outlines.
    double area = 0;
    for (size_t i = 0; i < b.size(); ++i) area += turn({0, 0}, b[i], b[(i + 1) % b.size()]);
    const double sense = area > 0 ? 1 : -1;
    // Each edge of b cuts away what lies outside it from what the edges before have left of a.
    // This is right only while b is convex, and it ends early once a is used up.
    for (size_t i = 0; i < b.size() && !a.empty(); ++i) {
        const auto& p = b[i];
        const auto& q = b[(i + 1) % b.size()];
        std::vector<std::array<double, 2>> in;
        // The swap leaves a empty, ready to be rebuilt from the points that pass this edge.
        in.swap(a);
        for (size_t j = 0; j < in.size(); ++j) {
            const auto& prev = in[(j + in.size() - 1) % in.size()];
            const auto& cur = in[j];
            const double dp = sense * turn(p, q, prev), dc = sense * turn(p, q, cur);
            // The edge from prev to cur changes sides, so the crossing point goes in before cur
            // and the outline keeps its order. With dp = 3 and dc = -1, t is 3 / 4. The signs
            // differ here, so the divisor cannot be zero.
            if ((dp >= 0) != (dc >= 0)) {
                const double t = dp / (dp - dc);
                a.push_back({prev[0] + t * (cur[0] - prev[0]), prev[1] + t * (cur[1] - prev[1])});
            }
            if (dc >= 0) a.push_back(cur);
        }
    }
    return a;
}

}  // namespace

// One map shared by all builders. It starts empty and is handed out for writing, so a name must be
// put in before the first Colour call that uses it.
std::map<std::string, int>& ColourNames() {
    static std::map<std::string, int> names;
    return names;
}

double ModelBuilder::Num(const std::string& s) {
    char* end = nullptr;
    const double v = std::strtod(s.c_str(), &end);
    // strtod stops at the first character it cannot use, so text left over, as in "12m", is
    // refused. The code after a fail call counts on fail not returning: Mark, for one, would go on
    // to index a list with -1.
    if (s.empty() || *end) fail("not a number: " + s);
    return v;
}

std::vector<double> ModelBuilder::Nums(const std::string& s, size_t count) {
    std::vector<double> out;
    std::stringstream in(s);
    // An empty item between two commas reaches Num as an empty string and fails there; the count
    // is checked after all items have been read.
    for (std::string item; std::getline(in, item, ',');) out.push_back(Num(item));
    if (out.size() != count) fail("expected " + std::to_string(count) + " numbers in " + s);
    return out;
}

int ModelBuilder::Colour(const std::string& s) {
    // Names are tried before numbers, so a name that looks like a number wins.
    auto it = ColourNames().find(s);
    if (it != ColourNames().end()) return it->second;
    char* end = nullptr;
    // Base 0 lets the prefix choose: "16" and "0x10" are both 16, while a leading zero means
    // octal, so "010" is 8. Gear relies on the decimal form when it passes the trim colour on as
    // text.
    const long v = std::strtol(s.c_str(), &end, 0);
    if (s.empty() || *end || v < 0 || v > 255) fail("not a colour: " + s);
    return int(v);
}

// Only stores the words; w must not be empty. The values are checked when Levels or Stations works
// through the list, and the line number is kept so that they can set line_ again for each
// statement. A false return means the word is not a model statement.
bool ModelBuilder::Statement(const std::vector<std::string>& w, int line) {
    // Keep this list in step with the branches in Levels and with Stations: a word that stands
    // here but has no branch there is accepted and then has no effect.
    static const char* const kStatements[] = {"paint", "body", "wing", "fin", "ellipse", "prop", "gear", "strut",
                                              "box", "cyl", "hall", "mark", "distances", "station"};
    if (std::find_if(std::begin(kStatements), std::end(kStatements), [&](const char* k) { return w[0] == k; }) ==
        std::end(kStatements))
        return false;
    statements_.push_back({line, w});
    return true;
}

// Adds a face to the level of the given detail: drops repeated points, and faces that are
// left with fewer than three.
void ModelBuilder::Add(Face f, int detail) {
    // The detail becomes an index into faces_, which holds the fine level at 0 and the coarse one
    // at 1.
    if (detail < 0 || detail > 1) return;
    std::vector<Vec> pts;
    std::vector<std::array<double, 2>> uv;
    for (size_t i = 0; i < f.points.size(); ++i) {
        const Vec& p = f.points[i];
        // Distances are measured from the last point kept, summed over the axes. This turns quads
        // into triangles where a body or cone closes to a point: a six-sided ring of half width
        // 0.01 m has neighbours at most 0.37 units apart, so they merge.
        if (!pts.empty() && std::abs(p[0] - pts.back()[0]) + std::abs(p[1] - pts.back()[1]) + std::abs(p[2] - pts.back()[2]) < 0.6)
            continue;
        pts.push_back(p);
        if (i < f.uv.size()) uv.push_back(f.uv[i]);
    }
    // The outline is closed, so its last point can also repeat the first one; the copy is taken
    // from the end to leave the start in place.
    while (pts.size() > 1 &&
           std::abs(pts[0][0] - pts.back()[0]) + std::abs(pts[0][1] - pts.back()[1]) + std::abs(pts[0][2] - pts.back()[2]) < 0.6) {
        pts.pop_back();
        if (uv.size() > pts.size()) uv.pop_back();
    }
    // A face may vanish here, so a caller cannot assume that its call made the list longer. Faces
    // are appended, never inserted, which keeps the indices stored by Mark in Face::base valid.
    if (pts.size() < 3) return;
    f.points = pts;
    f.uv = uv;
    faces_[size_t(detail)].push_back(f);
}

// body <sides> <y,halfwidth,halfheight,zcentre[,canopy top]>... [x <offset>] [mirror]
//      [nose <colour>] [tail <colour>] [colour <colour>]
// A closed body lofted through stations from the nose back, its cross-sections ellipses
// of `sides` sides (half of them, at least four, in the coarse level). A station with a
// canopy top raises the top of its section to it; faces over such stations are glass.
void ModelBuilder::Body(const std::vector<std::string>& w, int detail) {
    // Reads the options first, then lofts quads between neighbouring rings and closes the two
    // ends. Options and stations may be mixed in any order, but the stations themselves must run
    // from the nose back.
    if (w.size() < 4) fail("body: too few values");
    int sides = int(Num(w[1]));
    if (sides < 4 || sides > 24 || sides % 2) fail("body: sides must be even, 4 to 24");
    // A 12-sided body becomes 6-sided in the coarse level, and a 6-sided one 4-sided because of
    // the lower bound.
    if (detail == 1) sides = std::max(4, sides / 2);
    struct Station {
        double y, hw, hh, zc, canopy;
    };
    std::vector<Station> st;
    double off = 0;
    bool mirror = false;
    int nose = -1, tail = -1, colour = -1;
    for (size_t i = 2; i < w.size(); ++i) {
        if (w[i] == "x" && i + 1 < w.size()) {
            off = Num(w[++i]);
        } else if (w[i] == "mirror") {
            mirror = true;
        } else if (w[i] == "nose" && i + 1 < w.size()) {
            nose = Colour(w[++i]);
        } else if (w[i] == "tail" && i + 1 < w.size()) {
            tail = Colour(w[++i]);
        } else if (w[i] == "colour" && i + 1 < w.size()) {
            colour = Colour(w[++i]);
        } else {
            // Whatever is not an option is taken for a station and told apart by its commas. A
            // misspelt option, or one that lacks its value at the end of the line, is therefore
            // reported here. A canopy height of 0 means no canopy.
            const size_t n = size_t(std::count(w[i].begin(), w[i].end(), ',')) + 1;
            if (n != 4 && n != 5) fail("body: a station is y,halfwidth,halfheight,zcentre[,canopy]: " + w[i]);
            const auto v = Nums(w[i], n);
            st.push_back({v[0], v[1], v[2], v[3], n == 5 ? v[4] : 0});
        }
    }
    if (st.size() < 2) fail("body: at least two stations");
    // The sides of a body take the upper colour, not paint_.side as in Box and Cylinder. A colour
    // given in the statement replaces all three.
    const Facing paint{colour >= 0 ? colour : paint_.upper, colour >= 0 ? colour : paint_.upper,
                       colour >= 0 ? colour : paint_.lower};
    for (int side = 0; side < (mirror ? 2 : 1); ++side) {
        // Only the offset changes sign for the mirrored body. The section needs no reflection, as
        // its points k and sides - 1 - k already mirror each other.
        const double sx = side ? -1 : 1;
        auto ring = [&](const Station& s) {
            std::vector<Vec> r;
            for (int k = 0; k < sides; ++k) {
                // Angles run from straight up towards +x, starting half a step on, so the section
                // has a flat edge on top and not a corner: with 8 sides the first point stands at
                // 22.5 degrees.
                const double t = kPi / sides + 2 * kPi * k / sides;
                double x = s.hw * std::sin(t), z = s.zc + s.hh * std::cos(t);
                // The canopy value is a height, not an amount to add. For zcentre 0, half height
                // 0.5, canopy 0.9 and 8 sides, the lift is 0.4: the points at 22.5 degrees rise by
                // all of it, from 0.46 to 0.86, and move inwards, while those at 67.5 degrees rise
                // by 0.12, from 0.19 to 0.31.
                if (s.canopy > 0 && std::cos(t) > 0.3) {
                    const double lift = s.canopy - (s.zc + s.hh);
                    if (std::cos(t) > 0.85) {
                        z += lift, x *= 0.75;
                    } else {
                        z += lift * 0.3;
                    }
                }
                r.push_back(Metres(sx * off + x, s.y, z));
            }
            return r;
        };
        // Must use the same limit as the raised points in ring; otherwise glass and raised section
        // would no longer cover the same faces.
        auto upper = [&](int k) { return std::cos(kPi / sides + 2 * kPi * k / sides) > 0.3; };
        for (size_t i = 0; i + 1 < st.size(); ++i) {
            const auto a = ring(st[i]), b = ring(st[i + 1]);
            // The middle between the two section centres lies inside the solid, which is what
            // OutwardNormal needs to turn the faces outwards.
            const Vec inside = Metres(sx * off, (st[i].y + st[i + 1].y) / 2, (st[i].zc + st[i + 1].zc) / 2);
            for (int k = 0; k < sides; ++k) {
                const int k1 = (k + 1) % sides;
                Face f;
                f.points = {a[size_t(k)], a[size_t(k1)], b[size_t(k1)], b[size_t(k)]};
                f.hasInside = true;
                f.inside = inside;
                const Vec n = OutwardNormal(f);
                // One canopy station is enough, so the glass reaches from the station before the
                // canopy to the one after it and forms the sloping front and rear panes.
                const bool glass = upper(k) && upper(k1) && (st[i].canopy > 0 || st[i + 1].canopy > 0);
                if (glass) {
                    f.colour = paint_.glass;
                } else {
                    f.colour = paint.Pick(n);
                    // A texture goes on only when the body uses the current paint. Faces that look
                    // down, or mostly forward or back, match neither test and stay plain.
                    if (paint_.texUpper && colour < 0) {
                        if (n[2] > 0.35) f.tex = paint_.texUpper;
                        else if (std::abs(n[0]) > 0.5) f.tex = paint_.texSide;
                    }
                }
                Add(f, detail);
            }
        }
        for (int end = 0; end < 2; ++end) {
            const Station& s = end ? st.back() : st.front();
            const Station& next = end ? st[st.size() - 2] : st[1];
            // An end that has shrunk to a point or a line has no area to close.
            if (s.hw <= 0 || s.hh <= 0) continue;
            Face f;
            f.points = ring(s);
            f.hasInside = true;
            f.inside = Metres(sx * off, (s.y + next.y) / 2, (s.zc + next.zc) / 2);
            // The nose and tail colours apply to these end faces alone; the sloping faces next to
            // them keep the body paint.
            const int c = end ? tail : nose;
            f.colour = c >= 0 ? c : paint.Pick(OutwardNormal(f));
            Add(f, detail);
        }
    }
}

// wing <thickness %> <x,y,z,chord>... [mirror|single] [colour <c>] [caps]: a lifting surface
// through span stations (the leading edge at y, the chord behind it), mirrored to the
// left unless `single`. fin ... the same standing upright (stations bottom to top), one
// unless `mirror`.
void ModelBuilder::Surface(const std::vector<std::string>& w, bool vertical, int detail) {
    // Builds a tube of four faces between neighbouring stations from a four-cornered section, then
    // closes its ends. Ellipse and Gear call it with statements they have put together themselves.
    if (w.size() < 4) fail(w[0] + ": too few values");
    const double thick = Num(w[1]) / 100.0;
    struct Station {
        double x, y, z, c;
    };
    std::vector<Station> st;
    // Wings are mirrored unless told otherwise and fins are not; when both words are given, the
    // later one counts.
    bool mirror = !vertical, caps = false;
    int colour = -1;
    for (size_t i = 2; i < w.size(); ++i) {
        if (w[i] == "mirror") {
            mirror = true;
        } else if (w[i] == "single") {
            mirror = false;
        } else if (w[i] == "caps") {
            caps = true;
        } else if (w[i] == "colour" && i + 1 < w.size()) {
            colour = Colour(w[++i]);
        } else {
            const auto v = Nums(w[i], 4);
            st.push_back({v[0], v[1], v[2], v[3]});
        }
    }
    if (st.size() < 2) fail(w[0] + ": at least two stations");
    // The coarse level keeps root, middle and tip: of six stations it takes numbers 0, 3 and 5.
    // The list is built as a copy before st is overwritten.
    if (detail == 1 && st.size() > 3) st = {st.front(), st[st.size() / 2], st.back()};
    const Facing paint{colour >= 0 ? colour : paint_.upper, colour >= 0 ? colour : paint_.upper,
                       colour >= 0 ? colour : paint_.lower};
    for (int side = 0; side < (mirror ? 2 : 1); ++side) {
        const double sx = side ? -1 : 1;
        // Leading and trailing edge, each on both faces of the surface.
        auto edge = [&](const Station& s, int which) {  // 0 LE top, 1 TE top, 2 TE bottom, 3 LE bottom
            // Thickness is a share of the local chord. A chord of 2 m at 12 % gives t = 0.24, so
            // the surface spreads 0.12 m to each side at the leading edge and 0.029 m at the
            // trailing edge. The lower leading edge of a lying surface comes to 0.084 m through
            // the factor 0.7.
            const double t = s.c * thick;
            const double off = (which == 0 || which == 3) ? t * 0.5 : t * 0.12;
            const double sign = which < 2 ? 1 : -1;
            // +y is forward, so the trailing edge lies one chord below the station's y.
            const double y = (which == 1 || which == 2) ? s.y - s.c : s.y;
            if (vertical) return Metres(sx * (s.x + sign * off), y, s.z);
            return Metres(sx * s.x, y, s.z + sign * off * (which == 3 ? 0.7 : 1));
        };
        for (size_t i = 0; i + 1 < st.size(); ++i) {
            const Station &a = st[i], &b = st[i + 1];
            // The mean of the two mid-chord points, which lies between both skins.
            const Vec inside = Metres(sx * (a.x + b.x) / 2, (a.y - a.c / 2 + b.y - b.c / 2) / 2, (a.z + b.z) / 2);
            // k names the face that starts at corner k: 0 the top or right skin, 1 the trailing
            // edge, 2 the opposite skin, 3 the leading edge.
            for (int k = 0; k < 4; ++k) {
                const int k1 = (k + 1) % 4;
                Face f;
                f.points = {edge(a, k), edge(a, k1), edge(b, k1), edge(b, k)};
                f.hasInside = true;
                f.inside = inside;
                const Vec n = OutwardNormal(f);
                // A fin face takes the underneath colour only when it really looks down; any other
                // face of it gets the side colour, even where its normal leans upwards.
                f.colour = vertical && n[2] > -0.35 ? paint.side : paint.Pick(n);
                // Wings are textured on the upper skin alone, fins on both broad skins; the narrow
                // edge faces stay plain.
                if (paint_.texUpper && colour < 0 && (k == 0 || (vertical && k == 2))) f.tex = vertical ? paint_.texSide : paint_.texUpper;
                Add(f, detail);
            }
        }
        for (int end = 0; end < 2; ++end) {
            // The root is left open unless caps asks for it, which suits a root buried in a body.
            // The tip is closed in any case.
            if (end == 0 && !caps) continue;
            const Station& s = end ? st.back() : st.front();
            const Station& next = end ? st[st.size() - 2] : st[1];
            Face f;
            for (int k = 0; k < 4; ++k) f.points.push_back(edge(s, k));
            f.hasInside = true;
            f.inside = Metres(sx * (s.x + next.x) / 2, (s.y - s.c / 2 + next.y - next.c / 2) / 2, (s.z + next.z) / 2);
            f.colour = paint.Pick(OutwardNormal(f));
            Add(f, detail);
        }
    }
}

// ellipse <root x>,<half span>,<quarter-chord y>,<root chord>,<z>,<dihedral deg>,<thickness %>,<panels>
// An elliptical wing: the chord falls as an ellipse along the span about a straight
// quarter-chord line, in panels that grow narrower towards the tip.
void ModelBuilder::Ellipse(const std::vector<std::string>& w, int detail) {
    // Works out span stations, writes them as the words of a wing statement and hands them to
    // Surface, so mirroring, colours and the coarse level follow the same rules as for a wing.
    if (w.size() < 2) fail("ellipse: too few values");
    const auto v = Nums(w[1], 8);
    const double x0 = v[0], span = v[1], yqc = v[2], root = v[3], z0 = v[4];
    const double dih = std::tan(v[5] * kPi / 180), thick = v[6];
    // At least one panel, which also keeps the division by panels below valid and gives Surface
    // the two stations it needs.
    const int panels = std::max(1, int(v[7]));
    std::vector<std::string> words = {"wing", std::to_string(thick)};
    for (int k = 0; k <= panels; ++k) {
        // The sine sets stations closer together towards the tip, where the outline curves most.
        // With 4 panels the fractions of the span are 0, 0.38, 0.70, 0.91 and 1; the factor 0.985
        // holds the inner stations back a little, and the last one must reach the full span.
        const double f = std::sin(double(k) / panels * kPi / 2) * (k == panels ? 1.0 : 0.985);
        const double x = x0 + (span - x0) * f;
        // The tip keeps 18 % of the root chord, where the ellipse itself would end in zero. The
        // inner max guards the root against a tiny negative value from rounding.
        const double c = std::max(root * 0.18, root * std::sqrt(std::max(0.0, 1 - f * f)));
        std::ostringstream s;
        // Surface expects the leading edge, a quarter chord ahead of the quarter-chord line. For a
        // chord of 2.4 at line y = 0 it is 0.6, and the trailing edge falls at -1.8.
        s << x << ',' << yqc + c / 4 << ',' << z0 + dih * (x - x0) << ',' << c;
        words.push_back(s.str());
    }
    // Words after the values, such as single or colour, go on unchanged for Surface to check.
    for (size_t i = 2; i < w.size(); ++i) words.push_back(w[i]);
    Surface(words, false, detail);
}

// prop <x,y,z> <radius> <blades> <engine> [mirror]: a propeller turning about y, driven by
// its engine: a disc (shown while it runs fast) and blades in two positions (while it
// turns slowly). `mirror` adds the next engine's propeller on the other side.
void ModelBuilder::Prop(const std::vector<std::string>& w, int detail) {
    if (w.size() < 5) fail("prop: too few values");
    const auto at = Nums(w[1], 3);
    const double r = Num(w[2]);
    const int blades = int(Num(w[3]));
    const int engine = int(Num(w[4]));
    const bool mirror = w.size() > 5 && w[5] == "mirror";
    // With mirror the second propeller takes the next engine number, so the first may then be 2 at
    // most.
    if (blades < 2 || blades > 6 || engine < 0 || engine + (mirror ? 1 : 0) > 3) fail("prop: 2 to 6 blades, engines 0 to 3");
    // The coarse level has no propellers, and therefore no entries in moving_ either.
    if (detail != 0) return;
    for (int side = 0; side < (mirror ? 2 : 1); ++side) {
        const int e = engine + side;
        const double x = side ? -at[0] : at[0];
        // Faces refer to moving parts by index, so the index is taken before the two entries go
        // in: the disc is this one and the blades are the next. The order of the two push_back
        // calls has to stay.
        const int disc = int(moving_[0].size());
        // The first value runs over 2e + 1 and 2e + 2, giving 1 and 2 for engine 0 and 7 and 8 for
        // engine 3, so different engines never share one.
        moving_[0].push_back({int16_t(2 * e + 1), int16_t(e), 4, 240});
        moving_[0].push_back({int16_t(2 * e + 2), int16_t(e + 4), 2, 30});
        Face d;
        for (int k = 0; k < 10; ++k) {
            const double t = 2 * kPi * k / 10;
            // The disc stands slightly ahead of the blades' plane, as +y is forward.
            d.points.push_back(Metres(x + r * std::cos(t), at[1] + 0.02, at[2] + r * std::sin(t)));
        }
        // Two-sided, so it needs no inside point. Having a part number also keeps the disc from
        // being marked by Mark or cut by SplitCrossingFaces.
        d.flags = 0x2;
        d.colour = 0x03;
        d.part = disc;
        d.state = 0;
        Add(d, 0);
        for (int s = 0; s < 2; ++s)
            for (int b = 0; b < blades; ++b) {
                // The second position is turned by half the angle between blades, 60 degrees for
                // three blades, so the two states alternate evenly.
                const double t = 2 * kPi * b / blades + s * kPi / blades + 0.3;
                const double c = std::cos(t), sn = std::sin(t);
                // Turns a point given along and across the blade into the propeller's x-z plane,
                // with positions as shares of the radius in the outline below.
                auto p = [&](double along, double across) {
                    return Metres(x + along * c - across * sn, at[1], at[2] + along * sn + across * c);
                };
                Face f;
                f.points = {p(r * 0.12, -r * 0.06), p(r * 0.12, r * 0.06), p(r * 0.92, r * 0.07), p(r, 0),
                            p(r * 0.92, -r * 0.05)};
                f.flags = 0x2;
                f.colour = 0x02;
                f.part = disc + 1;
                f.state = s;
                Add(f, 0);
            }
    }
}

// gear <x,y,top z,ground z> <wheel radius> [spat] [mirror]: a fixed leg down to a wheel that
// stands on the ground, with a spat over the wheel when asked.
void ModelBuilder::Gear(const std::vector<std::string>& w, int detail) {
    // Assembles the leg from the other builders: it writes their statements as text and calls them
    // directly. An error in those values is therefore reported in the words of box, body, fin or
    // cyl.
    if (w.size() < 3) fail("gear: too few values");
    const auto v = Nums(w[1], 4);
    const double r = Num(w[2]);
    bool spat = false, mirror = false;
    for (size_t i = 3; i < w.size(); ++i) {
        if (w[i] == "spat") spat = true;
        else if (w[i] == "mirror") mirror = true;
        else fail("gear: unexpected " + w[i]);
    }
    std::ostringstream leg, wheel;
    // The wheel touches the ground, so its hub lies one radius above it.
    const double hub = v[3] + r;
    // Box stands on its point and rises by twice the half height, so the leg runs from the hub to
    // the top. With top 1.0, ground -0.8 and radius 0.3 the hub is at -0.5 and the half height
    // 0.75, which ends at 1.0 again.
    leg << "box " << v[0] << ',' << v[1] << ',' << hub << ' ' << std::max(0.04, r * 0.15) << ',' << r * 0.2 << ','
        << (v[2] - hub) / 2;
    auto split = [](const std::string& s) {
        std::vector<std::string> out;
        std::istringstream in(s);
        for (std::string t; in >> t;) out.push_back(t);
        return out;
    };
    auto legWords = split(leg.str());
    legWords.push_back("colour");
    legWords.push_back(std::to_string(paint_.trim));
    if (mirror) legWords.push_back("mirror");
    // In the fine level the fairing built below stands in for the leg of a spatted gear; the
    // coarse level gets the leg as well.
    if (!spat || detail == 1) Box(legWords, detail);
    if (spat) {
        std::ostringstream b;
        // The offset goes in as Body's x option and not in the stations, because that is the value
        // Body negates for the mirrored side.
        b << "body 6 " << v[1] + r * 1.4 << ",0.01,0.01," << hub << ' ' << v[1] + r * 0.5 << ',' << r * 0.45 << ','
          << r * 1.1 << ',' << hub << ' ' << v[1] - r * 1.3 << ',' << r * 0.2 << ',' << r * 0.6 << ',' << hub
          << " x " << v[0];
        auto words = split(b.str());
        if (mirror) words.push_back("mirror");
        Body(words, detail);
        std::ostringstream fair;
        // The fairing is an upright surface from just above the hub to the top of the leg, its
        // stations listed from the bottom as fin expects.
        fair << "fin 30 " << v[0] << ',' << v[1] + r * 0.6 << ',' << hub + r * 0.8 << ',' << r * 1.6 << ' ' << v[0]
             << ',' << v[1] + r * 0.5 << ',' << v[2] << ',' << r * 1.4;
        auto fw = split(fair.str());
        if (mirror) fw.push_back("mirror");
        Surface(fw, true, detail);
        return;
    }
    std::ostringstream c;
    // The cylinder starts 0.18 radii to one side of the leg and is 0.36 radii long, so the wheel
    // is centred on it: for radius 0.3 it runs from x - 0.054 to x + 0.054.
    c << "cyl x " << v[0] - r * 0.18 << ',' << v[1] << ',' << hub << ' ' << r << ' ' << r * 0.36 << " 8 colour 2";
    auto cw = split(c.str());
    if (mirror) cw.push_back("mirror");
    Cylinder(cw, detail);
}

// strut <x,y,z> <x,y,z> <chord> [mirror]: a flat strut between two points (two-sided).
void ModelBuilder::Strut(const std::vector<std::string>& w, int detail) {
    if (w.size() < 4) fail("strut: too few values");
    const auto a = Nums(w[1], 3), b = Nums(w[2], 3);
    // Halved, because the chord is laid out equally ahead of and behind the line between the
    // points.
    const double c = Num(w[3]) / 2;
    const bool mirror = w.size() > 4 && w[4] == "mirror";
    for (int side = 0; side < (mirror ? 2 : 1); ++side) {
        const double sx = side ? -1 : 1;
        Face f;
        f.points = {Metres(sx * a[0], a[1] + c, a[2]), Metres(sx * b[0], b[1] + c, b[2]),
                    Metres(sx * b[0], b[1] - c, b[2]), Metres(sx * a[0], a[1] - c, a[2])};
        // Two-sided and without an inside point: a flat strip has no inside, so its winding alone
        // fixes the normal.
        f.flags = 0x2;
        f.colour = paint_.trim;
        Add(f, detail);
    }
}

// box <x,y,z> <halfwidth,halflength,halfheight> [mirror] [colour <c>]: a box standing on
// the point (x, y, z) with its faces painted by the way they face.
void ModelBuilder::Box(const std::vector<std::string>& w, int detail) {
    if (w.size() < 3) fail("box: too few values");
    const auto at = Nums(w[1], 3), h = Nums(w[2], 3);
    bool mirror = false;
    int colour = -1;
    for (size_t i = 3; i < w.size(); ++i) {
        if (w[i] == "mirror") mirror = true;
        else if (w[i] == "colour" && i + 1 < w.size()) colour = Colour(w[++i]);
        else fail("box: unexpected " + w[i]);
    }
    // Here the sides use the paint's own side colour, unlike in Body and Surface.
    const Facing paint = colour >= 0 ? Facing{colour, colour, colour} : Facing{paint_.upper, paint_.side, paint_.lower};
    for (int side = 0; side < (mirror ? 2 : 1); ++side) {
        const double x = side ? -at[0] : at[0];
        // The given point is the middle of the base, so the centre lies one half height above it.
        const Vec c = Metres(x, at[1], at[2] + h[2]);
        auto corner = [&](int i) {
            // The bits of i choose the corner: 1 for right, 2 for front, 4 for top. Corner 5 is
            // right, back and top.
            return Metres(x + ((i & 1) ? h[0] : -h[0]), at[1] + ((i & 2) ? h[1] : -h[1]), at[2] + ((i & 4) ? 2 * h[2] : 0));
        };
        // Bottom, top, back, front, left, right. The corners go round the outline but not all in
        // the same sense; the inside point settles which way each face looks.
        static const int kFaces[6][4] = {{0, 1, 3, 2}, {4, 5, 7, 6}, {0, 1, 5, 4}, {2, 3, 7, 6}, {0, 2, 6, 4}, {1, 3, 7, 5}};
        for (const auto& q : kFaces) {
            Face f;
            for (int i : q) f.points.push_back(corner(i));
            f.hasInside = true;
            f.inside = c;
            f.colour = paint.Pick(OutwardNormal(f));
            Add(f, detail);
        }
    }
}

// cyl <x|y|z> <x,y,z> <radius> <length> <sides> [taper <radius>] [mirror] [colour <c>]: a
// closed cylinder from the point along the axis; `taper` gives the far end its own radius
// (a cone when it is 0: a fir, a funnel, a tree's crown).
void ModelBuilder::Cylinder(const std::vector<std::string>& w, int detail) {
    if (w.size() < 6) fail("cyl: too few values");
    const int axis = w[1] == "x" ? 0 : w[1] == "y" ? 1 : w[1] == "z" ? 2 : -1;
    if (axis < 0) fail("cyl: the axis is x, y or z");
    const auto at = Nums(w[2], 3);
    const double r = Num(w[3]), len = Num(w[4]);
    int sides = int(Num(w[5]));
    if (sides < 3 || sides > 24) fail("cyl: 3 to 24 sides");
    // Halved but never below four, so a three-sided cylinder gains a side in the coarse level.
    if (detail == 1) sides = std::max(4, sides / 2);
    bool mirror = false;
    int colour = -1;
    double r2 = r;
    for (size_t i = 6; i < w.size(); ++i) {
        if (w[i] == "mirror") mirror = true;
        else if (w[i] == "colour" && i + 1 < w.size()) colour = Colour(w[++i]);
        else if (w[i] == "taper" && i + 1 < w.size()) r2 = Num(w[++i]);
        else fail("cyl: unexpected " + w[i]);
    }
    const Facing paint = colour >= 0 ? Facing{colour, colour, colour} : Facing{paint_.upper, paint_.side, paint_.lower};
    for (int side = 0; side < (mirror ? 2 : 1); ++side) {
        const double sx = side ? -1 : 1;
        auto point = [&](int k, double along) {
            const double t = 2 * kPi * k / sides + kPi / sides;
            double p[3];
            // The two axes across the cylinder follow in cyclic order: for axis y, u is z and v is
            // x.
            const int u = (axis + 1) % 3, v = (axis + 2) % 3;
            // The radius changes evenly along the length, and the test avoids dividing by a zero
            // length. With taper 0 the far points all coincide, so Add turns the side quads into
            // triangles and drops the far end face.
            const double radius = len != 0 ? r + (r2 - r) * along / len : r;
            p[axis] = along;
            p[u] = radius * std::cos(t);
            p[v] = radius * std::sin(t);
            Vec q = Metres(at[0] + p[0], at[1] + p[1], at[2] + p[2]);
            // The sign is applied after the offset along the axis, so a cylinder along x is truly
            // reflected and runs out to the left on the mirrored side.
            q[0] *= sx;
            return q;
        };
        Vec centre = Metres(at[0], at[1], at[2]);
        // Halfway along the axis; the step is scaled here because it is added to a point already
        // in file units.
        centre[size_t(axis)] += len * kUnitsPerMetre / 2;
        centre[0] *= sx;
        for (int k = 0; k < sides; ++k) {
            Face f;
            f.points = {point(k, 0), point(k + 1, 0), point(k + 1, len), point(k, len)};
            f.hasInside = true;
            f.inside = centre;
            f.colour = paint.Pick(OutwardNormal(f));
            Add(f, detail);
        }
        for (int end = 0; end < 2; ++end) {
            Face f;
            for (int k = 0; k < sides; ++k) f.points.push_back(point(k, end ? len : 0));
            f.hasInside = true;
            f.inside = centre;
            f.colour = paint.Pick(OutwardNormal(f));
            Add(f, detail);
        }
    }
}

// hall <x,y,z> <halfwidth,halflength> <wall height> <roof height> <roof faces> [turn]:
// a building on the ground: four walls and a roof with its ridge along y (along x when
// turned): one face flat, two a gable, more an arched hangar roof.
void ModelBuilder::Roof(const std::vector<std::string>& w, int detail) {
    // Lays out a cross-section of the roof and draws it along the ridge; walls and roof share the
    // eave points. There is no floor face.
    if (w.size() < 6) fail("hall: too few values");
    const auto at = Nums(w[1], 3), h = Nums(w[2], 2);
    const double wall = Num(w[3]), rise = Num(w[4]);
    int segs = int(Num(w[5]));
    const bool turn = w.size() > 6 && w[6] == "turn";
    if (segs < 1 || segs > 12) fail("hall: 1 to 12 roof faces");
    // In the coarse level an arch becomes a gable, while flat and gabled roofs stay as they are.
    if (detail == 1 && segs > 2) segs = 2;
    // The roof's cross-section from the left eave to the right one (across, height).
    std::vector<std::array<double, 2>> arc;
    // The sizes are given along x and y. Turning the ridge swaps which of them lies across it, and
    // P swaps the axes back when it places a point.
    const double hw = turn ? h[1] : h[0], hl = turn ? h[0] : h[1];
    if (segs == 1) {
        arc = {{-hw, wall}, {hw, wall}};
    } else {
        for (int k = 0; k <= segs; ++k) {
            const double t = kPi * k / segs;
            // Stepping by equal angles makes the arch steepest at the eaves. With half width 10,
            // wall 5, rise 4 and 4 faces the points are (-10, 5), (-7.1, 7.8), (0, 9), (7.1, 7.8)
            // and (10, 5).
            arc.push_back({-hw * std::cos(t), wall + (segs == 2 ? (k == 1 ? rise : 0) : rise * std::sin(t))});
        }
    }
    auto P = [&](double across, double along, double z) {
        return turn ? Metres(at[0] + along, at[1] + across, at[2] + z) : Metres(at[0] + across, at[1] + along, at[2] + z);
    };
    // Half the wall height lies below all roof faces and between the walls, so one point serves to
    // turn them all outwards.
    const Vec inside = P(0, 0, wall / 2);
    auto put = [&](std::vector<Vec> pts, int colour) {
        Face f;
        f.points = std::move(pts);
        f.hasInside = true;
        f.inside = inside;
        f.colour = colour;
        Add(f, detail);
    };
    put({P(-hw, -hl, 0), P(-hw, hl, 0), P(-hw, hl, wall), P(-hw, -hl, wall)}, paint_.side);
    put({P(hw, -hl, 0), P(hw, hl, 0), P(hw, hl, wall), P(hw, -hl, wall)}, paint_.side);
    for (int end = 0; end < 2; ++end) {
        const double y = end ? hl : -hl;
        // The two ground corners run from right to left and the arc then goes from the left eave
        // to the right one, so the gable end closes as a single outline. With 12 roof faces it has
        // 15 points.
        std::vector<Vec> pts = {P(hw, y, 0), P(-hw, y, 0)};
        for (const auto& a : arc) pts.push_back(P(a[0], y, a[1]));
        put(pts, paint_.side);
    }
    for (size_t k = 0; k + 1 < arc.size(); ++k)
        put({P(arc[k][0], -hl, arc[k][1]), P(arc[k][0], hl, arc[k][1]), P(arc[k + 1][0], hl, arc[k + 1][1]),
             P(arc[k + 1][0], -hl, arc[k + 1][1])},
            paint_.upper);
}

// mark <style> <up|down|right|left|front|back> <x,y,z> <size> [mirror]: a marking lying on
// the face that a line from outside along the direction meets first at the point, cut to
// that face. `mirror` marks the point mirrored to the left as well.
void ModelBuilder::Mark(const std::vector<std::string>& w, int detail) {
    // Looks for its face among those already built in this level, so a mark statement has to come
    // after the shape it lies on.
    if (w.size() < 5) fail("mark: too few values");
    const std::string style = w[1];
    Vec dir;
    if (w[2] == "up") dir = {0, 0, 1};
    else if (w[2] == "down") dir = {0, 0, -1};
    else if (w[2] == "right") dir = {1, 0, 0};
    else if (w[2] == "left") dir = {-1, 0, 0};
    else if (w[2] == "front") dir = {0, 1, 0};
    else if (w[2] == "back") dir = {0, -1, 0};
    else fail("mark: the direction is up, down, right, left, front or back");
    const auto at = Nums(w[3], 3);
    const double r = Num(w[4]) * kUnitsPerMetre;
    const bool mirror = w.size() > 5 && w[5] == "mirror";
    // Colours of the markings: white, red, blue, yellow, black.
    const int W = 0x0D, R = 0x69, B = 0x86, Y = 0x39, K = 0x01;
    // Outlines are convex, because ModelsClip handles only such shapes. The first coordinate runs
    // along axis a and the second along bAxis, both set further down.
    struct Piece {
        int colour;
        std::vector<std::array<double, 2>> outline;  // in units of the size
    };
    const int n = detail == 0 ? 10 : 6;
    auto disc = [&](int colour, double s) {
        Piece p{colour, {}};
        for (int k = 0; k < n; ++k) p.outline.push_back({s * std::cos(2 * kPi * k / n), s * std::sin(2 * kPi * k / n)});
        return p;
    };
    auto rect = [](int colour, double a0, double b0, double a1, double b1) {
        return Piece{colour, {{a0, b0}, {a1, b0}, {a1, b1}, {a0, b1}}};
    };
    // A star is not convex, so it is made of an inner pentagon and five triangles. Point k stands
    // on the inner corners just before and after it, k - 1 and k. The coarse level keeps the
    // pentagon alone.
    auto star = [&](int colour, double s, std::vector<Piece>& out) {
        std::vector<std::array<double, 2>> inner, outer;
        for (int k = 0; k < 5; ++k) {
            const double t = kPi / 2 + 2 * kPi * k / 5;
            outer.push_back({s * std::cos(t), s * std::sin(t)});
            inner.push_back({s * 0.38 * std::cos(t + kPi / 5), s * 0.38 * std::sin(t + kPi / 5)});
        }
        out.push_back({colour, inner});
        if (detail == 1) return;
        for (int k = 0; k < 5; ++k) out.push_back({colour, {inner[size_t((k + 4) % 5)], inner[size_t(k)], outer[size_t(k)]}});
    };
    // The pieces of a marking lie in one plane and are listed from the bottom up: larger ones
    // first, those that should show on top last. Add keeps that order.
    std::vector<Piece> pieces;
    if (style == "us") {
        pieces.push_back(rect(W, -2, -0.4, 2, 0.4));
        pieces.push_back(disc(B, 1));
        star(W, 0.95, pieces);
    } else if (style == "usbar") {  // with the blue outline of 1943 and later
        pieces.push_back(rect(B, -2.1, -0.5, 2.1, 0.5));
        pieces.push_back(rect(W, -1.95, -0.36, 1.95, 0.36));
        pieces.push_back(disc(B, 1));
        star(W, 0.95, pieces);
    } else if (style == "usstar") {
        pieces.push_back(disc(B, 1));
        star(W, 0.95, pieces);
    } else if (style == "uka") {
        pieces = {disc(B, 1), disc(W, 0.66), disc(R, 0.33)};
    } else if (style == "ukb") {
        pieces = {disc(B, 1), disc(R, 0.42)};
    } else if (style == "ukc") {
        pieces = {disc(Y, 1), disc(B, 0.85), disc(W, 0.5), disc(R, 0.32)};
    } else if (style == "fr") {
        pieces = {disc(R, 1), disc(W, 0.66), disc(B, 0.33)};
    } else if (style == "jp") {
        pieces = {disc(W, 1), disc(R, 0.8)};
    } else if (style == "jpred") {
        pieces = {disc(R, 1)};
    } else if (style == "ru") {
        star(W, 1, pieces);
        star(R, 0.8, pieces);
    } else if (style == "de") {
        pieces = {rect(W, -1, -0.32, 1, 0.32), rect(W, -0.32, -1, 0.32, 1), rect(K, -0.95, -0.14, 0.95, 0.14),
                  rect(K, -0.14, -0.95, 0.14, 0.95)};
    } else if (style == "iron") {
        pieces = {rect(W, -1, -1, 1, 1), rect(K, -0.18, -0.18, 0.18, 0.18)};
        for (int k = 0; k < 4; ++k) {
            Piece p{K, {}};
            // One arm of the cross, widening outwards; the loop turns it by quarter circles to
            // make the other three.
            const double base[4][2] = {{0.17, -0.17}, {0.9, -0.45}, {0.9, 0.45}, {0.17, 0.17}};
            for (const auto& q : base) {
                const double c = std::cos(kPi / 2 * k), s = std::sin(kPi / 2 * k);
                p.outline.push_back({q[0] * c - q[1] * s, q[0] * s + q[1] * c});
            }
            pieces.push_back(p);
        }
    } else if (style == "flash") {  // red, white and blue bands, red forward
        pieces = {rect(R, 0.33, -1, 1, 1), rect(W, -0.33, -1, 0.33, 1), rect(B, -1, -1, -0.33, 1)};
    } else if (style == "rudder") {  // blue, white and red bands, blue forward
        pieces = {rect(B, 0.33, -1, 1, 1), rect(W, -0.33, -1, 0.33, 1), rect(R, -1, -1, -0.33, 1)};
    } else if (style == "band") {  // a white band round a fuselage
        pieces = {rect(W, -0.3, -1, 0.3, 1)};
    } else if (style == "yellow") {
        pieces = {rect(Y, -0.3, -1, 0.3, 1)};
    } else if (style == "door") {  // a dark opening: hangar and house doors, windows
        pieces = {rect(0x22, -1, -1, 1, 1)};
    } else if (style == "window") {
        pieces = {rect(0x74, -1, -1, 1, 1)};
    } else {
        fail("mark: unknown style " + style);
    }
    std::vector<Face>& faces = faces_[size_t(detail)];
    for (int side = 0; side < (mirror ? 2 : 1); ++side) {
        Vec d = dir;
        Vec c = Metres(at[0], at[1], at[2]);
        // The direction is mirrored with the point, so a marking on the right becomes one on the
        // left, while for the other directions only the point moves.
        if (side) c[0] = -c[0], d[0] = -d[0];
        // The marking's own axes on the face: along a (forward, or to the right for a
        // marking seen from the front or back) and along b.
        const Vec a = std::abs(d[0]) > 0.5 ? Vec{0, 1, 0} : Vec{1, 0, 0};
        const Vec bAxis = std::abs(d[2]) > 0.5 ? Vec{0, 1, 0} : Vec{0, 0, 1};
        int best = -1;
        double bestHeight = -1e300;
        Vec bestNormal{};
        for (size_t i = 0; i < faces.size(); ++i) {
            const Face& f = faces[i];
            // Other markings, moving parts and two-sided faces cannot carry a marking.
            if (f.base >= 0 || f.part >= 0 || (f.flags & 0x2)) continue;
            const Vec nrm = OutwardNormal(f);
            // The face must look within 60 degrees of the direction. This also keeps the divisions
            // by this product below away from zero.
            if (ModelsDot(nrm, d) < 0.5) continue;
            // Is c, seen along d, inside the face's outline?
            std::vector<std::array<double, 2>> outline;
            for (const Vec& p : f.points) outline.push_back({ModelsDot(p, a), ModelsDot(p, bAxis)});
            // The clipper works on outlines and not on points, so the point is tested as a square
            // of 0.02 units: if some of it is left, the point lies on the face.
            const auto hit = ModelsClip({{ModelsDot(c, a) - 0.01, ModelsDot(c, bAxis) - 0.01},
                                         {ModelsDot(c, a) + 0.01, ModelsDot(c, bAxis) - 0.01},
                                         {ModelsDot(c, a) + 0.01, ModelsDot(c, bAxis) + 0.01},
                                         {ModelsDot(c, a) - 0.01, ModelsDot(c, bAxis) + 0.01}},
                                        outline);
            if (hit.size() < 3) continue;
            // Where the line along d meets the face's plane.
            const double t = ModelsDot(nrm, ModelsSub(f.points[0], c)) / ModelsDot(nrm, d);
            if (t > bestHeight) bestHeight = t, best = int(i), bestNormal = nrm;
        }
        if (best < 0) fail("mark: no face under the marking at " + w[3]);
        // A copy, because the Add calls below append to this same list and may move its elements.
        const Face base = faces[size_t(best)];
        std::vector<std::array<double, 2>> outline;
        for (const Vec& p : base.points) outline.push_back({ModelsDot(p, a), ModelsDot(p, bAxis)});
        const double ca = ModelsDot(c, a), cb = ModelsDot(c, bAxis);
        for (const Piece& piece : pieces) {
            std::vector<std::array<double, 2>> pts;
            for (const auto& q : piece.outline) pts.push_back({ca + q[0] * r, cb + q[1] * r});
            // What reaches past the edge of the base face is cut off and does not go on to the
            // neighbouring face.
            pts = ModelsClip(pts, outline);
            if (pts.size() < 3) continue;
            Face f;
            for (const auto& q : pts) {
                // Back onto the face's plane along d.
                Vec p = ModelsAdd(ModelsScale(a, q[0]), ModelsScale(bAxis, q[1]));
                // p has no part along d after being rebuilt from a and bAxis alone, so t is the
                // whole height to put back. A marking on a sloping face is therefore true to shape
                // when seen along d.
                const double t = ModelsDot(bestNormal, ModelsSub(base.points[0], p)) / ModelsDot(bestNormal, d);
                f.points.push_back(ModelsAdd(p, ModelsScale(d, t)));
            }
            f.colour = piece.colour;
            // An index into this level's list, so faces must not be removed or reordered after
            // this.
            f.base = best;
            // Taking over the inside point makes the marking look the same way as the face under
            // it, however its own points are wound.
            f.hasInside = base.hasInside;
            f.inside = base.inside;
            Add(f, detail);
        }
    }
}

namespace {

// Where a face's plane lies: its outward normal and a point of it.
struct ModelsPlane {
    Vec n, p;
    // With a unit normal this is the distance from the plane in file units, positive on the outer
    // side.
    double Side(const Vec& q) const { return ModelsDot(n, ModelsSub(q, p)); }
};

// The part of convex face f on the side of the plane where Side >= 0 (keep) or <= 0.
std::vector<Vec> ModelsCut(const std::vector<Vec>& f, const ModelsPlane& plane, bool front) {
    std::vector<Vec> out;
    for (size_t i = 0; i < f.size(); ++i) {
        const Vec& a = f[i];
        const Vec& b = f[(i + 1) % f.size()];
        // Swapping the signs lets the same steps cut out either half.
        const double da = front ? plane.Side(a) : -plane.Side(a), db = front ? plane.Side(b) : -plane.Side(b);
        // A point exactly on the plane goes into both halves, and the crossing test asks for
        // strictly opposite signs, so such a point is not added a second time.
        if (da >= 0) out.push_back(a);
        if ((da > 0 && db < 0) || (da < 0 && db > 0)) {
            const double t = da / (da - db);
            out.push_back(ModelsAdd(a, ModelsScale(ModelsSub(b, a), t)));
        }
    }
    return out;
}

// Whether face b passes through face a: b crosses a's plane along a line that runs
// through a itself for more than a unit.
bool ModelsPassesThrough(const ModelBuilder::Face& a, const ModelsPlane& pa, const ModelBuilder::Face& b) {
    // Both start at 0, so b has to reach at least one unit to each side of the plane. Faces that
    // just touch, or lie almost in the plane, do not count as crossing.
    double lo = 0, hi = 0;
    for (const Vec& q : b.points) lo = std::min(lo, pa.Side(q)), hi = std::max(hi, pa.Side(q));
    if (lo > -1.0 || hi < 1.0) return false;
    // The segment where b meets a's plane.
    std::vector<Vec> cross;
    for (size_t i = 0; i < b.points.size(); ++i) {
        const Vec& p = b.points[i];
        const Vec& q = b.points[(i + 1) % b.points.size()];
        const double dp = pa.Side(p), dq = pa.Side(q);
        // The outline of a convex face crosses the plane at two places, found by the share of the
        // distances: dp = 3 and dq = -1 put the point at three quarters of the way.
        if ((dp > 0) != (dq > 0)) cross.push_back(ModelsAdd(p, ModelsScale(ModelsSub(q, p), dp / (dp - dq))));
    }
    if (cross.size() < 2) return false;
    Vec s0 = cross[0], s1 = cross[1];
    // Cut the segment to a's outline: by the plane through each edge of a, facing in.
    Vec centre{0, 0, 0};
    for (const Vec& q : a.points) centre = ModelsAdd(centre, ModelsScale(q, 1.0 / double(a.points.size())));
    for (size_t i = 0; i < a.points.size(); ++i) {
        const Vec& p = a.points[i];
        const Vec& q = a.points[(i + 1) % a.points.size()];
        Vec in = ModelsCross(pa.n, ModelsSub(q, p));
        // Turned towards the middle of a, so the test works for either winding.
        if (ModelsDot(in, ModelsSub(centre, p)) < 0) in = ModelsScale(in, -1);
        const ModelsPlane edge{ModelsUnit(in), p};
        const double d0 = edge.Side(s0), d1 = edge.Side(s1);
        // Wholly outside one edge means the segment misses a. Otherwise the end that lies outside
        // is moved up to the edge, and the next edge goes on with the shortened segment.
        if (d0 < 0 && d1 < 0) return false;
        if (d0 < 0) s0 = ModelsAdd(s0, ModelsScale(ModelsSub(s1, s0), d0 / (d0 - d1)));
        else if (d1 < 0) s1 = ModelsAdd(s1, ModelsScale(ModelsSub(s0, s1), d1 / (d1 - d0)));
    }
    const Vec d = ModelsSub(s1, s0);
    // Compares the squared length, which gives the same answer as the length when the limit is 1.
    return ModelsDot(d, d) > 1.0;
}

}  // namespace

// Faces that pass through each other (a wing through a fuselage, a nacelle through a
// wing) have no one order that is right from every side: the second is cut in two along
// the first's plane, so that each half lies wholly on one side of it. Markings, the faces
// they lie on and moving parts are not cut.
void SplitCrossingFaces(std::vector<ModelBuilder::Face>& faces) {
    // A face with a marking on it stays whole, since cutting it would leave the marking referring
    // to just one half. It may still serve as the face that cuts others.
    std::vector<bool> carries(faces.size(), false);
    for (const auto& f : faces)
        if (f.base >= 0) carries[size_t(f.base)] = true;
    auto cuttable = [&](size_t i) { return faces[i].base < 0 && faces[i].part < 0 && !carries[i]; };
    // A bound on the growth, since the halves can be cut again: 100 faces may become 240 at most.
    // Crossings left when it is reached stay uncut.
    const size_t limit = faces.size() * 2 + 40;
    // The size is read anew on each turn, so halves added at the end are examined as well, both as
    // cutter and as cut.
    for (size_t a = 0; a < faces.size() && faces.size() < limit; ++a) {
        if (faces[a].base >= 0 || faces[a].part >= 0) continue;
        const ModelsPlane pa{OutwardNormal(faces[a]), faces[a].points[0]};
        for (size_t b = 0; b < faces.size() && faces.size() < limit; ++b) {
            if (b == a || !cuttable(b)) continue;
            if (!ModelsPassesThrough(faces[a], pa, faces[b])) continue;
            const ModelsPlane pb{OutwardNormal(faces[b]), faces[b].points[0]};
            // Both faces must pass through each other. When one merely ends at the other, as a
            // wall does on a floor, nothing is cut.
            if (!ModelsPassesThrough(faces[b], pb, faces[a])) continue;
            ModelBuilder::Face front = faces[b], back = faces[b];
            front.points = ModelsCut(faces[b].points, pa, true);
            back.points = ModelsCut(faces[b].points, pa, false);
            if (front.points.size() < 3 || back.points.size() < 3) continue;
            // The old texture coordinates no longer match the points. Levels works them out from
            // the positions, so nothing is lost.
            front.uv.clear();
            back.uv.clear();
            // The front half keeps the old index and the other goes to the end, which keeps all
            // Face::base indices valid. carries has to grow with the list, as cuttable looks up
            // new faces in it.
            faces[b] = front;
            faces.push_back(back);
            carries.push_back(false);
        }
    }
}

// Reads the station statements in a pass of its own, apart from the geometry, so Levels passes
// over them.
std::vector<ModelBuilder::Station> ModelBuilder::Stations() {
    std::vector<Station> out;
    for (const auto& [line, w] : statements_) {
        if (w[0] != "station") continue;
        line_ = line;
        if (w.size() != 5) fail("station: an index, a point, a heading and a pitch");
        Station st;
        const double index = Num(w[1]);
        // The range is tested before the conversion to int, and the comparison then refuses
        // fractions such as 2.5.
        if (index < 1 || index > 15 || index != double(int(index))) fail("station: the index of a crew station 1..15");
        st.index = int(index);
        for (const Station& other : out)
            if (other.index == st.index) fail("station: " + w[1] + " given twice");
        const std::vector<double> p = Nums(w[2], 3);
        // The eye point stays in metres here, unlike the points of the faces.
        st.eye = {p[0], p[1], p[2]};
        st.heading = Num(w[3]);
        st.pitch = Num(w[4]);
        if (st.heading < -360 || st.heading > 360 || st.pitch < -90 || st.pitch > 90) fail("station: a heading within +-360 and a pitch within +-90 degrees");
        out.push_back(st);
    }
    return out;
}

std::vector<Level> ModelBuilder::Levels() {
    std::vector<Level> out;
    // Runs the whole statement list once per level, so the coarse level is built from fewer sides
    // and its markings are fitted to its own faces.
    for (int detail = 0; detail < 2; ++detail) {
        // Starting empty lets Levels be called again. The paint is reset too, or the second level
        // would begin with the last paint of the first.
        faces_[size_t(detail)].clear();
        moving_[size_t(detail)].clear();
        paint_ = Paint{};
        for (const auto& [line, w] : statements_) {
            line_ = line;
            if (w[0] == "paint") {
                if (w.size() < 2) fail("paint: too few values");
                std::vector<int> c;
                for (size_t i = 1; i < w.size(); ++i) {
                    if (w[i] == "tex") {
                        paint_.texUpper = 13, paint_.texSide = 14;
                    } else if ((w[i] == "trim" || w[i] == "glass") && i + 1 < w.size()) {
                        (w[i] == "trim" ? paint_.trim : paint_.glass) = Colour(w[i + 1]);
                        ++i;
                    } else {
                        c.push_back(Colour(w[i]));
                    }
                }
                if (c.empty() || c.size() > 3) fail("paint: one to three colours");
                // One colour serves for all; with two, the first covers top and sides and the
                // second the underside; three are top, side and underside in that order.
                paint_.upper = c[0];
                paint_.side = c.size() == 3 ? c[1] : c[0];
                paint_.lower = c.back();
                // Each paint statement decides afresh about textures, while trim and glass keep
                // their earlier values when they are not named.
                if (std::find(w.begin(), w.end(), "tex") == w.end()) paint_.texUpper = paint_.texSide = 0;
            } else if (w[0] == "distances") {
                if (w.size() < 3) fail("distances: two values");
                // Read after the statement loop has ended, so this statement may stand anywhere in
                // the model.
                distance_[0] = int(Num(w[1]));
                distance_[1] = int(Num(w[2]));
            } else if (w[0] == "body") {
                Body(w, detail);
            } else if (w[0] == "wing") {
                Surface(w, false, detail);
            } else if (w[0] == "fin") {
                Surface(w, true, detail);
            } else if (w[0] == "ellipse") {
                Ellipse(w, detail);
            } else if (w[0] == "prop") {
                Prop(w, detail);
            } else if (w[0] == "gear") {
                Gear(w, detail);
            } else if (w[0] == "strut") {
                Strut(w, detail);
            } else if (w[0] == "box") {
                Box(w, detail);
            } else if (w[0] == "cyl") {
                Cylinder(w, detail);
            } else if (w[0] == "hall") {
                Roof(w, detail);
            } else if (w[0] == "mark") {
                Mark(w, detail);
            }
        }
        // Has to wait for all statements, so that it knows which faces carry markings, and must
        // come before the points are numbered below.
        SplitCrossingFaces(faces_[size_t(detail)]);
        const auto& faces = faces_[size_t(detail)];
        // Errors from here on concern the model as a whole and are put down to its last statement.
        line_ = statements_.empty() ? 0 : statements_.back().first;
        if (faces.empty()) fail("a model needs faces");
        // The extent of the model, for the texture coordinates.
        Vec lo{1e300, 1e300, 1e300}, hi{-1e300, -1e300, -1e300};
        for (const Face& f : faces)
            for (const Vec& p : f.points)
                for (size_t k = 0; k < 3; ++k) lo[k] = std::min(lo[k], p[k]), hi[k] = std::max(hi[k], p[k]);
        Level level;
        level.distance = distance_[detail];
        // Corners with the same rounded position and texture coordinates share a point. Where two
        // textured faces need different coordinates at one place, the key differs and a second
        // point is made.
        std::map<std::array<int32_t, 5>, int16_t> index;
        for (const Face& f : faces) {
            testsupport::BsfFace bf;
            bf.colour = uint8_t(f.colour);
            bf.flags = f.flags;
            if (f.part >= 0) {
                bf.flags |= 0x100;
                bf.movingPart = uint8_t(f.part);
                bf.movingPartState = uint8_t(f.state);
            }
            if (f.tex) {
                bf.flags |= 0x400;
                bf.texturePlacement = int16_t(f.tex);
            }
            for (const Vec& p : f.points) {
                // Rounding to whole units happens here and not earlier, so clipping and cutting
                // work on exact positions.
                std::array<int32_t, 5> key = {int32_t(std::lround(p[0])), int32_t(std::lround(p[1])), int32_t(std::lround(p[2])), 0, 0};
                if (f.tex) {
                    // Plan view for faces on top, side view for the others.
                    const bool top = f.tex == 13;
                    // On top, u runs from left to right and v from the nose back; on the side, u
                    // runs from the nose back and v from the top down. For y from -130 to 130, a
                    // point at y = 65 gets v = 65 / 260 = 0.25, stored as 16384. The max avoids
                    // dividing by zero for a flat model.
                    const double u = top ? (p[0] - lo[0]) / std::max(1.0, hi[0] - lo[0]) : (hi[1] - p[1]) / std::max(1.0, hi[1] - lo[1]);
                    const double v = top ? (hi[1] - p[1]) / std::max(1.0, hi[1] - lo[1]) : (hi[2] - p[2]) / std::max(1.0, hi[2] - lo[2]);
                    key[3] = int32_t(std::lround(std::clamp(u, 0.0, 1.0) * 65535));
                    key[4] = int32_t(std::lround(std::clamp(v, 0.0, 1.0) * 65535));
                }
                auto it = index.find(key);
                if (it == index.end()) {
                    // Point numbers are stored in 16 bits, and this limit keeps them well inside
                    // that range.
                    if (level.part.points.size() >= 4096) fail("a level of more than 4096 points");
                    it = index.emplace(key, int16_t(level.part.points.size())).first;
                    level.part.points.push_back({key[0], key[1], key[2], key[3], key[4]});
                }
                bf.indices.push_back(it->second);
            }
            if (bf.indices.size() > 28) fail("a face of more than 28 points");
            level.part.faces.push_back(bf);
            // These lists run in step with part.faces, one entry per face, so an index in base
            // also finds the face a marking lies on. The inside points remain unrounded, in file
            // units.
            level.hasInside.push_back(f.hasInside);
            level.inside.push_back(f.inside);
            level.base.push_back(f.base);
        }
        level.part.moving = moving_[size_t(detail)];
        out.push_back(std::move(level));
    }
    return out;
}

}  // namespace shapegen
