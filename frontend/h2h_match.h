// Head-to-head match settings: the settings both players agree in the set-up dialog, the
// settings text exchanged with the peer and kept in the profile, the chat entry's limit,
// and the building of the match (flight flag word, start fields, start point and heading).
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

// Side 0 is "you", side 1 "your opponent".
struct H2HSettings {
    int32_t plane[2] = {2, 2};          // 0..61
    int32_t fuel[2] = {50, 50};         // 1..100 percent
    int32_t realism[2] = {0, 0};        // 0 Full, 1 Relaxed
    int32_t start[2] = {0, 0};          // 0 in the air, 1 at a field
    int32_t altitude[2] = {5000, 5000}; // 0..40000 ft
    int32_t separation = 5000;          // 1..50000 yds (both sides)
    int32_t country[2] = {0, 1};        // 0..2 (countries A, B, C)
    int32_t field[2] = {0, 0};          // airfield numbers
    int32_t continuous = 1;             // 0, 1
    int32_t theater = 0;                // 0 Europe, 1 Pacific
};

inline constexpr int32_t kH2HMaxPlane = 61;
inline constexpr int32_t kH2HMaxAltitude = 40000;
inline constexpr int32_t kH2HMaxSeparation = 50000;
inline constexpr int32_t kH2HMaxField = 7224;  // the largest airfield number a field can hold
inline constexpr int kH2HSettingsFields = 17;

// The settings text: 17 fields (two bytes, fifteen 5-digit numbers) in the order "you, opponent".
std::string EncodeH2HSettings(const H2HSettings& s);
// Reads a settings text; swapped (a peer's text): its "you" fields become the opponent's.
// The opponent's separation is the shared one. A text with fewer than 17 fields, a value
// outside its range or both sides in one country is refused: out stays as it was and why
// names the first bad field.
bool DecodeH2HSettings(std::string_view text, bool swapped, H2HSettings& out, std::string* why = nullptr);

// A country radio of one side: when the new country is the other side's, the other side
// takes this side's previous one (the two sides never share a country).
void ChooseH2HCountry(H2HSettings& s, int side, int32_t country);

// The chat entry line. A chat line travels as a short string (at most 84 bytes) with its
// CR LF, so the text typed before Enter is cut to 82 characters and a line end is kept.
inline constexpr size_t kH2HChatTextMax = 84 - 2;
// The entry text as the edit keeps it: cut to kH2HChatTextMax characters before its line
// end (a CR LF at the end stays).
std::string CutH2HChatEntry(std::string_view entry);
// The chat window's text for a line: "handle: text", its CR LF moved to its front.
std::string H2HChatDisplayLine(std::string_view handle, std::string_view line);

// ---- building the match ----

// The flight flag word: 1087 Full, 1025 Relaxed; 0x80 added for continuous battle.
int32_t H2HFlightFlags(int32_t realism, int32_t continuous);

// The fields an air start is measured between: r (yours) and s (the opponent's), by
// theater and the two countries (0..2).
void H2HAirStartFields(int32_t theater, int32_t yourCountry, int32_t opponentCountry, int32_t* r, int32_t* s);

struct H2HStartPoint {
    int32_t x = 0, y = 0;   // coarse units
    int32_t heading = 0;    // tenths of a degree, 0..3599
};
// The start of an air start from your field (x1, y1) towards the opponent's (x2, y2):
// facing the opponent's field; opponentAtField: 1.5 x separation short of that field;
// otherwise half the remaining distance (the two start 1.5 x separation apart, each
// measured from its own side).
H2HStartPoint H2HAirStart(int32_t x1, int32_t y1, int32_t x2, int32_t y2, int32_t separationYards,
                          bool opponentAtField);

struct H2HMatch {
    int32_t flightFlags = 0;
    int32_t opponentPlane = 0;
    int32_t takeOffField = 0;
    bool airStart = false;
    H2HStartPoint start;
    int32_t startAltitude = 0;  // coarse units (feet / 2)
};
// The match from your side. fieldPosition gives an airfield's position in coarse units
// (false when the world has no such field: the field's own start is used).
using H2HFieldPosition = std::function<bool(int32_t field, int32_t* x, int32_t* y)>;
// A theater whose airfields are numbered otherwise than the start-field pairs assume: the
// airfield an air start of country (0..2) is measured from instead (-1: none).
using H2HCountryField = std::function<int32_t(int32_t country)>;
H2HMatch BuildH2HMatch(const H2HSettings& s, const H2HFieldPosition& fieldPosition,
                       const H2HCountryField& countryField = nullptr);
