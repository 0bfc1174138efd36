// Helpers of the film tests: films in memory, records built by kind.
#pragma once

#include <cstdio>
#include <stdio.h>
#include <memory>
#include <string>
#include <vector>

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

}  // namespace filmtest
