// The sound library's per-frame service pass with every slot busy, beside the same pass over
// a library that holds nothing; and Opus voice coding of one second of speech both ways,
// beside a copy of the same samples.
//
// Busy means: 12 looping samples and 4 looping streams in the 16 sample slots, 8 looping
// sequences, 24 queues each holding 8 sounds that wait for a partner, and a music program
// whose four audio drivers run. Each pass has a stream refill, the queue pass and the music
// tick to do. A pass that loses a sound, or music that stops running, aborts the run; so does
// coded speech that does not come back at its level.
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "platform/audio/driver.h"
#include "platform/voice/codec.h"
#include "sound/library.h"
#include "sound/quelto.h"
#include "sound/queues.h"
#include "testsupport/smf_writer.h"
#include "testsupport/qtb_writer.h"
#include "testsupport/temp_dir.h"

namespace {

void Fail(const char* what) {
    std::fprintf(stderr, "sound_update_bench: %s\n", what);
    std::abort();
}

struct Library {
    audio::ManualClockBackend clock;
    testsupport::TempDir dir;
    long music = 0;

    explicit Library(bool busy) {
        audio::UseBackend(&clock);
        quelto::g_lib.digFreq = 22050;
        quelto::g_lib.digBits = 16;
        quelto::g_lib.digChannels = 2;
        const unsigned long flags = 0x2F;
        if (QELT_init(flags, 0) != flags) {
            Fail("the library did not start");
        }
        if (!busy) {
            return;
        }
        std::vector<testsupport::QtbSound> sounds;
        testsupport::QtbSound loop;
        loop.name = "LOOP";
        loop.priority = 0x80 | 100;
        loop.data = testsupport::Pcm16(testsupport::Level(100, 4000));
        sounds.push_back(loop);
        testsupport::QtbSound stream = loop;
        stream.name = "STRM";
        stream.kind = 3;
        stream.data = testsupport::Pcm16(testsupport::Level(50, 40000));
        sounds.push_back(stream);
        testsupport::QtbSound song;
        song.name = "SONG";
        song.kind = 1;
        song.pan = 0;
        song.rateCode = 0;
        song.tempo = 100;
        song.priority = 0x80 | 100;
        song.data = quelto::WriteSmf(480, 500000, {{0, 0x90, 60, 90}, {960, 0x80, 60, 0}}, 1920);
        sounds.push_back(song);
        testsupport::QtbSound wait = loop;
        wait.name = "WAIT";
        wait.priority = 10;
        sounds.push_back(wait);
        std::string path = dir.Write("bench.qtb", testsupport::BuildQtb(sounds)).string();
        void* file = QELT_readQTB(path.data());
        if (file == nullptr) {
            Fail("the sound file did not load");
        }
        char loopName[] = "LOOP", streamName[] = "STRM", songName[] = "SONG";
        for (int i = 0; i < 16; ++i) {
            if (QELT_play(i < 12 ? loopName : streamName, file) == 0) {
                Fail("a sample did not start");
            }
        }
        for (int i = 0; i < 8; ++i) {
            if (QELT_play(songName, file) == 0) {
                Fail("a sequence did not start");
            }
        }
        // The music program takes four queues; the other twenty hold sounds that wait.
        const std::string program = "1\n0 5 51 1 1\n1 5 52 2 2\n2 19 2 2 3\n3 3 7 0 4 0\n4 12 0\n.\n"
                                    "2\n0 5 51 5 1\n1 12 0\n.\n.\n";
        std::string programPath = dir.Write("bench.do", program).string();
        music = ZMTR_readDO(programPath.data());
        if (music <= 0) {
            Fail("the music program did not load");
        }
        ZMTR_checkState(music, 1);
        for (int q = 0; q < 20; ++q) {
            const long code = QELT_createQ();
            quelto::QELT_que* queue = quelto::QueueOfCode(static_cast<int32_t>(code));
            if (queue == nullptr) {
                Fail("no queue");
            }
            queue->track = 5;  // waits for a partner that never comes
            char waitName[] = "WAIT";
            for (int i = 0; i < 8; ++i) {
                QELT_addToQ(code, waitName, file);
            }
        }
    }
    ~Library() {
        QELT_shutdown();
        audio::UseBackend(nullptr);
    }
    void MarkWork() {
        quelto::g_lib.refillPending = true;
        quelto::g_lib.queueWorkPending = true;
        for (int q = 0; q < quelto::kQueues; ++q) {
            if (quelto::QELT_que* queue = quelto::QueueAt(q); queue != nullptr && queue->count > 0) {
                queue->pending = 1;
            }
        }
    }
    void CheckBusy() {
        for (int slot = 0; slot < 16; ++slot) {
            auto* s = static_cast<quelto::Snd*>(quelto::QELT_g_SPLary.objects[slot]);
            if (!(quelto::QELT_g_SPLary.flags[slot] & quelto::kSlotInUse) || quelto::SPL_status(s) != QELT_STATUS_PLAYING) {
                Fail("a sample slot went idle");
            }
        }
        for (int slot = 0; slot < 8; ++slot) {
            if (!(quelto::QELT_g_SEQary.flags[slot] & quelto::kSlotInUse)) {
                Fail("a sequence slot went idle");
            }
        }
        if (quelto::g_lib.loadedMusicPrograms != 1) {
            Fail("the music program was lost");
        }
    }
};

void BM_UpdateEverySlotBusy(benchmark::State& state) {
    Library lib(true);
    lib.clock.Step(64);
    for (auto _ : state) {
        lib.MarkWork();
        QELT_update();
    }
    // A second of output, served as a game would: everything still sounds.
    for (int i = 0; i < 44; ++i) {
        lib.clock.Step(512);
        QELT_update();
    }
    lib.CheckBusy();
}
BENCHMARK(BM_UpdateEverySlotBusy);

void BM_UpdateNothingLoaded(benchmark::State& state) {
    Library lib(false);
    for (auto _ : state) {
        quelto::g_lib.refillPending = true;
        quelto::g_lib.queueWorkPending = true;
        QELT_update();
    }
}
BENCHMARK(BM_UpdateNothingLoaded);

std::vector<int16_t> Speech() {
    std::vector<int16_t> pcm(voice::kRate);
    for (std::size_t i = 0; i < pcm.size(); ++i) {
        const double t = static_cast<double>(i) / voice::kRate;
        pcm[i] = static_cast<int16_t>(6000 * std::sin(2 * M_PI * 220 * t) + 3000 * std::sin(2 * M_PI * 870 * t));
    }
    return pcm;
}

double Rms(const int16_t* s, std::size_t n) {
    double e = 0;
    for (std::size_t i = 0; i < n; ++i) {
        e += static_cast<double>(s[i]) * s[i];
    }
    return std::sqrt(e / static_cast<double>(n));
}

void BM_OpusOneSecondEncodeDecode(benchmark::State& state) {
    const std::vector<int16_t> in = Speech();
    std::vector<int16_t> out(in.size());
    std::vector<uint8_t> packet;
    std::size_t bytes = 0;
    for (auto _ : state) {
        voice::Encoder encoder;
        voice::Decoder decoder;
        bytes = 0;
        for (int f = 0; f < 50; ++f) {
            if (!encoder.Encode(in.data() + f * voice::kFrameSamples, &packet)) {
                Fail("encode failed");
            }
            bytes += packet.size();
            if (decoder.Decode(packet.data(), packet.size(), out.data() + f * voice::kFrameSamples,
                               voice::kFrameSamples) != voice::kFrameSamples) {
                Fail("decode failed");
            }
        }
        benchmark::DoNotOptimize(out.data());
    }
    const std::size_t skip = voice::kFrameSamples * 10;
    const double ratio = Rms(out.data() + skip, out.size() - skip) / Rms(in.data() + skip, in.size() - skip);
    if (ratio < 0.7 || ratio > 1.3) {
        Fail("speech did not come back at its level");
    }
    state.counters["bytes_per_second"] = static_cast<double>(bytes);
}
BENCHMARK(BM_OpusOneSecondEncodeDecode);

void BM_CopyOneSecondOfSpeech(benchmark::State& state) {
    const std::vector<int16_t> in = Speech();
    std::vector<int16_t> out(in.size());
    for (auto _ : state) {
        std::memcpy(out.data(), in.data(), in.size() * 2);
        benchmark::DoNotOptimize(out.data());
    }
    if (out != in) {
        Fail("copy differs");
    }
}
BENCHMARK(BM_CopyOneSecondOfSpeech);

}  // namespace

BENCHMARK_MAIN();
