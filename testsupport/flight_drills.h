// The flight-test drills: the manoeuvres that tools/flighttest flies to measure a type
// (top speed, stall, climb, take-off, ceiling, a vehicle's top speed) and the figures of the
// reference book's charts, flown by the same code so that the book and the flight-test table
// cannot disagree. Every drill starts a new flight on the rig and flies one aircraft in slot 0
// at the mean load (half fuel, full ammunition, no stores) unless a weight is given.
// Speeds are in 1/64 m/s, heights in metres unless said otherwise.
#pragma once

#include <cstdint>
#include <vector>

#include "testsupport/flight_rig.h"

// Level flight on the autopilot at full power until the speed settles, at `altitude`
// (1/128 m). Returns the true airspeed, -1 when the flight ended.
int32_t FlyTopSpeed(FlightRig& rig, int type, int32_t altitude);
// Power off, held level at `altitude` + 1000 m: the indicated speed at which the wing stalls
// (0: it did not stall, -1: the flight ended).
int32_t FlyStall(FlightRig& rig, int type, int32_t altitude);
// A climb from 100 m at full power holding the speed `vc`, at `weight` kg (made up by the
// fuel; 0: the mean load): the rate from 300 to 1300 m (m/s) and the time to 3000 m (s), both
// 0 when not reached.
void FlyClimb(FlightRig& rig, int type, int32_t vc, double* rate, double* to3000, double weight);
// The ground run (m) from the brakes' release at full power until the wheels are half a
// metre up, at `weight` kg (0: the mean load) with the flaps at `flapNotch`; 0 when it did not
// lift off.
double FlyTakeoff(FlightRig& rig, int type, double weight, int flapNotch);
// The steady climb rate (m/s) at `metres`, full power, holding the indicated speed `vc`
// (-1 when the flight ended).
double ClimbRateAt(FlightRig& rig, int type, double metres, int32_t vc);
// The best steady climb rate (m/s) of several indicated speeds at `metres`.
double BestClimbRateAt(FlightRig& rig, int type, double metres);
// The service ceiling (m): where the best steady climb falls to 0.5 m/s (0: below 300 m).
double FlyCeiling(FlightRig& rig, int type);
// The sustained turn at `metres` at a held bank (tenths), full power: the bank rolled in, the
// height held by the pitch channel, the speed left to settle where the turn's drag meets the
// thrust; 60 s to settle, then the heading turned in 40 s. Returns degrees a second (the
// mean indicated speed of the measure in `meanSpeed`); 0 when the turn did not hold (stalled,
// more than 30 m of height lost or gained over the measure, or the mean speed of its last
// 10 s more than 2% below that of its first), -1 when the flight ended.
double SustainedTurnAtBank(FlightRig& rig, int type, double metres, int32_t bankTenths, int32_t* meanSpeed);
// The best sustained turn (degrees a second) at `metres`: the best of the banks that hold, 30 to 85
// degrees in steps of 5 and by half degrees above the steepest of those, or of the speeds
// 1.3 to 2.5 times the stall speed with the bank following the speed; `atSpeed` (when given) the indicated speed of it.
double BestSustainedTurnAt(FlightRig& rig, int type, double metres, int32_t* atSpeed = nullptr);
// A ground vehicle's top speed on the ground in top gear (-1 when the run ended).
int32_t DriveTopSpeed(FlightRig& rig, int type);

// The figures of a type's climb and speed charts: at each height from near the sea up in even
// steps to the service ceiling, the top speed and the best steady climb rate.
struct ChartPoint {
    double metres = 0;
    int32_t topSpeed = 0;   // true airspeed, 1/64 m/s (-1: the flight ended)
    double climb = 0;       // m/s
    double turn = 0;        // best sustained turn, degrees a second
};
struct ChartFigures {
    double ceiling = 0;     // m
    std::vector<ChartPoint> points;
};
// The lowest height of a chart: level flight near the sea, as the flight-test table's
// sea-level top speed.
constexpr double kChartLowestMetres = 50;
// The chart's heights: kChartLowestMetres and every `stepMetres` above it below the ceiling,
// and the ceiling (none when the ceiling is 0).
std::vector<double> ChartHeights(double ceiling, double stepMetres);
// Flies the chart of `type`: the ceiling, then each height of ChartHeights (top speed, best
// climb and best sustained turn).
ChartFigures FlyChartFigures(FlightRig& rig, int type, double stepMetres);
// True for the types whose book page has charts: flying aircraft, not of the Great War.
bool HasBookCharts(int type);
