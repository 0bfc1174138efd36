// The reference book's rules without a window: the page prefix of each type, the reading of
// a type's data page ("spc.txt") into its three sections, the comparison class,
// the contents list with its page order, the art-set digit of picture names and the
// turning model's steps. The reference rooms draw what these give.
#pragma once

#include <array>
#include <cstdint>
#include <cstdio>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

// Bounds of a data page: bytes read from a file, characters kept of a line and
// lines kept of a section. A page past them is cut, never read further.
constexpr size_t kSpecMaxBytes = 64 * 1024;
constexpr size_t kSpecMaxLineChars = 400;
constexpr size_t kSpecMaxLines = 400;
constexpr int kSpecTitleChars = 50;  // characters of the display name on an empty page

// "No data available." (string 5953), the text of an empty section.
extern const char* const kNoDataAvailable;

// The 62 silhouette picture names ("p51d_sil.dib"); a type outside 0..61 has none ("").
const char* SilhouetteName(int type);
// The type whose shape a type's drawings and model show: King Kong and Boss (0 and 1) are
// the P-51D under squadron names and have no shape of their own.
int ReferenceShapeType(int type);
// The first five characters of the silhouette name: the type's page prefix and short name
// ("p51d_"), empty outside 0..61.
std::string ReferencePagePrefix(int type);

// The three text sections of a page: 0 Specifications, 1 Performance Table, 2 Comparison
// Charts.
using SpecSections = std::array<std::vector<std::string>, 3>;

// Splits the bytes of a data page into its sections as they stand in the text
// ("\" ends a line, "^" and "~" end a line and begin sections 2 and 3; LF is a space except
// at a line's start; CR is dropped; text after the last separator is not used).
SpecSections SplitSpecText(std::string_view bytes);
// Completes split sections for display: an empty section 1 becomes the display name, an
// empty line and "No data available."; empty sections 2 and 3 an empty line and "No data
// available."; then the page title (section 1's first line) heads sections 2 and 3.
void CompleteSpecSections(SpecSections& sections, std::string_view displayName);
// Reads an open data page file (at most kSpecMaxBytes of it), closes it and completes the
// page; a file that could not be opened (null) gives the "No data available." pages.
SpecSections ReadSpecFile(std::FILE* file, std::string_view displayName);

// Cuts one raw line into display lines of whole words (split at spaces) whose measured
// width stays within maxWidth; a word wider than that stands alone on its line. An empty
// line stays one empty line.
std::vector<std::string> WrapSpecLine(const std::string& line, int maxWidth,
                                      const std::function<int(const std::string&)>& measure);

// The comparison class ("ccwf3" ...) of a type in an offline theater of operations.
std::string ComparisonClass(int theater, int type);
// Types whose Comparison Charts tab offers no chart buttons.
bool ComparisonChartsDisabled(int type);

// The fixed order of the 62 types in the book.
extern const std::array<int, 62> kReferenceOrder;
// The contents list of a theater: the types of kReferenceOrder that `allowed` (force, type)
// lets fly for the theater's force (theater + 1), that are flown (no 0x4000 capability bit)
// and that are vehicles (0x20) in the vehicle book, aircraft otherwise.
std::vector<int> BuildReferenceTypes(int theater, bool vehicles, const std::function<bool(int, int)>& allowed,
                                     const std::function<uint32_t(int)>& capabilities);
// The next and previous entry of `list` after or before `type`, wrapping round; `type`
// itself when it is not listed.
int NextReferenceType(const std::vector<int>& list, int type);
int PreviousReferenceType(const std::vector<int>& list, int type);

// Art-set digit of a screen size class: 1 '0', 2 '1', otherwise '2'.
char ArtSetDigit(int sizeClass);
// A picture name with the character before its dot replaced by `digit`. A background name
// takes the digit whenever that character exists; an inset name only when it is exactly 12
// characters long (a page prefix and "szX.dib"). A name without a character before a dot
// is returned as it is.
std::string WithArtDigit(std::string_view name, char digit, bool inset);
// Whether an inset name takes its palette for the zoom window (exactly 12 characters).
bool InsetNameGivesPalette(std::string_view name);

// Scales a rectangle of the 1024 x 768 design picture to a screen of w x h; `inclusive`
// adds the one pixel the reference room adds to right and bottom.
struct DesignRect {
    int left, top, right, bottom;
};
DesignRect ScaleDesignRect(const DesignRect& r, int w, int h, bool inclusive);

// The turning model of the reference page: distance, heading and pitch (degrees 0..359)
// and the action repeated by the model timer (-1 none; 1 nearer ... 7 the idle turn).
struct ReferenceModel {
    int size = 1;       // the type's size (GetPlaneTypeSize)
    int distance = 0;
    int heading = 90;
    int pitch = 0;
    int action = -1;
    // Makes `action` current unless it is 0, then applies the current action once: 1
    // distance + 100, 2 distance - 100, 3 heading - 12, 4 heading + 12, 5 pitch - 12,
    // 6 pitch + 12, 7 heading - 4; angles wrap into 0..359 and the distance stays within
    // -2E..E/2 with E twice the size.
    void Step(int newAction);
};
// The actions a model drag gives for a mouse move of (dx, dy) pixels, in the order they
// apply: with the right button down as well a move up gives 2 and down 1; with the left
// alone left 3, right 4 (the horizontal part first), up 5, down 6.
std::vector<int> ModelDragActions(int dx, int dy, bool rightDown);
