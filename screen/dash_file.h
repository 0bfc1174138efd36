// The dash file: per dash family and flight window size a typed data file ("CPDA") whose
// archive stream holds the run-length coded dash picture, the 22 gauge records and the
// gauges' pictures. LoadDash reads the file of the own vehicle's family into the global dash
// state; DrawDashImage paints the picture into the dash surface, where the gauges then draw.
#pragma once

#include <array>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "screen/dash_state.h"

// Bounds of what a dash file may hold: a gauge or dash picture of at most this many bytes,
// horizon records at most this many, gauge rectangles within this size.
constexpr int32_t kMaxDashImageBytes = 1024 * 768 * 2 + 4096;
constexpr int32_t kMaxHorizonRecords = 4096;
constexpr int32_t kMaxGaugeSide = 1024;

// One gauge record. The file's 30 bytes: x, y, width, height (int16), type (int32), two
// parameters (int16) and a type-specific part: for the picture types (2, 4, 5, 9) a picture
// tag in place of words 0 and 1. The words by type:
//   0 needle, 1 multi-hand dial: word 0 base angle, word 1 colour key (1: hub inset)
//   2 tape:  tag, word 2 tape length, word 3 tape divisor, word 4 rows, word 5 image pitch
//   3 characters: word 1 foreground code, word 2 background code
//   4 frames (sprites, lamps): tag, word 2 frames a row (the image is frames a row x width
//     pixels wide and as many gauge heights high as it has rows)
//   5 image strip: tag, word 2 image height
//   6, 7 dial marker: word 0 colour key
//   8 knob needle: word 0 base angle, word 1 needle length, word 2 colour key
//   9 horizon: tag, words 2..4, `extra` the records (replaced when its resource is read)
struct DashGaugeRecord {
    int16_t x = 0, y = 0, width = 0, height = 0;
    int32_t type = -1;
    int16_t param1 = 0, param2 = 0;
    std::array<int16_t, 6> word{};
    int32_t extra = 0;
    uint32_t tag = 0;                 // picture tag (picture types; 0 for the others)
    std::vector<uint8_t> image;       // 8-bit picture (picture types)
    // What the gauge drew last (-1: nothing; the next update draws).
    int32_t state = -1;
    int16_t lastAngle = 0, lastInset = 0;
};

struct HorizonRecord {
    int16_t a = 0, b = 0, c = 0;
    int32_t d = 0, e = 0, f = 0;
};

struct DashState {
    std::array<DashGaugeRecord, kDashGauges> gauges;
    std::vector<uint8_t> picture;     // run-length coded
    bool ready = false;
    int loadedFamily = -1;            // the family of the loaded dash
    int lastFamily = -1, lastWindowSize = -1;  // of the last file read
    std::vector<HorizonRecord> horizonRecords;
    std::vector<uint8_t> horizonPicture;
    std::array<std::vector<uint8_t>, kDashGauges> buffers;  // per-gauge work buffers
    std::array<std::vector<uint8_t>, 4> shared;             // the multi-hand dial's hands
    std::vector<uint8_t> work;        // dash width x dash height
    int reads = 0;                    // files read (a test counter)
};
extern DashState g_Dash;

// The dash file opener: a file of the support directory by name, or null. The default opens
// from g_System's support directory; tests point it at a folder of their own.
using DashFileOpener = std::FILE* (*)(const std::string& name);
void SetDashFileOpener(DashFileOpener opener);
// The dash file of the family for the window size, or the family-0 file (family written
// back as 0); null when neither exists.
std::FILE* OpenDashFile(int* family, int windowSize);
// Reads the dash of the family (messages to the message area on failure).
void ReadDashFile(int family, int windowSize);
// Loads the dash of the vehicle type at the station: the file when family or window size
// changed, else the mask read from the file is restored. Then the type's own restrictions.
// Called with the current vehicle type when an aircraft or station is taken (FinishDashLoad).
int LoadDash(int type, int station, int windowSize);
void FreeDash();
// Decodes the dash picture into the dash surface (17) of the active view; "Dash not ready"
// without one. True when drawn.
bool DrawDashImage();
