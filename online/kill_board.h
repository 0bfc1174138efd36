// The kill board: a picture popup of the headquarters showing one of the five score boards
// the host keeps (individual fighter and bomber rankings, country rankings, fighter and
// bomber squadron rankings). Buttons on the picture switch boards; the right-button menu
// asks for a player's or a squadron's information and saves the board to a text file. The
// last board shown is kept in the profile and asked for first next time.
//
// The rows of a reply are read by ReadKillBoardRows, a plain function the tests drive; the
// window only lays them out. Rows may carry other players' e-mail addresses: they are shown
// and written only to a file the player saves himself, never to the room text or the logs.
#pragma once

#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "frontend/dib_popup.h"
#include "frontend/grid_box.h"
#include "net/host_message.h"

struct KillBoardColumn {
    const char* key;
    int32_t width;
    UINT title;
};

struct KillBoardButton {
    int16_t kind;
    UINT command;
    UINT label;
    RECT rect;
};

inline constexpr int16_t kDefaultKillBoard = 5;
inline constexpr const char* kKillBoardSection = "Settings";
inline constexpr const char* kKillBoardKey = "KillBoardType";

// The five boards' buttons, in the order of the right-button menu.
std::span<const KillBoardButton> KillBoardButtons();
// The button of a board kind or of a command (null when there is none).
const KillBoardButton* KillBoardButtonOfKind(int16_t kind);
const KillBoardButton* KillBoardButtonOfCommand(UINT command);
// The columns of a board kind (empty for a kind without rows, such as 20).
std::span<const KillBoardColumn> KillBoardColumns(int16_t kind);
// Whether (2, kind) is a kill board reply.
bool IsKillBoardReply(int16_t kind);
// The rows of one reply of board `kind`, read from the message's read position; `shown` is
// the number of rows already on the board (the squadron boards' rank goes on from it). An
// entry cut short ends the reply: its row is not added.
std::vector<std::string> ReadKillBoardRows(CHostMessage& message, int16_t kind, int32_t shown);
// The board kind kept in the profile (5 when none).
int16_t StoredKillBoardKind();

// The items of the right-button menu: a click on row `row` (-1 below the rows).
struct KillBoardMenuItem {
    UINT command;
    UINT label;
};
std::vector<KillBoardMenuItem> KillBoardMenu(int16_t kind, int32_t row);
// The text written by Save to file: the column titles each followed by a tab, then one line
// per row.
std::string KillBoardFileText(int16_t kind, const std::vector<std::string>& rows);

class CKillBoardWnd : public CDibPopupWnd {
public:
    static constexpr UINT kCmdPlayerInfo = 21, kCmdSquadronInfo = 123, kCmdSave = 53, kCmdHelp = 57670,
                          kCmdHelpKey = 1094, kCmdClose = 2;

    CKillBoardWnd();
    ~CKillBoardWnd() override;
    int Create(CWnd* parent);
    int InitPicture() override;
    void HidePopup() override;
    void EndPopup() override { HidePopup(); }
    bool OnCommand(WPARAM wParam, LPARAM lParam) override;

    // One reply (2, k): the read position after the id.
    void OnHostBoard(CHostMessage message);
    void ShowBoard();
    void SelectBoard(UINT command);
    void StopBoard();
    // The grid emptied (a board asked for again starts afresh).
    void ClearRows();
    void OnOpenMenu();
    void OnPlayerInfo();
    void OnSquadronInfo();
    void OnSaveToFile();
    // Writes the board to path (the "File Already Exists" question asked first); false when
    // nothing was written.
    bool SaveTo(const std::string& path);

    int16_t Kind() const { return m_id.GetKind(); }
    const std::vector<std::string>& Rows() const { return m_rows; }
    int32_t RowsReceived() const { return m_nRowsReceived; }
    int32_t ClickedRow() const { return m_nClickedRow; }
    void SetClickedRow(int32_t row) { m_nClickedRow = row; }

    CGridBox m_grid;

private:
    void KeepKind() const;
    void SendStop() const;
    // The tab-separated field i of the clicked row (empty when there is none).
    std::string ClickedField(int i) const;

    int32_t m_nRowsReceived = 0;
    int32_t m_bSetUp = 0;
    CHostMsgId m_id{2, 0};
    int32_t m_nClickedRow = -1;
    std::vector<std::string> m_rows;
};

// The headquarters' side of the board: whether the player asked for a board, and the
// window made by the first reply that was asked for.
class CKillBoardHolder {
public:
    // Command 91: asks for the board last shown.
    void Ask();
    // A typed line beginning "/ra" asks too (the common parser sends it on).
    void MarkAsked() { m_bAsked = 1; }
    bool Asked() const { return m_bAsked != 0; }
    // A reply (2,5), (2,18) to (2,22).
    void OnReply(CHostMessage message);
    // Enter forgets an old request; Leave closes the window.
    void Reset() { m_bAsked = 0; }
    void Close();
    CKillBoardWnd* Window() const { return m_pWnd.get(); }

private:
    int32_t m_bAsked = 0;
    std::unique_ptr<CKillBoardWnd> m_pWnd;
};

void RegisterBoardStrings();
