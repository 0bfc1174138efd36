/*
 * Keeps three levels of 256-colour state: a plain table with a change counter, logical palettes,
 * and the emulated screen palette built on both. Realizing copies a logical palette's colours into
 * the screen table and records that palette's id; animating later compares the id to decide
 * whether the screen must follow. Changes made by realizing, animating or restoring the static
 * colours run the hook once the table is written. A process-wide pointer selects the active screen
 * palette, with a headless one as fallback.
 */
#include "platform/gfx/palette.h"

#include <algorithm>
#include <atomic>

namespace gfx {

void Palette::SetEntries(int first, int count, const PaletteEntry* entries) {
    bool any = false;
    for (int i = 0; i < count; ++i) {
        const int index = first + i;
        if (index < 0 || index >= kSize) continue;
        entries_[index] = entries[i];
        any = true;
    }
    // The counter moves once per call, however many entries were written and even if their colours
    // were the same as before.
    if (any) ++changes_;
}

void Palette::GetEntries(int first, int count, PaletteEntry* out) const {
    for (int i = 0; i < count; ++i) {
        const int index = first + i;
        // Slots outside the table are filled with black rather than skipped, so out is completely
        // written: first -2 and count 4 give two black entries, then entries 0 and 1.
        out[i] = (index >= 0 && index < kSize) ? entries_[index] : PaletteEntry{};
    }
}

void Palette::ToPixels(uint32_t out[kSize]) const {
    for (int i = 0; i < kSize; ++i) {
        const PaletteEntry& e = entries_[i];
        // The flags are dropped and the top byte stays 0: red 255, green 251, blue 240 becomes
        // 0x00FFFBF0.
        out[i] = (uint32_t(e.red) << 16) | (uint32_t(e.green) << 8) | e.blue;
    }
}

namespace {
// Ids start at 1 because a screen palette's realizedId_ of 0 means nothing is realized yet.
std::atomic<uint64_t> g_nextPaletteId{1};
}

GdiPalette::GdiPalette() : id_(g_nextPaletteId++) {}

bool GdiPalette::CreatePalette(const std::vector<PaletteEntry>& entries) {
    if (entries.empty() || entries.size() > 256) return false;
    entries_ = entries;
    return true;
}

bool GdiPalette::ResizePalette(int count) {
    if (!IsCreated() || count < 1 || count > 256) return false;
    entries_.resize(count);
    return true;
}

int GdiPalette::GetPaletteEntries(int first, int count, PaletteEntry* out) const {
    const int size = GetEntryCount();
    if (first < 0 || first >= size || count <= 0) return 0;
    // Subtracting first from the size avoids adding first and count, which could overflow. With 16
    // entries, first 10 and count 20 copy 6.
    const int n = std::min(count, size - first);
    std::copy_n(entries_.begin() + first, n, out);
    return n;
}

int GdiPalette::SetPaletteEntries(int first, int count, const PaletteEntry* entries) {
    const int size = GetEntryCount();
    if (first < 0 || first >= size || count <= 0) return 0;
    const int n = std::min(count, size - first);
    std::copy_n(entries, n, entries_.begin() + first);
    return n;
}

int GdiPalette::GetNearestPaletteIndex(uint8_t red, uint8_t green, uint8_t blue) const {
    int best = 0;
    // Larger than any possible distance (3 * 255 * 255 = 195075), so the first entry is taken as a
    // candidate.
    int bestDistance = 1 << 30;
    for (int i = 0; i < GetEntryCount(); ++i) {
        const int dr = entries_[i].red - red, dg = entries_[i].green - green, db = entries_[i].blue - blue;
        const int d = dr * dr + dg * dg + db * db;
        if (d < bestDistance) {
            bestDistance = d;
            best = i;
            if (d == 0) break;
        }
    }
    return best;
}

const std::array<PaletteEntry, 20>& ScreenPalette::StandardStaticColours() {
    // The VGA colours and the four extra greys/tints of the standard Windows static set.
    static const std::array<PaletteEntry, 20> colours{{
        {0, 0, 0, 0}, {128, 0, 0, 0}, {0, 128, 0, 0}, {128, 128, 0, 0}, {0, 0, 128, 0},
        {128, 0, 128, 0}, {0, 128, 128, 0}, {192, 192, 192, 0}, {192, 220, 192, 0}, {166, 202, 240, 0},
        {255, 251, 240, 0}, {160, 160, 164, 0}, {128, 128, 128, 0}, {255, 0, 0, 0}, {0, 255, 0, 0},
        {255, 255, 0, 0}, {0, 0, 255, 0}, {255, 0, 255, 0}, {0, 255, 255, 0}, {255, 255, 255, 0},
    }};
    return colours;
}

ScreenPalette::ScreenPalette(int staticColours, bool hasPalette)
    : staticColours_(std::clamp(staticColours, 0, 256)), hasPalette_(hasPalette) {
    ApplyStatic();
}

void ScreenPalette::ApplyStatic() {
    // Static colours sit in the first and last half of the count; a count above 20 repeats
    // the standard set's greys (any colour will do, a real display chose its own).
    const auto& standard = StandardStaticColours();
    const int half = staticColours_ / 2;
    std::array<PaletteEntry, 256> all{};
    system_.GetEntries(0, 256, all.data());
    // Fills from both ends inwards: with 20 static colours, i = 3 puts standard[3] at index 3 and
    // standard[16] at index 252. From i = 10 on, a larger count repeats standard[9] and
    // standard[10].
    for (int i = 0; i < half; ++i) {
        all[i] = standard[std::min(i, 9)];
        all[255 - i] = standard[19 - std::min(i, 9)];
    }
    if (use_ == SystemPaletteUse::NoStatic) {
        all[0] = standard[0];
        all[255] = standard[19];
    }
    system_.SetEntries(0, 256, all.data());
}

void ScreenPalette::Changed() {
    if (hook_) hook_();
}

void ScreenPalette::SetSystemPaletteUse(SystemPaletteUse use) {
    if (!hasPalette_ || use == use_) return;
    use_ = use;
    // Switching to NoStatic leaves the shown colours alone until the next Realize; switching back
    // to Static overwrites both ends at once.
    if (use_ == SystemPaletteUse::Static) {
        ApplyStatic();
        Changed();
    }
}

int ScreenPalette::Realize(const GdiPalette& palette) {
    if (!hasPalette_ || !palette.IsCreated()) return 0;
    // Recorded even when no colour differs, since Animate relies on it to know that this palette
    // is on screen.
    realizedId_ = palette.Id();
    // With static use the static colours stay; with no-static use only black and white do.
    const int keep = use_ == SystemPaletteUse::Static ? staticColours_ / 2 : 1;
    std::array<PaletteEntry, 256> all{};
    system_.GetEntries(0, 256, all.data());
    int changed = 0;
    // With 20 static colours the loop covers 10 to 245, with no-static use 1 to 254. A shorter
    // palette stops it earlier and leaves the remaining system entries as they were.
    for (int i = keep; i < 256 - keep && i < palette.GetEntryCount(); ++i) {
        PaletteEntry e = palette.entries_[i];
        // System entries carry no flags, so a reserved entry of unchanged colour must not count as
        // a change.
        e.flags = 0;
        if (!(all[i] == e)) ++changed;
        all[i] = e;
    }
    if (changed) {
        system_.SetEntries(0, 256, all.data());
        Changed();
    }
    return changed;
}

int ScreenPalette::Animate(GdiPalette& palette, int first, int count, const PaletteEntry* entries) {
    if (!palette.IsCreated() || first < 0 || count <= 0) return 0;
    const bool shown = hasPalette_ && palette.Id() == realizedId_;
    int changed = 0;
    for (int i = 0; i < count && first + i < palette.GetEntryCount(); ++i) {
        PaletteEntry& own = palette.entries_[first + i];
        // Entries not marked PC_RESERVED keep their colour and are left out of the returned count.
        if (!(own.flags & PC_RESERVED)) continue;
        own.red = entries[i].red;
        own.green = entries[i].green;
        own.blue = entries[i].blue;
        ++changed;
        if (shown) {
            const PaletteEntry e{own.red, own.green, own.blue, 0};
            system_.SetEntries(first + i, 1, &e);
        }
    }
    // The hook runs once after the loop, so the window layer sees the whole animation step rather
    // than a half-changed palette.
    if (changed && shown) Changed();
    return changed;
}

int ScreenPalette::GetSystemPaletteEntries(int first, int count, PaletteEntry* out) const {
    if (!hasPalette_ || first < 0 || first >= 256 || count <= 0) return 0;
    const int n = std::min(count, 256 - first);
    system_.GetEntries(first, n, out);
    return n;
}

namespace {
ScreenPalette* g_activeScreen = nullptr;
}

ScreenPalette& ActiveScreenPalette() {
    static ScreenPalette headless;
    return g_activeScreen ? *g_activeScreen : headless;
}

// The pointer is stored without ownership: the screen must outlive its use here, or be replaced by
// nullptr first.
void SetActiveScreenPalette(ScreenPalette* screen) { g_activeScreen = screen; }

}  // namespace gfx
