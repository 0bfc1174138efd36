// Small modal dialogs of the preferences and the briefing rooms: the custom detail set-ups
// of the software and the hardware renderer, the Custom Views Setup, the directory browser
// and the waypoint properties of a mission group.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "core/user.h"
#include "platform/ui/dialog.h"

// Help context of the custom detail dialogs.
inline constexpr DWORD kCustomDetailHelpContext = 131290;

// One check box of a detail set-up: the detail bit it stands for.
struct DetailBox {
    int box;
    int bit;
};

// The custom detail set-up of one of the five detail sets: each box stands for one bit.
// Setting a bit sets it in this set and every lower one; clearing it clears it in this set
// and every higher one, each written at once. Cancel puts back this set's mask only.
class CDetailDlgBase : public CDialog {
public:
    CDetailDlgBase(const DialogResource& resource, const std::vector<DetailBox>& boxes, CWnd* parent);
    bool OnInitDialog() override;
    void OnCancel() override;
    void ToggleBit(int bit);

    int m_nSet = 0;
    int32_t m_nSavedMask = 0;

private:
    void OnBox(UINT id);
    void OnHelpButton();
    std::vector<DetailBox> m_boxes;
};

class CSoftwareDetailDlg : public CDetailDlgBase {
public:
    explicit CSoftwareDetailDlg(CWnd* parent = nullptr);
};

class CHardwareDetailDlg : public CDetailDlgBase {
public:
    explicit CHardwareDetailDlg(CWnd* parent = nullptr);
    bool OnInitDialog() override;

    // The chosen 3D renderer's device record, when one was found.
    bool m_bHaveDevice = false;
    CUser::DriverRecord m_device;
};

// The Custom Views Setup: which cockpit views the player may switch to.
class CCustomViewsDlg : public CDialog {
public:
    explicit CCustomViewsDlg(CWnd* parent = nullptr);
    bool OnInitDialog() override;
    void OnOK() override;

    struct Entry {
        int32_t mask;
        int box;
    };
    static const std::vector<Entry>& Entries();

private:
    void OnSetAll();
    void OnClearAll();
};

// "Browse Skyrend Directory": walks the folders of the drives. Paths are in the game's
// documented form ("C:\home\pilot\skyren"); see platform/base/files.h.
class CBrowseDirDlg : public CDialog {
public:
    explicit CBrowseDirDlg(CWnd* parent = nullptr);
    bool OnInitDialog() override;
    void OnOK() override;

    std::string m_strDir;   // the directory listed (static 1114)
    std::string m_strPath;  // the chosen path (edit 1113): set before opening, read after OK

    // The rows of the folder list for a directory: "[..]" (not at a drive's root), then
    // "[name]" for each readable subfolder and "[name] (no access)" for one that cannot be
    // read, sorted without regard to case. False when the directory cannot be listed.
    static bool ListFolders(const std::string& dir, std::vector<std::string>* rows);

private:
    bool Fill(const std::string& dir);
    void OnFolderDoubleClick();
    void OnDriveChange();
};

// Waypoint Properties of one group of the mission in g_pMission: the action and altitude of
// each waypoint of the group's first plan, and new or deleted waypoints.
class CWaypointDlg : public CDialog {
public:
    explicit CWaypointDlg(CWnd* parent = nullptr);
    bool OnInitDialog() override;
    void OnOK() override;
    void ShowWaypoint();
    void StoreWaypoint();

    int m_bEditable = 0;  // the player may change this group
    int m_nGroup = 0;
    int m_nAction = 0;
    int m_nAltitude = 0;  // feet
    int m_nWaypoint = 0;

private:
    int Count() const;
    int UpperLimit() const;
    void OnNew();
    void OnDelete();
    void OnDeltapos(Notification& n);
    void OnSelchangeAction();
};

// Called whenever the waypoint dialog selects or changes a waypoint, so that the briefing
// room's map follows it. The briefing rooms install it while they show a map; with none
// installed there is no map to follow.
void SetWaypointMapHook(std::function<void()> hook);
// Runs the hook (the waypoint dialog and the waypoint briefing call it).
void FollowWaypointOnMap();

namespace pref_ids {
inline constexpr int kDetailHelp = 1225;
inline constexpr int kViewsSetAll = 1353, kViewsClearAll = 1354, kViewsHelp = 9;
inline constexpr int kBrowsePath = 1113, kBrowseDirText = 1114, kBrowseFolders = 1115, kBrowseDrives = 1116;
inline constexpr int kWaypointGroup = 1357, kWaypointNumber = 1322, kWaypointSpin = 1360,
                     kWaypointNew = 1355, kWaypointDelete = 1356, kWaypointAction = 1106,
                     kWaypointAltitude = 1321;
}  // namespace pref_ids
