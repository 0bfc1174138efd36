// What the in-flight stream does to the flight: the one interface through which the kind
// handlers and the state-record reader reach the own aircraft, the effects, the sounds, the
// message area, the player directory and the flight's end. The flight installs its
// implementation (SetFlightEffects) when it starts; every method but those of the player
// directory defaults to doing nothing (or the neutral answer), so a stream without a flight
// reads lines harmlessly. Tests
// install a recorder (testsupport/flight_effects_recorder.h).
//
// Units: positions in fine world units (x16 of the coarse units), angles in tenths of a
// degree, ticks of 1/60 s.
#pragma once

#include <cstdint>

#include "net/pkt_codec.h"

struct PlayerSlot;

// The own (or, offline, the current) aircraft as the stream needs it.
struct OwnAircraftView {
    int32_t x = 0, y = 0, z = 0;  // fine units; z = altitude * 64 / 312
    int16_t heading = 0, bank = 0, pitch = 0;
    int16_t type = 0;             // aircraft type 0..61
    int16_t country = 1;          // 1..3
};

// Sounds the stream plays, each at a volume 0..full.
enum class NetSound : int {
    Crash,
    Explosion1,
    Explosion2,
    FlakNear,
    FlakMiddle,
    FlakFar,
    Guns,
};

// Effects of the 3D engine that the stream starts.
enum class NetEffect : int {
    Explosion,   // explosion record: billboard or animation, 600 ticks
    PlaneLost,   // smoke where a lost plane was, 1800 ticks
    ImpactSmoke, // smoke at an impact, with its smoke emitter
    FlakBurst,
};

// One player directory entry as the player record carries it.
struct PktPlayerRecord {
    int16_t playerId = 0;
    int32_t value1 = 0;
    uint8_t kind = 0;    // country or kind
    char cpid[6] = {};   // short name, at most 5 characters
    char handle[29] = {};
    int32_t value2 = 0;
    char third[6] = {};
};

class FlightEffects {
public:
    virtual ~FlightEffects() = default;

    // ---- the own and the current aircraft ----
    virtual OwnAircraftView OwnAircraft() { return {}; }
    // The player rides along in another aircraft: the own aircraft takes its place.
    virtual void MoveOwnAircraft(int32_t /*x*/, int32_t /*y*/, int32_t /*z*/, int16_t /*heading*/,
                                 int16_t /*bank*/, int16_t /*pitch*/) {}
    virtual void SetAmmunitionLevel(int /*level*/) {}
    virtual void OwnAircraftDestroyed(int /*target*/, int /*reason*/, int /*propeller*/,
                                      int /*controls*/, int /*engineDamage*/, int /*fuelLeak*/,
                                      int /*failureBits*/) {}
    virtual void SetHostValue(int /*value*/) {}
    virtual void SetBombCount(int /*count*/) {}
    virtual void SelectCrewStation(int /*station*/, int /*turretValue*/) {}
    virtual void SetTurretValue(int /*value*/) {}
    virtual void SetGunSettings(int /*value*/, int /*a*/, int /*b*/) {}
    // Host events '!' that act on the flight: 3 guns firing, 5 gun sound, 6 the own
    // aircraft explodes, 7 bail out (the flight answers a refused bail-out itself).
    virtual void HostEvent(int /*code*/) {}
    // The flight chooses its step mode again after the flag word changed.
    virtual void ChooseStepMode() {}

    // ---- the scene ----
    virtual void SetRanges(const int32_t* /*sixRanges*/, int /*sceneCode*/) {}
    virtual void SetLightDirection(int /*azimuth*/, int /*elevation*/) {}
    virtual void SetSectorOrigin(int /*dx*/, int /*dy*/) {}
    // 16.16 multiplier of the label and visibility ranges.
    virtual void SetVisibilityScale(int32_t /*multiplier*/) {}
    virtual void AddRemoteBomb(const PktBombRecord& /*bomb*/) {}
    virtual void WorldObjectDestroyed(int32_t /*objectId*/, uint32_t /*when*/) {}
    virtual void StartEffect(NetEffect /*effect*/, int32_t /*x*/, int32_t /*y*/, int32_t /*z*/) {}
    virtual void ThrowDebris(int32_t /*x*/, int32_t /*y*/, int32_t /*z*/, int /*pieces*/,
                             int /*colour*/) {}
    virtual void ThrowSlotDebris(int /*slot*/) {}
    virtual void AddImpactObject(int32_t /*x*/, int32_t /*y*/, uint32_t /*endTime*/,
                                 int /*flag*/) {}
    virtual void GroundBurst(int32_t /*x*/, int32_t /*y*/, int32_t /*z*/, int /*value*/,
                             int /*burnSeconds*/) {}
    virtual void ShowRemoteGunFire(int /*player*/, int /*station*/, int /*angleA*/,
                                   int /*angleB*/) {}
    virtual void PlaySound(NetSound /*sound*/, int /*volume*/) {}
    virtual int EffectsVolume() { return 127; }

    // ---- message area ----
    // colour: 0 plain; 1..3 a country's colour.
    virtual void ShowMessage(const char* /*text*/, int /*colour*/) {}
    // A flight string by its number (the flight's string table).
    virtual void ShowFlightString(int /*number*/) {}

    // ---- player directory and airfields ----
    // By default the program's player directory (net/player_directory.h) is re-created for
    // `players`, and records are added, updated (update: only an id already present) and
    // removed there.
    virtual void ResetPlayerDirectory(int players);
    virtual void AddPlayer(const PktPlayerRecord& record, bool update);
    virtual void RemovePlayer(int playerId);
    // The player's short name; "" when unknown.
    virtual const char* PlayerShortName(int playerId);
    // An airfield record: by default the flight's airfield list (net/airfield_list.h) is
    // updated. false while there is no airfield list.
    // name: at most 13 characters; "" keeps the entry's name.
    virtual bool UpdateAirfield(int number, int country, const char* name);

    // ---- the end of a flight and head-to-head play ----
    virtual void EndFlight(int /*outcome*/) {}
    virtual void SetFlightEndTime(uint32_t /*tick*/, bool /*continuousBattle*/) {}
    virtual bool ContinuousBattle() { return false; }
    virtual void RecreateOpponentTarget() {}
    virtual void SendHeadToHeadLine() {}
    virtual bool FilmPlayback() { return false; }
    virtual bool FilmRecording() { return false; }
    // While recording: the line being read goes into the film at once.
    virtual void FilmSampleNow() {}

    // ---- other aircraft ----
    // A slot shows this type: its shape is loaded when it is not yet (loaded on demand).
    virtual void LoadSlotShape(int /*type*/) {}
};

// Installs the flight's effects (null: the do-nothing defaults). The caller keeps them alive.
void SetFlightEffects(FlightEffects* effects);
FlightEffects& Effects();
