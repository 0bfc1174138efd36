// The hardware renderer's screen tint (blackout, redout and flashes drawn as one translucent
// full-screen quad) and its lens flare's billboard placements.
#pragma once

#include <array>
#include <cstdint>

#include "render/view_context.h"

// Set by the palette effects: a flash colour (black is a colour like any other: a fade to
// black tints black), or none; the tint percentage 0..100. The eased grey level and the
// full-grey flag belong to the tint.
struct HwTintState {
    bool flash = false;
    uint32_t flashColour = 0;  // 0x00RRGGBB, used while flash is set
    int32_t percentage = 0;
    bool exploded = false;  // the own aircraft has exploded
    float greyLevel = 0;
    bool fullGrey = false;
};
extern HwTintState g_HwTint;

// The tint's colour for this frame (and the grey easing it advances).
uint32_t ScreenTintColourHW(HwTintState& tint);
// In the cockpit view, the quad over the view port in that colour (flags 0x11). False when
// nothing was drawn.
bool DrawScreenTintHW(const ViewContext& ctx, bool cockpitView);

// One billboard of the lens flare: at C + t (S - C) for the view centre C and the sun S.
struct FlareElement {
    float t;
    int32_t frame, halfSize;
    uint32_t colour;
};
extern const std::array<FlareElement, 8> kFlareElements;
// The screen point of element i; false when the flare is not drawn (flare bit off, the
// cockpit view, or the sun not on screen: a coordinate at or below 0).
bool FlarePointHW(int i, float centreX, float centreY, float sunX, float sunY, bool flareOn, bool cockpitView,
                  float* x, float* y);
