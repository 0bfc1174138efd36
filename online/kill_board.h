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
#include "online/headquarters.h"

// What the kill board and the roster share: a 640 x 480 popup at the screen's corner,
// dragged by its top strip; its picture's buttons; the host requests they send, without
// fields or with one CPID.
void CreateBoardPopup(CDibPopupWnd& wnd, CWnd* parent);
struct BoardSpot {
    RECT rect;
    UINT text, command;
};
void AddBoardSpots(CDibPopupWnd& wnd, std::span<const BoardSpot> spots);
void SendBoardRequest(int16_t cls, int16_t kind);
void SendBoardRequest(int16_t cls, int16_t kind, const std::string& cpid);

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
    // The window's end: the board stopped and its kind kept.
    void DestroyBoard();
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

// The window as the headquarters drives it: made on the first reply asked for.
class CKillBoardWindow : public IKillBoardWindow {
public:
    CKillBoardWindow();
    bool Exists() const override { return m_wnd.IsWindow(); }
    void EmptyRows() override { m_wnd.ClearRows(); }
    void Show() override { m_wnd.ShowBoard(); }
    void OnKillBoardReply(CHostMessage message) override { m_wnd.OnHostBoard(message); }
    void Destroy() override { m_wnd.DestroyBoard(); }
    CKillBoardWnd& Wnd() { return m_wnd; }

private:
    CKillBoardWnd m_wnd;
};

// The headquarters' board maker (installed by the program's online rooms).
void InstallKillBoard();

void RegisterBoardStrings();
