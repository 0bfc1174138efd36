// The player list of the online view: an owner-drawn list of the players in the current
// online room, two text lines a row (handle; ID and country letter), kept sorted by the
// chosen key, with a multiple selection the chat line sends to. Each row refers to a
// CPlayerItem of g_KnownPlayers by its player id; the list never owns an item.
//
// And the group list beside it: the "All" row that sends chat to the whole room.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "online/known_players.h"
#include "platform/gfx/draw.h"
#include "platform/ui/wnd.h"

class CArenaMenu;

class CPlayerList : public CWnd, public IPlayerRows {
public:
    static constexpr UINT kId = 100;
    static constexpr gfx::Rgb kBack = 0xC0C0C0, kBackSelected = 0x808080;
    // Commands of the right-button menu.
    static constexpr UINT kCmdInfo = 21, kCmdDuel = 22, kCmdSortHandle = 24, kCmdSortId = 25, kCmdSortLabel = 26,
                          kCmdSortCountry = 27, kCmdCreateGroup = 28, kCmdScore = 29, kCmdGroupInfo = 30,
                          kCmdGroupScore = 31, kCmdInvite = 34;

    CPlayerList();
    ~CPlayerList() override;

    bool Create(const RECT& rect, CWnd* parent, UINT id);
    // Every row takes this height; scrolling and hit tests use the same value.
    void SetItemHeight(int32_t height) { m_nRowHeight = height > 0 ? height : 1; }
    int32_t GetItemHeight() const { return m_nRowHeight; }

    // --- IPlayerRows ---
    bool IsShown() const override { return IsWindow() && IsWindowVisible(); }
    CPlayerItem* LookupItem(int16_t id) const override;
    void AddItem(CPlayerItem* item) override;
    void RemovePlayer(int16_t id) override;
    void RedrawPlayer(int16_t id) override;
    void Sort() override;
    void RemoveAllRows() override;
    int32_t RowCount() const override { return static_cast<int32_t>(m_rows.size()); }
    std::vector<int16_t> SelectedIds() const override;
    bool AllGroupSelected() const override;

    bool FindPlayer(int16_t id) const { return m_idMap.count(id) != 0; }
    // Deletes every row but the user's own and clears the selection.
    void ResetContent();
    // Row -1: every row.
    void SetSel(int32_t row, bool on);
    bool GetSel(int32_t row) const;
    int16_t GetItemData(int32_t row) const { return m_rows[static_cast<size_t>(row)]; }
    int32_t GetTopIndex() const { return m_nTopIndex; }
    void SetTopIndex(int32_t top);
    int32_t GetSortMode() const { return m_nSortMode; }
    // The row under a point of the client area, -1 past the last row.
    int32_t ItemFromPoint(POINT pt) const;
    // Comparison of two rows' players by the sort mode (-1, 0, 1; the country mode 1 or 0).
    int CompareItem(int16_t first, int16_t second) const;
    // One host message with (2, kind) and the ID of every selected row.
    void GroupHelper(int kind);
    void BuildMenu(CArenaMenu& menu);
    bool OnCommand(WPARAM wParam, LPARAM lParam) override;
    std::unique_ptr<gfx::Canvas32> Render() const;

private:
    LRESULT OnPaint(WPARAM, LPARAM);
    LRESULT OnLButtonDown(WPARAM, LPARAM);
    LRESULT OnLButtonUp(WPARAM, LPARAM);
    LRESULT OnRButtonDown(WPARAM, LPARAM);
    LRESULT OnMouseWheel(WPARAM, LPARAM);
    LRESULT OnKey(UINT msg, WPARAM, LPARAM);
    LRESULT OnSetCursor(WPARAM, LPARAM);
    void SetSortMode(int32_t mode);
    void DrawRow(gfx::Canvas32& c, int32_t row, int32_t top) const;
    int32_t VisibleRows() const;
    void DeleteRow(int32_t row);

    std::vector<int16_t> m_rows;   // item data: the player id of each row
    std::vector<uint8_t> m_sel;    // the rows' selection
    std::map<int16_t, CPlayerItem*> m_idMap;
    CPlayerItem* m_pLastAdded = nullptr;
    CPlayerItem* m_pContextItem = nullptr;
    int32_t m_nSortMode = 0;
    int32_t m_nRowHeight = 35;
    int32_t m_nTopIndex = 0;
    bool m_bClickHandled = false;
    gfx::Font m_font = gfx::Font::Points("MS Sans Serif", 8);
};

// The group list: its first row "All" stands for the whole room.
class CGroupList : public CWnd {
public:
    static constexpr UINT kId = 101;
    bool Create(const RECT& rect, CWnd* parent, UINT id);
    void ResetContent();
    // Row 0 is "All"; -1 clears the selection.
    void SetCurSel(int32_t row);
    int32_t GetCurSel() const { return m_nCurSel; }
    int32_t GetCount() const { return static_cast<int32_t>(m_rows.size()); }
    std::unique_ptr<gfx::Canvas32> Render() const;

private:
    LRESULT OnPaint(WPARAM, LPARAM);
    LRESULT OnLButtonDown(WPARAM, LPARAM);
    std::vector<std::string> m_rows{"All"};
    int32_t m_nCurSel = 0;
    int32_t m_nRowHeight = 18;
    gfx::Font m_font = gfx::Font::Points("MS Sans Serif", 8);
};

// The lists of the online view while it shows them (null otherwise).
extern CPlayerList* g_pPlayerList;
extern CGroupList* g_pGroupList;
