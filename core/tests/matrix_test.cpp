/*
 * Checks three matrix forms that share no layout: 4x4 fixed-point with 65536 as 1.0 and the
 * translation in the last row, 4x4 float with the translation in the last column, and 3x3 16-bit
 * rotations with 16384 as 1.0. Results are compared exactly, so the order of rounding counts as
 * much as the formulas. The vertex counter, the eye position and the view shift are globals, which
 * the tests set before they rely on them.
 */
#include "core/matrix.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

#include "core/fixed_math.h"

namespace {

// A matrix with no zero and no special entry, so that aliasing mistakes show.
void FillSample(int32_t* m) {
    // Stored row by row. The last column is 0, 0, 0, 1.0 and the last row is a translation in raw
    // units, not scaled by 65536.
    const int32_t values[16] = {60000,  -7000, 12000, 0,     3000,  61000, -9000, 0,
                                -11000, 8000,  59000, 0,     1234,  -5678, 910,   65536};
    // The size has to come from the array: m is a pointer here, and the caller must provide 16
    // words.
    std::memcpy(m, values, sizeof values);
}

TEST(FixedMatrix, IdentityTransposeInvert) {
    FixedMatrix m;
    FixedMatrixIdentity(m);
    // In a 4x4 array the diagonal is at indexes 0, 5, 10 and 15, the multiples of 5.
    for (int i = 0; i < 16; ++i) EXPECT_EQ(m[i], i % 5 == 0 ? 65536 : 0) << i;

    FixedMatrix a;
    FillSample(a);
    FixedMatrix t;
    TransposeFixedMatrix(a, t);
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c) EXPECT_EQ(t[4 * r + c], a[4 * c + r]);

    FixedMatrix inv;
    InvertFixedMatrix(a, inv);
    // The inverse is built without division: the 3x3 part is transposed, which inverts a pure
    // rotation, and the translation words are negated as they stand, without being turned.
    for (int r = 0; r < 3; ++r) {
        for (int c = 0; c < 3; ++c) EXPECT_EQ(inv[4 * r + c], a[4 * c + r]);
        EXPECT_EQ(inv[4 * r + 3], a[4 * r + 3]);
        EXPECT_EQ(inv[12 + r], -a[12 + r]);
    }
    EXPECT_EQ(inv[15], a[15]);
}

TEST(FixedMatrix, MultiplyMayWriteIntoEitherOperand) {
    FixedMatrix a, b, separate;
    FillSample(a);
    FixedMatrixIdentity(b);
    FixedMatrixRotateHPR(b, 3000, -7000, 20000);
    FixedMatrixMultiply(a, b, separate);
    for (int r = 0; r < 4; ++r) {
        for (int c = 0; c < 4; ++c) {
            int32_t sum = 0;
            // Each product is brought back to fixed point before it is added. Adding the full
            // products and scaling once could differ in the last bits, and the comparison is
            // exact.
            for (int k = 0; k < 4; ++k) sum += FixMul(a[4 * r + k], b[4 * k + c]);
            EXPECT_EQ(separate[4 * r + c], sum);
        }
    }
    FixedMatrix intoA;
    std::memcpy(intoA, a, sizeof a);
    // With the output on top of an operand, a result word written early would spoil later sums
    // unless the product is held aside first.
    FixedMatrixMultiply(intoA, b, intoA);
    EXPECT_EQ(0, std::memcmp(intoA, separate, sizeof separate));
    FixedMatrix intoB;
    std::memcpy(intoB, b, sizeof b);
    FixedMatrixMultiply(a, intoB, intoB);
    EXPECT_EQ(0, std::memcmp(intoB, separate, sizeof separate));
}

TEST(FixedMatrix, RotateHPR) {
    FixedMatrix m, before;
    FillSample(m);
    std::memcpy(before, m, sizeof m);
    // Zero angles must leave every word bit for bit as it was, with no rounding loss.
    FixedMatrixRotateHPR(m, 0, 0, 0);
    EXPECT_EQ(0, std::memcmp(m, before, sizeof m));

    FixedMatrixIdentity(m);
    // 16384 is a quarter turn, with cosine 0 and sine 65536. A turns columns 1 and 2: [r][1] =
    // [r][1].c - [r][2].s and [r][2] = [r][1].s + [r][2].c, which gives the two signs below.
    FixedMatrixRotateHPR(m, 16384, 0, 0);
    EXPECT_EQ(m[5], 0);
    EXPECT_EQ(m[10], 0);
    EXPECT_EQ(m[6], 65536);
    EXPECT_EQ(m[9], -65536);
    EXPECT_EQ(m[0], 65536);
    EXPECT_EQ(m[15], 65536);

    // B by a quarter turn: [r][0] = [r][0].c + [r][2].s, [r][2] = [r][2].c - [r][0].s.
    FixedMatrixIdentity(m);
    FixedMatrixRotateB(m, 16384);
    EXPECT_EQ(m[0], 0);
    EXPECT_EQ(m[2], -65536);
    EXPECT_EQ(m[8], 65536);
    EXPECT_EQ(m[10], 0);
    // C by a quarter turn: [r][0] = [r][0].c - [r][1].s, [r][1] = [r][0].s + [r][1].c.
    FixedMatrixIdentity(m);
    FixedMatrixRotateC(m, 16384);
    EXPECT_EQ(m[0], 0);
    EXPECT_EQ(m[1], 65536);
    EXPECT_EQ(m[4], -65536);
    EXPECT_EQ(m[5], 0);

    // The translation row turns too; the order is A, then B, then C.
    FixedMatrix hpr, steps;
    FillSample(hpr);
    FillSample(steps);
    FixedMatrixRotateHPR(hpr, 1000, 2000, 3000);
    FixedMatrixRotateA(steps, 1000);
    FixedMatrixRotateB(steps, 2000);
    FixedMatrixRotateC(steps, 3000);
    EXPECT_EQ(0, std::memcmp(hpr, steps, sizeof hpr));
    EXPECT_NE(hpr[12], 1234);
}

TEST(FixedMatrix, ScaleAndTranslate) {
    FixedMatrix m;
    FixedMatrixIdentity(m);
    FixedMatrixScale(m, 2 * 65536, 65536 / 2, 3 * 65536);
    EXPECT_EQ(m[0], 131072);
    EXPECT_EQ(m[5], 32768);
    EXPECT_EQ(m[10], 196608);
    // Each row gains its word 3 times the offset. Only the last row has 1.0 there, so it alone
    // receives 100, -200 and 300.
    FixedMatrixTranslate(m, 100, -200, 300);
    EXPECT_EQ(m[12], 100);
    EXPECT_EQ(m[13], -200);
    EXPECT_EQ(m[14], 300);
    EXPECT_EQ(m[0], 131072);  // rows whose word 3 is 0 do not change
}

TEST(FixedMatrix, TransformVerticesAddsTranslationAndCopiesTheRest) {
    FixedMatrix m;
    FixedMatrixIdentity(m);
    m[12] = 100;
    m[13] = 200;
    m[14] = 300;
    // A vertex is six words: the first three are the position, the other three pass through
    // untouched, whatever their values.
    int32_t src[12] = {1, 2, 3, 44, 55, 66, -1000, 0, 70000, -1, 0x7fffffff, 9};
    int32_t dst[12];
    g_TransformedVertexCount = 5;
    TransformVertices(src, dst, 2, m);
    const int32_t expected[12] = {101, 202, 303, 44, 55, 66, -900, 200, 70300, -1, 0x7fffffff, 9};
    for (int i = 0; i < 12; ++i) EXPECT_EQ(dst[i], expected[i]) << i;
    // The count is added to the running total, 5 + 2, and does not replace it.
    EXPECT_EQ(g_TransformedVertexCount, 7);

    // In place, with a rotation: the same as into a separate buffer.
    FixedMatrixRotateHPR(m, 5000, 6000, 7000);
    int32_t separate[12];
    TransformVertices(src, separate, 2, m);
    // This call has to come second, since it overwrites the source. It works only if all three
    // coordinates are read before the first is written.
    TransformVertices(src, src, 2, m);
    EXPECT_EQ(0, std::memcmp(src, separate, sizeof src));
    EXPECT_EQ(g_TransformedVertexCount, 11);
}

TEST(FixedMatrix, TransformPointTurnsWithoutTranslation) {
    FixedMatrix m;
    FixedMatrixIdentity(m);
    FixedMatrixRotateC(m, 16384);
    // Set after the rotation, which would otherwise have turned it as well. The result shows that
    // it is ignored.
    m[12] = 999;
    int32_t p[3] = {65536, 0, 7};
    g_TransformedVertexCount = 0;
    TransformPoint(p, p, m);  // in place
    EXPECT_EQ(p[0], 0);
    EXPECT_EQ(p[1], 65536);
    EXPECT_EQ(p[2], 7);
    EXPECT_EQ(g_TransformedVertexCount, 1);
}

TEST(FixedMatrix, ToFloat) {
    int32_t m[16] = {65536, 32768, -65536, 5, 0, 65536, 0, -7, 0, 0, 131072, 9, 1, 2, 3, 65536};
    float f[16];
    FixedMatrixToFloat(m, f);
    // Most rotation words are divided by 65536, but words 3, 7 and 11 are converted unscaled: 5,
    // -7, 9. The translation 1, 2, 3 is replaced by exact zeros.
    const float expected[16] = {1.0f, 0.5f, -1.0f, 5.0f, 0, 1.0f, 0, -7.0f, 0, 0, 2.0f, 9.0f, 0, 0, 0, 1.0f};
    for (int i = 0; i < 16; ++i) EXPECT_EQ(f[i], expected[i]) << i;
}

TEST(FloatMatrix, RotatePointsLeavesOutTheTranslation) {
    float m[16];
    MatrixIdentity(m);
    m[3] = 1;
    m[7] = 2;
    m[11] = 3;
    float pts[3] = {4, 5, 6};
    RotatePoints(pts, pts, 1, m);  // the translation column is not used
    EXPECT_EQ(pts[0], 4.0f);
    EXPECT_EQ(pts[2], 6.0f);
}

const int16_t kIdentityQ14[9] = {16384, 0, 0, 0, 16384, 0, 0, 0, 16384};

TEST(RotationQ14, RotateShortVectorTruncatesTowardZero) {
    int16_t x = 1234, y = -32768, z = 32767;
    RotateShortVector(&x, &y, &z, kIdentityQ14);
    EXPECT_EQ(x, 1234);
    EXPECT_EQ(y, -32768);
    EXPECT_EQ(z, 32767);

    const int16_t minusOne[9] = {-1, 0, 0, 0, 0, 0, 0, 0, 0};
    x = 1, y = 0, z = 0;
    RotateShortVector(&x, &y, &z, minusOne);
    EXPECT_EQ(x, 0);  // -1 / 16384 truncates to 0, not -1
    EXPECT_EQ(y, 0);
    EXPECT_EQ(z, 0);

    // 3 x 8192 / 16384 is 1.5 and gives 1; -1.5 gives -1, where an arithmetic right shift would
    // give -2.
    const int16_t half[9] = {8192, 0, 0, 0, -8192, 0, 0, 0, 8192};
    x = 3, y = 3, z = -3;
    RotateShortVector(&x, &y, &z, half);
    EXPECT_EQ(x, 1);
    EXPECT_EQ(y, -1);
    EXPECT_EQ(z, -1);

    x = 1000, y = -1000, z = 7;
    // The shift divides by a further 4, again toward zero: 7 / 4 gives 1.
    RotateShortVectorShifted(&x, &y, &z, kIdentityQ14, 2);
    EXPECT_EQ(x, 250);
    EXPECT_EQ(y, -250);
    EXPECT_EQ(z, 1);
}

TEST(RotationQ14, RotateMatrixRowsRoundsHalvesAwayFromZero) {
    int16_t a[3] = {100, -200, 16384}, b[3] = {7, 8, -9};
    RotateMatrixRows(16384, 0, a, b);
    EXPECT_EQ(a[0], 100);
    EXPECT_EQ(a[2], 16384);
    EXPECT_EQ(b[1], 8);
    EXPECT_EQ(b[2], -9);

    // The rows are combined as A' = A.c + B.s and B' = B.c - A.s, so B' needs the old A and both
    // must be computed before either is stored.
    RotateMatrixRows(0, 16384, a, b);  // a quarter turn: A' = B, B' = -A
    EXPECT_EQ(a[0], 7);
    EXPECT_EQ(a[2], -9);
    EXPECT_EQ(b[0], -100);
    EXPECT_EQ(b[1], 200);

    int16_t p[3] = {1, -1, 0}, q[3] = {0, 0, 0};
    RotateMatrixRows(8192, 0, p, q);  // 0.5 and -0.5 round away from zero
    EXPECT_EQ(p[0], 1);
    EXPECT_EQ(p[1], -1);
}

TEST(RotationQ14, ScaleToViewRelative) {
    struct Case { int32_t x, y, z; int16_t a, b, c, shift; };
    // The largest magnitude must fit in 8575 after the shift, and the limit is applied before bits
    // are lost: 17151 / 2 is above 8575, so it is shifted twice, to 4287. The shift rounds down,
    // which is why -1 is still -1 after 18 steps.
    const Case cases[] = {
        {8575, 0, 0, 8575, 0, 0, 0},
        {8576, 0, 0, 4288, 0, 0, 1},
        {0, -8576, 3, 0, -4288, 1, 1},
        {17150, 17149, -17150, 8575, 8574, -8575, 1},
        {17151, 0, 0, 4287, 0, 0, 2},
        {17152, 0, 0, 4288, 0, 0, 2},
        {2147483647, 0, -1, 8191, 0, -1, 18},
    };
    g_Eye[0] = g_Eye[1] = g_Eye[2] = 0;
    for (const Case& c : cases) {
        int16_t a, b, cc;
        ScaleToViewRelative(c.x, c.y, c.z, &a, &b, &cc);
        EXPECT_EQ(a, c.a) << c.x;
        EXPECT_EQ(b, c.b) << c.x;
        EXPECT_EQ(cc, c.c) << c.x;
        EXPECT_EQ(g_ViewRelativeShift, c.shift) << c.x;
    }
    g_Eye[0] = 1000;
    g_Eye[1] = -1000;
    g_Eye[2] = 50;
    int16_t a, b, c;
    // The eye is subtracted first: 9576 - 1000 = 8576, just over the limit, so one shift gives
    // 4288.
    ScaleToViewRelative(9576, -1000, 50, &a, &b, &c);
    EXPECT_EQ(a, 4288);
    EXPECT_EQ(b, 0);
    EXPECT_EQ(g_ViewRelativeShift, 1);
    // The eye is global, so it goes back to zero for whatever runs next.
    g_Eye[0] = g_Eye[1] = g_Eye[2] = 0;
}

}  // namespace
