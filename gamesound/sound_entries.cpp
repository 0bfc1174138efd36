/*
 * Forwards plain C calls to the one sound manager and runs the sending side of network voice. A
 * capture goes through SRS_VoiceStart, repeated SRS_VoiceData and SRS_VoiceStop; packets the
 * library returns on the way go to SRS_SendVoicePacket, which chooses the route and then releases
 * them. Incoming messages and film records are copied into new packets instead. The capture's
 * channel and start tick are shared by the three capture calls, and run mode decides between the
 * flight and the conference route.
 */
#include "gamesound/sound_entries.h"

#include <cstring>
#include <vector>

#include "core/game_clock.h"
#include "core/system.h"
#include "gamesound/flight_sound.h"
#include "sound/quelto.h"

namespace {

constexpr int kStartSpeaking = 10347;  // "START SPEAKING:"
constexpr int kStopSpeaking = 10348;   // "STOP SPEAKING."
constexpr const char* kStartSpeakingText = "START SPEAKING:";
constexpr const char* kStopSpeakingText = "STOP SPEAKING.";
// Leaves room for 4091 data bytes after the five-byte header.
constexpr int kSendBuffer = 4096;

// Remembered from SRS_VoiceStart because SRS_VoiceData is not given the channel.
unsigned char g_captureChannel = 0;
// Game tick at which a capture in flight began, 1 for a capture outside flight, and 0 once
// stopped.
uint32_t g_captureStart = 0;

bool EntriesInFlight() { return g_System.GetRunMode() == kDocFlight; }

void SayVoiceText(int id, const char* text) {
    (void)id;
    const GameSoundLinks& l = SoundLinks();
    if (EntriesInFlight()) {
        if (l.flightMessage) l.flightMessage(text);
    } else if (l.conferenceText) {
        // The conference text gets a line break in front so that it begins on its own line; the
        // flight message is passed as it is.
        l.conferenceText((std::string("\r\n") + text).c_str());
    }
}

}  // namespace

int32_t g_VoiceTimeLimit = 420;

void SRS_SetVoiceTimeLimit(int32_t ticks) { g_VoiceTimeLimit = ticks; }
int32_t SRS_VoiceStartTick() { return static_cast<int32_t>(g_captureStart); }

extern "C" {
void SRS_StopAll() { g_Sound.StopAll(); }
void SRS_Update() { g_Sound.Update(); }
void SRS_Pause() { g_Sound.Pause(); }
void SRS_Resume() { g_Sound.Resume(); }
void SRS_Panic() { g_Sound.Panic(); }
int SRS_IsPaused() { return g_Sound.IsPaused(); }
void SRS_PlayGuns() { g_Sound.PlayGuns(); }
void SRS_StopGuns() { g_Sound.StopGuns(); }
int32_t SRS_StartEngine(int engine) { return g_Sound.StartEngine(engine); }
void SRS_RunEngine(int engine, int pitch) { g_Sound.RunEngine(engine, pitch); }
void SRS_StopEngines() { g_Sound.StopEngines(); }
void SRS_SetEngineLevel(int level) { g_Sound.SetEngineLevel(level); }
void SRS_SetEngineStartVolume(int volume) { g_Sound.SetEngineStartVolume(volume); }
void SRS_MixEngine(int throttle) { g_Sound.MixEngine(throttle); }
void SRS_PlayGRND() { g_Sound.PlayGRND(); }
void SRS_PlayEngineStop() { g_Sound.PlayEngineStop(); }
void SRS_StartGearMotor() { g_Sound.StartGearMotor(); }
void SRS_StopGearMotor() { g_Sound.StopGearMotor(); }
void SRS_PlayGearLock() { g_Sound.PlayGearLock(); }
void SRS_PlayGSCK() { g_Sound.PlayGSCK(); }
void SRS_PlayFlapMotor() { g_Sound.PlayFlapMotor(); }
void SRS_PlayStallWarning() { g_Sound.PlayStallWarning(); }
void SRS_PlayEngineWarning() { g_Sound.PlayEngineWarning(); }
void SRS_PlayBAI1() { g_Sound.PlayBAI1(); }
void SRS_PlayBAI3() { g_Sound.PlayBAI3(); }
void SRS_PlayBLD1() { g_Sound.PlayBLD1(); }
void SRS_PlayBLD2() { g_Sound.PlayBLD2(); }
void SRS_PlayLND1() { g_Sound.PlayLND(1); }
void SRS_PlayLND2() { g_Sound.PlayLND(2); }
void SRS_PlayLND3() { g_Sound.PlayLND(3); }
void SRS_PlayLND4() { g_Sound.PlayLND(4); }
void SRS_PlayLND5() { g_Sound.PlayLND(5); }
void SRS_PlayACK1() { g_Sound.PlayACK1(); }
void SRS_PlayACK2() { g_Sound.PlayACK2(); }
void SRS_PlayACK3() { g_Sound.PlayACK3(); }
void SRS_PlayBWH1() { g_Sound.PlayBWH1(); }
void SRS_PlayBWH2() { g_Sound.PlayBWH2(); }
void SRS_PlayBWH3() { g_Sound.PlayBWH3(); }
void SRS_PlayBBAY() { g_Sound.PlayBBAY(); }
void SRS_PlayBAAA() { g_Sound.PlayBAAA(); }
void SRS_PlayRFEN() { g_Sound.PlayRFEN(); }
void SRS_PlayRLMB() { g_Sound.PlayRLMB(); }
void SRS_PlayRSHR() { g_Sound.PlayRSHR(); }
void SRS_PlayCrash(int volume) { g_Sound.PlayCrash(volume); }
void SRS_PlayExplosion1(int volume) { g_Sound.PlayExplosion1(volume); }
void SRS_PlayExplosion2(int volume) { g_Sound.PlayExplosion2(volume); }
void SRS_PlayHit(int n) { g_Sound.PlayHit(n); }
void SRS_StartWind() { g_Sound.StartWind(); }
void SRS_UpdateWind(int airspeed) { g_Sound.UpdateWind(airspeed); }
void SRS_UpdateGStress(int level) { g_Sound.UpdateGStress(level); }
void SRS_StopGStress() { g_Sound.StopGStress(); }
void SRS_UpdateBuffet(int percent) { g_Sound.UpdateBuffet(percent); }
void SRS_UpdateOtherPlanes() { g_Sound.UpdateOtherPlanes(); }
void SRS_MuteVoice() { g_Sound.MuteVoice(); }
void SRS_UnmuteVoice() { g_Sound.UnmuteVoice(); }
int SRS_IsVoiceMuted() { return g_Sound.IsVoiceMuted(); }

void SRS_VoiceStart(unsigned char channel) {
    if (!g_Sound.IsVoiceEnabled()) return;
    SayVoiceText(kStartSpeaking, kStartSpeakingText);
    // Start tick and channel are set before the library is called. Outside flight the value only
    // marks a running capture, since the time limit is tested in flight alone.
    g_captureStart = EntriesInFlight() ? g_gameTick : 1;
    g_captureChannel = channel;
    // The library may hand back a packet at the start already, and it goes out at once.
    if (SpeechPacket* p = QELT_SpeechInStart(nullptr, 0, channel)) SRS_SendVoicePacket(p);
}

void SRS_VoiceData(intptr_t device, QELT_CaptureBuffer* buffer) {
    if (!g_Sound.IsVoiceEnabled()) return;
    if (SpeechPacket* p = QELT_SpeechInData(device, buffer, g_captureChannel)) SRS_SendVoicePacket(p);
    // The packet has been sent by now, so the buffer that crosses the limit is still heard. With
    // start tick 1000 and limit 420, tick 1420 continues and tick 1421 stops the capture.
    if (EntriesInFlight() && g_captureStart != 0 && g_VoiceTimeLimit != 0 &&
        static_cast<int32_t>(g_gameTick - g_captureStart) > g_VoiceTimeLimit) {
        SRS_VoiceStop();
    }
}

void SRS_VoiceStop() {
    if (!g_Sound.IsVoiceEnabled()) return;
    QELT_SpeechInStop(nullptr, 0);
    SayVoiceText(kStopSpeaking, kStopSpeakingText);
    // Zero switches off the limit test in SRS_VoiceData, so a late buffer cannot stop the capture
    // a second time.
    g_captureStart = 0;
}

// Takes over a captured packet: whichever route is chosen, even none, it is given back to the
// library at the end. Callers must not touch it afterwards, and the send and film functions must
// copy what they want to keep.
void SRS_SendVoicePacket(SpeechPacket* p) {
    if (!p) return;
    const GameSoundLinks& l = SoundLinks();
    if (EntriesInFlight()) {
        if (l.offlineFlight && l.offlineFlight()) {
            // Nothing is sent from an offline flight.
        } else if (l.headToHead && l.headToHead()) {
            std::vector<unsigned char> m(kSendBuffer);
            const int n = BuildHeadToHeadVoiceMessage(*p, m.data(), kSendBuffer);
            // A length of 0 means the packet did not fit, and it is dropped.
            if (n > 0 && l.sendHeadToHead) l.sendHeadToHead(m.data(), n);
        } else if (l.sendOnline) {
            l.sendOnline(p->data, p->dataLength, p->channel, p->flags);
        }
    } else if (g_System.IsConnected() && l.sendOnline) {
        l.sendOnline(p->data, p->dataLength, p->channel, p->flags);
    }
    if (l.filmRecording && l.filmRecording()) {
        // Set only after sending, so the network sees the original flags and just the film record
        // carries this bit.
        p->flags |= 0x10;
        if (l.recordFilmVoice) l.recordFilmVoice(p->flags, p->channel, p->dataLength, p->data);
    }
    QELT_SpeechInCleanupPacket(p);
}

void SRS_ReceiveVoiceMessage(const unsigned char* m, int size) {
    if (!m || size < 5) return;
    // The length is two base-128 digits, high one first: bytes 2 and 44 give 2 x 128 + 44 = 300,
    // which needs a message of at least 305 bytes.
    const int length = m[3] * 128 + m[4];
    // The length comes from the peer: it must lie within what was received.
    if (length > size - 5) return;
    SpeechPacket* p = CopyVoicePacket(m[1] | 0x10, m[2], length, m + 5);
    if (SoundLinks().queueVoicePacket) SoundLinks().queueVoicePacket(p);
    // The packet is freed as soon as the queue function returns, so that function has to copy what
    // it keeps.
    FreeVoicePacket(p);
}

void SRS_PlayFilmVoice(int flags, int channel, int length, const unsigned char* data) {
    // The copy is not freed here because ReceiveVoicePacket takes ownership and frees it.
    g_Sound.ReceiveVoicePacket(CopyVoicePacket(flags, channel, length, data));
}
}

// Inverse of SRS_ReceiveVoiceMessage: a length of 300 is written as 2 and 44. Both length bytes
// stay within 0..127, which caps the data at 127 x 128 + 127 = 16383 bytes whatever the capacity.
// On a return of 0 nothing has been written to out.
int BuildHeadToHeadVoiceMessage(const SpeechPacket& p, unsigned char* out, int capacity) {
    const int length = p.dataLength;
    // A packet longer than the message can carry is not sent.
    if (length + 5 > capacity || length > 127 * 128 + 127) return 0;
    out[0] = ' ';
    out[1] = p.flags;
    out[2] = p.channel;
    out[3] = static_cast<unsigned char>(length / 128);
    out[4] = static_cast<unsigned char>(length % 128);
    if (length > 0) std::memcpy(out + 5, p.data, static_cast<size_t>(length));
    return length + 5;
}
