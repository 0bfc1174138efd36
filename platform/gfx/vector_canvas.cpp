#include "platform/gfx/vector_canvas.h"

#include <cairo.h>

#include <algorithm>

#include "platform/base/text.h"

namespace gfx {

// The picture's surface and the context that draws into it.
struct VectorCanvas::Drawing {
    cairo_surface_t* surface;
    cairo_t* cr;
};

VectorCanvas::VectorCanvas(int32_t width, int32_t height)
    : drawing_(std::make_unique<Drawing>()), width_(std::max(1, width)), height_(std::max(1, height)) {
    drawing_->surface = cairo_image_surface_create(CAIRO_FORMAT_RGB24, width_, height_);
    drawing_->cr = cairo_create(drawing_->surface);
}

VectorCanvas::~VectorCanvas() {
    cairo_destroy(drawing_->cr);
    cairo_surface_destroy(drawing_->surface);
}

const uint32_t* VectorCanvas::Pixels() const {
    cairo_surface_flush(drawing_->surface);
    return reinterpret_cast<const uint32_t*>(cairo_image_surface_get_data(drawing_->surface));
}

int32_t VectorCanvas::Stride() const { return cairo_image_surface_get_stride(drawing_->surface); }

void VectorCanvas::Scale(double sx, double sy) { cairo_scale(drawing_->cr, sx, sy); }

void VectorCanvas::MoveTo(double x, double y) { cairo_move_to(drawing_->cr, x, y); }

void VectorCanvas::LineTo(double x, double y) { cairo_line_to(drawing_->cr, x, y); }

void VectorCanvas::CurveTo(double x1, double y1, double x2, double y2, double x3, double y3) {
    cairo_curve_to(drawing_->cr, x1, y1, x2, y2, x3, y3);
}

void VectorCanvas::Arc(double cx, double cy, double radius, double a1, double a2) {
    cairo_arc(drawing_->cr, cx, cy, radius, a1, a2);
}

void VectorCanvas::Rectangle(double x, double y, double width, double height) {
    cairo_rectangle(drawing_->cr, x, y, width, height);
}

void VectorCanvas::ClosePath() { cairo_close_path(drawing_->cr); }

void VectorCanvas::SetColour(double red, double green, double blue, double alpha) {
    cairo_set_source_rgba(drawing_->cr, red, green, blue, alpha);
}

void VectorCanvas::SetLinearGradient(double x0, double y0, double x1, double y1,
                                     const std::vector<GradientStop>& stops) {
    cairo_pattern_t* g = cairo_pattern_create_linear(x0, y0, x1, y1);
    for (const GradientStop& s : stops) cairo_pattern_add_color_stop_rgb(g, s.offset, s.red, s.green, s.blue);
    cairo_set_source(drawing_->cr, g);  // the context keeps its own reference
    cairo_pattern_destroy(g);
}

void VectorCanvas::SetLineWidth(double width) { cairo_set_line_width(drawing_->cr, width); }

void VectorCanvas::Fill() { cairo_fill(drawing_->cr); }

void VectorCanvas::FillPreserve() { cairo_fill_preserve(drawing_->cr); }

void VectorCanvas::Stroke() { cairo_stroke(drawing_->cr); }

void VectorCanvas::SetFont(const std::string& face, double size, bool bold) {
    cairo_select_font_face(drawing_->cr, face.c_str(), CAIRO_FONT_SLANT_NORMAL,
                           bold ? CAIRO_FONT_WEIGHT_BOLD : CAIRO_FONT_WEIGHT_NORMAL);
    cairo_set_font_size(drawing_->cr, size);
}

double VectorCanvas::TextAdvance(const std::string& text) const {
    cairo_text_extents_t e;
    cairo_text_extents(drawing_->cr, platform::Cp1252ToUtf8(text).c_str(), &e);
    return e.x_advance;
}

void VectorCanvas::ShowText(const std::string& text) {
    cairo_show_text(drawing_->cr, platform::Cp1252ToUtf8(text).c_str());
}

}  // namespace gfx
