// The dispatcher of received in-flight lines and the handlers of the kinds '!' .. 'X'.
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "core/game_clock.h"
#include "core/game_random.h"
#include "net/flight_effects.h"
#include "net/host_codec.h"
#include "net/pkt_stream.h"
#include "aircraft/aircraft_types.h"
#include "sim/model/flight_globals.h"
#include "sim/model/player_slots.h"

namespace {

using Handler = int (*)();

// One row of the dispatch table, picked by the kind character minus 33. The payload is tested
// before the handler runs, so a handler may read that many characters without a check of its own;
// whatever lies beyond it the handler must test. A handler returns 0 when its record is done,
// anything else makes DispatchRecords give up the line.
struct KindEntry {
    int payload;  // characters that must remain before the handler runs
    Handler handler;
};

// A character of the coded range 33..117 as its value 0..84, or -1 (not consumed when the
// line has ended).
inline int CodedByte() {
    if (PktReadLeft() < 1) return -1;
    const int v = PktGetByte();
    // '!' gives 0 and 'u' gives 84; a character above 'u' also gives -1 but has been consumed.
    return v >= 0 && v <= 84 ? v : -1;
}

void Show(const char* text, int colour = 0) { Effects().ShowMessage(text, colour); }

// The text is cut at 95 characters by snprintf and still ends with a NUL.
template <typename... Args>
void ShowF(const char* format, Args... args) {
    char text[96];
    std::snprintf(text, sizeof text, format, args...);
    Show(text);
}

// The slot of a player id, or null.
PlayerSlot* SlotOf(int playerId) {
    // Without this test the cast to 16 bits could turn a large id into another player's. A failed
    // PktGetNumber (-1) also ends here as null.
    if (playerId < 0 || playerId > 0x7FFF) return nullptr;
    const int i = FindPlayerSlot(static_cast<int16_t>(playerId));
    return i >= 0 && i < kPlayerSlotMax ? &g_PlayerSlots[static_cast<size_t>(i)] : nullptr;
}

// Volume of a sound at a distance: full at 0, falling with 1000 / distance.
int DistanceVolume(int64_t distance) {
    // With a full volume of 100, distance 4000 gives 25; distance 500 would give 200 and is held
    // at 100.
    const int full = Effects().EffectsVolume();
    if (distance <= 0) return full;
    const int64_t v = static_cast<int64_t>(full) * 1000 / distance;
    return v > full ? full : (v < 0 ? 0 : static_cast<int>(v));
}

// The sum is formed in 64 bits because a difference of 50000 already squares to 2.5 billion, more
// than 32 bits with a sign can hold.
int64_t Length(int64_t dx, int64_t dy, int64_t dz = 0) {
    return static_cast<int64_t>(std::sqrt(static_cast<double>(dx * dx + dy * dy + dz * dz)));
}

// The own aircraft in coarse units.
struct Coarse {
    int32_t x, y, z;
};
// A coarse unit is 16 full units, the same unit as the packed point offsets, so positions from the
// line can be compared with the result directly.
Coarse OwnCoarse() {
    const OwnAircraftView o = Effects().OwnAircraft();
    return {o.x >> 4, o.y >> 4, o.z >> 4};
}

void Debris(int32_t x, int32_t y, int32_t z, int colour) {
    Effects().ThrowDebris(x, y, z, static_cast<int>(GameRandom(10)), colour);
}

// ---- host events and the own aircraft ----

int OnHostEvent() {
    const int code = PktGetByte();
    FlightEffects& fx = Effects();
    switch (code) {
    case 0: Show("Out of Bombs #2"); return 0;
    case 1: Show("Out of Ammo #2"); return 0;
    case 2: Show("A kill has been recorded."); return 0;
    case 3: case 5: case 6: case 7: fx.HostEvent(code); return 0;
    case 4: Show("Out of artillery shells."); return 0;
    case 8: StartExitCountdown(0, kPktTextTemporaryDelays); return 0;
    case 9: CancelExitCountdown(); return 0;
    case 10: FinishExitCountdown(); return 0;
    case 23:
        // The table vouches only for the code character, so the three characters of this event are
        // tested here. They are skipped unread to leave the cursor on the next kind.
        if (PktReadLeft() < 3) return 1;
        g_PktReadCursor.pos += 3;
        return 0;
    default:
        ShowF("BAD PACKET(5) %d", code);
        // The line's place in memory is nobody's business: offsets only.
        ShowF("idx = %d, ptr = %d", g_PktReadCursor.pos, g_PktReadCursor.end);
        // The length of an unknown event is not known, so the next record cannot be found and the
        // line has to be abandoned.
        return 1;
    }
}

// Kind '"': from a host the ammunition level. A head-to-head peer has no host and sends its
// own bomb, shell and torpedo reports under this kind: read past the whole report so that the
// records after it are read in place.
int OnAmmunition() {
    if (g_headToHead) return PktReadBombReport(nullptr);
    int level = PktGetByte();
    // A level outside 0..85 counts as empty and does not fail the record.
    if (level < 0 || level > 85) level = 0;
    Effects().SetAmmunitionLevel(level);
    return 0;
}

int OnOwnDestroyed() {
    int target, reason, propeller, controls, engine, leak, failures;
    if (PktReadDestroyRecord(&target, &reason, &propeller, &controls, &engine, &leak, &failures))
        return 1;
    Effects().OwnAircraftDestroyed(target, reason, propeller, controls, engine, leak, failures);
    // Head-to-head, the loss is answered at once: kind 5 is '&', the record OnRefresh reads, with
    // the 2-digit number 1 after it.
    if (g_headToHead) {
        PktPutKind(5);
        PktPutNumber(1, 1);
        Effects().SendHeadToHeadLine();
    }
    return 0;
}

// Kinds '$' and '%'.
int PktOnPlaneLost(const char* what) {
    const int id = PktGetNumber(1);
    FlightEffects& fx = Effects();
    int colour = 0;
    PlayerSlot* s = SlotOf(id);
    // Slots of type 19 (set by OnPlayerDead) or 20, and slots still waiting for a state record,
    // get no effects and are not freed; the message below is shown for them all the same.
    if (s && s->type != 19 && s->type != 20 && !(s->flags & kSlotNoState)) {
        const Coarse own = OwnCoarse();
        const int64_t dx = static_cast<int64_t>(s->coarseX) - own.x;
        const int64_t dy = static_cast<int64_t>(s->coarseY) - own.y;
        // Height is scaled down before it enters the range test and the distance: a coarse
        // difference of 7800 counts as 7800 * 4 / 312 = 100.
        const int64_t dz = (static_cast<int64_t>(s->coarseZ) - own.z) * 4 / 312;
        // Beyond 10000 on one axis there is no sound, effect or debris, but the slot is still
        // freed.
        if (std::llabs(dx) < 10000 && std::llabs(dy) < 10000 && std::llabs(dz) < 10000) {
            fx.PlaySound(NetSound::Crash, DistanceVolume(Length(dx, dy, dz)));
            fx.StartEffect(NetEffect::PlaneLost, s->coarseX, s->coarseY, s->coarseZ);
            fx.ThrowSlotDebris(static_cast<int>(s - g_PlayerSlots.data()));
        }
        // The side has to be read, and the debris thrown, before FreePlayerSlot gives the slot up.
        // Sides other than 1..3 keep colour 0.
        if (s->side >= 1 && s->side <= 3) colour = s->side;
        FreePlayerSlot(static_cast<int>(s - g_PlayerSlots.data()));
        if (g_headToHead) fx.RecreateOpponentTarget();
    }
    char text[96];
    std::snprintf(text, sizeof text, "%s %s", fx.PlayerShortName(id), what);
    Show(text, colour);
    return 0;
}
int OnShotDown() { return PktOnPlaneLost(" shot down"); }
int OnCrashed() { return PktOnPlaneLost(" plane crashed"); }

// The slot's destruction time: the object drawers show the aircraft's destruction from it
// and throw its debris again.
int OnRefresh() {
    if (PlayerSlot* s = SlotOf(PktGetNumber(1))) {
        s->destroyedTick = static_cast<int32_t>(g_gameTick);
        s->flags &= static_cast<uint16_t>(~kSlotDebrisThrown);
    }
    return 0;
}

// The record is the kind character alone, which DispatchRecords has already passed.
int OnNothing() { return 0; }

int OnNumberedLine() {
    const int n = PktGetNumber(1);
    const char* text = nullptr;
    int32_t length = 0;
    if (PktGetString(&text, &length)) return 1;
    // "<n> <first> <rest from the third character>", only from what the string holds.
    char line[300];
    // The number takes at most 11 characters and the one-character length limits the string to
    // 222, so 300 bytes hold the line. With n = 12 and "A-Smith" the result is "12 A Smith": the
    // second character of the string is replaced by the space.
    int pos = std::snprintf(line, sizeof line, "%d ", n);
    if (length >= 1) line[pos++] = text[0];
    line[pos++] = ' ';
    for (int32_t i = 2; i < length; ++i) line[pos++] = text[i];
    line[pos] = 0;
    Show(line);
    return 0;
}

// Against a host the outcome goes straight to EndFlight. Head-to-head, outcome 0 ends the flight
// at once; any other clears the slots and lets the flight run on for 300 ticks in a continuous
// battle, otherwise 600.
int OnEndOfFlight() {
    const int outcome = PktGetByte();
    FlightEffects& fx = Effects();
    if (g_headToHead) {
        if (outcome == 0) {
            fx.EndFlight(0);
        } else {
            ResetPlayerSlots();
            const bool continuous = fx.ContinuousBattle();
            g_PktStream.endTimeSet = true;
            g_PktStream.endContinuous = continuous;
            fx.SetFlightEndTime(g_gameTick + (continuous ? 300 : 600), continuous);
        }
    } else {
        fx.EndFlight(outcome);
    }
    // DispatchRecords returns after this record, so the state records later in the line are not
    // applied to a flight that is ending.
    g_PktStopFlag = 1;
    return 0;
}

// The message takes the colour of the own country; the id serves only to look up the name.
int CrewBailedOut(const char* format) {
    const int id = PktGetNumber(1);
    char text[96];
    std::snprintf(text, sizeof text, format, Effects().PlayerShortName(id));
    Show(text, Effects().OwnAircraft().country);
    return 0;
}
int OnGunnerBailedOut() { return CrewBailedOut("Gunner %s bailed out"); }
int OnPassengerBailedOut() { return CrewBailedOut("Passenger %s bailed out"); }

int OnPlayerText() {
    const char* text = nullptr;
    int32_t length = 0;
    if (PktGetString(&text, &length)) return 1;
    // The length is coded in one character, at most 222, so the text and its NUL fit.
    char line[256];
    std::memcpy(line, text, static_cast<size_t>(length));
    line[length] = 0;
    int colour = 0;
    int id = 0, digits = 0;
    // Up to five leading digits are taken as a player id and give the text that player's side
    // colour: "12 hello" is coloured for player 12. Text without leading digits, or with an id
    // that has no slot, keeps colour 0.
    while (digits < length && digits < 5 && line[digits] >= '0' && line[digits] <= '9')
        id = id * 10 + (line[digits++] - '0');
    if (digits > 0)
        if (PlayerSlot* s = SlotOf(id)) colour = s->side >= 1 && s->side <= 3 ? s->side : 0;
    Show(line, colour);
    return 0;
}

int OnAcknowledged() {
    g_PktStream.ackCounter += PktGetByte();
    return 0;
}

// Kinds '.' (4-digit cells of four values) and 'F' (5-digit cells of two values).
int SectorGrid(bool wide) {
    // The table asks nothing of kind 'F', so the origin and the count are tested here for both
    // forms.
    if (PktReadLeft() < 4) return 1;
    const uint32_t o = static_cast<uint32_t>(PktGetNumber(1));
    const int32_t n = PktGetNumber(1);
    const int cell = wide ? 5 : 4;
    // The whole run of cells is tested before the grid is cleared, so a short line leaves the old
    // grid standing. Ten wide cells need 50 characters.
    if (n < 0 || PktReadLeft() < static_cast<int64_t>(n) * cell) return 1;
    PktStreamState& st = g_PktStream;
    // One number holds both origins, six bits each, biased by 16: 1298 is 20 * 64 + 18, which
    // gives x = 2 and y = 4.
    st.gridOriginX = static_cast<int>(o & 63u) - 16;
    st.gridOriginY = static_cast<int>((o >> 6) & 63u) - 16;
    // A record replaces the whole grid; cells it does not list become empty.
    for (auto& row : st.grid) row.fill(PktSectorCell{});
    for (int32_t i = 0; i < n; ++i) {
        // The size code is the number of digits less one: 3 for the narrow cell, 4 for the wide
        // one.
        const uint32_t c = static_cast<uint32_t>(PktGetNumber(cell - 1));
        if (wide) {
            // Wide cell 0x02050709 goes to row 5, column 2 with values[0] = 7 and values[2] = 9.
            // The indexes have eight bits each and can exceed the grid, so such cells are counted
            // and dropped while the rest of the record is still used.
            const uint32_t r = (c >> 16) & 255u, k = c >> 24;
            if (r >= kPktGridSize || k >= kPktGridSize) {
                ++st.droppedCells;
                continue;
            }
            PktSectorCell& e = st.grid[r][k];
            e.values[0] = static_cast<uint8_t>((c >> 8) & 255u);
            e.values[2] = static_cast<uint8_t>(c & 255u);
        } else {
            // Here each index and value has four bits: 0x215346 goes to row 1, column 2 with
            // values 3, 5, 6, 4.
            PktSectorCell& e = st.grid[(c >> 16) & 15u][(c >> 20) & 15u];
            e.values[0] = static_cast<uint8_t>((c >> 8) & 15u);
            e.values[1] = static_cast<uint8_t>((c >> 12) & 15u);
            e.values[2] = static_cast<uint8_t>(c & 15u);
            e.values[3] = static_cast<uint8_t>((c >> 4) & 15u);
        }
    }
    return 0;
}
int OnSectorGrid() { return SectorGrid(false); }
int OnSectorGridWide() { return SectorGrid(true); }

// Flag bit 0 asks for sound and smoke. Bit 1 selects the second explosion sound, suppresses the
// smoke and is kept as the crater's flag. The crater is recorded whatever bit 0 says.
int PktOnImpact() {
    int f, d;
    int32_t dx, dy;
    if (PktReadPackedPoint(&f, &d, &dx, &dy)) return 1;
    PktStreamState& st = g_PktStream;
    FlightEffects& fx = Effects();
    const int32_t x = dx + st.refX / 16, y = dy + st.refY / 16;
    // Code 0 lasts 600 units of the host clock; any other code d lasts (d + 1) * 3600, so 3 gives
    // 14400.
    const uint32_t lifetime = d != 0 ? static_cast<uint32_t>(d + 1) * 3600u : 600u;
    const Coarse own = OwnCoarse();
    if (f & 1) {
        fx.PlaySound((f & 2) ? NetSound::Explosion2 : NetSound::Explosion1,
                     DistanceVolume(Length(x - own.x, y - own.y)));
        if (std::abs(x - own.x) <= 6000 && std::abs(y - own.y) <= 6000 && !(f & 2)) {
            fx.StartEffect(NetEffect::ImpactSmoke, x, y, 15);
            Debris(x, y, 15, 103);
        }
    }
    // The craters form a ring: once it has gone round, a new impact overwrites the oldest entry.
    PktCrater& c = st.craters[static_cast<size_t>(st.nextCrater)];
    st.nextCrater = (st.nextCrater + 1) % kPktCraterCount;
    c.endTime = st.hostEstimate + lifetime;
    c.kind = 32;
    c.flag = (f & 2) ? 1 : 0;
    // Craters are kept in full units, 16 to a coarse one, unlike the coarse x and y given to
    // StartEffect.
    c.x = x * 16;
    c.y = y * 16;
    fx.AddImpactObject(c.x, c.y, c.endTime, c.flag);
    return 0;
}

int OnHostValue() {
    Effects().SetHostValue(PktGetNumber(1));
    return 0;
}

int OnBombCount() {
    const int count = CodedByte();
    if (count < 0) return 1;
    Effects().SetBombCount(count);
    return 0;
}

int OnCrewStation() {
    const int station = CodedByte();
    const int value = PktGetNumber(1);
    // Both fields are read first, and a station outside the table ends the line before g_PktStart
    // is changed.
    if (station < 0 || station >= kMaxTypeStations) return 1;
    g_PktStart.crewStation = static_cast<int16_t>(station);
    PktSelectCrewStation(station, value);
    return 0;
}

int OnObjectDestroyed() {
    // The table asks for 5 characters, but the two 5-digit numbers need 10.
    if (PktReadLeft() < 10) return 1;
    const int32_t id = PktGetNumber(4);
    const int32_t delay = PktGetNumber(4);
    if (id < 0 || delay < 0) return 1;
    // The delay counts in steps of 60 host clock units from the estimated host time: 5 means 300
    // units from now.
    Effects().WorldObjectDestroyed(id, g_PktStream.hostEstimate + static_cast<uint32_t>(delay) * 60u);
    return 0;
}

int OnAirfield() {
    if (PktReadLeft() < 1) return 1;
    const int sub = PktGetByte();
    if (PktReadLeft() < 4) return 1;
    const int number = PktGetNumber(1);
    const int country = PktGetByte();
    // This character is passed over; it must still be read for the string to start in the right
    // place.
    PktGetByte();
    const char* text = nullptr;
    int32_t length = 0;
    if (PktGetString(&text, &length)) return 1;
    // Tested only after the string, so that a record with another sub code is consumed whole and
    // the next kind is read in place.
    if (sub != 1) return 0;
    char name[14];
    // Names are cut to 13 characters, leaving room for the NUL.
    const int32_t n = length < 13 ? length : 13;
    std::memcpy(name, text, static_cast<size_t>(n));
    name[n] = 0;
    Effects().UpdateAirfield(number, country, name);
    return 0;
}

int OnClockBase() {
    PktOnClockBase();
    // The reply is kind 13 ('.') with no fields, added to the line at the write cursor.
    PktPutKind(13);
    return 0;
}

int OnEcho() {
    const int b = PktGetByte();
    PktPutKind(11);
    PktPutByte(b);
    return 0;
}

int OnExplosion() {
    int32_t dx, dy, dz;
    if (PktReadPackedPoint3(&dx, &dy, &dz)) return 1;
    const PktStreamState& st = g_PktStream;
    const int32_t x = dx + st.refX / 16, y = dy + st.refY / 16, z = dz + st.refZ / 16;
    const Coarse own = OwnCoarse();
    FlightEffects& fx = Effects();
    fx.PlaySound(NetSound::Explosion1, DistanceVolume(Length(x - own.x, y - own.y, z - own.z)));
    fx.StartEffect(NetEffect::Explosion, x, y, z);
    Debris(x, y, z, 71);
    return 0;
}

int OnTurretValue() {
    Effects().SetTurretValue(PktGetNumber(1));
    return 0;
}

int OnHostFlags() {
    const int32_t v = PktGetNumber(1);
    // Bit 0 is cleared whatever arrives. A value with bit 0x40 then replaces the options, any
    // other adds its bits: options 5 and value 2 give 4 | 2 = 6. The reply reports the result, not
    // the value received.
    g_flightOptions &= ~1;
    if (v & 0x40) g_flightOptions = v;
    else g_flightOptions |= v;
    PktPutKind(14);
    PktPutNumber(1, static_cast<uint32_t>(g_flightOptions));
    Effects().ChooseStepMode();
    return 0;
}

int PktOnRemoteGunFire() {
    // A number above 0 is the short form, the player alone. Zero announces the long form: another
    // player number, a character, and a character of two 3-bit steps of 450, so 19 gives 900 and
    // 1350.
    const int p = PktGetNumber(1);
    if (p > 0) {
        Effects().ShowRemoteGunFire(p, -1, 0, 0);
        return 0;
    }
    if (PktReadLeft() < 4) return 1;
    const int player = PktGetNumber(1);
    const int b = PktGetByte();
    const int c = PktGetByte();
    Effects().ShowRemoteGunFire(player, b, ((c >> 3) & 7) * 450, (c & 7) * 450);
    return 0;
}

int OnSkip15() {
    // Moving without a check relies on the payload of 15 in the table; with a smaller payload
    // there the cursor could pass the line end.
    g_PktReadCursor.pos += 15;
    return 0;
}

int OnSlotFreed() {
    if (PlayerSlot* s = SlotOf(PktGetNumber(1))) FreePlayerSlot(static_cast<int>(s - g_PlayerSlots.data()));
    // This runs even when the id had no slot to free.
    if (g_headToHead) Effects().RecreateOpponentTarget();
    return 0;
}

int OnPlayerDead() {
    const int id = PktGetNumber(1);
    if (id < 0 || id > 0x7FFF) return 0;
    ReleasePlayerTag(static_cast<int16_t>(id), 1);
    if (PlayerSlot* s = SlotOf(id)) {
        // The slot stays taken, but with type 19 PktOnPlaneLost will neither play effects for it
        // nor free it.
        s->type = 19;
        s->velocityX = s->velocityY = s->velocityZ = 0;
    }
    return 0;
}

int PktOnGunSettings() {
    const int v = PktGetNumber(1);
    const int a = PktGetByte();
    const int b = PktGetByte();
    Effects().SetGunSettings(v, a, b);
    return 0;
}

int OnRanges() {
    int32_t ranges[6];
    // The multiplication comes first to keep the fraction until the end: 100 gives 2000 / 3 = 666.
    // Six 2-digit numbers and the closing character make up the payload of 13.
    for (int32_t& r : ranges) r = PktGetNumber(1) * 20 / 3;
    Effects().SetRanges(ranges, PktGetByte());
    return 0;
}

int OnLight() {
    const int az = PktGetNumber(1);
    const int el = PktGetNumber(1);
    Effects().SetLightDirection(az, el);
    return 0;
}

int PktOnRemoteBomb() {
    PktBombRecord b;
    if (PktReadBombRecord(&b)) return 1;
    Effects().AddRemoteBomb(b);
    return 0;
}

int OnSectorOrigin() {
    // The numbers are sent with 1024 added so that negative sectors can be coded: 1000 means -24.
    g_PktStream.sectorX = PktGetNumber(1) - 1024;
    g_PktStream.sectorY = PktGetNumber(1) - 1024;
    Effects().SetSectorOrigin(g_PktStream.sectorX, g_PktStream.sectorY);
    return 0;
}

int OnSlotState() {
    const int id = PktGetNumber(1);
    const int value = PktGetNumber(1);
    if (PlayerSlot* s = SlotOf(id))
        s->markings = static_cast<uint16_t>((s->markings & 0xC000u) | (static_cast<uint32_t>(value) & 0x3FFFu));
    return 0;
}

int PktOnFlakBurst() {
    int32_t dx, dy, dz;
    if (PktReadPackedPoint3(&dx, &dy, &dz)) return 1;
    PktStreamState& st = g_PktStream;
    const int32_t x = dx + st.refX / 16, y = dy + st.refY / 16, z = dz + st.refZ / 16;
    const Coarse own = OwnCoarse();
    // The choice of sound looks at x and y only; height counts in the volume alone. A burst within
    // 500 on both axes also records its tick.
    const int32_t ax = std::abs(x - own.x), ay = std::abs(y - own.y);
    FlightEffects& fx = Effects();
    NetSound sound = NetSound::FlakFar;
    if (ax <= 500 && ay <= 500) {
        sound = NetSound::FlakNear;
        st.nearBurstTick = g_gameTick;
    } else if (ax <= 3000 && ay <= 3000) {
        sound = NetSound::FlakMiddle;
    }
    fx.PlaySound(sound, DistanceVolume(Length(x - own.x, y - own.y, z - own.z)));
    fx.StartEffect(NetEffect::FlakBurst, x, y, z);
    Debris(x, y, z, 71);
    return 0;
}

int OnVisibility() {
    // The table asks for nothing, and PktRawByte does not check the line end, so the length must
    // be tested first.
    if (PktReadLeft() < 2) return 1;
    if (PktRawByte() != '-') return 1;
    const int c = PktRawByte();
    if (c < 33 || c > 117) return 1;
    // The result is a 16.16 factor in quarter steps: '!' (33) gives 4 * 16384 = 1.0, '%' (37)
    // gives 2.0.
    const int32_t m = (c - 29) * 16384;
    SetVisibilityScale(m);
    return 0;
}

int OnUnexpected() {
    Show("Unexpected command");
    return 1;
}

int OnHostQuery() {
    const int sub = PktRawByte();
    FlightEffects& fx = Effects();
    // During film playback the query is consumed but no answer is written.
    if (fx.FilmPlayback()) return 0;
    if (sub == '!' || sub == '#') {
        PktPutKind('@' - 33);
        PktPutKind('3' - 33);
        PktPutKind(sub - 33);
        PktPutByte(fx.OwnAircraft().type);
    } else if (sub == '$') {
        PktPutKind('@' - 33);
        PktPutKind('3' - 33);
        PktPutKind('$' - 33);
        // Undoes the coding of OnVisibility: a factor of 2.0 gives (131072 - 65536) / 16384 = 4,
        // which is '%' minus 33.
        PktPutByte((g_Visibility.multiplier - 0x10000) / 0x4000);
    }
    return 0;
}

int OnSettings() {
    if (PktReadLeft() < 1) return 1;
    const int sub = PktRawByte();
    if (sub == '$') {
        if (PktReadLeft() < 2) return 1;
        const int a = PktRawByte() - 33;
        const int b = PktRawByte() - 33;
        PktSetSendInterval(a, b);
        return 0;
    }
    // The first and third characters together choose the outcome code, the second is passed over.
    // A pair not listed stores 0 and is no error; an unknown sub code is.
    if (sub == '%') {
        if (PktReadLeft() < 3) return 1;
        const int c = PktRawByte();
        PktRawByte();
        const int d = PktRawByte();
        int16_t code = 0;
        if (d == '!' && (c == '!' || c == '#' || c == '(')) code = 14;
        else if (d == '"') code = 13;
        else if (d == '#') {
            switch (c) {
            case '"': code = 1; break;
            case '$': code = 3; break;
            case '&': code = 5; break;
            case '\'': code = 2; break;
            case '#': case '%': code = 4; break;
            default: code = 0;
            }
        }
        g_PktStream.outcomeCode = code;
        return 0;
    }
    return 1;
}

// Marks the slot of a player just added or updated: it waits for a fresh state record.
void MarkWaiting(int playerId) {
    // Has no effect for a player without a slot. While the flag is set, PktOnPlaneLost leaves the
    // slot alone.
    if (PlayerSlot* s = SlotOf(playerId)) s->flags |= kSlotNoState;
}

int PktOnPlayerDirectory() {
    if (PktReadLeft() < 1) return 1;
    const int sub = PktGetByte();
    FlightEffects& fx = Effects();
    switch (sub) {
    case 0: {
        if (PktReadLeft() < 2) return 1;
        const int32_t n = PktGetNumber(1);
        if (n < 0 || static_cast<uint32_t>(n) > kHostNumberMax[1]) return 1;
        fx.ResetPlayerDirectory(n);
        return 0;
    }
    case 1:
    case 2: {
        const int count = CodedByte();
        if (count < 0) return 1;
        for (int i = 0; i < count; ++i) {
            PktPlayerRecord r;
            // Players added before a record that fails stay added; nothing is rolled back.
            if (PktReadPlayerRecord(&r)) return 1;
            fx.AddPlayer(r, sub == 2);
            if (g_PktStreamActive || fx.FilmPlayback()) MarkWaiting(r.playerId);
        }
        return 0;
    }
    case 3: {
        const int count = CodedByte();
        if (count < 0) return 1;
        for (int i = 0; i < count; ++i) {
            if (PktReadLeft() < 2) return 1;
            fx.RemovePlayer(PktGetNumber(1));
        }
        return 0;
    }
    case 4:
        return PktReadPlayerRecord(nullptr);
    default:
        return 1;
    }
}

int OnBundle() { return PktReadPlaneBundle(); }

int OnGroundBurst() {
    // The table's payload of 18 covers the record exactly: three 5-digit coordinates, a 2-digit
    // value and one character.
    const int32_t x = PktGetNumber(4), y = PktGetNumber(4), z = PktGetNumber(4);
    const int value = PktGetNumber(1);
    const int burn = PktGetByte();
    Effects().GroundBurst(x, y, z, value, burn * 2);
    return 0;
}

// The position of a row is its kind value, '!' at 0 up to 'X' at 55, so inserting or removing a
// row shifts every later kind. The payload is a minimum, not the record's length. A row with 0
// leaves the length test to its handler or to the readers that handler calls.
const KindEntry kKinds[kPktKindCount] = {
    {1, OnHostEvent},        // '!'
    {1, OnAmmunition},       // '"'
    {5, OnOwnDestroyed},     // '#'
    {2, OnShotDown},         // '$'
    {2, OnCrashed},          // '%'
    {2, OnRefresh},          // '&'
    {0, OnNothing},          // '\''
    {3, OnNumberedLine},     // '('
    {1, OnEndOfFlight},      // ')'
    {2, OnGunnerBailedOut},  // '*'
    {2, OnPassengerBailedOut},  // '+'
    {1, OnPlayerText},       // ','
    {1, OnAcknowledged},     // '-'
    {4, OnSectorGrid},       // '.'
    {4, PktOnImpact},           // '/'
    {2, OnHostValue},        // '0'
    {1, OnBombCount},        // '1'
    {3, OnCrewStation},      // '2'
    {5, OnObjectDestroyed},  // '3'
    {0, OnAirfield},         // '4'
    {0, OnClockBase},        // '5'
    {1, OnEcho},             // '6'
    {6, OnExplosion},        // '7'
    {2, OnTurretValue},      // '8'
    {2, OnHostFlags},        // '9'
    {2, PktOnRemoteGunFire},    // ':'
    {15, OnSkip15},          // ';'
    {2, OnSlotFreed},        // '<'
    {2, OnPlayerDead},       // '='
    {15, OnSkip15},          // '>'
    {4, PktOnGunSettings},      // '?'
    {13, OnRanges},          // '@'
    {4, OnLight},            // 'A'
    {20, PktOnRemoteBomb},      // 'B'
    {4, OnSectorOrigin},     // 'C'
    {4, OnSlotState},        // 'D'
    {6, PktOnFlakBurst},        // 'E'
    {0, OnSectorGridWide},   // 'F'
    {0, OnVisibility},       // 'G'
    {0, OnUnexpected},       // 'H'
    {0, OnUnexpected},       // 'I'
    {0, OnUnexpected},       // 'J'
    {0, OnUnexpected},       // 'K'
    {0, OnUnexpected},       // 'L'
    {0, OnUnexpected},       // 'M'
    {0, OnUnexpected},       // 'N'
    {0, OnUnexpected},       // 'O'
    {1, OnHostQuery},        // 'P'
    {0, OnUnexpected},       // 'Q'
    {0, OnUnexpected},       // 'R'
    {0, OnSettings},         // 'S'
    {0, PktOnPlayerDirectory},  // 'T'
    {0, OnBundle},           // 'U'
    {0, OnUnexpected},       // 'V'
    {0, OnUnexpected},       // 'W'
    {18, OnGroundBurst},     // 'X'
};

}  // namespace

// Filled in by SetVisibilityScale; OnHostQuery reads the multiplier back to report it to the host.
VisibilityScale g_Visibility;

// The multiplier is 16.16: with 0x18000 (1.5) the label range of 9600 becomes 14400. The product
// needs 64 bits, since 42000 * 65536 already exceeds a signed 32-bit integer.
void SetVisibilityScale(int32_t multiplier) {
    g_Visibility.multiplier = multiplier;
    auto scaled = [multiplier](int32_t range) {
        return static_cast<int32_t>(static_cast<int64_t>(range) * multiplier >> 16);
    };
    g_Visibility.label = scaled(9600);
    g_Visibility.far = scaled(42000);
    g_Visibility.near = scaled(4500);
    Effects().SetVisibilityScale(multiplier);
}

// A payload of 0 is valid, so -1 marks the unknown kind; DispatchRecords tests for a negative
// result before it indexes the table.
int PktKindPayload(int kind) {
    if (kind < 0 || kind >= kPktKindCount || kKinds[kind].handler == nullptr) return -1;
    return kKinds[kind].payload;
}

// Runs a single record with the cursor just behind its kind character. It shows no message, counts
// no dropped record and leaves g_PktLastKind alone; 1 means an unknown kind, a short line or a
// handler that failed.
int PktRunKind(int kind) {
    if (kind < 0 || kind >= kPktKindCount) return 1;
    const KindEntry& e = kKinds[kind];
    if (PktReadLeft() < e.payload) return 1;
    return e.handler();
}

namespace {

// The header, the kind records up to the space, then the state records; a malformed record
// abandons the rest of the line.
void DispatchRecords() {
    PktReadCursor& rc = g_PktReadCursor;
    FlightEffects& fx = Effects();
    if (g_PktMode <= 1) {
        if (PktOnFrameHeader() != 0) {
            ++g_PktStream.droppedRecords;
            return;
        }
    } else if (rc.pos < rc.end) {
        // In modes 2 and 3 the header is one character and is skipped unread.
        ++rc.pos;
    }
    bool states = false;
    while (rc.pos < rc.end) {
        // Without the cast a byte above 127 could become negative where char is signed.
        const int c = static_cast<unsigned char>(rc.line[rc.pos]);
        if (c == ' ') {
            ++rc.pos;
            states = true;
            break;
        }
        const int kind = c - 33;
        ++rc.pos;
        if (PktKindPayload(kind) < 0) {
            ShowF("BAD PACKET(%d) %d %d", 2, kind, static_cast<int>(g_PktLastKind));
            ++g_PktStream.droppedRecords;
            return;
        }
        // Set only after the kind is known to be valid, so the message for a bad kind names the
        // last good one before it, which helps to find where the line went wrong.
        g_PktLastKind = static_cast<int16_t>(kind);
        if (PktReadLeft() < kKinds[kind].payload) {
            ShowF("BAD PACKET(%d) %d", 3, kind);
            ++g_PktStream.droppedRecords;
            return;
        }
        // Records carry no common length field, so after a failure there is no way to find the
        // next one and the rest of the line is dropped. Records already handled keep their effect.
        if (kKinds[kind].handler() != 0) {
            ShowF("BAD PACKET(%d) %d", 4, kind);
            ++g_PktStream.droppedRecords;
            return;
        }
        // Sampled after the handler, so the film gets the state with this record applied.
        if (fx.FilmRecording()) fx.FilmSampleNow();
        if (g_PktStopFlag) return;
    }
    if (!states) return;
    // This loop relies on PktReadPlaneState moving the cursor whenever it returns 0.
    while (rc.pos < rc.end) {
        if (PktReadPlaneState() != 0) {
            Show("BAD PACKET(5)");
            ++g_PktStream.droppedRecords;
            return;
        }
    }
}

}  // namespace

// Entry point for the line set as the read line. The stop flag has to be cleared here, or the end
// of one flight would cut short the next line. The plane list is sorted once, after the records,
// and only in the offline simulation.
void PktDispatchLine() {
    g_PktStopFlag = 0;
    g_PktReadCursor.pos = 0;
    DispatchRecords();
    if (g_offlineSim) SortPlaneList();
}

int PktOnFlightStart() {
    PktFlightStart f;
    if (PktReadFlightStart(&f)) return 1;
    // The mode is tested before anything is stored, so a rejected record leaves the current mode
    // and start values as they were.
    if (f.mode < 0 || f.mode > 3) return 1;
    PktSetMode(f.mode);
    g_PktStart.planeNumber = static_cast<int16_t>(f.plane);
    // The plane number counts from 1, the selection from 0.
    g_PktStart.selectedPlane = static_cast<int16_t>(f.plane - 1);
    // Flag bit 0 selects position code -2 and takes the station from the record, with 0 in place
    // of a station out of range. Without the bit the code is -1 and the station field is ignored.
    if (f.flags & 1) {
        g_PktStart.startPositionCode = -2;
        g_PktStart.crewStation = static_cast<int16_t>(f.station >= 0 && f.station < kMaxTypeStations ? f.station : 0);
    } else {
        g_PktStart.startPositionCode = -1;
        g_PktStart.crewStation = 0;
    }
    g_PktStart.startParametersSet = true;
    g_PktStart.takeOffField = static_cast<int16_t>(f.field);
    g_PktStreamActive = 1;
    return 0;
}

void PktSelectCrewStation(int station, int turretValue) {
    // OnCrewStation has already made this test; it is repeated here for other callers, and a
    // station out of range is ignored silently.
    if (station < 0 || station >= kMaxTypeStations) return;
    Effects().SelectCrewStation(station, turretValue);
}
