// The Setup Hangar and the Setup Clipboard with its tick marks.
#pragma once

#include <memory>

#include "frontend/offline_front.h"

inline constexpr UINT kCursorClipboard = 156;

class CSetupHangar : public COfflineRoom {
public:
    CSetupHangar();
    void Enter() override;
    static void OnAircraftSetup(int32_t flags, int32_t x, int32_t y);
    static void OnSoundSetup(int32_t flags, int32_t x, int32_t y);

    int32_t m_bClipboardVisited = 0;
    int32_t m_bSoundSetupVisited = 0;
};

// A tick box of the clipboard: its outline, the unmarked piece of the picture under it,
// and its rectangle in picture coordinates.
class CClipboardMark : public CHotSpotTip {
public:
    // Takes the rectangle (the design bounds scaled to the picture, truncated) and copies
    // the picture's pixels under it.
    void Place(const CDIB* picture);
    // Puts the unmarked piece back and, when on, draws the tick in the colour nearest to
    // black; then repaints the rectangle.
    void Draw(CDIBView* view, bool on);
    // The tick itself, drawn into an 8-bit picture (exposed for tests).
    static void DrawTick(CDIB* dib, const RECT& r, uint8_t colour);

    bool m_bOn = false;
    std::unique_ptr<CDIB> m_pOwnPicture;
    RECT m_rect{};
};

class CSetupClipboard : public COfflineRoom {
public:
    CSetupClipboard();
    ~CSetupClipboard() override;
    void Enter() override;
    void Leave() override;
    void OnScreenLoaded() override;
    void RedrawMarks();
    static void OnNovice(int32_t flags, int32_t x, int32_t y);
    static void OnVeteran(int32_t flags, int32_t x, int32_t y);
    static void OnAce(int32_t flags, int32_t x, int32_t y);
    static void OnTrueAirspeed(int32_t flags, int32_t x, int32_t y);
    static void OnIndicatedAirspeed(int32_t flags, int32_t x, int32_t y);

    // Novice, Veteran, Ace, indicated airspeed, true airspeed.
    std::unique_ptr<CClipboardMark> m_pMarks[5];
    HCURSOR m_hClipCursor = 0;

private:
    void SetMarks(int first, int count, int on);
};
