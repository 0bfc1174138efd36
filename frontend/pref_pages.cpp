/*
 * Builds the tabbed preferences sheet and runs it modally: eight pages, each laid out by a static
 * dialog table. Typically a page's constructor binds control events to handlers, OnInitDialog
 * copies settings from g_User and g_System into members and controls, handlers keep the members
 * current, and OnOK writes them back. Some choices are stored at the click instead; the Cockpit
 * Display page stores its choices that way and undoes them in OnCancel. The pages meet through
 * g_User: the hardware flag set on the Performance page limits the resolutions on the Flight
 * Window page and picks the detail dialog on the Advanced page. ShowPreferencesSheet registers the
 * string table first, because the pages load their messages and colour names from it.
 */
#include "frontend/pref_pages.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>

#include "core/system.h"
#include "core/user_flight.h"
#include "frontend/notice_dialogs.h"
#include "frontend/pref_dialogs.h"
#include "frontend/room.h"
#include "frontend/shell.h"
#include "net/host_message.h"
#include "platform/base/string_table.h"
#include "platform/base/sysinfo.h"
#include "screen/display_driver.h"

// These two flags together encode the screen modes 1 to 3 of the Flight Window page: neither set
// means 1, the combat flag alone means 2, and g_allModesAllowed means 3 whatever the other holds.
// CScreenRes::OnModes sets both for mode 3, and both start set, so the page opens on "Allow All
// Modes" until the player picks another.
int32_t g_combatModesAllowed = 1;
int32_t g_allModesAllowed = 1;

namespace {


// The hooks live in a function-local static, built on the first call, so they can be installed
// during another file's static initialisation without depending on the order of the files.
LanguageReloadHooks& ReloadHooks() {
    static LanguageReloadHooks hooks;
    return hooks;
}

// Default texts by string id. The sixteen colour names must stay on consecutive ids in
// colour-number order, since PrefColourName computes the id from the number. String 6195 carries
// the %s that CPerformancePage::ShowSelection replaces with the list of missing effects.
const platform::StringResource kPreferenceStrings[] = {
    {5936, "None"}, {5937, "White"}, {5938, "Brown"}, {5939, "Dk Blue"}, {5940, "Beige"},
    {5941, "Orange"}, {5942, "Dk Green"}, {5943, "Yellow"}, {5944, "Blue"}, {5945, "Red"},
    {5946, "Green"}, {5947, "Olive"}, {5948, "Gray"}, {5949, "Dk Gray"}, {5950, "Charcoal"},
    {5951, "Black"},
    {5963, "The plane art directory was not found.\nPlease enter the correct directory."},
    {5964, "The mission directory was not found.\nPlease enter the correct directory."},
    {5965, "The support directory was not found.\nPlease enter the correct directory."},
    {5966, "The film directory was not found.\nPlease enter the correct directory."},
    {5967, "The temp directory was not found.\nPlease enter the correct directory."},
    {6036, "Warning: If this setting is disabled and you do not have game artwork installed on your "
           "hard drive, you may not be able to run Skyrend.  See Help for more information."},
    {6130, "Language change failed."},
    {6195, "This 3D Accelerator card does not support the following effects:\n\n%s\nNot having these "
           "effects will result in a less than ideal gaming experience."},
    {6196, "-->  Vertex Fog:  No fog effects.\n"},
    {6197, "-->  Alpha Blending:\n\t-- No lens flare effect.\n\t-- No enhanced smoke effects.\n"},
    {6198, "--> Texture Filter:  No smoothing of blocky textured objects.\n"},
    {6206, "Checking this option may cause textured planes to become difficult to see at short\nrange "
           "on some cards. Refer to the file README3D.TXT for more information."},
    {6207, "Unchecking this option may cause animation textures to draw improperly on\nsome cards . "
           "Refer to the file README3D.TXT for more information."},
    {6211, "-->  Alpha Blending:\n\t-- No lens flare effect.\n\t-- No enhanced smoke effects.\n\t-- "
           "Stipple pattern will be used for red-outs and black-outs.\n"},
    {6212, "-->  Alpha Blending:\n\t-- No lens flare effect.\n\t-- No enhanced smoke effects.\n\t-- No "
           "red-outs or black-outs.\n"},
    {6215, "Skyrend has adjusted the number of ground object textures the game will display to better "
           "match the capability of your 3D card.  Should you wish to increase this number, "
           "instructions are available in README.TXT in your root Skyrend III directory."},
};

// Colour names by colour number 0..15: the Flight Window page shows 0 as "None", the
// Cockpit Display page as "Black".
std::string PrefColourName(int colour, bool zeroIsBlack) {
    // Colour 0 borrows the string of colour 15, "Black", because its own string 5936 reads "None".
    if (colour == 0 && zeroIsBlack) return LoadString(5951);
    if (colour < 0 || colour > 15) return std::string();
    // The id is 5936 plus the number: colour 5 gives 5941, "Orange", and colour 12 gives 5948,
    // "Gray". The range check above keeps a damaged setting from loading one of the unrelated
    // messages that follow the colour names.
    return LoadString(static_cast<uint32_t>(5936 + colour));
}

// Fills a drop-down list with colour entries (the colour number as item data) and selects
// `selected`, or nothing when it is not in the list.
void FillColourList(CDialog& dlg, int id, const std::vector<int>& colours, int selected, bool zeroIsBlack) {
    CComboBox list_h(&dlg, id); CComboBox* list = &list_h;
    if (!list) return;
    // Emptying the list first lets it be filled again without doubling its rows.
    list->ResetContent();
    int sel = -1;
    for (int c : colours) {
        const int i = list->AddString(PrefColourName(c, zeroIsBlack));
        // SelectedColour reads this item data back, so what gets stored is the colour number and
        // not the row. The colour tables can therefore be reordered without changing the meaning
        // of saved settings.
        list->SetItemData(i, static_cast<uintptr_t>(c));
        if (c == selected) sel = i;
    }
    // With sel still -1 the list shows no selection, and SelectedColour then returns its caller's
    // fallback, so a stored colour that is not offered here survives until the player picks
    // another.
    list->SetCurSel(sel);
}

// The colour number of a list's selection, or `fallback` with no selection.
int SelectedColour(CDialog& dlg, int id, int fallback) {
    CComboBox list_h(&dlg, id); CComboBox* list = &list_h;
    // GetCurSel is negative with nothing selected; asking for the item data of that row would
    // return an error value that looks like a colour.
    if (!list || list->GetCurSel() < 0) return fallback;
    return static_cast<int>(list->GetItemData(list->GetCurSel()));
}


bool Checked(const CDialog& dlg, int id) { return dlg.IsDlgButtonChecked(id) == BST_CHECKED; }

void SetCheck(CDialog& dlg, int id, bool on) { dlg.CheckDlgButton(id, on ? BST_CHECKED : BST_UNCHECKED); }

// The profile section shared by the reads and writes of the Game Feedback page. Both sides have to
// use the same name, or saved choices would not be found again.
std::string ProductSection() { return "Skyrend"; }

// The default is what a player without the key gets, so the value passed here decides how the page
// looks before its first save.
int ProfileInt(const std::string& section, const std::string& key, int def) {
    return g_System.GetProfile().GetProfileInt(section, key, def);
}

void WriteProfileInt(const std::string& section, const std::string& key, int value) {
    g_System.GetProfile().WriteProfileInt(section, key, value);
}

}  // namespace

// Replaces the whole set of hooks, including any installed earlier. A hook left empty is skipped
// when CTooltipPreferences::OnOK changes the language.
void SetLanguageReloadHooks(LanguageReloadHooks hooks) { ReloadHooks() = std::move(hooks); }

const LanguageReloadHooks& GetLanguageReloadHooks() { return ReloadHooks(); }

// Can be called any number of times and from several places: the once flag lets the table be
// registered a single time per run, and a second caller waits until the first has finished.
void RegisterPreferenceStrings() {
    static std::once_flag once;
    std::call_once(once, [] { platform::RegisterDefaultStrings(kPreferenceStrings); });
}

// ============================================================================================
// Interface

namespace {

// Positions in dialog units of the 400 x 220 page: {kind, id, text, style, 0, 0, x, y, w, h}.
const DialogResource kInterfacePage{168, "Interface", {
    {Control::GroupBox, IDC_STATIC, "Tooltips", 0, 0, 0, 7, 7, 190, 92},
    {Control::RadioButton, pref_ids::kTipsAlways, "Display &All Tooltips All the Time", Style::Group, 0, 0, 15, 21, 178, 10},
    {Control::RadioButton, pref_ids::kTipsFlyBy, "&Enable Tooltips as Fly-by Help", 0, 0, 0, 15, 35, 178, 10},
    {Control::RadioButton, pref_ids::kTipsOff, "&Disable Tooltips", 0, 0, 0, 15, 49, 178, 10},
    {Control::Static, 1016, "Time Elapse:", 0, 0, 0, 27, 70, 50, 8},
    {Control::DropList, pref_ids::kDelay, "", 0, 0, 0, 80, 68, 100, 14},
    {Control::GroupBox, IDC_STATIC, "Guide", 0, 0, 0, 205, 7, 188, 40},
    {Control::CheckBox, pref_ids::kShowGuide, "Show &Guide", 0, 0, 0, 213, 23, 170, 10},
    {Control::GroupBox, IDC_STATIC, "Language", 0, 0, 0, 205, 55, 188, 44},
    {Control::Static, 1307, "Language: ", 0, 0, 0, 213, 74, 40, 8},
    {Control::DropList, pref_ids::kLanguage, "", 0, 0, 0, 255, 72, 130, 14},
}, 0, 400, 220};

// The row number is itself the stored delay, so row 3, "3 Seconds", is saved as 3. Reordering the
// texts would change the meaning of saved settings, and a seventh row would also need the range
// test in OnInitDialog widened.
const char* const kDelayTexts[] = {"Immediate", "1 Second", "2 Seconds", "3 Seconds", "4 Seconds", "5 Seconds"};

// The byte a language is announced to the host with.
int HostLanguageCode(int lcid) {
    // A language without a case is announced as 0, so adding an installed language also means
    // adding its code here if the host is to tell it apart.
    switch (lcid) {
        case 1031: return 4;
        case 1034: return 2;
        case 1036: return 3;
        default: return 0;
    }
}

}  // namespace

CTooltipPreferences::CTooltipPreferences() : CPropertyPage(kInterfacePage) {
    // The "all the time" button is bound by itself and the other two as a range; all three end in
    // OnRadio, which tells them apart by id.
    BindCommandRange(pref_ids::kTipsAlways, pref_ids::kTipsAlways, BN_CLICKED, &CTooltipPreferences::OnRadio);
    BindCommandRange(pref_ids::kTipsFlyBy, pref_ids::kTipsOff, BN_CLICKED, &CTooltipPreferences::OnRadio);
    BindCommand(pref_ids::kDelay, CBN_SELCHANGE, &CTooltipPreferences::OnDelayChange);
    BindCommand(pref_ids::kLanguage, CBN_SELCHANGE, &CTooltipPreferences::OnLanguageChange);
}

// Loads the stored tooltip, guide and language settings. The two tooltip flags make three radio
// states: "always" wins over "enabled", so the stored pair 1 and 1 shows "all the time", 0 and 1
// shows fly-by help, and 0 and 0 shows "disable".
bool CTooltipPreferences::OnInitDialog() {
    CPropertyPage::OnInitDialog();
    m_bAlways = g_User.GetTooltipsAlways() ? 1 : 0;
    m_bEnabled = g_User.GetTooltipsEnabled() ? 1 : 0;
    m_nDelay = g_User.GetTooltipDelay();
    CheckRadioButton(pref_ids::kTipsFlyBy, pref_ids::kTipsAlways, m_bAlways ? pref_ids::kTipsAlways : (m_bEnabled ? pref_ids::kTipsFlyBy : pref_ids::kTipsOff));
    // Only the low 16 bits of the guide setting decide the check mark, so a value with nothing but
    // higher bits set shows as unchecked.
    SetCheck(*this, pref_ids::kShowGuide, (g_GuideDlg.GetAlwaysShow() & 0xFFFF) != 0);
    if (CComboBox delay_h(this, pref_ids::kDelay); CComboBox* delay = &delay_h) {
        for (const char* t : kDelayTexts) delay->AddString(t);
        // A stored delay outside 0 to 5 leaves the list without a selection, but m_nDelay keeps
        // the value, and OnOK saves it unless it is negative.
        delay->SetCurSel(m_nDelay >= 0 && m_nDelay < 6 ? m_nDelay : -1);
    }
    // The delay matters for fly-by help alone; OnRadio applies the same rule when another button
    // is clicked.
    EnableDlgItem(pref_ids::kDelay, m_bEnabled && !m_bAlways);
    m_nLanguage = g_System.GetLanguage();
    EnableDlgItem(pref_ids::kLanguage, g_InstalledLanguages.count > 1);
    if (CComboBox lang_h(this, pref_ids::kLanguage); CComboBox* lang = &lang_h) {
        lang->ResetContent();
        // The loop is bounded by the count and by the size of the id array, so a count larger than
        // the array cannot read past its end.
        for (int i = 0; i < g_InstalledLanguages.count && i < static_cast<int>(g_InstalledLanguages.ids.size()); ++i) {
            const int id = g_InstalledLanguages.ids[static_cast<size_t>(i)];
            const int row = lang->AddString(GetLocaleInfo(static_cast<uint32_t>(id), LOCALE_SNATIVELANGNAME));
            // The row carries the language id, because its text is the language's name for itself
            // and the row number depends on what is installed. OnLanguageChange reads the id back.
            lang->SetItemData(row, static_cast<uintptr_t>(id));
            if (id == m_nLanguage) lang->SetCurSel(row);
        }
    }
    return true;
}

// "All the time" sets both flags, since it is also not "off". The delay list is usable only with
// the fly-by button, the one choice that waits before showing a tip.
void CTooltipPreferences::OnRadio(UINT id) {
    m_bAlways = id == static_cast<UINT>(pref_ids::kTipsAlways);
    m_bEnabled = id != static_cast<UINT>(pref_ids::kTipsOff);
    EnableDlgItem(pref_ids::kDelay, id == static_cast<UINT>(pref_ids::kTipsFlyBy));
}

void CTooltipPreferences::OnDelayChange() {
    if (CComboBox delay_h(this, pref_ids::kDelay); CComboBox* delay = &delay_h) m_nDelay = delay->GetCurSel();
}

// Only remembers the choice and, for a language other than the running one, shows a notice. The
// switch itself is made in OnOK, so cancelling the sheet leaves the language alone.
void CTooltipPreferences::OnLanguageChange() {
    CComboBox lang_h(this, pref_ids::kLanguage); CComboBox* lang = &lang_h;
    if (!lang || lang->GetCurSel() < 0) return;
    m_nLanguage = static_cast<int32_t>(lang->GetItemData(lang->GetCurSel()));
    if (!g_System.IsCurrentLanguage(m_nLanguage)) AfxMessageBox(LoadString(6129), MB_OK | MB_ICONINFORMATION);
}

// The tooltip and guide settings are stored before the language is looked at, because the language
// steps below can return early. Moving them further down would lose them whenever the language
// stays the same or its change fails.
void CTooltipPreferences::OnOK() {
    g_User.SetTooltipsAlways(m_bAlways);
    g_User.SetTooltipsEnabled(m_bEnabled);
    // GetCurSel gives -1 for an empty selection, which is stored as 0, "Immediate".
    g_User.SetTooltipDelay(std::max(0, m_nDelay));
    g_GuideDlg.SetAlwaysShow(Checked(*this, pref_ids::kShowGuide) ? CGuideDlg::kShow : CGuideDlg::kNeverShow);
    if (g_GuideDlg.GetAlwaysShow()) g_GuideDlg.Toggle();
    // An unchanged language ends here, so that pressing OK does not reload strings and key
    // bindings or send the host a message for nothing.
    if (m_nLanguage == g_System.GetLanguage()) return;
    // A result of 1 means failure. The return then skips the reloads and the host message, so
    // neither the rooms nor the host are told of a language that was not loaded.
    if (g_System.SetLanguage(m_nLanguage) == 1) {
        AfxMessageBox(LoadString(6130), MB_OK | MB_ICONEXCLAMATION);
        return;
    }
    // From here on the new language is in force, and whatever holds text in the old one is
    // rebuilt: the flight strings, the current room's hot spot tips, the guide and the key
    // bindings. A hook that is not installed, or having no current room, simply skips that step.
    if (ReloadHooks().loadFlightStrings) ReloadHooks().loadFlightStrings();
    if (g_pCurrentRoom) g_pCurrentRoom->RebuildHotSpotTips();
    g_GuideDlg.Refresh();
    if (ReloadHooks().loadKeyBindings) ReloadHooks().loadKeyBindings();
    // The host is told only when the player is connected and in an arena, that is, with an arena
    // number above 0.
    if (g_System.IsConnected() && g_System.GetArenaNumber() > 0) {
        CHostMessage m;
        m.Begin(0);
        m.PutMessageId(CHostMsgId(0, 9));
        m.PutByte(HostLanguageCode(m_nLanguage));
        SendHostMessage(m);
    }
}

// ============================================================================================
// File Locations

namespace {

// The page's directory rows, top to bottom: the caption, the edit, its browse button (0:
// none, the edit greyed) and the directory it names (0: the CD-ROM root).
struct DirEdit {
    const char* caption;
    int edit;
    int browse;
    int kind;
};
const DirEdit kDirEdits[] = {
    {"Main Directory :", pref_ids::kMainDir, 0, kDirProgram},
    {"Sound Files :", pref_ids::kSoundDir, pref_ids::kBrowseSound, kDirSounds},
    {"Interface Art :", pref_ids::kArtDir, pref_ids::kBrowseArt, kDirPictures},
    {"Support :", pref_ids::kSupportDir, pref_ids::kBrowseSupport, kDirSupport},
    {"Plane Art :", pref_ids::kPlaneArtDir, pref_ids::kBrowsePlaneArt, kDirArt},
    {"Films :", pref_ids::kFilmDir, pref_ids::kBrowseFilm, kDirFilms},
    {"Missions :", pref_ids::kMissionDir, pref_ids::kBrowseMission, kDirMissions},
    {"Temp Directory :", pref_ids::kTempDir, pref_ids::kBrowseTemp, kDirTemp},
    {"CD-ROM:", pref_ids::kCdRomDir, pref_ids::kBrowseCdRom, 0},
};

// A row of caption, edit and browse button for each directory, 19 dialog units apart.
std::vector<ControlSpec> FileLocationControls() {
    // Generated from kDirEdits, so a new directory row gets its controls here. The nine rows start
    // at 10 and end at 162, leaving room for the check box fixed at 186; a tenth row would put its
    // edit at 179 to 191, on top of that box.
    std::vector<ControlSpec> c;
    int y = 10;
    for (const DirEdit& d : kDirEdits) {
        c.push_back({Control::Static, IDC_STATIC, d.caption, 0, 0, 0, 7, y, 70, 8});
        // The edit and button sit two units above the caption, which lines the caption up with the
        // text inside the taller edit. A row with no browse button gets a greyed edit, so the
        // player can read that path but not change it.
        c.push_back({Control::Edit, d.edit, "", d.browse ? 0u : Style::Disabled, 0, 0, 80, y - 2, 280, 12});
        if (d.browse) c.push_back({Control::Button, d.browse, "...", 0, 0, 0, 365, y - 2, 28, 12});
        y += 19;
    }
    c.push_back({Control::CheckBox, pref_ids::kNoCdSearch, "Disable CD-ROM Search", 0, 0, 0, 80, 186, 150, 10});
    return c;
}

const DialogResource kFileLocationsPage{167, "File Locations", FileLocationControls(), 0, 400, 220};

// The directories checked before the page may be left, in order, with their messages.
struct DirCheck {
    int edit;
    int kind;
    UINT message;
};
// The order decides which bad directory is reported first, since OnKillActive stops at the first
// failure. Each row must pair the edit with the kind it is resolved as and the message that names
// it.
const DirCheck kDirChecks[] = {
    {pref_ids::kPlaneArtDir, kDirArt, 5963}, {pref_ids::kFilmDir, kDirFilms, 5966}, {pref_ids::kMissionDir, kDirMissions, 5964},
    {pref_ids::kTempDir, kDirTemp, 5967}, {pref_ids::kSupportDir, kDirSupport, 5965},
};

}  // namespace

// Every browse button leads to OnBrowse, which finds its row again by the button's id. Rows whose
// browse id is 0 have no button to bind.
CDirectories::CDirectories() : CPropertyPage(kFileLocationsPage) {
    for (const DirEdit& d : kDirEdits)
        if (d.browse) BindCommandRange(d.browse, d.browse, BN_CLICKED, &CDirectories::OnBrowse);
    BindCommand(pref_ids::kNoCdSearch, BN_CLICKED, &CDirectories::OnDisableCdSearch);
}

// Rows of kind 0 are passed over in the loop because the CD-ROM root is not one of the numbered
// directories; it has its own setting and is filled in afterwards.
bool CDirectories::OnInitDialog() {
    CPropertyPage::OnInitDialog();
    for (const DirEdit& d : kDirEdits)
        if (d.kind) SetEditText(d.edit, g_System.GetDir(d.kind));
    const std::string cdRoot = g_System.GetCdRomDirSetting();
    // "N/A" is the setting's way of saying that there is no CD-ROM directory. It is shown as an
    // empty edit so that it is not mistaken for a path and saved again as typed text.
    SetEditText(pref_ids::kCdRomDir, cdRoot == "N/A" ? std::string() : cdRoot);
    // The box says "disable", so it is checked when the CD-ROM is not enabled.
    SetCheck(*this, pref_ids::kNoCdSearch, !g_System.IsCdEnabled());
    return true;
}

// Selects the whole content, 0 to -1, and replaces it, so the old text goes whatever its length.
// An empty text therefore clears the edit.
void CDirectories::SetEditText(int id, const std::string& text) {
    if (CEdit edit_h(this, id); CEdit* edit = &edit_h) {
        edit->SetSel(0, -1);
        edit->ReplaceSel(text);
    }
}

// Reads the first line, which is the whole content of these single-line edits.
std::string CDirectories::GetEditText(int id) {
    CEdit edit_h(this, id); CEdit* edit = &edit_h;
    return edit ? edit->GetLine(0) : std::string();
}

// Resolves the typed path for its kind of directory and writes the resolved form back into the
// edit, so that OnOK later stores what was checked rather than what was typed. An empty answer
// means failure; the edit then keeps the player's text for correcting.
bool CDirectories::CheckDirectory(int id, int kind) {
    const std::string resolved = g_System.ResolvePath(kind, GetEditText(id));
    if (resolved.empty()) return false;
    SetEditText(id, resolved);
    return true;
}

// Returning false keeps the sheet on this page, with the focus in the offending edit. Rows ahead
// of the failing one have already been rewritten in resolved form, which does no harm when they
// are checked again. The CD-ROM root is not checked, as it may be empty.
bool CDirectories::OnKillActive() {
    for (const DirCheck& c : kDirChecks) {
        if (CheckDirectory(c.edit, c.kind)) continue;
        AfxMessageBox(LoadString(c.message), MB_OK | MB_ICONEXCLAMATION);
        GotoDlgCtrl(c.edit);
        return false;
    }
    return true;
}

// Takes the paths straight from the edits, relying on OnKillActive having checked and resolved
// them before the page could be left.
void CDirectories::OnOK() {
    g_System.SetDir(kDirArt, GetEditText(pref_ids::kPlaneArtDir));
    g_System.SetDir(kDirFilms, GetEditText(pref_ids::kFilmDir));
    g_System.SetDir(kDirMissions, GetEditText(pref_ids::kMissionDir));
    g_System.SetDir(kDirTemp, GetEditText(pref_ids::kTempDir));
    g_System.SetDir(kDirSupport, GetEditText(pref_ids::kSupportDir));
    g_System.SetCdRomDir(GetEditText(pref_ids::kCdRomDir));
    // The art, film and temp paths are also kept in the user's settings, besides the system's
    // directory table. Both copies have to be written from the same edits, or the two would
    // disagree.
    g_User.SetArtPath(GetEditText(pref_ids::kPlaneArtDir));
    g_User.SetFilmPath(GetEditText(pref_ids::kFilmDir));
    g_User.SetTempPath(GetEditText(pref_ids::kTempDir));
}

// Acts at the click, without waiting for OK. Checking the box warns, turns the CD-ROM off and
// leaves the path in the edit; clearing it starts a search whose result decides whether the box
// may stay clear.
void CDirectories::OnDisableCdSearch() {
    if (Checked(*this, pref_ids::kNoCdSearch)) {
        AfxMessageBox(LoadString(6036), MB_OK | MB_ICONEXCLAMATION);
        g_System.SetCdEnabled(0);
        return;
    }
    std::string found = g_System.FindCdRomDir();
    if (found == "N/A") found.clear();  // the search's answer when no CD-ROM holds the program
    // An empty result means that the search failed: the box is checked again so that it does not
    // promise a CD-ROM that was not found, and the edit below is emptied along with it.
    if (!found.empty()) g_System.SetCdEnabled(1);
    else SetCheck(*this, pref_ids::kNoCdSearch, true);
    SetEditText(pref_ids::kCdRomDir, found);
}

// Serves all the browse buttons. The button's id picks the row, and the row names the edit that
// supplies the starting folder and receives the result.
void CDirectories::OnBrowse(UINT buttonId) {
    const DirEdit* d = nullptr;
    for (const DirEdit& e : kDirEdits)
        if (e.browse == static_cast<int>(buttonId)) d = &e;
    if (!d) return;
    const std::string typed = GetEditText(d->edit);
    const std::string program = g_System.GetDir(kDirProgram);
    // The browser has to open on a folder that exists, so an empty or missing typed path is
    // replaced by the program directory.
    const std::string start = !typed.empty() && g_System.DirectoryExists(typed) ? typed : program;
    CBrowseDirDlg browser(this);
    browser.m_strPath = start;
    // Cancelling puts the starting folder in the edit. That is the typed path when it exists;
    // otherwise a mistyped path is replaced by the program directory even without OK. After OK the
    // chosen path is tested as well, since it may have been typed in the browser.
    std::string result = start;
    if (browser.DoModal() == IDOK)
        result = !browser.m_strPath.empty() && g_System.DirectoryExists(browser.m_strPath) ? browser.m_strPath : program;
    SetEditText(d->edit, result);
}

// ============================================================================================
// Flight Window

namespace {

const DialogResource kFlightWindowPage{165, "Flight Window", {
    {Control::GroupBox, IDC_STATIC, "Flight Screen Resolution", 0, 0, 0, 7, 4, 190, 50},
    {Control::RadioButton, pref_ids::kRes640, "&640x480", Style::Group, 0, 0, 15, 16, 170, 10},
    {Control::RadioButton, pref_ids::kRes800, "&800x600", 0, 0, 0, 15, 28, 170, 10},
    {Control::RadioButton, pref_ids::kRes1024, "&1024x768", 0, 0, 0, 15, 40, 170, 10},
    {Control::GroupBox, IDC_STATIC, "Screen Modes Allowed", 0, 0, 0, 7, 58, 190, 50},
    {Control::RadioButton, pref_ids::kModesNormal, "&Normal Mode Only", Style::Group, 0, 0, 15, 70, 170, 10},
    {Control::RadioButton, pref_ids::kModesCombat, "Normal And &Combat Modes", 0, 0, 0, 15, 82, 170, 10},
    {Control::RadioButton, pref_ids::kModesAll, "Allow &All Modes", 0, 0, 0, 15, 94, 170, 10},
    {Control::GroupBox, IDC_STATIC, "View Optimization", 0, 0, 0, 7, 112, 190, 50},
    {Control::RadioButton, pref_ids::kOptNormal, "&Optimize Normal Mode", Style::Group, 0, 0, 15, 124, 170, 10},
    {Control::RadioButton, pref_ids::kOptCombat, "Optimize Com&bat Mode", 0, 0, 0, 15, 136, 170, 10},
    {Control::RadioButton, pref_ids::kOptFull, "Optimize &Full Screen Mode", 0, 0, 0, 15, 148, 170, 10},
    {Control::GroupBox, IDC_STATIC, "Full Screen Text", 0, 0, 0, 7, 166, 190, 48},
    {Control::CheckBox, pref_ids::kFullText, "&Show", 0, 0, 0, 15, 182, 50, 10},
    {Control::DropList, pref_ids::kFullTextColor, "", 0, 0, 0, 80, 180, 100, 14},
    {Control::GroupBox, IDC_STATIC, "Tagging (F3)", 0, 0, 0, 205, 4, 188, 96},
    {Control::Static, IDC_STATIC, "Number of Aircraft Tagged", 0, 0, 0, 213, 19, 100, 8},
    {Control::Edit, pref_ids::kTagCount, "", Style::ReadOnly | Style::Number, 0, 0, 318, 17, 26, 12},
    {Control::UpDown, pref_ids::kTagSpin, "", Style::BuddyInt, 0, 0, 346, 16, 44, 14},
    {Control::CheckBox, pref_ids::kTagShortId, "Use Short &Identifiers", 0, 0, 0, 213, 40, 170, 10},
    {Control::CheckBox, pref_ids::kTagShortRange, "Use Abbreviated &Range", 0, 0, 0, 213, 56, 170, 10},
    {Control::CheckBox, pref_ids::kTagEnemies, "Tag &Enemies Only", 0, 0, 0, 213, 72, 170, 10},
    {Control::GroupBox, IDC_STATIC, "Tracking Icons", 0, 0, 0, 205, 104, 188, 32},
    {Control::CheckBox, pref_ids::kReverse, "Re&verse", 0, 0, 0, 213, 118, 100, 10},
}, 0, 400, 220};

// The full-screen text colours, in list order.
const std::vector<int> kFullTextColours = {5, 9, 0, 1, 12, 2, 10};

// The cockpit dash file of a flight window size class 1..3.
std::string DashFileName(int windowClass) {
    // Only character 7, the x, changes, and it counts from 0 while the classes count from 1: class
    // 1 gives "wwii___0.dsh" and class 3 gives "wwii___2.dsh". A class outside 1 to 9 would not
    // produce a digit.
    std::string name = "wwii___x.dsh";
    name[7] = static_cast<char>('0' + windowClass - 1);
    return name;
}

}  // namespace

CScreenRes::CScreenRes() : CPropertyPage(kFlightWindowPage) {
    // The range bindings need the ids in a group to follow one another in the order of the
    // choices. The handlers also rely on that order, because they turn an id into a number 1 to 3
    // by subtracting the group's first id.
    BindCommandRange(pref_ids::kRes640, pref_ids::kRes1024, BN_CLICKED, &CScreenRes::OnResolution);
    BindCommandRange(pref_ids::kModesNormal, pref_ids::kModesAll, BN_CLICKED, &CScreenRes::OnModes);
    BindCommandRange(pref_ids::kOptNormal, pref_ids::kOptFull, BN_CLICKED, &CScreenRes::OnOptimize);
    BindCommand(pref_ids::kFullText, BN_CLICKED, &CScreenRes::OnFullText);
    BindCommand(pref_ids::kFullTextColor, CBN_SELCHANGE, &CScreenRes::OnFullTextColor);
    BindCommand(pref_ids::kTagSpin, UDN_DELTAPOS, &CScreenRes::OnTagSpin);
    BindCommandRange(pref_ids::kTagShortId, pref_ids::kTagEnemies, BN_CLICKED, &CScreenRes::OnCheck);
    BindCommandRange(pref_ids::kReverse, pref_ids::kReverse, BN_CLICKED, &CScreenRes::OnCheck);
}

// Called from OnInitDialog and again each time the page is shown. With a hardware renderer only
// 640x480 remains, and m_nResolution is overwritten with 1, so OnOK stores that as well. With the
// software renderer the flags worked out in OnInitDialog decide.
void CScreenRes::EnableResolutions() {
    if (g_User.GetHW()) {
        EnableDlgItem(pref_ids::kRes1024, false);
        EnableDlgItem(pref_ids::kRes800, false);
        m_nResolution = 1;
    } else {
        EnableDlgItem(pref_ids::kRes1024, m_b1024 != 0);
        EnableDlgItem(pref_ids::kRes800, m_b800 != 0);
    }
    EnableDlgItem(pref_ids::kRes640, m_b640 != 0);
    // The clamp guards the id arithmetic: a stored type of 0 or 7 would otherwise select a button
    // outside the group. It affects the display only, m_nResolution itself stays as it is.
    CheckRadioButton(pref_ids::kRes640, pref_ids::kRes1024, pref_ids::kRes640 + std::clamp(m_nResolution, 1, 3) - 1);
}

// Settles which resolutions are possible before EnableResolutions uses the flags, and the screen
// modes before UpdateOptimizeRadios, which depends on them. Changing that order would grey the
// wrong buttons.
bool CScreenRes::OnInitDialog() {
    CPropertyPage::OnInitDialog();
    m_b640 = m_b800 = m_b1024 = 1;
    int width = 0, height = 0;
    g_System.GetScreenSize(&width, &height);
    // Both dimensions must fit. On a 1024x600 screen the height rules out 1024x768, while 800x600
    // stays available.
    if (width < 1024 || height < 768) m_b1024 = 0;
    if (width < 800 || height < 600) m_b800 = 0;
    if (width < 640 || height < 480) m_b640 = 0;
    int* allowed[3] = {&m_b640, &m_b800, &m_b1024};
    for (int c = 1; c <= 3; ++c) {
        // A resolution is offered only if its cockpit dash file can be opened from the support
        // directory. The file is closed again at once, as only its presence matters here.
        int notFound = 0;
        if (std::FILE* f = FOpenDataFile(kDirSupport, DashFileName(c), "rb", &notFound)) std::fclose(f);
        else *allowed[c - 1] = 0;
    }
    m_nResolution = g_User.GetFlightWindowType();
    EnableResolutions();
    m_nModes = g_allModesAllowed ? 3 : (g_combatModesAllowed ? 2 : 1);
    CheckRadioButton(pref_ids::kModesNormal, pref_ids::kModesAll, pref_ids::kModesNormal + m_nModes - 1);
    m_nOptimize = g_User.GetArtDetail();
    UpdateOptimizeRadios();
    // UpdateOptimizeRadios may just have lowered m_nOptimize to fit the allowed modes, so the
    // three values are stored together right away, before any click.
    g_User.SetScreenModes(m_nResolution, m_nModes, m_nOptimize);
    m_bFullText = g_User.GetFullText() ? 1 : 0;
    m_nFullTextColor = static_cast<int16_t>(g_User.GetFullTextColor());
    SetCheck(*this, pref_ids::kFullText, m_bFullText);
    FillColourList(*this, pref_ids::kFullTextColor, kFullTextColours, m_nFullTextColor, false);
    EnableDlgItem(pref_ids::kFullTextColor, m_bFullText != 0);
    m_nTracking = g_User.GetTrackingType();
    // Bit 2 of the tracking type stands for reversed icons. OnOK writes 3 or 1, so bit 1 is set in
    // both cases and only bit 2 follows the box.
    m_bReverse = (m_nTracking & 2) ? 1 : 0;
    SetCheck(*this, pref_ids::kReverse, m_bReverse);
    // The count is brought into the spin button's own range of 1 to 12, so the edit, the spin
    // position and the member start out equal.
    m_nTagCount = std::clamp<int32_t>(g_User.GetMaxTagged(), 1, 12);
    if (CSpinButtonCtrl spin_h(this, pref_ids::kTagSpin); CSpinButtonCtrl* spin = &spin_h) {
        spin->SetRange(1, 12);
        spin->SetPos(m_nTagCount);
    }
    SetDlgItemText(pref_ids::kTagCount, std::to_string(m_nTagCount));
    m_bShortId = g_User.GetTagShortID() ? 1 : 0;
    m_bShortRange = g_User.GetTagShortRange() ? 1 : 0;
    m_bEnemiesOnly = g_User.GetTagEnemiesOnly() ? 1 : 0;
    SetCheck(*this, pref_ids::kTagShortId, m_bShortId);
    SetCheck(*this, pref_ids::kTagShortRange, m_bShortRange);
    SetCheck(*this, pref_ids::kTagEnemies, m_bEnemiesOnly);
    return true;
}

// Before the page has been created there are no controls to grey and the resolution flags are not
// worked out; the first display is handled by OnInitDialog, which calls EnableResolutions itself.
bool CScreenRes::OnSetActive() {
    // A renderer chosen on the Performance page takes effect here.
    if (IsPageCreated()) EnableResolutions();
    return CPropertyPage::OnSetActive();
}

// Keeps the optimisation within the allowed modes: a view mode that the player cannot enter must
// not be the optimised one. Called when the page opens and after each change of the allowed modes.
void CScreenRes::UpdateOptimizeRadios() {
    if (m_nModes <= 1) {
        if (m_nOptimize > 1) m_nOptimize = 1;
        EnableDlgItem(pref_ids::kOptCombat, false);
        EnableDlgItem(pref_ids::kOptFull, false);
    } else if (m_nModes == 2) {
        // Full-screen optimisation falls back to normal, not to combat. Going from all modes to
        // "Normal And Combat" with 3 chosen therefore gives 1. A choice of 2 is kept.
        if (m_nOptimize > 2) m_nOptimize = 1;
        EnableDlgItem(pref_ids::kOptCombat, true);
        EnableDlgItem(pref_ids::kOptFull, false);
    } else {
        EnableDlgItem(pref_ids::kOptCombat, true);
        EnableDlgItem(pref_ids::kOptFull, true);
    }
    EnableDlgItem(pref_ids::kOptNormal, true);
    CheckRadioButton(pref_ids::kOptNormal, pref_ids::kOptFull, m_nOptimize == 1 ? pref_ids::kOptNormal : (m_nOptimize == 2 ? pref_ids::kOptCombat : pref_ids::kOptFull));
}

void CScreenRes::OnResolution(UINT id) { m_nResolution = static_cast<int32_t>(id) - pref_ids::kRes640 + 1; }

// The two global flags are written at the click, not in OnOK, and OnInitDialog works m_nModes out
// from them when the sheet is next opened. The radio update has to come after m_nModes is set,
// since it reads that member.
void CScreenRes::OnModes(UINT id) {
    m_nModes = static_cast<int32_t>(id) - pref_ids::kModesNormal + 1;
    g_combatModesAllowed = m_nModes >= 2 ? 1 : 0;
    g_allModesAllowed = m_nModes == 3 ? 1 : 0;
    UpdateOptimizeRadios();
}

void CScreenRes::OnOptimize(UINT id) { m_nOptimize = static_cast<int32_t>(id) - pref_ids::kOptNormal + 1; }

void CScreenRes::OnFullText() {
    m_bFullText = Checked(*this, pref_ids::kFullText) ? 1 : 0;
    EnableDlgItem(pref_ids::kFullTextColor, m_bFullText != 0);
}

void CScreenRes::OnFullTextColor() {
    // Passing the present colour as the fallback leaves it unchanged when the list has no
    // selection.
    m_nFullTextColor = static_cast<int16_t>(SelectedColour(*this, pref_ids::kFullTextColor, m_nFullTextColor));
}

// The notification carries the old position and the step, so their sum is the position being asked
// for. Clamping stops it at the ends: at 12 a step of +1 stays 12.
void CScreenRes::OnTagSpin(Notification& n) {
    m_nTagCount = std::clamp(n.pos + n.delta, 1, 12);
    SetDlgItemText(pref_ids::kTagCount, std::to_string(m_nTagCount));
}

// One handler for the four plain check boxes: it copies the box's state into the matching member,
// and nothing is stored until OnOK. A new box needs a case here as well as a binding.
void CScreenRes::OnCheck(UINT id) {
    const int on = Checked(*this, static_cast<int>(id)) ? 1 : 0;
    switch (static_cast<int>(id)) {
        case pref_ids::kTagShortId: m_bShortId = on; break;
        case pref_ids::kTagShortRange: m_bShortRange = on; break;
        case pref_ids::kTagEnemies: m_bEnemiesOnly = on; break;
        case pref_ids::kReverse: m_bReverse = on; break;
        default: break;
    }
}

// Writes the members and not the controls, so each handler must have kept its member current. The
// resolution is stored twice, by itself and as part of the screen modes, and both must get the
// same value.
void CScreenRes::OnOK() {
    g_User.SetFlightWindowType(m_nResolution);
    g_User.SetScreenModes(m_nResolution, m_nModes, m_nOptimize);
    g_User.SetFullText(m_bFullText);
    g_User.SetFullTextColor(m_nFullTextColor);
    g_User.SetMaxTagged(static_cast<int16_t>(m_nTagCount));
    g_User.SetTagShortID(m_bShortId);
    g_User.SetTagShortRange(m_bShortRange);
    g_User.SetTagEnemiesOnly(m_bEnemiesOnly);
    g_User.SetTrackingType(m_bReverse ? 3 : 1);
}

// ============================================================================================
// Performance

namespace {

const DialogResource kPerformancePage{277, "Performance", {
    {Control::GroupBox, 1468, "3D Renderer", 0, 0, 0, 7, 4, 386, 84},
    {Control::DropList, pref_ids::kRenderer, "", 0, 0, 0, 15, 16, 370, 14},
    {Control::Static, pref_ids::kStatusDx5, "\nThe driver for this 3D Accelerator is\nDirectX 5.0 aware.", 0, 0, 0, 15, 32, 370, 34},
    {Control::Static, pref_ids::kStatusNotDx5,
     "Please Note:\nThe driver for this 3D Accelerator is not DirectX 5.0 Aware.  Some effects may not "
     "render properly.  Please contact the card manufacturer for availability of updated drivers.",
     Style::Hidden, 0, 0, 15, 32, 370, 34},
    {Control::Static, pref_ids::kStatusEmulated,
     "Direct3D Software Emulation.\n\nPlease Note:\nYou will need a very FAST machine to fly this mode!",
     Style::Hidden, 0, 0, 15, 32, 370, 34},
    {Control::Static, pref_ids::kStatusSoftware, "\n\nThis Mode Does NOT Use Direct3D.", Style::Hidden, 0, 0, 15, 32, 370, 34},
    {Control::Static, pref_ids::kStatusLimited,
     "\nPlease Note:\nThis display device does not support the full range of effects used by Skyrend III "
     "in Direct3D mode.",
     Style::Hidden, 0, 0, 15, 32, 370, 34},
    {Control::Static, IDC_STATIC, "Please refer to the file README3D.TXT for help with these settings.", 0, 0, 0,
     15, 72, 370, 10},
    {Control::CheckBox, pref_ids::kMaintain, "Maintain Minimum Frame Rate:", 0, 0, 0, 7, 96, 130, 10},
    {Control::Edit, pref_ids::kRate, "", Style::Number, 0, 0, 140, 95, 30, 12},
    {Control::CheckBox, pref_ids::kForceColorKey,
     "Force color-keying for animations and textures.\n   (Non DirectX 5.0 drivers only)", 0, 0, 0, 7, 114, 386, 20},
    {Control::GroupBox, 1525, "In-flight Text Labels (Direct3D Only)", 0, 0, 0, 7, 140, 386, 76},
    {Control::RadioButton, pref_ids::kStandardLabels, "Standard text labels.", Style::Group, 0, 0, 15, 154, 110, 10},
    {Control::RadioButton, pref_ids::kEnhancedLabels, "Enhanced text labels.", 0, 0, 0, 15, 184, 110, 10},
    {Control::Static, 1565, "Labels drawn by the game into the picture: plain, and the same on every card.", 0, 0, 0,
     130, 154, 255, 20},
    {Control::Static, 1566, "Labels drawn by the 3D card: smoother, where the card draws text well.", 0, 0, 0, 130,
     184, 255, 20},
}, 0, 400, 220};

// The five status texts share one place on the page, so exactly one may be visible at a time.
// ShowStatus hides those in this table other than the one asked for; a new status text must be
// added here or it would stay drawn over the others.
const int kStatusIds[] = {pref_ids::kStatusDx5, pref_ids::kStatusNotDx5, pref_ids::kStatusEmulated, pref_ids::kStatusSoftware, pref_ids::kStatusLimited};

// The ground-object texture bit of the detail sets.
constexpr int32_t kGroundObjectTextures = 0x200000;

}  // namespace

CPerformancePage::CPerformancePage() : CPropertyPage(kPerformancePage) {
    BindCommand(pref_ids::kMaintain, BN_CLICKED, &CPerformancePage::OnMaintain);
    BindCommand(pref_ids::kForceColorKey, BN_CLICKED, &CPerformancePage::OnForceColorKey);
    // The focus event comes before the player can move the selection, which makes it the last
    // moment when the controls still belong to the old card. OnRendererFocus uses it to save them.
    BindCommand(pref_ids::kRenderer, CBN_SETFOCUS, &CPerformancePage::OnRendererFocus);
    BindCommand(pref_ids::kRenderer, CBN_SELCHANGE, &CPerformancePage::OnRendererChange);
}

// The limits 10 to 40 are the same as those of the clamp in OnInitDialog. Change them together, or
// a stored rate could be shown that the page then refuses to let go.
void CPerformancePage::DoDataExchange(CDataExchange* pDX) {
    DDX_Text(pDX, pref_ids::kRate, m_nRate);
    DDV_MinMaxInt(pDX, m_nRate, 10, 40);
}

bool CPerformancePage::OnInitDialog() {
    // One number holds both the rate and the check mark: 100 is added when the minimum is to be
    // maintained. 125 means 25 frames with the box checked, 25 means the same rate unchecked, and
    // 105 gives 5, which is raised to 10.
    const int stored = g_User.GetMinFPS();
    m_nRate = stored % 100;
    // A rate the edit would refuse (a hand-edited profile) is shown in range, so that the
    // page can always be left.
    m_nRate = std::clamp(m_nRate, 10, 40);
    CPropertyPage::OnInitDialog();
    UpdateData(false);
    SetCheck(*this, pref_ids::kMaintain, stored > 100);
    EnableDlgItem(pref_ids::kRate, stored > 100);
    // Row 0 is the software renderer, which has no entry in m_devices or m_cards. For any later
    // row r the name is m_names[r], while the device and its record number are at r - 1, so the
    // three vectors must grow together.
    m_names.assign(1, "Software Renderer");
    m_devices.clear();
    m_cards.clear();
    CComboBox list_h(this, pref_ids::kRenderer); CComboBox* list = &list_h;
    if (!list) return true;
    list->ResetContent();
    list->AddString(m_names[0]);
    list->SetCurSel(0);
    // The display driver keeps the devices it found in the user settings' card records.
    const int count = g_User.GetNumRenderers();
    const std::string current = g_User.GetCurrentRenderer();
    for (int i = 0; i < count; ++i) {
        CUser::DriverRecord rec;
        g_User.ReadRendererCard(i, &rec);
        // The name is a fixed array that may be full to its last character without a terminator;
        // strnlen stops at the array's size. The description below is read in the same way.
        const std::string name(rec.name.data(), strnlen(rec.name.data(), rec.name.size()));
        // The software renderer's own record is item 0 already; a record that read as zeros
        // (a damaged card) names no device.
        if (name.empty() || name == kSoftwareRendererName) continue;
        const std::string desc(rec.description.data(), strnlen(rec.description.data(), rec.description.size()));
        list->AddString(desc + (rec.emulated3D ? " [Software Emulation]" : " [3D Accelerated]"));
        m_names.push_back(name);
        m_devices.push_back(rec);
        // Skipped records make rows and record numbers drift apart, so the number is remembered.
        // If record 0 is the software renderer and record 1 a card, that card is row 1, and
        // m_cards[0] holds 1, which KeepCardChoices writes back to.
        m_cards.push_back(i);
        // If no record matches the stored renderer, the selection made above stays on row 0, the
        // software renderer.
        if (name == current) list->SetCurSel(static_cast<int>(m_names.size()) - 1);
    }
    // Passing true marks this as the opening of the page, which keeps ShowSelection from showing
    // warnings or changing detail settings the player has not touched.
    ShowSelection(list->GetCurSel(), true);
    return true;
}

void CPerformancePage::ShowStatus(int id) {
    for (int s : kStatusIds) ShowDlgItem(s, s == id);
}

// Checks one of the two label styles, then enables or greys both buttons along with their
// explanations. Callers pass false for both when labels do not apply, which shows the standard
// style greyed.
void CPerformancePage::SetLabelControls(bool enabled, bool enhanced) {
    CheckRadioButton(pref_ids::kEnhancedLabels, pref_ids::kStandardLabels, enhanced ? pref_ids::kEnhancedLabels : pref_ids::kStandardLabels);
    for (int id : {pref_ids::kStandardLabels, 1565, pref_ids::kEnhancedLabels, 1566}) EnableDlgItem(id, enabled);
}

// Shows what the chosen renderer can do and sets the controls that depend on it. The cases go from
// least to most capable: software, emulated 3D, then real cards judged by the flags in their
// record. Only a real card chosen by the player reaches the warnings and the texture cut at the
// end.
void CPerformancePage::ShowSelection(int index, bool initial) {
    // Covers row 0 and also -1, no selection, so that the index - 1 below stays inside m_devices.
    if (index <= 0 || index > static_cast<int>(m_devices.size())) {
        ShowStatus(pref_ids::kStatusSoftware);
        EnableDlgItem(pref_ids::kForceColorKey, false);
        SetLabelControls(false, false);
        return;
    }
    CUser::DriverRecord& dev = m_devices[static_cast<size_t>(index - 1)];
    if (dev.emulated3D) {
        ShowStatus(pref_ids::kStatusEmulated);
        EnableDlgItem(pref_ids::kForceColorKey, false);
        SetLabelControls(true, dev.renderText != 0);
        return;
    }
    // Forcing colour keys is offered only for a card without the drawPrimitive flag, in line with
    // the box's own text; the stored choice is then shown.
    if (dev.drawPrimitive) {
        EnableDlgItem(pref_ids::kForceColorKey, false);
    } else {
        EnableDlgItem(pref_ids::kForceColorKey, true);
        SetCheck(*this, pref_ids::kForceColorKey, dev.forceColorKey != 0);
    }
    // Full effects need colour-keyed blits, vertex fog, filtering and both alpha bits, 2 and 4. An
    // alphaModes of 6 passes, while 2 alone does not.
    const bool fullEffects = dev.colorKeyBlits && dev.vertexFog && dev.filtering && (dev.alphaModes & 2) &&
                             (dev.alphaModes & 4);
    // Opening the page judges the card by its colour-keyed blits alone; choosing it judges
    // the whole range of effects and says what is missing.
    if (initial ? dev.colorKeyBlits != 0 : fullEffects) {
        ShowStatus(dev.drawPrimitive ? pref_ids::kStatusDx5 : pref_ids::kStatusNotDx5);
        SetLabelControls(true, dev.renderText != 0);
    } else {
        ShowStatus(pref_ids::kStatusLimited);
        if (!dev.colorKeyBlits) SetLabelControls(false, false);
        if (!initial) {
            // This is reached only when at least one effect is absent, and each kind of absence
            // adds a text, so the list is not left empty.
            std::string missing;
            if (!dev.vertexFog) missing += LoadString(6196);
            if (!dev.filtering) missing += LoadString(6198);
            // At most one alpha text is added. Bit 8 is tested first, because its text promises
            // the stipple pattern for red-outs and black-outs, whereas the next one says that
            // there are none at all.
            if (dev.alphaModes & 8) missing += LoadString(6211);
            else if (!dev.colorKeyBlits) missing += LoadString(6212);
            else if (!(dev.alphaModes & 2) || !(dev.alphaModes & 4)) missing += LoadString(6197);
            std::string text = LoadString(6195);
            const size_t at = text.find("%s");
            // The list is put in by searching and replacing rather than by formatting, so a
            // translated text without %s is shown as it stands, and percent signs in the list have
            // no effect.
            if (at != std::string::npos) text.replace(at, 2, missing);
            AfxMessageBox(text, MB_OK | MB_ICONEXCLAMATION);
        }
    }
    // A card with 24 texture pages or fewer loses the ground object textures in all five detail
    // sets. This is written at once, so cancelling the sheet does not bring them back.
    if (!initial && dev.vramTexturePages <= 24) {
        bool cut = false;
        for (int set = 0; set < 5; ++set) {
            // Sets without the bit are passed over so that the message appears only if something
            // was really switched off; choosing the same card again stays silent.
            if (!g_User.TestDetailBits(kGroundObjectTextures, set)) continue;
            g_User.ClearDetailBits(kGroundObjectTextures, set);
            cut = true;
        }
        if (cut) AfxMessageBox(LoadString(6215), MB_OK | MB_ICONEXCLAMATION);
    }
}

void CPerformancePage::OnMaintain() { EnableDlgItem(pref_ids::kRate, Checked(*this, pref_ids::kMaintain)); }

// Only explains the risk of the new state, with a different text for checking and for clearing.
// The choice itself is stored later by KeepCardChoices.
void CPerformancePage::OnForceColorKey() {
    AfxMessageBox(LoadString(Checked(*this, pref_ids::kForceColorKey) ? 6206u : 6207u), MB_OK | MB_ICONINFORMATION);
}

// Copies the colour-key box and the label style into the card's record, both in m_devices and in
// the stored record. Updating m_devices matters because ShowSelection reads it when the player
// returns to this card. Row 0 and no selection are ignored, as they have no record.
void CPerformancePage::KeepCardChoices(int index) {
    if (index <= 0 || index > static_cast<int>(m_devices.size())) return;
    CUser::DriverRecord& dev = m_devices[static_cast<size_t>(index - 1)];
    dev.forceColorKey = Checked(*this, pref_ids::kForceColorKey) ? 1 : 0;
    dev.renderText = Checked(*this, pref_ids::kEnhancedLabels) ? 1 : 0;
    g_User.WriteRendererCard(m_cards[static_cast<size_t>(index - 1)], dev);
}

// To click the box or a label button the focus must leave the list, so coming back to the list
// means that the controls may have changed. They are saved for the card still selected; at the
// change event the selection would already be the new card.
void CPerformancePage::OnRendererFocus() {
    if (CComboBox list_h(this, pref_ids::kRenderer); CComboBox* list = &list_h) KeepCardChoices(list->GetCurSel());
}

void CPerformancePage::OnRendererChange() {
    CComboBox list_h(this, pref_ids::kRenderer); CComboBox* list = &list_h;
    if (!list) return;
    const int index = list->GetCurSel();
    // Stored at once, not in OnOK, because the other pages ask g_User.GetHW() while the sheet is
    // still open: the Flight Window page for its resolutions and the Advanced page for the kind of
    // detail dialog.
    g_User.SetHW(index > 0 ? 1 : 0);
    ShowSelection(index, false);
}

void CPerformancePage::OnOK() {
    UpdateData(true);
    // The reverse of the split in OnInitDialog: 30 is stored as 130 with the box checked and as 30
    // without. As rates stay between 10 and 40, the two forms cannot be confused.
    g_User.SetMinFPS(static_cast<int16_t>(Checked(*this, pref_ids::kMaintain) ? m_nRate + 100 : m_nRate));
    CComboBox list_h(this, pref_ids::kRenderer); CComboBox* list = &list_h;
    const int index = list ? std::max(0, list->GetCurSel()) : 0;
    // The index is limited to the last name, and no selection has already become 0, the software
    // renderer. This relies on OnInitDialog having put at least that name into m_names.
    g_User.SetCurrentRenderer(m_names[static_cast<size_t>(std::min<int>(index, static_cast<int>(m_names.size()) - 1))]);
    if (index == 0) {
        g_User.SetHW(0);
        return;
    }
    g_User.SetHW(1);
    // Stores the same 640x480 class that CScreenRes::EnableResolutions forces for hardware, for
    // the case where the player does not go back to the Flight Window page after the change.
    g_User.SetFlightWindowType(1);
    // Saves the controls for the card that stays selected; the focus event covers only the moment
    // of returning to the list.
    KeepCardChoices(index);
}

// ============================================================================================
// Cockpit Display

namespace {

const DialogResource kCockpitPage{295, "Cockpit Display", {
    {Control::GroupBox, IDC_STATIC, "Colors", 0, 0, 0, 7, 4, 190, 134},
    {Control::CheckBox, pref_ids::kLead, "&Lead Computing Sight", 0, 0, 0, 15, 17, 100, 10},
    {Control::DropList, pref_ids::kLeadColor, "", 0, 0, 0, 120, 15, 70, 14},
    {Control::CheckBox, pref_ids::kFixed, "&Fixed", 0, 0, 0, 27, 31, 80, 10},
    {Control::CheckBox, pref_ids::kBoresight, "&Boresight", 0, 0, 0, 15, 47, 100, 10},
    {Control::DropList, pref_ids::kBoresightColor, "", 0, 0, 0, 120, 45, 70, 14},
    {Control::CheckBox, pref_ids::kTracers, "&Tracers", 0, 0, 0, 15, 63, 100, 10},
    {Control::DropList, pref_ids::kTracerColor, "", 0, 0, 0, 120, 61, 70, 14},
    {Control::Static, IDC_STATIC, "A-land", 0, 0, 0, 15, 85, 60, 8},
    {Control::DropList, pref_ids::kLandA, "", 0, 0, 0, 120, 83, 70, 14},
    {Control::Static, IDC_STATIC, "B-land", 0, 0, 0, 15, 101, 60, 8},
    {Control::DropList, pref_ids::kLandB, "", 0, 0, 0, 120, 99, 70, 14},
    {Control::Static, IDC_STATIC, "C-land", 0, 0, 0, 15, 117, 60, 8},
    {Control::DropList, pref_ids::kLandC, "", 0, 0, 0, 120, 115, 70, 14},
    {Control::GroupBox, IDC_STATIC, "Cockpit Art", 0, 0, 0, 205, 4, 188, 72},
    {Control::RadioButton, pref_ids::kArtFull, "Full - &Realistic", Style::Group, 0, 0, 213, 17, 170, 10},
    {Control::RadioButton, pref_ids::kArtPartial, "&Partial - Obstructions Removed", 0, 0, 0, 213, 30, 170, 10},
    {Control::RadioButton, pref_ids::kArtCustom, "&Custom", 0, 0, 0, 213, 43, 170, 10},
    {Control::RadioButton, pref_ids::kArtForward, "&Forward Art Only", 0, 0, 0, 213, 56, 170, 10},
    {Control::GroupBox, IDC_STATIC, "Instruments", 0, 0, 0, 205, 80, 188, 44},
    {Control::RadioButton, pref_ids::kArtHorizon, "&Artificial Horizon", Style::Group, 0, 0, 213, 93, 170, 10},
    {Control::RadioButton, pref_ids::kStickBox, "&Stick Box", 0, 0, 0, 213, 107, 170, 10},
    {Control::CheckBox, pref_ids::kRedFlash, "Enable Red Flash when Hit", 0, 0, 0, 7, 146, 190, 10},
}, 0, 400, 220};

// Colour numbers in list order. Colour 0 is a real choice here and is shown as "Black", since the
// page fills its lists with zeroIsBlack set.
const std::vector<int> kSightColours = {1, 5, 7, 9, 10, 12, 0};
const std::vector<int> kLandColours = {8, 9, 10, 1, 12, 7, 5, 4};

}  // namespace

CCockpitPrefs::CCockpitPrefs() : CPropertyPage(kCockpitPage) {
    BindCommand(pref_ids::kLead, BN_CLICKED, &CCockpitPrefs::OnLead);
    BindCommand(pref_ids::kFixed, BN_CLICKED, &CCockpitPrefs::OnFixed);
    BindCommand(pref_ids::kBoresight, BN_CLICKED, &CCockpitPrefs::OnBoresight);
    BindCommandRange(pref_ids::kLeadColor, pref_ids::kLeadColor, CBN_SELCHANGE, &CCockpitPrefs::OnSightColor);
    BindCommandRange(pref_ids::kBoresightColor, pref_ids::kBoresightColor, CBN_SELCHANGE, &CCockpitPrefs::OnSightColor);
    BindCommandRange(pref_ids::kTracerColor, pref_ids::kTracerColor, CBN_SELCHANGE, &CCockpitPrefs::OnSightColor);
    BindCommand(pref_ids::kTracers, BN_CLICKED, &CCockpitPrefs::OnTracers);
    BindCommandRange(pref_ids::kLandA, pref_ids::kLandC, CBN_SELCHANGE, &CCockpitPrefs::OnLandColor);
    BindCommandRange(pref_ids::kArtFull, pref_ids::kArtPartial, BN_CLICKED, &CCockpitPrefs::OnViewsLevel);
    BindCommandRange(pref_ids::kArtForward, pref_ids::kArtForward, BN_CLICKED, &CCockpitPrefs::OnViewsLevel);
    BindCommand(pref_ids::kArtCustom, BN_CLICKED, &CCockpitPrefs::OnCustomViews);
    BindCommandRange(pref_ids::kArtHorizon, pref_ids::kStickBox, BN_CLICKED, &CCockpitPrefs::OnInstrument);
    BindCommand(pref_ids::kRedFlash, BN_CLICKED, &CCockpitPrefs::OnRedFlash);
}

// Loads the settings and at the same time takes the copy that OnCancel puts back. The handlers
// store into g_User directly, so they must not touch these saved members; m_bLead, m_bBoresight
// and m_bFixed are the exception, being working copies split out of m_nGunsight.
bool CCockpitPrefs::OnInitDialog() {
    CPropertyPage::OnInitDialog();
    m_nGunsight = g_User.GetGunsightType();
    for (int i = 0; i < 3; ++i) m_nSightColor[i] = g_User.GetSightColor(i);
    m_bTracers = g_User.GetTracers() ? 1 : 0;
    m_nViewsLevel = g_User.GetViewsLevel();
    m_bArtHorz = g_User.GetArtHorz() ? 1 : 0;
    // Countries are numbered from 1 in g_User and from 0 in the array, so A-land, country 1, is
    // element 0. OnCancel uses the same shift.
    for (int i = 0; i < 3; ++i) m_nCountryColor[i] = g_User.GetCountryColor(i + 1);
    m_bRedFlash = g_User.GetPingFlash() ? 1 : 0;
    // The gunsight type is a set of bits: 1 for the lead computing sight, 2 for the boresight and
    // 4 for the fixed option. A stored 5 means lead and fixed without boresight.
    m_bLead = (m_nGunsight & 1) ? 1 : 0;
    m_bBoresight = (m_nGunsight & 2) ? 1 : 0;
    m_bFixed = (m_nGunsight & 4) ? 1 : 0;

    SetCheck(*this, pref_ids::kLead, m_bLead);
    SetCheck(*this, pref_ids::kFixed, m_bFixed);
    EnableDlgItem(pref_ids::kFixed, m_bLead != 0);
    FillColourList(*this, pref_ids::kLeadColor, kSightColours, m_nSightColor[0], true);
    EnableDlgItem(pref_ids::kLeadColor, m_bLead != 0);
    SetCheck(*this, pref_ids::kBoresight, m_bBoresight);
    FillColourList(*this, pref_ids::kBoresightColor, kSightColours, m_nSightColor[1], true);
    EnableDlgItem(pref_ids::kBoresightColor, m_bBoresight != 0);
    SetCheck(*this, pref_ids::kTracers, m_bTracers);
    FillColourList(*this, pref_ids::kTracerColor, kSightColours, m_nSightColor[2], true);
    EnableDlgItem(pref_ids::kTracerColor, m_bTracers != 0);
    CheckViewRadios(m_nViewsLevel);
    CheckRadioButton(pref_ids::kArtHorizon, pref_ids::kStickBox, m_bArtHorz ? pref_ids::kArtHorizon : pref_ids::kStickBox);
    const int lands[3] = {pref_ids::kLandA, pref_ids::kLandB, pref_ids::kLandC};
    for (int i = 0; i < 3; ++i) FillColourList(*this, lands[i], kLandColours, m_nCountryColor[i], true);
    SetCheck(*this, pref_ids::kRedFlash, m_bRedFlash);
    return true;
}

// A negative level stands for a custom set, 0 for forward art only, 1 for partial, and anything
// higher for full. The buttons are set one by one, so the result does not depend on the order of
// their ids.
void CCockpitPrefs::CheckViewRadios(int level) {
    const int id = level < 0 ? pref_ids::kArtCustom : (level == 0 ? pref_ids::kArtForward : (level == 1 ? pref_ids::kArtPartial : pref_ids::kArtFull));
    for (int r : {pref_ids::kArtFull, pref_ids::kArtPartial, pref_ids::kArtCustom, pref_ids::kArtForward}) SetCheck(*this, r, r == id);
}

// Puts the three working flags back into one number, the reverse of the split in OnInitDialog:
// lead and boresight together give 3. Callers must update their flag first.
void CCockpitPrefs::WriteGunsight() {
    g_User.SetGunsightType(static_cast<int16_t>((m_bLead ? 1 : 0) + (m_bBoresight ? 2 : 0) + (m_bFixed ? 4 : 0)));
}

void CCockpitPrefs::OnLead() {
    m_bLead = Checked(*this, pref_ids::kLead) ? 1 : 0;
    // "Fixed" is an option of the lead sight, so it is cleared together with it, both in the
    // member and on the page. Without this the stored type could become 4, a fixed option with no
    // lead sight.
    if (!m_bLead) {
        m_bFixed = 0;
        SetCheck(*this, pref_ids::kFixed, false);
    }
    EnableDlgItem(pref_ids::kFixed, m_bLead != 0);
    EnableDlgItem(pref_ids::kLeadColor, m_bLead != 0);
    WriteGunsight();
}

void CCockpitPrefs::OnFixed() {
    m_bFixed = Checked(*this, pref_ids::kFixed) ? 1 : 0;
    WriteGunsight();
}

void CCockpitPrefs::OnBoresight() {
    m_bBoresight = Checked(*this, pref_ids::kBoresight) ? 1 : 0;
    EnableDlgItem(pref_ids::kBoresightColor, m_bBoresight != 0);
    WriteGunsight();
}

void CCockpitPrefs::OnSightColor(UINT id) {
    // Sight colours are stored by component: 0 for the lead sight, 1 for the boresight and 2 for
    // the tracers, the order in which OnInitDialog reads them.
    const int component = id == static_cast<UINT>(pref_ids::kLeadColor) ? 0 : (id == static_cast<UINT>(pref_ids::kBoresightColor) ? 1 : 2);
    // The fallback is -1 because 0 is a valid colour, black; the test below then leaves the stored
    // colour alone when nothing is selected.
    const int colour = SelectedColour(*this, static_cast<int>(id), -1);
    if (colour >= 0) g_User.SetSightColor(component, colour);
}

// Flips the stored setting instead of reading the box. The two stay in step because OnInitDialog
// starts the box from the setting and each click changes both. m_bTracers is left untouched, as it
// holds the value that OnCancel restores.
void CCockpitPrefs::OnTracers() {
    const int now = g_User.GetTracers() ? 0 : 1;
    g_User.SetTracers(now);
    EnableDlgItem(pref_ids::kTracerColor, now != 0);
}

void CCockpitPrefs::OnLandColor(UINT id) {
    // The three lists have consecutive ids, so kLandA gives country 1 and kLandC gives country 3.
    const int country = static_cast<int>(id) - pref_ids::kLandA + 1;
    const int colour = SelectedColour(*this, static_cast<int>(id), -1);
    if (colour >= 0) g_User.SetCountryColor(country, colour);
}

// Full is stored as 2, partial as 1 and forward only as 0, matching CheckViewRadios. The Custom
// button is bound to another handler, so its mark is cleared by hand here.
void CCockpitPrefs::OnViewsLevel(UINT id) {
    g_User.SetViewsLevel(id == static_cast<UINT>(pref_ids::kArtFull) ? 2 : (id == static_cast<UINT>(pref_ids::kArtPartial) ? 1 : 0));
    SetCheck(*this, pref_ids::kArtCustom, false);
}

void CCockpitPrefs::OnCustomViews() {
    for (int r : {pref_ids::kArtForward, pref_ids::kArtPartial, pref_ids::kArtFull}) SetCheck(*this, r, false);
    CCustomViewsDlg dlg(this);
    // After OK the level is read back from g_User instead of being taken as custom, so the buttons
    // show what was actually stored.
    if (dlg.DoModal() == IDOK) CheckViewRadios(g_User.GetViewsLevel());
}

void CCockpitPrefs::OnInstrument(UINT id) { g_User.SetArtHorz(id == static_cast<UINT>(pref_ids::kArtHorizon) ? 1 : 0); }

void CCockpitPrefs::OnRedFlash() { g_User.SetPingFlash(g_User.GetPingFlash() ? 0 : 1); }

// Writes back what OnInitDialog read, undoing the choices that the handlers had already stored. A
// new setting that is written at the click needs a saved member there and a line here.
void CCockpitPrefs::OnCancel() {
    g_User.SetGunsightType(m_nGunsight);
    for (int i = 0; i < 3; ++i) g_User.SetSightColor(i, m_nSightColor[i]);
    g_User.SetTracers(m_bTracers);
    // A custom set is kept as it is: the views level -1 leaves the set alone.
    g_User.SetViewsLevel(m_nViewsLevel);
    g_User.SetArtHorz(m_bArtHorz);
    for (int i = 0; i < 3; ++i) g_User.SetCountryColor(i + 1, m_nCountryColor[i]);
    g_User.SetPingFlash(m_bRedFlash);
}

// ============================================================================================
// Realism

namespace {

const DialogResource kRealismPage{298, "Realism", {
    {Control::Static, IDC_STATIC,
     "Note - These realism settings apply only to offline missions and solo flight.\nOnline, realism is "
     "controlled by the host and is the same for all players in an arena.", 0, 0, 0, 7, 7, 386, 20},
    {Control::RadioButton, pref_ids::kNovice, "Novice", Style::Group, 0, 0, 15, 36, 60, 10},
    {Control::RadioButton, pref_ids::kVeteran, "Veteran", 0, 0, 0, 15, 96, 60, 10},
    {Control::RadioButton, pref_ids::kAce, "Ace", 0, 0, 0, 15, 156, 60, 10},
    {Control::Static, IDC_STATIC,
     "This level features realistic overall aircraft performance, though spins, stall buffeting, and G "
     "effects (blackouts/red-outs) are turned off.  Gunnery at this level is the easiest of the three.", 0, 0, 0,
     80, 36, 310, 40},
    {Control::Static, IDC_STATIC,
     "Spins and stall buffeting are turned off at this level, but aircraft performance is realistic and G "
     "effects (blackouts/red-outs) are enabled.  Gunnery is challenging.", 0, 0, 0, 80, 96, 310, 40},
    {Control::Static, IDC_STATIC,
     "This level is fully realistic.  Aircraft performance, G effects (blackouts/red-outs), and departure "
     "effects (stall buffeting, spins) are enabled.  Gunnery too is realistic, rewarding only the accurate "
     "shooter.", 0, 0, 0, 80, 156, 310, 40},
}, 0, 400, 220};

}  // namespace

CRealism::CRealism() : CPropertyPage(kRealismPage) {
    BindCommandRange(pref_ids::kNovice, pref_ids::kAce, BN_CLICKED, &CRealism::OnLevel);
}

bool CRealism::OnInitDialog() {
    CPropertyPage::OnInitDialog();
    // The level is 0 for Novice, 1 for Veteran and 2 for Ace, and is added to the first button's
    // id. The clamp keeps a damaged setting from selecting a control outside the group; a stored 5
    // shows as Ace and is saved as 2 on OK.
    m_nLevel = std::clamp(g_User.GetReality(), 0, 2);
    CheckRadioButton(pref_ids::kNovice, pref_ids::kAce, pref_ids::kNovice + m_nLevel);
    return true;
}

void CRealism::OnLevel(UINT id) { m_nLevel = static_cast<int>(id) - pref_ids::kNovice; }

void CRealism::OnOK() { g_User.SetReality(m_nLevel); }

// ============================================================================================
// Game Feedback

namespace {

const DialogResource kFeedbackPage{294, "Game Feedback", {
    {Control::GroupBox, IDC_STATIC, "Online", 0, 0, 0, 7, 4, 190, 62},
    {Control::CheckBox, pref_ids::kShowScore, "Show &Score After Flight", 0, 0, 0, 15, 17, 175, 10},
    {Control::CheckBox, pref_ids::kClearText, "&Clear Text Buffer Between Rooms", 0, 0, 0, 15, 31, 175, 10},
    {Control::CheckBox, pref_ids::kInvitations, "Show Invitations to S&quadrons", 0, 0, 0, 15, 45, 175, 10},
    {Control::GroupBox, IDC_STATIC, "Offline", 0, 0, 0, 205, 4, 188, 62},
    {Control::RadioButton, pref_ids::kTellHighScore, "Tell me when I get a high score", Style::Group, 0, 0, 213, 17, 175, 10},
    {Control::RadioButton, pref_ids::kNoHighScore, "I am not interested in high scores", 0, 0, 0, 213, 31, 175, 10},
    {Control::RadioButton, pref_ids::kSaveHighScore, "Save my high scores without telling me", 0, 0, 0, 213, 45, 175, 10},
    {Control::GroupBox, IDC_STATIC, "Both", 0, 0, 0, 7, 72, 386, 62},
    {Control::CheckBox, pref_ids::kArtWarnings, "Show Cockpit Art &Warnings", 0, 0, 0, 15, 85, 200, 10},
    {Control::CheckBox, pref_ids::kLongNames, "Use Long &Field Names", 0, 0, 0, 15, 99, 200, 10},
    {Control::CheckBox, pref_ids::kEndScreen, "Show End of &Mission Screen", 0, 0, 0, 15, 113, 200, 10},
}, 0, 400, 220};

// Ties a check box to its profile key and to the value assumed while the key does not exist.
struct FeedbackKey {
    int box;
    const char* key;
    int defaultValue;
};
// Used for loading only. OnOK writes the same keys by name, so a row added here also needs a write
// there, with the same key.
const FeedbackKey kFeedbackKeys[] = {
    {pref_ids::kShowScore, "ShowPostFlightScore", 1},
    {pref_ids::kClearText, "ClearTextBuffer", 0},
    {pref_ids::kArtWarnings, "ShowCockpitArtWarnings", 1},
    {pref_ids::kEndScreen, "ShowPostFlightScreen", 1},
};

}  // namespace

CFeedbackPrefs::CFeedbackPrefs() : CPropertyPage(kFeedbackPage) {}

bool CFeedbackPrefs::OnInitDialog() {
    CPropertyPage::OnInitDialog();
    for (const FeedbackKey& k : kFeedbackKeys) SetCheck(*this, k.box, ProfileInt(ProductSection(), k.key, k.defaultValue) != 0);
    // The key says "decline" while the box says "show", so the sense is turned round here and
    // again in OnOK. Without a key the box is checked.
    SetCheck(*this, pref_ids::kInvitations, ProfileInt(ProductSection(), "AutoDeclineSquadrons", 0) == 0);
    SetCheck(*this, pref_ids::kLongNames, g_User.GetShowLongNames() != 0);
    // Two stored flags make three choices. Notify set means "tell me" whatever KeepScore holds;
    // with Notify clear, KeepScore decides between saving silently and no interest. With neither
    // key present the first choice is shown.
    const int radio = ProfileInt("TopScore", "Notify", 1) != 0
                          ? pref_ids::kTellHighScore
                          : (ProfileInt("TopScore", "KeepScore", 1) != 0 ? pref_ids::kSaveHighScore : pref_ids::kNoHighScore);
    for (int r : {pref_ids::kTellHighScore, pref_ids::kSaveHighScore, pref_ids::kNoHighScore}) SetCheck(*this, r, r == radio);
    return true;
}

void CFeedbackPrefs::OnOK() {
    const std::string product = ProductSection();
    WriteProfileInt(product, "ShowPostFlightScore", Checked(*this, pref_ids::kShowScore) ? 1 : 0);
    WriteProfileInt(product, "ClearTextBuffer", Checked(*this, pref_ids::kClearText) ? 1 : 0);
    WriteProfileInt(product, "AutoDeclineSquadrons", Checked(*this, pref_ids::kInvitations) ? 0 : 1);
    WriteProfileInt(product, "ShowCockpitArtWarnings", Checked(*this, pref_ids::kArtWarnings) ? 1 : 0);
    WriteProfileInt(product, "ShowPostFlightScreen", Checked(*this, pref_ids::kEndScreen) ? 1 : 0);
    g_User.SetShowLongNames(Checked(*this, pref_ids::kLongNames) ? 1 : 0);
    const bool tell = Checked(*this, pref_ids::kTellHighScore);
    // Telling the player implies keeping the score, so "tell me" writes 1 and 1, silent saving
    // writes 0 and 1, and no interest writes 0 and 0. These are the pairs that OnInitDialog reads
    // back.
    const bool keep = tell || Checked(*this, pref_ids::kSaveHighScore);
    WriteProfileInt("TopScore", "Notify", tell ? 1 : 0);
    WriteProfileInt("TopScore", "KeepScore", keep ? 1 : 0);
}

// ============================================================================================
// Advanced

namespace {

std::vector<ControlSpec> AdvancedControls() {
    std::vector<ControlSpec> c = {
        {Control::GroupBox, IDC_STATIC, "Plane Shape Caching", 0, 0, 0, 7, 4, 190, 72},
        {Control::RadioButton, pref_ids::kLoadAll, "Load All Plane Shapes", Style::Group, 0, 0, 15, 17, 170, 10},
        {Control::RadioButton, pref_ids::kLoadCommon, "Load Common Planes at...", 0, 0, 0, 15, 31, 170, 10},
        {Control::RadioButton, pref_ids::kMaxVisibility, "Maximum Visibility (5000 yds)", Style::Group, 0, 0, 27, 45, 160, 10},
        {Control::RadioButton, pref_ids::kCloseVisibility, "Close Visibility (1200 yds)", 0, 0, 0, 27, 59, 160, 10},
        {Control::GroupBox, IDC_STATIC, "View Caching", 0, 0, 0, 205, 4, 188, 72},
        {Control::CheckBox, pref_ids::kAllowViewCache, "Allow &View Caching", 0, 0, 0, 213, 17, 170, 10},
        {Control::Static, IDC_STATIC, "Maximum Views Cached", 0, 0, 0, 213, 37, 90, 8},
        {Control::DropList, pref_ids::kViewCacheSize, "", 0, 0, 0, 305, 35, 40, 14},
        {Control::GroupBox, IDC_STATIC, "View Mode Customization", 0, 0, 0, 7, 80, 386, 136},
        {Control::Static, IDC_STATIC, "Max Detail", 0, 0, 0, 60, 92, 70, 8},
        {Control::Static, IDC_STATIC, "Max Distance (mi)", 0, 0, 0, 150, 92, 90, 8},
        {Control::Static, IDC_STATIC, "Detail Setting", 0, 0, 0, 260, 92, 90, 8},
    };
    for (int level = 0; level < 5; ++level) {
        // One row per view level, 21 units apart: the first at 104, the fifth at 188, ending at
        // 202 inside the group box, whose lower edge is at 216. A sixth row would reach 223 and
        // run out of the box.
        const int y = 104 + level * 21;
        c.push_back({Control::Static, IDC_STATIC, std::to_string(level + 1), 0, 0, 0, 25, y + 2, 20, 8});
        c.push_back({Control::DropList, pref_ids::kMaxDetail[level], "", 0, 0, 0, 60, y, 70, 14});
        // The distance is an editable combo box, unlike the lists beside it, so the player may
        // type a distance that is not offered. OnOK therefore has to look at the text as well as
        // the selection.
        c.push_back({Control::ComboBox, pref_ids::kMaxDistance[level], "", 0, 0, 0, 150, y, 80, 14});
        c.push_back({Control::DropList, pref_ids::kDetailSetting[level], "", 0, 0, 0, 260, y, 90, 14});
    }
    return c;
}

const DialogResource kAdvancedPage{296, "Advanced", AdvancedControls(), 0, 400, 220};

// The texts and the values in the next table are matched by position and must be changed together;
// the text 1/4 stands for the stored 4.
const char* const kMaxDetailTexts[] = {"1", "1/2", "1/4"};
const int kMaxDetailValues[] = {1, 2, 4};
// Matched by position with the values below, where -1 stands for "Always". OnInitDialog and OnOK
// count on four entries.
const char* const kMaxDistanceTexts[] = {"Always", "10", "5", "1"};
const int kMaxDistanceValues[] = {-1, 10, 5, 1};
const char* const kDetailTexts[] = {"Low", "Medium", "High", "Custom"};

}  // namespace

CAdvancedPrefs::CAdvancedPrefs() : CPropertyPage(kAdvancedPage) {
    BindCommandRange(pref_ids::kLoadAll, pref_ids::kCloseVisibility, BN_CLICKED, &CAdvancedPrefs::OnShapeCaching);
    BindCommand(pref_ids::kAllowViewCache, BN_CLICKED, &CAdvancedPrefs::OnViewCaching);
    BindCommand(pref_ids::kViewCacheSize, CBN_SELCHANGE, &CAdvancedPrefs::OnCacheSize);
    for (int level = 0; level < 5; ++level)
        BindCommandRange(pref_ids::kDetailSetting[level], pref_ids::kDetailSetting[level], CBN_SELCHANGE, &CAdvancedPrefs::OnDetailSetting);
}

bool CAdvancedPrefs::OnInitDialog() {
    CPropertyPage::OnInitDialog();
    // The cache mode keeps two choices in one number: the upper four bits say which shapes to
    // load, 0x10 for all and 0x20 for the common ones, and the lower four hold the visibility, 1
    // for maximum and 2 for close. 0x21 means common planes at maximum visibility.
    m_nArtCacheMode = static_cast<uint16_t>(g_User.GetArtCacheMode());
    SetCheck(*this, pref_ids::kLoadAll, (m_nArtCacheMode & 0x10) != 0);
    SetCheck(*this, pref_ids::kLoadCommon, (m_nArtCacheMode & 0x20) != 0);
    SetCheck(*this, pref_ids::kMaxVisibility, (m_nArtCacheMode & 1) != 0);
    // Checked whenever bit 1 is absent, so a stored mode with no visibility at all still shows one
    // of the two buttons.
    SetCheck(*this, pref_ids::kCloseVisibility, (m_nArtCacheMode & 1) == 0);
    EnableDlgItem(pref_ids::kMaxVisibility, !(m_nArtCacheMode & 0x10));
    EnableDlgItem(pref_ids::kCloseVisibility, !(m_nArtCacheMode & 0x10));

    if (CComboBox sizes_h(this, pref_ids::kViewCacheSize); CComboBox* sizes = &sizes_h) {
        for (int n = 2; n <= 13; ++n) sizes->AddString(std::to_string(n));
        m_nViewCache = g_User.GetViewCache();
        // A stored 1 means that view caching is off, which is why the list of sizes starts at 2.
        m_bViewCaching = m_nViewCache != 1;
        // Row and size differ by 2: size 5 is row 3, and the last row, 11, is size 13. Sizes
        // beyond the list are shown as its nearest end.
        sizes->SetCurSel(m_bViewCaching ? std::clamp(m_nViewCache - 2, 0, 11) : 0);
        EnableDlgItem(pref_ids::kViewCacheSize, m_bViewCaching != 0);
        SetCheck(*this, pref_ids::kAllowViewCache, m_bViewCaching != 0);
    }
    for (int level = 0; level < 5; ++level) {
        if (CComboBox detail_h(this, pref_ids::kMaxDetail[level]); CComboBox* detail = &detail_h) {
            for (const char* t : kMaxDetailTexts) detail->AddString(t);
            const int v = g_ViewLevelTables.maxDetail[static_cast<size_t>(level)];
            // Any value other than 2 or 4 is shown as "1", and OnOK then stores 1.
            detail->SetCurSel(v == 2 ? 1 : (v == 4 ? 2 : 0));
        }
        if (CComboBox dist_h(this, pref_ids::kMaxDistance[level]); CComboBox* dist = &dist_h) {
            for (const char* t : kMaxDistanceTexts) dist->AddString(t);
            const int v = g_ViewLevelTables.maxDistance[static_cast<size_t>(level)];
            int sel = -1;
            for (int i = 0; i < 4; ++i)
                if (kMaxDistanceValues[i] == v) sel = i;
            // A distance typed in an earlier session is added as a fifth row so that it can be
            // shown selected. For a stored 7 the list gets a row "7", which OnOK reads as a
            // number, since its row is past the fixed four.
            if (sel < 0) sel = dist->AddString(std::to_string(v));
            dist->SetCurSel(sel);
        }
        if (CComboBox preset_h(this, pref_ids::kDetailSetting[level]); CComboBox* preset = &preset_h)
            for (const char* t : kDetailTexts) preset->AddString(t);
    }
    ShowDetailPresets();
    return true;
}

// Shows the stored preset of each level: 0 to 2 are Low, Medium and High, and any other value
// selects row 3, "Custom".
void CAdvancedPrefs::ShowDetailPresets() {
    for (int level = 0; level < 5; ++level) {
        if (CComboBox preset_h(this, pref_ids::kDetailSetting[level]); CComboBox* preset = &preset_h) {
            const int p = g_User.GetDetailLevel(level);
            preset->SetCurSel(p >= 0 && p <= 2 ? p : 3);
        }
    }
}

void CAdvancedPrefs::OnShapeCaching(UINT id) {
    switch (static_cast<int>(id)) {
        case pref_ids::kLoadAll:
            // Masking keeps the visibility in the lower bits while the loading choice changes:
            // 0x21 becomes 0x11 here, and going back to the common planes restores 0x21. The
            // visibility buttons are greyed but keep their marks.
            m_nArtCacheMode = (m_nArtCacheMode & 0x0F) | 0x10;
            EnableDlgItem(pref_ids::kMaxVisibility, false);
            EnableDlgItem(pref_ids::kCloseVisibility, false);
            break;
        case pref_ids::kLoadCommon:
            m_nArtCacheMode = (m_nArtCacheMode & 0x0F) | 0x20;
            EnableDlgItem(pref_ids::kMaxVisibility, true);
            EnableDlgItem(pref_ids::kCloseVisibility, true);
            break;
        // The other half is kept in the same way: 0x22 becomes 0x21, so the choice of common
        // planes is not lost.
        case pref_ids::kMaxVisibility: m_nArtCacheMode = (m_nArtCacheMode & 0xF0) | 1; break;
        case pref_ids::kCloseVisibility: m_nArtCacheMode = (m_nArtCacheMode & 0xF0) | 2; break;
        default: break;
    }
}

void CAdvancedPrefs::OnViewCaching() {
    m_bViewCaching = Checked(*this, pref_ids::kAllowViewCache) ? 1 : 0;
    EnableDlgItem(pref_ids::kViewCacheSize, m_bViewCaching != 0);
    CComboBox sizes_h(this, pref_ids::kViewCacheSize); CComboBox* sizes = &sizes_h;
    // Turning caching off stores 1; turning it on again takes the size still selected in the list,
    // so row 3 gives 5. With no selection the smallest size, 2, is used.
    m_nViewCache = m_bViewCaching && sizes ? std::max(0, sizes->GetCurSel()) + 2 : 1;
}

void CAdvancedPrefs::OnCacheSize() {
    if (CComboBox sizes_h(this, pref_ids::kViewCacheSize); CComboBox* sizes = &sizes_h) m_nViewCache = std::max(0, sizes->GetCurSel()) + 2;
}

// Applies the change at once instead of in OnOK. The level is found by searching the id table, so
// the five lists need no consecutive ids; an unknown id is ignored.
void CAdvancedPrefs::OnDetailSetting(UINT id) {
    int level = 0;
    while (level < 5 && pref_ids::kDetailSetting[level] != static_cast<int>(id)) ++level;
    if (level >= 5) return;
    const int sel = CComboBox(this, pref_ids::kDetailSetting[level]).GetCurSel();
    if (sel >= 0 && sel <= 2) {
        g_User.SetDetailLevel(sel, level);
    } else if (sel == 3) {
        // The two kinds of renderer have different detail dialogs. GetHW already reflects a choice
        // just made on the Performance page, because that page stores it when the selection
        // changes.
        if (g_User.GetHW()) {
            CHardwareDetailDlg dlg(this);
            dlg.m_nSet = level;
            const std::string current = g_User.GetCurrentRenderer();
            for (int i = 0; i < g_User.GetNumRenderers(); ++i) {
                CUser::DriverRecord rec;
                g_User.ReadRendererCard(i, &rec);
                if (std::string(rec.name.data(), strnlen(rec.name.data(), rec.name.size())) == current) {
                    dlg.m_device = rec;
                    // The dialog is told whether a record was found, so that it does not take an
                    // empty record for a real device.
                    dlg.m_bHaveDevice = true;
                }
            }
            dlg.DoModal();
        } else {
            CSoftwareDetailDlg dlg(this);
            dlg.m_nSet = level;
            dlg.DoModal();
        }
    }
    // Reads all five presets again, whatever happened. A change in one set can alter its
    // neighbours, as the detail dialogs carry a bit up or down through the sets, and after a
    // cancelled dialog the list must not stay on "Custom" if the level still has a preset.
    ShowDetailPresets();
}

// Stores the cache settings and the two columns of view limits. The detail settings are absent
// here because OnDetailSetting has already written them.
void CAdvancedPrefs::OnOK() {
    g_User.SetArtCacheMode(static_cast<int16_t>(m_nArtCacheMode));
    g_User.SetViewCache(m_nViewCache);
    for (int level = 0; level < 5; ++level) {
        const size_t l = static_cast<size_t>(level);
        if (CComboBox detail_h(this, pref_ids::kMaxDetail[level]); CComboBox* detail = &detail_h) {
            const int sel = detail->GetCurSel();
            if (sel >= 0 && sel <= 2) g_ViewLevelTables.maxDetail[l] = kMaxDetailValues[sel];
        }
        if (CComboBox dist_h(this, pref_ids::kMaxDistance[level]); CComboBox* dist = &dist_h) {
            const int sel = dist->GetCurSel();
            const std::string typed = GetDlgItemText(pref_ids::kMaxDistance[level]);
            // A fixed row counts only if the edit still shows its text, because the selection can
            // be left over from before the player typed something else. This is also how "Always"
            // becomes -1.
            if (sel >= 0 && sel <= 3 && typed == kMaxDistanceTexts[sel]) {
                g_ViewLevelTables.maxDistance[l] = kMaxDistanceValues[sel];
            } else {
                // A typed or added distance: the number it starts with, without its sign.
                char* end = nullptr;
                const long v = std::strtol(typed.c_str(), &end, 10);
                // Typing "7 miles" stores 7 and "-5" stores 5, while text that does not start with
                // a number leaves the old distance in place. Dropping the sign keeps a typed -1
                // from being stored as "Always".
                if (end != typed.c_str()) g_ViewLevelTables.maxDistance[l] = static_cast<int32_t>(std::labs(v));
            }
        }
    }
    // Must come after the loop, so that the limits just put into g_ViewLevelTables are in place
    // when the view settings are saved.
    g_User.SaveViewSettings();
}

// ============================================================================================
// The sheet

CUserPref::CUserPref(UINT captionId, CWnd* parent, int startPage) : CUserPref(LoadString(captionId), parent, startPage) {}

CUserPref::CUserPref(const std::string& caption, CWnd* parent, int startPage)
    : CPropertySheet(caption, parent, startPage) {
    // Adds the Help button, which ends in OnHelp, and leaves out Apply. The pages are written for
    // OK and Cancel.
    m_psh.dwFlags |= PSH_HASHELP | PSH_NOAPPLYNOW;
    BindCommand(ID_HELP, &CUserPref::OnHelp);
}

void CUserPref::OnHelp() { WinHelp(kPreferencesHelpContext); }

// Runs the sheet and returns the result of DoModal once it closes. The pages are locals handed
// over by address, so they have to live until DoModal returns; creating them in a narrower scope
// would leave the sheet with dangling pointers.
int ShowPreferencesSheet(int startPage) {
    RegisterPreferenceStrings();
    CUserPref sheet(5218u, nullptr, startPage);
    CDirectories files;
    CScreenRes window;
    CCockpitPrefs cockpit;
    CPerformancePage performance;
    CTooltipPreferences interfacePage;
    CFeedbackPrefs feedback;
    CRealism realism;
    CAdvancedPrefs advanced;
    // The order of this list is the order of the tabs and therefore the meaning of startPage: 0
    // opens File Locations, 3 Performance and 7 Advanced. Inserting a page in the middle shifts
    // the numbers that callers pass.
    for (CPropertyPage* p : std::initializer_list<CPropertyPage*>{&files, &window, &cockpit, &performance, &interfacePage,
                                                                  &feedback, &realism, &advanced})
        sheet.AddPage(p);
    sheet.SetActivePage(startPage);
    return sheet.DoModal();
}
