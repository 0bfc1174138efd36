// The reference book's room pictures: the manual page (tabbed and plain), the table of
// contents, the zoom window backgrounds and the close inset. Laid out on the rectangles of
// the reference rooms in the 1024 x 768 design space.
#include <string>

#include "places.h"

namespace artgen {
namespace {

void RefArtBox(gfx::VectorCanvas& cv, double x0, double y0, double x1, double y1, uint32_t fill, uint32_t edge,
               double width) {
    cv.Rectangle(x0, y0, x1 - x0, y1 - y0);
    SetColour(cv, fill);
    cv.FillPreserve();
    SetColour(cv, edge);
    cv.SetLineWidth(width);
    cv.Stroke();
}

void RefArtText(gfx::VectorCanvas& cv, double x, double y, const std::string& text, double size, uint32_t colour,
                bool centred = true) {
    cv.SetFont("Liberation Sans", size, true);
    SetColour(cv, colour);
    cv.MoveTo(centred ? x - cv.TextAdvance(text) / 2 : x, y);
    cv.ShowText(text);
}

// A leather binder with a cream page.
void RefArtPaper(gfx::VectorCanvas& cv) {
    RefArtBox(cv, 0, 0, 1024, 768, 0x3A2416, 0x3A2416, 1);
    RefArtBox(cv, 12, 6, 1012, 762, 0xE6DCC0, 0x8A7050, 3);
    SetColour(cv, 0xD8CCAC);
    cv.SetLineWidth(1);
    for (int y = 40; y < 760; y += 24) {
        cv.MoveTo(20, y);
        cv.LineTo(1004, y);
    }
    cv.Stroke();
}

void RefArtButton(gfx::VectorCanvas& cv, double x0, double y0, double x1, double y1, const std::string& label) {
    RefArtBox(cv, x0, y0, x1, y1, 0x6A4A2A, 0x2A1A0A, 2);
    RefArtText(cv, (x0 + x1) / 2, (y0 + y1) / 2 + 5, label, 13, 0xF0E8D0);
}

}  // namespace

void PaintReferencePage(gfx::VectorCanvas& cv, bool tabbed) {
    RefArtPaper(cv);
    // The three drawings and the model window.
    RefArtBox(cv, 42, 22, 251, 131, 0xF4F0E4, 0x5A4A3A, 2);
    RefArtBox(cv, 42, 162, 251, 411, 0xF4F0E4, 0x5A4A3A, 2);
    RefArtBox(cv, 42, 442, 251, 514, 0xF4F0E4, 0x5A4A3A, 2);
    RefArtBox(cv, 40, 548, 221, 733, 0x2A2A2A, 0x5A4A3A, 3);
    // The model buttons: nearer, farther, turn left and right, tilt.
    RefArtButton(cv, 226, 562, 250, 596, "+");
    RefArtButton(cv, 252, 562, 272, 596, "-");
    RefArtButton(cv, 226, 619, 245, 660, "L");
    RefArtButton(cv, 258, 619, 276, 660, "R");
    RefArtButton(cv, 226, 683, 245, 724, "L");
    RefArtButton(cv, 258, 683, 276, 724, "R");
    // The check-ride corner: a runway leading off the page.
    SetColour(cv, 0x5A6A3A);
    Poly(cv, {{271, 768}, {311, 640}, {336, 628}, {375, 650}, {410, 661}, {497, 732}, {449, 744}, {445, 768}});
    cv.Fill();
    SetColour(cv, 0x4A4A4A);
    Poly(cv, {{320, 768}, {350, 660}, {372, 664}, {400, 768}});
    cv.Fill();
    // The text page.
    RefArtBox(cv, 378, 84, 1012, 647, 0xF8F4E8, 0x8A7050, 2);
    if (tabbed) {
        RefArtBox(cv, 358, 26, 494, 61, 0xE0D0A0, 0x6A5030, 2);
        RefArtText(cv, 426, 49, "Performance Table", 13, 0x3A2A1A);
        RefArtBox(cv, 551, 19, 671, 53, 0xE0D0A0, 0x6A5030, 2);
        RefArtText(cv, 611, 41, "Comparison", 13, 0x3A2A1A);
        RefArtBox(cv, 701, 12, 857, 31, 0xE0D0A0, 0x6A5030, 2);
        RefArtText(cv, 779, 27, "Specifications", 13, 0x3A2A1A);
        RefArtButton(cv, 718, 33, 778, 52, "Climb");
        RefArtButton(cv, 833, 33, 889, 52, "Speed");
        RefArtButton(cv, 939, 33, 1001, 52, "Turn");
    }
    RefArtButton(cv, 754, 732, 819, 759, "Back");
    RefArtButton(cv, 826, 732, 889, 759, "Contents");
    RefArtButton(cv, 897, 732, 962, 759, "Next");
}

void PaintReferenceContents(gfx::VectorCanvas& cv) {
    RefArtPaper(cv);
    RefArtBox(cv, 100, 32, 1000, 726, 0xF8F4E8, 0x8A7050, 2);
    RefArtButton(cv, 933, 730, 997, 755, "Return");
}

// kind 0 side, 1 front, 2 top: drafting paper with the inset's frame.
void PaintZoomBackground(gfx::VectorCanvas& cv, int kind) {
    RefArtBox(cv, 0, 0, 1024, 768, 0x1E3A6A, 0x1E3A6A, 1);
    SetColour(cv, 0x2E4A7A);
    cv.SetLineWidth(1);
    for (int x = 0; x < 1024; x += 32) {
        cv.MoveTo(x, 0);
        cv.LineTo(x, 768);
    }
    for (int y = 0; y < 768; y += 32) {
        cv.MoveTo(0, y);
        cv.LineTo(1024, y);
    }
    cv.Stroke();
    static const double kInset[3][4] = {{154, 186, 920, 588}, {154, 249, 920, 512}, {174, 25, 920, 729}};
    const double* r = kInset[kind];
    RefArtBox(cv, r[0] - 6, r[1] - 6, r[2] + 6, r[3] + 6, 0xF4F0E4, 0xC0C8D8, 3);
    RefArtButton(cv, 960, 713, 1023, 767, "Back");
}

void PaintCloseInset(gfx::VectorCanvas& cv) { RefArtButton(cv, 0, 0, 1024, 768, ""); }

}  // namespace artgen
