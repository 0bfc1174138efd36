// Texts as the host writes them, for tests of the host message and in-flight line readers.
#pragma once

#include <string>
#include <string_view>

namespace testsupport {

// A message body as the host writes it: the class character carries class + 38 (+ 33),
// then the kind + 33, then the fields as given.
std::string HostBody(int cls, int kind, std::string_view fields = {});

// A framed host text: ESC, sequence character, body, 3-digit checksum, ESC.
std::string FrameHostText(std::string_view body, int sequence);

// The body of a framed text (without ESCs, sequence character and checksum); empty when
// the text is not framed.
std::string UnframeHostText(std::string_view framed);

// An in-flight line as the host sends it, without its ESCs: the content followed by its
// checksum with the incoming seed (what PktVerifyLine takes).
std::string HostLine(std::string_view content);

}  // namespace testsupport
