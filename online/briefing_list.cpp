/*
 * Lists the running briefings in a grid and sends the player's wishes to the host as (4,n)
 * messages: 0 asks for the list, 1 starts a briefing with a title, 6 asks to join one by number.
 * Sending does not touch the rows; they change when Fill is given a list from the host. Fill
 * replaces the rows and m_items together, so a selected row's index also finds its briefing
 * number. The description dialog supplies the title for a new briefing, starting from the
 * squadron's name.
 */
#include "online/briefing_list.h"

#include "frontend/offline_front.h"
#include "net/host_message.h"
#include "online/host_reader.h"
#include "online/online_room.h"
#include "online/player_groups.h"
#include "platform/base/string_table.h"
#include "platform/ui/app.h"
#include "platform/ui/control_colours.h"
#include "platform/ui/owner_draw.h"

namespace {

const platform::StringResource kBriefingListStrings[] = {
    {5532, "Open"},
    {5533, "Closed"},
    {5534, "BO CPID"},
    {5535, "Description"},
    {5536, "Status"},
    {5842, "None"},
};

void RegisterBriefingListStrings() {
    // The static's initializer runs once, so the repeated calls from the constructor and
    // DefaultBriefingDescription register the table a single time. Either of them may come first.
    static const bool once = (platform::RegisterDefaultStrings(kBriefingListStrings), true);
    (void)once;
}

const DialogResource kBriefingListDialog{220, "Briefing List", {
    {Control::Static, CBriefingListDlg::kNoBriefings, "No briefings are currently in progress", Style::Hidden | Style::Centre,
     0, 0, 10, 40, 260, 10},
    {Control::Button, IDCANCEL, "Close", 0, 0, 0, 8, 132, 46, 14},
    {Control::Button, CBriefingListDlg::kGo, "Go", Style::DefaultButton, 0, 0, 60, 132, 46, 14},
    {Control::Button, CBriefingListDlg::kStartNew, "&Start New Briefing", 0, 0, 0, 112, 132, 74, 14},
    {Control::Button, CBriefingListDlg::kRefresh, "&Refresh", 0, 0, 0, 192, 132, 40, 14},
    {Control::Button, CBriefingListDlg::kHelp, "Help", 0, 0, 0, 238, 132, 34, 14},
}, 0, 280, 152};

const DialogResource kBriefingDescDialog{224, "Briefing Description", {
    {Control::Static, IDC_STATIC, "Enter a description of your briefing:", 0, 0, 0, 7, 7, 200, 10},
    {Control::Edit, CBriefingDescDlg::kDescription, "", 0, 0, 0, 7, 20, 226, 13},
    {Control::Button, IDOK, "OK", Style::DefaultButton, 0, 0, 70, 40, 50, 14},
    {Control::Button, IDCANCEL, "Cancel", 0, 0, 0, 126, 40, 50, 14},
}, 0, 240, 62};

struct BriefingColumn {
    int32_t width;
    UINT title;
    const char* key;
};
// The order must match the tab-separated fields Fill puts in a row: officer, description, status.
const BriefingColumn kBriefingColumns[] = {
    {8, 5534, "BriefListCPID"}, {40, 5535, "BriefListDescription"}, {7, 5536, "BriefListStatus"}};

void SendBriefingMessage(int16_t kind, const std::function<void(CHostMessage&)>& fields) {
    CHostMessage m;
    m.Begin(0).PutMessageId(CHostMsgId(4, kind));
    // The id has to precede the fields; an empty function sends the id alone, as the refresh
    // request does.
    if (fields) fields(m);
    SendHostMessage(m);
}

}  // namespace

std::string DefaultBriefingDescription() {
    RegisterBriefingListStrings();
    // Takes the first squadron in row order, skipping rows without a group. With no group list, or
    // no squadron in it, the result is the "None" string.
    if (g_pGroupList)
        for (int32_t row = 0; row < g_pGroupList->GetCount(); ++row)
            if (const CPlayerGroup* group = g_pGroupList->GetGroupOfRow(row); group && group->m_isSquadron)
                return group->GetDisplayName();
    return OnlineString(5842);
}

// ---------------------------------------------------------------- Briefing List

CBriefingListDlg::CBriefingListDlg() : CDialog(kBriefingListDialog) {
    RegisterBriefingListStrings();
    BindCommand(kGo, std::function<void()>([this] { OnJoin(); }));
    BindCommand(kRefresh, std::function<void()>([this] { OnRefresh(); }));
    BindCommand(kStartNew, std::function<void()>([this] { OnStartNew(); }));
}

CBriefingListDlg::~CBriefingListDlg() {
    if (m_list.IsWindow()) m_list.DestroyWindow();
}

// Fits the list between the top text line and the Close button. In a window too small for that it
// still gets a valid size: with text height 16 and Close at y 20, top is 25 and bottom would be
// 15, so bottom becomes 45. The first call creates the list, later ones move it.
void CBriefingListDlg::PlaceList() {
    RECT client{};
    GetClientRect(&client);
    const RECT close = GetControlRect(IDCANCEL);
    RECT r{11, g_TextHeight + 9, client.right - 11, close.top - 5};
    if (r.right <= r.left) r.right = r.left + 1;
    if (r.bottom <= r.top) r.bottom = r.top + g_TextHeight + 4;
    if (!m_list.IsWindow()) m_list.Create(r, this, kList);
    else m_list.MoveWindow(r);
}

bool CBriefingListDlg::OnInitDialog() {
    CDialog::OnInitDialog();
    BringWindowToTop();
    PlaceList();
    m_list.SetColumnCount(3);
    for (int32_t c = 0; c < 3; ++c)
        m_list.AddColumnById(c, kBriefingColumns[c].width, kBriefingColumns[c].title, kBriefingColumns[c].key);
    // Nothing is selected yet; OnSelChange enables Go once a row is.
    EnableDlgItem(kGo, false);
    Invalidate();
    return true;
}

// Collects rows and items in locals and touches the window only after the reader reports Done, so
// a message that breaks off midway leaves the old list and its numbers in step.
void CBriefingListDlg::Fill(CHostMessage& message) {
    HostFieldReader r(message, "CBriefingListDlg::Fill");
    const int16_t count = r.Byte();
    std::vector<std::string> rows;
    std::vector<uint32_t> items;
    for (int16_t i = 0; i < count && r.Ok(); ++i) {
        const int32_t number = r.Num2();
        const std::string officer = r.ShortString();
        const int16_t open = r.Byte();
        const std::string description = r.ShortString();
        if (!r.Ok()) break;
        rows.push_back(officer + "\t" + description + "\t" + OnlineString(open != 0 ? 5532 : 5533));
        // An open briefing 37 is stored as 4096 + 37 = 4133; OnJoin gets 37 back from the low 12
        // bits.
        items.push_back(PackBriefingItem(open, number));
    }
    if (!r.Done()) return;
    m_list.ResetContent();
    // Nine briefings leave Start New enabled, ten disable it. Go is disabled too, because the
    // reset list has no selection.
    EnableDlgItem(kStartNew, count < kMaxBriefings);
    EnableDlgItem(kGo, false);
    for (const std::string& row : rows) m_list.AddRow(row);
    m_items = std::move(items);
    if (rows.empty()) {
        m_list.ShowWindow(SW_HIDE);
        ShowDlgItem(kNoBriefings, true);
    } else {
        ShowDlgItem(kNoBriefings, false);
        m_list.ShowWindow(SW_SHOW);
    }
}

uint32_t CBriefingListDlg::GetItemData(int32_t row) const {
    // A packed item is at most 4096 + 4095 = 8191, so 0xFFFFFFFF cannot be mistaken for one.
    return row >= 0 && static_cast<size_t>(row) < m_items.size() ? m_items[static_cast<size_t>(row)] : 0xFFFFFFFFu;
}

void CBriefingListDlg::OnSelChange() { EnableDlgItem(kGo, m_list.GetCurSel() >= 0); }

void CBriefingListDlg::OnJoin() {
    const int32_t sel = m_list.GetCurSel();
    // Go is normally disabled without a selection, but a double click also leads here, so the row
    // is checked again.
    if (sel < 0 || static_cast<size_t>(sel) >= m_items.size()) return;
    // A closed briefing is asked for too: the host decides.
    const int32_t number = BriefingNumberOfItem(GetItemData(sel));
    SendBriefingMessage(6, [number](CHostMessage& m) { m.PutNumber(1, number); });
    if (m_onJoinRequested) m_onJoinRequested();
}

void CBriefingListDlg::OnRefresh() { SendBriefingMessage(0, nullptr); }

void CBriefingListDlg::OnStartNew() {
    std::string description = DefaultBriefingDescription();
    bool ok = false;
    // Either way the description starts as the default and comes back edited; anything but an OK
    // sends nothing.
    if (m_askDescription) {
        ok = m_askDescription(&description);
    } else {
        CBriefingDescDlg dlg;
        dlg.m_strDescription = description;
        ok = dlg.DoModal() == IDOK;
        description = dlg.m_strDescription;
    }
    if (!ok) return;
    SendBriefingMessage(1, [&description](CHostMessage& m) { m.PutShortString(description); });
}

bool CBriefingListDlg::OnCommand(WPARAM wParam, LPARAM lParam) {
    const int id = LOWORD(wParam), code = HIWORD(wParam);
    if (id == kList && code == LBN_SELCHANGE) {
        OnSelChange();
        return true;
    }
    if (id == kList && code == LBN_DBLCLK) {
        // Brings the Go button in line with the selection before joining by the same path as the
        // button.
        OnSelChange();
        OnJoin();
        return true;
    }
    if (id == kHelp) {
        // 220 is this dialog's template number, giving help context 0x200DC.
        WinHelp(0x20000 + 220);
        return true;
    }
    return CDialog::OnCommand(wParam, lParam);
}

HBRUSH CBriefingListDlg::OnCtlColor(CDC* dc, CControl*, UINT kind) {
    if (kind != CTLCOLOR_LISTBOX) return 0;
    // The text background is set to the same light grey as the brush, so the text does not stand
    // in boxes of another colour. A stock brush belongs to the system and needs no deleting.
    dc->SetBkColor(RGB(192, 192, 192));
    return GetStockObject(LTGRAY_BRUSH);
}

// ---------------------------------------------------------------- Briefing Description

CBriefingDescDlg::CBriefingDescDlg() : CDialog(kBriefingDescDialog) {}

bool CBriefingDescDlg::OnInitDialog() {
    CDialog::OnInitDialog();
    CEdit edit(this, kDescription);
    edit.LimitText(kMaxDescription);
    // LimitText restrains typing, not text set by the program, so the default title is cut to 60
    // characters here.
    SetDlgItemText(kDescription, m_strDescription.substr(0, kMaxDescription));
    GotoDlgCtrl(kDescription);
    edit.SetSel(0, -1);
    // False tells the dialog that the focus is already placed; true would let it move the focus to
    // its default control. With the whole text selected, typing replaces the default title.
    return false;
}

// Runs in both directions: fills the edit from m_strDescription and reads it back on OK. The
// length check comes right after its field's exchange, because it applies to the control exchanged
// last.
void CBriefingDescDlg::DoDataExchange(CDataExchange* pDX) {
    DDX_Text(pDX, kDescription, m_strDescription);
    DDV_MaxChars(pDX, m_strDescription, kMaxDescription);
}
