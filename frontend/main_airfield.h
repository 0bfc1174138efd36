// The Main Airfield: the offline front end's first room and its hub.
#pragma once

#include <string>

#include "frontend/offline_front.h"

class CMainAirfield : public COfflineRoom {
public:
    CMainAirfield();
    ~CMainAirfield() override;
    void Enter() override;
    void Leave() override;
    void OnChar(UINT ch, UINT repeat, UINT flags) override;
    bool OnSetCursor(POINT pt) override;
    void Heartbeat() override;
    // Timer 5 ends the online log-in.
    void OnTimer(UINT_PTR id) override;

    static void OnFlyOnline(int32_t flags, int32_t x, int32_t y);
    static void OnSetup(int32_t flags, int32_t x, int32_t y);
    static void OnFlyMission(int32_t flags, int32_t x, int32_t y);
    static void OnModemPlay(int32_t flags, int32_t x, int32_t y);
    static void OnInstantAction(int32_t flags, int32_t x, int32_t y);
    static void OnPlayFilm(int32_t flags, int32_t x, int32_t y);
    static void OnBaa(int32_t flags, int32_t x, int32_t y);
    // Ends the waiting state of the room (the log-in ended or was not needed).
    static void EnableLobby();
    // The instant-action mission to fly now: its file name, the profile advanced to the
    // next one (0..6 in turn).
    static std::string NextInstantActionFile();
    // The index (0..6) of the instant-action mission to fly now, read from the profile
    // the first time.
    static int InstantActionIndex();
    // Whether that mission loads and its theater's object data is in the support folder;
    // reports what is missing when not.
    static bool InstantMissionReady(int index);

    int32_t m_bSetupVisited = 0;
};

void PlayCredits(int32_t flags, int32_t x, int32_t y);
void StopCredits();
// 1 to go on, 0 to stop: asks to set the controls up when they never were.
int CheckControlsSetup();

extern int32_t g_LobbyEnabled;
extern int32_t g_LoginPending;
extern int32_t g_InstantActionIndex;
extern int32_t g_InstantActionDebrief;
extern int32_t g_TheaterIndex;
extern const char* const g_InstantActionFiles[7];
// The theater files' names (".btf" terrain, ".odt" object data) by a mission's theater 0..7.
extern const char* const g_TheaterStems[8];
// The stem of a mission's theater; empty for an index outside 0..7.
std::string TheaterStem(int32_t theater);
// The documented path of the instant-action mission of that index.
std::string InstantActionPath(int index);
