// CSRSound: the sound of a flight or film. For the aircraft the player flies or watches it
// chooses the sound data files by aircraft type and by the user's 20 sound kinds, takes 62
// samples from them and 30 looping instances, plays one sample per one-shot event, and runs
// the mixers of every tick: engine, wind, dive and siren, g-stress, buffeting, guns and the
// other planes heard around the player.
//
// The aircraft type's sound class word (GetPlaneSoundClass): bits 0-3 engine class (the file
// each class tries is in kEngineFiles), 4-7 engine layout (1, 2, 4), 8-11 cannon file (1, 2,
// 3), 12-15 cannon present, 16-19 machine-gun file (1, 2), 20-23 machine gun present, 24-27
// flap file (1, 2).
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "gamesound/sound_manager.h"

class CSoundSeries;

// One other plane as the other-plane mixer hears it, nearest first.
struct HeardPlane {
    int type = 0;
    float distance = 0;     // approximate 3-D distance to the current aircraft, world units
    int16_t pitch = 0;      // tenths of a degree
    uint16_t flags = 0;     // player slot flags (0x200: not heard)
    int32_t firingUntil = 0;
    bool engineRunning = true;
};

// What the mixers read of the current aircraft.
struct SoundAircraftView {
    int type = 0;
    int crewStation = -1;
    int32_t airspeed = 0;         // 1/64 m/s
    int32_t throttleLever = 0;    // 0..200
    bool boost = false;
    int32_t engineDamage = 0;     // 0 undamaged
    bool groundVehicle = false;
    int32_t vehicleSpeed = 0;
    int16_t pitch = 0;            // tenths of a degree
    int32_t referenceSpeed = 0;   // 1/64 m/s (0: none)
    int triggerSelection = 3;     // 3 and 4 fire the cannons
    int32_t burstCounter = 0;
    int32_t gunsFiring = 1, gunsTotal = 1;
};

struct FlightSoundSources {
    // The current aircraft; false when there is none (the mixers then do nothing).
    std::function<bool(SoundAircraftView*)> aircraft;
    // The other planes, nearest first.
    std::function<void(std::vector<HeardPlane>*)> otherPlanes;
    // While the game tick is below it, heavy gun fire is heard at full volume.
    std::function<uint32_t()> gunFireTick;
    // A random number 0..n-1 (the damaged engine's wander).
    std::function<int32_t(int32_t)> random;
};

class CSRSound : public CSound {
public:
    static constexpr int kFileSlots = 20;

    CSRSound();
    ~CSRSound() override;

    // The program's sources: the flight model's current aircraft and player slots.
    void SetSources(const FlightSoundSources& sources);
    const FlightSoundSources& Sources() const { return sources_; }

    int InitFlight(int planeType, int bombs, int quality);
    void UnloadFiles();
    void StopAll();

    void StartWind();
    void UpdateWind(int airspeed);
    int32_t StartEngine(int engine);
    void RunEngine(int engine, int pitch);
    void StopEngines();
    void SetEngineLevel(int level);
    void SetEngineStartVolume(int volume);
    void MixEngine(int throttle);
    int32_t GetEngineRate();
    void UpdateGStress(int level);
    void StopGStress();
    void UpdateBuffet(int percent);
    void StopBuffet();
    void StartGearMotor();
    void StopGearMotor();
    void PlayGuns();
    void StopGuns();
    void UpdateOtherPlanes();

    void PlayEngineStop() { PlayGated(5); }
    void PlayGRND() { PlayGated(6); }
    void PlayGearLock() { PlayGated(8); }
    void PlayGSCK() { PlayGated(9); }
    void PlayFlapMotor() { PlayGated(10); }
    void PlayStallWarning() { PlayGated(14); }
    void PlayEngineWarning() { PlayGated(15); }
    void PlayACK1() { PlayGated(17); }
    void PlayACK2() { PlayGated(18); }
    void PlayACK3() { PlayGated(19); }
    void PlayBAI1() { PlayGated(20); }
    void PlayBAI3() { PlayGated(21); }
    void PlayBLD1() { PlayGated(22); }
    void PlayBLD2() { PlayGated(23); }
    void PlayBWH1() { PlayGated(24); }
    void PlayBWH2() { PlayGated(25); }
    void PlayBWH3() { PlayGated(26); }
    void PlayBBAY() { PlayGated(27); }
    void PlayHit(int n);
    void PlayLND(int n) { PlayGated(33 + n); }  // 1..5
    void PlayBAAA() { PlayUngated(43); }
    void PlayRLMB() { PlayUngated(59); }
    void PlayRFEN() { PlayUngated(60); }
    void PlayRSHR() { PlayUngated(61); }
    void PlayCrash(int volume);
    void PlayExplosion1(int volume);
    void PlayExplosion2(int volume);

    // State read by tests.
    bool SampleEnabled(int index) const { return index >= 0 && index < 64 && ((enableMask_ >> index) & 1) != 0; }
    const std::string& FileName(int slot) const { return fileNames_[static_cast<size_t>(slot)]; }
    int EngineCount() const { return engineCount_; }
    int32_t AppliedEnginePitch() const { return appliedPitch_; }
    int32_t TargetEnginePitch() const { return targetPitch_; }
    float KindFactor(int kind) const { return kindFactors_[static_cast<size_t>(kind)]; }
    int16_t PreviousOtherVolume(int n) const { return previousOther_[static_cast<size_t>(n)]; }
    int SirenLevel() const { return sirenLevel_; }
    bool Active() const { return active_ != 0; }
    bool GunSounding(int cannon) const { return gunState_[cannon ? 1 : 0] != 0; }

private:
    void PlayGated(int index);
    void PlayUngated(int index);
    void LoadSeries(const CSoundSeries& series);
    void CreateInstances();
    void ComputeTargetPitch(const SoundAircraftView& a);
    void ClearFlags();
    int E() const;
    float F(int kind) const { return kindFactors_[static_cast<size_t>(kind)]; }
    bool KindOn(int kind) const;
    bool EngineFileExists(const char* name) const;
    std::string FilePath(const std::string& name) const;

    FlightSoundSources sources_;
    int32_t planeType_ = 0;
    int32_t engineCount_ = 0;
    std::array<int32_t, 4> enginePans_{};
    std::array<int32_t, 4> layoutPans_{64, 64, 64, 64};
    int32_t quality_ = 0;
    int32_t windBasePitch_ = 0;
    uint64_t enableMask_ = 0;
    std::array<float, 20> kindFactors_{};
    int32_t active_ = 0;
    int32_t cannonPresent_ = 0, gunPresent_ = 0;
    std::array<int32_t, 2> gunState_{};  // machine gun, cannon
    int32_t buffetOn_ = 0, gStressOn_ = 0, gearMotorOn_ = 0, engineRunning_ = 0, highRevOn_ = 0,
            idleOn_ = 0, diveOn_ = 0, sirenOn_ = 0;
    int32_t sirenLevel_ = 0;
    std::array<int16_t, 10> previousOther_{};
    std::string soundDir_;
    std::vector<std::string> fileNames_;
    // Engine state shared by the engine operations.
    int32_t engineRate_ = 2500, engineQuarter_ = 625;
    int32_t appliedPitch_ = 0, targetPitch_ = 0;
    int32_t audibleDistance_ = 500;
    int32_t lastBurst_ = 0;
    uint32_t wanderNext_ = 0, wanderLast_ = 0;
    int32_t wanderOffset_ = 0, wanderTarget_ = 0;
    std::vector<HeardPlane> heard_;
};

// The one sound manager of the program.
extern CSRSound g_Sound;

// The default sources: the flight model's current aircraft (g_pCurAircraft), the player
// slots in their drawing order, the flight's shared gun-fire tick and the game's random
// numbers. Installed by g_Sound itself.
FlightSoundSources FlightModelSoundSources();
