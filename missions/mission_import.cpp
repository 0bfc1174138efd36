// Import of the older four-file mission form: "txt" (groups and flight plans), "scr"
// (scoring priorities), "hdr" (title and short description) and "des" (long
// description). The import derives what the old form did not store: the era, the
// theater, the forces of the sides and the nationalities of the groups.
#include <algorithm>
#include <cstdio>
#include <fstream>
#include <sstream>
#include <vector>

#include "missions/mission.h"
#include "platform/base/files.h"
#include "platform/base/string_table.h"

namespace {

// The lines of a plain text file (line ends removed; CR LF and LF accepted); false when
// the file cannot be opened.
// When asked, tells whether the last line ended with a line end.
bool ReadTextLines(const std::string& name, std::vector<std::string>* lines, bool* lastEnded = nullptr) {
    std::ifstream in(platform::ToHostPath(name), std::ios::binary);
    if (!in) {
        return false;
    }
    std::string line;
    lines->clear();
    bool ended = false;
    while (std::getline(in, line)) {
        ended = !in.eof();  // getline stopped at a line end, not at the end of the file
        if (!line.empty() && line.back() == '\r') {
            line.pop_back();
        }
        lines->push_back(line);
    }
    if (lastEnded) {
        *lastEnded = ended;
    }
    return true;
}

// Reads numbers into the variables as far as the line holds them (the others keep their
// previous values); returns how many were read.
int ReadNumbers(const std::string& line, int32_t* vars, int max) {
    std::istringstream in(line);
    int n = 0;
    long long value = 0;
    while (n < max && (in >> value)) {
        vars[n++] = static_cast<int32_t>(std::clamp<long long>(value, INT32_MIN, INT32_MAX));
    }
    return n;
}

int32_t Recentre(int32_t c) {
    return c % 0x100000 + 0x100000;
}

// Reads the lines of one file in order; past the end every line is empty.
struct LineCursor {
    const std::vector<std::string>* lines = nullptr;
    size_t next = 0;
    const std::string& Next() {
        static const std::string kNone;
        if (!lines || next >= lines->size()) {
            ++next;
            return kNone;
        }
        return (*lines)[next++];
    }
};

// Fills a message text of the string resources with one argument. The text may come from a
// language catalogue, so it is never used as a printf format: %% is a percent sign, the
// first %s or %d (optional '0' flag and width) takes the argument, later ones take nothing,
// and anything else is kept as it stands.
std::string FillMessage(const std::string& text, const std::string& argument) {
    std::string out;
    bool used = false;
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] != '%') {
            out += text[i];
            continue;
        }
        if (i + 1 < text.size() && text[i + 1] == '%') {
            out += '%';
            ++i;
            continue;
        }
        size_t j = i + 1;
        while (j < text.size() && text[j] >= '0' && text[j] <= '9') {
            ++j;
        }
        if (j >= text.size() || (text[j] != 's' && text[j] != 'd')) {
            out += '%';
            continue;
        }
        if (!used) {
            out += argument;
            used = true;
        }
        i = j;
    }
    return out;
}

}  // namespace

int CMission::TheaterOfOldAirfield(int airfield) {
    if (airfield >= 1 && airfield <= 11) return 2;
    if (airfield >= 12 && airfield <= 19) return 6;
    if (airfield == 20 || airfield == 22) return 3;
    if (airfield == 21 || airfield == 23) return 2;
    if (airfield >= 24 && airfield <= 40) return 0;
    if (airfield >= 41 && airfield <= 55) return 4;
    if (airfield >= 61 && airfield <= 72) return 5;
    if (airfield >= 78 && airfield <= 90) return 1;
    return -1;
}

int CMission::PriorityOfOldCode(int32_t value) {
    uint32_t low = static_cast<uint32_t>(value) & 0xFFFF;
    if (low & 2) return 2;
    if (low & 9) return 1;
    return 0;
}

int CMission::ImportOldMission(const std::string& fileName) {
    CMission fresh;
    fresh.m_writeKey = m_writeKey;
    int rc = fresh.ImportOldMissionInto(fileName);
    if (rc != 0) {
        return rc;
    }
    SwapContents(fresh);
    return kMissionOk;
}

int CMission::ImportOldMissionInto(const std::string& fileName) {
    RegisterMissionStrings();
    if (fileName.size() < 3) {
        return kImportNoTxtFile;
    }
    std::string base = fileName.substr(0, fileName.size() - 3);
    std::vector<std::string> txt, scr, hdr, des;
    if (!ReadTextLines(base + "txt", &txt)) {
        ShowMissionMessage(FillMessage(LoadString(20569), base + "txt"));
        return kImportNoTxtFile;
    }
    bool haveScr = ReadTextLines(base + "scr", &scr);

    LineCursor in{&txt};
    int32_t first[3] = {0, 0, 0};
    if (ReadNumbers(in.Next(), first, 3) != 3) {
        return kImportBadFirstLine;
    }
    int32_t groupCount = first[0];
    if (groupCount < 1) {
        return kImportBadFirstLine;
    }
    while (m_core.groupCapacity < groupCount) {
        if (GrowGroups() != 0) {
            return kMissionNoSpace;
        }
    }
    m_core.groupCount = groupCount;
    m_core.playerGroup = (first[1] < 0 || first[1] >= groupCount) ? 0 : first[1];
    int32_t playerPosition = first[2];
    m_core.groups[m_core.playerGroup].playerPlace = playerPosition;

    // The reading variables of each kind of line keep their values from line to line.
    int32_t groupLine1[4] = {}, groupLine2[4] = {}, variationLine[1] = {}, lineA[1] = {};
    int32_t lineB[4] = {}, lineC[4] = {}, waypointLine[6] = {}, targetLine[6] = {};
    int32_t scrLine[2] = {};

    for (int g = 0; g < groupCount; ++g) {
        MissionGroupInfo& info = m_core.groups[g];
        ReadNumbers(in.Next(), groupLine1, 4);
        SetGroupCode(g, std::to_string(groupLine1[0]));
        SetGroupName(g, "F" + std::to_string(groupLine1[0]));
        SetGroupInsignia(g, "");
        GroupPlan* plan0 = m_core.Plan(g, 0);
        plan0->planeCount = groupLine1[1];
        info.side = groupLine1[2];
        int32_t groupFuel = groupLine1[3];

        ReadNumbers(in.Next(), groupLine2, 4);
        switch (groupLine2[0]) {
            case 0: plan0->skill = 0; plan0->morale = 1; plan0->attentiveness = 1; break;
            case 1: plan0->skill = 2; plan0->morale = 2; plan0->attentiveness = 2; break;
            case 2: plan0->skill = 3; plan0->morale = 2; plan0->attentiveness = 3; break;
            default: break;
        }
        info.associatedGroup = groupLine2[1];
        info.interceptPreference = groupLine2[2];
        plan0->formation = groupLine2[3];
        if (g == m_core.playerGroup) {
            info.playerRole = playerPosition == 0 ? 3 : 2;
        } else {
            info.playerRole = 0;
        }

        ReadNumbers(in.Next(), variationLine, 1);
        if (g == 0) {
            int32_t variations = std::max(variationLine[0], 1);
            while (m_core.variationCapacity < variations) {
                if (GrowVariations() != 0) {
                    return kMissionNoSpace;
                }
            }
            m_core.variationCount = variations;
        }

        for (int v = 0; v < m_core.variationCount; ++v) {
            GroupPlan* plan = m_core.Plan(g, v);
            plan0 = m_core.Plan(g, 0);
            plan->planeCount = plan0->planeCount;
            plan->formation = plan0->formation;
            plan->skill = plan0->skill;
            ReadNumbers(in.Next(), lineA, 1);
            plan->groupBits = lineA[0];

            int numbers = ReadNumbers(in.Next(), lineB, 4);
            plan->baseAirfield = lineB[0];
            plan->planeType = lineB[1];
            plan->recoveryAirfield = 0;
            int32_t n = std::max(lineB[2], 0);
            if (n > kMaxPlanWaypoints - 2) {
                return kMissionNoSpace;
            }
            while (plan->waypointCapacity < n + 2) {
                if (GrowWaypoints(g, v) != 0) {
                    return kMissionNoSpace;
                }
                plan = m_core.Plan(g, v);
            }
            plan->waypointCount = n + 2;
            plan->fuel = numbers == 4 ? lineB[3] : groupFuel;

            for (int w = 0; w < n + 2; ++w) {
                InitWaypoint(g, v, w);
            }
            ReadNumbers(in.Next(), lineC, 4);
            MissionWaypoint& start = plan->waypoints[0];
            start.x = Recentre(lineC[0]);
            start.y = Recentre(lineC[1]);
            start.altitude = lineC[2];
            start.speed = lineC[3];
            start.action = kActionStart;
            for (int k = 1; k <= n; ++k) {
                ReadNumbers(in.Next(), waypointLine, 6);
                in.Next();  // the line after each waypoint is not used
                MissionWaypoint& wp = plan->waypoints[k];
                wp.x = Recentre(waypointLine[0]);
                wp.y = Recentre(waypointLine[1]);
                wp.altitude = waypointLine[2];
                wp.speed = waypointLine[3];
                wp.action = waypointLine[4];
            }
            for (int t = 0; t < 2; ++t) {
                ReadNumbers(in.Next(), targetLine, 6);
                GroupTarget& target = t == 0 ? plan->primary : plan->secondary;
                target.x = Recentre(targetLine[0]);
                target.y = Recentre(targetLine[1]);
                target.z = targetLine[2];
                target.objectType = targetLine[3];
                target.objectId = targetLine[4];
                target.regionRadius = targetLine[5];
                target.facilityKind = -1;
                target.facilityNumber = -1;
            }
            MissionWaypoint& end = plan->waypoints[n + 1];
            end.x = start.x;
            end.y = start.y;
            end.altitude = 0;
            end.speed = 0;
            end.action = kActionEnd;

            if (haveScr) {
                // The scoring file is read from its start for every plan.
                LineCursor s{&scr};
                auto m = [&]() {
                    ReadNumbers(s.Next(), scrLine, 2);
                    return scrLine[1];
                };
                s.Next();
                for (int k = 1; k <= n; ++k) {
                    plan->waypoints[k].priority = PriorityOfOldCode(m());
                }
                int32_t a = m();
                int32_t b = m();
                plan->primary.priority = PriorityOfOldCode(m() | a);
                plan->secondary.priority = PriorityOfOldCode(m() | b);
                int32_t a2 = m();
                int32_t b2 = m();
                plan->priority = PriorityOfOldCode(a2 | b2);
                plan->recoveryPriority = PriorityOfOldCode(m());
                plan->waypoints[n + 1].priority = plan->recoveryPriority;
            }
        }
    }

    // What a flight indexes by must be sound even in an old file.
    for (int g = 0; g < groupCount; ++g) {
        const MissionGroupInfo& info = m_core.groups[g];
        if (info.associatedGroup < -1 || info.associatedGroup >= groupCount) {
            return kImportBadFirstLine;
        }
        for (int v = 0; v < m_core.variationCount; ++v) {
            const GroupPlan* plan = m_core.Plan(g, v);
            if (plan->planeCount < 0 || plan->planeCount > kMaxGroupPlanes || plan->planeType < -4 ||
                plan->planeType >= kPlaneTypeTotal) {
                return kImportBadFirstLine;
            }
        }
    }

    if (ReadTextLines(base + "hdr", &hdr)) {
        auto trimmed = [](std::string text) {
            while (!text.empty() && (text.back() == ' ' || text.back() == '\t' || text.back() == '\r' ||
                                     text.back() == '\n')) {
                text.pop_back();
            }
            return text;
        };
        if (hdr.size() < 1) {
            ShowMissionMessage("Title not found");
        } else {
            m_title = trimmed(hdr[0]);
        }
        if (hdr.size() < 2) {
            ShowMissionMessage("Description not found");
        } else {
            m_shortDescription = trimmed(hdr[1]);
        }
    }
    bool desEndsLine = false;
    if (ReadTextLines(base + "des", &des, &desEndsLine)) {
        for (size_t i = 0; i < des.size(); ++i) {
            m_longDescription += des[i];
            if (i + 1 < des.size() || desEndsLine) {
                m_longDescription += '\n';  // a last line without a line end gets none
            }
        }
    }

    // Era: WWI unless a type says otherwise.
    m_core.era = 1;
    for (int g = 0; g < groupCount; ++g) {
        int type = m_core.Plan(g, 0)->planeType;
        bool wwi = IsPlaneAllowed(5, type) || IsPlaneAllowed(6, type);
        bool wwii = false;
        for (int f = 1; f <= 4; ++f) {
            wwii = wwii || IsPlaneAllowed(f, type);
        }
        if (!wwi && wwii) {
            m_core.era = 0;
        }
        if (!wwi && !wwii) {
            m_core.era = 2;
            break;
        }
    }
    // Theater: from the first group whose base airfield is known.
    m_core.theater = 1;
    for (int g = 0; g < groupCount; ++g) {
        int n = (m_core.Plan(g, 0)->baseAirfield - 1) % 90 + 1;
        int theater = TheaterOfOldAirfield(n);
        if (theater != -1) {
            m_core.theater = theater;
            break;
        }
    }
    int f1, f2;
    switch (m_core.era) {
        case 0:
            if (m_core.theater >= 4 && m_core.theater <= 6) {
                f1 = 3, f2 = 4;
            } else {
                f1 = 1, f2 = 2;
            }
            break;
        case 1: f1 = 5, f2 = 6; break;
        default: f1 = 7, f2 = 8; break;
    }
    m_core.sideForce = {0, 0, 0};
    int groupsOfSide[3] = {0, 0, 0};
    for (int g = 0; g < groupCount; ++g) {
        int side = m_core.groups[g].side;
        if (side < 1 || side > 3) {
            continue;
        }
        groupsOfSide[side - 1] += 1;
        int type = m_core.Plan(g, 0)->planeType;
        bool a1 = IsPlaneAllowed(f1, type);
        bool a2 = IsPlaneAllowed(f2, type);
        if (a1 && !a2) {
            m_core.sideForce[side - 1] = f1;
        } else if (a2 && !a1) {
            m_core.sideForce[side - 1] = f2;
        }
    }
    for (int s = 0; s < 3; ++s) {
        if (groupsOfSide[s] > 0 && m_core.sideForce[s] == 0) {
            m_core.sideForce[s] = f1;
        }
    }
    for (int g = 0; g < groupCount; ++g) {
        MissionGroupInfo& info = m_core.groups[g];
        if (info.side >= 1 && info.side <= 3) {
            info.nationality = DefaultNationalityForForce(m_core.sideForce[info.side - 1]);
        }
    }
    return kMissionOk;
}
