// The ".cmp" campaign file: the 64-byte typed header (kind "CMPN") and a body of keyword
// sections in text lines, each line enciphered on its own with the line cipher.
//
// Campaign files are passed between players, so the reader trusts nothing in them: every
// number is parsed strictly and range-checked, every section ends at "Done" or at a code,
// and the file is read into the campaign only when the whole of it was good.
//
// Saving writes a temporary file beside the target and renames it over the target once
// every byte was written, so a failed save leaves the previous file as it was.
#include <cstdio>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "core/file_keys.h"
#include "core/typed_file_header.h"
#include "missions/campaign.h"
#include "missions/line_cipher.h"
#include "platform/base/files.h"
#include "platform/base/string_table.h"

namespace {

// Used by Load when its path names no file; as long as it is empty, such a call returns
// kCancelled.
CampaignOpenDialog g_openDialog;

// Result codes of the file operations.
constexpr int kOk = 0;
constexpr int kCancelled = 1;
constexpr int kNotCampaign = 2;
// Also returned for an empty save path, a directory that cannot be entered and a failed final
// rename.
constexpr int kCannotOpen = 5;
constexpr int kHeaderWrite = 7;
constexpr int kEmptyTitle = 9;
constexpr int kBadBranch = 10;
constexpr int kBadState = 11;
constexpr int kLineWrite = 16;
constexpr int kEmptyDescription = 17;
constexpr int kBadName = 18;
constexpr int kBadAviator = 19;
// An aviator block names a state whose id is out of range or which has not been read before it.
constexpr int kNoSuchState = -1;

constexpr uint32_t kCampaignFormatVersion = 1;
// The format word holds this flag, the key in bits 16 to 23 and the version in the low bits, so
// key 5 gives 0x20050001.
constexpr uint32_t kFormatEnciphered = 0x20000000;

// The order must match enum Keyword, because MatchSectionKeyword turns the index into the enum
// value. The line end is part of the comparison, so a keyword with anything after it on its line
// does not match.
constexpr const char* kKeywords[] = {"TITLE:\n", "CAMPBRANCH:\n", "CAMPSTATE:\n", "END:\n",
                                     "DESCRIPTION:\n", "AVIATORNAMES:\n", "AVIATORDATA:\n"};
// Counting starts at 1 because 0 is the answer for a line that is no keyword.
enum Keyword { kTitle = 1, kBranch, kState, kEnd, kDescription, kNames, kAviators };

// Removes one line end at most; the last line of a file may have none.
std::string WithoutLineEnd(const std::string& line) {
    if (!line.empty() && line.back() == '\n') return line.substr(0, line.size() - 1);
    return line;
}

bool IsDone(const std::string& line) { return WithoutLineEnd(line) == "Done"; }

// A decimal number as the writer writes it: an optional '-' and digits, within 32 bits.
bool ParseNumber(const std::string& token, int32_t* value) {
    size_t i = 0;
    bool negative = false;
    if (i < token.size() && token[i] == '-') {
        negative = true;
        ++i;
    }
    // Empty text and a lone '-' have no digits and are refused here.
    if (i == token.size()) return false;
    int64_t v = 0;
    for (; i < token.size(); ++i) {
        char c = token[i];
        if (c < '0' || c > '9') return false;
        v = v * 10 + (c - '0');
        // Leaving inside the loop keeps v from overflowing on long digit strings. The bound is one
        // above INT32_MAX so that the digits of -2147483648 get through; the range check after the
        // sign then refuses the same digits without a '-'.
        if (v > static_cast<int64_t>(INT32_MAX) + 1) return false;
    }
    if (negative) v = -v;
    if (v < INT32_MIN || v > INT32_MAX) return false;
    *value = static_cast<int32_t>(v);
    return true;
}

// The numbers of a text split at spaces. False when any part is not a number.
bool ParseNumbers(const std::string& text, std::vector<int32_t>* numbers) {
    // Callers reuse one vector from line to line. Empty text gives an empty list and true, so the
    // caller must check the count before indexing.
    numbers->clear();
    size_t pos = 0;
    while (pos < text.size()) {
        // Runs of spaces and spaces at the ends are skipped, so "12 0 -5 " gives 12, 0 and -5; the
        // space the writer leaves after a line's last number does no harm.
        if (text[pos] == ' ') {
            ++pos;
            continue;
        }
        size_t end = text.find(' ', pos);
        if (end == std::string::npos) end = text.size();
        int32_t value;
        if (!ParseNumber(text.substr(pos, end - pos), &value)) return false;
        numbers->push_back(value);
        pos = end;
    }
    return true;
}

// Must hold before a number is narrowed to uint16_t, or 65537 would turn into branch 1. 0 passes
// as well, since it stands for no branch in links and parents.
bool IsBranchId(int32_t v) { return v >= 0 && v <= 0xFFFF; }

// A text as it can stand between double quotes on one line: a double quote inside would
// end it early and a line break would split the line, so they become ' and a space.
std::string Quotable(const std::string& text) {
    // Each character is replaced by exactly one other, so the length stays the same. The change is
    // not undone on reading: a title saved with double quotes comes back with apostrophes.
    std::string out = text;
    for (char& c : out) {
        if (c == '"') c = '\'';
        if (c == '\r' || c == '\n') c = ' ';
    }
    return out;
}

std::string Quoted(const std::string& text) { return "\"" + Quotable(text) + "\""; }

// Drops the extension because ReadBranchSection appends ".msn" to each name that is not empty:
// "raid.MSN" is written as "raid" and read back as "raid.msn". An empty name stays empty and reads
// back as a branch without a mission.
std::string MissionFileForWriting(const std::string& file) {
    size_t n = file.size();
    if (n >= 4) {
        std::string tail = file.substr(n - 4);
        if (tail == ".msn" || tail == ".MSN") return file.substr(0, n - 4);
    }
    return file;
}

}  // namespace

void SetCampaignOpenDialog(CampaignOpenDialog dialog) { g_openDialog = std::move(dialog); }

void CCampaign::SetCipherKey(bool on) {
    // Concerns writing only; reading takes its key from the file's header. WriteCmpFile uses this
    // value both for the lines and for the header, so it must not change during a save.
    writeKey_ = on ? static_cast<int>(NewLineCipherKey()) : 0;
}

// Texts are counted from 1. The n-th one begins after quote number 2n-1: in 4 0 1 "raid" "North",
// n = 2 passes three quotes and returns North. A missing text and an empty one both give an empty
// string, so callers cannot tell them apart.
std::string CCampaign::ReadQuotedString(const std::string& line, int n) {
    if (n < 1) return std::string();
    std::string text = WithoutLineEnd(line);
    size_t pos = 0;
    for (int quote = 1; quote <= 2 * n - 1; ++quote) {
        size_t q = text.find('"', pos);
        if (q == std::string::npos) return std::string();
        pos = q + 1;
    }
    // A text without a closing quote runs to the end of the line.
    size_t end = text.find('"', pos);
    return text.substr(pos, end == std::string::npos ? std::string::npos : end - pos);
}

// Gives the campaign's path without its extension, so "camp/east.cmp" has its missions in
// "camp/east".
std::string CampaignMissionDir(const std::string& campaignPath) {
    const size_t slash = campaignPath.find_last_of("\\/:");
    const size_t dot = campaignPath.rfind('.');
    // A dot before the last separator belongs to a directory name: "v1.2/east" has no extension
    // and is returned whole.
    if (dot == std::string::npos || (slash != std::string::npos && dot < slash)) return campaignPath;
    return campaignPath.substr(0, dot);
}

int CCampaign::MatchSectionKeyword(const std::string& line) {
    // The bound is the number of entries in kKeywords and must grow with it.
    for (int i = 0; i < 7; ++i) {
        if (line == kKeywords[i]) return i + 1;
    }
    return 0;
}

int CCampaign::Load(const std::string& path, bool branchesOnly) {
    std::string file = path;
    // A dot in fourth place from the end marks a file name; any other path is taken as the
    // directory in which the dialog opens. An empty path leaves the current directory alone.
    if (!(path.size() >= 4 && path[path.size() - 4] == '.')) {
        if (!path.empty() && !SetCurrentDirectory(path)) return kCannotOpen;
        RegisterCampaignStrings();
        std::string filter = LoadString(IDS_CAMPAIGN_FILE_FILTER) + " | " +
                             LoadString(IDS_ALL_FILES_FILTER) + " ||";
        if (!g_openDialog || !g_openDialog(filter, &file)) return kCancelled;
        // The chosen name needs a three-character extension too; with this, at least four
        // characters are certain when the extension is cut off below.
        if (file.size() < 4 || file[file.size() - 4] != '.') return kNotCampaign;
    }
    std::string extension = file.substr(file.size() - 3);
    if (extension != "cmp" && extension != "CMP") return kNotCampaign;
    return ReadCmpFile(file, branchesOnly);
}

int CCampaign::Save(const std::string& path) { return WriteCmpFile(path); }

// Writes to the stored path, which ReadCmpFile sets; an empty one gives kCannotOpen.
int CCampaign::SaveAs() { return WriteCmpFile(contents_.filePath); }

int CCampaign::ReadCmpFile(const std::string& path, bool branchesOnly) {
    std::FILE* file = std::fopen(platform::ToHostPath(path).c_str(), "rb");
    if (!file) return kCannotOpen;
    TypedFileHeader header;
    int kind = ReadFileHeader(file, &header, FH_NO_CHECKSUM | FH_NO_LENGTH | FH_RETURN_KIND);
    // The body starts at a fixed offset, so the position is set outright and does not depend on
    // where reading the header left it.
    if (kind != FILE_KIND_CAMPAIGN || std::fseek(file, kTypedFileHeaderSize, SEEK_SET) != 0) {
        std::fclose(file);
        return kind != FILE_KIND_CAMPAIGN ? kNotCampaign : kCannotOpen;
    }
    // The body is read into the campaign itself; a failure puts the campaign back as it was.
    CampaignContents backup = contents_;
    // The path, the key and the deleted branches all change after the backup was taken, so a
    // failed read restores them together with the sections.
    contents_.filePath = path;
    // The key must be known before the first ReadLine, which deciphers with it. A format word of
    // 0x20050001 gives key 5; without the flag, bits 16 to 23 are ignored and the key is 0.
    contents_.readKey = (header.formatWord & kFormatEnciphered)
                            ? static_cast<int>((header.formatWord >> 16) & 0xFF)
                            : 0;
    DeleteBranch(1);
    DeleteBranch(2);
    DeleteBranch(3);
    // Set only while the body is read; once it is null again, ReadLine returns an empty line and
    // never touches the closed file.
    in_ = file;
    int result = ReadBody(branchesOnly);
    in_ = nullptr;
    std::fclose(file);
    if (result != kOk) contents_ = std::move(backup);
    return result;
}

// ---- Lines ----

std::string CCampaign::ReadLine() {
    // A line is as long as the writer made it; the file's own size is the only bound.
    std::string line;
    // An empty result means no file or the end of it. A blank line in the file comes back as "\n",
    // so callers can test for the end with empty().
    if (!in_) return line;
    int c;
    while ((c = std::getc(in_)) != EOF) {
        if (c == '\n') {
            // Lines ending in CR LF and in LF alone look the same to the callers; a CR elsewhere
            // in the line is kept.
            if (!line.empty() && line.back() == '\r') line.pop_back();
            line.push_back('\n');
            break;
        }
        line.push_back(static_cast<char>(c));
    }
    return DecipherLine(line, static_cast<uint32_t>(contents_.readKey));
}

int CCampaign::WriteLine(const std::string& text) {
    // After one failed write the later calls write nothing, which lets WriteCmpFile ignore the
    // single results and test writeFailed_ once at the end.
    if (!out_ || writeFailed_) return kLineWrite;
    std::string line = EncipherLine(text, static_cast<uint32_t>(writeKey_));
    // Lines end with CR LF on disk.
    std::string disk;
    disk.reserve(line.size() + 8);
    for (char c : line) {
        // The file is open in binary mode, so the library adds no CR of its own. It is inserted
        // after enciphering, just as ReadLine takes it off before deciphering.
        if (c == '\n') disk.push_back('\r');
        disk.push_back(c);
    }
    if (!disk.empty() && std::fwrite(disk.data(), 1, disk.size(), out_) != disk.size()) {
        writeFailed_ = true;
        return kLineWrite;
    }
    return kOk;
}

// Reads the line after the keyword. No value means that the file ended or the line does not start
// with a quote; a line of just "" is a valid empty text.
std::optional<std::string> CCampaign::ReadTextBlock() {
    std::string line = ReadLine();
    if (line.empty() || line[0] != '"') return std::nullopt;
    return ReadQuotedString(line, 1);
}

int CCampaign::SkipSection() {
    for (;;) {
        std::string line = ReadLine();
        // The end of the file ends a skipped section without an error, whereas the section readers
        // report it as a missing "Done".
        if (line.empty() || IsDone(line)) return kOk;
    }
}

// ---- Sections ----

int CCampaign::ReadBranchSection() {
    // Each branch takes two lines: id, variation, parent and the two quoted texts, then replay
    // branch, flags, replay limit and the links. The vector serves both, so the values of the
    // first line are copied out before the second is parsed.
    std::vector<int32_t> numbers;
    for (;;) {
        std::string line1 = ReadLine();
        if (line1.empty()) return kBadBranch;
        if (IsDone(line1)) return kOk;
        std::string head = WithoutLineEnd(line1);
        size_t quote = head.find('"');
        // Without a quote, find gives npos and the whole line is parsed as numbers.
        if (!ParseNumbers(head.substr(0, quote), &numbers) || numbers.size() < 3) {
            return kBadBranch;
        }
        int32_t id = numbers[0], variation = numbers[1], parent = numbers[2];
        // The id may not be 0, which means no branch; the parent may, for a branch that has none.
        if (id <= 0 || id > 0xFFFF || !IsBranchId(parent) || variation < 0) return kBadBranch;
        CampaignBranch branch(static_cast<uint16_t>(parent));
        branch.variation = variation;
        std::string mission = ReadQuotedString(line1, 1);
        if (!mission.empty()) {
            branch.missionFile = mission + ".msn";
            branch.missionTitle = GetMissionTitle(branch.missionFile);
        }
        branch.name = ReadQuotedString(line1, 2);

        std::string line2 = ReadLine();
        if (line2.empty()) return kBadBranch;
        if (!ParseNumbers(WithoutLineEnd(line2), &numbers) || numbers.size() < 3) {
            return kBadBranch;
        }
        if (!IsBranchId(numbers[0])) return kBadBranch;
        branch.replayBranch = static_cast<uint16_t>(numbers[0]);
        branch.flags = numbers[1];
        branch.replayLimit = numbers[2];
        for (CampaignLink& link : branch.links) link.next = 0;
        // Links follow in threes: "7 0 2 12 1 0 0" is replay branch 7, flags 0, limit 2, a link to
        // branch 12 with outcome 1 and value 0, and the closing 0, which merely sets the next
        // slot's target to 0 again. Numbers beyond the last slot are ignored.
        for (size_t i = 3, slot = 0; i < numbers.size() && slot < kCampaignLinkSlots;
             i += 3, ++slot) {
            if (!IsBranchId(numbers[i])) return kBadBranch;
            branch.links[slot].next = static_cast<uint16_t>(numbers[i]);
            if (i + 1 < numbers.size()) branch.links[slot].outcome = numbers[i + 1];
            if (i + 2 < numbers.size()) branch.links[slot].value = numbers[i + 2];
        }
        // Stored only after both lines proved good; a repeated id replaces the earlier branch.
        contents_.branches[static_cast<uint16_t>(id)] = std::move(branch);
    }
}

int CCampaign::ReadStateSection() {
    std::vector<int32_t> numbers;
    // Numbers the states whose line carries no id of its own, in the order in which they appear.
    int counter = 1;
    for (;;) {
        std::string line1 = ReadLine();
        if (line1.empty()) return kBadState;
        if (IsDone(line1)) return kOk;
        CampaignState state;
        state.name = ReadQuotedString(line1, 1);
        std::string line2 = ReadLine();
        if (line2.empty() || !ParseNumbers(WithoutLineEnd(line2), &numbers)) return kBadState;
        int32_t id;
        // Seven numbers begin with the state's id and end with tally3. With six, the first number
        // is not used, the id comes from the counter and tally3 keeps its initial value; the
        // fields between have the same positions in both forms.
        if (numbers.size() == 7) {
            id = numbers[0];
            state.tally3 = numbers[6];
        } else if (numbers.size() == 6) {
            id = counter++;
        } else {
            return kBadState;
        }
        if (id < 1 || id > kMaxSavedStateId || !IsBranchId(numbers[1])) return kBadState;
        state.currentBranch = static_cast<uint16_t>(numbers[1]);
        state.replayCount = numbers[2];
        state.totalScore = numbers[3];
        state.tally1 = numbers[4];
        state.tally2 = numbers[5];
        // A repeated id replaces the whole earlier state, including aviators already read into it.
        contents_.savedStates[static_cast<uint16_t>(id)] = std::move(state);
    }
}

int CCampaign::ReadAviatorNames() {
    std::vector<int32_t> numbers;
    for (;;) {
        std::string line = ReadLine();
        if (line.empty()) return kBadName;
        if (IsDone(line)) return kOk;
        std::string head = WithoutLineEnd(line);
        size_t quote = head.find('"');
        // Exactly one number may stand before the quote: 12 "Smith" stores Smith under index 12.
        if (!ParseNumbers(head.substr(0, quote), &numbers) || numbers.size() != 1 ||
            numbers[0] < 0) {
            return kBadName;
        }
        contents_.aviatorNames[numbers[0]] = ReadQuotedString(line, 1);
    }
}

int CCampaign::ReadAviatorData() {
    std::vector<int32_t> numbers;
    std::string first = ReadLine();
    if (first.empty()) return kBadAviator;
    // A block that is closed at once names no state and counts as good.
    if (IsDone(first)) return kOk;
    if (!ParseNumbers(WithoutLineEnd(first), &numbers) || numbers.size() != 1) {
        return kBadAviator;
    }
    // Checked before the cast to 16 bits, so that a larger number cannot wrap round to the id of
    // another state.
    if (numbers[0] < 1 || numbers[0] > kMaxSavedStateId) return kNoSuchState;
    // The state must have been read already, so CAMPSTATE has to come before the blocks that refer
    // to it. The iterator stays valid in the loop, which adds aviators to this state but no states
    // to the map.
    auto state = contents_.savedStates.find(static_cast<uint16_t>(numbers[0]));
    if (state == contents_.savedStates.end()) return kNoSuchState;
    for (;;) {
        std::string line = ReadLine();
        if (line.empty()) return kBadAviator;
        if (IsDone(line)) return kOk;
        // Only the aviator's id and his name index must not be negative. The other seven may be,
        // as a negative group, plane or station means that he has no post.
        if (!ParseNumbers(WithoutLineEnd(line), &numbers) || numbers.size() != 9 ||
            numbers[0] < 0 || numbers[1] < 0) {
            return kBadAviator;
        }
        Aviator aviator(numbers[1]);
        aviator.group = numbers[2];
        aviator.plane = numbers[3];
        aviator.station = numbers[4];
        aviator.missions = numbers[5];
        aviator.strikes = numbers[6];
        aviator.status = numbers[7];
        aviator.victories = numbers[8];
        state->second.aviators[numbers[0]] = std::move(aviator);
    }
}

int CCampaign::ReadBody(bool branchesOnly) {
    for (;;) {
        std::string line = ReadLine();
        // Reaching the end of the file between sections is as good as reading END.
        if (line.empty()) return kOk;
        int result = kOk;
        switch (MatchSectionKeyword(line)) {
            case kTitle: {
                std::optional<std::string> title = ReadTextBlock();
                if (!title) return kEmptyTitle;
                contents_.title = *title;
                break;
            }
            case kDescription: {
                std::optional<std::string> text = ReadTextBlock();
                if (!text) return kEmptyDescription;
                contents_.description = *text;
                break;
            }
            case kBranch: result = ReadBranchSection(); break;
            case kState: result = ReadStateSection(); break;
            // With branchesOnly the aviator sections are passed over without parsing, so their
            // contents cannot make the load fail; branches and states are still read.
            case kNames: result = branchesOnly ? SkipSection() : ReadAviatorNames(); break;
            case kAviators: result = branchesOnly ? SkipSection() : ReadAviatorData(); break;
            case kEnd: return kOk;
            // Blank lines between sections and unknown lines are passed over.
            default: break;
        }
        if (result != kOk) return result;
    }
}

int CCampaign::WriteCmpFile(const std::string& path) {
    if (path.empty()) return kCannotOpen;
    const std::string target = platform::ToHostPath(path);
    const std::string temp = target + ".tmp";
    std::FILE* file = std::fopen(temp.c_str(), "w+b");
    if (!file) return kCannotOpen;
    // Shared exit for errors while the file is open: it is closed before it is removed, and out_
    // is cleared so that nothing can write to it afterwards.
    auto fail = [&](int code) {
        out_ = nullptr;
        std::fclose(file);
        std::remove(temp.c_str());
        return code;
    };
    // This header goes out ahead of the body; the one with the format word and key follows only
    // when the body was written without an error.
    if (WriteFileHeader(file, 0, FILE_KIND_CAMPAIGN, 0, FH_BLANK) != FH_OK) {
        return fail(kHeaderWrite);
    }

    out_ = file;
    writeFailed_ = false;
    // The longest use is nine numbers of at most 11 characters, each with one separator: 108
    // characters and the terminator fit.
    char numbers[160];
    WriteLine("\nTITLE:\n");
    WriteLine(Quoted(contents_.title) + "\n\n");
    WriteLine("DESCRIPTION:\n");
    WriteLine(Quoted(contents_.description) + "\n\n");

    WriteLine("CAMPBRANCH:\n");
    for (const auto& [id, branch] : contents_.branches) {
        std::snprintf(numbers, sizeof numbers, "%u %d %u ", static_cast<unsigned>(id),
                      branch.variation, static_cast<unsigned>(branch.parent));
        WriteLine(numbers + Quoted(MissionFileForWriting(branch.missionFile)) + " " +
                      Quoted(branch.name) + "\n");
        std::string line2;
        std::snprintf(numbers, sizeof numbers, "%u %d %d ",
                      static_cast<unsigned>(branch.replayBranch), branch.flags,
                      branch.replayLimit);
        line2 = numbers;
        // Every link in use is written, in slot order: a slot freed in the middle does not
        // hide the links behind it.
        for (const CampaignLink& link : branch.links) {
            if (link.next == 0) continue;
            std::snprintf(numbers, sizeof numbers, "%u %d %d ", static_cast<unsigned>(link.next),
                          link.outcome, link.value);
            line2 += numbers;
        }
        // The 0 ends the list of links; the reader takes it as a link target of 0, which means no
        // link.
        WriteLine(line2 + "0\n");
    }
    WriteLine("Done\n\n");

    WriteLine("CAMPSTATE:\n");
    for (const auto& [id, state] : contents_.savedStates) {
        WriteLine(Quoted(state.name) + "\n");
        std::snprintf(numbers, sizeof numbers, "%u %u %d %d %d %d %d\n",
                      static_cast<unsigned>(id), static_cast<unsigned>(state.currentBranch),
                      state.replayCount, state.totalScore, state.tally1, state.tally2,
                      state.tally3);
        WriteLine(numbers);
    }
    WriteLine("Done\n\n");

    WriteLine("AVIATORNAMES:\n");
    for (const auto& [index, name] : contents_.aviatorNames) {
        // Unnamed indices are left out and do not exist after the file is read back.
        if (name.empty()) continue;
        std::snprintf(numbers, sizeof numbers, "%d ", index);
        WriteLine(numbers + Quoted(name) + "\n");
    }
    WriteLine("Done\n\n");

    // One block for each state, written after CAMPSTATE because the reader looks each id up among
    // the states it has already read.
    for (const auto& [id, state] : contents_.savedStates) {
        WriteLine("AVIATORDATA:\n");
        std::snprintf(numbers, sizeof numbers, "%u\n", static_cast<unsigned>(id));
        WriteLine(numbers);
        for (const auto& [aviatorId, a] : state.aviators) {
            std::snprintf(numbers, sizeof numbers, "%d %d %d %d %d %d %d %d %d\n", aviatorId,
                          a.nameIndex, a.group, a.plane, a.station, a.missions, a.strikes,
                          a.status, a.victories);
            WriteLine(numbers);
        }
        WriteLine("Done\n\n");
    }
    WriteLine("END:\n");
    if (writeFailed_) return fail(kLineWrite);

    // The key is the one the lines were enciphered with. The flag is set even for key 0, which the
    // reader then takes from the word as 0.
    uint32_t format = kFormatEnciphered | kCampaignFormatVersion |
                      ((static_cast<uint32_t>(writeKey_) & 0xFF) << 16);
    if (WriteFileHeader(file, kCampaignFileSeed, FILE_KIND_CAMPAIGN, format,
                        FH_NO_CHECKSUM | FH_NO_LENGTH) != FH_OK) {
        return fail(kHeaderWrite);
    }
    out_ = nullptr;
    bool flushed = std::fflush(file) == 0 && !std::ferror(file);
    // Buffered data may fail to reach the disk only at the flush or the close, so both results
    // count. fclose stands first in the condition so that the file is closed even when the flush
    // failed.
    if (std::fclose(file) != 0 || !flushed) {
        std::remove(temp.c_str());
        return kLineWrite;
    }
    // The target is touched only here, with the file complete and closed; if the rename fails, the
    // temporary file goes and the caller learns of it.
    if (std::rename(temp.c_str(), target.c_str()) != 0) {
        std::remove(temp.c_str());
        return kCannotOpen;
    }
    return kOk;
}
