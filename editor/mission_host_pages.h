// The mission sheet's pages of the mission's own host settings and scenario limits: the
// Advanced page (guns range, ammunition, difficulty, toughness, easy landings), the Ranges
// page (radar, visual and icon ranges with their spread, and the counters, radar and tower
// warnings) and the Scenario page (the four limits of an online scenario). With the
// standard host settings the two host pages show only that they are in use.
#pragma once

#include <array>
#include <cstdint>
#include <string>

#include "editor/pinup_sheet.h"

inline constexpr int IDD_MISSION_ADVANCED = 134;
inline constexpr int IDD_MISSION_SCENARIO = 136;
inline constexpr int IDD_MISSION_RANGES = 165;

// The Advanced page's lists, in the order of AdvancedList.
inline constexpr int IDC_ADV_DIFFICULTY = 1139;
inline constexpr int IDC_ADV_GUNS = 1325;
inline constexpr int IDC_ADV_AMMO = 1326;
inline constexpr int IDC_ADV_FRIENDLIES = 1327;
inline constexpr int IDC_ADV_ENEMIES = 1328;
inline constexpr int IDC_ADV_BOMBERS = 1329;
inline constexpr int IDC_ADV_EASY_LANDINGS = 1330;
inline constexpr int IDC_ADV_STANDARD_LABEL = 1331;

enum class AdvancedList { Difficulty, Guns, Ammo, Friendlies, Enemies, Bombers };
inline constexpr int kAdvancedLists = 6;

// The list entry that shows a stored host-settings value, and the value an entry stores.
int AdvancedEntryOfValue(AdvancedList list, uint8_t value);
uint8_t AdvancedValueOfEntry(AdvancedList list, int entry);

// The Ranges page: the range and spread edits of the HOSTSETTINGS lines 1..6 (each with its
// spin after it) and the spread's "+/-" label.
struct RangeLineControls {
    int range, rangeSpin, spread, spreadSpin, plusMinus;
};
inline constexpr std::array<RangeLineControls, 6> kRangeLineControls{{
    {1338, 1339, 1341, 1342, 1340},  // radar, bombers
    {1333, 1334, 1335, 1336, 1337},  // radar, fighters
    {1348, 1349, 1351, 1352, 1350},  // visual, bombers
    {1343, 1344, 1346, 1347, 1345},  // visual, fighters
    {1358, 1359, 1361, 1362, 1360},  // icons, bombers
    {1353, 1354, 1356, 1357, 1355},  // icons, fighters
}};
inline constexpr int IDC_RANGES_TOWER = 1363;
inline constexpr int IDC_RANGES_RADAR = 1364;
inline constexpr int IDC_RANGES_COUNTERS = 1365;
inline constexpr int IDC_RANGES_FRIENDLY_ONLY = 1366;
inline constexpr int IDC_RANGES_STANDARD_LABEL = 1332;
inline constexpr int kRangeLeast = 100;
inline constexpr int kRangeMost = 30000;
// A range's spin held down steps by 1, by 10 after a second and by 100 after two; steps
// closer than kRangeSpinRepeat milliseconds apart belong to one hold.
int RangeSpinStep(uint32_t heldMs);
inline constexpr uint32_t kRangeSpinRepeat = 400;

// The Scenario page's edits: total turn-out, defensive advantage, defensive lives,
// offensive bomber.
inline constexpr std::array<int, 4> kScenarioEdits{1395, 1396, 1397, 1398};

// The limit a Scenario edit's text stands for: its decimal number kept to 0..100; a text
// that holds no number keeps the limit as it was.
int32_t ScenarioLimitOfText(const std::string& text, int32_t kept);

class CMissionAdvancedProperties : public CEditorPage {
public:
    explicit CMissionAdvancedProperties(CEditorSheet* sheet);

protected:
    void LoadData() override;
    void StoreData() override;

private:
    void OnListChange(UINT id);
    void OnEasyLandings();

    std::array<int, kAdvancedLists> m_entries{};
    bool m_easyLandings = false;
};

class CMissionRangeProperties : public CEditorPage {
public:
    explicit CMissionRangeProperties(CEditorSheet* sheet);

    int Range(int line) const { return m_ranges[static_cast<size_t>(line)]; }
    int Spread(int line) const { return m_spreads[static_cast<size_t>(line)]; }

protected:
    void LoadData() override;
    void StoreData() override;

private:
    void OnRangeChange(UINT id);
    void OnSpreadChange(UINT id);
    void OnSpin(Notification& n);
    void OnCheckBox(UINT id);
    void EnableFriendlyOnly();

    std::array<int, 6> m_ranges{};
    std::array<int, 6> m_spreads{};
    bool m_tower = false, m_radar = false, m_counters = false, m_friendlyOnly = false;
    bool m_loading = false;
    int m_heldSpin = 0;  // the range spin of the current hold
    uint32_t m_holdStart = 0, m_lastStep = 0;
};

class CMissionCustomProperties : public CEditorPage {
public:
    explicit CMissionCustomProperties(CEditorSheet* sheet);

    bool OnInitDialog() override;

protected:
    void LoadData() override;
    void StoreData() override;

private:
    void OnLimitChange();
};
