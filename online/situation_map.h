// The situation map: the arena from above, with the airfields of every country, the sector
// grid and the radar contacts around the view centre. A click on a field's label shows its
// state, a double click asks for its ready room; the hot spots ask for the strategic report,
// the after-action reports and a mission.
//
// SituationMapView is the map's logic without a window (range, centre and their clamps,
// the scroll and zoom steps, the drags, the fit to the airfields, the label hit test);
// DecodeRadarContacts, ReadMissionAssignment, MissionAssignmentText and BuildAssignedMission
// are the host messages' side. CSituationMap is the room.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "online/online_room.h"
#include "render/map_overlays.h"

class CAirfieldInfoDlg;
class CStrategicReportDlg;
class CAfterActionDlg;
class CMission;

// How many assignments were asked for in a row.
extern int32_t g_MissionRequestCount;

inline constexpr int32_t kSitMapMinRange = 30000, kSitMapMaxRange = 52800000;
// Map units of one sector, and how far beyond the outermost own fields the centre may go.
inline constexpr int32_t kSitMapSector = 32768, kSitMapMargin = 0x40000;

class SituationMapView {
public:
    // The renderer's view port height (pixels) and its zoom divisor.
    void SetViewport(int32_t width, int32_t height, int32_t zoomDivisor = 1);
    // Scale = map units per pixel: range / (view-port height x 50,900 / zoom divisor).
    void ComputeScale();
    // Range into its limits (the scale computed again when it moved) and the centre into
    // its limits.
    void Clamp();
    // Steps 0..5: north, east, south, west, zoom in, zoom out.
    void Step(int32_t step);
    // A two-button drag: d pixels down from the anchor since the button went down with
    // range `startRange`.
    void ZoomDrag(int32_t startRange, int32_t d);
    // A left-button pan from the anchor to (x, y), room pixels with the room's factors.
    void Pan(int32_t anchorX, int32_t anchorY, int32_t x, int32_t y, float xFactor, float yFactor);
    // The view fitted to the fields of the table: the own country's fields, or all when
    // none is own; false when no field has a placement (the centre stays below 1).
    using Placement = std::function<bool(int32_t number, int32_t* x, int32_t* y)>;
    void Fit(const MapObjectList& fields, int32_t ownCountry, const Placement& placement);

    int32_t range = kSitMapMinRange;
    int32_t centreX = 0, centreY = 0;
    int32_t maxX = 0, minX = 0, maxY = 0, minY = 0;
    int32_t width = 0, height = 0, zoomDivisor = 1;
    float scale = 0.0f;
};

// The label rectangle hit test: the records drawn, each label (n x the character width) x
// 16 centred on its screen position (the point the map drawing centred it on) plus the
// origin; n is the label's length with long names, else 5. x, y are room pixels, divided by
// the factors. -1 when none.
int32_t HitTestMapLabel(const MapObjectList& fields, int32_t x, int32_t y, float xFactor, float yFactor,
                        int32_t originX, int32_t originY, int32_t charWidth, bool longNames);

// The radar reply (2,27) into the contact grid: emptied, then each contact's two bytes into
// its cell. A contact whose row or column lies outside the 16 x 16 grid is skipped; false
// (and the grid left empty) for a short or broken reply.
bool DecodeRadarContacts(CHostMessage& message, SectorCountTable* grid);
// The grid's origin from a centre (map units): (centre / 32,768 - 8) sectors in each axis.
void SetRadarOrigin(SectorCountTable* grid, int32_t centreX, int32_t centreY);

// A mission the host assigns: class 15, kind 0 defensive, 1 offensive, 2 tactical.
struct MissionAssignment {
    int16_t kind = -1;
    int32_t ownField = 0, targetField = 0;
    int32_t plane = 0;  // as sent: the type + 1
    int32_t distance = 0;  // hundreds of yards
    int32_t sectorX = 0, sectorY = 0, heading = 0, targetKind = 0;
};
// The fields of an assignment by kind; false for a short message or a kind not 0 to 2.
bool ReadMissionAssignment(CHostMessage& message, MissionAssignment* out);
// The names and heading the briefing text needs (the world database's, by default).
struct AssignmentNames {
    std::function<std::string(int32_t field)> fieldName;
    std::function<std::string(int32_t type)> planeName;
    std::function<int32_t(int32_t field)> fieldHeading;  // degrees
};
AssignmentNames WorldAssignmentNames();
// Whether the world can set the assignment up: a plane of the 62 types and fields that the
// world database knows.
bool AssignmentIsUsable(const MissionAssignment& a);
// The briefing text of an assignment.
std::string MissionAssignmentText(const MissionAssignment& a, const AssignmentNames& names);
// The flight's mission of an offensive or tactical assignment (null for a defensive one).
std::unique_ptr<CMission> BuildAssignedMission(const MissionAssignment& a, int32_t country);

class CSituationMap : public CRoom {
public:
    static constexpr UINT kCmdAirfieldList = 141, kCmdFirstStep = 142, kCmdHelp = 148, kCmdBack = 149;
    static constexpr UINT kCmdLongNames = 5606, kCmdSectorLabels = 5607;
    static constexpr UINT_PTR kScrollTimer = 3, kRadarTimer = 4;

    CSituationMap();
    ~CSituationMap() override;

    void GoBack() override;
    void Enter() override;
    void Leave() override;
    void OnLButtonDblClk(UINT flags, POINT pt) override;
    void OnLButtonDown(UINT flags, POINT pt) override;
    void OnLButtonUp(UINT flags, POINT pt) override;
    void OnMouseMove(UINT flags, POINT pt) override;
    void OnRButtonDown(UINT, POINT) override {}
    void OnRButtonUp(UINT flags, POINT pt) override;
    void OnTimer(UINT_PTR id) override;
    bool OnSetCursor(POINT pt) override;
    void OnHostMessage(CHostMessage message) override;
    bool OnCmdMsg(UINT id) override;

    virtual void ScrollZoom(int32_t step);
    virtual int32_t HitTestAirfield(int32_t x, int32_t y) const;
    virtual void Redraw();
    virtual void FitToAirfields();

    void OnDisplayAirfieldList();
    void OnToggleLongNames();
    void OnToggleSectorLabels();
    void OnStrategicInformation();
    void OnAfterActionReports();
    void OnAssignMission();
    void SendRadarRequest();

    void OnHostAirfieldList(CHostMessage& message);
    void OnHostRadar(CHostMessage& message);
    void OnHostStrategicReport(CHostMessage& message, bool countries);
    void OnHostAfterAction();
    void OnHostAfterActionLines(CHostMessage& message);
    void OnMissionAssignment(CHostMessage& message);
    static void OnMissionError(CHostMsgId error, CHostMsgId answered);

    // For tests and the window tests.
    const SituationMapView& View() const { return m_view; }
    SituationMapView& MutableView() { return m_view; }
    CAirfieldInfoDlg* AirfieldDialog() const { return m_pAirfieldDlg.get(); }
    CStrategicReportDlg* StrategicReport() const { return m_pStrategicDlg.get(); }
    CAfterActionDlg* AfterAction() const { return m_pAfterActionDlg.get(); }
    const RECT& MapRect() const { return m_rcMap; }
    bool IsReady() const { return m_bReady != 0; }
    int32_t RepeatCommand() const { return m_nRepeat; }
    // The map's pixels as last drawn (room palette), map width x height.
    const std::vector<uint8_t>& Shown() const { return m_shown; }
    // The dialogs the assignment path shows (replaced by window-less tests).
    std::function<int()> m_askMissionKind;  // 1434, 1435, 1436 or IDCANCEL
    std::function<int(const std::string& text, bool acceptAllowed)> m_showAssignment;  // 1, 1460, 2

private:
    void AddHotSpots();
    void CloseDialogs();
    void OpenAirfieldDialog(int32_t index, int32_t x, int32_t y);
    void AcceptAssignment(const MissionAssignment& a);

    RECT m_rcMap{};
    int16_t m_nLastDblClk = 0;
    int32_t m_anchorX = 0, m_anchorY = 0;
    int32_t m_dragStartRange = 0;
    SituationMapView m_view;
    int32_t m_labelWidth = 10;
    int32_t m_originX = 60, m_originY = 23;
    int32_t m_nRepeat = -1;
    int32_t m_bDragging = 0;
    int32_t m_bZoomedByDrag = 0;
    float m_xFactor = 1.0f, m_yFactor = 1.0f;
    bool m_scrollTimer = false, m_radarTimer = false;
    int32_t m_radarX = 0, m_radarY = 0;
    int32_t m_bReady = 0;
    std::unique_ptr<CAirfieldInfoDlg> m_pAirfieldDlg;
    std::unique_ptr<CStrategicReportDlg> m_pStrategicDlg;
    std::unique_ptr<CAfterActionDlg> m_pAfterActionDlg;
    std::vector<uint8_t> m_pixels, m_shown;
};

