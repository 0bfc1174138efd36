// A duel of two aircraft of the flight model: a computer fighter closes from astern and
// fires; its target takes hits, fails and falls. The same seed gives the same outcome.
#include <gtest/gtest.h>

#include "sim/weapons/tests/weapons_fixture.h"

namespace {

struct Outcome {
    int ticks = -1;          // until the target's flight ended
    int endReason = -100;
    int16_t hitPoints = 84;
    DamageState damage{};
    int32_t credit = 0;      // the shooter's share of the target's damage
    int32_t shooterAmmo = 0;
    bool operator==(const Outcome& o) const {
        return ticks == o.ticks && endReason == o.endReason && hitPoints == o.hitPoints &&
               damage.failures == o.damage.failures && damage.fuelLeak == o.damage.fuelLeak &&
               damage.propeller == o.damage.propeller &&
               damage.engineDamage == o.damage.engineDamage &&
               damage.controls == o.damage.controls && credit == o.credit &&
               shooterAmmo == o.shooterAmmo;
    }
};

class DuelTest : public WeaponsTest {
protected:
    void SetUp() override {
        WeaponsTest::SetUp();
        // Fighter-sized shapes (a hit radius of 6 units, 18 with the factor).
        shape_.sizeWords = {144, 144};
        SetPlaneShape(2, &shape_);
        SetPlaneShape(7, &shape_);
    }
    void TearDown() override {
        SetPlaneShape(2, nullptr);
        SetPlaneShape(7, nullptr);
        WeaponsTest::TearDown();
    }
    PlaneShape shape_;

    Outcome Fly(uint32_t seed) {
        ResetWeaponTables();
        rig.NewFlight();
        fh.endReason = -100;
        SetTick(1000);
        Aircraft& target = Plane(2, 2, 250, 0, 1);   // P-51D ahead
        Aircraft& shooter = Plane(7, 1, 0, 0, 2);    // closing from astern
        shooter.flags = static_cast<int16_t>(shooter.flags | kAircraftComputer);
        target.flags = static_cast<int16_t>(target.flags | kAircraftComputer);
        target.altitude = shooter.altitude;
        SetAutopilot(1, shooter);
        SetAutopilot(1, target);
        g_randomState = seed;
        shooter.weaponState.firingUntil = static_cast<int32_t>(rig.now) + 100000;
        Outcome o;
        for (int i = 1; i <= 1200; ++i) {
            SetTick(rig.now + 1);
            for (Aircraft* a : {&shooter, &target}) {
                SelectAircraft(a);
                StepAircraft(rig.now);
            }
            if (fh.endReason != -100) {
                o.ticks = i;
                break;
            }
        }
        o.endReason = fh.endReason;
        o.hitPoints = target.hitPoints;
        o.damage = g_damageStates[2];
        o.credit = target.damageBySlot[1];
        o.shooterAmmo = shooter.weaponState.ammunition;
        return o;
    }
};

TEST_F(DuelTest, TargetTakesHitsFailsAndFalls) {
    const Outcome o = Fly(4242);
    EXPECT_EQ(o.endReason, 2);  // shot down
    EXPECT_GT(o.ticks, 0);
    EXPECT_LE(o.hitPoints, 0);
    EXPECT_GT(o.credit, 0);
    EXPECT_GT(wh.CountOf("kind 5"), 0);
    EXPECT_GT(fh.CountOf("end 2 slot 2"), 0);
    // The shooter used ammunition.
    EXPECT_LT(o.shooterAmmo, GetPlaneTypeEntry(7).gunStations[0].stages[0].threshold);
}

TEST_F(DuelTest, FailuresFollowTheHits) {
    // Over several seeds the failure rolls leave the target with some damage state.
    bool failed = false;
    for (uint32_t seed = 1; seed <= 8 && !failed; ++seed) {
        const Outcome o = Fly(seed);
        const DamageState& d = o.damage;
        failed = d.failures || d.fuelLeak || d.propeller < 15 || d.engineDamage || d.controls < 15;
    }
    EXPECT_TRUE(failed);
}

TEST_F(DuelTest, SameSeedSameOutcome) {
    const Outcome a = Fly(777);
    const Outcome b = Fly(777);
    EXPECT_TRUE(a == b);
    EXPECT_EQ(a.ticks, b.ticks);
}

}  // namespace
