/*
 * Draws into a cairo image surface in memory through one cairo context that lives as long as the
 * canvas. Colour, font and current point are kept in that context, so they must be set before
 * ShowText, and consecutive ShowText calls continue along the same line.
 */
#include "platform/gfx/vector_canvas.h"

#include <cairo.h>

#include <algorithm>

#include "platform/base/text.h"
#include "platform/gfx/vector_canvas_drawing.h"

namespace gfx {

VectorCanvas::VectorCanvas(int32_t width, int32_t height)
    : drawing_(std::make_unique<Drawing>()), width_(std::max(1, width)), height_(std::max(1, height)) {
    // Built from the clamped members, not the arguments: a size of 0 by -5 gives a 1 by 1 surface.
    drawing_->surface = cairo_image_surface_create(CAIRO_FORMAT_RGB24, width_, height_);
    drawing_->cr = cairo_create(drawing_->surface);
}

VectorCanvas::~VectorCanvas() {
    cairo_destroy(drawing_->cr);
    cairo_surface_destroy(drawing_->surface);
}

const uint32_t* VectorCanvas::Pixels() const {
    // Cairo may hold drawing back until a flush, so the memory is read only after it.
    cairo_surface_flush(drawing_->surface);
    return reinterpret_cast<const uint32_t*>(cairo_image_surface_get_data(drawing_->surface));
}

int32_t VectorCanvas::Stride() const { return cairo_image_surface_get_stride(drawing_->surface); }

void VectorCanvas::MoveTo(double x, double y) { cairo_move_to(drawing_->cr, x, y); }

void VectorCanvas::SetColour(double red, double green, double blue, double alpha) {
    cairo_set_source_rgba(drawing_->cr, red, green, blue, alpha);
}

void VectorCanvas::SetFont(const std::string& face, double size, bool bold) {
    cairo_select_font_face(drawing_->cr, face.c_str(), CAIRO_FONT_SLANT_NORMAL,
                           bold ? CAIRO_FONT_WEIGHT_BOLD : CAIRO_FONT_WEIGHT_NORMAL);
    cairo_set_font_size(drawing_->cr, size);
}

double VectorCanvas::TextAdvance(const std::string& text) const {
    cairo_text_extents_t e;
    // Converted just as ShowText does, so the measured advance matches the drawn text.
    cairo_text_extents(drawing_->cr, platform::Cp1252ToUtf8(text).c_str(), &e);
    return e.x_advance;
}

void VectorCanvas::ShowText(const std::string& text) {
    cairo_show_text(drawing_->cr, platform::Cp1252ToUtf8(text).c_str());
}

}  // namespace gfx
