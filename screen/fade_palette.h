// The game's 256-colour palette object and its screen fades.
//
// Colours handed in or out by single entry or as a fade colour are blue, green, red; the
// palette's own entries (and the GDI palette) are red, green, blue, flags. The screen it
// realizes into and animates is the active screen palette of platform/gfx, so fades work
// the same with a window and without one.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <span>

#include "platform/gfx/dib_types.h"
#include "platform/gfx/palette.h"

// The GDI palette wrapper the fading palette builds on; its destructor deletes the GDI palette.
class CBasePalette : public gfx::GdiPalette {
public:
    CBasePalette() = default;
    ~CBasePalette() override { DeleteObject(); }
};

// One palette entry's fade: from the start colour to the target colour in single-precision
// steps.
class CFadeEntry {
public:
    // Start and target are red, green, blue, flags. A step count below 1 counts as 1, so
    // such a fade reaches its end in one step.
    void Init(const gfx::PaletteEntry& start, const gfx::PaletteEntry& target, int32_t steps);
    // One step toward the target. lastStep puts the colour exactly on the target, so float
    // rounding never leaves a fade one shade short.
    void Step(gfx::PaletteEntry& out, bool lastStep = false);

    gfx::PaletteEntry target{};
    gfx::PaletteEntry start{};
    float increment[3] = {0, 0, 0};  // red, green, blue
    float current[3] = {0, 0, 0};
};

class CFadePalette : public CBasePalette {
public:
    // Fade modes.
    static constexpr int16_t kIdle = 1;
    static constexpr int16_t kFadeIn = 2;
    static constexpr int16_t kFadeOut = 4;

    CFadePalette();
    ~CFadePalette() override;

    // Entries 0..count-1 take the colours (flags reserved), entries 0 and 255 unflagged.
    // 0 for fewer than 2 or more than 256 colours (nothing changes), else 1.
    virtual int SetColors(const RGBQUAD* colours, int32_t count);
    // Entries first..end-1 as stored (red, green, blue, flags) into out[0...]. 0 when end
    // is above 256, first is negative or out is too small.
    int GetColors(int32_t first, int32_t end, std::span<gfx::PaletteEntry> out) const;
    // One entry as blue, green, red; 0 for an index outside 0..255.
    int GetEntry(int32_t index, RGBTRIPLE& colour) const;
    int SetEntry(int32_t index, const RGBTRIPLE& colour);
    // The first n entries of the realized GDI palette as blue, green, red, 0. 0 when n is
    // above the colour count or the GDI palette cannot be read.
    int GetPaletteColors(RGBQUAD* out, int32_t n) const;

    // Builds the GDI palette and realizes it so that it matches the screen's palette entry
    // for entry. 0 when the screen has no palette or the palette cannot be built.
    int Realize(int keepStatic = 1, int reserve = 1);
    // Gives the screen's static colours back.
    void RestoreStaticColors();

    int BeginFadeIn(const RGBTRIPLE& flat, int32_t steps);
    int32_t FadeInStep();
    int BeginFadeOut(const RGBTRIPLE& flat, int32_t steps);
    int32_t FadeOutStep();
    // Animates a range of the GDI palette on the screen; the number of entries changed.
    int AnimateEntries(int32_t first, int32_t count, const gfx::PaletteEntry* entries);

    const gfx::PaletteEntry& Colour(int index) const { return m_Colors[index & 255]; }
    int32_t IsChanged() const { return m_bChanged; }
    int32_t GetStepsLeft() const { return m_nStepsLeft; }
    int32_t GetTotalSteps() const { return m_nTotalSteps; }
    int32_t GetColorCount() const { return m_nColors; }
    int16_t GetFadeMode() const { return m_nMode; }

private:
    void BeginFade(const RGBTRIPLE& flat, int32_t steps, int16_t mode);
    int32_t Step(int16_t mode);
    int32_t FadeStepAll();

    std::array<gfx::PaletteEntry, 256> m_Colors{};
    std::unique_ptr<CFadeEntry[]> m_pFadeEntries;
    RGBQUAD m_FadeColor{};
    int32_t m_bChanged = 0;
    int32_t m_nStepsLeft = 0;
    int32_t m_nTotalSteps = 0;
    int32_t m_nColors = 0;
    int16_t m_nMode = kIdle;
};

// The one screen palette of the front end and the software flight screen.
extern CFadePalette g_Palette;
