// The picture windows that float over a room: a picture with labelled hot spots, dragged
// by an area of its picture, closed by Esc, and able to run a modal loop of its own that
// ends on OK or Cancel.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "frontend/dlg_dib.h"
#include "frontend/hot_spots.h"
#include "platform/ui/drag_frame.h"

inline constexpr DWORD WS_VISIBLE = 0x10000000;
inline constexpr DWORD WS_CHILD = 0x40000000;

struct DibPopupParams {
    std::string picture;
    int left = 0, top = 0, right = 0, bottom = 0;
    DWORD style = WS_CHILD | WS_VISIBLE;
    DWORD exStyle = 0;
    CWnd* parent = nullptr;  // null: the front-end view
};

class CDibPopupWnd : public CWnd {
public:
    CDibPopupWnd();
    ~CDibPopupWnd() override;

    int Create(const DibPopupParams& params);

    virtual int InitPicture();
    virtual void EndPopup();
    virtual void HidePopup();

    int AddHotSpot(CPolyRegion* region, UINT textId, UINT command);
    // Shows the tips under the point (client coordinates), all of them while Alt is held
    // or the tips show all the time; without a point, the cursor's.
    void UpdateHotSpotTips(const POINT* pt = nullptr);
    // Every tip of the window hidden (they come back with the pointer on the window).
    void HideHotSpotTips();

    bool IsDragging() const { return m_bDragging; }
    // The outline shown while dragging (null before the first drag).
    const CDragFrame* GetDragFrame() const { return m_pDragFrame.get(); }
    const RECT& DragRect() const { return m_rcDrag; }
    int TipUpdates() const { return m_nTipUpdates; }

    CDlgDib m_Picture;
    std::string m_strPicture;
    struct Spot {
        std::unique_ptr<CHotSpotTip> tip;
        UINT command = 0;
    };
    std::vector<Spot> m_HotSpots;
    HCURSOR m_hCursor = 0;
    RECT m_rcDragArea{};

    // Seen during the last drag's end (for tests): the tooltip settings while the window
    // moved.
    int m_nMoveAlways = -1, m_nMoveEnabled = -1;

protected:
    // WM_SHOWWINDOW: the hot spots' tips shown or hidden with the window.
    LRESULT OnShowWindow(WPARAM show, LPARAM);
    // The labels of the room and of the other popups hidden for this window's.
    void QuietLabelsBelow();

private:
    LRESULT OnMouseMove(WPARAM, LPARAM);
    LRESULT OnLButtonDown(WPARAM, LPARAM);
    LRESULT OnLButtonUp(WPARAM, LPARAM);
    void EndDrag(bool move);
    void DrawFrame(const RECT& r, const RECT* last);

    bool m_bDragging = false;
    POINT m_ptLast{};
    RECT m_rcDrag{};
    RECT m_rcDragLast{};
    std::unique_ptr<CDragFrame> m_pDragFrame;
    int m_nTipUpdates = 0;
};
