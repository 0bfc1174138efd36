// The flight screen's layout: the layout record of 65 words set from a template per screen
// resolution, the three window layouts (small, medium, full screen) switched by F5, F6 and
// F7, the set-up of a resolution (template, work buffers, fonts) and the per-flight reset.
#pragma once

#include <array>
#include <cstdint>
#include <vector>

// Words of g_ScreenLayout.
enum LayoutWord : int {
    kLayScreenHeight = 0, kLayScreenWidth = 1, kLayScreenPixels = 2,
    kLayWindowHeight = 3, kLayWindowWidth = 4, kLayWindowPixels = 5,
    kLayCentreX = 8, kLayCentreY = 9, kLayWindowRight = 12, kLayWindowBottom = 13,
    kLaySightX = 14, kLaySightY = 15, kLayWindowLeft = 16, kLayWindowTop = 17,
    kLayLabelHeight = 19, kLayLabelWidth = 20, kLayLabelKeep = 21, kLayLabelBandLeft = 22,
    kLayDropArmX = 24, kLayDropArmY = 25, kLayMessageX = 26, kLayMessageTop = 27,
    kLayMessageRight = 28, kLayMessageBottom = 29, kLayCellWidth = 30, kLayCellHeight = 31,
    kLayMessageLines = 32, kLayInputLeft = 33, kLayInputTop = 34, kLayInputRight = 35,
    kLayInputBottom = 36, kLayTagLeftX = 37, kLayTagRightX = 38, kLayTagTop = 39,
    kLayTagsPerColumn = 40, kLayTagWidth = 41, kLayTagHeight = 42, kLayDashWidth = 43,
    kLayDashHeight = 44, kLayDashLeft = 45, kLayDashTop = 46, kLayPitch3D = 58,
    kLayGauge6Offset = 56, kLayRollStep = 57, kLayFullDashWidth = 61, kLayFullDashHeight = 62,
    kLayoutWords = 65,
};

extern std::array<int32_t, kLayoutWords> g_ScreenLayout;
// 1 small window, 2 medium window, 3 full screen.
extern int32_t g_ViewWindowLayout;
// Flight-screen flags.
extern int32_t g_TextForced;       // text drawn in the full-screen layout too (F12)
// The user's FullText setting: the full-screen layout starts with its message lines and typed
// line shown (g_TextForced 1) when set; F12 switches them.
extern int32_t g_FullTextSetting;
extern int32_t g_HelpImageShown;
extern int32_t g_FullRedraw;       // the next frame redraws everything
extern int32_t g_RedrawMessageLines;
extern int32_t g_FullBufTextDirty;
extern int32_t g_DashDirty;
extern int32_t g_MediumAllowed;    // from ScreenModes/LevelSettings: 2 or 3 allow the medium window
extern int32_t g_FullAllowed;      // 3 allows the full-screen layout

// Columns of one row of the layout table (row = (layout - 1) x 3 + resolution index).
struct ViewLayoutRow {
    int32_t height, width, pixels, centreX, centreY, right, bottom, sightX, sightY, left, armX, armY, tagRightX,
        tagWidth;
};
const ViewLayoutRow& ViewLayoutTableRow(int layout, int resolutionIndex);

// Copies the template of resolution n (1..3) into g_ScreenLayout; false for another n.
bool ApplyLayoutTemplate(int n);
// The largest layout the preferences allow (3, 2 or 1) and the flags above from the
// LevelSettings value.
void SetLayoutPermissions(int32_t levelSettings);

// Layout switches; each takes the resolution index of the active view (0 without one).
void SetViewWindowSmall();
void SetViewWindowMedium();
void SetViewWindowFull();
// Switches to layout 1..3.
void SetViewWindowLayout(int layout);

// Template, work buffers and fonts for resolution n (1..3). 1 on success; on failure the
// global error state says why (5392 template, 5393 buffers, 5395 fonts) and 0 is returned.
int SetFlightScreenResolution(int n);
// Frees the buffers and fonts and forgets the loaded resolution.
void FreeFlightScreenResources();

// The per-flight reset of the flight screen. The work buffer is allocated when missing;
// its failure does not stop the reset. The map's object list is rebuilt from the loaded
// world's airfields.
void BeginFlightScreen();
// The 16200-byte screen work buffer (empty until BeginFlightScreen could allocate it).
std::vector<uint8_t>& ScreenWorkBuffer();
// Test seam: the next work-buffer allocation fails.
void FailNextWorkBufferAllocation();
// Counters of the per-flight reset, read by tests and the frame composer.
extern int32_t g_LookingAway;
extern int32_t g_PanelCounters[2];
extern int32_t g_DrawnPitch;
