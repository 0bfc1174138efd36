// The cockpit art archive: per vehicle type and art detail level a typed data file ("CPAR")
// whose archive stream holds one run-length coded art page per view direction (frame, canopy
// and panel painted over the outside view) and the pieces of a few moving instruments.
// ReadCockpitArt loads the archive of the player's vehicle; the frame composer decodes the
// page of the current view.
#pragma once

#include <array>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

constexpr int kArtViewCount = 32;
constexpr int kArtTypeCount = 62;
// Bounds of what an archive may hold: a view has at most this many records, and a coded
// page or element image at most this many bytes (a 1024 x 768 page coded at its worst).
constexpr int32_t kMaxArtRecords = 4096;
constexpr int32_t kMaxArtImageBytes = 1024 * 768 * 2 + 4096;

// One view record (three 16-bit and three 32-bit values; kept, never interpreted).
struct ArtViewRecord {
    int16_t a = 0, b = 0, c = 0;
    int32_t d = 0, e = 0, f = 0;
};

struct ArtView {
    std::vector<ArtViewRecord> records;
    std::vector<uint8_t> page;  // run-length coded
    uint32_t lastUse = 0;
};

struct CockpitArtState {
    int type = -1;            // the type whose art is loaded (-1 none)
    int level = -1;           // the level of the last load
    uint32_t viewMask = 0;    // the Views setting at load
    std::array<ArtView, kArtViewCount> views;
    std::array<uint8_t, 48> ppal{};
    bool hasPpal = false;
    std::vector<uint8_t> digits, knob, arrow;
    std::vector<ArtViewRecord> gshtRecords;
    std::vector<uint8_t> gsht;
    int32_t digX = 0, digY = 0, digW = 0, digH = 0, digS = 0, knobX = 0, knobY = 0, knobW = 0, knobH = 0;
    int32_t fullDashOffsetX = 0, fullDashOffsetY = 0;
    int status = 0;  // 0 loaded or no art, 1 bad entry count, 2 bad file header, 3 wrong kind or version
    int loads = 0;   // files read (a test counter)
    int lastError = 0;  // the archive code that stopped reading (0 none)
};
extern CockpitArtState g_CockpitArt;

// The current art level 0..4 and art page size.
extern int32_t g_ArtLevel;
extern int32_t g_ArtPageWidth, g_ArtPageHeight;
// The user's preferred level ("ArtDetail") and enabled views ("Views").
extern int32_t g_PreferredArtLevel;
// The art level the check before a flight settled on (g_ArtDetailInUse, 0..4) when it is not
// the preferred one (g_ArtDetailOverride set); the flight's cockpit starts its search there.
extern int32_t g_ArtDetailOverride;
extern int32_t g_ArtDetailInUse;
extern uint32_t g_ArtViewsSetting;
// Flight window size index 0..2 (640, 800, 1024).
extern int32_t g_FlightWindowSize;
// The crew station the player sits at (0 the pilot) and whether that station shows the
// pilot's cockpit (its flag bit 0x2).
extern int32_t g_PlayerStation;
extern int32_t g_StationUsesPilotArt;
// The vehicle type ReadCockpitArt was last asked for (-1 none); the full-screen dash is that
// type's.
extern int32_t g_CockpitArtRequested;

// The view tags and the art file name of a type ("p51d___x.art"; "null0" for type 0).
const char* ArtViewTag(int view);
std::string ArtFileName(int type, int level);
// The archive key of a type's art file.
uint32_t CockpitArtKey(int type);

void SetArtDetailSize(int level);
int CockpitArtExists(int type, int level);
// Opens the art of *type (or of its fallback, written back) at the first level found.
std::FILE* OpenCockpitArt(int* type, int useCurrentLevel);
void ReadCockpitArt(int type, int useCurrentLevel);
void FreeCockpitArt();

// The art file opener: a file of the art directory by name, or null. The default opens from
// g_System's art directory; tests point it at a folder of their own.
using ArtFileOpener = std::FILE* (*)(const std::string& name);
void SetArtFileOpener(ArtFileOpener opener);
std::FILE* OpenArtDirFile(const std::string& name);
