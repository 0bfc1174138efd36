/*
 * Runs the life of a front-end room: loading its picture, fading it in and out, and turning mouse,
 * key and menu input into hot-spot actions. Enter sets the screen rectangle, scales the hot spots
 * and loads the picture, and only then makes the room active; Leave undoes this and frees the hot
 * spots, so they must be added again before the next Enter. ForwardViewMessage carries window
 * messages to the room's handlers. Rooms share one palette, the current-room pointer and the flags
 * for showing labels and changing music.
 */
#include "frontend/room.h"

#include <cstdio>

#include "core/data_file.h"
#include "core/system.h"
#include "core/user.h"
#include "frontend/dib_view.h"
#include "frontend/sound_manager.h"
#include "platform/ui/app.h"
#include "platform/base/files.h"
#include "platform/base/lz32.h"
#include "platform/base/string_table.h"
#include "screen/fade_palette.h"

// Holds plain pointers and owns no room; the destructor of a room takes its entries out.
std::map<std::string, CBaseRoom*> g_RoomRegistry;
CBaseRoom* g_pCurrentRoom = nullptr;
int32_t g_bShowAllLabels = 0;
// Set by FadeOut of the room being left and read by FadeIn of the room entered next, so it has to
// outlive both calls.
int32_t g_MusicChanging = 0;

CDIBView* GetFrontEndView() { return dynamic_cast<CDIBView*>(g_System.GetView()); }

CBaseRoom::CBaseRoom() : m_pPalette(&g_Palette), m_hCursor(LoadCursor(kCursorHotSpot)) {
    // Without the hot-spot cursor's image the pointing hand marks the hot spots.
    if (!m_hCursor) m_hCursor = LoadStandardCursor(IDC_HAND);
}

CBaseRoom::~CBaseRoom() {
    FreeHotSpots();
    if (g_pCurrentRoom == this) g_pCurrentRoom = nullptr;
    // The whole map is searched because one room may be registered under several names. erase
    // returns the next entry, which keeps the loop valid.
    for (auto it = g_RoomRegistry.begin(); it != g_RoomRegistry.end();) {
        if (it->second == this) it = g_RoomRegistry.erase(it);
        else ++it;
    }
}

void CBaseRoom::RegisterRoom(const std::string& name, CBaseRoom* room) { g_RoomRegistry[name] = room; }

CBaseRoom* CBaseRoom::FindRoom(const std::string& name) {
    auto it = g_RoomRegistry.find(name);
    return it == g_RoomRegistry.end() ? nullptr : it->second;
}

int CBaseRoom::AddHotSpot(CPolyRegion* region, const char* roomName, HotSpotCallback callback, UINT commandId,
                          UINT textId, const std::string& text, HCURSOR cursor) {
    auto spot = std::make_unique<CHotSpot>();
    spot->m_pRoomName = roomName;
    spot->m_pCallback = callback;
    spot->m_nCommandId = commandId;
    spot->m_nTextId = textId;
    spot->m_pTip = std::make_unique<CHotSpotTip>();
    spot->m_pTip->SetDesignRegion(region);
    // A text id other than 0 wins over the ready text, and a cursor of 0 means the room's own
    // hot-spot cursor.
    spot->m_pTip->SetTip(GetFrontEndView(), textId ? LoadString(textId) : text, cursor ? cursor : m_hCursor);
    m_HotSpots.push_back(std::move(spot));
    // The index holds until FreeHotSpots empties the list, which Leave does.
    return static_cast<int>(m_HotSpots.size()) - 1;
}

int CBaseRoom::AddCallbackHotSpot(CPolyRegion* r, HotSpotCallback cb, const std::string& text, HCURSOR c) {
    return AddHotSpot(r, nullptr, cb, 0, 0, text, c);
}
int CBaseRoom::AddCallbackHotSpotById(CPolyRegion* r, HotSpotCallback cb, UINT id, HCURSOR c) {
    return AddHotSpot(r, nullptr, cb, 0, id, {}, c);
}
int CBaseRoom::AddRoomHotSpotById(CPolyRegion* r, const char* name, UINT id, HCURSOR c) {
    return AddHotSpot(r, name, nullptr, 0, id, {}, c);
}
int CBaseRoom::AddCommandHotSpotById(CPolyRegion* r, UINT cmd, UINT id, HCURSOR c) {
    return AddHotSpot(r, nullptr, nullptr, cmd, id, {}, c);
}

void CBaseRoom::FreeHotSpots() { m_HotSpots.clear(); }

void CBaseRoom::HideHotSpotTips() {
    for (auto& h : m_HotSpots)
        if (h->m_pTip) h->m_pTip->HideTip();
}

int CBaseRoom::RebuildHotSpotTips() {
    for (auto& h : m_HotSpots) {
        if (!h->m_pTip) continue;
        // The cursor and text are fetched before DestroyTip, because SetTip needs them again
        // afterwards.
        const HCURSOR cursor = h->m_pTip->GetCursor() ? h->m_pTip->GetCursor() : m_hCursor;
        // A tip made from a ready text keeps that text.
        const std::string text = h->m_nTextId ? LoadString(h->m_nTextId)
                                 : h->m_pTip->GetTooltip() ? h->m_pTip->GetTooltip()->GetText()
                                                           : std::string();
        h->m_pTip->DestroyTip();
        h->m_pTip->SetTip(GetFrontEndView(), text, cursor);
    }
    return static_cast<int>(m_HotSpots.size());
}

void CBaseRoom::UpdateHotSpotTips(const POINT* pt) {
    if (!m_bActive) return;
    POINT p{};
    if (pt) {
        p = *pt;
    } else {
        GetCursorPos(&p);
        if (CDIBView* view = GetFrontEndView()) view->ScreenToClient(&p);
    }
    const bool always = g_User.GetTooltipsAlways() != 0;
    for (auto& h : m_HotSpots) {
        if (h->m_bDisabled || !h->m_pTip) continue;
        // The point matters only when neither the user setting nor the label flag asks for every
        // tip; then a tip shows under the point and hides elsewhere.
        if (always || g_bShowAllLabels || h->m_pTip->HitTest(p.x, p.y)) h->m_pTip->ShowTip();
        else h->m_pTip->HideTip();
    }
}

void CBaseRoom::SetPreviousRoom(CBaseRoom* room) {
    m_pPrevRoom = room;
    // A null room clears the pointer but keeps the last number, which GetRoomNumber reports for a
    // room without a number of its own.
    if (room) m_nPrevRoomNumber = room->GetRoomNumber();
}

int CBaseRoom::MessageBox(UINT stringId, UINT type) { return AfxMessageBox(LoadString(stringId), type); }

int CBaseRoom::DesignWidth() const {
    // Outlines are drawn for 820 across in unnumbered rooms and rooms with a player list,
    // otherwise for 1024. The height is chosen separately, by the text window.
    return (m_nRoomNumber == -1 || m_rcPlayerList.right - m_rcPlayerList.left > 0) ? 820 : 1024;
}
int CBaseRoom::DesignHeight() const { return m_rcTextWindow.bottom - m_rcTextWindow.top > 0 ? 599 : 768; }

void CBaseRoom::ScaleHotSpots() {
    // The right edge is the width less one: at 640 across with a design width of 820 the factor is
    // 639 / 820, about 0.78, so an outline point at 410 lands near 319.
    const double fx = static_cast<double>(m_rcScreen.right) / DesignWidth();
    const double fy = static_cast<double>(m_rcScreen.bottom) / DesignHeight();
    for (auto& h : m_HotSpots)
        if (h->m_pTip) h->m_pTip->Scale(fx, fy);
}

// The regions are scaled to the screen on entry, so the click point is already in their
// coordinates: it is passed to the action as it is, at screen size.
POINT CBaseRoom::FirePoint(POINT pt) const { return pt; }

void CBaseRoom::Enter() {
    int w, h;
    std::string art;
    switch (g_User.GetScreenResolution()) {
        case 1: w = 520; h = 380; art = "012"; break;
        case 2: w = 640; h = 468; art = "102"; break;
        default: w = 820; h = 599; art = "210"; break;
    }
    // Must come before ScaleHotSpots and LoadScreen, which both take their sizes from it.
    m_rcScreen = RECT{0, 0, w - 1, h - 1};
    ScaleHotSpots();
    LoadScreen(art, w, h);
    UpdateMusicState();
    // Set only after the fade-in has run, so clicks, tips and hot-spot cursors are ignored until
    // the picture is fully shown.
    m_bActive = 1;
    g_bShowAllLabels = 0;
}

int CBaseRoom::ReadPicture(const std::string& name) {
    CFile file;
    int lz = -1;
    int error = 0;
    int opened = g_System.OpenDataFile(kDirPictures, name, &file, &lz, CFile::modeRead, 1, CSystem::kNamePlain, 1,
                                       CSystem::kCdSearch, &error);
    // The compressed name is tried only when the plain one is not found.
    if (opened == 0)
        opened = g_System.OpenDataFile(kDirPictures, name, &file, &lz, CFile::modeRead, 1, CSystem::kNameCompressed,
                                       1, CSystem::kCdSearch, &error);
    m_pPicture = std::make_unique<CDIB>();
    int ok = 0;
    if (opened == 2) {
        ok = m_pPicture->ReadCompressedFile(lz, m_pPalette, 0, 0);
        LZClose(lz);
    } else if (opened == 1) {
        // The picture reader takes a stdio stream, so the opened file serves only to give its path
        // and is closed before being opened again.
        const std::string path = file.GetFilePath();
        file.Close();
        if (std::FILE* f = std::fopen(platform::ToHostPath(path).c_str(), "rb")) {
            ok = m_pPicture->ReadFile(f, m_pPalette, 0, 0);
            std::fclose(f);
        }
    }
    if (opened != 0 && !ok) {
        // A file that cannot be read shows as a missing one.
        opened = 0;
    }
    if (opened != 0 && m_pPalette) m_pPalette->Realize(1, 1);
    return opened;
}

void CBaseRoom::LoadScreen(std::string artSet, int width, int height) {
    if (m_strPicture.empty()) return;
    std::string name = m_strPicture;
    const size_t dot = name.rfind('.');
    // Only the first character of the art set is used, and it replaces the one before the last
    // dot: with set "102", "hallx.bmp" becomes "hall1.bmp". A name without a dot, or with its last
    // dot in front, stays unchanged.
    if (dot != std::string::npos && dot > 0 && !artSet.empty()) name[dot - 1] = artSet[0];
    m_nPictureSource = ReadPicture(name);
    if (m_nPictureSource == 0) {
        m_pPicture = std::make_unique<CDIB>();
        m_pPicture->Create(width, height, 0);
        // The labels of a room without a picture show for this visit only; the user's
        // tooltip setting stays as it was.
    } else if (m_bStretchPicture && m_pPicture->GetWidth() != m_rcScreen.right + 1) {
        auto stretched = std::make_unique<CDIB>();
        // The original picture is given up only once the stretched copy is complete; if either
        // step fails, it is shown at its own size.
        if (stretched->Create(m_rcScreen.right + 1, m_rcScreen.bottom + 1, 0) && stretched->StretchFrom(m_pPicture.get()))
            m_pPicture = std::move(stretched);
    }
    // The hook runs while m_pPicture exists and before it is shown. After LoadScreen the pointer
    // is null, so a room that changes its picture has to do it here.
    OnScreenLoaded();
    if (CDIBView* view = GetFrontEndView())
        view->ShowDib(m_pPalette, m_pPicture.get(), m_rcScreen.right + 1, m_rcScreen.bottom + 1);
    // Only a picture read from a file is faded in, and Leave applies the same test before fading
    // out. The blank substitute is just drawn.
    if (m_nPictureSource != 0) FadeIn();
    else if (CDIBView* view = GetFrontEndView()) view->Refresh();
    m_pPicture.reset();
}

void CBaseRoom::Leave() {
    // Cleared before the fade, so that input arriving meanwhile finds the room inactive.
    m_bActive = 0;
    HideHotSpotTips();
    FreeHotSpots();
    if (m_nPictureSource != 0) FadeOut();
}

void CBaseRoom::FadeOut() {
    CDIBView* view = GetFrontEndView();
    const int volume = g_User.GetMusicVolume();
    // The current room is expected to be the next one already. If it still is this room, the
    // states match and the music plays on without a ramp.
    g_MusicChanging = !(g_pCurrentRoom && g_pCurrentRoom->GetMusicState() == m_nMusicState);
    RGBTRIPLE black{};
    if (m_pPalette) m_pPalette->BeginFadeOut(black, 20);
    for (int i = 0; i < 20; ++i) {
        if (m_pPalette) m_pPalette->FadeOutStep();
        if (view) {
            view->UpdateColorTable();
            view->Refresh();
            view->UpdateWindow();
        }
        if (g_MusicChanging) {
            // Falls to silence over the 20 steps: from volume 100 it gives 100 at step 0, 52 at
            // step 9 and 0 at step 19.
            GetSound().SetMasterVolume(static_cast<int>(volume * (19 - i) / 19.0));
            GetSound().Update();
        }
    }
    if (view) view->Clear();
    if (g_MusicChanging) {
        GetSound().SetMusicState(0);
        GetSound().StopMusic();
        GetSound().Update();
        // Raised again only after the music has stopped, so that the old music does not come back
        // at full volume.
        GetSound().SetMasterVolume(127);
    }
}

void CBaseRoom::FadeIn() {
    CDIBView* view = GetFrontEndView();
    const int volume = g_User.GetMusicVolume();
    RGBTRIPLE black{};
    if (m_pPalette) {
        m_pPalette->BeginFadeIn(black, 20);
        // This step and the 19 in the loop make up the 20 announced to BeginFadeIn.
        m_pPalette->FadeInStep();
    }
    if (view) {
        view->UpdateColorTable();
        view->Refresh();
    }
    for (int i = 1; i < 20; ++i) {
        if (m_pPalette) m_pPalette->FadeInStep();
        if (view) {
            view->UpdateColorTable();
            view->Refresh();
            view->UpdateWindow();
        }
        if (g_MusicChanging) {
            // Mirrors the ramp of FadeOut: volume 100 starts at 5 for step 1 and is back at 100
            // for step 19.
            GetSound().SetMasterVolume(static_cast<int>(volume * i / 19.0));
            GetSound().Update();
        }
    }
}

void CBaseRoom::OnDraw() {
    if (CDIBView* view = GetFrontEndView()) view->Refresh();
}

void CBaseRoom::OnLButtonDown(UINT flags, POINT pt) {
    if (!m_bActive) return;
    for (auto& h : m_HotSpots) {
        // Hot spots are tried in the order they were added, so the earlier one wins where two
        // overlap.
        if (h->m_bDisabled || !h->m_pTip || !h->m_pTip->HitTest(pt.x, pt.y)) continue;
        h->m_pTip->HideTip();
        if (CDIBView* view = GetFrontEndView()) view->UpdateWindow();
        const POINT fp = FirePoint(pt);
        h->Fire(static_cast<int32_t>(flags), fp.x, fp.y);
        // Returning at once matters: an action that leaves the room frees the hot spots, and the
        // loop would go on over destroyed entries.
        return;
    }
}

void CBaseRoom::OnMouseMove(UINT, POINT pt) { UpdateHotSpotTips(&pt); }

bool CBaseRoom::OnCmdMsg(UINT id) {
    for (auto& h : m_HotSpots) {
        // Hot spots made from a ready text have text id 0, so command 0 is kept from matching
        // them.
        if (h->m_bDisabled || h->m_nTextId != id || id == 0) continue;
        POINT p;
        // A command carries no position, so the cursor's place stands in for the click point.
        GetCursorPos(&p);
        if (CDIBView* view = GetFrontEndView()) view->ScreenToClient(&p);
        const POINT fp = FirePoint(p);
        h->Fire(0, fp.x, fp.y);
        return true;
    }
    return false;
}

void CBaseRoom::OnRButtonDown(UINT, POINT pt) {
    CDIBView* view = GetFrontEndView();
    CArenaMenu menu;
    menu.CreatePopupMenu();
    if (g_pCurrentRoom) g_pCurrentRoom->BuildPopupMenu(view, &menu);
    // The menu is placed in screen coordinates, while the click arrives in those of the view.
    if (view) view->ClientToScreen(&pt);
    menu.Track(TPM_LEFTBUTTON, pt.x, pt.y, view);
}

void CBaseRoom::OnSysKeyDown(UINT key, UINT, UINT) {
    // A held key repeats its message; testing the flag lets only the first one update the tips.
    if (key == VK_MENU && m_bActive && !g_bShowAllLabels) {
        g_bShowAllLabels = 1;
        UpdateHotSpotTips();
    }
}

void CBaseRoom::OnSysKeyUp(UINT key, UINT, UINT flags) {
    if (key == VK_MENU || (flags & 0x2000)) {
        g_bShowAllLabels = 0;
        UpdateHotSpotTips();
    }
}

bool CBaseRoom::OnSetCursor(POINT pt) {
    // While a menu is open the hot spots leave the cursor alone.
    if (!m_bActive || g_MenuDepth > 0) return false;
    for (auto& h : m_HotSpots) {
        if (h->m_bDisabled || !h->m_pTip || !h->m_pTip->HitTest(pt.x, pt.y)) continue;
        ::SetCursor(h->m_pTip->GetCursor());
        return true;
    }
    return false;
}

void CBaseRoom::UpdateMusicState() { GetSound().SetMusicState(m_nMusicState); }
void CBaseRoom::Heartbeat() { GetSound().Update(); }

void CBaseRoom::Help() {
    if (CWinApp* app = AfxGetApp()) app->WinHelp(0x20000 + static_cast<DWORD>(m_nHelpContext));
}

LRESULT ForwardViewMessage(CBaseRoom* room, CWnd& view, UINT msg, WPARAM w, LPARAM l) {
    // These macros keep the sign, so a point left of or above the view stays negative.
    const POINT pt{GET_X_LPARAM(l), GET_Y_LPARAM(l)};
    // For mouse messages this holds the button and key state, for key messages the key code.
    const UINT flags = static_cast<UINT>(w);
    if (!room) return 0;
    const UINT repeat = static_cast<UINT>(l & 0xFFFF), kflags = static_cast<UINT>((l >> 16) & 0xFFFF);
    switch (msg) {
        case WM_LBUTTONDOWN: room->OnLButtonDown(flags, pt); break;
        case WM_LBUTTONUP: room->OnLButtonUp(flags, pt); break;
        case WM_LBUTTONDBLCLK: room->OnLButtonDblClk(flags, pt); break;
        case WM_RBUTTONDOWN: room->OnRButtonDown(flags, pt); break;
        case WM_RBUTTONUP: room->OnRButtonUp(flags, pt); break;
        case WM_RBUTTONDBLCLK: room->OnRButtonDblClk(flags, pt); break;
        case WM_MOUSEMOVE: room->OnMouseMove(flags, pt); break;
        case WM_KEYDOWN: room->OnKeyDown(flags, repeat, kflags); break;
        case WM_KEYUP: room->OnKeyUp(flags, repeat, kflags); break;
        case WM_SYSKEYDOWN: room->OnSysKeyDown(flags, repeat, kflags); break;
        case WM_SYSKEYUP: room->OnSysKeyUp(flags, repeat, kflags); break;
        case WM_CHAR: room->OnChar(flags, repeat, kflags); break;
        case WM_TIMER: room->OnTimer(w); break;
        // Alt may have been released while another window had the focus, so regaining it acts as
        // that release and ends the showing of all labels.
        case WM_SETFOCUS: room->OnSysKeyUp(VK_MENU, 0, 0x2000); break;
        case WM_SETCURSOR: {
            // This message has no mouse position in its parameters, so the cursor is asked for it.
            POINT c;
            GetCursorPos(&c);
            view.ScreenToClient(&c);
            if (room->OnSetCursor(c)) return 1;
            ::SetCursor(LoadStandardCursor(IDC_ARROW));
            return 0;
        }
        default: break;
    }
    return 0;
}
