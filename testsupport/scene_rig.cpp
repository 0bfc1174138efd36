/*
 * Writes a small generated theater to disk and runs the renderer on a theater directory without
 * the rest of the game. SceneRig's constructor sets up the global world, caches, hooks and view
 * port; SetEye fills the global camera state, Render draws into the rig's 8-bit buffer, and
 * WritePng saves that buffer. The destructor takes the global state down again. As that state is
 * shared by the whole process, only one rig should be alive at a time.
 */
#include "testsupport/scene_rig.h"

#include <cstdio>
#include <cstring>
#include <filesystem>

#include "core/matrix.h"
#include "platform/gfx/art/png_file.h"
#include "platform/gfx/palette.h"
#include "render/block_cache.h"
#include "render/debris.h"
#include "render/flight_palette.h"
#include "render/object_shapes.h"
#include "render/pipeline.h"
#include "render/shape_textures.h"
#include "render/terrain_engine.h"
#include "render/view_setup.h"
#include "screen/flight_font.h"
#include "render/visual_effects.h"
#include "render/smoke_emitters.h"
#include "render/sprite_animations.h"
#include "core/error_state.h"
#include "core/game_random.h"
#include "testsupport/bsf_writer.h"
#include "testsupport/world_writers.h"
#include "world/terrain.h"
#include "world/theater.h"
#include "world/world_files.h"

namespace testsupport {

// Reads the whole file in pieces of up to 4096 bytes and installs the font only once it has
// parsed, so a failure leaves the current view font in place.
bool InstallViewFontFile(const std::string& path) {
    std::FILE* f = std::fopen(path.c_str(), "rb");
    if (!f) return false;
    std::vector<uint8_t> bytes;
    uint8_t buffer[4096];
    for (size_t n; (n = std::fread(buffer, 1, sizeof buffer, f)) > 0;) bytes.insert(bytes.end(), buffer, buffer + n);
    std::fclose(f);
    BitmapFont font;
    if (!ParseFontFile(bytes, &font)) return false;
    InstallViewFont(font);
    return true;
}

void UninstallViewFont() { InstallViewFont(BitmapFont{}); }

namespace {

// Creates the directory first, as fopen does not. A file that cannot be opened is skipped and the
// caller is not told.
void SceneRigWrite(const std::string& dir, const std::string& name, const std::string& bytes) {
    std::filesystem::create_directories(dir);
    std::FILE* f = std::fopen((dir + "/" + name).c_str(), "wb");
    if (!f) return;
    std::fwrite(bytes.data(), 1, bytes.size(), f);
    std::fclose(f);
}

// Normals are given at a length of 1024. The shapes below list each face's points anticlockwise as
// seen from outside, which agrees with the normal; keep both in step when adding a face.
BsfFace SceneRigFace(std::vector<int16_t> idx, uint8_t colour, int32_t nx, int32_t ny, int32_t nz) {
    BsfFace f;
    f.indices = std::move(idx);
    f.colour = colour;
    f.normal[0] = nx, f.normal[1] = ny, f.normal[2] = nz;
    return f;
}

// A flat quad of half sizes hx, hy at height z, one colour, seen from above.
BsfShape SceneRigFlat(int32_t hx, int32_t hy, int32_t z, uint8_t colour, int32_t distance) {
    BsfShape s;
    s.distances = {distance};
    BsfPart p;
    p.points = {{-hx, -hy, z}, {hx, -hy, z}, {hx, hy, z}, {-hx, hy, z}};
    p.faces.push_back(SceneRigFace({0, 1, 2, 3}, colour, 0, 0, 1024));
    s.parts.push_back(p);
    return s;
}

// A box of half sizes hx, hy and height h; roof and walls in their colours.
BsfShape SceneRigBox(int32_t hx, int32_t hy, int32_t h, uint8_t wall, uint8_t side, uint8_t roof, int32_t distance) {
    BsfShape s;
    s.distances = {distance};
    BsfPart p;
    // The bits of i choose the corner: bit 0 the x side, bit 1 the y side, bit 2 the top. Corner 5
    // (binary 101) is (hx, -hy, h), and corners 4 to 7 form the roof. The box has no floor face.
    for (int i = 0; i < 8; ++i) p.points.push_back({i & 1 ? hx : -hx, i & 2 ? hy : -hy, i & 4 ? h : 0});
    p.faces.push_back(SceneRigFace({0, 4, 6, 2}, side, -1024, 0, 0));
    p.faces.push_back(SceneRigFace({1, 3, 7, 5}, side, 1024, 0, 0));
    p.faces.push_back(SceneRigFace({0, 1, 5, 4}, wall, 0, -1024, 0));
    p.faces.push_back(SceneRigFace({2, 6, 7, 3}, wall, 0, 1024, 0));
    p.faces.push_back(SceneRigFace({4, 5, 7, 6}, roof, 0, 0, 1024));
    s.parts.push_back(p);
    return s;
}

// A four-sided pyramid (trees, hills): base half size b, height h.
BsfShape SceneRigPyramid(int32_t b, int32_t h, uint8_t lit, uint8_t dark, int32_t distance) {
    BsfShape s;
    s.distances = {distance};
    BsfPart p;
    p.points = {{-b, -b, 0}, {b, -b, 0}, {b, b, 0}, {-b, b, 0}, {0, 0, h}};
    // The normals lean at 45 degrees whatever b and h are, so they are exact only when h equals b.
    const int32_t n = 724;  // about 1024 / sqrt 2
    p.faces.push_back(SceneRigFace({0, 1, 4}, dark, 0, -n, n));
    p.faces.push_back(SceneRigFace({1, 2, 4}, lit, n, 0, n));
    p.faces.push_back(SceneRigFace({2, 3, 4}, lit, 0, n, n));
    p.faces.push_back(SceneRigFace({3, 0, 4}, dark, -n, 0, n));
    s.parts.push_back(p);
    return s;
}

// data is the address AddAircraft stored in the terrain object. The record is copied out at each
// call, so changes made through aircraft() are picked up without adding the aircraft again.
bool SceneRigAircraftRecord(void* data, ShapeDrawObject* out) {
    *out = *static_cast<const ShapeDrawObject*>(data);
    return true;
}

}  // namespace

void WriteAirfieldTheater(const std::string& dir) {
    // 26 world units to the metre. Ramps: 4 lime, 5 green, 11 brown, 12 olive, 0 grey,
    // 13 sand, 14 slate.
    const int32_t far = 700000, near = 120000;
    SceneRigWrite(dir, "10001.bsf", BsfFile(SceneRigFlat(8000, 8000, 0, 0x58, far), 10001));   // field
    SceneRigWrite(dir, "10002.bsf", BsfFile(SceneRigFlat(8000, 8000, 0, 0xC9, far), 10002));   // olive field
    SceneRigWrite(dir, "10003.bsf", BsfFile(SceneRigFlat(8000, 8000, 0, 0x49, far), 10003));   // lime field
    SceneRigWrite(dir, "10004.bsf", BsfFile(SceneRigFlat(600, 13000, 2, 0x08, far), 10004));   // runway
    SceneRigWrite(dir, "10005.bsf", BsfFile(SceneRigBox(780, 520, 240, 0xD8, 0xD5, 0x08, near), 10005));  // hangar
    SceneRigWrite(dir, "10006.bsf", BsfFile(SceneRigBox(130, 130, 420, 0xD9, 0xD7, 0x05, near), 10006));  // tower
    SceneRigWrite(dir, "10007.bsf", BsfFile(SceneRigPyramid(120, 360, 0x55, 0x53, near), 10007));        // tree
    SceneRigWrite(dir, "10008.bsf", BsfFile(SceneRigPyramid(9000, 4200, 0xC8, 0xC5, far * 2), 10008));   // hill
    SceneRigWrite(dir, "10009.bsf", BsfFile(SceneRigFlat(300, 300, 1, 0xB4, near), 10009));   // crater
    BtfFile f;
    f.worldExp = 20;
    f.tileExp = 14;
    // Placements name a block by its index in this list, not by its number: index 3 is block 4,
    // the runway written above as 10004.bsf. Keep the order in step with the place calls below.
    f.blocks = {1, 2, 3, 4, 5, 6, 7, 8, 9};
    int32_t id = 0;
    // Offsets are from the airfield's centre, and ids follow the order of the calls. The radius
    // has to suit the shape: a field of half size 8000 gets 11314, its half diagonal.
    auto place = [&](int32_t block, int32_t x, int32_t y, int32_t z, int32_t radius, int32_t heading, int32_t level) {
        BtfPlacement p;
        p.id = id++;
        p.blockIndex = block;
        p.x = kAirfieldX + x, p.y = kAirfieldY + y, p.z = z;
        p.radius = radius;
        p.radiusSquared = float(radius) * float(radius);
        // Whole degrees go in the upper 16 bits after a quarter turn is added, so heading 0 is
        // stored as 90 << 16 = 5898240.
        p.heading = (heading + 90) << 16;
        p.level = level;
        f.placements.push_back(p);
    };
    // Fields: 15 x 15 tiles of 16000 units in three crops.
    for (int32_t j = -7; j <= 7; ++j)
        for (int32_t i = -7; i <= 7; ++i) place(((i * 2 + j * j + i * j) % 3 + 3) % 3, i * 16000, j * 16000, 0, 11314, 0, 0);
    place(3, 0, 0, 1, 13014, 0, 0);  // the runway, raised one unit so it sorts after the field under it
    for (int32_t k = 0; k < 3; ++k) place(4, 3400, -4000 + k * 2200, 0, 940, 90, 0);
    place(5, 2600, 3000, 0, 460, 0, 0);
    for (int32_t k = 0; k < 24; ++k) {  // two rows of trees along the field edges
        const int32_t row = k % 2 ? -2600 : 5200;
        // The remainder shifts each tree by less than 400 units so the rows look uneven yet are
        // the same on every run: k = 11 gives x = -2600 + 7 and y = -1000.
        place(6, row + (k * 37) % 400, -12000 + k * 1000, 0, 380, 0, 0);
    }
    place(8, -1800, 8000, 0, 430, 0, 0);  // a crater beside the runway
    // Hills around the fields.
    for (int32_t k = 0; k < 10; ++k) {
        // The first five hills stand on the positive y side and the other five on the negative.
        // The remainder breaks up the 40000 spacing: k = 2 gives x = 0 + 1000.
        const int32_t x = (k % 5 - 2) * 40000 + (k * 9000) % 17000, y = k < 5 ? 100000 : -100000;
        place(7, x, y, 0, 12800, 0, 0);
    }
    SceneRigWrite(dir, kAirfieldTerrain, BuildBtf(f));
}

std::vector<uint8_t> ScenePaletteRgb() {
    const PaletteBuffer& p = BuiltInFlightPalette();
    return std::vector<uint8_t>(&p.rgb[0][0], &p.rgb[0][0] + 768);
}

SceneRig::SceneRig(const std::string& dir, const std::string& terrainFile, int32_t width, int32_t height,
                   const std::vector<std::string>& fallbackDirs)
    : pixels_(size_t(width) * size_t(height), 0), width_(width), height_(height) {
    // AddAircraft stores addresses of elements in terrain objects, so this vector must never
    // reallocate; the capacity reserved here is also the limit it checks.
    aircraft_.reserve(256);
    // Installed before anything is loaded, since the loaders find their files through it. The
    // folder names are captured by value because the opener outlives the constructor's arguments.
    SetWorldFileOpener([dir, fallbackDirs](const std::string& name, const char* mode) {
        std::FILE* f = std::fopen((dir + "/" + name).c_str(), mode);
        for (size_t i = 0; !f && i < fallbackDirs.size(); ++i) f = std::fopen((fallbackDirs[i] + "/" + name).c_str(), mode);
        return f;
    });
    TRNL_SetEngine(GetShapeTerrainEngine());
    InitWorldDatabase();
    ResetWorldState();
    InitBlockShapeCache();
    InitTextureCache();
    SetViewDistances(0);
    // A failed load does not stop the set-up; callers have to check loaded() themselves.
    loaded_ = LoadTerrainFile(terrainFile) != 0;
    ClearTerrainState();
    ResetEffectEntries();
    ClearSmokeEmitters();
    ClearGroundSmoke();
    ResetDebris();
    SetWorldServices(GetSceneWorldServices());
    LoadEffectAnimations();
    ClearErrorState();
    // The view port is given the address of pixels_ and Render passes no buffer, so the vector
    // must not be resized through pixels().
    SetRenderViewport(0, 0, width, height, width, height, pixels_.data(), 1);
    g_ObjectDraw = DefaultObjectDrawSettings();
    SceneHooks hooks;
    hooks.aircraftRecord = SceneRigAircraftRecord;
    SetSceneHooks(hooks);
    SetLightAngles(135, 30);
    // The effects draw from the game's generator: the same frames whatever ran before.
    SetRandomSeed(1);
}

// Hooks and services go first, then the view before the terrain it belongs to, then the shared
// caches. The file opener and the engine are dropped only after the steps that close and free what
// was loaded.
SceneRig::~SceneRig() {
    SetSceneHooks({});
    SetWorldServices(nullptr);
    ResetDebris();
    ResetEffectEntries();
    ClearAnimations();
    if (g_World) {
        TRNL_DestroyView(&g_World->view);
        TRNL_CloseTerrain(&g_World->terrain);
    }
    TRNL_Shutdown();
    TRNL_FreeZones();
    TRNL_FreeZoneCache();
    FreeAllShapes();
    FreeAllTextures();
    FreeBlockShapeCache();
    TRNL_SetEngine(nullptr);
    SetWorldFileOpener({});
    // The camera sources may still point at eye_, which dies with the rig.
    g_CameraSources = CameraSources{};
}

void SceneRig::SetEye(int32_t x, int32_t y, int32_t height, int16_t heading, int16_t pitch) {
    eye_ = CameraAircraft{};
    eye_.x = x;
    eye_.y = y;
    // Scales by 312/64 in 64 bits, as the product would overflow 32 bits above about 6.8 million.
    // The added 1 makes up for the truncation: 100 becomes 488, and 488 * 64 / 312 gives 100
    // again, where 487 would give 99.
    eye_.altitude = int32_t(int64_t(height) * 312 / 64) + 1;
    eye_.heading = heading;
    g_ViewState = ViewState{};
    g_ViewState.cockpitView = 1;
    // Level flight looking along the heading (compass: 0 north, clockwise), pitched.
    BuildRotationFromAngles(int16_t(900 - heading), 0, eye_.cockpitAttitude);
    BuildRotationFromAngles(int16_t(900 - heading), 0, eye_.orientation);
    // Pitch goes to the view alone; both matrices are built without it, so the aircraft stays
    // level.
    g_ViewState.viewPitch = pitch;
    g_CameraSources = CameraSources{};
    g_CameraSources.current = &eye_;
    g_CameraSources.viewCentreX = width_ / 2;
    // Comes last because it takes no arguments and works from the globals set above.
    SetupViewCamera();
}

// The frame is taken by value, so filling it in leaves the caller's copy alone. Without a world
// the terrain fields stay as passed.
void SceneRig::Render(OutsideViewFrame frame) {
    frame.view = &g_ViewContext;
    if (g_World) {
        frame.terrainView = g_World->view;
        frame.terrain = g_World->terrain;
    }
    RenderOutsideView(frame);
}

int32_t SceneRig::AddAircraft(const ShapeDrawObject& object) {
    if (aircraft_.size() >= aircraft_.capacity() || !g_World) return -1;
    // Stored before the terrain object is allocated, because that object needs the element's final
    // address; on failure it is removed again so that indices stay unbroken.
    aircraft_.push_back(object);
    DynamicObject* d = nullptr;
    int32_t index = -1;
    if (TRNL_AllocObject(g_World->terrain, &index, &d) != TRNL_OK || !d) {
        aircraft_.pop_back();
        return -1;
    }
    d->appID = DYN_FOLLOWER;
    d->data = &aircraft_.back();
    // The placement is a copy made once. Moving the aircraft later through aircraft() changes the
    // drawn record but not this position.
    d->placement->x = object.x;
    d->placement->y = object.y;
    d->placement->z = object.z;
    d->placement->radius = 400;
    d->placement->radiusSquared = 160000.0f;
    // This is the index for aircraft(), not the terrain's own object index.
    return int32_t(aircraft_.size()) - 1;
}

uint64_t SceneRig::Digest() const {
    uint64_t h = 1469598103934665603ull;
    for (uint8_t b : pixels_) h = (h ^ b) * 1099511628211ull;
    return h;
}

bool SceneRig::WritePng(const std::string& path) const {
    // Colours come from the built-in flight palette, whatever palette a test may have set
    // elsewhere.
    const std::vector<uint8_t> rgb = ScenePaletteRgb();
    std::vector<gfx::PaletteEntry> e(256);
    for (size_t i = 0; i < 256; ++i) e[i] = {rgb[i * 3], rgb[i * 3 + 1], rgb[i * 3 + 2], 0};
    gfx::Palette p;
    p.SetEntries(0, 256, e.data());
    return gfx::WriteIndexedPng(path, pixels_.data(), width_, height_, width_, p);
}

}  // namespace testsupport
