// The theater and arena selection dialog (178): the theater page, then the arenas of the
// chosen theater, in a grid list of pictures and descriptions; the player's choice goes to
// the host, and the dialog's right-button menu switches theaters, goes straight to an
// arena and refreshes the lists. Its lists are the CArenaSelect model's.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "frontend/grid_list.h"
#include "net/host_message.h"
#include "online/arena_select.h"
#include "platform/ui/dialog.h"

// The player search of the selection dialog's Find User button: opens the search, and
// takes the search's host messages ((9,7) results, the (23,11) and (23,12) refusals) while
// the selection dialog is shown. The player search installs it; until then Find User and
// those messages do nothing.
struct FindUserHooks {
    std::function<void()> open;
    // True when the search took the message.
    std::function<bool(CHostMessage)> onHostMessage;
    // The selection dialog's window is destroyed: the search's dialogs go with it.
    std::function<void()> close;
};
void SetFindUserHooks(FindUserHooks hooks);

class CArenaSelectDlg : public CDialog {
public:
    enum : int { kFindUser = 1160, kHelp = 1119, kPlayersOnline = 1263, kList = 100 };
    enum : UINT { kCmdRefresh = 103, kCmdBackToTheaters = 177, kCmdPickFirst = 161, kCmdPickLast = 176 };
    static constexpr DWORD kHelpContext = 0x200B2;

    CArenaSelectDlg();
    ~CArenaSelectDlg() override;

    // A host message while the window exists: true when the dialog took it.
    bool OnHostMessage(CHostMessage message);
    // The arena list, read position after its id.
    void OnHostArenaList(CHostMessage& message);
    // The theater page is shown when the window is next made.
    void ResetToTheaterPage() { m_model.ShowTheaters(); }

    bool OnInitDialog() override;
    void OnOK() override;
    void OnCancel() override;
    bool DestroyWindow() override;
    void OnFindUser();
    void OnHelp();
    void OnRefresh();
    void OnBackToTheaters();
    void OnMenuPick(UINT id);
    void OnOpenMenu();
    void GoToArena(int32_t number);

    void FillTheaters();
    void FillArenas();
    void BuildList();

    CGridList* List() const { return m_pList.get(); }
    const CArenaSelect& Model() const { return m_model; }
    // The arenas behind the items of the popup menu's arena submenu.
    const std::vector<int32_t>& MenuArenas() const { return m_menuArenas; }

private:
    // The lines of the arena page from `from` on (0: the page anew).
    void ShowArenaLines(size_t from);
    void ShowTheaterList();
    // After arena records: the players online, or the arena page's new lines.
    void ShowArenaRecords(size_t linesBefore);
    void OnListDblClk() { OnOK(); }

    // The list goes when a page is built anew or the window goes; a command of its own menu
    // may be what rebuilds it, so the object is kept until the next one goes.
    void RetireList();

    CArenaSelect m_model;
    std::unique_ptr<CGridList> m_pList;
    std::unique_ptr<CGridList> m_pRetiredList;
    std::vector<int32_t> m_menuArenas;
    int32_t m_bWindowExists = 0;
};
