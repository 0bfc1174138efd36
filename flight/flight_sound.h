// The flight's sounds: what the flight model, the commands and the in-flight stream ask for,
// played through the game's sound entry points (gamesound/sound_entries.h), and the flight
// sound's preparation, per-tick update and release.
#pragma once

#include "flight/flight_commands.h"
#include "net/flight_effects.h"
#include "sim/model/flight_hooks.h"

// One sound of the flight model (FlightHooks::PlaySound).
void PlayFlightSound(FlightSound sound, int arg);
// One sound of the in-flight stream, at its volume.
void PlayStreamSound(NetSound sound, int volume);
// One sound of the in-flight commands.
void PlayCommandSound(CommandSound sound, int arg);

// The sound events a film keeps, numbered 1..11 in its sound records: 1 flap motor,
// 2 engine warning, 3..4 and 10 the bomb whistles 3, 1 and 2, 5 and 6 the bail-outs, 7 the
// stall warning, 8 and 9 the parachutist landing, 11 the bomb bay. 0: a sound not kept.
int FilmSoundEventOf(FlightSound sound);
int FilmSoundEventOf(CommandSound sound, int arg);
// The sound entry of a film's event; null outside 1..11.
using FilmSoundEntryFn = void (*)();
FilmSoundEntryFn FilmSoundEntry(int event);
void PlayFilmSoundEvent(int event);

// The flight sound of the own aircraft's type: files, samples and instances, then the wind.
void PrepareFlightSound(int ownType);
// Every simulation tick: the other planes heard around the player and the library's pass.
void UpdateFlightSound();
// At the end of a flight: every sound stopped and the flight's files released.
void ReleaseFlightSound();

// The commands' sound seams over the sound entry points; the program's command glue derives
// from it.
class SoundCommandSeams : public FlightCommandSeams {
public:
    bool ToggleSoundPause() override;
    void PauseSound(bool paused) override;
    bool ToggleVoiceMute() override;
    int PlayEngineStart(int engine) override;
    void PlayEngineStop(int engine) override;
    void PlaySound(CommandSound sound, int arg) override { PlayCommandSound(sound, arg); }
};
