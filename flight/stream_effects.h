// What the in-flight stream does to the flight it belongs to: the kinds of a received (or,
// offline, looped-back) line act on the own aircraft, the message area, the world database,
// the flight's effects and its end. MissionFlight installs one (SetFlightEffects) for as long
// as it lives, so every flight the game or a tool flies reads its stream into itself.
//
// The stream's sounds (crash, explosions, flak) go to the game's sound. The player
// directory keeps the stream's own default (the program's player directory).
#pragma once

#include <cstdint>
#include <functional>

#include "net/flight_effects.h"

class FlightRun;

class FlightStreamEffects : public FlightEffects {
public:
    explicit FlightStreamEffects(FlightRun& run) : run_(run) {}

    // The own aircraft (table slot 0); the defaults while there is none.
    OwnAircraftView OwnAircraft() override;
    void MoveOwnAircraft(int32_t x, int32_t y, int32_t z, int16_t heading, int16_t bank, int16_t pitch) override;
    void SetVisibilityScale(int32_t multiplier) override;
    // The host's settings chose the options word: the sub-step follows it.
    void ChooseStepMode() override;
    // The object is marked destroyed in the world terrain.
    void WorldObjectDestroyed(int32_t objectId, uint32_t when) override;
    // Effects and debris go to the 3D engine's effect hooks of the flight.
    void StartEffect(NetEffect effect, int32_t x, int32_t y, int32_t z) override;
    void ThrowDebris(int32_t x, int32_t y, int32_t z, int pieces, int colour) override;
    // A lost plane near the own aircraft: pieces of its shape (while the scene's terrain is
    // loaded).
    void ThrowSlotDebris(int slot) override;
    // A ground explosion the host reports: its burst and the smoke that burns on after it
    // (while the scene's terrain is loaded).
    void GroundBurst(int32_t x, int32_t y, int32_t z, int value, int burnSeconds) override;
    // A crater the host reports: an impact object of the world terrain until endTime.
    void AddImpactObject(int32_t x, int32_t y, uint32_t endTime, int flag) override;
    // Another player's guns: their tracers, and online their sound (the weapons' remote
    // gun fire). A record that names only the shooter fires his pilot's guns.
    void ShowRemoteGunFire(int player, int station, int angleA, int angleB) override;
    // The host's muzzle speed, bullet life and hit radius for the current aircraft's guns.
    void SetGunSettings(int muzzleSpeed, int lifeByte, int radiusByte) override;
    void ShowMessage(const char* text, int colour) override;
    void PlaySound(NetSound sound, int volume) override;
    void ShowFlightString(int number) override;
    // The flight ends with the outcome (nothing once it has ended).
    void EndFlight(int outcome) override;
    void SetFlightEndTime(uint32_t tick, bool continuousBattle) override;
    // Head to head: the other side's hit on the own aircraft (its health and damage state)
    // is applied to it; the step that follows ends its flight when nothing is left.
    // The host's ammunition level of the current aircraft: its gauge (the host counts the rounds).
    void SetAmmunitionLevel(int level) override;
    // The player moves to another crew station of the own aircraft: its gun station, its
    // view and its cockpit.
    void SelectCrewStation(int station, int turretValue) override;
    void OwnAircraftDestroyed(int target, int reason, int propeller, int controls, int engineDamage, int fuelLeak,
                              int failureBits) override;
    // The opponent's damage record starts again at its type's full strength.
    void RecreateOpponentTarget() override;
    void SendHeadToHeadLine() override {
        if (sendHeadToHeadLine) sendHeadToHeadLine();
    }
    // How the head-to-head line is sent at once (the flight's position sample).
    std::function<void()> sendHeadToHeadLine;
    bool ContinuousBattle() override;
    bool FilmPlayback() override;
    bool FilmRecording() override;
    // The shape of a type another slot shows, loaded the first time it is seen.
    void LoadSlotShape(int type) override;

private:
    FlightRun& run_;
};
