// What the weapons call in the subsystems above them: the in-flight stream (records are a
// kind value followed by values with size codes, packed points and the destroy record),
// the computer pilots' radio and scoring, effects and sounds of hits, and the film. Each
// owner installs its part by deriving from WeaponHooks and calling SetWeaponHooks; every
// method defaults to doing nothing, so a headless flight runs with none installed. Tests
// install the recording fake of testsupport/weapon_fakes.h.
#pragma once

#include <cstdint>

struct Aircraft;

class WeaponHooks {
public:
    virtual ~WeaponHooks() = default;

    // ---- in-flight stream ----
    virtual void PutKind(int /*kind*/) {}
    // Size code 0: one value character; 1..4: a number of 2..5 digits.
    virtual void PutValue(int32_t /*value*/, int /*sizeCode*/) {}
    // Two 5-digit numbers.
    virtual void PutTwoNumbers(int32_t /*a*/, int32_t /*b*/) {}
    // Kind '/' and a 2-D point relative to the own aircraft, tags 1 and 5.
    virtual void PutPackedPoint(int32_t /*dx*/, int32_t /*dy*/) {}
    virtual void PutPackedPoint3(int32_t /*dx*/, int32_t /*dy*/, int32_t /*dz*/) {}
    virtual void PutDestroyRecord(int /*health*/, int /*reason*/, int /*propeller*/,
                                  int /*controls*/, int /*engineDamage*/, int /*fuelLeak*/,
                                  int /*failures*/) {}
    virtual void PutObjectState(int /*id*/, int /*type*/, int /*state*/, int32_t /*x*/,
                                int32_t /*y*/, int32_t /*z*/) {}
    virtual void PutObjectPosition(int /*id*/, int /*type*/, int /*state*/, int32_t /*dx*/,
                                   int32_t /*dy*/, int32_t /*dz*/) {}
    virtual void SendPositionSample() {}

    // ---- computer pilots and scoring ----
    virtual void SendDroneRadio(int /*slot*/, const char* /*text*/) {}
    // The mission's speech phrase n, or null when it has none.
    virtual const char* MissionSpeech(int /*phrase*/) { return nullptr; }
    virtual void ScoreBombImpact(int /*slot*/, int32_t /*x*/, int32_t /*y*/) {}
    virtual void ScoreTargetDestroyed(int32_t /*objectId*/) {}
    virtual void MarkGroupHit(int /*slot*/) {}  // the group of the slot's pilot lost one
    virtual int CrewSkill(int /*slot*/) { return 0; }  // the crew's gunnery skill 0..3
    virtual int PadlockedTarget() { return -10000; }
    virtual void DropPadlock() {}

    // ---- the 3D view (sight hits of aircraft without local bullets) ----
    // Bit n: player slot n was drawn on screen in the last frame.
    virtual uint16_t TargetsOnScreenMask() { return 0; }
    // The slot's projected point relative to the view centre (pixels) and its depth.
    virtual bool SlotScreenPoint(int /*slot*/, int32_t* /*x*/, int32_t* /*y*/,
                                 int32_t* /*depth*/) {
        return false;
    }
    virtual uint32_t FlightTimeBase() { return 0; }

    // ---- effects, sounds, film ----
    virtual void PlayCrash(int /*volume*/) {}
    virtual void PlayBaaa() {}
    virtual void SpawnExplosion(int32_t /*x*/, int32_t /*y*/, int32_t /*z*/) {}
    virtual void SpawnObjectHitEffects(int32_t /*id*/) {}
    virtual void SetObjectDestroyed(int32_t /*id*/) {}
    virtual void HitFlash(int /*playerSlot*/, uint32_t /*until*/) {}
    virtual void FilmGunFire() {}
    // The bomb camera goes on at bomb record `start` or off (start 90); the flight's commands
    // also re-select the view. The default sets the camera's state alone.
    virtual void SetBombCamera(bool on, int start);
    virtual void FilmBomb(int32_t /*x*/, int32_t /*y*/, int32_t /*z*/, int32_t /*speed*/,
                          int32_t /*vspeed*/, int32_t /*heading*/, int32_t /*release*/,
                          int32_t /*explode*/) {}
    // The airfield names of a world object's defended airfields (ReportAirfieldAttack);
    // returns the count written (at most max).
    virtual int AttackedAirfields(int32_t /*objectId*/, int32_t* /*airfields*/, int /*max*/) {
        return 0;
    }
    virtual const char* ObjectName(int32_t /*objectId*/) { return ""; }
};

void SetWeaponHooks(WeaponHooks* hooks);  // null: the do-nothing defaults
WeaponHooks& WHooks();
