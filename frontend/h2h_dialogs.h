// The head-to-head dialogs: Choose Connection Type (a provider, later a session, or a
// plane), Locate Session (the address of the answering machine, or none to search the local
// network), Receive Call (waiting for the other player), Enter Player Data (handle and CPID,
// kept in the profile) and the Head to Head Setup dialog in which the two players agree the
// match.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "frontend/dib_popup.h"
#include "frontend/h2h_match.h"
#include "platform/ui/tool_window.h"
#include "platform/ui/dialog.h"

// ---- Choose Connection Type (240) ----
inline constexpr int kH2HChoiceList = 1271;
extern const DialogResource kConnectionTypeDialog;

class CConnectionTypeDlg : public CDialog {
public:
    explicit CConnectionTypeDlg(std::vector<std::string> names, std::string caption = "Choose Connection Type");
    bool OnInitDialog() override;
    void OnOK() override;
    void OnSelChange();
    void OnDblClk();
    // The list index chosen (valid after OK).
    int m_nChosen = -1;

private:
    std::vector<std::string> m_names;
    std::string m_caption;
};

// ---- Locate Session (242) ----
inline constexpr int kH2HAddressEdit = 1273;
extern const DialogResource kLocateSessionDialog;

class CLocateSessionDlg : public CDialog {
public:
    CLocateSessionDlg();
    void DoDataExchange(CDataExchange* pDX) override;
    std::string m_strAddress;  // empty: search the local network
};

// ---- Receive Call (239), modeless ----
extern const DialogResource kReceiveCallDialog;

class CReceiveCallDlg : public CDialog {
public:
    explicit CReceiveCallDlg(std::function<void()> hangUp);
    void OnCancel() override;

private:
    std::function<void()> m_hangUp;
};

// ---- Enter Player Data (241) ----
inline constexpr int kH2HHandleEdit = 1276;
inline constexpr int kH2HCpidEdit = 1277;
inline constexpr int kH2HHandleMax = 32;
inline constexpr int kH2HCpidMax = 5;
inline constexpr const char* kH2HDefaultHandle = "NEW M2M USER";
inline constexpr const char* kH2HDefaultCpid = "NEWBE";
inline constexpr const char* kH2HProfileSection = "Head to Head";
extern const DialogResource kPlayerDataDialog;

class CPlayerDataDlg : public CDialog {
public:
    CPlayerDataDlg();
    bool OnInitDialog() override;
    void OnOK() override;
    std::string m_strHandle;
    std::string m_strCpid;
};

// ---- Head to Head Setup (243), modeless ----
namespace h2hsetup {
inline constexpr int kYourPlane = 1280, kTheirPlane = 1284;
inline constexpr int kYourFuel = 1147, kTheirFuel = 1150;
inline constexpr int kYourFull = 1281, kYourRelaxed = 1282, kTheirFull = 1290, kTheirRelaxed = 1291;
inline constexpr int kYourAir = 1298, kYourField = 1299, kTheirAir = 1300, kTheirField = 1301;
inline constexpr int kYourAltitude = 1148, kTheirAltitude = 1151;
inline constexpr int kYourSeparation = 1149, kTheirSeparation = 1152;
inline constexpr int kYourA = 1286, kYourB = 1287, kYourC = 1288;
inline constexpr int kTheirA = 1294, kTheirB = 1295, kTheirC = 1296;
inline constexpr int kYourFieldList = 1289, kTheirFieldList = 1297;
inline constexpr int kContinuous = 1302, kEurope = 1303, kPacific = 1304;
inline constexpr int kMap = 1172, kAccept = 1080, kFly = IDOK, kExit = IDCANCEL;
inline constexpr int kChatText = 1305, kChatEntry = 1306;
inline constexpr int kSendSettings = 1081;
}  // namespace h2hsetup
extern const DialogResource kHeadToHeadSetupDialog;

// What the set-up dialog asks of the tower.
struct H2HSetupActions {
    std::function<bool()> connected;
    std::function<void(const H2HSettings&)> sendSettings;
    std::function<void()> sendAccept;
    std::function<bool(const std::string&)> sendChat;
    std::function<void()> placeCall;       // Accept or Fly while not connected
    std::function<void()> startMatch;      // the match is agreed
    std::function<void()> exit;            // "&Exit": the connection closes
    std::function<std::string()> ownHandle;
    // The airfields of the theater's world: (number, name, country 1..3).
    struct Field {
        int32_t number;
        std::string name;
        int32_t country;
    };
    std::function<std::vector<Field>(int32_t theater)> fields;
    // Chooses the plane of a side (0 you, 1 the opponent); false when cancelled.
    std::function<bool(int side, int32_t* chosen)> choosePlane;
};

// The map popup: a captioned window over the main window holding the map picture.
class CH2HMapWnd : public CToolWnd {
public:
    CDibPopupWnd picture;
};

// The picture and title of a theater's head-to-head map ("&Map").
struct H2HMapPicture {
    const char* picture;
    const char* title;
};
H2HMapPicture H2HMapFor(int32_t theater);
inline constexpr int kH2HMapSize = 400;  // pixels of picture, each way

class CHeadToHeadSetupDlg : public CDialog {
public:
    explicit CHeadToHeadSetupDlg(H2HSetupActions actions);
    ~CHeadToHeadSetupDlg() override;
    bool OnInitDialog() override;
    bool OnCommand(WPARAM wParam, LPARAM lParam) override;
    void OnOK() override;      // "&Fly!"
    void OnCancel() override;  // "&Exit"

    // The settings members shown in the controls, and read back from them.
    void ShowSettings();
    void StoreControls();
    void Lock(bool locked);
    void SendSettings();
    void OnAccept();
    void OnAccepted();
    void ApplyPeerSettings(const H2HSettings& s);
    void AppendChat(const std::string& text);
    void FillFieldList();
    // "&Map": a new map popup of the theater replaces any open one.
    void OnMap();
    // The open map popup (null: none).
    CH2HMapWnd* MapWindow() { return m_pMap.get(); }

    H2HSettings m_settings;
    bool m_changed = false;
    bool m_locked = false;

private:
    void MarkChanged();
    void OnChatEntry();
    H2HSetupActions m_actions;
    bool m_showing = false;  // controls are being set by the program
    std::unique_ptr<CH2HMapWnd> m_pMap;
};

// The profile's settings: the stored text read as written; absent or refused: the defaults.
H2HSettings LoadStoredH2HSettings();
void StoreH2HSettings(const H2HSettings& s);
