// Draws the effect pictures of both renderers from their description:
//   effectgen <effects.txt> <output folder>
// Each "texture" line gives a texture id of the hardware renderer, a kind and a seed; the
// texture is written as "<id>.bmp", 256 x 256 8-bit with its own colour table (index 0 is
// clear where the texture is drawn colour-keyed).
// Each "animation" line gives a file, a kind of picture, the frame size, the frame count,
// the frames per atlas row, the duration and a seed; the frames are painted procedurally
// (seeded value noise over a few flat shades) and written as ".anm" files, with the
// sprite scale tables of their frame widths ("spr16.scl", "spr64.scl").
#include <algorithm>
#include <array>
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
#include "testsupport/bmp_writer.h"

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


// ---- Textures of the hardware renderer ----

struct TextureSpec {
    int id = 0;
    std::string kind;
    uint32_t seed = 1;
};

// Value noise that repeats every `period` pixels (a multiple of `cell`), so that a texture
// tiles without a seam.
double TileNoise(uint32_t seed, double x, double y, double cell, int period) {
    const int n = std::max(1, int(period / cell));
    const double gx = x / cell, gy = y / cell;
    const int32_t ix = int32_t(std::floor(gx)), iy = int32_t(std::floor(gy));
    const double fx = gx - ix, fy = gy - iy;
    auto v = [&](int32_t a, int32_t b) { return (Hash(seed, ((a % n) + n) % n, ((b % n) + n) % n) & 0xFFFF) / 65535.0; };
    const double sx = fx * fx * (3 - 2 * fx), sy = fy * fy * (3 - 2 * fy);
    const double top = v(ix, iy) + (v(ix + 1, iy) - v(ix, iy)) * sx;
    const double bottom = v(ix, iy + 1) + (v(ix + 1, iy + 1) - v(ix, iy + 1)) * sx;
    return top + (bottom - top) * sy;
}

using Rgb = std::array<uint8_t, 3>;
Rgb Mix(const Rgb& a, const Rgb& b, double t) {
    t = std::clamp(t, 0.0, 1.0);
    return {uint8_t(std::lround(a[0] + (b[0] - a[0]) * t)), uint8_t(std::lround(a[1] + (b[1] - a[1]) * t)),
            uint8_t(std::lround(a[2] + (b[2] - a[2]) * t))};
}

// Sixteen rows of sixteen shades: index = row * 16 + shade. Rows from `low` to `high`, each
// shaded towards `shadeTo` by its column.
std::vector<Rgb> GridPalette(const Rgb& low, const Rgb& high, const Rgb& shadeTo) {
    std::vector<Rgb> p(256);
    for (int r = 0; r < 16; ++r)
        for (int c = 0; c < 16; ++c) p[size_t(r * 16 + c)] = Mix(Mix(low, high, r / 15.0), shadeTo, c / 15.0);
    return p;
}

uint8_t GridIndex(double row, double shade) {
    return uint8_t(std::clamp(int(row * 15 + 0.5), 0, 15) * 16 + std::clamp(int(shade * 15 + 0.5), 0, 15));
}

// The effect cells: a 4 x 4 grid of 64-pixel cells in reading order; cell c shows the
// animation kind of its group at progress p within the group.
void PaintCells(std::vector<uint8_t>& texels, uint32_t seed, const std::string (&kinds)[4], bool grouped) {
    for (int c = 0; c < 16; ++c) {
        Spec s;
        s.kind = kinds[grouped ? c / 4 : 0];
        s.size = 64;
        s.seed = seed + uint32_t(grouped ? c / 4 : 0) * 13;
        const double p = grouped ? (c % 4) / 3.0 : c / 15.0;
        const std::vector<uint8_t> cell = Paint(s, p, grouped ? c % 4 : c);
        for (int y = 0; y < 64; ++y)
            std::copy_n(&cell[size_t(y * 64)], 64, &texels[size_t((c / 4 * 64 + y) * 256 + c % 4 * 64)]);
    }
}

// A soft round glow in a 128-pixel quarter (q: 0 top left .. 3 bottom right), brightness
// into the grey indices 0..255.
void PaintGlow(std::vector<uint8_t>& t, int q, double radius, double ring, double rays, double twist) {
    const int ox = (q & 1) * 128, oy = (q >> 1) * 128;
    for (int y = 0; y < 128; ++y)
        for (int x = 0; x < 128; ++x) {
            const double dx = (x - 63.5) / 63.5, dy = (y - 63.5) / 63.5, d = std::sqrt(dx * dx + dy * dy);
            double b = std::exp(-d * d / (radius * radius));
            if (ring > 0) b = std::max(b * 0.4, std::exp(-std::pow((d - ring) / 0.06, 2)) * 0.8);
            if (rays > 0) b += rays * std::pow(std::fabs(std::cos(6 * std::atan2(dy, dx) + twist)), 24) * std::max(0.0, 1 - d);
            if (d > 0.98) b = 0;
            t[size_t((oy + y) * 256 + ox + x)] = uint8_t(std::clamp(int(b * 255), 0, 255));
        }
}

// A six-sided glint (the flare's ghost of the lens aperture).
void PaintHexagon(std::vector<uint8_t>& t, int q) {
    const int ox = (q & 1) * 128, oy = (q >> 1) * 128;
    for (int y = 0; y < 128; ++y)
        for (int x = 0; x < 128; ++x) {
            const double dx = (x - 63.5) / 63.5, dy = (y - 63.5) / 63.5;
            const double a = std::atan2(dy, dx), d = std::sqrt(dx * dx + dy * dy);
            const double sector = std::fmod(a + 3.14159265 * 2, 3.14159265 / 3) - 3.14159265 / 6;
            const double edge = 0.85 * std::cos(3.14159265 / 6) / std::cos(sector);
            const double b = d < edge ? 0.35 + 0.45 * d / edge : 0;
            t[size_t((oy + y) * 256 + ox + x)] = uint8_t(std::clamp(int(b * 255), 0, 255));
        }
}

bool PaintTexture(const TextureSpec& s, std::vector<uint8_t>* texels, std::vector<Rgb>* palette) {
    std::vector<uint8_t>& t = *texels;
    t.assign(256 * 256, 0);
    palette->assign(256, Rgb{0, 0, 0});
    if (s.kind == "sky") {
        // Rows 0..15 from the haze of the horizon (bottom of the picture; the colour the
        // distant ground fades into, 0xE6E6E6) to the blue above the band (the flight
        // screen's sky fill, 0x39AAE7, so that the band's top meets the sky without a seam);
        // columns towards the white of fair-weather cumulus. Repeats across its width. Index
        // 0 is the transparent colour key: the horizon takes its neighbour.
        *palette = GridPalette(Rgb{230, 230, 230}, Rgb{57, 170, 231}, Rgb{246, 246, 242});
        for (int y = 0; y < 256; ++y)
            for (int x = 0; x < 256; ++x) {
                const double up = y < 128 ? 1.0 : (255 - y) / 127.0;  // 0 at the bottom edge
                const double n = TileNoise(s.seed, x, y * 2.0, 32, 256) * 0.6 + TileNoise(s.seed + 5, x, y * 2.0, 8, 256) * 0.4;
                const double band = std::exp(-std::pow((up - 0.35) / 0.18, 2));  // clouds low in the band
                const double cloud = std::clamp((n - 0.52) * 3.2, 0.0, 1.0) * band;
                t[size_t(y * 256 + x)] = std::max<uint8_t>(GridIndex(std::pow(up, 0.7), cloud * (0.75 + 0.25 * n)), 1);
            }
        return true;
    }
    if (s.kind == "fields" || s.kind == "meadow" || s.kind == "woods" || s.kind == "farmland" || s.kind == "sea") {
        // Ground seen from the air: rows are the hue of the patch, columns its light.
        Rgb low{84, 104, 52}, high{126, 132, 74};
        if (s.kind == "woods") low = {46, 68, 38}, high = {78, 96, 52};
        if (s.kind == "farmland") low = {118, 110, 70}, high = {150, 136, 92};
        if (s.kind == "sea") low = {28, 62, 118}, high = {48, 88, 144};
        *palette = GridPalette(low, high, Rgb{20, 24, 16});
        for (int y = 0; y < 256; ++y)
            for (int x = 0; x < 256; ++x) {
                const double patch = TileNoise(s.seed, x, y, 64, 256);
                const double grain = TileNoise(s.seed + 9, x, y, 4, 256);
                double hue = patch, dark = 0.35 - 0.3 * grain;
                if (s.kind == "fields" || s.kind == "farmland") {
                    // Strips of crops between straight field edges.
                    const int fx = x / 64, fy = y / 64;
                    hue = (Hash(s.seed, fx & 3, fy & 3) & 0xFF) / 255.0;
                    if (x % 64 == 0 || y % 64 == 0) dark = 0.7;
                    else if ((s.kind == "farmland") && ((x / 4) % 2 == 0)) dark += 0.15;
                }
                if (s.kind == "sea") dark = 0.25 - 0.2 * grain + 0.1 * std::sin((x + y * 0.3) * 0.2);
                t[size_t(y * 256 + x)] = GridIndex(hue, std::clamp(dark, 0.0, 1.0));
            }
        return true;
    }
    if (s.kind == "sun" || s.kind == "flare") {
        // Four quarters of grey glows, drawn additively and tinted by the vertex colour.
        for (int i = 0; i < 256; ++i) (*palette)[size_t(i)] = Rgb{uint8_t(i), uint8_t(i), uint8_t(i)};
        if (s.kind == "sun") {
            for (int q = 0; q < 4; ++q) PaintGlow(t, q, 0.35, 0, 0.8, q * 0.25);
        } else {
            PaintGlow(t, 0, 0.45, 0, 0, 0);   // frame 17: a soft ball
            PaintHexagon(t, 1);                // frame 18: the aperture's ghost
            PaintGlow(t, 2, 0.3, 0.8, 0, 0);   // frame 19: the halo ring
            PaintGlow(t, 3, 0.2, 0.6, 0, 0);   // frame 20: a thin ring
        }
        return true;
    }
    // The billboard effects: the software renderer's animation kinds in the flight palette.
    const PaletteBuffer& flight = BuiltInFlightPalette();
    for (int i = 0; i < 256; ++i)
        (*palette)[size_t(i)] = Rgb{flight.rgb[i][0], flight.rgb[i][1], flight.rgb[i][2]};
    (*palette)[0] = Rgb{0, 0, 0};
    // The grey ramp without the flight palette's special entries (the sun's colour 7, the
    // map's 11): smoke stays grey.
    for (int i = 1; i < 16; ++i) (*palette)[size_t(i)] = Rgb{uint8_t(i * 16 + 8), uint8_t(i * 16 + 8), uint8_t(i * 16 + 4)};
    if (s.kind == "explosion" || s.kind == "smoke" || s.kind == "flak" || s.kind == "wake" || s.kind == "splash") {
        const std::string kinds[4] = {s.kind, s.kind, s.kind, s.kind};
        PaintCells(t, s.seed, kinds, false);
        return true;
    }
    if (s.kind == "hits") {
        // Frames 4..7 a splash of water, 8..11 a spurt of earth, 12..15 sparks on metal.
        const std::string kinds[4] = {"flak", "wake", "splash", "explosion"};
        PaintCells(t, s.seed, kinds, true);
        return true;
    }
    return false;
}

bool WriteFile(const std::string& path, const std::string& bytes);

bool WriteTexture(const std::string& folder, const TextureSpec& s) {
    std::vector<uint8_t> texels;
    std::vector<Rgb> palette;
    if (!PaintTexture(s, &texels, &palette)) return false;
    testsupport::BmpImage image;
    image.width = image.height = 256;
    image.topDown = false;
    image.colours = palette;
    image.pixels = texels;
    return WriteFile(folder + "/" + std::to_string(s.id) + ".bmp", testsupport::WriteWindowsBmp(image));
}

bool ReadSpecs(const std::string& path, std::vector<Spec>* specs, std::vector<TextureSpec>* textures) {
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
        if (word == "texture") {
            TextureSpec t;
            if (!(words >> t.id >> t.kind >> t.seed) || t.id < 0 || t.id > 9999) {
                std::fprintf(stderr, "%s:%d: not a texture line\n", path.c_str(), number);
                return false;
            }
            textures->push_back(t);
            continue;
        }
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
    std::vector<TextureSpec> textures;
    if (!ReadSpecs(argv[1], &specs, &textures)) return 1;
    for (const TextureSpec& t : textures)
        if (!WriteTexture(argv[2], t)) {
            std::fprintf(stderr, "effectgen: cannot draw texture %d (%s)\n", t.id, t.kind.c_str());
            return 1;
        }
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
    std::printf("effectgen: %zu animations, %zu scale tables, %zu textures\n", specs.size(), widths.size(), textures.size());
    return 0;
}
