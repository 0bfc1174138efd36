/*
 * Turns plain campaign text into an enciphered file with a typed header, and turns such a file
 * back into text. Both directions use Shift, forwards to build and backwards to read, and the
 * format word in the header carries the key between them. Line ends are never shifted, so lines
 * can be found without the key.
 */
#include "testsupport/campaign_writer.h"

#include "core/file_keys.h"
#include "missions/line_cipher.h"
#include "testsupport/archive_writer.h"

namespace testsupport {

namespace {

// The line cipher written out again here, on the shared constants, so that tests check
// the game's rotation against it.
constexpr int kLineCipherRange = kLineCipherSize;

// Characters outside the cipher's range pass unchanged. The remainder is taken twice because C++
// gives a negative one for negative sums: offset 2 shifted by -5 lands 3 below the top of the
// range.
char Shift(char c, int by) {
    int code = static_cast<unsigned char>(c);
    if (code < kLineCipherFirst || code >= kLineCipherFirst + kLineCipherRange) return c;
    int offset = ((code - kLineCipherFirst + by) % kLineCipherRange + kLineCipherRange) %
                 kLineCipherRange;
    return static_cast<char>(kLineCipherFirst + offset);
}

uint32_t Word(std::string_view bytes, size_t at) {
    return static_cast<uint32_t>(static_cast<unsigned char>(bytes[at])) |
           static_cast<uint32_t>(static_cast<unsigned char>(bytes[at + 1])) << 8 |
           static_cast<uint32_t>(static_cast<unsigned char>(bytes[at + 2])) << 16 |
           static_cast<uint32_t>(static_cast<unsigned char>(bytes[at + 3])) << 24;
}

}  // namespace

std::string BuildCampaignFile(std::string_view body, const CampaignFileOptions& options) {
    int key = options.enciphered ? options.key : 0;
    std::string disk;
    for (char c : body) {
        if (c == '\n') {
            if (options.crlf) disk.push_back('\r');
            disk.push_back('\n');
        } else {
            disk.push_back(Shift(c, key % kLineCipherRange));
        }
    }
    // Key 7 enciphered gives 0x20070001. Only eight bits are stored, so a key must lie in 0..255
    // to be read back.
    uint32_t format = 1u | ((static_cast<uint32_t>(options.key) & 0xFF) << 16) |
                      (options.enciphered ? 0x20000000u : 0u);
    return TypedFile(disk, options.kindIndex, format, 3, kCampaignFileSeed);
}

uint32_t CampaignFileFormatWord(std::string_view file) {
    return file.size() < 64 ? 0 : Word(file, 28);
}

std::string CampaignFileBody(std::string_view file) {
    if (file.size() < 64) return std::string();
    uint32_t format = Word(file, 28);
    int key = (format & 0x20000000u) ? static_cast<int>((format >> 16) & 0xFF) : 0;
    std::string body;
    for (size_t i = 64; i < file.size(); ++i) {
        char c = file[i];
        // Only a CR directly before LF is dropped; any other is kept.
        if (c == '\r' && i + 1 < file.size() && file[i + 1] == '\n') continue;
        body.push_back(c == '\n' ? c : Shift(c, -(key % kLineCipherRange)));
    }
    return body;
}

}  // namespace testsupport
