// Building and parsing a typical host message and a full in-flight line, each beside a
// reference of the same size in the same run (snprintf for building, memcpy for reading).
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstring>
#include <string>

#include "net/host_message.h"
#include "net/pkt_codec.h"

namespace {

// A player entry as the rooms send it: id, a few numbers and three strings.
void BuildHostMessage(CHostMessage& m) {
    m.Begin(0)
        .PutMessageId(CHostMsgId(13, 2))
        .PutByte(1)
        .PutNumber(1, 17)
        .PutInt5(123456)
        .PutByte(2)
        .PutShortString("KILROY")
        .PutShortString("Flying Officer Kilroy")
        .PutInt5(-5)
        .PutShortString("Was here and left again");
    m.Finish();
}

std::string BuiltHostText() {
    CHostMessage m;
    BuildHostMessage(m);
    return m.GetText();
}

void BM_HostMessageBuild(benchmark::State& state) {
    CHostMessage m;
    for (auto _ : state) {
        BuildHostMessage(m);
        benchmark::DoNotOptimize(m.GetText());
    }
    state.SetItemsProcessed(state.iterations());
    state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(BuiltHostText().size()));
}
BENCHMARK(BM_HostMessageBuild);

void BM_ReferenceSnprintfHostSize(benchmark::State& state) {
    char text[4096];
    const size_t size = BuiltHostText().size();
    for (auto _ : state) {
        const int n = std::snprintf(text, sizeof text, "%c%c%c%d %d %s %s %d %s", 27, 34, 35, 17, 123456,
                                    "KILROY", "Flying Officer Kilroy", -5, "Was here and left again");
        benchmark::DoNotOptimize(n);
        benchmark::DoNotOptimize(text);
    }
    state.SetItemsProcessed(state.iterations());
    state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(size));
}
BENCHMARK(BM_ReferenceSnprintfHostSize);

void BM_HostMessageParse(benchmark::State& state) {
    const std::string framed = BuiltHostText();
    const std::string body = framed.substr(2, framed.size() - 6);
    CHostMessage m;
    std::string a, b, c;
    for (auto _ : state) {
        m.FromText(body);
        CHostMsgId id;
        int16_t byte1, byte2;
        int32_t n5, n5b;
        m.GetMessageId(id).GetByte(byte1);
        const int32_t n2 = m.GetNumber(1);
        m.GetInt5(n5).GetByte(byte2).GetShortString(a).GetShortString(b).GetInt5(n5b).GetShortString(c);
        benchmark::DoNotOptimize(n2 + n5 + n5b + byte1 + byte2);
        benchmark::DoNotOptimize(c.data());
    }
    state.SetItemsProcessed(state.iterations());
    state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(body.size()));
}
BENCHMARK(BM_HostMessageParse);

void BM_ReferenceMemcpyHostSize(benchmark::State& state) {
    const std::string body = BuiltHostText();
    char text[4096];
    for (auto _ : state) {
        std::memcpy(text, body.data(), body.size());
        benchmark::DoNotOptimize(text);
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations());
    state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(body.size()));
}
BENCHMARK(BM_ReferenceMemcpyHostSize);

// A full online line in mode 1: header, own position, a run of kind records and the
// state records of 24 aircraft and guns.
int32_t BuildLine() {
    PktBeginFrame();
    PktReserveHeader();
    for (int i = 0; i < 8; ++i) {
        PktPutKind(21);
        PktPutByte(i);
        PktPutKind16(40 + i);
        PktPutPackedPoint(1, 3, 100 * i - 4000, 5000 - 300 * i);
        PktPutKind(22);
        PktPutPackedPoint3(-20 * i, 30 * i, 500);
    }
    PktPutKind(11);
    PktPutString("12 Good hunting, chaps");
    PktPutSeparator();
    for (int i = 0; i < 12; ++i) {
        PktPutObjectState(i, 5, 44, 100000 + i, 200000 - i, 3000, 900, -150, 30, 5, 0, 10, -20, 30);
        PktPutObjectPosition(i + 12, 14, 66, 1200 * i, -800 * i, 40 * i, 0, 0);
    }
    const int32_t end = g_PktWriteCursor.pos;
    g_PktWriteCursor.pos = g_PktReservedBlock;
    PktPutOwnPosition(0x123456, 0x234567, 0x012345, 900, 50, 3500, 300, -20);
    g_PktWriteCursor.pos = end;
    return PktEndFrame(3, 7, 1234);
}

void BM_PktLineBuild(benchmark::State& state) {
    PktReset();
    PktSetMode(1);
    const int32_t length = BuildLine();
    for (auto _ : state) {
        const int32_t built = BuildLine();
        benchmark::DoNotOptimize(built);
    }
    state.SetItemsProcessed(state.iterations());
    state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(length));
    state.counters["line_bytes"] = length;
}
BENCHMARK(BM_PktLineBuild);

void BM_ReferenceSnprintfLineSize(benchmark::State& state) {
    PktReset();
    PktSetMode(1);
    const int32_t length = BuildLine();
    char text[4096];
    for (auto _ : state) {
        int n = 0;
        // About as many formatted fields as the line has records.
        for (int i = 0; i < 24; ++i) {
            n += std::snprintf(text + n, sizeof text - static_cast<size_t>(n), "%d,%d,%d,%d,%d;", i, 100000 + i,
                               200000 - i, 3000, 900);
        }
        benchmark::DoNotOptimize(text);
        benchmark::DoNotOptimize(n);
    }
    state.SetItemsProcessed(state.iterations());
    state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(length));
}
BENCHMARK(BM_ReferenceSnprintfLineSize);

void BM_PktLineVerifyAndParse(benchmark::State& state) {
    PktReset();
    PktSetMode(1);
    PktSetLink(PktLink::Offline);  // a line this program verifies as received
    const int32_t length = BuildLine();
    const std::string line(g_PktWriteCursor.buffer + 1, static_cast<size_t>(length - 2));
    for (auto _ : state) {
        const int ok = PktVerifyLine(line.data(), static_cast<int32_t>(line.size()));
        int64_t sum = ok;
        sum += PktGetByte() + PktGetByte() + PktGetNumber(1);
        int32_t v[3];
        int f, c;
        while (!PktBytesMissing(1)) {
            const int kind = PktGetByte();
            if (kind == ' ' - 33) break;
            switch (kind) {
                case 21: sum += PktGetByte(); break;
                case 16: sum += PktGetNumber(1); break;
                case 14: PktReadPackedPoint(&f, &c, &v[0], &v[1]); sum += v[0] + v[1]; break;
                case 22: PktReadPackedPoint3(&v[0], &v[1], &v[2]); sum += v[2]; break;
                case 11: { const char* s; int32_t n; PktGetString(&s, &n); sum += n; break; }
                default: break;
            }
        }
        while (!PktBytesMissing(1)) {
            // Absolute record (rates given), then coarse record.
            sum += PktGetNumber(1) + PktGetByte() + PktGetByte();
            for (int i = 0; i < 4; ++i) sum += PktGetNumber(4);
            for (int i = 0; i < 3; ++i) sum += PktGetNumber(2);
            sum += PktGetNumber(1) + PktGetByte() + PktGetByte() + PktGetNumber(4) + PktGetByte();
        }
        benchmark::DoNotOptimize(sum);
    }
    state.SetItemsProcessed(state.iterations());
    state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(line.size()));
}
BENCHMARK(BM_PktLineVerifyAndParse);

void BM_ReferenceMemcpyLineSize(benchmark::State& state) {
    PktReset();
    PktSetMode(1);
    const int32_t length = BuildLine();
    const std::string line(g_PktWriteCursor.buffer, static_cast<size_t>(length));
    char text[4096];
    for (auto _ : state) {
        std::memcpy(text, line.data(), line.size());
        benchmark::DoNotOptimize(text);
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations());
    state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(line.size()));
}
BENCHMARK(BM_ReferenceMemcpyLineSize);

}  // namespace

BENCHMARK_MAIN();
