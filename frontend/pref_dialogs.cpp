/*
 * Runs a set of preference and mission dialogs: detail options, custom views, a folder browser and
 * a waypoint editor. Their control tables are plain data, and the box tables tie control ids to
 * bits, so ids, labels and bits must stay in step. The detail dialogs write each click to g_User
 * at once, while the views dialog writes to it only on OK. The folder browser keeps its list,
 * caption and m_strDir together through Fill. The waypoint editor works directly on the first plan
 * of a group in g_pMissionCore and calls a hook so that a map can follow.
 */
#include "frontend/pref_dialogs.h"

#include <algorithm>
#include <cctype>

#include "missions/mission.h"
#include "frontend/online_link.h"
#include "platform/base/drives.h"
#include "platform/base/files.h"
#include "platform/ui/app.h"

namespace {


// The function-local static is built on first use, and the returned reference lets the setter and
// the caller share one hook. It is empty until something is set.
std::function<void()>& WaypointMapHook() {
    static std::function<void()> hook;
    return hook;
}


// ---- detail dialogs ----

const std::vector<DetailBox> kSoftwareBoxes = {
    {1389, 0}, {1221, 4}, {1215, 6}, {1216, 7}, {1222, 8}, {1218, 12}, {1219, 13}, {1220, 14}, {1445, 18}, {1446, 19},
};
// Pairs of control id and detail bit. The first ten equal the software table, so both dialogs use
// the same bits for the options they share; bits 20 to 25 appear only here.
const std::vector<DetailBox> kHardwareBoxes = {
    {1389, 0}, {1221, 4}, {1215, 6}, {1216, 7}, {1222, 8}, {1218, 12}, {1219, 13}, {1220, 14},
    {1445, 18}, {1446, 19}, {1224, 20}, {1223, 21}, {1226, 22}, {1217, 23}, {1227, 24}, {1228, 25},
};
// Boxes whose enabled state depends on another option or on the device. The ids must match the
// tables above and the resources below.
constexpr int kHiResBox = 1219, kMarkingsBox = 1220, kFogBox = 1224, kFilterBox = 1226, kGlareBox = 1227,
              kFlareBox = 1228;
// Must equal the bit paired with kHiResBox in both tables, since the markings box is enabled by
// testing this bit directly.
constexpr int kHiResBit = 13;

// Each check box id here needs an entry in kSoftwareBoxes; without one its box would get no
// initial mark and no click handler.
const DialogResource kSoftwareDetail{218, "Custom Detail Setup for Software Renderer", {
    {Control::CheckBox, 1389, "Local Hit&s", 0, 0, 0, 7, 7, 110, 10},
    {Control::CheckBox, 1221, "&Ground/Water Shading", 0, 0, 0, 7, 21, 110, 10},
    {Control::CheckBox, 1215, "&Terrain Shadows", 0, 0, 0, 7, 35, 110, 10},
    {Control::CheckBox, 1216, "&Plane Shadows", 0, 0, 0, 7, 49, 110, 10},
    {Control::CheckBox, 1222, "&Damage Effects", 0, 0, 0, 7, 63, 110, 10},
    {Control::CheckBox, 1218, "Hori&zon Shading", 0, 0, 0, 122, 7, 110, 10},
    {Control::CheckBox, 1219, "Hi-res P&lane Shapes", 0, 0, 0, 122, 21, 110, 10},
    {Control::CheckBox, 1220, "Pl&ane Markings", 0, 0, 0, 122, 35, 110, 10},
    {Control::CheckBox, 1445, "&Farms", 0, 0, 0, 122, 49, 110, 10},
    {Control::CheckBox, 1446, "Trees/&Whitecaps", 0, 0, 0, 122, 63, 110, 10},
    {Control::Button, IDOK, "OK", Style::DefaultButton, 0, 0, 7, 85, 50, 14},
    {Control::Button, IDCANCEL, "Cancel", 0, 0, 0, 62, 85, 50, 14},
    {Control::Button, pref_ids::kDetailHelp, "&Help", 0, 0, 0, 117, 85, 50, 14},
}, 0, 237, 106};

// Pairs with kHardwareBoxes in the same way, with sixteen boxes in two columns of eight.
const DialogResource kHardwareDetail{279, "Custom Detail Setup for Hardware Accelerated Flight", {
    {Control::CheckBox, 1389, "Local Hit&s", 0, 0, 0, 7, 7, 110, 10},
    {Control::CheckBox, 1221, "&Ground/Water Textures", 0, 0, 0, 7, 21, 110, 10},
    {Control::CheckBox, 1215, "&Terrain Shadows", 0, 0, 0, 7, 35, 110, 10},
    {Control::CheckBox, 1216, "&Plane Shadows", 0, 0, 0, 7, 49, 110, 10},
    {Control::CheckBox, 1222, "&Damage Effects", 0, 0, 0, 7, 63, 110, 10},
    {Control::CheckBox, 1218, "Hori&zon Shading", 0, 0, 0, 7, 77, 110, 10},
    {Control::CheckBox, 1219, "Hi-res P&lane Shapes", 0, 0, 0, 7, 91, 110, 10},
    {Control::CheckBox, 1220, "Pl&ane Textures", 0, 0, 0, 7, 105, 110, 10},
    {Control::CheckBox, 1445, "&Farm Textures", 0, 0, 0, 122, 7, 110, 10},
    {Control::CheckBox, 1446, "Trees/&Whitecaps", 0, 0, 0, 122, 21, 110, 10},
    {Control::CheckBox, 1224, "Fog", 0, 0, 0, 122, 35, 110, 10},
    {Control::CheckBox, 1223, "Terrain O&bject Textures", 0, 0, 0, 122, 49, 110, 10},
    {Control::CheckBox, 1226, "B&i-Linear Filtering", 0, 0, 0, 122, 63, 110, 10},
    {Control::CheckBox, 1217, "Goura&ud Shading", 0, 0, 0, 122, 77, 110, 10},
    {Control::CheckBox, 1227, "Sun Glare/Sparkle", 0, 0, 0, 122, 91, 110, 10},
    {Control::CheckBox, 1228, "Camera Lense Flare", 0, 0, 0, 122, 105, 110, 10},
    {Control::Button, IDOK, "OK", Style::DefaultButton, 0, 0, 7, 127, 50, 14},
    {Control::Button, IDCANCEL, "Cancel", 0, 0, 0, 62, 127, 50, 14},
    {Control::Button, pref_ids::kDetailHelp, "&Help", 0, 0, 0, 117, 127, 50, 14},
}, 0, 237, 148};

}  // namespace

// Replaces any earlier hook; passing an empty function switches map following off.
void SetWaypointMapHook(std::function<void()> hook) { WaypointMapHook() = std::move(hook); }

// Does nothing while no hook is set, so the waypoint dialog can call it without knowing whether a
// map is open.
void FollowWaypointOnMap() {
    if (WaypointMapHook()) WaypointMapHook()();
}

// Every box is bound as a range of one id, because the range form hands the control id to OnBox
// and one handler can then serve them all.
CDetailDlgBase::CDetailDlgBase(const DialogResource& resource, const std::vector<DetailBox>& boxes, CWnd* parent)
    : CDialog(resource, parent), m_boxes(boxes) {
    for (const DetailBox& b : m_boxes) BindCommandRange(b.box, b.box, BN_CLICKED, &CDetailDlgBase::OnBox);
    BindCommand(pref_ids::kDetailHelp, BN_CLICKED, &CDetailDlgBase::OnHelpButton);
}

bool CDetailDlgBase::OnInitDialog() {
    CDialog::OnInitDialog();
    m_nSavedMask = g_User.GetDetailMask(m_nSet);
    // The marks come from the bits of set m_nSet, so that set must be chosen before the dialog is
    // initialised.
    for (const DetailBox& b : m_boxes)
        CheckDlgButton(b.box, g_User.TestDetailBits(1 << b.bit, m_nSet) ? BST_CHECKED : BST_UNCHECKED);
    // Markings can be changed only while hi-res shapes are on; OnBox applies the same rule after
    // each click.
    EnableDlgItem(kMarkingsBox, g_User.TestDetailBits(1 << kHiResBit, m_nSet) != 0);
    return true;
}

// Flips a bit in set m_nSet and carries the change to its neighbours: clearing goes up to set 4,
// setting goes down to set 0. With m_nSet 2, switching off clears sets 2, 3 and 4, and switching
// on sets 2, 1 and 0. So if a bit that is on in one set is also on in all lower sets, it stays
// that way.
void CDetailDlgBase::ToggleBit(int bit) {
    const int32_t mask = static_cast<int32_t>(1u << bit);
    if (g_User.TestDetailBits(mask, m_nSet)) {
        for (int set = m_nSet; set <= 4; ++set) g_User.ClearDetailBits(mask, set);
    } else {
        for (int set = m_nSet; set >= 0; --set) g_User.SetDetailBits(mask, set);
    }
}

// The toggle goes by the stored bit and not by the box's mark, and it reaches g_User at once
// without waiting for OK.
void CDetailDlgBase::OnBox(UINT id) {
    for (const DetailBox& b : m_boxes)
        if (b.box == static_cast<int>(id)) ToggleBit(b.bit);
    // Must come after the toggle, as it reads the new value of the hi-res bit. The markings bit
    // itself is kept while its box is disabled.
    if (static_cast<int>(id) == kHiResBox)
        EnableDlgItem(kMarkingsBox, g_User.TestDetailBits(1 << kHiResBit, m_nSet) != 0);
}

void CDetailDlgBase::OnCancel() {
    g_User.SetDetailMask(m_nSavedMask, m_nSet);
    CDialog::OnCancel();
}

void CDetailDlgBase::OnHelpButton() { WinHelp(kCustomDetailHelpContext); }

CSoftwareDetailDlg::CSoftwareDetailDlg(CWnd* parent) : CDetailDlgBase(kSoftwareDetail, kSoftwareBoxes, parent) {}

CHardwareDetailDlg::CHardwareDetailDlg(CWnd* parent) : CDetailDlgBase(kHardwareDetail, kHardwareBoxes, parent) {}

bool CHardwareDetailDlg::OnInitDialog() {
    // The base fills in the marks first; what follows changes only whether boxes can be clicked,
    // not their marks or the stored bits.
    CDetailDlgBase::OnInitDialog();
    // With no device known, these four boxes keep the state the base gave them. For blending,
    // alphaModes 6 has both bits and enables glare and flare, while 2 or 4 alone does not.
    if (m_bHaveDevice) {
        // Fog by either fog; glare and flare both need alpha blending (the two blend modes
        // the Performance page asks of a card); filtering by its own flag.
        const bool alpha = (m_device.alphaModes & 2) && (m_device.alphaModes & 4);
        EnableDlgItem(kFogBox, m_device.vertexFog || m_device.tableFog);
        EnableDlgItem(kGlareBox, alpha);
        EnableDlgItem(kFlareBox, alpha);
        EnableDlgItem(kFilterBox, m_device.filtering != 0);
    }
    return true;
}

// ============================================================================================
// Custom Views Setup

namespace {

// Builds the check boxes from Entries(), pairing labels and entries by index, so the two lists
// need the same order and length.
std::vector<ControlSpec> CustomViewsControls() {
    static const char* const labels[28] = {
        "Forward", "Right", "Back", "Left", "Down", "Up", "Back Right", "Back Left", "Bombardier", "Up Left",
        "Up Right", "Up Back", "Up Back Left", "Up Back Right", "Up Forward", "Down Left", "Down Right",
        "Down Back", "Down Back Left", "Down Back Right", "Down Forward", "Front Left", "Front Right",
        "Up Front Left", "Up Front Right", "Down Front Left", "Down Front Right", "Gunner"};
    std::vector<ControlSpec> c;
    const auto& entries = CCustomViewsDlg::Entries();
    // Three columns of ten rows, in table order.
    for (size_t i = 0; i < entries.size(); ++i) {
        // Entry 23 lands in column 2, row 3, at x = 7 + 190 = 197 and y = 7 + 39 = 46. The tenth
        // row starts at y 124 and ends above the buttons at 143; a fourth column would start at x
        // 292 and not fit the width of 294.
        const int col = static_cast<int>(i) / 10, row = static_cast<int>(i) % 10;
        // The first view, Forward, is disabled so the player cannot switch it off; OnClearAll
        // leaves it alone for the same reason.
        c.push_back({Control::CheckBox, entries[i].box, labels[i], i == 0 ? Style::Disabled : 0u, 0, 0, 7 + col * 95,
                     7 + row * 13, 90, 10});
    }
    c.push_back({Control::Button, pref_ids::kViewsSetAll, "Set &All", 0, 0, 0, 7, 143, 50, 14});
    c.push_back({Control::Button, pref_ids::kViewsClearAll, "&Clear All", 0, 0, 0, 62, 143, 50, 14});
    c.push_back({Control::Button, IDOK, "OK", Style::DefaultButton, 0, 0, 127, 143, 50, 14});
    c.push_back({Control::Button, IDCANCEL, "Cancel", 0, 0, 0, 182, 143, 50, 14});
    c.push_back({Control::Button, pref_ids::kViewsHelp, "&Help", 0, 0, 0, 237, 143, 50, 14});
    return c;
}

// Built once on first use. Entries() is a function-local static too, so the order in which
// file-level objects are constructed does not matter.
const DialogResource& CustomViewsResource() {
    static const DialogResource r{259, "Custom Views Setup", CustomViewsControls(), 0, 294, 164};
    return r;
}

}  // namespace

// The index gives the view bit, while the box ids follow no such order and must be listed one by
// one. Entry 8, for instance, is mask 0x100 with box 1352, labelled Bombardier.
const std::vector<CCustomViewsDlg::Entry>& CCustomViewsDlg::Entries() {
    static const std::vector<Entry> entries = [] {
        const int boxes[28] = {1324, 1325, 1326, 1327, 1328, 1329, 1332, 1333, 1352, 1338, 1337, 1339, 1342, 1341,
                               1336, 1340, 1343, 1344, 1345, 1346, 1347, 1334, 1331, 1349, 1348, 1351, 1350, 1433};
        std::vector<Entry> e;
        for (int i = 0; i < 27; ++i) e.push_back({static_cast<int32_t>(1u << i), boxes[i]});
        // One box stands for five bits, so they are enabled or disabled together on OK.
        e.push_back({static_cast<int32_t>(0xF8000000u), boxes[27]});  // the gunner stations, bits 27..31
        return e;
    }();
    return entries;
}

CCustomViewsDlg::CCustomViewsDlg(CWnd* parent) : CDialog(CustomViewsResource(), parent) {
    BindCommand(pref_ids::kViewsSetAll, BN_CLICKED, &CCustomViewsDlg::OnSetAll);
    BindCommand(pref_ids::kViewsClearAll, BN_CLICKED, &CCustomViewsDlg::OnClearAll);
}

// Reads the user's views into the marks. Later clicks change the marks alone, so Cancel has
// nothing to undo.
bool CCustomViewsDlg::OnInitDialog() {
    CDialog::OnInitDialog();
    for (const Entry& e : Entries()) CheckDlgButton(e.box, g_User.TestViews(e.mask) ? BST_CHECKED : BST_UNCHECKED);
    return true;
}

void CCustomViewsDlg::OnSetAll() {
    for (const Entry& e : Entries()) CheckDlgButton(e.box, BST_CHECKED);
}

// Starts at 1 to keep the mark of the disabled first box, which the player could not tick again by
// hand.
void CCustomViewsDlg::OnClearAll() {
    const auto& entries = Entries();
    for (size_t i = 1; i < entries.size(); ++i) CheckDlgButton(entries[i].box, BST_UNCHECKED);
}

// Writes every entry, changed or not, enabling the ticked views and disabling the others.
void CCustomViewsDlg::OnOK() {
    for (const Entry& e : Entries()) {
        if (IsDlgButtonChecked(e.box) == BST_CHECKED) g_User.EnableViews(e.mask);
        else g_User.DisableViews(e.mask);
    }
    // The level becomes -1 on each OK, even if no box was changed.
    g_User.SetViewsLevel(-1);
    EndDialog(IDOK);
}

// ============================================================================================
// Directory browser

namespace {

const DialogResource kBrowseDir{174, "Browse Skyrend Directory", {
    {Control::Static, IDC_STATIC, "Directory:", 0, 0, 0, 7, 9, 40, 8},
    {Control::Edit, pref_ids::kBrowsePath, "", 0, 0, 0, 50, 7, 163, 12},
    {Control::Static, pref_ids::kBrowseDirText, "", 0, 0, 0, 7, 24, 206, 8},
    {Control::ListBox, pref_ids::kBrowseFolders, "", 0, 0, 0, 7, 35, 206, 90},
    {Control::Static, IDC_STATIC, "Drives:", 0, 0, 0, 7, 133, 30, 8},
    {Control::DropList, pref_ids::kBrowseDrives, "", 0, 0, 0, 40, 131, 100, 14},
    {Control::Button, IDOK, "OK", Style::DefaultButton, 0, 0, 150, 131, 63, 14},
    {Control::Button, IDCANCEL, "Cancel", 0, 0, 0, 150, 148, 63, 14},
}, 0, 220, 169};

// Shared by ListFolders, which appends it, and OnFolderDoubleClick, which looks for it; both must
// use the same text.
constexpr const char* kNoAccess = " (no access)";

// Brings a path to the form the other helpers expect. "C:\games\" becomes "C:\games", "C:\" keeps
// its slash because of the length limit of 3, and "C:" becomes "C:\". An empty path stays empty.
std::string BrowseTrimSlash(std::string dir) {
    while (dir.size() > 3 && dir.back() == '\\') dir.pop_back();
    if (dir.size() == 2 && dir[1] == ':') dir += '\\';
    return dir;
}

// The check for a trailing slash keeps a root from doubling it: "C:\" and "maps" give "C:\maps".
std::string BrowseJoin(const std::string& dir, const std::string& name) {
    if (!dir.empty() && dir.back() == '\\') return dir + name;
    return dir + "\\" + name;
}

// Knows only the three-character form with its slash, so the path must go through BrowseTrimSlash
// first.
bool BrowseIsRoot(const std::string& dir) { return dir.size() == 3 && dir[1] == ':' && dir[2] == '\\'; }

// The cast to unsigned char is needed because tolower is undefined for negative values, which a
// plain char above 127 can have.
std::string BrowseLower(std::string s) {
    for (char& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return s;
}

}  // namespace

// Fills rows with the subfolders of a folder as "[name]", sorted without regard to case. Rows is
// cleared even when the folder cannot be searched and false is returned.
bool CBrowseDirDlg::ListFolders(const std::string& dirIn, std::vector<std::string>* rows) {
    rows->clear();
    const std::string dir = BrowseTrimSlash(dirIn);
    WIN32_FIND_DATA data;
    const int h = FindFirstFile(BrowseJoin(dir, "*.*"), &data);
    if (h == INVALID_HANDLE_VALUE) return false;
    std::vector<std::string> names;
    do {
        if (!(data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)) continue;
        if (data.cFileName == "." || data.cFileName == "..") continue;
        names.push_back(data.cFileName);
    } while (FindNextFile(h, &data));
    FindClose(h);
    std::sort(names.begin(), names.end(),
              [](const std::string& a, const std::string& b) { return BrowseLower(a) < BrowseLower(b); });
    // Added after the sort so that it stays on top; a drive root has no parent and gets no such
    // row.
    if (!BrowseIsRoot(dir)) rows->push_back("[..]");
    for (const std::string& n : names) {
        WIN32_FIND_DATA probe;
        // Tries to open a search in each subfolder just to learn whether it can be read. The
        // handle is closed at once, and only if it was opened. This costs one extra search per
        // subfolder.
        const int sub = FindFirstFile(BrowseJoin(BrowseJoin(dir, n), "*.*"), &probe);
        if (sub != INVALID_HANDLE_VALUE) FindClose(sub);
        rows->push_back("[" + n + "]" + (sub == INVALID_HANDLE_VALUE ? kNoAccess : ""));
    }
    return true;
}

CBrowseDirDlg::CBrowseDirDlg(CWnd* parent) : CDialog(kBrowseDir, parent) {
    BindCommand(pref_ids::kBrowseFolders, LBN_DBLCLK, &CBrowseDirDlg::OnFolderDoubleClick);
    BindCommand(pref_ids::kBrowseDrives, CBN_SELCHANGE, &CBrowseDirDlg::OnDriveChange);
}

// Lists into a local vector first, so on failure the list box, the caption and m_strDir all still
// describe the previous folder.
bool CBrowseDirDlg::Fill(const std::string& dirIn) {
    const std::string dir = BrowseTrimSlash(dirIn);
    std::vector<std::string> rows;
    if (!ListFolders(dir, &rows)) return false;
    CListBox list_h(this, pref_ids::kBrowseFolders); CListBox* list = &list_h;
    if (list) {
        list->ResetContent();
        for (const std::string& r : rows) list->AddString(r);
    }
    m_strDir = dir;
    SetDlgItemText(pref_ids::kBrowseDirText, dir);
    return true;
}

bool CBrowseDirDlg::OnInitDialog() {
    CDialog::OnInitDialog();
    SetDlgItemText(pref_ids::kBrowsePath, m_strPath);
    if (!Fill(m_strPath)) {
        // A start that cannot be listed: the drive's root, so the player can walk from there.
        const std::string root = m_strPath.size() >= 2 && m_strPath[1] == ':' ? m_strPath.substr(0, 2) + "\\" : "C:\\";
        // For "D:\old\maps" this is "D:\", and for a path without a drive letter "C:\". The path
        // field still shows the original text, as it was set before.
        Fill(root);
    }
    if (CComboBox drives_h(this, pref_ids::kBrowseDrives); CComboBox* drives = &drives_h) {
        drives->ResetContent();
        // An empty m_strDir counts as drive C. Both this letter and the listed ones are lowered so
        // the comparison ignores case.
        const char current = static_cast<char>(std::tolower(static_cast<unsigned char>(m_strDir.empty() ? 'c' : m_strDir[0])));
        for (const platform::Drive& d : platform::ListDrives()) {
            const char letter = static_cast<char>(std::tolower(static_cast<unsigned char>(d.letter)));
            // Gives rows such as "[-d-]"; OnDriveChange relies on the letter being the third
            // character. The row returned by AddString is the one selected, so no position has to
            // be assumed.
            const int row = drives->AddString(std::string("[-") + letter + "-]");
            if (letter == current) drives->SetCurSel(row);
        }
    }
    return true;
}

void CBrowseDirDlg::OnFolderDoubleClick() {
    CListBox list_h(this, pref_ids::kBrowseFolders); CListBox* list = &list_h;
    if (!list || list->GetCurSel() < 0) return;
    std::string row = list->GetText(list->GetCurSel());
    // An unreadable row ends in the suffix, after the bracket. A folder whose own name ends with
    // that text is still followed by "]" and so is not mistaken for one. The length test keeps the
    // subtraction from wrapping around.
    if (row.size() > std::char_traits<char>::length(kNoAccess) &&
        row.compare(row.size() - std::char_traits<char>::length(kNoAccess), std::string::npos, kNoAccess) == 0) {
        return;  // a folder that cannot be read cannot be entered
    }
    if (row.size() < 2 || row.front() != '[' || row.back() != ']') return;
    const std::string name = row.substr(1, row.size() - 2);
    // Starts from the caption Fill wrote and not from the path field, which the player may have
    // edited.
    std::string dir = BrowseTrimSlash(GetDlgItemText(pref_ids::kBrowseDirText));
    if (name == "..") {
        const size_t slash = dir.find_last_of('\\');
        // Keeps the slash so that going up from "C:\games" gives "C:\" and not "C:". From
        // "C:\games\maps" it gives "C:\games\", which the trim below shortens.
        dir = slash == std::string::npos ? dir : dir.substr(0, slash + 1);
    } else {
        dir = BrowseJoin(dir, name);
    }
    dir = BrowseTrimSlash(dir);
    if (!Fill(dir)) {
        // The folder vanished or cannot be read any more: stay where we are, listed afresh.
        Fill(m_strDir);
        return;
    }
    // The path field and m_strPath follow only after the new folder has been listed.
    SetDlgItemText(pref_ids::kBrowsePath, m_strDir);
    m_strPath = m_strDir;
}

void CBrowseDirDlg::OnDriveChange() {
    CComboBox drives_h(this, pref_ids::kBrowseDrives); CComboBox* drives = &drives_h;
    if (!drives || drives->GetCurSel() < 0) return;
    const std::string row = drives->GetText(drives->GetCurSel());
    // Guards the read of row[2]. "[-d-]" gives the root "D:\".
    if (row.size() < 4) return;
    const std::string root = std::string(1, static_cast<char>(std::toupper(static_cast<unsigned char>(row[2])))) + ":\\";
    // A drive that cannot be listed leaves the folder list, the caption and the path field as they
    // were.
    if (!Fill(root)) return;
    SetDlgItemText(pref_ids::kBrowsePath, root);
}

// The two results can differ: m_strDir is the folder last listed, m_strPath whatever stands in the
// path field, typed text included. The path is not checked here.
void CBrowseDirDlg::OnOK() {
    m_strDir = GetDlgItemText(pref_ids::kBrowseDirText);
    m_strPath = GetDlgItemText(pref_ids::kBrowsePath);
    CDialog::OnOK();
}

// ============================================================================================
// Waypoint Properties

namespace {

const DialogResource kWaypointProps{257, "Waypoint Properties", {
    {Control::Static, pref_ids::kWaypointGroup, "", 0, 0, 0, 7, 7, 186, 8},
    {Control::Static, IDC_STATIC, "Waypoint:", 0, 0, 0, 7, 24, 40, 8},
    {Control::Edit, pref_ids::kWaypointNumber, "", Style::ReadOnly | Style::Number, 0, 0, 42, 22, 20, 12},
    {Control::UpDown, pref_ids::kWaypointSpin, "", Style::BuddyInt | Style::Wrap, 0, 0, 62, 21, 40, 14},
    {Control::Button, pref_ids::kWaypointNew, "&New", 0, 0, 0, 103, 21, 42, 14},
    {Control::Button, pref_ids::kWaypointDelete, "&Delete", 0, 0, 0, 149, 21, 44, 14},
    {Control::Static, IDC_STATIC, "Action:", 0, 0, 0, 7, 44, 40, 8},
    {Control::DropList, pref_ids::kWaypointAction, "", 0, 0, 0, 50, 42, 143, 14},
    {Control::Static, IDC_STATIC, "Altitude (feet):", 0, 0, 0, 7, 64, 55, 8},
    {Control::Edit, pref_ids::kWaypointAltitude, "", Style::Number, 0, 0, 65, 62, 50, 12},
    {Control::Button, IDOK, "OK", Style::DefaultButton, 0, 0, 83, 88, 52, 14},
    {Control::Button, IDCANCEL, "Cancel", 0, 0, 0, 141, 88, 52, 14},
}, 0, 200, 109};

// The order is fixed by ActionItem and ItemAction, which work with item indexes. Items 7 and 8 are
// chosen by a waypoint's position and not by its stored action.
const char* const kActionTexts[] = {"Proceed to next waypoint", "Begin escort", "Wait for escort", "Release escort",
                                    "Begin patrol", "End patrol", "Initial point", "Starting pont", "Ending point"};

// The highest count at which New is still enabled on opening and after an insert; with 16
// waypoints the button goes off.
constexpr int kMaxWaypointsForNew = 15;

// Gives the group's first plan, the same plan 0 that the insert and delete calls name. Null means
// no mission, a group out of range or a group without plans, so callers must test it.
GroupPlan* WaypointPlan(int group) {
    if (!g_pMissionCore || group < 0 || group >= static_cast<int>(g_pMissionCore->groups.size())) return nullptr;
    auto& plans = g_pMissionCore->groups[static_cast<size_t>(group)].plans;
    return plans.empty() ? nullptr : &plans[0];
}

// The list item a waypoint's action shows as.
int ActionItem(int type) {
    // Several actions share an item, so the mapping does not fully reverse: action 1 shows as item
    // 6, and ItemAction turns item 6 into 2.
    switch (type) {
        case 0: return 0;
        case 1: case 2: return 6;
        case 3: return 2;
        case 4: return 1;
        case 5: return 3;
        case 6: return 4;
        case 7: case 8: case 9: return 5;
        default: return 0;
    }
}

// The action a list item stores.
int ItemAction(int item) {
    // Items 7 and 8, and -1 for no selection, fall to 0; StoreWaypoint then replaces the type for
    // the first and last waypoint by position.
    switch (item) {
        case 1: return 4;
        case 2: return 3;
        case 3: return 5;
        case 4: return 6;
        case 5: return 7;
        case 6: return 2;
        default: return 0;
    }
}

}  // namespace

CWaypointDlg::CWaypointDlg(CWnd* parent) : CDialog(kWaypointProps, parent) {
    BindCommand(pref_ids::kWaypointNew, BN_CLICKED, &CWaypointDlg::OnNew);
    BindCommand(pref_ids::kWaypointDelete, BN_CLICKED, &CWaypointDlg::OnDelete);
    BindCommand(pref_ids::kWaypointSpin, UDN_DELTAPOS, &CWaypointDlg::OnDeltapos);
    BindCommand(pref_ids::kWaypointAction, CBN_SELCHANGE, &CWaypointDlg::OnSelchangeAction);
}

int CWaypointDlg::Count() const {
    const GroupPlan* plan = WaypointPlan(m_nGroup);
    return plan ? plan->waypointCount : 0;
}

// Takes the last index from the spin control's range, not from the plan. The range must therefore
// be updated before ShowWaypoint or StoreWaypoint runs, or the wrong waypoint is treated as the
// last.
int CWaypointDlg::UpperLimit() const {
    int lo = 0, hi = 0;
    if (CSpinButtonCtrl spin_h(const_cast<CWaypointDlg*>(this), pref_ids::kWaypointSpin); CSpinButtonCtrl* spin = &spin_h)
        spin->GetRange(lo, hi);
    return hi;
}

bool CWaypointDlg::OnInitDialog() {
    CDialog::OnInitDialog();
    if (CComboBox actions_h(this, pref_ids::kWaypointAction); CComboBox* actions = &actions_h)
        for (const char* t : kActionTexts) actions->AddString(t);
    const int count = Count();
    // Set before ShowWaypoint, which finds the last waypoint through this range. Four waypoints
    // give 0 to 3; none gives 0 to 0.
    if (CSpinButtonCtrl spin_h(this, pref_ids::kWaypointSpin); CSpinButtonCtrl* spin = &spin_h) spin->SetRange(0, std::max(0, count - 1));
    EnableDlgItem(pref_ids::kWaypointNew, count <= kMaxWaypointsForNew);
    m_nWaypoint = g_pMissionCore ? g_pMissionCore->shownWaypoint : 0;
    ShowWaypoint();
    // Runs after the count rule for New so that it has the final word. ShowWaypoint leaves the
    // action and altitude fields alone in this state, so they stay off while the player steps
    // through.
    if (!m_bEditable || g_scenarioState == 2) {
        for (int id : {pref_ids::kWaypointDelete, pref_ids::kWaypointNew, pref_ids::kWaypointAction, pref_ids::kWaypointAltitude}) EnableDlgItem(id, false);
    }
    if (g_pMission) SetDlgItemText(pref_ids::kWaypointGroup, g_pMission->GetGroupName(m_nGroup));
    return true;
}

// Loads waypoint m_nWaypoint into the controls. If it does not exist, for instance after the last
// one was deleted, the dialog ends with IDOK.
void CWaypointDlg::ShowWaypoint() {
    GroupPlan* plan = WaypointPlan(m_nGroup);
    if (!plan || m_nWaypoint >= plan->waypointCount || m_nWaypoint < 0) {
        EndDialog(IDOK);
        return;
    }
    const MissionWaypoint& wp = plan->waypoints[static_cast<size_t>(m_nWaypoint)];
    // The stored altitude is in units of two feet, so 6170 shows as 12340.
    m_nAltitude = wp.altitude * 2;
    m_nAction = ActionItem(wp.action);
    // Position wins over the stored action. A lone waypoint is both first and last and shows as
    // the first, since index 0 is tested before the limit.
    if (m_nWaypoint == 0) m_nAction = 7;
    else if (m_nWaypoint == UpperLimit()) m_nAction = 8;
    if (m_bEditable && g_scenarioState != 2) {
        const bool fixed = wp.action == 8 || wp.action == 9;
        EnableDlgItem(pref_ids::kWaypointAction, !fixed);
        EnableDlgItem(pref_ids::kWaypointAltitude, !fixed);
    }
    if (CComboBox actions_h(this, pref_ids::kWaypointAction); CComboBox* actions = &actions_h) actions->SetCurSel(m_nAction);
    SetDlgItemInt(pref_ids::kWaypointAltitude, m_nAltitude);
    SetDlgItemInt(pref_ids::kWaypointNumber, m_nWaypoint);
    if (CSpinButtonCtrl spin_h(this, pref_ids::kWaypointSpin); CSpinButtonCtrl* spin = &spin_h) spin->SetPos(m_nWaypoint);
    // Recorded before the hook runs, so the map can read which waypoint to show; OnInitDialog also
    // starts from it next time.
    if (g_pMissionCore) g_pMissionCore->shownWaypoint = m_nWaypoint;
    FollowWaypointOnMap();
}

// Moves the fields into the plan. It runs on OK, on a spin step and on a new action choice; an
// altitude that was only typed waits for one of these.
void CWaypointDlg::StoreWaypoint() {
    if (CComboBox actions_h(this, pref_ids::kWaypointAction); CComboBox* actions = &actions_h) m_nAction = actions->GetCurSel();
    bool ok = false;
    int feet = GetDlgItemInt(pref_ids::kWaypointAltitude, &ok, false);
    // A field that does not read as a number falls back to the last altitude shown or stored.
    if (!ok) feet = m_nAltitude;
    // Limits the value to 0 to 40000 and rounds down to tens: 12347 becomes 12340 and is stored as
    // 6170. Multiples of ten are even, so halving loses nothing.
    if (feet > 39999) feet = 40000;
    if (feet < 1) feet = 0;
    feet -= feet % 10;
    m_nAltitude = feet;
    SetDlgItemInt(pref_ids::kWaypointAltitude, m_nAltitude);
    GroupPlan* plan = WaypointPlan(m_nGroup);
    if (!plan || m_nWaypoint < 0 || m_nWaypoint >= plan->waypointCount) return;
    const int last = UpperLimit();
    int type = ItemAction(m_nAction);
    // The ends always get their own types, 8 for the first and 9 for the last, whatever the list
    // says; a lone waypoint gets 8.
    if (m_nWaypoint == 0) type = 8;
    else if (m_nWaypoint == last) type = 9;
    MissionWaypoint& wp = plan->waypoints[static_cast<size_t>(m_nWaypoint)];
    bool changed = false;
    if (wp.altitude != m_nAltitude / 2) {
        wp.altitude = m_nAltitude / 2;
        changed = true;
    }
    if (wp.action != type) {
        wp.action = type;
        changed = true;
        GroupTarget& target = plan->primary;
        // When a waypoint becomes type 2 and the target is still at 0, 0, which counts as not set,
        // the target goes halfway to the next waypoint. From (1000, 2000) and (3000, 6000) it
        // lands at (2000, 4000). A target already placed is kept.
        if (type == 2 && target.x == 0 && target.y == 0 && m_nWaypoint + 1 < plan->waypointCount) {
            const MissionWaypoint& next = plan->waypoints[static_cast<size_t>(m_nWaypoint + 1)];
            TargetWord(target, 1) = 0;
            TargetWord(target, 4) = 5000;
            target.x = (wp.x + next.x) / 2;
            target.y = (wp.y + next.y) / 2;
        }
    }
    // The map is told only of real changes, so storing the same values again does not trigger it.
    if (changed) FollowWaypointOnMap();
}

void CWaypointDlg::OnOK() {
    StoreWaypoint();
    EndDialog(IDOK);
}

void CWaypointDlg::OnNew() {
    if (!g_pMission || !WaypointPlan(m_nGroup)) return;
    // Any result other than 0 leaves the dialog and its range as they were.
    if (g_pMission->InsertWaypoint(m_nGroup, 0, m_nWaypoint) != 0) return;
    // Fetched after the insert so that no pointer from before the change is used.
    GroupPlan* plan = WaypointPlan(m_nGroup);
    // Grows the range by one before ShowWaypoint needs it: 0 to 3 becomes 0 to 4.
    if (CSpinButtonCtrl spin_h(this, pref_ids::kWaypointSpin); CSpinButtonCtrl* spin = &spin_h) spin->SetRange(0, UpperLimit() + 1);
    // Picks the neighbour whose position and altitude are copied: waypoint 3 takes them from 2,
    // and waypoint 0 from 1. At waypoint 1 the source would be itself, so nothing is copied.
    const int from = m_nWaypoint - 1 > 0 ? m_nWaypoint - 1 : 1;
    if (from < plan->waypointCount && from != m_nWaypoint) {
        MissionWaypoint& wp = plan->waypoints[static_cast<size_t>(m_nWaypoint)];
        const MissionWaypoint& src = plan->waypoints[static_cast<size_t>(from)];
        wp.x = src.x;
        wp.y = src.y;
        wp.altitude = src.altitude;
    }
    ShowWaypoint();
    EnableDlgItem(pref_ids::kWaypointNew, plan->waypointCount <= kMaxWaypointsForNew);
}

void CWaypointDlg::OnDelete() {
    if (!g_pMission || !WaypointPlan(m_nGroup)) return;
    if (g_pMission->DeleteWaypoint(m_nGroup, 0, m_nWaypoint) != 0) return;
    // Steps back to the waypoint before the deleted one; at 0 it stays there and shows what is now
    // first.
    m_nWaypoint = std::max(0, m_nWaypoint - 1);
    const int count = Count();
    if (CSpinButtonCtrl spin_h(this, pref_ids::kWaypointSpin); CSpinButtonCtrl* spin = &spin_h) {
        // The range shrinks before ShowWaypoint, so the new last waypoint is recognised as such.
        spin->SetRange(0, std::max(0, count - 1));
        spin->SetPos(m_nWaypoint);
    }
    ShowWaypoint();
    if (m_bEditable) EnableDlgItem(pref_ids::kWaypointNew, true);
}

void CWaypointDlg::OnDeltapos(Notification& n) {
    // Saves the fields of the current waypoint before they are overwritten with the next one's.
    StoreWaypoint();
    const int last = UpperLimit();
    int next = m_nWaypoint + n.delta;
    // Wraps at both ends: with a last index of 4, a step up from 4 goes to 0 and a step down from
    // 0 goes to 4.
    if (next > last) next = 0;
    else if (next < 0) next = last;
    m_nWaypoint = next;
    ShowWaypoint();
    n.result = 1;  // the position is set here, not stepped by the control
}

// A choice is written at once, along with the altitude now in the field, without waiting for OK.
void CWaypointDlg::OnSelchangeAction() { StoreWaypoint(); }
