/*
 * Runs the action behind a front-end menu command and answers whether the id was one it knows, so
 * a calling view can route the rest elsewhere.
 */
#include "frontend/front_commands.h"

#include "core/user.h"
#include "frontend/about_dlg.h"
#include "frontend/notice_dialogs.h"
#include "frontend/pref_pages.h"
#include "frontend/room.h"
#include "frontend/sound_setup_dlg.h"
#include "platform/ui/app.h"

bool OnFrontEndMenuCommand(UINT id) {
    switch (id) {
        case 81:
            RunSoundSetup();
            return true;
        case 82:
            ShowPreferencesSheet(kPrefFileLocations);
            return true;
        case ID_APP_ABOUT: {
            CAboutDlg about(AfxGetMainWnd());
            about.DoModal();
            return true;
        }
        case 86:
            g_User.SetTooltipsAlways(g_User.GetTooltipsAlways() ? 0 : 1);
            // There may be no current room; when there is one, its tips are updated right after
            // the setting flips.
            if (g_pCurrentRoom) g_pCurrentRoom->UpdateHotSpotTips();
            return true;
        case 87:
            g_GuideDlg.Toggle();
            return true;
        default:
            return false;
    }
}
