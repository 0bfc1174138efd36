// Builds campaign (".cmp") files for tests from plain body text, and takes written files
// apart again, without the game's own reader or writer: the typed header (kind "CMPN"),
// each body line enciphered with the line cipher on its own, CR LF line ends.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace testsupport {

struct CampaignFileOptions {
    int key = 0;              // line cipher key stored in bits 16..23 of the format word
    bool enciphered = true;   // bit 29: the body is enciphered with the key
    bool crlf = true;         // CR LF line ends (else LF alone)
    int kindIndex = 5;        // typed header kind
};

// Header + body. `body` is the deciphered text, lines ending in "\n".
std::string BuildCampaignFile(std::string_view body, const CampaignFileOptions& options = {});

// The deciphered body of a campaign file (lines end in "\n"), using the key the header
// gives; empty when the file is shorter than a header.
std::string CampaignFileBody(std::string_view file);
// The format word of a campaign file's header (0 when too short).
uint32_t CampaignFileFormatWord(std::string_view file);

}  // namespace testsupport
