// Float matrices built for the hardware renderer's tests: turns and products in the
// renderer's form (column vectors, p' = M.p + column 3, word 15 a scale).
#pragma once

namespace testsupport {

// Left-multiplies m by a rotation of `turns` of a full turn mixing rows 0 and 1 (XY) or
// rows 2 and 0 (XZ), all four columns.
void RotateFloatMatrixXY(float* m, float turns);
void RotateFloatMatrixXZ(float* m, float turns);
// out = b x a (a applied to a point first, then b); out distinct from a and b.
void MultiplyFloatMatrices(const float* a, const float* b, float* out);

}  // namespace testsupport
