#include "core/checked_alloc.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <utility>

namespace {

// The reserve is set aside by the first MallocCheck call and released at most once.
void* g_reserve = nullptr;
bool g_reserveSetAside = false;

// The shared line of formatted message text this unit writes into.
char g_messageText[128] = "";

std::function<void*(size_t, size_t)> g_zeroed;
std::function<void*(size_t)> g_plain;

void* AllocateZeroed(size_t size) { return g_zeroed ? g_zeroed(1, size) : std::calloc(1, size); }
void* AllocatePlain(size_t size) { return g_plain ? g_plain(size) : std::malloc(size); }

void FormatFailure(int32_t size, int32_t tag, MallocCheckErrorSource errorSource) {
    int32_t* error = errorSource ? errorSource() : nullptr;
    std::snprintf(g_messageText, sizeof g_messageText,
                  "MallocCheck failed on allocation of %d (%d, %d)\n", static_cast<int>(size),
                  static_cast<int>(tag), static_cast<int>(error ? *error : 0));
}

}  // namespace

void* MallocCheck(int32_t size, int32_t tag, MallocCheckErrorSource errorSource) {
    if (size <= 0) return nullptr;
    if (!g_reserveSetAside) {
        g_reserveSetAside = true;
        g_reserve = std::malloc(core::kMallocReserveSize);
    }
    size_t bytes = static_cast<size_t>(size);
    if (void* block = AllocateZeroed(bytes)) return block;
    if (void* block = AllocatePlain(bytes)) {
        std::memset(block, 0, bytes);
        return block;
    }
    FormatFailure(size, tag, errorSource);
    if (g_reserve == nullptr) {
        // Out of memory with nothing left to give back: the program ends. The line goes
        // to stderr so that the reason is not lost with the process.
        std::fputs(g_messageText, stderr);
        std::fflush(stderr);
        std::exit(1);
    }
    std::free(g_reserve);
    g_reserve = nullptr;
    return nullptr;
}

void FreeCheck(void* block) { std::free(block); }

int32_t GetMemorySize() { return 16000000; }

const char* MallocCheckMessage() { return g_messageText; }

namespace core {

void SetMallocCheckAllocator(std::function<void*(size_t, size_t)> zeroed,
                             std::function<void*(size_t)> plain) {
    g_zeroed = std::move(zeroed);
    g_plain = std::move(plain);
}

void ResetMallocCheck() {
    std::free(g_reserve);
    g_reserve = nullptr;
    g_reserveSetAside = false;
    g_messageText[0] = '\0';
}

bool HasMallocReserve() { return g_reserve != nullptr; }

}  // namespace core
