// The software sights drawn into the 3D window before the cockpit art goes over it: the
// lead sight's four arrowheads and centre dot, and the gunner's bracket crosshair. Points
// outside the sight's clip box (the window centre +- the sight half-sizes less one) are
// skipped.
#pragma once

#include <cstdint>

struct Aircraft;

// Sight colours (palette entries): the cockpit art's lit reticle.
extern int32_t g_SightColour, g_SightDotColour, g_CrosshairColour;
// Sight flags: bit 0 ring sight on, bit 1 centre dot, bit 2 the ring fixed at the centre.
extern int32_t g_SightFlags;

// Writes one point in the clip box of the window (centre cx, cy; half-sizes hx, hy).
void PlotSightPoint(uint8_t* bits, int32_t pitch, int32_t x, int32_t y, int32_t cx, int32_t cy, int32_t hx,
                    int32_t hy, uint8_t colour);
// The bomb's ground distance ahead (world units / 16) of a release now: from the altitude, the
// climb-rate word and the speed word, all integer arithmetic truncated toward zero.
int32_t BombGroundDistance(int32_t altitude, int16_t climb, int16_t speed);
// The drop marker's X at a projected point: two diagonals of 2u + 1 points (arms u, o from
// the layout), cut at the clip box.
void DrawDropCross(uint8_t* bits, int32_t pitch, int32_t sx, int32_t sy, int32_t cx, int32_t cy, int32_t hx, int32_t hy,
                   uint8_t colour);
// The sights of the viewed aircraft into the window (width x height from bits, pitch a row).
void DrawSoftwareSights(const Aircraft& a, uint8_t* bits, int32_t pitch, int32_t width, int32_t height);
