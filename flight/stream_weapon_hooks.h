// The weapons' in-flight records written into the flight's outgoing line: in a head-to-head
// flight a hit on the opponent goes out as its destroy record, gun fire as the remote
// gun-fire record, each line closed and sent by the flight's position sample.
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
    void PutValue(int32_t value, int sizeCode) override { PktPutNumber(sizeCode, static_cast<uint32_t>(value)); }
    void PutDestroyRecord(int health, int reason, int propeller, int controls, int engineDamage, int fuelLeak,
                          int failures) override {
        PktPutDestroyRecord(health, reason, propeller, controls, engineDamage, fuelLeak, failures);
    }
    void SendPositionSample() override { flight_.SendPositionSample(); }

private:
    MissionFlight& flight_;
};
