/*
 * Builds and takes apart host texts for tests, using the codec's own checksum with the outgoing
 * seed for framed texts and the incoming one for lines.
 */
#include "testsupport/host_text.h"

#include "net/host_codec.h"

namespace testsupport {

std::string HostBody(int cls, int kind, std::string_view fields) {
    std::string body;
    // With a code base of 33, class 2 becomes 73, 'I'.
    body += static_cast<char>(cls + 38 + kHostCodeBase);
    body += static_cast<char>(kind + kHostCodeBase);
    body += fields;
    return body;
}

std::string FrameHostText(std::string_view body, int sequence) {
    std::string text;
    text += kHostEscape;
    text += static_cast<char>(sequence + kHostCodeBase);
    text += body;
    char digits[3];
    // The checksum covers the sequence character and the body, but not the leading ESC.
    HostEncodeNumber(digits, 2, HostChecksum(kHostOutgoingSeed, text.data() + 1, text.size() - 1));
    text.append(digits, 3);
    text += kHostEscape;
    return text;
}

std::string UnframeHostText(std::string_view framed) {
    // Six characters are a frame with an empty body.
    if (framed.size() < 6 || framed.front() != kHostEscape || framed.back() != kHostEscape) return {};
    return std::string(framed.substr(2, framed.size() - 6));
}

std::string HostLine(std::string_view content) {
    std::string line(content);
    char digits[3];
    HostEncodeNumber(digits, 2, HostChecksum(kHostIncomingSeed, line.data(), line.size()));
    line.append(digits, 3);
    return line;
}

}  // namespace testsupport
