// The arena room: the first room of the online front end, without a host room number. It
// shows only its picture, owns the theater and arena selection dialog and the wait dialog,
// and runs the arena log-on over the host's messages; what the log-on does not take goes to
// the room's common dispatch (chat, errors, the move into the first officers club).
#pragma once

#include <cstdint>
#include <memory>

#include "online/arena_logon.h"
#include "online/online_room.h"

class CArenaSelectDlg;
class CStatusMessageDlg;

class CArena : public CRoom {
public:
    static constexpr int32_t kWaitDialogTemplate = 206;
    CArena();
    ~CArena() override;
    void Enter() override;
    void Leave() override;
    void OnTimer(UINT_PTR id) override;
    void OnHostMessage(CHostMessage message) override;
    bool OnCmdMsg(UINT id) override;

    void RequestArenaList() { m_logon.RequestArenaList(); }
    void SetWaitCursor(bool on);
    bool IsBusy() const { return m_bBusy != 0; }
    const CArenaLogon& Logon() const { return m_logon; }

private:
    CArenaLogon m_logon;
    int32_t m_bBusy = 0;
};

// The selection dialog the arena made on its last Enter (its window exists from the first
// arena list until an arena is chosen or the dialog is left), or null.
extern CArenaSelectDlg* g_pArenaSelectDlg;
void CloseArenaSelectDialog();
// The wait dialog "Moving to the selected arena..." the selection dialog opens when an
// arena is chosen; closed on every refusal and when the arena is left.
void OpenArenaWaitDialog();
void CloseArenaWaitDialog();
// The wait dialog while it is open, or null.
extern CStatusMessageDlg* g_pArenaWaitDlg;
