// Recording fake of the weapons' hooks: every call becomes a line of text ("kind 5",
// "value 3 1", "destroy 40 15 ...", "radio 2 Stop!") that tests look for.
#pragma once

#include <string>
#include <vector>

#include "sim/weapons/weapon_hooks.h"

class RecordingWeaponHooks : public WeaponHooks {
public:
    std::vector<std::string> calls;
    bool record = true;
    const char* speech3 = nullptr;  // the mission's speech phrases 3 and 5
    const char* speech5 = nullptr;
    int skill = 0;
    // The view: slots on screen and their points (x, y, depth) relative to the centre.
    uint16_t onScreen = 0;
    int32_t screen[16][3] = {};

    int CountOf(const std::string& prefix) const;
    bool Has(const std::string& line) const;

    void PutKind(int kind) override;
    void PutValue(int32_t value, int sizeCode) override;
    void PutPackedPoint(int32_t dx, int32_t dy) override;
    void PutPackedPoint3(int32_t dx, int32_t dy, int32_t dz) override;
    void PutDestroyRecord(int health, int reason, int propeller, int controls, int engineDamage,
                          int fuelLeak, int failures) override;
    void SendDroneRadio(int slot, const char* text) override;
    const char* MissionSpeech(int phrase) override;
    void ScoreBombImpact(int slot, int32_t x, int32_t y) override;
    int CrewSkill(int) override { return skill; }
    uint16_t TargetsOnScreenMask() override { return onScreen; }
    bool SlotScreenPoint(int slot, int32_t* x, int32_t* y, int32_t* depth) override {
        if (slot < 0 || slot >= 16) return false;
        *x = screen[slot][0];
        *y = screen[slot][1];
        *depth = screen[slot][2];
        return true;
    }
    void PlayCrash(int volume) override;
    void HitFlash(int playerSlot, uint32_t until) override;

private:
    void Add(const std::string& line) {
        if (record) calls.push_back(line);
    }
};
