// Flight-wide state of the flight model and the flight's message strings.
#include <cstdio>
#include <string>

#include "sim/model/flight_globals.h"
#include "sim/model/flight_model.h"

int16_t g_buffetLevel = 0;
int32_t g_stallWarnHold = 0;
int16_t g_shownFlapTarget = 0, g_shownFlapMoment = 0;
int32_t g_ownTouchedDown = 0;
int32_t g_ownCaptured = 0;
int32_t g_ownLanded = 0;
int32_t g_pendingGunSound = 0;
int32_t g_keyStickMode = 0;
int32_t g_keyStickRoll = 0, g_keyStickPitch = 0;
int32_t g_engineStartTicks[6] = {};
int32_t g_engineLevel = 0, g_engineLevelTarget = 0;
int32_t g_engineStartVolume = 0, g_engineStartHold = 0;
int32_t g_gStressSound = 0;
int32_t g_mouseSteering = 0;
int32_t g_controlHold = 0;
int32_t g_heldStickRoll = 0, g_heldStickPitch = 0;
// Amount taken off every engine's health, kept within 0..7500 by UpdateEngineHeat; the health
// gauge subtracts it too. The rise and fall rates are per 60 ticks.
int16_t g_engineHealthOffset = 0, g_healthOffsetRise = 0, g_healthOffsetFall = 0;
int16_t g_heatingTicks = 0, g_heatSecondTicks = 0, g_heatReportSeconds = 0;
// g_readoutsForce is a one-shot request that UpdateInstrumentReadouts clears after redrawing.
// g_gearMotorDown remembers that gear state 3 was seen, so that the lock sound follows it.
int32_t g_readoutsForce = 0, g_readoutsOff = 0, g_gearMotorDown = 0;
FlightSettings g_flightSettings;

namespace {
uint32_t g_flightRandomState = 1;
}

// A linear congruential step whose 32-bit unsigned overflow is intended. Bits 16 to 30 are
// returned, giving 0..32767; from state 1 the first draw is 16838.
uint32_t FlightRandom() {
    g_flightRandomState = g_flightRandomState * 1103515245u + 12345u;
    return (g_flightRandomState >> 16) & 0x7FFF;
}

void SeedFlightRandom(uint32_t seed) { g_flightRandomState = seed; }

void ResetReadoutMemory();  // instrument_readouts.cpp

void ResetFlightModelState() {
    g_buffetLevel = 0;
    g_stallWarnHold = 0;
    g_shownFlapTarget = g_shownFlapMoment = 0;
    g_ownTouchedDown = g_ownCaptured = g_ownLanded = 0;
    g_pendingGunSound = 0;
    g_keyStickMode = g_keyStickRoll = g_keyStickPitch = 0;
    for (int32_t& t : g_engineStartTicks) t = 0;
    g_engineLevel = g_engineLevelTarget = 0;
    g_engineStartVolume = g_engineStartHold = 0;
    g_gStressSound = 0;
    g_mouseSteering = 0;
    g_controlHold = 0;
    g_heldStickRoll = g_heldStickPitch = 0;
    g_engineHealthOffset = g_healthOffsetRise = g_healthOffsetFall = 0;
    g_heatingTicks = g_heatSecondTicks = g_heatReportSeconds = 0;
    // ResetReadoutMemory leaves every remembered value at 0, so a gauge whose true value is 0
    // would look unchanged and stay undrawn. Forcing the first update draws them all.
    g_readoutsForce = 1;
    g_readoutsOff = 0;
    g_gearMotorDown = 0;
    for (GroundProbeResult& r : g_groundProbe) r = GroundProbeResult{};
    ResetReadoutMemory();
    ResetFlightGlobals();
    // The fixed seed makes FlightRandom repeat the same sequence after every reset.
    SeedFlightRandom(1);
}

namespace {
struct FlightText {
    int id;
    const char* text;
};
// The English texts of the flight strings this model shows.
constexpr FlightText kFlightTexts[] = {
    {10075, "Out of fuel!"},
    {10076, "Engine %d stalls!"},
    {10077, "Engine stalls!"},
    {10078, "Record:%03d%%"},
    {10079, "Gear won't move"},
    {10080, "High blower engages!"},
    {10081, "Injection water exhausted!"},
    {10082, "Nitrous oxide exhausted!"},
    {10083, "Gear wrecked!"},
    {10085, "Pulling Ripcord..."},
    {10086, "Your gear are not locked into position!"},
    {10087, "Nice landing!"},
    {10088, "Too fast but you made it."},
    {10089, "You've successfully landed!"},
    {10090, "Engine dies!"},
    {10101, "Bad plane number from host switching to P51"},
    {10432, "Brakes on."},
};
StringLoaderFn g_flightStringLoader = nullptr;
// Backs the pointer FlightString returns for a loaded text. The next loaded text on the same
// thread overwrites it, so use or copy the result before asking for another.
thread_local std::string g_loadedText;
}  // namespace

void SetFlightStringLoader(StringLoaderFn loader) { g_flightStringLoader = loader; }

// The installed loader goes first and the built-in table serves the ids it declines. An id found
// in neither still yields a valid pointer, never null.
const char* FlightString(int id) {
    if (g_flightStringLoader && g_flightStringLoader(id, &g_loadedText)) return g_loadedText.c_str();
    for (const FlightText& t : kFlightTexts)
        if (t.id == id) return t.text;
    return "";
}

// No arguments are filled in here, so an id whose text holds a conversion, such as 10076, has to
// be formatted by the caller as UpdateEngineHeat does.
void ShowFlightMessage(int id) { AddMessageLine(FlightString(id), 0); }
