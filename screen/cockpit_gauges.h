// The cockpit gauges: what each of the dash's gauges shows of the own aircraft, how it
// scales it, and the drawing of needles, multi-hand dials, tapes, frames, lamps and letters
// onto the dash surface (17). Each line drawn keeps the pixels under it and gives them back
// before the next draw, so a gauge costs nothing while its value stands still; the frame
// composer copies the dash to the screen when a gauge drew (g_DashChanged).
#pragma once

#include <cstdint>

struct Aircraft;
struct OverlayVertex;

extern int32_t g_GaugesEnabled;   // a dash is loaded
extern int32_t g_PanelDrawn;      // the dash is on the dash surface; gauges may draw
extern int32_t g_DashChanged;     // a gauge drew since the dash was last copied to the screen
extern int16_t g_SpeedScale, g_ClimbScale;
extern int32_t g_TurnScale;
// The colour codes of the three countries (Countries/AlandColor, BlandColor, ClandColor).
extern int32_t g_CountryColours[3];

// The user's choice of the dash's artificial horizon (Flight/ArtHorz) in place of the stick
// position box; the horizon shows where the dash has one (gauge 21) and its bit is set.
extern int32_t g_ArtHorizonOn;
// The horizon's sky and ground colours (flight palette entries).
inline constexpr uint8_t kHorizonSky = 7 * 16 + 11, kHorizonGround = 2 * 16 + 6;

// ' ' gives 1, '0' 15, 'P' 9; any other character is its own code.
int GaugeKeyCode(int c);

// The value gauge n shows of the aircraft, scaled as the gauge draws it (needle angles in
// tenths of a degree, frame numbers, ...). Gauges without a value give 0.
int32_t GaugeValue(int n, const Aircraft& a);
// The gauge's picture frame for a value of 0..maximum: the maximum shows the last frame.
int32_t GaugeSpriteFrame(int32_t value, int32_t maximum, int32_t frames);
// The warning lamps (gauge 8) for the warning bits (0x8 stall warning, 0x4 engine hot,
// 0x2 engine over-revving, 0x1 stalled): the panel's frame, 1 for 0x8, else 3 for
// 0x4, else 2 for 0x2, else 1 for 0x1, else 0 (all dark).
int32_t WarningLampFrame(int32_t bits);
// On the full-screen dash the lamps sit apart: the gauge whose place lights (8 for 0x8 and
// 0x1, 7 for 0x4, 17 for 0x2; -1 with no bit set). The other two places show dark lamps.
int WarningLampPlace(int32_t bits);
// One step of the vehicle gear lever from (slot, depth) toward (targetSlot, targetDepth).
void StepGearLever(int16_t* slot, int16_t* depth, int16_t targetSlot, int16_t targetDepth);
// The lever's target slot and depth of a gear selector 0..4.
void GearLeverTarget(int selector, int16_t* slot, int16_t* depth);

// The family's scales and the station's mask; every gauge redrawn. The aircraft is the own one.
void SetupCockpitGauges(const Aircraft& a, int station, bool riding);
// Draws gauge n from the own aircraft when it may be drawn now.
void UpdateGauge(int n);
// The film record value of gauge n (fuel and engine in 128ths of full scale, the gear bits
// with bit 0 flipped, the rudder plus 128, ...); the record kind is the gauge's own (the
// throttle's is 6 while boosting). Gauge updates of the own aircraft write it while a film
// is recorded (the flight hooks' FilmState).
int32_t GaugeFilmValue(int n, const Aircraft& a);
// Gauge 6 once a frame: its drums turn on toward their digits (a tape counter eases).
void UpdateGauge6();
// Marks gauge n undrawn and draws it.
void ShowGauge(int n);
// The stick indicator (gauge 12): the cross moves with the stick deflections (-200..200)
// within the gauge's rectangle, 0 at its centre. The frame composer moves it every frame.
void MoveStickIndicator(int16_t dx, int16_t dy);
// Every shown gauge, in the panel's order.
void RedrawAllGauges();
// Forgets the lines the gauges drew (the dash picture under them was painted again).
void ForgetGaugeLines();
// The frame composer's part in layout 1: the dash to the screen page when it was repainted
// or a gauge drew (first frame: the gauges are drawn), and the gear lever's step. False when
// a copy failed.
bool ComposeDash();
// The dash's artificial horizon (gauge 21, a picture whose colour-0 pixels are the window):
// true when it is the instrument shown (the user's choice, the gauge in the mask, loaded).
bool DashHorizonShown();
// The horizon for the aircraft's 2.14 orientation (columns nose, left wing, roof) into its
// window: the ground is a square just below the eye, turned into the aircraft's axes, clipped
// and projected about the window's centre (a right angle across), and filled over the sky
// (BlitDash). Drawn only when the projected polygon changed or the gauge was shown afresh.
void CopyOwnStateToPanel(const int16_t* orient);
// Fills the horizon window with the sky and the polygon first..end-1 (room for the closing
// vertex at end) in the ground colour, and puts the instrument's picture over it.
void BlitDash(OverlayVertex* first, OverlayVertex* end, uint8_t sky, uint8_t ground);
// The gear-lever animation of a ground vehicle: one step a frame until the lever is home.
void DrawIndicatorSprite();
