// The mission orders window: a 640 x 480 picture popup that shows a mission's description
// and the player group's orders as pages of text under "MISSION ORDERS" or "CAMPAIGN
// ORDERS", with Accept and Decline hot spots that answer the window that opened it.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "frontend/dib_popup.h"

// The lines of the two texts: each cut at its line feeds (a carriage return before a line
// feed is dropped, an empty line holds one space, a last part without a line feed is a
// line of its own, whole); one line holding a space between the mission text and the orders.
std::vector<std::string> SplitOrdersText(const std::string& missionText, const std::string& ordersText);

// Cuts every line wider than `limit` into whole words (each with its following spaces)
// that fit, the rest going on the next line, which is cut in turn. A word wider than the
// limit alone is cut between characters.
void WrapOrdersLines(std::vector<std::string>& lines, int32_t limit,
                     const std::function<int32_t(const std::string&)>& width);

// The text's pages.
class OrdersPages {
public:
    void SetLines(std::vector<std::string> lines) {
        m_lines = std::move(lines);
        m_page = 0;
    }
    void SetLinesPerPage(int32_t n) { m_perPage = n > 0 ? n : 1; }
    const std::vector<std::string>& Lines() const { return m_lines; }
    std::vector<std::string>& Lines() { return m_lines; }
    int32_t Page() const { return m_page; }
    int32_t LastPage() const { return m_lines.empty() ? 0 : (static_cast<int32_t>(m_lines.size()) - 1) / m_perPage; }
    int32_t LinesPerPage() const { return m_perPage; }
    bool NextPage() { return m_page < LastPage() ? (++m_page, true) : false; }
    bool PrevPage() { return m_page > 0 ? (--m_page, true) : false; }
    bool ShowsUpArrow() const { return m_page > 0; }
    bool ShowsDownArrow() const { return m_page < LastPage(); }
    // The lines of the current page.
    std::vector<std::string> PageLines() const;

private:
    std::vector<std::string> m_lines;
    int32_t m_page = 0;
    int32_t m_perPage = 1;
};

class CBriefingOrdersWnd;

// The text area: the picture with the title, the page's lines and the paging arrows.
class CBriefingOrdersPane : public CDIBWnd {
public:
    CBriefingOrdersPane();
    void Layout();
    std::unique_ptr<gfx::Canvas32> Render();
    void NextPage();
    void PrevPage();

    OrdersPages m_pages;
    std::string m_strTitle;
    RECT m_rcTitle{}, m_rcText{}, m_rcUp{}, m_rcDown{};
    int32_t m_bWrapped = 0;

private:
    LRESULT OnPaintPane(WPARAM, LPARAM);
    LRESULT OnLButtonDownPane(WPARAM, LPARAM);
    LRESULT OnRButtonDownPane(WPARAM, LPARAM);
    gfx::Font m_font = gfx::Font::Points("Arial", 9);
};

class CBriefingOrdersWnd : public CDibPopupWnd {
public:
    static constexpr UINT kCmdHelp = 150, kCmdHelpKey = 1094, kCmdBack = 151, kCmdMore = 152;
    static constexpr int32_t kWidth = 640, kHeight = 480;

    CBriefingOrdersWnd();
    ~CBriefingOrdersWnd() override;
    // Creates the window: with an owner 20 pixels right of and below it (at its corner when
    // that would leave the screen), without one centred; returns the created flag.
    int Create(CWnd* owner);
    // The window's corner for an owner at (x, y) on a screen of w x h.
    static POINT PlaceFor(const RECT* owner, int32_t screenW, int32_t screenH);
    // Replaces the pages; the orders text is consumed.
    void SetText(const std::string& missionText, std::string& ordersText);
    void Redraw();

    int InitPicture() override;
    void HidePopup() override;
    void EndPopup() override;
    bool OnCommand(WPARAM wParam, LPARAM lParam) override;

    int32_t m_bCreated = 0;
    int32_t m_bCampaign = 0;
    std::string m_strOrders, m_strMission;
    CBriefingOrdersPane m_pane;
    CWnd* m_pOwner = nullptr;
};
