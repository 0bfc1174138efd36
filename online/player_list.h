// The player list of the online view: an owner-drawn list of the players in the current
// online room, two text lines a row (handle; ID and country letter), kept sorted by the
// chosen key, with a multiple selection the chat line sends to. Each row refers to a
// CPlayerItem of g_KnownPlayers by its player id; the list never owns an item. Selected
// rows dragged onto the group list (or "Create Group") make a group of them.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "online/known_players.h"
#include "online/player_groups.h"
#include "platform/gfx/draw.h"
#include "platform/ui/wnd.h"

class CArenaMenu;

// The status picture a row shows in a room: 0 the crew's (the ready rooms), 1 the briefing
// status (the briefing room), -1 none.
int PlayerRowIconColumn(int32_t roomNumber, const std::string& roomTitle);

class CPlayerList : public CWnd, public IPlayerRows {
public:
    static constexpr UINT kId = 100;
    static constexpr gfx::Rgb kBack = 0xC0C0C0, kBackSelected = 0x808080;
    // Commands of the right-button menu.
    static constexpr UINT kCmdInfo = 21, kCmdDuel = 22, kCmdSortHandle = 24, kCmdSortId = 25, kCmdSortLabel = 26,
                          kCmdSortCountry = 27, kCmdCreateGroup = 28, kCmdScore = 29, kCmdGroupInfo = 30,
                          kCmdGroupScore = 31, kCmdInvite = 34;
    // The crew commands the rooms add to the menu: join the player's crew, invite him.
    static constexpr UINT kCmdJoinCrew = 32806, kCmdInviteToCrew = 32807;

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
    // A group of the selected rows in the group list (command 28, a drop on the group list);
    // the group's row, or -1.
    int32_t CreateGroup();
    bool IsDragging() const { return m_bDragging; }
    void BuildMenu(CArenaMenu& menu);
    // The row the right button was pressed on (null: none).
    CPlayerItem* ContextItem() const { return m_pContextItem; }
    bool OnCommand(WPARAM wParam, LPARAM lParam) override;
    std::unique_ptr<gfx::Canvas32> Render() const;

private:
    LRESULT OnPaint(WPARAM, LPARAM);
    LRESULT OnLButtonDown(WPARAM, LPARAM);
    LRESULT OnLButtonUp(WPARAM, LPARAM);
    LRESULT OnMouseMove(WPARAM, LPARAM);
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
    // A drag of the selected rows: the press recorded by the first move with the button down,
    // the drag running once the pointer went more than 10 pixels from it.
    bool m_bDragging = false;
    bool m_bPressRecorded = false;
    POINT m_ptPress{};
    gfx::Font m_font = gfx::Font::Points("MS Sans Serif", 8);
};

// The player list of the online view while it exists (null otherwise).
extern CPlayerList* g_pPlayerList;

// A command the player or group list does not handle itself: the current room's, else the
// online view's (help is sent, everything else posted).
bool PassListCommand(UINT id);
