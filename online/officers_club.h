// The officers clubs (host rooms 1 to 10): one room shows every club, its number in the
// title. From a club the player goes to the headquarters, the situation map, the other
// clubs, the roster, the arena settings and back to the arena screen; entering a club tells
// the host the player's language and voice setting, sends the player back to the arena
// when its theater failed to load, and uploads the disconnection log.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "online/online_room.h"

class CUserInfoDlg;
class CArenaSettingsDlg;
class CSelectSideDlg;

// The arena settings text the host sends line by line.
extern std::string g_ArenaSettingsText;

// The side named by an order of the scenario's commanding officer (16,11): the theater
// code a and the side b.
std::string ScenarioSideText(int16_t a, int16_t b);
// The language code the clubs report (0,9): 4 German, 2 Spanish, 3 French, 0 any other.
int16_t ClubLanguageCode(int languageId);
// Sends each line of the disconnection log as (9,12), then deletes the file. A file whose
// last line ends with a line break sends a last empty line as well; a missing file sends
// nothing. Returns the number of lines sent.
int32_t UploadDisconnectionLog(const std::string& path);

class COfficersClub : public CRoom {
public:
    static constexpr const char* kDisconnectionLog = "discon.log";

    COfficersClub();
    ~COfficersClub() override;
    void MoveHere(const std::string& name) override;
    bool AcceptRoomNumber(int number) override;
    void Enter() override;
    void Leave() override;
    void OnHostMessage(CHostMessage message) override;
    bool OnCmdMsg(UINT id) override;

    void OnUserInfo();
    void OnRoster();
    void OnReturnToArena();
    void OnArenaSettings();
    void OnOtherClubs(POINT at);
    void OnChangeCountry(POINT at);
    void OnJoinCountry(int16_t country);

    int32_t ClubNumber() const { return m_nClub; }
    CUserInfoDlg* UserInfoDialog() const { return m_pUserInfo.get(); }
    CArenaSettingsDlg* ArenaSettingsDialog() const { return m_pArenaSettings.get(); }
    CSelectSideDlg* SideDialog() const { return m_pSideDlg.get(); }

private:
    void AddHotSpots();
    void OnArenaSettingsLine(CHostMessage& message);

    int32_t m_nClub = 1;
    std::unique_ptr<CUserInfoDlg> m_pUserInfo;
    std::unique_ptr<CArenaSettingsDlg> m_pArenaSettings;
    std::unique_ptr<CSelectSideDlg> m_pSideDlg;
};

// Asks the host for the roster (the club's and the ready room's hot spot).
void RequestRoster();
