// The head-to-head tower ("h2h"): the room from which one player answers a call and the
// other places it, with the Receive Call dialog and the Head to Head Setup dialog in which
// the two agree the match. The connection itself is g_H2HLink (frontend/h2h_link.h).
#pragma once

#include <memory>

#include "frontend/h2h_dialogs.h"
#include "frontend/h2h_link.h"
#include "frontend/offline_front.h"
#include "frontend/status_window.h"

// The plane masks of the set-up's plane buttons: types 0..31 for both sides, types 32..61
// for you and for the opponent.
inline constexpr uint32_t kH2HPlanesLow = 0x7FE7DFFC;
inline constexpr uint32_t kH2HYourPlanesHigh = 0x3FFFFFF5;
inline constexpr uint32_t kH2HTheirPlanesHigh = 0x01FFFFF5;

// The status window's texts while a call is placed.
inline constexpr const char* kH2HStatusCaption = "Head to Head";
inline constexpr const char* kH2HStatusSearching = "Searching for connections...";
inline constexpr const char* kH2HStatusPlacing = "Placing call...";

class CHeadToHeadRoom : public COfflineRoom, public IH2HTowerView {
public:
    CHeadToHeadRoom();
    ~CHeadToHeadRoom() override;
    void Enter() override;
    void Leave() override;
    void Heartbeat() override;

    static void OnExit(int32_t flags, int32_t x, int32_t y);
    static void OnPlaceCall(int32_t flags, int32_t x, int32_t y);
    static void OnReceiveCall(int32_t flags, int32_t x, int32_t y);
    static void OnDuelingSetup(int32_t flags, int32_t x, int32_t y);

    // The steps of the hot spots.
    bool ReceiveH2HCall();
    bool PlaceH2HCall();
    void DuelingSetup();
    void HangUp();
    // Both sides agreed: the match from this side's settings.
    void StartMatch();

    // IH2HTowerView
    void ShowMessage(const std::string& text) override;
    void ShowReceiveCall(bool show) override;
    void ShowSetup(bool locked) override;
    void HideSetup() override;
    void ApplyPeerSettings(const H2HSettings& settings) override;
    void OnPeerAccepted() override;
    void AppendChat(const std::string& text) override;

    CHeadToHeadSetupDlg* SetupDialog() { return m_pSetup.get(); }
    CReceiveCallDlg* ReceiveDialog() { return m_pReceive.get(); }
    // The status window shown while a call is placed.
    CStatusMessageDlg& StatusWindow() { return m_status; }
    // The match built by the last StartMatch.
    H2HMatch m_lastMatch;
    bool m_matchBuilt = false;

private:
    // Choose Connection Type over the providers; false when cancelled or none.
    bool ChooseDirectPlayConnection();
    bool EnterPlayerData(std::string* handle, std::string* cpid);
    H2HSetupActions SetupActions();
    std::unique_ptr<CReceiveCallDlg> m_pReceive;
    std::unique_ptr<CHeadToHeadSetupDlg> m_pSetup;
    CStatusMessageDlg m_status;
};
