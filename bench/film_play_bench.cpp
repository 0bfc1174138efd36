// A 10-minute film played back headless and unthrottled (no drawing): a position record
// every 20 ticks and a gunfire and throttle record now and then, played frame by frame one
// tick per frame, the own aircraft interpolated every frame. The reference reads the same
// film record by record without playing it. The counter "x_real_time" is the film's 600
// seconds over the time one playback takes.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>

#include "bench/bench_check.h"
#include "core/game_clock.h"
#include "films/film_format.h"
#include "films/film_player.h"

namespace {

constexpr int32_t kTicks = 10 * 60 * 60;  // 10 minutes

struct FilmPlayBenchWorld : FilmPlaybackWorld {
    int64_t placed = 0;
    int64_t sumX = 0;
    void PlaceOwn(const FilmPose& p) override {
        ++placed;
        sumX += p.x;
    }
};

void FilmPlayBenchPut(std::string* out, FilmRecord* r) {
    char buffer[kFilmBufferSize];
    const int n = FilmEncodeRecord(r, buffer);
    BenchCheck(n > 0, "record encoded");
    out->append(buffer, static_cast<size_t>(n));
}

// Removes the benchmark's film when the program ends.
struct FilmPlayBenchFile {
    std::string path;
    ~FilmPlayBenchFile() {
        if (!path.empty()) std::remove(path.c_str());
    }
};

// The film's path (written once, in the temporary folder).
const std::string& FilmPlayBenchFilm() {
    static const std::string path = [] {
        std::string bytes = std::string(kFilmMagic) + kFilmCurrentVersionChar + kFilmRevisionChar;
        auto r = std::make_unique<FilmRecord>();
        r->kind = kFilmStart;
        r->start.aircraftType = 5;
        FilmPlayBenchPut(&bytes, r.get());
        r = std::make_unique<FilmRecord>();
        r->kind = kFilmStreamMode;
        FilmPlayBenchPut(&bytes, r.get());
        r = std::make_unique<FilmRecord>();
        r->kind = kFilmTheater;
        std::strcpy(r->theater.terrain, "SMALL.BTF");
        std::strcpy(r->theater.objects, "SMALL.ODT");
        FilmPlayBenchPut(&bytes, r.get());
        for (int32_t t = 20; t < kTicks; t += 20) {
            r = std::make_unique<FilmRecord>();
            r->kind = kFilmPosition;
            r->time = t;
            r->position.aircraftType = 5;
            int16_t* v = r->position.values;
            v[0] = 60;
            v[1] = static_cast<int16_t>(t % 200 - 100);
            v[2] = 3;
            v[3] = static_cast<int16_t>((t / 20 * 7) % 3600);
            v[4] = static_cast<int16_t>((t / 20 * 3) % 3600);
            v[5] = 40;
            v[6] = 300;
            FilmPlayBenchPut(&bytes, r.get());
            if (t % 300 == 0) {
                r = std::make_unique<FilmRecord>();
                r->kind = kFilmGunfire;
                r->time = t;
                FilmPlayBenchPut(&bytes, r.get());
                r = std::make_unique<FilmRecord>();
                r->kind = kFilmThrottle;
                r->time = t;
                r->value = static_cast<int16_t>(t % 200);
                FilmPlayBenchPut(&bytes, r.get());
            }
        }
        r = std::make_unique<FilmRecord>();
        r->kind = kFilmEnd;
        r->time = kTicks;
        FilmPlayBenchPut(&bytes, r.get());
        char name[] = "/tmp/skyren-film-play-XXXXXX";
        const int fd = mkstemp(name);
        BenchCheck(fd >= 0, "temporary film");
        std::FILE* f = fdopen(fd, "wb");
        BenchCheck(f && std::fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size(), "film written");
        std::fclose(f);
        static FilmPlayBenchFile file{name};
        return std::string(name);
    }();
    return path;
}

void BM_FilmPlayback10Minutes(benchmark::State& state) {
    const std::string& path = FilmPlayBenchFilm();
    int64_t placed = 0;
    for (auto _ : state) {
        FilmPlayBenchWorld world;
        FilmPlayback player(&world);
        BenchCheck(player.Open(path) == FilmPlayback::OpenResult::Ok, "film opened");
        g_gameTick = 0;
        BenchCheck(player.Begin(0), "playback begun");
        uint32_t now = 1;
        // The game's tick runs with the playback: the film's reader restores times against it.
        while ((g_gameTick = now, !player.Step(now))) ++now;
        BenchCheck(now >= static_cast<uint32_t>(kTicks) && now < static_cast<uint32_t>(kTicks) + 60, "film played to its end");
        placed = world.placed;
        benchmark::DoNotOptimize(world.sumX);
    }
    BenchCheck(placed > kTicks - 100, "the aircraft placed every frame");
    state.counters["x_real_time"] =
        benchmark::Counter(600.0 * static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_FilmPlayback10Minutes)->Unit(benchmark::kMillisecond);

// Reference: the same film read record by record.
void BM_FilmRead10MinutesReference(benchmark::State& state) {
    const std::string& path = FilmPlayBenchFilm();
    auto r = std::make_unique<FilmRecord>();
    int64_t records = 0;
    for (auto _ : state) {
        std::FILE* f = std::fopen(path.c_str(), "rb");
        FilmHead head;
        BenchCheck(f && FilmReadHead(f, &head), "film head");
        records = 0;
        uint32_t elapsed = 0;
        while (FilmReadRecord(f, r.get(), -1, elapsed) != kFilmError) {
            elapsed = static_cast<uint32_t>(r->time);
            ++records;
            if (r->kind == kFilmEnd) break;
        }
        std::fclose(f);
    }
    BenchCheck(records > kTicks / 20, "every record read");
}
BENCHMARK(BM_FilmRead10MinutesReference)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
