// The small notice dialogs of the front end: the Guide (a modeless window of hints the
// rooms fill as the player moves about), the error picture dialogs the error reporter
// shows its reports in, the aviator name prompt and the cockpit-art choice.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "frontend/dlg_dib.h"
#include "platform/ui/dialog.h"

// ---- The Guide ----

inline constexpr int kGuideHelpId = 57670;  // the framework's Help command

inline const DialogResource kGuideDialog{203, "Guide", {
    {Control::Edit, 1142, "", Style::ReadOnly | Style::MultiLine},
    {Control::CheckBox, 1141, "&Always Show Guide"},
    {Control::Button, IDOK, "OK", Style::DefaultButton},
    {Control::Button, kGuideHelpId, "Help"},
}};

class CGuideDlg : public CDialog {
public:
    // Always-show values, kept in "Skyrend"/"Wizard".
    static constexpr int16_t kNotRead = 3, kNeverAsked = 2, kShow = 1, kNeverShow = 0;

    CGuideDlg();

    // Sets the text from up to three strings (-1: none) and shows the Guide when allowed;
    // asks once whether the player wants a Guide at all.
    void ShowGuide(int first, int second = -1, int third = -1);
    // Shows the Guide with its current text.
    void Toggle();
    // Hides the Guide when it was created.
    void Close();
    // Rebuilds the Guide from its stored string ids (after a language change).
    void Refresh();
    int16_t GetAlwaysShow();
    void SetAlwaysShow(int16_t value);

    bool IsCreated() const { return m_bCreated != 0; }
    const std::string& GetText() const { return m_strText; }
    int GetStringId(int index) const { return index >= 0 && index < 3 ? m_nIds[index] : -1; }

    bool OnInitDialog() override;
    void OnOK() override;
    void OnAlwaysShow();
    void OnHelp();

private:
    int16_t m_nAlwaysShow = kNotRead;
    int32_t m_bCreated = 0;
    std::string m_strText;
    int32_t m_nIds[3] = {-1, -1, -1};
};

// The one Guide of the program.
extern CGuideDlg g_GuideDlg;

// ---- The error picture dialogs ----

// Control ids of the picture areas, and the bitmaps shown in them.
inline constexpr int kErrorPictureCtrl = 1100;
inline constexpr unsigned kErrorBitmap = 197;  // 320 x 107
inline constexpr unsigned kFatalBitmap = 198;  // 300 x 100
inline constexpr int kContinueId = 1135;       // "go on" of the possible-fatal dialog
inline constexpr UINT_PTR kAutoCloseTimer = 7;

// Templates 186 and 188, 225 x 175 dialog units, font 8 "MS Sans Serif". The picture has no
// place of its own in them: its area is centred above the message, sized to hold the
// bitmap at the font's dialog units (6 x 13 pixels per 4 x 8 units).
inline const DialogResource kNonFatalErrorDialog{186, "Skyrend Error", {
    {Control::Picture, kErrorPictureCtrl, "", 0, 320, 107, 5, 11, 214, 66},
    {Control::Static, 1131, "", Style::Centre, 0, 0, 19, 89, 186, 59},
    {Control::Button, IDOK, "OK", Style::DefaultButton, 0, 0, 87, 156, 50, 14},
}, 0, 225, 175};

inline const DialogResource kFatalErrorDialog{188, "Skyrend Fatal Error", {
    {Control::Picture, kErrorPictureCtrl, "", 0, 300, 100, 12, 11, 200, 62},
    {Control::Static, 1134, "", Style::Centre, 0, 0, 19, 84, 186, 47},
    {Control::Static, IDC_STATIC, "Skyrend Will Now Exit", Style::Centre, 0, 0, 40, 135, 146, 9},
    {Control::Button, IDOK, "Exit Skyrend", Style::DefaultButton, 0, 0, 82, 151, 60, 14},
}, 0, 225, 175};

// Our own layout: the picture, the text, and a choice between going on and stopping.
inline const DialogResource kPossibleFatalErrorDialog{189, "Skyrend Possible Fatal Error", {
    {Control::Picture, kErrorPictureCtrl, "", 0, 320, 107},
    {Control::Static, 1138, "", Style::Centre},
    {Control::Button, kContinueId, "&Continue", Style::DefaultButton},
    {Control::Button, IDOK, "&Quit"},
}};

// The family: a picture above a centred text, closing by itself after m_nTimeout seconds
// (0: stays until a button ends it).
class CErrorPictureDlg : public CDialog {
public:
    CErrorPictureDlg(const DialogResource& resource, int textId, unsigned bitmapId);

    std::string m_strText;
    int32_t m_nTimeout = 0;

    bool OnInitDialog() override;
    void OnTimer(UINT_PTR id) override;
    void OnDestroy() override;
    // Paints the bitmap into the picture area (WM_DRAWITEM of the picture control).
    LRESULT OnDrawItem(WPARAM wParam, LPARAM lParam);

    int GetTextId() const { return m_textId; }
    // The loaded bitmap; null when it was missing (the picture area stays empty).
    const CDlgDib* GetBitmap() const { return m_pBitmap.get(); }
    int m_x = 0, m_y = 0, m_cx = 0, m_cy = 0;

private:
    int m_textId;
    unsigned m_bitmapId;
    bool m_timerSet = false;
    std::unique_ptr<CDlgDib> m_pBitmap;
};

class CNonFatalErrorDlg : public CErrorPictureDlg {
public:
    CNonFatalErrorDlg() : CErrorPictureDlg(kNonFatalErrorDialog, 1131, kErrorBitmap) {}
};

class CPossibleFatalErrorDlg : public CErrorPictureDlg {
public:
    CPossibleFatalErrorDlg();
    void OnContinue() { EndDialog(kContinueId); }
};

class CFatalErrorDlg : public CErrorPictureDlg {
public:
    CFatalErrorDlg() : CErrorPictureDlg(kFatalErrorDialog, 1134, kFatalBitmap) {}
};

// ---- The aviator name prompt ----

inline const DialogResource kAviatorNameDialog{255, "Enter aviator name:", {
    {Control::Edit, 1147, ""},
    {Control::Button, IDOK, "OK", Style::DefaultButton},
    {Control::Button, IDCANCEL, "Auto Assign"},
}};

// IDOK with the typed name, IDCANCEL ("Auto Assign") when the program is to choose.
class CAviatorNameDlg : public CDialog {
public:
    static constexpr int kMaxName = 255;
    CAviatorNameDlg();
    bool OnInitDialog() override;
    void DoDataExchange(CDataExchange* pDX) override;

    std::string m_strName;
};

// ---- The cockpit-art choice ----

inline constexpr int kScaleArtworkId = 1391, kAdjustResolutionId = 1182, kCockpitHelpId = 1183,
                     kNoMoreWarningsId = 1181;
inline constexpr DWORD kCockpitArtHelpContext = 131287;

inline const DialogResource kCockpitArtDialog{215, "Cockpit Art Not Available", {
    {Control::Edit, 1147, "", Style::ReadOnly | Style::MultiLine},
    {Control::CheckBox, kNoMoreWarningsId, "Do not display this message anymore"},
    {Control::Button, IDOK, "&Use Generic Art", Style::DefaultButton},
    {Control::Button, kScaleArtworkId, "&Scale Artwork"},
    {Control::Button, kAdjustResolutionId, "&Adjust Resolution"},
    {Control::Button, IDCANCEL, "&Cancel"},
    {Control::Button, kCockpitHelpId, "&Help"},
}};

class CCockpitArtDlg : public CDialog {
public:
    CCockpitArtDlg();
    bool OnInitDialog() override;
    void OnScaleArtwork();
    void OnAdjustResolution();
    void OnNoMoreWarnings();
    void OnHelp();

    std::string m_strMessage;      // set by the caller
    int16_t m_nResolution = -1;    // the offered resolution digit; -1: none
    int32_t m_bAdjust = 0;         // Adjust Resolution was chosen
    CEdit m_edit;
    int32_t m_bWarnings = 1;
};

// The texts of the string ids these dialogs use, for when the string table lacks them.
std::string FrontendString(int id);
