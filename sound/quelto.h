// The sound library QUELTO: digital samples held in memory or streamed from their sound
// data file, with priority-based channel stealing and a sample cache, behind a C interface.
//
// Every operation exists under an overloaded QELT_ name and under a plain extern "C"
// QELT_C_ name; where one overloaded name serves a handle and a name, the plain names say
// Snd or Name. Failures answer 0 or a null pointer; nothing is shown to the user.
//
// A sound is named by the first four characters at the name pointer; the data file is the
// handle QELT_readQTB gave, or null for any loaded file (the one loaded last wins).
// Handle codes are positive 32-bit values: table id, slot and a stamp. A code whose sound
// has ended is stale and refused (status 1).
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
QELT_EXPORT void QELT_version(char* buffer);
QELT_EXPORT int QELT_error(char* text, int category);
QELT_EXPORT void QELT_diagnostics();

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
}
