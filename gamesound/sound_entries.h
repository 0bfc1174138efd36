// The flat sound entry points of the flight code, the renderer and the film player: each
// forwards to g_Sound. Beside them the game side of network voice: starting, feeding and
// stopping capture, sending each captured packet, and turning received head-to-head voice
// messages and film voice records back into packets for the sound manager.
#pragma once

#include <cstdint>

struct QELT_CaptureBuffer;
struct SpeechPacket;

extern "C" {
void SRS_StopAll();
void SRS_Update();
void SRS_Pause();
void SRS_Resume();
void SRS_Panic();
int SRS_IsPaused();
void SRS_PlayGuns();
void SRS_StopGuns();
int32_t SRS_StartEngine(int engine);
void SRS_RunEngine(int engine, int pitch);
void SRS_StopEngines();
void SRS_SetEngineLevel(int level);
void SRS_SetEngineStartVolume(int volume);
void SRS_MixEngine(int throttle);
void SRS_PlayGRND();
void SRS_PlayEngineStop();
void SRS_StartGearMotor();
void SRS_StopGearMotor();
void SRS_PlayGearLock();
void SRS_PlayGSCK();
void SRS_PlayFlapMotor();
void SRS_PlayStallWarning();
void SRS_PlayEngineWarning();
void SRS_PlayBAI1();
void SRS_PlayBAI3();
void SRS_PlayBLD1();
void SRS_PlayBLD2();
void SRS_PlayLND1();
void SRS_PlayLND2();
void SRS_PlayLND3();
void SRS_PlayLND4();
void SRS_PlayLND5();
void SRS_PlayACK1();
void SRS_PlayACK2();
void SRS_PlayACK3();
void SRS_PlayBWH1();
void SRS_PlayBWH2();
void SRS_PlayBWH3();
void SRS_PlayBBAY();
void SRS_PlayBAAA();
void SRS_PlayRFEN();
void SRS_PlayRLMB();
void SRS_PlayRSHR();
void SRS_PlayCrash(int volume);
void SRS_PlayExplosion1(int volume);
void SRS_PlayExplosion2(int volume);
void SRS_PlayHit(int n);
void SRS_StartWind();
void SRS_UpdateWind(int airspeed);
void SRS_UpdateGStress(int level);
void SRS_StopGStress();
void SRS_UpdateBuffet(int percent);
void SRS_UpdateOtherPlanes();
void SRS_MuteVoice();
void SRS_UnmuteVoice();
int SRS_IsVoiceMuted();

void SRS_VoiceStart(unsigned char channel);
void SRS_VoiceData(intptr_t device, QELT_CaptureBuffer* buffer);
void SRS_VoiceStop();
void SRS_SendVoicePacket(SpeechPacket* packet);
// A received head-to-head voice message of `size` bytes (type byte, flags, channel, two
// length bytes, data). A length beyond what was received drops the message.
void SRS_ReceiveVoiceMessage(const unsigned char* message, int size);
void SRS_PlayFilmVoice(int flags, int channel, int length, const unsigned char* data);
}

// The longest voice transmission in ticks of 1/60 s (default 420, 7 seconds; 0 no limit):
// a capture in flight ends there, and the radio room times its push-to-talk with it.
extern int32_t g_VoiceTimeLimit;
// Sets it (the host's time value).
void SRS_SetVoiceTimeLimit(int32_t ticks);
int32_t SRS_VoiceStartTick();
// Builds the head-to-head voice message of a packet into out (at most 4096 bytes); its
// length, or 0 when the data does not fit.
int BuildHeadToHeadVoiceMessage(const SpeechPacket& packet, unsigned char* out, int capacity);
