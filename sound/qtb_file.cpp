// The QTB sound data file: "QETB", a count, the data offset of each sound, then each sound
// as a 19-byte record header followed by its data. Every count, offset and size is checked
// against the file before it is used.
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "sound/library.h"
#include "sound/quelto.h"

namespace quelto {

namespace {

// The header is a four-byte tag, a four-byte name, seven single bytes (kind, priority, volume,
// tempo, pan, rate code, sample type) and a four-byte stored size: 4 + 4 + 7 + 4 = 19. readQTB and
// writeQTB address these fields by position, so a change must be made in both.
constexpr uint32_t kHeaderSize = 19;
// A record stores a position in this table, not the rate, so code 2 means 22050. Reordering the
// entries would change the pitch of existing files, and the bounds in RateCode and readQTB assume
// five of them.
constexpr uint32_t kRates[] = {44100, 33075, 22050, 11025, 8000};

// Assembles the value low byte first, whatever the byte order of the machine: bytes 2C 01 00 00
// give 300. The casts come before the shifts so that a high byte of 0x80 or more does not run into
// the sign bit of an int.
uint32_t U32(const uint8_t* p) {
    return static_cast<uint32_t>(p[0]) | static_cast<uint32_t>(p[1]) << 8 | static_cast<uint32_t>(p[2]) << 16 |
           static_cast<uint32_t>(p[3]) << 24;
}

void PutU32(std::string& out, uint32_t v) {
    for (int i = 0; i < 4; ++i) {
        out.push_back(static_cast<char>((v >> (8 * i)) & 0xFF));
    }
}

int RateCode(uint32_t rate) {
    for (int i = 0; i < 5; ++i) {
        if (kRates[i] == rate) {
            return i;
        }
    }
    return -1;
}

bool IsDigitChar(uint8_t c) { return c >= '0' && c <= '9'; }

bool ReadAt(std::FILE* f, uint64_t offset, void* buffer, std::size_t bytes) {
    return std::fseek(f, static_cast<long>(offset), SEEK_SET) == 0 && std::fread(buffer, 1, bytes, f) == bytes;
}

}  // namespace

// Moves a sound to a new index and mends what refers to it by the old one: the record itself, the
// file entry that starts there, the name entry and the playing copies. The target slot is
// overwritten without a look, so the caller must have vacated it.
int renumberSnd(int newIndex, int oldIndex) {
    Snd* r = g_lib.sounds[oldIndex];
    g_lib.sounds[newIndex] = r;
    g_lib.sounds[oldIndex] = nullptr;
    if (r == nullptr) {
        return 0;
    }
    r->soundIndex = static_cast<int16_t>(newIndex);
    for (QTBinfo* f = g_lib.files; f != nullptr; f = f->next) {
        if (f->firstIndex == oldIndex) {
            f->firstIndex = newIndex;
        }
    }
    renumberName(oldIndex, newIndex, r->name);
    // Copies playing in the slots follow their master, so their end still finds it.
    for (SlotAry* table : {&QELT_g_SPLary, &QELT_g_SEQary}) {
        for (int slot = 0; slot < table->size; ++slot) {
            auto* object = static_cast<Snd*>(table->objects[slot]);
            if (object != nullptr && object->soundIndex == oldIndex && NameValue(object->name) == NameValue(r->name)) {
                object->soundIndex = static_cast<int16_t>(newIndex);
            }
        }
    }
    return 1;
}

}  // namespace quelto

using namespace quelto;

// Loads in two passes: the first creates a record for each table entry, the second checks the
// headers and brings in data. The returned entry is the handle that QELT_play, QELT_stop and
// QELT_freeQTB look up; a failure returns null.
void* QELT_readQTB(char* path) {
    LibraryLock lock;
    if (!g_lib.initialised) {
        errorf("readQTB: call init first.");
        return nullptr;
    }
    if (path == nullptr) {
        return nullptr;
    }
    std::FILE* f = std::fopen(path, "rb");
    if (f == nullptr) {
        return nullptr;
    }
    // Stays 0 when the size can't be found, and the offset table check then refuses the file,
    // since even one without sounds needs 6 bytes.
    uint64_t fileSize = 0;
    if (std::fseek(f, 0, SEEK_END) == 0) {
        const long end = std::ftell(f);
        fileSize = end > 0 ? static_cast<uint64_t>(end) : 0;
    }
    QTBinfo* info = initQTB(f, path);
    // Once the entry exists, failures must leave through fail, so that the entry goes too.
    if (info == nullptr) {
        std::fclose(f);
        return nullptr;
    }
    const int before = g_lib.soundCount;
    int made = 0;
    // Undoes everything the read made: records, names, cache use, the file entry.
    auto fail = [&](const char* message, int value = 0) -> void* {
        errorf(message, value);
        for (int i = before; i < before + made; ++i) {
            Snd* r = g_lib.sounds[i];
            if (r == nullptr) {
                continue;
            }
            // The index is assigned just after addName succeeds, so a negative one marks a record
            // with no name to take back.
            if (r->soundIndex >= 0) {
                removeName(r->soundIndex, r->name);
            }
            if (r->data != nullptr) {
                dataFree(r);
            }
            freeSnd(r);
            g_lib.sounds[i] = nullptr;
        }
        g_lib.soundCount = static_cast<uint16_t>(before);
        freeQTBinfo(info);
        return nullptr;
    };

    uint8_t head[6];
    if (!ReadAt(f, 0, head, 4) || std::memcmp(head, "QETB", 4) != 0) {
        return fail("readQTB: not a QETB header.");
    }
    if (!ReadAt(f, 4, head, 2)) {
        return fail("readQTB: not a QETB header.");
    }
    const int count = head[0] | head[1] << 8;
    // Checked before a record is made, because the loops below write g_lib.sounds without a bound
    // of their own. Filling the table exactly to kMaxSounds is allowed.
    if (before + count > kMaxSounds) {
        return fail("readQTB: too many sounds.");
    }
    if (6 + 4 * static_cast<uint64_t>(count) > fileSize) {
        return fail("readQTB: offset table beyond the end of the file.");
    }
    std::vector<uint8_t> offsets(4 * static_cast<std::size_t>(count));
    if (count > 0 && !ReadAt(f, 6, offsets.data(), offsets.size())) {
        return fail("readQTB: offset table beyond the end of the file.");
    }
    for (int i = 0; i < count; ++i) {
        Snd* r = newSnd();
        if (r == nullptr) {
            return fail("readQTB: out of memory");
        }
        // The record goes into the table before made grows, so fail finds it whichever later step
        // goes wrong.
        g_lib.sounds[before + i] = r;
        ++made;
        r->dataOffset = U32(&offsets[4 * static_cast<std::size_t>(i)]);
    }
    for (int i = 0; i < count; ++i) {
        Snd* r = g_lib.sounds[before + i];
        // The offset points at the data, with the header in the 19 bytes before it, so anything
        // under 19 would make the subtraction below wrap. An offset equal to the file size passes,
        // which is where an empty last sound lies.
        if (r->dataOffset < kHeaderSize || r->dataOffset > fileSize) {
            return fail("readQTB: data offset %d outside the file.", i);
        }
        uint8_t h[kHeaderSize];
        if (!ReadAt(f, r->dataOffset - kHeaderSize, h, kHeaderSize)) {
            return fail("readQTB: not a QELT header.");
        }
        const bool plain = std::memcmp(h, "QELT", 4) == 0;
        const bool compressed = h[0] == 'Q' && h[1] == 'Z' && IsDigitChar(h[2]) && IsDigitChar(h[3]);
        if (!plain && !compressed) {
            return fail("readQTB: not a QELT header.");
        }
        std::memcpy(r->name, h + 4, 4);
        if (addName(r->name) == nullptr) {
            return fail("readQTB: out of memory");
        }
        r->soundIndex = static_cast<int16_t>(before + i);
        r->kind = static_cast<int8_t>(h[8]);
        r->priority = h[9];
        r->volume = h[10];
        r->tempo = h[11];
        r->pan = h[12];
        const uint8_t rateCode = h[13];
        const int8_t sampleType = static_cast<int8_t>(h[14]);
        if (r->kind < kKindSequence || r->kind > kKindStream) {
            return fail("readQTB: strange switch type %d", r->kind);
        }
        if (r->kind == kKindSequence) {
            if (r->pan != 0 || rateCode != 0) {
                return fail("readQTB: SEQ has pan/pitch.");
            }
        } else {
            if (r->tempo != 0) {
                return fail("readQTB: SPL has tempo.");
            }
            if (rateCode > 4) {
                return fail("readQTB: strange switch freq %d", rateCode);
            }
            r->rate = kRates[rateCode];
            // The sign of the stored byte marks signed samples and its magnitude gives the format,
            // so -3 becomes format 3 with isSigned set. Negating as an int turns -128 into 128,
            // which the range check refuses.
            const int format = sampleType < 0 ? -sampleType : sampleType;
            if (format > 3) {
                return fail("readQTB: strange sample type %d", sampleType);
            }
            r->format = static_cast<uint8_t>(format);
            r->isSigned = sampleType < 0 ? 1 : 0;
        }
        r->storedSize = U32(h + 15);
        if (compressed) {
            uint8_t decoded[4];
            if (r->kind != kKindSample) {
                return fail("readQTB: compressed record is not a sample.");
            }
            if (static_cast<uint64_t>(r->dataOffset) + 4 > fileSize || !ReadAt(f, r->dataOffset, decoded, 4)) {
                return fail("readQTB: sound data beyond the end of the file.");
            }
            // Zero is refused below because the cache test and writeQTB take decodedSize == 0 to
            // mean an uncompressed record. Dividing there instead of multiplying avoids overflow:
            // 100 stored bytes allow up to 403 decoded ones, as 403 / 4 is 100.
            r->decodedSize = U32(decoded);
            // Steps over the decoded size, so that for both record types dataOffset and storedSize
            // describe exactly the stored bytes.
            r->dataOffset += 4;
            // Four bits a sample: no more than four bytes of PCM per stored byte.
            if (r->decodedSize == 0 || r->decodedSize / 4 > r->storedSize) {
                return fail("readQTB: strange decoded size.");
            }
        }
        if (static_cast<uint64_t>(r->dataOffset) + r->storedSize > fileSize) {
            return fail("readQTB: sound data beyond the end of the file.");
        }
        // A budget of 0 means no limit. Otherwise the total must stay below it: with a budget of
        // 1000 and 600 used, 399 bytes fit and 400 do not.
        const bool fits = g_lib.cacheBudget == 0 ||
                          static_cast<uint64_t>(r->storedSize) + g_lib.cacheUsed < g_lib.cacheBudget;
        // Sequences are loaded whatever the budget says. Streams, compressed samples and samples
        // that do not fit are not loaded here and are left in the file.
        if (r->kind == kKindSequence || (r->kind == kKindSample && r->decodedSize == 0 && fits)) {
            if (!QELT_dataAlloc(r, r->storedSize)) {
                return fail("readQTB: out of memory");
            }
            if (!ReadAt(f, r->dataOffset, r->data, r->storedSize)) {
                return fail("readQTB: sound data beyond the end of the file.");
            }
        }
        if (r->kind == kKindSample) {
            r->sizeClass = sizeClass(r->storedSize);
            if (r->sizeClass > g_lib.largestSizeClass) {
                g_lib.largestSizeClass = r->sizeClass;
            }
        }
    }
    if (!g_lib.keepFilesOpen) {
        std::fclose(info->file);
        info->file = nullptr;
    }
    return info;
}

void QELT_freeQTB(void* handle) {
    LibraryLock lock;
    if (!g_lib.initialised) {
        errorf("freeQTB: call init first.");
        return;
    }
    bool known = false;
    QTBinfo* info = FindFile(handle, &known);
    if (info == nullptr) {
        return;
    }
    const int first = info->firstIndex;
    const int end = fileEnd(info);
    const int freed = end - first;
    for (int index = first; index < end; ++index) {
        Snd* r = g_lib.sounds[index];
        if (r == nullptr) {
            continue;
        }
        // Playing copies are stopped first: they may be using the data released next, and
        // StopByName has to find the name before removeName drops it.
        StopByName(r->name, info);
        if (r->kind == kKindSequence || r->kind == kKindSample) {
            if (r->data != nullptr) {
                dataFree(r);
            }
        } else if (r->kind != kKindStream) {
            errorf("freeQTB: strange switch type %d", r->kind);
        }
        removeName(index, r->name);
        freeSnd(r);
        g_lib.sounds[index] = nullptr;
    }
    // Read before info is freed. With no file after this one there is nothing to move down, and
    // the count just falls back to first.
    const bool last = info->next == nullptr;
    freeQTBinfo(info);
    if (last) {
        g_lib.soundCount = static_cast<uint16_t>(first);
    } else {
        const int count = g_lib.soundCount;
        // Goes upward so that a target is vacated before it is filled. With sounds 3 to 5 freed
        // out of 10, 6 moves to 3, 7 to 4, 8 to 5, and 9 then lands on 6, which the first move
        // left empty.
        for (int old = end; old < count; ++old) {
            renumberSnd(old - freed, old);
        }
        g_lib.soundCount = static_cast<uint16_t>(count - freed);
    }
}

// Writes the whole library, not one file, as a single QTB. The image is built in memory, offset
// table first and records second, so a sound that cannot be stored is found before the disk is
// touched.
int QELT_writeQTB(char* path) {
    LibraryLock lock;
    if (!g_lib.initialised) {
        errorf("Call QELT_init first!");
        return 0;
    }
    if (path == nullptr) {
        return 0;
    }
    const int count = g_lib.soundCount;
    std::string out = "QETB";
    out.push_back(static_cast<char>(count & 0xFF));
    out.push_back(static_cast<char>((count >> 8) & 0xFF));
    // The first data begins after 6 bytes of tag and count, the table and one 19-byte header,
    // hence 25. For two sounds that is 33; if the first is plain and holds 100 bytes, the second
    // offset is 33 + 100 + 19 = 152.
    uint64_t offset = 4 * static_cast<uint64_t>(count) + 25;
    for (int i = 0; i < count; ++i) {
        const Snd* r = g_lib.sounds[i];
        // The second loop uses the records without a null test, relying on this one.
        if (r == nullptr || offset > UINT32_MAX) {
            errorf("writeQTB: sound table has a gap.");
            return 0;
        }
        PutU32(out, static_cast<uint32_t>(offset));
        // The four extra bytes are the decoded size in front of compressed data.
        offset += r->storedSize + kHeaderSize + (r->decodedSize != 0 ? 4 : 0);
    }
    std::vector<uint8_t> bytes;
    for (int i = 0; i < count; ++i) {
        const Snd* r = g_lib.sounds[i];
        const bool compressed = r->decodedSize != 0;
        out += compressed ? "QZ00" : "QELT";
        out.append(r->name, 4);
        out.push_back(static_cast<char>(r->kind));
        out.push_back(static_cast<char>(r->priority));
        out.push_back(static_cast<char>(r->volume));
        if (r->kind == kKindSequence) {
            out.push_back(static_cast<char>(r->tempo));
            out.append(3, '\0');
        } else {
            const int code = RateCode(r->rate);
            if (code < 0) {
                errorf("writeQTB: strange switch freq %d", static_cast<int>(r->rate));
                return 0;
            }
            out.push_back('\0');
            out.push_back(static_cast<char>(r->pan));
            out.push_back(static_cast<char>(code));
            out.push_back(static_cast<char>(r->isSigned ? -static_cast<int>(r->format) : r->format));
        }
        PutU32(out, r->storedSize);
        if (compressed) {
            PutU32(out, r->decodedSize);
        }
        if (!compressed && r->data != nullptr) {
            out.append(reinterpret_cast<const char*>(r->data), r->storedSize);
            continue;
        }
        // The stored bytes of streamed sounds, samples not in memory and compressed records
        // come from the sound's own file.
        QTBinfo* info = getQTBnum(i);
        std::FILE* source = info != nullptr ? std::fopen(info->path, "rb") : nullptr;
        bytes.resize(r->storedSize);
        const bool read = source != nullptr && (r->storedSize == 0 || ReadAt(source, r->dataOffset, bytes.data(), bytes.size()));
        if (source != nullptr) {
            std::fclose(source);
        }
        if (!read) {
            errorf("writeQTB: could not read the sound's data.");
            return 0;
        }
        out.append(reinterpret_cast<const char*>(bytes.data()), bytes.size());
    }
    // Written beside the target and renamed over it, so a failed write loses nothing.
    const std::string temp = std::string(path) + ".tmp";
    std::FILE* f = std::fopen(temp.c_str(), "wb");
    if (f == nullptr) {
        errorf("writeQTB: fopen failed. Wrong pathname?");
        return 0;
    }
    const bool written = std::fwrite(out.data(), 1, out.size(), f) == out.size();
    // Closed before the results are tested: fclose flushes buffered output and can be the first to
    // report a full disk.
    const bool closed = std::fclose(f) == 0;
    if (!written || !closed || std::rename(temp.c_str(), path) != 0) {
        std::remove(temp.c_str());
        errorf("writeQTB: write failed.");
        return 0;
    }
    return 1;
}
