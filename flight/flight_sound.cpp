/*
 * Turns the flight's sound events into calls of the SRS_ sound entries, one switch for each kind
 * of event. Some of these events also have a film number from 1 to 11, which FilmSoundEventOf
 * gives and PlayFilmSoundEvent turns back into the same entry through one table.
 * PrepareFlightSound comes before the flight's sounds and ReleaseFlightSound ends them, with
 * UpdateFlightSound run repeatedly in between. The SoundCommandSeams methods pass pause, voice
 * mute and engine commands to the same entries.
 */
#include "flight/flight_sound.h"

#include "gamesound/sound_entries.h"
#include "gamesound/flight_sound.h"

void PlayFlightSound(FlightSound sound, int arg) {
    switch (sound) {
    // Only the upper end is limited: 6 becomes 4, while zero and negative values pass through
    // unchanged.
    case FlightSound::EngineRun: SRS_RunEngine(arg > 4 ? 4 : arg, -1); break;
    case FlightSound::EngineStop: SRS_PlayEngineStop(); break;
    case FlightSound::StopEngineSounds: SRS_StopEngines(); break;
    case FlightSound::EngineMix: SRS_MixEngine(arg); break;
    case FlightSound::EngineLevel: SRS_SetEngineLevel(arg); break;
    case FlightSound::EngineStartVolume: SRS_SetEngineStartVolume(arg); break;
    case FlightSound::Wind: SRS_UpdateWind(arg); break;
    case FlightSound::GStress: SRS_UpdateGStress(arg); break;
    case FlightSound::StopGStress: SRS_StopGStress(); break;
    case FlightSound::Guns: SRS_PlayGuns(); break;
    case FlightSound::StopGuns: SRS_StopGuns(); break;
    case FlightSound::Hit: SRS_PlayHit(arg); break;
    case FlightSound::BailOut: SRS_PlayBAI1(); break;
    case FlightSound::PersonLand1: SRS_PlayBLD1(); break;
    case FlightSound::PersonLand2: SRS_PlayBLD2(); break;
    case FlightSound::Touchdown1: SRS_PlayLND1(); break;
    case FlightSound::Touchdown2: SRS_PlayLND2(); break;
    case FlightSound::Touchdown3: SRS_PlayLND3(); break;
    case FlightSound::Touchdown4: SRS_PlayLND4(); break;
    case FlightSound::Touchdown5: SRS_PlayLND5(); break;
    case FlightSound::GearLock: SRS_PlayGearLock(); break;
    case FlightSound::GearWrecked: SRS_PlayGSCK(); break;
    case FlightSound::GearMotorStart: SRS_StartGearMotor(); break;
    case FlightSound::GearMotorStop: SRS_StopGearMotor(); break;
    case FlightSound::FlapMotor: SRS_PlayFlapMotor(); break;
    case FlightSound::StallWarning: SRS_PlayStallWarning(); break;
    case FlightSound::EngineWarning: SRS_PlayEngineWarning(); break;
    }
}

// The volume reaches only the crash and the two explosions; the flak distance is expressed by the
// choice of entry instead.
void PlayStreamSound(NetSound sound, int volume) {
    switch (sound) {
    case NetSound::Crash: SRS_PlayCrash(volume); break;
    case NetSound::Explosion1: SRS_PlayExplosion1(volume); break;
    case NetSound::Explosion2: SRS_PlayExplosion2(volume); break;
    case NetSound::FlakNear: SRS_PlayACK1(); break;
    case NetSound::FlakMiddle: SRS_PlayACK2(); break;
    case NetSound::FlakFar: SRS_PlayACK3(); break;
    case NetSound::Guns: break;  // other planes' guns are heard through the other-plane mixer
    }
}

void PlayCommandSound(CommandSound sound, int arg) {
    switch (sound) {
    case CommandSound::BayDoors: SRS_PlayBBAY(); break;
    case CommandSound::GearGrind: SRS_PlayGRND(); break;
    case CommandSound::BombWhistle:
        if (arg == 1) SRS_PlayBWH1();
        else if (arg == 2) SRS_PlayBWH2();
        else SRS_PlayBWH3();
        break;
    }
}

namespace {
// The order is the film numbering: event n is element n - 1, so moving an entry changes what a
// given number plays. Both FilmSoundEventOf overloads must agree with it; neither of them returns
// 6.
const FilmSoundEntryFn kFilmSoundEntries[11] = {
    SRS_PlayFlapMotor, SRS_PlayEngineWarning, SRS_PlayBWH3, SRS_PlayBWH1, SRS_PlayBAI1, SRS_PlayBAI3,
    SRS_PlayStallWarning, SRS_PlayBLD1, SRS_PlayBLD2, SRS_PlayBWH2, SRS_PlayBBAY,
};
}  // namespace

// 0 means the sound has no film number, and FilmSoundEntry answers 0 with null, so playing it does
// nothing.
int FilmSoundEventOf(FlightSound sound) {
    switch (sound) {
    case FlightSound::FlapMotor: return 1;
    case FlightSound::EngineWarning: return 2;
    case FlightSound::BailOut: return 5;
    case FlightSound::StallWarning: return 7;
    case FlightSound::PersonLand1: return 8;
    case FlightSound::PersonLand2: return 9;
    default: return 0;
    }
}

int FilmSoundEventOf(CommandSound sound, int arg) {
    switch (sound) {
    case CommandSound::BayDoors: return 11;
    // Follows the whistle choice in PlayCommandSound: arg 2 gives event 10, whose table element 9
    // is SRS_PlayBWH2, and any arg but 1 or 2 gives event 3, SRS_PlayBWH3.
    case CommandSound::BombWhistle: return arg == 1 ? 4 : arg == 2 ? 10 : 3;
    default: return 0;
    }
}

FilmSoundEntryFn FilmSoundEntry(int event) { return event >= 1 && event <= 11 ? kFilmSoundEntries[event - 1] : nullptr; }

void PlayFilmSoundEvent(int event) {
    if (FilmSoundEntryFn f = FilmSoundEntry(event)) f();
}

void PrepareFlightSound(int ownType) {
    // The wind starts only when InitFlight reports success with a nonzero result.
    if (g_Sound.InitFlight(ownType, 1, 0)) SRS_StartWind();
}

void UpdateFlightSound() {
    SRS_UpdateOtherPlanes();
    SRS_Update();
}

void ReleaseFlightSound() {
    // Playback is stopped before the files are unloaded; keep this order.
    SRS_StopAll();
    SRS_Panic();
    g_Sound.UnloadFiles();
}

bool SoundCommandSeams::ToggleSoundPause() {
    if (SRS_IsPaused()) SRS_Resume();
    else SRS_Pause();
    // The state is read back after the switch, so the result is what the sound system reports, not
    // what was asked for.
    return SRS_IsPaused() != 0;
}

void SoundCommandSeams::PauseSound(bool paused) {
    if (paused) SRS_Pause();
    else SRS_Resume();
}

bool SoundCommandSeams::ToggleVoiceMute() {
    if (SRS_IsVoiceMuted()) SRS_UnmuteVoice();
    else SRS_MuteVoice();
    return SRS_IsVoiceMuted() != 0;
}

int SoundCommandSeams::PlayEngineStart(int engine) { return SRS_StartEngine(engine); }
// The engine number is ignored: each engine gets the same stop sound.
void SoundCommandSeams::PlayEngineStop(int /*engine*/) { SRS_PlayEngineStop(); }
