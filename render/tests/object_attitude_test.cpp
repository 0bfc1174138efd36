// An object shape turns as the aircraft flies: its nose (file +x, model -y) onto the flight
// path, its left wing (file +y, model +x) onto the aircraft's left, its roof (z) onto the
// aircraft's roof, for any heading, pitch and bank (the rotation both renderers and the
// shadow turn a shape with).
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "core/fixed_math.h"
#include "core/matrix.h"
#include "render/object_draw.h"
#include "sim/model/flight_model.h"

namespace {

struct AttitudeCase {
    int16_t heading, pitch, bank;
};

// The flight model's attitude matrix (2.14, columns nose, left wing, roof).
void AttitudeFlightAxes(const AttitudeCase& c, int16_t* out) {
    int16_t sh, ch, sp, cp, sb, cb;
    SinCosTenths(c.heading, &sh, &ch);
    SinCosTenths(c.pitch, &sp, &cp);
    SinCosTenths(c.bank, &sb, &cb);
    OrientFromAngles(out, sp, cp, sh, ch, sb, cb);
}

const AttitudeCase kAttitudeCases[] = {
    {0, 0, 0},       {900, 0, 0},    {1800, 0, 0},    {2700, 0, 0},    {450, 0, 0},
    {0, 300, 0},     {0, -450, 0},   {0, 0, 300},     {0, 0, -600},    {1350, 200, 700},
    {3100, -350, -1200}, {600, 450, 900}, {2000, 800, 1700},
};

// Model axes of the shape's nose, left wing and roof, a 2.14 unit each (model x = file y,
// model y = -file x).
const int32_t kModelNose[3] = {0, -16384, 0}, kModelLeft[3] = {16384, 0, 0}, kModelRoof[3] = {0, 0, 16384};

TEST(ObjectAttitude, ShapeAxesFollowTheFlightModelsAttitude) {
    for (const AttitudeCase& c : kAttitudeCases) {
        SCOPED_TRACE("heading " + std::to_string(c.heading) + " pitch " + std::to_string(c.pitch) + " bank " +
                     std::to_string(c.bank));
        int16_t orient[9];
        AttitudeFlightAxes(c, orient);
        int32_t m[16];
        ObjectRotationMatrix(c.heading, c.pitch, c.bank, 0x10000, m);
        const int32_t* axes[3] = {kModelNose, kModelLeft, kModelRoof};
        for (int k = 0; k < 3; ++k) {
            int32_t world[3];
            TransformPoint(axes[k], world, m);
            for (int i = 0; i < 3; ++i)
                EXPECT_NEAR(world[i], orient[i * 3 + k], 200) << "axis " << k << " component " << i;
        }
    }
}

}  // namespace
