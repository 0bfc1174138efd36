#include "testsupport/float_matrix.h"

#include <gtest/gtest.h>

#include "core/matrix.h"

namespace {

// The point (x, y, z) through m, as the hardware renderer applies a matrix.
void Apply(const float* m, const float* p, float* out) {
    for (int r = 0; r < 3; ++r) out[r] = m[4 * r] * p[0] + m[4 * r + 1] * p[1] + m[4 * r + 2] * p[2] + m[4 * r + 3];
}

TEST(FloatMatrix, QuarterTurnsMoveTheAxes) {
    const float x[3] = {1, 0, 0};
    float m[16], q[3];
    MatrixIdentity(m);
    testsupport::RotateFloatMatrixXY(m, 0.25f);
    Apply(m, x, q);
    EXPECT_NEAR(q[0], 0.0f, 1e-6);
    EXPECT_NEAR(q[1], 1.0f, 1e-6);
    MatrixIdentity(m);
    testsupport::RotateFloatMatrixXZ(m, 0.25f);
    Apply(m, x, q);
    EXPECT_NEAR(q[0], 0.0f, 1e-6);
    EXPECT_NEAR(q[2], -1.0f, 1e-6);
}

TEST(FloatMatrix, MultiplyAppliesAFirstThenB) {
    float a[16], b[16], out[16];
    MatrixIdentity(a);
    a[3] = 10;
    MatrixIdentity(b);
    testsupport::RotateFloatMatrixXY(b, 0.25f);
    b[12] = 7;  // the bottom row of b only reaches out[15]
    testsupport::MultiplyFloatMatrices(a, b, out);
    const float p[3] = {1, 0, 0};
    float viaOut[3], viaA[3], viaBoth[3];
    Apply(out, p, viaOut);
    Apply(a, p, viaA);
    Apply(b, viaA, viaBoth);
    for (int i = 0; i < 3; ++i) EXPECT_NEAR(viaOut[i], viaBoth[i], 1e-5) << i;
    EXPECT_NEAR(viaOut[1], 11.0f, 1e-5);
    EXPECT_EQ(out[12], 0.0f);
    EXPECT_EQ(out[15], 71.0f);  // b[3][k].a[k][3] summed: 7 x 10 + 1 x 1
}

}  // namespace
