/*
 * Holds the game's 256 colours, puts them on the screen and fades them to or from one flat colour.
 * m_Colors is the wanted palette; Realize builds the GDI palette from it and then overwrites that
 * with what the screen took. BeginFade gives entries 1 to 254 their increments, and FadeStepAll
 * advances them and sends the result to the screen, leaving m_Colors alone. A fade copies its end
 * colours from m_Colors when it begins, so the colours have to be set before that.
 */
#include "screen/fade_palette.h"

#include <algorithm>
#include <cmath>

CFadePalette g_Palette;

namespace {

uint8_t Channel(const gfx::PaletteEntry& e, int c) { return c == 0 ? e.red : c == 1 ? e.green : e.blue; }

}  // namespace

void CFadeEntry::Init(const gfx::PaletteEntry& startColour, const gfx::PaletteEntry& targetColour,
                      int32_t steps) {
    target = targetColour;
    start = startColour;
    // The floor of 1 keeps the division below from dividing by zero. Going from 0 to 255 in 10
    // steps gives an increment of 25.5.
    const float n = static_cast<float>(steps < 1 ? 1 : steps);
    for (int c = 0; c < 3; ++c) {
        current[c] = Channel(start, c);
        increment[c] = (static_cast<float>(Channel(target, c)) - static_cast<float>(Channel(start, c))) / n;
    }
}

void CFadeEntry::Step(gfx::PaletteEntry& out, bool lastStep) {
    uint8_t result[3];
    for (int c = 0; c < 3; ++c) {
        const float end = static_cast<float>(Channel(target, c));
        const float old = current[c];
        const float step = increment[c];
        float value = old + step;
        if (lastStep) {
            // The end is checked when the whole part changes, since the fraction is not shown.
            // From 250 to 255 in 4 steps the values run 251.25, 252.5 and 253.75, shown as 251,
            // 252 and 253, and lastStep then sets 255.
            value = end;
        } else if (std::trunc(value) != std::trunc(old)) {
            // Clamp at the end of the walk so that overshoot never shows.
            if (step > 0 && value > end) value = end;
            if (step < 0 && value < end) value = end;
        }
        current[c] = value;
        // Values stay within 0..255 by the clamp; the guard keeps a conversion defined anyway.
        result[c] = static_cast<uint8_t>(std::clamp(value, 0.0f, 255.0f));
    }
    out = {result[0], result[1], result[2], gfx::PC_RESERVED};
}

CFadePalette::CFadePalette() : m_pFadeEntries(new CFadeEntry[256]) {}

CFadePalette::~CFadePalette() = default;

int CFadePalette::SetColors(const RGBQUAD* colours, int32_t count) {
    if (colours == nullptr || count > 256 || count < 2) return 0;
    for (int32_t i = 0; i < count; ++i)
        m_Colors[i] = {colours[i].rgbRed, colours[i].rgbGreen, colours[i].rgbBlue, gfx::PC_RESERVED};
    // The fades run over entries 1 to 254, so the two outer entries are not reserved for
    // animation. With fewer than 256 colours, entries from count to 254 keep what they held.
    m_Colors[0].flags = 0;
    m_Colors[255].flags = 0;
    m_nColors = count;
    m_bChanged = 1;
    return 1;
}

int CFadePalette::GetColors(int32_t first, int32_t end, std::span<gfx::PaletteEntry> out) const {
    if (end > 256 || first < 0) return 0;
    // An end at or below first copies nothing and still returns 1.
    if (end > first && out.size() < static_cast<size_t>(end - first)) return 0;
    for (int32_t i = first; i < end; ++i) out[i - first] = m_Colors[i];
    return 1;
}

int CFadePalette::GetEntry(int32_t index, RGBTRIPLE& colour) const {
    if (index < 0 || index > 255) return 0;
    colour = {m_Colors[index].blue, m_Colors[index].green, m_Colors[index].red};
    return 1;
}

// Changes m_Colors with the flags left as they are; the GDI palette takes the colour at the next
// Realize.
int CFadePalette::SetEntry(int32_t index, const RGBTRIPLE& colour) {
    if (index < 0 || index > 255) return 0;
    m_Colors[index].red = colour.rgbtRed;
    m_Colors[index].green = colour.rgbtGreen;
    m_Colors[index].blue = colour.rgbtBlue;
    return 1;
}

// Reads the GDI palette, which after Realize holds the screen's colours and so can differ from
// m_Colors.
int CFadePalette::GetPaletteColors(RGBQUAD* out, int32_t n) const {
    if (out == nullptr || n < 0 || n > m_nColors || n > GetEntryCount()) return 0;
    std::array<gfx::PaletteEntry, 256> entries{};
    if (n > 0 && GetPaletteEntries(0, n, entries.data()) != n) return 0;
    for (int32_t i = 0; i < n; ++i) out[i] = {entries[i].blue, entries[i].green, entries[i].red, 0};
    return 1;
}

int CFadePalette::Realize(int keepStatic, int reserve) {
    gfx::ScreenPalette& screen = gfx::ActiveScreenPalette();
    if (!screen.HasPalette()) return 0;
    const int s = screen.NumStaticColors();
    const int z = screen.PaletteSize();
    if (s > 256 || z < 1 || z > 256) return 0;
    // Switching the static colours off and on (or on and off) makes the screen take the
    // whole palette afresh.
    if (keepStatic) {
        screen.SetSystemPaletteUse(gfx::SystemPaletteUse::NoStatic);
        screen.SetSystemPaletteUse(gfx::SystemPaletteUse::Static);
    } else {
        screen.SetSystemPaletteUse(gfx::SystemPaletteUse::Static);
        screen.SetSystemPaletteUse(gfx::SystemPaletteUse::NoStatic);
    }
    DeleteObject();
    if (!CreatePalette({m_Colors.begin(), m_Colors.end()})) return 0;
    screen.Realize(*this);

    std::array<gfx::PaletteEntry, 256> system{};
    // Reading the screen's entries back and storing them as this palette makes index i here stand
    // for slot i on the screen.
    if (screen.GetSystemPaletteEntries(0, z, system.data()) != z) return 0;
    for (int i = 0; i < z; ++i) {
        if (keepStatic) {
            // With 20 static colours and 256 slots, slots 0 to 9 and 246 to 255 are static and get
            // no flag.
            const bool isStatic = i < s / 2 || i >= z - s / 2;
            system[i].flags = isStatic ? 0 : (reserve ? gfx::PC_RESERVED : gfx::PC_NOCOLLAPSE);
        } else {
            system[i].flags = (i >= 1 && i <= z - 2) ? gfx::PC_RESERVED : 0;
        }
    }
    if (!ResizePalette(z)) return 0;
    SetPaletteEntries(0, z, system.data());
    return 1;
}

void CFadePalette::RestoreStaticColors() {
    gfx::ActiveScreenPalette().SetSystemPaletteUse(gfx::SystemPaletteUse::Static);
}

void CFadePalette::BeginFade(const RGBTRIPLE& flat, int32_t steps, int16_t mode) {
    m_FadeColor = {flat.rgbtBlue, flat.rgbtGreen, flat.rgbtRed, 0};
    m_nStepsLeft = steps;
    m_nTotalSteps = steps;
    m_nMode = mode;
    const gfx::PaletteEntry flatEntry{flat.rgbtRed, flat.rgbtGreen, flat.rgbtBlue, 0};
    for (int i = 1; i <= 254; ++i) {
        // Both directions work from m_Colors, not from what the screen shows, so a fade out
        // followed by a fade in returns to the same palette.
        if (mode == kFadeIn)
            m_pFadeEntries[i].Init(flatEntry, m_Colors[i], steps);
        else
            m_pFadeEntries[i].Init(m_Colors[i], flatEntry, steps);
    }
}

int CFadePalette::BeginFadeIn(const RGBTRIPLE& flat, int32_t steps) {
    BeginFade(flat, steps, kFadeIn);
    return 1;
}

int CFadePalette::BeginFadeOut(const RGBTRIPLE& flat, int32_t steps) {
    BeginFade(flat, steps, kFadeOut);
    return 1;
}

int32_t CFadePalette::Step(int16_t mode) {
    // A step in the wrong direction, or with no fade begun, returns 0 like a finished fade, so a
    // loop that waits for 0 ends.
    if (m_nMode != mode) return 0;
    return FadeStepAll();
}

int32_t CFadePalette::FadeInStep() { return Step(kFadeIn); }
int32_t CFadePalette::FadeOutStep() { return Step(kFadeOut); }

int32_t CFadePalette::FadeStepAll() {
    std::array<gfx::PaletteEntry, 256> entries{};
    // With 3 steps the calls return 2, 1 and 0, and the third, entered with 1 left, lands on the
    // target. The mode stays set afterwards, so it is up to the caller to stop at 0.
    const bool last = m_nStepsLeft == 1;
    for (int i = 1; i <= 254; ++i) m_pFadeEntries[i].Step(entries[i], last);
    AnimateEntries(1, 254, &entries[1]);
    return --m_nStepsLeft;
}

int CFadePalette::AnimateEntries(int32_t first, int32_t count, const gfx::PaletteEntry* entries) {
    if (entries == nullptr) return 0;
    return gfx::ActiveScreenPalette().Animate(*this, first, count, entries);
}
