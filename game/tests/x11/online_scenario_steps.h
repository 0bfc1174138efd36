// Steps of the scenario window tests: the wizard's windows seen and raised for a capture.
#pragma once

#include "online/officers_club.h"
#include "online_flight_steps.h"

namespace onlinecopies {

inline bool Shown(CWnd* w) { return w && w->IsWindow(); }

inline COfficersClub* Club() { return dynamic_cast<COfficersClub*>(g_pCurrentRoom); }

// The wizard's dialogs and the orders stand over the room's picture: each is raised before
// it is captured.
inline bool RaiseAndCapture(OnlineCopy& copy, CWnd& dlg, const std::string& name) {
    dlg.BringWindowToTop();
    copy.ui.Process(200);
    return CaptureDialog(copy, dlg, name);
}

}  // namespace onlinecopies
