// The vector canvas's cairo surface and context, shared by the two files that draw with it
// (vector_canvas.cpp and art/vector_paths.cpp); no other file includes it.
#pragma once

#include <cairo.h>

#include "platform/gfx/vector_canvas.h"

namespace gfx {

// The picture's surface and the context that draws into it.
struct VectorCanvas::Drawing {
    cairo_surface_t* surface;
    cairo_t* cr;
};

}  // namespace gfx
