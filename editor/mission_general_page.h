// The General page of the mission sheet: the mission's name and short description, the
// force of each of the countries A, B and C, the player's role, the point of view and
// whether computer groups may be randomised. Changing the forces moves each group with its
// force to its new country and gives it that country's first airfield; switching randomness
// off pins every random choice of every group.
#pragma once

#include <array>
#include <string>

#include "editor/pinup_sheet.h"

class CMission;
struct MissionCore;

inline constexpr int IDD_MISSION_GENERAL = 131;
inline constexpr int IDC_GEN_FORCE_A = 1001;  // 1002 B, 1003 C
inline constexpr int IDC_GEN_ROLE = 1004;
inline constexpr int IDC_GEN_VARIATION = 1005;
inline constexpr int IDC_GEN_VARIATION_SPIN = 1007;
inline constexpr int IDC_GEN_NEW_VARIATION = 1008;
inline constexpr int IDC_GEN_DELETE_VARIATION = 1009;
inline constexpr int IDC_GEN_NAME = 1010;
inline constexpr int IDC_GEN_DESCRIPTION = 1011;
inline constexpr int IDC_GEN_READ_ONLY = 1018;
inline constexpr int IDC_GEN_RANDOMNESS = 1019;
inline constexpr int IDC_GEN_VARIATION_LABEL = 1090;
inline constexpr int IDC_GEN_POINT_OF_VIEW = 1139;
inline constexpr int IDC_GEN_ROLE_LABEL = 1239;
inline constexpr int IDC_GEN_STANDARD_HOST = 1319;
inline constexpr int IDC_GEN_VIEW_LABEL = 1374;
inline constexpr int IDC_GEN_ENCRYPT = 1390;

// The number of the first airfield, in the world database's order, whose object belongs to
// country 1..3; -1 when the country has none. Every change of a group's country takes its
// new base airfield from here.
int FirstAirfieldOfCountry(int country);

// The mission's own host settings as a mission switched to them starts: ranges of 17600
// yards (icons 5000) without spread, historical guns, ammunition and toughness, tower
// warnings only.
void LoadDefaultHostSettings(MissionCore& core);

// Pins every random choice of every group plan in every variation and takes the spread off
// the host settings' ranges (randomness switched off).
void PinRandomChoices(CMission& mission);

class CMissionGeneralProperties : public CEditorPage {
public:
    explicit CMissionGeneralProperties(CEditorSheet* sheet);

    bool OnInitDialog() override;
    int EraForce() const { return m_eraForce; }
    int Force(int country) const { return m_forces[static_cast<size_t>(country)]; }

protected:
    void LoadData() override;
    void StoreData() override;

private:
    void OnNameChange();
    void OnDescriptionChange();
    void OnForceList(UINT id);
    void OnForceChange(int country);
    void OnPlayerRoleChange();
    void OnPointOfViewChange();
    void OnRandomnessChange();
    void OnStandardHostSettings();
    void OnEncrypt();
    void OnVariationChange();
    void OnNewVariation();
    void OnDeleteVariation();
    int ForceOfEntry(int entry) const;
    int EntryOfForce(int force) const;
    void ShowForce(int country);

    int m_variation = 0;
    std::string m_name;
    std::string m_description;
    std::array<int, 3> m_forces{};
    int m_playerRole = 1;
    int m_readOnly = 0;
    int m_randomness = 0;
    int m_standardHost = 1;
    int m_encrypted = 0;
    int m_pointOfView = 0;
    int m_eraForce = 1;
    int m_opposingForce = 2;
};
