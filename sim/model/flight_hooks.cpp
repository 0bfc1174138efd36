/*
 * Keeps one shared hooks pointer that is never null, so Hooks() dereferences it unchecked.
 */
#include "sim/model/flight_hooks.h"

namespace {
FlightHooks g_defaultHooks;
FlightHooks* g_hooks = &g_defaultHooks;
}  // namespace

void SetFlightHooks(FlightHooks* hooks) { g_hooks = hooks ? hooks : &g_defaultHooks; }

FlightHooks& Hooks() { return *g_hooks; }
