// The head-to-head tower ("h2h"): the room from which one player answers a call and the
// other places it, with the Receive Call dialog and the Head to Head Setup dialog in which
// the two agree the match. The connection itself is g_H2HLink (frontend/h2h_link.h).
#pragma once

#include <memory>

#include "frontend/h2h_dialogs.h"
#include "frontend/h2h_link.h"
#include "frontend/offline_front.h"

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
    // The match built by the last StartMatch.
    H2HMatch m_lastMatch;
    bool m_matchBuilt = false;

private:
    // Choose Connection Type over the providers; false when cancelled or none.
    bool ChooseConnection();
    bool EnterPlayerData(std::string* handle, std::string* cpid);
    H2HSetupActions SetupActions();
    std::unique_ptr<CReceiveCallDlg> m_pReceive;
    std::unique_ptr<CHeadToHeadSetupDlg> m_pSetup;
};
