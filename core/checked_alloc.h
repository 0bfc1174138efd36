// Checked allocation: zero-filled memory, with an emergency reserve block that is given
// back the first time memory runs out. Running out again, with no reserve left, ends the
// program with exit code 1. Most modules allocate through the standard allocator
// directly; this is a common service for those that want the check.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>

// The caller's error source: returns a pointer to a number reported with a failure.
using MallocCheckErrorSource = int32_t* (*)();

// size zero bytes, or null for a size of 0 or less, or null after a failure that cost the
// reserve (the diagnostic line is then in MallocCheckMessage). tag and the error source's
// number only go into the diagnostic; a null error source reports 0.
void* MallocCheck(int32_t size, int32_t tag, MallocCheckErrorSource errorSource);
// Frees a block obtained from MallocCheck (null is ignored).
void FreeCheck(void* block);
// The fixed memory size the program reports: 16000000.
int32_t GetMemorySize();

// The last diagnostic line: "MallocCheck failed on allocation of <size> (<tag>, <error>)\n",
// empty until a failure.
const char* MallocCheckMessage();

namespace core {

// Size of the emergency reserve set aside by the first MallocCheck call.
inline constexpr size_t kMallocReserveSize = 256 * 1024;

// The allocator behind MallocCheck (calloc-like and malloc-like). Empty functions restore
// the standard allocator. Lets tests run out of memory on demand.
void SetMallocCheckAllocator(std::function<void*(size_t count, size_t size)> zeroed,
                             std::function<void*(size_t size)> plain);
// Back to the program-start state: the reserve not yet set aside, no message.
void ResetMallocCheck();
// Whether the reserve is currently held.
bool HasMallocReserve();

}  // namespace core
