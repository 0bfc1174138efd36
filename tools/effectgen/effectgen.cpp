// Draws the effect pictures of the software renderer from their description:
//   effectgen <effects.txt> <output folder>
// Each "animation" line gives a file, a kind of picture, the frame size, the frame count,
// the frames per atlas row, the duration and a seed; the frames are painted procedurally
// (seeded value noise over a few flat shades) and written as ".anm" files, with the
// sprite scale tables of their frame widths ("spr16.scl", "spr64.scl").
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "render/flight_palette.h"
#include "render/sprite_animations.h"
#include "testsupport/anm_writer.h"

namespace {

struct Spec {
    std::string file, kind;
    int size = 64, frames = 8, columns = 4, duration = 60;
    uint32_t seed = 1;
};

uint32_t Hash(uint32_t seed, int32_t x, int32_t y) {
    uint32_t h = seed * 0x9E3779B1u ^ uint32_t(x) * 0x85EBCA77u ^ uint32_t(y) * 0xC2B2AE3Du;
    h ^= h >> 15;
    h *= 0x2C1B3C6Du;
    h ^= h >> 12;
    return h;
}

// Smooth value noise 0..1 with a lattice of `cell` pixels.
double Noise(uint32_t seed, double x, double y, double cell) {
    const double gx = x / cell, gy = y / cell;
    const int32_t ix = int32_t(std::floor(gx)), iy = int32_t(std::floor(gy));
    const double fx = gx - ix, fy = gy - iy;
    auto v = [&](int32_t a, int32_t b) { return (Hash(seed, a, b) & 0xFFFF) / 65535.0; };
    const double sx = fx * fx * (3 - 2 * fx), sy = fy * fy * (3 - 2 * fy);
    const double top = v(ix, iy) + (v(ix + 1, iy) - v(ix, iy)) * sx;
    const double bottom = v(ix, iy + 1) + (v(ix + 1, iy + 1) - v(ix, iy + 1)) * sx;
    return top + (bottom - top) * sy;
}

// A shade of a ramp: ramp base and a step 0..15 (grey ramp steps start at 1: 0 is clear).
uint8_t Shade(int base, double t) {
    const int step = std::clamp(int(std::lround(t * 15)), base == 0 ? 1 : 0, base == 240 ? 12 : 15);
    return uint8_t(base + step);
}

// One frame, size x size, for progress p (0 first frame .. 1 last).
std::vector<uint8_t> Paint(const Spec& s, double p, int frame) {
    const int n = s.size;
    std::vector<uint8_t> out(size_t(n) * size_t(n), 0);
    const double c = (n - 1) / 2.0, scale = n / 64.0;
    for (int y = 0; y < n; ++y)
        for (int x = 0; x < n; ++x) {
            const double dx = (x - c) / c, dy = (y - c) / c;
            const double d = std::sqrt(dx * dx + dy * dy);
            const double rough = Noise(s.seed + uint32_t(frame) * 7, x / scale, y / scale, 6.0);
            const double fine = Noise(s.seed * 3 + 1, x / scale, y / scale, 2.5);
            uint8_t v = 0;
            if (s.kind == "explosion") {
                const double r = 0.35 + 0.6 * std::sqrt(p);
                const double edge = r * (0.75 + 0.35 * rough);
                if (d < edge) {
                    const double heat = (1 - d / edge) * (1 - p) * 1.6 + fine * 0.2 - 0.1;
                    if (heat > 0.9) v = Shade(48, 0.85 + 0.15 * fine);       // yellow core
                    else if (heat > 0.55) v = Shade(32, 0.7 + 0.3 * heat);   // orange fire
                    else if (heat > 0.3) v = Shade(kRampRed * 16, 0.5 + 0.4 * heat);  // red flame
                    else v = Shade(0, 0.12 + 0.25 * (1 - d / edge) * (1 - p * 0.5) + 0.1 * fine);  // smoke
                    if (p > 0.75 && Hash(s.seed, x, y + frame) % 100 < uint32_t((p - 0.75) * 300)) v = 0;
                }
            } else if (s.kind == "smoke") {
                const double r = 0.55 + 0.3 * p;
                const double edge = r * (0.7 + 0.45 * rough);
                if (d < edge) {
                    const double light = 0.35 + 0.35 * (1 - (dx + dy + 2) / 4) + 0.2 * fine;
                    v = Shade(0, light * (1 - 0.3 * d / edge));
                }
            } else if (s.kind == "flak") {
                const double r = 0.25 + 0.65 * std::sqrt(p);
                const double edge = r * (0.6 + 0.6 * rough);
                if (d < edge) {
                    v = Shade(0, 0.05 + 0.18 * fine + 0.1 * p);
                    if (frame < 2 && d < edge * 0.4) v = Shade(48, 0.9);
                    else if (frame < 3 && d < edge * 0.55) v = Shade(32, 0.8);
                    if (p > 0.6 && Hash(s.seed, x + frame, y) % 100 < uint32_t((p - 0.6) * 220)) v = 0;
                }
            } else if (s.kind == "wake") {
                // A leaning column of pale smoke rising from the ground.
                const double lean = dx + (1 - (dy + 1) / 2) * 0.4 * p;
                const double width = 0.25 + 0.35 * (1 - (dy + 1) / 2) + 0.2 * p;
                if (std::fabs(lean) < width * (0.7 + 0.5 * rough) && dy > -0.2 - 0.7 * p)
                    v = Shade(0, 0.55 + 0.3 * fine - 0.15 * p);
            } else if (s.kind == "splash") {
                // Earth thrown up in a fan from the bottom centre, falling back.
                const double h = std::sin(std::min(p, 1.0) * 3.14159) * 1.6;
                const double fromBase = 1 - (dy + 1) / 2;  // 0 at the bottom, 1 at the top
                const double spread = 0.15 + fromBase * 0.9;
                if (fromBase < h && std::fabs(dx) < spread * (0.5 + 0.6 * rough) && Hash(s.seed, x, y) % 100 < 80)
                    v = Shade(240, 0.25 + 0.5 * fine + 0.2 * (1 - fromBase));
            }
            out[size_t(y) * size_t(n) + size_t(x)] = v;
        }
    return out;
}

bool ReadSpecs(const std::string& path, std::vector<Spec>* specs) {
    std::ifstream in(path);
    if (!in) return false;
    std::string line;
    int number = 0;
    while (std::getline(in, line)) {
        ++number;
        if (line.empty() || line[0] == '#') continue;
        std::istringstream words(line);
        std::string word;
        words >> word;
        if (word.empty()) continue;
        Spec s;
        if (word != "animation" || !(words >> s.file >> s.kind >> s.size >> s.frames >> s.columns >> s.duration >> s.seed) ||
            s.size < 4 || s.size > kMaxAnimationFrameWidth || s.frames < 1 || s.columns < 1 || s.duration < 1 ||
            s.duration > 32767) {
            std::fprintf(stderr, "%s:%d: not an animation line\n", path.c_str(), number);
            return false;
        }
        specs->push_back(s);
    }
    return true;
}

bool WriteFile(const std::string& path, const std::string& bytes) {
    std::FILE* f = std::fopen(path.c_str(), "wb");
    if (!f) return false;
    const bool ok = std::fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
    return std::fclose(f) == 0 && ok;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "effectgen <effects.txt> <output folder>\n");
        return 2;
    }
    std::vector<Spec> specs;
    if (!ReadSpecs(argv[1], &specs)) return 1;
    std::vector<int> widths;
    for (const Spec& s : specs) {
        testsupport::AnmFile f;
        const int rows = (s.frames + s.columns - 1) / s.columns;
        f.atlasWidth = int16_t(s.size * s.columns);
        f.atlasHeight = int16_t(s.size * rows);
        f.frameWidth = f.frameHeight = int16_t(s.size);
        f.duration = int16_t(s.duration);
        f.atlas.assign(size_t(f.atlasWidth) * size_t(f.atlasHeight), 0);
        for (int k = 0; k < s.frames; ++k) {
            const std::vector<uint8_t> frame = Paint(s, s.frames > 1 ? double(k) / (s.frames - 1) : 0.0, k);
            for (int y = 0; y < s.size; ++y)
                std::copy_n(&frame[size_t(y * s.size)], s.size,
                            &f.atlas[size_t((k / s.columns * s.size + y) * f.atlasWidth + k % s.columns * s.size)]);
        }
        if (!WriteFile(std::string(argv[2]) + "/" + s.file, testsupport::BuildAnm(f))) {
            std::fprintf(stderr, "effectgen: cannot write %s\n", s.file.c_str());
            return 1;
        }
        if (std::find(widths.begin(), widths.end(), s.size) == widths.end()) widths.push_back(s.size);
    }
    for (int w : widths) {
        const std::vector<uint8_t> table = BuildScaleTableBytes(w);
        if (!WriteFile(std::string(argv[2]) + "/spr" + std::to_string(w) + ".scl", std::string(table.begin(), table.end()))) {
            std::fprintf(stderr, "effectgen: cannot write the scale table of width %d\n", w);
            return 1;
        }
    }
    std::printf("effectgen: %zu animations, %zu scale tables\n", specs.size(), widths.size());
    return 0;
}
