// The commands of the mission menu that the mission view carries out, and their state.
#include "editor/editor_app.h"
#include "editor/editor_commands.h"
#include "editor/editor_globals.h"
#include "editor/frame_status.h"
#include "editor/map_control_bar.h"
#include "editor/msn_doc.h"
#include "editor/msn_view.h"
#include "platform/ui/print_dialog.h"

namespace {

// The commands of menu 129 that end in the view.
constexpr UINT kViewCommands[] = {32776, 32777, 32778, 32779, 32791, 32792, 32793, 32806, 32807, 32808, 32809,
                                  32810, 32811, 32812, 32813, 32814, 32815, 32816, 32817, 32818, 32820, 32821,
                                  32822, 32823};

}  // namespace

void CMsnView::BindCommands() {
    for (UINT id : kViewCommands) {
        BindCommand(static_cast<int>(id), [this, id] { OnCommandId(id); });
        BindUpdate(static_cast<int>(id), &CMsnView::OnUpdateCommand);
    }
    BindCommand(ID_HELP, [] { EditorHelp(0x20000 + IDD_MAP_BAR); });
    BindCommand(ID_FILE_PRINT, [this] { OnFilePrint(); });
}

void CMsnView::OnFilePrint() {
    // The map bar shows the mission; the view itself draws nothing, so the document is one
    // empty page under the mission's title.
    CPrintDialog dlg(false, PD_ALLPAGES | PD_NOPAGENUMS | PD_NOSELECTION, GetParent());
    CMsnDoc* doc = GetMsnDoc();
    const int r = dlg.PrintDocument(doc ? doc->GetMission().GetMissionTitle() : std::string(), [](CPrinterDC& dc) {
        dc.StartPage();
        dc.EndPage();
    });
    if (r == IDABORT) AfxMessageBox(EditorString(kStrPrintFailed), MB_OK | MB_ICONSTOP);
}

void CMsnView::OnUpdateCommand(CCmdUI& state) { UpdateMissionCommand(this, state); }

void CMsnView::OnCommandId(UINT id) {
    // A mode command turns its mode on, or back to 0 when it is on.
    auto toggle = [this](int mode) { SetEditMode(m_editMode == mode ? kEditSelect : mode); };
    switch (id) {
        case 32816: CutWaypoint(); break;
        case 32817: CutGroup(); break;
        case 32818: CopyWaypoint(); break;
        case 32823: CopyFlightPath(); break;
        case 32820: CopyGroup(); break;
        case 32821: PasteSpecialInsert(); break;
        case 32822: PasteSpecialReplace(); break;
        case ID_GROUP_NEW:
            if (NewGroup(-1) == 0) {
                ShowGroupProperties();
                SetEditMode(kEditStartingPoint);
            }
            break;
        case 32777: DeleteGroup(); break;
        case 32778:
        case 32792: ShowGroupProperties(); break;
        case 32779: PrevGroup(); break;
        case 32806: NextGroup(); break;
        case ID_PLAN_NEW: toggle(kEditAddWaypoints); break;
        case 32808: DeleteWaypoint(); break;
        case 32809:
        case 32793: ShowWaypointProperties(); break;
        case 32810: PrevWaypoint(); break;
        case 32811: NextWaypoint(); break;
        case ID_PRIMARY_TARGET: toggle(kEditPrimaryTarget); break;
        case ID_SECONDARY_TARGET: toggle(kEditSecondaryTarget); break;
        case ID_STARTING_POINT: toggle(kEditStartingPoint); break;
        case ID_EDIT_MODE: SetEditMode(kEditSelect); break;
        case 32791: ShowMissionProperties(); break;
        default: break;
    }
}
