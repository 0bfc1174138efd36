// bookchart: the reference book's own climb, turn and speed charts of each type, flown by the
// flight-test drills (testsupport/flight_drills, the code tools/flighttest flies) and drawn
// as a draughtsman's graph sheet: squared paper, the figures in feet, miles per hour and
// feet per minute, each flown height marked on an inked curve, the service ceiling ruled.
//   bookchart <planes.txt> <picture folder> [--step M] <type>...
// For each type with charts it writes "<prefix>clX.dib" (rate of climb by height),
// "<prefix>tuX.dib" (best sustained turn by height) and "<prefix>spX.dib" (true top speed by
// height) for the three art sets X = 0, 1, 2 (640 x 480, 800 x 600, 1024 x 768), and the same
// three sheets of each comparison class ("ccwf3clX.dib" ...) with a curve of each member, in
// the colours of "close__2.dib" of the picture folder (the chart window's inset, whose colours
// the window takes). --step is the height between flown points
// (metres, default 2000): the build flies every type once, so the step stays coarse.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <string>
#include <unordered_map>
#include <vector>

#include "aircraft/aircraft_types.h"
#include "frontend/reference_book.h"
#include "platform/gfx/vector_canvas.h"
#include "testsupport/dib_palette.h"
#include "testsupport/flight_drills.h"
#include "testsupport/flight_rig.h"
#include "testsupport/plane_catalogue_file.h"

namespace {

using testsupport::DibColour;

// The palette entry nearest each colour, remembered: a sheet has few colours but many pixels.
class BookchartInks {
public:
    explicit BookchartInks(const std::vector<DibColour>& pal) : pal_(pal) {}
    uint8_t Nearest(uint32_t rgb) {
        rgb &= 0xFFFFFF;
        const auto it = seen_.find(rgb);
        if (it != seen_.end()) return it->second;
        const uint8_t best = testsupport::NearestDibColour(pal_, int(rgb >> 16), int((rgb >> 8) & 255), int(rgb & 255));
        seen_[rgb] = best;
        return best;
    }

private:
    const std::vector<DibColour>& pal_;
    std::unordered_map<uint32_t, uint8_t> seen_;
};

constexpr double kFeetPerMetre = 3.28084;
constexpr double kMphPerUnit = 1.0 / 64.0 * 2.23694;  // 1/64 m/s in miles per hour
constexpr double kFpmPerMs = 196.850;                 // m/s in feet per minute

// "41,900" from 41900.
std::string BookchartThousands(long v) {
    std::string s = std::to_string(std::labs(v));
    for (int i = int(s.size()) - 3; i > 0; i -= 3) s.insert(size_t(i), ",");
    return v < 0 ? "-" + s : s;
}

// One chart: x the figure (mph or ft/min), y the height in feet.
struct BookchartSheet {
    std::string title;     // the type's name
    std::string subject;   // "RATE OF CLIMB" ...
    std::string xLabel;
    std::vector<std::pair<double, double>> points;  // (figure, feet)
    // A class's comparison sheet: a curve of each member, each in its own ink, named in a
    // key (points is then empty).
    struct Series {
        std::string name;
        std::vector<std::pair<double, double>> points;
    };
    std::vector<Series> series;
    double ceilingFeet = 0;
    double xStep = 0;      // figure between labelled lines
    bool fromZero = true;  // the figure's scale starts at 0 (else a round figure below the least)
};

// The sheet drawn at w x h (the 1024 x 768 design scaled), as RGB.
void BookchartDraw(gfx::VectorCanvas& cv, const BookchartSheet& s) {
    const double paperR = 244 / 255.0, paperG = 240 / 255.0, paperB = 226 / 255.0;
    cv.SetColour(paperR, paperG, paperB);
    cv.Rectangle(0, 0, 1024, 768);
    cv.Fill();
    // The plotting field.
    const double left = 150, right = 930, top = 130, bottom = 650;
    std::vector<BookchartSheet::Series> curves = s.series;
    if (!s.points.empty()) curves.push_back({"", s.points});
    double xMax = 0, yMax = s.ceilingFeet;
    for (const auto& c : curves)
        for (const auto& [x, y] : c.points) xMax = std::max(xMax, x), yMax = std::max(yMax, y);
    double xMin = 0;
    if (!s.fromZero) {
        double lo = xMax;
        for (const auto& c : curves)
            for (const auto& p : c.points) lo = std::min(lo, p.first);
        xMin = std::max(0.0, std::floor(lo / s.xStep) * s.xStep - s.xStep);
    }
    xMax = std::max(xMin + s.xStep, std::ceil(xMax / s.xStep) * s.xStep);
    const double yStep = yMax > 30000 ? 5000 : 2000;
    // Room above the ceiling for its lettering.
    yMax = std::max(yStep, std::ceil((yMax * 1.05 + 500) / yStep) * yStep);
    auto px = [&](double x) { return left + (x - xMin) * (right - left) / (xMax - xMin); };
    auto py = [&](double y) { return bottom - y * (bottom - top) / yMax; };
    // Squared paper: five fine lines to each labelled one.
    for (int k = 0; k <= 5 * int(std::lround((xMax - xMin) / s.xStep)); ++k) {
        const double x = px(xMin + k * s.xStep / 5);
        cv.SetColour(0.55, 0.70, 0.80);
        cv.SetLineWidth(k % 5 == 0 ? 1.4 : 0.6);
        cv.MoveTo(x, top), cv.LineTo(x, bottom), cv.Stroke();
    }
    for (int k = 0; k <= 5 * int(std::lround(yMax / yStep)); ++k) {
        const double y = py(k * yStep / 5);
        cv.SetColour(0.55, 0.70, 0.80);
        cv.SetLineWidth(k % 5 == 0 ? 1.4 : 0.6);
        cv.MoveTo(left, y), cv.LineTo(right, y), cv.Stroke();
    }
    // Frame and lettering in ink.
    const double ink[3] = {24 / 255.0, 34 / 255.0, 72 / 255.0};
    cv.SetColour(ink[0], ink[1], ink[2]);
    cv.SetLineWidth(2.5);
    cv.Rectangle(left, top, right - left, bottom - top), cv.Stroke();
    cv.SetLineWidth(1.5);
    cv.Rectangle(20, 20, 984, 712), cv.Stroke();
    auto text = [&](const std::string& t, double x, double y, double size, bool bold, int align) {
        cv.SetFont("Liberation Sans", size, bold);
        const double w = cv.TextAdvance(t);
        cv.MoveTo(align < 0 ? x : align == 0 ? x - w / 2 : x - w, y);
        cv.ShowText(t);
    };
    text(s.title, 512, 62, 30, true, 0);
    text(s.subject, 512, 98, 20, true, 0);
    for (int k = 0; k <= int(std::lround((xMax - xMin) / s.xStep)); ++k) {
        const double v = xMin + k * s.xStep;
        text(BookchartThousands(std::lround(v)), px(v), bottom + 22, 15, false, 0);
    }
    text(s.xLabel, (left + right) / 2, bottom + 47, 17, true, 0);
    for (int k = 0; k <= int(std::lround(yMax / yStep)); ++k) {
        const double v = k * yStep;
        text(BookchartThousands(std::lround(v)), left - 8, py(v) + 5, 15, false, 1);
    }
    // The height label, letter above letter down the left margin.
    const std::string h = "ALTITUDE - FEET";
    for (size_t i = 0; i < h.size(); ++i)
        text(std::string(1, h[i]), 48, (top + bottom) / 2 - h.size() * 9.0 + i * 19.0, 16, true, 0);
    // The service ceiling, ruled across in dashes and lettered.
    if (s.ceilingFeet > 0) {
        cv.SetColour(0.62, 0.12, 0.10);
        cv.SetLineWidth(1.6);
        for (double x = left; x < right; x += 16) cv.MoveTo(x, py(s.ceilingFeet)), cv.LineTo(std::min(right, x + 9), py(s.ceilingFeet));
        cv.Stroke();
        text("SERVICE CEILING " + BookchartThousands(std::lround(s.ceilingFeet / 100) * 100) + " FT.", right - 8,
             py(s.ceilingFeet) - 8, 14, true, 1);
    }
    // The curves through the flown points, each point ringed; a class sheet keys its inks.
    static const double kInks[][3] = {{24 / 255.0, 34 / 255.0, 72 / 255.0}, {0.62, 0.12, 0.10},
                                      {0.10, 0.45, 0.18}, {0.55, 0.30, 0.05}, {0.40, 0.15, 0.50},
                                      {0.05, 0.40, 0.55}, {0.35, 0.35, 0.35}, {0.70, 0.45, 0.00}};
    for (size_t c = 0; c < curves.size(); ++c) {
        const double* k = kInks[c % (sizeof kInks / sizeof kInks[0])];
        const auto& pts = curves[c].points;
        cv.SetColour(k[0], k[1], k[2]);
        cv.SetLineWidth(3);
        for (size_t i = 0; i < pts.size(); ++i) {
            const double x = px(pts[i].first), y = py(pts[i].second);
            if (i == 0) cv.MoveTo(x, y);
            else cv.LineTo(x, y);
        }
        cv.Stroke();
        cv.SetLineWidth(1.8);
        for (const auto& [x, y] : pts) {
            cv.Arc(px(x), py(y), 5, 0, 2 * M_PI);
            cv.Stroke();
        }
        if (!curves[c].name.empty()) {
            const double ky = top + 24 + 24 * double(c);
            cv.SetLineWidth(3);
            cv.MoveTo(right - 250, ky - 5), cv.LineTo(right - 210, ky - 5), cv.Stroke();
            text(curves[c].name, right - 200, ky, 15, true, -1);
        }
    }
    text("Flown at full power, half fuel and full ammunition, standard atmosphere.", 40, 722, 14, false, -1);
}

// The sheet in the palette's colours at w x h.
std::vector<uint8_t> BookchartPicture(const BookchartSheet& s, int w, int h, BookchartInks& inks) {
    gfx::VectorCanvas cv(w, h);
    cv.Scale(w / 1024.0, h / 768.0);
    BookchartDraw(cv, s);
    std::vector<uint8_t> out(size_t(w) * size_t(h));
    const uint32_t* p = cv.Pixels();
    const int stride = cv.Stride() / 4;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) out[size_t(y) * size_t(w) + size_t(x)] = inks.Nearest(p[y * stride + x]);
    return out;
}

// The members of each comparison class whose sheets the Comparison Charts tab shows (the
// class of a page follows the theater and the type): the types the class names, with the
// fighters they met where it names few.
struct BookchartClass {
    const char* code;
    const char* title;
    std::vector<int> types;
};
const BookchartClass kBookchartClasses[] = {
    {"ccpc1", "THE PACIFIC TO 1943", {3, 40, 45, 47, 48, 54}},
    {"ccpc2", "THE PACIFIC, THE LATER FIGHTERS", {18, 24, 37, 38, 60, 61}},
    {"ccwwi", "THE GREAT WAR", {14, 15, 16, 17, 27}},
    {"ccjet", "KOREA", {22, 23, 2, 18}},
    {"ccwf2", "THE WEST, 1942-1943", {6, 8, 42, 46, 52, 55}},
    {"ccef_", "THE EASTERN FRONT", {25, 51, 39, 42}},  // the Soviet fighters and their foes
    {"ccwf1", "THE WEST, 1940-1941", {41, 44, 45, 47, 48}},
    {"ccwf3", "THE WEST, 1944-1945", {2, 4, 5, 7, 36, 39, 43, 56}},
};

// The three sheets of one type's (or class's) figures.
struct BookchartSheets {
    BookchartSheet climb, turn, speed;
};

BookchartSheets BookchartSheetsOf(const std::string& title) {
    BookchartSheets s;
    s.climb.title = s.turn.title = s.speed.title = title;
    s.speed.fromZero = false;
    s.climb.subject = "RATE OF CLIMB AT FULL POWER";
    s.turn.subject = "SUSTAINED LEVEL TURN AT FULL POWER";
    s.speed.subject = "TRUE AIR SPEED IN LEVEL FLIGHT AT FULL POWER";
    s.climb.xLabel = "RATE OF CLIMB - FEET PER MINUTE";
    s.turn.xLabel = "RATE OF TURN - DEGREES PER SECOND";
    s.speed.xLabel = "TRUE AIR SPEED - MILES PER HOUR";
    return s;
}

// One type's curves: (figure, feet) for climb, turn and speed.
void BookchartCurves(const ChartFigures& f, std::vector<std::pair<double, double>>* climb,
                     std::vector<std::pair<double, double>>* turn,
                     std::vector<std::pair<double, double>>* speed) {
    for (const ChartPoint& p : f.points) {
        climb->push_back({std::max(0.0, p.climb) * kFpmPerMs, p.metres * kFeetPerMetre});
        if (p.turn > 0) turn->push_back({p.turn, p.metres * kFeetPerMetre});
        if (p.topSpeed > 0) speed->push_back({p.topSpeed * kMphPerUnit, p.metres * kFeetPerMetre});
    }
}

// The labelled steps of each sheet's figure from its largest.
void BookchartSteps(BookchartSheets& s) {
    double fastest = 0, steepest = 0, quickest = 0;
    auto most = [](const BookchartSheet& sh, double* m) {
        for (const auto& p : sh.points) *m = std::max(*m, p.first);
        for (const auto& c : sh.series)
            for (const auto& p : c.points) *m = std::max(*m, p.first);
    };
    most(s.speed, &fastest);
    most(s.climb, &steepest);
    most(s.turn, &quickest);
    s.speed.xStep = fastest > 400 ? 100 : 50;
    s.climb.xStep = steepest > 4000 ? 1000 : steepest > 1500 ? 500 : 250;
    s.turn.xStep = quickest > 20 ? 5 : 2;
}

bool BookchartWriteSheets(const std::string& folder, const std::string& prefix, const BookchartSheets& s,
                          BookchartInks& inks, const std::vector<DibColour>& pal) {
    const int sizes[3][2] = {{640, 480}, {800, 600}, {1024, 768}};
    for (int k = 0; k < 3; ++k) {
        for (const auto& [sheet, ending] : {std::pair{&s.climb, "cl"}, {&s.turn, "tu"}, {&s.speed, "sp"}}) {
            const int w = sizes[k][0], h = sizes[k][1];
            const std::string path = folder + "/" + prefix + ending + char('0' + k) + ".dib";
            if (!testsupport::WriteDibFile(path, BookchartPicture(*sheet, w, h, inks), w, h, pal)) {
                std::fprintf(stderr, "bookchart: cannot write %s\n", path.c_str());
                return false;
            }
        }
    }
    return true;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 4) {
        std::fprintf(stderr, "usage: bookchart <planes.txt> <picture folder> [--step M] <type>...\n");
        return 2;
    }
    const std::string planes = argv[1], out = argv[2];
    double step = 2000;
    std::vector<int> types;
    for (int i = 3; i < argc; ++i) {
        if (!std::strcmp(argv[i], "--step") && i + 1 < argc) {
            step = std::atof(argv[++i]);
            if (step < 100) {
                std::fprintf(stderr, "bookchart: --step needs at least 100 metres\n");
                return 2;
            }
        } else {
            char* end = nullptr;
            const long t = std::strtol(argv[i], &end, 10);
            if (*end || t < 0 || t > 61) {
                std::fprintf(stderr, "bookchart: '%s' is not a type 0..61\n", argv[i]);
                return 2;
            }
            types.push_back(int(t));
        }
    }
    std::vector<DibColour> pal;
    if (!testsupport::ReadDibPalette(out + "/close__2.dib", &pal)) {
        std::fprintf(stderr, "bookchart: cannot read the colours of %s/close__2.dib\n", out.c_str());
        return 1;
    }
    std::string error;
    if (testsupport::LoadPlaneCatalogueFile(planes, &error) != 0) {
        std::fprintf(stderr, "bookchart: %s\n", error.c_str());
        return 1;
    }
    BookchartInks inks(pal);
    FlightRig rig;
    rig.hooks.record = false;
    std::map<int, ChartFigures> flown;  // by the type whose record is flown
    auto figuresOf = [&](int type) -> const ChartFigures& {
        const int owner = GetPlaneTypeEntry(type).dataOwner;
        auto it = flown.find(owner);
        if (it == flown.end()) it = flown.emplace(owner, FlyChartFigures(rig, owner, step)).first;
        return it->second;
    };
    bool anyCharted = false;
    for (int type : types) {
        if (!HasBookCharts(type)) continue;
        anyCharted = true;
        // A type that flies another type's record is charted as that type.
        const ChartFigures& f = figuresOf(type);
        char name[64];
        LoadPlaneTypeName(type, name, sizeof name);
        BookchartSheets sheets = BookchartSheetsOf(name);
        sheets.climb.ceilingFeet = sheets.turn.ceilingFeet = sheets.speed.ceilingFeet = f.ceiling * kFeetPerMetre;
        BookchartCurves(f, &sheets.climb.points, &sheets.turn.points, &sheets.speed.points);
        BookchartSteps(sheets);
        if (!BookchartWriteSheets(out, ReferencePagePrefix(type), sheets, inks, pal)) return 1;
    }
    // The classes' comparison sheets, drawn with the types' own charts.
    if (anyCharted) {
        for (const BookchartClass& c : kBookchartClasses) {
            BookchartSheets sheets = BookchartSheetsOf(c.title);
            for (int type : c.types) {
                const ChartFigures& f = figuresOf(type);
                char name[64];
                LoadPlaneTypeName(type, name, sizeof name);
                BookchartSheet::Series cl{name, {}}, tu{name, {}}, sp{name, {}};
                BookchartCurves(f, &cl.points, &tu.points, &sp.points);
                sheets.climb.series.push_back(cl);
                sheets.turn.series.push_back(tu);
                sheets.speed.series.push_back(sp);
            }
            BookchartSteps(sheets);
            if (!BookchartWriteSheets(out, c.code, sheets, inks, pal)) return 1;
        }
    }
    return 0;
}
