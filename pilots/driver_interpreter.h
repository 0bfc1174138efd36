// The two interpreters of driver programs: the group interpreter runs a group's own record
// on behalf of its leader; the pilot interpreter runs a member's record for its aircraft.
// A run goes on until an act-and-end instruction, then sleeps `delay` ticks; a run that
// spends its budget (51 / 101 instructions) or misuses the call stack stops the group for
// good or takes the aircraft out of the simulation.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include "sim/model/aircraft_table.h"
#include "pilots/ai_group.h"
#include "pilots/driver_program.h"

constexpr int kGroupRunBudget = 51;
constexpr int kPilotRunBudget = 101;

// Runs the group's record once (the caller has made the leader current).
void RunDriverProgram(AIGroup* group, uint32_t now);
// Runs a member's record once for its aircraft. Returns false when the aircraft left the
// simulation.
bool RunPilotProgram(Aircraft& aircraft, PilotData& pilot, uint32_t now);

// Makes the member call `driver` at its next run (a broadcast call). With 20 frames in use
// the member's aircraft leaves the simulation.
void InterruptCall(PilotData* member, int driver, int keep);
// Interrupts the pilot with `driver` (damage reactions): its goal is kept and given back
// when the driver returns, and frames without `keep` are unwound then.
void InterruptPilot(PilotData* pilot, int driver);

// Conditions and actions of the instruction set.
bool TestDriverCondition(Aircraft& aircraft, PilotData& pilot, AIGroup* group, int n);
bool TestGroupCondition(Aircraft& aircraft, PilotData& pilot, AIGroup* group, int n, int32_t v);
void DoDriverAction(Aircraft& aircraft, PilotData& pilot, AIGroup* group, int n);

// The profile value at index d of the pilot's current profile; 0 outside 0..99 or without
// a profile.
int32_t ProfileValue(const PilotData& pilot, int32_t d);

// Radio and debug lines of the computer pilots go to this sink. The program installs none:
// without a sink the radio lines go to the flight's message area (AddMessageLine, kind 3);
// tests and tools install one to collect them.
using DriverRadioSink = std::function<void(const PilotData* speaker, const std::string& text)>;
// No install is needed at start-up: without a sink the lines reach the message area.
void SetDriverRadioSink(DriverRadioSink sink);
void SendDroneRadio(const PilotData* speaker, const std::string& text);

// Instructions fetched by both interpreters since start-up (diagnostics and tests).
uint64_t DriverFetchCount();

// Puts a record at the start of `driver` in the driver program with an empty stack.
void StartDriver(PilotData& pilot, int driver, uint32_t now);
