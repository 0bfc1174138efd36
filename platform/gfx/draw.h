// The drawing layer of the front end: text with fonts, text metrics, lines, fills,
// rectangles and drag frames, drawn into a 32-bit canvas that a window paints (tooltips,
// labels, popups) or into an 8-bit surface in one palette index (room pictures, grids).
//
// Fonts are named as the texts were laid out for them (Arial, Times New Roman, Courier
// New, MS Sans Serif) and drawn with the metric-compatible Liberation faces, so that a
// text measures what it measured there. Text is Windows-1252 on our side.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "platform/base/text.h"
#include "platform/gfx/surface.h"

typedef struct _cairo_surface cairo_surface_t;
typedef struct _cairo cairo_t;

namespace gfx {

struct Font {
    std::string face = "Arial";
    int32_t pixelHeight = 12;  // the em height in pixels
    bool bold = false;
    // A font of that many points on the 96-dpi screen the front end was laid out for.
    static Font Points(const std::string& face, int points, bool bold = false);
};

// The face that draws a Windows face name.
std::string MapFontFace(const std::string& windowsFace);

struct TextMetrics {
    int32_t height = 0;       // ascent + descent
    int32_t ascent = 0;
    int32_t descent = 0;
    int32_t aveCharWidth = 0;  // width of "x"-height text as the average character width
};
TextMetrics GetTextMetrics(const Font& font);

struct TextSize {
    int32_t width = 0;
    int32_t height = 0;
};

// Text layout flags.
constexpr unsigned kTextLeft = 0x0, kTextCentre = 0x1, kTextRight = 0x2, kTextVCentre = 0x4,
                   kTextWordBreak = 0x10, kTextSingleLine = 0x20;

// The size of the text as drawn: lines split at "\n" and, with kTextWordBreak, at blanks
// to fit wrapWidth (a word longer than that stays whole on its line).
TextSize MeasureText(const Font& font, const std::string& text, unsigned flags = 0, int32_t wrapWidth = 0);

// 0x00RRGGBB.
using Rgb = uint32_t;

// A 32-bit canvas.
class Canvas32 {
public:
    Canvas32(int32_t width, int32_t height);
    ~Canvas32();
    Canvas32(const Canvas32&) = delete;
    Canvas32& operator=(const Canvas32&) = delete;

    int32_t Width() const { return width_; }
    int32_t Height() const { return height_; }
    const uint32_t* Pixels() const;
    int32_t Stride() const;
    uint32_t Pixel(int32_t x, int32_t y) const;
    cairo_surface_t* CairoSurface() const { return surface_; }

    void Fill(const Rect& r, Rgb colour);
    // An outline of the given width inside the rectangle.
    void Frame(const Rect& r, Rgb colour, int32_t width = 1);
    void Line(int32_t x1, int32_t y1, int32_t x2, int32_t y2, Rgb colour, int32_t width = 1);
    // Text laid out in r by the flags; returns the height drawn.
    int32_t Text(const Font& font, const std::string& text, const Rect& r, Rgb colour, unsigned flags);

private:
    cairo_surface_t* surface_ = nullptr;
    cairo_t* cr_ = nullptr;
    int32_t width_, height_;
};

// The same shapes in one palette index of an 8-bit surface (text without smoothing).
int32_t DrawText8(Surface8& surface, const Font& font, const std::string& text, const Rect& r, uint8_t colour,
                  unsigned flags);
void FrameRect8(Surface8& surface, const Rect& r, uint8_t colour, int32_t width = 1);
void Line8(Surface8& surface, int32_t x1, int32_t y1, int32_t x2, int32_t y2, uint8_t colour);

using platform::Cp1252ToUtf8;

}  // namespace gfx
