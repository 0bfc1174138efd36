// Helpers of the film tests: films in memory, records built by kind.
#pragma once

#include <cstdio>
#include <stdio.h>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "core/host_number.h"
#include "films/film_format.h"

namespace filmtest {

// A FILE over a copy of bytes (read only), closed when the holder goes away.
struct MemFile {
    explicit MemFile(std::string bytes) : data(std::move(bytes)) {
        // fmemopen refuses a zero size; an empty film is one byte that is never read.
        if (data.empty()) {
            file = ::fmemopen(nullptr, 1, "r");
        } else {
            file = ::fmemopen(data.data(), data.size(), "r");
        }
    }
    ~MemFile() {
        if (file) std::fclose(file);
    }
    MemFile(const MemFile&) = delete;
    MemFile& operator=(const MemFile&) = delete;
    std::string data;
    std::FILE* file = nullptr;
};

// The bytes of a record as a writer puts them into a film (coded part, then raw part).
inline std::string Encode(FilmRecord* r) {
    char buffer[kFilmBufferSize];
    const int n = FilmEncodeRecord(r, buffer);
    if (n < 0) return std::string();
    std::string out(buffer, static_cast<size_t>(n));
    if (r->kind == kFilmHostLine || r->kind == kFilmText) {
        std::FILE* f = std::tmpfile();
        FilmWriteRaw(f, r->data, r->dataLength);
        const long size = std::ftell(f);
        std::rewind(f);
        std::string raw(static_cast<size_t>(size), '\0');
        if (size > 0 && std::fread(raw.data(), 1, raw.size(), f) != raw.size()) raw.clear();
        std::fclose(f);
        out += raw;
    }
    return out;
}

inline std::string Head() { return std::string(kFilmMagic) + kFilmCurrentVersionChar + kFilmRevisionChar; }

inline std::unique_ptr<FilmRecord> NewRecord(int kind, int32_t time = 0) {
    auto r = std::make_unique<FilmRecord>();
    r->kind = static_cast<int8_t>(kind);
    r->time = time;
    return r;
}

// Reads every record of the film bytes after the head; stops at the first kind 12.
inline std::vector<int> Kinds(const std::string& film, uint32_t elapsed = 0) {
    MemFile m(film);
    FilmHead head;
    std::vector<int> kinds;
    if (!FilmReadHead(m.file, &head)) return kinds;
    auto r = std::make_unique<FilmRecord>();
    while (FilmReadRecord(m.file, r.get(), -1, elapsed) != kFilmError) kinds.push_back(r->kind);
    return kinds;
}

// The coded bytes of a record kind this system never writes (19 to 22, 24): the head, then the
// fixed part built by the caller.
struct RawRecord {
    std::string fixed;
    RawRecord& Byte(int v) {
        fixed += static_cast<char>(v + kHostCodeBase);
        return *this;
    }
    RawRecord& Num2(int32_t v) {
        char digits[8];
        fixed.append(digits, static_cast<size_t>(HostEncodeNumber(digits, 1, static_cast<uint32_t>(v))));
        return *this;
    }
    std::string Bytes(int kind, int32_t time) const {
        std::string out(1, static_cast<char>(kind + kHostCodeBase));
        char digits[8];
        out.append(digits, static_cast<size_t>(HostEncodeNumber(digits, 1, static_cast<uint32_t>(5 + fixed.size()))));
        out.append(digits, static_cast<size_t>(HostEncodeNumber(digits, 1, static_cast<uint32_t>(time) & 0xFFFu)));
        return out + fixed;
    }
};

// Kinds 20 and 22: the colour byte (kind 22; kind 20 has a reserved byte there), a reserved
// byte, four numbers of which the fourth is the text's length, then the text.
// The length field holds the head's 5 alone, as in films of elsewhere.
inline std::string FilmTextRecord(int kind, int32_t time, const std::string& text, int colour = 0) {
    RawRecord r;
    r.Byte(colour).Byte(0).Num2(0).Num2(0).Num2(0).Num2(static_cast<int32_t>(text.size()));
    const std::string bytes = r.Bytes(kind, time);
    RawRecord none;
    return none.Bytes(kind, time) + bytes.substr(5) + text;
}

// Kind 24: the key code, its flags (the ring's feed mode), then reserved bytes.
inline std::string FilmKeyRecord(int32_t time, int code, int flags) {
    RawRecord r;
    r.Byte(code).Byte(flags);
    while (static_cast<int>(r.fixed.size()) < FilmFixedPartSize(kFilmKey)) r.Byte(0);
    return r.Bytes(kFilmKey, time);
}

// Kind 19: operation, slot, flag, a spare byte, four values, a spare byte, the colour, then
// spare bytes to the kind's fixed size.
inline std::string FilmObjectRecord(int32_t time, int operation, int slot, int flag = 0, int colour = 7) {
    RawRecord r;
    r.Byte(operation).Byte(slot).Byte(flag).Byte(0).Num2(1).Num2(2).Num2(3).Num2(4).Byte(0).Byte(colour);
    while (static_cast<int>(r.fixed.size()) < FilmFixedPartSize(kFilmObject)) r.Byte(0);
    return r.Bytes(kFilmObject, time);
}

// Kind 21: the operation (1 frees every film object), then spare bytes.
inline std::string ClearFilmObjectsRecord(int32_t time) {
    RawRecord r;
    r.Byte(1);
    while (static_cast<int>(r.fixed.size()) < FilmFixedPartSize(kFilmClearObjects)) r.Byte(0);
    return r.Bytes(kFilmClearObjects, time);
}

// A film over the "tertfeur" theater: a start of type 3 at (x, y, z), its stream mode and
// theater records (then `afterTheater`), a position record every 20 ticks up to `ticks`
// whose values `position` sets, and the end 20 ticks later.
inline std::string TheaterFilm(int32_t x, int32_t y, int32_t z, int32_t ticks,
                               const std::function<void(int32_t time, FilmRecord& p)>& position,
                               const std::string& afterTheater = "") {
    std::string bytes = Head();
    auto s = NewRecord(kFilmStart);
    s->start.aircraftType = 3;
    s->start.x = x;
    s->start.y = y;
    s->start.z = z;
    bytes += Encode(s.get());
    auto m = NewRecord(kFilmStreamMode);
    bytes += Encode(m.get());
    auto t = NewRecord(kFilmTheater);
    std::snprintf(t->theater.terrain, sizeof t->theater.terrain, "%s", "tertfeur.btf");
    std::snprintf(t->theater.objects, sizeof t->theater.objects, "%s", "tertfeur.odt");
    bytes += Encode(t.get()) + afterTheater;
    for (int32_t time = 20; time <= ticks; time += 20) {
        auto p = NewRecord(kFilmPosition, time);
        p->position.aircraftType = 3;
        position(time, *p);
        bytes += Encode(p.get());
    }
    auto e = NewRecord(kFilmEnd, ticks + 20);
    return bytes + Encode(e.get());
}

}  // namespace filmtest
