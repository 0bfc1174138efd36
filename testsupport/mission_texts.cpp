/*
 * Supplies mission files as text, so that tests need no files on disk. The bodies are plain text
 * with "\n" line ends; a test may encipher one, and then wraps it with a flags word as a plain or
 * typed file. Enciphering comes before the wrapping, because both wrappers turn the line ends into
 * CR LF themselves. The flags word and the cipher take the key separately, so the caller must give
 * both the same one. The older four-file set stands apart and is ready as it is.
 */
#include "testsupport/mission_texts.h"

#include "missions/line_cipher.h"

#include "core/file_keys.h"
#include "testsupport/archive_writer.h"

namespace testsupport {

// Version 5: fighters of side A escort bombers in two variations; every section.
const char* const kMissionBodyV5 = R"(
TITLE:
"Channel Sweep"

SHORTDESCRIPTION:
"Escort the bombers to the depot"

LONGDESCRIPTION:
"Bombers leave at dawn."
"Keep them safe."


DEBRIEFDESCRIPTION:
"Well done."


MISSION:
0 1 2 0 2 0 2 1

WAYPOINTS:
0 1 4 2 2 100 0 3 0 0 1 0 2 2 1 0 0 0 0 0
-1 -1 -1 -1 0 0 0 0 0 ""
-1 -1 -1 -1 0 0 0 0 0 ""
1048576 1048576 0 0 8 0 0 0 "Scramble"
1049600 1050624 2500 400 4 0 1 1 "Join the bombers"
1052000 1052000 3000 400 5 1 0 1 ""
1048576 1048576 0 0 9 0 0 0 ""
Group
0 0 3 26 1 100 6 3 0 0 0 0 2 2 1 0 0 2 0 0
8 1001 3 7 0 2 1051000 1053000 0 "Fuel depot"
-1 -1 -1 -1 13200 1 1052500 1052500 0 "Rail yard"
1048576 1048576 0 0 8 0 0 0 ""
1049600 1050624 2500 400 3 0 0 0 "Wait for escort"
1051000 1053000 2500 400 2 2 0 0 "Bomb the depot"
1048576 1048576 0 0 9 0 0 0 ""
Variation
0 1 2 5 2 80 0 3 0 0 1 0 -1 2 -1 0 0 0 0 0
-1 -1 -1 -1 0 0 0 0 0 ""
-1 -1 -1 -1 0 0 0 0 0 ""
1048576 1048576 0 0 8 0 0 0 ""
1049600 1050624 2500 400 4 0 2 1 "Meet them further east"
1048576 1048576 0 0 9 0 0 0 ""
Group
0 0 2 -3 1 100 0 3 0 0 0 0 2 2 1 0 0 2 0 0
0 0 -1 -1 13200 2 1051000 1053000 0 ""
-1 -1 -1 -1 0 0 0 0 0 ""
1048576 1048576 0 0 8 0 0 0 ""
1051000 1053000 2500 400 2 2 1 0 ""
1048576 1048576 0 0 9 0 0 0 ""
Done

GROUPS:
1 0 3 1 0 3 10 "Red Flight" "RED"
"usaaf_red"
"RED1" "RED2" "" "RED4" 
"Ace" "" 
1 1 0 0 0 0 11 "Bomber Box" "BB"
""
"Lead" "Two" "Three" 
"" "" 
Done

TOWERWARNINGS:
3 7 
Done

AIRFIELDS:
1 3 "Manston"
2 4 "Ball bearings"
9 2 "Calais"
5 1 "Works"
Done

HOSTSETTINGS:
17600 16000 19200
17600 17600 17600
9000 8000 10000
9000 9000 9000
5000 4000 6000
5000 5000 5000
10 1 2 1 2 137 10 20 1
Done

DEFENSES:
0 1 3
0 3 9
1 9 2
Done

COUNTRIES:
1 3 1
2 4 2
9 2 3
Done

SPEECH:
9 0 "Help me!"
9 1 "I'm in trouble"
20 9 "Roger"
Done

SCENARIO:
60 40 3 25

END:
)";

// Version 4: GROUPS lines of six numbers (identity numbers become index + 10).
const char* const kMissionBodyV4 = R"(
TITLE:
"Version four"

MISSION:
0 1 2 0 2 0 0 0

WAYPOINTS:
0 0 2 2 2 100 0 3 0 0 0 0 2 2 1 0 0 0 0 0
8 1001 2 7 0 2 1050000 1051000 0 "Depot"
-1 -1 -1 -1 0 0 0 0 0 ""
1048576 1048576 0 0 8 0 0 0 ""
1048576 1048576 0 0 9 0 0 0 ""
Group
0 0 1 6 2 100 0 4 0 0 0 0 2 2 1 0 0 0 0 0
-1 -1 -1 -1 0 0 0 0 0 ""
-1 -1 -1 -1 0 0 0 0 0 ""
1048576 1048576 0 0 8 0 0 0 ""
1048576 1048576 0 0 9 0 0 0 ""
Done

GROUPS:
1 0 3 1 0 3 "Blue" "BLU"
"raf"
"" "" 
2 3 0 0 0 0 "Black" "BK"
""
"" 
Done

AIRFIELDS:
1 3 "Hawkinge"
Done

END:
)";

// Version 3: target lines of seven numbers (facility kind and number become -1).
const char* const kMissionBodyV3 = R"(
TITLE:
"Version three"

MISSION:
0 1 2 0 2 0 0 0

WAYPOINTS:
0 0 1 2 2 100 0 3 0 0 0 0 2 2 1 0 0 0 0 0
8 1001 0 2 1050000 1051000 0 "Depot"
-1 -1 0 0 0 0 0 ""
1048576 1048576 0 0 8 0 0 0 ""
1048576 1048576 0 0 9 0 0 0 ""
Done

GROUPS:
1 0 3 0 0 3 "Gold" "GLD"
"gold"
"" 
Done

AIRFIELDS:
1 3 "Lympne"
Done

END:
)";

// Version 2: AIRFIELDS lines without the kind; no insignia lines.
const char* const kMissionBodyV2 = R"(
TITLE:
"Version two"

MISSION:
0 1 2 0 2 0 0 0

WAYPOINTS:
0 0 1 2 2 100 0 3 0 0 0 0 2 2 1 0 0 0 0 0
8 1001 0 2 1050000 1051000 0 "Depot"
-1 -1 0 0 0 0 0 ""
1048576 1048576 0 0 8 0 0 0 ""
1048576 1048576 0 0 9 0 0 0 ""
Done

GROUPS:
1 0 3 0 0 3 "Green" "GRN"
"" 
Done

AIRFIELDS:
3 "Detling"
Done

END:
)";

// Version 1: as version 2, with coordinates that are re-centred when read.
const char* const kMissionBodyV1 = R"(
TITLE:
"Version one"

MISSION:
0 1 2 0 2 0 0 0

WAYPOINTS:
0 0 1 2 2 100 0 3 0 0 0 0 2 2 1 0 0 0 0 0
8 1001 0 2 -5 1048581 0 "Depot"
-1 -1 0 0 2097152 -2097155 0 ""
-5 7 0 0 8 0 0 0 ""
1048581 -1048576 0 0 9 0 0 0 ""
Done

GROUPS:
1 0 3 0 0 3 "Grey" "GRY"
"" 
Done

END:
)";

// The version takes the low byte, the low 8 bits of the key go to bits 16 to 23, and bit 29
// follows `enciphered` alone, whatever the key is. Version 5 with key 0x12 and the defaults gives
// 0x20120005.
uint32_t MissionFlags(int version, uint32_t key, uint32_t otherBits, bool enciphered) {
    uint32_t flags = static_cast<uint32_t>(version) & 0xFF;
    flags |= (key & 0xFF) << 16;
    if (enciphered) {
        flags |= 1u << 29;
    }
    // The other bits are only added: they can set bits in the version or key fields but clear
    // none.
    return flags | otherBits;
}

std::string EncipherMissionBody(std::string_view body, uint32_t key) {
    std::string out;
    size_t start = 0;
    while (start < body.size()) {
        // Each piece handed to the cipher includes its "\n"; a last line without one is taken up
        // to the end of the body. "AB\nC" goes in as "AB\n" and then "C", and an empty body gives
        // an empty result.
        size_t end = body.find('\n', start);
        size_t stop = end == std::string_view::npos ? body.size() : end + 1;
        out += EncipherLine(std::string(body.substr(start, stop - start)), key);
        start = stop;
    }
    return out;
}

// Expects bare "\n" ends. A text that already has CR LF would come out with two CRs on each line.
std::string WithCrLf(std::string_view text) {
    std::string out;
    for (char c : text) {
        if (c == '\n') out += '\r';
        out += c;
    }
    return out;
}

std::string PlainMissionFile(uint32_t flags, std::string_view body) {
    // The flags are written as a signed number, so a word with bit 31 set gets a minus sign:
    // 0x80000005 becomes -2147483643. The bodies above begin with a line end, so with them an
    // empty line follows the flags.
    return std::to_string(static_cast<int32_t>(flags)) + "\r\n" + WithCrLf(body);
}

std::string TypedMissionFile(uint32_t flags, std::string_view body, int kindIndex) {
    // The line ends are converted first, so that TypedFile gets the body as it will stand on disk.
    // The seed remains that of mission files even when kindIndex names another kind.
    return TypedFile(WithCrLf(body), kindIndex, flags, 3, kMissionFileSeed);
}

// These texts already carry CR LF and must not go through WithCrLf. The lines of the txt part have
// no labels, so their order alone tells them apart: adding or removing one shifts the meaning of
// those after it.
OldMissionSet SmallOldMissionSet() {
    OldMissionSet set;
    // Group count 2, the player in group 0 as its leader. Group 0: number 7, four P-51Ds of
    // side 1 from airfield 15 with one waypoint; group 1: number 12, two Zeros of side 2 from
    // airfield 17, no waypoints and no fuel on its plan line. Group 1 asks for three
    // variations, which only group 0's line decides.
    set.txt =
        "2 0 0\r\n"
        "7 4 1 80\r\n"
        "1 1 3 2\r\n"
        "1\r\n"
        "1\r\n"
        "15 2 1 75\r\n"
        "-5 1048581 0 0\r\n"
        "1049000 1050000 2000 300 0 0\r\n"
        "waypoint detail line\r\n"
        "1051000 1052000 0 8 1001 0\r\n"
        "0 0 0 0 0 13200\r\n"
        "12 2 2 100\r\n"
        "2 0 0 4\r\n"
        "3\r\n"
        "0\r\n"
        "17 3 0\r\n"
        "1060000 1060000 0 0\r\n"
        "1050000 1050000 0 8 2001 0\r\n"
        "0 0 0 0 0 0\r\n";
    set.scr =
        "scoring\r\n"
        "0 1\r\n"
        "0 2\r\n"
        "0 8\r\n"
        "0 0\r\n"
        "0 1\r\n"
        "0 2\r\n"
        "0 0\r\n"
        "0 1\r\n";
    // The blanks and the tab before the line ends belong to the test data; tidying them away
    // changes what a reader is given.
    set.hdr = "Pacific Patrol   \r\nIntercept the raid\t\r\n";
    set.des = "Line one\r\nLine two\r\n";
    return set;
}

}  // namespace testsupport
