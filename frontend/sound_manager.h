// The game's sound manager as the front end reaches it: by default each call goes to the
// program's sound manager g_Sound (gamesound/flight_sound.h); tests install one that records
// what the rooms asked for.
#pragma once

#include <cstdint>
#include <string>

class RoomSound {
public:
    virtual ~RoomSound() = default;
    // 1: the front-end set-up, 0: flight and film.
    virtual void Init(int mode);
    virtual void Shutdown();
    virtual void Update();
    virtual void StopMusic();
    virtual void Panic();
    virtual void Pause();
    virtual void Resume();
    virtual void SetMusicState(int state);
    // The library's digital master volume, 0..127.
    virtual void SetMasterVolume(int volume);
    virtual int GetMasterVolume() const;
    virtual void StopVoiceOutput();
    // The tick at which speech output started, 0 when none.
    virtual int32_t IsSpeechActive() const;
    // Plays one received voice record (a VoiceRecord made with new) and frees it.
    virtual void ReceiveVoicePacket(void* record);
    // Sound data files and their samples (the campaign's closing screens): 0 on failure.
    virtual int LoadSoundFile(const std::string& path);
    virtual int UnloadSoundFile(const std::string& path);
    virtual int LoadSample(const std::string& path, const std::string& name, int index, int volume, int pitch,
                           int pan);
    virtual long PlaySample(int index);
    virtual void StopSample(int index);

protected:
    int m_masterVolume = 127;
};

// The sound manager in use: the program's unless another was installed (null: the program's).
RoomSound& GetSound();
void SetSound(RoomSound* sound);
