// Line headers with the host clock estimate, the other aircraft's state records and the
// bundle kind 'U'.
#include <cstdio>
#include <cstdlib>

#include "core/fixed_math.h"
#include "core/game_clock.h"
#include "net/flight_effects.h"
#include "net/host_codec.h"
#include "net/pkt_stream.h"
#include "aircraft/aircraft_types.h"
#include "sim/model/flight_globals.h"
#include "sim/model/flight_model.h"
#include "sim/model/player_slots.h"

// Keeps an estimate of the host's clock and turns received aircraft records into entries of the
// player slot table. A line header sets the clock estimate and, when it acknowledges an own
// position sample, the reference point to which relative records are added, so a header has to be
// handled before the records that depend on it. Both record layouts, chosen by g_PktMode, are
// decoded into a PlaneRecord, and ApplyRecord then either places the slot directly or stores
// corrections against its present position. g_PktStream carries the clock, the samples and the
// reference from call to call.
PktStreamState g_PktStream;
PktStartParameters g_PktStart;

namespace {

// Slot flag bits as the state records set them (the rest are sim/model/player_slots.h's).
constexpr uint16_t kSlotOnGround = 0x0001;
constexpr uint16_t kSlotRefreshed = 0x0002;
constexpr uint16_t kSlotSide4 = 0x0028;
constexpr uint16_t kSlotRecordBits = 0x01F8;  // 0x0008 .. 0x0100, set anew by each record

inline uint32_t UnsignedNumber(int sizeCode) { return static_cast<uint32_t>(PktGetNumber(sizeCode)); }

// a / 16384 rounded half away from zero.
inline int32_t Div14(int64_t a) {
    // Division truncates toward zero, so the negative branch rounds the magnitude and restores the
    // sign: 24576 gives 2 and -24576 gives -2.
    return static_cast<int32_t>(a >= 0 ? (a + 8192) / 16384 : -((-a + 8192) / 16384));
}

inline int16_t WrapTenths(int32_t a) {
    // The result lies in -1800..1799 tenths of a degree, the short way round. Turning from 3550 to
    // 50 is -3500, which becomes 100.
    a %= 3600;
    if (a < -1800) a += 3600;
    if (a >= 1800) a -= 3600;
    return static_cast<int16_t>(a);
}

inline int32_t Abs32(int32_t v) { return v < 0 ? -v : v; }

// One decoded state record.
struct PlaneRecord {
    int16_t player = 0;
    int typeCode = 0;  // type + 1; 0: the aircraft the player is attached to
    bool coarse = false;
    bool ground = false;
    bool absolute = false;
    bool relative = false;
    int state = 0;    // 0..3
    int country = 1;  // 1..5
    int32_t x = 0, y = 0, z = 0;
    int16_t heading = 0, bank = 0, pitch = 0;
    int flags = 0;  // sender flags: 1 smoothing, 2 fast corrections, 4 rates, 8 film object
    int32_t vx = 0, vy = 0, vz = 0;
    bool hasTurret = false;
    int16_t turret = 0;
};

int ValidType(int typeCode) {
    const int t = typeCode - 1;
    // Code 0 and codes above 62 fall back to type 2, which keeps the type within 0..61 for the
    // lookups made with it.
    return t < 0 || t > 61 ? 2 : t;
}

// The turret value that follows the attitude of a type with a separate turret.
bool ReadTurret(PlaneRecord& r) {
    if (r.typeCode == 0 || r.coarse) return true;
    // Whether the two turret characters are present follows from the type's capabilities alone, so
    // the sender's idea of the type must match this one or everything after it is read out of
    // step.
    if ((GetPlaneCapabilities(ValidType(r.typeCode)) & kCapTurretObject) == 0) return true;
    if (PktReadLeft() < 2) return false;
    r.hasTurret = true;
    r.turret = static_cast<int16_t>(UnsignedNumber(1));
    return true;
}

// A player id is a 2-digit number; anything else came from characters outside the code.
bool ValidPlayer(uint32_t id) { return id <= kHostNumberMax[1]; }

bool PktReadPlaneStateShort(PlaneRecord& r) {
    if (PktReadLeft() < 9) return false;
    const uint32_t player = UnsignedNumber(1);
    if (!ValidPlayer(player)) return false;
    r.player = static_cast<int16_t>(player);
    r.typeCode = PktGetByte();
    const int v = PktGetByte();
    if (r.typeCode < 0 || v < 0) return false;
    // One character packs coarse * 40 + ground * 20 + state * 5 + country - 1. The value 67 means
    // coarse, on the ground, state 1 and country 3.
    r.coarse = v / 40 != 0;
    r.ground = (v / 20) % 2 != 0;
    r.state = (v % 20) / 5;
    r.country = v % 5 + 1;
    const uint32_t w = UnsignedNumber(4);
    r.flags = 1;
    if (r.coarse) {
        if (PktReadLeft() < 1) return false;
        const uint32_t e = static_cast<uint32_t>(PktGetByte());
        // The coarse form has 12 bits for each axis in steps of 512, and field value 2048 is
        // coordinate 0. The height's low eight bits are the top of w and its high four bits come
        // from the extra character.
        r.x = static_cast<int32_t>(w & 0xFFFu) * 512 - 1048576;
        r.y = static_cast<int32_t>((w >> 12) & 0xFFFu) * 512 - 1048576;
        r.z = static_cast<int32_t>((((e & 15u) << 13) | ((w >> 24) << 5)) - 65536u) * 16;
        return true;
    }
    if (r.typeCode != 0) {
        if (PktReadLeft() < 15) return false;
        r.absolute = true;
        // The number already read is the full x here, so the 15 characters checked above are y, z
        // and the packed attitude. Angles are sent in whole degrees and kept in tenths: a field of
        // 90 becomes 900.
        r.x = static_cast<int32_t>(w);
        r.y = static_cast<int32_t>(UnsignedNumber(4));
        r.z = static_cast<int32_t>(UnsignedNumber(4));
        const uint32_t u = UnsignedNumber(4);
        r.bank = static_cast<int16_t>((u & 511u) * 10);
        r.heading = static_cast<int16_t>(((u >> 9) & 511u) * 10);
        r.pitch = static_cast<int16_t>(((u >> 18) & 511u) * 10);
        r.flags = static_cast<int>((u >> 27) & 15u);
        if (r.flags & 4) {
            if (PktReadLeft() < 9) return false;
            // Velocities are sent with 300000 added so that negative ones fit an unsigned number;
            // 300000 on the line means standing still.
            r.vx = static_cast<int32_t>(UnsignedNumber(2)) - 300000;
            r.vy = static_cast<int32_t>(UnsignedNumber(2)) - 300000;
            r.vz = static_cast<int32_t>(UnsignedNumber(2)) - 300000;
        }
        return ReadTurret(r);
    }
    if (PktReadLeft() < 7) return false;
    r.relative = true;
    // Offsets from the reference come in steps of 16 units with 2048 as zero, so they span -32768
    // to 32752. A sender further away than that cannot use this form.
    r.x = (static_cast<int32_t>(w & 0xFFFu) - 2048) * 16;
    r.y = (static_cast<int32_t>((w >> 12) & 0xFFFu) - 2048) * 16;
    const uint32_t o = UnsignedNumber(4);
    r.z = (static_cast<int32_t>(((o & 15u) << 8) | (w >> 24)) - 2048) * 16;
    r.bank = static_cast<int16_t>((o >> 4) & 0xFFFu);
    r.heading = static_cast<int16_t>((o >> 16) & 0xFFFu);
    // The pitch is split: its low four bits are the top of o and the high eight come from one more
    // number. With 4 in o and 56 in the number it is 56 * 16 + 4 = 900.
    r.pitch = static_cast<int16_t>((o >> 28) | ((UnsignedNumber(1) & 0xFFu) << 4));
    return true;
}

bool PktReadPlaneStateLong(PlaneRecord& r) {
    if (PktReadLeft() < 12) return false;
    const uint32_t player = UnsignedNumber(1);
    if (!ValidPlayer(player)) return false;
    r.player = static_cast<int16_t>(player);
    const uint32_t t = UnsignedNumber(4);
    const uint32_t u = UnsignedNumber(4);
    r.typeCode = static_cast<int>(t & 63u);
    r.coarse = (t & 0x40u) != 0;
    r.country = static_cast<int>((t >> 7) & 3u) + 1;
    r.ground = (t & 0x200u) != 0;
    r.state = static_cast<int>((t >> 10) & 3u);
    r.relative = true;
    const int32_t X = static_cast<int32_t>((t >> 12) & 0xFFFFu) - 32767;
    // Y straddles both numbers: its high four bits are the top of t and its low twelve are the
    // bottom of u. All three axes are biased by 32767.
    const int32_t Y = static_cast<int32_t>((((t >> 28) << 12) | (u & 0xFFFu)) & 0xFFFFu) - 32767;
    const int32_t Z = static_cast<int32_t>((u >> 12) & 0xFFFFu) - 32767;
    // Four bits of bank in steps of 22.5 degrees. Typed aircraft keep this value; the ridden
    // aircraft replaces it below with a 12-bit one.
    r.bank = static_cast<int16_t>((u >> 28) * 225);
    if (r.coarse) {
        r.x = X * 512;
        r.y = Y * 512;
        r.z = Z * 512;
        r.bank = 0;
        r.flags = 1;
        return true;
    }
    if (PktReadLeft() < 5) return false;
    r.x = X * 16;
    r.y = Y * 16;
    r.z = Z * 16;
    r.flags = 1 | 4;
    const uint32_t b = UnsignedNumber(4);
    const int32_t v = static_cast<int16_t>(b & 0xFFFFu);
    int32_t climb = 0;
    // Three layouts follow, differing in how finely they give the attitude. In each, climb is the
    // angle between the nose and the flight path, in tenths: the last one has steps of 5 with raw
    // value 75 as zero.
    if (r.typeCode == 0) {
        if (PktReadLeft() < 5) return false;
        r.heading = static_cast<int16_t>((b >> 16) & 0xFFFu);
        const uint32_t f = UnsignedNumber(4);
        r.pitch = static_cast<int16_t>(f & 0xFFFu);
        r.bank = static_cast<int16_t>((f >> 12) & 0xFFFu);
        climb = (static_cast<int32_t>(f >> 24) - 127) * 4;
    } else if (g_PktMode == 3) {
        if (PktReadLeft() < 4) return false;
        r.heading = static_cast<int16_t>((b >> 16) & 0xFFFu);
        const uint32_t f = UnsignedNumber(3);
        r.pitch = static_cast<int16_t>(f & 0xFFFu);
        climb = static_cast<int32_t>((f >> 12) & 0xFFFu) - 2048;
    } else {
        if (PktReadLeft() < 1) return false;
        r.heading = static_cast<int16_t>(((b >> 16) & 0x3FFu) * 4);
        r.pitch = static_cast<int16_t>((b >> 26) * 58);
        climb = PktRawByte() * 5 - 375;
    }
    int16_t sinP, cosP, sinH, cosH;
    // Pitch plus climb is the angle of the flight path. The speed is first split into a level part
    // k and a vertical part, then k is split by heading, so heading 900 puts all of k into vy.
    SinCosTenths(static_cast<int16_t>(climb + r.pitch), &sinP, &cosP);
    SinCosTenths(r.heading, &sinH, &cosH);
    const int32_t k = Div14(static_cast<int64_t>(v) * cosP);
    r.vx = Div14(static_cast<int64_t>(k) * cosH);
    r.vy = Div14(static_cast<int64_t>(k) * sinH);
    r.vz = Div14(static_cast<int64_t>(v) * sinP);
    return ReadTurret(r);
}

int64_t Distance2(int64_t dx, int64_t dy, int64_t dz) { return dx * dx + dy * dy + dz * dz; }

// Moves the slot's record into the table (steps 2 to 10 of the slot update).
void ApplyRecord(PlaneRecord r) {
    FlightEffects& fx = Effects();
    const OwnAircraftView own = fx.OwnAircraft();
    const uint32_t now = g_gameTick;
    PktStreamState& st = g_PktStream;

    // Absolute positions can lie anywhere, so far aircraft are dropped before a slot is claimed
    // for them. The per-axis test runs first and bounds the squares below it. The caller still
    // reports success, since the record itself was read in full.
    if (r.absolute) {
        const int64_t dx = static_cast<int64_t>(r.x) - own.x;
        const int64_t dy = static_cast<int64_t>(r.y) - own.y;
        const int64_t ax = dx < 0 ? -dx : dx, ay = dy < 0 ? -dy : dy;
        if (ax > kPktFarLimit || ay > kPktFarLimit) return;
        if ((ax >> 4) * (ax >> 4) + (ay >> 4) * (ay >> 4) > kPktFarSquared) return;
    }
    if (g_PlayerSlotCount <= 0) return;

    int16_t id = r.player;
    // The variable goes in as the player id and comes back as the slot index, so r.player must be
    // used where the id is wanted.
    const int found = ClaimPlayerSlot(&id);
    const int index = id;
    if (index < 0 || index >= kPlayerSlotMax || index >= g_PlayerSlotCount) return;
    PlayerSlot& s = g_PlayerSlots[index];
    const bool known = found && s.active != 0;

    // Saved now because prevStateTick is overwritten below, while the extrapolation still needs
    // the time since the last record.
    const int32_t previousReceive = s.prevStateTick;
    if (known) {
        // The slot is advanced to the present tick before the new state is stored, so the
        // corrections below are measured from where the aircraft is shown now.
        AdvanceRemoteAircraft(index, now, 0);
        s.intervals[static_cast<size_t>(s.intervalIndex % 5)] =
            static_cast<int32_t>(now - static_cast<uint32_t>(s.prevStateTick));
        s.intervalIndex = (s.intervalIndex + 1) % 5;
        int32_t sum = 0;
        for (int32_t v : s.intervals) sum += v;
        // The mean of the last five intervals. A new slot starts with five of 60, so a first
        // interval of 110 moves it just to (4 * 60 + 110) / 5 = 70.
        s.correctionPeriod = sum / 5;
        // hostClock still holds the estimate stored with the previous record, so this is the host
        // time between the two records. It must be taken before hostClock is renewed below.
        s.hostDelay = static_cast<int16_t>(static_cast<int32_t>(st.hostEstimate) - s.hostClock);
    } else {
        s.intervals.fill(60);
        s.intervalIndex = 0;
        s.correctionPeriod = 60;
        s.hostDelay = 0;
        s.flags &= static_cast<uint16_t>(~kSlotNoState);
        s.lastAdvanceTick = static_cast<int32_t>(now);
    }

    uint16_t flags = s.flags & static_cast<uint16_t>(~kSlotRecordBits);
    if (r.flags & 2) flags |= kSlotFastUpdates;
    if (r.flags & 8) flags |= kSlotSlowObject;
    int country = r.country;
    if (country == 4) flags |= kSlotSide4;
    // Countries 4 and 5 both end up as side 3; country 4 is told apart by the flag set just
    // before.
    if (country < 1 || country > 3) country = 3;
    flags |= static_cast<uint16_t>((r.state & 3) << 4);  // the record bits were cleared above
    if (r.ground) flags |= kSlotOnGround;
    else flags &= static_cast<uint16_t>(~kSlotOnGround);
    s.flags = flags;
    s.side = static_cast<int8_t>(country);
    s.hostClock = static_cast<int32_t>(st.hostEstimate);
    s.hostSequence = st.lastReceivedSequence;
    s.prevStateTick = static_cast<int32_t>(now);
    s.active = 1;
    s.recordKind = 0;  // a moving aircraft

    // The position in fine units.
    if (r.typeCode != 0) {
        const int type = ValidType(r.typeCode);
        // Compared before s.type is overwritten, as the tag was made for the old type.
        if (type != s.type) ReleasePlayerTag(s.playerId, 1);
        s.type = static_cast<int16_t>(type);
        if (r.relative) {
            r.x += st.refX;
            r.y += st.refY;
            r.z += st.refZ;
        }
    } else {
        // The aircraft the player rides in.
        if (g_PktStart.startPositionCode == -1) {
            fx.ShowMessage("Invalid attach", 0);
        } else {
            // He rides along: the slot's motion drives his own aircraft.
            g_RiddenAircraft = static_cast<int16_t>(index);
            g_followPlayerSlot = static_cast<int16_t>(index);
        }
        s.type = own.type;
        // After a coarse record the offsets count from the own aircraft's present position,
        // otherwise from the acknowledged sample. The flag is renewed at the end of each applied
        // record, whichever player it was for.
        if (st.afterCoarse) {
            r.x += own.x;
            r.y += own.y;
            r.z += own.z;
        } else {
            r.x += st.refX;
            r.y += st.refY;
            r.z += st.refZ;
        }
    }
    if (r.coarse) {
        r.heading = r.bank = r.pitch = 0;
        s.turret = 0;
        s.reportedTurret = 0;
    } else if (r.hasTurret) {
        s.reportedTurret = r.turret;
    }

    const bool film = fx.FilmPlayback();
    if (!film) fx.LoadSlotShape(s.type);
    // The type's size once its shape is there (the first record of a type loads it).
    if (r.typeCode != 0) s.size = static_cast<int16_t>(GetPlaneTypeSize(s.type) / 24);
    // A known aircraft is steered toward the record by corrections. A new one, or a record without
    // the smoothing flag outside film playback, is placed on the spot in the else branch.
    if (known && ((r.flags & 1) || film)) {
        if (r.flags & 4) {
            // Slow objects send their velocity in units 128 times larger, so 3 becomes 384.
            // Multiplying avoids shifting a negative number.
            const int shift = (s.flags & kSlotSlowObject) ? 7 : 0;
            s.velocityX = r.vx * (1 << shift);
            s.velocityY = r.vy * (1 << shift);
            s.velocityZ = r.vz * (1 << shift);
            s.flags |= kSlotVelocityGiven;
            const int32_t since = static_cast<int32_t>(now) - previousReceive;
            // If 75 ticks passed here but 60 on the host, the record was 15 ticks longer on the
            // way, and that is the time extrapolated.
            if (!film && s.hostDelay > 0 && since > s.hostDelay) {
                // Extrapolate the record over the time it spent longer on the way than the
                // previous one, when that brings it nearer the dead-reckoned position.
                int32_t ex, ey, ez;
                ExtrapolatePosition(r.x, r.y, r.z, &ex, &ey, &ez, since - s.hostDelay, index);
                if (Distance2(static_cast<int64_t>(ex) - s.x, static_cast<int64_t>(ey) - s.y,
                              static_cast<int64_t>(ez) - s.z) <
                    Distance2(static_cast<int64_t>(r.x) - s.x, static_cast<int64_t>(r.y) - s.y,
                              static_cast<int64_t>(r.z) - s.z)) {
                    r.x = ex;
                    r.y = ey;
                    r.z = ez;
                }
            }
        } else {
            // Without rates the movement since the previous report stands in for the velocity, and
            // the cleared flag marks it as such. The reported position must therefore not be
            // renewed until later.
            s.velocityX = r.x - s.reportedX;
            s.velocityY = r.y - s.reportedY;
            s.velocityZ = r.z - s.reportedZ;
            s.flags &= static_cast<uint16_t>(~kSlotVelocityGiven);
        }
        if ((s.flags & kSlotSlowObject) && !film) {
            s.x = r.x;
            s.y = r.y;
            s.z = r.z;
            s.corrX = s.corrY = s.corrZ = 0;
        } else {
            s.corrX = r.x - s.x;
            s.corrY = r.y - s.y;
            s.corrZ = r.z - s.z;
        }
        s.corrHeading = WrapTenths(r.heading - s.heading);
        s.corrBank = WrapTenths(r.bank - s.bank);
        s.corrPitch = WrapTenths(r.pitch - s.pitch);
        // When heading and bank are both more than 90 degrees off, turning gradually would swing
        // the aircraft through a false attitude, so all three angles are taken over at once.
        if (Abs32(s.corrHeading) > 900 && Abs32(s.corrBank) > 900) {
            s.heading = r.heading;
            s.bank = r.bank;
            s.pitch = r.pitch;
            s.corrHeading = s.corrBank = s.corrPitch = 0;
        }
        s.corrTurret = static_cast<int16_t>(s.reportedTurret - s.turret);
    } else {
        // Placing directly also clears the rates, corrections and carried remainders, otherwise
        // leftovers of the slot's earlier use would move the aircraft away from the new position.
        s.x = r.x;
        s.y = r.y;
        s.z = r.z;
        s.heading = r.heading;
        s.bank = r.bank;
        s.pitch = r.pitch;
        s.turret = s.reportedTurret;
        s.velocityX = s.velocityY = s.velocityZ = 0;
        s.rateHeading = s.ratePitch = s.rateBank = 0;
        s.turretRate = 0;
        s.corrX = s.corrY = s.corrZ = 0;
        s.corrHeading = s.corrBank = s.corrPitch = 0;
        s.corrTurret = 0;
        s.carryX = s.carryY = s.carryZ = 0;
        s.corrCarryX = s.corrCarryY = s.corrCarryZ = 0;
        s.lastAdvanceTick = static_cast<int32_t>(now);
        if (r.flags & 4) s.flags |= kSlotVelocityGiven;
        else s.flags &= static_cast<uint16_t>(~kSlotVelocityGiven);
    }
    s.coarseX = s.x >> 4;
    s.coarseY = s.y >> 4;
    s.coarseZ = s.z < 0 ? 0 : s.z >> 4;

    s.reportedX = r.x;
    s.reportedY = r.y;
    s.reportedZ = r.z;
    s.reportedHeading = r.heading;
    s.reportedBank = r.bank;
    s.reportedPitch = r.pitch;
    // The corrections keep their sign in the corr fields; these hold the amount still to be worked
    // off, as a magnitude.
    s.corrLeftX = Abs32(s.corrX);
    s.corrLeftY = Abs32(s.corrY);
    s.corrLeftZ = Abs32(s.corrZ);
    s.corrLeftHeading = static_cast<int16_t>(Abs32(s.corrHeading));
    s.corrLeftBank = static_cast<int16_t>(Abs32(s.corrBank));
    s.corrLeftPitch = static_cast<int16_t>(Abs32(s.corrPitch));
    s.corrLeftTurret = static_cast<int16_t>(Abs32(s.corrTurret));
    {
        const int64_t dx = (static_cast<int64_t>(s.x) - own.x) >> 4;
        const int64_t dy = (static_cast<int64_t>(s.y) - own.y) >> 4;
        const int64_t dz = (static_cast<int64_t>(s.z) - own.z) >> 4;
        const int64_t d2 = dx * dx + dy * dy + dz * dz;
        // Squared distance in units of 16, held at the 32-bit maximum: 800000 units become 50000,
        // whose square no longer fits.
        s.distanceKey = d2 > 0x7FFFFFFF ? 0x7FFFFFFF : static_cast<int32_t>(d2);
    }

    // The first record of the ridden aircraft carries the own aircraft to it; later records leave
    // that to the slot's motion.
    if (r.typeCode == 0 && !known) {
        fx.MoveOwnAircraft(s.x, s.y, s.z, s.heading, s.bank, s.pitch);
    }
    st.afterCoarse = r.coarse;

    if (g_headToHead && st.endTimeSet && !st.endContinuous) ResetPlayerSlots();
}

}  // namespace

void PktResetStream() {
    // The whole state goes back to its defaults, including the send pacing and a running gun
    // lockout. The header tick is set to now so that the silence is counted from the reset.
    g_PktStream = PktStreamState{};
    g_PktStream.lastHeaderTick = g_gameTick;
}

void PktAddPositionSample(uint16_t sequence, int32_t x, int32_t y, int32_t z) {
    PktStreamState& st = g_PktStream;
    st.ring[static_cast<size_t>(st.ringTail)] = PktPositionSample{sequence, x, y, z};
    st.ringTail = (st.ringTail + 1) % kPktPositionRingSize;
    // When the tail catches the head the oldest sample is dropped. Equal indexes mean empty, so
    // the ring holds one sample less than its size.
    if (st.ringTail == st.ringHead) st.ringHead = (st.ringHead + 1) % kPktPositionRingSize;
}

// The line header's handler reads the header itself (PktReadFrameHeader); the '!'
// sub-record of a bundle (PktOnBundleHeader) goes through the same reader (where a second,
// identical reader PktReadFrameHeaderB could stand).
int PktOnFrameHeader() {
    if (PktReadLeft() < 4) return 1;
    PktStreamState& st = g_PktStream;
    const int a = PktGetByte();
    const int b = PktGetByte();
    const uint32_t t = UnsignedNumber(1);
    st.lastReceivedSequence = static_cast<int16_t>(a);

    const uint32_t T = g_gameTick;
    st.lastHeaderTick = T;
    const uint32_t r = T - static_cast<uint32_t>(st.clockOffset);
    // The header carries just the low 13 bits of the host time, halved. The upper bits come from
    // the own estimate r, and a result more than 4096 away is moved by one turn of 8192: r = 8200
    // with low bits 8190 first gives 16382, then 8190.
    uint32_t h = (r & ~0x1FFFu) | ((t * 2) & 0x1FFFu);
    if (h + 4096 < r) h += 8192;
    else if (r + 4096 < h) h -= 8192;
    st.hostTime = h;

    if (st.sampleCount > 30) {
        const int16_t m = static_cast<int16_t>(st.sampleSum / st.sampleCount);
        // After more than 30 headers the offset is corrected by the mean error. A small error
        // counts for about a quarter, so 10 moves it by 3, which damps jitter; from 120 on it is
        // taken over whole.
        if (m > -120 && m < 120) st.clockOffset += m >= 0 ? (m + 2) >> 2 : -((2 - m) >> 2);
        else st.clockOffset += m;
        st.sampleSum = 0;
        st.sampleCount = 0;
    }
    st.hostEstimate = h + static_cast<uint32_t>(st.clockOffset);
    st.sampleCount += 1;
    st.sampleSum += static_cast<int32_t>(T - st.hostEstimate);

    if (b == st.lastAcknowledged) return 0;
    int i = st.ringTail;
    // Searches from the newest sample back. If the acknowledged one is no longer in the ring, the
    // reference and lastAcknowledged stay as they were, so a further header with the same number
    // searches again.
    while (i != st.ringHead) {
        i = (i + kPktPositionRingSize - 1) % kPktPositionRingSize;
        const PktPositionSample& e = st.ring[static_cast<size_t>(i)];
        if (e.sequence == b) {
            st.lastAcknowledged = static_cast<int16_t>(b);
            st.refX = e.x;
            st.refY = e.y;
            st.refZ = e.z;
            break;
        }
    }
    return 0;
}

void PktOnClockBase() {
    PktStreamState& st = g_PktStream;
    // With the offset equal to the present tick, host time counts from zero at this moment. The
    // samples are dropped because they were measured against the old offset.
    st.clockOffset = static_cast<int32_t>(g_gameTick);
    st.hostTime = 0;
    st.hostEstimate = g_gameTick;
    st.sampleCount = 0;
    st.sampleSum = 0;
}

int PktReadPlaneState() {
    PlaneRecord r;
    const bool ok = g_PktMode == 0 ? PktReadPlaneStateShort(r) : PktReadPlaneStateLong(r);
    // A record that cannot be decoded is rejected before ApplyRecord, so it leaves the slot table
    // unchanged.
    if (!ok) return 1;
    ApplyRecord(r);
    return 0;
}

void PktTakeRecordedPlane(int typeCode, int32_t x, int32_t y, int32_t z, int16_t heading, int16_t bank, int16_t pitch) {
    PlaneRecord r;
    // The record is marked neither absolute nor relative, so the position is used as given,
    // without the distance limit or the reference. Its flags stay 0, so outside film playback each
    // call places the aircraft directly.
    r.player = kPktRecordedPlayer;
    r.typeCode = typeCode < 1 ? 1 : typeCode;  // never the ridden aircraft's code 0
    r.country = Effects().OwnAircraft().country;
    r.x = x;
    r.y = y;
    r.z = z;
    r.heading = heading;
    r.bank = bank;
    r.pitch = pitch;
    ApplyRecord(r);
}

void PktForgetRecordedPlane() {
    const int slot = FindPlayerSlot(kPktRecordedPlayer);
    if (slot >= 0) FreePlayerSlot(slot);
}

int PktReadPlaneBundle() {
    if (PktReadLeft() < 1) return 1;
    const int n = PktGetByte();
    if (n < 0) return 1;  // not a count character
    char text[40];
    // Items take effect as they are read: if the third is bad, the first two stay applied, but the
    // function returns without sorting the list.
    for (int i = 0; i < n; ++i) {
        if (PktReadLeft() < 1) return 1;
        const int intro = PktGetByte();
        if (intro == 0) {
            if (PktOnFrameHeader() != 0) {
                Effects().ShowMessage("BAD PACKET(0)", 0);
                return 1;
            }
        } else if (intro == 1) {
            if (PktReadPlaneState() != 0) {
                Effects().ShowMessage("BAD PACKET(1)", 0);
                return 1;
            }
        } else {
            std::snprintf(text, sizeof text, "BAD_POSITION_TYPE(%d)", intro);
            Effects().ShowMessage(text, 0);
            return 1;
        }
    }
    SortPlaneList();
    return 0;
}
