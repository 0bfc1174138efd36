#include "render/flight_palette.h"

namespace {

PaletteBuffer MakeBuiltInFlightPalette() {
    // The hue of each ramp at its brightest step (the cockpit's, haze and sky ramps are set
    // apart below).
    static const uint8_t kHues[16][3] = {
        {255, 255, 255}, {0, 0, 0},       {255, 160, 64}, {255, 240, 80}, {140, 230, 60},
        {60, 200, 90},   {255, 64, 64},   {100, 160, 255}, {70, 90, 240}, {160, 90, 240},
        {0, 0, 0},       {0, 0, 0},       {120, 150, 90}, {200, 200, 170}, {90, 120, 150},
        {230, 200, 150}};
    // A plain cockpit's colours (an interior green fighter cockpit): black, white, five
    // steps of the interior paint, two of the panel, two bezel greys, instrument glass, red,
    // amber, green, wood and leather, in the order every cockpit art archive gives them.
    static const uint8_t kCockpit[16][3] = {
        {8, 8, 8},       {236, 232, 214}, {49, 50, 29},   {70, 72, 42},  {92, 94, 54},   {113, 116, 67},
        {146, 149, 86},  {24, 24, 24},    {34, 34, 34},   {84, 80, 72},  {168, 162, 146}, {96, 132, 168},
        {176, 34, 24},   {240, 168, 48},  {64, 150, 64},  {112, 72, 36}};
    PaletteBuffer p;
    p.count = 256;
    auto set = [&p](int i, int r, int g, int b) {
        p.rgb[i][0] = static_cast<uint8_t>(r);
        p.rgb[i][1] = static_cast<uint8_t>(g);
        p.rgb[i][2] = static_cast<uint8_t>(b);
    };
    for (int r = 0; r < 16; ++r)
        for (int i = 0; i < 16; ++i)
            set(r * 16 + i, kHues[r][0] * (i + 1) / 16, kHues[r][1] * (i + 1) / 16, kHues[r][2] * (i + 1) / 16);
    for (int i = 0; i < 16; ++i) set(kCockpitPaletteFirst + i, kCockpit[i][0], kCockpit[i][1], kCockpit[i][2]);
    for (int i = 0; i < 16; ++i) set(kRampHaze * 16 + i, 186 - i * 6, 200 - i * 5, 214 - i * 9);
    for (int i = 0; i < 16; ++i) set(kRampSky * 16 + i, 70 + i * 8, 110 + i * 6, 190 + i * 3);
    set(0, 0, 0, 0);
    set(254, 80, 118, 194);
    set(7, 255, 250, 200);
    set(11, 60, 80, 60);
    return p;
}

}  // namespace

const PaletteBuffer& BuiltInFlightPalette() {
    static const PaletteBuffer palette = MakeBuiltInFlightPalette();
    return palette;
}
