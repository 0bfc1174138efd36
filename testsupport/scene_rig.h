// A small generated theater for the scene's tests, golden frames, benchmark and the
// renderscene tool: an airfield (runway, hangars, a tower, trees) on a grid of fields with
// hills around it, written as a terrain file and its block shapes; and a rig that loads a
// theater directory into the world, sets a view port on its own 8-bit surface and draws
// frames through RenderOutsideView.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "render/object_draw.h"
#include "render/scene_view.h"
#include "render/camera.h"

namespace testsupport {

// The airfield's centre (world units) and its terrain file name.
constexpr int32_t kAirfieldX = 1572864, kAirfieldY = 1572864;
constexpr const char* kAirfieldTerrain = "airfield.btf";

// Writes "airfield.btf" and its block shapes (files 10001..10009) into dir.
void WriteAirfieldTheater(const std::string& dir);

// The flight palette the scene's colours are chosen for (BuiltInFlightPalette of
// render/flight_palette.h).
std::vector<uint8_t> ScenePaletteRgb();  // 256 x (r, g, b)

// Installs a font file of the flight screen (the program's "cournew0.fnt", say) as the
// renderer's view font, as the flight screen does when it starts (InstallViewFont of
// screen/flight_font.h); false when the file is missing or unreadable.
bool InstallViewFontFile(const std::string& path);
// Uninstalls it.
void UninstallViewFont();

class SceneRig {
public:
    // Loads the theater's terrain file from dir (files missing there are looked up in the
    // fallback folders in turn: the shape set, the effect pictures) and sets a width x
    // height view port. The effect animations are loaded when the folders have them.
    SceneRig(const std::string& dir, const std::string& terrainFile, int32_t width, int32_t height,
             const std::vector<std::string>& fallbackDirs = {});
    ~SceneRig();
    SceneRig(const SceneRig&) = delete;
    SceneRig& operator=(const SceneRig&) = delete;

    bool loaded() const { return loaded_; }
    // Places the eye: position (world units), height, heading and pitch of the view (tenths
    // of a degree), looking from a cockpit.
    void SetEye(int32_t x, int32_t y, int32_t height, int16_t heading, int16_t pitch);
    // Draws one frame with these inputs (view and terrain filled in by the rig).
    void Render(OutsideViewFrame frame);
    // Adds an aircraft drawn as a kind-1 object of the terrain (through the scene's
    // aircraft record hook); returns its index.
    int32_t AddAircraft(const ShapeDrawObject& object);
    ShapeDrawObject& aircraft(int32_t i) { return aircraft_[size_t(i)]; }

    std::vector<uint8_t>& pixels() { return pixels_; }
    int32_t width() const { return width_; }
    int32_t height() const { return height_; }
    // FNV-1a of the pixels.
    uint64_t Digest() const;
    bool WritePng(const std::string& path) const;

private:
    std::vector<uint8_t> pixels_;
    int32_t width_ = 0, height_ = 0;
    bool loaded_ = false;
    CameraAircraft eye_;
    std::vector<ShapeDrawObject> aircraft_;
};

}  // namespace testsupport
