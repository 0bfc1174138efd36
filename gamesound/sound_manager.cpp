/*
 * Owns the game's use of the sound library: starting it for front end or flight, the loaded data
 * files, their samples, the instance slots, the music and the playing of received voice. mode_ is
 * 0 before a start, 1 for the front end, 2 for flight and 3 after a failed start; together with
 * ready_ it guards the calls that play or change sounds. Data moves from LoadSoundFile to
 * LoadSample to CreateInstance to PlayInstance, and a step finds nothing to work on unless the one
 * before it succeeded. Voice packets enter through ReceiveVoicePacket, which frees them.
 */
#include "gamesound/sound_manager.h"

#include <cstring>

#include "core/error_reporter.h"
#include "core/game_clock.h"
#include "core/system.h"
#include "core/user.h"
#include "platform/base/files.h"
#include "sound/quelto.h"

namespace {

// These four numbers must agree with the parameter constants in sample_records.cpp, which read the
// same settings.
constexpr unsigned char kVolume = 0, kPan = 1, kPitch = 4, kDataSize = 6;
constexpr unsigned char kVolSound = 9, kVolMusic = 10, kDigBits = 14, kDigChannels = 15,
                        kDirectSound = 16, kZmtrUpdate = 17, kQUpdate = 18, kVoiceWindow = 21;
// Passed in place of a play handle to address a setting of the whole library.
constexpr long kGlobal = -1;
constexpr int kStatusPlaying = 4;
constexpr int kSoundInitFailed = 5243;  // "Sound did not properly initialize. ..."
constexpr int kVoiceInitFailed = 6155;  // "Network voice initialization failed. ..."
constexpr unsigned long kFrontEndCache = 1250000, kFlightCache = 750000;

GameSoundLinks g_soundLinks;

void ManagerReportError(int id) {
    if (g_soundLinks.reportError) g_soundLinks.reportError(id);
    else g_ErrorReporter.ReportError(id);
}

unsigned long ManagerStartLibrary(unsigned long flags, unsigned long cache) {
    return g_soundLinks.startLibrary ? g_soundLinks.startLibrary(flags, cache) : QELT_init(flags, cache);
}

// The four characters of a sample name as the library reads them.
struct ManagerName {
    // The member initializer zeroes the five bytes before this body runs, so after copying at most
    // four characters the text is still terminated.
    explicit ManagerName(const std::string& name) { name.copy(text, 4); }
    char text[5] = {};
};

void SetGlobal(unsigned char number, unsigned long value) { QELT_setParam(number, value, kGlobal); }

bool InFlightOrFilm() {
    const int mode = g_System.GetRunMode();
    return mode == kDocFlight || mode == kDocFilm;
}

}  // namespace

void SetGameSoundLinks(const GameSoundLinks& links) { g_soundLinks = links; }
const GameSoundLinks& SoundLinks() { return g_soundLinks; }

// Makes a packet that owns its own copy of the data, to be released with FreeVoicePacket. The
// length is held to 0..65535 because dataLength is an unsigned short: -1 becomes 0 and 70000
// becomes 65535. The extra byte gives even an empty packet a real buffer.
SpeechPacket* CopyVoicePacket(int flags, int channel, int length, const unsigned char* data) {
    auto* p = new SpeechPacket{};
    const int n = length < 0 ? 0 : (length > 0xFFFF ? 0xFFFF : length);
    p->data = new unsigned char[static_cast<size_t>(n) + 1];
    if (n > 0 && data) std::memcpy(p->data, data, static_cast<size_t>(n));
    p->dataLength = static_cast<unsigned short>(n);
    p->channel = static_cast<unsigned char>(channel);
    p->flags = static_cast<unsigned char>(flags);
    return p;
}

// Only for packets built with new, as CopyVoicePacket does; captured packets go back through
// QELT_SpeechInCleanupPacket. The tail is deleted too, so it must be null or an owned buffer.
void FreeVoicePacket(SpeechPacket* packet) {
    if (!packet) return;
    delete[] packet->data;
    delete[] packet->tail;
    delete packet;
}

CSound::CSound() = default;

// The one manager lives until the program's statics go, when the library's own state may
// already be gone: the records are dropped without calling the library, whose shutdown
// (CSound::Shutdown, at the application's exit) frees what it holds.
CSound::~CSound() = default;

int CSound::Init(int frontEnd) {
    // Kept in locals because the stored settings are zeroed during the start and written back from
    // these at the end.
    const int soundMode = g_User.GetSoundMode();
    const int zamtorMode = g_User.GetZamtorMode();
    const int speechMode = g_User.GetSpeechMode();
    // Nothing is done when the wanted mode is already active, an earlier start failed or sound is
    // switched off; the result is 1 in these cases too.
    if ((frontEnd == 1 && mode_ == 1) || (frontEnd == 0 && mode_ == 2) || mode_ == 3 || soundMode == 0) return 1;

    // Until the start is over the settings read as off, so that a crash inside the library
    // leaves sound switched off at the next start.
    g_User.SetSoundMode(0);
    g_User.SetZamtorMode(0);
    g_User.SetSpeechMode(0);
    g_User.SetSoundCrashed(1);

    if (mode_ != 0) {
        SetMusicState(0);
        QELT_panic();
        QELT_update();
    }
    bool voiceOk = true;
    // The library is started only from mode 0. A later switch between front end and flight keeps
    // it running, and with it the cache size chosen at the first start.
    if (mode_ == 0) {
        SetGlobal(kDigBits, 16);
        SetGlobal(kDirectSound, 0);
        SetGlobal(kDigChannels, 2);
        // The two requests differ by the bits 0x50, which are asked for only when speech is on.
        const unsigned long request = speechMode != 0 ? 0x7F : 0x2F;
        const unsigned long got = ManagerStartLibrary(request, frontEnd == 1 ? kFrontEndCache : kFlightCache);
        SetGlobal(kVolMusic, 127);  // the music at full: the rooms set its level through the master volume
        bool baseOk = true, musicOk = true;
        // A partial start is sorted into three groups: the base needs bits 0x0B, music 0x28 and
        // voice 0x53. If 0x7F was requested and 0x2F came back, base and music pass but voice
        // fails, so the game goes on with sound and without voice.
        if ((got & 0x7F) != request) {
            musicOk = (got & 0x28) == 0x28;
            voiceOk = (got & 0x43) == 0x43 && (got & 0x53) == 0x53;
            baseOk = (got & 0x01) && (got & 0x08) && (got & 0x02);
        }
        if (baseOk && voiceOk) voiceAvailable_ = 1;
        if (!baseOk || !musicOk) {
            StartFailed();
            return 0;
        }
    }
    ready_ = 1;
    if (frontEnd == 1) {
        SetGlobal(kVolSound, static_cast<unsigned long>(g_User.GetMusicVolume()));
        ZMTR_init();
        if (zamtorMode != 0) LoadMusic();
        mode_ = 1;
        if (musicBank_) {
            SetGlobal(kQUpdate, 1);
            SetGlobal(kZmtrUpdate, 1);
        }
    } else {
        SetMusicState(0);
        // Both update settings are switched off before ZMTR_shutdown and before the bank is freed,
        // so neither is on while the music data goes away.
        SetGlobal(kQUpdate, 0);
        SetGlobal(kZmtrUpdate, 0);
        ZMTR_shutdown();
        if (zamtorMode != 0) FreeMusic();
        QELT_panic();
        QELT_update();
        // Flight runs with the master volume at full, where the front end uses the user's music
        // volume.
        SetGlobal(kVolSound, 127);
        mode_ = 2;
    }
    // Losing voice does not fail the start, and it is reported only to a user who had speech
    // switched on.
    if (!voiceOk && speechMode != 0) ManagerReportError(kVoiceInitFailed);
    g_User.SetSoundMode(soundMode);
    g_User.SetZamtorMode(zamtorMode);
    g_User.SetSpeechMode(speechMode);
    g_User.SetSoundCrashed(0);
    return 1;
}

void CSound::StartFailed() {
    ready_ = 0;
    // Mode 3 makes later Init calls return at once, so the failure is reported once; Shutdown sets
    // the mode back to 0 and allows another try.
    mode_ = 3;
    ManagerReportError(kSoundInitFailed);
}

void CSound::Shutdown() {
    // The library's data files go with it: forget the handles that pointed into them.
    if (mode_ != 0) {
        QELT_shutdown();
        musicBank_ = nullptr;
        musicProgramRead_ = false;
        speechMarker_ = 0;
    }
    mode_ = 0;
}

void CSound::Update() {
    // Both tests are needed: Shutdown resets mode_ but leaves ready_ set.
    if (ready_ && mode_ != 0) QELT_update();
}

// Files are kept under the path as given, not the mapped host path, so unloading and LoadSample
// must use the same spelling. The result is 0 when the manager is not ready, the table is full or
// the library cannot read the file.
int CSound::LoadSoundFile(const std::string& path) {
    if (!ready_) return 0;
    // Loading a path again replaces its earlier load, which is freed first.
    if (files_.count(path) != 0) UnloadSoundFile(path);
    if (fileCount_ >= kMaxFiles) return 0;
    // The library opens the host's file: documented names are mapped here.
    std::string p = platform::ToHostPath(path);
    void* handle = QELT_readQTB(p.data());
    if (!handle) return 0;
    files_[path] = CSoundFile{path, handle};
    sampleLists_[path].clear();
    ++fileCount_;
    return 1;
}

int CSound::UnloadSoundFile(const std::string& path) {
    auto it = files_.find(path);
    if (it == files_.end()) return 0;
    // In mode 0 the handle is not passed to the library and only the records are removed.
    if (mode_ != 0) QELT_freeQTB(it->second.handle);
    files_.erase(it);
    auto list = sampleLists_.find(path);
    if (list != sampleLists_.end()) {
        // The list names just the samples loaded from this file, so samples of other files stay.
        for (int32_t index : list->second) {
            if (index >= 0 && index < kSamples) DeleteSample(index);
        }
        sampleLists_.erase(list);
    }
    // The count is of files loaded now: an unloaded file makes room for another.
    if (fileCount_ > 0) --fileCount_;
    return 1;
}

// The index is not checked here; callers must have tested it against kSamples.
void CSound::DeleteSample(int index) {
    samples_[static_cast<size_t>(index)].reset();
    sampleDurations_[static_cast<size_t>(index)] = 0;
}

void CSound::DeleteInstance(int slot) {
    instances_[static_cast<size_t>(slot)].reset();
    instanceDurations_[static_cast<size_t>(slot)] = 0;
}

// Puts a sample of an already loaded file at an index. It returns 0 and leaves the old sample
// there when the index is out of range, the file is not loaded or the file has no data for the
// name. Volume, pitch and pan outside their ranges, such as -1, fall back to the file's values.
int CSound::LoadSample(const std::string& path, const std::string& name, int index, int volume, int pitch, int pan) {
    if (!ready_ || index < 0 || index >= kSamples) return 0;
    auto it = files_.find(path);
    if (it == files_.end()) return 0;
    ManagerName n(name);
    if (QELT_getParam(kDataSize, n.text, it->second.handle) == 0) return 0;
    auto sample = std::make_unique<CSample>();
    if (!sample->Create(name, it->second.handle, volume, pitch, pan)) return 0;
    // A sample replaced at an index is deleted, and no file's list names the index any more,
    // so unloading its old file cannot take the new sample with it.
    for (auto& [p, list] : sampleLists_) list.remove(index);
    // The duration has to be read before the next line moves the sample away and leaves the
    // pointer null.
    sampleDurations_[static_cast<size_t>(index)] = sample->GetDuration();
    samples_[static_cast<size_t>(index)] = std::move(sample);
    auto list = sampleLists_.find(path);
    if (list == sampleLists_.end()) return 0;
    list->second.push_back(index);
    return 1;
}

// Copies a sample into a slot with its own volume, pitch and pan, where -1 keeps the sample's
// value. It returns the slot, or -1 for a bad index or slot or when no sample is loaded there;
// other override values are stored unchecked.
int CSound::CreateInstance(int index, int slot, int volume, int pitch, int pan) {
    if (!ready_ || index < 0 || index >= kSamples || slot < 0 || slot >= kInstances) return -1;
    CSample* s = samples_[static_cast<size_t>(index)].get();
    if (!s) return -1;
    auto inst = std::make_unique<CInstance>();
    inst->CopyFrom(*s);
    if (volume != -1) inst->SetVolume(volume);
    if (pitch != -1) inst->SetPitch(pitch);
    if (pan != -1) inst->SetPan(pan);
    // The instance replaced at the slot stops and is deleted.
    if (CInstance* old = instances_[static_cast<size_t>(slot)].get(); old && old->playHandle != 0 && mode_ != 0) {
        QELT_stop(static_cast<long>(old->playHandle));
    }
    // Computed after the overrides, so it follows the instance's own pitch: twice the sample's
    // pitch gives half its duration.
    instanceDurations_[static_cast<size_t>(slot)] = inst->GetDuration();
    instances_[static_cast<size_t>(slot)] = std::move(inst);
    return slot;
}

// Returns null both for an index out of range and for an empty place, so callers need only the one
// test.
CSample* CSound::SampleAt(int index) {
    return (index >= 0 && index < kSamples) ? samples_[static_cast<size_t>(index)].get() : nullptr;
}
CInstance* CSound::InstanceAt(int slot) {
    return (slot >= 0 && slot < kInstances) ? instances_[static_cast<size_t>(slot)].get() : nullptr;
}
const CSample* CSound::Sample(int index) const {
    return (index >= 0 && index < kSamples) ? samples_[static_cast<size_t>(index)].get() : nullptr;
}
const CInstance* CSound::Instance(int slot) const {
    return (slot >= 0 && slot < kInstances) ? instances_[static_cast<size_t>(slot)].get() : nullptr;
}
void* CSound::FileHandle(const std::string& path) const {
    auto it = files_.find(path);
    return it == files_.end() ? nullptr : it->second.handle;
}

long CSound::PlaySample(int index) {
    CSample* s = SampleAt(index);
    if (!ready_ || paused_ || !s || mode_ == 0) return 0;
    ManagerName n(s->GetName());
    // The sample's stored values are written to the library before playing, so the new playback
    // starts with them and not with what an earlier play of the same name left behind.
    QELT_setParam(kVolume, static_cast<unsigned long>(s->GetVolume()), n.text, s->GetFile());
    QELT_setParam(kPitch, static_cast<unsigned long>(s->GetPitch()), n.text, s->GetFile());
    QELT_setParam(kPan, static_cast<unsigned long>(s->GetPan()), n.text, s->GetFile());
    return QELT_play(n.text, s->GetFile());
}

void CSound::StopSample(int index) {
    CSample* s = SampleAt(index);
    if (!ready_ || !s || mode_ == 0) return;
    ManagerName n(s->GetName());
    QELT_stop(n.text, s->GetFile());
}

void CSound::SetSampleVolume(int index, int volume) {
    CSample* s = SampleAt(index);
    if (!s) return;
    // Stored even while paused or stopped; the next PlaySample then sends it to the library.
    s->SetVolume(volume);
    if (!ready_ || paused_ || mode_ == 0) return;
    ManagerName n(s->GetName());
    QELT_setParam(kVolume, static_cast<unsigned long>(volume), n.text, s->GetFile());
}

void CSound::PlayInstance(int slot) {
    CInstance* in = InstanceAt(slot);
    if (!ready_ || paused_ || !in || mode_ == 0) return;
    // A slot remembers a single handle, so a playback still running is stopped first; otherwise it
    // could no longer be reached through the slot.
    if (in->playHandle != 0 && QELT_status(static_cast<long>(in->playHandle)) == kStatusPlaying) {
        QELT_stop(static_cast<long>(in->playHandle));
    }
    ManagerName n(in->GetName());
    // Several slots may copy the same sample, and these settings go by sample name. Writing the
    // three of them before every play keeps one slot's values from carrying over to another.
    QELT_setParam(kVolume, static_cast<unsigned long>(in->GetVolume()), n.text, in->GetFile());
    QELT_setParam(kPitch, static_cast<unsigned long>(in->GetPitch()), n.text, in->GetFile());
    QELT_setParam(kPan, static_cast<unsigned long>(in->GetPan()), n.text, in->GetFile());
    in->playHandle = static_cast<int32_t>(QELT_play(n.text, in->GetFile()));
}

void CSound::StopInstance(int slot) {
    CInstance* in = InstanceAt(slot);
    if (!in) return;
    if (in->playHandle != 0 && ready_ && mode_ != 0) QELT_stop(static_cast<long>(in->playHandle));
    // Cleared even when the library is not running, so the slot no longer counts as playing.
    in->playHandle = 0;
}

void CSound::SetInstanceVolume(int slot, int volume) {
    CInstance* in = InstanceAt(slot);
    if (!in) return;
    in->SetVolume(volume);
    // A running playback is addressed by its handle, not by the sample name, so the change is
    // aimed at this slot's sound. Without a handle the value waits for the next PlayInstance.
    if (in->playHandle != 0 && ready_ && mode_ != 0) QELT_setParam(kVolume, static_cast<unsigned long>(volume), static_cast<long>(in->playHandle));
}

void CSound::SetInstancePitch(int slot, int pitch) {
    CInstance* in = InstanceAt(slot);
    if (!in) return;
    in->SetPitch(pitch);
    if (in->playHandle != 0 && ready_ && mode_ != 0) QELT_setParam(kPitch, static_cast<unsigned long>(pitch), static_cast<long>(in->playHandle));
}

void CSound::SetInstancePan(int slot, int pan) {
    CInstance* in = InstanceAt(slot);
    if (!in) return;
    in->SetPan(pan);
    if (in->playHandle != 0 && ready_ && mode_ != 0) QELT_setParam(kPan, static_cast<unsigned long>(pan), static_cast<long>(in->playHandle));
}

int CSound::InstanceIsPlaying(int slot) {
    CInstance* in = InstanceAt(slot);
    if (!in || in->playHandle == 0 || !ready_ || mode_ == 0) return 0;
    // The handle stays set after a sound has run out, so a nonzero handle is not enough and the
    // library is asked.
    return QELT_status(static_cast<long>(in->playHandle)) == kStatusPlaying ? 1 : 0;
}

int CSound::SampleIsPlaying(int index) {
    CSample* s = SampleAt(index);
    if (!s || !ready_ || mode_ == 0) return 0;
    ManagerName n(s->GetName());
    return QELT_status(n.text, nullptr) == kStatusPlaying ? 1 : 0;
}

void CSound::Panic() {
    if (ready_ && mode_ != 0) QELT_panic();
}

void CSound::Pause() {
    if (!ready_ || mode_ == 0) return;
    QELT_pause();
    // While this is set PlaySample and PlayInstance do nothing, so sounds requested during a pause
    // are dropped rather than queued; stopping still works.
    paused_ = 1;
}

void CSound::Resume() {
    if (!ready_ || mode_ == 0) return;
    QELT_resume();
    paused_ = 0;
}

void CSound::LoadMusic() {
    if (musicBank_ || !ready_ || mode_ == 0) return;
    const std::string dirs[2] = {g_System.GetDir(kDirSounds), g_System.GetCdDir(kDirSounds)};
    // The number in the file name counts before the place: zamtor_2 is tried in the sound
    // directory and then in the CD one before zamtor_1 is tried in either. The first bank that can
    // be read ends the search, and if none can, musicBank_ stays null.
    for (char q = '2'; q >= '0'; --q) {
        for (const std::string& dir : dirs) {
            if (dir.empty()) continue;
            std::string bank = platform::ToHostPath(dir + "\\zamtor_" + q + ".qtb");
            std::string program = dir + "\\zamtor_" + q + ".do";
            musicBank_ = QELT_readQTB(bank.data());
            if (!musicBank_) continue;
            // The program comes from the same directory and number as the bank, and is read after
            // it because ReadMusicProgram requires a bank. The flag is cleared by FreeMusic and
            // Shutdown, so a new bank reads its own program.
            if (!musicProgramRead_) {
                ReadMusicProgram(program);
                musicProgramRead_ = true;
            }
            return;
        }
    }
}

void CSound::FreeMusic() {
    if (!musicBank_) return;
    if (mode_ != 0) QELT_freeQTB(musicBank_);
    musicBank_ = nullptr;
    musicProgramRead_ = false;
}

void CSound::ReadMusicProgram(const std::string& path) {
    if (!ready_ || !musicBank_) return;
    std::string p = platform::ToHostPath(path);
    musicDriver_ = ZMTR_readDO(p.data());
}

// A state of 0 or more is remembered and made current, -2 suspends the music and -1 returns to the
// remembered state. After 5, -2, -1 the driver is given state 5 again, since -2 does not change
// the memory. The driver is called only in zamtor mode 2; other modes just change the volume or
// the remembered state.
void CSound::SetMusicState(int state) {
    if (!ready_ || !musicBank_ || mode_ == 0) {
        // Without music the wish is still remembered, so a later -1 can apply it.
        if (state >= 0) savedMusicState_ = state;
        return;
    }
    const bool adaptive = g_User.GetZamtorMode() == 2;
    if (state == -2) {
        if (adaptive) {
            ZMTR_checkState(musicDriver_, 0);
            QELT_panic();
            QELT_update();
        }
        SetGlobal(kVolSound, 127);
    } else if (state == -1) {
        if (adaptive) ZMTR_checkState(musicDriver_, savedMusicState_);
        SetGlobal(kVolSound, static_cast<unsigned long>(g_User.GetMusicVolume()));
    } else {
        savedMusicState_ = state;
        if (adaptive) ZMTR_checkState(musicDriver_, state);
    }
}

void CSound::SetMasterVolume(int volume) {
    if (ready_ && musicBank_ && mode_ != 0) SetGlobal(kVolSound, static_cast<unsigned long>(volume));
}

void CSound::StopMusic() {
    if (!ready_ || !musicBank_ || mode_ == 0) return;
    QELT_panic();
    // Forgets the state, so a later SetMusicState(-1) goes to 0 rather than back to the stopped
    // music.
    savedMusicState_ = 0;
}

// Takes ownership of the packet and frees it before returning, whether or not it was played.
// speechMarker_ is 0 while no transmission is open, and flag 0x01 opens one, 0x02 continues it and
// 0x04 closes it. The flags are tested in the order 0x01, 0x04, 0x02, so a packet with both 0x01
// and 0x02 counts as an opening.
void CSound::ReceiveVoicePacket(SpeechPacket* p) {
    if (!p) return;
    // Only the main data is played; the tail buffer stays for freeing.
    unsigned char* tail = p->tail;
    p->tail = nullptr;
    p->tailLength = 0;
    const bool filmRecording = g_soundLinks.filmRecording && g_soundLinks.filmRecording();
    auto record = [&] {
        if (filmRecording && g_soundLinks.recordFilmVoice) {
            g_soundLinks.recordFilmVoice(p->flags, p->channel, p->dataLength, p->data);
        }
    };
    auto play = [&] {
        if (ready_ && mode_ != 0) speechStream_ = QELT_SpeechOutData(p);
    };
    if (p->flags & 0x01) {
        // A new opening cuts off a transmission that was never closed.
        if (speechMarker_ != 0) StopVoiceOutput();
        // An opening that arrives muted leaves the marker at 0, so the rest of that transmission
        // is ignored even if voice is unmuted meanwhile.
        if (!voiceMuted_) {
            play();
            record();
            speechMarker_ = InFlightOrFilm() ? static_cast<int32_t>(g_gameTick) : 1;
            // Tick 0 would read as no open transmission, so it is replaced by 1.
            if (speechMarker_ == 0) speechMarker_ = 1;
        }
    } else if (p->flags & 0x04) {
        if (speechMarker_ != 0) {
            if (!voiceMuted_) {
                play();
                record();
            } else if (ready_ && mode_ != 0) {
                QELT_SpeechOutStop(speechStream_);
            }
            speechMarker_ = 0;
        }
    } else if (p->flags & 0x02) {
        if (speechMarker_ != 0) {
            if (!voiceMuted_) {
                play();
                record();
            }
            // In flight or film the marker follows the tick of the latest packet; elsewhere it
            // counts up from 1, so it still changes with every continuing packet. Both happen
            // while muted too.
            if (InFlightOrFilm()) speechMarker_ = g_gameTick != 0 ? static_cast<int32_t>(g_gameTick) : 1;
            else ++speechMarker_;
        }
    }
    // Put back so that FreeVoicePacket deletes the tail as well; otherwise its memory would leak.
    p->tail = tail;
    FreeVoicePacket(p);
}

void CSound::StopVoiceOutput() {
    if (ready_ && mode_ != 0) QELT_SpeechOutStop(speechStream_);
    speechMarker_ = 0;
}

void CSound::SetVoiceWindow(intptr_t window) {
    // A global setting the library keeps over its starts: set before the first start, the
    // capture opens with it (without it the start leaves capture, and network voice, off).
    SetGlobal(kVoiceWindow, static_cast<unsigned long>(window));
}
