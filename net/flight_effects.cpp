#include "net/flight_effects.h"

namespace {
FlightEffects g_noEffects;
FlightEffects* g_effects = &g_noEffects;
}  // namespace

void SetFlightEffects(FlightEffects* effects) { g_effects = effects ? effects : &g_noEffects; }

FlightEffects& Effects() { return *g_effects; }
