// Hand-written mission files for tests: ".msn" bodies of every file version, the typed and
// plain variants around a body, the line cipher applied to a body, and a small set of the
// older four-file form.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace testsupport {

// Mission bodies (the text after the header or the flags line), lines ending in "\n".
// Version 5: two groups in two variations, every section. Version 4: GROUPS lines of six
// numbers. Version 3: target lines of seven numbers. Version 2: AIRFIELDS lines without
// the kind, no insignia lines. Version 1: as version 2, with coordinates to re-centre.
extern const char* const kMissionBodyV5;
extern const char* const kMissionBodyV4;
extern const char* const kMissionBodyV3;
extern const char* const kMissionBodyV2;
extern const char* const kMissionBodyV1;

// The flags word of a file: version, line key (bit 29 set when key is not 0 or when
// `enciphered` is given), point of view and the other bits as they are given.
uint32_t MissionFlags(int version, uint32_t key, uint32_t otherBits = 0, bool enciphered = true);

// Every line of a body enciphered with the key (the line ends kept), as the writer does.
std::string EncipherMissionBody(std::string_view body, uint32_t key);
// Line ends turned into CR LF, as on disk.
std::string WithCrLf(std::string_view text);

// The plain variant: the flags word in decimal on the first line, then the body (CR LF).
std::string PlainMissionFile(uint32_t flags, std::string_view body);
// The typed variant: the 64-byte header (kind MISN, flags 3, the flags word as format word)
// and the body (CR LF). kindIndex may be changed to build a file of another kind.
std::string TypedMissionFile(uint32_t flags, std::string_view body, int kindIndex = 6);

// A small set of the older four-file form: two groups, the player's flying fighters of
// the Second World War from an airfield of the Pacific numbering, one variation.
struct OldMissionSet {
    std::string txt, scr, hdr, des;
};
OldMissionSet SmallOldMissionSet();

}  // namespace testsupport
