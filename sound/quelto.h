// The sound library QUELTO: digital samples held in memory or streamed from their sound
// data file, MIDI sequences, sound queues, the adaptive music engine and network voice, with
// priority-based channel stealing and a sample cache, behind a C interface.
//
// Every operation exists under an overloaded QELT_ name and under a plain extern "C"
// QELT_C_ name; where one overloaded name serves a handle and a name, the plain names say
// Snd or Name. Failures answer 0 or a null pointer; nothing is shown to the user.
//
// A sound is named by the first four characters at the name pointer; the data file is the
// handle QELT_readQTB gave, or null for any loaded file (the one loaded last wins).
// Handle codes are positive 32-bit values: table id, slot and a stamp. A code whose sound
// has ended is stale and refused (status 1).
//
// QELT_init answers the flags less those whose start failed, so a caller that compares the
// answer with what it asked for sees every part that did not start; voice capture counts as
// started only when its capture device opened. QELT_SILENT is added when the output reaches
// no real device, so that the caller can tell the player that nothing is heard.
#pragma once

#include <cstdint>

#if defined(QUELTO_LIBRARY_BUILD)
#define QELT_EXPORT __attribute__((visibility("default")))
#else
#define QELT_EXPORT
#endif

// QELT_init flags, also the bits of its result.
#define QELT_DIGITAL 0x01u
#define QELT_STREAMS 0x02u
#define QELT_MIDI 0x04u
#define QELT_QUEUES 0x08u
#define QELT_CAPTURE 0x10u
#define QELT_ZAMTOR 0x20u
#define QELT_SPEECH 0x40u
#define QELT_DIRECTSOUND 0x80u
#define QELT_ACM 0x100u
// A bit of the result only: the output opened on a device that sounds nothing (SDL's dummy
// driver, the fallback when no device opens). Digital sound, streams and MIDI run and keep
// their time, and their bits stay set, but the player hears none of it.
#define QELT_SILENT 0x200u

// Status values.
#define QELT_STATUS_FREE 1
#define QELT_STATUS_DONE 2
#define QELT_STATUS_PLAYING 4
#define QELT_STATUS_STOPPED 8

QELT_EXPORT unsigned long QELT_init(unsigned long flags, unsigned long cacheBudget);
QELT_EXPORT int QELT_shutdown();
QELT_EXPORT void QELT_update();
QELT_EXPORT int QELT_pause();
QELT_EXPORT int QELT_resume();
QELT_EXPORT int QELT_panic();
QELT_EXPORT void* QELT_readQTB(char* path);
QELT_EXPORT void QELT_freeQTB(void* dataFile);
QELT_EXPORT int QELT_writeQTB(char* path);
QELT_EXPORT long QELT_play(char* name, void* dataFile);
QELT_EXPORT int QELT_stop(long code);
QELT_EXPORT int QELT_stop(char* name, void* dataFile);
QELT_EXPORT int QELT_status(long code);
QELT_EXPORT int QELT_status(char* name, void* dataFile);
QELT_EXPORT int QELT_setParam(unsigned char number, unsigned long value, long code);
QELT_EXPORT int QELT_setParam(unsigned char number, unsigned long value, char* name, void* dataFile);
QELT_EXPORT int QELT_shiftParam(unsigned char number, long delta, long code);
QELT_EXPORT int QELT_shiftParam(unsigned char number, long delta, char* name, void* dataFile);
QELT_EXPORT unsigned long QELT_getParam(unsigned char number, long code);
QELT_EXPORT unsigned long QELT_getParam(unsigned char number, char* name, void* dataFile);
QELT_EXPORT long QELT_createQ();
QELT_EXPORT int QELT_addToQ(long queue, char* name, void* dataFile);
QELT_EXPORT int QELT_playQ(long queue);
QELT_EXPORT int QELT_stopQ(long queue);
QELT_EXPORT void QELT_version(char* buffer);
QELT_EXPORT int QELT_error(char* text, int category);
QELT_EXPORT void QELT_diagnostics();
QELT_EXPORT int ZMTR_init();
QELT_EXPORT int ZMTR_shutdown();
QELT_EXPORT long ZMTR_readDO(char* path);
QELT_EXPORT void ZMTR_checkState(long driver, int state);
QELT_EXPORT int ZMTR_panic();

// A voice packet: the encoded data and an optional tail, with the voice channel and the
// flags of its place in a talk spurt. Capture packets belong to the library until handed back
// with QELT_SpeechInCleanupPacket; a received packet stays the caller's.
struct SpeechPacket {
    unsigned char* data;
    unsigned char* tail;
    unsigned short dataLength;
    unsigned short tailLength;
    unsigned char channel;
    unsigned char flags;
    unsigned char reserved[2];
};
// A capture buffer: handed out full through the capture notice (global parameter 21, a
// function taking the buffer, called on the capture thread) and handed back to the library
// with QELT_SpeechInData on the caller's thread.
struct QELT_CaptureBuffer {
    unsigned char* data;
    unsigned int bufferLength;
    unsigned int bytesRecorded;
    intptr_t user;
};
#define QELT_VOICE_FIRST 0x01
#define QELT_VOICE_CONTINUED 0x02
#define QELT_VOICE_LAST 0x04

extern "C" {
QELT_EXPORT unsigned long QELT_C_init(unsigned long flags, unsigned long cacheBudget);
QELT_EXPORT int QELT_C_shutdown();
QELT_EXPORT void QELT_C_update();
QELT_EXPORT int QELT_C_pause();
QELT_EXPORT int QELT_C_resume();
QELT_EXPORT int QELT_C_panic();
QELT_EXPORT void* QELT_C_readQTB(char* path);
QELT_EXPORT void QELT_C_freeQTB(void* dataFile);
QELT_EXPORT long QELT_C_play(char* name, void* dataFile);
QELT_EXPORT int QELT_C_stopSnd(long code);
QELT_EXPORT int QELT_C_stopName(char* name, void* dataFile);
QELT_EXPORT int QELT_C_statusSnd(long code);
QELT_EXPORT int QELT_C_statusName(char* name, void* dataFile);
QELT_EXPORT void QELT_C_version(char* buffer);
QELT_EXPORT int QELT_C_error(char* text);
QELT_EXPORT void QELT_C_diagnostics();
QELT_EXPORT int QELT_C_setParamSnd(unsigned char number, unsigned long value, long code);
QELT_EXPORT int QELT_C_setParamName(unsigned char number, unsigned long value, char* name, void* dataFile);
QELT_EXPORT int QELT_C_shiftParamSnd(unsigned char number, long delta, long code);
QELT_EXPORT int QELT_C_shiftParamName(unsigned char number, long delta, char* name, void* dataFile);
QELT_EXPORT unsigned long QELT_C_getParamSnd(unsigned char number, long code);
QELT_EXPORT unsigned long QELT_C_getParamName(unsigned char number, char* name, void* dataFile);
QELT_EXPORT long QELT_C_createQ();
QELT_EXPORT int QELT_C_addToQ(long queue, char* name, void* dataFile);
QELT_EXPORT int QELT_C_playQ(long queue);
QELT_EXPORT int QELT_C_stopQ(long queue);
QELT_EXPORT int ZMTR_C_init();
QELT_EXPORT int ZMTR_C_shutdown();
QELT_EXPORT long ZMTR_C_readDO(char* path);
QELT_EXPORT void ZMTR_C_checkState(long driver, int state);
QELT_EXPORT int ZMTR_C_panic();

// Network voice (plain names only). The capture device is the default SDL capture device;
// QELT_SpeechInData takes a device value (ignored) and a filled capture buffer.
QELT_EXPORT SpeechPacket* QELT_SpeechInStart(void* tail, unsigned short tailLength, unsigned char channel);
QELT_EXPORT SpeechPacket* QELT_SpeechInData(intptr_t device, QELT_CaptureBuffer* buffer, unsigned char channel);
QELT_EXPORT int QELT_SpeechInStop(void* tail, unsigned short tailLength);
QELT_EXPORT int QELT_SpeechInCleanupPacket(SpeechPacket* packet);
QELT_EXPORT long QELT_SpeechOutData(SpeechPacket* packet);
QELT_EXPORT int QELT_SpeechOutStop(long signature);
}
