/*
 * Turns a support data file into text and takes lines, words and numbers from it. ReadSupportFile
 * fetches the text; a TextCursor keeps a copy and moves one shared position and line count forward
 * through ReadLine, ScanWord and ScanInt, so calls can be mixed. ScanInts and FirstWord hold no
 * state and work on a string such as a piece already read. Both number readers go through ParseInt
 * and so clamp alike.
 */
#include "pilots/driver_text.h"

#include <cctype>
#include <cstdio>
#include <limits>

#include "world/world_files.h"
#include "platform/base/files.h"

namespace driver_text {

namespace {

bool IsBlank(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f'; }

// Parses a number at s (after optional blanks); returns the characters used, 0 for none.
size_t ParseInt(const char* s, int32_t* value) {
    size_t i = 0;
    while (s[i] && IsBlank(s[i])) ++i;
    bool negative = false;
    if (s[i] == '+' || s[i] == '-') {
        negative = s[i] == '-';
        ++i;
    }
    // A sign with no digit after it counts as no number, and *value stays untouched.
    if (!std::isdigit(static_cast<unsigned char>(s[i]))) return 0;
    int64_t v = 0;
    while (std::isdigit(static_cast<unsigned char>(s[i]))) {
        // Growth stops once v reaches 2^40, so a long run of digits cannot overflow 64 bits, yet v
        // is still large enough to be clamped below. The remaining digits are consumed all the
        // same.
        if (v < (int64_t{1} << 40)) v = v * 10 + (s[i] - '0');
        ++i;
    }
    if (negative) v = -v;
    if (v > std::numeric_limits<int32_t>::max()) v = std::numeric_limits<int32_t>::max();
    if (v < std::numeric_limits<int32_t>::min()) v = std::numeric_limits<int32_t>::min();
    *value = static_cast<int32_t>(v);
    return i;
}

ReadResult ReadAll(std::FILE* f, std::string* text) {
    text->clear();
    if (!f) return ReadResult::kMissing;
    char buffer[4096];
    size_t n;
    while ((n = std::fread(buffer, 1, sizeof buffer, f)) > 0) text->append(buffer, n);
    // The error flag must be read before fclose ends the stream's life.
    const bool failed = std::ferror(f) != 0;
    std::fclose(f);
    if (failed) {
        text->clear();
        return ReadResult::kUnreadable;
    }
    return ReadResult::kRead;
}

}  // namespace

TextCursor::TextCursor(std::string text) {
    // Text mode: a CR before a line end is not part of the line.
    text_.reserve(text.size());
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n') continue;
        text_.push_back(text[i]);
    }
}

bool TextCursor::ReadLine(int bufferSize, std::string* piece, int* line) {
    piece->clear();
    if (pos_ >= text_.size() || bufferSize < 2) return false;
    if (line) *line = line_;
    size_t limit = static_cast<size_t>(bufferSize - 1);
    // With bufferSize 4, "abcdef\n" comes as "abc", "def" and "\n", all with the same line number,
    // since only the newline advances line_.
    while (pos_ < text_.size() && piece->size() < limit) {
        char c = text_[pos_++];
        piece->push_back(c);
        if (c == '\n') {
            ++line_;
            break;
        }
    }
    return true;
}

bool TextCursor::ScanWord(std::string* word) {
    word->clear();
    while (pos_ < text_.size() && IsBlank(text_[pos_])) {
        if (text_[pos_] == '\n') ++line_;
        ++pos_;
    }
    while (pos_ < text_.size() && !IsBlank(text_[pos_])) word->push_back(text_[pos_++]);
    return !word->empty();
}

bool TextCursor::ScanInt(int32_t* value) {
    while (pos_ < text_.size() && IsBlank(text_[pos_])) {
        if (text_[pos_] == '\n') ++line_;
        ++pos_;
    }
    // Newlines were counted above, because ParseInt skips blanks without counting lines. On
    // failure the cursor stays at the offending text.
    size_t used = ParseInt(text_.c_str() + pos_, value);
    if (used == 0) return false;
    pos_ += used;
    return true;
}

int ScanInts(const char* s, int max, int32_t* out) {
    int count = 0;
    size_t pos = 0;
    while (count < max) {
        // No blank is needed before a sign: "12-5" gives 12 and -5, while "12x" gives 12 and
        // stops.
        size_t used = ParseInt(s + pos, &out[count]);
        if (used == 0) break;
        pos += used;
        ++count;
    }
    return count;
}

bool FirstWord(const char* s, std::string* word) {
    word->clear();
    size_t i = 0;
    while (s[i] && IsBlank(s[i])) ++i;
    while (s[i] && !IsBlank(s[i])) word->push_back(s[i++]);
    return !word->empty();
}

ReadResult ReadSupportFile(const std::string& name, std::string* text) {
    return ReadAll(OpenWorldDataFile(name, "rb"), text);
}

}  // namespace driver_text
