// The sound library's state and its inner operations, for the library's own modules and
// its tests. The exported interface is quelto.h.
//
// Sequences, queues, the music engine and voice live in their own modules (queues.h); the
// queues' end notice of samples is g_queueEndOfSample, registered by SPL_play(copy, 1). The
// voice output holds slot 15 of QELT_g_SPLary (reserved). Settings set before start-up go
// straight into g_lib (digFreq, digBits, digChannels, cacheBudget); the master volume is
// DigitalMixer()'s.
#pragma once

#include <cstdint>
#include <cstdio>
#include <memory>
#include <mutex>
#include <string>

#include "sound/slot_ary.h"
#include "sound/snd.h"

namespace audio {
class DigitalDriver;
class Mixer;
}

namespace quelto {

// QELT_init flag bits (also the bits of its result).
inline constexpr uint32_t kInitDigital = 0x01;
inline constexpr uint32_t kInitStreams = 0x02;
inline constexpr uint32_t kInitMidi = 0x04;
inline constexpr uint32_t kInitQueues = 0x08;
inline constexpr uint32_t kInitCapture = 0x10;
inline constexpr uint32_t kInitZamtor = 0x20;
inline constexpr uint32_t kInitSpeech = 0x40;
inline constexpr uint32_t kInitDirectSound = 0x80;
inline constexpr uint32_t kInitAcm = 0x100;
inline constexpr uint32_t kInitSilent = 0x200;  // result only: the output sounds nothing

inline constexpr int kMaxSounds = 512;
inline constexpr uint32_t kDefaultBufferSize = 32768;

struct QTBinfo {
    std::FILE* file = nullptr;
    char* path = nullptr;
    int firstIndex = 0;
    QTBinfo* next = nullptr;
};

// The library-wide state: one set per process.
struct LibraryState {
    uint16_t soundCount = 0;
    uint32_t cacheBudget = 0;
    uint32_t cacheUsed = 0;
    uint32_t bufferSize = kDefaultBufferSize;
    uint8_t soundVolume = 0;
    uint8_t musicVolume = 0;
    intptr_t voiceWindow = 0;
    // Switches set by QELT_init.
    bool capture = false, midi = false, digital = false, streaming = false, queues = false,
         zamtor = false, speech = false;
    bool directSound = true;
    bool acm = true;
    bool keepFilesOpen = true;
    int digBits = 8;
    int digChannels = 1;
    int digFreq = 22050;
    bool initialised = false;
    bool paused = false;
    bool busy = false;
    bool queueWorkPending = false, refillPending = false, voiceWorkPending = false;
    uint8_t loadedMusicPrograms = 0;
    uint32_t largestSizeClass = 0;
    bool acmLinked = true;
    uint8_t voiceSetting22 = 1, voiceSetting23 = 3, voiceFlag24 = 0;

    Snd* sounds[kMaxSounds] = {};
    QTBinfo* files = nullptr;
};

extern LibraryState g_lib;

// The digital driver while it is open.
audio::DigitalDriver* DigitalDriverOpen();
audio::Mixer* DigitalMixer();

// The library lock, shared with the callbacks of the audio thread (the mixer's lock while a
// driver is open). Recursive.
void LockLibrary();
void UnlockLibrary();
class LibraryLock {
public:
    LibraryLock();
    ~LibraryLock();
    LibraryLock(const LibraryLock&) = delete;
    LibraryLock& operator=(const LibraryLock&) = delete;

private:
    std::recursive_mutex* mutex_;
    audio::Mixer* mixer_;
};

// The internal logging entry. Its words go nowhere unless a test installs a sink.
// The program installs none: the game learns of failures from the calls' results and the
// init result, and the library's own trace is for its tests.
int errorf(const char* format, ...) __attribute__((format(printf, 1, 2)));
using LogSink = void (*)(const std::string& text);
// No install is needed at start-up: without a sink the library logs nothing, by design.
void SetLogSink(LogSink sink);

// Start-up state: the values restored by every shutdown.
void resetGlobals();

// --- names, files and the cache ---
int nameHash(const char* name);
struct NameEntry;
NameEntry* addName(const char* name);
void removeName(int index, const char* name);
void renumberName(int oldIndex, int newIndex, const char* name);
void clearNames();
QTBinfo* initQTB(std::FILE* file, const char* path);
QTBinfo* getQTBnum(int index);
void freeQTBinfo(QTBinfo* info);
Snd* getNameSnd(const char* name, QTBinfo* file, int load);
Snd* loadIntoCache(Snd* record, int index, QTBinfo* file);
Snd* cacheVictim(const Snd* spare);
uint16_t sizeClass(uint32_t size);
// The range of sound indices of a loaded file: [first, end).
int fileEnd(const QTBinfo* file);
int renumberSnd(int newIndex, int oldIndex);

// --- compressed records ---
int ACM_init();
int ACM_prepare(uint32_t rate, int channels);
int ACM_convert(Snd* record, const uint8_t* compressed);
int ACM_shutdown();
void ACM_reset();
// How many times a source format had to be looked up (it is kept per rate and channels).
int ACM_formatLookups();

// --- digital driver and samples ---
int DIG_init(int capture, int openOutput);
int DIG_open(int rate, int bits, int channels);
int DIG_stop();
int DIG_shutdown();
int SPL_status(Snd* s);
int32_t SPL_play(Snd* s, int queued);
int SPL_stop(Snd* s);
int SPL_resume(Snd* s);
int SPL_end(Snd* s, int freeSlot);
void SPL_done(audio::Sample* sample);
// The master record a slot copy was started from, or null.
Snd* masterOf(const Snd* copy);
// Where voice capture would open: set by the voice module when it is built; without it
// capture is never opened and the format search only looks at the output.
using CaptureOpener = int (*)(int rate, int bits);
void SetCaptureOpener(CaptureOpener opener);
// Closes the capture device opened through the capture opener.
using CaptureCloser = void (*)();
void SetCaptureCloser(CaptureCloser closer);
// Whether DIG_init opened the capture device.
bool CaptureOpen();
// The end-of-sample callback of sounds played through a queue (installed by the queues).
extern void (*g_queueEndOfSample)(audio::Sample* sample);
// The driver DIG_shutdown closed, to be destroyed once the library lock is released.
std::unique_ptr<audio::DigitalDriver> TakeDriverToClose();

// --- streams ---
// Starts streaming a copy that SPL_play has prepared. The sound's end notice (SPL_done, or the
// queues' notice) is given as `ended`: the stream registers its own, which passes a real end on
// and keeps a stream that only ran dry between two refill passes in its slot.
int DBL_init(Snd* s, void (*ended)(audio::Sample* sample));
// A stream that ran through both its buffers before the refill pass came but has more to play:
// it keeps its slot, handle and loop, and counts as playing.
bool DBL_starved(const Snd* s);
// The bytes of each buffer of a stream of this rate and format (bit 0 16-bit, bit 1 stereo):
// the library's buffer size, and never less than kStreamBufferMs of the stream's own sound.
uint32_t DBL_bufferBytes(uint32_t rate, int format);
inline constexpr uint32_t kStreamBufferMs = 150;
int DBL_remove(Snd* s);
void DBL_endFinished();
void DBL_markRefill(Snd* s);
void DBL_done(audio::Sample* sample);
void DBL_update();
void DBL_clear();
int DBL_count();

// The play, stop and status operations by record.
int32_t playSnd(Snd* s);
int stopSnd(Snd* s);
int statusSnd(Snd* s);

// The loaded file a caller's handle names, or null (also for a handle that is not, or no
// longer, a loaded file). *known is false for such a handle and true for null.
QTBinfo* FindFile(const void* handle, bool* known);
// Stops every playing copy of a master record; 1 unless a stop failed.
int StopByName(const char* name, QTBinfo* file);

}  // namespace quelto
