/*
 * Turns the calls that the flight code makes on its effects into lines of text that a test can
 * search. An override builds one line, a fixed word and then its arguments as decimal numbers with
 * single spaces, and passes it to Add, which appends it to calls. CountOf, Has and With read calls
 * afterwards. PlayerShortName and UpdateAirfield also answer the caller, from the names and
 * airfields that the test has set. Nothing here empties calls, so lines pile up until the test
 * clears them.
 */
#include "testsupport/flight_effects_recorder.h"

#include <string>

namespace {
// Ends the recursion of the template below and must stand before it: a call without arguments is
// looked up only where the template is defined.
std::string Join() { return {}; }
// Joins the numbers from left to right by recursion: Join(2, 45) turns 2 into "2", gets "45" as
// the tail and returns "2 45". The test for an empty tail keeps a space off the end, which would
// break the exact comparison in Has.
template <typename T, typename... R>
std::string Join(T first, R... rest) {
    // std::to_string takes no scoped enum, so such a value has to be cast to int by the caller.
    std::string s = std::to_string(first);
    const std::string tail = Join(rest...);
    return tail.empty() ? s : s + " " + tail;
}
}  // namespace

// Matches the start of the text, not a whole word: "bomb" also counts "bombs 3", while "bomb "
// with the space does not. An empty prefix counts every line.
int RecordingFlightEffects::CountOf(const std::string& prefix) const {
    int n = 0;
    // compare stops at the end of a short line, so a line shorter than the prefix just does not
    // match.
    for (const std::string& c : calls)
        if (c.compare(0, prefix.size(), prefix) == 0) ++n;
    return n;
}

// The whole line has to be equal: "crew 2 4" does not find "crew 2 45".
bool RecordingFlightEffects::Has(const std::string& line) const {
    for (const std::string& c : calls)
        if (c == line) return true;
    return false;
}

std::vector<std::string> RecordingFlightEffects::With(const std::string& prefix) const {
    // The lines are copied, so the result stays usable after calls is cleared or grows.
    std::vector<std::string> out;
    for (const std::string& c : calls)
        if (c.compare(0, prefix.size(), prefix) == 0) out.push_back(c);
    return out;
}

void RecordingFlightEffects::MoveOwnAircraft(int32_t x, int32_t y, int32_t z, int16_t heading,
                                             int16_t bank, int16_t pitch) {
    // Only the line is kept; own does not move, so OwnAircraft goes on answering what the test put
    // there.
    Add("move " + Join(x, y, z, heading, bank, pitch));
}
void RecordingFlightEffects::SetAmmunitionLevel(int level) { Add("ammo " + Join(level)); }
void RecordingFlightEffects::OwnAircraftDestroyed(int target, int reason, int propeller,
                                                  int controls, int engineDamage, int fuelLeak,
                                                  int failureBits) {
    Add("destroyed " + Join(target, reason, propeller, controls, engineDamage, fuelLeak, failureBits));
}
void RecordingFlightEffects::SetHostValue(int value) { Add("hostvalue " + Join(value)); }
void RecordingFlightEffects::SetBombCount(int count) { Add("bombs " + Join(count)); }
void RecordingFlightEffects::SelectCrewStation(int station, int turretValue) {
    Add("crew " + Join(station, turretValue));
}
void RecordingFlightEffects::SetTurretValue(int value) { Add("turret " + Join(value)); }
void RecordingFlightEffects::SetGunSettings(int value, int a, int b) {
    Add("guns " + Join(value, a, b));
}
void RecordingFlightEffects::HostEvent(int code) { Add("event " + Join(code)); }
void RecordingFlightEffects::ChooseStepMode() { Add("stepmode"); }
// Reads r[0] to r[5] without a check, so the caller must pass at least six values; the scene code
// becomes the seventh number.
void RecordingFlightEffects::SetRanges(const int32_t* r, int sceneCode) {
    Add("ranges " + Join(r[0], r[1], r[2], r[3], r[4], r[5], sceneCode));
}
void RecordingFlightEffects::SetLightDirection(int azimuth, int elevation) {
    Add("light " + Join(azimuth, elevation));
}
void RecordingFlightEffects::SetSectorOrigin(int dx, int dy) { Add("sector " + Join(dx, dy)); }
void RecordingFlightEffects::SetVisibilityScale(int32_t multiplier) {
    Add("visibility " + Join(multiplier));
}
void RecordingFlightEffects::AddRemoteBomb(const PktBombRecord& b) {
    Add("bomb " + Join(b.x, b.y, b.z, b.speed, b.verticalSpeed, b.heading, b.releaseDelay, b.fallTime));
}
void RecordingFlightEffects::WorldObjectDestroyed(int32_t objectId, uint32_t when) {
    Add("object " + Join(objectId, when));
}
void RecordingFlightEffects::StartEffect(NetEffect effect, int32_t x, int32_t y, int32_t z) {
    // The effect is kept as its number, so renumbering NetEffect changes the lines that tests
    // expect.
    Add("effect " + Join(static_cast<int>(effect), x, y, z));
}
void RecordingFlightEffects::ThrowDebris(int32_t x, int32_t y, int32_t z, int pieces, int colour) {
    Add("debris " + Join(x, y, z, pieces, colour));
}
void RecordingFlightEffects::ThrowSlotDebris(int slot) { Add("slotdebris " + Join(slot)); }
void RecordingFlightEffects::AddImpactObject(int32_t x, int32_t y, uint32_t endTime, int flag) {
    Add("impact " + Join(x, y, endTime, flag));
}
void RecordingFlightEffects::GroundBurst(int32_t x, int32_t y, int32_t z, int value,
                                         int burnSeconds) {
    Add("groundburst " + Join(x, y, z, value, burnSeconds));
}
void RecordingFlightEffects::ShowRemoteGunFire(int player, int station, int angleA, int angleB) {
    Add("gunfire " + Join(player, station, angleA, angleB));
}
void RecordingFlightEffects::PlaySound(NetSound sound, int v) {
    Add("sound " + Join(static_cast<int>(sound), v));
}
void RecordingFlightEffects::ShowMessage(const char* text, int colour) {
    // The text goes last because it may hold spaces itself; it must not be null, since it is
    // appended to a std::string.
    Add("message " + Join(colour) + " " + text);
}
void RecordingFlightEffects::ShowFlightString(int number) { Add("string " + Join(number)); }
void RecordingFlightEffects::ResetPlayerDirectory(int players) {
    Add("directory " + Join(players));
}
void RecordingFlightEffects::AddPlayer(const PktPlayerRecord& r, bool update) {
    // Bars part the text fields, so a space inside one is not taken for a separator. Id 3, value1
    // 7, kind 1, value2 5 and the texts A, B and C give "add 3 7 1 A|B|5|C".
    Add(std::string(update ? "update " : "add ") + Join(r.playerId, r.value1, static_cast<int>(r.kind)) +
        " " + r.cpid + "|" + r.handle + "|" + Join(r.value2) + "|" + r.third);
}
// The entry in names stays, so PlayerShortName still answers for a removed player.
void RecordingFlightEffects::RemovePlayer(int playerId) { Add("remove " + Join(playerId)); }
const char* RecordingFlightEffects::PlayerShortName(int playerId) {
    // find is used because operator[] would add an empty entry for an unknown id.
    const auto it = names.find(playerId);
    return it == names.end() ? "" : it->second.c_str();
}
bool RecordingFlightEffects::UpdateAirfield(int number, int country, const char* name) {
    // A refused update leaves no line, so a test sees the refusal only in the return value.
    if (!airfields) return false;
    Add("airfield " + Join(number, country) + " " + name);
    return true;
}
void RecordingFlightEffects::EndFlight(int outcome) { Add("end " + Join(outcome)); }
void RecordingFlightEffects::SetFlightEndTime(uint32_t tick, bool continuousBattle) {
    Add("endtime " + Join(tick, continuousBattle ? 1 : 0));
}
void RecordingFlightEffects::RecreateOpponentTarget() { Add("opponent"); }
void RecordingFlightEffects::SendHeadToHeadLine() { Add("send"); }
void RecordingFlightEffects::FilmSampleNow() { Add("filmsample"); }
