// soundgen SOUNDS.TXT OUTDIR [--wav WAVDIR]
//
// Synthesises the game's sound effects from the readable parameters in SOUNDS.TXT and writes
// them as QTB sound data files into OUTDIR (with --wav, every sound also as a WAV file, to
// listen to, named FILE_NAME.wav, or FILE_NAME_loop.wav for a looping sound). The source, line by line ('#' starts a comment):
//
//   file NAME.QTB                 the sounds below go into this file
//   sound NAME SECONDS [loop] [rate R] [level L] [volume V] [priority P] [seed S]
//   <layer>                       one or more layers, summed
//   end
//
// NAME is the sound's four-character name; R the sample rate (44100, 22050, 11025 or 8000;
// 22050 by default); L the peak level as a fraction of full scale (0.7 by default); V the
// volume stored in the file (127), P its priority (100). A looping sound is rendered longer
// and its tail cross-faded into its head, so that the loop point joins without a click; the
// mean is taken out of every sound and its peak set to L.
//
// Layers (times in seconds, frequencies in Hz, amplitudes relative):
//   engine F CYL RES A ROUGH      firing pulses F per second, each a decaying ring at RES;
//                                 the CYL cylinders differ by up to ROUGH in strength, and the
//                                 firing times wander by a twentieth of ROUGH
//   tone F A | saw F A | square F A    a steady wave
//   chirp F0 F1 A                 a sine sweeping from F0 to F1 over the sound
//   noise A LP HP                 white noise through a low-pass at LP and a high-pass at HP
//   burst RATE A LP DECAY [T0 T1] noise bursts RATE per second (a gun), each decaying over
//                                 DECAY, low-passed at LP; from T0 to T1 (the whole sound)
//   thump RATE F A DECAY          a falling low tone at each of RATE beats per second
//   hit T A LP DECAY              one noise burst at T
//   am F DEPTH                    the sum so far is amplitude-modulated (horns, sirens)
//   env ATTACK DECAY SUSTAIN RELEASE   the sum so far is shaped (one-shot sounds)
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "testsupport/qtb_writer.h"

namespace {

constexpr double kPi = 3.14159265358979323846;

[[noreturn]] void Fail(int line, const std::string& text) {
    std::fprintf(stderr, "soundgen: line %d: %s\n", line, text.c_str());
    std::exit(1);
}

struct Sound {
    std::string name;
    double seconds = 1;
    bool loop = false;
    int rate = 22050;
    double level = 0.7;
    int volume = 127;
    int priority = 100;
    uint32_t seed = 1;
    std::vector<std::vector<std::string>> layers;
    int line = 0;
};

double Num(const std::vector<std::string>& w, size_t i, int line) {
    if (i >= w.size()) Fail(line, "missing number in '" + w[0] + "'");
    char* end = nullptr;
    const double v = std::strtod(w[i].c_str(), &end);
    if (end == w[i].c_str() || *end != 0) Fail(line, "bad number '" + w[i] + "'");
    return v;
}

// One-pole filters.
struct LowPass {
    double a = 1, y = 0;
    LowPass(double hz, int rate) { a = hz <= 0 ? 1 : 1 - std::exp(-2 * kPi * hz / rate); }
    double operator()(double x) { return y += a * (x - y); }
};
struct HighPass {
    LowPass lp;
    HighPass(double hz, int rate) : lp(hz, rate) {}
    double operator()(double x) { return x - lp(x); }
};

void Render(const Sound& s, std::vector<double>& out, size_t n) {
    std::mt19937 rng(s.seed);
    std::uniform_real_distribution<double> uni(-1, 1);
    const double r = s.rate;
    for (const auto& w : s.layers) {
        const std::string& k = w[0];
        const int line = s.line;
        if (k == "engine") {
            const double f = Num(w, 1, line), res = Num(w, 3, line), a = Num(w, 4, line), rough = Num(w, 5, line);
            const int cyl = std::max(1, static_cast<int>(Num(w, 2, line)));
            std::vector<double> strength(static_cast<size_t>(cyl));
            for (auto& x : strength) x = 1 - rough * (uni(rng) + 1) / 2;
            const double tau = 0.6 / f;
            double next = 0;
            int c = 0;
            std::vector<double> ring(n, 0);
            while (next < n / r) {
                const size_t i0 = static_cast<size_t>(next * r);
                const double g = strength[static_cast<size_t>(c)];
                for (size_t i = i0; i < n && i < i0 + static_cast<size_t>(6 * tau * r); ++i) {
                    const double t = (i - i0) / r;
                    ring[i] += g * std::exp(-t / tau) * (std::sin(2 * kPi * res * t) + 0.6 * std::sin(2 * kPi * res * 0.5 * t));
                }
                c = (c + 1) % cyl;
                next += (1 + rough * 0.05 * uni(rng)) / f;
            }
            for (size_t i = 0; i < n; ++i) out[i] += a * ring[i];
        } else if (k == "tone" || k == "saw" || k == "square") {
            const double f = Num(w, 1, line), a = Num(w, 2, line);
            for (size_t i = 0; i < n; ++i) {
                const double ph = std::fmod(f * i / r, 1.0);
                double v = std::sin(2 * kPi * ph);
                if (k == "saw") v = 2 * ph - 1;
                if (k == "square") v = ph < 0.5 ? 1 : -1;
                out[i] += a * v;
            }
        } else if (k == "chirp") {
            const double f0 = Num(w, 1, line), f1 = Num(w, 2, line), a = Num(w, 3, line);
            double ph = 0;
            for (size_t i = 0; i < n; ++i) {
                ph += (f0 + (f1 - f0) * i / n) / r;
                out[i] += a * std::sin(2 * kPi * ph);
            }
        } else if (k == "noise") {
            const double a = Num(w, 1, line);
            LowPass lp(Num(w, 2, line), s.rate);
            HighPass hp(Num(w, 3, line), s.rate);
            for (size_t i = 0; i < n; ++i) out[i] += a * hp(lp(uni(rng)));
        } else if (k == "burst" || k == "hit") {
            const bool one = k == "hit";
            const double rate = one ? 0 : Num(w, 1, line), a = Num(w, 2, line), decay = Num(w, 4, line);
            LowPass lp(Num(w, 3, line), s.rate);
            const double t0 = one ? Num(w, 1, line) : (w.size() > 6 ? Num(w, 5, line) : 0);
            const double t1 = one ? t0 + 1e-9 : (w.size() > 6 ? Num(w, 6, line) : n / r);
            std::vector<double> env(n, 0);
            for (double t = t0; t < t1 && t < n / r; t += one ? 1e9 : 1 / rate) {
                const size_t i0 = static_cast<size_t>(t * r);
                for (size_t i = i0; i < n; ++i) {
                    const double e = std::exp(-static_cast<double>(i - i0) / r / decay);
                    if (e < 1e-4) break;
                    env[i] = std::max(env[i], e);
                }
            }
            for (size_t i = 0; i < n; ++i) out[i] += a * env[i] * lp(uni(rng)) * 3;
        } else if (k == "thump") {
            const double rate = Num(w, 1, line), f = Num(w, 2, line), a = Num(w, 3, line), decay = Num(w, 4, line);
            for (double t = 0; t < n / r; t += 1 / rate) {
                const size_t i0 = static_cast<size_t>(t * r);
                for (size_t i = i0; i < n; ++i) {
                    const double u = (i - i0) / r;
                    const double e = std::exp(-u / decay);
                    if (e < 1e-4) break;
                    out[i] += a * e * std::sin(2 * kPi * f * u * (1 - 0.3 * u / decay));
                }
            }
        } else if (k == "am") {
            const double f = Num(w, 1, line), d = Num(w, 2, line);
            for (size_t i = 0; i < n; ++i) out[i] *= 1 - d / 2 + d / 2 * std::sin(2 * kPi * f * i / r);
        } else if (k == "env") {
            const double at = Num(w, 1, line), de = Num(w, 2, line), su = Num(w, 3, line), re = Num(w, 4, line);
            const double len = n / r;
            for (size_t i = 0; i < n; ++i) {
                const double t = i / r;
                double g = t < at ? t / at : (t < at + de ? 1 - (1 - su) * (t - at) / de : su);
                if (t > len - re) g *= std::max(0.0, (len - t) / re);
                out[i] *= g;
            }
        } else {
            Fail(line, "unknown layer '" + k + "'");
        }
    }
}

std::vector<int16_t> Build(const Sound& s) {
    const size_t n = static_cast<size_t>(s.seconds * s.rate);
    const size_t fade = s.loop ? std::min<size_t>(n / 4, static_cast<size_t>(s.rate / 10)) : 0;
    std::vector<double> x(n + fade, 0);
    Render(s, x, n + fade);
    // A loop's tail is faded into its head: the last sample runs on into the first.
    std::vector<double> y(x.begin(), x.begin() + static_cast<long>(n));
    for (size_t i = 0; i < fade; ++i) {
        const double g = static_cast<double>(i) / fade;
        y[i] = x[i] * g + x[n + i] * (1 - g);
    }
    double mean = 0;
    for (double v : y) mean += v;
    mean /= std::max<size_t>(n, 1);
    double peak = 1e-9;
    for (double& v : y) {
        v -= mean;
        peak = std::max(peak, std::fabs(v));
    }
    std::vector<int16_t> pcm(n);
    for (size_t i = 0; i < n; ++i) pcm[i] = static_cast<int16_t>(std::lround(y[i] / peak * s.level * 32767));
    return pcm;
}

uint8_t RateCode(int rate, int line) {
    switch (rate) {
    case 44100: return 0;
    case 22050: return 2;
    case 11025: return 3;
    case 8000: return 4;
    default: Fail(line, "rate must be 44100, 22050, 11025 or 8000");
    }
}

void WriteWav(const std::filesystem::path& path, const std::vector<int16_t>& pcm, int rate) {
    std::ofstream f(path, std::ios::binary);
    auto u32 = [&](uint32_t v) { f.put(char(v)).put(char(v >> 8)).put(char(v >> 16)).put(char(v >> 24)); };
    auto u16 = [&](uint16_t v) { f.put(char(v)).put(char(v >> 8)); };
    const uint32_t bytes = static_cast<uint32_t>(pcm.size() * 2);
    f.write("RIFF", 4); u32(36 + bytes); f.write("WAVEfmt ", 8); u32(16); u16(1); u16(1);
    u32(static_cast<uint32_t>(rate)); u32(static_cast<uint32_t>(rate) * 2); u16(2); u16(16);
    f.write("data", 4); u32(bytes);
    for (int16_t v : pcm) u16(static_cast<uint16_t>(v));
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 3) {
        std::fprintf(stderr, "usage: soundgen SOUNDS.TXT OUTDIR [--wav WAVDIR]\n");
        return 2;
    }
    std::ifstream in(argv[1]);
    if (!in) {
        std::fprintf(stderr, "soundgen: cannot read %s\n", argv[1]);
        return 1;
    }
    const std::filesystem::path outDir = argv[2];
    std::filesystem::path wavDir;
    if (argc >= 5 && std::string(argv[3]) == "--wav") wavDir = argv[4];
    std::filesystem::create_directories(outDir);
    if (!wavDir.empty()) std::filesystem::create_directories(wavDir);

    std::map<std::string, std::vector<testsupport::QtbSound>> files;
    std::vector<std::string> order;
    std::string file;
    Sound cur;
    bool inSound = false;
    std::string text;
    int line = 0;
    while (std::getline(in, text)) {
        ++line;
        if (auto h = text.find('#'); h != std::string::npos) text.resize(h);
        std::istringstream ss(text);
        std::vector<std::string> w;
        for (std::string t; ss >> t;) w.push_back(t);
        if (w.empty()) continue;
        if (w[0] == "file") {
            if (inSound) Fail(line, "file inside a sound");
            if (w.size() != 2) Fail(line, "file NAME");
            file = w[1];
            if (!files.count(file)) order.push_back(file);
            files[file];
        } else if (w[0] == "sound") {
            if (file.empty()) Fail(line, "sound before any file");
            if (inSound) Fail(line, "sound inside a sound");
            if (w.size() < 3 || w[1].size() != 4) Fail(line, "sound NAME SECONDS ...");
            cur = Sound{};
            cur.name = w[1];
            cur.seconds = Num(w, 2, line);
            cur.line = line;
            for (size_t i = 3; i < w.size(); ++i) {
                if (w[i] == "loop") cur.loop = true;
                else if (w[i] == "rate") cur.rate = static_cast<int>(Num(w, ++i, line));
                else if (w[i] == "level") cur.level = Num(w, ++i, line);
                else if (w[i] == "volume") cur.volume = static_cast<int>(Num(w, ++i, line));
                else if (w[i] == "priority") cur.priority = static_cast<int>(Num(w, ++i, line));
                else if (w[i] == "seed") cur.seed = static_cast<uint32_t>(Num(w, ++i, line));
                else Fail(line, "unknown word '" + w[i] + "'");
            }
            if (cur.seconds <= 0 || cur.seconds > 30) Fail(line, "length out of range");
            if (cur.level <= 0 || cur.level > 0.95) Fail(line, "level out of range");
            inSound = true;
        } else if (w[0] == "end") {
            if (!inSound) Fail(line, "end without sound");
            if (cur.layers.empty()) Fail(line, "a sound without layers");
            const auto pcm = Build(cur);
            testsupport::QtbSound q;
            q.name = cur.name;
            q.kind = 2;
            q.priority = static_cast<uint8_t>((cur.loop ? 0x80 : 0) | (cur.priority & 0x7F));
            q.volume = static_cast<uint8_t>(cur.volume);
            q.pan = 64;
            q.rateCode = RateCode(cur.rate, cur.line);
            q.sampleType = 1;  // 16-bit mono
            q.data = testsupport::Pcm16(pcm);
            files[file].push_back(q);
            if (!wavDir.empty()) WriteWav(wavDir / (file.substr(0, file.find('.')) + "_" + cur.name + (cur.loop ? "_loop" : "") + ".wav"), pcm, cur.rate);
            inSound = false;
        } else if (inSound) {
            cur.layers.push_back(w);
        } else {
            Fail(line, "unknown statement '" + w[0] + "'");
        }
    }
    if (inSound) Fail(line, "sound without end");
    for (const std::string& f : order) {
        std::ofstream out(outDir / f, std::ios::binary);
        const std::string bytes = testsupport::BuildQtb(files[f]);
        out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
        if (!out) {
            std::fprintf(stderr, "soundgen: cannot write %s\n", (outDir / f).string().c_str());
            return 1;
        }
    }
    return 0;
}
