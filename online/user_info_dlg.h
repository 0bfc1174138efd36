// The "Set User Information" dialog (164) of the officers clubs: the player ID (1 to 5
// characters) and the handle (at most 27) the host knows the player by, each change checked
// by the host; it closes itself once OK was pressed and both are settled.
#pragma once

#include <cstdint>
#include <string>

#include "net/host_message.h"
#include "platform/ui/dialog.h"

class CUserInfoDlg : public CDialog {
public:
    enum : int {
        kPlayerId = 1001, kHandle = 1003, kAttempted = 1005, kAssignId = 1006, kEmail = 1008, kRandomId = 1133,
        kDefaultId = 1135, kHelp = 1136,
    };

    CUserInfoDlg();
    bool OnInitDialog() override;
    void OnOK() override;
    void OnCancel() override { OnOK(); }

    void OnAssignId();
    void OnRandomId();
    void OnDefaultId();
    void OnHelp();
    void OnUpdatePlayerId();
    // A host message while the window is open: true when the dialog consumed it.
    bool OnHostMessage(CHostMessage message);

    // The ID edit's text without blanks, control and upper characters, cut to 5.
    std::string TrimId() const;
    void ShowPlayerId(const std::string& id);
    void CheckPlayerId();
    void OnIdAccepted();
    void OnIdRejected();
    std::string GetHandleText() const;
    void ShowHandle(const std::string& handle);
    void SendHandle();
    void OnHandleAccepted();
    void OnHandleRejected();

    bool IdSettled() const { return m_bIdSettled != 0; }
    bool HandleSettled() const { return m_bHandleSettled != 0; }
    bool Closing() const { return m_bClosing != 0; }

private:
    void CloseWhenSettled();

    int32_t m_bIdSettled = 1;
    int32_t m_bHandleSettled = 1;
    std::string m_strOpeningId;
    std::string m_strTypedId;
    int32_t m_bClosing = 0;
    std::string m_strPendingHandle;
};
