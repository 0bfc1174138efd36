/*
 * Runs one scheduled scenario on the host, from reading its text file to sending its debrief.
 * ScheduleScenario loads the definition and sets up the shared run, which the other HostCore
 * methods work on. Class 16 messages from the players fill in a part for each session: its group,
 * its role and whether it is prepared. Tick compares the host's clock with the start time,
 * launches the prepared players and sends the debrief once the flying is over. The run moves one
 * way, through clock started, started and debriefed. Groups are referred to by their index in the
 * definition, so that list must not change once the run is scheduled.
 */
#include "tools/host/host_scenarios.h"

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <sstream>

#include "tools/host/host_core.h"

namespace host {

namespace {

// A text of blanks alone gives an empty string. Past that check a non-blank character exists, so
// the search from the end must find one too.
std::string Trim(const std::string& s) {
    const size_t a = s.find_first_not_of(" \t\r");
    if (a == std::string::npos) return {};
    return s.substr(a, s.find_last_not_of(" \t\r") - a + 1);
}

// An empty field between two bars is kept, but nothing follows a closing bar: "a||b" gives three
// fields, "a|b|" gives two. An empty value gives no fields at all, so callers check the size
// before they index.
std::vector<std::string> Fields(const std::string& value) {
    std::vector<std::string> out;
    std::stringstream in(value);
    std::string part;
    while (std::getline(in, part, '|')) out.push_back(Trim(part));
    return out;
}

// Accepts the text only if strtol used all of it and the number lies in low to high; otherwise
// *out keeps its value. The empty text needs its own test, because strtol stops at its end as if
// it had succeeded. A number too large for a long is clamped to the limit of long and so fails the
// range check.
bool Whole(const std::string& text, int low, int high, int* out) {
    char* end = nullptr;
    const long v = std::strtol(text.c_str(), &end, 10);
    if (text.empty() || *end != '\0' || v < low || v > high) return false;
    *out = static_cast<int>(v);
    return true;
}

// The result serves as an index into the two-element arrays for targets and totals, so a caller
// must turn away -1 first. The words must be in small letters.
int SideOf(const std::string& word) { return word == "offensive" ? 0 : word == "defensive" ? 1 : -1; }

// How long after the start a player may still take off when nobody has.
constexpr int64_t kLateSeconds = 300;

// What fits one short string of the protocol.
std::string Short(const std::string& text) { return text.substr(0, 84); }

}  // namespace

// Reads into a local definition and moves it to *out only at the end, so a failed load leaves *out
// as it was. Keys may come in any order. A repeated line, group or target adds an entry; any other
// repeated key replaces the earlier value.
bool LoadScenario(const std::string& path, ScenarioDef* out, std::string* error) {
    std::ifstream in(path);
    if (!in) {
        *error = "cannot read " + path;
        return false;
    }
    ScenarioDef d;
    std::string raw;
    int lineNo = 0;
    // Returns false so that a check can report and leave in one statement. It holds lineNo by
    // reference and thus names the line being read; the checks after the loop name the last line.
    const auto fail = [&](const std::string& why) {
        *error = path + " line " + std::to_string(lineNo) + ": " + why;
        return false;
    };
    while (std::getline(in, raw)) {
        ++lineNo;
        const std::string line = Trim(raw);
        if (line.empty() || line[0] == '#') continue;
        // Only the first equals sign divides the line, so a description may contain others.
        const size_t eq = line.find('=');
        if (eq == std::string::npos) return fail("expected key = value");
        const std::string key = Trim(line.substr(0, eq)), value = Trim(line.substr(eq + 1));
        if (key == "name") d.name = Short(value);
        else if (key == "description") d.description = Short(value);
        else if (key == "line") {
            if (d.lines.size() >= 40) return fail("at most 40 lines");
            d.lines.push_back(Short(value));
        } else if (key == "pairing") {
            if (!Whole(value, 0, 7, &d.pairing)) return fail("pairing is 0 to 7");
        } else if (key == "offensive") {
            if (!Whole(value, 1, 3, &d.offensive)) return fail("a country is 1, 2 or 3");
        } else if (key == "defensive") {
            if (!Whole(value, 1, 3, &d.defensive)) return fail("a country is 1, 2 or 3");
        } else if (key == "start") {
            if (!Whole(value, 0, 200, &d.startMinutes)) return fail("start is 0 to 200 minutes");
        } else if (key == "channel") {
            if (!Whole(value, 1, 84, &d.channel)) return fail("channel is 1 to 84");
        } else if (key == "group") {
            const std::vector<std::string> f = Fields(value);
            ScenarioGroupDef g;
            // The field count is tested first, which makes the indexing after it valid. The tests
            // also fill g as they go: "offensive | Red | 12 | 5 | bomber | 4 | 8" gives side 0,
            // field 12, type 5, 4 pilot places and 8 gunner places.
            if (f.size() != 7 || (g.side = SideOf(f[0])) < 0 || f[1].empty() || !Whole(f[2], 0, 84, &g.field) ||
                !Whole(f[3], 0, 61, &g.type) || (f[4] != "fighter" && f[4] != "bomber") ||
                !Whole(f[5], 0, 84, &g.pilotPlaces) || !Whole(f[6], 0, 84, &g.gunnerPlaces))
                return fail("group = side | name | field | type | fighter or bomber | pilots | gunners");
            g.name = Short(f[1]);
            g.bomber = f[4] == "bomber";
            if (d.groups.size() >= 40) return fail("at most 40 groups");
            d.groups.push_back(std::move(g));
        } else if (key == "mission") {
            // The name becomes part of a file path in ScheduleScenario, so it is checked here.
            if (!IsValidScenarioName(value)) return fail("a mission is named by letters, digits and _");
            d.mission = value;
        } else if (key == "target") {
            const std::vector<std::string> f = Fields(value);
            // A wrong number of fields also gives -1, so the next line reads f[1] only when there
            // are two fields.
            const int side = f.size() == 2 ? SideOf(f[0]) : -1;
            if (side < 0 || f[1].empty()) return fail("target = side | name");
            if (d.targets[side].size() >= 40) return fail("at most 40 targets a side");
            d.targets[side].push_back(Short(f[1]));
        } else {
            return fail("unknown key " + key);
        }
    }
    // These checks wait for the end of the file, since the keys they need may stand on any line.
    if (d.name.empty() || d.groups.empty()) return fail("a scenario has a name and groups");
    if (d.offensive == d.defensive) return fail("the two sides are two countries");
    *out = std::move(d);
    return true;
}

// Opened in binary, so line ends arrive as they are in the file and the carriage return is removed
// by hand. *lines is replaced only on success; a file over the limit leaves it untouched.
bool LoadScenarioMission(const std::string& path, std::vector<std::string>* lines, std::string* error) {
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        *error = "cannot read " + path;
        return false;
    }
    std::vector<std::string> out;
    size_t bytes = 0;
    for (std::string line; std::getline(in, line);) {
        if (!line.empty() && line.back() == '\r') line.pop_back();
        // Each line costs its length plus one for the line end, so "abc" counts 4. A last line
        // without a line end is charged the same.
        bytes += line.size() + 1;
        if (bytes > kMaxMissionBytes) {
            *error = path + ": more than a briefing's mission";
            return false;
        }
        out.push_back(std::move(line));
    }
    *lines = std::move(out);
    return true;
}

// A player's part in the scenario.
struct ScenarioPart {
    // Index into the definition's groups, and into taken; -1 until a role is given.
    int group = -1;
    int role = -2;  // 1 pilot, 0 gunner, -1 staff officer, -2 none yet
    // Set by message (16,5); without it the player is not launched.
    bool prepared = false;
    // Stays true after the flight ends, which bars a second launch and counts him in the debrief.
    bool flew = false;
    int kills = 0, lost = 0, score = 0;  // the player's record when he took off
};

// The state of the one scenario, held through m_scenario from scheduling on.
struct HostCore::ScenarioRun {
    ScenarioDef def;
    bool clockStarted = false, started = false, debriefed = false;
    // On the same clock as the seconds passed to Tick; meaningless until clockStarted is set.
    int64_t startAt = 0;
    std::map<int, ScenarioPart> parts;  // by session
    struct Taken {
        int pilots = 0, gunners = 0, staff = 0;
    };
    // One entry for each group of the definition, in the same order.
    std::vector<Taken> taken;
};

// m_scenario is set only after the definition has loaded, so a bad name or an unreadable file
// leaves the host running without a scenario. The start time is not fixed here but at the first
// Tick.
void HostCore::ScheduleScenario() {
    if (m_settings.scenario.empty()) return;
    if (!IsValidScenarioName(m_settings.scenario)) {
        Note("scenario: bad name " + m_settings.scenario);
        return;
    }
    auto run = std::make_shared<ScenarioRun>();
    std::string error;
    if (!LoadScenario(m_settings.dataDir + "/scenarios/" + m_settings.scenario + ".txt", &run->def, &error)) {
        Note("scenario: " + error);
        return;
    }
    // A mission that cannot be read does not stop the scenario: missionLines stays empty, and
    // ScenarioMission then returns null.
    if (!run->def.mission.empty() &&
        !LoadScenarioMission(m_settings.missionDir + "/scenarios/" + run->def.mission + ".msn", &run->def.missionLines,
                             &error))
        Note("scenario: " + error + "; its briefings start without a mission");
    // A negative setting means none was given, so the start from the file stands; 0 is a real
    // value and starts at the first Tick.
    if (m_settings.scenarioStart >= 0) run->def.startMinutes = m_settings.scenarioStart;
    // Must follow the load, when the number of groups is known; the message handlers index taken
    // without a check.
    run->taken.resize(run->def.groups.size());
    m_scenario = std::move(run);
    Note("scenario " + m_scenario->def.name + " scheduled " + std::to_string(m_scenario->def.startMinutes) +
         " minutes after the start");
}

// True only before the start, for a session holding a pilot or gunner place. Staff officers (-1)
// and players without a role (-2) fail the role test.
bool HostCore::FliesInScenario(int sid) const {
    if (!m_scenario || m_scenario->started) return false;
    const auto it = m_scenario->parts.find(sid);
    return it != m_scenario->parts.end() && it->second.role >= 0 && it->second.group >= 0;
}

// Returns null rather than an empty list when there is no mission. The pointer leads into the run
// and is good only as long as m_scenario holds it.
const std::vector<std::string>* HostCore::ScenarioMission() const {
    return m_scenario && !m_scenario->def.missionLines.empty() ? &m_scenario->def.missionLines : nullptr;
}

void HostCore::SendScenarioState(int sid) {
    // Committed, as a pilot until the player chooses his role.
    if (m_scenario && !m_scenario->started) Send(sid, HostOut(0, 11).Byte(2).Byte(1));
}

// Takes seconds on a clock that must not run backwards. The first call fixes the start: with 5
// minutes and a first call at 1, startAt is 301. Returns false only when no scenario is scheduled.
bool HostCore::Tick(int64_t now) {
    if (!m_scenario) return false;
    ScenarioRun& run = *m_scenario;
    // Kept for message (16,5), which works out the minutes left between two ticks.
    m_now = now;
    if (!run.clockStarted) {
        run.clockStarted = true;
        run.startAt = now + int64_t(run.def.startMinutes) * 60;
    }
    if (!run.started && now >= run.startAt) StartScenario();
    if (run.started && !run.debriefed) {
        // Once nobody flies: after the last pilot is down, or after the late-comers' time
        // when nobody took off.
        bool flying = false, flew = false;
        // A player counts as flying while he has been launched and still holds a seat; flew
        // remembers that somebody took off at all.
        for (const auto& [sid, part] : run.parts) {
            flying = flying || (part.flew && m_seats.count(sid));
            flew = flew || part.flew;
        }
        // With startAt 301 and nobody launched, the debrief goes out from second 601. Once
        // somebody has flown, it goes out at the first tick that finds no launched player in a
        // seat.
        if (!flying && (flew || now >= run.startAt + kLateSeconds)) SendScenarioDebrief();
    }
    return true;
}

// Called for each part at the start, and again for a player who becomes prepared later. The
// conditions below let unsuitable sessions pass without effect, so callers need not test them, but
// m_scenario must be set.
void HostCore::LaunchScenarioPilot(int sid) {
    ScenarioRun& run = *m_scenario;
    ScenarioPart& part = run.parts[sid];
    const auto it = m_sessions.find(sid);
    if (it == m_sessions.end() || it->second.phase != Phase::Online || part.role < 0 || !part.prepared ||
        part.group < 0 || part.flew || m_seats.count(sid))
        return;
    Session& s = it->second;
    const HostPlayer* p = PlayerOf(s);
    if (!p) return;
    // He takes off from his group's field in his group's aircraft.
    const ScenarioGroupDef& g = run.def.groups[static_cast<size_t>(part.group)];
    // Room numbers hold the country in the thousands: country 2 and field 14 give 2014.
    // OnScenarioMessage takes the field back with % 1000.
    const int32_t room = p->country * 1000 + g.field;
    if (s.room != room) MoveTo(sid, room);
    // The message counts types from 1, while ready.plane counts from 0.
    Send(sid, HostOut(0, 3).Num2(g.type + 1));
    s.ready.plane = g.type;
    // The record must be copied before Launch, because the debrief reports only what was added
    // after this point.
    part.kills = p->kills;
    part.lost = p->lost;
    part.score = p->fighterScore;
    part.flew = true;
    Launch(sid, s);
}

// started is set before the launches, so FliesInScenario already answers false while they run.
void HostCore::StartScenario() {
    ScenarioRun& run = *m_scenario;
    run.started = true;
    Note("scenario " + run.def.name + " starts");
    // The session numbers are copied first, so that no launch runs inside a loop over parts.
    std::vector<int> sessions;
    for (const auto& [sid, part] : run.parts) sessions.push_back(sid);
    for (const int sid : sessions) LaunchScenarioPilot(sid);
}

// Works in two passes: the first adds up the results by player, group and side, the second sends
// them. The totals stand in every player's message, so they must be complete before the first is
// sent.
void HostCore::SendScenarioDebrief() {
    ScenarioRun& run = *m_scenario;
    run.debriefed = true;
    const ScenarioDef& d = run.def;
    // The first side of the debrief is the offensive force. Without a target destroyed the
    // defence has held: a victory for the second side.
    const int flags = 2 | 8;
    struct SideTotals {
        int victories = 0, losses = 0;
    } totals[2];
    struct Result {
        int sorties = 0, victories = 0, losses = 0;
    };
    std::vector<Result> groups(d.groups.size());
    std::map<int, Result> own;
    for (const auto& [sid, part] : run.parts) {
        const auto it = m_sessions.find(sid);
        const HostPlayer* p = it == m_sessions.end() ? nullptr : PlayerOf(it->second);
        // Only a launched player whose session and record still exist adds to the totals.
        if (!p || !part.flew || part.group < 0) continue;
        // One sortie, and the growth of the record since take-off: 12 kills then and 14 now make 2
        // victories.
        Result r{1, p->kills - part.kills, p->lost - part.lost};
        own[sid] = r;
        Result& g = groups[static_cast<size_t>(part.group)];
        g.sorties += r.sorties;
        g.victories += r.victories;
        g.losses += r.losses;
        totals[d.groups[static_cast<size_t>(part.group)].side].victories += r.victories;
        totals[d.groups[static_cast<size_t>(part.group)].side].losses += r.losses;
    }
    for (const auto& [sid, part] : run.parts) {
        const auto it = m_sessions.find(sid);
        // Staff officers and players who never took off get the debrief too, with zeros of their
        // own; those without a role get none.
        if (it == m_sessions.end() || it->second.phase != Phase::Online || part.role == -2) continue;
        const HostPlayer* p = PlayerOf(it->second);
        const Result mine = own.count(sid) ? own[sid] : Result{};
        // A score that has fallen since take-off gives 0 points, not a negative number.
        const int points = p && part.flew ? std::max(0, p->fighterScore - part.score) : 0;
        HostOut m(16, 7);
        m.Byte(d.pairing).Byte(flags).Num5(points).Byte(mine.sorties).Byte(mine.victories).Byte(0).Byte(0);
        for (int side = 0; side < 2; ++side) {
            int count = 0;
            // The count goes ahead of the entries, so the groups of the side are counted before
            // they are written.
            for (const ScenarioGroupDef& g : d.groups) count += g.side == side;
            m.Byte(count);
            for (size_t i = 0; i < d.groups.size(); ++i) {
                if (d.groups[i].side != side) continue;
                m.Str(d.groups[i].name).Byte(groups[i].sorties).Byte(groups[i].victories).Byte(groups[i].losses);
            }
            m.Byte(static_cast<int>(d.targets[side].size()));
            for (const std::string& t : d.targets[side]) m.Str(t).Byte(0);
        }
        m.Byte(1).Byte(1).Byte(flags).Num5(points);
        // No bombs fell: the offensive's bombing is 0 percent, the defence had none to drop.
        m.Num2(totals[0].victories).Num2(totals[0].losses).Byte(0);
        m.Num2(totals[1].victories).Num2(totals[1].losses).Byte(101);
        m.Byte(1).Str("The raid was turned back before it reached the coast.");
        Send(sid, m);
    }
    Note("scenario " + d.name + " debriefed");
}

// Returns false only for another class or when no scenario is scheduled, which leaves the message
// to other handlers. Any other class 16 message counts as handled, even one that gets no answer.
bool HostCore::OnScenarioMessage(int sid, Session& s, int cls, int kind, CHostMessage& msg) {
    if (cls != 16 || !m_scenario) return false;
    ScenarioRun& run = *m_scenario;
    const ScenarioDef& d = run.def;
    const HostPlayer* p = PlayerOf(s);
    if (!p || s.arena == 0) return true;
    // The first message creates the part, with no group and no role. Such a part is passed over by
    // the launch and by the debrief.
    ScenarioPart& part = run.parts[sid];
    // A player of neither country gets -1, which matches no group: his lists are empty and
    // groupHere finds nothing.
    const int side = p->country == d.offensive ? 0 : p->country == d.defensive ? 1 : -1;
    // The group of the player's side at the ready room he is in.
    const auto groupHere = [&] {
        // The first match wins when two groups of a side share a field.
        for (size_t i = 0; i < d.groups.size(); ++i)
            if (d.groups[i].side == side && IsReadyRoomNumber(s.room) && d.groups[i].field == s.room % 1000)
                return static_cast<int>(i);
        return -1;
    };
    // Gives 2 when the side has no such places, 1 when they are full and 0 when some are free.
    // With 10 places, 9 taken gives 0 and 10 gives 1. The test for no places must come first, or 0
    // of 0 would read as full.
    const auto status = [&](int forSide, bool bomber, bool gunners) {
        int places = 0, taken = 0;
        for (size_t i = 0; i < d.groups.size(); ++i) {
            const ScenarioGroupDef& g = d.groups[i];
            if (g.side != forSide || g.bomber != bomber) continue;
            places += gunners ? g.gunnerPlaces : g.pilotPlaces;
            taken += gunners ? run.taken[i].gunners : run.taken[i].pilots;
        }
        return places == 0 ? 2 : taken >= places ? 1 : 0;
    };
    switch (kind) {
        case 1: {
            HostOut m(16, 1);
            m.Str(d.description).Byte(static_cast<int>(d.lines.size()));
            for (const std::string& line : d.lines) m.Str(line);
            // Countries are 1 to 3 in the definition but sent as 0 to 2. The four states that
            // follow are fighter pilots, fighter gunners, bomber pilots and bomber gunners, in
            // that order.
            m.Byte(d.pairing).Byte(d.offensive - 1);
            for (const bool bomber : {false, true})
                for (const bool gunners : {false, true}) m.Byte(status(0, bomber, gunners));
            m.Byte(d.defensive - 1);
            for (const bool bomber : {false, true})
                for (const bool gunners : {false, true}) m.Byte(status(1, bomber, gunners));
            // The side offered: the player's own when he holds one of the two.
            const int offered = side == 0 ? d.offensive - 1 : d.defensive - 1;
            // A player of neither country is offered the defensive side, since only side 0 selects
            // the offensive one.
            m.Byte(offered);
            Send(sid, m);
            return true;
        }
        // Lists the groups of the player's own side with their places. Turning the pairing flips
        // its lowest bit, so 4 and 5 change places and the value stays within 0 to 7.
        case 2: {
            HostOut m(16, 2);
            int count = 0;
            for (const ScenarioGroupDef& g : d.groups) count += g.side == side;
            // The force shown is the player's: the pairing turned round for the defence.
            m.Byte(side == 1 ? d.pairing ^ 1 : d.pairing).Byte(count);
            for (size_t i = 0; i < d.groups.size(); ++i) {
                const ScenarioGroupDef& g = d.groups[i];
                if (g.side != side) continue;
                m.Str(g.name).Num2(g.field).Byte(g.type).Byte(run.taken[i].pilots).Byte(g.pilotPlaces);
                m.Num2(run.taken[i].gunners).Num2(g.gunnerPlaces);
            }
            Send(sid, m);
            return true;
        }
        case 3: {
            const int g = groupHere();
            if (g < 0) {
                SendError(sid, 23, 3, 16, 3);
                return true;
            }
            const ScenarioGroupDef& def = d.groups[static_cast<size_t>(g)];
            const ScenarioRun::Taken& t = run.taken[static_cast<size_t>(g)];
            // The plain number is the fallback. The name replaces it only if number and country
            // both match a field of the arena.
            std::string field = "Field " + std::to_string(def.field);
            for (const Field& f : FieldsOf(s.arena))
                if (f.number == def.field && f.country == p->country) field = f.name;
            Send(sid, HostOut(16, 3).Str(def.name).Byte(t.pilots).Byte(def.pilotPlaces).Num2(t.gunners)
                          .Num2(def.gunnerPlaces).Byte(t.staff).Str(field));
            return true;
        }
        case 4: {
            int16_t pilot = 0;
            const int g = groupHere();
            // The length is checked before the byte is read. A pilot or gunner cannot choose
            // again, but a staff officer still may, his role being -1.
            if (msg.GetTextLength() - msg.GetPosition() < 1 || g < 0 || part.role >= 0) {
                Note("session " + std::to_string(sid) + ": scenario role refused");
                return true;
            }
            msg.GetByte(pilot);
            ScenarioRun::Taken& t = run.taken[static_cast<size_t>(g)];
            const ScenarioGroupDef& def = d.groups[static_cast<size_t>(g)];
            // Only the value 1 asks for a pilot's place; any other value is taken as gunner.
            if (pilot == 1 ? t.pilots >= def.pilotPlaces : t.gunners >= def.gunnerPlaces) {
                SendError(sid, 23, 3, 16, 4);
                return true;
            }
            (pilot == 1 ? t.pilots : t.gunners)++;
            // Group and role are set together, so a role of 0 or 1 always comes with a valid
            // group.
            part.group = g;
            part.role = pilot == 1 ? 1 : 0;
            Note("session " + std::to_string(sid) + ": takes a " + (pilot == 1 ? "pilot" : "gunner") +
                 " place in " + def.name);
            return true;
        }
        case 5: {
            // Runs only for a player without a role, so repeating the message does not count him
            // as staff twice.
            if (part.role == -2) {
                // A staff officer of the group at his field.
                const int g = groupHere();
                if (g < 0) {
                    SendError(sid, 23, 3, 16, 5);
                    return true;
                }
                part.group = g;
                part.role = -1;
                run.taken[static_cast<size_t>(g)].staff++;
                Note("session " + std::to_string(sid) + ": staff officer of " + d.groups[static_cast<size_t>(g)].name);
            }
            if (part.group < 0) return true;
            part.prepared = true;
            // Stays 0 once the scenario has started, or before the first Tick has fixed the start.
            int64_t left = 0;
            if (run.clockStarted && !run.started) left = std::max<int64_t>(0, run.startAt - m_now);
            // Seconds are rounded up to whole minutes, so 61 gives 2, 60 gives 1 and 0 stays 0. A
            // longer wait is sent as 84, though a start may lie 200 minutes ahead.
            Send(sid, HostOut(16, 5).Str(d.groups[static_cast<size_t>(part.group)].name)
                          .Byte(static_cast<int>(std::min<int64_t>(84, (left + 59) / 60)))
                          .Byte(part.role == 1 ? 1 : 0)
                          .Num2(d.channel));
            // A pilot or gunner ready after the start takes off at once.
            if (run.started && !run.debriefed) LaunchScenarioPilot(sid);
            return true;
        }
        case 6:
            Note("session " + std::to_string(sid) + ": reserves planes for his squadron");
            return true;
        default: return true;
    }
}

}  // namespace host
