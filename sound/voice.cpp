// Network voice: capture reduced to 7350 Hz and coded into packets, and received packets
// decoded into a ring that plays through sample slot 15 as a double-buffered stream.
//
// The codec is Opus (platform/voice) in 20 ms frames; one frame is one chunk of the output
// ring, and the ring of 8 chunks sits in an output buffer of 10 frames.
//
// Capture runs on the SDL capture device. Each filled capture buffer is announced through the
// function given as global parameter 21 (on the capture thread); the caller hands the buffer
// to QELT_SpeechInData on its own thread.
#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <memory>
#include <mutex>
#include <vector>

#include "platform/audio/capture.h"
#include "platform/audio/driver.h"
#include "platform/audio/resample.h"
#include "platform/voice/codec.h"
#include "sound/library.h"
#include "sound/quelto.h"
#include "sound/queues.h"

namespace quelto {

namespace {

// The slot is reserved, so searches for a free slot pass over it and no other sound steals it.
constexpr int kVoiceSlot = 15;
constexpr int kRingChunks = 8;
constexpr int kOutputFrames = 10;
// While one buffer is being coded, the capture thread still has others to fill.
constexpr int kCaptureBuffers = 3;

// What the library and the codec share for capture.
struct InContext {
    // Bytes in one codec frame of 16-bit speech, set by SPCH_Startup. The capture buffer size is
    // worked out from it.
    uint32_t frameSize = 0;
    uint32_t minimumBuffer = 0;
    // Borrowed from QELT_SpeechInData for the length of one call and null at other times.
    const int16_t* reduced = nullptr;
    uint8_t bytesPerSample = 2;
    uint8_t setting23 = 0;
    uint32_t flag24 = 0;
    // 1 for the packet that ends a spurt; it adds QELT_VOICE_LAST to the flags.
    uint32_t last = 0;
    uint8_t channel = 0;
};

// What the library and the codec share for playback.
struct OutContext {
    // Points into the ring at the write offset and is set anew for each packet.
    uint8_t* write = nullptr;
    uint32_t room = 0;  // bytes the codec may write at write
    uint32_t chunkSize = 0;
    // Cleared for each packet, so one without speech leaves the ring as it is.
    uint32_t bytesDecoded = 0;
    // Tells QELT_SpeechOutData that the packet opened a spurt and playback must restart.
    uint32_t newSpurt = 0;
    // 1 from the first packet of a spurt until its last one or a stop. Once it is 0 and the ring
    // has run out, SPCH_update clears the ring.
    uint32_t active = 0;
};

// All state of the voice part, in a single object. buffers points into bufferData and
// g_captureQueue points at buffers, so the object must stay where it was created.
struct Voice {
    InContext in;
    OutContext out;
    voice::Encoder encoder;
    voice::Decoder decoder;
    // Capture.
    QELT_CaptureBuffer buffers[kCaptureBuffers] = {};
    // The memory behind buffers[i].data. It is sized once at startup; resizing it later could
    // leave those pointers dangling.
    std::vector<uint8_t> bufferData[kCaptureBuffers];
    // In bytes, for samples as they are captured, before any reduction.
    uint32_t captureSize = 0;
    int captureRate = 0;
    int captureBits = 16;
    // Buffers given out for capture and not yet returned through QELT_SpeechInData. An announced
    // buffer still counts although it has left g_captureQueue.
    uint8_t queued = 0;
    // Set by QELT_SpeechInStop and cleared when the last buffer has come back. Meanwhile returned
    // buffers are not queued again.
    bool stopping = false;
    // The library's copy of the caller's closing data, kept until the last packet takes it.
    std::vector<uint8_t> stopTail;
    // Output.
    Snd* output = nullptr;
    uint32_t ringSize = 0;
    // Where the next decoded chunk goes, in bytes from the start of the ring.
    uint32_t writeOffset = 0;
    // The ring offset last loaded into each of the mixer's two buffers.
    uint32_t play[2] = {0, 0};
    // Chunks decoded since the last reset. It starts playback at 2, allows refills from 3 and
    // stops at 255.
    uint8_t chunks = 0;
    // Keeps SPCH_update and QELT_SpeechOutData from working on the ring inside one another.
    bool busy = false;
};

// Null whenever voice is not running; every entry point has to check it.
Voice* g_voice = nullptr;

// The capture buffers waiting for data, in order; the capture thread fills the first.
std::mutex g_captureMutex;
// Points into g_voice->buffers and owns nothing, so it must be emptied before the Voice is
// deleted.
std::deque<QELT_CaptureBuffer*> g_captureQueue;
// 0 means no device, which is also the case when a replaced opener keeps its own.
audio::CaptureDevice g_captureDevice = 0;

using CaptureNotice = void (*)(QELT_CaptureBuffer* buffer);

// Called with g_captureMutex released: the notice may call QELT_SpeechInData, which locks that
// mutex to queue the buffer again.
void Announce(QELT_CaptureBuffer* buffer) {
    if (g_lib.voiceWindow != 0) {
        reinterpret_cast<CaptureNotice>(g_lib.voiceWindow)(buffer);
    }
}

// --- the codec's side ---

int SPCH_Startup(InContext* in) {
    in->frameSize = voice::kFrameBytes;
    // 0 is success. The caller deletes the Voice on any other answer.
    return g_voice->encoder.ok() && g_voice->decoder.ok() ? 0 : 1;
}

// Begins a spurt with a fresh encoder, matching the decoder reset that the FIRST flag causes on
// the receiving side. The packet carries no speech.
int SPCH_SpeechInStart(InContext* in, SpeechPacket* packet) {
    g_voice->encoder.Reset();
    packet->data = nullptr;
    packet->dataLength = 0;
    packet->channel = in->channel;
    packet->flags = QELT_VOICE_FIRST;
    return 0;
}

// Codes one full frame from in->reduced. Returns 2 when the encoder fails and 3 when memory runs
// out; in both cases the packet has no data, so cleaning it up is harmless.
int SPCH_SpeechInData(InContext* in, SpeechPacket* packet) {
    std::vector<uint8_t> coded;
    if (!g_voice->encoder.Encode(in->reduced, &coded)) {
        return 2;
    }
    // From malloc, because the cleanup releases it with free.
    packet->data = static_cast<unsigned char*>(std::malloc(coded.size()));
    if (packet->data == nullptr) {
        return 3;
    }
    std::memcpy(packet->data, coded.data(), coded.size());
    packet->dataLength = static_cast<unsigned short>(coded.size());
    packet->channel = in->channel;
    packet->flags = static_cast<unsigned char>(QELT_VOICE_CONTINUED | (in->last ? QELT_VOICE_LAST : 0));
    return 0;
}

// Releases the coded speech only; the tail and the packet itself are left to the caller. Clearing
// the pointer makes a second call harmless.
void SPCH_SpeechInCleanupPacket(SpeechPacket* packet) {
    std::free(packet->data);
    packet->data = nullptr;
    packet->dataLength = 0;
}

// Returns 0 on success, 1 when there is nowhere to write and 2 when decoding fails. An opening
// packet resets the decoder and goes no further, so speech inside it would not be decoded.
int SPCH_SpeechOutData(const SpeechPacket* packet, OutContext* out) {
    out->chunkSize = voice::kFrameBytes;
    out->bytesDecoded = 0;
    out->newSpurt = 0;
    if (packet->flags & QELT_VOICE_FIRST) {
        g_voice->decoder.Reset();
        out->newSpurt = 1;
        out->active = 1;
        return 0;
    }
    if (packet->dataLength > 0) {
        if (out->write == nullptr) {
            return 1;
        }
        // The decoder counts samples of two bytes, so the room is halved going in and the result
        // doubled coming out.
        const int samples = g_voice->decoder.Decode(packet->data, packet->dataLength,
                                                    reinterpret_cast<int16_t*>(out->write),
                                                    static_cast<int>(out->room / 2));
        if (samples < 0) {
            return 2;
        }
        out->bytesDecoded = static_cast<uint32_t>(samples) * 2;
    }
    // Looked at after decoding, so the speech in the last packet still reaches the ring.
    if (packet->flags & QELT_VOICE_LAST) {
        out->active = 0;
    }
    return 0;
}

void SPCH_SpeechOutStop(OutContext* out) { out->active = 0; }

// --- the output ring ---

void updateSPCHbuf(audio::Sample*) {
    // Runs as the mixer's end-of-buffer callback. It only leaves a mark under the lock;
    // SPCH_update does the loading.
    LockLibrary();
    if (g_voice == nullptr || g_voice->output == nullptr) {
        errorf("\tupdateSPCHbuf(callback): error - NULL *snd!");
    } else {
        g_voice->output->refill = 1;
        g_lib.voiceWorkPending = true;
    }
    UnlockLibrary();
}

// Puts the ring into the state that the start of playback expects: writing at 0 and the two play
// offsets on the first two chunks. Needs g_voice to exist.
void ResetRing() {
    Voice& v = *g_voice;
    v.writeOffset = 0;
    v.ringSize = kRingChunks * voice::kFrameBytes;
    if (v.output != nullptr && v.output->data != nullptr) {
        // Without this, remains of the previous spurt could be heard.
        std::memset(v.output->data, 0, v.ringSize);
    }
    v.play[0] = 0;
    v.play[1] = voice::kFrameBytes;
    v.chunks = 0;
}

// Sets the stream up afresh at startup and again for every spurt. It can return with no sample,
// when there is no mixer or none can be allocated, so SPCH_play checks for one.
void ResetParams() {
    Snd* s = g_voice->output;
    s->kind = kKindStream;
    s->format = 1;
    s->isSigned = 1;
    s->rate = voice::kRate;
    s->priority = 127;
    s->volume = 127;
    s->pan = 64;
    s->slotNumber = kVoiceSlot;
    s->soundIndex = -1;
    audio::Mixer* mixer = DigitalMixer();
    if (mixer == nullptr) {
        return;
    }
    // Allocated once and used again for later spurts.
    if (s->sample == nullptr) {
        s->sample = mixer->AllocateSample();
    }
    if (s->sample == nullptr) {
        return;
    }
    // A spurt may begin while the last one still sounds; that one is ended before the sample is
    // set up anew.
    if (mixer->Status(s->sample) == audio::kStatusPlaying) {
        mixer->End(s->sample);
    }
    mixer->InitSample(s->sample);
    mixer->SetSampleType(s->sample, 1, audio::kFlagSigned);
    mixer->SetPlaybackRate(s->sample, voice::kRate);
    mixer->SetVolume(s->sample, s->volume);
    mixer->SetPan(s->sample, s->pan);
    mixer->SetUserData(s->sample, 1, kVoiceSlot);
    // Stopping takes the callback off, so it has to be registered again here for each spurt.
    mixer->RegisterEndOfBuffer(s->sample, updateSPCHbuf);
}

// Gives one chunk of the ring to mixer buffer 0 or 1 and notes its offset, from which SPCH_update
// finds the next chunk. Callers make sure there is a mixer and a sample.
void LoadChunk(int index, uint32_t offset) {
    Voice& v = *g_voice;
    // The decoded samples go out as they are.
    DigitalMixer()->LoadBuffer(v.output->sample, index, v.output->data + offset, voice::kFrameBytes);
    v.play[index] = offset;
}

// Prepares a spurt without making a sound; that begins once two chunks have been decoded. Returns
// the new signature, or 0.
long SPCH_play() {
    Voice& v = *g_voice;
    if (v.output == nullptr) {
        errorf("SPCH_play: NULL stream channel.");
        return 0;
    }
    ResetParams();
    if (v.output->sample == nullptr) {
        errorf("SPCH_play: NULL stream channel sample.");
        return 0;
    }
    ResetRing();
    // A new code for the same slot makes the old signature stale, so a late QELT_SpeechOutStop
    // cannot cut off the new spurt.
    v.output->playCode = QELT_g_SPLary.makeCode(kVoiceSlot);
    return v.output->playCode;
}

int DBL_SPCH_init() {
    // Slot 15 is asked for by number, so no search takes place.
    const int slot = QELT_g_SPLary.getSlot(1, kVoiceSlot);
    Snd* s = slot == kVoiceSlot ? static_cast<Snd*>(QELT_g_SPLary.objects[slot]) : nullptr;
    if (s == nullptr) {
        errorf("DBL_SPCH_init: Could not reserve sample channel.");
        return 0;
    }
    QELT_g_SPLary.reserve(kVoiceSlot);
    // Ten frames are allocated, of which the ring uses the first eight.
    if (!QELT_dataAlloc(s, kOutputFrames * voice::kFrameBytes)) {
        errorf("DBL_SPCH_init: buffer alloc failed");
        return 0;
    }
    g_voice->output = s;
    ResetParams();
    ResetRing();
    s->refill = 0;
    return 1;
}

// Closes the device before the queue is emptied. Both must happen before the Voice is deleted,
// because the queue points at its buffers.
void FreeCapture() {
    if (g_captureDevice != 0) {
        audio::CloseCaptureDevice(g_captureDevice);
        g_captureDevice = 0;
    }
    std::lock_guard lock(g_captureMutex);
    g_captureQueue.clear();
}

// --- capture through SDL ---

void SdlCaptureCallback(void*, uint8_t* stream, int length);
int SdlCaptureOpen(int rate, int bits);
void SdlCaptureClose();

void SdlCaptureCallback(void*, uint8_t* stream, int length) {
    // Two bytes are assumed when there is no Voice; CaptureFeed then finds an empty queue and
    // drops the samples.
    const int bytesPerSample = g_voice != nullptr ? g_voice->in.bytesPerSample : 2;
    // Cut to whole samples: 1025 bytes of 16-bit sound become 1024.
    CaptureFeed(stream, static_cast<uint32_t>(length - length % bytesPerSample));
}

int SdlCaptureOpen(int rate, int bits) {
    audio::CaptureFormat format;
    format.rate = rate;
    format.bits = bits;
    format.channels = 1;
    format.frames = 512;
    g_captureDevice = audio::OpenCaptureDevice(format, SdlCaptureCallback, nullptr);
    // Answers 1 or 0, as the function set by SetCaptureOpener does.
    return g_captureDevice != 0 ? 1 : 0;
}

void SdlCaptureClose() {
    if (g_captureDevice != 0) {
        audio::CloseCaptureDevice(g_captureDevice);
        // FreeCapture closes the device too; the zero keeps it from being closed twice.
        g_captureDevice = 0;
    }
}

// Its constructor runs as the program starts and sets the SDL functions as the default, which a
// later SetCaptureOpener replaces.
struct InstallCapture {
    InstallCapture() { UseSdlCapture(); }
} g_installCapture;

// Gives buffer i to the capture thread. The caller holds the library lock, which guards the queued
// count, and the buffer must not be in the queue already.
void QueueInBuffer(int i) {
    Voice& v = *g_voice;
    QELT_CaptureBuffer& b = v.buffers[i];
    // Filled in without g_captureMutex: the capture thread cannot see the buffer before it is
    // pushed.
    b.bufferLength = v.captureSize;
    b.bytesRecorded = 0;
    // The index by which QELT_SpeechInData knows the buffer again.
    b.user = i;
    {
        std::lock_guard lock(g_captureMutex);
        g_captureQueue.push_back(&b);
    }
    ++v.queued;
}

}  // namespace

void UseSdlCapture() {
    SetCaptureOpener(SdlCaptureOpen);
    SetCaptureCloser(SdlCaptureClose);
}

// A read-only view of the decoded samples, or null while voice is off. It is valid until
// SPCH_shutdown frees them.
const uint8_t* VoiceRing() {
    return g_voice != nullptr && g_voice->output != nullptr ? g_voice->output->data : nullptr;
}

// Bytes of 16-bit capture that reduce to one codec frame. For a frame of 294 bytes this gives 294,
// 441, 882 and 1764; 0 marks a rate that is not supported.
uint32_t CaptureBufferSize(int rate, uint32_t frameSize) {
    switch (rate) {
    case 8000:
        return frameSize;
    case 11025:
        return frameSize * 3 / 2;
    case 22050:
        return frameSize * 3;
    case 44100:
        return frameSize * 6;
    default:
        return 0;
    }
}

// Returns the number of samples written, never more than outSamples, or -1 for an unsupported
// rate. At 8000 Hz samples are copied with no change of rate.
int ReduceTo7350(const int16_t* in, uint32_t samples, int rate, int16_t* out, uint32_t outSamples) {
    uint32_t n = 0;
    switch (rate) {
    case 8000:
        for (uint32_t i = 0; i < samples && n < outSamples; ++i) {
            out[n++] = in[i];
        }
        return static_cast<int>(n);
    // 220 samples hold 73 triples and give 146; the odd one is dropped. The room is rounded down
    // to whole pairs as well.
    case 11025:
        // Two samples for every three whole ones.
        n = std::min(samples / 3 * 2, outSamples / 2 * 2);
        break;
    case 22050:
    case 44100: {
        const uint32_t step = rate == 22050 ? 3 : 6;
        // Rounded up, so a last incomplete group still gives a sample: 441 and 440 samples both
        // make 147 at 22050 Hz.
        n = std::min((samples + step - 1) / step, outSamples);
        break;
    }
    default:
        return -1;
    }
    // Filtered before it is thinned out: what 7350 Hz cannot carry would come back as an alias.
    audio::ReduceRate(in, samples, static_cast<uint32_t>(rate), 7350, out, n);
    return static_cast<int>(n);
}

// Spreads incoming samples over the queued buffers and announces each one that fills. With buffers
// of 882 bytes, a block of 1024 fills one and leaves 142 in the next.
void CaptureFeed(const void* data, uint32_t bytes) {
    const auto* p = static_cast<const uint8_t*>(data);
    while (bytes > 0) {
        QELT_CaptureBuffer* b = nullptr;
        {
            std::lock_guard lock(g_captureMutex);
            if (g_captureQueue.empty()) {
                return;  // nothing queued: the samples are dropped
            }
            b = g_captureQueue.front();
            // Copied under the mutex, so QELT_SpeechInStop cannot take a buffer away in the middle
            // of a copy.
            const uint32_t n = std::min(bytes, b->bufferLength - b->bytesRecorded);
            std::memcpy(b->data + b->bytesRecorded, p, n);
            b->bytesRecorded += n;
            p += n;
            bytes -= n;
            // Not full yet: it stays at the front and the next call continues in it.
            if (b->bytesRecorded < b->bufferLength) {
                return;
            }
            // Taken off before the notice, so nothing more is written into a buffer the caller is
            // reading.
            g_captureQueue.pop_front();
        }
        Announce(b);
    }
}

// Returns 0 on success, the codec's code if that fails, or 4 if the output slot or its memory
// cannot be had. After a failure g_voice is null, so later calls report speech as disabled.
int QELT_SPCH_Startup() {
    g_voice = new Voice();
    Voice& v = *g_voice;
    v.in.bytesPerSample = static_cast<uint8_t>(g_lib.digBits / 8);
    v.in.setting23 = g_lib.voiceSetting23;
    v.in.minimumBuffer = audio::Mixer::MinimumBufferSize(voice::kRate, 1);
    const int code = SPCH_Startup(&v.in);
    if (code != 0) {
        errorf("QELT_SPCH_Startup: error %d", code);
        delete g_voice;
        g_voice = nullptr;
        return code;
    }
    if (g_lib.capture) {
        v.captureRate = g_lib.digFreq;
        v.captureBits = g_lib.digBits;
        // CaptureBufferSize assumes 16-bit samples. At 22050 Hz that is 882 bytes, and 8-bit
        // capture needs half, 441.
        v.captureSize = CaptureBufferSize(v.captureRate, v.in.frameSize) * (v.captureBits / 8) / 2;
        for (int i = 0; i < kCaptureBuffers; ++i) {
            v.bufferData[i].assign(v.captureSize, 0);
            // Taken after the assign, which is what allocates the memory.
            v.buffers[i].data = v.bufferData[i].data();
            v.buffers[i].bufferLength = v.captureSize;
        }
    }
    if (!DBL_SPCH_init()) {
        delete g_voice;
        g_voice = nullptr;
        return 4;
    }
    return 0;
}

// Moves the next decoded chunk into a mixer buffer that has played out, if that chunk is complete.
void SPCH_update() {
    // Cleared before the work, so a mark made afterwards survives to the next pass.
    g_lib.voiceWorkPending = false;
    if (g_voice == nullptr || g_voice->busy) {
        return;
    }
    Voice& v = *g_voice;
    v.busy = true;
    Snd* s = v.output;
    // The first two chunks were loaded when playback began, so there is nothing to add before the
    // third.
    if (v.chunks < 3) {
        s->refill = 0;
    } else if (s->sample == nullptr || s->data == nullptr) {
        errorf(s->sample == nullptr ? "SPCH_update: NULL spl!" : "SPCH_update: NULL data!");
    } else {
        // The offsets are unrolled so that they can be compared across the ring's end. With
        // 294-byte chunks and a ring of 2352: w = 294, a = 1764 and b = 2058 turn w into 2646.
        uint64_t w = v.writeOffset, a = v.play[0], b = v.play[1];
        if (w < a || w < b) {
            if (a < w) {
                a += v.ringSize;
            } else if (b < w) {
                b += v.ringSize;
            }
            w += v.ringSize;
        }
        const uint64_t chunk = voice::kFrameBytes;
        // Two chunks past the start of the newest one loaded means the chunk after it is fully
        // written. In the example 2646 >= 2058 + 588 holds, and the chunk at 0 is ready.
        if (w >= std::max(a, b) + 2 * chunk) {
            const int i = DigitalMixer()->BufferReady(s->sample);
            if (i >= 0) {
                // The other buffer holds the newest chunk, so its successor is due: (2058 + 294) %
                // 2352 = 0.
                const uint32_t next = static_cast<uint32_t>((v.play[1 - i] + chunk) % v.ringSize);
                LoadChunk(i, next);
                // Reached only after a chunk was loaded; while no buffer is free the mark stays.
                s->refill = 0;
            }
        } else if (!v.out.active) {
            // The spurt is over and no complete chunk remains. With the count back at 0, later
            // passes do nothing until new speech arrives.
            ResetRing();
        }
    }
    v.busy = false;
}

// Calling it again, or without a startup, does nothing and still returns 1.
int SPCH_shutdown() {
    if (g_voice == nullptr) {
        return 1;
    }
    if (g_voice->output != nullptr) {
        // Uses the stream's own signature. When nothing is playing this returns early, so the
        // sample is ended once more below.
        QELT_SpeechOutStop(g_voice->output->playCode);
        if (audio::Mixer* mixer = DigitalMixer(); mixer && g_voice->output->sample) {
            mixer->RegisterEndOfBuffer(g_voice->output->sample, nullptr);
            mixer->End(g_voice->output->sample);
        }
        // After the sample has been ended, so it no longer plays when the ring's memory goes.
        dataFree(g_voice->output);
        QELT_g_SPLary.unreserve(kVoiceSlot);
        QELT_g_SPLary.free(kVoiceSlot);
    }
    // Must come before the delete: the capture queue holds pointers into the Voice.
    FreeCapture();
    delete g_voice;
    g_voice = nullptr;
    return 1;
}

}  // namespace quelto

using namespace quelto;

namespace {

// The shared guard of the entry points. It logs only the first condition that fails. Output
// functions pass no captureText, because they work without capture.
bool VoiceUsable(const char* initText, const char* speechText, const char* captureText = nullptr) {
    if (!g_lib.initialised) {
        errorf("%s", initText);
        return false;
    }
    if (!g_lib.speech || g_voice == nullptr) {
        errorf("%s", speechText);
        return false;
    }
    if (captureText != nullptr && !g_lib.capture) {
        errorf("%s", captureText);
        return false;
    }
    return true;
}

SpeechPacket* NewPacket() {
    // Zeroed memory matters here: null data and a zero reserved[0] let the cleanup handle a packet
    // at any stage.
    auto* p = static_cast<SpeechPacket*>(std::calloc(1, sizeof(SpeechPacket)));
    return p;
}

}  // namespace

extern "C" {

// Starts a spurt: returns its opening packet, which holds no speech, and sets capture going. The
// caller releases the packet with QELT_SpeechInCleanupPacket.
SpeechPacket* QELT_SpeechInStart(void* tail, unsigned short tailLength, unsigned char channel) {
    LibraryLock lock;
    if (!VoiceUsable("SpeechInStart: Call init first!", "SpeechInStart: Speech disabled.",
                     "SpeechInStart: Digital input disabled.")) {
        return nullptr;
    }
    Voice& v = *g_voice;
    SpeechPacket* packet = NewPacket();
    if (packet == nullptr) {
        errorf("SpeechInStart: Packet malloc failed!");
        return nullptr;
    }
    // The caller keeps this memory. reserved[0] stays 0, so the cleanup does not free it, and it
    // must last as long as the packet is read.
    packet->tail = static_cast<unsigned char*>(tail);
    packet->tailLength = tailLength;
    v.in.channel = channel;
    v.stopping = false;
    if (const int code = SPCH_SpeechInStart(&v.in, packet); code != 0) {
        errorf("SpeechInStart: error %d", code);
        std::free(packet);
        return nullptr;
    }
    // Queued before the device is resumed, since samples that find no buffer are dropped.
    for (int i = 0; i < kCaptureBuffers; ++i) {
        QueueInBuffer(i);
    }
    if (g_captureDevice != 0) {
        audio::ResumeCaptureDevice(g_captureDevice);
    }
    return packet;
}

// Turns a buffer from the notice into a packet and queues the buffer again. Returns null if the
// buffer is not one of the library's own or if coding fails.
SpeechPacket* QELT_SpeechInData(intptr_t, QELT_CaptureBuffer* header, unsigned char channel) {
    LibraryLock lock;
    if (!VoiceUsable("SpeechInData: Call init first!", "SpeechInData: Speech disabled.",
                     "SpeechInData: Digital input disabled.")) {
        return nullptr;
    }
    Voice& v = *g_voice;
    // The index is checked for range before it is used, and the address must match that very
    // buffer.
    if (header == nullptr || header->user < 0 || header->user >= kCaptureBuffers ||
        header != &v.buffers[header->user]) {
        errorf("SpeechInData: NULL waveHdr");
        return nullptr;
    }
    // The test keeps the unsigned count from wrapping from 0 to 255, which would hide the last
    // buffer.
    if (v.queued > 0) {
        --v.queued;
    }
    SpeechPacket* packet = NewPacket();
    if (packet == nullptr) {
        errorf("SpeechInData: Packet malloc failed!");
        return nullptr;
    }
    v.in.last = 0;
    // During a stop no buffer is queued again, so with three outstanding the count goes 2, 1, 0
    // and the third one closes the spurt.
    if (v.stopping && v.queued == 0) {
        v.in.last = 1;
        if (!v.stopTail.empty()) {
            // Points at the library's copy for the moment; the packet gets its own further down.
            packet->tail = v.stopTail.data();
            packet->tailLength = static_cast<unsigned short>(v.stopTail.size());
        }
    }
    const uint32_t recorded = std::min(header->bytesRecorded, header->bufferLength);
    // Clears what capture did not fill, so samples from the buffer's last use are not sent again.
    std::memset(header->data + recorded, 0, header->bufferLength - recorded);
    // 16-bit samples from the buffer (8-bit capture is widened first).
    std::vector<int16_t> wide;
    const uint32_t samples = header->bufferLength / v.in.bytesPerSample;
    wide.resize(samples);
    if (v.in.bytesPerSample == 2) {
        std::memcpy(wide.data(), header->data, samples * 2);
    } else {
        for (uint32_t i = 0; i < samples; ++i) {
            // Unsigned 8-bit samples centre on 128: 128 becomes 0, 0 becomes -32768 and 255
            // becomes 32512.
            wide[i] = static_cast<int16_t>((header->data[i] - 128) << 8);
        }
    }
    // A whole frame of zeros, because the encoder takes a full one while 11025 Hz yields one
    // sample less.
    std::vector<int16_t> reduced(voice::kFrameSamples, 0);
    const int n = ReduceTo7350(wide.data(), samples, v.captureRate, reduced.data(), voice::kFrameSamples);
    bool ok = n >= 0;
    if (!ok) {
        errorf("SpeechInData: bad sampling rate");
    } else {
        v.in.channel = channel;
        v.in.flag24 = g_lib.voiceFlag24 ? 1 : 0;
        v.in.reduced = reduced.data();
        if (const int code = SPCH_SpeechInData(&v.in, packet); code != 0) {
            errorf("SpeechInData: error %d", code);
            ok = false;
        }
        // The samples belong to this call, so no pointer to them may remain.
        v.in.reduced = nullptr;
    }
    // Done even when coding failed; otherwise each error would cost capture one of its buffers.
    if (!v.stopping) {
        QueueInBuffer(static_cast<int>(header->user));
    } else if (v.queued == 0) {
        // The packet takes its own copy of the stop tail.
        if (ok && packet->tailLength > 0) {
            auto* copy = static_cast<unsigned char*>(std::malloc(packet->tailLength));
            // If memory runs out, the packet goes out without a tail but still marked as the last.
            if (copy != nullptr) {
                std::memcpy(copy, packet->tail, packet->tailLength);
            }
            packet->tail = copy;
            packet->reserved[0] = 1;  // owns its tail
            if (copy == nullptr) {
                packet->tailLength = 0;
            }
        }
        // Cleared whether or not the packet succeeded: with the last buffer back, the stop is
        // complete.
        v.stopTail.clear();
        v.stopping = false;
    }
    if (!ok) {
        SPCH_SpeechInCleanupPacket(packet);
        std::free(packet);
        return nullptr;
    }
    return packet;
}

// Ends capture by handing back every waiting buffer. The spurt is finished only when the caller
// has passed them all to QELT_SpeechInData. Returns 0 on success as well as on refusal.
int QELT_SpeechInStop(void* tail, unsigned short tailLength) {
    std::vector<QELT_CaptureBuffer*> handedBack;
    {
        LibraryLock lock;
        if (!VoiceUsable("SpeechInStop: Call init first!", "SpeechInStop: Speech disabled.",
                         "SpeechInStop: Digital input disabled.")) {
            return 0;
        }
        Voice& v = *g_voice;
        v.stopTail.clear();
        if (tail != nullptr && tailLength > 0) {
            const auto* t = static_cast<const uint8_t*>(tail);
            v.stopTail.assign(t, t + tailLength);
        }
        // Set before any buffer is handed back; QELT_SpeechInData would otherwise queue them
        // again.
        v.stopping = true;
        if (g_captureDevice != 0) {
            audio::PauseCaptureDevice(g_captureDevice);
        }
        // Taken inside the library lock, the same order as in QueueInBuffer; the reverse order
        // could deadlock.
        std::lock_guard capture(g_captureMutex);
        handedBack.assign(g_captureQueue.begin(), g_captureQueue.end());
        g_captureQueue.clear();
    }
    // The device hands back every queued buffer, as it stands.
    for (QELT_CaptureBuffer* b : handedBack) {
        // Both locks are released by now, so the notice may call QELT_SpeechInData directly or
        // wait for a thread that does.
        Announce(b);
    }
    return 0;
}

// Frees the speech, the tail if the packet owns it, and the packet. It refuses while voice or
// capture is off, so packets have to be released before shutdown.
int QELT_SpeechInCleanupPacket(SpeechPacket* packet) {
    LibraryLock lock;
    if (!VoiceUsable("SpeechInCleanupPacket: Call init first!", "SpeechInCleanupPacket: Speech disabled.",
                     "SpeechInCleanupPacket: Digital input disabled.")) {
        return 0;
    }
    if (packet == nullptr) {
        errorf("SpeechInCleanupPacket: NULL packet.");
        return 0;
    }
    SPCH_SpeechInCleanupPacket(packet);
    if (packet->reserved[0] == 1) {
        std::free(packet->tail);
    }
    std::free(packet);
    return 1;
}

// Decodes one received packet into the ring. Returns the spurt's signature, which changes with
// every opening packet, or 0 on an error.
long QELT_SpeechOutData(SpeechPacket* packet) {
    LibraryLock lock;
    if (!VoiceUsable("SpeechOutData: Call init first!", "SpeechOutData: Speech disabled.")) {
        return 0;
    }
    Voice& v = *g_voice;
    if (packet == nullptr || v.busy || v.output == nullptr || v.output->data == nullptr) {
        return 0;
    }
    v.busy = true;
    long result = 0;
    v.out.write = v.output->data + v.writeOffset;
    // Room up to the ring's end only, so a decoded frame never runs on into the spare frames
    // behind it.
    v.out.room = v.ringSize - v.writeOffset;
    if (const int code = SPCH_SpeechOutData(packet, &v.out); code != 0) {
        errorf("SpeechOutData: error %d", code);
    } else if (v.out.newSpurt) {
        // Cleared here because this path returns before the common line at the end.
        v.busy = false;
        return SPCH_play();
    } else {
        result = v.output->playCode;
        if (v.out.bytesDecoded > 0) {
            // Held at 255. Wrapping to 0 would pass 2 again and reload the first two chunks in the
            // middle of the speech.
            if (v.chunks < 255) {
                ++v.chunks;
            }
            v.writeOffset += std::min(v.out.bytesDecoded, v.out.room);
            // After the eighth chunk 2058 + 294 reaches 2352, and writing starts over at 0.
            if (v.writeOffset >= v.ringSize) {
                v.writeOffset = 0;
            }
            // Playback starts with two chunks in hand, one for each mixer buffer. The count equals
            // 2 once a spurt; from the third chunk on SPCH_update does the loading.
            if (v.chunks == 2 && DigitalMixer() != nullptr && v.output->sample != nullptr) {
                LoadChunk(0, 0);
                LoadChunk(1, voice::kFrameBytes);
            }
        }
    }
    v.busy = false;
    return result;
}

// Stops the spurt that the signature names. Returns 0 and logs the reason when none is active, the
// signature is stale or nothing sounds yet, as with fewer than two chunks decoded.
int QELT_SpeechOutStop(long signature) {
    LibraryLock lock;
    if (!VoiceUsable("SpeechOutStop: Call init first!", "SpeechOutStop: Speech disabled.")) {
        return 0;
    }
    Voice& v = *g_voice;
    if (!v.out.active) {
        errorf("SpeechOutStop: Stream not initialized.");
        return 0;
    }
    if (v.output == nullptr) {
        errorf("SpeechOutStop: NULL sound!");
        return 0;
    }
    if (signature != v.output->playCode) {
        errorf("SpeechOutStop: Non-matching sig.");
        return 0;
    }
    audio::Mixer* mixer = DigitalMixer();
    if (v.output->sample == nullptr || mixer == nullptr) {
        errorf("SpeechOutStop: NULL sample!");
        return 0;
    }
    if (mixer->Status(v.output->sample) != audio::kStatusPlaying) {
        errorf("SpeechOutStop: sample is not playing.");
        return 0;
    }
    SPCH_SpeechOutStop(&v.out);
    // Taken off before the sample is ended, so the end brings no new refill mark.
    mixer->RegisterEndOfBuffer(v.output->sample, nullptr);
    mixer->End(v.output->sample);
    // Drops the speech not yet played and sets the count to 0, which keeps SPCH_update from
    // loading more.
    ResetRing();
    return 1;
}

}  // extern "C"
