// CSound: the game's one owner of the sound library. It starts and switches the library for
// the front end (adaptive music and voice) and for flights and films (effects only), keeps
// the loaded sound data files with the samples and playing instances taken from them,
// forwards the per-frame update, pause, resume and panic, sets the master volume, drives
// the adaptive music from the rooms' music states and plays received network voice.
//
// The one object is g_Sound (a CSRSound, gamesound/flight_sound.h).
#pragma once

#include <array>
#include <cstdint>
#include <list>
#include <map>
#include <memory>
#include <string>

#include "gamesound/sample_records.h"

struct SpeechPacket;

// What the sound manager reaches above itself. The library start and the reports have
// working defaults (tests replace them). The rest belong to parts the program does not have
// yet, so it installs none: nothing records a film of a real flight, no flight screen shows
// message lines, and nothing goes online or head to head; without them the voice texts are
// not shown, nothing is recorded and a captured packet is only released.
struct GameSoundLinks {
    // QELT_init (tests answer fake masks).
    unsigned long (*startLibrary)(unsigned long flags, unsigned long cache) = nullptr;
    // A non-fatal message by string id (default: the error reporter).
    void (*reportError)(int id) = nullptr;
    // The film recorder: whether a film records, and one voice record into it.
    bool (*filmRecording)() = nullptr;
    void (*recordFilmVoice)(int flags, int channel, int length, const unsigned char* data) = nullptr;
    // A plain message line in the flight (voice capture start and stop texts).
    void (*flightMessage)(const char* text) = nullptr;
    // A line added to the conference view's text window (outside flights); the online rooms
    // install it.
    void (*conferenceText)(const char* text) = nullptr;
    // Sending a captured voice packet: to the online service (the online rooms install it:
    // a host message of its own), or to the head-to-head peer (false: no peer to send to).
    void (*sendOnline)(const unsigned char* data, int length, int channel, int flags) = nullptr;
    bool (*sendHeadToHead)(const unsigned char* message, int length) = nullptr;
    bool (*headToHead)() = nullptr;       // the flight is a head-to-head one
    bool (*offlineFlight)() = nullptr;    // the flight is offline
    // A received head-to-head voice packet handed to the main frame's voice queue.
    void (*queueVoicePacket)(const SpeechPacket* packet) = nullptr;
};
void SetGameSoundLinks(const GameSoundLinks& links);
const GameSoundLinks& SoundLinks();

class CSound {
public:
    static constexpr int kMaxFiles = 50;
    static constexpr int kSamples = 65;
    static constexpr int kInstances = 60;

    CSound();
    virtual ~CSound();
    CSound(const CSound&) = delete;
    CSound& operator=(const CSound&) = delete;

    int Init(int frontEnd);
    void Shutdown();
    void Update();
    int LoadSoundFile(const std::string& path);
    int UnloadSoundFile(const std::string& path);
    int LoadSample(const std::string& path, const std::string& name, int index, int volume, int pitch, int pan);
    int CreateInstance(int index, int slot, int volume, int pitch, int pan);
    long PlaySample(int index);
    void StopSample(int index);
    void SetSampleVolume(int index, int volume);
    void PlayInstance(int slot);
    void StopInstance(int slot);
    void SetInstanceVolume(int slot, int volume);
    void SetInstancePitch(int slot, int pitch);
    void SetInstancePan(int slot, int pan);
    int InstanceIsPlaying(int slot);
    int SampleIsPlaying(int index);
    void Panic();
    void Pause();
    void Resume();
    int IsPaused() const { return paused_; }
    void LoadMusic();
    void FreeMusic();
    void ReadMusicProgram(const std::string& path);
    void SetMusicState(int state);
    void SetMasterVolume(int volume);
    void StopMusic();
    void MuteVoice() { voiceMuted_ = 1; }
    void UnmuteVoice() { voiceMuted_ = 0; }
    int IsVoiceMuted() const { return voiceMuted_; }
    int IsVoiceEnabled() const { return voiceAvailable_; }
    int32_t IsSpeechActive() const { return speechMarker_; }
    // Plays one received packet (the game's own copy, made with new[]/new) and frees it.
    void ReceiveVoicePacket(SpeechPacket* packet);
    void StopVoiceOutput();
    void SetVoiceWindow(intptr_t window);

    // State read by tests and the flight sound.
    int Mode() const { return mode_; }
    int Ready() const { return ready_; }
    int FileCount() const { return fileCount_; }
    bool MusicLoaded() const { return musicBank_ != nullptr; }
    int SavedMusicState() const { return savedMusicState_; }
    const CSample* Sample(int index) const;
    const CInstance* Instance(int slot) const;
    void* FileHandle(const std::string& path) const;

protected:
    CSample* SampleAt(int index);
    CInstance* InstanceAt(int slot);
    void DeleteSample(int index);
    void DeleteInstance(int slot);

    int fileCount_ = 0;

private:
    void StartFailed();

    std::map<std::string, CSoundFile> files_;
    std::array<std::unique_ptr<CSample>, kSamples> samples_;
    std::array<std::unique_ptr<CInstance>, kInstances> instances_;
    std::map<std::string, std::list<int32_t>> sampleLists_;
    std::array<int32_t, kInstances> instanceDurations_{};
    std::array<int32_t, kSamples> sampleDurations_{};
    int32_t paused_ = 0;
    int32_t ready_ = 0;
    int32_t voiceMuted_ = 0;
    int32_t voiceAvailable_ = 0;
    int32_t speechMarker_ = 0;
    long speechStream_ = 0;
    int16_t mode_ = 0;
    long musicDriver_ = 0;
    int32_t savedMusicState_ = 0;
    void* musicBank_ = nullptr;
    bool musicProgramRead_ = false;
};

// The voice packet the game owns: a copy of data (and tail) made with new[].
SpeechPacket* CopyVoicePacket(int flags, int channel, int length, const unsigned char* data);
void FreeVoicePacket(SpeechPacket* packet);
