/*
 * Builds the window on the first Show and afterwards only hides and refills it. Caption and text
 * are stored before Create, because OnInitDialog reads them during creation; Show then writes them
 * again for a window that already existed.
 */
#include "frontend/status_message_dlg.h"

namespace {

const DialogResource kStatusMessageDialog{206, "Online Multiplayer", {
    {Control::Static, kStatusMessageText, "", Style::Centre, 0, 0, 10, 14, 160, 10},
}, 0, 180, 38};

}  // namespace

CStatusMessageDlg::CStatusMessageDlg() : CDialog(kStatusMessageDialog) {}

bool CStatusMessageDlg::OnInitDialog() {
    CDialog::OnInitDialog();
    SetDlgItemText(kStatusMessageText, m_text);
    SetWindowText(m_caption);
    CenterWindow();
    return true;
}

void CStatusMessageDlg::Show(CWnd* parent, const std::string& caption, const std::string& text) {
    m_caption = caption;
    m_text = text;
    if (!IsWindow() && !Create(parent)) return;
    SetWindowText(m_caption);
    SetDlgItemText(kStatusMessageText, m_text);
    ShowWindow(SW_SHOW);
    UpdateWindow();
}

void CStatusMessageDlg::Hide() {
    if (IsWindow()) ShowWindow(SW_HIDE);
}
