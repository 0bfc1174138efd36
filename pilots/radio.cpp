#include "pilots/radio.h"

#include <cstdio>
#include <cstdlib>

#include "core/fixed_math.h"
#include "core/game_random.h"
#include "pilots/ai_group.h"
#include "pilots/driver_interpreter.h"
#include "sim/model/flight_hooks.h"
#include "sim/model/flight_model.h"
#include "sim/weapons/weapon_hooks.h"

namespace {

DriverRadioSink g_radioSink;

// The radio lines a driver program says by number (opcode 12, flight strings 10000 + n).
// Our own texts, authored here once: the numbers the programs in data/drivers use and a
// few for new programs. 176, 178, 353 and 358 are said by DriverSay itself. A number
// without a text says nothing.
struct NumberedLine {
    int n;
    const char* text;
};
const NumberedLine kRadioLines[] = {
    {1, "Roger."},
    {2, "Wilco."},
    {3, "Tally ho!"},
    {4, "Bandits, high!"},
    {5, "Bandits, low!"},
    {6, "Bogeys at twelve o'clock!"},
    {7, "Check six!"},
    {8, "Break, break!"},
    {9, "I've got him."},
    {10, "Splash one!"},
    {11, "Closing up."},
    {12, "Tighten it up."},
    {13, "Over the initial point."},
    {14, "On the bomb run."},
    {15, "Bombs away!"},
    {16, "Rendezvous complete."},
    {17, "Lost the escort."},
    {18, "Beginning the patrol."},
    {19, "Patrol complete."},
    {20, "Gear down, turning final."},
};

std::string Format(const char* fmt, int a) {
    char buf[96];
    std::snprintf(buf, sizeof buf, fmt, a);
    return buf;
}

// Feet of a world-unit height (2 feet each).
int32_t Feet(int64_t z) { return static_cast<int32_t>(z * 2); }

int32_t RoundTo(int32_t v, int32_t step) { return (v + step / 2) / step * step; }

}  // namespace

const char* FlightRadioString(int n) {
    for (const NumberedLine& l : kRadioLines)
        if (l.n == n) return l.text;
    return nullptr;
}

const char* OneOfTexts(std::initializer_list<const char*> texts) {
    return texts.begin()[GameRandom(static_cast<uint32_t>(texts.size()))];
}

std::string SpeechText(int event, std::initializer_list<const char*> texts) {
    const char* own = WHooks().MissionSpeech(event);
    if (own && *own) return own;
    return OneOfTexts(texts);
}

void SetDriverRadioSink(DriverRadioSink sink) { g_radioSink = std::move(sink); }

bool HeardByPlayer(const AIGroup* group) {
    if (!group) return false;
    const Aircraft* own = g_aircraft[0];
    if (!own || !(own->flags & kAircraftInUse)) return true;
    const Aircraft* lead = group->leader;
    return lead && lead->country == own->country;
}

namespace {

// A pilot speaks for his flight's side (its leader's country); the line of one without a
// flight or leader is passed on as it is.
bool SpeakerHeard(const PilotData& speaker) {
    if (speaker.group && speaker.group->leader) return HeardByPlayer(speaker.group);
    return true;
}

}  // namespace

void SendDroneRadio(const PilotData* speaker, const std::string& text) {
    if (!speaker || !SpeakerHeard(*speaker)) return;
    if (g_radioSink) g_radioSink(speaker, text);
    else AddMessageLine(text.c_str(), 3);
}

void SayAs(AIGroup* group, PilotData* pilot, const std::string& text) {
    (void)group;
    if (!pilot || !pilot->aircraft) return;
    Aircraft* before = g_pCurAircraft;
    SelectAircraft(pilot->aircraft);
    SendDroneRadio(pilot, text);
    SelectAircraft(before);
}

void DriverSay(AIGroup* group, PilotData* pilot, int n) {
    if (n >= 434) {
        AddMessageLine(Format("say debug %d", n).c_str(), 1);
        return;
    }
    if (!group || !pilot || !HeardByPlayer(group)) return;
    switch (n) {
    case 176: {
        const AIGroup* own = g_aircraft[0] && g_aircraft[0]->pilot ? g_aircraft[0]->pilot->group : nullptr;
        if (!own || group->parentId != own->id) CourseReportSelf(group, pilot);
        return;
    }
    case 178: return;
    case 353: {
        const Aircraft* a = pilot->aircraft;
        const int32_t type = a && a->surfaceObject ? Hooks().ObjectType(a->surfaceObject) : -1;
        if (type == 15 || type == 18)
            SendDroneRadio(pilot, OneOfTexts({"Made it down okay.", "Ah!  Got her down just fine.",
                                              "On the rollout after touchdown.", "Clearing the active.",
                                              "Wheels on the ground.  See you in debrief."}));
        else if (type == 27 || type == 28)
            SendDroneRadio(pilot, OneOfTexts({"Caught the third wire!", "Whew!  Caught the wire!",
                                              "Another CV landing...barely!", "Landed hard but I'm okay."}));
        else DriverSay(group, pilot, 358);
        return;
    }
    case 358:
        SendDroneRadio(pilot, OneOfTexts({"I'm down...not quite on a runway, but down.",
                                          "Didn't make the runway but I'm down.", "Made my own runway for this landing.",
                                          "Got her down OK...not on the runway, though.", "Had to ditch...I'm okay."}));
        return;
    default:
        if (n < 1) return;
        if (const char* text = FlightRadioString(n)) SendDroneRadio(pilot, text);
        return;
    }
}

int32_t RadioFeet(int32_t feet) {
    if (feet > 10000) return RoundTo(feet, 1000);
    if (feet > 100) return RoundTo(feet, 100);
    return feet;
}

std::string CourseReportText(int32_t dx, int32_t dy, int32_t dz, int32_t goalZ, int16_t* course) {
    int64_t x = dx, y = dy, z = dz;
    while (std::llabs(x) > 16384 || std::llabs(y) > 16384 || std::llabs(z) > 16384) {
        x /= 2;
        y /= 2;
        z /= 2;
    }
    int32_t a;
    if (x == 0) a = y < 0 ? -900 : 900;
    else {
        a = ArcTanTenths(static_cast<int32_t>(y * 1000 / x));
        if (x < 0) a += 1800;
    }
    int32_t h = 900 - a;
    if (h < 0) h += 3600;
    if (h >= 3600) h -= 3600;
    if (course) *course = static_cast<int16_t>(h);
    const int32_t degrees = (h / 10 + 5) / 10 * 10;
    const int32_t now = RadioFeet(Feet(static_cast<int64_t>(goalZ) - dz));
    const int32_t next = RadioFeet(Feet(goalZ));
    const char* word = next == now ? "level at" : next > now ? "and climbing to" : "and descending to";
    char buf[96];
    std::snprintf(buf, sizeof buf, "Changing course to %03d, %s %d", static_cast<int>(degrees), word,
                  static_cast<int>(next));
    return buf;
}

void CourseReport(AIGroup* group, PilotData* pilot, int32_t dx, int32_t dy, int32_t dz, int32_t goalZ) {
    if (!pilot || !HeardByPlayer(group)) return;
    int16_t h = 0;
    const std::string text = CourseReportText(dx, dy, dz, goalZ, &h);
    SendDroneRadio(pilot, text);
    pilot->reportedHeading = h;
}

void CourseReportSelf(AIGroup* group, PilotData* pilot) {
    const Aircraft* lead = pilot && pilot->aircraft ? pilot->aircraft : group ? group->leader : nullptr;
    if (!pilot || !lead) return;
    const Aircraft& a = *lead;
    CourseReport(group, pilot, pilot->goalX - a.posX, pilot->goalY - a.posY, pilot->goalZ - a.altitudeCoarse,
                 pilot->goalZ);
}

void StatusReport(AIGroup* group, PilotData* pilot, Aircraft& a) {
    if (!pilot || a.groundContact) return;
    auto say = [&](const std::string& t) { SayAs(group, pilot, t); };
    const int16_t all = static_cast<int16_t>((1 << a.engineCount) - 1);
    if (a.engineCount > 0 && (a.enginesDead & all) == all) {
        say(SpeechText(kSpeechDeadStick, {"I'm deadstick!", "I've lost power!", "I'm a glider!"}));
        return;
    }
    if (a.hitPoints < pilot->nerve) {
        say(OneOfTexts({"Ditching...", "Can't make it to the airfield...ditching...", "Can't make it back...ditching...",
                        "My crate's shot up...ditching...", "Looking for a place to put her down."}));
        return;
    }
    if (a.hitPoints < 42 || a.smoking) {
        say(SpeechText(kSpeechOnFire, {"I'm on fire!", "My crate's blowing smoke!"}));
        return;
    }
    if (a.hitPoints < 63)
        say(OneOfTexts({"She's holding together...barely!", "Took a beating but she's still flying.",
                        "Took several hits, but my crate's still flying.", "Hit hard, but still flying for now."}));
    else if (a.hitPoints < 84)
        say(OneOfTexts({"Taken some hits...nothing serious.", "A hole or two in the wing - not bad.",
                        "I felt something hit me, but my crate seems okay.", "I have a few dings, but I'm okay."}));
    const int64_t f = a.fuel, c = a.fuelCapacity;
    if (4 * f >= 3 * c) say(OneOfTexts({"Plenty of gas left.", "Nearly full fuel here.", "Got almost a full tank of petrol."}));
    else if (2 * f >= c) say(OneOfTexts({"Better than half a tank here.", "Gauge shows a little over half full.", "Have half a tank of fuel."}));
    else if (5 * f >= c) say(OneOfTexts({"Getting low on fuel.", "Less than half a tank of fuel.", "Gauges show less than half a tank of gas."}));
    else if (30 * f >= 2 * c) say(OneOfTexts({"Fuel critical.", "Red light came on...low fuel here.", "Time to call the fuel truck...getting low."}));
    else say(SpeechText(kSpeechOutOfFuel, {"I'm out of fuel!", "Fuel critical here!", "Bingo fuel."}));
    const int64_t A = a.weaponState.fullAmmunition, L = a.weaponState.ammunition;
    if (A > 0 && !(a.flags & 0x8)) {
        if (L == A) say(OneOfTexts({"Haven't fired a shot yet.", "Got my full ammo load.", "Ammo boxes and belts full."}));
        else if (4 * L >= 3 * A) say(OneOfTexts({"Plenty of bullets left.", "Still have lots of ammunition.", "Lots of ammo left."}));
        else if (2 * L >= A) say(OneOfTexts({"Still have better than half my ammo.", "About half my ammo's left...maybe more.", "Little over half my ammo's left."}));
        else if (30 * L >= 2 * A) say(OneOfTexts({"Getting low on bullets.", "Most of my ammo's spent.", "Still have ammo...not much."}));
        else say(SpeechText(kSpeechOutOfAmmo, {"Bingo ammo!", "No ammo!", "Out of bullets!"}));
    }
    if (a.ordnanceCount > 0) {
        const bool torpedo = (a.handling & kHandlingTorpedo) && a.altLoad != 0;
        if (torpedo) say(OneOfTexts({"Still have my torpedo.", "And my torpedo.", "Heavy."}));
        else if (GetPlaneCapabilities(a.type) & kCapCrewStations)
            say(OneOfTexts({"Full cargo of bombs.", "Still have my full bomb load.", "And bombs, of course."}));
        else if (a.ordnanceCount == 1) say(OneOfTexts({"Heavy.", "Got my egg.", "And an egg strapped to her."}));
        else say(OneOfTexts({"Heavy.", "Still have my full bomb load.", "And bombs, of course."}));
    }
}

void PositionReport(AIGroup* group, PilotData* pilot, Aircraft& a) {
    if (!pilot || a.groundContact) return;
    char buf[96];
    std::snprintf(buf, sizeof buf, "I'm in sector %d,%d,", static_cast<int>((a.posX / 32768) & 31),
                  static_cast<int>((a.posY / 32768) & 31));
    SayAs(group, pilot, buf);
    int32_t c = (900 - a.heading) / 10;
    if (c < 0) c += 360;
    c = (c + 5) / 10 * 10;
    int32_t feet = Feet(a.altitudeCoarse);
    if (feet < 50) feet = 50;
    else if (feet < 10000) feet = RoundTo(feet, 100);
    else feet = RoundTo(feet, 1000);
    std::snprintf(buf, sizeof buf, "heading %03d degrees at %d feet,", static_cast<int>(c), static_cast<int>(feet));
    SayAs(group, pilot, buf);
    const int32_t knots = static_cast<int32_t>(a.indicatedAirspeed * 1.94 / 64);
    std::snprintf(buf, sizeof buf, "%d knots indicated airspeed.", static_cast<int>(RoundTo(knots, 10)));
    SayAs(group, pilot, buf);
}

void DebugSay(const std::string& text) {
    char buf[160];
    std::snprintf(buf, sizeof buf, "debug %d : %s", GetCurrentPlaneSlot(), text.c_str());
    AddMessageLine(buf, 0);
}

void ListGroups() {
    AddMessageLine("Groups:", 0);
    char buf[160];
    for (const AIGroup* g = g_aiGroups; g; g = g->next) {
        const PilotData* rec = g->pilot;
        std::snprintf(buf, sizeof buf, "Driver %d, size %d, state %d", rec ? rec->driver : -1,
                      static_cast<int>(g->size), rec ? rec->pc : -1);
        AddMessageLine(buf, 0);
        const PilotData* lead = g->leader ? g->leader->pilot : nullptr;
        std::snprintf(buf, sizeof buf, "  lead plane type %d, signals %x, lead signals %x, lead state %d",
                      g->leader ? g->leader->type : -1, static_cast<unsigned>(g->signals),
                      lead ? static_cast<unsigned>(lead->signals) : 0u, lead ? lead->pc : -1);
        AddMessageLine(buf, 0);
    }
}
