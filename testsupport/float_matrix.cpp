/*
 * Rotates and multiplies 4x4 float matrices stored row by row. Both rotations change two rows in
 * place through RotateRows.
 */
#include "testsupport/float_matrix.h"

#include <cmath>

namespace testsupport {

namespace {

// Row i' = c.row i - s.row j, row j' = c.row j + s.row i.
void RotateRows(float* m, float turns, int i, int j) {
    // One turn is a full circle: 0.25 makes row i the negated old row j, and row j the old row i.
    const double angle = static_cast<double>(turns) * 6.283185307;
    const float c = static_cast<float>(std::cos(angle)), s = static_cast<float>(std::sin(angle));
    for (int col = 0; col < 4; ++col) {
        // Both old values are read first, since each result needs both.
        const float vi = m[4 * i + col], vj = m[4 * j + col];
        m[4 * i + col] = c * vi - s * vj;
        m[4 * j + col] = c * vj + s * vi;
    }
}

}  // namespace

void RotateFloatMatrixXY(float* m, float turns) { RotateRows(m, turns, 0, 1); }

// The order 2, 0 sets the direction; swapping the rows would turn the other way.
void RotateFloatMatrixXZ(float* m, float turns) { RotateRows(m, turns, 2, 0); }

// Computes b times a. out must not overlap a or b, which are still read while it is written.
void MultiplyFloatMatrices(const float* a, const float* b, float* out) {
    for (int r = 0; r < 3; ++r) {
        for (int c = 0; c < 4; ++c) {
            float sum = 0.0f;
            for (int k = 0; k < 4; ++k) sum += b[4 * r + k] * a[4 * k + c];
            out[4 * r + c] = sum;
        }
    }
    out[12] = out[13] = out[14] = 0.0f;
    float w = 0.0f;
    for (int k = 0; k < 4; ++k) w += b[12 + k] * a[4 * k + 3];
    out[15] = w;
}

}  // namespace testsupport
