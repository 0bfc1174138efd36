// The ".msn" mission file: the typed variant (64-byte header, kind MISN, the flags word
// as format word) and the plain variant (the flags word on the first line), the line
// cipher of the body, the section readers and the writer.
//
// The reader takes the whole file into memory and reads lines of any length from it; it
// fills a fresh mission and hands its contents over only when the whole file was read, so
// a bad file leaves the mission as it was. The writer writes a temporary file next to the
// target and renames it over the target once everything is on disk.
#include <algorithm>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "core/file_keys.h"
#include "core/typed_file_header.h"
#include "missions/line_cipher.h"
#include "missions/mission.h"
#include "world/world_objects.h"
#include "missions/mission_world.h"
#include "platform/base/files.h"
#include "platform/base/string_table.h"


namespace {

// Asked by Load when it is given a name without an extension. While it is empty, Load reports the
// same code as when the user cancels.
MissionOpenDialogFn g_missionOpenDialog;

// The body of a typed file starts at this offset, and OpenTypedFile cuts the bytes there.
constexpr int kHeaderBytes = 64;
constexpr int kMissionKind = 6;

// The index is the section number that MatchSectionKeyword returns and ReadBody switches on, so
// entries cannot be reordered alone. Slot 0 stays null because 0 means "no keyword". Each text
// ends in a line end because ReadLine leaves it on the line.
const char* const kMissionKeywords[16] = {
    nullptr,
    "TITLE:\n",
    "SHORTDESCRIPTION:\n",
    "WAYPOINTS:\n",
    "END:\n",
    "MISSION:\n",
    "GROUPS:\n",
    "AIRFIELDS:\n",
    "TOWERWARNINGS:\n",
    "HOSTSETTINGS:\n",
    "DEFENSES:\n",
    "COUNTRIES:\n",
    "SPEECH:\n",
    "LONGDESCRIPTION:\n",
    "DEBRIEFDESCRIPTION:\n",
    "SCENARIO:\n",
};

// Facility kinds in the order the sections list them.
constexpr int kKindOrder[5] = {1, 2, 3, 9, 5};

bool IsSpace(char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f';
}

// Reads up to `max` whitespace-separated decimal integers from the start of the text, as
// sscanf with "%d %d ..." does; returns how many were read. Values beyond 32 bits
// saturate.
int ScanInts(const std::string& text, int32_t* out, int max) {
    size_t i = 0;
    int n = 0;
    while (n < max) {
        // Blanks are skipped but not required between numbers, so "12-5" gives 12 and -5.
        while (i < text.size() && IsSpace(text[i])) {
            ++i;
        }
        bool negative = false;
        if (i < text.size() && (text[i] == '-' || text[i] == '+')) {
            negative = text[i] == '-';
            ++i;
        }
        size_t digits = i;
        int64_t value = 0;
        while (i < text.size() && text[i] >= '0' && text[i] <= '9') {
            // Digits past 2^33 are still consumed but no longer added, which keeps the sum far
            // inside 64 bits. "99999999999" stops growing at 9999999999, and the clamp below turns
            // that into 2147483647.
            if (value < (int64_t{1} << 33)) {
                value = value * 10 + (text[i] - '0');
            }
            ++i;
        }
        // No digit here ends the scan, even after a sign. This is how a quoted text behind the
        // numbers stops it: 3 7 "Base" gives 2 when more were asked for.
        if (i == digits) {
            break;
        }
        if (negative) {
            value = -value;
        }
        value = std::clamp<int64_t>(value, INT32_MIN, INT32_MAX);
        out[n++] = static_cast<int32_t>(value);
    }
    return n;
}

// A whole piece of text that is a decimal number (optional sign).
bool ParseWholeNumber(const std::string& piece, int32_t* value) {
    int32_t v = 0;
    // ScanInts accepts leading blanks and ignores what follows the number, so "12a" passes here
    // and is refused by the character loop below. The output is written only on success.
    if (piece.empty() || ScanInts(piece, &v, 1) != 1) {
        return false;
    }
    size_t i = 0;
    if (piece[i] == '-' || piece[i] == '+') {
        ++i;
    }
    if (i >= piece.size()) {
        return false;
    }
    for (; i < piece.size(); ++i) {
        if (piece[i] < '0' || piece[i] > '9') {
            return false;
        }
    }
    *value = v;
    return true;
}

// Plane count and type of a plan as a flight can hold them: the reader refuses others and
// the writer does not write them.
bool PlanHeaderFits(int32_t planeCount, int32_t planeType) {
    // Zero planes is allowed. The plane limit is inclusive, while the upper type limit is
    // exclusive.
    return planeCount >= 0 && planeCount <= kMaxGroupPlanes && planeType >= -4 && planeType < kPlaneTypeTotal;
}

// Re-centring of coordinates of files before version 2.
int32_t Recentre(int32_t c) {
    // The remainder takes the sign of c, so it lies between -0xFFFFF and 0xFFFFF and the result
    // between 1 and 0x1FFFFF. For example 0x2345678 becomes 0x145678, and -16 becomes 0xFFFF0.
    return c % 0x100000 + 0x100000;
}

// Derives the action words from the action number, since the file stores only the number; call it
// after wp.action is set. Action 3 gives 5, 1, 46, 1, while action 8, outside the table range,
// gives 1, 0, 1 in the first three words. The first two table entries are placeholders that keep
// the index equal to the action.
void SetActionWords(MissionWaypoint& wp) {
    static const uint16_t kThird[8] = {0, 0, 41, 46, 48, 50, 52, 53};
    if (wp.action >= 2 && wp.action <= 7) {
        wp.actionWords[0] = 5;
        wp.actionWords[1] = 1;
        wp.actionWords[2] = kThird[wp.action];
        wp.actionWords[3] = 1;
    } else {
        wp.actionWords[0] = 1;
        wp.actionWords[1] = 0;
        wp.actionWords[2] = 1;
    }
}

// Puts one space between the numbers and none at the ends, so {3, -1, 7} gives "3 -1 7", which
// ScanInts reads back.
std::string Join(const int32_t* words, int n) {
    std::string out;
    for (int i = 0; i < n; ++i) {
        if (i) out += ' ';
        out += std::to_string(words[i]);
    }
    return out;
}

// Reads a whole file; false when it cannot be opened or read.
bool ReadWholeFile(const std::string& hostPath, std::string* bytes) {
    // Binary mode keeps the bytes as they are on disk. The line cipher and the header offset both
    // depend on that, and ReadLine handles the CR itself.
    std::ifstream in(hostPath, std::ios::binary);
    if (!in) {
        return false;
    }
    std::ostringstream buffer;
    buffer << in.rdbuf();
    // The input stream is tested, not the buffer: copying an empty file sets the fail state of the
    // buffer only. An empty file therefore succeeds with an empty string.
    if (in.bad()) {
        return false;
    }
    *bytes = buffer.str();
    return true;
}

// The flags word taken apart. Bits 0-7 hold the version, 14 and 15 two switches, 16-23 the key,
// 24-27 the point of view, 28 the online switch, 29 whether the key counts, 30 read-only and 31
// own host settings.
struct FlagsWord {
    int version = 0;
    int pointOfView = 0;
    uint32_t readKey = 0;
    bool whatIf = false, flag15 = false, online = false, readOnly = false, ownHost = false;
};

FlagsWord DecodeFlags(uint32_t word) {
    FlagsWord f;
    f.version = static_cast<int>(word & 0xFF);
    f.pointOfView = static_cast<int>((word >> 24) & 0xF);
    // Without bit 29 the key bits are ignored and the key is 0. The word 0x23120004 gives version
    // 4, point of view 3 and key 0x12; with bit 29 cleared, 0x03120004 gives the same but key 0.
    f.readKey = (word & (1u << 29)) ? (word >> 16) & 0xFF : 0;
    f.whatIf = word & (1u << 14);
    f.flag15 = word & (1u << 15);
    f.online = word & (1u << 28);
    f.readOnly = word & (1u << 30);
    f.ownHost = word & (1u << 31);
    return f;
}

// Opens a typed mission file: checks the header and gives the format word and the body.
// Returns 0, 5 (cannot open), 7 (header unreadable) or 2 (not a mission).
int OpenTypedFile(const std::string& hostPath, uint32_t* formatWord, std::string* body) {
    std::FILE* file = std::fopen(hostPath.c_str(), "rb");
    if (!file) {
        return kMissionCannotOpen;
    }
    TypedFileHeader header;
    // The header is checked through its own handle, which is closed before the file is read again
    // as a whole. A file of another kind is thus refused without loading its body.
    int kind = ReadFileHeader(file, &header, FH_RETURN_KIND | FH_NO_CHECKSUM | FH_NO_LENGTH);
    std::fclose(file);
    if (kind < 0) {
        return kMissionBadHeader;  // also a tag outside the kind table
    }
    if (kind != kMissionKind) {
        return kMissionBadKind;
    }
    std::string bytes;
    if (!ReadWholeFile(hostPath, &bytes)) {
        return kMissionCannotOpen;
    }
    // Taking a substring that starts beyond the end would throw, so shorter files are refused
    // first. A file of exactly 64 bytes passes and gives an empty body.
    if (bytes.size() < static_cast<size_t>(kHeaderBytes)) {
        return kMissionBadHeader;
    }
    *formatWord = header.formatWord;
    *body = bytes.substr(kHeaderBytes);
    return 0;
}

}  // namespace

// Replaces the dialog set before; an empty function takes it away again.
void SetMissionOpenDialog(MissionOpenDialogFn dialog) {
    g_missionOpenDialog = std::move(dialog);
}

// ---------------------------------------------------------------------------------------
// Lines

std::string CMission::ReadLine() {
    LineSource& in = m_in;
    // An empty string is the callers' sign that the body has ended. A blank line in the file comes
    // back as "\n", so the two cannot be mixed up.
    if (in.pos >= in.text.size()) {
        in.atEnd = true;
        return "";
    }
    size_t end = in.text.find('\n', in.pos);
    std::string line;
    // The last piece has no line end, and it is returned without one. The end mark is set together
    // with it, so a loop can still handle the piece and then stop. When the text does end in a
    // line end, the mark is set only by the next call.
    if (end == std::string::npos) {
        line = in.text.substr(in.pos);
        in.pos = in.text.size();
        in.atEnd = true;
    } else {
        line = in.text.substr(in.pos, end - in.pos);
        // The CR goes before deciphering because WriteLine adds it after enciphering; the cipher
        // must see the same characters both ways.
        if (!line.empty() && line.back() == '\r') {
            line.pop_back();
        }
        line += '\n';
        in.pos = end + 1;
    }
    return DecipherLine(line, m_readKey);
}

// Enciphers first and turns line ends into CR LF afterwards, the reverse of ReadLine. The text may
// hold several line ends. A short write sets m_writeFailed, after which further calls fail at once
// until WriteMsnFile clears it for the next save.
int CMission::WriteLine(const std::string& text) {
    if (!m_out || m_writeFailed) {
        return kMissionWriteFailed;
    }
    std::string enciphered = EncipherLine(text, m_writeKey);
    // Lines end with CR LF on disk.
    std::string disk;
    disk.reserve(enciphered.size() + 8);
    for (char c : enciphered) {
        if (c == '\n') {
            disk += '\r';
        }
        disk += c;
    }
    if (std::fwrite(disk.data(), 1, disk.size(), m_out) != disk.size()) {
        m_writeFailed = true;
        return kMissionWriteFailed;
    }
    return 0;
}

// Takes the next line and returns what stands between its first two quotes. The opening quote must
// be the first character and both quotes must be on this line. A missing line, a missing quote and
// an empty pair of quotes all give an empty string, which the callers refuse.
std::string CMission::ReadTextBlock() {
    std::string line = ReadLine();
    if (line.empty() || line[0] != '"') {
        return "";
    }
    size_t close = line.find('"', 1);
    if (close == std::string::npos) {
        return "";
    }
    return line.substr(1, close - 1);
}

// Returns the n-th quoted value, counted from 1; a value that is not there gives an empty string.
// A value may run past the given line, in which case the following lines are taken from the input
// and are gone for the caller.
std::string CMission::ReadQuotedString(const std::string& line, int n) {
    if (n < 1) {
        return "";
    }
    size_t pos = 0;
    // Each value before the wanted one uses two quotes, and one more opens it. In "Red" "R1" the
    // value 2 starts behind the third quote.
    int toSkip = 2 * n - 1;
    for (int i = 0; i < toSkip; ++i) {
        size_t q = line.find('"', pos);
        if (q == std::string::npos) {
            return "";
        }
        pos = q + 1;
    }
    if (pos >= line.size()) {
        return "";
    }
    std::string value;
    std::string current = line;
    // Goes on until a closing quote turns up. Lines keep their line end, so a value spread over
    // two lines contains the line end between them. Continued lines are searched from their first
    // character.
    for (;;) {
        size_t q = current.find('"', pos);
        if (q != std::string::npos) {
            value.append(current, pos, q - pos);
            return value;
        }
        value.append(current, pos, std::string::npos);
        current = ReadLine();
        pos = 0;
        if (current.empty()) {
            return value;  // the end of the file
        }
    }
}

// The comparison is exact, including case and line end, so a trailing blank or a keyword on a last
// line without a line end gives 0. ReadBody passes over such lines.
int CMission::MatchSectionKeyword(const std::string& line) {
    for (int i = 1; i <= 15; ++i) {
        if (line == kMissionKeywords[i]) {
            return i;
        }
    }
    return 0;
}

// ---------------------------------------------------------------------------------------
// Reading

int CMission::ReadMsnFile(const std::string& fileName, int plain) {
    std::string hostPath = platform::ToHostPath(fileName);
    uint32_t flags = 0;
    std::string body;
    if (plain) {
        std::string bytes;
        if (!ReadWholeFile(hostPath, &bytes)) {
            return kMissionCannotOpen;
        }
        // An empty plain file counts as success. It returns before anything is swapped, so the
        // mission keeps its contents.
        if (bytes.empty()) {
            return kMissionOk;
        }
        // The flags line is never enciphered.
        size_t end = bytes.find('\n');
        std::string first = end == std::string::npos ? bytes : bytes.substr(0, end);
        body = end == std::string::npos ? "" : bytes.substr(end + 1);
        // "%ld": a signed 32-bit value; a large unsigned value is taken modulo 2^32. A
        // line that is no number gives flags 0 (version 0, key 0).
        size_t i = 0;
        while (i < first.size() && IsSpace(first[i])) ++i;
        bool negative = false;
        if (i < first.size() && (first[i] == '-' || first[i] == '+')) {
            negative = first[i] == '-';
            ++i;
        }
        uint64_t value = 0;
        for (; i < first.size() && first[i] >= '0' && first[i] <= '9'; ++i) {
            value = value * 10 + static_cast<uint64_t>(first[i] - '0');
            // Keeps the sum within 40 bits so that the multiplication cannot overflow. The low 32
            // bits are not affected, so 4294967297 still ends up as 1.
            value &= 0xFFFFFFFFFFull;
        }
        // WriteMsnFile prints the word as a signed number, so a word with bit 31 set comes back
        // negative. 0x80000005 is written as -2147483643, and negating it modulo 2^32 restores the
        // word.
        flags = static_cast<uint32_t>(negative ? 0 - value : value);
    } else {
        int rc = OpenTypedFile(hostPath, &flags, &body);
        if (rc != 0) {
            return rc;
        }
    }

    // The sections fill this object, so each error return below simply drops it. The write key is
    // carried over from the current mission because it is not taken from the file.
    CMission fresh;
    fresh.m_writeKey = m_writeKey;
    FlagsWord f = DecodeFlags(flags);
    fresh.m_fileVersion = f.version;
    fresh.m_pointOfView = f.pointOfView;
    fresh.m_whatIf = f.whatIf;
    fresh.m_flag15 = f.flag15;
    fresh.m_onlineBriefing = f.online;
    fresh.m_readOnly = f.readOnly;
    fresh.m_ownHostSettings = f.ownHost;
    // The key and the version must be set before ReadBody: ReadLine deciphers with the key, and
    // the section readers choose their line layout by the version.
    fresh.m_readKey = f.readKey;
    fresh.m_in.text = std::move(body);
    int rc = fresh.ReadBody();
    // Drops the body text, which is not needed after parsing, before the contents are swapped.
    fresh.m_in = LineSource{};
    if (rc == 0) {
        rc = fresh.ValidateAfterRead();
    }
    if (rc != 0) {
        return rc;
    }
    SwapContents(fresh);
    return kMissionOk;
}

// Looks for keyword lines and hands the input to the reader of that section, which leaves it
// behind its own last line. Blank and unknown lines between sections are skipped. Sections may be
// absent, but GROUPS must follow WAYPOINTS because it relies on the group, variation and plane
// counts found there.
int CMission::ReadBody() {
    for (;;) {
        std::string line = ReadLine();
        // Taken before the section reader runs, as that one may itself reach the end. The next
        // pass then reads an empty line, sees the end mark and finishes. A body without END is
        // therefore accepted.
        bool done = m_in.atEnd;
        int rc = 0;
        switch (MatchSectionKeyword(line)) {
            case 1: {
                std::string title = ReadTextBlock();
                // A title may be missing altogether, but a TITLE keyword without a usable text
                // fails the whole read.
                if (title.empty()) return kMissionEmptyTitle;
                m_title = title;
                break;
            }
            case 2: {
                std::string text = ReadTextBlock();
                if (text.empty()) return kMissionEmptyShort;
                m_shortDescription = text;
                break;
            }
            case 3: rc = ReadWaypointsSection(); break;
            case 4: done = true; break;
            case 5: rc = ReadMissionSection(); break;
            case 6: rc = ReadGroupsSection(); break;
            case 7: rc = ReadAirfieldsSection(); break;
            case 8: rc = ReadTowerWarningsSection(); break;
            case 9: rc = ReadHostSettingsSection(); break;
            case 10: rc = ReadDefensesSection(); break;
            case 11: rc = ReadCountriesSection(); break;
            case 12: rc = ReadSpeechSection(); break;
            case 13: rc = ReadLongDescription(); break;
            case 14: rc = ReadDebriefDescription(); break;
            case 15: rc = ReadScenarioSection(); break;
            default: break;
        }
        if (rc != 0) {
            return rc;
        }
        if (done) {
            return kMissionOk;
        }
    }
}

// The checks the sections cannot make alone: every group number the flight code will use
// as an index lies inside the groups read.
int CMission::ValidateAfterRead() {
    MissionCore& core = m_core;
    if (core.groupCount < 1 || core.groupCount > core.groupCapacity || core.variationCount < 1 ||
        core.variationCount > core.variationCapacity) {
        return kMissionBadPlan;
    }
    // A wrong player group is corrected rather than refused. The count check above must come
    // first, because clamping with an upper bound below 0 is not defined.
    core.playerGroup = std::clamp(core.playerGroup, 0, core.groupCount - 1);
    for (int g = 0; g < core.groupCount; ++g) {
        int32_t partner = core.groups[g].associatedGroup;
        // -1 is accepted beside the real group numbers.
        if (partner < -1 || partner >= core.groupCount) {
            return kMissionBadGroup;
        }
        for (int v = 0; v < core.variationCount; ++v) {
            const GroupPlan& plan = core.groups[g].plans[v];
            for (int w = 0; w < plan.waypointCount; ++w) {
                const MissionWaypoint& wp = plan.waypoints[w];
                // Only for the escort actions is the argument checked as a group number; with
                // other actions it passes as it is.
                bool escort = wp.action >= kActionWaitForEscort && wp.action <= kActionReleaseEscort;
                if (escort && (wp.arg < -1 || wp.arg >= core.groupCount)) {
                    return kMissionBadWaypoint;
                }
            }
        }
    }
    return kMissionOk;
}

// Reads one line of eight numbers, in the order in which WriteBody puts them out.
int CMission::ReadMissionSection() {
    std::string line = ReadLine();
    int32_t words[8];
    if (ScanInts(line, words, 8) != 8) {
        return kMissionBadCore;
    }
    // Only the lower bound can be applied here, since the groups may not have been read yet.
    // ReadGroupsSection and ValidateAfterRead apply the upper one.
    m_core.playerGroup = std::max(words[0], 0);
    m_core.sideForce = {words[1], words[2], words[3]};
    m_core.missionRole = words[4];
    m_core.era = words[5];
    m_core.theater = words[6];
    m_core.options = words[7];
    return kMissionOk;
}

// Reads the three records that open each group's plan: a line of 20 numbers, then the primary and
// the secondary target. The waypoint lines behind them are left to ReadWaypointsSection.
int CMission::ReadGroupPlan(int group, int variation) {
    GroupPlan* plan = m_core.Plan(group, variation);
    if (!plan) {
        return kMissionBadPlan;
    }
    int32_t header[20];
    if (ScanInts(ReadLine(), header, 20) != 20) {
        return kMissionBadPlan;
    }
    // Plane count and type index the flight's tables: refuse what no flight can hold.
    if (!PlanHeaderFits(header[2], header[3])) {
        return kMissionBadPlan;
    }
    for (int i = 0; i < 20; ++i) {
        // PlanHeaderWord ties a position in the line to a field of the plan. The writer uses the
        // same mapping, so both directions change together.
        PlanHeaderWord(*plan, i) = header[i];
    }
    for (int t = 0; t < 2; ++t) {
        std::string line = ReadLine();
        GroupTarget& target = t == 0 ? plan->primary : plan->secondary;
        int32_t words[9];
        if (m_fileVersion >= 4) {
            if (ScanInts(line, words, 9) != 9) {
                return kMissionBadPlan;
            }
        } else {
            // Before version 4 a target line had seven numbers. The two missing ones are filled
            // with -1 and the rest move up by two: 1 5 9 0 300 400 12 becomes 1 5 -1 -1 9 0 300
            // 400 12.
            int32_t seven[7];
            if (ScanInts(line, seven, 7) != 7) {
                return kMissionBadPlan;
            }
            words[0] = seven[0];
            words[1] = seven[1];
            words[2] = -1;
            words[3] = -1;
            for (int i = 2; i < 7; ++i) {
                words[i + 2] = seven[i];
            }
        }
        if (m_fileVersion < 2) {
            // Done after the shift, so the coordinates are at positions 6 and 7 whichever layout
            // the line had.
            words[6] = Recentre(words[6]);
            words[7] = Recentre(words[7]);
        }
        for (int i = 0; i < 9; ++i) {
            TargetWord(target, i) = words[i];
        }
        SetTargetName(group, variation, t, ReadQuotedString(line, 1));
    }
    return kMissionOk;
}

// Reads the plans variation by variation, and within each one group by group. "Group" opens the
// next group, "Variation" goes back to group 0 of the next variation, and "Done" fixes the counts
// from the positions reached. Two groups in two variations appear as plan, Group, plan, Variation,
// plan, Group, plan, Done.
int CMission::ReadWaypointsSection() {
    int g = 0, v = 0, w = 0;
    int rc = ReadGroupPlan(g, v);
    if (rc != 0) {
        return rc;
    }
    for (;;) {
        std::string line = ReadLine();
        // Looked up again for each line, since growing the groups or variations may move the
        // plans. The same goes for the second lookup after GrowWaypoints.
        GroupPlan* plan = m_core.Plan(g, v);
        if (line == "Done\n") {
            // The waypoint count is stored when a plan is closed, here and at the two markers
            // below; until then w alone holds it.
            plan->waypointCount = w;
            m_core.variationCount = v + 1;
            m_core.groupCount = g + 1;
            return kMissionOk;
        }
        if (line == "Variation\n") {
            plan->waypointCount = w;
            v += 1;
            // Space must be made before ReadGroupPlan asks for the plan of the new variation.
            if (v >= m_core.variationCapacity && GrowVariations() != 0) {
                return kMissionNoSpace;
            }
            g = 0;
            w = 0;
            rc = ReadGroupPlan(g, v);
            if (rc != 0) return rc;
            continue;
        }
        if (line == "Group\n") {
            plan->waypointCount = w;
            w = 0;
            g += 1;
            if (g >= m_core.groupCapacity && GrowGroups() != 0) {
                return kMissionNoSpace;
            }
            rc = ReadGroupPlan(g, v);
            if (rc != 0) return rc;
            continue;
        }
        if (line == "\n") {
            continue;
        }
        if (w >= plan->waypointCapacity) {
            if (GrowWaypoints(g, v) != 0) {
                return kMissionNoSpace;
            }
            plan = m_core.Plan(g, v);
        }
        int32_t words[8];
        // A body that ends inside the section also fails here, because the empty string contains
        // no numbers.
        if (ScanInts(line, words, 8) != 8) {
            return kMissionBadWaypoint;
        }
        MissionWaypoint& wp = plan->waypoints[w];
        wp.x = words[0];
        wp.y = words[1];
        wp.altitude = words[2];
        wp.speed = words[3];
        wp.action = words[4];
        wp.priority = words[5];
        wp.mode = words[6];
        wp.arg = words[7];
        SetActionWords(wp);
        // Applied after the raw values are stored, and only to x and y; altitude and the other
        // words are the same in old files.
        if (m_fileVersion < 2) {
            wp.x = Recentre(wp.x);
            wp.y = Recentre(wp.y);
        }
        SetWaypointComment(g, v, w, ReadQuotedString(line, 1));
        // The file has no place for the note, so it is reset together with the comment.
        SetWaypointNote(g, v, w, "");
        w += 1;
    }
}

// For each group reads a line with its numbers, name and code, from version 3 on an insignia line,
// and then one line of call signs per variation. The number of groups is the one found by
// WAYPOINTS, not one given here.
int CMission::ReadGroupsSection() {
    for (int g = 0; g < m_core.groupCount; ++g) {
        std::string line = ReadLine();
        if (line.empty()) {
            return kMissionBadGroup;
        }
        // An early "Done" is accepted; the groups not listed keep the values they had.
        if (line == "Done\n") {
            return kMissionOk;
        }
        MissionGroupInfo& info = m_core.groups[g];
        int32_t words[7];
        int want = m_fileVersion >= 5 ? 7 : 6;
        if (ScanInts(line, words, want) != want) {
            return kMissionBadGroup;
        }
        info.side = words[0];
        info.nationality = words[1];
        info.interceptPreference = words[2];
        info.associatedGroup = words[3];
        info.playerPlace = words[4];
        info.playerRole = words[5];
        // Files before version 5 have no identity, so one is made from the position: group 0 gets
        // 10, group 1 gets 11.
        info.identity = want == 7 ? words[6] : g + 10;
        std::string name = ReadQuotedString(line, 1);
        std::string code = ReadQuotedString(line, 2);
        SetGroupName(g, name);
        SetGroupCode(g, code);
        if (m_fileVersion >= 3) {
            std::string insignia = ReadLine();
            if (insignia.empty()) {
                return kMissionBadGroup;
            }
            SetGroupInsignia(g, ReadQuotedString(insignia, 1));
        }
        for (int v = 0; v < m_core.variationCount; ++v) {
            std::string signs = ReadLine();
            // A variation without planes still has a line, which arrives as "\n" and passes. Only
            // the end of the body gives an empty string.
            if (signs.empty()) {
                return kMissionBadGroup;
            }
            const GroupPlan* plan = m_core.Plan(g, v);
            int planes = plan ? std::clamp(plan->planeCount, 0, kMaxGroupPlanes) : 0;
            for (int p = 0; p < planes; ++p) {
                std::string sign = ReadQuotedString(signs, p + 1);
                // A missing or empty call sign is built from the group code, padded on the left to
                // three characters, and the plane number counted from 1: code AB and the second
                // plane give " AB2". The code must be stored before this. Cutting it to 40
                // characters leaves room for the number in the buffer.
                if (sign.empty()) {
                    char buffer[64];
                    std::snprintf(buffer, sizeof buffer, "%3s%d", GetGroupCode(g).substr(0, 40).c_str(), p + 1);
                    sign = buffer;
                }
                SetCallSign(g, v, p, sign);
            }
        }
    }
    std::string line = ReadLine();
    if (line.empty()) {
        return kMissionBadGroup;
    }
    // Any other line, even a blank one, means that more was listed than there are groups.
    if (line != "Done\n") {
        return kMissionGroupsOpen;
    }
    if (m_core.playerGroup >= m_core.groupCount) {
        m_core.playerGroup = m_core.groupCount - 1;
    }
    return kMissionOk;
}

// Reads the lines of a list section up to its "Done" line, handing each to `take`, which
// returns 0 to go on or the section's failure code. A body that ends first gives `atEnd`.
int CMission::ReadListSection(int atEnd, const std::function<int(const std::string&)>& take) {
    for (;;) {
        // Blank lines are not skipped but handed to the callback, so sections that need numbers
        // fail on them.
        std::string line = ReadLine();
        if (line.empty()) {
            return atEnd;
        }
        if (line == "Done\n") {
            return kMissionOk;
        }
        int rc = take(line);
        if (rc != 0) {
            return rc;
        }
    }
}

int CMission::ReadAirfieldsSection() {
    // The section replaces the names instead of adding to them. The sides in the same tables are
    // left alone, as they belong to COUNTRIES.
    for (auto& tables : m_facilities) {
        tables.names.clear();
    }
    return ReadListSection(kMissionBadFacility, [this](const std::string& line) {
        int32_t words[2];
        // Before version 3 the section listed airfields only, as 12 "Name". Later lines begin with
        // the kind, as 2 12 "Name".
        if (m_fileVersion < 3) {
            if (ScanInts(line, words, 1) != 1) {
                return kMissionBadFacility;
            }
            StoreFacilityName(kFacilityAirfield, words[0], ReadQuotedString(line, 1));
        } else {
            if (ScanInts(line, words, 2) != 2) {
                return kMissionBadFacility;
            }
            StoreFacilityName(words[0], words[1], ReadQuotedString(line, 1));
        }
        return kMissionOk;
    });
}

int CMission::ReadTowerWarningsSection() {
    return ReadListSection(kMissionListOpen, [this](const std::string& line) {
        std::string piece;
        std::istringstream pieces(line);
        while (std::getline(pieces, piece, ' ')) {
            // The last piece still carries the line end, which ParseWholeNumber would refuse. The
            // writer leaves a blank behind the last number, so that piece becomes empty here and
            // is passed over like other text that is no number.
            while (!piece.empty() && (piece.back() == '\n' || piece.back() == '\r')) {
                piece.pop_back();
            }
            int32_t value = 0;
            if (ParseWholeNumber(piece, &value) && SetTowerWarning(value, 1) != 0) {
                return kMissionNoSpace;
            }
        }
        return kMissionOk;
    });
}

int CMission::ReadHostSettingsSection() {
    // Six range lines, one line of nine settings and "Done" must follow in exactly this form, with
    // no blank line between them.
    for (int i = 0; i < 6; ++i) {
        int32_t words[3];
        if (ScanInts(ReadLine(), words, 3) != 3) {
            return kMissionBadHostSettings;
        }
        m_core.ranges[i] = {words[0], words[1], words[2]};
    }
    int32_t bytes[9];
    if (ScanInts(ReadLine(), bytes, 9) != 9) {
        return kMissionBadHostSettings;
    }
    // The order of these pointers is the order of the numbers in the file and must match the list
    // in WriteBody.
    uint8_t* fields[9] = {&m_core.gunsRange,      &m_core.ammoLoad,       &m_core.difficulty,
                          &m_core.difficulty1,    &m_core.difficulty2,    &m_core.hostOptions,
                          &m_core.enemyToughness, &m_core.friendlyToughness, &m_core.bomberToughness};
    // Only the low byte is kept, so 300 is stored as 44 rather than refused.
    for (int i = 0; i < 9; ++i) {
        *fields[i] = static_cast<uint8_t>(bytes[i] & 0xFF);
    }
    if (ReadLine() != "Done\n") {
        return kMissionBadHostSettings;
    }
    return kMissionOk;
}

int CMission::ReadDefensesSection() {
    // Emptied for all variations first, so that the mission has just the defenses listed here.
    for (auto& texts : m_variationTexts) {
        for (auto& set : texts.defenses) {
            set.clear();
        }
    }
    return ReadListSection(kMissionListOpen, [this](const std::string& line) {
        int32_t words[3];
        if (ScanInts(line, words, 3) != 3) {
            return kMissionBadFacility;
        }
        // The line starts with the variation but the call takes it third: "0 2 17" means number 17
        // of kind 2 in variation 0.
        SetInDefenseList(words[1], words[2], words[0], 1);  // bad variation or kind: ignored
        return kMissionOk;
    });
}

int CMission::ReadCountriesSection() {
    // Clears the sides only; the names from AIRFIELDS stay, whichever of the two sections comes
    // first.
    for (auto& tables : m_facilities) {
        tables.sides.clear();
    }
    return ReadListSection(kMissionBadFacility, [this](const std::string& line) {
        int32_t words[3];
        if (ScanInts(line, words, 3) != 3) {
            return kMissionBadFacility;
        }
        SetFacilitySide(words[0], words[1], words[2]);
        return kMissionOk;
    });
}

int CMission::ReadSpeechSection() {
    m_speech.clear();
    return ReadListSection(kMissionBadSpeech, [this](const std::string& line) {
        int32_t words[2];
        if (ScanInts(line, words, 2) != 2) {
            return kMissionBadSpeech;
        }
        SetSpeechPhrase(words[0], words[1], ReadQuotedString(line, 1));  // bad indices ignored
        return kMissionOk;
    });
}

namespace {
// Collects one quoted value per line and ends each with a line end, until a blank line closes the
// text. An empty line inside the text is stored as a pair of quotes, so it does not close it. A
// body that ends before the blank line is an error.
int ReadLongText(CMission* mission, std::string* text) {
    text->clear();
    for (;;) {
        std::string line = mission->ReadLine();
        if (line.empty()) {
            return kMissionBadSpeech;
        }
        if (line == "\n") {
            return kMissionOk;
        }
        *text += mission->ReadQuotedString(line, 1);
        *text += '\n';
    }
}
}  // namespace

int CMission::ReadLongDescription() {
    return ReadLongText(this, &m_longDescription);
}

int CMission::ReadDebriefDescription() {
    return ReadLongText(this, &m_debriefDescription);
}

// Unlike the list sections this one has no "Done" line: it is a single line of four numbers.
int CMission::ReadScenarioSection() {
    int32_t words[4];
    if (ScanInts(ReadLine(), words, 4) != 4) {
        return kMissionBadScenario;
    }
    m_totalTurnOutLimit = words[0];
    m_defensiveAdvantageLimit = words[1];
    m_defensiveLivesLimit = words[2];
    m_offensiveBomberLimit = words[3];
    return kMissionOk;
}

// Reads just enough of a typed file for a list entry and stops once both texts are found. The
// mission's own contents stay untouched; the results go to the list and probe members. A file
// without one of the keywords still succeeds and gives an empty text for it.
int CMission::ReadTitleAndDescription(const std::string& fileName, int32_t* pointOfView) {
    uint32_t flags = 0;
    std::string body;
    int rc = OpenTypedFile(platform::ToHostPath(fileName), &flags, &body);
    if (rc != 0) {
        return rc;
    }
    // ReadLine works on m_readKey and m_in, so both are borrowed for the other file and put back
    // after the loop. For that reason the loop leaves with break on errors and does not return.
    uint32_t keptKey = m_readKey;
    FlagsWord f = DecodeFlags(flags);
    m_readKey = f.readKey;
    // The caller may pass null. The value and the two probed flags are set from the header alone,
    // even if reading the texts fails afterwards.
    if (pointOfView) {
        *pointOfView = f.pointOfView;
    }
    m_probedFlag15 = f.flag15;
    m_probedOnlineBriefing = f.online;
    LineSource keptInput = std::move(m_in);
    m_in = LineSource{};
    m_in.text = std::move(body);
    std::string title, shortText;
    bool haveTitle = false, haveShort = false;
    rc = kMissionOk;
    while (!(haveTitle && haveShort)) {
        std::string line = ReadLine();
        bool done = m_in.atEnd;
        int k = MatchSectionKeyword(line);
        if (k == 1) {
            title = ReadTextBlock();
            if (title.empty()) {
                rc = kMissionEmptyTitle;
                break;
            }
            haveTitle = true;
        } else if (k == 2) {
            shortText = ReadTextBlock();
            if (shortText.empty()) {
                rc = kMissionEmptyShort;
                break;
            }
            haveShort = true;
        } else if (k == 4) {
            break;
        }
        if (done) {
            break;
        }
    }
    m_in = std::move(keptInput);
    m_readKey = keptKey;
    // On an error the texts of the previous call stay in place.
    if (rc == kMissionOk) {
        m_listTitle = title;
        m_listShortDescription = shortText;
    }
    return rc;
}

// ---------------------------------------------------------------------------------------
// Loading

int CMission::Load(const std::string& fileNameIn, int plain) {
    std::string fileName = fileNameIn;
    auto extensionOf = [](const std::string& name) -> std::string {
        // Recognises extensions of exactly three characters: "raid.msn" gives "msn", while
        // "raid.json" and a folder name give an empty string.
        if (name.size() >= 4 && name[name.size() - 4] == '.') {
            return name.substr(name.size() - 3);
        }
        return "";
    };
    std::string ext = extensionOf(fileName);
    // A name without an extension is taken as the folder in which the dialog starts; an empty name
    // keeps the current folder. The chosen name then goes through the same extension check, so a
    // choice without one ends as a bad kind.
    if (ext.empty()) {
        RegisterMissionStrings();
        std::string filter = LoadString(20564) + " | " + LoadString(20567) + " | " + LoadString(20566) + " ||";
        if (!fileName.empty() && !SetCurrentDirectory(fileName)) {
            return kMissionCannotOpen;
        }
        std::string chosen;
        if (!g_missionOpenDialog || !g_missionOpenDialog(filter, &chosen)) {
            return kMissionBadIndex;  // cancelled
        }
        fileName = chosen;
        ext = extensionOf(fileName);
    }
    // Only the all-upper and all-lower spellings are accepted, here as well as in the list of old
    // extensions below.
    if (ext == "MSN" || ext == "msn") {
        return ReadMsnFile(fileName, plain);
    }
    static const char* const kOld[] = {"SCR", "TXT", "HDR", "scr", "txt", "hdr"};
    for (const char* old : kOld) {
        if (ext == old) {
            return ImportOldMission(fileName);
        }
    }
    return kMissionBadKind;
}

// ---------------------------------------------------------------------------------------
// Writing

std::string CMission::QuoteText(const std::string& text, bool singleLine) const {
    // A quoted value cannot hold a double quote: it would end the value early and put the
    // rest of the file out of step. It is written as a single quote instead. Values that the
    // reader takes from one line (titles, group names and codes, call signs) cannot hold a
    // line end either: it is written as a space.
    std::string out = "\"";
    // For example Say "go" is written as "Say 'go'". In single-line values a CR LF pair becomes
    // two spaces.
    for (char c : text) {
        if (c == '"') {
            out += '\'';
        } else if (singleLine && (c == '\n' || c == '\r')) {
            out += ' ';
        } else {
            out += c;
        }
    }
    out += '"';
    return out;
}

int CMission::Save(const std::string& fileName, int plain) {
    return WriteMsnFile(fileName, plain);
}

// What the reader would refuse is not written: a mission the editor or the game holds in
// memory either saves into a file that reads back or does not save at all.
int CMission::CheckBeforeWrite() const {
    // Makes the same count and partner checks as ValidateAfterRead. The escort arguments need no
    // check, because WriteBody sets them from the partner tested here.
    const MissionCore& core = m_core;
    if (core.groupCount < 1 || core.groupCount > core.groupCapacity || core.variationCount < 1 ||
        core.variationCount > core.variationCapacity) {
        return kMissionBadPlan;
    }
    for (int g = 0; g < core.groupCount; ++g) {
        int32_t partner = core.groups[g].associatedGroup;
        if (partner < -1 || partner >= core.groupCount) {
            return kMissionBadGroup;
        }
        for (int v = 0; v < core.variationCount; ++v) {
            const GroupPlan* plan = core.Plan(g, v);
            if (!plan || !PlanHeaderFits(plan->planeCount, plan->planeType)) {
                return kMissionBadPlan;
            }
        }
    }
    return kMissionOk;
}

int CMission::WriteMsnFile(const std::string& fileName, int plain) {
    namespace fs = std::filesystem;
    // Checked before a file is opened, so a refused mission leaves nothing on disk.
    if (int rc = CheckBeforeWrite(); rc != kMissionOk) {
        return rc;
    }
    std::string hostPath = platform::ToHostPath(fileName);
    // It lies in the folder of the target so that the final rename stays within one file system.
    std::string tempPath = hostPath + ".~tmp";
    m_out = std::fopen(tempPath.c_str(), "wb");
    if (!m_out) {
        return kMissionCannotOpen;
    }
    m_writeFailed = false;
    // Cleans up after an error and passes the code through. The file is closed before it is
    // removed, since Windows does not delete a file that is open this way. A failing removal is
    // ignored so that the first error is the one reported.
    auto fail = [&](int code) {
        if (m_out) {
            std::fclose(m_out);
            m_out = nullptr;
        }
        std::error_code ec;
        fs::remove(tempPath, ec);
        return code;
    };
    uint32_t flags = BuildFlagsWord();
    if (plain) {
        // Written directly and not through WriteLine, which would encipher it. The reader needs
        // this line in the clear because it holds the key for the rest.
        std::string first = std::to_string(static_cast<int32_t>(flags)) + "\r\n";
        if (std::fwrite(first.data(), 1, first.size(), m_out) != first.size()) {
            return fail(kMissionWriteFailed);
        }
    } else {
        // A blank header takes up the space first, so that the body starts behind it. The real one
        // with the flags word follows only when the body is complete.
        if (WriteFileHeader(m_out, kMissionFileSeed, kMissionKind, 0, FH_BLANK) != 0) {
            return fail(kMissionBadHeader);
        }
    }
    int rc = WriteBody();
    if (rc != 0) {
        return fail(rc);
    }
    if (!plain && WriteFileHeader(m_out, kMissionFileSeed, kMissionKind, flags, FH_NO_CHECKSUM | FH_NO_LENGTH) != 0) {
        return fail(kMissionBadHeader);
    }
    // Buffered data may fail only when it is pushed out, so flushing and closing are both checked
    // before the old file is replaced.
    if (std::fflush(m_out) != 0 || std::ferror(m_out)) {
        return fail(kMissionWriteFailed);
    }
    int closed = std::fclose(m_out);
    // Cleared before the result is tested, because fail would otherwise close the same handle
    // twice.
    m_out = nullptr;
    if (closed != 0) {
        return fail(kMissionWriteFailed);
    }
    std::error_code ec;
    // An existing target is replaced in this one step. If it fails, the old file remains and the
    // temporary one is removed.
    fs::rename(tempPath, hostPath, ec);
    if (ec) {
        return fail(kMissionCannotOpen);
    }
    return kMissionOk;
}

// Writes the sections in an order the reader can follow, WAYPOINTS before GROUPS above all. It
// also changes the mission: the title and some waypoints are brought up to date before they are
// written.
int CMission::WriteBody() {
    auto put = [this](const std::string& text) { return WriteLine(text) == 0; };
    // Writes each line of a text as its own quoted line, the form ReadLongText expects. "a\nb" and
    // "a\nb\n" give the same two lines, so the line end the reader adds does not pile up over
    // repeated saves.
    auto pieces = [&](const std::string& text) {
        size_t start = 0;
        while (start < text.size()) {
            size_t end = text.find('\n', start);
            std::string piece = text.substr(start, end == std::string::npos ? std::string::npos : end - start);
            if (!put(QuoteText(piece) + "\n")) return false;
            if (end == std::string::npos) break;
            start = end + 1;
        }
        return true;
    };
// Leaves WriteBody at the first failed write. The do-while form makes it a single statement, so it
// can stand after an if without braces.
#define PUT(text) \
    do { \
        if (!put(text)) return kMissionWriteFailed; \
    } while (0)

    PUT("\n");
    PUT("TITLE:\n");
    // The reader refuses an empty title, so a single blank takes its place, in memory too.
    if (m_title.empty()) {
        m_title = " ";
    }
    PUT(QuoteText(m_title, true) + "\n\n");
    // The keyword is left out with an empty text, because the reader fails on SHORTDESCRIPTION
    // with nothing in it.
    if (!m_shortDescription.empty()) {
        PUT("SHORTDESCRIPTION:\n");
        PUT(QuoteText(m_shortDescription, true) + "\n\n");
    }
    if (!m_longDescription.empty()) {
        PUT("LONGDESCRIPTION:\n");
        if (!pieces(m_longDescription)) return kMissionWriteFailed;
        // The blank line is what ends the text for ReadLongText; without it the next section would
        // be read as part of the description.
        PUT("\n\n");
    }
    if (!m_debriefDescription.empty()) {
        PUT("DEBRIEFDESCRIPTION:\n");
        if (!pieces(m_debriefDescription)) return kMissionWriteFailed;
        PUT("\n\n");
    }
    PUT("MISSION:\n");
    {
        int32_t words[8] = {m_core.playerGroup, m_core.sideForce[0], m_core.sideForce[1], m_core.sideForce[2],
                            m_core.missionRole, m_core.era, m_core.theater, m_core.options};
        PUT(Join(words, 8) + "\n\n");
    }

    PUT("WAYPOINTS:\n");
    for (int v = 0; v < m_core.variationCount; ++v) {
        // Markers stand between plans, not before the first one. The file holds no counts; the
        // reader derives them from these markers.
        if (v > 0) PUT("Variation\n");
        for (int g = 0; g < m_core.groupCount; ++g) {
            if (g > 0) PUT("Group\n");
            GroupPlan* plan = m_core.Plan(g, v);
            if (!plan) return kMissionWriteFailed;
            int32_t header[20];
            for (int i = 0; i < 20; ++i) header[i] = PlanHeaderWord(*plan, i);
            PUT(Join(header, 20) + "\n");
            for (int t = 0; t < 2; ++t) {
                const GroupTarget& target = t == 0 ? plan->primary : plan->secondary;
                int32_t words[9];
                for (int i = 0; i < 9; ++i) words[i] = TargetWord(target, i);
                PUT(Join(words, 9) + " " + QuoteText(GetTargetName(g, v, t)) + "\n");
            }
            int count = std::clamp(plan->waypointCount, 0, plan->waypointCapacity);
            for (int w = 0; w < count; ++w) {
                MissionWaypoint& wp = plan->waypoints[w];
                if (wp.action >= kActionWaitForEscort && wp.action <= kActionReleaseEscort) {
                    // The group's current partner replaces whatever argument the waypoint had.
                    wp.arg = m_core.groups[g].associatedGroup;
                }
                WorldPoint where;
                // A start waypoint is moved to the base airfield unless bit 0 of the group bits is
                // set. When the world has no position for the field, the stored coordinates stay.
                if (wp.action == kActionStart && !(plan->groupBits & 1) &&
                    WorldAirfieldPosition(plan->baseAirfield, &where)) {
                    // World positions are 16 times finer than waypoint coordinates, so 1600
                    // becomes 100.
                    wp.x = where.x >> 4;
                    wp.y = where.y >> 4;
                    wp.altitude = where.z >> 4;
                }
                if (wp.action == kActionEnd) {
                    // A recovery airfield of 0 means none is set, and the base airfield is used.
                    int32_t field = plan->recoveryAirfield ? plan->recoveryAirfield : plan->baseAirfield;
                    if (WorldAirfieldPosition(field, &where)) {
                        wp.x = where.x >> 4;
                        wp.y = where.y >> 4;
                        wp.altitude = where.z >> 4;
                    }
                }
                int32_t words[8] = {wp.x, wp.y, wp.altitude, wp.speed, wp.action, wp.priority, wp.mode, wp.arg};
                PUT(Join(words, 8) + " " + QuoteText(GetWaypointComment(g, v, w)) + "\n");
            }
        }
    }
    PUT("Done\n\n");

    PUT("GROUPS:\n");
    for (int g = 0; g < m_core.groupCount; ++g) {
        const MissionGroupInfo& info = m_core.groups[g];
        // Seven numbers with the identity last, which is the line the reader expects from version
        // 5 on.
        int32_t words[7] = {info.side, info.nationality, info.interceptPreference, info.associatedGroup,
                            info.playerPlace, info.playerRole, info.identity};
        PUT(Join(words, 7) + " " + QuoteText(GetGroupName(g), true) + " " + QuoteText(GetGroupCode(g), true) + "\n");
        PUT(QuoteText(GetGroupInsignia(g)) + "\n");
        for (int v = 0; v < m_core.variationCount; ++v) {
            const GroupPlan* plan = m_core.Plan(g, v);
            int planes = plan ? std::clamp(plan->planeCount, 0, kMaxGroupPlanes) : 0;
            std::string line;
            for (int p = 0; p < planes; ++p) {
                line += QuoteText(GetCallSign(g, v, p), true) + " ";
            }
            // Written even without planes, since the reader takes one line for each variation.
            PUT(line + "\n");
        }
    }
    PUT("Done\n\n");

    if (m_core.towerWarningCount > 0) {
        PUT("TOWERWARNINGS:\n");
        std::string line;
        int onLine = 0;
        // The count is limited to the size of the array so that the loop cannot run past it.
        int n = std::min(m_core.towerWarningCount, static_cast<int32_t>(m_core.towerWarnings.size()));
        for (int i = 0; i < n; ++i) {
            int32_t value = m_core.towerWarnings[i];
            if (value == 0) continue;
            line += std::to_string(value) + " ";
            // Eight numbers go on a line and zeros are left out. Ten warnings give a line of
            // eight, a line of two and then "Done".
            if (++onLine == 8) {
                PUT(line + "\n");
                line.clear();
                onLine = 0;
            }
        }
        // A partly filled line needs its own line end, or "Done" would be stuck to the last number
        // and not be recognised.
        if (onLine > 0) {
            line += "\n";
        }
        PUT(line + "Done\n\n");
    }

    PUT("AIRFIELDS:\n");
    // Kinds are not table positions; KindIndex turns a kind into the slot of its table. The fixed
    // order gives the same listing on each save.
    for (int kind : kKindOrder) {
        for (const auto& [number, name] : m_facilities[KindIndex(kind)].names) {
            PUT(std::to_string(kind) + " " + std::to_string(number) + " " + QuoteText(name) + "\n");
        }
    }
    PUT("Done\n\n");

    PUT("HOSTSETTINGS:\n");
    for (const RangeTriple& r : m_core.ranges) {
        int32_t words[3] = {r.nominal, r.minimum, r.maximum};
        PUT(Join(words, 3) + "\n");
    }
    {
        // Widened to 32 bits so that Join prints them as numbers. The order is that of the
        // pointers in ReadHostSettingsSection.
        int32_t bytes[9] = {m_core.gunsRange,      m_core.ammoLoad,       m_core.difficulty,
                            m_core.difficulty1,    m_core.difficulty2,    m_core.hostOptions,
                            m_core.enemyToughness, m_core.friendlyToughness, m_core.bomberToughness};
        PUT(Join(bytes, 9) + "\n");
    }
    PUT("Done\n\n");

    PUT("DEFENSES:\n");
    for (int v = 0; v < m_core.variationCount; ++v) {
        for (int kind : kKindOrder) {
            for (int32_t number : m_variationTexts[v].defenses[KindIndex(kind)]) {
                int32_t words[3] = {v, kind, number};
                PUT(Join(words, 3) + "\n");
            }
        }
    }
    PUT("Done\n\n");

    PUT("COUNTRIES:\n");
    for (int kind : kKindOrder) {
        for (const auto& [number, side] : m_facilities[KindIndex(kind)].sides) {
            int32_t words[3] = {kind, number, side};
            PUT(Join(words, 3) + "\n");
        }
    }
    PUT("Done\n\n");

    PUT("SPEECH:\n");
    for (const auto& [key, phrase] : m_speech) {
        // One key holds both numbers of the line, the second as its last decimal digit: key 123 is
        // written as 12 3.
        PUT(std::to_string(key / 10) + " " + std::to_string(key % 10) + " " + QuoteText(phrase) + "\n");
    }
    PUT("Done\n\n");
    // The reader stops here and does not look at anything that follows.
    PUT("END:\n");
#undef PUT
    return kMissionOk;
}
