// The guns and the scene meet: the tracers a burst writes into the weapons' ring leave
// from the muzzles of the pilot's guns (the gun spacing along the aircraft's left axis,
// level with its centre), fly along its forward axis, and the view draws them there, from
// the cockpit and from outside.
#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "render/scene_view.h"
#include "sim/weapons/tests/weapons_fixture.h"
#include "testsupport/scene_rig.h"
#include "testsupport/temp_dir.h"

namespace {

using SceneTracersTest = WeaponsTest;

// The columns of the tracer colour in row `row` (or every row when row < 0).
std::vector<int32_t> TracerColumns(const testsupport::SceneRig& rig, uint8_t colour) {
    std::vector<int32_t> cols;
    const auto& px = const_cast<testsupport::SceneRig&>(rig).pixels();
    for (int32_t i = 0; i < int32_t(px.size()); ++i)
        if (px[size_t(i)] == colour) cols.push_back(i % rig.width());
    return cols;
}

TEST_F(SceneTracersTest, TracersLeaveFromTheMuzzlesAndConvergeAhead) {
    testsupport::TempDir dir;
    testsupport::WriteAirfieldTheater(dir.str());
    Aircraft& a = Plane(2, 0, 100, 200);
    ClearTracers();
    a.weaponState.localBullets = 1;
    a.bulletState.gunSpacing = 24;  // 16 world units either side
    FireGuns(rig.now, a);
    ASSERT_EQ(g_tracers.count, 2);
    const TracerEntry t0 = g_tracers.entries[0], t1 = g_tracers.entries[1];
    // Level, heading 0: the muzzles lie on the left axis (y) either side of the centre, at
    // its height, and both fly along the forward axis (x).
    EXPECT_EQ(t0.x, t1.x);
    EXPECT_EQ(t0.z, t1.z);
    EXPECT_EQ(t0.y + t1.y, 2 * a.fineY);
    EXPECT_EQ(std::abs(t0.y - t1.y), 2 * 24 * 16 / 24);
    EXPECT_GT(t0.vx, 0);
    EXPECT_EQ(t0.vy, 0);
    EXPECT_EQ(t0.vz, 0);

    const uint8_t colour = 0xEE;
    // From the cockpit: the two tracers stay either side of the view's centre column and
    // close in on it as they fly out.
    {
        testsupport::SceneRig scene(dir.str(), testsupport::kAirfieldTerrain, 320, 240);
        scene.SetEye(a.fineX, a.fineY, t0.z, 900, 0);  // compass 90: along +x
        std::vector<int32_t> spread;
        for (uint32_t dt = 1; dt <= 3; ++dt) {
            OutsideViewFrame f;
            f.now = rig.now + dt;
            f.tracers = &g_tracers;
            f.projectileColour = colour;
            scene.Render(f);
            const std::vector<int32_t> cols = TracerColumns(scene, colour);
            ASSERT_EQ(cols.size(), 2u) << dt;
            const int32_t lo = std::min(cols[0], cols[1]), hi = std::max(cols[0], cols[1]);
            EXPECT_LT(lo, 160);
            EXPECT_GT(hi, 159);
            EXPECT_LE(std::abs((lo + hi) - 319), 2) << "symmetric about the centre";
            spread.push_back(hi - lo);
        }
        EXPECT_GT(spread[0], spread[1]);
        EXPECT_GT(spread[1], spread[2]);
    }
    // From outside, behind and above: the tracers leave level with the aircraft either
    // side of it, one on each side of its screen column.
    {
        ClearTracers();
        FireGuns(rig.now, a);
        testsupport::SceneRig scene(dir.str(), testsupport::kAirfieldTerrain, 320, 240);
        scene.SetEye(a.fineX - 400, a.fineY, t0.z, 900, 0);
        OutsideViewFrame f;
        f.now = rig.now + 1;
        f.tracers = &g_tracers;
        f.projectileColour = colour;
        scene.Render(f);
        const std::vector<int32_t> cols = TracerColumns(scene, colour);
        ASSERT_EQ(cols.size(), 2u);
        EXPECT_LE(std::abs((cols[0] + cols[1]) - 319), 2);
        // 750 units ahead of the eye, 16 to either side: about 3.4 pixels each way.
        EXPECT_GE(std::abs(cols[0] - cols[1]), 6);
        EXPECT_LE(std::abs(cols[0] - cols[1]), 8);
    }
    ClearTracers();
}

}  // namespace
