// Result checks for the benchmarks. A benchmark whose timed work gives a wrong result must
// not pass as a smoke test, and SkipWithError alone leaves the program's exit status 0:
// BenchCheck names the benchmark function and the failed check on stderr and aborts
// the program.
//
//     for (auto _ : state) { ... }
//     BenchCheck(decoded == expected, "decoded bytes");
//
// Checks belong outside the timed loop where the result allows it (the last iteration's
// result stands for all); inside it they cost one compare and branch.
//
// A value that is checked afterwards goes to benchmark::DoNotOptimize as a const reference
// (std::as_const): the library's non-const form lets GCC lose the value it was given.
#pragma once

#include <cstdio>
#include <cstdlib>
#include <source_location>

inline void BenchCheck(bool ok, const char* what,
                       std::source_location where = std::source_location::current()) {
    if (ok) return;
    std::fprintf(stderr, "%s:%u: %s gave a wrong result: %s\n", where.file_name(),
                 static_cast<unsigned>(where.line()), where.function_name(), what);
    std::fflush(stderr);
    std::abort();
}
