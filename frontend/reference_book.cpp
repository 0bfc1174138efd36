/*
 * Turns reference book data into values a caller can draw, keeping no state of its own between
 * calls. A data page goes through ReadSpecFile, which splits its bytes into three sections and
 * then fills the empty ones; WrapSpecLine later cuts a raw line to the width the caller measures.
 * BuildReferenceTypes filters the fixed order into a contents list, and the next and previous
 * lookups walk that same list. Picture names, scaled rectangles and the turning model's steps are
 * worked out from their arguments or the model's own fields.
 */
#include "frontend/reference_book.h"

#include <algorithm>
#include <cstdio>

const char* const kNoDataAvailable = "No data available.";

namespace {

// Silhouette picture names of the 62 types: the page prefix (five characters, '_' filled)
// and "sil.dib". The prefix is the type's short name in the reference book's files.
const char* const kSilhouetteNames[62] = {
    "kkongsil.dib", "boss_sil.dib", "p51d_sil.dib", "a6m5_sil.dib", "me262sil.dib", "spit9sil.dib",
    "109f4sil.dib", "190a8sil.dib", "p38j_sil.dib", "jeep_sil.dib", "b17g_sil.dib", "b25j_sil.dib",
    "a26b_sil.dib", "ackaksil.dib", "fkdr1sil.dib", "camelsil.dib", "spad_sil.dib", "fkd7_sil.dib",
    "f4u1_sil.dib", "humansil.dib", "chutesil.dib", "c47__sil.dib", "f86f_sil.dib", "mig15sil.dib",
    "ki84_sil.dib", "yak9dsil.dib", "mosqusil.dib", "f2b__sil.dib", "g4m2_sil.dib", "ju88_sil.dib",
    "t34__sil.dib", "t34tusil.dib", "flkp4sil.dib", "flktusil.dib", "trucksil.dib", "trainsil.dib",
    "p47d_sil.dib", "f6f3_sil.dib", "n1k1_sil.dib", "109g2sil.dib", "f4f3_sil.dib", "190a3sil.dib",
    "190a4sil.dib", "190d9sil.dib", "109e3sil.dib", "spit1sil.dib", "spit5sil.dib", "hurr1sil.dib",
    "hur2bsil.dib", "il2m3sil.dib", "ju87bsil.dib", "la5fnsil.dib", "me110sil.dib", "tbf__sil.dib",
    "p40e_sil.dib", "p51b_sil.dib", "109k4sil.dib", "b5n__sil.dib", "d3a1_sil.dib", "d3a2_sil.dib",
    "ki43_sil.dib", "a6m2_sil.dib",
};

// Writes `at` on success alone, so callers must test the result before using the index.
bool ReferenceBookListed(const std::vector<int>& list, int type, size_t* at) {
    auto it = std::find(list.begin(), list.end(), type);
    if (it == list.end()) return false;
    *at = static_cast<size_t>(it - list.begin());
    return true;
}

// C++ `%` keeps the sign of the dividend, hence the second step: -7 stays -7, becomes 353 after
// adding 360, and the last `%` brings 360 or more back into range.
int ReferenceBookWrap(int value) { return ((value % 360) + 360) % 360; }

}  // namespace

const char* SilhouetteName(int type) { return type >= 0 && type < 62 ? kSilhouetteNames[type] : ""; }

// The name lookups do not apply this mapping: type 0 still gives the prefix "kkong", while its
// shape type is 2.
int ReferenceShapeType(int type) { return type == 0 || type == 1 ? 2 : type; }

std::string ReferencePagePrefix(int type) { return std::string(SilhouetteName(type)).substr(0, 5); }

SpecSections SplitSpecText(std::string_view bytes) {
    SpecSections out;
    if (bytes.size() > kSpecMaxBytes) bytes = bytes.substr(0, kSpecMaxBytes);
    int section = 0;
    std::string line;
    // Files the current line under the section that was open before the switch, so the text before
    // '^' still belongs to the old section. A separator with nothing before it stores an empty
    // line: "A\^B\" gives {"A", ""} and {"B"}. Past the line limit the text is dropped, but the
    // section still changes.
    auto close = [&](int next) {
        if (out[section].size() < kSpecMaxLines) out[section].push_back(line);
        line.clear();
        section = next;
    };
    for (char c : bytes) {
        switch (c) {
            case '\\': close(section); break;
            case '^': close(1); break;
            case '~': close(2); break;
            case '\r': break;
            case '\n':
                if (!line.empty() && line.size() < kSpecMaxLineChars) line += ' ';
                break;
            case '\0': break;  // a stray NUL byte is not text
            default:
                if (line.size() < kSpecMaxLineChars) line += c;
                break;
        }
    }
    return out;
}

// Section 0 must be filled first, because its first line is read as the title of the others. Run
// this once per page; a second call would insert the title again.
void CompleteSpecSections(SpecSections& sections, std::string_view displayName) {
    if (sections[0].empty())
        sections[0] = {std::string(displayName.substr(0, kSpecTitleChars)), "", kNoDataAvailable};
    for (int s = 1; s < 3; ++s) {
        if (sections[s].empty()) sections[s] = {"", kNoDataAvailable};
        sections[s].insert(sections[s].begin(), sections[0].front());
    }
}

// Takes over the file handle and closes it, so the caller must not use it afterwards. The second
// resize trims the buffer to the bytes actually read.
SpecSections ReadSpecFile(std::FILE* file, std::string_view displayName) {
    std::string bytes;
    if (file) {
        bytes.resize(kSpecMaxBytes);
        bytes.resize(std::fread(bytes.data(), 1, kSpecMaxBytes, file));
        std::fclose(file);
    }
    SpecSections sections = SplitSpecText(bytes);
    CompleteSpecSections(sections, displayName);
    return sections;
}

std::vector<std::string> WrapSpecLine(const std::string& line, int maxWidth,
                                      const std::function<int(const std::string&)>& measure) {
    std::vector<std::string> out;
    std::string current;
    size_t at = 0;
    while (at < line.size()) {
        const size_t space = line.find(' ', at);
        const std::string word = line.substr(at, space == std::string::npos ? std::string::npos : space - at);
        at = space == std::string::npos ? line.size() : space + 1;
        const std::string joined = current.empty() ? word : current + " " + word;
        // The first word is accepted unmeasured, which lets an overlong word through and keeps an
        // empty line from being pushed ahead of it.
        if (current.empty() || measure(joined) <= maxWidth) {
            current = joined;
        } else {
            out.push_back(current);
            current = word;
        }
    }
    out.push_back(current);
    return out;
}

// The theater is tested before the type, so one type can have several classes: 45 gives "ccpc1" in
// theater 2, "ccjet" in theater 6 and "ccwf1" in theater 0.
std::string ComparisonClass(int theater, int type) {
    auto in = [type](std::initializer_list<int> types) {
        return std::find(types.begin(), types.end(), type) != types.end();
    };
    switch (theater) {
        case 2:
        case 3: return in({3, 40, 45, 47, 48, 54}) ? "ccpc1" : "ccpc2";
        case 4:
        case 5: return "ccwwi";
        case 6:
        case 7: return "ccjet";
        default: break;
    }
    if (in({6, 8, 42, 46, 52, 55})) return "ccwf2";
    if (in({25, 51})) return "ccef_";
    if (in({41, 44, 45, 47, 48})) return "ccwf1";
    return "ccwf3";
}

bool ComparisonChartsDisabled(int type) {
    for (int t : {10, 11, 12, 21, 28, 29, 49, 50, 53})
        if (t == type) return true;
    return false;
}

// Holds each type from 0 to 61 exactly once. A type left out could not be listed, and a repeated
// one would trap forward paging, since the lookup finds its first place again.
const std::array<int, 62> kReferenceOrder = {
    61, 3,  13, 12, 44, 6,  39, 56, 1,  27, 10, 11, 57, 21, 58, 59, 40, 18, 37, 32, 33,
    41, 42, 7,  43, 14, 17, 22, 28, 47, 48, 19, 49, 9,  50, 29, 0,  60, 24, 51, 52, 4,
    23, 26, 38, 20, 8,  54, 36, 55, 2,  15, 16, 45, 46, 5,  30, 31, 53, 35, 34, 25,
};

std::vector<int> BuildReferenceTypes(int theater, bool vehicles, const std::function<bool(int, int)>& allowed,
                                     const std::function<uint32_t(int)>& capabilities) {
    std::vector<int> list;
    for (int t : kReferenceOrder) {
        const uint32_t caps = capabilities(t);
        if (!allowed(theater + 1, t) || (caps & 0x4000u)) continue;
        // The mask yields 0x20, not 1, so it is turned into a bool before being compared with
        // `vehicles`.
        if (((caps & 0x20u) != 0) == vehicles) list.push_back(t);
    }
    return list;
}

int NextReferenceType(const std::vector<int>& list, int type) {
    size_t at = 0;
    // An empty list also leaves here, which keeps the modulo below from dividing by zero.
    if (!ReferenceBookListed(list, type, &at)) return type;
    return list[(at + 1) % list.size()];
}

int PreviousReferenceType(const std::vector<int>& list, int type) {
    size_t at = 0;
    if (!ReferenceBookListed(list, type, &at)) return type;
    // The size is added before 1 is taken off because the index is unsigned: in a list of 5, index
    // 0 gives (0 + 5 - 1) % 5 = 4.
    return list[(at + list.size() - 1) % list.size()];
}

char ArtSetDigit(int sizeClass) { return sizeClass == 1 ? '0' : sizeClass == 2 ? '1' : '2'; }

// With digit '1', "p51d_sil.dib" becomes "p51d_si1.dib"; the first dot in the name decides the
// place.
std::string WithArtDigit(std::string_view name, char digit, bool inset) {
    std::string out(name);
    if (inset && out.size() != 12) return out;
    const size_t dot = out.find('.');
    if (dot == std::string::npos || dot == 0) return out;
    out[dot - 1] = digit;
    return out;
}

bool InsetNameGivesPalette(std::string_view name) { return name.size() == 12; }

DesignRect ScaleDesignRect(const DesignRect& r, int w, int h, bool inclusive) {
    const int add = inclusive ? 1 : 0;
    // Multiplying before dividing keeps the precision of integer arithmetic: 512 at width 800
    // gives 400, or 401 as an inclusive right edge, whereas 512 / 1024 would already be 0.
    return {r.left * w / 1024, r.top * h / 768, r.right * w / 1024 + add, r.bottom * h / 768 + add};
}

void ReferenceModel::Step(int newAction) {
    // The action persists between calls, so passing 0 repeats it and passing -1 stops the motion.
    if (newAction != 0) action = newAction;
    const int e = 2 * size;
    switch (action) {
        case 1: distance += 100; break;
        case 2: distance -= 100; break;
        case 3: heading -= 12; break;
        case 4: heading += 12; break;
        case 5: pitch -= 12; break;
        case 6: pitch += 12; break;
        case 7: heading -= 4; break;
        default: break;
    }
    heading = ReferenceBookWrap(heading);
    pitch = ReferenceBookWrap(pitch);
    // A size of 100 gives the range -400 to 100. The size must not be negative, as std::clamp
    // needs its lower bound no greater than its upper.
    distance = std::clamp(distance, -2 * e, e / 2);
}

// A diagonal move yields two actions and no move yields none. With the right button down, dx is
// ignored.
std::vector<int> ModelDragActions(int dx, int dy, bool rightDown) {
    std::vector<int> actions;
    if (rightDown) {
        if (dy < 0) actions.push_back(2);
        if (dy > 0) actions.push_back(1);
        return actions;
    }
    if (dx < 0) actions.push_back(3);
    if (dx > 0) actions.push_back(4);
    if (dy < 0) actions.push_back(5);
    if (dy > 0) actions.push_back(6);
    return actions;
}
