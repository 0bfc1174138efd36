// The 256-colour screen: palettes, the GDI-style logical palette and the emulated hardware
// palette the screen is shown through.
//
// The display is 32-bit; the 8-bit screen of the game is emulated. `ScreenPalette` plays
// the part of the display's system palette: realizing a `GdiPalette` copies its colours
// into it (keeping the static colours when asked), animating changes reserved entries, and
// every change bumps a counter and calls a hook so that the window layer can present the
// screen again. Tests use it headless and read its entries.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <vector>

namespace gfx {

// Flags of a palette entry, as Windows palette entries carry them.
constexpr uint8_t PC_RESERVED = 0x01;   // may be animated
constexpr uint8_t PC_EXPLICIT = 0x02;
constexpr uint8_t PC_NOCOLLAPSE = 0x04;

// A palette entry in Windows order: red, green, blue, flags.
struct PaletteEntry {
    uint8_t red = 0, green = 0, blue = 0, flags = 0;
    friend bool operator==(const PaletteEntry&, const PaletteEntry&) = default;
};

// 256 colours with a change counter: what a surface is presented through.
class Palette {
public:
    static constexpr int kSize = 256;

    const PaletteEntry& Entry(int index) const { return entries_[index & 255]; }
    // Sets entries first..first+count-1 (clipped to the table); bumps the counter when any
    // entry was inside.
    void SetEntries(int first, int count, const PaletteEntry* entries);
    void GetEntries(int first, int count, PaletteEntry* out) const;
    // Grows by one on every change; a presenter rebuilds its colour table when it moved.
    uint32_t ChangeCount() const { return changes_; }
    // The 256 colours as 32-bit pixels 0x00RRGGBB (cairo RGB24 / XRGB order).
    void ToPixels(uint32_t out[kSize]) const;

private:
    std::array<PaletteEntry, kSize> entries_{};
    uint32_t changes_ = 0;
};

// A logical palette object (what CreatePalette gives): up to 256 entries.
class GdiPalette {
public:
    GdiPalette();
    GdiPalette(const GdiPalette&) = delete;
    GdiPalette& operator=(const GdiPalette&) = delete;
    virtual ~GdiPalette() = default;

    // Replaces the entries (1..256 of them); false otherwise. An empty palette is "deleted".
    bool CreatePalette(const std::vector<PaletteEntry>& entries);
    void DeleteObject() { entries_.clear(); }
    bool IsCreated() const { return !entries_.empty(); }
    int GetEntryCount() const { return static_cast<int>(entries_.size()); }
    // New size 1..256: new entries are black with no flags. False for any other size or
    // when the palette is not created.
    bool ResizePalette(int count);
    // Number of entries copied (clipped to the palette), 0 when none.
    int GetPaletteEntries(int first, int count, PaletteEntry* out) const;
    int SetPaletteEntries(int first, int count, const PaletteEntry* entries);
    // Index of the entry nearest in colour (squared distance; the first of equals wins).
    // 0 for a palette that is not created.
    int GetNearestPaletteIndex(uint8_t red, uint8_t green, uint8_t blue) const;
    // Identity for the screen palette to know which logical palette is realized.
    uint64_t Id() const { return id_; }

private:
    friend class ScreenPalette;
    std::vector<PaletteEntry> entries_;
    uint64_t id_;
};

enum class SystemPaletteUse { Static, NoStatic };

// The emulated palette display device.
class ScreenPalette {
public:
    // staticColours: the number of colours Windows keeps for itself (20 on a standard
    // 256-colour display). hasPalette false emulates a 16/32-bit display without a palette.
    explicit ScreenPalette(int staticColours = 20, bool hasPalette = true);

    bool HasPalette() const { return hasPalette_; }
    int NumStaticColors() const { return staticColours_; }
    int PaletteSize() const { return Palette::kSize; }

    void SetSystemPaletteUse(SystemPaletteUse use);
    SystemPaletteUse GetSystemPaletteUse() const { return use_; }

    // Selects the logical palette in the foreground and realizes it: system entries take
    // its colours index for index, except the static ones while static use is on. Returns
    // the number of entries that changed.
    int Realize(const GdiPalette& palette);
    // AnimatePalette: reserved entries of the logical palette in the range take the new
    // colours; when that palette is the one realized, the screen changes at once.
    // Returns the number of entries changed.
    int Animate(GdiPalette& palette, int first, int count, const PaletteEntry* entries);

    int GetSystemPaletteEntries(int first, int count, PaletteEntry* out) const;
    // The colours the screen shows now.
    const Palette& Colours() const { return system_; }

    // Called after every change of the screen colours (the window layer re-presents).
    void SetChangeHook(std::function<void()> hook) { hook_ = std::move(hook); }

    // The 20 standard static colours of a 256-colour Windows display, first ten then last ten.
    static const std::array<PaletteEntry, 20>& StandardStaticColours();

private:
    void ApplyStatic();
    void Changed();

    Palette system_;
    int staticColours_;
    bool hasPalette_;
    SystemPaletteUse use_ = SystemPaletteUse::Static;
    uint64_t realizedId_ = 0;
    std::function<void()> hook_;
};

// The screen palette of the active window; a process-wide headless one unless the window
// layer installed its own. Set nullptr to go back to the default.
ScreenPalette& ActiveScreenPalette();
void SetActiveScreenPalette(ScreenPalette* screen);

}  // namespace gfx
