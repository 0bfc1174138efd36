// The weapons' in-flight records written into the flight's outgoing line: hits, destroyed
// ground objects, impacts, flak bursts and guns near the aircraft; in a head-to-head flight a
// hit on the opponent goes out as its destroy record, gun fire as the remote gun-fire record,
// each line closed and sent by the flight's position sample.
#pragma once

#include <cstdint>

#include "flight/mission_flight.h"
#include "net/pkt_codec.h"
#include "sim/weapons/weapon_hooks.h"

template <class Base>
class WithStreamRecords : public Base {
public:
    explicit WithStreamRecords(MissionFlight& flight) : flight_(flight) {}
    void PutKind(int kind) override { PktPutKind(kind); }
    void PutValue(int32_t value, int sizeCode) override {
        if (sizeCode == 0)
            PktPutByte(value);
        else
            PktPutNumber(sizeCode, static_cast<uint32_t>(value));
    }
    void PutDestroyRecord(int health, int reason, int propeller, int controls, int engineDamage, int fuelLeak,
                          int failures) override {
        PktPutDestroyRecord(health, reason, propeller, controls, engineDamage, fuelLeak, failures);
    }
    void PutTwoNumbers(int32_t a, int32_t b) override {
        PktPutTwoNumbers(static_cast<uint32_t>(a), static_cast<uint32_t>(b));
    }
    void PutPackedPoint(int32_t dx, int32_t dy) override { PktPutPackedPoint(1, 5, dx, dy); }
    void PutPackedPoint3(int32_t dx, int32_t dy, int32_t dz) override { PktPutPackedPoint3(dx, dy, dz); }
    void PutObjectState(int id, int type, int state, int32_t x, int32_t y, int32_t z) override {
        PktPutObjectState(id, type, state, x, y, z, 0, 0, 0, 0, 5, 0, 0, 0);
    }
    void PutObjectPosition(int id, int type, int state, int32_t dx, int32_t dy, int32_t dz) override {
        PktPutObjectPosition(id, type, state, dx, dy, dz, 0, 0);
    }
    void SendPositionSample() override { flight_.SendPositionSample(); }

private:
    MissionFlight& flight_;
};
