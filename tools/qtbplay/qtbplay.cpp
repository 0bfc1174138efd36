// qtbplay FILE                  lists the sounds of a QTB sound data file
// qtbplay FILE NAME [options]   plays the sound NAME (four characters; shorter names are
//                               padded with spaces): a sample, a stream or a MIDI sequence
// qtbplay FILE --music PROGRAM.DO --states 1,4,5 [options]
//                               runs a music program on the sounds of FILE through the
//                               given music states, --seconds each
//
// Options:
//   --wav OUT.wav     mix into a WAV file instead of playing on the sound device
//   --rate N          output rate: 11025, 22050 (default) or 44100
//   --bits N          output width: 8 or 16 (default)
//   --channels N      1 or 2 (default)
//   --seconds S       play at most S seconds (default 10); a looping sound stops then
//   --cache BYTES     sample cache budget (default 0: no budget)
//   --music FILE.DO   the music program to run
//   --states LIST     music states, comma-separated (default 1)
//
// On the sound device the output goes through SDL; with no device SDL's dummy driver takes
// it silently. SDL_AUDIODRIVER=disk with SDL_DISKAUDIOFILE=out.raw writes the device's raw
// output to a file instead.
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "platform/audio/driver.h"
#include "sound/library.h"
#include "sound/quelto.h"

namespace {

using namespace quelto;

struct Options {
    std::string file;
    std::string name;
    std::string wav;
    int rate = 22050;
    int bits = 16;
    int channels = 2;
    double seconds = 10;
    unsigned long cache = 0;
    std::string music;
    std::vector<int> states = {1};
};

int Usage() {
    std::fprintf(stderr,
                 "usage: qtbplay FILE.QTB                 list the sounds\n"
                 "       qtbplay FILE.QTB NAME [options]  play one sound\n"
                 "options: --wav OUT.wav  --rate 11025|22050|44100  --bits 8|16  --channels 1|2\n"
                 "         --seconds S  --cache BYTES\n"
                 "       qtbplay FILE.QTB --music PROGRAM.DO [--states 1,4,5] [options]\n");
    return 1;
}

std::string Printable(const char name[4]) {
    std::string s;
    for (int i = 0; i < 4; ++i) {
        const unsigned char c = static_cast<unsigned char>(name[i]);
        if (c >= 32 && c < 127) {
            s.push_back(static_cast<char>(c));
        } else {
            char hex[8];
            std::snprintf(hex, sizeof hex, "\\x%02X", c);
            s += hex;
        }
    }
    return s;
}

const char* KindName(int kind) {
    switch (kind) {
    case kKindSequence:
        return "sequence";
    case kKindSample:
        return "sample";
    case kKindStream:
        return "stream";
    default:
        return "?";
    }
}

void List(const QTBinfo* file) {
    std::printf("%-5s %-10s %-8s %6s %-14s %4s %4s %4s %5s %9s %s\n", "index", "name", "kind", "rate", "format",
                "prio", "vol", "pan", "tempo", "bytes", "notes");
    for (int i = file->firstIndex; i < fileEnd(file); ++i) {
        const Snd* r = g_lib.sounds[i];
        std::string format = "-";
        if (r->kind != kKindSequence) {
            format = std::string((r->format & 1) ? "16-bit " : "8-bit ") + ((r->format & 2) ? "stereo" : "mono");
            if (r->isSigned) {
                format += "*";
            }
        }
        std::string notes;
        if (r->priority & kLoopBit) {
            notes += "loops ";
        }
        if (r->decodedSize != 0) {
            notes += "ADPCM->" + std::to_string(r->decodedSize) + " ";
        }
        std::printf("%-5d %-10s %-8s %6u %-14s %4u %4u %4u %5u %9u %s\n", i - file->firstIndex,
                    Printable(r->name).c_str(), KindName(r->kind), r->rate, format.c_str(), r->priority, r->volume,
                    r->pan, r->tempo, r->storedSize, notes.c_str());
    }
}

bool WriteWav(const std::string& path, const std::vector<uint8_t>& pcm, int rate, int bits, int channels) {
    std::ofstream out(path, std::ios::binary);
    auto u32 = [&](uint32_t v) {
        for (int i = 0; i < 4; ++i) {
            out.put(static_cast<char>((v >> (8 * i)) & 0xFF));
        }
    };
    auto u16 = [&](uint16_t v) {
        out.put(static_cast<char>(v & 0xFF));
        out.put(static_cast<char>(v >> 8));
    };
    const uint32_t block = static_cast<uint32_t>(bits / 8 * channels);
    out.write("RIFF", 4);
    u32(36 + static_cast<uint32_t>(pcm.size()));
    out.write("WAVEfmt ", 8);
    u32(16);
    u16(1);
    u16(static_cast<uint16_t>(channels));
    u32(static_cast<uint32_t>(rate));
    u32(static_cast<uint32_t>(rate) * block);
    u16(static_cast<uint16_t>(block));
    u16(static_cast<uint16_t>(bits));
    out.write("data", 4);
    u32(static_cast<uint32_t>(pcm.size()));
    out.write(reinterpret_cast<const char*>(pcm.data()), static_cast<std::streamsize>(pcm.size()));
    return static_cast<bool>(out);
}

bool ParseOptions(int argc, char** argv, Options& o) {
    if (argc < 2) {
        return false;
    }
    o.file = argv[1];
    int i = 2;
    if (i < argc && std::strncmp(argv[i], "--", 2) != 0) {
        o.name = argv[i++];
    }
    for (; i < argc; ++i) {
        const std::string opt = argv[i];
        if (i + 1 >= argc) {
            return false;
        }
        const char* value = argv[++i];
        if (opt == "--wav") {
            o.wav = value;
        } else if (opt == "--rate") {
            o.rate = std::atoi(value);
        } else if (opt == "--bits") {
            o.bits = std::atoi(value);
        } else if (opt == "--channels") {
            o.channels = std::atoi(value);
        } else if (opt == "--seconds") {
            o.seconds = std::atof(value);
        } else if (opt == "--cache") {
            o.cache = std::strtoul(value, nullptr, 10);
        } else if (opt == "--music") {
            o.music = value;
        } else if (opt == "--states") {
            o.states.clear();
            for (const char* p = value; *p != '\0';) {
                char* end = nullptr;
                const long state = std::strtol(p, &end, 10);
                if (end == p || state < 0 || state > 255) {
                    return false;
                }
                o.states.push_back(static_cast<int>(state));
                p = *end == ',' ? end + 1 : end;
                if (*end != ',' && *end != '\0') {
                    return false;
                }
            }
        } else {
            return false;
        }
    }
    return (o.rate == 11025 || o.rate == 22050 || o.rate == 44100) && (o.bits == 8 || o.bits == 16) &&
           (o.channels == 1 || o.channels == 2) && o.seconds > 0 && (o.name.empty() || o.name.size() <= 4) &&
           !o.states.empty() && (o.music.empty() || o.name.empty());
}

// Output for a while: on the device in real time, or into the manual clock's output, with a
// service pass every 20 ms; stops early when done() says so.
template <typename Done>
void Run(audio::ManualClockBackend& clock, bool toDevice, double seconds, Done done) {
    if (toDevice) {
        const auto until = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
        while (!done() && std::chrono::steady_clock::now() < until) {
            QELT_update();
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        return;
    }
    const uint32_t step = static_cast<uint32_t>(g_lib.digFreq / 50);
    const auto frames = static_cast<uint64_t>(seconds * g_lib.digFreq);
    for (uint64_t d = 0; d < frames && !done(); d += step) {
        QELT_update();
        clock.Step(step);
    }
}

bool FinishWav(const Options& o, audio::ManualClockBackend& clock) {
    if (!WriteWav(o.wav, clock.output(), g_lib.digFreq, g_lib.digBits, g_lib.digChannels)) {
        std::fprintf(stderr, "qtbplay: could not write %s\n", o.wav.c_str());
        return false;
    }
    std::printf("wrote %s: %zu frames\n", o.wav.c_str(), clock.output().size() / (g_lib.digBits / 8 * g_lib.digChannels));
    return true;
}

int RunMusic(const Options& o, audio::ManualClockBackend& clock, bool toDevice) {
    std::string program = o.music;
    const long driver = ZMTR_readDO(program.data());
    if (driver <= 0) {
        std::fprintf(stderr, "qtbplay: %s is not a readable music program\n", o.music.c_str());
        return 2;
    }
    for (int state : o.states) {
        std::printf("music state %d\n", state);
        std::fflush(stdout);
        ZMTR_checkState(driver, state);
        Run(clock, toDevice, o.seconds, [] { return false; });
    }
    ZMTR_checkState(driver, 0);
    Run(clock, toDevice, 2.0, [] { return false; });  // the last phrase plays out
    return toDevice || FinishWav(o, clock) ? 0 : 2;
}

}  // namespace

int main(int argc, char** argv) {
    Options o;
    if (!ParseOptions(argc, argv, o)) {
        return Usage();
    }
    // Listing and WAV output run on the manual clock; playing aloud on SDL.
    audio::ManualClockBackend clock;
    const bool playing = !o.name.empty() || !o.music.empty();
    const bool toDevice = playing && o.wav.empty();
    if (!toDevice) {
        audio::UseBackend(&clock);
    }
    g_lib.digFreq = o.rate;
    g_lib.digBits = o.bits;
    g_lib.digChannels = o.channels;
    const unsigned long flags = QELT_DIGITAL | QELT_STREAMS | QELT_ACM | QELT_MIDI | QELT_QUEUES | QELT_ZAMTOR;
    const unsigned long started = QELT_init(flags, o.cache);
    if ((started & QELT_DIGITAL) == 0) {
        std::fprintf(stderr, "qtbplay: no sound output could be opened\n");
        return 2;
    }
    if (toDevice && (started & QELT_SILENT) != 0) {
        std::fprintf(stderr, "qtbplay: no sound device: the sound plays silently (write it with --wav to hear it)\n");
    }
    std::string path = o.file;
    void* file = QELT_readQTB(path.data());
    if (file == nullptr) {
        std::fprintf(stderr, "qtbplay: %s is not a readable QTB file\n", o.file.c_str());
        QELT_shutdown();
        return 2;
    }
    if (!playing) {
        List(static_cast<QTBinfo*>(file));
        QELT_shutdown();
        return 0;
    }
    if (!o.music.empty()) {
        const int result = RunMusic(o, clock, toDevice);
        QELT_shutdown();
        return result;
    }
    char name[5] = "    ";
    std::memcpy(name, o.name.data(), o.name.size());
    const long code = QELT_play(name, file);
    if (code == 0) {
        std::fprintf(stderr, "qtbplay: sound \"%s\" could not be played\n", name);
        QELT_shutdown();
        return 3;
    }
    const auto frames = static_cast<uint64_t>(o.seconds * g_lib.digFreq);
    if (toDevice) {
        std::printf("playing \"%s\" on %s, %d Hz %d-bit %s\n", name, DigitalDriverOpen()->backend().Name().c_str(),
                    g_lib.digFreq, g_lib.digBits, g_lib.digChannels == 2 ? "stereo" : "mono");
        const auto until = std::chrono::steady_clock::now() + std::chrono::duration<double>(o.seconds);
        while (QELT_status(code) != QELT_STATUS_FREE && std::chrono::steady_clock::now() < until) {
            QELT_update();
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
    } else {
        // One service pass per 20 ms of output, as a game frame would run it.
        const uint32_t step = static_cast<uint32_t>(g_lib.digFreq / 50);
        for (uint64_t done = 0; done < frames && QELT_status(code) != QELT_STATUS_FREE; done += step) {
            QELT_update();
            clock.Step(step);
        }
        if (!WriteWav(o.wav, clock.output(), g_lib.digFreq, g_lib.digBits, g_lib.digChannels)) {
            std::fprintf(stderr, "qtbplay: could not write %s\n", o.wav.c_str());
            QELT_shutdown();
            return 2;
        }
        std::printf("wrote %s: %zu frames\n", o.wav.c_str(), clock.output().size() / (g_lib.digBits / 8 * g_lib.digChannels));
    }
    QELT_shutdown();
    return 0;
}
