// The reference rooms: the reference manual page of one type (three drawings, the turning
// model, the tabbed text page, zoom and chart windows) and the table of contents.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "frontend/dib_popup.h"
#include "frontend/offline_front.h"
#include "frontend/reference_book.h"
#include "platform/gfx/surface.h"

// The types of the contents page in order: the page order of Back and Next.
extern std::vector<int> g_ReferenceTypes;

void RegisterReferenceStrings();

// The zoom window: a background stretched over the front-end view with an inset in a design
// rectangle, closed by its Back hot spot, Esc or its right-click menu.
class CZoomWnd : public CDibPopupWnd {
public:
    CZoomWnd();
    // Non-zero when the window exists (hidden); 0 when a picture is missing.
    int Create(const std::string& background, const std::string& inset, const DesignRect& insetRect);
    int InitPicture() override;
    // The composed picture (background with the inset, where a picture child CZoomPicture
    // would hold them), for tests.
    const CDlgDib& Composed() const { return m_Picture; }
    std::string m_strBackgroundName, m_strInsetName;

private:
    DesignRect m_insetRect{};
};

class CReferenceRoom : public COfflineRoom {
public:
    CReferenceRoom();
    ~CReferenceRoom() override;
    void Enter() override;
    void Leave() override;
    void OnScreenLoaded() override;
    void OnLButtonDown(UINT flags, POINT pt) override;
    void OnLButtonUp(UINT flags, POINT pt) override;
    void OnMouseMove(UINT flags, POINT pt) override;
    void OnRButtonDown(UINT flags, POINT pt) override;
    void OnKeyDown(UINT key, UINT repeat, UINT flags) override;
    void OnTimer(UINT_PTR id) override;
    void BuildPopupMenu(CWnd* wnd, CArenaMenu* menu) override;
    bool OnCmdMsg(UINT id) override;

    // Hot-spot and key actions.
    void SelectTab(int tab);
    void ScrollPage(int direction);  // -1 Back (Page Up), +1 More (Page Down)
    void RotateModel(int action);
    void OpenZoom(int slot);   // 0 side, 1 top, 2 front
    void OpenChart(int kind);  // 0 climb, 1 turn, 2 speed
    void TurnPage(int direction);
    // The check ride (aircraft) or test drive (vehicles): the theater the take-off settings
    // name loaded, the field chosen, and the front end left for a local flight without a
    // mission in the page's type; the flight comes back to this room.
    void OnCheckRide();
    // Command 5998 "Customize Takeoff Settings" of the room menu: the take-off settings
    // dialog, and on OK the same flight from the field it chose.
    void OnCustomizeTakeoff();
    // The check ride's object data file (the profile's "Flight"/"Terrain", else the
    // theater's own) and its theater load; tests put their own loader.
    std::string GetTerrainName() const;
    std::function<int32_t(const std::string& terrainFile, const std::string& objectFile)> m_loadTheater;

    // What the page shows (for tests and drawing).
    int m_nType = 2;
    bool m_bPlain = false;
    std::string m_strPrefix;
    std::string m_strClass = "_____";
    char m_cDigit = '2';
    int m_nTab = 0, m_nScroll = 0, m_nLinesPerPage = 1;
    SpecSections m_wrapped;
    ReferenceModel m_model;
    int m_bDragging = 0;
    POINT m_ptDrag{};
    UINT_PTR m_nModelTimer = 0;
    RECT m_rcModel{}, m_rcText{}, m_rcDrawing[3]{}, m_rcTab[3]{};
    int m_nChartSpot[3] = {-1, -1, -1};  // climb, turn, speed
    std::array<std::unique_ptr<CZoomWnd>, 9> m_zoom;
    std::vector<uint8_t> m_modelBuffer;
    int m_nModelWidth = 0, m_nModelHeight = 0;
    int m_nRenders = 0;  // model renders so far (for tests)

private:
    void LayOut();
    void StopModel();
    void LeaveForCheckRide(const std::string& objectFile);
    void Redraw();
    void DrawPage(gfx::Surface8& s);
    void RenderModelInto(gfx::Surface8& s);
    std::unique_ptr<CDIB> m_pClean;  // the room picture before the page is drawn on it
    std::unique_ptr<CDlgDib> m_pDrawing[3];
};

class CReferenceTocRoom : public COfflineRoom {
public:
    CReferenceTocRoom();
    void Enter() override;
    void OnScreenLoaded() override;
    void OnLButtonDown(UINT flags, POINT pt) override;
    void OnMouseMove(UINT flags, POINT pt) override;

    // The row under a point: -1 outside the entries.
    int RowAt(POINT pt) const;
    std::vector<std::string> Rows() const;

    int m_nHovered = -1;
    RECT m_rcPage{};
    int m_nRowHeight = 1;

private:
    void Redraw();
    std::unique_ptr<CDIB> m_pClean;
};
