// A headless flight with the weapons installed: the flight rig's aircraft, the flight
// model's hooks routed to the weapons (and recorded), the weapons' own hooks recorded,
// and the message lines captured.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "core/game_clock.h"
#include "core/game_random.h"
#include "sim/model/flight_globals.h"
#include "sim/model/flight_model.h"
#include "sim/model/player_slots.h"
#include "sim/weapons/weapons.h"
#include "testsupport/flight_rig.h"
#include "testsupport/weapon_fakes.h"

inline std::vector<std::string> g_weaponLines;
inline void CaptureWeaponLine(const char* text, int) { g_weaponLines.push_back(text); }

class WeaponsTest : public ::testing::Test {
protected:
    void SetUp() override {
        fh.groundObject = 0;
        SetFlightHooks(&fh);
        SetWeaponHooks(&wh);
        SetAddMessageLineHandler(CaptureWeaponLine);
        g_weaponLines.clear();
        g_weaponSettings = WeaponSettings{};
        g_flightOptions = 0;
        SetStepShift(0);
        ResetWeaponTables();
        SetTick(1000);
    }
    void TearDown() override {
        SetAddMessageLineHandler(nullptr);
        SetWeaponHooks(nullptr);
        SetFlightHooks(&rig.hooks);
        FreeFlakTables();
        g_headToHead = 0;
        g_offlineSim = 1;
        g_filmPlayback = 0;
        g_localHits = 1;
        SetStepShift(0);
        g_flightOptions = 0;
    }
    void SetTick(uint32_t t) {
        rig.now = t;
        g_gameTick = t;
    }
    // An aircraft of `type` in `slot` flying level at 1000 m, heading 0 (along +x), at
    // (x, y) world units, of `country`.
    Aircraft& Plane(int type, int slot, int32_t x, int32_t y, int country = 1) {
        Aircraft& a = rig.InAir(type, 128000, 128 * 64, 200, slot);
        a.posX = x;
        a.posY = y;
        a.fineX = x * 16;
        a.fineY = y * 16;
        a.country = static_cast<int16_t>(country);
        a.flags = static_cast<int16_t>(a.flags | kAircraftInUse);
        if (slot >= g_numAircraft) g_numAircraft = static_cast<int16_t>(slot + 1);
        return a;
    }
    int Exactly(const std::string& line) const {
        return static_cast<int>(std::count(wh.calls.begin(), wh.calls.end(), line));
    }
    // The first seed whose first draw of GameRandom(n) is r.
    static uint32_t SeedFor(uint32_t n, uint32_t r) {
        for (uint32_t s = 1;; ++s) {
            SetRandomSeed(s);
            if (GameRandom(n) == r) return s;
        }
    }

    FlightRig rig;
    WithWeapons<RecordingFlightHooks> fh;
    RecordingWeaponHooks wh;
};
