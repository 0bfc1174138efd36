/*
 * Finds the folder that holds the program's art and turns its files into bitmaps and cursors for
 * the window layer. Bitmap and cursor loading both start from the folder search, which is repeated
 * on each call, so nothing is cached here. Pictures are decoded to a device-independent bitmap
 * first and then copied out as plain colour values. A missing folder or file ends in an empty
 * result or a zero count, not an error message.
 */
#include "frontend/assets.h"

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <filesystem>
#include <system_error>

#include "core/data_file.h"
#include "platform/base/files.h"
#include "platform/ui/owner_draw.h"
#include "platform/ui/wnd.h"

namespace {

bool IsDir(const std::string& path) {
    // The overload with an error code makes an unreadable path count as no folder instead of
    // throwing.
    std::error_code ec;
    return !path.empty() && std::filesystem::is_directory(path, ec);
}

}  // namespace

std::string FindAssetsDir() {
    // A variable that does not name an existing folder is passed over and the search goes on.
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

namespace {

std::unique_ptr<CDlgDib> ReadDib(const std::string& path) {
    if (path.empty()) return nullptr;
    CFile file;
    if (!file.Open(path, CFile::modeRead)) return nullptr;
    auto dib = std::make_unique<CDlgDib>();
    if (!dib->ReadFile(&file)) return nullptr;
    return dib;
}

}  // namespace

bool LoadAssetPicture(const std::string& name, CBitmap& out) {
    if (name.empty()) return false;
    std::unique_ptr<CDlgDib> dib;
    if (name[0] == '#') {
        const std::string digits = name.substr(1);
        // Nine digits at most keep the value at or below 999999999, so the conversion cannot
        // overflow or throw.
        if (digits.empty() || digits.size() > 9 ||
            !std::all_of(digits.begin(), digits.end(), [](unsigned char c) { return std::isdigit(c); }))
            return false;
        dib = LoadAssetBitmap(static_cast<unsigned>(std::stoul(digits)));
    } else {
        // A name, never a path.
        if (name.size() > 64 ||
            !std::all_of(name.begin(), name.end(), [](unsigned char c) { return std::isalnum(c) || c == '_'; }))
            return false;
        const std::string dir = FindAssetsDir();
        if (!dir.empty()) dib = ReadDib(dir + "/" + name + ".bmp");
    }
    // The size is checked before it is used to allocate the pixel array.
    if (!dib || dib->GetWidth() <= 0 || dib->GetHeight() <= 0) return false;
    const int32_t w = dib->GetWidth(), h = dib->GetHeight();
    std::vector<uint32_t> pixels(static_cast<size_t>(w) * static_cast<size_t>(h));
    for (int32_t y = 0; y < h; ++y)
        for (int32_t x = 0; x < w; ++x) pixels[static_cast<size_t>(y) * w + x] = dib->GetPixelColour(x, y);
    out.SetPixels(w, h, std::move(pixels));
    return out.IsLoaded();
}

void InstallAssetBitmapLoader() { ui::SetBitmapLoader(LoadAssetPicture); }

int RegisterAssetCursors() {
    const std::string dir = FindAssetsDir();
    if (dir.empty()) return 0;
    int registered = 0;
    std::error_code ec;
    for (const auto& entry : std::filesystem::directory_iterator(dir, ec)) {
        const std::string name = entry.path().filename().string();
        // "cursor" and ".cur" take 10 characters, so lengths 11 to 16 leave one to six for the
        // number: "cursor12.cur" has 12, and the two from position 6 give 12.
        if (name.size() < 11 || name.size() > 16 || name.rfind("cursor", 0) != 0 ||
            name.compare(name.size() - 4, 4, ".cur") != 0)
            continue;
        const std::string digits = name.substr(6, name.size() - 10);
        if (!std::all_of(digits.begin(), digits.end(), [](unsigned char c) { return std::isdigit(c); })) continue;
        // The hot spot is the file's: its first picture's entry in the directory.
        CFile file;
        // Six bytes of file header and the 16 bytes of the first picture's entry.
        uint8_t head[22];
        if (!file.Open(entry.path().string(), CFile::modeRead) || file.Read(head, sizeof head) != sizeof head)
            continue;
        // A cursor file starts with a zero word, then type 2 (an icon has 1), then a picture count
        // that must not be zero.
        if (head[0] != 0 || head[1] != 0 || head[2] != 2 || head[3] != 0 || (head[4] == 0 && head[5] == 0)) continue;
        // Both are little-endian words: bytes 16 and 0 give 16.
        const int hotX = head[10] | head[11] << 8, hotY = head[12] | head[13] << 8;
        if (RegisterCursorResource(static_cast<UINT>(std::stoul(digits)), entry.path().string(), hotX, hotY))
            ++registered;
    }
    return registered;
}
