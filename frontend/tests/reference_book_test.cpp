// The reference book's rules: data pages, comparison classes, the contents list
// and its page order, picture names and the turning model.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <set>

#include "frontend/reference_book.h"

namespace {

using Lines = std::vector<std::string>;

// The expected state of one page after both steps. The input is a std::string, not a C string, so
// that a row can carry a NUL byte in the middle of its text.
struct SpecCase {
    const char* what;
    std::string bytes;
    Lines s1, s2, s3;
};

TEST(ReferenceSpecText, SectionsTable) {
    const std::string n = "No data available.";
    // In the first row, A is the title and is copied into all three sections. B, closed by ^,
    // stays in the first section; C, closed by ~, goes to the second; D, closed by the last
    // backslash, goes to the third. So ^ and ~ close the line before them and then move on to the
    // next section.
    const SpecCase cases[] = {
        {"each separator closes its line", "A\\B^C~D\\", {"A", "B"}, {"A", "C"}, {"A", "D"}},
        {"a separator after a backslash closes an empty line", "A\\B^C\\~D\\", {"A", "B"}, {"A", "C", ""}, {"A", "D"}},
        {"no separator: nothing is closed", "Title only", {"Name", "", n}, {"Name", "", n}, {"Name", "", n}},
        {"empty file", "", {"Name", "", n}, {"Name", "", n}, {"Name", "", n}},
        {"text after the last separator is dropped", "T\\x^y\\tail", {"T", "x"}, {"T", "y"}, {"T", "", n}},
        {"LF is a space except at a line start; CR dropped", "\nTi\r\ntle\\a\nb\\", {"Ti tle", "a b"}, {"Ti tle", "", n},
         {"Ti tle", "", n}},
        {"a page opening with a separator has an empty title", "^P\\", {""}, {"", "P"}, {"", "", n}},
        {"a NUL byte is not text", std::string("A\0B\\", 4), {"AB"}, {"AB", "", n}, {"AB", "", n}},
    };
    for (const SpecCase& c : cases) {
        SpecSections s = SplitSpecText(c.bytes);
        // The fallback name is used only when no title line was closed. A second or third section
        // holding just the title gains an empty line and the notice, while a first section with
        // just its title stays as it is, as the rows with {""} and {"AB"} show.
        CompleteSpecSections(s, "Name");
        EXPECT_EQ(s[0], c.s1) << c.what;
        EXPECT_EQ(s[1], c.s2) << c.what;
        EXPECT_EQ(s[2], c.s3) << c.what;
    }
}

TEST(ReferenceSpecText, BadFilesAreBoundedAndFallBack) {
    namespace fs = std::filesystem;
    // The process id in the folder name keeps test runs that overlap in time from sharing, or
    // removing, each other's files.
    const fs::path dir = fs::temp_directory_path() / ("refbook_" + std::to_string(::getpid()));
    fs::create_directories(dir);
    // A missing file: the display name page, its name cut to 50 characters.
    const std::string longName(80, 'N');
    // The file was never written, so fopen returns null and ReadSpecFile has to accept a null
    // handle. The 80-character name also shows that the cut applies to the fallback title.
    SpecSections missing = ReadSpecFile(std::fopen((dir / "none.txt").c_str(), "rb"), longName);
    EXPECT_EQ(missing[0], (Lines{std::string(kSpecTitleChars, 'N'), "", "No data available."}));
    // A long line and then more lines than a page keeps, past the bytes read: lines, their
    // number and the bytes read stay bounded.
    {
        // The inner block closes the stream, and so flushes it, before the file is opened again
        // for reading.
        std::ofstream f(dir / "big.txt", std::ios::binary);
        f << std::string(1000, 'x') << "\\";
        // Together with the long first line this makes 1001 + 200000 = 201001 bytes.
        for (int i = 0; i < 100000; ++i) f << "y\\";
    }
    SpecSections big = ReadSpecFile(std::fopen((dir / "big.txt").c_str(), "rb"), "Name");
    // An assertion that stops the test, because the next check indexes the first line and an empty
    // section has none.
    ASSERT_FALSE(big[0].empty());
    EXPECT_EQ(big[0][0].size(), kSpecMaxLineChars);
    EXPECT_LE(big[0].size(), kSpecMaxLines);
    fs::remove_all(dir);
}

TEST(ReferenceBook, ComparisonClassTable) {
    struct {
        int theater, type;
        const char* cls;
    } cases[] = {
        {2, 3, "ccpc1"},  {3, 54, "ccpc1"}, {2, 2, "ccpc2"},  {3, 61, "ccpc2"}, {4, 14, "ccwwi"},
        {5, 2, "ccwwi"},  {6, 22, "ccjet"}, {7, 23, "ccjet"}, {0, 6, "ccwf2"},  {1, 55, "ccwf2"},
        {0, 25, "ccef_"}, {1, 51, "ccef_"}, {0, 45, "ccwf1"}, {1, 44, "ccwf1"}, {0, 2, "ccwf3"},
        {-1, 8, "ccwf2"}, {9, 2, "ccwf3"},  {-1, 25, "ccef_"},
    };
    // The class depends on theater and type together: type 2 gives ccpc2 in theater 2, ccwwi in
    // theater 5 and ccwf3 in theater 0. Theaters outside the table, -1 and 9, get the same answers
    // as theaters 0 and 1.
    for (const auto& c : cases) EXPECT_EQ(ComparisonClass(c.theater, c.type), c.cls) << c.theater << " " << c.type;
    // Goes through the 62 types from 0 to 61, so a type wrongly added to the disabled set fails
    // just as a dropped one does.
    for (int t = 0; t < 62; ++t)
        EXPECT_EQ(ComparisonChartsDisabled(t), std::set<int>({10, 11, 12, 21, 28, 29, 49, 50, 53}).count(t) == 1) << t;
}

TEST(ReferenceBook, ContentsFilterAndWrap) {
    // Forces 7 and 8 (Korea) allow 22, 23, 9 and 34; type 35 is never flown; vehicles carry 0x20.
    auto allowed = [](int force, int type) {
        // Type 35 is let through here on purpose, so that only its capability bits can keep it out
        // of the lists.
        if (force == 7 || force == 8) return type == 22 || type == 23 || type == 9 || type == 34 || type == 35;
        return force >= 1 && force <= 6 && type != 22 && type != 23;
    };
    auto caps = [](int type) -> uint32_t {
        // Type 35 carries the vehicle bit as well, so its absence from the vehicle list is due to
        // 0x4000 alone.
        if (type == 35) return 0x4000u | 0x20u;
        if (type == 9 || type == 34 || type == 30) return 0x20u;
        return 0x2u;
    };
    // Of the five types the two Korean forces allow, 22 and 23 lack the vehicle bit and 35 has
    // 0x4000, which leaves 9 and 34. Type 30 is a vehicle too, but these forces don't allow it.
    EXPECT_EQ(BuildReferenceTypes(6, true, allowed, caps), (std::vector<int>{9, 34}));
    EXPECT_EQ(BuildReferenceTypes(7, false, allowed, caps), (std::vector<int>{22, 23}));
    const std::vector<int> europe = BuildReferenceTypes(0, false, allowed, caps);
    EXPECT_EQ(europe.front(), 61);  // the book's order, not the type numbers'
    EXPECT_EQ(europe.back(), 25);
    EXPECT_EQ(BuildReferenceTypes(0, true, allowed, caps), (std::vector<int>{9, 30, 34}));
    // When no force allows a type the list is empty; nothing is put in its place.
    EXPECT_TRUE(BuildReferenceTypes(0, true, [](int, int) { return false; }, caps).empty());

    struct {
        std::vector<int> list;
        int type, next, prev;
    } cases[] = {
        {{9, 30, 34}, 9, 30, 34}, {{9, 30, 34}, 34, 9, 30}, {{9, 30, 34}, 30, 34, 9},
        {{9, 30, 34}, 2, 2, 2},   {{5}, 5, 5, 5},           {{}, 5, 5, 5},
    };
    // Stepping wraps at both ends: after 34 comes 9, and before 9 comes 34. A type that isn't in
    // the list, such as 2, comes back unchanged, and so does any type when the list is empty, so
    // callers need no check of their own.
    for (const auto& c : cases) {
        EXPECT_EQ(NextReferenceType(c.list, c.type), c.next) << c.type;
        EXPECT_EQ(PreviousReferenceType(c.list, c.type), c.prev) << c.type;
    }
    // A set drops duplicates, so a type listed twice at the cost of another would bring the count
    // below 62.
    std::set<int> order(kReferenceOrder.begin(), kReferenceOrder.end());
    EXPECT_EQ(order.size(), 62u);
}

TEST(ReferenceBook, PictureNames) {
    struct {
        const char* name;
        char digit;
        bool inset;
        const char* out;
    } cases[] = {
        {"p51d_szX.dib", '2', true, "p51d_sz2.dib"},  // 12 characters: the inset takes the digit
        {"ccwf3clX.dib", '1', true, "ccwf3cl1.dib"},
        {"close__X.dib", '0', true, "close__0.dib"},
        {"p51dszX.dib", '2', true, "p51dszX.dib"},   // 11 characters keep the placeholder
        {"p51d__szX.dib", '2', true, "p51d__szX.dib"},
        {"sidezm_X.dib", '1', false, "sidezm_1.dib"},
        {"ref____X.dib", '0', false, "ref____0.dib"},
        {"bgX.dib", '2', false, "bg2.dib"},          // a background takes it at any length
        {".dib", '2', false, ".dib"},                // nothing before the dot
        {"nodot", '2', false, "nodot"},
        {"", '2', true, ""},
    };
    // The digit replaces the character just before the dot. With the inset flag this happens only
    // when the whole name is exactly 12 characters, so the 11- and 13-character rows keep their X;
    // without the flag the length doesn't matter.
    for (const auto& c : cases) EXPECT_EQ(WithArtDigit(c.name, c.digit, c.inset), c.out) << c.name;
    // The palette follows the same 12-character rule: dropping the underscore makes the name 11
    // long and the answer false.
    EXPECT_TRUE(InsetNameGivesPalette("p51d_sz2.dib"));
    EXPECT_FALSE(InsetNameGivesPalette("p51dsz2.dib"));
    EXPECT_EQ(ArtSetDigit(1), '0');
    EXPECT_EQ(ArtSetDigit(2), '1');
    EXPECT_EQ(ArtSetDigit(3), '2');
    // Sets 1 to 3 map to the digits '0' to '2', and 0 is treated like set 3.
    EXPECT_EQ(ArtSetDigit(0), '2');

    std::set<std::string> prefixes;
    for (int t = 0; t < 62; ++t) {
        // Twelve characters are a five-character prefix plus the seven of "sil.dib", which is why
        // the next check starts at position 5.
        EXPECT_EQ(std::string(SilhouetteName(t)).size(), 12u) << t;
        EXPECT_EQ(std::string(SilhouetteName(t)).substr(5), "sil.dib") << t;
        prefixes.insert(ReferencePagePrefix(t));
    }
    // 62 distinct prefixes mean that no two types share their pages.
    EXPECT_EQ(prefixes.size(), 62u);
    EXPECT_EQ(ReferencePagePrefix(2), "p51d_");
    // One past the last type and one before the first both give an empty prefix, so the range
    // check covers both ends.
    EXPECT_EQ(ReferencePagePrefix(62), "");
    EXPECT_EQ(ReferencePagePrefix(-1), "");
    // Types 0 and 1 borrow the shape of type 2; type 30 shows that others can keep their own.
    EXPECT_EQ(ReferenceShapeType(0), 2);
    EXPECT_EQ(ReferenceShapeType(1), 2);
    EXPECT_EQ(ReferenceShapeType(30), 30);
}

TEST(ReferenceBook, DesignRectangles) {
    // The Back hot spot of a zoom window at 800 x 600, and the model window's design
    // rectangle at 1024 x 768 with the room's extra pixel.
    DesignRect back = ScaleDesignRect({960, 713, 1023, 767}, 800, 600, false);
    // The design space is 1024 x 768, so 960 * 800 / 1024 = 750, 713 * 600 / 768 = 557.03 becomes
    // 557, 1023 becomes 799.2 and then 799, and 767 becomes 599.2 and then 599.
    EXPECT_EQ(back.left, 750);
    EXPECT_EQ(back.top, 557);
    EXPECT_EQ(back.right, 799);
    EXPECT_EQ(back.bottom, 599);
    DesignRect model = ScaleDesignRect({43, 551, 218, 730}, 1024, 768, true);
    // At 1024 x 768 the scale is 1, so the step from 218 to 219 and from 730 to 731 comes from the
    // last argument alone.
    EXPECT_EQ(model.right, 219);
    EXPECT_EQ(model.bottom, 731);
}

TEST(ReferenceModel, StepsWrapAndLimits) {
    struct {
        int heading, pitch, distance, action;
        int wantHeading, wantPitch, wantDistance;
    } cases[] = {
        {358, 0, 0, 4, 10, 0, 0},       {5, 0, 0, 3, 353, 0, 0},     {2, 0, 0, 7, 358, 0, 0},
        {90, 354, 0, 6, 90, 6, 0},      {90, 6, 0, 5, 90, 354, 0},   {90, 0, 0, 1, 90, 0, 100},
        {90, 0, -750, 2, 90, 0, -800},  {90, 0, -800, 2, 90, 0, -800}, {90, 0, 150, 1, 90, 0, 200},
        {90, 0, 0, 2, 90, 0, -100},
    };
    // Actions 3 and 4 turn by 12 degrees and wrap at 360: 358 + 12 = 370 gives 10, and 5 - 12 = -7
    // gives 353. Action 7 turns back by only 4, so 2 becomes 358. Distance moves by 100 and is
    // clamped, so -750 - 100 stops at -800 and 150 + 100 at 200.
    for (const auto& c : cases) {
        ReferenceModel m;
        m.size = 200;  // E = 400: the distance stays within -800..200
        m.heading = c.heading;
        m.pitch = c.pitch;
        m.distance = c.distance;
        m.Step(c.action);
        EXPECT_EQ(m.heading, c.wantHeading) << c.action;
        EXPECT_EQ(m.pitch, c.wantPitch) << c.action;
        EXPECT_EQ(m.distance, c.wantDistance) << c.action << " from " << c.distance;
        EXPECT_EQ(m.action, c.action);
    }
    ReferenceModel m;
    m.size = 200;
    m.Step(1);
    m.Step(0);  // 0 repeats the current action
    EXPECT_EQ(m.distance, 200);
    m.Step(0);
    EXPECT_EQ(m.distance, 200);  // E/2 holds
    ReferenceModel idle;
    idle.Step(0);  // no action yet: nothing moves
    EXPECT_EQ(idle.heading, 90);

    // Without the flag each axis gives its own action, horizontal first, so a diagonal drag yields
    // two. With the flag the horizontal part is ignored and only the vertical sign picks 2 or 1.
    EXPECT_EQ(ModelDragActions(-3, 0, false), (std::vector<int>{3}));
    EXPECT_EQ(ModelDragActions(3, -2, false), (std::vector<int>{4, 5}));
    EXPECT_EQ(ModelDragActions(0, 4, false), (std::vector<int>{6}));
    EXPECT_EQ(ModelDragActions(5, -1, true), (std::vector<int>{2}));
    EXPECT_EQ(ModelDragActions(5, 1, true), (std::vector<int>{1}));
    EXPECT_TRUE(ModelDragActions(0, 0, false).empty());
}

}  // namespace

namespace {

TEST(ReferenceSpecText, WrapWholeWords) {
    // Each character counts as one unit of width, so the widths in the table can be read as
    // character counts.
    auto chars = [](const std::string& s) { return static_cast<int>(s.size()); };
    struct {
        std::string line;
        int width;
        std::vector<std::string> out;
    } cases[] = {
        {"", 10, {""}},
        {"one two three", 7, {"one two", "three"}},
        {"one two three", 100, {"one two three"}},
        {"unbreakableword x", 5, {"unbreakableword", "x"}},
        {"a  b", 3, {"a ", "b"}},
    };
    // "one two" is exactly 7 wide and still fits. A word wider than the line stays whole and
    // overhangs. A break uses up one space only, so "a  b" at width 3 leaves "a " and "b". An
    // empty line gives one empty line, which keeps blank lines on the page.
    for (const auto& c : cases) EXPECT_EQ(WrapSpecLine(c.line, c.width, chars), c.out) << c.line;
}

}  // namespace
