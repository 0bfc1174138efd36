/*
 * Turns two text sources into reference page text without touching files: the inputs arrive as
 * strings and the page is returned as one. The parsers each fill a map keyed by type number, stop
 * at the first bad line and leave the entries read before it in the map. ComposeSpecPage then
 * joins one type's facts with its figures, if it has them, through PerformanceLines, where a zero
 * figure gives no line. The facts parser refuses the characters the composer uses as page marks,
 * which lets the composer write field text unescaped.
 */
#include "tools/bookgen/book_pages.h"

#include <cmath>
#include <cstdio>
#include <sstream>
#include <vector>

namespace {

// Carriage returns count as blanks, so text with CRLF line ends parses like text without; an
// all-blank string gives "".
std::string BookTrim(const std::string& s) {
    const size_t a = s.find_first_not_of(" \t\r");
    if (a == std::string::npos) return "";
    const size_t b = s.find_last_not_of(" \t\r");
    return s.substr(a, b - a + 1);
}

// 12345 -> "12,345".
std::string BookThousands(long v) {
    std::string digits = std::to_string(std::labs(v)), out;
    for (size_t i = 0; i < digits.size(); ++i) {
        // A comma goes before a digit when the digits left, itself included, are a multiple of
        // three; testing i keeps 123456 from starting with one.
        if (i && (digits.size() - i) % 3 == 0) out += ',';
        out += digits[i];
    }
    return v < 0 ? "-" + out : out;
}

std::string BookNumber(double v, int decimals) {
    char buf[32];
    std::snprintf(buf, sizeof buf, "%.*f", decimals, v);
    return buf;
}

std::string BookSpeed(double kmh) {
    return BookThousands(std::lround(kmh)) + " km/h (" + BookThousands(std::lround(kmh / 1.609344)) + " mph)";
}

// The feet are rounded to whole hundreds: 11,000 m is 36,089 ft and prints as 36,100 ft.
std::string BookHeight(double m) {
    return BookThousands(std::lround(m)) + " m (" + BookThousands(std::lround(m / 0.3048 / 100) * 100) + " ft)";
}

std::vector<std::string> PerformanceLines(const BookFigures& f, bool vehicle) {
    std::vector<std::string> lines;
    if (f.top > 0) lines.push_back((vehicle ? "Top speed on the road: " : "Top speed at sea level: ") + BookSpeed(f.top));
    if (f.best > 0) lines.push_back("Top speed: " + BookSpeed(f.best) + " at " + BookHeight(f.bestAt));
    // The feet per minute are rounded to tens: 15 m/s is 2,952.8 and prints as 2,950.
    if (f.climb > 0)
        lines.push_back("Initial climb: " + BookNumber(f.climb, 1) + " m/s (" +
                        BookThousands(std::lround(f.climb / 0.3048 * 60 / 10) * 10) + " ft/min)");
    if (f.ceiling > 0) lines.push_back("Service ceiling: " + BookHeight(f.ceiling));
    if (f.takeoff > 0)
        lines.push_back("Take-off run: " + BookThousands(std::lround(f.takeoff)) + " m at " +
                        BookThousands(std::lround(f.takeoffAt)) + " kg");
    return lines;
}

}  // namespace

bool ParseBookFacts(const std::string& text, std::map<int, BookFacts>* out, std::string* error) {
    std::istringstream in(text);
    std::string line;
    int n = 0;
    while (std::getline(in, line)) {
        ++n;
        if (BookTrim(line).empty() || BookTrim(line)[0] == '#') continue;
        std::vector<std::string> f;
        std::string field;
        std::istringstream fields(line);
        while (std::getline(fields, field, '|')) f.push_back(BookTrim(field));
        auto fail = [&](const std::string& why) {
            *error = "book line " + std::to_string(n) + ": " + why;
            return false;
        };
        // getline gives no field after a '|' that is the very last character, so such a line
        // counts one field fewer.
        if (f.size() != 9) return fail("9 fields separated by '|' expected");
        BookFacts b;
        // stoi throws both on text with no leading number and on one too large for an int; either
        // becomes an ordinary line error.
        try {
            b.type = std::stoi(f[0]);
        } catch (...) {
            return fail("bad type number");
        }
        if (b.type < 0 || b.type > 61) return fail("type outside 0..61");
        if (out->count(b.type)) return fail("type given twice");
        for (size_t i = 1; i < f.size(); ++i)
            if (f[i].find_first_of("\\^~") != std::string::npos) return fail("'\\', '^' and '~' are page separators");
        b.title = f[1], b.role = f[2], b.crew = f[3], b.span = f[4], b.length = f[5], b.engines = f[6],
        b.armament = f[7], b.history = f[8];
        if (b.title.empty() || b.title.size() > 50) return fail("a title of 1 to 50 characters expected");
        (*out)[b.type] = b;
    }
    return true;
}

bool ParseBookFigures(const std::string& text, std::map<int, BookFigures>* out, std::string* error) {
    std::istringstream in(text);
    std::string line;
    int n = 0;
    while (std::getline(in, line)) {
        ++n;
        line = line.substr(0, line.find('#'));
        std::istringstream words(line);
        int type;
        if (!(words >> type)) continue;
        // Starts from zeros on each line, so a type given twice keeps only its last line's
        // figures; nothing is merged, and unlike in the facts a repeat is no error.
        BookFigures fig;
        std::string key;
        auto fail = [&](const std::string& why) {
            *error = "figures line " + std::to_string(n) + ": " + why;
            return false;
        };
        // Reads an optional "at <number>" after a figure. Any other word is the next key, so the
        // position is restored for the main loop: in "climb 15 ceiling 9000" it takes "ceiling"
        // and gives it back. The clear must come before the seek, which does nothing on a failed
        // stream. Only an "at" without a number returns false.
        auto at = [&](double* v) {
            std::streampos p = words.tellg();
            std::string w;
            if (words >> w && w == "at") return static_cast<bool>(words >> *v);
            words.clear();
            words.seekg(p);
            return true;
        };
        while (words >> key) {
            // Takes the numbers that are checked for form but not kept: the height of the climb,
            // the flaps and the turn.
            double dummy = 0;
            bool ok = true;
            if (key == "top") ok = static_cast<bool>(words >> fig.top);
            else if (key == "best") ok = (words >> fig.best) && at(&fig.bestAt);
            else if (key == "climb") ok = (words >> fig.climb) && at(&dummy);
            else if (key == "takeoff") ok = (words >> fig.takeoff) && at(&fig.takeoffAt);
            else if (key == "flaps") ok = static_cast<bool>(words >> dummy);
            else if (key == "ceiling") ok = static_cast<bool>(words >> fig.ceiling);
            else if (key == "turn") ok = (words >> dummy) && at(&dummy);  // the turn charts show it
            else return fail("unknown figure '" + key + "'");
            if (!ok) return fail("a number expected after '" + key + "'");
        }
        (*out)[type] = fig;
    }
    return true;
}

std::string ComposeSpecPage(const BookFacts& facts, const BookFigures* figures, bool plainPage) {
    // A vehicle is recognised only by " wide" in its span text: "3 m wide" prints as "Width: 3 m",
    // and the other labels change with it.
    const bool vehicle = facts.span.find(" wide") != std::string::npos;
    std::string span = facts.span;
    if (vehicle) span.erase(span.find(" wide"), 5);
    std::vector<std::string> perf = figures ? PerformanceLines(*figures, vehicle) : std::vector<std::string>{};
    std::string page;
    auto line = [&page](const std::string& s) { page += s + "\\\n"; };
    line(facts.title);
    line("");
    line("Role: " + facts.role);
    line("Crew: " + facts.crew);
    line((vehicle ? "Width: " : "Wingspan: ") + span);
    line("Length: " + facts.length);
    line((vehicle ? "Engine: " : "Power: ") + facts.engines);
    line("Armament: " + facts.armament);
    // A plain page gets these lines here and again after the "^"; the notice for missing figures
    // appears only there.
    if (plainPage)
        for (const std::string& p : perf) line(p);
    line("");
    line(facts.history);
    page += "^\n";
    line("");
    if (perf.empty()) line("No period figures are known.");
    for (const std::string& p : perf) line(p);
    page += "~\n";
    line("");
    line("The Climb, Turn and Speed charts set the " + facts.title +
         " beside the aircraft it met in its theater of operations.");
    return page;
}
