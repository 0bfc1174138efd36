// The front end's picture view: an 8-bit off-screen picture shown through the front-end
// palette, repainted by dirty rectangles, faded by changing only its colour table, and
// captured to "screen%d.dib" files.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/gfx/presenter.h"
#include "platform/gfx/window_present.h"
#include "platform/ui/doc_view.h"
#include "screen/dib.h"

class CFadePalette;

inline constexpr UINT kCmdScreenCapture = 32810;

class CDIBView : public CView {
public:
    CDIBView();
    ~CDIBView() override;

    // Makes the picture the view's content (a copy), stretched to width x height when
    // both are 1 or more and differ from the picture's size. 1, or 0 on failure.
    int ShowDib(CFadePalette* palette, const CDIB* picture, int width, int height);
    // Merges into the first rectangle when they meet, else appends (corners inclusive).
    void AddDirtyRect(const RECT& r);
    void ClearDirtyRects();
    // Paints the dirty rectangles (all of them, or only the given one).
    void PaintDirty(const RECT* only = nullptr);
    void Refresh();
    // Copies the palette's colours into the view's colour table (no repaint).
    void UpdateColorTable();
    // Blackens the picture and repaints.
    void Clear();
    // The off-screen picture (null before the first ShowDib).
    CDIB* GetOffscreenDib() { return m_pOffscreen.get(); }
    const std::vector<RECT>& DirtyRects() const { return m_dirty; }
    CFadePalette* GetViewPalette() const { return m_pViewPalette; }
    bool IsStretched() const { return m_bStretch != 0; }

    // Writes the view as it shows now to the next free "screen%d.dib" in the program
    // folder; the path written, empty on failure.
    std::string OnScreenCapture();

    // Frames presented so far (for tests and the bench).
    int FramesPresented() const { return m_target.FramesSeen(); }
    const gfx::Presenter& GetPresenter() const { return m_presenter; }

    // Paints the window from the presented frame (what WM_PAINT does).
    void PaintWindow() { m_target.Paint(); }
    void OnDraw() override {}
    LRESULT WindowProc(UINT msg, WPARAM wParam, LPARAM lParam) override;

protected:
    void PresentRect(const RECT& r);

    CFadePalette* m_pViewPalette = nullptr;
    std::unique_ptr<CDIB> m_pOffscreen;
    gfx::Surface8 m_surface;      // the pixels, top row first
    gfx::Palette m_colorTable;     // the DIB section's colour table
    std::vector<RECT> m_dirty;
    int m_bStretch = 0;
    int m_nStretchWidth = 0;
    int m_nStretchHeight = 0;
    gfx::Surface8 m_stretched;
    gfx::Presenter m_presenter;
    gfx::WindowPresentTarget m_target;
};

// The file name of the next capture in a folder: "screen<n>.dib" with n one above the
// highest number already there (1 in an empty folder).
std::string NextCaptureName(const std::string& folder);
// Writes an 8-bit capture file: the 14-byte file header, the 40-byte info header, the
// 256 colours (blue, green, red, flags) and the rows bottom first. False on failure.
bool WriteCaptureFile(const std::string& path, const gfx::Surface8& pixels, const gfx::Palette& colours);

// The pixels of a picture drawn in the flight palette a flight starts from (a map), each in
// the nearest colour of the front-end view's palette (the front end's own without a view).
void FlightPixelsToViewColours(const std::vector<uint8_t>& pixels, std::vector<uint8_t>* shown);
