// Sound queues and the music engine's drivers, for the library's own modules and its tests.
#pragma once

#include <cstdint>

#include "sound/library.h"

namespace quelto {

inline constexpr int kQueues = 24;

// One queue: a ring of eight private sound records; the head plays in a sequence or sample
// slot the queue keeps reserved.
struct QELT_que {
    static constexpr int kEntries = 8;
    QELT_que();
    ~QELT_que();
    QELT_que(const QELT_que&) = delete;
    QELT_que& operator=(const QELT_que&) = delete;

    uint8_t count = 0;
    uint8_t head = 0;
    uint8_t index = 0;
    uint8_t headSlot = 255;
    int8_t headKind = -1;
    uint8_t track = 128;
    uint8_t flags[kEntries] = {};
    int8_t driver = -1;
    uint8_t adding = 0;
    int32_t emptying = 0;
    int32_t pending = 0;
    Snd* entries[kEntries] = {};
};

QELT_que* QueueAt(int slot);
QELT_que* QueueOfCode(int32_t code);
int addToQ(QELT_que* q, const char* name, QTBinfo* file);
int playQ(QELT_que* q);
int emptyQ(QELT_que* q);
int stopQ(QELT_que* q);
void releaseHead(QELT_que* q);
Snd* HeadObject(QELT_que* q);
void Qsynch(QELT_que* q);
void updateQSPL(audio::Sample* sample);
// A queued sound ended: the queue moves on at the next service pass. Library lock held.
void QueueEndNotice(QELT_que* q);
void Q_update();
int Q_init();
int Q_panic();
int Q_shutdown();

// --- the music engine ---
inline constexpr int kStates = 4096;
inline constexpr int kSubPrograms = 256;
inline constexpr int kCallDepth = 8;

struct DoState {
    int32_t kind = 0, arg = 0, alt = 0, next = 0, value = 0;
};

struct ADrv {
    void reset();
    void start();
    void stop();

    int32_t depth = 0;
    int32_t userA = 0;
    int32_t userB = 0;
    int32_t stopped = 1;
    int32_t volume = -1;
    int32_t pitch = -1;
    int32_t pan = -1;
    int32_t tempo = -1;
    int32_t priority = -1;
    int32_t track = 128;
    int32_t myQueue = -1;
    int32_t cut = -1;
    int32_t parent = -1;
    int32_t slot = -1;
    int32_t current = 0;
    int32_t stack[kCallDepth] = {};
};

struct SDrv {
    void reset();
    void update();
    void startState(int state);
    void stopState();
    void startAD(int sub);
    void stopAD(int slot);
    void pushHistory(int state);
    int currentState() const { return history[15]; }

    int32_t number = 0;
    int32_t activeCount = 0;
    int32_t highestSub = 0;
    uint32_t adCodes[4] = {};
    uint32_t qCodes[4] = {};
    int32_t subStart[kSubPrograms] = {};
    int32_t history[16] = {};
    DoState states[kStates] = {};
};

SDrv* SoundDriverOf(const QELT_que* q);
int DC_init(const char* path, int32_t* subStart, DoState* states, int32_t* highestSub);
void DC_Think(ADrv* driver, const int32_t* subStart, int number, const DoState* states);
void DC_kill(ADrv* driver);
int DC_random(int n);
void ZMTR_tick();
// Replaces the engine's random numbers (1..n), for tests; null restores the C library's.
using RandomSource = int (*)(int n);
void SetRandomSource(RandomSource source);
ADrv* AudioDriverOfCode(uint32_t code);

// --- MIDI sequences ---
int MID_init();
int MID_shutdown();
int MUS_stop();
int32_t SEQ_play(Snd* s, int queued, int queueIndex);
int SEQ_status(Snd* s);
int SEQ_stop(Snd* s);
int SEQ_resume(Snd* s);
int SEQ_end(Snd* s, int freeSlot);
void SetMusicMasterVolume(int volume);
// Applies a sequence record's volume, tempo and loop to its playing sequence.
void SEQ_refresh(Snd* s);

// --- network voice ---
int QELT_SPCH_Startup();
// Capture buffer size in bytes of 16-bit samples for a capture rate (0 for another rate).
uint32_t CaptureBufferSize(int rate, uint32_t frameSize);
// Reduces captured samples to 7350 Hz; the samples written, or -1 for a rate it cannot reduce.
int ReduceTo7350(const int16_t* in, uint32_t samples, int rate, int16_t* out, uint32_t outSamples);
// Captured bytes, as the capture device delivers them: they fill the queued capture buffers.
void CaptureFeed(const void* data, uint32_t bytes);
// Capture through the default SDL capture device (the start-up choice).
void UseSdlCapture();
// The voice output ring, for tests.
const uint8_t* VoiceRing();
int SPCH_shutdown();
void SPCH_update();

// --- parameters ---
int setPriority(Snd* s, unsigned long value);
int paramSet(uint8_t number, unsigned long value, Snd* s);
int paramShift(uint8_t number, long delta, Snd* s);
unsigned long paramGet(uint8_t number, const Snd* s);
int setParamGlbl(uint8_t number, unsigned long value);

}  // namespace quelto
