// The path and paint operations of the vector canvas, which the tools that paint the sample
// art use; the game's own pictures only place text.
#include <cairo.h>

#include "platform/gfx/vector_canvas.h"
#include "platform/gfx/vector_canvas_drawing.h"

namespace gfx {

void VectorCanvas::Scale(double sx, double sy) { cairo_scale(drawing_->cr, sx, sy); }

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

}  // namespace gfx
