// The sound preferences of the user object: section "Sound".
#include "core/user.h"
#include "core/user_sound.h"

// Keeps the sound preferences in memory and in the profile, and tells the music player through
// callbacks when music has to be loaded, freed or stopped. LoadSoundSettings limits the main
// volumes and the hearing distance as it reads them. The sound mode overrides the switches and
// volumes of single effects when they are queried, but leaves the stored ones untouched, so they
// apply again once the mode changes.
int16_t g_effectsVolume = 0;

namespace {

constexpr const char* kSound = "Sound";
// Highest effects and music volume taken from the profile.
constexpr int32_t kMaxVolume = 127;
// Farthest distance at which other aircraft are heard, and the default.
constexpr uint32_t kMaxAudibleDistance = 3000;
constexpr int32_t kDefaultAudibleDistance = 500;
// Sound mode 2 plays every effect at this volume.
constexpr int16_t kAllEffectsVolume = 10;

// Shared by all CUser objects; each callback may be null and is tested before use.
CUser::MusicLink g_musicLink;

bool ValidEffect(int effect) { return effect >= 0 && effect < kSoundEffectCount; }

// Limits before narrowing, so 70000 becomes 127 instead of wrapping to 4464; negative numbers
// become 0.
int16_t LimitVolume(int32_t volume) {
    return static_cast<int16_t>(volume < 0 ? 0 : volume > kMaxVolume ? kMaxVolume : volume);
}

}  // namespace

void CUser::SetMusicLink(const MusicLink& link) { g_musicLink = link; }

// Sets the music mode without calling the music callbacks; those run only when SetZamtorMode
// changes it.
void CUser::LoadSoundSettings() {
    m_soundMode = ProfileInt(kSound, "SoundMode", 2);
    m_musicMode = ProfileInt(kSound, "ZamtorMode", 2);
    m_speechMode = ProfileInt(kSound, "SpeechMode", 0);
    g_effectsVolume = LimitVolume(ProfileInt(kSound, "EffectsVolume", 63));
    m_musicVolume = LimitVolume(ProfileInt(kSound, "MusicVolume", 6));
    for (int i = 0; i < kSoundEffectCount; ++i) {
        const std::string name = kSoundEffectNames[i];
        m_soundEffects[i] = ProfileInt(kSound, name, 1);
        m_soundEffectVolumes[i] = static_cast<int16_t>(ProfileInt(kSound, name + "Volume", kAllEffectsVolume));
    }
    // Read as an unsigned number, so a negative distance is the farthest too.
    const uint32_t distance = static_cast<uint32_t>(ProfileInt(kSound, "AudibleDistance", kDefaultAudibleDistance));
    // A stored -1 turns into 4294967295 as unsigned and so ends up as 3000.
    m_audibleDistance = static_cast<int>(distance >= kMaxAudibleDistance ? kMaxAudibleDistance : distance);
}

bool CUser::SetSoundMode(int mode) {
    m_soundMode = mode;
    return WriteInt(kSound, "SoundMode", mode);
}

bool CUser::SetZamtorMode(int mode) {
    // An unchanged mode counts as success, with no write and no callback, so music in use is not
    // loaded twice.
    if (mode == m_musicMode) return true;
    m_musicMode = mode;
    const bool written = WriteInt(kSound, "ZamtorMode", mode);
    // The callbacks come after the member is set. Mode 0 frees the music and mode 2 loads it;
    // other modes call neither.
    if (mode == 0 && g_musicLink.freeMusic != nullptr) g_musicLink.freeMusic();
    if (mode == 2 && g_musicLink.loadMusic != nullptr) g_musicLink.loadMusic();
    return written;
}

bool CUser::SetSpeechMode(int mode) {
    m_speechMode = mode;
    return WriteInt(kSound, "SpeechMode", mode);
}

bool CUser::SetEffectsVolume(int16_t volume) {
    const bool written = WriteInt(kSound, "EffectsVolume", volume);
    g_effectsVolume = volume;
    return written;
}

int16_t CUser::GetEffectsVolume() const { return g_effectsVolume; }

bool CUser::SetMusicVolume(int16_t volume) {
    const bool written = WriteInt(kSound, "MusicVolume", volume);
    m_musicVolume = volume;
    // Volume 0 stops the music; a higher volume set later does not start it again here.
    if (volume == 0 && g_musicLink.stopMusic != nullptr) g_musicLink.stopMusic();
    return written;
}

int CUser::IsSoundEffectOn(int effect) const {
    // Mode 0 silences every effect and mode 2 turns every valid one on; any other mode uses the
    // effect's own switch.
    if (!ValidEffect(effect) || m_soundMode == 0) return 0;
    if (m_soundMode == 2) return 1;
    return m_soundEffects[effect];
}

bool CUser::EnableSoundEffect(int effect) {
    if (!ValidEffect(effect)) return false;
    m_soundEffects[effect] = 1;
    return WriteInt(kSound, kSoundEffectNames[effect], 1);
}

bool CUser::DisableSoundEffect(int effect) {
    if (!ValidEffect(effect)) return false;
    m_soundEffects[effect] = 0;
    return WriteInt(kSound, kSoundEffectNames[effect], 0);
}

int16_t CUser::GetSoundEffectVolume(int effect) const {
    if (!ValidEffect(effect)) return 0;
    // Must test the same mode as IsSoundEffectOn, so that effects forced on also get the common
    // volume.
    if (m_soundMode == 2) return kAllEffectsVolume;
    return m_soundEffectVolumes[effect];
}

bool CUser::SetSoundEffectVolume(int effect, int16_t volume) {
    if (!ValidEffect(effect)) return false;
    m_soundEffectVolumes[effect] = volume;
    return WriteInt(kSound, std::string(kSoundEffectNames[effect]) + "Volume", volume);
}

bool CUser::SetAudibleDistance(int distance) {
    m_audibleDistance = distance;
    return WriteInt(kSound, "AudibleDistance", distance);
}

// The flag has no member; it lives in the profile alone and GetSoundCrashed reads it from there.
bool CUser::SetSoundCrashed(int flag) { return WriteInt(kSound, "Crashed", flag); }

int CUser::GetSoundCrashed() const { return ProfileInt(kSound, "Crashed", 0); }
