/*
 * Builds two front-end rooms out of polygon hot spots and keeps the clipboard's tick marks in step
 * with the user's settings. Each room registers itself by name in its constructor and adds its hot
 * spots on Enter, before the base class enters. Hot spot callbacks are static, so they find their
 * room again through g_pOfflineRoom. On the clipboard, OnScreenLoaded creates the marks,
 * RedrawMarks shows the stored settings, and a click stores a new value and redraws its group.
 * Leave drops the marks.
 */
#include "frontend/setup_rooms.h"

#include <algorithm>

#include "core/system.h"
#include "core/user.h"
#include "frontend/notice_dialogs.h"
#include "screen/fade_palette.h"

namespace {

// Outlines are in the coordinates of a 1024 by 768 design, so 768 is the bottom edge.
const POINT kPrefs[] = {{0, 768}, {0, 568}, {28, 565}, {32, 528}, {122, 521}, {126, 558}, {172, 575}, {172, 768}};
const POINT kAircraft[] = {{371, 441}, {340, 544}, {384, 549}, {420, 445}};
const POINT kExitSign[] = {{605, 349}, {609, 457}, {645, 454}, {649, 349}};
const POINT kForeground[] = {{310, 768}, {690, 768}, {500, 680}};
const POINT kSpeaker[] = {{686, 97}, {771, 117}, {860, 85}, {886, 109}, {885, 171},
                          {852, 227}, {827, 239}, {801, 244}, {755, 253}, {686, 247}};

const POINT kControls[] = {{321, 173}, {298, 357}, {538, 344}, {543, 154}};
const POINT kNovice[] = {{262, 595}, {266, 638}, {530, 632}, {531, 589}};
const POINT kVeteran[] = {{266, 640}, {261, 683}, {529, 679}, {530, 636}};
const POINT kAce[] = {{261, 686}, {255, 731}, {528, 729}, {529, 683}};
const POINT kIndicated[] = {{542, 280}, {541, 315}, {782, 300}, {780, 265}};
const POINT kTrue[] = {{542, 316}, {540, 351}, {786, 336}, {782, 301}};
const POINT kCockpit[] = {{540, 353}, {536, 582}, {804, 574}, {786, 340}};
const POINT kBackLeft[] = {{0, 0}, {0, 768}, {214, 768}, {305, 0}};
const POINT kBackRight[] = {{800, 0}, {882, 768}, {1024, 768}, {1024, 0}};

// The order fixes the mark indexes used everywhere below: 0 to 2 equal the reality value, 3 is
// indicated and 4 is true airspeed. Each outline must have four points, the count OnScreenLoaded
// passes.
const POINT* const kMarkOutlines[5] = {kNovice, kVeteran, kAce, kIndicated, kTrue};

// The cast gives null when there is no current room or another room is current, so callers test
// the result.
CSetupHangar* Hangar() { return dynamic_cast<CSetupHangar*>(g_pOfflineRoom); }
CSetupClipboard* Clipboard() { return dynamic_cast<CSetupClipboard*>(g_pOfflineRoom); }

}  // namespace

// ---- Setup Hangar ----

CSetupHangar::CSetupHangar() {
    RegisterRoom("setup", this);
    m_strTitle = "Setup Hangar";
    m_nHelpContext = 131;
    m_nMusicState = 1;
    m_strPicture = "b_setupx.dib";
}

void CSetupHangar::Enter() {
    AddCommandHotSpotById(NewPolyRegion(kPrefs), 82, 5278);
    AddCallbackHotSpotById(NewPolyRegion(kAircraft), &CSetupHangar::OnAircraftSetup, 5268);
    AddRoomHotSpotById(NewPolyRegion(kExitSign), "main", 5269);
    AddRoomHotSpotById(NewPolyRegion(kForeground), "main", 5269);
    AddCallbackHotSpotById(NewPolyRegion(kSpeaker), &CSetupHangar::OnSoundSetup, 5265);
    m_rcScreen = RECT{0, 0, 0, 0};
    COfflineRoom::Enter();
    // The sound visit is tested first, so its guide wins when both places have been visited.
    if (m_bSoundSetupVisited) g_GuideDlg.ShowGuide(5009);
    else if (m_bClipboardVisited) g_GuideDlg.ShowGuide(5008);
    else g_GuideDlg.ShowGuide(5007);
}

void CSetupHangar::OnAircraftSetup(int32_t, int32_t, int32_t) {
    // The flag is set before the room change, because Hangar() finds this room only while it is
    // the current one.
    if (CSetupHangar* h = Hangar()) h->m_bClipboardVisited = 1;
    if (g_pOfflineRoom) g_pOfflineRoom->GoToRoom("clipboard");
}

void CSetupHangar::OnSoundSetup(int32_t, int32_t, int32_t) {
    if (CView* view = g_System.GetView()) view->SendMessage(WM_COMMAND, 81, 0);
    if (CSetupHangar* h = Hangar()) h->m_bSoundSetupVisited = 1;
    g_GuideDlg.ShowGuide(5009);
}

// ---- Clipboard marks ----

void CClipboardMark::Place(const CDIB* picture) {
    if (!picture) return;
    // Design coordinates become picture coordinates. With a picture 640 wide the factor is 0.625,
    // and a left edge of 262 becomes 163.75, stored as 163.
    const double fx = picture->GetWidth() / 1024.0, fy = picture->GetHeight() / 768.0;
    const RECT b = DesignBounds();
    m_rect = RECT{static_cast<int32_t>(b.left * fx), static_cast<int32_t>(b.top * fy),
                  static_cast<int32_t>(b.right * fx), static_cast<int32_t>(b.bottom * fy)};
    m_pOwnPicture = std::make_unique<CDIB>();
    // One pixel more than the difference of the edges each way, so the right and bottom edge
    // pixels have room too.
    if (!m_pOwnPicture->Create(m_rect.right - m_rect.left + 1, m_rect.bottom - m_rect.top + 1, 0)) {
        m_pOwnPicture.reset();
        return;
    }
    gfx::Rect src{m_rect.left, m_rect.top, m_rect.right, m_rect.bottom};
    picture->CopyTo(m_pOwnPicture.get(), 0, 0, src);
}

void CClipboardMark::DrawTick(CDIB* dib, const RECT& r, uint8_t colour) {
    // One eighth of the smaller side: a row wider than high keeps its tick inside.
    const int32_t t = std::min(r.right - r.left, r.bottom - r.top) / 8;
    // For a rectangle 262..531 by 589..638, t is 6, L is 274, T is 595 and B is 632. The short
    // stroke fills rows 613 to 632; the long one rises from row 632 to 596, one pixel right per
    // row, starting at x 274 and ending at x 310.
    const int32_t L = r.left + 2 * t, T = r.top + t, B = r.bottom - t;
    for (int32_t y = (T + B) / 2; y <= B; ++y)
        for (int32_t x = L; x < L + t; ++x) dib->SetPixel(x, y, colour);
    int32_t x0 = L;
    for (int32_t y = B; y >= T + 1; --y, ++x0)
        for (int32_t x = x0; x < x0 + t; ++x) dib->SetPixel(x, y, colour);
}

void CClipboardMark::Draw(CDIBView* view, bool on) {
    // The state is stored before the view is tested, so it is kept even when nothing can be drawn.
    m_bOn = on;
    if (!view) return;
    CDIB* off = view->GetOffscreenDib();
    if (!off) return;
    // Putting the clean piece back is what erases an earlier tick; the new tick must come after
    // it.
    if (m_pOwnPicture) {
        gfx::Rect whole;
        m_pOwnPicture->GetRect(whole);
        m_pOwnPicture->CopyTo(off, m_rect.left, m_rect.top, whole);
    }
    if (on) {
        CFadePalette* pal = view->GetViewPalette();
        const uint8_t black = static_cast<uint8_t>(pal ? pal->GetNearestPaletteIndex(0, 0, 0) : 0);
        DrawTick(off, m_rect, black);
    }
    view->AddDirtyRect(m_rect);
    view->PaintDirty();
    view->ClearDirtyRects();
}

// ---- Setup Clipboard ----

CSetupClipboard::CSetupClipboard() {
    RegisterRoom("clipboard", this);
    m_strTitle = "Setup Clipboard";
    m_nHelpContext = 132;
    m_nMusicState = 1;
    m_strPicture = "clipbrdx.dib";
    m_bStretchPicture = 1;
    m_hClipCursor = LoadCursor(kCursorClipboard);
    // If the clipboard cursor cannot be loaded, the room's ordinary cursor serves for the marks.
    if (!m_hClipCursor) m_hClipCursor = m_hCursor;
}

CSetupClipboard::~CSetupClipboard() = default;

void CSetupClipboard::Enter() {
    AddCommandHotSpotById(NewPolyRegion(kControls), 80, 5270);
    AddCallbackHotSpotById(NewPolyRegion(kNovice), &CSetupClipboard::OnNovice, 5271, m_hClipCursor);
    AddCallbackHotSpotById(NewPolyRegion(kVeteran), &CSetupClipboard::OnVeteran, 5272, m_hClipCursor);
    AddCallbackHotSpotById(NewPolyRegion(kAce), &CSetupClipboard::OnAce, 5273, m_hClipCursor);
    AddCallbackHotSpotById(NewPolyRegion(kIndicated), &CSetupClipboard::OnIndicatedAirspeed, 5276, m_hClipCursor);
    AddCallbackHotSpotById(NewPolyRegion(kTrue), &CSetupClipboard::OnTrueAirspeed, 5275, m_hClipCursor);
    AddCommandHotSpotById(NewPolyRegion(kCockpit), 83, 5274);
    AddRoomHotSpotById(NewPolyRegion(kBackLeft), "setup", 5277);
    AddRoomHotSpotById(NewPolyRegion(kBackRight), "setup", 5277);
    m_rcScreen = RECT{0, 0, 0, 0};
    COfflineRoom::Enter();
    // The marks are drawn after the base Enter; a mark that does not exist yet is skipped.
    RedrawMarks();
    g_GuideDlg.ShowGuide(5001, 5011);
}

void CSetupClipboard::Leave() {
    for (auto& m : m_pMarks) m.reset();
    COfflineRoom::Leave();
}

void CSetupClipboard::OnScreenLoaded() {
    // These factors come from the screen, while Place works out its own from the picture, and the
    // two differ when the picture is stretched. A screen 1280 wide gives fx 1.25.
    const double fx = static_cast<double>(m_rcScreen.right) / 1024.0;
    const double fy = static_cast<double>(m_rcScreen.bottom) / 768.0;
    for (int i = 0; i < 5; ++i) {
        m_pMarks[i] = std::make_unique<CClipboardMark>();
        m_pMarks[i]->SetDesignPoints(kMarkOutlines[i], 4);
        m_pMarks[i]->Place(m_pPicture.get());
        m_pMarks[i]->Scale(fx, fy);
    }
}

void CSetupClipboard::RedrawMarks() {
    CDIBView* view = GetFrontEndView();
    // A reality value outside 0 to 2 leaves all three level marks unticked.
    const int reality = g_User.GetReality();
    for (int i = 0; i < 3; ++i)
        if (m_pMarks[i]) m_pMarks[i]->Draw(view, reality == i);
    const bool ias = g_User.GetUseIAS() != 0;
    if (m_pMarks[3]) m_pMarks[3]->Draw(view, ias);
    if (m_pMarks[4]) m_pMarks[4]->Draw(view, !ias);
}

// Redraws a whole group so that one choice replaces another. The on argument is an index into all
// five marks, not into the group: SetMarks(3, 2, 4) clears mark 3 and ticks mark 4.
void CSetupClipboard::SetMarks(int first, int count, int on) {
    CDIBView* view = GetFrontEndView();
    for (int i = first; i < first + count; ++i)
        if (m_pMarks[i]) m_pMarks[i]->Draw(view, i == on);
}

void CSetupClipboard::OnNovice(int32_t, int32_t, int32_t) {
    // The setting is stored first, so it holds even if the clipboard is not the current room and
    // no mark can be redrawn.
    g_User.SetReality(0);
    if (CSetupClipboard* c = Clipboard()) c->SetMarks(0, 3, 0);
}
void CSetupClipboard::OnVeteran(int32_t, int32_t, int32_t) {
    g_User.SetReality(1);
    if (CSetupClipboard* c = Clipboard()) c->SetMarks(0, 3, 1);
}
void CSetupClipboard::OnAce(int32_t, int32_t, int32_t) {
    g_User.SetReality(2);
    if (CSetupClipboard* c = Clipboard()) c->SetMarks(0, 3, 2);
}
void CSetupClipboard::OnIndicatedAirspeed(int32_t, int32_t, int32_t) {
    g_User.SetUseIAS(1);
    if (CSetupClipboard* c = Clipboard()) c->SetMarks(3, 2, 3);
}
void CSetupClipboard::OnTrueAirspeed(int32_t, int32_t, int32_t) {
    g_User.SetUseIAS(0);
    if (CSetupClipboard* c = Clipboard()) c->SetMarks(3, 2, 4);
}
