// Building and parsing a typical host message and a full in-flight line, each beside a
// reference of the same size in the same run (snprintf for building, memcpy for reading).
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <utility>

#include "bench/bench_check.h"
#include "net/host_message.h"
#include "net/pkt_codec.h"

namespace {

// A player entry as the rooms send it: id, a few numbers and three strings.
void BuildHostMessage(CHostMessage& m) {
    // The text carries no field names or types, so the order and width of the calls are the
    // format. HasTheBuiltFields and BM_HostMessageParse read in this same order, and the snprintf
    // reference repeats the values by hand, so a change here has to be made in those three places
    // too.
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

// Builds the message in a local object and returns its text as a separate string, so the result
// outlives m. The other host benchmarks take their input or their byte counts from it.
std::string BuiltHostText() {
    CHostMessage m;
    BuildHostMessage(m);
    return m.GetText();
}

// The fields of BuildHostMessage after the id, as the message codes them: each character
// is the value + 33, numbers in base 85 digits, strings after their length character.
bool HasTheBuiltFields(const std::string& framed) {
    // ESC, sequence, the two id characters, then the fields; checksum and ESC at the end.
    if (framed.size() < 8 || framed.front() != 27 || framed.back() != 27) return false;
    CHostMessage r;
    // The cut drops two characters in front (ESC, sequence) and four behind (three of checksum,
    // then ESC), six in all, so the text starts at the id. The size check above keeps the unsigned
    // size() - 6 from wrapping round.
    r.FromText(framed.substr(2, framed.size() - 6));
    CHostMsgId id;
    int16_t byte1 = 0, byte2 = 0;
    int32_t n5 = 0, n5b = 0;
    std::string a, b, c;
    r.GetMessageId(id).GetByte(byte1);
    const int32_t n2 = r.GetNumber(1);
    r.GetInt5(n5).GetByte(byte2).GetShortString(a).GetShortString(b).GetInt5(n5b).GetShortString(c);
    return id.GetKind() == 2 && byte1 == 1 && n2 == 17 && n5 == 123456 && byte2 == 2 && a == "KILROY" &&
           b == "Flying Officer Kilroy" && n5b == -5 && c == "Was here and left again" &&
           r.GetPosition() == r.GetTextLength();
}

void BM_HostMessageBuild(benchmark::State& state) {
    // One message object serves all passes, so Begin(0) has to drop what the pass before wrote.
    // Fields left over would fail the check after the loop, which wants the reading to end exactly
    // at the end of the text.
    CHostMessage m;
    for (auto _ : state) {
        BuildHostMessage(m);
        benchmark::DoNotOptimize(m.GetText());
    }
    BenchCheck(HasTheBuiltFields(m.GetText()), "built message");
    state.SetItemsProcessed(state.iterations());
    state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(BuiltHostText().size()));
}
BENCHMARK(BM_HostMessageBuild);

void BM_ReferenceSnprintfHostSize(benchmark::State& state) {
    char text[4096];
    // The byte rate is worked out from the host message's size, not from the characters printed
    // here, so it can be set directly beside that of BM_HostMessageBuild.
    const size_t size = BuiltHostText().size();
    int n = 0;
    for (auto _ : state) {
        n = std::snprintf(text, sizeof text, "%c%c%c%d %d %s %s %d %s", 27, 34, 35, 17, 123456,
                          "KILROY", "Flying Officer Kilroy", -5, "Was here and left again");
        benchmark::DoNotOptimize(std::as_const(n));
        benchmark::DoNotOptimize(text);
    }
    // Three single characters, 17 (2), 123456 (6), the two names (6 and 21), -5 (2) and the last
    // string (23) make 63; the five spaces bring it to 68.
    BenchCheck(n == 68, "formatted length");
    state.SetItemsProcessed(state.iterations());
    state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(size));
}
BENCHMARK(BM_ReferenceSnprintfHostSize);

void BM_HostMessageParse(benchmark::State& state) {
    const std::string framed = BuiltHostText();
    const std::string body = framed.substr(2, framed.size() - 6);
    CHostMessage m;
    std::string a, b, c;
    int64_t numbers = 0;
    for (auto _ : state) {
        // Loading the text is part of the measured time, and it also puts the reading back at the
        // first field for each pass.
        m.FromText(body);
        CHostMsgId id;
        int16_t byte1, byte2;
        int32_t n5, n5b;
        m.GetMessageId(id).GetByte(byte1);
        const int32_t n2 = m.GetNumber(1);
        m.GetInt5(n5).GetByte(byte2).GetShortString(a).GetShortString(b).GetInt5(n5b).GetShortString(c);
        numbers = n2 + n5 + n5b + byte1 + byte2;
        benchmark::DoNotOptimize(std::as_const(numbers));
        benchmark::DoNotOptimize(c.data());
    }
    BenchCheck(numbers == 17 + 123456 - 5 + 1 + 2 && a == "KILROY" && b == "Flying Officer Kilroy" &&
                   c == "Was here and left again",
               "parsed fields");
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
        // Makes the compiler treat the copied bytes as read, so that it can't drop the copy as a
        // store nobody uses.
        benchmark::ClobberMemory();
    }
    BenchCheck(std::memcmp(text, body.data(), body.size()) == 0, "copied bytes");
    state.SetItemsProcessed(state.iterations());
    state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(body.size()));
}
BENCHMARK(BM_ReferenceMemcpyHostSize);

// A full online line in mode 1: header, own position, a run of kind records and the
// state records of 24 aircraft and guns.
int32_t BuildLine() {
    PktBeginFrame();
    PktReserveHeader();
    // The parse loop in BM_PktLineVerifyAndParse meets these records as kinds 21, 16, 14 and 22. A
    // new kind with data of its own needs a case there.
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
    // Ends the run of kind records. The object records after it have no kind in front, so a reader
    // needs this mark to know where to change over.
    PktPutSeparator();
    // Each pass writes two objects, numbers 0 to 11 as state records and 12 to 23 as position
    // records, which gives 24 objects in 12 pairs.
    for (int i = 0; i < 12; ++i) {
        PktPutObjectState(i, 5, 44, 100000 + i, 200000 - i, 3000, 900, -150, 30, 5, 0, 10, -20, 30);
        PktPutObjectPosition(i + 12, 14, 66, 1200 * i, -800 * i, 40 * i, 0, 0);
    }
    // The own position belongs in the block reserved near the start, so the cursor goes back to
    // fill it. It must return to the saved end before PktEndFrame, or the line would be closed in
    // front of the records.
    const int32_t end = g_PktWriteCursor.pos;
    g_PktWriteCursor.pos = g_PktReservedBlock;
    PktPutOwnPosition(0x123456, 0x234567, 0x012345, 900, 50, 3500, 300, -20);
    g_PktWriteCursor.pos = end;
    return PktEndFrame(3, 7, 1234);
}

void BM_PktLineBuild(benchmark::State& state) {
    // The line state is global and shared by the benchmarks of this program, so each one resets it
    // and sets its mode before building.
    PktReset();
    PktSetMode(1);
    const int32_t length = BuildLine();
    // A copy is needed because each BuildLine writes over the same buffer.
    const std::string first(g_PktWriteCursor.buffer, static_cast<size_t>(length));
    int32_t built = 0;
    for (auto _ : state) {
        built = BuildLine();
        benchmark::DoNotOptimize(std::as_const(built));
    }
    // Every build of the same records gives the same line.
    BenchCheck(built == length && std::string(g_PktWriteCursor.buffer, static_cast<size_t>(built)) == first,
               "line rebuilt differently");
    // The same records built for the offline link verify as a received line.
    PktReset();
    PktSetMode(1);
    PktSetLink(PktLink::Offline);
    const int32_t offline = BuildLine();
    // The returned length counts one framing character at each end; skipping the first and taking
    // two off the length leaves what PktVerifyLine expects.
    BenchCheck(PktVerifyLine(g_PktWriteCursor.buffer + 1, offline - 2) == 1, "built line does not verify");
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
    int n = 0;
    for (auto _ : state) {
        n = 0;
        // About as many formatted fields as the line has records.
        for (int i = 0; i < 24; ++i) {
            // Appends at n with the room that is left. Ten entries of 25 characters and fourteen
            // of 26 make 614, far below the buffer's 4096.
            n += std::snprintf(text + n, sizeof text - static_cast<size_t>(n), "%d,%d,%d,%d,%d;", i, 100000 + i,
                               200000 - i, 3000, 900);
        }
        benchmark::DoNotOptimize(text);
        benchmark::DoNotOptimize(std::as_const(n));
    }
    BenchCheck(n > 0 && n < static_cast<int>(sizeof text), "formatted length");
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
    int ok = 0, text = 0, records = 0;
    for (auto _ : state) {
        // This also places the reader: the PktGet calls below take no pointer, so they depend on
        // this call coming first in each pass.
        ok = PktVerifyLine(line.data(), static_cast<int32_t>(line.size()));
        text = 0;
        records = 0;
        int64_t sum = ok;
        sum += PktGetByte() + PktGetByte() + PktGetNumber(1);
        int32_t v[3];
        int f, c;
        while (!PktBytesMissing(1)) {
            const int kind = PktGetByte();
            // Characters are coded as value + 33, so the separating space reads as -1, which no
            // kind uses. Spaces inside the text record don't end the loop, since PktGetString
            // takes them with the string.
            if (kind == ' ' - 33) break;
            switch (kind) {
                case 21: sum += PktGetByte(); break;
                case 16: sum += PktGetNumber(1); break;
                case 14: PktReadPackedPoint(&f, &c, &v[0], &v[1]); sum += v[0] + v[1]; break;
                case 22: PktReadPackedPoint3(&v[0], &v[1], &v[2]); sum += v[2]; break;
                case 11: { const char* s; int32_t n; PktGetString(&s, &n); sum += n; text = n; break; }
                default: break;
            }
        }
        // One pass reads both records of a pair, in the order and widths BuildLine wrote them, so
        // records counts pairs.
        while (!PktBytesMissing(1)) {
            // Absolute record (rates given), then coarse record.
            sum += PktGetNumber(1) + PktGetByte() + PktGetByte();
            for (int i = 0; i < 4; ++i) sum += PktGetNumber(4);
            for (int i = 0; i < 3; ++i) sum += PktGetNumber(2);
            sum += PktGetNumber(1) + PktGetByte() + PktGetByte() + PktGetNumber(4) + PktGetByte();
            ++records;
        }
        benchmark::DoNotOptimize(sum);
    }
    // The line verifies, its text record is whole and its 24 object records come in pairs.
    BenchCheck(ok == 1, "line does not verify");
    // "12 Good hunting, chaps" is 22 characters long.
    BenchCheck(text == 22, "text record");
    BenchCheck(records == 12, "object records");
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
