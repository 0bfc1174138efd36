// Each country's headquarters (host rooms 100 to 103, 100 + country): one room serves all.
// From it the player goes back to the last officers club, to the situation map, to the
// radio room, asks for the roster and the kill board, and reaches his squadron's
// information and operations; it takes the kill board replies and the squadron downloads
// (orders as text, briefings as mission files).
#pragma once

#include <cstdint>
#include <cstdio>
#include <functional>
#include <memory>
#include <string>

#include "online/online_room.h"

class CSquadronOpsDlg;

// The kill board window as the headquarters drives it: made on the first reply asked for,
// emptied and shown again on a later one, given every reply.
class IKillBoardWindow {
public:
    virtual ~IKillBoardWindow() = default;
    virtual bool Exists() const = 0;
    virtual void EmptyRows() = 0;
    virtual void Show() = 0;
    virtual void OnKillBoardReply(CHostMessage message) = 0;
    virtual void Destroy() = 0;
};
// The kill board installs its window's maker; until one is installed the replies are
// logged and dropped.
using KillBoardFactory = std::function<std::unique_ptr<IKillBoardWindow>()>;
void SetKillBoardFactory(KillBoardFactory factory);

class CHeadquarters : public CRoom {
public:
    static constexpr int32_t kFirstRoom = 100, kLastRoom = 103;
    static constexpr UINT kCmdKillBoard = 91;

    CHeadquarters();
    ~CHeadquarters() override;
    void MoveHere(const std::string& name) override;
    bool AcceptRoomNumber(int number) override;
    void Enter() override;
    void Leave() override;
    void ParseChatLine(std::string line) override;
    bool OnCmdMsg(UINT id) override;

    void OnKillBoard();
    void OnRadioRoom();
    void OnSquadronInfo();
    void OnSquadronOps();
    // The handlers of this room's host messages.
    void OnHostKillBoard(CHostMessage& message);
    void OnHostSquadronOps(CHostMessage& message);
    void OnHostSquadronOrders(CHostMessage& message);
    void OnHostSquadronBriefing(CHostMessage& message);

    bool KillBoardAsked() const { return m_bKillBoardAsked != 0; }
    IKillBoardWindow* KillBoard() const { return m_pKillBoard.get(); }
    bool Downloading() const { return m_pDownload != nullptr; }
    const std::string& DownloadPath() const { return m_strDownloadPath; }
    CSquadronOpsDlg* SquadronOpsDialog() const { return m_pSquadronOps.get(); }

private:
    void AddHotSpots();
    void CloseWindows();
    void CloseDownload();

    std::unique_ptr<IKillBoardWindow> m_pKillBoard;
    // Made on every Enter, its window made again for every (7,14), gone on Leave.
    std::unique_ptr<CSquadronOpsDlg> m_pSquadronOps;
    int32_t m_bKillBoardAsked = 0;
    std::FILE* m_pDownload = nullptr;
    int16_t m_nDownloadKind = 0;
    std::string m_strDownloadPath;
    // The file a briefing is written to before it is read as a mission: the download's own.
    std::string m_strDownloadFile;
};

// The headquarters' title: "Country %c HQ" with the letter of the player's country.
std::string HeadquartersTitle(int16_t country);
// The headquarters' picture of a country (1 to 3).
std::string HeadquartersPicture(int16_t country);
