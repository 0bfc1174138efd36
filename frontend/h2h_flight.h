// The head-to-head flight: the match both players agreed in the tower, flown by this side.
// The tower agrees it (AgreeH2HMatch: the user's plane, fuel, country and take-off, the link
// keeps it); the flight sets its own aircraft from it (ApplyH2HMatch) and starts the world
// at the match's take-off (StartH2HMatchWorld), its own aircraft on the field or in the air
// at the start point. The program's flight and the two-process duel tool fly it alike.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "frontend/h2h_match.h"

class FlightRun;
class MissionFlight;
struct FlightModeInput;

// The stem of a theater's head-to-head terrain ("terhteur", "terhtpac").
std::string H2HTheaterStem(int32_t theater);
// Loads the object data of the theater's head-to-head terrain from the support directory
// (once: a theater already loaded by this call is kept); false when it cannot be read.
bool LoadH2HTheater(int32_t theater);
// The theater loaded by LoadH2HTheater is forgotten (the flight loads and frees its own).
void ForgetH2HTheater();

// The numbers of the loaded world's airfields, in order (a theater may leave numbers out).
std::vector<int32_t> H2HAirfieldNumbers();
// The flight's airfield list (net/airfield_list.h) rebuilt from the loaded theater: every
// airfield in number order with its position, flag word, owner and lettered name.
void BuildH2HAirfieldList();

// Both sides agreed: the user gets this side's plane, fuel, country and take-off (the field,
// or the start point in the air), and the link keeps the match for the flight.
void AgreeH2HMatch(const H2HSettings& settings, const H2HMatch& match);

// The flight's modes of the agreed match (head to head, the match's flag word).
FlightModeInput H2HFlightModes(const H2HMatch& match);
// The own aircraft's choice for the flight: type, country, fuel and the flight flag word.
void ApplyH2HMatch(const H2HSettings& settings, const H2HMatch& match);
// The flight's world at the match's start: the own aircraft made on the take-off field, the
// weapons armed, then, for an air start, put at the start point in the air.
void StartH2HMatchWorld(FlightRun& run, MissionFlight& flight, const H2HMatch& match, uint32_t now);
