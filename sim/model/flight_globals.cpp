/*
 * Holds the flight's shared settings and derives the step shift and thrust scale from the options
 * word, which must therefore be written first.
 */
#include "sim/model/flight_globals.h"

#include "core/game_clock.h"

int32_t g_headToHead = 0;
int32_t g_flightOptions = 0;
int16_t g_stepShift = 0;
int16_t g_stepThrustScale = 1;
int16_t g_personShift = 0;
int16_t g_followPlayerSlot = -1;
int16_t g_RiddenAircraft = -1;

void SetStepShift(int shift) {
    g_stepShift = shift ? 1 : 0;
    // Any nonzero shift counts as 1; with option 0x100 set, shift 1 still gives scale 1.
    g_stepThrustScale = (g_stepShift && !(g_flightOptions & kOptSingleThrustScale)) ? 2 : 1;
}

void ResetFlightGlobals() {
    g_flightOptions = 0;
    g_personShift = 0;
    g_followPlayerSlot = -1;
    g_RiddenAircraft = -1;
    SetStepShift(0);
}

void SetSimStepMode(bool force) {
    const bool oneTick = (g_offlineSim || force || g_headToHead) && !g_filmPlayback &&
                         (g_flightOptions & kOptOneTickSteps);
    SetStepShift(oneTick ? 0 : 1);
    // SetStepShift alone leaves g_personShift unchanged.
    g_personShift = g_stepShift;
}

void ApplyFlightOptions(int32_t reality) {
    if (!g_headToHead) g_flightOptions = reality;
    SetSimStepMode(false);
}
