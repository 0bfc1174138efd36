// LZ32 over libmspack's SZDD decompressor, working entirely in memory: the file is read
// whole, expanded whole, and the expanded bytes are what LZRead and LZSeek see.
#include "platform/base/lz32.h"

#include <mspack.h>

#include <algorithm>
#include <climits>
#include <cstdarg>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <map>
#include <memory>
#include <mutex>
#include <new>
#include <sstream>
#include <vector>

#include "platform/base/files.h"

namespace {

constexpr unsigned char kSzddMagic[8] = {'S', 'Z', 'D', 'D', 0x88, 0xF0, 0x27, 0x33};
constexpr size_t kSzddHeaderSize = 14;  // magic, method 'A', missing character, length
// LZRead and LZSeek count in 32-bit signed values.
constexpr uint64_t kMaxExpanded = INT32_MAX;

// A memory "file" handed to libmspack in place of a file name.
struct MemoryFile {
    const std::string* input = nullptr;  // reading: the compressed bytes
    std::string* output = nullptr;       // writing: the expanded bytes
    size_t limit = 0;                    // writing: no more than this many bytes
    size_t position = 0;
};

mspack_file* MemOpen(mspack_system*, const char* name, int mode) {
    // The name is really the address of a MemoryFile, cast by ExpandSzdd, and must not be read as
    // text.
    auto* file = reinterpret_cast<MemoryFile*>(const_cast<char*>(name));
    if (file == nullptr) return nullptr;
    if (mode == MSPACK_SYS_OPEN_READ && file->input == nullptr) return nullptr;
    if (mode != MSPACK_SYS_OPEN_READ && file->output == nullptr) return nullptr;
    file->position = 0;
    // The handle is the caller's own object, so MemClose has nothing to release.
    return reinterpret_cast<mspack_file*>(file);
}

void MemClose(mspack_file*) {}

int MemRead(mspack_file* f, void* buffer, int bytes) {
    auto* file = reinterpret_cast<MemoryFile*>(f);
    if (file->input == nullptr || bytes < 0) return -1;
    // The inner minimum keeps the unsigned subtraction from wrapping if the position lies past the
    // end.
    const size_t available = file->input->size() - std::min(file->position, file->input->size());
    const size_t count = std::min(available, static_cast<size_t>(bytes));
    if (count > 0) std::memcpy(buffer, file->input->data() + file->position, count);
    file->position += count;
    // A short count or 0 tells the library that the input has ended; -1 is kept for errors.
    return static_cast<int>(count);
}

int MemWrite(mspack_file* f, void* buffer, int bytes) {
    auto* file = reinterpret_cast<MemoryFile*>(f);
    // The subtraction cannot wrap, because this check never lets the output grow past limit. With
    // a limit of 100 and 96 bytes written, 4 more are accepted and 5 refused.
    if (file->output == nullptr || bytes < 0) return -1;
    // More data than the header promised means the file is corrupt.
    if (static_cast<size_t>(bytes) > file->limit - file->output->size()) return -1;
    // An exception must not pass through the C library's frames, so running out of memory becomes
    // a write error.
    try {
        file->output->append(static_cast<const char*>(buffer), static_cast<size_t>(bytes));
    } catch (const std::bad_alloc&) {
        return -1;
    }
    return bytes;
}

int MemSeek(mspack_file* f, off_t offset, int mode) {
    auto* file = reinterpret_cast<MemoryFile*>(f);
    const size_t size = file->input != nullptr ? file->input->size() : file->output->size();
    off_t base = 0;
    if (mode == MSPACK_SYS_SEEK_CUR) base = static_cast<off_t>(file->position);
    else if (mode == MSPACK_SYS_SEEK_END) base = static_cast<off_t>(size);
    else if (mode != MSPACK_SYS_SEEK_START) return -1;
    const off_t target = base + offset;
    // The position just past the last byte is allowed; anything beyond or below zero is refused
    // and leaves the position as it was.
    if (target < 0 || target > static_cast<off_t>(size)) return -1;
    file->position = static_cast<size_t>(target);
    return 0;
}

off_t MemTell(mspack_file* f) { return static_cast<off_t>(reinterpret_cast<MemoryFile*>(f)->position); }

void MemMessage(mspack_file*, const char*, ...) {}

void* MemAlloc(mspack_system*, size_t bytes) { return std::malloc(bytes); }
void MemFree(void* p) { std::free(p); }
// libmspack passes the source first, the reverse of memmove's order.
void MemCopy(void* src, void* dest, size_t bytes) { std::memmove(dest, src, bytes); }

// The entries are positional and must follow the member order of mspack_system; the closing null
// is required by the library.
mspack_system g_memorySystem = {MemOpen, MemClose, MemRead,  MemWrite, MemSeek, MemTell,
                                MemMessage, MemAlloc, MemFree, MemCopy, nullptr};

}  // namespace

namespace platform {

// Returns 0 on success. After an error *expanded may hold part of the data, so callers must go by
// the result.
int ExpandSzdd(const std::string& compressed, std::string* expanded) {
    expanded->clear();
    if (compressed.size() < kSzddHeaderSize) return LZERROR_READ;
    if (compressed[8] != 'A') return LZERROR_UNKNOWNALG;
    // Going through unsigned char prevents sign extension: a byte 0x88 would otherwise widen to
    // 0xFFFFFF88 and spoil the length.
    const auto byte = [&](size_t i) { return static_cast<uint32_t>(static_cast<unsigned char>(compressed[i])); };
    // The length is little-endian: bytes 10 27 00 00 (hex) give 0x2710, or 10000.
    const uint32_t length = byte(10) | byte(11) << 8 | byte(12) << 16 | byte(13) << 24;
    if (length > kMaxExpanded) return LZERROR_READ;

    msszdd_decompressor* szdd = mspack_create_szdd_decompressor(&g_memorySystem);
    if (szdd == nullptr) return LZERROR_GLOBALLOC;
    MemoryFile in;
    in.input = &compressed;
    MemoryFile out;
    out.output = expanded;
    out.limit = length;
    int result = LZERROR_READ;
    // The library keeps using these addresses after open, so in and out must live until close.
    if (msszddd_header* header = szdd->open(szdd, reinterpret_cast<const char*>(&in))) {
        const int error = szdd->extract(szdd, header, reinterpret_cast<const char*>(&out));
        // The size is compared as well because a stream cut short can end without filling the
        // promised length.
        if (error == MSPACK_ERR_OK && header->length == static_cast<off_t>(length) && expanded->size() == length) {
            result = 0;
        } else if (error == MSPACK_ERR_NOMEMORY) {
            result = LZERROR_GLOBALLOC;
        }
        szdd->close(szdd, header);
    } else if (szdd->last_error(szdd) == MSPACK_ERR_DATAFORMAT) {
        result = LZERROR_UNKNOWNALG;
    }
    mspack_destroy_szdd_decompressor(szdd);
    return result;
}

}  // namespace platform

namespace {

// An open file, fully expanded. LZRead and LZSeek keep position between 0 and the size of data,
// which LZOpenFileA holds to kMaxExpanded so that it fits 32 bits.
struct OpenFile {
    std::string data;
    int32_t position = 0;
};

// Guards the table and the positions inside its entries, so reads and seeks on all handles take
// turns.
std::mutex g_lzMutex;
std::map<int, std::shared_ptr<OpenFile>> g_files;

bool ReadWholeFile(const std::string& host, std::string* data) {
    std::ifstream in(host, std::ios::binary);
    if (!in) return false;
    std::ostringstream text;
    text << in.rdbuf();
    // Only the input stream is checked: copying an empty file sets the fail bit on text, yet it is
    // a valid read of no bytes.
    if (in.bad()) return false;
    *data = text.str();
    return true;
}

}  // namespace

int LZOpenFileA(const std::string& fileName, uint32_t style) {
    if (style != OF_READ) return LZERROR_BADVALUE;
    const std::string host = platform::ToHostPath(fileName);
    // Requiring a regular file keeps folders out, which an ifstream can open on Linux.
    if (host.empty() || !platform::GetFileSize(host, nullptr)) return LZERROR_BADINHANDLE;
    auto file = std::make_shared<OpenFile>();
    std::string raw;
    try {
        if (!ReadWholeFile(host, &raw)) return LZERROR_BADINHANDLE;
        // Files without the signature, including those shorter than it, are served as they are.
        if (raw.size() >= sizeof kSzddMagic && std::memcmp(raw.data(), kSzddMagic, sizeof kSzddMagic) == 0) {
            if (const int error = platform::ExpandSzdd(raw, &file->data); error != 0) return error;
        } else {
            if (raw.size() > kMaxExpanded) return LZERROR_READ;
            file->data = std::move(raw);
        }
    } catch (const std::bad_alloc&) {
        return LZERROR_GLOBALLOC;
    }
    // Taken only now, so that reading and expanding a large file does not hold up other handles.
    std::lock_guard<std::mutex> lock(g_lzMutex);
    // Picks the lowest free number, so a closed handle is soon reused and must not be kept by its
    // former owner.
    int handle = 0;
    while (g_files.count(handle) != 0) ++handle;
    g_files.emplace(handle, std::move(file));
    return handle;
}

int32_t LZRead(int handle, void* buffer, int32_t count) {
    std::lock_guard<std::mutex> lock(g_lzMutex);
    auto it = g_files.find(handle);
    if (it == g_files.end()) return LZERROR_BADINHANDLE;
    if (count < 0 || (buffer == nullptr && count > 0)) return LZERROR_BADVALUE;
    OpenFile& file = *it->second;
    const size_t size = file.data.size();
    const size_t position = std::min(static_cast<size_t>(file.position), size);
    // Near the end fewer bytes than asked are returned, and 0 at the end: with 10 bytes, position
    // 8 and count 5, n is 2.
    const size_t n = std::min(size - position, static_cast<size_t>(count));
    if (n > 0) std::memcpy(buffer, file.data.data() + position, n);
    file.position = static_cast<int32_t>(position + n);
    return static_cast<int32_t>(n);
}

int32_t LZSeek(int handle, int32_t offset, int origin) {
    std::lock_guard<std::mutex> lock(g_lzMutex);
    auto it = g_files.find(handle);
    if (it == g_files.end()) return LZERROR_BADINHANDLE;
    OpenFile& file = *it->second;
    // 64 bits keep the sum exact: position 2147483647 plus offset 1 would overflow an int32_t.
    int64_t base = 0;
    // Origin 0 counts from the start, 1 from the current position and 2 from the end, where the
    // offset must be zero or negative.
    if (origin == 1) base = file.position;
    else if (origin == 2) base = static_cast<int64_t>(file.data.size());
    else if (origin != 0) return LZERROR_BADVALUE;
    const int64_t target = base + offset;
    // A refused seek leaves the position unchanged.
    if (target < 0 || target > static_cast<int64_t>(file.data.size())) return LZERROR_BADVALUE;
    file.position = static_cast<int32_t>(target);
    return file.position;
}

void LZClose(int handle) {
    std::lock_guard<std::mutex> lock(g_lzMutex);
    g_files.erase(handle);
}
