// A 32-bit picture painted with smooth vector shapes: paths of lines, curves, arcs and
// rectangles, filled or stroked with a colour or a linear gradient, and text in a named
// font face, all under a scale. The sample art is painted this way at any of its sizes from
// one set of design coordinates; the pixels are then read back.
//
// Drawing works as a pen does: the path operations build the current path, Fill and Stroke
// paint it with the current source and clear it (FillPreserve keeps it for an outline).
// Colour components run 0..1. Text is Windows-1252 on our side.
//
// The game only places text. Scale, the path operations after MoveTo, the gradient, the
// line width, Fill and Stroke are built in platform_gfx_art (art/vector_paths.cpp), which
// the tools that paint the sample art link.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace gfx {

class VectorCanvas {
public:
    // A picture of that size, black.
    VectorCanvas(int32_t width, int32_t height);
    ~VectorCanvas();
    VectorCanvas(const VectorCanvas&) = delete;
    VectorCanvas& operator=(const VectorCanvas&) = delete;

    int32_t Width() const { return width_; }
    int32_t Height() const { return height_; }
    // The pixels as 0x00RRGGBB (the top byte is undefined), rows Stride() bytes apart,
    // with everything drawn so far.
    const uint32_t* Pixels() const;
    int32_t Stride() const;

    // Later coordinates, line widths and font sizes are scaled by sx and sy.
    void Scale(double sx, double sy);

    // The current path.
    void MoveTo(double x, double y);
    void LineTo(double x, double y);
    // A Bezier curve from the current point through two control points to (x3, y3).
    void CurveTo(double x1, double y1, double x2, double y2, double x3, double y3);
    // An arc around (cx, cy) from angle a1 to a2 (radians, clockwise on the screen), joined
    // to the current point by a line when there is one.
    void Arc(double cx, double cy, double radius, double a1, double a2);
    void Rectangle(double x, double y, double width, double height);
    void ClosePath();

    // The source that fills, strokes and text paint with.
    void SetColour(double red, double green, double blue, double alpha = 1.0);
    struct GradientStop {
        double offset;  // 0 at the first point, 1 at the second
        double red, green, blue;
    };
    // Colours blended along the line from (x0, y0) to (x1, y1), the end colours beyond it.
    void SetLinearGradient(double x0, double y0, double x1, double y1, const std::vector<GradientStop>& stops);

    void SetLineWidth(double width);
    // Fill the current path (non-zero winding) and clear it, or keep it.
    void Fill();
    void FillPreserve();
    // Stroke the current path with the line width and clear it.
    void Stroke();

    // The font of later text: a face name as the system's fonts know it ("Liberation Sans"),
    // the em size and the weight.
    void SetFont(const std::string& face, double size, bool bold);
    // How far the current point moves when the text is shown.
    double TextAdvance(const std::string& text) const;
    // The text with its baseline's start at the current point, which moves past it.
    void ShowText(const std::string& text);

private:
    struct Drawing;
    std::unique_ptr<Drawing> drawing_;
    int32_t width_, height_;
};

}  // namespace gfx
