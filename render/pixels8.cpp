/*
 * Draws into 8-bit bitmaps in plain memory: lines, filled polygons, masked glyphs, rectangle
 * copies and run-length images. DrawLine works out which steps of the ideal line fall inside the
 * clip rectangle and hands each pixel to a LinePixel, which stores, remaps or reports it. Polygons
 * take two stages that share the span table and its top and bottom rows: the edges are walked
 * first to record the leftmost and rightmost column per row, then FillSpans8 paints those rows
 * into g_TargetBits. g_PixelLayout must therefore describe the current screen, and g_TargetBits
 * point at the surface, before a polygon is filled. The glyph, copy and decoding routines take
 * their buffers as arguments and keep no state between calls.
 */
#include "render/pixels8.h"

#include <algorithm>
#include <cstring>

PixelLayout g_PixelLayout;
SpanEntry g_SpanTable[kSpanTableRows];
// Top above bottom marks an empty range until the first polygon has been walked.
int16_t g_SpanTop = 0, g_SpanBottom = -1;
uint8_t* g_TargetBits = nullptr;

namespace {

using u128 = unsigned __int128;

// The per-pixel action of DrawLine. value is a colour, a table address or a function address
// depending on mode, so the two must be set together.
struct LinePixel {
    uint8_t* bits;
    int64_t stride;
    int32_t mode;
    uintptr_t value;
    int32_t originX, originY;

    void operator()(int64_t x, int64_t y) const {
        // Coordinates are absolute in the bitmap and already clipped. The 64-bit arithmetic keeps
        // y * stride from overflowing.
        uint8_t* p = bits + y * stride + x;
        if (mode == kLineColour) {
            *p = static_cast<uint8_t>(value);
        } else if (mode == kLineMap) {
            *p = reinterpret_cast<const uint8_t*>(value)[*p];
        } else {
            // DrawLine added the target's corner to the endpoints; taking it off again gives the
            // callback the caller's own coordinates.
            reinterpret_cast<LinePlot>(value)(static_cast<int32_t>(x - originX),
                                              static_cast<int32_t>(y - originY));
        }
    }
};

// Smallest k >= 0 whose minor offset floor((k * slope + 2^31) / 2^32) reaches a.
int64_t FirstReaching(int64_t a, uint64_t slope) {
    // Offsets start at 0, so step 0 already qualifies, and a negative a never reaches the unsigned
    // cast below.
    if (a <= 0) return 0;
    // Solves k * slope + 2^31 >= a * 2^32 for k, rounding up. With slope 2^31 (half a pixel per
    // step) and a = 1, need is 2^31 and k is 1, where the offset is (2^31 + 2^31) / 2^32 = 1. The
    // slope must not be 0.
    const u128 need = (u128(uint64_t(a)) << 32) - (u128(1) << 31);
    return static_cast<int64_t>((need + slope - 1) / slope);
}

// Largest k whose minor offset is at most b; -1 when none.
int64_t LastWithin(int64_t b, uint64_t slope) {
    if (b < 0) return -1;
    // Finds the first step that reaches b + 1 and takes the one before it. With slope 2^31 and b =
    // 0 that step is 1, so the answer is 0.
    const u128 limit = (u128(uint64_t(b) + 1) << 32) - (u128(1) << 31);
    const u128 k = (limit + slope - 1) / slope;  // first k beyond b
    return static_cast<int64_t>(k) - 1;
}

}  // namespace

// Clips by choosing a range of steps rather than by moving endpoints, so a clipped line covers the
// same pixels as the whole line would. Arithmetic is in 64 bits because the difference of two
// 32-bit coordinates can need 33.
int DrawLine(const RenderTarget* target, int32_t x0, int32_t y0, int32_t x1, int32_t y1,
             int32_t mode, uintptr_t value) {
    const RasterBitmap& bm = *target->bitmap;
    // lastColumn and lastRow are inclusive, and width also serves as the distance between rows in
    // LinePixel.
    const int64_t width = int64_t(bm.lastColumn) + 1, height = int64_t(bm.lastRow) + 1;
    if (width <= 0 || height <= 0) return -1;
    const int64_t cl = std::max<int64_t>(target->left, 0);
    const int64_t ct = std::max<int64_t>(target->top, 0);
    const int64_t cr = std::min<int64_t>(target->right, width - 1);
    const int64_t cb = std::min<int64_t>(target->bottom, height - 1);
    if (cr < cl || cb < ct) return -2;

    // The offset is the target's own corner, not the clipped cl and ct, so a target that starts at
    // a negative column keeps its picture in place.
    const int64_t ax = int64_t(x0) + target->left, ay = int64_t(y0) + target->top;
    const int64_t bx = int64_t(x1) + target->left, by = int64_t(y1) + target->top;
    const LinePixel put{bm.bits, width, mode, value, target->left, target->top};
    const int64_t dx = bx - ax, dy = by - ay;

    // A line of zero length also lands here, as a vertical one, and draws a single pixel. Taking
    // both straight cases out leaves a minor distance of at least 1 below, so slope is never 0.
    if (dx == 0 || dy == 0) {
        // Straight lines: reject, clamp the running coordinate, draw in the line's direction.
        const bool vertical = dx == 0;
        const int64_t fixed = vertical ? ax : ay;
        const int64_t fixLo = vertical ? cl : ct, fixHi = vertical ? cr : cb;
        const int64_t runLo = vertical ? ct : cl, runHi = vertical ? cb : cr;
        int64_t from = vertical ? ay : ax, to = vertical ? by : bx;
        if (fixed < fixLo || fixed > fixHi || std::max(from, to) < runLo ||
            std::min(from, to) > runHi)
            return 2;
        // The rejection above guarantees that the line overlaps the range, so clamping cannot pull
        // an outside line onto the border.
        from = std::clamp(from, runLo, runHi);
        to = std::clamp(to, runLo, runHi);
        const int64_t step = to >= from ? 1 : -1;
        // The end test comes after the pixel so that to is drawn as well, even when it equals
        // from.
        for (int64_t i = from;; i += step) {
            if (vertical) put(fixed, i);
            else put(i, fixed);
            if (i == to) break;
        }
        return 0;
    }

    // Stepped along the major axis; the minor offset of major step k is
    // floor((k * slope + 2^31) / 2^32).
    const bool xMajor = (dx < 0 ? -dx : dx) >= (dy < 0 ? -dy : dy);
    const int64_t majD = xMajor ? dx : dy, minD = xMajor ? dy : dx;
    const int64_t M = majD < 0 ? -majD : majD, m = minD < 0 ? -minD : minD;
    // The minor distance per major step as a 32-bit fraction: dx = 8, dy = 2 gives 2^30, and the
    // offset first becomes 1 at step 2. An exact diagonal would need 2^32, which does not fit, so
    // it takes the largest fraction; the starting half absorbs the shortfall, and step 3 still
    // gives offset 3.
    const uint64_t slope =
        m == M ? 0xFFFFFFFFull : static_cast<uint64_t>((u128(uint64_t(m)) << 32) / uint64_t(M));
    const int64_t majS = majD < 0 ? -1 : 1, minS = minD < 0 ? -1 : 1;
    const int64_t maj0 = xMajor ? ax : ay, min0 = xMajor ? ay : ax;
    const int64_t majLo = xMajor ? cl : ct, majHi = xMajor ? cr : cb;
    const int64_t minLo = xMajor ? ct : cl, minHi = xMajor ? cb : cr;

    // The steps k whose pixel lies inside: an interval, as both coordinates are monotonic.
    int64_t kLo = 0, kHi = M;
    // Turns the major-axis borders into step numbers, counted from the first endpoint in the
    // direction of travel.
    if (majS > 0) {
        kLo = std::max(kLo, majLo - maj0);
        kHi = std::min(kHi, majHi - maj0);
    } else {
        kLo = std::max(kLo, maj0 - majHi);
        kHi = std::min(kHi, maj0 - majLo);
    }
    // The minor borders as distances in the direction of travel. Going up from min0 = 10 with
    // borders 0 and 7, offsets 3 to 10 are inside.
    const int64_t offLo = minS > 0 ? minLo - min0 : min0 - minHi;
    const int64_t offHi = minS > 0 ? minHi - min0 : min0 - minLo;
    kLo = std::max(kLo, FirstReaching(offLo, slope));
    kHi = std::min(kHi, LastWithin(offHi, slope));
    // Also catches a line whose bounding box overlaps the rectangle while the line itself passes
    // outside a corner.
    if (kLo > kHi) return 2;

    // Minor offset and its 32-bit fraction at kLo, then a DDA with carry.
    const u128 start = u128(uint64_t(kLo)) * slope + (u128(1) << 31);
    int64_t off = static_cast<int64_t>(start >> 32);
    uint32_t frac = static_cast<uint32_t>(start);
    const uint32_t slope32 = static_cast<uint32_t>(slope);
    for (int64_t k = kLo; k <= kHi; ++k) {
        const int64_t mj = maj0 + majS * k, mn = min0 + minS * off;
        if (xMajor) put(mj, mn);
        else put(mn, mj);
        // An unsigned sum smaller than before means that the fraction wrapped, which is one whole
        // minor step.
        const uint32_t before = frac;
        frac += slope32;
        if (frac < before) ++off;
    }
    return (kLo > 0 || kHi < M) ? 1 : 0;
}

namespace {

// Bounds table access by both the screen height and the table size, whatever height the layout
// holds.
int32_t SpanRows() { return std::clamp(g_PixelLayout.screenHeight, 0, kSpanTableRows); }

// Rows outside the table are dropped here, so WalkEdge can walk edges that leave the screen at the
// top or bottom.
void WidenLeft(int32_t row, uint16_t x) {
    if (row < 0 || row >= SpanRows()) return;
    g_SpanTable[row].left = std::min(g_SpanTable[row].left, x);
}
void WidenRight(int32_t row, uint16_t x) {
    if (row < 0 || row >= SpanRows()) return;
    g_SpanTable[row].right = std::max(g_SpanTable[row].right, x);
}
void WidenBoth(int32_t row, uint16_t x) {
    WidenLeft(row, x);
    WidenRight(row, x);
}

// Records one edge in the span table. Sloping edges are walked from both ends at once, which makes
// the result independent of the order in which the two vertices are given.
void WalkEdge(const OverlayVertex& p, const OverlayVertex& q) {
    const int32_t dx = q.x - p.x, dy = q.y - p.y;
    if (dx == 0) {
        for (int32_t r = std::min(p.y, q.y); r <= std::max(p.y, q.y); ++r)
            WidenBoth(r, static_cast<uint16_t>(p.x));
        return;
    }
    if (dy == 0) {
        WidenBoth(p.y, static_cast<uint16_t>(p.x));
        WidenBoth(p.y, static_cast<uint16_t>(q.x));
        return;
    }
    const int32_t a0 = dx < 0 ? -dx : dx, b0 = dy < 0 ? -dy : dy;
    // Several columns can share a row here, so a row gets its near column on entry and its far
    // column on leaving. For (0,0) to (4,2) the rows become 0..1, 1..3 and 3..4.
    if (a0 > b0) {
        // Column-major: A the left end, B the right end, walked toward each other.
        const OverlayVertex& A = p.x < q.x ? p : q;
        const OverlayVertex& B = p.x < q.x ? q : p;
        uint16_t ac = static_cast<uint16_t>(A.x), bc = static_cast<uint16_t>(B.x);
        int32_t ar = A.y, br = B.y;
        const int32_t dir = br > ar ? 1 : -1;
        const int32_t a = a0, b = b0;
        int32_t e = 2 * b - a;
        WidenLeft(ar, ac);
        WidenRight(br, bc);
        // Stops once the two walkers share a row or have passed each other; the two calls after
        // the loop close the rows they stand in.
        while (dir > 0 ? ar < br : ar > br) {
            ++ac;
            --bc;
            if (e < 0) {
                e += 2 * b;
            } else {
                WidenRight(ar, ac);
                WidenLeft(br, bc);
                ar += dir;
                br -= dir;
                e += 2 * (b - a);
                WidenLeft(ar, ac);
                WidenRight(br, bc);
            }
        }
        WidenRight(ar, ac);
        WidenLeft(br, bc);
    } else {
        // Row-major: A the upper end, B the lower one.
        const OverlayVertex& A = p.y < q.y ? p : q;
        const OverlayVertex& B = p.y < q.y ? q : p;
        uint16_t ac = static_cast<uint16_t>(A.x), bc = static_cast<uint16_t>(B.x);
        int32_t ar = A.y, br = B.y;
        const int32_t a = a0, b = b0;
        const int32_t s = B.x > A.x ? 1 : -1;
        int32_t e = 2 * a - b;
        for (;;) {
            WidenBoth(ar, ac);
            WidenBoth(br, bc);
            // Tested after the pixels are recorded, so the middle row of an odd count is covered,
            // as is the middle pair of an even count.
            if (ar >= br) break;
            ++ar;
            --br;
            if (e < 0) {
                e += 2 * a;
            } else {
                ac = static_cast<uint16_t>(ac + s);
                bc = static_cast<uint16_t>(bc - s);
                e += 2 * (a - b);
            }
        }
    }
}

// Builds the spans of the closed polygon first..end-1; the first vertex is copied into
// *end to close it (the caller leaves room for it). Columns must not be negative.
void WalkPolygonEdges(OverlayVertex* first, OverlayVertex* end) {
    end->x = first->x;
    end->y = first->y;
    // An inverted span: left starts at the view's right border and right at its left one, so the
    // first column recorded replaces both. With borders 0 and 639, an edge at column 100 gives
    // 100..100, while an untouched row stays 639..0 and is skipped by the filler.
    const SpanEntry empty{static_cast<uint16_t>(g_PixelLayout.viewRight),
                          static_cast<uint16_t>(g_PixelLayout.viewLeft)};
    for (int32_t r = 0; r < SpanRows(); ++r) g_SpanTable[r] = empty;
    g_SpanTop = g_SpanBottom = first->y;
    for (OverlayVertex* v = first; v != end; ++v) {
        const OverlayVertex& p = v[0];
        const OverlayVertex& q = v[1];
        g_SpanTop = std::min<int16_t>(g_SpanTop, std::min(p.y, q.y));
        g_SpanBottom = std::max<int16_t>(g_SpanBottom, std::max(p.y, q.y));
        WalkEdge(p, q);
    }
    g_SpanBottom = static_cast<int16_t>(std::min<int32_t>(g_SpanBottom, g_PixelLayout.viewBottom - 1));
}

}  // namespace

void FillSpans8(OverlayVertex* first, OverlayVertex* end, uint32_t fill, uint32_t edge,
                int32_t stride) {
    WalkPolygonEdges(first, end);
    if (g_SpanBottom < g_SpanTop) return;
    // The recorded range can extend beyond the table, since WalkEdge drops such rows but the top
    // and bottom still count them.
    const int32_t top = std::max<int32_t>(g_SpanTop, 0);
    const int32_t bottom = std::min<int32_t>(g_SpanBottom, SpanRows() - 1);
    const uint8_t f = static_cast<uint8_t>(fill), e = static_cast<uint8_t>(edge);
    for (int32_t r = top; r <= bottom; ++r) {
        const SpanEntry s = g_SpanTable[r];
        if (s.right < s.left) continue;  // a row the polygon does not reach
        uint8_t* row = g_TargetBits + static_cast<intptr_t>(r) * stride;
        if (fill == edge) {
            std::memset(row + s.left, f, size_t(s.right - s.left + 1));
        } else {
            // The fill runs through s.right and the edge colour then overwrites that last pixel:
            // for 10..13, columns 11 and 12 keep the fill. A span one pixel wide is just edge.
            row[s.left] = e;
            if (s.right > s.left) std::memset(row + s.left + 1, f, size_t(s.right - s.left));
            row[s.right] = e;
        }
    }
}

void DrawPolygonDashed(OverlayVertex* first, OverlayVertex* end, uint32_t background,
                       uint32_t colour, uint8_t* bits, int32_t width, int32_t stride,
                       int32_t height) {
    // FillSpans8 draws through the global, so it is pointed at the window for this call and put
    // back afterwards. The polygon is limited by g_PixelLayout, not by width and height, so its
    // vertices must lie inside the window.
    uint8_t* const saved = g_TargetBits;
    g_TargetBits = bits;
    for (int32_t r = 0; r < height; ++r)
        std::memset(bits + static_cast<intptr_t>(r) * stride, static_cast<uint8_t>(background),
                    size_t(std::max(width, 0)));
    // With no vertices there is no first one to read or copy, so just the background is drawn.
    if (first != end) FillSpans8(first, end, colour, colour, stride);
    g_TargetBits = saved;
}

namespace {

inline uint8_t Blend(uint8_t mask, uint8_t fg, uint8_t bg) {
    // Works bit by bit: mask 0xFF gives fg, 0 gives bg, and other values mix bits of the two
    // indices.
    return static_cast<uint8_t>((fg & mask) | (bg & ~mask));
}

// Rows of width mask bytes, maskStride apart, four pixels at a time then the rest.
void MaskBlock(uint8_t* dst, int32_t stride, const uint8_t* mask, int32_t maskStride,
               int32_t width, int32_t height, uint32_t foreground, uint32_t background) {
    for (int32_t r = 0; r < height; ++r) {
        uint8_t* d = dst + static_cast<intptr_t>(r) * stride;
        const uint8_t* m = mask + static_cast<intptr_t>(r) * maskStride;
        int32_t c = 0;
        // The colours must hold the same index in all four bytes, or the words would differ from
        // the single pixels that finish the row. A width of 10 takes two words and two bytes.
        // memcpy allows unaligned addresses.
        for (; c + 4 <= width; c += 4) {
            uint32_t mw;
            std::memcpy(&mw, m + c, 4);
            const uint32_t out = (foreground & mw) | (background & ~mw);
            std::memcpy(d + c, &out, 4);
        }
        for (; c < width; ++c)
            d[c] = Blend(m[c], static_cast<uint8_t>(foreground), static_cast<uint8_t>(background));
    }
}

}  // namespace

void DrawGlyph8(int32_t x, int32_t y, uint8_t character, uint32_t foreground,
                uint32_t background, const int32_t* glyphOffsets, int32_t cellWidth,
                int32_t cellHeight, const uint8_t* glyphData, uint8_t* bits, int32_t stride) {
    if (!bits) return;
    // The glyph's mask rows are packed, so cellWidth is both the row length and the distance
    // between mask rows.
    MaskBlock(bits + static_cast<intptr_t>(y) * stride + x, stride,
              glyphData + glyphOffsets[character], cellWidth, cellWidth, cellHeight, foreground,
              background);
}

void CopyRect8(const uint8_t* sourceBits, int32_t sourceX, int32_t width, int32_t sourceStride,
               int32_t sourceY, int32_t height, int32_t destX, int32_t destY, uint8_t* destBits,
               int32_t stride) {
    // A negative width would become a huge size_t below.
    if (width <= 0) return;
    // memmove handles overlap within a row. Rows go from the top down, so for a copy within one
    // bitmap the destination must not lie lower than an overlapping source.
    for (int32_t r = 0; r < height; ++r)
        std::memmove(destBits + static_cast<intptr_t>(destY + r) * stride + destX,
                     sourceBits + static_cast<intptr_t>(sourceY + r) * sourceStride + sourceX,
                     size_t(width));
}

int32_t DecodeRunLengthImage(const uint8_t* source, int32_t length, uint8_t* destination,
                             int32_t width, int32_t stride, int32_t height) {
    if (!source || !destination || width <= 0 || height <= 0 || length <= 0) return 0;
    const int64_t capacity = int64_t(width) * height;
    int64_t written = 0;
    // Puts one pixel; false once the destination is full.
    auto put = [&](uint8_t value) {
        if (written >= capacity) return false;
        // The position follows from the running count, so a run may continue from the end of one
        // row into the next; the bytes between width and stride are left untouched.
        const int64_t row = written / width, col = written % width;
        destination[row * stride + col] = value;
        ++written;
        return true;
    };
    uint8_t base = 0;
    bool raw = false;
    int32_t at = 0;
    while (at < length) {
        // The sign of the control byte selects the kind of run. With base 16, the bytes 0xFD 5
        // mean -3 and 5, which gives three pixels of colour 21.
        const int8_t c = static_cast<int8_t>(source[at++]);
        if (c < 0) {
            if (at >= length) break;
            // base applies to repeated colours in raw mode too; the sum wraps at 256.
            const uint8_t v = static_cast<uint8_t>(source[at++] + base);
            for (int i = 0; i < -c; ++i)
                if (!put(v)) return static_cast<int32_t>(written);
        } else if (c == 0) {
            if (at >= length) break;
            const uint8_t code = source[at++];
            if (code == 0) {
                if (at >= length) break;
                base = source[at++];
            } else if (code == 1) {
                raw = true;
            } else {
                break;
            }
        } else if (raw) {
            // Raw pixels are copied without base. A source that ends inside the run keeps what was
            // already written.
            for (int i = 0; i < c; ++i) {
                if (at >= length) return static_cast<int32_t>(written);
                if (!put(source[at++])) return static_cast<int32_t>(written);
            }
        } else {
            // c counts pixels, not bytes, so the run reads c / 2 bytes, rounded up.
            for (int i = 0; i < c; i += 2) {
                if (at >= length) return static_cast<int32_t>(written);
                const uint8_t byte = source[at++];
                if (i + 1 == c) {
                    if (!put(static_cast<uint8_t>(byte + base))) return static_cast<int32_t>(written);
                    break;
                }
                // Both pixels are added in one 16-bit sum, so a carry from the low one raises the
                // high one. Byte 0x29 with base 0xF8 gives 0x0209 + 0xF8F8 = 0xFB01: pixels 0x01
                // and then 0xFB, where separate sums would give 0xFA. Splitting the sum would
                // change the picture.
                const uint16_t pair = static_cast<uint16_t>(((byte >> 4) << 8 | (byte & 15)) +
                                                            (base << 8 | base));
                if (!put(static_cast<uint8_t>(pair)) || !put(static_cast<uint8_t>(pair >> 8)))
                    return static_cast<int32_t>(written);
            }
        }
    }
    return static_cast<int32_t>(written);
}
