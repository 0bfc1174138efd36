/*
 * Stands in for the world around the flight model. Notifications become lines in calls while
 * record is true, and questions about terrain, airfields and countries are answered from the
 * public fields that the test sets. The ground probe is the one answer that is computed, by
 * cutting the segment with a level plane. The end of a flight is kept in endReason even when no
 * lines are recorded, and FlightRig relies on that to stop stepping.
 */
#include "testsupport/flight_fakes.h"

#include <cmath>
#include <cstdio>

#include "sim/model/aircraft_table.h"

namespace {
// Formats at most three ints. A format may use fewer, since printf ignores surplus arguments, but
// each placeholder has to be a %d.
std::string Line(const char* format, int a = 0, int b = 0, int c = 0) {
    // (callers skip the formatting when nothing is recorded)
    char text[128];
    // snprintf cuts the text at 127 characters instead of writing past the buffer.
    std::snprintf(text, sizeof text, format, a, b, c);
    return text;
}
}  // namespace

// Prefixes match as plain text: "gauge" also counts "gauges setup", so add the space to count
// gauge updates alone.
int RecordingFlightHooks::CountOf(const std::string& prefix) const {
    int n = 0;
    for (const std::string& c : calls)
        if (c.compare(0, prefix.size(), prefix) == 0) ++n;
    return n;
}

// Needs the complete line: the end of a flight is found as "end 4 slot 0", not as "end 4".
bool RecordingFlightHooks::Has(const std::string& line) const {
    for (const std::string& c : calls)
        if (c == line) return true;
    return false;
}

void RecordingFlightHooks::PlaySound(FlightSound sound, int arg) {
    // The test comes before Line, so a long flight with record off costs neither formatting nor
    // memory.
    if (record) calls.push_back(Line("sound %d %d", static_cast<int>(sound), arg));
}
void RecordingFlightHooks::Force(ForceEffect effect) {
    if (record) calls.push_back(Line("force %d", static_cast<int>(effect)));
}
void RecordingFlightHooks::UpdateGauge(int gauge, int value) {
    if (record) calls.push_back(Line("gauge %d %d", gauge, value));
}
void RecordingFlightHooks::ShowReadout(HudReadout readout, int value) {
    if (record) calls.push_back(Line("readout %d %d", static_cast<int>(readout), value));
}
void RecordingFlightHooks::InvalidateFlightScreen() { if (record) calls.push_back("invalidate"); }
void RecordingFlightHooks::SetupCockpitGauges() { if (record) calls.push_back("gauges setup"); }
void RecordingFlightHooks::ResetBlackout() { if (record) calls.push_back("blackout reset"); }
void RecordingFlightHooks::UpdateAutopilotLamp(int on) { if (record) calls.push_back(Line("autopilot lamp %d", on)); }
void RecordingFlightHooks::SetStickScaling(int kind, int scaleX, int scaleY, int a, int b) {
    // Five numbers are more than Line takes, so two results are joined; the second format starts
    // with the space between them.
    if (record) calls.push_back(Line("stick %d %d %d", kind, scaleX, scaleY) + Line(" %d %d", a, b));
}
void RecordingFlightHooks::SendOwnStateRecord() { if (record) calls.push_back("state record"); }
void RecordingFlightHooks::SendHeatFactor(int factor) { if (record) calls.push_back(Line("heat %d", factor)); }
void RecordingFlightHooks::SendBailOut() { if (record) calls.push_back("bail out record"); }
void RecordingFlightHooks::FilmState(int kind, int value) {
    if (record) calls.push_back(Line("film %d %d", kind, value));
}
void RecordingFlightHooks::FilmText(const char* text) {
    // A null text is recorded as an empty one, because appending a null pointer to a string is
    // undefined.
    if (record) calls.push_back(std::string("film text ") + (text ? text : ""));
}

// Finds where the segment crosses the plane by linear interpolation. From (0, 0, 100) to (40, 0,
// -100) with groundZ 0, f is 0.5, so the hit is at x 20 and its squared distance is 20 * 20 + 100
// * 100 = 10400. Segments that rise through the plane hit as well.
int32_t RecordingFlightHooks::ProbeTerrainSegment(TerrainProbeResult* out, int32_t x0, int32_t y0,
                                                  int32_t z0, int32_t x1, int32_t y1, int32_t z1,
                                                  int32_t /*mode*/) {
    // Cleared first, so both early returns leave a valid empty result.
    out->count = 0;
    if (groundObject == 0) return 0;
    // A flat plane at groundZ: hit when the segment spans it.
    const int32_t lo = z0 < z1 ? z0 : z1, hi = z0 < z1 ? z1 : z0;
    // Both ends belong to the segment: one that stops exactly at groundZ still hits.
    if (groundZ < lo || groundZ > hi) return 0;
    TerrainHit& h = out->hits[0];
    h.id = groundObject;
    // The point where the segment meets the plane; a segment lying in the plane meets it at
    // its start.
    const double f =
        z0 == z1 ? 0.0 : (static_cast<double>(z0) - groundZ) / (static_cast<double>(z0) - z1);
    // Converted to double before subtracting, since the difference of two distant int32_t values
    // could overflow.
    const double dx = (static_cast<double>(x1) - x0) * f, dy = (static_cast<double>(y1) - y0) * f;
    h.x = static_cast<int32_t>(std::lround(x0 + dx));
    h.y = static_cast<int32_t>(std::lround(y0 + dy));
    h.z = groundZ;
    const double dz = static_cast<double>(z0) - groundZ;
    // Measured from the start of the segment with the unrounded offsets, so it can differ slightly
    // from the distance to the rounded h.x and h.y.
    h.distanceSquared = dx * dx + dy * dy + dz * dz;
    h.nx = nx;
    h.ny = ny;
    h.nz = nz;
    out->count = 1;
    return 1;
}

int32_t RecordingFlightHooks::ObjectType(int32_t id) {
    // The flat world knows one object; other ids get -1.
    return id == groundObject ? groundType : -1;
}
void RecordingFlightHooks::SpawnSmokePuff(int32_t, int32_t, int32_t, uint32_t) {
    if (record) calls.push_back("smoke");
}
void RecordingFlightHooks::SpawnDebris(int32_t, int32_t, int32_t, int32_t, int32_t, int32_t,
                                       int count, int colour) {
    if (record) calls.push_back(Line("debris %d %d", count, colour));
}
bool RecordingFlightHooks::AirfieldPlacement(int, int32_t* x, int32_t* y, int32_t* z,
                                             int16_t* heading) {
    // On false the four outputs are left untouched, so the caller must not read them.
    if (!hasPlacement) return false;
    *x = placeX;
    *y = placeY;
    *z = placeZ;
    *heading = placeHeading;
    return true;
}
int32_t RecordingFlightHooks::AirfieldFlags(int) { return airfieldFlags; }
int32_t RecordingFlightHooks::NearestSiteCountry(int32_t, int32_t) { return nearestCountry; }
void RecordingFlightHooks::EndAircraftFlight(Aircraft& a, int reason) {
    // Stored whatever record says, and a later end replaces an earlier one. The reason -100 is
    // reserved for no end yet.
    endReason = reason;
    if (record) calls.push_back(Line("end %d slot %d", reason, a.slot));
}
void RecordingFlightHooks::ResetWeapons(Aircraft&) { if (record) calls.push_back("reset weapons"); }
void RecordingFlightHooks::InitDamageState(int slot, int type) {
    if (record) calls.push_back(Line("damage state %d %d", slot, type));
}
