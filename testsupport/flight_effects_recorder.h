// A recorder of the in-flight stream's effects: every call is kept as a line of text
// ("message 0 Out of Bombs #2", "sound 1 127", "crew 2 45") and the own aircraft, the
// player names and the airfield list answer as the test sets them.
#pragma once

#include <map>
#include <string>
#include <vector>

#include "net/flight_effects.h"

// A test sets the public fields, runs the code under test and then reads calls. The recorded calls
// do not write back to the answering fields: after a move, for example, the test itself has to
// change own if the flight code should see the new position.
class RecordingFlightEffects : public FlightEffects {
public:
    // In order of arrival; a test can clear it between two phases to look at the later calls
    // alone.
    std::vector<std::string> calls;
    // Handed out by value, so the caller gets a snapshot and cannot change this one.
    OwnAircraftView own;
    std::map<int, std::string> names;  // short names by player id
    // False makes UpdateAirfield return false and record nothing.
    bool airfields = true;
    // The answer of FilmPlayback. It is independent of recording, and nothing keeps the two from
    // being true together.
    bool film = false;
    bool recording = false;  // a film is being recorded
    // The answer of ContinuousBattle; the flag passed to SetFlightEndTime is recorded but not
    // stored here.
    bool continuous = false;
    // The answer of EffectsVolume. PlaySound records the volume its caller passes and does not
    // scale it by this one.
    int volume = 127;

    int CountOf(const std::string& prefix) const;
    bool Has(const std::string& line) const;
    // The calls that start with the prefix, in order.
    std::vector<std::string> With(const std::string& prefix) const;

    OwnAircraftView OwnAircraft() override { return own; }
    void MoveOwnAircraft(int32_t x, int32_t y, int32_t z, int16_t heading, int16_t bank,
                         int16_t pitch) override;
    void SetAmmunitionLevel(int level) override;
    void OwnAircraftDestroyed(int target, int reason, int propeller, int controls,
                              int engineDamage, int fuelLeak, int failureBits) override;
    void SetHostValue(int value) override;
    void SetBombCount(int count) override;
    void SelectCrewStation(int station, int turretValue) override;
    void SetTurretValue(int value) override;
    void SetGunSettings(int value, int a, int b) override;
    void HostEvent(int code) override;
    void ChooseStepMode() override;
    void SetRanges(const int32_t* sixRanges, int sceneCode) override;
    void SetLightDirection(int azimuth, int elevation) override;
    void SetSectorOrigin(int dx, int dy) override;
    void SetVisibilityScale(int32_t multiplier) override;
    void AddRemoteBomb(const PktBombRecord& bomb) override;
    void WorldObjectDestroyed(int32_t objectId, uint32_t when) override;
    void StartEffect(NetEffect effect, int32_t x, int32_t y, int32_t z) override;
    void ThrowDebris(int32_t x, int32_t y, int32_t z, int pieces, int colour) override;
    void ThrowSlotDebris(int slot) override;
    void AddImpactObject(int32_t x, int32_t y, uint32_t endTime, int flag) override;
    void GroundBurst(int32_t x, int32_t y, int32_t z, int value, int burnSeconds) override;
    void ShowRemoteGunFire(int player, int station, int angleA, int angleB) override;
    void PlaySound(NetSound sound, int volume) override;
    int EffectsVolume() override { return volume; }
    void ShowMessage(const char* text, int colour) override;
    void ShowFlightString(int number) override;
    void ResetPlayerDirectory(int players) override;
    void AddPlayer(const PktPlayerRecord& record, bool update) override;
    void RemovePlayer(int playerId) override;
    // The pointer belongs to the string in names and holds only until that entry is changed or
    // erased; an unknown id gives "", not null.
    const char* PlayerShortName(int playerId) override;
    bool UpdateAirfield(int number, int country, const char* name) override;
    void EndFlight(int outcome) override;
    void SetFlightEndTime(uint32_t tick, bool continuousBattle) override;
    bool ContinuousBattle() override { return continuous; }
    void RecreateOpponentTarget() override;
    void SendHeadToHeadLine() override;
    bool FilmPlayback() override { return film; }
    bool FilmRecording() override { return recording; }
    void FilmSampleNow() override;

private:
    // The overrides that record go through here, so the order of the lines is the order of the
    // calls.
    void Add(const std::string& line) { calls.push_back(line); }
};
