/*
 * Shows the player's own airfields and a strategic report in two dialogs built on tabbed grid
 * lists. The airfield dialog takes its rows from g_MapObjects, either all own fields or one chosen
 * by m_nIndex, and passes the selected field's number to GoToReadyRoom. The report dialog is
 * filled from host messages: the Read functions turn a message into rows of text, and the Add
 * methods put these into both a list and a vector. The vectors exist so that the report can be
 * saved to a file. Each row's tab order has to match the column tables near the top.
 */
#include "online/airfield_info.h"

#include <algorithm>
#include <cstdio>

#include "core/user.h"
#include "frontend/file_exists_dlg.h"
#include "frontend/offline_front.h"
#include "online/host_reader.h"
#include "online/online_room.h"
#include "online/online_strings.h"
#include "platform/ui/app.h"
#include "platform/ui/common_dialogs.h"

namespace {

const DialogResource kAirfieldInfoDialog{205, "Airfield Information", {
    {Control::Button, IDOK, "&Go To Airfield", Style::DefaultButton, 0, 0, 12, 40, 70, 14},
    {Control::Button, IDCANCEL, "Close", 0, 0, 0, 92, 40, 60, 14},
    {Control::Button, CAirfieldInfoDlg::kHelp, "Help", 0, 0, 0, 162, 40, 60, 14},
}, 0, 236, 60};

const DialogResource kStrategicReportDialog{216, "Strategic Report", {
    {Control::Button, IDOK, "OK", Style::DefaultButton, 0, 0, 250, 200, 50, 14},
    {Control::Button, CStrategicReportDlg::kHelp, "Help", 0, 0, 0, 310, 200, 50, 14},
}, 0, 460, 220};

// One grid column: its width, the string id of its title and a key, all handed to AddColumnById.
struct ColumnSpec {
    int32_t width;
    UINT title;
    const char* key;
};
// Same order as the fields joined by AirfieldRowText.
const ColumnSpec kFieldColumns[] = {{11, 5833, "FieldSelectionField"}, {8, 5834, "FieldSelectionStatus"},
                                    {8, 5835, "FieldSelectionAmmo"},   {8, 5836, "FieldSelectionFuel"},
                                    {8, 5837, "FieldSelectionMaint"},  {7, 5838, "FieldSelectionType"}};
// Same order as the format call in ReadCountryRows, which differs from the order in the message.
const ColumnSpec kCountryColumns[] = {{2, 5590, "StratCountry"},    {5, 5591, "StratSorties"},
                                      {5, 5592, "StratVictories"},  {5, 5593, "StratPlanesLost"},
                                      {8, 5594, "StratFtrScore"},   {13, 5595, "StratBmbrScore"}};
const ColumnSpec kFacilityColumns[] = {{15, 5596, "StratFacility"}, {2, 5601, "StratSectorX"},
                                       {2, 5602, "StratY"},         {5, 5598, "StratNear"},
                                       {8, 5599, "StratStatus"},    {20, 5600, "StratSpecial"}};

// Taking the array by reference with its size makes a table of any other length fail to compile,
// so the loop cannot run past its end.
void AddReportColumns(CGridList& list, const ColumnSpec (&columns)[6]) {
    list.SetColumnCount(6);
    for (int32_t c = 0; c < 6; ++c) list.AddColumnById(c, columns[c].width, columns[c].title, columns[c].key);
}

// Output is cut at 511 characters. The arguments go straight to snprintf, so strings must be
// passed as c_str().
template <typename... Args>
std::string AirfieldFormat(const char* format, Args... args) {
    char buffer[512];
    std::snprintf(buffer, sizeof buffer, format, args...);
    return buffer;
}

bool FieldIsOwn(const MapObject& o) { return o.owner == g_User.GetCountry(); }

// A text with its line breaks made single line feeds.
std::string ReportLines(std::string text) {
    // Drops a carriage return only when a line feed follows: "a\r\nb" becomes "a\nb", while a lone
    // one stays.
    std::string out;
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n') continue;
        out += text[i];
    }
    return out;
}

}  // namespace

std::string AirfieldStatusText(int32_t status) {
    switch (status) {
        case 0: return OnlineString(5822);
        case 1: return OnlineString(5823);
        case 2: return OnlineString(5824);
        // Unknown values get the same text as unknown kinds in AirfieldKindText.
        default: return OnlineString(5832);
    }
}

std::string AirfieldKindText(int32_t flags) {
    // The mask ignores bit 7 and above, and what remains must be exactly one bit: 0x82 gives 2 and
    // text 5825, while 3 falls to the default.
    switch (flags & 0x7F) {
        case 1: return OnlineString(5827);
        case 2: return OnlineString(5825);
        case 4: return OnlineString(5828);
        case 8: return OnlineString(5830);
        case 16: return OnlineString(5829);
        case 32: return OnlineString(5826);
        case 64: return OnlineString(5831);
        default: return OnlineString(5832);
    }
}

// The three supplies are scaled so that 84 reads as 100. Multiplying before dividing keeps the
// precision of the integer sum: 42 gives 4200 / 84 = 50, and 83 gives 98. The format's last tab
// leads into the kind column.
std::string AirfieldRowText(const MapObject& o) {
    return o.name + "\t" + AirfieldStatusText(o.status) + "\t" +
           AirfieldFormat("%d\t%d\t%d\t", o.ammunition * 100 / 84, o.fuel * 100 / 84, o.maintenance * 100 / 84) +
           AirfieldKindText(o.flags);
}

// Extra height for the list, 18 per row with one spare row, capped at 14 rows. No fields give 1,
// five give 6 * 18 - 17 = 91, and 13 or more give 235.
int32_t AirfieldListGrowth(int32_t ownFields) {
    const int32_t n = ownFields < 14 ? ownFields + 1 : 14;
    return n * 18 - 17;
}

// ---------------------------------------------------------------- Airfield Information

CAirfieldInfoDlg::CAirfieldInfoDlg(CWnd* parent) : CDialog(kAirfieldInfoDialog, parent) {
    RegisterMapCrewStrings();
}

CAirfieldInfoDlg::~CAirfieldInfoDlg() {
    if (m_list.IsWindow()) m_list.DestroyWindow();
}

// Takes effect if called before OnInitDialog, which otherwise falls back to (100, 50). The values
// are added to the window's initial corner and are not absolute.
void CAirfieldInfoDlg::SetPosition(int32_t x, int32_t y) {
    m_x = x;
    m_y = y;
    m_bPositionGiven = 1;
}

// Works in two modes: m_nIndex -1 lists every own field in a taller window, any other value shows
// that one entry. The buttons must move down before BuildColumns runs, because the list's bottom
// edge is taken from the OK button.
bool CAirfieldInfoDlg::OnInitDialog() {
    CDialog::OnInitDialog();
    m_rowIndices.clear();
    if (!m_bPositionGiven) m_x = 100, m_y = 50;
    RECT window{};
    GetWindowRect(&window);
    int32_t grow = 0;
    if (m_nIndex == -1) {
        m_rowIndices.reserve(g_MapObjects.entries.size());
        const int32_t own = int32_t(std::count_if(g_MapObjects.entries.begin(), g_MapObjects.entries.end(), FieldIsOwn));
        grow = AirfieldListGrowth(own);
        for (const int id : {IDOK, IDCANCEL, kHelp}) {
            RECT r = GetControlRect(id);
            if (CControl* c = GetDlgItem(id)) c->MoveWindow(RECT{r.left, r.top + grow, r.right, r.bottom + grow});
        }
        // Nothing is selected yet in list mode; OnSelChange enables the button once a usable field
        // is picked.
        EnableDlgItem(IDOK, false);
    }
    const int32_t w = window.right - window.left + 10, h = window.bottom - window.top + grow;
    MoveWindow(RECT{window.left + m_x, window.top + m_y, window.left + m_x + w, window.top + m_y + h});
    BuildColumns();
    if (m_nIndex == -1) {
        for (size_t i = 0; i < g_MapObjects.entries.size(); ++i) AddAirfieldRow(int32_t(i));
    } else {
        AddAirfieldRow(m_nIndex);
        if (m_nIndex >= 0 && size_t(m_nIndex) < g_MapObjects.entries.size() &&
            g_MapObjects.entries[size_t(m_nIndex)].status == 1)
            EnableDlgItem(IDOK, false);
        else
            m_list.SetCurSel(0);
    }
    // Comes last so that scenario state 2 disables the button whatever the branches above decided.
    if (g_scenarioState == 2) EnableDlgItem(IDOK, false);
    return false;
}

void CAirfieldInfoDlg::BuildColumns() {
    RECT client{};
    GetClientRect(&client);
    RECT r{client.left + 10, client.top + int32_t(g_TextHeightScale * 23), client.right - 10, 0};
    // In list mode the grid ends 6 above the OK button; for a single field it is one text line
    // plus 4 high. The check below gives that same height if the button leaves no room.
    if (m_nIndex == -1) r.bottom = GetControlRect(IDOK).top - 6;
    else r.bottom = r.top + g_TextHeight + 4;
    if (r.bottom <= r.top) r.bottom = r.top + g_TextHeight + 4;
    if (!m_list.IsWindow()) m_list.Create(r, this, kList);
    AddReportColumns(m_list, kFieldColumns);
}

// Skips bad indices and fields of other countries. In list mode m_rowIndices grows together with
// the grid, so that a row leads back to its entry: own fields at entries 2 and 5 become rows 0 and
// 1, and the vector holds {2, 5}.
void CAirfieldInfoDlg::AddAirfieldRow(int32_t index) {
    if (index < 0 || size_t(index) >= g_MapObjects.entries.size()) return;
    const MapObject& o = g_MapObjects.entries[size_t(index)];
    if (!FieldIsOwn(o)) return;
    m_list.AddRow(AirfieldRowText(o));
    if (m_nIndex == -1) m_rowIndices.push_back(index);
}

// Returns an index into g_MapObjects.entries, or -1 without a valid selection. In single mode
// m_nIndex is returned as it is, which is why callers check the range themselves.
int32_t CAirfieldInfoDlg::SelectedIndex() const {
    if (m_nIndex != -1) return m_nIndex;
    const int32_t sel = m_list.GetCurSel();
    return sel >= 0 && size_t(sel) < m_rowIndices.size() ? m_rowIndices[size_t(sel)] : -1;
}

// A double click in the list calls this directly, past a disabled button, so the field's status
// and the scenario state are tested again.
void CAirfieldInfoDlg::OnOK() {
    const int32_t index = SelectedIndex();
    if (index < 0 || size_t(index) >= g_MapObjects.entries.size()) return;
    const MapObject& o = g_MapObjects.entries[size_t(index)];
    if (o.status == 1 || g_scenarioState == 2) return;
    // Passes the field's own number, not its position in the table.
    GoToReadyRoom(int16_t(o.number));
    DestroyWindow();
}

void CAirfieldInfoDlg::OnCancel() { DestroyWindow(); }

void CAirfieldInfoDlg::OnSelChange() {
    const int32_t index = SelectedIndex();
    if (index < 0 || size_t(index) >= g_MapObjects.entries.size()) return;
    EnableDlgItem(IDOK, g_MapObjects.entries[size_t(index)].status == 0 && g_scenarioState != 2);
}

bool CAirfieldInfoDlg::OnCommand(WPARAM wParam, LPARAM lParam) {
    const int id = LOWORD(wParam), code = HIWORD(wParam);
    if (id == kList && code == LBN_SELCHANGE) {
        OnSelChange();
        return true;
    }
    if (id == kList && code == LBN_DBLCLK) {
        OnOK();
        return true;
    }
    if (id == kHelp) {
        if (CWinApp* app = AfxGetApp()) app->WinHelp(131235);
        return true;
    }
    return CDialog::OnCommand(wParam, lParam);
}

// ---------------------------------------------------------------- Strategic Report

bool ReadFacilityRows(CHostMessage& message, std::vector<std::string>* rows) {
    HostFieldReader r(message, "CStrategicReportDlg::AddFacilityRows");
    const int16_t count = r.Byte();
    std::vector<std::string> read;
    for (int16_t i = 0; i < count && r.Ok(); ++i) {
        const std::string facility = r.ShortString();
        // Declarators in one declaration are evaluated left to right, so the reads follow the
        // message order. Placed inside the format call's argument list, their order would be
        // unspecified.
        const int16_t x = r.Byte(), y = r.Byte();
        const std::string near = r.ShortString(), status = r.ShortString(), special = r.ShortString();
        if (!r.Ok()) break;
        read.push_back(AirfieldFormat("%s\t%d\t%d\t%s\t%s\t%s", facility.c_str(), x, y, near.c_str(), status.c_str(),
                           special.c_str()));
    }
    if (!r.Done()) return false;
    rows->insert(rows->end(), read.begin(), read.end());
    return true;
}

// Expects exactly three rows with no count in front, and commits them in the same all-or-nothing
// way as ReadFacilityRows.
bool ReadCountryRows(CHostMessage& message, std::vector<std::string>* rows) {
    HostFieldReader r(message, "CStrategicReportDlg::AddCountryRows");
    std::vector<std::string> read;
    for (int i = 0; i < 3 && r.Ok(); ++i) {
        const int16_t letter = r.Byte();
        int32_t v[5];
        for (int32_t& n : v) n = r.Number(3);
        if (!r.Ok()) break;
        // The fifth number read is shown third, under planes lost: 10, 20, 30, 40, 50 appears as
        // 10, 20, 50, 30, 40.
        read.push_back(AirfieldFormat("%c\t%d\t%d\t%d\t%d\t%d", char(letter), v[0], v[1], v[4], v[2], v[3]));
    }
    if (!r.Done()) return false;
    rows->insert(rows->end(), read.begin(), read.end());
    return true;
}

// Countries come first, then a blank line and the facilities, each block under its heading text.
// ReportLines gives the headings the same bare line feeds that end the rows.
std::string StrategicReportFileText(const std::vector<std::string>& countries,
                                    const std::vector<std::string>& facilities) {
    std::string text = ReportLines(OnlineString(5604));
    for (const std::string& row : countries) text += row + "\n";
    text += "\n";
    text += ReportLines(OnlineString(5605));
    for (const std::string& row : facilities) text += row + "\n";
    return text;
}

CStrategicReportDlg::CStrategicReportDlg(CWnd* parent) : CDialog(kStrategicReportDialog, parent) {
    RegisterMapCrewStrings();
}

CStrategicReportDlg::~CStrategicReportDlg() {
    for (CGridList* list : {&m_facilityList, &m_countryList})
        if (list->IsWindow()) list->DestroyWindow();
}

bool CStrategicReportDlg::OnInitDialog() {
    CDialog::OnInitDialog();
    RECT window{};
    GetWindowRect(&window);
    // The size is set before CenterWindow, which has to work with the final dimensions.
    const int32_t w = int32_t(460 * g_CharWidthScale), h = int32_t(300 * g_TextHeightScale);
    MoveWindow(RECT{window.left, window.top, window.left + w, window.top + h});
    CenterWindow();
    const int32_t left = int32_t(g_CharWidthScale * 11), right = int32_t(g_CharWidthScale * 437);
    // The height comes to three text lines plus 8, in keeping with the three rows of a country
    // message.
    m_countryList.Create(RECT{left, g_TextHeight + 9, right, g_TextHeight * 4 + 17}, this, 0);
    AddReportColumns(m_countryList, kCountryColumns);
    m_facilityList.Create(RECT{left, int32_t(g_TextHeightScale * 110), right, int32_t(g_TextHeightScale * 220)}, this, 0);
    AddReportColumns(m_facilityList, kFacilityColumns);
    Invalidate();
    return true;
}

// Appends, so a second message adds below the first until ResetLists runs. The list and
// m_facilities receive the same rows; the vector is what SaveTo writes.
void CStrategicReportDlg::AddFacilityRows(CHostMessage& message) {
    std::vector<std::string> rows;
    if (!ReadFacilityRows(message, &rows)) return;
    for (const std::string& row : rows) m_facilityList.AddRow(row);
    m_facilities.insert(m_facilities.end(), rows.begin(), rows.end());
}

void CStrategicReportDlg::AddCountryRows(CHostMessage& message) {
    std::vector<std::string> rows;
    if (!ReadCountryRows(message, &rows)) return;
    for (const std::string& row : rows) m_countryList.AddRow(row);
    m_countries.insert(m_countries.end(), rows.begin(), rows.end());
}

// Clears lists and vectors together, since otherwise a saved file would differ from what is on
// screen.
void CStrategicReportDlg::ResetLists() {
    m_facilityList.ResetContent();
    m_countryList.ResetContent();
    m_facilities.clear();
    m_countries.clear();
}

void CStrategicReportDlg::OnOK() {
    ResetLists();
    CDialog::OnOK();
}

bool CStrategicReportDlg::OnCommand(WPARAM wParam, LPARAM lParam) {
    const UINT id = LOWORD(wParam);
    if (id == CGridList::kCmdBuildMenu) {
        // The command is not checked for its sender; the list that currently has a popup menu is
        // taken as the one being built, the facility list first.
        CGridList& list = m_facilityList.GetPopupMenu() ? m_facilityList : m_countryList;
        if (CArenaMenu* menu = list.GetPopupMenu()) menu->AppendMenu(MF_STRING, kCmdRecord, OnlineString(5603));
        return true;
    }
    // Saves both lists, whichever one's menu was used.
    if (id == kCmdRecord) {
        OnCaptureToFile();
        return true;
    }
    if (id == kHelp) return true;
    return CDialog::OnCommand(wParam, lParam);
}

bool CStrategicReportDlg::SaveTo(const std::string& path) {
    const char* mode = AskFileOpenMode(this, path);
    // A null mode means that no file is to be opened, so the path stays untouched.
    if (!mode) return false;
    std::FILE* f = std::fopen(path.c_str(), mode);
    if (!f) return false;
    const std::string text = StrategicReportFileText(m_countries, m_facilities);
    const bool ok = std::fwrite(text.data(), 1, text.size(), f) == text.size();
    // fclose stands first so that the file is closed even after a short write. Its result counts
    // too, because buffered data may fail to reach the disk only at this point.
    return std::fclose(f) == 0 && ok;
}

void CStrategicReportDlg::OnCaptureToFile() {
    // False selects the save form of the dialog, as in MFC, and "cap" is the default extension.
    CFileDialog dlg(false, "cap", "", OFN_HIDEREADONLY,
                    "Capture files (*.cap) |*.cap| Text files (*.txt) |*.txt|All Files (*.*) |*.*||", this);
    if (dlg.DoModal() != IDOK) return;
    SaveTo(dlg.GetPathName());
}
