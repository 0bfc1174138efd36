// Decoding throughput of the archive stream (both methods) on a 4 MB payload, beside
// libmspack's SZDD expander (also LZSS with a 4096-byte window) and zlib's inflate (of the
// payload deflated at level 6) expanding the same payload. Everything runs from memory to
// memory: the archive through a memory stdio stream, the SZDD file and the zlib stream
// through the platform layer's in-memory expansion over libmspack and zlib.
//
// The SZDD file is written by the tests' SZDD writer.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "bench/bench_check.h"
#include "core/archive_stream.h"
#include "core/file_keys.h"
#include "platform/base/lz32.h"
#include "platform/base/reference/zlib_codec.h"
#include "testsupport/archive_writer.h"
#include "testsupport/szdd_writer.h"

namespace {

constexpr size_t kPayloadSize = 4u << 20;

// Realistic redundancy: runs of text from a small vocabulary with skewed word frequencies,
// interleaved with tables of little-endian records whose fields change slowly.
const std::string& Payload() {
    static const std::string payload = [] {
        static const char* words[] = {
            "the ", "cockpit ", "gauge ", "needle ", "of ", "altimeter ", "and ", "airspeed ",
            "indicator ", "is ", "drawn ", "over ", "panel ", "at ", "position ", "with ",
            "colour ", "index ", "frame ", "compass ", "rate ", "climb ", "fuel ", "pressure ",
            "oil ", "temperature ", "manifold ", "boost ", "throttle ", "mixture ", "\r\n", ", ",
        };
        std::mt19937 rng(4242);
        std::string s;
        s.reserve(kPayloadSize + 64);
        while (s.size() < kPayloadSize) {
            // Text: word index skewed towards the front of the list.
            const size_t textBytes = 1024 + rng() % 4096;
            for (size_t n = 0; n < textBytes;) {
                const uint32_t r = rng();
                const size_t w = (r % 32) * ((r >> 8) % 32) / 32;
                s += words[w];
                n += std::strlen(words[w]);
            }
            // Records: 16 bytes each, x/y/colour/flags drifting.
            uint32_t x = rng() % 640, y = rng() % 480, colour = rng() % 256;
            const size_t records = 32 + rng() % 256;
            for (size_t k = 0; k < records; ++k) {
                x += rng() % 3;
                if (rng() % 8 == 0) y += 1;
                if (rng() % 16 == 0) colour = rng() % 256;
                const uint32_t rec[4] = {x, y, colour, uint32_t(k & 7)};
                for (uint32_t v : rec)
                    for (int b = 0; b < 4; ++b) s.push_back(char(uint8_t(v >> (8 * b))));
            }
        }
        s.resize(kPayloadSize);
        return s;
    }();
    return payload;
}

// ---------------------------------------------------------------------------------------------
// Archive stream

std::string Archive(int method, int a, int b) {
    testsupport::ArchiveOptions o;
    o.method = method;
    o.paramA = a;
    o.paramB = b;
    o.blocks.blockSize = 65536;  // scrambled and checksummed, as the cockpit files
    return testsupport::BuildArchive(Payload(), o);
}

void DecodeArchive(benchmark::State& state, const std::string& file, int32_t itemSize) {
    std::vector<char> out(kPayloadSize);
    for (auto _ : state) {
        std::FILE* f = fmemopen(const_cast<char*>(file.data()), file.size(), "rb");
        ArchiveStream* s = CreateArchiveStream(f, nullptr, AS_SCRAMBLED_IN | AS_CHECKSUMS_IN | 0x2,
                                               0, kCockpitArtReadKey, 0);
        BenchCheck(OpenArchiveHeader(s, nullptr) == 0, "archive header");
        size_t done = 0;
        while (done < kPayloadSize) {
            int32_t size = int32_t(std::min<size_t>(size_t(itemSize), kPayloadSize - done));
            const int r = ReadArchive(s, out.data() + done, &size);
            done += size_t(size);
            if (r != AS_BUFFER_FULL) break;
        }
        CloseArchiveStream(s);
        std::fclose(f);
        BenchCheck(done == kPayloadSize, "short decode");
        benchmark::DoNotOptimize(out.data());
        benchmark::ClobberMemory();
    }
    BenchCheck(std::memcmp(out.data(), Payload().data(), kPayloadSize) == 0, "decoded bytes");
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(kPayloadSize));
    state.counters["ratio%"] = 100.0 * double(file.size()) / double(kPayloadSize);
}

void BM_ArchiveMethod1(benchmark::State& state) {
    static const std::string file = Archive(1, 12, 4);
    DecodeArchive(state, file, int32_t(kPayloadSize));
}
BENCHMARK(BM_ArchiveMethod1)->Unit(benchmark::kMillisecond);

void BM_ArchiveMethod1Items16(benchmark::State& state) {
    static const std::string file = Archive(1, 12, 4);
    DecodeArchive(state, file, 16);
}
BENCHMARK(BM_ArchiveMethod1Items16)->Unit(benchmark::kMillisecond);

void BM_ArchiveMethod2(benchmark::State& state) {
    static const std::string file = Archive(2, 9, 16);
    DecodeArchive(state, file, int32_t(kPayloadSize));
}
BENCHMARK(BM_ArchiveMethod2)->Unit(benchmark::kMillisecond);

// ---------------------------------------------------------------------------------------------
// Reference: libmspack SZDD

void BM_ReferenceMspackSzdd(benchmark::State& state) {
    static const std::string file = testsupport::SzddCompress(Payload());
    std::string out;
    out.reserve(kPayloadSize);
    for (auto _ : state) {
        BenchCheck(platform::ExpandSzdd(file, &out) == 0, "szdd decompress");
        benchmark::DoNotOptimize(out.data());
        benchmark::ClobberMemory();
    }
    BenchCheck(out == Payload(), "decoded bytes");
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(kPayloadSize));
    state.counters["ratio%"] = 100.0 * double(file.size()) / double(kPayloadSize);
}
BENCHMARK(BM_ReferenceMspackSzdd)->Unit(benchmark::kMillisecond);

// ---------------------------------------------------------------------------------------------
// Reference: zlib inflate of the payload deflated at level 6

void BM_ReferenceZlibInflate(benchmark::State& state) {
    static const std::string file = platform::ZlibDeflate(Payload(), 6);
    BenchCheck(!file.empty(), "zlib deflate");
    std::string out(kPayloadSize, '\0');
    for (auto _ : state) {
        BenchCheck(platform::ZlibInflate(file, &out), "zlib inflate");
        benchmark::DoNotOptimize(out.data());
        benchmark::ClobberMemory();
    }
    BenchCheck(out == Payload(), "decoded bytes");
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(kPayloadSize));
    state.counters["ratio%"] = 100.0 * double(file.size()) / double(kPayloadSize);
}
BENCHMARK(BM_ReferenceZlibInflate)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
