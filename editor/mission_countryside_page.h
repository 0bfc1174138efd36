// The Countryside page of the mission sheet: every facility of the loaded terrain, renamed
// and given to a country for the whole mission (in the first variation), its guns manned or
// not per variation, whole countries reassigned at once, and the mission's theater. Edits
// go into the page's working tables one facility at a time (Update) and into the mission at
// Apply.
#pragma once

#include <map>
#include <set>
#include <string>
#include <vector>

#include "editor/pinup_sheet.h"
#include "platform/ui/dialog.h"

inline constexpr int IDD_MISSION_COUNTRYSIDE = 133;
inline constexpr int IDC_CS_LIST = 1102;
inline constexpr int IDC_CS_NAME = 1103;
inline constexpr int IDC_CS_UPDATE = 1104;
inline constexpr int IDC_CS_COUNTRY = 1139;
inline constexpr int IDC_CS_MANNED = 1368;
inline constexpr int IDC_CS_KIND_BOX = 1369;
inline constexpr int IDC_CS_THEATER = 1372;
inline constexpr int IDC_CS_REASSIGN = 1379;
inline constexpr int IDD_REASSIGN_COUNTRY = 170;
inline constexpr int IDC_REASSIGN_TO = 1140;
inline constexpr int IDC_REASSIGN_FROM = 1381;
inline constexpr int IDC_REASSIGN_HELP = 1380;
// The notice after the theater changed.
inline constexpr unsigned kStrTheaterChangeLater = 11932;

class CReassignCountryDlg : public CDialog {
public:
    explicit CReassignCountryDlg(CWnd* parent = nullptr);
    bool OnInitDialog() override;
    void OnOK() override;
    void OnHelp();

    int m_from = 0;
    int m_to = 0;
};

class CMissionCountrysideProperties : public CEditorPage {
public:
    explicit CMissionCountrysideProperties(CEditorSheet* sheet);

    bool OnInitDialog() override;
    // Over one facility of the list (its index).
    int GetFacilityCountry(size_t facility) const;
    std::string GetFacilityName(size_t facility) const;
    bool IsFacilityUnmanned(size_t facility) const;
    std::string GetFacilityKindText(size_t facility) const;
    std::string FormatFacilityLine(size_t facility) const;
    size_t FacilityCount() const { return m_facilities.size(); }

protected:
    void LoadData() override;
    void StoreData() override;

private:
    struct Facility {
        int kind = 0;
        int32_t number = 0;
        int32_t object = 0;
    };
    void OnFacilitySelChange();
    void OnUpdateFacility();
    void OnReassignCountry();
    void OnTheaterChange();
    void OnSelectionEdited();
    void RebuildList();

    std::vector<Facility> m_facilities;
    int m_variation = 0;
    int m_theater = 0;
    std::map<int32_t, std::string> m_names;
    std::map<int32_t, int> m_countries;
    std::set<int32_t> m_unmanned;
    std::string m_shownName;
    int m_shownCountry = 0;
    bool m_shownUnmanned = false;
};
