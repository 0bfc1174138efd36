/*
 * Draws text, lines and rectangles with cairo into a 32-bit canvas, or in one palette index into
 * an 8-bit surface. Measuring and drawing share the same steps: SetFont chooses face and size,
 * then Layout breaks the text into lines, so a measured text breaks where the drawn one does at
 * equal flags and width. The font has to be set before Layout, which measures words with it.
 * Layout also converts Windows-1252 to UTF-8, so the code after it handles UTF-8 only.
 */
#include "platform/gfx/draw.h"

#include <cairo.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdlib>
#include <vector>

namespace gfx {

namespace {

// Cairo's font size is the em height, so pixelHeight goes in unchanged; zero or less falls back to
// 12.
void SetFont(cairo_t* cr, const Font& font) {
    const std::string face = MapFontFace(font.face);
    cairo_select_font_face(cr, face.c_str(), CAIRO_FONT_SLANT_NORMAL,
                           font.bold ? CAIRO_FONT_WEIGHT_BOLD : CAIRO_FONT_WEIGHT_NORMAL);
    cairo_set_font_size(cr, font.pixelHeight > 0 ? font.pixelHeight : 12);
}

// A scratch context for measuring.
struct Scratch {
    Scratch() : s(cairo_image_surface_create(CAIRO_FORMAT_A8, 1, 1)), cr(cairo_create(s)) {}
    ~Scratch() {
        cairo_destroy(cr);
        cairo_surface_destroy(s);
    }
    // Declared before cr because members are initialised in this order and cr is created from s.
    cairo_surface_t* s;
    cairo_t* cr;
};

// The advance, not the inked width, so blanks at the end of a line count as well.
double Advance(cairo_t* cr, const std::string& utf8) {
    cairo_text_extents_t e;
    cairo_text_extents(cr, utf8.c_str(), &e);
    return e.x_advance;
}

// The lines of the text as laid out (UTF-8).
std::vector<std::string> Layout(cairo_t* cr, const std::string& text, unsigned flags, int32_t wrapWidth) {
    std::vector<std::string> lines;
    std::vector<std::string> paragraphs;
    std::string cur;
    for (char c : text) {
        // Dropping the carriage return makes "\r\n" a single line break.
        if (c == '\r') continue;
        if (c == '\n' && !(flags & kTextSingleLine)) {
            paragraphs.push_back(cur);
            cur.clear();
        } else {
            cur += c;
        }
    }
    // The last paragraph is added even when empty: an empty text gives one empty line, and "a\n"
    // gives two lines.
    paragraphs.push_back(cur);
    for (const std::string& p : paragraphs) {
        if (!(flags & kTextWordBreak) || wrapWidth <= 0) {
            lines.push_back(Cp1252ToUtf8(p));
            continue;
        }
        std::string line;
        size_t i = 0;
        // Running up to and including p.size() lets an empty paragraph, or the empty word after a
        // trailing blank, pass through once. Blanks at the start of a line are lost, because an
        // empty line is replaced by the next word; double blanks inside a line survive as empty
        // words.
        while (i <= p.size()) {
            size_t j = p.find(' ', i);
            if (j == std::string::npos) j = p.size();
            const std::string word = p.substr(i, j - i);
            const std::string trial = line.empty() ? word : line + " " + word;
            // The whole trial line is measured, blanks included. The test for an empty line keeps
            // an overlong first word from producing an empty line before it.
            if (!line.empty() && Advance(cr, Cp1252ToUtf8(trial)) > wrapWidth) {
                lines.push_back(Cp1252ToUtf8(line));
                line = word;
            } else {
                line = trial;
            }
            i = j + 1;
        }
        lines.push_back(Cp1252ToUtf8(line));
    }
    return lines;
}

int32_t LineHeight(cairo_t* cr) {
    cairo_font_extents_t fe;
    cairo_font_extents(cr, &fe);
    return static_cast<int32_t>(std::ceil(fe.ascent + fe.descent));
}

// Draws the laid-out text with the context's source; returns the height.
int32_t DrawLines(cairo_t* cr, const Font& font, const std::string& text, const Rect& r, unsigned flags) {
    SetFont(cr, font);
    std::vector<std::string> lines = Layout(cr, text, flags, r.Width());
    cairo_font_extents_t fe;
    cairo_font_extents(cr, &fe);
    const int32_t lh = LineHeight(cr);
    const int32_t total = lh * static_cast<int32_t>(lines.size());
    double y = r.top;
    // Text taller than the rectangle starts above it: height 20 and total 28 give an offset of -4,
    // and the clip below cuts both ends.
    if (flags & kTextVCentre) y = r.top + (r.Height() - total) / 2;
    // Saved so that the clip ends with this call; Canvas32 keeps using the same context for its
    // later drawing.
    cairo_save(cr);
    cairo_rectangle(cr, r.left, r.top, r.Width(), r.Height());
    cairo_clip(cr);
    for (const std::string& line : lines) {
        const double w = Advance(cr, line);
        double x = r.left;
        if (flags & kTextCentre) x = r.left + std::floor((r.Width() - w) / 2);
        else if (flags & kTextRight) x = r.right - w;
        // Cairo places text by its baseline, hence the ascent added to the top of the line; the
        // floor keeps the baseline on a whole pixel.
        cairo_move_to(cr, x, std::floor(y + fe.ascent));
        cairo_show_text(cr, line.c_str());
        y += lh;
    }
    cairo_restore(cr);
    // The full height of the layout, including lines the clip cut away.
    return total;
}

void SetRgb(cairo_t* cr, Rgb c) {
    cairo_set_source_rgb(cr, ((c >> 16) & 255) / 255.0, ((c >> 8) & 255) / 255.0, (c & 255) / 255.0);
}

}  // namespace

// Adding 36, half of 72, rounds to the nearest pixel: 8 points give 804 / 72 = 11, 10 points give
// 996 / 72 = 13.
Font Font::Points(const std::string& face, int points, bool bold) {
    Font f;
    f.face = face;
    f.pixelHeight = (points * 96 + 36) / 72;
    f.bold = bold;
    return f;
}

// The case is ignored. "serif" counts only at the start of the name, since "MS Sans Serif"
// contains it too and has to reach the sans face at the end. The cast to unsigned char is needed
// because tolower is undefined for negative values.
std::string MapFontFace(const std::string& windowsFace) {
    std::string f;
    for (char c : windowsFace) f += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    if (f.find("times") != std::string::npos || f.find("serif") == 0) return "Liberation Serif";
    if (f.find("courier") != std::string::npos || f.find("mono") != std::string::npos) return "Liberation Mono";
    return "Liberation Sans";
}

TextMetrics GetTextMetrics(const Font& font) {
    Scratch s;
    SetFont(s.cr, font);
    cairo_font_extents_t fe;
    cairo_font_extents(s.cr, &fe);
    TextMetrics m;
    // Ascent and descent are rounded up separately here, while LineHeight rounds their sum: 10.2
    // and 2.3 give 11 + 3 = 14 here but a line step of 13.
    m.ascent = static_cast<int32_t>(std::ceil(fe.ascent));
    m.descent = static_cast<int32_t>(std::ceil(fe.descent));
    m.height = m.ascent + m.descent;
    // The average width of the Latin letters, as the Windows metric gives it.
    const double all = Advance(s.cr, "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ");
    m.aveCharWidth = static_cast<int32_t>(std::lround(all / 52.0));
    return m;
}

// Widths are rounded up to whole pixels. An empty text is 0 wide and one line high, and the width
// can exceed wrapWidth when a single word does.
TextSize MeasureText(const Font& font, const std::string& text, unsigned flags, int32_t wrapWidth) {
    Scratch s;
    SetFont(s.cr, font);
    std::vector<std::string> lines = Layout(s.cr, text, flags, wrapWidth);
    TextSize size;
    for (const std::string& l : lines)
        size.width = std::max(size.width, static_cast<int32_t>(std::ceil(Advance(s.cr, l))));
    size.height = LineHeight(s.cr) * static_cast<int32_t>(lines.size());
    return size;
}

// Sizes below 1 become 1, so the surface has at least one pixel. Smoothing is off for shapes,
// which keeps their pixels in the exact colour asked for.
Canvas32::Canvas32(int32_t width, int32_t height) : width_(std::max(1, width)), height_(std::max(1, height)) {
    surface_ = cairo_image_surface_create(CAIRO_FORMAT_RGB24, width_, height_);
    cr_ = cairo_create(surface_);
    cairo_set_antialias(cr_, CAIRO_ANTIALIAS_NONE);
}

Canvas32::~Canvas32() {
    cairo_destroy(cr_);
    cairo_surface_destroy(surface_);
}

const uint32_t* Canvas32::Pixels() const {
    // Cairo requires a flush before its pixel memory is read directly. The pointer returned
    // belongs to the surface and ends with the canvas.
    cairo_surface_flush(surface_);
    return reinterpret_cast<const uint32_t*>(cairo_image_surface_get_data(surface_));
}

int32_t Canvas32::Stride() const { return cairo_image_surface_get_stride(surface_); }

uint32_t Canvas32::Pixel(int32_t x, int32_t y) const {
    // Points outside read as 0, the same value as black.
    if (x < 0 || y < 0 || x >= width_ || y >= height_) return 0;
    const auto* row = reinterpret_cast<const uint8_t*>(Pixels()) + static_cast<size_t>(y) * Stride();
    return reinterpret_cast<const uint32_t*>(row)[x] & 0xFFFFFF;
}

void Canvas32::Fill(const Rect& r, Rgb colour) {
    SetRgb(cr_, colour);
    cairo_rectangle(cr_, r.left, r.top, r.Width(), r.Height());
    cairo_fill(cr_);
}

void Canvas32::Frame(const Rect& r, Rgb colour, int32_t width) {
    for (int32_t i = 0; i < width; ++i) {
        Rect in{r.left + i, r.top + i, r.right - i, r.bottom - i};
        // Each ring lies one pixel further in. A width too large for the rectangle just fills it:
        // 5 x 5 takes rings of 5, 3 and 1, then nothing is left.
        if (in.IsEmpty()) break;
        Fill({in.left, in.top, in.right, in.top + 1}, colour);
        Fill({in.left, in.bottom - 1, in.right, in.bottom}, colour);
        Fill({in.left, in.top, in.left + 1, in.bottom}, colour);
        Fill({in.right - 1, in.top, in.right, in.bottom}, colour);
    }
}

void Canvas32::Line(int32_t x1, int32_t y1, int32_t x2, int32_t y2, Rgb colour, int32_t width) {
    SetRgb(cr_, colour);
    cairo_set_line_width(cr_, width);
    cairo_move_to(cr_, x1 + 0.5, y1 + 0.5);
    cairo_line_to(cr_, x2 + 0.5, y2 + 0.5);
    cairo_stroke(cr_);
}

int32_t Canvas32::Text(const Font& font, const std::string& text, const Rect& r, Rgb colour, unsigned flags) {
    cairo_font_options_t* o = cairo_font_options_create();
    // The canvas's own antialias setting does not reach glyphs, so the smoothing of text is chosen
    // here through font options.
    cairo_font_options_set_antialias(o, CAIRO_ANTIALIAS_GRAY);
    cairo_set_font_options(cr_, o);
    cairo_font_options_destroy(o);
    SetRgb(cr_, colour);
    return DrawLines(cr_, font, text, r, flags);
}

// The text is first drawn into a mask as large as the surface, so r means the same place in both,
// and the covered pixels are then set to colour. Nothing is blended, as a palette index cannot be
// mixed.
int32_t DrawText8(Surface8& surface, const Font& font, const std::string& text, const Rect& r, uint8_t colour,
                  unsigned flags) {
    const int32_t w = surface.Width(), h = surface.Height();
    if (w <= 0 || h <= 0) return 0;
    cairo_surface_t* mask = cairo_image_surface_create(CAIRO_FORMAT_A8, w, h);
    cairo_t* cr = cairo_create(mask);
    cairo_font_options_t* o = cairo_font_options_create();
    cairo_font_options_set_antialias(o, CAIRO_ANTIALIAS_NONE);
    cairo_set_font_options(cr, o);
    cairo_font_options_destroy(o);
    cairo_set_source_rgba(cr, 0, 0, 0, 1);
    const int32_t drawn = DrawLines(cr, font, text, r, flags);
    cairo_surface_flush(mask);
    const uint8_t* data = cairo_image_surface_get_data(mask);
    const int stride = cairo_image_surface_get_stride(mask);
    // r may reach beyond the surface; only the part lying in both is copied.
    const int32_t top = std::max(0, r.top), bottom = std::min(h, r.bottom);
    const int32_t left = std::max(0, r.left), right = std::min(w, r.right);
    for (int32_t y = top; y < bottom; ++y) {
        const uint8_t* m = data + static_cast<size_t>(y) * stride;
        uint8_t* out = surface.Row(y);
        for (int32_t x = left; x < right; ++x)
            if (m[x] >= 128) out[x] = colour;
    }
    cairo_destroy(cr);
    cairo_surface_destroy(mask);
    return drawn;
}

// The rings are those of Canvas32::Frame, so a frame has the same shape on either kind of surface.
void FrameRect8(Surface8& surface, const Rect& r, uint8_t colour, int32_t width) {
    for (int32_t i = 0; i < width; ++i) {
        Rect in{r.left + i, r.top + i, r.right - i, r.bottom - i};
        if (in.IsEmpty()) break;
        Rect edges[4] = {{in.left, in.top, in.right, in.top + 1},
                         {in.left, in.bottom - 1, in.right, in.bottom},
                         {in.left, in.top, in.left + 1, in.bottom},
                         {in.right - 1, in.top, in.right, in.bottom}};
        for (const Rect& e : edges) surface.Fill(&e, colour);
    }
}

void Line8(Surface8& surface, int32_t x1, int32_t y1, int32_t x2, int32_t y2, uint8_t colour) {
    // Bresenham; pixels outside the surface are skipped.
    int32_t dx = std::abs(x2 - x1), sx = x1 < x2 ? 1 : -1;
    int32_t dy = -std::abs(y2 - y1), sy = y1 < y2 ? 1 : -1;
    int32_t err = dx + dy;
    // Both end points are drawn, and equal ends give one pixel. Points off the surface are still
    // stepped through, so the line enters it at the right place.
    for (;;) {
        if (x1 >= 0 && y1 >= 0 && x1 < surface.Width() && y1 < surface.Height()) surface.Row(y1)[x1] = colour;
        if (x1 == x2 && y1 == y2) break;
        // Both tests below use the error as it was before either step. From (0,0) to (3,1), dx =
        // 3, dy = -1 and err = 2, which visits (0,0), (1,0), (2,1), (3,1).
        const int32_t e2 = 2 * err;
        if (e2 >= dy) { err += dy; x1 += sx; }
        if (e2 <= dx) { err += dx; y1 += sy; }
    }
}

}  // namespace gfx
