/*
 * Turns a theater's text description into checked data and then into a sampled relief.
 * ReadTheaterSource splits the text into words, one statement a line, fills a TheaterSource and
 * tests its sites once the whole text is read. BuildRelief takes that result and asks IsLand,
 * RawHeight and DistanceToLine about grid samples first and cell centres second, since a cell is
 * judged by its four corner samples. ReliefHeight then answers for points between the samples.
 * Lengths here are kilometres and heights metres; only ScaleOf leads to the world's units.
 */
#include "tools/worldgen/theater_source.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <fstream>
#include <sstream>

namespace worldgen {

namespace {

// The whole word must be a number: strtod stops at the first character it can't use, so "12km"
// leaves `end` on the k and is refused. `*out` is written only on success, which lets callers pass
// a field that already holds a default.
bool ParseNumber(const std::string& s, double* out) {
    char* end = nullptr;
    const double v = std::strtod(s.c_str(), &end);
    if (s.empty() || *end) return false;
    *out = v;
    return true;
}

// Joins the words from `from` up to but not including `to` with single blanks; an empty range
// gives an empty string.
std::string Join(const std::vector<std::string>& w, size_t from, size_t to) {
    std::string s;
    for (size_t i = from; i < to; ++i) s += (s.empty() ? "" : " ") + w[i];
    return s;
}

}  // namespace

bool ReadTheaterSource(const std::string& path, TheaterSource* out, std::string* error) {
    std::ifstream in(path);
    if (!in) {
        *error = path + ": cannot open";
        return false;
    }
    // Filled here and moved to `*out` at the very end, so a failed read leaves the caller's
    // theater as it was.
    TheaterSource t;
    std::string text;
    int line = 0;
    int numbers[6] = {};  // running numbers of towns, factories, depots, bridges, -, ships
    // Returns false so that a caller can report and leave in one statement.
    auto fail = [&](const std::string& what) {
        *error = path + ":" + std::to_string(line) + ": " + what;
        return false;
    };
    while (std::getline(in, text)) {
        ++line;
        // The cut comes before the split into words, so a line holding only a remark has no words
        // left and is skipped below.
        if (const size_t hash = text.find('#'); hash != std::string::npos) text.erase(hash);
        std::istringstream words(text);
        std::vector<std::string> w;
        for (std::string s; words >> s;) w.push_back(s);
        if (w.empty()) continue;
        const std::string& cmd = w[0];
        // The numbers at the end of the line, `n` of them; false when there are fewer.
        std::vector<double> tail;
        // Counting from the end lets a name have several words. `first` is how many words must
        // stand before the numbers: "town New Bay 40 55 1" has six words, needs 2 + 3, gives the
        // tail 40, 55, 1 and leaves words 1 and 2 for the name.
        auto takeTail = [&](size_t n, size_t first) {
            tail.clear();
            if (w.size() < first + n) return false;
            for (size_t i = w.size() - n; i < w.size(); ++i) {
                double v = 0;
                if (!ParseNumber(w[i], &v)) return false;
                tail.push_back(v);
            }
            return true;
        };
        // Reads the rest of the line as x y pairs. When the line is shorter than `from` the
        // unsigned difference wraps, but one of the two tests still refuses it. Points read before
        // a bad word stay in `pts`, which does no harm because the callers then give up the whole
        // theater.
        auto points = [&](size_t from, std::vector<Point2>* pts) {
            if ((w.size() - from) % 2 != 0 || w.size() <= from) return false;
            for (size_t i = from; i < w.size(); i += 2) {
                Point2 p;
                if (!ParseNumber(w[i], &p.x) || !ParseNumber(w[i + 1], &p.y)) return false;
                pts->push_back(p);
            }
            return true;
        };
        if (cmd == "theater") {
            if (w.size() < 4 || !ParseNumber(w[2], &t.sideKm) || t.sideKm <= 0) return fail("theater <stem> <side km> <name>");
            t.stem = w[1];
            t.title = Join(w, 3, w.size());
        } else if (cmd == "land") {
            if (w.size() < 4) return fail("land <name> <x y>...");
            // A long outline may run over several statements: the points are added to the last
            // polygon while the name stays the same, and a new name starts a new polygon. Only the
            // last polygon is compared, so a name taken up again after another one starts afresh.
            if (t.land.empty() || t.land.back().name != w[1]) t.land.push_back({w[1], {}});
            if (!points(2, &t.land.back().points)) return fail("land: bad points");
        } else if (cmd == "atoll") {
            if (!takeTail(3, 2)) return fail("atoll <name> <x y> <radius>");
            t.atolls.push_back({Join(w, 1, w.size() - 3), {tail[0], tail[1]}, tail[2]});
        } else if (cmd == "coastheight") {
            if (w.size() != 2 || !ParseNumber(w[1], &t.coastHeight)) return fail("coastheight <metres>");
        } else if (cmd == "height") {
            if (w.size() != 4 || !takeTail(3, 1)) return fail("height <x y> <metres>");
            t.heights.push_back({{tail[0], tail[1]}, tail[2]});
        } else if (cmd == "river" || cmd == "railway") {
            Line l;
            l.name = w.size() > 1 ? w[1] : "";
            // A river has its width in word 2, which moves its points one word on.
            size_t from = 2;
            if (cmd == "river") {
                if (w.size() < 3 || !ParseNumber(w[2], &l.width)) return fail("river <name> <width> <x y>...");
                from = 3;
            }
            // Two points make the shortest open line that has an edge for DistanceToLine to
            // measure; a railway also needs one for the station at each end.
            if (!points(from, &l.points) || l.points.size() < 2) return fail(cmd + ": bad points");
            (cmd == "river" ? t.rivers : t.railways).push_back(l);
        } else if (cmd == "forest") {
            if (w.size() != 4 || !takeTail(3, 1)) return fail("forest <x y> <radius>");
            t.forests.push_back({"", {tail[0], tail[1]}, tail[2]});
        } else if (cmd == "town" || cmd == "factory" || cmd == "depot" || cmd == "bridge") {
            if (!takeTail(3, 2)) return fail(cmd + " <name> <x y> <country or heading>");
            Site s;
            // `k` picks both the kind and its counter in `numbers`, so the order here must match
            // the order there. The last number on the line is a heading for a bridge and a country
            // for the other three; a bridge keeps country 0.
            const int k = cmd == "town" ? 0 : cmd == "factory" ? 1 : cmd == "depot" ? 2 : 3;
            s.kind = k == 0 ? SiteKind::Town : k == 1 ? SiteKind::Factory : k == 2 ? SiteKind::Depot : SiteKind::Bridge;
            s.name = Join(w, 1, w.size() - 3);
            s.at = {tail[0], tail[1]};
            if (k == 3) s.heading = tail[2];
            else s.country = int(tail[2]);
            s.number = ++numbers[k];
            t.sites.push_back(s);
        } else if (cmd == "airfield") {
            Site s;
            s.kind = SiteKind::Airfield;
            size_t end = w.size();
            // The optional last word is taken off before the numbers are read, because takeTail
            // expects the four numbers at the very end of `w`.
            if (end > 0 && w[end - 1] == "carrier") {
                s.carrier = true;
                --end;
            }
            w.resize(end);
            double number = 0;
            // Seven words are the least: the command, the field's number, one word of name and
            // four numbers.
            if (w.size() < 7 || !ParseNumber(w[1], &number) || !takeTail(4, 3))
                return fail("airfield <n> <name> <x y> <heading> <country> [carrier]");
            s.number = int(number);
            s.name = Join(w, 2, w.size() - 4);
            s.at = {tail[0], tail[1]};
            s.heading = tail[2];
            s.country = int(tail[3]);
            t.sites.push_back(s);
        } else if (cmd == "ship") {
            if (w.size() != 6 || !takeTail(4, 2)) return fail("ship <kind> <x y> <heading> <country>");
            Site s;
            s.kind = SiteKind::Ship;
            s.shipKind = w[1];
            if (s.shipKind != "destroyer" && s.shipKind != "cargo") return fail("ship kinds are destroyer and cargo");
            // A ship has no name of its own, so its kind stands in and gives the messages below
            // something to show.
            s.name = s.shipKind;
            s.at = {tail[0], tail[1]};
            s.heading = tail[2];
            s.country = int(tail[3]);
            s.number = ++numbers[5];
            t.sites.push_back(s);
        } else {
            return fail("unknown statement " + cmd);
        }
    }
    if (t.stem.empty()) return fail("no theater statement");
    // These tests wait until the text is read through, because a site may be listed before the
    // land it stands on.
    for (const Site& s : t.sites) {
        if (s.country < 0 || s.country > 2) return fail(s.name + ": country must be 0, 1 or 2");
        if (s.name.size() > 13) return fail(s.name + ": names hold at most 13 characters");
        const bool atSea = s.kind == SiteKind::Ship || s.carrier;
        // Wrong when both sides agree: a ship or carrier on land, or another site off it. Atolls
        // aren't part of `t.land`, so for this test they count as sea.
        if (atSea == IsLand(t, s.at)) return fail(s.name + (atSea ? " lies on land" : " lies in the sea"));
    }
    *out = std::move(t);
    return true;
}

// With 2^23 = 8388608 units a side, a theater of 320 km gets 26214.4 units to the kilometre. The
// side must be above zero, which ReadTheaterSource sees to.
WorldScale ScaleOf(const TheaterSource& t) { return {double(1 << kWorldExp) / t.sideKm}; }

// Counts the edges that a ray from `p` toward +x crosses; an odd number means inside. In a square
// from (0, 0) to (10, 10) the point (5, 5) crosses only the edge at x = 10. The polygons are
// tested one by one, so overlapping ones add up and a polygon within another cuts no hole.
bool IsLand(const TheaterSource& t, Point2 p) {
    for (const Polygon& poly : t.land) {
        bool inside = false;
        const auto& v = poly.points;
        // `j` trails `i` and starts at the last point, which brings in the closing edge. For an
        // empty polygon it wraps, but the loop body never runs.
        for (size_t i = 0, j = v.size() - 1; i < v.size(); j = i++) {
            // Comparing with > on both ends counts a corner shared by two edges once, and skips
            // level edges, so the division below can't be by zero.
            if ((v[i].y > p.y) != (v[j].y > p.y) &&
                p.x < (v[j].x - v[i].x) * (p.y - v[i].y) / (v[j].y - v[i].y) + v[i].x)
                inside = !inside;
        }
        if (inside) return true;
    }
    return false;
}

// Gives 1e18 when there is no edge at all, which callers taking a minimum or comparing with a
// width can use as it is. `closed` adds the edge from the last point back to the first.
double DistanceToLine(const std::vector<Point2>& line, Point2 p, bool closed) {
    double best = 1e18;
    const size_t n = line.size();
    for (size_t i = 0; i + (closed ? 0 : 1) < n; ++i) {
        const Point2 a = line[i], b = line[(i + 1) % n];
        const double dx = b.x - a.x, dy = b.y - a.y;
        const double len2 = dx * dx + dy * dy;
        // `u` is how far along the edge the foot of the perpendicular lies, held to the edge's
        // ends. For the edge (0, 0) to (10, 0) and the point (12, 3) it is 1.2, cut to 1, and the
        // distance is taken to (10, 0): about 3.6. An edge of no length is treated as its first
        // point.
        double u = len2 > 0 ? ((p.x - a.x) * dx + (p.y - a.y) * dy) / len2 : 0;
        u = std::clamp(u, 0.0, 1.0);
        const double ex = a.x + u * dx - p.x, ey = a.y + u * dy - p.y;
        best = std::min(best, std::sqrt(ex * ex + ey * ey));
    }
    return best;
}

namespace {

double Distance(Point2 a, Point2 b) { return std::hypot(a.x - b.x, a.y - b.y); }

// Inverse-distance weighting of the control points, eased to the coast height near the coast.
double RawHeight(const TheaterSource& t, Point2 p) {
    double sum = 0, weights = 0;
    for (const HeightPoint& h : t.heights) {
        const double d = Distance(p, h.at);
        // The 4.0 keeps the weight finite at the control point itself, where it is 0.25, and
        // smooths the peaks: on a point of 100 m with another of 200 m at 4 km (weight 0.05) the
        // result is about 117 m.
        const double w = 1.0 / (d * d + 4.0);
        sum += w * h.metres;
        weights += w;
    }
    const double inland = weights > 0 ? sum / weights : t.coastHeight;
    // Distance to the nearest coast: edges along the theater's border are not coast.
    double coast = 1e18;
    const auto onBorder = [&](Point2 a) { return a.x <= 0 || a.y <= 0 || a.x >= t.sideKm || a.y >= t.sideKm; };
    for (const Polygon& poly : t.land)
        for (size_t i = 0; i < poly.points.size(); ++i) {
            const Point2 a = poly.points[i], b = poly.points[(i + 1) % poly.points.size()];
            // Being parallel to an axis matters too: an edge from (0, 50) to (50, 0) has both ends
            // on the border but cuts across the corner, and is real coast.
            if (onBorder(a) && onBorder(b) && (a.x == b.x || a.y == b.y)) continue;
            coast = std::min(coast, DistanceToLine({a, b}, p, false));
        }
    // The full inland height is reached 12 km from the coast. With a coast height of 10 m and 410
    // m inland, a point 3 km in gets 10 + 400 * 0.25 = 110 m. Without a coast the share is 1. The
    // result is held to at least 1 m, so land stays above the sea's 0.
    const double f = std::min(1.0, coast / 12.0);
    return std::max(1.0, t.coastHeight + (inland - t.coastHeight) * f);
}

}  // namespace

Relief BuildRelief(const TheaterSource& t) {
    Relief r;
    const int n = kSamplesPerSide;
    r.cellKm = t.sideKm / (n - 1);
    r.height.assign(size_t(n) * n, 0.0);
    r.land.assign(size_t(n) * n, 0);
    // Land airfields lie level at their own height (the country's where they stand).
    std::vector<std::pair<Point2, double>> fields;
    // Taken from RawHeight, so a field's level doesn't depend on other fields near it or on their
    // order.
    for (const Site& s : t.sites)
        if (s.kind == SiteKind::Airfield && !s.carrier) fields.push_back({s.at, RawHeight(t, s.at)});
    std::vector<std::pair<double, double>> near;  // distance and height of the fields about a point
    for (int sy = 0; sy < n; ++sy) {
        for (int sx = 0; sx < n; ++sx) {
            const Point2 p{sx * r.cellKm, sy * r.cellKm};
            const size_t i = size_t(sy) * n + size_t(sx);
            // Samples at sea keep the height 0 and the land mark 0 they were given above.
            if (!IsLand(t, p)) continue;
            r.land[i] = 1;
            double h = RawHeight(t, p);
            // Airfields lie level: flat within 6 km (so that every relief cell under the
            // runways is flat), eased back over the next 6. The nearest field has the last
            // word, so that of two fields close together each lies flat about its runways.
            near.clear();
            for (const auto& [at, fh] : fields)
                if (const double d = Distance(p, at); d < 12.0) near.push_back({d, fh});
            // Farthest first, so the nearest field is applied last.
            std::sort(near.begin(), near.end(), [](const auto& a, const auto& b) { return a.first > b.first; });
            // For a field at 100 m and ground at 200 m, a sample 9 km away gets half the
            // difference, 150 m; up to 6 km it gets exactly 100 m.
            for (const auto& [d, fh] : near) h = fh + (h - fh) * std::clamp((d - 6.0) / 6.0, 0.0, 1.0);
            r.height[i] = h;
        }
    }
    r.cells.assign(size_t(n - 1) * (n - 1), Ground::Sea);
    for (int cy = 0; cy + 1 < n; ++cy) {
        for (int cx = 0; cx + 1 < n; ++cx) {
            const int landCorners = r.LandAt(cx, cy) + r.LandAt(cx + 1, cy) + r.LandAt(cx, cy + 1) + r.LandAt(cx + 1, cy + 1);
            Ground g = Ground::Sea;
            const Point2 c{(cx + 0.5) * r.cellKm, (cy + 0.5) * r.cellKm};
            if (landCorners > 0) {
                const double h = (r.HeightAt(cx, cy) + r.HeightAt(cx + 1, cy) + r.HeightAt(cx, cy + 1) + r.HeightAt(cx + 1, cy + 1)) / 4;
                g = landCorners < 4 ? Ground::Shore : h > 150 ? Ground::High : Ground::Field;
                // From here on a later test overrides an earlier one: forest replaces field and
                // high ground but not shore, a town or airfield replaces those, and a river
                // replaces them all. Reordering the loops changes the map.
                for (const Circle& f : t.forests)
                    if (Distance(c, f.at) < f.radius && g != Ground::Shore) g = Ground::Forest;
                for (const Site& s : t.sites) {
                    if (s.kind == SiteKind::Town && Distance(c, s.at) < 2.0) g = Ground::Town;
                    if (s.kind == SiteKind::Airfield && !s.carrier && Distance(c, s.at) < 2.0) g = Ground::Airfield;
                }
                // Cells are judged by their centres, which stand 2.5 km apart in a theater of 320
                // km; the extra 0.9 km lets a narrow river catch more of them.
                for (const Line& river : t.rivers)
                    if (DistanceToLine(river.points, c, false) < river.width / 2 + 0.9) g = Ground::River;
            }
            r.cells[size_t(cy) * (n - 1) + size_t(cx)] = g;
        }
    }
    return r;
}

double ReliefHeight(const Relief& r, Point2 p) {
    // Held just under the last sample, so that x0 + 1 and y0 + 1 still exist; a point outside the
    // theater takes the height at its border.
    const double fx = std::clamp(p.x / r.cellKm, 0.0, double(kSamplesPerSide - 1) - 1e-9);
    const double fy = std::clamp(p.y / r.cellKm, 0.0, double(kSamplesPerSide - 1) - 1e-9);
    const int x0 = int(fx), y0 = int(fy);
    const double u = fx - x0, v = fy - y0;
    return r.HeightAt(x0, y0) * (1 - u) * (1 - v) + r.HeightAt(x0 + 1, y0) * u * (1 - v) +
           r.HeightAt(x0, y0 + 1) * (1 - u) * v + r.HeightAt(x0 + 1, y0 + 1) * u * v;
}

}  // namespace worldgen
