/*
 * Keeps an 8-bit off-screen picture and brings its changed parts to the window. ShowDib copies a
 * picture in and sizes the buffers; PresentRect then mirrors rows into a surface, stretches it if
 * asked, and hands it to the presenter with the current colour table. Changes reach the window
 * through AddDirtyRect and PaintDirty, or all at once through Refresh. Dirty rectangles include
 * their right and bottom edges. The rest saves the shown picture as a numbered bitmap file and
 * converts flight pixels to the view's colours.
 */
#include "frontend/dib_view.h"

#include <algorithm>
#include <cstdio>
#include <cctype>
#include <cstring>

#include "core/system.h"
#include "frontend/room.h"
#include "mappane/briefing_map.h"
#include "platform/base/files.h"
#include "platform/gfx/draw.h"
#include "screen/fade_palette.h"

CDIBView::CDIBView() : m_target(this) {
    m_presenter.SetTarget(&m_target);
    BindMessage(WM_PAINT, [this](WPARAM, LPARAM) -> LRESULT {
        m_target.Paint();
        return 0;
    });
    BindMessage(WM_ERASEBKGND, [](WPARAM, LPARAM) -> LRESULT { return 1; });
}

CDIBView::~CDIBView() = default;

LRESULT CDIBView::WindowProc(UINT msg, WPARAM wParam, LPARAM lParam) {
    // The capture command is taken here, before the base class can route it.
    if (msg == WM_COMMAND && LOWORD(wParam) == kCmdScreenCapture) {
        OnScreenCapture();
        return 0;
    }
    return CView::WindowProc(msg, wParam, lParam);
}

int CDIBView::ShowDib(CFadePalette* palette, const CDIB* picture, int width, int height) {
    if (!picture || !picture->IsValid()) return 0;
    // Kept by pointer and read again by each UpdateColorTable, so the palette must outlive its use
    // by the view.
    m_pViewPalette = palette;
    const int pw = picture->GetWidth(), ph = picture->GetHeight();
    // Stretching needs both sizes given and at least one different from the picture. A 640x480
    // picture asked for at 0x0 or 640x480 is shown as it is; at 800x600 it is stretched.
    if (width < 1 || height < 1 || (width == pw && height == ph)) {
        m_bStretch = 0;
    } else {
        m_bStretch = 1;
        m_nStretchWidth = width;
        m_nStretchHeight = height;
    }
    m_pOffscreen = std::make_unique<CDIB>();
    if (!m_pOffscreen->Create(pw, ph, 0) || !m_surface.Create(pw, ph)) {
        // Without an off-screen picture the painting, clearing and capture methods return early,
        // so a failed ShowDib leaves nothing half made to draw from.
        m_pOffscreen.reset();
        std::fprintf(stderr, "Failed to create off-screen DIB\n");
        return 0;
    }
    gfx::Rect whole;
    picture->GetRect(whole);
    picture->CopyTo(m_pOffscreen.get(), 0, 0, whole);
    const int outW = m_bStretch ? width : pw, outH = m_bStretch ? height : ph;
    if (m_presenter.Width() != outW || m_presenter.Height() != outH) m_presenter.Resize(outW, outH);
    if (m_bStretch) m_stretched.Create(width, height);
    UpdateColorTable();
    return 1;
}

// A rectangle is merged only with the first in the list, and touching is enough: {0, 0, 10, 10}
// and {10, 5, 20, 8} become {0, 0, 20, 10}. One that meets just a later entry is added separately
// and may be painted twice.
void CDIBView::AddDirtyRect(const RECT& r) {
    if (!m_dirty.empty()) {
        RECT& f = m_dirty.front();
        const bool meet = r.left <= f.right && f.left <= r.right && r.top <= f.bottom && f.top <= r.bottom;
        if (meet) {
            f = RECT{std::min(f.left, r.left), std::min(f.top, r.top), std::max(f.right, r.right),
                     std::max(f.bottom, r.bottom)};
            return;
        }
    }
    m_dirty.push_back(r);
}

void CDIBView::ClearDirtyRects() { m_dirty.clear(); }

void CDIBView::PresentRect(const RECT& r) {
    if (!m_pOffscreen) return;
    const int w = m_pOffscreen->GetWidth(), h = m_pOffscreen->GetHeight();
    // The off-screen CDIB is the truth; the surface mirrors it top row first.
    const int left = std::max(0, static_cast<int>(r.left)), top = std::max(0, static_cast<int>(r.top));
    // The last column of a 640-wide picture is 639. Hence the + 1 in the copied length, and again
    // below, where the presenter's rectangle has exclusive right and bottom edges.
    const int right = std::min(w - 1, static_cast<int>(r.right)), bottom = std::min(h - 1, static_cast<int>(r.bottom));
    if (right < left || bottom < top) return;
    for (int y = top; y <= bottom; ++y) {
        const uint8_t* src = m_pOffscreen->GetPixelAddress(left, y);
        if (src) std::memcpy(m_surface.Row(y) + left, src, static_cast<size_t>(right - left + 1));
    }
    // When stretched, even a small change rescales and presents the whole picture; otherwise only
    // the clipped part goes out.
    if (m_bStretch) {
        // The whole stretch size, drawn from the intersection's top left.
        gfx::StretchBlit(m_stretched, m_stretched.Bounds(), m_surface, m_surface.Bounds());
        m_presenter.Present(m_stretched, m_colorTable);
    } else {
        m_presenter.PresentRect(m_surface, m_colorTable, gfx::Rect{left, top, right + 1, bottom + 1});
    }
}

// A rectangle passed in is painted alone and the list is ignored. The list is not emptied here;
// that is left to the caller, as Refresh does.
void CDIBView::PaintDirty(const RECT* only) {
    if (!m_pOffscreen) {
        std::fprintf(stderr, "No DIB to paint from\n");
        return;
    }
    if (only) {
        PresentRect(*only);
        return;
    }
    for (const RECT& r : m_dirty) PresentRect(r);
}

void CDIBView::Refresh() {
    if (!m_pOffscreen) return;
    // Pending rectangles are dropped because the full picture covers them.
    ClearDirtyRects();
    AddDirtyRect(RECT{0, 0, m_pOffscreen->GetWidth() - 1, m_pOffscreen->GetHeight() - 1});
    PaintDirty();
    ClearDirtyRects();
}

void CDIBView::UpdateColorTable() {
    if (!m_pViewPalette) return;
    RGBQUAD colours[256] = {};
    const int n = std::min<int>(256, m_pViewPalette->GetColorCount());
    // On failure the previous colour table stays in use. With fewer than 256 colours the remaining
    // entries are black. Nothing is repainted here, so new colours show at the next present.
    if (n <= 0 || !m_pViewPalette->GetPaletteColors(colours, n)) return;
    gfx::PaletteEntry entries[256];
    for (int i = 0; i < 256; ++i)
        entries[i] = gfx::PaletteEntry{colours[i].rgbRed, colours[i].rgbGreen, colours[i].rgbBlue, 0};
    m_colorTable.SetEntries(0, 256, entries);
}

void CDIBView::Clear() {
    if (!m_pOffscreen) return;
    // Fills with colour index 0, which looks like whatever the palette holds there.
    std::memset(m_pOffscreen->GetBits(), 0,
                static_cast<size_t>(m_pOffscreen->GetWidth()) * static_cast<size_t>(m_pOffscreen->GetHeight()));
    Refresh();
}

// Gives one more than the highest number in use, so gaps are not filled: screen1 and screen7 lead
// to screen8, and an empty folder to screen1.
std::string NextCaptureName(const std::string& folder) {
    int highest = 0;
    WIN32_FIND_DATA data;
    std::string dir = folder;
    if (!dir.empty() && dir.back() != '\\' && dir.back() != '/') dir += "\\";
    const int h = FindFirstFile(dir + "screen*.dib", &data);
    if (h >= 0) {
        do {
            std::string name = data.cFileName;
            // sscanf compares letters exactly, so a name such as SCREEN7.DIB has to be lowered to
            // be counted.
            for (char& c : name) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
            int n = 0;
            char tail[8] = {};
            // Both fields must be read: a name like screenshot.dib fits the wildcard but has no
            // number and is passed over.
            if (std::sscanf(name.c_str(), "screen%d.di%1s", &n, tail) == 2 && n > highest) highest = n;
        } while (FindNextFile(h, &data));
        FindClose(h);
    }
    return dir + "screen" + std::to_string(highest + 1) + ".dib";
}

namespace {
// Low byte first, as the bitmap format wants: Put32 of 1078 (0x436) gives 36 04 00 00.
void Put16(std::vector<uint8_t>& b, uint32_t v) {
    b.push_back(static_cast<uint8_t>(v));
    b.push_back(static_cast<uint8_t>(v >> 8));
}
void Put32(std::vector<uint8_t>& b, uint32_t v) {
    Put16(b, v & 0xFFFF);
    Put16(b, v >> 16);
}
}  // namespace

bool WriteCaptureFile(const std::string& path, const gfx::Surface8& pixels, const gfx::Palette& colours) {
    const uint32_t w = static_cast<uint32_t>(pixels.Width()), h = static_cast<uint32_t>(pixels.Height());
    if (w == 0 || h == 0) return false;
    std::vector<uint8_t> head;
    head.push_back('B');
    head.push_back('M');
    // The pixels start at 1078: a 14-byte file header, a 40-byte info header and 256 colours of 4
    // bytes.
    Put32(head, w * h + 1078);
    Put16(head, 0);
    Put16(head, 0);
    Put32(head, 1078);
    Put32(head, 40);
    Put32(head, w);
    Put32(head, h);
    Put16(head, 1);
    Put16(head, 8);
    Put32(head, 0);
    Put32(head, w * h);
    Put32(head, 0);
    Put32(head, 0);
    Put32(head, 256);
    Put32(head, 0);
    for (int i = 0; i < 256; ++i) {
        const gfx::PaletteEntry& e = colours.Entry(i);
        head.push_back(e.blue);
        head.push_back(e.green);
        head.push_back(e.red);
        head.push_back(e.flags);
    }
    std::FILE* f = std::fopen(platform::ToHostPath(path).c_str(), "wb");
    if (!f) return false;
    bool ok = std::fwrite(head.data(), 1, head.size(), f) == head.size();
    // A positive height in the header means rows stored from the bottom up, so the last row is
    // written first.
    for (int32_t y = static_cast<int32_t>(h) - 1; ok && y >= 0; --y)
        ok = std::fwrite(pixels.Row(y), 1, w, f) == w;
    // fclose stands first so that the file is closed even after a failed write, and an error on
    // closing counts as failure.
    ok = (std::fclose(f) == 0) && ok;
    return ok;
}

std::string CDIBView::OnScreenCapture() {
    if (!m_pOffscreen) return {};
    // Takes the buffer last presented, at its stretched size if there is one; off-screen changes
    // not yet presented are not in the capture.
    const gfx::Surface8& shown = m_bStretch ? m_stretched : m_surface;
    const std::string path = NextCaptureName(g_System.GetDir(kDirProgram));
    if (!WriteCaptureFile(path, shown, m_colorTable)) {
        std::fprintf(stderr, "WriteFile of bitmap failed\n");
        return {};
    }
    return path;
}

void FlightPixelsToViewColours(const std::vector<uint8_t>& pixels, std::vector<uint8_t>* shown) {
    CDIBView* view = GetFrontEndView();
    CFadePalette* pal = view ? view->GetViewPalette() : nullptr;
    // With no view, or a view that has no palette yet, the program's own palette decides.
    if (!pal) pal = &g_Palette;
    std::vector<gfx::PaletteEntry> room(256);
    pal->GetColors(0, 256, room);
    uint8_t colour[256];
    // The match is worked out once for the 256 indices, so each pixel then costs one table lookup.
    FlightToRoomColours(room, colour);
    shown->resize(pixels.size());
    for (size_t i = 0; i < pixels.size(); ++i) (*shown)[i] = colour[pixels[i]];
}
