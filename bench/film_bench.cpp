// One hour of a busy flight (the own aircraft and 80 others) filmed: the recorder writes
// a position record every 20 ticks and a host line every 15 ticks carrying the state
// records of the 80 other aircraft, plus gunfire, texts and sounds now and then; the film
// is then read back record by record as the player reads it. memcpy of the film's bytes
// is the reference. Each run checks what it wrote or read and aborts on a wrong result.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "core/game_clock.h"
#include "core/system.h"
#include "core/user.h"
#include "films/film_recorder.h"
#include "platform/base/files.h"
#include "platform/base/profile.h"
#include "testsupport/core_sandbox.h"

namespace {

constexpr uint32_t kHour = 60 * 60 * 60;  // ticks
constexpr int kOtherAircraft = 80;
constexpr int kStateRecordSize = 22;  // one plane-state record in a host line

class BusyFlight : public FilmFlightSource {
public:
    FilmStartInfo GetStart() override { return {4, 0, 0, 4000000, 4000000, 30000}; }
    FilmSnapshot GetSnapshot() override { return {}; }
    FilmPositionInfo GetPosition() override {
        FilmPositionInfo p;
        p.aircraftType = 4;
        p.x = 4000000 + static_cast<int32_t>(g_gameTick - start) * 3;
        p.y = 4000000;
        p.z = 30000 + static_cast<int32_t>((g_gameTick - start) % 400);
        p.heading = 900;
        p.airspeed = 2400;
        return p;
    }
    FilmTheaterInfo GetTheater() override { return {"EUROPE.BTF", {1, 2}, "EUROPE.DAT", {3, 4}}; }
    int GetDirectoryCapacity() override { return 128; }
    std::vector<FilmPlayer> GetDirectoryPlayers() override {
        std::vector<FilmPlayer> players;
        for (int i = 0; i < kOtherAircraft + 1; ++i) players.push_back({i, "P" + std::to_string(i)});
        return players;
    }
    uint32_t start = 0;
};

// What a written film must hold.
struct Expected {
    int64_t records = 0;
    int64_t hostBytes = 0;
};

struct Setup {
    Setup() {
        g_System.InitDirectories();
        WritePrivateProfileString("Flight", "MaxFilmSize", "2000000000", kProfileFileName);
        g_User.LoadSettings();
        set_film_flight_source(&flight);
        // 20 different host lines of 80 state records each, printable as on the wire.
        std::mt19937 rng(81);
        for (auto& line : lines) {
            line.push_back('\x1b');
            for (int i = 0; i < 4 + kOtherAircraft * kStateRecordSize + 3; ++i)
                line.push_back(static_cast<char>(33 + rng() % 85));
            line.push_back('\x1b');
        }
    }
    // Records one hour into a new film; returns what it should hold.
    Expected Record() {
        Expected e;
        g_gameTick = 1000;
        flight.start = g_gameTick;
        new_film_name();
        start_film_recording();
        e.records = 0;  // counted from the film below
        int line = 0;
        for (uint32_t t = 0; t < kHour; ++t) {
            ++g_gameTick;
            if (t % 20 == 0) put_film_position();
            if (t % 15 == 0 && film_host_line_due(true)) {
                const std::string& l = lines[line++ % lines.size()];
                put_film_host_records(4000000, 4000000, 30000, l.data(), static_cast<int32_t>(l.size()));
                e.hostBytes += static_cast<int64_t>(l.size());
            }
            if (t % 97 == 0) put_film_gunfire();
            if (t % 600 == 0) put_film_text("Flt. Lt. Hallworth: tally ho, bandits at ten o'clock");
            if (t % 1200 == 0) put_film_state(kFilmSound, 3);
        }
        stop_film_recording();
        return e;
    }
    std::string Bytes() const {
        std::ifstream in(platform::ToHostPath(g_Film.path), std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), {});
    }

    testsupport::CoreSandbox box;
    BusyFlight flight;
    std::vector<std::string> lines = std::vector<std::string>(20);
};

Setup& TheSetup() {
    static Setup* setup = new Setup;
    return *setup;
}

// The film written once, for the readers and the reference.
const std::string& Film(Expected* expected = nullptr) {
    static Expected e;
    static const std::string bytes = [] {
        e = TheSetup().Record();
        return TheSetup().Bytes();
    }();
    if (expected) *expected = e;
    return bytes;
}

void Check(bool ok, const char* what) {
    if (!ok) {
        std::fprintf(stderr, "film_bench: wrong result: %s\n", what);
        std::abort();
    }
}

void BM_FilmWriteOneHour(benchmark::State& state) {
    const std::string& reference = Film();
    for (auto _ : state) {
        TheSetup().Record();
        state.PauseTiming();
        Check(TheSetup().Bytes() == reference, "a written film differs from the first one");
        state.ResumeTiming();
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(reference.size()));
}

void BM_FilmReadOneHour(benchmark::State& state) {
    Expected expected;
    const std::string& film = Film(&expected);
    auto record = std::make_unique<FilmRecord>();
    for (auto _ : state) {
        std::FILE* file = ::fmemopen(const_cast<char*>(film.data()), film.size(), "r");
        FilmHead head;
        Check(FilmReadHead(file, &head), "no head");
        g_Film.file = file;
        g_Film.origin = 0;
        int64_t hostBytes = 0, positions = 0;
        int kind;
        while ((kind = get_next_frame(record.get(), -1)) != kFilmError && kind != kFilmEnd) {
            g_gameTick = static_cast<uint32_t>(record->time);  // the player follows the film's time
            if (kind == kFilmHostLine) hostBytes += record->dataLength;
            positions += kind == kFilmPosition;
        }
        g_Film.file = nullptr;
        std::fclose(file);
        Check(kind == kFilmEnd, "the film did not read to its end record");
        Check(hostBytes == expected.hostBytes, "host line bytes differ");
        Check(positions == kHour / 20, "position records missing");
        benchmark::DoNotOptimize(hostBytes);
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(film.size()));
}

void BM_MemcpyFilmBytes(benchmark::State& state) {
    const std::string& film = Film();
    std::vector<char> copy(film.size());
    for (auto _ : state) {
        std::memcpy(copy.data(), film.data(), film.size());
        benchmark::ClobberMemory();
    }
    Check(std::memcmp(copy.data(), film.data(), film.size()) == 0, "memcpy");
    state.counters["film_bytes"] = static_cast<double>(film.size());
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(film.size()));
}

}  // namespace

BENCHMARK(BM_FilmWriteOneHour)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FilmReadOneHour)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_MemcpyFilmBytes)->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
