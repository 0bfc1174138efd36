// Writer of sprite animation files (".anm"), for tests and for the effect-picture
// generator (tools/effectgen).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace testsupport {

struct AnmFile {
    uint8_t version = 3;
    int16_t atlasWidth = 0, atlasHeight = 0, frameWidth = 0, frameHeight = 0;
    int16_t duration = 0;
    std::vector<uint8_t> palette;  // 3 bytes a colour; its count is written (256 as 0)
    std::vector<uint8_t> atlas;    // atlas height rows of atlas width bytes
    int32_t dataSizeOverride = -1;  // written instead of the atlas's size when >= 0
};

std::string BuildAnm(const AnmFile& file);

}  // namespace testsupport
