// Flight-wide settings and state shared by the flight model, the weapons, the computer
// pilots and the in-flight stream. One instance each; the flight set-up (ResetFlightGlobals)
// gives every one its start value, so a flight never inherits the previous one's.
#pragma once

#include <cstdint>

// `g_flightOptions` bits.
enum : int32_t {
    kOptOneTickSteps = 0x1,
    kOptBuffeting = 0x2,
    kOptComplexModel = 0x4,
    kOptSpins = 0x8,
    kOptBlackouts = 0x20,
    kOptSingleThrustScale = 0x100,
    kOptOverRevving = 0x200,
    kOptHitTestTiming = 0x400,
};

extern int32_t g_headToHead;        // head-to-head play over the network
extern int32_t g_flightOptions;     // the options word of this flight
extern int16_t g_stepShift;         // a forces step covers 2^shift ticks (0 or 1)
extern int16_t g_stepThrustScale;   // 1, or 2 in two-tick steps without kOptSingleThrustScale
extern int16_t g_personShift;       // extra step shift of a bailed-out pilot's attitude
extern int16_t g_followPlayerSlot;  // player slot whose motion drives the own aircraft, -1
extern int16_t g_RiddenAircraft;    // player slot the player rides in as crew, -1 none

// Start values of the globals above (offline flags are the flight start's business).
void ResetFlightGlobals();
// g_stepShift and g_stepThrustScale for a step shift of 0 or 1.
void SetStepShift(int shift);
// The simulation sub-step from the options word: one-tick steps (g_stepShift 0) when the
// flight is offline, head to head or `force` is set, no film plays and kOptOneTickSteps is
// set; two-tick steps otherwise. An online flight passes force 1 once the host's settings
// arrived.
void SetSimStepMode(bool force);
// The options word of a new flight: the user's Reality bits `reality` except head to head
// (whose options the two sides agreed before), then the sub-step (SetSimStepMode(false)).
void ApplyFlightOptions(int32_t reality);
