#include "sim/model/flight_globals.h"

int32_t g_headToHead = 0;
int32_t g_flightOptions = 0;
int16_t g_stepShift = 0;
int16_t g_stepThrustScale = 1;
int16_t g_personShift = 0;
int16_t g_followPlayerSlot = -1;
int16_t g_RiddenAircraft = -1;

void SetStepShift(int shift) {
    g_stepShift = shift ? 1 : 0;
    g_stepThrustScale = (g_stepShift && !(g_flightOptions & kOptSingleThrustScale)) ? 2 : 1;
}

void ResetFlightGlobals() {
    g_flightOptions = 0;
    g_personShift = 0;
    g_followPlayerSlot = -1;
    g_RiddenAircraft = -1;
    SetStepShift(0);
}
