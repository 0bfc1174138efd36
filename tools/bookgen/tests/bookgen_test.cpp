// The authored reference book: every offered type has a page, every page reads back into
// its sections, and its performance figures are those of data/period_figures.txt.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "aircraft/aircraft_types.h"
#include "frontend/reference_book.h"
#include "tools/bookgen/book_pages.h"

namespace {

// A file that cannot be opened gives an empty string rather than an error, so a wrong path shows
// up only in what the callers make of the empty text.
std::string BookTestRead(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

struct BookTestData {
    std::map<int, BookFacts> book;
    std::map<int, BookFigures> figures;
};

// The checks here are EXPECT, not ASSERT, because a fatal assertion needs a void function. After a
// failed load the test therefore carries on with whatever the maps hold.
BookTestData LoadBookTestData() {
    BookTestData d;
    std::string error;
    EXPECT_EQ(LoadBuiltInPlaneCatalogue(&error), 0) << error;
    EXPECT_TRUE(ParseBookFacts(BookTestRead(SKYREN_SOURCE_DIR "/data/reference/book.txt"), &d.book, &error)) << error;
    EXPECT_TRUE(ParseBookFigures(BookTestRead(SKYREN_SOURCE_DIR "/data/period_figures.txt"), &d.figures, &error))
        << error;
    return d;
}

// The number after `label` on one of `lines`, or -1.
double BookTestFigure(const std::vector<std::string>& lines, const std::string& label) {
    // The label must match from the first character of the line, so "Top speed: " does not pick up
    // a "Top speed at sea level: " line.
    for (const std::string& l : lines)
        if (l.rfind(label, 0) == 0) {
            std::string digits;
            for (char c : l.substr(label.size())) {
                // Thousands commas are dropped and the first other character ends the number:
                // "9,000 ft" gives 9000. The label must include its trailing space, since a space
                // here would leave no digits and std::stod would throw.
                if (c == ',') continue;
                if (!(isdigit(static_cast<unsigned char>(c)) || c == '.')) break;
                digits += c;
            }
            return std::stod(digits);
        }
    return -1;
}

TEST(ReferenceBookPages, EveryOfferedTypeHasAReadablePage) {
    BookTestData d = LoadBookTestData();
    for (int t = 0; t < kPlaneTypeCount; ++t) {
        const uint32_t caps = GetPlaneCapabilities(t);
        if (caps & kCapNotOffered) continue;
        ASSERT_TRUE(d.book.count(t)) << "type " << t << " has no page";
    }
    for (const auto& [t, facts] : d.book) {
        // Figures are optional for a page: a type without them is composed with a null pointer and
        // must still pass the checks below.
        auto fig = d.figures.find(t);
        const bool plain = (GetPlaneCapabilities(t) & (kCapGreatWar | kCapGroundVehicle)) != 0;
        SpecSections s = SplitSpecText(ComposeSpecPage(facts, fig == d.figures.end() ? nullptr : &fig->second, plain));
        CompleteSpecSections(s, "unused");
        EXPECT_EQ(s[0].front(), facts.title) << t;
        EXPECT_EQ(s[1].front(), facts.title) << t;
        EXPECT_GT(s[0].size(), 8u) << t;
        EXPECT_NE(s[1].back(), kNoDataAvailable) << t;
        EXPECT_NE(s[2].back(), kNoDataAvailable) << t;
    }
}

// One source of truth: the performance table shows the period figures and nothing else.
TEST(ReferenceBookPages, PerformanceIsThePeriodFigures) {
    BookTestData d = LoadBookTestData();
    int checked = 0;
    for (const auto& [t, facts] : d.book) {
        auto fig = d.figures.find(t);
        if (fig == d.figures.end()) continue;
        const BookFigures& f = fig->second;
        SpecSections s = SplitSpecText(ComposeSpecPage(facts, &f, false));
        const bool vehicle = (GetPlaneCapabilities(t) & kCapGroundVehicle) != 0;
        // The sea-level or road speed must appear on every page checked. The other figures are
        // expected only when above zero; otherwise -1 demands that the line be absent.
        EXPECT_EQ(BookTestFigure(s[1], vehicle ? "Top speed on the road: " : "Top speed at sea level: "), f.top) << t;
        EXPECT_EQ(BookTestFigure(s[1], "Top speed: "), f.best > 0 ? f.best : -1) << t;
        EXPECT_EQ(BookTestFigure(s[1], "Initial climb: "), f.climb > 0 ? f.climb : -1) << t;
        EXPECT_EQ(BookTestFigure(s[1], "Service ceiling: "), f.ceiling > 0 ? f.ceiling : -1) << t;
        EXPECT_EQ(BookTestFigure(s[1], "Take-off run: "), f.takeoff > 0 ? f.takeoff : -1) << t;
        ++checked;
    }
    // Types without figures are skipped above, so this keeps the test from passing after comparing
    // few or no pages.
    EXPECT_GT(checked, 45);
}

TEST(ReferenceBookPages, BadBookLinesAreRefused) {
    // Apart from the first, these are variations on "2|T|r|1|s|l|e|a|h" with one thing changed;
    // the fifth repeats that line to give the same type twice.
    const char* bad[] = {
        "2|too|few",
        "62|T|r|1|s|l|e|a|h",
        "x|T|r|1|s|l|e|a|h",
        "2|T^|r|1|s|l|e|a|h",
        "2|T|r|1|s|l|e|a|h\n2|T|r|1|s|l|e|a|h",
        "2||r|1|s|l|e|a|h",
    };
    for (const char* text : bad) {
        std::map<int, BookFacts> out;
        std::string error;
        EXPECT_FALSE(ParseBookFacts(text, &out, &error)) << text;
        EXPECT_NE(error.find("book line"), std::string::npos) << text;
    }
    std::map<int, BookFigures> figs;
    std::string error;
    EXPECT_FALSE(ParseBookFigures("2 top 500 fast 3", &figs, &error));
    EXPECT_FALSE(ParseBookFigures("2 top", &figs, &error));
    // The "at 4000" after the climb must not disturb the climb value or the ceiling that follows,
    // and the text from # on is accepted as a note.
    EXPECT_TRUE(ParseBookFigures("2 top 500 climb 17.7 at 4000 ceiling 9000 # note", &figs, &error)) << error;
    EXPECT_EQ(figs[2].climb, 17.7);
    EXPECT_EQ(figs[2].ceiling, 9000);
}

}  // namespace
