// Head to head the opponent's aircraft is player slot 0, holding its position in fine units
// as the in-flight stream writes it and its player's number (any number up to 7055). The
// own bullets that pass through it hit it: the hit goes to target 1, of the type the slot
// shows, and tells the opponent its health with a destroy record.
#include "sim/weapons/tests/weapons_fixture.h"

namespace {

TEST_F(WeaponsTest, HeadToHeadBulletsThroughTheOpponentsSlotTellItItsHealth) {
    g_headToHead = 1;
    g_offlineSim = 0;
    g_localHits = 1;
    Aircraft& a = Plane(2, 0, 0, 0);
    a.weaponState.localBullets = 1;
    ResetPlayerSlots();
    g_PlayerSlotCount = 2;
    PlayerSlot& p = g_PlayerSlots[0];
    p.playerId = 5886;  // beyond the aircraft targets' numbers
    p.active = 1;
    p.type = 2;
    p.size = 6;
    const int32_t z = a.altitude * 64 / 312;
    p.x = 300 * 16;  // 300 world units ahead, in fine units
    p.y = 0;
    p.z = z;
    p.coarseX = 300;
    p.coarseY = 0;
    p.coarseZ = z / 16;
    // Two bursts of zero age, from 200 to 400 units ahead: the slot lies between them.
    InitBulletRing(a);
    const int32_t now = static_cast<int32_t>(rig.now);
    BulletRingWrite(a.bulletState.ring, BulletEntry{now + 60, 400 * 16, 0, z, 0, 0, 0, 0});
    BulletRingWrite(a.bulletState.ring, BulletEntry{now + 60, 200 * 16, 0, z, 0, 0, 0, 0});
    a.weaponState.firingUntil = 0;
    SelectAircraft(&a);
    SetRandomSeed(SeedFor(256, 0));  // the hit's chance draw lets it through
    EXPECT_EQ(UpdateBullets(rig.now, a), 1);
    EXPECT_EQ(a.weaponState.lastTargetHit, 0);
    bool told = false;
    for (const std::string& c : wh.calls) told = told || c.rfind("destroy ", 0) == 0;
    EXPECT_TRUE(told);
    // The record is target 1's, weakened from the full strength of the slot's type.
    bool found = false;
    for (const TargetRecord& r : g_targets)
        if (r.id == 1) {
            found = true;
            EXPECT_EQ(r.type, 2);
            EXPECT_LT(r.strength, r.fullStrength);
            EXPECT_EQ(r.fullStrength, TypeStrength(2));
        }
    EXPECT_TRUE(found);
}

}  // namespace
