// The player's squad orders carried out on the computer groups, the bombs-released note
// of his group and the clear-sky check of a bomb release.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include "flight/flight_input.h"

struct AIGroup;
struct Aircraft;
struct PilotData;
struct PktStreamState;

// What an order needs beyond the groups: the message area, and the radio reports of the
// computer pilots (left unset, no report is given).
struct SquadOrderHooks {
    std::function<void(const std::string&)> say;
    std::function<void(AIGroup&, PilotData&, Aircraft&)> statusReport;
    std::function<void(AIGroup&, PilotData&, Aircraft&)> positionReport;
};

// Carries out a parsed order of the player (own aircraft in slot 0) on the groups it
// addresses after the mission's rules. Returns the order carried out, -1 when refused or
// when the player has no computer group.
int ApplySquadOrder(const SquadOrder& order, uint32_t now, const SquadOrderHooks& hooks);

// Once a tick, before the computer groups run: every group sent to attack by an order (in
// the engaging order state) that the player does not fly in engages, and each of its
// computer members without a live bandit of the ordered kind (4 any, 2 bombers, 3
// fighters) takes the nearest one; when none of that kind is left the order is carried
// out and the group goes back to its saved order state.
void CarryOutSquadOrders(uint32_t now);

// The own aircraft released bombs: its computer group notes it.
void NoteBombsReleased();

// No aircraft marks in the 3 x 3 cells of the sector grid around the own aircraft's cell.
bool SkyClearOfTargets(const PktStreamState& stream, const Aircraft& own);
