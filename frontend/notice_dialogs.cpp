/*
 * Runs the front end's small dialogs: the single modeless Guide, the error pictures, the name
 * prompt and the cockpit-art choice. The Guide keeps its text and string ids between showings, and
 * its show-or-not answer is held in the profile. The error dialogs share one base that centres a
 * bitmap and can close itself by timer. The cockpit-art dialog enables its buttons from the
 * resolution its caller sets, and reports the choice through its members as well as the dialog
 * result.
 */
#include "frontend/notice_dialogs.h"

#include <string_view>

#include "core/system.h"
#include "frontend/assets.h"

namespace {

constexpr const char* kProductSection = "Skyrend";

// The strings of these dialogs, as the string table has them.
constexpr struct {
    int id;
    const char* text;
} kStrings[] = {
    {5002, "Would you like a guide to walk you through the program?"},
};

}  // namespace

std::string FrontendString(int id) {
    // Must come before the cast, which would turn -1 into a huge unsigned id.
    if (id < 0) return {};
    std::string text = ui::LoadString(static_cast<UINT>(id));
    if (!text.empty()) return text;
    // Reached only when the string table gives nothing, so a table entry wins over the built-in
    // text.
    for (const auto& s : kStrings)
        if (s.id == id) return s.text;
    return {};
}

// ---- The Guide ----

CGuideDlg g_GuideDlg;

CGuideDlg::CGuideDlg() : CDialog(kGuideDialog) {
    BindCommand(1141, BN_CLICKED, &CGuideDlg::OnAlwaysShow);
    BindCommand(kGuideHelpId, BN_CLICKED, &CGuideDlg::OnHelp);
}

int16_t CGuideDlg::GetAlwaysShow() {
    // The profile is read once and cached. kNotRead (3) is a memory-only mark: a stored 3 becomes
    // kNeverAsked (2), so it cannot cause endless re-reading.
    if (m_nAlwaysShow == kNotRead) {
        const int32_t v = g_System.GetProfile().GetProfileInt(kProductSection, "Wizard", kNeverAsked);
        // Anything but the three stored states counts as never asked.
        m_nAlwaysShow = (v == kShow || v == kNeverShow) ? static_cast<int16_t>(v) : kNeverAsked;
    }
    return m_nAlwaysShow;
}

void CGuideDlg::SetAlwaysShow(int16_t value) {
    m_nAlwaysShow = value;
    g_System.GetProfile().WriteProfileInt(kProductSection, "Wizard", value);
}

// The ids and text are stored even if the Guide stays hidden, so Toggle can show them later. The
// first -1 ends the list: with second at -1, third is ignored, and with first at -1 the old text
// stays.
void CGuideDlg::ShowGuide(int first, int second, int third) {
    m_nIds[0] = first;
    m_nIds[1] = second;
    m_nIds[2] = third;
    if (first != -1) {
        m_strText = FrontendString(first);
        if (second != -1) {
            m_strText += FrontendString(second);
            if (third != -1) m_strText += FrontendString(third);
        }
    }
    // The answer is saved at once, which is what makes this a one-time question.
    if (GetAlwaysShow() == kNeverAsked)
        SetAlwaysShow(AfxMessageBox(FrontendString(5002), MB_YESNO | MB_ICONQUESTION) == IDYES ? kShow : kNeverShow);
    if (GetAlwaysShow() == kNeverShow || first == -1) return;
    if (IsWindow()) {
        BringWindowToTop();
        ShowWindow(SW_SHOW);
        SetDlgItemText(1142, m_strText);
    } else {
        // Set before Create and not reset if it fails, so Toggle and Close test IsWindow as well.
        // A new window gets its text in OnInitDialog.
        m_bCreated = 1;
        if (!Create(nullptr)) return;
    }
    UpdateWindow();
    GotoDlgCtrl(IDOK);
}

// Only ever shows the window, and ignores the always-show choice, so a player who declined the
// Guide can still open it.
void CGuideDlg::Toggle() {
    if (m_bCreated && IsWindow()) {
        SetDlgItemText(1142, m_strText);
        ShowWindow(SW_SHOW);
    } else {
        m_bCreated = 1;
        Create(nullptr);
    }
}

void CGuideDlg::Close() {
    if (m_bCreated && IsWindow()) EndDialog(IDOK);
}

void CGuideDlg::Refresh() {
    // An existing window is destroyed first, since ShowGuide would otherwise reuse it. Going back
    // through the ids loads the strings afresh.
    if (IsWindow()) DestroyWindow();
    m_bCreated = 0;
    ShowGuide(m_nIds[0], m_nIds[1], m_nIds[2]);
}

bool CGuideDlg::OnInitDialog() {
    SetDlgItemText(1142, m_strText);
    CheckDlgButton(1141, GetAlwaysShow() == kShow ? BST_CHECKED : BST_UNCHECKED);
    CDialog::OnInitDialog();
    GotoDlgCtrl(IDOK);
    // False tells the dialog framework that the focus has already been set, here to OK.
    return false;
}

void CGuideDlg::OnOK() { EndDialog(IDOK); }

void CGuideDlg::OnAlwaysShow() { SetAlwaysShow(IsDlgButtonChecked(1141) == BST_CHECKED ? kShow : kNeverShow); }

// Help contexts are 0x20000 plus the dialog id: 131072 + 203 = 131275 for the Guide.
void CGuideDlg::OnHelp() { WinHelp(0x20000 + kGuideDialog.id); }

// ---- The error picture dialogs ----

CErrorPictureDlg::CErrorPictureDlg(const DialogResource& resource, int textId, unsigned bitmapId)
    : CDialog(resource), m_textId(textId), m_bitmapId(bitmapId) {
    BindMessage(WM_DRAWITEM, &CErrorPictureDlg::OnDrawItem);
}

bool CErrorPictureDlg::OnInitDialog() {
    CDialog::OnInitDialog();
    m_pBitmap = LoadAssetBitmap(m_bitmapId);
    if (m_pBitmap) {
        m_cx = m_pBitmap->GetWidth();
        m_cy = m_pBitmap->GetHeight();
    }
    // The picture has its own area in the laid-out dialog, the size of the bitmap; the
    // bitmap sits centred in it.
    for (const ControlSpec& c : Resource().controls) {
        if (c.id == kErrorPictureCtrl) {
            // Half the spare space goes on each side: a 300-pixel bitmap in a 320-pixel area
            // starts at 10. A bitmap wider than its area gives a negative start.
            m_x = (c.cx - m_cx) / 2;
            m_y = (c.cy - m_cy) / 2;
        }
    }
    SetDlgItemText(m_textId, m_strText);
    // Read only here, so the caller must set the seconds before opening the dialog; 15 gives a
    // 15000 ms timer.
    if (m_nTimeout != 0) {
        SetTimer(kAutoCloseTimer, static_cast<UINT>(m_nTimeout) * 1000u);
        m_timerSet = true;
    }
    return true;
}

LRESULT CErrorPictureDlg::OnDrawItem(WPARAM wParam, LPARAM) {
    // Returning 0 marks the item as not drawn, which is also the outcome when the bitmap failed to
    // load.
    if (static_cast<int>(wParam) != kErrorPictureCtrl || !m_pBitmap) return 0;
    RECT src{0, 0, m_cx, m_cy};
    m_pBitmap->Paint(*this, RECT{m_x, m_y, m_x + m_cx, m_y + m_cy}, src, 1, kErrorPictureCtrl);
    return 1;
}

void CErrorPictureDlg::OnDestroy() {
    CDialog::OnDestroy();
    m_pBitmap.reset();
    if (m_timerSet) KillTimer(kAutoCloseTimer);
    m_timerSet = false;
}

void CErrorPictureDlg::OnTimer(UINT_PTR id) {
    if (id != kAutoCloseTimer) {
        CDialog::OnTimer(id);
        return;
    }
    // Stopped before closing so it cannot fire again, and the cleared flag keeps OnDestroy from
    // killing it twice.
    KillTimer(kAutoCloseTimer);
    m_timerSet = false;
    m_nTimeout = 0;
    CDialog::OnTimer(id);
    // A time-out counts as pressing IDOK, which in the possible-fatal dialog is the Quit button.
    OnOK();
}

CPossibleFatalErrorDlg::CPossibleFatalErrorDlg() : CErrorPictureDlg(kPossibleFatalErrorDialog, 1138, kErrorBitmap) {
    BindCommand(kContinueId, BN_CLICKED, &CPossibleFatalErrorDlg::OnContinue);
}

// ---- The aviator name prompt ----

CAviatorNameDlg::CAviatorNameDlg() : CDialog(kAviatorNameDialog) {}

bool CAviatorNameDlg::OnInitDialog() {
    CDialog::OnInitDialog();
    GotoDlgCtrl(1147);
    return false;
}

void CAviatorNameDlg::DoDataExchange(CDataExchange* pDX) {
    DDX_Text(pDX, 1147, m_strName);
    // Checks the length after the transfer above, so it sees the newly typed name.
    DDV_MaxChars(pDX, m_strName, kMaxName);
}

// ---- The cockpit-art choice ----

CCockpitArtDlg::CCockpitArtDlg() : CDialog(kCockpitArtDialog) {
    BindCommand(kScaleArtworkId, BN_CLICKED, &CCockpitArtDlg::OnScaleArtwork);
    BindCommand(kAdjustResolutionId, BN_CLICKED, &CCockpitArtDlg::OnAdjustResolution);
    BindCommand(kNoMoreWarningsId, BN_CLICKED, &CCockpitArtDlg::OnNoMoreWarnings);
    BindCommand(kCockpitHelpId, BN_CLICKED, &CCockpitArtDlg::OnHelp);
}

bool CCockpitArtDlg::OnInitDialog() {
    CDialog::OnInitDialog();
    m_edit.Attach(this, 1147);
    // Selects the whole text, so ReplaceSel swaps it all for the message.
    m_edit.SetSel(0, -1);
    m_edit.ReplaceSel(m_strMessage);
    ShowDlgItem(kAdjustResolutionId, false);
    const bool offered = m_nResolution >= 0;
    EnableDlgItem(kScaleArtworkId, offered);
    m_bAdjust = 0;
    // Use Generic Art only when generic art is what is offered (-1); with no art at all
    // (below -1) there is nothing to fly with, and only Cancel is left.
    EnableDlgItem(IDOK, m_nResolution == -1);
    m_bWarnings = 1;
    return true;
}

// Ends with IDOK just as Use Generic Art does. The caller can tell them apart by m_nResolution,
// because only one of the two buttons is enabled: this one from 0 up, the other at -1.
void CCockpitArtDlg::OnScaleArtwork() { EndDialog(IDOK); }

void CCockpitArtDlg::OnAdjustResolution() {
    // Marks this choice, since the dialog result is the same IDOK.
    m_bAdjust = 1;
    EndDialog(IDOK);
}

void CCockpitArtDlg::OnNoMoreWarnings() {
    // Flips the member instead of reading the check box; it starts at 1 on each opening, so the
    // first click stores 0. The write is immediate, so Cancel does not undo it.
    m_bWarnings = !m_bWarnings;
    g_System.GetProfile().WriteProfileInt(kProductSection, "ShowCockpitArtWarnings", m_bWarnings);
}

void CCockpitArtDlg::OnHelp() { WinHelp(kCockpitArtHelpContext); }
