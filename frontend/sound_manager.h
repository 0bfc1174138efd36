// The game's sound manager as the front end reaches it. The sound library and the game's
// sound manager are not part of the program yet: a silent manager stands in, and tests
// install one that records what the rooms asked for.
#pragma once

#include <cstdint>

class CSound {
public:
    virtual ~CSound() = default;
    // 1: the front-end set-up, 0: flight and film.
    virtual void Init(int /*mode*/) {}
    virtual void Shutdown() {}
    virtual void Update() {}
    virtual void StopMusic() {}
    virtual void Panic() {}
    virtual void Pause() {}
    virtual void Resume() {}
    virtual void SetMusicState(int /*state*/) {}
    // The library's digital master volume, 0..127 (the silent manager keeps the value).
    virtual void SetMasterVolume(int volume) { m_masterVolume = volume; }
    virtual int GetMasterVolume() const { return m_masterVolume; }
    virtual void StopVoiceOutput() {}
    // The tick at which speech output started, 0 when none.
    virtual int32_t IsSpeechActive() const { return 0; }
    // Plays one received voice record and frees it.
    virtual void ReceiveVoicePacket(void* /*record*/) {}

protected:
    int m_masterVolume = 127;
};

// The sound manager in use: a silent one unless another was installed (null: silent).
CSound& GetSound();
void SetSound(CSound* sound);
