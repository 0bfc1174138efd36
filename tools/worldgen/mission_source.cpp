#include "tools/worldgen/mission_source.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <fstream>
#include <sstream>

#include "aircraft/aircraft_types.h"
#include "missions/mission.h"

namespace worldgen {

namespace {

bool ParseInt(const std::string& s, int* out) {
    char* end = nullptr;
    const long v = std::strtol(s.c_str(), &end, 10);
    if (s.empty() || *end) return false;
    *out = int(v);
    return true;
}

std::string Rest(const std::string& text, const std::string& keyword) {
    std::string s = text.substr(text.find(keyword) + keyword.size());
    const size_t a = s.find_first_not_of(" \t");
    return a == std::string::npos ? std::string() : s.substr(a);
}

std::string Spaced(std::string s) {
    std::replace(s.begin(), s.end(), '_', ' ');
    return s;
}

// The terrain stems as missions number them (the mission's theater word); the game program
// holds the same table (its theater test compares them).
const char* const kTerrainStems[8] = {"tertfeur", "terrteur", "terhteur", "ter__wwi",
                                      "terocean", "terrtpac", "terhtpac", "terhseur"};

// The forces of the two sides of each war: the side of the Allies, the United States Navy,
// the Entente and the United Nations first.
constexpr int kWarForces[4][2] = {{1, 2}, {3, 4}, {5, 6}, {7, 8}};
int WarOf(int operations) { return std::clamp(operations, 0, 7) / 2; }

// The nationality (0 United States, 1 United Kingdom, 2 Russian, 3 German, 4 North Korean,
// 5 Japanese) of the air arm that flies a type in the sample missions, by type; -1 for a type
// not listed there. A group's aviators and its briefing follow the country it flies for, which
// the force of its side alone does not tell (the Allies fly Spitfires and Mustangs alike).
int NationalityOfType(int type) {
    switch (type) {
        case 5: case 15: case 26: case 27: case 48: return 1;
        case 25: case 49: return 2;
        case 6: case 7: case 14: case 17: case 29: case 39: case 50: return 3;
        case 23: return 4;
        case 3: case 28: case 58: case 60: case 61: return 5;
        case 2: case 10: case 11: case 12: case 16: case 18: case 22: case 37: case 40: case 53: return 0;
        default: return -1;
    }
}

}  // namespace

int TerrainIndexOfStem(const std::string& stem) {
    for (int i = 0; i < 8; ++i)
        if (stem == kTerrainStems[i]) return i;
    return -1;
}

bool ReadMissionSet(const std::string& path, MissionSet* out, std::string* error) {
    std::ifstream in(path);
    if (!in) {
        *error = path + ": cannot open";
        return false;
    }
    MissionSet set;
    std::string text;
    int line = 0;
    enum { None, InMission, InCampaign, InNames } mode = None;
    auto fail = [&](const std::string& what) {
        *error = path + ":" + std::to_string(line) + ": " + what;
        return false;
    };
    while (std::getline(in, text)) {
        ++line;
        if (!text.empty() && text.back() == '\r') text.pop_back();
        if (mode == InNames) {
            if (text == "end") {
                mode = None;
            } else if (!text.empty() && text[0] != '#') {
                if (text.size() > 78) return fail("a name holds at most 78 characters");
                if (text.find('\r') != std::string::npos) return fail("a name holds no line break");
                set.nameFiles.back().names.push_back(text);
            }
            continue;
        }
        if (const size_t hash = text.find('#'); hash != std::string::npos) text.erase(hash);
        std::istringstream words(text);
        std::vector<std::string> w;
        for (std::string s; words >> s;) w.push_back(s);
        if (w.empty()) continue;
        const std::string& cmd = w[0];
        if (cmd == "mission") {
            MissionSource m;
            if (mode != None || w.size() < 4 || w.size() > 5 || (w.size() == 5 && w[4] != "plain") ||
                !ParseInt(w[2], &m.operations) || m.operations < 0 || m.operations > 7)
                return fail("mission <file> <theater of operations 0..7> <terrain stem> [plain]");
            m.plain = w.size() == 5;
            if (TerrainIndexOfStem(w[3]) < 0) return fail("unknown terrain stem " + w[3]);
            m.file = w[1];
            m.stem = w[3];
            m.line = line;
            set.missions.push_back(m);
            mode = InMission;
        } else if (cmd == "title" || cmd == "short" || cmd == "brief") {
            const std::string rest = Rest(text, cmd);
            if (mode == InCampaign) {
                CampaignSource& c = set.campaigns.back();
                (cmd == "title" ? c.title : c.description) += (cmd == "brief" && !c.description.empty() ? " " : "") + rest;
            } else if (mode == InMission) {
                MissionSource& m = set.missions.back();
                std::string& field = cmd == "title" ? m.title : cmd == "short" ? m.shortText : m.brief;
                field += (field.empty() ? "" : " ") + rest;
            } else {
                return fail(cmd + " outside a mission or campaign");
            }
        } else if (cmd == "group") {
            if (mode != InMission) return fail("group outside a mission");
            GroupSource g;
            g.line = line;
            if (w.size() < 8 || !ParseInt(w[2], &g.side) || !ParseInt(w[3], &g.type) || !ParseInt(w[4], &g.count) ||
                !ParseInt(w[5], &g.field))
                return fail("group <code> <side> <type> <count> <field> <task> <target> [options]");
            g.code = w[1];
            g.task = w[6];
            g.target = Spaced(w[7]);
            for (size_t i = 8; i < w.size(); ++i) {
                const std::string& o = w[i];
                int* value = o == "alt" ? &g.altitude : o == "speed" ? &g.speed : o == "skill" ? &g.skill : o == "bombs" ? &g.bombs : nullptr;
                if (o == "air") g.air = true;
                else if (o == "aloft") g.air = g.aloft = true;
                else if (o == "player") g.player = true;
                else if (value && i + 1 < w.size() && ParseInt(w[i + 1], value)) ++i;
                else return fail("unknown group option " + o);
            }
            static const char* const kTasks[] = {"sweep", "patrol", "fight", "intercept", "escort", "bomb", "drop", "supply"};
            if (std::find(std::begin(kTasks), std::end(kTasks), g.task) == std::end(kTasks)) return fail("unknown task " + g.task);
            if (g.side < 1 || g.side > 2 || g.type < 0 || g.type >= kPlaneTypeTotal || g.count < 1 || g.count > 16)
                return fail("group side 1..2, type 0..61, 1..16 aircraft");
            set.missions.back().groups.push_back(g);
        } else if (cmd == "end") {
            if (mode == None) return fail("end without a mission or campaign");
            mode = None;
        } else if (cmd == "campaign") {
            if (mode != None || w.size() != 2 || w[1].size() < 5 || w[1].substr(w[1].size() - 4) != ".cmp")
                return fail("campaign <name>.cmp");
            set.campaigns.push_back({w[1], "", "", {}});
            mode = InCampaign;
        } else if (cmd == "flies") {
            if (mode != InCampaign || w.size() != 2) return fail("flies <mission file> inside a campaign");
            set.campaigns.back().missions.push_back(w[1]);
        } else if (cmd == "names") {
            if (mode != None || w.size() != 2) return fail("names <file.nam>");
            set.nameFiles.push_back({w[1], {}});
            mode = InNames;
        } else {
            return fail("unknown statement " + cmd);
        }
    }
    if (mode != None) return fail("missing end");
    *out = std::move(set);
    return true;
}

namespace {

// Mission units are fine units / 16; altitudes are feet / 2; speeds knots x 6400 / 194.
int32_t MissionXY(const WorldScale& s, double km) { return s.FineX(km) / 16; }
int32_t MissionAltitude(double metres) { return int32_t(std::lround(metres / 0.3048 / 2)); }
int32_t MissionSpeed(int knots) { return knots * 6400 / 194; }

Point2 Toward(Point2 from, Point2 to, double km) {
    const double d = std::hypot(to.x - from.x, to.y - from.y);
    if (d <= 0) return from;
    return {from.x + (to.x - from.x) * km / d, from.y + (to.y - from.y) * km / d};
}

}  // namespace

bool BuildMission(const MissionSource& src, const TheaterSource& theater, CMission& m, std::string* error) {
    const std::map<std::string, Place> places = PlacesOf(theater);
    const WorldScale scale = ScaleOf(theater);
    auto fail = [&](int line, const std::string& what) {
        *error = "line " + std::to_string(line) + ": " + src.file + ": " + what;
        return false;
    };
    auto placeOf = [&](const std::string& name, Point2* at, const Place** site) {
        *site = nullptr;
        if (const size_t comma = name.find(','); comma != std::string::npos) {
            char* e1 = nullptr;
            char* e2 = nullptr;
            at->x = std::strtod(name.c_str(), &e1);
            at->y = std::strtod(name.c_str() + comma + 1, &e2);
            return *e2 == 0 && e1 == name.c_str() + comma;
        }
        auto it = places.find(name);
        if (it == places.end()) return false;
        *at = it->second.at;
        *site = &it->second;
        return true;
    };
    auto fieldOf = [&](int number, Point2* at, bool* carrier = nullptr) {
        for (const auto& [name, p] : places)
            if (p.kind == SiteKind::Airfield && p.number == number) {
                *at = p.at;
                if (carrier) *carrier = p.carrier;
                return true;
            }
        return false;
    };

    m.Reset();
    m.SetTitle(src.title);
    m.SetShortDescription(src.shortText);
    m.SetLongDescription(src.brief);
    m.SetEncryption(0);
    m.SetPointOfView(src.operations);
    MissionCore& c = *m.GetCore();
    const int war = WarOf(src.operations);
    c.sideForce = {kWarForces[war][0], kWarForces[war][1], 0};
    c.era = war == 2 ? 1 : war == 3 ? 2 : 0;
    c.theater = TerrainIndexOfStem(src.stem);
    c.missionRole = 2;
    c.playerGroup = -1;

    // Each group's route: where it starts, its waypoints, where it comes home.
    struct Route {
        Point2 home, target, rally, start;
        std::vector<MissionWaypoint> waypoints;
    };
    std::vector<Route> routes(src.groups.size());
    std::vector<bool> launched(src.groups.size(), false);  // starts in flight
    std::map<std::string, int> indexOf;
    // An escort names its charge by code, written as a place is ("_" a blank).
    for (size_t i = 0; i < src.groups.size(); ++i) indexOf[Spaced(src.groups[i].code)] = int(i);

    for (int pass = 0; pass < 2; ++pass) {  // escorts follow the routes made in the first pass
        for (size_t i = 0; i < src.groups.size(); ++i) {
            GroupSource g = src.groups[i];
            if ((g.task == "escort") != (pass == 1)) continue;
            Route& r = routes[i];
            bool carrier = false;
            if (!fieldOf(g.field, &r.home, &carrier)) return fail(g.line, "no airfield " + std::to_string(g.field));
            // A carrier's group is launched before the mission begins: it starts aloft over
            // its climb-out point (computer aircraft that start on the ground start at the
            // height of the sea, not on the deck).
            if (carrier && !g.air) g.air = g.aloft = true;
            launched[i] = g.air;
            const int32_t alt = MissionAltitude(g.altitude), speed = MissionSpeed(g.speed);
            auto wp = [&](Point2 p, int32_t action, int32_t altitude, int32_t priority = 0) {
                MissionWaypoint w;
                w.x = MissionXY(scale, p.x);
                w.y = MissionXY(scale, p.y);
                w.altitude = altitude;
                w.speed = action == kActionStart && !g.air ? 0 : speed;
                w.action = action;
                w.priority = priority;
                r.waypoints.push_back(w);
            };
            const Place* site = nullptr;
            if (g.task == "escort") {
                auto it = indexOf.find(g.target);
                if (it == indexOf.end() || src.groups[size_t(it->second)].task == "escort")
                    return fail(g.line, "escort of an unknown or escorting group " + g.target);
                const Route& e = routes[size_t(it->second)];
                r.target = e.target;
                r.rally = e.rally;
                r.start = g.aloft ? Toward(r.home, r.target, 15) : g.air ? Toward(r.target, r.home, 40) : r.home;
                wp(r.start, kActionStart, g.air ? alt : 0);
                // The escort joins on its own line to the target.
                wp(Toward(r.home, r.target, 25), kActionBeginEscort, alt);
                r.waypoints.back().arg = it->second;
                wp(r.target, kActionProceed, alt, 1);
                wp(r.rally, kActionReleaseEscort, alt);
            } else {
                if (!placeOf(g.target, &r.target, &site)) return fail(g.line, "no place " + g.target);
                r.rally = Toward(r.target, r.home, -12);
                const Point2 climbOut = Toward(r.home, r.target, std::min(15.0, std::hypot(r.target.x - r.home.x, r.target.y - r.home.y) / 3));
                r.start = g.aloft ? climbOut : g.air ? Toward(r.target, r.home, 30) : r.home;
                wp(r.start, kActionStart, g.air ? alt : 0);
                if (!g.air) wp(climbOut, kActionProceed, alt);
                if (g.task == "bomb") {
                    // A torpedo (bombs below 0) is for a ship: a carrier's group is the target,
                    // attacked low (the torpedo run); bombs are for the sites on land.
                    const bool torpedo = g.bombs < 0;
                    const bool carrierSite = site && site->kind == SiteKind::Airfield && site->carrier;
                    if (!site || carrierSite != torpedo)
                        return fail(g.line, torpedo ? "a torpedo needs a carrier as its target" : "bomb needs a land site");
                    wp(Toward(r.target, r.home, 15), kActionInitialPoint, alt);
                    wp(r.target, kActionAttack, alt, 2);
                    if (torpedo) r.waypoints.back().mode = 2;  // low level
                    r.rally = Toward(r.target, r.home, -10);
                    wp(r.rally, kActionProceed, alt);
                } else if (g.task == "drop" || g.task == "supply") {
                    // Transports drop paratroopers (to take it) or supplies on an airfield: in
                    // from an initial point at the drop's height and speed, then on past it.
                    if (!site || site->kind != SiteKind::Airfield || site->carrier)
                        return fail(g.line, g.task + " needs an airfield on land");
                    const int32_t kind = g.task == "drop" ? 3 : 4;
                    wp(Toward(r.target, r.home, 15), kActionInitialPoint, alt);
                    r.waypoints.back().mode = kind;
                    wp(r.target, kActionAttack, alt, 2);
                    r.waypoints.back().mode = kind;
                    r.rally = Toward(r.target, r.home, -10);
                    wp(r.rally, kActionProceed, alt);
                } else if (g.task == "fight" || g.task == "sweep") {
                    // Over the target, then a beat of 6 km either side of it and back (the
                    // player's sweeps: the player flies the beat as he sees fit).
                    wp(r.target, kActionProceed, alt, g.task == "sweep" ? 2 : 1);
                    wp({r.target.x + 6, r.target.y + 2}, kActionProceed, alt);
                    wp({r.target.x - 6, r.target.y - 2}, kActionProceed, alt);
                    wp(r.target, kActionProceed, alt);
                } else {
                    // Over the target, then a patrol on a beat of 6 km either side of it: the
                    // flight is vectored onto the enemy reported over its own ground and goes
                    // after those it sees (a free hunt over the enemy's).
                    wp(r.target, kActionProceed, alt, 1);
                    wp({r.target.x + 6, r.target.y + 2}, kActionBeginPatrol, alt);
                    wp({r.target.x - 6, r.target.y - 2}, kActionEndPatrol, alt);
                }
            }
            wp(Toward(r.home, r.target, 8), kActionProceed, std::min(alt, MissionAltitude(600)));
            MissionWaypoint end;
            end.x = MissionXY(scale, r.home.x);
            end.y = MissionXY(scale, r.home.y);
            end.altitude = 0;
            end.speed = MissionSpeed(120);
            end.action = kActionEnd;
            r.waypoints.push_back(end);
        }
    }

    // Interceptors wait so as to be over their target, at its height, three
    // minutes before the first of the other side's groups that go there. Each group is
    // reckoned from where it starts at its mission speed; one on the ground adds two minutes
    // for the take-off and, an interceptor, its climb at kInterceptorClimb (the climb-out's
    // angle at a fighter's climb speed): climbing to 4,000 m takes longer than the way to a
    // target over its own field.
    // Escorted bombers wait at their join point for their escort, which then keeps station on
    // them: both come when the later of the two would (an escort from a far field held a
    // raid back, and interceptors timed by the escort alone had gone home before the raid
    // came). A crewed flight on the ground bound for over 4,000 m climbs in its box over
    // its field to kBoxHeight first (kBoxClimb, as loaded B-17s, Ju 88s and G4Ms do; the
    // player's flight climbs on its way, its leader flying the route); an interceptor climbs
    // on its way, the longer of its climb and its way counting.
    if (!PlaneCatalogueLoaded()) LoadBuiltInPlaneCatalogue(nullptr);  // the types' capabilities
    constexpr double kInterceptorClimb = 8.0;  // m/s
    constexpr double kBoxClimb = 3.0;          // m/s
    constexpr double kBoxHeight = 3000;        // m
    auto ownMinutes = [&](size_t k, bool interceptor) {
        const Route& r = routes[k];
        const GroupSource& g = src.groups[k];
        const double km = std::hypot(r.target.x - r.start.x, r.target.y - r.start.y);
        double minutes = km / (std::max(g.speed, 60) * 1.852) * 60;
        if (launched[k]) return minutes;
        if (interceptor) return 2 + std::max(minutes, g.altitude / kInterceptorClimb / 60);
        if (!g.player && g.altitude > 4000 && (GetPlaneCapabilities(g.type) & kCapCrewStations))
            minutes += kBoxHeight / kBoxClimb / 60;
        return 2 + minutes;
    };
    auto minutesTo = [&](size_t k, bool interceptor) {
        double minutes = ownMinutes(k, interceptor);
        const GroupSource& g = src.groups[k];
        size_t bombers = k;
        if (g.task == "escort") {
            auto it = indexOf.find(g.target);
            if (it != indexOf.end()) bombers = size_t(it->second);
        }
        minutes = std::max(minutes, ownMinutes(bombers, false));
        for (size_t e = 0; e < src.groups.size(); ++e) {
            if (src.groups[e].task != "escort" || src.groups[e].target != Spaced(src.groups[bombers].code)) continue;
            // The escort's way to its join point, then the bombers' from there to the target.
            const Route& er = routes[e];
            const Point2 join = Toward(er.home, routes[bombers].target, 25);
            const double toJoin = std::hypot(join.x - er.start.x, join.y - er.start.y) /
                                  (std::max(src.groups[e].speed, 60) * 1.852) * 60 + (launched[e] ? 0 : 2);
            const double onward = std::hypot(routes[bombers].target.x - join.x, routes[bombers].target.y - join.y) /
                                  (std::max(src.groups[bombers].speed, 60) * 1.852) * 60;
            minutes = std::max(minutes, toJoin + onward);
        }
        return minutes;
    };
    std::vector<int> waitMinutes(src.groups.size(), 0);
    for (size_t i = 0; i < src.groups.size(); ++i) {
        const GroupSource& g = src.groups[i];
        if (g.task != "intercept") continue;  // one launched (off a carrier) appears in the air when due
        double first = 1e9;
        for (size_t k = 0; k < src.groups.size(); ++k) {
            const GroupSource& o = src.groups[k];
            if (o.side == g.side) continue;
            if (std::hypot(routes[k].target.x - routes[i].target.x, routes[k].target.y - routes[i].target.y) > 30) continue;
            first = std::min(first, minutesTo(k, false));
        }
        if (first < 1e9) waitMinutes[i] = std::max(0, int(first - minutesTo(i, true) - 3));
    }

    for (size_t i = 0; i < src.groups.size(); ++i) {
        const GroupSource& g = src.groups[i];
        const int gi = int(i);
        if (gi > 0 && m.AddGroup(-1) != kMissionOk) return fail(g.line, "cannot add a group");
        MissionGroupInfo& info = c.groups[i];
        info.side = g.side;
        const int force = c.sideForce[size_t(g.side - 1)];
        const int nation = NationalityOfType(g.type);
        info.nationality = nation >= 0 && CMission::IsNationalityAllowed(force, nation)
                               ? nation
                               : CMission::DefaultNationalityForForce(force);
        if (!CMission::IsPlaneAllowed(force, g.type)) return fail(g.line, "type " + std::to_string(g.type) + " is not flown by force " + std::to_string(force));
        info.interceptPreference = g.task == "intercept" ? 2 : 0;
        info.playerPlace = 0;
        info.playerRole = g.player ? 3 : 0;
        if (g.player) {
            if (c.playerGroup >= 0) return fail(g.line, "a second player group");
            c.playerGroup = gi;
        }
        if (g.task == "escort") info.associatedGroup = indexOf[g.target];
        m.SetGroupCode(gi, g.code);
        m.SetGroupName(gi, Spaced(g.code));
        GroupPlan& p = *c.Plan(gi, 0);
        p.planeCount = g.count;
        p.planeType = g.type;
        p.groupBits = launched[i] ? 1 : 0;
        if (waitMinutes[i] > 0) {
            p.groupBits |= 0x10;  // activated at its earliest time
            p.earliestTime = waitMinutes[i];
        }
        p.formation = 0;
        p.fuel = 100;
        p.bombs = g.bombs;
        p.skill = g.skill;
        p.morale = 2;
        // Flights patrolling a beat keep a keen look-out (they see fighters at 16 km).
        p.attentiveness = g.task == "sweep" || g.task == "patrol" || g.task == "intercept" ? 3 : 2;
        p.baseAirfield = g.field;
        p.recoveryAirfield = g.field;
        p.deactivation = 0;
        const Route& r = routes[i];
        while (p.waypointCount < int(r.waypoints.size()))
            if (m.InsertWaypoint(gi, 0, p.waypointCount) != kMissionOk) return fail(g.line, "cannot add a waypoint");
        for (size_t w = 0; w < r.waypoints.size(); ++w) p.waypoints[w] = r.waypoints[w];
        if (g.task == "drop") p.groupBits |= kPlanParatroopers;
        if (g.task == "supply") p.groupBits |= kPlanCargo;
        if (g.task == "bomb" || g.task == "drop" || g.task == "supply") {
            const Place& site = places.at(g.target);
            p.primary.objectType = -1;
            p.primary.objectId = -1;
            p.primary.facilityKind = site.kind == SiteKind::Factory ? kFacilityFactory
                                     : site.kind == SiteKind::Depot ? kFacilityDepot
                                     : site.kind == SiteKind::Airfield ? kFacilityAirfield
                                                                       : kFacilityCity;
            p.primary.facilityNumber = site.number;
            p.primary.regionRadius = 0;
            p.primary.priority = 2;
            p.primary.x = MissionXY(scale, site.at.x);
            p.primary.y = MissionXY(scale, site.at.y);
            p.primary.z = 0;
        }
    }
    if (c.playerGroup < 0) return fail(src.line, "no player group");
    c.shownGroup = c.playerGroup;
    return true;
}

}  // namespace worldgen
