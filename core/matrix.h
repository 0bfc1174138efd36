// Small linear algebra of the simulation and the renderer:
//   - FixedMatrix: 4 x 4 16.16 matrices, points as row vectors (p' = p.M + row 3), with
//     the builders and vertex transforms of the software renderer;
//   - FloatMatrix: 4 x 4 single-precision matrices of the hardware renderer, points as
//     column vectors (p' = M.p + column 3), word 15 a scale (1.0 normally);
//   - RotationQ14: 3 x 3 2.14 rotations applied to vectors of 16-bit components
//     (attitudes, gun offsets, eye-relative directions).
// All are plain functions over caller-owned arrays (row-major, element [r][c] at word
// 4r + c, or 3r + c for RotationQ14).
#pragma once

#include <cstdint>

using FixedMatrix = int32_t[16];
using FloatMatrix = float[16];
using RotationQ14 = int16_t[9];

// Points transformed by TransformVertices and TransformPoint (renderer frame statistics;
// the renderer resets it).
extern int32_t g_TransformedVertexCount;
// Eye position in world units, set by the camera set-up; read by ScaleToViewRelative.
extern int32_t g_Eye[3];
// Shift count left by the last ScaleToViewRelative.
extern int16_t g_ViewRelativeShift;

// ---- 16.16 matrices ----
void FixedMatrixIdentity(int32_t* m);
// dst[r][c] = src[c][r]; src and dst distinct.
void TransposeFixedMatrix(const int32_t* src, int32_t* dst);
// Inverse of a rotation plus translation as the renderer uses it: the 3 x 3 part
// transposed, row 3 negated, words 3, 7, 11 and 15 copied; src and dst distinct.
void InvertFixedMatrix(const int32_t* src, int32_t* dst);
// dst = a x b with FixMul products; dst may be a or b.
void FixedMatrixMultiply(const int32_t* a, const int32_t* b, int32_t* dst);
// Rotations by a 16-bit angle, applied to all four rows: A mixes columns 1 and 2,
// B columns 0 and 2, C columns 0 and 1.
void FixedMatrixRotateA(int32_t* m, int32_t angle);
void FixedMatrixRotateB(int32_t* m, int32_t angle);
void FixedMatrixRotateC(int32_t* m, int32_t angle);
// RotateA by a0, then RotateB by a1, then RotateC by a2 (roll, pitch, heading); an angle
// of 0 is skipped.
void FixedMatrixRotateHPR(int32_t* m, int32_t a0, int32_t a1, int32_t a2);
// Columns 0, 1, 2 of every row multiplied by sx, sy, sz (16.16).
void FixedMatrixScale(int32_t* m, int32_t sx, int32_t sy, int32_t sz);
// Adds each row's word 3 times tx, ty, tz to its columns 0, 1, 2 (for an affine matrix:
// adds the translation in whole units to row 3).
void FixedMatrixTranslate(int32_t* m, int32_t tx, int32_t ty, int32_t tz);
// n records of six int32: words 0..2 transformed as a point (with translation), words
// 3..5 copied. src may equal dst. Adds n to g_TransformedVertexCount.
void TransformVertices(const int32_t* src, int32_t* dst, int32_t n, const int32_t* m);
// One point of three int32 turned by the rotation part only (no translation), as for
// normals. src may equal dst. Adds 1 to g_TransformedVertexCount.
void TransformPoint(const int32_t* src, int32_t* dst, const int32_t* m);
// Words 0, 1, 2, 4, 5, 6, 8, 9, 10 and 15 divided by 65536; words 3, 7, 11 converted
// unscaled; 12..14 set to 0. Callers transpose first so the translation lands in 3, 7, 11.
void FixedMatrixToFloat(const int32_t* m, float* out);

// ---- float matrices ----
void MatrixIdentity(float* m);
// count points of three floats turned by the 3 x 3 part. src may equal dst.
void RotatePoints(const float* src, float* dst, int32_t count, const float* m);

// ---- 2.14 rotations of 16-bit vectors (sums accumulated in 32 bits) ----
// As RotateShortVector with a shift of 14 + k. Inline, with RotateShortVector: the flight
// model turns several vectors per aircraft and step.
inline void RotateShortVectorShifted(int16_t* x, int16_t* y, int16_t* z, const int16_t* rotation,
                                     int32_t k) {
    const int32_t vx = *x, vy = *y, vz = *z;
    const int32_t shift = 14 + k;
    // The row's sum wraps to 32 bits; then shifted with truncation toward zero.
    auto row = [&](int r) {
        const int64_t w = static_cast<int32_t>(static_cast<int64_t>(rotation[3 * r]) * vx +
                                               static_cast<int64_t>(rotation[3 * r + 1]) * vy +
                                               static_cast<int64_t>(rotation[3 * r + 2]) * vz);
        return static_cast<int16_t>(w < 0 ? -(-w >> shift) : w >> shift);
    };
    *x = row(0);
    *y = row(1);
    *z = row(2);
}
// Component r = (row r . v) / 16384, truncated toward zero.
inline void RotateShortVector(int16_t* x, int16_t* y, int16_t* z, const int16_t* rotation) {
    RotateShortVectorShifted(x, y, z, rotation, 0);
}
// Turns two rows of a 2.14 matrix: A' = c.A + s.B, B' = c.B - s.A, element by element,
// rounded halves away from zero.
void RotateMatrixRows(int16_t c, int16_t s, int16_t* rowA, int16_t* rowB);
// The vector from g_Eye to (x, y, z) shifted right by the smallest k >= 0 that brings
// every component within -8575..8575; k is left in g_ViewRelativeShift.
void ScaleToViewRelative(int32_t x, int32_t y, int32_t z, int16_t* a, int16_t* b, int16_t* c);
