// The ready room's "Plane Setup" dialog (161): fuel percentage, bomb load, torpedo, a crew
// request broadcast for an aircraft with crew stations, and the cargo of a transport or
// truck. It stores the values in the user settings and sends the crew request itself; the
// ready room sends the bomb load and the cargo.
#pragma once

#include <cstdint>
#include <string>

#include "platform/ui/dialog.h"

// A number typed into one of the dialog's edits, read as "%d" (0 when there is none).
int32_t ReadSetupNumber(const std::string& text);
// The fuel percentage of a typed text: 0..100.
int32_t SetupFuel(const std::string& text);
// The bomb load of a typed text: 0..capacity; *over is set when it asked for more.
int32_t SetupBombs(const std::string& text, int32_t capacity, bool* over);
// The dialog's caption for a type's capability word.
std::string SetupCaption(uint32_t capabilities);
// The crew request's text: to the country (announcement 1) or to the room (2).
std::string CrewRequestText(int announcement, const std::string& shortName, int16_t country,
                            const std::string& field, const std::string& handle);

class CPlaneSetupDlg : public CDialog {
public:
    static constexpr int kFuel = 1078, kBombs = 1079, kTorpedo = 1470, kCrew = 1175, kToCountry = 1180,
                         kToRoom = 1181, kCargoLabel = 1246, kParatroopers = 1242, kAmmo = 1243, kFuelCargo = 1244,
                         kSupplies = 1245, kHelp = 1077;
    static constexpr UINT kHelpContext = 131233;

    explicit CPlaneSetupDlg(CWnd* parent = nullptr);
    bool OnInitDialog() override;
    void OnOK() override;

    void OnCrewClicked();
    void OnTorpedoClicked();

    int32_t m_bCrewPossible = 0;
    int32_t m_nAnnounce = 0;  // 0 none, 1 the country, 2 the ready room
    int32_t m_nBombLoad = 0;
    int32_t m_bTorpedo = 0;
    int32_t m_nFuel = 0;
    int32_t m_nCapacity = 0;
    int32_t m_bCargoPossible = 0;
    int32_t m_nCargo = 0;  // 1 fuel, 2 ammo, 3 supplies, 1242 paratroopers
};

// The dialog's strings.
void RegisterPlaneSetupStrings();
// The user settings' view of the aircraft catalogue (bomb capacity, capabilities, handling),
// installed by the program's online rooms.
void InstallPlaneTypeFacts();
