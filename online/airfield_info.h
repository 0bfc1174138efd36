// The situation map's two modeless dialogs: Airfield Information (the state of the player's
// own fields, one row each, and the move to a chosen field's ready room) and the Strategic
// Report (the host's totals per country and its facilities, which the player can record
// into a text file).
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "frontend/grid_list.h"
#include "net/host_message.h"
#include "platform/ui/dialog.h"
#include "render/map_overlays.h"

// The texts of an airfield's status (0 open, 1 closed, 2 damaged) and of its kind (the
// database's airfield flags; one flag names a kind, anything else is unknown).
std::string AirfieldStatusText(int32_t status);
std::string AirfieldKindText(int32_t flags);
// The list row of a field: label, status, ammunition, fuel and maintenance in percent of
// 84, and its kind, tab-separated.
std::string AirfieldRowText(const MapObject& field);
// How much taller the list makes the dialog for r own fields: n x 18 - 17, n = r + 1 below
// 14, else 14.
int32_t AirfieldListGrowth(int32_t ownFields);

class CAirfieldInfoDlg : public CDialog {
public:
    static constexpr int kList = 100, kHelp = 1144;
    explicit CAirfieldInfoDlg(CWnd* parent);
    ~CAirfieldInfoDlg() override;
    void SetAirfieldIndex(int16_t index) { m_nIndex = index; }
    void SetPosition(int32_t x, int32_t y);
    bool OnInitDialog() override;
    void OnOK() override;
    void OnCancel() override;
    bool OnCommand(WPARAM wParam, LPARAM lParam) override;
    virtual void AddAirfieldRow(int32_t index);
    virtual void BuildColumns();
    void OnSelChange();

    CGridList& List() { return m_list; }
    int16_t AirfieldIndex() const { return m_nIndex; }
    const std::vector<int32_t>& RowIndices() const { return m_rowIndices; }

private:
    int32_t SelectedIndex() const;

    int16_t m_nIndex = -1;
    int32_t m_x = 100, m_y = 50;
    int32_t m_bPositionGiven = 0;
    std::vector<int32_t> m_rowIndices;
    CGridList m_list;
};

// The rows of the report as the host sends them: (2,11) facilities, (2,18) the three
// countries; false for a short or broken message (nothing added).
bool ReadFacilityRows(CHostMessage& message, std::vector<std::string>* rows);
bool ReadCountryRows(CHostMessage& message, std::vector<std::string>* rows);
// The text the report records: the country heading and rows, an empty line, the facility
// heading and rows, every line ended by one line feed (as the game's other text files).
std::string StrategicReportFileText(const std::vector<std::string>& countries,
                                    const std::vector<std::string>& facilities);

class CStrategicReportDlg : public CDialog {
public:
    static constexpr UINT kCmdRecord = 120, kHelp = 1140;
    explicit CStrategicReportDlg(CWnd* parent);
    ~CStrategicReportDlg() override;
    bool OnInitDialog() override;
    void OnOK() override;
    bool OnCommand(WPARAM wParam, LPARAM lParam) override;
    void AddFacilityRows(CHostMessage& message);
    void AddCountryRows(CHostMessage& message);
    void ResetLists();
    void OnCaptureToFile();
    // Writes the report to the file (new, or overwritten or appended to as the "File
    // Already Exists" question answers); false when nothing was written.
    bool SaveTo(const std::string& path);

    const std::vector<std::string>& Countries() const { return m_countries; }
    const std::vector<std::string>& Facilities() const { return m_facilities; }

private:
    CGridList m_facilityList, m_countryList;
    std::vector<std::string> m_countries, m_facilities;
};
