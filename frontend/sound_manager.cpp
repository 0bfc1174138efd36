#include "frontend/sound_manager.h"

#include "frontend/game_sound_links.h"
#include "frontend/shell.h"
#include "gamesound/flight_sound.h"
#include "sound/quelto.h"

namespace {
RoomSound g_programSound;
RoomSound* g_pSound = nullptr;
}  // namespace

RoomSound& GetSound() { return g_pSound ? *g_pSound : g_programSound; }
void SetSound(RoomSound* sound) { g_pSound = sound; }

void RoomSound::Init(int mode) {
    // The voice window first: the library's start opens the capture only with one.
    g_Sound.SetVoiceWindow(ProgramCaptureNotice());
    g_Sound.Init(mode);
}
void RoomSound::Shutdown() { g_Sound.Shutdown(); }
void RoomSound::Update() { g_Sound.Update(); }
void RoomSound::StopMusic() { g_Sound.StopMusic(); }
void RoomSound::Panic() { g_Sound.Panic(); }
void RoomSound::Pause() { g_Sound.Pause(); }
void RoomSound::Resume() { g_Sound.Resume(); }
void RoomSound::SetMusicState(int state) { g_Sound.SetMusicState(state); }
// The rooms' volume goes through the manager (which sets it while the music plays); a
// flight or film, which has no music, sets the library's digital volume itself.
void RoomSound::SetMasterVolume(int volume) {
    m_masterVolume = volume;
    g_Sound.SetMasterVolume(volume);
    if (g_Sound.Ready() && g_Sound.Mode() == 2) QELT_setParam(9, static_cast<unsigned long>(volume), -1L);
}
int RoomSound::GetMasterVolume() const { return m_masterVolume; }
void RoomSound::StopVoiceOutput() { g_Sound.StopVoiceOutput(); }
int32_t RoomSound::IsSpeechActive() const { return g_Sound.IsSpeechActive(); }

int RoomSound::LoadSoundFile(const std::string& path) { return g_Sound.LoadSoundFile(path); }
int RoomSound::UnloadSoundFile(const std::string& path) { return g_Sound.UnloadSoundFile(path); }
int RoomSound::LoadSample(const std::string& path, const std::string& name, int index, int volume, int pitch, int pan) {
    return g_Sound.LoadSample(path, name, index, volume, pitch, pan);
}
long RoomSound::PlaySample(int index) { return g_Sound.PlaySample(index); }
void RoomSound::StopSample(int index) { g_Sound.StopSample(index); }

void RoomSound::ReceiveVoicePacket(void* record) {
    auto* r = static_cast<VoiceRecord*>(record);
    if (!r) return;
    g_Sound.ReceiveVoicePacket(CopyVoicePacket(r->flags, r->channel, static_cast<int>(r->data.size()), r->data.data()));
    delete r;
}
