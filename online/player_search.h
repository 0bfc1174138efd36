// What the host knows about other players: the Player Search form (players online by CPID,
// by their C.O.'s CPID, by handle or by squadron), the Player List of its answers (sorted
// by a column, the way to the arena a player is in), the Player Information of one player
// (2,9) and his Player Score (2,8) in one or two eras. The replies are read by plain
// functions (ReadPlayerInfo, ReadPlayerScore) and the list's order by SortPlayerResults;
// the dialogs show what they return.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "frontend/grid_list.h"
#include "net/host_message.h"
#include "platform/ui/dialog.h"

// ---- Player Search ----
inline constexpr const char* kPlayerSearchSection = "Player Search";
// The search type of a radio button (0 CPID, 1 C.O. CPID, 2 handle, 3 squadron) and back.
int SearchTypeOfProfile(int stored);
int SearchButtonOfType(int type);
// The text sent for a search: its first 5 characters for a CPID search (types 0 and 1),
// its first 28 for the others.
std::string CutSearchText(int type, const std::string& text);

class CPlayerSearchDlg : public CDialog {
public:
    static constexpr int kText = 1147, kInstructions = 1261, kCpid = 1257, kCoCpid = 1259, kHandle = 1256,
                         kSquadron = 1258;
    CPlayerSearchDlg();
    bool OnInitDialog() override;
    void OnOK() override { OnSearch(); }
    void OnCancel() override { DestroyWindow(); }
    bool DestroyWindow() override;
    void OnSearch();
    void SetType(int type);
    int Type() const { return m_nType; }
    bool IsOpen() const { return m_bWindowOpen != 0; }

private:
    int m_nType = 0;
    int32_t m_bWindowOpen = 0;
};

// ---- Player List ----
struct PlayerResult {
    std::string handle, cpid, squadron, coCpid, arena;
    int32_t arenaNumber = 0;
};
// The display order of the results sorted by column 0..4: ascending by the upper-cased
// column text, equal keys in the reverse of their arrival order (indexes into results).
std::vector<size_t> SortPlayerResults(const std::vector<PlayerResult>& results, int column);
// One (9,7) result, read from the read position (false when it is cut short).
bool ReadPlayerResult(CHostMessage& message, PlayerResult* result);

class CPlayerListDlg : public CDialog {
public:
    static constexpr int kGrid = 9898, kGoTo = IDOK, kHelp = 1162;
    static constexpr UINT_PTR kWidthTimer = 9897;
    static constexpr int kHeaderButtons[5] = {1251, 1250, 1252, 1253, 1254};
    CPlayerListDlg();
    void AddResult(const PlayerResult& result);
    bool OnInitDialog() override;
    void OnOK() override { OnGoToArena(); }
    void OnCancel() override { DestroyWindow(); }
    bool DestroyWindow() override;
    bool OnCommand(WPARAM wParam, LPARAM lParam) override;
    LRESULT WindowProc(UINT msg, WPARAM wParam, LPARAM lParam) override;
    void SortByColumn(int column);
    void FillGrid();
    void LayoutHeaderButtons();
    void OnWidthTimer();
    void OnGoToArena();
    size_t ResultCount() const { return m_results.size(); }
    const std::vector<std::string>& DisplayRows() const { return m_displayRows; }
    const std::vector<int32_t>& DisplayArenas() const { return m_displayArenas; }
    bool IsOpen() const { return m_bWindowOpen != 0; }

    CGridList m_grid;
    // The arena's wait dialog "Moving to the selected arena...", opened by Go to Arena; the
    // arena selection that makes the list installs it (the slot is the arena's).
    std::function<void()> m_openWait;

private:
    std::vector<PlayerResult> m_results;
    std::vector<std::string> m_displayRows;
    std::vector<int32_t> m_displayArenas;
    std::array<int32_t, 5> m_widths{128, 80, 96, 72, 224};
    int m_nSortColumn = 0;
    UINT_PTR m_nTimer = 0;
    int32_t m_bWindowOpen = 0;
};

// ---- Player Information ----
struct PlayerInfoReply {
    std::string cpid, handle, email, squadron;
    int16_t country = 0;
    int16_t squadronState = 0;
};
bool ReadPlayerInfo(CHostMessage& message, PlayerInfoReply* reply);
// The squadron text: "None" without a squadron, the name, or the name and " (Leader)".
std::string PlayerSquadronText(const PlayerInfoReply& reply);

class CPlayerInfoDlg : public CDialog {
public:
    static constexpr int kHandle = 1074, kCpid = 1076, kEmail = 1078, kCountry = 1077, kSquadron = 1079,
                         kScore = 1146, kSquadInfo = 1147;
    explicit CPlayerInfoDlg(CHostMessage reply);
    bool OnInitDialog() override;
    void OnOK() override { DestroyWindow(); }
    void OnCancel() override { DestroyWindow(); }
    void OnScore();
    void OnSquadInfo();

private:
    CHostMessage m_reply;
};

// ---- Player Score ----
// A score set in its stored order: four rows (landed, ditched, bailed, crashed) of fighter
// sorties, victories, score, bomber sorties, victories, score; then the two totals.
struct ScoreSet {
    std::array<int32_t, 26> values{};
    int32_t Row(int row, int column) const { return values[static_cast<size_t>(row * 6 + column)]; }
    int32_t FighterTotal() const { return values[24]; }
    int32_t BomberTotal() const { return values[25]; }
};
struct PlayerScoreReply {
    bool hasWWI = false;
    std::string cpid, recentKills, lastKiller;
    int32_t lastMission = 0;
    ScoreSet ww2, ww1;
};
bool ReadPlayerScore(CHostMessage& message, PlayerScoreReply* reply);
// A row of the score grid: the heading, a tab, each value followed by a tab.
std::string ScoreRowText(const ScoreSet& set, int row);

class CPlayerScore : public CDialog {
public:
    static constexpr int kTabs = 1234, kCpid = 1148, kLastMission = 1158, kKills = 1149, kKiller = 1150,
                         kFighterTotal = 1155, kBomberTotal = 1156, kShowAfterFlight = 1159, kGrid = 100;
    explicit CPlayerScore(CHostMessage reply);
    ~CPlayerScore() override;
    bool OnInitDialog() override;
    void OnOK() override { DestroyWindow(); }
    void OnCancel() override { DestroyWindow(); }
    bool DestroyWindow() override;
    LRESULT WindowProc(UINT msg, WPARAM wParam, LPARAM lParam) override;
    void ShowScores(const ScoreSet& set);
    void OnTabChange();
    const PlayerScoreReply& Reply() const { return m_score; }
    CGridList* Grid() const { return m_pGrid.get(); }

private:
    CHostMessage m_reply;
    PlayerScoreReply m_score;
    std::unique_ptr<CGridList> m_pGrid;
    int32_t m_bPostFlightShown = 0;
};

// The windows of (2,9) and (2,8), the selection dialog's Find User and the headquarters'
// kill board, installed by the program's online rooms.
void InstallPlayerDialogs();
// The Find User search and its list of results while they exist (null before the first
// Find User).
CPlayerSearchDlg* PlayerSearchDialog();
CPlayerListDlg* PlayerListDialog();
