// Streamed sounds: two buffers per playing stream, refilled from the sound's data file by
// the service pass whenever the mixer has played one of them.
#include <algorithm>
#include <climits>
#include <cstring>
#include <new>

#include "platform/audio/driver.h"
#include "sound/library.h"

namespace quelto {

namespace {

struct DBL_stream {
    uint8_t* buffers[2] = {nullptr, nullptr};
    uint32_t position = 0;
    uint32_t bytesLeft = 0;
    Snd* object = nullptr;
    DBL_stream* next = nullptr;
    DBL_stream* previous = nullptr;
    std::FILE* file = nullptr;
    // Bytes a buffer is filled with: the buffer size in whole frames of the sound.
    uint32_t capacity = 0;
    // The file gave fewer bytes than the sound's size: what was read plays, then it ends.
    bool truncated = false;
    // The sound's own end notice, passed on when the stream has really played out.
    void (*ended)(audio::Sample* sample) = nullptr;
};

// The anchor's next is the list head, so unlinking never treats the first stream apart.
DBL_stream g_anchor;

void FreeStream(DBL_stream* st) {
    if (st->previous != nullptr) {
        st->previous->next = st->next;
    }
    if (st->next != nullptr) {
        st->next->previous = st->previous;
    }
    if (st->file != nullptr) {
        std::fclose(st->file);
    }
    dealloc(st->buffers[0]);
    dealloc(st->buffers[1]);
    st->~DBL_stream();
    dealloc(st);
}

void Detach(DBL_stream* st) {
    Snd* s = st->object;
    audio::Mixer* mixer = DigitalMixer();
    if (s != nullptr) {
        if (mixer != nullptr && s->sample != nullptr) {
            mixer->RegisterEndOfBuffer(s->sample, nullptr);
            mixer->SetVolume(s->sample, 0);
            mixer->End(s->sample);
        }
        s->refill = 0;
    }
    FreeStream(st);
}

bool Loops(const DBL_stream* st) { return st->object != nullptr && (st->object->priority & kLoopBit) && !st->truncated; }

DBL_stream* StreamOf(const Snd* s) {
    for (DBL_stream* st = g_anchor.next; st != nullptr && s != nullptr; st = st->next) {
        if (st->object == s) {
            return st;
        }
    }
    return nullptr;
}

// The end-of-sample callback of a stream, on the audio thread under the library lock. The
// mixer ends a double-buffered sample that runs through both buffers; a stream with more to
// play only waits for the refill pass, which loads a buffer and so starts it again.
void DBL_ended(audio::Sample* sample) {
    LockLibrary();
    audio::Mixer* mixer = DigitalMixer();
    const intptr_t slot = mixer != nullptr ? mixer->UserData(sample, 1) : -1;
    Snd* object = slot >= 0 && slot < QELT_g_SPLary.size ? static_cast<Snd*>(QELT_g_SPLary.objects[slot]) : nullptr;
    DBL_stream* st = object != nullptr && object->sample == sample ? StreamOf(object) : nullptr;
    if (st != nullptr && (st->bytesLeft > 0 || Loops(st))) {
        DBL_markRefill(object);
    } else if (st != nullptr && st->ended != nullptr) {
        st->ended(sample);
    } else if (st == nullptr) {
        SPL_done(sample);
    }
    UnlockLibrary();
}

uint32_t DBL_readBuf(DBL_stream* st, uint8_t* buffer, uint32_t start) {
    if (st->file == nullptr) {
        errorf("DBL_readBuf: NULL filePtr");
        return 0;
    }
    const uint32_t n = std::min(st->capacity - std::min(start, st->capacity), st->bytesLeft);
    std::size_t got = 0;
    if (std::fseek(st->file, static_cast<long>(st->position), SEEK_SET) == 0) {
        got = std::fread(buffer + start, 1, n, st->file);
    }
    st->position += static_cast<uint32_t>(got);
    st->bytesLeft -= static_cast<uint32_t>(got);
    if (got == 0) {
        errorf("DBL_readBuf: zero bytes fread");
    }
    if (got < n) {
        // A file shorter than its sound ends the stream instead of asking for more forever.
        st->truncated = true;
        st->bytesLeft = 0;
    }
    return static_cast<uint32_t>(got);
}

}  // namespace

void DBL_markRefill(Snd* s) {
    s->refill = 1;
    g_lib.refillPending = true;
}

uint32_t DBL_bufferBytes(uint32_t rate, int format) {
    const uint32_t frame = static_cast<uint32_t>(audio::BytesPerFrame(format));
    const uint64_t frames = (static_cast<uint64_t>(rate) * kStreamBufferMs + 999) / 1000;
    const uint64_t least = std::max<uint64_t>(frames, 1) * frame;
    const uint64_t size = std::max<uint64_t>(g_lib.bufferSize - g_lib.bufferSize % frame, least);
    return static_cast<uint32_t>(std::min<uint64_t>(size, UINT32_MAX - UINT32_MAX % frame));
}

bool DBL_starved(const Snd* s) {
    const DBL_stream* st = s != nullptr && s->kind == kKindStream ? StreamOf(s) : nullptr;
    return st != nullptr && (st->bytesLeft > 0 || Loops(st));
}

int DBL_init(Snd* s, void (*ended)(audio::Sample* sample)) {
    DBL_endFinished();
    void* block = alloc(sizeof(DBL_stream), kMemHeap, 1);
    if (block == nullptr) {
        errorf("DBL_init: main alloc failed");
        return 0;
    }
    auto* st = new (block) DBL_stream();
    st->capacity = DBL_bufferBytes(s->rate, s->format);
    st->ended = ended;
    st->buffers[0] = static_cast<uint8_t*>(alloc(st->capacity, kMemLocked, 0));
    st->buffers[1] = static_cast<uint8_t*>(alloc(st->capacity, kMemLocked, 0));
    QTBinfo* info = getQTBnum(s->soundIndex);
    if (info != nullptr) {
        st->file = std::fopen(info->path, "rb");
    }
    if (st->buffers[0] == nullptr || st->buffers[1] == nullptr || st->file == nullptr) {
        errorf(st->file == nullptr ? "DBL_init: could not open the QTB" : "DBL_init: buffer alloc failed");
        FreeStream(st);
        return 0;
    }
    st->object = s;
    st->position = s->dataOffset;
    st->bytesLeft = s->storedSize;
    st->previous = &g_anchor;
    st->next = g_anchor.next;
    if (g_anchor.next != nullptr) {
        g_anchor.next->previous = st;
    }
    g_anchor.next = st;
    if (audio::Mixer* mixer = DigitalMixer(); mixer != nullptr && s->sample != nullptr) {
        mixer->RegisterEndOfBuffer(s->sample, DBL_done);
        mixer->RegisterEndOfSample(s->sample, DBL_ended);
    }
    DBL_markRefill(s);
    return 1;
}

int DBL_remove(Snd* s) {
    if (!g_lib.streaming) {
        return 1;
    }
    for (DBL_stream* st = g_anchor.next; st != nullptr; st = st->next) {
        if (st->object == s) {
            Detach(st);
            return 1;
        }
    }
    return 0;
}

void DBL_endFinished() {
    for (DBL_stream* st = g_anchor.next; st != nullptr;) {
        DBL_stream* next = st->next;
        if (st->bytesLeft == 0 && !Loops(st) && st->object != nullptr &&
            SPL_status(st->object) != audio::kStatusPlaying) {
            SPL_end(st->object, 1);
        }
        st = next;
    }
}

void DBL_done(audio::Sample* sample) {
    LockLibrary();
    audio::Mixer* mixer = DigitalMixer();
    const intptr_t slot = mixer != nullptr ? mixer->UserData(sample, 1) : -1;
    if (slot < 0 || slot >= QELT_g_SPLary.size) {
        errorf("DBL_done(callback): error - idx NOT_ASSIGNED");
    } else if (auto* object = static_cast<Snd*>(QELT_g_SPLary.objects[slot]); object == nullptr) {
        errorf("DBL_done(callback): error - NULL *snd!");
    } else {
        DBL_markRefill(object);
    }
    UnlockLibrary();
}

void DBL_update() {
    audio::Mixer* mixer = DigitalMixer();
    for (DBL_stream* st = g_anchor.next; st != nullptr && mixer != nullptr;) {
        DBL_stream* next = st->next;
        Snd* o = st->object;
        if (o == nullptr || o->refill != 1 || o->sample == nullptr) {
            st = next;
            continue;
        }
        // Both buffers are kept full: a pass loads every buffer that has played.
        for (int loads = 0; loads < 2; ++loads) {
            const int i = mixer->BufferReady(o->sample);
            if (st->bytesLeft > 0 || Loops(st)) {
                if (i == -1) {
                    break;
                }
                uint32_t n = DBL_readBuf(st, st->buffers[i], 0);
                // A looping sound wraps inside the buffer: its end, then its beginning again,
                // until the buffer is full.
                while (n < st->capacity && st->bytesLeft == 0 && Loops(st)) {
                    st->position = o->dataOffset;
                    st->bytesLeft = o->storedSize;
                    const uint32_t more = DBL_readBuf(st, st->buffers[i], n);
                    if (more == 0) {
                        break;
                    }
                    n += more;
                }
                if (n == 0) {
                    break;
                }
                mixer->LoadBuffer(o->sample, i, st->buffers[i], n);
            } else {
                if (i != -1 && mixer->Status(o->sample) != audio::kStatusPlaying) {
                    SPL_end(o, 1);
                }
                break;
            }
        }
        st = next;
    }
    g_lib.refillPending = false;
}

void DBL_clear() {
    while (g_anchor.next != nullptr) {
        Detach(g_anchor.next);
    }
}

int DBL_count() {
    int n = 0;
    for (DBL_stream* st = g_anchor.next; st != nullptr; st = st->next) {
        ++n;
    }
    return n;
}

}  // namespace quelto
