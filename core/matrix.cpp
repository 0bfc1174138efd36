/*
 * Builds and applies 4x4 matrices and small rotations in 16.16, float and 2.14. A 16.16 matrix is
 * stored by rows and a point is a row vector multiplied by it, with the translation in elements 12
 * to 14. The rotate, scale and translate calls edit a matrix in place and act after what it
 * already holds, so their order matters. The 16.16 transforms add to g_TransformedVertexCount;
 * ScaleToViewRelative works from g_Eye and leaves its shift in g_ViewRelativeShift.
 */
#include "core/matrix.h"

#include <cstring>

#include "core/fixed_math.h"

int32_t g_TransformedVertexCount = 0;
int32_t g_Eye[3] = {0, 0, 0};
int16_t g_ViewRelativeShift = 0;

// ---- 16.16 matrices ----

void FixedMatrixIdentity(int32_t* m) {
    for (int i = 0; i < 16; ++i) m[i] = (i % 5 == 0) ? 65536 : 0;
}

// src and dst must be different arrays: in place, elements would be overwritten before they are
// read.
void TransposeFixedMatrix(const int32_t* src, int32_t* dst) {
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c) dst[4 * r + c] = src[4 * c + r];
}

void InvertFixedMatrix(const int32_t* src, int32_t* dst) {
    for (int r = 0; r < 3; ++r) {
        for (int c = 0; c < 3; ++c) dst[4 * r + c] = src[4 * c + r];
        dst[4 * r + 3] = src[4 * r + 3];
        dst[12 + r] = -src[12 + r];
    }
    dst[15] = src[15];
}

void FixedMatrixMultiply(const int32_t* a, const int32_t* b, int32_t* dst) {
    // The product is built aside so that dst may be a or b. A point goes through a first, then b.
    int32_t t[16];
    for (int r = 0; r < 4; ++r) {
        for (int c = 0; c < 4; ++c) {
            int32_t sum = 0;
            for (int k = 0; k < 4; ++k) sum += FixMul(a[4 * r + k], b[4 * k + c]);
            t[4 * r + c] = sum;
        }
    }
    std::memcpy(dst, t, sizeof t);
}

namespace {

// Turns columns i and j of every row: col i' = col i.c - col j.s, col j' = col i.s + col j.c.
void RotateColumns(int32_t* m, int32_t angle, int i, int j) {
    int32_t s, c;
    SinCos16(angle, &s, &c);
    // Row 3 is turned too, so a translation already in the matrix swings round with the axes.
    for (int r = 0; r < 4; ++r) {
        int32_t* row = m + 4 * r;
        int32_t vi = row[i];
        int32_t vj = row[j];
        row[i] = FixMul(vi, c) - FixMul(vj, s);
        row[j] = FixMul(vi, s) + FixMul(vj, c);
    }
}

}  // namespace

void FixedMatrixRotateA(int32_t* m, int32_t angle) { RotateColumns(m, angle, 1, 2); }

void FixedMatrixRotateB(int32_t* m, int32_t angle) {
    // [r][0] = [r][0].c + [r][2].s, [r][2] = [r][2].c - [r][0].s: the column pair (2, 0).
    RotateColumns(m, angle, 2, 0);
}

void FixedMatrixRotateC(int32_t* m, int32_t angle) { RotateColumns(m, angle, 0, 1); }

void FixedMatrixRotateHPR(int32_t* m, int32_t a0, int32_t a1, int32_t a2) {
    // A zero angle has sine 0 and cosine 65536, which would leave the matrix unchanged, so
    // skipping it only saves work.
    if (a0 != 0) FixedMatrixRotateA(m, a0);
    if (a1 != 0) FixedMatrixRotateB(m, a1);
    if (a2 != 0) FixedMatrixRotateC(m, a2);
}

void FixedMatrixScale(int32_t* m, int32_t sx, int32_t sy, int32_t sz) {
    for (int r = 0; r < 4; ++r) {
        int32_t* row = m + 4 * r;
        row[0] = FixMul(row[0], sx);
        row[1] = FixMul(row[1], sy);
        row[2] = FixMul(row[2], sz);
    }
}

void FixedMatrixTranslate(int32_t* m, int32_t tx, int32_t ty, int32_t tz) {
    for (int r = 0; r < 4; ++r) {
        int32_t* row = m + 4 * r;
        // With a fourth column of 0, 0, 0, 65536 only row 3 changes, by exactly tx, ty and tz.
        row[0] += FixMul(row[3], tx);
        row[1] += FixMul(row[3], ty);
        row[2] += FixMul(row[3], tz);
    }
}

void TransformVertices(const int32_t* src, int32_t* dst, int32_t n, const int32_t* m) {
    for (int32_t i = 0; i < n; ++i, src += 6, dst += 6) {
        // All six values are read before any is written, so dst may equal src.
        int32_t x = src[0], y = src[1], z = src[2];
        int32_t w3 = src[3], w4 = src[4], w5 = src[5];
        for (int c = 0; c < 3; ++c)
            dst[c] = FixMul(x, m[c]) + FixMul(y, m[4 + c]) + FixMul(z, m[8 + c]) + m[12 + c];
        dst[3] = w3;
        dst[4] = w4;
        dst[5] = w5;
    }
    if (n > 0) g_TransformedVertexCount += n;
}

void TransformPoint(const int32_t* src, int32_t* dst, const int32_t* m) {
    int32_t x = src[0], y = src[1], z = src[2];
    // Row 3 is left out: the point is turned and scaled but not moved.
    for (int c = 0; c < 3; ++c) dst[c] = FixMul(x, m[c]) + FixMul(y, m[4 + c]) + FixMul(z, m[8 + c]);
    g_TransformedVertexCount += 1;
}

void FixedMatrixToFloat(const int32_t* m, float* out) {
    static const int kScaled[] = {0, 1, 2, 4, 5, 6, 8, 9, 10, 15};
    for (int i : kScaled) out[i] = static_cast<float>(m[i]) / 65536.0f;
    // The fourth column is converted without the division by 65536, and the translation is
    // dropped.
    out[3] = static_cast<float>(m[3]);
    out[7] = static_cast<float>(m[7]);
    out[11] = static_cast<float>(m[11]);
    out[12] = out[13] = out[14] = 0.0f;
}

// ---- float matrices ----

void MatrixIdentity(float* m) {
    for (int i = 0; i < 16; ++i) m[i] = (i % 5 == 0) ? 1.0f : 0.0f;
}

void RotatePoints(const float* src, float* dst, int32_t count, const float* m) {
    for (int32_t i = 0; i < count; ++i, src += 3, dst += 3) {
        float x = src[0], y = src[1], z = src[2];
        // Here each row is multiplied with the point as a column, the opposite of TransformPoint.
        for (int r = 0; r < 3; ++r) dst[r] = m[4 * r] * x + m[4 * r + 1] * y + m[4 * r + 2] * z;
    }
}

// ---- 2.14 rotations ----

namespace {

// Divide by 16384 rounding to nearest, halves away from zero.
int16_t RoundQ14(int32_t v) {
    // Rounding the magnitude keeps both signs alike: 8192 gives 1 and -8192 gives -1, where adding
    // 8192 and shifting would give 0. In 64 bits the most negative value can be negated.
    int64_t w = v;
    if (w < 0) return static_cast<int16_t>(-((-w + 8192) >> 14));
    return static_cast<int16_t>((w + 8192) >> 14);
}

}  // namespace

void RotateMatrixRows(int16_t c, int16_t s, int16_t* rowA, int16_t* rowB) {
    for (int k = 0; k < 3; ++k) {
        int32_t a = rowA[k];
        int32_t b = rowB[k];
        rowA[k] = RoundQ14(static_cast<int32_t>(int64_t{c} * a + int64_t{s} * b));
        rowB[k] = RoundQ14(static_cast<int32_t>(int64_t{c} * b - int64_t{s} * a));
    }
}

namespace {

int64_t Magnitude(int32_t v) { return v < 0 ? -static_cast<int64_t>(v) : v; }

}  // namespace

void ScaleToViewRelative(int32_t x, int32_t y, int32_t z, int16_t* a, int16_t* b, int16_t* c) {
    int32_t dx = x - g_Eye[0];
    int32_t dy = y - g_Eye[1];
    int32_t dz = z - g_Eye[2];
    int64_t m = Magnitude(dx);
    if (Magnitude(dy) > m) m = Magnitude(dy);
    if (Magnitude(dz) > m) m = Magnitude(dz);
    int32_t k = 0;
    // Finds the smallest shift that brings the largest offset within 8575: for 20000 the limit
    // goes 8575, 17150, 34300, so k is 2 and the offset becomes 5000. The limit can pass the
    // 32-bit range, hence 64 bits. One shift for all three axes keeps the direction, apart from
    // rounding down.
    int64_t limit = 8575;
    while (m > limit) {
        limit *= 2;
        ++k;
    }
    *a = static_cast<int16_t>(dx >> k);
    *b = static_cast<int16_t>(dy >> k);
    *c = static_cast<int16_t>(dz >> k);
    g_ViewRelativeShift = static_cast<int16_t>(k);
}
