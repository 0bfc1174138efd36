// The ready room of one airfield of the player's country (host rooms country x 1000 + field).
// One room object stands for whichever field the host moved the player to. Here the player
// chooses the aircraft or vehicle on the plane tiles (the host's type mask (2,25) and
// availability (2,2)), sets fuel, bombs, torpedo and cargo in Plane Setup, announces the
// set-up to the host ((0,3), (0,4), (0,5)), sees the chosen type's silhouette, and asks to
// fly with (3,5); the host's flight launch does the rest.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <string>

#include "online/briefing_list.h"
#include "online/online_room.h"
#include "platform/gfx/palette.h"

class CDlgDib;
class CPlaneSelectDlg;
class CStatusMessageDlg;

// Module state of the ready room's code.
extern CPlaneSelectDlg* g_pPlaneSelectDlg;  // the plane tiles while they run, else null
extern int32_t g_PlaneListRequested;        // a hot spot asked for the plane list
extern int32_t g_PlaneListForPlanes;        // 1: the list asked for is of planes; 0: vehicles
extern int32_t g_PlaneSelectCancelled;      // set while the room is entered after a cancelled choice
extern int32_t g_CargoType;                 // Plane Setup's cargo: 1 fuel, 2 ammo, 3 supplies, 1242 paratroopers

// The types whose cargo the host is told: the transport and the truck.
inline constexpr int kTransportType = 21, kTruckType = 34;
inline constexpr int kParatroopers = 1242;

// The picture of a ready room by desktop size class (1, 2, other) and field kind.
std::string ReadyRoomPicture(int sizeClass, bool carrier);
// Where the silhouette is drawn, in view pixels (empty for an unknown size class).
RECT ReadyRoomSilhouetteRect(int sizeClass, bool carrier);
// The silhouette's colour-table entry recoloured into the room's sepia (red, green, blue).
void RecolourSilhouetteEntry(uint8_t* red, uint8_t* green, uint8_t* blue);
// The text of a flight outcome code (empty: nothing to show); *report is set for the codes
// that are also reported as a non-fatal error.
std::string FlightResultText(int32_t outcome, bool vehicle, bool landed, bool crewStation, bool* report);
// Prints the last flight's outcome into the room text and clears it.
void ShowFlightResult();

// What the host is told of the current set-up: (0,4) with the bomb load for a type that
// carries bombs (never the transport); (0,5) with the cargo for the transport and the truck
// (never paratroopers, which the host is not told), the cargo then cleared.
void SendBombLoad();
void SendCargo();
// (0,3) with the current type, then the bomb load.
void SendPlaneAndBombs();

class CReadyRoom : public CRoom {
public:
    static constexpr UINT kCmdCrewSelf = 32805, kCmdChangeFuelBombLoad = 32808;
    static constexpr UINT kCmdJoinCrew = 32806, kCmdInviteToCrew = 32807;

    CReadyRoom();
    ~CReadyRoom() override;

    void Enter() override;
    void Leave() override;
    void OnScreenLoaded() override;
    void OnDraw() override;
    void BuildPopupMenu(CWnd* wnd, CArenaMenu* menu) override;
    bool AcceptRoomNumber(int number) override;
    void OnHostMessage(CHostMessage message) override;
    bool OnCmdMsg(UINT id) override;

    // Hot-spot actions.
    void OnReturnToHQ();
    void OnFly();
    void OnSelectPlane();
    void OnSelectVehicle();
    void OnChangePlane();
    void OnRadioRoom();
    void OnChooseAirfield();
    void OnGoToBriefing();

    // (2,25) then (2,2), both empty; the type mask is asked for again.
    void RequestPlaneList();
    // Plane Setup, and the set-up sent on OK; true when the player pressed OK.
    bool OnPlaneSetup();
    void ShowWaitingDialog();
    void HideWaitingDialog();
    // (4,0): the Briefing List, made on the first list and filled with each.
    void OnHostBriefingList(CHostMessage& message);
    CBriefingListDlg* GetBriefingList() const { return m_pBriefingListDlg.get(); }

    int32_t AirfieldNumber() const { return m_nAirfield; }
    bool IsCarrier() const { return m_bCarrier != 0; }
    bool TypeMaskReceived() const { return m_bTypeMaskReceived != 0; }
    uint32_t TypeMaskHigh() const { return m_TypeMask[0]; }
    uint32_t TypeMaskLow() const { return m_TypeMask[1]; }
    const CDlgDib* Silhouette() const { return m_pSilhouette.get(); }
    const RECT& SilhouetteRect() const { return m_rcSilhouette; }

private:
    void AddHotSpots();
    // The current type's silhouette, recoloured; null when it does not load.
    std::unique_ptr<CDlgDib> LoadPlaneSilhouette() const;
    // Paints the silhouette into the picture (the room's, or the view's when shown).
    void PaintSilhouette();
    void ReloadSilhouette();
    // Entered again for the same field (the host's room number kept).
    void EnterAgain();
    void OnPlaneChoice(CHostMessage& message);
    void OnPlaneConfirmation(CHostMessage& message);
    void OnBriefingAnswer(CHostMessage& message, bool accepted);

    int32_t m_nAirfield = 0;
    int32_t m_bCarrier = 0;
    int32_t m_bTypeMaskReceived = 0;
    uint32_t m_TypeMask[2] = {0, 0};  // types 32..61, types 0..31
    std::unique_ptr<CDlgDib> m_pSilhouette;
    RECT m_rcSilhouette{};
    std::unique_ptr<CStatusMessageDlg> m_pWaitingDlg;
    std::unique_ptr<CBriefingListDlg> m_pBriefingListDlg;
    // The room picture's colours as loaded (the palette itself fades in and out).
    std::array<gfx::PaletteEntry, 256> m_RoomColours{};
    bool m_bRoomColours = false;
};

// The ready room's strings (tooltips, error replies, outcomes, guide texts).
void RegisterReadyRoomStrings();
