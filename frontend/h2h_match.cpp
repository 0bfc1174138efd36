/*
 * Turns the settings of a match into text and back, and works out from them how this side starts.
 * In each settings pair index 0 is this side and index 1 the opponent, so the two machines hold
 * mirrored copies and each runs BuildH2HMatch on its own. The functions keep no state between
 * calls; field positions come in through the callbacks given to BuildH2HMatch.
 */
#include "frontend/h2h_match.h"

#include <cmath>

#include "net/host_message.h"

namespace {

constexpr int kH2HMatchNumberDigits = 5;
// EncodeH2HSettings writes two single-character planes and fifteen numbers of five characters: 2 +
// 15 * 5 = 77.
constexpr int kH2HMatchTextLength = 2 + (kH2HSettingsFields - 2) * kH2HMatchNumberDigits;

struct H2HMatchRange {
    const char* name;
    int32_t low, high;
};

// On failure the reason, if wanted, reads like "fuel 120 outside 1..100".
bool H2HMatchInRange(int32_t v, const H2HMatchRange& r, std::string* why) {
    if (v >= r.low && v <= r.high) return true;
    if (why) *why = std::string(r.name) + " " + std::to_string(v) + " outside " + std::to_string(r.low) + ".." +
                    std::to_string(r.high);
    return false;
}

}  // namespace

// The order of the fields is the message format. DecodeH2HSettings reads them in the same order,
// so a change here needs the same change there.
std::string EncodeH2HSettings(const H2HSettings& s) {
    CHostMessage m;
    m.Begin(1);
    m.PutByte(s.plane[0]).PutByte(s.plane[1]);
    m.PutInt5(s.fuel[0]).PutInt5(s.fuel[1]);
    m.PutInt5(s.realism[0]).PutInt5(s.realism[1]);
    m.PutInt5(s.start[0]).PutInt5(s.start[1]);
    m.PutInt5(s.altitude[0]).PutInt5(s.altitude[1]);
    m.PutInt5(s.separation);
    m.PutInt5(s.country[0]).PutInt5(s.country[1]);
    m.PutInt5(s.field[0]).PutInt5(s.field[1]);
    m.PutInt5(s.continuous).PutInt5(s.theater);
    return std::string(m.Finish());
}

bool DecodeH2HSettings(std::string_view text, bool swapped, H2HSettings& out, std::string* why) {
    // Longer text is accepted and the surplus ignored.
    if (text.size() < static_cast<size_t>(kH2HMatchTextLength)) {
        if (why) *why = "settings text of " + std::to_string(text.size()) + " characters, " +
                        std::to_string(kH2HMatchTextLength) + " needed";
        return false;
    }
    CHostMessage m;
    m.FromText(text);
    if (m.GetTextLength() < kH2HMatchTextLength) {  // a NUL inside
        if (why) *why = "settings text cut short";
        return false;
    }
    H2HSettings s;
    int16_t b = 0;
    // With swapped set, a sender's fuel of 80 for itself and 50 for the other becomes fuel[1] = 80
    // and fuel[0] = 50.
    const int a = swapped ? 1 : 0;  // the side the sender's "you" fields go to
    const int o = 1 - a;
    m.GetByte(b);
    s.plane[a] = b;
    m.GetByte(b);
    s.plane[o] = b;
    auto pair = [&](int32_t (&v)[2]) {
        v[a] = m.GetNumber(4);
        v[o] = m.GetNumber(4);
    };
    pair(s.fuel);
    pair(s.realism);
    pair(s.start);
    pair(s.altitude);
    s.separation = m.GetNumber(4);
    pair(s.country);
    pair(s.field);
    s.continuous = m.GetNumber(4);
    s.theater = m.GetNumber(4);

    // Every member is checked before any is used: a peer's text indexes plane tables and
    // field lists and places the start.
    bool ok = true;
    // Stops at the first value out of range, so the reason names that one.
    for (int i = 0; i < 2 && ok; ++i) {
        ok = H2HMatchInRange(s.plane[i], {"plane", 0, kH2HMaxPlane}, why) &&
             H2HMatchInRange(s.fuel[i], {"fuel", 1, 100}, why) &&
             H2HMatchInRange(s.realism[i], {"realism", 0, 1}, why) &&
             H2HMatchInRange(s.start[i], {"start", 0, 1}, why) &&
             H2HMatchInRange(s.altitude[i], {"altitude", 0, kH2HMaxAltitude}, why) &&
             H2HMatchInRange(s.country[i], {"country", 0, 2}, why) &&
             H2HMatchInRange(s.field[i], {"field", 0, kH2HMaxField}, why);
    }
    ok = ok && H2HMatchInRange(s.separation, {"separation", 1, kH2HMaxSeparation}, why) &&
         H2HMatchInRange(s.continuous, {"continuous battle", 0, 1}, why) &&
         H2HMatchInRange(s.theater, {"theater", 0, 1}, why);
    if (ok && s.country[0] == s.country[1]) {
        if (why) *why = "both sides in country " + std::to_string(s.country[0]);
        ok = false;
    }
    if (!ok) return false;
    // Written after all checks passed; on failure the caller's settings are unchanged.
    out = s;
    return true;
}

// Keeps the two countries different by handing the other side the one given up: with 0 and 2, side
// 0 choosing 2 leaves 2 and 0. DecodeH2HSettings refuses equal countries.
void ChooseH2HCountry(H2HSettings& s, int side, int32_t country) {
    if (side < 0 || side > 1 || country < 0 || country > 2) return;
    const int other = 1 - side;
    const int32_t previous = s.country[side];
    s.country[side] = country;
    if (s.country[other] == country) s.country[other] = previous;
}

std::string CutH2HChatEntry(std::string_view entry) {
    const bool lineEnd = entry.size() >= 2 && entry.substr(entry.size() - 2) == "\r\n";
    std::string_view body = lineEnd ? entry.substr(0, entry.size() - 2) : entry;
    // The limit counts the text without its line end, so a cut line keeps its CR LF and can be two
    // characters longer.
    if (body.size() > kH2HChatTextMax) body = body.substr(0, kH2HChatTextMax);
    std::string out(body);
    if (lineEnd) out += "\r\n";
    return out;
}

// Moves the line end to the front, so each appended line starts a new one: handle "ACE" and "hi"
// with CR LF give CR LF, then "ACE: hi".
std::string H2HChatDisplayLine(std::string_view handle, std::string_view line) {
    std::string text(line);
    std::string front;
    if (text.size() >= 2 && text.substr(text.size() - 2) == "\r\n") {
        text.resize(text.size() - 2);
        front = "\r\n";
    }
    return front + std::string(handle) + ": " + text;
}

int32_t H2HFlightFlags(int32_t realism, int32_t continuous) {
    int32_t flags = realism == 0 ? 1087 : 1025;
    // Neither base value has bit 0x80, so adding sets it: 1087 becomes 1215 and 1025 becomes 1153.
    if (continuous) flags += 0x80;
    return flags;
}

// Gives this side's field in r and the opponent's in s. Swapping the countries swaps the results,
// so both machines get the same two fields: in Europe 0 against 1 gives 3 and 7, 1 against 0 gives
// 7 and 3. A country outside 0..2 counts as 0.
void H2HAirStartFields(int32_t theater, int32_t yourCountry, int32_t opponentCountry, int32_t* r, int32_t* s) {
    // The head-to-head theaters' start fields (their terrain files number the fields so).
    static constexpr int32_t kEurope[3][3][2] = {
        {{1, 1}, {3, 7}, {2, 13}},
        {{7, 3}, {6, 6}, {8, 12}},
        {{13, 2}, {12, 8}, {11, 11}},
    };
    static constexpr int32_t kPacific[3] = {7, 8, 3};
    const int32_t y = yourCountry >= 0 && yourCountry <= 2 ? yourCountry : 0;
    const int32_t o = opponentCountry >= 0 && opponentCountry <= 2 ? opponentCountry : 0;
    if (theater == 1) {
        *r = kPacific[o];
        *s = kPacific[y];
    } else {
        *r = kEurope[y][o][0];
        *s = kEurope[y][o][1];
    }
}

H2HStartPoint H2HAirStart(int32_t x1, int32_t y1, int32_t x2, int32_t y2, int32_t separationYards,
                          bool opponentAtField) {
    constexpr double kUnitsPerYard = 1.5;
    constexpr double kTenthsPerRadian = 1800.0 / 3.14159265358979323846;
    const double dx = static_cast<double>(x2) - x1;
    const double dy = static_cast<double>(y2) - y1;
    H2HStartPoint p;
    int32_t heading = 0;
    // Handled apart because the slope divides by dx. Headings are tenths of a degree, 0 along +x
    // and 900 along +y.
    if (dx == 0) {
        heading = dy >= 1 ? 900 : 2700;
    } else {
        heading = static_cast<int32_t>(std::atan(dy / dx) * kTenthsPerRadian);
        // The arctangent covers the half circle with dx above 0, so the other half needs 1800
        // more: dx -100 and dy 0 give 1800.
        if (dx < 0) heading += 1800;
    }
    heading %= 3600;
    if (heading < 0) heading += 3600;
    p.heading = heading;
    const double distance = std::sqrt(dx * dx + dy * dy);
    const double ux = distance > 0 ? dx / distance : 0.0;
    const double uy = distance > 0 ? dy / distance : 1.0;
    const double gap = kUnitsPerYard * separationYards;
    if (opponentAtField) {
        // The opponent stays at his field, so the whole gap is measured back from it: fields 10000
        // apart and 2000 yards (3000 units) put this side at 7000.
        p.x = static_cast<int32_t>(x2 - gap * ux);
        p.y = static_cast<int32_t>(y2 - gap * uy);
    } else {
        // Both sides start in the air, centred between the fields. With 10000 between them and a
        // gap of 3000, each starts 3500 from its own field, which leaves 3000. A gap wider than
        // the distance makes t negative and puts the start behind the field.
        const double t = (distance - gap) / 2;
        p.x = static_cast<int32_t>(x1 + t * ux);
        p.y = static_cast<int32_t>(y1 + t * uy);
    }
    return p;
}

H2HMatch BuildH2HMatch(const H2HSettings& s, const H2HFieldPosition& fieldPosition,
                       const H2HCountryField& countryField) {
    H2HMatch m;
    m.flightFlags = H2HFlightFlags(s.realism[0], s.continuous);
    m.opponentPlane = s.plane[1];
    // A start on the field needs no position or opponent field, so the rest keeps its defaults.
    if (s.start[0] == 1) {
        m.takeOffField = s.field[0];
        return m;
    }
    int32_t r = 0, f = 0;
    H2HAirStartFields(s.theater, s.country[0], s.country[1], &r, &f);
    // An opponent on the ground is at the field he chose, not at the one from the table.
    if (s.start[1] == 1) f = s.field[1];
    int32_t x1 = 0, y1 = 0, x2 = 0, y2 = 0;
    // A pair's field the theater does not have: its country's own field instead.
    if (fieldPosition && countryField && !fieldPosition(r, &x1, &y1)) {
        const int32_t other = countryField(s.country[0]);
        if (other >= 0) r = other;
    }
    // A field the opponent chose himself is not replaced. A negative answer from countryField
    // keeps the number as it was.
    if (fieldPosition && countryField && s.start[1] != 1 && !fieldPosition(f, &x2, &y2)) {
        const int32_t other = countryField(s.country[1]);
        if (other >= 0) f = other;
    }
    m.takeOffField = r;
    // Looked up again because r or f may have changed above. If either position is still not
    // found, airStart stays unset and the flight begins on field r.
    if (!fieldPosition || !fieldPosition(r, &x1, &y1) || !fieldPosition(f, &x2, &y2)) return m;
    m.airStart = true;
    m.start = H2HAirStart(x1, y1, x2, y2, s.separation, s.start[1] == 1);
    // Half the altitude setting: 3000 gives 1500.
    m.startAltitude = s.altitude[0] / 2;
    return m;
}
