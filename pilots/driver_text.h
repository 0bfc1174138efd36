// Reading the driver data files as the loaders do: a line at a time into a buffer of fixed
// size (a longer line comes as several pieces), decimal numbers read as "%d" reads them, and
// words read across line ends as "%s" does. Line ends CR LF and LF are both accepted.
#pragma once

#include <cstdint>
#include <string>

namespace driver_text {

class TextCursor {
public:
    explicit TextCursor(std::string text);

    // The next piece of at most bufferSize - 1 characters, ending after the first line end
    // within it. False at the end of the text. *line receives the piece's line number.
    bool ReadLine(int bufferSize, std::string* piece, int* line = nullptr);
    // Skips blanks and line ends, then reads a run of other characters; false at the end.
    bool ScanWord(std::string* word);
    // Skips blanks and line ends, then reads a decimal number; false when none is there.
    bool ScanInt(int32_t* value);
    // The line number of the next character (1 for the first line).
    int Line() const { return line_; }

private:
    std::string text_;
    size_t pos_ = 0;
    int line_ = 1;
};

// Reads up to `max` numbers separated by blanks from the start of `s`, stopping at the first
// text that is not a number; returns how many were read. Values beyond 32 bits are clamped.
int ScanInts(const char* s, int max, int32_t* out);
// Reads the first blank-delimited word of `s`; false when there is none.
bool FirstWord(const char* s, std::string* word);

// Whole-file helper: ReadSupportFile opens a name in the support data directory. A file that
// opens but cannot be read to its end (a folder of that name, a read error) is kUnreadable,
// never an empty text.
enum class ReadResult { kRead, kMissing, kUnreadable };
ReadResult ReadSupportFile(const std::string& name, std::string* text);

}  // namespace driver_text
