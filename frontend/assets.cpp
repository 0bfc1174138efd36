#include "frontend/assets.h"

#include <cstdlib>
#include <filesystem>
#include <system_error>

#include "core/data_file.h"
#include "platform/base/files.h"

namespace {

bool IsDir(const std::string& path) {
    std::error_code ec;
    return !path.empty() && std::filesystem::is_directory(path, ec);
}

}  // namespace

std::string FindAssetsDir() {
    if (const char* env = std::getenv("SKYREN_ASSETS_DIR"); env && IsDir(env)) return env;
    const std::string programDir = platform::GetProgramDirectory();
    if (!programDir.empty()) {
        const std::string beside = platform::ToHostPath(programDir) + "/assets";
        if (IsDir(beside)) return beside;
    }
#ifdef SKYREN_ASSETS_SOURCE_DIR
    if (IsDir(SKYREN_ASSETS_SOURCE_DIR)) return SKYREN_ASSETS_SOURCE_DIR;
#endif
    return {};
}

std::string AssetBitmapPath(unsigned id) {
    const std::string dir = FindAssetsDir();
    return dir.empty() ? std::string() : dir + "/bitmap" + std::to_string(id) + ".bmp";
}

std::unique_ptr<CDlgDib> LoadAssetBitmap(unsigned id) {
    const std::string path = AssetBitmapPath(id);
    if (path.empty()) return nullptr;
    CFile file;
    if (!file.Open(path, CFile::modeRead)) return nullptr;
    auto dib = std::make_unique<CDlgDib>();
    if (!dib->ReadFile(&file)) return nullptr;
    return dib;
}
