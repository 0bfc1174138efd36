// The host's airfields, radar, reports and mission assignments. Each arena keeps its world's
// airfields (read from the world's source, world/<stem>.txt of the data folder) with their
// states: the list (2,0), a move to a closed or wrecked field's ready room refused, the radar
// contacts (2,27) of the players around a centre, the strategic report ((2,18) the countries,
// (2,11) the factories and depots), the after-action report (2,31)/(2,29), and the missions
// it assigns ((15,0) defensive, (15,1) offensive, (15,2) tactical; (15,3) declined).
#include <algorithm>
#include <cmath>
#include <limits>

#include "tools/host/host_core.h"
#include "tools/worldgen/theater_source.h"

namespace host {

namespace {

constexpr int32_t kSector = 32768;  // map units of one sector
constexpr int kGridSide = 16;

// The stem is the terrain name up to its first dot, or the whole name when it has none. An unknown
// arena, or one whose theater index is out of range, gives an empty string, which LoadTheater
// takes as having no world.
std::string TheaterStemOf(int arena) {
    for (const HostArena& a : HostArenas()) {
        if (a.number != arena || a.theater < 0 || size_t(a.theater) >= HostTheaters().size()) continue;
        const std::string& terrain = HostTheaters()[size_t(a.theater)].terrain;
        return terrain.substr(0, terrain.find('.'));
    }
    return {};
}

// Reads and parses the source again on each call, and drops the error text, so a caller learns
// only that there is no world.
bool LoadTheater(const std::string& dataDir, int arena, worldgen::TheaterSource* out) {
    const std::string stem = TheaterStemOf(arena);
    if (stem.empty()) return false;
    std::string error;
    return worldgen::ReadTheaterSource(dataDir + "/world/" + stem + ".txt", out, &error);
}

int32_t MapUnits(const worldgen::WorldScale& scale, double km) { return scale.FineX(km) / 16; }

// Degrees from north, clockwise, from one map point to another.
int HeadingTo(int32_t x0, int32_t y0, int32_t x1, int32_t y1) {
    // The east difference goes first into atan2, so north comes out as 0 and east as 90. Two equal
    // points give 0.
    const double a = std::atan2(double(x1) - x0, double(y1) - y0) * 180.0 / M_PI;
    // atan2 gives -180 to 180; adding a full turn before the remainder keeps the result in 0..359.
    // Due west is -90, so 270.
    return (int(std::lround(a)) + 360) % 360;
}

// Yards between two map points (a map unit is 16 world units of a 2^kWorldExp theater; the
// host counts a sector, 32,768 map units, as 10 km like the sample worlds do).
int32_t YardsBetween(int32_t x0, int32_t y0, int32_t x1, int32_t y1) {
    // One sector apart is 10,000 m, so 10,936 yards.
    const double d = std::hypot(double(x1) - x0, double(y1) - y0) / kSector * 10000.0 * 1.0936;
    // The cap keeps the conversion to 32 bits in range.
    return int32_t(std::min(d, 1e9));
}

}  // namespace

// Loads an arena's airfields at the first call and hands out the kept list afterwards. Code that
// changes a field's state through the reference changes what the later messages see.
std::vector<HostCore::Field>& HostCore::FieldsOf(int arena) {
    auto it = m_fields.find(arena);
    if (it != m_fields.end()) return it->second;
    // The entry is made before the load, so an arena without a world keeps an empty list: the file
    // is not tried again and the note is written once.
    std::vector<Field>& fields = m_fields[arena];
    worldgen::TheaterSource t;
    if (!LoadTheater(m_settings.dataDir, arena, &t)) {
        Note("arena " + std::to_string(arena) + ": no world for its airfields");
        return fields;
    }
    const worldgen::WorldScale scale = worldgen::ScaleOf(t);
    for (const worldgen::Site& site : t.sites) {
        if (site.kind != worldgen::SiteKind::Airfield) continue;
        Field f;
        f.number = site.number;
        f.name = site.name;
        f.x = MapUnits(scale, site.at.x);
        f.y = MapUnits(scale, site.at.y);
        // Rounding comes before the remainder, so a heading of 359.6 becomes 0 and not 360.
        f.heading = int(std::lround(site.heading)) % 360;
        f.country = site.country;
        fields.push_back(std::move(f));
    }
    return fields;
}

// x and y come in units 16 times finer than the map units of the fields; PlayerPosition divides
// them. With flying false the stored point is ignored and the player counts as being at his field.
void HostCore::SetPlayerPosition(int session, int32_t x, int32_t y, bool flying) {
    m_positions[session] = Position{x, y, flying};
}

// Gives the position in map units, from the air if he flies, else from his ready room's field. On
// false the outputs are left as they were. Being const it can't load the airfields, so a caller
// must have called FieldsOf for the arena first.
bool HostCore::PlayerPosition(int sid, int32_t* x, int32_t* y) const {
    const auto p = m_positions.find(sid);
    if (p != m_positions.end() && p->second.flying) {
        *x = p->second.x / 16;
        *y = p->second.y / 16;
        return true;
    }
    // On the ground: at the field of his ready room.
    const auto s = m_sessions.find(sid);
    // A room number is country x 1000 + field, so 2007 is field 7 of country 2.
    if (s == m_sessions.end() || !IsReadyRoomNumber(s->second.room)) return false;
    const auto fields = m_fields.find(s->second.arena);
    if (fields == m_fields.end()) return false;
    for (const Field& f : fields->second)
        if (f.number == s->second.room % 1000) {
            *x = f.x;
            *y = f.y;
            return true;
        }
    return false;
}

// Returns true when the message is dealt with here, by an answer, a refusal or silence. False
// leaves it to the caller, and that includes a permitted move to a ready room, which is only
// checked here.
bool HostCore::OnFieldMessage(int sid, Session& s, int cls, int kind, CHostMessage& msg) {
    const auto left = [&] { return msg.GetTextLength() - msg.GetPosition(); };
    const HostPlayer* self = PlayerOf(s);
    const int country = self ? self->country : 0;
    if (cls == 3 && kind == 2) {
        // A move to a ready room: the field must be the player's country's and in service.
        if (left() < 4) return false;
        const int32_t room = msg.GetNumber(3);
        // The room number has been read only to check it. The position goes back before any of the
        // returns below, so that whoever carries out the move can read it again.
        msg.SetPosition(2);
        if (!IsReadyRoomNumber(room)) return false;
        // An arena without a world of its own takes any field number.
        if (FieldsOf(s.arena).empty()) return false;
        for (const Field& f : FieldsOf(s.arena)) {
            if (f.number != room % 1000) continue;
            // Room 2007 needs field 7 to belong to country 2. A field held by another country ends
            // the search and gets the same refusal as a number that is not in the list.
            if (f.country != room / 1000) break;
            if (f.status == 1) {
                SendError(sid, 26, 2, 3, 2);
                return true;
            }
            if (f.status == 2) {
                SendError(sid, 26, 3, 3, 2);
                return true;
            }
            Note("session " + std::to_string(sid) + ": to the ready room of " + f.name);
            return false;
        }
        SendError(sid, 23, 2, 3, 2);
        return true;
    }
    if (cls == 2 && kind == 0) {
        const std::vector<Field>& fields = FieldsOf(s.arena);
        HostOut m(2, 0);
        // The count sent and the loop share the cap of 99, so the number announced matches the
        // entries that follow.
        m.Num2(int(std::min<size_t>(fields.size(), 99)));
        for (size_t i = 0; i < std::min<size_t>(fields.size(), 99); ++i) {
            const Field& f = fields[i];
            // Status and country share one number: status 2 of country 3 is 35. The country has
            // the low four bits and so must stay below 16.
            m.Num2(f.number).Byte(f.fuel).Byte(f.ammunition).Byte(f.maintenance).Num5(f.status * 16 + f.country).Str(f.name);
        }
        Send(sid, m);
        return true;
    }
    if (cls == 2 && kind == 27) {
        if (left() < 10) return false;
        const int32_t cx = msg.GetNumber(4), cy = msg.GetNumber(4);
        if (cx <= 0 || cy <= 0) return false;
        // The grid starts eight sectors before the centre's. A centre in sector 20 gives origin
        // 12, covers sectors 12 to 27 and puts the centre in column 8.
        const int32_t originX = cx / kSector - 8, originY = cy / kSector - 8;
        // Called only to load the list: PlayerPosition looks the fields up but can't load them,
        // and players on the ground would otherwise be missing from the contacts.
        FieldsOf(s.arena);
        // Each cell's counts: enemies in byte 1, the player's own side in byte 0.
        std::map<int, std::pair<int, int>> cells;
        // The asking player is not left out, so he counts among his own side.
        for (const auto& [other, o] : m_sessions) {
            if (o.phase != Phase::Online || o.arena != s.arena) continue;
            int32_t x = 0, y = 0;
            if (!PlayerPosition(other, &x, &y)) continue;
            const int32_t column = x / kSector - originX, row = y / kSector - originY;
            // Contacts outside the 16 x 16 grid around the centre have no cell.
            if (column < 0 || column >= kGridSide || row < 0 || row >= kGridSide) continue;
            const HostPlayer* p = nullptr;
            for (const HostPlayer& hp : m_settings.players)
                if (hp.name == o.name) p = &hp;
            auto& cell = cells[row * kGridSide + column];
            // A player without a record in the settings counts as an enemy.
            if (p && p->country == country) ++cell.second;
            else ++cell.first;
        }
        HostOut m(2, 27);
        m.Num2(int(std::min<size_t>(cells.size(), 99)));
        int n = 0;
        for (const auto& [at, counts] : cells) {
            if (++n > 99) break;
            const uint32_t row = uint32_t(at / kGridSide), column = uint32_t(at % kGridSide);
            // Column 8, row 8 with one enemy and two of his own side gives 134742274. The counts
            // stop at 127 so that neither spills into its neighbour, and a column of at most 15
            // keeps the number positive as an int.
            const uint32_t v = column << 24 | row << 16 | uint32_t(std::min(counts.first, 127)) << 8 |
                               uint32_t(std::min(counts.second, 127));
            m.Num5(int(v));
        }
        Send(sid, m);
        return true;
    }
    if (cls == 2 && kind == 11) {
        // The strategic report: the countries' totals, then the facilities.
        CHostMessage none;
        // Answers as if the player had also asked for (2,18), so the totals go out ahead of the
        // facilities.
        OnBoardMessage(sid, s, 2, 18, none);
        worldgen::TheaterSource t;
        HostOut m(2, 11);
        if (LoadTheater(m_settings.dataDir, s.arena, &t)) {
            const worldgen::WorldScale scale = worldgen::ScaleOf(t);
            const std::vector<Field>& fields = FieldsOf(s.arena);
            int count = 0;
            std::vector<std::tuple<std::string, int, int, std::string>> list;
            for (const worldgen::Site& site : t.sites) {
                if (site.kind != worldgen::SiteKind::Factory && site.kind != worldgen::SiteKind::Depot) continue;
                const int32_t x = MapUnits(scale, site.at.x), y = MapUnits(scale, site.at.y);
                std::string near;
                int64_t best = std::numeric_limits<int64_t>::max();
                for (const Field& f : fields) {
                    // Squared distances are enough to compare. They need 64 bits, since two
                    // sectors squared is already 2^32.
                    const int64_t d = (int64_t(f.x) - x) * (int64_t(f.x) - x) + (int64_t(f.y) - y) * (int64_t(f.y) - y);
                    // On a tie the earlier field in the list stays; with no airfields the name
                    // stays empty.
                    if (d < best) best = d, near = f.name;
                }
                // The sector is cut to 0..31, so sector 33 would be sent as 1.
                list.emplace_back(site.name.substr(0, 40), (x / kSector) & 31, (y / kSector) & 31, near.substr(0, 40));
                if (++count == 80) break;
            }
            // The count goes before the entries, which is why they are gathered in a list first.
            m.Byte(int(list.size()));
            for (const auto& [name, sx, sy, near] : list) m.Str(name).Byte(sx).Byte(sy).Str(near).Str("Intact").Str("");
        } else {
            // Without a world the player still gets an answer, with no facilities in it.
            m.Byte(0);
        }
        Send(sid, m);
        return true;
    }
    if (cls == 2 && kind == 30) return true;  // the after-action report closed
    if (cls == 2 && kind == 31) {
        Send(sid, HostOut(2, 31));
        HostOut lines(2, 29);
        // The totals come from the player's record, which the flight code adds to as flights end
        // and victories are credited. A sender without a record gets an empty line.
        const std::string line = self ? "Sorties " + std::to_string(self->missions) + ", victories " +
                                            std::to_string(self->kills) + ", planes lost " + std::to_string(self->lost) + "."
                                      : std::string();
        lines.Byte(1).LongStr(line);
        Send(sid, lines);
        return true;
    }
    if (cls == 15 && kind == 3) return true;  // an assignment declined
    if (cls == 15 && kind >= 0 && kind <= 2) {
        const std::vector<Field>& fields = FieldsOf(s.arena);
        const Field* own = nullptr;
        // The field of his own ready room comes first, if it is his country's and has status 0;
        // otherwise the first such field in the list serves.
        if (IsReadyRoomNumber(s.room))
            for (const Field& f : fields)
                if (f.number == s.room % 1000 && f.country == country && f.status == 0) own = &f;
        for (const Field& f : fields)
            if (!own && f.country == country && f.status == 0) own = &f;
        if (!own) {
            SendError(sid, 26, 30, 15, kind);
            return true;
        }
        const auto planeIt = m_planes.find(sid);
        // Without a chosen plane: a fighter for the air missions, a bomber for the tactical.
        const int plane = planeIt != m_planes.end() ? planeIt->second : (kind == 2 ? 12 : 1);
        // The nearest enemy in the air or at his field.
        int32_t ex = 0, ey = 0;
        // -1 means no enemy found yet; a true distance can be 0, when both are at the same point.
        int64_t best = -1;
        for (const auto& [other, o] : m_sessions) {
            if (other == sid || o.phase != Phase::Online || o.arena != s.arena) continue;
            const HostPlayer* p = nullptr;
            for (const HostPlayer& hp : m_settings.players)
                if (hp.name == o.name) p = &hp;
            int32_t x = 0, y = 0;
            // Unlike the radar, this passes over players without a record. PlayerPosition comes
            // last, so x and y are set whenever the line is passed.
            if (!p || p->country == country || !PlayerPosition(other, &x, &y)) continue;
            const int64_t d = (int64_t(x) - own->x) * (int64_t(x) - own->x) + (int64_t(y) - own->y) * (int64_t(y) - own->y);
            if (best < 0 || d < best) best = d, ex = x, ey = y;
        }
        // Only the tactical mission can do without an enemy player, as its target is a field.
        if (kind != 2 && best < 0) {
            SendError(sid, 26, 30, 15, kind);
            return true;
        }
        // Hundreds of yards, held to 1..83: half a sector is 5,468 yards and gives 54, a whole
        // sector already gives 83. The 84 arises only for a tactical mission, whose message
        // doesn't carry the distance.
        const int distance = best < 0 ? 84 : std::clamp(YardsBetween(own->x, own->y, ex, ey) / 100, 1, 83);
        HostOut m(15, kind);
        if (kind == 0) {
            m.Num2(own->number).Num2(plane).Byte(distance).Byte(0).Byte(0).Byte(0);
        } else if (kind == 1) {
            m.Num2(own->number).Byte((ex / kSector) & 31).Byte((ey / kSector) & 31)
                .Num2(HeadingTo(own->x, own->y, ex, ey)).Num2(plane).Byte(distance).Byte(0).Byte(0).Byte(0);
        } else {
            const Field* target = nullptr;
            int64_t nearest = -1;
            for (const Field& f : fields) {
                // Fields of country 0 and those with status 1 are no targets; one with status 2
                // still is.
                if (f.country == country || f.country == 0 || f.status == 1) continue;
                const int64_t d = (int64_t(f.x) - own->x) * (int64_t(f.x) - own->x) + (int64_t(f.y) - own->y) * (int64_t(f.y) - own->y);
                if (nearest < 0 || d < nearest) nearest = d, target = &f;
            }
            if (!target) {
                SendError(sid, 26, 30, 15, kind);
                return true;
            }
            m.Num2(own->number).Num2(target->number).Num2(HeadingTo(own->x, own->y, target->x, target->y))
                .Byte(12).Num2(plane).Byte(0).Byte(0).Byte(0);
        }
        Send(sid, m);
        return true;
    }
    return false;
}

}  // namespace host
