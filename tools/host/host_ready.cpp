// The host's ready rooms: a player moves into the ready room of a field of his own country
// (3,2); there he asks for the types the arena flies (2,25) and those he may take at the
// field (2,2), chooses one (0,3), which the host confirms with the type it keeps, and sets
// its bomb load (0,4) and cargo (0,5). What it refuses it answers with the error replies
// the ready room shows: (23,1) another country, (23,3) not at a field, (26,15) bombs on a
// vehicle, (23,15) more bombs than the type carries, (23,6) a cargo the type cannot take.
#include <string>

#include "aircraft/aircraft_types.h"
#include "tools/host/host_core.h"

namespace host {

namespace {

constexpr int kTypes = 62;
constexpr int kTransport = 21, kTruck = 34;

// The aircraft catalogue the host checks types against (built into the program).
bool CatalogueReady() {
    static const bool ready = [] {
        if (PlaneCatalogueLoaded()) return true;
        std::string error;
        return LoadBuiltInPlaneCatalogue(&error) == 0;
    }();
    return ready;
}

// The types offered in the ready rooms: every type of the catalogue not kept from selection.
bool Offered(int type) {
    return CatalogueReady() && type >= 0 && type < kTypes && GetPlaneData(type) &&
           (GetPlaneCapabilities(type) & kCapNotOffered) == 0;
}

// The offered types as the two words of the messages: types 32..61, then types 0..31.
void OfferedWords(uint32_t* high, uint32_t* low) {
    *high = *low = 0;
    for (int t = 0; t < kTypes; ++t) {
        if (!Offered(t)) continue;
        if (t < 32) *low |= 1u << t;
        else *high |= 1u << (t - 32);
    }
}

int BombCapacity(int type) {
    if (type == kTransport || !CatalogueReady()) return 0;
    const PlaneData* d = GetPlaneData(type);
    return d && d->defaultStores > 0 ? d->defaultStores : 0;
}

}  // namespace

bool HostCore::OnReadyMessage(int sid, Session& s, int cls, int kind, CHostMessage& msg) {
    const auto dropped = [&] { Note("session " + std::to_string(sid) + ": malformed message dropped"); };
    const int32_t start = msg.GetPosition();
    const bool atField = IsReadyRoomNumber(s.room);
    if (cls == 3 && kind == 2) {
        const int32_t room = msg.GetNumber(3);
        if (room < 0 || !IsReadyRoomNumber(room)) {
            msg.SetPosition(start);
            return false;
        }
        const HostPlayer* p = PlayerOf(s);
        if (!p || room / 1000 != p->country) {
            SendError(sid, 23, 1, 3, 2);
            return true;
        }
        if (room != s.room) s.ready = ReadySetUp{};
        MoveTo(sid, room);
        return true;
    }
    if (cls == 2 && kind == 25) {
        uint32_t high = 0, low = 0;
        OfferedWords(&high, &low);
        Send(sid, HostOut(2, 25).Num5(static_cast<int>(high)).Num5(static_cast<int>(low)));
        return true;
    }
    if (cls == 2 && kind == 2) {
        if (!atField) {
            SendError(sid, 23, 3, 2, 2);
            return true;
        }
        uint32_t high = 0, low = 0;
        OfferedWords(&high, &low);
        Send(sid, HostOut(2, 2).Byte(0).Num2(s.room % 1000).Num5(static_cast<int>(high)).Num5(static_cast<int>(low)));
        return true;
    }
    if (cls == 0 && kind == 3) {
        const int32_t number = msg.GetNumber(1);
        if (number < 0) {
            dropped();
            return true;
        }
        if (!atField) {
            SendError(sid, 23, 3, 0, 3);
            return true;
        }
        const int type = number - 1;
        if (Offered(type)) {
            if (type != s.ready.plane) s.ready = ReadySetUp{type, 0, 0};
            m_planes[sid] = type + 1;
        } else {
            Note("session " + std::to_string(sid) + ": aircraft type " + std::to_string(type) + " refused");
        }
        // The type kept is the confirmation: a refused one leaves the player's earlier choice.
        if (s.ready.plane >= 0) Send(sid, HostOut(0, 3).Num2(s.ready.plane + 1));
        return true;
    }
    if (cls == 0 && (kind == 4 || kind == 5)) {
        if (msg.GetPosition() >= msg.GetTextLength()) {
            dropped();
            return true;
        }
        int16_t value = 0;
        msg.GetByte(value);
        if (!atField || s.ready.plane < 0) {
            SendError(sid, 23, 3, 0, kind);
            return true;
        }
        const uint32_t caps = GetPlaneCapabilities(s.ready.plane);
        if (kind == 4) {
            if (caps & kCapGroundVehicle) {
                SendError(sid, 26, 15, 0, 4);
            } else if (value < 0 || value > BombCapacity(s.ready.plane)) {
                SendError(sid, 23, 15, 0, 4);
            } else {
                s.ready.bombs = value;
            }
            return true;
        }
        const bool carrier = s.ready.plane == kTransport || s.ready.plane == kTruck;
        if (!carrier || value < 1 || value > 3) {
            SendError(sid, 23, 6, 0, 5);
        } else {
            s.ready.cargo = value;
        }
        return true;
    }
    msg.SetPosition(start);
    return false;
}

}  // namespace host
