/*
 * Shows a status text while a piece of work runs. A StatusWindowScope creates the dialog in its
 * constructor and destroys it in its destructor, and both update one shared log that StatusWindows
 * hands out read-only. The dialog takes its words from the strings given to Show or, where these
 * are empty, from string ids.
 */
#include "frontend/status_window.h"

#include <mutex>

#include "frontend/dib_view.h"
#include "frontend/room.h"
#include "platform/base/string_table.h"

namespace {

const platform::StringResource kStatusWindowStrings[] = {
    {6004, "Loading Terrain..."},
    {57344, "Skyrend III"},
};

void RegisterStatusWindowStrings() {
    static std::once_flag once;
    std::call_once(once, [] { platform::RegisterDefaultStrings(kStatusWindowStrings); });
}

// Dialog 206: the text alone, no buttons.
const DialogResource kStatusMessageDialog{206, "Online Multiplayer", {
    {Control::Static, CStatusMessageDlg::kTextControl, "", Style::Centre, 0, 0, 10, 14, 160, 10},
}, 0, 180, 38};

StatusWindowLog g_StatusWindowLog;

}  // namespace

CStatusMessageDlg::CStatusMessageDlg(CWnd* parent) : CDialog(kStatusMessageDialog, parent) {
    RegisterStatusWindowStrings();
}

bool CStatusMessageDlg::OnInitDialog() {
    CDialog::OnInitDialog();
    // Text given directly wins over the string id, and an id whose string is empty leaves the
    // control as the template made it.
    if (!m_text.empty()) SetDlgItemText(kTextControl, m_text);
    else if (const std::string text = LoadString(m_textId); !text.empty()) SetDlgItemText(kTextControl, text);
    if (!m_caption.empty()) SetWindowText(m_caption);
    else if (m_captionId != uint32_t(-1))
        if (const std::string caption = LoadString(m_captionId); !caption.empty()) SetWindowText(caption);
    CenterWindow();
    return true;
}

void CStatusMessageDlg::Show(CWnd* parent, const std::string& caption, const std::string& text) {
    m_caption = caption;
    m_text = text;
    if (!IsWindow() && !Create(parent)) return;
    SetWindowText(m_caption);
    SetDlgItemText(kTextControl, m_text);
    ShowWindow(SW_SHOW);
    UpdateWindow();
}

void CStatusMessageDlg::Hide() {
    if (IsWindow()) ShowWindow(SW_HIDE);
}

StatusWindowScope::StatusWindowScope(uint32_t textId) : m_dlg(GetFrontEndView()) {
    m_dlg.SetTextId(textId);
    m_dlg.SetCaptionId(CStatusMessageDlg::kProgramTitle);
    // When the window cannot be created the log's count and text stay as they were and the work
    // goes on without a window; the destructor tests IsWindow for this case.
    if (!m_dlg.Create(GetFrontEndView())) return;
    m_dlg.UpdateWindow();
    ++g_StatusWindowLog.opened;
    // Read back from the control, so the log holds what is displayed and not what was asked for.
    g_StatusWindowLog.lastText = m_dlg.GetDlgItemText(CStatusMessageDlg::kTextControl);
    g_StatusWindowLog.open = true;
}

StatusWindowScope::~StatusWindowScope() {
    if (m_dlg.IsWindow()) m_dlg.DestroyWindow();
    g_StatusWindowLog.open = false;
}

const StatusWindowLog& StatusWindows() { return g_StatusWindowLog; }
