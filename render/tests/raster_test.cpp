#include "render/raster.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <memory>
#include <vector>

#include "render/projection_divide.h"
#include "render/tests/raster_fixture.h"

namespace {

using render_test::Canvas;
using render_test::Texture;

PolyVertex V(int32_t x, int32_t y, int32_t shade = 0, int32_t u = 0, int32_t v = 0,
             int32_t q = 0) {
    return PolyVertex{x, y, shade, u, v, q};
}

TEST(FixedPoint30, RoundingOfDivideAndMultiply) {
    EXPECT_EQ(FixDiv30(1, 3), 357913941);  // 2^30 / 3 = 357913941.33
    EXPECT_EQ(FixDiv30(2, 3), 715827883);  // .67 rounds up
    EXPECT_EQ(FixDiv30(5, 10), 1 << 29);
    EXPECT_EQ(FixDiv30(-5, 10), -(1 << 29));
    EXPECT_EQ(FixDiv30(1, -3), -357913941);
    EXPECT_EQ(FixMul30(1 << 29, 3), 2);
    EXPECT_EQ(FixMul30(-(1 << 29), 3), -1);
}

// The integer quotient the perspective coordinate must equal.
int32_t ExactCoordinate(int32_t numerator, int32_t q) {
    if (q < 1) q = 1;
    const int64_t t = (int64_t(numerator) << 30) / q;
    return static_cast<int32_t>(static_cast<uint32_t>(t) + 32768u);
}

TEST(FixedPoint30, PerspectivePairsAreTheTruncatedQuotients) {
    // Quotients just short of, at and just past whole numbers of either sign, huge ones
    // (q of 1), weights of 0 and below (taken as 1), and the extremes of both words.
    const int32_t kMax = 2147483647, kMin = -2147483647 - 1;
    const struct { int32_t n, q; } cases[] = {
        {0, 1}, {1, 1}, {-1, 1}, {kMax, 1}, {kMin, 1}, {kMax, kMax}, {kMin, kMax},
        {kMin, 1 << 30}, {3, 3}, {-3, 3}, {1, 3}, {-1, 3}, {2, 3}, {-2, 3},
        {kMax, 3}, {kMin, 3}, {kMax - 1, kMax}, {-(kMax - 1), kMax}, {7, 0}, {-7, -5},
        {1 << 20, (1 << 30) + 1}, {-(1 << 20), (1 << 30) + 1}, {1 << 22, 1 << 8},
        {(1 << 22) + 1, 1 << 8}, {123456789, 987}, {-123456789, 987}, {1 << 23, 1 << 9},
    };
    // Each case as u beside a plain v, and as v beside a plain u.
    for (const auto& c : cases) {
        int32_t u = 0, v = 0;
        PerspectivePair(c.n, 5 << 16, c.q, u, v);
        EXPECT_EQ(u, ExactCoordinate(c.n, c.q)) << c.n << " / " << c.q;
        EXPECT_EQ(v, ExactCoordinate(5 << 16, c.q)) << c.n << " / " << c.q;
        PerspectivePair(5 << 16, c.n, c.q, u, v);
        EXPECT_EQ(u, ExactCoordinate(5 << 16, c.q)) << c.n << " / " << c.q;
        EXPECT_EQ(v, ExactCoordinate(c.n, c.q)) << c.n << " / " << c.q;
    }

    // Seeded random pairs, many with quotients within a hair of a whole number
    // (numerator = k * q / 2^30 rounded), where a double quotient rounds across.
    uint64_t seed = 0x21F1A7;
    auto next = [&seed] {
        seed = seed * 6364136223846793005ull + 1442695040888963407ull;
        return uint32_t(seed >> 32);
    };
    auto numerator = [&](int32_t q) {
        const uint32_t kind = next() % 3;
        if (kind == 0) return int32_t(next());
        // Whole quotients and quotients a hair either side of one.
        const int64_t k = int64_t(int32_t(next()) >> (next() % 24));
        return int32_t((k * q) >> 30) + (kind == 1 ? 0 : int32_t(next() % 3) - 1);
    };
    for (int i = 0; i < 200000; ++i) {
        const int32_t q = int32_t(next() >> (1 + next() % 31)) | (next() % 4 == 0 ? 0 : 1);
        const int32_t nu = numerator(q), nv = numerator(q);
        int32_t u = 0, v = 0;
        PerspectivePair(nu, nv, q, u, v);
        ASSERT_EQ(u, ExactCoordinate(nu, q)) << nu << " / " << q;
        ASSERT_EQ(v, ExactCoordinate(nv, q)) << nv << " / " << q;
    }

    // Quotients 1/q short of a whole number m > 2^22, which a double quotient rounds onto m:
    // n * 2^30 + 1 = m * q with m odd, so n = -(2^30)^-1 mod m and q = (n * 2^30 + 1) / m.
    for (int i = 0; i < 2000; ++i) {
        const uint64_t m = ((uint64_t(1) << 22) + next() % (uint64_t(1) << 29)) | 1;
        uint64_t inverse = 1;  // (2^30)^-1 mod m: the inverse of 2, (m + 1) / 2, thirty times
        for (int k = 0; k < 30; ++k) inverse = inverse * ((m + 1) / 2) % m;
        const uint64_t n = (m - inverse) % m;
        const uint64_t q = ((n << 30) + 1) / m;
        ASSERT_EQ((n << 30) + 1, q * m);
        if (q < 1 || q > 0x7FFFFFFF) continue;
        for (const int32_t sign : {1, -1}) {
            const int32_t num = sign * int32_t(n);
            int32_t u = 0, v = 0;
            PerspectivePair(num, 7, int32_t(q), u, v);
            ASSERT_EQ(u, ExactCoordinate(num, int32_t(q))) << num << " / " << q;
            PerspectivePair(7, num, int32_t(q), u, v);
            ASSERT_EQ(v, ExactCoordinate(num, int32_t(q))) << num << " / " << q;
        }
    }
}

TEST(DrawPolygon, TriangleInsideIsHandedOnInTheCallersArrayAndFills66Pixels) {
    Canvas c(16, 16);
    PolyVertex vs[7] = {V(0, 0), V(10, 0), V(0, 10)};
    EXPECT_EQ(DrawPolygon(&c.target, vs, 3, 0x280, 239 << 16, nullptr, nullptr, nullptr), 0);
    EXPECT_EQ(g_FillSetup.vertices, vs);
    EXPECT_EQ(c.Count(239), 66);
    for (int r = 0; r <= 10; ++r)
        for (int x = 0; x < 16; ++x)
            EXPECT_EQ(c.At(x, r), x <= 10 - r ? 239 : 0) << x << "," << r;
}

TEST(DrawPolygon, DegenerateAndRefusedCalls) {
    Canvas c(16, 16);
    const std::vector<uint8_t> before = c.pixels;
    PolyVertex flat[7] = {V(1, 3), V(5, 3), V(9, 3)};
    EXPECT_EQ(DrawPolygon(&c.target, flat, 3, 0x280, 5 << 16, nullptr, nullptr, nullptr), -1);
    PolyVertex two[6] = {V(1, 1), V(5, 5)};
    EXPECT_EQ(DrawPolygon(&c.target, two, 2, 0x280, 5 << 16, nullptr, nullptr, nullptr), 2);
    PolyVertex right[7] = {V(20, 1), V(30, 1), V(25, 8)};
    EXPECT_EQ(DrawPolygon(&c.target, right, 3, 0x280, 5 << 16, nullptr, nullptr, nullptr), 0);
    // More vertices than the clipper's lists hold: refused, counted, nothing drawn.
    std::vector<PolyVertex> many(kRasterMaxVertices + 5, V(3, 3));
    many[1] = V(12, 3);
    many[2] = V(3, 12);
    const uint32_t refused = g_RasterStats.refusedCalls;
    EXPECT_EQ(DrawPolygon(&c.target, many.data(), kRasterMaxVertices + 1, 0x280, 5 << 16,
                          nullptr, nullptr, nullptr),
              0);
    EXPECT_EQ(g_RasterStats.refusedCalls, refused + 1);
    EXPECT_EQ(c.pixels, before);
}

TEST(DrawPolygon, ModesWithoutRoutineDrawNothingAndAreCounted) {
    Canvas c(16, 16);
    const std::vector<uint8_t> before = c.pixels;
    for (int32_t mode : {0x602, 0x622, 0x000, 0x7FF, 2048, 0x10000, -1, int32_t(0x80000000)}) {
        SCOPED_TRACE(mode);
        PolyVertex vs[7] = {V(0, 0), V(10, 0), V(0, 10)};
        const uint32_t counted = g_RasterStats.unknownModes;
        EXPECT_EQ(DrawPolygon(&c.target, vs, 3, mode, 5 << 16, nullptr, nullptr, nullptr), 0);
        EXPECT_EQ(g_RasterStats.unknownModes, counted + 1);
    }
    EXPECT_EQ(c.pixels, before);
    int routines = 0;
    for (FillRoutine r : g_FillRoutines) routines += r != nullptr;
    EXPECT_EQ(routines, 27);
}

TEST(DrawPolygon, ModesMissingTheirTextureOrTableDrawNothing) {
    Canvas c(16, 16);
    const std::vector<uint8_t> before = c.pixels;
    const RasterTexture empty{nullptr, 0, 0};
    struct Case {
        int32_t mode;
        const RasterTexture* texture;
    } cases[] = {{0x400, nullptr}, {0x610, &empty}, {0x080, nullptr}, {0x240, nullptr},
                 {0x2C0, nullptr}, {0x491, nullptr}};
    Texture tex(4, 4);
    for (const Case& k : cases) {
        SCOPED_TRACE(k.mode);
        PolyVertex vs[7] = {V(0, 0), V(10, 0), V(0, 10)};
        const uint32_t counted = g_RasterStats.missingTables;
        const RasterTexture* t = k.texture ? k.texture : (k.mode == 0x491 ? &tex.tex : nullptr);
        EXPECT_EQ(DrawPolygon(&c.target, vs, 3, k.mode, 5 << 16, t, nullptr, nullptr), 0);
        EXPECT_EQ(g_RasterStats.missingTables, counted + 1);
    }
    EXPECT_EQ(c.pixels, before);
}

TEST(DrawPolygon, OneVertexBeyondTheRightEdgeGivesAQuadWithTwoVerticesOnTheEdge) {
    Canvas c(32, 32);
    c.target.right = 20;
    PolyVertex vs[7] = {V(10, 0), V(30, 10), V(10, 20)};
    EXPECT_EQ(DrawPolygon(&c.target, vs, 3, 0x280, 7 << 16, nullptr, nullptr, nullptr), 0);
    ASSERT_EQ(g_FillSetup.vertexCount, 4);
    EXPECT_EQ(g_FillSetup.vertices, g_ClipScratch);  // one pass: the scratch list
    int onEdge = 0;
    for (int i = 0; i < 4; ++i) onEdge += g_FillSetup.vertices[i].x == 20;
    EXPECT_EQ(onEdge, 2);
    for (int y = 0; y < 32; ++y)
        for (int x = 21; x < 32; ++x) ASSERT_EQ(c.At(x, y), 0);
}

TEST(DrawPolygon, RightThenTopLeavesTheResultInTheCallersArray) {
    Canvas c(32, 32);
    c.target.right = 20;
    c.target.top = 5;
    // Sentinels in the spare slots show which fields the clipper leaves alone.
    PolyVertex vs[7];
    for (PolyVertex& p : vs) p = V(0, 0, 0x5EED, 0x5EED, 0x5EED, 0x5EED);
    vs[0] = V(5, 0, 1 << 16);
    vs[1] = V(30, 0, 1 << 16);
    vs[2] = V(5, 25, 1 << 16);
    EXPECT_EQ(DrawPolygon(&c.target, vs, 3, 0x280, 7 << 16, nullptr, nullptr, nullptr), 0);
    EXPECT_EQ(g_FillSetup.vertices, vs);
    const int n = g_FillSetup.vertexCount;
    ASSERT_GE(n, 3);
    for (int i = 0; i < n; ++i) {
        EXPECT_LE(vs[i].x, 20);
        EXPECT_GE(vs[i].y, 5);
    }
    // The row above the rectangle's top and the columns right of it stay empty.
    for (int x = 0; x < 32; ++x) EXPECT_EQ(c.At(x, 4), 0);
    EXPECT_EQ(c.At(20, 5), 7);
    EXPECT_EQ(c.At(21, 5), 0);
}

TEST(DrawPolygon, ACombClippedIntoTheCallersArrayNeverWritesPastItsRoom) {
    // A comb of 15 teeth whose tips pass the top edge, and one corner beyond the right
    // edge: the right pass goes to the scratch list, the top pass would come back into the
    // caller's array with 45 vertices, more than its count + 4 records.
    constexpr int kTeeth = 15;
    Canvas c(200, 64);
    c.target.right = 180;
    c.target.top = 10;
    std::vector<PolyVertex> comb;
    for (int k = 0; k < kTeeth; ++k) {
        comb.push_back(V(10 + 12 * k, 40));  // a valley inside
        comb.push_back(V(16 + 12 * k, 2));   // a tip above the top edge
    }
    comb.back() = V(195, 50);  // the last tip becomes the corner beyond the right edge
    const int32_t n = int32_t(comb.size());
    // Exactly count + 4 records, so that a write past them is caught.
    auto vs = std::make_unique<PolyVertex[]>(size_t(n) + 4);
    std::copy(comb.begin(), comb.end(), vs.get());
    const uint32_t refused = g_RasterStats.refusedCalls;
    EXPECT_EQ(DrawPolygon(&c.target, vs.get(), n, 0x280, 7 << 16, nullptr, nullptr, nullptr), 0);
    EXPECT_EQ(g_RasterStats.refusedCalls, refused);
    const int32_t clipped = g_FillSetup.vertexCount;
    EXPECT_GT(clipped, n + 4);
    for (int32_t i = 0; i < clipped; ++i) {
        EXPECT_LE(g_FillSetup.vertices[i].x, 180);
        EXPECT_GE(g_FillSetup.vertices[i].y, 10);
    }
    // Nothing above the top or right of the right edge.
    for (int x = 0; x < 200; ++x)
        for (int y = 0; y < 10; ++y) ASSERT_EQ(c.At(x, y), 0) << x << "," << y;
    for (int y = 0; y < 64; ++y)
        for (int x = 181; x < 200; ++x) ASSERT_EQ(c.At(x, y), 0) << x << "," << y;
}

TEST(DrawPolygon, ClippedTexturedVerticesCarryInterpolatedUVButFlatOnesDoNot) {
    Canvas c(64, 64);
    c.target.right = 40;
    Texture tex(64, 64);
    const PolyVertex src[3] = {V(0, 0, 0, 0, 0), V(60, 0, 0, 60 << 16, 0),
                               V(0, 60, 0, 0, 60 << 16)};
    PolyVertex vs[7] = {src[0], src[1], src[2]};
    EXPECT_EQ(DrawPolygon(&c.target, vs, 3, 0x400, 0, &tex.tex, nullptr, nullptr), 0);
    bool found = false;
    for (int i = 0; i < g_FillSetup.vertexCount; ++i) {
        const PolyVertex& p = g_FillSetup.vertices[i];
        if (p.x == 40 && p.y == 0) {
            found = true;
            EXPECT_EQ(p.u, 40 << 16);  // t = 20/60 of the way back from (60, 0)
        }
    }
    EXPECT_TRUE(found);

    // Flat mode: the new vertices' shade stays what the output slot held.
    for (PolyVertex& p : g_ClipScratch) p.shade = 0x5EED;
    PolyVertex flat[7] = {V(0, 0, 3 << 16), V(60, 0, 9 << 16), V(0, 60, 3 << 16)};
    EXPECT_EQ(DrawPolygon(&c.target, flat, 3, 0x280, 1 << 16, nullptr, nullptr, nullptr), 0);
    for (int i = 0; i < g_FillSetup.vertexCount; ++i)
        if (g_FillSetup.vertices[i].x == 40) {
            EXPECT_EQ(g_FillSetup.vertices[i].shade, 0x5EED);
        }
}

TEST(DrawPolygon, ClippedFillEqualsUnclippedFillInsideTheRectangle) {
    // A large quad drawn clipped into a window of a canvas equals the same quad drawn
    // whole on a big canvas and cut to that window.
    Canvas big(200, 200), clipped(200, 200);
    clipped.target.left = 50;
    clipped.target.top = 40;
    clipped.target.right = 150;
    clipped.target.bottom = 160;
    PolyVertex a[8] = {V(20, 10), V(180, 30), V(170, 190), V(30, 170)};
    PolyVertex b[8] = {V(20, 10), V(180, 30), V(170, 190), V(30, 170)};
    EXPECT_EQ(DrawPolygon(&big.target, a, 4, 0x280, 9 << 16, nullptr, nullptr, nullptr), 0);
    EXPECT_EQ(DrawPolygon(&clipped.target, b, 4, 0x280, 9 << 16, nullptr, nullptr, nullptr), 0);
    for (int y = 0; y < 200; ++y)
        for (int x = 0; x < 200; ++x) {
            const bool inside = x >= 50 && x <= 150 && y >= 40 && y <= 160;
            if (!inside) {
                ASSERT_EQ(clipped.At(x, y), 0) << x << "," << y;
            } else {
                ASSERT_EQ(clipped.At(x, y), big.At(x, y)) << x << "," << y;
            }
        }
}

}  // namespace
