// Radio chatter and debug lines of the computer pilots: numbered lines of the driver
// programs, course changes, status and position reports, and the mission's own phrases for
// the speech events. Radio lines are heard only on the player's side; they go to the radio
// sink of driver_interpreter.h when one is installed (tests, tools), else to the flight
// screen's message area (kind 3, the speaker's call sign in front).
#pragma once

#include <cstdint>
#include <initializer_list>
#include <string>

#include "sim/model/aircraft_table.h"

struct AIGroup;

// Speech events a mission may give its own phrase for.
enum SpeechEvent : int {
    kSpeechFriendInDanger = 9,
    kSpeechTakingHits = 10,
    kSpeechEngaging = 11,
    kSpeechDisengage = 12,
    kSpeechOnFire = 13,
    kSpeechOutOfFuel = 14,
    kSpeechOutOfAmmo = 15,
    kSpeechBailingOut = 16,
    kSpeechBomberTurnsBack = 17,
    kSpeechBomberAttacked = 18,
    kSpeechDeadStick = 19,
    kSpeechAcknowledge = 20,
};

// Flight string 10000 + n (1..433) of the radio lines; null when it has no text.
const char* FlightRadioString(int n);
// The mission's phrase for the event, else one of the built-in texts (GameRandom picks).
std::string SpeechText(int event, std::initializer_list<const char*> texts);
// One of the texts, GameRandom picks.
const char* OneOfTexts(std::initializer_list<const char*> texts);

// True when the player's own aircraft flies for the country of the group's leader (with no
// own aircraft in the flight every side is heard). A radio line of a pilot without a flight
// (or of a flight without a leader) is passed on unchecked.
bool HeardByPlayer(const AIGroup* group);
// Says the text as the pilot: his aircraft is made current for the line and the previous
// one restored.
void SayAs(AIGroup* group, PilotData* pilot, const std::string& text);
// Radio line n of a driver program (opcode 12); n of 434 and above is a debug line.
void DriverSay(AIGroup* group, PilotData* pilot, int n);

// The course report: "Changing course to %03d, <word> %d" for the way (dx, dy, dz) in world
// units to a goal at goalZ. Course in whole degrees (000 = +y, 090 = +x) rounded to tens;
// altitudes in feet (above 10000 to the nearest 1000, above 100 to the nearest 100).
std::string CourseReportText(int32_t dx, int32_t dy, int32_t dz, int32_t goalZ, int16_t* course);
// Says the course report when the player's side hears it; keeps the course in
// reportedHeading.
void CourseReport(AIGroup* group, PilotData* pilot, int32_t dx, int32_t dy, int32_t dz, int32_t goalZ);
// The report for the pilot's goal as seen from his own aircraft.
void CourseReportSelf(AIGroup* group, PilotData* pilot);
// Feet rounded as the radio says them.
int32_t RadioFeet(int32_t feet);

// Status (damage, fuel, ammunition, bombs) and position reports on request: the member's
// status report (SendStatusReport) and its position report (FormatRadioReport).
void StatusReport(AIGroup* group, PilotData* pilot, Aircraft& aircraft);
void PositionReport(AIGroup* group, PilotData* pilot, Aircraft& aircraft);

